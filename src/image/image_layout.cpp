/*
 * Translates between the model's terms (type codes, operand numbers, characters, times) and the
 * words and bytes of a program image. The lookups are free functions over constant tables;
 * encoding and decoding read the same rows, so a change to a row moves both directions together. A
 * block's code word is chosen by its code group, then joined with flag bits taken from the block,
 * while an operand's word joins a kind with an index. CAreaWriter puts such values one after
 * another into a bounded buffer and remembers whether a write did not fit.
 */
#include "image/image_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "model/block_codes.h"
#include "model/block_obj.h"

namespace {

// The rows with 0 in the first column are contiguous: A starts at 0x0400, where LC's 0x400 bytes
// end, and so on up to DL. A new size therefore means new offsets for the rows after it. J has 1
// there and counts its offset from 0 again.
constexpr ImageAreaRow kAreas[] = {
    {0, u"LC", 0x0000, 0x400},
    {0, u"A", 0x0400, 0x200},
    {0, u"B", 0x0600, 0x800},
    {0, u"C", 0x0E00, 0x800},
    {0, u"E", 0x1600, 0x100},
    {0, u"F", 0x1700, 0x400},
    {0, u"G1", 0x1B00, 0x040},
    {0, u"G2", 0x1B40, 0x400},
    {0, u"H", 0x1F40, 0x100},
    {0, u"PW", 0x2040, 0x100},
    {0, u"PS", 0x2140, 2},
    {0, u"K", 0x2142, 0x10},
    {0, u"M1", 0x2152, 2},
    {0, u"M2", 0x2154, 2},
    {0, u"V1", 0x2156, 2},
    {0, u"V2", 0x2158, 2},
    {0, u"PR", 0x215A, 2},
    {0, u"L", 0x215C, 0x10},
    {0, u"RD", 0x216C, 6},
    {0, u"CM", 0x2172, 0xB0},
    {0, u"ID", 0x2222, 0x10},
    {0, u"HT", 0x2232, 2},
    {0, u"LT", 0x2234, 2},
    {0, u"KV", 0x2236, 2},
    {0, u"QT", 0x2238, 0x20},
    {0, u"FV", 0x2258, 0x40},
    {0, u"RV", 0x2298, 0x268},
    {0, u"DL", 0x2500, kDataLogAreaBytes},
    {1, u"J", 0x0000, kProgramAreaMax},
};

// Kind and base of the OperandWord by source type.
struct OperandKind {
  int nType;
  WORD wKind;
  // Number that becomes index 0 in the word; the encoder subtracts it.
  int nBase;
};
// The kind fills bits 15..12 and leaves the low bits for the index. 0x7000 is absent because many
// type codes share it, and open connectors have no kind at all.
constexpr OperandKind kOperandKinds[] = {
    {kTypeInput, 0x0000, kFirstInputOperand},
    {kTypeCursorKey, 0x1000, kFirstCursorKeyOperand},
    {kTypeShiftBit, 0x2000, kFirstShiftBitOperand},
    {kTypeLowSignal, 0x3000, kFirstLowOperand},
    {kTypeHighSignal, 0x4000, kFirstHighOperand},
    {kTypeOutput, 0x5000, kFirstOutputOperand},
    {kTypeFlag, 0x6000, kFirstFlagOperand},
    {kTypeAnalogInput, 0x8000, kFirstAnalogInputOperand},
    {kTypeAnalogOutput, 0x9000, kFirstAnalogOutputOperand},
    {kTypeAnalogFlag, 0xA000, kFirstAnalogFlagOperand},
    {kTypeFunctionKey, 0xB000, kFirstFunctionKeyOperand},
};
constexpr WORD kFunctionBlockKind = 0x7000;

// The numbers of each operand type the image names: the first and how many.
struct OperandRange {
  int type;
  int first;
  int count;
};
// The shift bit row holds the larger, newer-series count; OperandOfWord narrows it for other
// devices.
constexpr OperandRange kOperandRanges[] = {
    {kTypeInput, kFirstInputOperand, kInputOperandCount},
    {kTypeCursorKey, kFirstCursorKeyOperand, kCursorKeyOperandCount},
    {kTypeShiftBit, kFirstShiftBitOperand, kShiftBitOperandCountNewer},
    {kTypeLowSignal, kFirstLowOperand, kLowOperandCount},
    {kTypeHighSignal, kFirstHighOperand, kHighOperandCount},
    {kTypeOutput, kFirstOutputOperand, kOutputOperandCount},
    {kTypeOpenConnector, kFirstOpenConnectorOperand, kOpenConnectorOperandCount},
    {kTypeFlag, kFirstFlagOperand, kFlagOperandCount},
    {kTypeAnalogInput, kFirstAnalogInputOperand, kAnalogInputOperandCount},
    {kTypeAnalogOutput, kFirstAnalogOutputOperand, kAnalogOutputOperandCount},
    {kTypeAnalogFlag, kFirstAnalogFlagOperand, kAnalogFlagOperandCount},
    {kTypeFunctionKey, kFirstFunctionKeyOperand, kFunctionKeyOperandCount},
};

// The operand type and range of each kind of an OperandWord (bits 15..12; type 0: none).
constexpr std::array<OperandRange, 16> kRangeOfKind = [] {
  // Value-initialised, so kinds without an operand row (7 and 0xC to 0xF) keep type 0, which
  // OperandOfWord takes as "none".
  std::array<OperandRange, 16> rows{};
  for (const OperandKind& k : kOperandKinds)
    for (const OperandRange& r : kOperandRanges)
      if (r.type == k.nType) rows[k.wKind >> 12] = r;
  return rows;
}();

bool IsFunctionBlockType(int t) {
  return IsLogicType(t) || IsTimeType(t) || (t >= kFirstExtendedType && t <= kLastSpecialType) ||
         (t >= kFirstDataType && t <= kLastDataType) || (t >= kFirstMathType && t <= kLastMathType);
}

struct CodeRow {
  int nType;
  WORD wCode;
};
// Types outside the two arithmetic runs of TypeCodeOf. The low byte stands as written for group A;
// for the other function groups EncodeFunctionCode replaces it with the block's flags.
constexpr CodeRow kCodes[] = {
    {300, 0x0100},       {301, 0x0700},      {302, 0x0400},      {303, 0x0800},      {304, 0x0200},
    {305, 0x0500},       {306, 0x0600},      {307, 0x0300},      {kTypeDPR, 0x2140}, {kTypeDDR, 0x2240},
    {kTypeMPLR, 0x2F40}, {kTypePLR, 0x2740}, {kTypeCPG, 0x2A40}, {kTypeRPR, 0x3340}, {kTypeAPG, 0x2D40},
    {kTypeRG, 0x3040},   {kTypeSLS, 0x3140}, {kTypeMFS, 0x3240}, {kTypeWT, 0x2440},  {kTypeYT, 0x2E40},
    {kTypeAC, 0x2840},   {kTypeSW, 0x4840},  {800, 0x2B40},      {801, 0x29C0},      {802, 0x2C40},
    {803, 0x3640},       {804, 0x3540},      {805, 0x4240},      {806, 0x3940},      {807, 0x3A40},
    {808, 0x2500},       {809, 0x2300},      {810, 0x3440},      {811, 0x3740},      {812, 0x3800},
    {813, 0x3B00},       {814, 0x3C00},      {815, 0x4440},      {816, 0x4040},      {817, 0x4140},
    {818, 0x43C0},       {819, 0x3E40},      {820, 0x4700},      {821, 0x4640},      {822, 0x4540},
    {823, 0x3D40},       {824, 0x6440},      {825, 0x6540},      {826, 0x6640},      {827, 0x6740},
    {847, 0x5A40},       {848, 0x5C40},      {849, 0x5D40},      {850, 0x5E40},      {851, 0x5F40},
    {852, 0x6040},       {853, 0x5240},      {854, 0x5340},      {855, 0x6140},      {856, 0x6240},
    {860, 0x1D40},       {861, 0x1E40},      {862, 0x1F40},      {863, 0x2040},      {873, 0x5440},
    {874, 0x5540},       {875, 0x5640},      {876, 0x5740},      {877, 0x5840},      {878, 0x5940},
    {879, 0x5B40},
};

// LcdCharMap entries other than the characters that keep their code.
constexpr std::pair<unsigned, BYTE> kLcdChars[] = {
    {32, 91},   {46, 92},   {40, 95},  {41, 96},  {43, 123}, {45, 124}, {47, 126}, {42, 127},  {33, 130},
    {95, 131},  {126, 143}, {35, 144}, {36, 145}, {37, 146}, {94, 147}, {38, 148}, {124, 149}, {92, 150},
    {123, 151}, {125, 152}, {91, 153}, {93, 154}, {34, 155}, {39, 156}, {44, 157}, {96, 158},
};

// Both directions of the display character set, with 0 for "no counterpart". Codes and glyphs must
// not be mixed up: character 91 maps to glyph 153, while glyph 91 is the space (character 32).
struct LcdMaps {
  std::array<BYTE, 256> toGlyph{};
  std::array<unsigned, 256> toChar{};
  LcdMaps() {
    for (unsigned c = 48; c <= 90; ++c) toGlyph[c] = static_cast<BYTE>(c);
    for (unsigned c = 97; c <= 122; ++c) toGlyph[c] = static_cast<BYTE>(c);
    for (const auto& [c, g] : kLcdChars) toGlyph[c] = g;
    for (unsigned c = 0; c < 256; ++c) {
      // The lowest character would win if two shared a glyph; in the present table no two do.
      if (toGlyph[c] != 0 && toChar[toGlyph[c]] == 0) toChar[toGlyph[c]] = c;
    }
  }
};
const LcdMaps& Lcd() {
  // Built on the first call and shared from then on, so it is ready even for a caller that runs
  // during static initialisation.
  static const LcdMaps maps;
  return maps;
}

// MsgValueCodeTable: up to three (value code, second byte) entries per type.
struct ValueCodeRow {
  int nType;
  int nCount;
  BYTE entries[3][2];
};
// The order of entries matters: MsgValueCodeBytes picks them by position. nCount hides the
// zero-filled slots behind the last real entry.
constexpr ValueCodeRow kValueCodes[] = {
    {kTypeSW, 3, {{8, 0}, {14, 0}, {10, 0}}},
    {800, 1, {{10, 1}}},
    {801, 2, {{8, 0}, {2, 1}}},
    {802, 1, {{10, 1}}},
    {803, 3, {{14, 0}, {16, 0}, {10, 0}}},
    {804, 1, {{10, 0}}},
    {805, 1, {{10, 0}}},
    {806, 2, {{8, 0}, {10, 0}}},
    {807, 2, {{10, 0}, {16, 0}}},
    {815, 1, {{6, 0}}},
    {816, 1, {{6, 0}}},
    {817, 1, {{8, 0}}},
    {818, 2, {{6, 0}, {8, 0}}},
    {819, 1, {{4, 1}}},
    {820, 2, {{8, 0}, {6, 0}}},
    {821, 3, {{8, 0}, {16, 0}, {18, 0}}},
    {822, 2, {{14, 0}, {6, 0}}},
    {823, 2, {{16, 0}, {14, 0}}},
};

}  // namespace

