// Saves killed at chosen points of the real save path, in a child process, and a state
// folder of a test's own: for the tests of what the safety nets do with what such saves
// leave behind.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/types.h"

// Where the save stops: nowhere (only the file size limit kills it), just before the
// content goes into a file (the temporary file, or the file itself when it is written in
// place), once the temporary file is complete, just before it takes the file's place, at
// the question a save asks before it writes a file in place (message_sink.h), or, for a save
// of a window's file (the file at the path as the save first finds it), once the new file was
// exchanged with it, before the save looks at what it took the place of, or once the content is
// in a file written in place (before the save looks whether the path still names it).
enum class StopAt { kNowhere, kWrite, kReplace, kQuestion, kExchanged, kWritten };

// How a save is killed (KillSave).
struct SaveKill {
  // > 0: the file size limit, which kills the save when a write passes that many bytes.
  rlim_t limit = 0;
  // The save stops at that step, and is killed there.
  StopAt stopAt = StopAt::kNowhere;
  // With kWrite: the first `torn` bytes of the new content go into that file first (and to
  // the disk), as a save cut off part way through it leaves it.
  size_t torn = 0;
  // The user the save runs as (with the state folder "user-<uid>" in the test's state
  // folder), unless -1.
  uid_t uid = static_cast<uid_t>(-1);
  // With kExchanged: another program's file, renamed over the path just before the save's new
  // file takes its place (after the save looked at the file there), which the exchange then
  // takes from the path; empty: none.
  std::filesystem::path putOver;
  // The file systems the save meets (simulated_mounts.h: ScopedSimulatedMount::Argument of each).
  std::vector<std::string> mounts;
};

// Saves bytes to path (SaveBytesAtomically) in a process of its own that dies at a chosen
// point, and waits until it has. That process is started afresh (support/killed_save), never
// forked from the test program: a fork inherits every lock the program's other threads held
// at that moment, and its save could wait on one for good. Succeeds when the save died where
// it was meant to: killed by the file size limit, or stopped at its step (and killed there).
// Fails, saying how, when it died otherwise (its alarm ended a save that hung for 20 s,
// another signal), completed, returned an error or could not be set up.
::testing::AssertionResult KillSave(const std::filesystem::path& path, const std::vector<BYTE>& bytes,
                                    const SaveKill& how);
::testing::AssertionResult KillSave(const std::filesystem::path& path, const std::vector<BYTE>& bytes,
                                    rlim_t limit, StopAt stopAt, uid_t uid = static_cast<uid_t>(-1));
// As KillSave stopping at kWrite with torn bytes in, the save running as process 1 of a pid
// namespace of its own (its files and its record named with that number). Where no pid
// namespace may be made here, *made is false and nothing was saved.
::testing::AssertionResult KillSaveAsFirstProcess(const std::filesystem::path& path,
                                                  const std::vector<BYTE>& bytes, size_t torn, bool* made);

// The number of a process that has ended.
pid_t DeadPid();

// The program that runs killed saves (support/killed_save), for a process that takes on another
// user's id: that user may not reach the one the build made (a checkout in a folder only its
// owner may enter, such as /root or one made by mktemp -d). While the object lives, KillSave in
// this process, and in the processes it forks, starts a copy of it in folder (which that user
// may enter), made here before the id changes; then the one started before. Where the copy
// cannot be made, Made() is false and Why() says why; KillSave then fails, saying that. A
// KillSave that cannot start the program names the folder on the way the user may not enter.
class ScopedKilledSaveCopy {
 public:
  explicit ScopedKilledSaveCopy(const std::filesystem::path& folder);
  ~ScopedKilledSaveCopy();
  ScopedKilledSaveCopy(const ScopedKilledSaveCopy&) = delete;
  ScopedKilledSaveCopy& operator=(const ScopedKilledSaveCopy&) = delete;

  bool Made() const { return m_why.empty(); }
  const std::string& Why() const { return m_why; }

 private:
  std::filesystem::path m_copy;
  std::string m_why;
  std::string m_previous, m_previousWhy;
};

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
