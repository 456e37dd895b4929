// Selection and moving of the editor core: the press in select mode, the
// rubber band, moving the selection with its wires, dragging a wire's
// segment or end, auto-scroll, the base margins and the end of a drag.
#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

#include "editor/diagram_editor.h"
#include "model/block_comment.h"
#include "model/block_obj.h"
#include "model/diagram_draw.h"
#include "model/doc_queries.h"
#include "model/page_margins.h"
#include "model/wire_routing.h"
#include "model/zarad_doc.h"
#include "platform/message_sink.h"

namespace {

// The placement margin inside the base.
constexpr int kPlaceMarginSide = 25;
constexpr int kPlaceMarginBottom = 50;
// Auto-scroll: the band at the window's edges and the largest step (pixels).
constexpr int kAutoScrollBand = 10;
constexpr int kAutoScrollStep = 100;
// A leg may come no closer to the wrong side of its pin than this.
constexpr int kLegPinClearance = 5;
// The power bus is hit this much wider on each side when a wire end is grabbed on it.
constexpr int kPowerBusGrabReach = 7;
// Strings of the messages.
constexpr UINT IDS_OUTSIDE_BASE = 339;

// Leg mode of RouteConnection for a pin.
int LegModeOf(int pin) {
  // Inputs are numbered from 0 and outputs from kFirstOutputPin, so one comparison tells the side
  // of the block a pin is on.
  return pin >= kFirstOutputPin ? kLegOutput : kLegInput;
}

CRect BodyRect(const CBlockObj* block) {
  CRect r;
  block->GetBodyRect(&r);
  return r;
}

// The rectangle is half-open, as PtInRect takes it: a comment at x 10 with width 30 is hit from x
// 10 to 39.
CRect CommentRect(const CBlockComment* c) {
  return CRect(c->m_ptPos.x, c->m_ptPos.y, c->m_ptPos.x + c->m_size.cx, c->m_ptPos.y + c->m_size.cy);
}

}  // namespace

// ---- Hit tests ------------------------------------------------------------------------

int CDiagramEditor::HitTestPin(const CBlockObj* block, CPoint p) {
  // Returns the pin's number, or -1 for a null block and for a point on no pin. Inputs are tried
  // first, so they win where the grown rectangles overlap.
  if (!block) return -1;
  CRect r;
  for (int pin = 0; pin < block->InputPinCount(); ++pin) {
    if (!GetPinRect(&r, block, pin)) continue;
    // An input's rectangle grows mostly outwards, to the left. PtInRect leaves out the right and
    // bottom edges, so growing those by 1 just takes the edge itself in: x from 10 to 14 becomes a
    // hit from 8 to 14.
    r.InflateRect(2, 1, 1, 1);
    if (r.PtInRect(p)) return pin;
  }
  for (int i = 0; i < block->OutputPinCount(); ++i) {
    const int pin = kFirstOutputPin + i;
    if (!GetPinRect(&r, block, pin)) continue;
    // The mirror case for outputs, which grow to the right only: x from 10 to 14 becomes a hit
    // from 10 to 15.
    r.InflateRect(0, 1, 2, 1);
    if (r.PtInRect(p)) return pin;
  }
  return -1;
}

// Where selected blocks overlap, the one earlier in the selection list wins, not the one drawn on
// top.
CBlockObj* CDiagramEditor::HitSelectedBlock(CPoint p) const {
  for (CBlockObj* b : m_selBlocks) {
    if (BodyRect(b).PtInRect(p)) return b;
  }
  return nullptr;
}

CBlockObj* CDiagramEditor::HitSelectedBlockWithPins(CPoint p) const {
  for (CBlockObj* b : m_selBlocks) {
    CRect r = BodyRect(b);
    // Widened to the left and right only, so that a point on the pin stubs beside the body counts
    // as the block too.
    r.InflateRect(kPinStubReach, 0);
    if (r.PtInRect(p)) return b;
  }
  return nullptr;
}

CConnectLineObj* CDiagramEditor::HitSelectedConnection(CPoint p) const {
  for (CConnectLineObj* w : m_selConnections) {
    // The null arguments ask only whether the point lies on the wire; the segment and orientation
    // are not wanted here.
    if (w->HitTestSegment(p, nullptr, nullptr, nullptr)) return w;
  }
  return nullptr;
}

CBlockComment* CDiagramEditor::HitSelectedComment(CPoint p) const {
  for (CBlockComment* c : m_selComments) {
    if (CommentRect(c).PtInRect(p)) return c;
  }
  return nullptr;
}

std::vector<CConnectLineObj*> CDiagramEditor::CollectBlockConnections(const CBlockObj* block) const {
  std::vector<CConnectLineObj*> out;
  for (CConnectLineObj* w : m_pDoc->m_connections) {
    // A wire with both ends on this block is listed once, because the two ends share one test.
    if (w->m_pStartBlock == block || w->m_pEndBlock == block) out.push_back(w);
  }
  return out;
}

std::vector<CConnectLineObj*> CDiagramEditor::CollectPinConnections(const CBlockObj* block, int pin) const {
  // When BatchPinWires supplies the pin's wires, they are copied and the scan over the whole
  // document is skipped. The caller gets its own vector either way.
  if (std::span<CConnectLineObj* const> batch; BatchPinWires(block, pin, &batch))
    return std::vector<CConnectLineObj*>(batch.begin(), batch.end());
  std::vector<CConnectLineObj*> out;
  for (CConnectLineObj* w : m_pDoc->m_connections) {
    if ((w->m_pStartBlock == block && w->m_nStartPin == pin) ||
        (w->m_pEndBlock == block && w->m_nEndPin == pin)) {
      out.push_back(w);
    }
  }
  return out;
}

