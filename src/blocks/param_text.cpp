/*
 * Turns a block's stored parameters into the short text lines shown beside it in a diagram and
 * draws them. BuildParameterTextLayout runs a one-use builder that picks a form by the block's
 * type number and collects numbered lines plus a rule for the indent. Each value line shows either
 * the constant held in the block or the number of the block that supplies the value, and the two
 * device series differ in when they choose which. DrawParameterText draws the pin stub, skips text
 * that cannot be visible, then places line n of a given or freshly built layout n line heights
 * below the pin.
 */
#include "blocks/param_text.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "blocks/analog_blocks.h"
#include "blocks/block_draw.h"
#include "blocks/comm_blocks.h"
#include "blocks/time_blocks.h"
#include "model/block_obj.h"
#include "platform/cdc.h"

// Finds a line by its number, not by its place in the vector, because layouts may skip numbers or
// start at 1. The first match wins, and a number with no line gives an empty string, which
// measures as zero width when the indent depends on it.
CString ParameterTextLayout::TextOf(int line) const {
  for (const ParameterTextLine& l : lines) {
    if (l.line == line) return l.text;
  }
  return CString();
}

namespace {

// Unit of a constant time. Any base other than 0 or 1 reads as seconds, so there is no failing
// value.
const char16_t* TimeSuffix(int base) {
  return base == 0 ? u"h" : base == 1 ? u"m" : u"s";
}

// Unit of a time taken from another block. It is one step finer than TimeSuffix for the same base:
// base 1 gives "m" for a constant such as 01:30m but "s" for a reference such as B12s. The two
// tables must therefore not be swapped or merged.
const char16_t* RefSuffix(int base) {
  return base == 0 ? u"m" : base == 1 ? u"s" : u"ms";
}

// Forms the lines of one block.
class CParamTextBuilder {
 public:
  // Keeps only a reference to the block, so the block has to outlive the builder.
  // BuildParameterTextLayout meets this by using the builder as a temporary within one expression.
  CParamTextBuilder(const CBlockObj& b, bool newer, unsigned refFlagsOff)
      : b(b), newer(newer), refFlagsOff(refFlagsOff) {}

  ParameterTextLayout Build();

 private:
  const CBlockObj& b;
  const bool newer;
  // Bit k set makes parameter k count as a constant even though the block's own flag is set. With
  // the value 2, for instance, parameter 1 shows its constant and the others follow their flags.
  // Only UseRef reads it, so lines that test HasRef alone are not affected.
  const unsigned refFlagsOff;
  ParameterTextLayout out;

  // A reference can be missing while its flag is set, and can exist while its flag is clear, so
  // this and UseRef are separate questions.
  bool HasRef(int k) const { return b.m_pRef[k] != nullptr; }
  // Whether parameter k is to be taken from a block (its flag, unless taken as off).
  bool UseRef(int k) const { return b.m_bUseRef[k] != 0 && (refFlagsOff >> k & 1u) == 0; }
  // Block numbers are stored with an offset of 9000, so a block numbered 9012 is shown as B12.
  // Without a referenced block the result is 0, which callers avoid showing by asking HasRef
  // first.
  int RefNo(int k) const { return b.m_pRef[k] ? b.m_pRef[k]->m_nNumber - 9000 : 0; }

  // The number is the vertical position counted in line heights from the pin, so gaps are allowed
  // and leave blank rows. Numbers must not exceed kParameterTextLastLine, since
  // ParameterTextMayShow tests visibility only for that range.
  void Add(int line, CString text) { out.lines.push_back({line, std::move(text)}); }
  void Indent(int chars) { out.indentChars = chars; }
  // Makes the indent follow the measured width of one line plus an extra amount, for text whose
  // length varies with its values. When drawn, this takes precedence over a character count set by
  // Indent.
  void IndentByLine(int line, int extra) {
    out.indentLine = line;
    out.indentExtra = extra;
  }

  // The remanence line, chosen by parameter 1. Type 801 words it differently when the parameter is
  // set, and the yearly timer (411) uses the row for the date pattern of the lines below when it
  // is not, with the year only in the newer series.
  CString R() const {
    if (b.m_nParam1 != 0) {
      if (b.m_nType == 801) return CString(b.m_nParam18 != 0 ? u"Q->0=R" : u"Q->0=R+En");
      return CString(u"Rem=on\n");
    }
    if (b.m_nType == 411) return CString(newer ? u"YY:MM.DD\n" : u"MM.DD\n");
    return CString(u"Rem=off\n");
  }
  // The sign is appended to whichever line a type's form chooses, so it is returned as a separate
  // piece of text.
  CString P() const { return CString(b.m_nParam2 == 0 ? u"+" : u"-"); }

