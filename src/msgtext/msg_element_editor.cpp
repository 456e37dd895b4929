/*
 * Works in two halves: one describes the controls for a block parameter, the other checks the
 * entered values and stores them. Both branch on the same block type and parameter number and
 * share the control ids, so a change to a branch in DescribeElementEditor usually needs its twin
 * in CommitElementEditor. IsElementValueEditable is a separate gate that neither half calls, so
 * the caller has to ask it first. Nothing is remembered between calls: the block holds the state,
 * and the input arrives as maps keyed by control id. The commit reads into locals and touches the
 * block only once its checks have passed.
 */
#include "msgtext/msg_element_editor.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "blocks/analog_blocks.h"
#include "blocks/counter_blocks.h"
#include "blocks/time_blocks.h"
#include "model/block_eval.h"
#include "model/view_context.h"
#include "msgtext/msg_param_table.h"
#include "platform/composed_text.h"
#include "platform/string_table.h"

namespace {

using Control = ElementEditorControl;

// Both ends are included. Callers pass block type constants, so the ranges hold only while those
// constants keep their numeric order; a type numbered in between would join the branch.
bool InRange(int type, int lo, int hi) {
  return type >= lo && type <= hi;
}

// The length of this text also serves as a character limit: a maximum of 9999 gives 4.
CString Digits(int v, const char16_t* fmt = u"%d") {
  return FormatString(fmt, v);
}

// The time preset (1 or 2) an element of a time function edits; 0 none (the
// light switches' pre-warning times are not edited here).
int TimeSlot(int type, int param) {
  // Every other slot number becomes 0, which lets the callers test for "no time preset" and fall
  // through to their later branches.
  const int slot = MsgPresetSlot(type, param);
  return slot == 1 || slot == 2 ? slot : 0;
}

// Any slot but 1 selects the second preset, so callers rule out 0 first. The three accessors
// return references, which lets the description read and the commit write through the same
// mapping.
int& High(CBlockObj& b, int slot) {
  return slot == 1 ? b.m_nParam10 : b.m_nParam15;
}
int& Low(CBlockObj& b, int slot) {
  return slot == 1 ? b.m_nParam9 : b.m_nParam14;
}
// The unit is stored as the index of the combo's items: 0 for h, 1 for m, 2 for s.
int& Base(CBlockObj& b, int slot) {
  return slot == 1 ? b.m_nParam11 : b.m_nParam16;
}

// Kind 7 gives cam 2, for example, and a kind outside 3 to 8 falls back to cam 0. The result
// indexes the cam arrays unchecked, so it has to stay within 0 to 2.
int Cam(int kind) {
  return kind >= 3 && kind <= 5 ? 1 : kind >= 6 && kind <= 8 ? 2 : 0;
}
// The parameter number only separates the weekday boxes from the times; which cam is meant comes
// from the kind, through Cam.
bool IsWeeklyDays(int param) {
  return param == 15 || param == 44 || param == 47;
}
// A weekly parameter that is in neither this list nor the weekday one is handled as an off time.
bool IsWeeklyOn(int param) {
  return param == 42 || param == 45 || param == 48;
}

// Number controls: an edit over cells 0 .. w-2 and its spin on the last cell.
void NumberControls(std::vector<Control>* out, Control::Kind edit, int value, int limit, int low, int high,
                    int cells) {
  // With 4 cells the edit covers cells 0 to 2 and the spin sits on cell 3; with a single cell both
  // start on cell 0. The low and high given here bound the spin only, as the commit applies limits
  // of its own to typed text.
  Control e;
  e.kind = edit, e.id = kEditorEdit1, e.firstCell = 0, e.cells = std::max(1, cells - 1);
  e.text = Digits(value), e.textLimit = limit;
  // The edit goes in ahead of its spin; DescribeElementEditor relies on finding it at out[0].
  out->push_back(e);
  Control s;
  s.kind = Control::kSpin, s.id = kEditorSpin1, s.firstCell = std::max(0, cells - 1), s.buddy = kEditorEdit1;
  s.low = low, s.high = high;
  out->push_back(s);
}

// The selection is an index into items, and the commit stores that same index in the block.
Control Combo(std::vector<CString> items, int selection, int first, int cells) {
  Control c;
  c.kind = Control::kCombo, c.id = kEditorCombo, c.firstCell = first, c.cells = cells;
  c.items = std::move(items), c.value = selection;
  return c;
}

// Reads a signed integer; false for an empty or malformed text.
bool ReadInt(const ElementEditorValues& v, int id, long long* out) {
  const auto it = v.texts.find(id);
  if (it == v.texts.end()) return false;
  const std::string s = CString(it->second).Trim().ToUtf8();
  if (s.empty()) return false;
  char* end = nullptr;
  // strtoll reports an overflow through errno but does not reset it on success, so an old error
  // would otherwise reject a good number.
  errno = 0;
  const long long n = std::strtoll(s.c_str(), &end, 10);
  // The whole text has to be consumed: "-5" passes, "12a" stops at the a and fails. *out is left
  // alone on failure.
  if (errno != 0 || end == s.c_str() || *end != '\0') return false;
  *out = n;
  return true;
}

// Passing the block's present value as the fallback makes a missing control mean "no change".
int Choice(const ElementEditorValues& v, int id, int fallback = 0) {
  const auto it = v.choices.find(id);
  return it == v.choices.end() ? fallback : it->second;
}

bool Range(const ElementEditorValues& v, int id, long long lo, long long hi, const CComposedText& msg,
           int* out, CString* message) {
  // Read as long long so that a number too big for an int fails the comparison instead of
  // wrapping; after the check the narrowing cast loses nothing, because the callers' bounds fit an
  // int.
  long long n = 0;
  if (!ReadInt(v, id, &n) || n < lo || n > hi) {
    *message = msg.Shown();
    return false;
  }
  *out = static_cast<int>(n);
  return true;
}

CComposedText Between(long long lo, long long hi) {
  return TableText(u"Please enter an integer between %d and %d", lo, hi);
}

}  // namespace

