// The words the editor gives what a data log item or a message text's I/O status name
// records, through the running main window: the device never gets them (the image keeps the
// operand, the block and the parameter), so a file keeps its own words (another program's,
// or those of the other interface language) and opens as filed: no box, no mark, and Save
// writes the same bytes back. The data log page and the message-text editor show the words
// the editor writes for what each records, in the interface's language; changing what an
// item records gives it those words (a letter of an I/O status name's names keeps them);
// PC->Device sends the diagram, and Device->PC gives every item the words its page shows.
#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/gui/shell_fixture.h"
#include "blocks/data_log_block.h"
#include "controls/gui/grid_widget.h"
#include "device/gui/device_window_fixture.h"
#include "editor/gui/child_frame.h"
#include "editor/gui/zarad_view.h"
#include "model/block_codes.h"
#include "model/zarad_doc.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/widget.h"
#include "pages/data_log_page.h"
#include "pages/gui/qt_page_host.h"
#include "pages/msg_text_page.h"
#include "platform/gui/qt_string.h"
#include "platform/recording_dc.h"
#include "platform/resource_ids.h"
#include "properties/block_sheet.h"
#include "support/element_dialog.h"
#include "support/fixture_bytes.h"

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// ---- A diagram file as the file format describes it ------------------------------------------
// Written byte by byte from the description of the diagram file (the document's head and
// settings, the object lists, the common block record, the wire record, the data log's items
// and the message text's record and elements), not by the program: a newer-series (0x5188)
// function-block diagram of an up/down counter B0 feeding Q1, a message text B1 feeding Q2
// and a data log. Its texts are those another program may write.

struct FiledItem {
  const char* operand;
  const char* parameter;
  int number;
  int position;
};

// The data log's items: AM3 as "AM3", B0's counter value as "B0" (the parameter as the
// page names it), AM17 with its kind capitalised otherwise, B0's counter value once more as
// "I1" with another parameter name, and the outputs Q000-Q007 as "Q1".
const FiledItem kFiledItems[] = {{"AM3", "", kFirstAnalogFlagOperand + 3, 0},
                                 {"B0", "Counter", kFirstFunctionBlockNumber, 0},
                                 {"AM17[Analog Flag]", "", kFirstAnalogFlagOperand + 17, 0},
                                 {"I1", "Count", kFirstFunctionBlockNumber, 0},
                                 {"Q1", "", kFirstOutputOperand, 0}};
// The label another program gave B1's I/O status name of B0.
constexpr const char* kFiledStatusLabel = "Pump";

// The common block record of a block, its fields in record order.
struct BlockRecord {
  int type = 0;
  int x = 0, y = 0;
  int height = 36;
  int number = 0;
  std::vector<int> sources;  // from pin 0; pin 10 is the output's link
  int operand = 0;
  int memory = 0;
  int inputs = 0, outputs = 1;
  std::vector<int> pinTypes;  // from pin 0 (pin 10 the output's)
  int linkSlots = 0;
  int maxValue = 9999;
  // The generic slots a block of the kind sets otherwise than the defaults.
  int param10 = 0, param17 = 0;
};

void WriteBlock(FixtureBytes& f, const BlockRecord& b) {
  const auto pins = [](const std::vector<int>& v) {
    std::vector<int> out(20, 0);
    for (size_t i = 0; i < v.size() && i < 20; ++i) out[i] = v[i];
    return out;
  };
  f.Int(b.type).Ints({b.x, b.y, b.x, b.y}).Int(25).Int(b.height).Int(b.number).Word(1);
  for (int s : pins(b.sources)) f.Int(s);
  f.Str16("").Int(b.operand).Str16("").Word(b.memory).Str16("").Word(0);
  f.Ints({b.inputs, b.outputs, 1, 1});
  // m_nParam3, 1, 2, 9, 10, 11, 12 (the defaults: 11 is 2).
  f.Ints({0, 0, 0, 0, b.param10, 2, 0});
  f.Int(0);  // reference 1 unused
  // m_nParam14 .. 23, 25, 26, 27 (16 is 2, 17 the message text's priority, 18 and 27 are 1).
  f.Ints({0, 0, 2, b.param17, 1, 0, 0, 0, 0, 0, 0, 0, 1});
  f.Ints({-1, 0, -1});  // reference 1's number, reference 2
  f.Int(b.linkSlots);
  f.Ints({1, 0, 0, b.maxValue});          // automatic range, simulated value, range
  for (int i = 0; i < 20; ++i) f.Int(0);  // no pin negated
  for (int t : pins(b.pinTypes)) f.Int(t);
  f.Ints({0, 0, 2000, 2099, 1});  // m_nParam13, 4, 7, 6, 5
  f.Str16("");                    // mask
  f.Ints({0, 0, -1, 0, -1, 0});   // m_nParam8, references 3 and 4, m_nParam24
  f.Fill(0, 8);                   // m_dParam 0.0
}

