#include "platform/composed_text.h"

#include "platform/string_table.h"

CString CComposedText::Shown() const {
  return Compose(g_LanguageIsChinese != 0);
}

CString CComposedText::Compose(bool chinese) const {
  if (m_bAsIs) return m_text;
  CString format = m_text;
  if (chinese) {
    const CString table = LookupCaption(m_text);
    if (!table.IsEmpty()) format = table;
  }
  if (m_args.empty()) return format;
  std::vector<CString> args;
  args.reserve(m_args.size());
  for (const CComposedText& arg : m_args) args.push_back(arg.Compose(chinese));
  return FillFormat(format, args);
}
