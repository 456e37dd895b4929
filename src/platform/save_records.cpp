#include "platform/save_records.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#define XXH_STATIC_LINKING_ONLY  // the state of a hash fed piece by piece, on the stack
#include <xxhash.h>
#if defined(__x86_64__) || defined(__i386__)
// The library's variant that picks the widest vector unit of the processor it runs on (AVX2 or
// AVX-512 where there is one) rather than the plain build's SSE2: the same hash, in half the
// instructions or fewer.
#define XXH_DISPATCH_DISABLE_REPLACE
#include <xxh_x86dispatch.h>
#define ZOVUZI_XXH3_DISPATCH 1
#endif

#include "platform/composed_text.h"
#include "platform/file_util.h"
#include "platform/paths.h"
#include "platform/record_work.h"

namespace {

// XXH3 (64 bits) of n bytes, and the same fed piece by piece into state.
XXH64_hash_t Xxh3(const void* p, size_t n) {
#ifdef ZOVUZI_XXH3_DISPATCH
  return XXH3_64bits_dispatch(p, n);
#else
  return XXH3_64bits(p, n);
#endif
}
void Xxh3Update(XXH3_state_t* state, const void* p, size_t n) {
#ifdef ZOVUZI_XXH3_DISPATCH
  (void)XXH3_64bits_update_dispatch(state, p, n);
#else
  (void)XXH3_64bits_update(state, p, n);
#endif
}

// FNV-1a, byte by byte: the hash of the records of the first six forms, which are judged
// with it still.
constexpr std::uint64_t kFnvStart = 0xcbf29ce484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;

std::uint64_t FnvOn(std::uint64_t h, const BYTE* p, size_t n) {
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * kFnvPrime;
  return h;
}

// A hash of either kind fed piece by piece: Digest gives the hash of all that was fed so far
// (as the whole content's would be), and the feeding may go on after it.
class CRunningHash {
 public:
  explicit CRunningHash(RecordHash kind = RecordHash::kContent) : m_kind(kind) {
    if (m_kind == RecordHash::kContent) XXH3_64bits_reset(&m_state);
  }
  void Add(const BYTE* p, size_t n) {
    if (m_kind == RecordHash::kFnv1a)
      m_fnv = FnvOn(m_fnv, p, n);
    else
      Xxh3Update(&m_state, p, n);
  }
  std::uint64_t Digest() const { return m_kind == RecordHash::kFnv1a ? m_fnv : XXH3_64bits_digest(&m_state); }

 private:
  RecordHash m_kind;
  std::uint64_t m_fnv = kFnvStart;
  XXH3_state_t m_state;
};

// The index of a kind of hash in the tables that keep one of each.
size_t Kind(RecordHash kind) {
  return kind == RecordHash::kContent ? 1 : 0;
}
constexpr RecordHash kHashKinds[] = {RecordHash::kFnv1a, RecordHash::kContent};

std::uint64_t HashAs(RecordHash kind, std::span<const BYTE> bytes) {
  return kind == RecordHash::kContent ? HashBytes(bytes) : FnvOn(kFnvStart, bytes.data(), bytes.size());
}

}  // namespace

std::uint64_t HashBytes(std::span<const BYTE> bytes) {
  return Xxh3(bytes.data(), bytes.size());
}

namespace {

namespace fs = std::filesystem;

// The first form named only saves in place, without the file's identity; the second had
// no piece hashes of the new content; the third hashed each piece on its own and knew
// nothing of later saves; the fourth holds no answer of the user's, which the fifth adds
// (in a line of its own at the end); the sixth, for a save in place whose copy lies in the
// private folder of a temporary folder, gives the answer either way and then the file
// system that held that copy. All of them hashed with FNV-1a. The seventh names its hash in
// the line after its head, gives the copy's file system (or "-"), and ends with "kept" where
// the user chose to keep the content: cut off just before that line, it read as a record
// without the answer. The eighth is the seventh with its answer always said ("answer kept" or
// "answer none") and an end line that holds the hash of all the text before it: a record cut
// off anywhere, or with any byte changed, cannot be read (it is kept and named, never acted on).
constexpr std::string_view kFirstFormHead = "zovuzi in-place save 1\n";
constexpr std::string_view kSecondFormHead = "zovuzi save 2\n";
constexpr std::string_view kThirdFormHead = "zovuzi save 3\n";
constexpr std::string_view kFourthFormHead = "zovuzi save 4\n";
constexpr std::string_view kFifthFormHead = "zovuzi save 5\n";
constexpr std::string_view kSixthFormHead = "zovuzi save 6\n";
constexpr std::string_view kSeventhFormHead = "zovuzi save 7\n";
constexpr std::string_view kEighthFormHead = "zovuzi save 8\n";
constexpr std::string_view kContentHashLine = "hash xxh3-64\n";
constexpr std::string_view kHashLineStart = "hash ";
// The seventh form's last line where the user chose to keep the content.
constexpr std::string_view kKeptLine = "kept\n";
// The eighth form's line that says whether a replacement's exchange took another program's file
// from the file's path (SaveRecord::otherTaken), its answer, each said either way, and the start
// of its end line ("end " and the hash of
// the text before it in 16 hexadecimal digits).
constexpr std::string_view kTakenNoneLine = "taken none\n";
constexpr std::string_view kTakenOthersLine = "taken another program's file\n";
constexpr std::string_view kAnswerKeptLine = "answer kept\n";
constexpr std::string_view kAnswerNoneLine = "answer none\n";
constexpr std::string_view kEndLineStart = "end ";
constexpr size_t kEndLineSize = 4 + 16 + 1;
// Records of a form this version does not know begin with this (a later version's).
constexpr std::string_view kFormHeadStart = "zovuzi ";
constexpr size_t kMaxRecordBytes =
    3 * PATH_MAX + 640 + 17 * 128 + 2 + kTakenOthersLine.size() + kAnswerNoneLine.size() + kEndLineSize;
// The new content's pieces: at most this many, of at least kMinChunk bytes unless the
// content is shorter than kMinChunks such pieces (then kMinChunks pieces, or fewer).
constexpr std::uint64_t kMaxChunks = 128;
constexpr std::uint64_t kMinChunk = 256;
constexpr std::uint64_t kMinChunks = 16;

// "<length>\n<name>\n": an absolute name.
bool DecodeName(std::string_view* text, std::string* name) {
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
  return true;
}

bool DecodeNames(std::string_view* text, SaveRecord* r) {
  return DecodeName(text, &r->target) && DecodeName(text, &r->copy);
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
  // The seventh or eighth form with a hash this version does not know: a later version's.
  for (std::string_view head : {kSeventhFormHead, kEighthFormHead}) {
    if (text.substr(0, head.size()) != head) continue;
    const std::string_view hash = text.substr(head.size());
    return hash.substr(0, kHashLineStart.size()) == kHashLineStart &&
                   hash.substr(0, kContentHashLine.size()) != kContentHashLine
               ? InterruptedSave::VoidReason::kUnknownForm
               : InterruptedSave::VoidReason::kDamaged;
  }
  for (std::string_view head :
       {kFirstFormHead, kSecondFormHead, kThirdFormHead, kFourthFormHead, kFifthFormHead, kSixthFormHead})
    if (text.substr(0, head.size()) == head) return InterruptedSave::VoidReason::kDamaged;
  const size_t eol = text.find('\n');
  return text.substr(0, kFormHeadStart.size()) == kFormHeadStart && eol != std::string_view::npos && eol < 80
             ? InterruptedSave::VoidReason::kUnknownForm
             : InterruptedSave::VoidReason::kDamaged;
}

// Removes the other file of a record that names one of the program's own (NamesOwnFile):
// only a regular file of this user, never what a link leads to. 0 when it is gone (or is not a
// regular file: nothing of the program's), else why it stays: kNotOwnFile where its file system
// shows it as another user's (a share mounted for every user), or why its removal failed (errno).
int RemoveNamedFile(const std::string& path) {
  struct stat st = {};
  if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  if (st.st_uid != ::geteuid()) return kNotOwnFile;
  return ::unlink(path.c_str()) == 0 || errno == ENOENT ? 0 : errno;
}

// A folder of the program's in base (its folder in the state folder, or the private folder
// in the temporary folder), created when missing; empty when there is no base, or what
// stands there is not a folder of the user's own.
fs::path ProgramSubfolder(const CString& base, const char* name) {
  if (base.IsEmpty()) return {};
  const fs::path folder = fs::path(base.ToUtf8()) / name;
  return MakePrivateFolder(folder.string()) ? folder : fs::path();
}

fs::path StateSubfolder(const char* name) {
  return ProgramSubfolder(GetStateFolder(), name);
}

fs::path TemporarySubfolder(const char* name) {
  return ProgramSubfolder(GetPrivateTempFolder(), name);
}

// The private folder in the temporary folder ("zovuzi-<uid>"), where earlier versions kept
// their records ("saves") and copies, and where they go for a user without a state folder
// of the user's own; never made here.
fs::path EarlierPrivateFolder() {
  const fs::path folder = PrivateTempFolderPath();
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

// Whether folder is, by its name, the private folder in a temporary folder ("zovuzi-<uid>",
// where earlier versions kept their copies) or its copies folder, in whatever temporary folder:
// $TMPDIR may differ from one start to the next.
fs::path PrivateFolderOf(const fs::path& folder) {
  return folder.filename() == "copies" ? folder.parent_path() : folder;
}
bool NamedAsTemporaryCopyFolder(const fs::path& folder) {
  return PrivateFolderOf(folder).filename() == PrivateTempFolderName();
}

// Whether the copy of a save in place lies in such a folder that is not private now: its
// private folder stands there as another's, one open to others, or something else (or cannot
// be looked at). Told by a look at that folder itself, never into it: nothing there is the
// program's to use any more, and nothing there is read or removed.
bool CopyFolderClosed(const SaveRecord& r) {
  const fs::path folder = fs::path(r.copy).parent_path();
  if (!r.inPlace || !NamedAsTemporaryCopyFolder(folder)) return false;
  struct stat st = {};
  if (::lstat(PrivateFolderOf(folder).c_str(), &st) != 0) return errno != ENOENT;
  return !IsPrivateFolderStatus(st);
}

std::uint64_t FsidOf(const struct statfs& sf) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(sf.f_fsid.__val[0])) << 32 |
         static_cast<std::uint32_t>(sf.f_fsid.__val[1]);
}

