// The records of saves under way, as the file utilities keep them (file_util.h:
// SaveBytesAtomically): a record names the file a save writes and the file that holds its
// other content (the copy of the old content of a file written in place, or the temporary
// file of a replacement), and it is on the disk before that file is made. A save that ends
// removes its record; the record of a save whose process died tells the next start what
// that save left (FindInterruptedSaves), and what the user answered about it. Records live
// in the program's folder of the user's state folder (paths.h: GetStateFolder), which a
// restart keeps.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/composed_text.h"
#include "platform/cstring.h"
#include "platform/types.h"

// How a record's hashes were made: records of the first six forms hashed their contents
// byte by byte (FNV-1a, 64 bits) and are judged so; the seventh and eighth forms name their
// hash, the one content hash of the program (HashBytes).
enum class RecordHash { kFnv1a, kContent };

struct SaveRecord {
  RecordHash hash = RecordHash::kContent;  // how its hashes below were made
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
  // The user was asked about the kept content and chose to keep it (records of the fifth
  // form): the file holding the save's new content no longer ends the record.
  bool kept = false;
  // In place, its copy in the private folder of a temporary folder (records of the sixth
  // form): the file system that held that folder when the save began, so that a later start
  // tells a copy that went with a restart from one on a file system not mounted now. Where
  // it was mounted (empty: not known), its device and its id, and whether it keeps nothing
  // once it is unmounted (a file system in memory).
  std::string copyMount;
  std::uint64_t copyDev = 0, copyFsid = 0;
  bool copyVolatile = false;
  // A replacement whose exchange took another program's file (or link) from the file's path,
  // which lies under the temporary name now: seen by a start or a later save while the file held
  // exactly the save's new content (the exchange was done), and kept in the record (eighth form),
  // so that it is still told once the file was saved since.
  bool otherTaken = false;
  // Read from a record of the seventh form, which gives the user's answer only where it keeps
  // (a record cut off before that line reads as one without it): written again in that form
  // while it holds no answer to keep, in the eighth once it does.
  bool seventhForm = false;
  // Read from a record whose answer no hash guards and that does not say it keeps: one of the
  // seventh form without that line (its answer may have been cut off: the version that wrote the
  // form wrote the answer over the record in place, where a crash cuts it) or of the sixth whose
  // answer says no (one changed byte makes a "1" a "0"). It is judged as one whose content the
  // user chose to keep, wherever that decides: neither a later save of the file nor the file
  // holding that save's new content ends it.
  bool answerUnknown = false;
};

// The largest file a record's file is read for: no diagram the program writes is larger.
// A larger file is not read, so not judged.
inline constexpr std::uint64_t kMaxJudgedFileBytes = std::uint64_t{256} << 20;

// Sets the record's new size, hash and piece hashes for bytes: one pass over them.
void DescribeNewContent(std::span<const BYTE> bytes, SaveRecord* r);
// Sets the record's copy file system for a copy in folder (a copies folder of the private
// folder in a temporary folder): where the file system that holds folder is mounted, its
// device and id, and whether it lives in memory only.
void DescribeCopyFileSystem(const std::filesystem::path& folder, SaveRecord* r);

// The record file's form, for the tests and the fuzz target: the text of a record, and a
// record from its text (false when it is not one). A record is written in the eighth form,
// which names its hash (RecordHash::kContent), says the file system of a copy in a temporary
// folder where there is one, whether a replacement's exchange took another program's file, and
// the user's answer either way, and ends with the hash of all of
// its text before that line, so that a record cut off anywhere or with any byte changed is not
// read (damaged: kept, named, never acted on). A record of the seventh form (a record of the
// version before, the answer written only where it keeps) is written again in that form until
// it holds the answer to keep, then in the eighth. A record of an earlier form
// (RecordHash::kFnv1a, read from the disk) is written again in its own form: the fourth,
// unless it holds the user's answer (kept), which only the fifth form holds, or the file
// system of a copy in a temporary folder, which only the sixth form holds. A version that
// reads some of these forms and not the others leaves a record of another form alone.
std::string EncodeSaveRecord(const SaveRecord& r);
bool DecodeSaveRecord(std::string_view text, SaveRecord* r);

// Whether record (in a record file of process pid) names as its other file one the
// program makes for such a save: "<name>.bak-<pid>-XXXXXX" (in place: beside the file, in
// one of the program's copies folders, or in the private folder in a temporary folder, that
// of another $TMPDIR too) or "<name>.tmp-<pid>-XXXXXX" (a replacement: beside the file), never
// the file itself. A record naming anything else is void.
bool NamesOwnFile(const SaveRecord& r, long pid);

