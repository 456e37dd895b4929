// Wire routing: moving an end, the pin-direction detour, path simplification,
// the fold test and the fresh route.
#include "model/wire_routing.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <vector>

#include "model/block_obj.h"
#include "model/connect_line_obj.h"

namespace {

using Wide = long long;

// Saturates instead of wrapping: coordinates are computed in Wide, so sums and halves near the int
// limits stay exact until they are stored here.
int Clamp(Wide v) {
  return static_cast<int>(std::clamp<Wide>(v, INT_MIN, INT_MAX));
}

CPoint Pt(Wide x, Wide y) {
  return CPoint(Clamp(x), Clamp(y));
}

// The pin kinds are half-open ranges that meet at kFirstOutputPin. A negative number, or one from
// kPinCount up, is neither kind, and RebuildConnectionPath then leaves the wire alone.
bool IsInputPin(int pin) {
  return pin >= 0 && pin < kFirstOutputPin;
}

bool IsOutputPin(int pin) {
  return pin >= kFirstOutputPin && pin < kPinCount;
}

}  // namespace

namespace {

// Simplifies the path in its storage (SimplifyConnectionPath without the trim).
void SimplifyInPlace(CConnectLineObj* wire);

// RouteConnection up to the tidying, in the path's own storage.
void RouteInPlace(CConnectLineObj* wire, int x, int y, BOOL atStart, int legMode) {
  std::vector<CPoint>& pts = wire->m_points;
  // Seeded from the stored ends before they change below, because the old direction of the leg
  // decides how the path bends.
  if (pts.size() < 2) pts = {wire->m_ptStart, wire->m_ptEnd};
  const CPoint moved(x, y);
  if (atStart) {
    wire->m_ptStart = moved;
  } else {
    wire->m_ptEnd = moved;
  }
  const size_t n = pts.size();
  const size_t e = atStart ? 0 : n - 1;
  const size_t nb = atStart ? 1 : n - 2;
  const CPoint oldE = pts[e];
  const CPoint oldN = pts[nb];
  // A leg of zero length counts as horizontal.
  const bool horizontal = oldE.y == oldN.y;
  // With an inner point beside the moved end, that point slides along so the leg keeps its
  // direction; the other points stay.
  if (n > 2) {
    pts[e] = moved;
    if (horizontal) {
      pts[nb].y = y;
    } else {
      pts[nb].x = x;
    }
  } else {
    // A lone leg would turn diagonal, so it gets two corners halfway. Moving the end of
    // (0,0)-(100,0) to (100,40) gives m = 50 and the path (0,0), (50,0), (50,40), (100,40).
    CPoint p1, p2;
    if (horizontal) {
      const Wide m = (static_cast<Wide>(oldN.x) + x) / 2;
      p1 = Pt(m, y);
      p2 = Pt(m, oldN.y);
    } else {
      const Wide m = (static_cast<Wide>(y) + oldN.y) / 2;
      p1 = Pt(x, m);
      p2 = Pt(oldN.x, m);
    }
    // p1 lies beside the moved end and p2 beside the fixed one; the order keeps the path running
    // from start to end.
    if (atStart) {
      pts = {moved, p1, p2, oldN};
    } else {
      pts = {oldN, p2, p1, moved};
    }
  }
  AdjustConnectionEnd(wire, atStart, legMode);
}

}  // namespace

void RouteConnection(CConnectLineObj* wire, int x, int y, BOOL atStart, int legMode) {
  if (!wire) return;
  RouteInPlace(wire, x, y, atStart, legMode);
  SimplifyConnectionPath(wire);
}

// Routes each end to where it already is, which ties the path to the stored ends and applies the
// leg rules. A straight wire gains two corners, so that AdjustConnectionEnd has the three points
// it needs; simplifying removes them again if they stayed in line.
void RouteConnectionEnds(CConnectLineObj* wire, int startLeg, int endLeg) {
  if (!wire) return;
  RouteInPlace(wire, wire->m_ptStart.x, wire->m_ptStart.y, TRUE, startLeg);
  SimplifyInPlace(wire);
  RouteInPlace(wire, wire->m_ptEnd.x, wire->m_ptEnd.y, FALSE, endLeg);
  SimplifyInPlace(wire);
}