bool IsElementValueEditable(const CBlockObj& b, int param) {
  const int type = b.m_nType;
  // A reference that is set supplies the parameter, so the typed value is locked. Which reference
  // belongs to which parameter differs by type: 5 depends on the first one for kTypeDDR but on the
  // second for kTypeSLS.
  const bool ref1 = b.m_pRef[0] != nullptr, ref2 = b.m_pRef[1] != nullptr;
  switch (type) {
    case kTypeDPR:
    case kTypePLR:
      return param == 4 && !ref1;
    case kTypeDDR:
      return param == 5 && !ref1;
    case kTypeMPLR:
      return (param == 6 && !ref1) || (param == 7 && !ref2);
    case kTypeCPG:
      return param == 7 && !ref1;
    case kTypeRPR:
    case kTypeAPG:
      return (param == 40 && !ref1) || (param == 39 && !ref2);
    case kTypeRG:
      return (param == 10 && !ref1) || (param == 11 && !ref2);
    case kTypeSLS:
      return param == 5 && !ref2;
    case kTypeMFS:
      return (param == 41 && !ref2) || (param == 14 && !ref1);
    case kTypeWT:
    case kTypeYT:
      // Passes whatever the parameter number is; DescribeElementEditor still returns no controls
      // for a kTypeYT parameter other than 35 and 36.
      return true;
    case kTypeCOUNTER:
      // Only the two referenced presets are locked; the current value, parameter 16, stays
      // editable even when both references are set.
      return !(param == 17 && ref1) && !(param == 18 && ref2);
    case kTypeHCOUNTER:
      return param == 19 && !ref1;
    case kTypeTHTRG:
      return param == 37 || param == 38;
    case kTypeSoftKey:
      return param == 33;
    case kTypeACOMP:
    case kTypeATHTRG:
    case kTypeAWDOG:
      return param == 24 || param == 25 || param == 31;
    case kTypeADTRG:
      return param == 24 || param == 31;
    case kTypeAMATH:
      // Parameters 71 to 74 map to references 0 to 3. The range test has to come first, since it
      // keeps the index inside the array.
      return param >= 71 && param <= 74 && b.m_pRef[param - 71] == nullptr;
    case kTypeARRMXIV:
    case kTypeACMXIV:
      return (param == 95 && !ref1) || (param == 121 && !ref2);
    case kTypeENCODER:
      return !(param == 141 && ref1) && !(param == 142 && ref2);
    case kTypeSMC:
    case kTypeSMCE:
      return (param == 127 && !ref1) || (param == 126 && !ref2);
    case kTypePTO:
    case kTypePTOE:
      return (param == 143 && !ref1) || (param == 138 && !ref2);
    case kTypeLOG:
      return param == 123 || (param == 122 && !ref1);
    default:
      break;
  }
  // These types share one rule: parameters 118 to 124 are editable as long as the first reference
  // is empty.
  const bool listed = InRange(type, kTypeROL, kTypeORM) || InRange(type, kTypeNANDM, kTypeXORM) ||
                      type == kTypeRAND || type == kTypeWORD2BIT || type == kTypeMOD || type == kTypeREM ||
                      type == kTypeSQRT || InRange(type, kTypePOW2, kTypeQUAD);
  return listed && param >= 118 && param <= 124 && !ref1;
}

