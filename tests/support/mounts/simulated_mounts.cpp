#include "support/simulated_mounts.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

namespace {

// The mounts that live, in slots that need no allocation: the calls below may come before main
// and from any thread.
struct Mount {
  bool used = false;
  MountKind kind = MountKind::kRefusesMode;
  long arg = 0;
  char folder[PATH_MAX] = {};  // absolute, ending in '/'
  size_t length = 0;
  int refused = 0;
  long long left = 0;  // kFull, kFullLate: the bytes the disk still takes; kDropsConnection: before the drop
  bool dropped = false;     // kDropsConnection: the connection is gone
  bool statusKept = false;  // kDropsConnection: dropped, while a look at a file's status still answers
  bool away = false;        // kDropsConnection: unmounted (Unmount), the folder bare
  int generation = 0;       // kDropsConnection: how many times it was mounted again (Remount)
  int madeWhileAway = 0;    // kDropsConnection: files made below the folder while it was away
};
constexpr int kMaxMounts = 4;
Mount g_mounts[kMaxMounts];
// A file that shows by its name the size it had before another program cut it (kDamagesOthersWrites).
struct Damage {
  bool used = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t shown = 0;
};
constexpr int kMaxDamages = 64;
Damage g_damages[kMaxDamages];
// A file a write into which the server refused, which every fsync of it says (kFullLate).
struct Late {
  bool used = false;
  dev_t dev = 0;
  ino_t ino = 0;
};
constexpr int kMaxLate = 16;
Late g_late[kMaxLate];
std::mutex g_mutex;
std::atomic<int> g_live{0};

// The C library's own call of that name.
template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}
// Looked up once for each name.
#define REAL(name)                                           \
  ([] {                                                      \
    static const auto real = Real<decltype(&::name)>(#name); \
    return real;                                             \
  }())

// The lexically normal form of an absolute path, in out (PATH_MAX * 2 bytes).
void Normalise(const char* path, char* out) {
  size_t n = 0;
  out[n++] = '/';
  for (const char* p = path; *p;) {
    while (*p == '/') ++p;
    const char* end = p;
    while (*end && *end != '/') ++end;
    const size_t len = static_cast<size_t>(end - p);
    if (len == 0 || (len == 1 && p[0] == '.')) {
    } else if (len == 2 && p[0] == '.' && p[1] == '.') {
      if (n > 1) {
        --n;
        while (n > 1 && out[n - 1] != '/') --n;
      }
    } else if (n + len + 2 < PATH_MAX * 2) {
      std::memcpy(out + n, p, len);
      n += len;
      out[n++] = '/';
    }
    p = end;
  }
  if (n > 1) --n;  // no '/' at the end
  out[n] = '\0';
}

// The path of the open file fd, in out (PATH_MAX * 2 bytes); false when it has none.
bool FdPath(int fd, char* out) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, out, PATH_MAX * 2 - 1);
  if (n <= 0 || out[0] != '/') return false;
  out[n] = '\0';
  return true;
}

// The absolute path of path as dirfd and the calls take it, in out (PATH_MAX * 2 bytes).
bool AbsolutePath(int dirfd, const char* path, char* out) {
  if (path == nullptr) return false;
  char joined[PATH_MAX * 3];
  if (path[0] == '/') {
    std::snprintf(joined, sizeof joined, "%s", path);
  } else {
    char base[PATH_MAX * 2];
    if (dirfd == AT_FDCWD) {
      if (::getcwd(base, sizeof base) == nullptr) return false;
    } else if (!FdPath(dirfd, base)) {
      return false;
    }
    std::snprintf(joined, sizeof joined, "%s/%s", base, path);
  }
  Normalise(joined, out);
  return true;
}

// The mount below whose folder the absolute path lies (not the folder itself): a copy of it.
bool Below(const char* path, Mount* found) {
  const std::lock_guard<std::mutex> lock(g_mutex);
  for (const Mount& m : g_mounts) {
    if (m.used && std::strncmp(path, m.folder, m.length) == 0 && path[m.length] != '\0') {
      *found = m;
      return true;
    }
  }
  return false;
}

// The mount whose folder the absolute path is (the root of that mount): a copy of it.
bool AtFolder(const char* path, Mount* found) {
  const std::lock_guard<std::mutex> lock(g_mutex);
  for (const Mount& m : g_mounts) {
    if (m.used && m.length > 1 && std::strncmp(path, m.folder, m.length - 1) == 0 &&
        path[m.length - 1] == '\0') {
      *found = m;
      return true;
    }
  }
  return false;
}

// The mount of a path as a call names it; false when none lives or it lies below none.
bool MountOfPath(int dirfd, const char* path, Mount* found) {
  if (g_live.load(std::memory_order_acquire) == 0) return false;
  char abs[PATH_MAX * 2];
  return AbsolutePath(dirfd, path, abs) && Below(abs, found);
}

bool MountOfFd(int fd, Mount* found) {
  if (g_live.load(std::memory_order_acquire) == 0) return false;
  char abs[PATH_MAX * 2];
  return FdPath(fd, abs) && Below(abs, found);
}

// One more call of the mount in that folder refused, ignored or shown otherwise.
void Count(const Mount& m) {
  const std::lock_guard<std::mutex> lock(g_mutex);
  for (Mount& live : g_mounts)
    if (live.used && std::strcmp(live.folder, m.folder) == 0) ++live.refused;
}

int Fail(const Mount& m, int err) {
  Count(m);
  errno = err;
  return -1;
}

bool ShowsOthersFiles(MountKind kind) {
  return kind == MountKind::kOthersFiles || kind == MountKind::kOthersFilesOpenToAll;
}

// The FUSE file systems of the stand-ins for a network share and a FAT disk, as sshfs and fusefat.
bool IsFuse(MountKind kind) {
  return kind == MountKind::kFusefat || kind == MountKind::kDropsConnection || kind == MountKind::kFullLate;
}