  // The high part of the time is in parameter 10 and the low part in parameter 9, each padded to
  // two digits. Values 1 and 30 with base 1 give "01:30m".
  CString T1() const {
    return FormatString(u"%02d:%02d%s", b.m_nParam10, b.m_nParam9, TimeSuffix(b.m_nParam11));
  }
  // The reference form has its own unit field, parameter 12, and does not use the constant's
  // parameter 11.
  CString T1Ref() const { return FormatString(u"B%d%s", RefNo(0), RefSuffix(b.m_nParam12)); }
  CString T2() const {
    return FormatString(u"%02d:%02d%s", b.m_nParam15, b.m_nParam14, TimeSuffix(b.m_nParam16));
  }
  CString T2Ref() const { return FormatString(u"B%d%s", RefNo(1), RefSuffix(b.m_nParam13)); }

  // A value line of the newer series: the reference form while parameter k
  // is taken from a block (empty when none is referenced), else the constant.
  // (Each form is made only when it is the one given.)
  template <typename Constant, typename Reference>
  CString Value(int k, Constant constant, Reference reference) const {
    // A set flag without a referenced block gives an empty string, not the constant. The line
    // still enters the layout but is skipped when drawn, so the row stays blank and the rows below
    // keep their places.
    if (UseRef(k)) return HasRef(k) ? reference() : CString();
    return constant();
  }
  CString ValueRef(int k, const char16_t* fmt) const { return FormatString(fmt, RefNo(k)); }

  CString V1() const;
  CString V2() const;
  CString V34(int k) const;
  // The analog lines: a reference form whenever the referenced block exists.
  CString AnalogRefLine(int k, const char16_t* constFmt, int value, const char16_t* refFmt) const {
    return HasRef(k) ? FormatString(refFmt, RefNo(k)) : FormatString(constFmt, value);
  }
  // "<name> = %d" with a parameter, or "<name> = B%d" with the first referenced block.
  CString ParamOrRef(const char16_t* constFmt, int value, const char16_t* refFmt) const {
    return AnalogRefLine(0, constFmt, value, refFmt);
  }

