#include "image/carried_values.h"

#include <climits>
#include <iterator>

#include "blocks/analog_blocks.h"
#include "blocks/comm_blocks.h"
#include "blocks/data_blocks.h"
#include "blocks/extended_blocks.h"
#include "blocks/logic_blocks.h"
#include "blocks/math_blocks.h"
#include "blocks/relay_blocks.h"
#include "blocks/time_blocks.h"
#include "image/image_layout.h"
#include "image/msgtext_layout.h"
#include "image/record_fields.h"
#include "model/zarad_doc.h"
#include "msgtext/msg_param_table.h"
#include "msgtext/msgtext_block.h"

using namespace record_fields;

void CCarriedCheck::Keep(const CComposedText& field, double value, long long low, long long high,
                         bool hundredths) {
  m_first.emplace();
  m_first->field = field;
  m_first->value = value;
  m_first->low = low;
  m_first->high = high;
  m_first->hundredths = hundredths;
}

namespace {

// What the fields of the image keep.
constexpr long long kByteHigh = 0xFF;
constexpr long long kWordHigh = 0xFFFF;
constexpr long long kSignedWordLow = -32768;
constexpr long long kSignedWordHigh = 32767;
constexpr long long kTimeHigh = 0x3FFF;         // a TimeWord's value: 14 bits
constexpr long long kCountHigh = 0xFFFFFF;      // a counter's value: the low 24 bits of its 32
constexpr long long kOperandIndexHigh = 0x3FF;  // an OperandWord's index: 10 bits

// A field's name, made only when its value is kept.
auto Named(const char16_t* text) {
  return [text] { return TableText(text); };
}
auto Param(int paramIndex) {
  return [paramIndex] { return TableText(GetMsgParamName(paramIndex)); };
}

// ---- Times ------------------------------------------------------------------------------

// The name of time parameter n (1..4) of a time function: the parameter the
// message texts show of it, else "time n".
CComposedText TimeName(int type, int n) {
  for (int param : GetMsgDisplayParams(type, true)) {
    if (MsgPresetSlot(type, param) == n) return TableText(GetMsgParamName(param));
  }
  return TableText(u"time %d", n);
}

// A time base written into the two top bits of a TimeWord: 0, 1 or 2.
template <class Name>
bool BaseFits(CCarriedCheck& c, int base, const Name& name) {
  return c.In(base, 0, 2, [&] { return TableText(u"%s (time base)", name()); });
}

// A constant time of a TimeWord: the low part below its radix, the whole in 14 bits.
template <class Name>
void TimeFits(CCarriedCheck& c, int high, int low, int base, const Name& name) {
  if (!BaseFits(c, base, name)) return;
  static const char16_t* const kParts[3][2] = {{u"%s (hours)", u"%s (minutes)"},
                                               {u"%s (minutes)", u"%s (seconds)"},
                                               {u"%s (seconds)", u"%s (hundredths of a second)"}};
  const int radix = base == 2 ? 100 : 60;
  if (!c.In(low, 0, radix - 1, [&] { return TableText(kParts[base][1], name()); })) return;
  c.In(high, 0, (kTimeHigh - low) / radix, [&] { return TableText(kParts[base][0], name()); });
}

// Time parameter n of a block as its TimeWord carries it: a reference's base, or the constant.
template <class Name>
void TimeParameterFits(CCarriedCheck& c, const CBlockObj& b, int n, const Name& name) {
  const TimeParts t = TimePartsOf(b, n);
  if (WritesRef(b, n))
    BaseFits(c, t.refBase, name);
  else
    TimeFits(c, t.high, t.low, t.base, name);
}

// Hours and minutes in a field of minutes up to `most`: minutes below 60.
template <class Name>
void HoursMinutesFit(CCarriedCheck& c, int hours, int minutes, long long most, const Name& name) {
  if (!c.In(minutes, 0, 59, [&] { return TableText(u"%s (minutes)", name()); })) return;
  c.In(hours, 0, (most - minutes) / 60, [&] { return TableText(u"%s (hours)", name()); });
}

// ---- Texts ----------------------------------------------------------------------------

// The first letter of a text kept a byte a letter that the byte cannot keep
// (keeps: whether the image keeps a letter), or its length past `most`: the
// sentence that says so (with the text unless it is secret); empty when the
// text fits.
template <class Keeps>
CComposedText TextNotKept(const CString& text, int most, const Keeps& keeps, const char16_t* what,
                          bool secret = false) {
  for (int k = 0; k < text.GetLength(); ++k) {
    if (keeps(text[k])) continue;
    const CComposedText letter = AsIs(CString(std::u16string(1, text[k])));
    return secret ? TableText(u"%s has the letter \"%ls\", which the device cannot keep there.",
                              TableText(what), letter)
                  : TableText(u"%s \"%ls\" has the letter \"%ls\", which the device cannot keep there.",
                              TableText(what), AsIs(text), letter);
  }
  if (text.GetLength() <= most) return {};
  return secret
             ? TableText(u"%s has %d letters; the device keeps %d.", TableText(what), text.GetLength(), most)
             : TableText(u"%s \"%ls\" has %d letters; the device keeps %d.", TableText(what), AsIs(text),
                         text.GetLength(), most);
}

// A block's name: on the newer series a character code a letter, on the older
// series a glyph of the older display.
void NameFits(CCarriedCheck& c, const CString& name, bool newer) {
  const auto keeps = [newer](char16_t ch) { return ch != 0 && ch <= 0xFF && (newer || LcdCharOf(ch) != 0); };
  if (name.IsEmpty()) return;
  const CComposedText said = TextNotKept(name, kBlockNameBytes, keeps, u"its name");
  if (!said.IsEmpty()) c.Refuse(said);
}

// ---- The families ---------------------------------------------------------------------

void Logic(const CBlockObj& b, bool, CCarriedCheck& c) {
  if (!IsAny<CBlockBoolean>(&b)) return;
  for (int slot = b.InputPinCount(); slot < SlotCount(b); ++slot)
    if (b.m_nSource[slot] == kCode55) c.In(X(b, 11), 0, kWordHigh, Named(u"the truth table"));
}

void DataFunction(const CBlockObj& b, bool, CCarriedCheck& c) {
  const bool realParam = IsAny<CBlockSQRT, CBlockPOW2, CBlockEXP, CBlockSIN, CBlockCOS, CBlockTAN, CBlockCOT,
                               CBlockSEC, CBlockCSC>(&b);
  const bool mem = IsAny<CBlockMEM>(&b);
  const auto factor = [&] { c.InHundredths(b.m_dParam, INT_MIN, INT_MAX, Named(u"the factor")); };
  for (int slot = 0; slot < SlotCount(b); ++slot) {
    switch (b.m_nSource[slot]) {
      case kCode55:
        if (IsAny<CBlockSMC, CBlockSMCE, CBlockPTO, CBlockPTOE>(&b)) {
          const bool stepper = IsAny<CBlockSMC, CBlockSMCE>(&b);
          c.In(stepper ? P(b, 9) : P(b, 8), 0, kWordHigh, Named(u"the value"));
        } else if (mem) {
          // the byte 7
        } else if (realParam) {
          factor();
        } else if (!WritesRef(b, 1)) {
          c.In(IsAny<CBlockLOG, CBlockFIX, CBlockROUND>(&b) ? P(b, 10) : P(b, 9), 0, kWordHigh,
               Named(u"the value"));
        }
        break;
      case 72:
        factor();
        break;
      case 83:
        if (mem) {
          if (RefBlock(b, 1) != nullptr) c.In(P(b, 8), 0, 15, Named(u"the position of the parameter stored"));
        } else if (!WritesRef(b, 2)) {
          c.In(X(b, 2), 0, kWordHigh, Named(u"the count"));
        }
        break;
      case 85:
        if (c.In(P(b, 8), 0, 2, Named(u"the kind of analog operand")))
          c.In(X(b, 1), 0, kOperandIndexHigh, Named(u"the number of the analog operand"));
        break;
      case 95:
        c.In(P(b, 8), 0, kWordHigh, Named(u"the second value"));
        break;
      default:  // 77 and 78 carry their 32 bits whole
        break;
    }
  }
}

void SpecialTimer(const CBlockObj& b, bool, CCarriedCheck& c) {
  int next = b.m_nType == kTypeSLS ? 2 : 1;
  for (int slot = 0; slot < TimeSlotCount(b); ++slot) {
    const int code = b.m_nSource[slot];
    if (code == kCode55 && next <= 4) {
      const int n = next++;
      TimeParameterFits(c, b, n, [&b, n] { return TimeName(b.m_nType, n); });
    } else if (code == 58) {
      // Written as one more than it holds, in a byte.
      c.In(X(b, 4), -1, kByteHigh - 1, Named(u"the number of pulse cycles"));
    }
  }
}

void WeeklyTimer(const CBlockObj& b, bool newer, CCarriedCheck& c) {
  const auto* t = dynamic_cast<const CBlockTime*>(&b);
  if (t == nullptr) return;
  // A time of day in minutes; 0xFFFF marks a time switched off.
  constexpr long long kMostMinutes = 0xFFFE;
  // The cams' times, as the message texts name them: On Time1, Off Time1, ...
  static constexpr int kOnTime[CBlockTime::kCams] = {42, 45, 48};
  int timeCam = 0;
  for (int slot = 0; slot < WeeklySlotCount(b);) {
    const int code = b.m_nSource[slot];
    if (code == kCode55) {
      if (timeCam < CBlockTime::kCams) {
        const int cam = timeCam++;
        if (!t->m_bCamOnUnset[cam])
          HoursMinutesFit(c, t->m_nCamOn[cam][0], t->m_nCamOn[cam][1], kMostMinutes, Param(kOnTime[cam]));
        if (!t->m_bCamOffUnset[cam])
          HoursMinutesFit(c, t->m_nCamOff[cam][0], t->m_nCamOff[cam][1], kMostMinutes,
                          Param(kOnTime[cam] + 1));
      }
      slot += 2;
      continue;
    }
    if (code == 56 && newer) c.In(P(b, 3), 0, kByteHigh, Named(u"the pulse output"));
    ++slot;
  }
}

void YearlyTimer(const CBlockObj& b, bool newer, CCarriedCheck& c) {
  const bool monthly = P(b, 2) != 0;
  c.In(P(b, 8), 0, kByteHigh, Named(u"the on day"));
  if (!monthly) c.In(P(b, 9), 0, kByteHigh, Named(u"the on month"));
  if (newer) c.In(P(b, 6), 0, kWordHigh, Named(u"the on year"));
  c.In(X(b, 1), 0, kByteHigh, Named(u"the off day"));
  // The older record marks a monthly timer by the off month 0xFF.
  if (!monthly) c.In(X(b, 2), 0, newer ? kByteHigh : kByteHigh - 1, Named(u"the off month"));
  if (newer) c.In(P(b, 5), 0, kWordHigh, Named(u"the off year"));
}

void AstroClock(const CBlockObj& b, bool, CCarriedCheck& c) {
  c.In(X(b, 2), 0, kByteHigh, Named(u"the longitude (degrees)"));
  c.In(X(b, 7), 0, kByteHigh, Named(u"the longitude (minutes)"));
  c.In(X(b, 9), 0, kByteHigh, Named(u"the longitude (seconds)"));
  c.In(P(b, 9), 0, kByteHigh, Named(u"the longitude's hemisphere"));
  c.In(X(b, 1), 0, kByteHigh, Named(u"the latitude (degrees)"));
  c.In(X(b, 6), 0, kByteHigh, Named(u"the latitude (minutes)"));
  c.In(X(b, 8), 0, kByteHigh, Named(u"the latitude (seconds)"));
  c.In(P(b, 8), 0, kByteHigh, Named(u"the latitude's hemisphere"));
  // Up to 12 as it is, above it as the byte 12 less and a flag.
  c.In(X(b, 3), 0, kByteHigh + 12, Param(77));
}

void Stopwatch(const CBlockObj& b, bool, CCarriedCheck& c) {
  for (int slot = 0; slot < SlotCount(b); ++slot)
    if (b.m_nSource[slot] == kCode55) c.In(P(b, 10), 3 - kWordHigh, 3, Param(80));  // written as 3 less it
}

void Counter(const CBlockObj& b, bool newer, CCarriedCheck& c) {
  for (int slot = 0; slot < SlotCount(b); ++slot) {
    switch (b.m_nSource[slot]) {
      case kCode55:
        if (!WritesRef(b, 1)) c.In(P(b, 9), 0, kCountHigh, Param(17));
        break;
      case 59:
        if (!WritesRef(b, 2)) c.In(X(b, 2), 0, kCountHigh, Param(18));
        break;
      case kCode53:
        if (newer) c.In(P(b, 7), 0, kCountHigh, Param(64));
        break;
      default:
        break;
    }
  }
}

void HoursCounter(const CBlockObj& b, bool newer, CCarriedCheck& c) {
  for (int slot = 0; slot < SlotCount(b); ++slot) {
    switch (b.m_nSource[slot]) {
      case kCode55:  // the total time (OT)
        if (newer)
          HoursMinutesFit(c, X(b, 2), X(b, 1), kCountHigh, Param(21));
        else
          c.In(X(b, 2), 0, kCountHigh / 60, [] { return TableText(u"%s (hours)", Param(21)()); });
        break;
      case 59:  // the maintenance interval (MI)
        if (newer) {
          if (!WritesRef(b, 1)) HoursMinutesFit(c, P(b, 9), P(b, 8), kCountHigh, Param(19));
        } else {
          c.In(P(b, 9), 0, kWordHigh, [] { return TableText(u"%s (hours)", Param(19)()); });
        }
        break;
      case 58:  // 1 or 0: any other value would go out as 0
        c.In(X(b, 5), 0, 1, Named(u"the setting \"Output is not 0,If En=0\""));
        break;
      default:
        break;
    }
  }
}

void ThresholdTrigger(const CBlockObj& b, bool newer, CCarriedCheck& c) {
  for (int slot = 0; slot < SlotCount(b); ++slot) {
    switch (b.m_nSource[slot]) {
      case kCode55:
        c.In(P(b, 9), 0, kWordHigh, Param(37));
        break;
      case 59:
        c.In(P(b, 8), 0, kWordHigh, Param(38));
        break;
      case 58:  // a TimeWord of seconds and hundredths
        if (!(newer && WritesRef(b, 1))) {
          const auto name = Param(23);
          if (c.In(X(b, 1), 0, 99, [&] { return TableText(u"%s (hundredths of a second)", name()); }))
            c.In(X(b, 2), 0, (kTimeHigh - X(b, 1)) / 100, [&] { return TableText(u"%s (seconds)", name()); });
        }
        break;
      default:
        break;
    }
  }
}

void Relay(const CBlockObj& b, bool newer, CCarriedCheck& c) {
  if (!IsAny<CBlockSREG>(&b)) return;  // the pulse relay's flag goes as 1 or 0
  for (int slot = 0; slot < SlotCount(b); ++slot) {
    const int code = b.m_nSource[slot];
    if (code == kCode55) c.In(X(b, 10), 0, 15, Named(u"the shift register bit at the output"));
    if (code == kCode53 && newer) c.In(X(b, 11), 0, kWordHigh, Named(u"the shift register index"));
  }
}

void MessageText(const CBlockObj& b, bool newer, CCarriedCheck& c) {
  // The priority and the acknowledgement share a byte; 0xFF is a text without a priority.
  for (int slot = 0; slot < SlotCount(b); ++slot) {
    if (b.m_nSource[slot] != kCode55 || slot != 1) continue;
    if (X(b, 5) != 0)
      c.In(X(b, 4), 0, 0x7E, Named(u"the priority of a message text to acknowledge"));
    else
      c.In(X(b, 4), -1, 0x7F, Named(u"the priority"));
  }
  if (!newer) return;
  // The settings of the page, a byte each.
  const auto* text = dynamic_cast<const CBlockMSGTEXT*>(&b);
  if (text == nullptr) return;
  for (const msgtext_layout::SettingPlace& p : msgtext_layout::kSettingPlaces) {
    const int set = p.setting <= 2 ? p.setting : (p.setting - 3) % 2 + 1;
    const int line = p.setting <= 4 ? 0 : (p.setting - 5) / 2 + 1;
    c.In(*text->Setting(p.setting), 0, kByteHigh, [set, line, &p] {
      if (p.setting <= 2) return TableText(u"whether character set %d is enabled", set);
      if (line == 0) return TableText(u"the ticker mode of character set %d", set);
      return TableText(u"the ticker of line %d of character set %d", line, set);
    });
  }
}

// The analog family's own fields by what they are in a block of a type.
struct AnalogNames {
  int level1;  // parameter names of m_nThreshold1 and m_nThreshold2
  int level2;
};
AnalogNames AnalogNamesOf(int type) {
  switch (type) {
    case kTypeAWDOG:
      return {68, 69};
    case kTypeADTRG:
      return {24, 31};
    case kTypeARAMP:
      return {103, 104};
    case kTypePI:
      return {110, 113};
    case kTypePWM:
      return {96, 97};
    default:
      return {24, 25};
  }
}

void Level(CCarriedCheck& c, const CBlockObj& b, int which) {
  const auto& a = static_cast<const CBlockAnalog&>(b);
  const AnalogNames names = AnalogNamesOf(b.m_nType);
  if (which == 1)
    c.In(a.m_nThreshold1, kSignedWordLow, kSignedWordHigh, Param(names.level1));
  else
    c.In(a.m_nThreshold2, kSignedWordLow, kSignedWordHigh, Param(names.level2));
}
void Gain(CCarriedCheck& c, const CBlockObj& b) {
  c.InHundredths(static_cast<const CBlockAnalog&>(b).m_dGain, kSignedWordLow, kSignedWordHigh, Param(26));
}
void Offset(CCarriedCheck& c, const CBlockObj& b) {
  c.In(static_cast<const CBlockAnalog&>(b).m_nOffset, kSignedWordLow, kSignedWordHigh, Param(27));
}
void Decimals(CCarriedCheck& c, const CBlockObj& b, long long most = kWordHigh) {
  c.In(static_cast<const CBlockAnalog&>(b).m_nPoint, 0, most, Named(u"the decimal places"));
}

void Analog(const CBlockObj& b, bool newer, CCarriedCheck& c) {
  const auto& a = static_cast<const CBlockAnalog&>(b);
  for (int slot = 0; slot < SlotCount(b); ++slot) {
    switch (b.m_nSource[slot]) {
      case kCode55:
        if (!(newer && WritesRef(b, 1))) Level(c, b, 1);
        break;
      case 70:
        Level(c, b, 1);
        break;
      case 71:
        if (!(newer && WritesRef(b, 2))) Level(c, b, 2);
        break;
      case 72:
        Gain(c, b);
        break;
      case 73:
        Offset(c, b);
        break;
      case 74:
        Decimals(c, b);
        break;
      case 75: {
        // The sum of both levels in 32 bits, over two words.
        const long long low = static_cast<long long>(INT_MIN) - a.m_nThreshold1;
        const long long high = static_cast<long long>(INT_MAX) - a.m_nThreshold1;
        c.In(a.m_nThreshold2, low, high, Param(AnalogNamesOf(b.m_nType).level2));
        break;
      }
      default:
        break;
    }
  }
}

void AnalogWatchdog(const CBlockObj& b, bool newer, CCarriedCheck& c) {
  for (int slot = 0; slot < SlotCount(b); ++slot) {
    switch (b.m_nSource[slot]) {
      case kCode55:
        if (!newer)
          Level(c, b, 2);
        else if (!WritesRef(b, 1))
          Level(c, b, 1);
        break;
      case 72:
        if (!newer)
          Gain(c, b);
        else if (!WritesRef(b, 2))
          Level(c, b, 2);
        break;
      case 73:
        newer ? Gain(c, b) : Offset(c, b);
        break;
      case 74:
        newer ? Offset(c, b) : Decimals(c, b);
        break;
      case kCode53:
        if (newer) Decimals(c, b);
        break;
      default:
        break;
    }
  }
}

void AnalogMath(const CBlockObj& b, bool, CCarriedCheck& c) {
  // The four values (V1..V4), signed words; the operators a byte each; the
  // priorities and the value when disabled two bits each.
  const auto value = [&](int ref, int v, int name) {
    if (!WritesRef(b, ref)) c.In(v, kSignedWordLow, kSignedWordHigh, Param(name));
  };
  for (int slot = 0; slot < SlotCount(b); ++slot) {
    switch (b.m_nSource[slot]) {
      case kCode55:
        value(1, P(b, 9), 71);
        break;
      case 70:
        value(2, X(b, 2), 72);
        break;
      case 71:
        value(3, X(b, 7), 73);
        break;
      case 73:
        value(4, X(b, 9), 74);
        break;
      case 61:
        c.In(P(b, 8), 0, kByteHigh, [] { return TableText(u"operator %d", 1); });
        break;
      case 62:
        c.In(X(b, 1), 0, kByteHigh, [] { return TableText(u"operator %d", 2); });
        break;
      case 63:
        c.In(X(b, 6), 0, kByteHigh, [] { return TableText(u"operator %d", 3); });
        break;
      case 64:
        c.In(P(b, 10), 0, 3, [] { return TableText(u"the priority of operator %d", 1); });
        c.In(X(b, 3), 0, 3, [] { return TableText(u"the priority of operator %d", 2); });
        c.In(X(b, 8), 0, 3, [] { return TableText(u"the priority of operator %d", 3); });
        c.In(X(b, 12), 0, 3, Named(u"the value when disabled"));
        break;
      case 74:
        Decimals(c, b);
        break;
      default:
        break;
    }
  }
}

void AnalogFilter(const CBlockObj& b, bool, CCarriedCheck& c) {
  for (int slot = 0; slot < SlotCount(b); ++slot)
    if (b.m_nSource[slot] == kCode55) c.In(P(b, 10), -3, kByteHigh - 3, Param(88));  // written as 3 more
}

void Average(const CBlockObj& b, bool, CCarriedCheck& c) {
  for (int slot = 0; slot < SlotCount(b); ++slot) {
    const int code = b.m_nSource[slot];
    if (code == kCode55) {
      // 4 less the base in the low 3 bits, the time in the 13 above them.
      c.In(P(b, 10), -3, 4, [] { return TableText(u"%s (time base)", Param(91)()); });
      c.In(P(b, 9), 0, kWordHigh / 8, Param(91));
    } else if (code == 72) {
      c.In(P(b, 8), 0, kWordHigh, Param(92));
    }
  }
}

void MaxMin(const CBlockObj& b, bool, CCarriedCheck& c) {
  for (int slot = 0; slot < SlotCount(b); ++slot) {
    const int code = b.m_nSource[slot];
    if (code == kCode55 && RefBlock(b, 1) == nullptr) c.In(P(b, 9), 0, kWordHigh, Param(95));
    if (code == 72) c.In(X(b, 5), 0, kWordHigh, Named(u"the setting \"Reset when disabled\""));
  }
}

void MathError(const CBlockObj& b, bool, CCarriedCheck& c) {
  for (int slot = 0; slot < SlotCount(b); ++slot) {
    const int code = b.m_nSource[slot];
    if (code == 58) c.In(X(b, 5), 0, kByteHigh, Named(u"the setting \"Auto reset\""));
    if (code == 59) c.In(P(b, 8), 0, 2, Named(u"the error watched"));  // the device's 1, 2 and 3
  }
}

void AnalogRamp(const CBlockObj& b, bool, CCarriedCheck& c) {
  for (int slot = 0; slot < SlotCount(b); ++slot) {
    switch (b.m_nSource[slot]) {
      case kCode55:
        if (!WritesRef(b, 1)) Level(c, b, 1);
        continue;
      case 71:
        if (!WritesRef(b, 2)) Level(c, b, 2);
        continue;
      case 73:
        Offset(c, b);
        continue;
      case 72:
        Gain(c, b);
        continue;
      case 76:
        c.In(X(b, 2), kSignedWordLow, kSignedWordHigh, Param(105));
        continue;
      case 77:
        c.In(X(b, 7), kSignedWordLow, kSignedWordHigh, Param(106));
        continue;
      case 78:
        c.In(P(b, 9), kSignedWordLow, kSignedWordHigh, Param(107));
        continue;
      default:
        break;
    }
    if (NextSlot(b, slot) == 74) Decimals(c, b);
  }
}

void PI(const CBlockObj& b, bool, CCarriedCheck& c) {
  const auto& a = static_cast<const CBlockAnalog&>(b);
  for (int slot = 0; slot < SlotCount(b); ++slot) {
    switch (b.m_nSource[slot]) {
      case kCode55:
        if (!WritesRef(b, 1)) Level(c, b, 1);
        continue;
      case 71:
        // An unsigned word.
        if (!WritesRef(b, 2)) c.In(a.m_nThreshold2, 0, kWordHigh, Param(AnalogNamesOf(b.m_nType).level2));
        continue;
      case 72:
        Gain(c, b);
        continue;
      case 76:
        c.InHundredths(a.m_dKc, kSignedWordLow, kSignedWordHigh, Param(111));
        continue;
      case 77: {
        // Seconds from 0x8000 on, read back with their sign.
        const auto name = Param(112);
        if (c.In(a.m_nTiSeconds, 0, 59, [&] { return TableText(u"%s (seconds)", name()); }))
          c.In(a.m_nTiMinutes, 0, (kSignedWordHigh - a.m_nTiSeconds) / 60,
               [&] { return TableText(u"%s (minutes)", name()); });
        continue;
      }
      case 79:
        c.In(a.m_nRangeMax, kSignedWordLow, kSignedWordHigh, Param(109));
        continue;
      case 89:
        c.In(a.m_nRangeMin, kSignedWordLow, kSignedWordHigh, Param(108));
        continue;
      default:
        break;
    }
    switch (NextSlot(b, slot)) {
      case 73:
        Offset(c, b);
        break;
      case 74:
        Decimals(c, b, kByteHigh);
        break;
      case kCode53:
        c.In(a.m_nOption3, 0, kByteHigh, Named(u"the parameter set"));
        break;
      default:
        break;
    }
  }
}

void PWM(const CBlockObj& b, bool, CCarriedCheck& c) {
  const auto& a = static_cast<const CBlockAnalog&>(b);
  for (int slot = 0; slot < SlotCount(b); ++slot) {
    switch (b.m_nSource[slot]) {
      case kCode55:
        TimeParameterFits(c, b, 1, Param(116));
        break;
      case 72:
        Gain(c, b);
        break;
      case 73:
        Offset(c, b);
        break;
      case 74:
        Decimals(c, b);
        break;
      case 79:
        Level(c, b, 2);
        break;
      case 89:
        Level(c, b, 1);
        break;
      case 95:
        c.In(a.m_nSelect, 0, kByteHigh, Named(u"the output chosen"));
        break;
      case 96:
        c.In(a.m_nSensor, 0, 4, Named(u"the sensor"));  // one of five, written one on
        break;
      default:
        break;
    }
  }
}

void Modbus(const CBlockObj& b, bool newer, CCarriedCheck& c) {
  const auto& m = static_cast<const CBlockMR&>(b);
  const bool write = IsAny<CBlockMW>(&b);
  const int slots = std::min(SlotCount(b) + (write && newer ? 2 : 0), kPinCount);
  // The cycle time's 0 goes as 0xFFFF, so 0xFFFF itself cannot.
  const auto cycle = [&] { c.In(P(b, 10), 0, kWordHigh - 1, Named(u"the cycle time")); };
  for (int slot = 0; slot < slots; ++slot) {
    switch (b.m_nSource[slot]) {
      case 57:
        cycle();
        break;
      case 84:
        // Writing one coil by a constant: any value but 0 goes as ON.
        if (m.m_byFunction == 5 && m.m_byDataMode != 0)
          c.In(m.m_wDataAddress, 0, 1, Named(u"the value written to the coil"));
        break;
      case 85:
        if (newer && !write) cycle();
        break;
      case 86:
        c.In(m.m_nPort, 0, 2, Named(u"the port"));
        break;
      default:
        break;
    }
  }
}

void Wifi(const CBlockObj& b, bool, CCarriedCheck& c) {
  const auto& f = static_cast<const CBlockWIFI&>(b);
  for (int slot = FirstWifiCodeSlot(b); slot < SlotCount(b); ++slot) {
    switch (b.m_nSource[slot]) {
      case kCode55:
        c.In(f.m_nWifiSource, 0, kByteHigh, Named(u"the source"));
        break;
      case 98:
        // A station's ID goes one on; another source's ID is its own.
        if (f.m_nWifiSource == 0)
          c.In(f.m_nWifiId, -1, kByteHigh - 1, Named(u"the WiFi ID"));
        else if (f.m_nWifiSource == 1)
          c.In(f.m_nWifiId, 0, kByteHigh, Named(u"the WiFi ID"));
        break;
      case 99:
        c.In(f.m_nWifiBlockType, 0, kByteHigh, Named(u"the kind of point"));
        break;
      case 100:
        c.In(f.m_nWifiBlockNumber, 0, kByteHigh, Named(u"the point number"));
        break;
      case 101:
        if (f.m_nWifiSource == 2) c.In(f.m_nWifiBlockType, -1, kByteHigh - 1, Named(u"the kind of point"));
        break;
      default:
        break;
    }
  }
}

void Udc(const CBlockObj& b, bool, CCarriedCheck& c) {
  const auto option = [&](int v, int k) {
    c.In(v, 0, kByteHigh, [k] { return TableText(u"frame option %d", k); });
  };
  const auto character = [&](int v, int k) {
    c.In(v, 0, kByteHigh, [k] { return TableText(u"frame character %d", k); });
  };
  for (int slot = 0; slot < SlotCount(b); ++slot) {
    switch (b.m_nSource[slot]) {
      case kCode55:
        c.In(X(b, 3), 0, kWordHigh, Named(u"the port"));
        continue;
      case 57:
        c.In(P(b, 10), 0, kWordHigh - 1, Named(u"the cycle time"));
        continue;
      case 82:
        if (c.In(X(b, 7), 0, 2, Named(u"the kind of the received data's operand")))
          c.In(P(b, 5), 0, kOperandIndexHigh, Named(u"the number of the received data's operand"));
        continue;
      case 83:
        c.In(X(b, 9), 0, kWordHigh, Named(u"the number of bytes sent"));
        continue;
      case 84:
        c.In(P(b, 6), 0, kOperandIndexHigh, Named(u"the number of the sent data's operand"));
        continue;
      case 85:
        c.In(X(b, 8), 0, kWordHigh, Named(u"the number of bytes received"));
        continue;
      case 58:
        option(P(b, 4), 1);
        continue;
      case 86:
        option(P(b, 2), 2);
        continue;
      case 59:
        option(X(b, 5), 3);
        continue;
      default:
        break;
    }
    switch (NextSlot(b, slot)) {
      case 64:
        option(P(b, 3), 4);
        break;
      case 60:
        character(P(b, 9), 1);
        break;
      case 61:
        character(X(b, 2), 2);
        break;
      case 62:
        character(P(b, 8), 3);
        break;
      case 63:
        character(X(b, 1), 4);
        break;
      default:
        break;
    }
  }
}

void Quad(const CBlockObj& b, bool, CCarriedCheck& c) {
  for (int slot = 0; slot < SlotCount(b); ++slot) {
    switch (b.m_nSource[slot]) {
      case kCode55:
        c.In(P(b, 9), kSignedWordLow, kSignedWordHigh,
             [] { return TableText(u"coefficient %ls", AsIs(u"A")); });
        break;
      case 61:
        c.In(X(b, 2), kSignedWordLow, kSignedWordHigh,
             [] { return TableText(u"coefficient %ls", AsIs(u"B")); });
        break;
      case 62:
        c.In(X(b, 7), kSignedWordLow, kSignedWordHigh,
             [] { return TableText(u"coefficient %ls", AsIs(u"C")); });
        break;
      case 63:
        c.In(P(b, 10), 0, kWordHigh, Named(u"the result chosen"));
        break;
      case 72:
        c.InHundredths(b.m_dParam, INT_MIN, INT_MAX, Named(u"the factor"));
        break;
      default:
        break;
    }
  }
}

void Encoder(const CBlockObj& b, bool, CCarriedCheck& c) {
  for (int slot = 0; slot < SlotCount(b); ++slot)
    if (b.m_nSource[slot] == 58) c.In(X(b, 7), 0, kWordHigh, Named(u"the source"));
}

}  // namespace

