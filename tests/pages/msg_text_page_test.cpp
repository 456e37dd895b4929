// The message-text editors on the memory host with a grid on a fake window:
// character sets, their enables, insertions with their limits and
// prerequisites, and what OK writes into the block.
#include "pages/msg_text_page.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "controls/grid_ctrl.h"
#include "controls/grid_fake_window.h"
#include "image/download_image.h"
#include "msgtext/msg_grid_element.h"
#include "msgtext/msg_text_rules.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/widget.h"
#include "pages/memory_host.h"
#include "pages/msg_element_dlgs.h"
#include "pages/page_harness.h"
#include "platform/recording_dc.h"
#include "properties/block_properties.h"
#include "properties/block_sheet.h"

namespace {

namespace fs = std::filesystem;
using Page = CMessageTexts_New;

class MsgTextPageTest : public ::testing::Test {
 protected:
  explicit MsgTextPageTest(WORD model = 0x5188) : m_builder(kDocFbd, model) {}

  void SetUp() override {
    m_counter = m_builder.Add(800);
    m_text = m_builder.Add<CBlockMSGTEXT>(810);
    m_text->SetPriority(0);
  }

  // The block's sheet with its editor on a memory host and a grid.
  Page& Open() {
    m_props = std::make_unique<CBlockProperties>(&m_builder.Doc());
    m_sheet = m_props->BuildSheet(*m_text, false);
    auto* page = dynamic_cast<Page*>(m_sheet->TypePage());
    EXPECT_NE(page, nullptr);
    m_host = std::make_unique<CMemoryHost>(page->Describe(), page);
    m_grid.AttachWindow(&m_window);
    page->AttachGrid(&m_grid);
    page->m_confirm = [this](const CString&) {
      ++m_questions;
      return m_answerYes;
    };
    page->Attach(m_host.get(), m_sheet->Context());
    page->Initialise();
    return *page;
  }

  // OK of the sheet and the write-back of the Block Properties command.
  void PressOK() {
    ASSERT_TRUE(m_sheet->OnOK(0));
    m_props->ApplyValues(*m_text, m_sheet->Shown(), m_sheet->Values(), m_sheet.get());
  }

  bool InsertValueAt(Page& page, int row, int col) {
    m_grid.SetFocusCell(row, col);
    m_host->Choose(Page::kIdBlocks, 0);
    m_host->Choose(Page::kIdParams, 0);
    return page.OnInsertParameter();
  }

  void Type(int row, int col, const char16_t* text) { m_grid.SetItemText(row, col, text); }

