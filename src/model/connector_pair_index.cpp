#include "model/connector_pair_index.h"

#include <algorithm>

#include "model/block_codes.h"
#include "model/block_obj.h"
#include "model/connect_line_obj.h"
#include "model/doc_queries.h"
#include "model/zarad_doc.h"

namespace {

// A connector half: a block of a half's class and type (a block of another
// class with a half's type code is none).
bool IsHalf(const CBlockObj* b) {
  return b != nullptr && IsConnectorType(b->m_nType) && b->IsConnectorHalf();
}

bool IsFemale(const CBlockObj* b) {
  return IsHalf(b) && b->m_nType == kTypeFemaleConnector;
}

}  // namespace

int CConnectorPairIndex::PartnerNumber(const CBlockObj& half) {
  return half.m_nType == kTypeFemaleConnector ? half.m_nNumber - kFemaleNumberOffset
                                              : half.m_nNumber + kFemaleNumberOffset;
}

bool CConnectorPairIndex::IsPartner(const CBlockObj& half, const CBlockObj* candidate) {
  return IsHalf(&half) && IsHalf(candidate) && candidate->m_nType != half.m_nType;
}

void CConnectorPairIndex::Clear() {
  m_halves.clear();
  m_ids.Clear();
}

void CConnectorPairIndex::Build(const CZaradDoc& doc) {
  m_halves.clear();
  for (CBlockObj* b : doc.m_blocks)
    if (IsHalf(b)) m_halves.push_back(Half{b});
  m_ids.ClearFor(m_halves.size());
  if (m_halves.empty()) return;  // no pair: nothing more to look at
  // The numbers the halves' partners have, each with the first block that has it.
  FlatIdMap<int, IntHash> wanted;
  wanted.ClearFor(m_halves.size());
  std::vector<CBlockObj*> first;
  first.reserve(m_halves.size());
  std::vector<int> partnerNumber(m_halves.size());  // each half's entry of first
  for (size_t k = 0; k < m_halves.size(); ++k) {
    const CBlockObj* half = m_halves[k].block;
    m_ids.FindOrAdd(half, static_cast<int>(k));
    const int id = wanted.FindOrAdd(PartnerNumber(*half), static_cast<int>(first.size()));
    if (id == static_cast<int>(first.size())) first.push_back(nullptr);
    partnerNumber[k] = id;
  }
  auto take = [&](CBlockObj* b) {
    const int id = wanted.Find(b->m_nNumber);
    if (id >= 0 && first[static_cast<size_t>(id)] == nullptr) first[static_cast<size_t>(id)] = b;
  };
  // The power bus of a ladder answers for its number before any block.
  if (doc.IsLadder() && !doc.m_powerBus.IsEmpty()) take(doc.m_powerBus.GetHead());
  for (CBlockObj* b : doc.m_blocks) take(b);
  for (size_t k = 0; k < m_halves.size(); ++k) {
    Half& h = m_halves[k];
    CBlockObj* candidate = first[static_cast<size_t>(partnerNumber[k])];
    if (!IsPartner(*h.block, candidate)) continue;
    h.partner = candidate;
    h.partnerId = Find(candidate);
  }
  // The halves are known by address: a wire's end block is not read.
  for (CConnectLineObj* w : doc.m_connections) {
    const int id = Find(w->m_pEndBlock);
    if (id >= 0 && m_halves[static_cast<size_t>(id)].wire == nullptr)
      m_halves[static_cast<size_t>(id)].wire = w;
  }
  ResolveChains();
}

void CConnectorPairIndex::ResolveChains() {
  // Each female's chain is followed once: a chain met again on its own path
  // closes on itself, one met when already decided takes that decision.
  enum : char { kOpen, kOnPath, kDecided };
  std::vector<char> state(m_halves.size(), kOpen);
  std::vector<size_t> path;
  for (size_t start = 0; start < m_halves.size(); ++start) {
    if (state[start] != kOpen || !IsFemale(m_halves[start].block)) continue;
    CBlockObj* real = nullptr;
    for (size_t at = start;;) {
      if (state[at] == kDecided) {
        real = m_halves[at].through;
        break;
      }
      if (state[at] == kOnPath) break;  // the chain closes on itself
      state[at] = kOnPath;
      path.push_back(at);
      // The block that drives the pair: the start of the wire into the male.
      const int male = m_halves[at].partnerId;
      const CConnectLineObj* wire = male < 0 ? nullptr : m_halves[static_cast<size_t>(male)].wire;
      CBlockObj* source = wire != nullptr ? wire->m_pStartBlock : nullptr;
      if (source == nullptr) break;  // no partner, or no wire into it
      if (!IsFemale(source)) {
        real = source;
        break;
      }
      const int next = Find(source);
      if (next < 0) break;  // a female that is not the document's
      at = static_cast<size_t>(next);
    }
    for (size_t at : path) {
      m_halves[at].through = real;
      state[at] = kDecided;
    }
    path.clear();
  }
}

