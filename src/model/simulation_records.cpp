#include "model/simulation_records.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <utility>

#include "model/block_obj.h"
#include "model/block_record.h"
#include "platform/archive.h"

namespace {

// The blocks whose records a document saves: its blocks, then the power bus.
template <typename F>
void ForEachSavedBlock(const CZaradDoc& doc, F&& f) {
  for (CBlockObj* b : doc.m_blocks) f(b);
  for (CBlockObj* b : doc.m_powerBus) f(b);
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

std::unique_ptr<CBlockObj> CSimulationRecords::BlockOfRecord(const CBlockObj& like,
                                                             std::span<const BYTE> record) {
  std::unique_ptr<CObject> object(like.GetRuntimeClass()->CreateObject());
  auto* block = dynamic_cast<CBlockObj*>(object.get());
  if (block == nullptr) return nullptr;
  object.release();
  std::unique_ptr<CBlockObj> out(block);
  try {
    LoadRecord(*out, record);
  } catch (const CArchiveException&) {
    return nullptr;
  }
  return out;
}

void CSimulationRecords::Reload(CBlockObj& block, std::span<const BYTE> record) {
  LoadRecord(block, record);
  block.BindAfterRecordRead(m_doc);
}

// ---- One block's kept record ---------------------------------------------------------------

const std::vector<BYTE>* CSimulationRecords::KeptRecord(const CBlockObj& block) {
  const Entry* entry = Find(&block);
  return entry ? &entry->kept : nullptr;
}

void CSimulationRecords::SetKeptRecord(const CBlockObj& block, std::vector<BYTE> record) {
  if (Entry* entry = Find(&block)) entry->kept = std::move(record);
}

// ---- Noting and giving back -------------------------------------------------------------

namespace {
std::atomic<unsigned long long> g_simulations{0};
}  // namespace

CSimulationRecords::CSimulationRecords(CZaradDoc& doc) : m_doc(doc), m_nSimulation(++g_simulations) {
  ForEachSavedBlock(doc, [this](CBlockObj* b) { m_entries.push_back(Entry{b, Copy(Store(*b))}); });
  m_nBlockChanges = doc.m_blocks.GetChangeCount();
  m_nBusChanges = doc.m_powerBus.GetChangeCount();
  m_settings = doc.m_analogSimSettings;
  IndexEntries();
}

void CSimulationRecords::IndexEntries() {
  m_index.clear();
  m_index.reserve(m_entries.size());
  for (size_t i = 0; i < m_entries.size(); ++i) m_index.emplace(m_entries[i].block, i);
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
  IndexEntries();
  m_savedAt.clear();
}

CSimulationRecords::Entry* CSimulationRecords::Find(const CBlockObj* block) {
  Follow();
  const auto it = m_index.find(block);
  return it == m_index.end() ? nullptr : &m_entries[it->second];
}

void CSimulationRecords::GiveBack() {
  Follow();
  for (Entry& entry : m_entries) {
    if (Equal(Store(*entry.block), entry.kept)) continue;
    try {
      Reload(*entry.block, entry.kept);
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
      Reload(*entry.block, entry.kept);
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
      Reload(*m_entries[m_swapped[k]].block, m_live[k]);
    } catch (const CArchiveException&) {
      // As in GiveBack: a record stored here reads back.
    }
  }
  m_swapped.clear();
  m_live.clear();
  SwapSettings();
}

void CSimulationRecords::PutOneKeptIn(CBlockObj& block) {
  if (m_nOneIn++ > 0 || m_nKeptIn > 0) return;
  m_pOne = nullptr;
  if (const Entry* entry = Find(&block)) {
    const std::span<const BYTE> live = Store(block);
    if (!Equal(live, entry->kept)) {
      try {
        std::vector<BYTE> running = Copy(live);
        Reload(block, entry->kept);
        m_oneLive = std::move(running);
        m_pOne = &block;
      } catch (const CArchiveException&) {
        // As in GiveBack: a record stored here reads back.
      }
    }
  }
  m_bOneSwapped = !KeptSettingsIn();
  if (m_bOneSwapped) SwapSettings();
}

void CSimulationRecords::PutOneLiveBack() {
  if (m_nOneIn == 0 || --m_nOneIn > 0 || m_nKeptIn > 0) return;
  if (m_pOne != nullptr) {
    try {
      Reload(*m_pOne, m_oneLive);
    } catch (const CArchiveException&) {
    }
  }
  m_pOne = nullptr;
  m_oneLive.clear();
  if (m_bOneSwapped) SwapSettings();
  m_bOneSwapped = false;
}

// ---- What the user sets -------------------------------------------------------------------

void CSimulationRecords::SetInRecord(CBlockObj& block, const std::function<void(CBlockObj&)>& set) {
  Entry* entry = Find(&block);
  if (entry == nullptr) return;
  // The field is set in the kept record where it stands, in the block itself (so that what
  // the record says of the document, a reference's number, comes out as a save writes
  // it); the block then takes its running record back, bound to the document's blocks as
  // it was.
  std::vector<BYTE> live = Copy(Store(block));
  try {
    Reload(block, entry->kept);
    {
      // The kept settings in the document while set runs, however it ends.
      struct Settings {
        CSimulationRecords& records;
        bool swap;
        ~Settings() {
          if (swap) records.SwapSettings();
        }
      } settings{*this, !KeptSettingsIn()};
      if (settings.swap) SwapSettings();
      set(block);
    }
    entry->kept = Copy(Store(block));
  } catch (const CArchiveException&) {
    // A record this store wrote always reads back into its block.
  }
  try {
    Reload(block, live);
  } catch (const CArchiveException&) {
  }
}

void CSimulationRecords::SetInSetting(UINT operand, const AnalogSimSetting& fresh,
                                      const std::function<void(AnalogSimSetting&)>& set) {
  // While the kept ones are put in, the document holds them.
  std::map<UINT, AnalogSimSetting>& kept = KeptSettingsNow();
  set(kept.try_emplace(operand, fresh).first->second);
}

const AnalogSimSetting* CSimulationRecords::KeptSetting(UINT operand) {
  const std::map<UINT, AnalogSimSetting>& kept = KeptSettingsNow();
  const auto it = kept.find(operand);
  return it == kept.end() ? nullptr : &it->second;
}

void CSimulationRecords::BeginUserSetting() {
  if (m_nSetting++ > 0) return;
  Follow();
  m_before.clear();
  // The records as they are (where their fields end is worked out only for a record the
  // setting changes).
  for (size_t i = 0; i < m_entries.size(); ++i)
    m_before.push_back(Before{i, m_entries[i].block, Copy(Store(*m_entries[i].block))});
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
    if (Equal(Store(*entry.block), before.record)) continue;
    BlockRecord after;
    after.bytes = Copy(Store(*entry.block, &after.ends));
    if (before.record == entry.kept) {
      entry.kept = std::move(after.bytes);
    } else {
      // Each field the setting changed goes into the kept record, the others keep theirs.
      entry.kept = MergeRecords(BlockRecord::Read(*entry.block, std::move(entry.kept), &m_doc),
                                BlockRecord::Read(*entry.block, before.record, &m_doc), after);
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

// ---- Saves -------------------------------------------------------------------------------

void CSimulationRecords::BeginSave() {
  if (m_nSaving++ > 0) return;
  Follow();
  m_savedAt.assign(m_entries.size(), kNotSaved);
  m_nSettingsAt = kNotSaved;
  m_nSaveCursor = 0;
  // While the kept ones are put in, the document holds the kept settings already.
  m_bSavingSwapped = m_nKeptIn == 0;
  if (m_bSavingSwapped) SwapSettings();
}

void CSimulationRecords::EndSave() {
  if (m_nSaving == 0 || --m_nSaving > 0) return;
  if (m_bSavingSwapped) SwapSettings();
  m_bSavingSwapped = false;
}

void CSimulationRecords::StoreBlocks(CArchive& ar, const COwningList<CBlockObj>& list) {
  ar.WriteCount(static_cast<size_t>(list.GetCount()));
  for (CBlockObj* b : list) {
    // The blocks come in the order of the entries (blocks, then the power bus).
    size_t i = m_nSaveCursor;
    if (i >= m_entries.size() || m_entries[i].block != b) {
      const Entry* entry = Find(b);
      i = entry ? static_cast<size_t>(entry - m_entries.data()) : kNotSaved;
    }
    // The kept records put into the blocks (a save inside CKeptRecordsScope) are the
    // blocks' own now, and a block without an entry has only its own.
    if (m_nKeptIn > 0 || i == kNotSaved) {
      ar << b;
      continue;
    }
    m_nSaveCursor = i + 1;
    if (!ar.WriteObjectHead(b)) continue;
    if (i < m_savedAt.size()) m_savedAt[i] = ar.GetPosition();
    ar.Write(m_entries[i].kept.data(), m_entries[i].kept.size());
  }
}

std::vector<BYTE> CSimulationRecords::PieceBytes(const SavedPiece& piece) {
  if (piece.block != nullptr) {
    const Entry* entry = Find(piece.block);
    return entry ? entry->kept : std::vector<BYTE>();
  }
  const std::map<UINT, AnalogSimSetting>& kept = KeptSettingsNow();
  const auto it = kept.find(piece.operand);
  if (it == kept.end() || !m_doc.IsLadder()) return {};
  CArchive ar;
  CZaradDoc::StoreSimSetting(ar, it->first, it->second);
  return ar.TakeBytes();
}

void CSimulationRecords::PutPiece(const SavedPiece& piece, std::span<const BYTE> bytes) {
  if (piece.block != nullptr) {
    if (Entry* entry = Find(piece.block); entry != nullptr && !bytes.empty()) entry->kept = Copy(bytes);
    return;
  }
  std::map<UINT, AnalogSimSetting>& kept = KeptSettingsNow();
  if (bytes.empty()) {
    kept.erase(piece.operand);
    return;
  }
  // As CZaradDoc::StoreSimSetting wrote it: the operand, then the five values.
  CArchive in(bytes.data(), bytes.size());
  DWORD key = 0;
  AnalogSimSetting setting;
  in >> key;
  for (int& v : setting.nValues) in >> v;
  kept[piece.operand] = setting;
}

bool CSimulationRecords::PieceSavedAt(const SavedPiece& piece, size_t* at) {
  if (piece.block != nullptr) {
    const Entry* entry = Find(piece.block);
    if (entry == nullptr) return false;
    const auto i = static_cast<size_t>(entry - m_entries.data());
    if (i >= m_savedAt.size() || m_savedAt[i] == kNotSaved) return false;
    *at = m_savedAt[i];
    return true;
  }
  const std::map<UINT, AnalogSimSetting>& kept = KeptSettingsNow();
  const auto it = kept.find(piece.operand);
  if (it == kept.end() || m_nSettingsAt == kNotSaved) return false;
  // The entries stand in the order of their operands, each as long as the others.
  *at = m_nSettingsAt + static_cast<size_t>(std::distance(kept.begin(), it)) * PieceBytes(piece).size();
  return true;
}

// ---- Scopes -------------------------------------------------------------------------------

CKeptRecordsSave::CKeptRecordsSave(CZaradDoc& doc) : m_pRecords(doc.GetKeptRecords()) {
  if (m_pRecords) m_pRecords->BeginSave();
}

CKeptRecordsSave::~CKeptRecordsSave() {
  if (m_pRecords) m_pRecords->EndSave();
}

CKeptRecordsScope::CKeptRecordsScope(CZaradDoc& doc) : m_pRecords(doc.GetKeptRecords()) {
  if (m_pRecords) m_pRecords->PutKeptIn();
}

CKeptRecordsScope::~CKeptRecordsScope() {
  if (m_pRecords) m_pRecords->PutLiveBack();
}

CKeptRecordScope::CKeptRecordScope(CZaradDoc& doc, CBlockObj& block) : m_pRecords(doc.GetKeptRecords()) {
  if (m_pRecords) m_pRecords->PutOneKeptIn(block);
}

CKeptRecordScope::~CKeptRecordScope() {
  if (m_pRecords) m_pRecords->PutOneLiveBack();
}

CUserSetting::CUserSetting(CZaradDoc& doc) : m_pRecords(doc.GetKeptRecords()) {
  if (m_pRecords) m_pRecords->BeginUserSetting();
}

CUserSetting::~CUserSetting() {
  if (m_pRecords) m_pRecords->EndUserSetting();
}