std::span<const ImageAreaRow> ImageAreaTable() {
  return kAreas;
}

// Exact, case-sensitive match; nullptr for an unknown name.
const ImageAreaRow* FindImageAreaRow(std::u16string_view name) {
  for (const ImageAreaRow& row : kAreas) {
    if (name == row.pName) return &row;
  }
  return nullptr;
}

int ProgramAreaSize(int memoryCost) {
  if (memoryCost < 0) memoryCost = 0;
  // Always one step more than the whole steps in the cost: cost 0 gives one step, a cost of
  // exactly one step gives two. The 64-bit product cannot overflow for a cost near the int limit
  // before the cap is applied.
  const long long size = (static_cast<long long>(memoryCost) / kProgramAreaStep + 1) * kProgramAreaStep;
  return size > kProgramAreaMax ? kProgramAreaMax : static_cast<int>(size);
}

// `number` is the model's number, not an index: the third output, kFirstOutputOperand + 2, gives
// 0x5002. The mask keeps the index out of the kind bits.
WORD OperandWordOf(int typeCode, int number) {
  for (const OperandKind& k : kOperandKinds) {
    if (k.nType == typeCode) return static_cast<WORD>(((number - k.nBase) & 0x3FF) | k.wKind);
  }
  if (IsFunctionBlockType(typeCode))
    return static_cast<WORD>(((number - kFirstFunctionBlockNumber) & 0x3FF) | kFunctionBlockKind);
  // A type with no kind passes its number through unchanged.
  return static_cast<WORD>(number);
}

