#include "platform/save_records.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "platform/file_util.h"
#include "platform/paths.h"

std::uint64_t HashBytes(std::span<const BYTE> bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
  for (BYTE b : bytes) h = (h ^ b) * 0x100000001b3ull;
  return h;
}

namespace {

namespace fs = std::filesystem;

// The first form named only saves in place, without the file's identity.
constexpr std::string_view kFirstFormHead = "zovuzi in-place save 1\n";
constexpr std::string_view kRecordHead = "zovuzi save 2\n";
constexpr size_t kMaxRecordBytes = 3 * PATH_MAX + 512;

std::string EncodeRecord(const SaveRecord& r) {
  std::string out(kRecordHead);
  out += r.inPlace ? "in-place\n" : "replace\n";
  // Names may hold any byte but '\0': each goes with its length.
  for (const std::string* name : {&r.target, &r.copy})
    out += std::to_string(name->size()) + "\n" + *name + "\n";
  char line[256];
  std::snprintf(line, sizeof line, "%d %d %llu %llu %d %llu %llx %lld %lld %llu %llx\n", r.hadFile ? 1 : 0,
                r.identified ? 1 : 0, static_cast<unsigned long long>(r.dev),
                static_cast<unsigned long long>(r.ino), r.oldHashKnown ? 1 : 0,
                static_cast<unsigned long long>(r.oldSize), static_cast<unsigned long long>(r.oldHash),
                static_cast<long long>(r.oldTime), static_cast<long long>(r.oldTimeNsec),
                static_cast<unsigned long long>(r.newSize), static_cast<unsigned long long>(r.newHash));
  return out + line;
}

bool DecodeNames(std::string_view* text, SaveRecord* r) {
  for (std::string* name : {&r->target, &r->copy}) {
    const size_t eol = text->find('\n');
    if (eol == std::string_view::npos || eol == 0 || eol > 6) return false;
    size_t n = 0;
    for (char c : text->substr(0, eol)) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + static_cast<size_t>(c - '0');
    }
    text->remove_prefix(eol + 1);
    if (n == 0 || text->size() < n + 1 || (*text)[n] != '\n') return false;
    name->assign(text->substr(0, n));
    if (name->find('\0') != std::string::npos || (*name)[0] != '/') return false;
    text->remove_prefix(n + 1);
  }
  return true;
}

bool DecodeRecord(std::string_view text, SaveRecord* r) {
  *r = SaveRecord();
  if (text.substr(0, kFirstFormHead.size()) == kFirstFormHead) {
    text.remove_prefix(kFirstFormHead.size());
    if (!DecodeNames(&text, r)) return false;
    unsigned long long v[4] = {};
    const std::string rest(text);
    if (std::sscanf(rest.c_str(), "%llu %llx %llu %llx", &v[0], &v[1], &v[2], &v[3]) != 4) return false;
    r->oldHashKnown = true;
    r->oldSize = v[0];
    r->oldHash = v[1];
    r->newSize = v[2];
    r->newHash = v[3];
    return true;
  }
  if (text.substr(0, kRecordHead.size()) != kRecordHead) return false;
  text.remove_prefix(kRecordHead.size());
  if (text.substr(0, 9) == "in-place\n") {
    r->inPlace = true;
    text.remove_prefix(9);
  } else if (text.substr(0, 8) == "replace\n") {
    r->inPlace = false;
    text.remove_prefix(8);
  } else {
    return false;
  }
  if (!DecodeNames(&text, r)) return false;
  int hadFile = 0, identified = 0, hashKnown = 0;
  unsigned long long dev = 0, ino = 0, oldSize = 0, oldHash = 0, newSize = 0, newHash = 0;
  long long oldTime = 0, oldNsec = 0;
  const std::string rest(text);
  if (std::sscanf(rest.c_str(), "%d %d %llu %llu %d %llu %llx %lld %lld %llu %llx", &hadFile, &identified,
                  &dev, &ino, &hashKnown, &oldSize, &oldHash, &oldTime, &oldNsec, &newSize, &newHash) != 11)
    return false;
  r->hadFile = hadFile != 0;
  r->identified = identified != 0;
  r->dev = dev;
  r->ino = ino;
  r->oldHashKnown = hashKnown != 0;
  r->oldSize = oldSize;
  r->oldHash = oldHash;
  r->oldTime = oldTime;
  r->oldTimeNsec = oldNsec;
  r->newSize = newSize;
  r->newHash = newHash;
  return true;
}