std::optional<UncarriedValue> FindUncarriedBlockValue(const CBlockObj& block, bool newerSeries) {
  using Rule = void (*)(const CBlockObj&, bool, CCarriedCheck&);
  static constexpr RecordFamilyTable<Rule> kRules = {
      {RecordFamily::kLogic, Logic},
      {RecordFamily::kSpecialTimer, SpecialTimer},
      {RecordFamily::kWeeklyTimer, WeeklyTimer},
      {RecordFamily::kYearlyTimer, YearlyTimer},
      {RecordFamily::kCounter, Counter},
      {RecordFamily::kHoursCounter, HoursCounter},
      {RecordFamily::kThresholdTrigger, ThresholdTrigger},
      {RecordFamily::kAstroClock, AstroClock},
      {RecordFamily::kStopwatch, Stopwatch},
      {RecordFamily::kAnalogMath, AnalogMath},
      {RecordFamily::kAnalogFilter, AnalogFilter},
      {RecordFamily::kAverage, Average},
      {RecordFamily::kMaxMin, MaxMin},
      {RecordFamily::kAnalogWatchdog, AnalogWatchdog},
      {RecordFamily::kAnalogRamp, AnalogRamp},
      {RecordFamily::kPI, PI},
      {RecordFamily::kPWM, PWM},
      {RecordFamily::kAnalog, Analog},
      {RecordFamily::kRelay, Relay},
      {RecordFamily::kMathError, MathError},
      {RecordFamily::kMessageText, MessageText},
      {RecordFamily::kModbus, Modbus},
      {RecordFamily::kDataFunction, DataFunction},
      {RecordFamily::kUdc, Udc},
      {RecordFamily::kQuad, Quad},
      {RecordFamily::kEncoder, Encoder},
      {RecordFamily::kWifi, Wifi},
  };
  CCarriedCheck c;
  NameFits(c, block.m_strName, newerSeries);
  static_assert(InFamilyOrder(kRules));
  if (const Rule rule = HandlerOf(kRules, RecordFamilyOf(block))) rule(block, newerSeries, c);
  return c.Take();
}

