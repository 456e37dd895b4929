#include "platform/composed_text.h"

#include <cstring>
#include <string_view>

#include "platform/string_table.h"

namespace {

// One piece of a format: a literal run or a conversion.
struct FormatPiece {
  std::u16string literal;   // the literal run; for a conversion, its text ("%04o")
  char16_t conversion = 0;  // 0: literal; else the conversion's letter ('d', 'x', 'f', 's', ...)
  int position = 0;         // "%1".."%9": the argument's number; 0 for the printf conversions
};

bool IsConversionLetter(char16_t c) {
  return std::u16string_view(u"diuoxXfFeEgGcCsS").find(c) != std::u16string_view::npos;
}

// Splits a format ("%d", "%ls", "%.2f", "%1") into pieces. "%%" and a "%" that starts
// no conversion stand for themselves.
std::vector<FormatPiece> SplitFormat(std::u16string_view f) {
  std::vector<FormatPiece> pieces;
  auto literal = [&pieces](char16_t c) {
    if (pieces.empty() || pieces.back().conversion) pieces.emplace_back();
    pieces.back().literal += c;
  };
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] != u'%' || i + 1 >= f.size()) {
      literal(f[i]);
      continue;
    }
    if (f[i + 1] == u'%') {
      literal(u'%');
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < f.size() && std::u16string_view(u"-+ 0#").find(f[j]) != std::u16string_view::npos) ++j;
    while (j < f.size() && ((f[j] >= u'0' && f[j] <= u'9') || f[j] == u'.')) ++j;
    while (j < f.size() && (f[j] == u'l' || f[j] == u'h')) ++j;
    if (j < f.size() && IsConversionLetter(f[j])) {
      pieces.push_back({std::u16string(f.substr(i, j + 1 - i)), f[j], 0});
      i = j;
      continue;
    }
    if (f[i + 1] >= u'1' && f[i + 1] <= u'9') {
      // "%1".."%9": the argument of that number, as it stands.
      pieces.push_back({std::u16string(f.substr(i, 2)), u's', f[i + 1] - u'0'});
      ++i;
      continue;
    }
    literal(f[i]);
  }
  return pieces;
}

// ---- Where a filled-in argument meets a Chinese format ----------------------------------
// The Chinese interface sets one half-width space between Chinese and a Latin word or a
// number, and none beside full-width punctuation or between a Chinese phrase and the
// Chinese around it. A format of the table is spaced for what its arguments usually are
// ("第 %d 行", "块 %s：", "指向%s的链接"); an argument whose edge is other than that
// ("系数 A" where a Chinese phrase stands, "（未接线）" where a name stands) is set here.

bool IsLatinEdge(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'"';
}

bool IsFullWidthMark(char16_t c) {
  return (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF) || c == u'\u201C' || c == u'\u201D' ||
         c == u'\u2026';
}

// What the argument's edge asks of the format's Chinese beside it: a space (a Latin word or
// a number), none (a full-width mark; Chinese when the argument is a phrase of the table),
// or as the format has it.
enum class EdgeSpace { kAsFormat, kSpace, kNone };

EdgeSpace SpaceAt(char16_t edge, bool phrase) {
  if (IsLatinEdge(edge)) return EdgeSpace::kSpace;
  if (IsFullWidthMark(edge) || (phrase && IsHanCharacter(edge))) return EdgeSpace::kNone;
  return EdgeSpace::kAsFormat;
}

}  // namespace

bool IsHanCharacter(char16_t c) {
  return (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF);
}

CComposedText TableText(const CString& text) {
  CComposedText t;
  t.m_kind = CComposedText::Kind::kTable;
  t.m_text = text;
  return t;
}

CComposedText AsIs(const CString& text) {
  CComposedText t;
  t.m_text = text;
  return t;
}

CComposedText Quoted(const CComposedText& name) {
  return TableText(u"\"%ls\"", name);
}

CComposedText ErrorName(int err) {
  // The C library's English text, whatever the process's locale: strerror's text follows
  // LC_MESSAGES and LANGUAGE, and would put a third language into an English or a Chinese
  // message. The table gives the interface's language.
  if (const char* english = strerrordesc_np(err)) return TableText(CString::FromUtf8(english));
  return TableText(u"Unknown error %d", err);
}

CComposedText ErrorName(const std::error_code& ec) {
  // The generic and the system category's message is strerror's text of the number.
  if (ec.category() == std::generic_category() || ec.category() == std::system_category())
    return ErrorName(ec.value());
  return AsIs(CString::FromUtf8(ec.message()));
}

bool CComposedText::IsEmpty() const {
  switch (m_kind) {
    case Kind::kTable:
    case Kind::kAsIs:
      return m_text.IsEmpty() && m_parts.empty();
    case Kind::kJoined:
      for (const CComposedText& part : m_parts)
        if (!part.IsEmpty()) return false;
      return true;
    default:
      return false;
  }
}

CString CComposedText::Shown() const {
  return Compose(g_LanguageIsChinese != 0);
}

