/*
 * Filters what is typed or set in a numeric field down to a legal number and turns that text into
 * values and back. CorrectedText is the central filter: Revalidate runs it after edits, and
 * SetValue-style texts reach it through ValueText. OnChar and OnDelete work on text that has
 * already been corrected, so they can rely on a sign standing at index 0. OnKillFocus applies the
 * flag-driven padding, trimming and clamping once editing ends. The checks on values go through
 * ExtractNumber, which swaps the locale's characters for '-' and '.' before parsing.
 */
#include "controls/numeric_behavior.h"

#include <langinfo.h>
#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/composed_text.h"

namespace {

// Accepts ASCII digits only, so digits of other scripts are dropped like letters.
bool IsDigit(char16_t ch) {
  return ch >= u'0' && ch <= u'9';
}

// The first character of a UTF-8 text when it is one BMP character; 0 otherwise.
char16_t SingleChar(const char* utf8) {
  if (!utf8 || !*utf8) return 0;
  const CString s = CString::FromUtf8(utf8);
  return s.GetLength() == 1 ? s[0] : 0;
}

// Uses a locale object of its own, so the program's global locale stays as it is. A symbol that is
// missing or longer than one character leaves the default in place.
NumericSymbols ReadUserSymbols() {
  char16_t decimal = u'.';
  char16_t group = u',';
  if (locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr))) {
    if (char16_t c = SingleChar(nl_langinfo_l(RADIXCHAR, loc))) decimal = c;
    if (char16_t c = SingleChar(nl_langinfo_l(THOUSEP, loc))) group = c;
    // The strings from nl_langinfo_l belong to loc, so both characters must be taken out before it
    // is freed.
    freelocale(loc);
  }
  // The two symbols can still collide here: a locale with a decimal comma and no usable group
  // separator leaves ',' in both, and MakeNumericSymbols then turns the group into '.'.
  return MakeNumericSymbols(u'-', decimal, group);
}

}  // namespace

NumericSymbols MakeNumericSymbols(char16_t negative, char16_t decimal, char16_t group) {
  if (group == decimal) group = decimal == u',' ? u'.' : u',';
  return {negative, decimal, group};
}

const NumericSymbols& UserNumericSymbols() {
  // Initialised on the first call and kept for the life of the program, so the returned reference
  // stays valid and later locale changes are not seen.
  static const NumericSymbols symbols = ReadUserSymbols();
  return symbols;
}

void PadWithZeros(CString& text, int position, int count) {
  if (count <= 0) return;
  // Any position outside the text, not just -1, means the end.
  if (position < 0 || position > text.GetLength()) position = text.GetLength();
  text.Insert(position, CString(u'0', count));
}

CNumericBehavior::CNumericBehavior(int maxWholeDigits, int maxDecimalPlaces, const NumericSymbols& symbols)
    : m_maxWhole(maxWholeDigits < 0 ? -maxWholeDigits : maxWholeDigits),
      m_maxDecimal(maxDecimalPlaces < 0 ? 0 : maxDecimalPlaces),
      m_symbols(MakeNumericSymbols(symbols.negative, symbols.decimal, symbols.group)) {
  // The magnitude is already stored by the initialiser list; the sign of the argument survives
  // only as this flag.
  if (maxWholeDigits < 0) ModifyFlags(EDIT_NO_NEGATIVE, 0);
}

bool CNumericBehavior::SetMaxWholeDigits(int n) {
  const bool allow = n >= 0;
  const int count = allow ? n : -n;
  // Both parts are compared because going from 5 to -5 keeps the count but still changes what the
  // field accepts.
  if (count == m_maxWhole && allow == NegativesAllowed()) return false;
  m_maxWhole = count;
  AllowNegative(allow);
  return true;
}

bool CNumericBehavior::SetMaxDecimalPlaces(int n) {
  if (n < 0) n = 0;
  if (n == m_maxDecimal) return false;
  m_maxDecimal = n;
  return true;
}

void CNumericBehavior::SetRange(double minimum, double maximum) {
  // The bounds are stored as given and are not put in order. The current text is not touched here;
  // the caller has to re-validate it.
  m_minimum = minimum;
  m_maximum = maximum;
}