std::vector<Control> DescribeElementEditor(const CBlockObj& cb, int param, int kind, int cells) {
  // The cast serves the slot accessors and the downcasts, which take a non-const block; nothing is
  // written through it here.
  CBlockObj& b = const_cast<CBlockObj&>(cb);
  const int type = b.m_nType;
  std::vector<Control> out;
  const int limit = Digits(b.m_nMaxValue).GetLength();
  const int limitLong = Digits(b.m_nMaxValue, u"%ld").GetLength();
  // The minimum can need one character more for its sign: -999 takes 4 where 999 takes 3. Signed
  // edits that must hold the minimum use this limit.
  const int limitMin = Digits(b.m_nMinValue, u"%ld").GetLength();

  // The layout is fixed at six cells whatever the cells argument says: edit, spin, edit, spin,
  // then the unit over two. Both spins run to 99 for every unit; the tighter limit for h and m is
  // applied at commit.
  if (const int slot = TimeSlot(type, param); slot != 0 && InRange(type, kTypeDPR, kTypeMFS)) {
    Control e1{Control::kEdit, kEditorEdit1, 0, 1, Digits(High(b, slot)), 0, 0, 0, 0, limit, {}, false};
    Control s1{Control::kSpin, kEditorSpin1, 1, 1, {}, 0, 0, 99, kEditorEdit1, 0, {}, false};
    Control e2{Control::kEdit, kEditorEdit2, 2, 1, Digits(Low(b, slot)), 0, 0, 0, 0, limit, {}, false};
    Control s2{Control::kSpin, kEditorSpin2, 3, 1, {}, 0, 0, 99, kEditorEdit2, 0, {}, false};
    out = {e1, s1, e2, s2, Combo({u"h", u"m", u"s"}, Base(b, slot), 4, 2)};
    return out;
  }
  if (type == kTypeWT) {
    auto* t = DYNAMIC_DOWNCAST(CBlockTime, &b);
    // The type number alone does not prove the class, so a failed downcast yields an empty
    // description.
    if (t == nullptr) return out;
    const int cam = Cam(kind);
    if (IsWeeklyDays(param)) {
      static const char16_t* const kDays[7] = {u"M", u"T", u"W", u"T", u"F", u"S", u"S"};
      // Boxes run from Monday to Sunday while the stored days start with Sunday, hence (i + 1) %
      // 7: box 0 reads day 1 and box 6 reads day 0. The letter and its box share a cell. All
      // letters carry the same id, so only the boxes can be told apart by id.
      for (int i = 0; i < 7; ++i) {
        Control label{Control::kLabel, kEditorLabel, i, 1, kDays[i], 0, 0, 0, 0, 0, {}, false};
        Control check{Control::kCheck,
                      kEditorFirstCheck + i,
                      i,
                      1,
                      {},
                      t->m_nCamDays[cam][(i + 1) % 7] ? 1 : 0,
                      0,
                      0,
                      0,
                      0,
                      {},
                      false};
        out.push_back(label);
        out.push_back(check);
      }
      return out;
    }
    const bool on = IsWeeklyOn(param);
    const int* time = on ? t->m_nCamOn[cam] : t->m_nCamOff[cam];
    // A ticked box means the time is unset. The edits and spins are then disabled but still show
    // the stored hour and minute.
    const bool disabled = (on ? t->m_bCamOnUnset[cam] : t->m_bCamOffUnset[cam]) != 0;
    out.push_back({Control::kCheck, kEditorFirstCheck, 0, 1, {}, disabled ? 1 : 0, 0, 0, 0, 0, {}, false});
    out.push_back({Control::kEdit, kEditorEdit1, 1, 1, Digits(time[0]), 0, 0, 0, 0, 2, {}, disabled});
    out.push_back({Control::kSpin, kEditorSpin1, 2, 1, {}, 0, 0, 99, kEditorEdit1, 0, {}, disabled});
    out.push_back({Control::kEdit, kEditorEdit2, 3, 1, Digits(time[1]), 0, 0, 0, 0, 2, {}, disabled});
    out.push_back({Control::kSpin, kEditorSpin2, 4, 1, {}, 0, 0, 99, kEditorEdit2, 0, {}, disabled});
    return out;
  }
  if (type == kTypeYT && (param == 35 || param == 36)) {
    // The on date lives in parameters 10 (month) and 9 (day), the off date in 15 and 14. The day
    // spin always reaches 31; the length of the month is checked at commit.
    const bool on = param == 35;
    out.push_back({Control::kEdit,
                   kEditorMonth,
                   0,
                   1,
                   Digits(on ? b.m_nParam10 : b.m_nParam15),
                   0,
                   0,
                   0,
                   0,
                   limit,
                   {},
                   false});
    out.push_back({Control::kSpin, kEditorMonthSpin, 1, 1, {}, 0, 1, 12, kEditorMonth, 0, {}, false});
    out.push_back({Control::kEdit,
                   kEditorDay,
                   2,
                   1,
                   Digits(on ? b.m_nParam9 : b.m_nParam14),
                   0,
                   0,
                   0,
                   0,
                   limit,
                   {},
                   false});
    out.push_back({Control::kSpin, kEditorDaySpin, 3, 1, {}, 0, 1, 31, kEditorDay, 0, {}, false});
    return out;
  }
  // Null for a block of another class, so the threshold branch tests it before use.
  auto* analog = DYNAMIC_DOWNCAST(CBlockAnalog, &b);
  switch (type) {
    case kTypeCOUNTER: {
      // The current value is held as a double and loses any fraction for display; the other
      // parameters are plain integers.
      const int value = param == 16   ? static_cast<int>(b.m_dValue)
                        : param == 17 ? b.m_nParam10
                                      : b.m_nParam15;
      NumberControls(&out, Control::kEdit, value, limitLong, 0, 99, cells);
      return out;
    }
    case kTypeHCOUNTER:
      if (param == 19) NumberControls(&out, Control::kEdit, b.m_nParam10, limit, 0, 99, cells);
      return out;
    case kTypeTHTRG:
      if (param == 37 || param == 38)
        NumberControls(&out, Control::kEdit, param == 37 ? b.m_nParam10 : b.m_nParam9, limit, 0, 99, cells);
      return out;
    case kTypeACOMP:
    case kTypeATHTRG:
    case kTypeAWDOG:
    case kTypeADTRG:
      if (analog && (param == 24 || param == 25 || param == 31)) {
        NumberControls(&out, Control::kIntegerEdit,
                       param == 24 ? analog->m_nThreshold1 : analog->m_nThreshold2, limit, b.m_nMinValue,
                       b.m_nMaxValue, cells);
        // out[0] is the edit that NumberControls has just added; it opens blank here instead of
        // showing the second threshold.
        if (type == kTypeADTRG && param == 25) out[0].text.Empty();
      }
      return out;
    case kTypeAMATH:
      if (param >= 71 && param <= 74) {
        // The fields are not evenly spaced, so a table maps them: parameter 73 gives index 2 and
        // thus m_nParam20. The commit has the same table in the same order.
        const int values[4] = {b.m_nParam10, b.m_nParam15, b.m_nParam20, b.m_nParam22};
        NumberControls(&out, Control::kEdit, values[param - 71], limit, 0, 99, cells);
      }
      return out;
    case kTypeACMXIV:
    case kTypeARRMXIV:
      if (type == kTypeACMXIV || param == 95) {
        out.push_back(Combo({u"Maximum", u"Minimum", u"Average"}, b.m_nParam10, 0, cells));
      } else if (param == 121) {
        out.push_back({Control::kEdit,
                       kEditorEdit1,
                       0,
                       std::max(1, cells - 1),
                       FormatString(u"%u", static_cast<unsigned>(b.m_nParam15)),
                       0,
                       0,
                       0,
                       0,
                       limit,
                       {},
                       false});
      }
      return out;
    case kTypeENCODER:
      if (param == 130) {
        out.push_back(Combo({u"I0&I1", u"I2&I3"}, b.m_nParam20, 0, cells));
      } else if (param == 144 || param == 140 || param == 141 || param == 142) {
        const int value = param == 144   ? static_cast<int>(b.m_dValue)
                          : param == 140 ? b.m_nParam8
                          : param == 141 ? b.m_nParam10
                                         : b.m_nParam15;
        // The limit comes from the minimum because the text may carry a minus sign: -999999 needs
        // 7 characters, 999999 only 6.
        NumberControls(&out, Control::kIntegerEdit, value, limitMin, b.m_nMinValue, b.m_nMaxValue, cells);
      }
      return out;
    case kTypeSMC:
    case kTypeSMCE:
    case kTypePTO:
    case kTypePTOE: {
      // Parameters 126 and 138 select m_nParam15, the others m_nParam20; the commit repeats this
      // test and has to agree with it. This edit has no spin, so the last cell stays uncovered
      // when there is more than one.
      const bool second = param == 126 || param == 138;
      out.push_back({Control::kEdit,
                     kEditorEdit1,
                     0,
                     std::max(1, cells - 1),
                     Digits(second ? b.m_nParam15 : b.m_nParam20),
                     0,
                     0,
                     0,
                     0,
                     limit,
                     {},
                     false});
      return out;
    }
    case kTypeFIX:
    case kTypeROUND:
      // The item texts equal their indexes, so the stored selection is also the number shown.
      out.push_back(Combo({u"0", u"1", u"2", u"3", u"4", u"5"}, b.m_nParam11, 0, cells));
      return out;
    default:
      break;
  }
  if (type == kTypeLOG && param == 122) {
    // The stored index names the base: 0 is e, 1 is 2 and 2 is 10.
    out.push_back(Combo({u"e", u"2", u"10"}, b.m_nParam11, 0, cells));
    return out;
  }
  if ((type == kTypeLOG || type == kTypeSQRT || type == kTypePOW2 || type == kTypeEXP ||
       InRange(type, kTypeSIN, kTypeQUAD)) &&
      param == 123) {
    // The value is shown with two decimals, so 2.5 opens as 2.50. A text limit of 0 leaves the
    // length of the entry free.
    Control e{Control::kRealEdit,
              kEditorEdit1,
              0,
              std::max(1, cells - 1),
              FormatString(u"%.2f", b.m_dParam),
              0,
              0,
              0,
              0,
              0,
              {},
              false};
    // The real number's spin has an id of its own but steps the ordinary first edit.
    Control s{Control::kSpin, kEditorRealSpin, std::max(0, cells - 1), 1, {}, 0,
              b.m_nMinValue,  b.m_nMaxValue,   kEditorEdit1,           0, {}, false};
    out = {e, s};
    return out;
  }
  if (InRange(type, kTypeROL, kTypeSHR) || type == kTypeRAND || type == kTypeWORD2BIT) {
    NumberControls(&out, Control::kEdit, b.m_nParam10, limitLong, b.m_nMinValue, b.m_nMaxValue, cells);
  } else if (type == kTypeMOD || type == kTypeREM) {
    NumberControls(&out, Control::kIntegerEdit, b.m_nParam10, limitMin, b.m_nMinValue, b.m_nMaxValue, cells);
  } else if (type == kTypeANDM || type == kTypeORM || InRange(type, kTypeNANDM, kTypeXORM)) {
    // The mask appears as upper-case digits without a prefix. The limit is the digit count of the
    // maximum cut to 16 bits, so 0xFFFF allows 4 characters.
    out.push_back({Control::kHexEdit,
                   kEditorEdit1,
                   0,
                   std::max(1, cells - 1),
                   FormatString(u"%X", static_cast<unsigned>(b.m_nParam10)),
                   0,
                   0,
                   0,
                   0,
                   FormatString(u"%X", static_cast<unsigned>(b.m_nMaxValue & 0xFFFF)).GetLength(),
                   {},
                   false});
  }
  return out;
}