int CConnectorPairIndex::Find(const CBlockObj* half) const {
  return half == nullptr ? -1 : m_ids.Find(half);
}

CBlockObj* CConnectorPairIndex::Partner(const CBlockObj* half) const {
  const int id = Find(half);
  return id < 0 ? nullptr : m_halves[static_cast<size_t>(id)].partner;
}

CConnectLineObj* CConnectorPairIndex::WireInto(const CBlockObj* half) const {
  const int id = Find(half);
  return id < 0 ? nullptr : m_halves[static_cast<size_t>(id)].wire;
}

CBlockObj* CConnectorPairIndex::Source(const CBlockObj* half) const {
  if (!IsHalf(half)) return nullptr;
  const CBlockObj* male = half->m_nType == kTypeMaleConnector ? half : Partner(half);
  const CConnectLineObj* wire = WireInto(male);
  return wire != nullptr ? wire->m_pStartBlock : nullptr;
}

CBlockObj* CConnectorPairIndex::ReadThrough(CBlockObj* block) const {
  if (!IsFemale(block)) return block;
  const int id = Find(block);
  CBlockObj* real = id < 0 ? nullptr : m_halves[static_cast<size_t>(id)].through;
  return real != nullptr ? real : block;
}

// ---- Loans ---------------------------------------------------------------------

CConnectorPairLoan::CConnectorPairLoan(CZaradDoc& doc) {
  if (doc.m_pPairIndex != nullptr) return;
  m_pDoc = &doc;
  m_own.emplace(doc);
  doc.m_pPairIndex = &*m_own;
}

CConnectorPairLoan::CConnectorPairLoan(CZaradDoc& doc, const CConnectorPairIndex& kept) {
  if (doc.m_pPairIndex != nullptr) return;
  m_pDoc = &doc;
  doc.m_pPairIndex = &kept;
}

CConnectorPairLoan::~CConnectorPairLoan() {
  if (m_pDoc != nullptr) m_pDoc->m_pPairIndex = nullptr;
}

// ---- Questions -------------------------------------------------------------------

namespace {

// The index on loan when it knows the half.
const CConnectorPairIndex* LentFor(const CZaradDoc& doc, const CBlockObj* half) {
  const CConnectorPairIndex* index = doc.m_pPairIndex;
  return index != nullptr && index->Knows(half) ? index : nullptr;
}

}  // namespace

CBlockObj* FindPairPartner(const CZaradDoc& doc, const CBlockObj* half) {
  if (!IsHalf(half)) return nullptr;
  if (const CConnectorPairIndex* index = LentFor(doc, half)) return index->Partner(half);
  CBlockObj* candidate = doc.FindBlockByNumber(CConnectorPairIndex::PartnerNumber(*half));
  return CConnectorPairIndex::IsPartner(*half, candidate) ? candidate : nullptr;
}

CBlockObj* FindPairSource(const CZaradDoc& doc, const CBlockObj* half) {
  if (!IsHalf(half)) return nullptr;
  if (const CConnectorPairIndex* index = LentFor(doc, half)) return index->Source(half);
  const CBlockObj* male = half->m_nType == kTypeMaleConnector ? half : FindPairPartner(doc, half);
  const CConnectLineObj* wire = FindConnectorConnection(doc, male);
  return wire != nullptr ? wire->m_pStartBlock : nullptr;
}

CBlockObj* ReadThroughPairs(const CZaradDoc& doc, CBlockObj* block) {
  if (!IsFemale(block)) return block;
  if (const CConnectorPairIndex* index = LentFor(doc, block)) return index->ReadThrough(block);
  CBlockObj* source = FindPairSource(doc, block);
  if (source == nullptr) return block;
  if (!IsFemale(source)) return source;
  // A chain of pairs: decided where chains are.
  return CConnectorPairIndex(doc).ReadThrough(block);
}

std::vector<CBlockObj*> PairsFeedingThemselves(const CZaradDoc& doc, CBlockObj* female) {
  std::vector<CBlockObj*> chain;
  for (CBlockObj* at = female; IsFemale(at); at = FindPairSource(doc, at)) {
    if (std::find(chain.begin(), chain.end(), at) != chain.end()) return chain;
    chain.push_back(at);
  }
  return {};
}
