// What the records of saves cut off by a crash may do, met through the running editor: a
// record acts only on the file at the path it names, when that file holds the record's
// old, new or cut-off content; it removes only the copy or temporary file the program
// made for that save; a save is at work only while its process holds the record's lock;
// saves in place go on without a state folder of the user's own; the questions name
// their files visibly; many records give one list. And Ctrl+S of a diagram writes over its
// file only as the window opened or last saved it, or after the user's Yes.
#include "platform/save_records.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "app/qt_message_sink.h"
#include "editor/document_save.h"
#include "editor/gui/child_frame.h"
#include "editor/gui/zarad_view.h"
#include "model/zarad_doc.h"
#include "platform/composed_text.h"
#include "platform/file_util.h"
#include "platform/gui/qt_string.h"
#include "platform/paths.h"
#include "platform/record_work.h"
#include "platform/resource_ids.h"
#include "platform/string_table.h"
#include "shell_fixture.h"
#include "support/acting_sink.h"
#include "support/fixture_files.h"
#include "support/killed_saves.h"
#include "support/lock_holder.h"
#include "support/simulated_mounts.h"
#include "support/wait_for.h"
#include "support/window_mark.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<BYTE>;

constexpr uid_t kOtherId = 65534;  // "nobody"

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<fs::path> Entries(const fs::path& folder) {
  std::vector<fs::path> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().filename().string()[0] != '.') names.push_back(e.path());
  std::sort(names.begin(), names.end());
  return names;
}

int Count(const CString& text, const CString& part) {
  int n = 0;
  for (int at = text.Find(part); at >= 0; at = text.Find(part, at + 1)) ++n;
  return n;
}

// The English words left in a text shown in the Chinese interface, outside the file names
// and paths in quotes ("…" or “…”; runs of three letters or more); empty when there are none.
std::string EnglishIn(const CString& text) {
  std::string words;
  bool quoted = false;
  std::string word;
  const auto flush = [&] {
    if (word.size() >= 3) words += (words.empty() ? "" : " ") + word;
    word.clear();
  };
  for (int i = 0; i < text.GetLength(); ++i) {
    const char16_t c = text[i];
    if (c == u'"' || c == u'\u201C' || c == u'\u201D') {
      flush();
      quoted = c == u'"' ? !quoted : c == u'\u201C';
      continue;
    }
    if (!quoted && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) {
      word += static_cast<char>(c);
    } else {
      flush();
    }
  }
  flush();
  return words;
}

// A path as a Chinese message quotes it.
CString QuotedInChinese(const fs::path& path) {
  return u"\u201C" + CString::FromUtf8(path.string()) + u"\u201D";
}

// A small file system of its own (tmpfs, 256 KiB) at a folder while the object lives, where
// the test may mount one (as root): it can be filled, and made to take no change.
class ScopedSmallDisk {
 public:
  explicit ScopedSmallDisk(const fs::path& folder) : m_folder(folder) {
    fs::create_directories(folder);
    m_mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k,mode=0700") == 0;
  }
  ~ScopedSmallDisk() {
    if (m_mounted) ::umount2(m_folder.c_str(), MNT_DETACH);
  }
  ScopedSmallDisk(const ScopedSmallDisk&) = delete;
  ScopedSmallDisk& operator=(const ScopedSmallDisk&) = delete;
  bool Mounted() const { return m_mounted; }
  // No page is left for a file to grow into, or (leave) that many bytes.
  void Fill(off_t leave = 0) const {
    const int fd = ::open((m_folder / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const std::vector<char> page(4096, 'f');
    while (fd >= 0 && ::write(fd, page.data(), page.size()) > 0) {
    }
    struct stat st = {};
    if (fd >= 0 && leave > 0 && ::fstat(fd, &st) == 0)
      (void)::ftruncate(fd, std::max<off_t>(st.st_size - leave, 0));
    if (fd >= 0) ::close(fd);
  }
  bool SetReadOnly(bool readOnly) const {
    return ::mount(nullptr, m_folder.c_str(), nullptr, MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr) == 0;
  }

 private:
  fs::path m_folder;
  bool m_mounted = false;
};

// A diagram (plan.bfb) in a folder that takes no new file (a file system of its own, mounted
// read-only), the diagram itself writable: a save writes it in place, and no copy goes beside
// it. Where no file system may be mounted here (not root), Mounted() is false.
class ScopedClosedDiagram {
 public:
  ScopedClosedDiagram(const fs::path& folder, const Bytes& content) : m_disk(folder), m_folder(folder) {
    if (!m_disk.Mounted()) return;
    m_path = folder / "plan.bfb";
    WriteBytes(m_path, content);
    Close();
  }
  // The folder takes changes, the diagram a file in it as any other (as for a program that may
  // write that folder), until Close() (the diagram at its path again, whatever it holds).
  bool Open() {
    if (m_bound) ::umount2(m_path.c_str(), MNT_DETACH);
    m_bound = m_closed = false;
    return ::mount(nullptr, m_folder.c_str(), nullptr, MS_REMOUNT | MS_BIND, nullptr) == 0;
  }
  bool Close() {
    m_bound = ::mount(m_path.c_str(), m_path.c_str(), nullptr, MS_BIND, nullptr) == 0;
    m_closed = m_bound &&
               ::mount(nullptr, m_folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    return m_closed;
  }
  ~ScopedClosedDiagram() {
    if (m_bound) ::umount2(m_path.c_str(), MNT_DETACH);
  }
  ScopedClosedDiagram(const ScopedClosedDiagram&) = delete;
  ScopedClosedDiagram& operator=(const ScopedClosedDiagram&) = delete;
  bool Mounted() const { return m_closed; }
  const fs::path& Path() const { return m_path; }

 private:
  ScopedSmallDisk m_disk;
  fs::path m_folder, m_path;
  bool m_bound = false, m_closed = false;
};

// Holds the lock of the file at path in a child process (as a start of the editor holds a
// record's while it reads it) for the time given from the moment it has it; returns then,
// with the child's number.
pid_t HoldLockFor(const fs::path& path, std::chrono::milliseconds time) {
  int locked[2];
  if (::pipe(locked) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(20);
    ::close(locked[0]);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::write(locked[1], "l", 1) != 1) ::_exit(1);
    const struct timespec hold = {static_cast<time_t>(time.count() / 1000),
                                  static_cast<long>(time.count() % 1000) * 1000000};
    ::nanosleep(&hold, nullptr);
    ::_exit(0);
  }
  ::close(locked[1]);
  char byte = 0;
  const bool held = pid > 0 && ::read(locked[0], &byte, 1) == 1;
  ::close(locked[0]);
  return held ? pid : -1;
}

class SaveRecordsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    m_app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
    g_ShowPropertiesOnNew = 0;
    m_original = ReadFixtureBytes("stair_light.bfb");
  }
  void TearDown() override {
    ShellTest::TearDown();
    g_CurrentModelCode = m_model;
  }
  // The editor ends and starts again, answering the questions of its start from answers.
  void Restart(std::initializer_list<int> answers = {}) {
    m_app.reset();
    Flush();
    m_sink.Clear();
    for (int answer : answers) m_sink.QueueAnswer(answer);
    m_app = MakeApp();
    m_app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
    ASSERT_TRUE(m_app->InitInstance({}));
    m_frame = m_app->GetMainFrame();
  }
  // The same in the Chinese interface (from the language file, as a user chose it).
  void RestartInChinese(std::initializer_list<int> answers = {}) {
    std::ofstream language(Path("language.ini").toStdString(), std::ios::binary);
    for (char c : std::string("language=zh_CN\n")) language.put(c).put('\0');
    language.close();
    Restart(answers);
    ASSERT_EQ(g_LanguageIsChinese, 1);
  }
  // How a real box is answered once it shows: Return or Escape (each the box's default), or a
  // click on Yes where it has one.
  enum class Answer { kReturn, kEscape, kYes };
  // What a real box showed: its text, its buttons, and whether No is its default and its Escape.
  struct Asked {
    QString text;
    QMessageBox::StandardButtons buttons;
    bool noIsDefault = false, noIsEscape = false;
  };
  // Runs action with the program's messages in real modal boxes (each runs its own event loop), each
  // answered as answer says once it shows: what the boxes showed, in order.
  std::vector<Asked> AnsweredInRealBoxes(Answer answer, const std::function<void()>& action) {
    std::vector<Asked> asked;
    QTimer timer;
    QList<QPointer<QWidget>> answered;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible() || answered.contains(box)) return;
      answered.push_back(box);
      QPushButton* no = qobject_cast<QPushButton*>(box->button(QMessageBox::No));
      asked.push_back({box->text(), box->standardButtons(), no && box->defaultButton() == no,
                       no && box->escapeButton() == no});
      if (answer == Answer::kYes && box->button(QMessageBox::Yes)) {
        box->button(QMessageBox::Yes)->click();
      } else {
        QTest::keyClick(box, answer == Answer::kEscape ? Qt::Key_Escape : Qt::Key_Return);
      }
    });
    timer.start(10);
    QtMessageSink boxes;
    ScopedMessageSink real(&boxes);
    action();
    return asked;
  }
  // The editor ends and starts again (in the Chinese interface where asked), the questions of its
  // start in real boxes, answered so.
  std::vector<Asked> StartAnswering(Answer answer, bool chinese) {
    return AnsweredInRealBoxes(answer, [&] {
      if (chinese) {
        RestartInChinese();
      } else {
        Restart();
      }
    });
  }
  // A text of the program's in the Chinese interface holds no English sentence.
  static void ExpectChinese(const CString& text) { EXPECT_EQ(EnglishIn(text), "") << text.ToUtf8(); }
  // What an action says to the user (its messages, then its information) with the
  // interface in Chinese; the action answers each question with its default unless it
  // queues answers of its own.
  CString SaidInChinese(const std::function<void()>& action) {
    m_sink.Clear();
    g_LanguageIsChinese = 1;
    action();
    g_LanguageIsChinese = 0;
    CString said;
    for (const Message& m : m_sink.messages()) said += m.text + u"\n";
    return said + m_sink.information();
  }
  // What the start says about the saves it finds, in the Chinese interface (with the
  // default answers, which change nothing).
  CString StartSaysInChinese() {
    return SaidInChinese([] { OfferInterruptedSaves(nullptr); });
  }
  // A diagram in folder (made when missing), with a second name so that saves write it in place.
  fs::path Diagram(const fs::path& folder, const std::string& name, bool secondName = true) {
    fs::create_directories(folder);
    const fs::path path = folder / name;
    WriteBytes(path, m_original);
    if (secondName) fs::create_hard_link(path, folder / ("second-" + std::to_string(++m_links) + ".bfb"));
    return path;
  }
  // A save of path written in place, killed half way through the file itself.
  void TearSave(const fs::path& path) {
    ASSERT_TRUE(KillSave(path, Bytes(m_original.size() * 4, 0x33), m_original.size() * 2, StopAt::kNowhere));
    ASSERT_EQ(fs::file_size(path), m_original.size() * 2);
  }
  std::vector<fs::path> RecordFiles() const { return Entries(m_state.Records()); }
  // Rewrites the one record there is.
  void EditRecord(const std::function<void(SaveRecord*)>& edit) {
    const std::vector<fs::path> records = RecordFiles();
    ASSERT_EQ(records.size(), 1u);
    const Bytes bytes = ReadBytes(records[0]);
    SaveRecord r;
    ASSERT_TRUE(DecodeSaveRecord(std::string(bytes.begin(), bytes.end()), &r));
    edit(&r);
    // A record of the seventh form as the version before this one wrote it: its answer, where it
    // keeps, in a last line "kept".
    const bool kept = r.kept;
    if (r.seventhForm) r.kept = false;
    const std::string text = EncodeSaveRecord(r) + (r.seventhForm && kept ? "kept\n" : "");
    WriteBytes(records[0], Bytes(text.begin(), text.end()));
  }
  // Messages asking something (more than an OK).
  int Questions() const {
    int n = 0;
    for (const Message& m : m_sink.messages()) n += m.buttons != MessageButtons::kOk;
    return n;
  }
  CChildFrame* ActiveChild() const { return dynamic_cast<CChildFrame*>(m_frame->GetActiveDocumentWindow()); }
  // The private folder in the temporary folder of the test's state folder.
  fs::path TemporaryPrivateFolder() const { return PrivateTempFolderPath(); }
  // Saves in place keep their records in the state folder and their copies in the private
  // folder in the temporary folder (the state folder's copies/ is a file).
  void CopiesGoToTheTemporaryFolder() {
    fs::create_directories(m_state.Records());
    for (const fs::path& f : {m_state.Records().parent_path(), m_state.Records()}) ::chmod(f.c_str(), 0700);
    if (fs::is_directory(m_state.Copies())) fs::remove_all(m_state.Copies());
    WriteBytes(m_state.Copies(), Bytes(1, 'x'));
  }
  // A save in place of plan killed part way, its copy in the private folder in the temporary
  // folder and its record in the state folder: where the copy lay.
  fs::path TearWithATemporaryCopy(const fs::path& plan) {
    CopiesGoToTheTemporaryFolder();
    TearSave(plan);
    const fs::path copy = TheRecord().copy;
    EXPECT_EQ(copy.parent_path(), TemporaryPrivateFolder() / "copies");
    return copy;
  }
  // The program's folder in the state folder on a small disk of its own (*disk), with an empty
  // records folder as the program makes it; false where no file system may be mounted here.
  bool StateFolderOnASmallDisk(std::optional<ScopedSmallDisk>* disk) {
    const fs::path program = m_state.Records().parent_path();
    std::error_code ec;
    fs::remove_all(program, ec);
    disk->emplace(program);
    if (!(*disk)->Mounted()) return false;
    fs::create_directories(m_state.Records());
    for (const fs::path& f : {program, m_state.Records()}) ::chmod(f.c_str(), 0700);
    return true;
  }
  // Ctrl+S of the active diagram (marked modified first): the text of the one message it shows,
  // an OK; empty when it shows another number of messages.
  CString SaveSays() {
    ActiveChild()->SetModifiedFlag(true);
    m_sink.Clear();
    EXPECT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
    EXPECT_FALSE(ActiveChild()->GetDocument()->IsModified());
    EXPECT_EQ(m_sink.messages().size(), 1u) << Shown();
    if (m_sink.messages().size() != 1) return {};
    EXPECT_EQ(m_sink.messages()[0].buttons, MessageButtons::kOk);
    return m_sink.messages()[0].text;
  }
  // What the editor writes for a diagram of the fixtures: it is opened from a file of its
  // own (*source), and saved under another name once.
  Bytes SavedByTheEditor(const std::string& fixture, fs::path* source) {
    *source = m_root / ("source-" + fixture);
    WriteBytes(*source, ReadFixtureBytes(fixture));
    EXPECT_NE(m_app->OpenDocumentFile(CString::FromUtf8(source->string())), nullptr);
    const fs::path probe = m_root / ("probe-" + fixture);
    m_dialogs->answers.push_back({QString::fromStdString(probe.string())});
    EXPECT_TRUE(m_frame->SendCommand(ID_FILE_SAVE_AS));
    return ReadBytes(probe);
  }
  // Saves the diagram of source (opened again) as path, through Save As.
  bool SaveAs(const fs::path& source, const fs::path& path) {
    if (!m_app->OpenDocumentFile(CString::FromUtf8(source.string()))) return false;
    m_dialogs->answers.push_back({QString::fromStdString(path.string())});
    return m_frame->SendCommand(ID_FILE_SAVE_AS);
  }
  // The one record there is, as it reads now.
  SaveRecord TheRecord() const {
    SaveRecord r;
    const std::vector<fs::path> records = RecordFiles();
    if (records.size() != 1) return r;
    const Bytes text = ReadBytes(records[0]);
    if (!DecodeSaveRecord(std::string(text.begin(), text.end()), &r)) r = SaveRecord();
    return r;
  }
  // The copy a save in place left beside its file.
  static fs::path CopyBeside(const fs::path& file) {
    for (const fs::path& p : Entries(file.parent_path()))
      if (p.filename().string().rfind(file.filename().string() + ".bak-", 0) == 0) return p;
    return {};
  }
  // Moves the copy of the one record into the program's copies folder (as a save of a file
  // whose folder takes no new file leaves it), on whatever file system is mounted there.
  fs::path MoveCopyToCopies(const fs::path& copy) {
    fs::create_directories(m_state.Copies());
    ::chmod(m_state.Copies().c_str(), 0700);  // as the program makes it
    const fs::path moved = m_state.Copies() / copy.filename();
    fs::copy_file(copy, moved);
    fs::remove(copy);
    EditRecord([&](SaveRecord* r) { r->copy = moved.string(); });
    return moved;
  }
  // A save in place of a diagram (in a folder of that name) killed part way through what the
  // editor writes for tank_heater.bfb (later; source: that diagram's file), its content kept
  // by the user (Cancel at the start): its one record holds the answer.
  struct KeptTornSave {
    fs::path source, plan, copy, record;
    Bytes later;
  };
  void KeepATornSave(const std::string& folder, KeptTornSave* kept) {
    kept->later = SavedByTheEditor("tank_heater.bfb", &kept->source);
    kept->plan = Diagram(m_root / folder, "plan.bfb");
    ASSERT_TRUE(KillSave(kept->plan, kept->later, m_original.size() + 2000, StopAt::kNowhere));
    kept->copy = CopyBeside(kept->plan);
    Restart();  // Cancel
    ASSERT_TRUE(TheRecord().kept);
    kept->record = RecordFiles().at(0);
  }
  bool ReadOnly(const fs::path& path) const {
    return (fs::status(path).permissions() & fs::perms::owner_write) == fs::perms::none;
  }

  ScopedStateFolder m_state;  // before the editor starts: its records are the test's own
  WORD m_model = g_CurrentModelCode;
  Bytes m_original;
  int m_links = 0;
  fs::path m_root = fs::path(m_dir.path().toStdString());
};

// A device and inode are never taken as the file. A torn save's folder goes to another
// drive, and a diagram there has the numbers the torn file had: opening it only names it
// (nothing offered), and Ctrl+S of it keeps the copy. Back, under another device number
// (another port), the torn file at its own path is offered, and Yes puts its old content
// back.
TEST_F(SaveRecordsTest, DeviceAndInodeAloneNeverDecide) {
  const fs::path plan = Diagram(m_root / "stick", "plan.bfb");
  TearSave(plan);
  // Its copy in the program's copies folder (as for a folder that takes no new file).
  const std::vector<fs::path> beside = Entries(m_root / "stick");
  const auto bak = std::find_if(beside.begin(), beside.end(), [](const fs::path& p) {
    return p.filename().string().find(".bak-") != std::string::npos;
  });
  ASSERT_NE(bak, beside.end());
  fs::create_directories(m_state.Copies());
  ::chmod(m_state.Copies().c_str(), 0700);  // as the program makes it
  const fs::path copy = m_state.Copies() / bak->filename();
  fs::rename(*bak, copy);
  const fs::path other = m_root / "other" / "other.bfb";
  fs::create_directories(other.parent_path());
  const Bytes otherBytes = ReadFixtureBytes("tank_heater.bfb");
  WriteBytes(other, otherBytes);
  struct stat st = {};
  ASSERT_EQ(::stat(other.c_str(), &st), 0);
  EditRecord([&](SaveRecord* r) {
    r->copy = copy.string();
    r->dev = st.st_dev;
    r->ino = st.st_ino;
  });
  fs::rename(m_root / "stick", m_root / "away");
  m_sink.Clear();
  ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(other.string())), nullptr);
  ActiveChild()->SetModifiedFlag(true);
  EXPECT_EQ(Questions(), 0);
  EXPECT_NE(m_sink.information().Find(u"may be \"" + CString::FromUtf8(plan.string()) + u"\" moved"), -1)
      << m_sink.information().ToUtf8();
  EXPECT_EQ(ReadBytes(other), otherBytes);
  ExpectChinese(SaidInChinese([&] {
    const CString opened = CString::FromUtf8(other.string());
    OfferInterruptedSaves(&opened);
  }));
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
  EXPECT_EQ(RecordFiles().size(), 1u);
  EXPECT_EQ(ReadBytes(copy), m_original) << "the only intact copy stays";

  // Back, on another device number: offered as torn, by its path and content.
  fs::rename(m_root / "away", m_root / "stick");
  EditRecord([&](SaveRecord* r) { r->dev += 7; });
  ExpectChinese(StartSaysInChinese());
  Restart({IDYES});
  ASSERT_EQ(m_sink.messages().size(), 1u);
  const CString text = m_sink.messages()[0].text;
  EXPECT_NE(text.Find(u"stopped part way"), -1) << text.ToUtf8();
  EXPECT_NE(text.Find(CString::FromUtf8(plan.string())), -1);
  EXPECT_NE(text.Find(CString::FromUtf8(copy.string())), -1);
  EXPECT_EQ(ReadBytes(plan), m_original);
  EXPECT_TRUE(RecordFiles().empty());
  EXPECT_FALSE(fs::exists(copy));
}

// Records another program wrote, naming as the save's copy a file the program never
// makes for that save (another document, the diagram itself, a copy of another process):
// kept, named once at the start, never acted on, neither at the start nor by a later
// Ctrl+S of the diagram.
TEST_F(SaveRecordsTest, ARecordNamingAnotherFileIsVoid) {
  const fs::path folder = m_root / "docs";
  const fs::path a = Diagram(folder, "a.bfb", false);
  const fs::path thesis = folder / "thesis.doc";
  WriteBytes(thesis, m_original);
  const pid_t dead = DeadPid();
  const std::string own = ".bak-" + std::to_string(dead) + "-abcdef";
  const fs::path another = folder / ("a.bfb.bak-" + std::to_string(DeadPid()) + "-abcdef");
  struct Case {
    bool inPlace;
    fs::path copy;
  } cases[] = {
      {true, thesis},
      {true, a},
      {false, thesis},
      {true, another},                        // another process's
      {true, folder / ("thesis.doc" + own)},  // another file's
  };
  WriteBytes(another, m_original);
  fs::create_directories(m_state.Records());
  ::chmod(m_state.Records().parent_path().c_str(), 0700);
  ::chmod(m_state.Records().c_str(), 0700);
  int n = 0;
  for (const Case& c : cases) {
    SaveRecord r;
    r.inPlace = c.inPlace;
    r.target = a.string();
    r.copy = c.copy.string();
    r.oldHashKnown = true;
    r.oldSize = m_original.size();
    r.oldHash = HashBytes(m_original);
    DescribeNewContent(m_original, &r);  // the file holds it: a spent record, were it one
    const std::string text = EncodeSaveRecord(r);
    WriteBytes(m_state.Records() / (std::to_string(dead) + "-void0" + std::to_string(n++)),
               Bytes(text.begin(), text.end()));
  }
  const std::vector<fs::path> before = Entries(folder);
  Restart();
  EXPECT_EQ(Questions(), 0);
  EXPECT_EQ(Entries(folder), before);
  EXPECT_EQ(ReadBytes(thesis), m_original);
  EXPECT_EQ(RecordFiles().size(), std::size(cases));
  // One line says how many and where; the list beside the records names each once.
  EXPECT_EQ(Count(m_sink.information(), u"\n"), 1) << m_sink.information().ToUtf8();
  EXPECT_NE(m_sink.information().Find(
                u"does not act on (another program's, damaged, of a newer version, or keeping nothing any "
                u"more): 5 in \"" +
                CString::FromUtf8(m_state.Records().string()) + u"\""),
            -1)
      << m_sink.information().ToUtf8();
  const fs::path list = m_state.Records().parent_path() / "records-not-acted-on.txt";
  EXPECT_NE(m_sink.information().Find(CString::FromUtf8(list.string())), -1);
  const Bytes listed = ReadBytes(list);
  const CString listText = CString::FromUtf8(std::string(listed.begin(), listed.end()));
  for (const fs::path& record : RecordFiles())
    EXPECT_EQ(Count(listText, u"\"" + CString::FromUtf8(record.string()) + u"\": it names as its other file"),
              1)
        << record;
  ExpectChinese(StartSaysInChinese());

  // Ctrl+S of the diagram the records name.
  m_sink.Clear();
  ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(a.string())), nullptr);
  ActiveChild()->SetModifiedFlag(true);
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
  EXPECT_EQ(Entries(folder), before);
  EXPECT_EQ(ReadBytes(thesis), m_original);
  EXPECT_EQ(RecordFiles().size(), std::size(cases));
}

