// CGridCtrl: selection, clipboard text, and drag and drop of text and of
// message-text elements.
#include <unistd.h>

#include <cstring>

#include "controls/grid_ctrl.h"
#include "platform/composed_text.h"
#include "platform/message_sink.h"

// The layout is shared with Unpack: the source grid's id at byte 0, offsetX at 8, offsetY at 12
// and the colour at 16, in the machine's own byte order. Change both methods together.
std::vector<BYTE> WidgetDragData::Pack() const {
  std::vector<BYTE> bytes(kSize, 0);
  std::memcpy(bytes.data(), &sourceGrid, 8);
  std::memcpy(bytes.data() + 8, &offsetX, 4);
  std::memcpy(bytes.data() + 12, &offsetY, 4);
  std::memcpy(bytes.data() + 16, &color, 4);
  return bytes;
}

// Data shorter than kSize is rejected before any byte is read; extra bytes at the end are ignored.
std::optional<WidgetDragData> WidgetDragData::Unpack(const std::vector<BYTE>& bytes) {
  if (bytes.size() < kSize) return std::nullopt;
  WidgetDragData d;
  std::memcpy(&d.sourceGrid, bytes.data(), 8);
  std::memcpy(&d.offsetX, bytes.data() + 8, 4);
  std::memcpy(&d.offsetY, bytes.data() + 12, 4);
  std::memcpy(&d.color, bytes.data() + 16, 4);
  return d;
}

namespace {

// An id of a grid that differs between processes too.
std::uint64_t DragSourceId(std::uint64_t instance) {
  // The process id fills the upper 32 bits, the low half of the instance number the lower ones:
  // process 5 with instance 3 gives 0x0000000500000003.
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(getpid())) << 32) | (instance & 0xFFFFFFFFu);
}

}  // namespace

// ---- Selection -----------------------------------------------------------------

void CGridCtrl::SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, BOOL forceRepaint,
                                 BOOL selectCells) {
  if (!m_bEnableSelection) return;
  if (m_pWindow) m_pWindow->SetCursor(GridCursor::kWait);
  // A forced repaint draws straight through a paint DC, which is released at the end; otherwise
  // the cells are just invalidated.
  CDC* dc = forceRepaint && m_pWindow ? m_pWindow->GetPaintDC() : nullptr;
  auto redraw = [&](int r, int c) {
    if (dc) {
      RedrawCell(r, c, dc);
    } else {
      InvalidateCellRect(r, c);
    }
  };
  // Raises indexes in the fixed rows to the first scrollable row: with 1 fixed row, 0 becomes 1.
  // Negative values are left alone, since ResetSelectedRange passes -1 to mean no range.
  if (minRow >= 0 && minRow < m_nFixedRows) minRow = m_nFixedRows;
  if (maxRow >= 0 && maxRow < m_nFixedRows) maxRow = m_nFixedRows;
  if (!m_bAllowSelectInFixedCol) {
    if (minCol >= 0 && minCol < m_nFixedCols) minCol = m_nFixedCols;
    if (maxCol >= 0 && maxCol < m_nFixedCols) maxCol = m_nFixedCols;
  }
  const CGridCellSpan range(minRow, minCol, maxRow, maxCol);
  bool done = false;
  if (selectCells) {
    // Cells that are no longer in the grid leave the map at once. Those outside the new range, or
    // all of them if that range is invalid, lose their state and are redrawn here; the next loop
    // removes them. In virtual mode the cell's own state is not touched.
    for (auto it = m_SelectedCellMap.begin(); it != m_SelectedCellMap.end();) {
      const CGridCellPos cell = it->second;
      if (!IsValid(cell)) {
        it = m_SelectedCellMap.erase(it);
        continue;
      }
      ++it;
      if (!range.InRange(cell.row, cell.col) || !range.IsValid()) {
        if (CGridCellBase* c = GetCell(cell.row, cell.col); c && !m_bVirtualMode)
          c->SetState(c->GetState() & ~GVIS_SELECTED);
        redraw(cell.row, cell.col);
      }
    }
    // Remove the deselected cells from the map.
    for (auto it = m_SelectedCellMap.begin(); it != m_SelectedCellMap.end();) {
      if (!range.IsValid() || !range.InRange(it->second.row, it->second.col)) {
        it = m_SelectedCellMap.erase(it);
      } else {
        ++it;
      }
    }
    // Selects the cells of m_PrevSelectedCellMap again, so that a new range adds to them. A list
    // with single row selection skips this. A negative minRow ends the work here: the old
    // selection is cleared and nothing is added.
    if (!(m_bListMode && m_bSingleRowSelection)) {
      if (minRow < 0) {
        done = true;
      } else if (minCol >= 0 && maxRow >= 0 && maxCol >= 0) {
        for (const auto& [key, cell] : m_PrevSelectedCellMap) {
          if (!IsValid(cell)) continue;
          SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) | GVIS_SELECTED);
          redraw(cell.row, cell.col);
        }
      }
    }
  }
  if (!done && IsValid(range)) {
    for (int r = minRow; r <= maxRow; ++r)
      for (int c = minCol; c <= maxCol; ++c) {
        const bool selected = IsCellSelected(r, c) != 0;
        if (selected == (selectCells != 0)) continue;
        const UINT state = GetItemState(r, c);
        SetItemState(r, c, selectCells ? (state | GVIS_SELECTED) : (state & ~GVIS_SELECTED));
        redraw(r, c);
      }
  }
  if (dc) m_pWindow->ReleasePaintDC(dc);
  if (m_pWindow) m_pWindow->SetCursor(GridCursor::kArrow);
}