// Whether the file system that held the copy of a save in place in a temporary folder (as its
// record describes it) is not where it was now, so that a copy not found there may still be
// on it: nothing is mounted where it was (that folder missing, or on the file system of the
// folder above it), or another file system is, and the one that held the copy keeps what it
// holds while unmounted (a disk, which may come back). The same file system there, or another
// where one in memory only was (which keeps nothing once unmounted), says that the copy is
// gone. The same file system is told by its id where the record holds one: a device number is
// given again to the next file system mounted on that device (a loop device freed, another
// removable disk), so the same number with another id is another file system. Only a record
// without an id is judged by the device. Unknown (records of older forms): taken as there.
bool CopyFileSystemAway(const SaveRecord& r) {
  if (r.copyMount.empty()) return false;
  const fs::path mount(r.copyMount);
  struct stat at = {};
  if (::stat(mount.c_str(), &at) != 0 || !S_ISDIR(at.st_mode)) return true;
  // Nothing mounted there: the folder is one of the file system above it.
  if (IsMountRoot(mount) != 1) return true;
  struct statfs sf = {};
  const bool same = r.copyFsid != 0 && ::statfs(mount.c_str(), &sf) == 0
                        ? FsidOf(sf) == r.copyFsid
                        : static_cast<std::uint64_t>(at.st_dev) == r.copyDev;
  return !same && !r.copyVolatile;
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
  // Copies of files written in place may lie in one of the program's copies folders, or in
  // the private folder of the temporary folder a save had (which may be another now, and
  // may not be private any more: then nothing in it is used, CopyFolderClosed).
  return r.inPlace && (std::find(ownFolders.begin(), ownFolders.end(), folder) != ownFolders.end() ||
                       NamedAsTemporaryCopyFolder(folder));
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
void ForEachRecordIn(const std::vector<fs::path>& folders, Visit visit) {
  for (const fs::path& folder : folders) {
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
      if (entry.readable) ApplyHeldWork(entry.path, &entry.r);
      if (!entry.readable) entry.unreadable = UnreadableReason(text);
      // A record file that holds nothing names nothing: a save that died before it
      // wrote its record (or one at work that has not yet written it).
      if (text.empty()) entry.unreadable = InterruptedSave::VoidReason::kDamaged;
      visit(entry, fd, atWork, text.empty());
      ::close(fd);
    }
  }
}

template <typename Visit>
void ForEachRecord(Visit visit) {
  ForEachRecordIn(RecordFolders(), visit);
}

// Whether the record file at path is still the file open as fd (a rewrite puts a new file
// in its place).
bool StillNamed(const fs::path& path, int fd) {
  struct stat held = {}, named = {};
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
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

// Removes a record (held by the caller) that keeps nothing any more, first (removeCopy: where
// that holds only what the record kept) its copy or temporary file. One that cannot be removed
// keeps the record, which names it: 0, or why it stays (RemoveNamedFile). A record that cannot be
// removed after it names nothing, and goes at the next start.
int EndHeldRecord(const fs::path& record, const std::string& copy, bool removeCopy) {
  if (removeCopy) {
    if (const int err = RemoveNamedFile(copy); err != 0) return err;
  }
  ::unlink(record.c_str());
  return 0;
}

// Ends a record found spent, unless it changed since it was read: 0, or why its other file, and
// with it the record, stays (EndHeldRecord).
int EndRecord(const RecordEntry& entry, bool removeCopy) {
  const int fd = RelockRecord(entry);
  if (fd < 0) return 0;
  const int err = EndHeldRecord(entry.path, entry.r.copy, removeCopy);
  ::close(fd);
  return err;
}

// A record's new text is written into "new-<pid>-XXXXXX" beside it (not a record's name,
// so that no look takes it for one), whose lock its writer holds from the moment it is
// made until it has taken the record's place: a start removes one whose writer is gone
// (TidyRecordLeftovers).
constexpr std::string_view kNewTextPrefix = "new-";
// Such files of the older form "new-XXXXXX" (no process number, no lock) are left alone
// for as long as a rewrite could still be under way.
constexpr time_t kOldNewTextAge = 60 * 60;

// Writes text over the record file that fd (held by the caller) has open, from its start,
// then cuts it there: no block of the file is given back before the text is in, so that
// a full disk takes it. A record cut off by a crash here cannot be read: it is kept and
// named, never acted on. 0, or why it could not be written (errno).
int OverwriteRecord(const fs::path& path, int heldFd, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno;
  struct stat held = {}, st = {};
  int err = 0;
  if (::fstat(heldFd, &held) != 0 || ::fstat(fd, &st) != 0 || held.st_dev != st.st_dev ||
      held.st_ino != st.st_ino) {
    err = ESTALE;  // not the record held
  } else if (!WriteAllBytesAt(fd, reinterpret_cast<const BYTE*>(text.data()), text.size()) ||
             ::ftruncate(fd, static_cast<off_t>(text.size())) != 0 || ::fsync(fd) != 0) {
    err = errno;
  }
  ::close(fd);
  return err;
}

// Rewrites the record at path (open as heldFd and held by the caller) as r: a new file put
// in its place; where none can be made or put there (a full disk, a folder that takes no
// new file) the record's own file is written over. 0, or why neither could be done (errno).
int RewriteRecord(const fs::path& path, int heldFd, const SaveRecord& r) {
  const std::string text = EncodeSaveRecord(r);
  const fs::path folder = path.parent_path();
  const std::string prefix = std::string(kNewTextPrefix) + std::to_string(::getpid()) + "-";
  int err = EEXIST;
  for (int attempt = 0; attempt < 20; ++attempt) {
    const fs::path fresh = folder / (prefix + RandomNameSuffix());
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      err = errno;
      if (err == EEXIST) continue;
      break;
    }
    // Held until it has taken the record's place. One that a start took first (and
    // removes) leaves the name to it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !StillNamed(fresh, fd)) {
      ::close(fd);
      err = EEXIST;
      continue;
    }
    bool done =
        WriteAllBytes(fd, reinterpret_cast<const BYTE*>(text.data()), text.size()) && ::fsync(fd) == 0;
    if (done && ::rename(fresh.c_str(), path.c_str()) != 0) done = false;
    if (!done) {
      err = errno;
      ::unlink(fresh.c_str());
    }
    ::close(fd);
    if (done) {
      SyncFolder(folder);
      return 0;
    }
    break;
  }
  return OverwriteRecord(path, heldFd, text) == 0 ? 0 : err;
}

// Removes what rewrites of records left in folder when they died before their new text
// took the record's place: "new-<pid>-XXXXXX" whose writer is gone (no process of that
// number, and no one holds its lock), and the older form "new-XXXXXX" an hour old that no
// one holds. Only regular files of this user.
void TidyRecordLeftovers(const fs::path& folder) {
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return;
  const time_t now = ::time(nullptr);
  for (const std::string& name : FolderEntries(dirFd)) {
    if (name.compare(0, kNewTextPrefix.size(), kNewTextPrefix) != 0) continue;
    const std::string_view rest = std::string_view(name).substr(kNewTextPrefix.size());
    const long pid = PidInName(rest);
    const bool olderForm = rest.size() == 6 && std::all_of(rest.begin(), rest.end(), [](char c) {
                             return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
                           });
    if (pid == 0 && !olderForm) continue;
    const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) continue;
    struct stat st = {}, again = {};
    bool left = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
    if (left)
      left = pid != 0 ? IsLeftBehind(fd, pid)
                      : now - st.st_mtime > kOldNewTextAge && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (left && ::fstatat(dirFd, name.c_str(), &again, AT_SYMLINK_NOFOLLOW) == 0 &&
        again.st_dev == st.st_dev && again.st_ino == st.st_ino)
      ::unlinkat(dirFd, name.c_str(), 0);
    ::close(fd);
  }
  ::close(dirFd);
}

}  // namespace

namespace {

// The text of record r in form 4 to 8 (EncodeSaveRecord picks the form).
std::string EncodeForm(const SaveRecord& r, int form) {
  const bool named = form >= 7;  // its hash named, its copy's file system said either way
  std::string out(form == 8   ? kEighthFormHead
                  : form == 7 ? kSeventhFormHead
                  : form == 6 ? kSixthFormHead
                  : form == 5 ? kFifthFormHead
                              : kFourthFormHead);
  if (named) out += kContentHashLine;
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
  out += line;
  const auto copyFileSystem = [&] {
    out += std::to_string(r.copyMount.size()) + "\n" + r.copyMount + "\n";
    std::snprintf(line, sizeof line, "%llu %llx %d\n", static_cast<unsigned long long>(r.copyDev),
                  static_cast<unsigned long long>(r.copyFsid), r.copyVolatile ? 1 : 0);
    out += line;
  };
  if (named) {
    // The copy's file system ("-": none).
    if (r.copyMount.empty())
      out += "-\n";
    else
      copyFileSystem();
    if (form == 7) {
      // The answer, only where it keeps.
      if (r.kept) out += kKeptLine;
    } else {
      // What the exchange took, and the answer, either way; then the hash of all of it: no cut
      // and no changed byte turns a record that keeps its content into one that does not.
      out += r.otherTaken ? kTakenOthersLine : kTakenNoneLine;
      out += r.kept ? kAnswerKeptLine : kAnswerNoneLine;
      std::snprintf(line, sizeof line, "%016llx\n",
                    static_cast<unsigned long long>(
                        HashBytes(std::span(reinterpret_cast<const BYTE*>(out.data()), out.size()))));
      out += kEndLineStart;
      out += line;
    }
  } else if (form == 6) {
    out += r.kept ? "1\n" : "0\n";
    copyFileSystem();
  } else if (form == 5) {
    out += "1\n";
  }
  return out;
}

// The form record r is written in: a record of the program's hash in the eighth (one read from a
// record of the seventh form stays in it until it holds the user's answer to keep its content);
// one of an earlier form in its own form, the fourth, unless it holds the user's answer (the
// fifth) or the file system of a copy in a temporary folder (the sixth).
int FormOf(const SaveRecord& r) {
  if (r.hash == RecordHash::kContent) return r.seventhForm && !r.kept && !r.otherTaken ? 7 : 8;
  if (!r.copyMount.empty()) return 6;
  return r.kept ? 5 : 4;
}

}  // namespace

std::string EncodeSaveRecord(const SaveRecord& r) {
  return EncodeForm(r, FormOf(r));
}