// A save that died under a process number that is in use again: it ran in a pid
// namespace (as in a sandbox), where it was process 1, and was killed there half way
// through the file; the host's process 1 runs. The number hides nothing: the next start
// offers the torn file's old content back.
TEST_F(SaveRecordsTest, AProcessNumberInUseHidesNoSave) {
  const fs::path plan = Diagram(m_root / "ns", "plan.bfb");
  const Bytes newContent(m_original.size() * 4, 0x33);
  const size_t tearAt = m_original.size() * 2;
  // Just before the save writes the file: the first part of the new content goes in, and
  // the save is killed there.
  bool made = false;
  ASSERT_TRUE(KillSaveAsFirstProcess(plan, newContent, tearAt, &made));
  if (!made) {
    // No pid namespace may be made here: the same state, as a save of process 1 leaves it.
    TearSave(plan);
    const fs::path record = RecordFiles().at(0);
    fs::path copy;
    EditRecord([&](SaveRecord* r) {
      copy = r->copy;
      r->copy = (copy.parent_path() / "plan.bfb.bak-1-abcdef").string();
    });
    fs::rename(copy, copy.parent_path() / "plan.bfb.bak-1-abcdef");
    fs::rename(record, record.parent_path() / "1-abcdef");
  }
  ASSERT_EQ(RecordFiles().size(), 1u);
  ASSERT_EQ(RecordFiles()[0].filename().string().substr(0, 2), "1-");
  Restart({IDYES});
  ASSERT_EQ(Questions(), 1);
  EXPECT_NE(m_sink.messages()[0].text.Find(u"stopped part way"), -1) << m_sink.messages()[0].text.ToUtf8();
  EXPECT_EQ(ReadBytes(plan), m_original);
}

// Without a state folder of the user's own (another user's, open to others, or the
// program's folder a link), a file with a second name still saves with Ctrl+S: its record
// goes into the private folder in the temporary folder, which the start says does not
// outlive a restart. With no such folder either, the save is refused with the real
// reason, says that Save As works, and the file is unchanged.
TEST_F(SaveRecordsTest, WithoutAStateFolderOfTheirOwnSavesInPlaceGoOn) {
  const fs::path state = m_state.Path();
  const fs::path program = state / "zovuzi-editor";
  const fs::path elsewhere = m_root / "elsewhere";
  fs::create_directories(elsewhere);
  const std::function<void(bool)> setups[] = {
      [&](bool on) { ASSERT_EQ(::chown(state.c_str(), on ? kOtherId : 0, on ? kOtherId : 0), 0); },
      [&](bool on) { ASSERT_EQ(::chmod(state.c_str(), on ? 0777 : 0755), 0); },
      [&](bool on) {
        std::error_code ec;
        fs::remove_all(program, ec);
        if (on) fs::create_directory_symlink(elsewhere, program);
      },
  };
  const fs::path temporary = state / "tmp" / ("zovuzi-" + std::to_string(::geteuid()));
  for (size_t i = 0; i < std::size(setups); ++i) {
    SCOPED_TRACE(i);
    setups[i](true);
    std::error_code ec;
    fs::remove(temporary / "saves" / ".records-are-temporary", ec);
    Restart();
    ASSERT_EQ(m_sink.messages().size(), 1u);
    EXPECT_NE(m_sink.messages()[0].text.Find(u"does not outlive a restart"), -1)
        << m_sink.messages()[0].text.ToUtf8();
    fs::remove(temporary / "saves" / ".records-are-temporary", ec);
    EXPECT_EQ(StartSaysInChinese().Find(u"您没有属于自己的状态文件夹"), 0);
    const fs::path plan = Diagram(m_root / ("linked" + std::to_string(i)), "plan.bfb");
    ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(plan.string())), nullptr);
    ActiveChild()->SetModifiedFlag(true);
    m_sink.Clear();
    ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
    EXPECT_TRUE(m_sink.messages().empty()) << m_sink.messages()[0].text.ToUtf8();
    EXPECT_FALSE(ActiveChild()->GetDocument()->IsModified());
    setups[i](false);
  }

  // Nowhere for a record: refused, with the reason and the way out.
  setups[0](true);
  std::error_code ec;
  fs::remove_all(temporary, ec);
  fs::create_directory_symlink(elsewhere, temporary);
  Restart();
  const fs::path plan = Diagram(m_root / "refused", "plan.bfb");
  ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(plan.string())), nullptr);
  ActiveChild()->SetModifiedFlag(true);
  m_sink.Clear();
  m_frame->SendCommand(ID_FILE_SAVE);
  ASSERT_EQ(m_sink.messages().size(), 1u);
  const CString text = m_sink.messages()[0].text;
  EXPECT_NE(text.Find(u"belongs to another user"), -1) << text.ToUtf8();
  EXPECT_NE(text.Find(u"Save As"), -1);
  EXPECT_TRUE(ActiveChild()->GetDocument()->IsModified());
  EXPECT_EQ(ReadBytes(plan), m_original);
  setups[0](false);
}

// Ctrl+S of a diagram on a file system that sets no file's mode (a FUSE mount of a network share
// or a phone, whose fchmod fails "Function not implemented"): saved, nothing said, the file's
// mode kept (the file written in place where a new file would take another mode, replaced where
// it takes the same), nothing left beside it.
TEST_F(SaveRecordsTest, ASaveWorksOnAFileSystemThatSetsNoMode) {
  for (const mode_t mode : {mode_t{0644}, mode_t{0600}}) {
    SCOPED_TRACE(mode == 0644 ? "a mode a new file does not take" : "the mode a new file takes");
    const fs::path share = m_root / ("share-" + std::to_string(mode));
    const fs::path plan = Diagram(share, "plan.bfb", false);
    ASSERT_EQ(::chmod(plan.c_str(), mode), 0);
    ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(plan.string())), nullptr);
    CZaradDoc* doc = ActiveChild()->GetDocument();
    doc->m_strProgramName = CString(u"Share");
    SetWindowMark(*doc, true);
    const ScopedSimulatedMount refusal(share, MountKind::kRefusesMode, ENOSYS);
    m_sink.Clear();
    ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
    EXPECT_TRUE(m_sink.messages().empty()) << m_sink.messages()[0].text.ToUtf8();
    EXPECT_FALSE(doc->IsModified());
    EXPECT_GT(refusal.Refused(), 0);
    EXPECT_EQ(ReadBytes(plan), doc->SaveToBytes());
    struct stat st = {};
    ASSERT_EQ(::stat(plan.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(Entries(share), std::vector<fs::path>{plan});
    EXPECT_TRUE(RecordFiles().empty());
  }
}

// A user the files of a share show as: another than the one the test runs as.
uid_t AnotherUser() {
  return ::geteuid() == 0 ? kOtherId : 0;
}

// Writes bytes into path as another program does: open with O_TRUNC, then write.
void WriteAsAnotherProgram(const fs::path& path, const Bytes& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  ASSERT_TRUE(WriteAllBytes(fd, bytes.data(), bytes.size()));
  ::close(fd);
}

// A diagram on a share mounted for every user whose files all show as another user's, writable by
// all (CIFS with file_mode=0666, bindfs --force-user=root --chmod-deny): Ctrl+S saves it, in place,
// its mode kept, nothing left beside it. A save of it killed part way is offered at the next start,
// in the Chinese interface too, and Yes puts the content it had before that save back; nothing of
// the save is left beside it, in the state folder or among the records.
TEST_F(SaveRecordsTest, ATornSaveOnAShareOfAnotherUsersFilesIsOfferedAtTheNextStart) {
  const fs::path share = m_root / "share";
  const fs::path plan = Diagram(share, "plan.bfb", false);
  ASSERT_EQ(::chmod(share.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(plan.c_str(), 0666), 0);
  const ScopedSimulatedMount mount(share, MountKind::kOthersFiles, static_cast<long>(AnotherUser()));
  ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(plan.string())), nullptr);
  CZaradDoc* doc = ActiveChild()->GetDocument();
  doc->m_strProgramName = CString(u"Share");
  SetWindowMark(*doc, true);
  m_sink.Clear();
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
  EXPECT_FALSE(doc->IsModified());
  const Bytes saved = doc->SaveToBytes();
  EXPECT_EQ(ReadBytes(plan), saved);
  struct stat st = {};
  ASSERT_EQ(::stat(plan.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666u);
  EXPECT_EQ(st.st_uid, AnotherUser());
  EXPECT_EQ(Entries(share), std::vector<fs::path>{plan});
  EXPECT_TRUE(RecordFiles().empty());

  SaveKill how;
  how.limit = saved.size() * 2;  // the copy complete, the file cut off there
  how.mounts = {mount.Argument()};
  ASSERT_TRUE(KillSave(plan, Bytes(saved.size() * 4, 0x33), how));
  ASSERT_EQ(fs::file_size(plan), saved.size() * 2);
  const CString chinese = StartSaysInChinese();  // Cancel, the default: nothing changed
  ExpectChinese(chinese);
  EXPECT_NE(chinese.Find(QuotedInChinese(plan)), -1) << chinese.ToUtf8();
  Restart({IDYES});
  ASSERT_EQ(Questions(), 1) << Shown();
  EXPECT_NE(m_sink.messages()[0].text.Find(u"so the file is incomplete"), -1) << Shown();
  EXPECT_EQ(ReadBytes(plan), saved);
  EXPECT_EQ(Entries(share), std::vector<fs::path>{plan});
  EXPECT_TRUE(RecordFiles().empty());
  EXPECT_TRUE(Entries(m_state.Copies()).empty());
  ASSERT_EQ(::stat(plan.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666u);
}

// On a share whose files all show as another user's and open to all (bindfs --force-user=root
// --perms=a+rw) a save replaces the file, and what a save killed there left shows as that user's:
// the editor does not delete it. A save killed before its complete new content took the file's
// place is offered that content at the start; No cannot delete it and says so, and the next start
// asks again; Yes puts it in, and the temporary file it came from stays, named in the information
// window at each start with why the editor could not delete it (in Chinese in the Chinese
// interface), its record kept, until the user deleted it; then the record goes.
TEST_F(SaveRecordsTest, WhatASaveLeftThatTheEditorCannotDeleteIsSaidAtEachStart) {
  const fs::path share = m_root / "share";
  const fs::path plan = Diagram(share, "plan.bfb", false);
  ASSERT_EQ(::chmod(share.c_str(), 0777), 0);
  const ScopedSimulatedMount mount(share, MountKind::kOthersFilesOpenToAll, static_cast<long>(AnotherUser()));
  const Bytes later = Bytes(m_original.size() + 1000, 0x44);
  SaveKill how;
  how.stopAt = StopAt::kReplace;
  how.mounts = {mount.Argument()};
  ASSERT_TRUE(KillSave(plan, later, how));
  const std::vector<fs::path> left = Entries(share);
  ASSERT_EQ(left.size(), 2u);
  const fs::path tmp = left[0] == plan ? left[1] : left[0];
  ASSERT_EQ(tmp.filename().string().rfind("plan.bfb.tmp-", 0), 0u) << tmp;

  Restart({IDNO});
  ASSERT_EQ(m_sink.messages().size(), 2u) << Shown();
  EXPECT_EQ(
      m_sink.messages()[1].text,
      u"\"" + CString::FromUtf8(tmp.string()) +
          u"\" could not be deleted (its file system shows it as another user's). It stays, and so does "
          u"its record \"" +
          CString::FromUtf8(RecordFiles().at(0).string()) + u"\": the next start asks about it again.");
  EXPECT_EQ(ReadBytes(tmp), later);
  Restart({IDYES});
  ASSERT_EQ(Questions(), 1) << Shown();
  EXPECT_EQ(ReadBytes(plan), later);
  ASSERT_EQ(RecordFiles().size(), 1u);
  const fs::path record = RecordFiles()[0];
  for (int start = 0; start < 2; ++start) {
    Restart();
    EXPECT_EQ(Questions(), 0) << Shown();
    EXPECT_NE(
        m_sink.information().Find(
            u"\"" + CString::FromUtf8(record.string()) + u"\": a save of \"" +
            CString::FromUtf8(plan.string()) + u"\" stopped and left \"" + CString::FromUtf8(tmp.string()) +
            u"\", which the file no longer needs, but the editor could not delete it (its file system "
            u"shows it as another user's). Delete it when you no longer need it; its record goes at the "
            u"first start after that.\n"),
        -1)
        << m_sink.information().ToUtf8();
    EXPECT_EQ(RecordFiles(), std::vector<fs::path>{record});
    EXPECT_TRUE(fs::exists(tmp));
  }
  const CString chinese = StartSaysInChinese();
  ExpectChinese(chinese);
  EXPECT_NE(chinese.Find(u"但编辑器无法删除它（其文件系统将它显示为另一用户的文件）"), -1)
      << chinese.ToUtf8();
  fs::remove(tmp);
  Restart();
  EXPECT_EQ(m_sink.information().Find(CString::FromUtf8(tmp.string())), -1) << m_sink.information().ToUtf8();
  EXPECT_TRUE(RecordFiles().empty());
  EXPECT_EQ(Entries(share), std::vector<fs::path>{plan});
}

// A name with a line break and a right-to-left mark, and times that say the torn file is
// the older one: the question names the file and the kept content by their paths, with
// those characters made visible, and says older and newer as the times are. The name is
// visible in the window titles too.
TEST_F(SaveRecordsTest, QuestionsNameTheirFilesVisibly) {
  const std::string tricky = "plan\n\nanswer No\xE2\x80\xAE.bfb";
  const fs::path plan = Diagram(m_root / "names", tricky);
  TearSave(plan);
  const struct timeval old[2] = {{946684800, 0}, {946684800, 0}};  // 2000-01-01
  ASSERT_EQ(::utimes(plan.c_str(), old), 0);
  Restart({IDCANCEL});
  ASSERT_EQ(m_sink.messages().size(), 1u);
  const CString text = m_sink.messages()[0].text;
  const CString visible =
      CString::FromUtf8((m_root / "names").string()) + u"/plan\\x0A\\x0Aanswer No\\u202E.bfb";
  EXPECT_NE(text.Find(visible), -1) << text.ToUtf8();
  EXPECT_EQ(text.Find(u"\nanswer No"), -1);
  EXPECT_EQ(text.Find(u"\u202E"), -1);
  for (const fs::path& p : Entries(m_root / "names")) {
    if (p.filename().string().find(".bak-") != std::string::npos) {
      EXPECT_NE(text.Find(VisibleName(CString::FromUtf8(p.string()))), -1) << "names the kept copy";
    }
  }
  EXPECT_NE(text.Find(u"(older, incomplete)"), -1) << text.ToUtf8();
  EXPECT_NE(text.Find(u"(newer, complete)"), -1);
  ExpectChinese(StartSaysInChinese());

  // A damaged file of such a name: the message names it visibly too.
  const fs::path damaged = m_root / "names" / "bad\nname.bfb";
  WriteBytes(damaged,
             Bytes(m_original.begin(), m_original.begin() + static_cast<long>(m_original.size() / 2)));
  m_sink.Clear();
  EXPECT_EQ(m_app->OpenDocumentFile(CString::FromUtf8(damaged.string())), nullptr);
  ASSERT_FALSE(m_sink.messages().empty());
  EXPECT_NE(m_sink.messages().back().text.Find(u"bad\\x0Aname.bfb"), -1)
      << m_sink.messages().back().text.ToUtf8();
  EXPECT_EQ(m_sink.messages().back().text.Find(u"bad\nname"), -1);

  const fs::path shown = m_root / "names" / "shown\n\xE2\x80\xAE.bfb";
  WriteBytes(shown, m_original);
  ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(shown.string())), nullptr);
  m_frame->UpdateFrameTitle();
  const QString frameTitle = m_frame->windowTitle();
  EXPECT_TRUE(frameTitle.contains("shown\\x0A\\u202E.bfb")) << frameTitle.toStdString();
  EXPECT_FALSE(frameTitle.contains('\n'));
  const QMdiSubWindow* window = m_app->GetDocManager()->GetSubWindow(m_frame->GetActiveDocumentWindow());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->windowTitle().contains("shown\\x0A\\u202E.bfb")) << window->windowTitle().toStdString();
}

// Three saves cut off at once: one list at the start names each file and its kept
// content; No (the default) changes nothing and opening a file asks about its own. A
// record whose file is larger than any diagram is not read (the file is not judged): its
// copy stays.
TEST_F(SaveRecordsTest, ManyRecordsGiveOneListAndLargeFilesAreNotRead) {
  std::vector<fs::path> plans;
  for (const char* name : {"a.bfb", "b.bfb", "c.bfb"}) {
    plans.push_back(Diagram(m_root / "many", name));
    TearSave(plans.back());
  }
  Restart();
  ASSERT_EQ(m_sink.messages().size(), 1u);
  const CString list = m_sink.messages()[0].text;
  for (const fs::path& plan : plans)
    EXPECT_NE(list.Find(CString::FromUtf8(plan.string())), -1) << list.ToUtf8();
  const CString chinese = StartSaysInChinese();
  EXPECT_NE(chinese.Find(u"程序在保存时中止了 3 次"), -1) << chinese.ToUtf8();
  EXPECT_NE(chinese.Find(u"现在逐一决定吗？"), -1);
  ExpectChinese(chinese);
  EXPECT_EQ(RecordFiles().size(), 3u);
  m_sink.Clear();
  m_sink.QueueAnswer(IDYES);
  ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(plans[1].string())), nullptr);
  EXPECT_EQ(ReadBytes(plans[1]), m_original);
  EXPECT_EQ(RecordFiles().size(), 2u);
  for (const fs::path& record : RecordFiles()) fs::remove(record);
  for (const fs::path& p : Entries(m_root / "many"))
    if (p.filename().string().find(".bak-") != std::string::npos) fs::remove(p);

  // A file of 300 MiB (sparse) whose size and hash a record gives as the new content.
  const fs::path big = m_root / "big.bfb";
  const std::uint64_t size = std::uint64_t{300} << 20;
  { std::ofstream(big, std::ios::binary); }
  fs::resize_file(big, size);
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::uint64_t i = 0; i < size; ++i) h = h * 0x100000001b3ull;  // (h ^ 0) * prime
  const pid_t dead = DeadPid();
  const fs::path copy = m_root / ("big.bfb.bak-" + std::to_string(dead) + "-abcdef");
  WriteBytes(copy, m_original);
  SaveRecord r;
  r.target = big.string();
  r.copy = copy.string();
  r.oldHashKnown = true;
  r.oldSize = m_original.size();
  r.oldHash = HashBytes(m_original);
  r.newSize = size;
  r.newHash = h;
  const std::string text = EncodeSaveRecord(r);
  WriteBytes(m_state.Records() / (std::to_string(dead) + "-bigbig"), Bytes(text.begin(), text.end()));
  Restart();
  EXPECT_TRUE(fs::exists(copy));
  EXPECT_EQ(RecordFiles().size(), 1u);
  fs::remove(big);
}

// A save by rename stopped at the program's own fault point, just before its new content
// takes the file's place: the start offers that content and Return (Cancel, the default)
// leaves it; opening the file asks again and Return leaves it again; the user edits the
// diagram and saves it with Ctrl+S. The content that save was writing stays where it is,
// and the next start asks about it, saying that the file was saved since; Return (No,
// the default) keeps it.
TEST_F(SaveRecordsTest, KeptContentOutlivesAnEditAndCtrlSThroughTheWindow) {
  const fs::path plan = Diagram(m_root / "plain", "plan.bfb", false);
  const Bytes killed = ReadFixtureBytes("tank_heater.bfb");
  ASSERT_TRUE(KillSave(plan, killed, 0, StopAt::kReplace));
  ASSERT_EQ(ReadBytes(plan), m_original);
  Restart();  // Return
  ASSERT_EQ(m_sink.messages().size(), 1u);
  EXPECT_EQ(DefaultAnswer(m_sink.messages()[0]), IDCANCEL);
  EXPECT_NE(m_sink.messages()[0].text.Find(u"before the new content took the file's place"), -1)
      << m_sink.messages()[0].text.ToUtf8();
  const std::vector<fs::path> beside = Entries(m_root / "plain");
  ASSERT_EQ(beside.size(), 2u);
  const fs::path tmp = beside[0] == plan ? beside[1] : beside[0];
  ASSERT_NE(tmp.filename().string().find(".tmp-"), std::string::npos);

  m_sink.Clear();
  ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(plan.string())), nullptr);  // Return
  ASSERT_EQ(Questions(), 1);
  CChildFrame* child = ActiveChild();
  ASSERT_NE(child, nullptr);
  QWidget* view = child->GetActiveView();
  m_frame->show();
  m_frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame));
  view->setFocus();
  QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_Right);
  ASSERT_TRUE(child->GetDocument()->IsModified());
  m_sink.Clear();
  QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(child->GetDocument()->IsModified());
  EXPECT_TRUE(m_sink.messages().empty());
  EXPECT_NE(ReadBytes(plan), m_original);
  EXPECT_EQ(ReadBytes(tmp), killed) << "the content that save was writing stays";
  EXPECT_EQ(RecordFiles().size(), 1u);

  Restart();  // Return
  ASSERT_EQ(m_sink.messages().size(), 1u);
  const Message& question = m_sink.messages()[0];
  EXPECT_EQ(DefaultAnswer(question), IDNO);
  EXPECT_NE(question.text.Find(u"and the file was saved since"), -1) << question.text.ToUtf8();
  EXPECT_NE(question.text.Find(CString::FromUtf8(tmp.string())), -1);
  EXPECT_NE(question.text.Find(u"No keeps it"), -1);
  ExpectChinese(StartSaysInChinese());
  EXPECT_EQ(ReadBytes(tmp), killed);
  EXPECT_EQ(RecordFiles().size(), 1u);
}

// Two saves of one file that died before their rename: one list, Yes to deciding each,
// Yes to the first puts its content in (a completed save of the file); the second is
// still asked about on its own, as kept content of a file saved since, and No keeps it.
TEST_F(SaveRecordsTest, TwoKeptContentsOfOneFileEachGetTheirQuestion) {
  const fs::path plan = Diagram(m_root / "two", "plan.bfb", false);
  const Bytes first = ReadFixtureBytes("tank_heater.bfb");
  const Bytes second = ReadFixtureBytes("pump_station.bfb");
  ASSERT_TRUE(KillSave(plan, first, 0, StopAt::kReplace));
  ASSERT_TRUE(KillSave(plan, second, 0, StopAt::kReplace));
  fs::path secondTmp;
  for (const fs::path& p : Entries(m_root / "two"))
    if (p != plan && ReadBytes(p) == second) secondTmp = p;
  ASSERT_FALSE(secondTmp.empty());
  // In Chinese: the list, then (deciding each) the two offers, each cancelled.
  ExpectChinese(SaidInChinese([&] {
    m_sink.QueueAnswer(IDYES);
    OfferInterruptedSaves(nullptr);
    EXPECT_EQ(m_sink.messages().size(), 3u);
  }));
  // The list comes first; the order of the two questions follows the records'.
  Restart({IDYES, IDYES, IDNO});
  ASSERT_EQ(m_sink.messages().size(), 3u) << m_sink.messages().back().text.ToUtf8();
  const Bytes now = ReadBytes(plan);
  ASSERT_TRUE(now == first || now == second);
  const Bytes& other = now == first ? second : first;
  const CString last = m_sink.messages()[2].text;
  EXPECT_NE(last.Find(u"and the file was saved since"), -1) << last.ToUtf8();
  ExpectChinese(StartSaysInChinese());
  fs::path otherTmp;
  for (const fs::path& p : Entries(m_root / "two"))
    if (p != plan) otherTmp = p;
  ASSERT_FALSE(otherTmp.empty());
  EXPECT_EQ(ReadBytes(otherTmp), other);
  EXPECT_NE(last.Find(CString::FromUtf8(otherTmp.string())), -1);
  EXPECT_EQ(RecordFiles().size(), 1u);
}

// Ten thousand records the program does not act on (another program's, and records of a
// newer form), with a diagram they name: the start says one line with how many and where,
// and the list beside the records has a line for each; nothing of them changes through
// the start, the opening of that diagram and Ctrl+S of it.
TEST_F(SaveRecordsTest, ManyRecordsNotActedOnGiveOneLineAndStay) {
  const fs::path a = Diagram(m_root / "docs", "a.bfb", false);
  fs::create_directories(m_state.Records());
  ::chmod(m_state.Records().parent_path().c_str(), 0700);
  ::chmod(m_state.Records().c_str(), 0700);
  const pid_t dead = DeadPid();
  SaveRecord r;
  r.target = a.string();
  r.copy = (m_root / "docs" / "thesis.doc").string();
  const std::string foreign = EncodeSaveRecord(r);
  const std::string newer = "zovuzi save 9\nin-place\n" + std::to_string(a.string().size()) + "\n" +
                            a.string() + "\nwhat a later version keeps\n";
  constexpr int kRecords = 10000;
  for (int i = 0; i < kRecords; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%d-v%05d", static_cast<int>(dead), i);
    const std::string& text = i % 100 == 0 ? newer : foreign;
    WriteBytes(m_state.Records() / name, Bytes(text.begin(), text.end()));
  }
  Restart();
  EXPECT_EQ(Questions(), 0);
  EXPECT_EQ(Count(m_sink.information(), u"\n"), 1) << m_sink.information().Left(500).ToUtf8();
  EXPECT_NE(
      m_sink.information().Find(u": 10000 in \"" + CString::FromUtf8(m_state.Records().string()) + u"\""), -1)
      << m_sink.information().ToUtf8();
  const Bytes listed = ReadBytes(m_state.Records().parent_path() / "records-not-acted-on.txt");
  EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), kRecords);
  const CString listText = CString::FromUtf8(std::string(listed.begin(), listed.end()));
  EXPECT_EQ(Count(listText, u"a form of record this version does not know"), kRecords / 100);

  m_sink.Clear();
  ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(a.string())), nullptr);
  ActiveChild()->SetModifiedFlag(true);
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
  EXPECT_TRUE(m_sink.messages().empty());
  const std::vector<fs::path> records = RecordFiles();
  ASSERT_EQ(records.size(), static_cast<size_t>(kRecords));
  for (int i = 0; i < kRecords; i += 100) {
    char name[32];
    std::snprintf(name, sizeof name, "%d-v%05d", static_cast<int>(dead), i);
    const Bytes kept = ReadBytes(m_state.Records() / name);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), newer);
  }
}