// Gives the smallest rectangle around the selected cells, which may hold unselected ones too:
// cells (2, 1) and (4, 3) give rows 2 to 4 and columns 1 to 3. The start values lie outside the
// grid, so the first cell replaces them; with no selection they remain, and callers find that out
// through IsValid.
CGridCellSpan CGridCtrl::GetSelectedCellRange() const {
  CGridCellSpan span(m_nRows, m_nCols, -1, -1);
  for (const auto& [key, cell] : m_SelectedCellMap) {
    span.minRow = std::min(span.minRow, cell.row);
    span.minCol = std::min(span.minCol, cell.col);
    span.maxRow = std::max(span.maxRow, cell.row);
    span.maxCol = std::max(span.maxCol, cell.col);
  }
  return span;
}

// m_PrevSelectedCellMap is emptied too, or a later SetSelectedRange could select its cells again.
// The focus is cleared even when selection is switched off.
void CGridCtrl::ResetSelectedRange() {
  m_PrevSelectedCellMap.clear();
  SetSelectedRange(-1, -1, -1, -1, FALSE, TRUE);
  SetFocusCell(-1, -1);
}

void CGridCtrl::SelectAllCells() {
  if (!m_bEnableSelection) return;
  SetSelectedRange(m_nFixedRows, m_nFixedCols, m_nRows - 1, m_nCols - 1, FALSE, TRUE);
}

// Selects from the column where the selection started to the given one, in either direction: start
// 5 and cell 2 give columns 2 to 5. With m_bSingleColSelection the start is not used.
void CGridCtrl::SelectColumns(CGridCellPos cell, BOOL forceRedraw, BOOL select) {
  if (!m_bEnableSelection || cell.col < m_nFixedCols || !IsValid(cell)) return;
  if (m_bSingleColSelection) {
    SetSelectedRange(m_nFixedRows, cell.col, m_nRows - 1, cell.col, forceRedraw, select);
  } else {
    SetSelectedRange(m_nFixedRows, std::min(m_SelectionStartCell.col, cell.col), m_nRows - 1,
                     std::max(m_SelectionStartCell.col, cell.col), forceRedraw, select);
  }
}

// Rows begin at column 0 when fixed columns may be selected, otherwise at the first scrollable
// column. They run from m_SelectionStartCell to the cell, except in a list with single row
// selection, which takes the cell's row alone.
void CGridCtrl::SelectRows(CGridCellPos cell, BOOL forceRedraw, BOOL select) {
  if (!m_bEnableSelection || cell.row < m_nFixedRows || !IsValid(cell)) return;
  const int firstCol = m_bAllowSelectInFixedCol ? 0 : m_nFixedCols;
  if (m_bListMode && m_bSingleRowSelection) {
    SetSelectedRange(cell.row, firstCol, cell.row, m_nCols - 1, forceRedraw, select);
  } else {
    SetSelectedRange(std::min(m_SelectionStartCell.row, cell.row), firstCol,
                     std::max(m_SelectionStartCell.row, cell.row), m_nCols - 1, forceRedraw, select);
  }
}

// m_SelectionStartCell and the given cell are opposite corners of the rectangle; min and max put
// them in order whichever way the mouse went.
void CGridCtrl::SelectCells(CGridCellPos cell, BOOL forceRedraw, BOOL select) {
  if (!m_bEnableSelection || !IsValid(cell) || IsCellFixed(cell.row, cell.col)) return;
  const CGridCellPos a = m_SelectionStartCell;
  SetSelectedRange(std::min(a.row, cell.row), std::min(a.col, cell.col), std::max(a.row, cell.row),
                   std::max(a.col, cell.col), forceRedraw, select);
}

void CGridCtrl::OnSelecting(const CGridCellPos& cell) {
  switch (m_MouseMode) {
    case MOUSE_SELECT_ALL:
      SelectAllCells();
      break;
    case MOUSE_SELECT_COL:
      SelectColumns(cell, FALSE, TRUE);
      break;
    case MOUSE_SELECT_ROW:
      SelectRows(cell, FALSE, TRUE);
      break;
    case MOUSE_SELECT_CELLS:
      SelectCells(cell, FALSE, TRUE);
      break;
    default:
      break;
  }
}

// Changes a cell as an edit by the user would: the cell must be editable, and a negative answer
// from the parent stops the change. Unchanged text is not stored, though the parent has been asked
// by then.
void CGridCtrl::SetItemTextNotify(int row, int col, const CString& text) {
  if (!IsCellEditable(row, col)) return;
  if (SendMessageToParent(row, col, LVN_BEGINLABELEDITW) < 0) return;
  const CString old = GetItemText(row, col);
  if (text != old) StoreEditedText(row, col, text, old);
}