// Clears one kind of mark per call: m_bMark of the wires, or m_bVisited of the blocks and of the
// power bus, which is kept in a list of its own. The moves below rely on cleared wire marks to
// handle a wire once.
void CDiagramEditor::ClearWalkMarks(bool wires) {
  if (wires) {
    for (CConnectLineObj* w : m_pDoc->m_connections) w->m_bMark = 0;
    return;
  }
  for (CBlockObj* b : m_pDoc->m_blocks) b->m_bVisited = 0;
  for (CBlockObj* b : m_pDoc->m_powerBus) b->m_bVisited = 0;
}

// ---- The press in select mode -----------------------------------------------------------

namespace {

// Grabs the end of a selected wire that lies on the pin under p.
void GrabWireEnd(CConnectLineObj* wire, CBlockObj* block) {
  // Only the block is compared, not the pin. The end is tried before the start, so a wire with
  // both ends on one block is grabbed by its end. m_nDragEnd is 1 for the end and -1 for the
  // start; a block that is at neither end leaves the wire as it was.
  if (!block) return;
  if (block == wire->m_pEndBlock) {
    wire->m_bEndDrag = 1;
    wire->m_nDragEnd = 1;
  } else if (block == wire->m_pStartBlock) {
    wire->m_bEndDrag = 1;
    wire->m_nDragEnd = -1;
  }
}

}  // namespace

// Returns the edit mode the press leads to. What is already selected is tested before the rest of
// the document, so a press where objects overlap goes on with the current selection instead of
// replacing it. Within each round the order is blocks, wires, comments.
int CDiagramEditor::SelectAtPoint(CPoint p, UINT flags) {
  const bool ctrl = (flags & MK_CONTROL) != 0;
  int result = MODE_SELECT;
  if (CBlockObj* block = HitSelectedBlock(p)) {
    // Ctrl takes the block out of the selection, yet the mode is still a move, so the blocks that
    // remain selected can be dragged with the same press.
    if (ctrl) {
      SelectBlock(block, false);
      m_pCurBlock = nullptr;
    }
    result = MODE_MOVE_BLOCKS;
  } else if (CConnectLineObj* wire = HitSelectedConnection(p)) {
    m_pCurConnection = wire;
    if (ctrl) {
      SelectConnection(wire, false);
      m_pCurConnection = nullptr;
    } else {
      // A selected block is preferred as the owner of the wire end, then any block at the point.
      // The power bus is tried only when neither gives one.
      CBlockObj* owner = HitSelectedBlockWithPins(p);
      if (!owner) owner = FindBlockWithPinsAt(*m_pDoc, p);
      if (owner) {
        // For a selected block the body widened by the stub reach is enough to grab the end; for
        // another block the point must hit one of its pins.
        if (owner == HitSelectedBlockWithPins(p) || HitTestPin(owner, p) >= 0) GrabWireEnd(wire, owner);
      } else if (CBlockObj* bus = m_pDoc->m_powerBus.GetHead()) {
        CRect r = BodyRect(bus);
        r.InflateRect(kPowerBusGrabReach, 0);
        if (r.PtInRect(p)) GrabWireEnd(wire, bus);
      }
    }
    result = MODE_MOVE_WIRE;
  } else if (CBlockComment* comment = HitSelectedComment(p)) {
    if (ctrl) SelectComment(comment, false);
    result = MODE_MOVE_COMMENTS;
  } else if (CBlockObj* block = FindBlockAt(*m_pDoc, p)) {
    m_pCurConnection = nullptr;
    m_pCurComment = nullptr;
    // With Ctrl the block's selection is toggled and the mode stays MODE_SELECT, so no drag
    // begins.
    if (ctrl) {
      const bool select = block->m_bSelected == 0;
      SelectBlock(block, select);
      m_pCurBlock = select ? block : nullptr;
      result = MODE_SELECT;
    } else {
      // A press on a block that is already selected keeps the whole selection, so that several
      // blocks can be dragged together. A set flag with an empty list counts as not selected.
      if (!block->m_bSelected || m_selBlocks.empty()) {
        ClearSelection(SEL_ALL);
        SelectBlock(block);
        m_pCurBlock = block;
      }
      result = MODE_MOVE_BLOCKS;
    }
  } else if (CConnectLineObj* wire = FindConnectionAt(*m_pDoc, p)) {
    m_pCurConnection = wire;
    if (ctrl) {
      // Near a block or its pins a Ctrl press leaves the wire's selection alone.
      if (!FindBlockWithPinsAt(*m_pDoc, p)) SelectConnection(wire, wire->m_bSelected == 0);
      result = MODE_SELECT;
    } else {
      // Only a wire that was selected before this press can be grabbed by its end; the first press
      // on a wire just selects it, and the drag then moves its segments.
      if (wire->m_bSelected && !m_selConnections.empty()) {
        CBlockObj* owner = FindBlockWithPinsAt(*m_pDoc, p);
        if (owner && HitTestPin(owner, p) >= 0) GrabWireEnd(wire, owner);
      } else {
        ClearSelection(SEL_ALL);
        SelectConnection(wire);
        m_pCurBlock = nullptr;
      }
      result = MODE_MOVE_WIRE;
    }
  } else if (CBlockComment* comment = FindCommentAt(*m_pDoc, p)) {
    m_pCurComment = comment;
    m_pCurConnection = nullptr;
    m_pCurBlock = nullptr;
    if (ctrl) {
      const bool select = comment->m_bSelected == 0;
      SelectComment(comment, select);
      if (!select) m_pCurComment = nullptr;
      result = MODE_SELECT;
    } else {
      if (!comment->m_bSelected || m_selComments.empty()) {
        ClearSelection(SEL_ALL);
        SelectComment(comment);
      }
      result = MODE_MOVE_COMMENTS;
    }
  } else {
    m_pCurBlock = nullptr;
    m_pCurConnection = nullptr;
    m_pCurComment = nullptr;
    ClearSelection(SEL_ALL);
    // The band starts with no size at the pressed point.
    m_rcBand = CRect(p, p);
    result = MODE_SELECT_RECT;
  }
  // Must come after the selection has been changed above, because BeginDrag records the start of
  // exactly those objects that are selected at this moment.
  if (result == MODE_MOVE_BLOCKS || result == MODE_MOVE_COMMENTS || result == MODE_MOVE_WIRE) BeginDrag();
  InvalidateDiagram();
  return result;
}

