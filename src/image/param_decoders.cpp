// The instruction records read back into blocks: one decoder per block
// family, each the inverse of its encoder (param_encoders.cpp). A decoder
// walks the same slot list that the encoder walked (the constructor's), reads
// the same fields in the same order and sets the values they came from.
// Every read is bounded to the record; nothing outside it is touched.
#include <algorithm>
#include <memory>
#include <typeinfo>
#include <unordered_map>

#include "blocks/analog_blocks.h"
#include "blocks/block_factory.h"
#include "blocks/comm_blocks.h"
#include "blocks/counter_blocks.h"
#include "blocks/data_blocks.h"
#include "blocks/extended_blocks.h"
#include "blocks/logic_blocks.h"
#include "blocks/math_blocks.h"
#include "blocks/relay_blocks.h"
#include "blocks/time_blocks.h"
#include "image/image_layout.h"
#include "image/program_decoder.h"
#include "image/record_fields.h"
#include "model/block_codes.h"
#include "model/block_registry.h"
#include "model/zarad_doc.h"
#include "msgtext/msgtext_block.h"
#include "platform/composed_text.h"

namespace {

// The codes and slot walks the encoders write by (P and X below give the words to set).
using record_fields::FirstWifiCodeSlot;
using record_fields::kCode53;
using record_fields::kCode55;
using record_fields::NextSlot;
using record_fields::P;
using record_fields::X;

// Sensor fields derived from an offset: the range starts at the offset and
// spans the gain's thousand.
void SensorFields(CBlockAnalog& a, int v) {
  // The gain is taken as the block holds it at this moment, so a gain read from the record
  // afterwards does not move the maximum. With a gain of 2.5 and an offset of -200 the range
  // becomes -200 to 2300.
  a.m_nRangeMin = v;
  a.m_nOffset = v;
  const double max = a.m_dGain * 1000.0 + v;
  // The clamp comes before the cast because converting a double that does not fit an int is
  // undefined. The cast drops any fraction toward zero.
  a.m_nRangeMax = max > 2e9 ? 2000000000 : max < -2e9 ? -2000000000 : static_cast<int>(max);
}

}  // namespace

// One record being decoded: the block, the reader over the record and the
// decoder that owns the document.
class CRecordDecoder {
 public:
  // Keeps references only, so the block, the reader and the decoder must outlive this object. The
  // series is copied once, since it decides the layout of many fields below.
  CRecordDecoder(CProgramDecoder& d, CBlockObj* b, CAreaReader& r)
      : m_d(d), m_b(*b), m_r(r), m_newer(d.m_bNewer) {}

  void Body();

 private:
  // An input slot: the pin word of a pin the constructor left open; any other
  // slot's word is read and dropped.
  void Slot(int slot) {
    // The word is read before the slot is tested, so the reader moves on by two bytes even where
    // the pin takes nothing. Without that, the fields behind the slot would be read two bytes too
    // early.
    const int w = m_r.Word();
    if (slot < m_b.InputPinCount() && m_b.m_nSource[slot] == LINK_OPEN) m_d.DecodePinWord(w, &m_b, slot);
  }
  // References are counted from 1 here and from 0 in the array. DecodeBody sets these flags from
  // the record's flag byte before the body is read, and the family readers depend on that.
  bool Ref(int n) const { return m_b.m_bUseRef[n - 1] != 0; }
  // "ref n or X": the reference number while reference n is in use, else the fallback.
  void RefOr(int n, long long value, int& fallback) {
    // With the reference in use only the low 16 bits count, and the fallback keeps its old value.
    // The mask keeps a value that was read signed from becoming a negative index: -1 turns into
    // 65535. An index that is no function block gives -1, no reference.
    if (Ref(n)) {
      const int v = static_cast<int>(value & 0xFFFF);
      m_b.m_nRefNumber[n - 1] = v < kMaxFunctionBlocks ? kFirstFunctionBlockNumber + v : -1;
    } else {
      fallback = static_cast<int>(value);
    }
  }
  // Takes a time word apart into time number n (1 to 4) of the block, or into that time's
  // reference. Which fields receive it depends on Ref(n).
  void TimeParameter(int n, int word);

  void Logic();
  void DataFunction();
  void SpecialTimer();
  void WeeklyTimer();
  void YearlyTimer();
  void AstroClock();
  void Stopwatch();
  void Counter();
  void HoursCounter();
  void ThresholdTrigger();
  void Relay();
  void MessageText();
  void Analog();
  void AnalogWatchdog();
  void AnalogMath();
  void AnalogFilter();
  void Average();
  void MaxMin();
  void MathError();
  void AnalogRamp();
  void PI();
  void PWM();
  void Modbus();
  void Wifi();
  void Udc();
  void Quad();
  void Encoder();

  CProgramDecoder& m_d;
  CBlockObj& m_b;
  CAreaReader& m_r;
  // True for the newer series, whose records add fields, widen some and give some slot codes
  // another meaning.
  bool m_newer;
};

void CRecordDecoder::Body() {
  // The reader of the block's family: the inverse of its encoder.
  using Reader = void (CRecordDecoder::*)();
  // One row per family, holding the member function that reads it. A new family needs its row
  // here, at its place in the family order, which the assertion below checks when compiling.
  static constexpr RecordFamilyTable<Reader> kReaders = {
      {RecordFamily::kLogic, &CRecordDecoder::Logic},
      {RecordFamily::kSpecialTimer, &CRecordDecoder::SpecialTimer},
      {RecordFamily::kWeeklyTimer, &CRecordDecoder::WeeklyTimer},
      {RecordFamily::kYearlyTimer, &CRecordDecoder::YearlyTimer},
      {RecordFamily::kCounter, &CRecordDecoder::Counter},
      {RecordFamily::kHoursCounter, &CRecordDecoder::HoursCounter},
      {RecordFamily::kThresholdTrigger, &CRecordDecoder::ThresholdTrigger},
      {RecordFamily::kAstroClock, &CRecordDecoder::AstroClock},
      {RecordFamily::kStopwatch, &CRecordDecoder::Stopwatch},
      {RecordFamily::kAnalogMath, &CRecordDecoder::AnalogMath},
      {RecordFamily::kAnalogFilter, &CRecordDecoder::AnalogFilter},
      {RecordFamily::kAverage, &CRecordDecoder::Average},
      {RecordFamily::kMaxMin, &CRecordDecoder::MaxMin},
      {RecordFamily::kAnalogWatchdog, &CRecordDecoder::AnalogWatchdog},
      {RecordFamily::kAnalogRamp, &CRecordDecoder::AnalogRamp},
      {RecordFamily::kPI, &CRecordDecoder::PI},
      {RecordFamily::kPWM, &CRecordDecoder::PWM},
      {RecordFamily::kAnalog, &CRecordDecoder::Analog},
      {RecordFamily::kRelay, &CRecordDecoder::Relay},
      {RecordFamily::kMathError, &CRecordDecoder::MathError},
      {RecordFamily::kMessageText, &CRecordDecoder::MessageText},
      {RecordFamily::kModbus, &CRecordDecoder::Modbus},
      {RecordFamily::kDataFunction, &CRecordDecoder::DataFunction},
      {RecordFamily::kUdc, &CRecordDecoder::Udc},
      {RecordFamily::kQuad, &CRecordDecoder::Quad},
      {RecordFamily::kEncoder, &CRecordDecoder::Encoder},
      {RecordFamily::kWifi, &CRecordDecoder::Wifi},
  };
  static_assert(InFamilyOrder(kReaders));
  // Any other class (the softkey) has only its function code.
  if (const Reader reader = HandlerOf(kReaders, RecordFamilyOf(m_b))) (this->*reader)();
}

