#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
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
  // Twice: the second time each answer is the one kept, after conversions that failed
  // (a character the code page lacks, a surrogate without its pair) on the same converter.
  for (int round = 0; round < 2; ++round) {
    for (const auto& c : cases) {
      const CDoubleByteTable pairs(c.code_page);
      EXPECT_EQ(pairs(c.unit), c.pair) << c.code_page << " U+" << std::hex << static_cast<int>(c.unit);
    }
  }
}

// Threads that ask at once, each with a converter of its own, get what WideToCodePage gives
// each unit alone.
TEST(CodePage, DoubleByteTablesAgreeWithTheConversionAcrossThreads) {
  constexpr char16_t kFirst = 0x4DF0;  // the end of a block without Chinese, and the start of one
  constexpr int kUnits = 512;
  std::vector<WORD> expected[2];
  for (int t = 0; t < 2; ++t) {
    for (int i = 0; i < kUnits; ++i) {
      const CodePageBytes bytes =
          WideToCodePage(t == 0 ? 936 : 950, CString(std::u16string(1, static_cast<char16_t>(kFirst + i))));
      expected[t].push_back(bytes.ok && bytes.bytes.size() == 2
                                ? static_cast<WORD>(static_cast<unsigned char>(bytes.bytes[0]) << 8 |
                                                    static_cast<unsigned char>(bytes.bytes[1]))
                                : 0);
    }
  }
  EXPECT_EQ(expected[0][0], 0);          // U+4DF0 is in neither code page
  EXPECT_EQ(expected[0][0x10], 0xD2BB);  // U+4E00
  std::vector<std::vector<WORD>> got(4);
  std::vector<std::thread> threads;
  for (size_t n = 0; n < got.size(); ++n) {
    threads.emplace_back([&got, n] {
      // Each thread walks the units from another place, so that they meet unknown ones together.
      const CDoubleByteTable pairs(n % 2 == 0 ? 936 : 950);
      got[n].resize(kUnits);
      for (int k = 0; k < kUnits; ++k) {
        const int i = (k + static_cast<int>(n) * 97) % kUnits;
        got[n][static_cast<size_t>(i)] = pairs(static_cast<char16_t>(kFirst + i));
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (size_t n = 0; n < got.size(); ++n) EXPECT_EQ(got[n], expected[n % 2]) << n;
}

}  // namespace
