// A message text's elements as the editor draws them are what goes to the device and what
// comes back, through the running main window. The label of every kind of element (a block's
// value, a message text's own value, a bar graph, scale time, scope, pointer, I/O status name)
// is the editor's word for what it shows, which the device never gets: the editor draws its
// own words in the interface's language whatever words a file keeps (another program's, or
// the other language's), the file keeps its words until the element is changed, an OK of an
// element's dialog with nothing changed keeps them, PC->Device never refuses for them, and an
// upload shows the same. A newer series' scope, pointer or graph a file keeps 0 or 1 column
// wide is drawn over the 12 columns the device draws it in, goes, and comes back so.
#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/gui/shell_fixture.h"
#include "controls/gui/grid_widget.h"
#include "device/gui/device_window_fixture.h"
#include "editor/gui/child_frame.h"
#include "editor/gui/zarad_view.h"
#include "model/block_codes.h"
#include "model/zarad_doc.h"
#include "msgtext/msg_param_table.h"
#include "msgtext/msg_text_rules.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/param_display_width.h"
#include "msgtext/widget.h"
#include "pages/gui/qt_page_host.h"
#include "pages/msg_element_dlgs.h"
#include "pages/msg_text_page.h"
#include "platform/gui/qt_string.h"
#include "platform/recording_dc.h"
#include "platform/resource_ids.h"
#include "properties/block_sheet.h"
#include "support/diagram_builder.h"
#include "support/element_dialog.h"
#include "support/shown_back.h"

