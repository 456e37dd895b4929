// A message text's elements as the editor draws them are what goes to the device and what
// comes back, through the running main window. The label of every kind of element (a block's
// value, a message text's own value, a bar graph, scale time, scope, pointer, I/O status name)
// is the editor's word for what it shows, which the device never gets: the editor draws its
// own words in the interface's language whatever words a file keeps (another program's, or
// the other language's), the file keeps its words until the block or parameter they name is
// changed, an OK of an element's dialog with nothing changed keeps them, PC->Device never refuses for them,
// and an upload shows the same. A newer series' scope, pointer or graph a file keeps 0 or 1 column wide is
// drawn over the 12 columns the device draws it in, goes, and comes back so.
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
#include <map>
#include <string>
#include <tuple>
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
// the file keeps what the editor derives otherwise. A change in a dialog changes that field
// alone: the bar graph's maximum, the scale time's time base and the pointer's minimum keep
// the file's words (and the parameter it names); the I/O status name's block gives that
// element alone the editor's words.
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
    changed[8] = chinese ? " [运行小时计数器]" : "[Hours Counter]";
    EXPECT_EQ(LabelsOf(*doc), changed);
  }
}

// ---- Every field of every kind, through a file --------------------------------------------------
namespace {

// The elements of the fields' diagram: B0 an up/down counter, B1 an hours counter, B2 an
// analog comparator, B3 a message text (the program's scope time 50) whose elements hold
// values the dialogs' defaults differ from, edge values among them, and another program's words:
//   set 1: line 1 a bar graph of B0's counter 12 columns long from -32768 to 32767, lines 2-4 a
//          scope of B2's third value from -5 to 1000 whose own time is 500, line 2 a scale time
//          of B1's second value in hours (columns 14-24), line 3 an I/O status name of B0
//          (columns 14-21) with the letters é, ÿ, code 1 and empty ones;
//   set 2: lines 1-3 a pointer of B2's second value from -32768 to 32767, lines 1-4 graph
//          picture 30 (columns 13-24).
// odd: values a file may hold that the dialogs do not offer: the bar's maximum 40000 and its
// length kept beside it as 0, the scope's own time 0, the scale time's time base 7, the
// pointer's value at position 9 (past B2's), picture 41, and the I/O status name of I118, which
// the diagram does not hold (no parameter).
struct FieldElements {
  CBlockObj* blocks[4] = {};
  CWidget* bar = nullptr;
  CWidget* scope = nullptr;
  CWidget* scale = nullptr;
  CWidget* names = nullptr;
  CWidget* pointer = nullptr;
  CWidget* graph = nullptr;
};

int ValueParam(const CBlockObj* block, int position) {
  const std::vector<int> values = ActualValuesOf(FindMsgParamRow(block->m_nType));
  return position >= 0 && position < static_cast<int>(values.size()) ? values[static_cast<size_t>(position)]
                                                                     : -1;
}

std::vector<BYTE> FieldsFile(bool odd, const std::function<void(FieldElements&)>& change = {}) {
  CDiagramBuilder d(kDocFbd, 0x5188);
  FieldElements f;
  const int types[] = {kTypeCOUNTER, kTypeHCOUNTER, kTypeACOMP, kTypeMessageText};
  for (int i = 0; i < 4; ++i) {
    f.blocks[i] = d.AddWired(types[i]);
    f.blocks[i]->m_ptPos = CPoint(200, 100 + 120 * i);
  }
  d.Doc().m_nScopeTime = 50;
  auto* text = static_cast<CBlockMSGTEXT*>(f.blocks[3]);
  text->SetPriority(0);
  text->m_bSet2Enabled = 1;
  const auto place = [&](int set, int line, int col, int width, int kind, CBlockObj* block, int position,
                         const char16_t* label) {
    auto e = std::make_unique<CWidget>(col * 16, line * 24, width * 16, MsgElementLines(kind) * 24,
                                       MsgElementColor(kind));
    e->m_nRow = line, e->m_nCol = col, e->m_nWidth = width, e->m_nKind = kind;
    e->m_pBlock = block;
    e->m_nNumber = block ? block->m_nNumber : -1;
    e->m_nValueIndex = position;
    e->m_nParam = block ? ValueParam(block, position) : -1;
    e->m_strLabel = label;
    CWidget* raw = e.get();
    text->Elements(set, line - 1)->push_back(std::move(e));
    return raw;
  };
  f.bar = place(0, 1, 1, 12, MSGELEM_BARGRAPH, f.blocks[0], 0, u"Füllstand");
  f.bar->m_nMin = -32768, f.bar->m_nMax = 32767, f.bar->m_nOption = 12;
  f.scope = place(0, 2, 1, 12, MSGELEM_SCOPE, f.blocks[2], 2, u"Pumpe");
  f.scope->m_nMin = -5, f.scope->m_nMax = 1000, f.scope->m_nOption = 500;
  f.scale = place(0, 2, 14, kMsgScaleTimeWidth, MSGELEM_SCALETIME, f.blocks[1], 1, u"Zeit");
  f.scale->m_nOption = 0;  // hours
  f.names = place(0, 3, 14, kMsgIoStatusNameWidth, MSGELEM_IOSTATUS, f.blocks[0], 0, u"Zähler");
  f.names->m_nParam = GetMsgFirstParam(kTypeCOUNTER);
  const std::u16string falseName[8] = {u"\u00E9", u"\u00FF", u"\u0001", u"A", u"", u"", u" ", u"Z"};
  const std::u16string trueName[8] = {u"O", u"N", u"", u"", u"", u"", u"", u""};
  for (int c = 1; c < CWidget::kCellCols; ++c) {
    f.names->m_strCell[1][c] = CString(falseName[c - 1]);
    f.names->m_strCell[2][c] = CString(trueName[c - 1]);
  }
  f.pointer = place(1, 1, 1, 12, MSGELEM_POINTER, f.blocks[2], 1, u"Druck");
  f.pointer->m_nMin = -32768, f.pointer->m_nMax = 32767, f.pointer->m_nOption = kMsgPointerSize;
  f.graph = place(1, 1, 13, 12, MSGELEM_GRAPH, nullptr, 0, u"Bild");
  f.graph->m_nOption = 29;
  if (odd) {
    f.bar->m_nMax = 40000, f.bar->m_nOption = 0;
    f.scope->m_nOption = 0;
    f.scale->m_nOption = 7;
    f.pointer->m_nValueIndex = 9;
    f.graph->m_nOption = 40;
    f.names->m_pBlock = nullptr, f.names->m_nNumber = 150, f.names->m_nParam = -1;
  }
  if (change) change(f);
  return d.Doc().SaveToBytes();
}

// The cells of the elements: set 1's bar graph, scope, scale time and I/O status name; set 2's
// pointer and graph.
constexpr std::pair<int, int> kBarCell{1, 5}, kScopeCell{3, 5}, kScaleCell{2, 20}, kNamesCell{3, 16};
constexpr std::pair<int, int> kPointerCell{2, 5}, kGraphCell{2, 18};

struct Places {
  int index = 0, top = 0;
  unsigned markWrites = 0;
  bool operator==(const Places&) const = default;
};
Places PlacesOf(CZaradDoc& doc) {
  return {doc.m_undo.m_nIndex, doc.m_undo.m_nTop, doc.m_undo.GetMarkWrites()};
}

std::string FirstDifference(const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
  if (a == b) return "";
  const auto at = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return "from byte " + std::to_string(at.first - a.begin()) + " (" + std::to_string(a.size()) + " and " +
         std::to_string(b.size()) + " bytes)";
}

void TypeInto(CQtPageHost* host, int id, const QString& text) {
  auto* edit = qobject_cast<QLineEdit*>(host->Control(id));
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

// Chooses the entry that starts with entry, or the one at index.
void Choose(CQtPageHost* host, int id, const QString& entry, int index = -1) {
  auto* combo = qobject_cast<QComboBox*>(host->Control(id));
  ASSERT_NE(combo, nullptr);
  if (index < 0) index = combo->findText(entry, Qt::MatchStartsWith);
  ASSERT_GE(index, 0) << entry.toStdString();
  ASSERT_LT(index, combo->count());
  combo->setCurrentIndex(index);
  emit combo->activated(index);
}

QString ShownIn(CQtPageHost* host, int id) {
  if (auto* combo = qobject_cast<QComboBox*>(host->Control(id))) return combo->currentText();
  return ToQString(host->GetText(id));
}

}  // namespace

// Both files, opened in either interface language: each element's dialog shows what the
// element holds (the scope its own time 500, with the program's 50 that the device runs every
// scope at), and OK of every dialog with nothing changed, then the editor's OK, marks nothing
// and Save writes the file's bytes. PC->Device then sends what the dialogs
// showed (the scope at 50, as its note says), and Device->PC gives it back.
TEST_F(ElementLabelsTest, EachDialogShowsItsElementsFieldsAndAnUntouchedOkKeepsThem) {
  for (const bool odd : {false, true}) {
    for (const bool chinese : {false, true}) {
      SCOPED_TRACE(std::string(odd ? "odd values" : "edge values") + (chinese ? ", Chinese" : ", English"));
      g_LanguageIsChinese = chinese ? 1 : 0;
      const QString name = QString("fields_%1_%2.bfb").arg(odd).arg(chinese);
      Write(name, FieldsFile(odd));
      CZaradView* view = OpenAsFiled(name);
      ASSERT_NE(view, nullptr);
      CZaradDoc* doc = view->GetDocument();
      ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
      const std::vector<BYTE> saved = Read(name);
      m_sink.Clear();
      std::map<std::string, QString> shown;
      const auto look = [&](CGridWidget* grid, std::pair<int, int> cell, const std::string& what,
                            std::vector<std::pair<std::string, int>> ids) {
        EXPECT_TRUE(InElementDialog(grid, cell.first, cell.second, [&](CQtPageHost* host) {
          for (const auto& [field, id] : ids) shown[what + " " + field] = ShownIn(host, id);
          if (what == "scope")
            shown["scope note"] = host->Control(CBarGraphDlg::kIdScopeNote)->isVisible()
                                      ? ToQString(host->GetText(CBarGraphDlg::kIdScopeNote))
                                      : QString();
        })) << what;
      };
      const std::vector<std::pair<std::string, int>> range = {{"block", CBarGraphDlg::kIdBlock},
                                                              {"value", CBarGraphDlg::kIdValue},
                                                              {"min", CBarGraphDlg::kIdMin},
                                                              {"max", CBarGraphDlg::kIdMax}};
      InEditor(view, true, [&](CQtBlockSheet* sheet, CMessageTexts_New*, CGridWidget* grid) {
        ShowSet(sheet, CMessageTexts_New::kIdSet1);
        auto bar = range;
        bar.emplace_back("length", CBarGraphDlg::kIdSize);
        look(grid, kBarCell, "bar", bar);
        auto scope = range;
        scope.emplace_back("time", CBarGraphDlg::kIdSize);
        look(grid, kScopeCell, "scope", scope);
        look(grid, kScaleCell, "scale",
             {{"block", CScaleTimeDlg::kIdBlock},
              {"value", CScaleTimeDlg::kIdValue},
              {"base", CScaleTimeDlg::kIdTimeBase}});
        EXPECT_TRUE(RunStatusNameDialog(
            grid, kNamesCell.first, kNamesCell.second, [&](QDialog* dialog, CGridWidget* cells) {
              auto* host = dialog->findChild<CQtPageHost*>();
              shown["names kind"] = ShownIn(host, CIOSN::kIdKind);
              shown["names operand"] = ShownIn(host, CIOSN::kIdNumber);
              QString letters;
              for (int r = 1; r <= 2; ++r)
                for (int c = 1; c < CIOSN::kCols; ++c)
                  letters += "[" + ToQString(cells->Grid().GetItemText(r, c)) + "]";
              shown["names letters"] = letters;
              dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            }));
        ShowSet(sheet, CMessageTexts_New::kIdSet2);
        look(grid, kPointerCell, "pointer", range);
        look(grid, kGraphCell, "graph", {{"picture", CGraphDlg::kIdPreview}});
        ShowSet(sheet, CMessageTexts_New::kIdSet1);
      });
      const QString note =
          chinese ? "设备按程序的示波时间 50（10 毫秒）运行每个示波器，该时间在文本信息设置中设置。"
                  : "The device runs every scope at the program's scope time, 50 (10ms), which Message Text "
                    "Setting sets.";
      std::map<std::string, QString> expected = {
          {"bar block", "B0"},        {"bar min", "-32768"},
          {"bar max", "32767"},       {"bar length", "12"},
          {"scope block", "B2"},      {"scope min", "-5"},
          {"scope max", "1000"},      {"scope time", "500"},
          {"scope note", note},       {"scale block", "B1"},
          {"pointer block", "B2"},    {"pointer min", "-32768"},
          {"pointer max", "32767"},   {"graph picture", "30"},
          {"names operand", "B0000"}, {"names letters", "[é][ÿ][\x01][A][][][ ][Z][O][N][][][][][][]"},
      };
      if (odd) {
        expected["bar max"] = "40000";
        expected["scope time"] = "0";
        expected["pointer value"] = "";
        expected["graph picture"] = "41";
        expected["names operand"] = "";
        expected["names kind"] = chinese ? ToQString(CaptionText(u"Digital Inputs")) : "Digital Inputs";
        expected["scale base"] = "";
      }
      for (const auto& [field, text] : expected) {
        const QString got = shown[field];
        // (An entry names a block or an operand before its kind's words.)
        const bool named =
            field.find("block") != std::string::npos || field.find("operand") != std::string::npos;
        EXPECT_TRUE(text.isEmpty() ? got.isEmpty()
                    : named        ? got.startsWith(text)
                                   : got == text)
            << field << ": " << got.toStdString() << ", expected " << text.toStdString();
      }
      if (!odd) {
        // What the value lists show is the element's value, by its block's type.
        EXPECT_NE(shown["bar value"], "");
        EXPECT_NE(shown["scale base"], "");
      }
      EXPECT_TRUE(m_sink.messages().empty()) << Shown();  // no OK was refused
      EXPECT_FALSE(doc->IsModified());
      ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
      EXPECT_EQ(FirstDifference(Read(name), saved), "");
      if (odd || chinese) continue;

      // PC->Device sends what the dialogs showed; Device->PC gives it back.
      ASSERT_NO_FATAL_FAILURE(SendThenReadBack());
      CChildFrame* back = ActiveChild();
      ASSERT_NE(back, nullptr);
      CZaradDoc* up = back->GetDocument();
      ASSERT_NE(up, doc);
      CBlockMSGTEXT* text = Text(up);
      ASSERT_NE(text, nullptr);
      const auto first = [&](int set, int line, int kind) -> const CWidget* {
        for (const auto& e : *text->Elements(set, line - 1))
          if (e->m_nKind == kind) return e.get();
        return nullptr;
      };
      const CWidget* bar = first(0, 1, MSGELEM_BARGRAPH);
      const CWidget* scope = first(0, 2, MSGELEM_SCOPE);
      const CWidget* scale = first(0, 2, MSGELEM_SCALETIME);
      const CWidget* names = first(0, 3, MSGELEM_IOSTATUS);
      const CWidget* pointer = first(1, 1, MSGELEM_POINTER);
      const CWidget* graph = first(1, 1, MSGELEM_GRAPH);
      ASSERT_TRUE(bar && scope && scale && names && pointer && graph);
      EXPECT_EQ(std::make_tuple(bar->m_nNumber, bar->m_nValueIndex, bar->m_nMin, bar->m_nMax, bar->m_nWidth),
                std::make_tuple(kFirstFunctionBlockNumber, 0, -32768, 32767, 12));
      EXPECT_EQ(std::make_tuple(scope->m_nNumber, scope->m_nValueIndex, scope->m_nMin, scope->m_nMax,
                                scope->m_nOption, up->m_nScopeTime),
                std::make_tuple(kFirstFunctionBlockNumber + 2, 2, -5, 1000, 50, 50));
      EXPECT_EQ(std::make_tuple(scale->m_nNumber, scale->m_nValueIndex, scale->m_nOption),
                std::make_tuple(kFirstFunctionBlockNumber + 1, 1, 0));
      EXPECT_EQ(std::make_tuple(pointer->m_nNumber, pointer->m_nValueIndex, pointer->m_nMin, pointer->m_nMax),
                std::make_tuple(kFirstFunctionBlockNumber + 2, 1, -32768, 32767));
      EXPECT_EQ(graph->m_nOption, 29);
      EXPECT_EQ(names->m_nNumber, kFirstFunctionBlockNumber);
      QString letters;
      for (int r = 1; r <= 2; ++r)
        for (int c = 1; c < CIOSN::kCols; ++c) letters += "[" + ToQString(names->m_strCell[r][c]) + "]";
      EXPECT_EQ(letters, expected["names letters"]);
    }
  }
  g_LanguageIsChinese = 0;
}

// One field of one element changed in its dialog, then the editor's OK: the diagram is marked,
// the change is one undo step, and what Save writes is the file with that field changed alone
// (with what derives from it: the parameter and the editor's words where the block or the value
// changed, a bar's length kept beside its width, the cells a longer or shorter bar covers);
// Undo gives the file's bytes back, unmarked. The scope's maximum changed keeps its own time.
TEST_F(ElementLabelsTest, AFieldChangedInItsDialogChangesAloneAndUndoGivesTheFileBack) {
  using Act = std::function<void(QDialog*, CQtPageHost*)>;
  using Expect = std::function<void(FieldElements&)>;
  struct Case {
    const char* what;
    int set;
    std::pair<int, int> cell;
    Act act;
    Expect expect;
    bool placed = false;  // the element takes the cells of its new length
  };
  const auto type = [](int id, const char* text) {
    return [id, text](QDialog*, CQtPageHost* host) { TypeInto(host, id, text); };
  };
  const auto choose = [](int id, const char* entry, int index = -1) {
    return [id, entry, index](QDialog*, CQtPageHost* host) { Choose(host, id, entry, index); };
  };
  const Case cases[] = {
      {"the bar graph's maximum", 0, kBarCell, type(CBarGraphDlg::kIdMax, "900"),
       [](FieldElements& f) { f.bar->m_nMax = 900; }},
      {"the bar graph's minimum", 0, kBarCell, type(CBarGraphDlg::kIdMin, "-5"),
       [](FieldElements& f) { f.bar->m_nMin = -5; }},
      {"the bar graph's length", 0, kBarCell, type(CBarGraphDlg::kIdSize, "6"),
       [](FieldElements& f) { f.bar->m_nWidth = 6, f.bar->m_nOption = 6; }, true},
      {"the bar graph's block", 0, kBarCell, choose(CBarGraphDlg::kIdBlock, "B1"),
       [](FieldElements& f) {
         f.bar->m_pBlock = f.blocks[1], f.bar->m_nNumber = f.blocks[1]->m_nNumber;
         f.bar->m_nValueIndex = 0, f.bar->m_nParam = ValueParam(f.blocks[1], 0);
         f.bar->m_strLabel = u"Time-to-go(MN)";
       }},
      {"the scope's maximum", 0, kScopeCell, type(CBarGraphDlg::kIdMax, "900"),
       [](FieldElements& f) { f.scope->m_nMax = 900; }},
      {"the scope's minimum", 0, kScopeCell, type(CBarGraphDlg::kIdMin, "-32768"),
       [](FieldElements& f) { f.scope->m_nMin = -32768; }},
      {"the scope's value", 0, kScopeCell, choose(CBarGraphDlg::kIdValue, "", 0),
       [](FieldElements& f) {
         f.scope->m_nValueIndex = 0, f.scope->m_nParam = ValueParam(f.blocks[2], 0);
         f.scope->m_strLabel = MsgElementLabel(f.scope->m_nParam);
       }},
      {"the scale time's time base", 0, kScaleCell, choose(CScaleTimeDlg::kIdTimeBase, "", 2),
       [](FieldElements& f) { f.scale->m_nOption = 2; }},
      {"the scale time's value", 0, kScaleCell, choose(CScaleTimeDlg::kIdValue, "", 0),
       [](FieldElements& f) {
         f.scale->m_nValueIndex = 0, f.scale->m_nParam = ValueParam(f.blocks[1], 0);
         f.scale->m_strLabel = u"Time-to-go(MN)";
       }},
      {"a letter of the I/O status name", 0, kNamesCell,
       [](QDialog* dialog, CQtPageHost*) {
         auto* cells = dialog->findChild<CGridWidget*>("statusNameGrid");
         ASSERT_NE(cells, nullptr);
         CRect r;
         ASSERT_TRUE(cells->Grid().GetCellRect(1, 1, &r));
         QTest::mouseClick(cells->viewport(), Qt::LeftButton, {},
                           QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
         QTest::sendKeyEvent(QTest::Click, cells, Qt::Key_unknown, "X", Qt::NoModifier);
       },
       [](FieldElements& f) { f.names->m_strCell[1][1] = u"X"; }},
      {"the I/O status name's operand", 0, kNamesCell, choose(CIOSN::kIdNumber, "B0001"),
       [](FieldElements& f) {
         f.names->m_pBlock = f.blocks[1], f.names->m_nNumber = f.blocks[1]->m_nNumber;
         f.names->m_nParam = GetMsgFirstParam(kTypeHCOUNTER);
         f.names->m_strLabel = u"[Hours Counter]";
       }},
      {"the pointer's maximum", 1, kPointerCell, type(CBarGraphDlg::kIdMax, "0"),
       [](FieldElements& f) { f.pointer->m_nMax = 0; }},
      {"the pointer's minimum", 1, kPointerCell, type(CBarGraphDlg::kIdMin, "-1"),
       [](FieldElements& f) { f.pointer->m_nMin = -1; }},
      {"the graph's picture", 1, kGraphCell,
       [](QDialog*, CQtPageHost* host) {
         auto* picture = qobject_cast<QAbstractButton*>(host->Control(CGraphDlg::kIdFirstPicture + 4));
         ASSERT_NE(picture, nullptr);
         picture->click();
       },
       [](FieldElements& f) { f.graph->m_nOption = 4; }},
  };
  const std::vector<BYTE> file = FieldsFile(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("field.bfb", file);
    CZaradView* view = OpenAsFiled("field.bfb");
    ASSERT_NE(view, nullptr);
    CZaradDoc* doc = view->GetDocument();
    const std::vector<BYTE> opened = doc->SaveToBytes();
    const Places places = PlacesOf(*doc);
    InEditor(view, true, [&](CQtBlockSheet* sheet, CMessageTexts_New*, CGridWidget* grid) {
      ShowSet(sheet, c.set == 0 ? CMessageTexts_New::kIdSet1 : CMessageTexts_New::kIdSet2);
      EXPECT_TRUE(RunElementDialog(grid, c.cell.first, c.cell.second, [&](QDialog* dialog) {
        c.act(dialog, dialog->findChild<CQtPageHost*>());
        if (dialog->isVisible())
          dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
      }));
      ShowSet(sheet, CMessageTexts_New::kIdSet1);
    });
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->m_undo.m_nIndex, places.index + 1);
    std::vector<BYTE> changed = doc->SaveToBytes();
    const std::vector<BYTE> expected = FieldsFile(false, c.expect);
    if (c.placed) {
      // (The cells' rectangle is the editor's window's; the file's is another program's.)
      CZaradDoc back;
      CString error;
      ASSERT_TRUE(back.LoadFromBytes(changed, "changed.bfb", &error)) << error.ToUtf8();
      CZaradDoc wanted;
      ASSERT_TRUE(wanted.LoadFromBytes(expected, "expected.bfb", &error)) << error.ToUtf8();
      Text(&back)->Elements(0, 0)->front()->m_rect = Text(&wanted)->Elements(0, 0)->front()->m_rect;
      changed = back.SaveToBytes();
    }
    EXPECT_EQ(FirstDifference(changed, expected), "");
    ASSERT_TRUE(m_frame->SendCommand(ID_EDIT_UNDO));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(FirstDifference(doc->SaveToBytes(), opened), "");
    m_frame->SendCommand(ID_FILE_CLOSE);
    Flush();
  }
}

// Message Text Setting's scope time is the one the device runs every scope at: a new one goes
// into every scope as its own time, so that the scope's dialog shows it. One step, which Undo
// takes back to the file's bytes.
TEST_F(ElementLabelsTest, AScopeTimeSetInMessageTextSettingIsEveryScopesOwn) {
  const std::vector<BYTE> file = FieldsFile(false);
  Write("settings.bfb", file);
  CZaradView* view = OpenAsFiled("settings.bfb");
  ASSERT_NE(view, nullptr);
  CZaradDoc* doc = view->GetDocument();
  const std::vector<BYTE> opened = doc->SaveToBytes();
  const Places places = PlacesOf(*doc);
  bool shown = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    shown = true;
    auto* host = dialog->findChild<CQtPageHost*>();
    TypeInto(host, CMsgTxtSettingDlg::kIdScopeTime, "60");
    qobject_cast<QPushButton*>(host->Control(IDOK))->click();
  });
  ASSERT_TRUE(m_frame->SendCommand(ID_MSGTEXT_SETTINGS));
  ASSERT_TRUE(shown);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(doc->m_undo.m_nIndex, places.index + 1);
  const std::vector<BYTE> expected = [] {
    CZaradDoc wanted;
    CString error;
    EXPECT_TRUE(wanted.LoadFromBytes(FieldsFile(false, [](FieldElements& f) { f.scope->m_nOption = 60; }),
                                     "expected.bfb", &error));
    wanted.m_nScopeTime = 60;
    return wanted.SaveToBytes();
  }();
  EXPECT_EQ(FirstDifference(doc->SaveToBytes(), expected), "");
  // The scope's dialog shows it, without a note.
  InEditor(view, false, [&](CQtBlockSheet* sheet, CMessageTexts_New*, CGridWidget* grid) {
    ShowSet(sheet, CMessageTexts_New::kIdSet1);
    EXPECT_TRUE(InElementDialog(grid, kScopeCell.first, kScopeCell.second, [](CQtPageHost* host) {
      EXPECT_EQ(host->GetText(CBarGraphDlg::kIdSize), CString(u"60"));
      EXPECT_FALSE(host->Control(CBarGraphDlg::kIdScopeNote)->isVisible());
    }));
  });
  ASSERT_TRUE(m_frame->SendCommand(ID_EDIT_UNDO));
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(FirstDifference(doc->SaveToBytes(), opened), "");
}
