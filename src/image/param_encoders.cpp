// The bodies of the instruction records: one encoder per block family walks
// the block's pin-source slots and writes one field per slot. Slots hold the
// source of an input pin (a block number, 52 when open) or a parameter field
// code that the block's constructor set; each family knows its own codes. A field
// worked out from a file's words is summed wide (LL): a damaged file may hold any int,
// and the field keeps its low bits.
#include <algorithm>

#include "blocks/analog_blocks.h"
#include "blocks/comm_blocks.h"
#include "blocks/counter_blocks.h"
#include "blocks/data_blocks.h"
#include "blocks/extended_blocks.h"
#include "blocks/logic_blocks.h"
#include "blocks/math_blocks.h"
#include "blocks/relay_blocks.h"
#include "blocks/time_blocks.h"
#include "image/core_rule.h"
#include "image/record_fields.h"
#include "model/block_codes.h"
#include "model/zarad_doc.h"
#include "msgtext/msgtext_block.h"
#include "platform/flat_map.h"

namespace {

using namespace record_fields;

// "ref n or X": the referenced block's place while reference n is in use (and
// names a block), else the fallback.
long long RefOr(CZaradCoreRule& c, const CBlockObj& b, int n, long long fallback) {
  // WritesRef must pass before RefBlock is dereferenced below: it covers both that the reference
  // is in use and that it names a block.
  if (!WritesRef(b, n)) return fallback;
  // The note is made only on the path that puts the place in the image, so a fallback value leaves
  // no trace of reference n.
  c.NoteReferenceWritten(n);
  return c.Place(*RefBlock(b, n));
}

// The TimeWord of time parameter n (1..4) of a time block.
WORD TimeParameter(CZaradCoreRule& c, const CBlockObj& b, int n) {
  // The reference case uses only refBase from these parts; the plain case uses high, low and base.
  const TimeParts t = TimePartsOf(b, n);
  if (WritesRef(b, n)) {
    c.NoteReferenceWritten(n);
    // The place is cut to 14 bits so that it cannot spill into the top two bits of the word. A
    // place of 5 adds 0x0005 to the base bits, and the result still reads as one time word.
    return static_cast<WORD>(TimeBaseBits(t.refBase) | (c.Place(*RefBlock(b, n)) & 0x3FFF));
  }
  return TimeWordOf(t.high, t.low, t.base);
}

}  // namespace

// Writes the two bytes of a slot that is not a field of the block's family. The family encoders
// fall back on it, so the order of tests matters: kCode53 first, then a resolvable source, then
// the open pin. Each path moves the writer by one word, which keeps the fields behind it in place.
void CZaradCoreRule::EncodeCommonSlot(const CBlockObj& block, int slot, CAreaWriter& w) {
  const int value = block.m_nSource[slot];
  // Tested before the value is resolved, because kCode53 is a filler code here and must not be
  // looked up as a block number.
  if (value == kCode53) {
    w.Zeros(2);
    return;
  }
  // An input's link is noted when the image would not name its source as it is held.
  const bool input = slot < block.InputPinCount();
  // A null source covers two cases, an open pin and a number that resolves to no block, and both
  // are written as an open pin below.
  const CBlockObj* source = value == LINK_OPEN ? nullptr : ResolveSource(value);
  if (source != nullptr) {
    bool carried = true;
    // LinkWord may clear carried while it builds the word. The word is written either way; the
    // flag only decides whether the link is noted.
    w.Word(LinkWord(*source, block.m_bInvert[slot] != 0, &carried));
    if (input && !carried) NoteLinkNotCarried(block, slot, source);
    return;
  }
  // Slots from InputPinCount() on are not input pins, so nothing is noted for them even when they
  // resolve to no block.
  if (input) NoteUnresolvedLink(block, slot);
  // An open pin needs a word of its own only when it is inverted; a plain open pin just moves the
  // writer on by two bytes.
  if (block.m_bInvert[slot] != 0)
    w.Word(kOpenInvertedPin);
  else
    w.Skip(2);
}

// Picks the family by testing the block's class, first match wins. The result selects the encoder
// in EncodeBody and the way slots are counted in SlotWalkOf, so a class moved to another family
// changes both.
RecordFamily RecordFamilyOf(const CBlockObj& block) {
  const auto familyOf = [](const CBlockObj* b) {
    if (IsAny<CBlockLogic, CBlockBoolean, CBlockTDT, CBlockBCD, CBlockBIN, CBlockODD, CBlockEVEN, CBlockSEG>(
            b))
      return RecordFamily::kLogic;
    if (IsAny<CBlockDPR, CBlockDDR, CBlockPLR, CBlockCPG, CBlockMPLR, CBlockRPR, CBlockAPG, CBlockRG,
              CBlockMFS, CBlockSLS>(b))
      return RecordFamily::kSpecialTimer;
    if (IsAny<CBlockWT>(b)) return RecordFamily::kWeeklyTimer;
    if (IsAny<CBlockYT>(b)) return RecordFamily::kYearlyTimer;
    if (IsAny<CBlockCOUNTER>(b)) return RecordFamily::kCounter;
    if (IsAny<CBlockHCOUNTER>(b)) return RecordFamily::kHoursCounter;
    if (IsAny<CBlockTHTRG>(b)) return RecordFamily::kThresholdTrigger;
    if (IsAny<CBlockAC>(b)) return RecordFamily::kAstroClock;
    if (IsAny<CBlockSW>(b)) return RecordFamily::kStopwatch;
    if (IsAny<CBlockAMUX, CBlockAMATH>(b)) return RecordFamily::kAnalogMath;
    if (IsAny<CBlockAFILTER>(b)) return RecordFamily::kAnalogFilter;
    if (IsAny<CBlockAVGVAL>(b)) return RecordFamily::kAverage;
    if (IsAny<CBlockMAXMIN>(b)) return RecordFamily::kMaxMin;
    if (IsAny<CBlockAWDOG>(b)) return RecordFamily::kAnalogWatchdog;
    if (IsAny<CBlockARAMP>(b)) return RecordFamily::kAnalogRamp;
    if (IsAny<CBlockPI>(b)) return RecordFamily::kPI;
    if (IsAny<CBlockPWM>(b)) return RecordFamily::kPWM;
    // The general analog test has to stay below the analog classes with a family of their own.
    // Their encoders also use the block as a CBlockAnalog, so placed higher this line could claim
    // a ramp, PI or PWM block first.
    if (IsAny<CBlockAnalog>(b)) return RecordFamily::kAnalog;
    if (IsAny<CBlockLR, CBlockPR, CBlockSREG>(b)) return RecordFamily::kRelay;
    if (IsAny<CBlockMATHERR>(b)) return RecordFamily::kMathError;
    if (IsAny<CBlockMSGTEXT>(b)) return RecordFamily::kMessageText;
    if (IsAny<CBlockMR>(b)) return RecordFamily::kModbus;
    if (IsAny<CBlockROL, CBlockROR, CBlockSHL, CBlockSHR, CBlockANDM, CBlockORM, CBlockNOTM, CBlockNANDM,
              CBlockNORM, CBlockXORM, CBlockARRMXIV, CBlockACMXIV, CBlockRAND, CBlockMEM, CBlockSMC,
              CBlockSMCE, CBlockPTO, CBlockPTOE, CBlockWORD2BIT, CBlockCRC16, CBlockMOD, CBlockREM, CBlockLOG,
              CBlockSQRT, CBlockABS, CBlockGCD, CBlockLCM, CBlockPOW2, CBlockEXP, CBlockFIX, CBlockROUND,
              CBlockSIN, CBlockCOS, CBlockTAN, CBlockCOT, CBlockSEC, CBlockCSC>(b))
      return RecordFamily::kDataFunction;
    if (IsAny<CBlockUDC>(b)) return RecordFamily::kUdc;
    if (IsAny<CBlockQUAD>(b)) return RecordFamily::kQuad;
    if (IsAny<CBlockENCODER>(b)) return RecordFamily::kEncoder;
    if (IsAny<CBlockWIFI>(b)) return RecordFamily::kWifi;
    return RecordFamily::kNone;
  };
  // The answer is kept per class, so familyOf may look only at the class of a block and not at its
  // field values; otherwise the first block seen would decide for the others. Being thread_local,
  // the cache needs no lock.
  thread_local CPerClassCache<RecordFamily> families;
  return families.Get(block, [&block, &familyOf] { return familyOf(&block); });
}

