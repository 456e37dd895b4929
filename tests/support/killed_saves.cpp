#include "support/killed_saves.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <system_error>

#include "platform/file_util.h"

namespace {

#ifndef ZOVUZI_KILLED_SAVE_PROGRAM
#error "ZOVUZI_KILLED_SAVE_PROGRAM names the program that runs a killed save"
#endif

// The program KillSave starts: the one the build made, or a copy of it another user may reach
// (ScopedKilledSaveCopy).
std::string g_program = ZOVUZI_KILLED_SAVE_PROGRAM;
// Why there is none to start (the copy could not be made).
std::string g_noProgram;

// Why the process that runs as it is now cannot start program, for a failure to name: the first
// folder on the way that it may not enter, or the program itself, with its owner and mode.
std::string WhyNotReachable(const std::string& program) {
  if (::faccessat(AT_FDCWD, program.c_str(), X_OK, AT_EACCESS) == 0) return {};
  const int err = errno;
  const auto shape = [](const std::filesystem::path& at) {
    struct stat st = {};
    if (::stat(at.c_str(), &st) != 0) return std::string();
    char text[64];
    std::snprintf(text, sizeof text, " (owner %u, mode %04o)", static_cast<unsigned>(st.st_uid),
                  static_cast<unsigned>(st.st_mode & 07777));
    return std::string(text);
  };
  std::string why =
      "cannot start " + program + " as user " + std::to_string(::geteuid()) + ": " + std::strerror(err);
  std::filesystem::path at = "/";
  const std::filesystem::path path(program);
  for (auto part = path.begin(); part != path.end(); ++part) {
    if (part == path.begin()) continue;
    if (std::next(part) == path.end()) break;
    at /= *part;
    if (::faccessat(AT_FDCWD, at.c_str(), X_OK, AT_EACCESS) != 0)
      return why + "; that user may not enter the folder " + at.string() + shape(at);
  }
  struct statvfs fs = {};
  if (::statvfs(program.c_str(), &fs) == 0 && (fs.f_flag & ST_NOEXEC) != 0)
    return why + "; its file system is mounted noexec";
  return why + shape(path);
}

// The state folder of the user uid in the test's state folder (UseStateFolderOf).
std::string StateFolderOf(const std::string& base, uid_t uid) {
  return base + "/user-" + std::to_string(uid);
}

// Whether the calling thread has set aside capabilities it may take (PlainUserPermissions):
// a program it starts would have them all again.
bool CapabilitiesSetAside() {
  __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct caps[2] = {};
  if (::syscall(SYS_capget, &header, caps) != 0) return false;
  return caps[0].effective != caps[0].permitted || caps[1].effective != caps[1].permitted;
}

// How the process that ran a killed save ended, as a failure names it.
std::string Ending(int status) {
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    if (sig == SIGALRM)
      return "was ended by its alarm after 20 s: the save hung, neither stopping nor dying where it was "
             "meant to";
    return std::string("died of signal ") + std::to_string(sig) + " (" + ::strsignal(sig) + ")";
  }
  if (WIFSTOPPED(status))
    return std::string("stopped with signal ") + std::to_string(WSTOPSIG(status)) + " (" +
           ::strsignal(WSTOPSIG(status)) + ")";
  switch (WEXITSTATUS(status)) {
    case 0:
      return "completed the save: nothing killed it";
    case 3:
      return "ended without dying: the save returned an error";
    case 77:
      return "found no pid namespace to make";
    case 100:
      return "was started wrong (its arguments)";
    case 101:
      return "could not take on the user's id";
    case 102:
      return "could not set the file size limit";
    case 103:
      return "could not read the content to save";
    case 104:
      return "could not put the first bytes of the new content into the file";
    case 105:
      return "could not fork the save in its pid namespace: it ran more than one thread, or the fork failed";
    case 106:
      return "went on from its stop";
    case 107:
      return "could not rename the other program's file over the path";
    default:
      return "exited with " + std::to_string(WEXITSTATUS(status));
  }
}

