#include "model/simulation_records.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "model/block_obj.h"
#include "platform/archive.h"

namespace {

// The blocks whose records a document saves: its blocks, then the power bus.
template <typename F>
void ForEachSavedBlock(const CZaradDoc& doc, F&& f) {
  for (CBlockObj* b : doc.m_blocks) f(b);
  for (CBlockObj* b : doc.m_powerBus) f(b);
}

// The part of a record between two field ends.
std::span<const BYTE> Field(const std::vector<BYTE>& record, const std::vector<size_t>& ends, size_t i) {
  const size_t from = i == 0 ? 0 : ends[i - 1];
  return std::span<const BYTE>(record).subspan(from, ends[i] - from);
}

bool Equal(std::span<const BYTE> a, std::span<const BYTE> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

std::vector<BYTE> Copy(std::span<const BYTE> bytes) {
  return std::vector<BYTE>(bytes.begin(), bytes.end());
}

}  // namespace

// ---- A block's record -------------------------------------------------------------------

std::span<const BYTE> CSimulationRecords::Store(CBlockObj& block, std::vector<size_t>* ends) {
  CArchive ar;
  ar.ReuseBuffer(std::move(m_scratch));
  ar.m_pDocument = &m_doc;
  if (ends) {
    ends->clear();
    ar.NoteFieldEnds(ends);
  }
  block.Serialize(ar);
  m_scratch = ar.TakeBytes();
  return m_scratch;
}

void CSimulationRecords::LoadRecord(CBlockObj& block, std::span<const BYTE> record) {
  // Every string of a record stored here is in the tagged UTF-16 form, which a reader
  // without a document takes as it stands.
  CArchive in(record.data(), record.size());
  in.SetObjectSchema(block.GetRuntimeClass()->GetSchemaNumber());
  block.Serialize(in);
  if (!in.IsBufferEmpty()) in.ThrowException(CArchiveException::genericException);
}

// ---- One block's kept record ---------------------------------------------------------------

CSimulationRecords::Entry* CSimulationRecords::EntryOf(const CBlockObj& block) {
  Follow();
  // A setting reads a block's record and then writes it: the entry found last first.
  if (m_nLastEntry < m_entries.size() && m_entries[m_nLastEntry].block == &block)
    return &m_entries[m_nLastEntry];
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].block == &block) {
      m_nLastEntry = i;
      return &m_entries[i];
    }
  return nullptr;
}

const std::vector<BYTE>* CSimulationRecords::KeptRecord(const CBlockObj& block) {
  const Entry* entry = EntryOf(block);
  return entry ? &entry->kept : nullptr;
}

void CSimulationRecords::SetKeptRecord(const CBlockObj& block, std::vector<BYTE> record) {
  if (Entry* entry = EntryOf(block)) entry->kept = std::move(record);
}

// ---- Noting and giving back -------------------------------------------------------------

CSimulationRecords::CSimulationRecords(CZaradDoc& doc) : m_doc(doc) {
  ForEachSavedBlock(doc, [this](CBlockObj* b) { m_entries.push_back(Entry{b, Copy(Store(*b))}); });
  m_nBlockChanges = doc.m_blocks.GetChangeCount();
  m_nBusChanges = doc.m_powerBus.GetChangeCount();
  m_settings = doc.m_analogSimSettings;
}

void CSimulationRecords::Follow() {
  if (m_doc.m_blocks.GetChangeCount() == m_nBlockChanges &&
      m_doc.m_powerBus.GetChangeCount() == m_nBusChanges)
    return;
  std::vector<Entry> old = std::move(m_entries);
  std::sort(old.begin(), old.end(), [](const Entry& a, const Entry& b) { return a.block < b.block; });
  m_entries.clear();
  ForEachSavedBlock(m_doc, [&](CBlockObj* b) {
    auto it = std::lower_bound(old.begin(), old.end(), b,
                               [](const Entry& e, const CBlockObj* key) { return e.block < key; });
    if (it != old.end() && it->block == b) {
      m_entries.push_back(std::move(*it));
    } else {
      m_entries.push_back(Entry{b, Copy(Store(*b))});
    }
  });
  m_nBlockChanges = m_doc.m_blocks.GetChangeCount();
  m_nBusChanges = m_doc.m_powerBus.GetChangeCount();
}

void CSimulationRecords::GiveBack() {
  Follow();
  for (Entry& entry : m_entries) {
    if (Equal(Store(*entry.block), entry.kept)) continue;
    try {
      LoadRecord(*entry.block, entry.kept);
    } catch (const CArchiveException&) {
      // A record this store wrote always reads back into its block (the tests read every
      // kind's so); leaving goes on with the other blocks.
    }
  }
  m_doc.m_analogSimSettings = m_settings;
}

// ---- The kept records in the blocks -------------------------------------------------------

void CSimulationRecords::SwapSettings() {
  m_doc.m_analogSimSettings.swap(m_settings);
}

void CSimulationRecords::PutKeptIn() {
  if (m_nKeptIn++ > 0) return;
  Follow();
  m_swapped.clear();
  m_live.clear();
  for (size_t i = 0; i < m_entries.size(); ++i) {
    Entry& entry = m_entries[i];
    const std::span<const BYTE> live = Store(*entry.block);
    if (Equal(live, entry.kept)) continue;
    try {
      LoadRecord(*entry.block, entry.kept);
    } catch (const CArchiveException&) {
      continue;
    }
    m_swapped.push_back(i);
    m_live.push_back(Copy(live));
  }
  SwapSettings();
}

