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
// A name as it may be shown (in a question, a message, a window title): control
// characters, line and paragraph breaks and the characters that change the direction of
// the text are made visible ("\x0A", "\u202E"), so that a name cannot add lines to a
// question or turn its text round.
CString VisibleName(const CString& name);
// A path in double quotes, as error texts name it ("\"/home/a/b.ini\"").
std::string QuotedFileName(const std::filesystem::path& path);
// The bytes of a name typed with its bytes escaped, as `ls -b` and the shell's $'...'
// show them ("\326\320.bfb", three octal digits a byte), as "\xD6\xD0.bfb" or as a
// file URL gives them ("%D6%D0.bfb"), in the form above; the other characters stand
// as they are. Empty when the text holds no escape.
CString UnescapeTypedFileName(const CString& typed);

// Writes bytes to a new temporary file beside path ("<name>.tmp-<pid>-XXXXXX", the
// name shortened where the whole would pass the limit on name lengths), flushes
// it to the disk and renames it over path. On failure the temporary file is
// removed, path keeps its old content, and the result is a readable error text
// (UTF-8, in the interface's language); on success it is empty.
// - A symbolic link is saved through: its target is replaced, the link stays.
// - An existing file the user may not write is refused, whatever its folder allows.
// - An existing file keeps its permission bits, owner, group and other names (hard
//   links). Where a replacement could not carry them (the user may not give a file
//   that owner or group), or the folder takes no new file, or the file cannot be
//   replaced by a rename, the file is written in place: its old content is first
//   copied to a file of its own ("<name>.bak-<pid>-XXXXXX" beside it, else in the
//   program's state folder) and the copy verified; a failed write puts the old content
//   back, and only when that fails too does the copy stay (the error names it).
// - A save of the user's own file (kFollow and kDurable) keeps a record of itself while
//   it runs, in the program's state folder (which a restart keeps), written before the
//   file it names (the copy, or the temporary file) exists: after a crash or a power cut
//   FindInterruptedSaves finds what the save left. Where no record can be kept, a save
//   in place is refused; a replacement goes on without one.
// - A completed save of a file ends the records of earlier saves of the file at that path
//   whose process is gone only where nothing they keep is lost by it (DropRecordsOf); the
//   others keep their copy or temporary file and note that the file was saved since.
// - The program's own files (kReplace, or kScratch) are saved without a record; the
//   temporary files of their earlier saves that died (their process is gone) are
//   removed, as are those of the older form "<name>.tmp-XXXXXX" an hour old.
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

// The points of a save where it can be stopped on purpose (the fault points of the
// tests that kill saves): kWrite just before the content goes into a file (the temporary
// file, or the file itself when it is written in place; the path is that file's), kReplace
// once the temporary file is complete, just before it takes the file's place.
enum class SaveStep { kWrite, kReplace };
// Called (when set) at each step with the path of the file concerned.
extern std::function<void(SaveStep, const std::filesystem::path&)> g_saveStep;

// Whether two paths name the same file: the same device and inode when both are there,
// else the same absolute path.
bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// What a save whose process died (a crash, kill, power cut) left for the user to decide.
struct InterruptedSave {
  enum class Kind {
    // Written in place and cut off: the file holds neither its old nor its new content;
    // copy holds the old content, intact.
    kTorn,
    // Cut off before the new content, complete in copy (the save's temporary file), took
    // the file's place: the file holds what it held before that save (or is not there,
    // when that save was its first).
    kUnfinished,
    // The file is not where the save left it (renamed, moved, replaced by another file,
    // its folder or drive missing) and holds neither content as far as can be seen: copy
    // holds the old content (in place) or the complete new content. Without a target, a
    // copy in the program's own folder that no record names.
    kKept,
    // Opening a file that is not at the path a record names, but has the device and inode
    // that file had (moved; or another file given the same numbers): only named.
    kMaybeMoved,
    // The file was saved since that save stopped (a later save of it completed): the
    // content copy keeps (the old content, or the new content that never took the file's
    // place) is no longer offered over the newer file, but kept until the user decides.
    kSavedSince,
    // A record that this version does not act on (see VoidReason): kept, named, never
    // acted on.
    kVoid,
  };
  // Why a record is void.
  enum class VoidReason {
    kForeign,      // it names as its other file one the program never makes for such a save
    kUnknownForm,  // a form this version does not know (a newer version's)
    kDamaged,      // it cannot be read
  };
  Kind kind = Kind::kKept;
  std::filesystem::path target;  // the file (empty: not known)
  std::filesystem::path opened;  // kMaybeMoved: the file opened
  std::filesystem::path copy;    // the other content
  std::filesystem::path record;  // the save's record (empty: none)
  bool copyIsNew = false;        // copy holds the new content (else the content before that save)
  bool fileFound = false;        // the file is there and could be looked at
  std::uint64_t fileSize = 0;
  std::int64_t fileTime = 0;  // the file's modification time (seconds since 1970)
  std::uint64_t copySize = 0;
  std::int64_t copyTime = 0;   // when copy's content was the file's (old) or was written (new)
  std::int64_t savedTime = 0;  // kSavedSince: when the later save completed
  VoidReason voidReason = VoidReason::kForeign;  // kVoid
};

