// CGridCtrl: the left button, mouse moves and the wheel: element selection,
// cell, row and column selection over wide characters, divider sizing and
// the start of drags.
#include <algorithm>

#include "controls/grid_ctrl.h"

// Runs the left button as a small state machine kept in m_MouseMode. OnMouseMove sets the divider
// modes while hovering, OnLButtonDown turns the press into sizing, selecting or a prepared drag,
// further moves act on that mode, and OnLButtonUp completes it and returns to MOUSE_NOTHING.
// m_LeftClickDownCell names the pressed cell, or the row or column being sized, and
// m_SelectionStartCell is the anchor of the selection. The wheel stands apart and only sends
// scroll codes.
BOOL CGridCtrl::MouseOverColumnResizeArea(CPoint point) {
  if (point.y >= GetFixedRowHeight()) return FALSE;
  const CGridCellPos cell = GetCellFromPoint(point, TRUE);
  CPoint origin;
  if (!GetCellOrigin(cell.row, cell.col, &origin)) return FALSE;
  const int endX = origin.x + GetColumnWidth(cell.col);
  // Both edges of a heading count, except the left edge of column 0. With a capture range of 3 and
  // a column from 100 to 150, x values of 100 to 102 and 148 to 149 hit.
  return (point.x - origin.x < m_nResizeCaptureRange && cell.col != 0) ||
         endX - point.x < m_nResizeCaptureRange;
}

// The same test for row dividers, made within the fixed columns; the top edge of row 0 does not
// count.
BOOL CGridCtrl::MouseOverRowResizeArea(CPoint point) {
  if (point.x >= GetFixedColumnWidth()) return FALSE;
  const CGridCellPos cell = GetCellFromPoint(point, TRUE);
  CPoint origin;
  if (!GetCellOrigin(cell.row, cell.col, &origin)) return FALSE;
  const int endY = origin.y + GetRowHeight(cell.row);
  return (point.y - origin.y < m_nResizeCaptureRange && cell.row != 0) ||
         endY - point.y < m_nResizeCaptureRange;
}

