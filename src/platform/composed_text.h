// A text for the user put together from parts, kept as its parts so that it reads in
// English where a log or an exception's what() keeps it, and in the interface's language
// where the user reads it. Each part says at the call what it is:
//
//   TableText(u"Open file error!")                    a text of the caption table: its
//                                                     Chinese form in the Chinese interface
//   TableText(u"\"%ls\" is not a diagram file.", AsIs(path))
//                                                     a format of the caption table with its
//                                                     arguments, in the order of the English
//                                                     format's conversions
//   AsIs(path)                                        stands as it is in every language: a file
//                                                     name or path, a name the user gave, a class
//                                                     name, a text already in the interface's
//                                                     language (a string-table text by its id,
//                                                     LoadString, is one)
//   42, size, 2.5                                     a number, written as the English format's
//                                                     conversion for it says ("%04o", "%.2f")
//
// An argument of TableText is a number or a composed text; a string literal or a CString
// does not compile as one: say whether it is a text of the table (TableText) or stands
// as it is (AsIs). Composed texts join with + (a line break: + AsIs(u"\n") +).
//
// The message box, the information window and the status bar show what they are given:
// a text reaches them composed (AfxMessageBox and MessageSink::AppendInformation take a
// composed text), or as a CString already in the interface's language. Nothing turns a
// finished English text into Chinese afterwards.
#pragma once

#include <concepts>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

#include "platform/cstring.h"

class CComposedText;

// What may stand as an argument of a table text: a number or a composed text.
template <typename T>
concept ComposedTextNumber = (std::integral<T> || std::floating_point<T>)&&!std::same_as<T, bool> &&
                             !std::same_as<T, char> && !std::same_as<T, char16_t> &&
                             !std::same_as<T, wchar_t>;
template <typename T>
concept ComposedTextArgument = ComposedTextNumber<T> || std::same_as<T, CComposedText>;

class CComposedText {
 public:
  CComposedText() = default;

  bool IsEmpty() const;
  // In English, as logs and exceptions' what() keep it.
  CString English() const { return Compose(false); }
  // In the interface's language.
  CString Shown() const;

  CComposedText& operator+=(const CComposedText& more);
  friend CComposedText operator+(CComposedText a, const CComposedText& b) { return a += b; }

 private:
  enum class Kind : unsigned char { kTable, kAsIs, kSigned, kUnsigned, kDecimal, kJoined };

  friend CComposedText TableText(const CString& text);
  friend CComposedText AsIs(const CString& text);
  template <ComposedTextArgument... Args>
  friend CComposedText TableText(const CString& format, const Args&... args);

  template <ComposedTextArgument T>
  static CComposedText Argument(const T& arg) {
    if constexpr (std::same_as<T, CComposedText>) {
      return arg;
    } else {
      CComposedText t;
      if constexpr (std::floating_point<T>) {
        t.m_kind = Kind::kDecimal;
        t.m_decimal = static_cast<double>(arg);
      } else if constexpr (std::is_signed_v<T>) {
        t.m_kind = Kind::kSigned;
        t.m_signed = static_cast<long long>(arg);
      } else {
        t.m_kind = Kind::kUnsigned;
        t.m_unsigned = static_cast<unsigned long long>(arg);
      }
      return t;
    }
  }

  CString Compose(bool chinese) const;
  // A number argument written as the conversion (e.g. "%04o") says; plain without one.
  CString Number(const std::u16string& conversion) const;

  Kind m_kind = Kind::kAsIs;
  CString m_text;  // the table's English text (the format), or the text that stands as it is
  long long m_signed = 0;
  unsigned long long m_unsigned = 0;
  double m_decimal = 0;
  std::vector<CComposedText> m_parts;  // the format's arguments, or the joined texts
};

// A text of the caption table (a literal of the program's, or a text chosen at run time
// that the table holds, such as the system's text of an error number).
CComposedText TableText(const CString& text);

// A format of the caption table with its arguments: its conversions ("%d", "%ls", "%.2f";
// "%1".."%9" in either language) stand for the arguments in order. "%%" stands for "%".
// An argument is a number or a composed text (ComposedTextArgument): a string is neither,
// so that the call says whether it is a text of the table (TableText) or a name (AsIs).
template <ComposedTextArgument... Args>
CComposedText TableText(const CString& format, const Args&... args) {
  CComposedText t = TableText(format);
  t.m_parts = {CComposedText::Argument(args)...};
  return t;
}

// A text that stands as it is in every language.
CComposedText AsIs(const CString& text);

// A name or a path in quotes, as the interface's language quotes it: "plan.bfb" in English,
// “plan.bfb” in Chinese. A format of the table that quotes its argument inside its sentence
// ("Cannot open \"%s\": %s") has its Chinese form quote in full-width too.
CComposedText Quoted(const CComposedText& name);

// A Chinese (Han) character: the Chinese interface sets a Latin word or a number one
// half-width space from it ("第 3 行"), and a Chinese text it composes sets its arguments so.
bool IsHanCharacter(char16_t c);

// The system's text of an error number (errno's), as the caption table holds it: the C
// library's English text in English, whatever the process's locale.
CComposedText ErrorName(int err);
// The same for an error code of the system or generic category (std::filesystem's, for
// one): by its number. Another category's message stands as it is.
CComposedText ErrorName(const std::error_code& ec);