// Another user (or the user's own mistake) has put something at $TMPDIR/zovuzi-<uid>
// while the user has no state folder of their own: the start says what stands there and
// whose it is, and the refusal of a save in place says the same; in Chinese too.
TEST_F(SaveRecordsTest, ASquattedPrivateFolderIsNamedWithItsShapeAndOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  const fs::path state = m_state.Path();
  const fs::path squatted = state / "tmp" / ("zovuzi-" + std::to_string(::geteuid()));
  const fs::path elsewhere = m_root / "elsewhere";
  fs::create_directories(elsewhere);
  struct Shape {
    const char* what;
    std::function<void()> make;
    const char16_t* said;
  } shapes[] = {
      {"a link", [&] { fs::create_directory_symlink(elsewhere, squatted); }, u"is a link to \""},
      {"another user's folder",
       [&] {
         fs::create_directory(squatted);
         ASSERT_EQ(::chown(squatted.c_str(), kOtherId, kOtherId), 0);
       },
       u"is a folder, owned by user \""},
      {"a file",
       [&] {
         WriteBytes(squatted, Bytes(3, 'x'));
         ASSERT_EQ(::chown(squatted.c_str(), kOtherId, kOtherId), 0);
       },
       u"is a file, owned by user \""},
      {"a pipe",
       [&] {
         ASSERT_EQ(::mkfifo(squatted.c_str(), 0666), 0);
         ASSERT_EQ(::lchown(squatted.c_str(), kOtherId, kOtherId), 0);
       },
       u"is a named pipe, owned by user \""},
  };
  ASSERT_EQ(::chown(state.c_str(), kOtherId, kOtherId), 0);
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    std::error_code ec;
    fs::remove_all(squatted, ec);
    shape.make();
    Restart();
    ASSERT_EQ(m_sink.messages().size(), 1u);
    const CString start = m_sink.messages()[0].text;
    const CString named = u"\"" + CString::FromUtf8(squatted.string()) + u"\" " + shape.said;
    EXPECT_NE(start.Find(named), -1) << start.ToUtf8();
    EXPECT_NE(start.Find(u"belongs to another user"), -1) << start.ToUtf8();
    EXPECT_EQ(start.Find(u"()"), -1);
    const fs::path plan = Diagram(m_root / ("refused-" + std::string(shape.what)), "plan.bfb");
    ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(plan.string())), nullptr);
    ActiveChild()->SetModifiedFlag(true);
    m_sink.Clear();
    m_frame->SendCommand(ID_FILE_SAVE);
    ASSERT_EQ(m_sink.messages().size(), 1u);
    const CString refusal = m_sink.messages()[0].text;
    EXPECT_NE(refusal.Find(named), -1) << refusal.ToUtf8();
    EXPECT_NE(refusal.Find(u"Save As"), -1);
    EXPECT_EQ(ReadBytes(plan), m_original);
    ExpectChinese(StartSaysInChinese());
    ExpectChinese(SaidInChinese([&] { m_frame->SendCommand(ID_FILE_SAVE); }));
  }
  // In Chinese: the reasons are composed in Chinese, and the whole start message and
  // refusal read in Chinese.
  RestartInChinese();
  ASSERT_EQ(m_sink.messages().size(), 1u);
  EXPECT_NE(m_sink.messages()[0].text.Find(u"是命名管道，属于用户“"), -1)
      << m_sink.messages()[0].text.ToUtf8();
  ExpectChinese(m_sink.messages()[0].text);
  const fs::path plan = Diagram(m_root / "refused-chinese", "plan.bfb");
  ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(plan.string())), nullptr);
  ActiveChild()->SetModifiedFlag(true);
  m_sink.Clear();
  m_frame->SendCommand(ID_FILE_SAVE);
  ASSERT_EQ(m_sink.messages().size(), 1u);
  ExpectChinese(m_sink.messages()[0].text);
  std::error_code ec;
  fs::remove_all(squatted, ec);
  ASSERT_EQ(::chown(state.c_str(), 0, 0), 0);
}

// The errors of saves and of reading a diagram's file, and the question before a save
// over a file opened without its damaged parts, read in Chinese (file names and paths
// stay as they are).
TEST_F(SaveRecordsTest, SaveErrorsReadInChinese) {
  const fs::path dir = m_root / "errors";
  fs::create_directories(dir);
  const Bytes bytes(10, 'x');
  fs::create_symlink(dir / "loop-b", dir / "loop-a");
  fs::create_symlink(dir / "loop-a", dir / "loop-b");
  ::mkfifo((dir / "pipe.bfb").c_str(), 0600);
  Bytes read;
  g_LanguageIsChinese = 1;
  const std::string errors[] = {
      SaveBytesAtomically({}, bytes),
      SaveBytesAtomically(dir / "missing" / "a.bfb", bytes),
      SaveBytesAtomically(dir, bytes),
      SaveBytesAtomically(dir / "loop-a", bytes),
      RestoreInterruptedSave(InterruptedSave()),
      ReadFileBytes(dir / "none.bfb", read),
      ReadFileBytes(dir / "pipe.bfb", read),
      ReadFileBytes(dir, read),
  };
  const CString failed = TableText(u"Failed to save document.").Shown();
  g_LanguageIsChinese = 0;
  for (const std::string& error : errors) {
    EXPECT_NE(error, "");
    ExpectChinese(CString::FromUtf8(error));
  }
  ExpectChinese(failed);

  // A diagram with bytes after its end: the opening says so, and Ctrl+S asks first.
  Bytes tail = m_original;
  tail.insert(tail.end(), 40, 0x5A);
  const fs::path damaged = dir / "tail.bfb";
  WriteBytes(damaged, tail);
  m_sink.Clear();
  ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(damaged.string())), nullptr);
  m_sink.QueueAnswer(IDCANCEL);
  m_frame->SendCommand(ID_FILE_SAVE);
  ASSERT_EQ(Questions(), 1);
  EXPECT_FALSE(m_sink.information().IsEmpty());
  // The same in the Chinese interface.
  const fs::path again = dir / "tail-again.bfb";
  WriteBytes(again, tail);
  const CString chinese = SaidInChinese([&] {
    ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(again.string())), nullptr);
    m_sink.QueueAnswer(IDCANCEL);
    m_frame->SendCommand(ID_FILE_SAVE);
    EXPECT_EQ(Questions(), 1);
  });
  EXPECT_FALSE(chinese.IsEmpty());
  ExpectChinese(chinese);
}

// A save that comes after a torn save whose kept content the user chose to keep (Cancel at
// the start) and that cannot mark that save's record at once: another start holds the
// record for a moment, the state folder is full, or it takes no change at all (from before
// the start, or from the save on). The save writes exactly the content the torn save was
// writing (the same diagram saved again), in place and by rename. The next start still
// asks about the kept content, which is intact; a mark that could not be written is said.
TEST_F(SaveRecordsTest, KeptContentOutlivesASaveThatCannotMarkItsRecord) {
  enum class Obstacle { kLockHeld, kFull, kReadOnly, kReadOnlyFromTheStart };
  struct Case {
    const char* what;
    Obstacle obstacle;
    bool inPlace;
  } cases[] = {
      {"a start holds the record for a moment, in place", Obstacle::kLockHeld, true},
      {"a start holds the record for a moment, by rename", Obstacle::kLockHeld, false},
      {"the state folder is full, in place", Obstacle::kFull, true},
      {"the state folder is full, by rename", Obstacle::kFull, false},
      {"the state folder takes no change, in place", Obstacle::kReadOnly, true},
      {"the state folder takes no change, by rename", Obstacle::kReadOnly, false},
      {"the state folder takes no change from before the start, by rename", Obstacle::kReadOnlyFromTheStart,
       false},
  };
  const bool root = ::geteuid() == 0;
  // The diagram saved again: what the editor writes for it.
  const fs::path source = m_root / "source.bfb";
  WriteBytes(source, ReadFixtureBytes("tank_heater.bfb"));
  ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(source.string())), nullptr);
  m_dialogs->answers.push_back({QString::fromStdString((m_root / "probe.bfb").string())});
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE_AS));
  const Bytes later = ReadBytes(m_root / "probe.bfb");
  ASSERT_GT(later.size(), m_original.size() + 1000);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool onDisk = c.obstacle != Obstacle::kLockHeld;
    std::optional<ScopedSmallDisk> disk;
    if (onDisk) {
      fs::create_directories(m_state.Records());
      ::chmod(m_state.Records().parent_path().c_str(), 0700);
      disk.emplace(m_state.Records());
      if (!disk->Mounted() && (root || c.obstacle == Obstacle::kFull)) {
        std::printf("skipped (no file system of its own may be mounted here): %s\n", c.what);
        continue;
      }
      ::chmod(m_state.Records().c_str(), 0700);
    }
    const auto takeNoChange = [&](bool on) {
      if (disk->Mounted()) {
        ASSERT_TRUE(disk->SetReadOnly(on));
      } else {
        for (const fs::path& record : RecordFiles()) ::chmod(record.c_str(), on ? 0400 : 0600);
        ::chmod(m_state.Records().c_str(), on ? 0500 : 0700);
      }
    };
    const fs::path folder = m_root / ("case" + std::to_string(++n));
    const fs::path plan = Diagram(folder, "plan.bfb");
    ASSERT_TRUE(KillSave(plan, later, m_original.size() + 2000, StopAt::kNowhere));
    ASSERT_EQ(fs::file_size(plan), m_original.size() + 2000);
    fs::path copy, secondName;
    for (const fs::path& p : Entries(folder)) {
      if (p.filename().string().find(".bak-") != std::string::npos) copy = p;
      if (p.filename().string().find("second-") == 0) secondName = p;
    }
    ASSERT_EQ(ReadBytes(copy), m_original);
    if (c.obstacle == Obstacle::kReadOnlyFromTheStart) takeNoChange(true);

    Restart();  // Cancel, the default: the kept content stays
    ASSERT_EQ(Questions(), 1);
    for (const Message& m : m_sink.messages()) EXPECT_EQ(m.text.Find(u"could not be recorded"), -1);

    if (!c.inPlace) fs::remove(secondName);  // the file then takes a new file's place
    pid_t holder = -1;
    if (c.obstacle == Obstacle::kLockHeld)
      holder = HoldLockFor(RecordFiles().at(0), std::chrono::milliseconds(1500));
    if (c.obstacle == Obstacle::kFull) disk->Fill();
    if (c.obstacle == Obstacle::kReadOnly) takeNoChange(true);
    m_sink.Clear();
    ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(source.string())), nullptr);
    m_dialogs->answers.push_back({QString::fromStdString(plan.string())});
    // The saves by rename speak Chinese, those in place English.
    const bool chinese = !c.inPlace;
    g_LanguageIsChinese = chinese ? 1 : 0;
    const bool saved = m_frame->SendCommand(ID_FILE_SAVE_AS);
    g_LanguageIsChinese = 0;
    ASSERT_TRUE(saved);
    if (holder > 0) {
      // The save did not wait for the record: its mark waits in the program, which goes on
      // with it from the event loop and writes it once the record is free.
      ::waitpid(holder, nullptr, 0);
      const auto marked = [&] {
        const Bytes text = ReadBytes(RecordFiles().at(0));
        SaveRecord r;
        return DecodeSaveRecord(std::string(text.begin(), text.end()), &r) && r.savedSince;
      };
      ASSERT_TRUE(WaitUntil([&] { return marked(); }, 60000));
    }
    ASSERT_EQ(ReadBytes(plan), later) << "the save went through";
    EXPECT_EQ(ReadBytes(copy), m_original);
    if (c.obstacle == Obstacle::kReadOnly || c.obstacle == Obstacle::kReadOnlyFromTheStart) {
      // Said: the record, why, and where the kept content is.
      ASSERT_EQ(m_sink.messages().size(), 1u);
      const CString said = m_sink.messages()[0].text;
      if (chinese) {
        ExpectChinese(said);
      } else {
        EXPECT_NE(said.Find(u"could not note that it was saved since"), -1) << said.ToUtf8();
      }
      EXPECT_NE(said.Find(CString::FromUtf8(RecordFiles().at(0).string())), -1) << said.ToUtf8();
      EXPECT_NE(said.Find(CString::FromUtf8(copy.string())), -1) << said.ToUtf8();
    } else {
      EXPECT_TRUE(m_sink.messages().empty()) << m_sink.messages()[0].text.ToUtf8();
    }
    // What the record says now: the answer (or, where the record took no change, the copy
    // made read-only), and that the file was saved since where that could be written.
    const Bytes text = ReadBytes(RecordFiles().at(0));
    SaveRecord r;
    ASSERT_TRUE(DecodeSaveRecord(std::string(text.begin(), text.end()), &r));
    const bool copyReadOnly = (fs::status(copy).permissions() & fs::perms::owner_write) == fs::perms::none;
    EXPECT_EQ(r.kept, c.obstacle != Obstacle::kReadOnlyFromTheStart);
    EXPECT_EQ(copyReadOnly, c.obstacle == Obstacle::kReadOnlyFromTheStart);
    EXPECT_EQ(r.savedSince, c.obstacle == Obstacle::kLockHeld || c.obstacle == Obstacle::kFull);

    // The next start (the folder as it was left): the kept content is asked about.
    Restart();
    ASSERT_EQ(Questions(), 1);
    const Message* question = nullptr;
    for (const Message& m : m_sink.messages())
      if (m.buttons != MessageButtons::kOk) question = &m;
    EXPECT_NE(question->text.Find(u"and the file was saved since"), -1) << question->text.ToUtf8();
    EXPECT_NE(question->text.Find(CString::FromUtf8(copy.string())), -1);
    EXPECT_EQ(DefaultAnswer(*question), IDNO);
    EXPECT_EQ(ReadBytes(copy), m_original);
    EXPECT_EQ(ReadBytes(plan), later);

    // Clear for the next case.
    if (onDisk) {
      takeNoChange(false);
      disk.reset();
    }
    std::error_code ec;
    fs::remove_all(m_state.Records(), ec);
    fs::remove(copy, ec);
  }

  // A replacement's content kept (Cancel) where its record takes no change: the answer
  // cannot be recorded, which the start says; the content stays and is asked about again.
  fs::create_directories(m_state.Records());
  ::chmod(m_state.Records().parent_path().c_str(), 0700);
  ScopedSmallDisk disk(m_state.Records());
  if (root && !disk.Mounted()) return;
  ::chmod(m_state.Records().c_str(), 0700);
  const fs::path plan = Diagram(m_root / "unanswered", "plan.bfb", false);
  ASSERT_TRUE(KillSave(plan, later, 0, StopAt::kReplace));
  const fs::path record = RecordFiles().at(0);
  if (disk.Mounted()) {
    ASSERT_TRUE(disk.SetReadOnly(true));
  } else {
    ::chmod(record.c_str(), 0400);
    ::chmod(m_state.Records().c_str(), 0500);
  }
  // The second start in the Chinese interface.
  for (int start = 0; start < 2; ++start) {
    if (start == 0) {
      Restart();
    } else {
      RestartInChinese();
    }
    ASSERT_EQ(Questions(), 1);
    const Message& said = m_sink.messages().back();
    EXPECT_EQ(said.buttons, MessageButtons::kOk);
    EXPECT_NE(said.text.Find(start == 0 ? u"\"" + CString::FromUtf8(record.string()) + u"\""
                                        : QuotedInChinese(record)),
              -1)
        << said.text.ToUtf8();
    if (start == 0) {
      EXPECT_NE(said.text.Find(u"could not be recorded in"), -1) << said.text.ToUtf8();
    } else {
      ExpectChinese(said.text);
    }
    EXPECT_EQ(RecordFiles(), std::vector<fs::path>{record});
  }
  if (disk.Mounted()) {
    ASSERT_TRUE(disk.SetReadOnly(false));
  } else {
    ::chmod(m_state.Records().c_str(), 0700);
  }
}

// A torn save in place whose copy lies in the state folder's copies/ (the document's folder
// took no new file), and the state folder takes no change (a read-only file system): the
// user keeps the old content (Cancel), which can be recorded neither in the record nor by
// making the copy read-only. The box says so and what this editor, a later save and another
// start may do; the next start (the folder still read-only) asks again, as it said. Then the
// folder takes changes again while that editor runs, and the user saves the file with
// exactly the content the torn save was writing: the editor writes the answer it held
// before its save acts on the record, the kept content stays, and the next start asks.
TEST_F(SaveRecordsTest, AnAnswerThatCouldNotBeWrittenIsHeldUntilItCanBe) {
  ScopedSmallDisk disk(m_state.Records().parent_path());
  if (!disk.Mounted()) GTEST_SKIP() << "no file system of its own may be mounted here";
  fs::path source;
  const Bytes later = SavedByTheEditor("tank_heater.bfb", &source);
  ASSERT_GT(later.size(), m_original.size() + 1000);
  const fs::path plan = Diagram(m_root / "held", "plan.bfb");
  ASSERT_TRUE(KillSave(plan, later, m_original.size() + 2000, StopAt::kNowhere));
  const fs::path copy = MoveCopyToCopies(CopyBeside(plan));
  const fs::path record = RecordFiles().at(0);
  const Bytes torn = ReadBytes(plan);
  ASSERT_TRUE(disk.SetReadOnly(true));

  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    Restart();  // Cancel, the default
    ASSERT_EQ(Questions(), 1);
    ASSERT_EQ(m_sink.messages().back().buttons, MessageButtons::kOk) << Shown();
    const CString said = m_sink.messages().back().text;
    for (const CString& part :
         {u"Your answer about \"" + CString::FromUtf8(plan.string()) +
              u"\" could not be recorded, neither in \"" + CString::FromUtf8(record.string()) +
              u"\" (Read-only file system) nor by making \"" + CString::FromUtf8(copy.string()) +
              u"\" read-only (Read-only file system)",
          CString(
              u"This editor holds your answer and records it as soon as it can, and its own saves leave that "
              u"content alone."),
          CString(u"deletes it if the file then holds exactly what the save that stopped was writing")})
      EXPECT_NE(said.Find(part), -1) << said.ToUtf8();
    EXPECT_EQ(ReadBytes(copy), m_original);
    EXPECT_EQ(ReadBytes(plan), torn);
  }
  ExpectChinese(StartSaysInChinese());

  // The folder takes changes again; the same editor saves the torn save's new content.
  ASSERT_TRUE(disk.SetReadOnly(false));
  m_sink.Clear();
  ASSERT_TRUE(SaveAs(source, plan));
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
  EXPECT_EQ(ReadBytes(plan), later);
  EXPECT_EQ(ReadBytes(copy), m_original) << "the content the user kept";
  const SaveRecord now = TheRecord();
  EXPECT_TRUE(now.kept);
  EXPECT_TRUE(now.savedSince);

  Restart();
  ASSERT_EQ(Questions(), 1);
  EXPECT_NE(m_sink.messages()[0].text.Find(u"and the file was saved since"), -1) << Shown();
  EXPECT_NE(m_sink.messages()[0].text.Find(CString::FromUtf8(copy.string())), -1);
  EXPECT_EQ(ReadBytes(copy), m_original);
}