// ---- Clipboard -----------------------------------------------------------------

void CGridCtrl::CutSelectedText() {
  if (!m_bEditable) return;
  // Walks a copy, because clearing a cell notifies the parent and sets states, and the loop must
  // not depend on m_SelectedCellMap staying the same meanwhile.
  const auto selected = m_SelectedCellMap;
  for (const auto& [key, cell] : selected) {
    SetItemTextNotify(cell.row, cell.col, CString());
    const UINT state = GetItemState(cell.row, cell.col);
    // An emptied cell is no longer half of a wide character. If the mark stayed, PasteCell would
    // still treat it as one.
    if (state & GVIS_WIDELEFT) {
      SetItemState(cell.row, cell.col, state & ~GVIS_WIDELEFT);
    } else if (state & GVIS_WIDERIGHT) {
      SetItemState(cell.row, cell.col, state & ~GVIS_WIDERIGHT);
    }
  }
}

bool CGridCtrl::ElementTouchesRow(int row, const CGridCellSpan& span) const {
  // Rows 1 to 4 have their elements in lists 0 to 3; other rows have no list.
  if (row < 1 || row > 4) return false;
  for (const auto& element : m_arWidgetLists[2][static_cast<size_t>(row - 1)]) {
    const int first = element->m_nCol;
    const int last = element->GetLastCol();
    if ((first >= span.minCol && first <= span.maxCol) || (last >= span.minCol && last <= span.maxCol))
      return true;
  }
  return false;
}

std::optional<CGridDataObject> CGridCtrl::CopyTextFromGrid() {
  const CGridCellSpan range = GetSelectedCellRange();
  if (!IsValid(range)) return std::nullopt;
  if (m_pSelectedWidget != nullptr) {
    for (int r = range.minRow; r <= range.maxRow; ++r) {
      if (ElementTouchesRow(r, range)) {
        AfxMessageBox(TableText(u"Copy/paste of parameters is not supported."), MB_ICONEXCLAMATION);
        return std::nullopt;
      }
    }
  }
  // In virtual mode the parent is told which cells are about to be read; an empty span follows
  // when the reading is done.
  if (m_bVirtualMode) SendCacheHintToParent(range);
  std::u16string text;
  for (int r = range.minRow; r <= range.maxRow; ++r) {
    if (GetRowHeight(r) <= 0) continue;
    for (int c = range.minCol; c <= range.maxCol; ++c) {
      if (GetColumnWidth(c) <= 0) continue;
      // An unselected cell inside the rectangle gives an empty field, which keeps the later fields
      // in their columns. Two rows of two with the top right cell unselected give A, tab, CR LF,
      // C, tab, D and the closing zero.
      if (IsCellSelected(r, c)) text += GetItemText(r, c).str();
      if (c != range.maxCol) text += u'\t';
    }
    if (r != range.maxRow) text += u"\r\n";
  }
  text += u'\0';
  if (m_bVirtualMode) SendCacheHintToParent(CGridCellSpan());
  CGridDataObject data;
  data.text = std::move(text);
  return data;
}

// Puts one field or character into one cell. On kFail the caller clears the selection and gives
// up, on kLeftHalf it stops where it is, on kNone it goes on. wide reports that the character took
// the next cell as well, and range grows to cover what was written.
CGridCtrl::PasteStop CGridCtrl::PasteCell(int row, int col, const CString& t, bool* wide,
                                          CGridCellSpan* range) {
  *wide = false;
  const bool high = !t.IsEmpty() && t.GetAt(0) >= 0x80;
  if (FindElementCovering(row, col) != nullptr) return PasteStop::kFail;
  // A character from 0x80 up may need two cells, so the next one must be free of elements too.
  if (high && FindElementCovering(row, col + 1) != nullptr) return PasteStop::kFail;
  static constexpr char16_t kSpecial[] = {0x20AC, 0x2109, 0x00B0, 0x25BA, 0x25C4, 0x25BC, 0x25B2, 0x00B1};
  // A single symbol from the table skips the class check below and takes one cell, although its
  // code is 0x80 or more.
  const bool special = t.GetLength() == 1 &&
                       std::find(std::begin(kSpecial), std::end(kSpecial), t.GetAt(0)) != std::end(kSpecial);
  const UINT state = GetItemState(row, col);
  if (high && !special) {
    const int wanted = WantedCharClass();
    const int cls = m_pHost ? m_pHost->GetCharClass(t.GetAt(0)) : 0;
    // kAnyCharClass lets every class through; otherwise the wanted class must be positive and
    // equal to the character's. Without a host the character's class is 0, which matches no
    // positive one.
    if (wanted != CGridHost::kAnyCharClass && (wanted <= 0 || cls != wanted)) return PasteStop::kFail;
    // A character of class 1 takes two cells, marked as left and right half. It is refused where
    // it would split a neighbour: for columns 3 and 4, if 3 holds the right half of a character
    // begun in 2, or 4 the left half of one reaching into 5. In the last column there is no second
    // cell, so no pair is marked.
    if (cls == 1 && IsValid(row, col + 1)) {
      if ((state & GVIS_WIDERIGHT) || (GetItemState(row, col + 1) & GVIS_WIDELEFT)) return PasteStop::kFail;
      SetItemState(row, col, GetItemState(row, col) | GVIS_WIDELEFT);
      SetItemState(row, col + 1, GetItemState(row, col + 1) | GVIS_WIDERIGHT);
      *wide = true;
    }
  } else if (state & GVIS_WIDELEFT) {
    // Narrow or empty text here would leave the right half behind without its character, so the
    // paste stops.
    return PasteStop::kLeftHalf;
  }
  // Nothing goes into the right half of a wide character (a field after a wide one, a
  // character of one cell): that would split the character. The paste stops there; an
  // empty field (the right half as a copy gives it) passes over it.
  if (!*wide && (state & GVIS_WIDERIGHT)) return t.IsEmpty() ? PasteStop::kNone : PasteStop::kLeftHalf;
  SetItemTextNotify(row, col, t);
  SetItemState(row, col, GetItemState(row, col) & ~GVIS_SELECTED);
  // The first cell written sets the range's corner; later ones push out its bottom and right
  // edges.
  if (!range->IsValid()) {
    *range = CGridCellSpan(row, col, row, col);
  } else {
    range->maxRow = std::max(range->maxRow, row);
    range->maxCol = std::max(range->maxCol, col);
  }
  return PasteStop::kNone;
}

