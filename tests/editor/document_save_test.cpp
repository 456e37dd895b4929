// The one save sequence on a real document: the proposed name, Save and Save
// As, a failed save shown through the message sink with the old file kept, and
// the "Save changes to ...?" question with its three answers.
#include "editor/document_save.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/zarad_doc.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/paths.h"
#include "platform/resource_ids.h"
#include "platform/save_records.h"
#include "platform/string_table.h"
#include "support/acting_sink.h"
#include "support/english_words.h"
#include "support/fake_contexts.h"
#include "support/fixture_files.h"
#include "support/killed_saves.h"
#include "support/plain_user.h"
#include "support/sample_document.h"
#include "support/window_mark.h"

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
  SetWindowMark(m_doc, true);
  m_prompt.answer = PathOf("plant.bfb");
  ASSERT_TRUE(SaveDocument(m_doc, &m_prompt));  // no path yet: Save As
  EXPECT_EQ(m_doc.GetPathName(), PathOf("plant.bfb"));
  EXPECT_EQ(m_doc.GetTitle(), CString(u"plant.bfb"));
  EXPECT_FALSE(m_doc.IsModified());
  EXPECT_TRUE(fs::exists(m_dir / "plant.bfb"));
  // Save again: the same file, no dialog.
  SetWindowMark(m_doc, true);
  ASSERT_TRUE(SaveDocument(m_doc, &m_prompt));
  EXPECT_EQ(m_prompt.offered.size(), 1u);
  EXPECT_FALSE(m_doc.IsModified());
  // A copy leaves the document's name and state alone.
  SetWindowMark(m_doc, true);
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
  SetWindowMark(m_doc, true);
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

  SetWindowMark(m_doc, true);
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
  SetWindowMark(m_doc, true);
  m_sink.QueueAnswer(IDNO);
  SaveModifiedDocument(m_doc, &m_prompt);
  EXPECT_EQ(m_sink.messages().back().text, CString(u"Save changes to ") + PathOf("asked.bfb") + u"?");
}

// A time as the questions of saves show it: local time, to the second.
CString LocalTime(time_t seconds) {
  struct tm local = {};
  char text[32] = "";
  EXPECT_NE(::localtime_r(&seconds, &local), nullptr);
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return CString::FromUtf8(text);
}

void WriteBytes(const fs::path& path, const std::vector<BYTE>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<BYTE> ReadBytes(const fs::path& path) {
  std::vector<BYTE> bytes;
  EXPECT_EQ(ReadFileBytes(path, bytes), "");
  return bytes;
}

// Sets a file's modification time (seconds since 1970).
void SetTime(const fs::path& path, time_t seconds) {
  const struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimes(path.c_str(), times), 0);
}

