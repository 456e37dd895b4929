#include "platform/save_records.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/composed_text.h"
#include "platform/file_util.h"
#include "platform/paths.h"

namespace {

// FNV-1a, the hash of every content a record describes.
constexpr std::uint64_t kHashStart = 0xcbf29ce484222325ull;
constexpr std::uint64_t kHashPrime = 0x100000001b3ull;

std::uint64_t HashOn(std::uint64_t h, const BYTE* p, size_t n) {
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * kHashPrime;
  return h;
}

}  // namespace

std::uint64_t HashBytes(std::span<const BYTE> bytes) {
  return HashOn(kHashStart, bytes.data(), bytes.size());
}

namespace {

namespace fs = std::filesystem;

// The first form named only saves in place, without the file's identity; the second had
// no piece hashes of the new content; the third hashed each piece on its own and knew
// nothing of later saves.
constexpr std::string_view kFirstFormHead = "zovuzi in-place save 1\n";
constexpr std::string_view kSecondFormHead = "zovuzi save 2\n";
constexpr std::string_view kThirdFormHead = "zovuzi save 3\n";
constexpr std::string_view kRecordHead = "zovuzi save 4\n";
// Records of a form this version does not know begin with this (a later version's).
constexpr std::string_view kFormHeadStart = "zovuzi ";
constexpr size_t kMaxRecordBytes = 3 * PATH_MAX + 640 + 17 * 128;
// The new content's pieces: at most this many, of at least kMinChunk bytes unless the
// content is shorter than kMinChunks such pieces (then kMinChunks pieces, or fewer).
constexpr std::uint64_t kMaxChunks = 128;
constexpr std::uint64_t kMinChunk = 256;
constexpr std::uint64_t kMinChunks = 16;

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

// The numbers of one line, read one by one: decimal or hexadecimal, separated by single
// spaces, the line ending in '\n'.
class LineReader {
 public:
  explicit LineReader(std::string_view* text) : m_text(text) {}
  bool Next(int base, std::uint64_t* v) {
    if (m_started) {
      if (m_text->empty() || m_text->front() != ' ') return false;
      m_text->remove_prefix(1);
    }
    m_started = true;
    size_t n = 0;
    std::uint64_t value = 0;
    for (; n < m_text->size() && n < 20; ++n) {
      const char c = (*m_text)[n];
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit < 0) break;
      if (value > (UINT64_MAX - static_cast<std::uint64_t>(digit)) / static_cast<std::uint64_t>(base))
        return false;
      value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    if (n == 0) return false;
    m_text->remove_prefix(n);
    *v = value;
    return true;
  }
  bool End() {
    if (m_text->empty() || m_text->front() != '\n') return false;
    m_text->remove_prefix(1);
    return true;
  }