BOOL CGridCtrl::PasteTextToGrid(CGridCellPos cell, const CGridDataObject& data, BOOL selectPasted) {
  // Just the start cell is checked here; SetItemTextNotify checks each further cell and leaves one
  // that is not editable unchanged.
  if (!IsValid(cell) || !IsCellEditable(cell) || !data.HasText()) return FALSE;
  // The text ends at its first zero; bytes after it are not text.
  std::u16string whole = *data.text;
  if (const size_t nul = whole.find(u'\0'); nul != std::u16string::npos) whole.resize(nul);
  const CString text(whole);

  CGridCellSpan range;
  auto skipRows = [&](int r) {
    while (r < m_nRows && GetRowHeight(r) <= 0) ++r;
    return r;
  };
  auto skipCols = [&](int c) {
    while (c < m_nCols && GetColumnWidth(c) <= 0) ++c;
    return c;
  };
  // Clears the selection and repaints; cells already pasted keep their new text.
  auto fail = [&]() -> BOOL {
    ResetSelectedRange();
    InvalidateAll();
    return FALSE;
  };

  // A tab anywhere, or a text of a single character, means one field per cell; other text is
  // spread one character to a cell. AB, tab, C fills two cells with AB and C, while ABC fills
  // three.
  const bool fieldMode = text.Find(u'\t') >= 0 || text.GetLength() == 1;
  int line = 0;
  int pos = 0;
  int row = skipRows(cell.row);
  while (pos < text.GetLength()) {
    int end = text.Find(u'\n', pos);
    if (end < 0) end = text.GetLength();
    CString lineText = text.Mid(pos, end - pos);
    pos = end + 1;
    if (fieldMode) {
      row = skipRows(cell.row + line);
      ++line;
      // An empty line still uses up a row in this mode, as line has already been counted.
      if (lineText.IsEmpty()) continue;
      int col = skipCols(cell.col);
      int at = 0;
      bool first = true;
      while (true) {
        // The first field ends at a tab, every later one at a tab or a comma.
        int stop = at;
        while (stop < lineText.GetLength() && lineText.GetAt(stop) != u'\t' &&
               (first || lineText.GetAt(stop) != u','))
          ++stop;
        first = false;
        CString field = lineText.Mid(at, stop - at);
        // Fields beyond the grid's edge are dropped without ending the paste.
        if (IsValid(row, col)) {
          // Lines are split at LF, so the last field of a line ending in CR LF still has its CR;
          // Trim takes it off.
          field.Trim();
          bool wide = false;
          const PasteStop result = PasteCell(row, col, field, &wide, &range);
          if (result == PasteStop::kFail) return fail();
          if (result == PasteStop::kLeftHalf) return FALSE;
        }
        // Moves one column even after a wide character, because CopyTextFromGrid writes the right
        // half as a field of its own.
        col = skipCols(col + 1);
        at = stop + 1;
        if (at >= lineText.GetLength()) break;  // a trailing separator adds no field
      }
    } else {
      // The line's text ends at its first CR or LF; an empty line does not count.
      const int cr = lineText.Find(u'\r');
      if (cr >= 0) lineText = lineText.Left(cr);
      if (lineText.IsEmpty()) continue;
      row = skipRows(cell.row + line);
      ++line;
      int col = skipCols(cell.col);
      for (int k = 0; k < lineText.GetLength(); ++k) {
        bool wide = false;
        if (IsValid(row, col)) {
          CString one(lineText.GetAt(k));
          one.Trim();
          const PasteStop result = PasteCell(row, col, one, &wide, &range);
          if (result == PasteStop::kFail) return fail();
          if (result == PasteStop::kLeftHalf) return FALSE;
        }
        // Plain text has no field for the right half, so a wide character moves on by two columns.
        col = skipCols(col + (wide ? 2 : 1));
      }
    }
  }
  if (selectPasted && range.IsValid()) {
    SetSelectedRange(range, TRUE, TRUE);
  } else {
    ResetSelectedRange();
    InvalidateAll();
  }
  return TRUE;
}