// Records where the selection starts, for DragChangedSelection and for putting blocks and comments
// back in RevertMoveOutsideBase. Wires need a copy of the whole path, since a drag can add points
// or route it anew; entries of the previous drag are dropped first.
void CDiagramEditor::BeginDrag() {
  for (CBlockObj* b : m_selBlocks) b->m_ptDragStart = b->m_ptPos;
  for (CBlockComment* c : m_selComments) c->m_ptDragStart = c->m_ptPos;
  m_wireDragStart.clear();
  for (const CConnectLineObj* w : m_selConnections) m_wireDragStart.emplace(w, w->m_points);
}

std::vector<CPoint> CDiagramEditor::SelectionPoints() const {
  // The order is fixed: blocks, comments, then the points of the wires, each in the order of its
  // selection list.
  std::vector<CPoint> points;
  for (const CBlockObj* b : m_selBlocks) points.push_back(b->m_ptPos);
  for (const CBlockComment* c : m_selComments) points.push_back(c->m_ptPos);
  for (const CConnectLineObj* w : m_selConnections)
    points.insert(points.end(), w->m_points.begin(), w->m_points.end());
  return points;
}

// Compares the present state with the one BeginDrag recorded, so a drag that returns to its
// starting place counts as no change.
bool CDiagramEditor::DragChangedSelection() const {
  const bool blocks = std::any_of(m_selBlocks.begin(), m_selBlocks.end(),
                                  [](const CBlockObj* b) { return b->m_ptPos != b->m_ptDragStart; });
  const bool comments = std::any_of(m_selComments.begin(), m_selComments.end(),
                                    [](const CBlockComment* c) { return c->m_ptPos != c->m_ptDragStart; });
  // Only wires still selected are looked at: a start entry is never followed to its wire.
  const bool wires =
      std::any_of(m_selConnections.begin(), m_selConnections.end(), [this](const CConnectLineObj* w) {
        const auto start = m_wireDragStart.find(w);
        // A wire without a start entry counts as unchanged. The comparison covers the whole path,
        // so a point added without any other movement is a change.
        return start != m_wireDragStart.end() && start->second != w->m_points;
      });
  return blocks || comments || wires;
}

void CDiagramEditor::SelectInBand() {
  CRect band = m_rcBand;
  // The band may have been drawn up or to the left, which leaves its edges swapped. From (50, 40)
  // to (10, 20) it becomes (10, 20) to (50, 40); without this the intersections below would come
  // out empty.
  band.NormalizeRect();
  // A band of no width still touches what lies on its line.
  band.right += 1;
  band.bottom += 1;
  // The band replaces the selection. The flags and the lists are written here side by side and
  // have to agree, as other methods read either of them.
  m_selBlocks.clear();
  m_selConnections.clear();
  m_selComments.clear();
  CRect hit;
  for (CBlockObj* b : m_pDoc->m_blocks) {
    // Touching the band is enough; the body need not lie inside it.
    b->m_bSelected = hit.IntersectRect(BodyRect(b), band) ? 1 : 0;
    if (b->m_bSelected) m_selBlocks.push_back(b);
  }
  for (CBlockComment* c : m_pDoc->m_comments) {
    c->m_bSelected = hit.IntersectRect(CommentRect(c), band) ? 1 : 0;
    if (c->m_bSelected) m_selComments.push_back(c);
  }
  // Must run after the loop over the blocks, whose fresh flags decide here. A wire is taken when
  // both its blocks are selected, so a band that merely crosses a wire does not select it.
  for (CConnectLineObj* w : m_pDoc->m_connections) {
    w->m_bSelected =
        (w->m_pStartBlock && w->m_pEndBlock && w->m_pStartBlock->m_bSelected && w->m_pEndBlock->m_bSelected)
            ? 1
            : 0;
    if (w->m_bSelected) m_selConnections.push_back(w);
  }
}

// ---- Moving -----------------------------------------------------------------------------------

