/*
 * Rebuilds a document from a compiled program image: sizes and series are checked first, then
 * settings, data log, operand areas and function block records become blocks whose input pins hold
 * source numbers. Once the blocks exist, references are turned into pointers and links to absent
 * blocks are dropped; a plain decode then lays the blocks out in columns and, if wiring is on,
 * draws the wires. The steps share a number-to-block table, the sorted list of sinks and the first
 * recorded failure, so their order in Run matters. What cannot be read but does no structural harm
 * is noted as left out instead of failing the decode.
 */
#include "image/image_decoder.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <unordered_set>

#include "blocks/block_draw.h"
#include "blocks/block_factory.h"
#include "blocks/comm_blocks.h"
#include "blocks/data_log_block.h"
#include "blocks/logic_blocks.h"
#include "blocks/operand_blocks.h"
#include "blocks/time_blocks.h"
#include "editor/diagram_editor.h"
#include "editor/grid_spacing.h"
#include "image/image_layout.h"
#include "image/program_decoder.h"
#include "model/block_captions.h"
#include "model/block_codes.h"
#include "model/connect_line_obj.h"
#include "model/connector_pair_index.h"
#include "model/model_table.h"
#include "model/name_tables.h"
#include "model/zarad_doc.h"
#include "msgtext/msg_param_table.h"
#include "msgtext/msg_text_rules.h"
#include "msgtext/msgtext_block.h"
#include "platform/composed_text.h"

namespace {

// Marks a block that has no layout cell yet. Real cells begin at column 1, so the value cannot be
// mistaken for a placed block.
constexpr int kUnplaced = -9999;

// A block as the notes of the decode name it: "B3", an operand ("Q001"), or its caption.
CString PartLabel(const CBlockObj& b) {
  if (b.m_nNumber >= kFirstFunctionBlockNumber)
    return FormatString(u"B%d", b.m_nNumber - kFirstFunctionBlockNumber);
  const CString operand = OperandBlockLabel(b.m_nType, b.m_nNumber);
  return operand.IsEmpty() ? LookupBlockName(g_BlockCaptionMap, static_cast<UINT>(b.m_nType)) : operand;
}

// These are the five types whose areas DecodeOperandArea reads. OperandBlock enters blocks of
// these types in m_sinks, from which LayoutBlocks grows its trees.
bool IsSinkType(int type) {
  return type == kTypeOutput || type == kTypeFlag || type == kTypeAnalogOutput || type == kTypeAnalogFlag ||
         type == kTypeOpenConnector;
}

// Blocks that stay in the first (rightmost) column: the output-like operands
// and the blocks without an output.
bool StaysInFirstColumnOfLayout(const CBlockObj* b) {
  return IsSinkType(b->m_nType) || IsAny<CBlockWIFIOut, CBlockWIFIAOut>(b);
}

}  // namespace

// ---- CAreaReader ---------------------------------------------------------------------

bool CAreaReader::Fits(size_t n) {
  // The position may already lie past the end, so that is tested first: m_size - m_pos would wrap
  // otherwise. A failed read still advances, which keeps later reads failing too. With one byte
  // left, Word() fails and moves beyond it, and a following Byte() gives 0 instead of that stray
  // byte.
  if (m_pos > m_size || n > m_size - m_pos) {
    m_ok = false;
    m_pos += n;
    return false;
  }
  return true;
}

// Past the end the result is 0, which a stored zero also gives; m_ok is what tells the two apart.
int CAreaReader::Byte() {
  if (!Fits(1)) return 0;
  return m_base[m_pos++];
}

int CAreaReader::Word() {
  if (!Fits(2)) return 0;
  const int v = m_base[m_pos] | (m_base[m_pos + 1] << 8);
  m_pos += 2;
  return v;
}

// Narrowing to 16 bits before widening restores the sign: 0xFFF6 gives -10.
int CAreaReader::SignedWord() {
  return static_cast<short>(static_cast<WORD>(Word()));
}

long long CAreaReader::Dword() {
  if (!Fits(4)) return 0;
  const long long v = ReadDwordLE(m_base + m_pos);
  m_pos += 4;
  return v;
}

// Goes through DWORD so that the 32 bits are reinterpreted as they stand: 0xFFFFFFFF gives -1.
int CAreaReader::SignedDword() {
  return static_cast<int>(static_cast<DWORD>(Dword()));
}

// Fits moves the position itself when the bytes are not there, so the move here is made on success
// alone; otherwise a failed skip would count twice.
void CAreaReader::Skip(size_t n) {
  Fits(n);
  if (m_ok) m_pos += n;
}

// Looks ahead without moving the position or touching m_ok. The end is reported as -1, which no
// byte can equal.
int CAreaReader::PeekByte(size_t ahead) const {
  const size_t at = m_pos + ahead;
  return at < m_size ? m_base[at] : -1;
}

// ---- CProgramDecoder -------------------------------------------------------------------

CProgramDecoder::CProgramDecoder(const ProgramImage& image, WORD modelCode, CZaradDoc& doc)
    : m_image(image), m_doc(doc), m_wModelCode(modelCode), m_bNewer(IsNewerImageSeries(modelCode)) {}

// The first failure wins: a later call changes neither the sentence nor the place. The kind is
// taken from the decoder's state at that moment, so callers set m_bInDataLog or m_nRecordAt before
// they call.
void CProgramDecoder::Fail(const CComposedText& sentence) {
  if (!m_bFailed) {
    m_error = sentence;
    m_failedIn = m_bInDataLog       ? ReadBackFailure::kDataLog
                 : m_nRecordAt >= 0 ? ReadBackFailure::kRecord
                                    : ReadBackFailure::kImage;
    m_nFailedPlace = m_nRecordAt;
  }
  m_bFailed = true;
}

