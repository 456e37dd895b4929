#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct RoundTrip {
  UINT code_page;
  const char16_t* text;
  std::string bytes;
};

TEST(CodePage, ConvertsBothWays) {
  const RoundTrip cases[] = {
      {936, u"中文", "\xD6\xD0\xCE\xC4"},
      {936, u"A啊1",
       "A\xB0\xA1"
       "1"},
      {936, u"€", "\x80"},  // a single byte outside ASCII
      {950, u"中文", "\xA4\xA4\xA4\xE5"},
      {950, u"繁體", "\xC1\x63\xC5\xE9"},  // trail byte in the ASCII range
      {950, u"x€", "x\xA3\xE1"},
      {936, u"", ""},
  };
  for (const auto& c : cases) {
    CodePageBytes enc = WideToCodePage(c.code_page, c.text);
    EXPECT_TRUE(enc.ok) << c.code_page;
    EXPECT_EQ(enc.error_index, -1);
    EXPECT_EQ(enc.bytes, c.bytes) << c.code_page;
    CodePageText dec = CodePageToWide(c.code_page, c.bytes);
    EXPECT_TRUE(dec.ok) << c.code_page;
    EXPECT_EQ(dec.error_offset, -1);
    EXPECT_EQ(dec.text, c.text) << c.code_page;
  }
}

TEST(CodePage, ReportsUnmappableCharacters) {
  struct Case {
    UINT code_page;
    const char16_t* text;
    std::string bytes;
    int error_index;
  };
  const char16_t lone[] = {u'a', 0xD800, u'b', 0};
  const Case cases[] = {
      {936, u"a한b", "a?b", 1},                                       // Hangul is not in GBK
      {950, u"中한", "\xA4\xA4?", 1}, {936, u"😀中", "?\xD6\xD0", 0},  // a surrogate pair is one character
      {950, lone, "a?b", 1},                                          // a lone surrogate
      {936, u"한한", "??", 0},                                        // the first place is reported
  };
  for (const auto& c : cases) {
    CodePageBytes enc = WideToCodePage(c.code_page, c.text);
    EXPECT_FALSE(enc.ok);
    EXPECT_EQ(enc.error_index, c.error_index);
    EXPECT_EQ(enc.bytes, c.bytes);
  }
}

TEST(CodePage, ReportsInvalidBytes) {
  struct Case {
    UINT code_page;
    std::string bytes;
    const char16_t* text;
    int error_offset;
  };
  const Case cases[] = {
      {936, "a\xD6", u"a\uFFFD", 1},  // lead byte without its trail byte
      {936,
       "\xFF"
       "A\xD6\xD0",
       u"\uFFFDA中", 0},                   // 0xFF is no lead byte
      {950, "\xA1\x30z", u"\uFFFD0z", 0},  // a bad trail byte keeps the ASCII byte
  };
  for (const auto& c : cases) {
    CodePageText dec = CodePageToWide(c.code_page, c.bytes);
    EXPECT_FALSE(dec.ok);
    EXPECT_EQ(dec.error_offset, c.error_offset);
    EXPECT_EQ(dec.text, c.text);
  }
}

TEST(CodePage, UnknownCodePageIsAnError) {
  EXPECT_FALSE(WideToCodePage(99999, u"a").ok);
  EXPECT_TRUE(WideToCodePage(99999, u"a").bytes.empty());
  EXPECT_FALSE(CodePageToWide(99999, "a").ok);
}

