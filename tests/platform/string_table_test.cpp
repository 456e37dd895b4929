#include "platform/string_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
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
      {u"Open file error!", u"打开文件出错!"},
      {u"B3[On-Delay]", u"B3[接通延时定时器]"},
      {u"Coil 12", u"线圈12"},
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

// The arguments a format of the caption table takes: how many conversions in order
// ("%d", "%ls", "%.2f") and the highest "%1".."%9".
struct FormatArguments {
  int inOrder = 0;
  int highestNumbered = 0;
};

FormatArguments ArgumentsOf(std::u16string_view f) {
  FormatArguments a;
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
      ++a.inOrder;
      i = j;
    } else if (f[i + 1] >= u'1' && f[i + 1] <= u'9') {
      a.highestNumbered = std::max(a.highestNumbered, f[i + 1] - u'0');
      ++i;
    }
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
       u"找不到 /opt/a b/ZOVUZI-EDITOR_GBK.CHM,请检查!"},
      // The Chinese text takes the arguments in its own order.
      {TableText(u"B%d%s : The reference is not supported by this device %s", 7, AsIs(u"[On-Delay]"),
                 TableText(u"Rilo Series")),
       u"B7[On-Delay] : The reference is not supported by this device Rilo Series",
       u"B7[On-Delay] : 设备 Rilo 系列 不支持引用"},
      // Numbers as the English conversion writes them (hex with a width, a line end after).
      {TableText(
           u"The program read from the device is damaged: an unknown instruction (code %02X%02X) at byte %d.",
           0x0A, 0x1F, 17),
       u"The program read from the device is damaged: an unknown instruction (code 0A1F) at byte 17.",
       u"从设备读取的程序已损坏:第 17 字节处有未知指令(代码 0A1F)。"},
      {TableText(
           u"Data mismatch! The Block data's [%d]th byte not match,PC=>[0x%02X%2X],Controller=>[0x%02X%2X]\n",
           5, 0x0A, 1, 0x0A, 2),
       u"Data mismatch! The Block data's [5]th byte not match,PC=>[0x0A 1],Controller=>[0x0A 2]\n",
       u"数据不一致!块数据的第[5]个字节不符,PC=>[0x0A 1],控制器=>[0x0A 2]\n"},
      {TableText(u"\"%ls\" is a folder of your own that others may enter (mode %04o)", AsIs(u"/tmp/z"),
                 0755u),
       u"\"/tmp/z\" is a folder of your own that others may enter (mode 0755)",
       u"\"/tmp/z\" 是您自己的文件夹,但其他用户可以进入(权限 0755)"},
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
       u"Failed to open document.\r\nOpen file error!\nB2\n", u"打开文档失败。\r\n打开文件出错!\nB2\n"},
      {TableText(u"%s: %d blocks, %d more than the limit of %d", AsIs(u"Output"), 70, 6, 64),
       u"Output: 70 blocks, 6 more than the limit of 64", u"Output:70 个块,比上限 64 多 6 个"},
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

TEST_F(StringTableTest, CStringLoadString) {
  CString s(u"old");
  EXPECT_TRUE(s.LoadString(376));
  EXPECT_EQ(s, u"Number between %d and %d");
  EXPECT_FALSE(s.LoadString(4));  // a failed load leaves the string as it was
  EXPECT_EQ(s, u"Number between %d and %d");
}

}  // namespace
