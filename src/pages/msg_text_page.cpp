/*
 * Runs the page on which a message text is edited: a grid of text cells with elements (parameters,
 * bar graphs, names, pictures) laid over it. OnInitDialog copies the block's elements into the
 * grid's stored group of each character set, and CloneGroupToShown copies the current set's group
 * into the lists that are drawn and edited. The insert handlers build an element and hand it to
 * PlaceNew; EditElement changes a shown one through its dialog. Changing the set saves the shown
 * cells, ticker and elements before the other set is loaded, since both sets share one grid and
 * one group of controls. The block's elements stay untouched until OK, when WriteScreen replaces
 * them. One flag, m_bOlderPage, switches the same code to the older page, which has one set and no
 * graphic elements.
 */
#include "pages/msg_text_page.h"

#include <algorithm>

#include "blocks/pictograms.h"
#include "controls/grid_ctrl.h"
#include "model/block_captions.h"
#include "model/name_tables.h"
#include "model/shell_context.h"
#include "model/zarad_doc.h"
#include "msgtext/msg_grid_element.h"
#include "msgtext/msg_param_table.h"
#include "msgtext/msg_text_rules.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/param_display_width.h"
#include "msgtext/widget.h"
#include "pages/msg_element_dlgs.h"
#include "pages/page_dialog.h"
#include "platform/composed_text.h"
#include "platform/message_sink.h"

namespace {

// Row 0 is the hidden header, so the display lines are rows 1 to 4, and display line n of an
// element list (counted from 0) is grid row n + 1.
constexpr int kRows = 5;
// The stride stays 25 however many columns a page shows: cell (2, 3) is at 2 * 25 + 3 = 53. Loops
// bound the column with Columns() but must step rows with this.
constexpr int kStride = 25;  // the values' cell layout: r x 25 + c
// The two marks of a double-width character, one on each of the two cells it takes. They are
// cleared as a pair, so that no half is left without its partner.
constexpr UINT kHalfMarks = kMsgCellFirstHalf | kMsgCellSecondHalf;

// Null for a grid element of another class, so callers test the result before they use the widget.
CMsgGridElement* AsMsg(CGridElement* e) {
  return dynamic_cast<CMsgGridElement*>(e);
}

// The mark of an element the device does not show as the file keeps it (past its line's
// end, or narrower than a column): a red cross over its box, corner to corner.
constexpr COLORREF kNotShownRed = 0x0000FF;
// The previous pen goes back into the device context at the end; otherwise whatever is drawn next
// would come out with this red pen.
void DrawNotShownMark(CDC* dc, const CRect& rect) {
  CPen pen(PS_SOLID, 2, kNotShownRed);
  const CPen old = dc->SelectObject(&pen);
  dc->MoveTo(rect.left, rect.top);
  dc->LineTo(rect.right, rect.bottom);
  dc->MoveTo(rect.right, rect.top);
  dc->LineTo(rect.left, rect.bottom);
  dc->SelectObject(&old);
}

}  // namespace

CMessageTexts_New::CMessageTexts_New() : CMessageTexts_New(false) {}

CMessageTexts_New::CMessageTexts_New(bool older) : m_bOlderPage(older) {
  m_strTitle = u"Parameter";
  // OnCharSetEnable keeps one set enabled at all times, and a page that has loaded no values yet
  // starts in such a state too.
  m_nSettings[1] = 1;  // set 1 enabled
}

// The grid belongs to the window, which may be gone already.
CMessageTexts_New::~CMessageTexts_New() = default;

// The older page shares the newer one's code. The flag passed here turns off the character sets,
// the ticker and the graphic elements, and Describe gives it a form of its own.
CMessageTexts::CMessageTexts() : CMessageTexts_New(true) {}

const PageDesc& CMessageTexts_New::Describe() const {
  using K = ControlKind;
  // Built at the first call and shared by every instance of the page, so nothing in it may depend
  // on one page's values. Texts that do, such as the languages of the two character sets, are set
  // in OnInitDialog.
  static const PageDesc desc = {
      kTemplate,
      u"Parameter",
      CSize(400, 262),
      {
          {kIdBlockNameLabel, K::kStatic, u"Block name", CRect(7, 8, 50, 18), kStyleRight},
          {kIdBlockName, K::kEdit, u"", CRect(54, 6, 130, 19)},
          {1353, K::kStatic, u"Priority", CRect(138, 8, 170, 18), kStyleRight},
          {kIdPriority, K::kCombo, u"", CRect(174, 6, 214, 19)},
          {kIdAcknowledge, K::kCheck, u"Acknowledge Message", CRect(224, 4, 330, 14)},
          {kIdProtection, K::kCheck, u"Protection Active", CRect(224, 16, 330, 26)},
          {kIdDetails, K::kCheck, u"Show message information in details", CRect(7, 22, 214, 32)},
          {1352, K::kGroup, u"Message Text", CRect(4, 34, 396, 150)},
          {kIdGrid, K::kStatic, u"", CRect(10, 46, 390, 126)},
          {kIdSpecial, K::kButton, u"\u2103", CRect(10, 131, 40, 145)},
          {kIdBarGraph, K::kButton, u"\u2584", CRect(44, 131, 74, 145)},
          {kIdAiFilter, K::kButton, u"AI", CRect(78, 131, 108, 145)},
          {kIdAmFilter, K::kButton, u"AM", CRect(112, 131, 142, 145)},
          WithPicture({kIdScope, K::kButton, u"Scope", CRect(146, 131, 186, 145)}, kIconScope),
          WithPicture({kIdPointer, K::kButton, u"Pointer", CRect(190, 131, 230, 145)}, kIconPointer),
          {kIdScaleTime, K::kButton, u"00:00", CRect(234, 131, 268, 145)},
          {kIdIoStatus, K::kButton, u"ON/OFF", CRect(272, 131, 310, 145)},
          {kIdGraph, K::kButton, u"Graph", CRect(314, 131, 350, 145)},
          {1355, K::kGroup, u"Message Text Setting", CRect(4, 152, 200, 258)},
          {1356, K::kStatic, u"Current character set selection", CRect(10, 162, 190, 171)},
          {kIdSet1, K::kRadio, u"Character set1:", CRect(10, 173, 150, 183), kStyleGroup},
          {kIdEnable1, K::kCheck, u"Enable", CRect(154, 173, 196, 183)},
          {kIdSet2, K::kRadio, u"Character set2:", CRect(10, 186, 150, 196)},
          {kIdEnable2, K::kCheck, u"Enable", CRect(154, 186, 196, 196)},
          {1357, K::kGroup, u"Ticker setting", CRect(8, 200, 196, 254)},
          {kIdTickerChar, K::kRadio, u"Character by character", CRect(14, 211, 104, 221), kStyleGroup},
          {kIdTickerLine, K::kRadio, u"Line by line", CRect(108, 211, 190, 221)},
          {kIdLine1, K::kCheck, u"Line1", CRect(14, 230, 54, 240)},
          {kIdLine2, K::kCheck, u"Line2", CRect(58, 230, 98, 240)},
          {kIdLine3, K::kCheck, u"Line3", CRect(102, 230, 142, 240)},
          {kIdLine4, K::kCheck, u"Line4", CRect(146, 230, 186, 240)},
          {1354, K::kStatic, u"Block", CRect(206, 154, 280, 163)},
          {kIdBlocks, K::kList, u"", CRect(206, 164, 290, 256)},
          {1423, K::kStatic, u"Parameter", CRect(296, 154, 396, 163)},
          {kIdParams, K::kList, u"", CRect(296, 164, 396, 206)},
          {kIdGeneral, K::kList, u"", CRect(296, 208, 396, 240)},
          {kIdInsert, K::kButton, u"Insert Parameter", CRect(296, 243, 396, 257), kStyleDisabled},
      }};
  return desc;
}