// ---- Logic, data and math ----------------------------------------------------------

void CRecordDecoder::Logic() {
  // The input pins are read by position, without looking at their slot codes. Only the slots
  // behind them are told apart by code, and there a code that is not handled takes no bytes from
  // the record.
  const int inputs = m_b.InputPinCount();
  for (int slot = 0; slot < inputs; ++slot) Slot(slot);
  const int slots = WalkedSlots(m_b);
  const bool boolean = IsAny<CBlockBoolean>(&m_b);
  for (int slot = inputs; slot < slots; ++slot) {
    // Code 55 holds a word only in a boolean function block. In the other logic blocks it stands
    // for nothing in the record, so the reader stays where it is.
    const int v = m_b.m_nSource[slot];
    if (v == kCode55 && boolean)
      X(m_b, 11) = m_r.Word();
    else if (v == kCode53)
      m_r.Skip(2);
  }
}

void CRecordDecoder::DataFunction() {
  CBlockObj* b = &m_b;
  const bool realParam = IsAny<CBlockSQRT, CBlockPOW2, CBlockEXP, CBlockSIN, CBlockCOS, CBlockTAN, CBlockCOT,
                               CBlockSEC, CBlockCSC>(b);
  const bool mem = IsAny<CBlockMEM>(b);
  for (int slot = 0, end = WalkedSlots(m_b); slot < end; ++slot) {
    switch (m_b.m_nSource[slot]) {
      // The width of this field depends on the class: one byte for MEM, a signed double word in
      // hundredths for the functions with a real parameter, a word for the rest. A class put into
      // the wrong branch would shift all fields that follow it.
      case kCode55:
        if (IsAny<CBlockSMC, CBlockSMCE>(b))
          P(m_b, 9) = m_r.Word();
        else if (IsAny<CBlockPTO, CBlockPTOE>(b))
          P(m_b, 8) = m_r.Word();
        else if (mem)
          m_r.Skip(1);
        else if (realParam)
          m_b.m_dParam = FromHundredths(m_r.SignedDword());
        else if (IsAny<CBlockMOD, CBlockREM>(b))  // a base of either sign
          RefOr(1, m_r.SignedWord(), P(m_b, 9));
        else
          RefOr(1, m_r.Word(), IsAny<CBlockLOG, CBlockFIX, CBlockROUND>(b) ? P(m_b, 10) : P(m_b, 9));
        // The mask blocks show their mask as four hexadecimal digits.
        if (IsAny<CBlockANDM, CBlockORM, CBlockNANDM, CBlockNORM, CBlockXORM>(b))
          m_b.m_strMask.Format(u"%04X", P(m_b, 9));
        break;
      case 72:
        m_b.m_dParam = FromHundredths(m_r.SignedDword());
        break;
      case 77:
        RefOr(1, m_r.SignedDword(), X(m_b, 7));
        break;
      case 78:
        RefOr(2, m_r.SignedDword(), X(m_b, 2));
        break;
      case 83:
        // For MEM the word packs an area into the top four bits and a block index into the lower
        // twelve: 0x2005 gives area 2 and index 5. When the reference flag is off the word is read
        // and dropped.
        if (mem) {
          const int w = m_r.Word();
          if (m_b.m_bUseRef[0] != 0) {
            P(m_b, 8) = (w >> 12) & 0xF;
            const int n = w & 0xFFF;
            m_b.m_nRefNumber[0] = n < kMaxFunctionBlocks ? kFirstFunctionBlockNumber + n : -1;
          }
        } else {
          RefOr(2, m_r.Word(), X(m_b, 2));
        }
        break;
      case 84: {
        // The high byte of the referenced block's function code: a reference exactly when it names a type.
        const int code = m_r.Byte();
        // For MEM the code byte has the last word on the reference flag that DecodeBody took from
        // the flag byte. When it names no type, the area, the value and the reference number are
        // reset together, so that no half reference remains. Other blocks drop the byte.
        if (mem) {
          const bool found = code != 0 && m_d.TypeOfCodeBytes(code, 0) != 0;
          m_b.m_bUseRef[0] = found ? 1 : 0;
          if (!found) {
            P(m_b, 8) = 0;
            P(m_b, 9) = 0;
            m_b.m_nRefNumber[0] = -1;
          }
        }
        break;
      }
      case 85: {
        const int w = m_r.Word();
        const int kind = (w >> 12) & 0xF;
        // The top four bits choose the kind (9 gives 1, 8 gives 2, anything else 0) and the low
        // ten bits are the index. 0x9012 gives kind 1 and index 18; bits 10 and 11 are ignored.
        P(m_b, 8) = kind == 9 ? 1 : kind == 8 ? 2 : 0;
        X(m_b, 1) = w & 0x3FF;
        break;
      }
      case 95:
        P(m_b, 8) = m_r.Word();
        break;
      // A slot with none of the codes above counts as a pin, so it takes a word from the record in
      // any case.
      default:
        Slot(slot);
        break;
    }
  }
}

// ---- Time functions ------------------------------------------------------------------