CComposedText& CComposedText::operator+=(const CComposedText& more) {
  if (m_kind != Kind::kJoined) {
    CComposedText first = std::move(*this);
    *this = CComposedText();
    m_kind = Kind::kJoined;
    m_parts.push_back(std::move(first));
  }
  if (more.m_kind == Kind::kJoined)
    m_parts.insert(m_parts.end(), more.m_parts.begin(), more.m_parts.end());
  else
    m_parts.push_back(more);
  return *this;
}

CString CComposedText::Number(const std::u16string& conversion) const {
  const char16_t letter = conversion.empty() ? 0 : conversion.back();
  // The conversion's flags, width and precision, with the length the value needs.
  std::u16string spec = conversion.empty() ? std::u16string() : conversion.substr(0, conversion.size() - 1);
  while (!spec.empty() && (spec.back() == u'l' || spec.back() == u'h')) spec.pop_back();
  const bool decimalLetter = std::u16string_view(u"fFeEgG").find(letter) != std::u16string_view::npos;
  const bool integerLetter = std::u16string_view(u"diuoxX").find(letter) != std::u16string_view::npos;
  if (m_kind == Kind::kDecimal) {
    if (decimalLetter) return FormatString((spec + letter).c_str(), m_decimal);
    return FormatString(u"%g", m_decimal);
  }
  if (!integerLetter) {
    return m_kind == Kind::kSigned ? FormatString(u"%lld", m_signed) : FormatString(u"%llu", m_unsigned);
  }
  const std::u16string format = spec + u"ll" + letter;
  if (letter == u'd' || letter == u'i')
    return FormatString(format.c_str(),
                        m_kind == Kind::kSigned ? m_signed : static_cast<long long>(m_unsigned));
  return FormatString(format.c_str(),
                      m_kind == Kind::kSigned ? static_cast<unsigned long long>(m_signed) : m_unsigned);
}

CString CComposedText::Compose(bool chinese) const {
  switch (m_kind) {
    case Kind::kAsIs:
      return m_text;
    case Kind::kSigned:
    case Kind::kUnsigned:
    case Kind::kDecimal:
      return Number({});
    case Kind::kJoined: {
      CString out;
      for (const CComposedText& part : m_parts) out += part.Compose(chinese);
      return out;
    }
    case Kind::kTable:
      break;
  }
  CString format = m_text;
  if (chinese) {
    const CString table = LookupCaption(m_text);
    if (!table.IsEmpty()) format = table;
  }
  if (m_parts.empty()) return format;
  // Each argument as the English format's conversion for it writes it; the format of the
  // interface's language takes them in its own order.
  const std::vector<FormatPiece> english =
      SplitFormat(std::u16string_view(m_text.GetString(), static_cast<size_t>(m_text.GetLength())));
  std::vector<std::u16string> conversions(m_parts.size());
  size_t next = 0;
  for (const FormatPiece& p : english) {
    if (!p.conversion) continue;
    const size_t index = p.position > 0 ? static_cast<size_t>(p.position - 1) : next++;
    if (index < conversions.size() && p.position == 0) conversions[index] = p.literal;
  }
  std::vector<CString> args;
  args.reserve(m_parts.size());
  for (size_t i = 0; i < m_parts.size(); ++i) {
    const CComposedText& part = m_parts[i];
    const bool number =
        part.m_kind == Kind::kSigned || part.m_kind == Kind::kUnsigned || part.m_kind == Kind::kDecimal;
    args.push_back(number ? part.Number(conversions[i]) : part.Compose(chinese));
  }
  // The Chinese form sets its arguments' edges against its own Chinese (above); the English
  // one stands as written.
  const bool setEdges = chinese && format != m_text;
  std::u16string out;
  next = 0;
  EdgeSpace after = EdgeSpace::kAsFormat;  // what the last argument's end asks of the literal after it
  for (const FormatPiece& p :
       SplitFormat(std::u16string_view(format.GetString(), static_cast<size_t>(format.GetLength())))) {
    if (!p.conversion) {
      std::u16string_view literal = p.literal;
      if (after == EdgeSpace::kSpace && !literal.empty() && IsHanCharacter(literal.front())) out += u' ';
      if (after == EdgeSpace::kNone && literal.size() > 1 && literal.front() == u' ' &&
          IsHanCharacter(literal[1]))
        literal.remove_prefix(1);
      out += literal;
      after = EdgeSpace::kAsFormat;
      continue;
    }
    const size_t index = p.position > 0 ? static_cast<size_t>(p.position - 1) : next++;
    after = EdgeSpace::kAsFormat;
    if (index >= args.size() || args[index].IsEmpty()) continue;
    const std::u16string_view arg(args[index].GetString(), static_cast<size_t>(args[index].GetLength()));
    if (setEdges) {
      const bool phrase = m_parts[index].m_kind == Kind::kTable;
      const EdgeSpace before = SpaceAt(arg.front(), phrase);
      if (before == EdgeSpace::kSpace && !out.empty() && IsHanCharacter(out.back())) out += u' ';
      if (before == EdgeSpace::kNone && out.size() > 1 && out.back() == u' ' &&
          IsHanCharacter(out[out.size() - 2]))
        out.pop_back();
      after = SpaceAt(arg.back(), phrase);
    }
    out += arg;
  }
  return CString(std::move(out));
}