namespace {

// The ends are stored twice, in m_ptStart and m_ptEnd and as the first and last points of the
// path. Both copies have to shift together or the path parts from its ends.
void MoveConnectionPoints(CConnectLineObj* wire, CSize d) {
  wire->m_ptStart += d;
  wire->m_ptEnd += d;
  for (CPoint& pt : wire->m_points) pt += d;
}

// The wires at each of the blocks (a block's in the order of the list), gathered in one pass.
using WiresAtBlocks = std::unordered_map<const CBlockObj*, std::vector<CConnectLineObj*>>;
// The predicate picks the blocks that matter. A wire between two picked blocks is listed under
// both, while one that starts and ends on the same block is listed once. One pass here spares a
// scan of all wires for each moved block.
template <typename Pred>
WiresAtBlocks GatherWiresAt(const CZaradDoc& doc, Pred&& of) {
  WiresAtBlocks at;
  for (CConnectLineObj* w : doc.m_connections) {
    CBlockObj* start = w->m_pStartBlock;
    CBlockObj* end = w->m_pEndBlock;
    if (start && of(start)) at[start].push_back(w);
    if (end && end != start && of(end)) at[end].push_back(w);
  }
  return at;
}

// A block moved by d takes its end of each of its wires along: a wire whose
// both blocks are selected moves whole, once (marked); a rung to a ladder's
// power bus stays horizontal; any other is routed to the moved pin.
void MoveWireEnds(const CZaradDoc& doc, const CBlockObj* block, const WiresAtBlocks& wiresAt, CSize d) {
  const auto at = wiresAt.find(block);
  if (at == wiresAt.end()) return;
  const bool ladder = doc.IsLadder();
  for (CConnectLineObj* w : at->second) {
    const bool both =
        w->m_pStartBlock && w->m_pEndBlock && w->m_pStartBlock->m_bSelected && w->m_pEndBlock->m_bSelected;
    if (both) {
      // The wire is listed under both of its blocks and comes by twice. Without the mark a move by
      // 10 would shift it by 20. The caller must have cleared the marks beforehand.
      if (!w->m_bMark) MoveConnectionPoints(w, d);
      w->m_bMark = 1;
      continue;
    }
    // Marked although it does not move whole, so that MoveSelection does not also shift a segment
    // of a wire that has just been routed.
    w->m_bMark = 1;
    const bool atStart = w->m_pStartBlock == block;
    CBlockObj* other = atStart ? w->m_pEndBlock : w->m_pStartBlock;
    if (ladder && other && doc.m_powerBus.Contains(other) && w->m_points.size() >= 2) {
      // A rung to the power bus stays horizontal.
      CPoint& moving = atStart ? w->m_ptStart : w->m_ptEnd;
      CPoint& fixed = atStart ? w->m_ptEnd : w->m_ptStart;
      CPoint& movingPt = atStart ? w->m_points.front() : w->m_points.back();
      CPoint& fixedPt = atStart ? w->m_points.back() : w->m_points.front();
      moving += d;
      movingPt += d;
      // The bus end takes over the height but keeps its x. With both ends at y 100 and d of (5,
      // 10), the block's end moves by 5 and down to 110, and the bus end goes straight down to
      // 110.
      fixed.y = moving.y;
      fixedPt.y = moving.y;
      continue;
    }
    // The stored end still holds the position before the move, so d is added to get the point to
    // route to.
    const CPoint end = (atStart ? w->m_ptStart : w->m_ptEnd) + d;
    RouteConnection(w, end.x, end.y, atStart ? TRUE : FALSE,
                    LegModeOf(atStart ? w->m_nStartPin : w->m_nEndPin));
  }
}

}  // namespace

void CDiagramEditor::MoveSelection(CSize d, UINT key) {
  // A zero move returns before the marks are cleared and before anything is redrawn.
  if (d.cx == 0 && d.cy == 0) return;
  ClearWalkMarks(true);
  const WiresAtBlocks wiresAt =
      GatherWiresAt(*m_pDoc, [](const CBlockObj* b) { return b->m_bSelected != 0; });
  // Blocks go first: they take their wires along and mark them. The loop over the selected wires
  // then handles only those that no moved block has reached.
  for (CBlockObj* block : m_pDoc->m_blocks) {
    if (!block->m_bSelected) continue;
    block->m_ptPos += d;
    MoveWireEnds(*m_pDoc, block, wiresAt, d);
  }
  for (CConnectLineObj* w : m_selConnections) {
    if (w->m_bMark) continue;
    w->m_bMark = 1;
    // Neither block of this wire moves, so its path is bent between fixed ends; key tells an arrow
    // key from a drag.
    MoveWireSegment(d.cx, d.cy, w, key);
  }
  // The junction dots of the moved wires are drawn anew where their pins
  // share wires; a wire that moved as a whole keeps its dots.
  for (CBlockComment* c : m_selComments) c->m_ptPos += d;
  InvalidateDiagram();
}

