// Decoding a 1024-block program image read back from a device into a new
// document: the settings, the records, the operand blocks and the layout in
// columns and rows (target under 50 ms in the release build), then with the
// wires and their separation into connector pairs, again and again in one
// process, and once in a process of its own as an editor's first upload does.
// With --build-compile-decode it builds, compiles and decodes the program once
// and ends: the driver of the instruction count (target at most 90 M).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "image/download_image.h"
#include "image/image_decoder.h"
#include "image/program_decoder.h"
#include "large_program.h"
#include "model/zarad_doc.h"
#include "platform/message_sink.h"
#include "support/checked_run.h"

namespace {

// The image of the compile benchmark's large program.
ProgramImage BuildImage() {
  CZaradDoc doc(NewDocumentSettings{kDocFbd, 0x5188});
  bench::AddLargeProgram(doc);
  DownloadImage out;
  PrepareDownload(doc, &out);
  return out.image;
}

// The decode and the layout: every block made, numbered, named, given its
// parameters and links, and placed in its column and row.
void BM_DecodeAndLayOut(benchmark::State& state) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  const ProgramImage image = BuildImage();
  int blocks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<CZaradDoc>(NewDocumentSettings{kDocFbd, 0x5188});
    state.ResumeTiming();
    CProgramDecoder decoder(image, 0x5188, *doc);
    decoder.SetWiring(false);
    if (!decoder.Run()) state.SkipWithError("the image was refused");
    blocks = doc->m_blocks.GetCount();
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["blocks"] = blocks;
}
BENCHMARK(BM_DecodeAndLayOut)->Unit(benchmark::kMillisecond);

// The whole upload decode, with the wires drawn through the editor core and
// the crossing ones separated into connector pairs.
void BM_DecodeProgramImage(benchmark::State& state) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  const ProgramImage image = BuildImage();
  int blocks = 0;
  int wires = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<CZaradDoc>(NewDocumentSettings{kDocFbd, 0x5188});
    state.ResumeTiming();
    CString error;
    if (!DecodeProgramImage(image, 0x5188, *doc, error)) state.SkipWithError("the image was refused");
    blocks = doc->m_blocks.GetCount();
    wires = doc->m_connections.GetCount();
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["blocks"] = blocks;
  state.counters["wires"] = wires;
  state.counters["program_bytes"] = static_cast<double>(image.program.size());
}
BENCHMARK(BM_DecodeProgramImage)->Unit(benchmark::kMillisecond);

constexpr char kDecodeOnce[] = "--decode-once";
constexpr char kBuildCompileDecode[] = "--build-compile-decode";

// The whole path of the large program once, for an instruction count
// (valgrind --tool=callgrind bench_image_decode --build-compile-decode): the
// program built, compiled into its image and the image decoded as an upload
// decodes it. Counted instructions do not depend on the machine's load.
int BuildCompileDecode() {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  const ProgramImage image = BuildImage();
  CZaradDoc doc(NewDocumentSettings{kDocFbd, 0x5188});
  CString error;
  return DecodeProgramImage(image, 0x5188, doc, error) ? 0 : 1;
}

// The image's three areas as a file: each its size, then its bytes.
bool WriteImage(const ProgramImage& image, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  for (const std::vector<BYTE>* area : {&image.table, &image.program, &image.pages}) {
    const unsigned long long size = area->size();
    out.write(reinterpret_cast<const char*>(&size), sizeof size);
    out.write(reinterpret_cast<const char*>(area->data()), static_cast<std::streamsize>(size));
  }
  return static_cast<bool>(out);
}