// The two bytes of one code unit, as the code page standards give them.
TEST(CodePage, DoubleByteTableGivesEachUnitItsTwoBytes) {
  const char16_t lone = 0xD800;
  const struct {
    UINT code_page;
    char16_t unit;
    WORD pair;
  } cases[] = {
      {936, u'啊', 0xB0A1}, {936, u'中', 0xD6D0}, {950, u'中', 0xA4A4},
      {950, u'繁', 0xC163}, {950, u'€', 0xA3E1},  // two bytes in Big5 ...
      {936, u'€', 0},                             // ... one in GBK
      {936, u'A', 0},       {950, u' ', 0},       {936, u'한', 0},
      {950, u'한', 0},      {936, lone, 0},       {950, lone, 0},
      {936, u'文', 0xCEC4}, {99999, u'中', 0},    {1252, u'é', 0},
  };
  for (const auto& c : cases) {
    const CDoubleByteTable pairs(c.code_page);
    EXPECT_EQ(pairs(c.unit), c.pair) << c.code_page << " U+" << std::hex << static_cast<int>(c.unit);
  }
}

// The table built with the program gives every code unit what the conversion of whole
// texts gives it alone, on the machine the program runs on.
TEST(CodePage, DoubleByteTablesAgreeWithTheConversionForEveryUnit) {
  for (const UINT code_page : {936u, 950u}) {
    const CDoubleByteTable pairs(code_page);
    int disagree = 0;
    int two_bytes = 0;
    for (unsigned u = 0; u < 0x10000; ++u) {
      const char16_t c = static_cast<char16_t>(u);
      const CodePageBytes bytes = WideToCodePage(code_page, CString(std::u16string(1, c)));
      const WORD expected = bytes.ok && bytes.bytes.size() == 2
                                ? static_cast<WORD>(static_cast<unsigned char>(bytes.bytes[0]) << 8 |
                                                    static_cast<unsigned char>(bytes.bytes[1]))
                                : 0;
      if (expected != 0) ++two_bytes;
      if (pairs(c) != expected && ++disagree <= 5)
        ADD_FAILURE() << code_page << " U+" << std::hex << u << ": " << pairs(c) << " for " << expected;
    }
    EXPECT_EQ(disagree, 0) << code_page;
    EXPECT_GT(two_bytes, 13000) << code_page;  // Big5's 13,000-odd characters, GBK's 21,000-odd
  }
}

// The double-byte answers take the two tables built from iconv and nothing more: no other
// object of the code page's files (a table of zeros for other code pages among them) takes
// 64 KiB of the program. The objects and their sizes as nm lists them, each after the file
// it comes from. (The library's other files are not this test's: the caption table's texts
// are kept in one object of over 64 KiB by an optimised clang build.)
TEST(CodePage, TheTablesTakeNoOtherLargeObject) {
  const std::string command = std::string("nm -A -S -C ") + ZOVUZI_PLATFORM_LIBRARY + " 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> nm(popen(command.c_str(), "r"), pclose);
  if (!nm) GTEST_SKIP() << "nm cannot be run";
  std::vector<std::string> large;
  int lines = 0;
  int listed = 0;
  char line[1024];
  while (fgets(line, sizeof line, nm.get()) != nullptr) {
    ++lines;
    unsigned long long address = 0;
    unsigned long long size = 0;
    char kind = 0;
    int name = 0;
    // "library.a:member.o:address size kind name"
    const char* member = std::strstr(line, ".a:");
    const char* fields = member != nullptr ? std::strstr(member + 3, ".o:") : nullptr;
    if (fields == nullptr) continue;
    const std::string file(member + 3, fields + 2);
    if (file != "code_page.cpp.o" && file != "code_page_tables.cpp.o") continue;
    if (std::sscanf(fields + 3, "%llx %llx %c %n", &address, &size, &kind, &name) < 3) continue;
    ++listed;
    std::string symbol(fields + 3 + name);
    if (!symbol.empty() && symbol.back() == '\n') symbol.pop_back();
    if (size >= 0x10000 && symbol != "kDoubleBytePairs") large.push_back(symbol + " " + std::to_string(size));
  }
  if (lines == 0) GTEST_SKIP() << "nm listed nothing of " << ZOVUZI_PLATFORM_LIBRARY;
  ASSERT_GT(listed, 0) << "no object of the code page's files in " << ZOVUZI_PLATFORM_LIBRARY;
  EXPECT_TRUE(large.empty()) << large.front();
}

}  // namespace