void CGridCtrl::OnEditCopy() {
  if (auto data = CopyTextFromGrid(); data && m_pWindow) m_pWindow->SetClipboard(*data);
}

void CGridCtrl::OnEditCut() {
  if (!m_bEditable) return;
  // The cells are emptied after a successful copy, so a refused copy loses no text.
  if (auto data = CopyTextFromGrid()) {
    if (m_pWindow) m_pWindow->SetClipboard(*data);
    CutSelectedText();
  }
}

void CGridCtrl::OnEditPaste() {
  if (!m_bEditable || m_pWindow == nullptr) return;
  CGridCellPos target = GetSelectedCellRange().GetTopLeft();
  // The target is the top left of the selection, else the current cell, else the first scrollable
  // cell. With nothing selected, the range's top left lies outside the grid, which leads on to the
  // next choice.
  if (!IsValid(target) || !IsValid(GetSelectedCellRange())) target = m_idCurrentCell;
  if (!IsValid(target)) target = GetTopleftNonFixedCell();
  if (!IsValid(target)) return;
  PasteTextToGrid(target, m_pWindow->GetClipboard(), TRUE);
}

void CGridCtrl::OnEditSelectAll() {
  SendMessageToParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, LVN_ITEMCHANGING);
  SelectAllCells();
  SendMessageToParent(m_idCurrentCell.row, m_idCurrentCell.col, LVN_ITEMCHANGED);
}

bool CGridCtrl::CanEditCopy() const {
  return !m_SelectedCellMap.empty();
}

bool CGridCtrl::CanEditCut() const {
  return m_bEditable && !m_SelectedCellMap.empty();
}

bool CGridCtrl::CanEditPaste() const {
  return IsValid(m_idCurrentCell) && IsCellEditable(m_idCurrentCell) && m_pWindow != nullptr &&
         m_pWindow->GetClipboard().HasText();
}

// True means that the id was one of the grid's commands, even if the command then did nothing,
// such as a paste into a grid that is not editable.
bool CGridCtrl::OnCommand(UINT id) {
  switch (id) {
    case ID_EDIT_CUT:
      OnEditCut();
      return true;
    case ID_EDIT_COPY:
      OnEditCopy();
      return true;
    case ID_EDIT_PASTE:
      OnEditPaste();
      return true;
    case ID_EDIT_SELECT_ALL:
      OnEditSelectAll();
      return true;
    default:
      return false;
  }
}

// ---- Drag and drop -------------------------------------------------------------

int CGridCtrl::LinesOfSelectedElement() const {
  return m_pSelectedWidget ? m_pSelectedWidget->GetLineCount() : 1;
}

// Gives the top left point for an element's outline, moved left near the right edge so that it
// fits. With 20 columns, width 5 and column 17 the shift is 5 - 20 + 17 = 2, so the outline covers
// columns 15 to 19. The shift is counted in widths of column 1. (-32000, -32000) means no
// position.
CPoint CGridCtrl::OutlinePosition(const CGridCellPos& cell, int width) {
  CPoint origin;
  if (!GetCellOrigin(cell.row, cell.col, &origin)) return CPoint(-32000, -32000);
  if (cell.col >= m_nCols - width) origin.x -= (width - m_nCols + cell.col) * std::max(0, GetColumnWidth(1));
  return origin;
}

// Removes the outline by drawing it a second time in the same place, so it relies on
// DrawDragOutline undoing itself. The marker set afterwards keeps a further call from drawing it
// again.
void CGridCtrl::EraseDragOutline() {
  if (m_pDragWidget && m_pWindow && m_ptDragOutline.x != -32000) {
    CRect rect = m_pDragWidget->m_rect;
    rect.OffsetRect(m_ptDragOutline.x - rect.left, m_ptDragOutline.y - rect.top);
    m_pWindow->DrawDragOutline(rect);
  }
  m_ptDragOutline = CPoint(-32000, -32000);
}