  CDiagramBuilder m_builder;
  CBlockObj* m_counter = nullptr;
  CBlockMSGTEXT* m_text = nullptr;
  std::unique_ptr<CBlockProperties> m_props;
  std::unique_ptr<CBlockSheet> m_sheet;
  std::unique_ptr<CMemoryHost> m_host;
  FakeGridWindow m_window{CSize(480, 100)};
  CGridCtrl m_grid;
  RecordingMessageSink m_sink;
  ScopedMessageSink m_scope{&m_sink};
  int m_questions = 0;
  bool m_answerYes = true;
};

TEST_F(MsgTextPageTest, SwitchingSetsKeepsTextsElementsAndTickers) {
  m_text->m_bSet2Enabled = 1;
  Page& page = Open();
  Type(1, 1, u"A");
  ASSERT_TRUE(InsertValueAt(page, 2, 3));
  m_host->Click(Page::kIdLine2);
  m_host->Click(Page::kIdTickerLine);

  m_host->Click(Page::kIdSet2);
  EXPECT_TRUE(m_grid.GetItemText(1, 1).IsEmpty());
  EXPECT_EQ(page.CountShown(0), 0);
  EXPECT_EQ(m_host->GetCheck(Page::kIdLine2), 0);
  EXPECT_EQ(m_host->GetCheck(Page::kIdTickerChar), 1);
  Type(1, 1, u"\u4e2d");
  m_host->Click(Page::kIdLine4);

  m_host->Click(Page::kIdSet1);
  EXPECT_EQ(m_grid.GetItemText(1, 1), CString(u"A"));
  EXPECT_EQ(page.CountShown(0), 1);
  EXPECT_EQ(m_host->GetCheck(Page::kIdLine2), 1);
  EXPECT_EQ(m_host->GetCheck(Page::kIdTickerLine), 1);
  EXPECT_EQ(page.ElementsOfGroup(1).size(), 0u);

  PressOK();
  EXPECT_EQ(m_text->m_strTextSet1[1][1], CString(u"A"));
  EXPECT_EQ(m_text->m_strTextSet2[1][1], CString(u"\u4e2d"));
  EXPECT_EQ(m_text->m_bTickerLine2[0], 1);
  EXPECT_EQ(m_text->m_nTickerMode[0], 1);
  EXPECT_EQ(m_text->m_bTickerLine4[1], 1);
  EXPECT_EQ(m_text->m_nCurrentSet, 0);
  ASSERT_EQ(m_text->Elements(0, 1)->size(), 1u);
  EXPECT_EQ(m_text->Elements(0, 1)->front()->m_pBlock, m_counter);
  EXPECT_TRUE(m_text->Elements(1, 1)->empty());
}

TEST_F(MsgTextPageTest, DisablingSets) {
  m_text->m_bSet2Enabled = 1;
  m_text->m_strTextSet2[1][5] = u"Z";
  Open();
  // The only other set enabled: clearing the hidden set asks, clears it and
  // keeps what the grid shows of the shown set.
  Type(1, 1, u"K");
  m_host->Click(Page::kIdEnable2);
  EXPECT_EQ(m_questions, 1);
  EXPECT_EQ(m_grid.GetItemText(1, 1), CString(u"K"));
  EXPECT_FALSE(m_host->IsEnabled(Page::kIdSet2));
  // The last enabled set cannot be switched off; no question.
  m_host->Click(Page::kIdEnable1);
  EXPECT_EQ(m_host->GetCheck(Page::kIdEnable1), 1);
  EXPECT_EQ(m_questions, 1);
  PressOK();
  EXPECT_EQ(m_text->m_strTextSet1[1][1], CString(u"K"));
  EXPECT_TRUE(m_text->m_strTextSet2[1][5].IsEmpty());
  EXPECT_EQ(m_text->m_bSet2Enabled, 0);
  EXPECT_EQ(m_text->m_bSet1Enabled, 1);
}

TEST_F(MsgTextPageTest, DisablingTheShownSetShowsTheOtherAndNoKeepsIt) {
  m_text->m_bSet2Enabled = 1;
  m_text->m_strTextSet2[2][2] = u"Q";
  Open();
  m_answerYes = false;
  m_host->Click(Page::kIdEnable1);
  EXPECT_EQ(m_host->GetCheck(Page::kIdEnable1), 1);  // No: checked again
  m_answerYes = true;
  m_host->Click(Page::kIdEnable1);
  EXPECT_EQ(m_host->GetCheck(Page::kIdSet2), 1);
  EXPECT_EQ(m_grid.GetItemText(2, 2), CString(u"Q"));
  PressOK();
  EXPECT_EQ(m_text->m_nCurrentSet, 1);
  EXPECT_EQ(m_text->m_bSet1Enabled, 0);
}

TEST_F(MsgTextPageTest, InsertionsFollowThePlacementRuleAndTheLimits) {
  Page& page = Open();
  ASSERT_TRUE(InsertValueAt(page, 1, 17));   // counter value: 6 cells, ends in 22
  EXPECT_FALSE(InsertValueAt(page, 1, 20));  // shares cells
  ASSERT_EQ(m_sink.texts().size(), 1u);
  EXPECT_EQ(m_sink.texts()[0],
            CString(u"Can't insert the selected Object at this position B1 [Message Texts]"));
  // A double-width character in cells 5 and 6 of line 2: its halves are respected,
  // and an element over the whole character takes its cells.
  m_grid.SetItemText(2, 5, u"\u4e2d");
  m_grid.SetItemState(2, 5, m_grid.GetItemState(2, 5) | 0x100);
  m_grid.SetItemState(2, 6, m_grid.GetItemState(2, 6) | 0x200);
  EXPECT_FALSE(InsertValueAt(page, 2, 6));
  ASSERT_TRUE(InsertValueAt(page, 2, 5));
  EXPECT_TRUE(m_grid.GetItemText(2, 5).IsEmpty());
  EXPECT_EQ(m_grid.GetItemState(2, 6) & 0x300u, 0u);
}

TEST_F(MsgTextPageTest, GraphicElementsNeedTheirBlocksAndKeepTheirLimits) {
  m_text->m_bSet2Enabled = 1;
  Page& page = Open();
  ScopedDialogScript script([](CMemoryHost& host) {
    host.Choose(CBarGraphDlg::kIdBlock, 0);
    return IDOK;
  });
  // Eight bar graphs fill set 1 (three per line fit, the lines below take the rest).
  int placed = 0;
  for (int row = 1; row <= 4 && placed < 8; ++row)
    for (int col = 1; col + 2 <= 25 && placed < 8; col += 8) {
      m_grid.SetFocusCell(row, col);
      ASSERT_TRUE(page.OnInsertBarGraph(Page::kIdBarGraph)) << row << "," << col;
      ++placed;
    }
  EXPECT_EQ(page.CountShown(MSGELEM_BARGRAPH), 8);
  m_sink.Clear();
  m_grid.SetFocusCell(4, 20);
  EXPECT_FALSE(page.OnInsertBarGraph(Page::kIdBarGraph));
  ASSERT_EQ(m_sink.texts().size(), 1u);
  EXPECT_EQ(m_sink.texts()[0], CString(u"Maximun 8 bar graphs can be used in one message text."));
  // Set 2 has its own eight.
  m_host->Click(Page::kIdSet2);
  m_grid.SetFocusCell(1, 1);
  EXPECT_TRUE(page.OnInsertBarGraph(Page::kIdBarGraph));
  // A scope may not start in line 3.
  m_grid.SetFocusCell(3, 13);
  m_sink.Clear();
  EXPECT_FALSE(page.OnInsertBarGraph(Page::kIdScope));
  EXPECT_EQ(m_sink.texts().size(), 1u);
  m_grid.SetFocusCell(2, 13);
  EXPECT_TRUE(page.OnInsertBarGraph(Page::kIdScope));
  PressOK();
  ASSERT_EQ(m_text->Elements(1, 1)->size(), 1u);
  EXPECT_EQ(m_text->Elements(1, 1)->front()->m_nKind, MSGELEM_SCOPE);
  EXPECT_EQ(m_text->Elements(1, 1)->front()->m_nOption, m_builder.Doc().m_nScopeTime);
  int bars = 0;
  for (int line = 0; line < 4; ++line) bars += static_cast<int>(m_text->Elements(0, line)->size());
  EXPECT_EQ(bars, 8);
}

TEST_F(MsgTextPageTest, WithoutActualValuesOnlyGraphsAreOffered) {
  m_builder.Doc().DetachBlock(m_counter);
  m_counter = nullptr;
  Page& page = Open();
  int dialogs = 0;
  ScopedDialogScript script([&dialogs](CMemoryHost&) {
    ++dialogs;
    return IDOK;
  });
  m_grid.SetFocusCell(1, 1);
  for (int id : {Page::kIdBarGraph, Page::kIdScope, Page::kIdPointer})
    EXPECT_FALSE(page.OnInsertBarGraph(id));
  EXPECT_FALSE(page.OnInsertScaleTime());
  EXPECT_EQ(dialogs, 0);
  ASSERT_EQ(m_sink.texts().size(), 4u);
  EXPECT_EQ(m_sink.texts()[0], CString(u"No block contains actual value in the circuit program"));
  EXPECT_TRUE(page.OnInsertGraph());
  m_grid.SetFocusCell(1, 13);
  EXPECT_TRUE(page.OnInsertGraph());
  m_grid.SetFocusCell(1, 1);
  EXPECT_FALSE(page.OnInsertGraph());
  EXPECT_EQ(m_sink.texts().back(), CString(u"Maximun 2 graphs can be used in one message text."));
  EXPECT_EQ(dialogs, 2);
}

TEST_F(MsgTextPageTest, OkDropsElementsOnTheHeaderAndKeepsTheOtherSet) {
  auto stored = std::make_unique<CWidget>(0, 0, 0, 0, 0x808080);
  stored->m_nRow = 1;
  stored->m_nCol = 2;
  stored->m_nWidth = 3;
  stored->m_nKind = 0;
  m_text->Elements(1, 0)->push_back(std::move(stored));  // a set-2 element
  Page& page = Open();
  ASSERT_TRUE(InsertValueAt(page, 1, 1));
  ASSERT_TRUE(InsertValueAt(page, 3, 1));
  m_grid.GetShownElements(2).front()->m_nCol = 0;  // dragged onto the header column
  PressOK();
  EXPECT_EQ(m_text->Elements(0, 0)->size(), 1u);
  EXPECT_TRUE(m_text->Elements(0, 2)->empty());
  ASSERT_EQ(m_text->Elements(1, 0)->size(), 1u);  // set 2 kept
  EXPECT_EQ(m_text->Elements(1, 0)->front()->m_nCol, 2);
}

TEST_F(MsgTextPageTest, PriorityComboOffersFreeSlots) {
  CBlockMSGTEXT* other = m_builder.Add<CBlockMSGTEXT>(810);
  other->SetPriority(1);
  m_text->SetPriority(2);
  Open();
  EXPECT_EQ(m_host->GetCount(Page::kIdPriority), 15);
  EXPECT_EQ(m_host->GetText(Page::kIdPriority), CString(u"2"));
  m_host->Choose(Page::kIdPriority, 0);  // "0"
  PressOK();
  EXPECT_EQ(m_text->GetPriority(), 0);
}

class OlderMsgTextPageTest : public MsgTextPageTest {
 protected:
  OlderMsgTextPageTest() : MsgTextPageTest(0x1188) {}
};

TEST_F(OlderMsgTextPageTest, TwelveColumnsAndOneElementPerLine) {
  // Parameter 34 (current time) of the message text itself is 8 cells wide.
  Page& page = Open();
  EXPECT_TRUE(page.IsOlder());
  EXPECT_EQ(m_grid.GetColumnCount(), 13);
  EXPECT_FALSE(m_host->Has(Page::kIdSet1));
  m_grid.SetFocusCell(1, 6);
  m_host->Choose(Page::kIdGeneral, 0);
  EXPECT_FALSE(page.OnInsertParameter());  // 6 + 8 > 13
  m_grid.SetFocusCell(1, 5);
  EXPECT_TRUE(page.OnInsertParameter());
  m_grid.SetFocusCell(1, 1);
  m_host->Choose(Page::kIdGeneral, 0);
  EXPECT_FALSE(page.OnInsertParameter());  // the line holds one already
  Type(2, 12, u"x");
  PressOK();
  EXPECT_EQ(m_text->m_strTextSet1[2][12], CString(u"x"));
  EXPECT_EQ(m_text->m_strTextSet1[0][0], CString(u"W"));
  ASSERT_EQ(m_text->Elements(0, 0)->size(), 1u);
  EXPECT_EQ(m_text->Elements(0, 0)->front()->m_nParam, 34);
}

}  // namespace

