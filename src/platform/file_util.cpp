#include "platform/file_util.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/composed_text.h"
#include "platform/message_sink.h"
#include "platform/paths.h"
#include "platform/save_records.h"

std::function<void(SaveStep, const std::filesystem::path&)> g_saveStep;

std::string RandomNameSuffix() {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static std::atomic<unsigned> counter{0};
  // Six of the 36 characters are the digits of one random 32-bit number (36^6 < 2^32): the
  // same steps whatever the number, so that a save costs the same on every run.
  std::random_device rd;
  unsigned v = rd() ^ (counter.fetch_add(1) * 0x9E3779B9u) ^ static_cast<unsigned>(getpid());
  std::string s;
  for (int i = 0; i < 6; ++i, v /= sizeof(kChars) - 1) s += kChars[v % (sizeof(kChars) - 1)];
  return s;
}

bool WriteAllBytes(int fd, const BYTE* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool WriteAllBytesAt(int fd, const BYTE* p, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t w = ::pwrite(fd, p + done, n - done, static_cast<off_t>(done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(w);
  }
  return true;
}

// A failure here leaves a complete file and is not reported.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat sa = {};
  struct stat sb = {};
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return AbsoluteName(a) == AbsoluteName(b);
}

std::string AbsoluteName(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::absolute(path, ec).lexically_normal().string();
}

constexpr size_t kSuffixLength = 6;

long PidInName(std::string_view rest) {
  const size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 10 || rest.size() != dash + 1 + kSuffixLength)
    return 0;
  long pid = 0;
  for (char c : rest.substr(0, dash)) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

namespace {

// A path as a message shows it (VisibleName); bytes that are not UTF-8 stay as they are.
std::string ShownPath(const std::filesystem::path& path) {
  return CStringToFileName(VisibleName(FileNameToCString(path.string())));
}

// format: a text of the caption table with the path and the system's error text.
CComposedText ErrorText(const char16_t* format, const std::filesystem::path& path, int err) {
  return TableText(format, AsIs(ShownPath(path)), ErrorName(err));
}

// "Cannot save "<file>": <the system's error text>".
CComposedText CannotSave(const std::filesystem::path& path, int err) {
  return ErrorText(u"Cannot save \"%ls\": %s", path, err);
}

// What works after the file system refused a save (err).
CComposedText WhatWorks(int err) {
  if (err == ENOSPC || err == EDQUOT)
    return TableText(
        u"Make room on its disk and save again, or save the diagram on another disk with Save As.");
  if (err == EROFS)
    return TableText(u"Its file system takes no change: save the diagram elsewhere with Save As.");
  return TableText(u"Save As saves the diagram elsewhere.");
}

// That a refused save wrote nothing (hadFile: the file there is as it was).
CComposedText NothingWritten(bool hadFile) {
  return TableText(hadFile ? u"Nothing was written: the file is as it was." : u"Nothing was written.");
}

// A save the file system refused (err) before anything reached the file: "Cannot save ...: reason.",
// that nothing was written, and what works.
CComposedText FileSystemRefusal(const std::filesystem::path& path, int err, bool hadFile) {
  return TableText(u"%ls. %ls %ls", CannotSave(path, err), NothingWritten(hadFile), WhatWorks(err));
}

// Whether a new file (made) carries what the file it replaces (old) has: its owner, group and mode.
bool CarriesOwnerAndMode(const struct stat& made, const struct stat& old) {
  return made.st_uid == old.st_uid && made.st_gid == old.st_gid &&
         (made.st_mode & 07777) == (old.st_mode & 07777);
}

// The extended attributes of a file by name, each value as the system gives it: its access list
// among them (kAccessList: the entries of named users and groups, and the mask, whose bits the
// mode's group bits show), and what programs note in user.* (a tag, a checksum, where a file came
// from). Those the user may not read (trusted.*) the system does not list to the user.
using Attributes = std::map<std::string, std::string>;
constexpr const char* kAccessList = "system.posix_acl_access";

// Reads the attributes of a file through list and get (its calls of listxattr and getxattr, as
// list(buffer, size) and get(name, buffer, size)): false (errno) where they cannot be read. A file
// system without extended attributes (ENOTSUP) gives a file none.
template <typename List, typename Get>
bool ReadAttributesWith(const List& list, const Get& get, Attributes* out) {
  out->clear();
  std::vector<char> names;
  for (int attempt = 0;; ++attempt) {
    const ssize_t n = list(nullptr, 0);
    if (n < 0) return errno == ENOTSUP;
    if (n == 0) return true;
    names.resize(static_cast<size_t>(n));
    const ssize_t got = list(names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<size_t>(got));
      break;
    }
    // One added meanwhile: asked again.
    if (errno != ERANGE || attempt == 8) return false;
  }
  for (size_t at = 0; at < names.size();) {
    const std::string name(names.data() + at, ::strnlen(names.data() + at, names.size() - at));
    at += name.size() + 1;
    if (name.empty()) continue;
    std::string value;
    bool there = true;
    for (int attempt = 0;; ++attempt) {
      const ssize_t n = get(name.c_str(), nullptr, 0);
      if (n >= 0) {
        value.resize(static_cast<size_t>(n));
        const ssize_t got = get(name.c_str(), value.data(), value.size());
        if (got >= 0) {
          value.resize(static_cast<size_t>(got));
          break;
        }
      }
      // One removed meanwhile is not there; one that grew meanwhile is read again.
      if (errno == ENODATA) {
        there = false;
        break;
      }
      if (errno != ERANGE || attempt == 8) return false;
    }
    if (there) (*out)[name] = std::move(value);
  }
  return true;
}

// The attributes of the open file fd.
bool ReadAttributes(int fd, Attributes* out) {
  return ReadAttributesWith(
      [fd](char* list, size_t size) { return ::flistxattr(fd, list, size); },
      [fd](const char* name, void* value, size_t size) { return ::fgetxattr(fd, name, value, size); }, out);
}

// The attributes of the file at path (not through a link), while it is the file of status old (a
// file the user may write need not be one the user may open to read): false (errno) where they
// cannot be read, or another file stands there by the end. A file system that has none to show
// (vfat, and the FUSE mounts that list none: fusefat, sshfs, a phone's or a share's) shows the file
// without any, and so a new file loses nothing of it that can be seen.
bool ReadAttributesOf(const std::filesystem::path& path, const struct stat& old, Attributes* out) {
  const char* name = path.c_str();
  const bool read =
      ReadAttributesWith([name](char* list, size_t size) { return ::llistxattr(name, list, size); },
                         [name](const char* attribute, void* value, size_t size) {
                           return ::lgetxattr(name, attribute, value, size);
                         },
                         out);
  const int err = errno;
  struct stat now = {};
  if (::lstat(name, &now) != 0 || now.st_dev != old.st_dev || now.st_ino != old.st_ino) {
    errno = ESTALE;
    return false;
  }
  errno = err;
  return read;
}

// Gives the new file open as fd the attributes want, and no others (a new file may take an access
// list from its folder's default one, which the file it replaces did not have): the access list
// last, which sets the mode's group bits (the user may write the file's other attributes only while
// its mode lets the user write it). What the calls answer decides nothing: the file is read back.
void GiveAttributes(int fd, const Attributes& want) {
  Attributes has;
  if (ReadAttributes(fd, &has)) {
    for (const auto& [name, value] : has)
      if (want.count(name) == 0) (void)::fremovexattr(fd, name.c_str());
  }
  for (const bool list : {false, true}) {
    for (const auto& [name, value] : want) {
      if ((name == kAccessList) != list) continue;
      const auto now = has.find(name);
      if (now == has.end() || now->second != value)
        (void)::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0);
    }
  }
}

// Whether the new file open as fd holds exactly the attributes want, as it reads back.
bool CarriesAttributes(int fd, const Attributes& want) {
  Attributes has;
  return ReadAttributes(fd, &has) && has == want;
}

// A text for the user, in the interface's language, as the file functions return it.
std::string Said(const CComposedText& text) {
  return text.Shown().ToUtf8();
}

constexpr size_t kMaxNameBytes = NAME_MAX;

// Follows the symbolic links of the last part of path to the name they lead to (which may
// not exist yet). False when the links go round in a loop.
bool ResolveFinalLink(const std::filesystem::path& path, std::filesystem::path* out) {
  std::filesystem::path current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st = {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *out = current;
      return true;
    }
    std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<size_t>(n) >= target.size()) {
      *out = current;
      return true;
    }
    const std::filesystem::path next(std::string(target.data(), static_cast<size_t>(n)));
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  return false;
}

}  // namespace

CComposedText ShownFileName(const std::filesystem::path& path) {
  return AsIs(ShownPath(path));
}

bool FileSystemDidNotAnswer(int err) {
  switch (err) {
    case EIO:
    case ENOTCONN:
    case ECONNABORTED:
    case ECONNRESET:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
      return true;
    default:
      return false;
  }
}

CComposedText FileSystemRefusalText(const std::filesystem::path& path, int err) {
  return FileSystemRefusal(path, err, true);
}