void CGridCtrl::OnBeginDrag(CPoint point) {
  if (m_pWindow == nullptr) return;
  // A drag that starts on the selected element carries the element; otherwise it moves a column, a
  // row or the selected text.
  if (m_pSelectedWidget != nullptr && m_pSelectedWidget->HitTest(point)) {
    if (!m_bAllowDragAndDrop && m_nDragColumn < 0) return;
    m_bDraggingWidget = TRUE;
    WidgetDragData record;
    record.sourceGrid = DragSourceId(m_nInstanceId);
    record.offsetX = point.x - m_pSelectedWidget->m_rect.left;
    record.offsetY = point.y - m_pSelectedWidget->m_rect.top;
    record.color = m_pSelectedWidget->m_color;
    CGridDataObject data;
    data.widget = record.Pack();
    m_MouseMode = MOUSE_DRAGGING;
    m_bLMouseButtonDown = FALSE;
    // After an accepted drop, OnDrop has left the copy in m_pDroppedWidget. The lists are changed
    // here, once the drag is over, because the drag methods still read the original through
    // m_pSelectedWidget.
    const int effect = m_pWindow->DoDragDrop(data, DROPEFFECT_COPY | DROPEFFECT_MOVE);
    // A drop places a new element on this grid (only this grid accepts its
    // own elements), so a copy drop is a move as well.
    if (effect != DROPEFFECT_NONE && m_pDroppedWidget) {
      CGridElement* dragged = m_pSelectedWidget;
      for (ElementList& list : m_arWidgetLists[2])
        for (auto it = list.begin(); it != list.end(); ++it)
          if (it->get() == dragged) {
            // Erasing destroys the element and invalidates the iterator, hence the break.
            // m_pSelectedWidget pointed to it and is therefore set to null before anything uses it
            // again.
            list.erase(it);
            break;
          }
      m_pSelectedWidget = nullptr;
      std::unique_ptr<CGridElement> dropped = std::move(m_pDroppedWidget);
      ElementList& target = m_arWidgetLists[2][static_cast<size_t>(std::clamp(dropped->m_nRow, 1, 4) - 1)];
      CGridElement* same = nullptr;
      // If another element already stands at this row and column, that one is selected and the
      // dropped copy is discarded.
      for (auto& e : target)
        if (e->m_nRow == dropped->m_nRow && e->m_nCol == dropped->m_nCol) same = e.get();
      if (same != nullptr) {
        same->m_bSelected = TRUE;
        m_pSelectedWidget = same;
      } else {
        dropped->m_bSelected = TRUE;
        target.push_back(std::move(dropped));
        m_pSelectedWidget = target.back().get();
      }
      InvalidateAll();
    }
    // Also discards a copy left behind by a drag that ended without effect, so that the next drag
    // cannot take it for its own.
    m_pDroppedWidget.reset();
    m_bDraggingWidget = FALSE;
    if (m_MouseMode == MOUSE_DRAGGING) m_MouseMode = MOUSE_NOTHING;
    return;
  }
  m_bDraggingWidget = FALSE;
  if (!m_bAllowDragAndDrop && m_nDragColumn < 0) return;
  CGridDataObject data;
  // A column drag carries no text: its data stays empty and OnDrop works from m_nDragColumn. Other
  // drags do not start if the copy gives nothing.
  if (m_nDragColumn < 0) {
    auto copied = CopyTextFromGrid();
    if (!copied) return;
    data = *copied;
  }
  const CGridCellPos topLeft = GetSelectedCellRange().GetTopLeft();
  SendMessageToParent(topLeft.row, topLeft.col, LVN_BEGINDRAG);
  m_MouseMode = MOUSE_DRAGGING;
  m_bLMouseButtonDown = FALSE;
  const int effect = m_pWindow->DoDragDrop(data, DROPEFFECT_COPY | DROPEFFECT_MOVE);
  if (effect & DROPEFFECT_MOVE) CutSelectedText();
  if (m_MouseMode == MOUSE_DRAGGING) m_MouseMode = MOUSE_NOTHING;
}

int CGridCtrl::OnDragEnter(const CGridDataObject& data, UINT keyState, CPoint point) {
  const int effect = (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
  if (data.HasWidget()) {
    const auto record = WidgetDragData::Unpack(*data.widget);
    // Elements are dropped only on the grid they were dragged from.
    if (!record || record->sourceGrid != DragSourceId(m_nInstanceId) || m_pSelectedWidget == nullptr) {
      m_pDragWidget.reset();
      return DROPEFFECT_NONE;
    }
    m_ptDragOffset = CPoint(record->offsetX, record->offsetY);
    const CGridCellPos cell = GetCellFromPoint(point, TRUE);
    CRect rect;
    const CGridCellSpan span(cell.row, cell.col, cell.row + LinesOfSelectedElement() - 1,
                             cell.col + std::min(m_pSelectedWidget->GetShownWidth(), m_nCols) - 1);
    // The span is cut at the last row and column. If it still has no rectangle, the selected
    // element's own is used.
    if (!GetCellRangeRect(CGridCellSpan(span.minRow, span.minCol, std::min(span.maxRow, m_nRows - 1),
                                        std::min(span.maxCol, m_nCols - 1)),
                          &rect))
      rect = m_pSelectedWidget->m_rect;
    m_pDragWidget = std::make_unique<CGridElement>();
    m_pDragWidget->m_rect = rect;
    m_pDragWidget->m_color = record->color;
    // These markers make the OnDragOver call below treat the point as new, with no earlier outline
    // to remove.
    m_ptDragOutline = CPoint(-32000, -32000);
    m_ptLastDragPoint = CPoint(-32000, -32000);
    OnDragOver(data, keyState, point);
    return effect;
  }
  m_pDragWidget.reset();
  m_LastDragOverCell = GetCellFromPoint(point, m_nDragColumn >= 0);
  if (m_nDragColumn < 0) {
    if (!m_bAllowDragAndDrop || !data.HasText() || !IsValid(m_LastDragOverCell) ||
        !IsCellEditable(m_LastDragOverCell))
      return DROPEFFECT_NONE;
  } else if (!(m_LastDragOverCell.row < m_nFixedRows && m_LastDragOverCell.col >= m_nFixedCols)) {
    // A column drag away from the headings of scrollable columns highlights nothing here;
    // OnDragOver decides on the next move.
    return effect;
  }
  if (IsValid(m_LastDragOverCell)) {
    // OnDragOver and OnDragLeave take the highlight off through m_LastDragOverCell, so that member
    // has to name the highlighted cell.
    SetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col,
                 GetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col) | GVIS_DROPHILITED);
    RedrawCell(m_LastDragOverCell);
  }
  return effect;
}

