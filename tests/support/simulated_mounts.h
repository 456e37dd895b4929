// File systems that behave otherwise than a local disk, stood in for at a folder of the test's
// own: while a ScopedSimulatedMount lives, the calls on the files below that folder (by path or
// by an open descriptor) behave as on such a mount, wherever the program makes them. The calls
// are the C library's own otherwise. Nothing in the program knows of it: a program that links
// this (the library ztestmounts) takes the place of the C library's open, stat, fchmod, fchown,
// access, rename, unlink, write, ftruncate and the calls on extended attributes with calls that
// pass through to them (and of read, pread, fsync, fdatasync and statx, for the mounts whose connection
// drops).
//
// The stand-ins, each for mounts users meet:
// - kRefusesMode: a file system that sets no file's mode (a FUSE mount of a network share or a
//   phone): fchmod fails with the error given (ENOSYS "Function not implemented", EPERM,
//   EOPNOTSUPP).
// - kIgnoresMode: one that accepts a mode and ignores it (bindfs --chmod-ignore, several FUSE
//   file systems): fchmod succeeds and changes nothing.
// - kOthersFiles: a share mounted for every user, whose files all show as another user's (CIFS
//   with uid=0 and file_mode=0666, bindfs --force-user=root --force-group=root --chmod-deny): every
//   file below the folder shows as owned by the user and group given, fchmod and fchown fail with
//   EPERM, and a file is opened (and access() answers) as its mode allows others, also for root: a
//   file made there with mode 0600 cannot be opened again by its maker. It exchanges no files
//   (renameat2's flags: EINVAL), as FUSE file systems of that kind.
// - kOthersFilesOpenToAll: the same share where every file shows as open to all as well (bindfs
//   --force-user=root --perms=a+rw): a file's mode shows with read and write for all (a file made
//   with mode 0600 shows as 0666, and may be opened again), and fchmod fails with EPERM.
// - kDamagesOthersWrites: one that damages what another program writes (fusefat): a file opened
//   with O_TRUNC (as another program writes a file; the editor never does) shows by its name the
//   size it had before, while open it has its real size, until it is cut again (ftruncate),
//   removed or replaced. It exchanges no files either.
// - kReadOnly: a file system mounted read-only: nothing below the folder changes (EROFS).
// - kFull: a disk that takes only so many more bytes (the argument): a write that would make a
//   file longer than it is takes what is left, then fails with ENOSPC.
// - kNoAttributes: a file system without extended attributes (vfat, exFAT): every call on them
//   fails with ENOTSUP, so a file shows none. With the argument 1 it is a FUSE file system as statfs
//   shows it (bindfs --xattr-none), which may keep them on the file system it passes files on to.
// - kRefusesAttributes: one that shows a file's attributes and sets none (bindfs --xattr-ro): a set
//   or a removal fails with the error given (EPERM where none is given).
// - kIgnoresAttributes: one that accepts a set or a removal and changes nothing.
// - kAttributeRoom: one that takes so many bytes of attributes for a file (the argument: their
//   names and values together): a set past that fails with ENOSPC, as ext4's does past a block.
// - kFusefat: fusefat: a FUSE file system (as statfs shows it) without extended attributes, that shows
//   every file with the mode 0700 and sets none (fchmod: ENOSYS "Function not implemented"), cuts a file
//   only to a smaller size (ftruncate to the size the file has or more: EPERM "Operation not permitted")
//   and exchanges no files. With an argument, its disk takes only so many more bytes, and a write past
//   that takes what is left, then fails with EPERM, as fusefat's on a full disk.
// - kDropsConnection: a network file system whose connection drops once it took so many bytes of writes
//   (the argument), as sshfs once its connection to the server is gone: the write that reaches that
//   many takes what is left, and from then on every call on a file below the folder, by path or by an
//   open descriptor, fails with ENOTCONN ("Transport endpoint is not connected"). What was written
//   before stays in the file. It is a FUSE file system without extended attributes, and exchanges no
//   files. Its folder is the root of the mount (statx says so, STATX_ATTR_MOUNT_ROOT). Unmount() ends the
//   mount, as sshfs ends once its server closed the connection: the folder is the bare folder it was
//   mounted on (an ordinary folder, statx says, with the numbers it has), a call that names a path below
//   it finds nothing there (ENOENT), and one on a file or through a folder opened before fails with
//   ENOTCONN (the stand-in takes a folder held open there for one opened before); a file made
//   below it meanwhile (which the stand-in makes among the share's own, where it would lie hidden once
//   mounted again) is counted, MadeWhileAway(). Remount() mounts it again, connected: as sshfs numbers
//   its files afresh at each mount, every file below the folder and the folder itself show from then on
//   with another device number and other inode numbers than at any mount before (by stat and statx, by
//   path and through open descriptors).
// - kFullLate: a network file system whose server's disk takes only so many more bytes (the argument),
//   as sshfs: a write past that says it took all it was given, though what did not fit never reaches
//   the file, and the server's refusal is said by every fsync of that file from then on (EIO
//   "Input/output error"), also one after writes that went in whole (a put back). It is a FUSE file
//   system without extended attributes.
// On kOthersFiles and kOthersFilesOpenToAll a folder that keeps its entries apart (sticky, mode 1777,
// shown as the other user's where it lies below the mount's folder) is kept so as the system keeps
// it: a file in it that shows as another's is neither renamed, nor replaced by a rename, nor removed
// by one who is not the folder's owner (EPERM), also for root.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

enum class MountKind {
  kRefusesMode,
  kIgnoresMode,
  kOthersFiles,
  kOthersFilesOpenToAll,
  kDamagesOthersWrites,
  kReadOnly,
  kFull,
  kNoAttributes,
  kRefusesAttributes,
  kIgnoresAttributes,
  kAttributeRoom,
  kFusefat,
  kDropsConnection,
  kFullLate
};

class ScopedSimulatedMount {
 public:
  // arg: kRefusesMode and kRefusesAttributes the error; kNoAttributes 1 for a FUSE file system; kOthersFiles
  // and kOthersFilesOpenToAll the user (and group) files show as; kFull and kFullLate the bytes the disk
  // takes (kFusefat too, 0: no end); kAttributeRoom the bytes of attributes a file takes; kDropsConnection
  // the bytes written before the connection drops.
  ScopedSimulatedMount(const std::filesystem::path& folder, MountKind kind, long arg = 0);
  ~ScopedSimulatedMount();
  ScopedSimulatedMount(const ScopedSimulatedMount&) = delete;
  ScopedSimulatedMount& operator=(const ScopedSimulatedMount&) = delete;

  // How many calls it refused, ignored or showed otherwise so far.
  int Refused() const;
  // kDropsConnection: the connection drops now, whatever was written. With statusKept a look at a
  // file's status (stat, statx) still answers, as the system answers it from what it cached (sshfs's
  // status cache, the kernel's), while every other call fails.
  void Drop(bool statusKept = false);
  // kDropsConnection: the mount ends, and the path of its folder leads to the bare folder; mounted
  // again, renumbered, and connected (the bytes before the next drop as at the start).
  void Unmount();
  void Remount();
  // kDropsConnection: how many files a program made below the folder while the mount was away.
  int MadeWhileAway() const;
  // The same mount for a program that runs a killed save (support/killed_save): its argument.
  std::string Argument() const;

 private:
  int m_slot = -1;
};

// The mount an argument of Argument() names, made in this process for its life (a killed save's
// program); false when the text is not such an argument.
bool MountFromArgument(const std::string& argument);