bool DecodeSaveRecord(std::string_view text, SaveRecord* r) {
  *r = SaveRecord();
  const std::string_view whole = text;
  if (text.size() > kMaxRecordBytes) return false;
  if (text.substr(0, kFirstFormHead.size()) == kFirstFormHead) {
    text.remove_prefix(kFirstFormHead.size());
    if (!DecodeNames(&text, r)) return false;
    unsigned long long v[4] = {};
    const std::string rest(text);
    if (std::sscanf(rest.c_str(), "%llu %llx %llu %llx", &v[0], &v[1], &v[2], &v[3]) != 4) return false;
    r->hash = RecordHash::kFnv1a;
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
  if (text.substr(0, kFourthFormHead.size()) == kFourthFormHead) form = 4;
  if (text.substr(0, kFifthFormHead.size()) == kFifthFormHead) form = 5;
  if (text.substr(0, kSixthFormHead.size()) == kSixthFormHead) form = 6;
  if (text.substr(0, kSeventhFormHead.size()) == kSeventhFormHead) form = 7;
  if (text.substr(0, kEighthFormHead.size()) == kEighthFormHead) form = 8;
  if (form == 0) return false;
  if (form == 8) {
    // Its last line holds the hash of all the text before it: cut off or changed, it is damaged.
    if (text.size() < kEighthFormHead.size() + kEndLineSize || text.back() != '\n') return false;
    const std::string_view body = text.substr(0, text.size() - kEndLineSize);
    std::string_view end = text.substr(body.size());
    if (end.substr(0, kEndLineStart.size()) != kEndLineStart) return false;
    end.remove_prefix(kEndLineStart.size());
    LineReader line(&end);
    std::uint64_t sum = 0;
    if (!line.Next(16, &sum) || !line.End() || !end.empty() ||
        sum != HashBytes(std::span(reinterpret_cast<const BYTE*>(body.data()), body.size())))
      return false;
    text = body;
  }
  text.remove_prefix(kFourthFormHead.size());
  r->hash = RecordHash::kFnv1a;
  r->seventhForm = form == 7;
  if (form >= 7) {
    // Its hash named: the one this version makes.
    if (text.substr(0, kContentHashLine.size()) != kContentHashLine) return false;
    text.remove_prefix(kContentHashLine.size());
    r->hash = RecordHash::kContent;
  }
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
  if (!DecodeChunks(&text, form >= 4, r)) return false;
  if (form >= 4 && !DecodeSavedSince(&text, r)) return false;
  if (form == 5 || form == 6) {
    // The user's answer: 1 keeps the content.
    LineReader line(&text);
    std::uint64_t kept = 0;
    if (!line.Next(10, &kept) || kept > 1 || !line.End()) return false;
    r->kept = kept == 1;
  }
  if (form >= 7 && text.substr(0, 2) == "-\n") {
    // No copy in a temporary folder.
    text.remove_prefix(2);
  } else if (form >= 6) {
    // The file system of a copy in a temporary folder: where it was mounted (the copy's
    // folder or one above it), its device, its id and whether it lives in memory only.
    LineReader line(&text);
    std::uint64_t isVolatile = 0;
    if (!r->inPlace || !DecodeName(&text, &r->copyMount) || !line.Next(10, &r->copyDev) ||
        !line.Next(16, &r->copyFsid) || !line.Next(10, &isVolatile) || isVolatile > 1 || !line.End())
      return false;
    r->copyVolatile = isVolatile == 1;
    const fs::path mount(r->copyMount);
    const fs::path inside = fs::path(r->copy).parent_path().lexically_relative(mount);
    if (mount.lexically_normal() != mount || inside.empty() || *inside.begin() == "..") return false;
  }
  if (form == 7 && text == kKeptLine) {
    r->kept = true;
    text.remove_prefix(kKeptLine.size());
  }
  // No hash guards the answer of these forms: a seventh without its last line may have been cut off
  // just before it, a sixth's "0" may be a "1" with a byte changed.
  r->answerUnknown = (form == 6 || form == 7) && !r->kept;
  if (form == 8) {
    // What a replacement's exchange took, and the answer, said either way.
    r->otherTaken = text.substr(0, kTakenOthersLine.size()) == kTakenOthersLine;
    if (r->otherTaken && r->inPlace) return false;
    const std::string_view taken = r->otherTaken ? kTakenOthersLine : kTakenNoneLine;
    if (text.substr(0, taken.size()) != taken) return false;
    text.remove_prefix(taken.size());
    r->kept = text == kAnswerKeptLine;
    if (!r->kept && text != kAnswerNoneLine) return false;
    text = {};
  }
  if (!text.empty()) return false;
  // A record of the forms this version writes is read only as this version writes it: any
  // other text of them (an answer of the fifth form that does not keep, a number written
  // another way) is damaged, never acted on.
  return form < 4 || EncodeForm(*r, form) == whole;
}

void DescribeCopyFileSystem(const fs::path& folder, SaveRecord* r) {
  std::string name = AbsoluteName(folder);
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  struct stat st = {};
  struct statfs sf = {};
  if (::stat(name.c_str(), &st) != 0 || ::statfs(name.c_str(), &sf) != 0) return;
  // Where that file system is mounted: this folder or the nearest one above it that is the root of a
  // mount.
  const std::string mount = MountPointOf(name);
  if (mount.empty()) return;
  r->copyMount = mount;
  r->copyDev = static_cast<std::uint64_t>(st.st_dev);
  r->copyFsid = FsidOf(sf);
  r->copyVolatile = sf.f_type == TMPFS_MAGIC || sf.f_type == RAMFS_MAGIC;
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
  CRunningHash h(r->hash);
  for (size_t at = 0; at < bytes.size(); at += r->chunkSize) {
    const size_t n = static_cast<size_t>(std::min<std::uint64_t>(r->chunkSize, bytes.size() - at));
    h.Add(bytes.data() + at, n);
    r->chunkHashes.push_back(h.Digest());
  }
  r->newHash = h.Digest();
}

bool NamesOwnFile(const SaveRecord& r, long pid) {
  return NamesOwnFileIn(r, pid, OwnCopyFolders());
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

CComposedText GetStateRecordFolderProblem() {
  const CString state = GetStateFolder();
  if (state.IsEmpty()) return GetStateFolderProblem();
  const fs::path folder = fs::path(state.ToUtf8()) / "saves";
  if (CComposedText problem = PrivateFolderProblem(folder.string()); !problem.IsEmpty()) return problem;
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    const int err = errno;
    return TableText(u"\"%ls\" takes no new file (%ls)", ShownFileName(folder), ErrorName(err));
  }
  return {};
}

CComposedText GetPrivateRecordFolderProblem(int err) {
  if (CComposedText problem = GetPrivateTempFolderProblem(); !problem.IsEmpty()) return problem;
  const fs::path folder = fs::path(GetPrivateTempFolder().ToUtf8()) / "saves";
  if (CComposedText problem = PrivateFolderProblem(folder.string()); !problem.IsEmpty()) return problem;
  return TableText(u"\"%ls\" takes no new file (%ls)", ShownFileName(folder), ErrorName(err));
}

bool IsStateRecordFolderReadOnly(fs::path* folder, int* err) {
  const std::string program = StateFolderPath();
  if (program.empty()) return false;
  // The records folder, else the nearest folder above it that is there, up to the state
  // folder: a folder of the user's own (the program's, one that no one else may enter) that
  // takes no new file.
  const fs::path state = fs::path(program).parent_path();
  for (const fs::path& at : {fs::path(program) / "saves", fs::path(program), state}) {
    struct stat st = {};
    if (::lstat(at.c_str(), &st) != 0) {
      if (errno == ENOENT) continue;
      return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & S_IWOTH) != 0 ||
        (at != state && !IsPrivateFolder(at.string())) || ::access(at.c_str(), W_OK | X_OK) == 0)
      return false;
    *folder = at;
    *err = errno;
    return true;
  }
  return false;
}

CopyFolder GetCopyFolder(CopyPlace place) {
  CopyFolder copies;
  const CString base = place == CopyPlace::kState ? GetStateFolder() : GetPrivateTempFolder();
  if (base.IsEmpty()) {
    copies.problem = place == CopyPlace::kState ? GetStateFolderProblem() : GetPrivateTempFolderProblem();
    return copies;
  }
  copies.folder = ProgramSubfolder(base, "copies");
  if (copies.folder.empty())
    copies.problem = PrivateFolderProblem((fs::path(base.ToUtf8()) / "copies").string());
  return copies;
}

bool IsSaveAtWork(int fd) {
  return ::flock(fd, LOCK_EX | LOCK_NB) != 0;
}

CComposedText RemovalErrorName(int err) {
  return err == kNotOwnFile ? TableText(u"its file system shows it as another user's") : ErrorName(err);
}

CComposedText RecordErrorName(int err) {
  return err == kHeldByAnotherProcess ? TableText(u"another start of the editor held it") : ErrorName(err);
}

RecordHold OpenRecord(const fs::path& path, int* fd) {
  for (int attempt = 0;; ++attempt) {
    struct stat st = {};
    *fd = OpenOwnFile(path, &st);
    if (*fd < 0) return RecordHold::kGone;
    if (IsSaveAtWork(*fd)) return RecordHold::kBusy;
    if (StillNamed(path, *fd)) return RecordHold::kHeld;
    // Rewritten over and over: another process is at it (its last text is open).
    if (attempt == 100) return RecordHold::kBusy;
    ::close(*fd);
  }
}

bool ReadRecord(int fd, SaveRecord* r) {
  return DecodeSaveRecord(ReadRecordText(fd), r);
}

const std::vector<fs::path>& OwnCopyFolderList::Get() {
  if (!m_known) m_folders = OwnCopyFolders();
  m_known = true;
  return m_folders;
}

std::optional<SaveRecord> RecordOfFile(const fs::path& path, int fd, const fs::path& file,
                                       OwnCopyFolderList* own) {
  SaveRecord r;
  if (!ReadRecord(fd, &r)) return std::nullopt;
  ApplyHeldAnswer(path, &r);
  // Identity alone (numbers another file or drive may have) never says it is the same file.
  if (!NamesOwnFileIn(r, PidInName(path.filename().string()), own->Get()) || !IsSameFile(r.target, file))
    return std::nullopt;
  return r;
}

