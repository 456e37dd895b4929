#include "editor/ladder_nets.h"

#include <algorithm>
#include <functional>
#include <queue>

#include "model/block_codes.h"
#include "model/block_kind.h"
#include "model/connect_line_obj.h"
#include "model/connector_pair_index.h"
#include "model/zarad_doc.h"

namespace {

// A block and one of its pins (or, for the drivers, a block and a node).
struct End {
  const CBlockObj* block = nullptr;
  int pin = 0;
  bool operator==(const End&) const = default;
};

struct EndHash {
  size_t operator()(const End& e) const {
    return MixPointer(e.block) ^ (static_cast<size_t>(static_cast<unsigned>(e.pin)) * 0x2545F4914F6CDD1Dull);
  }
};

// A union-find over wire ends, by index.
class Nodes {
 public:
  explicit Nodes(size_t ends) {
    m_ids.ClearFor(ends);
    m_ends.reserve(ends);
    m_parent.reserve(ends);
  }
  int Of(const End& end) {
    const int id = m_ids.FindOrAdd(end, m_ends);
    if (static_cast<size_t>(id) == m_ends.size()) {
      m_ends.push_back(end);
      m_parent.push_back(id);
    }
    return id;
  }
  int Root(int i) {
    while (m_parent[static_cast<size_t>(i)] != i) {
      m_parent[static_cast<size_t>(i)] = m_parent[static_cast<size_t>(m_parent[static_cast<size_t>(i)])];
      i = m_parent[static_cast<size_t>(i)];
    }
    return i;
  }
  void Join(int a, int b) {
    const int ra = Root(a), rb = Root(b);
    if (ra != rb) m_parent[static_cast<size_t>(std::max(ra, rb))] = std::min(ra, rb);
  }
  // The ends in the order they were first met.
  const std::vector<End>& Ends() const { return m_ends; }

 private:
  FlatListIndex<End, EndHash> m_ids;  // m_ends' ids
  std::vector<End> m_ends;
  std::vector<int> m_parent;
};

// Lists grouped by a key 0..keys-1, in one vector: group k is
// items[first[k], first[k + 1]), each in the order its items were added.
template <typename T>
void Group(const std::vector<std::pair<int, T>>& keyed, size_t keys, std::vector<size_t>* first,
           std::vector<T>* items) {
  first->assign(keys + 1, 0);
  for (const auto& [key, item] : keyed) ++(*first)[static_cast<size_t>(key) + 1];
  for (size_t k = 0; k < keys; ++k) (*first)[k + 1] += (*first)[k];
  items->resize(keyed.size());
  std::vector<size_t> at(first->begin(), first->end() - 1);
  for (const auto& [key, item] : keyed) (*items)[at[static_cast<size_t>(key)]++] = item;
}

// What drives a node: the power bus and the contacts, by their outputs.
bool Drives(const End& end, const CBlockObj* bus) {
  return end.pin >= kFirstOutputPin && (end.block == bus || IsLadderContact(end.block->m_nType));
}

// What reads a node: the inputs of the blocks (not the halves', whose nodes go
// on through their partners, nor the bus).
bool Reads(const End& end, const CBlockObj* bus) {
  return end.pin >= 0 && end.pin < kMaxInputPins && !IsConnectorType(end.block->m_nType) && end.block != bus;
}

}  // namespace

void CLadderNets::Clear() {
  m_bBuilt = false;
  m_drivers.clear();
  m_nodeFirst.clear();
  m_inputs.clear();
  m_inputIds.Clear();
  m_nReadingPins = 0;
  m_pins.clear();
  m_edges.clear();
  m_edgesAtFirst.clear();
  m_edgesAt.clear();
  m_wireIds.Clear();
  m_nNodes = 0;
  m_nodePinsFirst.clear();
  m_nodeDrivingFirst.clear();
  m_nodeEdgesFirst.clear();
  m_nodePins.clear();
  m_nodeDriving.clear();
  m_nodeEdges.clear();
  m_nodeReads.clear();
  m_pinLive.clear();
  m_nodeWorked.clear();
  m_edgePower.clear();
  m_nodeMet.clear();
  m_nCall = 0;
  m_degree.clear();
  m_peeled.clear();
  m_edgePeeled.clear();
  m_ends.clear();
}