int IsMountRoot(const std::filesystem::path& path) {
  // What the system knows already: a share's server is not asked.
  struct statx sx = {};
  if (::statx(AT_FDCWD, path.c_str(), AT_STATX_DONT_SYNC, STATX_TYPE, &sx) != 0) return -1;
  if ((sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0)
    return (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0 ? 1 : 0;
  // A system that does not say: a folder on another device than the folder above it (a folder of a
  // file system mounted again on its own device, a bind mount, is not told so).
  if (!path.has_relative_path()) return 1;
  struct stat at = {}, up = {};
  if (::stat(path.c_str(), &at) != 0 || ::stat(path.parent_path().c_str(), &up) != 0) return -1;
  return at.st_dev != up.st_dev ? 1 : 0;
}

std::string MountPointOf(const std::filesystem::path& folder) {
  std::string name = AbsoluteName(folder);
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  std::filesystem::path at(name);
  for (;;) {
    const int root = IsMountRoot(at);
    if (root < 0) return {};
    if (root == 1 || !at.has_relative_path()) return at.string();
    at = at.parent_path();
  }
}

// A share that comes back is not a share gone: sshfs numbers its files afresh at each mount, and a
// new mount may get another device number, so neither the file's numbers nor the folder's device
// tell a share mounted again from the bare folder it was mounted on. What tells is the folder the
// file system was mounted on: while a file system (that one, or another) is mounted there, it is the
// root of a mount, and the save goes on to judge the file at the path by its content
// (FileSeen::SameRenumbered); once the mount is gone, that folder is an ordinary folder of the file
// system above it (or is not there at all, removed as a desktop removes the folder of a disk it
// unmounts), and a path below it leads somewhere the file never was.
bool MountAway(const FileSeen& seen) {
  if (seen.mountPoint.empty()) return false;
  const int root = IsMountRoot(seen.mountPoint);
  if (root < 0) return errno == ENOENT || errno == ENOTDIR;
  return root == 0;
}

CComposedText MountAwayText(const std::filesystem::path& path, const FileSeen& seen) {
  return TableText(
      u"Cannot save \"%ls\": the file system that held it is not mounted at \"%ls\" any more (a share whose "
      u"connection ended, a disk unmounted or taken out). Nothing was written, neither there nor in the "
      u"folder it was mounted on, and the diagram stays unsaved. Mount it at \"%ls\" again and save, or "
      u"save the diagram elsewhere with Save As.",
      AsIs(ShownPath(path)), AsIs(ShownPath(seen.mountPoint)), AsIs(ShownPath(seen.mountPoint)));
}

CComposedText UnmarkedRecordsText(const std::vector<UnmarkedRecord>& unmarked) {
  CComposedText notice;
  for (const UnmarkedRecord& u : unmarked) {
    if (!notice.IsEmpty()) notice += AsIs(u"\n");
    notice += TableText(
        u"\"%s\" is saved, but the record \"%s\" of an earlier save of it that stopped could not "
        u"note that it was saved since (%s); what that save kept is in \"%s\". This editor notes it as soon "
        u"as the record takes it.",
        ShownFileName(u.requested), ShownFileName(u.record), RecordErrorName(u.err), ShownFileName(u.copy));
  }
  return notice;
}

bool IsLeftBehind(int fd, long pid) {
  if (pid <= 0 || pid > INT_MAX) return false;
  // A process of that number (whoever runs it) may still be the owner.
  if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) return false;
  // The owner holds its lock from the start; one held here (a process in another
  // process space sharing the folder) means the owner is still at work.
  return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

namespace {

bool IsOldFormSuffix(std::string_view rest) {
  return rest.size() == kSuffixLength && std::all_of(rest.begin(), rest.end(), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c));
         });
}

// A temporary file of an older version: no process number to ask, so only when no save
// can still be writing it.
constexpr time_t kOldTemporaryAge = 60 * 60;

// Removes the temporary files that saves of one of the program's own files (settings,
// undo steps) which died (a crash, kill -9) left beside it: "<stem>.tmp-<pid>-XXXXXX" of
// a process that is gone, and the older form "<stem>.tmp-XXXXXX" when it is an hour old.
// Only regular files of this user.
void RemoveLeftTemporaries(const std::filesystem::path& folder, const std::string& stem) {
  const std::string dirName = folder.empty() ? std::string(".") : folder.string();
  const int dirFd = ::open(dirName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return;
  const std::string prefix = stem + ".tmp-";
  const time_t now = ::time(nullptr);
  for (const std::string& name : FolderEntries(dirFd)) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string_view rest = std::string_view(name).substr(prefix.size());
    const long pid = PidInName(rest);
    if (pid == 0 && !IsOldFormSuffix(rest)) continue;
    const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) continue;
    struct stat st = {};
    struct stat again = {};
    bool remove = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
    if (remove) remove = pid != 0 ? IsLeftBehind(fd, pid) : now - st.st_mtime > kOldTemporaryAge;
    // Still the same file under that name.
    if (remove && ::fstatat(dirFd, name.c_str(), &again, AT_SYMLINK_NOFOLLOW) == 0 &&
        again.st_ino == st.st_ino && again.st_dev == st.st_dev) {
      ::unlinkat(dirFd, name.c_str(), 0);
    }
    ::close(fd);
  }
  ::close(dirFd);
}

bool ReadAll(int fd, std::vector<BYTE>& out) {
  struct stat st = {};
  if (::fstat(fd, &st) != 0) return false;
  out.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < out.size()) {
    const ssize_t r = ::pread(fd, out.data() + got, out.size() - got, static_cast<off_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
  }
  return true;
}

// Puts content into the open file fd from its start and cuts it there; 0 or the error. The file
// system is asked to cut the file only where it was longer than what went in: some take no cut to
// the size a file has or past it (fusefat: "Operation not permitted").
int Overwrite(int fd, std::span<const BYTE> content) {
  struct stat st = {};
  if (::fstat(fd, &st) != 0) return errno;
  if (!WriteAllBytesAt(fd, content.data(), content.size())) return errno;
  if (static_cast<std::uint64_t>(st.st_size) > content.size() &&
      ::ftruncate(fd, static_cast<off_t>(content.size())) != 0)
    return errno;
  if (::fsync(fd) != 0) return errno;
  return 0;
}

// What a file written in place holds once a call failed, read back as another program reads it.
enum class Held {
  kOld,      // its content from before the save
  kNew,      // all of the diagram
  kNeither,  // another content: a part of each, say
  kUnread,   // it cannot be read back (why in errno)
};