void CDiagramEditor::AlignSelection(int horizontal) {
  if (m_selBlocks.empty()) return;
  // The first selected block is the anchor and stays in place. With it at (100, 50), a block at
  // (130, 80) moves by (0, -30) when horizontal is set and by (-30, 0) when it is not.
  const CPoint target = m_selBlocks.front()->m_ptPos;
  const std::vector<CBlockObj*> blocks = m_selBlocks;
  const std::vector<CConnectLineObj*> wires = m_selConnections;
  const std::vector<CBlockComment*> comments = m_selComments;
  // The flags are taken off for the time of the moves. MoveWireEnds shifts a wire whole when both
  // its blocks are flagged, which would be wrong here, as each block moves by a different amount.
  for (CConnectLineObj* w : wires) w->m_bSelected = 0;
  for (CBlockObj* b : blocks) b->m_bSelected = 0;
  for (CBlockComment* c : comments) c->m_bSelected = 0;
  bool moved = false;
  auto step = [&](CPoint pos) {
    return horizontal ? CSize(0, target.y - pos.y) : CSize(target.x - pos.x, 0);
  };
  // Each block moves alone, as MoveSelection moves a selection of that block
  // only; the wires at the blocks are gathered once.
  const std::unordered_set<const CBlockObj*> aligned(blocks.begin(), blocks.end());
  // Picks the blocks from the set, because their selected flags are off at this point.
  const WiresAtBlocks wiresAt =
      GatherWiresAt(*m_pDoc, [&aligned](const CBlockObj* b) { return aligned.contains(b); });
  for (CBlockObj* b : blocks) {
    const CSize d = step(b->m_ptPos);
    if (d.cx == 0 && d.cy == 0) continue;
    // Only the marks of this block's wires are reset. A mark left from before would keep a wire
    // with both ends on this block from moving along.
    if (const auto at = wiresAt.find(b); at != wiresAt.end())
      for (CConnectLineObj* w : at->second) w->m_bMark = 0;
    b->m_bSelected = 1;
    b->m_ptPos += d;
    MoveWireEnds(*m_pDoc, b, wiresAt, d);
    b->m_bSelected = 0;
    moved = true;
  }
  for (CBlockComment* c : comments) {
    const CSize d = step(c->m_ptPos);
    if (d.cx == 0 && d.cy == 0) continue;
    c->m_ptPos += d;
    moved = true;
  }
  // The selection lists were not touched, so setting the flags again makes the two agree.
  for (CConnectLineObj* w : wires) w->m_bSelected = 1;
  for (CBlockObj* b : blocks) b->m_bSelected = 1;
  for (CBlockComment* c : comments) c->m_bSelected = 1;
  // The whole alignment is one undo step, and none if everything was in line already.
  if (moved) {
    InvalidateDiagram();
    SaveSnapshot();
  }
}

bool CDiagramEditor::LegTooCloseToPin(int x, const CConnectLineObj* wire) const {
  // Segment s joins the points s - 1 and s, so valid numbers run from 1 to the number of points
  // less 1. Others answer false.
  const int s = m_nDragSegment;
  const auto& pts = wire->m_points;
  if (s < 1 || static_cast<size_t>(s) >= pts.size()) return false;
  const CPoint a = pts[static_cast<size_t>(s - 1)];
  const CPoint b = pts[static_cast<size_t>(s)];
  auto tooClose = [&](CPoint pinPt, int pin) {
    // A pin matters only when the leg has an end at the pin's height, where it would run into the
    // pin.
    if (a.y != pinPt.y && b.y != pinPt.y) return false;
    // A leg has to stay left of an input and right of an output by more than the clearance. For an
    // input at x 200, x 195 is refused and 194 accepted; for an output at x 100, 105 is refused
    // and 106 accepted.
    if (pin < kFirstOutputPin) return pinPt.x - x <= kLegPinClearance;
    return x - pinPt.x <= kLegPinClearance;
  };
  return tooClose(wire->m_ptStart, wire->m_nStartPin) || tooClose(wire->m_ptEnd, wire->m_nEndPin);
}

bool CDiagramEditor::MoveLeg(CConnectLineObj* wire, int s, int dx) {
  auto& pts = wire->m_points;
  if (s < 1 || static_cast<size_t>(s) >= pts.size()) return false;
  // LegTooCloseToPin reads the segment from this member, so it has to be set before the test. It
  // keeps the new value even when the move is refused.
  m_nDragSegment = s;
  const int x = pts[static_cast<size_t>(s - 1)].x + dx;
  // A refused step is dropped as a whole, not shortened, and the path stays as it was.
  if (LegTooCloseToPin(x, wire)) return false;
  pts[static_cast<size_t>(s - 1)].x = x;
  pts[static_cast<size_t>(s)].x = x;
  return true;
}

