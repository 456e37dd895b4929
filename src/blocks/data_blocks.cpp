/*
 * Computes the results of the data and bit blocks during simulation and paints them as value
 * boxes. A typed constructor presets slots, limits and parameters; after that Simulate reads the
 * inputs and referenced values, works out a result and stores it, and the drawing methods only
 * show what was stored. The shifts share one helper and the masks another, both choosing the
 * operation by m_nType, so a type code that does not fit the class gives another block's result.
 * The truth table and the date trigger work on pin values instead, and the range block keeps
 * pointers to other blocks between scans.
 */
#include "blocks/data_blocks.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "blocks/block_slots.h"
#include "blocks/block_values.h"
#include "blocks/device_fit.h"
#include "blocks/operand_blocks.h"
#include "blocks/value_box.h"
#include "model/block_eval.h"
#include "model/view_context.h"
#include "model/zarad_doc.h"
#include "platform/random.h"

namespace {

// Rotations and shifts (834-837): a word and a shift count 1..15, 1 by default.
void PresetShift(CBlockObj& b) {
  PresetImage(b, 8, 3, {kKeepLink, LINK_PARAM, LINK_EMPTY});
  // These limits describe the constant only. ShiftCount applies its own bounds when the block
  // runs, so a count outside 1..15 from a file or a reference is still handled.
  b.m_nMinValue = 1;
  b.m_nMaxValue = 15;
  b.m_nParam10 = 1;  // shift count
}

// Masks with a mask word (838, 839, 841-843), 0 by default.
void PresetMask(CBlockObj& b) {
  PresetImage(b, 8, 3, {kKeepLink, LINK_PARAM, LINK_EMPTY});
  // A mask is edited as a signed word, so 0xFFFF is the value -1. ApplyMask passes its result
  // through Word16, so the upper half of the int has no effect.
  b.m_nMinValue = -32768;
  b.m_nMaxValue = 32767;
  b.m_nParam10 = 0;  // mask
}

}  // namespace

IMPLEMENT_SERIAL(CBlockBoolean, CBlockObj, VERSIONABLE_SCHEMA | 1)

CBlockBoolean::CBlockBoolean() {
  // The serialization runtime creates objects through the default constructor, without a type code
  // or presets. Both constructors therefore have to set m_byCaps.
  m_byCaps = kCaps;
}

CBlockBoolean::CBlockBoolean(int typeCode, const BlockContext& ctx) : CBlockObj(typeCode, 4, ctx) {
  // Four inputs, then the parameter pin and two empty places. Simulate relies on this order, as
  // input 0 carries the highest weight in the table index.
  PresetImage(*this, 16, 7, {kKeepLink, kKeepLink, kKeepLink, kKeepLink, LINK_PARAM, LINK_EMPTY, LINK_EMPTY});
  m_nParam24 = 0;  // truth table
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockTDT, CBlockObj, VERSIONABLE_SCHEMA | 1)

CBlockTDT::CBlockTDT() {
  m_byCaps = kCaps;
}

CBlockTDT::CBlockTDT(int typeCode, const BlockContext& ctx) : CBlockObj(typeCode, 2, ctx) {
  PresetImage(*this, 8, 3, {kKeepLink, kKeepLink, LINK_EMPTY});
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockBCD, CBlockObj, VERSIONABLE_SCHEMA | 1)

CBlockBCD::CBlockBCD() {
  m_byCaps = kCaps;
}

CBlockBCD::CBlockBCD(int typeCode, const BlockContext& ctx) : CBlockObj(typeCode, 1, ctx) {
  PresetImage(*this, 8, 3, {kKeepLink, LINK_EMPTY, LINK_EMPTY});
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockBIN, CBlockObj, VERSIONABLE_SCHEMA | 1)

CBlockBIN::CBlockBIN() {
  m_byCaps = kCaps;
}

CBlockBIN::CBlockBIN(int typeCode, const BlockContext& ctx) : CBlockObj(typeCode, 1, ctx) {
  PresetImage(*this, 8, 3, {kKeepLink, LINK_EMPTY, LINK_EMPTY});
  // 39321 is 0x9999, the largest word made of four decimal digits.
  m_nMaxValue = 39321;
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockROL, CBlockObj, VERSIONABLE_SCHEMA | 1)

