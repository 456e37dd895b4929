// The benchmark programs' run: the benchmarks the command line selects, as
// benchmark's own main runs them, and the program's exit status. A benchmark
// that did not do its work says so (state.SkipWithError) and is reported as an
// error; the program then ends with status 1, so that a figure of no work
// never passes for a measurement (SkipWithError alone leaves the status 0).
#pragma once

// Runs the selected benchmarks; returns 0 when each did its work, 1 when any
// reported an error, 2 for arguments the benchmarks do not take and for a filter
// (--benchmark_filter) that matches none of them.
int RunCheckedBenchmarks(int argc, char** argv);
