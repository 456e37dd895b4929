// What a ladder's simulation draws: in every scan, at every zoom and whatever
// the order of the wire list, each drawn stretch of wire shows whether power
// reaches it, each contact's and coil's input stub shows the power at its
// input, each coil agrees with that power (an inverted coil with its
// negation) and each contact passes on what its drawn state lets through. The
// power is worked out here from the ladder's meaning: the wires, the bus and
// the contacts' drawn states (the device's reads of their operands), never
// from the values the drawing uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "editor/scan_driver.h"
#include "editor_rig.h"
#include "model/block_kind.h"
#include "model/connect_line_obj.h"
#include "model/diagram_draw.h"
#include "platform/recording_dc.h"
#include "support/fixture_files.h"
#include "support/large_diagrams.h"

using namespace editor_test;

namespace {

SYSTEMTIME ClockStart() {
  SYSTEMTIME t{};
  t.wYear = 2025, t.wMonth = 3, t.wDay = 4, t.wDayOfWeek = 2, t.wHour = 9;
  return t;
}

struct Ladder : LadderSketch {
  CDiagramEditor& Core() { return rig.core; }
  CBlockObj* Coil(int type, int operand, int row) { return Element(type, operand, row, 5); }
  CBlockObj* Function(int type, int row) { return rig.Block(type, CPoint(340, 60 + 60 * row)); }
  // A contact on the coil (or function block) `of`.
  CBlockObj* ContactOf(int type, const CBlockObj* of, int row, int column) {
    return Element(type, of->m_nNumber, row, column);
  }
  CBlockObj* Make(int operand, int row, int column) {
    return Element(kTypeMakeContact, operand, row, column);
  }
  CBlockObj* Break(int operand, int row, int column) {
    return Element(kTypeBreakContact, operand, row, column);
  }
};

constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;

bool IsContact(const CBlockObj* b) {
  return b->m_nType == kTypeMakeContact || b->m_nType == kTypeBreakContact;
}
bool IsCoil(const CBlockObj* b) {
  return b->m_nType == kTypeRelayCoil || b->m_nType == kTypeInvertedCoil;
}

// ---- The power a ladder's meaning gives -----------------------------------------------------

// Pins joined by wires, and the two halves of a connector pair, are one node;
// the power bus is live; a closed contact (as drawn) passes the power of the
// node at its input; a node is live when something driving it is. Power
// reaches a wire of a node that holds a live driver (the bus, a contact
// passing power) and an input that reads it, when the wire lies on a way,
// along wires and through the pins they meet, between two of these: live
// drivers, inputs, loops of wires. A wire on a loop lies on such a way itself
// (power goes round the loop, whichever way it came in); a wire from an open
// contact into a pin carries none, though it may share its last stretch with
// one that does. So a wire that is not on a loop carries power when each of
// the two parts of its node that it joins holds a live driver, an input or a
// loop; a part with as many wires as pins (or more) holds a loop.
class LadderPower {
 public:
  explicit LadderPower(const CZaradDoc& doc) : m_bus(doc.m_powerBus.GetHead()) {
    for (const CConnectLineObj* w : doc.m_connections) {
      m_wires.push_back(w);
      AddEdge(Vertex(w->m_pStartBlock, w->m_nStartPin), Vertex(w->m_pEndBlock, w->m_nEndPin));
    }
    // A male half's input and its female's output: the female is numbered 2000 above.
    for (const CBlockObj* male : doc.m_blocks) {
      if (male->m_nType != kTypeMaleConnector) continue;
      for (const CBlockObj* female : doc.m_blocks)
        if (female->m_nType == kTypeFemaleConnector && female->m_nNumber == male->m_nNumber + 2000)
          AddEdge(Vertex(male, 0), Vertex(female, kFirstOutputPin));
    }
    for (const CBlockObj* b : doc.m_blocks)
      if (IsContact(b)) m_contacts.push_back(b);
    m_input.resize(m_pins.size());
    for (size_t v = 0; v < m_pins.size(); ++v) {
      const auto [block, pin] = m_pins[v];
      m_input[v] = pin < kFirstOutputPin && block != m_bus && !IsConnectorType(block->m_nType) ? 1 : 0;
    }
    // The nodes: the pins a walk along the wires reaches from each pin not yet met.
    m_node.assign(m_pins.size(), -1);
    for (size_t root = 0; root < m_pins.size(); ++root) {
      if (m_node[root] >= 0) continue;
      for (const int v : Reach(static_cast<int>(root), -1)) m_node[static_cast<size_t>(v)] = m_nodes;
      ++m_nodes;
    }
    m_nodePins.assign(static_cast<size_t>(m_nodes), 0);
    m_nodeEdges.assign(static_cast<size_t>(m_nodes), 0);
    m_nodeInputs.assign(static_cast<size_t>(m_nodes), 0);
    for (size_t v = 0; v < m_pins.size(); ++v) {
      ++m_nodePins[static_cast<size_t>(m_node[v])];
      m_nodeInputs[static_cast<size_t>(m_node[v])] += m_input[v];
    }
    for (const auto& [a, b] : m_edges) ++m_nodeEdges[static_cast<size_t>(m_node[static_cast<size_t>(a)])];
    // Each edge: on a loop (its ends still meet without it), or the part of
    // its node on its first end's side.
    m_sides.resize(m_edges.size());
    for (size_t e = 0; e < m_edges.size(); ++e) {
      const auto [a, b] = m_edges[e];
      Side& side = m_sides[e];
      side.pins = Reach(a, static_cast<int>(e));
      side.onLoop = std::find(side.pins.begin(), side.pins.end(), b) != side.pins.end();
      if (side.onLoop) continue;
      std::vector<char> in(m_pins.size(), 0);
      for (const int v : side.pins) {
        in[static_cast<size_t>(v)] = 1;
        side.inputs += m_input[static_cast<size_t>(v)];
      }
      int edges = 0;
      for (const auto& [x, y] : m_edges)
        edges += in[static_cast<size_t>(x)] && in[static_cast<size_t>(y)] ? 1 : 0;
      const auto node = static_cast<size_t>(m_node[static_cast<size_t>(a)]);
      const int pins = static_cast<int>(side.pins.size());
      side.loop = edges >= pins;
      side.otherLoop = m_nodeEdges[node] - 1 - edges >= m_nodePins[node] - pins;
    }
  }

  const std::vector<const CConnectLineObj*>& Wires() const { return m_wires; }

  // Works out the power from the contacts' drawn states.
  void Work() {
    std::map<const CBlockObj*, int> passes;
    for (int round = 0; round <= static_cast<int>(m_contacts.size()) + 1; ++round) {
      m_live.assign(static_cast<size_t>(m_nodes), 0);
      for (size_t v = 0; v < m_pins.size(); ++v) {
        const auto [block, pin] = m_pins[v];
        if (block == m_bus || (pin >= kFirstOutputPin && passes[block]))
          m_live[static_cast<size_t>(m_node[v])] = 1;
      }
      bool changed = false;
      for (const CBlockObj* c : m_contacts) {
        const int now = c->m_nContactState != 0 && InputLive(c) ? 1 : 0;
        changed |= passes[c] != now;
        passes[c] = now;
      }
      if (!changed) break;
    }
    std::vector<int> drives(m_pins.size(), 0), nodeDrivers(static_cast<size_t>(m_nodes), 0);
    for (size_t v = 0; v < m_pins.size(); ++v) {
      const auto [block, pin] = m_pins[v];
      drives[v] = block == m_bus || (pin >= kFirstOutputPin && passes[block]) ? 1 : 0;
      nodeDrivers[static_cast<size_t>(m_node[v])] += drives[v];
    }
    m_carries.assign(m_edges.size(), 0);
    for (size_t e = 0; e < m_edges.size(); ++e) {
      const auto node = static_cast<size_t>(m_node[static_cast<size_t>(m_edges[e].first)]);
      if (nodeDrivers[node] == 0 || m_nodeInputs[node] == 0) continue;
      const Side& side = m_sides[e];
      if (side.onLoop) {
        m_carries[e] = 1;
        continue;
      }
      int drivers = 0;
      for (const int v : side.pins) drivers += drives[static_cast<size_t>(v)];
      const bool here = drivers > 0 || side.inputs > 0 || side.loop;
      const bool there = nodeDrivers[node] > drivers || m_nodeInputs[node] > side.inputs || side.otherLoop;
      m_carries[e] = here && there ? 1 : 0;
    }
  }
  // Whether power reaches the input (pin 0) of b, and whether it reaches the k-th wire.
  bool InputLive(const CBlockObj* b) const {
    const auto it = m_ids.find({b, 0});
    return it != m_ids.end() && !m_live.empty() &&
           m_live[static_cast<size_t>(m_node[static_cast<size_t>(it->second)])];
  }
  bool Carries(size_t wire) const { return m_carries[wire] != 0; }
  // Whether some node has a loop of wires.
  bool HasLoop() const {
    return std::any_of(m_sides.begin(), m_sides.end(), [](const Side& s) { return s.onLoop; });
  }