int WriteAnswer(const fs::path& record, int fd, SaveRecord r) {
  r.kept = true;
  return RewriteRecord(record, fd, r);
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
  const std::string text = EncodeSaveRecord(record);
  m_replace = !record.inPlace;
  m_copy = record.copy;
  m_hash = record.hash;
  m_newSize = record.newSize;
  m_newHash = record.newHash;
  const auto put = [&] {
    return ::ftruncate(m_fd, 0) == 0 &&
           WriteAllBytesAt(m_fd, reinterpret_cast<const BYTE*>(text.data()), text.size()) &&
           ::fsync(m_fd) == 0;
  };
  int err = EACCES;
  if (m_fd >= 0) {
    if (put()) return true;
    err = errno;
    Remove();
    errno = err;
    return false;
  }
  // A new record: in the state folder's, else (none of the user's own, one that takes no
  // new file, or none that holds the record: a full disk) in the private folder in the
  // temporary folder.
  for (int place = 0; place < 2; ++place) {
    const fs::path folder = place == 0 ? StateSubfolder("saves") : TemporarySubfolder("saves");
    if (folder.empty()) {
      if (place == 0) m_stateRefusal = GetStateRecordFolderProblem();
      continue;
    }
    m_fd = MakeRecordFile(folder, &m_path);
    if (m_fd >= 0 && put()) {
      SyncFolder(folder);
      m_temporary = place == 1;
      return true;
    }
    err = errno;
    if (place == 0) m_stateRefusal = TableText(u"in \"%ls\": %ls", ShownFileName(folder), ErrorName(err));
    Remove();
  }
  errno = err;
  return false;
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

namespace {

// The records of this program's own refused replacements (CSaveRecordFile::KeepRefused): the
// record's name, the temporary file it names and the content that file was written to hold.
struct OwnRefusal {
  std::string record, copy;
  RecordHash hash = RecordHash::kContent;
  std::uint64_t size = 0, contentHash = 0;
};
std::mutex g_ownRefusalsMutex;
std::vector<OwnRefusal> g_ownRefusals;

// Whether the record read as r from the record file at path is one of this program's refused
// replacements, as it wrote it.
bool IsOwnRefusal(const fs::path& record, const SaveRecord& r) {
  const std::lock_guard<std::mutex> lock(g_ownRefusalsMutex);
  return std::any_of(g_ownRefusals.begin(), g_ownRefusals.end(), [&](const OwnRefusal& o) {
    return !r.inPlace && o.record == record.filename().string() && o.copy == r.copy && o.hash == r.hash &&
           o.size == r.newSize && o.contentHash == r.newHash;
  });
}

void ForgetOwnRefusal(const fs::path& record) {
  const std::lock_guard<std::mutex> lock(g_ownRefusalsMutex);
  std::erase_if(g_ownRefusals, [&](const OwnRefusal& o) { return o.record == record.filename().string(); });
}

}  // namespace

void CSaveRecordFile::KeepRefused() {
  if (m_fd >= 0 && m_replace) {
    const std::lock_guard<std::mutex> lock(g_ownRefusalsMutex);
    g_ownRefusals.push_back({m_path.filename().string(), m_copy, m_hash, m_newSize, m_newHash});
  }
  Keep();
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
  // Pieces hashed each on its own (records of the third form): the piece under way.
  std::uint64_t h = kFnvStart;
  // The hash of the bytes from `from` to the end of the block there (or the file's end).
  bool partial = false;
  CRunningHash partialHash;
};

// The hash of the bytes [from, to).
struct RangeProbe {
  std::uint64_t from = 0, to = 0;
  CRunningHash hash;
};

// A file that records name, opened (not through a link) once and read at most once,
// however many records ask about it: the questions are put first, then Run reads it and
// answers them all. A file larger than kMaxJudgedFileBytes is not read.
class Scan {
 public:
  // Nothing looked at: no file found.
  Scan() = default;
  explicit Scan(const fs::path& path) {
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (m_fd < 0) {
      other = errno == ELOOP || errno == ENXIO;  // a link, a socket
      absent = errno == ENOENT;
      if (!other && !absent && errno != ENOTDIR) unreadable = errno;
      struct stat folder = {};
      missing = errno == ENOENT &&
                ::stat(path.parent_path().empty() ? "." : path.parent_path().c_str(), &folder) == 0 &&
                S_ISDIR(folder.st_mode);
      return;
    }
    found = ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode);
    other = !found && st.st_mode != 0;
  }
  ~Scan() { Close(); }
  Scan(const Scan&) = delete;
  Scan& operator=(const Scan&) = delete;

  std::uint64_t Size() const { return found ? static_cast<std::uint64_t>(st.st_size) : 0; }
  bool Readable() const { return found && Size() <= kMaxJudgedFileBytes; }

  // The questions, before Run.
  // The whole file's hash (HashBytes).
  void WantHash() { m_wantHash[Kind(RecordHash::kContent)] = true; }
  // The whole file's hash of that kind when it holds size bytes.
  void WantHashOfSize(RecordHash kind, std::uint64_t size) {
    m_wantHash[Kind(kind)] = m_wantHash[Kind(kind)] || size == Size();
  }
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

  // Whether the whole file's hash of that kind is known.
  bool HashKnown(RecordHash kind = RecordHash::kContent) const { return m_hashKnown[Kind(kind)]; }
  // Whether the file holds exactly size bytes of that hash (of that kind).
  bool Holds(RecordHash kind, std::uint64_t size, std::uint64_t hash) const {
    return HashKnown(kind) && Size() == size && m_hash[Kind(kind)] == hash;
  }
  std::uint64_t Hash(RecordHash kind = RecordHash::kContent) const { return m_hash[Kind(kind)]; }
  const std::vector<std::uint64_t>& Blocks() const { return m_blocks; }
  bool BlocksKnown() const { return m_blocksKnown; }

  bool found = false;    // a regular file is there and could be looked at
  bool missing = false;  // nothing is there, in a folder that is there
  bool absent = false;   // nothing is there, nor perhaps its folder
  bool other = false;    // something that is not a regular file is there (a link, a folder, a pipe)
  int unreadable = 0;    // something is there that cannot be opened: why (errno)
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
      p.h = FnvOn(p.h, buf + (x - at), static_cast<size_t>(stop - x));
      x = stop;
      if (x != pieceEnd) break;
      if (p.h != r.chunkHashes[p.pieces]) {
        p.done = true;
        p.from = pieceEnd;
      } else if (++p.pieces == r.chunkHashes.size()) {
        p.done = true;
        p.from = r.newSize;
      }
      p.h = kFnvStart;
    }
  }

  int m_fd = -1;
  bool m_ran = false;
  bool m_wantHash[2] = {}, m_wantBlocks = false;  // by Kind
  bool m_hashKnown[2] = {}, m_blocksKnown = false;
  std::uint64_t m_hash[2] = {};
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
  const bool anyHash = m_wantHash[0] || m_wantHash[1];
  const bool asked = anyHash || m_wantBlocks || !m_pieces.empty() || !m_ranges.empty();
  if (!Readable() || !asked) {
    Close();
    return;
  }
  // The running hash of each kind that a question needs: the whole file's, or prefix hashes
  // of a record of that kind.
  bool running[2] = {m_wantHash[0], m_wantHash[1]};
  for (const PieceProbe& p : m_pieces)
    if (!p.done && p.r->prefixHashes) running[Kind(p.r->hash)] = true;
  CRunningHash h[2] = {CRunningHash(RecordHash::kFnv1a), CRunningHash(RecordHash::kContent)};
  const auto hashOn = [&](const BYTE* p, size_t n) {
    for (size_t k = 0; k < 2; ++k)
      if (running[k]) h[k].Add(p, n);
  };
  const std::uint64_t size = Size();
  std::vector<BYTE> buf(kReadSize);
  std::vector<std::pair<std::uint64_t, PieceProbe*>> ends;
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
      hashOn(buf.data() + (pos - at), static_cast<size_t>(e - pos));
      pos = e;
      if (p->done) continue;
      if (h[Kind(p->r->hash)].Digest() != p->r->chunkHashes[p->pieces]) {
        p->done = true;
        p->from = e;
      } else if (++p->pieces == p->r->chunkHashes.size()) {
        p->done = true;
        p->from = p->r->newSize;
      }
    }
    hashOn(buf.data() + (pos - at), static_cast<size_t>(end - pos));
    for (PieceProbe& p : m_pieces)
      if (!p.done && !p.r->prefixHashes) EachPieceOnItsOwn(p, buf.data(), at, end);
    // The ranges hashed on their own, in these bytes.
    const auto hashRange = [&](std::uint64_t from, std::uint64_t to, CRunningHash* hash) {
      const std::uint64_t a = std::max(from, at), b = std::min(to, end);
      if (a < b) hash->Add(buf.data() + (a - at), static_cast<size_t>(b - a));
    };
    for (PieceProbe& p : m_pieces)
      if (p.partial && p.done) hashRange(p.from, std::min(BlockEnd(p.from), size), &p.partialHash);
    for (RangeProbe& range : m_ranges) hashRange(range.from, range.to, &range.hash);
    if (m_wantBlocks) {
      for (size_t off = 0; off < want; off += kBlock)
        m_blocks.push_back(
            HashBytes(std::span<const BYTE>(buf.data() + off, std::min<size_t>(kBlock, want - off))));
    }
    at = end;
    // Nothing more to learn past here.
    if (!anyHash && !m_wantBlocks && at < size &&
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
  for (size_t k = 0; k < 2; ++k) {
    m_hashKnown[k] = whole && running[k];
    m_hash[k] = h[k].Digest();
  }
  m_blocksKnown = whole && m_wantBlocks;
  Close();
}

// ---- What saves left ---------------------------------------------------------------------

// What is known of a record's file at one moment: its content when it was read whole, and
// its device and inode.
// Its hashes are kept by kind (Kind): a record is judged with the hash it was written with.
struct FileContent {
  bool known[2] = {};
  std::uint64_t size = 0, hash[2] = {};
  bool identified = false;
  std::uint64_t dev = 0, ino = 0;
  // Whether it holds exactly s bytes of hash h, as record r hashes them.
  bool Holds(const SaveRecord& r, std::uint64_t s, std::uint64_t h) const {
    return known[Kind(r.hash)] && size == s && hash[Kind(r.hash)] == h;
  }
};

FileContent ContentOf(const Scan& file) {
  FileContent c;
  for (RecordHash kind : kHashKinds) {
    c.known[Kind(kind)] = file.HashKnown(kind);
    c.hash[Kind(kind)] = file.Hash(kind);
  }
  c.size = file.Size();
  c.identified = file.found;
  c.dev = static_cast<std::uint64_t>(file.st.st_dev);
  c.ino = static_cast<std::uint64_t>(file.st.st_ino);
  return c;
}

// What a record's other file (the copy of a save in place, the temporary file of a
// replacement) holds, as far as the record is concerned.
struct OtherFile {
  bool missing = false;      // nothing is there (in a folder that is there)
  bool holdsKept = false;    // exactly what the record keeps: the old content, or the new
  bool startOfKept = false;  // only a start of it: nothing, the first whole pieces of the new
                             // content, or the first bytes of the old content (told by a file
                             // that holds it)
  // A replacement: the file's content from before the save, which the save's exchange took from
  // the file's place (the save stopped before it removed it).
  bool holdsOld = false;
  bool holdsOther = false;  // something else: another content, or what is not a regular file
  bool markedKept = false;  // in place: the copy was made read-only, the user's answer to keep
                            // it where the record took no change (KeepInterruptedSave)
  // In place: the copy lay in the private folder in a temporary folder, and nothing is there
  // now (nor perhaps that folder), on the file system that held it: a restart emptied it, and
  // the old content is lost.
  bool lost = false;
  // In place, the copy in the private folder of a temporary folder: the file system that held
  // it is not mounted where it was, so it cannot be reached now (CopyFileSystemAway); or that
  // private folder is not private now, and nothing in it was looked at (CopyFolderClosed).
  // Either way nothing is known of the copy, and the record keeps what it named.
  bool away = false;
  bool closed = false;
};

