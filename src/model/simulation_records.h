// CSimulationRecords: the records of a document's blocks as the user left them, kept
// while a simulation runs.
//
// A simulation keeps what it computes in the blocks' own fields, and some of those are
// fields Save writes: a threshold or a formula's parameter taken from a referenced
// block, an analog input's range (from the functions it feeds) and value, a ladder
// element's state, a message text's acknowledgement, an hours counter's operating time,
// a ladder operand's slider setting. What the simulation computes is the simulation's:
// while it runs the document keeps every block's record (the bytes its Serialize
// writes) and the ladder operands' simulation settings as they were on entering. Save,
// an undo step, PC->Device and a sheet that opens see the kept records
// (CKeptRecordsScope; a save writes the kept records as they stand, CKeptRecordsSave);
// what the user sets during the simulation goes into the running blocks and into the
// kept records: a value of the Inputs bar or the value pop-up is the field the control
// names, set in the kept record as the control set it (SetInRecord, SetInSetting, PutPiece),
// whatever the running block held before; a sheet's Apply the fields in which what it
// gives back differs from what it showed, into that one block's kept record
// (KeptRecord, SetKeptRecord); another model chosen in the program properties field by
// field (CUserSetting). Leaving gives every block its kept record back. No list of
// fields decides any of it: records are compared and merged as the bytes and fields
// their Serialize writes.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "model/zarad_doc.h"

class CSimulationRecords {
 public:
  // Notes every block's record and the simulation settings as the document holds
  // them now (before the simulation gives the blocks their start states).
  explicit CSimulationRecords(CZaradDoc& doc);
  CSimulationRecords(const CSimulationRecords&) = delete;
  CSimulationRecords& operator=(const CSimulationRecords&) = delete;

  // Every block whose record differs from its kept one takes the kept one back, and the
  // document its kept simulation settings (leaving the simulation).
  void GiveBack();

  // The blocks hold the kept records (and the document the kept settings) from
  // PutKeptIn to the matching PutLiveBack, which gives the running ones back. Nested
  // calls count.
  void PutKeptIn();
  void PutLiveBack();
  // One block holds its kept record, and the document the kept settings, from PutOneKeptIn
  // to the matching PutOneLiveBack, which gives the running ones back: what a sheet opened
  // on that block reads of them, at the cost of the one record (CKeptRecordScope). Inside
  // PutKeptIn, where every block holds its kept record already, both do nothing.
  void PutOneKeptIn(CBlockObj& block);
  void PutOneLiveBack();

  // What changes of the records between BeginUserSetting and EndUserSetting is the
  // user's: each field the setting changed goes into the kept record, the others keep
  // theirs.
  void BeginUserSetting();
  void EndUserSetting();

  // A value the user set with a control (the Inputs bar, the value pop-up): set sets the
  // field the control names, and the kept record takes exactly that, whatever the running block held before;
  // its other fields stay as the user left them. While set runs the block holds its kept record and the
  // document the kept simulation settings, so that what set derives from them and writes into them (a range
  // that follows what an analog input feeds, and its contacts' operand setting) is what Save writes; then
  // both take their running ones back. SetInSetting does the same for the simulation setting of a ladder
  // operand; an operand with none kept starts from fresh. Each costs what the one block's record or the one
  // setting costs. SetInRecord leaves the block bound to the document's blocks as before it (a data log's
  // items to the blocks they record).
  void SetInRecord(CBlockObj& block, const std::function<void(CBlockObj&)>& set);
  void SetInSetting(UINT operand, const AnalogSimSetting& fresh,
                    const std::function<void(AnalogSimSetting&)>& set);
  // The kept simulation setting of a ladder operand; null when it has none. Valid until the
  // settings change.
  const AnalogSimSetting* KeptSetting(UINT operand);

  // Which simulation these records are kept for: a number no other simulation of the
  // program had.
  unsigned long long GetSimulation() const { return m_nSimulation; }

  // ---- Saves (CKeptRecordsSave) ----------------------------------------------------------
  // From BeginSave to EndSave a save of the document writes the kept settings and, through
  // StoreBlocks, the kept records as they stand: nothing is put into the blocks and taken
  // out again.
  void BeginSave();
  void EndSave();
  bool IsSaving() const { return m_nSaving > 0; }
  // A list of the document's blocks (its blocks, its power bus) as a save writes it, each
  // block with its kept record; where each record lies in the archive's bytes is noted.
  void StoreBlocks(CArchive& ar, const COwningList<CBlockObj>& list);
  // The save writes the ladder's simulation settings from here on in the archive's bytes.
  void NoteSettingsAt(size_t at) { m_nSettingsAt = at; }
  // The bytes Save writes now for a piece of the document (the kept record of the block,
  // the kept setting of the operand); empty when it writes none.
  std::vector<BYTE> PieceBytes(const SavedPiece& piece);
  // The piece holds bytes PieceBytes gave for it again: the block's kept record, or the
  // operand's kept setting (empty bytes: the operand has none). Costs what the piece costs.
  void PutPiece(const SavedPiece& piece, std::span<const BYTE> bytes);
  // Where the last save wrote the piece in its bytes; false when it wrote none there or
  // cannot tell (a save while the kept records were put into the blocks).
  bool PieceSavedAt(const SavedPiece& piece, size_t* at);

  // A record (the bytes the block's Serialize writes) read back into the block: nothing
  // but the record's fields change. Throws CArchiveException on bytes that are no record
  // of the block's class.
  static void LoadRecord(CBlockObj& block, std::span<const BYTE> record);
  // A new block of like's class holding the record (its references unset: a record names
  // them by number); null when the record does not read back as one of that class.
  static std::unique_ptr<CBlockObj> BlockOfRecord(const CBlockObj& like, std::span<const BYTE> record);

