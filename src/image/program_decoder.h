// CProgramDecoder: the upload side of the program image codec. It rebuilds a
// document from the table image, the program area J and the message-text
// pages that a device gave back: the settings areas first, then one block per
// instruction record of J, the output-like operands of areas E, F, G1, G2 and
// H with the operand blocks they name, the names, the program name and
// password, the high-speed inputs, the parameter references, the data log and
// the message texts; then the layout in columns and the wires.
//
// Every field is read through a bounded reader and checked before it is used.
// A damaged image stops the decode with a sentence for the user (Failed());
// a single link that names nothing valid leaves its pin open instead.
#pragma once

#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "editor/grid_spacing.h"
#include "image/download_image.h"
#include "image/image_decoder.h"
#include "image/record_fields.h"
#include "model/block_obj.h"
#include "platform/composed_text.h"
#include "platform/cstring.h"
#include "platform/types.h"

class CBlockObj;
class CBlockMSGTEXT;
class CZaradDoc;

// Reads little-endian fields from one record or area. A read past the end
// gives zeros and marks the reader failed; the position still advances.
class CAreaReader {
 public:
  CAreaReader(const BYTE* base, size_t size, size_t pos = 0) : m_base(base), m_size(size), m_pos(pos) {}
  int Byte();
  int Word();         // unsigned, low byte first
  int SignedWord();   // the same, taken with its sign
  long long Dword();  // unsigned 32 bits, low byte first
  int SignedDword();  // the same, taken with its sign
  void Skip(size_t n);
  int PeekByte(size_t ahead = 0) const;  // -1 past the end
  size_t Pos() const { return m_pos; }
  bool Ok() const { return m_ok; }

 private:
  bool Fits(size_t n);
  const BYTE* m_base;
  size_t m_size;
  size_t m_pos;
  bool m_ok = true;
};

class CProgramDecoder {
 public:
  CProgramDecoder(const ProgramImage& image, WORD modelCode, CZaradDoc& doc);

  // The whole decode; false with Error() set when the image is damaged.
  bool Run();
  // Without wiring the blocks keep their links but get no wires (timing the
  // decode and layout alone).
  void SetWiring(bool on) { m_bWiring = on; }
  // The read-back before a download: the blocks, their links and values, the message
  // texts and the data log as a device gives them back, without a layout or wires.
  void SetReadBack(bool on) { m_bReadBack = on; }
  // Why the image cannot be decoded, in the interface's language.
  CString Error() const { return m_error.Shown(); }
  // The part of the image that stopped the decode: a record (by its place) or the data log.
  ReadBackFailure::Where FailedIn() const { return m_failedIn; }
  int FailedPlace() const { return m_nFailedPlace; }
  // What the image holds that the diagram could not take (an element, an
  // item, a link or a reference the decode cannot place), one text a part:
  // the diagram is whole without them, but it is not what the device holds.
  const std::vector<CComposedText>& LeftOut() const { return m_leftOut; }
  // The boxes of the blocks' texts, measured once by the layout and used again
  // by the separation of the wires.
  const CDrawnTextBoxes& DrawnTextBoxes() const { return m_drawnTexts; }

 private:
  friend class CRecordDecoder;

  // ---- Steps -------------------------------------------------------------------
  bool CheckSizes();
  void DecodeSettingsAreas();
  bool DecodeDataLog();
  void DecodeOperandArea(const char16_t* area, int type, int first, int count);
  bool DecodeProgram();
  void DecodeHeaderAreas();
  void DecodeInputArea();
  void ResolveReferences();
  void DropDanglingLinks();
  void LayoutBlocks();
  void PlaceSource(CBlockObj* consumer, int pin, int* maxColumn, int* maxRow);
  void ConnectBlocks();

  // ---- Records (param_decoders.cpp) ------------------------------------------------
  // Decodes one record of type `type` at `offset` of J as block 9000 + index.
  bool DecodeRecord(int type, int index, size_t offset, size_t* next);
  // The entry of area A (and of the names in area B) that names each record
  // index, -1 for none; found once for all records.
  void FindNameEntries();
  void DecodeBody(CBlockObj* b, CAreaReader& r, int flagByte);
  // CBlockSREG::FreeRegisterIndex of the document as the records so far left
  // it: the registers in use are counted once and then as each record is decoded.
  int FreeShiftRegister();
  void NoteShiftRegister(const CBlockObj* b);

  // ---- Message texts (msgtext_decoder.cpp) -------------------------------------------
  bool DecodeMessageText(CBlockMSGTEXT* block, int message);
  void DecodeMessageTextArea(CBlockMSGTEXT* block, int message);
  void DecodeMessageTextPage(CBlockMSGTEXT* block, int page);
  void DecodeMessageElements(CBlockMSGTEXT* block, const BYTE* page, int set);
  void ResolveMessageTextReferences();