// The other file as a look at it found it (its hash asked for when it has the size of what
// the record keeps); start: it was found to hold only the start of that. closed: the copy's
// private folder is not private now, and the copy was not looked at.
OtherFile OtherFileOf(const SaveRecord& r, const Scan& other, bool start, bool closed = false) {
  // The copy's file system is looked at once: for a closed folder (one of a temporary folder,
  // CopyFolderClosed), or a copy not found in such a folder.
  const bool away =
      (closed || (other.absent && r.inPlace && NamedAsTemporaryCopyFolder(fs::path(r.copy).parent_path()))) &&
      CopyFileSystemAway(r);
  if (away || closed) {
    OtherFile o;
    o.away = away;
    o.closed = !away;
    return o;
  }
  const bool known = !r.inPlace || r.oldHashKnown;
  const std::uint64_t size = r.inPlace ? r.oldSize : r.newSize;
  const std::uint64_t hash = r.inPlace ? r.oldHash : r.newHash;
  OtherFile o;
  o.missing = other.missing;
  o.holdsKept = known && other.Holds(r.hash, size, hash);
  o.startOfKept = !o.holdsKept && other.Readable() && other.Size() < size && (other.Size() == 0 || start);
  o.holdsOld =
      !r.inPlace && r.hadFile && r.oldHashKnown && !o.holdsKept && other.Holds(r.hash, r.oldSize, r.oldHash);
  o.holdsOther = other.other || (known && other.Readable() && !o.holdsKept && !o.startOfKept && !o.holdsOld &&
                                 (other.Size() != size || other.HashKnown(r.hash)));
  o.markedKept = r.inPlace && other.found && (other.st.st_mode & S_IWUSR) == 0;
  o.lost = r.inPlace && other.absent && NamedAsTemporaryCopyFolder(fs::path(r.copy).parent_path());
  return o;
}

// Whether a record's hashes are guarded by a hash of its own text (the eighth form): a record of an
// earlier form with a byte changed may read all the same, its hashes saying what no save wrote.
bool HashesGuarded(const SaveRecord& r) {
  return r.hash == RecordHash::kContent && !r.seventhForm;
}

// The one rule of when a record keeps nothing the user could need, from what its file
// holds (at one moment) and what its other file is:
// - its other file is gone;
// - in place: the file holds exactly its content from before the save (which the copy
//   keeps), or exactly the save's new content as that save wrote it: no later save of the
//   file is marked, the user did not choose to keep the copy (in the record, or where that
//   took no change by making the copy read-only), and it is the file the save wrote into
//   (its device and inode; a file put in its place is another save's);
// - a replacement: its temporary file holds only the start of the new content (which never
//   took the file's place), or holds it whole and so does the file, or holds the file's content
//   from before the save while the file holds the new one (the exchange that put the new file
//   in place was done, the old one not yet removed);
// - in place, its copy gone with a temporary folder: the file holds exactly its old content
//   or the new one, or what a later save of it wrote (the file is whole);
// and never while its copy in a temporary folder cannot be reached or looked at now.
// The other file goes with the record only when it holds what the record kept, or only a
// start of it.
enum class Spent { kNo, kRecord, kWithOther };

// Whether the file of a save in place lost nothing: it holds its old content, or all of the
// new one, or what a later save of it wrote. A later save's mark is taken only with the
// content it says that save wrote, as a mark is everywhere else: a record damaged to say
// "saved since" does not make the file whole.
bool LeftWhole(const SaveRecord& r, const FileContent& file) {
  return (r.oldHashKnown && file.Holds(r, r.oldSize, r.oldHash)) || file.Holds(r, r.newSize, r.newHash) ||
         (r.savedSince && file.Holds(r, r.savedSize, r.savedHash));
}

Spent RecordSpent(const SaveRecord& r, const FileContent& file, const OtherFile& other) {
  // Nothing is known of a copy that cannot be reached or looked at: what the record names stays.
  if (other.away || other.closed) return Spent::kNo;
  if (other.lost) {
    // Nothing is kept; the file is named unless nothing of it was lost.
    return LeftWhole(r, file) ? Spent::kRecord : Spent::kNo;
  }
  if (other.missing) return Spent::kRecord;
  bool spent = false;
  if (r.inPlace) {
    const bool written = !r.identified || (file.identified && file.dev == r.dev && file.ino == r.ino);
    spent = (r.oldHashKnown && file.Holds(r, r.oldSize, r.oldHash)) ||
            (!r.savedSince && !r.kept && !r.answerUnknown && !other.markedKept && written &&
             file.Holds(r, r.newSize, r.newHash));
  } else {
    spent = other.startOfKept || ((other.holdsKept || other.holdsOld) && file.Holds(r, r.newSize, r.newHash));
  }
  if (!spent) return Spent::kNo;
  return other.holdsKept || other.startOfKept || other.holdsOld ? Spent::kWithOther : Spent::kRecord;
}

// Whether a replacement's temporary file holds only the start of its new content: its
// whole pieces, one at least (pieces: the probe of its pieces, when the look asked for
// them). What follows them, shorter than a piece, cannot be told; a file shorter than a
// piece is told from nothing.
bool HoldsStartOfNew(const SaveRecord& r, const Scan& tmp, const PieceProbe* pieces) {
  return pieces && tmp.Readable() && r.chunkSize > 0 && tmp.Size() < r.newSize && tmp.Size() >= r.chunkSize &&
         pieces->pieces == tmp.Size() / r.chunkSize;
}

enum class Outcome { kSpent, kOffer, kLeave, kNothingKept };

struct Verdict {
  Outcome outcome = Outcome::kLeave;
  bool removeCopy = false;  // spent: the copy goes with the record
  bool markTaken = false;   // the record is to say that its exchange took another program's file
  InterruptedSave save;
};

Verdict Ended(Spent spent) {
  Verdict v;
  v.outcome = Outcome::kSpent;
  v.removeCopy = spent == Spent::kWithOther;
  return v;
}

// A record whose other file no longer holds what it kept: kept as it is, never acted on,
// named at the start.
Verdict NothingKept(const SaveRecord& r,
                    InterruptedSave::VoidReason why = InterruptedSave::VoidReason::kNothingKept) {
  Verdict v;
  v.outcome = Outcome::kNothingKept;
  v.save.kind = InterruptedSave::Kind::kVoid;
  v.save.voidReason = why;
  v.save.target = r.target;
  v.save.copy = r.copy;
  return v;
}

// A record whose other file is there but cannot be read (err): what it holds is not known; kept as
// it is, never acted on, named at the start.
Verdict Unreadable(const SaveRecord& r, int err) {
  Verdict v = NothingKept(r, InterruptedSave::VoidReason::kUnreadable);
  v.save.removeErr = err;
  return v;
}

// A record whose other file is not there while a file that may be it lies in that folder under
// a name the record does not give (LookAlikeOf): kept as it is, never acted on, named at the start.
Verdict Misnamed(const SaveRecord& r, const fs::path& lookAlike) {
  Verdict v = NothingKept(r, InterruptedSave::VoidReason::kMisnamed);
  v.save.lookAlike = lookAlike;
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
  s.copyTemporary = kind != InterruptedSave::Kind::kCopyLost && r.inPlace &&
                    NamedAsTemporaryCopyFolder(fs::path(r.copy).parent_path());
  s.fileFound = file.found;
  s.fileSize = file.found ? file.Size() : 0;
  s.fileTime = file.found ? file.st.st_mtime : 0;
  s.copySize = copy.Size();
  s.copyTime = copyTime;
  s.savedTime = r.savedTime;
  return v;
}

// Kept content whose file was saved since, its record not marked with what that save
// wrote: the file's own time says when.
Verdict SavedSinceNow(const SaveRecord& r, const Scan& file, const Scan& copy, std::int64_t copyTime) {
  Verdict v = Offer(InterruptedSave::Kind::kSavedSince, r, file, copy, copyTime);
  v.save.savedTime = file.st.st_mtime;
  return v;
}

std::set<std::string> RecordedCopies();

// A file in the folder of a record's other file, which is not there, named as a save of the
// record's file by the record's process (pid) names that file ("<name>.bak-<pid>-XXXXXX", or
// "<name>.tmp-<pid>-XXXXXX") but for its six random characters, that no record names (*named:
// the other files the records name, read when first needed): the name in the record may be
// damaged, and what that save kept may lie there. Empty when there is none. A record with such a
// file is never taken as spent: deleting it would leave that file without a word.
fs::path LookAlikeOf(const SaveRecord& r, long pid, std::optional<std::set<std::string>>* named) {
  const fs::path copy(r.copy);
  const std::string prefix = OwnFilePrefix(fs::path(r.target), r.inPlace, pid);
  for (const std::string& name : FolderNames(copy.parent_path())) {
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0 ||
        !std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }))
      continue;
    const fs::path path = copy.parent_path() / name;
    struct stat st = {};
    if (path == copy || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
      continue;
    if (!*named) *named = RecordedCopies();
    if ((*named)->count(path.string()) == 0) return path;
  }
  return {};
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
  RangeProbe* fileStart = nullptr;  // in place, the file's first bytes, as many as a shorter copy holds
  // In place: the size of the file's content before the save, as a tear is judged: the
  // record's, or (where the record does not know that content) the copy's, unchecked.
  std::uint64_t oldSize = 0;
  // The copy's private folder in a temporary folder is not private now: the copy is neither
  // looked at nor looked for (CopyFolderClosed).
  bool closed = false;
  // The other file is not there, but this file may be it under a name damaged in the record
  // (LookAlikeOf).
  fs::path lookAlike;
};

// Whether the file may be the record's file written in place and cut off part way: its
// size between the old (c.oldSize) and the larger of both.
bool MayBeTorn(const Candidate& c, const Scan& file) {
  const SaveRecord& r = c.entry->r;
  return r.inPlace && file.Readable() && file.Size() >= c.oldSize &&
         file.Size() <= std::max(c.oldSize, r.newSize);
}

