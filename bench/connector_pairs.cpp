// Connector pairs and ladder nodes at any size. Each benchmark reports its
// size counters and its time per pair (or per contact): a cost that grows
// linearly keeps that figure flat from one row to the next.
//
//   ScanUpload          one scan of an uploaded program (compiled and decoded
//                       as Device->PC does) of 256, 512 and 1024 function
//                       blocks: the decode separates about 2, 4 and 8 hundred
//                       wires into pairs, read in every scan
//   ScanConvertedLadder one scan of the Convert to FBD result of a ladder of
//                       64, 128 and 256 rungs, whose crossing wires became pairs
//   EnterLadder         opening and closing the simulation of a ladder of 80 to
//                       640 rungs, 4 contacts a rung: at 640 the element
//                       limits, 2,560 contacts and 640 coils (target under
//                       5 ms); the simulation builds the ladder's program
//                       (its conversion) on the way in
//   TickLadderAtLimits  one tick of that ladder's simulation: the clock, a
//                       scan of its program and its states shown on the
//                       ladder (target under 5 ms CPU)
//   LadderOneNode...    4,000 contacts on one node (2,000 feed it, 2,000 read
//                       it): the pairs, the nodes and the evaluation order a
//                       simulation start builds (target under 50 ms), and the
//                       whole start
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "blocks/block_factory.h"
#include "editor/diagram_editor.h"
#include "editor/scan_driver.h"
#include "image/download_image.h"
#include "image/image_decoder.h"
#include "large_program.h"
#include "model/block_codes.h"
#include "model/block_kind.h"
#include "model/connect_line_obj.h"
#include "model/connector_pair_index.h"
#include "model/zarad_doc.h"
#include "platform/message_sink.h"
#include "support/scans_ran.h"

