// The shell's rules without a window: the language settings file, the help
// file's path and topics, the Close All choices and the Chinese text tables.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/close_all_list.h"
#include "model/help_topics.h"
#include "model/language_setting.h"
#include "platform/string_table.h"

namespace fs = std::filesystem;

namespace {

// Stores each UTF-16 code unit low byte first, with no byte order mark and no closing zero. So
// u"l" (0x006C) becomes 6C 00, and u"language=zh_CN\n", 15 units long, becomes 30 bytes. The file
// comparisons below are exact, so this is the byte layout the settings file must have.
std::vector<BYTE> Utf16(std::u16string_view text) {
  std::vector<BYTE> bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<BYTE>(c & 0xFF));
    bytes.push_back(static_cast<BYTE>(c >> 8));
  }
  return bytes;
}

// The two stream iterators cannot convert to BYTE, so the braces pick the vector's range
// constructor and copy the whole stream. A file that fails to open gives an empty vector, the same
// result as an empty file.
std::vector<BYTE> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. It does not create folders, so a test has to make the parent
// folder first, and a failed open is not reported here.
void WriteAll(const fs::path& path, const std::vector<BYTE>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class LanguageFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so the pattern must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/zovuzi-language-XXXXXX";
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on with an empty
    // m_dir.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
    // Only m_dir exists at this point. The RazadUdezazir folder is left out so that a test can
    // start without it.
    m_file = m_dir / "RazadUdezazir" / "DizevOdaved.ini";
  }
  void TearDown() override { fs::remove_all(m_dir); }
  fs::path m_dir;
  fs::path m_file;
};

}  // namespace

// ---- Settings file ------------------------------------------------------------------

TEST(LanguageText, ChineseWhereverZhCnStands) {
  struct Case {
    std::u16string text;
    bool chinese;
  };
  const Case cases[] = {
      {u"language=zh_CN\n", true},
      {u"language=en_US\n", false},
      {u"; first line\nother=zh_CN\nlanguage=en_US\n", true},  // anywhere, even another line
      {u"", false},
      {u"language=zh_C", false},
      {std::u16string(u"language=en_US\n") + u'\0' + u"zh_CN", false},  // the text ends at its zero
  };
  for (const Case& c : cases) EXPECT_EQ(LanguageTextIsChinese(Utf16(c.text)), c.chinese);
  // ASCII bytes are not UTF-16 text.
  const std::string ascii = "language=zh_CN\n";
  // Read in pairs, the ASCII bytes of "la" (6C 61) form the single unit 0x616C, so the searched
  // text never appears.
  EXPECT_FALSE(LanguageTextIsChinese(std::vector<BYTE>(ascii.begin(), ascii.end())));
}

TEST_F(LanguageFileTest, WritesANewFileAndReadsItBack) {
  EXPECT_FALSE(ReadLanguageSetting(m_file));  // missing: English
  // Neither the file nor its folder exists yet, so success here means that the write also created
  // the folder.
  ASSERT_TRUE(WriteLanguageSetting(m_file, 1));
  EXPECT_EQ(ReadAll(m_file), Utf16(u"language=zh_CN\n"));
  EXPECT_TRUE(ReadLanguageSetting(m_file));
  // Chinese, then English again: the line ends with the English value.
  ASSERT_TRUE(WriteLanguageSetting(m_file, 0));
  // Comparing the whole file shows that the value was replaced: an appended second line or a
  // leftover tail of the old text would fail here.
  EXPECT_EQ(ReadAll(m_file), Utf16(u"language=en_US\n"));
  EXPECT_FALSE(ReadLanguageSetting(m_file));
}

// The key stands between two other lines with \r\n breaks. The exact comparison proves that both
// neighbours and the break style survive the change.
TEST_F(LanguageFileTest, ReplacesTheValueWhereItStandsAndKeepsTheRest) {
  fs::create_directories(m_file.parent_path());
  WriteAll(m_file, Utf16(u"; settings\r\nlanguage=en_US\r\nfont=9\r\n"));
  ASSERT_TRUE(WriteLanguageSetting(m_file, 1));
  EXPECT_EQ(ReadAll(m_file), Utf16(u"; settings\r\nlanguage=zh_CN\r\nfont=9\r\n"));
}

// An empty file counts as new and gets the line, whereas a file that has text but no "language="
// is refused in the next test.
TEST_F(LanguageFileTest, EmptyFileGetsTheLine) {
  fs::create_directories(m_file.parent_path());
  WriteAll(m_file, {});
  ASSERT_TRUE(WriteLanguageSetting(m_file, 1));
  EXPECT_TRUE(ReadLanguageSetting(m_file));
}