bool NoExchange(MountKind kind) {
  return ShowsOthersFiles(kind) || kind == MountKind::kDamagesOthersWrites || IsFuse(kind);
}

// Whether the connection of that mount (as it was when it was looked up) is gone, for a call on a file
// open below it: dropped, or the mount away (its files opened before can no longer be reached).
bool Gone(const Mount& m) {
  return m.kind == MountKind::kDropsConnection && (m.dropped || m.away);
}

// How a call that names a path below the mount's folder fails where the mount no longer answers: its
// connection dropped (ENOTCONN), or the mount away, the path leading into the bare folder it was
// mounted on (ENOENT); 0 where it answers.
int PathGone(const Mount& m) {
  if (m.kind != MountKind::kDropsConnection) return 0;
  return m.away ? ENOENT : m.dropped ? ENOTCONN : 0;
}

bool FolderOfMount(int dirfd, const char* path, Mount* m);

// The same for a call through a folder held open (dirfd) with a relative path: one at or below the
// mount's folder reaches the file system it was opened on, which is gone once the mount went
// (ENOTCONN, as on sshfs), whatever stands in the folder it was mounted on now. The stand-in takes
// every such folder for one opened while the mount was there: the program opens none while it is away.
int PathGoneAt(const Mount& m, int dirfd, const char* path) {
  if (m.kind == MountKind::kDropsConnection && m.away && dirfd != AT_FDCWD && path != nullptr &&
      path[0] != '/') {
    Mount held;
    if (MountOfFd(dirfd, &held) || FolderOfMount(dirfd, nullptr, &held)) return ENOTCONN;
  }
  return PathGone(m);
}

// kDropsConnection mounted again (Remount): the device number of its files and their inode numbers,
// other at each mount, as sshfs numbers its files afresh; the numbers as they are before the first.
dev_t RenumberedDev(const Mount& m, dev_t dev) {
  return m.generation == 0 ? dev : makedev(0xfff, 0x5a00 + static_cast<unsigned>(m.generation));
}
std::uint64_t RenumberedIno(const Mount& m, std::uint64_t ino) {
  return ino + (static_cast<std::uint64_t>(m.generation) << 40);
}

// The mode a file shows with on that mount.
mode_t ShownMode(MountKind kind, mode_t mode) {
  if (kind == MountKind::kFusefat && S_ISREG(mode)) return (mode & ~07777) | 0700;
  return kind == MountKind::kOthersFilesOpenToAll && S_ISREG(mode) ? mode | 0666 : mode;
}

// The real status of a path (through its last link unless nofollow), without the mounts' view.
bool RealStatus(int dirfd, const char* path, bool nofollow, struct stat* st) {
  return REAL(fstatat)(dirfd, path, st, nofollow ? AT_SYMLINK_NOFOLLOW : 0) == 0;
}

// kOthersFiles: whether a file of mode may be opened (or accessed) for what wants asks (the
// bits of others: 4 read, 2 write, 1 run), as a user who is neither its owner nor in its group.
bool OthersMay(mode_t mode, int wants) {
  return (static_cast<int>(mode & 07) & wants) == wants;
}

int WantsOfFlags(int flags) {
  const int acc = flags & O_ACCMODE;
  int wants = acc == O_RDONLY ? 4 : acc == O_WRONLY ? 2 : 6;
  if ((flags & O_TRUNC) != 0) wants |= 2;
  return wants;
}

// A file another program cut open (kDamagesOthersWrites) and that shows its old size by name.
void NoteDamage(const struct stat& before) {
  const std::lock_guard<std::mutex> lock(g_mutex);
  for (Damage& d : g_damages) {
    if (d.used && d.dev == before.st_dev && d.ino == before.st_ino) return;
  }
  for (Damage& d : g_damages) {
    if (!d.used) {
      d = {true, before.st_dev, before.st_ino, before.st_size};
      return;
    }
  }
}

void ForgetDamage(dev_t dev, ino_t ino) {
  const std::lock_guard<std::mutex> lock(g_mutex);
  for (Damage& d : g_damages)
    if (d.used && d.dev == dev && d.ino == ino) d.used = false;
}

void ForgetDamageAt(int dirfd, const char* path) {
  struct stat st = {};
  if (RealStatus(dirfd, path, true, &st)) ForgetDamage(st.st_dev, st.st_ino);
}

bool DamagedSize(const struct stat& st, off_t* shown) {
  const std::lock_guard<std::mutex> lock(g_mutex);
  for (const Damage& d : g_damages) {
    if (d.used && d.dev == st.st_dev && d.ino == st.st_ino) {
      *shown = d.shown;
      return true;
    }
  }
  return false;
}

// The status of what lies below a mount as that mount shows it; byName: looked at by its path
// (not through an open descriptor).
void Show(const Mount& m, bool byName, struct stat* st) {
  if (m.kind == MountKind::kDropsConnection) {
    st->st_dev = RenumberedDev(m, st->st_dev);
    st->st_ino = static_cast<ino_t>(RenumberedIno(m, static_cast<std::uint64_t>(st->st_ino)));
  } else if (ShowsOthersFiles(m.kind)) {
    st->st_uid = static_cast<uid_t>(m.arg);
    st->st_gid = static_cast<gid_t>(m.arg);
    st->st_mode = ShownMode(m.kind, st->st_mode);
    Count(m);
  } else if (m.kind == MountKind::kFusefat) {
    st->st_mode = ShownMode(m.kind, st->st_mode);
  } else if (m.kind == MountKind::kDamagesOthersWrites && byName && S_ISREG(st->st_mode)) {
    off_t shown = 0;
    if (DamagedSize(*st, &shown)) {
      st->st_size = shown;
      Count(m);
    }
  }
}

