// What the editor costs while the user does nothing, with one diagram open:
//
//   idle     nothing waits
//   waiting  a completed save's mark waits: another process (another start of the
//            editor that reads it, say) holds the record of an earlier save of the
//            diagram that stopped, past the editor's first wait for it (kRecordWait),
//            and the editor tries it again from its event loop every second
//
// BM_IdleSecond and BM_WaitingSecond run the editor's event loop one second an
// iteration: their CPU time is the CPU a second of each costs.
//   --only=idle|waiting [--seconds=N]  runs the event loop N seconds (60 by
//        default) once, for valgrind's callgrind (--toggle-collect='*RunMeasured*'
//        counts the loop alone); bench/record_wait_counts.sh prints both in
//        instructions a minute. Another state or argument ends the program with
//        status 2, naming it; a state that could not be set up, with status 1.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/editor_app.h"
#include "app/main_frame.h"
#include "editor/gui/child_frame.h"
#include "model/zarad_doc.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/record_work.h"
#include "platform/resource_ids.h"
#include "support/checked_run.h"
#include "support/lock_holder.h"

namespace {

namespace fs = std::filesystem;

// The editor with one diagram open, in a folder of its own (its records of saves too), idle
// or with a mark waiting; Problem() says what could not be set up.
class Editor {
 public:
  explicit Editor(bool waiting, int seconds = 5) {
    if (!m_dir.isValid()) {
      m_problem = "no folder";
      return;
    }
    const fs::path folder = m_dir.path().toStdString();
    setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
    setenv("TMPDIR", folder.c_str(), 1);
    const fs::path plan = folder / "plan.bfb";
    CZaradDoc doc(NewDocumentSettings{kDocFbd, 0x5188});
    if (!doc.OnSaveDocument(CString::FromUtf8(plan.string()))) {
      m_problem = "the diagram was not saved";
      return;
    }
    // A save of it that stopped before its new content took the file's place.
    if (waiting && !KillASave(plan)) {
      m_problem = "no save of the diagram stopped";
      return;
    }
    CEditorApp::Options options;
    options.languageFile = m_dir.filePath("language.ini");
    options.settingsFile = m_dir.filePath("settings.ini");
    options.userFolder = m_dir.path();
    options.installMessageSink = false;
    m_app = std::make_unique<CEditorApp>(options);
    m_app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
    // The start asks about that save, and so does the opening: Cancel (the default) keeps it.
    if (!m_app->InitInstance({QString::fromStdString(plan.string())}) || !m_app->GetMainFrame() ||
        !m_app->GetMainFrame()->GetActiveDocumentWindow()) {
      m_problem = "the editor did not open the diagram";
      return;
    }
    if (!waiting) {
      Settle();
      return;
    }
    // Another process holds that save's record; Ctrl+S then marks it in the event loop, and
    // the first wait for the record ends (said) before the measured seconds.
    std::vector<fs::path> records;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder / "state" / "zovuzi-editor" / "saves", error))
      records.push_back(entry.path());
    // The record stays held past the measured seconds and the set-up (slow under valgrind).
    if (records.size() != 1 || !m_holder.Hold(records[0], static_cast<unsigned>(seconds) + 120)) {
      m_problem = "no record of the diagram was held";
      return;
    }
    auto* child = dynamic_cast<CChildFrame*>(m_app->GetMainFrame()->GetActiveDocumentWindow());
    if (!child) {
      m_problem = "no diagram window";
      return;
    }
    child->SetModifiedFlag(true);
    m_sink.Clear();
    if (!m_app->GetMainFrame()->SendCommand(ID_FILE_SAVE) || child->GetDocument()->IsModified()) {
      m_problem = "Ctrl+S did not save";
      return;
    }
    const QDeadlineTimer deadline(std::chrono::seconds(30));
    while (m_sink.messages().empty() && !deadline.hasExpired()) Run(std::chrono::milliseconds(100));
    if (m_sink.messages().empty()) m_problem = "the first wait for the record did not end";
    Settle();
  }
  ~Editor() {
    if (m_app) m_app->ExitInstance();
    m_app.reset();
    unsetenv("XDG_STATE_HOME");
    unsetenv("TMPDIR");
  }
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  const char* Problem() const { return m_problem; }
  // What the measured time left undone: a mark that no longer waits (or one that waits
  // while the editor should be idle); nullptr when all is as it was.
  const char* Check(bool waiting) const {
    const bool waits = !FindUnwrittenRecordWork().marks.empty();
    if (waits != waiting) return waiting ? "the mark no longer waits" : "something waits";
    return nullptr;
  }
  // The window shown and painted, and what its start posted done: two seconds of the event
  // loop (more than the start takes, also under valgrind).
  static void Settle() { Run(std::chrono::seconds(2)); }
  // Runs the editor's event loop for the time given.
  static void Run(std::chrono::milliseconds time) {
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
  }

 private:
  // Saves new content to path in a child process stopped (and killed) just before that
  // content takes the file's place: its record stays.
  static bool KillASave(const fs::path& path) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      g_saveStep = [](SaveStep step, const fs::path&) {
        if (step == SaveStep::kReplace) ::raise(SIGSTOP);
      };
      const std::vector<BYTE> bytes(4096, 0x33);
      SaveBytesAtomically(path, bytes);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, WUNTRACED);
    if (!WIFSTOPPED(status)) return false;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return true;
  }

  QTemporaryDir m_dir;
  RecordingMessageSink m_sink;
  ScopedMessageSink m_scope{&m_sink};
  LockHolder m_holder;
  std::unique_ptr<CEditorApp> m_app;
  const char* m_problem = nullptr;
};

