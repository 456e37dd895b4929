/*
 * Pins down what CString and its helper functions return for ordinary, extreme and malformed
 * input: formatting, conversion between UTF-8 and UTF-16, and the editing members. Expected values
 * are mostly UTF-16 literals, and tables of cases run through loops that name the failing input.
 * Lengths, indexes and returned counts are in UTF-16 units, so a character beyond U+FFFF counts as
 * two. The tests share no objects, but the one on locales changes state of the whole process and
 * must put it back before it ends.
 */
#include "platform/cstring.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// The formatted result is stored, not the arguments, so the whole table is formatted before the
// first comparison runs.
struct FormatCase {
  CString got;
  const char16_t* want;
};

TEST(CStringFormat, PrintfConversions) {
  // A typed null pointer, so that the argument is a UTF-16 string pointer; %s must write "(null)"
  // for it.
  const char16_t* null16 = nullptr;
  // Length modifiers cut the argument down before it is printed: %hd of 70000 gives 70000 - 65536
  // = 4464, and %hhd of 300 gives 300 - 256 = 44. A negative width passed for '*' means left
  // alignment, so -4 with 1 gives "1   ". Exact binary halves round to even, so %6.0f of 2.5 ends
  // in 2.
  const std::vector<FormatCase> cases = {
      // integers, widths, flags, precision
      {FormatString(u"%d|%i|%u", -42, 7, 4000000000u), u"-42|7|4000000000"},
      {FormatString(u"%5d|%-5d|%05d|%+d|% d", 42, 42, -42, 42, 42), u"   42|42   |-0042|+42| 42"},
      {FormatString(u"%.3d|%8.3d|%-08d|%.0d|", 7, -7, 7, 0), u"007|    -007|7       ||"},
      {FormatString(u"%ld|%lu|%lld|%6ld|%-6ld", -123456789012L, 5UL, -9000000000000LL, 12L, 12L),
       u"-123456789012|5|-9000000000000|    12|12    "},
      {FormatString(u"%d|%d", std::numeric_limits<int>::min(), std::numeric_limits<int>::max()),
       u"-2147483648|2147483647"},
      {FormatString(u"%lld", std::numeric_limits<long long>::min()), u"-9223372036854775808"},
      {FormatString(u"%x|%X|%02X|%04X|%#x|%#X|%#o|%o", 255, 255, 10, 0xBEEF, 255, 255, 8, 8),
       u"ff|FF|0A|BEEF|0xff|0XFF|010|10"},
      {FormatString(u"%#x|%hd|%hu|%hhd", 0, 70000, 70000, 300), u"0|4464|4464|44"},
      {FormatString(u"%*d|%-*d|%*d|%.*d", 4, 1, 4, 1, -4, 1, 3, 1), u"   1|1   |1   |001"},
      // floating point
      {FormatString(u"%f|%.2f|%5.2f|%6.3f|%7.1f|%6.0f", 1.5, 2.345, 3.14159, -1.0, 0.05, 2.5),
       u"1.500000|2.35| 3.14|-1.000|    0.1|     2"},
      {FormatString(u"%lf|%.6f|%+.1f|%08.2f|%-8.2f|", 2.5, 1.0 / 3, 1.0, -3.5, 3.5),
       u"2.500000|0.333333|+1.0|-0003.50|3.50    |"},
      {FormatString(u"%e|%E|%.2e|%#.0e|%#.0f", 12345.678, 0.00012, 1.0, 5.0, 5.0),
       u"1.234568e+04|1.200000E-04|1.00e+00|5.e+00|5."},
      {FormatString(u"%g|%g|%g|%G|%g|%#g|%.3g", 100000.0, 1000000.0, 0.0001, 1e-5, 1.5, 1.5, 3.14159),
       u"100000|1e+06|0.0001|1E-05|1.5|1.50000|3.14"},
      {FormatString(u"%g|%.0g|%g", 0.0, 123.0, 123456789.0), u"0|1e+02|1.23457e+08"},
      {FormatString(u"%f|%F|%5.1f|%f", INFINITY, -INFINITY, NAN, -0.0), u"inf|-INF|  nan|-0.000000"},
      // characters and strings: %s and %ls are UTF-16, %hs is UTF-8
      {FormatString(u"%c%c|%3c|%-3c|", 'A', 0x4E2D, 'x', 'y'), u"A中|  x|y  |"},
      {FormatString(u"%s|%ls|%hs|%S", u"ab", u"cd", "\xE4\xB8\xAD", "ef"), u"ab|cd|中|ef"},
      {FormatString(u"%5s|%-5s|%.2s|%s", u"ab", u"ab", u"abcdef", null16), u"   ab|ab   |ab|(null)"},
      {FormatString(u"%-25ls|", u"Berlin"), u"Berlin                   |"},
      // the '0' flag pads strings with zeros, as in "%s%d%02s" -> I103
      {FormatString(u"%s%d%02s", u"I", 1, u"3"), u"I103"},
      {FormatString(u"%s%d%02d|%s%d.%d", u"I", 1, 1, u"M", 2, 15), u"I101|M2.15"},
      // the system's own formats
      {FormatString(u"B%d", 12), u"B12"},
      {FormatString(u"%03d.tmp", 7), u"007.tmp"},
      {FormatString(u"Zoom:%d", 150) + u"%", u"Zoom:150%"},
      {FormatString(u"DownLoading Program - %d%%", 45), u"DownLoading Program - 45%"},
      {FormatString(u"%6ld/%6ld", 1234L, -5L), u"  1234/    -5"},
      {FormatString(u"language=%ls\n", u"zh_CN"), u"language=zh_CN\n"},
      // value-box and label texts: padded integers, hexadecimal words, text runs around them
      {FormatString(u"%-6ld|%6ld|%-6d|%-4d|%-7ld", -42L, 1234567L, 0, -1, 65535L),
       u"-42   |1234567|0     |-1  |65535  "},
      {FormatString(u"0x%04X|0x%02X|%04x|%X|%5X|%-5X|", 0xBEEFu, 0xAu, 0xABu, 0u, 0xFFu, 0x1Fu),
       u"0xBEEF|0x0A|00ab|0|   FF|1F   |"},
      {FormatString(u"%+05d|% 05d|%-+5d|%- 5d|%+d|%05d", 42, 42, 42, 42, 0, -7),
       u"+0042| 0042|+42  | 42  |+0|-0007"},
      {FormatString(u"MI=%5ldh%2ldm OT=%5ldh%2ldm", 12L, 5L, -3L, 59L), u"MI=   12h 5m OT=   -3h59m"},
      {FormatString(u"%s%%%d%%%s", u"a", 5, u"b"), u"a%5%b"},
      {FormatString(u"Start Address=AM%d", 123456), u"Start Address=AM123456"},
      {FormatString(u"%d%d%d", 1, 22, 333), u"122333"},
      // odd formats: a lone trailing '%', an unknown conversion, an unfinished one
      {FormatString(u"100%"), u"100%"},
      {FormatString(u"%y|%d", 5), u"%y|5"},
      {FormatString(u"%5"), u"%5"},
  };
  // Both sides are compared as UTF-8, and the number in a failure is the zero-based position in
  // the table.
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(cases[i].got.ToUtf8(), CString(cases[i].want).ToUtf8()) << "case " << i;
  }
}

