#include "editor/grid_spacing.h"

#include <algorithm>
#include <vector>

#include "model/block_obj.h"
#include "model/diagram_draw.h"
#include "model/diagram_limits.h"
#include "model/page_margins.h"
#include "model/view_context.h"
#include "model/zarad_doc.h"
#include "platform/recording_dc.h"

namespace {

void Cover(CRect* r, CPoint p) {
  r->left = std::min(r->left, p.x);
  r->top = std::min(r->top, p.y);
  r->right = std::max(r->right, p.x);
  r->bottom = std::max(r->bottom, p.y);
}

void Cover(CRect* r, CRect box) {
  box.NormalizeRect();
  Cover(r, box.TopLeft());
  Cover(r, box.BottomRight());
}

// The measuring context's texts are an estimate: a little more room.
CRect TextBox(const CRect& measured) {
  return CRect(measured.left - 1, measured.top, measured.left + measured.Width() * 6 / 5 + 2,
               measured.bottom);
}

// What a block's drawing covers, taken as it draws: the recording context's
// text extents and metrics, none of its records. Either the texts' boxes
// (texts) or the extent of everything drawn (extent) is collected.
class CMeasuringDC : public CRecordingDC {
 public:
  CMeasuringDC(std::vector<CRect>* texts, CRect* extent) : m_texts(texts), m_extent(extent) {}

 protected:
  void DoLine(CPoint from, CPoint to) override {
    if (!m_extent) return;
    Cover(m_extent, from);
    Cover(m_extent, to);
  }
  void DoPolyline(const CPoint* points, int count) override { CoverPoints(points, count); }
  void DoPolygon(const CPoint* points, int count) override { CoverPoints(points, count); }
  void DoRectangle(const CRect& rect) override { CoverBox(rect); }
  void DoEllipse(const CRect& rect) override { CoverBox(rect); }
  void DoArc(const CRect& box, CPoint, CPoint) override { CoverBox(box); }
  void DoFillRect(const CRect& rect, COLORREF) override { CoverBox(rect); }
  void DoTextOut(CPoint topLeft, const CString& text, const CRect*) override {
    if (text.IsEmpty()) return;
    const CRect box = TextBox(CRect(topLeft, DoGetTextExtent(text)));
    if (m_texts) m_texts->push_back(box);
    if (m_extent) Cover(m_extent, box);
  }

 private:
  void CoverPoints(const CPoint* points, int count) {
    if (!m_extent) return;
    for (int i = 0; i < count; ++i) Cover(m_extent, points[i]);
  }
  void CoverBox(const CRect& box) {
    if (m_extent) Cover(m_extent, box);
  }

  std::vector<CRect>* m_texts;
  CRect* m_extent;
};

}  // namespace

std::vector<CRect> DrawnTexts(CBlockObj& block, CViewContext* view) {
  std::vector<CRect> texts;
  if (view == nullptr) return texts;
  CMeasuringDC dc(&texts, nullptr);
  block.Draw(view, &dc, 1, kDrawBlack);
  return texts;
}

CRect DrawnExtent(CBlockObj& block, CViewContext* view, std::vector<CRect>* texts) {
  CRect extent(block.m_ptPos.x, block.m_ptPos.y, block.m_ptPos.x + block.m_nWidth,
               block.m_ptPos.y + block.m_nHeight);
  if (view == nullptr) return extent;
  CMeasuringDC dc(texts, &extent);
  block.Draw(view, &dc, 1, kDrawBlack);
  return extent;
}

void CDrawnTextBoxes::Reserve(size_t blocks) {
  m_entries.reserve(m_entries.size() + blocks);
  // (About as many texts as blocks, and some more.)
  m_boxes.reserve(m_boxes.size() + 2 * blocks);
  if (m_entries.empty()) m_index.ClearFor(blocks);
}