TEST_F(LanguageFileTest, RefusesFilesItCannotUseAndLeavesThemAlone) {
  fs::create_directories(m_file.parent_path());
  // Text without "language=": nothing is written.
  const std::vector<BYTE> other = Utf16(u"colour=red\n");
  WriteAll(m_file, other);
  EXPECT_FALSE(WriteLanguageSetting(m_file, 1));
  EXPECT_EQ(ReadAll(m_file), other);

  // A link planted in the settings place is neither read nor written through.
  fs::remove(m_file);
  const fs::path target = m_dir / "elsewhere.ini";
  WriteAll(target, Utf16(u"language=zh_CN\n"));
  fs::create_symlink(target, m_file);
  // The target holds zh_CN, so following the link would return true. False means that the link
  // itself was turned down.
  EXPECT_FALSE(ReadLanguageSetting(m_file));
  // Asks for English because the target is Chinese: a write through the link would change the
  // bytes compared next.
  EXPECT_FALSE(WriteLanguageSetting(m_file, 0));
  EXPECT_EQ(ReadAll(target), Utf16(u"language=zh_CN\n"));

  // A folder in the file's place.
  fs::remove(m_file);
  fs::create_directory(m_file);
  EXPECT_FALSE(ReadLanguageSetting(m_file));
  EXPECT_FALSE(WriteLanguageSetting(m_file, 1));
}

// ---- Help --------------------------------------------------------------------------------

TEST(HelpTopics, TableHoldsEveryTopic) {
  EXPECT_EQ(HelpTopicCount(), 106);
  EXPECT_EQ(CString(HelpTopicPage(kHelpTopicContents)), CString(u"Inputs.htm"));
  EXPECT_EQ(CString(HelpTopicPage(1000)), CString(u"TAN.htm"));
  EXPECT_EQ(CString(HelpTopicPage(1116)), CString(u"Wifi Analog Write.htm"));
  EXPECT_EQ(CString(HelpTopicPage(1004)), CString(u"Stepping Motor Control _ Edge.htm"));
  for (WORD unused : {999, 1011, 1016, 1090, 1102, 1109, 1111, 1112, 1117}) {
    // Compares the raw pointer, since an id without a page yields null and not an empty text.
    EXPECT_EQ(HelpTopicPage(unused), nullptr) << unused;
  }
}

struct HelpPathCase {
  const char16_t* program;
  bool chinese;
  const char16_t* help;
};

class HelpPathTest : public ::testing::TestWithParam<HelpPathCase> {};

TEST_P(HelpPathTest, FileForTheLanguage) {
  const HelpPathCase& c = GetParam();
  EXPECT_EQ(HelpFilePath(CString(c.program), c.chinese), CString(c.help));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, HelpPathTest,
    ::testing::Values(HelpPathCase{u"/opt/zovuzi/bin/zovuzi-editor", false,
                                   u"/opt/zovuzi/bin/ZOVUZI-EDITOR.CHM"},
                      HelpPathCase{u"/opt/app/Zevevezarezi.exe", false, u"/opt/app/ZEVEVEZAREZI.CHM"},
                      HelpPathCase{u"/opt/app/Zevevezarezi.exe", true, u"/opt/app/ZEVEVEZAREZI_GBK.CHM"},
                      HelpPathCase{u"/opt/app/zovuzi-editor", true, u"/opt/app/ZOVUZI-EDITOR_GBK.CHM"},
                      // The folder keeps its letters, "hlp" in it included; the name's own HLP goes too.
                      HelpPathCase{u"/home/u/hlp.d/my.hlp.tool", false, u"/home/u/hlp.d/MY.CHM.CHM"},
                      HelpPathCase{u"zovuzi-editor", false, u"ZOVUZI-EDITOR.CHM"}));

// ---- Close All ----------------------------------------------------------------------------

TEST(CloseAllList, HoldsAtMostTwoHundredDocuments) {
  CCloseAllList list;
  // The same path is added each time, so equal names are not merged and each takes a slot of its
  // own.
  for (int i = 0; i < CCloseAllList::kMaxDocuments; ++i) ASSERT_TRUE(list.AddDocument(CString(u"a.bfb")));
  EXPECT_FALSE(list.AddDocument(CString(u"b.bfb")));
  EXPECT_EQ(list.GetCount(), CCloseAllList::kMaxDocuments);
}

struct CloseAllCase {
  const char* name;
  std::vector<int> clicks;  // row clicks; -1 select all on, -2 select all off
  std::vector<CCloseAllList::Action> expected;
};

class CloseAllDecisionTest : public ::testing::TestWithParam<CloseAllCase> {};

