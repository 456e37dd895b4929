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

// The first form named only saves in place, without the file's identity; the second had
// no piece hashes of the new content.
constexpr std::string_view kFirstFormHead = "zovuzi in-place save 1\n";
constexpr std::string_view kSecondFormHead = "zovuzi save 2\n";
constexpr std::string_view kRecordHead = "zovuzi save 3\n";
constexpr size_t kMaxRecordBytes = 3 * PATH_MAX + 512 + 17 * 128;
// The new content's pieces: at most this many, of at least kMinChunk bytes.
constexpr std::uint64_t kMaxChunks = 128;
constexpr std::uint64_t kMinChunk = 256;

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

// "<chunk size> <count> <hash>...\n" after the numbers of the second form.
bool DecodeChunks(std::string_view text, SaveRecord* r) {
  const size_t eol = text.find('\n');
  if (eol == std::string_view::npos) return false;
  std::string line(text.substr(eol + 1));
  const char* p = line.c_str();
  char* end = nullptr;
  const auto next = [&](int base, std::uint64_t* v) {
    while (*p == ' ') ++p;
    if (*p < '0' || (*p > '9' && (base == 10 || std::tolower(*p) < 'a' || std::tolower(*p) > 'f')))
      return false;
    errno = 0;
    *v = std::strtoull(p, &end, base);
    if (errno != 0 || end == p) return false;
    p = end;
    return true;
  };
  std::uint64_t size = 0, count = 0;
  if (!next(10, &size) || !next(10, &count)) return false;
  if (size == 0 && count == 0) return std::string_view(p) == "\n";  // no pieces known
  if (count > kMaxChunks || size == 0 || size > kMaxJudgedFileBytes) return false;
  // The pieces cover the new content exactly.
  if (r->newSize > 0 ? count != (r->newSize + size - 1) / size : count != 0) return false;
  r->chunkSize = size;
  r->chunkHashes.resize(count);
  for (std::uint64_t& h : r->chunkHashes)
    if (!next(16, &h)) return false;
  return std::string_view(p) == "\n";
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
  return DecodeSaveRecord(text, r);
}

// Removes the other file of a record that names one of the program's own (NamesOwnFile):
// only a regular file of this user, never what a link leads to.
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

// The private folder in the temporary folder ("zovuzi-<uid>"), where earlier versions kept
// their records ("saves") and copies, and where they go for a user without a state folder
// of the user's own; never made here.
fs::path EarlierPrivateFolder() {
  const fs::path folder = fs::path(GetTempFolder().ToUtf8()) / ("zovuzi-" + std::to_string(::geteuid()));
  return IsPrivateFolder(folder.string()) ? folder : fs::path();
}

// A folder of the program's in the private folder in the temporary folder, created (with
// that folder) when missing.
fs::path TemporarySubfolder(const char* name) {
  const CString base = GetPrivateTempFolder();
  if (base.IsEmpty()) return {};
  const fs::path folder = fs::path(base.ToUtf8()) / name;
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return IsPrivateFolder(folder.string()) ? folder : fs::path();
}

std::vector<fs::path> RecordFolders() {
  std::vector<fs::path> folders;
  if (fs::path folder = StateSubfolder("saves"); !folder.empty()) folders.push_back(folder);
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

// The name a save of target by process pid gives its copy or temporary file, without the
// six random characters: "<name>.bak-<pid>-" or "<name>.tmp-<pid>-", the name shortened
// where the whole would pass the limit on name lengths.
std::string OwnFilePrefix(const fs::path& target, bool copy, long pid) {
  std::string stem = target.filename().string();
  const std::string pidPart = std::to_string(pid) + "-";
  const size_t room = NAME_MAX - 5 - pidPart.size() - 6;
  if (stem.size() > room) stem.resize(room);
  return stem + (copy ? ".bak-" : ".tmp-") + pidPart;
}

}  // namespace