void CDrawnTextBoxes::Keep(const CBlockObj& block, const std::vector<CRect>& boxes,
                           const std::optional<CRect>& extent) {
  const int at = m_index.FindOrAdd(&block, static_cast<int>(m_entries.size()));
  if (static_cast<size_t>(at) == m_entries.size()) m_entries.emplace_back();
  // (Kept again: the boxes kept before stay unused.)
  Entry& e = m_entries[static_cast<size_t>(at)];
  e.block = &block;
  e.first = m_boxes.size();
  e.count = boxes.size();
  e.type = block.m_nType;
  e.width = block.m_nWidth;
  e.height = block.m_nHeight;
  e.at = block.m_ptPos;
  e.extent = extent;
  m_boxes.insert(m_boxes.end(), boxes.begin(), boxes.end());
}

const CDrawnTextBoxes::Entry* CDrawnTextBoxes::FindEntry(const CBlockObj& block) const {
  const int at = m_index.Find(&block);
  if (at < 0) return nullptr;
  const Entry& e = m_entries[static_cast<size_t>(at)];
  if (e.type != block.m_nType || e.width != block.m_nWidth || e.height != block.m_nHeight) return nullptr;
  return &e;
}

bool CDrawnTextBoxes::Find(const CBlockObj& block, std::span<const CRect>* boxes, CSize* moved) const {
  const Entry* e = FindEntry(block);
  if (e == nullptr) return false;
  *boxes = std::span<const CRect>(m_boxes.data() + e->first, e->count);
  *moved = CSize(block.m_ptPos.x - e->at.x, block.m_ptPos.y - e->at.y);
  return true;
}

bool CDrawnTextBoxes::FindExtent(const CBlockObj& block, CRect* extent) const {
  const Entry* e = FindEntry(block);
  if (e == nullptr || !e->extent) return false;
  *extent = *e->extent;
  extent->OffsetRect(block.m_ptPos.x - e->at.x, block.m_ptPos.y - e->at.y);
  return true;
}

void CDrawnTextBoxes::Clear() {
  m_entries.clear();
  m_index.Clear();
  m_boxes.clear();
}

