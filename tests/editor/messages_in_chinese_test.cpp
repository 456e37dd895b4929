// The texts the editor's rules compose for the user (refusals, limits, checks of typed
// values, the model's name) read in Chinese in the Chinese interface: composed where
// their parts are known, each part a text of the caption table or a name that stands as
// it is. File names and paths stay as they are.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "controls/numeric_behavior.h"
#include "editor/diagram_editor.h"
#include "editor/print_layout.h"
#include "model/diagram_limits.h"
#include "model/language_setting.h"
#include "model/model_table.h"
#include "model/zarad_doc.h"
#include "msgtext/msg_element_editor.h"
#include "msgtext/msg_text_rules.h"
#include "msgtext/widget.h"
#include "platform/composed_text.h"
#include "platform/paths.h"
#include "platform/string_table.h"
#include "support/diagram_builder.h"
#include "support/english_words.h"

namespace {

namespace fs = std::filesystem;

// One case of a test. Its text is a function rather than a finished string because the same text
// has to be composed twice, once under each setting of the language flag. The function therefore
// has to give the same result however often it runs.
struct Said {
  const char* what;
  std::function<CString()> text;  // the text as the program shows it
  // Searched for as a substring, so it needs to hold just the part that tells this text from its
  // neighbours.
  const char16_t* english;        // a piece of it in the English interface
};

class MessagesInChineseTest : public ::testing::Test {
 protected:
  // The flag is a global shared by the whole test program. Check puts it back itself, and this
  // covers a test that is left while the flag is still 1.
  void TearDown() override { g_LanguageIsChinese = 0; }

