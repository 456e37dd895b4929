#include "platform/file_util.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <xxhash.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/paths.h"
#include "platform/save_records.h"
#include "support/fork_alone.h"
#include "support/killed_saves.h"
#include "support/plain_user.h"
#include "support/simulated_mounts.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<BYTE>;

constexpr uid_t kOtherId = 65534;  // "nobody"

// The text the version before this one wrote for a record (the seventh form): the answer, only
// where it keeps, in a last line "kept".
std::string SeventhFormText(SaveRecord r) {
  const bool kept = r.kept;
  r.seventhForm = true;
  r.kept = false;
  return EncodeSaveRecord(r) + (kept ? "kept\n" : "");
}

// The byte-by-byte hash the records of the first six forms were written with (FNV-1a, 64
// bits), from its definition.
std::uint64_t OldFormHash(std::span<const BYTE> bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (const BYTE b : bytes) h = (h ^ b) * 0x100000001b3ull;
  return h;
}

class FileUtilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zovuzi_file_util_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
    // A temporary folder of the test's own: the records of in-place saves live there.
    char tmp[] = "/tmp/zovuzi_file_util_tmp_XXXXXX";
    ASSERT_NE(::mkdtemp(tmp), nullptr);
    m_tmp = tmp;
    ::chmod(tmp, 01777);
    if (const char* old = std::getenv("TMPDIR")) m_oldTmp = old;
    setenv("TMPDIR", tmp, 1);
    // A state folder of the test's own: the records of saves live there.
    char state[] = "/tmp/zovuzi_file_util_state_XXXXXX";
    ASSERT_NE(::mkdtemp(state), nullptr);
    m_state = state;
    ::chmod(state, 0755);  // other users reach their own folders in it
    if (const char* old = std::getenv("XDG_STATE_HOME")) m_oldState = old;
    setenv("XDG_STATE_HOME", state, 1);
    // The state folder of the other user that children run as.
    const fs::path other = m_state / ("user-" + std::to_string(kOtherId));
    fs::create_directory(other);
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(other.c_str(), kOtherId, kOtherId), 0);
    }
  }
  void TearDown() override {
    for (auto [name, old] : {std::pair{"TMPDIR", &m_oldTmp}, std::pair{"XDG_STATE_HOME", &m_oldState}}) {
      if (old->empty()) {
        unsetenv(name);
      } else {
        setenv(name, old->c_str(), 1);
      }
    }
    fs::remove_all(m_dir);
    fs::remove_all(m_tmp);
    fs::remove_all(m_state);
  }

  Bytes Read(const fs::path& p) {
    Bytes out;
    EXPECT_EQ(ReadFileBytes(p, out), "");
    return out;
  }
  void WriteRaw(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }
  // Everything in the folder except the given names; a failed save must leave no temporary file.
  std::vector<std::string> Others(std::initializer_list<std::string> known) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(m_dir)) {
      const std::string name = e.path().filename().string();
      if (std::find(known.begin(), known.end(), name) == known.end()) out.push_back(name);
    }
    return out;
  }

  fs::path m_dir;
  fs::path m_tmp;
  fs::path m_state;
  std::string m_oldTmp;
  std::string m_oldState;
};

// Where a body run as the plain user says why it failed (Failed), in its process.
int g_plainUserSays = -1;

// code, after saying why (a killed save's failure) for the test to show: a body run as the plain
// user runs in a process of its own, whose failures the test does not see.
int Failed(int code, const ::testing::AssertionResult& why) {
  if (g_plainUserSays >= 0) ::dprintf(g_plainUserSays, "%d: %s\n", code, why.message());
  return code;
}

// Runs body in a child process as a user without root's rights to every file (as
// "nobody", owning the test folder, when the tests run as root) and returns its exit code.
// What the body said of its failures (Failed) fails the test. Its killed saves run a copy of
// the program that runs them in the test folder: that user may not reach the build's (a
// checkout in a folder only root may enter).
int RunAsPlainUser(const fs::path& dir, const std::function<int()>& body) {
  const bool root = ::geteuid() == 0;
  std::optional<ScopedKilledSaveCopy> program;
  if (root) {
    program.emplace(dir);
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      if (::lchown(e.path().c_str(), kOtherId, kOtherId) != 0) return 100;
    }
    if (::chown(dir.c_str(), kOtherId, kOtherId) != 0) return 100;
  }
  int says[2];
  if (::pipe2(says, O_CLOEXEC) != 0) return 104;
  const pid_t pid = ForkAlone();
  if (pid < 0) return 103;
  if (pid == 0) {
    ::close(says[0]);
    g_plainUserSays = says[1];
    if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kOtherId) != 0 || ::setuid(kOtherId) != 0))
      ::_exit(101);
    if (root) UseStateFolderOf(kOtherId);
    ::_exit(body());
  }
  ::close(says[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::string said;
  char buffer[4096];
  for (ssize_t n; (n = ::read(says[0], buffer, sizeof buffer)) > 0;)
    said.append(buffer, static_cast<size_t>(n));
  ::close(says[0]);
  if (!said.empty()) ADD_FAILURE() << "as the plain user: " << said;
  if (root) ::chown(dir.c_str(), 0, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 102;
}

TEST_F(FileUtilTest, SaveCreatesAndReplacesKeepingPermissions) {
  const fs::path p = m_dir / "plan.bfb";
  const Bytes first = {1, 2, 3};
  EXPECT_EQ(SaveBytesAtomically(p, first), "");
  EXPECT_EQ(Read(p), first);

  ASSERT_EQ(::chmod(p.c_str(), 0640), 0);
  const Bytes second(100000, 0xAB);
  EXPECT_EQ(SaveBytesAtomically(p, second), "");
  EXPECT_EQ(Read(p), second);
  struct stat st = {};
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  EXPECT_EQ(SaveBytesAtomically(p, Bytes{}), "");
  EXPECT_TRUE(Read(p).empty());
  EXPECT_TRUE(Others({"plan.bfb"}).empty());
}

TEST_F(FileUtilTest, FailedSaveKeepsOldFileAndLeavesNoTemporary) {
  const fs::path p = m_dir / "plan.bfb";
  WriteRaw(p, "old");

  // A write that fails after the temporary file exists: the file size limit.
  struct rlimit saved = {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string error = SaveBytesAtomically(p, Bytes(100000, 1));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_NE(error.find("Cannot save"), std::string::npos) << error;
  EXPECT_NE(error.find(p.string()), std::string::npos) << error;
  EXPECT_EQ(Read(p), Bytes({'o', 'l', 'd'}));
  EXPECT_TRUE(Others({"plan.bfb"}).empty());
}

TEST_F(FileUtilTest, SaveErrors) {
  const fs::path folder = m_dir / "a folder";
  fs::create_directory(folder);
  WriteRaw(folder / "inside", "x");
  const std::vector<fs::path> targets = {folder, m_dir / "missing" / "plan.bfb", fs::path()};
  for (const fs::path& target : targets) {
    SCOPED_TRACE(target.string());
    EXPECT_NE(SaveBytesAtomically(target, Bytes{1}), "");
  }
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::exists(folder / "inside"));
  EXPECT_TRUE(Others({"a folder"}).empty());
}

TEST_F(FileUtilTest, ReadFileBytesRefusesWhatItCannotRead) {
  const fs::path p = m_dir / "f";
  WriteRaw(p, "12345");
  Bytes out = {9};
  EXPECT_EQ(ReadFileBytes(p, out), "");
  EXPECT_EQ(out, Bytes({'1', '2', '3', '4', '5'}));

  struct Case {
    fs::path path;
    size_t max;
    const char* text;
  };
  ASSERT_EQ(::mkfifo((m_dir / "pipe").c_str(), 0600), 0);  // no writer: an open that waits would hang
  const std::vector<Case> cases = {
      {m_dir / "none", 100, "No such file"},
      {m_dir / "pipe", 100, "not a regular file"},
      {m_dir, 100, "not a regular file"},
      {"/dev/zero", 100, "not a regular file"},
      {p, 4, "too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    out = {9};
    const std::string error = ReadFileBytes(c.path, out, c.max);
    EXPECT_NE(error.find(c.text), std::string::npos) << error;
    EXPECT_TRUE(out.empty());
  }
}

TEST_F(FileUtilTest, SaveGoesThroughSymbolicLinks) {
  fs::create_directory(m_dir / "real");
  const fs::path target = m_dir / "real" / "plan.bfb";
  WriteRaw(target, "old");
  fs::create_symlink("real/plan.bfb", m_dir / "link.bfb");                 // relative
  fs::create_symlink(m_dir / "link.bfb", m_dir / "link2.bfb");             // a chain
  fs::create_symlink(m_dir / "real" / "new.bfb", m_dir / "dangling.bfb");  // no target yet
  struct Case {
    const char* link;
    fs::path written;
  };
  const Case cases[] = {
      {"link.bfb", target}, {"link2.bfb", target}, {"dangling.bfb", m_dir / "real" / "new.bfb"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    const Bytes content(10, static_cast<BYTE>(c.link[0]));
    EXPECT_EQ(SaveBytesAtomically(m_dir / c.link, content), "");
    EXPECT_TRUE(fs::is_symlink(m_dir / c.link));
    EXPECT_EQ(Read(c.written), content);
  }
  EXPECT_TRUE(Others({"real", "link.bfb", "link2.bfb", "dangling.bfb"}).empty());
  EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "real"), fs::directory_iterator()), 2);

  fs::create_symlink("loop_b", m_dir / "loop_a");
  fs::create_symlink("loop_a", m_dir / "loop_b");
  EXPECT_NE(SaveBytesAtomically(m_dir / "loop_a", Bytes{1}), "");
}

TEST_F(FileUtilTest, ReadOnlyFileIsNotReplaced) {
  const fs::path p = m_dir / "plan.bfb";
  WriteRaw(p, "old");
  ASSERT_EQ(::chmod(p.c_str(), 0444), 0);
  const int code = RunAsPlainUser(m_dir, [&] {
    const std::string error = SaveBytesAtomically(p, Bytes{1, 2});
    return error.find("Permission denied") != std::string::npos ? 0 : 1;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Read(p), Bytes({'o', 'l', 'd'}));
  EXPECT_TRUE(Others({"plan.bfb"}).empty());
}

TEST_F(FileUtilTest, SaveKeepsOwnerGroupAndModeAndNeverShowsMore) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  const fs::path p = m_dir / "plan.bfb";
  WriteRaw(p, "old");
  ASSERT_EQ(::chown(p.c_str(), kOtherId, kOtherId), 0);
  ASSERT_EQ(::chmod(p.c_str(), 0640), 0);
  const mode_t oldMask = ::umask(022);
  std::vector<mode_t> seen;
  g_saveStep = [&](SaveStep step, const fs::path& tmp) {
    struct stat st = {};
    if (step != SaveStep::kWrite) return;
    if (::stat(tmp.c_str(), &st) == 0) seen.push_back(st.st_mode & 07777);
  };
  const std::string error = SaveBytesAtomically(p, Bytes{7});
  g_saveStep = nullptr;
  ::umask(oldMask);
  EXPECT_EQ(error, "");
  struct stat st = {};
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kOtherId);
  EXPECT_EQ(st.st_gid, kOtherId);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(seen, std::vector<mode_t>{0640});
}

TEST_F(FileUtilTest, TemporaryFileIsNeverWiderThanTheFinalMode) {
  const fs::path p = m_dir / "plan.bfb";
  WriteRaw(p, "old");
  ASSERT_EQ(::chmod(p.c_str(), 0600), 0);
  const mode_t oldMask = ::umask(022);
  std::vector<mode_t> seen;
  g_saveStep = [&](SaveStep step, const fs::path& tmp) {
    struct stat st = {};
    if (step != SaveStep::kWrite) return;
    if (::stat(tmp.c_str(), &st) == 0) seen.push_back(st.st_mode & 07777);
  };
  EXPECT_EQ(SaveBytesAtomically(p, Bytes{7}), "");
  EXPECT_EQ(SaveBytesAtomically(m_dir / "new.bfb", Bytes{7}), "");
  g_saveStep = nullptr;
  ::umask(oldMask);
  EXPECT_EQ(seen, (std::vector<mode_t>{0600, 0644}));
}

TEST_F(FileUtilTest, NamesUpToTheLimitSave) {
  for (size_t length : {200u, 244u, 245u, 250u, 254u, 255u}) {
    SCOPED_TRACE(length);
    const fs::path p = m_dir / std::string(length, 'n');
    const Bytes content(3, static_cast<BYTE>(length));
    EXPECT_EQ(SaveBytesAtomically(p, content), "");
    EXPECT_EQ(SaveBytesAtomically(p, content), "");  // and again, over the first
    EXPECT_EQ(Read(p), content);
    fs::remove(p);
    EXPECT_TRUE(Others({}).empty());
  }
}

TEST_F(FileUtilTest, ReadOwnFileBytesRefusesLinksAndOthersFiles) {
  const fs::path own = m_dir / "own.ini";
  WriteRaw(own, "mine");
  fs::create_symlink(own, m_dir / "link.ini");
  ::mkfifo((m_dir / "pipe.ini").c_str(), 0600);
  Bytes out;
  EXPECT_EQ(ReadOwnFileBytes(own, out, 100), "");
  EXPECT_EQ(out, Bytes({'m', 'i', 'n', 'e'}));
  struct Case {
    const char* name;
    const char* text;
  };
  std::vector<Case> cases = {{"link.ini", "Too many levels"}, {"pipe.ini", "not a regular file"}};
  if (::geteuid() == 0) {
    WriteRaw(m_dir / "other.ini", "theirs");
    ASSERT_EQ(::chown((m_dir / "other.ini").c_str(), kOtherId, kOtherId), 0);
    cases.push_back({"other.ini", "another user"});
  }
  // The pipe is not even opened: an open, waiting or not, would wake a program waiting
  // to write into it. Every open of it is an event of this watch.
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, (m_dir / "pipe.ini").c_str(), IN_OPEN), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    out = {9};
    const std::string error = ReadOwnFileBytes(m_dir / c.name, out, 100);
    EXPECT_NE(error.find(c.text), std::string::npos) << error;
    EXPECT_TRUE(out.empty());
  }
  char events[256];
  EXPECT_LT(::read(watch, events, sizeof events), 0) << "the pipe was opened";
  ::close(watch);
}

// Runs body in a child process as the given user (the tests run as root) and returns
// its exit code; nothing in the folder changes hands.
int RunAs(uid_t uid, gid_t gid, const std::function<int()>& body) {
  const pid_t pid = ForkAlone();
  if (pid < 0) return 103;
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(101);
    UseStateFolderOf(uid);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 102;
}

// Where a rename would change the owner or group, or cannot be done at all, the file
// is written in place: owner, group, mode and other names stay, nothing is left beside.
TEST_F(FileUtilTest, SaveWritesInPlaceWhereAReplacementCouldNotKeepTheFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "files of other users need root";
  constexpr uid_t kOwner = 4321;
  ASSERT_EQ(::chmod(m_dir.c_str(), 0777), 0);
  fs::create_directory(m_dir / "closed");
  struct Case {
    const char* what;
    fs::path file;
    uid_t owner;
    mode_t mode;
  };
  const Case cases[] = {
      {"a shared file of another owner", m_dir / "shared.bfb", kOwner, 0666},
      {"a writable file in a folder the user cannot write", m_dir / "closed" / "plan.bfb", kOtherId, 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteRaw(c.file, "old content");
    ASSERT_EQ(::chown(c.file.c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(::chmod(c.file.c_str(), c.mode), 0);
    const Bytes content(5000, 0x5A);
    EXPECT_EQ(RunAs(kOtherId, kOtherId, [&] { return SaveBytesAtomically(c.file, content).empty() ? 0 : 1; }),
              0);
    EXPECT_EQ(Read(c.file), content);
    struct stat st = {};
    ASSERT_EQ(::stat(c.file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.owner);
    EXPECT_EQ(st.st_gid, c.owner);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
  }
  EXPECT_TRUE(Others({"shared.bfb", "closed"}).empty());
  EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "closed"), fs::directory_iterator()), 1);

  // A write that fails half way (the file size limit) puts the old content back.
  const fs::path shared = m_dir / "shared.bfb";
  WriteRaw(shared, "old content");
  const int code = RunAs(kOtherId, kOtherId, [&] {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = {4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) return 2;
    const std::string error = SaveBytesAtomically(shared, Bytes(100000, 1));
    return error.find("Cannot save") != std::string::npos ? 0 : 1;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Read(shared), Bytes(std::begin("old content"), std::end("old content") - 1));
  EXPECT_TRUE(Others({"shared.bfb", "closed"}).empty());

  // A file with two names keeps both.
  const fs::path linked = m_dir / "linked.bfb";
  WriteRaw(linked, "old");
  fs::create_hard_link(linked, m_dir / "other-name.bfb");
  EXPECT_EQ(SaveBytesAtomically(linked, Bytes{1, 2, 3}), "");
  EXPECT_EQ(Read(m_dir / "other-name.bfb"), (Bytes{1, 2, 3}));
  EXPECT_EQ(fs::hard_link_count(linked), 2u);
}

bool KillSave(const fs::path& path, const Bytes& bytes, rlim_t limit, bool stop,
              uid_t uid = static_cast<uid_t>(-1)) {
  return KillSave(path, bytes, limit, stop ? StopAt::kWrite : StopAt::kNowhere, uid);
}

size_t CountIn(const fs::path& folder) {
  std::error_code ec;
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder, ec), fs::directory_iterator()));
}

// A file system that sets no file's mode (a FUSE mount of a network share or a phone, whose
// fchmod fails "Function not implemented", or not permitted, not supported), or that accepts a
// mode and ignores it (bindfs --chmod-ignore: the call succeeds), does not refuse a save, and no
// save changes the file's mode: where the new file has the old one's mode all the same it replaces
// the file; otherwise the file is written in place, which keeps its mode. A window's save (which
// looks at the file it replaces once it took its place) likewise. Nothing is left beside the file,
// no record stays.
TEST_F(FileUtilTest, AFileSystemThatSetsNoModeStillSaves) {
  const fs::path plan = m_dir / "share" / "plan.bfb";
  fs::create_directory(plan.parent_path());
  // 0 stands for the mount that ignores the mode it is given.
  for (const int err : {ENOSYS, EPERM, EOPNOTSUPP, 0}) {
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0644}}) {
      for (const bool window : {false, true}) {
        SCOPED_TRACE(std::string(err != 0 ? std::strerror(err) : "the mode ignored") +
                     (mode == 0600 ? ", the new file's mode" : ", another mode") +
                     (window ? ", a window's save" : ""));
        WriteRaw(plan, "old content");
        ASSERT_EQ(::chmod(plan.c_str(), mode), 0);
        struct stat before = {};
        ASSERT_EQ(::stat(plan.c_str(), &before), 0);
        const FileSeen seen = LookAtFile(plan);
        const Bytes content(5000, 0x5A);
        ScopedSimulatedMount refusal(plan.parent_path(),
                                     err != 0 ? MountKind::kRefusesMode : MountKind::kIgnoresMode, err);
        EXPECT_EQ(SaveBytesAtomically(plan, content, SaveLinks::kFollow, FileDurability::kDurable, nullptr,
                                      nullptr, window ? &seen : nullptr),
                  "");
        EXPECT_GT(refusal.Refused(), 0) << "the mode was set where it cannot be";
        EXPECT_EQ(Read(plan), content);
        struct stat after = {};
        ASSERT_EQ(::stat(plan.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        // Replaced where the new file's mode is the old one's, else written in place.
        EXPECT_EQ(after.st_ino == before.st_ino, mode != 0600);
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(plan.parent_path())) left.push_back(e.path().filename());
        EXPECT_EQ(left, std::vector<std::string>{"plan.bfb"});
        EXPECT_EQ(CountIn(GetSaveRecordFolder()), 0u);
      }
    }
  }
}

// The files a test puts in a folder, by name (a save must leave nothing else there).
std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A content of that size that tells its pieces apart (a cut shows).
Bytes Patterned(size_t size, char first) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<BYTE>(first + static_cast<char>(i % 23));
  return bytes;
}

// Writes bytes into path as another program does: open with O_TRUNC, then write.
void WriteAsAnotherProgram(const fs::path& path, const Bytes& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  ASSERT_TRUE(WriteAllBytes(fd, bytes.data(), bytes.size()));
  ::close(fd);
}

// A user the files of a share show as: another than the one the test runs as.
uid_t AnotherUser() {
  return ::geteuid() == 0 ? kOtherId : 0;
}