// What the program wrote to its standard error (a pipe: a file there would fall under the save's
// file size limit, and a write past it would kill the program as the save is meant to die),
// without waiting for more: a process the program forked may still hold the pipe.
std::string ReadSaid(int fd) {
  std::string said;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    said.append(buffer, static_cast<size_t>(n));
  }
  while (!said.empty() && said.back() == '\n') said.pop_back();
  return said;
}

// The failure of a killed save that ended otherwise than meant, with what its program said.
::testing::AssertionResult EndedOtherwise(const std::filesystem::path& path, const std::string& ending,
                                          const std::string& said) {
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << "the killed save of " << path << " " << ending;
  if (!said.empty()) failure << "; it said: " << said;
  return failure;
}

::testing::AssertionResult RunKilledSave(const std::filesystem::path& path, const std::vector<BYTE>& bytes,
                                         const SaveKill& how, bool firstProcess, bool* made) {
  if (!g_noProgram.empty())
    return ::testing::AssertionFailure() << "no killed save of " << path << ": " << g_noProgram;
  if (const std::string why = WhyNotReachable(g_program); !why.empty())
    return ::testing::AssertionFailure() << "the killed save of " << path << " " << why;
  if (CapabilitiesSetAside())
    return ::testing::AssertionFailure() << "a killed save of " << path
                                         << " cannot run with capabilities set aside (PlainUserPermissions): "
                                            "the program that runs it would have them all again";
  std::vector<std::string> args = {g_program, path.string()};
  if (how.limit > 0) args.push_back("--limit=" + std::to_string(how.limit));
  static const char* const kStops[] = {"", "write", "replace", "question", "exchanged", "written"};
  if (how.stopAt != StopAt::kNowhere)
    args.push_back(std::string("--stop=") + kStops[static_cast<int>(how.stopAt)]);
  if (how.torn > 0) args.push_back("--torn=" + std::to_string(how.torn));
  if (how.uid != static_cast<uid_t>(-1)) args.push_back("--uid=" + std::to_string(how.uid));
  if (!how.putOver.empty()) args.push_back("--put-over=" + how.putOver.string());
  if (firstProcess) args.push_back("--first-process");
  for (const std::string& mount : how.mounts) args.push_back(mount);
  // This process's environment, as it is now (the test's state folder and temporary folder).
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (how.uid != static_cast<uid_t>(-1) && entry.rfind("XDG_STATE_HOME=", 0) == 0) {
      environment.push_back("XDG_STATE_HOME=" + StateFolderOf(entry.substr(15), how.uid));
    } else {
      environment.push_back(entry);
    }
  }
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  // The content, from a file in memory that the program reads as its descriptor 3.
  const int content = ::memfd_create("killed-save", MFD_CLOEXEC);
  if (content < 0 || !WriteAllBytes(content, bytes.data(), bytes.size())) {
    const int err = errno;
    if (content >= 0) ::close(content);
    return ::testing::AssertionFailure()
           << "the content of a killed save cannot be passed on: " << std::strerror(err);
  }
  int said[2];
  if (::pipe2(said, O_CLOEXEC | O_NONBLOCK) != 0) {
    const int err = errno;
    ::close(content);
    return ::testing::AssertionFailure() << "no pipe for what a killed save says: " << std::strerror(err);
  }
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, content, 3);
  ::posix_spawn_file_actions_adddup2(&actions, said[1], 2);
  ::posix_spawnattr_init(&attr);
  // Whatever this thread blocks or this program ignores: the file size limit kills, the
  // alarm ends a save that hangs.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (const int sig : {SIGXFSZ, SIGALRM, SIGPIPE, SIGTERM}) sigaddset(&defaults, sig);
  ::posix_spawnattr_setsigmask(&attr, &none);
  ::posix_spawnattr_setsigdefault(&attr, &defaults);
  ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
  ::posix_spawnattr_destroy(&attr);
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(content);
  ::close(said[1]);
  struct Closing {
    int fd;
    ~Closing() { ::close(fd); }
  } closing{said[0]};
  if (spawned != 0)
    return ::testing::AssertionFailure() << "cannot start " << argv[0] << ": " << std::strerror(spawned);

  if (made) *made = true;
  int status = 0;
  if (::waitpid(pid, &status, WUNTRACED) != pid)
    return ::testing::AssertionFailure() << "cannot wait for the killed save of " << path;
  if (WIFSTOPPED(status)) {
    const bool atItsStep = WSTOPSIG(status) == SIGSTOP && how.stopAt != StopAt::kNowhere;
    const std::string ending = Ending(status);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    if (atItsStep) return ::testing::AssertionSuccess();
    return EndedOtherwise(path, ending, ReadSaid(said[0]));
  }
  if (made && WIFEXITED(status) && WEXITSTATUS(status) == 77) {
    *made = false;
    return ::testing::AssertionSuccess();
  }
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ && how.limit > 0)
    return ::testing::AssertionSuccess();
  return EndedOtherwise(path, Ending(status), ReadSaid(said[0]));
}

}  // namespace

