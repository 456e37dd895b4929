#include "platform/string_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/archive.h"
#include "platform/composed_text.h"

namespace {

class StringTableTest : public ::testing::Test {
 protected:
  void TearDown() override { g_LanguageIsChinese = 0; }
};

TEST_F(StringTableTest, IdsAreUniqueAndAscending) {
  auto entries = StringTableEntries();
  ASSERT_FALSE(entries.empty());
  for (size_t i = 1; i < entries.size(); ++i) {
    EXPECT_LT(entries[i - 1].id, entries[i].id) << "at entry " << i;
  }
  for (const auto& e : entries) {
    ASSERT_NE(e.english, nullptr);
    ASSERT_NE(e.chinese, nullptr);
    EXPECT_TRUE(*e.english || *e.chinese) << "id " << e.id << " has no text";
  }
}

TEST_F(StringTableTest, ChoosesTheColumnByLanguage) {
  EXPECT_EQ(LoadString(128), u"Zovuzi Editor");
  EXPECT_EQ(LoadString(950),
            u"No printer installed!\n\nSelect the Control Panel printer icon to install a printer.");
  EXPECT_EQ(LoadString(1579), u"");  // only in the Chinese table
  EXPECT_FALSE(HasString(1579));
  EXPECT_EQ(LoadString(4), u"");  // unknown id
  EXPECT_FALSE(HasString(4));

  g_LanguageIsChinese = 1;
  EXPECT_EQ(LoadString(1579), u"接通延时定时器");
  EXPECT_TRUE(HasString(1579));
  EXPECT_EQ(LoadString(128), u"Zovuzi Editor");  // no Chinese text: the English one
  EXPECT_TRUE(HasString(128));
}

TEST_F(StringTableTest, TextsFormatAsTheirUsersExpect) {
  CString s;
  s.Format(LoadString(377).GetString(), LoadString(128).GetString(), u".txt");
  EXPECT_EQ(s, u"Zovuzi Editor Can't load this type of file .txt");
  s.Format(LoadString(565).GetString(), 150);
  EXPECT_EQ(s + u"%", u"Zoom:150%");
  s.Format(LoadString(378).GetString(), -10000.0, 10000.0);
  EXPECT_EQ(s, u"Number between -10000.00 and 10000.00");
}

// A control's caption is looked up: as it stands, as a name in brackets after a block
// number, or with its numbers standing for "%d". A text the program put together (a
// message with a file name, a number of its own) is not matched back to the format it
// came from: it reaches the user composed in the interface's language, or as it stands.
TEST_F(StringTableTest, CaptionTextLooksUpCaptionsAndNothingComposed) {
  struct Case {
    const char16_t* english;
    const char16_t* chinese;
  };
  const Case cases[] = {
      {u"Open file error!", u"打开文件出错！"},
      {u"B3[On-Delay]", u"B3[接通延时定时器]"},
      {u"Coil 12", u"线圈 12"},
      {u"GMT(+8)", u"GMT(+8)"},
      // Finished texts of the table's formats stay as they are.
      {u"Can't Find /opt/a b/ZOVUZI-EDITOR_GBK.CHM, Please Check!",
       u"Can't Find /opt/a b/ZOVUZI-EDITOR_GBK.CHM, Please Check!"},
      {u"Please enter an integer between -5 and 15", u"Please enter an integer between -5 and 15"},
      {u"Cannot save \"/tmp/x.bfb\": Is a directory", u"Cannot save \"/tmp/x.bfb\": Is a directory"},
      {u"DownLoad Starts...\nDownLoad Suspend!\n", u"DownLoad Starts...\nDownLoad Suspend!\n"},
      {u"Nothing the table knows", u"Nothing the table knows"},
  };
  for (const Case& c : cases) EXPECT_EQ(CaptionText(c.english), CString(c.english)) << "English interface";
  g_LanguageIsChinese = 1;
  for (const Case& c : cases)
    EXPECT_EQ(CaptionText(c.english).ToUtf8(), CString(c.chinese).ToUtf8()) << CString(c.english).ToUtf8();
}

// Each English text of the caption table is there once: a lookup finds one Chinese text,
// and a second entry with the same key would be dead text (or a second wording).
TEST_F(StringTableTest, TheCaptionTableHoldsEachEnglishTextOnce) {
  std::map<std::u16string, int> seen;
  for (const CaptionEntry& e : CaptionEntries()) ++seen[e.english];
  for (const auto& [english, count] : seen)
    EXPECT_EQ(count, 1) << CString(english.c_str()).ToUtf8() << " is held " << count << " times";
}

namespace {

// One conversion of a format ("%d", "%ls", "%.2f", "%1"): where it stands, how long it
// is, its letter (0 for a numbered one) and its number ("%1".."%9"; 0 for one taken in
// order). "%%" is none.
struct FormatConversion {
  size_t at;
  size_t length;
  char16_t letter;
  int number;
};

std::vector<FormatConversion> ConversionsOf(std::u16string_view f) {
  std::vector<FormatConversion> found;
  for (size_t i = 0; i + 1 < f.size(); ++i) {
    if (f[i] != u'%') continue;
    if (f[i + 1] == u'%') {
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < f.size() && std::u16string_view(u"-+ 0#.123456789lh").find(f[j]) != std::u16string_view::npos)
      ++j;
    if (j < f.size() && std::u16string_view(u"diuoxXfFeEgGcCsS").find(f[j]) != std::u16string_view::npos) {
      found.push_back({i, j + 1 - i, f[j], 0});
      i = j;
    } else if (f[i + 1] >= u'1' && f[i + 1] <= u'9') {
      found.push_back({i, 2, 0, f[i + 1] - u'0'});
      ++i;
    }
  }
  return found;
}

// The arguments a format of the caption table takes: how many conversions in order
// ("%d", "%ls", "%.2f") and the highest "%1".."%9".
struct FormatArguments {
  int inOrder = 0;
  int highestNumbered = 0;
};

FormatArguments ArgumentsOf(std::u16string_view f) {
  FormatArguments a;
  for (const FormatConversion& c : ConversionsOf(f)) {
    if (c.number > 0)
      a.highestNumbered = std::max(a.highestNumbered, c.number);
    else
      ++a.inOrder;
  }
  return a;
}

}  // namespace

// A format's Chinese text takes every argument of its English text (in their order, or
// numbered in its own), so that a composed message loses no file name or number.
TEST_F(StringTableTest, EachChineseFormatTakesTheArgumentsOfItsEnglishText) {
  for (const CaptionEntry& e : CaptionEntries()) {
    const FormatArguments english = ArgumentsOf(e.english);
    const FormatArguments chinese = ArgumentsOf(e.chinese);
    const int taken = english.inOrder + english.highestNumbered;
    if (taken == 0) continue;
    if (chinese.highestNumbered > 0 && chinese.inOrder == 0)
      EXPECT_EQ(chinese.highestNumbered, taken) << CString(e.english).ToUtf8();
    else
      EXPECT_EQ(chinese.inOrder + chinese.highestNumbered, taken) << CString(e.english).ToUtf8();
  }
}

namespace {

// The escapes the program's string literals use.
std::u16string Unescaped(std::u16string_view s) {
  std::u16string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != u'\\' || i + 1 >= s.size()) {
      out += s[i];
      continue;
    }
    const char16_t c = s[++i];
    if (c == u'n') {
      out += u'\n';
    } else if (c == u'r') {
      out += u'\r';
    } else if (c == u't') {
      out += u'\t';
    } else if (c == u'u' && i + 4 < s.size()) {
      out += static_cast<char16_t>(std::stoi(std::string(s.begin() + i + 1, s.begin() + i + 5), nullptr, 16));
      i += 4;
    } else {
      out += c;  // \" \\ \'
    }
  }
  return out;
}