CString CNumericBehavior::CorrectedText(const CString& text, bool revalidating) const {
  CString result;
  bool negative = false;
  int decimalPos = -1;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char16_t ch = text[i];
    // Length so far without the sign, which is held back until the end. The digit limits and
    // decimalPos therefore never have to allow for it.
    const int count = result.GetLength();
    if (ch == m_symbols.negative && NegativesAllowed()) {
      negative = true;
    } else if (IsDigit(ch) && decimalPos < 0) {
      // Surplus whole digits are skipped rather than ending the scan, so a later decimal point is
      // still found: with 3 whole digits "12345.6" becomes "123.6".
      if (count != m_maxWhole) result += ch;
    } else if (IsDigit(ch)) {
      // The point itself takes one place. With 2 decimals and the point at index 2, "12.345" stops
      // at the '5', where count is 5 and the limit 4.
      if (count > decimalPos + m_maxDecimal) break;
      result += ch;
    } else if (ch == m_symbols.decimal && decimalPos < 0) {
      if (m_maxDecimal == 0) break;
      decimalPos = count;
      result += ch;
    }
  }
  const UINT flags = GetFlags();
  // An empty result is never padded, so a cleared field or a lone sign stays as it is.
  if (m_maxDecimal > 0 && !result.IsEmpty() &&
      ((flags & EDIT_ALWAYS_PAD_DECIMALS) || ((flags & EDIT_PAD_DECIMALS_EXCEPT_TYPING) && !revalidating))) {
    if (decimalPos < 0) {
      decimalPos = result.GetLength();
      result += m_symbols.decimal;
    }
    // Counts the decimals already there: "1.5" with 3 places has 3 - 1 - 1 = 1, so two zeros are
    // added.
    PadWithZeros(result, -1, m_maxDecimal - (result.GetLength() - decimalPos - 1));
  }
  if (negative) result.Insert(0, m_symbols.negative);
  return result;
}

void CNumericBehavior::Revalidate(EditState& state) const {
  const CString corrected = CorrectedText(state.text, true);
  if (corrected == state.text) return;
  // The selection is saved before the text is replaced and applied again afterwards, so that the
  // caret stays at its index although the text may have become shorter or longer.
  const int s = state.start;
  const int e = state.end;
  state.text = corrected;
  state.SetSel(s, e);
}

CharOutcome CNumericBehavior::OnChar(EditState& state, char16_t ch) const {
  // Start and end are read only after this call, so all index arithmetic below uses the selection
  // as SetSel leaves it.
  state.SetSel(state.start, state.end);
  const int start = state.start;
  const int end = state.end;
  const CString number = ExtractNumber(state.text, false);
  const int decimalInText = state.text.Find(m_symbols.decimal);
  const int decimalInNumber = number.Find(m_symbols.decimal);
  const bool negative = !number.IsEmpty() && number[0] == m_symbols.negative;

  // With the caret past the start, the sign key toggles the sign without moving the caret relative
  // to the digits: "12" with the caret at 2 becomes "-12" with the caret at 3, and a second press
  // restores it.
  if (ch == m_symbols.negative && NegativesAllowed()) {
    if (start == 0) {
      if (negative) {
        Overwrite(state, CString(ch));
      } else {
        state.ReplaceSel(CString(ch));
      }
    } else if (negative) {
      state.text.Delete(0);
      state.SetSel(start - 1, end - 1);
    } else {
      state.text.Insert(0, ch);
      state.SetSel(start + 1, end + 1);
    }
    return CharOutcome::kDone;
  }

  if (ch == m_symbols.decimal && m_maxDecimal > 0) {
    // A new point is accepted when there is none or when the selection replaces the old one.
    // Otherwise the key just moves the caret behind the existing point.
    if (decimalInText < 0 || (start <= decimalInText && decimalInText < end)) {
      state.ReplaceSel(CString(ch));
      // A point put in the middle can leave too many decimals: "1234" split after the 1 with 2
      // places gives "1.234", cut to "1.23".
      Revalidate(state);
    } else {
      state.SetCaret(decimalInText + 1);
    }
    return CharOutcome::kDone;
  }

  if (IsDigit(ch)) {
    if (decimalInText >= 0 && start > decimalInText) {
      const int decimals = number.GetLength() - decimalInNumber - 1;
      // While places are free the digit is inserted; once they are full it overwrites. For "1.25"
      // with 2 places, carets 2 and 3 overwrite and caret 4 ignores the digit.
      if (decimals < m_maxDecimal) {
        state.ReplaceSel(CString(ch));
      } else if (start <= decimalInText + m_maxDecimal) {
        Overwrite(state, CString(ch));
      }
      return CharOutcome::kDone;
    }
    // The number's length includes its sign, so the limit has to grow by one to match.
    const int limit = m_maxWhole + (negative ? 1 : 0);
    const int wholeLength = decimalInNumber >= 0 ? decimalInNumber : number.GetLength();
    // The caret stands behind a full whole part. With the flag set, typing 4 after "123" writes
    // the point and the digit together, giving "123.4"; without it the digit is ignored.
    if (start == limit) {
      if ((GetFlags() & EDIT_DIGIT_ENTERS_POINT) && m_maxDecimal > 0) {
        Overwrite(state, CString(m_symbols.decimal) + ch);
      }
    } else if (wholeLength >= limit) {
      Overwrite(state, CString(ch));
    } else {
      state.ReplaceSel(CString(ch));
      // Replacing a selection that covers the point joins both halves. With 3 whole digits, typing
      // 5 over the point of "12.34" gives "12534", which is cut to "125".
      Revalidate(state);
    }
    return CharOutcome::kDone;
  }

  if (IsPrintableChar(ch)) return CharOutcome::kDone;
  if (ch == u'\b') {
    state.Backspace();
    // Deleting the point likewise turns decimals into whole digits, which may then exceed the
    // limit.
    Revalidate(state);
    return CharOutcome::kDone;
  }
  return CharOutcome::kDefaultRevalidate;
}