CBlockROL::CBlockROL() {
  m_byCaps = kCaps;
}

CBlockROL::CBlockROL(int typeCode, const BlockContext& ctx) : CBlockObj(typeCode, 2, ctx) {
  PresetShift(*this);
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockROR, CBlockObj, VERSIONABLE_SCHEMA | 1)

CBlockROR::CBlockROR() {
  m_byCaps = kCaps;
}

CBlockROR::CBlockROR(int typeCode, const BlockContext& ctx) : CBlockObj(typeCode, 2, ctx) {
  PresetShift(*this);
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockSHL, CBlockObj, VERSIONABLE_SCHEMA | 1)

CBlockSHL::CBlockSHL() {
  m_byCaps = kCaps;
}

CBlockSHL::CBlockSHL(int typeCode, const BlockContext& ctx) : CBlockObj(typeCode, 2, ctx) {
  PresetShift(*this);
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockSHR, CBlockObj, VERSIONABLE_SCHEMA | 1)

CBlockSHR::CBlockSHR() {
  m_byCaps = kCaps;
}

CBlockSHR::CBlockSHR(int typeCode, const BlockContext& ctx) : CBlockObj(typeCode, 2, ctx) {
  PresetShift(*this);
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockANDM, CBlockObj, VERSIONABLE_SCHEMA | 1)

CBlockANDM::CBlockANDM() {
  m_strMask = u"0000";  // records older than schema 1 do not carry the mask text
  m_byCaps = kCaps;
}

CBlockANDM::CBlockANDM(int typeCode, const BlockContext& ctx) : CBlockObj(typeCode, 2, ctx) {
  PresetMask(*this);
  m_strMask = u"0000";
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockORM, CBlockObj, VERSIONABLE_SCHEMA | 1)

CBlockORM::CBlockORM() {
  m_byCaps = kCaps;
}

CBlockORM::CBlockORM(int typeCode, const BlockContext& ctx) : CBlockObj(typeCode, 2, ctx) {
  PresetMask(*this);
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockNOTM, CBlockObj, VERSIONABLE_SCHEMA | 1)

CBlockNOTM::CBlockNOTM() {
  m_byCaps = kCaps;
}

CBlockNOTM::CBlockNOTM(int typeCode, const BlockContext& ctx) : CBlockObj(typeCode, 2, ctx) {
  // Unlike the other masks, place 1 stays empty instead of taking LINK_PARAM, because a NOT has no
  // mask to set.
  PresetImage(*this, 8, 3, {kKeepLink, LINK_EMPTY, LINK_EMPTY});
  m_byCaps = kCaps;
}

// Removes what a NOT cannot use and adds at most one message for the mask and one for the
// references. A block that has neither leaves the list untouched; otherwise said must point to a
// list.
void CBlockNOTM::FitToDevice(bool, std::vector<CComposedText>* said) {
  if (m_nParam10 != 0) {
    said->push_back(TableText(u"%s: a NOT mask takes no mask; the mask 0x%04X in the file was cleared.",
                              FitBlockName(*this), static_cast<unsigned>(m_nParam10)));
    // Cleared only after the message is composed, since the text quotes the old mask.
    m_nParam10 = 0;
  }
  // All slots are reset, but the use is merely remembered, so several references give one message.
  // A leftover number with neither flag nor pointer is cleared silently.
  bool referenced = false;
  for (int k = 0; k < kRefCount; ++k) {
    referenced = referenced || m_bUseRef[k] != 0 || m_pRef[k] != nullptr;
    m_bUseRef[k] = 0;
    m_nRefNumber[k] = -1;
    m_pRef[k] = nullptr;
  }
  if (referenced)
    said->push_back(
        TableText(u"%s: a NOT mask takes no value from another block; its reference in the file was removed.",
                  FitBlockName(*this)));
}

IMPLEMENT_SERIAL(CBlockNANDM, CBlockObj, VERSIONABLE_SCHEMA | 1)

CBlockNANDM::CBlockNANDM() {
  m_byCaps = kCaps;
}

CBlockNANDM::CBlockNANDM(int typeCode, const BlockContext& ctx) : CBlockObj(typeCode, 2, ctx) {
  PresetMask(*this);
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockNORM, CBlockObj, VERSIONABLE_SCHEMA | 1)

