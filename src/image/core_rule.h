// CZaradCoreRule: the program image compiler. It owns the buffers of one
// download, upload or clear (the table image, the program area J, their verify
// copies and the message-text pages) and turns a document's blocks into their
// parts of the image: instruction records in J, names in A and B, message
// texts in C or in the pages, the sources of the output-like operands in E, F,
// G1, G2 and H, the input settings in PW, and the program settings.
//
// It never shows anything: a refused block makes a compile step return 0 or
// less, and the caller (PrepareDownload) reports it. Every write goes through a
// bounded writer, so what does not fit in its area is refused, never written
// past it.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "image/image_layout.h"
#include "platform/flat_map.h"
#include "platform/object.h"
#include "platform/types.h"

class CBlockObj;
class CBlockDataLog;
class CBlockMSGTEXT;
class CWidget;
class CZaradDoc;

// Writes the time of a download into area ID ("DL" and the date and time, two
// characters a word, the first in the high byte).
void WriteDownloadStamp(std::span<BYTE> id, const SYSTEMTIME& at);

class CZaradCoreRule : public CObject {
 public:
  explicit CZaradCoreRule(CZaradDoc* doc);
  ~CZaradCoreRule() override = default;
  CZaradCoreRule(const CZaradCoreRule&) = delete;
  CZaradCoreRule& operator=(const CZaradCoreRule&) = delete;

  // Allocates the buffers of a mode (kImageModeDownload, kImageModeUpload,
  // kImageModeClear). The download sizes J from the document's memory cost;
  // the upload takes the size set with SetProgramAreaSize. textPages is the
  // number of message-text pages (newer-series downloads), at most 16.
  // Resets the compile state. False for an unknown mode.
  bool AllocateBuffers(int mode, int textPages);
  // Fills a buffer by the fill rules of a mode (download: LC, C and PW of the
  // table image prepared when index is kImageBufferTable).
  void InitImageFill(int mode, std::vector<BYTE>& buffer, int bufferIndex, BYTE fill);
  // The program-area size of an upload, from the device's reply.
  void SetProgramAreaSize(int size) { m_nProgramSize = size; }

  // The named area of the table image or program area: its bytes, or an
  // empty span when the name is not in the table or the buffer is missing.
  std::span<BYTE> FindImageArea(std::u16string_view name);

  // ---- Compiling (the download driver calls these in its order) ------------
  // One block: function blocks, output-like operands and digital inputs.
  // 1 compiled, 0 or -1 refused (nothing more should be compiled).
  int CompileBlock(CBlockObj* block);
  // K, L, PS and the length word of LC.
  void WriteHeaderAreas();
  // CM, PR, RD, ID, HT, LT, M1 .. V2 and, for the newer series, C's settings
  // record, KV, QT, FV, RV and DL. False when the data log does not fit.
  bool WriteSettingsAreas();
  // The time written into ID (defaults to the PC's local time when unset).
  void SetDownloadTime(const SYSTEMTIME& time) {
    m_downloadTime = time;
    m_bHasDownloadTime = true;
  }

  // The source block of an input pin: its link followed once through a
  // connector pair; null when open, unknown or when the pair has no source.
  CBlockObj* FindPinSource(const CBlockObj& block, int pin) const;
  // The block a link number names, followed through a connector pair.
  CBlockObj* ResolveSource(int link) const;
  // The block of a number as the document finds it (the power bus first, then
  // the first block of the list), from an index built at the first lookup.
  CBlockObj* FindBlock(int number) const;

  // ---- Places ----------------------------------------------------------------
  // The device finds a function block by its place in the program, not by
  // its number: the records stand in the order of the numbers, the first at
  // place 0. Every link, reference, name, message-text element and data-log
  // item names a function block by its place, so that a diagram whose numbers
  // leave gaps is sent as drawn (without gaps the place is the number - 9000).
  // Whether the program holds the block as a function block's record.
  static bool IsProgramFunctionBlock(const CBlockObj& block);
  // The block's place; for a block the program does not hold as a function
  // block, its number - 9000.
  int Place(const CBlockObj& block) const;
  // The OperandWord of a source block, a function block by its place.
  WORD OperandWord(const CBlockObj& source, bool inverted) const;
  // The record being encoded names the block of reference n (1..4) in a field: the
  // function code's flag byte says so (a reference whose field holds the block's own
  // value, or that the record has no field for, has its bit clear).
  void NoteReferenceWritten(int n) { m_refsWritten |= 1u << (n - 1); }
  // The program's function blocks in the order of their numbers, as the
  // compile found them: their places without another pass over the document.
  void SetProgramFunctionBlocks(const std::vector<CBlockObj*>& byNumber);
  // The document's first data log (null: none), as the compile found it; the
  // settings areas take it without looking for it.
  void SetDataLog(const CBlockDataLog* log) {
    m_pDataLog = log;
    m_bDataLogKnown = true;
  }