 private:
  // An edge's place in its node.
  struct Side {
    bool onLoop = false;
    std::vector<int> pins;   // off a loop: the pins on its first end's side
    int inputs = 0;          // the inputs among them
    bool loop = false;       // whether they hold a loop
    bool otherLoop = false;  // whether the rest of the node does
  };

  int Vertex(const CBlockObj* b, int pin) {
    const auto [it, added] = m_ids.emplace(std::pair{b, pin}, static_cast<int>(m_pins.size()));
    if (added) {
      m_pins.emplace_back(b, pin);
      m_adjacent.emplace_back();
    }
    return it->second;
  }
  void AddEdge(int a, int b) {
    const int e = static_cast<int>(m_edges.size());
    m_edges.emplace_back(a, b);
    m_adjacent[static_cast<size_t>(a)].push_back(e);
    if (b != a) m_adjacent[static_cast<size_t>(b)].push_back(e);
  }
  // The pins a walk along the edges reaches from pin `from`, without edge `without`.
  std::vector<int> Reach(int from, int without) const {
    std::vector<char> met(m_pins.size(), 0);
    std::vector<int> reached{from}, stack{from};
    met[static_cast<size_t>(from)] = 1;
    while (!stack.empty()) {
      const int v = stack.back();
      stack.pop_back();
      for (const int e : m_adjacent[static_cast<size_t>(v)]) {
        if (e == without) continue;
        const auto [a, b] = m_edges[static_cast<size_t>(e)];
        const int u = a == v ? b : a;
        if (met[static_cast<size_t>(u)]) continue;
        met[static_cast<size_t>(u)] = 1;
        reached.push_back(u);
        stack.push_back(u);
      }
    }
    return reached;
  }

  const CBlockObj* m_bus;
  std::vector<const CConnectLineObj*> m_wires;  // the first edges, in list order
  std::vector<const CBlockObj*> m_contacts;
  std::map<std::pair<const CBlockObj*, int>, int> m_ids;
  std::vector<std::pair<const CBlockObj*, int>> m_pins;
  std::vector<int> m_input;  // 1 for a pin that reads its node
  std::vector<std::vector<int>> m_adjacent;
  std::vector<std::pair<int, int>> m_edges;
  std::vector<Side> m_sides;
  std::vector<int> m_node, m_nodePins, m_nodeEdges, m_nodeInputs;
  int m_nodes = 0;
  std::vector<char> m_live, m_carries;
};

// ---- What is drawn ---------------------------------------------------------------------------

// The unit steps along the lines the wires run on, and the colour that the
// calls of a recording leave on each (later calls over earlier ones).
class WireLines {
 public:
  explicit WireLines(const std::vector<const CConnectLineObj*>& wires) {
    for (size_t k = 0; k < wires.size(); ++k) {
      const std::vector<CPoint>& p = wires[k]->m_points;
      for (size_t i = 0; i + 1 < p.size(); ++i) {
        if (p[i] == p[i + 1]) continue;
        if (p[i].x != p[i + 1].x && p[i].y != p[i + 1].y) {
          ADD_FAILURE() << "a slanted wire";
          continue;
        }
        const bool vertical = p[i].x == p[i + 1].x;
        const int a = vertical ? p[i].y : p[i].x, b = vertical ? p[i + 1].y : p[i + 1].x;
        Line& line = m_lines[{vertical, vertical ? p[i].x : p[i].y}];
        line.runs.push_back({k, std::min(a, b), std::max(a, b)});
      }
    }
    for (auto& [key, line] : m_lines) {
      line.from = line.runs.front().from;
      int to = line.runs.front().to;
      for (const Run& r : line.runs) line.from = std::min(line.from, r.from), to = std::max(to, r.to);
      line.painted.resize(static_cast<size_t>(to - line.from));
    }
  }

  // The colours a recording leaves.
  void Paint(const CRecordingDC& dc) {
    for (auto& [key, line] : m_lines) std::fill(line.painted.begin(), line.painted.end(), kUnpainted);
    for (const DCCall& c : dc.Calls()) {
      if (c.kind != DCCall::Kind::kLine && c.kind != DCCall::Kind::kPolyline) continue;
      for (size_t i = 0; i + 1 < c.points.size(); ++i) {
        const CPoint a = c.points[i], b = c.points[i + 1];
        if (a == b || (a.x != b.x && a.y != b.y)) continue;
        const bool vertical = a.x == b.x;
        const auto it = m_lines.find({vertical, vertical ? a.x : a.y});
        if (it == m_lines.end()) continue;
        Line& line = it->second;
        const int from = std::max(std::min(vertical ? a.y : a.x, vertical ? b.y : b.x), line.from);
        const int to = std::min(std::max(vertical ? a.y : a.x, vertical ? b.y : b.x),
                                line.from + static_cast<int>(line.painted.size()));
        for (int t = from; t < to; ++t) line.painted[static_cast<size_t>(t - line.from)] = c.pen.GetColor();
      }
    }
  }

  // The colour a step was left in; 0xFFFFFFFF when none.
  COLORREF At(bool vertical, int at, int t) const {
    const auto it = m_lines.find({vertical, at});
    if (it == m_lines.end() || t < it->second.from ||
        t - it->second.from >= static_cast<int>(it->second.painted.size()))
      return kUnpainted;
    return it->second.painted[static_cast<size_t>(t - it->second.from)];
  }

  // Each step of a wire (within `within` when given) must show power when a
  // wire over it carries power, else not; "" when all do. contested: steps
  // that a wire carrying power shares with one that carries none.
  std::string Wrong(const LadderPower& power, int* contested, const CRect* within = nullptr) const {
    std::string out;
    int wrong = 0;
    for (const auto& [key, line] : m_lines) {
      std::vector<char> live(line.painted.size(), 0), dead(line.painted.size(), 0);
      for (const Run& r : line.runs)
        for (int t = r.from; t < r.to; ++t)
          (power.Carries(r.wire) ? live : dead)[static_cast<size_t>(t - line.from)] = 1;
      const auto [vertical, at] = key;
      for (const Run& r : line.runs) {
        for (int t = r.from; t < r.to; ++t) {
          if (within != nullptr && !(vertical ? Inside(*within, at, t) : Inside(*within, t, at))) continue;
          const auto i = static_cast<size_t>(t - line.from);
          if (live[i] && dead[i]) ++*contested;
          const COLORREF want = live[i] ? kRed : kBlue;
          if (line.painted[i] == want) continue;
          if (wrong++ < 3) {
            out +=
                std::string(key.first ? "vertical x=" : "horizontal y=") + std::to_string(key.second) +
                " at " + std::to_string(t) + " (wire " + std::to_string(r.wire) + ") drawn " +
                (line.painted[i] == kUnpainted ? std::string("nowhere") : std::to_string(line.painted[i])) +
                ", power " + (live[i] ? "reaches it" : "does not reach it") + "; ";
          }
        }
      }
    }
    if (wrong > 3) out += std::to_string(wrong) + " steps wrong; ";
    return out;
  }