void AdjustConnectionEnd(CConnectLineObj* wire, BOOL atStart, int legMode) {
  if (!wire || (legMode != kLegOutput && legMode != kLegInput)) return;
  std::vector<CPoint>& pts = wire->m_points;
  const size_t n = pts.size();
  if (n < 3) return;
  const size_t e = atStart ? 0 : n - 1;
  const size_t nb = atStart ? 1 : n - 2;
  const size_t f = atStart ? n - 1 : 0;
  // Copies, since the points are overwritten and the insertion may move the storage.
  const CPoint E = pts[e];
  const CPoint N = pts[nb];
  const CPoint F = pts[f];

  const Wide dy = static_cast<Wide>(F.y) - E.y;
  // The detour runs halfway between the ends when they are at least 80 apart in y, otherwise 50
  // beyond the larger y. Ends at y 0 and 100 give 50; ends at 0 and 40 give 90.
  const Wide midY = std::llabs(dy) >= 80 ? (static_cast<Wide>(F.y) + E.y) / 2 : Wide{std::max(E.y, F.y)} + 50;
  Wide legX;
  if (legMode == kLegOutput) {
    // An output leg that already runs more than 5 to the right needs no detour; the input case
    // mirrors this to the left.
    if (Wide{E.x} < Wide{N.x} - 5) return;
    legX = Wide{E.x} + 10;
  } else {
    if (Wide{E.x} > Wide{N.x} + 5) return;
    legX = Wide{E.x} - 10;
  }
  // The neighbour keeps its x and moves to the detour's height, and the old end's slot becomes a
  // detour corner. With an output at (100,0), its neighbour at (60,0) and midY 50, the path starts
  // (100,0), (110,0), (110,50), (60,50).
  pts[nb].y = Clamp(midY);
  pts[e] = Pt(legX, midY);
  const CPoint corner = Pt(legX, E.y);
  if (atStart) {
    pts.insert(pts.begin(), {E, corner});
  } else {
    pts.push_back(corner);
    pts.push_back(E);
  }
}

void SimplifyConnectionPath(CConnectLineObj* wire) {
  if (!wire) return;
  SimplifyInPlace(wire);
  // Spare storage.
  wire->m_points.shrink_to_fit();
}

namespace {

void SimplifyInPlace(CConnectLineObj* wire) {
  std::vector<CPoint>& pts = wire->m_points;
  // 1. Straight runs.
  for (size_t i = 0; i + 2 < pts.size();) {
    const CPoint& a = pts[i];
    const CPoint& b = pts[i + 1];
    const CPoint& c = pts[i + 2];
    // Drops the middle point, which also removes doubled points and legs that turn back on
    // themselves. The index stays, so the same point is tested against the next pair.
    if ((a.x == b.x && b.x == c.x) || (a.y == b.y && b.y == c.y)) {
      pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(i + 1));
    } else {
      ++i;
    }
  }
  // 2. Long paths.
  if (pts.size() > 6) {
    const size_t n = pts.size();
    // Keeps the first three and last two points and bridges them with one corner, leaving six. The
    // list copies the points before the assignment replaces them.
    pts = {pts[0], pts[1], pts[2], CPoint(pts[n - 3].x, pts[2].y), pts[n - 2], pts[n - 1]};
  }
  // 3. Folds.
  if (pts.size() >= 5) {
    const CPoint last = pts.back();
    const CPoint first = pts.front();
    for (size_t s = 0; s + 4 <= pts.size(); ++s) {
      // Tests each run of four neighbouring points. The loop must stop after a rebuild, which
      // replaces the points it walks over.
      if (IsPathFolded(&pts[s], last, first)) {
        RebuildConnectionPath(wire);
        break;
      }
    }
  }
}

}  // namespace

// Splits the four points by x into a left and a right pair and looks for a U shape. (0,0), (50,0),
// (50,20), (0,20) is folded; the step (0,0), (50,0), (50,20), (80,20) is not, as neither pair is
// vertical.
BOOL IsPathFolded(const CPoint window[4], CPoint last, CPoint first) {
  // The points by x, ties in window order (an insertion sort: stable, and
  // without the buffer std::stable_sort asks for).
  std::array<int, 4> order = {0, 1, 2, 3};
  for (size_t i = 1; i < order.size(); ++i) {
    const int k = order[i];
    size_t j = i;
    for (; j > 0 && window[k].x < window[order[j - 1]].x; --j) order[j] = order[j - 1];
    order[j] = k;
  }
  // Left pair: the point taken second wins a tie on y; right pair: the later point of the window.
  auto leftTopFirst = [&](int a, int b) { return window[a].y < window[b].y; };
  const int leftTop = leftTopFirst(order[0], order[1]) ? order[0] : order[1];
  const int leftBottom = leftTop == order[0] ? order[1] : order[0];
  const int later = std::max(order[2], order[3]);
  const int earlier = std::min(order[2], order[3]);
  const int rightTop = window[earlier].y < window[later].y ? earlier : later;
  const int rightBottom = rightTop == earlier ? later : earlier;

  const CPoint lt = window[leftTop], lb = window[leftBottom];
  const CPoint rt = window[rightTop], rb = window[rightBottom];
  const bool leftVertical = lt.x == lb.x;
  const bool rightVertical = rt.x == rb.x;
  if (leftVertical && rightVertical) return (lt.y == rt.y || lb.y == rb.y) ? TRUE : FALSE;
  if (leftVertical != rightVertical && lt.y == rt.y && lb.y == rb.y) {
    // With arms of unequal length the shorter one decides: if it touches an end of the wire, the
    // shape is kept, otherwise it is a fold.
    const Wide wTop = std::llabs(Wide{rt.x} - lt.x);
    const Wide wBottom = std::llabs(Wide{rb.x} - lb.x);
    const CPoint a = wTop > wBottom ? lb : lt;
    const CPoint b = wTop > wBottom ? rb : rt;
    const bool touchesEnd = a == last || a == first || b == last || b == first;
    return touchesEnd ? FALSE : TRUE;
  }
  return FALSE;
}