// Tells how many of a block's slots its encoder visits, as a kind that WalkedSlots turns into a
// number. It has to agree with the loop in the family's encoder.
SlotWalk SlotWalkOf(const CBlockObj& block) {
  switch (RecordFamilyOf(block)) {
    // Yearly timer and astro clock write a fixed list of fields without looking at the slots, and
    // kNone has no encoder at all.
    case RecordFamily::kNone:
    case RecordFamily::kYearlyTimer:
    case RecordFamily::kAstroClock:
      return SlotWalk::kNone;
    case RecordFamily::kSpecialTimer:
      return SlotWalk::kTimeWords;
    case RecordFamily::kWeeklyTimer:
      return SlotWalk::kWeekly;
    case RecordFamily::kLogic:
      // With kInputs the count equals the input pins, so the second loop of EncodeLogic does
      // nothing for plain logic blocks. The other classes of the family go on to their parameter
      // slots.
      return IsAny<CBlockLogic>(&block) ? SlotWalk::kInputs : SlotWalk::kLinkSlots;
    default:
      return SlotWalk::kLinkSlots;
  }
}

// Turns the kind of walk into a slot count. Link slots and memory size come from the block, so
// they are limited to kPinCount before an encoder uses them to index m_nSource.
int WalkedSlots(const CBlockObj& block, SlotWalk walk) {
  switch (walk) {
    case SlotWalk::kNone:
      return 0;
    case SlotWalk::kInputs:
      return block.InputPinCount();
    case SlotWalk::kLinkSlots:
      return std::clamp(block.m_nLinkSlots, 0, kPinCount);
    case SlotWalk::kTimeWords:
      // One word of the memory size is not counted as a slot: a size of 12 gives 12 / 2 - 1 = 5
      // slots. A size of 0 gives -1, which the clamp turns into 0.
      return std::clamp(block.m_wMemSize / 2 - 1, 0, kPinCount);
    case SlotWalk::kWeekly:
      // Here the full size counts, in units of two bytes: a size of 20 gives 20 units, halved to
      // 10.
      return std::min<int>(block.m_wMemSize / 2, kPinCount);
  }
  // Reached only by a value outside the enumerators; such a block has no slots walked.
  return 0;
}

// Writes the part of a record that depends on the family, by sending the block to one member
// function. Encoders cast the block to their own class without a check, so they rely on being
// reached through this table.
void CZaradCoreRule::EncodeBody(CBlockObj* b, CAreaWriter& w) {
  // The encoder of the block's family.
  using Encoder = void (CZaradCoreRule::*)(CBlockObj*, CAreaWriter&);
  // One row for each family that has a body. A new family needs a row here, a test in
  // RecordFamilyOf and, if it does not walk its link slots, a case in SlotWalkOf.
  static constexpr RecordFamilyTable<Encoder> kEncoders = {
      {RecordFamily::kLogic, &CZaradCoreRule::EncodeLogic},
      {RecordFamily::kSpecialTimer, &CZaradCoreRule::EncodeSpecialTimer},
      {RecordFamily::kWeeklyTimer, &CZaradCoreRule::EncodeWeeklyTimer},
      {RecordFamily::kYearlyTimer, &CZaradCoreRule::EncodeYearlyTimer},
      {RecordFamily::kCounter, &CZaradCoreRule::EncodeCounter},
      {RecordFamily::kHoursCounter, &CZaradCoreRule::EncodeHoursCounter},
      {RecordFamily::kThresholdTrigger, &CZaradCoreRule::EncodeThresholdTrigger},
      {RecordFamily::kAstroClock, &CZaradCoreRule::EncodeAstroClock},
      {RecordFamily::kStopwatch, &CZaradCoreRule::EncodeStopwatch},
      {RecordFamily::kAnalogMath, &CZaradCoreRule::EncodeAnalogMath},
      {RecordFamily::kAnalogFilter, &CZaradCoreRule::EncodeAnalogFilter},
      {RecordFamily::kAverage, &CZaradCoreRule::EncodeAverage},
      {RecordFamily::kMaxMin, &CZaradCoreRule::EncodeMaxMin},
      {RecordFamily::kAnalogWatchdog, &CZaradCoreRule::EncodeAnalogWatchdog},
      {RecordFamily::kAnalogRamp, &CZaradCoreRule::EncodeAnalogRamp},
      {RecordFamily::kPI, &CZaradCoreRule::EncodePI},
      {RecordFamily::kPWM, &CZaradCoreRule::EncodePWM},
      {RecordFamily::kAnalog, &CZaradCoreRule::EncodeAnalog},
      {RecordFamily::kRelay, &CZaradCoreRule::EncodeRelay},
      {RecordFamily::kMathError, &CZaradCoreRule::EncodeMathError},
      {RecordFamily::kMessageText, &CZaradCoreRule::EncodeMessageText},
      {RecordFamily::kModbus, &CZaradCoreRule::EncodeModbus},
      {RecordFamily::kDataFunction, &CZaradCoreRule::EncodeDataFunction},
      {RecordFamily::kUdc, &CZaradCoreRule::EncodeUdc},
      {RecordFamily::kQuad, &CZaradCoreRule::EncodeQuad},
      {RecordFamily::kEncoder, &CZaradCoreRule::EncodeEncoder},
      {RecordFamily::kWifi, &CZaradCoreRule::EncodeWifi},
  };
  // A row in the wrong place stops the build here instead of sending blocks to another family's
  // encoder.
  static_assert(InFamilyOrder(kEncoders));
  // Any other class (the softkey) keeps only its function code.
  if (const Encoder encoder = HandlerOf(kEncoders, RecordFamilyOf(*b))) (this->*encoder)(b, w);
}

