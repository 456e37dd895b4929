// The one save sequence on a real document: the proposed name, Save and Save
// As, a failed save shown through the message sink with the old file kept, and
// the "Save changes to ...?" question with its three answers.
#include "editor/document_save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "model/zarad_doc.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/paths.h"
#include "platform/resource_ids.h"
#include "platform/save_records.h"
#include "platform/string_table.h"
#include "support/english_words.h"
#include "support/fake_contexts.h"
#include "support/fixture_files.h"
#include "support/killed_saves.h"

namespace {

namespace fs = std::filesystem;

// The Save As dialog: keeps what it was offered, answers with a path (empty: cancel).
class ScriptedPrompt : public CSaveNamePrompt {
 public:
  bool PromptSaveFileName(CSavableDocument&, CString* path) override {
    offered.push_back(*path);
    CString given = answer;
    if (!answers.empty()) {
      given = answers.front();
      answers.pop_front();
    }
    if (given.IsEmpty()) return false;
    *path = given;
    return true;
  }
  std::vector<CString> offered;
  CString answer;               // every time, once the queue is empty
  std::deque<CString> answers;  // first
};

// What an action says to the user (its messages, then its information) when the
// interface is Chinese.
CString SaidInChinese(RecordingMessageSink& sink, const std::function<void()>& action) {
  sink.Clear();
  const int previous = g_LanguageIsChinese;
  g_LanguageIsChinese = 1;
  action();
  g_LanguageIsChinese = previous;
  CString said;
  for (const CString& text : sink.texts()) said += text + u"\n";
  return said + sink.information();
}

// Whether a text holds no English words (file names and paths stay as they are).
bool HoldsNoEnglish(const CString& text) {
  const std::vector<std::u16string> words = EnglishWordsIn(text);
  if (words.empty()) return true;
  ADD_FAILURE() << "English \"" << CString(words.front().c_str()).ToUtf8() << "\" in: " << text.ToUtf8();
  return false;
}

class DocumentSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const CString folder = MakeUniqueFolder(GetTempFolder(), CString(u"document_save_"));
    ASSERT_FALSE(folder.IsEmpty());
    m_dir = fs::path(folder.ToUtf8());
    m_doc.SetTitle(CString(u"Diagram1"));
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }
  CString PathOf(const char* name) const { return CString::FromUtf8((m_dir / name).string()); }

  RecordingMessageSink m_sink;
  ScopedMessageSink m_scopedSink{&m_sink};
  fs::path m_dir;
  CZaradDoc m_doc;
  ScriptedPrompt m_prompt;
};

TEST_F(DocumentSaveTest, ProposesTheTitleUpToTheFirstSpecialCharacter) {
  struct Case {
    const char16_t* title;
    int kind;
    const char16_t* proposed;
  };
  const Case kCases[] = {{u"Plant A", kDocFbd, u"Plant.bfb"}, {u"Line#2", kDocLadder, u"Line.bld"},
                         {u"x%y", kDocFbd, u"x.bfb"},         {u"a;b", kDocFbd, u"a.bfb"},
                         {u"p/q", kDocLadder, u"p.bld"},      {u"r\\s", kDocFbd, u"r.bfb"},
                         {u"Plain", kDocLadder, u"Plain.bld"}};
  for (const Case& c : kCases) {
    m_doc.SetTitle(CString(c.title));
    m_doc.m_nKind = c.kind;
    m_prompt.offered.clear();
    EXPECT_FALSE(SaveDocument(m_doc, &m_prompt));  // cancelled
    ASSERT_EQ(m_prompt.offered.size(), 1u);
    EXPECT_EQ(m_prompt.offered[0], CString(c.proposed)) << CString(c.title).ToUtf8();
  }
  // A document with a path is offered its path; without a prompt nothing is saved.
  m_doc.SetPathName(PathOf("there.bfb"));
  m_prompt.offered.clear();
  EXPECT_FALSE(SaveDocument(m_doc, CString(), &m_prompt));
  EXPECT_EQ(m_prompt.offered, std::vector<CString>{PathOf("there.bfb")});
  EXPECT_FALSE(SaveDocument(m_doc, CString(), nullptr));
  EXPECT_TRUE(m_sink.messages().empty());
}