// What the record asks of its file, before the file is read.
void AskOfFile(Candidate& c) {
  const SaveRecord& r = c.entry->r;
  Scan& file = *c.file;
  if (r.oldHashKnown) file.WantHashOfSize(r.hash, r.oldSize);
  file.WantHashOfSize(r.hash, r.newSize);
  if (r.savedSince) file.WantHashOfSize(r.hash, r.savedSize);
  struct stat copy = {};
  const bool copyThere =
      r.inPlace && !c.closed && ::lstat(r.copy.c_str(), &copy) == 0 && S_ISREG(copy.st_mode);
  c.oldSize = r.oldHashKnown || !copyThere ? r.oldSize : static_cast<std::uint64_t>(copy.st_size);
  if (MayBeTorn(c, file)) {
    c.filePieces = file.AddPieces(r, true);
    if (file.Size() == c.oldSize) file.WantBlocks();
  }
  // A copy shorter than the old content (a save that died while it made the copy) is only
  // the start of it when a file that holds the old content begins with the copy's bytes.
  if (copyThere && r.oldHashKnown && file.Readable() && file.Size() == r.oldSize &&
      static_cast<std::uint64_t>(copy.st_size) < r.oldSize)
    c.fileStart = file.AddRange(0, static_cast<std::uint64_t>(copy.st_size));
}

// What the record asks of its other file, once its file was read.
void AskOfCopy(Candidate& c) {
  const SaveRecord& r = c.entry->r;
  Scan& copy = *c.copy;
  if (!r.inPlace) {
    copy.WantHashOfSize(r.hash, r.newSize);
    if (r.hadFile && r.oldHashKnown) copy.WantHashOfSize(r.hash, r.oldSize);
    if (copy.Readable() && r.chunkSize > 0 && copy.Size() < r.newSize)
      c.copyPieces = copy.AddPieces(r, false);
    return;
  }
  if (r.oldHashKnown) copy.WantHashOfSize(r.hash, r.oldSize);
  const bool fileOld = r.oldHashKnown && c.file->Holds(r.hash, r.oldSize, r.oldHash);
  if (fileOld && c.fileStart && copy.Size() == c.fileStart->to) copy.WantHash();
  // Where the file may be cut off inside the old content: the copy's blocks after that point.
  const std::uint64_t size = c.file->Size();
  if (!fileOld && c.filePieces && c.filePieces->from < size && size == c.oldSize &&
      copy.Size() == c.oldSize) {
    copy.WantBlocks();
    c.copyPartial = copy.AddRange(c.filePieces->from, std::min(BlockEnd(c.filePieces->from), size));
  }
}

// Whether a copy shorter than the old content holds the first bytes of a file that holds
// the old content.
bool IsStartOfOld(const Candidate& c) {
  const SaveRecord& r = c.entry->r;
  return c.fileStart && c.file->Holds(r.hash, r.oldSize, r.oldHash) && c.copy->HashKnown() &&
         c.copy->Size() == c.fileStart->to && c.copy->Hash() == c.fileStart->hash.Digest();
}

// A file written in place and cut off part way: from its start the new content (its
// pieces whole, but for the one where it stopped), after that the old content at the same
// offsets (the copy's, which holds the old content), its size between the old and the
// larger of both.
bool IsTorn(const Candidate& c) {
  const Scan& file = *c.file;
  const Scan& copy = *c.copy;
  if (!c.filePieces || !MayBeTorn(c, file)) return false;
  const std::uint64_t size = file.Size();
  const std::uint64_t from = c.filePieces->from;
  if (from >= size) return true;
  if (size != c.oldSize || copy.Size() != size || !c.copyPartial || !file.BlocksKnown() ||
      !copy.BlocksKnown())
    return false;
  if (c.copyPartial->hash.Digest() != c.filePieces->partialHash.Digest()) return false;
  const std::vector<std::uint64_t>& a = file.Blocks();
  const std::vector<std::uint64_t>& b = copy.Blocks();
  if (a.size() != b.size()) return false;
  const size_t first = static_cast<size_t>((from + kBlock - 1) / kBlock);
  return std::equal(a.begin() + static_cast<std::ptrdiff_t>(first), a.end(),
                    b.begin() + static_cast<std::ptrdiff_t>(first));
}

// A new file a save made at its path and wrote there (a save in place of a file that was not there:
// its copy holds nothing, and only keeps the record's place). Spent once the file is whole (all of
// what that save wrote, or what a later save of it wrote) or gone, or another file stands in its
// place; a file that is not there as far as can be seen (its folder or drive not there now) is
// waited for without a word. Otherwise the file that save made is not whole: it is named
// (kNewFileCut), nothing being there to put back.
Verdict JudgeNewFile(const Candidate& c, const OtherFile& other) {
  const SaveRecord& r = c.entry->r;
  const Scan& file = *c.file;
  const Spent spent = other.holdsKept || other.startOfKept ? Spent::kWithOther : Spent::kRecord;
  if (file.missing || file.Holds(r.hash, r.newSize, r.newHash) ||
      (r.savedSince && file.Holds(r.hash, r.savedSize, r.savedHash)))
    return Ended(spent);
  if (!file.found) return {};
  if (r.identified && (static_cast<std::uint64_t>(file.st.st_dev) != r.dev ||
                       static_cast<std::uint64_t>(file.st.st_ino) != r.ino))
    return Ended(spent);
  Verdict v = Offer(InterruptedSave::Kind::kNewFileCut, r, file, *c.copy, 0);
  v.save.copyTemporary = false;
  v.save.fileTorn =
      c.filePieces && MayBeTorn(c, file) && (c.filePieces->from >= file.Size() || c.filePieces->pieces > 0);
  return v;
}

// A save written in place: once the record is not spent, only a file at the recorded path
// cut off as the save would have left it is offered its old content back.
Verdict JudgeInPlace(const Candidate& c) {
  const SaveRecord& r = c.entry->r;
  const Scan& file = *c.file;
  const Scan& copy = *c.copy;
  const OtherFile other = OtherFileOf(r, copy, IsStartOfOld(c), c.closed);
  if (!c.lookAlike.empty() && !other.away && !other.closed) return Misnamed(r, c.lookAlike);
  if (copy.unreadable != 0 && !other.away && !other.closed) return Unreadable(r, copy.unreadable);
  if (!r.hadFile) return JudgeNewFile(c, other);
  const FileContent content = ContentOf(file);
  if (const Spent spent = RecordSpent(r, content, other); spent != Spent::kNo) return Ended(spent);
  const bool holdsNew = file.Holds(r.hash, r.newSize, r.newHash);
  if (other.lost || other.away || other.closed) {
    // The copy went with its temporary folder, cannot be reached now, or lies where nothing is
    // used now. A file that is whole (its old content, all of the new one, or what a later save
    // of it wrote) lost nothing: a copy that cannot be reached is waited for without a word,
    // and one in a folder others may enter is named among the records not acted on, as before.
    const bool whole = LeftWhole(r, content);
    if (whole && other.away) return {};
    if (whole && other.closed) return NothingKept(r, InterruptedSave::VoidReason::kOpenFolder);
    // Otherwise the file is named, nothing can be put back. It is called cut off only where
    // its start holds the content that save was writing (the rest cannot be compared with the
    // old content).
    Verdict v = Offer(InterruptedSave::Kind::kCopyLost, r, file, copy, r.identified ? r.oldTime : 0);
    v.save.copySize = r.oldSize;
    v.save.fileTorn =
        c.filePieces && MayBeTorn(c, file) && (c.filePieces->from >= file.Size() || c.filePieces->pieces > 0);
    const fs::path folder = fs::path(r.copy).parent_path();
    v.save.copyLoss = other.away     ? InterruptedSave::CopyLoss::kNotMounted
                      : other.closed ? InterruptedSave::CopyLoss::kOpenFolder
                                     : InterruptedSave::CopyLoss::kGone;
    if (other.away) v.save.copyPlace = r.copyMount;
    if (other.closed) v.save.copyPlace = PrivateFolderOf(folder);
    return v;
  }
  if (other.holdsOther) return NothingKept(r);
  const std::int64_t copyTime = r.identified ? r.oldTime : copy.st.st_mtime;
  // Without the old content's hash what the copy holds cannot be checked: it is never put
  // back, but named (a copy that holds nothing keeps nothing), and so is a file cut off by it.
  if (!r.oldHashKnown) {
    if (!copy.found || copy.Size() == 0) return {};
    Verdict v = Offer(InterruptedSave::Kind::kUnchecked, r, file, copy, copyTime);
    v.save.fileTorn = file.found && !holdsNew && IsTorn(c);
    return v;
  }
  if (!other.holdsKept) return {};
  // Saved since: the file is newer than the content kept; only the question whether to
  // keep that content stays.
  if (r.savedSince && file.Holds(r.hash, r.savedSize, r.savedHash))
    return Offer(InterruptedSave::Kind::kSavedSince, r, file, copy, copyTime);
  if (file.found && !holdsNew && IsTorn(c))
    return Offer(InterruptedSave::Kind::kTorn, r, file, copy, copyTime);
  // The file holds the save's new content and that did not end the record (another save
  // wrote it, after the user chose to keep the copy, or into a file put in the place of the
  // one this save wrote), or it was saved since and changed again: it is newer.
  if (file.found && (holdsNew || r.savedSince)) return SavedSinceNow(r, file, copy, copyTime);
  // Another content in the file that save wrote into, where no hash of the record's own guards the
  // piece hashes that tell a cut: a damaged byte among them hides one, so the file is not said to be
  // saved since or replaced (which would offer to delete the only copy of its old content).
  const bool writtenInto =
      !r.identified || (file.found && static_cast<std::uint64_t>(file.st.st_dev) == r.dev &&
                        static_cast<std::uint64_t>(file.st.st_ino) == r.ino);
  if (file.found && writtenInto && !HashesGuarded(r))
    return Offer(InterruptedSave::Kind::kMayBeTorn, r, file, copy, copyTime);
  // Not there as the save left it (moved, replaced, its folder or drive missing, another
  // content): the copy is kept until the file is back or the user decides.
  return Offer(InterruptedSave::Kind::kKept, r, file, copy, copyTime);
}

