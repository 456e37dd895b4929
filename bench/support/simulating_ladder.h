// A ladder of 640 rungs (3,840 wires; 2,560 contacts and 640 coils, as
// tests/support/large_diagrams.h builds it) in simulation, every other input
// on, after two scans: the benchmarks of a simulating ladder's repaints.
#pragma once

#include <set>
#include <vector>

#include "editor/diagram_editor.h"
#include "editor/scan_driver.h"
#include "model/block_kind.h"
#include "model/connect_line_obj.h"
#include "model/zarad_doc.h"
#include "support/large_diagrams.h"
#include "support/scans_ran.h"

struct SimulatingLadder {
  static constexpr SYSTEMTIME kStart{2026, 1, 1, 5, 8, 0, 0, 0};
  CZaradDoc doc{NewDocumentSettings{kDocLadder, 0x5188}};
  CDiagramEditor core{&doc};
  std::vector<const CConnectLineObj*> wires;
  std::vector<CBlockObj*> inputs;  // a contact of each input operand
  std::vector<int> on;             // the state each input was switched to

  SimulatingLadder() {
    large_diagrams::BuildLadder(doc, 640);
    core.OnInitialUpdate();
    core.EnterSimulation(kStart);
    std::set<int> operands;
    for (CBlockObj* b : doc.m_blocks)
      if (b->m_nType == kTypeMakeContact && b->m_nOperand >= kFirstInputOperand &&
          b->m_nOperand <= kLastInputOperand && operands.insert(b->m_nOperand).second)
        inputs.push_back(b);
    on.assign(inputs.size(), 0);
    for (size_t k = 0; k < inputs.size(); k += 2) Switch(k);
    core.GetScanDriver().Run(2);
    wires.assign(doc.m_connections.begin(), doc.m_connections.end());
  }

  // Switches the next input in turn and runs a scan, as a user's click and the
  // next tick do.
  void SwitchAndScan() {
    if (inputs.empty()) return;
    Switch(m_next++ % inputs.size());
    core.GetScanDriver().Run(1);
  }

  // What the simulation failed to do, or nullptr (ScansFailed).
  const char* Failed() const {
    if (inputs.empty()) return "the ladder has no inputs";
    return ScansFailed(core.GetScanDriver(), kStart);
  }

 private:
  void Switch(size_t k) {
    on[k] ^= 1;
    core.SetSimInputState(inputs[k], on[k]);
  }
  size_t m_next = 0;
};