// A share mounted for every user whose files all show as another user's, writable by all (CIFS
// with file_mode=0666, bindfs --force-user=root --force-group=root --chmod-deny): no mode can be
// set there, so a save writes the file in place, and a file made there shows as that user's with
// the mode it was made with, which lets no one else open it (the copy of the old content made with
// 0600 could not be opened again, nor removed, by a later start). The copy goes where the start can
// read it back and remove it (the state folder), so that a save killed at any point leaves nothing
// a start neither offers nor clears: a file cut off part way is offered its old content back, and
// Yes gives it back; a file that holds its old or its new content whole stays as it is, and what
// the save left goes. Each time nothing is left beside the file, and its mode and owner stay. A
// window's save likewise.
TEST_F(FileUtilTest, ASaveOnAShareOfAnotherUsersFilesIsOfferedBackAfterAKill) {
  const fs::path share = m_dir / "share";
  fs::create_directory(share);
  ASSERT_EQ(::chmod(share.c_str(), 0777), 0);
  const fs::path plan = share / "plan.bfb";
  const fs::path copies = m_state / "zovuzi-editor" / "copies";
  const Bytes oldContent = Patterned(3000, 'a');
  const Bytes newContent = Patterned(6000, 'A');
  const ScopedSimulatedMount mount(share, MountKind::kOthersFiles, static_cast<long>(AnotherUser()));
  const auto reset = [&] {
    for (const auto& e : fs::directory_iterator(share)) fs::remove_all(e.path());
    WriteRaw(plan, std::string(oldContent.begin(), oldContent.end()));
    ASSERT_EQ(::chmod(plan.c_str(), 0666), 0);
  };
  const auto expectLeftAsItWas = [&] {
    EXPECT_EQ(NamesIn(share), std::vector<std::string>{"plan.bfb"});
    EXPECT_EQ(CountIn(GetSaveRecordFolder()), 0u) << "no record left";
    EXPECT_EQ(CountIn(copies), 0u) << "no copy left";
    struct stat st = {};
    ASSERT_EQ(::stat(plan.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(st.st_uid, AnotherUser());
  };

  // A save that completes, and a window's.
  for (const bool window : {false, true}) {
    SCOPED_TRACE(window ? "a window's save" : "a save");
    reset();
    const FileSeen seen = LookAtFile(plan);
    ASSERT_EQ(seen.uid, AnotherUser());
    EXPECT_EQ(SaveBytesAtomically(plan, newContent, SaveLinks::kFollow, FileDurability::kDurable, nullptr,
                                  nullptr, window ? &seen : nullptr),
              "");
    EXPECT_EQ(Read(plan), newContent);
    expectLeftAsItWas();
  }

  // Killed at each point.
  struct Kill {
    const char* what;
    SaveKill how;
    bool torn;   // the start offers the file its old content back
    Bytes left;  // what the file holds once the start has done its part
  };
  SaveKill copying, before, partWay, limit, written;
  copying.limit = 1500;  // within the copy of the old content (the record is shorter)
  before.stopAt = StopAt::kWrite;
  partWay.stopAt = StopAt::kWrite;
  partWay.torn = 4000;
  limit.limit = 4500;  // the copy complete, the file cut off
  written.stopAt = StopAt::kWritten;
  const Kill kills[] = {
      {"while the old content is copied", copying, false, oldContent},
      {"just before the file is written", before, false, oldContent},
      {"part way through the file", partWay, true, oldContent},
      {"by the file size limit part way through the file", limit, true, oldContent},
      {"once the file is written", written, false, newContent},
  };
  for (const Kill& k : kills) {
    SCOPED_TRACE(k.what);
    reset();
    SaveKill how = k.how;
    how.mounts = {mount.Argument()};
    ASSERT_TRUE(KillSave(plan, newContent, how));
    EXPECT_NE(Read(plan), k.torn ? oldContent : Bytes()) << "the file is cut off part way";
    std::vector<InterruptedSave> found = FindInterruptedSaves();
    if (k.torn) {
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(found[0].kind, InterruptedSave::Kind::kTorn);
      EXPECT_EQ(found[0].target, plan);
      EXPECT_EQ(found[0].copy.parent_path(), copies) << "the copy lies where a start reads it back";
      EXPECT_EQ(RestoreInterruptedSave(found[0]), "");
      found = FindInterruptedSaves();
    }
    EXPECT_TRUE(found.empty()) << found.size() << " left, the first " << found[0].copy;
    EXPECT_EQ(Read(plan), k.left);
    expectLeftAsItWas();
  }

  // What the version before this one left there: a torn file, and the copy of its old content beside
  // it, which no one but its maker may open there. The start names that record (what it keeps
  // cannot be read), and keeps it and the copy, at each start and through a later save.
  reset();
  const pid_t dead = DeadPid();
  const fs::path beside = share / ("plan.bfb.bak-" + std::to_string(dead) + "-abcdef");
  WriteRaw(beside, std::string(oldContent.begin(), oldContent.end()));
  ASSERT_EQ(::chmod(beside.c_str(), 0600), 0);
  Bytes torn = oldContent;
  std::copy(newContent.begin(), newContent.begin() + 2000, torn.begin());
  WriteRaw(plan, std::string(torn.begin(), torn.end()));
  SaveRecord r;
  r.target = plan.string();
  r.copy = beside.string();
  r.oldHashKnown = true;
  r.oldSize = oldContent.size();
  r.oldHash = HashBytes(oldContent);
  DescribeNewContent(newContent, &r);
  const fs::path record = GetSaveRecordFolder() / (std::to_string(dead) + "-abcdef");
  WriteRaw(record, EncodeSaveRecord(r));
  for (int start = 0; start < 2; ++start) {
    const std::vector<InterruptedSave> found = FindInterruptedSaves();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, InterruptedSave::Kind::kVoid);
    EXPECT_EQ(found[0].voidReason, InterruptedSave::VoidReason::kUnreadable);
    EXPECT_EQ(found[0].removeErr, EACCES);
    EXPECT_EQ(found[0].copy, beside);
    EXPECT_EQ(SaveBytesAtomically(plan, newContent), "");
    EXPECT_TRUE(fs::exists(record));
    EXPECT_TRUE(fs::exists(beside));
  }
}

// The same share where every file shows as open to all as well (bindfs --force-user=root
// --perms=a+rw): a new file has the old one's mode there, so a save replaces the file, and its
// temporary file shows as that other user's. What a save killed there leaves, which the program
// removes only where it is the user's own, is not left without a word: the start names it (in
// the information window's line of records not acted on) with why it stays, and keeps its record,
// at each start until the user deleted it; then the record goes. The complete new content of a
// save that did not take the file's place is offered as anywhere: Yes puts it in, and the
// temporary file it came from is named the same way; No cannot delete it and says so, and the next
// start asks again.
TEST_F(FileUtilTest, WhatASaveLeavesOnAShareThatTheProgramCannotRemoveIsNamed) {
  const fs::path share = m_dir / "share";
  fs::create_directory(share);
  ASSERT_EQ(::chmod(share.c_str(), 0777), 0);
  const fs::path plan = share / "plan.bfb";
  const Bytes oldContent = Patterned(3000, 'a');
  const Bytes newContent = Patterned(6000, 'A');
  const ScopedSimulatedMount mount(share, MountKind::kOthersFilesOpenToAll, static_cast<long>(AnotherUser()));
  const auto reset = [&] {
    for (const auto& e : fs::directory_iterator(share)) fs::remove_all(e.path());
    for (const auto& e : fs::directory_iterator(GetSaveRecordFolder())) fs::remove_all(e.path());
    WriteRaw(plan, std::string(oldContent.begin(), oldContent.end()));
    ASSERT_EQ(::chmod(plan.c_str(), 0644), 0);  // shows as 0666
  };
  // The temporary file a killed save left beside the file.
  const auto temporary = [&] {
    for (const std::string& name : NamesIn(share))
      if (name.rfind("plan.bfb.tmp-", 0) == 0) return share / name;
    return fs::path();
  };
  // The start names that file among the records not acted on, with why it stays, and keeps it and
  // its record, each time.
  const auto expectNamed = [&](const fs::path& tmp) {
    for (int start = 0; start < 2; ++start) {
      const std::vector<InterruptedSave> found = FindInterruptedSaves();
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(found[0].kind, InterruptedSave::Kind::kVoid);
      EXPECT_EQ(found[0].voidReason, InterruptedSave::VoidReason::kNotRemoved);
      EXPECT_EQ(found[0].removeErr, kNotOwnFile);
      EXPECT_EQ(found[0].copy, tmp);
      EXPECT_EQ(found[0].target, plan);
      EXPECT_TRUE(fs::exists(tmp));
      EXPECT_EQ(CountIn(GetSaveRecordFolder()), 1u);
    }
    // Deleted by the user: the record goes at the next start, without a word.
    fs::remove(tmp);
    EXPECT_TRUE(FindInterruptedSaves().empty());
    EXPECT_EQ(CountIn(GetSaveRecordFolder()), 0u);
  };

  // A save that completes replaces the file.
  reset();
  struct stat before = {};
  ASSERT_EQ(::stat(plan.c_str(), &before), 0);
  EXPECT_EQ(SaveBytesAtomically(plan, newContent), "");
  struct stat after = {};
  ASSERT_EQ(::stat(plan.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(NamesIn(share), std::vector<std::string>{"plan.bfb"});
  EXPECT_EQ(CountIn(GetSaveRecordFolder()), 0u);

  {
    SCOPED_TRACE("killed just before the new content goes into its temporary file");
    reset();
    SaveKill how;
    how.stopAt = StopAt::kWrite;
    how.mounts = {mount.Argument()};
    ASSERT_TRUE(KillSave(plan, newContent, how));
    const fs::path tmp = temporary();
    ASSERT_FALSE(tmp.empty());
    EXPECT_EQ(fs::file_size(tmp), 0u);
    expectNamed(tmp);
    EXPECT_EQ(Read(plan), oldContent);
  }
  {
    SCOPED_TRACE("killed just before its complete new content takes the file's place");
    reset();
    SaveKill how;
    how.stopAt = StopAt::kReplace;
    how.mounts = {mount.Argument()};
    ASSERT_TRUE(KillSave(plan, newContent, how));
    const fs::path tmp = temporary();
    ASSERT_FALSE(tmp.empty());
    std::vector<InterruptedSave> found = FindInterruptedSaves();
    ASSERT_EQ(found.size(), 1u);
    ASSERT_EQ(found[0].kind, InterruptedSave::Kind::kUnfinished);
    EXPECT_EQ(found[0].copy, tmp);
    // No: the new content cannot be deleted; that is said, and both stay.
    bool copyStays = false;
    EXPECT_EQ(DiscardInterruptedSave(found[0], &copyStays), kNotOwnFile);
    EXPECT_TRUE(copyStays);
    EXPECT_EQ(Read(tmp), newContent);
    found = FindInterruptedSaves();
    ASSERT_EQ(found.size(), 1u);
    ASSERT_EQ(found[0].kind, InterruptedSave::Kind::kUnfinished) << "asked again";
    // Yes: the new content goes in; the file it came from stays, named.
    EXPECT_EQ(RestoreInterruptedSave(found[0]), "");
    EXPECT_EQ(Read(plan), newContent);
    expectNamed(tmp);
  }
  EXPECT_EQ(NamesIn(share), std::vector<std::string>{"plan.bfb"});
}

// A folder that keeps its entries apart (sticky, mode 1777, as a group's folder on a share is) on a
// share whose files all show as another user's, the file writable by all: the system refuses to
// rename another user's file there or to replace it by a rename (EPERM), and a file made there shows
// as that user's, which the user can neither rename nor remove. A save writes the file in place, its
// copy and record in the state folder as on the other shares; each further save likewise, and a new
// file is made at its path; nothing is left in that folder that nothing names. A save killed at each
// point is offered at the next start as on the other shares: a file cut off part way gets its old
// content back, and what the save left goes. A new file made there and cut off part way is named at
// the next start (nothing stood there before: nothing to put back) until the user lets its record go
// or a later save of it completes. For a share whose files show with their own mode and one that
// shows them open to all, and a window's save.
TEST_F(FileUtilTest, ASaveInAFolderThatKeepsItsFilesApartLeavesNothingThatNothingNames) {
  const fs::path share = m_dir / "share";
  const fs::path common = share / "common";
  fs::create_directories(common);
  ASSERT_EQ(::chmod(share.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(common.c_str(), 01777), 0);
  const fs::path plan = common / "plan.bfb";
  const fs::path copies = m_state / "zovuzi-editor" / "copies";
  const Bytes oldContent = Patterned(3000, 'a');
  const Bytes newContent = Patterned(6000, 'A');
  for (const MountKind kind : {MountKind::kOthersFiles, MountKind::kOthersFilesOpenToAll}) {
    SCOPED_TRACE(kind == MountKind::kOthersFiles ? "files shown with their mode" : "files shown open to all");
    const ScopedSimulatedMount mount(share, kind, static_cast<long>(AnotherUser()));
    const auto reset = [&] {
      for (const fs::path& folder : {common, GetSaveRecordFolder(), copies}) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec)) fs::remove_all(e.path());
      }
      WriteRaw(plan, std::string(oldContent.begin(), oldContent.end()));
      ASSERT_EQ(::chmod(plan.c_str(), 0666), 0);
    };
    const auto expectNothingElse = [&] {
      EXPECT_EQ(NamesIn(common), std::vector<std::string>{"plan.bfb"});
      EXPECT_EQ(CountIn(GetSaveRecordFolder()), 0u) << "no record left";
      EXPECT_EQ(CountIn(copies), 0u) << "no copy left";
    };
    {
      // The system's refusal, as the share shows it.
      reset();
      const fs::path other = common / "other.bfb";
      WriteRaw(other, "x");
      EXPECT_NE(::rename(other.c_str(), plan.c_str()), 0);
      EXPECT_EQ(errno, EPERM);
      EXPECT_NE(::unlink(other.c_str()), 0);
      EXPECT_EQ(errno, EPERM);
    }

    // Saves that complete, again and again, and a window's.
    reset();
    struct stat before = {};
    ASSERT_EQ(::stat(plan.c_str(), &before), 0);
    ASSERT_EQ(before.st_uid, AnotherUser());
    for (int save = 0; save < 3; ++save) {
      const FileSeen seen = LookAtFile(plan);
      const Bytes content = Patterned(4000 + 1000 * static_cast<size_t>(save), 'a' + static_cast<char>(save));
      EXPECT_EQ(SaveBytesAtomically(plan, content, SaveLinks::kFollow, FileDurability::kDurable, nullptr,
                                    nullptr, save == 1 ? &seen : nullptr),
                "");
      EXPECT_EQ(Read(plan), content);
      struct stat after = {};
      ASSERT_EQ(::stat(plan.c_str(), &after), 0);
      EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
      EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
      expectNothingElse();
    }
    // A new file there (Save As).
    const fs::path made = common / "made.bfb";
    EXPECT_EQ(SaveBytesAtomically(made, newContent), "");
    EXPECT_EQ(Read(made), newContent);
    EXPECT_EQ(NamesIn(common), (std::vector<std::string>{"made.bfb", "plan.bfb"}));
    EXPECT_EQ(CountIn(GetSaveRecordFolder()), 0u);
    EXPECT_EQ(CountIn(copies), 0u);

    // A new file there cut off part way (before its first byte, part way, by the file size limit) is
    // named at the next start, as a new file with nothing to put back, until the user lets its record
    // go (the file stays as it is) or a later save of it completes.
    for (const bool letGo : {true, false}) {
      for (const size_t torn : {size_t{0}, size_t{4000}, size_t{1}}) {
        // (A file made there with the mode a new file gets shows as another's that others may only
        // read: the save that made it writes it; the killed save's program, and a later save, cannot
        // open it again.)
        if ((torn == 4000 || !letGo) && kind == MountKind::kOthersFiles) continue;
        SCOPED_TRACE(std::string(torn == 1   ? "by the file size limit"
                                 : torn == 0 ? "before its first byte"
                                             : "part way") +
                     (letGo ? ", let go" : ", saved again"));
        fs::remove(made);
        SaveKill how;
        if (torn == 1) {
          how.limit = 4500;
        } else {
          how.stopAt = StopAt::kWrite;
          how.torn = torn;
        }
        how.mounts = {mount.Argument()};
        ASSERT_TRUE(KillSave(made, newContent, how));
        const Bytes left = Read(made);
        EXPECT_EQ(left, Bytes(newContent.begin(), newContent.begin() + (torn == 1 ? 4500 : torn)));
        std::vector<InterruptedSave> found = FindInterruptedSaves();
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].kind, InterruptedSave::Kind::kNewFileCut);
        EXPECT_EQ(found[0].target, made);
        EXPECT_TRUE(found[0].fileTorn);
        EXPECT_EQ(found[0].fileSize, left.size());
        EXPECT_NE(RestoreInterruptedSave(found[0]), "") << "nothing to put back";
        EXPECT_EQ(KeepInterruptedSave(found[0]).outcome, KeptAnswer::Outcome::kNothingToRecord);
        EXPECT_EQ(FindInterruptedSaves().size(), 1u) << "named again";
        if (letGo) {
          EXPECT_EQ(DiscardInterruptedSave(found[0]), 0);
        } else {
          EXPECT_EQ(SaveBytesAtomically(made, newContent), "");
          EXPECT_EQ(Read(made), newContent);
        }
        EXPECT_TRUE(FindInterruptedSaves().empty());
        EXPECT_EQ(Read(made), letGo ? left : newContent);
        EXPECT_EQ(NamesIn(common), (std::vector<std::string>{"made.bfb", "plan.bfb"}));
        EXPECT_EQ(CountIn(GetSaveRecordFolder()), 0u);
        EXPECT_EQ(CountIn(copies), 0u);
      }
    }

    // Killed at each point.
    struct Kill {
      const char* what;
      SaveKill how;
      bool torn;   // the start offers the file its old content back
      Bytes left;  // what the file holds once the start has done its part
    };
    SaveKill copying, before1, partWay, limit, written;
    copying.limit = 1500;  // within the copy of the old content
    before1.stopAt = StopAt::kWrite;
    partWay.stopAt = StopAt::kWrite;
    partWay.torn = 4000;
    limit.limit = 4500;  // the copy complete, the file cut off
    written.stopAt = StopAt::kWritten;
    const Kill kills[] = {
        {"while the old content is copied", copying, false, oldContent},
        {"just before the file is written", before1, false, oldContent},
        {"part way through the file", partWay, true, oldContent},
        {"by the file size limit part way through the file", limit, true, oldContent},
        {"once the file is written", written, false, newContent},
    };
    for (const Kill& k : kills) {
      SCOPED_TRACE(k.what);
      reset();
      SaveKill how = k.how;
      how.mounts = {mount.Argument()};
      ASSERT_TRUE(KillSave(plan, newContent, how));
      EXPECT_EQ(NamesIn(common), std::vector<std::string>{"plan.bfb"}) << "nothing beside the file";
      std::vector<InterruptedSave> found = FindInterruptedSaves();
      if (k.torn) {
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].kind, InterruptedSave::Kind::kTorn);
        EXPECT_EQ(found[0].target, plan);
        EXPECT_EQ(found[0].copy.parent_path(), copies);
        EXPECT_EQ(RestoreInterruptedSave(found[0]), "");
        found = FindInterruptedSaves();
      }
      EXPECT_TRUE(found.empty()) << found.size() << " left, the first " << found[0].copy;
      EXPECT_EQ(Read(plan), k.left);
      expectNothingElse();
    }
  }
}

// The text of an access list as the system keeps it (system.posix_acl_access, and a folder's
// default one): its version, then each entry's tag, permissions and user or group, little-endian,
// in the order the system keeps them (by tag, then by id).
struct AclEntry {
  std::uint16_t tag, perm;
  std::uint32_t id;
};
std::string AccessListText(std::initializer_list<AclEntry> entries) {
  std::string text;
  const auto put = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) text += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(POSIX_ACL_XATTR_VERSION, 4);
  for (const AclEntry& e : entries) {
    put(e.tag, 2);
    put(e.perm, 2);
    put(e.id, 4);
  }
  return text;
}
constexpr std::uint32_t kNoId = static_cast<std::uint32_t>(ACL_UNDEFINED_ID);
constexpr const char* kAccessListName = "system.posix_acl_access";

// user::rw-, user:<another>:rw-, group::r--, mask::rw-, other::---: the named user may read and
// write the file, the group only read it, though the mode shows the mask's rw as its group bits.
std::string SharedWithOneUser() {
  return AccessListText({{ACL_USER_OBJ, 6, kNoId},
                         {ACL_USER, 6, kOtherId},
                         {ACL_GROUP_OBJ, 4, kNoId},
                         {ACL_MASK, 6, kNoId},
                         {ACL_OTHER, 0, kNoId}});
}

// The extended attributes of the file at path (not through a link), as the system gives them.
std::map<std::string, std::string> AttributesOf(const fs::path& path) {
  std::map<std::string, std::string> out;
  char names[65536];
  const ssize_t n = ::llistxattr(path.c_str(), names, sizeof names);
  for (ssize_t at = 0; n > 0 && at < n;) {
    const std::string name(names + at);
    at += static_cast<ssize_t>(name.size()) + 1;
    std::string value(65536, '\0');
    const ssize_t got = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (got < 0) continue;
    value.resize(static_cast<size_t>(got));
    out[name] = value;
  }
  return out;
}

// Sets an attribute of the file at path; errno where it is refused.
int SetAttribute(const fs::path& path, const std::string& name, const std::string& value) {
  return ::lsetxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) == 0 ? 0 : errno;
}

// What a user notes on a file (user.*), a binary value among them, and its access list.
int GiveAclAndAttributes(const fs::path& path) {
  std::string blob(3000, '\0');
  for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<char>(i * 7);
  for (const auto& [name, value] :
       {std::pair<std::string, std::string>{"user.origin", "plc-lab"},
        std::pair<std::string, std::string>{"user.checksum", blob},
        std::pair<std::string, std::string>{kAccessListName, SharedWithOneUser()}})
    if (const int err = SetAttribute(path, name, value); err != 0) return err;
  return 0;
}

// A save that replaces the file gives the new file the old one's access list and extended
// attributes before it takes the file's place: after `setfacl -m u:OTHER:rw plan.bfb` and a save,
// the named user's entry is still there and the group may still only read the file (the mode's
// group bits, the mask, as they were); what programs noted in user.* (a binary value of 3,000
// bytes among them) stays; as root, trusted.* too. The file is replaced all the same (a new file
// in its place, nothing left beside it), for a save and a window's save, and for a user who is not
// root. A new file that takes an access list from its folder's default one, which the file it
// replaces did not have, has none once it took its place.
TEST_F(FileUtilTest, ASaveKeepsTheAccessListAndTheExtendedAttributes) {
  const fs::path plan = m_dir / "plan.bfb";
  WriteRaw(plan, "old content");
  ASSERT_EQ(::chmod(plan.c_str(), 0640), 0);
  if (const int err = GiveAclAndAttributes(plan); err != 0)
    GTEST_SKIP() << "the file system of " << m_dir << " takes no access list or user.* attribute ("
                 << std::strerror(err) << ")";
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(SetAttribute(plan, "trusted.zovuzi-test", "kept by root"), 0);
  }
  const std::map<std::string, std::string> before = AttributesOf(plan);
  ASSERT_EQ(before.at(kAccessListName), SharedWithOneUser());
  ASSERT_EQ(before.size(), root ? 4u : 3u);
  struct stat st = {};
  ASSERT_EQ(::stat(plan.c_str(), &st), 0);
  ASSERT_EQ(st.st_mode & 07777, 0660u) << "the mask shows as the group's bits";
  for (const bool window : {false, true}) {
    SCOPED_TRACE(window ? "a window's save" : "a save");
    const FileSeen seen = LookAtFile(plan);
    const Bytes content = Patterned(5000, window ? 'w' : 's');
    EXPECT_EQ(SaveBytesAtomically(plan, content, SaveLinks::kFollow, FileDurability::kDurable, nullptr,
                                  nullptr, window ? &seen : nullptr),
              "");
    EXPECT_EQ(Read(plan), content);
    EXPECT_EQ(AttributesOf(plan), before);
    struct stat after = {};
    ASSERT_EQ(::stat(plan.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0660u);
    EXPECT_NE(after.st_ino, seen.ino) << "replaced";
    EXPECT_EQ(NamesIn(m_dir), std::vector<std::string>{"plan.bfb"});
    EXPECT_EQ(CountIn(GetSaveRecordFolder()), 0u);
  }

  // A folder whose default access list a new file takes, which the file did not have.
  const fs::path inherits = m_dir / "inherits";
  fs::create_directory(inherits);
  const fs::path plain = inherits / "plain.bfb";
  WriteRaw(plain, "old content");
  ASSERT_EQ(::chmod(plain.c_str(), 0644), 0);
  ASSERT_EQ(SetAttribute(inherits, "system.posix_acl_default",
                         AccessListText({{ACL_USER_OBJ, 7, kNoId},
                                         {ACL_USER, 7, kOtherId},
                                         {ACL_GROUP_OBJ, 5, kNoId},
                                         {ACL_MASK, 7, kNoId},
                                         {ACL_OTHER, 5, kNoId}})),
            0);
  EXPECT_EQ(SaveBytesAtomically(plain, Bytes(100, 'p')), "");
  EXPECT_EQ(AttributesOf(plain).count(kAccessListName), 0u) << "no access list the file did not have";
  ASSERT_EQ(::stat(plain.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(NamesIn(inherits), std::vector<std::string>{"plain.bfb"});

  // A user who is not root, on a file of that user's own.
  const fs::path own = m_dir / "own";
  fs::create_directory(own);
  ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
  const int code = RunAsPlainUser(own, [&] {
    const fs::path file = own / "plan.bfb";
    WriteRaw(file, "old content");
    if (::chmod(file.c_str(), 0640) != 0) return 1;
    if (const int err = GiveAclAndAttributes(file); err != 0)
      return Failed(8, ::testing::AssertionFailure() << std::strerror(err));
    const std::map<std::string, std::string> was = AttributesOf(file);
    struct stat old = {};
    if (::stat(file.c_str(), &old) != 0) return 2;
    if (!SaveBytesAtomically(file, Bytes(6000, 'u')).empty()) return 3;
    struct stat now = {};
    if (::stat(file.c_str(), &now) != 0 || now.st_ino == old.st_ino) return 4;
    if (AttributesOf(file) != was || was.count(kAccessListName) == 0) return 5;
    if ((now.st_mode & 07777) != 0660) return 6;
    // (The folder holds the program that runs killed saves too.)
    const std::vector<std::string> names = NamesIn(own);
    return std::count_if(names.begin(), names.end(),
                         [](const std::string& n) { return n.rfind("plan", 0) == 0; }) == 1
               ? 0
               : 7;
  });
  EXPECT_EQ(code, 0);
}

// Where the new file cannot carry the old one's attributes, the file is written in place, which
// keeps them (and its mode and owner), and nothing is left beside it: a file system that shows a
// file's attributes and sets none (bindfs --xattr-ro: "Operation not permitted"), one that takes a
// set and keeps nothing, one that has no room for the old file's (ext4 takes a block's worth). A
// file system without extended attributes (vfat: "Operation not supported") shows none, so there a
// save replaces the file as anywhere, and so does a FUSE file system that lists none (sshfs,
// fusefat): a file there shows nothing a new file would lose; so does one that refuses them while
// the file has none, and one with room for what the file has. A window's save likewise.
TEST_F(FileUtilTest, WhereAttributesCannotBeCarriedTheFileIsWrittenInPlace) {
  const fs::path share = m_dir / "share";
  fs::create_directory(share);
  const fs::path plan = share / "plan.bfb";
  {
    WriteRaw(plan, "probe");
    if (const int err = GiveAclAndAttributes(plan); err != 0)
      GTEST_SKIP() << "the file system of " << m_dir << " takes no access list or user.* attribute ("
                   << std::strerror(err) << ")";
  }
  enum class Has { kNone, kSmall, kAll };
  struct Case {
    const char* what;
    MountKind kind;
    long arg;
    Has has;
    bool replaced;
  };
  const Case cases[] = {
      {"no extended attributes", MountKind::kNoAttributes, 0, Has::kNone, true},
      {"a FUSE file system without them (sshfs, fusefat)", MountKind::kNoAttributes, 1, Has::kNone, true},
      {"refuses them (not permitted), the file with them", MountKind::kRefusesAttributes, EPERM, Has::kAll,
       false},
      {"refuses them (not supported), the file with them", MountKind::kRefusesAttributes, ENOTSUP, Has::kAll,
       false},
      {"refuses them, the file without", MountKind::kRefusesAttributes, EPERM, Has::kNone, true},
      {"ignores them", MountKind::kIgnoresAttributes, 0, Has::kAll, false},
      {"ignores them, only user.*", MountKind::kIgnoresAttributes, 0, Has::kSmall, false},
      {"too little room", MountKind::kAttributeRoom, 1000, Has::kAll, false},
      {"room enough", MountKind::kAttributeRoom, 1000, Has::kSmall, true},
  };
  for (const Case& c : cases) {
    for (const bool window : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (window ? ", a window's save" : ""));
      for (const auto& e : fs::directory_iterator(share)) fs::remove_all(e.path());
      WriteRaw(plan, "old content");
      ASSERT_EQ(::chmod(plan.c_str(), 0640), 0);
      if (c.has == Has::kAll) {
        ASSERT_EQ(GiveAclAndAttributes(plan), 0);
      } else if (c.has == Has::kSmall) {
        ASSERT_EQ(SetAttribute(plan, "user.origin", std::string(100, 'o')), 0);
      }
      const std::map<std::string, std::string> before = AttributesOf(plan);
      struct stat old = {};
      ASSERT_EQ(::stat(plan.c_str(), &old), 0);
      const Bytes content = Patterned(5000, 'n');
      {
        const ScopedSimulatedMount mount(share, c.kind, c.arg);
        const FileSeen seen = LookAtFile(plan);
        EXPECT_EQ(SaveBytesAtomically(plan, content, SaveLinks::kFollow, FileDurability::kDurable, nullptr,
                                      nullptr, window ? &seen : nullptr),
                  "");
        if (!c.replaced || c.kind == MountKind::kNoAttributes) {
          EXPECT_GT(mount.Refused(), 0) << "the mount was not met";
        }
      }
      EXPECT_EQ(Read(plan), content);
      EXPECT_EQ(AttributesOf(plan), before);
      struct stat now = {};
      ASSERT_EQ(::stat(plan.c_str(), &now), 0);
      EXPECT_EQ(now.st_ino != old.st_ino, c.replaced);
      EXPECT_EQ(now.st_mode & 07777, old.st_mode & 07777);
      EXPECT_EQ(NamesIn(share), std::vector<std::string>{"plan.bfb"});
      EXPECT_EQ(CountIn(GetSaveRecordFolder()), 0u);
    }
  }
}

// A record of the seventh form (the version before this one's) holds the user's answer to keep
// its content in a last line, which that version wrote over the record in place: a crash there
// cuts the record just before that line, and it reads as one without the answer. So does a record
// of the sixth form whose answer "1" had a byte changed to "0". Neither is known to be without
// the answer: the torn file is offered as before, and a later save that writes exactly what the
// torn save was writing (which ends the record of a content not kept) keeps the copy; the next
// start asks about it as one whose file was saved since. The same record with its answer line
// reads as one that keeps it.
TEST_F(FileUtilTest, ARecordWhoseAnswerMayBeCutOffKeepsItsCopy) {
  const fs::path p = m_dir / "plan.bfb";
  const Bytes oldContent(3000, 'o');
  const Bytes newContent = Patterned(6000, 'a');
  for (const bool answerLine : {false, true}) {
    SCOPED_TRACE(answerLine ? "the seventh form with its answer" : "the seventh form cut before its answer");
    for (const fs::path& folder : {m_dir, GetSaveRecordFolder()})
      for (const auto& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
    WriteRaw(p, std::string(oldContent.begin(), oldContent.end()));
    fs::create_hard_link(p, m_dir / "second-name.bfb");  // written in place
    ASSERT_TRUE(KillSave(p, newContent, 4500, false));
    const std::vector<fs::path> records = [&] {
      std::vector<fs::path> found;
      for (const auto& e : fs::directory_iterator(GetSaveRecordFolder())) found.push_back(e.path());
      return found;
    }();
    ASSERT_EQ(records.size(), 1u);
    SaveRecord r;
    {
      const Bytes text = Read(records[0]);
      ASSERT_TRUE(DecodeSaveRecord(std::string(text.begin(), text.end()), &r));
    }
    r.kept = true;
    const std::string seventh = SeventhFormText(r);
    ASSERT_EQ(seventh.substr(seventh.size() - 5), "kept\n");
    const std::string text = answerLine ? seventh : seventh.substr(0, seventh.size() - 5);
    WriteRaw(records[0], text);
    SaveRecord back;
    ASSERT_TRUE(DecodeSaveRecord(text, &back));
    EXPECT_EQ(back.kept, answerLine);
    EXPECT_EQ(back.answerUnknown, !answerLine);
    const fs::path copy = r.copy;
    std::vector<InterruptedSave> found = FindInterruptedSaves();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, InterruptedSave::Kind::kTorn);
    // A later save of exactly what the torn save was writing.
    EXPECT_EQ(SaveBytesAtomically(p, newContent), "");
    EXPECT_EQ(Read(copy), oldContent) << "the copy stays";
    found = FindInterruptedSaves();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, InterruptedSave::Kind::kSavedSince);
    EXPECT_EQ(found[0].copy, copy);
  }

  // The sixth form: its answer "0" is not taken for one that lets the content go, "1" keeps it.
  SaveRecord sixth;
  sixth.hash = RecordHash::kFnv1a;
  sixth.target = (m_dir / "plan.bfb").string();
  sixth.copy = (m_tmp / "zovuzi-0" / "copies" / "plan.bfb.bak-12-abcdef").string();
  sixth.copyMount = m_tmp.string();
  sixth.copyDev = 1;
  for (const bool kept : {false, true}) {
    sixth.kept = kept;
    const std::string text = EncodeSaveRecord(sixth);
    ASSERT_EQ(text.rfind("zovuzi save 6\n", 0), 0u) << text;
    SaveRecord back;
    ASSERT_TRUE(DecodeSaveRecord(text, &back));
    EXPECT_EQ(back.kept, kept);
    EXPECT_EQ(back.answerUnknown, !kept);
    EXPECT_EQ(EncodeSaveRecord(back), text);
  }
}