// The names in a folder (without . and ..); empty when it cannot be read.
std::vector<std::string> FolderNames(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};
  std::vector<std::string> names = FolderEntries(fd);
  ::close(fd);
  return names;
}

// Opens a regular file of this user without following a link; -1 otherwise.
int OpenOwnFile(const fs::path& path, struct stat* st) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode) || st->st_uid != ::geteuid()) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool ReadRecord(int fd, SaveRecord* r) {
  std::string text(kMaxRecordBytes, '\0');
  size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  text.resize(got);
  return DecodeRecord(text, r);
}

// Removes a file that a record names: only a regular file of this user, never what a
// link leads to.
void RemoveNamedFile(const std::string& path) {
  struct stat st = {};
  if (!path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
    ::unlink(path.c_str());
}

// A folder of the program's in its state folder, created when missing.
fs::path StateSubfolder(const char* name) {
  const CString base = GetStateFolder();
  if (base.IsEmpty()) return {};
  const fs::path folder = fs::path(base.ToUtf8()) / name;
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return IsPrivateFolder(folder.string()) ? folder : fs::path();
}

// The private folder in the temporary folder where earlier versions kept their records
// ("saves") and copies, when it is there; never made here.
fs::path EarlierPrivateFolder() {
  const fs::path folder = fs::path(GetTempFolder().ToUtf8()) / ("zovuzi-" + std::to_string(::geteuid()));
  return IsPrivateFolder(folder.string()) ? folder : fs::path();
}

std::vector<fs::path> RecordFolders() {
  std::vector<fs::path> folders;
  if (fs::path folder = GetSaveRecordFolder(); !folder.empty()) folders.push_back(folder);
  if (const fs::path earlier = EarlierPrivateFolder();
      !earlier.empty() && IsPrivateFolder((earlier / "saves").string()))
    folders.push_back(earlier / "saves");
  return folders;
}

// The records of saves in the record folders, each a regular file of this user named
// "<pid>-XXXXXX": visit(path, fd, pid, record, readable) is called with it open (fd is
// closed afterwards); readable: the record could be read into record.
template <typename Visit>
void ForEachRecord(Visit visit) {
  for (const fs::path& folder : RecordFolders()) {
    for (const std::string& name : FolderNames(folder)) {
      const long pid = PidInName(name);
      if (pid == 0) continue;
      const fs::path path = folder / name;
      struct stat st = {};
      const int fd = OpenOwnFile(path, &st);
      if (fd < 0) continue;
      SaveRecord r;
      const bool readable = ReadRecord(fd, &r);
      visit(path, fd, pid, r, readable);
      ::close(fd);
    }
  }
}

}  // namespace

std::string AbsoluteName(const fs::path& path) {
  std::error_code ec;
  return fs::absolute(path, ec).lexically_normal().string();
}

fs::path GetSaveRecordFolder() {
  return StateSubfolder("saves");
}

fs::path GetCopyFolder() {
  return StateSubfolder("copies");
}

bool IsSameFile(const fs::path& a, const fs::path& b) {
  struct stat sa = {};
  struct stat sb = {};
  if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return AbsoluteName(a) == AbsoluteName(b);
}

// ---- One save's record -------------------------------------------------------------

CSaveRecordFile::~CSaveRecordFile() {
  Remove();
}