namespace {

TEST_F(MsgTextPageTest, SpecialCharactersGoOnlyIntoFreeCells) {
  Page& page = Open();
  ASSERT_TRUE(InsertValueAt(page, 1, 1));
  m_grid.SetFocusCell(2, 4);
  EXPECT_FALSE(page.InsertSpecialChar(u'\u2103'));  // no popup open: nothing
  EXPECT_TRUE(m_grid.GetItemText(2, 4).IsEmpty());
  m_host->Click(Page::kIdSpecial);
  EXPECT_TRUE(page.SpecialCharsOpen());
  page.OnSpecialChars();  // open already: nothing
  EXPECT_TRUE(page.InsertSpecialChar(u'\u2103'));
  EXPECT_FALSE(page.SpecialCharsOpen());
  EXPECT_EQ(m_grid.GetItemText(2, 4), CString(u"\u2103"));
  // Under an element the popup closes and nothing is written.
  m_grid.SetFocusCell(1, 3);
  page.OnSpecialChars();
  EXPECT_FALSE(page.InsertSpecialChar(u'\u20AC'));
  EXPECT_FALSE(page.SpecialCharsOpen());
  EXPECT_TRUE(m_grid.GetItemText(1, 3).IsEmpty());
  // On the second half of a double-width character neither.
  m_grid.SetItemState(3, 6, m_grid.GetItemState(3, 6) | 0x200);
  m_grid.SetFocusCell(3, 6);
  page.OnSpecialChars();
  EXPECT_FALSE(page.InsertSpecialChar(u'\u20AC'));
}

TEST_F(MsgTextPageTest, StatusNamesAndFilters) {
  CBlockObj* input = m_builder.Add(600);
  Page& page = Open();
  m_grid.SetFocusCell(1, 1);
  EXPECT_FALSE(page.OnInsertAiFilter(false));
  EXPECT_EQ(m_sink.texts().back(), CString(u"No AI in the circuit program"));
  EXPECT_FALSE(page.OnInsertAiFilter(true));
  EXPECT_EQ(m_sink.texts().back(), CString(u"No AM in the circuit program"));
  {
    ScopedDialogScript script([](CMemoryHost&) { return IDOK; });  // the first input, OFF / ON
    ASSERT_TRUE(page.OnInsertIoStatusName());
  }
  PressOK();
  ASSERT_EQ(m_text->Elements(0, 0)->size(), 1u);
  const CWidget& names = *m_text->Elements(0, 0)->front();
  EXPECT_EQ(names.m_nKind, MSGELEM_IOSTATUS);
  EXPECT_EQ(names.m_nNumber, input->m_nNumber);
  EXPECT_EQ(names.m_pBlock, input);
  EXPECT_EQ(names.m_strCell[1][1] + names.m_strCell[1][2] + names.m_strCell[1][3], CString(u"OFF"));
  EXPECT_EQ(names.m_strCell[2][1] + names.m_strCell[2][2], CString(u"ON"));
  EXPECT_EQ(names.m_strCell[2][5], CString(u" "));
  EXPECT_EQ(names.m_color, 0xC0C0C0u);
}

// The message text's own current time on each line: one paint of the editor shows them at one
// instant (a paint that read the clock for each element would show two seconds where one
// passes between them).
TEST_F(MsgTextPageTest, OnePaintShowsEveryClockElementAtOneInstant) {
  Page& page = Open();
  for (int line = 1; line <= 4; ++line) {
    m_grid.SetFocusCell(line, 1);
    m_host->Choose(Page::kIdGeneral, 0);
    ASSERT_TRUE(page.OnInsertParameter()) << line;
  }
  CRecordingDC dc;
  m_grid.OnDraw(&dc);
  // "AM 09:41:07" as the elements show it.
  std::vector<std::string> times;
  for (const DCCall* text : dc.CallsOfKind(DCCall::Kind::kText)) {
    const std::string t = text->text.ToUtf8();
    if (t.size() == 11 && (t.rfind("AM ", 0) == 0 || t.rfind("PM ", 0) == 0) && t[5] == ':' && t[8] == ':')
      times.push_back(t);
  }
  ASSERT_EQ(times.size(), 4u);
  for (const std::string& t : times) EXPECT_EQ(t, times.front());
}

}  // namespace