// A refusal by the file system says the reason, that nothing was written (or that the file holds
// its old content again), and that Save As saves the diagram elsewhere: a folder on a file system
// mounted read-only ("Read-only file system"), and a disk that is full ("No space left on
// device"), for a file replaced, a file written in place, a new file and a window's save. Nothing
// of the save is left, and the file holds what it held. What a save written in place says of the
// file is what the file holds, read back: a share whose server's disk is full (sshfs) refuses the
// put back of the old content too, though the file holds it again. Save As onto another disk works.
TEST_F(FileUtilTest, AFileSystemsRefusalSaysNothingWasWrittenAndThatSaveAsWorks) {
  const fs::path disk = m_dir / "disk";
  fs::create_directory(disk);
  const fs::path plan = disk / "plan.bfb";
  const Bytes oldContent = Patterned(3000, 'a');
  const Bytes newContent = Patterned(6000, 'A');
  const std::string readOnly = "Its file system takes no change: save the diagram elsewhere with Save As.";
  const std::string full =
      "Make room on its disk and save again, or save the diagram on another disk with Save As.";
  const std::string elsewhere = "Save As saves the diagram elsewhere.";
  struct Case {
    const char* what;
    MountKind kind;
    long arg;
    bool inPlace;      // the file has a second name
    bool newFile;      // nothing stands at the path
    bool window;       // a window's save of the file as it saw it
    std::string said;  // the whole error, but for the path
  } cases[] = {
      {"read-only, replaced", MountKind::kReadOnly, 0, false, false, false,
       "Cannot save \"@\": Read-only file system. Nothing was written: the file is as it was. " + readOnly},
      {"read-only, a window's save", MountKind::kReadOnly, 0, false, false, true,
       "Cannot save \"@\": Read-only file system. Nothing was written: the file is as it was. " + readOnly},
      {"read-only, a new file", MountKind::kReadOnly, 0, false, true, false,
       "Cannot create a file beside \"@\": Read-only file system. Nothing was written. " + readOnly},
      {"full, replaced", MountKind::kFull, 1000, false, false, false,
       "Cannot save \"@\": No space left on device. Nothing was written: the file is as it was. " + full},
      {"full, a window's save", MountKind::kFull, 1000, false, false, true,
       "Cannot save \"@\": No space left on device. Nothing was written: the file is as it was. " + full},
      {"full, a new file", MountKind::kFull, 1000, false, true, false,
       "Cannot save \"@\": No space left on device. Nothing was written. " + full},
      {"full, written in place", MountKind::kFull, 1000, true, false, false,
       "Cannot save \"@\": No space left on device. The file holds its old content again. " + full},
      // A network share whose server's disk is full (sshfs): the write is taken, and the server's
      // refusal is said by every flush of that file since, the put back's too.
      {"a server's full disk, replaced", MountKind::kFullLate, 1000, false, false, true,
       "Cannot save \"@\": Input/output error. Nothing was written: the file is as it was. " + elsewhere},
      {"a server's full disk, a new file", MountKind::kFullLate, 1000, false, true, false,
       "Cannot save \"@\": Input/output error. Nothing was written. " + elsewhere},
      {"a server's full disk, written in place", MountKind::kFullLate, 1000, true, false, false,
       "Cannot save \"@\": Input/output error. The file holds its old content again. " + elsewhere},
      // A full FAT disk on fusefat, which says "not permitted": no reason to write the file in place.
      {"fusefat full, a window's save", MountKind::kFusefat, 1000, false, false, true,
       "Cannot save \"@\": Operation not permitted. Nothing was written: the file is as it was. " +
           elsewhere},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(disk)) fs::remove_all(e.path());
    if (!c.newFile) WriteRaw(plan, std::string(oldContent.begin(), oldContent.end()));
    if (c.inPlace) fs::create_hard_link(plan, disk / "second-name.bfb");
    const std::vector<std::string> there = NamesIn(disk);
    const FileSeen seen = LookAtFile(plan);
    std::string error;
    {
      const ScopedSimulatedMount mount(disk, c.kind, c.arg);
      error = SaveBytesAtomically(plan, newContent, SaveLinks::kFollow, FileDurability::kDurable, nullptr,
                                  nullptr, c.window ? &seen : nullptr);
      EXPECT_GT(mount.Refused(), 0);
    }
    std::string said = c.said;
    said.replace(said.find('@'), 1, plan.string());
    EXPECT_EQ(error, said);
    EXPECT_EQ(NamesIn(disk), there) << "nothing of the save left";
    if (!c.newFile) {
      EXPECT_EQ(Read(plan), oldContent);
    }
    EXPECT_EQ(CountIn(GetSaveRecordFolder()), 0u);
    EXPECT_EQ(CountIn(m_state / "zovuzi-editor" / "copies"), 0u);
    // Save As onto another disk.
    EXPECT_EQ(SaveBytesAtomically(m_dir / "elsewhere.bfb", newContent), "");
    EXPECT_EQ(Read(m_dir / "elsewhere.bfb"), newContent);
  }
}

// On fusefat (a FUSE file system without extended attributes that shows every file with one mode and
// cuts a file only to a smaller size: "Operation not permitted" for a cut to its size or past it) a
// file shows nothing a new file would lose, so every save replaces it as anywhere: a Save As to a
// new name, then Saves that make the file longer, keep its size and make it shorter, each a window's
// save of the file as the one before left it. Where a file there is written in place all the same
// (a second name) the save asks for no cut the file system refuses: it cuts the file only where the
// file was longer than the diagram, so that all those saves go through there too, and the start's
// Yes puts the old content back into a file that a kill cut off part way, at its old size or past it.
// Nothing is left beside the file, and no record stays.
TEST_F(FileUtilTest, EverySaveGoesThroughOnFusefat) {
  const fs::path fat = m_dir / "fat";
  fs::create_directory(fat);
  const fs::path plan = fat / "plan.bfb";
  const fs::path copies = m_state / "zovuzi-editor" / "copies";
  const ScopedSimulatedMount mount(fat, MountKind::kFusefat);
  {
    // The file system as fusefat is.
    WriteRaw(plan, "probe");
    const int fd = ::open(plan.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::ftruncate(fd, 5), 0);
    EXPECT_EQ(errno, EPERM);
    EXPECT_NE(::ftruncate(fd, 9), 0);
    EXPECT_EQ(::ftruncate(fd, 2), 0);
    EXPECT_NE(::fchmod(fd, 0644), 0);
    ::close(fd);
    EXPECT_LT(::llistxattr(plan.c_str(), nullptr, 0), 0);
    fs::remove(plan);
  }
  for (const bool secondName : {false, true}) {
    SCOPED_TRACE(secondName ? "a second name: written in place" : "replaced");
    for (const auto& e : fs::directory_iterator(fat)) fs::remove_all(e.path());
    const FileSeen none = LookAtFile(plan);
    FileSeen seen;
    ASSERT_EQ(SaveBytesAtomically(plan, Patterned(5000, 'a'), SaveLinks::kFollow, FileDurability::kDurable,
                                  nullptr, nullptr, &none, &seen),
              "");
    if (secondName) fs::create_hard_link(plan, fat / "second.bfb");
    const std::vector<std::string> names = secondName ? std::vector<std::string>{"plan.bfb", "second.bfb"}
                                                      : std::vector<std::string>{"plan.bfb"};
    char first = 'b';
    for (const size_t size : {6000, 7500, 7500, 4000, 1000}) {
      SCOPED_TRACE(size);
      struct stat before = {};
      ASSERT_EQ(::stat(plan.c_str(), &before), 0);
      const Bytes content = Patterned(size, first++);
      FileSeen written;
      EXPECT_EQ(SaveBytesAtomically(plan, content, SaveLinks::kFollow, FileDurability::kDurable, nullptr,
                                    nullptr, &seen, &written),
                "");
      EXPECT_EQ(Read(plan), content);
      struct stat after = {};
      ASSERT_EQ(::stat(plan.c_str(), &after), 0);
      EXPECT_EQ(after.st_ino == before.st_ino, secondName);
      EXPECT_EQ(NamesIn(fat), names);
      EXPECT_EQ(CountIn(GetSaveRecordFolder()), 0u);
      EXPECT_EQ(CountIn(copies), 0u);
      seen = written;
    }
    // Killed part way through the file (its old content 3000 bytes): within its old size, and past it.
    const Bytes oldContent = Patterned(3000, 'o');
    const Bytes newContent = Patterned(6000, 'N');
    for (const size_t torn : {1000, 4500}) {
      SCOPED_TRACE("killed with " + std::to_string(torn) + " bytes in");
      for (const auto& e : fs::directory_iterator(fat)) fs::remove_all(e.path());
      ASSERT_EQ(SaveBytesAtomically(plan, oldContent), "");
      if (secondName) fs::create_hard_link(plan, fat / "second.bfb");
      SaveKill how;
      how.stopAt = StopAt::kWrite;
      how.torn = torn;
      how.mounts = {mount.Argument()};
      ASSERT_TRUE(KillSave(plan, newContent, how));
      std::vector<InterruptedSave> found = FindInterruptedSaves();
      if (secondName) {
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].kind, InterruptedSave::Kind::kTorn);
        EXPECT_EQ(RestoreInterruptedSave(found[0]), "");
        found = FindInterruptedSaves();
      }
      EXPECT_TRUE(found.empty());
      EXPECT_EQ(Read(plan), oldContent);
      EXPECT_EQ(NamesIn(fat), names);
      EXPECT_EQ(CountIn(GetSaveRecordFolder()), 0u);
      EXPECT_EQ(CountIn(copies), 0u);
    }
  }
}

// On sshfs (a FUSE file system without extended attributes) a save replaces the file as anywhere, so
// that a connection that drops part way through a save leaves the file on the server whole, at each
// point of the save: before its first byte, part way, once all of it went in, and once the new file
// is complete, just before it takes the file's place (-1 below). The save says why (the connection,
// never another program) and that nothing was written, and the next start, the share mounted again, offers
// only a complete new content the save left under its temporary name (Yes puts it in), and clears the rest.
// Where the file is written in place all the same (a second name), a drop part way through it leaves it cut
// off: the save says that the file may be damaged, that it cannot be read back to tell, and where its old
// content is; the next start offers that back, and Yes puts it back.
TEST_F(FileUtilTest, AConnectionThatDropsPartWayLeavesTheFileWhole) {
  const fs::path share = m_dir / "share";
  fs::create_directory(share);
  const fs::path plan = share / "plan.bfb";
  const fs::path copies = m_state / "zovuzi-editor" / "copies";
  const Bytes oldContent = Patterned(3000, 'o');
  const Bytes newContent = Patterned(6000, 'N');
  const std::string refused = "Cannot save \"" + plan.string() + "\": Transport endpoint is not connected. ";
  for (const bool secondName : {false, true}) {
    // In place the copy of the old content beside the file goes first.
    const long before = secondName ? static_cast<long>(oldContent.size()) : 0;
    for (const long drop :
         secondName ? std::vector<long>{1000, 5999} : std::vector<long>{0, 1000, 5999, 6000, -1}) {
      SCOPED_TRACE(
          std::string(secondName ? "in place" : "replaced") + ", the connection gone after " +
          (drop < 0 ? std::string("the new file is complete") : std::to_string(drop) + " bytes of the file"));
      for (const fs::path& folder : {share, GetSaveRecordFolder(), copies}) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec)) fs::remove_all(e.path());
      }
      WriteRaw(plan, std::string(oldContent.begin(), oldContent.end()));
      if (secondName) fs::create_hard_link(plan, share / "second.bfb");
      const FileSeen seen = LookAtFile(plan);
      std::string error;
      {
        ScopedSimulatedMount mount(share, MountKind::kDropsConnection, drop < 0 ? 1L << 30 : before + drop);
        if (drop < 0)
          g_saveStep = [&](SaveStep step, const fs::path&) {
            if (step == SaveStep::kReplace) mount.Drop();
          };
        error = SaveBytesAtomically(plan, newContent, SaveLinks::kFollow, FileDurability::kDurable, nullptr,
                                    nullptr, &seen);
        g_saveStep = nullptr;
        EXPECT_GT(mount.Refused(), 0) << "the connection did not drop";
      }
      EXPECT_EQ(error.rfind(refused, 0), 0u) << error;
      const Bytes left = Read(plan);
      std::vector<InterruptedSave> found = FindInterruptedSaves();
      if (!secondName) {
        EXPECT_EQ(left, oldContent) << "the file on the server is whole";
        EXPECT_NE(error.find("Nothing was written: the file is as it was."), std::string::npos) << error;
        EXPECT_EQ(error.find("another program"), std::string::npos) << error;
        if (drop == 6000 || drop < 0) {
          ASSERT_EQ(found.size(), 1u);
          EXPECT_EQ(found[0].kind, InterruptedSave::Kind::kUnfinished);
          EXPECT_EQ(RestoreInterruptedSave(found[0]), "");
          EXPECT_EQ(Read(plan), newContent);
          found = FindInterruptedSaves();
        }
        EXPECT_TRUE(found.empty());
        EXPECT_EQ(NamesIn(share), std::vector<std::string>{"plan.bfb"});
      } else {
        EXPECT_NE(left, oldContent);
        EXPECT_NE(
            error.find("The file cannot be read back to tell what it holds now (Transport endpoint is not "
                       "connected): it may be damaged, and its old content is in \""),
            std::string::npos)
            << error;
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].kind, InterruptedSave::Kind::kTorn);
        EXPECT_EQ(RestoreInterruptedSave(found[0]), "");
        EXPECT_EQ(Read(plan), oldContent);
        EXPECT_TRUE(FindInterruptedSaves().empty());
      }
      EXPECT_EQ(CountIn(GetSaveRecordFolder()), 0u);
    }
  }
}