bool CSaveRecordFile::Write(const SaveRecord& record) {
  const bool fresh = m_fd < 0;
  if (fresh) {
    const fs::path folder = GetSaveRecordFolder();
    if (folder.empty()) {
      errno = EACCES;
      return false;
    }
    for (int attempt = 0; attempt < 20 && m_fd < 0; ++attempt) {
      m_path = folder / (std::to_string(::getpid()) + "-" + RandomNameSuffix());
      m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (m_fd < 0 && errno != EEXIST) return false;
    }
    if (m_fd < 0) {
      errno = EEXIST;
      return false;
    }
    // Held while the save runs: a later start sees that its save is still at work.
    ::flock(m_fd, LOCK_EX | LOCK_NB);
  }
  const std::string text = EncodeRecord(record);
  if (::ftruncate(m_fd, 0) != 0 ||
      !WriteAllBytesAt(m_fd, reinterpret_cast<const BYTE*>(text.data()), text.size()) || ::fsync(m_fd) != 0) {
    const int err = errno;
    Remove();
    errno = err;
    return false;
  }
  if (fresh) SyncFolder(m_path.parent_path());
  return true;
}

void CSaveRecordFile::Remove() {
  if (m_fd < 0) return;
  ::unlink(m_path.c_str());
  ::close(m_fd);
  m_fd = -1;
}

void CSaveRecordFile::Keep() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

// ---- After a save ------------------------------------------------------------------------

void DropRecordsOf(const fs::path& path, const FileBefore& before) {
  ForEachRecord([&](const fs::path& record, int fd, long pid, const SaveRecord& r, bool readable) {
    if (!readable) return;
    // The same file: by its identity where the record has it, else by its name.
    const bool same = r.identified && r.hadFile ? before.exists && r.dev == before.dev && r.ino == before.ino
                                                : IsSameFile(r.target, path);
    if (same && IsLeftBehind(fd, pid)) {
      RemoveNamedFile(r.copy);
      ::unlink(record.c_str());
    }
  });
}

// ---- What saves left ---------------------------------------------------------------------