namespace {

TEST_F(MsgTextPageTest, DoubleClickChangesABarGraphWhereItFits) {
  Page& page = Open();
  {
    ScopedDialogScript script([](CMemoryHost& host) {
      host.Choose(CBarGraphDlg::kIdBlock, 0);
      return IDOK;
    });
    m_grid.SetFocusCell(1, 1);
    ASSERT_TRUE(page.OnInsertBarGraph(Page::kIdBarGraph));
    m_grid.SetFocusCell(1, 9);
    ASSERT_TRUE(page.OnInsertBarGraph(Page::kIdBarGraph));
  }
  // The second bar is selected; six cells from column 9 fit.
  CGridElement* second = m_grid.GetSelectedElement();
  ASSERT_NE(second, nullptr);
  const CPoint inside(second->m_rect.left + 2, second->m_rect.top + 2);
  {
    ScopedDialogScript script([](CMemoryHost& host) {
      host.Type(CBarGraphDlg::kIdSize, u"6");
      return IDOK;
    });
    m_grid.OnLButtonDblClk(0, inside);
  }
  EXPECT_EQ(second->m_nWidth, 6);
  // The first one may not grow into the second.
  m_grid.SetSelectedElement(m_grid.GetShownElements(0).front().get());
  {
    ScopedDialogScript script([](CMemoryHost& host) {
      host.Type(CBarGraphDlg::kIdSize, u"12");
      return IDOK;
    });
    m_grid.OnLButtonDblClk(0, inside);
  }
  EXPECT_EQ(m_grid.GetShownElements(0).front()->m_nWidth, 2);
  EXPECT_EQ(m_sink.texts().back(),
            CString(u"Can't insert the selected Object at this position B1 [Message Texts]"));
  // A bar may reach the last column, never past it.
  {
    ScopedDialogScript script([](CMemoryHost& host) {
      host.Choose(CBarGraphDlg::kIdBlock, 0);
      return IDOK;
    });
    m_grid.SetFocusCell(2, 21);
    ASSERT_TRUE(page.OnInsertBarGraph(Page::kIdBarGraph));
  }
  CGridElement* last = m_grid.GetSelectedElement();
  ASSERT_NE(last, nullptr);
  const CPoint onLast(last->m_rect.left + 2, last->m_rect.top + 2);
  for (const auto& [size, width] : {std::pair{u"5", 2}, std::pair{u"4", 4}}) {
    ScopedDialogScript script([size = size](CMemoryHost& host) {
      host.Type(CBarGraphDlg::kIdSize, size);
      return IDOK;
    });
    m_grid.OnLButtonDblClk(0, onLast);
    EXPECT_EQ(last->m_nWidth, width);
  }
  PressOK();
  ASSERT_EQ(m_text->Elements(0, 0)->size(), 2u);
  EXPECT_EQ(m_text->Elements(0, 0)->back()->m_nWidth, 6);
  ASSERT_EQ(m_text->Elements(0, 1)->size(), 1u);
  EXPECT_EQ(m_text->Elements(0, 1)->front()->m_nCol + m_text->Elements(0, 1)->front()->m_nWidth - 1, 24);
}

TEST_F(MsgTextPageTest, ApplyInSimulationKeepsElementsWithoutABlock) {
  m_builder.Doc().m_bSimulating = 1;
  m_props = std::make_unique<CBlockProperties>(&m_builder.Doc());
  struct : CSheetRunner {
    int RunModal(CBlockSheet&) override { return IDCANCEL; }
    bool OpenModeless(CBlockSheet&) override { return true; }
  } runner;
  m_props->Run(m_text, true, runner);
  CBlockSheet* sheet = m_props->FindOpenSheet(m_text->m_nNumber);
  ASSERT_NE(sheet, nullptr);
  auto* page = dynamic_cast<Page*>(sheet->TypePage());
  ASSERT_NE(page, nullptr);
  CMemoryHost host(page->Describe(), page);
  m_grid.AttachWindow(&m_window);
  page->AttachGrid(&m_grid);
  page->Attach(&host, sheet->Context());
  page->Initialise();
  ScopedDialogScript script([](CMemoryHost&) { return IDOK; });
  m_grid.SetFocusCell(1, 1);
  ASSERT_TRUE(page->OnInsertGraph());
  m_grid.SetItemText(1, 20, u"G");
  ASSERT_TRUE(m_props->ApplySheet(*sheet, 0));
  ASSERT_EQ(m_text->Elements(0, 0)->size(), 1u);
  EXPECT_EQ(m_text->Elements(0, 0)->front()->m_nKind, MSGELEM_GRAPH);
  EXPECT_EQ(m_text->m_strTextSet1[1][20], CString(u"G"));
}

}  // namespace