// The steps build on each other: elements, the cell under the point, the anchor, the focus, then
// the mode. A divider mode left by the last OnMouseMove keeps the focus where it is and leads to
// sizing below.
void CGridCtrl::OnLButtonDown(UINT flags, CPoint point) {
  // Elements under the press: every one hit is flagged, the last one is selected.
  CGridElement* previous = m_pSelectedWidget;
  m_pSelectedWidget = nullptr;
  for (ElementList& list : m_arWidgetLists[2])
    for (auto& element : list) {
      if (element->HitTest(point)) {
        element->m_bSelected = TRUE;
        m_pSelectedWidget = element.get();
      } else {
        element->m_bSelected = FALSE;
      }
    }
  // The element editor stays open only if the press leaves the same element selected.
  if (m_bElementEditorOpen && m_pSelectedWidget != previous) CloseElementEditor(TRUE);
  InvalidateAll();
  if (m_pWindow) m_pWindow->SetFocus();

  m_LeftClickDownPoint = point;
  m_nDragColumn = -1;
  m_bRowHeadingPressed = false;
  m_bLMouseButtonDown = TRUE;
  m_LeftClickDownCell = GetCellFromPoint(point, TRUE);
  if (!IsValid(m_LeftClickDownCell)) {
    // A press on an element beside the cells (one kept past its line's end) prepares its
    // drag onto them, from the cell its line ends in.
    if (m_pSelectedWidget != nullptr && m_bAllowDragAndDrop) {
      // The element's row is brought into the scrolled rows and the last column is used, so the
      // later handlers have a cell to work with.
      m_LeftClickDownCell =
          CGridCellPos(std::clamp(m_pSelectedWidget->m_nRow, m_nFixedRows, m_nRows - 1), m_nCols - 1);
      m_MouseMode = MOUSE_PREPARE_DRAG;
      if (m_pWindow) m_pWindow->SetCapture(true);
    }
    return;
  }
  m_nDragRow = m_LeftClickDownCell.row;

  const bool shift = (flags & MK_SHIFT) != 0;
  const bool ctrl = (flags & MK_CONTROL) != 0;
  int c = m_LeftClickDownCell.col;
  const int row = m_LeftClickDownCell.row;
  const UINT clickState = GetItemState(row, c);
  // With Shift, the anchor and the pressed cell each move by one half where needed, so whole wide
  // characters are covered. For one in columns 4 and 5, an anchor on 5 and a press on 9 give 4 to
  // 9; an anchor on 4 and a press on 2 give 2 to 5.
  if (shift && IsValid(m_SelectionStartCell)) {
    int& a = m_SelectionStartCell.col;
    const UINT anchorState = GetItemState(m_SelectionStartCell.row, a);
    if ((anchorState & GVIS_WIDERIGHT) && c >= a) {
      --a;
    } else if ((anchorState & GVIS_WIDELEFT) && a >= c) {
      ++a;
    }
    if ((clickState & GVIS_WIDERIGHT) && a >= c) {
      --c;
    } else if ((clickState & GVIS_WIDELEFT) && c >= a) {
      ++c;
    }
  } else if (shift) {
    // Shift without a usable anchor selects from the focus cell.
    m_SelectionStartCell = m_idCurrentCell;
  } else {
    m_SelectionStartCell = m_LeftClickDownCell;
    // A plain press on either half selects the whole character. For columns 4 and 5 both cases end
    // with the pressed column at 4 and the anchor at 5.
    if (clickState & GVIS_WIDERIGHT) {
      --c;
    } else if (clickState & GVIS_WIDELEFT) {
      ++m_SelectionStartCell.col;
    }
  }
  m_LeftClickDownCell.col = c;

  if (CGridCellBase* cell = GetCell(m_LeftClickDownCell.row, m_LeftClickDownCell.col))
    cell->OnClickDown(GetPointInCell(m_LeftClickDownCell.row, m_LeftClickDownCell.col, point));

  if (IsCellSelected(m_LeftClickDownCell)) {
    SetFocusCell(m_LeftClickDownCell);
    // With Ctrl, a press on a selected cell ends here: the mouse is not captured and neither a
    // selection nor a drag is started.
    if (ctrl) {
      SetFocusCell(m_LeftClickDownCell);
      if (m_bListMode) {
        SelectRows(m_LeftClickDownCell, TRUE, FALSE);
      } else {
        SelectCells(m_LeftClickDownCell, TRUE, FALSE);
      }
      return;
    }
    // The selection is kept, since this press may begin a drag of it. If the button comes up
    // without one, OnLButtonUp drops the selection.
    if (m_bAllowDragAndDrop) m_MouseMode = MOUSE_PREPARE_DRAG;
  } else if (m_MouseMode != MOUSE_OVER_COL_DIVIDE && m_MouseMode != MOUSE_OVER_ROW_DIVIDE) {
    if (IsCellFixed(m_LeftClickDownCell.row, m_LeftClickDownCell.col)) {
      // A press on a heading takes the focus away, as SetFocusCell does not push negative indexes
      // into the cells.
      SetFocusCell(-1, -1);
    } else {
      const int fc = (GetItemState(m_LeftClickDownCell.row, m_LeftClickDownCell.col) & GVIS_WIDERIGHT)
                         ? m_LeftClickDownCell.col - 1
                         : m_LeftClickDownCell.col;
      SetFocusCell(m_LeftClickDownCell.row, fc);
    }
  }
  // A press on the selected element prepares its drag.
  if (m_pSelectedWidget != nullptr && m_pSelectedWidget->HitTest(point) && m_bAllowDragAndDrop &&
      m_MouseMode == MOUSE_NOTHING)
    m_MouseMode = MOUSE_PREPARE_DRAG;

  // With the capture, moves and the release still arrive when the pointer has left the window.
  if (m_pWindow) m_pWindow->SetCapture(true);

  // This covers a press on a divider that no mouse move has announced beforehand.
  if (m_MouseMode == MOUSE_NOTHING) {
    if (m_bAllowColumnResize && MouseOverColumnResizeArea(point)) {
      if (m_pWindow) m_pWindow->SetCursor(GridCursor::kSizeWE);
      m_MouseMode = MOUSE_OVER_COL_DIVIDE;
    } else if (m_bAllowRowResize && MouseOverRowResizeArea(point)) {
      if (m_pWindow) m_pWindow->SetCursor(GridCursor::kSizeNS);
      m_MouseMode = MOUSE_OVER_ROW_DIVIDE;
    }
  }

  if (m_MouseMode == MOUSE_OVER_COL_DIVIDE) {
    m_MouseMode = MOUSE_SIZING_COL;
    int& col = m_LeftClickDownCell.col;
    CRect vis;
    GetVisibleNonFixedCellRange(&vis);
    // A last column narrower than the capture range is hard to hit, so a press near the right edge
    // of the visible cells picks it.
    if (GetColumnWidth(m_nCols - 1) < m_nResizeCaptureRange &&
        std::abs(point.x - vis.right) < m_nResizeCaptureRange)
      col = m_nCols - 1;
    CPoint origin;
    if (!GetCellOrigin(0, col, &origin)) return;
    const bool nearLeft = point.x - origin.x < m_nResizeCaptureRange;
    // A press near a left edge belongs to the column before it. Unless hidden columns may be
    // widened again, the search goes back over them: with 3 and 4 hidden and a press at the left
    // of 5, examined stops at 2, col becomes 3, and the step below makes it 2. With
    // m_bHiddenColUnhide set, column 4 is sized instead.
    if (!m_bHiddenColUnhide && (nearLeft || col != m_nCols - 1)) {
      int examined = nearLeft ? col - 1 : col;
      while (examined >= 0 && GetColumnWidth(examined) == 0) --examined;
      if (examined < 0) return;
      if (nearLeft) col = examined + 1;
    }
    // The line is drawn by inversion, so drawing it again at the same place removes it.
    if (m_pWindow) m_pWindow->InvertTrackLine(true, point.x);
    if (nearLeft && (col != m_nCols - 1 || GetColumnWidth(m_nCols - 1) >= m_nResizeCaptureRange)) {
      --col;
      if (!GetCellOrigin(0, col, &origin)) return;
    }
  } else if (m_MouseMode == MOUSE_OVER_ROW_DIVIDE) {
    m_MouseMode = MOUSE_SIZING_ROW;
    int& row2 = m_LeftClickDownCell.row;
    CRect vis;
    GetVisibleNonFixedCellRange(&vis);
    if (GetRowHeight(m_nRows - 1) < m_nResizeCaptureRange &&
        std::abs(point.y - vis.bottom) < m_nResizeCaptureRange)
      row2 = m_nRows - 1;
    CPoint origin;
    if (!GetCellOrigin(row2, 0, &origin)) return;
    const bool nearTop = point.y - origin.y < m_nResizeCaptureRange;
    // Rows follow the column rule with the top edge in place of the left: hidden rows above the
    // divider are passed over unless they may be opened again.
    if (!m_bHiddenRowUnhide && (nearTop || row2 != m_nRows - 1)) {
      int examined = nearTop ? row2 - 1 : row2;
      while (examined >= 0 && GetRowHeight(examined) == 0) --examined;
      if (examined < 0) return;
      if (nearTop) row2 = examined + 1;
    }
    if (m_pWindow) m_pWindow->InvertTrackLine(false, point.y);
    if (nearTop && (row2 != m_nRows - 1 || GetRowHeight(m_nRows - 1) >= m_nResizeCaptureRange)) {
      --row2;
      if (!GetCellOrigin(row2, 0, &origin)) return;
    }
  } else if (m_MouseMode != MOUSE_PREPARE_DRAG) {
    // The parent hears of the coming change before any selection is touched; the matching
    // LVN_ITEMCHANGED is sent when the button comes up.
    SendMessageToParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, LVN_ITEMCHANGING);
    m_PrevSelectedCellMap.clear();
    // With Ctrl the map holds what was selected before this press; otherwise it stays empty.
    if (ctrl) m_PrevSelectedCellMap = m_SelectedCellMap;
    if (m_LeftClickDownCell.row < m_nFixedRows) {
      OnFixedRowClick(m_LeftClickDownCell);
      if (m_bColumnReorder && m_LeftClickDownCell.col >= m_nFixedCols) {
        // OnFixedRowClick may just have selected the column; that is undone, since the press now
        // prepares a column drag.
        ResetSelectedRange();
        m_MouseMode = MOUSE_PREPARE_DRAG;
        m_nDragColumn = m_LeftClickDownCell.col;
      }
    } else if (m_LeftClickDownCell.col < m_nFixedCols) {
      OnFixedColumnClick(m_LeftClickDownCell);
      // Where the user reorders the rows, a row is dragged by its heading as by its
      // cells: the press selects the row and prepares its drag.
      if (RowMoveMode() && m_bAllowDragAndDrop) {
        // MOUSE_SELECT_ROW means that OnFixedColumnClick has already selected the row.
        if (m_MouseMode != MOUSE_SELECT_ROW) SelectRows(m_LeftClickDownCell, FALSE, TRUE);
        m_MouseMode = MOUSE_PREPARE_DRAG;
        m_bRowHeadingPressed = true;
      }
    } else {
      m_MouseMode = m_bListMode ? MOUSE_SELECT_ROW : MOUSE_SELECT_CELLS;
      OnSelecting(m_LeftClickDownCell);
      // The timer drives OnTimer, which scrolls while the pointer is beyond the cells. It is
      // started only for a selection begun in the cells.
      if (m_pWindow) m_pWindow->SetTimer(true, m_nTimerInterval);
      m_bTimerRunning = true;
    }
  }
  // OnMouseMove removes the first track line at this point, so it must match the place where the
  // line was drawn.
  m_LastMousePoint = point;
}