// kDropsConnection: whether the path as a call names it (dirfd alone where path is null) is the folder
// of such a mount (*m: that mount).
bool FolderOfMount(int dirfd, const char* path, Mount* m) {
  if (g_live.load(std::memory_order_acquire) == 0) return false;
  char abs[PATH_MAX * 2];
  const bool named = path == nullptr ? FdPath(dirfd, abs) : AbsolutePath(dirfd, path, abs);
  return named && AtFolder(abs, m) && m->kind == MountKind::kDropsConnection;
}

int OpenAt(int dirfd, const char* path, int flags, mode_t mode) {
  Mount m;
  if (MountOfPath(dirfd, path, &m)) {
    if (const int err = PathGoneAt(m, dirfd, path); err == ENOENT && (flags & O_CREAT) != 0) {
      // A file made in the folder the mount was on (which the stand-in keeps as the folder it is).
      const std::lock_guard<std::mutex> lock(g_mutex);
      for (Mount& live : g_mounts)
        if (live.used && std::strcmp(live.folder, m.folder) == 0) ++live.madeWhileAway;
    } else if (err != 0) {
      return Fail(m, err);
    }
    const bool writes = (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) != 0;
    if (m.kind == MountKind::kReadOnly && writes) return Fail(m, EROFS);
    struct stat st = {};
    const bool there = RealStatus(dirfd, path, (flags & O_NOFOLLOW) != 0, &st);
    // (A folder asked for where a file stands fails as it does anywhere, before the file's mode counts.)
    if (ShowsOthersFiles(m.kind) && there && S_ISREG(st.st_mode) && (flags & O_DIRECTORY) == 0 &&
        !OthersMay(ShownMode(m.kind, st.st_mode), WantsOfFlags(flags)))
      return Fail(m, EACCES);
    if (m.kind == MountKind::kDamagesOthersWrites && there && S_ISREG(st.st_mode) && (flags & O_TRUNC) != 0 &&
        st.st_size > 0) {
      const int fd = REAL(openat)(dirfd, path, flags, mode);
      if (fd >= 0) NoteDamage(st);
      return fd;
    }
  }
  return REAL(openat)(dirfd, path, flags, mode);
}

int StatAt(int dirfd, const char* path, struct stat* st, int flags) {
  Mount m;
  const bool byFd = (flags & AT_EMPTY_PATH) != 0 && path != nullptr && path[0] == '\0';
  const bool below = byFd ? MountOfFd(dirfd, &m) : MountOfPath(dirfd, path, &m);
  const bool kept = below && m.statusKept && !m.away;
  if (below && byFd && Gone(m) && !kept) return Fail(m, ENOTCONN);
  if (below && !byFd && PathGoneAt(m, dirfd, path) != 0 && !kept) return Fail(m, PathGoneAt(m, dirfd, path));
  const int r = REAL(fstatat)(dirfd, path, st, flags);
  if (r != 0) return r;
  if (below) {
    Show(m, !byFd, st);
  } else if (FolderOfMount(dirfd, byFd ? nullptr : path, &m) && !m.away) {
    // The root of the mount: its folder shows as the mounted file system's.
    st->st_dev = RenumberedDev(m, st->st_dev);
    st->st_ino = static_cast<ino_t>(RenumberedIno(m, static_cast<std::uint64_t>(st->st_ino)));
  }
  return 0;
}

int AccessAt(int dirfd, const char* path, int mode, int flags) {
  Mount m;
  if (MountOfPath(dirfd, path, &m)) {
    if (PathGoneAt(m, dirfd, path) != 0) return Fail(m, PathGoneAt(m, dirfd, path));
    if (m.kind == MountKind::kReadOnly && (mode & W_OK) != 0) return Fail(m, EROFS);
    struct stat st = {};
    if (ShowsOthersFiles(m.kind) && mode != F_OK &&
        RealStatus(dirfd, path, (flags & AT_SYMLINK_NOFOLLOW) != 0, &st) && S_ISREG(st.st_mode) &&
        !OthersMay(ShownMode(m.kind, st.st_mode),
                   ((mode & R_OK) ? 4 : 0) | ((mode & W_OK) ? 2 : 0) | ((mode & X_OK) ? 1 : 0)))
      return Fail(m, EACCES);
  }
  return REAL(faccessat)(dirfd, path, mode, flags);
}

// On a mount that shows files as another user's, whether the entry at path (as dirfd and the calls
// take it) may not be removed, renamed or replaced by this process (*m: that mount): it lies in a
// folder that keeps its entries apart (sticky), and neither that folder nor the entry is the
// caller's, as the mount shows them (the folder the other user's where it lies below the mount's
// folder). Nothing there: false.
bool StickyRefuses(int dirfd, const char* path, Mount* m) {
  if (!MountOfPath(dirfd, path, m) || !ShowsOthersFiles(m->kind)) return false;
  char abs[PATH_MAX * 2];
  if (!AbsolutePath(dirfd, path, abs)) return false;
  char* slash = std::strrchr(abs, '/');
  if (slash == nullptr) return false;
  if (slash == abs) ++slash;  // the root folder
  *slash = '\0';
  struct stat folder = {}, entry = {};
  if (REAL(fstatat)(AT_FDCWD, abs, &folder, 0) != 0 || (folder.st_mode & S_ISVTX) == 0) return false;
  if (!RealStatus(dirfd, path, true, &entry)) return false;
  Mount below;
  const uid_t folderOwner = Below(abs, &below) ? static_cast<uid_t>(m->arg) : folder.st_uid;
  const uid_t me = ::geteuid();
  return folderOwner != me && static_cast<uid_t>(m->arg) != me;
}

bool ChangesNoAttributes(MountKind kind) {
  return kind == MountKind::kNoAttributes || kind == MountKind::kRefusesAttributes ||
         kind == MountKind::kIgnoresAttributes || kind == MountKind::kReadOnly;
}