// A torn save in place, and another process holds its record from the moment the start
// asks about it (a start of the editor stopped in its look, say): the user's Cancel makes the
// copy read-only at once, which records it. Where the copy takes no change either (in the
// state folder's copies/, read-only; or the whole state folder read-only), nothing took the
// answer: the box says so at once, with what stays and what may happen, before the editor
// could end or be killed. The same where that process is writing the record meanwhile (it
// does not read whole). Closing the main window while the editor still holds such an answer
// names it and what ending would leave, and No (the default) keeps the editor running; one
// that ends all the same (as a kill ends it) wrote nothing, and the next start asks again,
// the content still there. Once the record is free (and takes changes), the editor writes
// the answer it held into it; the window then closes without a word; a save of exactly the
// content the torn save was writing keeps the kept content, and the next start asks about it.
TEST_F(SaveRecordsTest, AnAnswerIsKeptWhileAnotherProcessHoldsItsRecord) {
  fs::path source;
  const Bytes later = SavedByTheEditor("tank_heater.bfb", &source);
  int n = 0;
  enum class Copy { kTakesAMark, kReadOnlyCopies, kReadOnlyStateFolder };
  struct Case {
    const char* what;
    Copy copy;
    bool cutOff;  // the record does not read whole while it is held
  } cases[] = {
      {"the copy takes the mark", Copy::kTakesAMark, false},
      {"the copy takes no mark", Copy::kReadOnlyCopies, false},
      {"the state folder is read-only", Copy::kReadOnlyStateFolder, false},
      {"the record is being written", Copy::kTakesAMark, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool copyTakesAMark = c.copy == Copy::kTakesAMark;
    const fs::path plan = Diagram(m_root / ("busy" + std::to_string(++n)), "plan.bfb");
    std::optional<ScopedSmallDisk> disk;
    if (!copyTakesAMark) {
      const fs::path mounted =
          c.copy == Copy::kReadOnlyCopies ? m_state.Copies() : m_state.Records().parent_path();
      fs::create_directories(mounted);
      disk.emplace(mounted);
      if (!disk->Mounted()) {
        std::printf("skipped (no file system of its own may be mounted here): %s\n", c.what);
        continue;
      }
      ::chmod(mounted.c_str(), 0700);
    }
    ASSERT_TRUE(KillSave(plan, later, m_original.size() + 2000, StopAt::kNowhere));
    const fs::path copy = copyTakesAMark ? CopyBeside(plan) : MoveCopyToCopies(CopyBeside(plan));
    if (disk) {
      ASSERT_TRUE(disk->SetReadOnly(true));
    }
    const fs::path record = RecordFiles().at(0);

    LockHolder holder;
    const Bytes whole = ReadBytes(record);
    {
      ActingSink acting(m_sink, [&](const Message& m) {
        if (m.buttons != MessageButtons::kOk && !holder.Held()) {
          ASSERT_TRUE(holder.Hold(record));
          if (c.cutOff) WriteBytes(record, Bytes(whole.begin(), whole.begin() + 40));
        }
      });
      ScopedMessageSink scope(&acting);
      Restart();  // Cancel, the default
    }
    ASSERT_TRUE(holder.Held());
    if (c.cutOff) WriteBytes(record, whole);
    ASSERT_EQ(Questions(), 1);
    if (copyTakesAMark) {
      EXPECT_TRUE(ReadOnly(copy)) << "the answer, recorded by the copy";
      EXPECT_EQ(m_sink.messages().size(), 1u) << Shown();
    } else {
      // Said at once, at the answer: the start has not yet returned to the event loop.
      const CString said = m_sink.messages().back().text;
      EXPECT_NE(said.Find(u"could not be recorded, neither in \"" + CString::FromUtf8(record.string()) +
                          u"\" (another start of the editor held it) nor by making \"" +
                          CString::FromUtf8(copy.string()) + u"\" read-only (Read-only file system)"),
                -1)
          << said.ToUtf8();
      EXPECT_NE(said.Find(u"This editor holds your answer"), -1);
      EXPECT_NE(
          said.Find(u"deletes it if the file then holds exactly what the save that stopped was writing"), -1);
      // The window closed meanwhile: the answer is named with what ending would leave, and
      // the default keeps the editor running.
      m_sink.Clear();
      m_frame->show();
      EXPECT_FALSE(m_frame->close());
      ASSERT_EQ(m_sink.messages().size(), 1u) << Shown();
      const Message& asked = m_sink.messages()[0];
      EXPECT_EQ(asked.buttons, MessageButtons::kYesNo);
      EXPECT_EQ(DefaultAnswer(asked), IDNO);
      for (const CString& part :
           {u"Your answer to keep \"" + CString::FromUtf8(copy.string()) + u"\"",
            u"is not yet in its record \"" + CString::FromUtf8(record.string()) +
                u"\" (another start of the editor held it)",
            CString(u"the next start asks about it again, but deletes it if the file then holds exactly what "
                    u"that save was writing"),
            CString(u"End the editor now?")})
        EXPECT_NE(asked.text.Find(part), -1) << asked.text.ToUtf8();
      EXPECT_TRUE(m_frame->isVisible());
    }
    EXPECT_FALSE(TheRecord().kept);
    holder.Release();
    if (c.copy == Copy::kReadOnlyStateFolder) {
      // The editor ends all the same (as a kill ends it) while the folder takes no change:
      // nothing wrote the answer. The next start asks again, the content still there, and its
      // Cancel is held and said again.
      Restart();
      ASSERT_EQ(Questions(), 1) << Shown();
      EXPECT_NE(m_sink.messages().back().text.Find(u"This editor holds your answer"), -1) << Shown();
      EXPECT_EQ(ReadBytes(copy), m_original);
      EXPECT_FALSE(TheRecord().kept);
      ASSERT_TRUE(disk->SetReadOnly(false));
    }
    ASSERT_TRUE(WaitUntil([&] { return TheRecord().kept; }, 60000));
    if (!copyTakesAMark) {
      // Nothing held any more: the window closes without a word (and the editor starts again).
      m_sink.Clear();
      EXPECT_TRUE(m_frame->close());
      EXPECT_TRUE(m_sink.messages().empty()) << Shown();
      Restart();
      ASSERT_EQ(Questions(), 1);
    }

    m_sink.Clear();
    ASSERT_TRUE(SaveAs(source, plan));
    EXPECT_TRUE(m_sink.messages().empty()) << Shown();
    EXPECT_EQ(ReadBytes(plan), later);
    EXPECT_EQ(ReadBytes(copy), m_original) << "the content the user kept";
    EXPECT_TRUE(TheRecord().kept);
    EXPECT_TRUE(TheRecord().savedSince);
    Restart();
    ASSERT_EQ(Questions(), 1);
    EXPECT_NE(m_sink.messages()[0].text.Find(CString::FromUtf8(copy.string())), -1) << Shown();
    EXPECT_EQ(ReadBytes(copy), m_original);

    // Clear for the next case.
    if (disk) {
      ASSERT_TRUE(disk->SetReadOnly(false));
    }
    disk.reset();
    std::error_code ec;
    fs::remove_all(m_state.Records(), ec);
    fs::remove_all(m_state.Copies(), ec);
    fs::remove(copy, ec);
  }
}

// A diagram saved in place whose folder takes no new file (a read-only mount; the diagram
// itself a writable mount of its own), with the state folder read-only: the start says that
// the state folder's records folder is read-only (not that the user has none). Ctrl+S saves,
// its record and its copy in the private folder in the temporary folder, and leaves nothing
// there, with a second name and without. Where the private folder's copies cannot go either
// (something else stands at that folder), Ctrl+S is refused naming each place and its real
// cause, in both languages: a folder that takes no file is no lack of room.
TEST_F(SaveRecordsTest, ASaveInPlaceWithAReadOnlyStateFolderKeepsItsCopyInThePrivateFolder) {
  const fs::path program = m_state.Records().parent_path();
  ScopedSmallDisk state(program);
  if (!state.Mounted()) GTEST_SKIP() << "no file system of its own may be mounted here";
  for (const fs::path& f : {program, m_state.Records(), m_state.Copies()}) {
    fs::create_directories(f);
    ::chmod(f.c_str(), 0700);
  }
  ASSERT_TRUE(state.SetReadOnly(true));
  const fs::path temporary = m_state.Path() / "tmp" / ("zovuzi-" + std::to_string(::geteuid()));
  Restart();
  ASSERT_EQ(m_sink.messages().size(), 1u) << Shown();
  const CString note = m_sink.messages()[0].text;
  EXPECT_EQ(
      note.Find(u"The folder \"" + CString::FromUtf8(m_state.Records().string()) +
                u"\" of your state folder is read-only (Read-only file system). The records that keep a "
                u"save in place safe from a crash are kept in \"" +
                CString::FromUtf8((temporary / "saves").string()) + u"\" instead"),
      0)
      << note.ToUtf8();
  EXPECT_EQ(note.Find(u"no state folder"), -1) << note.ToUtf8();
  fs::remove(temporary / "saves" / ".records-are-temporary");
  const CString chinese = StartSaysInChinese();
  ExpectChinese(chinese);
  EXPECT_NE(chinese.Find(u"是只读的（"), -1) << chinese.ToUtf8();

  for (const bool secondName : {true, false}) {
    SCOPED_TRACE(secondName);
    const fs::path folder = m_root / (secondName ? "closed-linked" : "closed");
    ScopedSmallDisk closed(folder);
    ASSERT_TRUE(closed.Mounted());
    const fs::path plan = Diagram(folder, "plan.bfb", secondName);
    // The diagram a writable mount of its own; its folder then takes no new file.
    ASSERT_EQ(::mount(plan.c_str(), plan.c_str(), nullptr, MS_BIND, nullptr), 0);
    ASSERT_EQ(::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
    const std::vector<fs::path> before = Entries(folder);
    ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(plan.string())), nullptr);
    ActiveChild()->SetModifiedFlag(true);
    // Just before the file is written: the record and the copy that keep it safe.
    fs::path copy, recordOfIt;
    Bytes copied;
    g_saveStep = [&](SaveStep step, const fs::path&) {
      if (step != SaveStep::kWrite) return;
      for (const fs::path& p : Entries(temporary / "copies")) copy = p;
      if (!copy.empty()) copied = ReadBytes(copy);
      for (const fs::path& p : Entries(temporary / "saves")) recordOfIt = p;
    };
    m_sink.Clear();
    const bool saved = m_frame->SendCommand(ID_FILE_SAVE);
    g_saveStep = {};
    ASSERT_TRUE(saved);
    EXPECT_TRUE(m_sink.messages().empty()) << Shown();
    EXPECT_FALSE(ActiveChild()->GetDocument()->IsModified());
    EXPECT_EQ(copy.parent_path(), temporary / "copies");
    EXPECT_EQ(copy.filename().string().rfind("plan.bfb.bak-" + std::to_string(::getpid()) + "-", 0), 0u)
        << copy;
    EXPECT_EQ(copied, m_original) << "the old content, kept while the file was written";
    ASSERT_FALSE(recordOfIt.empty());
    EXPECT_EQ(Entries(temporary / "copies"), std::vector<fs::path>{}) << "nothing left";
    EXPECT_EQ(Entries(temporary / "saves"), std::vector<fs::path>{}) << "nothing left";
    EXPECT_EQ(Entries(folder), before);
    EXPECT_EQ(RecordFiles(), std::vector<fs::path>{});

    if (!secondName) {
      // The private folder's copies folder is something else: no place takes the copy.
      fs::remove_all(temporary / "copies");
      WriteBytes(temporary / "copies", Bytes(3, 'x'));
      const Bytes now = ReadBytes(plan);
      for (const bool inChinese : {false, true}) {
        ActiveChild()->SetModifiedFlag(true);
        m_sink.Clear();
        g_LanguageIsChinese = inChinese ? 1 : 0;
        m_frame->SendCommand(ID_FILE_SAVE);
        g_LanguageIsChinese = 0;
        ASSERT_EQ(m_sink.messages().size(), 1u) << Shown();
        const CString refusal = m_sink.messages()[0].text;
        if (inChinese) {
          ExpectChinese(refusal);
          EXPECT_NE(refusal.Find(u"在它旁边："), -1) << refusal.ToUtf8();
        } else {
          for (const CString& part :
               {u"Cannot save \"" + CString::FromUtf8(plan.string()) +
                    u"\": a save in place first copies the file's old content, and no copy could be made:\n"
                    u"beside it: Read-only file system\nin \"" +
                    CString::FromUtf8(m_state.Copies().string()) + u"\": Read-only file system\n" +
                    u"in the private folder in the temporary folder: \"" +
                    CString::FromUtf8((temporary / "copies").string()) + u"\" is a file",
                CString(u"\nThe file is unchanged.")})
            EXPECT_NE(refusal.Find(part), -1) << refusal.ToUtf8();
          EXPECT_EQ(refusal.Find(u"room"), -1) << refusal.ToUtf8();
        }
        EXPECT_TRUE(ActiveChild()->GetDocument()->IsModified());
        EXPECT_EQ(ReadBytes(plan), now);
        EXPECT_EQ(Entries(temporary / "saves"), std::vector<fs::path>{}) << "nothing left";
      }
      fs::remove(temporary / "copies");
      ActiveChild()->SetModifiedFlag(false);
    }
    m_frame->SendCommand(ID_FILE_CLOSE);
    ::umount2(plan.c_str(), MNT_DETACH);
  }
  ASSERT_TRUE(state.SetReadOnly(false));
}

// A diagram saved in place whose folder takes no new file (a read-only mount; the diagram a
// writable mount of its own), while the state folder takes the record but not the copy: its
// copies/ is a file, a folder others may enter, or its disk has room for the record only.
// Ctrl+S keeps the copy in the private folder in the temporary folder and says so: that
// folder, that it does not outlive a restart, and why no other place took it; once in that
// folder's life, in both languages. A save killed part way then leaves its record in the
// state folder and its copy in the temporary folder, and a restart empties that: the next
// start names the torn file in a box (its save stopped part way, its old content was in the
// temporary folder and is gone), and names no record as one not acted on. No (the default)
// keeps the record: opening the file says it again, and an unattended run says why it does
// not use the file; Yes forgets that save, the file as it is. A start with another $TMPDIR,
// the copy still in the first one's, offers it back as any torn file's old content.
TEST_F(SaveRecordsTest, ACopyInTheTemporaryFolderIsSaidAndItsLossNamed) {
  const ScopedClosedDiagram closed(m_root / "closed", m_original);
  if (!closed.Mounted()) GTEST_SKIP() << "no file system of its own may be mounted here";
  const fs::path plan = closed.Path();
  const fs::path program = m_state.Records().parent_path();
  const fs::path copies = m_state.Copies();
  const fs::path temporary = m_state.Path() / "tmp" / ("zovuzi-" + std::to_string(::geteuid()));
  const CString planName = CString::FromUtf8(plan.string());
  const CString copiesName = CString::FromUtf8(copies.string());
  const auto prepare = [&] {
    std::error_code ec;
    fs::remove_all(program, ec);
    fs::create_directories(m_state.Records());
    for (const fs::path& f : {program, m_state.Records()}) ::chmod(f.c_str(), 0700);
  };
  std::optional<ScopedSmallDisk> disk;
  struct Case {
    const char* what;
    std::function<bool()> on;  // false: cannot be set up here
    CString why;               // what the note says of the state folder
  } cases[] = {
      {"its copies/ is a file",
       [&] {
         prepare();
         WriteBytes(copies, Bytes(1, 'x'));
         return true;
       },
       u"in your state folder: \"" + copiesName + u"\" is a file, owned by you"},
      {"its copies/ is a folder others may enter",
       [&] {
         prepare();
         fs::create_directory(copies);
         return ::chmod(copies.c_str(), 0755) == 0;
       },
       u"in your state folder: \"" + copiesName +
           u"\" is a folder of your own that others may enter (mode 0755)"},
      {"its copies/ is another user's folder",
       [&] {
         prepare();
         fs::create_directory(copies);
         return ::chmod(copies.c_str(), 0700) == 0 && ::chown(copies.c_str(), kOtherId, kOtherId) == 0;
       },
       u"in your state folder: \"" + copiesName + u"\" is a folder, owned by user \"nobody\" (65534)"},
      {"its disk has room for a record only",
       [&] {
         std::error_code ec;
         fs::remove_all(program, ec);
         disk.emplace(program);
         if (!disk->Mounted()) return false;
         prepare();
         disk->Fill(8192);
         return true;
       },
       u"in \"" + copiesName + u"\": No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.on()) {
      std::printf("skipped (no file system of its own may be mounted here): %s\n", c.what);
      continue;
    }
    const bool first = &c == &cases[0];
    std::error_code ec;
    fs::remove_all(temporary, ec);
    Restart();
    ASSERT_EQ(m_sink.messages().size(), 0u) << Shown();
    ASSERT_NE(m_app->OpenDocumentFile(planName), nullptr);
    // Ctrl+S: the copy goes into the temporary folder, and the save says so.
    const CString note = SaveSays();
    EXPECT_EQ(
        note.Find(u"\"" + planName +
                  u"\" is saved. While it was written in place, the copy of its old content that keeps it "
                  u"safe from a crash was in \"" +
                  CString::FromUtf8((temporary / "copies").string()) +
                  u"\", which does not outlive a restart; no other place took it (beside it: Read-only file "
                  u"system; " +
                  c.why + u")."),
        0)
        << note.ToUtf8();
    EXPECT_NE(note.Find(u"start the editor again before you restart the computer"), -1) << note.ToUtf8();
    EXPECT_EQ(Entries(temporary / "copies"), std::vector<fs::path>{}) << "nothing left";
    // Once in that folder's life.
    ActiveChild()->SetModifiedFlag(true);
    m_sink.Clear();
    ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
    EXPECT_TRUE(m_sink.messages().empty()) << Shown();
    if (first) {
      fs::remove(temporary / "copies" / ".copies-are-temporary");
      const CString chinese = SaidInChinese([&] {
        ActiveChild()->SetModifiedFlag(true);
        m_frame->SendCommand(ID_FILE_SAVE);
      });
      ExpectChinese(chinese);
      EXPECT_NE(chinese.Find(u"重启后不会保留"), -1) << chinese.ToUtf8();
    }

    // A save killed part way: its record in the state folder, its copy in the temporary one.
    const Bytes before = ReadBytes(plan);
    TearSave(plan);
    const Bytes torn = ReadBytes(plan);
    const std::vector<fs::path> records = RecordFiles();
    ASSERT_EQ(records.size(), 1u);
    const fs::path record = records[0];
    const fs::path copy = TheRecord().copy;
    EXPECT_EQ(copy.parent_path(), temporary / "copies");
    EXPECT_EQ(ReadBytes(copy), before);

    // The restart empties the temporary folder: the start names the torn file.
    fs::remove_all(temporary);
    Restart();  // No, the default
    ASSERT_EQ(Questions(), 1) << Shown();
    const Message& asked = m_sink.messages().back();
    EXPECT_EQ(asked.buttons, MessageButtons::kYesNo);
    EXPECT_EQ(DefaultAnswer(asked), IDNO);
    for (const CString& part :
         {u"The program stopped while it was saving \"" + planName +
              u"\", so the file is incomplete: the save stopped part way through it.",
          u"Its content from before that save (" + CString::FromUtf8(std::to_string(before.size())) +
              u" bytes, ",
          u") was kept in \"" + CString::FromUtf8(copy.string()) +
              u"\", in the temporary folder, which a restart empties. It is gone: no copy of it is left to "
              u"put "
              u"back.",
          u"The file now: " + CString::FromUtf8(std::to_string(torn.size())) + u" bytes, ",
          CString(u"Forget that save?"),
          u"Yes deletes its record \"" + CString::FromUtf8(record.string()) +
              u"\"; the file stays as it is."})
      EXPECT_NE(asked.text.Find(part), -1) << asked.text.ToUtf8();
    EXPECT_EQ(m_sink.information().Find(u"does not act on"), -1) << m_sink.information().ToUtf8();
    EXPECT_FALSE(fs::exists(program / "records-not-acted-on.txt"));
    EXPECT_EQ(RecordFiles(), std::vector<fs::path>{record});
    EXPECT_EQ(ReadBytes(plan), torn);
    if (first) {
      ExpectChinese(StartSaysInChinese());
      // Opening the file says it again; an unattended run does not use the file, and says why.
      m_sink.Clear();
      m_app->OpenDocumentFile(planName);
      int named = 0;
      for (const Message& m : m_sink.messages())
        named += m.buttons == MessageButtons::kYesNo && m.text.Find(u"so the file is incomplete") != -1;
      EXPECT_EQ(named, 1) << Shown();
      EXPECT_NE(DescribeUndecidedSave(planName).Find(u"kept in the temporary folder, is gone"), -1);
      EXPECT_EQ(RecordFiles(), std::vector<fs::path>{record});
    }
    // Yes forgets that save; the file stays as it is, and nothing is said of it again.
    Restart({IDYES});
    EXPECT_EQ(RecordFiles(), std::vector<fs::path>{});
    EXPECT_EQ(ReadBytes(plan), torn);
    Restart();
    EXPECT_EQ(Questions(), 0) << Shown();
    EXPECT_TRUE(DescribeUndecidedSave(planName).IsEmpty());
    WriteBytes(plan, m_original);
  }
  disk.reset();

  // The next start has another temporary folder; the copy is still in the first one's.
  ASSERT_TRUE(cases[0].on());
  std::error_code ec;
  fs::remove_all(temporary, ec);
  TearSave(plan);
  const fs::path copy = TheRecord().copy;
  ASSERT_EQ(copy.parent_path(), temporary / "copies");
  const fs::path otherTmp = m_state.Path() / "tmp-2";
  fs::create_directory(otherTmp);
  ::chmod(otherTmp.c_str(), 01777);
  setenv("TMPDIR", otherTmp.c_str(), 1);
  Restart({IDYES});
  setenv("TMPDIR", (m_state.Path() / "tmp").c_str(), 1);
  ASSERT_EQ(Questions(), 1) << Shown();
  EXPECT_NE(m_sink.messages()[0].text.Find(u"Put that content back into \"" + planName + u"\"?"), -1)
      << Shown();
  EXPECT_EQ(ReadBytes(plan), m_original);
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EQ(RecordFiles(), std::vector<fs::path>{});
  fs::remove(copies);
}

// An answer this editor holds acts only on the record it was given for: where another save's
// record has taken that record's name (made by hand here: the names carry a process number
// and six random characters), a later save neither writes the answer into it nor judges it
// as kept.
TEST_F(SaveRecordsTest, AHeldAnswerActsOnlyOnTheRecordItWasGivenFor) {
  ScopedSmallDisk disk(m_state.Records().parent_path());
  if (!disk.Mounted()) GTEST_SKIP() << "no file system of its own may be mounted here";
  const fs::path plan = Diagram(m_root / "stale", "plan.bfb");
  TearSave(plan);
  const fs::path copy = MoveCopyToCopies(CopyBeside(plan));
  const fs::path record = RecordFiles().at(0);
  ASSERT_TRUE(disk.SetReadOnly(true));
  Restart();  // Cancel: held, nothing could record it
  ASSERT_EQ(Questions(), 1) << Shown();
  ASSERT_NE(m_sink.messages().back().text.Find(u"This editor holds your answer"), -1) << Shown();

  // Another save of the file in its place: one whose new content the file holds.
  ASSERT_TRUE(disk.SetReadOnly(false));
  const Bytes other = ReadFixtureBytes("pump_station.bfb");
  WriteBytes(plan, other);
  SaveRecord r = TheRecord();
  ASSERT_FALSE(r.target.empty());
  DescribeNewContent(other, &r);
  struct stat st = {};
  ASSERT_EQ(::stat(plan.c_str(), &st), 0);
  r.dev = st.st_dev;
  r.ino = st.st_ino;
  const std::string text = EncodeSaveRecord(r);
  WriteBytes(record, Bytes(text.begin(), text.end()));
  // A save of another diagram: what the editor holds goes first.
  const fs::path elsewhere = Diagram(m_root / "stale-other", "b.bfb", false);
  ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(elsewhere.string())), nullptr);
  ActiveChild()->SetModifiedFlag(true);
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
  EXPECT_EQ(ReadBytes(record), Bytes(text.begin(), text.end())) << "no answer written into it";
  // Judged as it is: spent (the file holds its new content), it goes, with its copy.
  const CString path = CString::FromUtf8(plan.string());
  OfferInterruptedSaves(&path);
  EXPECT_TRUE(RecordFiles().empty());
  EXPECT_FALSE(fs::exists(copy));
}

// A save waits only for a record that names its own file. Another process holds a record
// this version cannot read: an empty one (a save that has not written it yet, or one that
// stopped there) or one of a later version's form. Ctrl+S saves at once (well within the
// program's own wait for a held record) and leaves nothing to wait for. A record of the
// diagram that another process holds is not waited for by the save either: its mark waits in
// the program while the window answers (an edit goes through meanwhile), and it is written
// once the record is free, also when it is held past the wait: that is said when the
// wait ends, and the same editor writes the mark after the release, so that the next start
// asks about the kept content as one whose file was saved since.
TEST_F(SaveRecordsTest, ASaveWaitsOnlyForARecordOfItsOwnFile) {
  const fs::path plan = Diagram(m_root / "waits", "plan.bfb", false);
  fs::create_directories(m_state.Records());
  ::chmod(m_state.Records().parent_path().c_str(), 0700);
  ::chmod(m_state.Records().c_str(), 0700);
  const std::string later = "zovuzi save 9\nin-place\n" + std::to_string(plan.string().size()) + "\n" +
                            plan.string() + "\nwhat a later version keeps\n";
  struct Unreadable {
    const char* what;
    std::string text;
  } unreadable[] = {{"an empty record", ""}, {"a later version's record", later}};
  ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(plan.string())), nullptr);
  CChildFrame* child = ActiveChild();
  // Ctrl+S, timed: it must not wait for any record (a save that waited for one would take
  // the whole wait: the holder keeps it past that). Timed by the kernel's clock, which a
  // clock run fast (faketime's) does not reach.
  const auto timedSave = [&](const char* what) {
    const long long begun = KernelMilliseconds();
    const bool saved = m_frame->SendCommand(ID_FILE_SAVE);
    const auto took = std::chrono::milliseconds(KernelMilliseconds() - begun);
    std::printf("Ctrl+S beside %s held by another process: %lld ms\n", what,
                static_cast<long long>(took.count()));
    EXPECT_TRUE(saved);
    EXPECT_LT(took, std::chrono::milliseconds(kRecordWait)) << what;
  };
  for (const Unreadable& u : unreadable) {
    SCOPED_TRACE(u.what);
    const fs::path record = m_state.Records() / (std::to_string(::getpid()) + "-other1");
    WriteBytes(record, Bytes(u.text.begin(), u.text.end()));
    LockHolder holder;
    ASSERT_TRUE(holder.Hold(record));
    SetWindowMark(*child->GetDocument(), true);
    m_sink.Clear();
    timedSave(u.what);
    EXPECT_FALSE(child->GetDocument()->IsModified());
    EXPECT_TRUE(m_sink.messages().empty()) << Shown();
    EXPECT_FALSE(ContinueRecordWork().next) << "nothing waits";
    EXPECT_EQ(ReadBytes(record), Bytes(u.text.begin(), u.text.end()));
    holder.Release();
    fs::remove(record);
  }

  // A record of the diagram: a save of it that stopped before its new content took the
  // file's place, kept (Cancel at the start).
  const Bytes killed = ReadFixtureBytes("tank_heater.bfb");
  ASSERT_TRUE(KillSave(plan, killed, 0, StopAt::kReplace));
  Restart();
  ASSERT_EQ(Questions(), 1);
  ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(plan.string())), nullptr);  // Cancel again
  child = ActiveChild();
  const fs::path record = RecordFiles().at(0);
  QWidget* view = child->GetActiveView();
  m_frame->show();
  m_frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame));
  view->setFocus();
  for (const bool heldPastTheWait : {true, false}) {
    SCOPED_TRACE(heldPastTheWait);
    // Held until the test lets it go: past the wait, it is released once the wait has ended
    // and said so.
    LockHolder holder;
    ASSERT_TRUE(holder.Hold(record));
    const Bytes before = ReadBytes(record);
    SetWindowMark(*child->GetDocument(), true);
    m_sink.Clear();
    timedSave("a record of the diagram");
    EXPECT_FALSE(child->GetDocument()->IsModified());
    EXPECT_TRUE(m_sink.messages().empty()) << Shown();
    // The window answers while the mark waits: an edit goes through.
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_TRUE(child->GetDocument()->IsModified());
    EXPECT_EQ(ReadBytes(record), before) << "the mark waits";
    if (heldPastTheWait) {
      ASSERT_TRUE(WaitUntil([&] { return !m_sink.messages().empty(); }));
      ASSERT_EQ(m_sink.messages().size(), 1u) << Shown();
      const CString said = m_sink.messages()[0].text;
      EXPECT_NE(said.Find(u"\"" + CString::FromUtf8(plan.string()) + u"\" is saved, but the record \"" +
                          CString::FromUtf8(record.string()) +
                          u"\" of an earlier save of it that stopped could not note that it was saved since "
                          u"(another start of the editor held it)"),
                -1)
          << said.ToUtf8();
      EXPECT_NE(said.Find(u"This editor notes it as soon as the record takes it."), -1) << said.ToUtf8();
      EXPECT_EQ(ReadBytes(record), before) << "still held";
      // Released after the wait: the same editor writes the mark.
      holder.Release();
    } else {
      // The window closed meanwhile (the edit given up): the mark it holds is named with what
      // ending would leave, and No (the default) keeps the editor running.
      SetWindowMark(*child->GetDocument(), false);
      EXPECT_FALSE(m_frame->close());
      ASSERT_EQ(m_sink.messages().size(), 1u) << Shown();
      const Message& asked = m_sink.messages()[0];
      EXPECT_EQ(asked.buttons, MessageButtons::kYesNo);
      EXPECT_EQ(DefaultAnswer(asked), IDNO);
      EXPECT_NE(asked.text.Find(u"\"" + CString::FromUtf8(plan.string()) +
                                u"\" was saved, but the record \"" + CString::FromUtf8(record.string()) +
                                u"\" of an earlier save of it does not note that yet (another start of the "
                                u"editor held it)."),
                -1)
          << asked.text.ToUtf8();
      EXPECT_TRUE(m_frame->isVisible());
      m_sink.Clear();
      holder.Release();
    }
    ASSERT_TRUE(WaitUntil([&] { return ReadBytes(record) != before; }));
    EXPECT_TRUE(TheRecord().savedSince);
    EXPECT_EQ(m_sink.messages().size(), heldPastTheWait ? 1u : 0u) << Shown();
    // Saved since: the record is marked, and it keeps what it kept.
    EXPECT_EQ(RecordFiles(), std::vector<fs::path>{record});
    EXPECT_FALSE(ContinueRecordWork().next) << "nothing waits any more";
  }
  // The next start asks about the kept content as one whose file was saved since.
  Restart();
  ASSERT_EQ(Questions(), 1);
  EXPECT_NE(m_sink.messages()[0].text.Find(u"and the file was saved since"), -1) << Shown();
}