std::string EncodeSaveRecord(const SaveRecord& r) {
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
  out += line;
  out += std::to_string(r.chunkSize) + " " + std::to_string(r.chunkHashes.size());
  for (std::uint64_t h : r.chunkHashes) {
    std::snprintf(line, sizeof line, " %llx", static_cast<unsigned long long>(h));
    out += line;
  }
  return out + "\n";
}

bool DecodeSaveRecord(std::string_view text, SaveRecord* r) {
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
  const bool third = text.substr(0, kRecordHead.size()) == kRecordHead;
  if (!third && text.substr(0, kSecondFormHead.size()) != kSecondFormHead) return false;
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
  return !third || DecodeChunks(text, r);
}

void DescribeNewContent(std::span<const BYTE> bytes, SaveRecord* r) {
  r->newSize = bytes.size();
  r->newHash = HashBytes(bytes);
  r->chunkSize = std::max<std::uint64_t>(kMinChunk, (bytes.size() + kMaxChunks - 1) / kMaxChunks);
  r->chunkHashes.clear();
  for (size_t at = 0; at < bytes.size(); at += r->chunkSize)
    r->chunkHashes.push_back(HashBytes(bytes.subspan(at, std::min<size_t>(r->chunkSize, bytes.size() - at))));
}

bool NamesOwnFile(const SaveRecord& r, long pid) {
  if (pid <= 0) return false;
  const fs::path target(r.target), copy(r.copy);
  if (target.lexically_normal() != target || copy.lexically_normal() != copy || copy == target) return false;
  const std::string prefix = OwnFilePrefix(target, r.inPlace, pid);
  const std::string name = copy.filename().string();
  if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0 ||
      !std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                   [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }))
    return false;
  const fs::path folder = copy.parent_path();
  if (folder == target.parent_path()) return true;
  // Copies of files written in place may lie in one of the program's copies folders.
  if (!r.inPlace) return false;
  for (const fs::path& own :
       {StateSubfolder("copies"), EarlierPrivateFolder(),
        EarlierPrivateFolder().empty() ? fs::path() : EarlierPrivateFolder() / "copies"}) {
    if (!own.empty() && fs::path(AbsoluteName(own)) == folder) return true;
  }
  return false;
}

std::string AbsoluteName(const fs::path& path) {
  std::error_code ec;
  return fs::absolute(path, ec).lexically_normal().string();
}

fs::path GetSaveRecordFolder(bool* temporary) {
  if (temporary) *temporary = false;
  // One that takes no new file (read-only) is passed over, as a save passes it over.
  if (fs::path folder = StateSubfolder("saves");
      !folder.empty() && ::access(folder.c_str(), W_OK | X_OK) == 0)
    return folder;
  if (temporary) *temporary = true;
  return TemporarySubfolder("saves");
}

fs::path GetCopyFolder() {
  if (fs::path folder = StateSubfolder("copies"); !folder.empty()) return folder;
  return TemporarySubfolder("copies");
}