[[gnu::noinline]] void RunMeasured(std::chrono::milliseconds time) {
  Editor::Run(time);
}

void Seconds(benchmark::State& state, bool waiting) {
  Editor editor(waiting);
  if (editor.Problem()) {
    state.SkipWithError(editor.Problem());
    return;
  }
  for (auto _ : state) RunMeasured(std::chrono::seconds(1));
  if (const char* failed = editor.Check(waiting)) state.SkipWithError(failed);
}

void BM_IdleSecond(benchmark::State& state) {
  Seconds(state, false);
}
BENCHMARK(BM_IdleSecond)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WaitingSecond(benchmark::State& state) {
  Seconds(state, true);
}
BENCHMARK(BM_WaitingSecond)->Unit(benchmark::kMillisecond)->Iterations(5);

// --only=STATE [--seconds=N]: the event loop N seconds once.
int RunOnly(int argc, char** argv) {
  const std::string which = argv[1] + std::strlen("--only=");
  if (which != "idle" && which != "waiting") {
    std::fprintf(stderr, "no state \"%s\" (idle or waiting)\n", which.c_str());
    return 2;
  }
  int seconds = 60;
  if (argc == 3 && std::strncmp(argv[2], "--seconds=", 10) == 0) {
    const long asked = std::strtol(argv[2] + 10, nullptr, 10);
    if (asked <= 0 || asked > 3600) {
      std::fprintf(stderr, "no number of seconds from 1 to 3600 \"%s\"\n", argv[2] + 10);
      return 2;
    }
    seconds = static_cast<int>(asked);
  } else if (argc > 2) {
    std::fprintf(stderr, "unknown argument \"%s\" (the one taken after --only= is --seconds=)\n", argv[2]);
    return 2;
  }
  const bool waiting = which == "waiting";
  Editor editor(waiting, seconds);
  if (editor.Problem()) {
    std::printf("! %s\n", editor.Problem());
    return 1;
  }
  RunMeasured(std::chrono::seconds(seconds));
  if (const char* failed = editor.Check(waiting)) {
    std::printf("! %s\n", failed);
    return 1;
  }
  std::printf("%s: %d s of the event loop\n", which.c_str(), seconds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc >= 2 && std::strncmp(argv[1], "--only=", 7) == 0) return RunOnly(argc, argv);
  return RunCheckedBenchmarks(argc, argv);
}