// The labels' decimal numbers come out as the format writes them.
TEST(CStringFormat, AppendDecimalWritesAsTheFormat) {
  // The smallest long long has no positive counterpart in its type, so code that simply negates a
  // negative number would overflow on it.
  const long long values[] = {0,
                              5,
                              -5,
                              42,
                              -42,
                              1023,
                              -1023,
                              std::numeric_limits<long long>::max(),
                              std::numeric_limits<long long>::min()};
  for (const long long v : values) {
    // The width is a minimum that includes the sign: -5 gives "-5" at width 2 and "-0005" at width
    // 5, while 1023 at width 2 keeps its four digits.
    for (const auto& [width, format] : {std::pair{0, u"%lld"}, {2, u"%02lld"}, {5, u"%05lld"}}) {
      // Text already in the string must survive, and must not count towards the width of the
      // number.
      std::u16string out = u"B";
      AppendDecimal(out, v, width);
      EXPECT_EQ(CString(out), CString(u"B") + FormatString(format, v)) << v << " " << width;
    }
  }
}

// Sizes in messages: megabytes of 2^20 bytes, one decimal rounded to the nearest; a size
// above a limit takes the decimals that show it above (never "1.0 MB, more than 1 MB").
TEST(CStringFormat, MegabytesAreSaidToTheTenth) {
  constexpr unsigned long long kMb = 1ull << 20;
  const struct {
    // A limit changes the text only when the size is above it and one decimal would hide that.
    // 1100000 / 1048576 is 1.049, which reads "1.0" like the limit, so a second decimal gives
    // "1.05". One byte over 1 MB is 1.00000095, which needs six decimals before it differs from 1.
    unsigned long long bytes, limit;
    const char16_t* text;
  } rows[] = {
      {2200000, kMb, u"2.1 MB"},  // 2.098 MB (not "3 MB")
      {3 * kMb, kMb, u"3.0 MB"},
      {1153434, 0, u"1.1 MB"},
      {kMb - 1, 0, u"1.0 MB"},  // 0.999999 rounds up to the next whole
      {0, 0, u"0.0 MB"},
      {100, 0, u"0.0 MB"},             // no limit
      {kMb, kMb, u"1.0 MB"},           // at the limit
      {1100000, kMb, u"1.05 MB"},      // 1.049: "1.0" would read as the limit
      {kMb + 1, kMb, u"1.000001 MB"},  // one byte more
      {16 * kMb + 1, 16 * kMb, u"16.000001 MB"},
      {100 * kMb, 16 * kMb, u"100.0 MB"},
      {16 * kMb + 60000, 16 * kMb, u"16.1 MB"},  // 16.057
      {~0ull, 0, u"17592186044416.0 MB"},
  };
  for (const auto& r : rows) EXPECT_EQ(MegabytesText(r.bytes, r.limit), CString(r.text)) << r.bytes;
}