int CGridCtrl::OnDragOver(const CGridDataObject& data, UINT keyState, CPoint point) {
  const int effect = (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
  if (data.HasWidget()) {
    if (!m_pDragWidget || m_pSelectedWidget == nullptr) return DROPEFFECT_NONE;
    if (point != m_ptLastDragPoint) {
      const CGridCellPos cell = GetCellFromPoint(point, TRUE);
      CPoint origin;
      if (GetCellOrigin(cell.row, cell.col, &origin))
        m_ptDragOffset = CPoint(point.x - origin.x, point.y - origin.y);
      const CPoint pos = OutlinePosition(cell, std::min(m_pSelectedWidget->GetShownWidth(), m_nCols));
      // The old outline must go first, while m_ptDragOutline still holds its position.
      EraseDragOutline();
      if (pos.x != -32000 && m_pWindow) {
        CRect rect = m_pDragWidget->m_rect;
        rect.OffsetRect(pos.x - rect.left, pos.y - rect.top);
        m_pWindow->DrawDragOutline(rect);
        m_ptDragOutline = pos;
      }
      m_ptLastDragPoint = point;
    }
    return effect;
  }
  // A dragged column goes over the headings of the others, a dragged row over those
  // of the other rows: fixed cells count then.
  const CGridCellPos cell = GetCellFromPoint(point, m_nDragColumn >= 0 || RowMoveMode());
  // Takes the highlight off and forgets the cell, so that neither a drop nor a later move goes by
  // it.
  auto refuse = [&] {
    OnDragLeave();
    m_LastDragOverCell = CGridCellPos();
    return DROPEFFECT_NONE;
  };
  // Each kind of drag has its own targets: a column goes over the headings of scrollable columns,
  // a row over scrollable rows, text over editable cells.
  if (m_nDragColumn != -1) {
    if (cell.col < m_nFixedCols || cell.row >= m_nFixedRows) return refuse();
  } else if (RowMoveMode()) {
    if (!IsValid(cell) || cell.row < m_nFixedRows) return refuse();
  } else {
    if (!m_bAllowDragAndDrop || !m_bEditable || !data.HasText()) return DROPEFFECT_NONE;
    if (!IsValid(cell)) return refuse();
    if (!IsCellEditable(cell)) return DROPEFFECT_NONE;
  }
  if (!(cell == m_LastDragOverCell)) {
    if (IsValid(m_LastDragOverCell)) {
      SetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col,
                   GetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col) & ~GVIS_DROPHILITED);
      RedrawCell(m_LastDragOverCell);
    }
    m_LastDragOverCell = cell;
    if (IsValid(cell)) {
      SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) | GVIS_DROPHILITED);
      RedrawCell(cell);
    }
  }
  return effect;
}

// An element drag has an outline to remove, the others a highlighted cell.
void CGridCtrl::OnDragLeave() {
  if (m_pDragWidget) {
    EraseDragOutline();
    m_pDragWidget.reset();
    return;
  }
  if (IsValid(m_LastDragOverCell)) {
    SetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col,
                 GetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col) & ~GVIS_DROPHILITED);
    RedrawCell(m_LastDragOverCell);
  }
}