void WriteWire(FixtureBytes& f, int from, int to, int fromX, int toX, int y) {
  f.Ints({fromX, y, toX, y}).Ints({from, to, 10, 0}).Ints({1, 0, 0, 0});
  const int middle = (fromX + toX) / 2;
  f.Word(6).Ints({fromX, y, middle, y, middle, y, middle, y, middle, y, toX, y});
  f.Word(6);
  for (int i = 0; i < 6; ++i) f.Ints({-9999, -9999});
}

std::vector<BYTE> FileMadeElsewhere() {
  FixtureBytes f;
  // The head: the three markers set, the rest 0xAA; a reserved int, one page each way and
  // eight reserved ints.
  f.Byte(0x55).Byte(0x55).Byte(0x55).Fill(0xAA, 97).Int(0).Int(1).Int(1).Ints({1, 1, 1, 1, 1, 1, 1, 1});
  // Settings: three reserved strings around an int, two more, the diagram area, the kind,
  // name, password, zoom, the ten program information texts, "Show at new file", the comment,
  // protection and redundancy, the three ports, the logo's inversion and no logo image.
  f.Str16("").Str16("").Int(0).Str16("").Str16("").Str16("");
  f.Ints({0, 0, 1024, 768}).Int(1).Str16("LABELS").Str16("").Float(1.0f);
  for (int i = 0; i < 10; ++i) f.Str16(i == 0 ? "Another program" : "");
  f.Int(1).Str16("").Ints({0, 0, 5000, 90, -20});
  for (int port = 0; port < 3; ++port) f.Ints({1, 0, 1, 3, 0, 0, 1, 0, 200, 0, 0, 0});
  f.Int(0).Int(0);
  f.Word(0);  // no comments
  // The model record, then the newer series' display and output settings and the two
  // analog input ranges.
  f.Word(0x5188).Word(0).Word(0xC100).Word(0).Str16("Dunri Series FW C1.00");
  f.Int(1).Word(32).Fill(0, 32).Word(32).Fill(0, 32 * 8);
  f.Ints({0, 0, 2, 0}).Ints({0, 0, 0, 1000, 10000, 0, 5}).Ints({0, 0});

  // The blocks: B0 (class 1, object 2), Q1 (3, 4), B1 (5, 6), Q2 (object 7), the data log
  // (8, 9).
  f.Word(5);
  f.NewClass("CBlockCOUNTER", 1);
  WriteBlock(f, {.type = 800,
                 .x = 100,
                 .y = 100,
                 .height = 40,
                 .number = kFirstFunctionBlockNumber,
                 .sources = {52, 52, 52, 55, 59, 53, 0, 0, 0, 0, kFirstOutputOperand},
                 .memory = 24,
                 .inputs = 4,
                 .pinTypes = {1, 1, 1, 3, 0, 0, 0, 0, 0, 0, 1},
                 .linkSlots = 6,
                 .maxValue = 999999,
                 .param10 = 10});
  f.NewClass("CBlockOut", 1);
  WriteBlock(f, {.type = 605,
                 .x = 250,
                 .y = 100,
                 .number = kFirstOutputOperand,
                 .sources = {kFirstFunctionBlockNumber},
                 .inputs = 1,
                 .pinTypes = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}});
  f.NewClass("CBlockMSGTEXT", 1);
  WriteBlock(f, {.type = 810,
                 .x = 100,
                 .y = 200,
                 .number = kFirstFunctionBlockNumber + 1,
                 .sources = {52, 55, 55, 53, 0, 0, 0, 0, 0, 0, kFirstOutputOperand + 1},
                 .memory = 8,
                 .inputs = 3,
                 .pinTypes = {1, 3, 3, 0, 0, 0, 0, 0, 0, 0, 1},
                 .linkSlots = 4});
  // Its screen: "W" in the header row and column, "Pump" in line 2 of character set 1; then
  // its settings (character set 1 shown and used).
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 25; ++c) {
      const std::string cell = r == 0 || c == 0 ? "W" : r == 2 && c <= 4 ? std::string(1, "Pump"[c - 1]) : "";
      f.Str16(cell).Str16(r == 0 || c == 0 ? "W" : "");
    }
  f.Ints({0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  f.ClassRef(3);
  WriteBlock(f, {.type = 605,
                 .x = 250,
                 .y = 200,
                 .number = kFirstOutputOperand + 1,
                 .sources = {kFirstFunctionBlockNumber + 1},
                 .operand = 1,
                 .inputs = 1,
                 .pinTypes = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}});
  f.NewClass("CBlockDataLog", 1);
  WriteBlock(f, {.type = 911,
                 .x = 100,
                 .y = 300,
                 .number = kDataLogNumber,
                 .sources = {52, 55},
                 .inputs = 2,
                 .outputs = 0,
                 .pinTypes = {1, 3},
                 .param10 = static_cast<int>(std::size(kFiledItems))});
  for (const FiledItem& item : kFiledItems)
    f.Str16(item.operand).Str16(item.parameter).Int(item.number).Int(item.position);

  // The wires B0 -> Q1 and B1 -> Q2 (class 10, objects 11 and 12).
  f.Word(2);
  f.NewClass("CConnectLineObj", 0);
  WriteWire(f, kFirstFunctionBlockNumber, kFirstOutputOperand, 135, 240, 120);
  f.ClassRef(10);
  WriteWire(f, kFirstFunctionBlockNumber + 1, kFirstOutputOperand + 1, 135, 240, 218);

  // B1's eight element lists: line 1 of character set 1 holds the I/O status name of B0
  // (class 13, object 14), columns 1 to 8, "Stop"/"Count" for its two states, labelled as
  // another program labels it.
  f.Word(1).NewClass("CWidget", 1);
  f.Ints({0, 0, 160, 37}).Int(0xC0C0C0).Int(1).Int(1).Int(kFirstFunctionBlockNumber).Int(16);
  f.Str16(kFiledStatusLabel).Int(-101).Int(8);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 9; ++c) {
      const std::string name = r == 1 ? "Stop    " : "Count   ";
      f.Str16(r == 0 || c == 0 ? "W" : std::string(1, name[static_cast<size_t>(c - 1)]));
    }
  f.Ints({0, 0, 0, 0});
  for (int list = 1; list < 8; ++list) f.Word(0);
  return f.m_b;
}