// A diagram opened from plan.bfb (tank_heater, changed at "then") and edited, in a folder of
// its own, with a state folder of the test's own.
class SaveInPlaceTest : public DocumentSaveTest {
 protected:
  static constexpr time_t kThen = 1767225600;  // 2026-01-01 00:00:00 UTC
  static constexpr time_t kNow = 1767229200;   // an hour later
  void SetUp() override {
    DocumentSaveTest::SetUp();
    m_plan = m_dir / "work" / "plan.bfb";
    m_mine = ReadFixtureBytes("tank_heater.bfb");
    m_theirs = ReadFixtureBytes("stair_light.bfb");  // 18,322 bytes
  }
  // plan.bfb as the window opens it (with a second name where asked, so that saves write it in
  // place), opened and edited: the document.
  std::unique_ptr<CZaradDoc> Open(bool secondName = false) {
    fs::remove_all(m_dir / "work");
    fs::create_directories(m_dir / "work");
    WriteBytes(m_plan, m_mine);
    if (secondName) fs::create_hard_link(m_plan, m_dir / "work" / "second.bfb");
    SetTime(m_plan, kThen);
    struct stat st = {};
    EXPECT_EQ(::stat(m_plan.c_str(), &st), 0);
    m_mode = st.st_mode & 07777;
    auto doc = std::make_unique<CZaradDoc>();
    CString error;
    EXPECT_TRUE(doc->OnOpenDocument(Plan(), &error)) << error.ToUtf8();
    doc->SetPathName(Plan());
    doc->SetTitle(CString(u"plan.bfb"));
    doc->m_strProgramName = CString(u"Edited");
    SetWindowMark(*doc, true);
    return doc;
  }
  CString Plan() const { return CString::FromUtf8(m_plan.string()); }
  CString Quoted() const { return u"\"" + Plan() + u"\""; }
  // What the user is asked before the diagram is written over what stands at the path, after
  // the headline and the file then and now.
  CString OverQuestion() const {
    return u"\n\nWrite the diagram over " + Quoted() +
           u" all the same?\n\nYes writes the diagram into it; what it holds now is lost. No (the default) "
           u"writes nothing and keeps the diagram unsaved: to save it under another name, answer No, then "
           u"choose File > Save As.";
  }
  CString Then() const {
    return FormatString(u"\n\nAs this window opened or last saved it: %d bytes, ",
                        static_cast<int>(m_mine.size())) +
           LocalTime(kThen) + u".";
  }
  CString NowLine(const std::vector<BYTE>& bytes, time_t when, const char16_t* order) const {
    return FormatString(u"\nNow: %d bytes, ", static_cast<int>(bytes.size())) + LocalTime(when) + u" (" +
           order + u").";
  }
  // A second start of the editor opens the file, changes the diagram and saves it (an hour later).
  void SaveBySecondStart() {
    CZaradDoc second;
    CString error;
    ASSERT_TRUE(second.OnOpenDocument(Plan(), &error));
    second.m_strProgramName = CString(u"Second");
    ASSERT_TRUE(second.OnSaveDocument(Plan(), &error)) << error.ToUtf8();
    SetTime(m_plan, kNow);
  }
  // The files in the diagram's folder.
  std::vector<fs::path> Left() const {
    std::vector<fs::path> names;
    for (const auto& e : fs::directory_iterator(m_dir / "work")) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  ScopedStateFolder m_state;
  fs::path m_plan;
  std::vector<BYTE> m_mine, m_theirs;
  unsigned m_mode = 0;  // plan.bfb's as the window opened it
};

// A save of a diagram into its own file first looks at the file there: the file this window
// opened or last saved, holding the same content, the same owner's, is written without a word.
// Otherwise the user is told what changed, with the file then and now, and asked: another file
// put in its place (as `mv new.bfb plan.bfb`, a sync tool or git pull do; also holding the same
// content where its mode or owner differ or it has a second name, which the question says, or written
// by a second start of the editor), its content changed in place (its size and time kept), it deleted,
// or given to another user. No, the default, writes nothing and
// leaves the file as the other program left it, the diagram unsaved; Yes writes it, and the next
// save asks nothing.
TEST_F(SaveInPlaceTest, ASaveInPlaceAsksBeforeItWritesOverAnotherProgramsFile) {
  const auto putTheirs = [&](const std::vector<BYTE>& bytes) {
    WriteBytes(m_dir / "work" / "new.bfb", bytes);
    SetTime(m_dir / "work" / "new.bfb", kNow);
    fs::rename(m_dir / "work" / "new.bfb", m_plan);
  };
  const CString another =
      u" is another file now: another program put a file in the place of the one this window opened or last "
      u"saved (as a sync tool or version control does), or deleted that one and made another.";
  std::vector<BYTE> changedInPlace = m_mine;
  changedInPlace[changedInPlace.size() / 2] ^= 0x01;
  struct Case {
    const char* what;
    bool secondName;
    std::function<void()> change;
    std::function<CString()> said;  // all of the question
    bool rootOnly = false;
  } cases[] = {
      {"another program's file renamed over it", false, [&] { putTheirs(m_theirs); },
       [&] { return Quoted() + another + Then() + NowLine(m_theirs, kNow, u"newer") + OverQuestion(); }},
      {"another file holding the same content, with another mode", false,
       [&] {
         putTheirs(m_mine);
         ASSERT_EQ(::chmod(m_plan.c_str(), 0600), 0);
       },
       [&] {
         return Quoted() + another +
                u"\nIt holds the same content as the file this window opened or last saved (its size and "
                u"content hash are the same).\nIts permissions are 0600 now; they were " +
                FormatString(u"%04o", m_mode) + u"." + Then() + NowLine(m_mine, kNow, u"newer") +
                OverQuestion();
       }},
      {"another file holding the same content, with a second name", false,
       [&] {
         putTheirs(m_mine);
         fs::create_hard_link(m_plan, m_dir / "work" / "theirs.bfb");
       },
       [&] {
         return Quoted() + another +
                u"\nIt holds the same content as the file this window opened or last saved (its size and "
                u"content hash are the same).\nIt has 2 names (hard links)." +
                Then() + NowLine(m_mine, kNow, u"newer") + OverQuestion();
       }},
      {"another file holding the same content, another user's", false,
       [&] {
         putTheirs(m_mine);
         ASSERT_EQ(::chown(m_plan.c_str(), 65534, 65534), 0);
       },
       [&] {
         return Quoted() + another +
                u"\nIt holds the same content as the file this window opened or last saved (its size and "
                u"content hash are the same)." +
                Then() + NowLine(m_mine, kNow, u"newer") + u"\nIt belongs to " + UserName(65534).Shown() +
                u" now; it belonged to you." + OverQuestion();
       },
       true},
      {"its content changed in place, its size and time kept", true,
       [&] {
         WriteBytes(m_dir / "work" / "second.bfb", changedInPlace);
         SetTime(m_plan, kThen);
       },
       [&] {
         return u"Another program changed " + Quoted() + u" since this window opened or last saved it." +
                Then() + NowLine(changedInPlace, kThen, u"the same time") + OverQuestion();
       }},
      {"saved by a second start of the editor", false, [&] { SaveBySecondStart(); },
       [&] {
         return Quoted() + another + Then() + NowLine(ReadBytes(m_plan), kNow, u"newer") + OverQuestion();
       }},
      {"saved in place by a second start of the editor", true, [&] { SaveBySecondStart(); },
       [&] {
         return u"Another program changed " + Quoted() + u" since this window opened or last saved it." +
                Then() + NowLine(ReadBytes(m_plan), kNow, u"newer") + OverQuestion();
       }},
      {"deleted", false, [&] { fs::remove(m_plan); },
       [&] {
         return Quoted() +
                u" is not there any more: another program deleted it, or moved or renamed it or its folder, "
                u"since this window opened or last saved it." +
                Then() + u"\nNow: nothing is at that path.\n\nWrite the diagram at " + Quoted() +
                u" all the same?\n\nYes makes the file there anew. No (the default) writes nothing and keeps "
                u"the "
                u"diagram unsaved: to save it under another name, answer No, then choose File > Save As.";
       }},
      {"given to another user", false, [&] { ASSERT_EQ(::chown(m_plan.c_str(), 65534, 65534), 0); },
       [&] {
         return u"The owner of " + Quoted() + u" changed since this window opened or last saved it." +
                Then() + NowLine(m_mine, kThen, u"the same time") + u"\nIt belongs to " +
                UserName(65534).Shown() + u" now; it belonged to you." + OverQuestion();
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.rootOnly && ::geteuid() != 0) continue;
    const std::unique_ptr<CZaradDoc> doc = Open(c.secondName);
    ASSERT_NE(doc->GetFileSeen(), nullptr);
    c.change();
    const bool there = fs::exists(m_plan);
    const std::vector<BYTE> left = there ? ReadBytes(m_plan) : std::vector<BYTE>();
    const std::vector<fs::path> files = Left();
    // No, the default: nothing written, nothing left, the diagram unsaved.
    m_sink.Clear();
    EXPECT_FALSE(SaveDocument(*doc, &m_prompt));
    ASSERT_EQ(m_sink.messages().size(), 1u);
    const Message& asked = m_sink.messages()[0];
    EXPECT_EQ(asked.buttons, MessageButtons::kYesNo);
    EXPECT_EQ(DefaultAnswer(asked), IDNO);
    EXPECT_EQ(asked.icon, MessageIcon::kWarning);
    EXPECT_EQ(asked.text, c.said()) << asked.text.ToUtf8();
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(fs::exists(m_plan), there);
    if (there) {
      EXPECT_EQ(ReadBytes(m_plan), left);
    }
    EXPECT_EQ(Left(), files);
    EXPECT_TRUE(!fs::exists(m_state.Records()) || fs::is_empty(m_state.Records()));
    CString chinese = SaidInChinese(m_sink, [&] { EXPECT_FALSE(SaveDocument(*doc, &m_prompt)); });
    if (const passwd* user = ::getpwuid(65534))
      chinese.Replace(u"\u201C" + CString::FromUtf8(user->pw_name) + u"\u201D", u"");
    EXPECT_TRUE(HoldsNoEnglish(chinese));
    // Yes writes the diagram; the next save asks nothing.
    m_sink.Clear();
    m_sink.QueueAnswer(IDYES);
    EXPECT_TRUE(SaveDocument(*doc, &m_prompt));
    EXPECT_EQ(m_sink.messages().size(), 1u);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(ReadBytes(m_plan), doc->SaveToBytes());
    if (c.secondName) {
      EXPECT_EQ(ReadBytes(m_dir / "work" / "second.bfb"), doc->SaveToBytes());
    }
    doc->m_strProgramName = CString(u"Again");
    SetWindowMark(*doc, true);
    m_sink.Clear();
    EXPECT_TRUE(SaveDocument(*doc, &m_prompt));
    EXPECT_TRUE(m_sink.messages().empty()) << m_sink.messages()[0].text.ToUtf8();
    EXPECT_EQ(ReadBytes(m_plan), doc->SaveToBytes());
  }
}

// A file at the diagram's path that holds what the window last opened or saved, with the same owner and
// mode and a single name, is the file the window saw, whatever numbers its file system gives it now:
// put there by another program (another inode), or on a disk mounted again (another device number,
// other inodes, as a share mounted again numbers its files afresh), the save writes it without a
// question. Where that disk is not mounted at its folder any more (before the save, as it writes, or at
// its last look), the path leads into the folder it was mounted on: the save says so, in the same words
// each time (in Chinese too), writes nothing there and keeps the diagram marked; mounted again, the
// diagram saves.
TEST_F(SaveInPlaceTest, TheFileSeenNumberedOtherwiseIsWrittenAndOnADiskGoneNothingIs) {
  {
    const std::unique_ptr<CZaradDoc> doc = Open();
    WriteBytes(m_dir / "work" / "new.bfb", m_mine);
    ASSERT_EQ(::chmod((m_dir / "work" / "new.bfb").c_str(), m_mode), 0);
    fs::rename(m_dir / "work" / "new.bfb", m_plan);
    m_sink.Clear();
    EXPECT_TRUE(SaveDocument(*doc, &m_prompt));
    EXPECT_TRUE(m_sink.messages().empty()) << m_sink.messages()[0].text.ToUtf8();
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(ReadBytes(m_plan), doc->SaveToBytes());
  }
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a disk needs root";
  const fs::path disk = m_dir / "disk";
  fs::create_directories(disk);
  const auto mount = [&] { return ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m,mode=0755") == 0; };
  const auto unmount = [&] { ::umount2(disk.c_str(), MNT_DETACH); };
  if (!mount()) GTEST_SKIP() << "no file system of its own may be mounted here";
  m_plan = disk / "plan.bfb";
  const std::unique_ptr<CZaradDoc> doc = Open();
  // The disk mounted again (where it is mounted yet, unmounted first), the file put back as it was:
  // another device number (the one it had is taken by another disk meanwhile) and inode.
  const fs::path spare = m_dir / "spare";
  fs::create_directories(spare);
  const auto mountedAgain = [&](const std::vector<BYTE>& content) {
    unmount();
    ASSERT_EQ(::mount("tmpfs", spare.c_str(), "tmpfs", 0, "size=4k"), 0);
    ASSERT_TRUE(mount());
    ::umount2(spare.c_str(), MNT_DETACH);
    WriteBytes(m_plan, content);
    ASSERT_EQ(::chmod(m_plan.c_str(), m_mode), 0);
  };
  struct stat was = {}, now = {};
  ASSERT_EQ(::stat(m_plan.c_str(), &was), 0);
  mountedAgain(m_mine);
  ASSERT_EQ(::stat(m_plan.c_str(), &now), 0);
  EXPECT_NE(now.st_dev, was.st_dev);
  m_sink.Clear();
  EXPECT_TRUE(SaveDocument(*doc, &m_prompt));
  EXPECT_TRUE(m_sink.messages().empty()) << m_sink.messages()[0].text.ToUtf8();
  EXPECT_FALSE(doc->IsModified());

  const std::optional<SaveStep> moments[] = {std::nullopt, SaveStep::kWrite, SaveStep::kReplace};
  std::vector<CString> said;
  for (const std::optional<SaveStep>& moment : moments) {
    SCOPED_TRACE(!moment                       ? "unmounted before the save"
                 : *moment == SaveStep::kWrite ? "unmounted as the save wrote"
                                               : "unmounted at the save's last look");
    const std::vector<BYTE> saved = ReadBytes(m_plan);
    doc->m_strProgramName = CString(moment ? u"Later" : u"Gone");
    SetWindowMark(*doc, true);
    if (moment) {
      g_saveStep = [&, step = *moment](SaveStep at, const fs::path&) {
        if (at == step) unmount();
      };
    } else {
      unmount();
    }
    m_sink.Clear();
    EXPECT_FALSE(SaveDocument(*doc, &m_prompt));
    g_saveStep = nullptr;
    ASSERT_EQ(m_sink.messages().size(), 1u);
    EXPECT_EQ(m_sink.messages()[0].buttons, MessageButtons::kOk);
    said.push_back(m_sink.messages()[0].text);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(fs::is_empty(disk)) << "nothing in the folder the disk was mounted on";
    if (!moment) {
      EXPECT_TRUE(
          HoldsNoEnglish(SaidInChinese(m_sink, [&] { EXPECT_FALSE(SaveDocument(*doc, &m_prompt)); })));
      EXPECT_TRUE(fs::is_empty(disk));
    }
    mountedAgain(saved);
    m_sink.Clear();
    EXPECT_TRUE(SaveDocument(*doc, &m_prompt));
    EXPECT_TRUE(m_sink.messages().empty()) << m_sink.messages()[0].text.ToUtf8();
    EXPECT_EQ(ReadBytes(m_plan), doc->SaveToBytes());
  }
  const CString away =
      u"Cannot save " + Quoted() + u": the file system that held it is not mounted at \"" +
      CString::FromUtf8(disk.string()) +
      u"\" any more (a share whose connection ended, a disk unmounted or taken out). Nothing "
      u"was written, neither there nor in the folder it was mounted on, and the diagram stays "
      u"unsaved. Mount it at \"" +
      CString::FromUtf8(disk.string()) + u"\" again and save, or save the diagram elsewhere with Save As.";
  for (const CString& text : said) EXPECT_EQ(text.ToUtf8(), away.ToUtf8());
  unmount();
}

// What the user was shown is all a Yes lets the save write over: a file that changes again while
// the question is up is asked about again (saying so); one that changes after the answer, before
// the save writes it, is not written (the save says so and that the next save asks), and the next
// save asks about it. A save as the file was seen asks nothing.
TEST_F(SaveInPlaceTest, WhatChangesAfterTheQuestionIsAskedAboutAgainOrNotWritten) {
  const std::vector<BYTE> other = ReadFixtureBytes("pump_station.bfb");
  const auto put = [&](const std::vector<BYTE>& bytes) {
    WriteBytes(m_dir / "work" / "new.bfb", bytes);
    fs::rename(m_dir / "work" / "new.bfb", m_plan);
  };
  {
    const std::unique_ptr<CZaradDoc> doc = Open();
    m_sink.Clear();
    EXPECT_TRUE(SaveDocument(*doc, &m_prompt));
    EXPECT_TRUE(m_sink.messages().empty());
  }
  // Changed again while asked: asked again, saying so; Yes to both writes, No to the second
  // writes nothing.
  for (const int second : {IDYES, IDNO}) {
    SCOPED_TRACE(second == IDYES ? "Yes, Yes" : "Yes, No");
    const std::unique_ptr<CZaradDoc> doc = Open();
    put(m_theirs);
    int asked = 0;
    ActingSink acting(m_sink, [&](const Message&) {
      if (++asked == 1) put(other);
    });
    ScopedMessageSink scope(&acting);
    m_sink.Clear();
    m_sink.QueueAnswer(IDYES);
    m_sink.QueueAnswer(second);
    EXPECT_EQ(SaveDocument(*doc, &m_prompt), second == IDYES);
    ASSERT_EQ(m_sink.messages().size(), 2u);
    EXPECT_EQ(m_sink.messages()[0].text.Find(u"changed again"), -1);
    // (The file renamed over it may have the number the file this window saw had: its content
    // tells them apart.)
    EXPECT_EQ(m_sink.messages()[1].text.Find(Quoted() + u" changed again while you were asked.\n\n"), 0)
        << m_sink.messages()[1].text.ToUtf8();
    EXPECT_NE(m_sink.messages()[1].text.Find(FormatString(u"Now: %d bytes", static_cast<int>(other.size()))),
              -1);
    EXPECT_EQ(ReadBytes(m_plan), second == IDYES ? doc->SaveToBytes() : other);
    EXPECT_EQ(doc->IsModified(), second != IDYES);
  }
  // Changed after the answer, just before the new file takes its place, or (in place) just
  // before it is written: nothing written, and the next save asks about the file as it is then.
  for (const bool secondName : {false, true}) {
    SCOPED_TRACE(secondName ? "written in place" : "replaced");
    const std::unique_ptr<CZaradDoc> doc = Open(secondName);
    put(m_theirs);
    if (secondName) fs::create_hard_link(m_plan, m_dir / "work" / "third.bfb");
    g_saveStep = [&](SaveStep step, const fs::path&) {
      if (step == (secondName ? SaveStep::kWrite : SaveStep::kReplace)) put(other);
    };
    m_sink.Clear();
    m_sink.QueueAnswer(IDYES);
    EXPECT_FALSE(SaveDocument(*doc, &m_prompt));
    g_saveStep = nullptr;
    ASSERT_EQ(m_sink.messages().size(), 2u);
    EXPECT_EQ(m_sink.messages()[1].buttons, MessageButtons::kOk);
    EXPECT_EQ(
        m_sink.messages()[1].text,
        u"Cannot save " + Quoted() +
            u": another program changed, replaced or deleted it (or put a file at that path) while it was "
            u"being saved. Nothing was written. Save again: where the file is not as this window last opened "
            u"or saved it, the editor says what changed and asks first.");
    EXPECT_EQ(ReadBytes(m_plan), other);
    EXPECT_TRUE(doc->IsModified());
    m_sink.Clear();
    EXPECT_FALSE(SaveDocument(*doc, &m_prompt));
    ASSERT_EQ(m_sink.messages().size(), 1u);
    EXPECT_NE(m_sink.messages()[0].text.Find(FormatString(u"Now: %d bytes", static_cast<int>(other.size()))),
              -1);
    const std::vector<fs::path> left = Left();
    EXPECT_EQ(std::count_if(left.begin(), left.end(),
                            [](const fs::path& f) {
                              return f.string().find(".tmp-") != std::string::npos ||
                                     f.string().find(".bak-") != std::string::npos;
                            }),
              0)
        << "nothing of the save left";
  }
}

// Where nothing can be written at the path (its folder renamed; the file deleted from a folder
// that takes no new file, or replaced by one the user may not write, met as a plain user; a folder
// put in its place), the save asks nothing: it says what changed, that nothing was written, why
// and that Save As saves the diagram elsewhere; and Save As does.
TEST_F(SaveInPlaceTest, WhereNothingCanBeWrittenTheSaveSaysSaveAsAndSaveAsWorks) {
  const CString unsaved = u"\n\nNothing was written, and the diagram stays unsaved.\n";
  const CString gone =
      u" is not there any more: another program deleted it, or moved or renamed it or its folder, "
      u"since this window opened or last saved it.";
  const CString work = u"\"" + CString::FromUtf8((m_dir / "work").string()) + u"\"";
  struct Case {
    const char* what;
    std::function<void()> change;
    std::function<CString()> said;
    bool plainUser = false;
  } cases[] = {
      {"its folder renamed", [&] { fs::rename(m_dir / "work", m_dir / "renamed"); },
       [&] {
         return Quoted() + gone + Then() + u"\nNow: nothing is at that path." + unsaved + u"Its folder " +
                work +
                u" is not there now, so a save at that path cannot write it: save the diagram elsewhere with "
                u"Save As.";
       }},
      {"deleted from a folder that takes no new file",
       [&] {
         fs::remove(m_plan);
         ::chmod((m_dir / "work").c_str(), 0555);
       },
       [&] {
         return Quoted() + gone + Then() + u"\nNow: nothing is at that path." + unsaved +
                u"Nothing stands at that path now, and its folder " + work +
                u" takes no new file (Permission denied): save the diagram elsewhere with Save As.";
       },
       true},
      {"a folder put in its place",
       [&] {
         fs::remove(m_plan);
         fs::create_directory(m_plan);
       },
       [&] {
         return Quoted() +
                u" is another file now: another program put a file in the place of the one this window "
                u"opened or last saved (as a sync tool or version control does), or deleted that one "
                u"and made another." +
                Then() + u"\nNow: not a file (a folder, a pipe or a device)." + unsaved +
                u"A save does not write over what is not a file: save the diagram elsewhere with Save As.";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<CZaradDoc> doc = Open();
    c.change();
    std::optional<PlainUserPermissions> plain;
    if (c.plainUser) plain.emplace();
    m_sink.Clear();
    EXPECT_FALSE(SaveDocument(*doc, &m_prompt));
    ASSERT_EQ(m_sink.messages().size(), 1u);
    EXPECT_EQ(m_sink.messages()[0].buttons, MessageButtons::kOk);
    EXPECT_EQ(m_sink.messages()[0].text, c.said()) << m_sink.messages()[0].text.ToUtf8();
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(HoldsNoEnglish(SaidInChinese(m_sink, [&] { EXPECT_FALSE(SaveDocument(*doc, &m_prompt)); })));
    // Save As elsewhere works.
    m_sink.Clear();
    m_prompt.answers = {PathOf("elsewhere.bfb")};
    EXPECT_TRUE(SaveDocument(*doc, CString(), &m_prompt));
    EXPECT_TRUE(m_sink.messages().empty());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(ReadBytes(m_dir / "elsewhere.bfb"), doc->SaveToBytes());
    plain.reset();
    ::chmod((m_dir / "work").c_str(), 0755);
    fs::remove(m_dir / "elsewhere.bfb");
    fs::remove_all(m_dir / "renamed");
  }
}

// A save of the window's own file reads that file once: the look before it writes takes the
// file's status for its content where nothing of it changed, and the one read is that of the
// file the new one took the place of (a diagram of 1.15 MB, saved twice over).
TEST_F(SaveInPlaceTest, ASaveReadsTheFileOnce) {
  const auto bytesRead = [] {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
      if (key == "rchar:") return value;
    return std::uint64_t{0};
  };
  fs::create_directories(m_dir / "work");
  {
    CZaradDoc sample;
    BuildSampleDocument(sample);
    CString error;
    ASSERT_TRUE(sample.OnSaveDocument(Plan(), &error)) << error.ToUtf8();
  }
  CZaradDoc doc;
  CString error;
  ASSERT_TRUE(doc.OnOpenDocument(Plan(), &error)) << error.ToUtf8();
  doc.SetPathName(Plan());
  const std::uint64_t size = fs::file_size(m_plan);
  ASSERT_GT(size, std::uint64_t{1} << 20);
  for (int save = 0; save < 2; ++save) {
    SCOPED_TRACE(save);
    SetWindowMark(doc, true);
    m_sink.Clear();
    const std::uint64_t before = bytesRead();
    ASSERT_TRUE(SaveDocument(doc, &m_prompt));
    const std::uint64_t read = bytesRead() - before;
    EXPECT_TRUE(m_sink.messages().empty());
    EXPECT_GE(read, size);
    EXPECT_LT(read, size + (std::uint64_t{64} << 10)) << "read " << read << " bytes for a file of " << size;
    EXPECT_EQ(ReadBytes(m_plan), doc.SaveToBytes());
  }
}

// A symbolic link another user (or program) put in the place of the window's file, leading to
// another of the user's diagrams, is asked about as a link: whose it is and where it leads, that
// file's size and time; No, the default, writes nothing; Yes puts the diagram's file in the
// place of the link and leaves the diagram it led to as it is, and the next saves write that
// file without a word. A link that leads to the file the window saw (the user moved the file and
// linked it) is written through without a question. A link a save cannot replace (in a folder
// that keeps its entries apart, another's) is said, with Save As.
TEST_F(SaveInPlaceTest, ALinkPutInThePlaceOfTheFileIsAskedAboutAsALink) {
  const fs::path other = m_dir / "work" / "other.bfb";
  const auto linkIt = [&](const fs::path& to, bool theirs) {
    fs::create_symlink(to, m_dir / "work" / "link.tmp");
    if (theirs && ::geteuid() == 0) {
      ASSERT_EQ(::lchown((m_dir / "work" / "link.tmp").c_str(), 65534, 65534), 0);
    }
    fs::rename(m_dir / "work" / "link.tmp", m_plan);
  };
  const CString otherName = u"\"" + CString::FromUtf8(other.string()) + u"\"";
  {
    SCOPED_TRACE("another's link to another diagram");
    const std::unique_ptr<CZaradDoc> doc = Open();
    WriteBytes(other, m_theirs);
    SetTime(other, kNow);
    linkIt(other, true);
    struct stat link = {};
    ASSERT_EQ(::lstat(m_plan.c_str(), &link), 0);
    m_sink.Clear();
    EXPECT_FALSE(SaveDocument(*doc, &m_prompt));
    ASSERT_EQ(m_sink.messages().size(), 1u);
    const Message& asked = m_sink.messages()[0];
    EXPECT_EQ(asked.buttons, MessageButtons::kYesNo);
    EXPECT_EQ(DefaultAnswer(asked), IDNO);
    EXPECT_EQ(
        asked.text,
        Quoted() + u" is a symbolic link now, and the link belongs to " + UserName(link.st_uid).Shown() +
            u": it was put in the place of the file this window opened or last saved, by another "
            u"program or by hand. It leads to " +
            otherName + u"." + Then() +
            FormatString(u"\nWhat the link leads to now: %d bytes, ", static_cast<int>(m_theirs.size())) +
            LocalTime(kNow) + u" (newer).\n\nPut the diagram at " + Quoted() +
            u" in the place of the link?\n\nYes replaces the link with the diagram's file; " + otherName +
            u", which it leads to, stays as it is. No (the default) writes nothing and keeps the diagram "
            u"unsaved: to save it under another name, answer No, then choose File > Save As.")
        << asked.text.ToUtf8();
    EXPECT_TRUE(fs::is_symlink(m_plan));
    EXPECT_EQ(ReadBytes(other), m_theirs);
    CString chinese = SaidInChinese(m_sink, [&] { EXPECT_FALSE(SaveDocument(*doc, &m_prompt)); });
    if (const passwd* user = ::getpwuid(link.st_uid))
      chinese.Replace(u"\u201C" + CString::FromUtf8(user->pw_name) + u"\u201D", u"");
    EXPECT_TRUE(HoldsNoEnglish(chinese));
    // Yes: the link goes, the diagram's file takes its place; what it led to stays.
    m_sink.Clear();
    m_sink.QueueAnswer(IDYES);
    EXPECT_TRUE(SaveDocument(*doc, &m_prompt));
    EXPECT_FALSE(fs::is_symlink(m_plan));
    EXPECT_EQ(ReadBytes(m_plan), doc->SaveToBytes());
    EXPECT_EQ(ReadBytes(other), m_theirs);
    EXPECT_FALSE(doc->IsModified());
    // The next save writes that file, without a word.
    doc->m_strProgramName = CString(u"Again");
    SetWindowMark(*doc, true);
    m_sink.Clear();
    EXPECT_TRUE(SaveDocument(*doc, &m_prompt));
    EXPECT_TRUE(m_sink.messages().empty());
    EXPECT_EQ(ReadBytes(m_plan), doc->SaveToBytes());
    EXPECT_EQ(ReadBytes(other), m_theirs);
  }
  {
    SCOPED_TRACE("the user's own link to the file seen, moved");
    const std::unique_ptr<CZaradDoc> doc = Open();
    fs::rename(m_plan, other);
    linkIt(other, false);
    m_sink.Clear();
    EXPECT_TRUE(SaveDocument(*doc, &m_prompt));
    EXPECT_TRUE(m_sink.messages().empty()) << m_sink.messages()[0].text.ToUtf8();
    EXPECT_TRUE(fs::is_symlink(m_plan));
    EXPECT_EQ(ReadBytes(other), doc->SaveToBytes());
  }
  if (::geteuid() == 0) {
    SCOPED_TRACE("another's link in another's folder that keeps its entries apart");
    const std::unique_ptr<CZaradDoc> doc = Open();
    WriteBytes(other, m_theirs);
    linkIt(other, true);
    ASSERT_EQ(::chown((m_dir / "work").c_str(), 65534, 65534), 0);
    ::chmod((m_dir / "work").c_str(), 01777);
    m_sink.Clear();
    EXPECT_FALSE(SaveDocument(*doc, &m_prompt));
    ASSERT_EQ(m_sink.messages().size(), 1u);
    EXPECT_EQ(m_sink.messages()[0].buttons, MessageButtons::kOk);
    const CString said = m_sink.messages()[0].text;
    EXPECT_NE(
        said.Find(u"\n\nNothing was written, and the diagram stays unsaved.\nA save cannot put a file in "
                  u"the place of that link (Operation not permitted): save the diagram elsewhere with "
                  u"Save As."),
        -1)
        << said.ToUtf8();
    EXPECT_TRUE(fs::is_symlink(m_plan));
    EXPECT_EQ(ReadBytes(other), m_theirs);
    ASSERT_EQ(::chown((m_dir / "work").c_str(), ::geteuid(), ::getegid()), 0);
    ::chmod((m_dir / "work").c_str(), 0755);
  }
}

// A link put at the path that leads to what is no diagram's file (a folder, a named pipe, a
// device, a file the user may not read, one larger than any diagram) is asked about as any link
// is: what it leads to, as it is (why its content cannot be told, whose it is), and Yes puts the
// diagram's file in the place of the link at once, without asking again (nothing changed), and
// leaves what it led to as it is.
TEST_F(SaveInPlaceTest, ALinkToWhatIsNoDiagramIsReplacedAsAnyLink) {
  const fs::path to = m_dir / "elsewhere";
  const CString leadsTo = u"\"" + CString::FromUtf8(to.string()) + u"\"";
  const CString notAFile = u"\nWhat the link leads to now: not a file (a folder, a pipe or a device).";
  const CString tooLarge =
      u"\nWhat the file it leads to holds cannot be told (it is larger than 256 MB, more than any diagram "
      u"the editor writes, so the editor does not read it).";
  struct Case {
    const char* what;
    std::function<void()> make;
    CString said;  // a line of the question
    bool plainUser = false;
  } cases[] = {
      {"a folder", [&] { fs::create_directory(to); }, notAFile},
      {"a named pipe", [&] { ASSERT_EQ(::mkfifo(to.c_str(), 0600), 0); }, notAFile},
      {"a device", [&] { fs::create_symlink("/dev/null", to); }, notAFile},
      {"a file that cannot be read",
       [&] {
         WriteBytes(to, std::vector<BYTE>(23960, 'x'));
         fs::permissions(to, fs::perms::none);
       },
       u"\nWhat the file it leads to holds cannot be told (Permission denied).", true},
      {"a file larger than any diagram",
       [&] {
         WriteBytes(to, m_theirs);
         ASSERT_EQ(::truncate(to.c_str(), (off_t{256} << 20) + 1), 0);  // sparse: no room taken
       },
       tooLarge},
      {"another user's diagram",
       [&] {
         WriteBytes(to, m_theirs);
         if (::geteuid() == 0) {
           ASSERT_EQ(::chown(to.c_str(), 65534, 65534), 0);
         }
       },
       ::geteuid() == 0 ? u"\nWhat the link leads to belongs to " + UserName(65534).Shown() +
                              u"; the file this window opened or last saved belonged to you."
                        : CString(u"\nWhat the link leads to now: ")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<CZaradDoc> doc = Open();
    fs::remove_all(to);
    c.make();
    fs::create_symlink(to, m_dir / "work" / "link.tmp");
    fs::rename(m_dir / "work" / "link.tmp", m_plan);
    const fs::file_type kind = fs::symlink_status(to).type();
    const std::uintmax_t size = kind == fs::file_type::regular ? fs::file_size(to) : 0;
    std::optional<PlainUserPermissions> plain;
    if (c.plainUser) plain.emplace();
    // Asked in Chinese, answered No (the default): nothing is written.
    CString chinese = SaidInChinese(m_sink, [&] { EXPECT_FALSE(SaveDocument(*doc, &m_prompt)); });
    if (const passwd* user = ::getpwuid(65534))
      chinese.Replace(u"\u201C" + CString::FromUtf8(user->pw_name) + u"\u201D", u"");
    EXPECT_TRUE(HoldsNoEnglish(chinese));
    EXPECT_TRUE(fs::is_symlink(m_plan));
    m_sink.Clear();
    m_sink.QueueAnswer(IDYES);
    EXPECT_TRUE(SaveDocument(*doc, &m_prompt));
    plain.reset();
    ASSERT_EQ(m_sink.messages().size(), 1u) << m_sink.messages().back().text.ToUtf8();
    const Message& asked = m_sink.messages()[0];
    EXPECT_EQ(asked.buttons, MessageButtons::kYesNo);
    EXPECT_NE(asked.text.Find(u" is a symbolic link now, and the link belongs to "), -1)
        << asked.text.ToUtf8();
    EXPECT_NE(asked.text.Find(u"It leads to " + leadsTo + u"."), -1) << asked.text.ToUtf8();
    EXPECT_NE(asked.text.Find(c.said), -1) << asked.text.ToUtf8();
    EXPECT_EQ(asked.text.Find(u"It belongs to"), -1) << "the link's owner is in the headline";
    if (c.said != tooLarge) {
      EXPECT_EQ(asked.text.Find(u"larger than"), -1) << asked.text.ToUtf8();
    }
    EXPECT_NE(
        asked.text.Find(u"No (the default) writes nothing and keeps the diagram unsaved: to save it under "
                        u"another name, answer No, then choose File > Save As."),
        -1)
        << asked.text.ToUtf8();
    // The diagram's file in the place of the link; what it led to as it was.
    EXPECT_FALSE(fs::is_symlink(m_plan));
    EXPECT_EQ(ReadBytes(m_plan), doc->SaveToBytes());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(fs::symlink_status(to).type(), kind);
    if (kind == fs::file_type::regular) {
      EXPECT_EQ(fs::file_size(to), size);
    }
    fs::remove_all(to);
  }
}

// A window's save killed once its new file took the place of a file another program renamed over
// the path after the save looked at it, before the save could put that file back: the file holds
// the diagram, and that program's file lies under the save's temporary name. Each start names it
// as that program's file kept there (in the information window and the list of records not acted
// on), asks nothing and removes nothing; so it does after the file is saved again, by the editor
// (before any start saw it) or by another program (after a start saw it).
TEST_F(SaveInPlaceTest, AnotherProgramsFileLeftUnderTheTemporaryNameIsNamedAsItsOwn) {
  for (const bool editorSavesFirst : {true, false}) {
    SCOPED_TRACE(editorSavesFirst ? "saved again by the editor before a start"
                                  : "a start, then another program");
    fs::remove_all(m_dir / "work");
    fs::remove_all(m_state.Records());
    fs::create_directories(m_dir / "work");
    WriteBytes(m_plan, m_mine);
    WriteBytes(m_dir / "work" / "theirs.new", m_theirs);
    std::vector<BYTE> diagram = m_mine;
    diagram.resize(diagram.size() + 3000, 0x42);
    SaveKill how;
    how.stopAt = StopAt::kExchanged;
    how.putOver = m_dir / "work" / "theirs.new";
    ASSERT_TRUE(KillSave(m_plan, diagram, how));
    EXPECT_EQ(ReadBytes(m_plan), diagram);
    const std::vector<fs::path> left = Left();
    ASSERT_EQ(left.size(), 2u);
    const fs::path tmp = m_dir / "work" / (left[0] == "plan.bfb" ? left[1] : left[0]);
    EXPECT_EQ(ReadBytes(tmp), m_theirs);
    std::vector<fs::path> records;
    for (const auto& e : fs::directory_iterator(m_state.Records())) records.push_back(e.path());
    ASSERT_EQ(records.size(), 1u);
    const CString named = u"\"" + CString::FromUtf8(records[0].string()) + u"\": a save of " + Quoted() +
                          u" stopped as another program put a file at that path; the save moved that "
                          u"program's file to \"" +
                          CString::FromUtf8(tmp.string()) + u"\", where it is kept.\n";
    const auto start = [&] {
      m_sink.Clear();
      OfferInterruptedSaves(nullptr);
      EXPECT_TRUE(m_sink.messages().empty()) << m_sink.messages()[0].text.ToUtf8();
      EXPECT_NE(m_sink.information().Find(named), -1) << m_sink.information().ToUtf8();
      std::vector<BYTE> listed;
      ASSERT_EQ(ReadFileBytes(m_state.Path() / "zovuzi-editor" / "records-not-acted-on.txt", listed), "");
      EXPECT_EQ(CString::FromUtf8(std::string(listed.begin(), listed.end())), named);
      EXPECT_EQ(ReadBytes(tmp), m_theirs);
      EXPECT_TRUE(fs::exists(records[0]));
    };
    const auto editorSaves = [&] {
      CZaradDoc doc;
      CString error;
      ASSERT_TRUE(doc.OnOpenDocument(Plan(), &error)) << error.ToUtf8();
      doc.m_strProgramName = CString(u"Later");
      ASSERT_TRUE(doc.OnSaveDocument(Plan(), &error)) << error.ToUtf8();
      EXPECT_EQ(ReadBytes(tmp), m_theirs);
    };
    if (editorSavesFirst) {
      editorSaves();
      start();
    } else {
      start();
      WriteBytes(m_plan, m_mine);  // another program writes the file
      start();
      editorSaves();
    }
    start();
    EXPECT_TRUE(HoldsNoEnglish(SaidInChinese(m_sink, [] { OfferInterruptedSaves(nullptr); })));
  }
}

// A save refused at its last look, once it wrote its new file (the file's folder renamed, or the
// file deleted from a folder that takes no new file, met as a plain user), gives the advice that
// works: why a save at that path cannot write it now, and Save As; and the next save does what
// it said. A file replaced then is asked about at the next save, as the advice says.
TEST_F(SaveInPlaceTest, ARefusalAtTheLastLookAdvisesWhatWorks) {
  const CString work = u"\"" + CString::FromUtf8((m_dir / "work").string()) + u"\"";
  const CString head =
      u": another program changed, replaced or deleted it (or put a file at that path) while "
      u"it was being saved. Nothing was written. ";
  struct Case {
    const char* what;
    std::function<void()> act;
    CString advice;
    bool plainUser = false;
  } cases[] = {
      {"its folder renamed", [&] { fs::rename(m_dir / "work", m_dir / "renamed"); },
       u"Its folder " + work +
           u" is not there now, so a save at that path cannot write it: save the diagram elsewhere with Save "
           u"As."},
      {"deleted from a folder that takes no new file",
       [&] {
         fs::remove(m_plan);
         ::chmod((m_dir / "work").c_str(), 0555);
       },
       u"Nothing stands at that path now, and its folder " + work +
           u" takes no new file (Permission denied): save the diagram elsewhere with Save As.",
       true},
      {"replaced", [&] { WriteBytes(m_plan, m_theirs); },
       CString(u"Save again: where the file is not as this window last opened or saved it, the editor says "
               u"what changed and asks first.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<CZaradDoc> doc = Open();
    // Written in place where its folder takes no new file; else replaced.
    std::optional<PlainUserPermissions> plain;
    if (c.plainUser) {
      ::chmod(m_plan.c_str(), 0666);
      ::chmod((m_dir / "work").c_str(), 0555);
      plain.emplace();
    }
    g_saveStep = [&](SaveStep step, const fs::path&) {
      if (step != (c.plainUser ? SaveStep::kWrite : SaveStep::kReplace)) return;
      plain.reset();
      ::chmod((m_dir / "work").c_str(), 0755);
      c.act();
      if (c.plainUser) plain.emplace();
    };
    m_sink.Clear();
    EXPECT_FALSE(SaveDocument(*doc, &m_prompt));
    g_saveStep = nullptr;
    ASSERT_EQ(m_sink.messages().size(), 1u);
    EXPECT_EQ(m_sink.messages()[0].text, u"Cannot save " + Quoted() + head + c.advice)
        << m_sink.messages()[0].text.ToUtf8();
    EXPECT_TRUE(HoldsNoEnglish(SaidInChinese(m_sink, [&] { EXPECT_FALSE(SaveDocument(*doc, &m_prompt)); })));
    // The next save does what the advice said: it asks about the file there, or says Save As.
    m_sink.Clear();
    EXPECT_FALSE(SaveDocument(*doc, &m_prompt));
    ASSERT_EQ(m_sink.messages().size(), 1u);
    EXPECT_EQ(m_sink.messages()[0].buttons,
              c.advice.Find(u"Save As") >= 0 ? MessageButtons::kOk : MessageButtons::kYesNo);
    if (c.advice.Find(u"Save As") >= 0) {
      m_sink.Clear();
      m_prompt.answers = {PathOf("elsewhere.bfb")};
      EXPECT_TRUE(SaveDocument(*doc, CString(), &m_prompt));
      EXPECT_EQ(ReadBytes(m_dir / "elsewhere.bfb"), doc->SaveToBytes());
    }
    plain.reset();
    ::chmod((m_dir / "work").c_str(), 0755);
    fs::remove(m_dir / "elsewhere.bfb");
    fs::remove_all(m_dir / "renamed");
  }
}

// A file larger than any diagram the editor writes is not read: the question says so, whether
// the window's file grew (so that the editor cannot tell whether another program changed it)
// or another file was put in its place; nothing is written, and Save As is named.
TEST_F(SaveInPlaceTest, AFileTooLargeToJudgeSaysSo) {
  const CString tooLarge =
      u"it is larger than 256 MB, more than any diagram the editor writes, so the editor does "
      u"not read it";
  for (const bool another : {false, true}) {
    SCOPED_TRACE(another ? "another file put there" : "the file grown");
    const std::unique_ptr<CZaradDoc> doc = Open();
    const fs::path grown = another ? m_dir / "work" / "large.tmp" : m_plan;
    if (another) WriteBytes(grown, m_theirs);
    ASSERT_EQ(::truncate(grown.c_str(), (off_t{256} << 20) + 1), 0);  // sparse: no room taken
    if (another) fs::rename(grown, m_plan);
    m_sink.Clear();
    EXPECT_FALSE(SaveDocument(*doc, &m_prompt));
    ASSERT_EQ(m_sink.messages().size(), 1u);
    const CString said = m_sink.messages()[0].text;
    EXPECT_EQ(m_sink.messages()[0].buttons, MessageButtons::kOk);
    EXPECT_NE(
        said.Find(another ? u"\nWhat it holds cannot be told (" + tooLarge + u")."
                          : Quoted() + u" cannot be read now (" + tooLarge + u"), so the editor cannot"),
        -1)
        << said.ToUtf8();
    EXPECT_NE(
        said.Find(u"Nothing was written, and the diagram stays unsaved.\nSave the diagram elsewhere with "
                  u"Save As."),
        -1)
        << said.ToUtf8();
    EXPECT_EQ(fs::file_size(m_plan), (std::uintmax_t{256} << 20) + 1);
    EXPECT_TRUE(HoldsNoEnglish(SaidInChinese(m_sink, [&] { EXPECT_FALSE(SaveDocument(*doc, &m_prompt)); })));
    fs::remove(m_plan);
  }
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