// What the file of status st (the one written in place) holds at the path the user asked for: it
// is opened again there and read from its file system, what the system kept of it in memory let go
// first (a network file system may have taken a write into memory that the server then refused).
// kUnread where it cannot be read (ESTALE: the path names another file now).
Held HeldAt(const std::filesystem::path& requested, const struct stat& st, std::span<const BYTE> old,
            std::span<const BYTE> now) {
  const int fd = ::open(requested.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return Held::kUnread;
  struct stat again = {};
  std::vector<BYTE> got;
  Held held = Held::kUnread;
  int err = ESTALE;
  if (::fstat(fd, &again) != 0) {
    err = errno;
  } else if (again.st_dev == st.st_dev && again.st_ino == st.st_ino) {
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    errno = EIO;
    if (!ReadAll(fd, got)) {
      err = errno;
    } else if (std::equal(got.begin(), got.end(), old.begin(), old.end())) {
      held = Held::kOld;
    } else if (std::equal(got.begin(), got.end(), now.begin(), now.end())) {
      held = Held::kNew;
    } else {
      held = Held::kNeither;
    }
  }
  ::close(fd);
  errno = err;
  return held;
}

// The file of status st as LookAtFile gives it, its content not known yet.
FileSeen SeenStatus(const struct stat& st) {
  FileSeen seen;
  seen.there = true;
  seen.regular = S_ISREG(st.st_mode);
  seen.dev = static_cast<std::uint64_t>(st.st_dev);
  seen.ino = static_cast<std::uint64_t>(st.st_ino);
  seen.uid = static_cast<std::uint32_t>(st.st_uid);
  seen.mode = static_cast<std::uint32_t>(st.st_mode & 07777);
  seen.links = static_cast<std::uint64_t>(st.st_nlink);
  seen.time = st.st_mtim.tv_sec;
  seen.timeNsec = st.st_mtim.tv_nsec;
  seen.changed = st.st_ctim.tv_sec;
  seen.changedNsec = st.st_ctim.tv_nsec;
  seen.size = static_cast<std::uint64_t>(st.st_size);
  return seen;
}

// The file of status st holding size bytes of that hash (read from it, or written into it).
FileSeen SeenOf(const struct stat& st, std::uint64_t size, std::uint64_t hash) {
  FileSeen seen = SeenStatus(st);
  seen.size = size;
  seen.hashKnown = true;
  seen.hash = hash;
  return seen;
}

FileSeen SeenOf(const struct stat& st, std::span<const BYTE> content) {
  return SeenOf(st, content.size(), HashBytes(content));
}

// Notes in seen whether path itself is a symbolic link: which, whose, and where it leads.
void NoteLink(const std::filesystem::path& path, FileSeen* seen) {
  struct stat st = {};
  seen->link = ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  if (!seen->link) return;
  seen->linkDev = static_cast<std::uint64_t>(st.st_dev);
  seen->linkIno = static_cast<std::uint64_t>(st.st_ino);
  seen->linkUid = static_cast<std::uint32_t>(st.st_uid);
  std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
  const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
  if (n > 0 && static_cast<size_t>(n) < target.size())
    seen->linkTarget.assign(target.data(), static_cast<size_t>(n));
}

// Notes in seen where the file system that holds the file at path (through its links) is mounted: the
// mount point of its folder, as the system names that folder.
void NoteMount(const std::filesystem::path& path, FileSeen* seen) {
  char resolved[PATH_MAX];
  seen->mountPoint.clear();
  if (::realpath(path.c_str(), resolved) != nullptr)
    seen->mountPoint = MountPointOf(std::filesystem::path(resolved).parent_path());
}

// The refusals of saves of a window's file at their last look, in this program: where each path
// was refused last, and the file there as a look found it then. A save that completes there ends
// it.
std::mutex g_refusedMutex;
std::map<std::string, FileSeen> g_refusedAt;

// Why a save of a window's own file wrote nothing: the file was not as the window saw it (or as
// the user was shown it, over) when it was to be written; and what the next save there does. The
// file is looked at once more: where that look finds it as over describes it, the save's own looks
// and this one disagree (its file system shows the file one way and another, as one that damaged
// it may: its size by its name not that of the file opened), and where the file is as the save
// before this one at that path left it refused, unchanged since (its status: its times, which
// every change sets), nothing but the file system changed it between the two saves. Either way a
// save there meets the same again: the advice is Save As, never to save again once more.
std::string NotAsSeen(const std::filesystem::path& requested, const FileSeen& over) {
  // The file system that held it went from where it was mounted: what a look finds at the path now
  // lies in the folder it was mounted on, and is not what became of the file.
  if (MountAway(over)) return Said(MountAwayText(requested, over));
  int lookErr = 0;
  const FileSeen now = LookAtFile(requested, &lookErr);
  // Its file system stopped answering (a share whose connection dropped, a disk that fails): the
  // save found the file otherwise because it could not read it, not because another program
  // changed it, and it wrote nothing to it.
  if (FileSystemDidNotAnswer(lookErr)) return Said(FileSystemRefusal(requested, lookErr, true));
  const std::string key = AbsoluteName(requested);
  bool again = false;
  {
    const std::lock_guard<std::mutex> lock(g_refusedMutex);
    const auto before = g_refusedAt.find(key);
    again = before != g_refusedAt.end() && now.there && before->second.SameStatus(now);
    g_refusedAt[key] = now;
  }
  const bool asSeen = !over.replaceLink && now.SameAs(over) && now.SameLink(over);
  CComposedText advice;
  if (WhySaveCannotWrite(requested) != 0)
    advice = SaveAgainAdvice(requested, true);
  else if (asSeen)
    advice = TableText(
        u"Yet a look at it finds it as the save was to write over it: its file system does not show the "
        u"file the same way each time (it may be damaged), so a save there meets the same again. Save the "
        u"diagram elsewhere with Save As.");
  else if (again)
    advice = TableText(
        u"The save before this one at that path was refused the same way, and the file is as it was "
        u"then: a save there meets the same again. Save the diagram elsewhere with Save As.");
  else
    advice = SaveAgainAdvice(requested, true);
  return Said(TableText(u"%ls %ls",
                        TableText(u"Cannot save \"%ls\": another program changed, replaced or deleted it (or "
                                  u"put a file at that path) while it was being saved. Nothing was written.",
                                  AsIs(ShownPath(requested))),
                        advice));
}

// Why a save wrote nothing where its file system refused it or did not answer (err), nothing having
// reached the file (hadFile: the file there is as it was). For a window's own file (over) whose file
// system is no longer mounted where it was, that instead, in the same words as at the save's first and
// last looks: whatever the call met, it met it because the mount went.
std::string Refusal(const std::filesystem::path& requested, int err, bool hadFile, const FileSeen* over) {
  if (over && MountAway(*over)) return Said(MountAwayText(requested, *over));
  return Said(FileSystemRefusal(requested, err, hadFile));
}

// A save at that path completed: the refusals there are over.
void ForgetRefusals(const std::filesystem::path& requested) {
  const std::lock_guard<std::mutex> lock(g_refusedMutex);
  if (!g_refusedAt.empty()) g_refusedAt.erase(AbsoluteName(requested));
}

// What a save's record says of the file before the save: its identity, size and time.
void DescribeOldFile(const struct stat& st, SaveRecord* r) {
  r->hadFile = true;
  r->identified = true;
  r->dev = static_cast<std::uint64_t>(st.st_dev);
  r->ino = static_cast<std::uint64_t>(st.st_ino);
  r->oldSize = static_cast<std::uint64_t>(st.st_size);
  r->oldTime = st.st_mtim.tv_sec;
  r->oldTimeNsec = st.st_mtim.tv_nsec;
}

// Why a save in place is refused when no record of it can be kept, for the user: the
// real reasons (the state folder's, the private folder's, each with what stands there),
// and that Save As still works.
CComposedText NoRecordText(const std::filesystem::path& requested, int err) {
  CComposedText state = GetStateRecordFolderProblem();
  if (state.IsEmpty()) state = TableText(u"the state folder takes no record (%ls)", ErrorName(err));
  return TableText(
      u"Cannot save \"%s\" in place (it has a second name, an owner or group you cannot give a "
      u"new file, a mode its file system cannot give one, an access list or extended attributes a new file "
      u"cannot carry, or its folder takes no new file or keeps each file to its owner), and a save "
      u"in place needs a record that "
      u"keeps it safe from a crash. No record can be kept: %s; and %s. The file is unchanged. "
      u"Save As under a name in a folder you may write works.",
      ShownFileName(requested), state, GetPrivateRecordFolderProblem(err));
}

// Ends or marks the records of earlier saves of the file at path after a save of it
// completed (DropRecordsOf), the save as its record described it, and says what could not
// be marked.
// before: what the file held before the save, where the save read it (empty otherwise).
CComposedText MarkRecordsAfterSave(const std::filesystem::path& requested, const std::filesystem::path& path,
                                   const SaveRecord& record, std::span<const BYTE> bytes,
                                   std::span<const BYTE> before = {}) {
  CompletedSave saved = CompletedSaveOf(requested, record, bytes);
  saved.priorContent = before;
  struct stat now = {};
  if (::stat(path.c_str(), &now) == 0) {
    saved.time = now.st_mtime;
    saved.identified = true;
    saved.dev = static_cast<std::uint64_t>(now.st_dev);
    saved.ino = static_cast<std::uint64_t>(now.st_ino);
  }
  return UnmarkedRecordsText(DropRecordsOf(path, saved));
}

// Whether a file of that name may be the copy or temporary file of a save, which a record
// may keep: "<name>.bak-<pid>-XXXXXX" or "<name>.tmp-<pid>-XXXXXX".
bool NamedLikeASavesFile(const std::string& name) {
  for (const char* mark : {".bak-", ".tmp-"}) {
    const size_t at = name.rfind(mark);
    if (at != std::string::npos && PidInName(std::string_view(name).substr(at + 5)) != 0) return true;
  }
  return false;
}

// The notes in the copies folder of the private folder in the temporary folder that say a
// copy there was said (so once for each life of that folder, which a restart empties): of a
// copy alone, and of a copy whose record went there too (that nothing of the save outlives a
// restart is said even where the copy alone was).
std::filesystem::path TemporaryCopyNote(const std::filesystem::path& copies, bool recordToo) {
  return copies / (recordToo ? ".copy-and-record-are-temporary" : ".copies-are-temporary");
}

// Whether a copy that a save in place put into that folder is the first there to be said:
// the note is made now. One that cannot be written leaves each such copy to be said.
bool NoteFirstTemporaryCopy(const std::filesystem::path& copies, bool recordToo) {
  const int fd = ::open(TemporaryCopyNote(copies, recordToo).c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) ::close(fd);
  return fd >= 0 || errno != EEXIST;
}

// Whether such a copy was said in this life of that folder.
bool TemporaryCopySaid(const std::filesystem::path& copies, bool recordToo) {
  struct stat st = {};
  return ::lstat(TemporaryCopyNote(copies, recordToo).c_str(), &st) == 0;
}

// Whether the file the user asked to save (requested, through its links) is still the file open
// as fd: the same device and inode, and a name of it left. A file another program renamed over
// that path, or deleted, or moved away while a save waited (for the user's answer, for the disk)
// is not: what goes into fd then lies at no path the user asked for, or at another.
bool StillTheFileAt(const std::filesystem::path& requested, int fd) {
  struct stat open = {}, named = {};
  return ::fstat(fd, &open) == 0 && open.st_nlink > 0 && ::stat(requested.c_str(), &named) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// Why a save in place did not write the file: another program moved, replaced or deleted it
// while it waited (for the user's answer, or before the write).
CComposedText NotTheFileAsked(const std::filesystem::path& requested, bool asked) {
  return TableText(
      u"%ls %ls",
      TableText(asked ? u"Cannot save \"%ls\": another program moved, replaced or deleted it while "
                        u"you were asked, so that path no longer names the file you were asked "
                        u"about. Nothing was written."
                      : u"Cannot save \"%ls\": another program moved, replaced or deleted it while "
                        u"it was being saved. Nothing was written.",
                AsIs(ShownPath(requested))),
      SaveAgainAdvice(requested));
}

// Whether the folder of path keeps its entries apart (sticky, as /tmp and a folder shared by a group
// are) and is not the user's: there only an entry's owner may remove it, rename it or have it
// replaced by a rename (the system's rule, which a share whose files all show as one user's keeps
// also for root). A file made there that shows as another user's could not be removed again.
bool KeepsEntriesApart(const std::filesystem::path& path) {
  const std::filesystem::path dir =
      path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  struct stat folder = {};
  return ::stat(dir.c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 && folder.st_uid != ::geteuid();
}

// CopyShownAsOwn: the copy shows as another user's.
constexpr int kShownAsAnothers = -1;

// Whether the copy of a save in place (made: open as it was just made) shows as the user's own. A
// file system may show a new file as another user's (a share mounted for every user, as CIFS and
// bindfs with a forced owner do), with a mode that lets no one else read it: no later start could
// offer it back, nor remove it. 0, kShownAsAnothers (*owner: whose it shows as), or errno.
int CopyShownAsOwn(int made, uid_t* owner) {
  struct stat st = {};
  if (::fstat(made, &st) != 0) return errno;
  if (st.st_uid == ::geteuid()) return 0;
  *owner = st.st_uid;
  return kShownAsAnothers;
}

// Reads back the copy of a save in place (made: open as it was made) as a later start reads it:
// opened again by its name, a regular file holding exactly old. 0, or why not (errno).
int ReadBackCopy(int made, const std::filesystem::path& path, std::span<const BYTE> old) {
  struct stat st = {};
  if (::fstat(made, &st) != 0) return errno;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno;
  struct stat again = {};
  std::vector<BYTE> check;
  int err = 0;
  if (::fstat(fd, &again) != 0) {
    err = errno;
  } else if (again.st_dev != st.st_dev || again.st_ino != st.st_ino || !S_ISREG(again.st_mode) ||
             !ReadAll(fd, check) || !std::equal(check.begin(), check.end(), old.begin(), old.end())) {
    err = EIO;
  }
  ::close(fd);
  return err;
}

// Writes bytes into the file at path itself, which keeps its owner, group, links and
// mode. First the save's record (naming the file and the copy), then the copy of the
// old content (beside the file, else in the program's state folder, else in the private
// folder in the temporary folder; a file of the user's own), read back by its name and
// compared; only then the file, and only while the path still names the file opened (the
// copy and a question may take long: another program may put another file there meanwhile).
// A write that fails, or after which the path no longer names that file, puts the old content
// back. Only when that fails too are the copy and the record kept (the error names the copy,
// and the next start offers it back).
std::string SaveInPlace(const std::filesystem::path& requested, const std::filesystem::path& path,
                        const std::string& stem, std::span<const BYTE> bytes, CComposedText* notice,
                        bool* declined, const FileSeen* over, FileSeen* written) {
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    const int err = errno;
    // Gone (or another file put there) since the save looked: not the file the window saw.
    if (over && (err == ENOENT || err == ELOOP)) return NotAsSeen(requested, *over);
    return Refusal(requested, err, true, over);
  }
  std::vector<BYTE> old;
  struct stat st = {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !ReadAll(fd, old)) {
    const int err = errno != 0 ? errno : EIO;
    ::close(fd);
    return Refusal(requested, err, true, over);
  }
  // A window's own file is written only as the window saw it (or as the user was shown it).
  const std::uint64_t oldHash = HashBytes(old);
  if (over && !SeenOf(st, old.size(), oldHash).SameAs(*over)) {
    ::close(fd);
    return NotAsSeen(requested, *over);
  }
  // Nor one whose file system went from where it was mounted since it was opened: no copy goes into
  // the folder it was mounted on.
  if (over && MountAway(*over)) {
    ::close(fd);
    return Said(MountAwayText(requested, *over));
  }
  SaveRecord record;
  record.inPlace = true;
  record.target = AbsoluteName(path);
  DescribeOldFile(st, &record);
  record.oldHashKnown = true;
  record.oldSize = old.size();
  record.oldHash = oldHash;
  DescribeNewContent(bytes, &record);

  // The copy of the old content, read back by its name and compared, as a later start reads it:
  // beside the file, else in the state folder's copies folder, else in the private folder in the
  // temporary folder's; only a file of the user's own (a share may show a file made there as
  // another user's). The record names each copy before the copy exists: no copy is ever without a
  // record. Where no place holds a copy, the refusal says why for each.
  CSaveRecordFile recordFile;
  std::filesystem::path copyPath;
  int copy = -1;
  const std::string name = stem + ".bak-" + std::to_string(::getpid()) + "-";
  // Why each place took no copy, in the order they were tried.
  std::vector<CComposedText> refused;
  const CComposedText line = AsIs(u"\n");
  bool temporaryCopy = false;
  // Another user's file in a folder that keeps its entries apart: a copy made beside it may show as
  // that user's (a share whose files all show as one user's), and then could not be removed.
  const bool besideStays = KeepsEntriesApart(path) && st.st_uid != ::geteuid();
  for (int place = 0; place < 3 && copy < 0; ++place) {
    std::filesystem::path folder = path.parent_path();
    if (place == 0 && besideStays) {
      refused.push_back(TableText(
          u"beside it: %ls",
          TableText(u"its folder keeps each file to its owner (sticky) and is another user's, so a copy made "
                    u"there that shows as another user's could not be removed")));
      continue;
    }
    if (place > 0) {
      const CopyFolder copies = GetCopyFolder(place == 1 ? CopyPlace::kState : CopyPlace::kTemporary);
      if (copies.folder.empty()) {
        refused.push_back(TableText(
            place == 1 ? u"in your state folder: %ls" : u"in the private folder in the temporary folder: %ls",
            copies.problem));
        continue;
      }
      folder = copies.folder;
    }
    temporaryCopy = place == 2;
    // A copy in the temporary folder: its record says which file system holds it, so that a
    // later start tells one a restart emptied from one on a file system not mounted then.
    if (temporaryCopy) DescribeCopyFileSystem(folder, &record);
    int err = EEXIST;
    for (int attempt = 0; attempt < 20; ++attempt) {
      copyPath = folder / (name + RandomNameSuffix());
      record.copy = AbsoluteName(copyPath);
      if (!recordFile.Write(record)) {
        err = errno;
        ::close(fd);
        return Said(NoRecordText(requested, err));
      }
      copy = ::open(copyPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
      // Held while the save runs: a start sees that the copy is in use. One that a start
      // took first (and removes, being empty) leaves the name to it.
      if (copy >= 0 && ::flock(copy, LOCK_EX | LOCK_NB) != 0) {
        ::close(copy);
        copy = -1;
        errno = EEXIST;
      }
      err = copy >= 0 ? 0 : errno;
      if (copy >= 0 || err != EEXIST) break;
    }
    uid_t shownOwner = 0;
    if (copy >= 0) {
      // One that shows as another's goes before anything is written into it.
      err = CopyShownAsOwn(copy, &shownOwner);
      if (err == 0) err = Overwrite(copy, old);
      if (err == 0) err = ReadBackCopy(copy, copyPath, old);
      if (err != 0) {
        ::close(copy);
        ::unlink(copyPath.c_str());
        copy = -1;
      }
    }
    if (copy < 0) {
      const CComposedText why =
          err == kShownAsAnothers
              ? TableText(
                    u"a file made there belongs to %ls, as its file system shows it, so no later start "
                    u"could read it back or remove it",
                    UserName(shownOwner))
              : ErrorName(err);
      refused.push_back(place == 0 ? TableText(u"beside it: %ls", why)
                                   : TableText(u"in \"%ls\": %ls", ShownFileName(folder), why));
    }
  }
  if (copy < 0) {
    ::close(fd);
    CComposedText text = TableText(
        u"Cannot save \"%ls\": a save in place first copies the file's old content, and no copy could be "
        u"made:",
        AsIs(ShownPath(requested)));
    for (const CComposedText& why : refused) text += line + why;
    return Said(text + line +
                TableText(u"%ls %ls", TableText(u"The file is unchanged."),
                          TableText(u"Save As saves the diagram elsewhere.")));
  }
  const auto finish = [&](bool keep) {
    ::close(copy);
    if (keep) {
      recordFile.Keep();
    } else {
      ::unlink(copyPath.c_str());
      recordFile.Remove();
    }
  };
  // The copy and the record both in the temporary folder while the start did not say that
  // records go there (the state folder takes none now: its disk full): should this save be cut
  // off, nothing of it outlives a restart, and nothing would name the file. That is asked before
  // the file is written, once in that folder's life; No (the default) writes nothing.
  bool startSaysTemporary = false;
  if (recordFile.IsTemporary()) (void)GetSaveRecordFolder(&startSaysTemporary);
  const bool nothingOutlives = temporaryCopy && recordFile.IsTemporary() && !startSaysTemporary;
  if (nothingOutlives && refused.size() == 2 && !TemporaryCopySaid(copyPath.parent_path(), true)) {
    const CComposedText question =
        TableText(
            u"\"%ls\" is written in place (it has a second name, an owner or group you cannot give a new "
            u"file, a mode its file system cannot give one, an access list or extended attributes a new file "
            u"cannot carry, or its folder takes no new file or keeps each file to its owner). The copy of "
            u"its old content that keeps it safe from a "
            u"crash, and the record of that save, would be in \"%ls\", which does not outlive a restart: no "
            u"other place took the copy (%ls; %ls), and your state folder took no record (%ls). Should the "
            u"editor stop while it writes the file, start it again before you restart the computer: its "
            u"start "
            u"names the file, and offers that content back. After a restart nothing of that save would be "
            u"left, and nothing would name the file.",
            AsIs(ShownPath(requested)), ShownFileName(copyPath.parent_path().parent_path()), refused[0],
            refused[1], recordFile.StateRefusal()) +
        AsIs(u"\n\n") + TableText(u"Write \"%ls\" in place all the same?", AsIs(ShownPath(requested))) +
        AsIs(u"\n\n") +
        TableText(
            u"Yes writes it now. No leaves the file as it is and writes nothing: make room in your state "
            u"folder and save again, or save under another name with Save As.");
    if (AfxMessageBox(question, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) {
      ::close(fd);
      finish(false);
      if (declined) *declined = true;
      return Said(TableText(
          u"\"%ls\" is not saved: you chose not to write it in place while nothing of that save would "
          u"outlive a restart. The file is unchanged.",
          AsIs(ShownPath(requested))));
    }
    (void)NoteFirstTemporaryCopy(copyPath.parent_path(), true);
    // The file is written only where the path still names it, and only as it was when its old
    // content was copied.
    if (!StillTheFileAt(requested, fd)) {
      ::close(fd);
      finish(false);
      return Said(NotTheFileAsked(requested, true));
    }
    std::vector<BYTE> now;
    if (!ReadAll(fd, now) || now != old) {
      ::close(fd);
      finish(false);
      return Said(TableText(
          u"Cannot save \"%ls\": another program changed it while you were asked. Nothing was written, "
          u"and the file holds what that program wrote; save again to write it.",
          AsIs(ShownPath(requested))));
    }
  }
  if (g_saveStep) g_saveStep(SaveStep::kWrite, path);
  if (!StillTheFileAt(requested, fd)) {
    ::close(fd);
    finish(false);
    return over ? NotAsSeen(requested, *over) : Said(NotTheFileAsked(requested, false));
  }
  // Nor is a file another program changed while its old content was copied (the copy, and a
  // question, may take long): the copy holds what it held before that change.
  if (std::vector<BYTE> now; !ReadAll(fd, now) || now != old) {
    ::close(fd);
    finish(false);
    if (over) return NotAsSeen(requested, *over);
    return Said(
        TableText(u"%ls %ls",
                  TableText(u"Cannot save \"%ls\": another program changed it while it was being saved. "
                            u"Nothing was written, and the file holds what that program wrote.",
                            AsIs(ShownPath(requested))),
                  SaveAgainAdvice(requested)));
  }
  int err = Overwrite(fd, bytes);
  if (err == 0 && g_saveStep) g_saveStep(SaveStep::kWritten, path);
  // Moved, replaced or deleted while it was written: the content is not at that path.
  const bool gone = err == 0 && !StillTheFileAt(requested, fd);
  std::string result;
  bool keep = false;
  if (gone) {
    if (Overwrite(fd, old) == 0) {
      // The file it went into (moved elsewhere) holds what it held again.
      result = Said(
          TableText(u"%ls %ls",
                    TableText(u"Cannot save \"%ls\": another program moved, replaced or deleted it while "
                              u"it was written, so the diagram is not saved at that path.",
                              AsIs(ShownPath(requested))),
                    SaveAgainAdvice(requested)));
    } else {
      result = Said(TableText(
          u"Cannot save \"%ls\": another program moved, replaced or deleted it while it was written, so the "
          u"diagram is not saved at that path. Its old content is in \"%ls\".",
          AsIs(ShownPath(requested)), AsIs(ShownPath(copyPath))));
      keep = true;
    }
  }
  struct stat left = {};
  const bool leftKnown = ::fstat(fd, &left) == 0;
  const int leftErr = leftKnown ? 0 : errno;
  // A network file system may say only at the close that the content did not all go in.
  if (!gone && err == 0) {
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) err = errno;
  }
  if (!gone && err != 0 && fd < 0) {
    if (leftKnown) {
      struct stat again = {};
      fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
      if (fd >= 0 &&
          (::fstat(fd, &again) != 0 || again.st_dev != left.st_dev || again.st_ino != left.st_ino)) {
        ::close(fd);
        fd = -1;
      }
    }
  }
  if (!gone && err != 0) {
    // The old content is put back, and what the file holds then is read back: that, never what the
    // calls answered, says what the user is told (a network file system whose server's disk is full
    // may refuse a write it took, and then the put back as well, the file holding its old content).
    if (fd >= 0) {
      (void)Overwrite(fd, old);
      ::close(fd);
      fd = -1;
    }
    errno = leftErr;
    const Held held = leftKnown ? HeldAt(requested, left, old, bytes) : Held::kUnread;
    const int unread = errno;
    switch (held) {
      case Held::kOld:
        result = Said(TableText(u"%ls. %ls %ls", CannotSave(requested, err),
                                TableText(u"The file holds its old content again."), WhatWorks(err)));
        break;
      case Held::kNew:
        result = Said(TableText(
            u"%ls. %ls %ls", CannotSave(requested, err),
            TableText(u"The file reads back as holding the diagram, but after that error its file system may "
                      u"not keep it: its old content is kept in \"%ls\".",
                      AsIs(ShownPath(copyPath))),
            WhatWorks(err)));
        keep = true;
        break;
      case Held::kNeither:
        result = Said(TableText(u"%s; the file may be damaged, its old content is in \"%s\"",
                                CannotSave(requested, err), AsIs(ShownPath(copyPath))));
        keep = true;
        break;
      case Held::kUnread:
        result = Said(TableText(
            u"%ls. %ls %ls", CannotSave(requested, err),
            TableText(u"The file cannot be read back to tell what it holds now (%ls): it may be damaged, and "
                      u"its old content is in \"%ls\".",
                      ErrorName(unread), AsIs(ShownPath(copyPath))),
            WhatWorks(err)));
        keep = true;
        break;
    }
  }
  if (fd >= 0) ::close(fd);
  if (result.empty() && leftKnown && written) {
    *written = SeenOf(left, bytes.size(), record.newHash);
    NoteLink(requested, written);
    NoteMount(path, written);
  }
  finish(keep);
  if (result.empty()) {
    ForgetRefusals(requested);
    CComposedText said = MarkRecordsAfterSave(requested, path, record, bytes, old);
    // A copy alone in the temporary folder (its record in the state folder, which names the
    // file after a restart too): said with the save, once for each life of that folder, where
    // the start does not say that the records are there too.
    if (temporaryCopy && !recordFile.IsTemporary() && !startSaysTemporary && refused.size() == 2 &&
        NoteFirstTemporaryCopy(copyPath.parent_path(), false)) {
      const CComposedText note = TableText(
          u"\"%ls\" is saved. While it was written in place, the copy of its old content that keeps it "
          u"safe from a crash was in \"%ls\", which does not outlive a restart; no other place took it "
          u"(%ls; %ls). After a crash, start the editor again before you restart the computer: its start "
          u"names the file, and offers that content back while it is there.",
          AsIs(ShownPath(requested)), ShownFileName(copyPath.parent_path()), refused[0], refused[1]);
      said = said.IsEmpty() ? note : note + AsIs(u"\n\n") + said;
    }
    if (notice) *notice = said;
  }
  return result;
}

// The record of a new file that a save makes at its path and writes there (SaveNewFileAtItsPath),
// which names that file until it is whole: a record of a save in place of a file that was not there
// (no content before it), whose copy holds that content, nothing. The copy lies in the state
// folder's copies folder, else in the private folder in the temporary folder's, never beside the
// file: there it might show as another user's, and stay. The record names the copy before the copy
// exists. True with *copy open and locked (a start sees that its save is at work); false (errno)
// where no record or no copy can be had.
bool RecordNewFile(const std::filesystem::path& path, const std::string& stem, std::span<const BYTE> bytes,
                   CSaveRecordFile* recordFile, SaveRecord* record, std::filesystem::path* copyPath,
                   int* copy) {
  record->inPlace = true;
  record->hadFile = false;
  record->target = AbsoluteName(path);
  record->oldHashKnown = true;
  record->oldSize = 0;
  record->oldHash = HashBytes({});
  DescribeNewContent(bytes, record);
  const std::string name = stem + ".bak-" + std::to_string(::getpid()) + "-";
  int err = ENOENT;
  for (const CopyPlace place : {CopyPlace::kState, CopyPlace::kTemporary}) {
    const CopyFolder copies = GetCopyFolder(place);
    if (copies.folder.empty()) continue;
    record->copyMount.clear();
    if (place == CopyPlace::kTemporary) DescribeCopyFileSystem(copies.folder, record);
    for (int attempt = 0; attempt < 20; ++attempt) {
      *copyPath = copies.folder / (name + RandomNameSuffix());
      record->copy = AbsoluteName(*copyPath);
      if (!recordFile->Write(*record)) return false;
      *copy = ::open(copyPath->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (*copy >= 0 && ::flock(*copy, LOCK_EX | LOCK_NB) == 0) return true;
      err = *copy >= 0 ? EEXIST : errno;
      if (*copy >= 0) ::close(*copy);
      *copy = -1;
      if (err != EEXIST) break;
    }
  }
  recordFile->Remove();
  errno = err;
  return false;
}

// The folder of path, open while this lives (-1 where it cannot be opened): what a save leaves
// there goes from that folder, also where the path leads elsewhere meanwhile (the folder renamed,
// a share's mount gone).
struct FolderOf {
  explicit FolderOf(const std::filesystem::path& path)
      : fd(::open(path.parent_path().empty() ? "." : path.parent_path().c_str(),
                  O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~FolderOf() {
    if (fd >= 0) ::close(fd);
  }
  FolderOf(const FolderOf&) = delete;
  FolderOf& operator=(const FolderOf&) = delete;
  const int fd;
};

// A new file in a folder that keeps its entries apart and is not the user's (KeepsEntriesApart):
// made at its path at once and written there, nothing else made beside it (a file made beside it
// that shows as another user's could be neither renamed over the path nor removed). The user's own
// file is named by a record until it is whole (RecordNewFile), so that a save cut off part way
// leaves no damaged file that nothing names: the next start names it. A write that fails cuts the
// file to nothing and removes it where it can.
std::string SaveNewFileAtItsPath(const std::filesystem::path& requested, const std::filesystem::path& path,
                                 const std::string& stem, std::span<const BYTE> bytes,
                                 FileDurability durability, bool usersFile, CComposedText* notice,
                                 const FileSeen* over, FileSeen* written) {
  CSaveRecordFile recordFile;
  SaveRecord record;
  std::filesystem::path copyPath;
  int copy = -1;
  // Where no record can be kept, the file is written all the same: a save cut off then leaves it
  // as a save of it in any folder did before records were kept of them.
  if (usersFile) (void)RecordNewFile(path, stem, bytes, &recordFile, &record, &copyPath, &copy);
  const auto finish = [&] {
    if (copy < 0) return;
    ::close(copy);
    ::unlink(copyPath.c_str());
    recordFile.Remove();
  };
  // The folder the file is made in: what is left of it goes from there (the path may lead elsewhere
  // once a share's connection dropped, its mount gone).
  const FolderOf folder(path);
  const int folderFd = folder.fd;
  // A window's file whose file system went from where it was mounted: nothing is made in the folder
  // it was mounted on. The file is made in the folder held open, which stays that file system's.
  if (over && MountAway(*over)) {
    finish();
    return Said(MountAwayText(requested, *over));
  }
  constexpr int kMake = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;
  const int fd = folderFd >= 0 ? ::openat(folderFd, path.filename().c_str(), kMake, 0666)
                               : ::open(path.c_str(), kMake, 0666);
  if (fd < 0) {
    const int err = errno;
    finish();
    // Another program put a file there since the save looked.
    if (over && err == EEXIST) return NotAsSeen(requested, *over);
    return Refusal(requested, err, false, over);
  }
  // The record names the file by its device and inode too: a file put in its place later is another.
  struct stat made = {};
  if (copy >= 0 && ::fstat(fd, &made) == 0) {
    record.identified = true;
    record.dev = static_cast<std::uint64_t>(made.st_dev);
    record.ino = static_cast<std::uint64_t>(made.st_ino);
    record.oldTime = made.st_mtim.tv_sec;
    record.oldTimeNsec = made.st_mtim.tv_nsec;
    (void)recordFile.Write(record);
  }
  if (g_saveStep) g_saveStep(SaveStep::kWrite, path);
  int err = WriteAllBytes(fd, bytes.data(), bytes.size()) ? 0 : errno;
  if (err == 0 && durability == FileDurability::kDurable && ::fsync(fd) != 0) err = errno;
  const bool madeKnown = err == 0 && ::fstat(fd, &made) == 0;
  // What went in goes where the save fails: the file is cut to nothing (where it holds anything),
  // then removed.
  const auto cutToNothing = [](int file) {
    struct stat st = {};
    return ::fstat(file, &st) == 0 && (st.st_size == 0 || ::ftruncate(file, 0) == 0);
  };
  bool emptied = err != 0 && cutToNothing(fd);
  // A network file system may say only at the close that the content did not all go in.
  if (::close(fd) != 0 && err == 0) {
    err = errno;
    const int again = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    struct stat st = {};
    emptied = again >= 0 && madeKnown && ::fstat(again, &st) == 0 && st.st_dev == made.st_dev &&
              st.st_ino == made.st_ino && cutToNothing(again);
    if (again >= 0) ::close(again);
  }
  if (err != 0) {
    const bool removed = folderFd >= 0
                             ? ::unlinkat(folderFd, path.filename().c_str(), 0) == 0 || errno == ENOENT
                             : ::unlink(path.c_str()) == 0 || errno == ENOENT;
    if (!removed) {
      const int unlinkErr = errno;
      // The file stays: its record names it at the next start, until the user lets it go.
      if (copy >= 0) {
        ::close(copy);
        recordFile.Keep();
      }
      return Said(TableText(
          u"%ls. %ls %ls", CannotSave(requested, err),
          emptied
              ? TableText(u"The new file made at that path holds nothing, and the editor cannot remove it "
                          u"(%ls).",
                          ErrorName(unlinkErr))
              : TableText(
                    u"The new file made at that path may hold a part of the diagram, and the editor can "
                    u"neither empty it nor remove it (%ls).",
                    ErrorName(unlinkErr)),
          WhatWorks(err)));
    }
    finish();
    return Refusal(requested, err, false, over);
  }
  if (durability == FileDurability::kDurable) SyncFolder(path.parent_path());
  finish();
  if (usersFile) ForgetRefusals(requested);
  if (written && madeKnown) {
    *written = SeenOf(made, bytes);
    NoteLink(requested, written);
    NoteMount(path, written);
  }
  // The records of earlier saves of a file at that path (one deleted since) learn that it was saved.
  if (usersFile) {
    SaveRecord saved;
    saved.inPlace = false;
    saved.target = AbsoluteName(path);
    saved.hadFile = false;
    DescribeNewContent(bytes, &saved);
    const CComposedText unmarked = MarkRecordsAfterSave(requested, path, saved, bytes);
    if (notice) *notice = unmarked;
  }
  return {};
}

}  // namespace

bool FileSeen::SameAs(const FileSeen& seen) const {
  if (!there || !seen.there) return there == seen.there;
  return regular && seen.regular && dev == seen.dev && ino == seen.ino && size == seen.size && hashKnown &&
         seen.hashKnown && hash == seen.hash && uid == seen.uid;
}

bool FileSeen::SameRenumbered(const FileSeen& seen) const {
  return there && seen.there && regular && seen.regular && (dev != seen.dev || ino != seen.ino) &&
         size == seen.size && hashKnown && seen.hashKnown && hash == seen.hash && uid == seen.uid &&
         mode == seen.mode && links == 1 && link == seen.link &&
         (!link || (linkTarget == seen.linkTarget && linkUid == seen.linkUid));
}

bool FileSeen::SameLink(const FileSeen& seen) const {
  return link == seen.link && (!link || (linkDev == seen.linkDev && linkIno == seen.linkIno));
}

bool FileSeen::SameStatus(const FileSeen& seen) const {
  if (!SameLink(seen)) return false;
  if (!there || !seen.there) return there == seen.there;
  return regular && seen.regular && dev == seen.dev && ino == seen.ino && size == seen.size &&
         uid == seen.uid && time == seen.time && timeNsec == seen.timeNsec && changed == seen.changed &&
         changedNsec == seen.changedNsec;
}

FileSeen LookAtStatus(const std::filesystem::path& path) {
  FileSeen seen;
  struct stat st = {};
  if (::stat(path.c_str(), &st) == 0)
    seen = SeenStatus(st);
  else
    seen.there = errno != ENOENT && errno != ENOTDIR;
  NoteLink(path, &seen);
  return seen;
}

int WhySaveCannotReplaceLink(const std::filesystem::path& path) {
  const std::filesystem::path dir =
      path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  struct stat folder = {}, link = {};
  if (::stat(dir.c_str(), &folder) != 0 || ::lstat(path.c_str(), &link) != 0) return errno;
  if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return errno;
  // A folder that keeps its entries apart (sticky): only the entry's owner or the folder's
  // replaces an entry (the superuser too, but a save does not count on that).
  const uid_t me = ::geteuid();
  if ((folder.st_mode & S_ISVTX) != 0 && link.st_uid != me && folder.st_uid != me) return EPERM;
  return 0;
}

namespace {

FileSeen LookAtTarget(const std::filesystem::path& path, int* err) {
  FileSeen seen;
  struct stat st = {};
  if (::stat(path.c_str(), &st) != 0) {
    // Nothing there (a link that leads nowhere neither); what cannot be looked at stands there
    // unknown.
    if (errno == ENOENT || errno == ENOTDIR) return seen;
    if (err) *err = errno;
    seen.there = true;
    return seen;
  }
  seen = SeenStatus(st);
  // A named pipe or a device is not opened: a program waiting at its other end would wake.
  if (!seen.regular) return seen;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (err) *err = errno;
    return seen;
  }
  // The file read: its identity, size and content from the same open file.
  if (::fstat(fd, &st) == 0) {
    seen = SeenStatus(st);
    if (seen.regular && seen.size <= kMaxJudgedFileBytes) {
      // Why it could not be read whole: the read's error (none where it changed meanwhile).
      errno = 0;
      seen.hashKnown = HashOpenedFile(fd, seen.size, &seen.hash);
      if (!seen.hashKnown && err) *err = errno;
    }
  }
  ::close(fd);
  return seen;
}

}  // namespace

FileSeen LookAtFile(const std::filesystem::path& path, int* err) {
  if (err) *err = 0;
  FileSeen seen = LookAtTarget(path, err);
  NoteLink(path, &seen);
  return seen;
}

int WhySaveCannotWrite(const std::filesystem::path& path, std::filesystem::path* folder) {
  if (folder) folder->clear();
  std::filesystem::path file = path;
  if (!ResolveFinalLink(path, &file)) return ELOOP;
  struct stat st = {};
  if (::stat(file.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return EISDIR;
    return ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
  }
  if (errno != ENOENT) return errno;
  // Nothing there: a save makes a new file in its folder.
  const std::filesystem::path dir =
      file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
  if (folder) *folder = dir;
  if (::stat(dir.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  return ::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

CComposedText SaveAgainAdvice(const std::filesystem::path& path, bool asked) {
  std::filesystem::path folder;
  const int err = WhySaveCannotWrite(path, &folder);
  if (err == 0 && asked)
    return TableText(
        u"Save again: where the file is not as this window last opened or saved it, the editor says what "
        u"changed and asks first.");
  if (err == 0) return TableText(u"Save again to write the diagram at that path.");
  if (folder.empty())
    return TableText(
        u"A save at that path cannot write it now (%ls): save the diagram elsewhere with Save As.",
        ErrorName(err));
  if (err == ENOENT || err == ENOTDIR)
    return TableText(
        u"Its folder \"%ls\" is not there now, so a save at that path cannot write it: save the diagram "
        u"elsewhere with Save As.",
        AsIs(ShownPath(folder)));
  return TableText(
      u"Nothing stands at that path now, and its folder \"%ls\" takes no new file (%ls): save the diagram "
      u"elsewhere with Save As.",
      AsIs(ShownPath(folder)), ErrorName(err));
}

namespace {

// What the exchange of a complete new file with the file of a window came to.
enum class Exchange {
  kDone,         // the new file stands at the path; what it took the place of was the file seen, gone now
  kNotAsSeen,    // that was not the file seen: put back, the new file is at its temporary name again
  kNotPutBack,   // that was not the file seen, and it could not be put back (why in *err)
  kRaced,        // that was put back, but yet another file came to the temporary name meanwhile
  kUnsupported,  // the file system cannot exchange two files: nothing was done
  kFailed,       // the exchange failed (why in *err): nothing was done
};

// Whether what now lies at tmp, which an exchange took from the path, is what over describes:
// the link (over.replaceLink), or the file, read (the one read of it; its bytes in *before).
bool TakenAsSeen(const std::filesystem::path& tmp, const FileSeen& over, std::vector<BYTE>* before) {
  struct stat st = {};
  if (over.replaceLink)
    return ::lstat(tmp.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
           static_cast<std::uint64_t>(st.st_dev) == over.linkDev &&
           static_cast<std::uint64_t>(st.st_ino) == over.linkIno;
  const int fd = ::open(tmp.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  const bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                    static_cast<std::uint64_t>(st.st_size) <= kMaxJudgedFileBytes && ReadAll(fd, *before) &&
                    SeenOf(st, *before).SameAs(over);
  ::close(fd);
  return same;
}

// Puts the complete new file tmp (made) in the place of the file at path in one step,
// exchanging the two, and then looks at what it took the place of: the file (or link) over
// describes is removed; anything else (another program renamed a file over the path since the
// save looked) is put back, and the new file is at tmp again.
Exchange ExchangeAsSeen(const std::filesystem::path& tmp, const std::filesystem::path& path,
                        const FileSeen& over, const struct stat& made, std::vector<BYTE>* before, int* err) {
  if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) != 0) {
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) return Exchange::kUnsupported;
    // Nothing stands at the path now (or its folder is not there).
    if (errno == ENOENT || errno == ENOTDIR) return Exchange::kNotAsSeen;
    *err = errno;
    return Exchange::kFailed;
  }
  if (g_saveStep) g_saveStep(SaveStep::kExchanged, tmp);
  if (TakenAsSeen(tmp, over, before)) {
    ::unlink(tmp.c_str());
    return Exchange::kDone;
  }
  before->clear();
  struct stat back = {};
  if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) != 0) {
    *err = errno;
    return Exchange::kNotPutBack;
  }
  // The new file is at tmp again (else yet another program put a file at the path meanwhile).
  if (::lstat(tmp.c_str(), &back) != 0 || back.st_dev != made.st_dev || back.st_ino != made.st_ino)
    return Exchange::kRaced;
  return Exchange::kNotAsSeen;
}

// Whether the path still holds what over describes (where no exchange is had: just before the
// rename).
bool StillAsSeen(const std::filesystem::path& path, const FileSeen& over) {
  if (!over.replaceLink) return LookAtTarget(path, nullptr).SameAs(over);
  struct stat st = {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
         static_cast<std::uint64_t>(st.st_dev) == over.linkDev &&
         static_cast<std::uint64_t>(st.st_ino) == over.linkIno;
}

// Why a save writes the file in place rather than putting a complete new file in its place (the cases
// docs/saving.md lists). A replacement leaves the file whole whatever stops the save, so it is what a save
// does unless the file shows something a new file would not carry, or a rename cannot replace it.
enum class InPlace {
  kNo,
  // The file has a second name (a hard link), which a new file would not have.
  kSecondName,
  // A new file there does not carry the file's owner, group, mode, access list or attributes (the user
  // may not give them; the file system refuses them, ignores them or has no room for them; or the old
  // file's cannot be read).
  kNotCarried,
  // A rename over the file fails: it is a mount of its own ("Device or resource busy"), or the system
  // keeps it from being replaced (not permitted).
  kOwnMount,
  // Its folder takes no new file (the user may not write it, or it is read-only).
  kFolderTakesNoNewFile,
  // Another user's file in a folder that keeps each file to its owner (sticky) and is not the user's:
  // the system refuses a rename over it, and a file made beside it might show as another user's.
  kOthersFileInStickyFolder,
};

// What a save found on its way, from which WhyInPlace tells: each field as far as the save got.
struct ReplaceFacts {
  bool regularFile = false;           // a regular file stands at the path (nothing else is written in place)
  nlink_t links = 0;                  // its names
  bool othersInStickyFolder = false;  // another user's, in a folder that keeps each file to its owner
  int makeErr = 0;                    // why the new file could not be made beside it
  bool carried = true;                // the new file carries what the file has (as far as looked at)
  int renameErr = 0;                  // why the complete new file could not be renamed over it
};

// The one place that decides whether a save writes the file in place, and why.
InPlace WhyInPlace(const ReplaceFacts& f) {
  if (!f.regularFile) return InPlace::kNo;
  if (f.links > 1) return InPlace::kSecondName;
  if (!f.carried) return InPlace::kNotCarried;
  if (f.renameErr == EBUSY || f.renameErr == EXDEV || f.renameErr == EPERM) return InPlace::kOwnMount;
  if (f.makeErr == EACCES || f.makeErr == EPERM || f.makeErr == EROFS) return InPlace::kFolderTakesNoNewFile;
  if (f.othersInStickyFolder) return InPlace::kOthersFileInStickyFolder;
  return InPlace::kNo;
}

}  // namespace

std::string SaveBytesAtomically(const std::filesystem::path& requested, std::span<const BYTE> bytes,
                                SaveLinks links, FileDurability durability, CComposedText* notice,
                                bool* declined, const FileSeen* over, FileSeen* written) {
  if (notice) *notice = CComposedText();
  if (declined) *declined = false;
  if (requested.empty()) return Said(TableText(u"Cannot save: no file name."));
  // Saving through a symbolic link saves the file it names: the new content goes beside
  // the link's target and replaces that, and the link stays. A private file replaces
  // a link that stands in its place instead, and what the link names stays untouched.
  // A link the user chose to replace (over->replaceLink) is not followed either, and only the
  // link the user was shown is replaced.
  const bool replaceLink = over && over->replaceLink;
  const bool followLinks = links == SaveLinks::kFollow && !replaceLink;
  if (replaceLink) {
    struct stat link = {};
    if (::lstat(requested.c_str(), &link) != 0 || !S_ISLNK(link.st_mode) ||
        static_cast<std::uint64_t>(link.st_dev) != over->linkDev ||
        static_cast<std::uint64_t>(link.st_ino) != over->linkIno)
      return NotAsSeen(requested, *over);
  }
  std::filesystem::path path = requested;
  if (followLinks && !ResolveFinalLink(requested, &path)) return Said(CannotSave(requested, ELOOP));
  struct stat old = {};
  const bool hadOld = followLinks ? ::stat(path.c_str(), &old) == 0
                                  : ::lstat(path.c_str(), &old) == 0 && !S_ISLNK(old.st_mode);
  // A window's own file that is not the file seen (another one there, or a change of its size)
  // is not the file to write over: nothing is read or written.
  if (over && over->there && !replaceLink &&
      (!hadOld || static_cast<std::uint64_t>(old.st_dev) != over->dev ||
       static_cast<std::uint64_t>(old.st_ino) != over->ino ||
       static_cast<std::uint64_t>(old.st_size) != over->size))
    return NotAsSeen(requested, *over);
  if (hadOld && S_ISDIR(old.st_mode)) return Said(CannotSave(requested, EISDIR));
  // A file that keeps the content of a save that stopped (its copy or temporary file, by
  // any of its names; a copy made read-only for the user's answer too) is not written over
  // until the user has decided about that content.
  std::filesystem::path keptFor;
  if (hadOld && S_ISREG(old.st_mode) && (old.st_nlink > 1 || NamedLikeASavesFile(path.filename().string())) &&
      IsKeptByRecord(path, &keptFor))
    return Said(
        TableText(u"Cannot save \"%s\": it keeps the content of a save of \"%s\" that stopped, which "
                  u"the editor asks about at its start and when that file is opened. Save under "
                  u"another name.",
                  ShownFileName(requested), ShownFileName(keptFor)));
  // Nor is a file the user may not write, even where its folder would allow it.
  if (hadOld && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    return Said(FileSystemRefusal(requested, errno, true));
  }

  // The name is kept within the file-system limit on name lengths.
  std::string stem = path.filename().string();
  const std::string pidPart = std::to_string(::getpid()) + "-";
  const size_t room = kMaxNameBytes - std::strlen(".tmp-") - pidPart.size() - kSuffixLength;
  if (stem.size() > room) stem.resize(room);
  // The user's own file keeps a record while it is saved; the program's own files leave
  // nothing the user could need, and what their earlier saves left goes.
  const bool usersFile = links == SaveLinks::kFollow && durability == FileDurability::kDurable;
  // Where the save looks at what it replaces once it took its place (a window's file, as seen).
  const bool looksAfter = over && (over->there || replaceLink);
  if (!usersFile) RemoveLeftTemporaries(path.parent_path(), stem);
  // Whether the file is written in place, as far as the save can tell at each step (WhyInPlace).
  ReplaceFacts facts;
  facts.regularFile = hadOld && S_ISREG(old.st_mode);
  facts.links = hadOld ? old.st_nlink : 0;
  const auto writeInPlace = [&] {
    return SaveInPlace(requested, path, stem, bytes, notice, declined, over, written);
  };
  // In a folder that keeps its entries apart and is not the user's, another user's file is not
  // replaced by a rename (the system refuses it, also where the user may write the file), and a file
  // made beside it may show as another's too (a share whose files all show as one user's), which the
  // user could neither rename nor remove: such a file is written in place, and a new file is made at
  // its path at once. Nothing is made there that nothing names.
  const bool keepsEntriesApart = facts.links <= 1 && KeepsEntriesApart(path);
  facts.othersInStickyFolder = keepsEntriesApart && hadOld && old.st_uid != ::geteuid();
  if (WhyInPlace(facts) != InPlace::kNo) return writeInPlace();
  if (keepsEntriesApart && !hadOld)
    return SaveNewFileAtItsPath(requested, path, stem, bytes, durability, usersFile, notice, over, written);

  SaveRecord record;
  record.inPlace = false;
  record.target = AbsoluteName(path);
  record.hadFile = false;
  if (hadOld) DescribeOldFile(old, &record);
  record.newSize = bytes.size();
  if (usersFile) {
    DescribeNewContent(bytes, &record);
    // What the file holds before, so that a later start can tell it is still the same: a
    // window's file as the window saw it (which the save checks once it took its place), any
    // other read now.
    if (hadOld && looksAfter && over->hashKnown) {
      record.oldHashKnown = true;
      record.oldHash = over->hash;
    } else if (hadOld) {
      record.oldHashKnown = HashFileContent(path, record.oldSize, &record.oldHash);
    }
  }
  CSaveRecordFile recordFile;
  bool recording = usersFile;

  std::filesystem::path tmp;
  // The folder as it was when the temporary file was made there: what is left of it goes from
  // there, also where the folder was renamed meanwhile.
  const FolderOf folder(path);
  const int folderFd = folder.fd;
  // A window's file whose file system went from where it was mounted since the save looked (its
  // path leads into the folder it was mounted on): nothing is made there. The new file is made in the
  // folder held open, which stays that file system's should the mount go while the save runs.
  if (over && MountAway(*over)) return Said(MountAwayText(requested, *over));
  // Removed from that folder only: where that fails (a network share whose connection dropped, its
  // mount gone) the path may lead elsewhere now, and the file stays, named by the record.
  const auto removeTmp = [&] {
    if (folderFd >= 0) return ::unlinkat(folderFd, tmp.filename().c_str(), 0) == 0 || errno == ENOENT;
    return ::unlink(tmp.c_str()) == 0 || errno == ENOENT;
  };
  // The save goes no further: its temporary file goes, and its record with it; a temporary file that
  // cannot be removed (another user's, as a share shows it, in a folder that keeps its entries apart;
  // one on a share whose connection dropped or that went away) stays with its record, which names it
  // at each start until it is gone, and which this program's next completed save of the file ends.
  const auto dropTmp = [&] {
    if (removeTmp())
      recordFile.Remove();
    else
      recordFile.KeepRefused();
  };
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = path.parent_path() / (stem + ".tmp-" + pidPart + RandomNameSuffix());
    // The record names the temporary file before it exists. A replacement is safe
    // without one: where none can be kept, the save goes on.
    if (recording) {
      record.copy = AbsoluteName(tmp);
      recording = recordFile.Write(record);
    }
    // A new file is made with its final mode; a replacement stays private until it
    // carries the old file's owner and mode, so no one reads the content early.
    constexpr int kMake = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
    fd = folderFd >= 0 ? ::openat(folderFd, tmp.filename().c_str(), kMake, hadOld ? 0600 : 0666)
                       : ::open(tmp.c_str(), kMake, hadOld ? 0600 : 0666);
    // Held while the file is written: a start or a later save beside it sees that it is
    // in use. One that a start took first (and removes) leaves the name to it.
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      fd = -1;
      errno = EEXIST;
    }
    if (fd < 0 && errno != EEXIST) {
      const int err = errno;
      recordFile.Remove();
      // A folder that takes no new file (the user may not write it, or it is read-only): a
      // writable file there is written in place.
      facts.makeErr = err;
      if (WhyInPlace(facts) != InPlace::kNo) return writeInPlace();
      // A file system that did not answer (or a mount gone) is said as wherever a save meets it.
      if (FileSystemDidNotAnswer(err) || (over && MountAway(*over)))
        return Refusal(requested, err, hadOld, over);
      return Said(TableText(u"%ls. %ls %ls",
                            ErrorText(u"Cannot create a file beside \"%s\": %s", requested, err),
                            NothingWritten(hadOld), WhatWorks(err)));
    }
  }
  if (fd < 0) return Said(ErrorText(u"Cannot create a file beside \"%s\": %s", requested, EEXIST));

  // Where the new file cannot carry what the old one has, the file is written in place instead
  // (as careful editors do), which keeps its owner, group and mode; what is no regular file is not.
  const auto inPlaceInstead = [&] {
    ::close(fd);
    dropTmp();
    facts.carried = false;
    if (WhyInPlace(facts) == InPlace::kNo) return Said(FileSystemRefusal(requested, EPERM, true));
    return writeInPlace();
  };
  int err = 0;
  // The old file's access list and extended attributes, which the new file carries.
  Attributes attributes;
  if (hadOld) {
    // The replacement must carry the old file's owner and group, its mode, and its access list and
    // extended attributes (who may open it, and what programs noted on it). The new file is looked
    // at, never the calls' answers: a user may not give a file another owner or group; a file
    // system may refuse to set a mode (a FUSE mount of a network share or a phone: "Function not
    // implemented", or not permitted, not supported), or accept the call and ignore it (bindfs
    // --chmod-ignore, several FUSE file systems). Where the new file has the old one's mode all the
    // same (such a file system gives every file one mode), nothing is lost by the replacement. So
    // with the attributes: one the user may not set (security.*), one the file system refuses,
    // ignores or has no room for, and any where the old file's cannot be read, leave the file to be
    // written in place; a file system without them gives neither file any.
    if (S_ISREG(old.st_mode) && !ReadAttributesOf(path, old, &attributes)) return inPlaceInstead();
    if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0) {
      (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    // The access list's mask is the mode's group bits: the mode, set after it, gives it back as it was.
    GiveAttributes(fd, attributes);
    (void)::fchmod(fd, old.st_mode & 07777);
    struct stat made = {};
    if (::fstat(fd, &made) != 0 || !CarriesOwnerAndMode(made, old) || !CarriesAttributes(fd, attributes))
      return inPlaceInstead();
  }
  if (err == 0 && g_saveStep) g_saveStep(SaveStep::kWrite, tmp);
  if (err == 0 && !WriteAllBytes(fd, bytes.data(), bytes.size())) err = errno;
  if (err == 0 && durability == FileDurability::kDurable && ::fsync(fd) != 0) err = errno;
  struct stat made = {};
  bool madeKnown = err == 0 && ::fstat(fd, &made) == 0;
  // A write may take the set-id bits off (the system does, for a writer without the right to keep
  // them), and the attributes that give a program rights: they are set once more, and looked at again.
  if (madeKnown && hadOld && (!CarriesOwnerAndMode(made, old) || !CarriesAttributes(fd, attributes))) {
    GiveAttributes(fd, attributes);
    (void)::fchmod(fd, old.st_mode & 07777);
    madeKnown = ::fstat(fd, &made) == 0;
    if (!madeKnown || !CarriesOwnerAndMode(made, old) || !CarriesAttributes(fd, attributes))
      return inPlaceInstead();
  }
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && g_saveStep) g_saveStep(SaveStep::kReplace, tmp);
  // A window's own file is replaced only while it is the file the window saw (or the user was
  // shown), and a new file put only where nothing stands (where the file system can say so, by
  // the rename itself).
  std::vector<BYTE> before;  // what the file held, where the save read it
  bool renamed = false;
  // The new file is complete: an error from here on is the file system's refusal to put it in the
  // file's place.
  const bool complete = err == 0;
  if (err == 0 && looksAfter) {
    switch (ExchangeAsSeen(tmp, path, *over, made, &before, &err)) {
      case Exchange::kDone:
        renamed = true;
        break;
      case Exchange::kNotAsSeen:
        dropTmp();
        return NotAsSeen(requested, *over);
      case Exchange::kNotPutBack:
        // The new file stands at the path; what another program put there is at tmp, named.
        recordFile.Keep();
        return Said(TableText(
            u"Cannot save \"%ls\": another program put another file at that path just as the diagram took "
            u"its place, and that file could not be put back (%ls). The diagram is at \"%ls\" now; the file "
            u"that program put there was last at \"%ls\".",
            AsIs(ShownPath(requested)), ErrorName(err), AsIs(ShownPath(requested)), AsIs(ShownPath(tmp))));
      case Exchange::kRaced:
        recordFile.Keep();
        return Said(TableText(
            u"Cannot save \"%ls\": other programs put files at that path just as the diagram took its place. "
            u"The file put there first is back at that path, and the one put there next is \"%ls\"; the "
            u"diagram is not saved.",
            AsIs(ShownPath(requested)), AsIs(ShownPath(tmp))));
      case Exchange::kUnsupported:
        // The file system cannot exchange two files: the last look goes just before the rename.
        if (!StillAsSeen(path, *over)) {
          dropTmp();
          return NotAsSeen(requested, *over);
        }
        break;
      case Exchange::kFailed:
        break;
    }
  }
  if (err == 0 && over && !looksAfter) {
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
      renamed = true;
    } else if (errno == EEXIST) {
      dropTmp();
      return NotAsSeen(requested, *over);
    }
  }
  if (err == 0 && !renamed && ::rename(tmp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    dropTmp();
    // A file that cannot be replaced by a rename (a mount of its own; one the system keeps from being
    // replaced: not permitted) is written in place; never one whose new file could not be written (a
    // full disk that says "not permitted", as fusefat's does).
    if (complete) facts.renameErr = err;
    if (WhyInPlace(facts) != InPlace::kNo) return writeInPlace();
    return Refusal(requested, err, hadOld, over);
  }
  if (durability == FileDurability::kDurable) SyncFolder(path.parent_path());
  recordFile.Remove();
  if (usersFile) ForgetRefusals(requested);
  if (written && madeKnown) {
    // As it stands now: the rename changed its status change time.
    struct stat now = {};
    const bool same =
        ::stat(path.c_str(), &now) == 0 && now.st_dev == made.st_dev && now.st_ino == made.st_ino;
    *written = SeenOf(same ? now : made, bytes.size(), usersFile ? record.newHash : HashBytes(bytes));
    written->statusTells = same;
    NoteLink(requested, written);
    NoteMount(path, written);
  }
  if (usersFile) {
    const CComposedText unmarked = MarkRecordsAfterSave(requested, path, record, bytes, before);
    if (notice) *notice = unmarked;
  }
  return {};
}

namespace {

std::string ReadOpenedFile(int fd, const std::filesystem::path& path, std::vector<BYTE>& out, size_t maxBytes,
                           bool ownOnly, size_t limit = SIZE_MAX, std::uint64_t* fileSize = nullptr,
                           FileSeen* seen = nullptr) {
  struct stat st = {};
  std::string error;
  if (::fstat(fd, &st) != 0) {
    error = Said(ErrorText(u"Cannot read \"%s\": %s", path, errno));
  } else if (!S_ISREG(st.st_mode)) {
    error =
        Said(TableText(u"Cannot read \"%s\": %s", AsIs(ShownPath(path)), TableText(u"not a regular file")));
  } else if (ownOnly && st.st_uid != ::geteuid()) {
    error = Said(TableText(u"Cannot read \"%s\": %s", AsIs(ShownPath(path)),
                           TableText(u"the file belongs to another user")));
  } else if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    error = Said(
        TableText(u"Cannot read \"%s\": %s", AsIs(ShownPath(path)), TableText(u"the file is too large")));
  } else {
    // Opened without waiting; a regular file reads the same either way, but reads wait again.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (fileSize) *fileSize = static_cast<std::uint64_t>(st.st_size);
    out.resize(std::min(static_cast<size_t>(st.st_size), limit));
    size_t got = 0;
    while (got < out.size()) {
      const ssize_t r = ::read(fd, out.data() + got, out.size() - got);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) {
        error = Said(ErrorText(u"Cannot read \"%s\": %s", path, errno));
        break;
      }
      if (r == 0) break;  // the file shrank while it was read
      got += static_cast<size_t>(r);
    }
    out.resize(got);
    // What was read, where it is all of the file, and whether its path is a link.
    if (seen && got == static_cast<size_t>(st.st_size)) {
      *seen = SeenOf(st, out);
      NoteLink(path, seen);
      NoteMount(path, seen);
    }
  }
  ::close(fd);
  if (!error.empty()) out.clear();
  return error;
}

}  // namespace

std::string ReadFileBytes(const std::filesystem::path& path, std::vector<BYTE>& out, size_t maxBytes,
                          FileSeen* seen) {
  out.clear();
  // Without O_NONBLOCK a named pipe would hold the open until a writer came.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return Said(ErrorText(u"Cannot open \"%s\": %s", path, errno));
  return ReadOpenedFile(fd, path, out, maxBytes, false, SIZE_MAX, nullptr, seen);
}

std::string ReadOwnFileBytes(const std::filesystem::path& path, std::vector<BYTE>& out, size_t maxBytes) {
  out.clear();
  // What is no regular file is not opened at all: opening a named pipe, even without
  // waiting, would wake a program waiting to write into it. (A link is refused by the open.)
  struct stat st = {};
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
    return Said(
        TableText(u"Cannot read \"%s\": %s", AsIs(ShownPath(path)), TableText(u"not a regular file")));
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
  if (fd < 0) return Said(ErrorText(u"Cannot open \"%s\": %s", path, errno));
  return ReadOpenedFile(fd, path, out, maxBytes, true);
}

std::string ReadFileHead(const std::filesystem::path& path, std::vector<BYTE>& out, size_t n, size_t maxBytes,
                         std::uint64_t* fileSize, FileSeen* seen) {
  out.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return Said(ErrorText(u"Cannot open \"%s\": %s", path, errno));
  return ReadOpenedFile(fd, path, out, maxBytes, false, n, fileSize, seen);
}

// ---- File names that are not UTF-8 ---------------------------------------------

namespace {

// The length of the UTF-8 sequence at p (n bytes left), 0 when it is not a valid one.
size_t Utf8SequenceLength(const unsigned char* p, size_t n) {
  const unsigned char b = p[0];
  if (b < 0x80) return 1;
  size_t need = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (n < need + 1) return 0;
  for (size_t k = 1; k <= need; ++k) {
    if (p[k] < (k == 1 ? lo : 0x80) || p[k] > (k == 1 ? hi : 0xBF)) return 0;
  }
  return need + 1;
}

constexpr char16_t kEscapedByte = 0xDC00;

}  // namespace

CString FileNameToCString(std::string_view bytes) {
  std::u16string out;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t i = 0;
  while (i < bytes.size()) {
    const size_t len = Utf8SequenceLength(p + i, bytes.size() - i);
    if (len == 0) {
      out += static_cast<char16_t>(kEscapedByte + p[i]);
      ++i;
      continue;
    }
    out += std::u16string(CString::FromUtf8(bytes.substr(i, len)).GetString());
    i += len;
  }
  return CString(std::move(out));
}

CString UnescapeTypedFileName(const CString& typed) {
  const std::u16string_view text(typed.GetString(), static_cast<size_t>(typed.GetLength()));
  const auto digit = [&](size_t i, int base) -> int {
    if (i >= text.size()) return -1;
    const char16_t c = text[i];
    int value = -1;
    if (c >= u'0' && c <= u'9')
      value = c - u'0';
    else if (c >= u'a' && c <= u'f')
      value = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
      value = c - u'A' + 10;
    return value < base ? value : -1;
  };
  std::string bytes;
  bool escaped = false;
  size_t plain = 0;  // start of the characters not yet copied
  const auto copyPlain = [&](size_t end) {
    bytes += CStringToFileName(CString(std::u16string(text.substr(plain, end - plain))));
  };
  for (size_t i = 0; i < text.size();) {
    int value = -1;
    size_t length = 0;
    if (text[i] == u'%' && digit(i + 1, 16) >= 0 && digit(i + 2, 16) >= 0) {
      value = digit(i + 1, 16) * 16 + digit(i + 2, 16);
      length = 3;
    } else if (text[i] == u'\\' && i + 1 < text.size() && (text[i + 1] == u'x' || text[i + 1] == u'X') &&
               digit(i + 2, 16) >= 0 && digit(i + 3, 16) >= 0) {
      value = digit(i + 2, 16) * 16 + digit(i + 3, 16);
      length = 4;
    } else if (text[i] == u'\\' && digit(i + 1, 4) >= 0 && digit(i + 2, 8) >= 0 && digit(i + 3, 8) >= 0) {
      value = digit(i + 1, 4) * 64 + digit(i + 2, 8) * 8 + digit(i + 3, 8);
      length = 4;
    }
    if (length == 0 || value == 0) {
      ++i;
      continue;
    }
    copyPlain(i);
    bytes += static_cast<char>(value);
    escaped = true;
    i += length;
    plain = i;
  }
  if (!escaped) return CString();
  copyPlain(text.size());
  return FileNameToCString(bytes);
}

CString VisibleName(const CString& name) {
  std::u16string out;
  const int length = name.GetLength();
  const auto lead = [](char16_t c) { return c >= 0xD800 && c <= 0xDBFF; };
  const auto trail = [](char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
  for (int i = 0; i < length; ++i) {
    const char16_t c = name[i];
    // A surrogate without its partner shows as its number; a byte of a name that is not
    // UTF-8 (kept as U+DC80..U+DCFF) as that byte ("\xFF"), as the Open dialog takes it typed.
    const bool lone =
        (lead(c) && (i + 1 == length || !trail(name[i + 1]))) || (trail(c) && (i == 0 || !lead(name[i - 1])));
    const bool hidden = c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
                        (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF || lone;
    if (!hidden) {
      out += c;
      continue;
    }
    const bool byte = lone && c >= kEscapedByte + 0x80 && c <= kEscapedByte + 0xFF;
    const unsigned shown = byte ? static_cast<unsigned>(c - kEscapedByte) : static_cast<unsigned>(c);
    char text[16];
    std::snprintf(text, sizeof text, shown < 0x100 ? "\\x%02X" : "\\u%04X", shown);
    for (const char* p = text; *p; ++p) out += static_cast<char16_t>(*p);
  }
  return CString(std::move(out));
}

std::string CStringToFileName(const CString& name) {
  std::string out;
  const std::u16string_view text(name.GetString(), static_cast<size_t>(name.GetLength()));
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    const bool escaped = i < text.size() && text[i] >= kEscapedByte + 0x80 &&
                         text[i] <= kEscapedByte + 0xFF &&
                         (i == 0 || text[i - 1] < 0xD800 || text[i - 1] > 0xDBFF);
    if (i < text.size() && !escaped) continue;
    out += CString(text.substr(start, i - start)).ToUtf8();
    if (i < text.size()) out += static_cast<char>(text[i] - kEscapedByte);
    start = i + 1;
  }
  return out;
}

std::vector<std::string> FolderEntries(int folderFd) {
  std::vector<std::string> names;
  const int fd = ::dup(folderFd);
  if (fd < 0) return names;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return names;
  }
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name(e->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}