// The one content hash of the program (XXH3, 64 bits): what a file is judged by (a window's
// file as it opened or saved it, a save's record), on the processor's widest vector unit: about a
// third of an instruction a byte with AVX2.
std::uint64_t HashBytes(std::span<const BYTE> bytes);
// HashBytes of the content of the file open as fd, read from its start: false when it does
// not hold size bytes (it changed while it was read) or cannot be read.
bool HashOpenedFile(int fd, std::uint64_t size, std::uint64_t* hash);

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
  // A replacement refused after its temporary file was made, which could not be removed then (a
  // share whose connection dropped, or that went away): the record stays, as with Keep, and this
  // program notes it as a refusal of its own. A later save of the file that completes in this
  // program ends it, with that file while the file holds what the refused save was writing: a
  // content of one of its windows that the later save went past (SettleAfterSave).
  void KeepRefused();
  bool IsWritten() const { return m_fd >= 0; }
  // The record lies in the private folder in the temporary folder (GetSaveRecordFolder).
  bool IsTemporary() const { return m_temporary; }
  // Why the state folder took no record, when the record lies in the temporary folder: what
  // stands in the way of its records folder, or that folder and the error of the write there.
  const CComposedText& StateRefusal() const { return m_stateRefusal; }

 private:
  int m_fd = -1;
  std::filesystem::path m_path;
  bool m_temporary = false;
  // What the record last written says of the save: whether it replaces the file, the other file it
  // names and the new content (KeepRefused).
  bool m_replace = false;
  std::string m_copy;
  RecordHash m_hash = RecordHash::kContent;
  std::uint64_t m_newSize = 0, m_newHash = 0;
  CComposedText m_stateRefusal;
};

// What a completed save wrote over what: the content the file holds now, and (when it
// could be read) what it held before, each with the file's device and inode.
struct CompletedSave {
  std::filesystem::path requested;  // the file as the save was asked to write it (messages name it)
  std::span<const BYTE> content;    // what the file holds now
  std::uint64_t size = 0, hash = 0;
  std::int64_t time = 0;  // the file's modification time now
  bool identified = false;
  std::uint64_t dev = 0, ino = 0;
  bool priorKnown = false;
  std::uint64_t priorSize = 0, priorHash = 0;
  // What the file held before, where the save read it (empty otherwise): a record of an
  // earlier form is judged with its own hash of it.
  std::span<const BYTE> priorContent;
  bool priorIdentified = false;
  std::uint64_t priorDev = 0, priorIno = 0;
  RecordHash hashKind = RecordHash::kContent;  // how hash and priorHash were made
};
// The completed save with its hashes made as record r's are (from its contents; a content it
// does not hold is not known then).
CompletedSave CompletedSaveFor(const CompletedSave& saved, const SaveRecord& r);
// What a completed save wrote, as its own record described it (the content before and the
// content written, bytes) before it took the file's place; the file's look now is not in it.
CompletedSave CompletedSaveOf(const std::filesystem::path& requested, const SaveRecord& record,
                              std::span<const BYTE> bytes);
// Why a record took no change: an errno value, or kHeldByAnotherProcess: another process
// (a start of the editor that reads it, a save that marks it) held its lock.
inline constexpr int kHeldByAnotherProcess = -1;
// That reason for the user: the system's text of the error, or that another start of the
// editor held the record.
CComposedText RecordErrorName(int err);

// A record that a completed save could not mark: the record, the content it keeps, why
// (RecordErrorName) and the file as that save was asked to write it.
struct UnmarkedRecord {
  std::filesystem::path record, copy;
  int err = 0;
  std::filesystem::path requested;
};
// After a save of path has completed: the records of earlier saves of the file at that path
// (the path they name is this file now) whose save is no longer at work. The work that
// waits in this program goes first (record_work.h: CatchUpRecordWork): the answers to keep
// that it holds are written, and the marks of earlier saves that wait. A record that keeps
// nothing the user could need, before this save or now (the one rule of RecordSpent), is
// removed, with its copy or temporary file when that holds only what the record kept. Any
// other is kept with what it keeps, and notes that the file was saved since: its offer to
// put the kept content into the file ends, its question whether to keep that content waits
// for the next start. A mark that cannot be written now waits in the program, which tries it
// again for as long as it runs (HoldMark): one whose record another process holds is not
// waited for here, and is said when the wait for it ends (ContinueRecordWork); the others are
// returned, for the save to say. A record that cannot be read is never waited for.
std::vector<UnmarkedRecord> DropRecordsOf(const std::filesystem::path& path, const CompletedSave& saved);

