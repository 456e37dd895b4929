/*
 * Runs the selected benchmarks through a reporter that stands between the library and its display
 * and notes failed runs as they pass. Once the run is over, those notes decide the exit status.
 * The flags must be parsed first, because they choose both the display and the benchmarks.
 */
#include "support/checked_run.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Passes everything on to the display the command line chose and keeps the
// names of the runs that reported an error.
class FailureRecorder : public benchmark::BenchmarkReporter {
 public:
  explicit FailureRecorder(benchmark::BenchmarkReporter* display) : m_display(display) {}

  // A false from the display stops the run, so its answer is handed back unchanged.
  bool ReportContext(const Context& context) override { return m_display->ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.error_occurred) m_failed.push_back(run.benchmark_name() + ": " + run.error_message);
    m_display->ReportRuns(runs);
  }
  void Finalize() override { m_display->Finalize(); }

  const std::vector<std::string>& Failed() const { return m_failed; }

 private:
  // Not deleted here; it must outlive the recorder.
  benchmark::BenchmarkReporter* m_display;
  std::vector<std::string> m_failed;
};

}  // namespace

int RunCheckedBenchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has taken its own flags out of argv, so anything left after the program name is
  // unknown.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  FailureRecorder recorder(benchmark::CreateDefaultDisplayReporter());
  const size_t matched = benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  // A filter that matches no benchmark measured nothing.
  if (matched == 0) {
    std::fprintf(stderr, "! no benchmark of %s matches the filter \"%s\"\n", argv[0],
                 benchmark::GetBenchmarkFilter().c_str());
    return 2;
  }
  if (recorder.Failed().empty()) return 0;
  std::fprintf(stderr, "! %zu benchmark(s) did not do their work:\n", recorder.Failed().size());
  for (const std::string& failed : recorder.Failed()) std::fprintf(stderr, "  %s\n", failed.c_str());
  return 1;
}