// Orientation 1 moves a horizontal segment up or down, 0 moves a vertical leg sideways, and -1
// moves the inner points freely. The number of points decides which of them move; a count with no
// case of its own, such as 5 for -1, leaves the path alone.
void CDiagramEditor::MoveWireSegment(int dx, int dy, CConnectLineObj* wire, UINT key) {
  if ((dx == 0 && dy == 0) || !wire) return;
  auto& pts = wire->m_points;
  const size_t n = pts.size();
  const bool blockDrag = m_nEditMode == MODE_MOVE_BLOCKS && key == 0;
  int o = m_nDragOrientation;
  // While blocks are dragged no segment has been picked, so the direction of the step stands in
  // for it: straight up or down gives 1, straight sideways 0, slanted -1.
  if (blockDrag) o = dx == 0 ? 1 : (dy == 0 ? 0 : -1);
  const bool upDown = key == VK_UP || key == VK_DOWN;
  const bool leftRight = key == VK_LEFT || key == VK_RIGHT;
  const CSize d(dx, dy);
  if (o == -1) {
    // A straight path has no inner point to move, so this call only adds one halfway: between (0,
    // 0) and (100, 40) it lies at (50, 20). Later calls find three points and shift it.
    if (n == 2) {
      pts.insert(pts.begin() + 1, CPoint((pts[0].x + pts[1].x) / 2, (pts[0].y + pts[1].y) / 2));
    } else if (n == 3) {
      pts[1] += d;
    } else if (n == 4) {
      pts[1] += d;
      pts[2] += d;
    } else if (n == 6) {
      for (size_t i = 1; i <= 4; ++i) pts[i] += d;
    }
  } else if (o == 1) {
    if (upDown || blockDrag) {
      // Of the six points, numbers 2 and 3 counted from 0 bound the middle horizontal segment.
      // Both get the same y, which keeps it level.
      if (n == 6) {
        m_nDragSegment = 3;
        const int y = pts[2].y + dy;
        pts[2].y = y;
        pts[3].y = y;
      }
    } else if (!leftRight) {
      const int s = m_nDragSegment;
      if (s >= 1 && static_cast<size_t>(s) < n) {
        const int y = pts[static_cast<size_t>(s - 1)].y + dy;
        pts[static_cast<size_t>(s - 1)].y = y;
        pts[static_cast<size_t>(s)].y = y;
      }
    }
  } else if (o == 0) {
    if (upDown) {
      // a vertical leg does not move up or down
    } else if (leftRight || blockDrag) {
      // The inner vertical leg of a four-point path is segment 2; a six-point path has two,
      // segments 4 and 2. Each is tested against the pins by itself, so one may move while the
      // other is held.
      if (n == 4) {
        MoveLeg(wire, 2, dx);
      } else if (n == 6) {
        MoveLeg(wire, 4, dx);
        MoveLeg(wire, 2, dx);
      }
    } else {
      MoveLeg(wire, m_nDragSegment, dx);
    }
  }
  InvalidateDiagram();
}

void CDiagramEditor::AutoScroll(bool dragging, CPoint client) {
  if (!dragging) return;
  // The visible rectangle in scrolled device units.
  const CRect visible(m_ptScroll.x, m_ptScroll.y, m_ptScroll.x + m_sizeClient.cx,
                      m_ptScroll.y + m_sizeClient.cy);
  // The cursor is brought into the same scrolled units as the visible rectangle.
  const CPoint x(client.x + m_ptScroll.x, client.y + m_ptScroll.y);
  int sx = 0;
  int sy = 0;
  if (visible.right <= m_sizeTotal.cx && x.x >= visible.right - kAutoScrollBand) {
    // The step is cut to what is left: with a total width of 1000 and the right edge at 940 it is
    // 60, and at 1000 it is 0.
    sx = std::min(m_sizeTotal.cx - visible.right, kAutoScrollStep);
  } else if (visible.left > 0 && x.x <= visible.left + kAutoScrollBand) {
    sx = -std::min(visible.left, kAutoScrollStep);
  }
  if (visible.bottom <= m_sizeTotal.cy && x.y >= visible.bottom - kAutoScrollBand) {
    sy = std::min(m_sizeTotal.cy - visible.bottom, kAutoScrollStep);
  } else if (visible.top > 0 && x.y <= visible.top + kAutoScrollBand) {
    sy = -std::min(visible.top, kAutoScrollStep);
  }
  if (sx == 0 && sy == 0) return;
  const CPoint before = m_ptScroll;
  ScrollTo(CPoint(m_ptScroll.x + sx, m_ptScroll.y + sy));
  // The host is told the distance really scrolled, taken from the position before and after, and
  // is not called when the view stayed put.
  const CPoint moved(m_ptScroll.x - before.x, m_ptScroll.y - before.y);
  if ((moved.x != 0 || moved.y != 0) && m_pHost) m_pHost->MoveCursorBy(moved.x, moved.y);
  InvalidateDiagram();
}

// Called after a drag step has been applied. A single object outside is enough to take the step
// back for the whole selection, so the objects keep their places relative to each other.
void CDiagramEditor::KeepSelectionInPage(CPoint p) {
  const CRect page = GetDiagramPageRect(*m_pDoc);
  const int w = page.Width();
  const int h = page.Height();
  bool outside = false;
  for (const CBlockObj* b : m_selBlocks) {
    if (!BodyInsidePage(b->m_ptPos, CSize(b->m_nWidth, b->m_nHeight), b->InputPinCount() > 0,
                        b->OutputPinCount() > 0, w, h)) {
      outside = true;
      break;
    }
  }
  for (const CBlockComment* c : m_selComments) {
    if (outside) break;
    if (!BodyInsidePage(c->m_ptPos, c->m_size, false, false, w, h)) outside = true;
  }
  for (const CConnectLineObj* wire : m_selConnections) {
    if (outside) break;
    for (const CPoint& pt : wire->m_points) {
      if (!PathPointInsidePage(pt, w, h)) {
        outside = true;
        break;
      }
    }
  }
  // This is the reverse of the step, provided m_ptLastMouse still holds the previous position.
  // From (100, 100) to (130, 110) the step was (30, 10), and (-30, -10) undoes it.
  if (outside) MoveSelection(CSize(m_ptLastMouse.x - p.x, m_ptLastMouse.y - p.y));
}

