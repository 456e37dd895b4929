#include "editor/ladder_nets.h"

#include <algorithm>
#include <functional>
#include <map>
#include <queue>
#include <set>

#include "model/connect_line_obj.h"
#include "model/zarad_doc.h"

namespace {

using End = std::pair<const CBlockObj*, int>;  // a block and one of its pins

bool IsContact(int type) {
  return type >= kTypeMakeContact && type <= kTypeAnalogContact;
}

// What drives a node: the power bus and the contacts, by their output.
bool Drives(const CBlockObj* block, const CBlockObj* bus) {
  return block == bus || IsContact(block->m_nType);
}

// A union-find over wire ends, by index.
class Nodes {
 public:
  int Of(const End& end) {
    auto [it, added] = m_index.emplace(end, static_cast<int>(m_parent.size()));
    if (added) m_parent.push_back(it->second);
    return it->second;
  }
  int Root(int i) {
    while (m_parent[static_cast<size_t>(i)] != i) {
      m_parent[static_cast<size_t>(i)] = m_parent[static_cast<size_t>(m_parent[static_cast<size_t>(i)])];
      i = m_parent[static_cast<size_t>(i)];
    }
    return i;
  }
  void Join(const End& a, const End& b) {
    const int ra = Root(Of(a)), rb = Root(Of(b));
    if (ra != rb) m_parent[static_cast<size_t>(std::max(ra, rb))] = std::min(ra, rb);
  }
  const std::map<End, int>& Ends() const { return m_index; }

 private:
  std::map<End, int> m_index;  // ordered: the feeders come out in a fixed order
  std::vector<int> m_parent;
};

}  // namespace

std::unordered_map<const CBlockObj*, CLadderNets::PinFeeders> CLadderNets::AllFeeders(const CZaradDoc& doc) {
  std::unordered_map<const CBlockObj*, PinFeeders> feeders;
  if (!doc.IsLadder()) return feeders;
  const CBlockObj* bus = doc.m_powerBus.GetHead();
  Nodes nodes;
  for (const CConnectLineObj* w : doc.m_connections) {
    if (w->m_pStartBlock == nullptr || w->m_pEndBlock == nullptr) continue;
    nodes.Join({w->m_pStartBlock, w->m_nStartPin}, {w->m_pEndBlock, w->m_nEndPin});
  }
  // A connector pair joins the node at its male's input to the one at its female's output.
  for (const CBlockObj* b : doc.m_blocks) {
    if (b->m_nType != kTypeMaleConnector) continue;
    const CBlockObj* female = doc.FindBlockByNumber(b->m_nNumber + kFemaleNumberOffset);
    if (female != nullptr && female->m_nType == kTypeFemaleConnector)
      nodes.Join({b, 0}, {female, kFirstOutputPin});
  }
  std::unordered_map<int, std::vector<const CBlockObj*>> drivers;
  for (const auto& [end, index] : nodes.Ends()) {
    if (end.second >= kFirstOutputPin && Drives(end.first, bus))
      drivers[nodes.Root(index)].push_back(end.first);
  }
  for (const auto& [end, index] : nodes.Ends()) {
    const auto& [block, pin] = end;
    if (pin < 0 || pin >= kMaxInputPins || IsConnectorType(block->m_nType) || block == bus) continue;
    const auto it = drivers.find(nodes.Root(index));
    if (it != drivers.end()) feeders[block][static_cast<size_t>(pin)] = it->second;
  }
  return feeders;
}

void CLadderNets::Build(const CZaradDoc& doc) {
  m_feeders = AllFeeders(doc);
  // A pin whose one feeder is the block its link names reads as it always did.
  for (auto it = m_feeders.begin(); it != m_feeders.end();) {
    bool any = false;
    for (int pin = 0; pin < kMaxInputPins; ++pin) {
      auto& list = it->second[static_cast<size_t>(pin)];
      if (list.size() == 1 && list.front()->m_nNumber == it->first->m_nSource[pin]) list.clear();
      any = any || !list.empty();
    }
    it = any ? std::next(it) : m_feeders.erase(it);
  }
}

const std::vector<const CBlockObj*>* CLadderNets::Feeders(const CBlockObj* block, int pin) const {
  if (m_feeders.empty() || pin < 0 || pin >= kMaxInputPins) return nullptr;
  const auto it = m_feeders.find(block);
  if (it == m_feeders.end()) return nullptr;
  const auto& list = it->second[static_cast<size_t>(pin)];
  return list.empty() ? nullptr : &list;
}

void CLadderNets::OrderContactsByRung(const CZaradDoc& doc, std::vector<std::pair<int, CBlockObj*>>* group) {
  if (group == nullptr || !doc.IsLadder() || group->size() < 2) return;
  const auto feeders = AllFeeders(doc);
  // Place of each block in the group, and for each the contacts of the group it waits for.
  std::unordered_map<const CBlockObj*, size_t> place;
  for (size_t k = 0; k < group->size(); ++k) place.emplace((*group)[k].second, k);
  std::vector<int> waiting(group->size(), 0);
  std::vector<std::vector<size_t>> feeds(group->size());
  for (size_t k = 0; k < group->size(); ++k) {
    const CBlockObj* b = (*group)[k].second;
    if (!IsContact(b->m_nType)) continue;
    const auto it = feeders.find(b);
    if (it == feeders.end()) continue;
    std::set<size_t> from;
    for (const CBlockObj* f : it->second[0]) {
      const auto p = place.find(f);
      if (p != place.end() && p->second != k) from.insert(p->second);
    }
    for (size_t f : from) feeds[f].push_back(k);
    waiting[k] = static_cast<int>(from.size());
  }
  // The group is in ascending number: the smallest place ready goes next.
  std::priority_queue<size_t, std::vector<size_t>, std::greater<>> ready;
  for (size_t k = 0; k < group->size(); ++k)
    if (waiting[k] == 0) ready.push(k);
  std::vector<std::pair<int, CBlockObj*>> ordered;
  ordered.reserve(group->size());
  std::vector<char> done(group->size(), 0);
  while (ordered.size() < group->size()) {
    if (ready.empty()) {
      // A loop: its first member in number order goes next.
      for (size_t k = 0; k < group->size(); ++k)
        if (!done[k]) {
          ready.push(k);
          waiting[k] = 0;
          break;
        }
    }
    const size_t k = ready.top();
    ready.pop();
    if (done[k]) continue;
    done[k] = 1;
    ordered.push_back((*group)[k]);
    for (size_t next : feeds[k])
      if (!done[next] && --waiting[next] == 0) ready.push(next);
  }
  *group = std::move(ordered);
}
