#include "image/carried_values.h"

#include <climits>
#include <iterator>
#include <utility>

#include "blocks/analog_blocks.h"
#include "blocks/comm_blocks.h"
#include "blocks/data_blocks.h"
#include "blocks/extended_blocks.h"
#include "blocks/logic_blocks.h"
#include "blocks/math_blocks.h"
#include "blocks/operand_blocks.h"
#include "blocks/page_fields.h"
#include "blocks/param_text.h"
#include "blocks/relay_blocks.h"
#include "blocks/time_blocks.h"
#include "image/image_layout.h"
#include "image/msgtext_layout.h"
#include "image/record_fields.h"
#include "model/zarad_doc.h"
#include "msgtext/msg_text_rules.h"
#include "msgtext/msgtext_block.h"
#include "platform/string_table.h"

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

// ---- The fields' names ------------------------------------------------------------------

// A field's name, made only when its value is kept.
auto Label(const char16_t* english, int textId = -1) {
  return [english, textId] { return FieldCaption(english, textId); };
}
// A field by its caption and that of the part of the page it stands in: "Count (Transmit)".
auto Label(const char16_t* english, const char16_t* part) {
  return [english, part] { return TableText(u"%s (%s)", FieldCaption(english, -1), FieldCaption(part, -1)); };
}

// ---- Times ------------------------------------------------------------------------------

// Time parameter n (1..4) of a time function as its page names it.
CComposedText TimeName(int type, int n) {
  struct Named {
    const char16_t* english;
    int textId;    // the interface's text the page takes in the Chinese interface, or
    int stringId;  // the string table's
  };
  static constexpr Named kOnDelay = {u"On-Delay", -1, 1579}, kOffDelay = {u"Off-Delay", -1, 1580},
                         kWarningTime = {u"Pre-warning time (T!)", 142, -1},
                         kWarningPeriod = {u"Pre-warning period (T!L)", 143, -1};
  Named named = {nullptr, -1, -1};
  switch (type) {
    case kTypeDPR:
    case kTypePLR:
      named = kOnDelay;
      break;
    case kTypeDDR:
      named = kOffDelay;
      break;
    case kTypeCPG:
      named = {u"Off Time(TL)", 137, -1};
      break;
    case kTypeMPLR:
      named = n == 1 ? Named{u"On Time(TH)", 136, -1} : Named{u"Off Time(TL)", 137, -1};
      break;
    case kTypeRPR:
    case kTypeAPG:
      named = n == 1 ? Named{u"Pulse Width(TH)", 132, -1} : Named{u"Interpulse Width(TL)", 133, -1};
      break;
    case kTypeRG:
      named = n == 1 ? Named{u"Max. On Delay(TH)", 134, -1} : Named{u"Max. Off Delay(TL)", 135, -1};
      break;
    case kTypeSLS:
    case kTypeMFS:
      named = n == 3             ? kWarningTime
              : n == 4           ? kWarningPeriod
              : type == kTypeSLS ? kOffDelay
                                 : (n == 1 ? Named{u"Off Delay Time (T)", 144, -1}
                                           : Named{u"Permanent Light (TL)", 145, -1});
      break;
    default:
      return TableText(u"time %d", n);
  }
  if (named.stringId >= 0 && g_LanguageIsChinese)
    return FieldCaption(LoadString(static_cast<UINT>(named.stringId)));
  return FieldCaption(named.english, named.textId);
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
  // (Listed, a base past the three is named without its parts' units: a file may hold any.)
  const auto part = [&](int k) {
    return base >= 0 && base <= 2 ? TableText(kParts[base][k], name()) : name();
  };
  const int radix = base == 2 ? 100 : 60;
  if (!c.In(low, 0, radix - 1, [&] { return part(1); })) return;
  c.In(high, 0, (kTimeHigh - low) / radix, [&] { return part(0); });
}

// Time parameter n of a block as its TimeWord carries it: a reference's base, or the constant.
template <class Name>
void TimeParameterFits(CCarriedCheck& c, const CBlockObj& b, int n, const Name& name) {
  const TimeParts t = TimePartsOf(b, n);
  if (WritesRef(b, n)) {
    c.FromRef(RefBlock(b, n), n, name);
    BaseFits(c, t.refBase, name);
  } else {
    TimeFits(c, t.high, t.low, t.base, name);
  }
}