// A file mounted on its own (bound over itself, as a container or a sandbox sets one up) in a folder
// that takes new files: no rename replaces it ("Device or resource busy"), so the save writes it in
// place. The mount stays on the file, which holds the new content, also under the mount; nothing of
// the save is left beside it.
TEST_F(FileUtilTest, AFileMountedOnItsOwnIsWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a file needs root";
  const fs::path plan = m_dir / "plan.bfb";
  WriteRaw(plan, std::string(3000, 'o'));
  if (::mount(plan.c_str(), plan.c_str(), nullptr, MS_BIND, nullptr) != 0) GTEST_SKIP() << "no mount here";
  ASSERT_EQ(IsMountRoot(plan), 1);
  struct stat before = {}, after = {};
  ASSERT_EQ(::stat(plan.c_str(), &before), 0);
  const Bytes newContent = Patterned(5000, 'N');
  EXPECT_EQ(SaveBytesAtomically(plan, newContent), "");
  EXPECT_EQ(Read(plan), newContent);
  ASSERT_EQ(::stat(plan.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
  EXPECT_EQ(IsMountRoot(plan), 1) << "the mount stays";
  EXPECT_EQ(NamesIn(m_dir), std::vector<std::string>{"plan.bfb"});
  ASSERT_EQ(::umount2(plan.c_str(), MNT_DETACH), 0);
  EXPECT_EQ(Read(plan), newContent);
}

// A file system that damages what another program writes (fusefat: a file that program opened with
// O_TRUNC shows by its name the size it had before, while opened it has its real size): a window's
// save of that file, once the user chose to write over it (asked, Yes), finds it at its last look
// otherwise than it was shown, every time. Ten saves in a row say so, write nothing, and advise
// Save As (a look at the file finds it as shown: a save there meets the same again), never to save
// again; Save As under another name there works. A window whose save is refused at that path while
// nothing changed the file since its save before was refused there likewise (the file as it saw it,
// another's now) is advised to save again once, then Save As.
TEST_F(FileUtilTest, ASaveRefusedAgainAndAgainNeverAdvisesSavingAgainInALoop) {
  const fs::path folder = m_dir / "fat";
  fs::create_directory(folder);
  const fs::path plan = folder / "plan.bfb";
  const Bytes mine = Patterned(6000, 'm');
  const Bytes theirs = Patterned(2500, 't');
  const std::string saveAgain = "Save again";
  const std::string saveAs = "Save the diagram elsewhere with Save As.";
  const std::string refused = "Cannot save \"" + plan.string() +
                              "\": another program changed, replaced or deleted it (or put a file at that "
                              "path) while it was being saved. Nothing was written. ";
  const ScopedSimulatedMount mount(folder, MountKind::kDamagesOthersWrites);
  ASSERT_EQ(SaveBytesAtomically(plan, mine), "");
  const FileSeen seen = LookAtFile(plan);  // as the window saved it
  WriteAsAnotherProgram(plan, theirs);
  struct stat byName = {};
  ASSERT_EQ(::stat(plan.c_str(), &byName), 0);
  ASSERT_EQ(byName.st_size, 6000) << "the damage: its old size by its name";
  for (int save = 0; save < 10; ++save) {
    SCOPED_TRACE("save " + std::to_string(save + 1));
    const FileSeen shown = LookAtFile(plan);  // what the user was asked about, and answered Yes
    ASSERT_FALSE(shown.SameAs(seen));
    ASSERT_EQ(shown.size, theirs.size());
    const std::string error = SaveBytesAtomically(plan, mine, SaveLinks::kFollow, FileDurability::kDurable,
                                                  nullptr, nullptr, &shown);
    EXPECT_EQ(error.rfind(refused, 0), 0u) << error;
    EXPECT_EQ(error.find(saveAgain), std::string::npos) << error;
    EXPECT_EQ(error.substr(error.size() - saveAs.size()), saveAs) << error;
    EXPECT_NE(error.find("its file system does not show the file the same way each time"), std::string::npos)
        << error;
    EXPECT_EQ(Read(plan), theirs);
  }
  EXPECT_EQ(SaveBytesAtomically(folder / "plan-2.bfb", mine), "");
  EXPECT_EQ(Read(folder / "plan-2.bfb"), mine);

  // Another file, refused over the file as the window last saw it: once to save again, then Save As.
  const fs::path other = folder / "other.bfb";
  ASSERT_EQ(SaveBytesAtomically(other, mine), "");
  const FileSeen otherSeen = LookAtFile(other);
  WriteAsAnotherProgram(other, theirs);
  for (int save = 0; save < 3; ++save) {
    SCOPED_TRACE("as last saved, save " + std::to_string(save + 1));
    const std::string error = SaveBytesAtomically(other, mine, SaveLinks::kFollow, FileDurability::kDurable,
                                                  nullptr, nullptr, &otherSeen);
    const std::string refused = "Cannot save \"" + other.string() +
                                "\": another program changed, replaced or deleted it (or put a file at that "
                                "path) while it was being saved. Nothing was written. ";
    EXPECT_EQ(error.rfind(refused, 0), 0u) << error;
    if (save == 0) {
      EXPECT_NE(error.find(saveAgain), std::string::npos) << error;
    } else {
      EXPECT_EQ(error.find(saveAgain), std::string::npos) << error;
      EXPECT_NE(
          error.find("The save before this one at that path was refused the same way, and the file is as "
                     "it was then"),
          std::string::npos)
          << error;
    }
  }
  // Once another program changed it between two refusals, saving again is the advice again.
  WriteAsAnotherProgram(other, Patterned(2600, 'u'));
  const std::string changed = SaveBytesAtomically(other, mine, SaveLinks::kFollow, FileDurability::kDurable,
                                                  nullptr, nullptr, &otherSeen);
  EXPECT_NE(changed.find(saveAgain), std::string::npos) << changed;
  EXPECT_EQ(Read(other), Patterned(2600, 'u'));
}

// A save in place writes only into the file at the path it was asked to save. Another program
// that moves, replaces or deletes that file before the write (while the copy is made) has the
// save refused with nothing written: the file put at the path as that program left it, the old
// file (under its other name, or where it was moved) unchanged, no copy or record left. One
// that does so while the content goes in has the save refused too, and the file written into
// gets its old content back; where that fails (its disk full), the copy and its record stay,
// named.
TEST_F(FileUtilTest, ASaveInPlaceWritesOnlyIntoTheFileAtItsPath) {
  const fs::path p = m_dir / "plan.bfb";
  const fs::path second = m_dir / "second-name.bfb";
  const fs::path moved = m_dir / "moved.bfb";
  const fs::path link = m_dir / "link.bfb";
  const fs::path other = m_dir / "other.bfb";
  const Bytes oldContent(3000, 'o');
  const Bytes theirs(100, 't');
  const Bytes newContent(2000, 'n');
  const auto putTheirs = [&] {
    WriteRaw(m_dir / "theirs.tmp", std::string(theirs.begin(), theirs.end()));
    fs::rename(m_dir / "theirs.tmp", p);
  };
  struct rlimit saved = {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto fillDisk = [&] {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 2500;  // the new content fits, the old does not
    ::setrlimit(RLIMIT_FSIZE, &small);
  };
  const char* const before =
      "while it was being saved. Nothing was written. Save again to write the diagram at that path.";
  const char* const during =
      "while it was written, so the diagram is not saved at that path. Save again to write the diagram at "
      "that path.";
  struct Case {
    const char* what;
    SaveStep at;
    std::function<void()> act;
    const char* said;
    std::optional<Bytes> atPath;  // what the path holds after (nullopt: nothing there)
    fs::path written;             // the file the save opened, where it is after
    bool keptCopy = false;        // the copy and its record stay, named
    fs::path saved = {};          // the path the save is asked to write (p if empty)
  } cases[] = {
      {"a new file renamed over it", SaveStep::kWrite, putTheirs, before, theirs, second},
      {"deleted", SaveStep::kWrite, [&] { fs::remove(p); }, before, std::nullopt, second},
      {"moved away", SaveStep::kWrite, [&] { fs::rename(p, moved); }, before, std::nullopt, moved},
      {"its link turned to another file", SaveStep::kWrite,
       [&] {
         fs::remove(link);
         fs::create_symlink(other, link);
       },
       before, oldContent, second, false, link},
      {"a new file renamed over it while written", SaveStep::kWritten, putTheirs, during, theirs, second},
      {"moved away while written", SaveStep::kWritten, [&] { fs::rename(p, moved); }, during, std::nullopt,
       moved},
      {"moved away while written, its disk full", SaveStep::kWritten,
       [&] {
         fs::rename(p, moved);
         fillDisk();
       },
       "while it was written, so the diagram is not saved at that path. Its old content is in \"",
       std::nullopt, moved, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(m_dir)) fs::remove_all(e.path());
    for (const auto& e : fs::directory_iterator(GetSaveRecordFolder())) fs::remove_all(e.path());
    WriteRaw(p, std::string(oldContent.begin(), oldContent.end()));
    fs::create_hard_link(p, second);  // written in place
    WriteRaw(other, "another file");
    fs::create_symlink(p, link);
    const fs::path asked = c.saved.empty() ? p : c.saved;
    g_saveStep = [&](SaveStep step, const fs::path&) {
      if (step == c.at) c.act();
    };
    const std::string error = SaveBytesAtomically(asked, newContent);
    g_saveStep = nullptr;
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(
        error.rfind("Cannot save \"" + asked.string() + "\": another program moved, replaced or deleted it ",
                    0),
        0u)
        << error;
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
    if (c.atPath) {
      EXPECT_EQ(Read(p), *c.atPath);
    } else {
      EXPECT_FALSE(fs::exists(p));
    }
    EXPECT_EQ(Read(other), Bytes({'a', 'n', 'o', 't', 'h', 'e', 'r', ' ', 'f', 'i', 'l', 'e'}));
    std::vector<std::string> left =
        Others({"plan.bfb", "second-name.bfb", "moved.bfb", "link.bfb", "other.bfb"});
    if (!c.keptCopy) {
      EXPECT_EQ(Read(c.written), oldContent) << "the file written into holds its old content";
      EXPECT_EQ(left, std::vector<std::string>{}) << "no copy left";
      EXPECT_EQ(CountIn(GetSaveRecordFolder()), 0u) << "no record left";
      continue;
    }
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(error.find((m_dir / left[0]).string()), std::string::npos) << error;
    EXPECT_EQ(Read(m_dir / left[0]), oldContent) << "the copy holds the old content";
    EXPECT_EQ(CountIn(GetSaveRecordFolder()), 1u) << "its record stays";
  }
}

// A save refused because another program moved, replaced or deleted the file (or its folder)
// while it was saved says what the next save at that path does, and it does that: save again
// where a save there can write (the file replaced, or deleted from a folder that takes new
// files), else why it cannot and Save As (its folder renamed: "No such file or directory"; the
// file deleted from a folder that takes no new file: "Permission denied", met as a plain user).
TEST_F(FileUtilTest, ARefusalsAdviceIsWhatTheNextSaveDoes) {
  const fs::path folder = m_dir / "work";
  const fs::path p = folder / "plan.bfb";
  const Bytes oldContent(3000, 'o');
  const Bytes newContent(2000, 'n');
  const std::string saveAgain = "Save again to write the diagram at that path.";
  struct Case {
    const char* what;
    SaveStep at;
    bool closedFolder;  // the folder takes no new file (a plain user's folder of mode 0555)
    std::function<void()> act;
    std::string advice;  // how the error ends
    const char* again;   // the next save's error, or empty where it writes
  } cases[] = {
      {"deleted", SaveStep::kWrite, false, [&] { fs::remove(p); }, saveAgain, ""},
      {"replaced", SaveStep::kWrite, false,
       [&] {
         WriteRaw(folder / "theirs", "theirs");
         fs::rename(folder / "theirs", p);
       },
       saveAgain, ""},
      {"deleted while written", SaveStep::kWritten, false, [&] { fs::remove(p); }, saveAgain, ""},
      {"its folder renamed", SaveStep::kWrite, false, [&] { fs::rename(folder, m_dir / "renamed"); },
       "Its folder \"" + folder.string() +
           "\" is not there now, so a save at that path cannot write it: save the diagram elsewhere with "
           "Save As.",
       "No such file or directory"},
      {"its folder renamed while written", SaveStep::kWritten, false,
       [&] { fs::rename(folder, m_dir / "renamed"); },
       "Its folder \"" + folder.string() +
           "\" is not there now, so a save at that path cannot write it: save the diagram elsewhere with "
           "Save As.",
       "No such file or directory"},
      {"deleted from a folder that takes no new file", SaveStep::kWrite, true, [&] { fs::remove(p); },
       "Nothing stands at that path now, and its folder \"" + folder.string() +
           "\" takes no new file (Permission denied): save the diagram elsewhere with Save As.",
       "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const fs::path& f : {folder, m_dir / "renamed"}) {
      if (fs::exists(f)) ::chmod(f.c_str(), 0755);
      fs::remove_all(f);
    }
    fs::create_directory(folder);
    WriteRaw(p, std::string(oldContent.begin(), oldContent.end()));
    // Written in place: a second name, or a folder that takes no new file.
    if (!c.closedFolder) fs::create_hard_link(p, folder / "second-name.bfb");
    ::chmod(p.c_str(), 0666);
    if (c.closedFolder) ::chmod(folder.c_str(), 0555);
    std::optional<PlainUserPermissions> plain;
    if (c.closedFolder) plain.emplace();
    g_saveStep = [&](SaveStep step, const fs::path&) {
      if (step == c.at) {
        // The other program has its rights.
        plain.reset();
        c.act();
        if (c.closedFolder) plain.emplace();
      }
    };
    const std::string error = SaveBytesAtomically(p, newContent);
    g_saveStep = nullptr;
    EXPECT_EQ(
        error.rfind("Cannot save \"" + p.string() + "\": another program moved, replaced or deleted it ", 0),
        0u)
        << error;
    ASSERT_GE(error.size(), c.advice.size());
    EXPECT_EQ(error.substr(error.size() - c.advice.size()), c.advice) << error;
    // The next save does what the refusal said.
    const std::string again = SaveBytesAtomically(p, newContent);
    plain.reset();
    if (*c.again == '\0') {
      EXPECT_EQ(again, "");
      EXPECT_EQ(Read(p), newContent);
    } else {
      EXPECT_NE(again.find(c.again), std::string::npos) << again;
      EXPECT_FALSE(fs::exists(p));
    }
    EXPECT_EQ(CountIn(GetSaveRecordFolder()), 0u) << "no record left";
  }
  ::chmod(folder.c_str(), 0755);
}

// A save of a window's own file (over: the file as the window last opened or saved it, or as
// the user was shown it) writes only over that file as it was: not over one another program
// changed in place (the same size, its time set back), put in its place (holding the same
// content), gave another owner or deleted, before the save or while it runs (just before the
// file is written, or the new one takes its place); nor where nothing was, over a file another
// program put there. Each such save writes nothing and leaves nothing, and says so; a save
// over the file as seen writes it, and gives the file as it left it. Both ways a save goes: a
// new file in the file's place, and the file written in place (a second name).
TEST_F(FileUtilTest, AWindowsSaveWritesOnlyOverTheFileItSaw) {
  const fs::path p = m_dir / "plan.bfb";
  const Bytes oldContent(3000, 'o');
  const Bytes newContent(2000, 'n');
  Bytes theirs = oldContent;
  theirs[1500] = 't';
  const auto changeInPlace = [&] {
    struct stat st = {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    std::fstream(p, std::ios::in | std::ios::out | std::ios::binary).seekp(1500).put('t');
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
  };
  const auto replaceBySame = [&] {
    WriteRaw(m_dir / "theirs.tmp", std::string(oldContent.begin(), oldContent.end()));
    fs::rename(m_dir / "theirs.tmp", p);
  };
  const auto giveAway = [&] { ASSERT_EQ(::chown(p.c_str(), kOtherId, kOtherId), 0); };
  const auto remove = [&] { fs::remove(p); };
  const std::string refused = "Cannot save \"" + p.string() +
                              "\": another program changed, replaced or deleted it (or put a file at that "
                              "path) while it was being saved. Nothing was written.";
  enum class When { kBefore, kWrite, kReplace };
  struct Case {
    const char* what;
    bool there;  // a file stands at the path when the window sees it
    When when;
    std::function<void()> act;
    bool rootOnly = false;
  } cases[] = {
      {"as seen", true, When::kBefore, nullptr},
      {"changed in place", true, When::kBefore, changeInPlace},
      {"replaced by the same content", true, When::kBefore, replaceBySame},
      {"given to another user", true, When::kBefore, giveAway, true},
      {"deleted", true, When::kBefore, remove},
      {"changed in place just before the write", true, When::kWrite, changeInPlace},
      {"replaced just before the write", true, When::kWrite, replaceBySame},
      {"changed in place just before the rename", true, When::kReplace, changeInPlace},
      {"replaced just before the rename", true, When::kReplace, replaceBySame},
      {"nothing there, as seen", false, When::kBefore, nullptr},
      {"a file put there", false, When::kBefore, replaceBySame},
      {"a file put there just before the rename", false, When::kReplace, replaceBySame},
  };
  for (const bool inPlace : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (inPlace ? ", in place" : ", replaced"));
      if (c.rootOnly && ::geteuid() != 0) continue;
      if (!c.there && inPlace) continue;  // nothing to write in place
      if (c.when == When::kReplace && inPlace) continue;
      if (c.when == When::kWrite && !inPlace) continue;
      for (const auto& e : fs::directory_iterator(m_dir)) fs::remove_all(e.path());
      if (c.there) {
        WriteRaw(p, std::string(oldContent.begin(), oldContent.end()));
        if (inPlace) fs::create_hard_link(p, m_dir / "second-name.bfb");
      }
      // What the window saw: the file as it read it, which is the file at its path as a look finds it.
      Bytes read;
      FileSeen seen;
      if (c.there) {
        ASSERT_EQ(ReadFileBytes(p, read, size_t{1} << 20, &seen), "");
        ASSERT_TRUE(seen.there);
      }
      ASSERT_TRUE(LookAtFile(p).SameAs(seen));
      if (c.when == When::kBefore && c.act) c.act();
      const Bytes atPath = fs::exists(p) ? Read(p) : Bytes();
      g_saveStep = [&](SaveStep step, const fs::path&) {
        if ((step == SaveStep::kWrite && c.when == When::kWrite) ||
            (step == SaveStep::kReplace && c.when == When::kReplace))
          c.act();
      };
      FileSeen written;
      const std::string error = SaveBytesAtomically(
          p, newContent, SaveLinks::kFollow, FileDurability::kDurable, nullptr, nullptr, &seen, &written);
      g_saveStep = nullptr;
      if (!c.act) {
        EXPECT_EQ(error, "");
        EXPECT_EQ(Read(p), newContent);
        // The file as the save left it: the one at the path, holding what was written.
        EXPECT_TRUE(written.there);
        EXPECT_EQ(written.size, newContent.size());
        EXPECT_EQ(written.hash, HashBytes(newContent));
        EXPECT_TRUE(LookAtFile(p).SameAs(written));
        EXPECT_FALSE(LookAtFile(p).SameAs(seen));
        if (inPlace) {
          EXPECT_EQ(Read(m_dir / "second-name.bfb"), newContent);
        }
      } else {
        EXPECT_EQ(error.rfind(refused, 0), 0u) << error;
        EXPECT_FALSE(written.there);
        // What the other program left stands as it left it.
        if (c.when != When::kBefore) {
          EXPECT_NE(Read(p), newContent);
        } else if (fs::exists(p)) {
          EXPECT_EQ(Read(p), atPath);
        } else {
          EXPECT_TRUE(atPath.empty());
        }
        if (inPlace) {
          EXPECT_NE(Read(m_dir / "second-name.bfb"), newContent) << "nothing written into the file seen";
        }
      }
      EXPECT_EQ(Others({"plan.bfb", "second-name.bfb"}), std::vector<std::string>{}) << "nothing left";
      EXPECT_EQ(CountIn(GetSaveRecordFolder()), 0u) << "no record left";
    }
  }
}

// A window's save puts its new file in the place of the file seen in one step, exchanging the
// two, and only then looks at what it took the place of: a file another program renamed over
// the path at the last moment (just before that step) is put back, and nothing is written. A
// second file renamed over the path while the first is looked at leaves both named (the first
// back at the path, the second under the save's temporary name: its record keeps it named) and
// the diagram unsaved; what the save took cannot be put back where a program removed it from
// the temporary name (the new file stays, said). A link the user chose to replace is replaced
// only while it is the link seen. A save as seen leaves nothing of the file seen.
TEST_F(FileUtilTest, AFileRenamedOverThePathAsTheSaveTakesItsPlaceIsPutBack) {
  const fs::path p = m_dir / "plan.bfb";
  const Bytes oldContent(3000, 'o');
  const Bytes newContent(2000, 'n');
  const auto put = [&](const fs::path& at, const std::string& what) {
    WriteRaw(m_dir / "theirs.tmp", what);
    fs::rename(m_dir / "theirs.tmp", at);
  };
  const auto seenNow = [&] {
    for (const auto& e : fs::directory_iterator(m_dir)) fs::remove_all(e.path());
    WriteRaw(p, std::string(oldContent.begin(), oldContent.end()));
    return LookAtFile(p);
  };
  const auto save = [&](const FileSeen& seen, const std::function<void(SaveStep, const fs::path&)>& step) {
    g_saveStep = step;
    const std::string error = SaveBytesAtomically(p, newContent, SaveLinks::kFollow, FileDurability::kDurable,
                                                  nullptr, nullptr, &seen, nullptr);
    g_saveStep = nullptr;
    return error;
  };
  const std::string refused =
      "Cannot save \"" + p.string() +
      "\": another program changed, replaced or deleted it (or put a file at that "
      "path) while it was being saved. Nothing was written. Save again: where the file "
      "is not as this window last opened or saved it, the editor says what changed and "
      "asks first.";
  {
    SCOPED_TRACE("as seen");
    const FileSeen seen = seenNow();
    int exchanged = 0;
    EXPECT_EQ(save(seen, [&](SaveStep step, const fs::path&) { exchanged += step == SaveStep::kExchanged; }),
              "");
    EXPECT_EQ(exchanged, 1);
    EXPECT_EQ(Read(p), newContent);
    EXPECT_EQ(Others({"plan.bfb"}), std::vector<std::string>{});
  }
  {
    SCOPED_TRACE("renamed over the path just before the exchange");
    const FileSeen seen = seenNow();
    EXPECT_EQ(save(seen,
                   [&](SaveStep step, const fs::path&) {
                     if (step == SaveStep::kReplace) put(p, "theirs");
                   }),
              refused);
    EXPECT_EQ(Read(p), Bytes({'t', 'h', 'e', 'i', 'r', 's'}));
    EXPECT_EQ(Others({"plan.bfb"}), std::vector<std::string>{});
    EXPECT_EQ(CountIn(GetSaveRecordFolder()), 0u);
  }
  {
    SCOPED_TRACE("a second file renamed over the path as the first is looked at");
    const FileSeen seen = seenNow();
    fs::path tmp;
    const std::string error = save(seen, [&](SaveStep step, const fs::path& file) {
      if (step == SaveStep::kReplace) put(p, "first");
      if (step == SaveStep::kExchanged) {
        tmp = file;
        put(p, "second");
      }
    });
    EXPECT_EQ(error, "Cannot save \"" + p.string() +
                         "\": other programs put files at that path just as the diagram took its place. The "
                         "file put there first is back at that path, and the one put there next is \"" +
                         tmp.string() + "\"; the diagram is not saved.");
    EXPECT_EQ(Read(p), Bytes({'f', 'i', 'r', 's', 't'}));
    EXPECT_EQ(Read(tmp), Bytes({'s', 'e', 'c', 'o', 'n', 'd'}));
    const std::vector<InterruptedSave> found = FindInterruptedSaves();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, InterruptedSave::Kind::kVoid);
    EXPECT_EQ(found[0].copy, tmp);
    EXPECT_TRUE(fs::exists(tmp)) << "what another program put there is never removed";
    fs::remove(found[0].record);
  }
  {
    SCOPED_TRACE("what the exchange took removed from the temporary name");
    const FileSeen seen = seenNow();
    fs::path tmp;
    const std::string error = save(seen, [&](SaveStep step, const fs::path& file) {
      if (step == SaveStep::kReplace) put(p, "theirs");
      if (step == SaveStep::kExchanged) {
        tmp = file;
        fs::remove(file);
      }
    });
    EXPECT_EQ(error,
              "Cannot save \"" + p.string() +
                  "\": another program put another file at that path just as the diagram took its "
                  "place, and that file could not be put back (No such file or directory). The diagram "
                  "is at \"" +
                  p.string() + "\" now; the file that program put there was last at \"" + tmp.string() +
                  "\".");
    EXPECT_EQ(Read(p), newContent);
    for (const InterruptedSave& f : FindInterruptedSaves()) fs::remove(f.record);
  }
  {
    SCOPED_TRACE("a link replaced, as seen and not");
    for (const bool another : {false, true}) {
      for (const auto& e : fs::directory_iterator(m_dir)) fs::remove_all(e.path());
      WriteRaw(m_dir / "other.bfb", "another diagram");
      fs::create_symlink("other.bfb", p);
      FileSeen seen = LookAtFile(p);
      ASSERT_TRUE(seen.link);
      seen.replaceLink = true;
      const std::string error = save(seen, [&](SaveStep step, const fs::path&) {
        if (step == SaveStep::kReplace && another) {
          fs::create_symlink("third.bfb", m_dir / "link.tmp");
          fs::rename(m_dir / "link.tmp", p);
        }
      });
      EXPECT_EQ(Read(m_dir / "other.bfb"),
                Bytes({'a', 'n', 'o', 't', 'h', 'e', 'r', ' ', 'd', 'i', 'a', 'g', 'r', 'a', 'm'}))
          << "what the link leads to stays as it is";
      if (another) {
        EXPECT_EQ(error, refused);
        EXPECT_TRUE(fs::is_symlink(p));
        EXPECT_EQ(fs::read_symlink(p), fs::path("third.bfb"));
      } else {
        EXPECT_EQ(error, "");
        EXPECT_FALSE(fs::is_symlink(p));
        EXPECT_EQ(Read(p), newContent);
      }
      EXPECT_EQ(Others({"plan.bfb", "other.bfb"}), std::vector<std::string>{});
      EXPECT_EQ(CountIn(GetSaveRecordFolder()), 0u);
    }
  }
}

// A save of the user's file that was killed leaves its temporary file, which its record
// names: the next save of the file removes both. Files that only look like a save's
// temporary files stay beside the user's file, whatever their names say. The program's
// own files (settings) keep no record: what their saves that died left beside them goes.
TEST_F(FileUtilTest, ASaveRemovesTheTemporaryFilesOfSavesThatDied) {
  const fs::path p = m_dir / "plan.bfb";
  WriteRaw(p, "old");
  ASSERT_TRUE(KillSave(p, Bytes(1000, 1), 0, StopAt::kWrite));
  ASSERT_EQ(Others({"plan.bfb"}).size(), 1u);
  ASSERT_EQ(CountIn(GetSaveRecordFolder()), 1u);
  const std::string live = "plan.bfb.tmp-" + std::to_string(::getpid()) + "-abcdef";
  const std::string dead = "plan.bfb.tmp-" + std::to_string(DeadPid()) + "-abcdef";
  const auto twoHoursAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
  std::vector<std::string> lookAlikes = {live, dead, "plan.bfb.tmp-old123", "plan.bfb.tmp-new123",
                                         "other.bfb.tmp-old456"};
  for (const std::string& name : lookAlikes) {
    WriteRaw(m_dir / name, "x");
    fs::last_write_time(m_dir / name, twoHoursAgo);
  }
  EXPECT_EQ(SaveBytesAtomically(p, Bytes{9}), "");
  auto left = Others({"plan.bfb"});
  std::sort(left.begin(), left.end());
  std::sort(lookAlikes.begin(), lookAlikes.end());
  EXPECT_EQ(left, lookAlikes);
  EXPECT_EQ(CountIn(GetSaveRecordFolder()), 0u);

  const fs::path settings = m_dir / "settings.ini";
  WriteRaw(settings, "a=1");
  const std::string liveSettings = "settings.ini.tmp-" + std::to_string(::getpid()) + "-abcdef";
  for (const std::string& name : {liveSettings, "settings.ini.tmp-" + std::to_string(DeadPid()) + "-abcdef",
                                  std::string("settings.ini.tmp-old789")}) {
    WriteRaw(m_dir / name, "x");
    fs::last_write_time(m_dir / name, twoHoursAgo);
  }
  EXPECT_EQ(SaveBytesAtomically(settings, Bytes{1}, SaveLinks::kReplace), "");
  left = Others({"plan.bfb", "settings.ini"});
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected = lookAlikes;
  expected.push_back(liveSettings);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
}

// An in-place save killed at any point leaves the file's old content, or a torn file
// whose old content FindInterruptedSaves offers back, intact; once dealt with, no copy
// or record stays behind.
TEST_F(FileUtilTest, AKilledInPlaceSaveLosesNothing) {
  const Bytes oldContent(300000, 'o');
  const Bytes newContent(1000000, 'n');
  struct Case {
    const char* what;
    rlim_t limit;
    bool stop;
    bool torn;
  };
  const Case cases[] = {
      {"killed while it copies the old content", 100000, false, false},
      {"stopped just before it writes the file, then killed", 0, true, false},
      {"killed half way through the file", 500000, false, true},
  };
  const fs::path p = m_dir / "plan.bfb";
  for (const Case& c : cases) {
    for (const bool restore : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (restore ? ", put back" : ", kept as it is"));
      fs::remove(m_dir / "other-name.bfb");
      std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(oldContent.data()), 300000);
      fs::create_hard_link(p, m_dir / "other-name.bfb");  // written in place to keep both names
      ASSERT_TRUE(KillSave(p, newContent, c.limit, c.stop));
      const Bytes left = Read(p);
      EXPECT_EQ(left == oldContent, !c.torn);
      if (c.torn) {
        EXPECT_EQ(Bytes(left.begin(), left.begin() + 1000), Bytes(1000, 'n'));
      }
      const std::vector<InterruptedSave> found = FindInterruptedSaves(&p);
      ASSERT_EQ(found.size(), c.torn ? 1u : 0u);
      if (c.torn) {
        EXPECT_EQ(found[0].kind, InterruptedSave::Kind::kTorn);
        EXPECT_EQ(Read(found[0].copy), oldContent);
        // What the user is told: the file now, and the older content kept.
        EXPECT_TRUE(found[0].fileFound);
        EXPECT_EQ(found[0].fileSize, left.size());
        EXPECT_EQ(found[0].copySize, oldContent.size());
        EXPECT_FALSE(found[0].copyIsNew);
        EXPECT_LE(found[0].copyTime, found[0].fileTime);
        EXPECT_TRUE(FindInterruptedSaves().size() == 1u) << "offered again until decided";
        if (restore) {
          EXPECT_EQ(RestoreInterruptedSave(found[0]), "");
          EXPECT_EQ(Read(p), oldContent);
          EXPECT_EQ(Read(m_dir / "other-name.bfb"), oldContent);
        } else {
          DiscardInterruptedSave(found[0]);
          EXPECT_EQ(Read(p), left);
        }
      }
      EXPECT_TRUE(FindInterruptedSaves().empty());
      EXPECT_TRUE(Others({"plan.bfb", "other-name.bfb"}).empty());
      EXPECT_TRUE(fs::is_empty(GetSaveRecordFolder()));
    }
  }
  // The save finished: nothing to offer; a later save goes through.
  EXPECT_EQ(SaveBytesAtomically(p, newContent), "");
  EXPECT_TRUE(FindInterruptedSaves().empty());
  EXPECT_EQ(Read(m_dir / "other-name.bfb"), newContent);

  // Files beside it that only look like copies (no record names them: an earlier version
  // kept its records where a restart lost them) stay, whatever they hold; those that
  // hold anything are listed for the user.
  const std::string kept = "plan.bfb.bak-" + std::to_string(DeadPid()) + "-kept00";
  const std::string empty = "plan.bfb.bak-" + std::to_string(DeadPid()) + "-empty0";
  WriteRaw(m_dir / kept, "old content");
  WriteRaw(m_dir / empty, "");
  for (const std::string& name : {kept, empty}) ASSERT_EQ(::chmod((m_dir / name).c_str(), 0600), 0);
  EXPECT_TRUE(FindInterruptedSaves(&p).empty());
  EXPECT_EQ(SaveBytesAtomically(p, oldContent), "");
  auto others = Others({"plan.bfb", "other-name.bfb"});
  std::sort(others.begin(), others.end());
  std::vector<std::string> both = {empty, kept};
  std::sort(both.begin(), both.end());
  EXPECT_EQ(others, both);
  const std::vector<LeftFile> listed = FindLeftFilesBeside(p);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].path.filename(), kept);
  EXPECT_FALSE(listed[0].newContent);
  EXPECT_EQ(listed[0].size, 11u);
}