// False, saying why, when the file is not there or does not hold a whole image.
bool ReadImage(const std::string& path, ProgramImage* image) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot open the image file %s: %s\n", kDecodeOnce, path.c_str(),
                 std::strerror(errno));
    return false;
  }
  for (std::vector<BYTE>* area : {&image->table, &image->program, &image->pages}) {
    unsigned long long size = 0;
    bool whole = in.read(reinterpret_cast<char*>(&size), sizeof size) && size <= (1u << 24);
    if (whole) {
      area->resize(size);
      whole = static_cast<bool>(
          in.read(reinterpret_cast<char*>(area->data()), static_cast<std::streamsize>(size)));
    }
    if (!whole) {
      std::fprintf(stderr, "%s: the image file %s is cut short or holds no image\n", kDecodeOnce,
                   path.c_str());
      return false;
    }
  }
  return true;
}

// The process's processor time (user and system) and its page faults so far.
std::pair<double, long> Used() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
  return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_minflt + usage.ru_majflt};
}

// The child of BM_DecodeProgramImageFirstInProcess: reads the image, decodes it
// once and writes the decode's time, its processor time (both in seconds) and
// the page faults it took to its output (0 when it did).
int DecodeOnce(const char* path) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  ProgramImage image;
  if (!ReadImage(path, &image)) return 2;
  CZaradDoc doc(NewDocumentSettings{kDocFbd, 0x5188});
  CString error;
  const auto [cpu0, faults0] = Used();
  const auto start = std::chrono::steady_clock::now();
  const bool decoded = DecodeProgramImage(image, 0x5188, doc, error);
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  const auto [cpu1, faults1] = Used();
  if (!decoded) {
    std::fprintf(stderr, "%s: the image in %s was refused: %s\n", kDecodeOnce, path, error.ToUtf8().c_str());
    return 1;
  }
  std::printf("%.9f %.9f %ld\n", wall.count(), cpu1 - cpu0, faults1 - faults0);
  std::fflush(stdout);
  _exit(0);  // the time to end the process is no part of the decode
}

// The first decode of a process, as in an editor that has not decoded
// before: none of the memory it needs has been used yet. Counters: the
// processor time of the decode (ms, which a loaded machine does not stretch)
// and its page faults, each a mean.
void BM_DecodeProgramImageFirstInProcess(benchmark::State& state) {
  char folder[] = "/tmp/bench_decode_XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no folder for the image");
    return;
  }
  std::string path = std::string(folder) + "/image.bin";
  {
    RecordingMessageSink sink;
    ScopedMessageSink scope(&sink);
    if (!WriteImage(BuildImage(), path)) state.SkipWithError("the image was not written");
  }
  std::string self = "/proc/self/exe";
  std::string flag = kDecodeOnce;
  char* args[] = {self.data(), flag.data(), path.data(), nullptr};
  double cpu = 0;
  double faults = 0;
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0) {
      state.SkipWithError("no pipe");
      break;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string reply;
    char buffer[64];
    for (ssize_t n; spawned == 0 && (n = read(fds[0], buffer, sizeof buffer)) > 0;)
      reply.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0 || reply.empty()) {
      // The process said why on the error output it shares with this one.
      const std::string why = spawned != 0 ? std::string("it did not start: ") + std::strerror(spawned)
                              : !WIFEXITED(status)
                                  ? "its process was ended by a signal"
                                  : "its process ended with status " + std::to_string(WEXITSTATUS(status));
      state.SkipWithError(("the decode in a process of its own did not run: " + why).c_str());
      break;
    }
    double wall = 0, processor = 0;
    long taken = 0;
    if (std::sscanf(reply.c_str(), "%lf %lf %ld", &wall, &processor, &taken) != 3) {
      state.SkipWithError("the decode gave no times");
      break;
    }
    state.SetIterationTime(wall);
    cpu += processor;
    faults += static_cast<double>(taken);
  }
  const double runs = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["cpu_ms"] = 1e3 * cpu / runs;
  state.counters["page_faults"] = faults / runs;
  std::remove(path.c_str());
  rmdir(folder);
}
BENCHMARK(BM_DecodeProgramImageFirstInProcess)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], kDecodeOnce) == 0) return DecodeOnce(argv[2]);
  if (argc == 2 && std::strcmp(argv[1], kBuildCompileDecode) == 0) return BuildCompileDecode();
  return RunCheckedBenchmarks(argc, argv);
}
