// The message-text editor through the real main window: a double click on a
// message-text block opens its editor in the block sheet; text with a Chinese
// character, a block value and a bar graph written there reach the block on
// OK and come back from the saved file.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStringList>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <climits>
#include <functional>
#include <map>

#include "app/help_launcher.h"
#include "blocks/block_factory.h"
#include "controls/gui/flat_icon_button.h"
#include "controls/gui/grid_widget.h"
#include "model/zarad_doc.h"
#include "msgtext/msg_grid_element.h"
#include "msgtext/msg_text_rules.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/widget.h"
#include "pages/gui/qt_page_host.h"
#include "pages/msg_element_dlgs.h"
#include "pages/msg_text_page.h"
#include "platform/gui/qt_dc.h"
#include "platform/gui/qt_string.h"
#include "platform/message_sink.h"
#include "platform/resource_ids.h"
#include "platform/string_table.h"
#include "properties/gui/sheet_window_fixture.h"
#include "support/double_click.h"
#include "support/element_dialog.h"
#include "support/fixture_files.h"
#include "support/wait_for.h"
#include "support/window_mark.h"

namespace {

using Page = CMessageTexts_New;

class MsgTextEditorWindowTest : public SheetWindowTest {
 protected:
  // A newer-series diagram with an up/down counter and a message text (to which more adds
  // what the file holds besides), saved and opened.
  CZaradView* OpenDiagram(WORD model = 0x5188,
                          const std::function<void(CBlockObj* counter, CBlockMSGTEXT* text)>& more = {}) {
    return OpenSavedDiagram("texts.bfb", [model, &more](CZaradDoc& doc) {
      doc.m_wModelCode = model;
      CBlockObj* counter = doc.AddBlock(MakeBlockOfType(800));
      counter->m_ptPos = CPoint(100, 100);
      auto* text = static_cast<CBlockMSGTEXT*>(doc.AddBlock(MakeBlockOfType(810, BlockContext::For(&doc))));
      text->m_ptPos = CPoint(300, 150);
      text->SetPriority(0);
      if (more) more(counter, text);
    });
  }

  static CBlockMSGTEXT* TextBlock(CZaradDoc* doc) {
    for (CBlockObj* b : doc->m_blocks)
      if (auto* t = dynamic_cast<CBlockMSGTEXT*>(b)) return t;
    return nullptr;
  }

  // An I/O status name of input I0 in line 2, columns 3 to 10, its names all "N".
  static CWidget* AddStatusName(CBlockMSGTEXT* text) {
    auto names = std::make_unique<CWidget>(0, 0, 0, 0, MsgElementColor(MSGELEM_IOSTATUS));
    names->m_nKind = MSGELEM_IOSTATUS;
    names->m_nRow = 2;
    names->m_nCol = 3;
    names->m_nWidth = 8;
    names->m_nNumber = 100;
    for (int c = 1; c < 9; ++c) names->m_strCell[1][c] = names->m_strCell[2][c] = u"N";
    text->Elements(0, 1)->push_back(std::move(names));
    return text->Elements(0, 1)->back().get();
  }

  // A newer-series diagram of input I0, the blocks more adds and a message text with an I/O
  // status name of I0 (as change leaves it), saved as name and opened; its view.
  CZaradView* OpenStatusNameDiagram(const QString& name, const std::function<void(CZaradDoc&)>& more = {},
                                    const std::function<void(CWidget&)>& change = {}) {
    return OpenSavedDiagram(name, [&](CZaradDoc& doc) {
      doc.m_wModelCode = 0x5188;
      doc.AddBlock(MakeBlockOfType(600))->m_ptPos = CPoint(100, 250);  // I0
      if (more) more(doc);
      auto* text = static_cast<CBlockMSGTEXT*>(doc.AddBlock(MakeBlockOfType(810, BlockContext::For(&doc))));
      text->m_ptPos = CPoint(300, 150);
      text->SetPriority(0);
      CWidget* names = AddStatusName(text);
      if (change) change(*names);
    });
  }

  // The I/O status name dialog of the status name element (a double click on it in the
  // editor), run by act; the block sheet then closes with OK.
  static void InStatusNameDialog(CZaradView* view, CBlockMSGTEXT* text,
                                 const std::function<void(QDialog*, CGridWidget*)>& act) {
    bool ran = false;
    WhenSheetShows([&](CQtBlockSheet* sheet) {
      auto* grid = sheet->findChild<CGridWidget*>("messageTextGrid");
      ASSERT_NE(grid, nullptr);
      ran = RunStatusNameDialog(grid, 2, 5, act);
      sheet->findChild<QPushButton*>("sheetOK")->click();
    });
    DoubleClickBlock(view, text);
    EXPECT_TRUE(ran) << "the dialog did not open";
  }

  // A letter typed into a name cell, as the keyboard gives it.
  static void TypeLetter(CGridWidget* names, int row, int col, const QString& letter) {
    CRect r;
    ASSERT_TRUE(names->Grid().GetCellRect(row, col, &r));
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {},
                      QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    QTest::sendKeyEvent(QTest::Click, names, Qt::Key_unknown, letter, Qt::NoModifier);
  }

  static void ClickCell(CGridWidget* grid, int row, int col) {
    CRect r;
    ASSERT_TRUE(grid->Grid().GetCellRect(row, col, &r)) << row << "," << col;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }

  static QPoint CellCentre(CGridWidget* grid, int row, int col) {
    CRect r;
    EXPECT_TRUE(grid->Grid().GetCellRect(row, col, &r)) << row << "," << col;
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }

  // Drags the element over cell (row, col) of the screen, grabbed there, onto cell (toRow,
  // toCol) as the mouse does: a click chooses it, a press on another of its cells and a move
  // start the drag, which the system's drag loop delivers to the grid as a drop there.
  static void DragElement(CGridWidget* grid, int row, int col, int toRow, int toCol, int grabCol = -1) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(grid, row, col));
    DragChosenElement(grid, CellCentre(grid, row, grabCol >= 0 ? grabCol : col + 1),
                      CellCentre(grid, toRow, toCol), QPoint(8, 0));
  }
  // Drags the chosen element, grabbed at press and moved by step, to drop.
  static void DragChosenElement(CGridWidget* grid, QPoint press, QPoint drop, QPoint step) {
    CGridWidget::SetDragRunner([grid, drop](CGridWidget*, QMimeData* data) {
      const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
      QDragEnterEvent enter(drop, actions, data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(grid->viewport(), &enter);
      QDragMoveEvent move(drop, actions, data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(grid->viewport(), &move);
      if (!move.isAccepted()) return DROPEFFECT_NONE;
      QDropEvent dropped(QPointF(drop), actions, data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(grid->viewport(), &dropped);
      return dropped.isAccepted() ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
    });
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, press);
    QTest::mouseMove(grid->viewport(), press + step);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, press + step);
    CGridWidget::SetDragRunner(nullptr);
  }

  // Runs the main frame's "Message Text Settings..." on the document's ticker times, unmodified;
  // act works the dialog, which is cancelled where act leaves it open.
  void InSettingsDialog(CZaradDoc* doc, int charMs, int lineMs,
                        const std::function<void(QDialog*, CQtPageHost*)>& act) {
    doc->m_nTickerCharMs = charMs;
    doc->m_nTickerLineMs = lineMs;
    SetWindowMark(*doc, false);
    bool ran = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      ran = true;
      act(dialog, dialog->findChild<CQtPageHost*>());
      if (dialog->isVisible()) dialog->reject();
    });
    QAction* action = m_frame->GetAction(ID_MSGTEXT_SETTINGS);
    ASSERT_NE(action, nullptr);
    action->trigger();
    EXPECT_TRUE(ran);
  }

  // A help file beside the program, and the pages the help opens while the recorder lives.
  struct HelpRecorder {
    QStringList pages;
    HelpOpener previous;
    ~HelpRecorder() {
      SetHelpOpener(previous);
      SetHelpProgramPath({});
    }
  };
  std::unique_ptr<HelpRecorder> RecordHelp() {
    SetHelpProgramPath(Path("zovuzi-editor"));
    QFile help(Path("ZOVUZI-EDITOR.CHM"));
    EXPECT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    auto recorder = std::make_unique<HelpRecorder>();
    HelpRecorder* r = recorder.get();
    recorder->previous = SetHelpOpener([r](const QString&, const QString& page) {
      r->pages << page;
      return true;
    });
    return recorder;
  }

  // Where the grid draws pixels of the colour within the cells (top, left) to (bottom, right),
  // painted as the screen paints them.
  static int PixelsOf(CGridWidget* grid, COLORREF colour, int top, int left, int bottom, int right) {
    CRect cells;
    EXPECT_TRUE(grid->Grid().GetCellRangeRect(CGridCellSpan(top, left, bottom, right), &cells));
    return PixelsIn(grid, colour, cells);
  }
  // The pixels of a colour the grid shows inside a rectangle (its edges left out).
  static int PixelsIn(CGridWidget* grid, COLORREF colour, const CRect& cells) {
    const QImage shot = grid->viewport()->grab().toImage();
    const QColor wanted(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    const qreal ratio = shot.devicePixelRatio();
    int found = 0;
    for (int y = cells.top + 1; y < cells.bottom; ++y)
      for (int x = cells.left + 1; x < cells.right; ++x)
        if (shot.pixelColor(static_cast<int>(x * ratio), static_cast<int>(y * ratio)) == wanted) ++found;
    return found;
  }

  // The first and last columns of the elements the screen shows on a line (1..4).
  static std::vector<std::pair<int, int>> LineElements(CGridWidget* grid, int line) {
    std::vector<std::pair<int, int>> out;
    for (const auto& e : grid->Grid().GetShownElements(line - 1)) out.push_back({e->m_nCol, e->GetLastCol()});
    return out;
  }

  static void ClickListEntry(CQtPageHost* host, int id, int index) {
    auto* list = qobject_cast<QListWidget*>(host->Control(id));
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->count(), index);
    const QRect r = list->visualItemRect(list->item(index));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
  }

  static void TypeIme(QWidget* w, const QString& text) {
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
  }

  // Answers the next page dialog (the element dialogs): chooses the first
  // block and value, writes the width and presses OK.
  static void WhenBarDialogShows(const QString& width) {
    QTimer::singleShot(0, [width] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      auto* host = dialog->findChild<CQtPageHost*>();
      ASSERT_NE(host, nullptr);
      auto* blocks = qobject_cast<QComboBox*>(host->Control(CBarGraphDlg::kIdBlock));
      ASSERT_NE(blocks, nullptr);
      ASSERT_GT(blocks->count(), 0);
      blocks->setCurrentIndex(0);
      emit blocks->activated(0);
      auto* size = qobject_cast<QLineEdit*>(host->Control(CBarGraphDlg::kIdSize));
      size->selectAll();
      QTest::keyClicks(size, width);
      dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
  }
};