// The span is clipped to the buffer and is empty for an unknown name or an offset beyond the end.
// Several callers index the result directly, so CheckSizes has to pass before they run.
std::span<const BYTE> CProgramDecoder::Area(const char16_t* name) const {
  const ImageAreaRow* row = FindImageAreaRow(name);
  if (row == nullptr) return {};
  const std::vector<BYTE>& buffer = row->nBuffer == kImageBufferTable ? m_image.table : m_image.program;
  const size_t offset = static_cast<size_t>(row->nOffset);
  if (offset >= buffer.size()) return {};
  return {buffer.data() + offset, std::min(static_cast<size_t>(row->nSize), buffer.size() - offset)};
}

// Numbers with a table index are looked up in m_byNumber, which grows on demand, so an index past
// its end means that no such block exists yet. Other numbers go to the map.
CBlockObj* CProgramDecoder::Find(int number) const {
  const int at = TableIndex(number);
  if (at >= 0)
    return at < static_cast<int>(m_byNumber.size()) ? m_byNumber[static_cast<size_t>(at)].block : nullptr;
  if (m_otherNumbers.empty()) return nullptr;
  const auto it = m_otherNumbers.find(number);
  return it != m_otherNumbers.end() ? it->second : nullptr;
}

// The document takes ownership and the returned pointer merely refers to the block. m_nNumber must
// be set beforehand, because the block is filed under it here. If two blocks share a number, both
// join the document but lookups keep finding the first.
CBlockObj* CProgramDecoder::Append(CBlockObj* block) {
  if (block == nullptr) return nullptr;
  CBlockObj* added = m_doc.m_blocks.AddTail(std::unique_ptr<CBlockObj>(block));
  const int at = TableIndex(added->m_nNumber);
  if (at < 0) {
    m_otherNumbers.emplace(added->m_nNumber, added);
    return added;
  }
  // Growing the vector may move its entries, so a pointer or reference to a Numbered must not be
  // held across an Append.
  if (at >= static_cast<int>(m_byNumber.size())) m_byNumber.resize(static_cast<size_t>(at) + 1);
  Numbered& e = m_byNumber[static_cast<size_t>(at)];
  if (e.block == nullptr) e = Numbered{added, 0, StaysInFirstColumnOfLayout(added)};
  return added;
}

// Uses the answer cached by Append where the block has a table entry, and works it out from the
// type otherwise.
bool CProgramDecoder::StaysInFirstColumn(const CBlockObj* b) const {
  const Numbered* e = EntryOf(b);
  return e ? e->staysInFirstColumn : StaysInFirstColumnOfLayout(b);
}

// Keeps m_sinks in ascending number order whatever order the areas are decoded in, so the layout's
// rows follow the numbers. Sinks of equal number stay in order of arrival.
void CProgramDecoder::AddSink(CBlockObj* block) {
  const auto at =
      std::upper_bound(m_sinks.begin(), m_sinks.end(), block,
                       [](const CBlockObj* a, const CBlockObj* b) { return a->m_nNumber < b->m_nNumber; });
  m_sinks.insert(at, block);
}

// A top nibble of 7 names a function block, which DecodePinWord handles itself; such a word is
// refused here before the operand rules see it.
bool CProgramDecoder::OperandOfWord(int word, int* number, int* type) const {
  return ((word >> 12) & 0xF) != 7 && ::OperandOfWord(word, m_bNewer, number, type);
}

// Finds the operand's block or creates it on first mention, so an operand used by several pins has
// one block. Null means that the number already belongs to a block of another type, or that no
// block could be created. Sinks are registered on creation, which enters each of them once.
CBlockObj* CProgramDecoder::OperandBlock(int number, int type) {
  if (CBlockObj* existing = Find(number)) return existing->m_nType == type ? existing : nullptr;
  CBlockObj* block = CreateBlockOfType(type, BlockContext::For(&m_doc));
  if (block == nullptr) return nullptr;
  block->m_nNumber = number;
  // The index within the operand's range.
  int first = 0;
  int count = 0;
  if (OperandNumberRange(type, &first, &count)) block->m_nOperand = number - first;
  Append(block);
  if (IsSinkType(type)) AddSink(block);
  return block;
}

// Records a link as a number, not a pointer, since the function block it names may not be decoded
// yet; DropDanglingLinks later removes numbers that match no block. For example, 0x7003 has top
// nibble 7 and low ten bits 3, so the pin's source becomes B3.
void CProgramDecoder::DecodePinWord(int word, CBlockObj* consumer, int pin) {
  if (pin < 0 || pin >= consumer->InputPinCount()) return;
  // The open pin has to be recognised before the inversion test: 0xFFFF has every bit set and
  // would otherwise mark the pin as inverted.
  if (word == 0xFFFF) return;
  if (word == kOpenInvertedPin) {
    consumer->m_bInvert[pin] = 1;
    return;
  }
  if ((word & kOperandInverted) != 0) consumer->m_bInvert[pin] = 1;
  int number = 0;
  if (((word >> 12) & 0xF) == 7) {
    number = kFirstFunctionBlockNumber + (word & 0x3FF);
  } else {
    int type = 0;
    if (!OperandOfWord(word, &number, &type)) {
      // Names nothing: the pin stays open.
      NoteLeftOut(
          TableText(u"%ls: its input %d names no operand the program knows (%04X); the input was left "
                    u"open.",
                    AsIs(PartLabel(*consumer)), pin + 1, static_cast<unsigned>(word)));
      return;
    }
    CBlockObj* source = OperandBlock(number, type);
    if (source == nullptr) return;
    // An operand keeps one consumer number here, so when it feeds several pins the last one
    // decoded remains.
    source->m_nSource[kFirstOutputPin] = consumer->m_nNumber;
  }
  consumer->m_nSource[pin] = number;
  // The pin's bit, not the number in m_nSource, is what later steps test through Linked. It is set
  // after OperandBlock has run, because that call may enlarge the table holding the bits.
  LinkedPinsOf(consumer) |= 1u << pin;
  if (consumer->m_nFirstLinkedPin < 0 || pin < consumer->m_nFirstLinkedPin) consumer->m_nFirstLinkedPin = pin;
}