// How a mount answers a call on the attributes of a file below it (found: the file lies below the
// mount m; changes: the call sets or removes one): 1 where it passes through, else its answer (0,
// or -1 with errno set).
int AttributeAnswer(bool found, const Mount& m, bool changes) {
  if (!found) return 1;
  if (Gone(m)) return Fail(m, ENOTCONN);
  if (m.kind == MountKind::kNoAttributes || IsFuse(m.kind)) return Fail(m, ENOTSUP);
  if (!changes || !ChangesNoAttributes(m.kind)) return 1;
  if (m.kind == MountKind::kRefusesAttributes) return Fail(m, m.arg != 0 ? static_cast<int>(m.arg) : EPERM);
  if (m.kind == MountKind::kReadOnly) return Fail(m, EROFS);
  Count(m);  // kIgnoresAttributes
  return 0;
}

// kAttributeRoom: whether a file whose attributes are listed and read by list and get (the C
// library's own calls) takes value as its attribute name (in place of the one of that name it has).
template <typename List, typename Get>
bool AttributeFits(const Mount& m, const List& list, const Get& get, const char* name, size_t size) {
  if (m.kind != MountKind::kAttributeRoom) return true;
  char names[65536];
  const ssize_t n = list(names, sizeof names);
  long long bytes = static_cast<long long>(std::strlen(name)) + static_cast<long long>(size);
  for (ssize_t at = 0; n > 0 && at < n;) {
    const char* other = names + at;
    at += static_cast<ssize_t>(std::strlen(other)) + 1;
    if (std::strcmp(other, name) == 0) continue;
    const ssize_t value = get(other, nullptr, 0);
    bytes += static_cast<long long>(std::strlen(other)) + (value > 0 ? value : 0);
  }
  return bytes <= m.arg;
}

// A change of the names in a folder: refused on a read-only mount, and where the connection is gone.
int RefusesNameChange(int dirfd, const char* path, Mount* m) {
  if (!MountOfPath(dirfd, path, m)) return 0;
  if (const int err = PathGoneAt(*m, dirfd, path); err != 0) return err;
  return m->kind == MountKind::kReadOnly ? EROFS : 0;
}

int RenameAt(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, unsigned flags) {
  Mount m;
  // An exchange is refused before anything else: a connection that drops just before it is met
  // first at the look that follows, as on sshfs a drop just after the exchange was refused.
  if (flags != 0 && (MountOfPath(olddirfd, oldpath, &m) || MountOfPath(newdirfd, newpath, &m)) &&
      NoExchange(m.kind))
    return Fail(m, EINVAL);
  if (const int err = RefusesNameChange(olddirfd, oldpath, &m); err != 0) return Fail(m, err);
  if (const int err = RefusesNameChange(newdirfd, newpath, &m); err != 0) return Fail(m, err);
  if (StickyRefuses(olddirfd, oldpath, &m) || StickyRefuses(newdirfd, newpath, &m)) return Fail(m, EPERM);
  if (MountOfPath(newdirfd, newpath, &m) && m.kind == MountKind::kDamagesOthersWrites && flags == 0)
    ForgetDamageAt(newdirfd, newpath);
  return REAL(renameat2)(olddirfd, oldpath, newdirfd, newpath, flags);
}

// A write of n bytes at offset (-1: at the file's position) into fd: on a full disk, how many
// of them it takes (n where it does not make the file longer); -1 (errno set) where none. *claim
// (set only where the write says it took more than that): how many the write says it took
// (kFullLate: all of them, what does not fit being lost).
ssize_t Room(int fd, size_t n, off_t offset, size_t* claim) {
  Mount m;
  if (!MountOfFd(fd, &m)) return static_cast<ssize_t>(n);
  if (Gone(m)) return Fail(m, ENOTCONN);
  if (m.kind == MountKind::kReadOnly) return Fail(m, EROFS);
  if (m.kind == MountKind::kDropsConnection) {
    // Takes what is left before the drop; the write that reaches it drops the connection.
    const std::lock_guard<std::mutex> lock(g_mutex);
    for (Mount& live : g_mounts) {
      if (!live.used || std::strcmp(live.folder, m.folder) != 0) continue;
      if (live.dropped) {
        ++live.refused;
        errno = ENOTCONN;
        return -1;
      }
      const long long takes = std::min(static_cast<long long>(n), live.left);
      live.left -= takes;
      if (live.left == 0) live.dropped = true;
      if (takes == 0) {
        ++live.refused;
        errno = ENOTCONN;
        return -1;
      }
      return static_cast<ssize_t>(takes);
    }
    return static_cast<ssize_t>(n);
  }
  if (m.kind != MountKind::kFull && m.kind != MountKind::kFullLate &&
      !(m.kind == MountKind::kFusefat && m.arg > 0))
    return static_cast<ssize_t>(n);
  struct stat st = {};
  if (REAL(fstat)(fd, &st) != 0) return static_cast<ssize_t>(n);
  const off_t at = offset >= 0 ? offset : ::lseek(fd, 0, SEEK_CUR);
  const long long grows = static_cast<long long>(at) + static_cast<long long>(n) - st.st_size;
  if (grows <= 0) return static_cast<ssize_t>(n);
  const std::lock_guard<std::mutex> lock(g_mutex);
  for (Mount& live : g_mounts) {
    if (!live.used || std::strcmp(live.folder, m.folder) != 0) continue;
    const long long takes = std::min(grows, live.left);
    live.left -= takes;
    if (takes == grows) return static_cast<ssize_t>(n);
    ++live.refused;
    if (m.kind == MountKind::kFullLate) {
      // Taken all the same; said by the fsyncs of that file from now on.
      bool noted = false;
      for (const Late& l : g_late) noted = noted || (l.used && l.dev == st.st_dev && l.ino == st.st_ino);
      for (Late& l : g_late) {
        if (!noted && !l.used) {
          l = {true, st.st_dev, st.st_ino};
          break;
        }
      }
      *claim = n;
      return std::max<ssize_t>(0, static_cast<ssize_t>(static_cast<long long>(n) - (grows - takes)));
    }
    if (static_cast<long long>(n) - (grows - takes) <= 0) {
      errno = m.kind == MountKind::kFusefat ? EPERM : ENOSPC;
      return -1;
    }
    return static_cast<ssize_t>(static_cast<long long>(n) - (grows - takes));
  }
  return static_cast<ssize_t>(n);
}