// Where the file's folder takes no copy, the copy goes into the program's state folder: a
// torn save is offered back from there, and once the file holds what the user chose no
// copy or record stays.
TEST_F(FileUtilTest, CopiesInTheStateFolderAreOfferedBack) {
  if (::geteuid() != 0) GTEST_SKIP() << "a folder closed to the user needs root";
  ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
  fs::create_directory(m_dir / "closed");
  const fs::path p = m_dir / "closed" / "plan.bfb";
  const Bytes oldContent(300000, 'o');
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(oldContent.data()), 300000);
  ASSERT_EQ(::chown(p.c_str(), kOtherId, kOtherId), 0);
  ASSERT_TRUE(KillSave(p, Bytes(1000000, 'n'), 100000, false, kOtherId));  // dies while copying
  ASSERT_TRUE(KillSave(p, Bytes(1000000, 'n'), 500000, false, kOtherId));  // tears the file
  const fs::path state = m_state / ("user-" + std::to_string(kOtherId)) / "zovuzi-editor";
  EXPECT_EQ(CountIn(state / "copies"), 2u);
  EXPECT_EQ(CountIn(state / "saves"), 2u);
  EXPECT_EQ(CountIn(m_tmp), 0u) << "nothing in the temporary folder";
  // The copy the first save did not finish is only named (nothing says it is the start of
  // the old content while the file is torn); once the old content is back in the file, which
  // begins with the copy's bytes, it goes.
  EXPECT_EQ(RunAs(kOtherId, kOtherId,
                  [&] {
                    std::vector<InterruptedSave> found = FindInterruptedSaves();
                    std::sort(
                        found.begin(), found.end(),
                        [](const InterruptedSave& a, const InterruptedSave& b) { return a.kind < b.kind; });
                    if (found.size() != 2 || found[0].kind != InterruptedSave::Kind::kTorn ||
                        found[0].copy.parent_path() != state / "copies")
                      return 1;
                    if (found[1].kind != InterruptedSave::Kind::kVoid ||
                        found[1].voidReason != InterruptedSave::VoidReason::kNothingKept)
                      return 4;
                    if (!RestoreInterruptedSave(found[0]).empty()) return 2;
                    return FindInterruptedSaves().empty() ? 0 : 3;
                  }),
            0);
  EXPECT_EQ(Read(p), oldContent);
  EXPECT_EQ(CountIn(state / "copies"), 0u);
  EXPECT_EQ(CountIn(state / "saves"), 0u);
  EXPECT_TRUE(Others({"closed"}).empty());
}

// What a start offers and the user leaves undecided (Cancel, or No to deleting it) stays
// through every later completed save of the file, by any of its names: the save ends the
// offer to put the kept content over the newer file, never the content. The next look
// names it, with the file saved since; only the user's answer, or the file holding
// exactly that content, ends it. Each way the kept content used to go:
TEST_F(FileUtilTest, ALaterSaveEndsTheOfferNeverTheKeptContent) {
  const Bytes oldContent(300000, 'o');
  const Bytes later(2000, 'l');
  const auto only = [](InterruptedSave::Kind kind) {
    const std::vector<InterruptedSave> found = FindInterruptedSaves();
    EXPECT_EQ(found.size(), 1u);
    if (found.size() != 1) return InterruptedSave();
    EXPECT_EQ(found[0].kind, kind);
    return found[0];
  };

  // A torn save in place, left undecided; the user saves the file again by its second name.
  const fs::path p = m_dir / "plan.bfb";
  const fs::path second = m_dir / "second-name.bfb";
  WriteRaw(p, std::string(oldContent.begin(), oldContent.end()));
  fs::create_hard_link(p, second);
  ASSERT_TRUE(KillSave(p, Bytes(1000000, 'n'), 500000, false));
  const InterruptedSave torn = only(InterruptedSave::Kind::kTorn);
  EXPECT_EQ(SaveBytesAtomically(m_dir / "unrelated.bfb", Bytes{1}), "");
  only(InterruptedSave::Kind::kTorn);
  for (const Bytes& content : {later, Bytes(3000, 'm')}) {
    EXPECT_EQ(SaveBytesAtomically(second, content), "");
    EXPECT_EQ(Read(torn.copy), oldContent) << "the kept content stays";
    const InterruptedSave since = only(InterruptedSave::Kind::kSavedSince);
    EXPECT_EQ(since.copy, torn.copy);
    EXPECT_EQ(since.target, torn.target);
    EXPECT_EQ(since.fileSize, content.size());
    EXPECT_GT(since.savedTime, 0);
    EXPECT_FALSE(since.copyIsNew);
  }
  // The file holding exactly the kept content ends it (nothing it keeps is lost).
  EXPECT_EQ(SaveBytesAtomically(p, oldContent), "");
  EXPECT_TRUE(FindInterruptedSaves().empty());
  EXPECT_FALSE(fs::exists(torn.copy));
  EXPECT_EQ(CountIn(GetSaveRecordFolder()), 0u);

  // A replacement that died before it took the file's place, its complete new content
  // offered and left (Cancel); saved since, then deleted by the user's own answer.
  const fs::path q = m_dir / "single.bfb";
  WriteRaw(q, "before");
  ASSERT_TRUE(KillSave(q, Bytes(5000, 'n'), 0, StopAt::kReplace));
  const InterruptedSave unfinished = only(InterruptedSave::Kind::kUnfinished);
  EXPECT_EQ(SaveBytesAtomically(q, later), "");
  EXPECT_EQ(Read(unfinished.copy), Bytes(5000, 'n'));
  const InterruptedSave since = only(InterruptedSave::Kind::kSavedSince);
  EXPECT_TRUE(since.copyIsNew);
  EXPECT_EQ(Read(q), later);
  DiscardInterruptedSave(since);
  EXPECT_FALSE(fs::exists(unfinished.copy));
  EXPECT_TRUE(FindInterruptedSaves().empty());

  // Another program put other content at the path (a backup copied over the torn file):
  // the content is kept and named; a save by the editor keeps it too.
  fs::remove(second);
  WriteRaw(p, std::string(oldContent.begin(), oldContent.end()));
  fs::create_hard_link(p, second);
  ASSERT_TRUE(KillSave(p, Bytes(1000000, 'n'), 500000, false));
  WriteRaw(p, "a backup");
  const InterruptedSave kept = only(InterruptedSave::Kind::kKept);
  EXPECT_EQ(SaveBytesAtomically(p, later), "");
  EXPECT_EQ(Read(kept.copy), oldContent);
  EXPECT_EQ(only(InterruptedSave::Kind::kSavedSince).copy, kept.copy);

  // Another drive at the same place with a file of its own at that path, saved there:
  // when the drive with the torn file is back, its torn file is offered again.
  fs::remove(p);
  fs::remove(second);
  const fs::path stick = m_dir / "stick";
  fs::create_directory(stick);
  const fs::path s = stick / "plan.bfb";
  WriteRaw(s, std::string(oldContent.begin(), oldContent.end()));
  fs::create_hard_link(s, stick / "second-name.bfb");
  ASSERT_TRUE(KillSave(s, Bytes(1000000, 'n'), 500000, false));
  const Bytes tornBytes = Read(s);
  for (const InterruptedSave& k : FindInterruptedSaves())
    if (k.target != s) DiscardInterruptedSave(k);
  // Its copy in the program's copies folder (as for a folder that takes no new file).
  for (const fs::path& record : fs::directory_iterator(GetSaveRecordFolder())) {
    SaveRecord r;
    const Bytes text = Read(record);
    ASSERT_TRUE(DecodeSaveRecord(std::string(text.begin(), text.end()), &r));
    const fs::path moved = GetCopyFolder(CopyPlace::kState).folder / fs::path(r.copy).filename();
    fs::rename(r.copy, moved);
    r.copy = moved.string();
    WriteRaw(record, EncodeSaveRecord(r));
  }
  fs::rename(stick, m_dir / "away");
  fs::create_directory(stick);
  WriteRaw(s, "the other stick's plan");
  const std::vector<InterruptedSave> other = FindInterruptedSaves(&s);
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(other[0].kind, InterruptedSave::Kind::kKept);
  EXPECT_EQ(SaveBytesAtomically(s, later), "");
  fs::remove_all(stick);
  fs::rename(m_dir / "away", stick);
  ASSERT_EQ(Read(s), tornBytes);
  const std::vector<InterruptedSave> back = FindInterruptedSaves(&s);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].kind, InterruptedSave::Kind::kTorn);
  EXPECT_EQ(RestoreInterruptedSave(back[0]), "");
  EXPECT_EQ(Read(s), oldContent);
  EXPECT_TRUE(FindInterruptedSaves().empty());
}

// The same for records of the older forms this version reads (in place, a file at the
// recorded path holding other content): a later save keeps the copy, and the record,
// rewritten, says the file was saved since.
TEST_F(FileUtilTest, OlderRecordFormsKeepTheirContentThroughALaterSave) {
  const std::string oldContent(3000, 'o');
  const Bytes newContent(5000, 'n');
  const pid_t dead = DeadPid();
  const auto hex = [](std::uint64_t v) {
    char text[32];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(v));
    return std::string(text);
  };
  const Bytes oldBytes(oldContent.begin(), oldContent.end());
  for (int form = 1; form <= 3; ++form) {
    SCOPED_TRACE(form);
    const fs::path p = m_dir / ("form" + std::to_string(form) + ".bfb");
    const fs::path copy = m_dir / (p.filename().string() + ".bak-" + std::to_string(dead) + "-abcdef");
    WriteRaw(p, "a backup copied over the file");
    WriteRaw(copy, oldContent);
    std::string names = std::to_string(p.string().size()) + "\n" + p.string() + "\n" +
                        std::to_string(copy.string().size()) + "\n" + copy.string() + "\n";
    std::string text;
    if (form == 1) {
      text = "zovuzi in-place save 1\n" + names + "3000 " + hex(OldFormHash(oldBytes)) + " 5000 " +
             hex(OldFormHash(newContent)) + "\n";
    } else {
      text = "zovuzi save " + std::to_string(form) + "\nin-place\n" + names + "1 1 1 2 1 3000 " +
             hex(OldFormHash(oldBytes)) + " 1765500000 0 5000 " + hex(OldFormHash(newContent)) + "\n";
      if (form == 3) {
        text += "256 20";
        for (size_t at = 0; at < newContent.size(); at += 256)
          text += " " + hex(OldFormHash(std::span<const BYTE>(newContent)
                                            .subspan(at, std::min<size_t>(256, newContent.size() - at))));
        text += "\n";
      }
    }
    const fs::path record = GetSaveRecordFolder() / (std::to_string(dead) + "-form0" + std::to_string(form));
    WriteRaw(record, text);
    std::vector<InterruptedSave> found = FindInterruptedSaves(&p);
    ASSERT_EQ(found.size(), 1u);
    // Another file (the second and third forms name the file's device and inode, 1 and 2 here):
    // saved since or replaced. The first names none: the file may be the one that save wrote into,
    // which a record that no hash of its own guards cannot tell from one cut off part way.
    EXPECT_EQ(found[0].kind, form == 1 ? InterruptedSave::Kind::kMayBeTorn : InterruptedSave::Kind::kKept);
    EXPECT_EQ(SaveBytesAtomically(p, Bytes(100, 'l')), "");
    EXPECT_EQ(Read(copy), oldBytes);
    // Rewritten in a form of its own hash, saying what that save wrote by that hash.
    const Bytes rewritten = Read(record);
    SaveRecord marked;
    ASSERT_TRUE(DecodeSaveRecord(std::string(rewritten.begin(), rewritten.end()), &marked));
    EXPECT_EQ(marked.hash, RecordHash::kFnv1a);
    EXPECT_TRUE(marked.savedSince);
    EXPECT_EQ(marked.savedSize, 100u);
    EXPECT_EQ(marked.savedHash, OldFormHash(Bytes(100, 'l')));
    found = FindInterruptedSaves(&p);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, InterruptedSave::Kind::kSavedSince);
    EXPECT_EQ(found[0].copy, copy);
    DiscardInterruptedSave(found[0]);
    EXPECT_FALSE(fs::exists(record));
  }
}

// Two saves of one file that died before their rename, both offered: Yes to the first (a
// completed save of the file) leaves the second to its own question, which now says the
// file was saved since.
TEST_F(FileUtilTest, ARestoreLeavesTheOtherKeptContentToItsOwnQuestion) {
  const fs::path p = m_dir / "plan.bfb";
  WriteRaw(p, "before");
  ASSERT_TRUE(KillSave(p, Bytes(5000, 'a'), 0, StopAt::kReplace));
  ASSERT_TRUE(KillSave(p, Bytes(6000, 'b'), 0, StopAt::kReplace));
  std::vector<InterruptedSave> found = FindInterruptedSaves();
  ASSERT_EQ(found.size(), 2u);
  std::sort(found.begin(), found.end(),
            [](const InterruptedSave& a, const InterruptedSave& b) { return a.copySize < b.copySize; });
  for (const InterruptedSave& f : found) EXPECT_EQ(f.kind, InterruptedSave::Kind::kUnfinished);
  EXPECT_EQ(RestoreInterruptedSave(found[0]), "");
  EXPECT_EQ(Read(p), Bytes(5000, 'a'));
  EXPECT_FALSE(fs::exists(found[0].copy));
  EXPECT_EQ(Read(found[1].copy), Bytes(6000, 'b'));
  InterruptedSave now;
  ASSERT_TRUE(JudgeInterruptedSaveAgain(found[1], &now));
  EXPECT_EQ(now.kind, InterruptedSave::Kind::kSavedSince);
  EXPECT_EQ(now.copy, found[1].copy);
  EXPECT_FALSE(JudgeInterruptedSaveAgain(found[0], &now)) << "the restored one is settled";
}

// A killed save says how it ended. One that died where it was meant to passes: killed by the
// file size limit, or stopped at its step and killed there, the file as the save left it. One
// that completed, returned an error, or never came to the step it was to stop at fails,
// saying so, instead of passing for a killed save (a save that hangs is ended by its alarm,
// and that failure says so too).
TEST_F(FileUtilTest, AKilledSaveSaysHowItEnded) {
  const Bytes oldContent(1000, 'o');
  const Bytes newContent(3000, 'n');
  const auto with = [](rlim_t limit, StopAt stopAt) {
    SaveKill how;
    how.limit = limit;
    how.stopAt = stopAt;
    return how;
  };
  struct Case {
    const char* what;
    SaveKill how;
    bool inMissingFolder;
    const char* said;  // nullptr: it died where it was meant to, the file unchanged
  } cases[] = {
      {"the file size limit", with(2000, StopAt::kNowhere), false, nullptr},
      {"stopped just before the write", with(0, StopAt::kWrite), false, nullptr},
      {"stopped just before the replacement", with(0, StopAt::kReplace), false, nullptr},
      {"nothing kills it", with(0, StopAt::kNowhere), false, "completed the save: nothing killed it"},
      {"a limit it never reaches", with(5000, StopAt::kNowhere), false,
       "completed the save: nothing killed it"},
      {"a question never asked", with(0, StopAt::kQuestion), false, "completed the save: nothing killed it"},
      {"the save fails", with(2000, StopAt::kNowhere), true,
       "ended without dying: the save returned an error; it said: zovuzi_killed_save: Cannot create a file "
       "beside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path p = m_dir / (c.inMissingFolder ? "missing/plan.bfb" : "plan.bfb");
    if (!c.inMissingFolder) WriteRaw(p, std::string(oldContent.begin(), oldContent.end()));
    const ::testing::AssertionResult killed = KillSave(p, newContent, c.how);
    if (c.said == nullptr) {
      EXPECT_TRUE(killed);
      EXPECT_EQ(Read(p), oldContent);
    } else {
      EXPECT_FALSE(killed);
      EXPECT_NE(std::string(killed.message()).find(c.said), std::string::npos) << killed.message();
    }
    for (const auto& e : fs::directory_iterator(m_dir))
      if (e.path() != p) fs::remove_all(e.path());
  }
}

// A killed save that cannot be started says why: the folder on the way that the user it runs as
// may not enter (a checkout in a folder only its owner may enter). A body run as another user
// (RunAsPlainUser) starts a copy of the program in the test's own folder, which that user reaches.
TEST_F(FileUtilTest, AKilledSaveReachesItsProgramOrSaysWhyNot) {
  if (::geteuid() != 0) GTEST_SKIP() << "a folder of another user's needs root";
  char tmpl[] = "/tmp/zovuzi_private_XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const fs::path closed = tmpl;
  const fs::path p = m_dir / "plan.bfb";
  WriteRaw(p, "old content");
  {
    const ScopedKilledSaveCopy unreachable(closed);
    ASSERT_TRUE(unreachable.Made()) << unreachable.Why();
    ASSERT_EQ(::chown(closed.c_str(), kOtherId, kOtherId), 0);  // 0700, another's
    {
      const PlainUserPermissions plain;
      const ::testing::AssertionResult killed = KillSave(p, Bytes(3000, 'n'), 0, StopAt::kWrite);
      EXPECT_FALSE(killed);
      EXPECT_NE(std::string(killed.message())
                    .find("cannot start " + (closed / "zovuzi_killed_save").string() +
                          " as user 0: Permission "
                          "denied; that user may not enter the folder " +
                          closed.string() + " (owner 65534, mode 0700)"),
                std::string::npos)
          << killed.message();
    }
    EXPECT_EQ(RunAsPlainUser(m_dir,
                             [&] {
                               const ::testing::AssertionResult killed =
                                   KillSave(p, Bytes(3000, 'n'), 0, StopAt::kWrite);
                               return killed ? 0 : Failed(1, killed);
                             }),
              0);
  }
  EXPECT_EQ(Read(p), Bytes({'o', 'l', 'd', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't'}));
  fs::remove_all(closed);
}

// A fork that runs the program's own code beside another thread of the test program fails
// the test, naming that thread, and forks nothing.
TEST(ForkAloneTest, AForkBesideAnotherThreadFailsNamingIt) {
  int wake[2];
  ASSERT_EQ(::pipe(wake), 0);
  std::thread other([&] {
    char byte = 0;
    (void)!::read(wake[0], &byte, 1);
  });
  EXPECT_NONFATAL_FAILURE(
      {
        const pid_t pid = ForkAlone();
        if (pid == 0) ::_exit(0);
        EXPECT_EQ(pid, -1);
      },
      "this one runs others too");
  (void)!::write(wake[1], "w", 1);
  other.join();
  ::close(wake[0]);
  ::close(wake[1]);
}

// A content under 256 bytes is checked piece by piece too: a file of a size between the
// old and the new content that holds other bytes is not taken for the save cut off part
// way; the file the save really left is.
TEST_F(FileUtilTest, ASmallContentCutOffIsToldFromAnyOtherFile) {
  const fs::path p = m_dir / "small.bfb";
  const std::string oldContent(100, 'o');
  WriteRaw(p, oldContent);
  fs::create_hard_link(p, m_dir / "second-name.bfb");
  // The save writes the first 150 of its 200 bytes into the file and dies.
  SaveKill cutOff;
  cutOff.stopAt = StopAt::kWrite;
  cutOff.torn = 150;
  ASSERT_TRUE(KillSave(p, Bytes(200, 'n'), cutOff));
  ASSERT_EQ(Read(p), Bytes(150, 'n'));
  std::vector<InterruptedSave> found = FindInterruptedSaves(&p, SaveTidying::kLeave);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].kind, InterruptedSave::Kind::kTorn);
  for (const std::string& other : {std::string(150, 'x'), std::string(140, 'n') + std::string(10, 'x'),
                                   std::string(120, 'n') + std::string(30, 'o')}) {
    SCOPED_TRACE(other);
    WriteRaw(p, other);
    found = FindInterruptedSaves(&p, SaveTidying::kLeave);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, InterruptedSave::Kind::kKept);
  }
}

// However many records name one file, a look reads it once: 40 records of saves in place
// whose file (32 MiB) is not as any of them left it.
TEST_F(FileUtilTest, EachFileIsReadOnceWhateverTheNumberOfRecordsNamingIt) {
  const fs::path big = m_dir / "big.bfb";
  const std::uint64_t size = std::uint64_t{32} << 20;
  { std::ofstream(big, std::ios::binary); }
  fs::resize_file(big, size);
  const pid_t dead = DeadPid();
  const Bytes oldContent(1000, 'o');
  const fs::path records = GetSaveRecordFolder();
  for (int i = 0; i < 40; ++i) {
    const std::string suffix = "abc" + std::to_string(100 + i);
    SaveRecord r;
    r.target = big.string();
    r.copy = (m_dir / ("big.bfb.bak-" + std::to_string(dead) + "-" + suffix)).string();
    WriteRaw(r.copy, std::string(oldContent.begin(), oldContent.end()));
    r.oldHashKnown = true;
    r.oldSize = oldContent.size();
    r.oldHash = HashBytes(oldContent);
    // A new content of the file's size that is not the file's (its piece hashes made up).
    r.newSize = size;
    r.chunkSize = size / 128;
    r.prefixHashes = true;
    for (std::uint64_t k = 1; k <= 128; ++k)
      r.chunkHashes.push_back(k * 1000 + static_cast<std::uint64_t>(i));
    r.newHash = r.chunkHashes.back();
    WriteRaw(records / (std::to_string(dead) + "-" + suffix), EncodeSaveRecord(r));
  }
  const auto bytesRead = [] {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
      if (key == "rchar:") return value;
    return std::uint64_t{0};
  };
  const std::uint64_t before = bytesRead();
  const std::vector<InterruptedSave> found = FindInterruptedSaves();
  const std::uint64_t read = bytesRead() - before;
  EXPECT_EQ(found.size(), 40u);
  for (const InterruptedSave& f : found) EXPECT_EQ(f.kind, InterruptedSave::Kind::kKept);
  EXPECT_GE(read, size) << "the file is read whole (its size is the new content's)";
  EXPECT_LT(read, size + (std::uint64_t{4} << 20)) << "read " << read << " bytes for a file of " << size;
}