// Whether path is a file that a record of a save keeps (its copy or temporary file): a
// save must not write over it. *target (when given) gets the file that record is of.
bool IsKeptByRecord(const std::filesystem::path& path, std::filesystem::path* target = nullptr);

// The folders for the copy of a file written in place whose own folder takes none, in the
// order a save tries them: the state folder's, then the private folder in the temporary
// folder's (created when missing). Where one cannot be had, folder is empty and problem says
// why (its name and what stands there, or why it cannot be made).
enum class CopyPlace { kState, kTemporary };
struct CopyFolder {
  std::filesystem::path folder;
  CComposedText problem;
};
CopyFolder GetCopyFolder(CopyPlace place);

// The hash of the regular file at path (not through a link) when it holds size bytes, no
// more than kMaxJudgedFileBytes; false otherwise.
bool HashFileContent(const std::filesystem::path& path, std::uint64_t size, std::uint64_t* hash);

// Whether the save that keeps the record open as fd is still at work: its process holds
// the record's lock. When it is not, the lock is held here until fd is closed, so that no
// other start judges the record at the same time.
bool IsSaveAtWork(int fd);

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
    // A save in place whose record does not say what the file held before it (the hash of
    // that content): what its copy holds cannot be checked, so it is never put back; it is
    // named, and kept until the user decides.
    kUnchecked,
    // A save in place whose copy of the old content lay in the private folder in a temporary
    // folder, and cannot be used (copyLoss: gone with a restart, on a file system not mounted
    // now, or in a folder others may enter now): the file is named (cut off part way, or
    // holding neither content), nothing can be put back; the record stays until the user
    // lets it go (one whose copy cannot be reached now stays until it can).
    kCopyLost,
    // A save in place whose record no hash of its own guards (one of an earlier version: the
    // seventh form or one before it), the file it wrote into (its device and inode) holding
    // neither its content from before that save nor all of the new one, nor a part of both as the
    // record's piece hashes tell it: a damaged byte among those hashes would hide a cut, so the
    // file may be cut off part way. Its copy holds the old content (checked by its hash): it is
    // offered back, never for deletion.
    kMayBeTorn,
    // A new file that a save made at its path and wrote there (where nothing stood: a folder that
    // keeps each file to its owner and is another user's), cut off before it was whole: the file
    // it made (its device and inode) holds neither all of what that save was writing nor what a
    // later save of it wrote (fileTorn: it holds only the start of that content). Nothing stood
    // there before, so nothing can be put back: the file is named, and the record stays until the
    // user lets it go (copy: the empty file that keeps the record's place).
    kNewFileCut,
    // A record that this version does not act on (see VoidReason): kept, named, never
    // acted on.
    kVoid,
  };
  // Why a record is void.
  enum class VoidReason {
    kForeign,      // it names as its other file one the program never makes for such a save
    kUnknownForm,  // a form this version does not know (a newer version's)
    kDamaged,      // it cannot be read
    // Its other file no longer holds what it kept (something else was put there): it keeps
    // nothing any more.
    kNothingKept,
    // In place, its copy in the private folder of a temporary folder that is not private
    // now (another's, or open to others), its file whole: nothing there is looked at or
    // removed.
    kOpenFolder,
    // Its other file is not there, but a file in that folder that no record names has the name
    // such a save gives it but for its six random characters (lookAlike): the name in the record
    // may be damaged, and what that save kept may lie there.
    kMisnamed,
    // A replacement of a window's file whose exchange took another program's file (or link) from
    // the file's path (that program put it there while the save put its new file there), and
    // which stopped before it put that back (killed, or unable to): that file lies under the
    // save's temporary name, kept there. Told by the file holding exactly the save's new content,
    // or by the record (SaveRecord::otherTaken).
    kExchanged,
    // It keeps nothing any more (its other file holds only what it kept, or a part of it, and the
    // file does not need it), but that other file could not be removed (removeErr: its file system
    // shows it as another user's, kNotOwnFile, or why its removal failed): the record stays with
    // it, so that each start names it until it is gone.
    kNotRemoved,
    // Its other file is there but cannot be read (removeErr: why): what it holds is not known.
    kUnreadable,
  };
  // kCopyLost: why the copy cannot be used.
  enum class CopyLoss {
    kGone,        // not there, on the file system that held it: a restart emptied that folder
    kNotMounted,  // the file system that held it is not mounted where it was: it cannot be reached now
    kOpenFolder,  // its private folder is another's or open to others now: not looked at
  };
  Kind kind = Kind::kKept;
  std::filesystem::path target;  // the file (empty: not known)
  std::filesystem::path opened;  // kMaybeMoved: the file opened
  std::filesystem::path copy;    // the other content (kCopyLost: where it was)
  std::filesystem::path record;  // the save's record (empty: none)
  bool copyIsNew = false;        // copy holds the new content (else the content before that save)
  // In place: copy lies in the private folder in a temporary folder, which a restart of the
  // computer empties; what the user keeps there now is gone after it.
  bool copyTemporary = false;
  bool fileFound = false;  // the file is there and could be looked at
  // kUnchecked, kCopyLost, kNewFileCut: the file holds the start of the content that save was
  // writing, as a save cut off part way leaves it (for kUnchecked also the rest as the copy holds it).
  bool fileTorn = false;
  std::uint64_t fileSize = 0;
  std::int64_t fileTime = 0;   // the file's modification time (seconds since 1970)
  std::uint64_t copySize = 0;  // kCopyLost: the size the record gives the content that was lost
  std::int64_t copyTime = 0;   // when copy's content was the file's (old) or was written (new)
  std::int64_t savedTime = 0;  // kSavedSince: when the later save completed
  VoidReason voidReason = VoidReason::kForeign;  // kVoid
  CopyLoss copyLoss = CopyLoss::kGone;           // kCopyLost
  // kCopyLost: kNotMounted, where the file system that held the copy was mounted;
  // kOpenFolder, the private folder that others may enter now.
  std::filesystem::path copyPlace;
  std::filesystem::path lookAlike;  // kVoid, kMisnamed: the file that may be the other file
  int removeErr = 0;                // kVoid, kNotRemoved and kUnreadable: why (RemovalErrorName)
};