// The texts that the first argument of each TableText(...) of a source gives as string
// literals (adjacent literals joined; each alternative of a choice on its own), with
// their lines.
std::vector<std::pair<int, std::u16string>> TableTextLiterals(const std::u16string& src) {
  std::vector<std::pair<int, std::u16string>> found;
  const std::u16string_view call = u"TableText(";
  for (size_t at = src.find(call); at != std::u16string::npos; at = src.find(call, at + 1)) {
    if (at > 0 && (std::isalnum(src[at - 1]) || src[at - 1] == u'_')) continue;
    const int line =
        1 + static_cast<int>(std::count(src.begin(), src.begin() + static_cast<long>(at), u'\n'));
    std::u16string text;
    bool inText = false;
    int depth = 0;
    for (size_t i = at + call.size(); i < src.size(); ++i) {
      const char16_t c = src[i];
      if (c == u'"') {
        const size_t start = i + 1;
        size_t end = start;
        while (end < src.size() && src[end] != u'"') end += src[end] == u'\\' ? 2 : 1;
        const bool wide = i > 0 && src[i - 1] == u'u';
        if (wide) text += Unescaped(std::u16string_view(src).substr(start, end - start));
        inText = inText || wide;
        i = end;
        continue;
      }
      if (c == u' ' || c == u'\n' || (c == u'u' && i + 1 < src.size() && src[i + 1] == u'"')) continue;
      if (inText) found.emplace_back(line, std::move(text));
      text.clear();
      inText = false;
      if (c == u'(' || c == u'[' || c == u'{') ++depth;
      if (c == u')' || c == u']' || c == u'}') {
        if (depth == 0) break;
        --depth;
      }
      if (c == u',' && depth == 0) break;
    }
  }
  return found;
}

}  // namespace

// Every text the program composes from a literal of the caption table (TableText) has
// its Chinese text there: a text added without one would stay English in the Chinese
// interface.
TEST_F(StringTableTest, EveryTableTextOfTheProgramIsInTheTable) {
  std::set<std::u16string> keys;
  for (const CaptionEntry& e : CaptionEntries()) keys.insert(e.english);
  const std::filesystem::path root =
      std::filesystem::path(ZOVUZI_TEST_DATA_DIR).parent_path().parent_path() / "src";
  ASSERT_TRUE(std::filesystem::is_directory(root)) << root;
  int literals = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const CString source = CString::FromUtf8(bytes);
    const std::u16string text(source.GetString(), static_cast<size_t>(source.GetLength()));
    for (const auto& [line, literal] : TableTextLiterals(text)) {
      ++literals;
      EXPECT_TRUE(keys.count(literal)) << entry.path().string() << ":" << line << ": \""
                                       << CString(literal.c_str()).ToUtf8() << "\" has no Chinese text";
    }
  }
  EXPECT_GT(literals, 300);
}

namespace {

// ---- Chinese typography ----------------------------------------------------------------

bool IsHan(char16_t c) {
  return (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF);
}

// A character a Chinese sentence sets its punctuation against: a Han character, a
// full-width mark or bracket, Chinese quotation marks, an ellipsis.
bool IsChineseSide(char16_t c) {
  return IsHan(c) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF) || c == u'\u201C' ||
         c == u'\u201D' || c == u'\u2026';
}

// One piece of a text: a character or a format's conversion ("%ls", "%04X", "%2").
struct TextPiece {
  std::u16string text;
  bool conversion = false;
  bool string = false;  // a conversion that takes a text, which reads in the interface's language
  int argument = 0;     // a conversion's argument: its number ("%2"), or its place among those in order
};

// The pieces of a Chinese text; a numbered conversion ("%2") takes the kind of the English
// format's conversion of that number, which says whether a text fills it in.
std::vector<TextPiece> PiecesOf(std::u16string_view text, std::u16string_view english) {
  const std::vector<FormatConversion> englishConversions = ConversionsOf(english);
  const auto isText = [](char16_t letter) { return letter == u's' || letter == u'S'; };
  std::vector<TextPiece> pieces;
  const std::vector<FormatConversion> conversions = ConversionsOf(text);
  auto next = conversions.begin();
  int inOrder = 0;
  for (size_t i = 0; i < text.size();) {
    if (next != conversions.end() && next->at == i) {
      const size_t n = static_cast<size_t>(next->number - 1);
      const bool string = next->number == 0
                              ? isText(next->letter)
                              : n < englishConversions.size() && englishConversions[n].number == 0 &&
                                    isText(englishConversions[n].letter);
      pieces.push_back({std::u16string(text.substr(i, next->length)), true, string,
                        next->number > 0 ? next->number : ++inOrder});
      i += next->length;
      ++next;
    } else {
      pieces.push_back({std::u16string(1, text[i]), false, false});
      ++i;
    }
  }
  return pieces;
}

bool IsChar(const TextPiece& p, std::u16string_view set) {
  return !p.conversion && p.text.size() == 1 && set.find(p.text[0]) != set.npos;
}

// Whether the piece next to `at` in the direction `step` (past spaces, straight quotes and,
// after the mark, line breaks) is Chinese: a Chinese character or a text the interface's
// language fills in.
bool ChineseBeside(const std::vector<TextPiece>& pieces, size_t at, int step) {
  const std::u16string_view skipped = step < 0 ? u" \"'" : u" \"'\n\r\t";
  for (long i = static_cast<long>(at) + step; i >= 0 && i < static_cast<long>(pieces.size()); i += step) {
    const TextPiece& p = pieces[static_cast<size_t>(i)];
    if (IsChar(p, skipped)) continue;
    return p.conversion ? p.string : IsChineseSide(p.text[0]);
  }
  return false;
}

// A Chinese text quotes a path or a name as the rest of its sentence does, in full-width
// quotes ("“%ls”"); ASCII double quotes stay only around a value written as an
// assignment ("En=\"0\"", the device's notation). Each other ASCII quote, as "at N: ..." lines.
// scripts/fullwidth_quotes.py sets a table's texts so.
std::vector<std::string> AsciiQuoteFaults(std::u16string_view text) {
  std::vector<std::string> faults;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'"') continue;
    if (i > 0 && text[i - 1] == u'=') {
      const size_t close = text.find(u'"', i + 1);
      if (close != std::u16string_view::npos) {
        i = close;
        continue;
      }
    }
    faults.push_back("at " + std::to_string(i) +
                     ": an ASCII quote in a Chinese text (write \u201c and \u201d; "
                     "scripts/fullwidth_quotes.py sets the tables' texts so)");
  }
  return faults;
}