CSize PlaceGridCells(std::span<const std::pair<CBlockObj*, CPoint>> cells, int maxColumn, CViewContext* view,
                     const GridSpacing& spacing, CDrawnTextBoxes* texts, std::span<const int> firstRows) {
  int maxRow = 0;
  for (const auto& [block, cell] : cells) maxRow = std::max(maxRow, cell.y);
  // How far each column's and row's drawings reach beyond their blocks' left and top edges.
  const size_t columns = static_cast<size_t>(std::max(maxColumn, 1)) + 1;
  const size_t rows = static_cast<size_t>(std::max(maxRow, 0)) + 1;
  std::vector<int> left(columns, 0), right(columns, 0), up(rows, 0), down(rows, 0);
  const bool keepTexts = texts != nullptr && view != nullptr;
  if (keepTexts) texts->Reserve(cells.size());
  std::vector<CRect> drawn;
  for (const auto& [block, cell] : cells) {
    if (cell.x < 1 || cell.y < 1 || static_cast<size_t>(cell.x) >= columns ||
        static_cast<size_t>(cell.y) >= rows)
      continue;
    drawn.clear();
    const CRect e = DrawnExtent(*block, view, keepTexts ? &drawn : nullptr);
    if (keepTexts) texts->Keep(*block, drawn, e);
    const CPoint at = block->m_ptPos;
    const auto c = static_cast<size_t>(cell.x), r = static_cast<size_t>(cell.y);
    left[c] = std::max(left[c], at.x - e.left);
    right[c] = std::max(right[c], e.right - at.x);
    up[r] = std::max(up[r], at.y - e.top);
    down[r] = std::max(down[r], e.bottom - at.y);
  }
  // The leftmost column (the highest number) stands at one pitch; each column
  // to its right keeps clear of the drawings before it.
  std::vector<int> x(columns, 0), y(rows, 0);
  for (size_t c = columns - 1; c >= 1; --c) {
    if (c == columns - 1) {
      x[c] = spacing.columnPitch;
      continue;
    }
    x[c] = x[c + 1] + std::max(spacing.columnPitch, right[c + 1] + spacing.columnGap + left[c]);
  }
  for (size_t r = 1; r < rows; ++r)
    y[r] = r == 1 ? spacing.rowPitch
                  : y[r - 1] + std::max(spacing.rowPitch, down[r - 1] + spacing.rowGap + up[r]);
  // Bands: each row's shift to the right (a band's width at a time) and up.
  // A band's first row stands where row 1 stands, or lower where its drawing
  // reaches higher: no band's drawing starts above the first band's. The
  // bands share the rows about evenly: a band ends with the tree that takes
  // it past its share, or before the tree that would take it past the limit.
  std::vector<CSize> shift(rows, CSize(0, 0));
  const int drawnTop = rows > 1 ? std::min(0, y[1] - up[1]) : 0;
  const int limit = spacing.maxBottom + drawnTop;
  const int total = rows > 1 ? y[rows - 1] + down[rows - 1] : 0;
  if (spacing.maxBottom > 0 && total > limit && limit > 0) {
    const size_t first = columns - 1;
    const int width = x[1] + right[1] + spacing.bandGap + left[first] - x[first];
    const int share = total / ((total + limit - 1) / limit);
    const auto lift = [&](size_t top) { return y[top] - std::max(y[1], y[1] - up[1] + up[top]); };
    const auto bottom = [&](size_t r, size_t top) { return y[r] - lift(top) + down[r]; };
    size_t top = 1;     // the band's first row
    size_t latest = 0;  // the latest first row of a tree after the band's first row
    size_t next = 0;    // into firstRows
    int band = 0;
    for (size_t r = 1; r < rows; ++r) {
      bool starts = false;
      for (; next < firstRows.size() && firstRows[next] <= static_cast<int>(r); ++next) {
        starts = firstRows[next] == static_cast<int>(r);
        if (firstRows[next] > static_cast<int>(top)) latest = static_cast<size_t>(firstRows[next]);
      }
      size_t start = 0;
      if (r > top && starts && bottom(r - 1, top) >= share) {
        start = r;
      } else if (r > top && bottom(r, top) > limit) {
        // A tree that does not fit goes to the next band whole; one that fits
        // no band is cut where the band ends.
        start = latest > top ? latest : r;
      }
      if (start != 0) {
        top = start;
        latest = 0;
        ++band;
        for (size_t k = top; k < r; ++k) shift[k] = CSize(width * band, lift(top));
      }
      shift[r] = CSize(width * band, lift(top));
    }
  }
  CSize reach(0, 0);
  for (const auto& [block, cell] : cells) {
    const auto c = static_cast<size_t>(std::clamp(cell.x, 1, static_cast<int>(columns) - 1));
    const auto r = static_cast<size_t>(std::clamp(cell.y, 1, static_cast<int>(rows) - 1));
    block->m_ptPos = block->m_ptDragStart = CPoint(x[c] + shift[r].cx, y[r] - shift[r].cy);
    reach.cx = std::max(reach.cx, block->m_ptPos.x + block->m_nWidth);
    reach.cy = std::max(reach.cy, block->m_ptPos.y + block->m_nHeight);
  }
  return reach;
}

void PlaceGridCellsOnPages(CZaradDoc& doc, std::span<const std::pair<CBlockObj*, CPoint>> cells,
                           int maxColumn, CViewContext* view, CDrawnTextBoxes* texts,
                           std::span<const int> firstRows) {
  GridSpacing spacing;
  // As low as a body may reach on the last page a diagram may have.
  if (doc.m_sizePage.cy > 0)
    spacing.maxBottom = BodyLimitsOf(true, true, 0, kMaxDiagramPages * doc.m_sizePage.cy, kPlacedRoom).bottom;
  doc.GrowPagesToHold(PlaceGridCells(cells, maxColumn, view, spacing, texts, firstRows));
}