// Whether a call on the open file fd fails because the connection of its mount is gone (errno set).
bool GoneFd(int fd) {
  Mount m;
  if (g_live.load(std::memory_order_acquire) == 0 || !MountOfFd(fd, &m) || !Gone(m)) return false;
  Fail(m, ENOTCONN);
  return true;
}

// kFullLate: whether the file open as fd had a write refused, which each of its fsyncs says.
bool LateRefusal(int fd) {
  Mount m;
  if (g_live.load(std::memory_order_acquire) == 0 || !MountOfFd(fd, &m) || m.kind != MountKind::kFullLate)
    return false;
  struct stat st = {};
  if (REAL(fstat)(fd, &st) != 0) return false;
  {
    const std::lock_guard<std::mutex> lock(g_mutex);
    bool found = false;
    for (const Late& l : g_late) found = found || (l.used && l.dev == st.st_dev && l.ino == st.st_ino);
    if (!found) return false;
  }
  Fail(m, EIO);
  return true;
}

const char* KindName(MountKind kind) {
  switch (kind) {
    case MountKind::kRefusesMode:
      return "refuses-mode";
    case MountKind::kIgnoresMode:
      return "ignores-mode";
    case MountKind::kOthersFiles:
      return "others-files";
    case MountKind::kOthersFilesOpenToAll:
      return "others-files-open-to-all";
    case MountKind::kDamagesOthersWrites:
      return "damages-others-writes";
    case MountKind::kReadOnly:
      return "read-only";
    case MountKind::kFull:
      return "full";
    case MountKind::kNoAttributes:
      return "no-attributes";
    case MountKind::kRefusesAttributes:
      return "refuses-attributes";
    case MountKind::kIgnoresAttributes:
      return "ignores-attributes";
    case MountKind::kAttributeRoom:
      return "attribute-room";
    case MountKind::kFusefat:
      return "fusefat";
    case MountKind::kDropsConnection:
      return "drops-connection";
    case MountKind::kFullLate:
      return "full-late";
  }
  return "";
}

}  // namespace

// ---- The calls that take the C library's place ------------------------------------------

extern "C" {

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
    va_list ap;
    va_start(ap, flags);
    mode = static_cast<mode_t>(va_arg(ap, int));
    va_end(ap);
  }
  return OpenAt(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
    va_list ap;
    va_start(ap, flags);
    mode = static_cast<mode_t>(va_arg(ap, int));
    va_end(ap);
  }
  return OpenAt(AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
    va_list ap;
    va_start(ap, flags);
    mode = static_cast<mode_t>(va_arg(ap, int));
    va_end(ap);
  }
  return OpenAt(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
    va_list ap;
    va_start(ap, flags);
    mode = static_cast<mode_t>(va_arg(ap, int));
    va_end(ap);
  }
  return OpenAt(dirfd, path, flags, mode);
}

int stat(const char* __restrict path, struct stat* __restrict st) noexcept {
  return StatAt(AT_FDCWD, path, st, 0);
}
int stat64(const char* __restrict path, struct stat64* __restrict st) noexcept {
  return StatAt(AT_FDCWD, path, reinterpret_cast<struct stat*>(st), 0);
}
int lstat(const char* __restrict path, struct stat* __restrict st) noexcept {
  return StatAt(AT_FDCWD, path, st, AT_SYMLINK_NOFOLLOW);
}
int lstat64(const char* __restrict path, struct stat64* __restrict st) noexcept {
  return StatAt(AT_FDCWD, path, reinterpret_cast<struct stat*>(st), AT_SYMLINK_NOFOLLOW);
}
int fstat(int fd, struct stat* st) noexcept {
  return StatAt(fd, "", st, AT_EMPTY_PATH);
}
int fstat64(int fd, struct stat64* st) noexcept {
  return StatAt(fd, "", reinterpret_cast<struct stat*>(st), AT_EMPTY_PATH);
}
int fstatat(int dirfd, const char* __restrict path, struct stat* __restrict st, int flags) noexcept {
  return StatAt(dirfd, path, st, flags);
}
int fstatat64(int dirfd, const char* __restrict path, struct stat64* __restrict st, int flags) noexcept {
  return StatAt(dirfd, path, reinterpret_cast<struct stat*>(st), flags);
}

int fchmod(int fd, mode_t mode) noexcept {
  Mount m;
  if (MountOfFd(fd, &m)) {
    if (Gone(m)) return Fail(m, ENOTCONN);
    switch (m.kind) {
      case MountKind::kFusefat:
        return Fail(m, ENOSYS);
      case MountKind::kRefusesMode:
        return Fail(m, static_cast<int>(m.arg));
      case MountKind::kIgnoresMode:
        Count(m);
        return 0;
      case MountKind::kOthersFiles:
      case MountKind::kOthersFilesOpenToAll:
        return Fail(m, EPERM);
      case MountKind::kReadOnly:
        return Fail(m, EROFS);
      default:
        break;
    }
  }
  return REAL(fchmod)(fd, mode);
}