void CRecordDecoder::TimeParameter(int n, int word) {
  // The two top bits hold the base and the other fourteen the value, counted in the smaller unit.
  // 0x40FA has bits 01 and value 250: base 2 with radix 100, so 2 and 50. 0xC05A has bits 11 and
  // value 90: base 0 with radix 60, so 1 and 30.
  const int bits = (word >> 14) & 3;
  // Base bits 00 are never written; they are read as hours and minutes.
  const int base = bits == 1 ? 2 : bits == 2 ? 1 : 0;
  const int radix = base == 2 ? 100 : 60;
  const int v = word & 0x3FFF;
  const int high = v / radix;
  const int low = v % radix;
  const int type = m_b.m_nType;
  // The same rule as RefOr, but on the fourteen value bits, so the base bits cannot leak into the
  // block index.
  const auto refNumber = [&](int k) {
    m_b.m_nRefNumber[k] = v < kMaxFunctionBlocks ? kFirstFunctionBlockNumber + v : -1;
  };
  switch (n) {
    case 1:
      // A referenced time keeps its base in a field apart from the one of a typed-in time, and the
      // typed-in fields stay as the constructor left them. The second time below follows the same
      // pattern.
      if (Ref(1)) {
        P(m_b, 11) = base;
        refNumber(0);
      } else {
        P(m_b, 9) = high, P(m_b, 8) = low, P(m_b, 10) = base;
      }
      break;
    case 2:
      if (Ref(2)) {
        P(m_b, 12) = base;
        refNumber(1);
      } else {
        X(m_b, 2) = high, X(m_b, 1) = low, X(m_b, 3) = base;
      }
      break;
    case 3:
      if (Ref(3)) {
        // The base of the third time is not stored: its word gives only the reference or the two
        // value parts.
        refNumber(2);
        if (type == kTypeSLS || type == kTypeMFS) X(m_b, 5) = 0;
      } else {
        X(m_b, 7) = high, X(m_b, 6) = low;
      }
      break;
    default:
      if (Ref(4)) {
        // The base of a referenced fourth time is the one of the first reference's, else the second time's.
        (Ref(1) ? P(m_b, 12) : X(m_b, 3)) = base;
        refNumber(3);
        if (type == kTypeSLS || type == kTypeMFS) X(m_b, 5) = 0;
      } else {
        X(m_b, 9) = high, X(m_b, 8) = low;
      }
      // X 5 is worked out here because it needs both the third and the fourth time, and the third
      // has been read by now. For an SLS it becomes 1 when the pair is 0:75 and 0:05 in base 2, or
      // 0:15 and 0:01 in another base.
      if (!Ref(3)) {
        if (type == kTypeSLS) {
          const bool pair =
              base == 2 ? (X(m_b, 6) == 75 && X(m_b, 8) == 5) : (X(m_b, 6) == 15 && X(m_b, 8) == 1);
          X(m_b, 5) = X(m_b, 7) == 0 && X(m_b, 9) == 0 && pair ? 1 : 0;
        } else if (type == kTypeMFS) {
          // For an MFS the same field is 1 exactly when the third and the fourth time are both
          // zero.
          X(m_b, 5) = X(m_b, 6) == 0 && X(m_b, 7) == 0 && X(m_b, 8) == 0 && X(m_b, 9) == 0 ? 1 : 0;
        }
      }
      break;
  }
}

void CRecordDecoder::SpecialTimer() {
  const int slots = WalkedSlots(m_b);
  // The time words carry no number of their own; they are numbered in the order they come. An SLS
  // has no first time in its record, so its words fill times 2, 3 and 4, while the other timers
  // start at 1. Words past the fourth are read and dropped.
  int next = m_b.m_nType == kTypeSLS ? 2 : 1;
  for (int slot = 0; slot < slots; ++slot) {
    switch (m_b.m_nSource[slot]) {
      case kCode55: {
        const int w = m_r.Word();
        if (next <= 4) TimeParameter(next++, w);
        break;
      }
      case 58:
        // The record holds this value one higher than the block does, so a byte of 1 gives 0. The
        // byte skipped after it completes a two-byte field.
        X(m_b, 4) = m_r.Byte() - 1;
        m_r.Skip(1);
        break;
      case kCode53:
        m_r.Skip(2);
        break;
      default:
        Slot(slot);
        break;
    }
  }
}

void CRecordDecoder::WeeklyTimer() {
  auto* t = dynamic_cast<CBlockTime*>(&m_b);
  const int units = WalkedSlots(m_b);
  int timeCam = 0;
  int dayCam = 0;
  // Reads a switching time as minutes of the day: 1110 gives 18 and 30. 0xFFFF means no time is
  // set, which is kept in the separate flag while hour and minute show 0.
  const auto time = [this](int* hm, int* unset) {
    const int w = m_r.Word();
    *unset = w == 0xFFFF ? 1 : 0;
    hm[0] = w == 0xFFFF ? 0 : w / 60;
    hm[1] = w == 0xFFFF ? 0 : w % 60;
  };
  // The step is left out of the loop head because a cam's times take two slots, one for the on
  // word and one for the off word, and anything else takes one.
  for (int slot = 0; slot < units;) {
    const int v = m_b.m_nSource[slot];
    if (v == kCode55) {
      if (timeCam < CBlockTime::kCams) {
        const int c = timeCam++;
        time(t->m_nCamOn[c], &t->m_bCamOnUnset[c]);
        time(t->m_nCamOff[c], &t->m_bCamOffUnset[c]);
      }
      slot += 2;
      continue;
    }
    if (v == 54 && dayCam < CBlockTime::kCams) {
      // Bit d switches day d of the cam: 0x05 sets days 0 and 2. Days have a cam counter apart
      // from the one of the times, so the two lists are matched by their order and need not
      // alternate in the record.
      const int bits = m_r.Byte();
      for (int d = 0; d < CBlockTime::kWeekDays; ++d) t->m_nCamDays[dayCam][d] = (bits >> d) & 1;
      ++dayCam;
    } else if (v == 56) {
      // The field is three bytes on both series. The older one only steps over the pulse byte, so
      // the block keeps its constructor value there.
      const int pulse = m_r.Byte();
      if (m_newer) P(m_b, 3) = pulse;
      m_r.Skip(2);
    }
    ++slot;
  }
}

void CRecordDecoder::YearlyTimer() {
  // This record is read in a fixed order without a slot walk. The older series takes six bytes;
  // the newer one takes twelve, with a word after each month's byte and a flag byte with its
  // filler.
  P(m_b, 8) = m_r.Byte();
  const int onMonth = m_r.Byte();
  if (m_newer) P(m_b, 6) = m_r.Word();
  X(m_b, 1) = m_r.Byte();
  const int offMonth = m_r.Byte();
  // The older series marks a monthly timer by an off month of 0xFF. On the newer series bit 7 of
  // the flag byte decides instead and overrides this.
  bool monthly = offMonth == 0xFF;
  if (m_newer) {
    P(m_b, 5) = m_r.Word();
    // A flag byte of 0xC1 sets all three options: bit 7 monthly, bit 6 into P 4 and bit 0 into P
    // 3.
    const int flags = m_r.Byte();
    m_r.Skip(1);
    monthly = (flags & 0x80) != 0;
    P(m_b, 4) = (flags >> 6) & 1;
    P(m_b, 3) = flags & 1;
  }
  P(m_b, 2) = monthly ? 1 : 0;
  // A monthly timer has no months of its own, so the block gets the whole year, 1 to 12, in place
  // of the bytes from the record.
  P(m_b, 9) = monthly ? 1 : onMonth;
  X(m_b, 2) = monthly ? 12 : offMonth;
  m_r.Skip(2);
}

void CRecordDecoder::AstroClock() {
  // The order of this list is the order of the bytes in the record, so rearranging it would
  // exchange values without any error.
  for (int* v :
       {&X(m_b, 9), &X(m_b, 7), &X(m_b, 2), &P(m_b, 9), &X(m_b, 8), &X(m_b, 6), &X(m_b, 1), &P(m_b, 8)})
    *v = m_r.Byte();
  const int zone = m_r.Byte();
  const int after = m_r.Byte();
  // The second byte tells the two halves of the zone list apart: zone 3 stays 3 when it is zero
  // and becomes 15 otherwise.
  X(m_b, 3) = after != 0 ? zone + 12 : zone;
  m_r.Skip(4);
}

