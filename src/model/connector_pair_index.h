// The connector pairs of a document in one place: for every connector half (a
// block of a male or female half's class and type code) its partner (the half
// numbered 2000 above or below it), the wire into it, the block that drives
// its pair, and what a link to a female half reads. A pair is the wire it
// replaces: a link to a female reads the start block of the wire into its
// male, through further pairs when that block is a female again.
//
// CConnectorPairIndex answers these in constant time. It is built in one pass
// over the blocks and one over the wires, and rests on the document as it was
// then: the blocks, their numbers and the wires' ends. A pass that asks many
// questions while the document stays as it is (a repaint, a simulation scan,
// the label shift of a decode) lends the document an index for its duration
// (CConnectorPairLoan); the questions below then ask it. Without a loan they
// walk the document's lists, as a single question may.
//
// A chain of pairs that closes on itself, or one that ends at a half without
// its partner or without a wire into its male (only a damaged file has one),
// is decided here once: a link to a female on it reads the female itself,
// whose output is 0.
#pragma once

#include <optional>
#include <vector>

#include "platform/flat_map.h"

class CBlockObj;
class CConnectLineObj;
class CZaradDoc;

class CConnectorPairIndex {
 public:
  CConnectorPairIndex() = default;
  explicit CConnectorPairIndex(const CZaradDoc& doc) { Build(doc); }

  // Takes the document's pairs as they are now.
  void Build(const CZaradDoc& doc);
  void Clear();
  // Whether the index knows the block as one of the document's connector halves.
  bool Knows(const CBlockObj* half) const { return Find(half) >= 0; }

  // The other half of a connector half's pair: the block whose number is the
  // half's own + 2000 (a male) or - 2000 (a female), when that block (the
  // first of the number) is the other kind of half. Null otherwise.
  CBlockObj* Partner(const CBlockObj* half) const;
  // The first wire of the document's list that ends at the half; null when none.
  CConnectLineObj* WireInto(const CBlockObj* half) const;
  // The block that drives a half's pair: the start block of the wire into the
  // pair's male; null when the male or that wire is missing.
  CBlockObj* Source(const CBlockObj* half) const;
  // What a link to the block reads: the block itself, unless it is a female
  // half; then the block that drives its pair, through any further pairs, or
  // the female itself when that chain ends at a missing partner or wire or
  // closes on itself.
  CBlockObj* ReadThrough(CBlockObj* block) const;

  // The number of a half's partner: + 2000 for a male, - 2000 for a female.
  static int PartnerNumber(const CBlockObj& half);
  // Whether candidate is a half of the other kind than half.
  static bool IsPartner(const CBlockObj& half, const CBlockObj* candidate);

 private:
  struct Half {
    const CBlockObj* block = nullptr;
    CBlockObj* partner = nullptr;
    int partnerId = -1;               // the partner's entry
    CConnectLineObj* wire = nullptr;  // the first wire into it
    CBlockObj* through = nullptr;     // a female's real source; null: read the female itself
  };
  int Find(const CBlockObj* half) const;
  void ResolveChains();

  std::vector<Half> m_halves;
  FlatIdMap<const CBlockObj*, PointerHash> m_ids;
};

// Lends a document a pair index while it lives: one built here, or one the
// caller keeps (the scan driver's). Where a loan already stands, the outer one
// stays and this one does nothing. Meanwhile the document's blocks, their
// numbers and its wires stay as they are.
class CConnectorPairLoan {
 public:
  explicit CConnectorPairLoan(CZaradDoc& doc);
  CConnectorPairLoan(CZaradDoc& doc, const CConnectorPairIndex& kept);
  ~CConnectorPairLoan();
  CConnectorPairLoan(const CConnectorPairLoan&) = delete;
  CConnectorPairLoan& operator=(const CConnectorPairLoan&) = delete;

 private:
  CZaradDoc* m_pDoc = nullptr;  // null when an outer loan stands
  std::optional<CConnectorPairIndex> m_own;
};

// The questions, asked of the index the document has on loan (when it knows
// the half) or else of the document's lists.
CBlockObj* FindPairPartner(const CZaradDoc& doc, const CBlockObj* half);
CBlockObj* FindPairSource(const CZaradDoc& doc, const CBlockObj* half);
CBlockObj* ReadThroughPairs(const CZaradDoc& doc, CBlockObj* block);
// The pairs of a chain that closes on itself (a pair that feeds itself, pairs
// that feed each other in a ring), each named by its female half, from the
// female half given on, in the order the chain runs: empty when the chain
// reaches a block that drives it or ends at a missing partner or wire.
std::vector<CBlockObj*> PairsFeedingThemselves(const CZaradDoc& doc, CBlockObj* female);