CBlockNORM::CBlockNORM() {
  m_byCaps = kCaps;
}

CBlockNORM::CBlockNORM(int typeCode, const BlockContext& ctx) : CBlockObj(typeCode, 2, ctx) {
  PresetMask(*this);
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockXORM, CBlockObj, VERSIONABLE_SCHEMA | 1)

CBlockXORM::CBlockXORM() {
  m_byCaps = kCaps;
}

CBlockXORM::CBlockXORM(int typeCode, const BlockContext& ctx) : CBlockObj(typeCode, 2, ctx) {
  PresetMask(*this);
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockARRMXIV, CBlockObj, VERSIONABLE_SCHEMA | 1)

CBlockARRMXIV::CBlockARRMXIV() {
  m_byCaps = kCaps;
}

CBlockARRMXIV::CBlockARRMXIV(int typeCode, const BlockContext& ctx) : CBlockObj(typeCode, 1, ctx) {
  PresetImage(*this, 12, 5, {LINK_PARAM, 85, 83, LINK_EMPTY, LINK_EMPTY});
  // The same 1..32 that Simulate passes as limits for a referenced count. With the defaults below,
  // the block returns the value of the first analog flag, or 0 if there is none.
  m_nMinValue = 1;
  m_nMaxValue = 32;
  m_nParam9 = 0;   // operand kind
  m_nParam10 = 0;  // mode
  m_nParam14 = 0;  // first index
  m_nParam15 = 1;  // count
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockACMXIV, CBlockObj, VERSIONABLE_SCHEMA | 1)

CBlockACMXIV::CBlockACMXIV() {
  m_byCaps = kCaps;
}

CBlockACMXIV::CBlockACMXIV(int typeCode, const BlockContext& ctx) : CBlockObj(typeCode, 3, ctx) {
  PresetImage(*this, 12, 5, {kKeepLink, kKeepLink, LINK_PARAM, LINK_EMPTY, LINK_EMPTY});
  // The modes are 0 maximum, 1 minimum and 2 average; Simulate gives 0 for any other constant.
  m_nMaxValue = 2;
  m_nParam10 = 0;  // mode
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockRAND, CBlockObj, VERSIONABLE_SCHEMA | 1)

CBlockRAND::CBlockRAND() {
  m_byCaps = kCaps;
}

CBlockRAND::CBlockRAND(int typeCode, const BlockContext& ctx) : CBlockObj(typeCode, 1, ctx) {
  PresetImage(*this, 8, 3, {LINK_PARAM, LINK_EMPTY, LINK_EMPTY});
  // The bound itself is never drawn, so the default of 1 gives a constant 0.
  m_nMinValue = 1;
  m_nMaxValue = 32767;
  m_nParam10 = 1;  // upper bound
  m_byCaps = kCaps;
}

// ---- Scan and value boxes ------------------------------------------------------

