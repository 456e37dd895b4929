// Whole-file reading and crash-safe saving.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/composed_text.h"
#include "platform/cstring.h"
#include "platform/types.h"

struct UnmarkedRecord;

// File names are bytes; most are UTF-8, but not all (a name made under another
// encoding, such as GBK). A name's text keeps every byte that is not UTF-8 as a code
// unit of its own (U+DC80 to U+DCFF, shown as a replacement character), so that the
// name turns back into the same bytes and the file opens and saves under its name.
CString FileNameToCString(std::string_view bytes);
std::string CStringToFileName(const CString& name);
// A name as it may be shown (in a question, a message, a window title): control
// characters, line and paragraph breaks and the characters that change the direction of
// the text are made visible ("\x0A", "\u202E"), so that a name cannot add lines to a
// question or turn its text round; a byte that is not UTF-8 shows as its escape ("\xFF",
// as the Open dialog takes it typed).
CString VisibleName(const CString& name);
// A file's name as a message shows it (VisibleName of its text); it stands as it is in
// every language.
CComposedText ShownFileName(const std::filesystem::path& path);
// The bytes of a name typed with its bytes escaped, as `ls -b` and the shell's $'...'
// show them ("\326\320.bfb", three octal digits a byte), as "\xD6\xD0.bfb" or as a
// file URL gives them ("%D6%D0.bfb"), in the form above; the other characters stand
// as they are. Empty when the text holds no escape.
CString UnescapeTypedFileName(const CString& typed);

// Writes bytes to a new temporary file beside path ("<name>.tmp-<pid>-XXXXXX", the
// name shortened where the whole would pass the limit on name lengths), flushes
// it to the disk and renames it over path. On failure the temporary file is
// removed, path keeps its old content, and the result is a readable error text
// (UTF-8, in the interface's language); on success it is empty. A refusal by the file system
// (a read-only one, a full disk) says the reason, that nothing was written (or that the file
// holds its old content again) and that Save As saves the diagram elsewhere.
// - A symbolic link is saved through: its target is replaced, the link stays.
// - An existing file the user may not write is refused, whatever its folder allows.
// - An existing file keeps its permission bits, owner, group and other names (hard
//   links): the new file is looked at, never the answers of the calls that set them. Where a
//   replacement could not carry them (the user may not give a file that owner or group; a file
//   system that sets no mode, as FUSE mounts of network shares and phones refuse it, or that
//   accepts a mode and ignores it, where the new file has another mode than the old), or the
//   folder takes no new file, or the file cannot be replaced by a rename, the file is written in
//   place: its old content is first
//   copied to a file of its own ("<name>.bak-<pid>-XXXXXX" beside it, else in the program's
//   state folder, else in the private folder in the temporary folder), only where that is a file
//   of the user's own (a share may show a new file as another user's, which a later start could
//   neither read back nor remove), and read back by its name as a later start reads it (where
//   none of them holds one, the save is refused, with why for each, and that Save As works);
//   a failed write puts the old content back, and only when that fails too does the copy
//   stay (the error names it). The file is written only while the path still names the
//   file whose old content was copied (its device and inode, and a name of it left): one
//   another program moved, replaced or deleted meanwhile is refused with nothing written,
//   and one moved while it was written gets its old content back, the save refused. A copy
//   that went into the temporary folder, which a restart empties, is said in *notice (when
//   given), with why the other places took none, unless the start says that records go
//   there too: once for each life of that folder. Where its record went there with it (the
//   state folder takes none now), nothing of a save cut off would outlive a restart: that
//   is asked (message_sink.h) before the file is written, once for each life of that
//   folder; No, the default (so also where nothing can ask), writes nothing, and *declined
//   (when given) says the user chose so. The file is written only as it was when its old
//   content was copied.
// - A save of the user's own file (kFollow and kDurable) keeps a record of itself while
//   it runs, in the program's state folder (which a restart keeps), written before the
//   file it names (the copy, or the temporary file) exists: after a crash or a power cut
//   FindInterruptedSaves finds what the save left. Where no record can be kept, a save
//   in place is refused; a replacement goes on without one.
// - A completed save of a file ends the records of earlier saves of the file at that path
//   whose process is gone only where nothing they keep is lost by it (DropRecordsOf); the
//   others keep their copy or temporary file and note that the file was saved since. What
//   could not be noted (the disk full, the records' folder closed) goes into *notice (when
//   given; empty when all was noted), for the user: the save itself succeeded; the program
//   goes on trying to note it (record_work.h). A record another process holds is marked
//   later, as the program goes on (ContinueRecordWork), which says it when its wait ends
//   without the record.
// - A file that keeps the content of a save that stopped (its copy or temporary file, by
//   any of its names, also one made read-only for the user's answer) is not written over
//   while its record asks about that content: the error says so, and that another name
//   works.
// - The program's own files (kReplace, or kScratch) are saved without a record; the
//   temporary files of their earlier saves that died (their process is gone) are
//   removed, as are those of the older form "<name>.tmp-XXXXXX" an hour old.
// - The temporary file never allows more than the final mode.
// - With SaveLinks::kReplace (the user's own settings files) a symbolic link at path is
//   not followed: the new file takes the link's place.
// - kDurable waits until the new file and its name are on the disk (a saved
//   document survives a power cut); kScratch leaves that to the system (files
//   that live only as long as the program, such as undo steps).
// - With over (a save of a window's own file), the file at path is written over only while it
//   is the file over describes (LookAtFile: the same file, holding the same content, the same
//   owner's), and a new file is made there only while nothing stands there (over->there false):
//   otherwise nothing is written, and the error says that another program changed, replaced or
//   deleted it (or put a file there) while it was saved, and what the next save there does: to
//   save again only where that can change something (not where a look then finds the file as
//   over describes it, its file system showing it otherwise each time, nor where it is as an
//   earlier refused save there found it, unchanged since); else Save As.
//   A replacement exchanges the new file with the one at the path in one step (where the file
//   system can: most can, not NFS), then reads the file it took the place of, the one read of
//   that file in the save: one that is not the file over describes (another program renamed
//   another file over the path at the last moment) is exchanged back, and nothing is written.
//   Where the file system cannot exchange, that file is read just before the rename. A save in
//   place reads it before its copy is made and once more just before the write. With
//   over->replaceLink the new file takes the place of the link at the path, only while that is
//   the link over describes. Where the file system that held the file is no longer mounted where it
//   was (over->mountPoint, MountAway), nothing is made in the folder it was mounted on, and the save
//   says so (MountAwayText) wherever it finds that: before it writes, as it writes (the new file is
//   made in the file's folder held open, never in the folder the path leads to once the mount went),
//   at its last look. *written (when given) gets the file as the save left it (on success), with the
//   mount point of its folder.
enum class SaveLinks { kFollow, kReplace };
enum class FileDurability { kDurable, kScratch };
struct FileSeen;
std::string SaveBytesAtomically(const std::filesystem::path& path, std::span<const BYTE> bytes,
                                SaveLinks links = SaveLinks::kFollow,
                                FileDurability durability = FileDurability::kDurable,
                                CComposedText* notice = nullptr, bool* declined = nullptr,
                                const FileSeen* over = nullptr, FileSeen* written = nullptr);

