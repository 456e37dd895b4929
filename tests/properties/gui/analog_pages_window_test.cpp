// The analog, pulse/stepper/CRC and data log pages through the real main
// window: every block of these families opens its own page, OK writes what the
// page shows, the "No sensor" layout moves the widgets, the data log lists its
// rows in two columns, and in simulation Apply settles the sensor scaling.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "blocks/analog_blocks.h"
#include "blocks/block_factory.h"
#include "blocks/data_log_block.h"
#include "model/block_codes.h"
#include "pages/analog_pages.h"
#include "pages/arrmxiv_page.h"
#include "pages/data_log_page.h"
#include "pages/gui/qt_page_host.h"
#include "pages/math_mux_page.h"
#include "pages/operand_pages.h"
#include "properties/block_sheet.h"
#include "properties/gui/qt_program_sheet.h"
#include "properties/gui/sheet_window_fixture.h"

namespace {

// Drives block property sheets with key strokes, clicks and emitted signals, then reads back the
// widgets and the block fields. A test saves and opens a small diagram and gets a view on it.
// Outside simulation the sheet is modal, so WhenSheetShows must be given its steps before
// DoubleClickBlock, which returns only once those steps have closed the sheet. In simulation the
// sheet is modeless: the double click returns with it open, and the test finds it among the view's
// children.
class AnalogPagesWindowTest : public SheetWindowTest {
 protected:
  // Places the blocks in the order of the types, 150 apart and five to a row: x runs 100, 250,
  // 400, 550, 700, then 850 exceeds 700 and a new row starts 150 lower. Sixteen types thus fill
  // three rows and put one block on a fourth. The file name is the same for each call, so a test
  // that opens two diagrams closes the first before the second.
  CZaradView* OpenDiagram(const std::vector<int>& types) {
    return OpenSavedDiagram("analog.bfb", [&types](CZaradDoc& doc) {
      int x = 100, y = 120;
      for (int type : types) {
        doc.AddBlock(MakeBlockOfType(type, BlockContext::For(&doc)))->m_ptPos = CPoint(x, y);
        x += 150;
        if (x > 700) x = 100, y += 150;
      }
    });
  }