void CNumericBehavior::OnDelete(EditState& state) const {
  state.SetSel(state.start, state.end);
  // Must be read before Delete, which changes both the text length and the selection.
  const bool atEnd = state.end == state.text.GetLength();
  const int start = state.start;
  state.Delete();
  Revalidate(state);
  if (atEnd) state.SetCaret(start);
}

KillFocusOutcome CNumericBehavior::OnKillFocus(EditState& state) const {
  KillFocusOutcome outcome;
  const UINT flags = GetFlags();
  const CString number = ExtractNumber(state.text, false);
  CString s = number;
  const char16_t sign = m_symbols.negative;
  if ((flags & EDIT_TRIM_LEADING_ZEROS) && !s.IsEmpty()) {
    const bool negative = s[0] == sign;
    if (negative) s.Delete(0);
    // All zeros may go, also the one before the point, so one is put back where needed: "000"
    // becomes "0" and "-00.5" becomes "-0.5".
    s.TrimLeft(u'0');
    if (s.IsEmpty() || s[0] == m_symbols.decimal) s.Insert(0, u'0');
    if (negative) s.Insert(0, sign);
  } else if (!(flags & 0x0FFF) || (s.IsEmpty() && (flags & EDIT_EMPTY_STAYS))) {
    return outcome;
  }
  if ((flags & EDIT_PAD_DECIMAL_ZEROS) && m_maxDecimal > 0) {
    int point = s.Find(m_symbols.decimal);
    if (point < 0) {
      // Gives the point a whole digit to follow, so an empty field with 2 places becomes "0.00".
      if (s.IsEmpty() || s == CString(sign)) s = u"0";
      point = s.GetLength();
      s += m_symbols.decimal;
    }
    PadWithZeros(s, -1, m_maxDecimal - (s.GetLength() - point - 1));
  }
  if ((flags & EDIT_PAD_WHOLE_ZEROS) && m_maxWhole > 0) {
    const int signLength = !s.IsEmpty() && s[0] == sign ? 1 : 0;
    const int point = s.Find(m_symbols.decimal);
    const int whole = (point < 0 ? s.GetLength() : point) - signLength;
    // Zeros go between the sign and the digits: "-5.2" with 3 whole digits has one, so two are
    // inserted at index 1, giving "-005.2".
    PadWithZeros(s, s.IsEmpty() ? -1 : signLength, m_maxWhole - whole);
  }
  if (s != number) {
    const int start = state.start;
    const int end = state.end;
    state.text = GetCorrectedText(s);
    state.SetSel(start, end);
  }
  // Tests s after padding, so a field that padding has filled is handled by the range check
  // instead.
  if (s.IsEmpty()) {
    outcome.beep = (flags & EDIT_BEEP_EMPTY) != 0;
    // An empty text reads as 0, so this changes nothing when 0 is within the range; with a range
    // of 5 to 10 it writes 5.
    if (flags & EDIT_CLAMP_EMPTY) ClampToRange(state);
    outcome.show_error = (flags & EDIT_REFOCUS_EMPTY) && (flags & EDIT_MESSAGE_EMPTY);
    outcome.refocus = (flags & EDIT_REFOCUS_EMPTY) != 0;
  } else if (!IsValueInRange(state.text)) {
    outcome.beep = (flags & EDIT_BEEP_OUT_OF_RANGE) != 0;
    if (flags & EDIT_CLAMP_OUT_OF_RANGE) ClampToRange(state);
    outcome.show_error = (flags & EDIT_REFOCUS_OUT_OF_RANGE) && (flags & EDIT_MESSAGE_OUT_OF_RANGE);
    outcome.refocus = (flags & EDIT_REFOCUS_OUT_OF_RANGE) != 0;
  }
  return outcome;
}