namespace {

// An int fits a double exactly, so these limits let the whole int range through and leave the
// narrowing to the caller.
constexpr double kIntMin = std::numeric_limits<int>::min();
constexpr double kIntMax = std::numeric_limits<int>::max();

// Box widths: 3W/2 and 5W/2 in integer division.
int WideBox(const CBlockObj& b, int factor) {
  // Multiplying first keeps the half: a width of 15 with factor 3 gives 22, while dividing first
  // would give 21.
  return factor * b.m_nWidth / 2;
}

// The format must take exactly one int, as the value is truncated to an int before it is passed.
CString FormatValue(const char* format, const CBlockObj& b) {
  CString text;
  text.Format(format, TruncToInt(b.m_dValue));
  return text;
}

// The shift count of the rotations and shifts: a referenced value above 15
// counts as 15 and one below 1 as 0; a constant is held to 0..15.
int ShiftCount(CBlockObj& b) {
  // The bounds are tested on the double, so TruncToInt sees only 1.0..15.0 and a huge reference
  // cannot overflow. For example 40 gives 15, 0.5 gives 0 and 3.7 gives 3.
  double ref = 0.0;
  if (ReadRefValue(b, 0, kIntMin, kIntMax, &ref)) return ref > 15.0 ? 15 : ref < 1.0 ? 0 : TruncToInt(ref);
  return std::clamp(b.m_nParam10, 0, 15);
}

// Rotations and shifts (834-837) on the word v by n (0..15).
int Rotate(int type, int v, int n) {
  // Widening without sign makes the right shift bring in zeros, which the rotations need. Rotating
  // 0x8001 by 1 gives 0x0003 to the left and 0xC000 to the right. A count of 0 returns the word
  // itself, because the other half then lies wholly outside the low 16 bits.
  const uint32_t u = static_cast<uint16_t>(v);
  switch (type) {
    case 834:
      return Word16((u << n) | (u >> (16 - n)));
    case 835:
      return Word16((u >> n) | (u << (16 - n)));
    case 836:
      return Word16(u << n);
    default:
      // Works on the signed word, so the sign bit is repeated: -8 shifted by 1 gives -4. Using u
      // here would turn negative words into large positive ones.
      return static_cast<short>(v) >> n;
  }
}

// The six masks (838-843) on the word v with mask m.
int ApplyMask(int type, int v, int m) {
  // The complement is taken on an int and also sets the upper bits, so Word16 has to cut it back.
  // With v 0x00FF and m 0x0F0F, NAND gives 0xFFF0, that is -16.
  switch (type) {
    case 838:
      return Word16(v & m);
    case 839:
      return Word16(v | m);
    case 840:
      return Word16(~v);
    case 841:
      return Word16(~(v & m));
    case 842:
      return Word16(~(v | m));
    default:
      return Word16(v ^ m);
  }
}

// Shared scan step of the four shifts. The change state is reset before TrackChange gets the word
// and the effective count, and the result is assigned whatever TrackChange found.
BOOL SimulateShift(CBlockObj& b, CViewContext* view) {
  b.m_nChangeState = -1;
  const int v = InputWord(b, 0, view);
  const int n = ShiftCount(b);
  TrackChange(b, kScanInput | kScanParam, {v, n});
  AssignValue(b, Rotate(b.m_nType, v, n));
  return ReportedChangeState(b);
}

BOOL SimulateMask(CBlockObj& b, CViewContext* view) {
  b.m_nChangeState = -1;
  const int v = InputWord(b, 0, view);
  // Returns before the mask is read, so neither m_nParam10 nor a reference can influence a NOT.
  // The 0 passed as mask is ignored by that case.
  if (b.m_nType == 840) {
    TrackChange(b, kScanInput, {v});
    AssignValue(b, ApplyMask(840, v, 0));
    return ReportedChangeState(b);
  }
  // The constant stands unless a reference supplies a value. The full int range is allowed, so a
  // referenced mask is not clamped, which would alter its bit pattern.
  int m = b.m_nParam10;
  ReadRefInt(b, 0, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), &m);
  TrackChange(b, kScanInput | kScanParam, {v, m});
  AssignValue(b, ApplyMask(b.m_nType, v, m));
  return ReportedChangeState(b);
}

}  // namespace

BOOL CBlockBoolean::Simulate(CViewContext* view) {
  // Taken before the new output is written, as the comparison below needs the previous state.
  const int old = m_nValue[kFirstOutputPin];
  ReadInputs(view);
  // Input 0 weighs 8 and input 3 weighs 1, so inputs 1, 0, 1, 1 select entry 8 + 2 + 1 = 11. The
  // index stays within 0..15, matching the 16 bits of the table.
  const int index =
      (m_nValue[0] != 0) * 8 + (m_nValue[1] != 0) * 4 + (m_nValue[2] != 0) * 2 + (m_nValue[3] != 0);
  m_nValue[kFirstOutputPin] = TestBit16(static_cast<WORD>(m_nParam24 & 0xFFFF), index);
  // The flag is only set here, not cleared on equality, so a change already marked before this
  // scan is still passed on.
  if (m_nValue[kFirstOutputPin] != old) m_bChanged[kFirstOutputPin] = 1;
  if (m_bChanged[kFirstOutputPin]) {
    PropagateToContacts(view ? view->GetDocument() : nullptr);
    m_bChanged[kFirstOutputPin] = 0;
  }
  return TRUE;
}