namespace {

// A file as the judgement of a record sees it.
struct Look {
  bool found = false;    // a regular file is there and could be looked at
  bool missing = false;  // nothing is there, in a folder that is there
  struct stat st = {};
  std::vector<BYTE> bytes;  // read when its size is one of the sizes asked for
};

Look LookAt(const fs::path& path, std::uint64_t sizeA, std::uint64_t sizeB) {
  Look look;
  if (::stat(path.c_str(), &look.st) != 0) {
    struct stat folder = {};
    look.missing = errno == ENOENT &&
                   ::stat(path.parent_path().empty() ? "." : path.parent_path().c_str(), &folder) == 0 &&
                   S_ISDIR(folder.st_mode);
    return look;
  }
  if (!S_ISREG(look.st.st_mode)) return look;
  const auto size = static_cast<std::uint64_t>(look.st.st_size);
  if ((size == sizeA || size == sizeB) && !ReadFileBytes(path, look.bytes, size + 1).empty()) return look;
  look.found = true;
  return look;
}

bool Holds(const Look& look, std::uint64_t size, std::uint64_t hash) {
  return look.found && look.bytes.size() == size && static_cast<std::uint64_t>(look.st.st_size) == size &&
         HashBytes(look.bytes) == hash;
}

bool SameIdentity(const Look& look, const SaveRecord& r) {
  return look.found && r.identified && static_cast<std::uint64_t>(look.st.st_dev) == r.dev &&
         static_cast<std::uint64_t>(look.st.st_ino) == r.ino;
}

enum class Outcome { kSpent, kOffer, kLeave };

struct Verdict {
  Outcome outcome = Outcome::kLeave;
  bool removeCopy = false;  // spent: the copy goes with the record
  InterruptedSave save;
};

Verdict Spent(bool removeCopy) {
  Verdict v;
  v.outcome = Outcome::kSpent;
  v.removeCopy = removeCopy;
  return v;
}

Verdict Offer(InterruptedSave::Kind kind, const SaveRecord& r, const fs::path& where, const Look& file,
              const Look& copy, std::int64_t copyTime) {
  Verdict v;
  v.outcome = Outcome::kOffer;
  InterruptedSave& s = v.save;
  s.kind = kind;
  s.target = where;
  s.copy = r.copy;
  s.copyIsNew = !r.inPlace;
  s.fileFound = file.found;
  s.fileSize = file.found ? static_cast<std::uint64_t>(file.st.st_size) : 0;
  s.fileTime = file.found ? file.st.st_mtime : 0;
  s.copySize = static_cast<std::uint64_t>(copy.st.st_size);
  s.copyTime = copyTime;
  return v;
}

// A save written in place: positive evidence that nothing needs the copy is a file
// that holds exactly the old or exactly the new content.
Verdict JudgeInPlace(const SaveRecord& r, const fs::path& where) {
  const Look file = LookAt(where, r.oldSize, r.newSize);
  if ((r.oldHashKnown && Holds(file, r.oldSize, r.oldHash)) || Holds(file, r.newSize, r.newHash))
    return Spent(true);
  const Look copy = LookAt(r.copy, r.oldSize, r.oldSize);
  if (copy.missing) return Spent(false);  // nothing is left that the record could keep
  if (!r.oldHashKnown || !Holds(copy, r.oldSize, r.oldHash)) return {};
  // The file the save wrote, torn; or not to be found where it was (moved, replaced, its
  // folder or drive missing): the copy is kept until the file is back or the user decides.
  const bool torn = r.identified ? SameIdentity(file, r) : file.found;
  return Offer(torn ? InterruptedSave::Kind::kTorn : InterruptedSave::Kind::kKept, r, where, file, copy,
               r.identified ? r.oldTime : copy.st.st_mtime);
}

// A save that replaces the file by a complete new one: the file is untouched until the
// rename, so a new file that is not complete holds nothing the user needs while the file
// is the one the save began with.
Verdict JudgeReplacement(const SaveRecord& r, const fs::path& where) {
  const Look tmp = LookAt(r.copy, r.newSize, r.newSize);
  if (tmp.missing) return Spent(false);  // it took the file's place, or is gone
  if (!tmp.found) return {};
  const Look file = LookAt(where, r.oldSize, static_cast<std::uint64_t>(tmp.st.st_size));
  if (file.found && !tmp.bytes.empty() && file.bytes == tmp.bytes) return Spent(true);
  const bool untouched =
      r.hadFile ? SameIdentity(file, r) && static_cast<std::uint64_t>(file.st.st_size) == r.oldSize &&
                      file.st.st_mtim.tv_sec == r.oldTime && file.st.st_mtim.tv_nsec == r.oldTimeNsec
                : file.missing;
  const bool complete = Holds(tmp, r.newSize, r.newHash);
  if (!complete) return untouched ? Spent(true) : Verdict();
  const bool there = file.found || (!r.hadFile && file.missing);
  return Offer(there ? InterruptedSave::Kind::kUnfinished : InterruptedSave::Kind::kKept, r, where, file, tmp,
               tmp.st.st_mtime);
}

// Copies "<name>.bak-<pid>-XXXXXX" in one of the program's own folders that no record
// names: an empty one holds nothing; others are named (kKept without a file).
void UnrecordedCopies(const fs::path& folder, const std::set<std::string>& named, bool tidy,
                      std::vector<InterruptedSave>* found) {
  if (folder.empty()) return;
  for (const std::string& name : FolderNames(folder)) {
    const size_t mark = name.rfind(".bak-");
    if (mark == std::string::npos) continue;
    const long pid = PidInName(std::string_view(name).substr(mark + 5));
    if (pid == 0) continue;
    const fs::path path = fs::path(AbsoluteName(folder / name));
    if (named.count(path.string())) continue;
    struct stat st = {};
    const int fd = OpenOwnFile(path, &st);
    if (fd < 0) continue;
    if (IsLeftBehind(fd, pid)) {
      if (st.st_size == 0) {
        if (tidy) ::unlink(path.c_str());
      } else {
        InterruptedSave save;
        save.kind = InterruptedSave::Kind::kKept;
        save.copy = path;
        save.copySize = static_cast<std::uint64_t>(st.st_size);
        save.copyTime = st.st_mtime;
        found->push_back(save);
      }
    }
    ::close(fd);
  }
}

// The copies that the records name.
std::set<std::string> RecordedCopies() {
  std::set<std::string> copies;
  ForEachRecord([&](const fs::path&, int, long, const SaveRecord& r, bool readable) {
    if (readable) copies.insert(r.copy);
  });
  return copies;
}

}  // namespace