// Finds the block type for the two code bytes of a record, or 0 when there is none. Depending on
// the first byte, the second is either part of the code or replaced by a fixed value: 02 05 looks
// up 0x0205, while 29 with any second byte looks up 0x29C0 and 30 looks up 0x3040.
int CProgramDecoder::TypeOfCodeBytes(int b0, int b1) const {
  // Every function code with the first type that has it, in the order of the codes.
  static const std::vector<std::pair<int, int>> kTypes = [] {
    std::vector<std::pair<int, int>> types;
    for (int t = kFirstLogicType; t <= kLastMathType; ++t) {
      if (CodeGroupOf(t) == CodeGroup::kNone) continue;
      if (const WORD code = TypeCodeOf(t)) types.emplace_back(code, t);
    }
    // The sort must be stable: types sharing a code stay in ascending order, and lower_bound then
    // lands on the lowest of them.
    std::stable_sort(
        types.begin(), types.end(),
        [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; });
    return types;
  }();
  int key = 0;
  if (b0 <= 10)
    key = b0 * 256 + b1;
  else if (b0 == 0x23 || b0 == 0x25 || b0 == 0x38 || b0 == 0x3B || b0 == 0x3C || b0 == 0x47)
    key = b0 * 256;
  else if (b0 == 0x29 || b0 == 0x43)
    key = b0 * 256 + 0xC0;
  else
    key = b0 * 256 + 0x40;
  const auto found = std::lower_bound(kTypes.begin(), kTypes.end(), key,
                                      [](const std::pair<int, int>& e, int k) { return e.first < k; });
  return found != kTypes.end() && found->first == key ? found->second : 0;
}

// ---- Sizes ---------------------------------------------------------------------------------

bool CProgramDecoder::CheckSizes() {
  // Comes first because the areas read from the table image, the model code below among them,
  // assume the full size.
  if (m_image.table.size() != static_cast<size_t>(kTableImageSize)) {
    Fail(TableText(u"The program read from the device is damaged: its table image has the wrong size."));
    return false;
  }
  // An empty program area passes, being a multiple of any step; the same holds for the pages
  // below.
  const size_t program = m_image.program.size();
  if (program > static_cast<size_t>(kProgramAreaMax) || program % kProgramAreaStep != 0) {
    Fail(TableText(u"The program read from the device is damaged: its program area has the wrong size."));
    return false;
  }
  const size_t pages = m_image.pages.size();
  if (pages % kTextPageSize != 0 || pages / kTextPageSize > static_cast<size_t>(kMaxTextPages)) {
    Fail(TableText(u"The program read from the device is damaged: its message texts have the wrong size."));
    return false;
  }
  m_nPageCount = static_cast<int>(pages / kTextPageSize);
  const std::span<const BYTE> m1 = Area(u"M1");
  const int model = ReadWordLE(m1.data());
  // The series are compared, not the exact codes, so another model of the same series is accepted.
  // DecodeSettingsAreas then gives the document the image's own code.
  if (SeriesOf(model) != SeriesOf(m_wModelCode)) {
    Fail(TableText(u"The program read from the device is damaged: it was made for another device series."));
    return false;
  }
  return true;
}

// ---- Settings areas ------------------------------------------------------------------------------