TEST_F(MsgTextEditorWindowTest, TextValueAndBarGraphReachTheBlockAndTheFile) {
  CZaradView* view = OpenDiagram();
  ASSERT_NE(view, nullptr);
  CZaradDoc* doc = view->GetDocument();
  CBlockMSGTEXT* text = TextBlock(doc);
  ASSERT_NE(text, nullptr);
  CBlockObj* counter = doc->m_blocks.GetHead();
  bool shown = false;
  WhenSheetShows([&](CQtBlockSheet* sheet) {
    shown = true;
    auto* page = dynamic_cast<Page*>(sheet->Sheet().TypePage());
    ASSERT_NE(page, nullptr);
    CQtPageHost* host = sheet->PageHost(0);
    auto* grid = sheet->findChild<CGridWidget*>("messageTextGrid");
    ASSERT_TRUE(host && grid);
    EXPECT_EQ(grid->Grid().GetRowCount(), 5);
    EXPECT_EQ(grid->Grid().GetColumnCount(), 25);
    // The priority combo offers the block's own slot, selected.
    EXPECT_EQ(host->GetText(Page::kIdPriority), CString(u"0"));

    // Text: a Chinese character and two letters in line 1.
    ClickCell(grid, 1, 1);
    TypeIme(grid, QString::fromUtf16(u"\u4e2d"));
    QTest::keyClicks(grid, "AB");
    QCoreApplication::processEvents();

    // A block value in line 2: the counter's first display parameter.
    ClickCell(grid, 2, 1);
    ClickListEntry(host, Page::kIdBlocks, 0);
    ClickListEntry(host, Page::kIdParams, 0);
    EXPECT_TRUE(host->IsEnabled(Page::kIdInsert));
    qobject_cast<QPushButton*>(host->Control(Page::kIdInsert))->click();
    EXPECT_EQ(page->CountShown(0), 1);

    // A bar graph of five cells in line 3.
    ClickCell(grid, 3, 4);
    WhenBarDialogShows("5");
    qobject_cast<QPushButton*>(host->Control(Page::kIdBarGraph))->click();
    EXPECT_EQ(page->CountShown(MSGELEM_BARGRAPH), 1);
    sheet->findChild<QPushButton*>("sheetOK")->click();
  });
  DoubleClickBlock(view, text);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(m_sink.messages().empty());

  auto check = [](CBlockMSGTEXT* t, const CBlockObj* counterBlock) {
    CString line1;
    for (int c = 1; c <= 24; ++c) line1 += t->m_strTextSet1[1][c];
    EXPECT_EQ(line1, CString(u"\u4e2dAB"));
    EXPECT_EQ(t->m_strTextSet1[0][3], CString(u"W"));  // the header stays
    ASSERT_EQ(t->Elements(0, 1)->size(), 1u);
    const CWidget& value = *t->Elements(0, 1)->front();
    EXPECT_EQ(value.m_nKind, 0);
    EXPECT_EQ(value.m_nRow, 2);
    EXPECT_EQ(value.m_nCol, 1);
    EXPECT_EQ(value.m_nNumber, counterBlock->m_nNumber);
    EXPECT_EQ(value.m_nParam, 16);
    EXPECT_EQ(value.m_bSelected, 0);
    ASSERT_EQ(t->Elements(0, 2)->size(), 1u);
    const CWidget& bar = *t->Elements(0, 2)->front();
    EXPECT_EQ(bar.m_nKind, MSGELEM_BARGRAPH);
    EXPECT_EQ(bar.m_nCol, 4);
    EXPECT_EQ(bar.m_nWidth, 5);
    EXPECT_EQ(bar.m_nOption, 5);
    EXPECT_EQ(bar.m_nMax, 1000);
    EXPECT_EQ(bar.m_nNumber, counterBlock->m_nNumber);
  };
  check(text, counter);
  EXPECT_TRUE(text->Elements(1, 0)->empty());

  // Saved and opened again, everything is still there.
  const QString path = Path("written.bfb");
  CString error;
  ASSERT_TRUE(doc->OnSaveDocument(ToCString(path), &error)) << ToQString(error).toStdString();
  if (const QByteArray keep = qgetenv("ZOVUZI_KEEP_SAMPLE"); !keep.isEmpty()) {
    QFile::remove(QString::fromUtf8(keep));
    QFile::copy(path, QString::fromUtf8(keep));
  }
  CZaradDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(ToCString(path), &error));
  CBlockMSGTEXT* again = TextBlock(&reopened);
  ASSERT_NE(again, nullptr);
  check(again, reopened.m_blocks.GetHead());
  EXPECT_EQ(again->Elements(0, 1)->front()->m_pBlock, reopened.m_blocks.GetHead());
}

// The block list follows its current row however it moves: the arrow keys
// choose the block whose parameter is inserted, as a click does.
TEST_F(MsgTextEditorWindowTest, ArrowKeysInTheBlockListChooseTheInsertedBlock) {
  CZaradView* view = OpenSavedDiagram("two.bfb", [](CZaradDoc& doc) {
    doc.m_wModelCode = 0x5188;
    doc.AddBlock(MakeBlockOfType(800))->m_ptPos = CPoint(100, 100);
    doc.AddBlock(MakeBlockOfType(800))->m_ptPos = CPoint(100, 200);
    doc.AddBlock(MakeBlockOfType(810, BlockContext::For(&doc)))->m_ptPos = CPoint(300, 150);
  });
  ASSERT_NE(view, nullptr);
  CZaradDoc* doc = view->GetDocument();
  CBlockMSGTEXT* text = TextBlock(doc);
  ASSERT_NE(text, nullptr);
  int blocksShown = 0;
  WhenSheetShows([&](CQtBlockSheet* sheet) {
    CQtPageHost* host = sheet->PageHost(0);
    auto* grid = sheet->findChild<CGridWidget*>("messageTextGrid");
    ASSERT_TRUE(host && grid);
    auto* blocks = qobject_cast<QListWidget*>(host->Control(Page::kIdBlocks));
    ASSERT_NE(blocks, nullptr);
    blocksShown = blocks->count();
    ASSERT_GE(blocksShown, 2);
    ClickCell(grid, 2, 1);
    ClickListEntry(host, Page::kIdBlocks, 0);
    blocks->setFocus();
    QTest::keyClick(blocks, Qt::Key_Down);
    EXPECT_EQ(blocks->currentRow(), 1);
    ClickListEntry(host, Page::kIdParams, 0);
    qobject_cast<QPushButton*>(host->Control(Page::kIdInsert))->click();
    sheet->findChild<QPushButton*>("sheetOK")->click();
  });
  DoubleClickBlock(view, text);
  ASSERT_GE(blocksShown, 2);
  ASSERT_EQ(text->Elements(0, 1)->size(), 1u);
  const CWidget& value = *text->Elements(0, 1)->front();
  EXPECT_EQ(value.m_nNumber, doc->m_blocks.GetHead()->m_nNumber + 1);
}

TEST_F(MsgTextEditorWindowTest, CancelLeavesTheBlockAlone) {
  CZaradView* view = OpenDiagram();
  ASSERT_NE(view, nullptr);
  CBlockMSGTEXT* text = TextBlock(view->GetDocument());
  WhenSheetShows([](CQtBlockSheet* sheet) {
    auto* grid = sheet->findChild<CGridWidget*>("messageTextGrid");
    ClickCell(grid, 1, 1);
    QTest::keyClicks(grid, "XY");
    sheet->findChild<QPushButton*>("sheetCancel")->click();
  });
  DoubleClickBlock(view, text);
  EXPECT_TRUE(text->m_strTextSet1[1][1].IsEmpty());
}

}  // namespace

namespace {

// The main frame's "Message Text Settings..." on the active diagram: a
// changed character set clears the Chinese texts of that set after Yes.
TEST_F(MsgTextEditorWindowTest, SettingsCommandOfTheMainWindow) {
  CZaradView* view = OpenDiagram();
  ASSERT_NE(view, nullptr);
  CZaradDoc* doc = view->GetDocument();
  CBlockMSGTEXT* text = TextBlock(doc);
  text->m_strTextSet2[1][1] = u"\u4e2d";
  text->m_strTextSet2[1][3] = u"A";
  text->m_strTextSet1[1][1] = u"\u4e2d";
  QAction* action = m_frame->GetAction(ID_MSGTEXT_SETTINGS);
  ASSERT_NE(action, nullptr);
  m_sink.QueueAnswer(IDYES);
  bool shown = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    shown = true;
    EXPECT_EQ(dialog->windowTitle(), QString("Message Text Setting"));
    auto* host = dialog->findChild<CQtPageHost*>();
    auto* set2 = qobject_cast<QComboBox*>(host->Control(CMsgTxtSettingDlg::kIdCharSet2));
    set2->setCurrentIndex(2);
    emit set2->activated(2);
    auto* ticker = qobject_cast<QLineEdit*>(host->Control(CMsgTxtSettingDlg::kIdTickerChar));
    ticker->selectAll();
    QTest::keyClicks(ticker, "500");
    EXPECT_EQ(host->GetText(CMsgTxtSettingDlg::kIdTickerLine), CString(u"5000"));
    qobject_cast<QPushButton*>(host->Control(IDOK))->click();
  });
  action->trigger();
  ASSERT_TRUE(shown);
  EXPECT_EQ(doc->m_nCharSet2, 2);
  EXPECT_EQ(doc->m_nTickerCharMs, 500);
  EXPECT_EQ(doc->m_nTickerLineMs, 5000);
  EXPECT_TRUE(text->m_strTextSet2[1][1].IsEmpty());
  EXPECT_EQ(text->m_strTextSet2[1][3], CString(u"A"));
  EXPECT_EQ(text->m_strTextSet1[1][1], CString(u"\u4e2d"));
  EXPECT_TRUE(doc->IsModified());
}