// ---- Logic, data and math ----------------------------------------------------------

void CZaradCoreRule::EncodeLogic(CBlockObj* b, CAreaWriter& w) {
  // Inputs are written by position, without a look at the parameter codes, so a source whose
  // number equals kCode55 is still written as a source.
  const int inputs = b->InputPinCount();
  for (int slot = 0; slot < inputs; ++slot) EncodeCommonSlot(*b, slot, w);
  const int slots = WalkedSlots(*b);
  const bool boolean = IsAny<CBlockBoolean>(b);
  // Past the inputs a slot writes only if it holds a code known here. Other values write nothing
  // and do not move the writer, unlike a call to EncodeCommonSlot.
  for (int slot = inputs; slot < slots; ++slot) {
    const int v = b->m_nSource[slot];
    if (v == kCode55 && boolean) {
      // The value goes out as two bytes, low byte first: 0x1234 is written as 0x34, 0x12. Bits
      // above the low 16 are dropped.
      w.Byte(X(*b, 11) & 0xFF);
      w.Byte((X(*b, 11) >> 8) & 0xFF);
    } else if (v == kCode53) {
      w.Zeros(2);
    }
  }
}

// Serves many classes with one switch. The same code can have another width or another source by
// class, so a change to a case has to be checked against each class that uses it.
void CZaradCoreRule::EncodeDataFunction(CBlockObj* b, CAreaWriter& w) {
  const bool realParam = IsAny<CBlockSQRT, CBlockPOW2, CBlockEXP, CBlockSIN, CBlockCOS, CBlockTAN, CBlockCOT,
                               CBlockSEC, CBlockCSC>(b);
  const bool mem = IsAny<CBlockMEM>(b);
  for (int slot = 0, end = WalkedSlots(*b); slot < end; ++slot) {
    switch (b->m_nSource[slot]) {
      // The field is one byte for MEM, four for the classes in realParam and two for the rest. The
      // tests run in that order of exception, and only the last branch can write the place of
      // reference 1.
      case kCode55:
        if (IsAny<CBlockSMC, CBlockSMCE>(b))
          w.Word(P(*b, 9));
        else if (IsAny<CBlockPTO, CBlockPTOE>(b))
          w.Word(P(*b, 8));
        else if (mem)
          w.Byte(7);
        else if (realParam)
          w.Dword(Times100(b->m_dParam));
        else
          w.Word(static_cast<int>(
              RefOr(*this, *b, 1, IsAny<CBlockLOG, CBlockFIX, CBlockROUND>(b) ? P(*b, 10) : P(*b, 9))));
        break;
      case 72:
        w.Dword(Times100(b->m_dParam));
        break;
      case 77:
        w.Dword(RefOr(*this, *b, 1, X(*b, 7)));
        break;
      case 78:
        w.Dword(RefOr(*this, *b, 2, X(*b, 2)));
        break;
      case 83:
        // For MEM the word joins a number and the place of reference 1: with P 8 = 3 and a place
        // of 5 it is 3 * 4096 + 5 = 0x3005. Without a referenced block the whole word is 0. Other
        // classes write reference 2 or the low 16 bits of X 2.
        if (mem) {
          const CBlockObj* ref = RefBlock(*b, 1);
          if (ref != nullptr) NoteReferenceWritten(1);
          w.Word(ref != nullptr ? P(*b, 8) * 4096LL + Place(*ref) : 0);
        } else {
          w.Word(static_cast<int>(RefOr(*this, *b, 2, X(*b, 2) & 0xFFFF)));
        }
        break;
      case 84: {
        const CBlockObj* ref = RefBlock(*b, 1);
        // Starts at 0 so that a missing reference gives a zero byte. Only the high byte of the
        // referenced block's function code is written, and the reference is noted for MEM alone.
        WORD code = 0;
        if (ref != nullptr) EncodeFunctionCode(*ref, &code);
        if (ref != nullptr && mem) NoteReferenceWritten(1);
        w.Byte(code >> 8);
        break;
      }
      case 85:
        w.Word(AnalogOperandWord(P(*b, 8), X(*b, 1)));
        break;
      case 95:
        w.Word(P(*b, 8));
        break;
      default:
        EncodeCommonSlot(*b, slot, w);
        break;
    }
  }
}

// ---- Time functions ------------------------------------------------------------------

