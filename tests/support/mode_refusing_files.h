// A file system that sets no file's mode, as FUSE mounts of network shares and phones are:
// while a ScopedModeRefusal lives, fchmod of a file in its folder fails as such a mount fails
// it (ENOSYS "Function not implemented", EPERM or EOPNOTSUPP), wherever the program calls it.
// The call is the C library's own otherwise. Nothing in the program knows of it: a test program
// that uses it takes the place of the C library's fchmod.
#pragma once

#include <filesystem>

class ScopedModeRefusal {
 public:
  ScopedModeRefusal(const std::filesystem::path& folder, int err);
  ~ScopedModeRefusal();
  ScopedModeRefusal(const ScopedModeRefusal&) = delete;
  ScopedModeRefusal& operator=(const ScopedModeRefusal&) = delete;

  // How many calls were refused so far.
  int Refused() const;
};