// The main frame's "Message Text Settings...": the device ticks line by line at 10 times
// the time character by character, the one the image keeps. The dialog shows that time,
// read-only and without arrows, following the time character by character, and a line
// below it says so; a file's other time (1000 ms and 5000 ms) is named there with what OK
// sets. OK of any change goes and sets the device's time; Cancel keeps the file's. In the
// interface's language.
TEST_F(MsgTextEditorWindowTest, SettingsShowTheTimeLineByLineTheDeviceRunsAndOkSetsIt) {
  struct Language {
    int chinese;
    const char* fileNote;    // the file's 5000 ms with 1000 ms character by character
    const char* deviceNote;  // the file's time is the device's
  };
  const Language languages[] = {
      {0,
       "Line by line is 5000 ms in the file; the device ticks line by line at 10 times the time character by "
       "character: 10000 ms. OK sets it to that.",
       "The device ticks line by line at 10 times the time character by character."},
      {1,
       "文件中的逐行为 5000 毫秒；设备逐行滚动的时间是逐字符滚动时间的 10 倍：10000 "
       "毫秒。按“确定”即设为该值。",
       "设备逐行滚动的时间是逐字符滚动时间的 10 倍。"},
  };
  CZaradView* view = OpenDiagram();
  ASSERT_NE(view, nullptr);
  CZaradDoc* doc = view->GetDocument();
  const auto inDialog = [&](int charMs, int lineMs, const std::function<void(QDialog*, CQtPageHost*)>& act) {
    InSettingsDialog(doc, charMs, lineMs, act);
  };
  const auto lineEdit = [](CQtPageHost* host) {
    return qobject_cast<QLineEdit*>(host->Control(CMsgTxtSettingDlg::kIdTickerLine));
  };
  const auto note = [](CQtPageHost* host) {
    auto* label = qobject_cast<QLabel*>(host->Control(CMsgTxtSettingDlg::kIdTickerLineNote));
    return label != nullptr && label->isVisible() ? label->text().toStdString() : std::string("(none)");
  };
  for (const Language& language : languages) {
    SCOPED_TRACE(language.chinese ? "Chinese" : "English");
    g_LanguageIsChinese = language.chinese;
    m_sink.Clear();
    const int scope = doc->m_nScopeTime;
    // The file's other time: shown beside the device's; Cancel keeps the file as it was.
    std::string shown;
    inDialog(1000, 5000, [&](QDialog*, CQtPageHost* host) {
      QLineEdit* line = lineEdit(host);
      ASSERT_NE(line, nullptr);
      EXPECT_TRUE(line->isReadOnly());
      EXPECT_EQ(line->text(), QString("10000"));
      EXPECT_EQ(host->Control(1553), nullptr);  // no arrows of its own
      // Typing into the time shown changes nothing.
      line->setFocus();
      QTest::keyClicks(line, "5");
      EXPECT_EQ(line->text(), QString("10000"));
      shown = note(host);
      qobject_cast<QPushButton*>(host->Control(IDCANCEL))->click();
    });
    EXPECT_EQ(shown, language.fileNote);
    EXPECT_EQ(doc->m_nTickerLineMs, 5000);
    EXPECT_EQ(doc->m_nTickerCharMs, 1000);
    EXPECT_FALSE(doc->IsModified());
    // Only the scope time changed: OK goes, and sets the device's time line by line.
    bool closed = false;
    inDialog(1000, 5000, [&](QDialog* dialog, CQtPageHost* host) {
      auto* scopeTime = qobject_cast<QLineEdit*>(host->Control(CMsgTxtSettingDlg::kIdScopeTime));
      scopeTime->selectAll();
      QTest::keyClicks(scopeTime, "40");
      qobject_cast<QPushButton*>(host->Control(IDOK))->click();
      closed = !dialog->isVisible();
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(doc->m_nScopeTime, 40);
    EXPECT_EQ(doc->m_nTickerCharMs, 1000);
    EXPECT_EQ(doc->m_nTickerLineMs, 10000);
    EXPECT_TRUE(doc->IsModified());
    // The device's time: said so. One click up of the character ticker moves the time
    // shown along; OK takes both.
    std::string told;
    QString after;
    inDialog(1000, 10000, [&](QDialog*, CQtPageHost* host) {
      told = note(host);
      QToolButton* up = nullptr;
      for (auto* arrow : host->Control(CMsgTxtSettingDlg::kIdTickerCharSpin)->findChildren<QToolButton*>())
        if (arrow->arrowType() == Qt::UpArrow) up = arrow;
      ASSERT_NE(up, nullptr);
      up->click();
      after = lineEdit(host)->text();
      qobject_cast<QPushButton*>(host->Control(IDOK))->click();
    });
    EXPECT_EQ(told, language.deviceNote);
    EXPECT_EQ(after, QString("11000"));
    EXPECT_EQ(doc->m_nTickerCharMs, 1100);
    EXPECT_EQ(doc->m_nTickerLineMs, 11000);
    g_LanguageIsChinese = 0;
    EXPECT_TRUE(m_sink.messages().empty()) << m_sink.texts().front().ToUtf8();
    doc->m_nScopeTime = scope;
  }
}

// The main frame's "Message Text Settings..." promises only what OK takes, and keys go where
// the user clicked. A file holding the device's pair: an ordinary change of the time
// character by character is said as the device's, not as the file's other time. A time OK
// refuses is said to be refused at once, and OK refuses it. A file's time the entry rule
// would not take, which the device runs (150 ms, 1500 ms), opens on what the device runs, is
// said to be kept, and OK after a change of the scope time alone keeps it. A click on the time shown
// takes the keys: typed there, they change nothing. In the interface's language, with one
// unit.
TEST_F(MsgTextEditorWindowTest, SettingsPromiseOnlyWhatOkTakesAndKeysGoWhereClicked) {
  struct Language {
    int chinese;
    const char* device;
    const char* refused1234;
    const char* kept150;
    const char* unit;
  };
  const Language languages[] = {
      {0, "The device ticks line by line at 10 times the time character by character.",
       "OK refuses 1234 ms character by character: it takes 100 to 10000 ms, in steps of 100 ms.",
       "OK keeps 150 ms character by character, the time the device runs now; a time typed anew takes 100 "
       "to 10000 ms, in steps of 100 ms.",
       "ms"},
      {1, "设备逐行滚动的时间是逐字符滚动时间的 10 倍。",
       "“确定”不接受逐字符 1234 毫秒：它只接受 100 至 10000 毫秒、间隔 100 毫秒的时间。",
       "“确定”保留逐字符 150 毫秒，即设备现在运行的时间；新输入的时间须为 100 至 10000 毫秒、间隔 100 毫秒。",
       "毫秒"},
  };
  CZaradView* view = OpenDiagram();
  ASSERT_NE(view, nullptr);
  CZaradDoc* doc = view->GetDocument();
  const auto inDialog = [&](int charMs, int lineMs, const std::function<void(QDialog*, CQtPageHost*)>& act) {
    InSettingsDialog(doc, charMs, lineMs, act);
  };
  const auto text = [](CQtPageHost* host, int id) {
    auto* label = qobject_cast<QLabel*>(host->Control(id));
    auto* edit = qobject_cast<QLineEdit*>(host->Control(id));
    return label ? label->text().toStdString() : edit ? edit->text().toStdString() : std::string("(none)");
  };
  const auto typeInto = [](CQtPageHost* host, int id, const char* keys) {
    auto* edit = qobject_cast<QLineEdit*>(host->Control(id));
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), keys);
  };
  for (const Language& language : languages) {
    SCOPED_TRACE(language.chinese ? "Chinese" : "English");
    g_LanguageIsChinese = language.chinese;
    m_sink.Clear();
    // The device's pair, an ordinary change: the device's time, no note of the file's.
    std::string changed;
    inDialog(1000, 10000, [&](QDialog*, CQtPageHost* host) {
      QApplication::setActiveWindow(host->window());
      typeInto(host, CMsgTxtSettingDlg::kIdTickerChar, "500");
      EXPECT_EQ(text(host, CMsgTxtSettingDlg::kIdTickerLine), "5000");
      changed = text(host, CMsgTxtSettingDlg::kIdTickerLineNote);
      // Every unit beside a field and in the scope's label is the note's.
      for (int id : {1506, 1508, 1510}) EXPECT_EQ(text(host, id), language.unit) << id;
      EXPECT_NE(text(host, 1512).find(language.unit), std::string::npos) << text(host, 1512);
      // A click on the time shown takes the keys: typed there, they change nothing.
      auto* line = qobject_cast<QLineEdit*>(host->Control(CMsgTxtSettingDlg::kIdTickerLine));
      QTest::mouseClick(line, Qt::LeftButton);
      EXPECT_EQ(QApplication::focusWidget(), line);
      QTest::keyClicks(QApplication::focusWidget(), "5000");
      EXPECT_EQ(text(host, CMsgTxtSettingDlg::kIdTickerChar), "500");
      EXPECT_EQ(text(host, CMsgTxtSettingDlg::kIdTickerLine), "5000");
      qobject_cast<QPushButton*>(host->Control(IDOK))->click();
    });
    EXPECT_EQ(changed, language.device);
    EXPECT_EQ(doc->m_nTickerCharMs, 500);
    EXPECT_EQ(doc->m_nTickerLineMs, 5000);
    // A time OK refuses: said at once; OK refuses it and keeps the dialog.
    std::string refused;
    bool stayed = false;
    inDialog(1000, 10000, [&](QDialog* dialog, CQtPageHost* host) {
      QApplication::setActiveWindow(host->window());
      typeInto(host, CMsgTxtSettingDlg::kIdTickerChar, "1234");
      EXPECT_EQ(text(host, CMsgTxtSettingDlg::kIdTickerLine), "12340");
      refused = text(host, CMsgTxtSettingDlg::kIdTickerLineNote);
      m_sink.QueueAnswer(IDOK);
      qobject_cast<QPushButton*>(host->Control(IDOK))->click();
      stayed = dialog->isVisible();
    });
    EXPECT_EQ(refused, language.refused1234);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(doc->m_nTickerCharMs, 1000);
    ASSERT_EQ(m_sink.texts().size(), 1u);
    // A file's time the entry rule would not take, which the device runs as it is: shown as
    // the device runs it, and kept by OK after a change of the scope time alone.
    std::string opened, openedLine;
    bool closed = false;
    m_sink.Clear();
    inDialog(150, 1500, [&](QDialog* dialog, CQtPageHost* host) {
      QApplication::setActiveWindow(host->window());
      openedLine = text(host, CMsgTxtSettingDlg::kIdTickerLine);
      opened = text(host, CMsgTxtSettingDlg::kIdTickerLineNote);
      typeInto(host, CMsgTxtSettingDlg::kIdScopeTime, "40");
      qobject_cast<QPushButton*>(host->Control(IDOK))->click();
      closed = !dialog->isVisible();
    });
    EXPECT_EQ(openedLine, "1500");
    EXPECT_EQ(opened, language.kept150);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(m_sink.messages().empty());
    EXPECT_EQ(doc->m_nScopeTime, 40);
    EXPECT_EQ(doc->m_nTickerCharMs, 150);
    EXPECT_EQ(doc->m_nTickerLineMs, 1500);
    EXPECT_TRUE(doc->IsModified());
    doc->m_nScopeTime = 5;
    g_LanguageIsChinese = 0;
  }
}

// Elements as files made elsewhere may keep them: a scope and a bar graph 0 columns wide, and
// a value in columns 22 to 27 whose stored rectangle is that of lines 1-2, columns 5-8. The
// editor draws each where its line and columns put it, as the device and PC->Device's
// refusals go by (the bar graph on the cell it starts on, crossed out; the scope over the 12
// columns the device draws it in, whatever width it keeps, not crossed out; the value from
// column 22 to the line's end), and nothing where the stale rectangle lies. There the user
// chooses, moves and deletes them, as the refusals advise. OK keeps what the editor shows.
TEST_F(MsgTextEditorWindowTest, ElementsAreWhereTheirColumnsSayAndCanBeCorrected) {
  CZaradView* view = OpenSavedDiagram("odd.bfb", [](CZaradDoc& doc) {
    doc.m_wModelCode = 0x5188;
    CBlockObj* counter = doc.AddBlock(MakeBlockOfType(800));
    counter->m_ptPos = CPoint(100, 100);
    auto* text = static_cast<CBlockMSGTEXT*>(doc.AddBlock(MakeBlockOfType(810, BlockContext::For(&doc))));
    text->m_ptPos = CPoint(300, 150);
    text->SetPriority(0);
    const auto add = [&](int kind, int line, int col, int width, CRect rect) {
      auto e = std::make_unique<CWidget>(rect.left, rect.top, rect.Width(), rect.Height(),
                                         kind >= 0 ? COLORREF(0x808080) : MsgElementColor(kind));
      e->m_nKind = kind;
      e->m_nRow = line;
      e->m_nCol = col;
      e->m_nWidth = width;
      e->m_nNumber = counter->m_nNumber;
      e->m_nParam = kind >= 0 ? 16 : -1;
      e->m_nMax = 100;
      e->m_nOption = kind == MSGELEM_SCOPE ? 5 : 0;
      text->Elements(0, line - 1)->push_back(std::move(e));
    };
    add(MSGELEM_SCOPE, 1, 1, 0, CRect());
    add(MSGELEM_BARGRAPH, 4, 1, 0, CRect(0, 0, 0, 0));
    add(0, 4, 22, 6, CRect(64, 16, 128, 48));
  });
  ASSERT_NE(view, nullptr);
  CBlockMSGTEXT* text = TextBlock(view->GetDocument());
  ASSERT_NE(text, nullptr);
  const COLORREF scopeColour = MsgElementColor(MSGELEM_SCOPE);
  bool shown = false;
  WhenSheetShows([&](CQtBlockSheet* sheet) {
    shown = true;
    // A step that fails ends the sheet all the same, rather than leaving the test waiting on it.
    const auto end = qScopeGuard([sheet] {
      if (sheet->isVisible()) sheet->reject();
    });
    auto* page = dynamic_cast<Page*>(sheet->Sheet().TypePage());
    auto* grid = sheet->findChild<CGridWidget*>("messageTextGrid");
    ASSERT_TRUE(page && grid);
    QCoreApplication::processEvents();
    // Drawn where the columns say: the scope on columns 1 to 12 of its three lines, not
    // crossed out, the value on columns 22 to 24 of line 4, the bar graph crossed out on
    // column 1 of line 4; nothing of the value on lines 1-2, columns 5-8.
    EXPECT_GT(PixelsOf(grid, scopeColour, 1, 1, 3, 1), 0);
    EXPECT_GT(PixelsOf(grid, scopeColour, 1, 12, 3, 12), 0);
    EXPECT_EQ(PixelsOf(grid, scopeColour, 1, 13, 3, 24), 0);
    EXPECT_EQ(PixelsOf(grid, 0x0000FF, 1, 1, 3, 24), 0);
    EXPECT_GT(PixelsOf(grid, 0x0000FF, 4, 1, 4, 1), 0);
    EXPECT_GT(PixelsOf(grid, 0x808080, 4, 22, 4, 24), 0);
    EXPECT_EQ(PixelsOf(grid, 0x808080, 1, 5, 2, 8), 0);
    // The bar graph 0 wide: chosen by a click on its cell, gone with Delete.
    ClickCell(grid, 4, 1);
    ASSERT_NE(grid->Grid().GetSelectedElement(), nullptr);
    EXPECT_EQ(grid->Grid().GetSelectedElement()->m_nKind, MSGELEM_BARGRAPH);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(page->CountShown(MSGELEM_BARGRAPH), 0);
    // The value moves from column 22 to column 10, where all its columns fit.
    DragElement(grid, 4, 22, 4, 10);
    EXPECT_EQ(LineElements(grid, 4), (std::vector<std::pair<int, int>>{{10, 15}}));
    EXPECT_GT(PixelsOf(grid, 0x808080, 4, 10, 4, 15), 0);
    // The scope moves as the 12 columns it is shown in; its dialog confirmed keeps them.
    DragElement(grid, 2, 1, 1, 5, 1);
    EXPECT_EQ(LineElements(grid, 1), (std::vector<std::pair<int, int>>{{5, 16}}));
    // F1 in the scope's dialog opens the message texts' page, as the sheet's Help does.
    const auto help = RecordHelp();
    QTimer::singleShot(0, [] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      QApplication::setActiveWindow(dialog);
      QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_F1);
      dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    DoubleClick(grid->viewport(), CellCentre(grid, 2, 5));
    EXPECT_EQ(help->pages, QStringList({"Message text.htm"}));
    EXPECT_EQ(LineElements(grid, 1), (std::vector<std::pair<int, int>>{{5, 16}}));
    EXPECT_GT(PixelsOf(grid, scopeColour, 1, 5, 3, 16), 0);
    sheet->findChild<QPushButton*>("sheetOK")->click();
  });
  DoubleClickBlock(view, text);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(m_sink.messages().empty()) << m_sink.texts().front().ToUtf8();
  ASSERT_EQ(text->Elements(0, 0)->size(), 1u);
  const CWidget& scope = *text->Elements(0, 0)->front();
  EXPECT_EQ(scope.m_nKind, MSGELEM_SCOPE);
  EXPECT_EQ(scope.m_nCol, 5);
  EXPECT_EQ(scope.m_nWidth, 12);
  ASSERT_EQ(text->Elements(0, 3)->size(), 1u);
  const CWidget& value = *text->Elements(0, 3)->front();
  EXPECT_EQ(value.m_nCol, 10);
  EXPECT_EQ(value.m_nWidth, 6);
}