void CZaradCoreRule::EncodeSpecialTimer(CBlockObj* b, CAreaWriter& w) {
  const int slots = WalkedSlots(*b);
  // Number of the next time parameter to write. SLS starts at 2, so its parameter 1 is not written
  // by this walk.
  int next = b->m_nType == kTypeSLS ? 2 : 1;
  bool numberWritten = false;
  for (int slot = 0; slot < slots; ++slot) {
    switch (b->m_nSource[slot]) {
      case kCode55:
        // Each kCode55 slot takes the next parameter in turn, so the order of the slots sets the
        // order of the words. Once the four parameters are used up, further slots get a zero word
        // to keep the record's length.
        if (next <= 4)
          w.Word(TimeParameter(*this, *b, next++));
        else
          w.Zeros(2);
        break;
      case 58:
        // A byte one above the held value, then a zero byte to fill the word. The sum is taken in
        // LL so that the largest int does not overflow.
        w.Byte(X(*b, 4) + 1LL);
        w.Byte(0);
        break;
      case kCode53:
        // Only the first kCode53 slot carries the block's own place; the later ones are zero
        // words.
        if (numberWritten) {
          w.Zeros(2);
        } else {
          w.Word(Place(*b));
          numberWritten = true;
        }
        break;
      default:
        EncodeCommonSlot(*b, slot, w);
        break;
    }
  }
}

void CZaradCoreRule::EncodeWeeklyTimer(CBlockObj* b, CAreaWriter& w) {
  const auto* t = dynamic_cast<const CBlockTime*>(b);
  const int units = WalkedSlots(*b);
  // Time cams and day cams are counted apart, so the day bytes need not stand next to the times
  // they belong to.
  int timeCam = 0;
  int dayCam = 0;
  // The step is left out of the loop head because a time field uses up two slots and the others
  // one.
  for (int slot = 0; slot < units;) {
    const int v = b->m_nSource[slot];
    if (v == kCode55) {
      // With all cams written the slot adds no bytes, but the walk still steps over its two slots.
      if (timeCam < CBlockTime::kCams) {
        const int c = timeCam++;
        // On and off times are minutes since midnight: 7:30 is 7 * 60 + 30 = 450. 0xFFFF marks a
        // time that is not set.
        w.Word(t->m_bCamOnUnset[c] ? 0xFFFF : t->m_nCamOn[c][0] * 60LL + t->m_nCamOn[c][1]);
        w.Word(t->m_bCamOffUnset[c] ? 0xFFFF : t->m_nCamOff[c][0] * 60LL + t->m_nCamOff[c][1]);
      }
      slot += 2;  // a 4-byte field takes two slots
      continue;
    }
    if (v == 54 && dayCam < CBlockTime::kCams) {
      int bits = 0;
      for (int d = 0; d < CBlockTime::kWeekDays; ++d) {
        // Day d is bit d of the byte, so days 1 and 3 give 0x02 | 0x08 = 0x0A.
        if (t->m_nCamDays[dayCam][d] != 0) bits |= 1 << d;
      }
      w.Byte(bits);
      ++dayCam;
    } else if (v == 56) {
      // This one slot writes three bytes. The first is written for both layouts, as 0 in the older
      // one, so the place keeps its position.
      w.Byte(m_bNewer ? P(*b, 3) : 0);
      w.Word(Place(*b));
    }
    ++slot;
  }
}

void CZaradCoreRule::EncodeYearlyTimer(CBlockObj* b, CAreaWriter& w) {
  // The order of the writes below is the layout itself: 12 bytes in the newer form and 6 in the
  // older, where the two words and the flag pair are left out. A monthly timer has 0xFF in the
  // second byte of each of the two byte pairs.
  const bool monthly = P(*b, 2) != 0;
  w.Byte(P(*b, 8));
  w.Byte(monthly ? 0xFF : P(*b, 9));
  if (m_bNewer) w.Word(P(*b, 6));
  w.Byte(X(*b, 1));
  w.Byte(monthly ? 0xFF : X(*b, 2));
  if (m_bNewer) {
    w.Word(P(*b, 5));
    // Three independent flags in one byte: monthly with P 3 set gives 0x80 | 0x01 = 0x81. The zero
    // byte after it fills the word.
    w.Byte((monthly ? 0x80 : 0) | (P(*b, 4) != 0 ? 0x40 : 0) | (P(*b, 3) != 0 ? 0x01 : 0));
    w.Byte(0);
  }
  w.Word(Place(*b));
}

void CZaradCoreRule::EncodeAstroClock(CBlockObj* b, CAreaWriter& w) {
  // The order of this list is the order of the eight bytes in the record, and it does not follow
  // the numbering of the fields.
  for (int v : {X(*b, 9), X(*b, 7), X(*b, 2), P(*b, 9), X(*b, 8), X(*b, 6), X(*b, 1), P(*b, 8)}) w.Byte(v);
  const int zone = X(*b, 3);
  // One number covers two ranges: up to 12 it is written as it is with flag 0, above that it is
  // written less 12 with flag 1. So 5 gives 5, 0 and 15 gives 3, 1.
  w.Byte(zone <= 12 ? zone : zone - 12);
  w.Byte(zone > 12 ? 1 : 0);
  w.Zeros(4);
}

void CZaradCoreRule::EncodeStopwatch(CBlockObj* b, CAreaWriter& w) {
  for (int slot = 0, end = WalkedSlots(*b); slot < end; ++slot) {
    const int v = b->m_nSource[slot];
    // The held index runs opposite to the written one: 0 gives 3 and 2 gives 1. The kCode53 slot
    // writes six bytes, so a slot's index does not tell its offset in the record.
    if (v == kCode55)
      w.Word(3LL - P(*b, 10));
    else if (v == kCode53)
      w.Zeros(6);
    else
      EncodeCommonSlot(*b, slot, w);
  }
}

// ---- Counters and relays ----------------------------------------------------------------

void CZaradCoreRule::EncodeCounter(CBlockObj* b, CAreaWriter& w) {
  for (int slot = 0, end = WalkedSlots(*b); slot < end; ++slot) {
    switch (b->m_nSource[slot]) {
      case kCode55:
        w.Dword(RefOr(*this, *b, 1, P(*b, 9)));
        break;
      case 59:
        w.Dword(RefOr(*this, *b, 2, X(*b, 2)));
        break;
      case kCode53:
        // Both layouts fill eight bytes here. The newer one holds P 7 in four of them; the older
        // one holds the block's place with the top bit set, so place 5 becomes 0x8005.
        if (m_bNewer) {
          w.Dword(P(*b, 7));
          w.Zeros(4);
        } else {
          w.Word(Place(*b) | 0x8000);
          w.Zeros(6);
        }
        break;
      default:
        EncodeCommonSlot(*b, slot, w);
        break;
    }
  }
}

