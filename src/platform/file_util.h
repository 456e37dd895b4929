// Whole-file reading and crash-safe saving.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/cstring.h"
#include "platform/types.h"

// File names are bytes; most are UTF-8, but not all (a name made under another
// encoding, such as GBK). A name's text keeps every byte that is not UTF-8 as a code
// unit of its own (U+DC80 to U+DCFF, shown as a replacement character), so that the
// name turns back into the same bytes and the file opens and saves under its name.
CString FileNameToCString(std::string_view bytes);
std::string CStringToFileName(const CString& name);
// The bytes of a name typed with its bytes escaped, as `ls -b` and the shell's $'...'
// show them ("\326\320.bfb", three octal digits a byte), as "\xD6\xD0.bfb" or as a
// file URL gives them ("%D6%D0.bfb"), in the form above; the other characters stand
// as they are. Empty when the text holds no escape.
CString UnescapeTypedFileName(const CString& typed);

// Writes bytes to a new temporary file beside path ("<name>.tmp-<pid>-XXXXXX", the
// name shortened where the whole would pass the limit on name lengths), flushes
// it to the disk and renames it over path. On failure the temporary file is
// removed, path keeps its old content, and the result is a readable error text
// (UTF-8); on success it is empty.
// - A symbolic link is saved through: its target is replaced, the link stays.
// - An existing file the user may not write is refused, whatever its folder allows.
// - An existing file keeps its permission bits, owner, group and other names (hard
//   links). Where a replacement could not carry them (the user may not give a file
//   that owner or group), or the folder takes no new file, or the file cannot be
//   replaced by a rename, the file is written in place: its old content is first
//   copied to a file of its own ("<name>.bak-<pid>-XXXXXX" beside it, else in the
//   temporary folder) and the copy verified; a failed write puts the old content
//   back, and only when that fails too does the copy stay (the error names it).
//   A record of the save in the user's private temporary folder names the file and
//   the copy while the save runs: after a crash FindInterruptedSaves finds it. Where
//   no record can be kept, the save is refused rather than written in place.
// - The temporary files of earlier saves of path that died (their process is gone)
//   are removed, as are those of the older form "<name>.tmp-XXXXXX" an hour old, and
//   the copies of in-place saves that died before the file was touched.
// - The temporary file never allows more than the final mode.
// - With SaveLinks::kReplace (the user's own settings files) a symbolic link at path is
//   not followed: the new file takes the link's place.
// - kDurable waits until the new file and its name are on the disk (a saved
//   document survives a power cut); kScratch leaves that to the system (files
//   that live only as long as the program, such as undo steps).
enum class SaveLinks { kFollow, kReplace };
enum class FileDurability { kDurable, kScratch };
std::string SaveBytesAtomically(const std::filesystem::path& path, std::span<const BYTE> bytes,
                                SaveLinks links = SaveLinks::kFollow,
                                FileDurability durability = FileDurability::kDurable);

// Called (when set) with the path of the file the content is about to be written into
// (the temporary file, or the file itself when it is written in place); tests look at
// the file there.
extern std::function<void(const std::filesystem::path&)> g_beforeTemporaryWrite;

// An in-place save whose process died while it wrote the file: the file may be torn
// (neither its old nor its new content). copy holds the file's content from before
// that save, verified intact.
struct InterruptedSave {
  std::filesystem::path target;  // the file that was written in place
  std::filesystem::path copy;    // its content from before the save
  std::filesystem::path record;  // the save's record
};
// The names in the open folder fd (without . and ..), read through a copy of fd so
// that the caller's stays open; empty when it cannot be read.
std::vector<std::string> FolderEntries(int folderFd);

// The in-place saves of processes that are gone whose file holds neither the content
// they wrote nor the content before: each is for the user to decide. Those that
// finished, or died before the file was touched, are cleared away here (record and
// copy), as are copies that no record names (a save that died before it wrote its
// record). With target, only the saves of that file.
std::vector<InterruptedSave> FindInterruptedSaves(const std::filesystem::path* target = nullptr);
// Puts the copy's content back into the file (saved as any file is) and removes the
// copy and the record; empty, or the error (and then both stay).
std::string RestoreInterruptedSave(const InterruptedSave& save);
// Leaves the file as it is and removes the copy and the record.
void DiscardInterruptedSave(const InterruptedSave& save);
// Where the records of in-place saves live (created when missing); empty when the
// user has no private temporary folder.
std::filesystem::path GetSaveRecordFolder();

// Reads the whole regular file at path into out. Returns an empty string on
// success, else a readable error text (UTF-8); files larger than maxBytes are
// refused rather than read.
// Named pipes, devices and other files that are not regular are refused without
// waiting for them.
std::string ReadFileBytes(const std::filesystem::path& path, std::vector<BYTE>& out,
                          size_t maxBytes = size_t{256} << 20);

// As ReadFileBytes, but reads no more than the first n bytes of the file, and gives
// the file's whole size in *fileSize; for a look at a file's head before all of it is read.
std::string ReadFileHead(const std::filesystem::path& path, std::vector<BYTE>& out, size_t n, size_t maxBytes,
                         std::uint64_t* fileSize);

// As ReadFileBytes, for a per-user file others must not plant: a symbolic link in
// the last part of the path, or a file owned by another user, is refused.
std::string ReadOwnFileBytes(const std::filesystem::path& path, std::vector<BYTE>& out, size_t maxBytes);

// Whether a file or folder (open as fd) that carries process number pid in its name
// was left by a process that is gone: no process of that number runs and no one holds
// the lock that a live owner keeps on it (flock). On true the lock is held here until
// fd is closed, so that no other cleaner takes it at the same time.
bool IsLeftBehind(int fd, long pid);