  // Whether the unit step from (x, y) on lies in r.
  static bool Inside(const CRect& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
  }

 private:
  static constexpr COLORREF kUnpainted = 0xFFFFFFFF;
  struct Run {
    size_t wire;
    int from, to;
  };
  struct Line {
    std::vector<Run> runs;
    int from = 0;
    std::vector<COLORREF> painted;
  };
  std::map<std::pair<bool, int>, Line> m_lines;  // (vertical, x or y)
};

// The colours of the input stubs (5 units long, ending at the body's left
// edge) that a recording drew last, by the stub's right end.
std::map<std::pair<int, int>, COLORREF> InputStubs(const CRecordingDC& dc) {
  std::map<std::pair<int, int>, COLORREF> stubs;
  for (const DCCall& c : dc.Calls()) {
    if (c.kind != DCCall::Kind::kLine || c.points[0].y != c.points[1].y || c.points[1].x - c.points[0].x != 5)
      continue;
    stubs[{c.points[1].x, c.points[1].y}] = c.pen.GetColor();
  }
  return stubs;
}

// The elements whose state disagrees with the power at their input, as
// "21003: ..." notes; empty when all agree.
std::string Disagreements(const CZaradDoc& doc, const LadderPower& power) {
  std::string out;
  for (const CBlockObj* b : doc.m_blocks) {
    if (!IsContact(b) && !IsCoil(b)) continue;
    const int flow = power.InputLive(b) ? 1 : 0;
    const std::string name = std::to_string(b->m_nNumber);
    if (b->m_nValue[0] != flow) out += name + ": input pin " + std::to_string(b->m_nValue[0]) + "; ";
    if (IsContact(b)) {
      const int passed = flow != 0 && b->m_nContactState != 0 ? 1 : 0;
      if (b->m_nValue[kFirstOutputPin] != passed)
        out += name + ": contact passes a flow its state does not; ";
    } else {
      const int coil = b->m_nType == kTypeInvertedCoil ? 1 - flow : flow;
      if (b->m_nValue[kFirstOutputPin] != coil) {
        out += name + ": coil drawn " + std::to_string(b->m_nValue[kFirstOutputPin]) + " with flow " +
               std::to_string(flow) + "; ";
      }
    }
  }
  return out;
}

// The zooms the drawing is checked at, one per scan in turn.
constexpr float kZooms[] = {1.0f, 2.0f, 0.5f, 4.0f, 0.25f};

// What the drawing covers: the page and every element, with room around them.
CRect DiagramArea(const CZaradDoc& doc) {
  CRect all = GetDiagramPageRect(doc);
  for (const CBlockObj* b : doc.m_blocks) {
    all.right = std::max(all.right, b->m_ptPos.x + b->m_nWidth + 100);
    all.bottom = std::max(all.bottom, b->m_ptPos.y + b->m_nHeight + 100);
  }
  return all;
}

// What the wires cover.
CRect WiresArea(const std::vector<const CConnectLineObj*>& wires) {
  CRect area(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
  for (const CConnectLineObj* w : wires) {
    for (const CPoint& p : w->m_points) {
      area.left = std::min(area.left, p.x), area.top = std::min(area.top, p.y);
      area.right = std::max(area.right, p.x), area.bottom = std::max(area.bottom, p.y);
    }
  }
  return area;
}

// The parts of the wires' area that the clipped repaints of a run draw in
// turn, each cutting through rungs and nodes: the left, right, upper and
// lower half and a band down the middle.
CRect ClipOf(const CRect& all, int turn) {
  const int midX = (all.left + all.right) / 2, midY = (all.top + all.bottom) / 2;
  switch (turn % 5) {
    case 0:
      return CRect(all.left, all.top, midX, all.bottom);
    case 1:
      return CRect(midX, all.top, all.right, all.bottom);
    case 2:
      return CRect(all.left, all.top, all.right, midY);
    case 3:
      return CRect(all.left, midY, all.right, all.bottom);
    default:
      return CRect(all.left + all.Width() / 4, all.top, all.right - all.Width() / 4, all.bottom);
  }
}

// Draws the diagram as the view paints it, at the zoom, on a context that
// shows all of it (or, given a clip, as the view repaints that part of it),
// and says where the picture disagrees with the power (in the clip).
std::string DrawingDisagreements(CDiagramEditor& core, CZaradDoc& doc, const LadderPower& power,
                                 WireLines& lines, float zoom, int* contested, const CRect* clip = nullptr) {
  core.StoreZoom(zoom);
  const CRect all = DiagramArea(doc);
  CRecordingDC dc(CSize(static_cast<int>(static_cast<float>(all.right) * zoom) + 64,
                        static_cast<int>(static_cast<float>(all.bottom) * zoom) + 64));
  core.ApplyZoomMapping(&dc);
  // What is checked: the clip less a margin its rounding to device pixels may take.
  std::optional<CRect> checked;
  if (clip != nullptr) {
    dc.IntersectClipRect(*clip);
    checked = *clip;
    checked->DeflateRect(4, 4);
  }
  core.Draw(&dc);
  core.StoreZoom(1.0f);
  lines.Paint(dc);
  std::string out = lines.Wrong(power, contested, checked ? &*checked : nullptr);
  int wrongStubs = 0;
  const std::map<std::pair<int, int>, COLORREF> stubs = InputStubs(dc);
  for (const CBlockObj* b : doc.m_blocks) {
    if (!IsContact(b) && !IsCoil(b)) continue;
    const int x = b->m_ptPos.x, y = b->m_ptPos.y + b->m_nHeight / 2;
    if (checked && !(WireLines::Inside(*checked, x - 5, y) && WireLines::Inside(*checked, x - 1, y)))
      continue;
    const auto at = stubs.find({x, y});
    const std::optional<COLORREF> stub = at == stubs.end() ? std::nullopt : std::optional(at->second);
    const COLORREF want = power.InputLive(b) ? kRed : kBlue;
    if (stub != want && ++wrongStubs <= 3) {
      out += std::to_string(b->m_nNumber) + ": input stub drawn " +
             (stub ? std::to_string(*stub) : "nowhere") + ", power " +
             (want == kRed ? "reaches it" : "does not reach it") + "; ";
    }
  }
  if (wrongStubs > 3) out += std::to_string(wrongStubs) + " input stubs wrong; ";
  return out;
}

// A fixed pseudo-random timeline of input switches.
struct Timeline {
  unsigned state = 2024;
  int Next(int bound) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % static_cast<unsigned>(bound));
  }
};

struct Outcome {
  int disagreeing = 0;  // scans with a rung drawn against its coil
  int coilChanges = 0;  // how often a coil changed (a run that never switches proves nothing)
  int contested = 0;    // scans drawing a stretch that a wire with power shares with one without
};

// What a run switches: input contacts, and analog contacts whose values it sweeps.
struct Drive {
  std::vector<CBlockObj*> inputs;
  std::vector<CBlockObj*> analog;
};

// The orders the wire list is drawn in: as built, reversed, shuffled.
enum class WireOrder { kAsBuilt, kReversed, kShuffled };

