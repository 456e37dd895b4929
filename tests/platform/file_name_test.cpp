// A file name's text keeps the name's bytes: UTF-8 reads as its characters, every other
// byte as a code unit of its own (U+DC80..U+DCFF) that turns back into that byte, and a
// name is shown with such a byte as its escape ("\xFF").
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/cstring.h"
#include "platform/file_util.h"

namespace {

// The UTF-8 bytes of a code point, and its UTF-16 code units, written here from their
// definitions (not by the conversions under test).
std::string Utf8Of(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

std::u16string Utf16Of(char32_t cp) {
  if (cp < 0x10000) return std::u16string(1, static_cast<char16_t>(cp));
  const char32_t v = cp - 0x10000;
  return {static_cast<char16_t>(0xD800 + (v >> 10)), static_cast<char16_t>(0xDC00 + (v & 0x3FF))};
}

std::u16string Units(const CString& text) {
  return std::u16string(text.GetString(), static_cast<size_t>(text.GetLength()));
}

// The text of bytes that are each no UTF-8: one code unit U+DC00 + byte for each.
std::u16string EscapedUnits(const std::string& bytes) {
  std::u16string out;
  for (unsigned char b : bytes) out += static_cast<char16_t>(0xDC00 + b);
  return out;
}

std::string Hex(const std::string& bytes) {
  std::string out;
  char part[8];
  for (unsigned char b : bytes) {
    std::snprintf(part, sizeof part, "%02X ", b);
    out += part;
  }
  return out;
}

// Every byte value, alone and followed by every byte value, comes back as itself; a byte
// alone below 0x80 reads as its character, above as its own code unit.
TEST(FileNameTest, EveryByteComesBackAsItself) {
  for (int a = 1; a < 0x100; ++a) {
    const std::string alone(1, static_cast<char>(a));
    const CString text = FileNameToCString(alone);
    EXPECT_EQ(Units(text), a < 0x80 ? std::u16string(1, static_cast<char16_t>(a)) : EscapedUnits(alone)) << a;
    EXPECT_EQ(CStringToFileName(text), alone) << a;
    for (int b = 1; b < 0x100; ++b) {
      const std::string pair = {static_cast<char>(a), static_cast<char>(b)};
      ASSERT_EQ(CStringToFileName(FileNameToCString(pair)), pair) << Hex(pair);
    }
  }
}

// Every character's UTF-8 reads as that character and goes back to the same bytes; a
// character whose low surrogate lies where the escaped bytes do (U+1F4FF: D83D DCFF) is
// that character, also beside an escaped byte.
TEST(FileNameTest, Utf8ReadsAsItsCharacters) {
  for (char32_t cp = 1; cp <= 0x10FFFF; cp += cp < 0x10000 ? 1 : 61) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::string bytes = "a" + Utf8Of(cp) + "b";
    const CString text = FileNameToCString(bytes);
    ASSERT_EQ(Units(text), u"a" + Utf16Of(cp) + u"b") << Hex(bytes);
    ASSERT_EQ(CStringToFileName(text), bytes) << Hex(bytes);
  }
  const std::string pairThenByte = Utf8Of(0x1F4FF) + "\xFF";
  EXPECT_EQ(Units(FileNameToCString(pairThenByte)), (std::u16string{0xD83D, 0xDCFF, 0xDCFF}));
  EXPECT_EQ(CStringToFileName(CString(std::u16string{0xD83D, 0xDCFF, 0xDCFF})), pairThenByte);
  EXPECT_EQ(CStringToFileName(CString(std::u16string{0xDCFF, 0xD83D, 0xDCFF})), "\xFF" + Utf8Of(0x1F4FF));
}

// What is not UTF-8 (a lone continuation byte, a sequence cut short, an overlong form, a
// surrogate's form, a value past U+10FFFF) is escaped byte by byte and comes back whole.
TEST(FileNameTest, WhatIsNotUtf8IsKeptByteByByte) {
  const std::string cases[] = {
      "\x80",
      "\xBF",
      "\xC2",
      "\xE4\xB8",
      "\xF0\x9F\x98",
      "\xC0\x80",
      "\xC1\xBF",
      "\xE0\x80\x80",
      "\xE0\x9F\xBF",
      "\xED\xA0\x80",
      "\xED\xB3\xBF",
      "\xED\xBF\xBF",
      "\xF0\x80\x80\x80",
      "\xF4\x90\x80\x80",
      "\xF5\x80\x80\x80",
      "\xFE",
      "\xFF",
  };
  for (const std::string& bad : cases) {
    const std::string bytes = "x" + bad + "y";
    const CString text = FileNameToCString(bytes);
    EXPECT_EQ(Units(text), u"x" + EscapedUnits(bad) + u"y") << Hex(bytes);
    EXPECT_EQ(CStringToFileName(text), bytes) << Hex(bytes);
  }
}

// A name shows each byte that is not UTF-8 as its escape, the way the Open dialog takes it
// typed, and a surrogate without its partner by its number; characters stand as they are.
TEST(FileNameTest, ANameShowsItsBytesReadably) {
  EXPECT_EQ(VisibleName(FileNameToCString("bad\xFF\xFE.bfb")).ToUtf8(), "bad\\xFF\\xFE.bfb");
  EXPECT_EQ(VisibleName(FileNameToCString("\xD6\xD0\xCE\xC4.bfb")).ToUtf8(), "\\xD6\\xD0\\xCE\\xC4.bfb");
  for (int b = 0x80; b < 0x100; ++b) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02X", b);
    EXPECT_EQ(VisibleName(FileNameToCString(std::string(1, static_cast<char>(b)))).ToUtf8(), escape);
  }
  const std::string emoji = Utf8Of(0x1F4FF);
  EXPECT_EQ(VisibleName(FileNameToCString(emoji + "\xFF")).ToUtf8(), emoji + "\\xFF");
  EXPECT_EQ(VisibleName(CString(std::u16string{u'a', 0xD83D, u'b'})).ToUtf8(), "a\\uD83Db");
  EXPECT_EQ(VisibleName(CString(std::u16string{u'a', 0xDE00})).ToUtf8(), "a\\uDE00");
  // The escapes shown, typed into the Open dialog, name the same file.
  EXPECT_EQ(CStringToFileName(UnescapeTypedFileName(VisibleName(FileNameToCString("bad\xFF\xFE.bfb")))),
            "bad\xFF\xFE.bfb");
}

}  // namespace