// A file as the program read or wrote it, or found it at a path: which file it is (its device
// and inode), what it holds (its size and the hash of its content, HashBytes), whose it is and
// when it was last changed. The same file is told by all of them but the times: a device and
// inode alone may be another file's now (a file deleted, its numbers given to the next), and a
// content alone may be another file's.
struct FileSeen {
  bool there = false;    // a file stands at the path (else nothing does; the rest is not known)
  bool regular = false;  // a regular file (not a folder, a pipe, a device)
  std::uint64_t dev = 0, ino = 0;
  std::uint64_t size = 0;
  bool hashKnown = false;  // its content could be read (no larger than kMaxJudgedFileBytes)
  std::uint64_t hash = 0;
  std::uint32_t uid = 0;
  std::uint32_t mode = 0;               // its permission bits (with the set-id and sticky bits)
  std::uint64_t links = 0;              // how many names it has (hard links)
  std::int64_t time = 0, timeNsec = 0;  // its modification time (since 1970)
  // Its status change time, which the system sets at every change of the file (its content,
  // its owner, its mode, a rename) and no program can set back.
  std::int64_t changed = 0, changedNsec = 0;
  // Whether its status alone (the same file, size, owner and times) tells that it holds what it
  // held when it was seen: cleared where a save found otherwise (another program changed it
  // within the same tick of the clock as the look), so that the next look reads its content.
  bool statusTells = true;
  // The path itself was a symbolic link (the rest describes the file it led to): the link's
  // device and inode, its owner and where it led.
  bool link = false;
  std::uint64_t linkDev = 0, linkIno = 0;
  std::uint32_t linkUid = 0;
  std::string linkTarget;
  // As what a save may write over (SaveBytesAtomically's over): the save puts the new file in
  // the place of the link at the path (the user chose so), and what the link leads to stays
  // as it is.
  bool replaceLink = false;
  // Where the file system that held it was mounted (MountPointOf its folder, the folder as the
  // system names it, its links resolved): noted where a window's file was read or written
  // (ReadFileBytes' and ReadFileHead's seen, SaveBytesAtomically's written), and carried in what a
  // save of it may write over; empty where not known (a look by LookAtFile). MountAway tells by it
  // that the file system is not mounted there any more.
  std::string mountPoint;
  // Whether this is the file seen: the same file, content and owner (or nothing at the path,
  // as nothing was).
  bool SameAs(const FileSeen& seen) const;
  // Whether this is the file seen though its file system numbers it otherwise now: a share mounted
  // again numbers its files afresh (sshfs, in the order they are looked up) and may get another
  // device number, and so may a disk mounted again. Another device or inode, but the same content
  // (size and hash), the same owner and mode, a single name, and the same link at the path or none
  // (the same target, the same owner): what a save would write over is exactly what the window
  // last opened or saved there. Another content, owner or mode, a second name or a link put at the
  // path is another file.
  bool SameRenumbered(const FileSeen& seen) const;
  // Whether the path is what it was where it was seen: no link either time, or the same link.
  bool SameLink(const FileSeen& seen) const;
  // Whether this look at the path's status (LookAtStatus) finds the file seen as it was seen:
  // the same link (or none), the same file, size, owner and times.
  bool SameStatus(const FileSeen& seen) const;
};
// What stands at path now, through its links (as a save writes it); *err (when given) gets why
// its content could not be read: the error of its open or read (0 when it was read, is larger than
// kMaxJudgedFileBytes, changed while it was read, or nothing is there), or of the look at its
// status where even that failed (its file system not answering: then there is set, regular is
// not, and nothing else of it is known; StatusUnknown). A named pipe or a device is not opened.
FileSeen LookAtFile(const std::filesystem::path& path, int* err = nullptr);
// Whether a look by LookAtFile that gave err could not see the status of what stands at the path.
inline bool StatusUnknown(const FileSeen& seen, int err) {
  return seen.there && !seen.regular && err != 0;
}
// Whether a call's error says that the file system did not answer (a share whose connection to its
// server dropped: "Transport endpoint is not connected"; a disk that fails), rather than anything of
// the file: a look that met it tells nothing of what stands at the path.
bool FileSystemDidNotAnswer(int err);

