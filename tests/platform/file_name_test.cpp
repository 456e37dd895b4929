// A file name's text keeps the name's bytes: UTF-8 reads as its characters, every other
// byte as a code unit of its own (U+DC80..U+DCFF) that turns back into that byte, and a
// name is shown with such a byte as its escape ("\xFF").
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/cstring.h"
#include "platform/file_util.h"

namespace {

// The UTF-16 code units of a code point, written here from their definition.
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

// A name's bytes and its text, written from what UTF-8 and UTF-16 mean: each character's
// bytes read as that character and go back to the same bytes, at each length's first and
// last character and about the surrogates' range; a byte that is no UTF-8 reads as its
// escape's code unit and shows as "\xFF".
TEST(FileNameTest, Utf8ReadsAsItsCharacters) {
  struct Case {
    const char* bytes;
    std::u16string units;
    const char* shown;  // as a message shows the name (null: as its bytes)
  };
  const Case cases[] = {
      {"A", {0x0041}, nullptr},
      {"\xC3\xA9", {0x00E9}, nullptr},                          // é
      {"\xC2\x80", {0x0080}, "\\x80"},                          // the first of two bytes, a control
      {"\xDF\xBF", {0x07FF}, nullptr},                          // the last of two
      {"\xE0\xA0\x80", {0x0800}, nullptr},                      // the first of three
      {"\xE2\x82\xAC", {0x20AC}, nullptr},                      // €
      {"\xE4\xB8\xAD\xE6\x96\x87", {0x4E2D, 0x6587}, nullptr},  // 中文
      {"\xED\x9F\xBF", {0xD7FF}, nullptr},                      // below the surrogates
      {"\xEE\x80\x80", {0xE000}, nullptr},                      // above them
      {"\xEF\xBF\xBD", {0xFFFD}, nullptr},                      // the replacement character
      {"\xEF\xBF\xBF", {0xFFFF}, nullptr},                      // the last of three
      {"\xF0\x90\x80\x80", {0xD800, 0xDC00}, nullptr},          // the first of four
      {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}, nullptr},          // 😀
      {"\xF0\x9F\x93\xBF", {0xD83D, 0xDCFF}, nullptr},          // its low half where escapes lie
      {"\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}, nullptr},          // the last character
      {"\xFF", {0xDCFF}, "\\xFF"},                              // no UTF-8: escaped
      {"a\xFF"
       "b\xC3\xA9",
       {u'a', 0xDCFF, u'b', 0x00E9},
       "a\\xFFb\xC3\xA9"},
      {"\xF0\x9F\x93\xBF\xFF", {0xD83D, 0xDCFF, 0xDCFF}, "\xF0\x9F\x93\xBF\\xFF"},
  };
  for (const Case& c : cases) {
    const std::string bytes = c.bytes;
    const CString text = FileNameToCString(bytes);
    EXPECT_EQ(Units(text), c.units) << Hex(bytes);
    EXPECT_EQ(CStringToFileName(CString(c.units)), bytes) << Hex(bytes);
    EXPECT_EQ(VisibleName(text).ToUtf8(), c.shown != nullptr ? std::string(c.shown) : bytes) << Hex(bytes);
  }
  EXPECT_EQ(CStringToFileName(CString(std::u16string{0xDCFF, 0xD83D, 0xDCFF})), "\xFF\xF0\x9F\x93\xBF");
}

// Every character goes to as many bytes as UTF-8 takes for it (one below U+0080, two below
// U+0800, three below U+10000, else four), none of them escaped, that read back as it.
TEST(FileNameTest, EveryCharacterComesBackAsItself) {
  for (char32_t cp = 1; cp <= 0x10FFFF; cp += cp < 0x10000 ? 1 : 61) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::u16string units = u"a" + Utf16Of(cp) + u"b";
    const std::string bytes = CStringToFileName(CString(units));
    const size_t length = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    ASSERT_EQ(bytes.size(), length + 2) << Hex(bytes);
    ASSERT_EQ(Units(FileNameToCString(bytes)), units) << Hex(bytes);
  }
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
  EXPECT_EQ(VisibleName(CString(std::u16string{u'a', 0xD83D, u'b'})).ToUtf8(), "a\\uD83Db");
  EXPECT_EQ(VisibleName(CString(std::u16string{u'a', 0xDE00})).ToUtf8(), "a\\uDE00");
  // The escapes shown, typed into the Open dialog, name the same file.
  EXPECT_EQ(CStringToFileName(UnescapeTypedFileName(VisibleName(FileNameToCString("bad\xFF\xFE.bfb")))),
            "bad\xFF\xFE.bfb");
}

}  // namespace