void CZaradCoreRule::EncodeHoursCounter(CBlockObj* b, CAreaWriter& w) {
  for (int slot = 0, end = WalkedSlots(*b); slot < end; ++slot) {
    switch (b->m_nSource[slot]) {
      case kCode55:
        // The newer layout counts minutes: X 2 = 2 and X 1 = 30 give 150. The older one leaves X 1
        // out and writes 120 for the same block.
        w.Dword(m_bNewer ? X(*b, 1) + X(*b, 2) * 60LL : X(*b, 2) * 60LL);
        break;
      case 59:
        // The older field is two bytes shorter and holds P 9 without turning it into minutes. The
        // kCode53 field below makes up for it: 4 + 6 bytes in the newer layout, 2 + 8 in the
        // older.
        if (m_bNewer)
          w.Dword(RefOr(*this, *b, 1, P(*b, 8) + P(*b, 9) * 60LL));
        else
          w.Word(P(*b, 9) & 0xFFFF);
        break;
      case 58:
        // Only the value 1 counts as set; any other number is written as 0.
        w.Word(X(*b, 5) == 1 ? 1 : 0);
        break;
      case kCode53:
        w.Word(Place(*b));
        w.Zeros(m_bNewer ? 4 : 6);
        break;
      default:
        EncodeCommonSlot(*b, slot, w);
        break;
    }
  }
}

void CZaradCoreRule::EncodeThresholdTrigger(CBlockObj* b, CAreaWriter& w) {
  for (int slot = 0, end = WalkedSlots(*b); slot < end; ++slot) {
    switch (b->m_nSource[slot]) {
      case kCode55:
        w.Word(P(*b, 9));
        break;
      case 59:
        w.Word(P(*b, 8));
        break;
      case 58: {
        // X 2 counts hundreds: 2 and 50 make 250. In the newer layout the place of reference 1 may
        // stand in for this value.
        const long long gate = X(*b, 1) + X(*b, 2) * 100LL;
        const long long d = m_bNewer ? RefOr(*this, *b, 1, gate) : gate;
        // The low 16 bits are kept and bit 14 is set, for a value and a place alike: 250 = 0x00FA
        // is written as 0x40FA.
        w.Word(static_cast<int>((d & 0xFFFF) | 0x4000));
        break;
      }
      case kCode53:
        w.Word(Place(*b));
        w.Zeros(4);
        break;
      default:
        EncodeCommonSlot(*b, slot, w);
        break;
    }
  }
}

void CZaradCoreRule::EncodeRelay(CBlockObj* b, CAreaWriter& w) {
  const bool shift = IsAny<CBlockSREG>(b);
  for (int slot = 0, end = WalkedSlots(*b); slot < end; ++slot) {
    switch (b->m_nSource[slot]) {
      case kCode55:
        if (shift) {
          const int bit = X(*b, 10);
          // The bit number becomes a mask: 3 gives 0x0008. The range test comes first because a
          // shift by a negative or too large count is undefined in C++; such a number gives 0.
          w.Word(bit >= 0 && bit < 16 ? 1 << bit : 0);
        } else if (IsAny<CBlockPR>(b)) {
          w.Word(X(*b, 12) != 0 ? 1 : 0);
        } else {
          w.Word(Place(*b));
        }
        break;
      case kCode53:
        // Only the shift register in the newer layout has the longer six-byte form; the relays and
        // the older shift register write just their place.
        if (shift && m_bNewer) {
          w.Word(X(*b, 11));
          w.Zeros(4);
        } else {
          w.Word(Place(*b));
        }
        break;
      default:
        EncodeCommonSlot(*b, slot, w);
        break;
    }
  }
}

void CZaradCoreRule::EncodeMessageText(CBlockObj* b, CAreaWriter& w) {
  for (int slot = 0, end = WalkedSlots(*b); slot < end; ++slot) {
    const int v = b->m_nSource[slot];
    if (v == kCode55) {
      // The same code stands for different fields here, told apart by the slot's index. In slot 1
      // a nonzero X 5 adds 128 to X 4, so 3 becomes 131; slots other than 1 and 2 write a zero
      // byte.
      if (slot == 1)
        w.Byte(X(*b, 5) != 0 ? X(*b, 4) + 128LL : X(*b, 4));
      else if (slot == 2)
        w.Byte(m_nMessageSlot);  // the slot the compile gives it, which the block keeps as filed
      else
        w.Byte(0);
    } else if (v == kCode53) {
      w.Word(Place(*b));
    } else {
      EncodeCommonSlot(*b, slot, w);
    }
  }
}

// ---- Analog functions -----------------------------------------------------------------------

void CZaradCoreRule::EncodeAnalog(CBlockObj* b, CAreaWriter& w) {
  const auto& a = static_cast<const CBlockAnalog&>(*b);
  // Carries the sum from code 75 to a later kCode53 slot. If no 75 came before, the high word is
  // written as 0.
  long long lastSum = 0;
  for (int slot = 0, end = WalkedSlots(*b); slot < end; ++slot) {
    switch (b->m_nSource[slot]) {
      case kCode55:
        // The place of a reference can replace the threshold only in the newer layout. Code 70
        // below writes the same threshold but takes no reference in either.
        w.Word(static_cast<int>(m_bNewer ? RefOr(*this, *b, 1, a.m_nThreshold1) : a.m_nThreshold1));
        break;
      case 70:
        w.Word(a.m_nThreshold1);
        break;
      case 71:
        w.Word(static_cast<int>(m_bNewer ? RefOr(*this, *b, 2, a.m_nThreshold2) : a.m_nThreshold2));
        break;
      case 72:
        w.Word(Times100(a.m_dGain));
        break;
      case 73:
        w.Word(a.m_nOffset);
        break;
      case 74:
        w.Word(a.m_nPoint);
        break;
      case 75:
        // The sum is wider than a word, so it is split: 40000 + 30000 = 70000 = 0x11170 puts
        // 0x1170 here and, for ADTRG, 0x0001 in the kCode53 slot.
        lastSum = static_cast<long long>(a.m_nThreshold2) + a.m_nThreshold1;
        w.Word(static_cast<int>(lastSum & 0xFFFF));
        break;
      case kCode53:
        if (b->m_nType == kTypeADTRG) {
          w.Word(static_cast<int>((lastSum >> 16) & 0xFFFF));
        } else {
          // The block's place with the top bit set. ACOMP alone has six more bytes after it.
          w.Word(Place(*b) | 0x8000);
          if (b->m_nType == kTypeACOMP) w.Zeros(6);
        }
        break;
      default:
        EncodeCommonSlot(*b, slot, w);
        break;
    }
  }
}