  // ---- What the image would not carry as the document holds it ---------------
  // The compile notes what it writes otherwise than a device (and an upload) reads it
  // back: the read-back before a download (read_back.h), which decodes the whole image
  // and compares it with the document, names a link at once, and a record laid out
  // otherwise (or one written over) as the cause of what comes back otherwise.
  // A link that the image does not carry as the document's link names it: a number no
  // block has, a ring of connector pairs, a source the device cannot read (an open
  // connector). The first the compile met; block null when none.
  struct LinkNotCarried {
    const CBlockObj* block = nullptr;   // the block whose input (or data-log pin) it is
    int pin = 0;                        // the input pin
    int link = 0;                       // what the document's link holds
    const CBlockObj* source = nullptr;  // the block it resolves to; null when none
  };
  const LinkNotCarried& FirstLinkNotCarried() const { return m_linkNotCarried; }
  // The function blocks whose record is not laid out as their type's (otherwise than a
  // new block of their type), or written over by a record that ran past its length. In
  // the order of their places.
  const std::vector<CBlockObj*>& RecordsToReadBack() const { return m_readBack; }
  // The program's function blocks in the order of their places, as the compile took them.
  const std::vector<CBlockObj*>& ProgramFunctionBlocks() const { return m_functions; }
  // Whether the record of a function block ran past its length into what follows it.
  bool RanPastItsLength(const CBlockObj& block) const;

  // ---- Buffers ---------------------------------------------------------------
  std::vector<BYTE>& TableImage() { return m_table; }
  std::vector<BYTE>& ProgramArea() { return m_program; }
  std::vector<BYTE>& TableVerify() { return m_tableVerify; }
  std::vector<BYTE>& ProgramVerify() { return m_programVerify; }
  std::vector<BYTE>& TextPages() { return m_pages; }
  std::vector<BYTE>& TextVerify() { return m_pagesVerify; }
  int ProgramAreaSizeBytes() const { return m_nProgramSize; }
  bool IsNewerSeries() const { return m_bNewer; }
  CZaradDoc* Document() const { return m_pDoc; }

 private:
  int CompileFunctionBlock(CBlockObj* block);
  int CompileOperandBlock(CBlockObj* block);
  int CompileInputBlock(CBlockObj* block);
  int CompileBlockRecord(CBlockObj* block);
  int CompileInstruction(CBlockObj* block, int recordOffset);
  // The bytes the block's record takes in the program area: the model's length for the types
  // whose record differs by series, else its own cost word. The block keeps what it holds.
  int RecordLength(const CBlockObj& block) const;
  int WriteOperandArea(CBlockObj* block);
  bool WriteBlockName(CBlockObj* block);
  bool CompileMessageTextArea(CBlockMSGTEXT* block, std::span<BYTE> areaC, int offset);
  bool CompileMessageTextPages(CBlockMSGTEXT* block, int page);
  bool CompileMessageElements(CBlockMSGTEXT* block, BYTE* page, int set);
  bool CompileDataLog(const CBlockDataLog& block, std::span<BYTE> area);
  // The block an element shows: its pointer, else the block of its number.
  CBlockObj* ElementBlock(const CWidget& element) const;

  // The place of a number's block in m_numbered (-1: none), the index built at the first.
  int FindBlockId(int number) const;
  // The OperandWord of a link to source, and whether a device reads it back naming source.
  WORD LinkWord(const CBlockObj& source, bool inverted, bool* carried) const;
  // A link the image does not carry: noted when it is the first.
  void NoteLinkNotCarried(const CBlockObj& block, int pin, const CBlockObj* source);
  // A link that resolves to no source: noted when it names something (a number no block
  // has, a ring of connector pairs), not when it is open or its pairs lead to an open wire.
  void NoteUnresolvedLink(const CBlockObj& block, int pin);