// An element a file keeps at column 25 of a line of 24 columns, beside a character in column
// 24: the editor draws it beside the line's end, crossed out in red, and column 24 keeps its
// character; the user chooses it there and drags it onto the line. OK keeps it where it went.
TEST_F(MsgTextEditorWindowTest, AnElementPastTheLinesEndIsShownBesideTheLineAndCanBeMovedOntoIt) {
  CZaradView* view = OpenDiagram(0x5188, [](CBlockObj* counter, CBlockMSGTEXT* text) {
    text->m_strTextSet1[2][24] = u"Z";
    auto e = std::make_unique<CWidget>(0, 0, 0, 0, 0x808080);
    e->m_nRow = 2, e->m_nCol = 25, e->m_nWidth = 6, e->m_nKind = 0, e->m_nParam = 16;
    e->m_nNumber = counter->m_nNumber;
    text->Elements(0, 1)->push_back(std::move(e));
  });
  ASSERT_NE(view, nullptr);
  CBlockMSGTEXT* text = TextBlock(view->GetDocument());
  ASSERT_NE(text, nullptr);
  bool shown = false;
  WhenSheetShows([&](CQtBlockSheet* sheet) {
    shown = true;
    const auto end = qScopeGuard([sheet] {
      if (sheet->isVisible()) sheet->reject();
    });
    auto* grid = sheet->findChild<CGridWidget*>("messageTextGrid");
    ASSERT_NE(grid, nullptr);
    QCoreApplication::processEvents();
    CRect last;
    ASSERT_TRUE(grid->Grid().GetCellRect(2, 24, &last));
    const CRect beside(last.right + 1, last.top, grid->viewport()->width() - 1, last.bottom);
    ASSERT_GT(beside.Width(), last.Width() / 2);
    // Column 24 shows its character, nothing of the element; beside it, the element crossed out.
    EXPECT_EQ(PixelsOf(grid, 0x808080, 2, 24, 2, 24), 0);
    EXPECT_GT(PixelsIn(grid, 0x808080, beside), 0);
    EXPECT_GT(PixelsIn(grid, 0x0000FF, beside), 0);
    // Chosen there, and dragged onto columns 3 to 8.
    const QPoint at((beside.left + beside.right) / 2, (beside.top + beside.bottom) / 2);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    ASSERT_NE(grid->Grid().GetSelectedElement(), nullptr);
    EXPECT_EQ(grid->Grid().GetSelectedElement()->m_nCol, 25);
    DragChosenElement(grid, at, CellCentre(grid, 2, 3), QPoint(0, 4));
    EXPECT_EQ(LineElements(grid, 2), (std::vector<std::pair<int, int>>{{3, 8}}));
    QCoreApplication::processEvents();
    EXPECT_GT(PixelsOf(grid, 0x808080, 2, 3, 2, 8), 0);
    sheet->findChild<QPushButton*>("sheetOK")->click();
  });
  DoubleClickBlock(view, text);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(m_sink.messages().empty()) << m_sink.texts().front().ToUtf8();
  ASSERT_EQ(text->Elements(0, 1)->size(), 1u);
  EXPECT_EQ(text->Elements(0, 1)->front()->m_nCol, 3);
  EXPECT_EQ(text->m_strTextSet1[2][24], CString(u"Z"));
}

// The special characters and an I/O status name through the editor's windows.
TEST_F(MsgTextEditorWindowTest, SpecialCharacterAndStatusName) {
  CZaradView* view = OpenDiagram();
  ASSERT_NE(view, nullptr);
  CZaradDoc* doc = view->GetDocument();
  CBlockMSGTEXT* text = TextBlock(doc);
  WhenSheetShows([&](CQtBlockSheet* sheet) {
    CQtPageHost* host = sheet->PageHost(0);
    auto* grid = sheet->findChild<CGridWidget*>("messageTextGrid");
    ClickCell(grid, 4, 2);
    qobject_cast<QPushButton*>(host->Control(Page::kIdSpecial))->click();
    auto* popup = host->findChild<QWidget*>("specialChars");
    ASSERT_NE(popup, nullptr);
    // It opens at its button (below it, or above it at the screen's foot), off the block
    // name. (A window system may shift a popup by its frame's few pixels.)
    QWidget* button = host->Control(Page::kIdSpecial);
    const QRect at = popup->frameGeometry();
    const QRect buttonAt(button->mapToGlobal(QPoint(0, 0)), button->size());
    constexpr int kSlack = 3;
    EXPECT_TRUE(std::abs(at.top() - (buttonAt.bottom() + 1)) <= kSlack ||
                std::abs(at.bottom() + 1 - buttonAt.top()) <= kSlack)
        << at.top() << " " << buttonAt.top();
    EXPECT_LE(std::abs(at.left() - buttonAt.left()), kSlack);
    QWidget* name = host->Control(kIdBlockName);
    EXPECT_FALSE(at.intersects(QRect(name->mapToGlobal(QPoint(0, 0)), name->size())));
    auto* degree = popup->findChild<QAbstractButton*>("SC3");
    ASSERT_NE(degree, nullptr);
    degree->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->Grid().GetItemText(4, 2), CString(u"\u2103"));

    ClickCell(grid, 3, 10);
    QTimer::singleShot(0, [] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      auto* names = dialog->findChild<CGridWidget*>("statusNameGrid");
      ASSERT_NE(names, nullptr);
      auto* kinds = qobject_cast<QComboBox*>(dialog->findChild<CQtPageHost*>()->Control(CIOSN::kIdKind));
      kinds->setCurrentIndex(5);  // function block outputs: the counter
      emit kinds->activated(5);
      CRect r;
      names->Grid().GetCellRect(2, 1, &r);
      QTest::mouseClick(names->viewport(), Qt::LeftButton, {},
                        QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
      QTest::keyClicks(names, "Y");
      QCoreApplication::processEvents();
      dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    qobject_cast<QPushButton*>(host->Control(Page::kIdIoStatus))->click();
    sheet->findChild<QPushButton*>("sheetOK")->click();
  });
  DoubleClickBlock(view, text);
  EXPECT_EQ(text->m_strTextSet1[4][2], CString(u"\u2103"));
  ASSERT_EQ(text->Elements(0, 2)->size(), 1u);
  const CWidget& names = *text->Elements(0, 2)->front();
  EXPECT_EQ(names.m_nKind, MSGELEM_IOSTATUS);
  EXPECT_EQ(names.m_nNumber, doc->m_blocks.GetHead()->m_nNumber);
  EXPECT_EQ(names.m_nWidth, 8);
  EXPECT_EQ(names.m_strCell[2][1], CString(u"Y"));
  EXPECT_EQ(names.m_strCell[1][1], CString(u"O"));
}

}  // namespace

namespace {

// An older-series diagram gets the 12-column editor with set 1 only.
TEST_F(MsgTextEditorWindowTest, OlderSeriesEditor) {
  CZaradView* view = OpenDiagram(0x1188);
  ASSERT_NE(view, nullptr);
  CZaradDoc* doc = view->GetDocument();
  CBlockMSGTEXT* text = TextBlock(doc);
  WhenSheetShows([&](CQtBlockSheet* sheet) {
    auto* page = dynamic_cast<CMessageTexts*>(sheet->Sheet().TypePage());
    ASSERT_NE(page, nullptr);
    CQtPageHost* host = sheet->PageHost(0);
    auto* grid = sheet->findChild<CGridWidget*>("messageTextGrid");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->Grid().GetColumnCount(), 13);
    EXPECT_EQ(host->Control(Page::kIdSet1), nullptr);
    ClickCell(grid, 1, 1);
    QTest::keyClicks(grid, "Hi");
    ClickCell(grid, 3, 5);
    ClickListEntry(host, Page::kIdGeneral, 0);  // "Current Time"
    qobject_cast<QPushButton*>(host->Control(Page::kIdInsert))->click();
    sheet->findChild<QPushButton*>("sheetOK")->click();
  });
  DoubleClickBlock(view, text);
  EXPECT_EQ(text->m_strTextSet1[1][1] + text->m_strTextSet1[1][2], CString(u"Hi"));
  ASSERT_EQ(text->Elements(0, 2)->size(), 1u);
  EXPECT_EQ(text->Elements(0, 2)->front()->m_nCol, 5);
  if (const QByteArray keep = qgetenv("ZOVUZI_KEEP_SAMPLE_OLD"); !keep.isEmpty()) {
    CString error;
    doc->OnSaveDocument(ToCString(QString::fromUtf8(keep)), &error);
  }
}

// The drawing context of the windows, on an image, keeping the box of each text it
// draws: its top left corner and its extent in the font it has.
class TextBoxDC : public CQtDC {
 public:
  using CQtDC::CQtDC;
  std::vector<CRect> boxes;

 protected:
  void DoTextOut(CPoint topLeft, const CString& text, const CRect* clip) override {
    boxes.emplace_back(topLeft, DoGetTextExtent(text));
    CQtDC::DoTextOut(topLeft, text, clip);
  }
};

// Where an element of the editor's grid draws its label and value, drawn as the grid
// draws it at a device pixel ratio: right of its icon (25 pixels wide) the label above
// the value, both within the element's box, and the value's box clear of the lower
// border line. What is wrong, or nothing.
QString ValueRoom(CWidget& element, QSize size, int ratio) {
  QImage image(size * ratio, QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::white);
  TextBoxDC dc(&image);
  element.Draw(nullptr, &dc, TRUE);
  const CRect& r = element.m_rect;
  std::vector<CRect> beside;
  for (const CRect& box : dc.boxes)
    if (box.left >= r.left + 25) beside.push_back(box);
  const auto at = [&] {
    QString texts;
    for (const CRect& b : beside) texts += QString(" %1..%2").arg(b.top).arg(b.bottom);
    return QString(" (%1x: element %2..%3, texts%4)").arg(ratio).arg(r.top).arg(r.bottom).arg(texts);
  };
  if (beside.size() != 2) return "not a label and a value" + at();
  const CRect& label = beside[0];
  const CRect& value = beside[1];
  if (label.top <= r.top || label.bottom > value.top)
    return "the label does not stand above the value" + at();
  if (value.bottom >= r.bottom) return "the value reaches the lower border" + at();
  return {};
}

// The older series' editor at its opening size, with pump_station.bfb's message text B13:
// the values of B14 and B15 (the elements of lines 2 and 3) show within their elements,
// clear of the lower border, at 1x and at 2x.
TEST_F(MsgTextEditorWindowTest, TheOlderEditorsValuesHaveRoomAtTheOpeningSize) {
  ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(FixturePath("pump_station.bfb"))), nullptr);
  auto* child = dynamic_cast<CChildFrame*>(m_frame->GetActiveDocumentWindow());
  ASSERT_NE(child, nullptr);
  QCoreApplication::processEvents();
  CZaradView* view = child->GetActiveView();
  const CBlockObj* text = view->GetDocument()->FindBlockByNumber(9013);
  ASSERT_NE(text, nullptr);
  QStringList misses;
  int values = 0;
  WhenSheetShows([&](CQtBlockSheet* sheet) {
    ASSERT_NE(dynamic_cast<CMessageTexts*>(sheet->Sheet().TypePage()), nullptr);
    auto* grid = sheet->findChild<CGridWidget*>("messageTextGrid");
    ASSERT_NE(grid, nullptr);
    QCoreApplication::processEvents();
    for (int line = 0; line < kMsgDisplayLines; ++line) {
      for (const auto& shown : grid->Grid().GetShownElements(line)) {
        auto* element = dynamic_cast<CMsgGridElement*>(shown.get());
        ASSERT_NE(element, nullptr);
        ++values;
        for (int ratio : {1, 2}) {
          const QString miss = ValueRoom(element->Widget(), grid->viewport()->size(), ratio);
          if (!miss.isEmpty()) misses << QString("line %1: %2").arg(line + 1).arg(miss);
        }
      }
    }
    sheet->reject();
  });
  DoubleClickBlock(view, text);
  EXPECT_EQ(values, 2);
  EXPECT_TRUE(misses.empty()) << misses.join("\n").toStdString();
}