const PageDesc& CMessageTexts::Describe() const {
  using K = ControlKind;
  // This form has no character set, ticker, details or graphic element controls. Code that touches
  // one of those ids must first test m_bOlderPage.
  static const PageDesc desc = {
      kTemplate,
      u"Parameter",
      CSize(300, 238),
      {
          {kIdBlockNameLabel, K::kStatic, u"Block name", CRect(7, 8, 50, 18), kStyleRight},
          {kIdBlockName, K::kEdit, u"", CRect(54, 6, 130, 19)},
          {1353, K::kStatic, u"Priority", CRect(138, 8, 170, 18), kStyleRight},
          {kIdPriority, K::kCombo, u"", CRect(174, 6, 214, 19)},
          {kIdAcknowledge, K::kCheck, u"Acknowledge Message", CRect(7, 24, 120, 34)},
          {kIdProtection, K::kCheck, u"Protection Active", CRect(130, 24, 240, 34)},
          // Each display line of the grid holds an element's label and its value below it.
          {1352, K::kGroup, u"Message Text", CRect(4, 38, 296, 138)},
          {kIdGrid, K::kStatic, u"", CRect(10, 50, 290, 132)},
          {1354, K::kStatic, u"Block", CRect(7, 142, 100, 151)},
          {kIdBlocks, K::kList, u"", CRect(7, 152, 140, 234)},
          {1084, K::kStatic, u"Parameter", CRect(150, 142, 296, 151)},
          {kIdParams, K::kList, u"", CRect(150, 152, 296, 192)},
          {kIdGeneral, K::kList, u"", CRect(150, 194, 296, 218)},
          {kIdInsert, K::kButton, u"Insert", CRect(150, 220, 296, 234), kStyleDisabled},
      }};
  return desc;
}

int CMessageTexts_New::LastColumn() const {
  // The two pages end their lines at different columns, so loops over cells take their bound from
  // here or from Columns() and not from the stride.
  return m_bOlderPage ? kMsgOlderLastColumn : kMsgNewerLastColumn;
}

void CMessageTexts_New::LoadValues(const BlockPageValues& values) {
  CBlockParamPage::LoadValues(values);
  // The page is itself a MsgTextValues, so this assigns just that part of it, all settings and
  // texts at once, and leaves the page's other members alone.
  static_cast<MsgTextValues&>(*this) = values.msgtext;
  // Set after the copy, which brought the stored flag along: the kind of page decides it, not the
  // loaded value.
  m_bOlder = m_bOlderPage ? 1 : 0;
}

void CMessageTexts_New::StoreValues(BlockPageValues& values) const {
  CBlockParamPage::StoreValues(values);
  // Copies the MsgTextValues part of the page. The cell texts in it are those SaveGrid and
  // WriteScreen last took from the grid, so text typed since then is not in it until WriteScreen
  // has run.
  values.msgtext = *this;
  values.msgtext.m_bOlder = m_bOlderPage ? 1 : 0;
}

void CMessageTexts_New::AttachGrid(CGridCtrl* grid) {
  // Null is accepted and leaves the page without a grid; the methods that can run then test
  // m_pGrid. A grid has to be attached before OnInitDialog, which fills it just once.
  m_pGrid = grid;
  if (!grid) return;
  grid->SetHost(this);
  grid->m_bEditable = TRUE;
  grid->m_bEnableSelection = TRUE;
  grid->m_bAllowDragAndDrop = TRUE;
  // The cells hold their own texts: LoadGrid puts them in and SaveGrid and WriteScreen read them
  // back, which a grid asking a callback for its texts would not allow.
  grid->SetVirtualMode(FALSE);
  grid->m_pfnCallback = nullptr;
}

CBlockMSGTEXT* CMessageTexts_New::Block() const {
  // Looked up by number at each call instead of being kept as a pointer. The result is null
  // without a document, when no block has the number, or when the block is of another class, and
  // callers must allow for that.
  return Document() ? dynamic_cast<CBlockMSGTEXT*>(Document()->FindBlockByNumber(m_nBlockNumber)) : nullptr;
}

void CMessageTexts_New::Message(const CComposedText& text, UINT icon) const {
  AfxMessageBox(text, icon);
}

// ---- Data exchange and set-up ----------------------------------------------------------

void CMessageTexts_New::DoDataExchange(CDataExchange& dx) {
  DDX_Check(dx, kIdAcknowledge, m_bAcknowledge);
  DDX_Check(dx, kIdProtection, m_bProtection);
  if (dx.IsSaving()) {
    // The number the selected entry shows; without a selection the block keeps its priority.
    const int sel = dx.Host().GetCurSel(kIdPriority);
    int number = 0;
    if (sel >= 0 && ParseInt(dx.Host().GetItemText(kIdPriority, sel), &number)) m_nPriority = number;
  } else {
    // The position in m_slots is the position in the combo, because FillPriorities adds the
    // entries in that order. With slots 1, 3, 4 and priority 3 entry 1 is selected; a priority
    // that is not offered selects nothing.
    const auto it = std::find(m_slots.begin(), m_slots.end(), m_nPriority);
    dx.Host().SetCurSel(kIdPriority, it == m_slots.end() ? -1 : static_cast<int>(it - m_slots.begin()));
  }
  DDX_Text(dx, kIdBlockName, m_strName);
  DDV_MaxChars(dx, m_strName, kBlockNameChars);
  // The controls below exist on the newer form alone.
  if (m_bOlderPage) return;
  DDX_Radio(dx, {kIdSet1, kIdSet2}, CurrentSet());
  // With neither radio button checked the exchange leaves a negative number, which would be no
  // valid index for the texts and element groups; set 0 stands in for it.
  if (CurrentSet() < 0) CurrentSet() = 0;
  DDX_Check(dx, kIdEnable1, SetEnabled(0));
  DDX_Check(dx, kIdEnable2, SetEnabled(1));
  // The ticker controls show one set at a time, so they are exchanged with the current set's
  // values only. The set has to be exchanged before this line, or saving would put the ticker into
  // the wrong set. Any number but 1 counts as set 0.
  const int set = CurrentSet() == 1 ? 1 : 0;
  DDX_Radio(dx, {kIdTickerChar, kIdTickerLine}, TickerMode(set));
  if (TickerMode(set) < 0) TickerMode(set) = 0;
  DDX_Check(dx, kIdLine1, TickerLine(set, 0));
  DDX_Check(dx, kIdLine2, TickerLine(set, 1));
  DDX_Check(dx, kIdLine3, TickerLine(set, 2));
  DDX_Check(dx, kIdLine4, TickerLine(set, 3));
  // Unlike the ticker this setting belongs to the whole message and does not change with the set.
  DDX_Check(dx, kIdDetails, m_nSettings[13]);
}

void CMessageTexts_New::FillPriorities() {
  // Emptied together with the combo, before the test for a document, so that the two never
  // disagree in length. DoDataExchange turns positions in one into positions in the other.
  m_slots.clear();
  CControlHost& host = Host();
  host.ResetContent(kIdPriority);
  if (!Document()) return;
  m_slots = OfferedPrioritySlots(*Document(), m_nBlockNumber);
  for (int slot : m_slots) host.AddString(kIdPriority, FormatString(u"%d", slot));
}

void CMessageTexts_New::FillBlockList() {
  CControlHost& host = Host();
  host.ResetContent(kIdBlocks);
  if (!Document()) return;
  // As wide for every program: the widest entries the two lists may come to hold.
  host.ReserveItemWidth(kIdBlocks, PossibleMsgTextBlockEntries(!m_bOlderPage));
  // The parameter list gets its width here although it is still empty: it is filled only when a
  // block is chosen.
  host.ReserveItemWidth(kIdParams, PossibleDisplayParamNames(!m_bOlderPage));
  for (const CBlockObj* block : Document()->m_blocks)
    if (IsMsgTextListBlock(*block, !m_bOlderPage)) host.AddString(kIdBlocks, MsgTextBlockEntry(*block));
}