TEST_F(DocumentSaveTest, SaveAsTakesTheNameAndSaveKeepsIt) {
  m_doc.SetModifiedFlag(true);
  m_prompt.answer = PathOf("plant.bfb");
  ASSERT_TRUE(SaveDocument(m_doc, &m_prompt));  // no path yet: Save As
  EXPECT_EQ(m_doc.GetPathName(), PathOf("plant.bfb"));
  EXPECT_EQ(m_doc.GetTitle(), CString(u"plant.bfb"));
  EXPECT_FALSE(m_doc.IsModified());
  EXPECT_TRUE(fs::exists(m_dir / "plant.bfb"));
  // Save again: the same file, no dialog.
  m_doc.SetModifiedFlag(true);
  ASSERT_TRUE(SaveDocument(m_doc, &m_prompt));
  EXPECT_EQ(m_prompt.offered.size(), 1u);
  EXPECT_FALSE(m_doc.IsModified());
  // A copy leaves the document's name and state alone.
  m_doc.SetModifiedFlag(true);
  ASSERT_TRUE(SaveDocument(m_doc, PathOf("copy.bfb"), &m_prompt, false));
  EXPECT_TRUE(fs::exists(m_dir / "copy.bfb"));
  EXPECT_EQ(m_doc.GetTitle(), CString(u"plant.bfb"));
  // A relative name becomes an absolute path.
  const fs::path before = fs::current_path();
  fs::current_path(m_dir);
  m_prompt.answer = CString(u"sub/../rel.bfb");
  fs::create_directories(m_dir / "sub");
  const bool saved = SaveDocument(m_doc, CString(), &m_prompt);
  fs::current_path(before);
  ASSERT_TRUE(saved);
  EXPECT_EQ(m_doc.GetPathName(), PathOf("rel.bfb"));
  EXPECT_EQ(m_doc.GetTitle(), CString(u"rel.bfb"));
}

TEST_F(DocumentSaveTest, AFailedSaveIsShownAndKeepsTheOldFile) {
  const fs::path target = m_dir / "keep.bfb";
  std::ofstream(target, std::ios::binary) << "old";
  // A folder in the place of the target cannot be replaced.
  fs::create_directories(m_dir / "folder.bfb" / "inside");
  m_doc.SetModifiedFlag(true);
  EXPECT_FALSE(SaveDocument(m_doc, PathOf("folder.bfb"), &m_prompt));
  ASSERT_EQ(m_sink.messages().size(), 1u);
  EXPECT_NE(m_sink.messages()[0].text.Find(CString(u"folder.bfb")), -1);
  EXPECT_EQ(m_sink.messages()[0].icon, MessageIcon::kWarning);
  EXPECT_TRUE(m_doc.IsModified());
  EXPECT_TRUE(m_doc.GetPathName().IsEmpty());
  EXPECT_EQ(fs::file_size(target), 3u);
}

TEST_F(DocumentSaveTest, AskToSaveAnswers) {
  // An unmodified document is not asked about.
  EXPECT_TRUE(SaveModifiedDocument(m_doc, &m_prompt));
  EXPECT_TRUE(m_sink.messages().empty());

  m_doc.SetModifiedFlag(true);
  m_sink.QueueAnswer(IDCANCEL);
  EXPECT_FALSE(SaveModifiedDocument(m_doc, &m_prompt));
  ASSERT_EQ(m_sink.messages().size(), 1u);
  EXPECT_EQ(m_sink.messages()[0].text, CString(u"Save changes to Diagram1?"));
  EXPECT_EQ(m_sink.messages()[0].buttons, MessageButtons::kYesNoCancel);
  EXPECT_EQ(m_sink.messages()[0].help_id, AFX_IDP_ASK_TO_SAVE);

  // No: the changes stay unsaved and the document may go.
  m_sink.QueueAnswer(IDNO);
  EXPECT_TRUE(SaveModifiedDocument(m_doc, &m_prompt));
  EXPECT_TRUE(m_doc.IsModified());

  // Yes with a cancelled Save As keeps it open.
  m_sink.QueueAnswer(IDYES);
  EXPECT_FALSE(SaveModifiedDocument(m_doc, &m_prompt));

  // Yes with a name saves; the question then names the path.
  m_sink.QueueAnswer(IDYES);
  m_prompt.answer = PathOf("asked.bfb");
  EXPECT_TRUE(SaveModifiedDocument(m_doc, &m_prompt));
  EXPECT_FALSE(m_doc.IsModified());
  m_doc.SetModifiedFlag(true);
  m_sink.QueueAnswer(IDNO);
  SaveModifiedDocument(m_doc, &m_prompt);
  EXPECT_EQ(m_sink.messages().back().text, CString(u"Save changes to ") + PathOf("asked.bfb") + u"?");
}