// The drawing context of the windows, on an image, keeping each text it draws with its box.
class TextsDC : public CQtDC {
 public:
  using CQtDC::CQtDC;
  std::vector<std::pair<CString, CRect>> texts;

 protected:
  void DoTextOut(CPoint topLeft, const CString& text, const CRect* clip) override {
    texts.emplace_back(text, CRect(topLeft, DoGetTextExtent(text)));
    CQtDC::DoTextOut(topLeft, text, clip);
  }
};

// What the message-text editor paints of every kind of element, opened from the main window
// in either interface language, with the window's fonts at 1x and at 2x: each element's label
// and the text under it are the editor's words in that language whatever words the file keeps
// ("示波器 12 X 3" under a scope in Chinese, "Scope 12 X 3" in English), and nothing of them
// reaches past the element's right edge, also in a bar graph two columns wide.
TEST_F(MsgTextEditorWindowTest, EveryElementIsPaintedInTheInterfacesWords) {
  struct Kind {
    int set, line, col, width, kind;
    const char16_t* label[2];
    const char16_t* value[2];  // null: none under the label
  };
  const Kind kinds[] = {
      {0, 1, 1, 6, 0, {u"B0 - Counter", u"B0 - 计数值"}, {u"0", u"0"}},
      {0, 1, 8, 8, MSGELEM_IOSTATUS, {u"B0 - [Up/Down Counter]", u"B0 - [加/减计数器]"}, {nullptr, nullptr}},
      {0, 2, 1, 12, MSGELEM_SCOPE, {u"B0 - Counter", u"B0 - 计数值"}, {u"Scope 12 X 3", u"示波器 12 X 3"}},
      {0, 2, 14, 2, MSGELEM_BARGRAPH, {u"B0 - Counter", u"B0 - 计数值"}, {u"Bar", u"棒图"}},
      {0, 3, 14, 11, MSGELEM_SCALETIME, {u"B0 - Counter", u"B0 - 计数值"}, {u"00:00:00", u"00:00:00"}},
      {1, 1, 1, 12, MSGELEM_POINTER, {u"B0 - Counter", u"B0 - 计数值"}, {u"Pointer 12 X 3", u"指针 12 X 3"}},
      {1, 1, 13, 12, MSGELEM_GRAPH, {u"[Graph]", u"[图形]"}, {u"Graph 12 X 4", u"图形 12 X 4"}},
  };
  for (const int chinese : {0, 1}) {
    SCOPED_TRACE(chinese ? "Chinese" : "English");
    g_LanguageIsChinese = chinese;
    const auto english = qScopeGuard([] { g_LanguageIsChinese = 0; });
    CZaradView* view = OpenSavedDiagram(chinese ? "kinds_zh.bfb" : "kinds.bfb", [&](CZaradDoc& doc) {
      doc.m_wModelCode = 0x5188;
      CBlockObj* counter = doc.AddBlock(MakeBlockOfType(800));
      counter->m_ptPos = CPoint(100, 100);
      auto* text = static_cast<CBlockMSGTEXT*>(doc.AddBlock(MakeBlockOfType(810, BlockContext::For(&doc))));
      text->m_ptPos = CPoint(300, 150);
      text->SetPriority(0);
      text->m_bSet2Enabled = 1;
      for (const Kind& k : kinds) {
        auto e = std::make_unique<CWidget>(0, 0, 0, 0, MsgElementColor(k.kind));
        e->m_nKind = k.kind, e->m_nRow = k.line, e->m_nCol = k.col, e->m_nWidth = k.width;
        if (k.kind != MSGELEM_GRAPH)
          e->m_pBlock = counter, e->m_nNumber = counter->m_nNumber, e->m_nParam = 16;
        e->m_nOption = k.kind == MSGELEM_SCALETIME ? 2 : k.kind == MSGELEM_BARGRAPH ? k.width : 0;
        e->m_nMax = 100;
        e->m_strLabel = u"Zählerstand";  // another program's words
        text->Elements(k.set, k.line - 1)->push_back(std::move(e));
      }
    });
    ASSERT_NE(view, nullptr);
    CBlockMSGTEXT* text = TextBlock(view->GetDocument());
    ASSERT_NE(text, nullptr);
    int painted = 0;
    WhenSheetShows([&](CQtBlockSheet* sheet) {
      const auto end = qScopeGuard([sheet] { sheet->reject(); });
      auto* page = dynamic_cast<Page*>(sheet->Sheet().TypePage());
      auto* grid = sheet->findChild<CGridWidget*>("messageTextGrid");
      ASSERT_TRUE(page && grid);
      for (int set = 0; set < 2; ++set) {
        auto* radio =
            qobject_cast<QAbstractButton*>(sheet->PageHost(0)->Control(set ? Page::kIdSet2 : Page::kIdSet1));
        ASSERT_NE(radio, nullptr);
        radio->click();
        QCoreApplication::processEvents();
        for (int line = 0; line < kMsgDisplayLines; ++line)
          for (const auto& shown : grid->Grid().GetShownElements(line)) {
            const Kind* k = nullptr;
            for (const Kind& candidate : kinds)
              if (candidate.set == set && candidate.line == shown->m_nRow && candidate.col == shown->m_nCol)
                k = &candidate;
            ASSERT_NE(k, nullptr) << set << " " << shown->m_nRow << "," << shown->m_nCol;
            for (const int ratio : {1, 2}) {
              SCOPED_TRACE(QString("set %1, line %2, column %3, %4x")
                               .arg(set + 1)
                               .arg(k->line)
                               .arg(k->col)
                               .arg(ratio)
                               .toStdString());
              QImage image(grid->viewport()->size() * ratio, QImage::Format_RGB32);
              image.setDevicePixelRatio(ratio);
              TextsDC dc(&image);
              page->DrawElement(&grid->Grid(), &dc, *shown, false);
              ++painted;
              const CRect r = shown->m_rect;
              // The label beside the icon (an I/O status name's at its left), the text under it.
              const int left = k->kind == MSGELEM_IOSTATUS ? r.left + 2 : r.left + 25;
              std::vector<CString> words;
              for (const auto& [drawn, box] : dc.texts) {
                if (box.left != left) continue;
                words.push_back(drawn);
                EXPECT_LE(box.right, r.right + 1) << drawn.ToUtf8();
              }
              ASSERT_EQ(words.size(), k->value[0] ? 2u : 1u);
              for (size_t i = 0; i < words.size(); ++i) {
                const CString whole(i == 0 ? k->label[chinese] : k->value[chinese]);
                // A narrow element shows the beginning of its words.
                EXPECT_FALSE(words[i].IsEmpty());
                EXPECT_EQ(whole.Left(words[i].GetLength()).ToUtf8(), words[i].ToUtf8());
                if (k->width >= 6) {
                  EXPECT_EQ(words[i].ToUtf8(), whole.ToUtf8());
                }
              }
            }
          }
      }
    });
    DoubleClickBlock(view, text);
    EXPECT_EQ(painted, 2 * static_cast<int>(std::size(kinds)));
  }
}

// The editors follow their sheet's size: enlarged, the grid takes the room and
// the lists below it move down; back at its size the page is as it was laid out.
TEST_F(MsgTextEditorWindowTest, EditorsFollowTheSheetsSize) {
  for (WORD model : {WORD(0x5188), WORD(0x1188)}) {
    SCOPED_TRACE(model);
    CZaradView* view = OpenDiagram(model);
    ASSERT_NE(view, nullptr);
    CBlockMSGTEXT* text = TextBlock(view->GetDocument());
    WhenSheetShows([&](CQtBlockSheet* sheet) {
      CQtPageHost* host = sheet->PageHost(0);
      auto* grid = sheet->findChild<CGridWidget*>("messageTextGrid");
      QWidget* blocks = host->Control(Page::kIdBlocks);
      ASSERT_NE(grid, nullptr);
      ASSERT_NE(blocks, nullptr);
      QCoreApplication::processEvents();
      const QRect gridAt = grid->geometry();
      const QRect blocksAt = blocks->geometry();
      const QSize was = sheet->size();
      const QSize hostWas = host->size();
      sheet->resize(was + QSize(400, 300));
      QCoreApplication::processEvents();
      const QSize grown = host->size() - hostWas;
      ASSERT_GT(grown.width(), 100);
      ASSERT_GT(grown.height(), 100);
      EXPECT_EQ(grid->geometry(), QRect(gridAt.topLeft(), gridAt.size() + grown));
      EXPECT_EQ(blocks->geometry(), blocksAt.translated(0, grown.height()));
      EXPECT_GE(blocks->geometry().top(), grid->geometry().bottom());
      // The display cells share the larger grid.
      CRect last;
      ASSERT_TRUE(grid->Grid().GetCellRect(4, grid->Grid().GetColumnCount() - 1, &last));
      EXPECT_GT(last.right, grid->viewport()->width() - 40);
      EXPECT_GT(last.bottom, grid->viewport()->height() - 40);
      sheet->resize(was);
      QCoreApplication::processEvents();
      EXPECT_EQ(grid->geometry(), gridAt);
      EXPECT_EQ(blocks->geometry(), blocksAt);
      sheet->findChild<QPushButton*>("sheetCancel")->click();
    });
    DoubleClickBlock(view, text);
    m_frame->SendCommand(ID_FILE_CLOSE);
    Flush();
  }
}

// The settings belong to the newer models: the command is greyed for an older
// model's diagram and while the diagram simulates. The dialog's Help opens the
// message-text page of the help file.
TEST_F(MsgTextEditorWindowTest, SettingsCommandFollowsTheModelAndTheSimulation) {
  CZaradView* older = OpenSavedDiagram("older.bfb", [](CZaradDoc& doc) {
    doc.m_wModelCode = 0x1188;
    doc.AddBlock(MakeBlockOfType(300))->m_ptPos = CPoint(100, 100);
  });
  ASSERT_NE(older, nullptr);
  QAction* action = m_frame->GetAction(ID_MSGTEXT_SETTINGS);
  m_frame->UpdateCommandUI();
  EXPECT_FALSE(action->isEnabled());
  EXPECT_FALSE(m_frame->SendCommand(ID_MSGTEXT_SETTINGS));

  CZaradView* newer = OpenDiagram();
  ASSERT_NE(newer, nullptr);
  m_frame->UpdateCommandUI();
  EXPECT_TRUE(action->isEnabled());

  auto help = RecordHelp();
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* host = dialog->findChild<CQtPageHost*>();
    auto* helpButton = qobject_cast<QPushButton*>(host->Control(CMsgTxtSettingDlg::kIdHelp));
    ASSERT_NE(helpButton, nullptr);
    EXPECT_EQ(helpButton->text(), "Help");
    helpButton->click();
    EXPECT_TRUE(dialog->isVisible());
    qobject_cast<QPushButton*>(host->Control(IDCANCEL))->click();
  });
  EXPECT_TRUE(m_frame->SendCommand(ID_MSGTEXT_SETTINGS));
  EXPECT_EQ(help->pages, QStringList({"Message text.htm"}));
  help.reset();

  newer->Core().EnterSimulation(SYSTEMTIME{});
  m_frame->UpdateCommandUI();
  EXPECT_FALSE(action->isEnabled());
}