void CMessageTexts_New::OnInitDialog() {
  // The lists the exchange selects from exist before it runs.
  if (Document()) {
    // The names have to exist before the general list below and OnBlockListSelChange index them.
    BuildParameterNames();
    FillPriorities();
  }
  CParamPage::OnInitDialog();
  CControlHost& host = Host();
  if (m_pGrid) {
    // The exchange has run by now, so CurrentSet() is 0 or more. The older page keeps its texts in
    // set 0.
    LoadGrid(m_bOlderPage ? 0 : CurrentSet());
    // The first display cell, as row 0 and column 0 are hidden. Anchor takes the focus cell, so an
    // insertion made before any click lands here.
    m_pGrid->SetFocusCell(1, 1);
  }
  if (Document()) {
    FillBlockList();
    host.ResetContent(kIdGeneral);
    // The first four parameter names. A missing one still adds an empty entry, because
    // OnInsertParameter goes by the position in this list.
    for (int k = 0; k < 4; ++k)
      host.AddString(kIdGeneral, k < static_cast<int>(g_ParameterNames.size())
                                     ? g_ParameterNames[static_cast<size_t>(k)]
                                     : CString());
    // Clones of the block's elements: the stored groups and the shown set. Each is shown
    // as wide as the device draws it, and goes back as it came while it is not changed.
    if (CBlockMSGTEXT* block = Block(); block && m_pGrid) {
      for (int line = 0; line < kMsgDisplayLines; ++line) {
        // The older page fills one group only, and WriteScreen writes back only that one.
        for (int set = 0; set < (m_bOlderPage ? 1 : 2); ++set)
          for (const auto& w : *block->Elements(set, line)) {
            // Left out of the grid but not lost: WriteScreen keeps such an element at its place in
            // the block's list.
            if (m_bOlderPage && !w->m_pBlock) continue;
            auto clone = CMsgGridElement::KeptCloneOf(*w, MsgShownWidth(*w, !m_bOlderPage));
            clone->m_bSelected = FALSE;
            m_pGrid->PlaceElement(clone.get());
            m_pGrid->GetElementList(set, line).push_back(std::move(clone));
          }
      }
      // The shown lists get copies of their own. This also runs FitGrid, so the cells are shared
      // out again now that the elements are known.
      CloneGroupToShown(m_bOlderPage ? 0 : CurrentSet());
    }
    ApplyNameRule();
    if (!m_bOlderPage) {
      // At most one radio button is disabled, since one set stays enabled. The set's Enable box
      // remains usable, so the user can bring the set back.
      if (!SetEnabled(0))
        host.Enable(kIdSet1, false);
      else if (!SetEnabled(1))
        host.Enable(kIdSet2, false);
      host.SetText(kIdSet1, CString(u"Character set1:") + CharSetLanguage(Document()->m_nCharSet1));
      host.SetText(kIdSet2, CString(u"Character set2:") + CharSetLanguage(Document()->m_nCharSet2));
    }
  }
  host.SetTip(kIdPriority, u"Higher value is Higher Priority");
  host.SetTip(kIdAcknowledge, u"When enabled,the user must acknowledge message");
  host.SetTip(kIdParams, u"Insert with double-click");
  host.SetTip(kIdGeneral, u"Insert with double-click");
  host.SetTip(kIdInsert, u"Inserts the selected parameter into the message");
  if (!m_bOlderPage) {
    host.SetTip(kIdSpecial, u"Insert special characters");
    host.SetTip(kIdBarGraph, u"Insert a bar graph into the message");
    host.SetTip(kIdAiFilter, u"Insert an AI filter into the message");
    host.SetTip(kIdIoStatus, u"Insert an I/O status name into the message");
    host.SetTip(kIdScaleTime, u"Insert a scale time into the message");
    host.SetTip(kIdAmFilter, u"Insert an AM filter into the message");
    host.SetTip(kIdScope, u"Insert a Scope into the message");
    host.SetTip(kIdPointer, u"Insert a Pointer into the message");
    host.SetTip(kIdGraph, u"Insert a Graph into the message");
  }
}

// ---- The grid's cells ----------------------------------------------------------------------

void CMessageTexts_New::LoadGrid(int set) {
  // Fills the cells from the stored texts of a set and rebuilds the marks of its double-width
  // characters. The grid must be attached. Elements are not touched here; CloneGroupToShown
  // follows and places them on the new cells.
  CGridCtrl& g = *m_pGrid;
  const int cols = Columns();
  g.SetRowCount(kRows);
  g.SetColumnCount(cols);
  g.SetFixedRowCount(1);
  g.SetFixedColumnCount(1);
  const CString* texts = Texts(set);
  // The old marks go in a pass of their own. The loop below marks the cell to the right of the one
  // it is at, and clearing cell by cell there would wipe that mark one step later.
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < cols; ++c) g.SetItemState(r, c, g.GetItemState(r, c) & ~kHalfMarks);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < cols; ++c) {
      const CString& text = texts[r * kStride + c];
      if (!m_bOlderPage && !text.IsEmpty() && IsDoubleWidthChar(text.GetAt(0))) {
        // A double-width character in column 4 marks column 4 as first half and column 5 as second
        // half. In the last column there is no cell to its right to mark.
        g.SetItemState(r, c, g.GetItemState(r, c) | kMsgCellFirstHalf);
        if (c + 1 < cols) g.SetItemState(r, c + 1, g.GetItemState(r, c + 1) | kMsgCellSecondHalf);
      }
      g.SetItemText(r, c, text);
      g.SetItemBkColour(r, c, kCellColour);
      g.SetItemFgColour(r, c, 0);
    }
  FitGrid();
}

void CMessageTexts_New::FitGrid() {
  // Shares the window out among the display cells and then places the shown elements on them. It
  // runs again whenever either may have changed, and does nothing without a grid.
  if (!m_pGrid) return;
  CGridCtrl& g = *m_pGrid;
  // A grid that has no window yet gets a fixed size, so that the cells and the element rectangles
  // still have usable numbers.
  const CRect client = g.GetWindow() ? g.GetWindow()->GetClientRect() : CRect(0, 0, 400, 100);
  const int cols = g.GetColumnCount() - 1;
  const int rows = g.GetRowCount() - 1;
  // An element a file keeps past the line's end is shown beside it, in a column's room the
  // display cells leave free then (PlaceElement puts it there).
  bool pastEnd = false;
  // Looked at before the widths are set, because one such element on any line narrows the columns
  // of all lines.
  for (int line = 0; line < kMsgDisplayLines; ++line)
    for (const auto& e : g.GetShownElements(line)) pastEnd = pastEnd || g.IsPastLineEnd(*e);
  // The extra share is left empty on the right. In a window 250 wide, 24 columns with an element
  // past the end make 25 shares: each column gets 10 and the last 10 stay free.
  const int shares = cols + (pastEnd ? 1 : 0);
  // The pixels left over from an even share go one each to cells spread across the
  // lines, so that the cells reach the window's edge and leave no strip beside it.
  const auto share = [](int total, int count, int least, int index) {
    // In a window too small for the least size every cell gets that size, and the grid becomes
    // larger than its window.
    if (total < least * count) return least;
    // The difference of two rounded running totals, with index counted from 1. A total of 100 over
    // 3 cells gives 33, 66 - 33 = 33 and 100 - 66 = 34, which add up to 100 again.
    return total * index / count - total * (index - 1) / count;
  };
  // The scroll bars are set once, for the sizes all cells then have: set after each
  // column, they would come and go and change the window being shared out.
  g.SetRedraw(FALSE);
  // The header row and column are hidden; the display cells share the window evenly.
  g.SetColumnWidth(0, 0);
  // Size 0 hides the header without removing it, so display cells keep counting from 1.
  g.SetRowHeight(0, 0);
  for (int c = 1; c <= cols; ++c) g.SetColumnWidth(c, share(client.Width(), shares, 8, c));
  for (int r = 1; r <= rows; ++r) g.SetRowHeight(r, share(client.Height(), rows, 12, r));
  // The elements come after the cells, since their rectangles are taken from the column and row
  // sizes just set.
  for (int line = 0; line < kMsgDisplayLines; ++line)
    for (auto& e : g.GetShownElements(line)) g.PlaceElement(e.get());
  // Drawing comes back only now that cells and element rectangles agree.
  g.SetRedraw(TRUE, TRUE);
}