namespace {

// ---- The diagram -------------------------------------------------------------------------------
// B0 an up/down counter, B1 an hours counter, B2 an analog comparator, B3 a message text whose
// elements another program labelled in its own words (or in the other language's):
//   set 1: line 1 B0's Counter (columns 1-6) and B1's Time-to-go (8-12), lines 2-4 a scope of
//          B0's counter kept 0 columns wide (1-12), line 2 a scale time of B1's Total Time
//          (14-24), line 3 a bar graph of B0's counter (14-17), line 4 B3's own Current Date
//          (14-23);
//   set 2: lines 1-3 a pointer of B2's Ax - Ay kept 1 column wide (1-12), lines 1-4 a graph
//          kept 0 columns wide (13-24), line 4 an I/O status name of B0 (1-8).

struct Filed {
  int set, line, col;
  int width;  // a block's value's 0: its parameter's
  int kind;
  int block;  // 0..3: B0..B3; -1 none
  int param;
  int valueIndex;
  const char16_t* label;
};

const Filed kFiled[] = {
    {0, 1, 1, 6, 0, 0, 16, 0, u"Zählerstand"},
    {0, 1, 8, 0, 1, 1, 20, 0, u"剩余时间"},
    {0, 2, 1, 0, MSGELEM_SCOPE, 0, 16, 0, u"Pumpe"},
    {0, 2, 14, kMsgScaleTimeWidth, MSGELEM_SCALETIME, 1, 21, 1, u"Zeit"},
    {0, 3, 14, 4, MSGELEM_BARGRAPH, 0, 16, 0, u"Füllstand"},
    {0, 4, 14, 0, 1, 3, 1, 0, u"日期"},
    {1, 1, 1, 1, MSGELEM_POINTER, 2, 30, 2, u"Druck"},
    {1, 1, 13, 0, MSGELEM_GRAPH, -1, -1, 0, u"Bild"},
    {1, 4, 1, kMsgIoStatusNameWidth, MSGELEM_IOSTATUS, 0, 16, 0, u"Zähler"},
};

// derived: the fields the editor derives and the device never gets kept otherwise than the
// editor derives them, as a file made elsewhere may keep them (the pointer names the parameter
// of B2's first actual value though it shows its third, the I/O status name no parameter and
// no letter where its names end, the bar graph no length in its option, the scope another time
// than the program's).
void FillDiagram(CZaradDoc& doc, bool derived = false) {
  CDiagramBuilder d(kDocFbd, 0x5188);
  const int types[] = {kTypeCOUNTER, kTypeHCOUNTER, kTypeACOMP, kTypeMessageText};
  std::vector<CBlockObj*> blocks;
  for (int i = 0; i < 4; ++i) {
    CBlockObj* b = d.AddWired(types[i]);
    b->m_ptPos = CPoint(200, 100 + 120 * i);
    blocks.push_back(b);
  }
  auto* text = static_cast<CBlockMSGTEXT*>(blocks[3]);
  text->SetPriority(0);
  text->m_bSet2Enabled = 1;
  for (const Filed& f : kFiled) {
    // The rectangle of another program's 16 x 24 pixel cells.
    auto e = std::make_unique<CWidget>(f.col * 16, f.line * 24, std::max(f.width, 1) * 16,
                                       MsgElementLines(f.kind) * 24, MsgElementColor(f.kind));
    e->m_nRow = f.line, e->m_nCol = f.col, e->m_nKind = f.kind, e->m_nParam = f.param;
    e->m_nValueIndex = f.valueIndex;
    e->m_nWidth = f.width > 0 || f.kind < 0 ? f.width : GetParamDisplayWidth(f.param);
    if (f.block >= 0) e->m_pBlock = blocks[static_cast<size_t>(f.block)];
    e->m_nNumber = e->m_pBlock ? e->m_pBlock->m_nNumber : -1;
    e->m_strLabel = f.label;
    if (f.kind == MSGELEM_BARGRAPH) e->m_nOption = f.width;
    if (f.kind == MSGELEM_SCALETIME) e->m_nOption = 2;
    if (f.kind == MSGELEM_SCOPE) e->m_nOption = 5;
    if (f.kind == MSGELEM_POINTER) e->m_nOption = kMsgPointerSize;
    if (f.kind == MSGELEM_GRAPH) e->m_nOption = 7;
    if (f.kind == MSGELEM_BARGRAPH || f.kind == MSGELEM_SCOPE || f.kind == MSGELEM_POINTER) e->m_nMax = 1000;
    if (f.kind == MSGELEM_IOSTATUS)
      for (int c = 1; c < CWidget::kCellCols; ++c) {
        e->m_strCell[1][c] = CString(std::u16string(1, u"Stop    "[c - 1]));
        e->m_strCell[2][c] = CString(std::u16string(1, u"Count   "[c - 1]));
      }
    if (derived && f.kind == MSGELEM_POINTER) e->m_nParam = 28;
    if (derived && f.kind == MSGELEM_IOSTATUS) {
      e->m_nParam = -1;
      for (int c = 6; c < CWidget::kCellCols; ++c) e->m_strCell[1][c] = e->m_strCell[2][c] = CString();
    }
    if (derived && f.kind == MSGELEM_BARGRAPH) e->m_nOption = 0;
    if (derived && f.kind == MSGELEM_SCOPE) e->m_nOption = 50;
    text->Elements(f.set, f.line - 1)->push_back(std::move(e));
  }
  std::vector<BYTE> bytes = d.Doc().SaveToBytes();
  CString error;
  ASSERT_TRUE(doc.LoadFromBytes(bytes, "labels.bfb", &error)) << error.ToUtf8();
}

// What the editor draws of a character set: each element by its line, first column and the
// columns it covers, with its label ("2,1,12 B0 - Counter"), ordered by line and column.
using Drawn = std::vector<std::string>;

Drawn DrawnElements(CMessageTexts_New* editor, CGridWidget* grid) {
  CGridCtrl& g = grid->Grid();
  std::vector<CGridElement*> elements;
  for (int line = 0; line < kMsgDisplayLines; ++line)
    for (const auto& e : g.GetShownElements(line)) elements.push_back(e.get());
  std::sort(elements.begin(), elements.end(), [](const CGridElement* a, const CGridElement* b) {
    return std::make_pair(a->m_nRow, a->m_nCol) < std::make_pair(b->m_nRow, b->m_nCol);
  });
  Drawn out;
  for (CGridElement* e : elements) {
    CRecordingDC dc;
    editor->DrawElement(&g, &dc, *e, false);
    // The columns whose cells the drawn box covers.
    int first = 0, last = 0;
    for (int c = 1; c <= editor->LastColumn(); ++c) {
      CRect cell;
      if (!g.GetCellRect(e->m_nRow, c, &cell) || !e->m_rect.PtInRect(cell.CenterPoint())) continue;
      if (first == 0) first = c;
      last = c;
    }
    std::string label;
    for (const DCCall* text : dc.CallsOfKind(DCCall::Kind::kText))
      if (text->text.Find(u" - ") >= 0 || text->text.Find(u"[") == 0) label = text->text.ToUtf8();
    out.push_back(std::to_string(e->m_nRow) + "," + std::to_string(first) + "-" + std::to_string(last) + " " +
                  label);
  }
  return out;
}

const Drawn kEnglishSet1 = {"1,1-6 B0 - Counter",   "1,8-12 B1 - Time-to-go(MN)",
                            "2,1-12 B0 - Counter",  "2,14-24 B1 - Total Time(OT)",
                            "3,14-17 B0 - Counter", "4,14-23 B3 - Current Date"};
const Drawn kEnglishSet2 = {"1,1-12 B2 - Ax(Amplified) - Ay...", "1,13-24 [Graph]",
                            "4,1-8 B0 - [Up/Down Counter]"};
const Drawn kChineseSet1 = {"1,1-6 B0 - 计数值",   "1,8-12 B1 - 剩余时间 (MN)",
                            "2,1-12 B0 - 计数值",  "2,14-24 B1 - 总运行时间 (OT)",
                            "3,14-17 B0 - 计数值", "4,14-23 B3 - 当前日期"};
const Drawn kChineseSet2 = {"1,1-12 B2 - Ax（放大后）- Ay...", "1,13-24 [图形]", "4,1-8 B0 - [加/减计数器]"};

// The elements' labels as a file keeps them, set 1's lines then set 2's.
std::vector<std::string> LabelsOf(CZaradDoc& doc) {
  std::vector<std::string> out;
  for (CBlockObj* b : doc.m_blocks)
    if (auto* text = dynamic_cast<CBlockMSGTEXT*>(b))
      for (int set = 0; set < 2; ++set)
        for (int line = 0; line < CBlockMSGTEXT::kLines; ++line)
          for (const auto& e : *text->Elements(set, line)) out.push_back(e->m_strLabel.ToUtf8());
  return out;
}

std::vector<std::string> FiledLabels() {
  std::vector<std::string> out;
  for (const Filed& f : kFiled) out.push_back(CString(f.label).ToUtf8());
  return out;
}

class ElementLabelsTest : public DeviceWindowTest {
 protected:
  static std::vector<BYTE> FileBytes(bool derived = false) {
    CZaradDoc doc(NewDocumentSettings{kDocFbd, 0x5188});
    FillDiagram(doc, derived);
    return doc.SaveToBytes();
  }