// Records this version cannot read (a later version's form, damaged bytes) are kept as
// they are and named, never removed; an empty record file (a save that died before it
// wrote its record) names nothing and goes.
TEST_F(FileUtilTest, RecordsThisVersionCannotReadAreKept) {
  const fs::path records = GetSaveRecordFolder();
  const pid_t dead = DeadPid();
  const std::string newer = "zovuzi save 9\nin-place\n" + std::to_string(m_dir.string().size() + 9) + "\n" +
                            (m_dir / "plan.bfb").string() + "\nwhatever a later version writes\n";
  struct Case {
    std::string name, text;
    InterruptedSave::VoidReason why;
  } cases[] = {
      {"newer0", newer, InterruptedSave::VoidReason::kUnknownForm},
      {"newer1", "zovuzi save 12\n", InterruptedSave::VoidReason::kUnknownForm},
      {"newhsh", "zovuzi save 7\nhash blake3\nin-place\n", InterruptedSave::VoidReason::kUnknownForm},
      {"brokn7", "zovuzi save 7\nhash xxh3-64\nin-place\n3\nabc\n", InterruptedSave::VoidReason::kDamaged},
      {"newhs8", "zovuzi save 8\nhash blake3\nin-place\n", InterruptedSave::VoidReason::kUnknownForm},
      {"brokn8", "zovuzi save 8\nhash xxh3-64\nin-place\n3\nabc\n", InterruptedSave::VoidReason::kDamaged},
      {"broken", "zovuzi save 4\nin-place\n3\nabc\n", InterruptedSave::VoidReason::kDamaged},
      {"binary", std::string("\x01\x02\xff", 3), InterruptedSave::VoidReason::kDamaged},
  };
  for (const Case& c : cases) WriteRaw(records / (std::to_string(dead) + "-" + c.name), c.text);
  WriteRaw(records / (std::to_string(dead) + "-empty0"), "");
  const fs::path p = m_dir / "plan.bfb";
  WriteRaw(p, "plan");
  for (int start = 0; start < 2; ++start) {
    std::vector<InterruptedSave> found = FindInterruptedSaves();
    ASSERT_EQ(found.size(), std::size(cases));
    std::sort(found.begin(), found.end(),
              [](const InterruptedSave& a, const InterruptedSave& b) { return a.record < b.record; });
    std::vector<const Case*> sorted;
    for (const Case& c : cases) sorted.push_back(&c);
    std::sort(sorted.begin(), sorted.end(), [](const Case* a, const Case* b) { return a->name < b->name; });
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].kind, InterruptedSave::Kind::kVoid);
      EXPECT_EQ(found[i].voidReason, sorted[i]->why) << sorted[i]->name;
    }
    EXPECT_TRUE(FindInterruptedSaves(&p).empty());
    EXPECT_EQ(SaveBytesAtomically(p, Bytes(10, 'x')), "");
  }
  for (const Case& c : cases) {
    std::ifstream in(records / (std::to_string(dead) + "-" + c.name), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), c.text);
  }
  EXPECT_FALSE(fs::exists(records / (std::to_string(dead) + "-empty0")));
}

// A record whose name of its other file was damaged (its last character changed) while that
// file lies beside under its own name: the record is never taken as spent, which would leave
// that file without a word, but kept and named among the records not acted on, at each start
// and after a completed save of the file; the opening finds that file beside it (and offers it
// where the file does not open whole). Without such a file, the record goes as before.
TEST_F(FileUtilTest, ARecordWhoseOtherFileIsMisnamedIsKeptAndNamed) {
  const fs::path p = m_dir / "plan.bfb";
  const Bytes oldContent(300000, 'o');
  const Bytes newContent(1000000, 'n');
  for (const bool inPlace : {true, false}) {
    SCOPED_TRACE(inPlace ? "in place, torn" : "replaced, stopped before the rename");
    for (const auto& e : fs::directory_iterator(m_dir)) fs::remove_all(e.path());
    for (const auto& e : fs::directory_iterator(GetSaveRecordFolder())) fs::remove_all(e.path());
    WriteRaw(p, std::string(oldContent.begin(), oldContent.end()));
    if (inPlace) fs::create_hard_link(p, m_dir / "second-name.bfb");
    ASSERT_TRUE(inPlace ? KillSave(p, newContent, 500000, StopAt::kNowhere)
                        : KillSave(p, newContent, 0, StopAt::kReplace));
    const std::vector<std::string> beside = Others({"plan.bfb", "second-name.bfb"});
    ASSERT_EQ(beside.size(), 1u);
    const fs::path other = m_dir / beside[0];
    const Bytes kept = Read(other);
    ASSERT_EQ(kept, inPlace ? oldContent : newContent);
    ASSERT_EQ(CountIn(GetSaveRecordFolder()), 1u);
    const fs::path record = fs::directory_iterator(GetSaveRecordFolder())->path();
    Bytes text = Read(record);
    SaveRecord r;
    ASSERT_TRUE(DecodeSaveRecord(std::string(text.begin(), text.end()), &r));
    ASSERT_EQ(r.copy, other.string());
    r.copy.back() = r.copy.back() == 'a' ? 'b' : 'a';
    const std::string damaged = EncodeSaveRecord(r);
    WriteRaw(record, damaged);

    const auto namedAtTheStart = [&] {
      const std::vector<InterruptedSave> found = FindInterruptedSaves();
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(found[0].kind, InterruptedSave::Kind::kVoid);
      EXPECT_EQ(found[0].voidReason, InterruptedSave::VoidReason::kMisnamed);
      EXPECT_EQ(found[0].lookAlike, other);
      EXPECT_EQ(found[0].record, record);
      EXPECT_EQ(found[0].copy, fs::path(r.copy));
    };
    for (int start = 0; start < 2; ++start) namedAtTheStart();
    EXPECT_TRUE(FindInterruptedSaves(&p).empty()) << "the opening acts on nothing";
    const std::vector<LeftFile> left = FindLeftFilesBeside(p);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].path, other);
    // A completed save of the file leaves the record and that file as they are.
    EXPECT_EQ(SaveBytesAtomically(p, Bytes(10, 'x')), "");
    namedAtTheStart();
    Bytes now = Read(record);
    EXPECT_EQ(std::string(now.begin(), now.end()), damaged);
    EXPECT_EQ(Read(other), kept);
    // Without that file the record keeps nothing: it goes.
    fs::remove(other);
    EXPECT_TRUE(FindInterruptedSaves().empty());
    EXPECT_FALSE(fs::exists(record));
  }
}

// A torn file that is not where its save left it (its folder renamed, a drive not
// mounted, a share down, the file renamed or moved) keeps its only intact copy and the
// record: nothing is removed without a file that holds exactly the old or the new content.
TEST_F(FileUtilTest, ATornFileThatIsNotThereKeepsItsCopy) {
  const fs::path share = m_dir / "share";
  fs::create_directory(share);
  const fs::path p = share / "plan.bfb";
  const Bytes oldContent(300000, 'o');
  WriteRaw(p, std::string(oldContent.begin(), oldContent.end()));
  fs::create_hard_link(p, share / "second-name.bfb");
  ASSERT_TRUE(KillSave(p, Bytes(1000000, 'n'), 500000, false));

  // The folder is away (the copy beside the file with it): nothing is offered, nothing goes.
  fs::rename(share, m_dir / "away");
  EXPECT_TRUE(FindInterruptedSaves().empty());
  EXPECT_EQ(CountIn(GetSaveRecordFolder()), 1u);
  fs::rename(m_dir / "away", share);
  ASSERT_EQ(FindInterruptedSaves().size(), 1u);

  // The file renamed: its kept content is named at start; opening it under its new name
  // only names it (its device and inode may be another file's): nothing is offered, and
  // nothing is changed even when asked. Back at its path, it is offered.
  const fs::path renamed = share / "renamed.bfb";
  fs::rename(p, renamed);
  std::vector<InterruptedSave> found = FindInterruptedSaves();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].kind, InterruptedSave::Kind::kKept);
  EXPECT_FALSE(found[0].fileFound);
  EXPECT_EQ(Read(found[0].copy), oldContent);
  found = FindInterruptedSaves(&renamed);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].kind, InterruptedSave::Kind::kMaybeMoved);
  EXPECT_EQ(found[0].opened, renamed);
  EXPECT_NE(RestoreInterruptedSave(found[0]), "");
  DiscardInterruptedSave(found[0]);
  EXPECT_EQ(Read(found[0].copy), oldContent);
  fs::rename(renamed, p);
  found = FindInterruptedSaves(&p);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].kind, InterruptedSave::Kind::kTorn);
  EXPECT_EQ(RestoreInterruptedSave(found[0]), "");
  EXPECT_EQ(Read(p), oldContent);
  EXPECT_TRUE(FindInterruptedSaves().empty());
  EXPECT_EQ(CountIn(share), 2u) << "the file's two names, no copy";

  // A copy in the state folder (the file's folder takes none), its file's folder away.
  if (::geteuid() != 0) return;
  ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
  const fs::path closed = m_dir / "closed";
  fs::create_directory(closed);
  const fs::path q = closed / "plan.bfb";
  WriteRaw(q, std::string(oldContent.begin(), oldContent.end()));
  ASSERT_EQ(::chown(q.c_str(), kOtherId, kOtherId), 0);
  ASSERT_TRUE(KillSave(q, Bytes(1000000, 'n'), 500000, false, kOtherId));
  fs::rename(closed, m_dir / "unmounted");
  for (int start = 0; start < 2; ++start) {
    EXPECT_EQ(RunAs(kOtherId, kOtherId,
                    [&] {
                      const std::vector<InterruptedSave> kept = FindInterruptedSaves();
                      if (kept.size() != 1 || kept[0].kind != InterruptedSave::Kind::kKept) return 1;
                      std::vector<BYTE> bytes;
                      return ReadFileBytes(kept[0].copy, bytes).empty() && bytes == oldContent ? 0 : 2;
                    }),
              0);
  }
  fs::rename(m_dir / "unmounted", closed);
  EXPECT_EQ(RunAs(kOtherId, kOtherId,
                  [&] {
                    const std::vector<InterruptedSave> torn = FindInterruptedSaves(&q);
                    if (torn.size() != 1 || torn[0].kind != InterruptedSave::Kind::kTorn) return 1;
                    return RestoreInterruptedSave(torn[0]).empty() ? 0 : 2;
                  }),
            0);
  EXPECT_EQ(Read(q), oldContent);
}

// The user's answer to keep a content is written only in the fifth form of a record (a
// version that knows the fourth form alone leaves such a record as it is); a record
// without an answer stays in the fourth form. The answer's line holds 1: a fifth form whose
// answer does not keep is a text the program never writes, so damaged.
TEST_F(FileUtilTest, AnAnswerIsRecordedInTheFifthForm) {
  SaveRecord r;
  r.hash = RecordHash::kFnv1a;  // a record of an earlier version, written again
  r.target = (m_dir / "plan.bfb").string();
  r.copy = (m_dir / "plan.bfb.bak-12-abcdef").string();
  r.oldHashKnown = true;
  r.oldSize = 3;
  r.oldHash = OldFormHash(Bytes(3, 'o'));
  DescribeNewContent(Bytes(5000, 'n'), &r);
  EXPECT_EQ(r.newHash, OldFormHash(Bytes(5000, 'n')));
  const std::string unanswered = EncodeSaveRecord(r);
  EXPECT_EQ(unanswered.substr(0, 14), "zovuzi save 4\n");
  r.kept = true;
  const std::string answered = EncodeSaveRecord(r);
  ASSERT_EQ(answered.substr(0, 14), "zovuzi save 5\n");
  EXPECT_EQ(answered.substr(14), unanswered.substr(14) + "1\n");
  SaveRecord back;
  ASSERT_TRUE(DecodeSaveRecord(answered, &back));
  EXPECT_TRUE(back.kept);
  EXPECT_EQ(back.copy, r.copy);
  ASSERT_TRUE(DecodeSaveRecord(unanswered, &back));
  EXPECT_FALSE(back.kept);
  const std::string body = answered.substr(14, answered.size() - 16);
  for (const char* line : {"0\n", "2\n", "1", "", "1\n1\n", "01x\n"})
    EXPECT_FALSE(DecodeSaveRecord("zovuzi save 5\n" + body + line, &back)) << line;
}

// A record of the forms this version writes is read only as this version writes it: of
// every text one byte away from a record with an answer and from one without, each that
// reads as a record is exactly the text of that record (an answer that does not keep, a
// number written in another way: damaged, never acted on). Of the eighth form none reads at
// all: its end line holds the hash of all of its text before it.
TEST_F(FileUtilTest, ARecordReadsOnlyAsTheProgramWritesIt) {
  SaveRecord r;
  r.target = (m_dir / "plan.bfb").string();
  r.copy = (m_dir / "plan.bfb.bak-12-abcdef").string();
  r.oldHashKnown = true;
  r.oldSize = 3000;
  r.oldHash = HashBytes(Bytes(3000, 'o'));
  r.dev = 2049;
  r.ino = 131;
  r.oldTime = 1700000000;
  DescribeNewContent(Bytes(5000, 'n'), &r);
  r.savedSince = true;
  r.savedSize = 40;
  r.savedHash = 0xabc;
  r.savedTime = 1700000100;
  for (const auto& [hash, kept, seventh] :
       {std::tuple{RecordHash::kFnv1a, false, false}, std::tuple{RecordHash::kFnv1a, true, false},
        std::tuple{RecordHash::kContent, false, true}, std::tuple{RecordHash::kContent, true, true},
        std::tuple{RecordHash::kContent, false, false}, std::tuple{RecordHash::kContent, true, false}}) {
    r.hash = hash;
    r.kept = kept;
    const std::string text = seventh ? SeventhFormText(r) : EncodeSaveRecord(r);
    int read = 0;
    for (size_t at = 0; at < text.size(); ++at) {
      for (const char c : std::string("019afAF x+-\n")) {
        if (text[at] == c) continue;
        std::string changed = text;
        changed[at] = c;
        SaveRecord back;
        if (!DecodeSaveRecord(changed, &back)) continue;
        ++read;
        EXPECT_EQ(back.seventhForm ? SeventhFormText(back) : EncodeSaveRecord(back), changed)
            << "byte " << at << " made '" << c << "'";
      }
    }
    if (hash == RecordHash::kContent && !seventh) {
      EXPECT_EQ(read, 0) << "the eighth form";
    } else {
      EXPECT_GT(read, 0) << "changed names and numbers still read";
    }
  }
}

// The file system of a copy in the private folder of a temporary folder is written only in
// the sixth form of a record, which gives the user's answer either way and then where that
// file system was mounted (the copy's folder or one above it), its device, its id and whether
// it lives in memory only; a record without it stays in the fourth or fifth form. A sixth form
// that names a place not above the copy, or a replacement's, is damaged; a save in place whose
// copy goes there writes it, with the file system that holds that folder.
TEST_F(FileUtilTest, TheFileSystemOfACopyInATemporaryFolderIsInTheSixthForm) {
  SaveRecord r;
  r.hash = RecordHash::kFnv1a;  // a record of an earlier version, written again
  r.target = (m_dir / "plan.bfb").string();
  r.copy = "/t/zovuzi-0/copies/plan.bfb.bak-12-abcdef";
  r.oldHashKnown = true;
  r.oldSize = 3;
  r.oldHash = OldFormHash(Bytes(3, 'o'));
  DescribeNewContent(Bytes(5000, 'n'), &r);
  const std::string fourth = EncodeSaveRecord(r);
  ASSERT_EQ(fourth.substr(0, 14), "zovuzi save 4\n");
  r.copyMount = "/t";
  r.copyDev = 43;
  r.copyFsid = 0xabc;
  r.copyVolatile = true;
  for (const bool kept : {false, true}) {
    r.kept = kept;
    const std::string text = EncodeSaveRecord(r);
    ASSERT_EQ(text.substr(0, 14), "zovuzi save 6\n");
    EXPECT_EQ(text.substr(14), fourth.substr(14) + (kept ? "1\n" : "0\n") + "2\n/t\n43 abc 1\n");
    SaveRecord back;
    ASSERT_TRUE(DecodeSaveRecord(text, &back));
    EXPECT_EQ(back.kept, kept);
    EXPECT_EQ(back.copyMount, "/t");
    EXPECT_EQ(back.copyDev, 43u);
    EXPECT_EQ(back.copyFsid, 0xabcu);
    EXPECT_TRUE(back.copyVolatile);
    EXPECT_EQ(EncodeSaveRecord(back), text);
    // One byte away: what still reads is exactly the text of what it reads as.
    for (size_t at = 14; at < text.size(); ++at) {
      for (const char c : std::string("019af/ x\n")) {
        std::string changed = text;
        changed[at] = c;
        if (changed != text && DecodeSaveRecord(changed, &back)) {
          EXPECT_EQ(EncodeSaveRecord(back), changed);
        }
      }
    }
  }
  r.kept = false;
  const std::string body = fourth.substr(14);
  for (const char* tail :
       {"0\n2\n/u\n43 abc 1\n", "0\n2\nt/\n43 abc 1\n", "0\n2\n/t\n43 abc 2\n", "2\n/t\n43 abc 1\n",
        "0\n2\n/t\n43 abc\n", "0\n6\n/t/../\n43 abc 1\n", "0\n2\n/t\n43 abc 1\n0\n"}) {
    SaveRecord back;
    EXPECT_FALSE(DecodeSaveRecord("zovuzi save 6\n" + body + tail, &back)) << tail;
  }
  r.inPlace = false;
  SaveRecord back;
  EXPECT_FALSE(DecodeSaveRecord(EncodeSaveRecord(r), &back)) << "a replacement's copy is beside its file";

  // Described from the folder itself: its file system's device, and a place above it on it.
  const fs::path copies = m_tmp / "zovuzi-0" / "copies";
  fs::create_directories(copies);
  SaveRecord described;
  DescribeCopyFileSystem(copies, &described);
  struct stat folder = {}, mount = {};
  ASSERT_EQ(::stat(copies.c_str(), &folder), 0);
  ASSERT_EQ(::stat(described.copyMount.c_str(), &mount), 0);
  EXPECT_EQ(described.copyDev, static_cast<std::uint64_t>(folder.st_dev));
  EXPECT_EQ(mount.st_dev, folder.st_dev);
  EXPECT_EQ(copies.string().rfind(described.copyMount, 0), 0u) << described.copyMount;
  if (described.copyMount != "/") {
    struct stat above = {};
    ASSERT_EQ(::stat(fs::path(described.copyMount).parent_path().c_str(), &above), 0);
    EXPECT_NE(above.st_dev, folder.st_dev) << "the highest folder of that file system";
  }
}

// A record this version writes is of the eighth form: its hash named in the line after its
// head, the file system of a copy in a temporary folder ("-" where there is none), whether a
// replacement's exchange took another program's file from the file's path ("taken none" or
// "taken another program's file"), the user's answer either way ("answer kept" or "answer
// none"), and last an end line with the hash (XXH3,
// 64 bits) of all the text before it. Its hashes are the program's content hash (HashBytes),
// piece by piece from the start of the new content. A record of the seventh form (the version
// before this one's: the answer only where it keeps, in a last line "kept") reads, and is written
// again in that form until it takes the answer to keep, then in the eighth; a record of an
// earlier form is written again in its own form, with its own hash. A seventh or eighth form that
// names another hash is a later version's.
TEST_F(FileUtilTest, ARecordNamesItsHashAndEndsWithTheHashOfItsText) {
  SaveRecord r;
  r.target = (m_dir / "plan.bfb").string();
  r.copy = (m_dir / "plan.bfb.bak-12-abcdef").string();
  r.oldHashKnown = true;
  r.oldSize = 3;
  r.oldHash = HashBytes(Bytes(3, 'o'));
  Bytes content(5000);
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<BYTE>(i * 7);
  DescribeNewContent(content, &r);
  EXPECT_EQ(r.newHash, XXH3_64bits(content.data(), content.size()));
  ASSERT_EQ(r.chunkHashes.size(), 20u);
  for (size_t i = 0; i < r.chunkHashes.size(); ++i)
    EXPECT_EQ(r.chunkHashes[i], XXH3_64bits(content.data(), std::min<size_t>(256 * (i + 1), 5000)))
        << "piece " << i;
  // The end line: "end " and the hash of the text before it, in 16 hexadecimal digits.
  const auto endLine = [](const std::string& text) {
    char line[32];
    std::snprintf(line, sizeof line, "end %016llx\n",
                  static_cast<unsigned long long>(XXH3_64bits(text.data(), text.size() - 21)));
    return std::string(line);
  };
  const std::string text = EncodeSaveRecord(r);
  ASSERT_EQ(text.rfind("zovuzi save 8\nhash xxh3-64\nin-place\n", 0), 0u) << text;
  ASSERT_GT(text.size(), 54u);
  EXPECT_EQ(text.substr(text.size() - 54), "0 0 0 0\n-\ntaken none\nanswer none\n" + endLine(text)) << text;
  SaveRecord back;
  ASSERT_TRUE(DecodeSaveRecord(text, &back));
  EXPECT_EQ(back.hash, RecordHash::kContent);
  EXPECT_EQ(back.chunkHashes, r.chunkHashes);
  EXPECT_FALSE(back.kept);
  EXPECT_EQ(EncodeSaveRecord(back), text);
  r.kept = true;
  r.copyMount = "/t";
  r.copy = "/t/zovuzi-0/copies/plan.bfb.bak-12-abcdef";
  r.copyDev = 43;
  r.copyFsid = 0xabc;
  const std::string withCopy = EncodeSaveRecord(r);
  EXPECT_EQ(withCopy.substr(withCopy.size() - 58),
            "2\n/t\n43 abc 0\ntaken none\nanswer kept\n" + endLine(withCopy));
  ASSERT_TRUE(DecodeSaveRecord(withCopy, &back));
  EXPECT_TRUE(back.kept);
  EXPECT_EQ(back.copyMount, "/t");
  // A replacement whose exchange took another program's file says so; a save in place never does.
  SaveRecord replaced = r;
  replaced.inPlace = false;
  replaced.copyMount.clear();
  replaced.copy = (m_dir / "plan.bfb.tmp-12-abcdef").string();
  replaced.otherTaken = true;
  const std::string taken = EncodeSaveRecord(replaced);
  const std::string takenEnd = "0 0 0 0\n-\ntaken another program's file\nanswer kept\n" + endLine(taken);
  EXPECT_EQ(taken.substr(taken.size() - takenEnd.size()), takenEnd);
  ASSERT_TRUE(DecodeSaveRecord(taken, &back));
  EXPECT_TRUE(back.otherTaken);
  std::string inPlace = taken;
  inPlace.replace(inPlace.find("replace\n"), 8, "in-place\n");
  inPlace.replace(inPlace.find("tmp-12"), 3, "bak");
  inPlace.replace(inPlace.size() - 21, 21, endLine(inPlace));  // its end line as the text now is
  EXPECT_FALSE(DecodeSaveRecord(inPlace, &back));
  replaced.otherTaken = false;
  std::string inPlaceNone = EncodeSaveRecord(replaced);
  inPlaceNone.replace(inPlaceNone.find("replace\n"), 8, "in-place\n");
  inPlaceNone.replace(inPlaceNone.find("tmp-12"), 3, "bak");
  inPlaceNone.replace(inPlaceNone.size() - 21, 21, endLine(inPlaceNone));
  EXPECT_TRUE(DecodeSaveRecord(inPlaceNone, &back)) << "the same text without the exchange reads";
  for (const char* head :
       {"zovuzi save 8\nhash fnv1a-64\n", "zovuzi save 8\n", "zovuzi save 7\nhash xxh3-64\n"})
    EXPECT_FALSE(DecodeSaveRecord(head + text.substr(27), &back)) << head;

  // The seventh form, as the version before this one wrote it, reads; unanswered, it is written
  // again as it was; with the answer to keep (its own, or this version's), in the eighth form.
  r.copyMount.clear();
  r.copy = (m_dir / "plan.bfb.bak-12-abcdef").string();
  r.kept = false;
  r.seventhForm = true;
  const std::string seventh = EncodeSaveRecord(r);
  ASSERT_EQ(seventh.rfind("zovuzi save 7\nhash xxh3-64\nin-place\n", 0), 0u) << seventh;
  EXPECT_EQ(seventh.substr(seventh.size() - 10), "0 0 0 0\n-\n");
  for (const bool kept : {false, true}) {
    ASSERT_TRUE(DecodeSaveRecord(seventh + (kept ? "kept\n" : ""), &back));
    EXPECT_TRUE(back.seventhForm);
    EXPECT_EQ(back.kept, kept);
    EXPECT_EQ(back.chunkHashes, r.chunkHashes);
    if (!kept) {
      EXPECT_EQ(EncodeSaveRecord(back), seventh);
    }
    back.kept = true;  // the answer to keep
    EXPECT_EQ(EncodeSaveRecord(back).rfind("zovuzi save 8\nhash xxh3-64\n", 0), 0u);
    EXPECT_TRUE(EncodeSaveRecord(back).find("\nanswer kept\nend ") != std::string::npos);
  }
  // An earlier form read back is written in that form again.
  r.hash = RecordHash::kFnv1a;
  r.kept = false;
  r.seventhForm = false;
  ASSERT_EQ(EncodeSaveRecord(r).rfind("zovuzi save 4\nin-place\n", 0), 0u);
  ASSERT_TRUE(DecodeSaveRecord(EncodeSaveRecord(r), &back));
  EXPECT_EQ(back.hash, RecordHash::kFnv1a);
}

