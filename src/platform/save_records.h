// The records of saves under way, as the file utilities keep them: a record names the
// file a save writes and the file that holds its other content (the copy of the old
// content of a file written in place, or the temporary file of a replacement), and it is
// on the disk before that file is made. A save that ends removes its record; the record of
// a save whose process died tells the next start what that save left (file_util.h:
// FindInterruptedSaves). Records live in the program's folder of the user's state folder
// (paths.h: GetStateFolder), which a restart keeps.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

struct SaveRecord {
  bool inPlace = true;      // written in place (copy: the old content) or replaced (copy: the new file)
  std::string target;       // the file, absolute
  std::string copy;         // the other file, absolute
  bool hadFile = true;      // the file existed when the save began
  bool identified = false;  // dev and ino are known (records of older forms lack them)
  std::uint64_t dev = 0, ino = 0;             // the file's device and inode when the save began
  bool oldHashKnown = false;                  // in place: the old content's hash is known
  std::uint64_t oldSize = 0, oldHash = 0;     // the file's content when the save began
  std::int64_t oldTime = 0, oldTimeNsec = 0;  // and its modification time then
  std::uint64_t newSize = 0, newHash = 0;     // the content the save writes
  // The new content's hashes piece by piece (pieces of chunkSize bytes, the last one
  // shorter): what lets a file cut off part way be told from any other file. With
  // prefixHashes each is the hash of the content from its start to the end of that piece
  // (the last one is newHash); records of the third form hash each piece on its own.
  // Empty in records of older forms.
  std::uint64_t chunkSize = 0;
  std::vector<std::uint64_t> chunkHashes;
  bool prefixHashes = false;
  // A later save of the file completed after this one stopped: the offer to put the kept
  // content into the file has ended (the file is newer), the kept content stays until the
  // user decides. What that save wrote, and when.
  bool savedSince = false;
  std::uint64_t savedSize = 0, savedHash = 0;
  std::int64_t savedTime = 0;
};

// The largest file a record's file is read for: no diagram the program writes is larger.
// A larger file is not read, so not judged.
inline constexpr std::uint64_t kMaxJudgedFileBytes = std::uint64_t{256} << 20;

// Sets the record's new size, hash and piece hashes for bytes: one pass over them.
void DescribeNewContent(std::span<const BYTE> bytes, SaveRecord* r);

// The record file's form, for the tests and the fuzz target: the text of a record, and a
// record from its text (false when it is not one).
std::string EncodeSaveRecord(const SaveRecord& r);
bool DecodeSaveRecord(std::string_view text, SaveRecord* r);

// Whether record (in a record file of process pid) names as its other file one the
// program makes for such a save: "<name>.bak-<pid>-XXXXXX" (in place: beside the file, or
// in one of the program's copies folders) or "<name>.tmp-<pid>-XXXXXX" (a replacement:
// beside the file), never the file itself. A record naming anything else is void.
bool NamesOwnFile(const SaveRecord& r, long pid);

std::uint64_t HashBytes(std::span<const BYTE> bytes);

// The record of one save: Write puts it on the disk (the first call makes the record, a
// later one rewrites it, for another copy name); Remove ends it. A record that was
// neither removed nor kept by Keep is removed when the object goes.
class CSaveRecordFile {
 public:
  CSaveRecordFile() = default;
  ~CSaveRecordFile();
  CSaveRecordFile(const CSaveRecordFile&) = delete;
  CSaveRecordFile& operator=(const CSaveRecordFile&) = delete;

  // False (errno set) when the record cannot be kept.
  bool Write(const SaveRecord& record);
  void Remove();
  // The save failed in a way that leaves the copy the user needs: the record stays.
  void Keep();
  bool IsWritten() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
  std::filesystem::path m_path;
};

// What a completed save wrote over what: the content the file holds now, and (when it
// could be read) what it held before.
struct CompletedSave {
  std::uint64_t size = 0, hash = 0;
  std::int64_t time = 0;  // the file's modification time now
  bool priorKnown = false;
  std::uint64_t priorSize = 0, priorHash = 0;
};
// After a save of path has completed: the records of earlier saves of the file at that
// path (the path they name is this file now) whose save is no longer at work. A record
// whose copy or temporary file holds nothing the user could need (it is gone, holds
// exactly what the file holds now, or the file held that save's old or complete new
// content before this one, so that the record was spent) is removed with that file. Any
// other is kept with what it keeps, and notes that the file was saved since: its offer to
// put the kept content into the file ends, its question whether to keep that content
// waits for the next start.
void DropRecordsOf(const std::filesystem::path& path, const CompletedSave& saved);

// The folder for copies of files written in place whose own folder takes no copy
// (created when missing): in the state folder, else in the private folder in the
// temporary folder; empty when there is neither.
std::filesystem::path GetCopyFolder();

// The hash of the regular file at path (not through a link) when it holds size bytes, no
// more than kMaxJudgedFileBytes; false otherwise.
bool HashFileContent(const std::filesystem::path& path, std::uint64_t size, std::uint64_t* hash);

// Whether the save that keeps the record open as fd is still at work: its process holds
// the record's lock. When it is not, the lock is held here until fd is closed, so that no
// other start judges the record at the same time.
bool IsSaveAtWork(int fd);

// The process number in a name of the form "<pid>-XXXXXX"; 0 when it has another form.
long PidInName(std::string_view rest);
// Six random characters for a new file name.
std::string RandomNameSuffix();
// Writes all n bytes to fd (at its position, or from its start); false (errno set) on failure.
bool WriteAllBytes(int fd, const BYTE* p, size_t n);
bool WriteAllBytesAt(int fd, const BYTE* p, size_t n);
// The absolute, lexically normal form of path, as records name files.
std::string AbsoluteName(const std::filesystem::path& path);
// Makes a rename or a new name in folder durable.
void SyncFolder(const std::filesystem::path& folder);