 private:
  std::string_view* m_text;
  bool m_started = false;
};

// "<chunk size> <count> [<prefix: 0 or 1>] <hash>...\n" after the numbers.
bool DecodeChunks(std::string_view* text, bool withKind, SaveRecord* r) {
  LineReader line(text);
  std::uint64_t size = 0, count = 0, prefix = 0;
  if (!line.Next(10, &size) || !line.Next(10, &count)) return false;
  if (withKind && (!line.Next(10, &prefix) || prefix > 1)) return false;
  if (size == 0 && count == 0) return line.End();  // no pieces known
  if (count > kMaxChunks || size == 0 || size > kMaxJudgedFileBytes) return false;
  // The pieces cover the new content exactly.
  if (r->newSize > 0 ? count != (r->newSize + size - 1) / size : count != 0) return false;
  r->chunkSize = size;
  r->prefixHashes = prefix == 1;
  r->chunkHashes.resize(count);
  for (std::uint64_t& h : r->chunkHashes)
    if (!line.Next(16, &h)) return false;
  // The last prefix is the whole new content's hash.
  if (r->prefixHashes && count > 0 && r->chunkHashes.back() != r->newHash) return false;
  return line.End();
}

// "<saved since: 0 or 1> <size> <hash> <time>\n".
bool DecodeSavedSince(std::string_view* text, SaveRecord* r) {
  LineReader line(text);
  std::uint64_t since = 0, size = 0, hash = 0, time = 0;
  if (!line.Next(10, &since) || since > 1 || !line.Next(10, &size) || !line.Next(16, &hash) ||
      !line.Next(10, &time) || !line.End() || time > INT64_MAX)
    return false;
  r->savedSince = since == 1;
  r->savedSize = size;
  r->savedHash = hash;
  r->savedTime = static_cast<std::int64_t>(time);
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

// The text of a record file (no more than a record can hold, plus one byte).
std::string ReadRecordText(int fd) {
  struct stat st = {};
  if (::fstat(fd, &st) != 0) return {};
  std::string text(static_cast<size_t>(std::min<off_t>(std::max<off_t>(st.st_size, 0), kMaxRecordBytes + 1)),
                   '\0');
  size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  text.resize(got);
  return text;
}

// Why a record's text is not one this version reads.
InterruptedSave::VoidReason UnreadableReason(std::string_view text) {
  for (std::string_view head : {kFirstFormHead, kSecondFormHead, kThirdFormHead, kRecordHead})
    if (text.substr(0, head.size()) == head) return InterruptedSave::VoidReason::kDamaged;
  const size_t eol = text.find('\n');
  return text.substr(0, kFormHeadStart.size()) == kFormHeadStart && eol != std::string_view::npos && eol < 80
             ? InterruptedSave::VoidReason::kUnknownForm
             : InterruptedSave::VoidReason::kDamaged;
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

// The folders where the copies of files written in place may lie besides the file's own
// folder (absolute names), looked up once for many records.
std::vector<fs::path> OwnCopyFolders() {
  std::vector<fs::path> folders;
  if (const fs::path copies = StateSubfolder("copies"); !copies.empty())
    folders.emplace_back(AbsoluteName(copies));
  if (const fs::path earlier = EarlierPrivateFolder(); !earlier.empty()) {
    folders.emplace_back(AbsoluteName(earlier));
    folders.emplace_back(AbsoluteName(earlier / "copies"));
  }
  return folders;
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

bool NamesOwnFileIn(const SaveRecord& r, long pid, const std::vector<fs::path>& ownFolders) {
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
  return r.inPlace && std::find(ownFolders.begin(), ownFolders.end(), folder) != ownFolders.end();
}

// One record file as a look through the record folders found it.
struct RecordEntry {
  fs::path path;
  long pid = 0;
  dev_t dev = 0;  // the record file's identity when it was read
  ino_t ino = 0;
  bool readable = false;
  InterruptedSave::VoidReason unreadable = InterruptedSave::VoidReason::kDamaged;
  SaveRecord r;
};

// The records in the record folders, each a regular file of this user named
// "<pid>-XXXXXX", read once (under its lock, unless a save holds it):
// visit(entry, fd, atWork, empty) is called with it open (fd is closed afterwards, which
// lets the lock go); empty: the file holds nothing.
template <typename Visit>
void ForEachRecord(Visit visit) {
  for (const fs::path& folder : RecordFolders()) {
    for (const std::string& name : FolderNames(folder)) {
      const long pid = PidInName(name);
      if (pid == 0) continue;
      RecordEntry entry;
      entry.path = folder / name;
      entry.pid = pid;
      struct stat st = {};
      const int fd = OpenOwnFile(entry.path, &st);
      if (fd < 0) continue;
      entry.dev = st.st_dev;
      entry.ino = st.st_ino;
      const bool atWork = IsSaveAtWork(fd);
      const std::string text = ReadRecordText(fd);
      entry.readable = DecodeSaveRecord(text, &entry.r);
      if (!entry.readable) entry.unreadable = UnreadableReason(text);
      // A record file that holds nothing names nothing: a save that died before it
      // wrote its record (or one at work that has not yet written it).
      if (text.empty()) entry.unreadable = InterruptedSave::VoidReason::kDamaged;
      visit(entry, fd, atWork, text.empty());
      ::close(fd);
    }
  }
}

// Whether the record file is still the one entry was read from and no save holds it: it
// is then held here until fd (returned, else -1) is closed.
int RelockRecord(const RecordEntry& entry) {
  struct stat st = {};
  const int fd = OpenOwnFile(entry.path, &st);
  if (fd < 0) return -1;
  if (st.st_dev != entry.dev || st.st_ino != entry.ino || IsSaveAtWork(fd)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Ends a record found spent: the record goes, with its copy or temporary file when that
// holds nothing the user needs.
void EndRecord(const RecordEntry& entry, bool removeCopy) {
  const int fd = RelockRecord(entry);
  if (fd < 0) return;
  if (removeCopy) RemoveNamedFile(entry.r.copy);
  ::unlink(entry.path.c_str());
  ::close(fd);
}

// Rewrites the record at path (held by the caller) as r: a new file put in its place.
bool RewriteRecord(const fs::path& path, const SaveRecord& r) {
  const std::string text = EncodeSaveRecord(r);
  const fs::path folder = path.parent_path();
  for (int attempt = 0; attempt < 20; ++attempt) {
    // Not a record's name ("<pid>-XXXXXX"), so that no look takes it for one.
    const fs::path fresh = folder / ("new-" + RandomNameSuffix());
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return false;
    const bool written =
        WriteAllBytes(fd, reinterpret_cast<const BYTE*>(text.data()), text.size()) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written || ::rename(fresh.c_str(), path.c_str()) != 0) {
      ::unlink(fresh.c_str());
      return false;
    }
    SyncFolder(folder);
    return true;
  }
  return false;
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
  out += std::to_string(r.chunkSize) + " " + std::to_string(r.chunkHashes.size()) + " " +
         (r.prefixHashes ? "1" : "0");
  for (std::uint64_t h : r.chunkHashes) {
    std::snprintf(line, sizeof line, " %llx", static_cast<unsigned long long>(h));
    out += line;
  }
  std::snprintf(line, sizeof line, "\n%d %llu %llx %lld\n", r.savedSince ? 1 : 0,
                static_cast<unsigned long long>(r.savedSize), static_cast<unsigned long long>(r.savedHash),
                static_cast<long long>(std::max<std::int64_t>(r.savedTime, 0)));
  return out + line;
}

bool DecodeSaveRecord(std::string_view text, SaveRecord* r) {
  *r = SaveRecord();
  if (text.size() > kMaxRecordBytes) return false;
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
  int form = 0;
  if (text.substr(0, kSecondFormHead.size()) == kSecondFormHead) form = 2;
  if (text.substr(0, kThirdFormHead.size()) == kThirdFormHead) form = 3;
  if (text.substr(0, kRecordHead.size()) == kRecordHead) form = 4;
  if (form == 0) return false;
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
  const size_t eol = text.find('\n');
  if (eol == std::string_view::npos) return false;
  const std::string numbers(text.substr(0, eol));
  if (std::sscanf(numbers.c_str(), "%d %d %llu %llu %d %llu %llx %lld %lld %llu %llx", &hadFile, &identified,
                  &dev, &ino, &hashKnown, &oldSize, &oldHash, &oldTime, &oldNsec, &newSize, &newHash) != 11)
    return false;
  text.remove_prefix(eol + 1);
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
  if (form == 2) return true;
  if (!DecodeChunks(&text, form == 4, r)) return false;
  if (form == 4 && !DecodeSavedSince(&text, r)) return false;
  return text.empty();
}

void DescribeNewContent(std::span<const BYTE> bytes, SaveRecord* r) {
  // Up to kMaxChunks pieces of kMinChunk bytes or more, and at least kMinChunks pieces
  // (of a byte or more) however short the content: a file cut off is told from another
  // file of a size between the old and the new one to a piece.
  r->newSize = bytes.size();
  r->chunkSize = std::max<std::uint64_t>(
      (bytes.size() + kMaxChunks - 1) / kMaxChunks,
      std::clamp<std::uint64_t>((bytes.size() + kMinChunks - 1) / kMinChunks, 1, kMinChunk));
  r->prefixHashes = true;
  r->chunkHashes.clear();
  // One pass: the hash at the end of each piece, the last one the whole content's.
  std::uint64_t h = kHashStart;
  for (size_t at = 0; at < bytes.size(); at += r->chunkSize) {
    const size_t n = static_cast<size_t>(std::min<std::uint64_t>(r->chunkSize, bytes.size() - at));
    h = HashOn(h, bytes.data() + at, n);
    r->chunkHashes.push_back(h);
  }
  r->newHash = h;
}

bool NamesOwnFile(const SaveRecord& r, long pid) {
  return NamesOwnFileIn(r, pid, OwnCopyFolders());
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

namespace {

CString ErrorName(int err) {
  return TableText(CString::FromUtf8(std::strerror(err))).Shown();
}

// Why a folder of the program's for records (made when missing) cannot be used: it cannot
// be made, or what stands there is not a folder of the user's own that no one else may
// enter; empty when it is one.
CString SubfolderProblem(const fs::path& folder) {
  const CString shown = CString::FromUtf8(folder.string());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return TableText(u"\"%ls\" cannot be made (%ls)", AsIs(shown), AsIs(ErrorName(errno))).Shown();
  if (IsPrivateFolder(folder.string())) return {};
  const CString shape = DescribeNotPrivate(folder.string());
  return shape.IsEmpty() ? TableText(u"\"%ls\" cannot be looked at", AsIs(shown)).Shown() : shape;
}

}  // namespace

CString GetStateRecordFolderProblem() {
  const CString state = GetStateFolder();
  if (state.IsEmpty()) return GetStateFolderProblem();
  const fs::path folder = fs::path(state.ToUtf8()) / "saves";
  if (CString problem = SubfolderProblem(folder); !problem.IsEmpty()) return problem;
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return TableText(u"\"%ls\" takes no new file (%ls)", AsIs(CString::FromUtf8(folder.string())),
                     AsIs(ErrorName(errno)))
        .Shown();
  return {};
}

CString GetPrivateRecordFolderProblem(int err) {
  if (CString problem = GetPrivateTempFolderProblem(); !problem.IsEmpty()) return problem;
  const fs::path folder = fs::path(GetPrivateTempFolder().ToUtf8()) / "saves";
  if (CString problem = SubfolderProblem(folder); !problem.IsEmpty()) return problem;
  return TableText(u"\"%ls\" takes no new file (%ls)", AsIs(CString::FromUtf8(folder.string())),
                   AsIs(ErrorName(err)))
      .Shown();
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
    // that looks at it first (and finds it empty) holds the lock: this empty file, made
    // here, goes, and another name is tried.
    // A start that found it empty and removed it before the lock was taken here leaves a
    // file without a name: another name too.
    struct stat made = {}, named = {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      if (::fstat(fd, &made) == 0 && ::lstat(path->c_str(), &named) == 0 && made.st_ino == named.st_ino &&
          made.st_dev == named.st_dev)
        return fd;
    } else {
      ::unlink(path->c_str());
    }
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

// ---- Reading the files records name --------------------------------------------------

namespace {

// The blocks in which the old part of a file cut off part way is compared with its copy.
constexpr std::uint64_t kBlock = 4096;
constexpr size_t kReadSize = 64 * 1024;  // a multiple of kBlock

std::uint64_t BlockEnd(std::uint64_t at) {
  return (at / kBlock + 1) * kBlock;
}

// The end of piece i of the record's new content.
std::uint64_t PieceEnd(const SaveRecord& r, std::uint64_t i) {
  return std::min(r.newSize, (i + 1) * r.chunkSize);
}

// A record's new content laid over a file from its start, piece by piece.
struct PieceProbe {
  const SaveRecord* r = nullptr;
  std::uint64_t pieces = 0;  // the pieces the file holds whole from its start
  // Where the file stops holding the new content: the end of the first piece it does not
  // hold whole (the new content's size when it holds them all, or when no pieces are known).
  std::uint64_t from = 0;
  bool done = false;
  std::uint64_t h = kHashStart;  // pieces hashed each on its own: the piece under way
  // The hash of the bytes from `from` to the end of the block there (or the file's end).
  bool partial = false;
  std::uint64_t partialHash = kHashStart;
};

// The hash of the bytes [from, to).
struct RangeProbe {
  std::uint64_t from = 0, to = 0;
  std::uint64_t hash = kHashStart;
};

// A file that records name, opened (not through a link) once and read at most once,
// however many records ask about it: the questions are put first, then Run reads it and
// answers them all. A file larger than kMaxJudgedFileBytes is not read.
class Scan {
 public:
  explicit Scan(const fs::path& path) {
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
  ~Scan() { Close(); }
  Scan(const Scan&) = delete;
  Scan& operator=(const Scan&) = delete;

  std::uint64_t Size() const { return found ? static_cast<std::uint64_t>(st.st_size) : 0; }
  bool Readable() const { return found && Size() <= kMaxJudgedFileBytes; }

  // The questions, before Run.
  void WantHash() { m_wantHash = true; }
  // The whole file's hash when it holds size bytes.
  void WantHashOfSize(std::uint64_t size) { m_wantHash = m_wantHash || size == Size(); }
  void WantBlocks() { m_wantBlocks = true; }
  PieceProbe* AddPieces(const SaveRecord& r, bool partial) {
    PieceProbe& p = m_pieces.emplace_back();
    p.r = &r;
    p.partial = partial;
    return &p;
  }
  RangeProbe* AddRange(std::uint64_t from, std::uint64_t to) {
    RangeProbe& range = m_ranges.emplace_back();
    range.from = from;
    range.to = std::min(to, Size());
    return &range;
  }

  // Reads the file (once; nothing when nothing was asked or it is not readable).
  void Run();

  bool HashKnown() const { return m_hashKnown; }
  // Whether the file holds exactly size bytes of that hash.
  bool Holds(std::uint64_t size, std::uint64_t hash) const {
    return m_hashKnown && Size() == size && m_hash == hash;
  }
  std::uint64_t Hash() const { return m_hash; }
  const std::vector<std::uint64_t>& Blocks() const { return m_blocks; }
  bool BlocksKnown() const { return m_blocksKnown; }

  bool found = false;    // a regular file is there and could be looked at
  bool missing = false;  // nothing is there, in a folder that is there
  struct stat st = {};

 private:
  void Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }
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
  // The pieces of probes that hash each piece on its own, within buf (the bytes at..).
  static void EachPieceOnItsOwn(PieceProbe& p, const BYTE* buf, std::uint64_t at, std::uint64_t end) {
    const SaveRecord& r = *p.r;
    for (std::uint64_t x = at; x < end && !p.done;) {
      const std::uint64_t pieceEnd = PieceEnd(r, p.pieces);
      const std::uint64_t stop = std::min(end, pieceEnd);
      p.h = HashOn(p.h, buf + (x - at), static_cast<size_t>(stop - x));
      x = stop;
      if (x != pieceEnd) break;
      if (p.h != r.chunkHashes[p.pieces]) {
        p.done = true;
        p.from = pieceEnd;
      } else if (++p.pieces == r.chunkHashes.size()) {
        p.done = true;
        p.from = r.newSize;
      }
      p.h = kHashStart;
    }
  }

  int m_fd = -1;
  bool m_ran = false;
  bool m_wantHash = false, m_wantBlocks = false;
  bool m_hashKnown = false, m_blocksKnown = false;
  std::uint64_t m_hash = 0;
  std::vector<std::uint64_t> m_blocks;
  std::deque<PieceProbe> m_pieces;
  std::deque<RangeProbe> m_ranges;
};

void Scan::Run() {
  if (m_ran) return;
  m_ran = true;
  for (PieceProbe& p : m_pieces) {
    if (p.r->chunkSize == 0 || p.r->chunkHashes.empty()) {
      p.done = true;
      p.from = p.r->newSize;
    }
  }
  const bool asked = m_wantHash || m_wantBlocks || !m_pieces.empty() || !m_ranges.empty();
  if (!Readable() || !asked) {
    Close();
    return;
  }
  const std::uint64_t size = Size();
  std::vector<BYTE> buf(kReadSize);
  std::vector<std::pair<std::uint64_t, PieceProbe*>> ends;
  std::uint64_t h = kHashStart;
  bool whole = true;
  for (std::uint64_t at = 0; at < size;) {
    const size_t want = static_cast<size_t>(std::min<std::uint64_t>(buf.size(), size - at));
    if (Read(at, buf.data(), want) != want) {
      whole = false;  // it changed while it was read
      break;
    }
    const std::uint64_t end = at + want;
    // Prefix hashes: the running hash at the ends of the pieces within these bytes.
    ends.clear();
    for (PieceProbe& p : m_pieces) {
      if (p.done || !p.r->prefixHashes) continue;
      for (std::uint64_t i = p.pieces; i < p.r->chunkHashes.size() && PieceEnd(*p.r, i) <= end; ++i)
        ends.emplace_back(PieceEnd(*p.r, i), &p);
    }
    std::stable_sort(ends.begin(), ends.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::uint64_t pos = at;
    for (const auto& [e, p] : ends) {
      h = HashOn(h, buf.data() + (pos - at), static_cast<size_t>(e - pos));
      pos = e;
      if (p->done) continue;
      if (h != p->r->chunkHashes[p->pieces]) {
        p->done = true;
        p->from = e;
      } else if (++p->pieces == p->r->chunkHashes.size()) {
        p->done = true;
        p->from = p->r->newSize;
      }
    }
    h = HashOn(h, buf.data() + (pos - at), static_cast<size_t>(end - pos));
    for (PieceProbe& p : m_pieces)
      if (!p.done && !p.r->prefixHashes) EachPieceOnItsOwn(p, buf.data(), at, end);
    // The ranges hashed on their own, in these bytes.
    const auto hashRange = [&](std::uint64_t from, std::uint64_t to, std::uint64_t* hash) {
      const std::uint64_t a = std::max(from, at), b = std::min(to, end);
      if (a < b) *hash = HashOn(*hash, buf.data() + (a - at), static_cast<size_t>(b - a));
    };
    for (PieceProbe& p : m_pieces)
      if (p.partial && p.done) hashRange(p.from, std::min(BlockEnd(p.from), size), &p.partialHash);
    for (RangeProbe& range : m_ranges) hashRange(range.from, range.to, &range.hash);
    if (m_wantBlocks) {
      for (size_t off = 0; off < want; off += kBlock)
        m_blocks.push_back(HashOn(kHashStart, buf.data() + off, std::min<size_t>(kBlock, want - off)));
    }
    at = end;
    // Nothing more to learn past here.
    if (!m_wantHash && !m_wantBlocks && at < size &&
        std::all_of(m_pieces.begin(), m_pieces.end(),
                    [&](const PieceProbe& p) { return p.done && (!p.partial || BlockEnd(p.from) <= at); }) &&
        std::all_of(m_ranges.begin(), m_ranges.end(), [&](const RangeProbe& r) { return r.to <= at; })) {
      whole = false;
      break;
    }
  }
  // A file that ends inside a piece does not hold it.
  for (PieceProbe& p : m_pieces) {
    if (p.done) continue;
    p.done = true;
    p.from = PieceEnd(*p.r, p.pieces);
  }
  m_hashKnown = whole;
  m_hash = h;
  m_blocksKnown = whole && m_wantBlocks;
  Close();
}

// ---- What saves left ---------------------------------------------------------------------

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

Verdict Offer(InterruptedSave::Kind kind, const SaveRecord& r, const Scan& file, const Scan& copy,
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
  s.savedTime = r.savedTime;
  return v;
}

// One record of a process that is gone, of the file at the path looked at, while it is
// judged: what it asks of its file (read first) and of its other file (read after).
struct Candidate {
  RecordEntry* entry = nullptr;
  Scan* file = nullptr;
  Scan* copy = nullptr;
  PieceProbe* filePieces = nullptr;  // in place, a file that may be cut off part way
  PieceProbe* copyPieces = nullptr;  // a replacement's temporary file shorter than the new content
  RangeProbe* copyPartial = nullptr;
};

// Whether the file may be the record's file written in place and cut off part way: its
// size between the old and the larger of both.
bool MayBeTorn(const SaveRecord& r, const Scan& file) {
  return r.inPlace && r.oldHashKnown && file.Readable() && file.Size() >= r.oldSize &&
         file.Size() <= std::max(r.oldSize, r.newSize);
}

// What the record asks of its file, before the file is read.
void AskOfFile(Candidate& c) {
  const SaveRecord& r = c.entry->r;
  Scan& file = *c.file;
  if (r.oldHashKnown) file.WantHashOfSize(r.oldSize);
  file.WantHashOfSize(r.newSize);
  if (r.savedSince) file.WantHashOfSize(r.savedSize);
  if (MayBeTorn(r, file)) {
    c.filePieces = file.AddPieces(r, true);
    if (file.Size() == r.oldSize) file.WantBlocks();
  }
}

// Whether the file is spent for the record whatever its other file holds.
bool SpentByFile(const SaveRecord& r, const Scan& file) {
  return r.inPlace && ((r.oldHashKnown && file.Holds(r.oldSize, r.oldHash)) ||
                       (!r.savedSince && file.Holds(r.newSize, r.newHash)));
}

// What the record asks of its other file, once its file was read.
void AskOfCopy(Candidate& c) {
  const SaveRecord& r = c.entry->r;
  Scan& copy = *c.copy;
  if (!r.inPlace) {
    copy.WantHashOfSize(r.newSize);
    if (copy.Readable() && r.chunkSize > 0 && copy.Size() < r.newSize)
      c.copyPieces = copy.AddPieces(r, false);
    return;
  }
  if (SpentByFile(r, *c.file) || !r.oldHashKnown) return;
  copy.WantHashOfSize(r.oldSize);
  const std::uint64_t size = c.file->Size();
  if (c.filePieces && c.filePieces->from < size && size == r.oldSize && copy.Size() == r.oldSize) {
    copy.WantBlocks();
    c.copyPartial = copy.AddRange(c.filePieces->from, std::min(BlockEnd(c.filePieces->from), size));
  }
}

// A file written in place and cut off part way: from its start the new content (its
// pieces whole, but for the one where it stopped), after that the old content at the same
// offsets (the copy's, which holds the old content), its size between the old and the
// larger of both.
bool IsTorn(const Candidate& c) {
  const SaveRecord& r = c.entry->r;
  const Scan& file = *c.file;
  const Scan& copy = *c.copy;
  if (!c.filePieces || !MayBeTorn(r, file)) return false;
  const std::uint64_t size = file.Size();
  const std::uint64_t from = c.filePieces->from;
  if (from >= size) return true;
  if (size != r.oldSize || copy.Size() != size || !c.copyPartial || !file.BlocksKnown() ||
      !copy.BlocksKnown())
    return false;
  if (c.copyPartial->hash != c.filePieces->partialHash) return false;
  const std::vector<std::uint64_t>& a = file.Blocks();
  const std::vector<std::uint64_t>& b = copy.Blocks();
  if (a.size() != b.size()) return false;
  const size_t first = static_cast<size_t>((from + kBlock - 1) / kBlock);
  return std::equal(a.begin() + static_cast<std::ptrdiff_t>(first), a.end(),
                    b.begin() + static_cast<std::ptrdiff_t>(first));
}

// A save written in place: positive evidence that nothing needs the copy is a file at
// the recorded path that holds exactly the old content, or (while no later save of the
// file completed) exactly the new content. Only a file there cut off as the save would
// have left it is offered its old content back.
Verdict JudgeInPlace(const Candidate& c) {
  const SaveRecord& r = c.entry->r;
  const Scan& file = *c.file;
  const Scan& copy = *c.copy;
  if (SpentByFile(r, file)) return Spent(true);
  if (copy.missing) return Spent(false);  // nothing is left that the record could keep
  if (!r.oldHashKnown || !copy.Holds(r.oldSize, r.oldHash)) return {};
  const std::int64_t copyTime = r.identified ? r.oldTime : copy.st.st_mtime;
  // Saved since: the file is newer than the content kept; only the question whether to
  // keep that content stays.
  if (r.savedSince && file.Holds(r.savedSize, r.savedHash))
    return Offer(InterruptedSave::Kind::kSavedSince, r, file, copy, copyTime);
  // Not there as the save left it (moved, replaced, its folder or drive missing, another
  // content): the copy is kept until the file is back or the user decides.
  const bool torn = file.found && !file.Holds(r.newSize, r.newHash) && IsTorn(c);
  return Offer(torn ? InterruptedSave::Kind::kTorn : InterruptedSave::Kind::kKept, r, file, copy, copyTime);
}

// Whether a replacement's temporary file holds only the start of its new content.
bool IsStartOfNew(const Candidate& c) {
  const SaveRecord& r = c.entry->r;
  const Scan& tmp = *c.copy;
  return c.copyPieces && tmp.Readable() && r.chunkSize > 0 && tmp.Size() < r.newSize &&
         c.copyPieces->pieces == tmp.Size() / r.chunkSize;
}

// A save that replaces the file by a complete new one: the file is untouched until the
// rename, so the start of a new content that never took the file's place holds nothing
// the user needs. A complete one is offered only for a file at the recorded path that
// holds what it held when the save began (or is still not there).
Verdict JudgeReplacement(const Candidate& c) {
  const SaveRecord& r = c.entry->r;
  const Scan& tmp = *c.copy;
  const Scan& file = *c.file;
  if (tmp.missing) return Spent(false);  // it took the file's place, or is gone
  if (!tmp.found) return {};
  if (!tmp.Holds(r.newSize, r.newHash)) return IsStartOfNew(c) ? Spent(true) : Verdict();
  if (file.Holds(r.newSize, r.newHash)) return Spent(true);
  if (r.savedSince && file.Holds(r.savedSize, r.savedHash))
    return Offer(InterruptedSave::Kind::kSavedSince, r, file, tmp, tmp.st.st_mtime);
  const bool asBefore = r.hadFile ? r.oldHashKnown && file.Holds(r.oldSize, r.oldHash) : file.missing;
  return Offer(asBefore ? InterruptedSave::Kind::kUnfinished : InterruptedSave::Kind::kKept, r, file, tmp,
               tmp.st.st_mtime);
}

// Judges the records: each file they name read once (first the files, then the other
// files, which some questions ask about in the light of their file).
std::vector<Verdict> Judge(std::vector<RecordEntry*>& records) {
  std::vector<Candidate> candidates(records.size());
  std::deque<Scan> scans;
  std::map<std::string, std::vector<Candidate*>> byFile, byCopy;
  for (size_t i = 0; i < records.size(); ++i) {
    candidates[i].entry = records[i];
    byFile[records[i]->r.target].push_back(&candidates[i]);
  }
  // Each file once, with the questions of every record that names it.
  const auto readEach = [&](std::map<std::string, std::vector<Candidate*>>& groups, Scan* Candidate::*slot,
                            void (*ask)(Candidate&)) {
    for (auto& [path, group] : groups) {
      Scan& scan = scans.emplace_back(path);
      for (Candidate* c : group) {
        c->*slot = &scan;
        ask(*c);
      }
      scan.Run();
    }
  };
  readEach(byFile, &Candidate::file, AskOfFile);
  for (Candidate& c : candidates) byCopy[c.entry->r.copy].push_back(&c);
  readEach(byCopy, &Candidate::copy, AskOfCopy);
  std::vector<Verdict> verdicts;
  verdicts.reserve(candidates.size());
  for (const Candidate& c : candidates) {
    verdicts.push_back(c.entry->r.inPlace ? JudgeInPlace(c) : JudgeReplacement(c));
    verdicts.back().save.record = c.entry->path;
  }
  return verdicts;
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
  ForEachRecord([&](const RecordEntry& e, int, bool, bool) {
    if (e.readable) copies.insert(e.r.copy);
  });
  return copies;
}

// Acts on the verdicts: spent records go (with tidy), offers are found.
void Settle(std::vector<RecordEntry*>& records, bool tidy, std::vector<InterruptedSave>* found) {
  const std::vector<Verdict> verdicts = Judge(records);
  for (size_t i = 0; i < verdicts.size(); ++i) {
    if (verdicts[i].outcome == Outcome::kSpent && tidy) {
      EndRecord(*records[i], verdicts[i].removeCopy);
    } else if (verdicts[i].outcome == Outcome::kOffer) {
      found->push_back(verdicts[i].save);
    }
  }
}

}  // namespace

// ---- After a save ------------------------------------------------------------------------

void DropRecordsOf(const fs::path& path, const CompletedSave& saved) {
  std::vector<fs::path> own;
  bool ownKnown = false;
  ForEachRecord([&](const RecordEntry& e, int fd, bool atWork, bool) {
    if (atWork || !e.readable) return;
    const SaveRecord& r = e.r;
    if (!ownKnown) own = OwnCopyFolders();
    ownKnown = true;
    // Only a record of the program's own, of the file at this path; identity alone
    // (numbers another file or drive may have) never says it is the same file.
    if (!NamesOwnFileIn(r, e.pid, own) || !IsSameFile(r.target, path)) return;
    const auto before = [&](std::uint64_t size, std::uint64_t hash) {
      return saved.priorKnown && saved.priorSize == size && saved.priorHash == hash;
    };
    const auto now = [&](std::uint64_t size, std::uint64_t hash) {
      return saved.size == size && saved.hash == hash;
    };
    Scan copy(r.copy);
    bool end = copy.missing;  // nothing is left that the record could keep
    if (!end && r.inPlace) {
      // The file held that save's old content (a copy holds nothing more), or its complete
      // new content while no question was pending: the record was spent before this save.
      end =
          (r.oldHashKnown && before(r.oldSize, r.oldHash)) || (!r.savedSince && before(r.newSize, r.newHash));
      if (!end && r.oldHashKnown && now(r.oldSize, r.oldHash)) {
        copy.WantHashOfSize(r.oldSize);
        copy.Run();
        end = copy.Holds(r.oldSize, r.oldHash);  // the file holds what the copy keeps
      }
    } else if (!end && copy.found) {
      copy.WantHashOfSize(r.newSize);
      PieceProbe* start =
          copy.Readable() && r.chunkSize > 0 && copy.Size() < r.newSize ? copy.AddPieces(r, false) : nullptr;
      copy.Run();
      if (copy.Holds(r.newSize, r.newHash))
        end = before(r.newSize, r.newHash) || now(r.newSize, r.newHash);
      else
        end = start && start->pieces == copy.Size() / r.chunkSize;  // only the start of it
    }
    (void)fd;
    if (end) {
      RemoveNamedFile(r.copy);
      ::unlink(e.path.c_str());
      return;
    }
    // The kept content stays; the file was saved since.
    SaveRecord marked = r;
    marked.savedSince = true;
    marked.savedSize = saved.size;
    marked.savedHash = saved.hash;
    marked.savedTime = saved.time;
    (void)RewriteRecord(e.path, marked);
  });
}

std::vector<InterruptedSave> FindInterruptedSaves(const fs::path* target, SaveTidying tidying) {
  const bool tidy = tidying == SaveTidying::kTidy;
  std::vector<InterruptedSave> found;
  std::set<std::string> named;
  struct stat targetSt = {};
  const bool targetThere = target && ::stat(target->c_str(), &targetSt) == 0;
  const std::vector<fs::path> own = OwnCopyFolders();
  std::deque<RecordEntry> entries;
  std::vector<RecordEntry*> judged;
  ForEachRecord([&](const RecordEntry& e, int, bool atWork, bool empty) {
    if (e.readable) named.insert(e.r.copy);
    if (atWork) return;
    if (empty) {
      // Held here: no save writes it any more, and it names nothing.
      if (tidy) ::unlink(e.path.c_str());
      return;
    }
    if (!e.readable || !NamesOwnFileIn(e.r, e.pid, own)) {
      // Not one this version reads, or not one the program wrote for such a save: never
      // acted on, named at the start.
      if (!target) {
        InterruptedSave save;
        save.kind = InterruptedSave::Kind::kVoid;
        save.voidReason = e.readable ? InterruptedSave::VoidReason::kForeign : e.unreadable;
        save.target = e.r.target;
        save.copy = e.r.copy;
        save.record = e.path;
        found.push_back(save);
      }
      return;
    }
    const SaveRecord& r = e.r;
    if (target && !IsSameFile(r.target, *target)) {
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
        save.record = e.path;
        found.push_back(save);
      }
      return;
    }
    judged.push_back(&entries.emplace_back(e));
  });
  Settle(judged, tidy, &found);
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

bool JudgeInterruptedSaveAgain(const InterruptedSave& save, InterruptedSave* now) {
  if (save.record.empty()) {
    *now = save;
    return true;
  }
  RecordEntry entry;
  bool there = false;
  {
    entry.path = save.record;
    entry.pid = PidInName(save.record.filename().string());
    struct stat st = {};
    const int fd = OpenOwnFile(entry.path, &st);
    if (fd < 0) return false;
    entry.dev = st.st_dev;
    entry.ino = st.st_ino;
    there = !IsSaveAtWork(fd) && DecodeSaveRecord(ReadRecordText(fd), &entry.r);
    ::close(fd);
  }
  if (!there || !NamesOwnFile(entry.r, entry.pid) || save.kind == InterruptedSave::Kind::kMaybeMoved) {
    // What is only named stays as it was found.
    *now = save;
    return there;
  }
  std::vector<RecordEntry*> one = {&entry};
  std::vector<InterruptedSave> found;
  Settle(one, true, &found);
  if (found.empty()) return false;
  *now = found[0];
  return true;
}

bool HashFileContent(const fs::path& path, std::uint64_t size, std::uint64_t* hash) {
  Scan file(path);
  if (!file.Readable() || file.Size() != size) return false;
  file.WantHash();
  file.Run();
  *hash = file.Hash();
  return file.HashKnown();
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
    return TableText(u"Cannot restore: the file that content belongs to is not known.").Shown().ToUtf8();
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
