// The grid layout's measuring of block drawings: the text boxes it keeps
// while it measures the blocks' extents, and the store that gives them back
// where the blocks stand.
#include "editor/grid_spacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "blocks/block_factory.h"
#include "editor/diagram_editor.h"
#include "model/block_obj.h"
#include "model/zarad_doc.h"
#include "support/diagram_builder.h"

namespace {

std::vector<CRect> KeptWhereItStands(const CDrawnTextBoxes& kept, const CBlockObj& b) {
  std::span<const CRect> boxes;
  CSize moved;
  if (!kept.Find(b, &boxes, &moved)) return {};
  std::vector<CRect> out(boxes.begin(), boxes.end());
  for (CRect& r : out) r.OffsetRect(moved);
  return out;
}

// Blocks of several kinds (named, with parameter texts, operands) placed in
// grid cells: keeping the texts changes nothing of the placement, and each
// block's kept boxes are those it draws where the layout put it.
TEST(GridSpacing, KeptTextsAreThoseDrawnWherePlaced) {
  CDiagramBuilder d(kDocFbd, 0x5188);
  const int types[] = {300, 301, 400, 401, 410, 800, 803, 830, 862, 879, 600, 605, 607};
  std::vector<CBlockObj*> blocks;
  std::vector<std::pair<CBlockObj*, CPoint>> cells;
  int n = 0;
  for (int t : types) {
    CBlockObj* b = d.Add(t);
    if (n % 2 == 0) b->m_strName.Format(u"NAME%d", n);
    b->m_ptPos = CPoint(7 * n, 3 * n);  // where they were made
    cells.emplace_back(b, CPoint(1 + n % 3, 1 + n / 3));
    blocks.push_back(b);
    ++n;
  }
  CDiagramEditor view(&d.Doc());
  std::vector<CPoint> plain;
  const CSize plainReach = PlaceGridCells(cells, 3, &view);
  for (CBlockObj* b : blocks) {
    plain.push_back(b->m_ptPos);
    b->m_ptPos = CPoint(7 * static_cast<int>(plain.size() - 1), 3 * static_cast<int>(plain.size() - 1));
  }
  CDrawnTextBoxes kept;
  EXPECT_EQ(PlaceGridCells(cells, 3, &view, GridSpacing{}, &kept), plainReach);
  for (size_t i = 0; i < blocks.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "type " << blocks[i]->m_nType);
    EXPECT_EQ(blocks[i]->m_ptPos, plain[i]);
    const std::vector<CRect> drawn = DrawnTexts(*blocks[i], &view);
    EXPECT_FALSE(drawn.empty());
    EXPECT_EQ(KeptWhereItStands(kept, *blocks[i]), drawn);
  }
}

// The store: many blocks, a block kept again, a block that changed its kind
// or size since (drawn anew, not taken), one never kept, and clearing.
TEST(GridSpacing, TextBoxStoreFindsWhatWasKept) {
  CDiagramBuilder d(kDocFbd, 0x5188);
  std::vector<CBlockObj*> blocks;
  CDrawnTextBoxes kept;
  EXPECT_TRUE(kept.IsEmpty());
  for (int i = 0; i < 300; ++i) {
    CBlockObj* b = d.Add(300);
    b->m_ptPos = CPoint(i, 2 * i);
    kept.Keep(*b, std::vector<CRect>(static_cast<size_t>(i % 3), CRect(i, 2 * i - 10, i + 20, 2 * i)));
    blocks.push_back(b);
  }
  for (int i = 0; i < 300; ++i) {
    CBlockObj* b = blocks[static_cast<size_t>(i)];
    b->m_ptPos += CSize(100, -50);
    EXPECT_EQ(
        KeptWhereItStands(kept, *b),
        std::vector<CRect>(static_cast<size_t>(i % 3), CRect(i + 100, 2 * i - 60, i + 120, 2 * i - 50)));
  }
  // Kept again where it stands now: only the new boxes.
  kept.Keep(*blocks[4], {CRect(1, 2, 3, 4)});
  blocks[4]->m_ptPos += CSize(10, 10);
  EXPECT_EQ(KeptWhereItStands(kept, *blocks[4]), std::vector<CRect>{CRect(11, 12, 13, 14)});
  std::span<const CRect> boxes;
  CSize moved;
  blocks[5]->m_nType = 301;
  EXPECT_FALSE(kept.Find(*blocks[5], &boxes, &moved));
  blocks[7]->m_nWidth += 1;
  EXPECT_FALSE(kept.Find(*blocks[7], &boxes, &moved));
  blocks[8]->m_nHeight += 1;
  EXPECT_FALSE(kept.Find(*blocks[8], &boxes, &moved));
  EXPECT_FALSE(kept.Find(*d.Add(300), &boxes, &moved));
  EXPECT_TRUE(kept.Find(*blocks[9], &boxes, &moved));
  kept.Clear();
  EXPECT_TRUE(kept.IsEmpty());
  EXPECT_FALSE(kept.Find(*blocks[9], &boxes, &moved));
}