void CGridCtrl::OnFixedRowClick(CGridCellPos& cell) {
  if (!IsValid(cell)) return;
  if (m_bSortOnClick) {
    // The sorted column changes direction and a different one starts ascending: with m_nSortColumn
    // 2 and m_bAscending set, a click on 2 sorts descending and a click on 3 ascending.
    const bool ascending = cell.col != m_nSortColumn || !m_bAscending;
    SortItems(cell.col, ascending, 0);
    InvalidateAll();
  }
  if (m_bFixedRowSelection) {
    m_MouseMode = cell.col < m_nFixedCols ? MOUSE_SELECT_ALL : MOUSE_SELECT_COL;
    OnSelecting(cell);
  }
}

void CGridCtrl::OnFixedColumnClick(CGridCellPos& cell) {
  if (!IsValid(cell) || !m_bFixedColumnSelection) return;
  // The mode is set before OnSelecting, and the caller also reads it afterwards. Where row heading
  // selection is off, the mode is left as it was.
  m_MouseMode = cell.row < m_nFixedRows ? MOUSE_SELECT_ALL : MOUSE_SELECT_ROW;
  OnSelecting(cell);
}

// Widens the block between cell and m_SelectionStartCell until its side columns cut no wide
// character, as far as the grid's limits allow. It changes both ends, so callers that need the
// anchor later must save it. If either end is not a valid cell, nothing changes.
void CGridCtrl::ExtendSelectionOverWideChars(CGridCellPos& cell) {
  CGridCellPos& anchor = m_SelectionStartCell;
  if (!IsValid(cell) || !IsValid(anchor)) return;
  const int r0 = std::min(cell.row, anchor.row);
  const int r1 = std::max(cell.row, anchor.row);
  // All rows of the block are tested, not just its corners, because a wide character in a middle
  // row can straddle the edge too.
  auto anyRowHas = [&](int col, DWORD bit) {
    for (int r = r0; r <= r1; ++r)
      if (GetItemState(r, col) & bit) return true;
    return false;
  };
  const int entryCol = cell.col;
  // The test repeats at each new column. If one row has a left half in column 7 and another has
  // one in column 8, cell.col goes from 7 to 9.
  if (entryCol >= anchor.col) {
    while (cell.col < m_nCols - 1 && anyRowHas(cell.col, GVIS_WIDELEFT)) ++cell.col;
  } else {
    if ((GetItemState(anchor.row, anchor.col) & GVIS_WIDELEFT) && anchor.col < m_nCols - 1) ++anchor.col;
    while (cell.col > m_nFixedCols && anyRowHas(cell.col, GVIS_WIDERIGHT)) --cell.col;
  }
  if (anchor.col >= cell.col) {
    while (anchor.col < m_nCols - 1 && anyRowHas(anchor.col, GVIS_WIDELEFT)) ++anchor.col;
  } else {
    if ((GetItemState(cell.row, cell.col) & GVIS_WIDELEFT) && cell.col < m_nCols - 1) ++cell.col;
    while (anchor.col > m_nFixedCols && anyRowHas(anchor.col, GVIS_WIDERIGHT)) --anchor.col;
  }
}