TEST(CStringFormat, Utf8FormatAndAppend) {
  CString s;
  // The narrow format is read as UTF-8, yet %s in it still takes a UTF-16 argument.
  s.Format("%s=%d \xE2\x82\xAC", u"x", 3);
  EXPECT_EQ(s, u"x=3 €");
  s.AppendFormat(u" %.1f", 0.25);
  EXPECT_EQ(s, u"x=3 € 0.2");  // round half to even on the exact binary value 0.25
  // Format replaces the earlier contents, where AppendFormat above kept them.
  s.Format(u"%d", 1);
  EXPECT_EQ(s, u"1");
}

TEST(CStringFormat, HugeWidthIsBounded) {
  // The width asks for nearly a thousand million units. The result must stay within 2^20 + 1
  // units, and the limit must cut the padding, not the digit at the end.
  CString s = FormatString(u"%999999999d", 1);
  EXPECT_LE(s.GetLength(), (1 << 20) + 1);
  EXPECT_EQ(s.Right(1), u"1");
}

// Switches the process to a locale whose decimal separator is a comma and checks that
// Format still writes a point.
TEST(CStringFormat, IgnoresProcessLocale) {
  const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8",  "fr_FR.UTF-8", "fr_FR.utf8",  "de_DE",
                              "fr_FR",       "nl_NL.UTF-8", "ru_RU.UTF-8", "it_IT.UTF-8", "es_ES.UTF-8"};
  // Copied into a string because later setlocale calls may overwrite the text behind the returned
  // pointer.
  std::string old = std::setlocale(LC_ALL, nullptr);
  const char* found = nullptr;
  for (const char* name : candidates) {
    // setlocale returns null and changes nothing when the locale is not installed. The separator
    // is checked as well, since a locale's name does not prove that it uses a comma.
    if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point[0] == ',') {
      found = name;
      break;
    }
  }
  if (!found) {
    // A candidate may have been set and then rejected for its separator, so the old locale is
    // restored before the skip too.
    std::setlocale(LC_ALL, old.c_str());
    GTEST_SKIP() << "no locale with a decimal comma is installed (tried de_DE, fr_FR, nl_NL, ru_RU, it_IT, "
                    "es_ES); the C-locale formatting case was not exercised";
  }
  // Switches the C++ global locale as well as the C one, so formatting through either library
  // would show the comma.
  std::locale previous = std::locale::global(std::locale(found));
  char probe[16];
  // Proves that the switch took effect; without it the test could pass while the process still
  // wrote points.
  std::snprintf(probe, sizeof probe, "%.2f", 1.5);
  EXPECT_STREQ(probe, "1,50") << "the switched locale should really use a comma";
  CString got = FormatString(u"%.2f|%g|%e|%d", 1.5, 2.25, 1.0, 1234567);
  std::locale::global(previous);
  // Restored last, because setting the C++ global locale can itself change the C locale.
  std::setlocale(LC_ALL, old.c_str());
  EXPECT_EQ(got, u"1.50|2.25|1.000000e+00|1234567");
}

