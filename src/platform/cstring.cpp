// CString members, UTF-8 <-> UTF-16 conversion and printf-style formatting.
//
// Formatting never consults the process locale: integers are written with our own
// digit code and floating-point values with std::to_chars, which always uses '.'.
#include "platform/cstring.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/string_table.h"

namespace {

// This one character stands for bad input in both directions: ill-formed bytes in DecodeUtf8 and a
// lone surrogate in EncodeUtf8.
constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char32_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}
// The code point of a surrogate pair.
char32_t CodePointOfPair(char32_t high, char32_t low) {
  // Each half carries ten bits above the 0x10000 offset. For D83D DE00, (0x3D << 10) + 0x200 is
  // 0xF600, which gives U+1F600.
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// The inverse of CodePointOfPair: U+1F600 less 0x10000 is 0xF600, which splits into D83D and DE00.
// The code point must be at most 0x10FFFF; DecodeUtf8's byte ranges see to that.
void AppendCodePoint(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

// Decodes UTF-8; every maximal ill-formed subsequence becomes one U+FFFD.
std::u16string DecodeUtf8(std::string_view in) {
  std::u16string out;
  // One byte never yields more than one unit (a four-byte sequence gives two, a bad byte one), so
  // this reservation is enough for the whole result.
  out.reserve(in.size());
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  const size_t n = in.size();
  size_t i = 0;
  while (i < n) {
    unsigned char b = p[i];
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
      ++i;
      continue;
    }
    // The count of continuation bytes still to read; cp starts with the payload bits of the lead
    // byte and takes six more from each of them.
    int need = 0;
    char32_t cp = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // C0 and C1 are left out because they could only start overlong forms of ASCII, and F5 and
    // above because they would pass U+10FFFF. Those bytes, and stray continuation bytes, reach the
    // last branch.
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2, cp = b & 0x0F;
      // A second byte below A0 after E0 would spell a code point under 0x800 in three bytes, an
      // overlong form.
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;  // no encoded surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3, cp = b & 0x07;
      // F0 with a second byte below 90 would be overlong too, and F4 with one above 8F would pass
      // U+10FFFF.
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      out += kReplacement;
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < need; ++k, ++j) {
      // Past the end c is 0, a mere placeholder: the test of j against n below marks a truncated
      // sequence as ill-formed.
      unsigned char c = j < n ? p[j] : 0;
      unsigned char min = k == 0 ? lo : 0x80, max = k == 0 ? hi : 0xBF;
      if (j >= n || c < min || c > max) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    if (ok) {
      AppendCodePoint(out, cp);
    } else {
      out += kReplacement;
    }
    // After a failure j stands at the byte that did not fit, which is not consumed but decoded
    // afresh as a possible start: E4 BD 41 gives U+FFFD and then 'A'. As j is at least i + 1, the
    // loop always moves on.
    i = j;
  }
  return out;
}

// Joins surrogate pairs before encoding, so that a pair becomes one four-byte sequence instead of
// two three-byte ones. A lone surrogate has no valid UTF-8 form and is written as U+FFFD, so such
// a text does not survive a round trip unchanged.
std::string EncodeUtf8(std::u16string_view in) {
  std::string out;
  // Exact for ASCII only; a unit can take up to three bytes, and the string then grows.
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    char32_t cp = in[i];
    if (IsHighSurrogate(cp) && i + 1 < in.size() && IsLowSurrogate(in[i + 1])) {
      cp = CodePointOfPair(cp, in[i + 1]);
      ++i;
    } else if (IsHighSurrogate(cp) || IsLowSurrogate(cp)) {
      cp = kReplacement;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      // Example: U+00E9 gives C3 (0xC0 | 3) and A9 (0x80 | 0x29).
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      // Example: U+4E2D gives E4 B8 AD, with 4, 12 and 6 as the layout's bit boundaries: four bits
      // in the lead byte, then six and six.
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// Only these six ASCII characters count as space. Trim therefore leaves a no-break space or the
// full-width space U+3000 in place.
bool IsSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}
// Changes ASCII letters only, so the result depends on no locale; accented, Greek or other letters
// come back as they are.
char16_t AsciiUpper(char16_t c) {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}
char16_t AsciiLower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

// Works by code unit: a character outside the basic plane counts in the set as its two separate
// surrogates.
bool InSet(char16_t c, const std::u16string& set) {
  return set.find(c) != std::u16string::npos;
}

// ---------------------------------------------------------------------------
// Formatting

struct Spec {
  bool left = false;   // '-'
  bool plus = false;   // '+'
  bool space = false;  // ' '
  bool zero = false;   // '0'
  bool alt = false;    // '#'
  // 0 means no width. FormatImpl caps both width and precision at 1 << 20, which bounds the
  // padding a format can ask for.
  int width = 0;
  int precision = -1;  // -1: not given
};

// The formatted text as it grows: in a buffer on the stack while it fits (all
// but the longest texts), in a string from then on. Text is appended ASCII or
// UTF-16, widened to UTF-16.
class FormatSink {
 public:
  template <typename Char>
  void Append(std::basic_string_view<Char> text) {
    const size_t n = text.size();
    // m_len never exceeds kInline, so this subtraction cannot wrap; comparing m_len + n with
    // kInline instead could overflow for a huge n.
    if (!m_spilled && n <= kInline - m_len) {
      std::copy(text.begin(), text.end(), m_inline + m_len);
      m_len += n;
      return;
    }
    // From here on the string holds everything. Short pieces go there too, since the order of the
    // text would be lost if the buffer were used again.
    Spill();
    // The char branch widens one char to one unit without decoding, so it is meant for ASCII such
    // as digits and signs. Text in UTF-8 goes through DecodeUtf8 before it gets here.
    if constexpr (std::is_same_v<Char, char16_t>) {
      m_big.append(text);
    } else {
      const size_t at = m_big.size();
      m_big.resize(at + n);
      std::copy(text.begin(), text.end(), m_big.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }
  void Fill(size_t n, char16_t ch) {
    if (!m_spilled && n <= kInline - m_len) {
      std::fill_n(m_inline + m_len, n, ch);
      m_len += n;
      return;
    }
    Spill();
    m_big.append(n, ch);
  }
  void Put(char16_t ch) { Fill(1, ch); }
  // Hands the text over to s (replacing what it held).
  void MoveTo(std::u16string& s) {
    // The long text is moved and the short one copied. After a move the sink's string no longer
    // holds the text, so this is the last call on a sink.
    if (m_spilled) {
      s = std::move(m_big);
    } else {
      s.assign(m_inline, m_len);
    }
  }

 private:
  // Copies the buffer's text once, ahead of whatever is appended next. m_len is not updated
  // afterwards and has no meaning once m_spilled is set.
  void Spill() {
    if (m_spilled) return;
    m_big.assign(m_inline, m_len);
    m_spilled = true;
  }
  static constexpr size_t kInline = 256;
  // Left uninitialised on purpose of cost: only the first m_len units are ever read.
  char16_t m_inline[kInline];
  size_t m_len = 0;
  bool m_spilled = false;
  std::u16string m_big;
};

template <typename Char>
void AppendText(FormatSink& out, std::basic_string_view<Char> text) {
  out.Append(text);
}

// Appends body padded to the width; zero padding goes after the sign and prefix.
template <typename Char>
void Emit(FormatSink& out, const Spec& s, std::basic_string_view<Char> prefix,
          std::basic_string_view<Char> body, bool zero_pad) {
  size_t len = prefix.size() + body.size();
  // The width is compared with the length before subtracting, since both are unsigned and a text
  // longer than the width would wrap to a huge padding.
  size_t pad = s.width > 0 && static_cast<size_t>(s.width) > len ? static_cast<size_t>(s.width) - len : 0;
  if (s.left) {
    AppendText(out, prefix);
    AppendText(out, body);
    out.Fill(pad, u' ');
  } else if (zero_pad) {
    // Example: "%05d" of -42 has the prefix "-", the body "42" and two units of padding, and gives
    // "-0042". Padding before the prefix would give "00-42".
    AppendText(out, prefix);
    out.Fill(pad, u'0');
    AppendText(out, body);
  } else {
    out.Fill(pad, u' ');
    AppendText(out, prefix);
    AppendText(out, body);
  }
}

// The plain overloads let callers pass arguments that merely convert to a view, such as the u"" in
// FormatText, from which the template could not deduce Char. The explicit <char> selects the
// template and keeps this from calling itself.
void Emit(FormatSink& out, const Spec& s, std::string_view prefix, std::string_view body, bool zero_pad) {
  Emit<char>(out, s, prefix, body, zero_pad);
}

void Emit(FormatSink& out, const Spec& s, std::u16string_view prefix, std::u16string_view body,
          bool zero_pad) {
  Emit<char16_t>(out, s, prefix, body, zero_pad);
}

// Takes the value as magnitude and sign, so that the lowest signed value needs no special case.
// The sign travels as the prefix for Emit, which puts zero padding after it.
void FormatInteger(FormatSink& out, const Spec& s, char conv, std::uint64_t magnitude, bool negative) {
  int base = 10;
  if (conv == 'o') base = 8;
  if (conv == 'x' || conv == 'X' || conv == 'p') base = 16;
  // Room enough for any base used here: the longest case, 64 bits in octal, has 22 digits.
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude, base);
  if (conv == 'X' || conv == 'p') {
    std::transform(buf, res.ptr, buf,
                   [](char c) { return c >= 'a' && c <= 'f' ? static_cast<char>(c - 32) : c; });
  }
  // Only the signed conversions show a sign; '+' and ' ' have no effect on u, o, x, X and p. When
  // both flags are given, '+' wins.
  const bool is_signed = conv == 'd' || conv == 'i';
  const char* sign = "";
  if (is_signed) {
    if (negative) {
      sign = "-";
    } else if (s.plus) {
      sign = "+";
    } else if (s.space) {
      sign = " ";
    }
  }
  // Without a precision or the '#' flag the digits stand as they are (nearly
  // every value a drawing writes).
  if (s.precision < 0 && !s.alt) {
    Emit(out, s, std::string_view(sign), std::string_view(buf, static_cast<size_t>(res.ptr - buf)),
         s.zero && !s.left);
    return;
  }
  std::string digits(buf, res.ptr);
  // As in C, a zero printed with precision 0 has no digits at all: "%.0d" of 0 is empty.
  if (s.precision == 0 && magnitude == 0) digits.clear();
  // For integers the precision is the least number of digits: "%.3d" of 7 gives "007".
  if (s.precision > 0 && digits.size() < static_cast<size_t>(s.precision)) {
    digits.insert(0, static_cast<size_t>(s.precision) - digits.size(), '0');
  }
  std::string prefix = sign;
  if (s.alt) {
    // Runs after the precision has added its zeros, so a zero already in front serves: "%#.3o" of
    // 8 gives "010", not "0010". It also gives "0" back to a zero that precision 0 had emptied.
    if (conv == 'o' && (digits.empty() || digits[0] != '0')) digits.insert(digits.begin(), '0');
    if ((conv == 'x' || conv == 'X') && magnitude != 0) prefix = conv == 'x' ? "0x" : "0X";
  }
  // A given precision switches the '0' flag off, as in C: "%05.3d" of 7 gives two spaces and
  // "007".
  Emit(out, s, std::string_view(prefix), std::string_view(digits), s.zero && !s.left && s.precision < 0);
}

// to_chars with a precision (-1: the shortest form); retries with room for any value.
template <typename F>
std::string ToChars(F value, std::chars_format fmt, int precision) {
  // Enough for common values; a large one in fixed form, such as 1e300 with its 301 integer
  // digits, makes to_chars report an error and takes the second attempt.
  char small[128];
  auto res = precision < 0 ? std::to_chars(small, small + sizeof small, value, fmt)
                           : std::to_chars(small, small + sizeof small, value, fmt, precision);
  if (res.ec == std::errc()) return std::string(small, res.ptr);
  // The largest 80-bit long double has 4933 integer digits in fixed form; the precision's digits
  // come on top of the 5000.
  std::string buf(5000 + static_cast<size_t>(std::max(precision, 0)), '\0');
  res = precision < 0 ? std::to_chars(buf.data(), buf.data() + buf.size(), value, fmt)
                      : std::to_chars(buf.data(), buf.data() + buf.size(), value, fmt, precision);
  // Cuts the buffer to what was written; if to_chars failed again the result is an empty string.
  buf.resize(res.ec == std::errc() ? static_cast<size_t>(res.ptr - buf.data()) : 0);
  return buf;
}

template <typename F>
void FormatFloat(FormatSink& out, const Spec& s, char conv, F value) {
  bool upper = conv == 'E' || conv == 'G' || conv == 'F' || conv == 'A';
  // Setting bit 0x20 lowers an ASCII letter, so the branches below need to test one case only.
  char lower_conv = static_cast<char>(conv | 0x20);
  // The sign bit is read instead of comparing with 0, because -0.0 is not below 0 yet prints as
  // "-0.000000".
  bool negative = std::signbit(value);
  F mag = negative ? -value : value;
  std::string prefix = negative ? "-" : s.plus ? "+" : s.space ? " " : "";
  std::string body;
  if (std::isnan(value) || std::isinf(value)) {
    body = std::isnan(value) ? "nan" : "inf";
    if (upper) std::transform(body.begin(), body.end(), body.begin(), [](char c) { return c - 32; });
    // No zero padding here, even with the '0' flag: "%05f" of infinity is padded with spaces,
    // since "00inf" would be no number.
    Emit(out, s, std::string_view(prefix), std::string_view(body), false);
    return;
  }
  // A bounded precision keeps the buffer small; printf's extra digits would be zeros anyway.
  int precision = std::min(s.precision < 0 ? 6 : s.precision, 400);
  if (lower_conv == 'f') {
    body = ToChars(mag, std::chars_format::fixed, precision);
    if (s.alt && precision == 0) body += '.';
  } else if (lower_conv == 'e') {
    body = ToChars(mag, std::chars_format::scientific, precision);
    // The scientific form has a single digit before the point, so the point belongs at index 1:
    // "3e+00" becomes "3.e+00".
    if (s.alt && precision == 0) body.insert(1, ".");
  } else if (lower_conv == 'g') {
    // For g the precision counts significant digits rather than decimals, and 0 counts as 1.
    int p = precision == 0 ? 1 : precision;
    // The exponent is taken from the rounded scientific form, since rounding can raise it:
    // 999999.7 at six digits is 1.00000e+06, so it prints as "1e+06" and not as "1000000".
    std::string sci = ToChars(mag, std::chars_format::scientific, p - 1);
    int exponent = std::atoi(sci.c_str() + sci.find('e') + 1);
    // Example with p = 6: 1234.5 has exponent 3, so two decimals give "1234.50", trimmed below to
    // "1234.5". 0.0001 (exponent -4) still prints in fixed form, while 0.00001 gives "1e-05".
    if (exponent < p && exponent >= -4) {
      body = ToChars(mag, std::chars_format::fixed, p - 1 - exponent);
    } else {
      body = sci;
    }
    // The exponent is set aside while zeros are trimmed, so that the zero of "e+10" is not taken
    // for a trailing one. In fixed form there is no 'e' and the mantissa is the whole body.
    size_t e = body.find('e');
    std::string mantissa = body.substr(0, e);
    std::string tail = e == std::string::npos ? "" : body.substr(e);
    if (!s.alt) {
      // Zeros are dropped only behind a point; without this test "100000" would shrink to "1".
      if (mantissa.find('.') != std::string::npos) {
        while (mantissa.back() == '0') mantissa.pop_back();
        if (mantissa.back() == '.') mantissa.pop_back();
      }
    } else if (mantissa.find('.') == std::string::npos) {
      mantissa += '.';
    }
    body = mantissa + tail;
  } else {  // 'a'
    // Without a precision the shortest exact hexadecimal form is written, not the default of six
    // digits. to_chars writes no "0x", so it joins the prefix, where zero padding goes after it.
    body = ToChars(mag, std::chars_format::hex, s.precision < 0 ? -1 : precision);
    prefix += "0x";
  }
  if (upper) {
    std::transform(body.begin(), body.end(), body.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    // The prefix ends in the 'x' just added above, after any sign.
    if (lower_conv == 'a') prefix.back() = 'X';
  }
  // Unlike for integers, a precision does not cancel the '0' flag: "%08.2f" of -3.14159 gives
  // "-0003.14".
  Emit(out, s, std::string_view(prefix), std::string_view(body), s.zero && !s.left);
}

void FormatText(FormatSink& out, const Spec& s, std::u16string_view text) {
  // The precision counts UTF-16 units here. For %hs, BoundedText has already limited the bytes,
  // and decoding never yields more units than bytes, so nothing further is cut.
  if (s.precision >= 0 && text.size() > static_cast<size_t>(s.precision)) {
    text = text.substr(0, static_cast<size_t>(s.precision));
  }
  // As the Windows run-time does, the '0' flag pads strings and characters with zeros.
  Emit(out, s, u"", text, s.zero && !s.left);
}

// The text at p; with a precision, read no further than it allows (the text need
// not be terminated then).
template <typename Char>
std::basic_string_view<Char> BoundedText(const Char* p, int precision) {
  // Without a precision the text must end in a terminator, which the conversion to a view searches
  // for.
  if (precision < 0) return p;
  size_t n = 0;
  while (n < static_cast<size_t>(precision) && p[n]) ++n;
  // The view points into the caller's text and owns nothing.
  return {p, n};
}

// Moves i past the digits and gives 0 when there are none, which is how "%5.f" comes to mean
// precision 0. The cap is applied after each digit, so v cannot overflow however long the number
// is.
int ReadNumber(std::u16string_view fmt, size_t& i) {
  long long v = 0;
  while (i < fmt.size() && fmt[i] >= u'0' && fmt[i] <= u'9') {
    v = std::min<long long>(v * 10 + (fmt[i] - u'0'), 1 << 20);  // bounded: no huge paddings
    ++i;
  }
  return static_cast<int>(v);
}

// The list comes by pointer so that each va_arg advances the same list. Each conversion must take
// its argument with the type the caller passed: one wrong or skipped read would shift or spoil
// those that follow.
void FormatImpl(FormatSink& out, std::u16string_view fmt, va_list* ap) {
  size_t i = 0;
  while (i < fmt.size()) {
    if (fmt[i] != u'%') {
      // The text up to the next conversion, in one piece.
      const size_t next = std::min(fmt.find(u'%', i), fmt.size());
      out.Append(fmt.substr(i, next - i));
      i = next;
      continue;
    }
    // Remembers where the '%' stands, so that an unfinished or unknown conversion can be printed
    // whole.
    size_t start = i++;
    if (i >= fmt.size()) {  // a lone '%' at the end prints as itself
      out.Put(u'%');
      break;
    }
    if (fmt[i] == u'%') {
      out.Put(u'%');
      ++i;
      continue;
    }
    // The plain %d and %s (most conversions) go straight through: no flags,
    // width, precision or length, so nothing to pad or cut.
    if (fmt[i] == u'd') {
      // The longest int, -2147483648, takes 11 characters.
      char digits[16];
      const char* end = std::to_chars(digits, digits + sizeof digits, va_arg(*ap, int)).ptr;
      out.Append(std::string_view(digits, static_cast<size_t>(end - digits)));
      ++i;
      continue;
    }
    if (fmt[i] == u's') {
      const char16_t* p = va_arg(*ap, const char16_t*);
      out.Append(p ? std::u16string_view(p) : std::u16string_view(u"(null)"));
      ++i;
      continue;
    }
    Spec s;
    // Flags may come in any order and repeat. The first other character clears more, and its
    // continue skips the ++i, so that character is left for the width. A leading 0 is taken here
    // as the flag: "%010d" has width 10.
    for (bool more = true; more && i < fmt.size();) {
      switch (fmt[i]) {
        case u'-':
          s.left = true;
          break;
        case u'+':
          s.plus = true;
          break;
        case u' ':
          s.space = true;
          break;
        case u'0':
          s.zero = true;
          break;
        case u'#':
          s.alt = true;
          break;
        default:
          more = false;
          continue;
      }
      ++i;
    }
    if (i < fmt.size() && fmt[i] == u'*') {
      int w = va_arg(*ap, int);
      // A negative width from '*' means left alignment in the width without its sign. INT32_MIN
      // has no positive counterpart in an int, so it is taken as no width.
      if (w < 0) {
        s.left = true;
        w = w == INT32_MIN ? 0 : -w;
      }
      s.width = std::min(w, 1 << 20);
      ++i;
    } else {
      s.width = ReadNumber(fmt, i);
    }
    if (i < fmt.size() && fmt[i] == u'.') {
      ++i;
      if (i < fmt.size() && fmt[i] == u'*') {
        int p = va_arg(*ap, int);
        // A negative precision from '*' counts as none given, unlike an explicit 0.
        s.precision = p < 0 ? -1 : std::min(p, 1 << 20);
        ++i;
      } else {
        s.precision = ReadNumber(fmt, i);
      }
    }
    // Length modifiers: hh h l ll L j z t and the Windows I, I32, I64.
    enum class Len { kNone, kChar, kShort, kLong, kLongLong, kLongDouble, kSize, kMax, kPtrDiff };
    Len len = Len::kNone;
    if (i < fmt.size()) {
      const char16_t m = fmt[i];
      // (The characters after it, or 0 past the end.)
      const char16_t m1 = i + 1 < fmt.size() ? fmt[i + 1] : u'\0';
      const char16_t m2 = i + 2 < fmt.size() ? fmt[i + 2] : u'\0';
      // Longer modifiers are tested before their own beginnings: hh before h, ll before l, I64 and
      // I32 before a bare I. Otherwise the second letter would be taken for the conversion.
      if (m == u'h' && m1 == u'h') {
        len = Len::kChar, i += 2;
      } else if (m == u'h') {
        len = Len::kShort, ++i;
      } else if (m == u'l' && m1 == u'l') {
        len = Len::kLongLong, i += 2;
      } else if (m == u'l') {
        len = Len::kLong, ++i;
      } else if (m == u'L') {
        len = Len::kLongDouble, ++i;
      } else if (m == u'j') {
        len = Len::kMax, ++i;
      } else if (m == u'z') {
        len = Len::kSize, ++i;
      } else if (m == u't') {
        len = Len::kPtrDiff, ++i;
      } else if (m == u'I' && m1 == u'6' && m2 == u'4') {
        len = Len::kLongLong, i += 3;
      } else if (m == u'I' && m1 == u'3' && m2 == u'2') {
        len = Len::kNone, i += 3;
      } else if (m == u'I') {
        len = Len::kSize, ++i;
      }
    }
    if (i >= fmt.size()) {  // an unfinished conversion prints as it stands
      out.Append(fmt.substr(start));
      break;
    }
    char16_t conv16 = fmt[i++];
    // A character outside ASCII becomes '?', which matches no case, so the default branch prints
    // the original text from the format.
    char conv = conv16 < 0x80 ? static_cast<char>(conv16) : '?';
    switch (conv) {
      case 'd':
      case 'i': {
        long long v;
        switch (len) {
          case Len::kChar:
            // A char or short travels through "..." as an int, so it is read as one and then
            // narrowed: "%hhd" of 300 prints 44.
            v = static_cast<signed char>(va_arg(*ap, int));
            break;
          case Len::kShort:
            v = static_cast<short>(va_arg(*ap, int));
            break;
          case Len::kLong:
            v = va_arg(*ap, long);
            break;
          case Len::kLongLong:
            v = va_arg(*ap, long long);
            break;
          case Len::kMax:
            v = va_arg(*ap, intmax_t);
            break;
          case Len::kSize:
          case Len::kPtrDiff:
            v = va_arg(*ap, std::ptrdiff_t);
            break;
          default:
            v = va_arg(*ap, int);
            break;
        }
        // Negating in unsigned arithmetic gives the right magnitude for the lowest value too,
        // where -v would overflow.
        std::uint64_t mag = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
        FormatInteger(out, s, conv, mag, v < 0);
        break;
      }
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        std::uint64_t v;
        switch (len) {
          case Len::kChar:
            v = static_cast<unsigned char>(va_arg(*ap, unsigned));
            break;
          case Len::kShort:
            v = static_cast<unsigned short>(va_arg(*ap, unsigned));
            break;
          case Len::kLong:
            v = va_arg(*ap, unsigned long);
            break;
          case Len::kLongLong:
            v = va_arg(*ap, unsigned long long);
            break;
          case Len::kMax:
            v = va_arg(*ap, uintmax_t);
            break;
          case Len::kSize:
          case Len::kPtrDiff:
            v = va_arg(*ap, std::size_t);
            break;
          default:
            v = va_arg(*ap, unsigned);
            break;
        }
        FormatInteger(out, s, conv, v, false);
        break;
      }
      case 'p': {
        Spec ps = s;
        // A pointer shows all its digits, 16 when it has eight bytes, in upper case and without
        // "0x". Setting the precision also keeps a '0' flag from taking effect.
        ps.precision = 2 * static_cast<int>(sizeof(void*));
        ps.alt = false;
        FormatInteger(out, ps, 'p', reinterpret_cast<std::uintptr_t>(va_arg(*ap, void*)), false);
        break;
      }
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        // A long double has its own size in the argument list and must be read as such; a float
        // has already been promoted to double.
        if (len == Len::kLongDouble) {
          FormatFloat(out, s, conv, va_arg(*ap, long double));
        } else {
          FormatFloat(out, s, conv, va_arg(*ap, double));
        }
        break;
      case 'c':
      case 'C': {
        int v = va_arg(*ap, int);
        // %hc keeps the low byte of the argument; other forms keep the low 16 bits as one unit.
        char16_t ch = len == Len::kShort ? static_cast<char16_t>(v & 0xFF) : static_cast<char16_t>(v);
        FormatText(out, s, std::u16string_view(&ch, 1));
        break;
      }
      case 's':
      case 'S': {
        // %s and %ls are UTF-16; %hs (and %S, as in a Windows Unicode build) are UTF-8.
        if (len == Len::kShort || (conv == 'S' && len != Len::kLong)) {
          const char* p = va_arg(*ap, const char*);
          // The precision counts bytes here, before decoding. The decoded string is a temporary
          // that lives until FormatText returns, so the view of it stays valid for the call.
          FormatText(out, s, p ? DecodeUtf8(BoundedText(p, s.precision)) : u"(null)");
        } else {
          const char16_t* p = va_arg(*ap, const char16_t*);
          FormatText(out, s, p ? BoundedText(p, s.precision) : u"(null)");
        }
        break;
      }
      case 'n':
        // Writing through a pointer from a format is never wanted; the argument is skipped.
        (void)va_arg(*ap, void*);
        break;
      default:
        // An unknown conversion prints as it stands and takes no argument.
        out.Append(fmt.substr(start, i - start));
        break;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------

CString::CString(const char* utf8) : m_str(utf8 ? DecodeUtf8(utf8) : std::u16string()) {}

CString CString::FromUtf8(std::string_view utf8) {
  return CString(DecodeUtf8(utf8));
}

std::string CString::ToUtf8() const {
  return EncodeUtf8(m_str);
}

// Orders by code unit value, not by any language's rules, and reduces the library's result to
// exactly -1, 0 or 1.
int CString::Compare(const CString& s) const {
  int r = m_str.compare(s.m_str);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// Folds ASCII letters to lower case and compares unit by unit. When one text is the beginning of
// the other, the shorter comes first.
int CString::CompareNoCase(const CString& s) const {
  size_t n = std::min(m_str.size(), s.m_str.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t a = AsciiLower(m_str[i]), b = AsciiLower(s.m_str[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return m_str.size() < s.m_str.size() ? -1 : m_str.size() > s.m_str.size() ? 1 : 0;
}

int CString::Find(char16_t ch, int start) const {
  if (start < 0) start = 0;
  if (start >= GetLength()) return -1;
  size_t p = m_str.find(ch, static_cast<size_t>(start));
  return p == std::u16string::npos ? -1 : static_cast<int>(p);
}

int CString::Find(const CString& sub, int start) const {
  if (start < 0) start = 0;
  // Unlike in the search for one character, a start equal to the length is allowed: an empty sub
  // is found there.
  if (start > GetLength()) return -1;
  size_t p = m_str.find(sub.m_str, static_cast<size_t>(start));
  return p == std::u16string::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(char16_t ch) const {
  size_t p = m_str.rfind(ch);
  return p == std::u16string::npos ? -1 : static_cast<int>(p);
}

int CString::FindOneOf(const CString& chars) const {
  size_t p = m_str.find_first_of(chars.m_str);
  return p == std::u16string::npos ? -1 : static_cast<int>(p);
}

CString CString::Left(int count) const {
  count = std::clamp(count, 0, GetLength());
  return CString(m_str.substr(0, static_cast<size_t>(count)));
}

CString CString::Right(int count) const {
  count = std::clamp(count, 0, GetLength());
  return CString(m_str.substr(static_cast<size_t>(GetLength() - count)));
}

CString CString::Mid(int first) const {
  // The length serves as a count that is surely enough; the other Mid cuts it to what remains.
  return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const {
  // first is clamped before count, since the room left for count is worked out from it and must
  // not be negative.
  first = std::clamp(first, 0, GetLength());
  count = std::clamp(count, 0, GetLength() - first);
  return CString(m_str.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::SpanIncluding(const CString& chars) const {
  size_t n = 0;
  while (n < m_str.size() && InSet(m_str[n], chars.m_str)) ++n;
  return CString(m_str.substr(0, n));
}

CString CString::SpanExcluding(const CString& chars) const {
  size_t n = 0;
  while (n < m_str.size() && !InSet(m_str[n], chars.m_str)) ++n;
  return CString(m_str.substr(0, n));
}

CString& CString::Trim() {
  // The right end goes first, so that erasing at the left has less text to shift.
  return TrimRight().TrimLeft();
}

CString& CString::TrimLeft() {
  size_t n = 0;
  while (n < m_str.size() && IsSpace(m_str[n])) ++n;
  m_str.erase(0, n);
  return *this;
}

CString& CString::TrimRight() {
  size_t n = m_str.size();
  while (n > 0 && IsSpace(m_str[n - 1])) --n;
  m_str.resize(n);
  return *this;
}

CString& CString::Trim(char16_t ch) {
  return TrimRight(ch).TrimLeft(ch);
}

CString& CString::TrimLeft(char16_t ch) {
  return TrimLeft(CString(ch));
}

CString& CString::TrimRight(char16_t ch) {
  return TrimRight(CString(ch));
}

CString& CString::TrimLeft(const CString& chars) {
  size_t n = 0;
  while (n < m_str.size() && InSet(m_str[n], chars.m_str)) ++n;
  m_str.erase(0, n);
  return *this;
}

CString& CString::TrimRight(const CString& chars) {
  size_t n = m_str.size();
  while (n > 0 && InSet(m_str[n - 1], chars.m_str)) --n;
  m_str.resize(n);
  return *this;
}

int CString::Replace(char16_t from, char16_t to) {
  int count = 0;
  for (auto& c : m_str) {
    if (c == from) {
      c = to;
      ++count;
    }
  }
  return count;
}

int CString::Replace(const CString& from, const CString& to) {
  // An empty text would be found at the same place again and again without moving pos, and the
  // loop would not end.
  if (from.IsEmpty()) return 0;
  int count = 0;
  std::u16string result;
  size_t pos = 0;
  // The search goes on behind each hit in the old text, so replacements are not searched
  // themselves: "aa" to "b" in "aaa" gives "ba" and a count of 1.
  for (size_t hit; (hit = m_str.find(from.m_str, pos)) != std::u16string::npos;
       pos = hit + from.m_str.size()) {
    result.append(m_str, pos, hit - pos);
    result += to.m_str;
    ++count;
  }
  if (count > 0) {
    result.append(m_str, pos);
    // The string changes only now, after the last use of from and to, so either may be this very
    // string.
    m_str = std::move(result);
  }
  return count;
}

int CString::Remove(char16_t ch) {
  size_t before = m_str.size();
  std::erase(m_str, ch);
  return static_cast<int>(before - m_str.size());
}

int CString::Insert(int index, char16_t ch) {
  index = std::clamp(index, 0, GetLength());
  m_str.insert(m_str.begin() + index, ch);
  return GetLength();
}

int CString::Insert(int index, const CString& s) {
  index = std::clamp(index, 0, GetLength());
  // Joined into a new string: GCC 12's optimiser takes an in-place insert's copy for an
  // overlapping one and warns (-Wrestrict) wherever it is inlined.
  std::u16string joined;
  joined.reserve(m_str.size() + s.m_str.size());
  joined.append(m_str, 0, static_cast<size_t>(index))
      .append(s.m_str)
      .append(m_str, static_cast<size_t>(index));
  // Assigned last, so s may be this same string.
  m_str = std::move(joined);
  return GetLength();
}

int CString::Delete(int index, int count) {
  // A negative index moves to the start without shortening count: Delete(-2, 3) removes the first
  // three units.
  if (index < 0) index = 0;
  if (count > 0 && index < GetLength()) {
    count = std::min(count, GetLength() - index);
    m_str.erase(static_cast<size_t>(index), static_cast<size_t>(count));
  }
  return GetLength();
}

CString& CString::MakeUpper() {
  for (auto& c : m_str) c = AsciiUpper(c);
  return *this;
}

CString& CString::MakeLower() {
  for (auto& c : m_str) c = AsciiLower(c);
  return *this;
}

CString& CString::MakeReverse() {
  std::reverse(m_str.begin(), m_str.end());
  // Keep surrogate pairs in their order so the reversed text stays well formed.
  for (size_t i = 0; i + 1 < m_str.size(); ++i) {
    // A plain reversal leaves each pair as low, high. Swapping puts it right, and the extra ++i
    // steps over the mended pair.
    if (IsLowSurrogate(m_str[i]) && IsHighSurrogate(m_str[i + 1])) {
      std::swap(m_str[i], m_str[i + 1]);
      ++i;
    }
  }
  return *this;
}

// Start with pos 0 and call until pos is -1. For "a,,b" with "," the calls give "a" (pos 2), "b"
// (pos 5) and then an empty text with pos -1. Runs of delimiters yield no empty tokens, and the
// last token comes with a pos other than -1, so test pos before using the result.
CString CString::Tokenize(const CString& delims, int& pos) const {
  if (pos < 0 || pos >= GetLength()) {
    pos = -1;
    return CString();
  }
  if (delims.IsEmpty()) {
    // No delimiters: the rest is one token, and the next call ends the walk.
    CString rest = Mid(pos);
    pos = GetLength();
    return rest;
  }
  size_t from = static_cast<size_t>(pos);
  while (from < m_str.size() && InSet(m_str[from], delims.m_str)) ++from;
  if (from >= m_str.size()) {
    // Only delimiters were left, so the walk ends here without a token.
    pos = -1;
    return CString();
  }
  size_t until = from;
  while (until < m_str.size() && !InSet(m_str[until], delims.m_str)) ++until;
  // Steps over the delimiter that ended the token; for a token at the very end this is one past
  // the length, which the next call takes as the end.
  pos = static_cast<int>(until + 1);
  return CString(m_str.substr(from, until - from));
}

BOOL CString::LoadString(UINT id) {
  // An unknown id leaves the string as it was.
  if (!HasString(id)) return FALSE;
  *this = ::LoadString(id);
  return TRUE;
}

void CString::FormatV(const char16_t* fmt, va_list args) {
  FormatSink out;
  if (fmt) {
    va_list ap;
    // Works on a copy, so the caller's list is not advanced. The copy also gives a true va_list to
    // point to, where a parameter of an array type would have decayed to a pointer.
    va_copy(ap, args);
    FormatImpl(out, fmt, &ap);
    va_end(ap);
  }
  // The string is replaced only after the arguments have been read, so a %s argument may point
  // into this string's own text. A null format leaves it empty.
  out.MoveTo(m_str);
}

void CString::FormatV(const char* fmt, va_list args) {
  std::u16string f = fmt ? DecodeUtf8(fmt) : std::u16string();
  FormatV(f.c_str(), args);
}

void CString::Format(const char16_t* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  FormatV(fmt, ap);
  va_end(ap);
}

void CString::Format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  FormatV(fmt, ap);
  va_end(ap);
}

void CString::AppendFormat(const char16_t* fmt, ...) {
  // Formatting into a separate string keeps the present text intact while arguments that may point
  // into it are read.
  CString tail;
  va_list ap;
  va_start(ap, fmt);
  tail.FormatV(fmt, ap);
  va_end(ap);
  m_str += tail.m_str;
}

void AppendDecimal(std::u16string& out, long long value, int width) {
  // A long long has at most 19 digits; the sign is not stored here.
  char16_t digits[24];
  char16_t* end = digits + std::size(digits);
  char16_t* at = end;
  // The magnitude as unsigned: the lowest value has no positive counterpart.
  unsigned long long magnitude =
      value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  // The digits are written from the end backwards, and the do loop gives 0 its one digit.
  do {
    *--at = static_cast<char16_t>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  // The width includes the minus sign, and the zeros go after it: -5 in width 4 gives "-005".
  const int length = static_cast<int>(end - at) + (value < 0 ? 1 : 0);
  if (value < 0) out += u'-';
  if (width > length) out.append(static_cast<size_t>(width - length), u'0');
  out.append(at, end);
}

// Gives the code point at index and the number of units it takes, for stepping through a text. A
// lone surrogate, or an index in the middle of a pair, gives that unit itself with length 1.
CharacterAt CharacterAtIndex(const CString& text, int index) {
  if (index < 0 || index >= text.GetLength()) return {};
  const char16_t first = text[index];
  // At the last unit this asks for the index equal to the length, so it relies on CString's
  // operator[] accepting that index.
  const char16_t second = text[index + 1];
  if (IsHighSurrogate(first) && IsLowSurrogate(second)) return {CodePointOfPair(first, second), 2};
  return {first, 1};
}

// An empty text is accepted and gives 0. On failure *out is not touched. maxDigits is the only
// bound on the value, and up to seven digits always fit in an int. Example: "1F" gives 1 * 16 + 15
// = 31.
bool ParseHex(const CString& text, int maxDigits, int* out) {
  if (text.GetLength() > maxDigits) return false;
  int sum = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char16_t c = text[i];
    int digit = 0;
    if (c >= u'0' && c <= u'9')
      digit = c - u'0';
    else if (c >= u'A' && c <= u'F')
      digit = c - u'A' + 10;
    else if (c >= u'a' && c <= u'f')
      digit = c - u'a' + 10;
    else
      return false;
    sum = sum * 16 + digit;
  }
  *out = sum;
  return true;
}

// Reads up to maxCount digits from first and stops at the first other character: "12ab" from 0
// gives 12. Without a digit there, or with first outside the text, it gives -1, which no number
// read here can be.
int ReadDecimal(const CString& text, int first, int maxCount) {
  maxCount = std::min(maxCount, 9);  // stays within an int
  int n = 0;
  bool digits = false;
  for (int i = first;
       i >= 0 && i < text.GetLength() && i < first + maxCount && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    n = n * 10 + (text[i] - u'0');
    digits = true;
  }
  return digits ? n : -1;
}

CString FormatString(const char16_t* fmt, ...) {
  CString s;
  va_list ap;
  va_start(ap, fmt);
  s.FormatV(fmt, ap);
  va_end(ap);
  return s;
}

CString MegabytesText(unsigned long long bytes, unsigned long long limit) {
  constexpr unsigned long long kMegabyte = 1ull << 20;
  unsigned long long whole = 0;
  unsigned long long fraction = 0;  // in tenths, hundredths ... of a megabyte
  int decimals = 0;
  for (unsigned long long scale = 10; decimals < 6; scale *= 10) {
    ++decimals;
    whole = bytes / kMegabyte;
    // Rounds to the nearest step; the remainder is below 2^20 and scale at most 10^6, so the
    // product cannot overflow.
    fraction = (bytes % kMegabyte * scale + kMegabyte / 2) / kMegabyte;
    // Rounding can fill the whole megabyte: 1.97 MB in tenths gives 10 of 10, which must carry to
    // 2.0.
    if (fraction == scale) {
      ++whole;
      fraction = 0;
    }
    // Enough decimals once the text reads above the limit. (Six tell any size from it:
    // a byte is 0.00000095 MB.)
    const bool above = whole != limit / kMegabyte ? whole > limit / kMegabyte
                                                  : fraction * kMegabyte > limit % kMegabyte * scale;
    // above compares the rounded text, not the bytes, with the limit. Its fractions are
    // cross-multiplied, so no division blurs the result.
    if (limit == 0 || bytes <= limit || above) break;
  }
  std::u16string out;
  AppendDecimal(out, static_cast<long long>(whole));
  out += u'.';
  // The width keeps the leading zeros of the fraction: 1 with two decimals is written "01", not
  // "1".
  AppendDecimal(out, static_cast<long long>(fraction), decimals);
  out += u" MB";
  return CString(std::move(out));
}