  // Selecting all first makes the first key replace the old text instead of adding to it. Key
  // clicks go through the edit's own input handling and emit textEdited, which setText would not
  // do.
  static void TypeInto(QLineEdit* edit, const char* text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
};

TEST_F(AnalogPagesWindowTest, EachBlockOpensItsOwnPage) {
  CZaradView* view =
      OpenDiagram({803, 804, 805, 806, 807, 817, 818, 819, 844, 845, 849, 850, 851, 852, 856, 911});
  ASSERT_NE(view, nullptr);
  for (CBlockObj* block : view->GetDocument()->m_blocks) {
    // The expectations inside the callback run only if a sheet appears; without this flag a block
    // that opens nothing would pass unnoticed.
    bool shown = false;
    WhenSheetShows([&](CQtBlockSheet* sheet) {
      shown = true;
      EXPECT_EQ(sheet->Sheet().Type(), block->m_nType);
      EXPECT_NE(sheet->Sheet().ParamPage(), nullptr) << block->m_nType;
      EXPECT_TRUE(sheet->isModal());
      // Ends the modal sheet so that the double click returns and the loop can go on to the next
      // block.
      sheet->reject();
    });
    DoubleClickBlock(view, block);
    EXPECT_TRUE(shown) << block->m_nType;
  }
}

TEST_F(AnalogPagesWindowTest, ComparatorOkWritesWhatThePageShows) {
  CZaradView* view = OpenDiagram({803});
  ASSERT_NE(view, nullptr);
  auto* block = dynamic_cast<CBlockAnalog*>(view->GetDocument()->m_blocks.GetHead());
  ASSERT_NE(block, nullptr);
  using C = CAnalogComparator;
  WhenSheetShows([&](CQtBlockSheet* sheet) {
    CQtPageHost* host = sheet->PageHost(0);
    TypeInto(qobject_cast<QLineEdit*>(host->Control(C::kIdOffset)), "100");
    TypeInto(qobject_cast<QLineEdit*>(host->Control(C::kIdGain)), "2");
    // The maximum follows the typing at once, before OK: a raw span of 1000 times gain 2 plus
    // offset 100 gives 2100.
    EXPECT_EQ(qobject_cast<QLineEdit*>(host->Control(C::kIdMax))->text(), QString("2100"));
    // A threshold above the limit is cut back while it is being typed, so 25000 already reads
    // 20000 here.
    TypeInto(qobject_cast<QLineEdit*>(host->Control(C::kEdit1)), "25000");
    EXPECT_EQ(qobject_cast<QLineEdit*>(host->Control(C::kEdit1))->text(), QString("20000"));
    // "No sensor": the parameter group takes the place of the hidden range.
    auto* sensor = qobject_cast<QComboBox*>(host->Control(C::kIdSensor));
    // Taken before the sensor changes, since the "No sensor" layout hides this control and puts
    // the parameter group in its place.
    const QRect rangePlace = host->Control(C::kIdMin)->geometry();
    sensor->setFocus();
    sensor->setCurrentIndex(SENSOR_NONE);
    // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so the
    // signal is sent by hand.
    emit sensor->activated(SENSOR_NONE);  // as the user's choice
    QCoreApplication::processEvents();
    // isVisibleTo asks about the control's own hidden state relative to the host, whatever the
    // state of the windows above it.
    EXPECT_FALSE(host->Control(C::kIdMin)->isVisibleTo(host));
    EXPECT_EQ(host->Control(C::kIdGain)->geometry().topLeft(), rangePlace.topLeft());
    // Back to a sensor with a range before OK, so that the maximum checked after the sheet closes
    // is the scaled 2100.
    sensor->setCurrentIndex(SENSOR_0_10V);
    emit sensor->activated(SENSOR_0_10V);
    EXPECT_TRUE(host->Control(C::kIdMin)->isVisibleTo(host));
    sheet->findChild<QPushButton*>("sheetOK")->click();
  });
  DoubleClickBlock(view, block);
  // The sheet is closed by now, so these are the values OK stored in the block, the threshold as
  // cut back and not as typed.
  EXPECT_EQ(block->m_nOffset, 100);
  EXPECT_DOUBLE_EQ(block->m_dGain, 2.0);
  EXPECT_EQ(block->m_nRangeMax, 2100);
  EXPECT_EQ(block->m_nThreshold1, 20000);
}

TEST_F(AnalogPagesWindowTest, DataLogListsItsRowsInColumns) {
  CZaradView* view = OpenDiagram({911});
  ASSERT_NE(view, nullptr);
  auto* log = dynamic_cast<CBlockDataLog*>(view->GetDocument()->m_blocks.GetHead());
  ASSERT_NE(log, nullptr);
  WhenSheetShows([&](CQtBlockSheet* sheet) {
    CQtPageHost* host = sheet->PageHost(0);
    auto* entries = qobject_cast<QListWidget*>(host->Control(CDataLog::kIdEntries));
    ASSERT_NE(entries, nullptr);
    for (const char* text : {"I100-I107", "M8-M15", "Q000-Q007"}) {
      const QList<QListWidgetItem*> found = entries->findItems(text, Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1);
      entries->setCurrentItem(found.front());
      // Selecting an item from code emits no itemClicked, so the click is signalled separately
      // before Add is pressed.
      emit entries->itemClicked(found.front());
      qobject_cast<QPushButton*>(host->Control(CDataLog::kIdAdd))->click();
    }
    auto* items = qobject_cast<QTreeWidget*>(host->Control(CDataLog::kIdItems));
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->columnCount(), 2);
    EXPECT_EQ(items->headerItem()->text(0), QString("Block"));
    EXPECT_EQ(items->headerItem()->text(1), QString("Parameter"));
    ASSERT_EQ(items->topLevelItemCount(), 3);
    EXPECT_EQ(items->topLevelItem(0)->text(0), QString("I100-I107"));
    // The first and the last row removed together.
    items->topLevelItem(0)->setSelected(true);
    // Rows 0 and 2 are not neighbours: once row 0 is gone, the old row 2 stands at index 1, so a
    // removal working with the old indexes would miss it. Only the middle row may remain.
    items->topLevelItem(2)->setSelected(true);
    qobject_cast<QPushButton*>(host->Control(CDataLog::kIdRemove))->click();
    ASSERT_EQ(items->topLevelItemCount(), 1);
    EXPECT_EQ(items->topLevelItem(0)->text(0), QString("M8-M15"));
    sheet->findChild<QPushButton*>("sheetOK")->click();
  });
  DoubleClickBlock(view, log);
  ASSERT_EQ(log->m_items.size(), 1u);
  // A row of eight is stored by its first operand: M1 is 1317, so M8 is 1317 + 7 = 1324.
  EXPECT_EQ(log->m_items[0].m_nOperand, 1324);
}

TEST_F(AnalogPagesWindowTest, SimulationApplySettlesTheSensorScaling) {
  CZaradView* view = OpenDiagram({803});
  ASSERT_NE(view, nullptr);
  auto* block = dynamic_cast<CBlockAnalog*>(view->GetDocument()->m_blocks.GetHead());
  ASSERT_NE(block, nullptr);
  // Must come before the double click, as the simulation state decides that the sheet opens
  // modeless and with an Apply button.
  view->Core().EnterSimulation(SYSTEMTIME{});
  DoubleClickBlock(view, block);
  QCoreApplication::processEvents();
  const QList<CQtBlockSheet*> sheets = view->findChildren<CQtBlockSheet*>();
  ASSERT_EQ(sheets.size(), 1u);
  CQtBlockSheet* sheet = sheets.front();
  EXPECT_FALSE(sheet->isModal());
  using C = CAnalogComparator;
  CQtPageHost* host = sheet->PageHost(0);
  EXPECT_TRUE(host->IsVisible(kIdValueBox));
  // 0 ... 20 mA, gain -10 with offset -5000: the maximum is held at -10000,
  // and Apply makes the gain follow the held range.
  TypeInto(qobject_cast<QLineEdit*>(host->Control(C::kIdOffset)), "-5000");
  // Unheld, the maximum would be 1000 * -10 - 5000 = -15000, which lies beyond the limit of
  // -10000.
  TypeInto(qobject_cast<QLineEdit*>(host->Control(C::kIdGain)), "-10");
  EXPECT_EQ(qobject_cast<QLineEdit*>(host->Control(C::kIdMax))->text(), QString("-10000"));
  sheet->ApplyButton()->click();
  // The gain is worked back from the held range: (-10000 - -5000) / 1000 = -5, in place of the -10
  // typed.
  EXPECT_DOUBLE_EQ(block->m_dGain, -5.0);
  EXPECT_EQ(block->m_nRangeMax, -10000);
  sheet->close();
  QCoreApplication::processEvents();
}

// On a newer model the analog output page's two buttons open the program
// properties on the page that holds the outputs' STOP behaviour and range
// types; the block's sheet stays open beneath.
TEST_F(AnalogPagesWindowTest, AnalogOutputButtonsOpenTheProgramPropertiesOnTheirPage) {
  CZaradView* view = OpenSavedDiagram("aq.bfb", [](CZaradDoc& doc) {
    // Set before the block is made, because the block's context is taken from the document.
    doc.m_wModelCode = 0x5188;
    doc.AddBlock(MakeBlockOfType(609, BlockContext::For(&doc)))->m_ptPos = CPoint(200, 150);
  });
  ASSERT_NE(view, nullptr);
  QStringList pages;
  bool sheetBeneath = false;
  // Stands in for running the program properties dialog: it notes the tab the sheet would start on
  // and returns at once as if cancelled, so no second modal window waits for input. sheetBeneath
  // is overwritten on each run and ends with the state seen at the last one.
  CProgramPropertiesCommand::s_runner = [&](CQtProgramSheet& sheet) {
    pages << sheet.Tabs()->tabText(sheet.ActivePage());
    const QList<CQtBlockSheet*> open = view->findChildren<CQtBlockSheet*>();
    sheetBeneath = open.size() == 1 && open.front()->isVisible();
    return static_cast<int>(QDialog::Rejected);
  };
  WhenSheetShows([](CQtBlockSheet* sheet) {
    CQtPageHost* host = sheet->PageHost(0);
    for (int id : {CConstantsIOPar::kIdAnalogStop, CConstantsIOPar::kIdAnalogRange}) {
      auto* button = qobject_cast<QPushButton*>(host->Control(id));
      ASSERT_NE(button, nullptr);
      EXPECT_TRUE(host->IsVisible(id));
      button->click();
    }
    EXPECT_TRUE(sheet->isVisible());
    sheet->reject();
  });
  DoubleClickBlock(view, view->GetDocument()->m_blocks.GetHead());
  // The runner is static and outlives this test, while the lambda above refers to its local
  // variables, so it is replaced before they go out of scope.
  CProgramPropertiesCommand::s_runner = [](CQtProgramSheet&) { return static_cast<int>(QDialog::Rejected); };
  // Two entries show that both buttons ran the command, and that each time the sheet was on the
  // same tab.
  EXPECT_EQ(pages, QStringList({"Parameter", "Parameter"}));
  EXPECT_TRUE(sheetBeneath);
  EXPECT_EQ(m_frame->TakePropertiesStartPage(), 0);  // the start page was taken
}

// The analog multiplexer's four value groups are alike: as high as one another and as
// evenly spaced, in both interfaces (to the pixel that rounding dialog units gives).
TEST_F(AnalogPagesWindowTest, MultiplexerValueGroupsAreAlike) {
  for (int chinese : {0, 1}) {
    // Set before the diagram and its sheet are opened, so that the page is laid out in this
    // language.
    g_LanguageIsChinese = chinese;
    CZaradView* view = OpenDiagram({kTypeAMUX});
    ASSERT_NE(view, nullptr);
    std::vector<QRect> groups;
    WhenSheetShows([&](CQtBlockSheet* sheet) {
      CQtPageHost* host = sheet->PageHost(0);
      // The rectangles are copied out, as the sheet is closed before they are compared.
      for (const auto& slot : CAMathMux::kSlotIds) groups.push_back(host->Control(slot.group)->geometry());
      sheet->reject();
    });
    DoubleClickBlock(view, view->GetDocument()->m_blocks.GetHead());
    ASSERT_EQ(groups.size(), 4u) << chinese;
    for (size_t k = 1; k < groups.size(); ++k) {
      EXPECT_LE(std::abs(groups[k].height() - groups[0].height()), 1) << chinese << " V" << k + 1;
      // The distance from the first group to the second is the measure, so only the third and
      // fourth are held against it. With tops at 10, 60 and 111 the pitches are 50 and 51, which
      // passes; a top of 112 would not.
      if (k >= 2) {
        const int pitch = groups[k].top() - groups[k - 1].top();
        EXPECT_LE(std::abs(pitch - (groups[1].top() - groups[0].top())), 1) << chinese << " V" << k + 1;
      }
    }
    // The second round saves and opens a diagram under the same file name, so the first one is
    // closed and its pending events are handled beforehand.
    m_app->GetDocManager()->CloseAllDocuments();
    Flush();
  }
  // The language is a global that later tests in the same process would otherwise inherit.
  g_LanguageIsChinese = 0;
}

}  // namespace
