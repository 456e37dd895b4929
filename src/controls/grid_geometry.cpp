// CGridCtrl: mapping between cells and client pixels, visible ranges, scroll
// bars, the cell font and the cursor.
#include <functional>

#include "controls/grid_ctrl.h"

// Turns the pixel scroll positions into the first whole row and column shown, by adding sizes
// until the sum reaches the position. With columns 50 wide, position 60 passes two of them (0, 50,
// 100), so a partly scrolled column counts as gone. The result is kept until either part of
// m_idTopLeftCell is negative, which is how the scrolling methods make it stale.
CGridCellPos CGridCtrl::GetTopleftNonFixedCell(BOOL forceRecalc) {
  if (m_idTopLeftCell.row >= 0 && m_idTopLeftCell.col >= 0 && !forceRecalc) return m_idTopLeftCell;
  const int vpos = GetScrollPos32(SB_VERT);
  const int hpos = GetScrollPos32(SB_HORZ);
  // The search stops at the last column even when the position lies further on. With no scrollable
  // column the result equals m_nCols, which is not a valid index.
  int col = m_nFixedCols;
  int sum = 0;
  while (sum < hpos && col < m_nCols - 1) sum += GetColumnWidth(col++);
  int row = m_nFixedRows;
  sum = 0;
  while (sum < vpos && row < m_nRows - 1) sum += GetRowHeight(row++);
  m_idTopLeftCell = CGridCellPos(row, col);
  return m_idTopLeftCell;
}

namespace {

// One direction of the grid: the rows with their heights, or the columns
// with their widths.
struct Axis {
  int count;
  int fixed;
  // Called again for each index on each walk, so a changed size counts at once. The lambdas passed
  // in capture the grid, so an Axis must not outlive it.
  std::function<int(int)> size;

  int FixedSize() const {
    int sum = 0;
    for (int i = 0; i < fixed; ++i) sum += size(i);
    return sum;
  }
  // The index under pixel v (-1 for none), the scrolled part starting at first.
  int IndexAt(int v, bool allowFixed, int first) const {
    const int fixedSize = FixedSize();
    if (v < 0) return -1;
    // Fixed cells do not scroll, so they are walked from index 0 whatever first is.
    if (allowFixed && v < fixedSize) {
      int end = 0;
      for (int i = 0; i < fixed; ++i) {
        end += size(i);
        if (v < end) return i;
      }
      return -1;
    }
    // A pixel over the fixed part gets here only when fixed cells are not wanted, and then yields
    // no index.
    if (v < fixedSize || first < 0 || first >= count) return -1;
    int end = fixedSize;
    for (int i = first; i < count; ++i) {
      end += size(i);
      // With a fixed part of 30, sizes of 50 and first 4, pixel 85 is past 80 but below 130 and
      // gives index 5. The strict test gives pixel 80 to index 5 too, and an index of size 0 is
      // never returned.
      if (v < end) return i;
    }
    return -1;
  }
  // The pixel where index starts; the scrolled part starts at first.
  int Offset(int index, int first) const {
    int v = 0;
    if (index < fixed) {
      for (int i = 0; i < index; ++i) v += size(i);
    } else {
      v = FixedSize();
      // An index before first would get the offset of first itself, so GetCellOrigin refuses such
      // cells beforehand.
      for (int i = first; i < index; ++i) v += size(i);
    }
    return v;
  }
  // The last index at least partly inside limit from first on, and where the
  // visible part ends (clamped to limit).
  int LastVisible(int first, int start, int limit, int* end) const {
    int i = first;
    int v = start;
    for (; i < count; ++i) {
      v += size(i);
      // From start 30 with sizes of 50 and limit 120, the sums are 80 and 130: the second index is
      // the last one and the end becomes 120.
      if (v >= limit) {
        v = limit;
        break;
      }
    }
    *end = v;
    // If everything fits, the loop leaves i at count, one too far, and the end stays where the
    // cells stop.
    return std::min(i, count - 1);
  }
};

}  // namespace

CGridCellPos CGridCtrl::GetCellFromPoint(CPoint point, BOOL allowFixedCellCheck) {
  const CGridCellPos topLeft = GetTopleftNonFixedCell();
  if (!allowFixedCellCheck && !IsValid(topLeft)) return CGridCellPos();
  const Axis cols{m_nCols, m_nFixedCols, [this](int c) { return GetColumnWidth(c); }};
  const Axis rows{m_nRows, m_nFixedRows, [this](int r) { return GetRowHeight(r); }};
  // Row and column are looked up separately, so one can be -1 while the other is a real index.
  return CGridCellPos(rows.IndexAt(point.y, allowFixedCellCheck != 0, topLeft.row),
                      cols.IndexAt(point.x, allowFixedCellCheck != 0, topLeft.col));
}