// A save that replaces the file by a complete new one: the file is untouched until the
// rename. A complete new content is offered only for a file at the recorded path that
// holds what it held when the save began (or is still not there).
Verdict JudgeReplacement(const Candidate& c) {
  const SaveRecord& r = c.entry->r;
  const Scan& tmp = *c.copy;
  const Scan& file = *c.file;
  const OtherFile other = OtherFileOf(r, tmp, HoldsStartOfNew(r, tmp, c.copyPieces));
  if (!c.lookAlike.empty()) return Misnamed(r, c.lookAlike);
  if (tmp.unreadable != 0) return Unreadable(r, tmp.unreadable);
  if (const Spent spent = RecordSpent(r, ContentOf(file), other); spent != Spent::kNo) return Ended(spent);
  if (other.holdsOther) {
    // The new file stands at the path, so the exchange was done, and what it took from there is
    // neither the file the save was to replace nor anything of the save's: another program's file
    // (or link), which that program put at the path while the save put its new file there. The
    // record keeps that (a start marks it), for once the file is saved since.
    const bool exchanged = file.Holds(r.hash, r.newSize, r.newHash);
    if (!exchanged && !r.otherTaken) return NothingKept(r);
    Verdict v = NothingKept(r, InterruptedSave::VoidReason::kExchanged);
    v.markTaken = exchanged && !r.otherTaken && r.hash == RecordHash::kContent;
    return v;
  }
  if (!other.holdsKept) return {};
  if (r.savedSince && file.Holds(r.hash, r.savedSize, r.savedHash))
    return Offer(InterruptedSave::Kind::kSavedSince, r, file, tmp, tmp.st.st_mtime);
  const bool asBefore = r.hadFile ? r.oldHashKnown && file.Holds(r.hash, r.oldSize, r.oldHash) : file.missing;
  if (asBefore) return Offer(InterruptedSave::Kind::kUnfinished, r, file, tmp, tmp.st.st_mtime);
  // Saved since, and changed again (a save that could not mark the record): still newer.
  if (r.savedSince && file.found) return SavedSinceNow(r, file, tmp, tmp.st.st_mtime);
  return Offer(InterruptedSave::Kind::kKept, r, file, tmp, tmp.st.st_mtime);
}