// A document opened without parts of its file is never saved over that file unasked, by
// whatever name the file is reached (a second name, a link, the same name typed into Save
// As); Yes proposes another name, not the damaged file's own.
TEST_F(DocumentSaveTest, ADamagedFileIsNeverWrittenOverUnasked) {
  std::vector<BYTE> bytes = ReadFixtureBytes("stair_light.bfb");
  bytes.insert(bytes.end(), 200000, 0x5A);  // bytes after the diagram that cannot be used
  const fs::path plan = m_dir / "plan.bfb";
  std::ofstream(plan, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  fs::create_hard_link(plan, m_dir / "second.bfb");
  fs::create_symlink(plan, m_dir / "link.bfb");
  CZaradDoc doc;
  CString error;
  ASSERT_TRUE(doc.OnOpenDocument(PathOf("plan.bfb"), &error)) << error.ToUtf8();
  doc.SetPathName(PathOf("plan.bfb"));
  ASSERT_TRUE(doc.IsOpenedWithLosses());
  const auto untouched = [&] { return fs::file_size(plan) == bytes.size(); };

  // Save: asked; Yes proposes NAME-recovered.bfb; the damaged file picked again is asked again.
  m_sink.Clear();
  m_sink.QueueAnswer(IDYES);
  m_sink.QueueAnswer(IDCANCEL);
  m_prompt.answers = {PathOf("plan.bfb")};
  EXPECT_FALSE(SaveDocument(doc, &m_prompt));
  EXPECT_EQ(m_sink.messages().size(), 2u);
  EXPECT_EQ(m_prompt.offered, std::vector<CString>{PathOf("plan-recovered.bfb")});
  EXPECT_TRUE(untouched());
  // Save As to the file itself, to its second name, through a link: asked each time.
  for (const char* name : {"plan.bfb", "second.bfb", "link.bfb"}) {
    SCOPED_TRACE(name);
    m_sink.Clear();
    m_sink.QueueAnswer(IDCANCEL);
    m_prompt.answers = {PathOf(name)};
    EXPECT_FALSE(SaveDocument(doc, CString(), &m_prompt));
    ASSERT_EQ(m_sink.messages().size(), 1u);
    EXPECT_NE(m_sink.messages()[0].text.Find(u"opened without the parts"), -1);
    EXPECT_TRUE(HoldsNoEnglish(SaidInChinese(m_sink, [&] {
      m_sink.QueueAnswer(IDCANCEL);
      m_prompt.answers = {PathOf(name)};
      EXPECT_FALSE(SaveDocument(doc, CString(), &m_prompt));
    })));
    EXPECT_TRUE(untouched());
  }
  // The proposed name is one no file has.
  std::ofstream(m_dir / "plan-recovered.bfb") << "taken";
  m_sink.Clear();
  m_sink.QueueAnswer(IDYES);
  m_prompt.offered.clear();
  m_prompt.answers = {CString()};
  EXPECT_FALSE(SaveDocument(doc, &m_prompt));
  EXPECT_EQ(m_prompt.offered, std::vector<CString>{PathOf("plan-recovered-2.bfb")});
  // Another name: saved without a question; the document's file is that one now.
  m_sink.Clear();
  m_prompt.answers = {PathOf("kept.bfb")};
  ASSERT_TRUE(SaveDocument(doc, CString(), &m_prompt));
  EXPECT_TRUE(m_sink.messages().empty());
  EXPECT_FALSE(doc.IsOpenedWithLosses());
  EXPECT_EQ(doc.GetPathName(), PathOf("kept.bfb"));
  EXPECT_TRUE(untouched());
}

// What a save that died left: the user is told the sizes and times of both contents and
// which is newer, and the default answer (Cancel) changes nothing, so a run that cannot
// ask keeps the file as it is and the record for later.
TEST_F(DocumentSaveTest, OffersSayWhichContentIsNewerAndKeepTheFileByDefault) {
  ScopedStateFolder state;
  const fs::path plan = m_dir / "plan.bfb";
  const std::vector<BYTE> oldContent(300000, 'o');
  const auto write = [&](const fs::path& p, const std::vector<BYTE>& b) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  };
  write(plan, oldContent);
  fs::create_hard_link(plan, m_dir / "second.bfb");
  // The content before the save is from long ago.
  const struct timeval longAgo[2] = {{946684800, 0}, {946684800, 0}};
  ASSERT_EQ(::utimes(plan.c_str(), longAgo), 0);
  ASSERT_TRUE(KillSave(plan, std::vector<BYTE>(1000000, 'n'), 500000, StopAt::kNowhere));
  const std::vector<BYTE> torn = [&] {
    std::vector<BYTE> b;
    EXPECT_EQ(ReadFileBytes(plan, b), "");
    return b;
  }();
  m_sink.Clear();
  OfferInterruptedSaves(nullptr);  // no answer given: the default
  ASSERT_EQ(m_sink.messages().size(), 1u);
  const Message& offer = m_sink.messages()[0];
  EXPECT_EQ(offer.buttons, MessageButtons::kYesNoCancel);
  EXPECT_EQ(offer.default_button, 2) << "Cancel";
  EXPECT_NE(offer.text.Find(u"plan.bfb"), -1);
  EXPECT_NE(offer.text.Find(FormatString(u"The file now: %d bytes", static_cast<int>(torn.size()))), -1)
      << offer.text.ToUtf8();
  EXPECT_NE(offer.text.Find(u"The content kept: 300000 bytes"), -1) << offer.text.ToUtf8();
  EXPECT_NE(offer.text.Find(u"(older, complete)"), -1);
  EXPECT_NE(offer.text.Find(u"(newer, incomplete)"), -1);
  EXPECT_TRUE(HoldsNoEnglish(SaidInChinese(m_sink, [] { OfferInterruptedSaves(nullptr); })));
  EXPECT_EQ(FindInterruptedSaves(nullptr, SaveTidying::kLeave).size(), 1u);
  // No keeps the file as it is.
  m_sink.Clear();
  m_sink.QueueAnswer(IDNO);
  OfferInterruptedSaves(nullptr);
  std::vector<BYTE> now;
  EXPECT_EQ(ReadFileBytes(plan, now), "");
  EXPECT_EQ(now, torn);
  EXPECT_TRUE(FindInterruptedSaves().empty());

  // The new content of a save that died before it took the file's place: newer.
  const fs::path single = m_dir / "single.bfb";
  write(single, oldContent);
  ASSERT_TRUE(KillSave(single, std::vector<BYTE>(5000, 'n'), 0, StopAt::kReplace));
  m_sink.Clear();
  OfferInterruptedSaves(nullptr);
  ASSERT_EQ(m_sink.messages().size(), 1u);
  EXPECT_EQ(m_sink.messages()[0].default_button, 2);
  EXPECT_NE(m_sink.messages()[0].text.Find(u"The new content: 5000 bytes"), -1)
      << m_sink.messages()[0].text.ToUtf8();
  EXPECT_EQ(fs::file_size(single), oldContent.size());
  m_sink.Clear();
  m_sink.QueueAnswer(IDYES);
  OfferInterruptedSaves(nullptr);
  EXPECT_EQ(fs::file_size(single), 5000u);

  // Kept content whose file is not where it was: named, kept unless the user says otherwise.
  write(plan, oldContent);
  ASSERT_TRUE(KillSave(plan, std::vector<BYTE>(1000000, 'n'), 500000, StopAt::kNowhere));
  fs::rename(plan, m_dir / "moved.bfb");
  m_sink.Clear();
  OfferInterruptedSaves(nullptr);
  ASSERT_EQ(m_sink.messages().size(), 1u);
  EXPECT_EQ(m_sink.messages()[0].buttons, MessageButtons::kYesNo);
  EXPECT_EQ(m_sink.messages()[0].default_button, 1) << "No keeps it";
  EXPECT_NE(m_sink.messages()[0].text.Find(u"and the file is not there now: it was moved or renamed"), -1)
      << m_sink.messages()[0].text.ToUtf8();
  EXPECT_NE(m_sink.messages()[0].text.Find(u"Should the file be back at that path as that save left it, the "
                                           u"start and the opening of the file offer it back."),
            -1)
      << m_sink.messages()[0].text.ToUtf8();
  EXPECT_TRUE(HoldsNoEnglish(SaidInChinese(m_sink, [] { OfferInterruptedSaves(nullptr); })));
  ASSERT_EQ(FindInterruptedSaves(nullptr, SaveTidying::kLeave).size(), 1u);
  // Opening it where it is now only names it (its numbers may be another file's); back at
  // its path, opening it offers the content back.
  m_sink.Clear();
  const CString moved = PathOf("moved.bfb");
  OfferInterruptedSaves(&moved);
  EXPECT_TRUE(m_sink.messages().empty());
  EXPECT_NE(m_sink.information().Find(u"may be \"" + PathOf("plan.bfb") + u"\" moved"), -1)
      << m_sink.information().ToUtf8();
  EXPECT_TRUE(HoldsNoEnglish(SaidInChinese(m_sink, [&] { OfferInterruptedSaves(&moved); })));
  fs::rename(m_dir / "moved.bfb", plan);
  m_sink.Clear();
  m_sink.QueueAnswer(IDYES);
  const CString back = PathOf("plan.bfb");
  OfferInterruptedSaves(&back);
  ASSERT_EQ(m_sink.messages().size(), 1u);
  EXPECT_NE(m_sink.messages()[0].text.Find(u"Put that content back"), -1);
  EXPECT_EQ(ReadFileBytes(plan, now), "");
  EXPECT_EQ(now, oldContent);
  EXPECT_TRUE(FindInterruptedSaves().empty());
}