int fchown(int fd, uid_t owner, gid_t group) noexcept {
  Mount m;
  if (MountOfFd(fd, &m) && Gone(m)) return Fail(m, ENOTCONN);
  if (MountOfFd(fd, &m) && ShowsOthersFiles(m.kind)) return Fail(m, EPERM);
  if (MountOfFd(fd, &m) && m.kind == MountKind::kReadOnly) return Fail(m, EROFS);
  return REAL(fchown)(fd, owner, group);
}

int access(const char* path, int mode) noexcept {
  return AccessAt(AT_FDCWD, path, mode, 0);
}
int faccessat(int dirfd, const char* path, int mode, int flags) noexcept {
  return AccessAt(dirfd, path, mode, flags);
}

int rename(const char* oldpath, const char* newpath) noexcept {
  return RenameAt(AT_FDCWD, oldpath, AT_FDCWD, newpath, 0);
}
int renameat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath) noexcept {
  return RenameAt(olddirfd, oldpath, newdirfd, newpath, 0);
}
int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, unsigned flags) noexcept {
  return RenameAt(olddirfd, oldpath, newdirfd, newpath, flags);
}

int unlink(const char* path) noexcept {
  Mount m;
  if (const int err = RefusesNameChange(AT_FDCWD, path, &m); err != 0) return Fail(m, err);
  if (StickyRefuses(AT_FDCWD, path, &m)) return Fail(m, EPERM);
  if (MountOfPath(AT_FDCWD, path, &m) && m.kind == MountKind::kDamagesOthersWrites)
    ForgetDamageAt(AT_FDCWD, path);
  return REAL(unlink)(path);
}
int unlinkat(int dirfd, const char* path, int flags) noexcept {
  Mount m;
  if (const int err = RefusesNameChange(dirfd, path, &m); err != 0) return Fail(m, err);
  if (StickyRefuses(dirfd, path, &m)) return Fail(m, EPERM);
  if (MountOfPath(dirfd, path, &m) && m.kind == MountKind::kDamagesOthersWrites) ForgetDamageAt(dirfd, path);
  return REAL(unlinkat)(dirfd, path, flags);
}
int mkdir(const char* path, mode_t mode) noexcept {
  Mount m;
  if (const int err = RefusesNameChange(AT_FDCWD, path, &m); err != 0) return Fail(m, err);
  return REAL(mkdir)(path, mode);
}

// What a write says it took: all it was given where that is what it wrote and the mount claims more
// (kFullLate), the file's position past all of it.
ssize_t Claimed(int fd, ssize_t wrote, size_t n, size_t claim, bool positioned) {
  if (wrote != static_cast<ssize_t>(n) || claim == n) return wrote;
  if (positioned) ::lseek(fd, static_cast<off_t>(claim - n), SEEK_CUR);
  return static_cast<ssize_t>(claim);
}

ssize_t write(int fd, const void* buf, size_t n) {
  size_t claim = SIZE_MAX;
  if (g_live.load(std::memory_order_acquire) != 0) {
    const ssize_t room = Room(fd, n, -1, &claim);
    if (room < 0) return -1;
    n = static_cast<size_t>(room);
  }
  if (claim == SIZE_MAX) claim = n;
  return Claimed(fd, REAL(write)(fd, buf, n), n, claim, true);
}
ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) {
  size_t claim = SIZE_MAX;
  if (g_live.load(std::memory_order_acquire) != 0) {
    const ssize_t room = Room(fd, n, offset, &claim);
    if (room < 0) return -1;
    n = static_cast<size_t>(room);
  }
  if (claim == SIZE_MAX) claim = n;
  return Claimed(fd, REAL(pwrite)(fd, buf, n, offset), n, claim, false);
}
ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t offset) {
  size_t claim = SIZE_MAX;
  if (g_live.load(std::memory_order_acquire) != 0) {
    const ssize_t room = Room(fd, n, static_cast<off_t>(offset), &claim);
    if (room < 0) return -1;
    n = static_cast<size_t>(room);
  }
  if (claim == SIZE_MAX) claim = n;
  return Claimed(fd, REAL(pwrite64)(fd, buf, n, offset), n, claim, false);
}

int ftruncate(int fd, off_t length) noexcept {
  Mount m;
  if (MountOfFd(fd, &m)) {
    if (Gone(m)) return Fail(m, ENOTCONN);
    if (m.kind == MountKind::kReadOnly) return Fail(m, EROFS);
    struct stat st = {};
    if (m.kind == MountKind::kFusefat && REAL(fstat)(fd, &st) == 0 && length >= st.st_size)
      return Fail(m, EPERM);
    if (m.kind == MountKind::kDamagesOthersWrites && REAL(fstat)(fd, &st) == 0)
      ForgetDamage(st.st_dev, st.st_ino);
  }
  return REAL(ftruncate)(fd, length);
}
int ftruncate64(int fd, off64_t length) noexcept {
  return ftruncate(fd, static_cast<off_t>(length));
}

ssize_t read(int fd, void* buf, size_t n) {
  if (GoneFd(fd)) return -1;
  return REAL(read)(fd, buf, n);
}
ssize_t pread(int fd, void* buf, size_t n, off_t offset) {
  if (GoneFd(fd)) return -1;
  return REAL(pread)(fd, buf, n, offset);
}
ssize_t pread64(int fd, void* buf, size_t n, off64_t offset) {
  if (GoneFd(fd)) return -1;
  return REAL(pread64)(fd, buf, n, offset);
}
int fsync(int fd) {
  if (GoneFd(fd) || LateRefusal(fd)) return -1;
  return REAL(fsync)(fd);
}
int fdatasync(int fd) {
  if (GoneFd(fd) || LateRefusal(fd)) return -1;
  return REAL(fdatasync)(fd);
}