bool IsSaveAtWork(int fd) {
  return ::flock(fd, LOCK_EX | LOCK_NB) != 0;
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

namespace {

// Makes a new record file in folder, locked: -1 (errno set) when none can be made.
int MakeRecordFile(const fs::path& folder, fs::path* path) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    *path = folder / (std::to_string(::getpid()) + "-" + RandomNameSuffix());
    const int fd = ::open(path->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno != EEXIST) return -1;
    if (fd < 0) continue;
    // Held while the save runs: a later start sees that its save is still at work. A start
    // that took it first judges an empty record (and removes it): another name.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

bool CSaveRecordFile::Write(const SaveRecord& record) {
  const bool fresh = m_fd < 0;
  if (fresh) {
    // The state folder's, else (none of the user's own, or one that takes no record) the
    // private folder in the temporary folder.
    const fs::path state = StateSubfolder("saves");
    if (!state.empty()) m_fd = MakeRecordFile(state, &m_path);
    if (m_fd < 0) {
      const int stateErr = state.empty() ? EACCES : errno;
      const fs::path temporary = TemporarySubfolder("saves");
      if (!temporary.empty()) m_fd = MakeRecordFile(temporary, &m_path);
      if (m_fd < 0) {
        errno = temporary.empty() ? stateErr : errno;
        return false;
      }
    }
  }
  const std::string text = EncodeSaveRecord(record);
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

void DropRecordsOf(const fs::path& path) {
  ForEachRecord([&](const fs::path& record, int fd, long pid, const SaveRecord& r, bool readable) {
    // Only a record of the program's own, of the file at this path; identity alone
    // (numbers another file or drive may have) never says it is the same file.
    if (!readable || !NamesOwnFile(r, pid) || !IsSameFile(r.target, path)) return;
    if (!IsSaveAtWork(fd)) {
      RemoveNamedFile(r.copy);
      ::unlink(record.c_str());
    }
  });
}

// ---- What saves left ---------------------------------------------------------------------

namespace {

// A file as the judgement of a record sees it: open (not through a link) while it is
// judged, read in pieces, never more than kMaxJudgedFileBytes.
class Look {
 public:
  explicit Look(const fs::path& path) {
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (m_fd < 0) {
      struct stat folder = {};
      missing = errno == ENOENT &&
                ::stat(path.parent_path().empty() ? "." : path.parent_path().c_str(), &folder) == 0 &&
                S_ISDIR(folder.st_mode);
      return;
    }
    found = ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode);
  }
  ~Look() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Look(const Look&) = delete;
  Look& operator=(const Look&) = delete;

  std::uint64_t Size() const { return static_cast<std::uint64_t>(st.st_size); }
  bool Readable() const { return found && Size() <= kMaxJudgedFileBytes; }
  // Reads up to n bytes at offset into buf; the count read (short only at the end).
  size_t Read(std::uint64_t offset, BYTE* buf, size_t n) const {
    size_t got = 0;
    while (got < n) {
      const ssize_t r = ::pread(m_fd, buf + got, n - got, static_cast<off_t>(offset + got));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      got += static_cast<size_t>(r);
    }
    return got;
  }
  // The hash of the whole file; false when it cannot be read whole.
  bool Hash(std::uint64_t* hash) const {
    if (!m_hashed) {
      m_hashed = true;
      m_hashOk = Readable() && HashWhole(&m_hash);
    }
    *hash = m_hash;
    return m_hashOk;
  }
  // Whether the file holds exactly size bytes of that hash.
  bool Holds(std::uint64_t size, std::uint64_t hash) const {
    std::uint64_t h = 0;
    return Readable() && Size() == size && Hash(&h) && h == hash;
  }

  bool found = false;    // a regular file is there and could be looked at
  bool missing = false;  // nothing is there, in a folder that is there
  struct stat st = {};

 private:
  bool HashWhole(std::uint64_t* hash) const {
    std::vector<BYTE> buf(64 * 1024);
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::uint64_t at = 0; at < Size();) {
      const size_t want = static_cast<size_t>(std::min<std::uint64_t>(buf.size(), Size() - at));
      if (Read(at, buf.data(), want) != want) return false;
      for (size_t i = 0; i < want; ++i) h = (h ^ buf[i]) * 0x100000001b3ull;
      at += want;
    }
    *hash = h;
    return true;
  }
  int m_fd = -1;
  mutable bool m_hashed = false, m_hashOk = false;
  mutable std::uint64_t m_hash = 0;
};

// How many of the new content's pieces the file holds from its start, whole; with
// tailFrom (when given) the offset after the last byte that differs from old (the copy's
// content, when given) at the same offset (bytes past the old content's end differ).
std::uint64_t LeadingPieces(const Look& file, const SaveRecord& r, const Look* old, std::uint64_t* tailFrom) {
  const std::uint64_t size = file.Size();
  std::vector<BYTE> buf(64 * 1024), oldBuf(old ? buf.size() : 0);
  std::uint64_t pieces = 0;
  bool leading = r.chunkSize > 0;
  std::uint64_t h = 0xcbf29ce484222325ull;
  if (tailFrom) *tailFrom = 0;
  for (std::uint64_t at = 0; at < size;) {
    const size_t want = static_cast<size_t>(std::min<std::uint64_t>(buf.size(), size - at));
    if (file.Read(at, buf.data(), want) != want) return 0;
    size_t oldGot = 0;
    if (old && at < old->Size())
      oldGot =
          old->Read(at, oldBuf.data(), static_cast<size_t>(std::min<std::uint64_t>(want, old->Size() - at)));
    for (size_t i = 0; i < want; ++i) {
      const std::uint64_t x = at + i;
      if (tailFrom && (i >= oldGot || buf[i] != oldBuf[i])) *tailFrom = x + 1;
      if (!leading) continue;
      h = (h ^ buf[i]) * 0x100000001b3ull;
      const std::uint64_t end = std::min(r.newSize, (pieces + 1) * r.chunkSize);
      if (x + 1 == end) {
        leading = pieces < r.chunkHashes.size() && h == r.chunkHashes[pieces];
        if (leading) ++pieces;
        h = 0xcbf29ce484222325ull;
        if (end == r.newSize) leading = false;
      }
    }
    if (!leading && !tailFrom) break;
    at += want;
  }
  return pieces;
}

// A file written in place and cut off part way: from its start the new content (its
// pieces whole, but for the one where it stopped), after that the old content at the same
// offsets (the copy's), its size between the old and the larger of both.
bool IsTornBetween(const Look& file, const Look& copy, const SaveRecord& r) {
  const std::uint64_t size = file.Size();
  if (!file.Readable() || size < r.oldSize || size > std::max(r.oldSize, r.newSize)) return false;
  std::uint64_t tailFrom = 0;
  const std::uint64_t pieces = LeadingPieces(file, r, &copy, &tailFrom);
  // Without piece hashes (a record of an older form) the new part cannot be checked.
  const std::uint64_t unchecked = r.chunkSize > 0 ? r.chunkSize : r.newSize;
  return tailFrom <= pieces * r.chunkSize + unchecked;
}

// The start of the new content, cut off: its pieces whole but the last.
bool IsStartOfNew(const Look& file, const SaveRecord& r) {
  if (!file.Readable() || r.chunkSize == 0 || file.Size() >= r.newSize) return false;
  return LeadingPieces(file, r, nullptr, nullptr) == file.Size() / r.chunkSize;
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

Verdict Offer(InterruptedSave::Kind kind, const SaveRecord& r, const Look& file, const Look& copy,
              std::int64_t copyTime) {
  Verdict v;
  v.outcome = Outcome::kOffer;
  InterruptedSave& s = v.save;
  s.kind = kind;
  s.target = r.target;
  s.copy = r.copy;
  s.copyIsNew = !r.inPlace;
  s.fileFound = file.found;
  s.fileSize = file.found ? file.Size() : 0;
  s.fileTime = file.found ? file.st.st_mtime : 0;
  s.copySize = copy.Size();
  s.copyTime = copyTime;
  return v;
}

// A save written in place: positive evidence that nothing needs the copy is a file at
// the recorded path that holds exactly the old or exactly the new content. Only a file
// there cut off as the save would have left it is offered its old content back.
Verdict JudgeInPlace(const SaveRecord& r) {
  const Look file(r.target);
  if ((r.oldHashKnown && file.Holds(r.oldSize, r.oldHash)) || file.Holds(r.newSize, r.newHash))
    return Spent(true);
  const Look copy(r.copy);
  if (copy.missing) return Spent(false);  // nothing is left that the record could keep
  if (!r.oldHashKnown || !copy.Holds(r.oldSize, r.oldHash)) return {};
  const std::int64_t copyTime = r.identified ? r.oldTime : copy.st.st_mtime;
  // Not there as the save left it (moved, replaced, its folder or drive missing, another
  // content): the copy is kept until the file is back or the user decides.
  return Offer(file.found && IsTornBetween(file, copy, r) ? InterruptedSave::Kind::kTorn
                                                          : InterruptedSave::Kind::kKept,
               r, file, copy, copyTime);
}

// A save that replaces the file by a complete new one: the file is untouched until the
// rename, so the start of a new content that never took the file's place holds nothing
// the user needs. A complete one is offered only for a file at the recorded path that
// holds what it held when the save began (or is still not there).
Verdict JudgeReplacement(const SaveRecord& r) {
  const Look tmp(r.copy);
  if (tmp.missing) return Spent(false);  // it took the file's place, or is gone
  if (!tmp.found) return {};
  const bool complete = tmp.Holds(r.newSize, r.newHash);
  if (!complete) return IsStartOfNew(tmp, r) ? Spent(true) : Verdict();
  const Look file(r.target);
  if (file.Holds(r.newSize, r.newHash)) return Spent(true);
  const bool asBefore = r.hadFile ? r.oldHashKnown && file.Holds(r.oldSize, r.oldHash) : file.missing;
  return Offer(asBefore ? InterruptedSave::Kind::kUnfinished : InterruptedSave::Kind::kKept, r, file, tmp,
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
    if (!IsSaveAtWork(fd)) {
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
    if (IsSaveAtWork(fd)) return;
    if (!readable) {
      // A record of the program's own that names nothing it could read.
      if (tidy) ::unlink(recordPath.c_str());
      return;
    }
    const bool atPath = !target || IsSameFile(r.target, *target);
    if (!NamesOwnFile(r, pid)) {
      // Not one the program wrote for such a save: never acted on, named at the start.
      if (!target) {
        InterruptedSave save;
        save.kind = InterruptedSave::Kind::kVoid;
        save.target = r.target;
        save.copy = r.copy;
        save.record = recordPath;
        found.push_back(save);
      }
      return;
    }
    if (!atPath) {
      // The file opened has the numbers the file had: maybe it, moved; maybe another
      // file given the same numbers. It is only named.
      if (r.identified && r.hadFile && targetThere && static_cast<std::uint64_t>(targetSt.st_dev) == r.dev &&
          static_cast<std::uint64_t>(targetSt.st_ino) == r.ino) {
        InterruptedSave save;
        save.kind = InterruptedSave::Kind::kMaybeMoved;
        save.target = r.target;
        save.opened = *target;
        save.copy = r.copy;
        save.copyIsNew = !r.inPlace;
        save.record = recordPath;
        found.push_back(save);
      }
      return;
    }
    Verdict verdict = r.inPlace ? JudgeInPlace(r) : JudgeReplacement(r);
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
    UnrecordedCopies(StateSubfolder("copies"), named, tidy, &found);
    if (const fs::path earlier = EarlierPrivateFolder(); !earlier.empty()) {
      UnrecordedCopies(earlier, named, tidy, &found);
      if (IsPrivateFolder((earlier / "copies").string()))
        UnrecordedCopies(earlier / "copies", named, tidy, &found);
    }
  }
  return found;
}

bool HashFileContent(const fs::path& path, std::uint64_t size, std::uint64_t* hash) {
  const Look file(path);
  if (!file.Readable() || file.Size() != size) return false;
  return file.Hash(hash);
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
    if (st.st_size > 0 && !IsSaveAtWork(fd))
      left.push_back({path, !copy, static_cast<std::uint64_t>(st.st_size), st.st_mtime});
    ::close(fd);
  }
  return left;
}

std::string RestoreInterruptedSave(const InterruptedSave& save) {
  if (save.target.empty() || save.kind == InterruptedSave::Kind::kVoid ||
      save.kind == InterruptedSave::Kind::kMaybeMoved)
    return "Cannot restore: the file that content belongs to is not known.";
  std::vector<BYTE> bytes;
  std::string error = ReadFileBytes(save.copy, bytes, kMaxJudgedFileBytes);
  if (error.empty()) error = SaveBytesAtomically(save.target, bytes);
  if (!error.empty()) return error;
  DiscardInterruptedSave(save);
  return {};
}

void DiscardInterruptedSave(const InterruptedSave& save) {
  // What a record only names is never acted on.
  if (save.kind == InterruptedSave::Kind::kVoid || save.kind == InterruptedSave::Kind::kMaybeMoved) return;
  RemoveNamedFile(save.copy.string());
  if (!save.record.empty()) ::unlink(save.record.c_str());
}
