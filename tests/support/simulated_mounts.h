// File systems that behave otherwise than a local disk, stood in for at a folder of the test's
// own: while a ScopedSimulatedMount lives, the calls on the files below that folder (by path or
// by an open descriptor) behave as on such a mount, wherever the program makes them. The calls
// are the C library's own otherwise. Nothing in the program knows of it: a program that links
// this (the library ztestmounts) takes the place of the C library's open, stat, fchmod, fchown,
// access, rename, unlink, write, ftruncate and the calls on extended attributes with calls that
// pass through to them.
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
  kAttributeRoom
};

class ScopedSimulatedMount {
 public:
  // arg: kRefusesMode and kRefusesAttributes the error; kNoAttributes 1 for a FUSE file system; kOthersFiles
  // and kOthersFilesOpenToAll the user (and group) files show as; kFull the bytes the disk takes;
  // kAttributeRoom the bytes of attributes a file takes.
  ScopedSimulatedMount(const std::filesystem::path& folder, MountKind kind, long arg = 0);
  ~ScopedSimulatedMount();
  ScopedSimulatedMount(const ScopedSimulatedMount&) = delete;
  ScopedSimulatedMount& operator=(const ScopedSimulatedMount&) = delete;

  // How many calls it refused, ignored or showed otherwise so far.
  int Refused() const;
  // The same mount for a program that runs a killed save (support/killed_save): its argument.
  std::string Argument() const;

 private:
  int m_slot = -1;
};

// The mount an argument of Argument() names, made in this process for its life (a killed save's
// program); false when the text is not such an argument.
bool MountFromArgument(const std::string& argument);