// A double click on an I/O status name or a scale time in the editor runs its
// dialog; on OK with a change the element's label follows its (new) operand, the
// cells it covers are emptied, and both reach the block with the sheet's OK. OK
// with nothing changed leaves the element and the screen as they were (a text a
// file keeps under the element too, which neither the editor nor the device shows).
TEST_F(MsgTextEditorWindowTest, ElementDialogsRePlaceTheirElement) {
  CZaradView* view = OpenSavedDiagram("elements.bfb", [](CZaradDoc& doc) {
    doc.m_wModelCode = 0x5188;
    CBlockObj* counter = doc.AddBlock(MakeBlockOfType(800));
    counter->m_ptPos = CPoint(100, 100);
    doc.AddBlock(MakeBlockOfType(600))->m_ptPos = CPoint(100, 250);  // I0
    doc.AddBlock(MakeBlockOfType(605))->m_ptPos = CPoint(500, 250);  // Q0
    auto* text = static_cast<CBlockMSGTEXT*>(doc.AddBlock(MakeBlockOfType(810, BlockContext::For(&doc))));
    text->m_ptPos = CPoint(300, 150);
    text->SetPriority(0);
    AddStatusName(text)->m_strLabel = u"[Input]";
    auto scale = std::make_unique<CWidget>(0, 0, 0, 0, MsgElementColor(MSGELEM_SCALETIME));
    scale->m_nKind = MSGELEM_SCALETIME;
    scale->m_nRow = 3;
    scale->m_nCol = 2;
    scale->m_nWidth = 11;
    scale->m_nNumber = counter->m_nNumber;
    scale->m_nParam = 16;
    scale->m_nValueIndex = 0;
    text->Elements(0, 2)->push_back(std::move(scale));
    // Text left under both elements.
    for (int c = 3; c <= 10; ++c) text->m_strTextSet1[2][c] = u"x";
    text->m_strTextSet1[3][2] = u"y";
  });
  ASSERT_NE(view, nullptr);
  CBlockMSGTEXT* text = TextBlock(view->GetDocument());
  ASSERT_NE(text, nullptr);
  bool dragFlag = false;
  WhenSheetShows([&](CQtBlockSheet* sheet) {
    auto* grid = sheet->findChild<CGridWidget*>("messageTextGrid");
    ASSERT_NE(grid, nullptr);
    // The I/O status name: choose output Q0 instead of input I0.
    QTimer::singleShot(0, [&dragFlag] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      auto* names = dialog->findChild<CGridWidget*>("statusNameGrid");
      ASSERT_NE(names, nullptr);
      dragFlag = names->Grid().m_bAllowDragAndDrop != 0;
      auto* kinds = qobject_cast<QComboBox*>(dialog->findChild<CQtPageHost*>()->Control(CIOSN::kIdKind));
      kinds->setCurrentIndex(1);
      emit kinds->activated(1);
      dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    CRect r;
    ASSERT_TRUE(grid->Grid().GetCellRect(2, 5, &r));
    QPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    DoubleClick(grid->viewport(), at);
    QCoreApplication::processEvents();
    for (int c = 3; c <= 10; ++c) EXPECT_TRUE(grid->Grid().GetItemText(2, c).IsEmpty()) << c;
    // The scale time: OK as it stands, then with another time base.
    for (const int base : {-1, 1}) {
      QTimer::singleShot(0, [base] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (base >= 0)
          qobject_cast<QComboBox*>(dialog->findChild<CQtPageHost*>()->Control(CScaleTimeDlg::kIdTimeBase))
              ->setCurrentIndex(base);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
      });
      ASSERT_TRUE(grid->Grid().GetCellRect(3, 4, &r));
      at = QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
      DoubleClick(grid->viewport(), at);
      QCoreApplication::processEvents();
      EXPECT_EQ(grid->Grid().GetItemText(3, 2).IsEmpty(), base >= 0) << base;
    }
    sheet->findChild<QPushButton*>("sheetOK")->click();
  });
  DoubleClickBlock(view, text);
  EXPECT_TRUE(m_sink.messages().empty());
  EXPECT_TRUE(dragFlag);
  ASSERT_EQ(text->Elements(0, 1)->size(), 1u);
  const CWidget& names = *text->Elements(0, 1)->front();
  EXPECT_EQ(names.m_nNumber, 600);
  EXPECT_EQ(names.m_strLabel, CString(u"[Output]"));
  for (int c = 3; c <= 10; ++c) EXPECT_TRUE(text->m_strTextSet1[2][c].IsEmpty()) << c;
  EXPECT_TRUE(text->m_strTextSet1[3][2].IsEmpty());
}

// Each element button's dialog carries the name of what it inserts, also where
// one dialog serves several kinds (bar graph, scope, pointer; AI and AM filter).
TEST_F(MsgTextEditorWindowTest, ElementDialogsAreTitledByTheirKind) {
  CZaradView* view = OpenSavedDiagram("kinds.bfb", [](CZaradDoc& doc) {
    doc.m_wModelCode = 0x5188;
    doc.AddBlock(MakeBlockOfType(800))->m_ptPos = CPoint(100, 100);
    doc.AddBlock(MakeBlockOfType(608))->m_ptPos = CPoint(100, 250);  // AI
    doc.AddBlock(MakeBlockOfType(610))->m_ptPos = CPoint(100, 350);  // AM
    doc.AddBlock(MakeBlockOfType(810, BlockContext::For(&doc)))->m_ptPos = CPoint(300, 150);
  });
  ASSERT_NE(view, nullptr);
  CBlockMSGTEXT* text = TextBlock(view->GetDocument());
  ASSERT_NE(text, nullptr);
  std::vector<QString> titles;
  WhenSheetShows([&titles](CQtBlockSheet* sheet) {
    CQtPageHost* host = sheet->PageHost(0);
    for (int id :
         {Page::kIdBarGraph, Page::kIdScope, Page::kIdPointer, Page::kIdAiFilter, Page::kIdAmFilter}) {
      QTimer::singleShot(0, [&titles] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        titles.push_back(dialog->windowTitle());
        dialog->reject();
      });
      qobject_cast<QAbstractButton*>(host->Control(id))->click();
    }
    sheet->findChild<QPushButton*>("sheetCancel")->click();
  });
  DoubleClickBlock(view, text);
  EXPECT_EQ(titles, (std::vector<QString>{"Bar Graph Setting", "Scope setting", "Pointer setting",
                                          "AI filter", "AM filter"}));
}

// The newer editor's scope and pointer buttons and the graph dialog's picture
// buttons are raised icon buttons.
TEST_F(MsgTextEditorWindowTest, EditorAndGraphDialogUseIconButtons) {
  CZaradView* view = OpenDiagram();
  ASSERT_NE(view, nullptr);
  int pictures = 0;
  WhenSheetShows([&pictures](CQtBlockSheet* sheet) {
    CQtPageHost* host = sheet->PageHost(0);
    for (int id : {Page::kIdScope, Page::kIdPointer}) {
      auto* button = qobject_cast<CFlatIconButton*>(host->Control(id));
      ASSERT_NE(button, nullptr) << id;
      EXPECT_FALSE(button->Model().IsFlat());
    }
    EXPECT_EQ(qobject_cast<CFlatIconButton*>(host->Control(Page::kIdBarGraph)), nullptr);
    QTimer::singleShot(0, [&pictures] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      for (CFlatIconButton* b : dialog->findChildren<CFlatIconButton*>()) pictures += !b->Model().IsFlat();
      dialog->reject();
    });
    qobject_cast<QPushButton*>(host->Control(Page::kIdGraph))->click();
    sheet->reject();
  });
  DoubleClickBlock(view, TextBlock(view->GetDocument()));
  EXPECT_EQ(pictures, CGraphDlg::kPictures + 1);
}

// Bar Graph Setting (and the scope and pointer settings) open with the direction
// the device draws checked and the lines the element covers as its height; both
// are fixed, so they show greyed.
TEST_F(MsgTextEditorWindowTest, BarGraphSettingShowsItsDirectionAndHeight) {
  CZaradView* view = OpenDiagram();
  ASSERT_NE(view, nullptr);
  struct Seen {
    bool horizontal = false, vertical = true, enabled = true;
    QString height;
  };
  std::vector<Seen> seen;
  WhenSheetShows([&seen](CQtBlockSheet* sheet) {
    CQtPageHost* host = sheet->PageHost(0);
    for (int id : {Page::kIdBarGraph, Page::kIdScope, Page::kIdPointer}) {
      QTimer::singleShot(0, [&seen] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* dlg = dialog->findChild<CQtPageHost*>();
        ASSERT_NE(dlg, nullptr);
        auto* horizontal = qobject_cast<QAbstractButton*>(dlg->Control(CBarGraphDlg::kIdHorizontal));
        auto* vertical = qobject_cast<QAbstractButton*>(dlg->Control(CBarGraphDlg::kIdVertical));
        auto* height = qobject_cast<QLineEdit*>(dlg->Control(CBarGraphDlg::kIdHeight));
        ASSERT_TRUE(horizontal && vertical && height);
        seen.push_back({horizontal->isChecked(), vertical->isChecked(),
                        horizontal->isEnabled() || vertical->isEnabled() || height->isEnabled(),
                        height->text()});
        dialog->reject();
      });
      qobject_cast<QAbstractButton*>(host->Control(id))->click();
    }
    sheet->findChild<QPushButton*>("sheetCancel")->click();
  });
  DoubleClickBlock(view, TextBlock(view->GetDocument()));
  ASSERT_EQ(seen.size(), 3u);
  const char* heights[] = {"1", "3", "3"};
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_TRUE(seen[i].horizontal) << i;
    EXPECT_FALSE(seen[i].vertical) << i;
    EXPECT_FALSE(seen[i].enabled) << i;
    EXPECT_EQ(seen[i].height, QString(heights[i])) << i;
  }
}

// The display cells fill the grid's window to its edges after every change of the
// sheet's size, in both editors: grown, shrunk, maximised and restored, no strip is left
// beside the last column or below the last line, and at a size seen before every column
// and line is as wide and high as it was then. The size grip stays in the sheet's corner
// and is hidden while the sheet is maximised.
TEST_F(MsgTextEditorWindowTest, TheCellsFillTheGridAfterEveryResize) {
  for (WORD model : {WORD(0x5188), WORD(0x1188)}) {
    SCOPED_TRACE(model);
    CZaradView* view = OpenDiagram(model);
    ASSERT_NE(view, nullptr);
    QStringList misses;
    WhenSheetShows([&misses](CQtBlockSheet* sheet) {
      auto* grid = sheet->findChild<CGridWidget*>("messageTextGrid");
      auto* grip = sheet->findChild<QSizeGrip*>();
      ASSERT_NE(grid, nullptr);
      ASSERT_NE(grip, nullptr);
      std::map<std::pair<int, int>, QString> cellsAt;  // the cells' sizes at each sheet size
      const auto check = [&](const QString& step) {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const CGridCtrl& g = grid->Grid();
        int width = 0;
        int height = 0;
        int narrowest = INT_MAX;
        int widest = 0;
        QString sizes;
        for (int c = 1; c < g.GetColumnCount(); ++c) {
          width += g.GetColumnWidth(c);
          narrowest = std::min(narrowest, g.GetColumnWidth(c));
          widest = std::max(widest, g.GetColumnWidth(c));
          sizes += QString::number(g.GetColumnWidth(c)) + ' ';
        }
        sizes += '/';
        for (int r = 1; r < g.GetRowCount(); ++r) {
          height += g.GetRowHeight(r);
          sizes += ' ' + QString::number(g.GetRowHeight(r));
        }
        const QSize client = grid->viewport()->size();
        const QString at = QString("%1 (sheet %2x%3)").arg(step).arg(sheet->width()).arg(sheet->height());
        if (width != client.width() || height != client.height() || widest - narrowest > 1)
          misses << QString("%1: cells %2x%3 in %4x%5, columns %6..%7")
                        .arg(at)
                        .arg(width)
                        .arg(height)
                        .arg(client.width())
                        .arg(client.height())
                        .arg(narrowest)
                        .arg(widest);
        if (grid->horizontalScrollBar()->isVisible() || grid->verticalScrollBar()->isVisible())
          misses << at + ": a scroll bar shows";
        const auto [seen, first] = cellsAt.emplace(std::make_pair(sheet->width(), sheet->height()), sizes);
        if (!first && seen->second != sizes)
          misses << QString("%1: cells %2, at this size before %3").arg(at, sizes, seen->second);
        const bool maximised = sheet->isMaximized();
        if (grip->isVisible() == maximised)
          misses << at + (maximised ? ": the size grip shows while maximised" : ": no size grip");
        if (!maximised && grip->geometry().bottomRight() != sheet->rect().bottomRight())
          misses << at + ": the size grip is not in the corner";
      };
      const QSize least = sheet->minimumSize();
      check("opened");
      for (int extra : {0, 101, 7, 13, 50, 0, 230, 1}) {  // grown and shrunk, by more and less
        sheet->resize(least + QSize(extra, extra / 2));
        check(QString("+%1").arg(extra));
      }
      // Maximising and restoring are asked of the window manager, which resizes the
      // sheet when it gets to it (offscreen at once): each check waits for that resize.
      const QSize before = sheet->size();
      sheet->showMaximized();
      EXPECT_TRUE(WaitUntil([&] { return sheet->size() != before; }, 60000)) << "not maximised";
      EXPECT_TRUE(sheet->isMaximized());
      check("maximised");
      sheet->showNormal();
      EXPECT_TRUE(WaitUntil([&] { return sheet->size() == before; }, 60000)) << "not restored";
      EXPECT_FALSE(sheet->isMaximized());
      check("restored");
      sheet->resize(least);
      check("least");
      sheet->reject();
    });
    DoubleClickBlock(view, TextBlock(view->GetDocument()));
    EXPECT_TRUE(misses.empty()) << misses.join("\n").toStdString();
    m_frame->SendCommand(ID_FILE_CLOSE);
    Flush();
  }
}