bool CDiagramEditor::CheckPointInBase(CPoint* p, const CBlockComment* comment) {
  const CRect page = GetDiagramPageRect(*m_pDoc);
  // A point outside the page is refused with a message and left unchanged; a point inside is
  // pulled to within the margins and accepted.
  if (!page.PtInRect(*p)) {
    if (m_pHost) m_pHost->Beep();
    AfxMessageBox(IDS_OUTSIDE_BASE, MB_ICONSTOP);
    return false;
  }
  CRect margin(page.left + kPlaceMarginSide, page.top + kPlaceMarginSide, page.right - kPlaceMarginSide,
               page.bottom - kPlaceMarginBottom);
  // A comment's margins follow from its own size: on a page from 0 to 1000, one 100 wide may be
  // placed at x 50 to 900.
  if (comment) {
    margin = CRect(page.left + comment->m_size.cx / 2, page.top + comment->m_size.cy,
                   page.right - comment->m_size.cx, page.bottom - comment->m_size.cy - 10);
  }
  // On a very small page the margins cross, and std::clamp requires the lower bound not to exceed
  // the upper. With a left margin of 25 and a right one of 15, the upper bound becomes 25 and x is
  // 25.
  p->x = std::clamp(p->x, margin.left, std::max(margin.left, margin.right));
  p->y = std::clamp(p->y, margin.top, std::max(margin.top, margin.bottom));
  return true;
}

void CDiagramEditor::RerouteAllConnections() {
  // Routes each end to its own stored point, so m_ptStart and m_ptEnd must be up to date before
  // this is called.
  for (CConnectLineObj* w : m_pDoc->m_connections) {
    RouteConnection(w, w->m_ptStart.x, w->m_ptStart.y, TRUE, LegModeOf(w->m_nStartPin));
    RouteConnection(w, w->m_ptEnd.x, w->m_ptEnd.y, FALSE, LegModeOf(w->m_nEndPin));
  }
}

bool CDiagramEditor::RevertMoveOutsideBase() {
  const CRect page = GetDiagramPageRect(*m_pDoc);
  auto outside = [&](CPoint pos, CSize size) {
    // The bottom-right corner may lie on the page's far edges.
    const CPoint corner = pos + size;
    // PtInRect excludes the far edges, which suits the position but not the corner, so the corner
    // is compared by hand. On a page ending at 1000, a block at 900 that is 100 wide still fits.
    return !page.PtInRect(pos) || corner.x > page.right || corner.y > page.bottom || corner.x < page.left ||
           corner.y < page.top;
  };
  bool blocksOut = std::any_of(m_selBlocks.begin(), m_selBlocks.end(), [&](const CBlockObj* b) {
    return outside(b->m_ptPos, CSize(b->m_nWidth, b->m_nHeight));
  });
  bool commentsOut =
      !blocksOut && std::any_of(m_selComments.begin(), m_selComments.end(),
                                [&](const CBlockComment* c) { return outside(c->m_ptPos, c->m_size); });
  if (!blocksOut && !commentsOut) return false;
  if (blocksOut) {
    // A copy is needed, because ClearSelection below empties the list the blocks are selected from
    // again.
    const std::vector<CBlockObj*> blocks = m_selBlocks;
    for (CBlockObj* b : blocks) {
      b->m_ptPos = b->m_ptDragStart;
      CRect r;
      for (CConnectLineObj* w : m_pDoc->m_connections) {
        // The pin's place follows from the block, so the block has to be back at its start before
        // the wire ends are read from the pins.
        if (w->m_pStartBlock == b && GetPinRect(&r, b, w->m_nStartPin)) w->m_ptStart = r.CenterPoint();
        if (w->m_pEndBlock == b && GetPinRect(&r, b, w->m_nEndPin)) w->m_ptEnd = r.CenterPoint();
      }
    }
    RerouteAllConnections();
    ClearSelection(SEL_ALL);
    for (CBlockObj* b : blocks) SelectBlock(b);
  } else {
    const std::vector<CBlockComment*> comments = m_selComments;
    for (CBlockComment* c : comments) c->m_ptPos = c->m_ptDragStart;
    ClearSelection(SEL_ALL);
    for (CBlockComment* c : comments) SelectComment(c);
  }
  // The positions are already restored here, so a repaint while the message box is open shows the
  // state after the return.
  if (m_pHost) m_pHost->Beep();
  AfxMessageBox(IDS_OUTSIDE_BASE, MB_OK);
  return true;
}

void CDiagramEditor::CancelWiring() {
  m_bDragWire = 0;
  m_nWireClicks = 0;
  // EndWireDrag moves a wire end to another pin only while this verdict is 0.
  m_nLinkVerdict = 0;
  m_newWire.m_pStartBlock = nullptr;
  m_newWire.m_pEndBlock = nullptr;
  InvalidateDiagram();
}

// ---- The end of a drag ------------------------------------------------------------------------