std::vector<InterruptedSave> FindInterruptedSaves(const fs::path* target, SaveTidying tidying) {
  const bool tidy = tidying == SaveTidying::kTidy;
  std::vector<InterruptedSave> found;
  std::set<std::string> named;
  struct stat targetSt = {};
  const bool targetThere = target && ::stat(target->c_str(), &targetSt) == 0;
  ForEachRecord([&](const fs::path& recordPath, int fd, long pid, const SaveRecord& r, bool readable) {
    if (readable) named.insert(r.copy);
    if (!IsLeftBehind(fd, pid)) return;  // a save still at work
    if (!readable) {
      // A record of the program's own that names nothing it could read.
      if (tidy) ::unlink(recordPath.c_str());
      return;
    }
    // The file the record is of: by name, or (a file renamed or moved since) by its identity.
    fs::path where = r.target;
    if (target) {
      if (r.identified && r.hadFile && targetThere && static_cast<std::uint64_t>(targetSt.st_dev) == r.dev &&
          static_cast<std::uint64_t>(targetSt.st_ino) == r.ino) {
        where = *target;
      } else if (!IsSameFile(r.target, *target)) {
        return;
      }
    }
    Verdict verdict = r.inPlace ? JudgeInPlace(r, where) : JudgeReplacement(r, where);
    if (verdict.outcome == Outcome::kSpent && tidy) {
      if (verdict.removeCopy) RemoveNamedFile(r.copy);
      ::unlink(recordPath.c_str());
      named.erase(r.copy);
    } else if (verdict.outcome == Outcome::kOffer) {
      verdict.save.record = recordPath;
      found.push_back(verdict.save);
    }
  });
  // Copies in the program's own folders that no record names (their records lost).
  if (!target) {
    UnrecordedCopies(GetCopyFolder(), named, tidy, &found);
    UnrecordedCopies(EarlierPrivateFolder(), named, tidy, &found);
  }
  return found;
}

std::vector<LeftFile> FindLeftFilesBeside(const fs::path& target) {
  std::vector<LeftFile> left;
  const fs::path folder = target.parent_path();
  const std::string file = target.filename().string();
  std::set<std::string> named;
  bool namedRead = false;
  for (const std::string& name : FolderNames(folder)) {
    // "<name>.bak-<pid>-XXXXXX" or "<name>.tmp-<pid>-XXXXXX", the name shortened where the
    // whole would pass the limit on name lengths.
    size_t mark = name.rfind(".bak-");
    const bool copy = mark != std::string::npos;
    if (!copy) mark = name.rfind(".tmp-");
    if (mark == std::string::npos || mark == 0 || file.compare(0, mark, name, 0, mark) != 0) continue;
    if (mark != file.size() && name.size() < NAME_MAX - 2) continue;
    const long pid = PidInName(std::string_view(name).substr(mark + 5));
    if (pid == 0) continue;
    if (!namedRead) named = RecordedCopies();
    namedRead = true;
    const fs::path path = fs::path(AbsoluteName(folder / name));
    if (named.count(path.string())) continue;
    struct stat st = {};
    const int fd = OpenOwnFile(path, &st);
    if (fd < 0) continue;
    if (st.st_size > 0 && IsLeftBehind(fd, pid))
      left.push_back({path, !copy, static_cast<std::uint64_t>(st.st_size), st.st_mtime});
    ::close(fd);
  }
  return left;
}

std::string RestoreInterruptedSave(const InterruptedSave& save) {
  if (save.target.empty()) return "Cannot restore: the file that content belongs to is not known.";
  std::vector<BYTE> bytes;
  std::string error = ReadFileBytes(save.copy, bytes);
  if (error.empty()) error = SaveBytesAtomically(save.target, bytes);
  if (!error.empty()) return error;
  DiscardInterruptedSave(save);
  return {};
}

void DiscardInterruptedSave(const InterruptedSave& save) {
  RemoveNamedFile(save.copy.string());
  if (!save.record.empty()) ::unlink(save.record.c_str());
}