  void TimeBlock();
  void WeeklyTimer();
  void YearlyTimer();
  void AstroClock();
  void AnalogBlock(const CBlockAnalog& a);
  void ModbusBlock(const CBlockMR& mr);
  void WifiBlock(const CBlockWIFI& wifi);
};

// The first value, tied to reference 0. The order of the tests matters: types 800, 848, 801 and
// 802 have their own wording in both series and must be handled before the older series returns a
// plain time for everything else.
CString CParamTextBuilder::V1() const {
  const int t = b.m_nType;
  if (t == 800 || t == 848)
    return Value(
        0, [&] { return FormatString(u"On=%d", b.m_nParam10); }, [&] { return ValueRef(0, u"On=B%d"); });
  // The older series shows the constant here whatever the reference flag says. The newer one goes
  // through Value and can show a block number instead.
  if (t == 801) {
    const CString constant = FormatString(u"MI=%dh%2dm", b.m_nParam10, b.m_nParam9);
    return newer ? Value(
                       0, [&] { return constant; }, [&] { return ValueRef(0, u"MI=B%dh"); })
                 : constant;
  }
  if (t == 802) {
    const CString constant = FormatString(u"G_T=%02d:%02ds", b.m_nParam15, b.m_nParam14);
    return newer ? Value(
                       0, [&] { return constant; }, [&] { return ValueRef(0, u"G_T=B%dms"); })
                 : constant;
  }
  // The older series needs both the flag and an existing block to show a reference, and otherwise
  // shows the held time. The switch below is thus reached only for the newer series.
  if (!newer) return UseRef(0) && HasRef(0) ? T1Ref() : T1();
  static const char16_t* const kModes[] = {u"MAX", u"MIN", u"AVG"};
  // The clamp serves as a range test: a value from 0 to 2 equals its clamped self and is used as
  // the index, while any other value, such as 7 or -1, takes index 2. This keeps the read inside
  // the table. It is evaluated for each type that gets this far, so it must cope with values that
  // are no mode at all.
  const char16_t* mode = kModes[std::clamp(b.m_nParam10, 0, 2) == b.m_nParam10 ? b.m_nParam10 : 2];
  switch (t) {
    case 815:
    case 816:
      return Value(
          0, [&] { return FormatString(u"V1=%d", b.m_nParam10); }, [&] { return ValueRef(0, u"V1=B%d"); });
    case 844:
      return Value(
          0, [&] { return FormatString(u"Mode=%s", mode); }, [&] { return ValueRef(0, u"Mode=B%d"); });
    case 845:
      return Value(
          0, [&] { return FormatString(u"Mode=%s(Ax,Ay)", mode); }, [&] { return ValueRef(0, u"Mode=B%d"); });
    case 846:
      return Value(
          0, [&] { return FormatString(u"Base=%d", b.m_nParam10); },
          [&] { return ValueRef(0, u"Base=B%d"); });
    case 850:
      return Value(
          0, [&] { return FormatString(u"Steps=%d", b.m_nParam20); },
          [&] { return ValueRef(0, u"Steps=B%d"); });
    case 852:
      return Value(
          0, [&] { return FormatString(u"Number=%d", b.m_nParam20); },
          [&] { return ValueRef(0, u"Number=B%d"); });
    case 864: {
      const char16_t* base = b.m_nParam11 == 0 ? u"e" : b.m_nParam11 == 1 ? u"2" : u"10";
      return Value(
          0, [&] { return FormatString(u"Base=%s", base); }, [&] { return ValueRef(0, u"Base=B%d"); });
    }
    case 849:
    case 851:
      return CString();
    default:
      return Value(
          0, [&] { return T1(); }, [&] { return T1Ref(); });
  }
}

// The second value, tied to reference 1 and built in the same order as V1: types worded alike in
// both series first, then the older series' plain time, then the newer series by type.
CString CParamTextBuilder::V2() const {
  const int t = b.m_nType;
  if (t == 800 || t == 848)
    return Value(
        1, [&] { return FormatString(u"Off=%d", b.m_nParam15); }, [&] { return ValueRef(1, u"Off=B%d"); });
  if (t == 801) {
    const CString constant = FormatString(u"OT=%dh%2dm", b.m_nParam15, b.m_nParam14);
    return newer ? Value(
                       1, [&] { return constant; }, [&] { return T2Ref(); })
                 : constant;
  }
  if (!newer) return UseRef(1) && HasRef(1) ? T2Ref() : T2();
  switch (t) {
    case 815:
    case 816:
      return Value(
          1, [&] { return FormatString(u"V2=%d", b.m_nParam15); }, [&] { return ValueRef(1, u"V2=B%d"); });
    case 844:
      return Value(
          1, [&] { return FormatString(u"Count=%d", b.m_nParam15); },
          [&] { return ValueRef(1, u"Count=B%d"); });
    case 849:
    case 850:
      return Value(
          1, [&] { return FormatString(u"Speed=%d", b.m_nParam15); },
          [&] { return ValueRef(1, u"Speed=B%d"); });
    case 851:
    case 852:
      return Value(
          1, [&] { return FormatString(u"Pulse Width=%d", b.m_nParam15); },
          [&] { return ValueRef(1, u"Pulse Width=B%d"); });
    case 802:
    case 845:
    case 846:
    case 864:
      return CString();
    default:
      return Value(
          1, [&] { return T2(); }, [&] { return T2Ref(); });
  }
}

// The third (k = 2) and fourth (k = 3) values.
CString CParamTextBuilder::V34(int k) const {
  // For types 815 and 816 the third and fourth values are plain numbers from parameters 20 and 22.
  // For the others the same two parameters are the high parts of times, with the low parts in 19
  // and 21.
  const int t = b.m_nType;
  if (t == 815 || t == 816) {
    const int value = k == 2 ? b.m_nParam20 : b.m_nParam22;
    return Value(
        k, [&] { return FormatString(k == 2 ? u"V3=%d" : u"V4=%d", value); },
        [&] { return ValueRef(k, k == 2 ? u"V3=B%d" : u"V4=B%d"); });
  }
  // The light switches' pre-warning times count in the unit of their time T (the second
  // time, or its reference's unit while a block gives it), as their page shows them, their
  // scan runs them and the device's record carries them.
  const int base = HasRef(1) ? b.m_nParam13 : b.m_nParam16;
  const int high = k == 2 ? b.m_nParam20 : b.m_nParam22;
  const int low = k == 2 ? b.m_nParam19 : b.m_nParam21;
  const auto constant = [&] { return FormatString(u"%02d:%02d%s", high, low, TimeSuffix(base)); };
  const auto reference = [&] { return FormatString(u"B%d%s", RefNo(k), RefSuffix(base)); };
  // The older series shows a value whose flag names no block as the value it holds, as it
  // does the first time: a device runs that value.
  if (!newer) return UseRef(k) && HasRef(k) ? reference() : constant();
  return Value(k, constant, reference);
}

// Forms of types 400 to 413. The indent of 8 characters set first is a default, which the yearly
// timer and astronomical clock replace with wider ones.
void CParamTextBuilder::TimeBlock() {
  const int t = b.m_nType;
  Indent(8);
  switch (t) {
    case 400:
    case 401:
    case 403:
    case 404:
      Add(1, R());
      Add(2, V1() + P());
      break;
    case 402:
    case 406:
      Add(1, R());
      Add(2, V1() + P());
      Add(3, V2());
      break;
    case 405:
      Add(1, R());
      Add(2, V1() + P());
      Add(3, V2());
      // The stored value counts from 0 and is shown from 1. The addition is done in long long so
      // that the largest int does not overflow, which is why the format is %lld.
      Add(4, FormatString(u"%lld", b.m_nParam17 + 1LL));
      break;
    case 407:
      Add(1, V1() + P());
      Add(2, V2());
      break;
    case 408:
      // The stairway switch's time T is its second time (the first it has not).
      Add(1, R());
      Add(2, V2() + P());
      Add(3, V34(2));
      Add(4, V34(3));
      break;
    case 409:
      Add(1, R());
      Add(2, V1() + P());
      Add(3, V2());
      Add(4, V34(2));
      Add(5, V34(3));
      break;
    case 410:
      WeeklyTimer();
      break;
    case 411:
      YearlyTimer();
      break;
    case 412:
      AstroClock();
      break;
    case 413: {
      static const char16_t* const kBases[] = {u"h", u"m", u"s", u"ms"};
      // A value outside 0 to 2 is mapped to the last entry, "ms", so the index stays within the
      // four units.
      const int i = b.m_nParam11 >= 0 && b.m_nParam11 <= 2 ? b.m_nParam11 : 3;
      Add(1, R());
      Add(2, FormatString(u"TB = %s", kBases[i]) + P());
      break;
    }
    default:
      break;
  }
}

static_assert(3 * CBlockTime::kCams <= kParameterTextLastLine);

void CParamTextBuilder::WeeklyTimer() {
  Add(0, P());
  const auto* wt = dynamic_cast<const CBlockTime*>(&b);
  if (wt == nullptr) return;
  static const char16_t kDays[] = u"SMTWTFS";
  for (int k = 0; k < CBlockTime::kCams; ++k) {
    CString days;
    bool none = true;
    for (int j = 0; j < CBlockTime::kWeekDays; ++j) {
      // Only the value 1 counts as a selected day. Each day keeps its position, with a dash where
      // it is off, so Monday and Wednesday alone give "-M-W---"; the position is what tells the
      // two S and two T days apart.
      const bool on = wt->m_nCamDays[k][j] == 1;
      none = none && !on;
      days += on ? kDays[j] : u'-';
    }
    // Shows dashes if the time is unset or if the cam has no day selected, even when a time is
    // stored. It captures the none flag by reference and must run after the day loop has settled
    // it.
    auto timeLine = [&](int unset, const int(&hm)[2]) {
      if (none || unset) return CString(u"--:--");
      return FormatString(u"%02d:%02dh", hm[0], hm[1]);
    };
    Add(1 + 3 * k, days);
    Add(2 + 3 * k, timeLine(wt->m_bCamOnUnset[k], wt->m_nCamOn[k]));
    Add(3 + 3 * k, timeLine(wt->m_bCamOffUnset[k], wt->m_nCamOff[k]));
  }
}

void CParamTextBuilder::YearlyTimer() {
  Indent(9);
  CString start;
  CString end;
  // The newer series puts the year, less 2000, in front of month and day. A start year of 2024
  // with parameters 10 and 9 at 3 and 15 gives "24:03.15", and with parameter 3 set the month
  // becomes a wildcard, "24:**.15". The start year is in parameter 7 and the end year in parameter
  // 6.
  if (newer) {
    if (b.m_nParam3 != 0) {
      start = FormatString(u"%02lld:**.%02d", b.m_nParam7 - 2000LL, b.m_nParam9);
      end = FormatString(u"%02lld:**.%02d", b.m_nParam6 - 2000LL, b.m_nParam14);
    } else {
      start = FormatString(u"%02lld:%02d.%02d", b.m_nParam7 - 2000LL, b.m_nParam10, b.m_nParam9);
      end = FormatString(u"%02lld:%02d.%02d", b.m_nParam6 - 2000LL, b.m_nParam15, b.m_nParam14);
    }
  } else if (b.m_nParam3 != 0) {
    start = FormatString(u"**.%02d", b.m_nParam9);
    end = FormatString(u"**.%02d", b.m_nParam14);
  } else {
    start = FormatString(u"%02d.%02d", b.m_nParam10, b.m_nParam9);
    end = FormatString(u"%02d.%02d", b.m_nParam15, b.m_nParam14);
  }
  Add(1, R());
  Add(2, start + P());
  Add(3, end);
  if (newer) {
    // Set by any value but 0, as the device's flag bits take them.
    Add(4, FormatString(u"Yearly=%s\n", b.m_nParam5 != 0 ? u"Y" : u"N"));
    Add(5, FormatString(u"Pulse=%s\n", b.m_nParam4 != 0 ? u"Y" : u"N"));
  }
}

void CParamTextBuilder::AstroClock() {
  Indent(11);
  // Only the plus sign is shown here; a nonzero parameter 2 adds nothing, unlike P, which would
  // give a minus right after the seconds.
  Add(1, FormatString(u"Lot:%s%d.%d'%d\"%s", b.m_nParam10 != 0 ? u"W" : u"E", b.m_nParam15, b.m_nParam20,
                      b.m_nParam22, b.m_nParam2 == 0 ? u"+" : u""));
  Add(2, FormatString(u"Lat:%s%d.%d'%d\"", b.m_nParam9 != 0 ? u"S" : u"N", b.m_nParam14, b.m_nParam19,
                      b.m_nParam21));
  // Zones west of zero are stored above 12 and unfolded here: 13 is shown as -1 and 24 as -12,
  // while 0 to 12 are shown as they are.
  Add(3, FormatString(u"TZ:%d", b.m_nParam16 <= 12 ? b.m_nParam16 : 12 - b.m_nParam16));
}

// Forms of the types backed by CBlockAnalog. Many types measure the indent from their gain line,
// because its width changes with the number; the line number given to IndentByLine has to be one
// the same case adds, or the indent shrinks to the extra amount alone.
void CParamTextBuilder::AnalogBlock(const CBlockAnalog& a) {
  // The lines most of the types share, formed where a type takes them.
  const auto gain = [&] { return FormatString(u"Gain=%5.2f", a.m_dGain); };
  const auto offset = [&] { return FormatString(u"Offset=%d", a.m_nOffset); };
  const auto point = [&] { return FormatString(u"Point=%d", a.m_nPoint); };
  const auto on = [&] { return AnalogRefLine(0, u"On=%d", a.m_nThreshold1, u"On=B%d"); };
  const auto off = [&] { return AnalogRefLine(1, u"Off=%d", a.m_nThreshold2, u"Off=B%d"); };
  switch (b.m_nType) {
    case 803:
      IndentByLine(2, 20);
      Add(0, on());
      Add(1, off());
      Add(2, gain() + P());
      Add(3, offset());
      Add(4, point());
      break;
    case 804:
      IndentByLine(1, 20);
      Add(1, gain() + P());
      Add(2, offset());
      Add(3, on());
      Add(4, off());
      Add(5, point());
      break;
    case 805:
      IndentByLine(1, 20);
      Add(1, gain() + P());
      Add(2, offset());
      Add(3, point());
      break;
    case 806:
      IndentByLine(2, 20);
      if (newer) {
        Add(1, AnalogRefLine(0, u"Threshold 1=%d+", a.m_nThreshold1, u"Threshold 1=B%d+"));
        Add(2, AnalogRefLine(1, u"Threshold 2=%d", a.m_nThreshold2, u"Threshold 2=B%d"));
      } else {
        Add(1, FormatString(u"Threshold 1=%d+", a.m_nThreshold2));
        Add(2, FormatString(u"Threshold 2=%d", a.m_nThreshold2));
      }
      Add(3, gain());
      Add(4, offset());
      Add(5, point());
      break;
    case 807:
      IndentByLine(1, 20);
      Add(1, gain());
      Add(2, offset());
      Add(3, FormatString(u"On=%d", a.m_nThreshold1));
      Add(4, FormatString(u"Delta=%d", a.m_nThreshold2));
      break;
    case 815:
    case 816:
      IndentByLine(1, 20);
      Add(1, V1() + P());
      Add(2, V2());
      Add(3, V34(2));
      Add(4, V34(3));
      Add(5, point());
      if (b.m_nType == 815) {
        // The formula row is filled only if the block really is a CBlockAMATH; otherwise it stays
        // empty and is skipped when drawn. The separate parts the call also delivers are not used
        // here.
        CString formula;
        std::vector<CString> parts;
        if (const auto* math = DYNAMIC_DOWNCAST(CBlockAMATH, &b)) math->BuildFormulaText(&formula, &parts);
        Add(6, formula);
      }
      break;
    case 817:
      IndentByLine(0, 20);
      Add(0, gain() + P());
      Add(1, offset());
      Add(2, point());
      Add(3, FormatString(u"Rate=%d", b.m_nParam10) + P());
      Add(4, FormatString(u"maxL=%d", b.m_nParam15));
      Add(5, FormatString(u"StSp=%d", b.m_nParam20));
      Add(6, AnalogRefLine(0, u"L1=%d", a.m_nThreshold1, u"L1=B%d"));
      Add(7, AnalogRefLine(1, u"L2=%d", a.m_nThreshold2, u"L2=B%d"));
      break;
    case 818:
      IndentByLine(1, 20);
      Add(0, R());
      Add(1, gain() + P());
      Add(2, offset());
      Add(3, AnalogRefLine(0, u"SP=%d", a.m_nThreshold1, u"SP=B%d"));
      Add(4, AnalogRefLine(1, u"Mq=%d", a.m_nThreshold2, u"Mq=B%d"));
      Add(5, FormatString(u"KC=%5.2f", a.m_dKc));
      Add(6, FormatString(u"TI=%d:%dm", a.m_nTiMinutes, a.m_nTiSeconds));
      Add(7, FormatString(u"Dir=%s", a.m_nSelect != 0 ? u"-" : u"+"));
      Add(8, point());
      break;
    case 819:
      Indent(15);
      Add(0, FormatString(u"RangeMax=%d", a.m_nThreshold2));
      Add(1, FormatString(u"RangeMin=%d", a.m_nThreshold1));
      // The value 4 is the choice without an output; other values are shown as the number of the
      // output.
      Add(2, (a.m_nSelect == 4 ? CString(u"Out=Disable") : FormatString(u"Out=Q%d", a.m_nSelect)) + P());
      Add(3, V1() + P());
      break;
    case 820: {
      Indent(8);
      // The count is 8 times a power of two, so a stored 3 shows 64. The clamp keeps the shift
      // valid for any stored value: 8 << 27 is 1073741824, and one step more would overflow a
      // 32-bit int.
      const int exponent = std::clamp(b.m_nParam11, 0, 27);
      Add(1, FormatString(u"SN = %d", 8 << exponent));
      break;
    }
    case 821:
      Indent(8);
      Add(1, R());
      Add(2, ParamOrRef(u"Mode = %d", b.m_nParam10, u"Mode = B%d"));
      Add(3, FormatString(u"ResetMaxMin = %s", b.m_nParam18 != 0 ? u"true" : u"false"));
      break;
    case 822: {
      Indent(8);
      const char16_t* unit = b.m_nParam11 == 0   ? u"d"
                             : b.m_nParam11 == 1 ? u"h"
                             : b.m_nParam11 == 2 ? u"m"
                                                 : u"s";
      Add(1, R());
      Add(2, FormatString(u"ST = %d%s", b.m_nParam10, unit));
      Add(3, FormatString(u"SN = %d", b.m_nParam9));
      break;
    }
    default:
      break;
  }
}

void CParamTextBuilder::ModbusBlock(const CBlockMR& mr) {
  Indent(14);
  Add(0, FormatString(u"Slave Addr=%3d", static_cast<unsigned>(mr.m_bySlaveAddress)));
  // Port -1 stands for a block not set up yet. Both rows then say so, and the command is not
  // looked up.
  if (mr.m_nPort == -1) {
    Add(1, CString(u"No Setting"));
    Add(2, CString(u"No Setting"));
    return;
  }
  Add(1, CString(mr.m_nPort == 0 ? u"COM0(RS232)" : mr.m_nPort == 1 ? u"COM1(RS485)" : u"COM2(RS485)"));
  Add(2, CBlockMR::CommandName(mr.m_byCommand, b.m_nType == 814));
}

void CParamTextBuilder::WifiBlock(const CBlockWIFI& wifi) {
  Indent(16);
  const int t = b.m_nType;
  const int id = wifi.m_nWifiId;
  const int kind = wifi.m_nWifiBlockType;
  const int number = wifi.m_nWifiBlockNumber;
  // The type number encodes two independent properties: 826 and 827 are analog, while 824 and 826
  // are the reading kinds. A new type in this family has to be entered in both tests.
  const bool analog = t == 826 || t == 827;
  const bool read = t == 824 || t == 826;
  switch (wifi.m_nWifiSource) {
    case 0:
      Add(1, FormatString(u"Station : WiFi ID%lld", id + 1LL));
      if (read) {
        const char16_t* prefix = analog ? (kind != 0 ? u"AQ" : u"AI") : (kind != 0 ? u"Q" : u"I");
        Add(2, FormatString(u"Block : %s%d", prefix, number));
      } else {
        Add(2, FormatString(analog ? u"Block : AQ%d" : u"Block : Q%d", number));
      }
      break;
    case 1:
      Add(1, read ? FormatString(u"WiFi ID%d", id) : CString());
      Add(2, FormatString(analog ? u"Block : VAM%d" : u"Block : VM%d", number));
      break;
    // Only type 824 has a text for this source. The other types add no lines, and an empty layout
    // draws nothing beyond the stub.
    case 2:
      if (t == 824) {
        Add(1, CString(u"Diagnostic"));
        Add(2, FormatString(u"WiFi ID%lld communication status", kind + 1LL));
      }
      break;
    default:
      break;
  }
}

// (Called once: the layout built is handed over.)
ParameterTextLayout CParamTextBuilder::Build() {
  const int t = b.m_nType;
  out.lines.reserve(kParameterTextLastLine + 1);
  if (t >= 400 && t <= 413) {
    TimeBlock();
    return std::move(out);
  }
  // (The class is asked only of the types that have one of these forms.)
  if (const auto* a = (t >= 803 && t <= 807) || (t >= 815 && t <= 822) ? dynamic_cast<const CBlockAnalog*>(&b)
                                                                       : nullptr) {
    AnalogBlock(*a);
    return std::move(out);
  }
  if (const auto* mr = t == 813 || t == 814 ? dynamic_cast<const CBlockMR*>(&b) : nullptr) {
    ModbusBlock(*mr);
    return std::move(out);
  }
  if (const auto* wifi = t >= 824 && t <= 827 ? dynamic_cast<const CBlockWIFI*>(&b) : nullptr) {
    WifiBlock(*wifi);
    return std::move(out);
  }
  switch (t) {
    case 800:
    case 848:
      Indent(10);
      Add(1, R());
      Add(2, V1() + P());
      Add(3, V2());
      if (newer) {
        Add(4, FormatString(u"Start=%d\n", b.m_nParam8));
        if (t == 848) Add(5, FormatString(u"Source=%s\n", b.m_nParam20 != 0 ? u"I2 & I3" : u"I0 & I1"));
      }
      break;
    case 801:
      Indent(12);
      Add(1, V1() + P());
      Add(2, V2());
      Add(3, R());
      break;
    case 802:
      // The indent is measured from the gate time line, the one whose length varies most between
      // its constant and reference forms, plus 5.
      IndentByLine(3, 5);
      Add(1, FormatString(u"ON=%d", b.m_nParam10) + P());
      Add(2, FormatString(u"OFF=%d", b.m_nParam9));
      Add(3, V1());
      break;
    case 808:
      Indent(8);
      Add(1, R());
      break;
    case 809:
      Indent(8);
      Add(1, CString(b.m_nParam25 != 0 ? u"SR" : u"RS"));
      Add(2, R());
      break;
    case 810:
      Indent(8);
      Add(1, FormatString(u"Prio=%d", b.m_nParam17));
      Add(2, FormatString(u"Quit=%s", b.m_nParam18 == 1 ? u"On" : u"Off"));
      break;
    case 812:
      Indent(8);
      Add(1, FormatString(u"Q=S%d.%d", b.m_nParam24, b.m_nParam23));
      Add(2, R());
      break;
    case 823:
      Indent(8);
      // Names the missing source explicitly instead of falling back to a constant, because this
      // type has no constant to show in its place. The sign is passed as a raw pointer for %s; its
      // temporary string lives until the formatting call is done.
      Add(1, R());
      Add(2, HasRef(0) ? FormatString(u"Source = B%d%s", RefNo(0), P().GetString())
                       : FormatString(u"Source = null%s", P().GetString()));
      Add(3, FormatString(u"Zero div = %s", b.m_nParam9 == 1 ? u"N" : u"Y"));
      Add(4, FormatString(u"Overflow = %s", b.m_nParam9 != 0 ? u"Y" : u"N"));
      Add(5, FormatString(u"Auto Rst = %s", b.m_nParam18 != 0 ? u"Y" : u"N"));
      break;
    case 834:
    case 835:
    case 836:
    case 837:
      Indent(8);
      Add(2, ParamOrRef(u"NbR = %d", b.m_nParam10, u"NbR = B%d"));
      break;
    case 838:
    case 839:
    case 840:
    case 841:
    case 842:
    case 843:
      Indent(8);
      Add(3, ParamOrRef(u"Mask = 0x%04X", b.m_nParam10, u"Mask = B%d"));
      break;
    case 844: {
      Indent(10);
      const char16_t* area = b.m_nParam9 == 0 ? u"AM" : b.m_nParam9 == 1 ? u"AQ" : u"AI";
      Add(1, V1());
      Add(2, FormatString(u"Data=%s%d", area, b.m_nParam14));
      Add(3, V2());
      break;
    }
    case 845:
      Indent(10);
      Add(3, V1());
      break;
    case 846:
      Indent(10);
      Add(1, V1());
      break;
    case 849:
    case 850: {
      Indent(10);
      const char16_t* mode = b.m_nParam10 == 0 ? u"0.5 step" : b.m_nParam10 == 1 ? u"1 step" : u"2 steps";
      Add(1, FormatString(u"Mode=%s", mode));
      Add(2, FormatString(u"Pin=%s", b.m_nParam9 != 0 ? u"Q4~Q7" : u"Q0~Q3"));
      Add(3, V2());
      // The two types share all rows but this one: only 850 has a step count, and V1 gives an
      // empty text for 849.
      if (t == 850) Add(4, V1());
      break;
    }
    case 851:
    case 852:
      Indent(10);
      Add(2, FormatString(u"Pin=Q%d", b.m_nParam9));
      Add(3, V2());
      if (t == 852) Add(4, V1());
      break;
    case 854:
      Indent(8);
      Add(2, ParamOrRef(u"BitNo = %d", b.m_nParam10, u"BitNo = B%d"));
      break;
    case 856:
      Indent(10);
      Add(3, FormatString(u"Start Address=AM%d", b.m_nParam14));
      Add(4, FormatString(u"Count=%d", b.m_nParam15));
      break;
    case 862:
    case 863:
      Indent(8);
      Add(3, ParamOrRef(u"Base = %d", b.m_nParam10, u"Base = B%d"));
      break;
    case 864:
      Indent(10);
      Add(2, V1());
      Add(3, FormatString(u"Amp=%5.2f", b.m_dParam));
      break;
    case 865:
    case 869:
    case 870:
    case 873:
    case 874:
    case 875:
    case 876:
    case 877:
    case 878:
      Indent(10);
      Add(3, FormatString(u"Amp=%5.2f", b.m_dParam));
      break;
    case 871:
    case 872:
      Indent(8);
      Add(2, ParamOrRef(u"Base = %d", b.m_nParam11, u"Base = B%d"));
      break;
    case 879:
      Indent(9);
      Add(1, FormatString(u"A=%d", b.m_nParam10));
      Add(2, FormatString(u"B=%d", b.m_nParam15));
      Add(3, FormatString(u"C=%d", b.m_nParam20));
      Add(4, FormatString(u"Dir= %d", b.m_nParam11));
      Add(5, FormatString(u"Amp= %5.2f", b.m_dParam));
      break;
    default:
      break;
  }
  return out;
}

}  // namespace