void CLadderNets::Build(const CZaradDoc& doc, const CConnectorPairIndex& pairs) {
  Clear();
  if (!doc.IsLadder()) return;
  m_bBuilt = true;
  const CBlockObj* bus = doc.m_powerBus.GetHead();
  const size_t wires = static_cast<size_t>(doc.m_connections.GetCount());
  Nodes nodes(2 * wires);
  m_edges.reserve(wires);
  m_wireIds.ClearFor(wires);
  auto join = [&](const End& a, const End& b) {
    const int ia = nodes.Of(a), ib = nodes.Of(b);
    nodes.Join(ia, ib);
    m_edges.emplace_back(ia, ib);
  };
  for (const CConnectLineObj* w : doc.m_connections) {
    if (w->m_pStartBlock == nullptr || w->m_pEndBlock == nullptr) continue;
    m_wireIds.FindOrAdd(w, static_cast<int>(m_edges.size()));
    join({w->m_pStartBlock, w->m_nStartPin}, {w->m_pEndBlock, w->m_nEndPin});
  }
  // A connector pair joins the node at its male's input to the one at its female's output.
  for (const CBlockObj* b : doc.m_blocks) {
    if (b->m_nType != kTypeMaleConnector) continue;
    if (const CBlockObj* female = pairs.Partner(b)) join({b, 0}, {female, kFirstOutputPin});
  }
  // Each node by a number of its own, and what drives it: the power bus and
  // the contacts, by their output, each once.
  const std::vector<End>& ends = nodes.Ends();
  std::vector<int> nodeOf(ends.size(), -1);
  std::vector<int> numberOfRoot(ends.size(), -1);
  int count = 0;
  for (size_t e = 0; e < ends.size(); ++e) {
    int& number = numberOfRoot[static_cast<size_t>(nodes.Root(static_cast<int>(e)))];
    if (number < 0) number = count++;
    nodeOf[e] = number;
  }
  std::vector<std::pair<int, const CBlockObj*>> driving;
  driving.reserve(ends.size());
  std::vector<End> counted;  // a driver counts once per node: each (block, node) once
  counted.reserve(ends.size());
  FlatListIndex<End, EndHash> countedIds;
  countedIds.ClearFor(ends.size() / 2);
  for (size_t e = 0; e < ends.size(); ++e) {
    if (!Drives(ends[e], bus)) continue;
    const CBlockObj* block = ends[e].block;
    const int node = nodeOf[e];
    const End key{block, node};
    if (countedIds.FindOrAdd(key, counted) != static_cast<int>(counted.size())) continue;
    counted.push_back(key);
    driving.emplace_back(node, block);
  }
  Group(driving, static_cast<size_t>(count), &m_nodeFirst, &m_drivers);
  // The nodes at the inputs that read them.
  m_inputs.reserve(static_cast<size_t>(doc.m_blocks.GetCount()));
  m_inputIds.ClearFor(static_cast<size_t>(doc.m_blocks.GetCount()));
  for (size_t e = 0; e < ends.size(); ++e) {
    const auto& [block, pin] = ends[e];
    if (!Reads(ends[e], bus)) continue;
    const int node = nodeOf[e];
    const std::span<const CBlockObj* const> drivers = Drivers(node);
    if (drivers.empty()) continue;
    const int id = m_inputIds.FindOrAdd(block, static_cast<int>(m_inputs.size()));
    if (static_cast<size_t>(id) == m_inputs.size()) {
      Inputs in;
      in.block = block;
      in.node.fill(-1);
      m_inputs.push_back(in);
    }
    Inputs& in = m_inputs[static_cast<size_t>(id)];
    in.node[static_cast<size_t>(pin)] = node;
    // A pin whose one driver is the block its link names reads as it always did.
    if (drivers.size() == 1 && drivers.front()->m_nNumber == block->m_nSource[pin]) continue;
    if ((in.reads & (1u << pin)) == 0) ++m_nReadingPins;
    in.reads |= 1u << pin;
  }
  // The pins as the vertices of the wires' graph, with the edges at each.
  m_nNodes = count;
  m_pins.resize(ends.size());
  for (size_t e = 0; e < ends.size(); ++e) {
    m_pins[e].driver = Drives(ends[e], bus) ? ends[e].block : nullptr;
    m_pins[e].reads = Reads(ends[e], bus);
    m_pins[e].node = nodeOf[e];
  }
  std::vector<std::pair<int, int>> edgesKeyed;
  edgesKeyed.reserve(2 * m_edges.size());
  for (size_t k = 0; k < m_edges.size(); ++k) {
    const auto [a, b] = m_edges[k];
    edgesKeyed.emplace_back(a, static_cast<int>(k));
    if (b != a) edgesKeyed.emplace_back(b, static_cast<int>(k));
  }
  Group(edgesKeyed, m_pins.size(), &m_edgesAtFirst, &m_edgesAt);
  // Each node's pins, driving pins and edges, and the room to work out their power.
  const auto nodeCount = static_cast<size_t>(count);
  std::vector<std::pair<int, int>> pinsKeyed, drivingKeyed, nodeEdgesKeyed;
  pinsKeyed.reserve(m_pins.size());
  m_nodeReads.assign(nodeCount, 0);
  for (size_t p = 0; p < m_pins.size(); ++p) {
    pinsKeyed.emplace_back(m_pins[p].node, static_cast<int>(p));
    if (m_pins[p].driver != nullptr) drivingKeyed.emplace_back(m_pins[p].node, static_cast<int>(p));
    if (m_pins[p].reads) m_nodeReads[static_cast<size_t>(m_pins[p].node)] = 1;
  }
  nodeEdgesKeyed.reserve(m_edges.size());
  for (size_t k = 0; k < m_edges.size(); ++k)
    nodeEdgesKeyed.emplace_back(m_pins[static_cast<size_t>(m_edges[k].first)].node, static_cast<int>(k));
  Group(pinsKeyed, nodeCount, &m_nodePinsFirst, &m_nodePins);
  Group(drivingKeyed, nodeCount, &m_nodeDrivingFirst, &m_nodeDriving);
  Group(nodeEdgesKeyed, nodeCount, &m_nodeEdgesFirst, &m_nodeEdges);
  m_pinLive.assign(m_pins.size(), 0);
  m_nodeWorked.assign(nodeCount, 0);
  m_edgePower.assign(m_edges.size(), 0);
  m_nodeMet.assign(nodeCount, 0);
  m_degree.assign(m_pins.size(), 0);
  m_peeled.assign(m_pins.size(), 0);
  m_edgePeeled.assign(m_edges.size(), 0);
}