void CRecordDecoder::Stopwatch() {
  for (int slot = 0, end = WalkedSlots(m_b); slot < end; ++slot) {
    const int v = m_b.m_nSource[slot];
    // The record counts this value the other way round: 3 in the record is 0 in the block, and 0
    // is 3.
    if (v == kCode55)
      P(m_b, 10) = 3 - m_r.Word();
    else if (v == kCode53)
      m_r.Skip(6);
    else
      Slot(slot);
  }
}

// ---- Counters and relays ----------------------------------------------------------------

void CRecordDecoder::Counter() {
  for (int slot = 0, end = WalkedSlots(m_b); slot < end; ++slot) {
    switch (m_b.m_nSource[slot]) {
      case kCode55:
        // Only the low 24 bits are the count; the top byte of the double word is dropped, so
        // 0x010003E8 gives 1000. With a reference in use RefOr narrows this further to 16 bits.
        RefOr(1, m_r.Dword() & 0xFFFFFF, P(m_b, 9));
        break;
      case 59:
        RefOr(2, m_r.Dword() & 0xFFFFFF, X(m_b, 2));
        break;
      case kCode53:
        // Both branches take eight bytes. Only the newer series holds a value in the first four.
        if (m_newer) {
          P(m_b, 7) = static_cast<int>(m_r.Dword() & 0xFFFFFF);
          m_r.Skip(4);
        } else {
          m_r.Skip(8);
        }
        break;
      default:
        Slot(slot);
        break;
    }
  }
}

void CRecordDecoder::HoursCounter() {
  for (int slot = 0, end = WalkedSlots(m_b); slot < end; ++slot) {
    switch (m_b.m_nSource[slot]) {
      case kCode55: {
        // The interval is counted in the smaller unit: 135 gives 2 and 15. The older series stores
        // only the whole part and leaves X 1 alone.
        const int s = static_cast<int>(m_r.Dword() & 0xFFFFFF);
        X(m_b, 2) = s / 60;
        if (m_newer) X(m_b, 1) = s % 60;
        break;
      }
      case 59:
        // The field is four bytes on the newer series and two on the older. The older word is
        // already in whole units and can be no reference.
        if (m_newer) {
          const long long w = m_r.Dword();
          if (Ref(1)) {
            // RefOr wants a fallback to write to, but with reference 1 in use it does not touch
            // it, so a dummy does.
            int unused = 0;
            RefOr(1, w, unused);
          } else {
            const int s = static_cast<int>(w & 0xFFFFFF);
            P(m_b, 9) = s / 60;
            P(m_b, 8) = s % 60;
          }
        } else {
          P(m_b, 9) = m_r.Word();
        }
        break;
      case 58:
        X(m_b, 5) = m_r.Word() & 0xFF;
        break;
      case kCode53:
        m_r.Skip(m_newer ? 6 : 8);
        break;
      default:
        Slot(slot);
        break;
    }
  }
}

void CRecordDecoder::ThresholdTrigger() {
  for (int slot = 0, end = WalkedSlots(m_b); slot < end; ++slot) {
    switch (m_b.m_nSource[slot]) {
      case kCode55:
        P(m_b, 9) = m_r.Word();
        break;
      case 59:
        P(m_b, 8) = m_r.Word();
        break;
      case 58: {
        const int w = m_r.Word();
        // A reference in this field is written with 0x4000 added, which is taken off again before
        // the block index is formed.
        if (m_newer && Ref(1)) {
          int unused = 0;
          RefOr(1, (w - 0x4000) & 0xFFFF, unused);
          break;
        }
        // A value from 0x4000 up is counted in hundredths with that offset added; a smaller one is
        // counted in sixtieths. 0x40FA gives 250 and so 2 and 50, while 0x005A gives 90 and so 1
        // and 30.
        const bool hundredths = (w >> 8) >= 64;
        const int v = hundredths ? (w - 0x4000) & 0xFFFF : w;
        const int radix = hundredths ? 100 : 60;
        X(m_b, 2) = v / radix;
        X(m_b, 1) = v % radix;
        break;
      }
      case kCode53:
        m_r.Skip(6);
        break;
      default:
        Slot(slot);
        break;
    }
  }
}

void CRecordDecoder::Relay() {
  const bool shift = IsAny<CBlockSREG>(&m_b);
  for (int slot = 0, end = WalkedSlots(m_b); slot < end; ++slot) {
    switch (m_b.m_nSource[slot]) {
      case kCode55: {
        const int w = m_r.Word();
        if (shift) {
          // The record holds a bit mask and the block the position of its lowest set bit: 0x0020
          // gives 5. An empty mask leaves the constructor's value in place.
          for (int bit = 0; bit < 16; ++bit) {
            if ((w >> bit) & 1) {
              X(m_b, 10) = bit;
              break;
            }
          }
        } else if (IsAny<CBlockPR>(&m_b)) {
          X(m_b, 12) = w & 0xFF;
        }
        break;
      }
      case kCode53:
        // The shift register's field grows from two bytes to six on the newer series, the first
        // word of it holding a value. On the older series X 11 stays as it was constructed.
        if (shift && m_newer) {
          X(m_b, 11) = m_r.Word();
          m_r.Skip(4);
        } else {
          m_r.Skip(2);
        }
        break;
      default:
        Slot(slot);
        break;
    }
  }
}

void CRecordDecoder::MessageText() {
  for (int slot = 0, end = WalkedSlots(m_b); slot < end; ++slot) {
    const int v = m_b.m_nSource[slot];
    if (v == kCode55) {
      const int byte = m_r.Byte();
      // Only the byte in slot 1 has a meaning: 0x85 is an acknowledged text of priority 5. Further
      // slots of this code still take their byte. The text itself is read later, by
      // DecodeMessageText from DecodeRecord.
      if (slot == 1) {
        // 0xFF: a message text that was never given a priority.
        X(m_b, 5) = byte == 0xFF ? 0 : (byte >> 7) & 1;  // acknowledge
        X(m_b, 4) = byte == 0xFF ? -1 : byte & 0x7F;     // priority
      }
    } else if (v == kCode53) {
      m_r.Skip(2);
    } else {
      Slot(slot);
    }
  }
}

// ---- Analog functions -----------------------------------------------------------------------