void CGridCtrl::OnMouseMove(UINT flags, CPoint point) {
  const CRect client = ClientRect();
  // Moves outside the client area are dropped except during a drag; OnTimer deals with a selection
  // there.
  if (m_MouseMode != MOUSE_DRAGGING && !client.PtInRect(point)) return;
  if (m_bLMouseButtonDown && m_MouseMode != MOUSE_NOTHING) {
    if (!IsValid(m_LeftClickDownCell)) return;
    switch (m_MouseMode) {
      case MOUSE_SELECT_COL:
      case MOUSE_SELECT_ROW:
      case MOUSE_SELECT_CELLS: {
        const CGridCellPos under = GetCellFromPoint(point, TRUE);
        if (!IsValid(under)) return;
        // Within the focus cell there is nothing new to select. It breaks rather than returns, so
        // that m_LastMousePoint is still updated.
        if (under == m_idCurrentCell) break;
        const CGridCellPos savedAnchor = m_SelectionStartCell;
        CGridCellPos widened = under;
        ExtendSelectionOverWideChars(widened);
        OnSelecting(widened);
        m_SelectionStartCell = savedAnchor;
        // A cell selection does not send the focus into the headings. For a row or column
        // selection SetFocusCell pushes it from there to the first scrolled cell.
        if (!IsCellFixed(under.row, under.col) || m_MouseMode == MOUSE_SELECT_COL ||
            m_MouseMode == MOUSE_SELECT_ROW)
          SetFocusCell(under);
        break;
      }
      case MOUSE_SIZING_ROW:
        if (m_pWindow) {
          // Inverting the old place removes the line there, and the second call draws it at the
          // new one.
          m_pWindow->InvertTrackLine(false, m_LastMousePoint.y);
          m_pWindow->InvertTrackLine(false, point.y);
        }
        break;
      case MOUSE_SIZING_COL:
        if (m_pWindow) {
          m_pWindow->InvertTrackLine(true, m_LastMousePoint.x);
          m_pWindow->InvertTrackLine(true, point.x);
        }
        break;
      case MOUSE_PREPARE_DRAG:
        // The drag starts from the point of the press, not from where the pointer is now.
        OnBeginDrag(m_LeftClickDownPoint);
        break;
      default:
        break;
    }
  } else {
    if (m_bAllowColumnResize && MouseOverColumnResizeArea(point)) {
      // The cursor is changed only on entering the divider, with the mode recording that it has
      // been done.
      if (m_MouseMode != MOUSE_OVER_COL_DIVIDE) {
        if (m_pWindow) m_pWindow->SetCursor(GridCursor::kSizeWE);
        m_MouseMode = MOUSE_OVER_COL_DIVIDE;
      }
    } else if (m_bAllowRowResize && MouseOverRowResizeArea(point)) {
      if (m_MouseMode != MOUSE_OVER_ROW_DIVIDE) {
        if (m_pWindow) m_pWindow->SetCursor(GridCursor::kSizeNS);
        m_MouseMode = MOUSE_OVER_ROW_DIVIDE;
      }
    } else if (m_MouseMode != MOUSE_NOTHING) {
      if (m_pWindow) m_pWindow->SetCursor(GridCursor::kArrow);
      m_MouseMode = MOUSE_NOTHING;
    }
    if (m_MouseMode == MOUSE_NOTHING && (!m_bVirtualMode || m_bTitleTips)) {
      const CGridCellPos cell = GetCellFromPoint(point, TRUE);
      if (CGridCellBase* c = GetCell(cell.row, cell.col)) c->OnMouseOver();
    }
  }
  (void)flags;
  m_LastMousePoint = point;
}