void CMessageTexts_New::SaveGrid(int set, bool resetStates) {
  CGridCtrl& g = *m_pGrid;
  CString* texts = Texts(set);
  // Bounded by the grid's real size as well: cells the grid does not have keep their stored text.
  const int cols = std::min(Columns(), g.GetColumnCount());
  for (int r = 0; r < std::min(kRows, g.GetRowCount()); ++r)
    for (int c = 0; c < cols; ++c) {
      texts[r * kStride + c] = g.GetItemText(r, c);
      // Used when another set is about to be loaded into the same cells. The marks are not stored;
      // LoadGrid derives them from the texts again.
      if (resetStates) g.SetItemState(r, c, g.GetItemState(r, c) & ~kHalfMarks);
    }
}

void CMessageTexts_New::ReadTicker(int set) {
  CControlHost& host = Host();
  // Mode 0 is character by character, 1 line by line. Only the first radio button is asked, so
  // with neither checked the mode becomes 1.
  TickerMode(set) = host.GetCheck(kIdTickerChar) ? 0 : 1;
  TickerLine(set, 0) = host.GetCheck(kIdLine1);
  TickerLine(set, 1) = host.GetCheck(kIdLine2);
  TickerLine(set, 2) = host.GetCheck(kIdLine3);
  TickerLine(set, 3) = host.GetCheck(kIdLine4);
}

void CMessageTexts_New::ShowTicker(int set) {
  CControlHost& host = Host();
  // Both radio buttons are set, so exactly one ends up checked whatever the other set left there.
  // Any mode but 0 shows as line by line.
  host.SetCheck(kIdTickerChar, TickerMode(set) == 0 ? 1 : 0);
  host.SetCheck(kIdTickerLine, TickerMode(set) == 0 ? 0 : 1);
  host.SetCheck(kIdLine1, TickerLine(set, 0));
  host.SetCheck(kIdLine2, TickerLine(set, 1));
  host.SetCheck(kIdLine3, TickerLine(set, 2));
  host.SetCheck(kIdLine4, TickerLine(set, 3));
}

void CMessageTexts_New::MoveShownTo(int group) {
  CGridCtrl& g = *m_pGrid;
  // The selection points at one of the elements destroyed below, so it has to go first.
  g.SetSelectedElement(nullptr);
  for (int line = 0; line < kMsgDisplayLines; ++line) {
    auto& stored = g.GetElementList(group, line);
    // The group is replaced, not added to. An element the user deleted from the shown lists thus
    // disappears from the stored group as well.
    stored.clear();
    for (auto& e : g.GetShownElements(line)) {
      auto clone = e->Clone();
      clone->m_bSelected = FALSE;
      stored.push_back(std::move(clone));
    }
    // The shown lists are left empty, so a caller follows with CloneGroupToShown for the set that
    // comes next.
    g.GetShownElements(line).clear();
  }
}

void CMessageTexts_New::CloneGroupToShown(int group) {
  CGridCtrl& g = *m_pGrid;
  // Dropped before the lists are cleared, as the selected element is destroyed with them.
  g.SetSelectedElement(nullptr);
  for (int line = 0; line < kMsgDisplayLines; ++line) {
    auto& shown = g.GetShownElements(line);
    shown.clear();
    // The stored group keeps its own elements. Edits on the shown copies do not reach it before
    // MoveShownTo, which is why WriteScreen takes the current set from the shown lists and the
    // other set from its group.
    for (auto& e : g.GetElementList(group, line)) {
      auto clone = e->Clone();
      clone->m_bSelected = FALSE;
      shown.push_back(std::move(clone));
    }
  }
  // The columns make room beside the lines for an element kept past a line's end, and each
  // element is placed on them.
  FitGrid();
}

int CMessageTexts_New::CountShown(int kind) const {
  // Counts the current set only, so the limits CheckLimit enforces with it hold for each set
  // apart.
  int n = 0;
  if (!m_pGrid) return 0;
  for (int line = 0; line < kMsgDisplayLines; ++line)
    for (const auto& e : m_pGrid->GetShownElements(line))
      if (e->m_nKind == kind) ++n;
  return n;
}

std::vector<const CWidget*> CMessageTexts_New::ElementsOfGroup(int group) const {
  // The pointers refer to widgets the grid's elements own and become invalid once the group is
  // cleared or refilled. The stored group is read, not the shown copies.
  std::vector<const CWidget*> out;
  if (!m_pGrid) return out;
  for (int line = 0; line < kMsgDisplayLines; ++line)
    for (const auto& e : m_pGrid->GetElementList(group, line))
      if (const CMsgGridElement* m = AsMsg(e.get())) out.push_back(&m->Widget());
  return out;
}

// ---- Notifications ---------------------------------------------------------------------------

void CMessageTexts_New::OnNotify(int id, Notify code) {
  // A notification that no case below takes goes on to the base page at the end.
  if (code == Notify::kSelChange) {
    if (id == kIdBlocks) return OnBlockListSelChange();
    // The two parameter lists act as one: a choice in one clears the other, so that
    // OnInsertParameter finds a single selection and knows which list it came from.
    if (id == kIdParams || id == kIdGeneral) {
      m_bInsertEnabled = 1;
      Host().Enable(kIdInsert, true);
      Host().SetCurSel(id == kIdParams ? kIdGeneral : kIdParams, -1);
      return;
    }
    if (id == kIdPriority) return SetModified();
  }
  // Does what the Insert button does, with the entry the double-click selected.
  if (code == Notify::kDblClick && (id == kIdParams || id == kIdGeneral)) {
    OnInsertParameter();
    return;
  }
  if (code == Notify::kClicked) {
    switch (id) {
      case kIdInsert:
        OnInsertParameter();
        return;
      // Nothing is read from these controls here. They only mark the page as changed; their values
      // are taken by DoDataExchange or ReadTicker.
      case kIdAcknowledge:
      case kIdTickerChar:
      case kIdTickerLine:
      case kIdLine1:
      case kIdLine2:
      case kIdLine3:
      case kIdLine4:
      case kIdDetails:
        return SetModified();
      default:
        break;
    }
    // The same buttons are missing on the older page, where a click falls through to the base
    // page.
    if (!m_bOlderPage) {
      switch (id) {
        case kIdSet1:
        case kIdSet2:
          return OnCharSetSelect(id);
        case kIdEnable1:
        case kIdEnable2:
          return OnCharSetEnable(id);
        case kIdBarGraph:
        case kIdScope:
        case kIdPointer:
          OnInsertBarGraph(id);
          return;
        case kIdScaleTime:
          OnInsertScaleTime();
          return;
        case kIdGraph:
          OnInsertGraph();
          return;
        case kIdIoStatus:
          OnInsertIoStatusName();
          return;
        case kIdAiFilter:
          OnInsertAiFilter(false);
          return;
        case kIdAmFilter:
          OnInsertAiFilter(true);
          return;
        case kIdSpecial:
          OnSpecialChars();
          return;
        default:
          break;
      }
    }
  }
  CBlockParamPage::OnNotify(id, code);
}