// Why a file a record names could not be removed or read: its file system shows it as another
// user's (the program removes only the user's own files), or an errno value.
inline constexpr int kNotOwnFile = -2;
// That reason for the user.
CComposedText RemovalErrorName(int err);

// kTidy clears away what is provably spent on the way; kLeave changes nothing (an
// unattended run: whatever it finds stays for the next start that can ask).
enum class SaveTidying { kTidy, kLeave };
// The saves of processes that are gone that left something for the user to decide
// (with target, only the saves of that file, found by its name or, when it was renamed
// or moved since, by its device and inode). With kTidy, the work that waits in this program
// goes first (record_work.h: CatchUpRecordWork: the answers to keep that it holds, then the
// marks of its saves), and records whose file holds exactly the old or exactly the new
// content, or whose other file is gone or holds only the start of a content that never took
// the file's place, are removed with what they name (as are records of saves in place whose
// copy went with its temporary folder, where the file holds its old content or all of the new
// one, or was saved since); without a target, empty copies in the
// program's own folders that no record names go too, as do empty record files. Only what a
// record names, or what the program's own folders hold, is ever removed; a record that
// cannot be read is kept (kVoid). Records are judged as this program holds them: with the
// answers and marks it could not write yet.
// Each file a record names is read at most once by one call, however many records name it.
std::vector<InterruptedSave> FindInterruptedSaves(const std::filesystem::path* target = nullptr,
                                                  SaveTidying tidying = SaveTidying::kTidy);
// The records of saves in the program's state folder while it is not used (GetStateFolder
// gives none: it is open to others, or the state folder above it is not the user's to use)
// but is a folder of the user's own: what each save whose process is gone left for the user,
// as FindInterruptedSaves would find it (with target, only the saves of that file). They are
// only looked at: nothing there or anywhere else is changed, and nothing is acted on.
std::vector<InterruptedSave> FindSavesInUnusedStateFolder(const std::filesystem::path* target = nullptr);

// The save's record judged again, as FindInterruptedSaves would judge it now (after an
// answer to another question changed the file); false when nothing of it is left to
// decide (its record is gone or spent: removed on the way).
bool JudgeInterruptedSaveAgain(const InterruptedSave& save, InterruptedSave* now);
// Puts the copy's content into the file (saved as any file is) and removes the copy and
// the record; empty, or the error (and then both stay). *notice (when given) gets what
// that save could not record, *declined whether the user chose not to write the file at its
// question (SaveBytesAtomically).
std::string RestoreInterruptedSave(const InterruptedSave& save, CComposedText* notice = nullptr,
                                   bool* declined = nullptr);
// Leaves the file as it is and removes the copy and the record: 0, or why the copy could not
// be removed (RemovalErrorName: both stay) or the record (errno; it stays, and the next start
// finds it again). *copyStays (when given) says which.
int DiscardInterruptedSave(const InterruptedSave& save, bool* copyStays = nullptr);