void CProgramDecoder::DecodeSettingsAreas() {
  CZaradDoc& doc = m_doc;
  // Each call starts a new reader at the beginning of the area. A single word can be read from the
  // temporary, but an area of several values needs a named reader to keep its position.
  const auto reader = [this](const char16_t* name) {
    const std::span<const BYTE> a = Area(name);
    return CAreaReader(a.data(), a.size());
  };
  const std::span<const BYTE> lc = Area(u"LC");
  if (lc[kLcHasLogo] != 0) {
    doc.m_bHasLogoImage = 1;
    doc.m_pLogoImage = std::make_unique<BYTE[]>(kLogoImageSize);
    std::copy(lc.begin() + kLcLogo, lc.begin() + kLcLogo + kLogoImageSize, doc.m_pLogoImage.get());
  }

  CAreaReader cm = reader(u"CM");
  for (ComPortSettings& port : doc.m_ports) {
    // All 11 words are taken before any is used, so the next port starts at its own words. Field 0
    // is word 0, except that it becomes 2 when word 2 is 0. Fields 1 to 3 take the words of the
    // same index and fields 5 to 11 take words 4 to 10; field 4 has no word and keeps its value.
    int words[11];
    for (int& w : words) w = cm.Word();
    *port.Field(0) = words[2] == 0 ? 2 : words[0];
    for (int f = 1; f <= 3; ++f) *port.Field(f) = words[f];
    for (int f = 5; f <= 11; ++f) *port.Field(f) = words[f - 1];
  }
  doc.m_bCopyProtect = reader(u"PR").Word();
  CAreaReader rd = reader(u"RD");
  doc.m_nRedundancy = rd.Word();
  // The low word is stored first and read in its own statement, because the order in which the
  // operands of | are evaluated is not fixed. Low 1 and high 2 give 0x00020001, or 131073.
  const int low = rd.Word();
  doc.m_nSyncTime = static_cast<int>(static_cast<DWORD>(low) | (static_cast<DWORD>(rd.Word()) << 16));
  doc.m_nTempHigh = reader(u"HT").SignedWord();
  doc.m_nTempLow = reader(u"LT").SignedWord();
  doc.m_wModelCode = static_cast<WORD>(reader(u"M1").Word());
  doc.m_wModelAux1 = static_cast<WORD>(reader(u"M2").Word());
  doc.m_wFirmware = static_cast<WORD>(reader(u"V1").Word());
  doc.m_wModelAux2 = static_cast<WORD>(reader(u"V2").Word());
  CString name;
  // A code without a known model leaves the name the document already had.
  if (GetModelName(doc.m_wModelCode, &name, nullptr) >= 0) doc.m_strModelName = name;
  // What follows belongs to the newer series. For an older one these document fields keep their
  // earlier values.
  if (!m_bNewer) return;

  CAreaReader c = reader(u"C");
  const int filterMs = c.Word();
  const int filters = static_cast<int>(std::size(kAiFilterMs));
  doc.m_nAiFilter = filters;  // another time: the choice after the listed ones
  for (int i = 0; i < filters; ++i)
    if (filterMs == kAiFilterMs[i]) doc.m_nAiFilter = i;
  doc.m_nTickerCharMs = c.Word();
  // Derived from the time per character, not read from the area.
  doc.m_nTickerLineMs = doc.m_nTickerCharMs * kTickerLinePerChar;
  doc.m_nCharSet1 = c.Word();
  doc.m_nCharSet2 = c.Word();
  doc.m_nDefaultCharSet = c.Word();
  doc.m_bKeepOutputs = reader(u"KV").Word();
  // Always the device's 32 entries, whatever the lists held before.
  CAreaReader qt = reader(u"QT");
  doc.m_aqRangeType.assign(kAnalogOutputCount, 0);
  for (BYTE& t : doc.m_aqRangeType) t = static_cast<BYTE>(qt.Byte());
  CAreaReader fv = reader(u"FV");
  doc.m_aqFixedValue.assign(kAnalogOutputCount, 0.0);
  for (double& v : doc.m_aqFixedValue) v = FromHundredths(fv.Word());
  const std::span<const BYTE> rv = Area(u"RV");
  doc.m_nLanguage = rv[6];
  doc.m_nLogoTime = rv[7];
  // Undoes a stored value of 32 + 3 * contrast: 62 gives 10. The division drops a remainder, so 64
  // gives 10 as well, and a byte below 32 gives zero or a negative contrast.
  doc.m_nContrast = (static_cast<int>(rv[8]) - 32) / 3;
  doc.m_nBacklight = rv[9];
  doc.m_nAiRangeType0 = rv[16];
  doc.m_nAiRangeType1 = rv[17];
}

bool CProgramDecoder::DecodeDataLog() {
  if (!m_bNewer) return true;
  const std::span<const BYTE> dl = Area(u"DL");
  // 0xFFFF in the second word means that the program has no data log. That is a valid image, so
  // the result is true and no block is made.
  if (ReadWordLE(dl.data() + 2) == 0xFFFF) return true;
  auto* log = dynamic_cast<CBlockDataLog*>(CreateBlockOfType(kTypeDataLog, BlockContext::For(&m_doc)));
  if (log == nullptr) return true;
  // The number is set before Append files the block under it. The data log does not pass through
  // OperandBlock, so it has to be added to the sinks here.
  log->m_nNumber = kDataLogNumber;
  Append(log);
  AddSink(log);
  CAreaReader r(dl.data(), dl.size());
  // The loop stops one pin short: the last input has no word in the area, and reading one would
  // shift the parameter and the count that follow.
  for (int pin = 0; pin + 1 < log->InputPinCount(); ++pin) DecodePinWord(r.Word(), log, pin);
  log->m_nParam2 = r.Word();
  const int count = r.Word();
  // The count is checked before the list is sized by it. The flag is raised just around Fail so
  // that the failure is filed under the data log.
  if (count > kMaxDataLogItems) {
    m_bInDataLog = true;
    Fail(TableText(u"The program read from the device is damaged: its data log holds too many items."));
    m_bInDataLog = false;
    return false;
  }
  // These ten bytes lie between the count and the first item; without the skip every item would be
  // read from the wrong place.
  r.Skip(10);
  log->m_items.assign(static_cast<size_t>(count), DataLogItem{});
  log->m_nParam10 = count;
  int itemNumber = 0;
  for (DataLogItem& item : log->m_items) {
    // An item is two words: the low byte of the first is its kind, and the meaning of the second
    // depends on that. Both are read before any check, so an item left empty does not shift the
    // ones after it.
    const int first = r.Word();
    const int b = r.Word();
    const int kind = first & 0xFF;
    ++itemNumber;
    // An item the program cannot read stays in the list, empty.
    const auto leftEmpty = [&] {
      NoteLeftOut(
          TableText(u"Data log item %d names nothing the program knows (kind %d, %d); it was left "
                    u"empty.",
                    itemNumber, kind, b));
    };
    // Each item as its page writes it for what it records.
    if (kind == 7) {
      // The item holds one code byte, in the high half of its first word, so 0 stands in for the
      // second.
      const int type = TypeOfCodeBytes(first >> 8, 0);
      // The low 12 bits are the block index and the top four the parameter's position: 0x2005 is
      // parameter 2 of B5.
      const int index = b & 0xFFF;
      if (type == 0 || index >= kMaxFunctionBlocks) {
        leftEmpty();
        continue;
      }
      const int param = (b >> 12) & 0xF;
      item.m_nOperand = kFirstFunctionBlockNumber + index;
      item.m_nParamIndex = param;
      item.m_strOperand = CBlockDataLog::BlockItemText(item.m_nOperand, type);
      const std::vector<int> recordable = GetMsgRecordableParams(type);
      // A position beyond the recordable parameters leaves the name empty, but the item keeps its
      // block and its position.
      if (param < static_cast<int>(recordable.size()))
        item.m_strParameter = GetMsgParamName(recordable[static_cast<size_t>(param)]);
      continue;
    }
    // The data log's operand kinds: 0 I, 5 Q, 6 M, 8 AI, 9 AQ, 10 AM.
    static constexpr std::pair<int, int> kKinds[] = {
        {0, kFirstInputOperand},       {5, kFirstOutputOperand},       {6, kFirstFlagOperand},
        {8, kFirstAnalogInputOperand}, {9, kFirstAnalogOutputOperand}, {10, kFirstAnalogFlagOperand}};
    const auto found = std::find_if(std::begin(kKinds), std::end(kKinds),
                                    [kind](const std::pair<int, int>& k) { return k.first == kind; });
    // (An index past its kind's operands names none: no text.)
    const CString text =
        found != std::end(kKinds) ? CBlockDataLog::OperandItemText(found->second + b) : CString();
    // Covers both an unknown kind and an index outside the kind's operands.
    if (text.IsEmpty()) {
      leftEmpty();
      continue;
    }
    item.m_nOperand = found->second + b;
    item.m_strOperand = text;
  }
  return true;
}