BOOL CGridCtrl::OnDrop(const CGridDataObject& data, int dropEffect, CPoint point) {
  if (data.HasWidget()) {
    EraseDragOutline();
    m_pDragWidget.reset();
    const auto record = WidgetDragData::Unpack(*data.widget);
    if (!record || record->sourceGrid != DragSourceId(m_nInstanceId) || m_pSelectedWidget == nullptr)
      return FALSE;
    CGridElement* element = m_pSelectedWidget;
    const CGridCellPos cell = GetCellFromPoint(point, TRUE);
    if (!IsValid(cell)) return FALSE;
    const int lines = element->GetLineCount();
    // An element kept narrower than a cell moves as the cell it is shown on, and keeps its width.
    const int width = std::min(element->GetShownWidth(), m_nCols);
    // Near the right edge the outline was shifted left, so the cell is looked up again from the
    // outline's position: with 20 equal columns and width 5, a pointer in column 17 gives column
    // 15. If that finds no valid cell, the one under the pointer is used.
    const CPoint place = OutlinePosition(cell, width);
    const CGridCellPos start = GetCellFromPoint(CPoint(place.x, place.y), TRUE);
    CGridCellPos at = IsValid(start) ? start : cell;
    CPoint origin;
    if (GetCellOrigin(at.row, at.col, &origin))
      m_ptDragOffset = CPoint(point.x - origin.x, point.y - origin.y);
    if (m_pHost != nullptr && !m_pHost->CanDropElement(this, *element, at.row, at.col)) return FALSE;
    const CGridCellSpan target(at.row, at.col, at.row + lines - 1, at.col + width - 1);
    bool ok = true;
    if ((element->m_nKind == CGridElement::kScope || element->m_nKind == CGridElement::kPointer) &&
        at.row > 2)
      ok = false;
    if (element->m_nKind == CGridElement::kGraph && at.row > 1) ok = false;
    // The element must lie within rows 1 to 4 and within the grid: 3 lines starting at row 3 would
    // end at 5 and are refused.
    if (at.row < 1 || target.maxRow > 4 || target.maxRow >= m_nRows) ok = false;
    CRect targetRect;
    if (ok && !GetCellRangeRect(CGridCellSpan(target.minRow, target.minCol, target.maxRow,
                                              std::min(target.maxCol, m_nCols - 1)),
                                &targetRect))
      ok = false;
    if (ok) {
      // An overlap with another element is tolerated below half a row: with rows of 20, one 9 high
      // passes and one of 10 is refused. The rectangles include their right and bottom edges, so 1
      // is added for IntersectRect. The dragged element is left out, so it may overlap its old
      // place.
      const int halfRow = GetRowHeight(1) / 2;
      for (const auto& group : m_arWidgetLists[2])
        for (const auto& other : group) {
          if (other.get() == element) continue;
          CRect a(targetRect.left, targetRect.top, targetRect.right + 1, targetRect.bottom + 1);
          CRect b(other->m_rect.left, other->m_rect.top, other->m_rect.right + 1, other->m_rect.bottom + 1);
          CRect inter;
          if (inter.IntersectRect(a, b) && inter.Height() >= halfRow) ok = false;
        }
    }
    if (ok) {
      for (int r = target.minRow; r <= target.maxRow; ++r) {
        // The first column plus the width may be at most 25: an element of width 5 can start at
        // column 20 but not at 21.
        if (target.minCol + width > 25) ok = false;
        // The element must not cut a wide character in two, so its last column may not hold a left
        // half, nor its first column a right half.
        if (GetItemState(r, target.maxCol) & GVIS_WIDELEFT) ok = false;
        if (GetItemState(r, target.minCol) & GVIS_WIDERIGHT) ok = false;
      }
    }
    if (!ok) {
      AfxMessageBox(TableText(u"Can't insert the selected Object at this position"), MB_ICONEXCLAMATION);
      return FALSE;
    }
    // The copy waits in m_pDroppedWidget; OnBeginDrag puts it into the lists and removes the
    // original once DoDragDrop returns.
    m_pDroppedWidget = element->Clone();
    m_pDroppedWidget->m_nRow = at.row;
    m_pDroppedWidget->m_nCol = at.col;
    m_pDroppedWidget->m_rect = targetRect;
    for (int c = target.minCol; c <= target.maxCol && c < m_nCols; ++c) {
      SetItemText(at.row, c, CString());
      const UINT state = GetItemState(at.row, c);
      if (state & GVIS_WIDELEFT) {
        SetItemState(at.row, c, state & ~GVIS_WIDELEFT);
      } else if (state & GVIS_WIDERIGHT) {
        SetItemState(at.row, c, state & ~GVIS_WIDERIGHT);
      }
    }
    InvalidateAll();
    (void)dropEffect;
    return TRUE;
  }
  m_MouseMode = MOUSE_NOTHING;
  // The drop goes to the cell the last drag call remembered; it is not worked out again from
  // point.
  const CGridCellPos dropCell = m_LastDragOverCell;
  if (m_nDragColumn < 0 && (!m_bAllowDragAndDrop || (!IsCellEditable(dropCell) && !RowMoveMode())))
    return FALSE;
  OnDragLeave();
  if (m_nDragColumn >= 0) {
    if (dropCell.col == m_nDragColumn || dropCell.row >= m_nFixedRows || !IsValid(dropCell)) return FALSE;
    // Taking the column out and inserting it at the drop index makes it end up at that index.
    // Moving column 0 to 2 in [0, 1, 2, 3] gives [1, 2, 3] and then [1, 2, 0, 3].
    const int value = m_arColOrder[static_cast<size_t>(m_nDragColumn)];
    m_arColOrder.erase(m_arColOrder.begin() + m_nDragColumn);
    const int at = std::min(dropCell.col, static_cast<int>(m_arColOrder.size()));
    m_arColOrder.insert(m_arColOrder.begin() + at, value);
    m_nDragColumn = -1;
    InvalidateAll();
    return TRUE;
  }
  if (RowMoveMode()) {
    MoveRowOrder(m_nDragRow, dropCell.row);
    InvalidateAll();
    return TRUE;
  }
  return PasteTextToGrid(dropCell, data, FALSE);
}