// Inverse of OperandWordOf for the kinds it knows; bits 11 and 10 are ignored. On false neither
// output is written. A function block comes back with type 0, since its word holds the block's
// number but not its type.
bool OperandOfWord(int word, bool newerSeries, int* number, int* type) {
  const int kind = (word >> 12) & 0xF;
  const int index = word & 0x3FF;
  if (kind == (kFunctionBlockKind >> 12)) {
    *number = kFirstFunctionBlockNumber + index;
    *type = 0;
    return true;
  }
  const OperandRange& row = kRangeOfKind[static_cast<size_t>(kind)];
  if (row.type == 0) return false;
  if (row.type == kTypeLowSignal || row.type == kTypeHighSignal) {
    // One level each: any index names it.
    *number = row.first;
  } else {
    const int count = row.type == kTypeShiftBit && !newerSeries ? kShiftBitOperandCount : row.count;
    if (index >= count) return false;
    *number = row.first + index;
  }
  *type = row.type;
  return true;
}

// Takes a zero-based index, unlike OperandWordOf. The kinds are those of kOperandKinds: selector 1
// analog output, 2 analog input, anything else analog flag. Selector 2 with index 3 gives 0x8003.
WORD AnalogOperandWord(int selector, int index) {
  const WORD kind = selector == 1 ? 0x9000 : selector == 2 ? 0x8000 : 0xA000;
  return static_cast<WORD>(kind | (index & 0x3FF));
}