namespace {

SYSTEMTIME Start() {
  SYSTEMTIME t{};
  t.wYear = 2026;
  t.wMonth = 1;
  t.wDay = 5;
  t.wHour = 8;
  return t;
}

int CountFemales(const CZaradDoc& doc) {
  int n = 0;
  for (const CBlockObj* b : doc.m_blocks) n += b->m_nType == kTypeFemaleConnector ? 1 : 0;
  return n;
}

// Scans a document: a few inputs switched between the scans.
void RunScans(benchmark::State& state, CZaradDoc& doc) {
  std::vector<CBlockObj*> inputs;
  for (CBlockObj* b : doc.m_blocks)
    if (b->m_nType == kTypeInput) inputs.push_back(b);
  CScanDriver driver(&doc);
  driver.EnterSimulation(Start());
  driver.Run(2);
  size_t n = 0;
  for (auto _ : state) {
    if (!inputs.empty()) inputs[n++ % inputs.size()]->m_nValue[kFirstOutputPin] ^= 1;
    driver.Tick();
    driver.Scan();
  }
  if (const char* failed = ScansFailed(driver, Start())) state.SkipWithError(failed);
  driver.LeaveSimulation();
  const int pairs = CountFemales(doc);
  state.counters["blocks"] = doc.m_blocks.GetCount();
  state.counters["pairs"] = pairs;
  state.counters["per_pair"] =
      benchmark::Counter(static_cast<double>(pairs),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ScanUpload(benchmark::State& state) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  CZaradDoc original(NewDocumentSettings{kDocFbd, 0x5188});
  bench::AddLargeProgram(original, static_cast<int>(state.range(0)));
  DownloadImage image;
  if (!PrepareDownload(original, &image)) {
    state.SkipWithError("the program did not compile");
    return;
  }
  CZaradDoc decoded(NewDocumentSettings{kDocFbd, 0x5188});
  CString error;
  if (!DecodeProgramImage(image.image, 0x5188, decoded, error)) {
    state.SkipWithError("the image was refused");
    return;
  }
  RunScans(state, decoded);
}
BENCHMARK(BM_ScanUpload)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);

// A new ladder document with the tests' ladder builder on it
// (support/large_diagrams.h): elements, wires and rungs.
struct LadderDocument {
  CZaradDoc m_ladderDoc{NewDocumentSettings{kDocLadder, 0x5188}};
};
class CLadder : private LadderDocument, public large_diagrams::CLadderBuilder {
 public:
  CLadder() : CLadderBuilder(m_ladderDoc) {}
};

void BM_ScanConvertedLadder(benchmark::State& state) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  CLadder ladder;
  std::vector<CBlockObj*> coils;
  ladder.AddRungs(static_cast<int>(state.range(0)), &coils);
  CZaradDoc fbd(NewDocumentSettings{kDocFbd, 0x5188});
  fbd.m_sizePage = CSize(2000, 1400);
  CDiagramEditor core(&fbd);
  if (!core.ConvertLadderToFbd(ladder.Doc())) {
    state.SkipWithError("the ladder was not converted");
    return;
  }
  RunScans(state, fbd);
  state.counters["rungs"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ScanConvertedLadder)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_EnterLadder(benchmark::State& state) {
  CLadder ladder;
  std::vector<CBlockObj*> coils;
  ladder.AddRungs(static_cast<int>(state.range(0)), &coils);  // 4 contacts a rung
  CDiagramEditor core(&ladder.Doc());
  for (auto _ : state) {
    core.EnterSimulation(Start());
    if (!core.IsSimulating()) state.SkipWithError("the simulation did not start");
    core.LeaveSimulation();
  }
  int contacts = 0;
  for (const CBlockObj* b : ladder.Doc().m_blocks) contacts += IsLadderContact(b->m_nType) ? 1 : 0;
  state.counters["contacts"] = contacts;
  state.counters["coils"] = static_cast<double>(coils.size());
  state.counters["per_contact"] =
      benchmark::Counter(static_cast<double>(contacts),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EnterLadder)->Arg(80)->Arg(160)->Arg(320)->Arg(640)->Unit(benchmark::kMillisecond);

void BM_TickLadderAtLimits(benchmark::State& state) {
  CLadder ladder;
  std::vector<CBlockObj*> coils;
  ladder.AddRungs(640, &coils);
  CDiagramEditor core(&ladder.Doc());
  core.EnterSimulation(Start());
  // Inputs that change now and then, so that the rungs switch.
  std::vector<CBlockObj*> inputs;
  for (CBlockObj* b : ladder.Doc().m_blocks)
    if (b->m_nType == kTypeMakeContact && b->m_nOperand < kFirstInputOperand + 24) inputs.push_back(b);
  if (inputs.empty()) {
    state.SkipWithError("the ladder has no inputs");
    return;
  }
  size_t tick = 0;
  for (auto _ : state) {
    if (tick % 8 == 0)
      core.SetSimInputState(inputs[(tick / 8) % inputs.size()], static_cast<int>(tick / 8) & 1);
    core.GetScanDriver().Run(1);
    ++tick;
  }
  if (const char* failed = ScansFailed(core.GetScanDriver(), Start())) state.SkipWithError(failed);
  core.LeaveSimulation();
  state.counters["coils"] = static_cast<double>(coils.size());
}
BENCHMARK(BM_TickLadderAtLimits)->Unit(benchmark::kMicrosecond);

// Contacts on one node: half of them in parallel from the power bus into
// the node, the other half in parallel from the node into one coil (every
// contact of the second half reads the OR of the first half), make and break
// contacts in turn (each kind within its numbers).
void AddOneNode(CLadder& ladder, int contacts) {
  CBlockNumberingBatch numbering(ladder.Doc());
  CBlockObj* coil = ladder.Element(kTypeRelayCoil, kFirstOutputOperand, 0, 3);
  std::vector<CBlockObj*> feeding;
  for (int k = 0; k < contacts / 2; ++k) {
    CBlockObj* c =
        ladder.Element(k % 2 ? kTypeBreakContact : kTypeMakeContact, kFirstInputOperand + k % 256, k, 0);
    ladder.Wire(ladder.Bus(), c);
    feeding.push_back(c);
  }
  std::vector<CBlockObj*> reading;
  for (int k = 0; k < contacts - contacts / 2; ++k) {
    CBlockObj* c =
        ladder.Element(k % 2 ? kTypeMakeContact : kTypeBreakContact, kFirstInputOperand + k % 256, k, 1);
    ladder.Wire(c, coil);
    reading.push_back(c);
  }
  // The first contact feeds every reading contact and every feeding contact
  // feeds the first reading one: all their outputs and inputs are one node.
  for (CBlockObj* r : reading) ladder.Wire(feeding.front(), r);
  for (size_t k = 1; k < feeding.size(); ++k) ladder.Wire(feeding[k], reading.front());
}

void PerContact(benchmark::State& state, int contacts) {
  state.counters["contacts"] = contacts;
  state.counters["per_contact"] =
      benchmark::Counter(static_cast<double>(contacts),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The pairs, the nodes and the evaluation order with the contacts in rung order.
void BM_LadderOneNodeOrder(benchmark::State& state) {
  CLadder ladder;
  const int contacts = static_cast<int>(state.range(0));
  AddOneNode(ladder, contacts);
  size_t ordered = 0;
  for (auto _ : state) {
    const std::vector<CBlockObj*> order = CScanDriver::EvaluationOrder(ladder.Doc());
    ordered = order.size();
    benchmark::DoNotOptimize(order.data());
  }
  // Every contact and the coil.
  if (ordered != static_cast<size_t>(contacts) + 1) state.SkipWithError("the order left blocks out");
  PerContact(state, contacts);
}
BENCHMARK(BM_LadderOneNodeOrder)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

// The whole simulation start and end on it.
void BM_LadderOneNodeEnter(benchmark::State& state) {
  CLadder ladder;
  const int contacts = static_cast<int>(state.range(0));
  AddOneNode(ladder, contacts);
  CScanDriver driver(&ladder.Doc());
  for (auto _ : state) {
    driver.EnterSimulation(Start());
    if (!driver.IsSimulating()) state.SkipWithError("the simulation did not start");
    driver.LeaveSimulation();
  }
  PerContact(state, contacts);
}
BENCHMARK(BM_LadderOneNodeEnter)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