::testing::AssertionResult KillSave(const std::filesystem::path& path, const std::vector<BYTE>& bytes,
                                    const SaveKill& how) {
  return RunKilledSave(path, bytes, how, false, nullptr);
}

::testing::AssertionResult KillSave(const std::filesystem::path& path, const std::vector<BYTE>& bytes,
                                    rlim_t limit, StopAt stopAt, uid_t uid) {
  SaveKill how;
  how.limit = limit;
  how.stopAt = stopAt;
  how.uid = uid;
  return KillSave(path, bytes, how);
}

::testing::AssertionResult KillSaveAsFirstProcess(const std::filesystem::path& path,
                                                  const std::vector<BYTE>& bytes, size_t torn, bool* made) {
  SaveKill how;
  how.stopAt = StopAt::kWrite;
  how.torn = torn;
  return RunKilledSave(path, bytes, how, true, made);
}

pid_t DeadPid() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

ScopedKilledSaveCopy::ScopedKilledSaveCopy(const std::filesystem::path& folder)
    : m_previous(g_program), m_previousWhy(g_noProgram) {
  const std::filesystem::path copy = folder / "zovuzi_killed_save";
  const std::string cannot = "the program that runs killed saves cannot be copied to " + copy.string() + ": ";
  std::vector<BYTE> program;
  if (const std::string error = ReadFileBytes(ZOVUZI_KILLED_SAVE_PROGRAM, program); !error.empty()) {
    m_why = cannot + error;
  } else if (const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700); fd < 0) {
    m_why = cannot + std::strerror(errno);
  } else {
    m_copy = copy;
    int err = WriteAllBytes(fd, program.data(), program.size()) ? 0 : errno;
    // Any user may run it (the folder decides who reaches it).
    if (err == 0 && ::fchmod(fd, 0755) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) m_why = cannot + std::strerror(err);
  }
  g_program = copy.string();
  g_noProgram = m_why;
}

ScopedKilledSaveCopy::~ScopedKilledSaveCopy() {
  g_program = m_previous;
  g_noProgram = m_previousWhy;
  std::error_code ec;
  if (!m_copy.empty()) std::filesystem::remove(m_copy, ec);
}

void UseStateFolderOf(uid_t uid) {
  if (const char* base = std::getenv("XDG_STATE_HOME"))
    setenv("XDG_STATE_HOME", StateFolderOf(base, uid).c_str(), 1);
}

ScopedStateFolder::ScopedStateFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zovuzi_state_XXXXXX").string();
  if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern;
  ::chmod(m_path.c_str(), 0755);  // other users reach their own folders in it
  const std::filesystem::path tmp = m_path / "tmp";
  std::error_code ec;
  std::filesystem::create_directory(tmp, ec);
  ::chmod(tmp.c_str(), 01777);
  for (Previous& previous : m_previous) {
    if (const char* old = std::getenv(previous.name)) {
      previous.value = old;
      previous.set = true;
    }
  }
  setenv("XDG_STATE_HOME", m_path.c_str(), 1);
  setenv("TMPDIR", tmp.c_str(), 1);
}

ScopedStateFolder::~ScopedStateFolder() {
  for (const Previous& previous : m_previous) {
    if (previous.set) {
      setenv(previous.name, previous.value.c_str(), 1);
    } else {
      unsetenv(previous.name);
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(m_path, ec);
}
