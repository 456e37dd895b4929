#include "editor/ladder_nets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "blocks/block_factory.h"
#include "blocks/connector_obj.h"
#include "editor/scan_driver.h"
#include "model/block_kind.h"
#include "model/connect_line_obj.h"
#include "model/connector_pair_index.h"
#include "model/zarad_doc.h"

namespace {

// A ladder put together wire by wire: blocks numbered by the document, each
// wire written into both ends, connector halves as the view makes them.
struct Ladder {
  CZaradDoc doc{NewDocumentSettings{kDocLadder, 0x5188}};
  CBlockObj* bus = nullptr;
  Ladder() {
    doc.MakePowerBus();
    bus = doc.m_powerBus.GetHead();
  }
  CBlockObj* Add(int type, int operand = 100) {
    std::unique_ptr<CBlockObj> b;
    if (type == kTypeMaleConnector) {
      b = std::make_unique<CBlockMale>(type);
    } else if (type == kTypeFemaleConnector) {
      b = std::make_unique<CBlockFemale>(type);
    } else {
      b = MakeBlockOfType(type, BlockContext::For(&doc));
    }
    CBlockObj* added = doc.AddBlock(std::move(b));
    added->m_nOperand = operand;
    return added;
  }
  void Wire(CBlockObj* from, CBlockObj* to, int pin = 0) {
    auto w = std::make_unique<CConnectLineObj>();
    w->m_pStartBlock = from;
    w->m_nStartPin = kFirstOutputPin;
    w->m_pEndBlock = to;
    w->m_nEndPin = pin;
    to->m_nSource[pin] = from->m_nNumber;
    doc.m_connections.AddTail(std::move(w));
  }
  CLadderNets Nets() const {
    CLadderNets nets;
    nets.Build(doc, CConnectorPairIndex(doc));
    return nets;
  }
  // The operand group of the evaluation order: its blocks by number, then in rung order.
  std::vector<CBlockObj*> Contacts(const CLadderNets& nets) const {
    std::vector<std::pair<int, CBlockObj*>> group;
    for (CBlockObj* b : doc.m_blocks)
      if (IsLadderContact(b->m_nType)) group.emplace_back(b->m_nNumber, b);
    std::stable_sort(group.begin(), group.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    nets.OrderContactsByRung(&group);
    std::vector<CBlockObj*> out;
    for (const auto& entry : group) out.push_back(entry.second);
    return out;
  }
};

std::set<const CBlockObj*> Set(std::span<const CBlockObj* const> s) {
  return {s.begin(), s.end()};
}

TEST(LadderNets, BranchesReadTheOrOfTheirNodeAndPairsJoinNodes) {
  Ladder l;
  // a and b in parallel into the coil; c through a pair, and d beside it, into the timer.
  CBlockObj* a = l.Add(kTypeMakeContact);
  CBlockObj* b = l.Add(kTypeBreakContact);
  CBlockObj* c = l.Add(kTypeMakeContact);
  CBlockObj* d = l.Add(kTypeMakeContact);
  CBlockObj* coil = l.Add(kTypeRelayCoil, 600);
  CBlockObj* timer = l.Add(kTypeDPR);
  CBlockObj* male = l.Add(kTypeMaleConnector);
  CBlockObj* female = l.Add(kTypeFemaleConnector);
  for (CBlockObj* x : {a, b, c, d}) l.Wire(l.bus, x);
  l.Wire(a, coil);
  l.Wire(b, coil);
  l.Wire(c, male);
  l.Wire(female, timer);
  l.Wire(d, timer);
  const CLadderNets nets = l.Nets();
  EXPECT_FALSE(nets.IsEmpty());
  EXPECT_EQ(Set(nets.Feeders(coil, 0)), (std::set<const CBlockObj*>{a, b}));
  EXPECT_EQ(Set(nets.Feeders(timer, 0)), (std::set<const CBlockObj*>{c, d}));
  // A pin whose one driver is the block its link names reads its link.
  for (CBlockObj* x : {a, b, c, d}) EXPECT_TRUE(nets.Feeders(x, 0).empty());
  EXPECT_TRUE(nets.Feeders(timer, 1).empty());
  // A pin whose one driver is not the block its link names (a pair between) reads the driver.
  Ladder p;
  CBlockObj* e = p.Add(kTypeMakeContact);
  CBlockObj* q = p.Add(kTypeRelayCoil, 601);
  CBlockObj* m2 = p.Add(kTypeMaleConnector);
  CBlockObj* f2 = p.Add(kTypeFemaleConnector);
  p.Wire(p.bus, e);
  p.Wire(e, m2);
  p.Wire(f2, q);
  EXPECT_EQ(Set(p.Nets().Feeders(q, 0)), (std::set<const CBlockObj*>{e}));

  // A function-block diagram has no nodes.
  CZaradDoc fbd;
  CLadderNets none;
  none.Build(fbd, CConnectorPairIndex(fbd));
  EXPECT_TRUE(none.IsEmpty());
}

// 4,000 contacts on one node, beyond the limits: 2,000 feed it and 2,000 read
// it. Every input of the node shares the one list of its drivers, and the
// readers go after all the feeders.
TEST(LadderNets, ANodeKeepsItsDriversOnceForAllItsInputs) {
  Ladder l;
  CBlockObj* coil = l.Add(kTypeRelayCoil, 600);
  std::vector<CBlockObj*> feeding, reading;
  {
    CBlockNumberingBatch numbering(l.doc);
    for (int k = 0; k < 2000; ++k) {
      feeding.push_back(l.Add(k % 2 ? kTypeBreakContact : kTypeMakeContact, 100 + k % 256));
      l.Wire(l.bus, feeding.back());
    }
    for (int k = 0; k < 2000; ++k) {
      reading.push_back(l.Add(k % 2 ? kTypeMakeContact : kTypeBreakContact, 100 + k % 256));
      l.Wire(reading.back(), coil);
    }
  }
  for (CBlockObj* r : reading) l.Wire(feeding.front(), r);
  for (size_t k = 1; k < feeding.size(); ++k) l.Wire(feeding[k], reading.front());
  const CLadderNets nets = l.Nets();
  const std::span<const CBlockObj* const> shared = nets.Feeders(reading.front(), 0);
  ASSERT_EQ(shared.size(), 2000u);
  EXPECT_EQ(Set(shared), std::set<const CBlockObj*>(feeding.begin(), feeding.end()));
  for (CBlockObj* r : reading) {
    ASSERT_EQ(nets.Feeders(r, 0).data(), shared.data());
    ASSERT_EQ(nets.Feeders(r, 0).size(), shared.size());
  }
  EXPECT_EQ(Set(nets.Feeders(coil, 0)), std::set<const CBlockObj*>(reading.begin(), reading.end()));
  for (CBlockObj* f : feeding) ASSERT_TRUE(nets.Feeders(f, 0).empty());  // each reads the bus
  // The feeders, then the readers, each in number order.
  auto byNumber = [](std::vector<CBlockObj*> v) {
    std::stable_sort(v.begin(), v.end(),
                     [](const CBlockObj* a, const CBlockObj* b) { return a->m_nNumber < b->m_nNumber; });
    return v;
  };
  std::vector<CBlockObj*> want = byNumber(feeding);
  const std::vector<CBlockObj*> readers = byNumber(reading);
  want.insert(want.end(), readers.begin(), readers.end());
  EXPECT_EQ(l.Contacts(nets), want);
}

// The rung order: each contact after the contacts that feed it, and where
// several are free to go, the one of the lowest number; a loop (which only a
// damaged file holds) gives way at its member of the lowest number.
TEST(LadderNets, ContactsFollowTheirRungsThenTheirNumbers) {
  struct Case {
    const char* name;
    int contacts;                            // numbered 0.. in adding order
    std::vector<std::pair<int, int>> wires;  // contact -> contact; -1 the bus
    std::string order;                       // the contacts in rung order, as digits
  };
  const Case cases[] = {
      {"a series against the numbers", 3, {{-1, 2}, {2, 1}, {1, 0}}, "210"},
      {"two rungs side by side", 4, {{-1, 3}, {3, 1}, {-1, 2}, {2, 0}}, "2031"},
      {"parallel into one", 3, {{-1, 2}, {-1, 1}, {2, 0}, {1, 0}}, "120"},
      {"a contact fed by itself too", 2, {{-1, 1}, {1, 1}, {1, 0}}, "10"},
      {"a loop of two", 3, {{1, 2}, {2, 1}, {-1, 0}}, "012"},
      {"a loop fed from a rung", 4, {{-1, 3}, {3, 1}, {2, 1}, {1, 2}, {2, 0}}, "3012"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ladder l;
    std::vector<CBlockObj*> contacts;
    for (int k = 0; k < c.contacts; ++k) contacts.push_back(l.Add(kTypeMakeContact));
    for (const auto& [from, to] : c.wires)
      l.Wire(from < 0 ? l.bus : contacts[static_cast<size_t>(from)], contacts[static_cast<size_t>(to)]);
    std::string got;
    for (const CBlockObj* b : l.Contacts(l.Nets()))
      got += static_cast<char>('0' + (std::find(contacts.begin(), contacts.end(), b) - contacts.begin()));
    EXPECT_EQ(got, c.order);
  }
}

// On random ladders (branches, pairs, loops, numbers against the rungs) the
// order is the one its definition gives: at each place the contact of the
// lowest number among those whose other feeding contacts are all placed, or,
// when none is, the lowest unplaced one.
TEST(LadderNets, TheRungOrderOfRandomLaddersMeetsItsDefinition) {
  for (unsigned seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
    Ladder l;
    std::vector<CBlockObj*> contacts, targets;
    const size_t count = 2 + pick(30);
    for (size_t k = 0; k < count; ++k)
      contacts.push_back(l.Add(kTypeMakeContact + static_cast<int>(pick(3))));
    for (size_t k = 0; k + 1 < count; k += 3) std::swap(contacts[k]->m_nNumber, contacts[k + 1]->m_nNumber);
    targets = contacts;
    for (size_t k = 0; k < pick(4); ++k) {
      CBlockObj* m = l.Add(kTypeMaleConnector);
      CBlockObj* f = l.Add(kTypeFemaleConnector);
      targets.push_back(m);
      l.Wire(f, contacts[pick(count)]);
    }
    for (size_t k = 0; k < 2 * count + pick(2 * count); ++k) {
      CBlockObj* from = pick(4) == 0 ? l.bus : contacts[pick(count)];
      l.Wire(from, targets[pick(targets.size())]);
    }
    const CLadderNets nets = l.Nets();
    const std::vector<CBlockObj*> order = l.Contacts(nets);
    ASSERT_EQ(order.size(), count);
    std::set<const CBlockObj*> placed;
    auto ready = [&](const CBlockObj* c) {
      for (const CBlockObj* f : nets.Feeders(c, 0))
        if (f != c && f != l.bus && !placed.count(f)) return false;
      // A pin that reads its link alone waits for that block.
      if (nets.Feeders(c, 0).empty())
        for (const CBlockObj* other : contacts)
          if (other != c && other->m_nNumber == c->m_nSource[0] && !placed.count(other)) {
            // (only when the link names a contact wired to this pin)
            for (const CConnectLineObj* w : l.doc.m_connections)
              if (w->m_pStartBlock == other && w->m_pEndBlock == c) return false;
          }
      return true;
    };
    for (const CBlockObj* next : order) {
      const CBlockObj* want = nullptr;
      for (const CBlockObj* c : contacts)
        if (!placed.count(c) && ready(c) && (want == nullptr || c->m_nNumber < want->m_nNumber)) want = c;
      if (want == nullptr)
        for (const CBlockObj* c : contacts)
          if (!placed.count(c) && (want == nullptr || c->m_nNumber < want->m_nNumber)) want = c;
      ASSERT_EQ(next, want);
      placed.insert(next);
    }
  }
}

// The wires that carry power: those on a way of wires from a driver passing
// power (the bus, a contact whose output is on) to an input reading the node.
TEST(LadderNets, WiresCarryPowerAlongTheWaysFromLiveDriversToInputs) {
  Ladder l;
  // A seal-in: start and seal in parallel into stop, then the coil.
  CBlockObj* start = l.Add(kTypeMakeContact, 100);
  CBlockObj* seal = l.Add(kTypeMakeContact, 21000);
  CBlockObj* stop = l.Add(kTypeBreakContact, 101);
  CBlockObj* coil = l.Add(kTypeRelayCoil, 600);
  for (auto [from, to] : {std::pair{l.bus, start}, {l.bus, seal}, {start, stop}, {seal, stop}, {stop, coil}})
    l.Wire(from, to);
  // a and b in parallel into c; d's branch leaves from a's output, f's from b's:
  // the node of a's and b's outputs feeds c, d and f alike.
  CBlockObj* a = l.Add(kTypeMakeContact, 102);
  CBlockObj* b = l.Add(kTypeMakeContact, 103);
  CBlockObj* c = l.Add(kTypeMakeContact, 104);
  CBlockObj* d = l.Add(kTypeMakeContact, 105);
  CBlockObj* f = l.Add(kTypeMakeContact, 106);
  for (auto [from, to] : {std::pair{l.bus, a}, {l.bus, b}, {a, c}, {b, c}, {a, d}, {b, f}}) l.Wire(from, to);
  // e into a connector pair whose female leads on to nothing; g through a pair into a coil.
  CBlockObj* e = l.Add(kTypeMakeContact, 107);
  CBlockObj* male = l.Add(kTypeMaleConnector);
  l.Add(kTypeFemaleConnector);
  CBlockObj* g = l.Add(kTypeMakeContact, 108);
  CBlockObj* male2 = l.Add(kTypeMaleConnector);
  CBlockObj* female2 = l.Add(kTypeFemaleConnector);
  CBlockObj* coil2 = l.Add(kTypeRelayCoil, 601);
  for (auto [from, to] : {std::pair{l.bus, e}, {e, male}, {l.bus, g}, {g, male2}, {female2, coil2}})
    l.Wire(from, to);
  // h's output joined to k's, and no input on them.
  CBlockObj* h = l.Add(kTypeMakeContact, 109);
  CBlockObj* k = l.Add(kTypeMakeContact, 110);
  l.Wire(l.bus, h);
  l.Wire(l.bus, k);
  l.Wire(h, k, kFirstOutputPin);

  const CLadderNets nets = l.Nets();
  const std::vector<const CConnectLineObj*> wires(l.doc.m_connections.begin(), l.doc.m_connections.end());
  // The wires that carry power, as "from>to" by the blocks' numbers.
  auto carrying = [&] {
    std::vector<char> power;
    EXPECT_TRUE(nets.WirePower(wires, &power));
    std::set<std::pair<const CBlockObj*, const CBlockObj*>> out;
    for (size_t i = 0; i < wires.size(); ++i)
      if (power.at(i)) out.emplace(wires[i]->m_pStartBlock, wires[i]->m_pEndBlock);
    return out;
  };
  auto carries = [&](const CBlockObj* from, const CBlockObj* to) {
    return carrying().count({from, to}) != 0;
  };
  auto pass = [](std::initializer_list<CBlockObj*> on, std::initializer_list<CBlockObj*> off) {
    for (CBlockObj* x : on) x->m_nValue[kFirstOutputPin] = 1;
    for (CBlockObj* x : off) x->m_nValue[kFirstOutputPin] = 0;
  };
  l.bus->m_nValue[kFirstOutputPin] = 1;

  // Start passes, the seal does not: the seal's wire into stop carries nothing.
  pass({start, stop}, {seal});
  EXPECT_TRUE(carries(l.bus, start));
  EXPECT_TRUE(carries(l.bus, seal)) << "power reaches the seal's input";
  EXPECT_TRUE(carries(start, stop));
  EXPECT_FALSE(carries(seal, stop));
  EXPECT_TRUE(carries(stop, coil));
  pass({seal, stop}, {start});
  EXPECT_FALSE(carries(start, stop));
  EXPECT_TRUE(carries(seal, stop));
  pass({}, {start, seal, stop});
  EXPECT_FALSE(carries(start, stop));
  EXPECT_FALSE(carries(seal, stop));
  EXPECT_FALSE(carries(stop, coil));

  // a passes, b does not: power goes from a's output through c's input back
  // along b's wire and on to f.
  pass({a}, {b});
  for (auto [from, to] : {std::pair{a, c}, {b, c}, {a, d}, {b, f}}) EXPECT_TRUE(carries(from, to));
  pass({}, {a, b});
  for (auto [from, to] : {std::pair{a, c}, {b, c}, {a, d}, {b, f}}) EXPECT_FALSE(carries(from, to));

  // Into a pair that leads nowhere: none; through a pair into a coil: all the way.
  pass({e, g, h, k}, {});
  EXPECT_FALSE(carries(e, male));
  EXPECT_TRUE(carries(g, male2));
  EXPECT_TRUE(carries(female2, coil2));
  // Outputs joined with nothing reading them: none.
  EXPECT_FALSE(carries(h, k));

  // The power bus switched off (a stopped simulation) carries nothing anywhere.
  l.bus->m_nValue[kFirstOutputPin] = 0;
  pass({}, {start, seal, stop, a, b, e, g, h, k});
  EXPECT_TRUE(carrying().empty());

  // A wire that is not one of the nodes': no answer.
  CConnectLineObj stranger;
  std::vector<const CConnectLineObj*> others = wires;
  others.push_back(&stranger);
  std::vector<char> power{7};
  EXPECT_FALSE(nets.WirePower(others, &power));
  EXPECT_EQ(power, std::vector<char>{7});
}

}  // namespace