namespace {

// A message text's editor opened by its sheet, on a memory host with a grid on a fake window.
struct OpenedEditor {
  OpenedEditor(CZaradDoc& doc, CBlockMSGTEXT& text) : props(&doc), sheet(props.BuildSheet(text, false)) {
    page = dynamic_cast<Page*>(sheet->TypePage());
    if (!page) return;
    host = std::make_unique<CMemoryHost>(page->Describe(), page);
    grid.AttachWindow(&window);
    page->AttachGrid(&grid);
    page->Attach(host.get(), sheet->Context());
    page->Initialise();
  }
  // The sheet's OK and the Block Properties command's write-back.
  bool OK(CBlockMSGTEXT& text) {
    if (!sheet->OnOK(0)) return false;
    props.ApplyValues(text, sheet->Shown(), sheet->Values(), sheet.get());
    return true;
  }
  CBlockProperties props;
  std::unique_ptr<CBlockSheet> sheet;
  Page* page = nullptr;
  FakeGridWindow window{CSize(480, 100)};
  CGridCtrl grid;
  std::unique_ptr<CMemoryHost> host;
};

// What the editor places, it opens as placed, and the device shows it so: on each series
// every kind the editor inserts is placed at column 1 of line 1 through its command, the
// sheet's OK writes it, the diagram is saved to a file and opened again. The opening
// repairs nothing (nothing said, the diagram unchanged), PC->Device's check of the message
// texts lets it go, and the editor draws it over the columns the device shows it in. The
// older series' editor inserts a block's value only: its graphic, status-name and filter
// commands place nothing.
// Each kind of element the editors insert, by its command, with what the device shows of it.
struct InsertedKind {
  const char* name;
  std::function<bool(Page&, CMemoryHost&)> insert;
  int width;          // the columns the device shows it in
  int lines;          // the display lines it covers
  bool older;         // the older series' editor places it
  const char* label;  // the editor's words for what it shows: its parameter's name, or its block's kind's
};
std::vector<InsertedKind> InsertedKinds() {
  const auto value = [](int list) {
    return [list](Page& page, CMemoryHost& host) {
      if (list == Page::kIdParams) host.Choose(Page::kIdBlocks, 0);  // the counter
      host.Choose(list, 0);
      return page.OnInsertParameter();
    };
  };
  return {
      {"counter's value", value(Page::kIdParams), 6, 1, true, "Counter"},            // parameter 16
      {"the text's own time", value(Page::kIdGeneral), 8, 1, true, "Current Time"},  // parameter 34
      {"bar graph", [](Page& p, CMemoryHost&) { return p.OnInsertBarGraph(Page::kIdBarGraph); }, 2, 1, false,
       "Counter"},
      {"scope", [](Page& p, CMemoryHost&) { return p.OnInsertBarGraph(Page::kIdScope); }, 12, 3, false,
       "Counter"},
      {"pointer", [](Page& p, CMemoryHost&) { return p.OnInsertBarGraph(Page::kIdPointer); }, 12, 3, false,
       "Counter"},
      {"scale time", [](Page& p, CMemoryHost&) { return p.OnInsertScaleTime(); }, 11, 1, false, "Counter"},
      {"graph", [](Page& p, CMemoryHost&) { return p.OnInsertGraph(); }, 12, 4, false, ""},
      {"I/O status name", [](Page& p, CMemoryHost&) { return p.OnInsertIoStatusName(); }, 8, 1, false,
       "[Input]"},
      // (The analog operands' first values have no name.)
      {"AI filter", [](Page& p, CMemoryHost&) { return p.OnInsertAiFilter(false); }, 4, 1, false, ""},
      {"AM filter", [](Page& p, CMemoryHost&) { return p.OnInsertAiFilter(true); }, 7, 1, false, ""},
  };
}

// A diagram with what every kind needs (a counter, an input, an analog input and flag) and
// a message text, last.
CBlockMSGTEXT* AddMessageTextWithSources(CDiagramBuilder& builder) {
  builder.Add(800);
  builder.Add(600);
  builder.Add(608);
  builder.Add(610);
  auto* text = builder.Add<CBlockMSGTEXT>(810);
  text->SetPriority(0);
  return text;
}

// Inserts an element of the kind at the cell through the editor's command (each dialog
// takes its first block) and writes it into the block by the sheet's OK: whether it was placed.
bool InsertThroughTheEditor(CZaradDoc& doc, CBlockMSGTEXT& text, const InsertedKind& kind, int row, int col) {
  OpenedEditor editor(doc, text);
  if (editor.page == nullptr) return false;
  ScopedDialogScript script([](CMemoryHost& dialog) {
    if (dialog.Has(CBarGraphDlg::kIdBlock)) dialog.Choose(CBarGraphDlg::kIdBlock, 0);
    return IDOK;
  });
  editor.grid.SetFocusCell(row, col);
  const bool placed = kind.insert(*editor.page, *editor.host);
  return editor.OK(text) && placed;
}

TEST(MsgTextPlacementTest, EveryKindTheEditorPlacesOpensAsPlacedAndAsWideAsTheDeviceShowsIt) {
  const std::vector<InsertedKind> kinds = InsertedKinds();
  const fs::path file = fs::temp_directory_path() / ("zovuzi_placed_" + std::to_string(::getpid()) + ".bfb");
  for (const WORD model : {0x1188, 0x2188, 0x5188, 0x6188}) {
    const bool newer = model >= 0x5188;
    for (const InsertedKind& kind : kinds) {
      SCOPED_TRACE(testing::Message() << std::hex << model << " " << kind.name);
      RecordingMessageSink sink;
      ScopedMessageSink scope(&sink);
      CDiagramBuilder builder(kDocFbd, model);
      CBlockMSGTEXT* text = AddMessageTextWithSources(builder);
      const bool placed = InsertThroughTheEditor(builder.Doc(), *text, kind, 1, 1);
      EXPECT_EQ(placed, newer || kind.older);
      if (!placed) {
        EXPECT_EQ(text->CountElements(), 0);
        continue;
      }
      CString error;
      ASSERT_TRUE(builder.Doc().OnSaveDocument(CString::FromUtf8(file.string()), &error)) << error.ToUtf8();
      auto opened = std::make_unique<CZaradDoc>();
      sink.Clear();
      ASSERT_TRUE(opened->OnOpenDocument(CString::FromUtf8(file.string()), &error)) << error.ToUtf8();
      fs::remove(file);
      EXPECT_TRUE(opened->m_loadWarnings.empty()) << opened->m_loadWarnings.front().English().ToUtf8();
      EXPECT_FALSE(opened->IsModified());
      EXPECT_TRUE(CheckMessageTexts(*opened)) << (sink.texts().empty() ? "" : sink.texts().back().ToUtf8());
      auto* again = dynamic_cast<CBlockMSGTEXT*>(opened->m_blocks.GetTail());
      ASSERT_NE(again, nullptr);
      ASSERT_EQ(again->Elements(0, 0)->size(), 1u);
      EXPECT_EQ(again->Elements(0, 0)->front()->m_nWidth, kind.width);
      EXPECT_EQ(again->Elements(0, 0)->front()->m_strLabel.ToUtf8(), kind.label);
      // Drawn by the editor over the columns the device shows it in.
      OpenedEditor editor(*opened, *again);
      ASSERT_NE(editor.page, nullptr);
      CGridCtrl& grid = editor.grid;
      CRect columns;
      ASSERT_TRUE(grid.GetCellRangeRect(CGridCellSpan(1, 1, kind.lines, kind.width), &columns));
      columns.right++, columns.bottom++;
      const COLORREF colour = again->Elements(0, 0)->front()->m_color;
      CRecordingDC dc;
      grid.OnDraw(&dc);
      bool drawn = false;
      for (const DCCall* fill : dc.CallsOfKind(DCCall::Kind::kFillRect))
        drawn = drawn || (fill->fillColor == colour && fill->rect == columns);
      EXPECT_TRUE(drawn) << "columns 1 to " << kind.width;
    }
  }
}

}  // namespace

