// What a repaint of a simulating ladder adds for its wires: which wires carry
// power (the ladder's nodes, once per repaint) and the stretches of one
// colour where wires run over one another (all the wires, as a repaint of the
// whole diagram has them). A ladder of 640 rungs (3,840 wires), after a scan.
#include <benchmark/benchmark.h>

#include <vector>

#include "editor/diagram_editor.h"
#include "editor/scan_driver.h"
#include "model/connect_line_obj.h"
#include "model/wire_stretches.h"
#include "model/zarad_doc.h"
#include "support/large_diagrams.h"

namespace {

struct SimulatingLadder {
  CZaradDoc doc{NewDocumentSettings{kDocLadder, 0x5188}};
  CDiagramEditor core{&doc};
  std::vector<const CConnectLineObj*> wires;
  SimulatingLadder() {
    large_diagrams::BuildLadder(doc, 640);
    core.OnInitialUpdate();
    SYSTEMTIME start{};
    start.wYear = 2026, start.wMonth = 1, start.wDay = 5;
    core.EnterSimulation(start);
    core.GetScanDriver().Run(1);
    wires.assign(doc.m_connections.begin(), doc.m_connections.end());
  }
};

void BM_LadderWirePower(benchmark::State& state) {
  SimulatingLadder l;
  std::vector<char> power;
  for (auto _ : state) {
    benchmark::DoNotOptimize(l.core.GetWirePower(l.wires, &power));
    benchmark::DoNotOptimize(power.data());
  }
  state.counters["wires"] = static_cast<double>(l.wires.size());
}
BENCHMARK(BM_LadderWirePower)->Unit(benchmark::kMicrosecond);

void BM_WireStretches(benchmark::State& state) {
  SimulatingLadder l;
  std::vector<char> power;
  l.core.GetWirePower(l.wires, &power);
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