// An answer to keep that could not be recorded: the save's file, its record and its kept
// content; why the record took no answer (RecordErrorName) and, in place, why the copy could
// not be made read-only either (errno; 0: it was, and says the answer).
struct UnrecordedAnswer {
  std::filesystem::path target, record, copy;
  bool inPlace = true;
  int recordErr = 0;
  int copyErr = 0;
};
// What became of the user's answer to keep a content.
struct KeptAnswer {
  enum class Outcome {
    // Nothing to record: what was asked about is only named, its record ended meanwhile (by
    // another start's answer, or spent) or another is in its place, it says the answer
    // already, or it cannot be read (never acted on: nothing ends it).
    kNothingToRecord,
    // The record says it, or (in place) the copy made read-only says it; a record that took
    // no change then gets it from this program as soon as it can (record_work.h).
    kRecorded,
    // Nothing took it now (why): this program holds it, judges the record as if it said it,
    // and writes it as soon as it can.
    kHeld,
  };
  Outcome outcome = Outcome::kNothingToRecord;
  UnrecordedAnswer why;
};
// The user chose to keep the content (Cancel, or No to deleting it): the record says so,
// and from then on only the user's answer or the file holding exactly that content ends it
// (no later save's mark, written or missing, decides). Every means is tried: the record
// (a new file in its place, else written over), and for a save in place the copy made
// read-only, which says the same (also while another process holds the record). An answer
// the record did not take is held by this program, which judges the record as if it said
// so (its own saves never end it) and writes it as soon as it can; the content stays all
// the same.
KeptAnswer KeepInterruptedSave(const InterruptedSave& save);

// Where the records of saves live (created when missing): the state folder's, else (the
// user has no state folder of the user's own, or its records folder takes no new file) the
// private folder in the temporary folder, which a restart may empty; empty when there is
// neither. *temporary (when given) says which.
std::filesystem::path GetSaveRecordFolder(bool* temporary = nullptr);
// Why the records of saves do not go into the state folder:
// no state folder of the user's own (GetStateFolderProblem), or what stands at its
// "saves" folder, or why that takes no new file; empty when they go there.
CComposedText GetStateRecordFolderProblem();
// Whether the user has a state folder of the user's own whose records folder takes no new
// file (read-only): *folder gets that folder, *err why (errno).
bool IsStateRecordFolderReadOnly(std::filesystem::path* folder, int* err);
// Why the records of saves cannot go into the private folder in the temporary folder
// either (err: why making a record there failed).
CComposedText GetPrivateRecordFolderProblem(int err);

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

// ---- For the work that waits in the program (record_work.cpp) ---------------------------

// How a record file was found when it was opened to act on it.
enum class RecordHold {
  kGone,  // not there (or not a file of this user's)
  kHeld,  // its lock is held here: no save at work and no other start has it
  kBusy,  // another process holds its lock (a save at work, a start that reads or marks it)
};
// Opens the record file at path to act on it (*fd, to be closed by the caller unless
// kGone; open for a look at its text also while another process holds it). A record
// rewritten meanwhile (a new file put in its place) is opened again as its new file.
RecordHold OpenRecord(const std::filesystem::path& path, int* fd);
// The record open as fd, read; false when it is not one this version reads.
bool ReadRecord(int fd, SaveRecord* r);
// The program's own folders for copies, looked up once for many records.
class OwnCopyFolderList {
 public:
  const std::vector<std::filesystem::path>& Get();

 private:
  bool m_known = false;
  std::vector<std::filesystem::path> m_folders;
};
// The record file at path, open as fd (in a record folder), read and judged with the answer
// to keep that this program holds for it: when it is a record of the program's own of a save
// of the file at file (identity alone, numbers another file or drive may have, never says
// so), that record; none otherwise (another's, another file's, one that cannot be read).
std::optional<SaveRecord> RecordOfFile(const std::filesystem::path& path, int fd,
                                       const std::filesystem::path& file, OwnCopyFolderList* own);
// A record of the file (held here as fd, read as r) after a later save of that file
// completed: ended when the one rule finds it spent by what the file held before that save
// or holds now, else marked as saved since. 0, or why the mark could not be written (errno).
int SettleAfterSave(const std::filesystem::path& record, int fd, const SaveRecord& r,
                    const CompletedSave& saved);
// The user's answer to keep written into the record held here as fd: 0, or why not (errno).
int WriteAnswer(const std::filesystem::path& record, int fd, SaveRecord r);