void CSimulationRecords::PutLiveBack() {
  if (m_nKeptIn == 0 || --m_nKeptIn > 0) return;
  for (size_t k = 0; k < m_swapped.size(); ++k) {
    try {
      LoadRecord(*m_entries[m_swapped[k]].block, m_live[k]);
    } catch (const CArchiveException&) {
      // As in GiveBack: a record stored here reads back.
    }
  }
  m_swapped.clear();
  m_live.clear();
  SwapSettings();
}

// ---- What the user sets -------------------------------------------------------------------

void CSimulationRecords::BeginUserSetting(const CBlockObj* block) {
  if (m_nSetting++ > 0) return;
  Follow();
  m_before.clear();
  for (size_t i = 0; i < m_entries.size(); ++i) {
    if (block != nullptr && m_entries[i].block != block) continue;
    Before before{i, m_entries[i].block, {}, {}};
    before.record = Copy(Store(*m_entries[i].block, &before.ends));
    m_before.push_back(std::move(before));
  }
  m_settingsBefore = m_doc.m_analogSimSettings;
}

void CSimulationRecords::EndUserSetting() {
  if (m_nSetting == 0 || --m_nSetting > 0) return;
  // A setting that added or took away blocks (none does): the blocks it touched are found
  // again by themselves, a new one keeps what it holds.
  Follow();
  for (const Before& before : m_before) {
    size_t at = before.entry;
    if (at >= m_entries.size() || m_entries[at].block != before.block) {
      at = 0;
      while (at < m_entries.size() && m_entries[at].block != before.block) ++at;
      if (at == m_entries.size()) continue;  // it went
    }
    Entry& entry = m_entries[at];
    std::vector<size_t> ends;
    std::vector<BYTE> after = Copy(Store(*entry.block, &ends));
    if (after == before.record) continue;
    if (before.record == entry.kept) {
      entry.kept = std::move(after);
    } else {
      Merge(entry, before.record, before.ends, after, ends);
    }
  }
  m_before.clear();
  // The settings value by value, as the records field by field.
  const std::map<UINT, AnalogSimSetting>& now = m_doc.m_analogSimSettings;
  std::vector<UINT> keys;
  for (const auto& [key, setting] : m_settingsBefore) keys.push_back(key);
  for (const auto& [key, setting] : now) keys.push_back(key);
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  for (UINT key : keys) {
    const auto before = m_settingsBefore.find(key);
    const auto after = now.find(key);
    const bool was = before != m_settingsBefore.end(), is = after != now.end();
    if (was && is && before->second == after->second) continue;
    if (!is) {
      m_settings.erase(key);
      continue;
    }
    const auto kept = m_settings.find(key);
    if (!was || kept == m_settings.end()) {
      m_settings[key] = after->second;
      continue;
    }
    for (size_t v = 0; v < std::size(after->second.nValues); ++v)
      if (before->second.nValues[v] != after->second.nValues[v])
        kept->second.nValues[v] = after->second.nValues[v];
  }
  m_settingsBefore.clear();
}

void CSimulationRecords::Merge(Entry& entry, const std::vector<BYTE>& before,
                               const std::vector<size_t>& beforeEnds, const std::vector<BYTE>& after,
                               const std::vector<size_t>& afterEnds) {
  // The kept record's fields: the same class's record read back into a block of its
  // own and stored again (the values may come out otherwise, a reference the block of
  // its own cannot name; where the fields end does not).
  std::vector<size_t> keptEnds;
  bool aligned = beforeEnds.size() == afterEnds.size();
  if (aligned) {
    std::unique_ptr<CObject> object(entry.block->GetRuntimeClass()->CreateObject());
    auto* scratch = dynamic_cast<CBlockObj*>(object.get());
    aligned = scratch != nullptr;
    if (aligned) {
      try {
        LoadRecord(*scratch, entry.kept);
        aligned = Store(*scratch, &keptEnds).size() == entry.kept.size() &&
                  keptEnds.size() == beforeEnds.size() && !keptEnds.empty() &&
                  keptEnds.back() == entry.kept.size();
      } catch (const CArchiveException&) {
        aligned = false;
      }
    }
  }
  if (!aligned) {
    // A setting that changed the shape of the record (a text of another length beside
    // a field the simulation wrote): the record as the setting left it.
    entry.kept = after;
    return;
  }
  std::vector<BYTE> merged;
  merged.reserve(std::max(after.size(), entry.kept.size()));
  for (size_t i = 0; i < afterEnds.size(); ++i) {
    const std::span<const BYTE> a = Field(after, afterEnds, i);
    const std::span<const BYTE> field =
        Equal(Field(before, beforeEnds, i), a) ? Field(entry.kept, keptEnds, i) : a;
    merged.insert(merged.end(), field.begin(), field.end());
  }
  entry.kept = std::move(merged);
}

// ---- Scopes -------------------------------------------------------------------------------

CKeptRecordsScope::CKeptRecordsScope(CZaradDoc& doc) : m_pRecords(doc.GetKeptRecords()) {
  if (m_pRecords) m_pRecords->PutKeptIn();
}

CKeptRecordsScope::~CKeptRecordsScope() {
  if (m_pRecords) m_pRecords->PutLiveBack();
}

CUserSetting::CUserSetting(CZaradDoc& doc, const CBlockObj* block) : m_pRecords(doc.GetKeptRecords()) {
  if (m_pRecords) m_pRecords->BeginUserSetting(block);
}

CUserSetting::~CUserSetting() {
  if (m_pRecords) m_pRecords->EndUserSetting();
}
