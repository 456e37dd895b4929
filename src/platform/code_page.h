// Conversion between UTF-16 text and the double-byte Chinese code pages 936 (GBK,
// simplified) and 950 (Big5, traditional), the work of MultiByteToWideChar and
// WideCharToMultiByte. A character becomes one byte (ASCII and a few others) or two
// (lead byte, then trail byte).
//
// Nothing is dropped silently: a character the code page cannot hold becomes '?' in
// the bytes, a byte sequence that is not valid becomes U+FFFD in the text, and the
// result says where the first such place is.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "platform/cstring.h"
#include "platform/types.h"

constexpr UINT kCodePageSimplifiedChinese = 936;
constexpr UINT kCodePageTraditionalChinese = 950;

struct CodePageBytes {
  std::string bytes;
  bool ok = true;        // every character was converted
  int error_index = -1;  // code-unit index of the first character that was not, or -1
};

struct CodePageText {
  CString text;
  bool ok = true;         // every byte sequence was valid
  int error_offset = -1;  // byte offset of the first invalid sequence, or -1
};

// UTF-16 -> code page bytes. An unknown code page gives no bytes, ok false and error_index 0.
CodePageBytes WideToCodePage(UINT code_page, const CString& text);

// Code page bytes -> UTF-16. A lead byte without its trail byte at the end is invalid too.
// An unknown code page gives no text, ok false and error_offset 0.
CodePageText CodePageToWide(UINT code_page, std::string_view bytes);

// The two bytes that code page 936 or 950 gives each UTF-16 code unit alone (as WideToCodePage
// gives them), lead byte x 256 + trail byte; 0 for a unit it gives one byte or none (a lone
// surrogate among them), and for every unit when the table is of any other code page. Each
// unit is converted once in the process and its answer kept for every table of its code page:
// a message text's check and compile ask for every cell, and a kept answer is one load.
class CDoubleByteTable {
 public:
  explicit CDoubleByteTable(UINT code_page);
  WORD operator()(char16_t c) const {
    if (m_known == nullptr) return 0;
    const WORD known = m_known[c].load(std::memory_order_relaxed);
    if (known == 0) return Convert(c);
    return known == kNone ? 0 : known;
  }

 private:
  static constexpr WORD kNone = 1;  // kept: no two bytes (a lead byte is 0x81 or more)
  WORD Convert(char16_t c) const;

  std::atomic<WORD>* m_known = nullptr;  // the code page's answers, 0 where none is kept yet
  int m_table = 0;
};