// ---- The main window -------------------------------------------------------------------------

class FiledLabelsTest : public DeviceWindowTest {
 protected:
  template <typename T>
  static T* Find(CZaradDoc* doc) {
    for (CBlockObj* b : doc->m_blocks)
      if (auto* t = dynamic_cast<T*>(b)) return t;
    return nullptr;
  }

  // The data log's rows as its page shows them (opened with a double click on the block),
  // after script (if any) ran on the page; the sheet then closes with OK or Cancel.
  Rows DataLogRows(CZaradView* view, bool ok = false,
                   const std::function<void(CQtPageHost*, QTreeWidget*)>& script = {}) {
    Rows rows;
    bool shown = false;
    WhenSheetShows([&](CQtBlockSheet* sheet) {
      shown = true;
      CQtPageHost* host = sheet->PageHost(0);
      auto* items = qobject_cast<QTreeWidget*>(host->Control(CDataLog::kIdItems));
      ASSERT_NE(items, nullptr);
      for (int i = 0; i < items->topLevelItemCount(); ++i)
        rows.emplace_back(items->topLevelItem(i)->text(0).toStdString(),
                          items->topLevelItem(i)->text(1).toStdString());
      if (script) script(host, items);
      if (ok)
        sheet->findChild<QPushButton*>("sheetOK")->click();
      else
        sheet->reject();
    });
    CBlockDataLog* log = Find<CBlockDataLog>(view->GetDocument());
    EXPECT_NE(log, nullptr);
    if (log) DoubleClickBlock(view, log);
    EXPECT_TRUE(shown);
    return rows;
  }