TEST(CStringUtf, RoundTripAndInvalidInput) {
  EXPECT_EQ(CString("a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"), CString(u"aé中😀"));
  EXPECT_EQ(CString(u"aé中😀").ToUtf8(), "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
  struct Bad {
    std::string in;
    const char16_t* want;
  };
  // One U+FFFD stands for the longest start of a valid sequence, otherwise for a single byte. E4
  // B8 could begin a character, so the two give one replacement; ED cannot be followed by A0, so
  // ED A0 80 gives three.
  const Bad bad[] = {
      {"a\x80z", u"a\uFFFDz"},                            // stray continuation byte
      {"a\xC3", u"a\uFFFD"},                              // truncated at the end
      {"\xE4\xB8z", u"\uFFFDz"},                          // truncated in the middle: one replacement
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong form
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"\xFF", u"\uFFFD"},
      {std::string("a\0b", 3), u"a"},  // a C string ends at the NUL
  };
  for (const auto& b : bad) EXPECT_EQ(CString(b.in.c_str()), CString(b.want)) << b.in;
  // With an explicit length the NUL is an ordinary character, unlike in the C string conversion
  // above.
  EXPECT_EQ(CString::FromUtf8(std::string_view("a\0b", 3)).GetLength(), 3);
  // Lone surrogates cannot be written as UTF-8.
  const char16_t lone[] = {u'x', 0xD800, u'y', 0xDC00, 0};
  EXPECT_EQ(CString(lone).ToUtf8(), "x\xEF\xBF\xBDy\xEF\xBF\xBD");
  // The cast selects the constructor for narrow strings; null gives an empty text.
  EXPECT_EQ(CString(static_cast<const char*>(nullptr)), u"");
}

// The characters of a text by code point: a surrogate pair is one, half a pair stands alone.
TEST(CStringUtf, CharacterAtIndex) {
  const char16_t text[] = {u'a', 0xD83D, 0xDE00, 0xDC00, 0xD800, u'b', 0};
  // The index counts UTF-16 units, not characters. Index 1 starts the pair D83D DE00, which is
  // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600 and takes two units; index 2 lands inside it and
  // gives the second half alone. Indexes outside the text give zero units.
  const struct {
    int index;
    char32_t code;
    int units;
  } kAt[] = {{0, u'a', 1},   {1, 0x1F600, 2}, {2, 0xDE00, 1}, {3, 0xDC00, 1},
             {4, 0xD800, 1}, {5, u'b', 1},    {6, 0, 0},      {-1, 0, 0}};
  for (const auto& at : kAt) {
    const CharacterAt c = CharacterAtIndex(CString(text), at.index);
    EXPECT_EQ(c.code, at.code) << at.index;
    EXPECT_EQ(c.units, at.units) << at.index;
  }
  // A NUL inside the text has code 0 but one unit, so units, not code, tells it from an index past
  // the end.
  EXPECT_EQ(CharacterAtIndex(CString(u'\0'), 0).units, 1);
}

TEST(CStringMembers, RepeatTakesTheCharacterFirst) {
  EXPECT_EQ(CString(u'-', 3), u"---");
  EXPECT_EQ(CString(u'x'), u"x");
  EXPECT_EQ(CString(u'-', -2), u"");
  // A count before the character does not build (it used to make 45 copies of char 51).
  static_assert(!std::is_constructible_v<CString, int, char16_t>);
}

TEST(CStringMembers, ExtractionClampsToTheString) {
  CString s(u"abcdef");
  EXPECT_EQ(s.Left(2), u"ab");
  EXPECT_EQ(s.Left(-1), u"");
  EXPECT_EQ(s.Left(99), u"abcdef");
  EXPECT_EQ(s.Right(2), u"ef");
  EXPECT_EQ(s.Right(-3), u"");
  EXPECT_EQ(s.Right(99), u"abcdef");
  EXPECT_EQ(s.Mid(2), u"cdef");
  EXPECT_EQ(s.Mid(2, 2), u"cd");
  // A negative start becomes 0 and the count stays whole: two characters, not a count reduced by
  // the five missing places.
  EXPECT_EQ(s.Mid(-5, 2), u"ab");
  EXPECT_EQ(s.Mid(4, 99), u"ef");
  EXPECT_EQ(s.Mid(6), u"");
  EXPECT_EQ(s.Mid(99, 1), u"");
  EXPECT_EQ(s.Mid(1, -1), u"");
  EXPECT_EQ(s.SpanIncluding(u"abx"), u"ab");
  EXPECT_EQ(s.SpanExcluding(u"dq"), u"abc");
  // Reading at the length itself is allowed and gives the terminator.
  EXPECT_EQ(s.GetAt(6), u'\0');
}

