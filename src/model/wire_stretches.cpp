#include "model/wire_stretches.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <numeric>
#include <tuple>

#include "model/diagram_draw.h"
#include "platform/cdc.h"

namespace {

constexpr int kWidestPen = 8;  // pen widths are counted up to this; wider ones count as it

}  // namespace

void CWireStretches::AddPath(const std::vector<CPoint>& path, int width, bool powered) {
  m_bBuilt = false;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    const CPoint a = path[i], b = path[i + 1];
    if (a == b) continue;
    Segment s;
    const int g = std::gcd(std::abs(b.x - a.x), std::abs(b.y - a.y));
    s.dx = (b.x - a.x) / g;
    s.dy = (b.y - a.y) / g;
    if (s.dx < 0 || (s.dx == 0 && s.dy < 0)) s.dx = -s.dx, s.dy = -s.dy;
    // Every point of the line gives the same offset.
    s.offset = static_cast<long long>(s.dy) * a.x - static_cast<long long>(s.dx) * a.y;
    const int ta = s.dx != 0 ? a.x : a.y, tb = s.dx != 0 ? b.x : b.y;
    s.t0 = std::min(ta, tb);
    s.t1 = std::max(ta, tb);
    s.p0 = ta < tb ? a : b;
    s.p1 = ta < tb ? b : a;
    s.width = std::clamp(width, 0, kWidestPen);
    s.powered = powered;
    m_segments.push_back(s);
  }
}

const std::vector<CWireStretches::Stretch>& CWireStretches::Stretches() {
  if (!m_bBuilt) Build();
  return m_stretches;
}

void CWireStretches::Build() {
  m_bBuilt = true;
  m_stretches.clear();
  auto line = [](const Segment& s) { return std::tie(s.dx, s.dy, s.offset); };
  std::sort(m_segments.begin(), m_segments.end(), [&](const Segment& a, const Segment& b) {
    return std::tie(a.dx, a.dy, a.offset, a.t0) < std::tie(b.dx, b.dy, b.offset, b.t0);
  });
  // Each line in turn: where segments begin and end along it, in order, and
  // between two such places what covers the line there.
  struct Event {
    int t;
    CPoint at;
    int width;
    int powered;  // +1 / -1 for a powered segment, 0 otherwise
    int cover;    // +1 where a segment begins, -1 where it ends
  };
  std::vector<Event> events;
  for (size_t first = 0; first < m_segments.size();) {
    size_t last = first;
    while (last < m_segments.size() && line(m_segments[last]) == line(m_segments[first])) ++last;
    events.clear();
    for (size_t k = first; k < last; ++k) {
      const Segment& s = m_segments[k];
      events.push_back({s.t0, s.p0, s.width, s.powered ? 1 : 0, 1});
      events.push_back({s.t1, s.p1, s.width, s.powered ? -1 : 0, -1});
    }
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.t < b.t; });
    const size_t lineFirst = m_stretches.size();
    int covered = 0, powered = 0;
    std::array<int, kWidestPen + 1> widths{};
    for (size_t e = 0; e < events.size();) {
      const int t = events[e].t;
      const CPoint at = events[e].at;
      for (; e < events.size() && events[e].t == t; ++e) {
        covered += events[e].cover;
        powered += events[e].powered;
        widths[static_cast<size_t>(events[e].width)] += events[e].cover;
      }
      if (covered == 0 || e == events.size()) continue;
      int width = kWidestPen;
      while (width > 0 && widths[static_cast<size_t>(width)] == 0) --width;
      // The piece up to the next place; it goes on the one before when that
      // ends here in the same colour and width.
      const Stretch piece{at, events[e].at, width, powered > 0};
      if (m_stretches.size() > lineFirst) {
        Stretch& before = m_stretches.back();
        if (before.to == at && before.width == width && before.powered == piece.powered) {
          before.to = piece.to;
          continue;
        }
      }
      m_stretches.push_back(piece);
    }
    first = last;
  }
}

void CWireStretches::Draw(CDC* dc, const CRect* clip) {
  if (dc == nullptr) return;
  const CPen oldPen = dc->GetCurrentPen();
  for (const Stretch& s : Stretches()) {
    if (clip != nullptr) {
      const int reach = s.width + 1;
      if (std::max(s.from.x, s.to.x) + reach < clip->left ||
          std::min(s.from.x, s.to.x) - reach > clip->right ||
          std::max(s.from.y, s.to.y) + reach < clip->top || std::min(s.from.y, s.to.y) - reach > clip->bottom)
        continue;
    }
    CPen pen(PS_SOLID, s.width, s.powered ? kDrawStateOn : kDrawStateOff);
    dc->SelectObject(&pen);
    const CPoint points[2] = {s.from, s.to};
    dc->Polyline(points, 2);
  }
  dc->SelectObject(&oldPen);
}