void Reorder(CZaradDoc& doc, WireOrder order) {
  std::vector<std::unique_ptr<CConnectLineObj>> wires;
  while (!doc.m_connections.IsEmpty()) wires.push_back(doc.m_connections.DetachHead());
  if (order == WireOrder::kReversed) std::reverse(wires.begin(), wires.end());
  if (order == WireOrder::kShuffled) std::shuffle(wires.begin(), wires.end(), std::mt19937(76));
  for (auto& w : wires) doc.m_connections.AddTail(std::move(w));
}

// How long a run is: scans with the wires as built, scans with them reversed
// and shuffled, and how many scans of each (from the first) are drawn.
struct Plan {
  int scans = 1000;
  int reorderedScans = 300;
  int drawnScans = 1000;
};

// Simulates the ladder, switching its input contacts now and then, and checks
// the states after every scan and the drawing (at each zoom in turn) after
// every scan of the plan's drawn ones: once with the wires in each order.
Outcome RunAndCompare(CDiagramEditor& core, CZaradDoc& doc, const Drive& drive, const Plan& plan = {}) {
  const std::vector<CBlockObj*>& inputs = drive.inputs;
  Outcome o;
  for (const WireOrder order : {WireOrder::kAsBuilt, WireOrder::kReversed, WireOrder::kShuffled}) {
    SCOPED_TRACE(order == WireOrder::kAsBuilt    ? "wires as built"
                 : order == WireOrder::kReversed ? "wires reversed"
                                                 : "wires shuffled");
    Reorder(doc, order);
    core.EnterSimulation(ClockStart());
    // Before the first scan no flow is shown at all.
    EXPECT_TRUE(core.GetDrawOptions(1).simulationStopped);
    std::map<const CBlockObj*, int> coils;
    LadderPower power(doc);
    WireLines lines(power.Wires());
    Timeline t;
    const int scans = order == WireOrder::kAsBuilt ? plan.scans : plan.reorderedScans;
    for (int scan = 0; scan < scans; ++scan) {
      if (!inputs.empty() && t.Next(5) == 0) {
        // The state drawn first, then the input: the same run with every compiler.
        const int on = t.Next(2);
        core.SetSimInputState(inputs[static_cast<size_t>(t.Next(static_cast<int>(inputs.size())))], on);
      }
      for (size_t k = 0; k < drive.analog.size(); ++k)
        if (t.Next(20) == 0) core.SetSimValue(drive.analog[k], t.Next(1000));
      core.GetScanDriver().Run(1);
      EXPECT_FALSE(core.GetDrawOptions(1).simulationStopped);
      power.Work();
      int contested = 0;
      const float zoom = kZooms[static_cast<size_t>(scan) % std::size(kZooms)];
      std::string wrong = Disagreements(doc, power);
      if (scan < plan.drawnScans) {
        // A repaint of a part of the diagram too, before or after the whole
        // (the first repaint after a scan, or one that follows another).
        const CRect clip = ClipOf(WiresArea(power.Wires()), scan);
        int clipped = 0;
        const bool clipFirst = scan % 2 == 0;
        if (clipFirst) wrong += DrawingDisagreements(core, doc, power, lines, zoom, &clipped, &clip);
        wrong += DrawingDisagreements(core, doc, power, lines, zoom, &contested);
        if (!clipFirst) wrong += DrawingDisagreements(core, doc, power, lines, zoom, &clipped, &clip);
      }
      if (contested > 0) ++o.contested;
      if (!wrong.empty()) {
        if (o.disagreeing == 0) ADD_FAILURE() << "scan " << scan << " at zoom " << zoom << ": " << wrong;
        ++o.disagreeing;
      }
      for (const CBlockObj* b : doc.m_blocks) {
        if (!IsCoil(b)) continue;
        const auto [at, first] = coils.emplace(b, b->m_nValue[kFirstOutputPin]);
        if (!first && at->second != b->m_nValue[kFirstOutputPin]) ++o.coilChanges;
        at->second = b->m_nValue[kFirstOutputPin];
      }
    }
    core.LeaveSimulation();
  }
  return o;
}