// What a Chinese sentence must not hold, each with the reason, as "at N: '...' ..." lines:
// an ASCII , : ; ! ? beside Chinese (a colon between 时, 分 and 秒 is a time's, as in
// "时:分"), an ASCII full stop that ends a Chinese sentence, ASCII brackets around Chinese
// (or around a text the interface's language fills in), and an ASCII space beside a
// full-width mark, which carries its own.
std::vector<std::string> TypographyFaults(std::u16string_view text, std::u16string_view english) {
  const std::vector<TextPiece> pieces = PiecesOf(text, english);
  std::vector<std::string> faults;
  const auto context = [&pieces](size_t at) {
    std::u16string around;
    for (size_t i = at >= 6 ? at - 6 : 0; i < std::min(pieces.size(), at + 7); ++i) around += pieces[i].text;
    return "\"" + CString(around.c_str()).ToUtf8() + "\"";
  };
  const auto fault = [&](size_t at, const std::string& what) {
    faults.push_back("at " + std::to_string(at) + ": " + what + " in " + context(at));
  };
  bool anyHan = false;
  for (const TextPiece& p : pieces) anyHan = anyHan || (!p.conversion && IsHan(p.text[0]));
  const auto han = [&pieces](size_t i, std::u16string_view set) {
    return i < pieces.size() && !pieces[i].conversion && set.find(pieces[i].text[0]) != set.npos;
  };
  for (size_t i = 0; i < pieces.size(); ++i) {
    const TextPiece& p = pieces[i];
    if (IsChar(p, u",:;!?")) {
      if (p.text == u":" && i > 0 && han(i - 1, u"时分") && han(i + 1, u"分秒")) continue;
      // A Chinese label's colon ends it ("字符集1：") where its value follows later.
      const bool endsLabel = p.text == u":" && anyHan && i + 1 == pieces.size();
      if (endsLabel || ChineseBeside(pieces, i, -1) || ChineseBeside(pieces, i, 1))
        fault(i,
              "ASCII '" + CString(p.text.c_str()).ToUtf8() + "' beside Chinese text (write it full-width)");
    } else if (IsChar(p, u".") && i > 0 && !pieces[i - 1].conversion && IsHan(pieces[i - 1].text[0]) &&
               (i + 1 == pieces.size() || IsChar(pieces[i + 1], u" \n\r\t"))) {
      fault(i, "ASCII '.' ending a Chinese sentence (write '\u3002')");
    } else if (IsChar(p, u"\uFF0C\u3002\uFF1A\uFF1B\uFF01\uFF1F")) {
      if ((i > 0 && IsChar(pieces[i - 1], u" ")) || (i + 1 < pieces.size() && IsChar(pieces[i + 1], u" ")))
        fault(i, "an ASCII space beside the full-width '" + CString(p.text.c_str()).ToUtf8() +
                     "', which carries its own space");
    }
  }
  for (std::string& f : AsciiQuoteFaults(text)) faults.push_back(std::move(f));
  std::vector<size_t> open;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (IsChar(pieces[i], u"(")) {
      open.push_back(i);
    } else if (IsChar(pieces[i], u")") && !open.empty()) {
      const size_t from = open.back();
      open.pop_back();
      bool chinese = false;
      std::vector<const TextPiece*> inside;
      for (size_t k = from + 1; k < i; ++k) {
        chinese = chinese || (!pieces[k].conversion && IsHan(pieces[k].text[0]));
        if (!IsChar(pieces[k], u" \"'")) inside.push_back(&pieces[k]);
      }
      const bool filledIn = anyHan && inside.size() == 1 && inside[0]->string;
      if (chinese || filledIn)
        fault(from, std::string("ASCII brackets around ") + (chinese ? "Chinese text" : "a text in Chinese") +
                        " (write '\uFF08' and '\uFF09')");
    }
  }
  return faults;
}

// The texts the device's own documentation gives in Chinese: they stand as it gives them
// (its ASCII brackets and marks included), by their ids.
struct GivenText {
  UINT id;
  const char16_t* text;
};
constexpr GivenText kGivenChineseTexts[] = {
    {132, u"脉冲宽度 (TH)"},         {133, u"脉冲间隔 (TL)"},    {134, u"最大接通延时时间 (TH)"},
    {135, u"最大关断延时时间 (TL)"}, {136, u"接通延时时间(TH)"}, {137, u"关断延时时间(TL)"},
    {142, u"预警时间 (T!)"},         {143, u"预警周期 (T!L)"},   {144, u"关断延时 (T)"},
    {145, u"常明使能延时 (TL)"},     {171, u"分钟 (m:s)"},       {172, u"秒 (s:1/100s)"},
    {1245, u"小时 (h:m)"},
};

bool IsGivenText(std::u16string_view text) {
  return std::any_of(std::begin(kGivenChineseTexts), std::end(kGivenChineseTexts),
                     [text](const GivenText& g) { return text == g.text; });
}

}  // namespace

// The Chinese interface is set as Chinese: every Chinese text of the caption table and of
// the string table's columns (its strings, the dialogs' and menus' texts) takes
// full-width punctuation beside Chinese ("，。：；！？", "（）" around Chinese, no ASCII space
// beside them), also where a format's conversion stands for a text the interface's
// language fills in ("%s：%s"). Numbers, names and Latin terms keep theirs ("(TH)",
// "12:30", "7,1", "PC->设备", "..."). The few texts the device's documentation gives in
// Chinese stand exactly as given.
TEST_F(StringTableTest, ChineseTextsTakeFullWidthPunctuation) {
  struct Row {
    std::string where;
    std::u16string_view english;
    std::u16string_view chinese;
  };
  std::vector<Row> rows;
  for (const CaptionEntry& e : CaptionEntries())
    rows.push_back({"caption table, \"" + CString(e.english).ToUtf8() + "\"", e.english, e.chinese});
  for (const StringTableEntry& e : StringTableEntries())
    rows.push_back({"string table, id " + std::to_string(e.id), e.english, e.chinese});
  for (const UiTextEntry& e : UiTextEntries())
    rows.push_back({"dialog and menu texts, id " + std::to_string(e.id), u"", e.chinese});
  for (const MenuCaptionEntry& e : MenuCaptionEntries())
    rows.push_back({"menu captions, \"" + CString(e.english).ToUtf8() + "\"", e.english, e.chinese});
  int checked = 0;
  for (const Row& row : rows) {
    if (row.chinese.empty() || IsGivenText(row.chinese)) continue;
    ++checked;
    for (const std::string& f : TypographyFaults(row.chinese, row.english))
      ADD_FAILURE() << row.where << ": \"" << CString(std::u16string(row.chinese).c_str()).ToUtf8() << "\" "
                    << f;
  }
  EXPECT_GT(checked, 1500);
  for (const GivenText& g : kGivenChineseTexts)
    EXPECT_EQ(LookupUiText(g.id).ToUtf8(), CString(g.text).ToUtf8()) << "id " << g.id;
}