  // Each text holds its English piece in the English interface, and no English word in
  // the Chinese interface.
  static void Check(const std::vector<Said>& cases) {
    for (const Said& c : cases) {
      SCOPED_TRACE(c.what);
      // Set before the text is composed, since the language is chosen at that moment and not when
      // the string is compared.
      g_LanguageIsChinese = 0;
      const CString english = c.text();
      EXPECT_NE(english.Find(c.english), -1) << english.ToUtf8();
      g_LanguageIsChinese = 1;
      const CString chinese = c.text();
      // Back to English before the expectations, so nothing after the last case runs in Chinese.
      g_LanguageIsChinese = 0;
      // Catches a text that has no Chinese form at all. The search for English words below catches
      // one that is translated in part, such as a Chinese sentence around an English element name.
      EXPECT_NE(chinese, english);
      const std::vector<std::u16string> words = EnglishWordsIn(chinese);
      // The failure message names the first leftover word. The test for an empty list keeps
      // front() from being called on an empty vector.
      EXPECT_TRUE(words.empty()) << "\"" << CString(words.empty() ? u"" : words.front().c_str()).ToUtf8()
                                 << "\" in: " << chinese.ToUtf8();
    }
  }
};

// Gives all faults one place, so that the expected pieces can name its numbers: columns 17 to 28
// appear in the scope text, and the count 9 in "is bar graph 9". Column 28 lies beyond the line
// end 24, which suits the faults about leaving the line.
MsgLayoutFault Fault(MsgLayoutFault::Kind kind, int elementKind) {
  MsgLayoutFault f;
  f.kind = kind;
  f.elementKind = elementKind;
  f.set = 1;
  f.line = 2;
  f.firstColumn = 17;
  f.lastColumn = 28;
  f.lineEnd = 24;
  f.count = 9;
  return f;
}

CString NumericError(double minimum, double maximum) {
  // The symbols are given here rather than taken from the system, so that 2.5 reads with a point
  // on a machine with any regional settings.
  CNumericBehavior b(5, 2, NumericSymbols{u'-', u'.', u','});
  b.SetRange(minimum, maximum);
  return b.ErrorMessageText().Shown();
}

// The message the element editor gives for a value of a block's parameter.
CString ElementEditorRefusal(int type, int param, int kind, const char16_t* value) {
  CDiagramBuilder b;
  CBlockObj* block = b.Add(type);
  ElementEditorValues values;
  values.texts[kEditorEdit1] = value;
  CString message;
  // The commit has to refuse the value, otherwise there is no message to read. EXPECT is used
  // because ASSERT returns without a value and does not compile in a function that returns a
  // CString.
  EXPECT_FALSE(CommitElementEditor(*block, param, kind, values, &b.View(), &message));
  return message;
}

TEST_F(MessagesInChineseTest, RefusalsAndLimitsOfTheEditor) {
  CDiagramBuilder wide;
  wide.Doc().m_nPagesAcross = 4;
  CBlockObj* far = wide.Add(300);
  // With four pages across, three page widths put the block at the left edge of the fourth page,
  // so a layout of 1 x 1 cannot hold it.
  far->m_ptPos = CPoint(wide.Doc().m_sizePage.cx * 3, 10);
  // Joins caption and text, so that one case checks the translation of both. The verdict is worked
  // out anew at each call, under the language then set.
  const auto tooSmall = [&] {
    const PageLayoutVerdict v = CheckPageLayout(&wide.Doc(), 1, 1);
    return v.message.caption + u": " + v.message.text;
  };
  // The sizes are in bytes: 40 << 20 is 41,943,040, shown as 40.0 MB. A size of -1 stands for
  // unknown, and that text is checked by the 16 MB it names. One byte over kMaxDiagramFileBytes is
  // the smallest size refused. The page count 0 x 1 is refused without a document.
  Check({
      {"page count out of range", [] { return CheckPageLayout(nullptr, 0, 1).message.text; },
       u"only values between 1 and 100"},
      {"pages too few for the blocks", tooSmall, u"Page Size: There are not enough pages"},
      {"paste too large", [] { return CDiagramEditor::PasteTooLargeText(40LL << 20).Shown(); }, u"40.0 MB"},
      {"paste of unknown size", [] { return CDiagramEditor::PasteTooLargeText(-1).Shown(); }, u"16 MB"},
      {"copy too large", [] { return CDiagramEditor::CopyTooLargeText(40LL << 20).Shown(); }, u"40.0 MB"},
      {"diagram too large for a file",
       [] { return CZaradDoc::CheckFileSize(kMaxDiagramFileBytes + 1).Shown(); }, u"256 MB"},
  });
}

TEST_F(MessagesInChineseTest, MessageTextLayoutAndElementLimits) {
  // Filled by the loops below and run at the end. The lambdas outlive the loop variables, so they
  // capture faults and kinds by value; a reference would dangle by the time Check calls them.
  std::vector<Said> cases;
  const struct {
    const char* what;
    MsgLayoutFault fault;
    const char16_t* english;
  } faults[] = {
      {"bar graph past the line", Fault(MsgLayoutFault::kOutsideLine, MSGELEM_BARGRAPH),
       u"runs past the end"},
      {"element outside the line", Fault(MsgLayoutFault::kOutsideLine, 0), u"lies outside the line"},
      {"graph too low", Fault(MsgLayoutFault::kTooLow, MSGELEM_GRAPH), u"needs 4 lines"},
      {"scope too low", Fault(MsgLayoutFault::kTooLow, MSGELEM_SCOPE), u"The scope in columns 17 to 28"},
      {"pointer too low", Fault(MsgLayoutFault::kTooLow, MSGELEM_POINTER), u"The pointer"},
      {"too far right", Fault(MsgLayoutFault::kTooFarRight, 0), u"starts too far right"},
      {"too narrow", Fault(MsgLayoutFault::kTooNarrow, 0), u"is too narrow"},
      {"too many bar graphs", Fault(MsgLayoutFault::kTooMany, MSGELEM_BARGRAPH), u"is bar graph 9"},
      {"too many status names", Fault(MsgLayoutFault::kTooMany, MSGELEM_IOSTATUS), u"I/O status name 9"},
  };
  for (const auto& f : faults)
    cases.push_back(
        {f.what, [fault = f.fault] { return MsgLayoutFaultText(9005, fault).Shown(); }, f.english});
  // A value the element's record cannot carry, of each field.
  const struct {
    const char* what;
    MsgUncarriedValue::Field field;
    const char16_t* english;
  } values[] = {
      {"no kind", MsgUncarriedValue::kKind, u"of a kind the device does not know"},
      {"parameter position", MsgUncarriedValue::kParamPosition, u"the parameter at position 16 of B1"},
      {"actual value", MsgUncarriedValue::kValuePosition, u"the actual value at position 16 of B1"},
      {"minimum", MsgUncarriedValue::kMinimum, u"the minimum value 16"},
      {"maximum", MsgUncarriedValue::kMaximum, u"the maximum value 16"},
      {"time base", MsgUncarriedValue::kTimeBase, u"the time base 16"},
      {"picture", MsgUncarriedValue::kPicture, u"shows picture 16"},
      {"status letter", MsgUncarriedValue::kStatusLetter, u"as letter 16 of its name for status TRUE"},
  };
  // One record serves all fields, and uncarried.field alone decides which text comes out. The
  // value 16 is one above the high limit 15 and returns in most expected pieces. The number 9001
  // reads as B1 in the texts about a parameter or an actual value.
  for (const auto& v : values) {
    MsgLayoutFault fault = Fault(MsgLayoutFault::kNotCarried, 0);
    fault.number = 9001;
    fault.type = 800;
    fault.uncarried.field = v.field;
    fault.uncarried.value = 16;
    fault.uncarried.high = 15;
    fault.uncarried.statusTrue = true;
    fault.uncarried.text = u"\u4e2d";
    cases.push_back({v.what, [fault] { return MsgLayoutFaultText(9005, fault).Shown(); }, v.english});
  }
  // A status letter as the refusals name it: by its code where it does not show.
  const struct {
    const char* what;
    // A string with its own length, because a letter may contain the character of code 0. For the
    // same reason the last row passes the length 3: without it the constructor would stop at the
    // zero and keep just "a".
    std::u16string letter;
    const char16_t* english;
  } letters[] = {
      {"status letter of code 0", std::u16string(1, u'\0'), u"has the character of code 0 as letter 16"},
      {"status letter of two characters", u"\u4e2d\u6587",
       u"has \"\u4e2d\u6587\" (2 characters) as letter 16"},
      {"status letter among them code 0", std::u16string(u"a\0b", 3),
       u"has 3 characters (one of them of code 0) as"},
  };
  for (const auto& l : letters) {
    MsgLayoutFault fault = Fault(MsgLayoutFault::kNotCarried, MSGELEM_IOSTATUS);
    fault.uncarried.field = MsgUncarriedValue::kStatusLetter;
    fault.uncarried.value = 16;
    fault.uncarried.text = CString(l.letter);
    cases.push_back({l.what, [fault] { return MsgLayoutFaultText(9005, fault).Shown(); }, l.english});
  }
  // The code is shown in decimal: 0x5F00 is 24320. The arguments false and 2 appear as "status
  // FALSE" and "Letter 2".
  cases.push_back({"the name dialog's refusal",
                   [] { return StatusLetterRefusalText(false, 2, u"\u5f00").Shown(); },
                   u"Letter 2 of the name for status FALSE is \"\u5f00\" (code 24320)"});
  for (int kind : {MSGELEM_BARGRAPH, MSGELEM_SCOPE, MSGELEM_POINTER, MSGELEM_SCALETIME, MSGELEM_GRAPH})
    cases.push_back({"element limit", [kind] { return ElementLimitText(kind).Shown(); }, u"Maximun"});
  cases.push_back(
      {"ticker interval", [] { return TickerIntervalText().Shown(); }, u"with an interval of 100"});
  // The block number 9003 is shown as B3, followed by the block's title, which has to be
  // translated as well.
  cases.push_back(
      {"placing an element", [] { return PlacementFailureText(9003).Shown(); }, u"B3 [Message Texts]"});
  Check(cases);
}

// Which of the two limits is set selects the sentence: both, the upper one, the lower one or
// neither. The editor cases go just past a limit, 33 against 32 and 10000.5 against 10000.
TEST_F(MessagesInChineseTest, ChecksOfTypedValues) {
  constexpr double kNone = CNumericBehavior::kNoMinimum;
  Check({
      {"between", [] { return NumericError(2.5, 10); }, u"between 2.5 and 10"},
      {"at most", [] { return NumericError(kNone, 10); }, u"less than or equal to 10"},
      {"at least", [] { return NumericError(-3, CNumericBehavior::kNoMaximum); },
       u"greater than or equal to -3"},
      {"any number", [] { return NumericError(kNone, CNumericBehavior::kNoMaximum); },
       u"a valid numeric value"},
      {"element editor range", [] { return ElementEditorRefusal(844, 121, 1, u"33"); }, u"between 1 and 32"},
      {"element editor decimal", [] { return ElementEditorRefusal(865, 123, 1, u"10000.5"); },
       u"between -10000 and 10000"},
  });
}

TEST_F(MessagesInChineseTest, ModelNamesFilesAndSettings) {
  const fs::path root(MakeUniqueFolder(GetTempFolder(), u"messages_in_chinese_").ToUtf8());
  // With an empty root the paths below would be relative, and the test would create its files in
  // the current directory.
  ASSERT_FALSE(root.empty());
  fs::create_directory(root / "folder");
  // The pipe has to exist, or the link made next would point at nothing and could not be reported
  // as a link to a named pipe.
  ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);
  fs::create_symlink(root / "pipe", root / "link");
  // The temporary stream closes at the end of this statement, so the content is on disk before the
  // cases read it.
  std::ofstream(root / "language.ini") << "no setting here";
  Check({
      {"a known model", [] { return ModelNameText(0x5188).Shown(); }, u"Dunri Series FW C1.00"},
      {"an unknown model", [] { return ModelNameText(0x7712).Shown(); }, u"Unknown model (0x7712)"},
      {"a folder", [&] { return NotARegularFile((root / "folder").string()).Shown(); }, u"a folder"},
      {"a named pipe", [&] { return NotARegularFile((root / "pipe").string()).Shown(); }, u"a named pipe"},
      {"a link to a named pipe", [&] { return NotARegularFile((root / "link").string()).Shown(); },
       u"a link to a named pipe"},
      {"a language file without its setting",
       [&] {
         // A fresh string per call, so the Chinese run cannot pass or fail on what the English run
         // left. The refused write must also leave the file without a setting, since the second
         // run relies on meeting the same state.
         std::string error;
         EXPECT_FALSE(WriteLanguageSetting(root / "language.ini", 1, &error));
         return CString::FromUtf8(error);
       },
       u"holds no language setting"},
      {"a settings folder that cannot be made (below a file)",
       [&] {
         // language.ini is a regular file, so no folder can be made below it. The reason given by
         // the system, "Not a directory", has to appear in Chinese too.
         std::string error;
         EXPECT_FALSE(WriteLanguageSetting(root / "language.ini" / "sub" / "language.ini", 1, &error));
         return CString::FromUtf8(error);
       },
       u"Not a directory"},
      {"a folder with no room for a new folder",
       [&] {
         // The folder "missing" is never created, so making a folder inside it fails in both runs.
         std::string error;
         EXPECT_TRUE(
             MakeUniqueFolder(CString::FromUtf8((root / "missing/").string()), u"x", &error).IsEmpty());
         return CString::FromUtf8(error);
       },
       u"Cannot create a folder in"},
  });
  // With an error code remove_all does not throw, so a failed cleanup does not fail the test.
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