BOOL CBlockTDT::Simulate(CViewContext* view) {
  ReadInputs(view);
  // The reset on input 1 is handled before the trigger on input 0. If both rise in one scan, the
  // output ends at 0 and no time is recorded.
  if (m_bChanged[1]) {
    if (m_nValue[1] == 1) {
      m_strValueText.Empty();
      m_nValue[kFirstOutputPin] = 0;
    }
    m_bChanged[1] = 0;
  }
  if (m_bChanged[0]) {
    if (m_nValue[1] == 0 && m_nValue[0] == 1) {
      // Without a view the output still switches on, but the text keeps its former content. The
      // output then holds until input 1 resets it, even when input 0 falls.
      if (view) m_strValueText = view->FormatSimulatedTime(FALSE, 3);
      m_nValue[kFirstOutputPin] = 1;
    }
    // Cleared even if the reset held the trigger back, so a rise during reset is used up and does
    // not fire once the reset ends.
    m_bChanged[0] = 0;
  }
  return TRUE;
}

void CBlockTDT::DrawValueBox(CDC* dc, CViewContext* view) {
  // Paints the stored text without the ValueBoxMayShow test that the other boxes here make; after
  // a reset the text is empty.
  PaintValueBox(dc, *this, 3 * m_nWidth, m_strValueText);
}

BOOL CBlockBCD::Simulate(CViewContext* view) {
  m_nChangeState = -1;
  const int v = InputWord(*this, 0, view);
  // An unchanged input ends the scan with FALSE and leaves the earlier value standing, so the
  // conversion runs only on a new word.
  if (v == m_nLastInput) {
    m_nChangeState = 0;
    return FALSE;
  }
  m_nLastInput = v;
  m_nChangeState = 1;
  // Only four digits fit a word: 12345 is reduced to 2345 and becomes 0x2345, and a negative input
  // becomes 0.
  AssignValue(*this, ToBcd(v > 9999 ? v % 10000 : v < 0 ? 0 : v));
  return TRUE;
}

void CBlockBCD::DrawSimulated(CViewContext* view, CDC* dc) {
  DrawValueLook(*this, view, dc);
}

void CBlockBCD::DrawValueBox(CDC* dc, CViewContext* view) {
  if (!ValueBoxMayShow(dc, *this, 1)) return;
  CString text;
  // Going through uint16_t keeps the text at four digits. A word with its top bit set would
  // otherwise be sign-extended, 0x9999 showing as 0xFFFF9999.
  text.Format("0x%04X", static_cast<unsigned>(static_cast<uint16_t>(LowWord(m_dValue))));
  PaintValueBox(dc, *this, WideBox(*this, 3), text);
}

BOOL CBlockBIN::Simulate(CViewContext* view) {
  m_nChangeState = -1;
  // Digits from 8 up in the top place make the signed word negative, so it is read as 0..65535:
  // 0x9999 arrives as -26215 and becomes 39321.
  const int u = static_cast<uint16_t>(InputWord(*this, 0, view));
  if (u == m_nLastInput) {
    m_nChangeState = 0;
    return FALSE;
  }
  m_nLastInput = u;
  m_nChangeState = 1;
  AssignValue(*this, FromBcd(u));
  return TRUE;
}

void CBlockBIN::DrawSimulated(CViewContext* view, CDC* dc) {
  DrawValueLook(*this, view, dc);
}

void CBlockBIN::DrawValueBox(CDC* dc, CViewContext* view) {
  if (!ValueBoxMayShow(dc, *this, 1)) return;
  PaintValueBox(dc, *this, WideBox(*this, 3), FormatValue("%-4d", *this));
}

// Defines the three overrides for a class whose scan is one of the shared helpers. The classes
// differ only in the type code the helper reads, so a new shift or mask also needs its case in
// Rotate or ApplyMask.
#define ZV_SHIFT_BLOCK(cls, sim)                                             \
  BOOL cls::Simulate(CViewContext* view) {                                   \
    return sim(*this, view);                                                 \
  }                                                                          \
  void cls::DrawSimulated(CViewContext* view, CDC* dc) {                     \
    DrawValueLook(*this, view, dc);                                          \
  }                                                                          \
  void cls::DrawValueBox(CDC* dc, CViewContext* view) {                      \
    if (!ValueBoxMayShow(dc, *this, 1)) return;                              \
    PaintValueBox(dc, *this, WideBox(*this, 3), FormatValue("%-6d", *this)); \
  }