// Every mode ends here, and the button flag is cleared first so that later moves count as
// hovering.
void CGridCtrl::OnLButtonUp(UINT flags, CPoint point) {
  m_bLMouseButtonDown = FALSE;
  if (m_pWindow) {
    m_pWindow->SetCapture(false);
    // Releasing the capture can run OnCaptureChanged, which stops the timer and clears the flag,
    // so the flag is read only after that.
    if (m_bTimerRunning) m_pWindow->SetTimer(false, 0);
  }
  m_bTimerRunning = false;
  const CPoint pt = GetPointInCell(m_idCurrentCell.row, m_idCurrentCell.col, point);
  switch (m_MouseMode) {
    // This mode is still set only if no drag has begun, so the press was a plain click.
    case MOUSE_PREPARE_DRAG: {
      if (CGridCellBase* cell = GetCell(m_idCurrentCell.row, m_idCurrentCell.col)) cell->OnClick(pt);
      SendMessageToParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, NM_CLICK);
      SendMessageToParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, LVN_ITEMCHANGING);
      // A click on a row's heading that did not drag leaves the row selected.
      if (!m_bRowHeadingPressed) ResetSelectedRange();
      SendMessageToParent(m_idCurrentCell.row, m_idCurrentCell.col, LVN_ITEMCHANGED);
      break;
    }
    case MOUSE_SIZING_COL: {
      if (m_pWindow) m_pWindow->InvertTrackLine(true, m_LastMousePoint.x);
      if (point != m_LeftClickDownPoint && !(point.x == 0 && point.y == 0)) {
        CPoint origin;
        if (!GetCellOrigin(m_LeftClickDownCell.row, m_LeftClickDownCell.col, &origin)) break;
        // The new width runs from the column's left edge to the release point. With the edge at
        // 100 and a release at 80 the result is -20, which becomes 0 where columns may be hidden
        // and 1 otherwise.
        SetColumnWidth(m_LeftClickDownCell.col, std::max(point.x - origin.x, m_bAllowColHide ? 0 : 1));
        ResetScrollBars();
        InvalidateAll();
      }
      break;
    }
    case MOUSE_SIZING_ROW: {
      if (m_pWindow) m_pWindow->InvertTrackLine(false, m_LastMousePoint.y);
      if (point != m_LeftClickDownPoint && !(point.x == 0 && point.y == 0)) {
        CPoint origin;
        if (!GetCellOrigin(m_LeftClickDownCell.row, m_LeftClickDownCell.col, &origin)) break;
        // The height has the same lower limit as a column's width: 0 where rows may be hidden,
        // otherwise 1.
        SetRowHeight(m_LeftClickDownCell.row, std::max(point.y - origin.y, m_bAllowRowHide ? 0 : 1));
        ResetScrollBars();
        InvalidateAll();
      }
      break;
    }
    default:
      SendMessageToParent(m_idCurrentCell.row, m_idCurrentCell.col, LVN_ITEMCHANGED);
      if (CGridCellBase* cell = GetCell(m_idCurrentCell.row, m_idCurrentCell.col)) cell->OnClick(pt);
      SendMessageToParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, NM_CLICK);
      break;
  }
  m_MouseMode = MOUSE_NOTHING;
  if (m_pWindow) m_pWindow->SetCursor(GridCursor::kArrow);
  if (IsValid(m_LeftClickDownCell) && m_pHost != nullptr && WindowExists()) m_pHost->OnGridCommand(this);
  (void)flags;
}

// One wheel notch is 120. A setting of -1 scrolls by pages; otherwise a delta of -240 at 3 lines
// gives n = -6, so the first loop does nothing and the second scrolls down six lines.
void CGridCtrl::OnMouseWheel(UINT flags, int zDelta, CPoint point) {
  const int lines = m_nRowsPerWheelNotch;
  if (lines == -1) {
    const int n = zDelta / 120;
    for (int i = 0; i < n; ++i) OnVScroll(SB_PAGEUP);
    for (int i = 0; i < -n; ++i) OnVScroll(SB_PAGEDOWN);
  } else {
    const int n = zDelta * lines / 120;
    for (int i = 0; i < n; ++i) OnVScroll(SB_LINEUP);
    for (int i = 0; i < -n; ++i) OnVScroll(SB_LINEDOWN);
  }
  (void)flags;
  (void)point;
}