// Loops that change in nearly every scan and feedback through outputs, flags,
// counters and timers: no scan draws a rung against its coil.
TEST(LadderDisplay, EveryRungAgreesWithItsCoilInEveryScan) {
  struct Case {
    const char* name;
    std::function<Drive(Ladder&)> build;
  };
  const std::vector<Case> cases = {
      {"a ring of three flags",
       [](Ladder& l) {
         // M0 = I0 & /M2, M1 = M0, M2 = M1.
         CBlockObj* m0 = l.Coil(kTypeRelayCoil, kFirstFlagOperand, 0);
         CBlockObj* m1 = l.Coil(kTypeRelayCoil, kFirstFlagOperand + 1, 1);
         CBlockObj* m2 = l.Coil(kTypeRelayCoil, kFirstFlagOperand + 2, 2);
         CBlockObj* i0 = l.Element(kTypeMakeContact, kFirstInputOperand, 0, 0);
         l.Series({i0, l.ContactOf(kTypeBreakContact, m2, 0, 1)}, m0);
         l.Series({l.ContactOf(kTypeMakeContact, m0, 1, 0)}, m1);
         l.Series({l.ContactOf(kTypeMakeContact, m1, 2, 0)}, m2);
         l.Series({l.ContactOf(kTypeMakeContact, m2, 3, 0)}, l.Coil(kTypeRelayCoil, kFirstOutputOperand, 3));
         return Drive{{i0}, {}};
       }},
      {"inverted coils toggling each other",
       [](Ladder& l) {
         // Q0 = NOT(I0 & Q1), Q1 = NOT(/Q0): while I0 is on they take turns.
         CBlockObj* q0 = l.Coil(kTypeInvertedCoil, kFirstOutputOperand, 0);
         CBlockObj* q1 = l.Coil(kTypeInvertedCoil, kFirstOutputOperand + 1, 1);
         CBlockObj* i0 = l.Element(kTypeMakeContact, kFirstInputOperand, 0, 0);
         l.Series({i0, l.ContactOf(kTypeMakeContact, q1, 0, 1)}, q0);
         l.Series({l.ContactOf(kTypeBreakContact, q0, 1, 0)}, q1);
         return Drive{{i0}, {}};
       }},
      {"a comparator fed back",
       [](Ladder& l) {
         // An analog comparator of AI0 and AI1; M0 = B0 & /M0 toggles while it is on; Q0 = M0 | /B0.
         CBlockObj* cmp = l.Function(kTypeACOMP, 4);
         CBlockObj* a0 = l.Element(kTypeAnalogContact, kFirstAnalogInputOperand, 4, 0);
         CBlockObj* a1 = l.Element(kTypeAnalogContact, kFirstAnalogInputOperand + 1, 5, 0);
         l.Wire(l.bus, a0);
         l.Wire(l.bus, a1);
         l.Wire(a0, cmp, 0);
         l.Wire(a1, cmp, 1);
         CBlockObj* m0 = l.Coil(kTypeRelayCoil, kFirstFlagOperand, 0);
         l.Series({l.ContactOf(kTypeMakeContact, cmp, 0, 0), l.ContactOf(kTypeBreakContact, m0, 0, 1)}, m0);
         CBlockObj* q0 = l.Coil(kTypeRelayCoil, kFirstOutputOperand, 1);
         l.Series({l.ContactOf(kTypeMakeContact, m0, 1, 0)}, q0);
         l.Series({l.ContactOf(kTypeBreakContact, cmp, 2, 0)}, q0);
         return Drive{{}, {a0, a1}};
       }},
      {"two seal-ins",
       [](Ladder& l) {
         // Q0 = (I0 | Q0) & /I1; Q1 = (I2 | Q1) & /Q0 & /I1, two of the wires as connector pairs.
         CBlockObj* q0 = l.Coil(kTypeRelayCoil, kFirstOutputOperand, 0);
         CBlockObj* q1 = l.Coil(kTypeRelayCoil, kFirstOutputOperand + 1, 2);
         CBlockObj* i0 = l.Element(kTypeMakeContact, kFirstInputOperand, 0, 0);
         CBlockObj* seal0 = l.ContactOf(kTypeMakeContact, q0, 1, 0);
         CBlockObj* i1 = l.Element(kTypeBreakContact, kFirstInputOperand + 1, 0, 1);
         l.Wire(l.bus, i0);
         l.Wire(l.bus, seal0);
         l.Wire(i0, i1);
         l.Wire(seal0, i1);
         l.Wire(i1, q0);
         CBlockObj* i2 = l.Element(kTypeMakeContact, kFirstInputOperand + 2, 2, 0);
         CBlockObj* seal1 = l.ContactOf(kTypeMakeContact, q1, 3, 0);
         CBlockObj* notQ0 = l.ContactOf(kTypeBreakContact, q0, 2, 1);
         CBlockObj* i1b = l.Element(kTypeBreakContact, kFirstInputOperand + 1, 2, 2);
         l.Wire(l.bus, i2);
         l.Wire(l.bus, seal1);
         l.Wire(i2, notQ0);
         l.Wire(seal1, notQ0);
         l.Wire(notQ0, i1b);
         l.Wire(i1b, q1);
         // Two wires as connector pairs: the seal of Q1 and the wire into Q0.
         for (auto [from, to] : {std::pair{seal1, notQ0}, std::pair{i1, q0}}) {
           CConnectLineObj* wire = nullptr;
           for (CConnectLineObj* w : l.Doc().m_connections)
             if (w->m_pStartBlock == from && w->m_pEndBlock == to) wire = w;
           EXPECT_NE(wire, nullptr);
           l.Core().SetCurrentConnection(wire);
           EXPECT_TRUE(l.Core().SeparateConnection());
         }
         return Drive{{i0, i1, i2}, {}};
       }},
      {"a counter reset by its own output",
       [](Ladder& l) {
         // B0 counts I0 up to its preset, and its own contact resets it;
         // M0 = B0, Q0 = /B0 & I1, Q1 = M0 & I1, Q2 = /M0.
         CBlockObj* counter = l.Function(kTypeCOUNTER, 0);
         counter->m_nParam10 = 3;  // on at 3
         counter->m_nParam15 = 0;
         CBlockObj* i0 = l.Element(kTypeMakeContact, kFirstInputOperand, 0, 0);
         l.Series({i0}, counter, 1);
         l.Series({l.ContactOf(kTypeMakeContact, counter, 1, 0)}, counter, 0);
         CBlockObj* m0 = l.Coil(kTypeRelayCoil, kFirstFlagOperand, 2);
         l.Series({l.ContactOf(kTypeMakeContact, counter, 2, 0)}, m0);
         CBlockObj* i1 = l.Element(kTypeMakeContact, kFirstInputOperand + 1, 3, 1);
         l.Series({l.ContactOf(kTypeBreakContact, counter, 3, 0), i1},
                  l.Coil(kTypeRelayCoil, kFirstOutputOperand, 3));
         CBlockObj* i1b = l.Element(kTypeMakeContact, kFirstInputOperand + 1, 4, 1);
         l.Series({l.ContactOf(kTypeMakeContact, m0, 4, 0), i1b},
                  l.Coil(kTypeRelayCoil, kFirstOutputOperand + 1, 4));
         l.Series({l.ContactOf(kTypeBreakContact, m0, 5, 0)},
                  l.Coil(kTypeRelayCoil, kFirstOutputOperand + 2, 5));
         return Drive{{i0, i1}, {}};
       }},
      {"the flasher",
       [](Ladder& l) {
         // An on-delay fed by I0 & /M0 whose contact drives M0; Q0 = M0, Q1 = /M0.
         CBlockObj* timer = l.Function(kTypeDPR, 0);
         timer->m_nParam9 = 10;  // 0.10 s
         timer->m_nParam11 = 2;
         CBlockObj* m0 = l.Coil(kTypeRelayCoil, kFirstFlagOperand, 1);
         CBlockObj* i0 = l.Element(kTypeMakeContact, kFirstInputOperand, 0, 0);
         l.Series({i0, l.ContactOf(kTypeBreakContact, m0, 0, 1)}, timer, 0);
         l.Series({l.ContactOf(kTypeMakeContact, timer, 1, 0)}, m0);
         l.Series({l.ContactOf(kTypeMakeContact, m0, 2, 0)}, l.Coil(kTypeRelayCoil, kFirstOutputOperand, 2));
         l.Series({l.ContactOf(kTypeBreakContact, m0, 3, 0)},
                  l.Coil(kTypeRelayCoil, kFirstOutputOperand + 1, 3));
         return Drive{{i0}, {}};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ladder l;
    const Drive drive = c.build(l);
    const Outcome o = RunAndCompare(l.Core(), l.Doc(), drive);
    EXPECT_EQ(o.disagreeing, 0) << "scans with a rung drawn against its coil";
    EXPECT_GT(o.coilChanges, 20) << "the loop must switch";
  }
}

constexpr int I0 = kFirstInputOperand, I1 = I0 + 1, I2 = I0 + 2, I3 = I0 + 3, I4 = I0 + 4, I5 = I0 + 5,
              I6 = I0 + 6;
constexpr int Q0 = kFirstOutputOperand, Q1 = Q0 + 1, Q2 = Q0 + 2, Q3 = Q0 + 3;
constexpr int M0 = kFirstFlagOperand;

// Q0 = (I0 | I1 | I4) & I2, Q1 = (I0 | I1 | I4) & I3, with I0 and I1 each
// wired on to both I2 and I3: their four wires form a loop of wires, through a
// connector pair when `throughPair` (the wire from I1 to I3 separated). I4's
// wire joins I2's input from the bus on its own.
Drive LoopOfWires(Ladder& l, bool throughPair) {
  CBlockObj* q0 = l.Coil(kTypeRelayCoil, Q0, 0);
  CBlockObj* q1 = l.Coil(kTypeRelayCoil, Q1, 1);
  CBlockObj* i0 = l.Make(I0, 0, 0);
  CBlockObj* i1 = l.Make(I1, 1, 0);
  CBlockObj* i2 = l.Make(I2, 0, 2);
  CBlockObj* i3 = l.Make(I3, 1, 2);
  CBlockObj* i4 = l.Make(I4, 2, 0);
  for (auto [from, to] : {std::pair{l.bus, i0},
                          {l.bus, i1},
                          {l.bus, i4},
                          {i0, i2},
                          {i0, i3},
                          {i1, i2},
                          {i1, i3},
                          {i4, i2},
                          {i2, q0},
                          {i3, q1}})
    l.Wire(from, to);
  if (throughPair) {
    CConnectLineObj* wire = nullptr;
    for (CConnectLineObj* w : l.Doc().m_connections)
      if (w->m_pStartBlock == i1 && w->m_pEndBlock == i3) wire = w;
    EXPECT_NE(wire, nullptr);
    l.Core().SetCurrentConnection(wire);
    EXPECT_TRUE(l.Core().SeparateConnection());
  }
  return Drive{{i0, i1, i2, i3, i4}, {}};
}

// Rungs whose wires share stretches: into one pin from parallel branches,
// into two pins of one function block, branches leaving from where others
// meet, loops of wires. Every drawn stretch shows whether power reaches it, in
// every scan, in a repaint of the whole diagram and of a part of it.
TEST(LadderDisplay, EveryDrawnStretchShowsWhetherPowerReachesIt) {
  struct Case {
    const char* name;
    std::function<Drive(Ladder&)> build;
    bool loop = false;  // a node has a loop of wires
  };
  const std::vector<Case> cases = {
      {"a seal-in",
       [](Ladder& l) {
         // Q0 = (I0 | Q0) & /I1: the seal's branch meets I0's at the break contact.
         CBlockObj* q0 = l.Coil(kTypeRelayCoil, Q0, 0);
         CBlockObj* i0 = l.Make(I0, 0, 0);
         CBlockObj* seal = l.ContactOf(kTypeMakeContact, q0, 1, 0);
         CBlockObj* i1 = l.Break(I1, 0, 1);
         l.Wire(l.bus, i0);
         l.Wire(l.bus, seal);
         l.Wire(i0, i1);
         l.Wire(seal, i1);
         l.Wire(i1, q0);
         return Drive{{i0, i1}, {}};
       }},
      {"a ring of three flags, two branches into the first",
       [](Ladder& l) {
         // M0 = I0 & /M2 | I1 & /M1, M1 = M0, M2 = M1, Q0 = M2.
         CBlockObj* m0 = l.Coil(kTypeRelayCoil, M0, 0);
         CBlockObj* m1 = l.Coil(kTypeRelayCoil, M0 + 1, 2);
         CBlockObj* m2 = l.Coil(kTypeRelayCoil, M0 + 2, 3);
         CBlockObj* i0 = l.Make(I0, 0, 0);
         CBlockObj* i1 = l.Make(I1, 1, 0);
         l.Series({i0, l.ContactOf(kTypeBreakContact, m2, 0, 1)}, m0);
         l.Series({i1, l.ContactOf(kTypeBreakContact, m1, 1, 1)}, m0);
         l.Series({l.ContactOf(kTypeMakeContact, m0, 2, 0)}, m1);
         l.Series({l.ContactOf(kTypeMakeContact, m1, 3, 0)}, m2);
         l.Series({l.ContactOf(kTypeMakeContact, m2, 4, 0)}, l.Coil(kTypeRelayCoil, Q0, 4));
         return Drive{{i0, i1}, {}};
       }},
      {"branches nested three deep",
       [](Ladder& l) {
         // Q0 = I0 & (I1 | I2 & (I3 | I4 & (I5 | I6))), every branch closing at the coil.
         CBlockObj* q0 = l.Coil(kTypeRelayCoil, Q0, 0);
         CBlockObj* i0 = l.Make(I0, 0, 0);
         CBlockObj* i1 = l.Make(I1, 0, 1);
         CBlockObj* i2 = l.Make(I2, 1, 1);
         CBlockObj* i3 = l.Make(I3, 1, 2);
         CBlockObj* i4 = l.Make(I4, 2, 2);
         CBlockObj* i5 = l.Make(I5, 2, 3);
         CBlockObj* i6 = l.Make(I6, 3, 3);
         for (auto [from, to] : {std::pair{l.bus, i0},
                                 {i0, i1},
                                 {i1, q0},
                                 {i0, i2},
                                 {i2, i3},
                                 {i3, q0},
                                 {i2, i4},
                                 {i4, i5},
                                 {i5, q0},
                                 {i4, i6},
                                 {i6, q0}})
           l.Wire(from, to);
         return Drive{{i0, i1, i2, i3, i4, i5, i6}, {}};
       }},
      {"branches nested three deep, one leaving where two meet",
       [](Ladder& l) {
         // I0 and I1 in parallel into I2; a branch through I3 leaves from I0's
         // output and one through I5 from I1's: the node where I0 and I1 meet
         // feeds I2, I3 and I5 alike (power from I1 reaches I3 back along the
         // wire from I0). I2, I3 and I5 meet at I4, then Q1.
         CBlockObj* q1 = l.Coil(kTypeRelayCoil, Q1, 0);
         CBlockObj* i0 = l.Make(I0, 0, 0);
         CBlockObj* i1 = l.Make(I1, 1, 0);
         CBlockObj* i2 = l.Make(I2, 0, 1);
         CBlockObj* i3 = l.Make(I3, 1, 1);
         CBlockObj* i4 = l.Make(I4, 0, 2);
         CBlockObj* i5 = l.Make(I5, 2, 1);
         for (auto [from, to] : {std::pair{l.bus, i0},
                                 {l.bus, i1},
                                 {i0, i2},
                                 {i1, i2},
                                 {i0, i3},
                                 {i2, i4},
                                 {i3, i4},
                                 {i1, i5},
                                 {i5, i4},
                                 {i4, q1}})
           l.Wire(from, to);
         return Drive{{i0, i1, i2, i3, i4, i5}, {}};
       }},
      {"a branch joining another mid-way",
       [](Ladder& l) {
         // Q0 = (I0 & I1 | I3 & I4) & I2 | I0 & I5: I3 and I4 join between I1
         // and I2; I5 leaves from I0's output and joins at the coil.
         CBlockObj* q0 = l.Coil(kTypeRelayCoil, Q0, 0);
         CBlockObj* i0 = l.Make(I0, 0, 0);
         CBlockObj* i1 = l.Make(I1, 0, 1);
         CBlockObj* i2 = l.Make(I2, 0, 2);
         CBlockObj* i3 = l.Make(I3, 1, 0);
         CBlockObj* i4 = l.Make(I4, 1, 1);
         CBlockObj* i5 = l.Break(I5, 2, 1);
         for (auto [from, to] : {std::pair{l.bus, i0},
                                 {i0, i1},
                                 {i1, i2},
                                 {i2, q0},
                                 {l.bus, i3},
                                 {i3, i4},
                                 {i4, i2},
                                 {i0, i5},
                                 {i5, q0}})
           l.Wire(from, to);
         return Drive{{i0, i1, i2, i3, i4, i5}, {}};
       }},
      {"two wires into one function block sharing a stretch",
       [](Ladder& l) {
         // A latching relay set by I0 (drawn below it) and reset by I1 (drawn
         // above it): the two wires meet on one vertical. Q0 = B0, Q1 = /B0 & I2.
         CBlockObj* relay = l.Function(kTypeLR, 1);
         CBlockObj* i0 = l.Make(I0, 3, 2);
         CBlockObj* i1 = l.Make(I1, 0, 2);
         l.Series({i0}, relay, 0);
         l.Series({i1}, relay, 1);
         l.Series({l.ContactOf(kTypeMakeContact, relay, 4, 0)}, l.Coil(kTypeRelayCoil, Q0, 4));
         l.Series({l.ContactOf(kTypeBreakContact, relay, 5, 0), l.Make(I2, 5, 1)},
                  l.Coil(kTypeRelayCoil, Q1, 5));
         return Drive{{i0, i1}, {}};
       }},
      {"a machine's controls",
       [](Ladder& l) {
         // The main contactor Q0 = /I0 (emergency stop) & /I1 (stop) & (I2
         // (start) | Q0 | I4 (jog)) & I3 (guard closed); an on-delay B0 from
         // Q0 switches star Q1 = Q0 & /B0 to delta Q2 = Q0 & B0 & /Q1; the
         // lamp Q3 = Q0 | I5 (lamp test).
         CBlockObj* q0 = l.Coil(kTypeRelayCoil, Q0, 0);
         CBlockObj* estop = l.Break(I0, 0, 0);
         CBlockObj* stop = l.Break(I1, 0, 1);
         CBlockObj* start = l.Make(I2, 0, 2);
         CBlockObj* seal = l.ContactOf(kTypeMakeContact, q0, 1, 2);
         CBlockObj* jog = l.Make(I4, 2, 2);
         CBlockObj* guard = l.Make(I3, 0, 3);
         for (auto [from, to] : {std::pair{l.bus, estop},
                                 {estop, stop},
                                 {stop, start},
                                 {stop, seal},
                                 {stop, jog},
                                 {start, guard},
                                 {seal, guard},
                                 {jog, guard},
                                 {guard, q0}})
           l.Wire(from, to);
         CBlockObj* timer = l.Function(kTypeDPR, 3);
         timer->m_nParam9 = 10;  // 0.10 s
         timer->m_nParam11 = 2;
         l.Series({l.ContactOf(kTypeMakeContact, q0, 3, 0)}, timer, 0);
         CBlockObj* q1 = l.Coil(kTypeRelayCoil, Q1, 4);
         l.Series({l.ContactOf(kTypeMakeContact, q0, 4, 0), l.ContactOf(kTypeBreakContact, timer, 4, 1)}, q1);
         l.Series({l.ContactOf(kTypeMakeContact, q0, 5, 0), l.ContactOf(kTypeMakeContact, timer, 5, 1),
                   l.ContactOf(kTypeBreakContact, q1, 5, 2)},
                  l.Coil(kTypeRelayCoil, Q2, 5));
         CBlockObj* lamp = l.Coil(kTypeRelayCoil, Q3, 6);
         l.Series({l.ContactOf(kTypeMakeContact, q0, 6, 0)}, lamp);
         CBlockObj* test = l.Make(I5, 7, 0);
         l.Series({test}, lamp);
         return Drive{{estop, stop, start, guard, jog, test}, {}};
       }},
      {"a conveyor counting parts into batches",
       [](Ladder& l) {
         // M0 runs the belt: (I0 (start) | M0) & /I1 (stop) & /B0 (batch
         // full); the counter B0 counts I3 (a part passes) while M0 runs and
         // is reset by I4 or by B0 & I5 (batch taken away); Q0 = M0, Q1 = B0.
         CBlockObj* m0 = l.Coil(kTypeRelayCoil, M0, 0);
         CBlockObj* counter = l.Function(kTypeCOUNTER, 3);
         counter->m_nParam10 = 3;  // full at 3
         counter->m_nParam15 = 0;
         CBlockObj* start = l.Make(I0, 0, 0);
         CBlockObj* seal = l.ContactOf(kTypeMakeContact, m0, 1, 0);
         CBlockObj* stop = l.Break(I1, 0, 1);
         CBlockObj* full = l.ContactOf(kTypeBreakContact, counter, 0, 2);
         for (auto [from, to] :
              {std::pair{l.bus, start}, {l.bus, seal}, {start, stop}, {seal, stop}, {stop, full}, {full, m0}})
           l.Wire(from, to);
         CBlockObj* part = l.Make(I3, 3, 0);
         l.Series({part, l.ContactOf(kTypeMakeContact, m0, 3, 1)}, counter, 1);
         CBlockObj* reset = l.Make(I4, 4, 0);
         CBlockObj* taken = l.Make(I5, 5, 1);
         l.Series({reset}, counter, 0);
         l.Series({l.ContactOf(kTypeMakeContact, counter, 5, 0), taken}, counter, 0);
         l.Series({l.ContactOf(kTypeMakeContact, m0, 6, 0)}, l.Coil(kTypeRelayCoil, Q0, 6));
         l.Series({l.ContactOf(kTypeMakeContact, counter, 7, 0)}, l.Coil(kTypeRelayCoil, Q1, 7));
         return Drive{{start, stop, part, reset, taken}, {}};
       }},
      {"two contacts in parallel, each wired on to both of two contacts: a loop of wires",
       [](Ladder& l) { return LoopOfWires(l, false); }, true},
      {"the same loop through a connector pair", [](Ladder& l) { return LoopOfWires(l, true); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ladder l;
    const Drive drive = c.build(l);
    EXPECT_EQ(LadderPower(l.Doc()).HasLoop(), c.loop);
    const Outcome o = RunAndCompare(l.Core(), l.Doc(), drive, Plan{600, 300, 600});
    EXPECT_EQ(o.disagreeing, 0) << "scans drawn against the power";
    EXPECT_GT(o.coilChanges, 5) << "the rungs must switch";
    EXPECT_GT(o.contested, 10) << "wires with and without power must share stretches";
  }
}

// The unit steps along a wire's path: (vertical, x or y of the line, place along it).
std::set<std::tuple<bool, int, int>> StepsOf(const CConnectLineObj* w) {
  std::set<std::tuple<bool, int, int>> steps;
  for (size_t i = 0; i + 1 < w->m_points.size(); ++i) {
    const CPoint a = w->m_points[i], b = w->m_points[i + 1];
    const bool vertical = a.x == b.x;
    const int from = vertical ? std::min(a.y, b.y) : std::min(a.x, b.x);
    const int to = vertical ? std::max(a.y, b.y) : std::max(a.x, b.x);
    for (int t = from; t < to; ++t) steps.emplace(vertical, vertical ? a.x : a.y, t);
  }
  return steps;
}

// Two wires' unit steps: those they share, and each one's own.
struct TwoWires {
  using Steps = std::set<std::tuple<bool, int, int>>;
  TwoWires(const CConnectLineObj* first, const CConnectLineObj* second)
      : firstSteps(StepsOf(first)), secondSteps(StepsOf(second)) {
    std::set_intersection(firstSteps.begin(), firstSteps.end(), secondSteps.begin(), secondSteps.end(),
                          std::inserter(shared, shared.begin()));
  }
  // The colours a painting left on the shared steps, on the first's own and on the second's own.
  std::tuple<std::set<COLORREF>, std::set<COLORREF>, std::set<COLORREF>> Colours(
      const WireLines& lines) const {
    std::set<COLORREF> sharedColours, firstColours, secondColours;
    for (const auto& [v, at, t] : shared) sharedColours.insert(lines.At(v, at, t));
    for (const auto& [v, at, t] : firstSteps)
      if (!shared.count({v, at, t})) firstColours.insert(lines.At(v, at, t));
    for (const auto& [v, at, t] : secondSteps)
      if (!shared.count({v, at, t})) secondColours.insert(lines.At(v, at, t));
    return {sharedColours, firstColours, secondColours};
  }
  Steps firstSteps, secondSteps, shared;
};

// A seal-in as a user tries it: Q0 = (I0 | Q0) & /I1, the seal's branch
// meeting I0's at the break contact. I1 on, then I0 on: power reaches the
// break contact through I0, so the stretch from where the branches meet to the
// contact is drawn powered, though the seal's own wire (its contact open) is
// not; with I1 off again the coil seals in, and with I0 off the stretch stays
// powered through the seal. In every order of the wires.
TEST(LadderDisplay, ASealInShowsThePowerOfEitherBranchOnTheStretchTheyShare) {
  for (const WireOrder order : {WireOrder::kAsBuilt, WireOrder::kReversed}) {
    SCOPED_TRACE(order == WireOrder::kAsBuilt ? "wires as built" : "wires reversed");
    Ladder l;
    CBlockObj* q0 = l.Coil(kTypeRelayCoil, Q0, 0);
    CBlockObj* i0 = l.Make(I0, 0, 0);
    CBlockObj* seal = l.ContactOf(kTypeMakeContact, q0, 1, 0);
    CBlockObj* i1 = l.Break(I1, 0, 1);
    l.Wire(l.bus, i0);
    l.Wire(l.bus, seal);
    l.Wire(i0, i1);
    l.Wire(seal, i1);
    l.Wire(i1, q0);
    const CConnectLineObj* fromI0 = nullptr;
    const CConnectLineObj* fromSeal = nullptr;
    for (const CConnectLineObj* w : l.Doc().m_connections) {
      if (w->m_pEndBlock == i1 && w->m_pStartBlock == i0) fromI0 = w;
      if (w->m_pEndBlock == i1 && w->m_pStartBlock == seal) fromSeal = w;
    }
    ASSERT_TRUE(fromI0 && fromSeal);
    const TwoWires two(fromI0, fromSeal);
    ASSERT_GT(two.shared.size(), 10u) << "the two wires share their last stretch";
    Reorder(l.Doc(), order);
    CDiagramEditor& core = l.Core();
    WireLines lines({fromI0, fromSeal});
    // The colours of the shared stretch, of I0's and of the seal's wire apart from it.
    auto draw = [&] {
      CRecordingDC dc(CSize(2000, 1400));
      core.ApplyZoomMapping(&dc);
      core.Draw(&dc);
      lines.Paint(dc);
      const auto [sharedColours, i0Colours, sealColours] = two.Colours(lines);
      return std::tuple{sharedColours, i0Colours, sealColours, InputStubs(dc)};
    };
    const std::set<COLORREF> red{kRed}, blue{kBlue};
    const std::pair<int, int> i1Stub{i1->m_ptPos.x, i1->m_ptPos.y + i1->m_nHeight / 2};
    core.EnterSimulation(ClockStart());
    core.GetScanDriver().Run(1);
    core.SetSimInputState(i1, 1);
    core.GetScanDriver().Run(1);
    core.SetSimInputState(i0, 1);
    core.GetScanDriver().Run(1);
    auto [sharedColours, i0Colours, sealColours, stubs] = draw();
    EXPECT_EQ(sharedColours, red) << "I1 on, then I0 on";
    EXPECT_EQ(i0Colours, red);
    EXPECT_EQ(sealColours, blue);
    EXPECT_EQ(stubs[i1Stub], kRed);
    EXPECT_EQ(q0->m_nValue[kFirstOutputPin], 0);

    core.SetSimInputState(i1, 0);
    core.GetScanDriver().Run(2);
    EXPECT_EQ(q0->m_nValue[kFirstOutputPin], 1);
    core.SetSimInputState(i0, 0);
    core.GetScanDriver().Run(1);
    std::tie(sharedColours, i0Colours, sealColours, stubs) = draw();
    EXPECT_EQ(sharedColours, red) << "sealed in, I0 off";
    EXPECT_EQ(i0Colours, blue);
    EXPECT_EQ(sealColours, red);
    EXPECT_EQ(stubs[i1Stub], kRed);
    EXPECT_EQ(q0->m_nValue[kFirstOutputPin], 1);

    core.SetSimInputState(i1, 1);
    core.GetScanDriver().Run(2);
    std::tie(sharedColours, i0Colours, sealColours, stubs) = draw();
    EXPECT_EQ(sharedColours, blue) << "stopped";
    EXPECT_EQ(i0Colours, blue);
    EXPECT_EQ(sealColours, blue);
    EXPECT_EQ(stubs[i1Stub], kBlue);
    core.LeaveSimulation();
  }
}

// A function block diagram's wires in simulation, stretch by stretch too: each wire
// shows the state of the output it leaves from, and a stretch that two wires share (drawn
// along one vertical, from inputs I0 and I1 into two gates) is red when either carries 1,
// in either order of the wires and at each zoom.
TEST(DiagramDisplay, TheStretchTwoFunctionBlockWiresShareIsRedWhenEitherCarriesOne) {
  for (const WireOrder order : {WireOrder::kAsBuilt, WireOrder::kReversed}) {
    SCOPED_TRACE(order == WireOrder::kAsBuilt ? "wires as built" : "wires reversed");
    Rig r;
    CBlockObj* i0 = r.Block(600, CPoint(100, 100));
    CBlockObj* i1 = r.Block(600, CPoint(100, 300));
    i1->m_nOperand = i0->m_nOperand + 1;
    CBlockObj* g0 = r.Block(300, CPoint(600, 500));
    CBlockObj* g1 = r.Block(300, CPoint(600, 700));
    CConnectLineObj* a = r.Link(i0, kOut, g0, 0);
    CConnectLineObj* b = r.Link(i1, kOut, g1, 0);
    ASSERT_TRUE(a && b);
    // Both down the vertical at x 400: I0's from its row to G0's, I1's from its row to G1's.
    const CPoint outA = r.Pin(i0, kOut), outB = r.Pin(i1, kOut), inA = r.Pin(g0, 0), inB = r.Pin(g1, 0);
    a->m_points = {outA, CPoint(400, outA.y), CPoint(400, inA.y), inA};
    b->m_points = {outB, CPoint(400, outB.y), CPoint(400, inB.y), inB};
    const TwoWires two(a, b);
    ASSERT_EQ(two.shared.size(), static_cast<size_t>(inA.y - outB.y));
    Reorder(r.Doc(), order);
    WireLines lines({a, b});
    r.core.EnterSimulation(ClockStart());
    for (const auto& [on0, on1] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{0, 0}, std::pair{1, 1}}) {
      SCOPED_TRACE(testing::Message() << "I0 " << on0 << ", I1 " << on1);
      r.core.SetSimInputState(i0, on0);
      r.core.SetSimInputState(i1, on1);
      r.core.GetScanDriver().Run(1);
      ASSERT_EQ(i0->m_nValue[kOut], on0);
      ASSERT_EQ(i1->m_nValue[kOut], on1);
      for (const float zoom : {0.5f, 1.0f, 2.0f}) {
        SCOPED_TRACE(zoom);
        r.core.StoreZoom(zoom);
        CRecordingDC dc(CSize(static_cast<int>(2000 * zoom), static_cast<int>(1400 * zoom)));
        r.core.ApplyZoomMapping(&dc);
        r.core.Draw(&dc);
        r.core.StoreZoom(1.0f);
        lines.Paint(dc);
        const auto [sharedColours, aColours, bColours] = two.Colours(lines);
        EXPECT_EQ(sharedColours, std::set<COLORREF>{on0 || on1 ? kRed : kBlue});
        EXPECT_EQ(aColours, std::set<COLORREF>{on0 ? kRed : kBlue});
        EXPECT_EQ(bColours, std::set<COLORREF>{on1 ? kRed : kBlue});
      }
    }
    r.core.LeaveSimulation();
  }
}

// The input contacts of a ladder, one per input.
Drive InputsOf(const CZaradDoc& doc) {
  Drive drive;
  std::set<int> seen;
  for (CBlockObj* b : doc.m_blocks)
    if (IsContact(b) && b->m_nOperand >= kFirstInputOperand && b->m_nOperand <= kLastInputOperand &&
        seen.insert(b->m_nOperand).second)
      drive.inputs.push_back(b);
  return drive;
}

// The same of the sample ladder and of a ladder of 64 rungs whose coils feed
// each other's rungs (each rung an input and another rung's coil in parallel,
// a break contact of the rung before, an input in series).
TEST(LadderDisplay, TheSampleLadderAndALargeLadderAgreeInEveryScan) {
  {
    CZaradDoc doc;
    CString error;
    ASSERT_TRUE(doc.LoadFromBytes(ReadFixtureBytes("ladder_simple.bld"), "ladder_simple.bld", &error))
        << error.ToUtf8();
    CDiagramEditor core(&doc);
    core.OnInitialUpdate();
    const Outcome o = RunAndCompare(core, doc, InputsOf(doc));
    EXPECT_EQ(o.disagreeing, 0);
    EXPECT_GT(o.coilChanges, 20);
  }
  {
    CZaradDoc doc(NewDocumentSettings{kDocLadder, 0x5188});
    large_diagrams::BuildLadder(doc, 64);
    CDiagramEditor core(&doc);
    core.OnInitialUpdate();
    // Its drawing is checked in the first scans of each order.
    const Outcome o = RunAndCompare(core, doc, InputsOf(doc), Plan{1000, 40, 40});
    EXPECT_GT(o.contested, 0) << "wires with and without power share stretches";
    EXPECT_EQ(o.disagreeing, 0);
    EXPECT_GT(o.coilChanges, 20);
  }
}

}  // namespace