bool CLadderNets::WirePower(std::span<const CConnectLineObj* const> wires, std::vector<char>* power) const {
  if (!m_bBuilt || power == nullptr) return false;
  std::vector<int> edgeOf(wires.size());
  for (size_t k = 0; k < wires.size(); ++k) {
    edgeOf[k] = m_wireIds.Find(wires[k]);
    if (edgeOf[k] < 0) return false;
  }
  if (++m_nCall == 0) {  // the count went round: no node counts as met in this call
    std::fill(m_nodeMet.begin(), m_nodeMet.end(), 0);
    m_nCall = 1;
  }
  power->resize(wires.size());
  for (size_t k = 0; k < wires.size(); ++k) {
    const auto e = static_cast<size_t>(edgeOf[k]);
    const auto node = static_cast<size_t>(m_pins[static_cast<size_t>(m_edges[e].first)].node);
    if (m_nodeMet[node] != m_nCall) {
      m_nodeMet[node] = m_nCall;
      UpdateNode(node);
    }
    (*power)[k] = m_edgePower[e];
  }
  return true;
}

void CLadderNets::UpdateNode(size_t node) const {
  bool changed = !m_nodeWorked[node];
  for (size_t i = m_nodeDrivingFirst[node]; i < m_nodeDrivingFirst[node + 1]; ++i) {
    const auto p = static_cast<size_t>(m_nodeDriving[i]);
    const char live = m_pins[p].driver->m_nValue[kFirstOutputPin] != 0 ? 1 : 0;
    if (m_pinLive[p] == live) continue;
    m_pinLive[p] = live;
    changed = true;
  }
  if (changed) WorkOutNode(node);
}