  // One block's kept record, for a setting that names the fields it sets itself (a
  // sheet's Apply, which writes them into the running block too): null for a block the
  // document does not save. Valid until the records change.
  const std::vector<BYTE>* KeptRecord(const CBlockObj& block);
  // The block's kept record becomes record (nothing happens for a block the document
  // does not save).
  void SetKeptRecord(const CBlockObj& block, std::vector<BYTE> record);

 private:
  struct Entry {
    CBlockObj* block = nullptr;
    std::vector<BYTE> kept;
  };
  // The entry of a block; null for a block the document does not save.
  Entry* Find(const CBlockObj* block);
  // LoadRecord, the block then bound to the document's blocks (BindAfterRecordRead).
  void Reload(CBlockObj& block, std::span<const BYTE> record);
  // The block's record as its Serialize writes it (the document's, as a save writes it),
  // the field ends noted when ends is given, in a buffer kept from call to call: the
  // bytes, valid until the next call.
  std::span<const BYTE> Store(CBlockObj& block, std::vector<size_t>* ends = nullptr);
  // The blocks of the document (blocks, then the power bus) with their entries: where
  // the lists changed since (nothing the simulation does changes them), the entries
  // follow the blocks, a new block keeping what it holds.
  void Follow();
  // Find's index of the entries, made as they are made (entering a simulation walks every
  // block already; a sheet's first Apply then finds its block at once).
  void IndexEntries();
  // The kept and the running simulation settings change places in the document (the one
  // way they do).
  void SwapSettings();
  // Whether the document holds the kept settings now: while the kept ones are put in, and
  // while a save writes them.
  bool KeptSettingsIn() const { return m_nKeptIn > 0 || m_bSavingSwapped || m_bOneSwapped; }
  // The kept settings where they stand now: in the document while the kept ones are put in.
  std::map<UINT, AnalogSimSetting>& KeptSettingsNow() {
    return KeptSettingsIn() ? m_doc.m_analogSimSettings : m_settings;
  }

  CZaradDoc& m_doc;
  unsigned long long m_nSimulation = 0;  // GetSimulation
  std::vector<BYTE> m_scratch;           // Store's
  std::vector<Entry> m_entries;
  std::unordered_map<const CBlockObj*, size_t> m_index;  // Find's, made with the entries
  unsigned long long m_nBlockChanges = 0;
  unsigned long long m_nBusChanges = 0;
  std::map<UINT, AnalogSimSetting> m_settings;  // kept; the running ones while kept are in

  int m_nKeptIn = 0;                      // depth of PutKeptIn
  int m_nOneIn = 0;                       // depth of PutOneKeptIn
  CBlockObj* m_pOne = nullptr;            // the block PutOneKeptIn gave its kept record
  std::vector<BYTE> m_oneLive;            // its running record meanwhile
  bool m_bOneSwapped = false;             // PutOneKeptIn put the kept settings into the document
  std::vector<size_t> m_swapped;          // entries that hold their kept record while kept are in
  std::vector<std::vector<BYTE>> m_live;  // their running records meanwhile

  struct Before {
    size_t entry;
    const CBlockObj* block;
    std::vector<BYTE> record;
  };
  int m_nSetting = 0;  // depth of BeginUserSetting
  std::vector<Before> m_before;
  std::map<UINT, AnalogSimSetting> m_settingsBefore;

  static constexpr size_t kNotSaved = static_cast<size_t>(-1);
  int m_nSaving = 0;                 // depth of BeginSave
  bool m_bSavingSwapped = false;     // BeginSave put the kept settings into the document
  size_t m_nSaveCursor = 0;          // StoreBlocks: the entry of the next block
  std::vector<size_t> m_savedAt;     // per entry, where the last save wrote its record
  size_t m_nSettingsAt = kNotSaved;  // where the last save wrote the settings
};

// While it lives, a save of a simulating document writes the records and settings the
// user left (the kept ones), as they stand; nothing happens for a document that keeps
// none.
class CKeptRecordsSave {
 public:
  explicit CKeptRecordsSave(CZaradDoc& doc);
  ~CKeptRecordsSave();
  CKeptRecordsSave(const CKeptRecordsSave&) = delete;
  CKeptRecordsSave& operator=(const CKeptRecordsSave&) = delete;

 private:
  CSimulationRecords* m_pRecords;
};

// While it lives, the blocks of a simulating document hold the records Save writes
// (the kept ones); nothing happens for a document that keeps none.
class CKeptRecordsScope {
 public:
  explicit CKeptRecordsScope(CZaradDoc& doc);
  ~CKeptRecordsScope();
  CKeptRecordsScope(const CKeptRecordsScope&) = delete;
  CKeptRecordsScope& operator=(const CKeptRecordsScope&) = delete;

 private:
  CSimulationRecords* m_pRecords;
};

// While it lives, one block of a simulating document holds the record Save writes of it (its
// kept one) and the document the kept simulation settings; nothing happens for a document that
// keeps none.
class CKeptRecordScope {
 public:
  CKeptRecordScope(CZaradDoc& doc, CBlockObj& block);
  ~CKeptRecordScope();
  CKeptRecordScope(const CKeptRecordScope&) = delete;
  CKeptRecordScope& operator=(const CKeptRecordScope&) = delete;

 private:
  CSimulationRecords* m_pRecords;
};

// What the records change by while it lives is the user's setting: in a simulating
// document it goes into the kept records too (see CSimulationRecords).
class CUserSetting {
 public:
  explicit CUserSetting(CZaradDoc& doc);
  ~CUserSetting();
  CUserSetting(const CUserSetting&) = delete;
  CUserSetting& operator=(const CUserSetting&) = delete;

 private:
  CSimulationRecords* m_pRecords;
};