// The entries of a list that do not show whole in its width: any sideways scroll, and
// each entry whose text broken into lines at the list's width needs more room than
// its row has.
QStringList CutEntries(QListWidget* list) {
  QStringList cut;
  if (list->horizontalScrollBar()->maximum() > 0) cut << "(scrolls sideways)";
  const QFontMetrics fm(list->font());
  const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
  for (int i = 0; i < list->count(); ++i) {
    const QString text = list->item(i)->text();
    const QRect row = list->visualItemRect(list->item(i));
    const QRect need = fm.boundingRect(QRect(0, 0, row.width() - margin, 1 << 20), Qt::TextWordWrap, text);
    if (need.width() > row.width() - margin || need.height() > row.height() ||
        row.right() >= list->viewport()->width())
      cut << text;
  }
  return cut;
}

// The sheet is as wide whatever the blocks of the program are called, in English and
// in Chinese: a long entry breaks into lines in its list instead of widening the page,
// and no entry of the block and parameter lists needs a sideways scroll. The grid fills
// its group (the lists widen no band through the page).
TEST_F(MsgTextEditorWindowTest, TheSheetIsAsWideWhateverTheBlocksAreCalled) {
  struct Shown {
    int width = -1;
    int listWidth = -1;
    QStringList cut;
    int gridLeft = 0;   // from the group's left edge to the grid's
    int gridRight = 0;  // from the grid's right edge to the group's
  };
  const auto showWith = [this](const QString& file, const std::vector<int>& types) {
    CZaradView* view = OpenSavedDiagram(file, [&types](CZaradDoc& doc) {
      doc.m_wModelCode = 0x5188;
      int y = 60;
      for (int type : types) doc.AddBlock(MakeBlockOfType(type))->m_ptPos = CPoint(60, y += 60);
      CBlockObj* text = doc.AddBlock(MakeBlockOfType(810, BlockContext::For(&doc)));
      text->m_ptPos = CPoint(300, 150);
    });
    Shown shown;
    WhenSheetShows([&](CQtBlockSheet* sheet) {
      CQtPageHost* host = sheet->PageHost(0);
      shown.width = sheet->width();
      auto* blocks = qobject_cast<QListWidget*>(host->Control(Page::kIdBlocks));
      auto* params = qobject_cast<QListWidget*>(host->Control(Page::kIdParams));
      ASSERT_TRUE(blocks && params);
      shown.listWidth = blocks->width();
      shown.cut = CutEntries(blocks);
      // Each block's parameters.
      for (int i = 0; i < blocks->count(); ++i) {
        blocks->scrollToItem(blocks->item(i));
        ClickListEntry(host, Page::kIdBlocks, i);
        shown.cut << CutEntries(params);
      }
      QWidget* group = nullptr;
      for (auto* box : host->findChildren<QGroupBox*>())
        if (box->geometry().contains(host->Control(Page::kIdGrid)->geometry())) group = box;
      auto* grid = sheet->findChild<CGridWidget*>("messageTextGrid");
      ASSERT_TRUE(group && grid);
      const QRect g(grid->mapTo(host, QPoint(0, 0)), grid->size());
      shown.gridLeft = g.left() - group->geometry().left();
      shown.gridRight = group->geometry().right() - g.right();
      sheet->reject();
    });
    if (view) DoubleClickBlock(view, TextBlock(view->GetDocument()));
    return shown;
  };
  std::vector<int> all;
  for (int type = 400; type <= 413; ++type) all.push_back(type);
  for (int type = 800; type <= 879; ++type) all.push_back(type);
  for (int chinese : {0, 1}) {
    g_LanguageIsChinese = chinese;
    // One block of a short name, then every kind the list offers.
    const Shown few = showWith(QString("few%1.bfb").arg(chinese), {800});
    const Shown many = showWith(QString("many%1.bfb").arg(chinese), all);
    g_LanguageIsChinese = 0;
    ASSERT_GT(few.width, 0) << chinese;
    EXPECT_EQ(many.width, few.width) << chinese;
    EXPECT_EQ(many.listWidth, few.listWidth) << chinese;
    EXPECT_TRUE(many.cut.isEmpty()) << chinese << ": " << many.cut.join(", ").toStdString();
    EXPECT_LE(std::abs(many.gridLeft - many.gridRight), 3)
        << chinese << ": " << many.gridLeft << " " << many.gridRight;
  }
}

}  // namespace