void CLadderNets::WorkOutNode(size_t node) const {
  m_nodeWorked[node] = 1;
  const std::span<const int> pins(m_nodePins.data() + m_nodePinsFirst[node],
                                  m_nodePinsFirst[node + 1] - m_nodePinsFirst[node]);
  const std::span<const int> edges(m_nodeEdges.data() + m_nodeEdgesFirst[node],
                                   m_nodeEdgesFirst[node + 1] - m_nodeEdgesFirst[node]);
  bool live = false;
  for (size_t i = m_nodeDrivingFirst[node]; i < m_nodeDrivingFirst[node + 1]; ++i)
    live = live || m_pinLive[static_cast<size_t>(m_nodeDriving[i])] != 0;
  if (!live || !m_nodeReads[node]) {
    for (const int e : edges) m_edgePower[static_cast<size_t>(e)] = 0;
    return;
  }
  // Peel off the pins where power ends nowhere (one wire left, and neither
  // passing power into the node nor reading it: an open contact's output, a
  // connector half leading on to nothing) with their wires, until none is
  // left. The wires that remain lie on the ways from the drivers passing
  // power to the inputs.
  auto kept = [this](size_t p) {
    return m_pins[p].reads || (m_pins[p].driver != nullptr && m_pinLive[p] != 0);
  };
  for (const int e : edges) {
    const auto [a, b] = m_edges[static_cast<size_t>(e)];
    if (a == b) continue;  // a wire from a pin back to itself leads on to nothing
    ++m_degree[static_cast<size_t>(a)];
    ++m_degree[static_cast<size_t>(b)];
  }
  m_ends.clear();
  for (const int pin : pins) {
    const auto p = static_cast<size_t>(pin);
    if (m_degree[p] <= 1 && !kept(p)) m_ends.push_back(p);
  }
  while (!m_ends.empty()) {
    const size_t p = m_ends.back();
    m_ends.pop_back();
    if (m_peeled[p]) continue;
    m_peeled[p] = 1;
    for (size_t i = m_edgesAtFirst[p]; i < m_edgesAtFirst[p + 1]; ++i) {
      const auto e = static_cast<size_t>(m_edgesAt[i]);
      if (m_edgePeeled[e]) continue;
      m_edgePeeled[e] = 1;
      const auto [a, b] = m_edges[e];
      const auto other = static_cast<size_t>(static_cast<size_t>(a) == p ? b : a);
      if (other != p && --m_degree[other] <= 1 && !m_peeled[other] && !kept(other)) m_ends.push_back(other);
    }
  }
  for (const int e : edges) {
    m_edgePower[static_cast<size_t>(e)] = m_edgePeeled[static_cast<size_t>(e)] ? 0 : 1;
    m_edgePeeled[static_cast<size_t>(e)] = 0;
  }
  for (const int pin : pins) {
    m_degree[static_cast<size_t>(pin)] = 0;
    m_peeled[static_cast<size_t>(pin)] = 0;
  }
}

std::span<const CBlockObj* const> CLadderNets::Drivers(int node) const {
  if (node < 0 || static_cast<size_t>(node) + 1 >= m_nodeFirst.size()) return {};
  const size_t from = m_nodeFirst[static_cast<size_t>(node)], to = m_nodeFirst[static_cast<size_t>(node) + 1];
  return std::span<const CBlockObj* const>(m_drivers.data() + from, to - from);
}

std::span<const CBlockObj* const> CLadderNets::Feeders(const CBlockObj* block, int pin) const {
  if (m_nReadingPins == 0 || pin < 0 || pin >= kMaxInputPins) return {};
  const int id = m_inputIds.Find(block);
  if (id < 0) return {};
  const Inputs& in = m_inputs[static_cast<size_t>(id)];
  if ((in.reads & (1u << pin)) == 0) return {};
  return Drivers(in.node[static_cast<size_t>(pin)]);
}