CGridCellSpan CGridCtrl::GetVisibleNonFixedCellRange(CRect* rect, BOOL forceRecalc) {
  const CRect client = ClientRect();
  const CGridCellPos topLeft = GetTopleftNonFixedCell(forceRecalc);
  const Axis cols{m_nCols, m_nFixedCols, [this](int c) { return GetColumnWidth(c); }};
  const Axis rows{m_nRows, m_nFixedRows, [this](int r) { return GetRowHeight(r); }};
  int bottom = 0;
  int right = 0;
  const int lastRow = rows.LastVisible(topLeft.row, GetFixedRowHeight(), client.bottom, &bottom);
  const int lastCol = cols.LastVisible(topLeft.col, GetFixedColumnWidth(), client.right, &right);
  // The rectangle starts at the client corner and so includes the fixed rows and columns, although
  // the returned span leaves them out.
  if (rect) *rect = CRect(0, 0, right, bottom);
  return CGridCellSpan(topLeft.row, topLeft.col, lastRow, lastCol);
}

// The rows are the scrolled ones now in view, not the heading rows; the columns are walked from 0
// because they stay in place.
CGridCellSpan CGridCtrl::GetVisibleFixedCellRange(CRect* rect, BOOL forceRecalc) {
  const CRect client = ClientRect();
  const CGridCellPos topLeft = GetTopleftNonFixedCell(forceRecalc);
  const Axis rows{m_nRows, m_nFixedRows, [this](int r) { return GetRowHeight(r); }};
  int bottom = 0;
  const int lastRow = rows.LastVisible(topLeft.row, GetFixedRowHeight(), client.bottom, &bottom);
  int x = 0;
  int c = 0;
  for (; c < m_nFixedCols; ++c) {
    x += GetColumnWidth(c);
    if (x >= client.right) {
      x = client.right;
      break;
    }
  }
  if (rect) *rect = CRect(0, 0, x, bottom);
  return CGridCellSpan(topLeft.row, 0, lastRow, std::min(c, m_nCols - 1));
}

BOOL CGridCtrl::GetCellOrigin(int row, int col, CPoint* origin) {
  if (!IsValid(row, col)) return FALSE;
  CGridCellPos topLeft;
  // A cell fixed in both directions needs no scroll position: Offset ignores first for indexes
  // below the fixed count.
  if (row >= m_nFixedRows || col >= m_nFixedCols) topLeft = GetTopleftNonFixedCell();
  // Only cells scrolled off the top or left are refused. One beyond the right or bottom edge still
  // gets an origin, outside the client area.
  if (row >= m_nFixedRows && row < topLeft.row) return FALSE;
  if (col >= m_nFixedCols && col < topLeft.col) return FALSE;
  const Axis cols{m_nCols, m_nFixedCols, [this](int c) { return GetColumnWidth(c); }};
  const Axis rows{m_nRows, m_nFixedRows, [this](int r) { return GetRowHeight(r); }};
  *origin = CPoint(cols.Offset(col, topLeft.col), rows.Offset(row, topLeft.row));
  return TRUE;
}

// Right and bottom are the last pixels inside the cell: one starting at x 80 with width 50 ends at
// 129.
BOOL CGridCtrl::GetCellRect(int row, int col, CRect* rect) {
  CPoint origin;
  if (!GetCellOrigin(row, col, &origin)) return FALSE;
  *rect = CRect(origin.x, origin.y, origin.x + GetColumnWidth(col) - 1, origin.y + GetRowHeight(row) - 1);
  return TRUE;
}

// Both corner cells need an origin, so a span whose first row or column is scrolled off fails as a
// whole and leaves rect untouched.
BOOL CGridCtrl::GetCellRangeRect(const CGridCellSpan& span, CRect* rect) {
  CPoint first;
  CPoint second;
  if (!GetCellOrigin(span.minRow, span.minCol, &first) || !GetCellOrigin(span.maxRow, span.maxCol, &second))
    return FALSE;
  *rect = CRect(first.x, first.y, second.x + GetColumnWidth(span.maxCol) - 1,
                second.y + GetRowHeight(span.maxRow) - 1);
  return TRUE;
}

CPoint CGridCtrl::GetPointInCell(int row, int col, CPoint point) {
  CPoint origin;
  if (!GetCellOrigin(row, col, &origin)) return CPoint(0, 0);
  return CPoint(point.x - origin.x, point.y - origin.y);
}