// The names in the open folder fd (without . and ..), read through a copy of fd so
// that the caller's stays open; empty when it cannot be read.
std::vector<std::string> FolderEntries(int folderFd);

// kTidy clears away what is provably spent on the way; kLeave changes nothing (an
// unattended run: whatever it finds stays for the next start that can ask).
enum class SaveTidying { kTidy, kLeave };
// The saves of processes that are gone that left something for the user to decide
// (with target, only the saves of that file, found by its name or, when it was renamed
// or moved since, by its device and inode). With kTidy, records whose file holds exactly
// the old or exactly the new content, or whose other file is gone or holds only the start
// of a content that never took the file's place, are removed with what they name; without
// a target, empty copies in the program's own folders that no record names go too, as do
// empty record files. Only what a record names, or what the program's own folders hold,
// is ever removed; a record that cannot be read is kept (kVoid).
// Each file a record names is read at most once by one call, however many records name it.
std::vector<InterruptedSave> FindInterruptedSaves(const std::filesystem::path* target = nullptr,
                                                  SaveTidying tidying = SaveTidying::kTidy);
// The save's record judged again, as FindInterruptedSaves would judge it now (after an
// answer to another question changed the file); false when nothing of it is left to
// decide (its record is gone or spent: removed on the way).
bool JudgeInterruptedSaveAgain(const InterruptedSave& save, InterruptedSave* now);
// Puts the copy's content into the file (saved as any file is) and removes the copy and
// the record; empty, or the error (and then both stay).
std::string RestoreInterruptedSave(const InterruptedSave& save);
// Leaves the file as it is and removes the copy and the record.
void DiscardInterruptedSave(const InterruptedSave& save);
// Where the records of saves live (created when missing): the state folder's, else (the
// user has no state folder of the user's own) the private folder in the temporary folder,
// which a restart may empty; empty when there is neither. *temporary (when given) says
// which.
std::filesystem::path GetSaveRecordFolder(bool* temporary = nullptr);
// Why the records of saves do not go into the state folder, in the interface's language:
// no state folder of the user's own (GetStateFolderProblem), or what stands at its
// "saves" folder, or why that takes no new file; empty when they go there.
CString GetStateRecordFolderProblem();
// Why the records of saves cannot go into the private folder in the temporary folder
// either (err: why making a record there failed), in the interface's language.
CString GetPrivateRecordFolderProblem(int err);

// A file beside a file that a save of it, by a process that is gone, left without a
// record (a version of the program that kept its records in the temporary folder, which
// a restart emptied): "<name>.bak-<pid>-XXXXXX", a copy of its content before a save in
// place, or "<name>.tmp-<pid>-XXXXXX", the new content of a save that did not end.
struct LeftFile {
  std::filesystem::path path;
  bool newContent = false;  // a save's temporary file (else a copy of the old content)
  std::uint64_t size = 0;
  std::int64_t time = 0;
};
// Such files beside target that hold anything (regular files of this user); nothing is
// removed: no record says they are the program's.
std::vector<LeftFile> FindLeftFilesBeside(const std::filesystem::path& target);

// Reads the whole regular file at path into out. Returns an empty string on
// success, else a readable error text (UTF-8, in the interface's language); files
// larger than maxBytes are refused rather than read.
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
