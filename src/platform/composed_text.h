// A text put together from a format of the caption table and its parts, kept as its
// parts so that it reads in English where a log wants it and in the interface's
// language where the user reads it: the format and every part that is a text of the
// table take their Chinese form in the Chinese interface; numbers and names (of
// classes, files) stand as they are.
#pragma once

#include <concepts>
#include <string>
#include <vector>

#include "platform/cstring.h"

class CComposedText {
 public:
  CComposedText() = default;
  // A text of the caption table as it stands ("its label").
  CComposedText(const char16_t* text) : m_text(text) {}  // NOLINT: a table text reads as one

  // A text that stands as it is in every language (a class name, a number).
  static CComposedText AsIs(const CString& text) {
    CComposedText t;
    t.m_text = text;
    t.m_bAsIs = true;
    return t;
  }

  // format: a text of the caption table whose conversions ("%d", "%s"; "%1".."%9" in the
  // Chinese form) stand for the arguments in order. An argument is a composed text, a
  // table text (const char16_t*), a number, or a text that stands as it is (CString;
  // std::string and const char* in UTF-8).
  template <typename... Args>
  static CComposedText Format(const char16_t* format, const Args&... args) {
    CComposedText t(format);
    t.m_args = {Part(args)...};
    return t;
  }

  bool IsEmpty() const { return m_text.IsEmpty(); }
  // In English, as logs and exceptions' what() keep it.
  CString English() const { return Compose(false); }
  // In the interface's language.
  CString Shown() const;

 private:
  static CComposedText Part(const CComposedText& t) { return t; }
  static CComposedText Part(const char16_t* text) { return CComposedText(text); }
  static CComposedText Part(const CString& text) { return AsIs(text); }
  static CComposedText Part(const std::string& utf8) { return AsIs(CString::FromUtf8(utf8)); }
  static CComposedText Part(const char* utf8) { return AsIs(CString::FromUtf8(utf8 ? utf8 : "")); }
  template <std::integral T>
  static CComposedText Part(T n) {
    return AsIs(CString::FromUtf8(std::to_string(n)));
  }

  CString Compose(bool chinese) const;

  CString m_text;  // the format, or the text itself when m_bAsIs
  bool m_bAsIs = false;
  std::vector<CComposedText> m_args;
};
