/*
 * Lists this process's threads through /proc and forks only when the calling thread is the sole
 * entry.
 */
#include "support/fork_alone.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

pid_t ForkAlone() {
  std::vector<std::string> others;
  std::error_code ec;
  const pid_t self = ::gettid();
  for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end;
       it.increment(ec)) {
    // The caller is listed as well, its folder named by its decimal thread id.
    if (it->path().filename() == std::to_string(self)) continue;
    std::ifstream comm(it->path() / "comm");
    std::string name;
    std::getline(comm, name);
    others.push_back(it->path().filename().string() + " \"" + name + "\"");
  }
  // A listing that broke off counts as a refusal too, since threads may have gone unseen.
  if (ec || !others.empty()) {
    std::string names;
    for (const std::string& o : others) names += (names.empty() ? "" : ", ") + o;
    ADD_FAILURE() << "a fork that runs the program's own code needs a test program of one thread; "
                  << (ec ? "its threads cannot be listed: " + ec.message()
                         : "this one runs others too: " + names);
    return -1;
  }
  return ::fork();
}
