// The wire tool: picking the source pin, completing a connection with its
// refusals, the hover verdict, moving a wire end to another pin, the explicit
// connect for programmatic callers, junction dots, path tidying and the
// feedback-loop checks.
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "editor/diagram_editor.h"
#include "editor/junction_index.h"
#include "editor/pin_texts.h"
#include "editor/wiring_rules.h"
#include "model/block_obj.h"
#include "model/connect_line_obj.h"
#include "model/connector_pair_index.h"
#include "model/doc_queries.h"
#include "model/wire_routing.h"
#include "model/zarad_doc.h"
#include "platform/composed_text.h"
#include "platform/string_table.h"

namespace {

constexpr int kBusPickReach = 7;  // the power bus picks 7 units beyond its body on both sides
constexpr int kBusPin = 10;       // the power bus counts as an output at pin 10
// Up to this many wires at a pin, a batch finds a new wire's junction dots by
// comparing it with each of the others; a pin of more keeps a junction index.
constexpr size_t kPairwiseJunctionWires = 8;

// A pin below 0 is neither input nor output by these two tests, while LegOf counts anything that
// is not an input as an output leg. Code that compares IsInput of two pins therefore treats a pin
// of -1 like an output.
bool IsInput(int pin) {
  return pin >= 0 && pin < kFirstOutputPin;
}
bool IsOutput(int pin) {
  return pin >= kFirstOutputPin && pin < kPinCount;
}
bool IsMale(const CBlockObj* b) {
  return b && b->m_nType == kTypeMaleConnector;
}
bool IsFemale(const CBlockObj* b) {
  return b && b->m_nType == kTypeFemaleConnector;
}
// Both bounds belong to the range. A ladder input whose stored link lies in it takes no unforced
// wire, and the second half of CheckLadderLoop does not walk through such an input.
bool IsNoBlockLink(int code) {
  return code >= LINK_EMPTY && code <= 75;
}
int LegOf(int pin) {
  return IsInput(pin) ? kLegInput : kLegOutput;
}

// Integer halves: a rectangle from 10 to 21 has its centre at 15.
CPoint PinCentre(const CRect& r) {
  return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Sets path to the Z path of four points from a to b, its vertical leg half
// way, in the storage the path has.
void SetZPath(std::vector<CPoint>& path, CPoint a, CPoint b) {
  // From (10, 20) to (50, 80) the leg stands at x = 30 and the path is (10, 20), (30, 20), (30,
  // 80), (50, 80). NormalizeWirePath relies on this layout when it finds four points.
  const int mx = (a.x + b.x) / 2;
  path.assign({a, CPoint(mx, a.y), CPoint(mx, b.y), b});
}

// The Z path as a new path.
std::vector<CPoint> ZPath(CPoint a, CPoint b) {
  std::vector<CPoint> path;
  SetZPath(path, a, b);
  return path;
}

// True when either end sits at the pin, so a wire drawn from a pin back to itself still matches
// once and not twice.
bool Touches(const CConnectLineObj* w, const CBlockObj* b, int pin) {
  return (w->m_pStartBlock == b && w->m_nStartPin == pin) || (w->m_pEndBlock == b && w->m_nEndPin == pin);
}

// The start block and pin of the wire that ends at the partner of a connector
// half (female: male = number - 2000; male: female = number + 2000).
bool ResolveHalf(const CZaradDoc& doc, const CBlockObj* half, CBlockObj** block, int* pin,
                 const CConnectLineObj** via = nullptr) {
  // Every failure returns before the outputs are written, so callers initialise them and may fall
  // back on the half itself. The wire is looked up at the partner, and its start is taken as the
  // block that the half stands for.
  if (!IsMale(half) && !IsFemale(half)) return false;
  const CBlockObj* partner = FindPairPartner(doc, half);
  if (!partner) return false;
  const CConnectLineObj* wire = FindConnectorConnection(doc, partner);
  if (!wire || !wire->m_pStartBlock) return false;
  *block = wire->m_pStartBlock;
  if (pin) *pin = wire->m_nStartPin;
  if (via) *via = wire;
  return true;
}

}  // namespace

// ---- Queries -----------------------------------------------------------------------------

int CDiagramEditor::CountPinConnections(const CBlockObj* block, int pin) const {
  // During a batch the count comes from the batch's own record of the pin, otherwise from a scan
  // over all connections. A new wire must be in the record before this is asked, which is why
  // FinishConnection calls NoteBatchWire first.
  if (std::span<CConnectLineObj* const> batch; BatchPinWires(block, pin, &batch))
    return static_cast<int>(batch.size());
  int n = 0;
  for (const CConnectLineObj* w : m_pDoc->m_connections) n += Touches(w, block, pin) ? 1 : 0;
  return n;
}

// Null on any diagram that is not a ladder. Comparing a block with the result is then simply false
// for every real block, so callers need no separate ladder test.
CBlockObj* CDiagramEditor::PowerBus() const {
  return m_pDoc->IsLadder() ? m_pDoc->m_powerBus.GetHead() : nullptr;
}

// Only the sides are widened, not top and bottom. A bus at x = 20 with a width of 10 gives a
// rectangle from 13 to 37; PtInRect leaves out the right and bottom edges, so x = 13 to 36 hits.
bool CDiagramEditor::InBusPickZone(CPoint p) const {
  const CBlockObj* bus = PowerBus();
  if (!bus) return false;
  const CRect r(bus->m_ptPos.x - kBusPickReach, bus->m_ptPos.y,
                bus->m_ptPos.x + bus->m_nWidth + kBusPickReach, bus->m_ptPos.y + bus->m_nHeight);
  return r.PtInRect(p) != 0;
}

// Asked about the start block remembered in m_newWire, which may have left the document since the
// first click, before that block is used. A negative answer from BatchHasBlock means that the
// batch cannot tell, and the document's list decides. The power bus is kept in a list of its own
// and is tested separately.
bool CDiagramEditor::IsLiveBlock(const CBlockObj* block) const {
  if (!block) return false;
  const int batch = BatchHasBlock(block);
  return (batch >= 0 ? batch == 1 : m_pDoc->m_blocks.Contains(block)) || block == PowerBus();
}

// The source is the block on the output side and the target the one on the input side, with pin on
// the target; callers swap the arguments when the wire was begun at an input. The source is judged
// by its type alone, the target by type and pin.
bool CDiagramEditor::AreSignalsCompatible(const CBlockObj* source, const CBlockObj* target, int pin) const {
  if (!source || !target) return false;
  // A connector half stands for the block at the far end of its partner's wire.
  auto resolve = [this](const CBlockObj* b, int* pinOut) {
    CBlockObj* far = nullptr;
    int farPin = -1;
    // A half without a partner, or whose partner has no usable wire, is judged as the connector
    // block it is.
    if (!ResolveHalf(*m_pDoc, b, &far, &farPin)) return b;
    const int t = far->m_nType;
    // For these four types the far block's pin replaces the half's own pin before the kind is
    // looked up. For other types the pin passed in stays, although the block has changed.
    if (pinOut && (t == kTypeAWDOG || t == kTypePI || t == kTypeMAXMIN || t == kTypeAVGVAL)) *pinOut = farPin;
    return static_cast<const CBlockObj*>(far);
  };
  source = resolve(source, nullptr);
  target = resolve(target, &pin);
  return AreKindsCompatible(SourceSignalKind(source->m_nType), PinSignalKind(target->m_nType, pin));
}

// Each of the two pins stores the number of the block at the other end. A slot holds one number,
// so on a pin with several wires the last one written stands. A pin out of range is skipped
// without holding back the other end.
void CDiagramEditor::WritePinLinks(const CConnectLineObj* wire) {
  if (!wire || !wire->m_pStartBlock || !wire->m_pEndBlock) return;
  if (wire->m_nStartPin >= 0 && wire->m_nStartPin < kPinCount)
    wire->m_pStartBlock->m_nSource[wire->m_nStartPin] = wire->m_pEndBlock->m_nNumber;
  if (wire->m_nEndPin >= 0 && wire->m_nEndPin < kPinCount)
    wire->m_pEndBlock->m_nSource[wire->m_nEndPin] = wire->m_pStartBlock->m_nNumber;
}

// ---- Junction dots and paths --------------------------------------------------------------

int CDiagramEditor::FindJunction(CConnectLineObj* a, CConnectLineObj* b, int pin) {
  // Each path is read from its end at the pin.
  auto read = [pin](const CConnectLineObj* w, bool* forward) {
    // Only the pin number is compared, so the caller must pass wires already known to meet at one
    // block's pin. The start is tested first: a wire with the same pin number at both ends is read
    // forward.
    if (w->m_nStartPin == pin) {
      *forward = true;
      return true;
    }
    *forward = false;
    return w->m_nEndPin == pin;
  };
  bool fa = true, fb = true;
  if (!read(a, &fa) || !read(b, &fb)) return 0;
  const int na = static_cast<int>(a->m_points.size()), nb = static_cast<int>(b->m_points.size());
  // Turns step j counted from the pin into an index of the stored path. For a backward wire of 4
  // points, steps 0 to 3 are the indices 3 to 0.
  auto at = [](const CConnectLineObj* w, bool forward, int n, int j) { return forward ? j : n - 1 - j; };
  auto mark = [](CConnectLineObj* w, int index) {
    // The dots run parallel to the path, one entry per point, with kNoJunction where there is
    // none. The list is grown first because a wire may not have had any dots yet.
    if (w->m_junctions.size() < w->m_points.size()) w->m_junctions.resize(w->m_points.size(), kNoJunction);
    w->m_junctions[static_cast<size_t>(index)] = w->m_points[static_cast<size_t>(index)];
  };
  int marks = 0;
  // Compares the paths segment by segment from the shared pin, as far as both have segments. The
  // dot goes on only one of the two wires.
  for (int j = 0; j < na - 1 && j < nb - 1; ++j) {
    const int ia0 = at(a, fa, na, j), ia1 = at(a, fa, na, j + 1);
    const int ib0 = at(b, fb, nb, j), ib1 = at(b, fb, nb, j + 1);
    const CPoint A0 = a->m_points[static_cast<size_t>(ia0)], A1 = a->m_points[static_cast<size_t>(ia1)];
    const CPoint B0 = b->m_points[static_cast<size_t>(ib0)], B1 = b->m_points[static_cast<size_t>(ib1)];
    // Segments are comparable only while both start at the same point. After a branch of unequal
    // lengths the next pair normally starts apart and is passed over here.
    if (A0 != B0) continue;
    // The steps are signed lengths along the common axis. They are 64 bits wide so that their
    // product below does not overflow an int.
    long long stepA = 0, stepB = 0;
    if (A1.x == A0.x && B1.x == A0.x) {
      stepA = A1.y - A0.y;
      stepB = B1.y - B0.y;
    } else if (A1.y == A0.y && B1.y == A0.y) {
      stepA = A1.x - A0.x;
      stepB = B1.x - B0.x;
    } else {
      continue;
    }
    // Opposite directions, or a segment of zero length, part at the shared point itself, and the
    // first wire gets the dot. With the same direction the shorter segment turns off first: from
    // (50, 20) to (70, 20) and to (90, 20) the steps are 20 and 40, so the dot is at (70, 20) on
    // the shorter. Equal steps give no dot, as the wires still run together and the next round
    // compares on.
    if (stepA * stepB <= 0) {
      mark(a, ia0);
      ++marks;
    } else if (std::llabs(stepA) < std::llabs(stepB)) {
      mark(a, ia1);
      ++marks;
    } else if (std::llabs(stepB) < std::llabs(stepA)) {
      mark(b, ib1);
      ++marks;
    }
  }
  return marks;
}

// Moves each remaining dot to where its path point lies now, then drops it if no more than one
// connection is counted there. This is needed after a wire has been led away, since the dots of
// the wires left behind may no longer mark a branch.
void CDiagramEditor::PruneJunctions(const std::vector<CConnectLineObj*>& wires) {
  for (CConnectLineObj* w : wires) {
    for (size_t i = 0; i < w->m_junctions.size() && i < w->m_points.size(); ++i) {
      if (w->m_junctions[i] == kNoJunction) continue;
      w->m_junctions[i] = w->m_points[i];
      if (CConnectLineObj::CountConnectionsAt(m_pDoc, w->m_points[i]) <= 1) w->m_junctions[i] = kNoJunction;
    }
  }
}

void CDiagramEditor::UpdateJunctions(CConnectLineObj* wire, const CBlockObj* block, bool prune, int pin) {
  // Resizing keeps the dots already found, so a second call for the wire's other end adds to the
  // first instead of replacing it.
  wire->m_junctions.resize(wire->m_points.size(), kNoJunction);
  // The wire is normally in this list itself and has to be left out below: compared with itself it
  // has nothing to branch from. The others are passed first, so when two wires part in opposite
  // directions the dot goes on the existing one.
  std::vector<CConnectLineObj*> atPin = CollectPinConnections(block, pin);
  for (CConnectLineObj* other : atPin)
    if (other != wire) FindJunction(other, wire, pin);
  if (prune) PruneJunctions(atPin);
}

void CDiagramEditor::UpdateNewWireJunctions(CConnectLineObj* wire, const CBlockObj* block, int pin) {
  std::span<CConnectLineObj* const> atPin;
  if (!BatchPinWires(block, pin, &atPin)) {
    UpdateJunctions(wire, block, false, pin);
    return;
  }
  wire->m_junctions.resize(wire->m_points.size(), kNoJunction);
  // A pin of a few wires compares the new one with each (as UpdateJunctions
  // does); from a wider fan-out on, the pin keeps an index.
  CJunctionIndex* index = BatchJunctions(block, pin, atPin.size() > kPairwiseJunctionWires);
  // No index means a narrow fan-out, for which comparing pair by pair does the job.
  if (!index) {
    for (CConnectLineObj* other : atPin)
      if (other != wire) FindJunction(other, wire, pin);
    return;
  }
  // The order counts. The index is first brought up to date with the pin's other wires, then the
  // new wire is compared, and only then does it join; a wire added earlier would be compared with
  // itself.
  index->CatchUp(atPin, wire);
  index->Mark(wire);
  index->Add(wire);
}

// Fits a path to the wire's present ends after an edit. What happens depends on the number of
// points: 3 becomes a straight pair, 4 is a Z with one vertical leg, 6 has two vertical legs
// joined by a horizontal one. Other counts stay as they are. The first and last points are not
// written here.
void CDiagramEditor::NormalizeWirePath(CConnectLineObj* wire) {
  std::vector<CPoint>& v = wire->m_points;
  const int x1 = wire->m_ptStart.x, y1 = wire->m_ptStart.y, x2 = wire->m_ptEnd.x, y2 = wire->m_ptEnd.y;
  if (v.size() == 3) {
    v.erase(v.begin() + 1);
  } else if (v.size() == 4) {
    int c = v[1].x;
    // The vertical leg is pulled back when it lies outside the two ends, 5 units in from the end
    // it passed. With ends at x = 100 and 200, a leg at 90 goes to 105 and one at 230 to 195;
    // anything from 100 to 200 stays.
    if (x1 <= x2) {
      if (c < x1)
        c = x1 + 5;
      else if (c > x2)
        c = x2 - 5;
    } else {
      // The mirror case: with the start at 200 and the end at 100, a leg at 230 goes to 195 and
      // one at 90 to 105.
      if (c > x1)
        c = x1 - 5;
      else if (c < x2)
        c = x2 + 5;
    }
    // Both corners take the x of the leg and the y of their own end, which keeps the outer
    // segments horizontal when an end has moved up or down.
    v[1] = CPoint(c, y1);
    v[2] = CPoint(c, y2);
  } else if (v.size() == 6) {
    // With the start to the right of the end, the first leg must stand right of the start and the
    // second left of the end. For x1 = 200 and x2 = 100, a first leg at 190 moves to 205; if it is
    // already beyond 205, a second leg at 97 moves to 95. One call shifts one leg at most.
    if (x1 >= x2) {
      if (v[1].x <= x1 + 5) {
        v[1].x = v[2].x = x1 + 5;
        // Moving a leg shifts one corner of the middle segment, so the opposite corner is set
        // again from its neighbours to keep that segment horizontal.
        v[3] = CPoint(v[4].x, v[2].y);
      } else if (v[4].x >= x2 - 5) {
        v[3].x = v[4].x = x2 - 5;
        v[2] = CPoint(v[1].x, v[3].y);
      }
    } else {
      // The same with the sides exchanged, and the second leg is looked at first. For x1 = 100 and
      // x2 = 200 it must stand right of 205, and the first leg left of 95.
      if (v[4].x <= x2 + 5) {
        v[3].x = v[4].x = x2 + 5;
        v[2] = CPoint(v[1].x, v[3].y);
      } else if (v[1].x >= x1 - 5) {
        v[1].x = v[2].x = x1 - 5;
        v[3] = CPoint(v[4].x, v[2].y);
      }
    }
    // The outer corners follow the heights of the ends, whichever branch ran.
    v[1].y = y1;
    v[4].y = y2;
  }
  InvalidateDiagram();
}

// ---- Feedback loops ------------------------------------------------------------------------

namespace {

// Blocks of these types end the upstream search: a path that runs through one of them does not
// count as a loop. This is what the message about outputs and flags in ShowPinTip refers to.
bool IsLoopBarrier(const CBlockObj* b) {
  return b && (b->m_nType == kTypeOutput || b->m_nType == kTypeFlag || b->m_nType == kTypeAnalogOutput ||
               b->m_nType == kTypeAnalogFlag);
}

}  // namespace

// One upstream search: the wires at each block's input pins, in document
// order, indexed once, and the blocks already searched from.
struct UpstreamWalk {
  std::unordered_map<const CBlockObj*, std::vector<const CConnectLineObj*>> inputs;
  // Shared by the whole recursion, so a block reached by two paths is expanded once. A new search
  // needs a new walk.
  std::unordered_set<const CBlockObj*> seen;
  explicit UpstreamWalk(const CZaradDoc& doc) {
    for (const CConnectLineObj* c : doc.m_connections) {
      // A wire is filed under the block whose input it touches, whichever end was drawn first. One
      // that joins inputs of two blocks is filed under both, one from a block to itself only
      // through its end pin.
      if (c->m_pEndBlock && IsInput(c->m_nEndPin)) inputs[c->m_pEndBlock].push_back(c);
      if (c->m_pStartBlock && IsInput(c->m_nStartPin) && c->m_pStartBlock != c->m_pEndBlock)
        inputs[c->m_pStartBlock].push_back(c);
    }
  }
};

// Depth-first search against the signal flow, from current through its input wires towards goal.
// Link and linkPin name the end the search set out from and stay the same through the recursion,
// while current and currentPin move along. True means that goal already feeds the starting block,
// so the planned link would close a loop.
bool CDiagramEditor::FindUpstreamBlock(const CBlockObj* goal, int goalPin, const CBlockObj* link, int linkPin,
                                       const CBlockObj* current, int currentPin, UpstreamWalk& walk) const {
  // Each block is searched from once: a loop already in the diagram (made
  // with force or read from a file) cannot make the search run forever.
  if (!walk.seen.insert(current).second) return false;
  // The connections at S's inputs, the first for each far-end block.
  std::vector<const CConnectLineObj*> list;
  // Runs parallel to list. Several wires from one far block lead to the same place, so only the
  // first is followed.
  std::vector<const CBlockObj*> farBlocks;
  const auto found = walk.inputs.find(current);
  if (found == walk.inputs.end()) return false;
  for (const CConnectLineObj* c : found->second) {
    const CBlockObj* far = nullptr;
    if (c->m_pEndBlock == current && IsInput(c->m_nEndPin)) {
      far = c->m_pStartBlock;
    } else if (c->m_pStartBlock == current && IsInput(c->m_nStartPin)) {
      far = c->m_pEndBlock;
      // A wire drawn from the input outwards may end at a connector half. The block behind the
      // half is taken for the comparison, so that it is not listed a second time under another
      // wire.
      CBlockObj* resolved = nullptr;
      if (ResolveHalf(*m_pDoc, far, &resolved, nullptr)) far = resolved;
    } else {
      continue;
    }
    if (std::find(farBlocks.begin(), farBlocks.end(), far) != farBlocks.end()) continue;
    farBlocks.push_back(far);
    list.push_back(c);
  }
  for (const CConnectLineObj* c : list) {
    // The wire at the pin through which this block was entered is not walked back.
    if (Touches(c, current, currentPin)) continue;
    auto sameSideAsLink = [&](const CBlockObj* b, int p) {
      // Pins below 9 give a negative factor, pins above it a positive one, so a product above 0
      // means the same side. With linkPin 10, pin 11 gives 2 x 1 = 2 and the wire is skipped,
      // while pin 3 gives -6 x 1 = -6 and it is not.
      return b == link && static_cast<long long>(p - 9) * (linkPin - 9) > 0;
    };
    if (sameSideAsLink(c->m_pStartBlock, c->m_nStartPin) || sameSideAsLink(c->m_pEndBlock, c->m_nEndPin))
      continue;
    if (IsLoopBarrier(c->m_pStartBlock) || IsLoopBarrier(c->m_pEndBlock)) continue;
    // Behind a connector half the path goes on with the wire at the partner half. If that wire
    // starts at goal it takes the place of c, so that the tests below see goal; otherwise it
    // supplies the next block further down.
    const CConnectLineObj* partner = nullptr;
    if (IsMale(c->m_pEndBlock) || IsFemale(c->m_pEndBlock)) {
      CBlockObj* ignored = nullptr;
      ResolveHalf(*m_pDoc, c->m_pEndBlock, &ignored, nullptr, &partner);
      if (partner && partner->m_pStartBlock == goal) c = partner;
    }
    if (c->m_pEndBlock == goal) {
      // Goal counts only when it is reached on the side opposite to the pin of the new link. Take
      // goalPin 0 and linkPin 10, and a wire from input 1 that ends at goal's output 10: (10 - 1)
      // x (0 - 10) = -90, a loop. Reached on the other side, goal is neither a hit nor walked
      // through.
      if (static_cast<long long>(c->m_nEndPin - c->m_nStartPin) * (goalPin - linkPin) < 0) return true;
      continue;
    }
    if (c->m_pStartBlock == goal) {
      if (static_cast<long long>(c->m_nStartPin - c->m_nEndPin) * (goalPin - linkPin) < 0) return true;
      continue;
    }
    const CBlockObj* next = nullptr;
    int nextPin = -1;
    if (c->m_pEndBlock == current) {
      next = c->m_pStartBlock;
      nextPin = c->m_nStartPin;
    } else if (c->m_pStartBlock == current) {
      if (partner) {
        next = partner->m_pStartBlock;
        nextPin = partner->m_nStartPin;
      } else {
        next = c->m_pEndBlock;
        nextPin = c->m_nEndPin;
      }
    }
    // A wire with a loose end leaves next null, and that branch simply ends.
    if (next && FindUpstreamBlock(goal, goalPin, link, linkPin, next, nextPin, walk)) return true;
  }
  return false;
}

// Gives 1 if linking the wire's fixed end to the target pin would close a loop that the two block
// types do not permit, else 0. The target is passed separately and the wire is not changed, so it
// works for a wire still being drawn as well as for one being dragged.
int CDiagramEditor::CheckFbdRecursion(const CConnectLineObj* wire, const CBlockObj* target, int pin) const {
  if (!wire || !target) return 0;
  const CBlockObj* fixed = wire->m_pStartBlock;
  int fixedPin = wire->m_nStartPin;
  // While an end is dragged, 1 means that the end moves and the start is fixed; any other nonzero
  // value means the reverse. A fixed connector half is replaced by the block and pin it stands
  // for.
  if (wire->m_bEndDrag && wire->m_nDragEnd != 0) {
    if (wire->m_nDragEnd == 1) {
      fixed = wire->m_pStartBlock;
      fixedPin = wire->m_nStartPin;
    } else {
      fixed = wire->m_pEndBlock;
      fixedPin = wire->m_nEndPin;
    }
    CBlockObj* resolved = nullptr;
    int resolvedPin = -1;
    if (ResolveHalf(*m_pDoc, fixed, &resolved, &resolvedPin)) {
      fixed = resolved;
      fixedPin = resolvedPin;
    }
  }
  if (!fixed) return 0;
  // Linking a block to itself is a loop without any search.
  bool loop = fixed == target;
  if (!loop) {
    UpstreamWalk walk(*m_pDoc);
    // The search always sets out from the output side of the new link and looks for the block on
    // its input side. The two calls differ only in which of fixed and target plays which part.
    loop = IsInput(fixedPin) ? FindUpstreamBlock(fixed, fixedPin, target, pin, target, pin, walk)
                             : FindUpstreamBlock(target, pin, fixed, fixedPin, fixed, fixedPin, walk);
  }
  if (!loop) return 0;
  // Even a loop that was found may pass, depending on the types of the two blocks.
  return IsLoopAllowed(fixed->m_nType, target->m_nType) ? 0 : 1;
}

namespace {

// The connections at a pin, the wire being checked counted among the document's.
std::vector<const CConnectLineObj*> PinWires(const CZaradDoc& doc, const CConnectLineObj* extra,
                                             const CBlockObj* b, int pin) {
  std::vector<const CConnectLineObj*> out;
  // Scans the whole document on each call. A wire in progress is not in the document yet and is
  // added at the end; a wire whose end is being moved is there already and must not be counted
  // twice.
  for (const CConnectLineObj* w : doc.m_connections)
    if (Touches(w, b, pin)) out.push_back(w);
  if (extra && Touches(extra, b, pin) && std::find(out.begin(), out.end(), extra) == out.end())
    out.push_back(extra);
  return out;
}

// The far end of w seen from (b, pin): block and pin.
std::pair<CBlockObj*, int> FarEnd(const CConnectLineObj* w, const CBlockObj* b, int pin) {
  // The start is tested first and the second return does not check, so w must touch (b, pin).
  if (w->m_pStartBlock == b && w->m_nStartPin == pin) return {w->m_pEndBlock, w->m_nEndPin};
  return {w->m_pStartBlock, w->m_nStartPin};
}

bool IsFunctionBlock(const CBlockObj* b) {
  return b && CZaradDoc::GetTypeClass(static_cast<UINT>(b->m_nType)) == 2;
}

}  // namespace

// Tells whether the wire, taken with its present end blocks and pins, closes a loop on a ladder: 1
// or 0. It runs two searches, the first for a path back to the link's input, the second for a
// function block whose rung depends on that same block. Both mark blocks in m_bVisited and
// m_bChanged, so the method is not const and must not be nested. Callers that only try a pin set
// the wire's end for the call and restore it afterwards.
int CDiagramEditor::CheckLadderLoop(const CConnectLineObj* wire) {
  if (!wire || !wire->m_pStartBlock || !wire->m_pEndBlock) return 0;
  const CZaradDoc& doc = *m_pDoc;
  CBlockObj* bus = PowerBus();
  // Both helpers fall back on what they were given when a half leads nowhere, so the walk stops at
  // that half instead of at null.
  auto resolveFemale = [&](CBlockObj* b) {
    CBlockObj* r = nullptr;
    return IsFemale(b) && ResolveHalf(doc, b, &r, nullptr) ? r : b;
  };
  auto resolveMale = [&](std::pair<CBlockObj*, int> e) {
    CBlockObj* r = nullptr;
    int p = -1;
    if (IsMale(e.first) && ResolveHalf(doc, e.first, &r, &p)) return std::pair<CBlockObj*, int>{r, p};
    return e;
  };
  auto clearMarks = [&] { ClearWalkMarks(false); };
  // For function blocks the walk notes through which inputs it arrived. pinCounts then lets it
  // continue only through those, since a function block's other inputs belong to other rungs;
  // blocks of other kinds need no mark.
  auto markPin = [](CBlockObj* b, int pin) {
    if (IsFunctionBlock(b) && IsInput(pin)) b->m_bChanged[pin] = 1;
  };
  auto pinCounts = [&](const CBlockObj* s, int i) {
    return !IsNoBlockLink(s->m_nSource[i]) && (!IsFunctionBlock(s) || s->m_bChanged[i]);
  };
  int result = 0;
  // The new link's input end.
  CBlockObj* q = IsInput(wire->m_nEndPin) ? wire->m_pEndBlock : wire->m_pStartBlock;
  const int a = IsInput(wire->m_nEndPin) ? wire->m_nEndPin : wire->m_nStartPin;
  const std::vector<const CConnectLineObj*> atQ = PinWires(doc, wire, q, a);
  const int n = static_cast<int>(atQ.size());
  // Summed over all wires at the input and deliberately not reset between them, because it is
  // compared with their number n.
  int total = 0;
  for (const CConnectLineObj* c : atQ) {
    CBlockObj* r = resolveFemale(FarEnd(c, q, a).first);
    clearMarks();
    std::deque<CBlockObj*> queue{r};
    if (r == q) ++total;
    while (!queue.empty()) {
      CBlockObj* s = queue.front();
      queue.pop_front();
      if (!s || s->m_bVisited) continue;
      // Upstream step: everything that feeds any input of s joins the queue.
      for (int i = 0; i < s->m_nInputs && i < kFirstOutputPin; ++i)
        for (const CConnectLineObj* w : PinWires(doc, wire, s, i))
          queue.push_back(resolveFemale(FarEnd(w, s, i).first));
      // Downstream step over the output pin. Arriving at the link's own input is counted;
      // otherwise the other blocks that feed the same far pin, the parallel branches, are queued
      // as well.
      for (const CConnectLineObj* w : PinWires(doc, wire, s, kBusPin)) {
        const auto [p, pp] = resolveMale(FarEnd(w, s, kBusPin));
        if (p == q && pp == a) {
          ++total;
          continue;
        }
        for (const CConnectLineObj* w2 : PinWires(doc, wire, p, pp)) {
          CBlockObj* e = resolveFemale(FarEnd(w2, p, pp).first);
          if (e == q)
            ++total;
          else
            queue.push_back(e);
        }
      }
      s->m_bVisited = 1;
    }
    // Each wire at the input accounts for one arrival, so only a surplus is a loop. Let A feed q
    // by the new wire, n = 1: A's output gives total 1 and all is well. If q also feeds A, the
    // walk reaches q, follows its wire to A's input and finds q as the feeder there; total is 2,
    // more than 1, and the link is refused.
    if (total > n) {
      result = 1;
      break;
    }
  }
  // First walk forward from the link to the function blocks with no wire at their output, the
  // terminals. Then walk back from the marked inputs of each and look for a block whose operand is
  // the terminal's own number.
  if (result == 0) {
    // A function block fed by a rung that reads that same block.
    clearMarks();
    markPin(q, a);
    std::vector<CBlockObj*> terminals;
    std::deque<CBlockObj*> queue{q};
    while (!queue.empty()) {
      CBlockObj* s = queue.front();
      queue.pop_front();
      if (!s || s->m_bVisited) continue;
      for (int i = 0; i < s->m_nInputs && i < kFirstOutputPin; ++i) {
        if (!pinCounts(s, i)) continue;
        for (const CConnectLineObj* w : PinWires(doc, wire, s, i)) {
          CBlockObj* p = FarEnd(w, s, i).first;
          // The bus can feed rungs that have nothing to do with this link, so the walk does not
          // spread through it.
          if (p == bus) continue;
          p = resolveFemale(p);
          if (!p) continue;
          // A block feeding this input may feed other pins too; those branches are followed, so
          // the walk covers the neighbours of the rung and not just the blocks after q.
          for (const CConnectLineObj* w2 : PinWires(doc, wire, p, kBusPin)) {
            const auto [x, xp] = resolveMale(FarEnd(w2, p, kBusPin));
            markPin(x, xp);
            queue.push_back(x);
          }
        }
      }
      const std::vector<const CConnectLineObj*> outs = PinWires(doc, wire, s, kBusPin);
      for (const CConnectLineObj* w : outs) {
        const auto [x, xp] = resolveMale(FarEnd(w, s, kBusPin));
        markPin(x, xp);
        queue.push_back(x);
      }
      s->m_bVisited = 1;
      // Nothing is wired to its output, so the result of such a block can be used only through an
      // operand that names it.
      if (outs.empty() && IsFunctionBlock(s) &&
          std::find(terminals.begin(), terminals.end(), s) == terminals.end())
        terminals.push_back(s);
    }
    for (CBlockObj* t : terminals) {
      for (int i = 0; i < t->m_nInputs && i < kFirstOutputPin && result == 0; ++i) {
        // The pin marks set by the first walk are read here after clearMarks has run several
        // times; clearMarks must therefore leave m_bChanged alone.
        if (IsNoBlockLink(t->m_nSource[i]) || !t->m_bChanged[i]) continue;
        clearMarks();
        // The terminal counts as visited from the start, so the walk back does not pass through it
        // into its other inputs.
        t->m_bVisited = 1;
        std::deque<CBlockObj*> walk;
        for (const CConnectLineObj* w : PinWires(doc, wire, t, i)) {
          CBlockObj* p = FarEnd(w, t, i).first;
          if (p == bus) continue;
          p = resolveFemale(p);
          if (p && std::find(walk.begin(), walk.end(), p) == walk.end()) walk.push_back(p);
        }
        while (!walk.empty() && result == 0) {
          CBlockObj* s = walk.front();
          walk.pop_front();
          if (!s || s->m_bVisited) continue;
          // This block takes the terminal as its operand while lying on the path into the
          // terminal: the loop is closed without a wire.
          if (s->m_nOperand == t->m_nNumber) {
            result = 1;
            break;
          }
          // The bus can still turn up here as the block behind a connector half, and then its
          // inputs are not followed.
          if (s != bus) {
            for (int k = 0; k < s->m_nInputs && k < kFirstOutputPin; ++k) {
              if (!pinCounts(s, k)) continue;
              for (const CConnectLineObj* w : PinWires(doc, wire, s, k)) {
                CBlockObj* p = FarEnd(w, s, k).first;
                if (p != bus) walk.push_back(resolveFemale(p));
              }
            }
          }
          for (const CConnectLineObj* w : PinWires(doc, wire, s, kBusPin)) {
            const auto [p, pp] = resolveMale(FarEnd(w, s, kBusPin));
            walk.push_back(p);
            for (const CConnectLineObj* w2 : PinWires(doc, wire, p, pp)) {
              CBlockObj* e = FarEnd(w2, p, pp).first;
              if (e != bus) walk.push_back(resolveFemale(e));
            }
          }
          s->m_bVisited = 1;
          // An operand that names another function block continues the dependency there. All
          // linked inputs of that block are marked, since no wire led to it and pinCounts would
          // otherwise stop at each of them. So a terminal 1 is also found when its rung reads
          // block 2 and block 2's rung reads block 1.
          if (IsFunctionBlockNumber(s->m_nOperand)) {
            if (CBlockObj* fb = doc.FindBlockByNumber(s->m_nOperand)) {
              walk.push_back(fb);
              for (int k = 0; k < fb->m_nInputs && k < kFirstOutputPin; ++k)
                if (!IsNoBlockLink(fb->m_nSource[k]) && IsFunctionBlock(fb)) fb->m_bChanged[k] = 1;
            }
          }
        }
      }
      if (result) break;
    }
  }
  // The walk marks and the pin marks go.
  clearMarks();
  // The input entries of m_bChanged are zeroed for all function blocks, not just those visited, so
  // no other code can keep a value there across this check.
  for (CBlockObj* b : m_pDoc->m_blocks)
    if (IsFunctionBlock(b))
      std::fill(std::begin(b->m_bChanged), std::begin(b->m_bChanged) + kFirstOutputPin, 0);
  return result;
}

// ---- Making connections -------------------------------------------------------------------

namespace {

// Ladder: a linked analog input cannot start a wire.
bool IsLinkedAnalogLadderInput(const CBlockObj* b, int pin) {
  // An input that is still open may start a wire whatever the type. Of a kTypeAWDOG block only pin
  // 1 falls under the rule.
  if (!IsInput(pin) || b->m_nSource[pin] == LINK_OPEN) return false;
  const int t = b->m_nType;
  return t == kTypeACOMP || t == kTypeATHTRG || t == kTypeAAMP || t == kTypeADTRG ||
         t == kTypeLadderAnalogOutput || (t == kTypeAWDOG && pin == 1);
}

}  // namespace

// Gives 0 for a permitted link and 1 for a refused one. Loops are not looked at: ShowPinTip turns
// a 0 into 2 when its own loop check finds one.
int CDiagramEditor::LinkVerdict(const CBlockObj* fixed, int fixedPin, const CBlockObj* target, int pin,
                                bool maleRule) const {
  const bool ladder = m_pDoc->IsLadder();
  if ((IsFemale(fixed) && IsMale(target)) || (IsMale(fixed) && IsFemale(target))) return 1;
  // A link needs one input and one output. From here on IsInput(pin) alone tells which side is
  // which.
  if (IsInput(fixedPin) == IsInput(pin)) return 1;
  if (IsInput(pin)) {
    const int link = target->m_nSource[pin];
    // Outside ladders an input takes one wire, so anything but an open link refuses. On a ladder
    // only the codes that name no block refuse, and an input linked to a block can take further
    // wires.
    if (ladder ? IsNoBlockLink(link) : link != LINK_OPEN) return 1;
  } else if (maleRule && IsMale(fixed)) {
    // Applies to a wire being drawn, for which ShowPinTip passes maleRule as true; for a grabbed
    // end it passes false.
    return 1;
  }
  const bool ok =
      IsInput(pin) ? AreSignalsCompatible(fixed, target, pin) : AreSignalsCompatible(target, fixed, fixedPin);
  return ok ? 0 : 1;
}

// First step of a connection: fills the start of m_newWire and sets m_nWireClicks to 1, which
// CompleteConnection builds on. A null block or a negative pin is looked up at p; force lets a
// linked input start a wire outside ladders.
bool CDiagramEditor::BeginConnection(CPoint p, CBlockObj* block, int pin, bool force, const CRect* pinRect) {
  const bool ladder = m_pDoc->IsLadder();
  CBlockObj* bus = PowerBus();
  if (ladder && !block && InBusPickZone(p)) {
    // Both points are the same until the end is known. The height is that of the click;
    // CompleteConnection moves it to the height of the end pin.
    m_newWire.m_points = {CPoint(bus->m_ptPos.x, p.y), CPoint(bus->m_ptPos.x, p.y)};
    m_newWire.m_ptStart = m_newWire.m_ptEnd = m_newWire.m_points.front();
    m_newWire.m_pStartBlock = bus;
    m_newWire.m_nStartPin = kBusPin;
    m_newWire.m_nStartNumber = bus->m_nNumber;
    m_newWire.m_pEndBlock = nullptr;
    m_ptWireStart = m_newWire.m_ptStart;
    m_nWireClicks = 1;
    return true;
  }
  if (!block) block = FindBlockWithPinsAt(*m_pDoc, p);
  if (block && pin < 0) pin = HitTestPin(block, p);
  if (!block || pin < 0) {
    CancelWiring();
    return false;
  }
  if (ladder) {
    if (IsLinkedAnalogLadderInput(block, pin)) {
      CancelWiring();
      return false;
    }
  } else if (!force && IsInput(pin) && block->m_nSource[pin] != LINK_OPEN) {
    CancelWiring();
    return false;
  }
  CRect r;
  // A caller that has already worked out the pin's rectangle passes it and saves the lookup.
  if (pinRect)
    r = *pinRect;
  else if (!GetPinRect(&r, block, pin))
    return false;
  const CPoint c = PinCentre(r);
  // Only the first point means something yet. The other three hold the places of the Z path that
  // CompleteConnection sets.
  m_newWire.m_points = {c, CPoint(0, 0), CPoint(0, 0), CPoint(0, 0)};
  m_newWire.m_ptStart = m_newWire.m_ptEnd = c;
  m_newWire.m_pStartBlock = block;
  m_newWire.m_nStartPin = pin;
  m_newWire.m_nStartNumber = block->m_nNumber;
  m_newWire.m_pEndBlock = nullptr;
  m_ptWireStart = c;
  m_nWireClicks = 1;
  InvalidateDiagram();
  return true;
}

// Second step: checks the end, completes m_newWire and hands it to FinishConnection. A refusal
// cancels the wiring and gives null. Force skips the compatibility and loop checks, but a block, a
// pin and the pin's rectangle are still needed.
CConnectLineObj* CDiagramEditor::CompleteConnection(CPoint p, CBlockObj* block, int pin, bool force,
                                                    const CRect* pinRect) {
  const bool ladder = m_pDoc->IsLadder();
  CBlockObj* bus = PowerBus();
  CBlockObj* start = m_newWire.m_pStartBlock;
  const int startPin = m_newWire.m_nStartPin;
  auto refuse = [this]() -> CConnectLineObj* {
    CancelWiring();
    return nullptr;
  };
  auto emptyDocument = [this] {
    if (!m_pDoc->m_blocks.IsEmpty()) return;
    m_nEditMode = MODE_SELECT;
    SetCursor(CURSOR_ARROW);
  };
  if (ladder && !block && InBusPickZone(p)) {
    // The power bus as the end.
    if (start == bus || !start) return refuse();
    // The bus is an output, so the wire must have begun at an input, and that block must accept
    // the bus as its source.
    const bool incompatible =
        IsOutput(startPin) || IsMale(start) || !AreSignalsCompatible(bus, start, startPin);
    if (incompatible && !force) return refuse();
    // The wire runs level from the pin to the bus, so the end takes the start's height and not
    // that of the click.
    const CPoint end(bus->m_ptPos.x, m_newWire.m_ptStart.y);
    m_newWire.m_ptEnd = end;
    m_newWire.m_pEndBlock = bus;
    m_newWire.m_nEndPin = kBusPin;
    m_newWire.m_nEndNumber = bus->m_nNumber;
    m_newWire.m_points = {m_newWire.m_ptStart, end};
  } else {
    if (!block) block = FindBlockWithPinsAt(*m_pDoc, p);
    // The start block is checked for being in the document before any of its members is read
    // below.
    if (!block || !IsLiveBlock(start)) {
      CancelWiring();
      emptyDocument();
      return nullptr;
    }
    if (pin < 0) pin = HitTestPin(block, p);
    if (pin < 0) return refuse();
    bool incompatible = (IsFemale(start) && IsMale(block)) || (IsMale(start) && IsFemale(block)) ||
                        IsInput(startPin) == IsInput(pin);
    if (ladder) {
      incompatible = incompatible || start == block || (IsInput(pin) && IsNoBlockLink(block->m_nSource[pin]));
      for (const CConnectLineObj* w : m_pDoc->m_connections) {
        // The same two pins may already be joined by a wire drawn in either direction, so both
        // orders are compared.
        const bool same = w->m_pStartBlock == start && w->m_pEndBlock == block &&
                          w->m_nStartPin == startPin && w->m_nEndPin == pin;
        const bool reverse = w->m_pStartBlock == block && w->m_pEndBlock == start && w->m_nStartPin == pin &&
                             w->m_nEndPin == startPin;
        incompatible = incompatible || same || reverse;
      }
    } else {
      incompatible = incompatible || (IsInput(pin) && block->m_nSource[pin] != LINK_OPEN);
    }
    // A forced link takes no verdict: the signal kinds are not looked up.
    if (!force && !incompatible && !(IsInput(startPin) == IsInput(pin))) {
      incompatible = IsInput(pin) ? !AreSignalsCompatible(start, block, pin)
                                  : !AreSignalsCompatible(block, start, startPin);
    }
    if (incompatible && !force) return refuse();
    // This check takes the target as arguments and can run before the end is written.
    // CheckLadderLoop reads both ends from the wire and therefore has to wait until they are set,
    // at the end of this method.
    if (!ladder && !force && CheckFbdRecursion(&m_newWire, block, pin)) return refuse();
    CRect r;
    if (pinRect)
      r = *pinRect;
    else if (!GetPinRect(&r, block, pin))
      return refuse();
    const CPoint end = PinCentre(r);
    m_newWire.m_ptEnd = end;
    m_newWire.m_pEndBlock = block;
    m_newWire.m_nEndPin = pin;
    m_newWire.m_nEndNumber = block->m_nNumber;
    if (ladder && start == bus) {
      // The start slides along the bus to the height of the end pin, which makes the wire a single
      // level line.
      m_newWire.m_ptStart.y = end.y;
      m_newWire.m_points = {m_newWire.m_ptStart, end};
    } else {
      SetZPath(m_newWire.m_points, m_newWire.m_ptStart, end);
    }
  }
  if (ladder && !force && CheckLadderLoop(&m_newWire)) return refuse();
  return FinishConnection(force);
}

CConnectLineObj* CDiagramEditor::FinishConnection(bool force) {
  auto wire = std::make_unique<CConnectLineObj>();
  // The path is routed in the editor's room (no storage grows on the way), then
  // copied into storage of its own size.
  m_routeRoom.reserve(2 * kRouteWirePoints);
  wire->m_points.swap(m_routeRoom);
  wire->CopyFrom(&m_newWire);
  CBlockObj* bus = PowerBus();
  const bool onBus = bus && (wire->m_pStartBlock == bus || wire->m_pEndBlock == bus);
  // A wire at the bus stays the straight line it is; any other is led out of its pins on the side
  // that fits input or output.
  if (!onBus) RouteConnectionEnds(wire.get(), LegOf(wire->m_nStartPin), LegOf(wire->m_nEndPin));
  // The copy has storage of just its own size. The two swaps give it to the wire and return the
  // large buffer to m_routeRoom for the next call.
  std::vector<CPoint> path(wire->m_points);
  wire->m_points.swap(path);
  m_routeRoom.swap(path);
  // The document owns the wire from here on; added only refers to it.
  CConnectLineObj* added = AddConnection(*m_pDoc, std::move(wire));
  m_nWireClicks = 0;
  m_bDragWire = 0;
  // The batch has to know the wire before the dots are set, as the pin counts in
  // MarkJunctionsOfNewWire come from the batch.
  NoteBatchWire(added);
  WritePinLinks(added);
  // Set after routing, because the entries must match the final number of points.
  added->m_junctions.assign(added->m_points.size(), kNoJunction);
  MarkJunctionsOfNewWire(added);
  if (m_bAutoSnapshot) SaveSnapshot();
  if (force) m_nLinkVerdict = 0;
  // Without end blocks m_newWire no longer refers to anything in the document that might be
  // deleted later.
  m_newWire.m_pStartBlock = m_newWire.m_pEndBlock = nullptr;
  InvalidateDiagram();
  return added;
}

void CDiagramEditor::MarkJunctionsOfNewWire(CConnectLineObj* wire) {
  CBlockObj* bus = PowerBus();
  if (!m_pDoc->IsLadder()) {
    // The new wire is already counted, so more than 1 means that another wire shares the pin.
    // Outside ladders one end is enough: an input takes a single wire unless forced, so the
    // fan-out is at the output.
    if (CountPinConnections(wire->m_pStartBlock, wire->m_nStartPin) > 1) {
      UpdateNewWireJunctions(wire, wire->m_pStartBlock, wire->m_nStartPin);
    } else if (CountPinConnections(wire->m_pEndBlock, wire->m_nEndPin) > 1) {
      UpdateNewWireJunctions(wire, wire->m_pEndBlock, wire->m_nEndPin);
    }
    return;
  }
  const bool samePin = wire->m_pStartBlock == wire->m_pEndBlock && wire->m_nStartPin == wire->m_nEndPin;
  if (wire->m_pStartBlock != bus && CountPinConnections(wire->m_pStartBlock, wire->m_nStartPin) > 1)
    UpdateNewWireJunctions(wire, wire->m_pStartBlock, wire->m_nStartPin);
  // A wire from a pin back to itself is a member of that pin's index by now: the
  // second pass compares it the long way, which leaves it out.
  if (CountPinConnections(wire->m_pEndBlock, wire->m_nEndPin) > 1) {
    if (samePin) {
      UpdateJunctions(wire, wire->m_pEndBlock, false, wire->m_nEndPin);
    } else {
      UpdateNewWireJunctions(wire, wire->m_pEndBlock, wire->m_nEndPin);
    }
  }
}

void CDiagramEditor::ConnectPins(CPoint p, CBlockObj* block, int pin, bool force) {
  // A pin that the hover check refused never links by a click.
  if (!block && m_nLinkVerdict != 0) {
    CancelWiring();
    return;
  }
  // The first click begins the wire, the next one completes or cancels it.
  if (m_nWireClicks == 0) {
    BeginConnection(p, block, pin, force);
  } else {
    CompleteConnection(p, block, pin, force);
  }
}

CConnectLineObj* CDiagramEditor::ConnectBlockPins(CBlockObj* from, int fromPin, CBlockObj* to, int toPin,
                                                  bool force) {
  if (!from || !to) return nullptr;
  // Programmatic links name both pins: the interactive state does not count.
  m_nWireClicks = 0;
  m_bDragWire = 0;
  m_nLinkVerdict = 0;
  // No snapshot is taken for a programmatic link, whatever the setting. The old value is put back
  // below whether or not the link succeeds.
  const int keepSnapshot = m_bAutoSnapshot;
  m_bAutoSnapshot = 0;
  CConnectLineObj* added = nullptr;
  CRect r;
  const bool fromBus = from == PowerBus();
  if (fromBus || GetPinRect(&r, from, fromPin)) {
    bool started = false;
    if (fromBus) {
      CRect target;
      // The start is placed on the bus at the target pin's height. BeginConnection is given no
      // block and finds the bus by its pick zone, so that height has to lie within the bus.
      if (GetPinRect(&target, to, toPin))
        started = BeginConnection(CPoint(from->m_ptPos.x, PinCentre(target).y), nullptr, -1, force);
    } else {
      started = BeginConnection(PinCentre(r), from, fromPin, force, &r);
    }
    if (started && m_nWireClicks == 1) {
      CRect t;
      added = GetPinRect(&t, to, toPin) ? CompleteConnection(PinCentre(t), to, toPin, force, &t) : nullptr;
    }
  }
  if (!added) CancelWiring();
  m_bAutoSnapshot = keepSnapshot;
  return added;
}

CConnectLineObj* CDiagramEditor::AddDirectConnection(CPoint start, CBlockObj* startBlock, int startPin,
                                                     CPoint end, CBlockObj* endBlock, int endPin) {
  // Adds a wire exactly as given, with no check for compatibility, duplicates or loops; that is up
  // to the caller. A null block is stored with the number 0, and WritePinLinks then writes no
  // links.
  auto wire = std::make_unique<CConnectLineObj>();
  wire->m_ptStart = start;
  wire->m_ptEnd = end;
  wire->m_pStartBlock = startBlock;
  wire->m_pEndBlock = endBlock;
  wire->m_nStartPin = startPin;
  wire->m_nEndPin = endPin;
  wire->m_nStartNumber = startBlock ? startBlock->m_nNumber : 0;
  wire->m_nEndNumber = endBlock ? endBlock->m_nNumber : 0;
  wire->m_points = ZPath(start, end);
  CConnectLineObj* added = AddConnection(*m_pDoc, std::move(wire));
  // A pin index, if one exists, must learn of the wire too, or later lookups through it would miss
  // the wire.
  if (m_pPinWires) m_pPinWires->Add(added);
  RouteConnection(added, start.x, start.y, TRUE, LegOf(startPin));
  RouteConnection(added, end.x, end.y, FALSE, LegOf(endPin));
  WritePinLinks(added);
  added->m_junctions.assign(added->m_points.size(), kNoJunction);
  if (CountPinConnections(startBlock, startPin) > 1) {
    UpdateJunctions(added, startBlock, false, startPin);
  } else if (CountPinConnections(endBlock, endPin) > 1) {
    UpdateJunctions(added, endBlock, false, endPin);
  }
  InvalidateDiagram();
  return added;
}

// ---- The hover verdict ------------------------------------------------------------------

CString CDiagramEditor::ShowPinTip(CPoint p) {
  const bool ladder = m_pDoc->IsLadder();
  CBlockObj* bus = PowerBus();
  CBlockObj* block = FindBlockWithPinsAt(*m_pDoc, p);
  if (!block && ladder && InBusPickZone(p)) block = bus;
  // Connector halves show neither a tip nor a verdict.
  if (!block || IsMale(block) || IsFemale(block)) return CString();
  const int h = block == bus ? kBusPin : block->HitTest(p);
  m_nLinkVerdict = 0;
  const bool drawing = (m_nEditMode == MODE_CONNECT || m_bDragWire) && IsWireInProgress();
  CConnectLineObj* grabbed = m_nEditMode == MODE_MOVE_WIRE && m_pCurConnection && m_pCurConnection->m_bEndDrag
                                 ? m_pCurConnection
                                 : nullptr;
  if (drawing) {
    CBlockObj* start = m_newWire.m_pStartBlock;
    if (!((h == kPinTextBody && block != bus) || !IsLiveBlock(start)) && h >= 0 && h < kPinCount) {
      m_nLinkVerdict = LinkVerdict(start, m_newWire.m_nStartPin, block, h, true);
      if (m_nLinkVerdict == 0) {
        // Only a link that passed the basic rules is searched for loops. For a ladder the wire in
        // progress borrows the hovered pin as its end and gets its own back straight after, since
        // hovering must not change it.
        if (!ladder) {
          m_nLinkVerdict = CheckFbdRecursion(&m_newWire, block, h) ? 2 : 0;
        } else {
          CBlockObj* keepBlock = m_newWire.m_pEndBlock;
          const int keepPin = m_newWire.m_nEndPin;
          m_newWire.m_pEndBlock = block;
          m_newWire.m_nEndPin = h;
          m_nLinkVerdict = CheckLadderLoop(&m_newWire) ? 2 : 0;
          m_newWire.m_pEndBlock = keepBlock;
          m_newWire.m_nEndPin = keepPin;
        }
      }
    }
  } else if (grabbed && h >= 0 && h < kPinCount) {
    // The verdict is formed from the end that stays, with the hovered pin as the new place of the
    // other.
    const bool endMoves = grabbed->m_nDragEnd == 1;
    CBlockObj* fixed = endMoves ? grabbed->m_pStartBlock : grabbed->m_pEndBlock;
    const int fixedPin = endMoves ? grabbed->m_nStartPin : grabbed->m_nEndPin;
    if (fixed) m_nLinkVerdict = LinkVerdict(fixed, fixedPin, block, h, false);
    if (fixed && m_nLinkVerdict == 0) m_nLinkVerdict = MovedEndLoops(grabbed, block, h) ? 2 : 0;
  }
  CString text;
  if (m_nLinkVerdict == 1) {
    // The verdict stays 1, but the message is held back over the block where the wire began and
    // over the pin number the grabbed end came from, where the pointer rests at the start of the
    // action.
    const bool ownStart = drawing && block == m_newWire.m_pStartBlock;
    const bool ownPin =
        grabbed && h == (grabbed->m_nDragEnd == 1 ? grabbed->m_nEndPin : grabbed->m_nStartPin);
    if (!ownStart && !ownPin) text = TableText(u"Incompatible connectors!").Shown();
  } else if (m_nLinkVerdict == 2) {
    text = TableText(u"Recursions only allowed via outputs and flags!").Shown();
  } else if (h >= 0) {
    text = GetPinText(block, h);
  }
  if (m_pHost && !text.IsEmpty()) m_pHost->ShowPinTip(text);
  return text;
}

// Outside ladders the drag flags in the wire tell CheckFbdRecursion which end is fixed, so they
// must still be set. For a ladder the moving end is changed in place through the two references,
// then restored: the wire belongs to the document, and its links and path still describe the old
// pin.
bool CDiagramEditor::MovedEndLoops(CConnectLineObj* wire, CBlockObj* block, int pin) {
  if (!m_pDoc->IsLadder()) return CheckFbdRecursion(wire, block, pin) != 0;
  const bool endMoves = wire->m_nDragEnd == 1;
  CBlockObj*& movingBlock = endMoves ? wire->m_pEndBlock : wire->m_pStartBlock;
  int& movingPin = endMoves ? wire->m_nEndPin : wire->m_nStartPin;
  CBlockObj* keepBlock = movingBlock;
  const int keepPin = movingPin;
  movingBlock = block;
  movingPin = pin;
  const bool loop = CheckLadderLoop(wire) != 0;
  movingBlock = keepBlock;
  movingPin = keepPin;
  return loop;
}

// ---- Moving a wire end -----------------------------------------------------------------------

bool CDiagramEditor::ReattachWireEnd(CPoint p, CBlockObj* block, int pin) {
  CConnectLineObj* wire = m_pCurConnection;
  if (!wire || !block || pin < 0 || pin >= kPinCount) {
    InvalidateDiagram();
    return false;
  }
  CBlockObj* bus = PowerBus();
  const bool endMoves = wire->m_nDragEnd == 1;
  CBlockObj* fixed = endMoves ? wire->m_pStartBlock : wire->m_pEndBlock;
  const int fixedPin = endMoves ? wire->m_nStartPin : wire->m_nEndPin;
  if (!fixed) return false;
  int verdict = 0;
  // Stricter than drawing a new wire: on a ladder, too, the input must be open.
  if (IsInput(pin) && block->m_nSource[pin] != LINK_OPEN) verdict = 1;
  if (IsInput(fixedPin) == IsInput(pin)) verdict = 1;
  if (!endMoves && IsMale(fixed) && IsFemale(block)) verdict = 1;
  if (IsDuplicateConnection(*m_pDoc, wire, block, pin)) verdict = 1;
  if (verdict == 0) {
    const bool ok =
        IsInput(pin) ? AreSignalsCompatible(fixed, block, pin) : AreSignalsCompatible(block, fixed, fixedPin);
    if (!ok) verdict = 1;
  }
  // The loop search comes last and runs only for a link that is otherwise fine. It needs
  // m_nDragEnd, which is cleared only after the move.
  if (verdict == 0 && MovedEndLoops(wire, block, pin)) verdict = 2;
  m_nLinkVerdict = verdict;
  // Up to here nothing but the verdict has changed, so a refused move leaves the wire where it
  // was.
  if (verdict != 0) return false;
  CPoint end;
  if (block == bus) {
    // A wire moved onto the bus runs level with its other end. In the reverse case, with the fixed
    // end on the bus, that end slides to the height of the new pin further down.
    end = CPoint(bus->m_ptPos.x, endMoves ? wire->m_ptStart.y : wire->m_ptEnd.y);
  } else {
    CRect r;
    if (!GetPinRect(&r, block, pin)) return false;
    end = PinCentre(r);
  }
  (void)p;
  if (fixed == bus) (endMoves ? wire->m_ptStart : wire->m_ptEnd).y = end.y;
  // The old pin lets go of its link when this wire was its only one.
  CBlockObj* oldBlock = endMoves ? wire->m_pEndBlock : wire->m_pStartBlock;
  // This must run while the wire still has its old end, or it would not be among the old pin's
  // connections. If it was the only one, an input goes back to LINK_OPEN and an output to 0;
  // otherwise the slot is left as it is.
  const int oldPin = endMoves ? wire->m_nEndPin : wire->m_nStartPin;
  if (oldBlock && CollectPinConnections(oldBlock, oldPin).size() == 1)
    oldBlock->m_nSource[oldPin] = IsInput(oldPin) ? LINK_OPEN : 0;
  if (endMoves) {
    wire->m_ptEnd = end;
    wire->m_pEndBlock = block;
    wire->m_nEndPin = pin;
    wire->m_nEndNumber = block->m_nNumber;
  } else {
    wire->m_ptStart = end;
    wire->m_pStartBlock = block;
    wire->m_nStartPin = pin;
    wire->m_nStartNumber = block->m_nNumber;
  }
  const bool onBus = m_pDoc->IsLadder() && (wire->m_pStartBlock == bus || wire->m_pEndBlock == bus);
  // The old corners belong to the old end, so the path is built anew before routing; the old dots
  // are dropped further down for the same reason.
  wire->m_points =
      onBus ? std::vector<CPoint>{wire->m_ptStart, wire->m_ptEnd} : ZPath(wire->m_ptStart, wire->m_ptEnd);
  RouteConnection(wire, wire->m_ptStart.x, wire->m_ptStart.y, TRUE, LegOf(wire->m_nStartPin));
  RouteConnection(wire, wire->m_ptEnd.x, wire->m_ptEnd.y, FALSE, LegOf(wire->m_nEndPin));
  WritePinLinks(wire);
  wire->m_junctions.assign(wire->m_points.size(), kNoJunction);
  wire->m_bEndDrag = 0;
  wire->m_nDragEnd = 0;
  // Only the pass at the fixed pin prunes: the other wires there may still carry dots where this
  // wire used to branch off. The second pass keeps the dots that the first put on the wire.
  if (CountPinConnections(block, pin) > 1) UpdateJunctions(wire, block, false, pin);
  if (CountPinConnections(fixed, fixedPin) > 1) UpdateJunctions(wire, fixed, true, fixedPin);
  SaveSnapshot();
  InvalidateDiagram();
  return true;
}