bool CommitElementEditor(CBlockObj& b, int param, int kind, const ElementEditorValues& v, CViewContext* view,
                         CString* message) {
  CString dummy;
  // A caller may pass null for the message; the checks then write into a local text and need no
  // test of their own.
  if (message == nullptr) message = &dummy;
  message->Empty();
  const int type = b.m_nType;

  if (const int slot = TimeSlot(type, param); slot != 0 && InRange(type, kTypeDPR, kTypeMFS)) {
    int high = 0, low = 0;
    const int base = Choice(v, kEditorCombo, Base(b, slot));
    // The second field's limit follows the unit chosen in the same commit, not the stored one: 75
    // passes with s (index 2) but is refused with h or m, which stop at 59.
    const int lowMax = base == 2 ? 99 : 59;
    // Both fields are checked before either is stored, so a bad second field cannot leave half a
    // preset behind.
    if (!Range(v, kEditorEdit1, 0, 99, Between(0, 99), &high, message)) return false;
    if (!Range(v, kEditorEdit2, 0, lowMax, Between(0, lowMax), &low, message)) return false;
    if (High(b, slot) != high) High(b, slot) = high;
    if (Low(b, slot) != low) Low(b, slot) = low;
    if (Base(b, slot) != base) Base(b, slot) = base;
    auto* t = DYNAMIC_DOWNCAST(CBlockTime, &b);
    // While the block is not timing, its current value follows the new preset; during a run it is
    // left alone. The types named here never get this update, and a unit outside 0 to 2 gives 0.
    if (!InRange(type, kTypeDPR, kTypeDDR) && type != kTypePLR && type != kTypeRG && t && !t->m_bTiming) {
      b.m_dValue = base >= 0 && base <= 2 ? TimePresetMs(high, low, base) : 0;
    }
    return true;
  }
  if (type == kTypeWT) {
    auto* t = DYNAMIC_DOWNCAST(CBlockTime, &b);
    // Fails with an empty message, so a false result does not always come with a text to show.
    if (t == nullptr) return false;
    const int cam = Cam(kind);
    if (IsWeeklyDays(param)) {
      // Uses the same rotation as the description: the last box, Sunday, writes day 0. A box
      // missing from the values counts as clear.
      for (int i = 0; i < 7; ++i) t->m_nCamDays[cam][(i + 1) % 7] = Choice(v, kEditorFirstCheck + i) ? 1 : 0;
      return true;
    }
    const bool on = IsWeeklyOn(param);
    const int disabled = Choice(v, kEditorFirstCheck) ? 1 : 0;
    // Starts from the stored time, because with the disabled box ticked the edits are not read and
    // the old hour and minute are written back unchanged.
    int hour = on ? t->m_nCamOn[cam][0] : t->m_nCamOff[cam][0];
    int minute = on ? t->m_nCamOn[cam][1] : t->m_nCamOff[cam][1];
    if (!disabled) {
      if (!Range(v, kEditorEdit1, 0, 23, Between(0, 23), &hour, message)) return false;
      if (!Range(v, kEditorEdit2, 0, 59, Between(0, 59), &minute, message)) return false;
    }
    int* time = on ? t->m_nCamOn[cam] : t->m_nCamOff[cam];
    (on ? t->m_bCamOnUnset[cam] : t->m_bCamOffUnset[cam]) = disabled;
    time[0] = hour, time[1] = minute;
    return true;
  }
  if (type == kTypeYT && (param == 35 || param == 36)) {
    long long month = 0, day = 0;
    // The loaded text is used as a format with the two bounds, so it has to keep two integer
    // placeholders.
    const CString format = LoadString(632);
    if (!ReadInt(v, kEditorMonth, &month) || month < 1 || month > 12) {
      message->Format(format.GetString(), 1, 12);
      return false;
    }
    // Depends on a month that has already been checked. Month 4 gives 30, so day 31 is refused
    // with the range 1 to 30; February takes 29 whatever the year.
    int last = 31;
    if (month == 4 || month == 6 || month == 9 || month == 11) last = 30;
    if (month == 2) last = 29;
    if (!ReadInt(v, kEditorDay, &day) || day < 1 || day > last) {
      message->Format(format.GetString(), 1, last);
      return false;
    }
    (param == 35 ? b.m_nParam10 : b.m_nParam15) = static_cast<int>(month);
    (param == 35 ? b.m_nParam9 : b.m_nParam14) = static_cast<int>(day);
    return true;
  }

  int n = 0;
  auto* analog = DYNAMIC_DOWNCAST(CBlockAnalog, &b);
  switch (type) {
    case kTypeCOUNTER:
      // One range serves every counter parameter, and it reaches far beyond the 0 to 99 of the
      // spin.
      if (!Range(v, kEditorEdit1, 0, 999999, Between(0, 999999), &n, message)) return false;
      if (param == 16) {
        b.m_dValue = n;
        // Only a change of the current value is passed on to the view, which may be null.
        if (view) view->ShowCurrentParameterValue(&b);
      } else if (param == 17) {
        b.m_nParam10 = n;
      } else if (param == 18) {
        b.m_nParam15 = n;
      }
      return true;
    case kTypeHCOUNTER: {
      if (param != 19) return true;
      if (!Range(v, kEditorEdit1, 0, 1023, Between(0, 1023), &n, message)) return false;
      b.m_nParam10 = n;
      // Finds the time left until the next multiple of the interval. With mi 10 and ot 4 it is 6;
      // with ot 25 it is 10 - 25 % 10 = 5. When ot is an exact multiple, such as 10 or 20, a full
      // interval of 10 is left.
      const int mi = b.m_nParam10, ot = b.m_nParam15;
      int hours = 0;  // an interval of 0 leaves no time to go
      if (mi == ot) {
        hours = mi;
      } else if (mi > ot) {
        // The last branch tests mi against 0 before the modulo, which would otherwise divide by
        // zero.
        hours = mi - ot;
      } else if (mi != 0) {
        hours = mi - ot % mi;
      }
      // The remaining time is kept in sixtieths of the interval's unit: 5 becomes 300.
      if (auto* h = DYNAMIC_DOWNCAST(CBlockHCOUNTER, &b)) h->m_nRemaining = 60 * hours;
      return true;
    }
    case kTypeTHTRG:
      if (!Range(v, kEditorEdit1, 0, 9999, Between(0, 9999), &n, message)) return false;
      (param == 37 ? b.m_nParam10 : b.m_nParam9) = n;
      return true;
    case kTypeACOMP:
    case kTypeATHTRG:
    case kTypeAWDOG:
    case kTypeADTRG:
      if (analog == nullptr) return false;
      if (!Range(v, kEditorEdit1, -20000, 20000, Between(-20000, 20000), &n, message)) return false;
      (param == 24 ? analog->m_nThreshold1 : analog->m_nThreshold2) = n;
      // The new threshold is already in the block at this point, so the view shows the updated
      // state.
      if (type == kTypeADTRG && view) view->ShowCurrentParameterValue(&b);
      return true;
    case kTypeAMATH: {
      if (param < 71 || param > 74) return true;
      if (!Range(v, kEditorEdit1, -32768, 32767, Between(-32768, 32767), &n, message)) return false;
      // Pointers in the order of the value table in DescribeElementEditor; the test above keeps
      // the index within 0 to 3.
      int* slots[4] = {&b.m_nParam10, &b.m_nParam15, &b.m_nParam20, &b.m_nParam22};
      *slots[param - 71] = n;
      return true;
    }
    case kTypeRAND:
      if (!Range(v, kEditorEdit1, 1, 32767, Between(1, 32767), &n, message)) return false;
      b.m_nParam10 = n;
      return true;
    case kTypeMOD:
    case kTypeREM:
      // Range checks only the two ends, so 0 needs a test of its own. The message is set again in
      // the body because Range writes none when it accepts the 0.
      if (!Range(v, kEditorEdit1, -32767, 32767,
                 TableText(u"Please enter an integer between -32767 and 32767 and <> 0"), &n, message) ||
          n == 0) {
        *message = TableText(u"Please enter an integer between -32767 and 32767 and <> 0").Shown();
        return false;
      }
      b.m_nParam10 = n;
      return true;
    case kTypeARRMXIV:
    case kTypeACMXIV:
      if (type == kTypeACMXIV || param == 95) {
        const int mode = Choice(v, kEditorCombo, b.m_nParam10);
        if (mode != b.m_nParam10) b.m_nParam10 = mode;
        return true;
      }
      if (!Range(v, kEditorEdit1, 1, 32, Between(1, 32), &n, message)) return false;
      if (n != b.m_nParam15) b.m_nParam15 = n;
      return true;
    case kTypeENCODER:
      if (param == 130) {
        const int source = Choice(v, kEditorCombo, b.m_nParam20);
        if (source != b.m_nParam20) b.m_nParam20 = source;
        return true;
      }
      // The four integer parameters share this range; only the current value, 144, is also
      // reported to the view.
      if (!Range(v, kEditorEdit1, -999999, 999999, Between(-999999, 999999), &n, message)) return false;
      if (param == 144) {
        b.m_dValue = n;
        if (view) view->ShowCurrentParameterValue(&b);
      } else if (param == 141) {
        b.m_nParam10 = n;
      } else if (param == 142) {
        b.m_nParam15 = n;
      } else if (param == 140) {
        b.m_nParam8 = n;
      }
      return true;
    case kTypeSMC:
    case kTypeSMCE:
    case kTypePTO:
    case kTypePTOE: {
      if (!Range(v, kEditorEdit1, 0, 99999999, Between(0, 99999999), &n, message)) return false;
      // A reference, so that the comparison and the write below act on the field itself.
      int& slot = (param == 126 || param == 138) ? b.m_nParam15 : b.m_nParam20;
      if (slot != n) slot = n;
      return true;
    }
    case kTypeFIX:
    case kTypeROUND: {
      const int sel = Choice(v, kEditorCombo, b.m_nParam11);
      if (sel != b.m_nParam11) b.m_nParam11 = sel;
      return true;
    }
    default:
      break;
  }
  if (type == kTypeLOG && param == 122) {
    const int sel = Choice(v, kEditorCombo, b.m_nParam11);
    if (sel != b.m_nParam11) b.m_nParam11 = sel;
    return true;
  }
  // Looks at the parameter number alone, so it has to stay below the switch: kTypeMOD, for one,
  // ignores the number and has already returned with its integer.
  if (param == 123) {
    const auto it = v.texts.find(kEditorEdit1);
    const std::string s = it == v.texts.end() ? std::string() : CString(it->second).Trim().ToUtf8();
    char* end = nullptr;
    const double d = s.empty() ? NAN : std::strtod(s.c_str(), &end);
    // The empty test comes first because end is still null then. The range is written as a negated
    // "inside" test so that NaN fails too: strtod accepts "nan", and a test for d < -10000 or d >
    // 10000 would let it pass.
    if (s.empty() || end == s.c_str() || *end != '\0' || !(d >= -10000 && d <= 10000)) {
      *message = TableText(u"Please enter an number between -10000 and 10000").Shown();
      return false;
    }
    b.m_dParam = d;
    return true;
  }
  if (InRange(type, kTypeROL, kTypeSHR) || type == kTypeWORD2BIT) {
    // The shift and rotate types need at least 1, while kTypeWORD2BIT also accepts 0.
    const int lo = type == kTypeWORD2BIT ? 0 : 1;
    if (!Range(v, kEditorEdit1, lo, 15, Between(lo, 15), &n, message)) return false;
    b.m_nParam10 = n;
    return true;
  }
  if (type == kTypeANDM || type == kTypeORM || InRange(type, kTypeNANDM, kTypeXORM)) {
    const auto it = v.texts.find(kEditorEdit1);
    CString hex = it == v.texts.end() ? CString() : it->second;
    // Upper case first, so that the loop has to know only A to F. The text is not trimmed, and a
    // blank or an "0x" prefix makes it fail.
    hex.MakeUpper();
    unsigned value = 0;
    bool ok = !hex.IsEmpty();
    for (int i = 0; ok && i < hex.GetLength(); ++i) {
      const char16_t c = hex[i];
      if (c >= u'0' && c <= u'9') {
        // Each digit shifts the earlier ones up by four bits: "1F" gives 1, then 1 * 16 + 15 = 31.
        value = value * 16 + (c - u'0');
      } else if (c >= u'A' && c <= u'F') {
        value = value * 16 + (c - u'A' + 10);
      } else {
        ok = false;
      }
      // Keeps the running value to 20 bits, so the next multiplication cannot overflow however
      // long the text is.
      value &= 0xFFFFF;
    }
    if (!ok) {
      *message = TableText(u"Please enter an Hexadecimal number  between 0x0000 and 0xFFFF").Shown();
      return false;
    }
    b.m_nParam10 = static_cast<int>(value & 0xFFFF);
    return true;
  }
  // A combination that no branch handles counts as success, with nothing written and an empty
  // message.
  return true;
}