void CMessageTexts_New::OnBlockListSelChange() {
  CControlHost& host = Host();
  const int sel = host.GetCurSel(kIdBlocks);
  // Choosing the same block again leaves the parameter list and the choice in it alone.
  if (!Document() || sel == m_nLastBlockIndex) return;
  // The list is emptied below and its selection with it, so there is nothing to insert until a
  // parameter is chosen again.
  m_bInsertEnabled = 0;
  host.Enable(kIdInsert, false);
  host.ResetContent(kIdParams);
  m_nLastBlockIndex = sel;
  // The block is found from the entry's text, not from its position: the list skips blocks that
  // offer no entry, so positions do not match those in the document.
  m_pInsertBlock = sel >= 0 ? BlockOfEntry(host.GetItemText(kIdBlocks, sel)) : nullptr;
  if (!m_pInsertBlock) return;
  const int type = m_pInsertBlock->m_nType;
  // The entries stand in the order of this list, and OnInsertParameter calls it again to turn a
  // position into a parameter. An index without a name adds an empty entry, so the later positions
  // still fit.
  for (int param : GetMsgDisplayParams(type, !m_bOlderPage))
    host.AddString(kIdParams, param < static_cast<int>(g_ParameterNames.size())
                                  ? g_ParameterNames[static_cast<size_t>(param)]
                                  : CString());
}

// ---- Character sets ----------------------------------------------------------------------------

void CMessageTexts_New::OnCharSetSelect(int id) {
  const int shown = CurrentSet();
  const int wanted = id == kIdSet2 ? 1 : 0;
  // A click on the set already shown must not go further: saving and loading the same set would
  // gain nothing and mark the page as changed.
  if (wanted == shown || !m_pGrid) return;
  // The order matters. Cells, ticker and elements of the set being left are saved first, since the
  // steps below overwrite the same grid and the same controls. The elements come last, because
  // they are placed on cells that LoadGrid has sized.
  SaveGrid(shown, true);
  ReadTicker(shown);
  MoveShownTo(shown);
  LoadGrid(wanted);
  m_pGrid->SetFocusCell(1, 1);
  ShowTicker(wanted);
  CloneGroupToShown(wanted);
  CurrentSet() = wanted;
  Host().SetCheck(kIdSet1, wanted == 0 ? 1 : 0);
  Host().SetCheck(kIdSet2, wanted == 1 ? 1 : 0);
  SetModified();
}

void CMessageTexts_New::OnCharSetEnable(int id) {
  CControlHost& host = Host();
  const int set = id == kIdEnable2 ? 1 : 0;
  const int other = 1 - set;
  const int otherBox = set == 0 ? kIdEnable2 : kIdEnable1;
  const int radio = set == 0 ? kIdSet1 : kIdSet2;
  const int otherRadio = set == 0 ? kIdSet2 : kIdSet1;
  // The click has already toggled the box. With the other set off, the check is put back and the
  // page is not marked as changed.
  if (!host.GetCheck(otherBox)) {
    // At least one set stays enabled.
    host.SetCheck(id, 1);
    SetEnabled(set) = 1;
    return;
  }
  // Enabling a set only makes it selectable. The grid stays on the current set until the user
  // clicks the other radio button.
  if (host.GetCheck(id)) {
    SetEnabled(set) = 1;
    host.Enable(radio, true);
    SetModified();
    return;
  }
  const CComposedText question =
      TableText(u"The contents for this character set will be deleted.\nAre you sure?");
  // A handler in m_confirm answers in place of the message box.
  const bool yes = m_confirm ? m_confirm(question.Shown()) : AfxMessageBox(question, MB_YESNO) == IDYES;
  if (!yes) {
    // A refusal restores the box, and since nothing has been cleared yet there is nothing else to
    // undo.
    host.SetCheck(id, 1);
    return;
  }
  SetEnabled(set) = 0;
  CString* texts = Texts(set);
  // Clears all 25 * 5 = 125 cells of the layout, those past the last shown column too, so no old
  // text can reappear when the set is enabled again.
  for (int k = 0; k < kStride * kRows; ++k) texts[k] = CString();
  TickerMode(set) = 0;
  for (int line = 0; line < 4; ++line) TickerLine(set, line) = 0;
  if (m_pGrid) {
    // Only the grid's copies go. The block keeps its elements until WriteScreen replaces them at
    // OK.
    for (int line = 0; line < kMsgDisplayLines; ++line) m_pGrid->GetElementList(set, line).clear();
    if (CurrentSet() == set) {
      // The shown set goes: the grid shows the other set from its stored state.
      m_pGrid->SetSelectedElement(nullptr);
      // SaveGrid and MoveShownTo are deliberately not called as in OnCharSetSelect: they would
      // store again the very contents being deleted.
      for (int line = 0; line < kMsgDisplayLines; ++line) m_pGrid->GetShownElements(line).clear();
      host.SetCheck(radio, 0);
      host.SetCheck(otherRadio, 1);
      CurrentSet() = other;
      LoadGrid(other);
      m_pGrid->SetFocusCell(1, 1);
      ShowTicker(other);
      CloneGroupToShown(other);
    }
    // A hidden set is cleared without touching what the grid shows.
  }
  host.Enable(radio, false);
  SetModified();
}

// ---- Insertion ------------------------------------------------------------------------------------

bool CMessageTexts_New::Anchor(int* row, int* col) const {
  // Gives the cell an insertion starts at: the focus cell, or the last clicked one when the grid
  // has no valid focus. Both outputs are written even when the result is false, so the result has
  // to be tested before they are used.
  const CGridCellPos focus = m_pGrid->GetFocusCell();
  if (m_pGrid->IsValid(focus)) {
    *row = focus.row;
    *col = focus.col;
    return true;
  }
  *row = m_nLastRow;
  *col = m_nLastCol;
  return m_pGrid->IsValid(m_nLastRow, m_nLastCol);
}

bool CMessageTexts_New::PlaceNew(std::unique_ptr<CWidget> element, int lines) {
  if (!m_pGrid) return false;
  // Takes ownership of the element. On a refusal it is destroyed on return, and the grid, its
  // texts and the changed state stay as they were.
  int r = -1, c = -1;
  const bool anchored = Anchor(&r, &c);
  const MsgCellSpan span{r, c, lines, element->m_nWidth};
  bool ok = anchored;
  if (ok && m_bOlderPage) {
    // The range test comes first and guards the index: row 2 looks into list 1, while row 0 would
    // ask for list -1.
    ok = CanPlaceOlder(span, r >= 1 && r <= 4 && !m_pGrid->GetShownElements(r - 1).empty());
  } else if (ok) {
    // The newer rule needs every element on the screen and not just those of one line, because
    // some elements cover several lines.
    std::vector<MsgCellSpan> shown;
    for (int line = 0; line < kMsgDisplayLines; ++line)
      for (const auto& e : m_pGrid->GetShownElements(line))
        shown.push_back({e->m_nRow, e->m_nCol, e->GetLineCount(), e->m_nWidth});
    CGridCtrl* g = m_pGrid;
    // The rule may ask about cells outside the grid; those count as carrying no marks.
    ok = CanPlaceNewer(span, element->m_nKind, shown, [g](int row, int col) {
      return g->IsValid(row, col) ? g->GetItemState(row, col) : 0u;
    });
  }
  if (!ok) {
    Message(PlacementFailureText(m_nBlockNumber), MB_ICONEXCLAMATION);
    return false;
  }
  // Position, selection and document are filled in here for every kind, so the insert handlers
  // leave them unset.
  element->m_nRow = r;
  element->m_nCol = c;
  element->m_bSelected = 1;
  element->m_pDoc = Document();
  // The new element becomes the only selected one.
  for (int line = 0; line < kMsgDisplayLines; ++line)
    for (auto& e : m_pGrid->GetShownElements(line)) e->m_bSelected = FALSE;
  // The element is moved into the grid here and the local pointer is empty afterwards. The code
  // below therefore uses span, which was filled before.
  CGridElement* added = m_pGrid->AddElement(std::make_unique<CMsgGridElement>(std::move(element)));
  m_pGrid->SetSelectedElement(added);
  // Text under the element in its first row is removed. With width 6 at column 3 that is columns 3
  // to 8, cut off at the grid's last column.
  for (int k = c; k < c + span.width && k < m_pGrid->GetColumnCount(); ++k) {
    m_pGrid->SetItemText(r, k, CString());
    m_pGrid->SetItemState(r, k, m_pGrid->GetItemState(r, k) & ~kHalfMarks);
  }
  m_pGrid->Refresh();
  SetModified();
  return true;
}

