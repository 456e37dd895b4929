// Holds the lock of a file in a child process, as another start of the editor holds a
// record's while it reads or marks it, or a save at work its own: for the tests and the
// benchmarks of what the editor does while another process holds a record.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

class LockHolder {
 public:
  LockHolder() = default;
  ~LockHolder() { Release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  // Returns once the child has the lock (false when it could not take it). The child never
  // outlives `limitSeconds` (a minute unless said).
  bool Hold(const std::filesystem::path& path, unsigned limitSeconds = 60) {
    int locked[2], release[2];
    if (::pipe(locked) != 0 || ::pipe(release) != 0) return false;
    m_pid = ::fork();
    if (m_pid == 0) {
      ::alarm(limitSeconds);
      ::close(locked[0]);
      ::close(release[1]);
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::write(locked[1], "l", 1) != 1) ::_exit(1);
      char byte = 0;
      (void)::read(release[0], &byte, 1);  // until the holder lets go
      ::_exit(0);
    }
    ::close(locked[1]);
    ::close(release[0]);
    m_release = release[1];
    char byte = 0;
    const bool held = m_pid > 0 && ::read(locked[0], &byte, 1) == 1;
    ::close(locked[0]);
    return held;
  }
  bool Held() const { return m_pid > 0; }
  void Release() {
    if (m_release >= 0) ::close(m_release);
    m_release = -1;
    if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }

 private:
  pid_t m_pid = -1;
  int m_release = -1;
};