// The record of a torn save whose content the user kept (Cancel), cut off at every byte or with
// any byte changed, cannot be read: never taken for a record without the answer. Such a record
// (cut off just before its answer, or anywhere else, or changed) is named at the start as one
// not acted on, and the copy it names stays through that start and through a later save that
// writes exactly the content the torn save was writing (which ends a record whose content was not
// kept), and the next start names it again.
// The hash of a content as a record writes it (hexadecimal).
std::string NewHashText(const Bytes& content) {
  char text[24];
  std::snprintf(text, sizeof text, " %llx\n",
                static_cast<unsigned long long>(XXH3_64bits(content.data(), content.size())));
  return text;
}

TEST_F(FileUtilTest, EveryCutAndEveryChangedByteOfARecordKeepsItsCopy) {
  const fs::path p = m_dir / "plan.bfb";
  const Bytes oldContent(3000, 'o');
  Bytes newContent(6000);
  for (size_t i = 0; i < newContent.size(); ++i) newContent[i] = static_cast<BYTE>('a' + i % 26);
  WriteRaw(p, std::string(oldContent.begin(), oldContent.end()));
  fs::create_hard_link(p, m_dir / "second-name.bfb");  // written in place
  ASSERT_TRUE(KillSave(p, newContent, 4500, false));
  std::vector<InterruptedSave> found = FindInterruptedSaves();
  ASSERT_EQ(found.size(), 1u);
  ASSERT_EQ(found[0].kind, InterruptedSave::Kind::kTorn);
  ASSERT_EQ(KeepInterruptedSave(found[0]).outcome, KeptAnswer::Outcome::kRecorded);  // Cancel
  const fs::path record = found[0].record;
  const fs::path copy = found[0].copy;
  const Bytes torn = Read(p);
  std::string whole;
  {
    const Bytes bytes = Read(record);
    whole.assign(bytes.begin(), bytes.end());
  }
  ASSERT_EQ(whole.rfind("zovuzi save 8\n", 0), 0u) << whole;
  const size_t answer = whole.find("answer kept\n");
  ASSERT_NE(answer, std::string::npos) << whole;
  ASSERT_NE(whole.find(NewHashText(newContent)), std::string::npos) << whole;

  // Every cut, and every byte changed (a few ways each): not read.
  SaveRecord r;
  for (size_t size = 1; size < whole.size(); ++size)
    EXPECT_FALSE(DecodeSaveRecord(whole.substr(0, size), &r)) << "cut to " << size << " bytes";
  for (size_t at = 0; at < whole.size(); ++at) {
    for (const unsigned flip : {0x01u, 0x02u, 0x10u, 0x80u}) {
      std::string changed = whole;
      changed[at] = static_cast<char>(static_cast<unsigned char>(changed[at]) ^ flip);
      EXPECT_FALSE(DecodeSaveRecord(changed, &r)) << "byte " << at << " changed";
    }
  }
  // What the start and a later save do with such records: the cut just before the answer (the
  // seventh form's fault), within the answer, within the end line, and changed bytes there.
  struct Damage {
    const char* what;
    std::string text;
  };
  const auto changedAt = [&](size_t at) {
    std::string changed = whole;
    changed[at] = static_cast<char>(changed[at] ^ 0x01);
    return changed;
  };
  const Damage damages[] = {
      {"cut just before its answer", whole.substr(0, answer)},
      {"cut within its answer", whole.substr(0, answer + 7)},
      {"cut just before its end line", whole.substr(0, whole.size() - 21)},
      {"cut within its end line", whole.substr(0, whole.size() - 5)},
      {"its last byte cut", whole.substr(0, whole.size() - 1)},
      {"a byte of its answer changed", changedAt(answer + 8)},
      {"a byte of its end line changed", changedAt(whole.size() - 3)},
      {"a byte of its copy's name changed", changedAt(whole.find(copy.filename().string()))},
      {"a byte of the new content's hash changed", changedAt(whole.find(NewHashText(newContent)) + 1)},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    WriteRaw(record, d.text);
    WriteRaw(p, std::string(torn.begin(), torn.end()));
    for (int start = 0; start < 2; ++start) {
      found = FindInterruptedSaves();
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(found[0].kind, InterruptedSave::Kind::kVoid);
      EXPECT_EQ(found[0].voidReason, InterruptedSave::VoidReason::kDamaged);
      EXPECT_EQ(found[0].record, record);
      EXPECT_EQ(FindInterruptedSaves(&p).size(), 0u) << "nothing asked when the file is opened";
      // A later save of exactly what the torn save was writing, then of other content.
      EXPECT_EQ(SaveBytesAtomically(p, start == 0 ? newContent : Bytes(100, 'l')), "");
      EXPECT_EQ(Read(copy), oldContent);
      EXPECT_EQ(Read(record), Bytes(d.text.begin(), d.text.end()));
    }
  }
}

// A record of the seventh form (the version before this one's wrote it; no hash of its own text
// guards it) of a save in place cut off part way, with one byte of its piece-hash line changed: each
// position of that line, each bit. The start never takes the torn file for one saved since or
// replaced, whose question offers to delete the copy of its old content: the record is damaged
// (named, never acted on), the file is still found cut off part way (its old content offered back),
// or the file is said to be one the record cannot tell from one cut off part way, whose content is
// offered back, never for deletion; the copy and the file stay as they were. The file cut off within
// its old content, and past its end. Honest cases still offer the deletion: a file another program
// put in its place (also with the record so damaged), and one this program saved since. Yes to the
// offer puts the old content back, and the copy and the record go.
TEST_F(FileUtilTest, ADamagedPieceHashOfAnEarlierRecordNeverOffersToDeleteTheOnlyCopy) {
  const fs::path p = m_dir / "plan.bfb";
  const Bytes oldContent = Patterned(1500, 'a');
  const Bytes newContent = Patterned(3000, 'A');  // 16 pieces
  struct Tear {
    const char* what;
    SaveKill how;
  };
  SaveKill within, past;
  within.stopAt = StopAt::kWrite;
  within.torn = 750;
  past.limit = 2250;
  int mayBeTorn = 0, damaged = 0, torn = 0;
  for (const Tear& tear : {Tear{"cut off within the old content", within}, Tear{"cut off past it", past}}) {
    SCOPED_TRACE(tear.what);
    for (const fs::path& folder : {m_dir, GetSaveRecordFolder()})
      for (const auto& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
    WriteRaw(p, std::string(oldContent.begin(), oldContent.end()));
    fs::create_hard_link(p, m_dir / "second-name.bfb");  // written in place
    ASSERT_TRUE(KillSave(p, newContent, tear.how));
    const std::vector<fs::path> records = [&] {
      std::vector<fs::path> found;
      for (const auto& e : fs::directory_iterator(GetSaveRecordFolder())) found.push_back(e.path());
      return found;
    }();
    ASSERT_EQ(records.size(), 1u);
    const fs::path record = records[0];
    SaveRecord r;
    {
      const Bytes text = Read(record);
      ASSERT_TRUE(DecodeSaveRecord(std::string(text.begin(), text.end()), &r));
    }
    const fs::path copy = r.copy;
    const Bytes tornFile = Read(p);
    const std::string whole = SeventhFormText(r);
    // The piece-hash line: "<piece size> <count> 1 <hash>...".
    char head[64];
    std::snprintf(head, sizeof head, "\n%llu %zu 1 ", static_cast<unsigned long long>(r.chunkSize),
                  r.chunkHashes.size());
    const size_t start = whole.find(head) + 1;
    ASSERT_NE(start, std::string::npos + 1) << whole;
    const size_t end = whole.find('\n', start) + 1;
    ASSERT_GT(end - start, 16 * r.chunkHashes.size());
    WriteRaw(record, whole);
    std::vector<InterruptedSave> found = FindInterruptedSaves();
    ASSERT_EQ(found.size(), 1u);
    ASSERT_EQ(found[0].kind, InterruptedSave::Kind::kTorn) << "undamaged";
    std::string lastMayBeTorn;
    for (size_t at = start; at < end; ++at) {
      // A digit into another (bits 0 to 3), into a letter's other case (bit 5), into what is neither.
      for (const unsigned bit : {0u, 1u, 2u, 3u, 5u, 7u}) {
        std::string changed = whole;
        changed[at] = static_cast<char>(static_cast<unsigned char>(changed[at]) ^ (1u << bit));
        WriteRaw(record, changed);
        found = FindInterruptedSaves();
        ASSERT_EQ(found.size(), 1u) << "byte " << at - start << " of the line, bit " << bit;
        const InterruptedSave& s = found[0];
        EXPECT_TRUE(
            s.kind == InterruptedSave::Kind::kTorn || s.kind == InterruptedSave::Kind::kMayBeTorn ||
            (s.kind == InterruptedSave::Kind::kVoid && s.voidReason == InterruptedSave::VoidReason::kDamaged))
            << "byte " << at - start << " of the line, bit " << bit << ": kind " << static_cast<int>(s.kind);
        torn += s.kind == InterruptedSave::Kind::kTorn;
        damaged += s.kind == InterruptedSave::Kind::kVoid;
        if (s.kind == InterruptedSave::Kind::kMayBeTorn) {
          ++mayBeTorn;
          lastMayBeTorn = changed;
          EXPECT_EQ(s.copy, copy);
          EXPECT_EQ(s.target, p);
          EXPECT_EQ(KeepInterruptedSave(s).outcome, KeptAnswer::Outcome::kNothingToRecord)
              << "the record stays in its form";
          EXPECT_EQ(Read(record), Bytes(changed.begin(), changed.end()));
        }
        if (::testing::Test::HasFailure()) return;
      }
    }
    EXPECT_EQ(Read(copy), oldContent);
    EXPECT_EQ(Read(p), tornFile);
    ASSERT_FALSE(lastMayBeTorn.empty());

    // The same record, the file another program put in its place: that program's file.
    const fs::path other = m_dir / "other.bfb";
    for (const std::string& text : {whole, lastMayBeTorn}) {
      WriteRaw(record, text);
      WriteRaw(other, "another program's content");
      ASSERT_EQ(::rename(other.c_str(), p.c_str()), 0);
      found = FindInterruptedSaves();
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(found[0].kind, InterruptedSave::Kind::kKept);
      EXPECT_TRUE(found[0].fileFound) << "saved since or replaced";
      fs::remove(p);
      ASSERT_EQ(::link((m_dir / "second-name.bfb").c_str(), p.c_str()), 0);  // the file back
    }
    // Yes to the offer of a file the record cannot tell: the old content back, nothing left.
    WriteRaw(record, lastMayBeTorn);
    found = FindInterruptedSaves();
    ASSERT_EQ(found.size(), 1u);
    ASSERT_EQ(found[0].kind, InterruptedSave::Kind::kMayBeTorn);
    EXPECT_EQ(RestoreInterruptedSave(found[0]), "");
    EXPECT_EQ(Read(p), oldContent);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(record));
    EXPECT_TRUE(FindInterruptedSaves().empty());
  }
  EXPECT_GT(torn, 0);
  EXPECT_GT(damaged, 0);
  EXPECT_GT(mayBeTorn, 0);
  std::printf("of the damages: %d still found cut off, %d damaged, %d that the record cannot tell\n", torn,
              damaged, mayBeTorn);

  // A file this program saved since (which marks the record): the deletion is offered.
  for (const auto& e : fs::directory_iterator(GetSaveRecordFolder())) fs::remove_all(e.path());
  WriteRaw(p, std::string(oldContent.begin(), oldContent.end()));
  ASSERT_TRUE(KillSave(p, newContent, within));
  std::vector<fs::path> records;
  for (const auto& e : fs::directory_iterator(GetSaveRecordFolder())) records.push_back(e.path());
  ASSERT_EQ(records.size(), 1u);
  SaveRecord r;
  {
    const Bytes text = Read(records[0]);
    ASSERT_TRUE(DecodeSaveRecord(std::string(text.begin(), text.end()), &r));
  }
  WriteRaw(records[0], SeventhFormText(r));
  EXPECT_EQ(SaveBytesAtomically(p, Patterned(2000, 'z')), "");
  const std::vector<InterruptedSave> found = FindInterruptedSaves();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].kind, InterruptedSave::Kind::kSavedSince);
  EXPECT_EQ(Read(r.copy), oldContent);
}

// Records of earlier forms are judged with the hash they were written with, those of the
// seventh form with the program's: a file cut off part way by a save in place is offered its
// old content back, and the complete new content of a replacement that did not take the
// file's place is offered, each whichever hash its record names; the same record with the
// other hash's numbers finds neither (its copy holds nothing it names: kept, never acted on).
TEST_F(FileUtilTest, EachRecordIsJudgedWithItsOwnHash) {
  const pid_t dead = DeadPid();
  const Bytes oldContent(3000, 'o');
  Bytes newContent(6000);
  for (size_t i = 0; i < newContent.size(); ++i) newContent[i] = static_cast<BYTE>('a' + i % 26);
  const auto hashOf = [](RecordHash kind, std::span<const BYTE> bytes) {
    return kind == RecordHash::kFnv1a ? OldFormHash(bytes) : HashBytes(bytes);
  };
  int n = 0;
  for (const RecordHash form : {RecordHash::kFnv1a, RecordHash::kContent}) {
    for (const RecordHash numbers : {RecordHash::kFnv1a, RecordHash::kContent}) {
      for (const bool inPlace : {true, false}) {
        SCOPED_TRACE(std::string(form == RecordHash::kFnv1a ? "fourth form" : "seventh form") +
                     (numbers == form ? ", its own hash" : ", the other hash") +
                     (inPlace ? ", in place" : ", replaced"));
        const fs::path p = m_dir / ("plan" + std::to_string(++n) + ".bfb");
        const fs::path other = m_dir / (p.filename().string() + (inPlace ? ".bak-" : ".tmp-") +
                                        std::to_string(dead) + "-abcdef");
        SaveRecord r;
        r.hash = form;
        r.inPlace = inPlace;
        r.target = p.string();
        r.copy = other.string();
        r.oldHashKnown = true;
        r.oldSize = oldContent.size();
        r.oldHash = hashOf(numbers, oldContent);
        r.newSize = newContent.size();
        r.chunkSize = 375;
        r.prefixHashes = true;
        for (size_t at = 375; at <= newContent.size(); at += 375)
          r.chunkHashes.push_back(hashOf(numbers, std::span<const BYTE>(newContent).first(at)));
        r.newHash = r.chunkHashes.back();
        Bytes file = oldContent;
        if (inPlace) {
          // Cut off after 1,500 bytes of the new content: its start, then the old content.
          std::copy(newContent.begin(), newContent.begin() + 1500, file.begin());
          WriteRaw(other, std::string(oldContent.begin(), oldContent.end()));
        } else {
          WriteRaw(other, std::string(newContent.begin(), newContent.end()));
        }
        WriteRaw(p, std::string(file.begin(), file.end()));
        WriteRaw(GetSaveRecordFolder() / (std::to_string(dead) + "-rec00" + std::to_string(n)),
                 EncodeSaveRecord(r));
        const fs::path record = GetSaveRecordFolder() / (std::to_string(dead) + "-rec00" + std::to_string(n));
        if (numbers != form) {
          // Nothing offered for the file; the record named at the start, never acted on.
          EXPECT_TRUE(FindInterruptedSaves(&p).empty());
          const std::vector<InterruptedSave> all = FindInterruptedSaves();
          ASSERT_EQ(all.size(), 1u);
          EXPECT_EQ(all[0].kind, InterruptedSave::Kind::kVoid);
          EXPECT_EQ(all[0].voidReason, InterruptedSave::VoidReason::kNothingKept);
          EXPECT_EQ(Read(p), file);
          EXPECT_TRUE(fs::exists(other));
          fs::remove(record);
          continue;
        }
        const std::vector<InterruptedSave> found = FindInterruptedSaves(&p);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].kind, inPlace ? InterruptedSave::Kind::kTorn : InterruptedSave::Kind::kUnfinished);
        EXPECT_EQ(RestoreInterruptedSave(found[0]), "");
        EXPECT_EQ(Read(p), inPlace ? oldContent : newContent);
        EXPECT_FALSE(fs::exists(other));
      }
    }
  }
}

// Marks a record cannot take the usual way, for a user who is not root. A torn save in
// place, the user's answer to keep its copy: where the records' folder takes no new file,
// the answer and a later save's mark are written over the record itself. Where the record
// takes no change either, the later save (the same content the torn save was writing, in
// place) says what it could not note, and an answer is recorded by making the copy
// read-only; a save of other content then is still judged as saved since by this program,
// which holds the marks it could not write. Each time the kept content stays and is asked
// about.
TEST_F(FileUtilTest, MarksARecordCannotTakeAreWrittenOverItOrSaid) {
  const Bytes oldContent(3000, 'o');
  const Bytes newContent(6000, 'n');
  const fs::path first = m_dir / "first.bfb";
  const fs::path second = m_dir / "second.bfb";
  for (const fs::path& p : {first, second}) {
    WriteRaw(p, std::string(oldContent.begin(), oldContent.end()));
    fs::create_hard_link(p, m_dir / ("other-name-of-" + p.filename().string()));  // written in place
  }
  const auto record = [](const InterruptedSave& save) {
    SaveRecord r;
    std::vector<BYTE> text;
    if (!ReadFileBytes(save.record, text).empty() ||
        !DecodeSaveRecord(std::string(text.begin(), text.end()), &r))
      r.target.clear();
    return r;
  };
  const auto only = [](const fs::path& p, InterruptedSave::Kind kind, InterruptedSave* save) {
    const std::vector<InterruptedSave> found = FindInterruptedSaves(&p);
    if (found.size() != 1 || found[0].kind != kind) return false;
    *save = found[0];
    return true;
  };
  const auto keep = [](const InterruptedSave& save) {
    return KeepInterruptedSave(save).outcome == KeptAnswer::Outcome::kRecorded ? 0 : 1;
  };
  CComposedText notice;
  const auto said = [&] { return notice.English().ToUtf8(); };
  EXPECT_EQ(RunAsPlainUser(m_dir,
                           [&] {
                             const fs::path saves = GetSaveRecordFolder();
                             for (const fs::path& p : {first, second})
                               if (const auto killed = KillSave(p, newContent, 4500, StopAt::kNowhere);
                                   !killed)
                                 return Failed(1, killed);
                             InterruptedSave torn;
                             if (!only(first, InterruptedSave::Kind::kTorn, &torn)) return 2;
                             // The folder takes no new file; the records themselves may be written.
                             if (::chmod(saves.c_str(), 0500) != 0) return 3;
                             if (keep(torn) != 0 || !record(torn).kept) return 4;
                             if (!SaveBytesAtomically(first, newContent, SaveLinks::kFollow,
                                                      FileDurability::kDurable, &notice)
                                      .empty() ||
                                 !notice.IsEmpty())
                               return 5;
                             if (!record(torn).savedSince) return 6;
                             InterruptedSave since;
                             if (!only(first, InterruptedSave::Kind::kSavedSince, &since)) return 7;
                             // The record takes no change either: the next save says so.
                             if (::chmod(torn.record.c_str(), 0400) != 0) return 8;
                             if (!SaveBytesAtomically(first, Bytes(7000, 'l'), SaveLinks::kFollow,
                                                      FileDurability::kDurable, &notice)
                                      .empty() ||
                                 said().find("could not note that it was saved since") == std::string::npos ||
                                 said().find(torn.record.string()) == std::string::npos ||
                                 said().find(torn.copy.string()) == std::string::npos)
                               return 9;
                             if (!only(first, InterruptedSave::Kind::kSavedSince, &since)) return 10;

                             // The answer cannot be written into the record: the copy says it.
                             if (!only(second, InterruptedSave::Kind::kTorn, &torn)) return 11;
                             if (::chmod(torn.record.c_str(), 0400) != 0) return 12;
                             if (keep(torn) != 0 || record(torn).kept) return 13;
                             struct stat st = {};
                             if (::stat(torn.copy.c_str(), &st) != 0 || (st.st_mode & 0222) != 0) return 14;
                             if (!SaveBytesAtomically(second, newContent, SaveLinks::kFollow,
                                                      FileDurability::kDurable, &notice)
                                      .empty() ||
                                 notice.IsEmpty())
                               return 15;
                             if (!only(second, InterruptedSave::Kind::kSavedSince, &since)) return 16;
                             // Saved again with other content: the record says nothing of either save yet,
                             // but this program, which holds what it could not note, judges it as saved
                             // since.
                             if (!SaveBytesAtomically(second, Bytes(7000, 'm'), SaveLinks::kFollow,
                                                      FileDurability::kDurable, &notice)
                                      .empty() ||
                                 notice.IsEmpty() || record(torn).savedSince)
                               return 20;
                             if (!only(second, InterruptedSave::Kind::kSavedSince, &since)) return 21;
                             std::vector<BYTE> kept;
                             if (!ReadFileBytes(torn.copy, kept).empty() || kept != oldContent) return 17;
                             // A save over the read-only copy is refused as one over kept content.
                             const std::string refused = SaveBytesAtomically(torn.copy, Bytes(10, 'x'));
                             if (refused.find("it keeps the content of a save of") == std::string::npos ||
                                 refused.find("Save under another name") == std::string::npos)
                               return 19;
                             // The user's No to deleting it now: gone, the read-only copy too.
                             ::chmod(saves.c_str(), 0700);
                             DiscardInterruptedSave(since);
                             return fs::exists(torn.copy) || fs::exists(torn.record) ? 18 : 0;
                           }),
            0);
}

// A state folder whose saves/ takes no new file (read-only): a file with a second name
// still saves in place, its record in the private folder in the temporary folder. So does a
// file whose own folder takes no new file either when the state folder's copies/ is read-only
// too: its copy goes into the private folder in the temporary folder (what the save keeps
// there while it runs is found by a start, should it die), and nothing is left there after.
TEST_F(FileUtilTest, ASaveInPlaceGoesOnWhenTheStateFolderTakesNoRecord) {
  const fs::path p = m_dir / "plan.bfb";
  WriteRaw(p, "old content");
  fs::create_hard_link(p, m_dir / "second-name.bfb");
  const fs::path closed = m_dir / "closed";
  fs::create_directory(closed);
  const fs::path q = closed / "plan.bfb";
  WriteRaw(q, std::string(3000, 'o'));
  EXPECT_EQ(
      RunAsPlainUser(
          m_dir,
          [&] {
            const fs::path saves = GetSaveRecordFolder();
            if (saves.empty() || ::chmod(saves.c_str(), 0500) != 0) return 1;
            bool temporary = false;
            if (GetSaveRecordFolder(&temporary).empty() || !temporary) return 2;
            // The start says why, with the folder and the system's reason.
            const std::string why = GetStateRecordFolderProblem().English().ToUtf8();
            if (why != "\"" + saves.string() + "\" takes no new file (Permission denied)") return 5;
            fs::path readOnly;
            int err = 0;
            if (!IsStateRecordFolderReadOnly(&readOnly, &err) || readOnly != saves || err != EACCES) return 6;
            if (!SaveBytesAtomically(p, Bytes(5000, 'n')).empty()) return 3;
            std::vector<BYTE> bytes;
            if (!ReadFileBytes(m_dir / "second-name.bfb", bytes).empty() || bytes != Bytes(5000, 'n'))
              return 4;

            // The folder of q takes no new file, nor does the state folder's copies/.
            const fs::path copies = GetCopyFolder(CopyPlace::kState).folder;
            if (copies.empty() || ::chmod(copies.c_str(), 0500) != 0 || ::chmod(closed.c_str(), 0555) != 0)
              return 7;
            const fs::path privateCopies = GetCopyFolder(CopyPlace::kTemporary).folder;
            if (privateCopies.empty()) return 8;
            // A save that dies while it writes the file: its copy is there, and
            // a start offers it back.
            if (const auto killed = KillSave(q, Bytes(9000, 'n'), 4000, StopAt::kNowhere); !killed)
              return Failed(9, killed);
            const std::vector<InterruptedSave> found = FindInterruptedSaves(&q);
            if (found.size() != 1 || found[0].kind != InterruptedSave::Kind::kTorn ||
                found[0].copy.parent_path() != privateCopies)
              return 10;
            if (!RestoreInterruptedSave(found[0]).empty()) return 11;
            if (!ReadFileBytes(q, bytes).empty() || bytes != Bytes(3000, 'o')) return 12;
            // A save that completes leaves nothing there.
            if (!SaveBytesAtomically(q, Bytes(6000, 'm')).empty()) return 13;
            if (!ReadFileBytes(q, bytes).empty() || bytes != Bytes(6000, 'm')) return 14;
            if (!fs::is_empty(privateCopies) || !FindInterruptedSaves().empty()) return 15;
            // A state folder that is itself read-only (the program's folder not made yet).
            const fs::path bare = m_dir / "bare-state";
            if (::mkdir(bare.c_str(), 0500) != 0) return 16;
            setenv("XDG_STATE_HOME", bare.c_str(), 1);
            return IsStateRecordFolderReadOnly(&readOnly, &err) && readOnly == bare && err == EACCES ? 0 : 17;
          }),
      0);
  ::chmod(closed.c_str(), 0755);
}