bool CMessageTexts_New::CanDropElement(CGridCtrl*, const CGridElement& element, int row, int col) {
  // The newer page adds no check of its own to a drop.
  if (!m_pGrid || !m_bOlderPage) return true;
  // The older display shows one element a line: a line that holds another takes none.
  bool lineTaken = false;
  // The dragged element itself does not count, or it could not be moved along its own line.
  if (row >= 1 && row <= kMsgDisplayLines)
    for (const auto& e : m_pGrid->GetShownElements(row - 1)) lineTaken = lineTaken || e.get() != &element;
  if (CanPlaceOlder(MsgCellSpan{row, col, 1, element.m_nWidth}, lineTaken)) return true;
  Message(PlacementFailureText(m_nBlockNumber), MB_ICONEXCLAMATION);
  return false;
}

bool CMessageTexts_New::OnInsertParameter() {
  if (!m_pGrid || !Document()) return false;
  CControlHost& host = Host();
  CBlockObj* block = nullptr;
  int param = -1;
  // The general list is asked first. Its entries belong to the message text block itself, those of
  // the other list to the block chosen in the block list.
  int position = host.GetCurSel(kIdGeneral);
  if (position >= 0) {
    block = Block();
    if (const MsgParamRow* row = FindMsgParamRow(CBlockMSGTEXT::kTypeCode);
        row && position < static_cast<int>(row->display.size()))
      param = row->display[static_cast<size_t>(position)];
  } else if ((position = host.GetCurSel(kIdParams)) >= 0) {
    block = m_pInsertBlock;
    if (block) {
      // Asked with the same arguments as when the list was filled, so the position means the same
      // parameter.
      const std::vector<int> params = GetMsgDisplayParams(block->m_nType, !m_bOlderPage);
      if (position < static_cast<int>(params.size())) param = params[static_cast<size_t>(position)];
    }
  }
  // Without a selection, or with a position that names no parameter, nothing is inserted and no
  // message appears.
  if (!block || param < 0) return false;
  auto element = std::make_unique<CWidget>(0, 0, 0, 0, MsgElementColor(position));
  element->m_pBlock = block;
  element->m_nNumber = block->m_nNumber;
  element->m_nParam = param;
  // The position in the list doubles as the element's kind, and MsgElementColor above takes its
  // colour from the same number.
  element->m_nKind = position;
  element->m_nWidth = GetParamDisplayWidth(param);
  // Derived from the fields set above, so it has to come after them.
  element->m_strLabel = MsgEditorLabel(*element);
  return PlaceNew(std::move(element), 1);
}

bool CMessageTexts_New::CheckLimit(int kind) const {
  // A limit of 0 or less means the kind is not limited. With a limit of 4, four shown elements
  // refuse the fifth.
  if (const int max = MaxElementsPerSet(kind); max > 0 && CountShown(kind) >= max) {
    Message(ElementLimitText(kind), MB_ICONINFORMATION);
    return false;
  }
  return true;
}

bool CMessageTexts_New::OnInsertBarGraph(int buttonId) {
  if (!OffersGraphicElements() || !Document() || !m_pGrid) return false;
  // Any button other than the two named inserts a bar graph.
  const int kind = buttonId == kIdScope     ? MSGELEM_SCOPE
                   : buttonId == kIdPointer ? MSGELEM_POINTER
                                            : MSGELEM_BARGRAPH;
  // Asked before the dialog opens, because without such a block its list would be empty and there
  // would be nothing to confirm.
  if (!DocumentHasActualValueBlock(*Document())) {
    Message(TableText(u"No block contains actual value in the circuit program"), MB_ICONSTOP);
    return false;
  }
  if (!CheckLimit(kind)) return false;
  CBarGraphDlg dlg;
  dlg.m_pDoc = Document();
  dlg.m_nKind = kind;
  // A scope starts with the program's scope time, which its dialog shows but does not change.
  if (kind == MSGELEM_SCOPE) dlg.m_nSize = Document()->m_nScopeTime;
  if (RunPageDialog(dlg) != IDOK) return false;
  // The dialog hands back a number, so the block is looked up again and the insertion ends quietly
  // if there is none.
  CBlockObj* block = Document()->FindBlockByNumber(dlg.m_nBlockNumber);
  const int param = dlg.ChosenParam();
  if (!block || param < 0) return false;
  auto element = std::make_unique<CWidget>(0, 0, 0, 0, MsgElementColor(kind));
  element->m_nKind = kind;
  element->m_nNumber = block->m_nNumber;
  element->m_pBlock = block;
  element->m_nParam = param;
  // A bar is as wide as the length chosen, while scope and pointer have a fixed width. The size
  // also goes into m_nOption: a bar of length 8 has both fields at 8, and a scope keeps its time
  // there.
  element->m_nWidth = kind == MSGELEM_BARGRAPH ? dlg.m_nSize : kMsgGraphicWidth;
  element->m_strLabel = MsgEditorLabel(*element);
  element->m_nOption = dlg.m_nSize;
  element->m_nMin = dlg.m_nMinValue;
  element->m_nMax = dlg.m_nMaxValue;
  // The position in the value list is kept so that EditElement can open the dialog on the same
  // value.
  element->m_nValueIndex = dlg.m_nValueIndex;
  return PlaceNew(std::move(element), MsgElementLines(kind));
}

bool CMessageTexts_New::OnInsertScaleTime() {
  if (!OffersGraphicElements() || !Document() || !m_pGrid) return false;
  if (!DocumentHasActualValueBlock(*Document())) {
    Message(TableText(u"No block contains actual value in the circuit program"), MB_ICONSTOP);
    return false;
  }
  if (!CheckLimit(MSGELEM_SCALETIME)) return false;
  CScaleTimeDlg dlg;
  dlg.m_pDoc = Document();
  if (RunPageDialog(dlg) != IDOK) return false;
  CBlockObj* block = Document()->FindBlockByNumber(dlg.m_nBlockNumber);
  const int param = dlg.ChosenParam();
  if (!block || param < 0) return false;
  auto element = std::make_unique<CWidget>(0, 0, 0, 0, MsgElementColor(MSGELEM_SCALETIME));
  element->m_nKind = MSGELEM_SCALETIME;
  element->m_nNumber = block->m_nNumber;
  element->m_pBlock = block;
  element->m_nParam = param;
  element->m_nWidth = kMsgScaleTimeWidth;
  element->m_strLabel = MsgEditorLabel(*element);
  // For this kind m_nOption holds the time base, 0 to 3 for hours, minutes, seconds and 10 ms.
  element->m_nOption = dlg.m_nTimeBase;
  element->m_nValueIndex = dlg.m_nValueIndex;
  return PlaceNew(std::move(element), 1);
}

bool CMessageTexts_New::OnInsertGraph() {
  if (!OffersGraphicElements() || !m_pGrid) return false;
  if (!CheckLimit(MSGELEM_GRAPH)) return false;
  CGraphDlg dlg;
  if (RunPageDialog(dlg) != IDOK) return false;
  // A graph watches nothing: it gets no block, number, parameter or label, only the number of its
  // picture in m_nOption.
  auto element = std::make_unique<CWidget>(0, 0, 0, 0, MsgElementColor(MSGELEM_GRAPH));
  element->m_nKind = MSGELEM_GRAPH;
  element->m_nWidth = kMsgGraphicWidth;
  element->m_nOption = dlg.m_nGraphIndex;
  return PlaceNew(std::move(element), MsgElementLines(MSGELEM_GRAPH));
}