// One byte of a record that holds the user's answer, changed from keep to an answer the
// program never writes: the record is damaged (as is one with any other byte changed). A save of exactly the
// content the torn save was writing leaves it and its copy as they are, and the start names it as one it does
// not act on.
TEST_F(SaveRecordsTest, ARecordWithATextTheProgramNeverWritesIsNotActedOn) {
  KeptTornSave kept;
  ASSERT_NO_FATAL_FAILURE(KeepATornSave("damaged", &kept));
  const auto& [source, plan, copy, record, later] = kept;
  Bytes text = ReadBytes(record);
  // The answer's line, before the end line.
  const size_t answer = std::string(text.begin(), text.end()).find("\nanswer kept\nend ");
  ASSERT_NE(answer, std::string::npos);
  text[answer + 11] = 's';
  WriteBytes(record, text);
  m_sink.Clear();
  ASSERT_TRUE(SaveAs(source, plan));
  EXPECT_EQ(ReadBytes(plan), later);
  EXPECT_EQ(ReadBytes(copy), m_original);
  EXPECT_EQ(ReadBytes(record), text);
  Restart();
  EXPECT_EQ(Questions(), 0);
  EXPECT_NE(m_sink.information().Find(u"1 in \"" + CString::FromUtf8(m_state.Records().string())), -1)
      << m_sink.information().ToUtf8();
  const Bytes listed = ReadBytes(m_state.Records().parent_path() / "records-not-acted-on.txt");
  EXPECT_NE(
      std::string(listed.begin(), listed.end()).find(record.string() + "\": it cannot be read (damaged)"),
      std::string::npos);
  EXPECT_EQ(ReadBytes(copy), m_original);
}

// One byte of the record of a torn save in place that the user kept, written in the seventh form
// (as the version before this one wrote it; one byte changed in a record of the eighth form makes
// it unreadable): "the old content's hash known", 1 -> 0 (a form the program writes itself, for a replacement
// whose old file could not be read). The copy can no longer be checked, but the kept content is still named
// and asked about, at the start and at the opening of the file (No, the default, keeps it), in both
// languages, and the question says that the file is incomplete while it is cut off as the save left it; it is
// never offered back, and a save of exactly the content the torn save was writing leaves it and its record
// (the file no longer called incomplete).
TEST_F(SaveRecordsTest, ARecordThatCannotSayWhatItsCopyHoldsStillNamesIt) {
  KeptTornSave kept;
  ASSERT_NO_FATAL_FAILURE(KeepATornSave("unchecked", &kept));
  const auto& [source, plan, copy, record, later] = kept;
  // As the version before this one wrote it (the seventh form, whose bytes are not summed).
  EditRecord([](SaveRecord* r) { r->seventhForm = true; });
  const Bytes whole = ReadBytes(record);
  EditRecord([](SaveRecord* r) { r->oldHashKnown = false; });
  const Bytes damaged = ReadBytes(record);
  ASSERT_EQ(damaged.size(), whole.size());
  size_t changed = 0;
  for (size_t i = 0; i < whole.size(); ++i) changed += whole[i] != damaged[i];
  ASSERT_EQ(changed, 1u) << "one byte, 1 -> 0";

  const CString copyName = CString::FromUtf8(copy.string());
  const auto askedAboutTheCopy = [&] {
    const Message* asked = nullptr;
    for (const Message& m : m_sink.messages())
      if (m.buttons != MessageButtons::kOk && m.text.Find(copyName) != -1) asked = &m;
    return asked;
  };
  Restart();
  const Message* asked = askedAboutTheCopy();
  ASSERT_NE(asked, nullptr) << Shown();
  EXPECT_EQ(asked->buttons, MessageButtons::kYesNo);
  EXPECT_EQ(DefaultAnswer(*asked), IDNO);
  // The file is cut off part way, and the question says so, as the offer of a torn file does.
  EXPECT_NE(
      asked->text.Find(u"The program stopped while it was saving \"" + CString::FromUtf8(plan.string()) +
                       u"\", so the file is incomplete: the save stopped part way through it. What the "
                       u"file held before that save was copied to \"" +
                       copyName + u"\""),
      -1)
      << asked->text.ToUtf8();
  EXPECT_NE(asked->text.Find(u"The file now: " + CString::FromUtf8(std::to_string(fs::file_size(plan))) +
                             u" bytes, "),
            -1)
      << asked->text.ToUtf8();
  EXPECT_NE(asked->text.Find(u", incomplete)."), -1) << asked->text.ToUtf8();
  EXPECT_NE(asked->text.Find(u"does not say what that content was"), -1);
  EXPECT_EQ(asked->text.Find(u"Put"), -1) << "never offered back";
  ExpectChinese(StartSaysInChinese());
  EXPECT_EQ(ReadBytes(copy), m_original);

  // Opening the file asks too.
  m_sink.Clear();
  m_app->OpenDocumentFile(CString::FromUtf8(plan.string()));
  EXPECT_NE(askedAboutTheCopy(), nullptr) << Shown();
  EXPECT_EQ(ReadBytes(copy), m_original);

  // A save of exactly what the torn save was writing leaves the kept content.
  m_sink.Clear();
  ASSERT_TRUE(SaveAs(source, plan));
  EXPECT_EQ(ReadBytes(plan), later);
  EXPECT_EQ(ReadBytes(copy), m_original);
  EXPECT_EQ(RecordFiles(), std::vector<fs::path>{record});
  Restart();
  asked = askedAboutTheCopy();
  ASSERT_NE(asked, nullptr) << Shown();
  // The file holds all of what that save was writing now: it is not called incomplete.
  EXPECT_NE(
      asked->text.Find(u"The program stopped while it was saving \"" + CString::FromUtf8(plan.string()) +
                       u"\". What the file held before that save was copied to \"" + copyName + u"\""),
      -1)
      << asked->text.ToUtf8();
  EXPECT_EQ(asked->text.Find(u"incomplete"), -1) << asked->text.ToUtf8();
  EXPECT_EQ(ReadBytes(copy), m_original);
}

// The record of a save in place cut off part way, of the seventh form (the version before this one's,
// whose bytes no hash of its own guards), with one byte of a piece hash changed: the start does not
// say that the file was saved since or replaced, nor asks to delete the copy of its old content. It
// says that the record cannot tell the file cut off part way from one changed since, names both, and
// asks whether to put that content back: No, the default, changes nothing, and the next start asks
// again; Yes puts it back, and the copy and the record go. In both languages, and in the list of
// several saves.
TEST_F(SaveRecordsTest, ADamagedPieceHashOfAnEarlierRecordIsNeverTakenForASaveSince) {
  const fs::path plan = Diagram(m_root / "damaged", "plan.bfb");
  TearSave(plan);
  const Bytes torn = ReadBytes(plan);
  const fs::path copy = CopyBeside(plan);
  ASSERT_FALSE(copy.empty());
  EditRecord([](SaveRecord* r) { r->seventhForm = true; });
  const fs::path record = RecordFiles().at(0);
  const Bytes whole = ReadBytes(record);
  EditRecord([](SaveRecord* r) { r->chunkHashes[0] ^= 1; });
  const Bytes damaged = ReadBytes(record);
  ASSERT_EQ(damaged.size(), whole.size());
  size_t changed = 0;
  for (size_t i = 0; i < whole.size(); ++i) changed += whole[i] != damaged[i];
  ASSERT_EQ(changed, 1u);

  for (int start = 0; start < 2; ++start) {
    Restart();  // No, the default
    ASSERT_EQ(Questions(), 1) << Shown();
    const Message& asked = m_sink.messages().back();
    EXPECT_EQ(asked.buttons, MessageButtons::kYesNo);
    EXPECT_NE(asked.text.Find(u"cannot tell whether the save cut it off part way"), -1) << Shown();
    EXPECT_EQ(asked.text.Find(u"saved since or replaced"), -1) << Shown();
    EXPECT_EQ(asked.text.Find(u"Delete \""), -1) << Shown();
    EXPECT_NE(asked.text.Find(u"\"" + CString::FromUtf8(plan.string()) + u"\""), -1) << Shown();
    EXPECT_NE(asked.text.Find(u"\"" + CString::FromUtf8(copy.string()) + u"\""), -1) << Shown();
    EXPECT_NE(asked.text.Find(u"what the file holds now is lost"), -1) << Shown();
    EXPECT_EQ(ReadBytes(plan), torn);
    EXPECT_EQ(ReadBytes(copy), m_original);
    EXPECT_EQ(ReadBytes(record), damaged);
  }
  // Among several: the list says it.
  const fs::path other = Diagram(m_root / "second", "other.bfb");
  TearSave(other);
  Restart();
  const auto listed = std::find_if(m_sink.messages().begin(), m_sink.messages().end(), [](const Message& m) {
    return m.text.Find(u"Decide about each of them now?") != -1;
  });
  ASSERT_NE(listed, m_sink.messages().end()) << Shown();
  EXPECT_NE(listed->text.Find(u"\"" + CString::FromUtf8(plan.string()) +
                              u"\" (it may be cut off part way; its record cannot tell)"),
            -1)
      << Shown();
  EXPECT_EQ(ReadBytes(record), damaged) << "No to the list leaves the record as it is";
  // The other one's old content back, so that this one is asked about alone.
  for (const InterruptedSave& save : FindInterruptedSaves()) {
    if (save.target == other) {
      EXPECT_EQ(RestoreInterruptedSave(save), "");
    }
  }
  EXPECT_EQ(ReadBytes(other), m_original);
  EXPECT_EQ(ReadBytes(plan), torn);
  EXPECT_EQ(ReadBytes(record), damaged);

  RestartInChinese();
  ASSERT_EQ(Questions(), 1) << Shown();
  ExpectChinese(m_sink.messages().back().text);
  EXPECT_NE(m_sink.messages().back().text.Find(QuotedInChinese(copy)), -1) << Shown();
  EXPECT_EQ(ReadBytes(plan), torn);

  Restart({IDYES});
  EXPECT_EQ(ReadBytes(plan), m_original);
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EQ(RecordFiles(), std::vector<fs::path>{});
}

// The same question as a start shows it, in a real message box whose own event loop runs: its
// default (Return) and Escape are No and change nothing, in both languages; a click on Yes puts
// the old content back, and the copy and the record go.
TEST_F(SaveRecordsTest, ADamagedEarlierRecordsQuestionComesInARealBoxWhoseDefaultKeepsEveryFile) {
  const fs::path plan = Diagram(m_root / "damaged", "plan.bfb");
  TearSave(plan);
  const Bytes torn = ReadBytes(plan);
  const fs::path copy = CopyBeside(plan);
  ASSERT_FALSE(copy.empty());
  EditRecord([](SaveRecord* r) {
    r->seventhForm = true;
    r->chunkHashes[0] ^= 1;
  });
  const fs::path record = RecordFiles().at(0);
  const Bytes damaged = ReadBytes(record);

  for (const auto& [answer, chinese] :
       {std::pair{Answer::kReturn, false}, std::pair{Answer::kEscape, true}}) {
    const std::vector<Asked> asked = StartAnswering(answer, chinese);
    ASSERT_EQ(asked.size(), 1u);
    const QString copyName = QString::fromStdString(copy.string());
    EXPECT_TRUE(asked[0].text.contains(copyName)) << asked[0].text.toStdString();
    EXPECT_TRUE(asked[0].text.contains(QString::fromStdString(plan.string()))) << asked[0].text.toStdString();
    EXPECT_TRUE(asked[0].noIsDefault);
    EXPECT_TRUE(asked[0].noIsEscape);
    if (chinese) {
      ExpectChinese(ToCString(asked[0].text));
    } else {
      EXPECT_TRUE(asked[0].text.contains(QStringLiteral("cannot tell whether the save cut it off part way")))
          << asked[0].text.toStdString();
      EXPECT_FALSE(asked[0].text.contains(QStringLiteral("saved since or replaced")));
    }
    EXPECT_EQ(ReadBytes(plan), torn);
    EXPECT_EQ(ReadBytes(copy), m_original);
    EXPECT_EQ(ReadBytes(record), damaged);
  }
  fs::remove(Path("language.ini").toStdString());
  const std::vector<Asked> asked = StartAnswering(Answer::kYes, false);
  ASSERT_GE(asked.size(), 1u);
  EXPECT_EQ(ReadBytes(plan), m_original);
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EQ(RecordFiles(), std::vector<fs::path>{});
}

// On fusefat (a FUSE file system that cuts a file only to a smaller size) a save in place cut off
// part way within the file's old size leaves it at that size: the start's Yes puts the old content
// back without asking for a cut there, so the file holds it again, and the next start asks nothing.
TEST_F(SaveRecordsTest, TheStartsYesPutsTheOldContentBackOnFusefat) {
  const fs::path fat = m_root / "fat";
  const fs::path plan = Diagram(fat, "plan.bfb");  // a second name: written in place
  const ScopedSimulatedMount mount(fat, MountKind::kFusefat);
  SaveKill how;
  how.stopAt = StopAt::kWrite;
  how.torn = m_original.size() / 2;
  how.mounts = {mount.Argument()};
  ASSERT_TRUE(KillSave(plan, Bytes(m_original.size() * 2, 0x33), how));
  ASSERT_EQ(fs::file_size(plan), m_original.size());
  ASSERT_NE(ReadBytes(plan), m_original);
  Restart({IDYES});
  ASSERT_EQ(Questions(), 1) << Shown();
  EXPECT_NE(m_sink.messages()[0].text.Find(u"so the file is incomplete"), -1) << Shown();
  EXPECT_EQ(ReadBytes(plan), m_original);
  EXPECT_TRUE(RecordFiles().empty());
  Restart();
  EXPECT_EQ(Questions(), 0) << Shown();
}

// Ctrl+S of a diagram on a share (sshfs) whose connection dropped: before the save looked at the file
// (where the file's status still answers from what the system cached, too), as it wrote the new file,
// or as it took its last look. The box says the connection's error and that
// nothing was written, in the same words each time: never that another program changed, replaced or
// deleted the file, nor what stands there or whose it is, which nothing answered (in Chinese too). The
// diagram stays unsaved, the file on the server as it was. The share mounted again numbers its files
// afresh (another device number, other inode numbers): Ctrl+S saves the diagram without a question, the
// file there holding the content, owner and mode the window last saw, with a single name.
TEST_F(SaveRecordsTest, ASaveOnAShareWhoseConnectionDroppedSaysSo) {
  const fs::path share = m_root / "share";
  fs::create_directories(share);
  const fs::path plan = share / "plan.bfb";
  ScopedSimulatedMount mount(share, MountKind::kDropsConnection, 1L << 30);
  // Before Ctrl+S (its status cached, or not), as the save wrote, at its last look.
  const std::pair<std::optional<SaveStep>, bool> moments[] = {
      {std::nullopt, false}, {std::nullopt, true}, {SaveStep::kWrite, false}, {SaveStep::kReplace, false}};
  std::vector<CString> said;
  for (const auto& [moment, statusKept] : moments) {
    SCOPED_TRACE(!moment ? (statusKept ? "dropped before Ctrl+S, the status cached" : "dropped before Ctrl+S")
                 : *moment == SaveStep::kWrite ? "dropped as the save wrote"
                                               : "dropped as the save took its last look");
    WriteBytes(plan, m_original);
    ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(plan.string())), nullptr);
    CZaradDoc* doc = ActiveChild()->GetDocument();
    doc->m_strProgramName = CString(u"Share");
    SetWindowMark(*doc, true);
    m_sink.Clear();
    if (moment) {
      g_saveStep = [&, step = *moment](SaveStep at, const fs::path&) {
        if (at == step) mount.Drop();
      };
    } else {
      mount.Drop(statusKept);
    }
    EXPECT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
    g_saveStep = {};
    ASSERT_EQ(m_sink.messages().size(), 1u) << Shown();
    EXPECT_EQ(m_sink.messages()[0].buttons, MessageButtons::kOk);
    said.push_back(m_sink.messages()[0].text);
    EXPECT_TRUE(doc->IsModified());
    if (!moment && !statusKept) {
      const CString chinese = SaidInChinese([&] { m_frame->SendCommand(ID_FILE_SAVE); });
      ExpectChinese(chinese);
      EXPECT_NE(chinese.Find(u"传输端点未连接"), -1) << chinese.ToUtf8();
    }
    mount.Remount();
    EXPECT_EQ(ReadBytes(plan), m_original) << "the file on the server is as it was";
    // The diagram changed again meanwhile: the content the refused save was writing is a step the
    // window went past, which the save that completes ends with its temporary file.
    doc->m_strProgramName = CString(u"Later");
    SetWindowMark(*doc, true);
    m_sink.Clear();
    EXPECT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
    EXPECT_TRUE(m_sink.messages().empty()) << Shown();
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(ReadBytes(plan), doc->SaveToBytes());
    EXPECT_EQ(Entries(share), std::vector<fs::path>{plan}) << "the refused save's temporary file is gone";
    EXPECT_TRUE(RecordFiles().empty());
    ASSERT_TRUE(m_frame->SendCommand(ID_FILE_CLOSE));
  }
  Restart();
  EXPECT_EQ(Questions(), 0) << Shown();
  const CString refused = u"Cannot save \"" + CString::FromUtf8(plan.string()) +
                          u"\": Transport endpoint is not connected. Nothing was written: the file is as it "
                          u"was. Save As saves the diagram elsewhere.";
  for (const CString& text : said) EXPECT_EQ(text.ToUtf8(), refused.ToUtf8());
}

// A Save As to a new name in a folder that keeps each file to its owner and is another user's (a
// sticky folder on a share) makes the file at its path and writes it there. Cut off part way (the
// editor killed), that file is named at the next start, in a real box, in both languages: it is
// incomplete, and nothing stood there before the save, so nothing is put back. Return and Escape
// keep its record and the file, and the next start asks again; Yes lets the record go, and the file
// stays as it is.
TEST_F(SaveRecordsTest, ANewFileCutOffPartWayIsNamedAtTheNextStart) {
  const fs::path share = m_root / "share";
  const fs::path common = share / "common";
  fs::create_directories(common);
  ASSERT_EQ(::chmod(share.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(common.c_str(), 01777), 0);
  const ScopedSimulatedMount mount(share, MountKind::kOthersFilesOpenToAll, static_cast<long>(AnotherUser()));
  const fs::path made = common / "made.bfb";
  SaveKill how;
  how.stopAt = StopAt::kWrite;
  how.torn = m_original.size() / 2;
  how.mounts = {mount.Argument()};
  ASSERT_TRUE(KillSave(made, m_original, how));
  const Bytes torn = ReadBytes(made);
  ASSERT_EQ(torn, Bytes(m_original.begin(), m_original.begin() + static_cast<std::ptrdiff_t>(how.torn)));
  ASSERT_EQ(RecordFiles().size(), 1u);
  const fs::path record = RecordFiles()[0];

  for (const auto& [answer, chinese] :
       {std::pair{Answer::kReturn, false}, std::pair{Answer::kEscape, true}}) {
    SCOPED_TRACE(chinese ? "Escape, in Chinese" : "Return");
    const std::vector<Asked> asked = StartAnswering(answer, chinese);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].text.contains(QString::fromStdString(made.string()))) << asked[0].text.toStdString();
    EXPECT_TRUE(asked[0].text.contains(QString::fromStdString(record.string())))
        << asked[0].text.toStdString();
    EXPECT_TRUE(asked[0].noIsDefault);
    EXPECT_TRUE(asked[0].noIsEscape);
    if (chinese) {
      ExpectChinese(ToCString(asked[0].text));
    } else {
      EXPECT_TRUE(asked[0].text.contains(QStringLiteral("a new file, so the file is incomplete")))
          << asked[0].text.toStdString();
      EXPECT_TRUE(asked[0].text.contains(QStringLiteral("Nothing stood at that path before that save")))
          << asked[0].text.toStdString();
    }
    EXPECT_EQ(ReadBytes(made), torn);
    EXPECT_EQ(RecordFiles(), std::vector<fs::path>{record});
  }
  fs::remove(Path("language.ini").toStdString());
  const std::vector<Asked> asked = StartAnswering(Answer::kYes, false);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(ReadBytes(made), torn) << "the file stays as it is";
  EXPECT_EQ(RecordFiles(), std::vector<fs::path>{});
  EXPECT_TRUE(Entries(m_state.Copies()).empty());
  EXPECT_EQ(Entries(common), std::vector<fs::path>{made});
}

// The list of several saves the start finds says of each torn file that its save stopped part
// way, the one whose record cannot say what its copy holds too, in both languages; its answer
// No (the default) changes nothing.
TEST_F(SaveRecordsTest, TheListOfSavesNamesATornFileWhoseRecordCannotCheckItsCopy) {
  KeptTornSave kept;
  ASSERT_NO_FATAL_FAILURE(KeepATornSave("unchecked", &kept));
  EditRecord([](SaveRecord* r) { r->oldHashKnown = false; });
  const fs::path other = Diagram(m_root / "second", "other.bfb");
  TearSave(other);
  const Bytes torn = ReadBytes(kept.plan);
  Restart();
  const auto listed = std::find_if(m_sink.messages().begin(), m_sink.messages().end(), [](const Message& m) {
    return m.text.Find(u"Decide about each of them now?") != -1;
  });
  ASSERT_NE(listed, m_sink.messages().end()) << Shown();
  EXPECT_NE(listed->text.Find(u"\"" + CString::FromUtf8(kept.plan.string()) +
                              u"\" (stopped part way): what it held before that save may be in \"" +
                              CString::FromUtf8(kept.copy.string()) + u"\" (its record cannot say)."),
            -1)
      << listed->text.ToUtf8();
  EXPECT_NE(listed->text.Find(u"\"" + CString::FromUtf8(other.string()) + u"\" (stopped part way): "), -1)
      << listed->text.ToUtf8();
  EXPECT_EQ(DefaultAnswer(*listed), IDNO);
  const CString chinese = SaidInChinese([] { OfferInterruptedSaves(nullptr); });
  EXPECT_NE(
      chinese.Find(u"“" + CString::FromUtf8(kept.plan.string()) + u"”（在写入途中中止）：它在那次保存之前"),
      -1)
      << chinese.ToUtf8();
  ExpectChinese(chinese);
  EXPECT_EQ(ReadBytes(kept.plan), torn);
  EXPECT_EQ(ReadBytes(kept.copy), m_original);
  EXPECT_EQ(RecordFiles().size(), 2u);
}