ssize_t listxattr(const char* path, char* list, size_t size) noexcept {
  Mount m;
  if (const int a = AttributeAnswer(MountOfPath(AT_FDCWD, path, &m), m, false); a != 1) return a;
  return REAL(listxattr)(path, list, size);
}
ssize_t llistxattr(const char* path, char* list, size_t size) noexcept {
  Mount m;
  if (const int a = AttributeAnswer(MountOfPath(AT_FDCWD, path, &m), m, false); a != 1) return a;
  return REAL(llistxattr)(path, list, size);
}
ssize_t flistxattr(int fd, char* list, size_t size) noexcept {
  Mount m;
  if (const int a = AttributeAnswer(MountOfFd(fd, &m), m, false); a != 1) return a;
  return REAL(flistxattr)(fd, list, size);
}
ssize_t getxattr(const char* path, const char* name, void* value, size_t size) noexcept {
  Mount m;
  if (const int a = AttributeAnswer(MountOfPath(AT_FDCWD, path, &m), m, false); a != 1) return a;
  return REAL(getxattr)(path, name, value, size);
}
ssize_t lgetxattr(const char* path, const char* name, void* value, size_t size) noexcept {
  Mount m;
  if (const int a = AttributeAnswer(MountOfPath(AT_FDCWD, path, &m), m, false); a != 1) return a;
  return REAL(lgetxattr)(path, name, value, size);
}
ssize_t fgetxattr(int fd, const char* name, void* value, size_t size) noexcept {
  Mount m;
  if (const int a = AttributeAnswer(MountOfFd(fd, &m), m, false); a != 1) return a;
  return REAL(fgetxattr)(fd, name, value, size);
}
int setxattr(const char* path, const char* name, const void* value, size_t size, int flags) noexcept {
  Mount m;
  const bool found = MountOfPath(AT_FDCWD, path, &m);
  if (const int a = AttributeAnswer(found, m, true); a != 1) return a;
  if (found && !AttributeFits(
                   m, [path](char* list, size_t n) { return REAL(listxattr)(path, list, n); },
                   [path](const char* other, void* v, size_t n) { return REAL(getxattr)(path, other, v, n); },
                   name, size))
    return Fail(m, ENOSPC);
  return REAL(setxattr)(path, name, value, size, flags);
}
int lsetxattr(const char* path, const char* name, const void* value, size_t size, int flags) noexcept {
  Mount m;
  const bool found = MountOfPath(AT_FDCWD, path, &m);
  if (const int a = AttributeAnswer(found, m, true); a != 1) return a;
  if (found &&
      !AttributeFits(
          m, [path](char* list, size_t n) { return REAL(llistxattr)(path, list, n); },
          [path](const char* other, void* v, size_t n) { return REAL(lgetxattr)(path, other, v, n); }, name,
          size))
    return Fail(m, ENOSPC);
  return REAL(lsetxattr)(path, name, value, size, flags);
}
int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) noexcept {
  Mount m;
  const bool found = MountOfFd(fd, &m);
  if (const int a = AttributeAnswer(found, m, true); a != 1) return a;
  if (found && !AttributeFits(
                   m, [fd](char* list, size_t n) { return REAL(flistxattr)(fd, list, n); },
                   [fd](const char* other, void* v, size_t n) { return REAL(fgetxattr)(fd, other, v, n); },
                   name, size))
    return Fail(m, ENOSPC);
  return REAL(fsetxattr)(fd, name, value, size, flags);
}
int removexattr(const char* path, const char* name) noexcept {
  Mount m;
  if (const int a = AttributeAnswer(MountOfPath(AT_FDCWD, path, &m), m, true); a != 1) return a;
  return REAL(removexattr)(path, name);
}
int lremovexattr(const char* path, const char* name) noexcept {
  Mount m;
  if (const int a = AttributeAnswer(MountOfPath(AT_FDCWD, path, &m), m, true); a != 1) return a;
  return REAL(lremovexattr)(path, name);
}
// kNoAttributes with the argument 1: a FUSE file system (bindfs --xattr-none), as statfs shows it.
int statfs(const char* path, struct statfs* buf) noexcept {
  const int r = REAL(statfs)(path, buf);
  Mount m;
  if (r == 0 && MountOfPath(AT_FDCWD, path, &m)) {
    if (PathGone(m) != 0) return Fail(m, PathGone(m));
    if ((m.kind == MountKind::kNoAttributes && m.arg == 1) || IsFuse(m.kind)) buf->f_type = 0x65735546;
  }
  return r;
}

// kDropsConnection: what statx says of the folder (the root of the mount while it is mounted) and of
// what lies below it, as stat does; the other stand-ins pass it through.
int statx(int dirfd, const char* __restrict path, int flags, unsigned int mask,
          struct statx* __restrict buf) noexcept {
  Mount m;
  const bool byFd = (flags & AT_EMPTY_PATH) != 0 && path[0] == '\0';
  const bool below =
      (byFd ? MountOfFd(dirfd, &m) : MountOfPath(dirfd, path, &m)) && m.kind == MountKind::kDropsConnection;
  const bool kept = below && m.statusKept && !m.away;
  if (below && byFd && Gone(m) && !kept) return Fail(m, ENOTCONN);
  if (below && !byFd && PathGoneAt(m, dirfd, path) != 0 && !kept) return Fail(m, PathGoneAt(m, dirfd, path));
  const int r = REAL(statx)(dirfd, path, flags, mask, buf);
  if (r != 0) return r;
  const bool root = !below && FolderOfMount(dirfd, byFd ? nullptr : path, &m) && !m.away;
  if (!below && !root) return r;
  if (root) {
    buf->stx_attributes |= STATX_ATTR_MOUNT_ROOT;
    buf->stx_attributes_mask |= STATX_ATTR_MOUNT_ROOT;
  }
  const dev_t dev = RenumberedDev(m, makedev(buf->stx_dev_major, buf->stx_dev_minor));
  buf->stx_dev_major = major(dev);
  buf->stx_dev_minor = minor(dev);
  buf->stx_ino = RenumberedIno(m, static_cast<std::uint64_t>(buf->stx_ino));
  return r;
}
int fstatfs(int fd, struct statfs* buf) noexcept {
  const int r = REAL(fstatfs)(fd, buf);
  Mount m;
  if (r == 0 && MountOfFd(fd, &m)) {
    if (Gone(m)) return Fail(m, ENOTCONN);
    if ((m.kind == MountKind::kNoAttributes && m.arg == 1) || IsFuse(m.kind)) buf->f_type = 0x65735546;
  }
  return r;
}