// The rule itself, on texts written for it: what it finds and what it leaves.
TEST_F(StringTableTest, TheTypographyRuleFindsWhatItShould) {
  struct Case {
    const char16_t* chinese;
    const char16_t* english;
    size_t faults;
  };
  const Case cases[] = {
      {u"无法保存 \"%ls\": %s", u"Cannot save \"%ls\": %s", 3},
      {u"无法保存“%ls”：%s", u"Cannot save \"%ls\": %s", 0},
      {u"删除 \"%ls\" 吗？", u"Delete \"%ls\"?", 2},
      {u"“%s”", u"\"%s\"", 0},
      {u"\"%s\"", u"\"%s\"", 2},  // quotes are Chinese ones in any Chinese text
      {u"En=\"0\" 时输出为", u"When En=\"0\", output is", 0},
      {u"数据记录项 %1 记录 B%3 位置 %2 的参数;设备只接受位置 0 到 %4。", u"", 1},
      {u"%s:%s", u"%s: %s", 1},
      {u"%1:%2 个块", u"%s: %d blocks", 1},
      {u"光标位于 %1, %2", u"Cursor at %1, %2", 0},  // two numbers
      {u"(十六进制)", u"(Hex)", 1},
      {u"无法重做（%s）。", u"(%s)", 0},
      {u"无法重做(%s)。", u"(%s)", 1},
      {u"用户 \"%ls\"(%u)", u"user \"%ls\" (%u)", 2},
      {u"用户“%ls”(%u)", u"user \"%ls\" (%u)", 0},
      {u"积分时间(TI)", u"", 0},
      {u"偶校验，7,1", u"", 0},
      {u"MI-时:分", u"", 0},
      {u"月.日", u"", 0},
      {u"开始下载...\n", u"", 0},
      {u"图形保持原样.", u"", 1},
      {u"无法保存： 没有文件名。", u"", 1},
      {u"PC->设备 失败！", u"", 0},
      {u"失败！!!", u"", 1},
      {u"%d:%02d", u"%d:%02d", 0},
      {u"字符集1:", u"Character set1:", 1},  // a label its value follows
      {u"%d:", u"%d:", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TypographyFaults(c.chinese, c.english).size(), c.faults) << CString(c.chinese).ToUtf8();
}

namespace {

// ---- Spacing between Chinese and Latin words and numbers ------------------------------

// A conversion that a Chinese phrase fills: a text of the table composed in the
// interface's language ("偏移 %2 处的%1已损坏" with "标签"), which sets against the Chinese
// beside it without a space. Every other conversion stands for a number, a Latin name or a
// file name and takes a space beside Chinese ("第 %d 行", "端口 %ls 不存在"). An entry names
// the caption table's text by its English text, or the string table's by its id, and the
// argument the conversion takes (its number, or its place among the conversions in order).
struct ChinesePhraseArgument {
  UINT id;               // the string table's entry; 0 for the caption table's
  const char16_t* text;  // the caption table's English text
  int argument;
};
constexpr ChinesePhraseArgument kChinesePhraseArguments[] = {
    // The file dialog's filter: the documents' names ("功能块文件 (*.bfb)").
    {912, nullptr, 2},
    {912, nullptr, 3},
    {0, u"%s at offset %d is damaged", 1},
    {0, u"%s File: %s", 1},
    {0, u"empty entry in the %s", 1},
    {0, u"Maximun %d %s can be used in one message text.", 2},
    {0, u"The list of %ls held %d entries; the %d beyond the first %d were left out.", 1},
    {0, u"wire %s list of %d points", 1},
    {0,
     u"Cannot save \"%s\" in place (it has a second name, an owner or group you cannot give a new file, a "
     u"mode its file system cannot give one, an access list or extended attributes a new file cannot carry, "
     u"or its folder takes no new file or keeps each file to its owner), and a save in place needs a "
     u"record that keeps it safe from a crash. No "
     u"record can be kept: %s; and %s. The file is unchanged. Save As under a name in a folder you may write "
     u"works.",
     3},
    {0, u"\"%ls\" is %ls, owned by %ls", 2},
    {0, u"\"%ls\" is %ls, owned by %ls", 3},
    // A file's owner, then and now ("您", "用户 ...").
    {0, u"It belongs to %ls now; it belonged to %ls.", 1},
    {0, u"It belongs to %ls now; it belonged to %ls.", 2},
    {0, u"It belongs to %ls.", 1},
    {0,
     u"a file made there belongs to %ls, as its file system shows it, so no later start could read it back "
     u"or "
     u"remove it",
     1},
    {0, u"What the link leads to belongs to %ls; the file this window opened or last saved belonged to %ls.",
     1},
    {0, u"What the link leads to belongs to %ls; the file this window opened or last saved belonged to %ls.",
     2},
    {0, u"What the link leads to belongs to %ls.", 1},
    {0,
     u"\"%ls\" is a symbolic link now, and the link belongs to %ls: it was put in the place of the file "
     u"this window opened or last saved, by another program or by hand. It leads to \"%ls\".",
     2},
    // The series as the model tree names it ("Rilo 系列").
    {0, u"B%d%s : The reference is not supported by this device %s", 3},
    {0, u"%s: %s is %d; the device takes %d to %d only.", 2},
    {0, u"%s: a device keeps %s in hundredths; %ls in the file is %ls now.", 2},
    {0, u"%s: a device of this series keeps %s in whole hours; %d h %d min in the file is %d h now.", 2},
    {0, u"%s: %s is %.2f; the device takes %.2f to %.2f only.", 2},
    {0, u"%s has the letter \"%ls\", which the device cannot keep there.", 1},
    {0, u"%s has %d letters; the device keeps %d.", 1},
    {0,
     u"The I/O status name in columns %d to %d has %ls as letter %d of its name for status %ls; the device "
     u"takes one character of the codes %d to %d there.",
     3},
    {0,
     u"Letter %d of the name for status %ls is %ls; the device takes one character of the codes %d to %d "
     u"there.",
     3},
    {0, u"%s It was left out.", 1},
    {0, u"%s The element and the line's text were left out.", 1},
    // The string table's "Number between %d and %d" in the interface's language.
    {0, u"Please enter a %s", 1},
    {0,
     u"The settings cannot be kept in \"%s\": it is %s, not a file. It is left as it is.\nThe recent-file "
     u"list is kept only until the program ends; remove or rename it to keep the list again.",
     2},
    {0,
     u"The settings cannot be kept while \"%s\" is %s: the program locks them through a file of that name. "
     u"It is left as it is.\nThe recent-file list is kept only until the program ends; remove or rename it "
     u"to keep the list again.",
     2},
    {0, u"a link to %s", 1},
    // The message-text settings' ticker field by its caption ("逐行"), and the note that says it.
    {0,
     u"%s is %d ms in the file; the device ticks line by line at %d times the time character by "
     u"character: %d ms.",
     1},
    {0, u"%s OK sets it to that.", 1},
    // A field of a block's page by its caption, in the read-back's words (of a block, or of
    // the part of the program it stands in).
    {0, u"%s is %s in the diagram; the device would give it back as %s.", 1},
    {0, u"%s: %s is %d in the diagram; the device would give it back as %d.", 2},
    {0, u"%s is taken from %ls in the diagram; the device would give it back as %s.", 1},
    {0, u"%s is %s in the diagram; the device would give it back taken from %ls.", 1},
    // The same field in the opening's repairs.
    {0, u"%s: a device of this series has one shift register; %s %d in the file is 0 now.", 2},
    {0, u"%s: the device runs %s %ls; the file named %ls.", 2},
    {0, u"%s: the device runs its data address %d, %s %ls; the file named %ls.", 3},
    {0,
     u"%s holds %d, neither \"%s\" nor \"%s\": a device's Modbus write takes one of the two, and its page "
     u"shows neither.",
     1},
    {0,
     u"%s is %d in the diagram; the device keeps it in the scopes of the message texts only, and the program "
     u"has none: it would give it back as %d.",
     1},
    // What the device runs of a PT100's scaling, the fields by their captions ("增益 1.00 和偏移量 0"),
    // and the unit the sensor shows it in ("摄氏度，x 1").
    {0, u"%s %ls and %s %d", 1},
    {0, u"%s %ls and %s %d", 3},
    {0, u"%s %ls, %s %d, %s %d and %s %d", 1},
    {0, u"%s %ls, %s %d, %s %d and %s %d", 3},
    {0, u"%s %ls, %s %d, %s %d and %s %d", 5},
    {0, u"%s %ls, %s %d, %s %d and %s %d", 7},
    {0, u"%s: the device runs %s, the scaling the sensor \"%s\" shows in %s; the file named %s.", 2},
    {0, u"%s: the device runs %s, the scaling the sensor \"%s\" shows in %s; the file named %s.", 4},
    {0, u"%s: the device runs %s, the scaling the sensor \"%s\" shows in %s; the file named %s.", 5},
    {0,
     u"%s: the device runs %s, which the sensor \"%s\" shows in no unit and resolution; its sensor is "
     u"\"%s\" now, whose page shows them.",
     2},
};

// The same for a Chinese literal of the program's own sources, named by the literal.
struct ChinesePhraseInSource {
  const char16_t* literal;
  int argument;
};
constexpr ChinesePhraseInSource kChinesePhrasesInSources[] = {
    // A date with its weekday and the half of the day ("2026 年 12 月 12 日星期六下午 3:05:00").
    {u"%d 年 %d 月 %d 日%s%s %d:%02d:%02d", 4},
};

// Texts whose spaces at the start and end pad what they size (a status bar pane).
constexpr UINT kPaddedTexts[] = {59135};

enum class SpacingSide { kOther, kHan, kLatin, kPhrase };

// What a Chinese text breaks of the spacing rule, as "at N: ... in \"...\"" lines: a Latin
// word, a number, a straight quote or a conversion (a number or a name) that touches a
// Chinese character; a space between Chinese and a conversion that a Chinese phrase fills
// (`phrase` says which arguments are such); a space at the start or end of the text or of
// a line.
std::vector<std::string> SpacingFaults(std::u16string_view text, std::u16string_view english,
                                       const std::function<bool(int)>& phrase) {
  const std::vector<TextPiece> pieces = PiecesOf(text, english);
  const auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  // Whether the bracket at i opens (step 1) or closes (step -1) a group of Latin text: no
  // Chinese and no Chinese phrase inside ("(TH)", "(*.bfb)", "[%d]"), and no menu's key
  // letter ("(&F)"). Such a group stands beside Chinese as a Latin word does.
  const auto latinGroup = [&](long i, int step) {
    const std::u16string_view close = step > 0 ? (pieces[static_cast<size_t>(i)].text == u"(" ? u")" : u"]")
                                               : (pieces[static_cast<size_t>(i)].text == u")" ? u"(" : u"[");
    long inside = 0;
    for (long k = i + step; k >= 0 && k < static_cast<long>(pieces.size()); k += step) {
      const TextPiece& q = pieces[static_cast<size_t>(k)];
      if (IsChar(q, close)) {
        const TextPiece& first = pieces[static_cast<size_t>(step > 0 ? i + 1 : k + 1)];
        return inside > 0 && !IsChar(first, u"&");
      }
      if (q.conversion ? phrase(q.argument) : IsHan(q.text[0]) || IsChar(q, u"\n([])")) return false;
      ++inside;
    }
    return false;
  };
  const auto side = [&](long i) {
    if (i < 0 || i >= static_cast<long>(pieces.size())) return SpacingSide::kOther;
    const TextPiece& p = pieces[static_cast<size_t>(i)];
    if (p.conversion) return phrase(p.argument) ? SpacingSide::kPhrase : SpacingSide::kLatin;
    const char16_t c = p.text[0];
    if (IsHan(c)) return SpacingSide::kHan;
    if (digit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'"')
      return SpacingSide::kLatin;
    if ((IsChar(p, u"([") && latinGroup(i, 1)) || (IsChar(p, u")]") && latinGroup(i, -1)))
      return SpacingSide::kLatin;
    // A sign belongs to the number after it ("请输入 -32767 到 32767").
    const size_t after = static_cast<size_t>(i) + 1;
    if ((c == u'-' || c == u'+') && after < pieces.size() &&
        (pieces[after].conversion || digit(pieces[after].text[0])))
      return SpacingSide::kLatin;
    return SpacingSide::kOther;
  };
  std::vector<std::string> faults;
  const auto fault = [&](long at, const char* what) {
    std::u16string around;
    for (long i = std::max(0L, at - 6); i < std::min(static_cast<long>(pieces.size()), at + 7); ++i)
      around += pieces[static_cast<size_t>(i)].text;
    faults.push_back("at " + std::to_string(at) + ": " + what + " in \"" + CString(around.c_str()).ToUtf8() +
                     "\"");
  };
  const long n = static_cast<long>(pieces.size());
  for (long i = 0; i < n; ++i) {
    const SpacingSide here = side(i);
    const SpacingSide next = side(i + 1);
    if ((here == SpacingSide::kHan && next == SpacingSide::kLatin) ||
        (here == SpacingSide::kLatin && next == SpacingSide::kHan))
      fault(i + 1, "no space between Chinese and a Latin word, a number or a name");
    if (!IsChar(pieces[static_cast<size_t>(i)], u" ")) continue;
    const SpacingSide before = side(i - 1);
    if ((before == SpacingSide::kHan && next == SpacingSide::kPhrase) ||
        (before == SpacingSide::kPhrase && next == SpacingSide::kHan))
      fault(i, "a space between Chinese and a Chinese phrase filled in");
    if (i == 0 || i + 1 == n || IsChar(pieces[static_cast<size_t>(i - 1)], u"\n") ||
        IsChar(pieces[static_cast<size_t>(i + 1)], u"\n"))
      fault(i, "a space at the start or end of the text or of a line");
  }
  return faults;
}

bool IsChinesePhrase(UINT id, std::u16string_view english, int argument) {
  return std::any_of(std::begin(kChinesePhraseArguments), std::end(kChinesePhraseArguments),
                     [&](const ChinesePhraseArgument& a) {
                       return a.argument == argument &&
                              (id != 0 ? a.id == id : a.id == 0 && english == a.text);
                     });
}

// The Chinese string literals of the program's sources outside the two tables (adjacent
// literals joined), with their files and lines; comments are skipped.
struct SourceLiteral {
  std::string where;
  std::u16string text;
};

std::vector<SourceLiteral> ChineseLiteralsOfTheSources() {
  const std::filesystem::path root =
      std::filesystem::path(ZOVUZI_TEST_DATA_DIR).parent_path().parent_path() / "src";
  std::vector<SourceLiteral> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string ext = entry.path().extension().string();
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h") || name == "string_table_data.cpp" ||
        name == "caption_table_data.cpp")
      continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const CString source = CString::FromUtf8(bytes);
    const std::u16string src(source.GetString(), static_cast<size_t>(source.GetLength()));
    std::u16string text;
    int line = 1;
    int textLine = 0;
    const auto flush = [&] {
      if (std::any_of(text.begin(), text.end(), IsHan))
        found.push_back({entry.path().string() + ":" + std::to_string(textLine), text});
      text.clear();
    };
    for (size_t i = 0; i < src.size(); ++i) {
      const char16_t c = src[i];
      if (c == u'\n') {
        ++line;
      } else if (c == u'/' && i + 1 < src.size() && src[i + 1] == u'/') {
        while (i + 1 < src.size() && src[i + 1] != u'\n') ++i;
      } else if (c == u'/' && i + 1 < src.size() && src[i + 1] == u'*') {
        for (i += 2; i + 1 < src.size() && !(src[i] == u'*' && src[i + 1] == u'/'); ++i)
          if (src[i] == u'\n') ++line;
        ++i;
      } else if (c == u'\'') {
        for (++i; i < src.size() && src[i] != u'\''; ++i)
          if (src[i] == u'\\') ++i;
      } else if (c == u'"') {
        size_t end = i + 1;
        while (end < src.size() && src[end] != u'"') end += src[end] == u'\\' ? 2 : 1;
        if (text.empty()) textLine = line;
        text += Unescaped(std::u16string_view(src).substr(i + 1, end - i - 1));
        i = end;
      } else if (c != u' ' && c != u'u' && c != u'\r') {
        flush();
      }
    }
    flush();
  }
  return found;
}

}  // namespace

