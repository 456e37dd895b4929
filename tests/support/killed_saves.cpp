#include "support/killed_saves.h"

#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <system_error>

#include "platform/file_util.h"

bool KillSave(const std::filesystem::path& path, const std::vector<BYTE>& bytes, rlim_t limit, StopAt stopAt,
              uid_t uid) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(20);  // never outlives the test
    if (uid != static_cast<uid_t>(-1) &&
        (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0))
      ::_exit(101);
    if (uid != static_cast<uid_t>(-1)) UseStateFolderOf(uid);
    std::signal(SIGXFSZ, SIG_DFL);
    if (limit > 0) {
      struct rlimit small = {limit, limit};
      if (::setrlimit(RLIMIT_FSIZE, &small) != 0) ::_exit(102);
    }
    if (stopAt != StopAt::kNowhere) {
      const SaveStep at = stopAt == StopAt::kWrite ? SaveStep::kWrite : SaveStep::kReplace;
      g_saveStep = [at](SaveStep step, const std::filesystem::path&) {
        if (step == at) ::raise(SIGSTOP);
      };
    }
    SaveBytesAtomically(path, bytes);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, WUNTRACED);
  if (WIFSTOPPED(status)) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  return WIFSIGNALED(status);
}

pid_t DeadPid() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

void UseStateFolderOf(uid_t uid) {
  if (const char* base = std::getenv("XDG_STATE_HOME"))
    setenv("XDG_STATE_HOME", (std::string(base) + "/user-" + std::to_string(uid)).c_str(), 1);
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