// Each case starts with a new list of three unticked rows, 0 to 2, and applies its clicks in
// order. For {-1, 0}, every row is ticked and then row 0 is cleared, which gives discard, save,
// save.
TEST_P(CloseAllDecisionTest, ChoicesFollowTheBoxes) {
  CCloseAllList list;
  list.AddDocument(CString(u"/d/first.bfb"));
  list.AddDocument(CString());  // never saved
  list.AddDocument(CString(u"/d/third.bld"));
  for (int click : GetParam().clicks) {
    // Any number other than -1 and -2 goes to ToggleRow. That is why the out-of-range case uses -5
    // as its negative row.
    if (click == -1)
      list.SelectAll(1);
    else if (click == -2)
      list.SelectAll(0);
    else
      list.ToggleRow(click);
  }
  // Decisions holds one action per document, in the order they were added.
  EXPECT_EQ(list.Decisions(), GetParam().expected);
}

using A = CCloseAllList::Action;
// The lambda turns each case's name into part of the test name, so names must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloseAllDecisionTest,
    ::testing::Values(CloseAllCase{"nothing_ticked", {}, {A::kDiscard, A::kDiscard, A::kDiscard}},
                      CloseAllCase{"first_ticked", {0}, {A::kSave, A::kDiscard, A::kDiscard}},
                      // A ticked new document is saved (through Save As), never dropped unasked.
                      CloseAllCase{"new_document_ticked", {1}, {A::kDiscard, A::kSave, A::kDiscard}},
                      CloseAllCase{"ticked_twice", {2, 2}, {A::kDiscard, A::kDiscard, A::kDiscard}},
                      CloseAllCase{"select_all", {-1}, {A::kSave, A::kSave, A::kSave}},
                      CloseAllCase{"select_all_then_untick", {-1, 0}, {A::kDiscard, A::kSave, A::kSave}},
                      CloseAllCase{"select_all_off", {0, 1, -2}, {A::kDiscard, A::kDiscard, A::kDiscard}},
                      CloseAllCase{
                          "rows_out_of_range", {-5, 3, 99}, {A::kDiscard, A::kDiscard, A::kDiscard}}),
    [](const ::testing::TestParamInfo<CloseAllCase>& info) { return std::string(info.param.name); });

// ---- Chinese text tables ------------------------------------------------------------------

TEST(ChineseTables, EveryMenuCommandAndCaptionHasAShortText) {
  int count = 0;
  for (const UiTextEntry& e : UiTextEntries()) {
    ++count;
    const CString text(e.chinese);
    EXPECT_FALSE(text.IsEmpty()) << e.id;
    EXPECT_LE(text.GetLength(), 31) << e.id;
  }
  // A lower bound, so new entries may be added freely, while the caption count below must match
  // exactly.
  EXPECT_GE(count, 207);
  const UINT menuCommands[] = {32709, 32773, 32779, 32795, 32798, 32802, 32806, 32807, 32815, 32817,
                               32818, 32819, 32820, 32824, 32829, 32830, 32834, 32835, 32852, 57600,
                               57601, 57602, 57603, 57604, 57605, 57606, 57607, 57609, 57632, 57634,
                               57635, 57637, 57642, 57643, 57644, 57650, 57651, 57664, 57665, 57667,
                               59392, 59393, 59580, 32812, 32813, 32853, 32854, 32855, 32856};
  // An unknown id gives an empty text, as the 4242 check below shows, so a text that is not empty
  // proves the entry exists.
  for (UINT id : menuCommands) EXPECT_FALSE(LookupUiText(id).IsEmpty()) << id;
  for (UINT id : {1u, 2u, 9u, 12321u, 183u, 1423u}) EXPECT_FALSE(LookupUiText(id).IsEmpty()) << id;
  EXPECT_EQ(LookupUiText(183), CString(u"简体中文"));
  // Ids that share one text.
  EXPECT_EQ(LookupUiText(1014), LookupUiText(1080));
  EXPECT_EQ(LookupUiText(1546), LookupUiText(1554));
  EXPECT_EQ(LookupUiText(1245), LookupUiText(1348));
  EXPECT_TRUE(LookupUiText(4242).IsEmpty());

  int captions = 0;
  for (const MenuCaptionEntry& e : MenuCaptionEntries()) {
    ++captions;
    EXPECT_FALSE(CString(e.chinese).IsEmpty());
  }
  EXPECT_EQ(captions, 12);
}

TEST(ChineseTables, BlockKindNamesExistInTheChineseColumn) {
  // The language flag is global and shared with other tests, so it is put back at the end. The
  // checks between are EXPECT and not ASSERT, because a fatal failure would return before the
  // restore.
  const int saved = g_LanguageIsChinese;
  g_LanguageIsChinese = 1;
  // Both ends count, so 62 ids are checked. The same ids must be absent once the flag is 0, which
  // shows that HasString follows the current language.
  for (UINT id = 1571; id <= 1632; ++id) EXPECT_TRUE(HasString(id)) << id;
  g_LanguageIsChinese = 0;
  for (UINT id = 1571; id <= 1632; ++id) EXPECT_FALSE(HasString(id)) << id;
  g_LanguageIsChinese = saved;
}