namespace {

// The I/O status name dialog keeps a letter only where the device shows it (one
// character of the codes 1 to 255: the program image keeps a byte per letter). A
// double-width letter from a file, and a special character pasted into a name, are
// refused at OK naming the cell, the letter and what the device takes, in the
// interface's language; the dialog stays open with the cell chosen, and once the
// letters are deleted OK takes the names.
TEST_F(MsgTextEditorWindowTest, StatusNameDialogRefusesLettersTheDeviceCannotShow) {
  struct Language {
    int chinese;
    const char16_t* wide;  // 开 as letter 2 of the name for FALSE
    const char16_t* euro;  // € pasted as letter 1 of the name for TRUE
  };
  const Language languages[] = {
      {0,
       u"Letter 2 of the name for status FALSE is \"\u5f00\" (code 24320); the device takes one character of "
       u"the codes 1 to 255 there.",
       u"Letter 1 of the name for status TRUE is \"\u20ac\" (code 8364); the device takes one character of "
       u"the codes 1 to 255 there."},
      {1,
       u"状态为 FALSE 时的名称的第 2 个字母为“开”（代码 24320）；设备在该处只接受一个代码为 1 到 255 "
       u"的字符。",
       u"状态为 TRUE 时的名称的第 1 个字母为“€”（代码 8364）；设备在该处只接受一个代码为 1 到 255 "
       u"的字符。"},
  };
  for (const Language& language : languages) {
    SCOPED_TRACE(language.chinese ? "Chinese" : "English");
    g_LanguageIsChinese = language.chinese;
    m_sink.Clear();
    // 开 from a file.
    CZaradView* view = OpenStatusNameDiagram(QString("names%1.bfb").arg(language.chinese), {},
                                             [](CWidget& names) { names.m_strCell[1][2] = u"\u5f00"; });
    ASSERT_NE(view, nullptr);
    CBlockMSGTEXT* text = TextBlock(view->GetDocument());
    ASSERT_NE(text, nullptr);
    std::vector<CString> refusals;
    bool stayedOpen[2] = {false, false};
    bool closed = false;
    InStatusNameDialog(view, text, [&](QDialog* dialog, CGridWidget* names) {
      QAbstractButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
      const auto pressOk = [&](int k) {
        const size_t before = m_sink.messages().size();
        ok->click();
        QCoreApplication::processEvents();
        stayedOpen[k] = QApplication::activeModalWidget() == dialog && dialog->isVisible();
        if (m_sink.messages().size() > before) refusals.push_back(m_sink.texts().back());
      };
      // The letter from the file: refused, its cell (both halves) chosen; Delete clears it.
      pressOk(0);
      EXPECT_TRUE(names->Grid().GetFocusCell() == CGridCellPos(1, 2));
      EXPECT_TRUE(names->Grid().IsCellSelected(1, 2));
      QTest::keyClick(names, Qt::Key_Delete);
      // A special character pasted into the name for TRUE: the grid takes it.
      QApplication::clipboard()->setText(QString::fromUtf16(u"\u20ac"));
      CRect r;
      ASSERT_TRUE(names->Grid().GetCellRect(2, 1, &r));
      QTest::mouseClick(names->viewport(), Qt::LeftButton, {},
                        QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
      QTest::keyClick(names, Qt::Key_V, Qt::ControlModifier);
      EXPECT_EQ(names->Grid().GetItemText(2, 1), CString(u"\u20ac"));
      pressOk(1);
      EXPECT_TRUE(names->Grid().GetFocusCell() == CGridCellPos(2, 1));
      QTest::keyClick(names, Qt::Key_Delete);
      ok->click();
      QCoreApplication::processEvents();
      closed = !dialog->isVisible();
    });
    g_LanguageIsChinese = 0;
    EXPECT_TRUE(stayedOpen[0]);
    EXPECT_TRUE(stayedOpen[1]);
    EXPECT_TRUE(closed);
    EXPECT_EQ(refusals, (std::vector<CString>{language.wide, language.euro}));
    ASSERT_EQ(m_sink.messages().size(), 2u);
    for (const Message& message : m_sink.messages()) EXPECT_EQ(message.icon, MessageIcon::kError);
    // The names the dialog took: the deleted letters are blanks (开 covered letters 2 and 3
    // as the grid showed it), the others as they were.
    ASSERT_EQ(text->Elements(0, 1)->size(), 1u);
    const CWidget& names = *text->Elements(0, 1)->front();
    for (int c = 1; c < 9; ++c) {
      EXPECT_EQ(names.m_strCell[1][c], CString(c == 2 || c == 3 ? u" " : u"N")) << c;
      EXPECT_EQ(names.m_strCell[2][c], CString(c == 1 ? u" " : u"N")) << c;
    }
  }
}

// The name cells take every letter the keyboard types: é (code 233, which the device shows)
// stands in its cell; Ā (code 256) in its cell and 开 in two are typed too, and OK refuses
// each, naming it, as it refuses such a letter from a file; once they are deleted, OK takes
// the names with é (and ü, pasted).
TEST_F(MsgTextEditorWindowTest, StatusNameCellsTakeTypedLettersAndOkJudgesThem) {
  CZaradView* view = OpenStatusNameDiagram("typed.bfb");
  ASSERT_NE(view, nullptr);
  CBlockMSGTEXT* text = TextBlock(view->GetDocument());
  ASSERT_NE(text, nullptr);
  std::vector<CString> refusals;
  std::vector<CString> typed;  // cells (1, 1), (1, 2), (1, 5), (2, 3), (2, 4) once typed, (1, 7) pasted
  bool closed = false;
  InStatusNameDialog(view, text, [&](QDialog* dialog, CGridWidget* names) {
    CGridCtrl& g = names->Grid();
    TypeLetter(names, 1, 1, QString::fromUtf16(u"\u00e9"));
    EXPECT_TRUE(g.GetFocusCell() == CGridCellPos(1, 2));  // on to the next letter
    TypeLetter(names, 1, 5, QString::fromUtf16(u"\u0100"));
    TypeLetter(names, 2, 3, QString::fromUtf16(u"\u5f00"));
    for (const auto& [r, c] :
         {std::pair(1, 1), std::pair(1, 2), std::pair(1, 5), std::pair(2, 3), std::pair(2, 4)})
      typed.push_back(g.GetItemText(r, c));
    EXPECT_TRUE(g.GetItemState(2, 3) & GVIS_WIDELEFT);
    EXPECT_TRUE(g.GetItemState(2, 4) & GVIS_WIDERIGHT);
    // Pasted as it types: ü (code 252) into letter 7 of the name for FALSE.
    QApplication::clipboard()->setText(QString::fromUtf16(u"\u00fc"));
    CRect r;
    ASSERT_TRUE(g.GetCellRect(1, 7, &r));
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {},
                      QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    QTest::keyClick(names, Qt::Key_V, Qt::ControlModifier);
    typed.push_back(g.GetItemText(1, 7));
    QAbstractButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    for (const CGridCellPos refused : {CGridCellPos(1, 5), CGridCellPos(2, 3)}) {
      const size_t before = m_sink.messages().size();
      ok->click();
      QCoreApplication::processEvents();
      if (m_sink.messages().size() > before) refusals.push_back(m_sink.texts().back());
      EXPECT_TRUE(dialog->isVisible());
      EXPECT_TRUE(g.GetFocusCell() == refused);
      QTest::keyClick(names, Qt::Key_Delete);
    }
    ok->click();
    QCoreApplication::processEvents();
    closed = !dialog->isVisible();
  });
  EXPECT_EQ(typed, (std::vector<CString>{u"\u00e9", u"N", u"\u0100", u"\u5f00", u"", u"\u00fc"}));
  EXPECT_EQ(refusals,
            (std::vector<CString>{
                u"Letter 5 of the name for status FALSE is \"\u0100\" (code 256); the device takes one "
                u"character of the codes 1 to 255 there.",
                u"Letter 3 of the name for status TRUE is \"\u5f00\" (code 24320); the device takes one "
                u"character of the codes 1 to 255 there."}));
  EXPECT_TRUE(closed);
  ASSERT_EQ(text->Elements(0, 1)->size(), 1u);
  const CWidget& names = *text->Elements(0, 1)->front();
  for (int c = 1; c < 9; ++c) {
    EXPECT_EQ(names.m_strCell[1][c], CString(c == 1   ? u"\u00e9"
                                             : c == 5 ? u" "
                                             : c == 7 ? u"\u00fc"
                                                      : u"N"))
        << c;
    EXPECT_EQ(names.m_strCell[2][c], CString(c == 3 || c == 4 ? u" " : u"N")) << c;
  }
}

// 开 typed into the last letter of a name, where its second half has no cell, stands there
// as in any other cell (as a paste leaves it), and OK refuses it naming the letter; so does
// one typed just before another wide letter. Deleted, OK takes the names.
TEST_F(MsgTextEditorWindowTest, StatusNameLastCellTakesAWideLetterForOkToJudge) {
  CZaradView* view = OpenStatusNameDiagram("last_cell.bfb");
  ASSERT_NE(view, nullptr);
  CBlockMSGTEXT* text = TextBlock(view->GetDocument());
  ASSERT_NE(text, nullptr);
  const CString wide(u"\u5f00");
  std::vector<CString> typed;  // cells (1, 8), (2, 4), (2, 5) once typed
  std::vector<CString> refusals;
  std::vector<CGridCellPos> chosen;  // the cell OK chose with each refusal
  bool closed = false;
  InStatusNameDialog(view, text, [&](QDialog* dialog, CGridWidget* names) {
    CGridCtrl& g = names->Grid();
    TypeLetter(names, 1, 8, QString::fromUtf16(u"\u5f00"));
    TypeLetter(names, 2, 5, QString::fromUtf16(u"\u5f00"));  // in two cells, 5 and 6
    TypeLetter(names, 2, 4, QString::fromUtf16(u"\u5f00"));  // cell 5 holds a wide letter's first half
    for (const auto& [r, c] : {std::pair(1, 8), std::pair(2, 4), std::pair(2, 5)})
      typed.push_back(g.GetItemText(r, c));
    QAbstractButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    for (int k = 0; k < 3; ++k) {
      const size_t before = m_sink.messages().size();
      ok->click();
      QCoreApplication::processEvents();
      if (!dialog->isVisible()) break;
      if (m_sink.messages().size() > before) refusals.push_back(m_sink.texts().back());
      chosen.push_back(g.GetFocusCell());
      QTest::keyClick(names, Qt::Key_Delete);
    }
    ok->click();
    QCoreApplication::processEvents();
    closed = !dialog->isVisible();
  });
  EXPECT_EQ(typed, (std::vector<CString>{wide, wide, wide}));
  const auto refusal = [](int letter, const char16_t* status) {
    return FormatString(
        u"Letter %d of the name for status %ls is \"\u5f00\" (code 24320); the device takes "
        u"one character of the codes 1 to 255 there.",
        letter, status);
  };
  EXPECT_EQ(refusals, (std::vector<CString>{refusal(8, u"FALSE"), refusal(4, u"TRUE"), refusal(5, u"TRUE")}));
  EXPECT_EQ(chosen, (std::vector<CGridCellPos>{CGridCellPos(1, 8), CGridCellPos(2, 4), CGridCellPos(2, 5)}));
  EXPECT_TRUE(closed);
  ASSERT_EQ(text->Elements(0, 1)->size(), 1u);
  const CWidget& names = *text->Elements(0, 1)->front();
  for (int c = 1; c < 9; ++c) {
    EXPECT_EQ(names.m_strCell[1][c], CString(c == 8 ? u" " : u"N")) << c;
    EXPECT_EQ(names.m_strCell[2][c], CString(c >= 4 && c <= 6 ? u" " : u"N")) << c;
  }
}

// The older display shows one element a line: the older editor's drop refuses an element
// dragged onto a line that holds another, even where the two would not share a cell, in
// the words its insertion refuses it with; onto a free line it moves. The newer editor
// takes the same drag. What OK writes into the block is what the screen showed.
TEST_F(MsgTextEditorWindowTest, TheOlderEditorsDropRefusesASecondElementOnALineAsItsInsertionDoes) {
  for (const WORD model : {WORD{0x1188}, WORD{0x5188}}) {
    SCOPED_TRACE(model);
    const bool older = model < 0x5188;
    m_sink.Clear();
    // Two counter values, 6 columns wide, in lines 1 and 2 from column 1.
    CZaradView* view = OpenSavedDiagram(QString("drop%1.bfb").arg(model), [model](CZaradDoc& doc) {
      doc.m_wModelCode = model;
      CBlockObj* counter = doc.AddBlock(MakeBlockOfType(800));
      counter->m_ptPos = CPoint(100, 100);
      auto* text = static_cast<CBlockMSGTEXT*>(doc.AddBlock(MakeBlockOfType(810, BlockContext::For(&doc))));
      text->m_ptPos = CPoint(300, 150);
      text->SetPriority(0);
      for (int line : {1, 2}) {
        auto value = std::make_unique<CWidget>(0, 0, 0, 0, MsgElementColor(0));
        value->m_nRow = line, value->m_nCol = 1, value->m_nWidth = 6, value->m_nKind = 0,
        value->m_nParam = 16;
        value->m_pBlock = counter, value->m_nNumber = counter->m_nNumber;
        value->m_strLabel = MsgElementLabel(16);
        text->Elements(0, line - 1)->push_back(std::move(value));
      }
    });
    ASSERT_NE(view, nullptr);
    CBlockMSGTEXT* text = TextBlock(view->GetDocument());
    ASSERT_NE(text, nullptr);
    std::vector<std::pair<int, int>> line1, line2, line3;  // after the drag onto line 1
    std::vector<Message> said;                             // by the drop, then by the insertion
    WhenSheetShows([&](CQtBlockSheet* sheet) {
      CQtPageHost* host = sheet->PageHost(0);
      auto* grid = sheet->findChild<CGridWidget*>("messageTextGrid");
      ASSERT_NE(grid, nullptr);
      // Line 2's value onto line 1, columns 7 to 12 (beside line 1's value).
      DragElement(grid, 2, 2, 1, 7);
      QCoreApplication::processEvents();
      line1 = LineElements(grid, 1);
      line2 = LineElements(grid, 2);
      said = m_sink.messages();
      if (older) {
        // The insertion at the same place.
        ClickCell(grid, 1, 7);
        ClickListEntry(host, Page::kIdGeneral, 0);  // "Current Time"
        qobject_cast<QPushButton*>(host->Control(Page::kIdInsert))->click();
        QCoreApplication::processEvents();
        for (size_t k = said.size(); k < m_sink.messages().size(); ++k) said.push_back(m_sink.messages()[k]);
        // Onto the free line 3 it moves.
        DragElement(grid, 2, 2, 3, 1);
      } else {
        // Back to line 2 for the block's lines to read alike.
        DragElement(grid, 1, 8, 2, 1);
      }
      QCoreApplication::processEvents();
      line3 = LineElements(grid, 3);
      sheet->findChild<QPushButton*>("sheetOK")->click();
    });
    DoubleClickBlock(view, text);
    const std::vector<std::pair<int, int>> first{{1, 6}};
    const std::vector<std::pair<int, int>> both{{1, 6}, {7, 12}};
    if (older) {
      EXPECT_EQ(line1, first);
      EXPECT_EQ(line2, first);  // the dragged value stays
      const CString words(u"Can't insert the selected Object at this position B1 [Message Texts]");
      ASSERT_EQ(said.size(), 2u);
      for (const Message& m : said) {
        EXPECT_EQ(m.text, words);
        EXPECT_EQ(m.icon, MessageIcon::kWarning);
      }
      EXPECT_EQ(line3, first);
      EXPECT_EQ(m_sink.messages().size(), 2u);
      ASSERT_EQ(text->Elements(0, 0)->size(), 1u);
      EXPECT_TRUE(text->Elements(0, 1)->empty());
      ASSERT_EQ(text->Elements(0, 2)->size(), 1u);
      EXPECT_EQ(text->Elements(0, 2)->front()->m_nCol, 1);
    } else {
      EXPECT_EQ(line1, both);
      EXPECT_TRUE(line2.empty());
      EXPECT_TRUE(said.empty()) << said.front().text.ToUtf8();
      EXPECT_TRUE(m_sink.messages().empty());
      EXPECT_EQ(text->Elements(0, 0)->size(), 1u);
      EXPECT_EQ(text->Elements(0, 1)->size(), 1u);
    }
  }
}

// The names are an input's while the element watches an input, and an output's while it
// watches a digital output or a function block's output, in both languages.
TEST_F(MsgTextEditorWindowTest, StatusNameDialogCallsAnOutputsNamesAnOutputs) {
  struct Labels {
    QString group, forFalse, forTrue;
  };
  struct Language {
    int chinese;
    Labels output;
    const char16_t* input;    // the word for an input, in each label for an input
    const char16_t* outputs;  // the word for an output, in none of them
  };
  const Language languages[] = {
      {0,
       {"Output status name", "Output name for status FALSE", "Output name for status TRUE"},
       u"Input",
       u"Output"},
      {1,
       {QString::fromUtf16(u"输出状态名称"), QString::fromUtf16(u"状态为 FALSE 时的输出名称"),
        QString::fromUtf16(u"状态为 TRUE 时的输出名称")},
       u"输入",
       u"输出"},
  };
  for (const Language& language : languages) {
    SCOPED_TRACE(language.chinese ? "Chinese" : "English");
    g_LanguageIsChinese = language.chinese;
    CZaradView* view =
        OpenStatusNameDiagram(QString("outputs%1.bfb").arg(language.chinese), [](CZaradDoc& doc) {
          doc.AddBlock(MakeBlockOfType(800))->m_ptPos = CPoint(100, 100);  // a counter
          doc.AddBlock(MakeBlockOfType(605))->m_ptPos = CPoint(500, 250);  // Q0
          doc.AddBlock(MakeBlockOfType(607))->m_ptPos = CPoint(500, 350);  // M0
        });
    ASSERT_NE(view, nullptr);
    CBlockMSGTEXT* text = TextBlock(view->GetDocument());
    ASSERT_NE(text, nullptr);
    std::map<int, Labels> seen;  // by the kind chosen
    InStatusNameDialog(view, text, [&](QDialog* dialog, CGridWidget*) {
      CQtPageHost* host = dialog->findChild<CQtPageHost*>();
      auto* kinds = qobject_cast<QComboBox*>(host->Control(CIOSN::kIdKind));
      auto* group = qobject_cast<QGroupBox*>(host->Control(1405));
      auto* forFalse = qobject_cast<QLabel*>(host->Control(1406));
      auto* forTrue = qobject_cast<QLabel*>(host->Control(1407));
      ASSERT_TRUE(kinds && group && forFalse && forTrue);
      for (const int kind : {0, 1, 5, 2, 0}) {
        kinds->setCurrentIndex(kind);
        emit kinds->activated(kind);
        seen[kind] = {group->title(), forFalse->text(), forTrue->text()};
        // Each label fits its text.
        EXPECT_GE(forFalse->width(), forFalse->sizeHint().width()) << kind;
        EXPECT_GE(group->width(), group->minimumSizeHint().width()) << kind;
      }
    });
    g_LanguageIsChinese = 0;
    for (const int kind : {1, 5}) {
      EXPECT_EQ(seen[kind].group, language.output.group) << kind;
      EXPECT_EQ(seen[kind].forFalse, language.output.forFalse) << kind;
      EXPECT_EQ(seen[kind].forTrue, language.output.forTrue) << kind;
    }
    const QString input = QString::fromUtf16(language.input);
    for (const int kind : {0, 2})
      for (const QString& label : {seen[kind].group, seen[kind].forFalse, seen[kind].forTrue})
        EXPECT_TRUE(label.contains(input) && !label.contains(QString::fromUtf16(language.outputs)))
            << kind << " " << label.toStdString();
  }
}

}  // namespace