namespace {

// The red lines drawn from corner to corner of an element's box (its right and bottom edges
// within): 2 where it is crossed out.
int CrossingLines(const CRecordingDC& dc, const CRect& element) {
  const CRect box(element.left, element.top, element.right + 1, element.bottom + 1);
  int crossing = 0;
  for (const DCCall* line : dc.CallsOfKind(DCCall::Kind::kLine)) {
    if (line->pen.GetColor() != 0x0000FF || line->points.size() != 2) continue;
    const CRect span(line->points[0], line->points[1]);
    if (std::abs(span.Width()) >= box.Width() - 3 && box.PtInRect(line->points[0]) &&
        box.PtInRect(line->points[1]))
      ++crossing;
  }
  return crossing;
}

// An element a file keeps narrower than a column, where the device takes its width from it
// (every kind but a newer series' scope, pointer and graph, which the device draws 12
// columns wide whatever the file says), is drawn over the column it starts in crossed out,
// and PC->Device refuses it; as wide as the device shows it, it is drawn as it is and goes.
// A newer series' scope, pointer or graph is drawn over the 12 columns the device draws it in,
// whatever width it keeps.
TEST(MsgTextPastTheLineTest, AnElementNarrowerThanAColumnIsCrossedOutWherePcDeviceRefusesIt) {
  const fs::path file = fs::temp_directory_path() / ("zovuzi_narrow_" + std::to_string(::getpid()) + ".bfb");
  int crossedOut = 0;
  for (const WORD model : {0x1188, 0x5188}) {
    const bool newer = model >= 0x5188;
    for (const InsertedKind& kind : InsertedKinds()) {
      if (!newer && !kind.older) continue;
      for (const int width : {kind.width, 0, -1}) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << model << std::dec << " " << kind.name << " " << width << " wide");
        RecordingMessageSink sink;
        ScopedMessageSink scope(&sink);
        CDiagramBuilder builder(kDocFbd, model);
        CBlockMSGTEXT* text = AddMessageTextWithSources(builder);
        ASSERT_TRUE(InsertThroughTheEditor(builder.Doc(), *text, kind, 1, 3));
        ASSERT_EQ(text->Elements(0, 0)->size(), 1u);
        text->Elements(0, 0)->front()->m_nWidth = width;
        CString error;
        ASSERT_TRUE(builder.Doc().OnSaveDocument(CString::FromUtf8(file.string()), &error)) << error.ToUtf8();
        CZaradDoc opened;
        ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(file.string()), &error)) << error.ToUtf8();
        fs::remove(file);
        auto* again = dynamic_cast<CBlockMSGTEXT*>(opened.m_blocks.GetTail());
        ASSERT_NE(again, nullptr);
        ASSERT_EQ(again->Elements(0, 0)->size(), 1u);
        ASSERT_EQ(again->Elements(0, 0)->front()->m_nWidth, width) << "the opening changed it";
        sink.Clear();
        const bool refused = !CheckMessageTexts(opened);
        OpenedEditor editor(opened, *again);
        ASSERT_NE(editor.page, nullptr);
        ASSERT_EQ(editor.grid.GetShownElements(0).size(), 1u);
        CRecordingDC dc;
        editor.grid.OnDraw(&dc);
        const CRect box = editor.grid.GetShownElements(0).front()->m_rect;
        // Over the column it starts in, or the columns it covers.
        CRect start;
        ASSERT_TRUE(editor.grid.GetCellRect(1, 3, &start));
        EXPECT_EQ(box.left, start.left);
        // Filled over the columns the device shows it in: a newer series' scope, pointer or
        // graph over its 12 whatever width it keeps, any other element over its own width (at
        // least the column it starts in).
        const int shownColumns = newer && kind.lines > 1 ? kind.width : std::max(width, 1);
        CRect columns;
        ASSERT_TRUE(
            editor.grid.GetCellRangeRect(CGridCellSpan(1, 3, kind.lines, 2 + shownColumns), &columns));
        columns.right++, columns.bottom++;
        bool filled = false;
        for (const DCCall* fill : dc.CallsOfKind(DCCall::Kind::kFillRect))
          filled =
              filled || (fill->fillColor == again->Elements(0, 0)->front()->m_color && fill->rect == columns);
        EXPECT_TRUE(filled) << "columns 3 to " << 2 + shownColumns;
        const bool crossed = CrossingLines(dc, box) == 2;
        const bool narrow = width < 1 && (!newer || kind.lines == 1);
        EXPECT_EQ(crossed, narrow);
        EXPECT_EQ(refused, narrow) << (sink.texts().empty() ? "" : sink.texts().back().ToUtf8());
        crossedOut += crossed;
      }
    }
  }
  EXPECT_EQ(crossedOut, 2 * (2 + 7));
}