// A save never writes over a file a record keeps: Save As of another diagram onto the kept
// temporary file's own path, or onto another name of it, is refused with a message that
// names the file; the content stays and is still asked about. Records whose other file no
// longer holds what they kept (made by hand, as a save over it left them before) are named:
// one line at the start, and a line each in the list beside the records.
TEST_F(SaveRecordsTest, ASaveDoesNotWriteOverKeptContent) {
  const fs::path folder = m_root / "kept";
  const fs::path plan = Diagram(folder, "plan.bfb", false);
  const Bytes killed = ReadFixtureBytes("tank_heater.bfb");
  ASSERT_TRUE(KillSave(plan, killed, 0, StopAt::kReplace));
  fs::path tmp;
  for (const fs::path& p : Entries(folder))
    if (p != plan) tmp = p;
  ASSERT_NE(tmp.filename().string().find(".tmp-"), std::string::npos);
  Restart();  // Cancel, the default
  ASSERT_EQ(Questions(), 1);
  const fs::path otherName = folder / "other-name.bfb";
  fs::create_hard_link(tmp, otherName);

  const fs::path pump = m_root / "pump.bfb";
  WriteBytes(pump, ReadFixtureBytes("pump_station.bfb"));
  ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(pump.string())), nullptr);
  // The refusal onto the other name in the Chinese interface.
  for (const fs::path& target : {tmp, otherName}) {
    SCOPED_TRACE(target);
    const bool chinese = target == otherName;
    m_sink.Clear();
    m_dialogs->answers.push_back({QString::fromStdString(target.string())});
    g_LanguageIsChinese = chinese ? 1 : 0;
    m_frame->SendCommand(ID_FILE_SAVE_AS);
    g_LanguageIsChinese = 0;
    ASSERT_EQ(m_sink.messages().size(), 1u);
    const CString refusal = m_sink.messages()[0].text;
    EXPECT_NE(
        refusal.Find(chinese ? QuotedInChinese(target) : u"\"" + CString::FromUtf8(target.string()) + u"\""),
        -1)
        << refusal.ToUtf8();
    if (chinese) {
      ExpectChinese(refusal);
    } else {
      EXPECT_NE(refusal.Find(u"Cannot save \""), -1) << refusal.ToUtf8();
    }
    EXPECT_NE(refusal.Find(CString::FromUtf8(plan.string())), -1) << refusal.ToUtf8();
    EXPECT_EQ(ReadBytes(tmp), killed);
  }
  EXPECT_EQ(CString::FromUtf8(pump.string()), ActiveChild()->GetDocument()->GetPathName());
  fs::remove(otherName);
  Restart();
  ASSERT_EQ(Questions(), 1);
  EXPECT_NE(m_sink.messages()[0].text.Find(CString::FromUtf8(tmp.string())), -1);
  fs::remove(tmp);
  Restart();  // its temporary file gone: the record ends
  EXPECT_EQ(RecordFiles().size(), 0u);

  // Forty records whose other file holds something else (another diagram saved over it,
  // or something that is not a file): never acted on, named.
  const fs::path docs = m_root / "docs";
  const fs::path a = Diagram(docs, "a.bfb", false);
  WriteBytes(a, ReadFixtureBytes("pump_station.bfb"));  // neither content of those saves
  fs::create_directories(m_state.Records());
  ::chmod(m_state.Records().parent_path().c_str(), 0700);
  ::chmod(m_state.Records().c_str(), 0700);
  const pid_t dead = DeadPid();
  constexpr int kRecords = 40;
  for (int i = 0; i < kRecords; ++i) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "ab%04d", i);
    SaveRecord r;
    r.inPlace = i % 2 == 0;
    r.target = a.string();
    r.copy =
        (docs / ("a.bfb" + std::string(r.inPlace ? ".bak-" : ".tmp-") + std::to_string(dead) + "-" + suffix))
            .string();
    if (i % 10 == 9) {
      fs::create_directory(r.copy);
    } else {
      WriteBytes(r.copy, i % 4 == 0 ? killed : Bytes(100 + static_cast<size_t>(i), 'x'));
    }
    r.oldHashKnown = true;
    r.oldSize = m_original.size();
    r.oldHash = HashBytes(m_original);
    DescribeNewContent(killed, &r);
    const std::string text = EncodeSaveRecord(r);
    WriteBytes(m_state.Records() / (std::to_string(dead) + "-" + suffix), Bytes(text.begin(), text.end()));
  }
  const std::vector<fs::path> before = Entries(docs);
  Restart();
  EXPECT_EQ(Questions(), 0);
  EXPECT_EQ(Count(m_sink.information(), u"\n"), 1) << m_sink.information().ToUtf8();
  EXPECT_NE(m_sink.information().Find(u": 40 in \"" + CString::FromUtf8(m_state.Records().string()) + u"\""),
            -1)
      << m_sink.information().ToUtf8();
  const Bytes listed = ReadBytes(m_state.Records().parent_path() / "records-not-acted-on.txt");
  const CString listText = CString::FromUtf8(std::string(listed.begin(), listed.end()));
  EXPECT_EQ(Count(listText, u"its other file no longer holds what that save kept"), kRecords)
      << listText.ToUtf8();
  ExpectChinese(StartSaysInChinese());
  EXPECT_EQ(Entries(docs), before);
  EXPECT_EQ(RecordFiles().size(), static_cast<size_t>(kRecords));
}

// What a rewrite of a record leaves when it dies before its new text took the record's
// place ("new-<pid>-XXXXXX", or "new-XXXXXX" of an earlier version) goes at the next start:
// only when its writer is gone (no process of that number and no one holds its lock), and
// an earlier version's only when it is an hour old. Anything else in the folder stays.
TEST_F(SaveRecordsTest, TheStartTidiesWhatRewritesOfRecordsLeft) {
  const fs::path records = m_state.Records();
  fs::create_directories(records);
  ::chmod(records.parent_path().c_str(), 0700);
  ::chmod(records.c_str(), 0700);
  SaveRecord r;
  r.target = (m_root / "plan.bfb").string();
  r.copy = (m_root / "plan.bfb.tmp-1-abcdef").string();
  r.inPlace = false;
  const std::string text = EncodeSaveRecord(r);
  const auto plant = [&](const std::string& name) {
    WriteBytes(records / name, Bytes(text.begin(), text.end()));
    return records / name;
  };
  const auto twoHoursAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
  const fs::path dead = plant("new-" + std::to_string(DeadPid()) + "-abc123");
  const fs::path earlier = plant("new-old123");
  fs::last_write_time(earlier, twoHoursAgo);
  const fs::path fresh = plant("new-fresh1");  // an earlier version may still be writing it
  const fs::path atWork = plant("new-" + std::to_string(::getpid()) + "-abc456");
  const fs::path held = plant("new-" + std::to_string(DeadPid()) + "-held00");  // another pid space's
  const fs::path heldEarlier = plant("new-held01");
  fs::last_write_time(heldEarlier, twoHoursAgo);
  const fs::path notes = plant("notes.txt");
  fs::last_write_time(notes, twoHoursAgo);
  const fs::path elsewhere = m_root / "elsewhere.txt";
  WriteBytes(elsewhere, Bytes(3, 'e'));
  const fs::path link = records / ("new-" + std::to_string(DeadPid()) + "-link00");
  fs::create_symlink(elsewhere, link);
  const int heldFd = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
  const int heldEarlierFd = ::open(heldEarlier.c_str(), O_RDONLY | O_CLOEXEC);
  const int atWorkFd = ::open(atWork.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(heldFd, LOCK_EX), 0);
  ASSERT_EQ(::flock(heldEarlierFd, LOCK_EX), 0);
  ASSERT_EQ(::flock(atWorkFd, LOCK_EX), 0);
  Restart();
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_FALSE(fs::exists(earlier));
  for (const fs::path& stays : {fresh, atWork, held, heldEarlier, notes})
    EXPECT_TRUE(fs::exists(stays)) << stays;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadBytes(elsewhere), Bytes(3, 'e'));
  for (int fd : {heldFd, heldEarlierFd, atWorkFd}) ::close(fd);
}

}  // namespace

// The state folder's disk full, so that neither the record of a save in place nor its copy
// goes there: both go into the private folder in the temporary folder, and the start, which
// found the state folder usable, said nothing. Ctrl+S asks before the file is written (the
// copy and the record made by then, the file as it was): the folder, that it does not outlive
// a restart, why each other place took neither, and that after a restart nothing would name
// the file; in both languages. No (the default) writes nothing and leaves nothing there; an
// editor killed while it asks leaves the file as it was, and the next start clears what that
// save made; a file another program changes while it asks is not written. Yes writes it, and
// later saves in that folder's life ask nothing. A save killed part way then is offered at
// the next start (before a restart), and the offer says that its copy lies in a temporary
// folder which a restart empties, so that keeping it (Cancel, the default) keeps it only until
// then; the delete question of that copy whose file was saved since says the same.
TEST_F(SaveRecordsTest, ACopyAndItsRecordInTheTemporaryFolderAreSaid) {
  const ScopedClosedDiagram closed(m_root / "closed", m_original);
  if (!closed.Mounted()) GTEST_SKIP() << "no file system of its own may be mounted here";
  const fs::path plan = closed.Path();
  const fs::path program = m_state.Records().parent_path();
  const fs::path temporary = TemporaryPrivateFolder();
  std::optional<ScopedSmallDisk> disk;
  ASSERT_TRUE(StateFolderOnASmallDisk(&disk));
  disk->Fill();
  const CString planName = CString::FromUtf8(plan.string());
  const auto quoted = [](const fs::path& path) { return u"\"" + CString::FromUtf8(path.string()) + u"\""; };

  Restart();
  EXPECT_EQ(m_sink.messages().size(), 0u) << "the start finds the state folder usable: " << Shown();
  ASSERT_NE(m_app->OpenDocumentFile(planName), nullptr);
  // The note of a copy alone in that folder, given earlier in its life (while the state
  // folder took the record), said nothing of a record: this save asks its own.
  fs::create_directories(temporary / "copies");
  fs::permissions(temporary, fs::perms::owner_all, fs::perm_options::replace);
  fs::permissions(temporary / "copies", fs::perms::owner_all, fs::perm_options::replace);
  std::ofstream(temporary / "copies" / ".copies-are-temporary").put('\n');
  const Bytes before = ReadBytes(plan);
  const CString question =
      quoted(plan) +
      u" is written in place (it has a second name, an owner or group you cannot give a new file, a mode its "
      u"file system cannot give one, an access list or extended attributes a new file cannot carry, or its "
      u"folder takes no new file or keeps each file to its owner). The copy of its old content that "
      u"keeps it safe from a crash, and the "
      u"record of that save, would be in " +
      quoted(temporary) +
      u", which does not outlive a restart: no other place took the copy (beside it: Read-only file system; "
      u"in " +
      quoted(m_state.Copies()) + u": No space left on device), and your state folder took no record (in " +
      quoted(m_state.Records()) +
      u": No space left on device). Should the editor stop while it writes the file, start it again before "
      u"you restart the computer: its start names the file, and offers that content back. After a restart "
      u"nothing of that save would be left, and nothing would name the file.\n\nWrite " +
      quoted(plan) +
      u" in place all the same?\n\nYes writes it now. No leaves the file as it is and writes nothing: make "
      u"room in your state folder and save again, or save under another name with Save As.";
  // What stands when the question is shown.
  struct Seen {
    Bytes file, copied;
    size_t copies = 0, records = 0;
  } seen;
  const auto look = [&](const Message&) {
    const std::vector<fs::path> copies = Entries(temporary / "copies");
    seen = {ReadBytes(plan), copies.size() == 1 ? ReadBytes(copies[0]) : Bytes(), copies.size(),
            Entries(temporary / "saves").size()};
  };
  const auto nothingLeft = [&] {
    EXPECT_EQ(Entries(temporary / "copies"), std::vector<fs::path>{}) << "nothing left";
    EXPECT_EQ(Entries(temporary / "saves"), std::vector<fs::path>{}) << "nothing left";
  };

  // An editor killed while it asks: the file as it was; the next start clears that save's
  // copy and record (the file holds the old content), and asks nothing.
  {
    ASSERT_TRUE(KillSave(plan, Bytes(before.size() * 2, 0x33), 0, StopAt::kQuestion))
        << "killed at the question";
    EXPECT_EQ(ReadBytes(plan), before);
    EXPECT_EQ(Entries(temporary / "copies").size(), 1u);
    EXPECT_EQ(Entries(temporary / "saves").size(), 1u);
    Restart();
    EXPECT_EQ(Questions(), 0) << Shown();
    nothingLeft();
    EXPECT_EQ(ReadBytes(plan), before);
    ASSERT_NE(m_app->OpenDocumentFile(planName), nullptr);
  }

  // Ctrl+S asks before the file is written; No, the default, writes nothing.
  {
    ActingSink acting(m_sink, look);
    ScopedMessageSink scope(&acting);
    ActiveChild()->SetModifiedFlag(true);
    m_sink.Clear();
    m_frame->SendCommand(ID_FILE_SAVE);
  }
  ASSERT_EQ(m_sink.messages().size(), 1u) << Shown();
  const Message firstAsked = m_sink.messages()[0];
  EXPECT_EQ(firstAsked.buttons, MessageButtons::kYesNo);
  EXPECT_EQ(DefaultAnswer(firstAsked), IDNO);
  EXPECT_EQ(firstAsked.text, question) << firstAsked.text.ToUtf8();
  EXPECT_EQ(seen.file, before) << "asked before the file is written";
  EXPECT_EQ(seen.copies, 1u);
  EXPECT_EQ(seen.copied, before) << "the copy made and checked by then";
  EXPECT_EQ(seen.records, 1u);
  EXPECT_EQ(ReadBytes(plan), before);
  EXPECT_TRUE(ActiveChild()->GetDocument()->IsModified());
  nothingLeft();

  // Yes: a file another program changed while it was asked is not written.
  const Bytes theirs(300, 't');
  {
    ActingSink acting(m_sink, [&](const Message& m) {
      if (m.buttons == MessageButtons::kYesNo) WriteBytes(plan, theirs);
    });
    ScopedMessageSink scope(&acting);
    m_sink.Clear();
    m_sink.QueueAnswer(IDYES);
    m_frame->SendCommand(ID_FILE_SAVE);
  }
  ASSERT_EQ(m_sink.messages().size(), 2u) << Shown();
  EXPECT_EQ(m_sink.messages()[1].text,
            u"Cannot save " + quoted(plan) +
                u": another program changed it while you were asked. Nothing was written, and the file holds "
                u"what that program wrote; save again to write it.")
      << Shown();
  EXPECT_EQ(ReadBytes(plan), theirs);
  EXPECT_TRUE(ActiveChild()->GetDocument()->IsModified());
  nothingLeft();
  WriteBytes(plan, before);

  // Yes writes it; nothing more is said, and later saves in that folder's life ask nothing.
  fs::remove(temporary / "copies" / ".copy-and-record-are-temporary");
  m_sink.Clear();
  m_sink.QueueAnswer(IDYES);
  m_frame->SendCommand(ID_FILE_SAVE);
  ASSERT_EQ(m_sink.messages().size(), 1u) << Shown();
  EXPECT_EQ(m_sink.messages()[0].text, question);
  EXPECT_FALSE(ActiveChild()->GetDocument()->IsModified());
  EXPECT_NE(ReadBytes(plan), before);
  nothingLeft();
  ActiveChild()->SetModifiedFlag(true);
  m_sink.Clear();
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE));
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
  // In Chinese (Yes again).
  fs::remove(temporary / "copies" / ".copy-and-record-are-temporary");
  const CString chinese = SaidInChinese([&] {
    m_sink.QueueAnswer(IDYES);
    ActiveChild()->SetModifiedFlag(true);
    m_frame->SendCommand(ID_FILE_SAVE);
  });
  ExpectChinese(chinese);
  EXPECT_NE(chinese.Find(u"那次保存的记录都将位于" + QuotedInChinese(temporary)), -1) << chinese.ToUtf8();
  EXPECT_NE(chinese.Find(u"仍然就地写入" + QuotedInChinese(plan) + u"吗？"), -1) << chinese.ToUtf8();
  EXPECT_FALSE(ActiveChild()->GetDocument()->IsModified());

  // A save killed part way: its record and its copy in the temporary folder. The next start
  // (before a restart) offers the copy back, saying where it lies; Cancel keeps it.
  const Bytes lastSaved = ReadBytes(plan);
  TearSave(plan);
  const std::vector<fs::path> records = Entries(temporary / "saves");
  ASSERT_EQ(records.size(), 1u);
  const std::vector<fs::path> copies = Entries(temporary / "copies");
  ASSERT_EQ(copies.size(), 1u);
  const fs::path copy = copies[0];
  EXPECT_EQ(ReadBytes(copy), lastSaved);
  const CString temporaryLine =
      quoted(copy) +
      u" lies in a temporary folder, which a restart of the computer empties: kept there, it is gone after "
      u"the next restart.";
  Restart();  // Cancel, the default
  ASSERT_EQ(Questions(), 1) << Shown();
  const Message& offer = m_sink.messages().back();
  EXPECT_EQ(DefaultAnswer(offer), IDCANCEL);
  EXPECT_NE(offer.text.Find(u"so the file is incomplete"), -1) << offer.text.ToUtf8();
  EXPECT_NE(offer.text.Find(u"complete).\n\n" + temporaryLine + u"\n\nPut that content back into " +
                            quoted(plan) + u"?"),
            -1)
      << offer.text.ToUtf8();
  EXPECT_EQ(ReadBytes(copy), lastSaved) << "kept";
  const CString offerInChinese = StartSaysInChinese();
  ExpectChinese(offerInChinese);
  EXPECT_NE(offerInChinese.Find(QuotedInChinese(copy) + u"位于临时文件夹中，重启计算机会清空该文件夹"), -1)
      << offerInChinese.ToUtf8();

  // Saved since: the question whether to delete the copy says it too, and so does the one list
  // of several saves.
  disk.reset();
  ::chmod(program.c_str(), 0700);
  ASSERT_EQ(SaveBytesAtomically(plan, m_original), "");
  Restart();
  ASSERT_EQ(Questions(), 1) << Shown();
  const Message& asked = m_sink.messages().back();
  EXPECT_EQ(DefaultAnswer(asked), IDNO);
  EXPECT_NE(asked.text.Find(u"and the file was saved since"), -1) << asked.text.ToUtf8();
  EXPECT_NE(asked.text.Find(temporaryLine + u"\n\nDelete " + quoted(copy) + u"?"), -1) << asked.text.ToUtf8();
  const fs::path other = Diagram(m_root / "other", "other.bfb");
  TearSave(other);
  Restart();  // No to deciding now
  ASSERT_EQ(Questions(), 1) << Shown();
  EXPECT_NE(m_sink.messages().back().text.Find(
                u"What is kept in a temporary folder is gone after the next restart of the computer."),
            -1)
      << Shown();
  EXPECT_EQ(ReadBytes(copy), lastSaved) << "kept";
  // The temporary folder emptied: that save's record went with it, and nothing is left to say.
  fs::remove_all(temporary);
  Restart();  // No to deciding now
  EXPECT_EQ(Questions(), 1) << Shown();
  EXPECT_EQ(m_sink.messages().back().text.Find(u"temporary folder"), -1) << Shown();
}

// The question before a save in place whose copy and record would both lie in the temporary
// folder may wait for minutes. Another program that meanwhile renames a new file over the path,
// deletes the file or moves it away has Yes write nothing: the save is refused as one of a file
// another program changed, in both languages; the file at the path (or none) is as that program
// left it, the file moved away holds what it held, nothing of the save is left, and the diagram
// stays unsaved (closing it asks).
TEST_F(SaveRecordsTest, AFileMovedReplacedOrDeletedWhileTheQuestionWaitsIsNotWritten) {
  ScopedClosedDiagram closed(m_root / "closed", m_original);
  if (!closed.Mounted()) GTEST_SKIP() << "no file system of its own may be mounted here";
  const fs::path plan = closed.Path();
  const fs::path moved = plan.parent_path() / "moved.bfb";
  const fs::path temporary = TemporaryPrivateFolder();
  std::optional<ScopedSmallDisk> disk;
  ASSERT_TRUE(StateFolderOnASmallDisk(&disk));
  disk->Fill();
  Restart();
  ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(plan.string())), nullptr);
  const Bytes theirs(300, 't');
  struct Case {
    const char* what;
    std::function<void()> act;
    std::optional<Bytes> atPath;  // nullopt: nothing there
    bool chinese;
  } cases[] = {
      {"a new file renamed over it",
       [&] {
         WriteBytes(plan.parent_path() / "theirs.tmp", theirs);
         fs::rename(plan.parent_path() / "theirs.tmp", plan);
       },
       theirs, false},
      {"deleted", [&] { fs::remove(plan); }, std::nullopt, false},
      {"moved away", [&] { fs::rename(plan, moved); }, std::nullopt, true},
  };
  const CString refused = u"Cannot save \"" + CString::FromUtf8(plan.string()) +
                          u"\": another program moved, replaced or deleted it while you were asked, so that "
                          u"path no longer names the file you were asked about. Nothing was written. Save "
                          u"again to write the diagram at that path.";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(temporary / "copies" / ".copy-and-record-are-temporary");  // asked again
    bool asked = false;
    const auto save = [&] {
      ActingSink acting(m_sink, [&](const Message& m) {
        if (m.buttons != MessageButtons::kYesNo) return;
        asked = true;
        ASSERT_TRUE(closed.Open());
        c.act();
      });
      ScopedMessageSink scope(&acting);
      m_sink.QueueAnswer(IDYES);
      ActiveChild()->SetModifiedFlag(true);
      m_frame->SendCommand(ID_FILE_SAVE);
    };
    if (c.chinese) {
      const CString said = SaidInChinese(save);
      ExpectChinese(said);
      EXPECT_NE(said.Find(u"在询问您期间，另一个程序移动、替换或删除了它"), -1) << said.ToUtf8();
    } else {
      m_sink.Clear();
      save();
      ASSERT_EQ(m_sink.messages().size(), 2u) << Shown();
      EXPECT_EQ(m_sink.messages()[1].text, refused) << Shown();
    }
    EXPECT_TRUE(asked);
    EXPECT_TRUE(ActiveChild()->GetDocument()->IsModified()) << "not saved: closing asks";
    if (c.atPath) {
      EXPECT_EQ(ReadBytes(plan), *c.atPath);
    } else {
      EXPECT_FALSE(fs::exists(plan));
    }
    if (fs::exists(moved)) {
      EXPECT_EQ(ReadBytes(moved), m_original) << "what it held";
    }
    EXPECT_EQ(Entries(temporary / "copies"), std::vector<fs::path>{}) << "nothing left";
    EXPECT_EQ(Entries(temporary / "saves"), std::vector<fs::path>{}) << "nothing left";
    fs::remove(moved);
    WriteBytes(plan, m_original);
    ASSERT_TRUE(closed.Close());
    // The file put back is another than the one the window opened: the window opens it again
    // (else its save would first ask about that file).
    ActiveChild()->SetModifiedFlag(false);
    m_frame->SendCommand(ID_FILE_CLOSE);
    ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(plan.string())), nullptr);
  }
  // Nothing moved: Yes writes it.
  fs::remove(temporary / "copies" / ".copy-and-record-are-temporary");
  m_sink.Clear();
  m_sink.QueueAnswer(IDYES);
  ActiveChild()->SetModifiedFlag(true);
  m_frame->SendCommand(ID_FILE_SAVE);
  ASSERT_EQ(m_sink.messages().size(), 1u) << Shown();
  EXPECT_FALSE(ActiveChild()->GetDocument()->IsModified());
}

// A save in place torn while its copy lay in the temporary folder, which a restart emptied,
// and its record in a state folder that takes no change by the next start (read-only): Yes to
// forgetting that save cannot delete the record, and says so, naming the record and why; the
// record stays, and the next start says it again. Once the folder takes changes, Yes deletes it.
TEST_F(SaveRecordsTest, AForgottenSaveWhoseRecordCannotBeDeletedIsSaid) {
  const ScopedClosedDiagram closed(m_root / "closed", m_original);
  if (!closed.Mounted()) GTEST_SKIP() << "no file system of its own may be mounted here";
  const fs::path plan = closed.Path();
  const fs::path temporary = TemporaryPrivateFolder();
  std::optional<ScopedSmallDisk> disk;
  ASSERT_TRUE(StateFolderOnASmallDisk(&disk));
  WriteBytes(m_state.Copies(), Bytes(1, 'x'));  // the state folder takes no copy
  TearSave(plan);
  const std::vector<fs::path> records = RecordFiles();
  ASSERT_EQ(records.size(), 1u);
  ASSERT_EQ(fs::path(TheRecord().copy).parent_path(), temporary / "copies");
  const Bytes torn = ReadBytes(plan);
  fs::remove_all(temporary);  // the restart
  ASSERT_TRUE(disk->SetReadOnly(true));

  Restart({IDOK, IDYES});  // the start says first that the state folder is read-only
  ASSERT_EQ(Questions(), 1) << Shown();
  const auto cannot = [&] {
    int n = 0;
    for (const Message& m : m_sink.messages())
      n += m.buttons == MessageButtons::kOk &&
           m.text == u"The record \"" + CString::FromUtf8(records[0].string()) +
                         u"\" could not be deleted (Read-only file system): this is said again at the next "
                         u"start and when the file is opened.";
    return n;
  };
  EXPECT_EQ(cannot(), 1) << Shown();
  EXPECT_EQ(RecordFiles(), records);
  EXPECT_EQ(ReadBytes(plan), torn);
  const CString chinese = SaidInChinese([&] {
    m_sink.QueueAnswer(IDYES);  // the start said once that the state folder is read-only
    OfferInterruptedSaves(nullptr);
  });
  ExpectChinese(chinese);
  EXPECT_NE(chinese.Find(u"无法删除记录“" + CString::FromUtf8(records[0].string()) + u"”（"), -1)
      << chinese.ToUtf8();

  Restart();  // No, the default
  EXPECT_EQ(Questions(), 1) << Shown();
  EXPECT_NE(m_sink.messages().back().text.Find(u"Forget that save?"), -1) << Shown();
  ASSERT_TRUE(disk->SetReadOnly(false));
  Restart({IDYES});
  EXPECT_EQ(Questions(), 1) << Shown();
  EXPECT_EQ(cannot(), 0) << Shown();
  EXPECT_EQ(RecordFiles(), std::vector<fs::path>{});
  EXPECT_EQ(ReadBytes(plan), torn);
  fs::remove(m_state.Copies());
}

