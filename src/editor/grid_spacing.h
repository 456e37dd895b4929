// Spacing of a diagram laid out in grid cells (a converted ladder, a program
// read back from the device): columns and rows keep their order and at least
// their pitches, and stand far enough apart that no block's drawing (its name,
// operand and parameter texts) reaches into a neighbouring column or row.
#pragma once

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/flat_map.h"
#include "platform/types.h"

class CBlockObj;
class CViewContext;
class CZaradDoc;

// The boxes of the texts a block draws at its position (name, operand,
// parameter texts, a connector's label), in diagram units, a little wider
// than measured.
std::vector<CRect> DrawnTexts(CBlockObj& block, CViewContext* view);

// The rectangle that a block's drawing covers at its position, in diagram units:
// body, pins and every text around it. With texts, the same drawing also gives
// the boxes of DrawnTexts (appended to *texts).
CRect DrawnExtent(CBlockObj& block, CViewContext* view, std::vector<CRect>* texts = nullptr);

// The boxes of DrawnTexts, and the DrawnExtent of the same drawing, measured
// once and kept for a batch of blocks. A block's drawing does not depend on
// where it stands: its texts move with it (every text is placed relative to
// the block's position and measured by its characters alone). The boxes are
// kept relative to the position the block was measured at and given back where
// it stands when asked, for as long as its kind and size stay those it was
// measured with.
class CDrawnTextBoxes {
 public:
  // Room for the boxes of n blocks more.
  void Reserve(size_t blocks);
  // Keeps the boxes that block drew where it stands now, and the extent of
  // that drawing when given.
  void Keep(const CBlockObj& block, const std::vector<CRect>& boxes,
            const std::optional<CRect>& extent = std::nullopt);
  // The block's kept boxes as it was measured and how far it has moved since
  // (each box stands at box + *moved now); false when none are kept for it.
  bool Find(const CBlockObj& block, std::span<const CRect>* boxes, CSize* moved) const;
  // The extent of the block's drawing where it stands now; false when none is
  // kept for it.
  bool FindExtent(const CBlockObj& block, CRect* extent) const;
  void Clear();
  bool IsEmpty() const { return m_entries.empty(); }

 private:
  struct Entry {
    const CBlockObj* block = nullptr;
    size_t first = 0;
    size_t count = 0;
    int type = 0;
    int width = 0;
    int height = 0;
    CPoint at;                    // where it was measured
    std::optional<CRect> extent;  // the drawing's extent there
  };
  const Entry* FindEntry(const CBlockObj& block) const;
  std::vector<Entry> m_entries;
  FlatIdMap<const CBlockObj*, PointerHash> m_index;  // block -> entry
  std::vector<CRect> m_boxes;
};

struct GridSpacing {
  int columnPitch = 75;  // the least distance between the left edges of two columns
  int rowPitch = 55;     // the least distance between the tops of two rows
  int columnGap = 30;    // room between one column's drawing and the next (wires, connectors)
  int rowGap = 8;        // room between one row's drawing and the next
  // When above 0: how far down the rows' drawings may reach. The rows that
  // would reach further go on at the top again, in a band of the same columns
  // to the right of the band before (bandGap between their drawings).
  int maxBottom = 0;
  int bandGap = 180;
};

// Places every block of cells at its cell (column 1 rightmost, maxColumn at
// x = columnPitch; row 1 at y = rowPitch): position and saved position. Returns
// the right and bottom edges of the blocks' bodies. With texts, the boxes of
// the texts each measured block draws are kept there too (the same drawing).
// A band begins, where it can, at one of the rows of firstRows (ascending):
// the first row of each tree of the layout, which then stays whole in one band.
CSize PlaceGridCells(std::span<const std::pair<CBlockObj*, CPoint>> cells, int maxColumn, CViewContext* view,
                     const GridSpacing& spacing = {}, CDrawnTextBoxes* texts = nullptr,
                     std::span<const int> firstRows = {});

// A diagram laid out in grid cells on its document's pages: the cells placed
// with the least pitches, rows that would reach below the last page a diagram
// may have going on in a band of columns to the right; then pages are added
// until every body lies inside the margins with a step to spare
// (CZaradDoc::GrowPagesToHold).
void PlaceGridCellsOnPages(CZaradDoc& doc, std::span<const std::pair<CBlockObj*, CPoint>> cells,
                           int maxColumn, CViewContext* view, CDrawnTextBoxes* texts,
                           std::span<const int> firstRows);