void CNumericBehavior::ClampToRange(EditState& state) const {
  if (IsValueInRange(state.text)) return;
  state.text = GetCorrectedText(state.text.IsEmpty() ? CString(u" ") : state.text);
  state.SetSel(state.start, state.end);
  const double value = ParseDouble(state.text);
  if (value < m_minimum) {
    // The bound passes through ValueText and so through the same digit limits and padding as any
    // other value.
    state.SetText(ValueText(m_minimum, true));
  } else if (value > m_maximum) {
    state.SetText(ValueText(m_maximum, true));
  }
}

// Applies no digit limits and ignores whether negatives are allowed: "ab-1.2.3" gives "-1.23", the
// second point being dropped.
CString CNumericBehavior::ExtractNumber(const CString& text, bool standard) const {
  CString digits;
  bool negative = false;
  bool point = false;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char16_t ch = text[i];
    if (IsDigit(ch)) {
      digits += ch;
    } else if (ch == m_symbols.decimal && !point) {
      point = true;
      digits += standard ? u'.' : ch;
    } else if (ch == m_symbols.negative) {
      negative = true;
    }
  }
  if (negative) digits.Insert(0, standard ? u'-' : m_symbols.negative);
  return digits;
}

CString CNumericBehavior::FormatNumber(double value, bool trim) const {
  // Large enough for the longest double in this format: a sign, 309 whole digits, the point and 6
  // decimals.
  char buffer[400];
  const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  CString text = ec == std::errc() ? CString(std::string(buffer, ptr)) : CString(u"0");
  if (m_symbols.decimal != u'.') text.Replace(u'.', m_symbols.decimal);
  if (trim) {
    // The six decimals guarantee a point that stops this trim, so the zeros of 10.000000 go only
    // as far as "10." and the 10 survives.
    text.TrimRight(u'0');
    text.TrimRight(m_symbols.decimal);
  }
  return text;
}

double CNumericBehavior::ParseDouble(const CString& text) const {
  const std::string s = ExtractNumber(text, true).ToUtf8();
  double value = 0;
  // from_chars ignores the locale and expects '-' and '.', hence the standard form of
  // ExtractNumber.
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // A number too large for a double becomes infinite, so it still compares as beyond the bounds
  // instead of reading as 0.
  if (ec == std::errc::result_out_of_range) {
    return s.starts_with('-') ? -std::numeric_limits<double>::infinity()
                              : std::numeric_limits<double>::infinity();
  }
  return ec == std::errc() ? value : 0.0;
}

int CNumericBehavior::ParseInt(const CString& text) const {
  const std::string s = ExtractNumber(text, true).ToUtf8();
  size_t i = 0;
  const bool negative = i < s.size() && s[i] == '-';
  if (negative) ++i;
  long long value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    // The cap lies above the int range and is applied at each digit, so long input cannot overflow
    // value and still ends at the int limit below.
    value = std::min<long long>(value * 10 + (s[i] - '0'), 1LL << 32);
  }
  if (negative) value = -value;
  return static_cast<int>(
      std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool CNumericBehavior::IsValueInRange(const CString& text) const {
  const double value = ParseDouble(text);
  return m_minimum <= value && value <= m_maximum;
}

CComposedText CNumericBehavior::ErrorMessageText() const {
  // A bound counts as set only strictly between the two constants, so an untouched default is
  // never printed in the message.
  const bool hasMin = m_minimum > kNoMinimum && m_minimum < kNoMaximum;
  const bool hasMax = m_maximum > kNoMinimum && m_maximum < kNoMaximum;
  if (hasMin && hasMax) {
    return TableText(u"Please specify a numeric value between %s and %s.",
                     AsIs(FormatNumber(m_minimum, true)), AsIs(FormatNumber(m_maximum, true)));
  }
  if (hasMin)
    return TableText(u"Please specify a numeric value greater than or equal to %s.",
                     AsIs(FormatNumber(m_minimum, true)));
  if (hasMax)
    return TableText(u"Please specify a numeric value less than or equal to %s.",
                     AsIs(FormatNumber(m_maximum, true)));
  return TableText(u"Please specify a valid numeric value.");
}
