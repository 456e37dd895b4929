// Saves killed at chosen points of the real save path, in a child process, and a state
// folder of a test's own: for the tests of what the safety nets do with what such saves
// leave behind.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/types.h"

// Where the save stops: nowhere (only the file size limit kills it), just before the
// content goes into a file (the temporary file, or the file itself when it is written in
// place), or once the temporary file is complete, just before it takes the file's place.
enum class StopAt { kNowhere, kWrite, kReplace };

// Saves bytes to path (SaveBytesAtomically) in a child process that dies at a chosen
// point: limit > 0 kills it (the file size limit) when a write passes that many bytes;
// stopAt stops it at that step, and it is killed there. The child runs as uid unless that
// is -1 (with the state folder "user-<uid>" in the test's state folder). True when the
// save died.
bool KillSave(const std::filesystem::path& path, const std::vector<BYTE>& bytes, rlim_t limit, StopAt stopAt,
              uid_t uid = static_cast<uid_t>(-1));

// The number of a process that has ended.
pid_t DeadPid();

// In a child process running as uid: the state folder "user-<uid>" in the test's state
// folder (which the test gives that user).
void UseStateFolderOf(uid_t uid);

// A state folder of the test's own ($XDG_STATE_HOME) for the object's lifetime, where
// the records of saves go, and a temporary folder of its own in it ($TMPDIR, where earlier
// versions kept their records): what other programs' saves left is not found. Removed, and
// the previous folders back, at the end.
class ScopedStateFolder {
 public:
  ScopedStateFolder();
  ~ScopedStateFolder();
  ScopedStateFolder(const ScopedStateFolder&) = delete;
  ScopedStateFolder& operator=(const ScopedStateFolder&) = delete;

  const std::filesystem::path& Path() const { return m_path; }
  // The program's folders in it.
  std::filesystem::path Records() const { return m_path / "zovuzi-editor" / "saves"; }
  std::filesystem::path Copies() const { return m_path / "zovuzi-editor" / "copies"; }

 private:
  std::filesystem::path m_path;
  struct Previous {
    const char* name;
    std::string value;
    bool set = false;
  };
  Previous m_previous[2] = {{"XDG_STATE_HOME", {}, false}, {"TMPDIR", {}, false}};
};