ZV_SHIFT_BLOCK(CBlockROL, SimulateShift)
ZV_SHIFT_BLOCK(CBlockROR, SimulateShift)
ZV_SHIFT_BLOCK(CBlockSHL, SimulateShift)
ZV_SHIFT_BLOCK(CBlockSHR, SimulateShift)
ZV_SHIFT_BLOCK(CBlockANDM, SimulateMask)
ZV_SHIFT_BLOCK(CBlockORM, SimulateMask)
ZV_SHIFT_BLOCK(CBlockNOTM, SimulateMask)
ZV_SHIFT_BLOCK(CBlockNANDM, SimulateMask)
ZV_SHIFT_BLOCK(CBlockNORM, SimulateMask)
ZV_SHIFT_BLOCK(CBlockXORM, SimulateMask)
#undef ZV_SHIFT_BLOCK

BOOL CBlockARRMXIV::Simulate(CViewContext* view) {
  // Reference slot 0 can replace the mode and slot 1 the count; the constants are the fallback.
  // Only the referenced values get limits here, so a constant may still be out of range below.
  int mode = m_nParam10;
  ReadRefInt(*this, 0, 0, 2, &mode);
  int count = m_nParam15;
  ReadRefInt(*this, 1, 1, 32, &count);

  const CRuntimeClass* kind = nullptr;
  int first = 0, capacity = 0;
  // Each kind has its class, first operand number and number of operands. An unknown kind leaves
  // the pointer null and ends in the check below.
  switch (m_nParam9) {
    case 0:
      kind = RUNTIME_CLASS(CBlockAnalogFlag), first = 4288, capacity = 512;
      break;
    case 1:
      kind = RUNTIME_CLASS(CBlockAnalogOut), first = 4230, capacity = 32;
      break;
    case 2:
      kind = RUNTIME_CLASS(CBlockAnalogIn), first = 4000, capacity = 64;
      break;
    default:
      break;
  }
  // A range that starts outside the operands or holds no place (only a
  // damaged file gives one) yields 0.
  if (kind == nullptr || m_nParam14 < 0 || m_nParam14 >= capacity || count < 1) {
    AssignValue(*this, 0);
    return TRUE;
  }
  first += m_nParam14;
  const int last = first + count - 1;
  // Cuts a range that runs past the last operand: start 510 of 512 flags with count 5 leaves 2
  // places. The check above ensures at least 1 remains, so the average never divides by zero.
  count = std::min(count, capacity - m_nParam14);

  // The places are the first `count` operands of the kind within the range,
  // in list order; a place without an operand holds 0.
  const CZaradDoc* doc = view ? view->GetDocument() : nullptr;
  // Without a document no operand can be looked up; dropping the list makes all places empty and
  // the result 0.
  if (doc == nullptr) {
    m_rangeBlocks.clear();
    m_nRangeGeneration = 0;
  } else {
    const unsigned long long generation = view->GetLinkGeneration();
    // The list is reused only while its whole key matches. Generation 0 counts as unknown and
    // forces a new search on each scan.
    if (generation == 0 || generation != m_nRangeGeneration || kind != m_pRangeKind ||
        first != m_nRangeFirst || last != m_nRangeLast) {
      m_rangeBlocks.clear();
      for (const CBlockObj* b : doc->m_blocks) {
        if (b->IsKindOf(kind) && b->m_nNumber >= first && b->m_nNumber <= last) m_rangeBlocks.push_back(b);
      }
      m_nRangeGeneration = generation;
      m_pRangeKind = kind;
      m_nRangeFirst = first;
      m_nRangeLast = last;
    }
  }
  // More blocks may match than there are places, for instance when numbers repeat; those beyond
  // the count are ignored.
  const size_t used = std::min(m_rangeBlocks.size(), static_cast<size_t>(count));
  const bool empty = used < static_cast<size_t>(count);  // places holding 0
  int result = 0;
  switch (mode) {
    case 0:
    case 1: {
      // An empty place takes part as a 0, so the start value 0 is then a real candidate. With -5
      // and -2 in three places the maximum is 0; in two places it is -2.
      bool any = empty;
      for (size_t i = 0; i < used; ++i) {
        const int v = static_cast<short>(m_rangeBlocks[i]->m_nWordValue);
        result = !any ? v : mode == 0 ? std::max(result, v) : std::min(result, v);
        any = true;
      }
      break;
    }
    case 2: {
      // The sum is cut to a word after each addition and divided by all places, empty ones
      // included: 10 and 20 in three places give 10. The division truncates toward zero.
      int sum = 0;
      for (size_t i = 0; i < used; ++i)
        sum = Word16(sum + static_cast<short>(m_rangeBlocks[i]->m_nWordValue));
      result = sum / count;
      break;
    }
    default:
      // Reached only with a constant mode outside 0..2: the first operand found is passed through.
      result = used > 0 ? static_cast<short>(m_rangeBlocks[0]->m_nWordValue) : 0;
      break;
  }
  AssignValue(*this, Word16(result));
  return TRUE;
}