// Judges the records: each file they name read once (first the files, then the other
// files, which some questions ask about in the light of their file).
std::vector<Verdict> Judge(std::vector<RecordEntry*>& records) {
  std::vector<Candidate> candidates(records.size());
  std::deque<Scan> scans;
  std::map<std::string, std::vector<Candidate*>> byFile, byCopy;
  for (size_t i = 0; i < records.size(); ++i) {
    candidates[i].entry = records[i];
    candidates[i].closed = CopyFolderClosed(records[i]->r);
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
  // A copy in a private folder that is not private now is not looked at.
  Scan notLooked;
  for (Candidate& c : candidates) {
    if (c.closed)
      c.copy = &notLooked;
    else
      byCopy[c.entry->r.copy].push_back(&c);
  }
  readEach(byCopy, &Candidate::copy, AskOfCopy);
  // An other file not there may lie there under a name the record does not give.
  std::optional<std::set<std::string>> named;
  for (Candidate& c : candidates)
    if (!c.closed && c.copy->absent) c.lookAlike = LookAlikeOf(c.entry->r, c.entry->pid, &named);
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

// Writes into a record (found judged, unless it changed since it was read) that its exchange took
// another program's file from the file's path: said once the file was saved since too. One that
// takes no change now is marked by the next start, or by a later save of the file while it still
// holds the save's new content.
void MarkTaken(const RecordEntry& entry) {
  const int fd = RelockRecord(entry);
  if (fd < 0) return;
  SaveRecord r;
  if (ReadRecord(fd, &r) && !r.otherTaken) {
    r.otherTaken = true;
    (void)RewriteRecord(entry.path, fd, r);
  }
  ::close(fd);
}

// Acts on the verdicts: spent records go (with tidy), offers are found, and records that
// keep nothing any more are named (with nameVoid); a record whose exchange took another
// program's file says so from then on (with tidy).
void Settle(std::vector<RecordEntry*>& records, bool tidy, bool nameVoid,
            std::vector<InterruptedSave>* found) {
  const std::vector<Verdict> verdicts = Judge(records);
  for (size_t i = 0; i < verdicts.size(); ++i) {
    if (verdicts[i].markTaken && tidy) MarkTaken(*records[i]);
    if (verdicts[i].outcome == Outcome::kSpent && tidy) {
      // What the record names goes with it, or the record stays, named, with what could not go.
      if (const int err = EndRecord(*records[i], verdicts[i].removeCopy); err != 0 && nameVoid) {
        Verdict v = NothingKept(records[i]->r, InterruptedSave::VoidReason::kNotRemoved);
        v.save.removeErr = err;
        v.save.record = records[i]->path;
        found->push_back(v.save);
      }
    } else if (verdicts[i].outcome == Outcome::kOffer ||
               (verdicts[i].outcome == Outcome::kNothingKept && nameVoid)) {
      found->push_back(verdicts[i].save);
    }
  }
}

}  // namespace

int SettleAfterSave(const fs::path& record, int fd, const SaveRecord& r, const CompletedSave& completed) {
  // What the save wrote, hashed as the record hashes.
  const CompletedSave saved = CompletedSaveFor(completed, r);
  // A copy in a private folder that is not private now is not looked at.
  const bool closed = CopyFolderClosed(r);
  std::optional<Scan> look;
  if (closed)
    look.emplace();
  else
    look.emplace(r.copy);
  Scan& other = *look;
  other.WantHashOfSize(r.hash, r.inPlace ? r.oldSize : r.newSize);
  if (!r.inPlace && r.hadFile && r.oldHashKnown) other.WantHashOfSize(r.hash, r.oldSize);
  // A copy shorter than the old content is only the start of it when the content this save
  // wrote is the old content and begins with the copy's bytes.
  const bool nowOld = r.inPlace && r.oldHashKnown && saved.size == r.oldSize && saved.hash == r.oldHash &&
                      saved.content.size() == saved.size;
  const bool shortCopy = nowOld && other.Readable() && other.Size() < r.oldSize;
  if (shortCopy) other.WantHash();
  PieceProbe* pieces = !r.inPlace && other.Readable() && r.chunkSize > 0 && other.Size() < r.newSize
                           ? other.AddPieces(r, false)
                           : nullptr;
  other.Run();
  const bool start =
      shortCopy ? other.HashKnown() &&
                      HashBytes(saved.content.first(static_cast<size_t>(other.Size()))) == other.Hash()
                : HoldsStartOfNew(r, other, pieces);
  const OtherFile copy = OtherFileOf(r, other, start, closed);
  // An other file that cannot be read: the record stays as it is, named at the start.
  if (!closed && other.unreadable != 0) return 0;
  // An other file not there that may lie in its folder under a name the record does not give:
  // the record stays as it is, named at the start.
  std::optional<std::set<std::string>> named;
  if (!copy.away && !copy.closed && other.absent &&
      !LookAlikeOf(r, PidInName(record.filename().string()), &named).empty())
    return 0;
  // A copy that went with its temporary folder keeps nothing, and the file is whole now. One
  // that cannot be reached or looked at now stays named: the record is marked below.
  if (copy.lost) {
    EndHeldRecord(record, r.copy, false);
    return 0;
  }
  // A new file that a save made at its path, which the record named until it was whole: it is.
  if (r.inPlace && !r.hadFile) {
    (void)EndHeldRecord(record, r.copy, copy.holdsKept || copy.startOfKept);
    return 0;
  }
  // A replacement this program refused once its temporary file was made, which it could not
  // remove then (CSaveRecordFile::KeepRefused): that file holds a content of one of its windows
  // that this save of the file, completed since, went past. It goes with its record; one that
  // cannot be removed stays with it, for a later save or the next start.
  if (copy.holdsKept && IsOwnRefusal(record, r)) {
    if (EndHeldRecord(record, r.copy, true) == 0) ForgetOwnRefusal(record);
    return 0;
  }
  FileContent before;
  before.known[Kind(r.hash)] = saved.priorKnown;
  before.size = saved.priorSize;
  before.hash[Kind(r.hash)] = saved.priorHash;
  before.identified = saved.priorIdentified;
  before.dev = saved.priorDev;
  before.ino = saved.priorIno;
  FileContent now;
  now.known[Kind(r.hash)] = true;
  now.size = saved.size;
  now.hash[Kind(r.hash)] = saved.hash;
  now.identified = saved.identified;
  now.dev = saved.dev;
  now.ino = saved.ino;
  const Spent then = RecordSpent(r, before, copy), after = RecordSpent(r, now, copy);
  if (then != Spent::kNo || after != Spent::kNo) {
    // An other file that cannot be removed stays with its record, which the next start names.
    (void)EndHeldRecord(record, r.copy, then == Spent::kWithOther || after == Spent::kWithOther);
    return 0;
  }
  // The kept content stays; the file was saved since. Where the file held the save's new content
  // and what lies under the temporary name is another program's file, the exchange took it from
  // the path: the record says so from now on.
  SaveRecord marked = r;
  marked.otherTaken = r.otherTaken || (r.hash == RecordHash::kContent && !r.inPlace && copy.holdsOther &&
                                       before.Holds(r, r.newSize, r.newHash));
  marked.savedSince = true;
  marked.savedSize = saved.size;
  marked.savedHash = saved.hash;
  marked.savedTime = saved.time;
  return RewriteRecord(record, fd, marked);
}

namespace {

// Makes the copy of a save in place (a regular file of this user, not through a link)
// read-only: the user's answer to keep it. 0 when it is read-only now, else why not (errno).
int MarkCopyKept(const std::string& copy) {
  struct stat st = {};
  errno = 0;
  const int fd = OpenOwnFile(copy, &st);
  if (fd < 0) return errno != 0 ? errno : EPERM;
  int err = 0;
  if (::fchmod(fd, st.st_mode & 07555) != 0 || ::fstat(fd, &st) != 0) err = errno;
  if (err == 0 && (st.st_mode & S_IWUSR) != 0) err = EPERM;
  ::close(fd);
  return err;
}

}  // namespace

// ---- After a save ------------------------------------------------------------------------

CompletedSave CompletedSaveFor(const CompletedSave& saved, const SaveRecord& r) {
  if (saved.hashKind == r.hash) return saved;
  CompletedSave as = saved;
  as.hashKind = r.hash;
  // A content not held is not known in the other hash: its size alone matches nothing.
  if (saved.content.size() == saved.size) {
    as.hash = HashAs(r.hash, saved.content);
  } else {
    as.size = UINT64_MAX;
    as.hash = 0;
  }
  as.priorKnown = saved.priorKnown && saved.priorContent.size() == saved.priorSize;
  as.priorHash = as.priorKnown ? HashAs(r.hash, saved.priorContent) : 0;
  return as;
}

CompletedSave CompletedSaveOf(const fs::path& requested, const SaveRecord& record,
                              std::span<const BYTE> bytes) {
  CompletedSave saved;
  saved.hashKind = record.hash;
  saved.requested = requested;
  saved.content = bytes;
  saved.size = record.newSize;
  saved.hash = record.newHash;
  saved.priorKnown = record.hadFile && record.oldHashKnown;
  saved.priorSize = record.oldSize;
  saved.priorHash = record.oldHash;
  saved.priorIdentified = record.hadFile && record.identified;
  saved.priorDev = record.dev;
  saved.priorIno = record.ino;
  return saved;
}

std::vector<UnmarkedRecord> DropRecordsOf(const fs::path& path, const CompletedSave& saved) {
  CatchUpRecordWork();
  std::vector<UnmarkedRecord> unmarked;
  OwnCopyFolderList own;
  for (const fs::path& folder : RecordFolders()) {
    for (const std::string& name : FolderNames(folder)) {
      if (PidInName(name) == 0) continue;
      const fs::path record = folder / name;
      int fd = -1;
      const RecordHold hold = OpenRecord(record, &fd);
      if (hold == RecordHold::kGone) continue;  // its save ended, or another start ended it
      // A record that cannot be read (an empty one a save at work has not written yet, a
      // later version's, a damaged one) is never acted on: it is not waited for either.
      const std::optional<SaveRecord> r = RecordOfFile(record, fd, path, &own);
      if (r) {
        // Held by another process (a start that reads it, a save that marks it holds it for a
        // moment; one held longer is a save at work), or behind an earlier mark that waits:
        // the mark waits in the program, which goes on meanwhile.
        const std::optional<int> waits = HeldMarkError(record);
        int err = hold == RecordHold::kBusy ? kHeldByAnotherProcess : waits ? *waits : 0;
        if (hold == RecordHold::kHeld && !waits) err = SettleAfterSave(record, fd, *r, saved);
        if (err != 0) {
          if (err != kHeldByAnotherProcess) unmarked.push_back({record, r->copy, err, saved.requested});
          HoldMark(record, path, *r, saved, err);
        }
      }
      ::close(fd);
    }
  }
  return unmarked;
}

bool IsKeptByRecord(const fs::path& path, fs::path* target) {
  bool kept = false;
  std::vector<fs::path> own;
  bool ownKnown = false;
  ForEachRecord([&](const RecordEntry& e, int, bool, bool) {
    if (kept || !e.readable) return;
    if (!ownKnown) own = OwnCopyFolders();
    ownKnown = true;
    // A copy whose private folder is not private now is not looked for.
    if (!NamesOwnFileIn(e.r, e.pid, own) || CopyFolderClosed(e.r) || !IsSameFile(e.r.copy, path)) return;
    kept = true;
    if (target) *target = e.r.target;
  });
  return kept;
}

std::vector<InterruptedSave> FindInterruptedSaves(const fs::path* target, SaveTidying tidying) {
  const bool tidy = tidying == SaveTidying::kTidy;
  if (tidy) CatchUpRecordWork();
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
        save.voidReason = !e.readable ? e.unreadable : InterruptedSave::VoidReason::kForeign;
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
  Settle(judged, tidy, !target, &found);
  // Copies in the program's own folders that no record names (their records lost), and
  // what rewrites of records that died left.
  if (!target) {
    if (tidy)
      for (const fs::path& folder : RecordFolders()) TidyRecordLeftovers(folder);
    UnrecordedCopies(StateSubfolder("copies"), named, tidy, &found);
    if (const fs::path earlier = EarlierPrivateFolder(); !earlier.empty()) {
      UnrecordedCopies(earlier, named, tidy, &found);
      if (IsPrivateFolder((earlier / "copies").string()))
        UnrecordedCopies(earlier / "copies", named, tidy, &found);
    }
  }
  return found;
}

std::vector<InterruptedSave> FindSavesInUnusedStateFolder(const fs::path* target) {
  // Used, or not there as a folder of the user's own (a link, another's: nothing in it is
  // taken for the user's).
  if (!GetStateFolder().IsEmpty()) return {};
  const std::string program = StateFolderPath();
  const auto ownFolder = [](const fs::path& folder) {
    struct stat st = {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
  };
  if (program.empty() || !ownFolder(program) || !ownFolder(fs::path(program) / "saves")) return {};
  std::vector<fs::path> own = OwnCopyFolders();
  own.emplace_back(AbsoluteName(fs::path(program) / "copies"));
  std::deque<RecordEntry> entries;
  std::vector<RecordEntry*> judged;
  ForEachRecordIn({fs::path(program) / "saves"}, [&](const RecordEntry& e, int, bool atWork, bool) {
    if (atWork || !e.readable || !NamesOwnFileIn(e.r, e.pid, own)) return;
    if (target && !IsSameFile(e.r.target, *target)) return;
    judged.push_back(&entries.emplace_back(e));
  });
  std::vector<InterruptedSave> found;
  const std::vector<Verdict> verdicts = Judge(judged);
  for (const Verdict& v : verdicts)
    if (v.outcome == Outcome::kOffer) found.push_back(v.save);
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
    there = !IsSaveAtWork(fd) && ReadRecord(fd, &entry.r);
    if (there) ApplyHeldWork(entry.path, &entry.r);
    ::close(fd);
  }
  if (!there || !NamesOwnFile(entry.r, entry.pid) || save.kind == InterruptedSave::Kind::kMaybeMoved) {
    // What is only named stays as it was found.
    *now = save;
    return there;
  }
  std::vector<RecordEntry*> one = {&entry};
  std::vector<InterruptedSave> found;
  Settle(one, true, false, &found);
  if (found.empty()) return false;
  *now = found[0];
  return true;
}

bool HashOpenedFile(int fd, std::uint64_t size, std::uint64_t* hash) {
  std::vector<BYTE> buf(
      static_cast<size_t>(std::min<std::uint64_t>(kReadSize, std::max<std::uint64_t>(size, 1))));
  CRunningHash h;
  std::uint64_t at = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, buf.data(), buf.size(), static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    h.Add(buf.data(), static_cast<size_t>(n));
    at += static_cast<std::uint64_t>(n);
    if (at > size) return false;
  }
  if (at != size) return false;
  *hash = h.Digest();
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

std::string RestoreInterruptedSave(const InterruptedSave& save, CComposedText* notice, bool* declined) {
  if (declined) *declined = false;
  if (save.target.empty() || save.kind == InterruptedSave::Kind::kVoid ||
      save.kind == InterruptedSave::Kind::kMaybeMoved)
    return TableText(u"Cannot restore: the file that content belongs to is not known.").Shown().ToUtf8();
  if (save.kind == InterruptedSave::Kind::kUnchecked || save.kind == InterruptedSave::Kind::kCopyLost)
    return TableText(u"Cannot restore: what that content is cannot be checked.").Shown().ToUtf8();
  if (save.kind == InterruptedSave::Kind::kNewFileCut)
    return TableText(u"Cannot restore: nothing stood at that path before that save.").Shown().ToUtf8();
  std::vector<BYTE> bytes;
  std::string error = ReadFileBytes(save.copy, bytes, kMaxJudgedFileBytes);
  if (error.empty())
    error = SaveBytesAtomically(save.target, bytes, SaveLinks::kFollow, FileDurability::kDurable, notice,
                                declined);
  if (!error.empty()) return error;
  DiscardInterruptedSave(save);
  return {};
}

int DiscardInterruptedSave(const InterruptedSave& save, bool* copyStays) {
  if (copyStays) *copyStays = false;
  // What a record only names is never acted on.
  if (save.kind == InterruptedSave::Kind::kVoid || save.kind == InterruptedSave::Kind::kMaybeMoved) return 0;
  // A copy that is gone is not looked for again: only its record goes. One that cannot be removed
  // stays with its record, which names it.
  if (save.kind != InterruptedSave::Kind::kCopyLost) {
    if (const int err = RemoveNamedFile(save.copy.string()); err != 0) {
      if (copyStays) *copyStays = true;
      return err;
    }
  }
  int err = 0;
  if (!save.record.empty()) {
    if (::unlink(save.record.c_str()) != 0 && errno != ENOENT) err = errno;
    ForgetAnswer(save.record);
  }
  return err;
}

KeptAnswer KeepInterruptedSave(const InterruptedSave& save) {
  KeptAnswer answer;
  // What is only named has no question, so no answer to record; a copy that is gone keeps
  // nothing to answer for.
  if (save.record.empty() || save.kind == InterruptedSave::Kind::kVoid ||
      save.kind == InterruptedSave::Kind::kMaybeMoved || save.kind == InterruptedSave::Kind::kCopyLost ||
      save.kind == InterruptedSave::Kind::kNewFileCut)
    return answer;
  int fd = -1;
  const RecordHold hold = OpenRecord(save.record, &fd);
  if (hold == RecordHold::kGone) return answer;  // ended meanwhile (by another start's answer, or spent)
  SaveRecord r;
  const bool readable = fd >= 0 && ReadRecord(fd, &r);
  // Not the record asked about any more (another in its place), one that says the answer
  // already, or one that cannot be read (never acted on: nothing ends it). A record of the seventh
  // form whose file may be cut off part way (kMayBeTorn) is judged as one whose content the user
  // kept while it says no answer; written with the answer it would take the eighth form, whose hash
  // would guard piece hashes that may be damaged: it is left as it is.
  if ((readable && (r.copy != save.copy.string() || r.kept ||
                    (r.seventhForm && save.kind == InterruptedSave::Kind::kMayBeTorn))) ||
      (!readable && hold == RecordHold::kHeld)) {
    ::close(fd);
    return answer;
  }
  if (!readable) {
    // Another process holds it and is writing it: known by the files it names.
    r.inPlace = !save.copyIsNew;
    r.target = save.target.string();
    r.copy = save.copy.string();
  }
  UnrecordedAnswer& why = answer.why;
  why.target = save.target;
  why.record = save.record;
  why.copy = save.copy;
  why.inPlace = r.inPlace;
  why.recordErr = hold == RecordHold::kHeld ? WriteAnswer(save.record, fd, r) : kHeldByAnotherProcess;
  ::close(fd);
  answer.outcome = KeptAnswer::Outcome::kRecorded;
  if (why.recordErr == 0) return answer;
  // The record takes no change, or another process holds it: the copy of a save in place,
  // which the file holding the save's new content would otherwise end, is made read-only,
  // which says the same.
  if (r.inPlace) why.copyErr = MarkCopyKept(r.copy);
  // Held here meanwhile, written into the record as soon as it takes it. Where the copy does
  // not say it either, that is said now: nothing else would keep the answer should the
  // program end first.
  HoldAnswer(save.record, r, !readable, why);
  if (!r.inPlace || why.copyErr != 0) answer.outcome = KeptAnswer::Outcome::kHeld;
  return answer;
}