bool CMessageTexts_New::OnInsertIoStatusName() {
  if (!OffersGraphicElements() || !Document() || !m_pGrid) return false;
  CIOSN dlg;
  dlg.m_pDoc = Document();
  // A new element starts with OFF and ON as its names; when an existing one is edited, its own
  // names are loaded instead.
  dlg.PresetNames();
  if (RunPageDialog(dlg) != IDOK) return false;
  // May be null for an operand that has no block with this number. The element is inserted all the
  // same, with its number and the width set below.
  CBlockObj* block = Document()->FindBlockByNumber(dlg.m_nNumber);
  auto element = std::make_unique<CWidget>(0, 0, 0, 0, MsgElementColor(MSGELEM_IOSTATUS));
  element->m_nKind = MSGELEM_IOSTATUS;
  element->m_nNumber = dlg.m_nNumber;
  element->m_pBlock = block;
  element->m_nWidth = kMsgIoStatusNameWidth;
  if (block) {
    if (const int first = GetMsgFirstParam(block->m_nType); first >= 0) {
      element->m_nParam = first;
      // Blocks of type class 2 keep the width of a status name; the others take the width of their
      // first parameter.
      if (CZaradDoc::GetTypeClass(static_cast<UINT>(block->m_nType)) != 2)
        element->m_nWidth = GetParamDisplayWidth(element->m_nParam);
    }
  }
  element->m_strLabel = MsgEditorLabel(*element);
  // Row 0 and column 0 are the dialog grid's headers, so just the 2 x 8 name cells are copied:
  // cell (1, 1) is entry 1 * 9 + 1 = 10, cell (2, 8) entry 26.
  for (int r = 1; r < CIOSN::kRows; ++r)
    for (int c = 1; c < CIOSN::kCols; ++c) element->m_strCell[r][c] = dlg.m_strNames[r * CIOSN::kCols + c];
  return PlaceNew(std::move(element), 1);
}

bool CMessageTexts_New::OnInsertAiFilter(bool analogFlag) {
  if (!OffersGraphicElements() || !Document() || !m_pGrid) return false;
  const int mode = analogFlag ? 1 : 0;
  // With no operand to offer the dialog would open on an empty list, so the user is told instead.
  if (CAIFilterDlg::OperandsOf(*Document(), mode).empty()) {
    Message(TableText(analogFlag ? u"No AM in the circuit program" : u"No AI in the circuit program"),
            MB_ICONSTOP);
    return false;
  }
  CAIFilterDlg dlg;
  dlg.m_pDoc = Document();
  dlg.m_nMode = mode;
  if (RunPageDialog(dlg) != IDOK) return false;
  CBlockObj* block = Document()->FindBlockByNumber(dlg.m_nResult);
  // Without a block the operand number decides the type: 4288 and above gives 610, anything below
  // gives 608. The type is needed only to find the first parameter.
  const int type = block ? block->m_nType : (dlg.m_nResult >= 4288 ? 610 : 608);
  const int first = GetMsgFirstParam(type);
  if (first < 0) return false;
  auto element = std::make_unique<CWidget>(0, 0, 0, 0, MsgElementColor(0));
  // Kind 0 makes this an ordinary parameter element, the same as the first entry of a parameter
  // list inserts, and no limit is checked for it.
  element->m_nKind = 0;
  element->m_pBlock = block;
  element->m_nNumber = block ? block->m_nNumber : dlg.m_nResult;
  element->m_nParam = first;
  element->m_nWidth = GetParamDisplayWidth(element->m_nParam);
  element->m_strLabel = MsgEditorLabel(*element);
  return PlaceNew(std::move(element), 1);
}

// Each is a single UTF-16 unit, which is what InsertSpecialChar takes and puts into one cell.
const char16_t CMessageTexts_New::kSpecialChars[10] = {u'\u20AC', u'\u2109', u'\u2103', u'\u25BA', u'\u25C4',
                                                       u'\u25BC', u'\u25B2', u'\u00B1', u'\u2551', u'\u25A0'};

void CMessageTexts_New::OnSpecialChars() {
  if (SpecialCharsOpen()) return;
  // Set before the window is opened, because InsertSpecialChar ignores characters while the
  // selection is not open.
  m_bSpecialOpen = true;
  if (m_specialChars.open) m_specialChars.open();
}

bool CMessageTexts_New::InsertSpecialChar(char16_t ch) {
  if (!SpecialCharsOpen()) return false;
  bool written = false;
  int r = -1, c = -1;
  // A character goes only into a free display cell: not into a header, under an element or onto
  // one half of a double-width character, whose other half would be left behind. The value 0
  // writes nothing and just closes.
  if (ch != 0 && m_pGrid && Anchor(&r, &c) && !m_pGrid->IsCellFixed(r, c) &&
      m_pGrid->FindElementCovering(r, c) == nullptr && !(m_pGrid->GetItemState(r, c) & kHalfMarks)) {
    m_pGrid->SetItemText(r, c, CString(std::u16string(1, ch)));
    m_pGrid->RedrawCell(r, c);
    SetModified();
    written = true;
  }
  // The selection closes whether or not the character was written; the result tells which.
  m_bSpecialOpen = false;
  if (m_specialChars.close) m_specialChars.close();
  return written;
}

// ---- OK ------------------------------------------------------------------------------------------

void CMessageTexts_New::OnOK() {
  // DoDataExchange does not cover the grid, so its cells and elements are written separately by
  // WriteScreen.
  CBlockParamPage::OnOK();
  WriteScreen();
}

void CMessageTexts_New::WriteScreen() {
  if (!m_pGrid) return;
  CGridCtrl& g = *m_pGrid;
  // The selected element may be among those erased below.
  g.SetSelectedElement(nullptr);
  // Elements dropped onto the hidden header row or column go (one a file keeps there, not
  // moved, stays as it is).
  for (int line = 0; line < kMsgDisplayLines; ++line)
    std::erase_if(g.GetShownElements(line), [](const auto& e) {
      // An element of another class cannot be one a file keeps, so outside the display cells it is
      // always removed.
      const CMsgGridElement* m = AsMsg(e.get());
      return (e->m_nRow <= 0 || e->m_nCol <= 0) && !(m && m->IsAsKept());
    });
  const int shown = m_bOlderPage ? 0 : (CurrentSet() == 1 ? 1 : 0);
  // The display cells of the shown set (the older page keeps its header cells too).
  CString* texts = Texts(shown);
  const int from = m_bOlderPage ? 0 : 1;
  for (int r = from; r < kRows; ++r)
    for (int c = from; c < Columns(); ++c) texts[r * kStride + c] = g.GetItemText(r, c);
  if (CBlockMSGTEXT* block = Block()) {
    // The older editor shows no element that names no block: those stay where they are in
    // their line's list, and the shown ones take the other places in order.
    auto exportList = [older = m_bOlderPage](const CGridCtrl::ElementList& list,
                                             CBlockMSGTEXT::ElementList& target) {
      // On the older page, a target of A (no block), B and a grid list of X, Y gives A, X, Y: A
      // keeps its place, X takes B's, and Y follows at the end. If the list is shorter, the places
      // left over close up. On the newer page the result is simply the grid's list in order.
      CBlockMSGTEXT::ElementList written;
      auto next = list.begin();
      // Adds the next message element and moves on; at the end of the list it adds nothing.
      const auto exportNext = [&] {
        for (; next != list.end(); ++next)
          if (const CMsgGridElement* m = AsMsg(next->get())) {
            written.push_back(m->Export());
            ++next;
            return;
          }
      };
      for (auto& w : target) {
        if (older && w->m_pBlock == nullptr)
          written.push_back(std::move(w));
        else
          exportNext();
      }
      while (next != list.end()) exportNext();
      // The block's former widgets are destroyed here, so no pointer to one may be held across OK.
      target = std::move(written);
    };
    for (int line = 0; line < kMsgDisplayLines; ++line) {
      // The current set comes from the shown lists, which hold the latest edits; the set not shown
      // comes from the group that MoveShownTo or OnInitDialog filled.
      exportList(g.GetShownElements(line), *block->Elements(shown, line));
      if (!m_bOlderPage) exportList(g.GetElementList(1 - shown, line), *block->Elements(1 - shown, line));
    }
  }
  // Only the shown set's ticker is in the controls. The other set's was read when the user
  // switched away from it.
  if (!m_bOlderPage) ReadTicker(shown);
}

// ---- The grid's host --------------------------------------------------------------------------------