// "ref n or X": the block of reference n where the record names it, else the value in low..high.
template <class Name>
void RefOrIn(CCarriedCheck& c, const CBlockObj& b, int n, long long value, long long low, long long high,
             const Name& name) {
  if (WritesRef(b, n))
    c.FromRef(RefBlock(b, n), n, name);
  else
    c.In(value, low, high, name);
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
template <class Keeps, class What>
CComposedText TextNotKept(const CString& text, int most, const Keeps& keeps, const What& what,
                          bool secret = false) {
  for (int k = 0; k < text.GetLength(); ++k) {
    if (keeps(text[k])) continue;
    const CComposedText letter = AsIs(CString(std::u16string(1, text[k])));
    return secret
               ? TableText(u"%s has the letter \"%ls\", which the device cannot keep there.", what(), letter)
               : TableText(u"%s \"%ls\" has the letter \"%ls\", which the device cannot keep there.", what(),
                           AsIs(text), letter);
  }
  if (text.GetLength() <= most) return {};
  return secret ? TableText(u"%s has %d letters; the device keeps %d.", what(), text.GetLength(), most)
                : TableText(u"%s \"%ls\" has %d letters; the device keeps %d.", what(), AsIs(text),
                            text.GetLength(), most);
}

// A block's name: on the newer series a character code a letter, on the older
// series a glyph of the older display.
void NameFits(CCarriedCheck& c, const CString& name, bool newer) {
  const auto keeps = [newer](char16_t ch) { return ch != 0 && ch <= 0xFF && (newer || LcdCharOf(ch) != 0); };
  if (name.IsEmpty()) return;
  const CComposedText said = TextNotKept(name, kBlockNameChars, keeps, Label(u"Block name", 1371));
  if (!said.IsEmpty()) c.Refuse(said);
}

// ---- The families ---------------------------------------------------------------------

void Logic(const CBlockObj& b, bool, CCarriedCheck& c) {
  if (!IsAny<CBlockBoolean>(&b)) return;
  for (int slot = b.InputPinCount(), end = WalkedSlots(b); slot < end; ++slot)
    if (b.m_nSource[slot] == kCode55) c.In(X(b, 11), 0, kWordHigh, Label(u"Output Set"));
}

// The caption of what a data or math block keeps in its own word (P9, or P10 of the
// logarithm and the rounding blocks).
const char16_t* DataValueCaption(int type) {
  switch (type) {
    case kTypeROL:
    case kTypeROR:
      return u"Number of bit(s) of Rotation";
    case kTypeSHL:
    case kTypeSHR:
      return u"Number of bit(s) of Shift";
    case kTypeWORD2BIT:
      return u"Bit Position:";
    case kTypeARRMXIV:
    case kTypeACMXIV:
      return u"Mode";
    case kTypeCRC16:
      return u"Type";
    case kTypeRAND:
    case kTypeLOG:
    case kTypeFIX:
    case kTypeROUND:
      return u"Base";
    default:  // the masks
      return u"Mask";
  }
}

void DataFunction(const CBlockObj& b, bool, CCarriedCheck& c) {
  // A NOT mask's parameter text shows a mask its record has no place for (a file's is
  // cleared as it opens): it would come back 0.
  if (IsAny<CBlockNOTM>(&b)) c.Whole(P(b, 9), Label(u"Mask"));
  const bool realParam = IsAny<CBlockSQRT, CBlockPOW2, CBlockEXP, CBlockSIN, CBlockCOS, CBlockTAN, CBlockCOT,
                               CBlockSEC, CBlockCSC>(&b);
  const bool mem = IsAny<CBlockMEM>(&b);
  // The stepping motors' and the pulse outputs' values as their page names them.
  const bool stepper = IsAny<CBlockSMC, CBlockSMCE>(&b);
  const auto factor = [&] {
    c.InHundredths(b.m_dParam, INT_MIN, INT_MAX, [] { return AmplificationFieldName(); });
  };
  for (int slot = 0, end = WalkedSlots(b); slot < end; ++slot) {
    switch (b.m_nSource[slot]) {
      case kCode55:
        if (IsAny<CBlockSMC, CBlockSMCE, CBlockPTO, CBlockPTOE>(&b)) {
          c.In(stepper ? P(b, 9) : P(b, 8), 0, kWordHigh, Label(stepper ? u"Mode" : u"Pin"));
        } else if (mem) {
          // the byte 7
        } else if (realParam) {
          factor();
        } else if (IsAny<CBlockMOD, CBlockREM>(&b)) {
          RefOrIn(c, b, 1, P(b, 9), kSignedWordLow, kSignedWordHigh, Label(u"Base"));  // a signed word
        } else {
          RefOrIn(c, b, 1, IsAny<CBlockLOG, CBlockFIX, CBlockROUND>(&b) ? P(b, 10) : P(b, 9), 0, kWordHigh,
                  Label(DataValueCaption(b.m_nType)));
        }
        break;
      case 72:
        factor();
        break;
      case 77:  // 32 bits whole
        RefOrIn(c, b, 1, X(b, 7), INT_MIN, INT_MAX, Label(stepper ? u"Steps" : u"Number"));
        break;
      case 78:
        RefOrIn(c, b, 2, X(b, 2), INT_MIN, INT_MAX, Label(stepper ? u"Speed" : u"Pulse Width"));
        break;
      case 83:
        if (!mem)
          RefOrIn(c, b, 2, X(b, 2), 0, kWordHigh, Label(u"Count"));
        else if (RefBlock(b, 1) != nullptr)
          c.In(P(b, 8), 0, 15, Label(u"Index"));
        else
          c.NotCarried(Label(u"Index"));
        break;
      case 84:  // the memory's block: the high byte of its function code
        if (RefBlock(b, 1) != nullptr)
          c.FromRef(RefBlock(b, 1), 1, Label(u"Block"));
        else
          c.NotCarried(Label(u"Block"));
        break;
      case 85:
        if (c.In(P(b, 8), 0, 2, Label(u"Data Address")))
          c.In(X(b, 1), 0, kOperandIndexHigh, Label(u"Data Address"));
        break;
      case 95:
        c.In(P(b, 8), 0, kWordHigh, Label(u"Pin"));
        break;
      default:
        break;
    }
  }
}

void SpecialTimer(const CBlockObj& b, bool, CCarriedCheck& c) {
  int next = b.m_nType == kTypeSLS ? 2 : 1;
  for (int slot = 0, end = WalkedSlots(b); slot < end; ++slot) {
    const int code = b.m_nSource[slot];
    if (code == kCode55 && next <= 4) {
      const int n = next++;
      TimeParameterFits(c, b, n, [&b, n] { return TimeName(b.m_nType, n); });
    } else if (code == 58) {
      // Written as one more than it holds, in a byte.
      c.In(X(b, 4), -1, kByteHigh - 1, Label(u"Number of pulse cycle", 1200));
    }
  }
}

void WeeklyTimer(const CBlockObj& b, bool newer, CCarriedCheck& c) {
  const auto* t = dynamic_cast<const CBlockTime*>(&b);
  if (t == nullptr) return;
  // A time of day in minutes; 0xFFFF marks a time switched off.
  constexpr long long kMostMinutes = 0xFFFE;
  // The cams' fields, by their captions and their pages' titles (in the Chinese interface
  // the interface's texts 146, 148 and 149): "On Time (Cams 1)" ...
  const auto camName = [](int cam, const char16_t* caption, int textId) {
    return [cam, caption, textId] {
      static constexpr int kTitles[CBlockTime::kCams] = {146, 148, 149};
      return TableText(u"%s (%s)", FieldCaption(caption, textId),
                       FieldCaption(UiText(kTitles[cam], FormatString(u"Cams %d", cam + 1))));
    };
  };
  // A time of a cam: whether it is switched off, then its time when it is not.
  const auto camTime = [&](int cam, const char16_t* time, int textId, int unset, const int(&hm)[2]) {
    const auto name = camName(cam, time, textId);
    c.Flag(unset, [&] { return TableText(u"%s: %s", name(), FieldCaption(u"Disable", 158)); });
    if (!unset) HoursMinutesFit(c, hm[0], hm[1], kMostMinutes, name);
  };
  int timeCam = 0;
  int dayCam = 0;
  for (int slot = 0, end = WalkedSlots(b); slot < end;) {
    const int code = b.m_nSource[slot];
    if (code == kCode55) {
      if (timeCam < CBlockTime::kCams) {
        const int cam = timeCam++;
        camTime(cam, u"On Time", 150, t->m_bCamOnUnset[cam], t->m_nCamOn[cam]);
        camTime(cam, u"Off Time", 151, t->m_bCamOffUnset[cam], t->m_nCamOff[cam]);
      }
      slot += 2;
      continue;
    }
    if (code == 54 && dayCam < CBlockTime::kCams) {
      // A bit a day, Sunday first; the page lists them from Monday (its texts 160 on).
      static const char16_t* const kDays[CBlockTime::kWeekDays] = {
          u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
      const int cam = dayCam++;
      for (int d = 0; d < CBlockTime::kWeekDays; ++d)
        c.Flag(t->m_nCamDays[cam][d], camName(cam, kDays[d], 160 + (d + 6) % 7));
    } else if (code == 56 && newer) {
      c.In(P(b, 3), 0, kByteHigh, Label(u"Pulse Output"));
    }
    ++slot;
  }
}

void YearlyTimer(const CBlockObj& b, bool newer, CCarriedCheck& c) {
  const bool monthly = P(b, 2) != 0;
  const auto part = [](const char16_t* time, int textId, const char16_t* format) {
    return [=] { return TableText(format, FieldCaption(time, textId)); };
  };
  // (Monthly first: it decides whether the months are kept.)
  c.Flag(P(b, 2), Label(u"Monthly"));
  c.In(P(b, 8), 0, kByteHigh, part(u"On Time", 150, u"%s (day)"));
  if (!monthly) c.In(P(b, 9), 0, kByteHigh, part(u"On Time", 150, u"%s (month)"));
  if (newer) c.In(P(b, 6), 0, kWordHigh, Label(u"On Year"));
  c.In(X(b, 1), 0, kByteHigh, part(u"Off Time", 151, u"%s (day)"));
  // The older record marks a monthly timer by the off month 0xFF.
  if (!monthly) c.In(X(b, 2), 0, newer ? kByteHigh : kByteHigh - 1, part(u"Off Time", 151, u"%s (month)"));
  if (newer) {
    c.In(P(b, 5), 0, kWordHigh, Label(u"Off Year"));
    c.Flag(P(b, 4), Label(u"Yearly"));
    c.Flag(P(b, 3), Label(u"Pulse Output"));
  }
}

void AstroClock(const CBlockObj& b, bool, CCarriedCheck& c) {
  // An angle's degrees, minutes, seconds and its hemisphere (E or W, N or S).
  const auto angle = [&c](const char16_t* caption, int degrees, int minutes, int seconds, int hemisphere) {
    const auto part = [caption](const char16_t* format) {
      return [=] { return TableText(format, FieldCaption(caption, -1)); };
    };
    c.In(degrees, 0, kByteHigh, part(u"%s (degrees)"));
    c.In(minutes, 0, kByteHigh, part(u"%s (minutes)"));
    c.In(seconds, 0, kByteHigh, part(u"%s (seconds)"));
    c.In(hemisphere, 0, kByteHigh, Label(caption));
  };
  angle(u"Longitude:", X(b, 2), X(b, 7), X(b, 9), P(b, 9));
  angle(u"Latitude:", X(b, 1), X(b, 6), X(b, 8), P(b, 8));
  // Up to 12 as it is, above it as the byte 12 less and a flag.
  c.In(X(b, 3), 0, kByteHigh + 12, Label(u"Time Zone(E+;W-):"));
}

void Stopwatch(const CBlockObj& b, bool, CCarriedCheck& c) {
  for (int slot = 0, end = WalkedSlots(b); slot < end; ++slot)
    if (b.m_nSource[slot] == kCode55)
      c.In(P(b, 10), 3 - kWordHigh, 3, Label(u"Time Base"));  // written as 3 less it
}

void Counter(const CBlockObj& b, bool newer, CCarriedCheck& c) {
  for (int slot = 0, end = WalkedSlots(b); slot < end; ++slot) {
    switch (b.m_nSource[slot]) {
      case kCode55:
        RefOrIn(c, b, 1, P(b, 9), 0, kCountHigh, Label(u"On Threshold", 1344));
        break;
      case 59:
        RefOrIn(c, b, 2, X(b, 2), 0, kCountHigh, Label(u"Off Threshold", 1345));
        break;
      case kCode53:
        if (newer) c.In(P(b, 7), 0, kCountHigh, Label(u"Start Value:"));
        break;
      default:
        break;
    }
  }
}

void HoursCounter(const CBlockObj& b, bool newer, CCarriedCheck& c) {
  const auto total = [] { return OperatingTimeFieldName(); };
  const auto interval = [] { return IntervalFieldName(); };
  // The older record keeps whole hours: minutes the parameter text shows would come back 0.
  const auto minutes = [&c](int value, const auto& name) {
    c.Whole(value, [&] { return TableText(u"%s (minutes)", name()); });
  };
  for (int slot = 0, end = WalkedSlots(b); slot < end; ++slot) {
    switch (b.m_nSource[slot]) {
      case kCode55:  // the total time (OT)
        if (newer) {
          HoursMinutesFit(c, X(b, 2), X(b, 1), kCountHigh, total);
        } else {
          c.In(X(b, 2), 0, kCountHigh / 60, [&] { return TableText(u"%s (hours)", total()); });
          minutes(X(b, 1), total);
        }
        break;
      case 59:  // the maintenance interval (MI)
        if (newer) {
          if (WritesRef(b, 1))
            c.FromRef(RefBlock(b, 1), 1, interval);
          else
            HoursMinutesFit(c, P(b, 9), P(b, 8), kCountHigh, interval);
        } else {
          c.In(P(b, 9), 0, kWordHigh, [&] { return TableText(u"%s (hours)", interval()); });
          minutes(P(b, 8), interval);
        }
        break;
      case 58:  // 1 or 0: any other value would go out as 0
        c.In(X(b, 5), 0, 1, Label(u"Output is not 0,If En=0", 1026));
        break;
      default:
        break;
    }
  }
}

void ThresholdTrigger(const CBlockObj& b, bool newer, CCarriedCheck& c) {
  for (int slot = 0, end = WalkedSlots(b); slot < end; ++slot) {
    switch (b.m_nSource[slot]) {
      case kCode55:
        c.In(P(b, 9), 0, kWordHigh, Label(u"On", 1342));
        break;
      case 59:
        c.In(P(b, 8), 0, kWordHigh, Label(u"Off", 1343));
        break;
      case 58:  // a TimeWord of seconds and hundredths
        if (newer && WritesRef(b, 1)) {
          c.FromRef(RefBlock(b, 1), 1, Label(u"Time Parameter", 1350));
        } else {
          const auto name = Label(u"Time Parameter", 1350);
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
  const bool shift = IsAny<CBlockSREG>(&b);
  const bool pulse = !shift && IsAny<CBlockPR>(&b);
  const auto index = [] { return ShiftRegisterIndexFieldName(); };
  for (int slot = 0, end = WalkedSlots(b); slot < end; ++slot) {
    const int code = b.m_nSource[slot];
    if (code == kCode55 && shift)
      c.In(X(b, 10), 0, 15, Label(u"Shift register bit at the output connector", 1113));
    if (code == kCode55 && pulse)
      // The page's pair of choices: 0 R first, 1 S first.
      c.In(X(b, 12), 0, 1, Label(u"Input S takes priority over R"));
    if (code == kCode53 && shift) {
      if (newer)
        c.In(X(b, 11), 0, kWordHigh, index);
      else
        c.Whole(X(b, 11), index);  // the older device has one register: its text's index would come back 0
    }
  }
}

// Whether each setting of the page fits its byte (the places known when the
// program is built: a load and a compare each).
template <size_t... K>
bool SettingsFitBytes(const CBlockMSGTEXT& text, std::index_sequence<K...>) {
  return ((static_cast<unsigned long long>(*text.Setting(msgtext_layout::kSettingPlaces[K].setting)) <=
           static_cast<unsigned long long>(kByteHigh)) &&
          ...);
}

void MessageText(const CBlockObj& b, bool newer, CCarriedCheck& c) {
  // The priority and the acknowledgement share a byte; 0xFF is a text without a priority.
  if (WalkedSlots(b) > 1 && b.m_nSource[1] == kCode55) {
    c.Flag(X(b, 5), Label(u"Acknowledge Message", 1068));
    if (X(b, 5) != 0)
      c.In(X(b, 4), 0, 0x7E, [] {
        return TableText(u"%s (%s)", FieldCaption(u"Priority", 1353),
                         FieldCaption(u"Acknowledge Message", 1068));
      });
    else
      c.In(X(b, 4), -1, 0x7F, Label(u"Priority", 1353));
  }
  if (!newer) return;
  // The settings of the page, a byte each.
  const auto* text = DYNAMIC_DOWNCAST(CBlockMSGTEXT, &b);
  if (text == nullptr ||
      SettingsFitBytes(*text, std::make_index_sequence<std::size(msgtext_layout::kSettingPlaces)>()))
    return;
  // The first that does not, named.
  for (const msgtext_layout::SettingPlace& p : msgtext_layout::kSettingPlaces) {
    c.In(*text->Setting(p.setting), 0, kByteHigh, [&p] {
      const int set = p.setting <= 2 ? p.setting : (p.setting - 3) % 2 + 1;
      const int line = p.setting <= 4 ? 0 : (p.setting - 5) / 2 + 1;
      const CComposedText inSet = TableText(u"character set %d", set);
      if (p.setting <= 2) return TableText(u"%s (%s)", FieldCaption(u"Enable", -1), inSet);
      if (line == 0) return TableText(u"%s (%s)", FieldCaption(u"Ticker setting", -1), inSet);
      return TableText(u"%s (%s)", FieldCaption(FormatString(u"Line%d", line)), inSet);
    });
  }
}

// The captions of m_nThreshold1 and m_nThreshold2 in a block of a type.
struct AnalogNames {
  const char16_t* level1;
  int textId1;
  const char16_t* level2;
  int textId2;
};
AnalogNames AnalogNamesOf(int type, bool newer) {
  switch (type) {
    case kTypeAWDOG:
      return {u"Threshold 1(upper: +)", 139, newer ? u"Threshold 2(lower: -)" : u"Threshold(difference)",
              140};
    case kTypeADTRG:
      return {u"On", 1108, u"Differential", 138};
    case kTypeARAMP:
      return {u"Level1(L1)", -1, u"Level2(L2)", -1};
    case kTypePI:
      return {u"Set value(SP)", -1, u"Manual output(Mq)", -1};
    case kTypePWM:
      return {u"Range Min:", -1, u"Range Max:", -1};
    default:
      return {u"On", 1108, u"Off", 1109};
  }
}
auto LevelName(const CBlockObj& b, bool newer, int which) {
  return [&b, newer, which] {
    const AnalogNames n = AnalogNamesOf(b.m_nType, newer);
    return which == 1 ? AnalogFieldCaption(b.m_nType, n.level1, n.textId1)
                      : AnalogFieldCaption(b.m_nType, n.level2, n.textId2);
  };
}
auto AnalogLabel(const CBlockObj& b, const char16_t* english, int textId) {
  return [&b, english, textId] { return AnalogFieldCaption(b.m_nType, english, textId); };
}

void Level(CCarriedCheck& c, const CBlockObj& b, bool newer, int which) {
  const auto& a = static_cast<const CBlockAnalog&>(b);
  c.In(which == 1 ? a.m_nThreshold1 : a.m_nThreshold2, kSignedWordLow, kSignedWordHigh,
       LevelName(b, newer, which));
}
// A level where "ref n or the level" writes it: the block of reference n, or the level.
void LevelOrRef(CCarriedCheck& c, const CBlockObj& b, bool newer, int which, int ref) {
  if (WritesRef(b, ref))
    c.FromRef(RefBlock(b, ref), ref, LevelName(b, newer, which));
  else
    Level(c, b, newer, which);
}
void Gain(CCarriedCheck& c, const CBlockObj& b) {
  c.InHundredths(static_cast<const CBlockAnalog&>(b).m_dGain, kSignedWordLow, kSignedWordHigh,
                 [&b] { return GainFieldName(b.m_nType); });
}
void Offset(CCarriedCheck& c, const CBlockObj& b) {
  c.In(static_cast<const CBlockAnalog&>(b).m_nOffset, kSignedWordLow, kSignedWordHigh,
       AnalogLabel(b, u"Offset", 1107));
}
void Decimals(CCarriedCheck& c, const CBlockObj& b, long long most = kWordHigh) {
  c.In(static_cast<const CBlockAnalog&>(b).m_nPoint, 0, most,
       AnalogLabel(b, u"Decimals in the Message text", 1351));
}

void Analog(const CBlockObj& b, bool newer, CCarriedCheck& c) {
  const auto& a = static_cast<const CBlockAnalog&>(b);
  for (int slot = 0, end = WalkedSlots(b); slot < end; ++slot) {
    switch (b.m_nSource[slot]) {
      case kCode55:
        newer ? LevelOrRef(c, b, newer, 1, 1) : Level(c, b, newer, 1);
        break;
      case 70:
        Level(c, b, newer, 1);
        break;
      case 71:
        newer ? LevelOrRef(c, b, newer, 2, 2) : Level(c, b, newer, 2);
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
        c.In(a.m_nThreshold2, low, high, LevelName(b, newer, 2));
        break;
      }
      default:
        break;
    }
  }
}

void AnalogWatchdog(const CBlockObj& b, bool newer, CCarriedCheck& c) {
  for (int slot = 0, end = WalkedSlots(b); slot < end; ++slot) {
    switch (b.m_nSource[slot]) {
      case kCode55:
        newer ? LevelOrRef(c, b, newer, 1, 1) : Level(c, b, newer, 2);
        break;
      case 72:
        newer ? LevelOrRef(c, b, newer, 2, 2) : Gain(c, b);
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
  const bool mux = b.m_nType == kTypeAMUX;
  const auto value = [&](int ref, int v, const char16_t* math, const char16_t* multiplexed) {
    RefOrIn(c, b, ref, v, kSignedWordLow, kSignedWordHigh, Label(mux ? multiplexed : math));
  };
  for (int slot = 0, end = WalkedSlots(b); slot < end; ++slot) {
    switch (b.m_nSource[slot]) {
      case kCode55:
        value(1, P(b, 9), u"V1", u"V1(S1=0;S2=0)");
        break;
      case 70:
        value(2, X(b, 2), u"V2", u"V2(S1=0;S2=1)");
        break;
      case 71:
        value(3, X(b, 7), u"V3", u"V3(S1=1;S2=0)");
        break;
      case 73:
        value(4, X(b, 9), u"V4", u"V4(S1=1;S2=1)");
        break;
      case 61:
        c.In(P(b, 8), 0, kByteHigh, Label(u"Operator 1"));
        break;
      case 62:
        c.In(X(b, 1), 0, kByteHigh, Label(u"Operator 2"));
        break;
      case 63:
        c.In(X(b, 6), 0, kByteHigh, Label(u"Operator 3"));
        break;
      case 64:
        c.In(P(b, 10), 0, 3, Label(u"Priority 1"));
        c.In(X(b, 3), 0, 3, Label(u"Priority 2"));
        c.In(X(b, 8), 0, 3, Label(u"Priority 3"));
        c.In(X(b, 12), 0, 3, Label(u"When En=\"0\", output is"));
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
  for (int slot = 0, end = WalkedSlots(b); slot < end; ++slot)
    if (b.m_nSource[slot] == kCode55)
      c.In(P(b, 10), -3, kByteHigh - 3, Label(u"Number of samples"));  // written as 3 more
}

void Average(const CBlockObj& b, bool, CCarriedCheck& c) {
  for (int slot = 0, end = WalkedSlots(b); slot < end; ++slot) {
    const int code = b.m_nSource[slot];
    if (code == kCode55) {
      // 4 less the base in the low 3 bits, the time in the 13 above them.
      c.In(P(b, 10), -3, 4, [] { return TableText(u"%s (time base)", FieldCaption(u"Sampling time", -1)); });
      c.In(P(b, 9), 0, kWordHigh / 8, Label(u"Sampling time"));
    } else if (code == 72) {
      c.In(P(b, 8), 0, kWordHigh, Label(u"Number of samples"));
    }
  }
}

void MaxMin(const CBlockObj& b, bool, CCarriedCheck& c) {
  for (int slot = 0, end = WalkedSlots(b); slot < end; ++slot) {
    const int code = b.m_nSource[slot];
    // (Its block, whatever its flag says.)
    if (code == kCode55 && RefBlock(b, 1) != nullptr) c.FromRef(RefBlock(b, 1), 1, Label(u"Mode"));
    if (code == kCode55 && RefBlock(b, 1) == nullptr) c.In(P(b, 9), 0, kWordHigh, Label(u"Mode"));
    if (code == 72) c.In(X(b, 5), 0, kWordHigh, Label(u"When Enable=0,reset Max/Min"));
  }
}

void MathError(const CBlockObj& b, bool, CCarriedCheck& c) {
  for (int slot = 0, end = WalkedSlots(b); slot < end; ++slot) {
    const int code = b.m_nSource[slot];
    // The block whose errors it detects (whatever its flag says), or none.
    if (code == kCode55 && RefBlock(b, 1) != nullptr) c.FromRef(RefBlock(b, 1), 1, Label(u"Block"));
    if (code == kCode55 && RefBlock(b, 1) == nullptr) c.NotCarried(Label(u"Block"));
    if (code == 58) c.In(X(b, 5), 0, kByteHigh, Label(u"Automatically reset"));
    if (code == 59) c.In(P(b, 8), 0, 2, Label(u"Error to be detected"));  // the device's 1, 2 and 3
  }
}

void AnalogRamp(const CBlockObj& b, bool newer, CCarriedCheck& c) {
  for (int slot = 0, end = WalkedSlots(b); slot < end; ++slot) {
    switch (b.m_nSource[slot]) {
      case kCode55:
        LevelOrRef(c, b, newer, 1, 1);
        continue;
      case 71:
        LevelOrRef(c, b, newer, 2, 2);
        continue;
      case 73:
        Offset(c, b);
        continue;
      case 72:
        Gain(c, b);
        continue;
      case 76:
        c.In(X(b, 2), kSignedWordLow, kSignedWordHigh, Label(u"Largest output value"));
        continue;
      case 77:
        c.In(X(b, 7), kSignedWordLow, kSignedWordHigh, Label(u"Start/Stop offset"));
        continue;
      case 78:
        c.In(P(b, 9), kSignedWordLow, kSignedWordHigh, Label(u"Speed of change"));
        continue;
      default:
        break;
    }
    if (NextSlot(b, slot) == 74) Decimals(c, b);
  }
}

void PI(const CBlockObj& b, bool newer, CCarriedCheck& c) {
  const auto& a = static_cast<const CBlockAnalog&>(b);
  for (int slot = 0, end = WalkedSlots(b); slot < end; ++slot) {
    switch (b.m_nSource[slot]) {
      case kCode55:
        LevelOrRef(c, b, newer, 1, 1);
        continue;
      case 71:
        // An unsigned word.
        RefOrIn(c, b, 2, a.m_nThreshold2, 0, kWordHigh, LevelName(b, newer, 2));
        continue;
      case 72:
        Gain(c, b);
        continue;
      case 76:
        c.InHundredths(a.m_dKc, kSignedWordLow, kSignedWordHigh, [] { return KcFieldName(); });
        continue;
      case 77: {
        // Seconds from 0x8000 on, read back with their sign.
        const auto name = Label(u"Intergration time(TI)");
        if (c.In(a.m_nTiSeconds, 0, 59, [&] { return TableText(u"%s (seconds)", name()); }))
          c.In(a.m_nTiMinutes, 0, (kSignedWordHigh - a.m_nTiSeconds) / 60,
               [&] { return TableText(u"%s (minutes)", name()); });
        continue;
      }
      case 79:
        c.In(a.m_nRangeMax, kSignedWordLow, kSignedWordHigh, Label(u"Maximum"));
        continue;
      case 89:
        c.In(a.m_nRangeMin, kSignedWordLow, kSignedWordHigh, Label(u"Minimum"));
        continue;
      default:
        break;
    }
    switch (NextSlot(b, slot)) {
      case 73:
        Offset(c, b);
        break;
      case 78:  // "-" or "+"
        c.Flag(a.m_nSelect, Label(u"Direction(Dir)"));
        break;
      case 74:
        Decimals(c, b, kByteHigh);
        break;
      case kCode53:
        c.In(a.m_nOption3, 0, kByteHigh, Label(u"Parameter set"));
        break;
      default:
        break;
    }
  }
}

void PWM(const CBlockObj& b, bool newer, CCarriedCheck& c) {
  const auto& a = static_cast<const CBlockAnalog&>(b);
  for (int slot = 0, end = WalkedSlots(b); slot < end; ++slot) {
    switch (b.m_nSource[slot]) {
      case kCode55:
        TimeParameterFits(c, b, 1, Label(u"Periodic time"));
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
        Level(c, b, newer, 2);
        break;
      case 89:
        Level(c, b, newer, 1);
        break;
      case 95:
        c.In(a.m_nSelect, 0, kByteHigh, Label(u"High Speed Out"));
        break;
      case 96:
        c.In(a.m_nSensor, 0, 4, Label(u"Sensor"));  // one of five, written one on
        break;
      default:
        break;
    }
  }
}

void Modbus(const CBlockObj& b, bool newer, CCarriedCheck& c) {
  const auto& m = static_cast<const CBlockMR&>(b);
  const bool write = IsAny<CBlockMW>(&b);
  const bool manual = m.ShowsManualWords();
  const int slots = std::min(WalkedSlots(b) + (write && newer ? 2 : 0), kPinCount);
  // The cycle time's 0 goes as 0xFFFF, so 0xFFFF itself cannot.
  const auto cycle = [&] { c.In(P(b, 10), 0, kWordHigh - 1, Label(u"Cycle", 1326)); };
  // A data word typed in Manual: the word the record carries, and the text the page shows
  // (a text that is no hexadecimal word counts as -1).
  const auto word = [&](int k, WORD carried, const CString& text) {
    const auto name = [k] { return ModbusManualFieldName(k); };
    c.Whole(carried, name, FieldForm::kHex);
    int shown = -1;
    if (!ParseHex(text, 4, &shown)) shown = -1;
    c.Whole(shown, name, FieldForm::kHex);
  };
  for (int slot = 0; slot < slots; ++slot) {
    switch (b.m_nSource[slot]) {
      case kCode55:
        c.Whole(m.m_bySlaveAddress, Label(u"Slave Address", 1355));
        // The function code the device runs, and the command the page shows.
        c.Whole(
            m.m_byFunction, [] { return ModbusCommandFieldName(); }, FieldForm::kModbusCommand, write);
        c.Whole(
            CBlockMR::FunctionOfCommand(m.m_byCommand, write), [] { return ModbusCommandFieldName(); },
            FieldForm::kModbusCommand, write);
        // (The writing mode, kept after the port, decides what the data fields are: said first.)
        // A write's page offers Auto and Manual only: a mode it shows as neither is named.
        if (write && m.m_byDataMode > 1)
          c.Refuse(
              TableText(u"%s holds %d, neither \"%s\" nor \"%s\": a device's Modbus write takes one of "
                        u"the two, and its page shows neither.",
                        FieldCaption(u"Writing Mode", 1360), static_cast<int>(m.m_byDataMode),
                        FieldCaption(u"Auto", 1180), FieldCaption(u"Manual", 1181)));
        c.Whole(m.m_byDataMode, Label(u"Writing Mode", 1360), FieldForm::kModbusMode);
        break;
      case 57:
        cycle();
        break;
      case 82:
        c.Whole(m.m_wRegister, Label(u"Register Address", 1358));
        break;
      case 83:
        c.Whole(m.m_wCount, Label(u"Count", 1359));
        break;
      case 84:
        if (!manual) {
          // The device's address, and the area and index the page shows of it (named by the
          // command it shows).
          const auto name = [] { return ModbusDataAddressFieldName(); };
          const CBlockMR::DataPlace shown = m.ShownDataPlace();
          c.Whole(m.m_wDataAddress, name, FieldForm::kModbusData, m.m_byFunction);
          c.Whole(shown.area * 0x10000LL + shown.index, name, FieldForm::kModbusArea,
                  CBlockMR::FunctionOfCommand(m.ShownCommand(), write));
        } else if (m.m_byFunction == 5) {
          // Writing one coil by a constant: any value but 0 goes as ON.
          c.In(m.m_wDataAddress, 0, 1, Label(u"Manual", 1181));
          word(1, m.m_wDataAddress, m.m_strDataLow);
        } else {
          word(1, m.m_wDataAddress, m.m_strDataLow);
        }
        break;
      case 85:
        if (newer && !write)
          cycle();
        else if (manual)
          word(2, m.m_wDataHigh, m.m_strDataHigh);
        else
          c.Whole(
              m.m_wDataHigh, [] { return ModbusManualFieldName(2); }, FieldForm::kHex);
        break;
      case 86:
        c.In(m.m_nPort, 0, 2, Label(u"Port(Master)", 1356));
        break;
      default:
        break;
    }
  }
}

void Wifi(const CBlockObj& b, bool, CCarriedCheck& c) {
  const auto& f = static_cast<const CBlockWIFI&>(b);
  const bool reads = b.m_nType == kTypeWifiIn || b.m_nType == kTypeWifiAI;
  for (int slot = FirstWifiCodeSlot(b), end = WalkedSlots(b); slot < end; ++slot) {
    switch (b.m_nSource[slot]) {
      case kCode55:
        c.In(f.m_nWifiSource, 0, kByteHigh, Label(reads ? u"Read value from" : u"Write value to"));
        break;
      case 98:
        // A station's ID goes one on; another source's ID is its own.
        if (f.m_nWifiSource == 0)
          c.In(f.m_nWifiId, -1, kByteHigh - 1, Label(u"WiFi ID"));
        else if (f.m_nWifiSource == 1)
          c.In(f.m_nWifiId, 0, kByteHigh, Label(u"WiFi ID"));
        else
          c.NotCarried(Label(u"WiFi ID"));  // a diagnostic names its station by its block type
        break;
      case 99:
        c.In(f.m_nWifiBlockType, 0, kByteHigh, Label(u"Block Type"));
        break;
      case 100:
        c.In(f.m_nWifiBlockNumber, 0, kByteHigh, Label(u"Block Number"));
        break;
      case 101:
        if (f.m_nWifiSource == 2) c.In(f.m_nWifiBlockType, -1, kByteHigh - 1, Label(u"Block Type"));
        break;
      default:
        break;
    }
  }
}

void Udc(const CBlockObj& b, bool, CCarriedCheck& c) {
  // The start and end characters of the frames sent and received, and whether each is sent.
  static const char16_t* const kChars[4][2] = {{u"Start-Char", u"Transmit"},
                                               {u"End-Char", u"Transmit"},
                                               {u"Start-Char", u"Receive"},
                                               {u"End-Char", u"Receive"}};
  const auto option = [&](int v, int k) { c.In(v, 0, kByteHigh, Label(kChars[k - 1][0], kChars[k - 1][1])); };
  const auto& character = option;
  for (int slot = 0, end = WalkedSlots(b); slot < end; ++slot) {
    switch (b.m_nSource[slot]) {
      case kCode55:
        c.In(X(b, 3), 0, kWordHigh, Label(u"ComPort"));
        continue;
      case 57:
        c.In(P(b, 10), 0, kWordHigh - 1, Label(u"Cycle"));
        continue;
      case 82:
        if (c.In(X(b, 6), 0, 2, Label(u"Data Address", u"Transmit")))
          c.In(P(b, 5), 0, kOperandIndexHigh, Label(u"Data Address", u"Transmit"));
        continue;
      case 83:
        c.In(X(b, 9), 0, kWordHigh, Label(u"Count", u"Transmit"));
        continue;
      case 84:
        // A frame is received into AM only: the page's one area.
        if (c.In(X(b, 7), 0, 0, Label(u"Data Address", u"Receive")))
          c.In(P(b, 6), 0, kOperandIndexHigh, Label(u"Data Address", u"Receive"));
        continue;
      case 85:
        c.In(X(b, 8), 0, kWordHigh, Label(u"Count", u"Receive"));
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
  for (int slot = 0, end = WalkedSlots(b); slot < end; ++slot) {
    switch (b.m_nSource[slot]) {
      case kCode55:
        c.In(P(b, 9), kSignedWordLow, kSignedWordHigh, Label(u"A"));
        break;
      case 61:
        c.In(X(b, 2), kSignedWordLow, kSignedWordHigh, Label(u"B"));
        break;
      case 62:
        c.In(X(b, 7), kSignedWordLow, kSignedWordHigh, Label(u"C"));
        break;
      case 63:
        c.In(P(b, 10), 0, kWordHigh, Label(u"Dir"));
        break;
      case 72:
        c.InHundredths(b.m_dParam, INT_MIN, INT_MAX, Label(u"Amplification"));
        break;
      default:
        break;
    }
  }
}

void Encoder(const CBlockObj& b, bool, CCarriedCheck& c) {
  for (int slot = 0, end = WalkedSlots(b); slot < end; ++slot) {
    switch (b.m_nSource[slot]) {
      case kCode55:  // 32 bits whole
        c.Whole(P(b, 7), Label(u"Start Value:"));
        break;
      case 70:
        RefOrIn(c, b, 1, P(b, 9), INT_MIN, INT_MAX, Label(u"On Threshold", 1344));
        break;
      case 71:
        RefOrIn(c, b, 2, X(b, 2), INT_MIN, INT_MAX, Label(u"Off Threshold", 1345));
        break;
      case 58:
        c.In(X(b, 7), 0, kWordHigh, Label(u"Source:", 1239));
        break;
      default:
        break;
    }
  }
}

}  // namespace

namespace {

// The rule of a block's family over the check.
void WalkBlockValues(const CBlockObj& block, bool newerSeries, CCarriedCheck& c) {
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
  static_assert(InFamilyOrder(kRules));
  if (const Rule rule = HandlerOf(kRules, RecordFamilyOf(block))) rule(block, newerSeries, c);
}

}  // namespace

namespace {

// A reference switched on that names no block (a page keeps one whose list had no block to
// offer): the record takes the value set in the block then, the reference's bit going only
// with a block, where the parameter text shows otherwise (on the newer series an empty line).
void ReferencesNameTheirBlocks(const CBlockObj& b, bool newer, CCarriedCheck& c) {
  for (int k = 0; k < kRefCount && c.Ok(); ++k) {
    if (b.m_bUseRef[k] == 0 || b.m_pRef[k] != nullptr) continue;
    const auto lines = [&](unsigned off) {
      std::vector<std::pair<int, CString>> out;
      for (const ParameterTextLine& l : BuildParameterTextLayout(b, newer, off).lines)
        out.emplace_back(l.line, l.text);
      return out;
    };
    if (lines(0) == lines(1u << k)) continue;
    c.Refuse(
        TableText(u"its reference %d is switched on but names no block: the diagram shows no value for it, "
                  u"and the device would run the value set in the block. Choose the block, or switch "
                  u"Reference off.",
                  k + 1));
  }
}

}  // namespace

std::optional<UncarriedValue> FindUncarriedBlockValue(const CBlockObj& block, bool newerSeries) {
  CCarriedCheck c;
  NameFits(c, block.m_strName, newerSeries);
  WalkBlockValues(block, newerSeries, c);
  ReferencesNameTheirBlocks(block, newerSeries, c);
  return c.Take();
}

namespace {

void ListBlockValues(const CBlockObj& block, bool newerSeries, CCarriedCheck& c) {
  WalkBlockValues(block, newerSeries, c);
  // The function code's flag byte keeps them (the logic gates' codes keep none; a message
  // text's word 0 is its acknowledgement while it is simulated, no retentivity).
  if (CodeGroupOf(block.m_nType) != CodeGroup::kA) {
    if (!IsAny<CBlockMSGTEXT>(&block)) c.In(P(block, 0), 0, 1, Label(u"Retentivity"));
    c.In(P(block, 1), 0, 1, Label(u"Protection Active"));
  }
}

}  // namespace

void ListCarriedBlockValues(const CBlockObj& block, bool newerSeries, std::vector<CarriedField>* list) {
  list->clear();
  CCarriedCheck c(list);
  ListBlockValues(block, newerSeries, c);
}

CComposedText CarriedBlockValueName(const CBlockObj& block, bool newerSeries, size_t k) {
  std::vector<CarriedField> list;
  CComposedText name;
  CCarriedCheck c(&list, static_cast<int>(k), &name);
  ListBlockValues(block, newerSeries, c);
  return name;
}

std::optional<UncarriedValue> FindUncarriedOperandValue(const CBlockObj& block) {
  // An input's high speed: a byte of its own in the inputs' area.
  const auto* input = block.m_nType == kTypeInput ? dynamic_cast<const CBlockIn*>(&block) : nullptr;
  if (input == nullptr) return std::nullopt;
  CCarriedCheck c;
  c.In(input->m_bHighSpeed, 0, kByteHigh, Label(u"High Speed", 157));
  return c.Take();
}

std::optional<UncarriedValue> FindUncarriedDataLogValue(const CBlockObj& log) {
  CCarriedCheck c;
  c.In(P(log, 1), 0, kNoDataLogMark - 1, Label(u"Protection Active"));
  return c.Take();
}

namespace {

// The program's settings the program properties edit, on the check: the first that does
// not fit is kept (or, on a check made to list, each is listed).
void WalkProgramSettings(const CZaradDoc& doc, CCarriedCheck& c) {
  // The serial ports, each on the page of its name (COM0, COM1, COM2): a word a field, the
  // role ATP as the device address 0. The reserved value is the file's own.
  static const char16_t* const kPortFields[ComPortSettings::kFieldCount] = {u"Model",
                                                                            u"Protocol",
                                                                            u"Device Address",
                                                                            u"Baudrate",
                                                                            nullptr,
                                                                            u"Parity/Databit/Stopbit",
                                                                            u"Parity/Databit/Stopbit",
                                                                            u"Parity/Databit/Stopbit",
                                                                            u"Timeout",
                                                                            u"Delay Between Polls",
                                                                            u"Data Register Index",
                                                                            nullptr};
  static constexpr int kPortTitles[3] = {177, 178, 179};
  for (int k = 0; k < 3; ++k) {
    const ComPortSettings& port = doc.m_ports[static_cast<size_t>(k)];
    const auto portName = [k] { return FieldCaption(UiText(kPortTitles[k], FormatString(u"COM%d", k))); };
    for (int f = 0; f < ComPortSettings::kFieldCount; ++f) {
      const char16_t* caption = kPortFields[f];
      const auto name = [&] {
        return caption ? TableText(u"%s: %s", portName(), FieldCaption(caption, -1))
                       : TableText(u"%s: %s", portName(), TableText(u"the reserved value"));
      };
      if (f != 4 && !c.In(*port.Field(f), 0, kWordHigh, name)) return;
    }
    // The device knows an ATP port by its device address 0, and takes a port of the device
    // address 0 for an ATP port: the address is named with the role.
    static const char16_t* const kRoles[] = {u"Slave", u"Master", u"ATP"};
    const auto address = [&] {
      const CComposedText role = port.nRole >= 0 && port.nRole <= 2 ? FieldCaption(kRoles[port.nRole], -1)
                                                                    : AsIs(FormatString(u"%d", port.nRole));
      return TableText(u"%s: %s", portName(),
                       TableText(u"%s (%s)", FieldCaption(u"Device Address", -1), role));
    };
    if (port.nRole == 2 ? !c.In(port.nAddress, 0, 0, address) : !c.In(port.nAddress, 1, kWordHigh, address))
      return;
  }
  // The program name and the password, a byte a letter (0xFF ends them).
  const auto byte = [](char16_t ch) { return ch != 0 && ch < 0xFF; };
  for (const CComposedText& said :
       {TextNotKept(doc.m_strProgramName, kProgramNameBytes, byte, Label(u"Program Name :", 1362)),
        TextNotKept(doc.m_strPassword, kPasswordBytes, byte, Label(u"Program Password(Reused by TD)", 1363),
                    true)}) {
    if (!said.IsEmpty()) {
      c.Refuse(said);
      return;
    }
  }
  c.In(doc.m_bCopyProtect, 0, kWordHigh, Label(u"Copy Protect", 1201));
  c.In(doc.m_nRedundancy, 0, kWordHigh, Label(u"Redundancy", 1367));
  const auto temperature = [](const char16_t* point, int textId) {
    return [=] {
      return TableText(u"%s (%s)", FieldCaption(u"Temperature Protect point", 1192),
                       FieldCaption(point, textId));
    };
  };
  c.In(doc.m_nTempHigh, kSignedWordLow, kSignedWordHigh, temperature(u"High", 1194));
  c.In(doc.m_nTempLow, kSignedWordLow, kSignedWordHigh, temperature(u"Low", 1195));
  if (!c.Ok() || !IsNewerImageSeries(doc.m_wModelCode)) return;

  c.In(doc.m_bKeepOutputs, 0, kWordHigh, Label(u"All outputs keep the last values", 1176));
  // The fixed values of the analog outputs: unsigned words of hundredths (the page sets one for all).
  for (size_t i = 0; i < doc.m_aqFixedValue.size() && i < kAnalogOutputCount; ++i)
    c.InHundredths(doc.m_aqFixedValue[i], 0, kWordHigh, [i] {
      return TableText(u"%s (%s)", FieldCaption(u"Fixed value of all output AQs", 1177),
                       AsIs(FormatString(u"AQ%d", static_cast<int>(i) + 1)));
    });
  c.In(doc.m_nLanguage, 0, kByteHigh, Label(u"Language Setting:"));
  c.In(doc.m_nLogoTime, 0, kByteHigh, Label(u"Logo Display time:"));
  // Three steps a contrast from 32 on, in a byte read back from 32.
  c.In(doc.m_nContrast, -10, (kByteHigh - 32) / 3, Label(u"LCD Brightness Contrast Intensity:"));
  c.In(doc.m_nBacklight, 0, kByteHigh, Label(u"LCD Backlight:"));
  const auto inputRange = [](int input) {
    return [input] {
      return TableText(u"%s (%s)", FieldCaption(u"Set analog inputs value range type", 1375),
                       AsIs(FormatString(u"AI%d", input)));
    };
  };
  c.In(doc.m_nAiRangeType0, 0, kByteHigh, inputRange(0));
  c.In(doc.m_nAiRangeType1, 0, kByteHigh, inputRange(1));
}

// The message-text settings (the analog input filter, the ticker, the character sets) of
// the newer series, edited apart from the program properties.
void WalkMessageTextSettings(const CZaradDoc& doc, CCarriedCheck& c) {
  // Four filter times and one for any other choice.
  c.In(doc.m_nAiFilter, 0, static_cast<long long>(std::size(kAiFilterMs)),
       Label(u"Analog input filter timer"));
  c.In(doc.m_nTickerCharMs, 0, kWordHigh, Label(u"Character by character", u"Ticker Timer Setting"));
  c.In(doc.m_nCharSet1, 0, kWordHigh, Label(u"Character Set1"));
  c.In(doc.m_nCharSet2, 0, kWordHigh, Label(u"Character Set2"));
  c.In(doc.m_nDefaultCharSet, 0, kWordHigh, Label(u"Default", u"Language setting"));
  // The image keeps no ticker time line by line: the device ticks a line at a fixed
  // multiple of the time character by character, and an upload gives that back (the
  // settings dialog says so beside a file's other time, and its OK sets the device's).
  if (c.Ok() && !IsTickerLineOfChar(doc.m_nTickerLineMs, doc.m_nTickerCharMs))
    c.Refuse(TickerLineNotRunText(doc.m_nTickerLineMs,
                                  static_cast<long long>(kTickerLinePerChar) * doc.m_nTickerCharMs));
}

}  // namespace

std::optional<UncarriedValue> FindUncarriedSettingsValue(const CZaradDoc& doc, bool* messageTextSettings) {
  CCarriedCheck c;
  *messageTextSettings = false;
  WalkProgramSettings(doc, c);
  if (!c.Ok() || !IsNewerImageSeries(doc.m_wModelCode)) return c.Take();
  *messageTextSettings = true;
  WalkMessageTextSettings(doc, c);
  return c.Take();
}

std::vector<CarriedField> ListCarriedSettingsValues(const CZaradDoc& doc, size_t* firstMessageTextSetting) {
  std::vector<CarriedField> list;
  CCarriedCheck c(&list);
  WalkProgramSettings(doc, c);
  *firstMessageTextSetting = list.size();
  if (IsNewerImageSeries(doc.m_wModelCode)) WalkMessageTextSettings(doc, c);
  return list;
}

CComposedText CarriedSettingsValueName(const CZaradDoc& doc, size_t k) {
  std::vector<CarriedField> list;
  CComposedText name;
  CCarriedCheck c(&list, static_cast<int>(k), &name);
  WalkProgramSettings(doc, c);
  if (IsNewerImageSeries(doc.m_wModelCode)) WalkMessageTextSettings(doc, c);
  return name;
}

CComposedText UncarriedValueText(const CComposedText& owner, const UncarriedValue& v) {
  if (!v.whole.IsEmpty()) return TableText(u"%s: %s", owner, v.whole);
  if (v.hundredths)
    return TableText(u"%s: %s is %.2f; the device takes %.2f to %.2f only.", owner, v.field, v.value,
                     static_cast<double>(v.low) / 100.0, static_cast<double>(v.high) / 100.0);
  return TableText(u"%s: %s is %d; the device takes %d to %d only.", owner, v.field,
                   static_cast<long long>(v.value), v.low, v.high);
}