void CDiagramEditor::EndDrag() {
  ClearWalkMarks(true);
  m_wireDragStart.clear();  // a block or comment drag compares positions only
  // A click that moved nothing leaves the document as it was, and an object that
  // already lay outside the base is not reported for a move it did not make.
  if (!DragChangedSelection()) {
    InvalidateDiagram();
    return;
  }
  RevertMoveOutsideBase();
  // Computed after the check against the base: blocks that were put back equal their start again,
  // so a reverted drag tidies nothing and saves no undo step.
  const bool blocksMoved = std::any_of(m_selBlocks.begin(), m_selBlocks.end(),
                                       [](const CBlockObj* b) { return b->m_ptPos != b->m_ptDragStart; });
  const bool commentsMoved =
      std::any_of(m_selComments.begin(), m_selComments.end(),
                  [](const CBlockComment* c) { return c->m_ptPos != c->m_ptDragStart; });
  // The wires that followed a moved block are tidied, and their junction
  // dots follow the new paths.
  if (blocksMoved) {
    for (CConnectLineObj* w : m_pDoc->m_connections) {
      const bool moved = (w->m_pStartBlock && w->m_pStartBlock->m_bSelected) ||
                         (w->m_pEndBlock && w->m_pEndBlock->m_bSelected);
      if (!moved) continue;
      // The path is tidied before the junctions are updated, since the dots are placed along it.
      // Only a pin shared by more than one wire needs them.
      NormalizeWirePath(w);
      if (w->m_pStartBlock && CountPinConnections(w->m_pStartBlock, w->m_nStartPin) > 1)
        UpdateJunctions(w, w->m_pStartBlock, true, w->m_nStartPin);
      if (w->m_pEndBlock && CountPinConnections(w->m_pEndBlock, w->m_nEndPin) > 1)
        UpdateJunctions(w, w->m_pEndBlock, true, w->m_nEndPin);
    }
  }
  // One step in the undo history per drag, however many kinds it moved and however
  // short it was: a move of one unit is saved with the file, so it can be undone too.
  if (blocksMoved || commentsMoved) SaveSnapshot();
  InvalidateDiagram();
}

void CDiagramEditor::EndWireDrag(CPoint p) {
  CConnectLineObj* wire = m_pCurConnection;
  if (!m_selConnections.empty() && wire && wire->m_bEndDrag && !wire->m_points.empty()) {
    // Released on another pin that takes the end: the end moves there.
    CBlockObj* target = FindBlockWithPinsAt(*m_pDoc, p);
    if (!target && m_pDoc->IsLadder() && InBusPickZone(p)) target = PowerBus();
    // The power bus takes the fixed pin number 10 instead of a hit test. The extra check of target
    // matters when there is no bus: two null pointers would compare equal.
    const int pin = target == PowerBus() && target ? 10 : target ? HitTestPin(target, p) : -1;
    const bool endMoves = wire->m_nDragEnd == 1;
    const CBlockObj* moving = endMoves ? wire->m_pEndBlock : wire->m_pStartBlock;
    const int movingPin = endMoves ? wire->m_nEndPin : wire->m_nStartPin;
    const bool onConnector =
        moving && (moving->m_nType == kTypeMaleConnector || moving->m_nType == kTypeFemaleConnector);
    // Letting go over the pin the end already belongs to is not a change, so the end just returns
    // to it.
    const bool samePin = target == moving && pin == movingPin;
    if (target && pin >= 0 && m_nLinkVerdict == 0 && !onConnector && !samePin &&
        ReattachWireEnd(p, target, pin)) {
      m_wireDragStart.clear();
      ClearWalkMarks(true);
      InvalidateDiagram();
      return;
    }
    // The drag moved only the path's point and left m_ptStart and m_ptEnd at the pins, so an end
    // that found no new pin goes back from there. The path then equals its start and the
    // comparison below sees no edit.
    if (wire->m_nDragEnd == 1) {
      wire->m_points.back() = wire->m_ptEnd;
    } else {
      wire->m_points.front() = wire->m_ptStart;
    }
    wire->m_bEndDrag = 0;
    wire->m_nDragEnd = 0;
  }
  // A segment dragged to a new place (or the selection it moved) is an edit of its
  // own, saved with the file: it is one step in the undo history. A click that
  // moved nothing leaves the document as it was.
  if (DragChangedSelection()) SaveSnapshot();
  // Only now may the start paths go, as the comparison above needs them.
  m_wireDragStart.clear();
  ClearWalkMarks(true);
  InvalidateDiagram();
}

void CDiagramEditor::WireDragStep(CPoint p) {
  CConnectLineObj* wire = m_pCurConnection;
  if (m_selConnections.empty() || !wire) return;
  if (wire->m_bEndDrag && !wire->m_points.empty()) {
    // A grabbed end follows the cursor freely, and the stored end is left alone for EndWireDrag to
    // fall back on.
    if (wire->m_nDragEnd == 1) {
      wire->m_points.back() = p;
    } else {
      wire->m_points.front() = p;
    }
  } else if (wire->m_bSelected) {
    const CSize delta(p.x - m_ptLastMouse.x, p.y - m_ptLastMouse.y);
    int segment = m_nDragSegment;
    int orientation = m_nDragOrientation;
    // The segment and orientation of the drag so far are passed in and the results kept in the
    // members, where MoveWireSegment finds them on this step and the next.
    wire->HitTestSegment(p, &segment, &orientation, &delta);
    m_nDragSegment = segment;
    m_nDragOrientation = orientation;
    if (orientation == 0 || orientation == 1) {
      MoveWireSegment(delta.cx, delta.cy, wire);
    } else {
      // With no single segment to move, the whole selection follows the cursor.
      MoveSelection(delta);
    }
    // m_ptLastMouse is not updated in this method, and the caller must not do so before it
    // returns: the step and its reversal are both measured from it.
    KeepSelectionInPage(p);
  }
  InvalidateDiagram();
}