WORD TypeCodeOf(int typeCode) {
  // In these two runs the high byte rises by one per type: kFirstDataType + 2 gives 0x0D40. A type
  // inserted inside a run would shift the codes of those behind it.
  if (typeCode >= kFirstDataType && typeCode <= kTypeRAND)
    return static_cast<WORD>(0x0B40 + (typeCode - kFirstDataType) * 0x100);
  if (typeCode >= kTypeLOG && typeCode <= kTypeROUND)
    return static_cast<WORD>(0x4940 + (typeCode - kTypeLOG) * 0x100);
  for (const CodeRow& r : kCodes) {
    if (r.nType == typeCode) return r.wCode;
  }
  // 0 stands for a type without a code.
  return 0;
}

CodeGroup CodeGroupOf(int t) {
  // Has to come first: the last return gives kB to whatever is left, so operands must be gone by
  // then.
  if (!IsFunctionBlockType(t)) return CodeGroup::kNone;
  if (IsLogicType(t) || t == kTypeMR || t == kTypeMW || (t >= kFirstWifiType && t <= kLastWifiType))
    return CodeGroup::kA;
  if (t == kTypeMEM) return CodeGroup::kMem;
  if (t >= kTypeSMC && t <= kTypePTOE) return CodeGroup::kStepper;
  return CodeGroup::kB;
}

// Bit k of `refs` says that parameter k is a reference. The groups place them differently: refs =
// 1 gives 0x20 for kMem and kB, but 0x10 for kStepper and 0 for kA.
BYTE ReferenceBitsOf(CodeGroup group, unsigned refs) {
  const auto ref = [refs](int k) { return (refs >> k & 1u) != 0; };
  BYTE b = 0;
  switch (group) {
    case CodeGroup::kA:
    case CodeGroup::kNone:
      break;
    case CodeGroup::kMem:
      if (ref(0)) b |= 0x20;
      break;
    case CodeGroup::kStepper:
      if (ref(1)) b |= 0x20;
      if (ref(0)) b |= 0x10;
      break;
    default:
      if (ref(0)) b |= 0x20;
      if (ref(1)) b |= 0x10;
      if (ref(2)) b |= 0x08;
      if (ref(3)) b |= 0x04;
      break;
  }
  return b;
}