// ---- Operand areas ------------------------------------------------------------------------------

void CProgramDecoder::DecodeOperandArea(const char16_t* name, int type, int first, int count) {
  // Word k is the input of operand first + k, and 0xFFFF there means that the operand is not used,
  // so no block is made for it.
  const std::span<const BYTE> area = Area(name);
  for (int k = 0; k < count && static_cast<size_t>(2 * k + 1) < area.size(); ++k) {
    const int word = ReadWordLE(area.data() + 2 * k);
    // Tested on the word as stored: once the inversion bit is cleared below, 0xFFFF would no
    // longer be recognised as open by DecodePinWord.
    if (word == 0xFFFF) continue;
    CBlockObj* element = OperandBlock(first + k, type);
    if (element == nullptr) continue;
    // The inversion bit is not kept for output elements.
    DecodePinWord(word & ~kOperandInverted, element, 0);
  }
}

// ---- Program area J -----------------------------------------------------------------------------

bool CProgramDecoder::DecodeProgram() {
  // The records follow one another without an index: a record's position in the sequence is its
  // block number, and where the next one starts is known only after DecodeRecord has read the
  // current one. The pair FF FF ends the list, as does the end of the area.
  const std::vector<BYTE>& j = m_image.program;
  size_t at = 0;
  int index = 0;
  while (at + 2 <= j.size()) {
    const int b0 = j[at];
    const int b1 = j[at + 1];
    if (b0 == 0xFF && b1 == 0xFF) break;
    const int type = TypeOfCodeBytes(b0, b1);
    // Set before anything can fail, so that Fail files the failure under this record.
    m_nRecordAt = index;
    if (type == 0) {
      Fail(TableText(
          u"The program read from the device is damaged: an unknown instruction (code %02X%02X) at byte %d.",
          b0, b1, static_cast<int>(at)));
      return false;
    }
    if (index >= kMaxFunctionBlocks) {
      Fail(TableText(
          u"The program read from the device is damaged: it holds more than 1024 function blocks."));
      return false;
    }
    size_t next = 0;
    if (!DecodeRecord(type, index, at, &next)) return false;
    at = next;
    ++index;
  }
  m_nRecordAt = index;
  // One byte is left over, too few for a code. The FF FF ending cannot lead here, as it needs two
  // bytes at this position.
  if (at + 1 == j.size()) {
    Fail(TableText(u"The program read from the device is damaged: its last instruction is cut off."));
    return false;
  }
  // Back outside the records: a failure in a later step counts as one of the image as a whole.
  m_nRecordAt = -1;
  return true;
}

void CProgramDecoder::DecodeHeaderAreas() {
  // The text ends at the first 0xFF or 0 byte, or at the end of the area, and every byte becomes
  // one character.
  const auto text = [this](const char16_t* name) {
    CString s;
    for (BYTE b : Area(name)) {
      if (b == 0xFF || b == 0) break;
      s += static_cast<char16_t>(b);
    }
    return s;
  };
  m_doc.m_strProgramName = text(u"K");
  m_doc.m_strPassword = text(u"L");
}