// The Chinese interface spaces Latin words and numbers one way everywhere: one half-width
// space between Chinese and a Latin word, a number or a conversion that stands for a
// number, a Latin name or a file name ("第 %d 行", "I/O 状态名称", "端口 %ls 不存在"); none
// beside full-width punctuation (the full-width test above), none at a text's start or end,
// and none between Chinese and a conversion that a Chinese phrase fills
// (kChinesePhraseArguments). Every Chinese text of both tables is checked.
TEST_F(StringTableTest, ChineseTextsSpaceLatinWordsAndNumbers) {
  struct Row {
    std::string where;
    UINT id;
    std::u16string_view english;
    std::u16string_view chinese;
  };
  std::vector<Row> rows;
  for (const CaptionEntry& e : CaptionEntries())
    rows.push_back({"caption table, \"" + CString(e.english).ToUtf8() + "\"", 0, e.english, e.chinese});
  for (const StringTableEntry& e : StringTableEntries())
    rows.push_back({"string table, id " + std::to_string(e.id), e.id, e.english, e.chinese});
  for (const UiTextEntry& e : UiTextEntries())
    rows.push_back({"dialog and menu texts, id " + std::to_string(e.id), 0, u"", e.chinese});
  for (const MenuCaptionEntry& e : MenuCaptionEntries())
    rows.push_back({"menu captions, \"" + CString(e.english).ToUtf8() + "\"", 0, u"", e.chinese});
  int checked = 0;
  for (const Row& row : rows) {
    // The texts the device's documentation gives stand as it gives them (two of them set
    // "(TH)" and "(TL)" against the Chinese; the caption table shows the same two alike).
    if (row.chinese.empty() || IsGivenText(row.chinese) ||
        std::find(std::begin(kPaddedTexts), std::end(kPaddedTexts), row.id) != std::end(kPaddedTexts))
      continue;
    ++checked;
    const auto phrase = [&row](int argument) { return IsChinesePhrase(row.id, row.english, argument); };
    for (const std::string& f : SpacingFaults(row.chinese, row.english, phrase))
      ADD_FAILURE() << row.where << ": \"" << CString(std::u16string(row.chinese).c_str()).ToUtf8() << "\" "
                    << f
                    << " (a conversion that a Chinese phrase fills is listed in kChinesePhraseArguments)";
  }
  EXPECT_GT(checked, 1500);
  // Each entry of the list names a conversion of a table's Chinese text that takes a text.
  for (const ChinesePhraseArgument& a : kChinesePhraseArguments) {
    const auto row = std::find_if(rows.begin(), rows.end(), [&a](const Row& r) {
      return a.id != 0 ? r.id == a.id
                       : r.id == 0 && r.english == a.text && r.where.rfind("caption table", 0) == 0;
    });
    const std::string name = a.id != 0 ? "id " + std::to_string(a.id) : CString(a.text).ToUtf8();
    ASSERT_NE(row, rows.end()) << name << " is no text of the tables";
    const std::vector<TextPiece> pieces = PiecesOf(row->chinese, row->english);
    EXPECT_TRUE(std::any_of(pieces.begin(), pieces.end(),
                            [&a](const TextPiece& p) {
                              return p.conversion && p.argument == a.argument &&
                                     (p.string || p.text.size() == 2);
                            }))
        << name << " has no conversion of argument " << a.argument << " that takes a text";
  }
}