// A newer series' scope kept 0 columns wide in column 3, over the columns of a value in line 2:
// PC->Device refuses the overlap, naming the scope's columns as the device draws them (3 to
// 14), and the editor draws the scope over those columns, not crossed out.
TEST(MsgTextPastTheLineTest, AGraphicKeptNarrowIsDrawnOverTheColumnsPcDeviceNames) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  CDiagramBuilder builder(kDocFbd, 0x5188);
  CBlockMSGTEXT* text = AddMessageTextWithSources(builder);
  CBlockObj* counter = builder.Doc().m_blocks.GetHead();
  const auto add = [&](int line, int col, int width, int kind) {
    auto e = std::make_unique<CWidget>(0, 0, 0, 0, MsgElementColor(kind));
    e->m_nRow = line, e->m_nCol = col, e->m_nWidth = width, e->m_nKind = kind;
    e->m_nParam = kind >= 0 ? 16 : -1;
    e->m_nNumber = counter->m_nNumber;
    e->m_pBlock = counter;
    e->m_nMax = 100;
    text->Elements(0, line - 1)->push_back(std::move(e));
  };
  add(1, 3, 0, MSGELEM_SCOPE);
  add(2, 10, 6, 0);
  EXPECT_FALSE(CheckMessageTexts(builder.Doc()));
  ASSERT_EQ(sink.texts().size(), 1u);
  EXPECT_NE(sink.texts()[0].Find(u"line 1, columns 3 to 14"), -1) << sink.texts()[0].ToUtf8();
  OpenedEditor editor(builder.Doc(), *text);
  ASSERT_NE(editor.page, nullptr);
  CRecordingDC dc;
  editor.grid.OnDraw(&dc);
  CRect columns;
  ASSERT_TRUE(editor.grid.GetCellRangeRect(CGridCellSpan(1, 3, 3, 14), &columns));
  columns.right++, columns.bottom++;
  bool filled = false;
  for (const DCCall* fill : dc.CallsOfKind(DCCall::Kind::kFillRect))
    filled = filled || (fill->fillColor == MsgElementColor(MSGELEM_SCOPE) && fill->rect == columns);
  EXPECT_TRUE(filled);
  EXPECT_EQ(CrossingLines(dc, CRect(columns.left, columns.top, columns.right - 1, columns.bottom - 1)), 0);
}

// OK with nothing changed writes every element back as the block held it: its rectangle as
// another program sized it (16 x 24 pixel cells, where the editor's grid has others), a
// newer scope kept 0 columns wide with that width (though shown 12 wide), after a look at the
// other character set and back too. The older editor shows no element that names no block
// and keeps it where it was in its line's list. A moved element alone changes, to the
// editor's rectangle for its new cells.
TEST(MsgTextKeptTest, OkWritesBackEveryElementItDidNotChangeAsTheBlockHeldIt) {
  const auto record = [](const CWidget& w) {
    std::string out;
    for (const int v : {w.m_rect.left, w.m_rect.top, w.m_rect.right, w.m_rect.bottom, w.m_nRow, w.m_nCol,
                        w.m_nWidth, w.m_nKind, w.m_nNumber, w.m_nParam, static_cast<int>(w.m_color)})
      out += std::to_string(v) + " ";
    return out + (w.m_pBlock ? "block" : "none");
  };
  const auto records = [&record](CBlockMSGTEXT& text) {
    std::vector<std::string> out;
    for (int set = 0; set < 2; ++set)
      for (int line = 0; line < CBlockMSGTEXT::kLines; ++line)
        for (const auto& w : *text.Elements(set, line)) out.push_back(record(*w));
    return out;
  };
  for (const WORD model : {0x2188, 0x5188}) {
    const bool newer = model >= 0x5188;
    SCOPED_TRACE(testing::Message() << std::hex << model);
    RecordingMessageSink sink;
    ScopedMessageSink scope(&sink);
    CDiagramBuilder builder(kDocFbd, model);
    CBlockMSGTEXT* text = AddMessageTextWithSources(builder);
    CBlockObj* counter = builder.Doc().m_blocks.GetHead();
    const auto add = [&](int set, int line, int col, int width, int kind, bool named) {
      auto e = std::make_unique<CWidget>(col * 16, line * 24, std::max(width, 1) * 16, 24, 0x808080);
      e->m_nRow = line, e->m_nCol = col, e->m_nWidth = width, e->m_nKind = kind;
      e->m_nParam = kind >= 0 ? 16 : -1;
      e->m_nNumber = named ? counter->m_nNumber : kFirstFunctionBlockNumber + 900;
      e->m_pBlock = named ? counter : nullptr;
      text->Elements(set, line - 1)->push_back(std::move(e));
    };
    add(0, 1, 1, 6, 0, false);  // names no block
    add(0, 1, 7, 6, 0, true);
    add(0, 3, 2, 6, 0, true);
    if (newer) {
      add(0, 2, 13, 0, MSGELEM_SCOPE, true);
      add(1, 4, 5, 6, 0, true);
    }
    const std::vector<std::string> kept = records(*text);
    {
      OpenedEditor editor(builder.Doc(), *text);
      ASSERT_NE(editor.page, nullptr);
      // The older editor shows the elements that name a block; the newer one every element.
      EXPECT_EQ(editor.grid.GetShownElements(0).size(), newer ? 2u : 1u);
      if (newer) {
        editor.page->OnCharSetSelect(Page::kIdSet2);
        editor.page->OnCharSetSelect(Page::kIdSet1);
      }
      ASSERT_TRUE(editor.OK(*text));
    }
    EXPECT_EQ(records(*text), kept);
    {
      // The value of line 3 moved from column 2 to column 4.
      OpenedEditor editor(builder.Doc(), *text);
      ASSERT_NE(editor.page, nullptr);
      ASSERT_EQ(editor.grid.GetShownElements(2).size(), 1u);
      CGridElement* value = editor.grid.GetShownElements(2).front().get();
      value->m_nCol = 4;
      editor.grid.PlaceElement(value);
      ASSERT_TRUE(editor.OK(*text));
    }
    std::vector<std::string> now = records(*text);
    ASSERT_EQ(now.size(), kept.size());
    const CWidget& moved = *text->Elements(0, 2)->front();
    EXPECT_EQ(moved.m_nCol, 4);
    CRect cells;
    OpenedEditor editor(builder.Doc(), *text);
    ASSERT_TRUE(editor.grid.GetCellRangeRect(CGridCellSpan(3, 4, 3, 9), &cells));
    EXPECT_EQ(moved.m_rect, cells);
    int changed = 0;
    for (size_t i = 0; i < now.size(); ++i) changed += now[i] != kept[i];
    EXPECT_EQ(changed, 1);
  }
}

