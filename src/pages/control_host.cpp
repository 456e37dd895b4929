/*
 * Holds the conversions between control text and numbers, the filters for typed text and the
 * lookups in a page description. The parsers report failure through their result and leave the
 * output untouched. CControlHost builds its integer access on them and on its own text functions,
 * and SpinStepText uses them to compute the next text of a spin's edit.
 */
#include "pages/control_host.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

const ControlDesc* PageDesc::Find(int id) const {
  for (const ControlDesc& c : controls)
    if (c.id == id) return &c;
  return nullptr;
}

// A radio button with kStyleGroup opens a group that lasts until the next such button; other
// controls in between are ignored. With radios 1 (group), 2, 3 (group) and 4, asking for 2 gives 1
// and 2. An id that is no radio button comes back alone.
std::vector<int> PageDesc::RadioGroupOf(int id) const {
  std::vector<int> group;
  bool found = false;
  for (const ControlDesc& c : controls) {
    if (c.kind != ControlKind::kRadio) continue;
    if (c.style & kStyleGroup) {
      if (found) break;
      group.clear();
    }
    group.push_back(c.id);
    found = found || c.id == id;
  }
  return found ? group : std::vector<int>{id};
}

bool ParseInt(const CString& text, int* out) {
  const std::u16string& s = text.str();
  size_t i = 0;
  while (i < s.size() && (s[i] == u' ' || s[i] == u'\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
  size_t digits = 0;
  long long value = 0;
  while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
    value = value * 10 + (s[i++] - u'0');
    // Stops long before the accumulator can overflow. The extra 1 lets the digits of -2147483648
    // through; the range check after the sign rejects the positive value.
    if (value > static_cast<long long>(INT_MAX) + 1) return false;
    ++digits;
  }
  while (i < s.size() && (s[i] == u' ' || s[i] == u'\t')) ++i;
  if (digits == 0 || i != s.size()) return false;
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) return false;
  *out = static_cast<int>(value);
  return true;
}

bool ParseDecimal(const CString& text, double* out) {
  std::string ascii;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char16_t c = text[i];
    // Keeps out forms that strtod would accept, such as exponents, "inf" and leading blanks.
    if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+')) return false;
    ascii += static_cast<char>(c);
  }
  if (ascii.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(ascii.c_str(), &end);
  // Text that strtod reads only in part, such as "1-2" or "1.2.3", is refused here.
  if (!end || *end != '\0' || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

CString KeepHundredthsText(const CString& text, int whole) {
  CString kept;
  int digits = 0, decimals = 0;
  bool point = false;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char16_t ch = text[i];
    if (ch == u'-' && kept.IsEmpty()) {
      kept += ch;
    } else if (ch == u'.' && !point) {
      point = true;
      kept += ch;
    } else if (ch >= u'0' && ch <= u'9') {
      // Surplus digits are dropped, not rounded: with whole = 3, "12345.678" becomes "123.67".
      if (point ? decimals++ >= 2 : digits++ >= whole) continue;
      kept += ch;
    }
  }
  return kept;
}

CString FormatDecimal(double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 9), value);
  std::string s = buf;
  // Zeros are trimmed only behind a point, so "2.50" becomes "2.5" while "100" stays.
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  // A small negative value can round to "-0.00", which the trimming reduces to "-0".
  if (s == "-0") s = "0";
  return CString(std::u16string(s.begin(), s.end()).c_str());
}

// Returns the edit's text after delta steps, held within the range even if the bounds are given in
// reverse.
CString SpinStepText(const ControlDesc& spin, const CString& buddyText, int lower, int upper, int delta) {
  if (upper < lower) std::swap(lower, upper);
  if (spin.decimals <= 0) {
    int value = 0;
    const long long from = ParseInt(buddyText, &value) ? value : lower;
    const int step = std::max(spin.step, 1);
    long long next = from + static_cast<long long>(delta) * step;
    // Larger steps land on multiples of the step: with step 10, 23 goes up to 33 and is cut to 30,
    // or down to 13 and is cut to 10.
    if (step > 1) {
      if (delta > 0 && from < step) next = from;
      next -= next % step;
    }
    CString text;
    text.Format(u"%d", static_cast<int>(std::clamp<long long>(next, lower, upper)));
    return text;
  }
  double value = 0;
  // Unreadable text starts from 0, or from the bound nearest to it.
  if (!ParseDecimal(buddyText, &value)) value = std::clamp(0.0, double(lower), double(upper));
  // Whole units of the last place, so that repeated steps do not drift.
  const double scale = std::pow(10.0, std::min(spin.decimals, 9));
  // With one decimal, "2.5" is 25 units, and one step up gives 26, or 2.6. The spin's step field
  // plays no part here.
  const double units = std::round(value * scale) + delta;
  return FormatDecimal(std::clamp(units / scale, double(lower), double(upper)), spin.decimals);
}

// Lower-case digits are raised and other characters dropped, so "0x1f" becomes "01F".
CString KeepHexDigits(const CString& text) {
  std::u16string kept;
  for (int i = 0; i < text.GetLength(); ++i) {
    char16_t c = text[i];
    if (c >= u'a' && c <= u'f') c = static_cast<char16_t>(c - u'a' + u'A');
    if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')) kept.push_back(c);
  }
  return CString(kept.c_str());
}

// Unreadable text also gives 0, so a caller that must tell it from a real 0 has to look at ok,
// which may be null.
int CControlHost::GetInt(int id, bool* ok) const {
  int value = 0;
  const bool parsed = ParseInt(GetText(id), &value);
  if (ok) *ok = parsed;
  return parsed ? value : 0;
}

void CControlHost::SetInt(int id, int value) {
  CString text;
  text.Format(u"%d", value);
  SetText(id, text);
}

// Built on the single selection, so it gives one item at most, and an empty list without a
// selection.
std::vector<int> CControlHost::GetSelectedItems(int id) const {
  const int sel = GetCurSel(id);
  return sel >= 0 ? std::vector<int>{sel} : std::vector<int>{};
}