// Rows that would reach below the limit go on at the top in bands of the same
// columns to the right: the bands share the rows about evenly, no drawing
// reaches below the limit, a tree (the rows from one first row to the next)
// stays whole in one band, and each band is the plain layout moved right by
// whole band widths and up to the top.
TEST(GridSpacing, RowsPastTheLimitGoOnInBandsToTheRight) {
  CDiagramBuilder d(kDocFbd, 0x5188);
  CDiagramEditor view(&d.Doc());
  // 12 trees of 3 rows: a gate in column 1 and inputs in column 2.
  constexpr int kTrees = 12;
  std::vector<std::pair<CBlockObj*, CPoint>> cells;
  std::vector<int> firstRows, treeOf;
  for (int t = 0; t < kTrees; ++t) {
    const int row = 3 * t + 1;
    firstRows.push_back(row);
    for (const auto& [type, cell] :
         {std::pair{300, CPoint(1, row)}, std::pair{600, CPoint(2, row)}, std::pair{600, CPoint(2, row + 1)},
          std::pair{600, CPoint(2, row + 2)}}) {
      cells.emplace_back(d.Add(type), cell);
      treeOf.push_back(t);
    }
  }
  const CSize plainReach = PlaceGridCells(cells, 2, &view, GridSpacing{}, nullptr, firstRows);
  std::vector<CPoint> plain;
  for (const auto& [block, cell] : cells) plain.push_back(block->m_ptPos);
  int top = 0, bottom = 0;
  for (const auto& [block, cell] : cells) {
    const CRect drawn = DrawnExtent(*block, &view);
    top = std::min(top, drawn.top);
    bottom = std::max(bottom, drawn.bottom);
  }
  GridSpacing spacing;
  spacing.maxBottom = (bottom - top) / 3 + 40;  // three bands, with room for a part of a tree
  const CSize reach = PlaceGridCells(cells, 2, &view, spacing, nullptr, firstRows);
  EXPECT_LT(reach.cy, plainReach.cy);
  const int width = plain[0].x - plain[1].x;  // from column 2 to column 1
  std::vector<int> bandOfTree(kTrees, -1);
  std::vector<int> firstTreeOfBand;
  for (size_t i = 0; i < cells.size(); ++i) {
    CBlockObj* b = cells[i].first;
    EXPECT_LE(DrawnExtent(*b, &view).bottom, spacing.maxBottom) << i;
    const int dx = b->m_ptPos.x - plain[i].x;
    ASSERT_GE(dx, 0) << i;
    // Bands stand side by side, each wider than one column and its gap.
    const int band = dx == 0 ? 0 : dx / (width + spacing.bandGap);
    if (bandOfTree[treeOf[i]] < 0) bandOfTree[treeOf[i]] = band;
    EXPECT_EQ(band, bandOfTree[treeOf[i]]) << "tree " << treeOf[i];
    if (static_cast<int>(firstTreeOfBand.size()) <= band) firstTreeOfBand.resize(band + 1, treeOf[i]);
    // Within its band a block keeps its place relative to the band's first tree.
    const size_t first = static_cast<size_t>(4 * firstTreeOfBand[band]);
    EXPECT_EQ(b->m_ptPos - cells[first].first->m_ptPos, plain[i] - plain[first]) << i;
  }
  EXPECT_EQ(firstTreeOfBand.size(), 3u);
  for (size_t band = 0; band < firstTreeOfBand.size(); ++band) {
    const CBlockObj* first = cells[static_cast<size_t>(4 * firstTreeOfBand[band])].first;
    EXPECT_EQ(first->m_ptPos.y, plain[0].y) << band;
  }
  for (int t = 1; t < kTrees; ++t) EXPECT_GE(bandOfTree[t], bandOfTree[t - 1]);
}

}  // namespace