// Whether the folder at path is the root of a mounted file system (the system says so: a folder a
// file system is mounted on, the root folder; where it does not, before Linux 5.8, a folder on
// another device than the folder above it): 1 or 0, or -1 where it cannot be looked at (errno set:
// ENOENT where nothing is there). Links are followed, as a path through them is.
int IsMountRoot(const std::filesystem::path& path);
// Where the file system that holds folder (an absolute path) is mounted: folder or the nearest folder
// above it, on the path as given, that is the root of a mount; empty where that cannot be told.
std::string MountPointOf(const std::filesystem::path& folder);
// Whether the file system that held the file seen is no longer mounted where it was
// (seen.mountPoint): nothing stands at that folder now, or it is not the root of a mount any more, so
// that the file's path leads into the folder that file system was mounted on (a share whose
// connection ended, which unmounts it; a disk unmounted or taken out). A file system mounted there
// again (a share mounted anew, with other numbers: FileSeen::SameRenumbered) is not away, nor is
// one that cannot be looked at (its connection dropped, the mount still there), nor where the mount
// point is not known.
bool MountAway(const FileSeen& seen);
// Why a save of a window's file (seen) wrote nothing at path: the file system that held it is not
// mounted where it was (MountAway), so that nothing is written into the folder it was mounted on.
// The same words wherever the save finds it: before it writes, while it writes, at its last look.
CComposedText MountAwayText(const std::filesystem::path& path, const FileSeen& seen);
// Why a save at path wrote nothing where the file system refused or did not answer (err) before
// anything reached the file: "Cannot save ...: reason.", that nothing was written and the file is as
// it was, and what works. The same words wherever a save meets it.
CComposedText FileSystemRefusalText(const std::filesystem::path& path, int err);
// The same without its content (hashKnown false): the status of what stands at path, and the
// link there.
FileSeen LookAtStatus(const std::filesystem::path& path);
// Whether a save can put a new file in the place of the symbolic link at path (a folder the
// user may write, and the user's own link or folder where the folder keeps its entries apart,
// sticky): 0, or why not (errno).
int WhySaveCannotReplaceLink(const std::filesystem::path& path);
// Where a save at path cannot write the file now (its folder not there, a folder that takes no
// new file where nothing stands, a file the user may not write, a folder in its place): why, an
// errno value, and in *folder the folder when the cause is there; 0 when a save may write it.
int WhySaveCannotWrite(const std::filesystem::path& path, std::filesystem::path* folder = nullptr);
// The advice after a save at path that wrote nothing because another program moved, replaced
// or deleted the file (or its folder): to save again, where a save at that path can write now
// (a save of the window's own file first asks about the file there, LookAtFile; asked says
// so), else why it cannot and to save the diagram elsewhere with Save As.
CComposedText SaveAgainAdvice(const std::filesystem::path& path, bool asked = false);