void CRecordDecoder::Analog() {
  auto& a = static_cast<CBlockAnalog&>(m_b);
  // The low word of the ADTRG sum, kept until its high word turns up in the slot of code 53.
  int low = 0;
  for (int slot = 0, end = WalkedSlots(m_b); slot < end; ++slot) {
    switch (m_b.m_nSource[slot]) {
      case kCode55:
        // Only the newer series can put a reference here; on the older one the word is a plain
        // threshold whatever the flags say.
        if (m_newer)
          RefOr(1, m_r.SignedWord(), a.m_nThreshold1);
        else
          a.m_nThreshold1 = m_r.SignedWord();
        break;
      case 70:
        a.m_nThreshold1 = m_r.SignedWord();
        break;
      case 71:
        if (m_newer)
          RefOr(2, m_r.SignedWord(), a.m_nThreshold2);
        else
          a.m_nThreshold2 = m_r.SignedWord();
        break;
      case 72:
        a.m_dGain = FromHundredths(m_r.SignedWord());
        break;
      case 73:
        SensorFields(a, m_r.SignedWord());
        // Among the fields read here none gives a sensor kind, only gain and offset, so the block
        // is set to sensor 4.
        a.m_nSensor = 4;
        break;
      case 74:
        a.m_nPoint = m_r.Word();
        break;
      case 75:
        low = m_r.Word();
        break;
      case kCode53:
        // The record holds threshold plus difference as 32 bits, the low word unsigned and the
        // high word signed, while the block keeps the difference. With a threshold of 100, a low
        // word of 65486 and a high word of -1, the sum is -50 and the difference -150. The
        // threshold and the low word must have been read by now.
        if (m_b.m_nType == kTypeADTRG) {
          const long long sum =
              static_cast<long long>(low) + static_cast<long long>(m_r.SignedWord()) * 65536;
          a.m_nThreshold2 = static_cast<int>(sum - a.m_nThreshold1);
        } else {
          m_r.Skip(m_b.m_nType == kTypeACOMP ? 8 : 2);
        }
        break;
      default:
        Slot(slot);
        break;
    }
  }
}

void CRecordDecoder::AnalogWatchdog() {
  auto& a = static_cast<CBlockAnalog&>(m_b);
  for (int slot = 0, end = WalkedSlots(m_b); slot < end; ++slot) {
    // The newer series has a second deviation in code 72, which moves the later fields on by one
    // code: gain in 73, offset in 74 and decimal point in 53. On the older series gain, offset and
    // point are in 72, 73 and 74. A change to one case therefore has to be checked for both
    // layouts.
    switch (m_b.m_nSource[slot]) {
      case kCode55:
        // The older series' record has one deviation, which the device takes
        // both ways (the block's page keeps the two equal there).
        if (m_newer)
          RefOr(1, m_r.SignedWord(), a.m_nThreshold1);
        else
          a.m_nThreshold1 = a.m_nThreshold2 = m_r.SignedWord();
        break;
      case 72:
        if (m_newer)
          RefOr(2, m_r.SignedWord(), a.m_nThreshold2);
        else
          a.m_dGain = FromHundredths(m_r.SignedWord());
        break;
      case 73:
        if (m_newer) {
          a.m_dGain = FromHundredths(m_r.SignedWord());
        } else {
          SensorFields(a, m_r.SignedWord());
          a.m_nSensor = 4;
        }
        break;
      case 74:
        if (m_newer) {
          SensorFields(a, m_r.SignedWord());
          a.m_nSensor = 4;
        } else {
          a.m_nPoint = m_r.Word();
        }
        break;
      case kCode53:
        if (m_newer) a.m_nPoint = m_r.Word();
        // With the point word read before it on the newer series, this field is six bytes on both.
        m_r.Skip(m_newer ? 4 : 6);
        break;
      default:
        Slot(slot);
        break;
    }
  }
}

void CRecordDecoder::AnalogMath() {
  auto& a = static_cast<CBlockAnalog&>(m_b);
  const bool formula = IsAny<CBlockAMATH>(&m_b);
  for (int slot = 0, end = WalkedSlots(m_b); slot < end; ++slot) {
    const int v = m_b.m_nSource[slot];
    // A case that has read its field continues with the next slot. Only slots whose own code is
    // not listed reach the test behind the switch.
    switch (v) {
      case kCode55:
        RefOr(1, m_r.SignedWord(), P(m_b, 9));
        continue;
      case 70:
        RefOr(2, m_r.SignedWord(), X(m_b, 2));
        continue;
      case 71:
        RefOr(3, m_r.SignedWord(), X(m_b, 7));
        continue;
      case 73:
        RefOr(4, m_r.SignedWord(), X(m_b, 9));
        continue;
      case 61:
        P(m_b, 8) = m_r.Byte();
        continue;
      case 62:
        X(m_b, 1) = m_r.Byte();
        continue;
      case 63:
        X(m_b, 6) = m_r.Byte();
        continue;
      case 64: {
        // Four values of two bits each, the lowest pair first: 0xE4 gives 0, 1, 2 and 3.
        const int bits = m_r.Byte();
        P(m_b, 10) = bits & 3;
        X(m_b, 3) = (bits >> 2) & 3;
        X(m_b, 8) = (bits >> 4) & 3;
        X(m_b, 12) = (bits >> 6) & 3;
        continue;
      }
      case 74:
        a.m_nPoint = m_r.Word();
        continue;
      default:
        break;
    }
    // In AMATH the filler is the slot before the one coded 53, in the other math blocks the coded
    // slot itself. Both branches take two bytes; the difference is that a skipped slot is not
    // decoded as a pin.
    if ((formula && NextSlot(m_b, slot) == kCode53) || (!formula && v == kCode53))
      m_r.Skip(2);
    else
      Slot(slot);
  }
}

void CRecordDecoder::AnalogFilter() {
  for (int slot = 0, end = WalkedSlots(m_b); slot < end; ++slot) {
    const int v = m_b.m_nSource[slot];
    // The record holds this value 3 higher than the block: a byte of 5 gives 2.
    if (v == kCode55)
      P(m_b, 10) = m_r.Byte() - 3;
    else if (v == 94)
      m_r.Skip(1);  // the filter number is the compiler's own
    else
      Slot(slot);
  }
}

void CRecordDecoder::Average() {
  for (int slot = 0, end = WalkedSlots(m_b); slot < end; ++slot) {
    const int v = m_b.m_nSource[slot];
    if (v == kCode55) {
      const int w = m_r.Word();
      // One word carries two values: the quotient by 8 is P 9, and the remainder is the unit
      // counted backwards from 4. A word of 82 gives 10 and, from remainder 2, unit 2.
      P(m_b, 9) = w / 8;
      P(m_b, 10) = 4 - (w % 8);
    } else if (v == 72) {
      P(m_b, 8) = m_r.Word();
    } else if (v == kCode53) {
      m_r.Skip(4);
    } else {
      Slot(slot);
    }
  }
}

void CRecordDecoder::MaxMin() {
  for (int slot = 0, end = WalkedSlots(m_b); slot < end; ++slot) {
    const int v = m_b.m_nSource[slot];
    if (v == kCode55)
      RefOr(1, m_r.Word(), P(m_b, 9));
    else if (v == 72)
      X(m_b, 5) = m_r.Word();
    else if (v == kCode53)
      m_r.Skip(4);
    else
      Slot(slot);
  }
}