// Bits 7 and 6 come from the first two parameters and bits 5..2 from the references, so the parts
// never overlap. In group kB, m_nParam1 = 1, m_nParam2 = 0 and reference 0 give 0x80 + 0x40 + 0x20
// = 0xE0.
BYTE FunctionFlagByte(const CBlockObj& block, CodeGroup group) {
  BYTE b = 0;
  // A message text's word 0 is its acknowledge latch, which only the simulation
  // sets: no retentivity the device keeps.
  if (block.m_nParam1 != 0 && block.m_nType != kTypeMessageText) b |= 0x80;
  // Inverted sense: the bit is set when the parameter is zero.
  if (block.m_nParam2 == 0) b |= 0x40;
  unsigned refs = 0;
  for (int k = 0; k < kRefCount; ++k)
    if (block.m_bUseRef[k] != 0) refs |= 1u << k;
  return static_cast<BYTE>(b | ReferenceBitsOf(group, refs));
}

// Function blocks take their code from the type, operands from type and number. A table code
// 0x2140 with flag byte 0xE0 becomes 0x21E0. On false *out is untouched.
bool EncodeFunctionCode(const CBlockObj& block, WORD* out) {
  const int t = block.m_nType;
  const CodeGroup group = CodeGroupOf(t);
  if (group == CodeGroup::kA) {
    *out = TypeCodeOf(t);
    return true;
  }
  if (group != CodeGroup::kNone) {
    *out = static_cast<WORD>((TypeCodeOf(t) & 0xFF00) | FunctionFlagByte(block, group));
    return true;
  }
  for (const OperandKind& k : kOperandKinds) {
    if (k.nType != t) continue;
    const int code = OperandCode(t, block.m_nNumber - k.nBase);
    // The number lies outside the range of its type.
    if (code < 0) return false;
    *out = static_cast<WORD>(code);
    return true;
  }
  // Needs its own test, as open connectors have no row in kOperandKinds.
  if (t == kTypeOpenConnector) {
    *out = 0xFFFF;
    return true;
  }
  return false;
}

// Compares the whole word with TypeCodeOf, low byte included, so a word carrying other flags there
// does not match. The scan ascends and the group test skips operand types in between; 0 means no
// match.
int TypeOfFunctionCode(WORD code) {
  for (int t = kFirstLogicType; t <= kLastMathType; ++t) {
    if (CodeGroupOf(t) != CodeGroup::kNone && TypeCodeOf(t) == code) return t;
  }
  return 0;
}

// An int because the open connector's 0xFFFF does not fit a byte and -1 means "no kind".
int OperandKindByte(int typeCode) {
  if (typeCode == kTypeOpenConnector) return 0xFFFF;
  for (const OperandKind& k : kOperandKinds) {
    if (k.nType == typeCode) return k.wKind >> 8;
  }
  return -1;
}

bool OperandNumberRange(int typeCode, int* first, int* count) {
  for (const OperandRange& r : kOperandRanges) {
    if (r.type != typeCode) continue;
    *first = r.first;
    *count = r.count;
    return true;
  }
  return false;
}

// The index goes in the high byte and the kind in the low one, the reverse of OperandWordOf:
// output index 5 gives 0x0550. From 256 on, the index's ninth bit moves into the low byte: 300
// with kind 0x60 gives 0x2C61, if the type's range reaches that far.
int OperandCode(int typeCode, int n) {
  const int kind = OperandKindByte(typeCode);
  if (kind < 0) return -1;
  // Constant levels have no index, so `n` is neither checked nor encoded.
  if (typeCode == kTypeLowSignal || typeCode == kTypeHighSignal) return kind;
  int first = 0;
  int limit = 0;
  if (!OperandNumberRange(typeCode, &first, &limit)) return -1;
  if (n < 0 || n >= limit) return -1;
  // The number is range-checked above but does not appear in the code.
  if (typeCode == kTypeOpenConnector) return 0xFFFF;
  if (n >= 256) return ((n & 0xFF) << 8) | (kind + 1);
  return (n << 8) | kind;
}

BYTE LcdCharOf(unsigned ch) {
  // Characters from 256 up have no table slot and give 0, like an unmapped one.
  return ch < 256 ? Lcd().toGlyph[ch] : 0;
}

unsigned LcdCharReverse(BYTE glyph) {
  return Lcd().toChar[glyph];
}