// The Chinese literals of the program's own sources (a date's format, the weekdays) keep
// the same rule, and quote as the tables' texts do.
TEST_F(StringTableTest, ChineseLiteralsOfTheSourcesSpaceLatinWordsAndNumbers) {
  const std::vector<SourceLiteral> literals = ChineseLiteralsOfTheSources();
  for (const SourceLiteral& s : literals) {
    const auto phrase = [&s](int argument) {
      return std::any_of(
          std::begin(kChinesePhrasesInSources), std::end(kChinesePhrasesInSources),
          [&](const ChinesePhraseInSource& p) { return s.text == p.literal && p.argument == argument; });
    };
    for (const std::string& f : SpacingFaults(s.text, u"", phrase))
      ADD_FAILURE() << s.where << ": \"" << CString(s.text.c_str()).ToUtf8() << "\" " << f;
    for (const std::string& f : AsciiQuoteFaults(s.text))
      ADD_FAILURE() << s.where << ": \"" << CString(s.text.c_str()).ToUtf8() << "\" " << f;
  }
  // The date and time of the simulated clock are among them.
  EXPECT_TRUE(std::any_of(literals.begin(), literals.end(), [](const SourceLiteral& s) {
    return s.text == kChinesePhrasesInSources[0].literal;
  }));
}

