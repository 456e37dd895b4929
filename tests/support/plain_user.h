// Tests of files the user may not read or write, also when the tests run as root: while
// a PlainUserPermissions lives, the thread that made it meets the modes of files as a
// plain user does.
#pragma once

#include <linux/capability.h>

class PlainUserPermissions {
 public:
  // Sets aside, for the calling thread alone, the capabilities that pass over the modes
  // of files (a thread's own); nothing to do for a plain user.
  PlainUserPermissions();
  // They come back.
  ~PlainUserPermissions();
  PlainUserPermissions(const PlainUserPermissions&) = delete;
  PlainUserPermissions& operator=(const PlainUserPermissions&) = delete;

 private:
  __user_cap_data_struct m_saved[2] = {};
  bool m_dropped = false;
};