// The series is chosen by the caller, so the same block can be laid out either way. The result
// holds its own texts and measures nothing, so it can be built without a device context and reused
// for drawing until the block's parameters or references change.
ParameterTextLayout BuildParameterTextLayout(const CBlockObj& block, bool newerSeries, unsigned refFlagsOff) {
  return CParamTextBuilder(block, newerSeries, refFlagsOff).Build();
}

// A cheap test made before any text is formatted. It may say yes for text that turns out to be
// hidden, but must not say no for text that would show, so it assumes the longest layout.
bool ParameterTextMayShow(const CDC* dc, int y, int lineHeight) {
  // The lines' top edges run from 3 above y to kParameterTextLastLine lines
  // lower; a line more above and below allows for glyphs out of their cells.
  const int first = y - 3;
  const int last = first + lineHeight * kParameterTextLastLine;
  // The horizontal range is left practically unlimited because the text's width is not known yet.
  // The bottom needs two line heights: one for the cell of the last line, whose top is at last,
  // and one as allowance. With y = 100 and a line height of 10 the band starts at 87.
  return dc->MayShow(CRect(-kFarAway, first - lineHeight, kFarAway, last + 2 * lineHeight));
}

// Text is measured and drawn in the font already selected in dc, so the caller must select it
// first, and lineHeight and charWidth should belong to that font. A null dc is accepted and draws
// nothing.
void CBlockObj::DrawParameterText(CDC* dc, int pin, int pitch, int charWidth, int lineHeight,
                                  const CZaradDoc* doc, const ParameterTextLayout* given) const {
  if (dc == nullptr) return;
  const int left = m_ptPos.x;
  const int y = m_ptPos.y + pitch * (pin + 1);
  CPen stubPen(PS_SOLID, 1, kParamColour);
  const CPen oldPen = dc->SelectObject(&stubPen);
  dc->MoveTo(left - kStubLength, y);
  dc->LineTo(left, y);
  // The old pen goes back before the early returns below, so no path leaves stubPen selected when
  // it is destroyed at the end of the function.
  dc->SelectObject(&oldPen);
  // The weekly timer and the message text draw their text at their last parameter pin.
  if ((m_nType == 410 && (pin == 0 || pin == 1)) || (m_nType == 810 && pin == 1)) return;
  if (!ParameterTextMayShow(dc, y, lineHeight)) return;

  // Holds the layout only when the caller passed none, and must live as long as the reference
  // taken below. A given layout is used as it is, without checking that it belongs to this block
  // or series.
  std::optional<ParameterTextLayout> own;
  if (given == nullptr) own = BuildParameterTextLayout(*this, IsNewerSeriesFor(doc));
  const ParameterTextLayout& layout = given ? *given : *own;
  if (layout.lines.empty()) return;
  int indent = layout.indentChars * charWidth;
  // A line number of 0 is valid, so only a negative one means that the character count applies.
  // The text starts at left minus the indent, so a measured line ends its extra amount short of
  // the block's edge: a width of 80 and an extra 20 start it 100 to the left.
  if (layout.indentLine >= 0)
    indent = dc->GetTextExtent(layout.TextOf(layout.indentLine)).cx + layout.indentExtra;
  const COLORREF oldColour = dc->SetTextColor(kParamColour);
  for (const ParameterTextLine& line : layout.lines) {
    // Empty lines come from values whose reference is missing and from rows a type does not fill.
    // Skipping them leaves their row blank, as positions come from the line number and not from a
    // running count.
    if (line.text.IsEmpty()) continue;
    dc->TextOut(left - indent, y + lineHeight * line.line - 3, line.text);
  }
  dc->SetTextColor(oldColour);
}
