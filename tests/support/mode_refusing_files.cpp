#include "support/mode_refusing_files.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <mutex>
#include <string>

namespace {

std::mutex g_mutex;
std::string g_folder;  // absolute, ending in '/'; empty: nothing refused
int g_err = 0;
int g_refused = 0;

// Whether the file open as fd lies in the folder whose calls are refused.
bool Refuses(int fd, int* err) {
  const std::lock_guard<std::mutex> lock(g_mutex);
  if (g_folder.empty()) return false;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  if (std::string(target, static_cast<size_t>(n)).rfind(g_folder, 0) != 0) return false;
  ++g_refused;
  *err = g_err;
  return true;
}

}  // namespace

// Takes the place of the C library's fchmod in the test program that links this.
extern "C" int fchmod(int fd, mode_t mode) noexcept {
  if (int err = 0; Refuses(fd, &err)) {
    errno = err;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_fchmod, fd, mode));
}

ScopedModeRefusal::ScopedModeRefusal(const std::filesystem::path& folder, int err) {
  const std::lock_guard<std::mutex> lock(g_mutex);
  std::error_code ec;
  g_folder = std::filesystem::weakly_canonical(std::filesystem::absolute(folder), ec).string();
  if (g_folder.empty() || g_folder.back() != '/') g_folder += '/';
  g_err = err;
  g_refused = 0;
}

ScopedModeRefusal::~ScopedModeRefusal() {
  const std::lock_guard<std::mutex> lock(g_mutex);
  g_folder.clear();
}

int ScopedModeRefusal::Refused() const {
  const std::lock_guard<std::mutex> lock(g_mutex);
  return g_refused;
}