void CProgramDecoder::DecodeInputArea() {
  const std::span<const BYTE> pw = Area(u"PW");
  // A high-speed input is kept by the image even when it feeds nothing.
  for (size_t k = 0; k < pw.size() && k < static_cast<size_t>(kInputOperandCount); ++k) {
    if (pw[k] == 1) OperandBlock(kFirstInputOperand + static_cast<int>(k), kTypeInput);
  }
  // Runs after the loop above so that the inputs just created are covered too. The byte is copied
  // as it stands into inputs that already existed because a pin names them, including values other
  // than 1.
  for (CBlockObj* b : m_doc.m_blocks) {
    auto* input = IsAny<CBlockIn>(b) ? static_cast<CBlockIn*>(b) : nullptr;
    const int at = b->m_nNumber - kFirstInputOperand;
    if (input != nullptr && b->m_nType == kTypeInput && at >= 0 && static_cast<size_t>(at) < pw.size())
      input->m_bHighSpeed = pw[static_cast<size_t>(at)];
  }
}

// Needs the complete set of blocks, since a record may refer to one that comes later in the
// program area.
void CProgramDecoder::ResolveReferences() {
  for (CBlockObj* b : m_doc.m_blocks) {
    if (IsAny<CBlockLogic>(b)) continue;
    if (IsAny<CBlockDataLog>(b)) {
      auto* log = static_cast<CBlockDataLog*>(b);
      int itemNumber = 0;
      for (DataLogItem& item : log->m_items) {
        ++itemNumber;
        // Items that name a block begin with B; for the others m_pBlock is null and nothing is
        // noted.
        const bool named = item.m_strOperand.GetLength() > 0 && item.m_strOperand[0] == u'B';
        item.m_pBlock = named ? Find(item.m_nOperand) : nullptr;
        if (named && item.m_pBlock == nullptr) {
          NoteLeftOut(
              TableText(u"Data log item %d names B%d, which the program read from the device does not "
                        u"hold; the item stays in the data log, naming no block.",
                        itemNumber, item.m_nOperand - kFirstFunctionBlockNumber));
        }
      }
      continue;
    }
    if (CZaradDoc::GetTypeClass(static_cast<UINT>(b->m_nType)) != 2) continue;
    for (int k = 0; k < kRefCount; ++k) {
      if (b->m_bUseRef[k] == 0) continue;
      CBlockObj* ref = Find(b->m_nRefNumber[k]);
      // Only function blocks serve as references.
      if (ref != nullptr && CZaradDoc::GetTypeClass(static_cast<UINT>(ref->m_nType)) != 2) ref = nullptr;
      b->m_pRef[k] = ref;
      // (The read-back names the number a reference to no function block holds.)
      if (ref == nullptr && !m_bReadBack) {
        const int n = b->m_nRefNumber[k];
        const CString named = n >= kFirstFunctionBlockNumber
                                  ? FormatString(u"B%d", n - kFirstFunctionBlockNumber)
                                  : FormatString(u"%d", n);
        NoteLeftOut(
            TableText(u"%ls: its parameter reference %d names %ls, which is no function block of the "
                      u"program read from the device; the reference was left out.",
                      AsIs(PartLabel(*b)), k + 1, AsIs(named)));
        b->m_nRefNumber[k] = -1;
      }
    }
    // The box that stands for the standard pre-warning is kept as the values it stands for.
    if (b->m_nType == kTypeSLS || b->m_nType == kTypeMFS) b->m_nParam18 = PreWarningIsStandard(*b) ? 1 : 0;
  }
}

// A link to a record that J does not hold leaves the pin open.
void CProgramDecoder::DropDanglingLinks() {
  // Must run before the layout and the wiring, which follow the links by number. The first linked
  // pin is worked out anew because the dropped link may have been the first: with pins 0 and 2
  // linked and pin 0 dangling, it becomes 2.
  for (CBlockObj* b : m_doc.m_blocks) {
    b->m_nFirstLinkedPin = -1;
    for (int pin = 0; pin < b->InputPinCount(); ++pin) {
      if (!Linked(b, pin)) continue;
      if (Find(b->m_nSource[pin]) == nullptr) {
        NoteLeftOut(
            TableText(u"%ls: its input %d names B%d, which the program read from the device does not "
                      u"hold; the input was left open.",
                      AsIs(PartLabel(*b)), pin + 1, b->m_nSource[pin] - kFirstFunctionBlockNumber));
        b->m_nSource[pin] = LINK_OPEN;
        LinkedPinsOf(b) &= ~(1u << pin);
        continue;
      }
      if (b->m_nFirstLinkedPin < 0) b->m_nFirstLinkedPin = pin;
    }
  }
}

// ---- Layout ------------------------------------------------------------------------------------------

void CProgramDecoder::PlaceSource(CBlockObj* consumer, int pin, int* maxColumn, int* maxRow) {
  // An explicit stack (kept from call to call): a long chain of first inputs
  // cannot exhaust the call stack.
  std::vector<PlaceStep>& stack = m_placeStack;
  stack.assign(1, PlaceStep{consumer, pin});
  // Walks depth first from one pin towards the inputs. A feedback loop ends the walk, because a
  // block that already has a cell is passed over.
  while (!stack.empty()) {
    const PlaceStep s = stack.back();
    stack.pop_back();
    CBlockObj* c = s.consumer;
    if (c->m_nFirstLinkedPin < 0) continue;
    CBlockObj* source = Find(c->m_nSource[s.pin]);
    // A sink that also feeds another block keeps its place in the first column and is not drawn
    // into its consumer's tree.
    if (source == nullptr || StaysInFirstColumn(source)) continue;
    if (source->m_ptLayout.x != kUnplaced) continue;  // placed already: it stays
    // The source of the first linked pin continues on its consumer's row, and those of the other
    // pins open new rows. With a consumer at column 1, row 1 and pins 0 and 1 linked to single
    // blocks, the sources land in column 2 at rows 1 and 2.
    const int row = s.pin == c->m_nFirstLinkedPin ? c->m_ptLayout.y : ++*maxRow;
    source->m_ptLayout = CPoint(c->m_ptLayout.x + 1, row);
    *maxColumn = std::max(*maxColumn, source->m_ptLayout.x);
    if (source->m_nFirstLinkedPin < 0) continue;
    // The first linked pin is placed first: push the later pins below it.
    for (int p = source->InputPinCount() - 1; p > source->m_nFirstLinkedPin; --p) {
      if (Linked(source, p)) stack.push_back({source, p});
    }
    stack.push_back({source, source->m_nFirstLinkedPin});
  }
}

