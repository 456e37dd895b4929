// The editor's resident memory before opening documents and after closing
// them again, in a started editor: the maximal sample opened and closed, then
// twenty small documents, an uploaded 1024-block program and a spell of
// simulation of the maximal sample. The counters are what stays with the
// program, in MiB (a closed document should leave next to nothing).
// clang-format off
#include "large_program.h"  // (before Qt's headers: it has a local named like a Qt keyword)
// clang-format on

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>
#include <memory>
#include <string>

#include "app/editor_app.h"
#include "app/main_frame.h"
#include "editor/gui/child_frame.h"
#include "image/download_image.h"
#include "image/image_decoder.h"
#include "model/zarad_doc.h"
#include "platform/free_memory.h"
#include "platform/message_sink.h"
#include "platform/resource_ids.h"
#include "shell/document_window.h"
#include "support/checked_run.h"
#include "support/sample_document.h"

namespace {

// Runs the event loop until everything posted so far (and what that posts,
// closed windows' deletion included) is done.
void Settle() {
  for (int round = 0; round < 3; ++round) {
    bool done = false;
    QTimer::singleShot(0, [&done] { done = true; });
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

constexpr char kStatusFile[] = "/proc/self/status";

// The process's resident memory, from the kernel's status file; -1 when that
// file is not there or names none.
double ResidentMiB() {
  std::ifstream in(kStatusFile);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return -1;
}

bool SaveSample(const QString& path, const SampleDocumentSize& size) {
  CZaradDoc doc(NewDocumentSettings{kDocFbd, 0x5188, CSize(1920, 1080)});
  doc.m_nPagesAcross = 3;
  doc.m_nPagesDown = 5;
  BuildSampleDocument(doc, size);
  return doc.OnSaveDocument(CString::FromUtf8(path.toStdString()));
}

void BM_MemoryKeptAfterClosing(benchmark::State& state) {
  if (ResidentMiB() < 0) {
    state.SkipWithError((std::string("no resident memory to measure: ") + kStatusFile +
                         " is not there or holds no VmRSS line")
                            .c_str());
    return;
  }
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  QTemporaryDir dir;
  const QString sample = dir.filePath("sample.bfb"), small = dir.filePath("small.bfb");
  if (!SaveSample(sample, {}) || !SaveSample(small, {48, 24, 60, 2, 2})) state.SkipWithError("no samples");
  ProgramImage image;
  {
    CZaradDoc doc(NewDocumentSettings{kDocFbd, 0x5188});
    bench::AddLargeProgram(doc);
    DownloadImage out;
    if (!PrepareDownload(doc, &out)) {
      state.SkipWithError("the program was refused");
      return;
    }
    image = out.image;
  }
  CEditorApp::Options options;
  options.languageFile = dir.filePath("language.ini");
  options.settingsFile = dir.filePath("settings.ini");
  options.userFolder = dir.path();
  options.installMessageSink = false;
  for (auto _ : state) {
    auto app = std::make_unique<CEditorApp>(options);
    app->SetDocumentFactory([](CShell& shell) { return new CChildFrame(&shell); });
    if (!app->InitInstance({}) || app->GetMainFrame() == nullptr) {
      state.SkipWithError("the program did not start");
      break;
    }
    CMainFrame* frame = app->GetMainFrame();
    Settle();
    ReturnFreedMemory();  // (what the set-up freed)
    const double started = ResidentMiB();
    const auto openAndClose = [&](const QString& path) {
      DocumentWindow* window = app->OpenDocumentFile(CString::FromUtf8(path.toStdString()));
      Settle();
      if (window) frame->CloseDocumentWindow(window);
      Settle();
    };
    openAndClose(sample);
    state.counters["kept_after_sample_mib"] = ResidentMiB() - started;
    for (int i = 0; i < 20; ++i) openAndClose(small);
    DocumentWindow* uploaded = frame->NewDocumentWindowFor(0x5188);
    CString error;
    if (!uploaded || !DecodeProgramImage(image, 0x5188, *uploaded->GetDocument(), error))
      state.SkipWithError("the upload was not decoded");
    Settle();
    if (uploaded) {
      uploaded->SetModifiedFlag(false);
      frame->CloseDocumentWindow(uploaded);
    }
    Settle();
    DocumentWindow* simulated = app->OpenDocumentFile(CString::FromUtf8(sample.toStdString()));
    Settle();
    frame->SendCommand(ID_SIMULATION);
    for (int tick = 0; tick < 20; ++tick) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 25);
      usleep(25000);
    }
    frame->SendCommand(ID_SIMULATION);
    Settle();
    if (simulated) {
      simulated->SetModifiedFlag(false);
      frame->CloseDocumentWindow(simulated);
    }
    Settle();
    state.counters["kept_after_session_mib"] = ResidentMiB() - started;
    state.counters["started_mib"] = started;
    app->ExitInstance();
    app.reset();
    Settle();
  }
}
BENCHMARK(BM_MemoryKeptAfterClosing)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RunCheckedBenchmarks(argc, argv);
}