BOOL CGridCtrl::IsCellVisible(int row, int col) {
  if (!WindowExists() || !IsValid(row, col)) return FALSE;
  CPoint origin;
  if (!GetCellOrigin(row, col, &origin)) return FALSE;  // scrolled off the top or left
  const CRect client = ClientRect();
  // One pixel in view is enough, so a cell cut off at the right or bottom still counts as visible.
  return origin.x < client.right && origin.y < client.bottom;
}

BOOL CGridCtrl::InvalidateCellRect(int row, int col) {
  if (!WindowExists() || !m_bAllowDraw || !IsValid(row, col) || !IsCellVisible(row, col)) return FALSE;
  CRect rect;
  if (!GetCellRect(row, col, &rect)) return FALSE;
  // GetCellRect ends on the cell's last pixel; the extra one keeps that edge inside the repainted
  // area.
  rect.right++;
  rect.bottom++;
  Invalidate(rect);
  return TRUE;
}

void CGridCtrl::Refresh() {
  if (WindowExists() && m_bAllowDraw) InvalidateAll();
}

void CGridCtrl::SetRedraw(BOOL allow, BOOL resetScrollBars) {
  const BOOL was = m_bAllowDraw;
  m_bAllowDraw = allow;
  // Repaints refused while drawing was off are made up for by a single full one, and only when
  // drawing goes from off to on.
  if (allow && !was) Refresh();
  if (resetScrollBars) ResetScrollBars();
}

void CGridCtrl::ResetScrollBars() {
  // Comes before the early returns, so the stored top-left cell is dropped even while drawing is
  // off or no window exists.
  m_idTopLeftCell.row = -1;
  if (!m_bAllowDraw || !WindowExists()) return;
  CRect rect = ClientRect();
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  // The area as it would be without scroll bars.
  const int bar = m_pWindow->GetScrollBarSize();
  // Bit 2 stands for the vertical bar, which takes width, and bit 1 for the horizontal bar, which
  // takes height.
  if (m_nBarState & 2) rect.right += bar;
  if (m_nBarState & 1) rect.bottom += bar;
  const int fixedH = GetFixedRowHeight();
  const int fixedW = GetFixedColumnWidth();
  rect.left += fixedW;
  rect.top += fixedH;
  // The headings fill the whole area, leaving nothing to scroll.
  if (rect.left >= rect.right || rect.top >= rect.bottom) {
    EnableScrollBars(SB_BOTH, FALSE);
    m_nVScrollMax = m_nHScrollMax = 0;
    m_pWindow->SetScrollRange(SB_HORZ, 0, 0);
    m_pWindow->SetScrollRange(SB_VERT, 0, 0);
    return;
  }
  const long virtualHeight = GetVirtualHeight() - fixedH;
  const long virtualWidth = GetVirtualWidth() - fixedW;
  // One bar can make the other necessary. Without headings, a 300 by 200 area with bars of 17 and
  // content of 290 by 250 needs a vertical bar; that leaves 283 of width, less than 290, so a
  // horizontal bar follows. The height is therefore compared again below, after it may have
  // shrunk.
  if (rect.bottom - fixedH < virtualHeight) rect.right -= bar;
  if (rect.right - fixedW < virtualWidth) rect.bottom -= bar;
  if (rect.bottom - fixedH < virtualHeight) {
    EnableScrollBars(SB_VERT, TRUE);
    m_nVScrollMax = static_cast<int>(virtualHeight - 1);
  } else {
    EnableScrollBars(SB_VERT, FALSE);
    m_nVScrollMax = 0;
  }
  if (rect.right - fixedW < virtualWidth) {
    EnableScrollBars(SB_HORZ, TRUE);
    m_nHScrollMax = static_cast<int>(virtualWidth - 1);
  } else {
    EnableScrollBars(SB_HORZ, FALSE);
    m_nHScrollMax = 0;
  }
  // The page is the visible extent without the headings, matching a range that also leaves them
  // out.
  m_pWindow->SetScrollRange(SB_HORZ, m_nHScrollMax, m_nHScrollMax > 0 ? rect.right - fixedW : 0);
  m_pWindow->SetScrollRange(SB_VERT, m_nVScrollMax, m_nVScrollMax > 0 ? rect.bottom - fixedH : 0);
}

void CGridCtrl::EnableScrollBars(int bar, BOOL enable) {
  const bool on = enable != 0;
  if (bar == SB_HORZ || bar == SB_BOTH) {
    // The window is called only on a real change, and since the bit is then known to differ,
    // flipping it sets the wanted state.
    if (((m_nBarState & 1) != 0) != on) {
      m_nBarState ^= 1;
      if (m_pWindow) m_pWindow->ShowScrollBar(SB_HORZ, on);
    }
  }
  if (bar == SB_VERT || bar == SB_BOTH) {
    if (((m_nBarState & 2) != 0) != on) {
      m_nBarState ^= 2;
      if (m_pWindow) m_pWindow->ShowScrollBar(SB_VERT, on);
    }
  }
}