// The rule itself, on texts written for it: what it finds and what it leaves.
TEST_F(StringTableTest, TheSpacingRuleFindsWhatItShould) {
  struct Case {
    const char16_t* chinese;
    const char16_t* english;
    int phraseArgument;  // the argument a Chinese phrase fills; 0: none
    size_t faults;
  };
  const Case cases[] = {
      {u"程序中有 257 个块", u"", 0, 0},
      {u"程序中有257个块", u"", 0, 2},
      {u"第 %d 行", u"Line%d", 0, 0},
      {u"第%d行", u"Line%d", 0, 2},
      {u"I/O 状态名称", u"", 0, 0},
      {u"I/O状态名称", u"", 0, 1},
      {u"WiFi 设置", u"", 0, 0},
      {u"块 B3", u"", 0, 0},
      {u"块B3", u"", 0, 1},
      {u"端口 %ls 不存在。", u"The port %ls does not exist.", 0, 0},
      {u"端口%ls不存在。", u"The port %ls does not exist.", 0, 2},
      // A numbered conversion takes the kind of the English one: a name, or a phrase.
      {u"偏移 %2 处的%1已损坏", u"%s at offset %d is damaged", 1, 0},
      {u"偏移 %2 处的 %1 已损坏", u"%s at offset %d is damaged", 1, 2},
      {u"偏移 %2 处的%1已损坏", u"%s at offset %d is damaged", 0, 2},
      {u"偏移%2处的%1已损坏", u"%s at offset %d is damaged", 1, 2},
      // Beside full-width marks, quotes and brackets no space is asked.
      {u"%s：其输出未连接。", u"%s: its output is not connected.", 0, 0},
      {u"“%1”（代码 %2）", u"\"%ls\" (code %d)", 0, 0},
      {u"108（宽）x 64（高）", u"", 0, 0},
      // A Latin group in ASCII brackets stands as a Latin word does; a menu's key letter not.
      {u"文件(*.bfb)", u"", 0, 1},
      {u"文件 (*.bfb)", u"", 0, 0},
      {u"关断延时(TL)剩余", u"", 0, 2},
      {u"关断延时 (TL) 剩余", u"", 0, 0},
      {u"第[%d]个字节", u"[%d]", 0, 2},
      {u"第 [%d] 个字节", u"[%d]", 0, 0},
      {u"远程控制 WiFi(0xNolva)设置", u"", 0, 1},
      {u"无法重做(%s)。", u"(%s)", 1, 0},
      {u"文件(&F)", u"", 0, 0},
      {u"分钟(..", u"", 0, 0},
      {u"PC->设备 失败！", u"", 0, 0},
      {u"En=\"0\"时输出为", u"", 0, 1},
      {u"请输入-32767到32767之间的整数", u"", 0, 4},
      {u"请输入 -32767 到 32767 之间的整数", u"", 0, 0},
      {u"数据不一致！\n", u"", 0, 0},
      {u" 缩放 ", u"", 0, 2},
      {u"第一行 \n第二行", u"", 0, 1},
      {u"100%", u"", 0, 0},
  };
  for (const Case& c : cases) {
    const auto phrase = [&c](int argument) { return argument == c.phraseArgument; };
    EXPECT_EQ(SpacingFaults(c.chinese, c.english, phrase).size(), c.faults) << CString(c.chinese).ToUtf8();
  }
}

template <typename... Args>
concept Composes = requires(Args... args) {
  TableText(CString(u"%s %s"), args...);
};

// An argument says what it is: a number or a composed text. A string is neither: the
// call must say whether it is a text of the table or a name that stands as it is.
static_assert(Composes<int> && Composes<unsigned long long> && Composes<double> && Composes<CComposedText>);
static_assert(!Composes<const char16_t*> && !Composes<CString> && !Composes<std::string> &&
              !Composes<const char*> && !Composes<bool> && !Composes<char16_t>);