void CRecordDecoder::MathError() {
  for (int slot = 0, end = WalkedSlots(m_b); slot < end; ++slot) {
    const int v = m_b.m_nSource[slot];
    if (v == kCode55) {
      const int w = m_r.Word();
      // 0xFFFF stands for no reference even when the flag byte announces one. In that case, and
      // without the flag, P 9 is set to 0.
      if (Ref(1) && w != 0xFFFF) {
        int unused = 0;
        RefOr(1, w, unused);
      } else {
        P(m_b, 9) = 0;
      }
    } else if (v == 58) {
      X(m_b, 5) = m_r.Byte();
      m_r.Skip(1);
    } else if (v == 59) {
      const int w = m_r.Word();
      // The record numbers these choices differently from the block: 2 becomes 0, 3 becomes 2, and
      // any other word becomes 1.
      P(m_b, 8) = w == 2 ? 0 : w == 3 ? 2 : 1;
    } else if (v == kCode53) {
      m_r.Skip(4);
    } else {
      Slot(slot);
    }
  }
}

void CRecordDecoder::AnalogRamp() {
  auto& a = static_cast<CBlockAnalog&>(m_b);
  for (int slot = 0, end = WalkedSlots(m_b); slot < end; ++slot) {
    switch (m_b.m_nSource[slot]) {
      case kCode55:
        RefOr(1, m_r.SignedWord(), a.m_nThreshold1);
        continue;
      case 71:
        RefOr(2, m_r.SignedWord(), a.m_nThreshold2);
        continue;
      case 73:
        SensorFields(a, m_r.SignedWord());
        continue;
      case 72:
        a.m_dGain = FromHundredths(m_r.SignedWord());
        continue;
      case 76:
        X(m_b, 2) = m_r.SignedWord();
        continue;
      case 77:
        X(m_b, 7) = m_r.SignedWord();
        continue;
      case 78:
        P(m_b, 9) = m_r.SignedWord();
        continue;
      default:
        break;
    }
    // Some fields are known only by the code of the slot after them: the slot before code 74 holds
    // the decimal point, the one before code 53 four bytes of filler. This is asked after the
    // switch, so a slot with a listed code of its own takes precedence.
    const int next = NextSlot(m_b, slot);
    if (next == 74)
      a.m_nPoint = m_r.Word();
    else if (next == kCode53)
      m_r.Skip(4);
    else
      Slot(slot);
  }
}

void CRecordDecoder::PI() {
  auto& a = static_cast<CBlockAnalog&>(m_b);
  for (int slot = 0, end = WalkedSlots(m_b); slot < end; ++slot) {
    switch (m_b.m_nSource[slot]) {
      case kCode55:
        RefOr(1, m_r.SignedWord(), a.m_nThreshold1);
        continue;
      case 71:
        RefOr(2, m_r.Word(), a.m_nThreshold2);
        continue;
      case 72:
        a.m_dGain = FromHundredths(m_r.SignedWord());
        continue;
      case 76:
        a.m_dKc = FromHundredths(m_r.SignedWord());
        continue;
      case 77: {
        // The integral time is stored in seconds with 0x8000 added: 0x805A gives 90, so 1 minute
        // and 30 seconds. The casts bring the difference back into signed 16 bits.
        const int t = static_cast<short>(static_cast<WORD>(m_r.Word() - 0x8000));
        a.m_nTiMinutes = t / 60;
        a.m_nTiSeconds = t % 60;
        continue;
      }
      case 79:
        a.m_nRangeMax = m_r.SignedWord();
        continue;
      case 89:
        a.m_nRangeMin = m_r.SignedWord();
        continue;
      default:
        break;
    }
    // The slots left over are told apart by the code of the slot behind them. Their widths differ,
    // a word for the offset and single bytes for the sign, the point and the option, so a mix-up
    // here would shift the rest of the record.
    switch (NextSlot(m_b, slot)) {
      // The PI keeps its own range (codes 89 and 79); the offset is its own field.
      case 73:
        a.m_nOffset = m_r.SignedWord();
        break;
      case 78:
        a.m_nSelect = m_r.Byte() == '+' ? 0 : 1;
        break;
      case 74:
        a.m_nPoint = m_r.Byte();
        break;
      case kCode53:
        a.m_nOption3 = m_r.Byte();
        m_r.Skip(1);
        break;
      default:
        Slot(slot);
        break;
    }
  }
}

void CRecordDecoder::PWM() {
  auto& a = static_cast<CBlockAnalog&>(m_b);
  for (int slot = 0, end = WalkedSlots(m_b); slot < end; ++slot) {
    switch (m_b.m_nSource[slot]) {
      case kCode55:
        TimeParameter(1, m_r.Word());
        continue;
      case 72:
        a.m_dGain = FromHundredths(m_r.SignedWord());
        continue;
      case 73:
        SensorFields(a, m_r.SignedWord());
        continue;
      case 74:
        a.m_nPoint = m_r.Word();
        continue;
      case 79:
        a.m_nThreshold2 = m_r.SignedWord();
        continue;
      case 89:
        a.m_nThreshold1 = m_r.SignedWord();
        continue;
      case 95:
        a.m_nSelect = m_r.Byte();
        continue;
      case 96:
        // The sensor numbers are rotated by one place: 0 in the record is sensor 4 in the block, 1
        // is 0 and 4 is 3. Adding 4 rather than subtracting 1 keeps the remainder from going
        // negative.
        a.m_nSensor = (m_r.Byte() + 4) % 5;
        continue;
      default:
        break;
    }
    // As in the ramp, the filler is the slot before the one coded 53, and what remains are pins.
    if (NextSlot(m_b, slot) == kCode53)
      m_r.Skip(4);
    else
      Slot(slot);
  }
}

// ---- Communication and special ---------------------------------------------------------------

void CRecordDecoder::Modbus() {
  auto& m = static_cast<CBlockMR&>(m_b);
  const bool write = IsAny<CBlockMW>(&m_b);
  // A write block of the newer series has two more slots in its record than the walk counts. The
  // cap keeps the loop within the pin array's kPinCount slots.
  const int slots = std::min(WalkedSlots(m_b) + (write && m_newer ? 2 : 0), kPinCount);
  // 0xFFFF in the record means that no cycle is set, which the block shows as 0.
  const auto cycle = [](int w) { return w == 0xFFFF ? 0 : w; };
  for (int slot = 0; slot < slots; ++slot) {
    switch (m_b.m_nSource[slot]) {
      case kCode55: {
        m.m_bySlaveAddress = static_cast<BYTE>(m_r.Byte());
        m.m_byFunction = static_cast<BYTE>(m_r.Byte());
        break;
      }
      case 57:
        P(m_b, 10) = cycle(m_r.Word());
        break;
      case 82:
        m.m_wRegister = static_cast<WORD>(m_r.Word());
        break;
      case 83:
        m.m_wCount = static_cast<WORD>(m_r.Word());
        break;
      case 84:
        m.m_wDataAddress = static_cast<WORD>(m_r.Word());
        break;
      case 85: {
        const int w = m_r.Word();
        // The same code holds two different things: the cycle for a read block of the newer
        // series, otherwise the high data word.
        if (m_newer && !write)
          P(m_b, 10) = cycle(w);
        else
          m.m_wDataHigh = static_cast<WORD>(w);
        break;
      }
      case 86: {
        const int port = m_r.Byte();
        // Only the device's three ports: anything else is no port chosen.
        m.m_nPort = port <= 2 ? port : -1;
        m.m_byDataMode = static_cast<BYTE>(m_r.Byte());
        break;
      }
      case kCode53:
        m_r.Skip(2);
        break;
      default:
        Slot(slot);
        break;
    }
  }
  // One coil written ON by a constant goes as 0xFF00.
  if (m.m_byDataMode != 0 && m.m_wDataAddress == 0xFF00 && m.m_byFunction == 5) m.m_wDataAddress = 1;
  // The command, the data area and index, or the words' texts, as the page shows them.
  m.SetShownFromRecord();
}