// The list holds bare pointers, so one that contains the block is dropped whole. Generation 0 then
// makes the next scan search again; a list without the block is kept.
void CBlockARRMXIV::ForgetBlock(const CBlockObj* block) {
  if (std::find(m_rangeBlocks.begin(), m_rangeBlocks.end(), block) == m_rangeBlocks.end()) return;
  m_rangeBlocks.clear();
  m_nRangeGeneration = 0;
}

void CBlockARRMXIV::ListKeptBlocks(std::vector<const CBlockObj*>& out) const {
  // Appends to what the caller has already collected.
  out.insert(out.end(), m_rangeBlocks.begin(), m_rangeBlocks.end());
}

void CBlockARRMXIV::DrawSimulated(CViewContext* view, CDC* dc) {
  DrawValueLook(*this, view, dc);
}

void CBlockARRMXIV::DrawValueBox(CDC* dc, CViewContext* view) {
  if (!ValueBoxMayShow(dc, *this, 1)) return;
  PaintValueBox(dc, *this, WideBox(*this, 3), FormatValue("%d", *this));
}

BOOL CBlockACMXIV::Simulate(CViewContext* view) {
  m_nChangeState = -1;
  const int x = InputWord(*this, 0, view);
  const int y = InputWord(*this, 1, view);
  int mode = m_nParam10;
  ReadRefInt(*this, 0, 0, 2, &mode);
  TrackChange(*this, kScanParam | kScanInput | kScanSelect, {x, mode, y});
  // The sum of two words cannot overflow an int, so unlike the range average it needs no cut.
  // Halves truncate toward zero: -3 and 0 give -1.
  const int result = mode == 0 ? std::max(x, y) : mode == 1 ? std::min(x, y) : mode == 2 ? (x + y) / 2 : 0;
  AssignValue(*this, result);
  return ReportedChangeState(*this);
}

void CBlockACMXIV::DrawSimulated(CViewContext* view, CDC* dc) {
  DrawValueLook(*this, view, dc);
}

void CBlockACMXIV::DrawValueBox(CDC* dc, CViewContext* view) {
  if (!ValueBoxMayShow(dc, *this, 1)) return;
  PaintValueBox(dc, *this, WideBox(*this, 3), FormatValue("%d", *this));
}

BOOL CBlockRAND::Simulate(CViewContext* view) {
  // Reseeds the generator from its own next number on each scan, before the value is drawn.
  SeedRandom(static_cast<uint32_t>(Random()));
  int bound = m_nParam10;
  ReadRefInt(*this, 0, 1, kRandMax, &bound);
  // A bound below 1 (only a damaged file holds one) counts as 1.
  bound = std::max(bound, 1);
  // The remainder stays below the bound, so a bound of 10 gives at most 9. The value is written
  // directly and the method returns TRUE even if the same number comes up again.
  m_dValue = Random() % bound;
  return TRUE;
}

void CBlockRAND::DrawSimulated(CViewContext* view, CDC* dc) {
  DrawValueLook(*this, view, dc);
}

void CBlockRAND::DrawValueBox(CDC* dc, CViewContext* view) {
  if (!ValueBoxMayShow(dc, *this, 1)) return;
  // Uses the wider box of 5W/2, where the other numeric boxes take 3W/2.
  PaintValueBox(dc, *this, WideBox(*this, 5), FormatValue("%d", *this));
}