void CZaradCoreRule::EncodeAnalogWatchdog(CBlockObj* b, CAreaWriter& w) {
  // The two layouts use the same codes for shifted fields. The newer one runs threshold 1,
  // threshold 2, gain, offset, point; the older one leaves out threshold 1 and starts with
  // threshold 2. A change to one case therefore usually concerns its neighbours too.
  const auto& a = static_cast<const CBlockAnalog&>(*b);
  for (int slot = 0, end = WalkedSlots(*b); slot < end; ++slot) {
    switch (b->m_nSource[slot]) {
      case kCode55:
        w.Word(static_cast<int>(m_bNewer ? RefOr(*this, *b, 1, a.m_nThreshold1) : a.m_nThreshold2));
        break;
      case 72:
        w.Word(static_cast<int>(m_bNewer ? RefOr(*this, *b, 2, a.m_nThreshold2) : Times100(a.m_dGain)));
        break;
      case 73:
        w.Word(m_bNewer ? Times100(a.m_dGain) : a.m_nOffset);
        break;
      case 74:
        w.Word(m_bNewer ? a.m_nOffset : a.m_nPoint);
        break;
      case kCode53:
        // The point has no code of its own left in the newer layout, so it leads this field. Both
        // forms come to six bytes.
        if (m_bNewer) {
          w.Word(a.m_nPoint);
          w.Word(Place(*b));
          w.Zeros(2);
        } else {
          w.Word(Place(*b));
          w.Zeros(4);
        }
        break;
      default:
        EncodeCommonSlot(*b, slot, w);
        break;
    }
  }
}

void CZaradCoreRule::EncodeAnalogMath(CBlockObj* b, CAreaWriter& w) {
  const auto& a = static_cast<const CBlockAnalog&>(*b);
  const bool formula = IsAny<CBlockAMATH>(b);
  for (int slot = 0, end = WalkedSlots(*b); slot < end; ++slot) {
    const int v = b->m_nSource[slot];
    // A case that ends in continue has written its slot and goes to the next one; the default
    // leaves the switch and reaches the test below.
    switch (v) {
      case kCode55:
        w.Word(static_cast<int>(RefOr(*this, *b, 1, P(*b, 9))));
        continue;
      case 70:
        w.Word(static_cast<int>(RefOr(*this, *b, 2, X(*b, 2))));
        continue;
      case 71:
        w.Word(static_cast<int>(RefOr(*this, *b, 3, X(*b, 7))));
        continue;
      case 73:
        w.Word(static_cast<int>(RefOr(*this, *b, 4, X(*b, 9))));
        continue;
      case 61:
        w.Byte(P(*b, 8));
        continue;
      case 62:
        w.Byte(X(*b, 1));
        continue;
      case 63:
        w.Byte(X(*b, 6));
        continue;
      case 64:
        // Packs four small values into a byte. With X 8 = 2, X 12 = 1, X 3 = 3 and P 10 = 1 it is
        // (2 | 4) * 16 + 12 + 1 = 109 = 0x6D.
        w.Byte((X(*b, 8) | X(*b, 12) * 4LL) * 16 + X(*b, 3) * 4LL + P(*b, 10));
        continue;
      case 74:
        w.Word(a.m_nPoint);
        continue;
      default:
        break;
    }
    // AMATH writes a zero word in the slot before kCode53, and the kCode53 slot then gets its own
    // zero word from EncodeCommonSlot. AMUX writes zeros only for the code itself.
    if ((formula && NextSlot(*b, slot) == kCode53) || (!formula && v == kCode53))
      w.Zeros(2);
    else
      EncodeCommonSlot(*b, slot, w);
  }
}

void CZaradCoreRule::EncodeAnalogFilter(CBlockObj* b, CAreaWriter& w) {
  for (int slot = 0, end = WalkedSlots(*b); slot < end; ++slot) {
    const int v = b->m_nSource[slot];
    // Code 94 writes a running number kept in the rule and raises it, so a filter's number depends
    // on the order in which blocks are encoded, and encoding a filter twice uses up two numbers.
    if (v == kCode55)
      w.Byte(P(*b, 10) + 3LL);
    else if (v == 94)
      w.Byte(m_nFilterCount++);
    else
      EncodeCommonSlot(*b, slot, w);
  }
}

void CZaradCoreRule::EncodeAverage(CBlockObj* b, CAreaWriter& w) {
  for (int slot = 0, end = WalkedSlots(*b); slot < end; ++slot) {
    const int v = b->m_nSource[slot];
    // The low bits hold 4 less P 10 and P 9 starts at bit 3: P 10 = 1 and P 9 = 5 give 3 | 40 =
    // 43.
    if (v == kCode55)
      w.Word((4LL - P(*b, 10)) | (P(*b, 9) * 8LL));
    else if (v == 72)
      w.Word(P(*b, 8));
    else if (v == kCode53)
      w.Zeros(4);
    else
      EncodeCommonSlot(*b, slot, w);
  }
}

void CZaradCoreRule::EncodeMaxMin(CBlockObj* b, CAreaWriter& w) {
  for (int slot = 0, end = WalkedSlots(*b); slot < end; ++slot) {
    const int v = b->m_nSource[slot];
    const CBlockObj* ref = RefBlock(*b, 1);
    if (v == kCode55) {
      // The reference is looked up for each slot but noted only here, where its place is written
      // instead of P 9.
      if (ref != nullptr) NoteReferenceWritten(1);
      w.Word(ref != nullptr ? Place(*ref) : P(*b, 9));
    } else if (v == 72) {
      w.Word(X(*b, 5));
    } else if (v == kCode53) {
      w.Zeros(4);
    } else {
      EncodeCommonSlot(*b, slot, w);
    }
  }
}