  // What the message-text editor draws over line 1 (the I/O status name), after script (if
  // any) ran on the editor; the sheet then closes with OK or Cancel.
  std::string StatusNameDrawn(CZaradView* view, bool ok = false,
                              const std::function<void(CGridWidget*)>& script = {}) {
    std::string drawn;
    WhenSheetShows([&](CQtBlockSheet* sheet) {
      auto* editor = dynamic_cast<CMessageTexts_New*>(sheet->Sheet().ParamPage());
      auto* grid = sheet->findChild<CGridWidget*>("messageTextGrid");
      ASSERT_NE(editor, nullptr);
      ASSERT_NE(grid, nullptr);
      ASSERT_EQ(grid->Grid().GetShownElements(0).size(), 1u);
      CRecordingDC dc;
      editor->DrawElement(&grid->Grid(), &dc, *grid->Grid().GetShownElements(0).front(), false);
      for (const DCCall* text : dc.CallsOfKind(DCCall::Kind::kText))
        if (text->text.Find(u" - ") >= 0) drawn += text->text.ToUtf8();
      if (script) script(grid);
      if (ok)
        sheet->findChild<QPushButton*>("sheetOK")->click();
      else
        sheet->reject();
    });
    CBlockMSGTEXT* text = Find<CBlockMSGTEXT>(view->GetDocument());
    EXPECT_NE(text, nullptr);
    if (text) DoubleClickBlock(view, text);
    return drawn;
  }

  // The I/O status name's dialog (a double click on it in the editor), run by act.
  static void InStatusNameDialog(CGridWidget* grid, const std::function<void(QDialog*, CGridWidget*)>& act) {
    EXPECT_TRUE(RunStatusNameDialog(grid, 1, 3, act)) << "the dialog did not open";
  }
};

// The rows the data log page writes for the fixture's items, and the I/O status name the
// editor draws, in each interface language.
const Rows kEnglishRows = {{"AM3[Analog flag]", ""},
                           {"B0[Up/Down Counter]", "Counter"},
                           {"AM17[Analog flag]", ""},
                           {"B0[Up/Down Counter]", "Counter"},
                           {"Q000-Q007", ""}};
const Rows kChineseRows = {{"AM3 [模拟量标志]", ""},
                           {"B0[加/减计数器]", "计数值"},
                           {"AM17 [模拟量标志]", ""},
                           {"B0[加/减计数器]", "计数值"},
                           {"Q000-Q007", ""}};
constexpr const char* kEnglishStatusName = "B0 - [Up/Down Counter]";
constexpr const char* kChineseStatusName = "B0 - [加/减计数器]";

}  // namespace

// A file another program wrote opens as filed in either interface language, shows the
// editor's words and keeps its own; what PC->Device sends comes back with the words the
// pages show.
TEST_F(FiledLabelsTest, AFileOfOtherWordsOpensAsFiledShowsTheEditorsAndComesBackAsShown) {
  const std::vector<BYTE> file = FileMadeElsewhere();
  for (const bool chinese : {false, true}) {
    SCOPED_TRACE(chinese ? "Chinese" : "English");
    g_LanguageIsChinese = chinese ? 1 : 0;
    const QString name = chinese ? "elsewhere_zh.bfb" : "elsewhere.bfb";
    Write(name, file);
    CZaradView* view = OpenAsFiled(name);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(DataLogRows(view), chinese ? kChineseRows : kEnglishRows);
    EXPECT_EQ(StatusNameDrawn(view), chinese ? kChineseStatusName : kEnglishStatusName);
    // Looking changed nothing; Save writes the file's own bytes back.
    EXPECT_FALSE(view->GetDocument()->IsModified());
    ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
    EXPECT_EQ(Read(name), file);

    // What goes to the device comes back as the pages showed it.
    ASSERT_NO_FATAL_FAILURE(SendThenReadBack());
    CChildFrame* back = ActiveChild();
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->GetDocument(), view->GetDocument());
    EXPECT_EQ(DataLogRows(back->GetActiveView()), chinese ? kChineseRows : kEnglishRows);
    EXPECT_EQ(StatusNameDrawn(back->GetActiveView()), chinese ? kChineseStatusName : kEnglishStatusName);
  }
  g_LanguageIsChinese = 0;
}