void CLadderNets::OrderContactsByRung(std::vector<std::pair<int, CBlockObj*>>* group) const {
  if (group == nullptr || !m_bBuilt || group->size() < 2) return;
  const size_t n = group->size();
  const size_t nodeCount = m_nodeFirst.empty() ? 0 : m_nodeFirst.size() - 1;
  // Place of each block in the group.
  FlatIdMap<const CBlockObj*, PointerHash> place;
  place.ClearFor(n);
  for (size_t k = 0; k < n; ++k) place.FindOrAdd((*group)[k].second, static_cast<int>(k));
  // For each node the contacts of the group that drive it and are not placed
  // yet (how many, and the sum of their places, which names the last one),
  // and for each contact the nodes it drives.
  std::vector<int> undone(nodeCount, 0);
  std::vector<size_t> placeSum(nodeCount, 0);
  std::vector<std::pair<int, int>> drivesKeyed;
  drivesKeyed.reserve(n);
  for (size_t node = 0; node < nodeCount; ++node) {
    for (const CBlockObj* d : Drivers(static_cast<int>(node))) {
      const int p = place.Find(d);
      if (p < 0) continue;
      ++undone[node];
      placeSum[node] += static_cast<size_t>(p);
      drivesKeyed.emplace_back(p, static_cast<int>(node));
    }
  }
  std::vector<size_t> drivesFirst;
  std::vector<int> drives;
  Group(drivesKeyed, n, &drivesFirst, &drives);
  // The node each contact of the group waits for: the one at its input, and
  // for each node the contacts that wait for it.
  std::vector<int> waitsFor(n, -1);
  std::vector<std::pair<int, int>> readersKeyed;
  readersKeyed.reserve(n);
  for (size_t k = 0; k < n; ++k) {
    const CBlockObj* b = (*group)[k].second;
    if (!IsLadderContact(b->m_nType)) continue;
    const int id = m_inputIds.Find(b);
    if (id < 0) continue;
    waitsFor[k] = m_inputs[static_cast<size_t>(id)].node[0];
    if (waitsFor[k] >= 0) readersKeyed.emplace_back(waitsFor[k], static_cast<int>(k));
  }
  std::vector<size_t> readersFirst;
  std::vector<int> readers;
  Group(readersKeyed, nodeCount, &readersFirst, &readers);
  // A contact is ready when every other contact that drives its node is placed.
  auto ready = [&](size_t k) {
    const int node = waitsFor[k];
    if (node < 0) return true;
    const int left = undone[static_cast<size_t>(node)];
    return left == 0 || (left == 1 && placeSum[static_cast<size_t>(node)] == k);
  };
  // The group is in ascending number: the smallest place ready goes next.
  std::priority_queue<size_t, std::vector<size_t>, std::greater<>> queue;
  for (size_t k = 0; k < n; ++k)
    if (ready(k)) queue.push(k);
  std::vector<std::pair<int, CBlockObj*>> ordered;
  ordered.reserve(n);
  std::vector<char> done(n, 0);
  size_t firstOpen = 0;  // every place before it is placed
  while (ordered.size() < n) {
    if (queue.empty()) {
      // A loop: its first member in number order goes next.
      while (done[firstOpen]) ++firstOpen;
      queue.push(firstOpen);
    }
    const size_t k = queue.top();
    queue.pop();
    if (done[k]) continue;
    done[k] = 1;
    ordered.push_back((*group)[k]);
    for (size_t i = drivesFirst[k]; i < drivesFirst[k + 1]; ++i) {
      const auto node = static_cast<size_t>(drives[i]);
      const int left = --undone[node];
      placeSum[node] -= k;
      if (left == 0) {
        for (size_t r = readersFirst[node]; r < readersFirst[node + 1]; ++r)
          if (!done[static_cast<size_t>(readers[r])]) queue.push(static_cast<size_t>(readers[r]));
      } else if (left == 1) {
        // The last contact left to drive the node waits only for itself.
        const size_t last = placeSum[node];
        if (waitsFor[last] == static_cast<int>(node) && !done[last]) queue.push(last);
      }
    }
  }
  *group = std::move(ordered);
}