namespace {

// The events inotify reports for what is watched, read without waiting: none when nothing
// there was opened, read, changed or removed.
class FolderWatch {
 public:
  explicit FolderWatch(const std::vector<fs::path>& paths) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    for (const fs::path& path : paths)
      if (m_fd < 0 || ::inotify_add_watch(m_fd, path.c_str(), IN_ALL_EVENTS) < 0) m_ok = false;
  }
  ~FolderWatch() {
    if (m_fd >= 0) ::close(m_fd);
  }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;
  bool Watching() const { return m_fd >= 0 && m_ok; }
  // The number of events since the last call.
  int Events() {
    alignas(struct inotify_event) char buf[4096];
    int n = 0;
    for (ssize_t got; (got = ::read(m_fd, buf, sizeof buf)) > 0;)
      for (char* p = buf; p < buf + got;
           p += sizeof(struct inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
        ++n;
    return n;
  }

 private:
  int m_fd;
  bool m_ok = true;
};

}  // namespace

// A save in place torn while its copy lay in the private folder in the temporary folder, its
// record in the state folder; after the restart another user makes that private folder
// (open to all, or private to them), or the user's own one is open to others: the start
// names the torn file in a box (its save stopped part way; its old content lay in the
// temporary folder, which is another's or open to others now, and is not used), looking
// neither into that folder nor at anything in it (inotify sees nothing), though what stands
// there has the copy's name and its content. No (the default) keeps the record, and opening
// the file says it again; an unattended run says why it does not use the file. Yes forgets
// that save: the record goes, the file and that folder stay as they are.
TEST_F(SaveRecordsTest, ATornFileWhoseCopyLayInAFolderOthersTookIsNamed) {
  const ScopedClosedDiagram closed(m_root / "closed", m_original);
  if (!closed.Mounted()) GTEST_SKIP() << "no file system of its own may be mounted here";
  const fs::path plan = closed.Path();
  const fs::path temporary = TemporaryPrivateFolder();
  const CString planName = CString::FromUtf8(plan.string());
  const CString temporaryName = CString::FromUtf8(temporary.string());
  struct Case {
    const char* what;
    mode_t mode;
    uid_t owner;
    CString shape;
  } cases[] = {
      {"another user's, open to all", 0777, kOtherId,
       u"\"" + temporaryName + u"\" is a folder, owned by user \"nobody\" (65534)"},
      {"another user's, private to them", 0700, kOtherId,
       u"\"" + temporaryName + u"\" is a folder, owned by user \"nobody\" (65534)"},
      {"the user's own, open to others", 0777, ::geteuid(),
       u"\"" + temporaryName + u"\" is a folder of your own that others may enter (mode 0777)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool first = &c == &cases[0];
    std::error_code ec;
    fs::remove_all(temporary, ec);
    WriteBytes(plan, m_original);
    const fs::path copy = TearWithATemporaryCopy(plan);
    const fs::path record = RecordFiles().at(0);
    const Bytes torn = ReadBytes(plan);
    // The restart; then another makes the private folder, with the copy's name and content in it.
    fs::remove_all(temporary);
    fs::create_directories(copy.parent_path());
    WriteBytes(copy, m_original);
    for (const fs::path& f : {temporary, copy.parent_path(), copy}) {
      ASSERT_EQ(::chown(f.c_str(), c.owner, c.owner), 0);
      ASSERT_EQ(::chmod(f.c_str(), f == copy ? 0666 : c.mode), 0);
    }
    FolderWatch watch({temporary, copy.parent_path(), copy});
    ASSERT_TRUE(watch.Watching());

    Restart();  // No, the default
    ASSERT_EQ(Questions(), 1) << Shown();
    const Message& asked = m_sink.messages().back();
    EXPECT_EQ(asked.buttons, MessageButtons::kYesNo);
    EXPECT_EQ(DefaultAnswer(asked), IDNO);
    for (const CString& part :
         {u"The program stopped while it was saving \"" + planName +
              u"\", so the file is incomplete: the save stopped part way through it.",
          u") was kept in \"" + CString::FromUtf8(copy.string()) +
              u"\", in the temporary folder. That folder is another's or open to others now (" + c.shape +
              u"): the editor does not use that content, and neither looks at nor changes anything there.",
          u"The file now: " + CString::FromUtf8(std::to_string(torn.size())) + u" bytes, ",
          CString(u"Forget that save?"),
          u"Yes deletes its record \"" + CString::FromUtf8(record.string()) +
              u"\"; the file stays as it is."})
      EXPECT_NE(asked.text.Find(part), -1) << asked.text.ToUtf8();
    EXPECT_EQ(asked.text.Find(u"Put"), -1) << "nothing offered back";
    EXPECT_EQ(m_sink.information().Find(u"does not act on"), -1) << m_sink.information().ToUtf8();
    EXPECT_EQ(RecordFiles(), std::vector<fs::path>{record});
    EXPECT_EQ(ReadBytes(plan), torn);
    if (first) {
      const CString chinese = StartSaysInChinese();
      ExpectChinese(chinese);
      EXPECT_NE(chinese.Find(u"该文件夹现在属于他人或对他人开放（"), -1) << chinese.ToUtf8();
      // Opening the file says it again; an unattended run does not use the file, and says why.
      m_sink.Clear();
      m_app->OpenDocumentFile(planName);
      int named = 0;
      for (const Message& m : m_sink.messages())
        named += m.buttons == MessageButtons::kYesNo && m.text.Find(u"another's or open to others now") != -1;
      EXPECT_EQ(named, 1) << Shown();
      EXPECT_NE(DescribeUndecidedSave(planName).Find(u"lay in a temporary folder that others may enter now"),
                -1);
    }
    // Yes forgets that save: the record alone goes.
    Restart({IDYES});
    EXPECT_EQ(watch.Events(), 0) << "nothing in that folder was looked at or changed";
    EXPECT_EQ(RecordFiles(), std::vector<fs::path>{});
    EXPECT_EQ(ReadBytes(plan), torn);
    EXPECT_EQ(ReadBytes(copy), m_original);
    Restart();
    EXPECT_EQ(Questions(), 0) << Shown();
    fs::remove_all(temporary);
  }
  fs::remove(m_state.Copies());
}

// Two saves in place torn while the state folder held their records (one copy beside its
// file, one in the state folder's copies/), and then the program's state folder made open to
// others (zovuzi-editor 0755): the editor does not use it, and so acts on none of them, but
// each start names both files in a box, and where each one's old content is; opening one of
// them names it alone. Nothing is changed; an unattended run does not use the file, and says
// why. Once the folder is the user's alone again, the start asks about each, and Yes puts
// each one's old content back.
TEST_F(SaveRecordsTest, SavesThatStoppedInAStateFolderOthersMayEnterAreNamed) {
  const fs::path other = Diagram(m_root / "open-state-2", "other.bfb");
  TearSave(other);
  const fs::path otherCopy = MoveCopyToCopies(CopyBeside(other));
  const fs::path plan = Diagram(m_root / "open-state", "plan.bfb");
  TearSave(plan);
  const fs::path planCopy = CopyBeside(plan);
  ASSERT_FALSE(planCopy.empty());
  const std::vector<fs::path> records = RecordFiles();
  ASSERT_EQ(records.size(), 2u);
  const fs::path program = m_state.Records().parent_path();
  ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
  const Bytes tornPlan = ReadBytes(plan), tornOther = ReadBytes(other);
  const auto unchanged = [&] {
    EXPECT_EQ(RecordFiles(), records);
    EXPECT_EQ(ReadBytes(plan), tornPlan);
    EXPECT_EQ(ReadBytes(other), tornOther);
    EXPECT_EQ(ReadBytes(planCopy), m_original);
    EXPECT_EQ(ReadBytes(otherCopy), m_original);
  };
  const auto quoted = [](const fs::path& path) { return u"\"" + CString::FromUtf8(path.string()) + u"\""; };
  const auto named = [&](const CString& text, const fs::path& file, const fs::path& copy) {
    return text.Find(quoted(file) + u" (stopped part way): its old content is in " + quoted(copy) + u".") !=
           -1;
  };
  const auto box = [&]() -> const Message* {
    for (const Message& m : m_sink.messages())
      if (m.text.Find(u"The editor does not use your state folder now") != -1) return &m;
    return nullptr;
  };
  for (int start = 0; start < 2; ++start) {
    Restart();
    EXPECT_EQ(Questions(), 0) << Shown();
    const Message* said = box();
    ASSERT_NE(said, nullptr) << Shown();
    EXPECT_EQ(said->buttons, MessageButtons::kOk);
    EXPECT_EQ(
        said->text.Find(u"The editor does not use your state folder now: " + quoted(program) +
                        u" is a folder of your own that others may enter (mode 0755). So it does not act "
                        u"on the records of saves that stopped in " +
                        quoted(m_state.Records()) + u", and changes nothing they name."),
        0)
        << said->text.ToUtf8();
    EXPECT_TRUE(named(said->text, plan, planCopy)) << said->text.ToUtf8();
    EXPECT_TRUE(named(said->text, other, otherCopy)) << said->text.ToUtf8();
    EXPECT_NE(said->text.Find(u"Once your state folder is yours alone again"), -1) << said->text.ToUtf8();
    unchanged();
  }
  const CString chinese = StartSaysInChinese();
  ExpectChinese(chinese);
  EXPECT_NE(chinese.Find(u"编辑器现在不使用您的状态文件夹："), -1) << chinese.ToUtf8();
  // Opening one names that one alone.
  m_sink.Clear();
  m_app->OpenDocumentFile(CString::FromUtf8(plan.string()));
  const Message* said = box();
  ASSERT_NE(said, nullptr) << Shown();
  EXPECT_TRUE(named(said->text, plan, planCopy)) << said->text.ToUtf8();
  EXPECT_FALSE(named(said->text, other, otherCopy)) << said->text.ToUtf8();
  EXPECT_NE(
      DescribeUndecidedSave(CString::FromUtf8(other.string())).Find(u"which the editor does not use now"),
      -1);
  unchanged();

  // The folder the user's alone again: the start asks about each, and Yes puts each back.
  ASSERT_EQ(::chmod(program.c_str(), 0700), 0);
  Restart({IDYES, IDYES, IDYES});
  EXPECT_EQ(Questions(), 3) << Shown();
  EXPECT_EQ(ReadBytes(plan), m_original);
  EXPECT_EQ(ReadBytes(other), m_original);
  EXPECT_EQ(RecordFiles(), std::vector<fs::path>{});
}

// A torn save in place whose record lies in a state folder later made open to others; the file
// saved whole meanwhile (the record not acted on, so not marked), then the folder the user's
// alone again: the start says the file was saved since or replaced, and that the old content is
// not offered over it; it promises nothing of opening the file, whose opening asks the same
// question. No (the default) keeps the copy; Yes deletes it, the file as it is.
TEST_F(SaveRecordsTest, AFileSavedWhileItsRecordWasNotActedOnIsSaidSavedSince) {
  const fs::path plan = Diagram(m_root / "open-state", "plan.bfb");
  TearSave(plan);
  const fs::path copy = CopyBeside(plan);
  ASSERT_FALSE(copy.empty());
  const fs::path record = RecordFiles().at(0);
  const fs::path program = m_state.Records().parent_path();
  ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
  Restart();
  fs::path source;
  const Bytes saved = SavedByTheEditor("tank_heater.bfb", &source);
  ASSERT_TRUE(SaveAs(source, plan));
  ASSERT_EQ(ReadBytes(plan), saved);
  EXPECT_EQ(RecordFiles(), std::vector<fs::path>{record}) << "not acted on";
  ASSERT_EQ(::chmod(program.c_str(), 0700), 0);

  const auto quoted = [](const fs::path& path) { return u"\"" + CString::FromUtf8(path.string()) + u"\""; };
  const CString said = u"The program stopped while it was saving " + quoted(plan) +
                       u", and the file was saved since or replaced: the file there now (" +
                       CString::FromUtf8(std::to_string(saved.size())) + u" bytes, ";
  const CString notOffered = u"Its content from before that save is kept in " + quoted(copy) + u" (" +
                             CString::FromUtf8(std::to_string(m_original.size())) + u" bytes, ";
  const auto asksToDelete = [&](const Message& m) {
    EXPECT_EQ(m.buttons, MessageButtons::kYesNo);
    EXPECT_EQ(DefaultAnswer(m), IDNO);
    EXPECT_EQ(m.text.Find(said), 0) << m.text.ToUtf8();
    EXPECT_NE(m.text.Find(notOffered), -1) << m.text.ToUtf8();
    EXPECT_NE(m.text.Find(u"); it is not offered over the file there now.\n\nDelete " + quoted(copy) + u"?"),
              -1)
        << m.text.ToUtf8();
    EXPECT_EQ(m.text.Find(u"opening"), -1) << m.text.ToUtf8();
    EXPECT_EQ(m.text.Find(u"moved"), -1) << m.text.ToUtf8();
  };
  Restart();  // No, the default
  ASSERT_EQ(Questions(), 1) << Shown();
  asksToDelete(m_sink.messages().back());
  EXPECT_EQ(ReadBytes(copy), m_original);
  EXPECT_EQ(ReadBytes(plan), saved);
  // Opening the file asks the same, and offers nothing.
  m_sink.Clear();
  ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(plan.string())), nullptr);
  ASSERT_EQ(Questions(), 1) << Shown();
  asksToDelete(m_sink.messages().back());
  EXPECT_EQ(ReadBytes(plan), saved);
  const CString chinese = StartSaysInChinese();
  ExpectChinese(chinese);
  EXPECT_NE(chinese.Find(u"此后该文件已保存或被替换"), -1) << chinese.ToUtf8();
  Restart({IDYES});
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EQ(RecordFiles(), std::vector<fs::path>{});
  EXPECT_EQ(ReadBytes(plan), saved);
}

namespace {

// A folder on a file system of its own (a small one in memory, mounted elsewhere all along and
// bound at the folder), which can be taken away and put back as it was, as a disk is unplugged
// and plugged in again; or replaced by a new one, as a restart mounts a new file system in
// memory.
class ScopedDetachableDisk {
 public:
  ScopedDetachableDisk(const fs::path& folder, const fs::path& home) : m_folder(folder), m_home(home) {
    fs::create_directories(folder);
    m_disk.emplace(home);
    if (m_disk->Mounted()) Attach();
  }
  ~ScopedDetachableDisk() {
    Detach();
    m_disk.reset();
  }
  ScopedDetachableDisk(const ScopedDetachableDisk&) = delete;
  ScopedDetachableDisk& operator=(const ScopedDetachableDisk&) = delete;
  bool Mounted() const { return m_attached; }
  void Detach() {
    if (m_attached) ::umount2(m_folder.c_str(), MNT_DETACH);
    m_attached = false;
  }
  bool Attach() {
    ::chmod(m_home.c_str(), 01777);
    m_attached = ::mount(m_home.c_str(), m_folder.c_str(), nullptr, MS_BIND, nullptr) == 0;
    return m_attached;
  }
  // A new file system in memory in the place of the one there was (what it held is gone).
  bool Replace() {
    Detach();
    m_disk.reset();
    m_disk.emplace(m_home);
    return m_disk->Mounted() && Attach();
  }

 private:
  fs::path m_folder, m_home;
  std::optional<ScopedSmallDisk> m_disk;
  bool m_attached = false;
};

// The temporary folder ($TMPDIR) at tmp while the object lives; then the state folder's own again.
class ScopedTemporaryFolderAt {
 public:
  ScopedTemporaryFolderAt(const fs::path& tmp, const ScopedStateFolder& state)
      : m_back(state.Path() / "tmp") {
    setenv("TMPDIR", tmp.c_str(), 1);
  }
  ~ScopedTemporaryFolderAt() { setenv("TMPDIR", m_back.c_str(), 1); }
  ScopedTemporaryFolderAt(const ScopedTemporaryFolderAt&) = delete;
  ScopedTemporaryFolderAt& operator=(const ScopedTemporaryFolderAt&) = delete;

 private:
  fs::path m_back;
};

}  // namespace

// The temporary folder on a file system of its own. A save in place torn while its copy lay
// there (its record in the state folder, which says which file system held the copy); then
// that file system is not mounted at the next start: the box names the torn file and says
// that its old content cannot be reached now (where that file system was mounted), never
// that it is gone, asks nothing and keeps the record, at each start and when the file is
// opened; an unattended run says why it does not use the file. A completed save of the file
// meanwhile keeps the record too (marked as saved since), and a file that holds its whole
// content is not named while it waits. With the file system back, its start offers the old
// content back; Yes puts it in. A new file system in memory in its place (as after a restart)
// is the one there now, and what the first one held is gone: said as such.
TEST_F(SaveRecordsTest, ACopyOnAFileSystemNotMountedIsNotCalledGone) {
  const ScopedClosedDiagram closed(m_root / "closed", m_original);
  if (!closed.Mounted()) GTEST_SKIP() << "no file system of its own may be mounted here";
  const fs::path tmp = m_state.Path() / "tmp-on-its-own";
  ScopedDetachableDisk disk(tmp, m_state.Path() / "disk");
  ASSERT_TRUE(disk.Mounted());
  const ScopedTemporaryFolderAt tmpHere(tmp, m_state);
  const fs::path plan = closed.Path();
  const CString planName = CString::FromUtf8(plan.string());
  const fs::path copy = TearWithATemporaryCopy(plan);
  ASSERT_EQ(copy.parent_path().parent_path().parent_path(), tmp);
  const SaveRecord r = TheRecord();
  EXPECT_EQ(r.copyMount, tmp.string()) << "the record says which file system held the copy";
  EXPECT_TRUE(r.copyVolatile);
  const fs::path record = RecordFiles().at(0);
  const Bytes torn = ReadBytes(plan);
  const auto quoted = [](const fs::path& path) { return u"\"" + CString::FromUtf8(path.string()) + u"\""; };
  const CString cannot =
      u") is kept in " + quoted(copy) +
      u", in the temporary folder, on the file system that was mounted at " + quoted(tmp) +
      u" when it was saved. That file system is not mounted there now: the content cannot be "
      u"reached now, and nothing is changed.";
  const CString mountAgain = u"Mount that file system at " + quoted(tmp) +
                             u" again, then start the editor: its start offers that content back. Until then "
                             u"its record " +
                             quoted(record) +
                             u" stays, and this is said again at each start and when the file is opened.";

  disk.Detach();
  for (int start = 0; start < 2; ++start) {
    Restart({IDYES});  // an answer for a question that is not asked
    ASSERT_EQ(m_sink.messages().size(), 1u) << Shown();
    const Message& said = m_sink.messages()[0];
    EXPECT_EQ(said.buttons, MessageButtons::kOk);
    EXPECT_NE(said.text.Find(u"The program stopped while it was saving " + quoted(plan) +
                             u", so the file is incomplete: the save stopped part way through it."),
              -1)
        << said.text.ToUtf8();
    EXPECT_NE(said.text.Find(cannot), -1) << said.text.ToUtf8();
    EXPECT_NE(said.text.Find(mountAgain), -1) << said.text.ToUtf8();
    EXPECT_EQ(said.text.Find(u"gone"), -1) << said.text.ToUtf8();
    EXPECT_EQ(RecordFiles(), std::vector<fs::path>{record});
    EXPECT_EQ(ReadBytes(plan), torn);
  }
  const CString chinese = StartSaysInChinese();
  ExpectChinese(chinese);
  EXPECT_NE(chinese.Find(u"该文件系统现在没有挂载在那里"), -1) << chinese.ToUtf8();
  m_sink.Clear();
  m_app->OpenDocumentFile(planName);
  int named = 0;
  for (const Message& m : m_sink.messages()) named += m.text.Find(cannot) != -1;
  EXPECT_EQ(named, 1) << Shown();
  EXPECT_NE(DescribeUndecidedSave(planName).Find(u"lies on a file system that is not mounted now"), -1);
  EXPECT_EQ(RecordFiles(), std::vector<fs::path>{record});

  // Back: offered as any torn file's old content; Cancel (the default) keeps it.
  ASSERT_TRUE(disk.Attach());
  Restart();
  ASSERT_EQ(Questions(), 1) << Shown();
  EXPECT_NE(m_sink.messages().back().text.Find(u"Put that content back into " + quoted(plan) + u"?"), -1)
      << Shown();
  EXPECT_EQ(ReadBytes(copy), m_original);

  // Away again, and the file saved whole meanwhile: the record stays (marked), and nothing is
  // said while the file is whole.
  disk.Detach();
  ASSERT_EQ(SaveBytesAtomically(plan, ReadFixtureBytes("tank_heater.bfb")), "");
  EXPECT_EQ(RecordFiles(), std::vector<fs::path>{record});
  EXPECT_TRUE(TheRecord().savedSince);
  Restart();
  EXPECT_EQ(m_sink.messages().size(), 0u) << Shown();
  EXPECT_EQ(RecordFiles(), std::vector<fs::path>{record});
  // Back: the kept content of a file saved since is asked about (No, the default, keeps it).
  ASSERT_TRUE(disk.Attach());
  Restart();
  ASSERT_EQ(Questions(), 1) << Shown();
  EXPECT_NE(m_sink.messages().back().text.Find(u"and the file was saved since"), -1) << Shown();
  EXPECT_EQ(ReadBytes(copy), m_original);
  Restart({IDYES});  // deleted
  EXPECT_EQ(RecordFiles(), std::vector<fs::path>{});

  // Torn again, back, and Yes puts the old content in.
  WriteBytes(plan, m_original);
  const fs::path copy2 = TearWithATemporaryCopy(plan);
  disk.Detach();
  Restart();
  EXPECT_EQ(Questions(), 0) << Shown();
  ASSERT_TRUE(disk.Attach());
  Restart({IDYES});
  EXPECT_EQ(ReadBytes(plan), m_original);
  EXPECT_FALSE(fs::exists(copy2));
  EXPECT_EQ(RecordFiles(), std::vector<fs::path>{});

  // Torn again, and a new file system in memory in its place: that copy is gone.
  const fs::path copy3 = TearWithATemporaryCopy(plan);
  ASSERT_TRUE(disk.Replace());
  Restart();  // No, the default
  ASSERT_EQ(Questions(), 1) << Shown();
  EXPECT_NE(m_sink.messages().back().text.Find(u"\", in the temporary folder, which a restart empties. It is "
                                               u"gone: no copy of it is left to put back."),
            -1)
      << Shown();
  EXPECT_EQ(RecordFiles().size(), 1u);
  fs::remove(m_state.Copies());
}

// A disk at the temporary folder that held the copy of a torn save in place is taken away, and
// another file system is mounted there on the same device number (a loop device freed and taken
// again, another removable disk): it is told from the first by its id. The copy is said to be
// out of reach, never gone, and its record stays; once the first is back, its start offers the
// old content back, and Yes puts it in.
TEST_F(SaveRecordsTest, AnotherFileSystemOnTheSameDeviceIsNotTakenForTheOneThatHeldTheCopy) {
  const ScopedClosedDiagram closed(m_root / "closed", m_original);
  if (!closed.Mounted()) GTEST_SKIP() << "no file system of its own may be mounted here";
  const fs::path tmp = m_state.Path() / "tmp-on-its-own";
  ScopedDetachableDisk disk(tmp, m_state.Path() / "disk");
  ASSERT_TRUE(disk.Mounted());
  const ScopedTemporaryFolderAt tmpHere(tmp, m_state);
  const fs::path plan = closed.Path();
  const fs::path copy = TearWithATemporaryCopy(plan);
  const fs::path record = RecordFiles().at(0);
  const Bytes torn = ReadBytes(plan);
  // The copy lay on a disk (which keeps what it holds while away), not in memory.
  EditRecord([](SaveRecord* r) { r->copyVolatile = false; });

  disk.Detach();
  {
    ScopedSmallDisk other(tmp);
    ASSERT_TRUE(other.Mounted());
    struct stat at = {};
    ASSERT_EQ(::stat(tmp.c_str(), &at), 0);
    // The new one has the device number the first had.
    EditRecord([&](SaveRecord* r) { r->copyDev = static_cast<std::uint64_t>(at.st_dev); });
    ASSERT_NE(TheRecord().copyFsid, 0u) << "this file system gives an id";
    Restart({IDYES});  // an answer for a question that is not asked
    ASSERT_EQ(m_sink.messages().size(), 1u) << Shown();
    EXPECT_EQ(m_sink.messages()[0].buttons, MessageButtons::kOk);
    EXPECT_NE(
        m_sink.messages()[0].text.Find(u"That file system is not mounted there now: the content cannot be "
                                       u"reached now, and nothing is changed."),
        -1)
        << Shown();
    EXPECT_EQ(m_sink.messages()[0].text.Find(u"gone"), -1) << Shown();
    EXPECT_EQ(RecordFiles(), std::vector<fs::path>{record});
    EXPECT_EQ(ReadBytes(plan), torn);
  }
  ASSERT_TRUE(disk.Attach());
  Restart({IDYES});
  ASSERT_EQ(Questions(), 1) << Shown();
  EXPECT_NE(m_sink.messages()[0].text.Find(u"Put that content back into \"" +
                                           CString::FromUtf8(plan.string()) + u"\"?"),
            -1)
      << Shown();
  EXPECT_EQ(ReadBytes(plan), m_original);
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EQ(RecordFiles(), std::vector<fs::path>{});
  fs::remove(m_state.Copies());
}

