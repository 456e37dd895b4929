// What a repaint of a simulating ladder adds for its wires: which wires carry
// power and the stretches of one colour where wires run over one another (all
// the wires, as a repaint of the whole diagram has them), on the ladder of
// support/simulating_ladder.h (640 rungs, 3,840 wires).
//
//   LadderWirePower          the power of every wire in the first repaint after
//                            a scan that switched an input (the nodes whose
//                            drivers changed are worked out again; the scan is
//                            not counted)
//   LadderWirePowerRepainted the same in a repaint before the next scan (what
//                            was worked out after the scan serves it)
//   WireStretches            the stretches of all the wires
//
// Each benchmark checks that the simulation ran and that power reaches some of
// the wires and not others; one that did not is reported as an error and the
// program ends with status 1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "model/wire_stretches.h"
#include "support/simulating_ladder.h"

namespace {

// The power of every wire of the ladder, or what failed: the simulation did
// not run, the power was not worked out, or it reaches every wire or none.
const char* PowerFailed(const SimulatingLadder& l, std::vector<char>* power) {
  if (const char* failed = l.Failed()) return failed;
  if (!l.core.GetWirePower(l.wires, power) || power->size() != l.wires.size())
    return "the wires' power was not worked out";
  const auto on = std::count(power->begin(), power->end(), 1);
  if (on == 0 || on == static_cast<long>(power->size())) return "the power reaches every wire or none";
  return nullptr;
}

// The same, reported as the benchmark's error; false when it failed.
bool Simulated(benchmark::State& state, const SimulatingLadder& l, std::vector<char>* power) {
  const char* failed = PowerFailed(l, power);
  if (failed != nullptr) state.SkipWithError(failed);
  return failed == nullptr;
}

void BM_LadderWirePower(benchmark::State& state) {
  SimulatingLadder l;
  std::vector<char> power;
  if (!Simulated(state, l, &power)) return;
  for (auto _ : state) {
    state.PauseTiming();
    l.SwitchAndScan();
    state.ResumeTiming();
    benchmark::DoNotOptimize(l.core.GetWirePower(l.wires, &power));
    benchmark::DoNotOptimize(power.data());
  }
  if (const char* failed = PowerFailed(l, &power)) state.SkipWithError(failed);
  state.counters["wires"] = static_cast<double>(l.wires.size());
}
BENCHMARK(BM_LadderWirePower)->Unit(benchmark::kMicrosecond);

void BM_LadderWirePowerRepainted(benchmark::State& state) {
  SimulatingLadder l;
  std::vector<char> power;
  if (!Simulated(state, l, &power)) return;
  for (auto _ : state) {
    benchmark::DoNotOptimize(l.core.GetWirePower(l.wires, &power));
    benchmark::DoNotOptimize(power.data());
  }
  state.counters["wires"] = static_cast<double>(l.wires.size());
}
BENCHMARK(BM_LadderWirePowerRepainted)->Unit(benchmark::kMicrosecond);

void BM_WireStretches(benchmark::State& state) {
  SimulatingLadder l;
  std::vector<char> power;
  if (!Simulated(state, l, &power)) return;
  size_t stretches = 0;
  for (auto _ : state) {
    CWireStretches s;
    for (size_t k = 0; k < l.wires.size(); ++k) s.AddPath(l.wires[k]->m_points, 1, power[k] != 0);
    stretches = s.Stretches().size();
    benchmark::DoNotOptimize(stretches);
  }
  state.counters["wires"] = static_cast<double>(l.wires.size());
  state.counters["stretches"] = static_cast<double>(stretches);
}
BENCHMARK(BM_WireStretches)->Unit(benchmark::kMicrosecond);

}  // namespace