void CRecordDecoder::Wifi() {
  auto& f = static_cast<CBlockWIFI&>(m_b);
  // Decided by slot index, as the encoder does: the wired inputs are always sources.
  const int firstCodeSlot = FirstWifiCodeSlot(m_b);
  for (int slot = 0; slot < firstCodeSlot; ++slot) Slot(slot);
  for (int slot = firstCodeSlot, end = WalkedSlots(m_b); slot < end; ++slot) {
    switch (m_b.m_nSource[slot]) {
      case kCode55:
        f.m_nWifiSource = m_r.Byte();
        break;
      case 98: {
        const int id = m_r.Byte();
        // The meaning of the id depends on the source read before it, so code 55 has to come
        // first. Source 0 counts its ids from 1 in the record and from 0 in the block, source 1
        // uses the same number in both, and any other source drops the byte.
        if (f.m_nWifiSource == 0)
          f.m_nWifiId = id - 1;
        else if (f.m_nWifiSource == 1)
          f.m_nWifiId = id;
        break;
      }
      case 99:
        f.m_nWifiBlockType = m_r.Byte();
        break;
      case 100:
        f.m_nWifiBlockNumber = m_r.Byte();
        break;
      case 101: {
        const int type = m_r.Byte();
        // Only source 2 takes its type from here, counted from 1 in the record; for other sources
        // the value from code 99 stays.
        if (f.m_nWifiSource == 2) f.m_nWifiBlockType = type - 1;
        break;
      }
      case 58:
        m_r.Skip(1);
        break;
      case kCode53:
        m_r.Skip(2);
        break;
      // Unlike the walks that end in Slot, an unknown code takes no bytes here, since the pins
      // were all read before this loop.
      default:
        break;
    }
  }
}

void CRecordDecoder::Udc() {
  // The same packing as code 85 of the data functions: 0x8003 gives area 2 here, and the caller
  // takes index 3 from the low ten bits.
  const auto selector = [](int w) {
    const int kind = (w >> 12) & 0xF;
    return kind == 9 ? 1 : kind == 8 ? 2 : 0;
  };
  for (int slot = 0, end = WalkedSlots(m_b); slot < end; ++slot) {
    switch (m_b.m_nSource[slot]) {
      case kCode55:
        X(m_b, 3) = m_r.Word();
        continue;
      case 57: {
        const int w = m_r.Word();
        P(m_b, 10) = w == 0xFFFF ? 0 : w;
        continue;
      }
      case 82: {  // the first operand sent and its area
        const int w = m_r.Word();
        X(m_b, 6) = selector(w);
        P(m_b, 5) = w & 0x3FF;
        continue;
      }
      case 83:
        X(m_b, 9) = m_r.Word();
        continue;
      case 84:  // the first operand received, an AM
        X(m_b, 7) = 0;
        P(m_b, 6) = m_r.Word() & 0x3FF;
        continue;
      case 85:
        X(m_b, 8) = m_r.Word();
        continue;
      case 58:
        P(m_b, 4) = m_r.Byte();
        continue;
      case 86:
        P(m_b, 2) = m_r.Byte();
        continue;
      case 59:
        X(m_b, 5) = m_r.Byte();
        continue;
      default:
        break;
    }
    // These single bytes have no code in their own slot; the code of the slot after them names
    // them. A slot followed by none of these codes is a pin and takes a word.
    switch (NextSlot(m_b, slot)) {
      case 64:
        P(m_b, 3) = m_r.Byte();
        break;
      case 60:
        P(m_b, 9) = m_r.Byte();
        break;
      case 61:
        X(m_b, 2) = m_r.Byte();
        break;
      case 62:
        P(m_b, 8) = m_r.Byte();
        break;
      case 63:
        X(m_b, 1) = m_r.Byte();
        break;
      default:
        Slot(slot);
        break;
    }
  }
}

void CRecordDecoder::Quad() {
  for (int slot = 0, end = WalkedSlots(m_b); slot < end; ++slot) {
    switch (m_b.m_nSource[slot]) {
      case kCode55:
        P(m_b, 9) = m_r.SignedWord();
        break;
      case 61:
        X(m_b, 2) = m_r.SignedWord();
        break;
      case 62:
        X(m_b, 7) = m_r.SignedWord();
        break;
      // This word is taken unsigned, 0 to 65535, while the three words above are signed.
      case 63:
        P(m_b, 10) = m_r.Word();
        break;
      case 72:
        m_b.m_dParam = FromHundredths(m_r.SignedDword());
        break;
      default:
        Slot(slot);
        break;
    }
  }
}

void CRecordDecoder::Encoder() {
  for (int slot = 0, end = WalkedSlots(m_b); slot < end; ++slot) {
    switch (m_b.m_nSource[slot]) {
      case kCode55:
        P(m_b, 7) = m_r.SignedDword();
        break;
      case 70:
        // A constant uses the whole signed double word. With a reference in use RefOr looks at its
        // low 16 bits only.
        RefOr(1, m_r.SignedDword(), P(m_b, 9));
        break;
      case 71:
        RefOr(2, m_r.SignedDword(), X(m_b, 2));
        break;
      case 58:
        X(m_b, 7) = m_r.Word();
        break;
      default:
        Slot(slot);
        break;
    }
  }
}

// ---- One record -------------------------------------------------------------------------------