  static CBlockMSGTEXT* Text(CZaradDoc* doc) {
    for (CBlockObj* b : doc->m_blocks)
      if (auto* t = dynamic_cast<CBlockMSGTEXT*>(b)) return t;
    return nullptr;
  }

  // The message-text editor of the view's message text (a double click on the block): script
  // runs on it and its grid, and the sheet closes with OK or Cancel.
  void InEditor(CZaradView* view, bool ok,
                const std::function<void(CQtBlockSheet*, CMessageTexts_New*, CGridWidget*)>& script) {
    bool shown = false;
    WhenSheetShows([&](CQtBlockSheet* sheet) {
      shown = true;
      auto* editor = dynamic_cast<CMessageTexts_New*>(sheet->Sheet().ParamPage());
      auto* grid = sheet->findChild<CGridWidget*>("messageTextGrid");
      if (editor && grid) script(sheet, editor, grid);
      EXPECT_TRUE(editor && grid);
      if (ok)
        sheet->findChild<QPushButton*>("sheetOK")->click();
      else
        sheet->reject();
    });
    CBlockMSGTEXT* text = Text(view->GetDocument());
    ASSERT_NE(text, nullptr);
    DoubleClickBlock(view, text);
    EXPECT_TRUE(shown);
  }

  static void ShowSet(CQtBlockSheet* sheet, int id) {
    auto* radio = qobject_cast<QAbstractButton*>(sheet->PageHost(0)->Control(id));
    ASSERT_NE(radio, nullptr);
    radio->click();
    QCoreApplication::processEvents();
  }