// Only what the program's own records name, or its own folders hold, is ever removed: a
// user's file in the shared temporary folder named like a copy stays; in the program's
// folder an empty copy that no record names goes, and one that holds anything is named.
TEST_F(FileUtilTest, OnlyWhatTheProgramsOwnRecordsNameIsRemoved) {
  const long dead = DeadPid();
  const fs::path users = m_tmp / ("notes.txt.bak-" + std::to_string(dead) + "-abcdef");
  const fs::path usersEmpty = m_tmp / ("draft.bfb.bak-" + std::to_string(dead) + "-abcdef");
  WriteRaw(users, "the user's notes");
  WriteRaw(usersEmpty, "");
  for (const fs::path& f : {users, usersEmpty}) ASSERT_EQ(::chmod(f.c_str(), 0600), 0);
  EXPECT_TRUE(FindInterruptedSaves().empty());
  EXPECT_TRUE(fs::exists(users));
  EXPECT_TRUE(fs::exists(usersEmpty));

  const fs::path copies = m_state / "zovuzi-editor" / "copies";
  fs::create_directories(copies);
  const fs::path emptyCopy = copies / ("plan.bfb.bak-" + std::to_string(dead) + "-empty0");
  const fs::path fullCopy = copies / ("plan.bfb.bak-" + std::to_string(dead) + "-full00");
  WriteRaw(emptyCopy, "");
  WriteRaw(fullCopy, "content");
  const std::vector<InterruptedSave> found = FindInterruptedSaves();
  EXPECT_FALSE(fs::exists(emptyCopy));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].kind, InterruptedSave::Kind::kKept);
  EXPECT_TRUE(found[0].target.empty());
  EXPECT_EQ(found[0].copy, fullCopy);
  EXPECT_TRUE(fs::exists(fullCopy));
  EXPECT_TRUE(fs::exists(users));
}

// The records live in the program's own folder of the user's state folder (the user's,
// readable by the user alone), which a restart keeps: a torn save is still offered after
// the temporary folder was emptied.
TEST_F(FileUtilTest, RecordsOutliveARestartThatEmptiesTheTemporaryFolder) {
  const fs::path p = m_dir / "plan.bfb";
  WriteRaw(p, std::string(300000, 'o'));
  fs::create_hard_link(p, m_dir / "second-name.bfb");
  ASSERT_TRUE(KillSave(p, Bytes(1000000, 'n'), 500000, false));
  const fs::path records = m_state / "zovuzi-editor" / "saves";
  EXPECT_EQ(GetSaveRecordFolder(), records);
  EXPECT_EQ(CountIn(records), 1u);
  for (const fs::path& folder : {m_state / "zovuzi-editor", records}) {
    struct stat st = {};
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
  }
  for (const auto& e : fs::directory_iterator(m_tmp)) fs::remove_all(e.path());  // the restart
  const std::vector<InterruptedSave> found = FindInterruptedSaves();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].kind, InterruptedSave::Kind::kTorn);
  EXPECT_EQ(Read(found[0].copy), Bytes(300000, 'o'));
}

// Saves killed at every step, in place and by replacement: at the next start (the search
// of all saves) whatever a save left that holds nothing the user needs is gone with its
// record; what it left that the user may need (a complete new content that never took
// the file's place, an intact old content beside a torn file) is offered, and once
// decided nothing stays. A window's save killed once its new file was exchanged with the
// file seen leaves the file's old content under the temporary name: the file holds the new
// content whole, and the old content goes with the record.
TEST_F(FileUtilTest, WhatKilledSavesLeaveIsClearedOrOfferedAtTheNextStart) {
  const Bytes oldContent(300000, 'o');
  const Bytes newContent(600000, 'n');
  struct Case {
    const char* what;
    bool inPlace;
    rlim_t limit;
    StopAt stopAt;
    std::optional<InterruptedSave::Kind> offered;
  };
  const Case cases[] = {
      {"replacement stopped before it writes", false, 0, StopAt::kWrite, std::nullopt},
      {"replacement killed part way", false, 200000, StopAt::kNowhere, std::nullopt},
      {"replacement complete, stopped before it takes the file's place", false, 0, StopAt::kReplace,
       InterruptedSave::Kind::kUnfinished},
      {"a window's replacement stopped once it took the file's place", false, 0, StopAt::kExchanged,
       std::nullopt},
      {"in place, killed while it copies", true, 100000, StopAt::kNowhere, std::nullopt},
      {"in place, stopped before it writes the file", true, 0, StopAt::kWrite, std::nullopt},
      {"in place, killed part way through the file", true, 400000, StopAt::kNowhere,
       InterruptedSave::Kind::kTorn},
  };
  const fs::path p = m_dir / "plan.bfb";
  for (const Case& c : cases) {
    for (const bool restore : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (restore ? ", put in" : ", file kept"));
      for (const auto& e : fs::directory_iterator(m_dir)) fs::remove(e.path());
      WriteRaw(p, std::string(oldContent.begin(), oldContent.end()));
      if (c.inPlace) fs::create_hard_link(p, m_dir / "second-name.bfb");
      ASSERT_TRUE(KillSave(p, newContent, c.limit, c.stopAt));
      const Bytes left = Read(p);
      const std::vector<InterruptedSave> found = FindInterruptedSaves();
      ASSERT_EQ(found.size(), c.offered ? 1u : 0u);
      if (c.offered) {
        EXPECT_EQ(found[0].kind, *c.offered);
        EXPECT_EQ(found[0].copyIsNew, !c.inPlace);
        EXPECT_EQ(Read(found[0].copy), c.inPlace ? oldContent : newContent);
        EXPECT_EQ(found[0].fileSize, left.size());
        if (restore) {
          EXPECT_EQ(RestoreInterruptedSave(found[0]), "");
          EXPECT_EQ(Read(p), c.inPlace ? oldContent : newContent);
        } else {
          DiscardInterruptedSave(found[0]);
          EXPECT_EQ(Read(p), left);
        }
      } else if (c.stopAt == StopAt::kExchanged) {
        EXPECT_EQ(left, newContent) << "the new file took the file's place";
      } else {
        EXPECT_EQ(left, oldContent) << "the file was never touched";
      }
      EXPECT_TRUE(Others({"plan.bfb", "second-name.bfb"}).empty());
      EXPECT_EQ(CountIn(GetSaveRecordFolder()), 0u);
      EXPECT_EQ(CountIn(m_state / "zovuzi-editor" / "copies"), 0u);
    }
  }
}

// The one record of a save there is, as its text reads, edited and written back.
void EditTheRecord(const fs::path& records, const std::function<void(SaveRecord*)>& edit) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(records)) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  std::ifstream in(files[0], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  SaveRecord r;
  ASSERT_TRUE(DecodeSaveRecord(text, &r));
  edit(&r);
  std::ofstream(files[0], std::ios::binary | std::ios::trunc) << EncodeSaveRecord(r);
}

// A save in place whose copy of the old content lay in the private folder in the temporary
// folder ("zovuzi-<uid>/copies", where a save puts it when neither the file's folder nor the
// state folder takes it), its record in the state folder. Where the copy went with its
// folder (a restart emptied the temporary folder, whichever $TMPDIR the save had), the file
// is named, and said to be cut off part way only where its start holds what that save was
// writing; nothing can be put back, and only the user's answer ends the record (nothing
// else is removed by it, whatever stands at the copy's path by then). Where the file holds
// its old content, the new one whole, or a later save completed, the record goes without a
// word. A copy still there in another $TMPDIR's private folder is offered as any torn
// file's; one in such a folder that others may enter now is not looked at: its torn file is
// named as one whose copy cannot be used (the record stays until the user lets it go), and a
// whole one leaves its record among those not acted on; one in a folder of another user's
// number is never acted on.
TEST_F(FileUtilTest, ACopyThatWentWithItsTemporaryFolderNamesItsFile) {
  const Bytes oldContent(300000, 'o');
  const fs::path p = m_dir / "plan.bfb";
  const fs::path records = m_state / "zovuzi-editor" / "saves";
  const std::string own = "zovuzi-" + std::to_string(::geteuid());
  const fs::path otherTmp = m_state / "other-tmp";
  enum class Copy { kGoneWithItsFolder, kGoneFromItsFolder, kInAnotherTmpDir, kOthersNumber, kOpenFolder };
  enum class File { kCutLonger, kCutInside, kOld, kNew, kMissing, kOther, kSavedSince };
  struct Case {
    const char* what;
    Copy copy;
    File file;
    std::optional<InterruptedSave::Kind> found;  // none: nothing found and the record gone
    bool torn = false;
  } cases[] = {
      {"cut off past its old size, its copy's folder gone", Copy::kGoneWithItsFolder, File::kCutLonger,
       InterruptedSave::Kind::kCopyLost, true},
      {"cut off inside its old size, its copy's folder gone", Copy::kGoneWithItsFolder, File::kCutInside,
       InterruptedSave::Kind::kCopyLost, true},
      {"cut off, the copy gone from its folder", Copy::kGoneFromItsFolder, File::kCutLonger,
       InterruptedSave::Kind::kCopyLost, true},
      {"another content of another size", Copy::kGoneWithItsFolder, File::kOther,
       InterruptedSave::Kind::kCopyLost, false},
      {"the file not there", Copy::kGoneWithItsFolder, File::kMissing, InterruptedSave::Kind::kCopyLost,
       false},
      {"the file holds its old content", Copy::kGoneWithItsFolder, File::kOld, std::nullopt},
      {"the file holds the new content", Copy::kGoneWithItsFolder, File::kNew, std::nullopt},
      {"a later save completed", Copy::kGoneWithItsFolder, File::kSavedSince, std::nullopt},
      {"the copy there, in another $TMPDIR", Copy::kInAnotherTmpDir, File::kCutLonger,
       InterruptedSave::Kind::kTorn, false},
      {"a folder of another user's number", Copy::kOthersNumber, File::kCutLonger,
       InterruptedSave::Kind::kVoid},
      {"a folder others may enter", Copy::kOpenFolder, File::kCutLonger, InterruptedSave::Kind::kCopyLost,
       true},
      {"a folder others may enter, the file whole", Copy::kOpenFolder, File::kOld,
       InterruptedSave::Kind::kVoid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const fs::path& f : {m_dir, records, otherTmp}) {
      std::error_code ec;
      fs::remove_all(f, ec);
    }
    fs::create_directory(m_dir);
    WriteRaw(p, std::string(oldContent.begin(), oldContent.end()));
    fs::create_hard_link(p, m_dir / "second-name.bfb");
    // Cut off inside its old size: stopped before it writes the file, which is then cut off
    // by hand as a save that stopped part way leaves it (the limit on file sizes that kills a
    // save would kill it while it makes the copy).
    const bool inside = c.file == File::kCutInside;
    const Bytes newContent(inside ? 200000 : 600000, 'n');
    ASSERT_TRUE(KillSave(p, newContent, inside ? 0 : 400000, inside));
    if (inside) WriteRaw(p, std::string(100000, 'n') + std::string(200000, 'o'));
    // The copy, where a save whose file's folder and state folder took none puts it.
    fs::path copy;
    for (const auto& e : fs::directory_iterator(m_dir))
      if (e.path().filename().string().rfind("plan.bfb.bak-", 0) == 0) copy = e.path();
    ASSERT_FALSE(copy.empty());
    const fs::path privateFolder =
        (c.copy == Copy::kInAnotherTmpDir ? otherTmp : m_tmp) /
        (c.copy == Copy::kOthersNumber ? "zovuzi-" + std::to_string(::geteuid() + 1) : own);
    fs::create_directories(privateFolder / "copies");
    fs::permissions(privateFolder, c.copy == Copy::kOpenFolder ? fs::perms(0755) : fs::perms(0700));
    const fs::path moved = privateFolder / "copies" / copy.filename();
    fs::rename(copy, moved);
    EditTheRecord(records, [&](SaveRecord* r) { r->copy = moved.string(); });
    if (c.copy == Copy::kGoneWithItsFolder) fs::remove_all(privateFolder);  // the restart
    if (c.copy == Copy::kGoneFromItsFolder) fs::remove(moved);
    const Bytes torn = Read(p);
    switch (c.file) {
      case File::kOld:
        WriteRaw(p, std::string(oldContent.begin(), oldContent.end()));
        break;
      case File::kNew:
        WriteRaw(p, std::string(newContent.begin(), newContent.end()));
        break;
      case File::kMissing:
        fs::remove(p);
        break;
      case File::kOther:
        WriteRaw(p, "another content");
        break;
      case File::kSavedSince:
        ASSERT_EQ(SaveBytesAtomically(p, Bytes(1000, 'l')), "");
        EXPECT_EQ(CountIn(records), 0u) << "ended by that save";
        break;
      default:
        break;
    }
    const bool fileThere = c.file != File::kMissing;
    const Bytes now = fileThere ? Read(p) : Bytes();

    // An unattended look finds the same and changes nothing.
    EXPECT_EQ(FindInterruptedSaves(&p, SaveTidying::kLeave).size(),
              c.found && *c.found != InterruptedSave::Kind::kVoid ? 1u : 0u);
    const std::vector<InterruptedSave> found = FindInterruptedSaves();
    if (!c.found) {
      EXPECT_TRUE(found.empty());
      EXPECT_EQ(CountIn(records), 0u) << "it keeps nothing, and nothing was lost";
      continue;
    }
    ASSERT_EQ(found.size(), 1u);
    const InterruptedSave& save = found[0];
    EXPECT_EQ(save.kind, *c.found);
    EXPECT_EQ(save.target, p);
    EXPECT_EQ(save.copy, moved);
    EXPECT_EQ(CountIn(records), 1u);
    if (save.kind == InterruptedSave::Kind::kVoid) {
      // A folder of the program's own name that others may enter is said as such.
      EXPECT_EQ(save.voidReason, c.copy == Copy::kOpenFolder ? InterruptedSave::VoidReason::kOpenFolder
                                                             : InterruptedSave::VoidReason::kForeign);
      EXPECT_EQ(Read(moved), oldContent) << "never acted on";
      continue;
    }
    // Only a copy still there lies in a temporary folder (which the questions say).
    EXPECT_EQ(save.copyTemporary, save.kind == InterruptedSave::Kind::kTorn);
    if (save.kind == InterruptedSave::Kind::kTorn) {
      EXPECT_EQ(Read(save.copy), oldContent);
      EXPECT_EQ(RestoreInterruptedSave(save), "");
      EXPECT_EQ(Read(p), oldContent);
      EXPECT_FALSE(fs::exists(moved));
      EXPECT_EQ(CountIn(records), 0u);
      continue;
    }
    EXPECT_EQ(save.fileTorn, c.torn);
    EXPECT_EQ(save.copyLoss, c.copy == Copy::kOpenFolder ? InterruptedSave::CopyLoss::kOpenFolder
                                                         : InterruptedSave::CopyLoss::kGone);
    if (c.copy == Copy::kOpenFolder) {
      EXPECT_EQ(save.copyPlace, privateFolder);
      EXPECT_EQ(Read(moved), oldContent) << "not used";
    }
    EXPECT_EQ(save.fileFound, fileThere);
    EXPECT_EQ(save.fileSize, now.size());
    EXPECT_EQ(save.copySize, oldContent.size()) << "what was lost";
    if (c.torn) {
      EXPECT_EQ(now, torn);
    }
    // Nothing to put back, nothing to record as kept.
    EXPECT_NE(RestoreInterruptedSave(save), "");
    EXPECT_EQ(KeepInterruptedSave(save).outcome, KeptAnswer::Outcome::kNothingToRecord);
    EXPECT_EQ(FindInterruptedSaves().size(), 1u) << "said again at the next start";
    // The user lets it go: the record alone, not what stands at the copy's path by now.
    fs::create_directories(moved.parent_path());
    const std::string users = "the user's own file";
    WriteRaw(moved, users);
    DiscardInterruptedSave(save);
    EXPECT_EQ(CountIn(records), 0u);
    EXPECT_EQ(Read(moved), Bytes(users.begin(), users.end()));
    if (fileThere) {
      EXPECT_EQ(Read(p), now);
    }
  }
  std::error_code ec;
  fs::remove_all(otherTmp, ec);
}

// A save in place whose copy goes into the private folder in the temporary folder (neither the
// file's folder nor the state folder takes it: its copies/ is a file) while its record goes
// into the state folder says so with the save: the folder, that it does not outlive a
// restart, and why each other place took no copy; once for each life of that folder. Where
// the records are in the temporary folder too, the start says so, and the save says nothing.
TEST_F(FileUtilTest, ACopyInTheTemporaryFolderIsSaidWithTheSave) {
  const fs::path closed = m_dir / "closed";
  fs::create_directory(closed);
  const fs::path q = closed / "plan.bfb";
  WriteRaw(q, std::string(3000, 'o'));
  EXPECT_EQ(
      RunAsPlainUser(m_dir,
                     [&] {
                       const fs::path copies =
                           fs::path(GetStateFolder().ToUtf8()) / "copies";  // a file stands there
                       if (copies.parent_path().empty() || !fs::is_directory(GetSaveRecordFolder())) return 1;
                       std::ofstream(copies) << "x";
                       if (::chmod(closed.c_str(), 0555) != 0) return 2;
                       const fs::path privateCopies = GetCopyFolder(CopyPlace::kTemporary).folder;
                       CComposedText notice;
                       if (!SaveBytesAtomically(q, Bytes(5000, 'n'), SaveLinks::kFollow,
                                                FileDurability::kDurable, &notice)
                                .empty())
                         return 3;
                       const std::string said = notice.English().ToUtf8();
                       const std::string want =
                           "\"" + q.string() +
                           "\" is saved. While it was written in place, the copy of its old content that "
                           "keeps it safe from a crash was in \"" +
                           privateCopies.string() +
                           "\", which does not outlive a restart; no other place took it (beside it: "
                           "Permission denied; in your state folder: \"" +
                           copies.string() + "\" is a file, owned by you).";
                       if (said.rfind(want, 0) != 0) {
                         std::fprintf(stderr, "said: %s\nwant: %s\n", said.c_str(), want.c_str());
                         return 4;
                       }
                       // Once for each life of that folder.
                       if (!SaveBytesAtomically(q, Bytes(6000, 'n'), SaveLinks::kFollow,
                                                FileDurability::kDurable, &notice)
                                .empty() ||
                           !notice.IsEmpty())
                         return 5;
                       fs::remove_all(privateCopies.parent_path());  // the restart
                       if (!SaveBytesAtomically(q, Bytes(7000, 'n'), SaveLinks::kFollow,
                                                FileDurability::kDurable, &notice)
                                .empty() ||
                           notice.English().ToUtf8().rfind(want, 0) != 0)
                         return 6;
                       // The records in the temporary folder too: the start says that.
                       fs::remove(privateCopies / ".copies-are-temporary");
                       if (::chmod(GetSaveRecordFolder().c_str(), 0500) != 0) return 7;
                       if (!SaveBytesAtomically(q, Bytes(8000, 'n'), SaveLinks::kFollow,
                                                FileDurability::kDurable, &notice)
                                .empty() ||
                           !notice.IsEmpty())
                         return 8;
                       std::vector<BYTE> bytes;
                       return ReadFileBytes(q, bytes).empty() && bytes == Bytes(8000, 'n') ? 0 : 9;
                     }),
      0);
  ::chmod(closed.c_str(), 0755);
}

// An unattended run looks without changing anything: what a search that may tidy would
// remove stays, and what it would offer is found all the same.
TEST_F(FileUtilTest, AnUnattendedLookChangesNothing) {
  const fs::path p = m_dir / "plan.bfb";
  WriteRaw(p, "old content");
  ASSERT_TRUE(KillSave(p, Bytes(5000, 'n'), 0, StopAt::kWrite));  // spent
  const fs::path q = m_dir / "other.bfb";
  WriteRaw(q, "old content");
  ASSERT_TRUE(KillSave(q, Bytes(5000, 'n'), 0, StopAt::kReplace));  // to offer
  ASSERT_EQ(Others({"plan.bfb", "other.bfb"}).size(), 2u);
  for (int run = 0; run < 2; ++run) {
    EXPECT_TRUE(FindInterruptedSaves(&p, SaveTidying::kLeave).empty());
    EXPECT_EQ(FindInterruptedSaves(&q, SaveTidying::kLeave).size(), 1u);
    EXPECT_EQ(FindInterruptedSaves(nullptr, SaveTidying::kLeave).size(), 1u);
    EXPECT_EQ(Others({"plan.bfb", "other.bfb"}).size(), 2u);
    EXPECT_EQ(CountIn(GetSaveRecordFolder()), 2u);
  }
  EXPECT_EQ(FindInterruptedSaves().size(), 1u);
  EXPECT_EQ(Others({"plan.bfb", "other.bfb"}).size(), 1u);
  EXPECT_EQ(CountIn(GetSaveRecordFolder()), 1u);
}

// A file name that is not UTF-8 (GBK, stray bytes) keeps its bytes through its text,
// so the file opens and saves under its own name; UTF-8 names read as themselves.
TEST_F(FileUtilTest, FileNamesThatAreNotUtf8KeepTheirBytes) {
  const std::string names[] = {"plan.bfb",         "\xD6\xD0\xCE\xC4.bfb",       "\xFF\xFE.bld",
                               "\xE4\xB8\xAD.bfb", "a\xED\xA0\x80z\xE4\xB8.bfb", "\xF0\x9F\x98\x80\xC3"};
  for (const std::string& name : names) {
    const CString text = FileNameToCString(name);
    EXPECT_EQ(CStringToFileName(text), name) << name;
    EXPECT_EQ(SaveBytesAtomically(m_dir / CStringToFileName(text), Bytes{1, 2}), "") << name;
    EXPECT_TRUE(fs::exists(m_dir / name)) << name;
  }
  EXPECT_EQ(FileNameToCString("\xE4\xB8\xAD.bfb"), CString::FromUtf8("\xE4\xB8\xAD.bfb"));
  EXPECT_EQ(CStringToFileName(CString::FromUtf8("\xF0\x9F\x98\x80")), "\xF0\x9F\x98\x80");
}

// A name typed with its bytes escaped, as `ls -b` or a file URL shows it, turns into the
// name of the file with those bytes; text without a whole escape is no escaped name.
TEST_F(FileUtilTest, TypedEscapesGiveTheBytesOfTheName) {
  const struct {
    const char* typed;
    const char* bytes;  // nullptr: not an escaped name
  } cases[] = {
      {"/d/\\326\\320\\316\\304.bfb", "/d/\xD6\xD0\xCE\xC4.bfb"},
      {"\\xd6\\xD0.bfb", "\xD6\xD0.bfb"},
      {"%FF%FE.bld", "\xFF\xFE.bld"},
      {"%E4%B8%AD.bfb", "\xE4\xB8\xAD.bfb"},  // UTF-8 bytes read as their character
      {"\xE4\xB8\xAD \\326.bfb", "\xE4\xB8\xAD \xD6.bfb"},
      {"plan.bfb", nullptr},
      {"100%.bfb", nullptr},
      {"a\\400\\9%G1%4.bfb", nullptr},  // no byte above 377, no digit 9, G, one digit
      {"%00.bfb", nullptr},             // no NUL
  };
  for (const auto& c : cases) {
    const CString result = UnescapeTypedFileName(CString::FromUtf8(c.typed));
    if (!c.bytes) {
      EXPECT_TRUE(result.IsEmpty()) << c.typed;
      continue;
    }
    EXPECT_EQ(CStringToFileName(result), c.bytes) << c.typed;
  }
}

}  // namespace