TEST(CStringMembers, FindAndCompare) {
  CString s(u"a.b.c");
  EXPECT_EQ(s.Find(u'.'), 1);
  EXPECT_EQ(s.Find(u'.', 2), 3);
  // The search includes its start index, here 4, which is the final "c"; the last point is at 3.
  EXPECT_EQ(s.Find(u'.', 4), -1);
  EXPECT_EQ(s.Find(u'.', 99), -1);
  EXPECT_EQ(s.Find(u'a', -3), 0);
  EXPECT_EQ(s.Find(CString(u"b.c")), 2);
  EXPECT_EQ(s.Find(CString(u"zz")), -1);
  EXPECT_EQ(s.Find(CString(u"")), 0);
  EXPECT_EQ(s.ReverseFind(u'.'), 3);
  EXPECT_EQ(s.ReverseFind(u'z'), -1);
  // The earliest place in the string wins, not the order of the set: "b" is at 2 and "c" at 4.
  EXPECT_EQ(s.FindOneOf(u"cb"), 2);
  EXPECT_EQ(CString(u"abc").Compare(u"abd"), -1);
  EXPECT_EQ(CString(u"abc").Compare(u"abc"), 0);
  EXPECT_EQ(CString(u"abc").CompareNoCase(u"ABC"), 0);
  EXPECT_GT(CString(u"abcd").CompareNoCase(u"ABC"), 0);
  EXPECT_NE(CString(u"é").CompareNoCase(u"É"), 0);  // only ASCII letters fold
}

TEST(CStringMembers, Modification) {
  CString t(u" \t\r\n x y \v\f");
  EXPECT_EQ(t.Trim(), u"x y");
  EXPECT_EQ(CString(u"  x  ").TrimLeft(), u"x  ");
  EXPECT_EQ(CString(u"  x  ").TrimRight(), u"  x");
  EXPECT_EQ(CString(u"--x--").Trim(u'-'), u"x");
  // The argument is a set of characters, not a prefix; trimming stops at "1", the first character
  // outside it.
  EXPECT_EQ(CString(u"0x12ab").TrimLeft(u"0x"), u"12ab");

  CString r(u"aaa-aaa");
  // Matches do not overlap: in "aaa" the first two letters are replaced and the third is left,
  // giving "ba".
  EXPECT_EQ(r.Replace(u"aa", u"b"), 2);
  EXPECT_EQ(r, u"ba-ba");
  EXPECT_EQ(r.Replace(u'a', u'c'), 2);
  EXPECT_EQ(r, u"bc-bc");
  EXPECT_EQ(r.Replace(u"", u"x"), 0);
  EXPECT_EQ(r.Replace(u"bc", u"bcbc"), 2);  // the replacement is not searched again
  EXPECT_EQ(r, u"bcbc-bcbc");
  EXPECT_EQ(r.Remove(u'c'), 4);
  EXPECT_EQ(r, u"bb-bb");
  // Insert and Delete return the new length, while Replace and Remove return how many places they
  // changed. Positions past the end are clamped: inserting at 99 appends, and deleting there
  // removes nothing.
  EXPECT_EQ(r.Insert(2, u'+'), 6);
  EXPECT_EQ(r.Insert(99, CString(u"!")), 7);
  EXPECT_EQ(r, u"bb+-bb!");
  EXPECT_EQ(r.Delete(2, 2), 5);
  EXPECT_EQ(r.Delete(4, 99), 4);
  EXPECT_EQ(r.Delete(99), 4);
  EXPECT_EQ(r, u"bbbb");

  EXPECT_EQ(CString(u"aBc1中z").MakeUpper(), u"ABC1中Z");
  EXPECT_EQ(CString(u"aBc1中Z").MakeLower(), u"abc1中z");
  // The surrogate pair keeps its inner order; reversing single units would leave two invalid
  // halves.
  EXPECT_EQ(CString(u"ab😀").MakeReverse(), u"😀ba");
}

TEST(CStringMembers, Tokenize) {
  CString s(u",,a,bc;;d,");
  std::vector<std::u16string> tokens;
  int pos = 0;
  // The loop ends when pos becomes -1, not on an empty token. Runs of delimiters are skipped, so
  // ",,", ";;" and the final comma yield no empty tokens.
  for (CString tok = s.Tokenize(u",;", pos); pos != -1; tok = s.Tokenize(u",;", pos))
    tokens.push_back(tok.str());
  EXPECT_EQ(tokens, (std::vector<std::u16string>{u"a", u"bc", u"d"}));

  pos = 0;
  EXPECT_EQ(CString(u"ab").Tokenize(u"", pos), u"ab");  // no delimiters: the rest, then the end
  // This is a new temporary string, so the progress of the previous call is carried by pos alone.
  EXPECT_EQ(CString(u"ab").Tokenize(u"", pos), u"");
  EXPECT_EQ(pos, -1);
  pos = -5;
  // A negative position counts as already finished, so a further call after the end gives an empty
  // text and leaves pos at -1.
  EXPECT_EQ(s.Tokenize(u",", pos), u"");
  EXPECT_EQ(pos, -1);
}

}  // namespace