void CZaradCoreRule::EncodeMathError(CBlockObj* b, CAreaWriter& w) {
  for (int slot = 0, end = WalkedSlots(*b); slot < end; ++slot) {
    const int v = b->m_nSource[slot];
    const CBlockObj* ref = RefBlock(*b, 1);
    if (v == kCode55) {
      if (ref != nullptr) NoteReferenceWritten(1);
      // 0xFFFF stands for no referenced block.
      w.Word(ref != nullptr ? Place(*ref) : 0xFFFF);
    } else if (v == 58) {
      w.Byte(X(*b, 5));
      w.Byte(0xFF);
    } else if (v == 59) {
      // Renumbers the choice: 0 becomes 2, 2 becomes 3, and any other value 1.
      w.Word(P(*b, 8) == 0 ? 2 : P(*b, 8) == 2 ? 3 : 1);
    } else if (v == kCode53) {
      w.Zeros(4);
    } else {
      EncodeCommonSlot(*b, slot, w);
    }
  }
}

// Ramp, PI, PWM and UDC: a slot that holds none of the encoder's own codes
// first looks at the next slot; when that holds one of the look-ahead codes,
// the slot writes that code's field.
void CZaradCoreRule::EncodeAnalogRamp(CBlockObj* b, CAreaWriter& w) {
  const auto& a = static_cast<const CBlockAnalog&>(*b);
  for (int slot = 0, end = WalkedSlots(*b); slot < end; ++slot) {
    switch (b->m_nSource[slot]) {
      case kCode55:
        w.Word(static_cast<int>(RefOr(*this, *b, 1, a.m_nThreshold1)));
        continue;
      case 71:
        w.Word(static_cast<int>(RefOr(*this, *b, 2, a.m_nThreshold2)));
        continue;
      case 73:
        w.Word(a.m_nOffset);
        continue;
      case 72:
        w.Word(Times100(a.m_dGain));
        continue;
      case 76:
        w.Word(X(*b, 2));
        continue;
      case 77:
        w.Word(X(*b, 7));
        continue;
      case 78:
        w.Word(P(*b, 9));
        continue;
      default:
        break;
    }
    // The code's own slot comes through here as well. With 74 followed by kCode53, the slot before
    // 74 writes the point, the slot holding 74 writes four zero bytes, and the kCode53 slot gets
    // two more from EncodeCommonSlot.
    const int next = NextSlot(*b, slot);
    if (next == 74)
      w.Word(a.m_nPoint);
    else if (next == kCode53)
      w.Zeros(4);
    else
      EncodeCommonSlot(*b, slot, w);
  }
}

void CZaradCoreRule::EncodePI(CBlockObj* b, CAreaWriter& w) {
  const auto& a = static_cast<const CBlockAnalog&>(*b);
  for (int slot = 0, end = WalkedSlots(*b); slot < end; ++slot) {
    switch (b->m_nSource[slot]) {
      case kCode55:
        w.Word(static_cast<int>(RefOr(*this, *b, 1, a.m_nThreshold1)));
        continue;
      case 71:
        w.Word(static_cast<int>(RefOr(*this, *b, 2, a.m_nThreshold2)));
        continue;
      case 72:
        w.Word(Times100(a.m_dGain));
        continue;
      case 76:
        w.Word(Times100(a.m_dKc));
        continue;
      case 77:
        // The time is in seconds with 0x8000 added: 1 minute 30 is 90, written as 0x805A.
        w.Word(a.m_nTiMinutes * 60LL + a.m_nTiSeconds + 0x8000);
        continue;
      case 79:
        w.Word(a.m_nRangeMax);
        continue;
      case 89:
        w.Word(a.m_nRangeMin);
        continue;
      default:
        break;
    }
    switch (NextSlot(*b, slot)) {
      case 73:
        w.Word(a.m_nOffset);
        break;
      case 78:
        // The sign goes out as a character byte. This and the point take one byte each here, where
        // the other analog encoders write the point as a word.
        w.Byte(a.m_nSelect != 0 ? '-' : '+');
        break;
      case 74:
        w.Byte(a.m_nPoint);
        break;
      case kCode53:
        w.Byte(a.m_nOption3);
        w.Byte(0);
        break;
      default:
        EncodeCommonSlot(*b, slot, w);
        break;
    }
  }
}

void CZaradCoreRule::EncodePWM(CBlockObj* b, CAreaWriter& w) {
  const auto& a = static_cast<const CBlockAnalog&>(*b);
  for (int slot = 0, end = WalkedSlots(*b); slot < end; ++slot) {
    switch (b->m_nSource[slot]) {
      case kCode55:
        // The period is a time parameter, so it can carry a reference, which TimeParameter notes
        // itself.
        w.Word(TimeParameter(*this, *b, 1));
        continue;
      case 72:
        w.Word(Times100(a.m_dGain));
        continue;
      case 73:
        w.Word(a.m_nOffset);
        continue;
      case 74:
        w.Word(a.m_nPoint);
        continue;
      case 79:
        w.Word(a.m_nThreshold2);
        continue;
      case 89:
        w.Word(a.m_nThreshold1);
        continue;
      case 95:
        w.Byte(a.m_nSelect);
        continue;
      case 96:
        // Moves the choice up by one within 0 to 4: -1 gives 0, 0 gives 1 and 4 wraps to 0. The
        // added 5 is needed because % keeps the sign in C++: -3 gives -2, then 3.
        w.Byte(((a.m_nSensor + 1) % 5 + 5) % 5);
        continue;
      default:
        break;
    }
    if (NextSlot(*b, slot) == kCode53)
      w.Zeros(4);
    else
      EncodeCommonSlot(*b, slot, w);
  }
}

// ---- Communication and special ---------------------------------------------------------------