// Discards the old corners and builds a route from the two ends and their pins. It needs one input
// and one output pin; otherwise the path stays as it was. Each branch lists its corners from start
// to end, hence the two forms.
void RebuildConnectionPath(CConnectLineObj* wire) {
  if (!wire) return;
  const bool startIsOutput = IsOutputPin(wire->m_nStartPin) && IsInputPin(wire->m_nEndPin);
  const bool startIsInput = IsInputPin(wire->m_nStartPin) && IsOutputPin(wire->m_nEndPin);
  if (!startIsOutput && !startIsInput) return;
  const CPoint I = startIsOutput ? wire->m_ptEnd : wire->m_ptStart;
  const CPoint O = startIsOutput ? wire->m_ptStart : wire->m_ptEnd;
  // Shifts the legs by 5 per input pin number, so wires to neighbouring pins do not coincide.
  const Wide stagger = 5 * Wide{startIsOutput ? wire->m_nEndPin : wire->m_nStartPin};
  const Wide ix = I.x, iy = I.y, ox = O.x, oy = O.y;
  const Wide dx = ix - ox;
  const Wide dy = iy - oy;
  const Wide ady = std::llabs(dy);

  std::vector<CPoint> mid;
  if (ix >= ox && dx >= 30) {
    if (startIsOutput) {
      mid = {Pt(ox + dx / 2, oy), Pt(ox + dx / 2, iy)};
    } else {
      mid = {Pt(ix - dx / 2, iy), Pt(ix - dx / 2, oy)};
    }
  } else if (ix >= ox) {
    // The input is less than 30 to the right, too close for one middle leg, so the path doubles
    // back between the ends. Output (0,0) to input (20,40) on pin 1 gives (10,0), (10,20), (3,20),
    // (3,40) as corners.
    const Wide inX = ix - stagger - 12;
    if (startIsOutput) {
      const Wide y1 = dy >= 0 ? oy + dy / 2 : oy - ady / 2 - stagger;
      mid = {Pt(ox + 10, oy), Pt(ox + 10, y1), Pt(inX, y1), Pt(inX, iy)};
    } else {
      const Wide y2 = dy >= 0 ? iy - dy / 2 : iy + ady / 2 + stagger;
      mid = {Pt(inX, iy), Pt(inX, y2), Pt(ox + 12, y2), Pt(ox + 12, oy)};
    }
  } else if (ady >= 60) {
    if (startIsOutput) {
      mid = {Pt(ox + 10, oy), Pt(ox + 10, oy + dy / 2), Pt(ix - 10, oy + dy / 2), Pt(ix - 10, iy)};
    } else {
      mid = {Pt(ix - 10, iy), Pt(ix - 10, iy - dy / 2), Pt(ox + 10, iy - dy / 2), Pt(ox + 10, oy)};
    }
  } else {
    // The input lies to the left with under 60 between the heights, so the path passes at a y
    // smaller than both ends. Output (100,50) to input (40,70) on pin 2 crosses at y 20, from x
    // 110 to x 20.
    const Wide y3 = dy >= 0 ? oy - 30 : iy - stagger - 30;
    const Wide inX = ix - stagger - 10;
    if (startIsOutput) {
      mid = {Pt(ox + 10, oy), Pt(ox + 10, y3), Pt(inX, y3), Pt(inX, iy)};
    } else {
      mid = {Pt(inX, iy), Pt(inX, y3), Pt(ox + 10, y3), Pt(ox + 10, oy)};
    }
  }
  std::vector<CPoint> pts;
  pts.reserve(mid.size() + 2);
  pts.push_back(wire->m_ptStart);
  pts.insert(pts.end(), mid.begin(), mid.end());
  pts.push_back(wire->m_ptEnd);
  wire->m_points = std::move(pts);
}