// An element a file keeps past its line's end (column 25 of a newer line of 24, column 13 of
// an older line of 12) is drawn beside the line, over none of its cells: the character in
// the line's last column stays as it is, and the element is crossed out in red, as the
// device does not show it. There it is chosen, moved onto the line and deleted.
TEST(MsgTextPastTheLineTest, AnElementPastTheLinesEndIsDrawnBesideTheLineCrossedOutAndCanBeCorrected) {
  for (const WORD model : {0x1188, 0x5188}) {
    const int last = model >= 0x5188 ? 24 : 12;
    SCOPED_TRACE(testing::Message() << std::hex << model);
    RecordingMessageSink sink;
    ScopedMessageSink scope(&sink);
    CDiagramBuilder builder(kDocFbd, model);
    CBlockObj* counter = builder.Add(800);
    auto* text = builder.Add<CBlockMSGTEXT>(810);
    text->SetPriority(0);
    text->m_strTextSet1[2][last] = u"Z";
    for (const int line : {2, 4}) {
      auto e = std::make_unique<CWidget>(0, 0, 0, 0, 0x808080);
      e->m_nRow = line, e->m_nCol = last + 1, e->m_nWidth = 6, e->m_nKind = 0, e->m_nParam = 16;
      e->m_pBlock = counter, e->m_nNumber = counter->m_nNumber;
      text->Elements(0, line - 1)->push_back(std::move(e));
    }
    OpenedEditor editor(builder.Doc(), *text);
    ASSERT_NE(editor.page, nullptr);
    CGridCtrl& grid = editor.grid;
    FakeGridWindow& window = editor.window;

    CRect lastCell;
    ASSERT_TRUE(grid.GetCellRect(2, last, &lastCell));
    // The display cells leave room beside the line's end, inside the window.
    EXPECT_LT(lastCell.right, window.GetClientRect().right - lastCell.Width() / 2);
    CRecordingDC dc;
    grid.OnDraw(&dc);
    CRect element;
    int boxes = 0;
    for (const DCCall* fill : dc.CallsOfKind(DCCall::Kind::kFillRect)) {
      if (fill->fillColor != 0x808080) continue;
      EXPECT_GT(fill->rect.left, lastCell.right) << "over the line's cells";
      if (fill->rect.top <= lastCell.top && fill->rect.bottom > lastCell.top) element = fill->rect, ++boxes;
    }
    EXPECT_EQ(boxes, 1);
    const DCCall* z = dc.FindText(u"Z");
    ASSERT_NE(z, nullptr);
    EXPECT_GE(z->rect.left, lastCell.left);
    // Crossed out: two red lines from corner to corner of its box.
    EXPECT_EQ(CrossingLines(dc, element), 2);
    // Chosen by a press on its box, moved onto the line's cells by a drag from there.
    const CPoint inside = element.CenterPoint();
    window.onDrag = [&](const CGridDataObject& data, int) {
      CRect target;
      EXPECT_TRUE(grid.GetCellRect(2, 3, &target));
      const CPoint at = target.CenterPoint();
      if (grid.OnDragEnter(data, 0, at) == DROPEFFECT_NONE) return DROPEFFECT_NONE;
      grid.OnDragOver(data, 0, at);
      return grid.OnDrop(data, DROPEFFECT_MOVE, at) ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
    };
    grid.OnLButtonDown(0, inside);
    ASSERT_NE(grid.GetSelectedElement(), nullptr);
    EXPECT_EQ(grid.GetSelectedElement()->m_nCol, last + 1);
    ASSERT_EQ(grid.GetMouseMode(), MOUSE_PREPARE_DRAG);
    grid.OnMouseMove(MK_LBUTTON, CPoint(inside.x, inside.y + 2));
    grid.OnLButtonUp(0, inside);
    ASSERT_EQ(grid.GetShownElements(1).size(), 1u);
    EXPECT_EQ(grid.GetShownElements(1).front()->m_nCol, 3);
    // The one in line 4: chosen and deleted.
    CRect fourth;
    ASSERT_TRUE(grid.GetCellRect(4, last, &fourth));
    grid.OnLButtonDown(0, CPoint(fourth.right + 3, fourth.CenterPoint().y));
    grid.OnLButtonUp(0, CPoint(fourth.right + 3, fourth.CenterPoint().y));
    ASSERT_NE(grid.GetSelectedElement(), nullptr);
    EXPECT_EQ(grid.GetSelectedElement()->m_nRow, 4);
    grid.OnKeyDown(VK_DELETE);
    EXPECT_TRUE(grid.GetShownElements(3).empty());
    ASSERT_TRUE(editor.OK(*text));
    ASSERT_EQ(text->Elements(0, 1)->size(), 1u);
    EXPECT_EQ(text->Elements(0, 1)->front()->m_nCol, 3);
    EXPECT_TRUE(text->Elements(0, 3)->empty());
    EXPECT_EQ(text->m_strTextSet1[2][last], CString(u"Z"));
    EXPECT_TRUE(sink.messages().empty()) << sink.texts().front().ToUtf8();
  }
}

}  // namespace