void CZaradCoreRule::EncodeModbus(CBlockObj* b, CAreaWriter& w) {
  const auto& m = static_cast<const CBlockMR&>(*b);
  const bool write = IsAny<CBlockMW>(b);
  // A write block in the newer layout has two slots beyond its link slots. The cap keeps the index
  // inside m_nSource.
  const int slots = std::min(WalkedSlots(*b) + (write && m_bNewer ? 2 : 0), kPinCount);
  // A cycle of 0 is written as 0xFFFF. Both code 57 and, for newer read blocks, code 85 use it.
  const auto cycle = [&] { return P(*b, 10) == 0 ? 0xFFFF : P(*b, 10); };
  for (int slot = 0; slot < slots; ++slot) {
    switch (b->m_nSource[slot]) {
      case kCode55:
        w.Byte(m.m_bySlaveAddress);
        w.Byte(m.m_byFunction);
        break;
      case 57:
        w.Word(cycle());
        break;
      case 82:
        w.Word(m.m_wRegister);
        break;
      case 83:
        w.Word(m.m_wCount);
        break;
      case 84:
        // Function 5 is the Modbus write of a single coil, whose on value is 0xFF00; it is written
        // low byte first. A zero value or a zero data mode takes the plain word instead.
        if (m.m_byFunction == 5 && m.m_byDataMode != 0 && m.m_wDataAddress != 0) {
          w.Byte(0x00);
          w.Byte(0xFF);
        } else {
          w.Word(m.m_wDataAddress);
        }
        break;
      case 85:
        w.Word(m_bNewer && !write ? cycle() : m.m_wDataHigh);
        break;
      case 86:
        w.Byte(m.m_nPort);
        w.Byte(m.m_byDataMode);
        break;
      case kCode53:
        // Filler is 0xFF in this record, not zero as in the other families.
        w.Fill(0xFF, 2);
        break;
      default:
        EncodeCommonSlot(*b, slot, w);
        break;
    }
  }
}

void CZaradCoreRule::EncodeWifi(CBlockObj* b, CAreaWriter& w) {
  const auto& f = static_cast<const CBlockWIFI&>(*b);
  // Decided by slot index: the wired inputs are always sources, even when their
  // block number (I0 = 100, I1 = 101) equals one of the family's codes.
  const int firstCodeSlot = FirstWifiCodeSlot(*b);
  for (int slot = 0; slot < firstCodeSlot; ++slot) EncodeCommonSlot(*b, slot, w);
  // From here on the values are read only as codes. One that is not listed writes nothing, as
  // EncodeCommonSlot is not called for these slots.
  for (int slot = firstCodeSlot, end = WalkedSlots(*b); slot < end; ++slot) {
    switch (b->m_nSource[slot]) {
      case kCode55:
        w.Byte(f.m_nWifiSource);
        break;
      case 98:
        // The number depends on the source kind: an id of 4 is written as 5 for kind 0, as 4 for
        // kind 1, and as 1 for any other kind.
        w.Byte(f.m_nWifiSource == 0 ? f.m_nWifiId + 1 : f.m_nWifiSource == 1 ? f.m_nWifiId : 1);
        break;
      case 99:
        w.Byte(f.m_nWifiBlockType);
        break;
      case 100:
        w.Byte(f.m_nWifiBlockNumber);
        break;
      case 101:
        // Only source kind 2 names a block type here, moved up by one so that 0 is left for the
        // other kinds.
        w.Byte(f.m_nWifiSource == 2 ? f.m_nWifiBlockType + 1 : 0);
        break;
      case 58:
        w.Byte(0);
        break;
      case kCode53:
        w.Zeros(2);
        break;
      default:
        break;
    }
  }
}

void CZaradCoreRule::EncodeUdc(CBlockObj* b, CAreaWriter& w) {
  for (int slot = 0, end = WalkedSlots(*b); slot < end; ++slot) {
    switch (b->m_nSource[slot]) {
      case kCode55:
        w.Word(X(*b, 3));
        continue;
      case 57:
        w.Word(P(*b, 10) == 0 ? 0xFFFF : P(*b, 10));
        continue;
      case 82:  // the first operand sent, from the area chosen for sending (the received go to AM)
        // AnalogOperandWord gets the chosen area for the sent operand; code 84 passes a fixed area
        // of 0 for the received one.
        w.Word(AnalogOperandWord(X(*b, 6), P(*b, 5)));
        continue;
      case 83:
        w.Word(X(*b, 9));
        continue;
      case 84:
        w.Word(AnalogOperandWord(0, P(*b, 6)));
        continue;
      case 85:
        w.Word(X(*b, 8));
        continue;
      case 58:
        w.Byte(P(*b, 4));
        continue;
      case 86:
        w.Byte(P(*b, 2));
        continue;
      case 59:
        w.Byte(X(*b, 5));
        continue;
      default:
        break;
    }
    // Codes 60 to 64 are written one slot early. In a run of 60, 61, 62 the slot before 60 writes
    // P 9, the slot holding 60 writes X 2 and the slot holding 61 writes P 8.
    switch (NextSlot(*b, slot)) {
      case 64:
        w.Byte(P(*b, 3));
        break;
      case 60:
        w.Byte(P(*b, 9));
        break;
      case 61:
        w.Byte(X(*b, 2));
        break;
      case 62:
        w.Byte(P(*b, 8));
        break;
      case 63:
        w.Byte(X(*b, 1));
        break;
      default:
        EncodeCommonSlot(*b, slot, w);
        break;
    }
  }
}

void CZaradCoreRule::EncodeQuad(CBlockObj* b, CAreaWriter& w) {
  for (int slot = 0, end = WalkedSlots(*b); slot < end; ++slot) {
    switch (b->m_nSource[slot]) {
      case kCode55:
        w.Word(P(*b, 9));
        break;
      case 61:
        w.Word(X(*b, 2));
        break;
      case 62:
        w.Word(X(*b, 7));
        break;
      case 63:
        w.Word(P(*b, 10));
        break;
      case 72:
        // The only four-byte field of this record; the other parameters are words.
        w.Dword(Times100(b->m_dParam));
        break;
      default:
        EncodeCommonSlot(*b, slot, w);
        break;
    }
  }
}

void CZaradCoreRule::EncodeEncoder(CBlockObj* b, CAreaWriter& w) {
  for (int slot = 0, end = WalkedSlots(*b); slot < end; ++slot) {
    switch (b->m_nSource[slot]) {
      case kCode55:
        // Written as held, while the two fields below can each be replaced by the place of a
        // reference.
        w.Dword(P(*b, 7));
        break;
      case 70:
        w.Dword(RefOr(*this, *b, 1, P(*b, 9)));
        break;
      case 71:
        w.Dword(RefOr(*this, *b, 2, X(*b, 2)));
        break;
      case 58:
        w.Word(X(*b, 7));
        break;
      default:
        EncodeCommonSlot(*b, slot, w);
        break;
    }
  }
}
