#include "model/connector_pair_index.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "blocks/connector_obj.h"
#include "model/block_codes.h"
#include "model/block_eval.h"
#include "model/block_obj.h"
#include "model/connect_line_obj.h"
#include "model/doc_queries.h"
#include "model/zarad_doc.h"
#include "support/diagram_builder.h"

namespace {

// Pairs put together by hand, as damaged files may hold them: halves and
// blocks of any number, and wires into the halves.
struct PairDoc {
  CZaradDoc doc{NewDocumentSettings{kDocFbd, 0x5188}};

  CBlockObj* Half(int type, int number) {
    std::unique_ptr<CBlockObj> b;
    if (type == kTypeMaleConnector) {
      b = std::make_unique<CBlockMale>(type);
    } else {
      b = std::make_unique<CBlockFemale>(type);
    }
    b->m_nNumber = number;
    return doc.m_blocks.AddTail(std::move(b));
  }
  CBlockObj* Block(int type, int number) {
    auto b = std::make_unique<CBlockObj>();
    b->m_nType = type;
    b->m_nNumber = number;
    b->m_nInputs = 1;
    return doc.m_blocks.AddTail(std::move(b));
  }
  // A wire from block's output into a half (or any block's input pin 0).
  CConnectLineObj* Wire(CBlockObj* from, CBlockObj* to) {
    auto w = std::make_unique<CConnectLineObj>();
    w->m_pStartBlock = from;
    w->m_nStartPin = kFirstOutputPin;
    w->m_pEndBlock = to;
    w->m_nEndPin = 0;
    to->m_nSource[0] = from->m_nNumber;
    return doc.m_connections.AddTail(std::move(w));
  }
  // A pair (male n, female n + 2000) driven by source.
  std::pair<CBlockObj*, CBlockObj*> Pair(int male, CBlockObj* source) {
    CBlockObj* m = Half(kTypeMaleConnector, male);
    CBlockObj* f = Half(kTypeFemaleConnector, male + kFemaleNumberOffset);
    if (source != nullptr) Wire(source, m);
    return {m, f};
  }
};

// The same questions asked of a built index, of the document with the index on
// loan, and of the document alone (walking its lists) give the same answers.
void ExpectAllWaysAgree(PairDoc& p, CBlockObj* half, CBlockObj* partner, CBlockObj* source,
                        CBlockObj* reads) {
  const CConnectorPairIndex index(p.doc);
  EXPECT_EQ(index.Partner(half), partner);
  EXPECT_EQ(index.Source(half), source);
  if (half->m_nType == kTypeFemaleConnector) {
    EXPECT_EQ(index.ReadThrough(half), reads);
  }
  for (const bool lent : {false, true}) {
    SCOPED_TRACE(lent ? "lent" : "walked");
    std::optional<CConnectorPairLoan> loan;
    if (lent) loan.emplace(p.doc);
    EXPECT_EQ(p.doc.m_pPairIndex != nullptr, lent);
    EXPECT_EQ(FindPairPartner(p.doc, half), partner);
    EXPECT_EQ(FindPairSource(p.doc, half), source);
    if (half->m_nType == kTypeFemaleConnector) {
      EXPECT_EQ(ReadThroughPairs(p.doc, half), reads);
      // A block's input linked to the female reads the same.
      EXPECT_EQ(BlockLookup({&p.doc, nullptr}).Find(half->m_nNumber), reads);
    }
  }
  EXPECT_EQ(p.doc.m_pPairIndex, nullptr);  // the loan ended with its pass
}

TEST(ConnectorPairIndex, PartnersByNumberOfTheOtherKindOnly) {
  PairDoc p;
  CBlockObj* source = p.Block(kTypeInput, 100);
  auto [male, female] = p.Pair(5003, source);
  ExpectAllWaysAgree(p, male, female, source, source);
  ExpectAllWaysAgree(p, female, male, source, source);

  // A male whose partner number holds another block first (a damaged file):
  // that block is no partner, though a female of the number follows it.
  CBlockObj* lone = p.Half(kTypeMaleConnector, 5010);
  p.Block(kTypeAnd, 7010);
  p.Half(kTypeFemaleConnector, 7010);
  ExpectAllWaysAgree(p, lone, nullptr, nullptr, nullptr);
  // A female whose partner number is another female's.
  CBlockObj* odd = p.Half(kTypeFemaleConnector, 7020);
  p.Half(kTypeFemaleConnector, 5020);
  ExpectAllWaysAgree(p, odd, nullptr, nullptr, odd);
  // A block of a half's type code but of no half's class is no partner.
  CBlockObj* third = p.Half(kTypeFemaleConnector, 7030);
  p.Block(kTypeMaleConnector, 5030);
  ExpectAllWaysAgree(p, third, nullptr, nullptr, third);
}

TEST(ConnectorPairIndex, TheWireIntoAHalfIsTheFirstOfTheList) {
  PairDoc p;
  CBlockObj* first = p.Block(kTypeInput, 100);
  CBlockObj* second = p.Block(kTypeInput, 101);
  auto [male, female] = p.Pair(5000, nullptr);
  CConnectLineObj* a = p.Wire(first, male);
  p.Wire(second, male);
  const CConnectorPairIndex index(p.doc);
  EXPECT_EQ(index.WireInto(male), a);
  EXPECT_EQ(index.WireInto(female), nullptr);
  EXPECT_EQ(index.Source(female), first);
  {
    CConnectorPairLoan loan(p.doc);
    EXPECT_EQ(FindConnectorConnection(p.doc, male), a);
    EXPECT_EQ(FindConnectorConnection(p.doc, female), nullptr);
    // A half the index does not know (not in the document) is looked for in the wires.
    CBlockMale stranger(kTypeMaleConnector);
    CConnectLineObj* w = p.Wire(first, &stranger);
    EXPECT_EQ(FindConnectorConnection(p.doc, &stranger), w);
    p.doc.m_connections.DeleteAll();
  }
}

// A link to a female reads the block that drives its pair, through further
// pairs; a chain that ends at a missing partner or wire, or closes on itself,
// reads the female itself (whose output is 0). Each case is decided in the
// index and answered alike without it.
TEST(ConnectorPairIndex, ChainsOfPairsReadTheirFirstSourceOrTheFemale) {
  constexpr int kInput = -1, kNothing = -2;
  struct Case {
    const char* name;
    std::vector<int> drives;  // per pair what drives its male: the input, nothing, or pair j's female
    int missingMale;          // this pair has no male (-1: none)
    std::string reads;        // per pair what its female reads: 'i' the input, 's' itself
  };
  std::vector<int> forty{kInput};
  for (int k = 1; k < 40; ++k) forty.push_back(k - 1);
  const Case cases[] = {
      {"one pair", {kInput}, -1, "i"},
      {"three in a chain", {kInput, 0, 1}, -1, "iii"},
      {"forty in a chain", forty, -1, std::string(40, 'i')},
      {"no source", {kNothing, 0, 1}, -1, "sss"},
      {"a loop of one", {0}, -1, "s"},
      {"a loop of three", {2, 0, 1}, -1, "sss"},
      {"a chain into a loop", {1, 2, 1, kInput}, -1, "sssi"},
      {"a missing male in the chain", {kInput, 0, 1}, 1, "iss"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PairDoc p;
    CBlockObj* input = p.Block(kTypeInput, 100);
    std::vector<std::pair<CBlockObj*, CBlockObj*>> pairs;
    for (size_t k = 0; k < c.drives.size(); ++k) {
      CBlockObj* m = static_cast<int>(k) == c.missingMale
                         ? nullptr
                         : p.Half(kTypeMaleConnector, 5000 + static_cast<int>(k));
      pairs.emplace_back(m, p.Half(kTypeFemaleConnector, 7000 + static_cast<int>(k)));
    }
    for (size_t k = 0; k < c.drives.size(); ++k) {
      CBlockObj* m = pairs[k].first;
      if (m == nullptr || c.drives[k] == kNothing) continue;
      p.Wire(c.drives[k] == kInput ? input : pairs[static_cast<size_t>(c.drives[k])].second, m);
    }
    const CConnectorPairIndex index(p.doc);
    for (size_t k = 0; k < pairs.size(); ++k) {
      CBlockObj* f = pairs[k].second;
      CBlockObj* want = c.reads[k] == 'i' ? input : f;
      EXPECT_EQ(index.ReadThrough(f), want) << f->m_nNumber;
      EXPECT_EQ(ReadThroughPairs(p.doc, f), want) << "walked " << f->m_nNumber;
      CConnectorPairLoan loan(p.doc);
      EXPECT_EQ(ReadThroughPairs(p.doc, f), want) << "lent " << f->m_nNumber;
    }
  }
}

// An output linked through a chain of thirty pairs takes its input's state
// in the same read, one linked to a loop of pairs reads 0; alike with the
// pairs on loan and without.
TEST(ConnectorPairIndex, InputsReadThroughChainsAndLoopsOfPairs) {
  CDiagramBuilder b;
  CZaradDoc& doc = b.Doc();
  CBlockObj* input = b.Add(kTypeInput);
  CBlockObj* output = b.Add(kTypeOutput);
  CBlockObj* stuck = b.Add(kTypeOutput);
  auto wire = [&doc](CBlockObj* from, CBlockObj* to) {
    auto w = std::make_unique<CConnectLineObj>();
    w->m_pStartBlock = from;
    w->m_nStartPin = kFirstOutputPin;
    w->m_pEndBlock = to;
    w->m_nEndPin = 0;
    CDiagramBuilder::Wire(from, to, 0);
    doc.m_connections.AddTail(std::move(w));
  };
  // Halves as the view makes them, numbered by the document.
  auto male = [&doc] { return doc.AddBlock(std::make_unique<CBlockMale>(kTypeMaleConnector)); };
  auto female = [&doc] { return doc.AddBlock(std::make_unique<CBlockFemale>(kTypeFemaleConnector)); };
  CBlockObj* from = input;
  for (int k = 0; k < 30; ++k) {
    CBlockObj* m = male();
    CBlockObj* f = female();
    ASSERT_EQ(f->m_nNumber, m->m_nNumber + kFemaleNumberOffset);
    wire(from, m);
    from = f;
  }
  wire(from, output);
  CBlockObj* m1 = male();
  CBlockObj* f1 = female();
  CBlockObj* m2 = male();
  CBlockObj* f2 = female();
  wire(f1, m2);
  wire(f2, m1);
  wire(f2, stuck);
  for (const bool lent : {false, true}) {
    SCOPED_TRACE(lent ? "lent" : "walked");
    std::optional<CConnectorPairLoan> loan;
    if (lent) loan.emplace(doc);
    for (const int state : {1, 0}) {
      input->m_nValue[kFirstOutputPin] = state;
      output->ReadInputs(&b.View());
      stuck->ReadInputs(&b.View());
      EXPECT_EQ(output->m_nValue[0], state);
      EXPECT_EQ(stuck->m_nValue[0], 0);
    }
  }
}

}  // namespace