int fremovexattr(int fd, const char* name) noexcept {
  Mount m;
  if (const int a = AttributeAnswer(MountOfFd(fd, &m), m, true); a != 1) return a;
  return REAL(fremovexattr)(fd, name);
}

}  // extern "C"

// ---- The mounts ---------------------------------------------------------------------------

ScopedSimulatedMount::ScopedSimulatedMount(const std::filesystem::path& folder, MountKind kind, long arg) {
  // The folder's own path, found before the mount lives (the look goes through the calls above).
  char resolved[PATH_MAX];
  if (::realpath(folder.c_str(), resolved) == nullptr) return;
  const std::lock_guard<std::mutex> lock(g_mutex);
  for (int i = 0; i < kMaxMounts; ++i) {
    Mount& m = g_mounts[i];
    if (m.used) continue;
    m = Mount();
    m.used = true;
    m.kind = kind;
    m.arg = arg;
    m.left = kind == MountKind::kFull || kind == MountKind::kFullLate ||
                     kind == MountKind::kDropsConnection || kind == MountKind::kFusefat
                 ? arg
                 : 0;
    // The folder's path and a '/' (PATH_MAX holds both: realpath's answer is shorter).
    const size_t length = std::strcmp(resolved, "/") == 0 ? 0 : std::strlen(resolved);
    std::memcpy(m.folder, resolved, length);
    m.folder[length] = '/';
    m.folder[length + 1] = '\0';
    m.length = length + 1;
    m_slot = i;
    g_live.fetch_add(1, std::memory_order_release);
    return;
  }
}

ScopedSimulatedMount::~ScopedSimulatedMount() {
  if (m_slot < 0) return;
  const std::lock_guard<std::mutex> lock(g_mutex);
  g_mounts[m_slot].used = false;
  g_live.fetch_sub(1, std::memory_order_release);
  if (g_live.load() == 0) {
    for (Damage& d : g_damages) d.used = false;
    for (Late& l : g_late) l.used = false;
  }
}

int ScopedSimulatedMount::Refused() const {
  if (m_slot < 0) return 0;
  const std::lock_guard<std::mutex> lock(g_mutex);
  return g_mounts[m_slot].refused;
}

void ScopedSimulatedMount::Drop(bool statusKept) {
  if (m_slot < 0) return;
  const std::lock_guard<std::mutex> lock(g_mutex);
  if (g_mounts[m_slot].kind != MountKind::kDropsConnection) return;
  g_mounts[m_slot].dropped = true;
  g_mounts[m_slot].statusKept = statusKept;
}

void ScopedSimulatedMount::Unmount() {
  if (m_slot < 0) return;
  const std::lock_guard<std::mutex> lock(g_mutex);
  if (g_mounts[m_slot].kind == MountKind::kDropsConnection) g_mounts[m_slot].away = true;
}

void ScopedSimulatedMount::Remount() {
  if (m_slot < 0) return;
  const std::lock_guard<std::mutex> lock(g_mutex);
  Mount& m = g_mounts[m_slot];
  if (m.kind != MountKind::kDropsConnection) return;
  m.away = m.dropped = m.statusKept = false;
  m.left = m.arg;
  ++m.generation;
}

int ScopedSimulatedMount::MadeWhileAway() const {
  if (m_slot < 0) return 0;
  const std::lock_guard<std::mutex> lock(g_mutex);
  return g_mounts[m_slot].madeWhileAway;
}

std::string ScopedSimulatedMount::Argument() const {
  if (m_slot < 0) return {};
  const std::lock_guard<std::mutex> lock(g_mutex);
  const Mount& m = g_mounts[m_slot];
  std::string folder(m.folder, m.length - 1);
  return std::string("--mount=") + KindName(m.kind) + ":" + std::to_string(m.arg) + ":" + folder;
}

bool MountFromArgument(const std::string& argument) {
  const std::string prefix = "--mount=";
  if (argument.rfind(prefix, 0) != 0) return false;
  const std::string rest = argument.substr(prefix.size());
  const size_t kindEnd = rest.find(':');
  const size_t argEnd = kindEnd == std::string::npos ? std::string::npos : rest.find(':', kindEnd + 1);
  if (argEnd == std::string::npos) return false;
  const std::string name = rest.substr(0, kindEnd);
  for (const MountKind kind :
       {MountKind::kRefusesMode, MountKind::kIgnoresMode, MountKind::kOthersFiles,
        MountKind::kOthersFilesOpenToAll, MountKind::kDamagesOthersWrites, MountKind::kReadOnly,
        MountKind::kFull, MountKind::kNoAttributes, MountKind::kRefusesAttributes,
        MountKind::kIgnoresAttributes, MountKind::kAttributeRoom, MountKind::kFusefat,
        MountKind::kDropsConnection, MountKind::kFullLate}) {
    if (name != KindName(kind)) continue;
    const long arg = std::strtol(rest.substr(kindEnd + 1, argEnd - kindEnd - 1).c_str(), nullptr, 10);
    // Lives as long as the program.
    static std::optional<ScopedSimulatedMount> made[kMaxMounts];
    for (std::optional<ScopedSimulatedMount>& mount : made) {
      if (mount) continue;
      mount.emplace(rest.substr(argEnd + 1), kind, arg);
      return mount->Argument() == argument;
    }
    return false;
  }
  return false;
}