void CProgramDecoder::LayoutBlocks() {
  // Clears the cells first, as PlaceSource takes any other column to mean that the block is
  // placed. Each sink then opens a row below everything placed so far, and its tree is finished
  // before the next sink starts.
  for (CBlockObj* b : m_doc.m_blocks) b->m_ptLayout = CPoint(kUnplaced, kUnplaced);
  int maxColumn = 1;
  int maxRow = 0;
  std::vector<int> firstRows;  // where each tree begins
  for (CBlockObj* sink : m_sinks) {
    sink->m_ptLayout = CPoint(1, ++maxRow);
    firstRows.push_back(maxRow);
    if (sink->m_nFirstLinkedPin < 0) continue;
    for (int pin = sink->m_nFirstLinkedPin; pin < sink->InputPinCount(); ++pin) {
      if (Linked(sink, pin)) PlaceSource(sink, pin, &maxColumn, &maxRow);
    }
  }
  // Blocks that no sink reaches: those whose output feeds nothing placed
  // start trees of their own in the first column, below the rest; then any
  // block left (a loop that feeds only itself) starts one too.
  std::vector<char> feedsNumbered(m_byNumber.size(), 0);
  std::unordered_set<const CBlockObj*> feedsOther;
  const auto markFeeds = [&](const CBlockObj* consumer, unsigned pins) {
    for (int pin = 0; pin < kMaxInputPins; ++pin) {
      if (((pins >> pin) & 1) == 0) continue;
      // Every linked pin finds its source here, because DropDanglingLinks has already cleared the
      // links that lead nowhere.
      const CBlockObj* source = Find(consumer->m_nSource[pin]);
      if (const Numbered* e = source ? EntryOf(source) : nullptr)
        feedsNumbered[static_cast<size_t>(e - m_byNumber.data())] = 1;
      else
        feedsOther.insert(source);
    }
  };
  for (const Numbered& e : m_byNumber)
    if (e.linked != 0) markFeeds(e.block, e.linked);
  for (const auto& [consumer, pins] : m_otherLinked) markFeeds(consumer, pins);
  const auto feeds = [&](const CBlockObj* b) {
    if (const Numbered* e = EntryOf(b)) return feedsNumbered[static_cast<size_t>(e - m_byNumber.data())] != 0;
    return feedsOther.count(b) != 0;
  };
  // Pass 0 starts trees at unplaced blocks that feed no pin, so their sources fall in behind them.
  // Pass 1 takes what remains: if B3 and B4 feed just each other, neither qualifies in pass 0, and
  // the one earlier in the document starts the tree and places the other.
  for (int pass = 0; pass < 2; ++pass) {
    for (CBlockObj* b : m_doc.m_blocks) {
      if (b->m_ptLayout.x != kUnplaced || (pass == 0 && feeds(b))) continue;
      b->m_ptLayout = CPoint(1, ++maxRow);
      firstRows.push_back(maxRow);
      if (b->m_nFirstLinkedPin < 0) continue;
      for (int pin = b->m_nFirstLinkedPin; pin < b->InputPinCount(); ++pin) {
        if (Linked(b, pin)) PlaceSource(b, pin, &maxColumn, &maxRow);
      }
    }
  }
  // The pitches are the least: columns and rows part further where texts need it.
  std::vector<std::pair<CBlockObj*, CPoint>> cells;
  cells.reserve(static_cast<size_t>(m_doc.m_blocks.GetCount()));
  for (CBlockObj* b : m_doc.m_blocks) cells.emplace_back(b, b->m_ptLayout);
  CDiagramEditor view(&m_doc);
  // The boxes collected during placement are kept in the member, because ConnectBlocks and
  // KeepInsideThePages use them afterwards.
  m_drawnTexts.Clear();
  PlaceGridCellsOnPages(m_doc, cells, maxColumn, &view, &m_drawnTexts, firstRows);
}

// ---- Wires ----------------------------------------------------------------------------------------------

void CProgramDecoder::ConnectBlocks() {
  CDiagramEditor editor(&m_doc);
  editor.SetAutoSnapshot(false);
  editor.SetDrawnTextBoxes(&m_drawnTexts);
  // Each (block, pin) is wired once, in document order: no walk, no recursion.
  const std::vector<CBlockObj*> blocks(m_doc.m_blocks.begin(), m_doc.m_blocks.end());
  editor.RunBatch([&] {
    for (CBlockObj* b : blocks) {
      for (int pin = 0; pin < b->InputPinCount(); ++pin) {
        if (!Linked(b, pin)) continue;
        CBlockObj* source = Find(b->m_nSource[pin]);
        // The source is looked up before its number is cleared. Clearing comes first in either
        // case, so a pin that gets no wire is left open and holds no stale number.
        b->m_nSource[pin] = LINK_OPEN;
        // The device ran this link as it stands (feedback loops and mixed signal
        // kinds included): the wire is forced; a pin the block does not draw stays open.
        const int type = b->m_nPinType[pin];
        if (source != nullptr && type != PIN_NONE && type != PIN_PARAM)
          editor.ConnectBlockPins(source, kFirstOutputPin, b, pin, true);
      }
    }
    // Comes after the loop, since crossings can be judged once all the wires are there.
    editor.SeparateCrossingConnections(true);
  });
}

