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
};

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

// The identity of a file before a save, for DropRecordsOf.
struct FileBefore {
  bool exists = false;
  std::uint64_t dev = 0, ino = 0;
};

// After a save of path has completed: the records of earlier saves of the same file
// (the same device and inode as before this save; a file that did not exist by its
// path) whose process is gone are removed, with the files they name. The file now holds
// what the user saved last.
void DropRecordsOf(const std::filesystem::path& path, const FileBefore& before);

// The folder for copies of files written in place whose own folder takes no copy
// (created when missing); empty when the user has no state folder.
std::filesystem::path GetCopyFolder();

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