LRESULT CMessageTexts_New::OnGridNotify(CGridCtrl*, int code, int, int) {
  if (code == LVN_ENDLABELEDITW) SetModified();
  return 0;
}

void CMessageTexts_New::OnGridCommand(CGridCtrl* grid) {
  const CGridCellPos focus = grid->GetFocusCell();
  // Keeps the last valid focus as the fallback for Anchor; an invalid one does not overwrite it.
  if (grid->IsValid(focus)) SetLastClickedCell(focus.row, focus.col);
}

int CMessageTexts_New::GetWantedCharClass(CGridCtrl*) {
  if (m_bOlderPage || !Document()) return 0;
  // Each set has its own character set in the document, so the wanted class changes when the user
  // switches sets.
  return WantedCharClassOf(CurrentSet() == 1 ? Document()->m_nCharSet2 : Document()->m_nCharSet1);
}

int CMessageTexts_New::GetCharClass(UINT ch) {
  // The leading colons are needed: without them the method would call itself without end.
  return ::GetCharClass(ch);
}

// Draws in layers: the base's drawing, then the widget, then the cross, which has to come last to
// stay visible. An element of another class gets the base's drawing only.
void CMessageTexts_New::DrawElement(CGridCtrl* grid, CDC* dc, const CGridElement& element, bool selected) {
  // The rectangle follows the cells (the grid may have been resized since).
  auto& placed = const_cast<CGridElement&>(element);
  grid->PlaceElement(&placed);
  CGridHost::DrawElement(grid, dc, element, selected);
  bool tooNarrow = false;
  if (CMsgGridElement* m = AsMsg(&placed)) {
    CWidget& w = m->Widget();
    if (selected)
      w.DrawSelected(nullptr, dc, TRUE);
    else
      w.Draw(nullptr, dc, TRUE);
    tooNarrow = IsMsgElementTooNarrowToShow(w, !m_bOlderPage);
  }
  // Past the line's end, or held narrower than a column, the device does not show it:
  // crossed out where the editor draws it (beside the line, or over the column it starts in).
  if (grid->IsPastLineEnd(element) || tooNarrow) DrawNotShownMark(dc, element.m_rect);
}

// True tells the grid that the element changed, with the last column and width to place it by in
// edit; false means there is nothing to apply. The dialogs given the element write its block and
// parameter into it on OK, and the cases below copy the remaining fields.
bool CMessageTexts_New::EditElement(CGridCtrl*, CGridElement* element, ElementEdit* edit) {
  CMsgGridElement* m = AsMsg(element);
  if (!m || m_bOlderPage || !Document()) return false;
  CWidget& w = m->Widget();
  // An element a file kept another width than its kind's takes its kind's once its dialog
  // is confirmed, where that fits: what the device shows of it.
  const auto takeKindsWidth = [&](int width) {
    // The width is only proposed through edit, and w keeps its own, since whether the new one fits
    // is decided afterwards.
    if (w.m_nWidth == width) return;
    edit->lastCol = LastColumnOf(w.m_nCol, width);
    edit->newWidth = width;
  };
  // The element as its dialog finds it. A dialog confirmed with nothing changed leaves it as
  // it was, its words too (the editor draws its own whatever words the element keeps), and
  // the screen around it; a change changes the fields the user changed (and what derives
  // from them: the editor's words where its block or parameter changed) and places the
  // element as the editor places it.
  CWidget before;
  // Copied before a dialog opens, because the dialog writes into w on OK and the comparison needs
  // the former state.
  w.CopyTo(&before);
  const auto changed = [&] {
    // To be called after newWidth is set: a change of width alone counts as a change too. A
    // negative newWidth means none was proposed, and the element's own width is compared.
    return MsgLabelAfterEdit(w, before, edit->newWidth >= 0 ? edit->newWidth : w.m_nWidth);
  };
  switch (w.m_nKind) {
    case MSGELEM_BARGRAPH:
    case MSGELEM_SCOPE:
    case MSGELEM_POINTER: {
      CBarGraphDlg dlg;
      dlg.m_pDoc = Document();
      dlg.m_pElement = &w;
      dlg.m_nKind = w.m_nKind;
      dlg.m_nValueIndex = w.m_nValueIndex;
      dlg.m_nMinValue = w.m_nMin;
      dlg.m_nMaxValue = w.m_nMax;
      // (A scope's own time, which its dialog shows.)
      dlg.m_nSize = w.m_nKind == MSGELEM_BARGRAPH ? w.m_nWidth : w.m_nOption;
      if (RunPageDialog(dlg) != IDOK) return false;
      w.m_nValueIndex = dlg.m_nValueIndex;
      w.m_nMin = dlg.m_nMinValue;
      w.m_nMax = dlg.m_nMaxValue;
      if (w.m_nKind == MSGELEM_BARGRAPH) {
        // A bar's width is its length, so it follows the dialog and not a width fixed for the
        // kind.
        edit->lastCol = LastColumnOf(w.m_nCol, dlg.m_nSize);
        edit->newWidth = dlg.m_nSize;
      } else {
        takeKindsWidth(kMsgGraphicWidth);
      }
      // An OK that changed nothing ends like Cancel. The stored length follows only after this
      // test, and only when it differs: a bar opened at 6 and set to 9 gets m_nOption 9, while an
      // untouched one keeps the value it had. The test misses nothing by that, as the new length
      // already counts through newWidth.
      if (!changed()) return false;
      // A bar's new length is kept beside its width too (its record keeps the width).
      if (w.m_nKind == MSGELEM_BARGRAPH && dlg.m_nSize != before.m_nWidth) w.m_nOption = dlg.m_nSize;
      SetModified();
      return true;
    }
    case MSGELEM_SCALETIME: {
      CScaleTimeDlg dlg;
      dlg.m_pDoc = Document();
      dlg.m_pElement = &w;
      dlg.m_nValueIndex = w.m_nValueIndex;
      dlg.m_nTimeBase = w.m_nOption;
      if (RunPageDialog(dlg) != IDOK) return false;
      w.m_nOption = dlg.m_nTimeBase;
      w.m_nValueIndex = dlg.m_nValueIndex;
      edit->lastCol = element->GetLastCol();  // the placement check covers its whole span
      takeKindsWidth(kMsgScaleTimeWidth);
      if (!changed()) return false;
      SetModified();
      return true;
    }
    case MSGELEM_IOSTATUS: {
      CIOSN dlg;
      dlg.m_pDoc = Document();
      dlg.m_pElement = &w;
      for (int r = 0; r < CIOSN::kRows; ++r)
        for (int c = 0; c < CIOSN::kCols; ++c) dlg.m_strNames[r * CIOSN::kCols + c] = w.m_strCell[r][c];
      if (RunPageDialog(dlg) != IDOK) return false;
      // Only the name cells come back; the header cells, passed in above, are left as they are.
      for (int r = 1; r < CIOSN::kRows; ++r)
        for (int c = 1; c < CIOSN::kCols; ++c) w.m_strCell[r][c] = dlg.m_strNames[r * CIOSN::kCols + c];
      edit->lastCol = element->GetLastCol();
      takeKindsWidth(kMsgIoStatusNameWidth);
      // (The dialog may have chosen an operand of another type: the editor's words name it.)
      if (!changed()) return false;
      SetModified();
      return true;
    }
    case MSGELEM_GRAPH: {
      CGraphDlg dlg;
      dlg.m_bEditing = 1;
      // The dialog is not given the element, as a graph has no block or parameter to write; its
      // picture number is the one value exchanged.
      dlg.m_nGraphIndex = w.m_nOption;
      if (RunPageDialog(dlg) != IDOK) return false;
      w.m_nOption = dlg.m_nGraphIndex;
      takeKindsWidth(kMsgGraphicWidth);
      if (!changed()) return false;
      SetModified();
      return true;
    }
    default:
      // Other kinds, such as plain parameters, have no dialog to open here and stay unchanged.
      return false;
  }
}