// ---- The whole decode ----------------------------------------------------------------------------------

namespace {

// The halves that the separation set beside a top-row block draw their labels above
// it: when anything reaches over the page's top or left edge, the whole drawing
// moves right and down by as much (wires with their blocks), and the pages grow to
// hold it. The blocks the layout measured are not drawn again (kept): their
// drawings moved with them; the halves the separation made are.
void KeepInsideThePages(CZaradDoc& doc, const CDrawnTextBoxes& kept) {
  if (doc.m_blocks.IsEmpty()) return;
  CDiagramEditor view(&doc);
  // Each connector half's label names the block at the other end of its pair.
  CConnectorPairLoan pairs(doc);
  CRect reach;
  bool first = true;
  for (CBlockObj* b : doc.m_blocks) {
    CRect drawn;
    if (!kept.FindExtent(*b, &drawn)) drawn = DrawnExtent(*b, &view);
    reach = first ? drawn
                  : CRect(std::min(reach.left, drawn.left), std::min(reach.top, drawn.top),
                          std::max(reach.right, drawn.right), std::max(reach.bottom, drawn.bottom));
    first = false;
  }
  // Only an overhang to the left or top counts: a reach starting at -12 across and 5 down gives a
  // shift of 12 and 0.
  const CSize shift(std::max(0, -reach.left), std::max(0, -reach.top));
  if (shift.cx == 0 && shift.cy == 0) return;
  // The drag start moves along with the position so that the two stay in step.
  for (CBlockObj* b : doc.m_blocks) {
    b->m_ptPos += shift;
    b->m_ptDragStart += shift;
  }
  for (CConnectLineObj* w : doc.m_connections) {
    w->m_ptStart += shift;
    w->m_ptEnd += shift;
    for (CPoint& p : w->m_points) p += shift;
    // kNoJunction marks an unused entry; shifting it would turn it into a real point.
    for (CPoint& j : w->m_junctions)
      if (j != kNoJunction) j += shift;
  }
  doc.GrowPagesToHold(CSize(reach.right + shift.cx, reach.bottom + shift.cy));
}

}  // namespace

// The order carries the dependencies: sizes before any area, the program area before the
// references into it, dropped links before the layout, and the layout before the wires. A false
// result may leave the document partly filled; the callers decide what becomes of it.
bool CProgramDecoder::Run() {
  if (!CheckSizes()) return false;
  m_doc.m_wModelCode = m_wModelCode;
  DecodeSettingsAreas();
  if (!DecodeDataLog()) return false;
  DecodeOperandArea(u"E", kTypeOutput, kFirstOutputOperand, kOutputOperandCount);
  DecodeOperandArea(u"F", kTypeFlag, kFirstFlagOperand, kFlagOperandCount);
  DecodeOperandArea(u"G1", kTypeAnalogOutput, kFirstAnalogOutputOperand, kAnalogOutputOperandCount);
  DecodeOperandArea(u"G2", kTypeAnalogFlag, kFirstAnalogFlagOperand, kAnalogFlagOperandCount);
  DecodeOperandArea(u"H", kTypeOpenConnector, kFirstOpenConnectorOperand, kOpenConnectorOperandCount);
  if (!DecodeProgram()) return false;
  DecodeHeaderAreas();
  DecodeInputArea();
  ResolveMessageTextReferences();
  // The step above returns no result, so its failure is seen in m_bFailed.
  if (m_bFailed) return false;
  ResolveReferences();
  DropDanglingLinks();
  // A read-back needs the contents and not the drawing, so it ends before the layout.
  if (m_bReadBack) return !m_bFailed;
  LayoutBlocks();
  // The blocks' drawings first, so that the wires and their connector halves
  // are made where they stay; then what the halves' labels add.
  KeepInsideThePages(m_doc, m_drawnTexts);
  // Without wiring the blocks are placed, and their links remain as numbers in m_nSource.
  if (m_bWiring) {
    ConnectBlocks();
    KeepInsideThePages(m_doc, m_drawnTexts);
  }
  return !m_bFailed;
}

// Fills *failure on failure alone, so it must not be null. The document then keeps whatever was
// decoded up to that point.
bool ReadBackProgramImage(const ProgramImage& image, WORD modelCode, CZaradDoc& doc,
                          ReadBackFailure* failure) {
  CProgramDecoder decoder(image, modelCode, doc);
  decoder.SetReadBack(true);
  if (decoder.Run()) return true;
  *failure = ReadBackFailure{decoder.FailedIn(), decoder.FailedPlace(), decoder.Error()};
  return false;
}

// On success the notes of what was left out go to leftOut if it is given. On failure the document
// is emptied, so no half-decoded program remains, and leftOut is not touched.
bool DecodeProgramImage(const ProgramImage& image, WORD modelCode, CZaradDoc& doc, CString& error,
                        std::vector<CComposedText>* leftOut) {
  CProgramDecoder decoder(image, modelCode, doc);
  if (decoder.Run()) {
    if (leftOut != nullptr) *leftOut = decoder.LeftOut();
    return true;
  }
  doc.DeleteContents();
  error = decoder.Error();
  return false;
}