// What a completed save could not note in the records of earlier saves of its file, for
// the user: each record, what it keeps, and why.
CComposedText UnmarkedRecordsText(const std::vector<UnmarkedRecord>& unmarked);

// The points of a save where it can be stopped on purpose (the fault points of the
// tests that kill saves): kWrite just before the content goes into a file (the temporary
// file, or the file itself when it is written in place; the path is that file's), kReplace
// once the temporary file is complete, just before it takes the file's place, kExchanged once
// it took the place of the file of a window (exchanged with it: the path given is the
// temporary name, where that file is now), before the save looks at what it took the place
// of, kWritten once the content is in a file written in place (before the save looks whether
// the path still names that file).
enum class SaveStep { kWrite, kReplace, kExchanged, kWritten };
// Called (when set) at each step with the path of the file concerned.
extern std::function<void(SaveStep, const std::filesystem::path&)> g_saveStep;

// Whether two paths name the same file: the same device and inode when both are there,
// else the same absolute path.
bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b);
// The absolute, lexically normal form of path, as the records of saves name files.
std::string AbsoluteName(const std::filesystem::path& path);

// The names in the open folder fd (without . and ..), read through a copy of fd so
// that the caller's stays open; empty when it cannot be read.
std::vector<std::string> FolderEntries(int folderFd);

// The process number in a name of the form "<pid>-XXXXXX"; 0 when it has another form.
long PidInName(std::string_view rest);
// Six random characters for a new file name.
std::string RandomNameSuffix();
// Writes all n bytes to fd (at its position, or from its start); false (errno set) on failure.
bool WriteAllBytes(int fd, const BYTE* p, size_t n);
bool WriteAllBytesAt(int fd, const BYTE* p, size_t n);
// Makes a rename or a new name in folder durable.
void SyncFolder(const std::filesystem::path& folder);

// Reads the whole regular file at path into out. Returns an empty string on
// success, else a readable error text (UTF-8, in the interface's language); files
// larger than maxBytes are refused rather than read.
// Named pipes, devices and other files that are not regular are refused without
// waiting for them.
// *seen (when given) gets the file read, its content as read (LookAtFile's form).
std::string ReadFileBytes(const std::filesystem::path& path, std::vector<BYTE>& out,
                          size_t maxBytes = size_t{256} << 20, FileSeen* seen = nullptr);

// As ReadFileBytes, but reads no more than the first n bytes of the file, and gives
// the file's whole size in *fileSize; for a look at a file's head before all of it is read.
// *seen (when given) gets the file read where the head is all of it.
std::string ReadFileHead(const std::filesystem::path& path, std::vector<BYTE>& out, size_t n, size_t maxBytes,
                         std::uint64_t* fileSize, FileSeen* seen = nullptr);

// As ReadFileBytes, for a per-user file others must not plant: a symbolic link in
// the last part of the path, or a file owned by another user, is refused.
std::string ReadOwnFileBytes(const std::filesystem::path& path, std::vector<BYTE>& out, size_t maxBytes);

// Whether a file or folder (open as fd) that carries process number pid in its name
// was left by a process that is gone: no process of that number runs and no one holds
// the lock that a live owner keeps on it (flock). On true the lock is held here until
// fd is closed, so that no other cleaner takes it at the same time.
bool IsLeftBehind(int fd, long pid);