// A text composed from parts reads in English and, in the Chinese interface, in Chinese:
// the format and every part that is a text of the table in their Chinese forms (the
// arguments in the Chinese order), numbers as the English format writes them, names as
// they are; a format the table does not know stays English with its parts in the
// interface's language.
TEST_F(StringTableTest, ComposedTextsReadInTheInterfacesLanguage) {
  struct Case {
    CComposedText text;
    const char16_t* english;
    const char16_t* chinese;
  };
  const CComposedText label = TableText(u"%s at offset %d is damaged", TableText(u"its label"), 3577);
  const Case cases[] = {
      {TableText(u"its label"), u"its label", u"标签"},
      {label, u"its label at offset 3577 is damaged", u"偏移 3577 处的标签已损坏"},
      {TableText(u"message text B%d, element %d of line %d of character set %d: %s", 5, 1, 3, 2, label),
       u"message text B5, element 1 of line 3 of character set 2: its label at offset 3577 is damaged",
       u"文本信息 B5，字符集 2 第 3 行的第 1 个元素：偏移 3577 处的标签已损坏"},
      // A name stands as it is, even where it reads as a text of the table.
      {TableText(u"found %s where %s belongs", AsIs("CWidget"), AsIs(u"route")),
       u"found CWidget where route belongs", u"在应为 route 的位置发现 CWidget"},
      {TableText(u"wire %s list of %d points", TableText(u"route"), size_t{70000}),
       u"wire route list of 70000 points", u"连线的路径列表有 70000 个点"},
      {TableText(u"Nothing the table knows: %s, %d%%", TableText(u"junction"), -4),
       u"Nothing the table knows: junction, -4%", u"Nothing the table knows: 节点, -4%"},
      {AsIs(u"its label"), u"its label", u"its label"},
      {TableText(u"Can't Find %s, Please Check!", AsIs(u"/opt/a b/ZOVUZI-EDITOR_GBK.CHM")),
       u"Can't Find /opt/a b/ZOVUZI-EDITOR_GBK.CHM, Please Check!",
       u"找不到 /opt/a b/ZOVUZI-EDITOR_GBK.CHM，请检查！"},
      // The Chinese text takes the arguments in its own order.
      {TableText(u"B%d%s : The reference is not supported by this device %s", 7, AsIs(u"[On-Delay]"),
                 TableText(u"Rilo Series")),
       u"B7[On-Delay] : The reference is not supported by this device Rilo Series",
       u"B7[On-Delay]：设备 Rilo 系列不支持引用"},
      // Numbers as the English conversion writes them (hex with a width, a line end after).
      {TableText(
           u"The program read from the device is damaged: an unknown instruction (code %02X%02X) at byte %d.",
           0x0A, 0x1F, 17),
       u"The program read from the device is damaged: an unknown instruction (code 0A1F) at byte 17.",
       u"从设备读取的程序已损坏：第 17 字节处有未知指令（代码 0A1F）。"},
      {TableText(
           u"Data mismatch! The Block data's [%d]th byte not match,PC=>[0x%02X%2X],Controller=>[0x%02X%2X]\n",
           5, 0x0A, 1, 0x0A, 2),
       u"Data mismatch! The Block data's [5]th byte not match,PC=>[0x0A 1],Controller=>[0x0A 2]\n",
       u"数据不一致！块数据的第 [5] 个字节不符，PC=>[0x0A 1]，控制器=>[0x0A 2]\n"},
      {TableText(u"\"%ls\" is a folder of your own that others may enter (mode %04o)", AsIs(u"/tmp/z"),
                 0755u),
       u"\"/tmp/z\" is a folder of your own that others may enter (mode 0755)",
       u"“/tmp/z”是您自己的文件夹，但其他用户可以进入（权限 0755）"},
      // A quoted name: full-width quotes in Chinese, and no space beside them.
      {TableText(u"%s: %s", Quoted(AsIs(u"/home/a b/Astro.Property")), ErrorName(EACCES)),
       u"\"/home/a b/Astro.Property\": Permission denied", u"“/home/a b/Astro.Property”：没有权限"},
      {TableText(u"%s holds no language setting", Quoted(AsIs(u"language.ini"))),
       u"\"language.ini\" holds no language setting", u"“language.ini”中没有语言设置"},
      {TableText(u"Cannot open \"%s\": %s", AsIs(u"plan.bfb"), ErrorName(ENOENT)),
       u"Cannot open \"plan.bfb\": No such file or directory", u"无法打开“plan.bfb”：文件或目录不存在"},
      {TableText(u"%s: its output is not connected.", TableText(u"%s \"%ls\"", AsIs(u"B3"), AsIs(u"Hall"))),
       u"B3 \"Hall\": its output is not connected.", u"B3“Hall”：其输出未连接。"},
      // Names in one pair of quotes, each quoted on its own.
      {Quoted(AsIs(u"/a") + TableText(u"\", \"") + AsIs(u"/b")), u"\"/a\", \"/b\"", u"“/a”、“/b”"},
      {TableText(u"Number between %.2f and %.2f", -10000.0, 10000.0),
       u"Number between -10000.00 and 10000.00", u"Number between -10000.00 and 10000.00"},
      {TableText(u"DownLoading Program - %d%", 45), u"DownLoading Program - 45%", u"正在下载程序 - 45%"},
      // A sentence within a sentence, the inner one with its numbers in the Chinese order.
      {TableText(u"%s (%s)", TableText(u"The file ends unexpectedly; it may be damaged or cut short."),
                 TableText(u"needed %d bytes at offset %d, %d left", 100, 0, 6)),
       u"The file ends unexpectedly; it may be damaged or cut short. (needed 100 bytes at offset 0, 6 left)",
       u"文件意外结束；文件可能已损坏或被截断。（偏移 0 处需要 100 字节，剩余 6 字节）"},
      // Several sentences, one a line; the breaks stand as they are.
      {TableText(u"Failed to open document.") + AsIs(u"\r\n") + TableText(u"Open file error!") +
           AsIs(u"\nB2\n"),
       u"Failed to open document.\r\nOpen file error!\nB2\n", u"打开文档失败。\r\n打开文件出错！\nB2\n"},
      {TableText(u"%s: %d blocks, %d more than the limit of %d", AsIs(u"Output"), 70, 6, 64),
       u"Output: 70 blocks, 6 more than the limit of 64", u"Output：70 个块，比上限 64 多 6 个"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.text.English(), CString(c.english));
    EXPECT_EQ(c.text.Shown(), CString(c.english)) << "English interface";
  }
  g_LanguageIsChinese = 1;
  for (const Case& c : cases) {
    EXPECT_EQ(c.text.English().ToUtf8(), CString(c.english).ToUtf8()) << "for logs";
    EXPECT_EQ(c.text.Shown().ToUtf8(), CString(c.chinese).ToUtf8());
  }
  // An archive's error: its message in the interface's language, what() in English.
  const CArchiveException e(CArchiveException::genericException, label, "/tmp/a b.bfb");
  EXPECT_EQ(e.GetErrorMessage().ToUtf8(), "内容无效。（偏移 3577 处的标签已损坏）文件：/tmp/a b.bfb");
  EXPECT_STREQ(e.what(),
               "The content is not valid. (its label at offset 3577 is damaged) File: /tmp/a b.bfb");
}

// A format of the table is spaced for what its arguments usually are; an argument whose
// edge is other than that is set against the Chinese beside it as the Chinese interface
// sets it: a Latin word or a number one space from Chinese, a full-width mark none, and a
// Chinese phrase of the table none from the Chinese around it. A name stands as given.
TEST_F(StringTableTest, ComposedTextsSetTheEdgesOfTheirArgumentsAgainstChinese) {
  struct Case {
    CComposedText text;
    const char16_t* chinese;
  };
  const Case cases[] = {
      // A phrase that starts with a number, where a Chinese phrase stands.
      {TableText(u"Please enter a %s", AsIs(u"1 到 8 之间的数")), u"请输入 1 到 8 之间的数"},
      // A phrase that ends in a Latin name, where a Chinese phrase stands.
      {TableText(u"%s: %s is %d; the device takes %d to %d only.", AsIs(u"B3"),
                 TableText(u"coefficient %ls", AsIs(u"A")), 5, 0, 3),
       u"B3：系数 A 为 5；设备只接受 0 到 3。"},
      // Full-width brackets and a Chinese phrase where a name stands.
      {TableText(u"%s: the coil of rung %s decides it; the coil of rung %s is left out.", AsIs(u"Q1"),
                 TableText(u"(nothing wired)"), TableText(u"Connector pair %d/%d", 5000, 7000)),
       u"Q1：由梯级（未接线）的线圈决定；梯级连接器对 5000/7000 的线圈被略去。"},
      // A name keeps its spaces, whatever its letters.
      {TableText(u"The port %ls is in use by another program.", AsIs(u"/dev/串口")),
       u"端口 /dev/串口 正被其他程序使用。"},
      {TableText(u"The port %ls is in use by another program.", AsIs(u"（1）")),
       u"端口（1）正被其他程序使用。"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text.Shown(), c.text.English()) << "English interface";
  g_LanguageIsChinese = 1;
  for (const Case& c : cases) EXPECT_EQ(c.text.Shown().ToUtf8(), CString(c.chinese).ToUtf8());
}

TEST_F(StringTableTest, CStringLoadString) {
  CString s(u"old");
  EXPECT_TRUE(s.LoadString(376));
  EXPECT_EQ(s, u"Number between %d and %d");
  EXPECT_FALSE(s.LoadString(4));  // a failed load leaves the string as it was
  EXPECT_EQ(s, u"Number between %d and %d");
}

}  // namespace