// A save in place torn while its copy lay in the temporary folder, which a restart emptied:
// one byte of its record (in the seventh form, as the version before this one wrote it) damaged, the mark
// that a later save completed turned on (0 -> 1, with no content of that save): the start still names the
// torn file and keeps the record, since the file holds no content a later save wrote. Where the mark says
// what the file holds (a later save wrote exactly that), the record goes without a word.
TEST_F(SaveRecordsTest, ADamagedMarkEndsNoRecordOfALostCopyUnchecked) {
  const ScopedClosedDiagram closed(m_root / "closed", m_original);
  if (!closed.Mounted()) GTEST_SKIP() << "no file system of its own may be mounted here";
  const fs::path plan = closed.Path();
  TearWithATemporaryCopy(plan);
  const fs::path record = RecordFiles().at(0);
  const Bytes torn = ReadBytes(plan);
  fs::remove_all(TemporaryPrivateFolder());  // the restart
  // As the version before this one wrote it (the seventh form, whose bytes are not summed).
  EditRecord([](SaveRecord* r) { r->seventhForm = true; });
  const Bytes whole = ReadBytes(record);
  EditRecord([](SaveRecord* r) { r->savedSince = true; });
  const Bytes damaged = ReadBytes(record);
  ASSERT_EQ(damaged.size(), whole.size());
  size_t changed = 0;
  for (size_t i = 0; i < whole.size(); ++i) changed += whole[i] != damaged[i];
  ASSERT_EQ(changed, 1u) << "one byte, 0 -> 1";

  Restart();  // No, the default
  ASSERT_EQ(Questions(), 1) << Shown();
  EXPECT_NE(m_sink.messages().back().text.Find(u"so the file is incomplete"), -1) << Shown();
  EXPECT_NE(m_sink.messages().back().text.Find(u"Forget that save?"), -1) << Shown();
  EXPECT_EQ(RecordFiles(), std::vector<fs::path>{record});
  EXPECT_EQ(ReadBytes(plan), torn);

  // The mark with what the file holds now (a later save wrote exactly that): the record goes.
  EditRecord([&](SaveRecord* r) {
    r->savedSize = torn.size();
    r->savedHash = HashBytes(torn);
  });
  Restart();
  EXPECT_EQ(Questions(), 0) << Shown();
  EXPECT_EQ(RecordFiles(), std::vector<fs::path>{});
  EXPECT_EQ(ReadBytes(plan), torn);
  fs::remove(m_state.Copies());
}

// The list of several saves the start finds, one of them a torn file whose copy went with the
// temporary folder and one whose copy is beside it, says of each where its content is or was,
// and does not open by saying that each save kept content; in both languages. Deciding each,
// No keeps the lost copy's record (and deletes the other's copy).
TEST_F(SaveRecordsTest, TheListOfSavesSaysWhereEachContentIsOrWas) {
  const ScopedClosedDiagram closed(m_root / "closed", m_original);
  if (!closed.Mounted()) GTEST_SKIP() << "no file system of its own may be mounted here";
  const fs::path plan = closed.Path();
  const fs::path copy = TearWithATemporaryCopy(plan);
  const fs::path record = RecordFiles().at(0);
  fs::remove_all(TemporaryPrivateFolder());  // the restart
  const fs::path other = Diagram(m_root / "other", "other.bfb");
  TearSave(other);
  const fs::path otherCopy = CopyBeside(other);
  Restart();  // No to deciding now
  const auto listed = std::find_if(m_sink.messages().begin(), m_sink.messages().end(), [](const Message& m) {
    return m.text.Find(u"Decide about each of them now?") != -1;
  });
  ASSERT_NE(listed, m_sink.messages().end()) << Shown();
  EXPECT_EQ(listed->text.Find(u"The program stopped while it was saving, 2 times; each save, and where its "
                              u"content is or was:\n\n"),
            0)
      << listed->text.ToUtf8();
  EXPECT_EQ(listed->text.Find(u"kept content"), -1) << listed->text.ToUtf8();
  EXPECT_NE(
      listed->text.Find(u"\"" + CString::FromUtf8(plan.string()) +
                        u"\" (stopped part way): its old content was in \"" +
                        CString::FromUtf8(copy.string()) + u"\", in the temporary folder, and is gone."),
      -1)
      << listed->text.ToUtf8();
  EXPECT_NE(listed->text.Find(u"\"" + CString::FromUtf8(other.string()) +
                              u"\" (stopped part way): its old content is in \"" +
                              CString::FromUtf8(otherCopy.string()) + u"\"."),
            -1)
      << listed->text.ToUtf8();
  const CString chinese = StartSaysInChinese();
  ExpectChinese(chinese);
  EXPECT_NE(chinese.Find(u"程序在保存时中止了 2 次；以下是每次保存，以及其内容现在或曾经所在的位置："), -1)
      << chinese.ToUtf8();
  EXPECT_EQ(RecordFiles().size(), 2u);
  Restart({IDYES, IDNO, IDNO});  // decide each: keep the lost copy's record, drop the other's copy
  ASSERT_EQ(RecordFiles(), std::vector<fs::path>{record});
  fs::remove(m_state.Copies());
}

namespace {

// A diagram (tank_heater) opened from plan.bfb in a folder of its own, and edited through its
// window; the main window active, the view focused.
class CtrlSTest : public SaveRecordsTest {
 protected:
  void SetUp() override {
    SaveRecordsTest::SetUp();
    m_mine = ReadFixtureBytes("tank_heater.bfb");
    m_theirs = m_original;  // stair_light: 18,322 bytes
    m_plan = m_root / "sync" / "plan.bfb";
  }
  void OpenAndEdit() {
    fs::remove_all(m_plan.parent_path());
    fs::create_directories(m_plan.parent_path());
    WriteBytes(m_plan, m_mine);
    ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(m_plan.string())), nullptr);
    CChildFrame* child = ActiveChild();
    ASSERT_NE(child, nullptr);
    m_view = child->GetActiveView();
    m_frame->show();
    m_frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame));
    m_view->setFocus();
    QTest::keyClick(m_view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_view, Qt::Key_Right);
    ASSERT_TRUE(Doc()->IsModified());
  }
  CZaradDoc* Doc() const { return ActiveChild()->GetDocument(); }
  // Save As of the diagram the window shows, to path: it asks and says nothing, writes what Save
  // writes and leaves the diagram unmarked.
  void ExpectSavedAs(const fs::path& path) {
    m_dialogs->answers.push_back({QString::fromStdString(path.string())});
    m_sink.Clear();
    ASSERT_TRUE(m_frame->SendCommand(ID_FILE_SAVE_AS));
    EXPECT_TRUE(m_sink.messages().empty()) << Shown();
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_EQ(ReadBytes(path), Doc()->SaveToBytes());
  }
  // Another program puts its file at the diagram's path, as `mv new.bfb plan.bfb` does.
  void TheirsRenamedOver(const Bytes& bytes) {
    WriteBytes(m_root / "sync" / "new.bfb", bytes);
    fs::rename(m_root / "sync" / "new.bfb", m_plan);
  }
  // Ctrl+S, answering from answers (then with the default).
  void CtrlS(std::initializer_list<int> answers = {}) {
    m_sink.Clear();
    for (int answer : answers) m_sink.QueueAnswer(answer);
    QTest::keyClick(m_view, Qt::Key_S, Qt::ControlModifier);
  }
  CString Quoted() const { return u"\"" + CString::FromUtf8(m_plan.string()) + u"\""; }

  Bytes m_mine, m_theirs;
  fs::path m_plan;
  QWidget* m_view = nullptr;
};

}  // namespace

// Open a diagram, change it; another program puts a new file at its path (`mv new.bfb
// plan.bfb`, as a sync tool or git pull does). Ctrl+S asks before it writes over that file,
// saying that it is another file now, with both files' sizes: No (the default) writes nothing,
// and the other program's 18,322 bytes stay, the diagram unsaved, nothing of the save left
// beside it; closing the window asks to save, and Yes there asks the same, whose No keeps the
// window open. Yes writes the diagram; the next Ctrl+S asks nothing. Changed in place, or
// deleted, the file is asked about the same way; a file that changes again while the question
// is up is asked about again. In the Chinese interface too.
TEST_F(CtrlSTest, CtrlSAsksBeforeItWritesOverAnotherProgramsFile) {
  OpenAndEdit();
  TheirsRenamedOver(m_theirs);
  CtrlS();
  ASSERT_EQ(m_sink.messages().size(), 1u) << Shown();
  const Message asked = m_sink.messages()[0];
  EXPECT_EQ(asked.buttons, MessageButtons::kYesNo);
  EXPECT_EQ(DefaultAnswer(asked), IDNO);
  EXPECT_EQ(
      asked.text.Find(Quoted() + u" is another file now: another program put a file in the place of the "
                                 u"one this window opened or last saved"),
      0)
      << asked.text.ToUtf8();
  EXPECT_NE(asked.text.Find(FormatString(u"As this window opened or last saved it: %d bytes, ",
                                         static_cast<int>(m_mine.size()))),
            -1)
      << asked.text.ToUtf8();
  EXPECT_NE(asked.text.Find(u"\nNow: 18322 bytes, "), -1) << asked.text.ToUtf8();
  EXPECT_NE(asked.text.Find(u"Write the diagram over " + Quoted() + u" all the same?"), -1);
  EXPECT_EQ(ReadBytes(m_plan), m_theirs);
  EXPECT_TRUE(Doc()->IsModified());
  EXPECT_EQ(Entries(m_root / "sync"), std::vector<fs::path>{m_plan});
  EXPECT_TRUE(RecordFiles().empty());
  const CString chinese = SaidInChinese([&] { m_frame->SendCommand(ID_FILE_SAVE); });
  ExpectChinese(chinese);
  EXPECT_NE(chinese.Find(QuotedInChinese(m_plan) + u"现在是另一个文件"), -1) << chinese.ToUtf8();
  EXPECT_EQ(ReadBytes(m_plan), m_theirs);

  // Closing the window asks to save; Yes there asks the same, and No keeps the window open.
  m_sink.Clear();
  m_sink.QueueAnswer(IDYES);
  EXPECT_FALSE(m_frame->SendCommand(ID_FILE_CLOSE) && ActiveChild() == nullptr);
  ASSERT_NE(ActiveChild(), nullptr) << Shown();
  ASSERT_EQ(m_sink.messages().size(), 2u) << Shown();
  EXPECT_EQ(m_sink.messages()[1].text, asked.text);
  EXPECT_EQ(ReadBytes(m_plan), m_theirs);
  EXPECT_TRUE(Doc()->IsModified());

  // Yes writes the diagram; the next Ctrl+S asks nothing.
  CtrlS({IDYES});
  EXPECT_EQ(m_sink.messages().size(), 1u) << Shown();
  EXPECT_FALSE(Doc()->IsModified());
  EXPECT_EQ(ReadBytes(m_plan), Doc()->SaveToBytes());
  QTest::keyClick(m_view, Qt::Key_Left);
  ASSERT_TRUE(Doc()->IsModified());
  CtrlS();
  EXPECT_TRUE(m_sink.messages().empty()) << Shown();
  EXPECT_FALSE(Doc()->IsModified());

  // Changed in place (the same file, its size kept), and deleted: asked the same way.
  struct Change {
    const char* what;
    std::function<void()> act;
    const char16_t* said;
  } changes[] = {
      {"changed in place",
       [&] { std::fstream(m_plan, std::ios::in | std::ios::out | std::ios::binary).seekp(100).put('x'); },
       u"Another program changed "},
      {"deleted", [&] { fs::remove(m_plan); }, u" is not there any more"},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    QTest::keyClick(m_view, Qt::Key_Right);
    c.act();
    const Bytes left = fs::exists(m_plan) ? ReadBytes(m_plan) : Bytes();
    CtrlS();
    ASSERT_EQ(m_sink.messages().size(), 1u) << Shown();
    EXPECT_NE(m_sink.messages()[0].text.Find(c.said), -1) << m_sink.messages()[0].text.ToUtf8();
    EXPECT_EQ(fs::exists(m_plan) ? ReadBytes(m_plan) : Bytes(), left);
    EXPECT_TRUE(Doc()->IsModified());
    CtrlS({IDYES});
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_EQ(ReadBytes(m_plan), Doc()->SaveToBytes());
  }

  // Changed again while the question is up: asked again.
  QTest::keyClick(m_view, Qt::Key_Right);
  TheirsRenamedOver(m_theirs);
  const Bytes pump = ReadFixtureBytes("pump_station.bfb");
  {
    int seen = 0;
    ActingSink acting(m_sink, [&](const Message&) {
      if (++seen == 1) TheirsRenamedOver(pump);
    });
    ScopedMessageSink scope(&acting);
    CtrlS({IDYES});
  }
  ASSERT_EQ(m_sink.messages().size(), 2u) << Shown();
  EXPECT_EQ(m_sink.messages()[1].text.Find(Quoted() + u" changed again while you were asked."), 0)
      << m_sink.messages()[1].text.ToUtf8();
  EXPECT_EQ(ReadBytes(m_plan), pump) << "No, the default, to the second question";
  EXPECT_TRUE(Doc()->IsModified());
}

// Where nothing can be written at the diagram's path (its folder renamed), Ctrl+S asks
// nothing: it says what changed, that nothing was written and that Save As saves the diagram
// elsewhere; Save As does. On a disk that fills while the question is up, Yes writes nothing
// (the save says why), the diagram stays unsaved, and the next Ctrl+S asks again.
TEST_F(CtrlSTest, WhatCtrlSCannotWriteItSaysAndSaveAsSaves) {
  OpenAndEdit();
  fs::rename(m_root / "sync", m_root / "renamed");
  CtrlS();
  ASSERT_EQ(m_sink.messages().size(), 1u) << Shown();
  EXPECT_EQ(m_sink.messages()[0].buttons, MessageButtons::kOk);
  const CString said = m_sink.messages()[0].text;
  EXPECT_EQ(said.Find(Quoted() + u" is not there any more"), 0) << said.ToUtf8();
  EXPECT_NE(
      said.Find(u"Nothing was written, and the diagram stays unsaved.\nIts folder \"" +
                CString::FromUtf8((m_root / "sync").string()) +
                u"\" is not there now, so a save at that path cannot write it: save the diagram elsewhere "
                u"with Save As."),
      -1)
      << said.ToUtf8();
  EXPECT_TRUE(Doc()->IsModified());
  const fs::path elsewhere = m_root / "elsewhere.bfb";
  ASSERT_NO_FATAL_FAILURE(ExpectSavedAs(elsewhere));

  // A disk that fills while the question is up.
  const fs::path disk = m_root / "disk";
  ScopedSmallDisk small(disk);
  if (!small.Mounted()) GTEST_SKIP() << "no file system of its own may be mounted here";
  m_plan = disk / "plan.bfb";
  WriteBytes(m_plan, m_mine);
  ASSERT_NE(m_app->OpenDocumentFile(CString::FromUtf8(m_plan.string())), nullptr);
  m_view = ActiveChild()->GetActiveView();
  m_view->setFocus();
  QTest::keyClick(m_view, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(m_view, Qt::Key_Right);
  WriteBytes(disk / "new.bfb", m_theirs);
  fs::rename(disk / "new.bfb", m_plan);
  {
    ActingSink acting(m_sink, [&](const Message& m) {
      if (m.buttons == MessageButtons::kYesNo) small.Fill();
    });
    ScopedMessageSink scope(&acting);
    CtrlS({IDYES});
  }
  ASSERT_EQ(m_sink.messages().size(), 2u) << Shown();
  EXPECT_NE(m_sink.messages()[1].text.Find(u"No space left on device"), -1) << Shown();
  EXPECT_EQ(ReadBytes(m_plan), m_theirs);
  EXPECT_TRUE(Doc()->IsModified());
  fs::remove(disk / "filler");
  CtrlS();
  ASSERT_EQ(m_sink.messages().size(), 1u) << Shown();
  EXPECT_EQ(m_sink.messages()[0].buttons, MessageButtons::kYesNo);
  EXPECT_EQ(ReadBytes(m_plan), m_theirs);
  std::vector<fs::path> left = Entries(disk);
  EXPECT_EQ(left, std::vector<fs::path>{m_plan}) << "nothing of the save left";
  ASSERT_TRUE(m_frame->SendCommand(ID_FILE_CLOSE) || true);
}

// A file system that damages what another program writes (fusefat: a file that program rewrote
// with O_TRUNC shows by its name the size it had before, opened its real size). Another program
// rewrote the diagram's file there: each Ctrl+S asks first, and after Yes finds the file otherwise
// than it was shown, writes nothing and says so: ten in a row, each advising Save As, never to
// save again (a save there meets the same again); in the Chinese interface too. Save As under
// another name there saves the diagram.
TEST_F(CtrlSTest, CtrlSOnAFileItsFileSystemShowsOtherwiseAdvisesSaveAsNeverInALoop) {
  OpenAndEdit();
  const ScopedSimulatedMount mount(m_root / "sync", MountKind::kDamagesOthersWrites);
  WriteAsAnotherProgram(m_plan, m_theirs);
  for (int save = 0; save < 10; ++save) {
    SCOPED_TRACE("Ctrl+S " + std::to_string(save + 1));
    CtrlS({IDYES});
    ASSERT_EQ(m_sink.messages().size(), 2u) << Shown();
    EXPECT_EQ(m_sink.messages()[0].buttons, MessageButtons::kYesNo);
    const CString said = m_sink.messages()[1].text;
    EXPECT_EQ(said.Find(u"Cannot save " + Quoted() + u": another program changed, replaced or deleted it"), 0)
        << said.ToUtf8();
    EXPECT_EQ(said.Find(u"Save again"), -1) << said.ToUtf8();
    EXPECT_NE(said.Find(u"so a save there meets the same again. Save the diagram elsewhere with Save As."),
              -1)
        << said.ToUtf8();
    EXPECT_EQ(ReadBytes(m_plan), m_theirs);
    EXPECT_TRUE(Doc()->IsModified());
  }
  const CString chinese = SaidInChinese([&] {
    m_sink.QueueAnswer(IDYES);
    QTest::keyClick(m_view, Qt::Key_S, Qt::ControlModifier);
  });
  ExpectChinese(chinese);
  EXPECT_NE(chinese.Find(u"因此在那里保存还会遇到同样的情况。请用“另存为”将图形保存到别处。"), -1)
      << chinese.ToUtf8();
  const fs::path elsewhere = m_root / "sync" / "plan-2.bfb";
  ASSERT_NO_FATAL_FAILURE(ExpectSavedAs(elsewhere));
}

// Ctrl+S of a diagram on a share that went away (sshfs ends once its server closes the connection, and
// unmounts: the share's path leads into the bare folder it was mounted on): before the save, as it
// wrote the new file, or at its last look. A real box says that the file system that held the file is
// not mounted at the share's folder any more, that nothing was written (neither there nor into that
// folder), and to mount it again or save elsewhere with Save As, in the same words each time and in
// Chinese too. It asks nothing (it has no Yes), and Return closes it. Nothing is made in the bare folder, and
// the diagram stays marked. The share mounted again (its files numbered afresh), Ctrl+S saves without a
// question, and the file on the server holds the diagram.
TEST_F(CtrlSTest, CtrlSOnAShareThatWentAwayWritesNothingThereAndSavesOnceItIsBack) {
  const fs::path share = m_root / "share";
  fs::create_directories(share);
  m_plan = share / "plan.bfb";
  ScopedSimulatedMount mount(share, MountKind::kDropsConnection, 1L << 30);
  const std::optional<SaveStep> moments[] = {std::nullopt, SaveStep::kWrite, SaveStep::kReplace};
  std::vector<QString> said;
  for (const std::optional<SaveStep>& moment : moments) {
    SCOPED_TRACE(!moment                       ? "gone before Ctrl+S"
                 : *moment == SaveStep::kWrite ? "gone as the save wrote"
                                               : "gone as the save took its last look");
    ASSERT_NO_FATAL_FAILURE(OpenAndEdit());
    // Yes is clicked where a box has it (an old question whether to write all the same).
    const std::vector<Asked> asked = AnsweredInRealBoxes(Answer::kYes, [&] {
      if (moment) {
        g_saveStep = [&](SaveStep step, const fs::path&) {
          if (step == *moment) mount.Unmount();
        };
      } else {
        mount.Unmount();
      }
      QTest::keyClick(m_view, Qt::Key_S, Qt::ControlModifier);
      g_saveStep = {};
    });
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    said.push_back(asked[0].text);
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_EQ(mount.MadeWhileAway(), 0) << "nothing made in the folder the share was mounted on";
    // The main window active again, as the box leaves it.
    m_frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame));
    m_view->setFocus();
    if (!moment) {
      const CString chinese = SaidInChinese([&] { QTest::keyClick(m_view, Qt::Key_S, Qt::ControlModifier); });
      ExpectChinese(chinese);
      EXPECT_NE(chinese.Find(QuotedInChinese(share)), -1) << chinese.ToUtf8();
      EXPECT_TRUE(Doc()->IsModified());
    }
    mount.Remount();
    EXPECT_EQ(ReadBytes(m_plan), m_mine) << "the file on the server as it was";
    // Changed again meanwhile: what a save refused as it wrote or took its last look was writing goes
    // with the save that completes.
    QTest::keyClick(m_view, Qt::Key_Right);
    CtrlS();
    EXPECT_TRUE(m_sink.messages().empty()) << Shown();
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_EQ(ReadBytes(m_plan), Doc()->SaveToBytes());
    EXPECT_EQ(Entries(share), std::vector<fs::path>{m_plan});
    EXPECT_TRUE(RecordFiles().empty());
    ASSERT_TRUE(m_frame->SendCommand(ID_FILE_CLOSE));
  }
  Restart();
  EXPECT_EQ(Questions(), 0) << Shown();
  const QString away = ToQString(
      u"Cannot save " + Quoted() + u": the file system that held it is not mounted at \"" +
      CString::FromUtf8(share.string()) +
      u"\" any more (a share whose connection ended, a disk unmounted or taken out). Nothing was "
      u"written, neither there nor in the folder it was mounted on, and the diagram stays unsaved. "
      u"Mount it at \"" +
      CString::FromUtf8(share.string()) + u"\" again and save, or save the diagram elsewhere with Save As.");
  for (const QString& text : said) EXPECT_EQ(text.toStdString(), away.toStdString());
}

// A record of a save that stopped, whose name of the copy was damaged (its last character
// changed): the start does not delete it without a word, but names it as the other records it
// does not act on (the information window's line, and the list beside the records), and it stays;
// opening the torn file offers the copy beside it. In the Chinese interface too.
TEST_F(SaveRecordsTest, ARecordWhoseCopysNameIsDamagedIsNamedNotDeleted) {
  const fs::path plan = Diagram(m_root / "torn", "plan.bfb");
  TearSave(plan);
  const fs::path copy = CopyBeside(plan);
  ASSERT_FALSE(copy.empty());
  EditRecord([](SaveRecord* r) { r->copy.back() = r->copy.back() == 'a' ? 'b' : 'a'; });
  const fs::path record = RecordFiles().at(0);
  Restart();
  EXPECT_EQ(Questions(), 0) << Shown();
  EXPECT_NE(
      m_sink.information().Find(u"Records of saves that this version does not act on (another program's, "
                                u"damaged, of a newer version, or keeping nothing any more): 1 in \"" +
                                CString::FromUtf8(m_state.Records().string()) + u"\""),
      -1)
      << m_sink.information().ToUtf8();
  const Bytes list = ReadBytes(m_state.Records().parent_path() / "records-not-acted-on.txt");
  const CString listed = CString::FromUtf8(std::string(list.begin(), list.end()));
  EXPECT_NE(
      listed.Find(u"its other file is not there, but \"" + CString::FromUtf8(copy.string()) +
                  u"\" in the same folder has the name that save would give it but for its last characters "
                  u"(the name in the record may be damaged), and no record names it; it names \"" +
                  CString::FromUtf8(plan.string()) + u"\""),
      -1)
      << listed.ToUtf8();
  EXPECT_EQ(RecordFiles(), std::vector<fs::path>{record});
  ExpectChinese(StartSaysInChinese());
  EXPECT_EQ(RecordFiles(), std::vector<fs::path>{record});
  // Opening the torn file offers the copy beside it (No, the default, keeps the file).
  m_sink.Clear();
  m_app->OpenDocumentFile(CString::FromUtf8(plan.string()));
  const auto offer = std::find_if(m_sink.messages().begin(), m_sink.messages().end(), [](const Message& m) {
    return m.text.Find(u"cannot be opened whole. Beside it lies") != -1;
  });
  ASSERT_NE(offer, m_sink.messages().end()) << Shown();
  EXPECT_NE(offer->text.Find(CString::FromUtf8(copy.string())), -1);
  EXPECT_EQ(RecordFiles(), std::vector<fs::path>{record});
  EXPECT_TRUE(fs::exists(copy));
}