void CProgramDecoder::DecodeBody(CBlockObj* b, CAreaReader& r, int flagByte) {
  const CodeGroup group = CodeGroupOf(b->m_nType);
  if (IsLogicType(b->m_nType)) {
    // No flag byte: retentivity off, protection on.
    b->m_nParam1 = 0;
    b->m_nParam2 = 1;
  } else if (group != CodeGroup::kA) {
    // Bit 7 is retentivity, except in a message text, whose own value must not be overwritten. Bit
    // 6 is inverted: set means protection off. A flag byte of 0xA0 on an ordinary block gives
    // retentive, protected and reference 1 in use.
    if (!IsAny<CBlockMSGTEXT>(b)) b->m_nParam1 = (flagByte >> 7) & 1;
    b->m_nParam2 = (flagByte & 0x40) != 0 ? 0 : 1;
    // All flags are cleared first because the MEM and stepper cases set only some of them, and a
    // leftover flag would make the body read a constant as a reference.
    std::fill(std::begin(b->m_bUseRef), std::end(b->m_bUseRef), 0);
    switch (group) {
      case CodeGroup::kMem:
        b->m_bUseRef[0] = (flagByte >> 5) & 1;
        break;
      case CodeGroup::kStepper:
        // The stepper has the first two flags the other way round from the general case: bit 5 is
        // reference 2 and bit 4 is reference 1.
        b->m_bUseRef[1] = (flagByte >> 5) & 1;
        b->m_bUseRef[0] = (flagByte >> 4) & 1;
        break;
      default:
        // Reference 1 is bit 5, reference 2 bit 4 and so on downwards. The shift stays valid only
        // while kRefCount is at most 6.
        for (int k = 0; k < kRefCount; ++k) b->m_bUseRef[k] = (flagByte >> (5 - k)) & 1;
        break;
    }
  }
  // The body comes last because its readers ask the reference flags set above to decide where a
  // word goes.
  CRecordDecoder(*this, b, r).Body();
}

void CProgramDecoder::FindNameEntries() {
  // Marked as done before anything is looked up, so that a program without names is not searched
  // again for each record.
  m_bNameEntries = true;
  m_names = Area(u"B");
  m_nameEntry.assign(static_cast<size_t>(kMaxFunctionBlocks), -1);
  // A record's entry is the first that holds its index with no greater index
  // (nor the end mark) before it: the list is read in order up to the first
  // index past the record's own.
  const std::span<const BYTE> a = Area(u"A");
  // The greatest index met so far. With the list 3, 7, 5 the records 3 and 7 get entries 0 and 1,
  // while 5 gets none because 7 stands before it. Of equal indices the first entry is kept.
  int highest = -1;
  for (size_t p = 0; 2 * p + 1 < a.size(); ++p) {
    const int w = ReadWordLE(a.data() + 2 * p);
    if (w == 0xFFFF) break;
    if (w >= highest && static_cast<size_t>(w) < m_nameEntry.size() &&
        m_nameEntry[static_cast<size_t>(w)] < 0)
      m_nameEntry[static_cast<size_t>(w)] = static_cast<int>(p);
    // Raised also by an index beyond the table, since that one too ends the search for the smaller
    // indices behind it.
    highest = std::max(highest, w);
  }
}

int CProgramDecoder::FreeShiftRegister() {
  if (!m_doc.IsNewerFamily()) return 0;
  if (!m_bRegistersCounted) {
    // This must be set before the loop, because NoteShiftRegister ignores blocks until counting
    // has begun. Later blocks are added one at a time by DecodeRecord, so the document is walked
    // only once.
    m_bRegistersCounted = true;
    for (const CBlockObj* b : m_doc.m_blocks) NoteShiftRegister(b);
  }
  // All taken: the first is given again.
  for (int i = 0; i < CBlockSREG::kRegisterCount; ++i)
    if (((m_usedRegisters >> i) & 1) == 0) return i;
  return 0;
}

void CProgramDecoder::NoteShiftRegister(const CBlockObj* b) {
  // (Indices outside the registers, as a damaged file may give, mark nothing.)
  const int index = b->m_nParam24;
  if (!m_bRegistersCounted || index < 0 || index >= CBlockSREG::kRegisterCount) return;
  if (IsAny<CBlockSREG>(b)) m_usedRegisters |= 1u << index;
}

// Builds the block of one record and reads its name, flags and body. On success *next is the
// offset just behind the record; on failure it is left unwritten, so the caller must not go on
// from it.
bool CProgramDecoder::DecodeRecord(int type, int index, size_t offset, size_t* next) {
  const std::vector<BYTE>& j = m_image.program;
  BlockContext ctx = BlockContext::For(&m_doc);
  // Asked before the new block exists, so the register proposed is one that the blocks noted so
  // far leave free, as long as there is one.
  ctx.freeRegister = FreeShiftRegister();
  CBlockObj* created = CreateBlockOfType(type, ctx);
  if (created == nullptr) {
    Fail(TableText(u"The program read from the device could not be rebuilt: out of memory."));
    return false;
  }
  // Owns the block until it is appended, so the early return for a damaged record also frees it.
  std::unique_ptr<CBlockObj> block(created);
  block->m_nNumber = kFirstFunctionBlockNumber + index;
  // The record length as the compiler set it for the model.
  const int cost = GetModelMemoryCost(type, m_wModelCode);
  // A cost of 0 leaves the size the block was constructed with. The size matters beyond the block
  // itself: it bounds the reader and gives the start of the next record.
  if (cost != 0) block->m_wMemSize = static_cast<WORD>(cost);
  const size_t size = block->m_wMemSize;
  // A record needs at least two bytes, since the flag byte is its second and the body starts after
  // it. A record reaching past the end of the program is refused before anything is read from it.
  if (size < 2 || offset + size > j.size()) {
    Fail(
        TableText(u"The program read from the device is damaged: the instruction of B%d is cut off.", index));
    return false;
  }

  // The name: area A lists the named records in ascending order, area B their names.
  if (!m_bNameEntries) FindNameEntries();
  const std::span<const BYTE> names = m_names;
  if (index >= 0 && static_cast<size_t>(index) < m_nameEntry.size() &&
      m_nameEntry[static_cast<size_t>(index)] >= 0) {
    const size_t p = static_cast<size_t>(m_nameEntry[static_cast<size_t>(index)]);
    CString name;
    // Names lie in cells of eight bytes, so entry 2 covers bytes 16 to 23. A zero ends a shorter
    // name, and the second bound handles an area that stops within a cell.
    for (size_t k = 0; k < 8 && 8 * p + k < names.size(); ++k) {
      const BYTE c = names[8 * p + k];
      // The older series stores the codes of its display, which have to be translated back; on the
      // newer one the byte is used as it is.
      const unsigned ch = m_bNewer ? c : LcdCharReverse(c);
      if (ch == 0) break;
      name += static_cast<char16_t>(ch);
    }
    name.TrimRight();
    block->m_strName = name;
  }

  // The block is handed over before its body is decoded, so the unique_ptr no longer frees it if
  // the message text below fails.
  CBlockObj* b = Append(block.release());
  // The reader gets its end before its start: it runs from behind the code and flag bytes up to
  // the end of this record.
  CAreaReader r(j.data(), offset + size, offset + 2);
  DecodeBody(b, r, j[offset + 1]);
  // Noted only after the body, so that the register marked as taken is the one the block ends up
  // with and not the one proposed at its creation.
  NoteShiftRegister(b);
  if (IsAny<CBlockWIFIOut, CBlockWIFIAOut>(b)) AddSink(b);
  if (IsAny<CBlockMSGTEXT>(b)) {
    // The count is raised before the call, so the text receives its own position among the message
    // texts decoded so far. Its failure ends the decoding of this record.
    if (!DecodeMessageText(static_cast<CBlockMSGTEXT*>(b), ++m_nMessageCount)) return false;
  }
  *next = offset + size;
  return true;
}