  // ---- Helpers ---------------------------------------------------------------------
  std::span<const BYTE> Area(const char16_t* name) const;
  CBlockObj* Find(int number) const;
  CBlockObj* Append(CBlockObj* block);  // takes ownership
  void AddSink(CBlockObj* block);
  // The input-pin word rule for one pin of a consumer.
  void DecodePinWord(int word, CBlockObj* consumer, int pin);
  // An operand word's block number and type, or false when it names no valid
  // operand (unknown kind, index outside its range).
  bool OperandOfWord(int word, int* number, int* type) const;
  // The operand block of a number, made when missing.
  CBlockObj* OperandBlock(int number, int type);
  // The block type of a function code's high byte (and, for codes 0..10, its
  // low byte), 0 when none.
  int TypeOfCodeBytes(int b0, int b1) const;
  void Fail(const CComposedText& sentence);
  // Notes a part of the image the diagram does not take.
  void NoteLeftOut(const CComposedText& text) { m_leftOut.push_back(text); }
  // An element of a message text's line left out, and why.
  void NoteElementLeftOut(const CBlockMSGTEXT* block, int set, int line, const CComposedText& why);

  const ProgramImage& m_image;
  CZaradDoc& m_doc;
  WORD m_wModelCode;
  bool m_bNewer;
  CComposedText m_error;
  std::vector<CComposedText> m_leftOut;
  bool m_bFailed = false;
  // The part being decoded (a record's place, -1 none; the data log) and the one that failed.
  int m_nRecordAt = -1;
  bool m_bInDataLog = false;
  ReadBackFailure::Where m_failedIn = ReadBackFailure::kImage;
  int m_nFailedPlace = -1;
  bool m_bWiring = true;
  bool m_bReadBack = false;
  std::vector<CBlockObj*> m_sinks;  // ascending number; not owned
  // By number (every number the decoder gives lies in the table, TableIndex): the
  // first block appended with it, the input pins that a word of the image linked
  // (bit = pin) and whether it stays in the first column of the layout. (Plain: the
  // table grows in one pass.)
  struct Numbered {
    CBlockObj* block;
    unsigned linked;
    bool staysInFirstColumn;
  };
  // A number's entry: the function blocks' first (9000 + place), then the numbers below
  // them (operands, the data log); -1 for any other. The table grows to the entries used.
  static constexpr int kTableFunctionBlocks = 1024;
  static int TableIndex(int n) {
    if (n >= kFirstFunctionBlockNumber && n < kFirstFunctionBlockNumber + kTableFunctionBlocks)
      return n - kFirstFunctionBlockNumber;
    return n >= 0 && n < kFirstFunctionBlockNumber ? kTableFunctionBlocks + n : -1;
  }
  std::vector<Numbered> m_byNumber;
  // The same for a block whose number lies outside the table.
  std::unordered_map<int, CBlockObj*> m_otherNumbers;
  std::unordered_map<const CBlockObj*, unsigned> m_otherLinked;
  // The entry of a block appended, null when its number's entry is another's.
  const Numbered* EntryOf(const CBlockObj* b) const {
    const int at = TableIndex(b->m_nNumber);
    if (at < 0 || at >= static_cast<int>(m_byNumber.size())) return nullptr;
    const Numbered& e = m_byNumber[static_cast<size_t>(at)];
    return e.block == b ? &e : nullptr;
  }
  // The input pins that a word of the image linked, per block (bit = pin).
  unsigned LinkedPins(const CBlockObj* b) const {
    if (const Numbered* e = EntryOf(b)) return e->linked;
    const auto it = m_otherLinked.find(b);
    return it != m_otherLinked.end() ? it->second : 0;
  }
  unsigned& LinkedPinsOf(const CBlockObj* b) {
    if (const Numbered* e = EntryOf(b)) return const_cast<Numbered*>(e)->linked;
    return m_otherLinked[b];
  }
  bool Linked(const CBlockObj* b, int pin) const { return ((LinkedPins(b) >> pin) & 1) != 0; }
  bool StaysInFirstColumn(const CBlockObj* b) const;
  std::vector<CBlockMSGTEXT*> m_messages;
  CDrawnTextBoxes m_drawnTexts;
  bool m_bNameEntries = false;
  struct PlaceStep {
    CBlockObj* consumer;
    int pin;
  };
  std::vector<PlaceStep> m_placeStack;  // PlaceSource's, kept for its next call
  bool m_bRegistersCounted = false;
  unsigned m_usedRegisters = 0;  // bit i: a shift register of the document has index i
  std::vector<int> m_nameEntry;
  std::span<const BYTE> m_names;
  int m_nMessageCount = 0;
  int m_nPageCount = 0;
};
