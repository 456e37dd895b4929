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

}  // namespace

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
  std::u16string out;
  next = 0;
  for (const FormatPiece& p :
       SplitFormat(std::u16string_view(format.GetString(), static_cast<size_t>(format.GetLength())))) {
    if (!p.conversion) {
      out += p.literal;
      continue;
    }
    const size_t index = p.position > 0 ? static_cast<size_t>(p.position - 1) : next++;
    if (index < args.size())
      out.append(args[index].GetString(), static_cast<size_t>(args[index].GetLength()));
  }
  return CString(std::move(out));
}
