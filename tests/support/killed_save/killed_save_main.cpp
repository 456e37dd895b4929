// zovuzi_killed_save: runs one save (SaveBytesAtomically) that is to be killed, for the
// tests (support/killed_saves.h starts it). A process started afresh, never a fork of the
// test program: a fork of a program that runs other threads (Qt's thread pool, the
// sanitizers' work) inherits every lock those threads held at that moment, with no thread
// left to release it, and the save's first allocation could wait on one for good.
//
// zovuzi_killed_save PATH [--limit=N] [--stop=write|written|replace|question|exchanged] [--torn=N] [--uid=N]
//                         [--put-over=FILE] [--first-process] [--mount=KIND:ARG:FOLDER]...
// The new content is read from descriptor 3. --limit: the file size limit (a write past it
// kills the save). --stop: the save stops (SIGSTOP) at that step, or at the question it asks
// before it writes a file in place, for the caller to kill it (exchanged: the save is a
// window's, of the file at PATH as it first finds it, stopped once it exchanged its new file
// with that one). --torn: at the write step,
// the first N bytes of the new content go into that file first. --uid: the save runs as that
// user. --put-over: FILE is renamed over PATH just before the new file takes its place (as
// another program would, after the save looked at the file there). --first-process: the save runs as process
// 1 of a pid namespace of its own (it stops at its step only; exit code 77 where no pid namespace may be
// made). --mount: the calls on the files below FOLDER behave as on the file system of that kind
// (support/simulated_mounts.h: ScopedSimulatedMount::Argument); written: the save stops once the content
// is in a file written in place. Exit codes: 0 the save completed, 3 it returned an error (written to
// standard error), 100 and up: it could not be set up, or went on from its stop (see Setup below).
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "support/simulated_mounts.h"

namespace {

enum Setup {
  kBadArguments = 100,
  kNoUser = 101,
  kNoLimit = 102,
  kNoContent = 103,
  kNoTear = 104,
  kNotAlone = 105,
  kResumed = 106,
  kNoPut = 107,
  kNoPidNamespace = 77,
};

struct Options {
  std::filesystem::path path;
  rlim_t limit = 0;
  std::string stop;  // "", "write", "written", "replace", "question" or "exchanged"
  size_t torn = 0;
  long uid = -1;
  std::string putOver;
  bool firstProcess = false;
};

bool Parse(int argc, char** argv, Options* o) {
  if (argc < 2) return false;
  o->path = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const auto value = [&](std::string_view name, std::string_view* out) {
      if (arg.substr(0, name.size()) != name) return false;
      *out = arg.substr(name.size());
      return true;
    };
    std::string_view v;
    if (value("--limit=", &v)) {
      o->limit = std::strtoull(std::string(v).c_str(), nullptr, 10);
    } else if (value("--stop=", &v)) {
      o->stop = v;
      if (o->stop != "write" && o->stop != "written" && o->stop != "replace" && o->stop != "question" &&
          o->stop != "exchanged")
        return false;
    } else if (value("--torn=", &v)) {
      o->torn = std::strtoull(std::string(v).c_str(), nullptr, 10);
    } else if (value("--uid=", &v)) {
      o->uid = std::strtol(std::string(v).c_str(), nullptr, 10);
    } else if (value("--put-over=", &v)) {
      o->putOver = v;
    } else if (arg == "--first-process") {
      o->firstProcess = true;
    } else if (arg.substr(0, 8) == "--mount=") {
      if (!MountFromArgument(std::string(arg))) return false;
    } else {
      return false;
    }
  }
  return true;
}

bool ReadContent(std::vector<BYTE>* bytes) {
  struct stat st = {};
  if (::fstat(3, &st) != 0) return false;
  bytes->resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < bytes->size()) {
    const ssize_t r = ::pread(3, bytes->data() + got, bytes->size() - got, static_cast<off_t>(got));
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
  }
  ::close(3);
  return true;
}