// An item keeps its words until the user changes it: the data log page's OK with nothing
// changed marks nothing and keeps them; an item removed and added again takes the page's,
// the others keep theirs. The I/O status name's dialog confirmed as it was keeps its label;
// a letter changed there gives it the editor's.
TEST_F(FiledLabelsTest, ChangingAnItemGivesItTheEditorsWords) {
  Write("changed.bfb", FileMadeElsewhere());
  CZaradView* view = OpenAsFiled("changed.bfb");
  ASSERT_NE(view, nullptr);
  CZaradDoc* doc = view->GetDocument();
  // The texts each item and the I/O status name keep, as the file holds them once saved.
  const auto saved = [&] {
    EXPECT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
    CZaradDoc file(NewDocumentSettings{kDocFbd, 0x5188});
    CString error;
    EXPECT_TRUE(file.LoadFromBytes(Read("changed.bfb"), "changed.bfb", &error)) << error.ToUtf8();
    Rows out;
    for (const DataLogItem& item : Find<CBlockDataLog>(&file)->m_items)
      out.emplace_back(item.m_strOperand.ToUtf8(), item.m_strParameter.ToUtf8());
    out.emplace_back("I/O status name",
                     Find<CBlockMSGTEXT>(&file)->m_ElementsSet1[0].front()->m_strLabel.ToUtf8());
    return out;
  };
  Rows filed;
  for (const FiledItem& item : kFiledItems) filed.emplace_back(item.operand, item.parameter);
  filed.emplace_back("I/O status name", kFiledStatusLabel);

  EXPECT_EQ(DataLogRows(view, true), kEnglishRows);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(saved(), filed);

  // AM3 removed, then added again from the list of what can be logged.
  DataLogRows(view, true, [](CQtPageHost* host, QTreeWidget* items) {
    items->topLevelItem(0)->setSelected(true);
    qobject_cast<QPushButton*>(host->Control(CDataLog::kIdRemove))->click();
    auto* entries = qobject_cast<QListWidget*>(host->Control(CDataLog::kIdEntries));
    const QList<QListWidgetItem*> found = entries->findItems("AM3[Analog flag]", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    entries->setCurrentItem(found.front());
    emit entries->itemClicked(found.front());
    qobject_cast<QPushButton*>(host->Control(CDataLog::kIdAdd))->click();
    EXPECT_EQ(items->topLevelItemCount(), static_cast<int>(std::size(kFiledItems)));
  });
  EXPECT_TRUE(doc->IsModified());
  Rows changed(filed.begin() + 1, filed.end() - 1);
  changed.emplace_back("AM3[Analog flag]", "");
  changed.emplace_back(filed.back());
  EXPECT_EQ(saved(), changed);

  // The I/O status name's dialog confirmed as it was, then with a letter changed.
  StatusNameDrawn(view, true, [](CGridWidget* grid) {
    InStatusNameDialog(grid, [](QDialog* dialog, CGridWidget*) {
      dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
  });
  EXPECT_EQ(saved().back().second, kFiledStatusLabel);
  StatusNameDrawn(view, true, [](CGridWidget* grid) {
    InStatusNameDialog(grid, [](QDialog* dialog, CGridWidget* names) {
      CRect r;
      ASSERT_TRUE(names->Grid().GetCellRect(1, 1, &r));
      QTest::mouseClick(names->viewport(), Qt::LeftButton, {},
                        QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
      QTest::sendKeyEvent(QTest::Click, names, Qt::Key_unknown, "H", Qt::NoModifier);
      dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
  });
  // (The words name the block it watches, which stays.)
  EXPECT_EQ(saved().back().second, kFiledStatusLabel);
}

// A diagram saved under one interface language keeps that language's words; opened under
// the other it shows the other's, unmarked, Save writes its bytes back, and it comes back
// from the device with the words its pages show.
TEST_F(FiledLabelsTest, ADiagramSavedUnderOneLanguageOpensAsFiledUnderTheOther) {
  for (const bool savedInChinese : {true, false}) {
    SCOPED_TRACE(savedInChinese ? "saved under Chinese" : "saved under English");
    const QString name = savedInChinese ? "saved_zh.bfb" : "saved_en.bfb";
    // Under the one language: the items and the I/O status name as the user sets them there.
    g_LanguageIsChinese = savedInChinese ? 1 : 0;
    Write(name, FileMadeElsewhere());
    CZaradView* view = OpenAsFiled(name);
    ASSERT_NE(view, nullptr);
    const QString am3 = savedInChinese ? "AM3 [模拟量标志]" : "AM3[Analog flag]";
    const QString b0 = savedInChinese ? "B0[加/减计数器]" : "B0[Up/Down Counter]";
    const QString counter = savedInChinese ? "计数值" : "Counter";
    DataLogRows(view, true, [&](CQtPageHost* host, QTreeWidget* items) {
      for (int i = 0; i < items->topLevelItemCount(); ++i) items->topLevelItem(i)->setSelected(true);
      qobject_cast<QPushButton*>(host->Control(CDataLog::kIdRemove))->click();
      auto* entries = qobject_cast<QListWidget*>(host->Control(CDataLog::kIdEntries));
      auto* parameters = qobject_cast<QListWidget*>(host->Control(CDataLog::kIdParams));
      for (const QString& entry : {am3, b0}) {
        const QList<QListWidgetItem*> found = entries->findItems(entry, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << entry.toStdString();
        entries->setCurrentItem(found.front());
        emit entries->itemClicked(found.front());
        if (entry == b0) {
          const QList<QListWidgetItem*> value = parameters->findItems(counter, Qt::MatchExactly);
          ASSERT_EQ(value.size(), 1);
          parameters->setCurrentItem(value.front());
          emit parameters->itemClicked(value.front());
        }
        qobject_cast<QPushButton*>(host->Control(CDataLog::kIdAdd))->click();
      }
      ASSERT_EQ(items->topLevelItemCount(), 2);
    });
    StatusNameDrawn(view, true, [](CGridWidget* grid) {
      InStatusNameDialog(grid, [](QDialog* dialog, CGridWidget* names) {
        CRect r;
        ASSERT_TRUE(names->Grid().GetCellRect(2, 8, &r));
        QTest::mouseClick(names->viewport(), Qt::LeftButton, {},
                          QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        QTest::sendKeyEvent(QTest::Click, names, Qt::Key_unknown, "!", Qt::NoModifier);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
      });
    });
    ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
    const std::vector<BYTE> saved = Read(name);
    {
      CZaradDoc file(NewDocumentSettings{kDocFbd, 0x5188});
      CString error;
      ASSERT_TRUE(file.LoadFromBytes(saved, "saved.bfb", &error)) << error.ToUtf8();
      EXPECT_EQ(Find<CBlockDataLog>(&file)->m_items[0].m_strOperand.ToUtf8(),
                savedInChinese ? "AM3 [模拟量标志]" : "AM3[Analog flag]");
      // (A letter changed: the I/O status name keeps the file's words for the block it watches.)
      EXPECT_EQ(Find<CBlockMSGTEXT>(&file)->m_ElementsSet1[0].front()->m_strLabel.ToUtf8(),
                kFiledStatusLabel);
    }

    // Under the other: the other's words, as filed.
    g_LanguageIsChinese = savedInChinese ? 0 : 1;
    const QString copy = "other_" + name;
    Write(copy, saved);
    view = OpenAsFiled(copy);
    ASSERT_NE(view, nullptr);
    const Rows rows = savedInChinese ? Rows{{"AM3[Analog flag]", ""}, {"B0[Up/Down Counter]", "Counter"}}
                                     : Rows{{"AM3 [模拟量标志]", ""}, {"B0[加/减计数器]", "计数值"}};
    const char* statusName = savedInChinese ? kEnglishStatusName : kChineseStatusName;
    EXPECT_EQ(DataLogRows(view), rows);
    EXPECT_EQ(StatusNameDrawn(view), statusName);
    EXPECT_FALSE(view->GetDocument()->IsModified());
    ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
    EXPECT_EQ(Read(copy), saved);
    ASSERT_NO_FATAL_FAILURE(SendThenReadBack());
    CChildFrame* back = ActiveChild();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(DataLogRows(back->GetActiveView()), rows);
    EXPECT_EQ(StatusNameDrawn(back->GetActiveView()), statusName);
  }
  g_LanguageIsChinese = 0;
}