// False means the type has no values and leaves `out` alone. True with FF FF means the type has
// values but not at this row: type 801 gives 2, 1 for row 1 and FF FF for row 2.
bool MsgValueCodeBytes(int typeCode, int row, BYTE out[2]) {
  const ValueCodeRow* found = nullptr;
  for (const ValueCodeRow& r : kValueCodes) {
    if (r.nType == typeCode) found = &r;
  }
  static constexpr ValueCodeRow kSixOnly = {0, 1, {{6, 0}}};
  // Fallback for types without a row of their own; they offer the single entry 6, 0.
  if (found == nullptr && ((typeCode >= kTypeBCD && typeCode <= kTypeRAND) || typeCode == kTypeSEG ||
                           (typeCode >= kTypeMOD && typeCode <= kLastMathType)))
    found = &kSixOnly;
  if (found == nullptr) return false;
  if (row >= 0 && row < found->nCount) {
    out[0] = found->entries[row][0];
    out[1] = found->entries[row][1];
  } else {
    out[0] = 0xFF;
    out[1] = 0xFF;
  }
  return true;
}

// The base sits in the top two bits, above the 14-bit time; an unknown base leaves them clear.
WORD TimeBaseBits(int base) {
  switch (base) {
    case 0:
      return 0xC000;
    case 1:
      return 0x8000;
    case 2:
      return 0x4000;
    default:
      return 0;
  }
}

// 2 and 30 in base 1 make 2 * 60 + 30 = 150, so the word is 0x8096; in base 2 they make 230, so it
// is 0x40E6.
WORD TimeWordOf(int high, int low, int base) {
  const unsigned radix = base == 2 ? 100 : 60;
  // Worked modulo 2^32 (the low 14 bits are what is kept): values from a damaged file
  // give a word, not an overflow.
  const unsigned sum = static_cast<unsigned>(low) + static_cast<unsigned>(high) * radix;
  return static_cast<WORD>(TimeBaseBits(base) | (sum & 0x3FFF));
}

// ---- CAreaWriter ---------------------------------------------------------------

bool CAreaWriter::Fits(size_t n) {
  // The first test keeps the unsigned subtraction from wrapping once m_pos has passed the end. A
  // failed write still advances m_pos, so later writes fail too and the position shows how much
  // room was asked for. With size 4 and position 3, a Word fails and leaves 5.
  if (m_pos > m_size || n > m_size - m_pos) {
    m_ok = false;
    m_pos += n;
    return false;
  }
  return true;
}

void CAreaWriter::Byte(int v) {
  if (!Fits(1)) return;
  m_base[m_pos++] = static_cast<BYTE>(v & 0xFF);
}

// Low byte first: 0x1234 is stored as 34 12. The check covers both bytes, so no half word is
// written.
void CAreaWriter::Word(int v) {
  if (!Fits(2)) return;
  m_base[m_pos++] = static_cast<BYTE>(v & 0xFF);
  m_base[m_pos++] = static_cast<BYTE>((v >> 8) & 0xFF);
}

// The wide parameter lets callers pass unsigned 32-bit values; the low four bytes are stored,
// lowest first.
void CAreaWriter::Dword(long long v) {
  if (!Fits(4)) return;
  for (int i = 0; i < 4; ++i) m_base[m_pos++] = static_cast<BYTE>((v >> (8 * i)) & 0xFF);
}

// For fields stored high byte first: 0x1234 becomes 12 34.
void CAreaWriter::WordHighFirst(int v) {
  if (!Fits(2)) return;
  m_base[m_pos++] = static_cast<BYTE>((v >> 8) & 0xFF);
  m_base[m_pos++] = static_cast<BYTE>(v & 0xFF);
}

void CAreaWriter::Zeros(size_t n) {
  Fill(0, n);
}

void CAreaWriter::Fill(int v, size_t n) {
  if (!Fits(n)) return;
  std::memset(m_base + m_pos, v & 0xFF, n);
  m_pos += n;
}

// Leaves the bytes passed over as they were, unlike Zeros, but is bounds-checked the same way.
void CAreaWriter::Skip(size_t n) {
  if (!Fits(n)) return;
  m_pos += n;
}