// Where the save stops: it stops itself (SIGSTOP), for the caller to kill it. As process 1
// of a pid namespace, which no signal of its own namespace stops, it says so through the
// pipe instead and waits to be killed.
int g_stoppedPipe = -1;
[[noreturn]] void StopHere() {
  if (g_stoppedPipe < 0) {
    ::raise(SIGSTOP);
    ::_exit(kResumed);  // let go without being killed
  }
  (void)!::write(g_stoppedPipe, "s", 1);
  for (;;) ::pause();
}

class StoppingSink : public MessageSink {
 public:
  int Show(const Message&) override { StopHere(); }
};

int Save(const Options& o, const std::vector<BYTE>& bytes) {
  StoppingSink stopping;
  if (o.stop == "question") SetMessageSink(&stopping);
  if (o.stop == "write" || o.stop == "written" || o.stop == "replace" || o.stop == "exchanged") {
    const SaveStep at = o.stop == "write"     ? SaveStep::kWrite
                        : o.stop == "written" ? SaveStep::kWritten
                        : o.stop == "replace" ? SaveStep::kReplace
                                              : SaveStep::kExchanged;
    g_saveStep = [&o, &bytes, at](SaveStep step, const std::filesystem::path& file) {
      // Another program's file renamed over the path just before the new file takes its place.
      if (step == SaveStep::kReplace && !o.putOver.empty() &&
          ::rename(o.putOver.c_str(), o.path.c_str()) != 0)
        ::_exit(kNoPut);
      if (step != at) return;
      if (o.torn > 0) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0 || !WriteAllBytesAt(fd, bytes.data(), std::min(o.torn, bytes.size())) || ::fsync(fd) != 0)
          ::_exit(kNoTear);
        ::close(fd);
      }
      StopHere();
    };
  }
  // A window's save writes over the file as it saw it.
  const FileSeen seen = LookAtFile(o.path);
  const std::string error = SaveBytesAtomically(o.path, bytes, SaveLinks::kFollow, FileDurability::kDurable,
                                                nullptr, nullptr, o.stop == "exchanged" ? &seen : nullptr);
  if (error.empty()) return 0;
  std::fprintf(stderr, "zovuzi_killed_save: %s\n", error.c_str());
  return 3;
}

// Whether this process runs one thread: a fork of it then inherits no lock.
bool Alone() {
  std::error_code ec;
  int threads = 0;
  for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec))
    ++threads;
  return !ec && threads == 1;
}

// The save as process 1 of a pid namespace of its own; this process ends as the save did
// (stops where it stopped, after killing it, or dies of its signal).
int SaveAsFirstProcess(const Options& o, const std::vector<BYTE>& bytes) {
  if (::unshare(CLONE_NEWPID) != 0) return kNoPidNamespace;
  int stopped[2];
  if (::pipe(stopped) != 0 || !Alone()) return kNotAlone;
  const pid_t save = ::fork();
  if (save == 0) {
    ::close(stopped[0]);
    g_stoppedPipe = stopped[1];
    ::_exit(Save(o, bytes));
  }
  ::close(stopped[1]);
  char byte = 0;
  const bool reached = save > 0 && ::read(stopped[0], &byte, 1) == 1;
  int status = 0;
  if (reached) {
    ::kill(save, SIGKILL);
    ::waitpid(save, &status, 0);
    StopHere();
  }
  if (save < 0 || ::waitpid(save, &status, 0) != save) return kNotAlone;
  if (WIFSIGNALED(status)) {
    std::signal(WTERMSIG(status), SIG_DFL);
    ::raise(WTERMSIG(status));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : kNotAlone;
}

}  // namespace

int main(int argc, char** argv) {
  ::alarm(20);  // never outlives the test
  Options o;
  if (!Parse(argc, argv, &o)) return kBadArguments;
  if (o.uid >= 0) {
    const auto uid = static_cast<uid_t>(o.uid);
    if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) return kNoUser;
  }
  std::vector<BYTE> bytes;
  if (!ReadContent(&bytes)) return kNoContent;
  std::signal(SIGXFSZ, SIG_DFL);
  if (o.limit > 0) {
    struct rlimit small = {o.limit, o.limit};
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) return kNoLimit;
  }
  return o.firstProcess ? SaveAsFirstProcess(o, bytes) : Save(o, bytes);
}