std::optional<UncarriedValue> FindUncarriedSettingsValue(const CZaradDoc& doc, bool* messageTextSettings) {
  CCarriedCheck c;
  *messageTextSettings = false;
  // The serial ports: a word a field, the role ATP as the device address 0.
  static const char16_t* const kPortFields[ComPortSettings::kFieldCount] = {u"COM%d: the role",
                                                                            u"COM%d: the protocol",
                                                                            u"COM%d: the device address",
                                                                            u"COM%d: the baud rate",
                                                                            nullptr,
                                                                            u"COM%d: the parity",
                                                                            u"COM%d: the data bits",
                                                                            u"COM%d: the stop bits",
                                                                            u"COM%d: the time-out",
                                                                            u"COM%d: the delay between polls",
                                                                            u"COM%d: the register order",
                                                                            u"COM%d: the reserved value"};
  for (int k = 0; k < 3; ++k) {
    const ComPortSettings& port = doc.m_ports[static_cast<size_t>(k)];
    for (int f = 0; f < ComPortSettings::kFieldCount; ++f) {
      if (kPortFields[f] == nullptr) continue;
      if (!c.In(*port.Field(f), 0, kWordHigh, [&] { return TableText(kPortFields[f], k + 1); }))
        return c.Take();
    }
    // The device knows an ATP port by its device address 0.
    if ((port.nRole == 2) != (port.nAddress == 0)) {
      c.Refuse(
          port.nRole == 2
              ? TableText(u"COM%d has the role %d (ATP) with the device address %d; the device knows an ATP "
                          u"port by the device address 0 only.",
                          k + 1, port.nRole, port.nAddress)
              : TableText(u"COM%d has the role %d with the device address 0; the device takes a port of the "
                          u"device address 0 as an ATP port (role 2).",
                          k + 1, port.nRole));
      return c.Take();
    }
  }
  // The program name and the password, a byte a letter (0xFF ends them).
  const auto byte = [](char16_t ch) { return ch != 0 && ch < 0xFF; };
  for (const CComposedText& said :
       {TextNotKept(doc.m_strProgramName, kProgramNameBytes, byte, u"the program name"),
        TextNotKept(doc.m_strPassword, kPasswordBytes, byte, u"the password", true)}) {
    if (!said.IsEmpty()) {
      c.Refuse(said);
      return c.Take();
    }
  }
  c.In(doc.m_bCopyProtect, 0, kWordHigh, Named(u"the copy protection"));
  c.In(doc.m_nRedundancy, 0, kWordHigh, Named(u"the redundancy"));
  c.In(doc.m_nTempHigh, kSignedWordLow, kSignedWordHigh, Named(u"the high temperature protect point"));
  c.In(doc.m_nTempLow, kSignedWordLow, kSignedWordHigh, Named(u"the low temperature protect point"));
  if (!c.Ok() || !IsNewerImageSeries(doc.m_wModelCode)) return c.Take();

  c.In(doc.m_bKeepOutputs, 0, kWordHigh, Named(u"the setting that the outputs keep their values"));
  // The fixed values of the analog outputs: unsigned words of hundredths.
  for (size_t i = 0; i < doc.m_aqFixedValue.size() && i < kAnalogOutputCount; ++i)
    c.InHundredths(doc.m_aqFixedValue[i], 0, kWordHigh,
                   [i] { return TableText(u"the fixed value of AQ%d", static_cast<int>(i) + 1); });
  c.In(doc.m_nLanguage, 0, kByteHigh, Named(u"the device language"));
  c.In(doc.m_nLogoTime, 0, kByteHigh, Named(u"the logo display time"));
  // Three steps a contrast from 32 on, in a byte read back from 32.
  c.In(doc.m_nContrast, -10, (kByteHigh - 32) / 3, Named(u"the LCD contrast"));
  c.In(doc.m_nBacklight, 0, kByteHigh, Named(u"the LCD backlight"));
  c.In(doc.m_nAiRangeType0, 0, kByteHigh, [] { return TableText(u"the value range of AI%d", 1); });
  c.In(doc.m_nAiRangeType1, 0, kByteHigh, [] { return TableText(u"the value range of AI%d", 2); });
  if (!c.Ok()) return c.Take();

  *messageTextSettings = true;
  // Four filter times and one for any other choice.
  c.In(doc.m_nAiFilter, 0, static_cast<long long>(std::size(kAiFilterMs)),
       Named(u"the analog input filter time"));
  c.In(doc.m_nTickerCharMs, 0, kWordHigh, Named(u"the ticker time character by character"));
  c.In(doc.m_nCharSet1, 0, kWordHigh, [] { return TableText(u"character set %d", 1); });
  c.In(doc.m_nCharSet2, 0, kWordHigh, [] { return TableText(u"character set %d", 2); });
  c.In(doc.m_nDefaultCharSet, 0, kWordHigh, Named(u"the default character set"));
  return c.Take();
}

CComposedText UncarriedValueText(const CComposedText& owner, const UncarriedValue& v) {
  if (!v.whole.IsEmpty()) return TableText(u"%s: %s", owner, v.whole);
  if (v.hundredths)
    return TableText(u"%s: %s is %.2f; the device takes %.2f to %.2f only.", owner, v.field, v.value,
                     static_cast<double>(v.low) / 100.0, static_cast<double>(v.high) / 100.0);
  return TableText(u"%s: %s is %d; the device takes %d to %d only.", owner, v.field,
                   static_cast<long long>(v.value), v.low, v.high);
}