// A file that does not open whole, beside a complete diagram that a save of it left
// without a record (an earlier version kept its records where a restart lost them): the
// user is told and offered it (No, the default, keeps the file); beside a file that opens
// whole it is only named. Nothing without a record is removed.
TEST_F(DocumentSaveTest, ACompleteDiagramBesideADamagedFileIsOffered) {
  ScopedStateFolder state;
  const std::vector<BYTE> whole = ReadFixtureBytes("stair_light.bfb");
  const fs::path plan = m_dir / "plan.bfb";
  const fs::path copy = m_dir / ("plan.bfb.bak-" + std::to_string(DeadPid()) + "-abcdef");
  const auto write = [&](const fs::path& p, const std::vector<BYTE>& b) {
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  };
  write(copy, whole);
  write(plan, std::vector<BYTE>(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)));
  const CString path = PathOf("plan.bfb");
  m_sink.Clear();
  OfferInterruptedSaves(&path);
  ASSERT_EQ(m_sink.messages().size(), 1u);
  const Message& offer = m_sink.messages()[0];
  EXPECT_EQ(offer.buttons, MessageButtons::kYesNo);
  EXPECT_EQ(offer.default_button, 1) << "No keeps the file";
  EXPECT_NE(offer.text.Find(CString::FromUtf8(copy.filename().string())), -1) << offer.text.ToUtf8();
  EXPECT_NE(offer.text.Find(FormatString(u"%d bytes", static_cast<int>(whole.size()))), -1);
  EXPECT_EQ(fs::file_size(plan), whole.size() / 2);
  EXPECT_TRUE(HoldsNoEnglish(SaidInChinese(m_sink, [&] { OfferInterruptedSaves(&path); })));
  m_sink.Clear();
  m_sink.QueueAnswer(IDYES);
  OfferInterruptedSaves(&path);
  std::vector<BYTE> now;
  EXPECT_EQ(ReadFileBytes(plan, now), "");
  EXPECT_EQ(now, whole);
  EXPECT_TRUE(fs::exists(copy));
  // The file opens whole now: the copy beside it is only named.
  m_sink.Clear();
  OfferInterruptedSaves(&path);
  EXPECT_TRUE(m_sink.messages().empty());
  EXPECT_NE(m_sink.information().Find(CString::FromUtf8(copy.filename().string())), -1);
  EXPECT_TRUE(fs::exists(copy));
}

}  // namespace