int CGridCtrl::GetScrollPos32(int bar) const {
  return m_pWindow ? m_pWindow->GetScrollPos(bar) : 0;
}

BOOL CGridCtrl::SetScrollPos32(int bar, int pos) {
  // Without this, GetTopleftNonFixedCell would go on returning the cell of the old position.
  m_idTopLeftCell.row = -1;
  if (!m_pWindow) return FALSE;
  m_pWindow->SetScrollPos(bar, pos);
  return TRUE;
}

void CGridCtrl::EnsureVisible(int row, int col) {
  if (!m_bAllowDraw || !IsValid(row, col)) return;
  const CGridCellSpan visible = GetVisibleNonFixedCellRange();
  // One line step is sent for each column with a width between the view and the target: with 3 to
  // 7 visible, column 9 takes two steps. Hidden columns are skipped.
  for (int c = visible.maxCol + 1; c <= col; ++c)
    if (GetColumnWidth(c) > 0) OnHScroll(SB_LINERIGHT);
  for (int c = visible.minCol - 1; c >= col; --c)
    if (GetColumnWidth(c) > 0) OnHScroll(SB_LINELEFT);
  for (int r = visible.maxRow + 1; r <= row; ++r)
    if (GetRowHeight(r) > 0) OnVScroll(SB_LINEDOWN);
  for (int r = visible.minRow - 1; r >= row; --r)
    if (GetRowHeight(r) > 0) OnVScroll(SB_LINEUP);
  CRect rect;
  if (!GetCellRect(row, col, &rect)) return;
  const CRect client = ClientRect();
  // The visible range counts a partly shown cell, so the target may still be cut off. Stepping
  // goes on until its right edge fits, it reaches the fixed columns (it is wider than the view),
  // or the position stops changing; guard bounds the loop in any case.
  for (int guard = 0;
       guard < m_nCols && rect.right > client.right && rect.left > GetFixedColumnWidth() && (m_nBarState & 1);
       ++guard) {
    const int before = GetScrollPos32(SB_HORZ);
    OnHScroll(SB_LINERIGHT);
    if (GetScrollPos32(SB_HORZ) == before || !GetCellRect(row, col, &rect)) break;
  }
  for (int guard = 0;
       guard < m_nRows && rect.bottom > client.bottom && rect.top > GetFixedRowHeight() && (m_nBarState & 2);
       ++guard) {
    const int before = GetScrollPos32(SB_VERT);
    OnVScroll(SB_LINEDOWN);
    if (GetScrollPos32(SB_VERT) == before || !GetCellRect(row, col, &rect)) break;
  }
}

void CGridCtrl::SetFont(const LOGFONT& font) {
  LOGFONT lf = font;
  // Height, width and face are the grid's own whatever the caller passes; the other fields, such
  // as weight and italic, are kept.
  lf.lfHeight = 24;
  lf.lfWidth = 8;
  lf.lfFaceName = CString(u"Arial");
  m_cellDefault->SetFont(&lf);
  m_cellFixedColDef->SetFont(&lf);
  m_cellFixedRowDef->SetFont(&lf);
  m_cellFixedRowColDef->SetFont(&lf);
  Refresh();
}

const CFont* CGridCtrl::GetFont() const {
  return m_cellDefault->GetFontObject();
}

GridCursor CGridCtrl::GetCursorAt(CPoint point) {
  // The mouse mode comes before the cell, so the sizing cursor stays during a drag even when the
  // pointer is over some other cell.
  if (m_MouseMode == MOUSE_OVER_ROW_DIVIDE || m_MouseMode == MOUSE_SIZING_ROW) return GridCursor::kSizeNS;
  if (m_MouseMode == MOUSE_OVER_COL_DIVIDE || m_MouseMode == MOUSE_SIZING_COL) return GridCursor::kSizeWE;
  if (!m_bVirtualMode) {
    const CGridCellPos cell = GetCellFromPoint(point, TRUE);
    if (CGridCellBase* c = GetCell(cell.row, cell.col)) {
      GridCursor cursor = GridCursor::kArrow;
      // The cell's choice counts only when it reports having made one; otherwise the arrow is
      // used.
      if (c->OnSetCursor(&cursor)) return cursor;
    }
  }
  return GridCursor::kArrow;
}