  // ---- Parameter encoders (param_encoders.cpp) --------------------------------
  // Writes the body of a block's record from the writer's position.
  void EncodeBody(CBlockObj* block, CAreaWriter& w);
  // The common slot rules for a slot value: open (52), empty (53) or a source.
  void EncodeCommonSlot(const CBlockObj& block, int slot, CAreaWriter& w);
  void EncodeLogic(CBlockObj* block, CAreaWriter& w);
  void EncodeSpecialTimer(CBlockObj* block, CAreaWriter& w);
  void EncodeWeeklyTimer(CBlockObj* block, CAreaWriter& w);
  void EncodeYearlyTimer(CBlockObj* block, CAreaWriter& w);
  void EncodeAstroClock(CBlockObj* block, CAreaWriter& w);
  void EncodeStopwatch(CBlockObj* block, CAreaWriter& w);
  void EncodeCounter(CBlockObj* block, CAreaWriter& w);
  void EncodeHoursCounter(CBlockObj* block, CAreaWriter& w);
  void EncodeThresholdTrigger(CBlockObj* block, CAreaWriter& w);
  void EncodeRelay(CBlockObj* block, CAreaWriter& w);
  void EncodeMessageText(CBlockObj* block, CAreaWriter& w);
  void EncodeDataFunction(CBlockObj* block, CAreaWriter& w);
  void EncodeAnalogMath(CBlockObj* block, CAreaWriter& w);
  void EncodeAnalogFilter(CBlockObj* block, CAreaWriter& w);
  void EncodeAverage(CBlockObj* block, CAreaWriter& w);
  void EncodeMaxMin(CBlockObj* block, CAreaWriter& w);
  void EncodeAnalogWatchdog(CBlockObj* block, CAreaWriter& w);
  void EncodeAnalogRamp(CBlockObj* block, CAreaWriter& w);
  void EncodePI(CBlockObj* block, CAreaWriter& w);
  void EncodePWM(CBlockObj* block, CAreaWriter& w);
  void EncodeAnalog(CBlockObj* block, CAreaWriter& w);
  void EncodeMathError(CBlockObj* block, CAreaWriter& w);
  void EncodeModbus(CBlockObj* block, CAreaWriter& w);
  void EncodeUdc(CBlockObj* block, CAreaWriter& w);
  void EncodeQuad(CBlockObj* block, CAreaWriter& w);
  void EncodeEncoder(CBlockObj* block, CAreaWriter& w);
  void EncodeWifi(CBlockObj* block, CAreaWriter& w);

  CZaradDoc* m_pDoc;
  bool m_bNewer = false;
  int m_nFilterCount = 0;  // the number the next analog filter receives
  std::vector<BYTE> m_table;
  std::vector<BYTE> m_program;
  std::vector<BYTE> m_tableVerify;
  std::vector<BYTE> m_programVerify;
  int m_nProgramSize = 0;
  std::vector<BYTE> m_pages;
  std::vector<BYTE> m_pagesVerify;
  int m_nPageCount = 0;
  int m_nNamedIndex = 0;    // next free slot of areas A and B
  int m_nMessageIndex = 0;  // message-text blocks compiled so far
  int m_nMessageSlot = 0;   // the slot of the message text being compiled (its record keeps it)
  int m_nRecordOffset = 0;  // where the next record starts in J
  bool m_bFirstRecord = true;
  mutable FlatIdMap<int, IntHash> m_numberIds;  // a number's block in m_numbered
  mutable std::vector<CBlockObj*> m_numbered;
  // The source a connector half of m_numbered leads to (null: none), worked out once (the
  // compile and the read-back each ask for every link): known or not yet, and the source.
  mutable std::vector<std::pair<bool, CBlockObj*>> m_pairSources;
  mutable FlatIdMap<int, IntHash> m_places;  // a function block's number to its place
  mutable bool m_bPlacesBuilt = false;
  LinkNotCarried m_linkNotCarried;
  std::vector<CBlockObj*> m_functions;  // by place
  std::vector<CBlockObj*> m_readBack;   // by place
  std::vector<bool> m_pastItsLength;    // by place: the record ran past its length
  bool m_bPastItsLength = false;        // the last record compiled ran past its length
  unsigned m_refsWritten = 0;           // the references the record being encoded names (bit n - 1)
  const CBlockDataLog* m_pDataLog = nullptr;
  bool m_bDataLogKnown = false;
  mutable bool m_bIndexBuilt = false;
  SYSTEMTIME m_downloadTime;
  bool m_bHasDownloadTime = false;
};