  // What the editor draws of both character sets.
  std::pair<Drawn, Drawn> DrawnSets(CZaradView* view) {
    std::pair<Drawn, Drawn> drawn;
    InEditor(view, false, [&](CQtBlockSheet* sheet, CMessageTexts_New* editor, CGridWidget* grid) {
      ShowSet(sheet, CMessageTexts_New::kIdSet1);
      drawn.first = DrawnElements(editor, grid);
      ShowSet(sheet, CMessageTexts_New::kIdSet2);
      drawn.second = DrawnElements(editor, grid);
    });
    return drawn;
  }

  // The element's dialog at the cell (row, col): act runs on its page host; a dialog act
  // leaves open is confirmed with OK.
  static bool InElementDialog(CGridWidget* grid, int row, int col,
                              const std::function<void(CQtPageHost*)>& act) {
    return RunElementDialog(grid, row, col, [&](QDialog* dialog) {
      if (act) act(dialog->findChild<CQtPageHost*>());
      if (dialog->isVisible()) dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
  }

  // The cells of the elements that have a dialog, by character set: the scope, scale time,
  // bar graph; the pointer, graph and I/O status name.
  static constexpr std::pair<int, int> kDialogCells[2][3] = {{{3, 5}, {2, 20}, {3, 15}},
                                                             {{2, 5}, {2, 20}, {4, 3}}};
};

}  // namespace

// Opened in either interface language: nothing said, nothing marked; the editor draws every
// element with its own words in that language, the scope, pointer and graph over 12 columns;
// Save writes the file's bytes back; the page judge finds nothing the device would give back
// otherwise; PC->Device sends it without a word and Device->PC draws every element the same,
// giving each the editor's words.
TEST_F(ElementLabelsTest, AFileOfOtherWordsIsDrawnInTheEditorsWordsAndComesBackAsDrawn) {
  const std::vector<BYTE> file = FileBytes();
  for (const bool chinese : {false, true}) {
    SCOPED_TRACE(chinese ? "Chinese" : "English");
    g_LanguageIsChinese = chinese ? 1 : 0;
    const QString name = chinese ? "labels_zh.bfb" : "labels.bfb";
    Write(name, file);
    CZaradView* view = OpenAsFiled(name);
    ASSERT_NE(view, nullptr);
    const std::pair<Drawn, Drawn> expected =
        chinese ? std::make_pair(kChineseSet1, kChineseSet2) : std::make_pair(kEnglishSet1, kEnglishSet2);
    EXPECT_EQ(DrawnSets(view), expected);
    EXPECT_FALSE(view->GetDocument()->IsModified());
    ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
    EXPECT_EQ(Read(name), file);
    SYSTEMTIME stamp{};
    stamp.wYear = 2026, stamp.wMonth = 3, stamp.wDay = 4;
    EXPECT_EQ(FirstShownOtherwise(*view->GetDocument(), CompiledAsItStands(*view->GetDocument(), stamp),
                                  JudgedBy::kBlockPages),
              "");

    ASSERT_NO_FATAL_FAILURE(SendThenReadBack());
    CChildFrame* back = ActiveChild();
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->GetDocument(), view->GetDocument());
    EXPECT_EQ(DrawnSets(back->GetActiveView()), expected);
    // The words the upload gives them, as the editor gives an element it places.
    const std::vector<std::string> words = {"Counter",
                                            "Time-to-go(MN)",
                                            "Counter",
                                            "Total Time(OT)",
                                            "Counter",
                                            "Current Date",
                                            "Ax(Amplified) - Ay...",
                                            "",
                                            chinese ? " [加/减计数器]" : "[Up/Down Counter]"};
    EXPECT_EQ(LabelsOf(*back->GetDocument()), words);
  }
}

// Each element's dialog confirmed with nothing changed, then the editor's OK, in either
// interface language: the diagram stays unmarked and Save writes the file's bytes, also where
// the file keeps what the editor derives otherwise. A change in a dialog gives that element
// alone the editor's words (the bar graph's maximum, the scale time's time base, the
// pointer's minimum, the I/O status name's block): the others keep the file's.
TEST_F(ElementLabelsTest, AnUntouchedDialogKeepsTheWordsAndAChangedElementTakesTheEditors) {
  const std::vector<BYTE> file = FileBytes(true);
  for (const bool chinese : {false, true}) {
    SCOPED_TRACE(chinese ? "Chinese" : "English");
    g_LanguageIsChinese = chinese ? 1 : 0;
    const QString name = chinese ? "untouched_zh.bfb" : "untouched.bfb";
    Write(name, file);
    CZaradView* view = OpenAsFiled(name);
    ASSERT_NE(view, nullptr);
    CZaradDoc* doc = view->GetDocument();
    int dialogs = 0;
    InEditor(view, true, [&](CQtBlockSheet* sheet, CMessageTexts_New*, CGridWidget* grid) {
      for (int set = 0; set < 2; ++set) {
        ShowSet(sheet, set == 0 ? CMessageTexts_New::kIdSet1 : CMessageTexts_New::kIdSet2);
        for (const auto& [row, col] : kDialogCells[set]) dialogs += InElementDialog(grid, row, col, {});
      }
      // (The set the editor shows first is kept with the text: the one it opened on.)
      ShowSet(sheet, CMessageTexts_New::kIdSet1);
    });
    EXPECT_EQ(dialogs, 6);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(LabelsOf(*doc), FiledLabels());
    ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
    EXPECT_EQ(Read(name), file);

    // The bar graph's maximum, the scale time's time base, the pointer's minimum and the I/O
    // status name's block changed.
    InEditor(view, true, [&](CQtBlockSheet* sheet, CMessageTexts_New*, CGridWidget* grid) {
      const auto type = [](CQtPageHost* host, int id, const QString& text) {
        auto* edit = qobject_cast<QLineEdit*>(host->Control(id));
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, text);
      };
      ShowSet(sheet, CMessageTexts_New::kIdSet1);
      EXPECT_TRUE(
          InElementDialog(grid, 3, 15, [&](CQtPageHost* host) { type(host, CBarGraphDlg::kIdMax, "900"); }));
      EXPECT_TRUE(InElementDialog(grid, 2, 20, [](CQtPageHost* host) {
        auto* base = qobject_cast<QComboBox*>(host->Control(CScaleTimeDlg::kIdTimeBase));
        ASSERT_NE(base, nullptr);
        base->setCurrentIndex(1);
      }));
      ShowSet(sheet, CMessageTexts_New::kIdSet2);
      EXPECT_TRUE(
          InElementDialog(grid, 2, 5, [&](CQtPageHost* host) { type(host, CBarGraphDlg::kIdMin, "-5"); }));
      EXPECT_TRUE(InElementDialog(grid, 4, 3, [](CQtPageHost* host) {
        auto* number = qobject_cast<QComboBox*>(host->Control(CIOSN::kIdNumber));
        ASSERT_NE(number, nullptr);
        const int hours = number->findText("B0001", Qt::MatchStartsWith);
        ASSERT_GE(hours, 0);
        number->setCurrentIndex(hours);
      }));
      ShowSet(sheet, CMessageTexts_New::kIdSet1);
    });
    EXPECT_TRUE(doc->IsModified());
    std::vector<std::string> changed = FiledLabels();
    changed[3] = "Total Time(OT)";
    changed[4] = "Counter";
    changed[6] = "Ax(Amplified) - Ay...";
    changed[8] = chinese ? " [运行小时计数器]" : "[Hours Counter]";
    EXPECT_EQ(LabelsOf(*doc), changed);
  }
}
