// The program's start and end as main() runs them: the application object
// builds the catalogues (block captions, palette lists, the city table with the
// user's own cities) before the main window shows, and writes the user's
// cities back when it ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/editor_app.h"
#include "app/main_frame.h"
#include "editor/gui/child_frame.h"
#include "model/astro_city_table.h"
#include "model/block_captions.h"
#include "model/name_tables.h"
#include "model/toolbox_lists.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"
#include "support/plain_user.h"

namespace {

namespace fs = std::filesystem;

AstroCity City(const char16_t* name, int lonDegrees, int zone) {
  AstroCity city;
  city.m_strName = name;
  city.m_nLonDegrees = lonDegrees;
  city.m_nTimeZone = zone;
  return city;
}

std::vector<BYTE> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<BYTE>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class ProgramStartTest : public ::testing::Test {
 protected:
  // A case that stopped half way leaves no language behind for the next test.
  void TearDown() override {
    if (g_LanguageIsChinese != 0) {
      g_LanguageIsChinese = 0;
      BuildBlockTypeNames();
    }
  }
  // The application object and its main window, started as main() starts them.
  std::unique_ptr<CEditorApp> Start() {
    CEditorApp::Options options;
    options.languageFile = m_dir.filePath("language.ini");
    options.settingsFile = m_dir.filePath("settings.ini");
    options.userFolder = m_dir.path();
    options.installMessageSink = false;
    auto app = std::make_unique<CEditorApp>(options);
    app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
    EXPECT_TRUE(app->InitInstance({}));
    return app;
  }
  fs::path Temp() const { return fs::path(m_dir.path().toStdString()); }

  QTemporaryDir m_dir;
  RecordingMessageSink m_sink;
  ScopedMessageSink m_scopedSink{&m_sink};
};

TEST_F(ProgramStartTest, CataloguesAreBuiltAndUserCitiesKept) {
  ASSERT_TRUE(m_dir.isValid());
  const AstroCity own = City(u"Home - Garden", 8, 1);
  WriteBytes(CityFilePath(Temp()), FormatCityFile(std::vector<AstroCity>{own}));

  auto app = Start();
  ASSERT_NE(app->GetMainFrame(), nullptr);
  EXPECT_TRUE(app->GetMainFrame()->isVisible());
  // Captions and palette lists are there for the running program.
  EXPECT_EQ(LookupBlockName(g_BlockCaptionMap, 800), CString(u"[Up/Down Counter]"));
  EXPECT_FALSE(g_ToolboxBasic.empty());
  // The built-in rows, then the user's city from the file.
  ASSERT_EQ(g_AstroCityTable.size(), static_cast<size_t>(kBuiltInCityCount + 1));
  EXPECT_EQ(g_AstroCityTable[1].m_strName, CString(u"Germany - Berlin"));
  EXPECT_EQ(g_AstroCityTable.back(), own);

  // A city added while the program runs is in the file after it ends.
  const AstroCity added = City(u"Lake House", 10, 2);
  g_AstroCityTable.push_back(added);
  EXPECT_EQ(app->ExitInstance(), 0);
  app.reset();
  EXPECT_EQ(ParseCityFile(ReadBytes(CityFilePath(Temp()))), (std::vector<AstroCity>{own, added}));
  EXPECT_TRUE(m_sink.messages().empty());
}

TEST_F(ProgramStartTest, AnUnreadableCityFileIsReportedAndTheBuiltInCitiesStay) {
  ASSERT_TRUE(m_dir.isValid());
  const std::vector<BYTE> damaged(kMaxCityFileBytes + 2, 'A');
  WriteBytes(CityFilePath(Temp()), damaged);
  auto app = Start();
  ASSERT_EQ(m_sink.messages().size(), 1u);
  EXPECT_EQ(g_AstroCityTable, BuiltInCities());
  // The end leaves the file that could not be read as it was.
  app->ExitInstance();
  app.reset();
  EXPECT_EQ(ReadBytes(CityFilePath(Temp())), damaged);
}

// An end with the same cities as the file holds leaves the file alone: nothing is
// written (the same file, not a new one in its place), so a file or folder the user
// may not write gives no message either.
TEST_F(ProgramStartTest, TheCityFileIsNotWrittenWhenNoCityChanged) {
  ASSERT_TRUE(m_dir.isValid());
  const AstroCity own = City(u"Home - Garden", 8, 1);
  const fs::path file = CityFilePath(Temp());
  WriteBytes(file, FormatCityFile(std::vector<AstroCity>{own}));
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  struct stat was = {};
  ASSERT_EQ(::stat(file.c_str(), &was), 0);
  for (int run = 0; run < 2; ++run) {
    auto app = Start();
    EXPECT_EQ(app->ExitInstance(), 0);
    app.reset();
    struct stat now = {};
    ASSERT_EQ(::stat(file.c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, was.st_ino) << "run " << run;
    EXPECT_EQ(now.st_mtim.tv_sec, was.st_mtim.tv_sec);
    EXPECT_EQ(now.st_mtim.tv_nsec, was.st_mtim.tv_nsec);
  }
  EXPECT_TRUE(m_sink.messages().empty());
  fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
}

// A settings folder that is not the user's own (here one anyone may write) sends the
// settings to the private temporary folder: the start says so once, with both
// folders; the next start says nothing; once the computer restarted (the private
// folder is gone, and the settings with it) it is said again.
TEST_F(ProgramStartTest, SettingsInTheTemporaryFolderAreNotedOnce) {
  ASSERT_TRUE(m_dir.isValid());
  const fs::path shared = Temp() / "shared-config";
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms::all);
  const fs::path tmp = Temp() / "tmp";
  fs::create_directories(tmp);
  const QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");
  const QByteArray oldTmp = qgetenv("TMPDIR");
  qputenv("XDG_CONFIG_HOME", shared.string().c_str());
  qputenv("TMPDIR", tmp.string().c_str());
  const std::string privateFolder = (tmp / ("zovuzi-" + std::to_string(::geteuid()))).string() + "/";
  auto start = [] {
    CEditorApp::Options options;  // the user's own settings, where the program keeps them
    options.installMessageSink = false;
    options.showWindow = false;
    auto app = std::make_unique<CEditorApp>(options);
    app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
    EXPECT_TRUE(app->InitInstance({}));
    app->ExitInstance();
  };
  start();
  ASSERT_EQ(m_sink.messages().size(), 1u);
  const CString text = m_sink.messages()[0].text;
  EXPECT_NE(text.Find(CString::FromUtf8(shared.string() + "/")), -1) << text.ToUtf8();
  EXPECT_NE(text.Find(u"others may write into it"), -1) << text.ToUtf8();
  EXPECT_NE(text.Find(CString::FromUtf8(privateFolder)), -1) << text.ToUtf8();
  EXPECT_NE(text.Find(u"emptied when the computer restarts"), -1) << text.ToUtf8();
  start();
  EXPECT_EQ(m_sink.messages().size(), 1u);
  fs::remove_all(privateFolder);
  start();
  EXPECT_EQ(m_sink.messages().size(), 2u);
  // Nothing was written into the shared folder.
  EXPECT_TRUE(fs::is_empty(shared));
  qputenv("XDG_CONFIG_HOME", oldXdg);
  qputenv("TMPDIR", oldTmp);
  if (oldXdg.isNull()) qunsetenv("XDG_CONFIG_HOME");
  if (oldTmp.isNull()) qunsetenv("TMPDIR");
}

// Waits on a named pipe as its writer: the open returns only once someone opens the
// pipe to read it, which is what the program must never do. Should it, the start would
// otherwise wait for good (or its read at the end would): the test process ends at once
// with the failure named, rather than hanging. Stop opens the pipe itself to end the wait.
class PipeWatch {
 public:
  explicit PipeWatch(fs::path pipe) : m_pipe(std::move(pipe)) {
    m_thread = std::thread([this] {
      const int fd = ::open(m_pipe.c_str(), O_WRONLY | O_CLOEXEC);
      if (m_stopping) {
        if (fd >= 0) ::close(fd);
        return;
      }
      std::fprintf(stderr, "FAILED: the program opened the named pipe %s\n", m_pipe.c_str());
      std::fflush(stderr);
      ::_exit(1);
    });
  }
  ~PipeWatch() {
    m_stopping = true;
    const int fd = ::open(m_pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    m_thread.join();
    if (fd >= 0) ::close(fd);
  }

 private:
  fs::path m_pipe;
  std::atomic<bool> m_stopping{false};
  std::thread m_thread;
};

// A message of the Chinese interface, with the path taken out: the English words left in
// it (none but the unit MB).
std::string EnglishLeftInChinese(const CString& text, const std::string& path) {
  std::string shown = text.ToUtf8();
  for (size_t at; (at = shown.find(path)) != std::string::npos;) shown.erase(at, path.size());
  std::string words;
  for (size_t i = 0; i < shown.size();) {
    size_t j = i;
    while (j < shown.size() && std::isalpha(static_cast<unsigned char>(shown[j]))) ++j;
    if (j - i >= 2 && shown.substr(i, j - i) != "MB") words += shown.substr(i, j - i) + " ";
    i = j == i ? i + 1 : j;
  }
  return words;
}

// What stands at the settings file's name, or at the name of its lock file, and is no
// regular file (a named pipe would hold its reader until a writer came, for good; a
// folder or a device cannot hold settings), or is a file larger than any the program
// writes there (it would be read whole at every start; its size said to the tenth of a
// megabyte), or a settings file the user may not read and write: the start says so,
// naming it for what it is, and the program starts, with its recent-file list kept in
// memory; the end writes nothing there and leaves it as it is. The message reads in
// Chinese in the Chinese interface. A settings file just as large as the program allows
// is read.
TEST_F(ProgramStartTest, ASettingsFileThatCannotBeUsedIsSaidAndTheProgramStarts) {
  ASSERT_TRUE(m_dir.isValid());
  const QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");
  enum Where { kSettings, kLock, kLanguage };
  enum Shape { kPipe, kFolder, kLarge, kOver, kLargest, kDenied };
  struct Case {
    const char* what;
    const char* says;  // how the message names it, after its quoted path
    Where where;
    Shape shape;
    bool link;
  };
  const std::uintmax_t limit = CEditorApp::kMaxSettingsFileBytes;
  const Case cases[] = {
      {"a named pipe", ": it is a named pipe, not a file. It is left as it is.", kSettings, kPipe, false},
      {"a link to a named pipe", ": it is a link to a named pipe, not a file.", kSettings, kPipe, true},
      {"a named pipe as the lock file",
       " is a named pipe: the program locks them through a file of that name.", kLock, kPipe, false},
      {"a folder",
       ": it is a folder, not a file. It is left as it is.\nThe recent-file list is kept only until "
       "the program ends; remove or rename it to keep the list again.",
       kSettings, kFolder, false},
      {"a named pipe as the language file", " is a named pipe, not a file", kLanguage, kPipe, false},
      {"a settings file of 3 GB",
       " holds 3072.0 MB, more than the program ever writes into it (at most 1 MB): it "
       "is left as it is and not read.\nThe recent-file list is kept only until the "
       "program ends; remove or rename that file to keep the list again.",
       kSettings, kLarge, false},
      {"a link to a settings file of 3 GB", " holds 3072.0 MB", kSettings, kLarge, true},
      {"a lock file of 3 GB", " holds 3072.0 MB: the program locks them through a file of that name", kLock,
       kLarge, false},
      {"a settings file of 2,200,000 bytes", " holds 2.1 MB, more than the program ever writes into it",
       kSettings, kOver, false},
      {"a settings file the user may not read or write (mode 000)",
       " cannot be read and written: Permission denied. It is left as it is and not read.\nThe recent-file "
       "list is kept only until the program ends; allow yourself to read and write that file (or remove "
       "it) to keep the list again.",
       kSettings, kDenied, false},
      {"a link to a settings file the user may not read or write", " cannot be read and written", kSettings,
       kDenied, true},
      {"a settings file as large as allowed", nullptr, kSettings, kLargest, false},
  };
  // The language file of the starts in the Chinese interface.
  WriteBytes(Temp() / "chinese.ini", [] {
    std::vector<BYTE> bytes;
    for (char c : std::string("language=zh_CN\n")) bytes.insert(bytes.end(), {static_cast<BYTE>(c), 0});
    return bytes;
  }());
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path config = Temp() / ("config-" + std::to_string(n++));
    fs::create_directories(config / "Local AppWizard-Generated Applications");
    fs::permissions(config, fs::perms::owner_all);
    const fs::path settings = config / "Local AppWizard-Generated Applications" / "Zovuzi Editor.conf";
    const fs::path named = c.where == kLock       ? fs::path(settings.string() + ".lock")
                           : c.where == kLanguage ? config / "language.ini"
                                                  : settings;
    const fs::path thing = c.link ? config / "elsewhere" : named;
    // A settings file that names a recent file, then blank lines to its size (sparse):
    // read, the list would hold the file.
    const std::string listed = (Temp() / "listed.bfb").string();
    const std::string head = "[Recent%20File%20List]\nFile1=" + listed + "\n";
    const std::uintmax_t size = c.shape == kLargest  ? limit
                                : c.shape == kOver   ? 2200000
                                : c.shape == kDenied ? head.size()
                                                     : std::uintmax_t{3} << 30;
    if (c.shape == kPipe) {
      ASSERT_EQ(::mkfifo(thing.c_str(), 0600), 0);
    } else if (c.shape == kFolder) {
      fs::create_directory(thing);
    } else {
      WriteBytes(thing, std::vector<BYTE>(head.begin(), head.end()));
      if (c.shape == kLargest) {
        WriteBytes(thing, [&] {
          std::string text = head;
          text.resize(size, '\n');
          return std::vector<BYTE>(text.begin(), text.end());
        }());
      } else if (c.shape == kDenied) {
        fs::permissions(thing, fs::perms::none);
      } else {
        fs::resize_file(thing, size);
      }
    }
    if (c.link) fs::create_symlink(thing, named);
    struct stat before = {};
    ASSERT_EQ(::stat(thing.c_str(), &before), 0);
    std::unique_ptr<PipeWatch> watch = c.shape == kPipe ? std::make_unique<PipeWatch>(thing) : nullptr;
    qputenv("XDG_CONFIG_HOME", config.string().c_str());
    m_sink.Clear();
    // The file's mode holds for the program as for a plain user, root included.
    std::optional<PlainUserPermissions> plain;
    if (c.shape == kDenied) plain.emplace();

    CEditorApp::Options options;
    options.languageFile =
        c.where == kLanguage ? QString::fromStdString(named.string()) : m_dir.filePath("language.ini");
    options.userFolder = m_dir.path();
    options.installMessageSink = false;
    auto app = std::make_unique<CEditorApp>(options);
    app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
    ASSERT_TRUE(app->InitInstance({}));
    ASSERT_NE(app->GetMainFrame(), nullptr);
    EXPECT_TRUE(app->GetMainFrame()->isVisible());
    if (c.says == nullptr) {
      // Read: the list holds the file it names, and nothing is said.
      EXPECT_TRUE(m_sink.messages().empty());
      ASSERT_EQ(app->GetRecentFileList().GetCount(), 1);
      EXPECT_EQ(app->GetRecentFileList()[0].toStdString(), listed);
      app->ExitInstance();
      continue;
    }
    ASSERT_EQ(m_sink.messages().size(), 1u);
    const std::string text = m_sink.messages()[0].text.ToUtf8();
    EXPECT_NE(text.find("\"" + named.string() + "\"" + c.says), std::string::npos) << text;
    if (c.shape == kFolder || c.shape == kPipe) {  // what is no file is not called one
      EXPECT_EQ(text.find("that file"), std::string::npos) << text;
      EXPECT_EQ(text.find("file \""), std::string::npos) << text;
    }
    // The list works in memory while the program runs; nothing was read from the file.
    EXPECT_EQ(app->GetRecentFileList().GetCount(), 0);
    app->AddToRecentFileList(CString::FromUtf8((Temp() / "plan.bfb").string()));
    EXPECT_EQ(app->GetRecentFileList().GetCount(), 1);
    EXPECT_EQ(g_LanguageIsChinese, 0);
    EXPECT_EQ(app->ExitInstance(), 0);
    app.reset();
    EXPECT_EQ(m_sink.messages().size(), 1u);
    if (c.where != kLanguage) {
      // Started in the Chinese interface, the program says it in Chinese.
      m_sink.Clear();
      CEditorApp::Options chinese = options;
      chinese.languageFile = m_dir.filePath("chinese.ini");
      g_LanguageIsChinese = 0;
      auto again = std::make_unique<CEditorApp>(chinese);
      ASSERT_EQ(g_LanguageIsChinese, 1);
      again->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
      ASSERT_TRUE(again->InitInstance({}));
      ASSERT_EQ(m_sink.messages().size(), 1u);
      EXPECT_EQ(EnglishLeftInChinese(m_sink.messages()[0].text, named.string()), "")
          << m_sink.messages()[0].text.ToUtf8();
      again->ExitInstance();
      again.reset();
      g_LanguageIsChinese = 0;
      BuildBlockTypeNames();  // the English names again
    }
    plain.reset();
    watch.reset();
    // What stood there stands there still, as it was; nothing was written beside it.
    struct stat after = {};
    ASSERT_EQ(::lstat(thing.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(fs::is_symlink(named), c.link);
    EXPECT_EQ(fs::exists(settings), c.where != kLock);
    if (c.shape == kLarge || c.shape == kOver) fs::remove(thing);  // sparse, but not kept longer than needed
  }
  qputenv("XDG_CONFIG_HOME", oldXdg);
  if (oldXdg.isNull()) qunsetenv("XDG_CONFIG_HOME");
}

}  // namespace
