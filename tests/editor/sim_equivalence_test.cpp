// The simulation runs what the device runs: a ladder diagram and its
// conversion to FBD (which is what the device gets), and a function-block
// diagram and the diagram an upload decodes from its program image, simulated
// side by side with the same inputs, must agree at every scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "blocks/analog_blocks.h"
#include "blocks/block_draw.h"
#include "blocks/comm_blocks.h"
#include "blocks/time_blocks.h"
#include "editor/scan_driver.h"
#include "editor/sim_bar_items.h"
#include "editor_rig.h"
#include "image/download_image.h"
#include "image/image_decoder.h"
#include "model/block_kind.h"
#include "model/model_table.h"
#include "model/toolbox_lists.h"
#include "platform/random.h"
#include "support/fixture_files.h"

using namespace editor_test;

namespace {

SYSTEMTIME ClockStart() {
  SYSTEMTIME t{};
  t.wYear = 2025, t.wMonth = 1, t.wDay = 15, t.wDayOfWeek = 3, t.wHour = 8, t.wMinute = 30;
  return t;
}

// A ladder diagram built wire by wire.
struct Ladder : LadderSketch {
  CBlockObj* Function(int type, int row, int column) {
    return rig.Block(type, CPoint(100 + 80 * column, 60 + 60 * row));
  }
};

bool IsDigitalInput(int operand) {
  return operand >= kFirstInputOperand && operand < kFirstInputOperand + kInputOperandCount;
}
bool IsAnalogInput(int operand) {
  return operand >= kFirstAnalogInputOperand && operand <= kLastAnalogContactInput;
}

// A fixed pseudo-random input timeline: which input changes at which scan.
struct Timeline {
  unsigned state = 12345;
  int Next(int bound) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % static_cast<unsigned>(bound));
  }
};

constexpr int kAnalogValues[] = {0, 300, 550, 1000, 120, 800};

SYSTEMTIME Stamp() {
  SYSTEMTIME t{};
  t.wYear = 2025, t.wMonth = 1, t.wDay = 15, t.wHour = 8, t.wMinute = 30;
  return t;
}

// ---- Ladder against its conversion and its download ------------------------------------

// The ladder's outputs by operand: coils Q and M, analog outputs AQ and AM.
// Of two coils on one output the one with the higher number decides it: the
// simulation scans it last.
std::map<int, int> LadderOutputs(const CZaradDoc& doc) {
  std::map<int, int> out;
  std::map<int, int> decidedBy;
  auto take = [&](const CBlockObj* b, int value) {
    auto [at, first] = decidedBy.emplace(b->m_nOperand, b->m_nNumber);
    if (!first && at->second > b->m_nNumber) return;
    at->second = b->m_nNumber;
    out[b->m_nOperand] = value;
  };
  for (const CBlockObj* b : doc.m_blocks) {
    if (b->m_nType == kTypeRelayCoil || b->m_nType == kTypeInvertedCoil) {
      if (b->m_nOperand < kFirstOpenConnectorOperand) take(b, b->m_nValue[kFirstOutputPin]);
    } else if (b->m_nType == kTypeLadderAnalogOutput) {
      take(b, b->m_nWordValue);
    }
  }
  return out;
}

std::map<int, int> FbdOutputs(const CZaradDoc& doc, const std::map<int, int>& wanted) {
  std::map<int, int> out;
  for (const auto& [operand, value] : wanted) {
    const CBlockObj* b = doc.FindBlockByNumber(operand);
    if (b == nullptr) continue;
    const bool analog = b->m_nType == kTypeAnalogOutput || b->m_nType == kTypeAnalogFlag;
    out[operand] = analog ? b->m_nWordValue : b->m_nValue[kFirstOutputPin];
  }
  return out;
}

std::string Describe(const std::map<int, int>& m) {
  std::string s;
  for (const auto& [k, v] : m) s += std::to_string(k) + "=" + std::to_string(v) + " ";
  return s;
}

std::string Describe(const RecordingMessageSink& sink) {
  std::string s;
  for (const CString& text : sink.texts()) s += text.ToUtf8() + "\n";
  return s;
}

// Simulates the ladder, its conversion and the diagram an upload decodes from
// the image its download sends, for `scans` scans with the same inputs, set as
// the Inputs bar sets them; every output must agree at every scan, from the
// first. Returns how many of the ladder's outputs changed during the run (two
// equally stuck simulations agree too).
int ExpectConversionRunsAlike(CZaradDoc& ladder, int scans = 1000) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  CDiagramEditor lcore(&ladder);
  lcore.OnInitialUpdate();
  Rig fbd(kDocFbd, ladder.m_wModelCode);
  fbd.core.ConvertLadderToFbd(ladder);
  // Every block of the conversion is found by its number.
  for (const CBlockObj* b : fbd.Doc().m_blocks) EXPECT_EQ(fbd.Doc().FindBlockByNumber(b->m_nNumber), b);
  // The image PC->Device sends, read back.
  DownloadImage image;
  EXPECT_TRUE(PrepareDownload(fbd.Doc(), &image, Stamp())) << Describe(sink);
  CZaradDoc uploaded(NewDocumentSettings{kDocFbd, ladder.m_wModelCode});
  CString error;
  EXPECT_TRUE(DecodeProgramImage(image.image, ladder.m_wModelCode, uploaded, error)) << error.ToUtf8();
  CDiagramEditor ucore(&uploaded);
  ucore.OnInitialUpdate();
  std::set<int> digital, analog;
  for (const CBlockObj* b : ladder.m_blocks) {
    if ((b->m_nType == kTypeMakeContact || b->m_nType == kTypeBreakContact) && IsDigitalInput(b->m_nOperand))
      digital.insert(b->m_nOperand);
    if (b->m_nType == kTypeAnalogContact && IsAnalogInput(b->m_nOperand)) analog.insert(b->m_nOperand);
  }
  auto ladderInput = [&](int operand, int on) {
    CBlockObj* pick = nullptr;
    for (CBlockObj* b : ladder.m_blocks)
      if (b->m_nOperand == operand && (b->m_nType == kTypeMakeContact || b->m_nType == kTypeBreakContact))
        if (pick == nullptr || (pick->m_nType == kTypeBreakContact && b->m_nType == kTypeMakeContact))
          pick = b;
    lcore.SetSimInputState(pick, on);
  };
  auto ladderValue = [&](int operand, int v) {
    for (CBlockObj* b : ladder.m_blocks)
      if (b->m_nOperand == operand && b->m_nType == kTypeAnalogContact) return lcore.SetSimValue(b, v);
  };
  auto fbdInput = [&](int operand, int on) {
    fbd.core.SetSimInputState(fbd.Doc().FindBlockByNumber(operand), on);
    ucore.SetSimInputState(uploaded.FindBlockByNumber(operand), on);
  };
  auto fbdValue = [&](int operand, int v) {
    fbd.core.SetSimValue(fbd.Doc().FindBlockByNumber(operand), v);
    ucore.SetSimValue(uploaded.FindBlockByNumber(operand), v);
  };

  lcore.EnterSimulation(ClockStart());
  fbd.core.EnterSimulation(ClockStart());
  ucore.EnterSimulation(ClockStart());
  Timeline t;
  const std::vector<int> inputs(digital.begin(), digital.end());
  std::map<int, int> previous;  // the outputs after the scan before
  std::set<int> changed;        // the outputs that changed
  for (int scan = 0; scan < scans; ++scan) {
    if (!inputs.empty() && t.Next(6) == 0) {
      const int operand = inputs[static_cast<size_t>(t.Next(static_cast<int>(inputs.size())))];
      const int on = t.Next(2);
      ladderInput(operand, on);
      fbdInput(operand, on);
    }
    if (scan % 100 == 50) {  // the first scans run on the start state
      for (int operand : analog) {
        const int v = kAnalogValues[(scan / 100 + operand) % std::size(kAnalogValues)];
        ladderValue(operand, v);
        fbdValue(operand, v);
      }
    }
    lcore.GetScanDriver().Tick();
    fbd.core.GetScanDriver().Tick();
    ucore.GetScanDriver().Tick();
    // The random blocks draw the same numbers in all three.
    SeedRandom(static_cast<std::uint32_t>(scan));
    lcore.Scan();
    SeedRandom(static_cast<std::uint32_t>(scan));
    fbd.core.Scan();
    SeedRandom(static_cast<std::uint32_t>(scan));
    ucore.Scan();
    const std::map<int, int> want = LadderOutputs(ladder);
    const std::map<int, int> got = FbdOutputs(fbd.Doc(), want);
    const std::map<int, int> sent = FbdOutputs(uploaded, want);
    if (want != got || want != sent) {
      ADD_FAILURE() << "scan " << scan << ": ladder " << Describe(want) << "| converted " << Describe(got)
                    << "| uploaded " << Describe(sent);
      return static_cast<int>(changed.size());
    }
    for (const auto& [operand, value] : want) {
      const auto before = previous.find(operand);
      if (before != previous.end() && before->second != value) changed.insert(operand);
    }
    previous = want;
  }
  return static_cast<int>(changed.size());
}

TEST(LadderAgainstConversion, TheFixtureLadders) {
  int ladders = 0;
  for (const char* name : kFixtureDiagrams) {
    CZaradDoc doc;
    CString error;
    ASSERT_TRUE(doc.LoadFromBytes(ReadFixtureBytes(name), name, &error)) << error.ToUtf8();
    if (!doc.IsLadder()) continue;
    ++ladders;
    SCOPED_TRACE(name);
    // The inputs reach the outputs: a ladder whose outputs never move would agree
    // with a conversion that is just as stuck.
    EXPECT_GT(ExpectConversionRunsAlike(doc), 0) << "no output of the ladder changed";
  }
  EXPECT_GT(ladders, 0);
}

// Start and the coil's own seal contact in parallel, into a Stop break contact, into the coil.
TEST(LadderAgainstConversion, ASealIn) {
  Ladder l;
  CBlockObj* coil = l.Element(kTypeRelayCoil, 600, 0, 0);
  CBlockObj* start = l.Element(kTypeMakeContact, 100, 0, 0);
  CBlockObj* seal = l.Element(kTypeMakeContact, coil->m_nNumber, 1, 0);
  CBlockObj* stop = l.Element(kTypeBreakContact, 101, 0, 1);
  l.Wire(l.bus, start);
  l.Wire(l.bus, seal);
  l.Wire(start, stop);
  l.Wire(seal, stop);
  l.Wire(stop, coil);

  // Pressed at a scan, the coil is on at that scan and holds; Stop drops it.
  CDiagramEditor& core = l.rig.core;
  core.EnterSimulation(ClockStart());
  core.GetScanDriver().Run(3);
  EXPECT_EQ(coil->m_nValue[kFirstOutputPin], 0);
  core.SetSimInputState(start, 1);
  core.GetScanDriver().Run(1);
  EXPECT_EQ(coil->m_nValue[kFirstOutputPin], 1);
  core.SetSimInputState(start, 0);
  core.GetScanDriver().Run(5);
  EXPECT_EQ(coil->m_nValue[kFirstOutputPin], 1);
  core.SetSimInputState(stop, 1);
  core.GetScanDriver().Run(1);
  EXPECT_EQ(coil->m_nValue[kFirstOutputPin], 0);
  core.SetSimInputState(stop, 0);
  core.GetScanDriver().Run(5);
  EXPECT_EQ(coil->m_nValue[kFirstOutputPin], 0);
  core.LeaveSimulation();

  ExpectConversionRunsAlike(l.Doc());
}

// Parallel branches of 2, 3 and 4 contacts, and series and parallel nested,
// with contacts numbered against the flow of their rung.
TEST(LadderAgainstConversion, ParallelAndNestedBranches) {
  Ladder l;
  for (int branches = 2; branches <= 4; ++branches) {
    CBlockObj* coil = l.Element(kTypeRelayCoil, 600 + branches, branches, 0);
    for (int k = 0; k < branches; ++k) {
      CBlockObj* c = l.Element(k % 2 ? kTypeBreakContact : kTypeMakeContact, 100 + branches + k, branches, k);
      l.Wire(l.bus, c);
      l.Wire(c, coil);
    }
  }
  // M1 = I1 & (I2 | I3 & I4) | I5; the right-hand contacts are placed first.
  CBlockObj* m1 = l.Element(kTypeRelayCoil, kFirstFlagOperand, 6, 0);
  CBlockObj* i4 = l.Element(kTypeMakeContact, 103, 7, 2);
  CBlockObj* i2 = l.Element(kTypeMakeContact, 101, 6, 1);
  CBlockObj* i3 = l.Element(kTypeBreakContact, 102, 7, 1);
  CBlockObj* i1 = l.Element(kTypeMakeContact, 100, 6, 0);
  CBlockObj* i5 = l.Element(kTypeMakeContact, 104, 8, 0);
  l.Wire(l.bus, i1);
  l.Wire(i1, i2);
  l.Wire(i1, i3);
  l.Wire(i3, i4);
  l.Wire(i2, m1);
  l.Wire(i4, m1);
  l.Wire(l.bus, i5);
  l.Wire(i5, m1);
  // An inverted coil behind a series of three contacts, the last placed first.
  CBlockObj* q8 = l.Element(kTypeInvertedCoil, 607, 9, 0);
  CBlockObj* c3 = l.Element(kTypeMakeContact, 106, 9, 2);
  CBlockObj* c2 = l.Element(kTypeMakeContact, 105, 9, 1);
  CBlockObj* c1 = l.Element(kTypeBreakContact, 100, 9, 0);
  l.Wire(l.bus, c1);
  l.Wire(c1, c2);
  l.Wire(c2, c3);
  l.Wire(c3, q8);
  // Two of the wires replaced by connector pairs: the node goes on through them.
  for (CBlockObj* end : {m1, c3}) {
    CConnectLineObj* into = nullptr;
    for (CConnectLineObj* w : l.Doc().m_connections)
      if (w->m_pEndBlock == end && w->m_nEndPin == 0) into = w;
    ASSERT_NE(into, nullptr);
    l.rig.core.SetCurrentConnection(into);
    ASSERT_TRUE(l.rig.core.SeparateConnection());
  }
  ExpectConversionRunsAlike(l.Doc());
}

// Two analog contacts on AI1: one into a comparator, one into an amplifier
// whose output drives AQ1; the comparator's contact drives Q1.
TEST(LadderAgainstConversion, TwoAnalogContactsOfOneInput) {
  Ladder l;
  CBlockObj* cmp = l.Function(kTypeACOMP, 3, 3);
  CBlockObj* amp = l.Function(kTypeAAMP, 5, 3);
  CBlockObj* a1 = l.Element(kTypeAnalogContact, kFirstAnalogInputOperand, 3, 0);
  CBlockObj* a2 = l.Element(kTypeAnalogContact, kFirstAnalogInputOperand, 5, 0);
  CBlockObj* a3 = l.Element(kTypeAnalogContact, kFirstAnalogInputOperand + 1, 4, 0);
  l.Wire(l.bus, a1);
  l.Wire(l.bus, a2);
  l.Wire(l.bus, a3);
  l.Wire(a1, cmp, 0);
  l.Wire(a3, cmp, 1);
  l.Wire(a2, amp, 0);
  CBlockObj* onCmp = l.Element(kTypeMakeContact, cmp->m_nNumber, 0, 0);
  CBlockObj* q1 = l.Element(kTypeRelayCoil, 600, 0, 0);
  l.Wire(l.bus, onCmp);
  l.Wire(onCmp, q1);
  CBlockObj* onAmp = l.Element(kTypeAnalogContact, amp->m_nNumber, 1, 0);
  CBlockObj* aq1 = l.Element(kTypeLadderAnalogOutput, kFirstAnalogOutputOperand, 1, 0);
  l.Wire(l.bus, onAmp);
  l.Wire(onAmp, aq1);
  ExpectConversionRunsAlike(l.Doc());

  // Set from the Inputs bar, the value reaches both contacts of AI1.
  l.rig.core.EnterSimulation(ClockStart());
  l.rig.core.SetSimValue(a2, 400);
  EXPECT_EQ(a1->m_nSimValue, 400);
  EXPECT_EQ(a2->m_nSimValue, 400);
  EXPECT_EQ(a1->m_nWordValue, a2->m_nWordValue);
  EXPECT_NE(a3->m_nSimValue, 400);
  l.rig.core.LeaveSimulation();
}

// A timer and a counter whose inputs are parallel branches, numbered B10 and
// B11 above the gates of their branches. The device finds a function block by
// its place in the program: the conversion closes the numbers up in their
// order (the OR gates B0 and B1, then the timer B2 and the counter B3), so
// every link names the block the device finds, and the device reads the gates
// in the same scan, as the simulation shows.
TEST(LadderAgainstConversion, ATimerAndACounterFedByBranches) {
  Ladder l;
  CBlockObj* timer = l.Function(kTypeDPR, 2, 3);
  CBlockObj* counter = l.Function(kTypeCOUNTER, 5, 3);
  l.Doc().SetBlockNumber(timer, kFirstFunctionBlockNumber + 10);
  l.Doc().SetBlockNumber(counter, kFirstFunctionBlockNumber + 11);
  timer->m_nParam9 = 40;  // 0.40 s
  timer->m_nParam11 = 2;
  auto branch = [&](int operand, int row, CBlockObj* into, int pin) {
    CBlockObj* c = l.Element(kTypeMakeContact, operand, row, 0);
    l.Wire(l.bus, c);
    l.Wire(c, into, pin);
  };
  branch(100, 2, timer, 0);
  branch(101, 3, timer, 0);
  branch(102, 5, counter, 1);
  branch(103, 6, counter, 1);
  branch(104, 7, counter, 0);
  CBlockObj* onTimer = l.Element(kTypeMakeContact, timer->m_nNumber, 0, 0);
  CBlockObj* q1 = l.Element(kTypeRelayCoil, 600, 0, 0);
  l.Wire(l.bus, onTimer);
  l.Wire(onTimer, q1);
  CBlockObj* onCounter = l.Element(kTypeMakeContact, counter->m_nNumber, 1, 0);
  CBlockObj* q2 = l.Element(kTypeRelayCoil, 601, 1, 0);
  l.Wire(l.bus, onCounter);
  l.Wire(onCounter, q2);
  ExpectConversionRunsAlike(l.Doc());
  Rig fbd(kDocFbd, l.Doc().m_wModelCode);
  fbd.core.ConvertLadderToFbd(l.Doc());
  std::vector<int> numbers;
  for (const CBlockObj* b : fbd.Doc().m_blocks)
    if (IsFunctionBlockNumber(b->m_nNumber)) numbers.push_back(b->m_nNumber - kFirstFunctionBlockNumber);
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2, 3}));
  const CBlockObj* b2 = fbd.Doc().FindBlockByNumber(kFirstFunctionBlockNumber + 2);
  const CBlockObj* b3 = fbd.Doc().FindBlockByNumber(kFirstFunctionBlockNumber + 3);
  ASSERT_NE(b2, nullptr) << "no B2 in the program";
  ASSERT_NE(b3, nullptr) << "no B3 in the program";
  EXPECT_EQ(b2->m_nType, kTypeDPR);
  EXPECT_EQ(b3->m_nType, kTypeCOUNTER);
}

TEST(LadderAgainstConversion, TheInputsBarShowsAnInputOnlyBreakContactsReadInItsRealState) {
  Ladder l;
  CBlockObj* stop = l.Element(kTypeBreakContact, 101, 0, 0);
  CBlockObj* q1 = l.Element(kTypeRelayCoil, 600, 0, 0);
  l.Wire(l.bus, stop);
  l.Wire(stop, q1);
  l.rig.core.EnterSimulation(ClockStart());
  const std::vector<SimBarItem> items = CollectSimInputs(&l.Doc());
  ASSERT_EQ(items.size(), 1u);
  EXPECT_FALSE(IsSimInputOn(items[0].block));
  l.rig.core.SetSimInputState(items[0].block, 1);
  EXPECT_TRUE(IsSimInputOn(items[0].block));
  EXPECT_EQ(stop->m_nContactState, 0);
  l.rig.core.GetScanDriver().Run(1);
  EXPECT_EQ(q1->m_nValue[kFirstOutputPin], 0);
}

// Latching relay B0 set by a contact of latching relay B1, B1 set by I000:
// the conversion keeps both numbers, so the device runs B0 before B1 as the
// ladder's simulation does, and B0 follows B1 one scan later in both.
TEST(LadderAgainstConversion, ALatchingRelaySetByAnothersContact) {
  Ladder l;
  CBlockObj* b0 = l.Function(kTypeLR, 0, 3);
  CBlockObj* b1 = l.Function(kTypeLR, 3, 3);
  auto into = [&](int operand, int row, CBlockObj* block, int pin) {
    CBlockObj* c = l.Element(kTypeMakeContact, operand, row, 0);
    l.Wire(l.bus, c);
    l.Wire(c, block, pin);
  };
  into(b1->m_nNumber, 0, b0, 0);
  into(101, 1, b0, 1);
  into(100, 3, b1, 0);
  into(102, 4, b1, 1);
  for (CBlockObj* fb : {b0, b1}) {
    const int k = fb == b0 ? 0 : 1;
    CBlockObj* c = l.Element(kTypeMakeContact, fb->m_nNumber, 6 + k, 0);
    CBlockObj* q = l.Element(kTypeRelayCoil, kFirstOutputOperand + k, 6 + k, 4);
    l.Wire(l.bus, c);
    l.Wire(c, q);
  }
  ExpectConversionRunsAlike(l.Doc());
}

// Runs the ladder alone, inputs set at given scans: per scan the state of the
// ladder's elements asked for.
struct LadderRun {
  CDiagramEditor& core;
  explicit LadderRun(Ladder& l) : core(l.rig.core) { core.EnterSimulation(ClockStart()); }
  ~LadderRun() { core.LeaveSimulation(); }
  // setInputs(scan) before each scan; watched blocks' outputs after it.
  template <typename SetInputs>
  std::vector<std::vector<int>> Run(int scans, std::vector<const CBlockObj*> watched, SetInputs setInputs) {
    std::vector<std::vector<int>> out(watched.size());
    for (int scan = 0; scan < scans; ++scan) {
      setInputs(scan);
      core.GetScanDriver().Run(1);
      for (size_t k = 0; k < watched.size(); ++k) out[k].push_back(watched[k]->m_nValue[kFirstOutputPin]);
    }
    return out;
  }
};

// The runs of 1 in a trace: (first scan, length) each.
std::vector<std::pair<int, int>> Pulses(const std::vector<int>& trace) {
  std::vector<std::pair<int, int>> pulses;
  for (int k = 0; k < static_cast<int>(trace.size()); ++k) {
    if (trace[static_cast<size_t>(k)] == 0) continue;
    if (k > 0 && trace[static_cast<size_t>(k) - 1] != 0) {
      ++pulses.back().second;
    } else {
      pulses.emplace_back(k, 1);
    }
  }
  return pulses;
}

// An on-delay B0 fed by two parallel contacts: its OR takes the first free
// number, B1, and the device runs B0 before it, so B0 reads the OR's output of
// the scan before; the ladder's simulation runs the same program.
TEST(LadderAgainstConversion, AFunctionBlockReadsGatesNumberedAfterItOneScanLate) {
  Ladder l;
  CBlockObj* timer = l.Function(kTypeDPR, 0, 3);
  timer->m_nParam9 = 40;  // 0.40 s
  timer->m_nParam11 = 2;
  CBlockObj* i0 = l.Element(kTypeMakeContact, 100, 0, 0);
  CBlockObj* i1 = l.Element(kTypeMakeContact, 101, 1, 0);
  for (CBlockObj* c : {i0, i1}) {
    l.Wire(l.bus, c);
    l.Wire(c, timer, 0);
  }
  CBlockObj* onTimer = l.Element(kTypeMakeContact, timer->m_nNumber, 3, 0);
  CBlockObj* q0 = l.Element(kTypeRelayCoil, kFirstOutputOperand, 3, 4);
  l.Wire(l.bus, onTimer);
  l.Wire(onTimer, q0);
  Rig fbd(kDocFbd, l.Doc().m_wModelCode);
  fbd.core.ConvertLadderToFbd(l.Doc());
  CZaradDoc& f = fbd.Doc();
  const CBlockObj* copy = f.FindBlockByNumber(timer->m_nNumber);
  ASSERT_NE(copy, nullptr) << "the timer's number is not in the program";
  ASSERT_EQ(copy->m_nType, kTypeDPR);
  const CBlockObj* gate = f.FindBlockByNumber(copy->m_nSource[0]);
  ASSERT_NE(gate, nullptr) << "nothing drives the timer's trigger";
  EXPECT_EQ(gate->m_nType, kTypeOr);
  EXPECT_GT(gate->m_nNumber, timer->m_nNumber);
  {
    LadderRun run(l);
    const auto trace = run.Run(60, {q0, timer}, [&](int scan) {
      if (scan == 5 || scan == 40) run.core.SetSimInputState(i1, scan == 5);  // I001 on, then off again
    });
    // On 0.40 s after B0 read the OR (one scan late), off one scan after I001.
    const auto pulses = Pulses(trace[0]);
    ASSERT_EQ(pulses.size(), 1u);
    EXPECT_GT(pulses[0].first, 5 + 16);
    EXPECT_EQ(pulses[0].first + pulses[0].second, 41);
    EXPECT_EQ(trace[0], trace[1]);
  }
  ExpectConversionRunsAlike(l.Doc());
}

// A contact of on-delay B0 in series with a contact of I000 into Q000: the
// device runs the AND gate after B0, so Q000 switches in the scan B0 does, and
// so does the ladder's simulation.
TEST(LadderAgainstConversion, AFunctionBlocksContactInSeriesSwitchesInTheSameScan) {
  Ladder l;
  CBlockObj* timer = l.Function(kTypeDPR, 3, 3);
  timer->m_nParam9 = 20;  // 0.20 s
  timer->m_nParam11 = 2;
  CBlockObj* i1 = l.Element(kTypeMakeContact, 101, 3, 0);
  l.Wire(l.bus, i1);
  l.Wire(i1, timer, 0);
  CBlockObj* onTimer = l.Element(kTypeMakeContact, timer->m_nNumber, 0, 0);
  CBlockObj* i0 = l.Element(kTypeMakeContact, 100, 0, 1);
  CBlockObj* q0 = l.Element(kTypeRelayCoil, kFirstOutputOperand, 0, 4);
  l.Wire(l.bus, onTimer);
  l.Wire(onTimer, i0);
  l.Wire(i0, q0);
  {
    LadderRun run(l);
    run.core.SetSimInputState(i0, 1);
    const auto trace = run.Run(40, {timer, q0, onTimer}, [&](int scan) {
      if (scan == 5) run.core.SetSimInputState(i1, 1);
    });
    const auto firstOn = [](const std::vector<int>& v) {
      return std::find(v.begin(), v.end(), 1) - v.begin();
    };
    const long on = firstOn(trace[0]);
    ASSERT_GT(on, 5);
    ASSERT_LT(on, 40);
    EXPECT_EQ(firstOn(trace[1]), on);
    // The contact shows B0's state and passes the rung on in that scan.
    EXPECT_EQ(firstOn(trace[2]), on);
    EXPECT_EQ(onTimer->m_nContactState, 1);
  }
  ExpectConversionRunsAlike(l.Doc());
}

// Two coils on Q000, the one numbered last placed first in the list: the
// one with the higher number decides Q000, in the conversion and so in the
// simulation, which runs it.
TEST(LadderAgainstConversion, TwoCoilsOnOneOutput) {
  Ladder l;
  CBlockObj* placedFirst = l.Element(kTypeRelayCoil, kFirstOutputOperand, 1, 4);
  CBlockObj* a = l.Element(kTypeRelayCoil, kFirstOutputOperand, 0, 4);
  l.Doc().DetachBlock(placedFirst).reset();
  CBlockObj* b = l.Element(kTypeRelayCoil, kFirstOutputOperand, 1, 4);
  ASSERT_LT(b->m_nNumber, a->m_nNumber);
  CBlockObj* i0 = l.Element(kTypeMakeContact, 100, 0, 0);
  CBlockObj* i1 = l.Element(kTypeBreakContact, 101, 1, 0);
  l.Wire(l.bus, i0);
  l.Wire(i0, a);
  l.Wire(l.bus, i1);
  l.Wire(i1, b);
  ExpectConversionRunsAlike(l.Doc());
}

// Inverted coil Q000 on I000, a break contact of Q000 into Q001 and a make
// contact of Q000 into Q002 (the break contact placed before the coil). The
// device runs the NOT gate of the break contact before the outputs: it reads
// Q000 as the scan before left it (off before the first scan); Q002 reads
// Q000 straight, after Q000 took its state. The simulation shows that from
// the first scan, and each contact shows Q000 as its rung read it: the break
// contact as the scan before left it, the make contact as this scan did.
TEST(LadderAgainstConversion, ContactsOfAnInvertedCoilAsTheDeviceReadsThemFromTheFirstScan) {
  Ladder l;
  CBlockObj* brk = l.Element(kTypeBreakContact, 0, 1, 0);
  CBlockObj* coil = l.Element(kTypeInvertedCoil, kFirstOutputOperand, 0, 4);
  brk->m_nOperand = coil->m_nNumber;
  CBlockObj* make = l.Element(kTypeMakeContact, coil->m_nNumber, 2, 0);
  CBlockObj* i0 = l.Element(kTypeMakeContact, 100, 0, 0);
  CBlockObj* q1 = l.Element(kTypeRelayCoil, kFirstOutputOperand + 1, 1, 4);
  CBlockObj* q2 = l.Element(kTypeRelayCoil, kFirstOutputOperand + 2, 2, 4);
  l.Wire(l.bus, i0);
  l.Wire(i0, coil);
  l.Wire(l.bus, brk);
  l.Wire(brk, q1);
  l.Wire(l.bus, make);
  l.Wire(make, q2);
  {
    LadderRun run(l);
    const auto trace = run.Run(30, {coil, brk, make, q1, q2}, [&](int scan) {
      if (scan == 10 || scan == 20) run.core.SetSimInputState(i0, scan == 10);
    });
    for (int scan = 0; scan < 30; ++scan) {
      SCOPED_TRACE(scan);
      auto q0At = [](int n) { return n < 10 || n >= 20 ? 1 : 0; };  // NOT I000
      const int q0 = q0At(scan);
      const int before = scan == 0 ? 0 : q0At(scan - 1);
      const size_t k = static_cast<size_t>(scan);
      EXPECT_EQ(trace[0][k], q0);
      EXPECT_EQ(trace[1][k], 1 - before);  // the break contact passes power while Q000 was off
      EXPECT_EQ(trace[2][k], q0);
      EXPECT_EQ(trace[3][k], 1 - before);
      EXPECT_EQ(trace[4][k], q0);
    }
  }
  ExpectConversionRunsAlike(l.Doc());
}

// 1. A flag loop: M0 = I0 | (M1 & /I1); M1 = M0 & I2; Q0 = M0 & M1. With I2
// on and I0 on for one scan, M0 and M1 take turns and are never on together:
// Q0 never switches on (the device reads both flags of the scan before).
TEST(LadderAgainstConversion, AFlagLoop) {
  Ladder l;
  CBlockObj* m0 = l.Element(kTypeRelayCoil, kFirstFlagOperand, 0, 4);
  CBlockObj* m1 = l.Element(kTypeRelayCoil, kFirstFlagOperand + 1, 2, 4);
  CBlockObj* q0 = l.Element(kTypeRelayCoil, kFirstOutputOperand, 3, 4);
  CBlockObj* i0 = l.Element(kTypeMakeContact, 100, 0, 0);
  CBlockObj* m1a = l.Element(kTypeMakeContact, m1->m_nNumber, 1, 0);
  CBlockObj* i1 = l.Element(kTypeBreakContact, 101, 1, 1);
  CBlockObj* m0a = l.Element(kTypeMakeContact, m0->m_nNumber, 2, 0);
  CBlockObj* i2 = l.Element(kTypeMakeContact, 102, 2, 1);
  CBlockObj* m0b = l.Element(kTypeMakeContact, m0->m_nNumber, 3, 0);
  CBlockObj* m1b = l.Element(kTypeMakeContact, m1->m_nNumber, 3, 1);
  l.Wire(l.bus, i0);
  l.Wire(i0, m0);
  l.Wire(l.bus, m1a);
  l.Wire(m1a, i1);
  l.Wire(i1, m0);
  l.Wire(l.bus, m0a);
  l.Wire(m0a, i2);
  l.Wire(i2, m1);
  l.Wire(l.bus, m0b);
  l.Wire(m0b, m1b);
  l.Wire(m1b, q0);
  {
    LadderRun run(l);
    const auto trace = run.Run(80, {m0, m1, q0}, [&](int scan) {
      if (scan == 2) run.core.SetSimInputState(i2, 1);
      if (scan == 10 || scan == 11) run.core.SetSimInputState(i0, scan == 10);
    });
    EXPECT_EQ(Pulses(trace[2]).size(), 0u);
    for (size_t k = 10; k < trace[0].size(); ++k) EXPECT_EQ(trace[0][k] + trace[1][k], 1) << k;
  }
  ExpectConversionRunsAlike(l.Doc());
}

// 2. Two outputs that read each other: Q0 = I0 & /Q1, Q1 = I1 & Q0, both
// inputs on: they toggle with a period of 4 scans, as on the device.
TEST(LadderAgainstConversion, TwoOutputsThatReadEachOther) {
  Ladder l;
  CBlockObj* q0 = l.Element(kTypeRelayCoil, kFirstOutputOperand, 0, 4);
  CBlockObj* q1 = l.Element(kTypeRelayCoil, kFirstOutputOperand + 1, 1, 4);
  CBlockObj* i0 = l.Element(kTypeMakeContact, 100, 0, 0);
  CBlockObj* notQ1 = l.Element(kTypeBreakContact, q1->m_nNumber, 0, 1);
  CBlockObj* i1 = l.Element(kTypeMakeContact, 101, 1, 0);
  CBlockObj* isQ0 = l.Element(kTypeMakeContact, q0->m_nNumber, 1, 1);
  l.Wire(l.bus, i0);
  l.Wire(i0, notQ1);
  l.Wire(notQ1, q0);
  l.Wire(l.bus, i1);
  l.Wire(i1, isQ0);
  l.Wire(isQ0, q1);
  {
    LadderRun run(l);
    run.core.SetSimInputState(i0, 1);
    run.core.SetSimInputState(i1, 1);
    const auto trace = run.Run(40, {q0, q1}, [](int) {});
    for (size_t k = 4; k < trace[0].size(); ++k) {
      EXPECT_EQ(trace[0][k], trace[0][k - 4]) << k;
      EXPECT_NE(trace[0][k], trace[0][k - 2]) << k;
    }
  }
  ExpectConversionRunsAlike(l.Doc());
}

// 3. A flasher: an on-delay fed by I0 & /M0 whose contact drives M0. The
// device reads the AND gate (numbered after the timer) a scan late, so each
// pulse of M0 lasts 2 scans.
TEST(LadderAgainstConversion, AFlasher) {
  Ladder l;
  CBlockObj* timer = l.Function(kTypeDPR, 0, 3);
  timer->m_nParam9 = 15;  // 0.15 s
  timer->m_nParam11 = 2;
  CBlockObj* m0 = l.Element(kTypeRelayCoil, kFirstFlagOperand, 2, 4);
  CBlockObj* i0 = l.Element(kTypeMakeContact, 100, 0, 0);
  CBlockObj* notM0 = l.Element(kTypeBreakContact, m0->m_nNumber, 0, 1);
  CBlockObj* onTimer = l.Element(kTypeMakeContact, timer->m_nNumber, 2, 0);
  l.Wire(l.bus, i0);
  l.Wire(i0, notM0);
  l.Wire(notM0, timer, 0);
  l.Wire(l.bus, onTimer);
  l.Wire(onTimer, m0);
  {
    LadderRun run(l);
    run.core.SetSimInputState(i0, 1);
    const auto trace = run.Run(80, {m0}, [](int) {});
    const auto pulses = Pulses(trace[0]);
    ASSERT_GE(pulses.size(), 4u);
    for (size_t k = 0; k + 1 < pulses.size(); ++k) {
      EXPECT_EQ(pulses[k].second, 2) << k;
      if (k > 0) {
        EXPECT_EQ(pulses[k].first - pulses[k - 1].first, pulses[1].first - pulses[0].first) << k;
      }
    }
  }
  EXPECT_GT(ExpectConversionRunsAlike(l.Doc()), 0);
}

// 4. Contacts of an open connector's coil: I0 -> X0; a break contact of X0 ->
// Q0; a make contact of X0 in series with I1 -> Q1. An open connector has no
// output: its contacts read 0 in the conversion, its image and the
// simulation alike, so Q0 stays on and Q1 off.
TEST(LadderAgainstConversion, ContactsOfAnOpenConnectorsCoilReadZero) {
  Ladder l;
  CBlockObj* x0 = l.Element(kTypeRelayCoil, kFirstOpenConnectorOperand, 0, 4);
  CBlockObj* q0 = l.Element(kTypeRelayCoil, kFirstOutputOperand, 1, 4);
  CBlockObj* q1 = l.Element(kTypeRelayCoil, kFirstOutputOperand + 1, 2, 4);
  CBlockObj* i0 = l.Element(kTypeMakeContact, 100, 0, 0);
  CBlockObj* notX0 = l.Element(kTypeBreakContact, x0->m_nNumber, 1, 0);
  CBlockObj* isX0 = l.Element(kTypeMakeContact, x0->m_nNumber, 2, 0);
  CBlockObj* i1 = l.Element(kTypeMakeContact, 101, 2, 1);
  l.Wire(l.bus, i0);
  l.Wire(i0, x0);
  l.Wire(l.bus, notX0);
  l.Wire(notX0, q0);
  l.Wire(l.bus, isX0);
  l.Wire(isX0, i1);
  l.Wire(i1, q1);
  {
    LadderRun run(l);
    const auto trace = run.Run(30, {q0, q1, notX0}, [&](int scan) {
      if (scan == 5) run.core.SetSimInputState(i0, 1);
      if (scan == 10) run.core.SetSimInputState(i1, 1);
    });
    EXPECT_EQ(trace[0], std::vector<int>(30, 1));
    EXPECT_EQ(trace[1], std::vector<int>(30, 0));
    EXPECT_EQ(notX0->m_nContactState, 1);
    EXPECT_EQ(isX0->m_nContactState, 0);
  }
  ExpectConversionRunsAlike(l.Doc());
}

// A download never drops a link the image cannot carry: a gate that reads an
// open connector (which has no output) is refused by name.
TEST(LadderAgainstConversion, ALinkToAnOpenConnectorIsRefusedByName) {
  Rig r;
  CBlockObj* i1 = r.Block(kTypeInput, CPoint(40, 40));
  CBlockObj* x1 = r.Block(kTypeOpenConnector, CPoint(200, 40));
  CBlockObj* gate = r.Block(kTypeNot, CPoint(200, 120));
  CBlockObj* q1 = r.Block(kTypeOutput, CPoint(320, 120));
  ASSERT_NE(r.Link(i1, kOut, x1, 0, true), nullptr);
  ASSERT_NE(r.Link(gate, kOut, q1, 0, true), nullptr);
  gate->m_nSource[0] = x1->m_nNumber;  // as a damaged file or an old conversion may hold it
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  DownloadImage image;
  EXPECT_FALSE(PrepareDownload(r.Doc(), &image, Stamp()));
  ASSERT_EQ(sink.texts().size(), 1u);
  EXPECT_EQ(sink.texts()[0].ToUtf8(), "B" + std::to_string(gate->m_nNumber - kFirstFunctionBlockNumber) +
                                          " cannot be sent: its input 1 reads " +
                                          OperandBlockLabel(kTypeOpenConnector, x1->m_nNumber).ToUtf8() +
                                          ", which has no output the device could read.\nConnect the "
                                          "input to the output of a block, then download again.");
}

// Function blocks numbered with a gap (B0 and B2): the device finds a block
// by its place, so every link names B2 by its place, 1, and the image is the
// one of the same diagram numbered B0 and B1.
TEST(LadderAgainstConversion, FunctionBlockNumbersWithAGapAreSentByPlace) {
  Rig r;
  CBlockObj* i1 = r.Block(kTypeInput, CPoint(40, 40));
  CBlockObj* first = r.Block(kTypeAnd, CPoint(200, 40));
  CBlockObj* second = r.Block(kTypeNot, CPoint(300, 40));
  CBlockObj* q1 = r.Block(kTypeOutput, CPoint(420, 40));
  ASSERT_NE(r.Link(i1, kOut, first, 0, true), nullptr);
  ASSERT_NE(r.Link(first, kOut, second, 0, true), nullptr);
  ASSERT_NE(r.Link(second, kOut, q1, 0, true), nullptr);
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  DownloadImage closed, gap;
  ASSERT_TRUE(PrepareDownload(r.Doc(), &closed, Stamp()));
  r.Doc().SetBlockNumber(second, kFirstFunctionBlockNumber + 2);
  second->m_nSource[kFirstOutputPin] = q1->m_nNumber;
  q1->m_nSource[0] = second->m_nNumber;
  ASSERT_TRUE(PrepareDownload(r.Doc(), &gap, Stamp()));
  EXPECT_EQ(gap.image.table, closed.image.table);
  EXPECT_EQ(gap.image.program, closed.image.program);
  EXPECT_TRUE(sink.texts().empty());
}

// 5. A contact of the coil Convert to FBD leaves out (two coils on Q000: A on
// I000, numbered higher, decides it; B on I001) reads Q000 as A drives it.
TEST(LadderAgainstConversion, AContactOfALeftOutCoilReadsTheOutput) {
  Ladder l;
  CBlockObj* b = l.Element(kTypeRelayCoil, kFirstOutputOperand, 1, 4);
  CBlockObj* a = l.Element(kTypeRelayCoil, kFirstOutputOperand, 0, 4);
  ASSERT_GT(a->m_nNumber, b->m_nNumber);
  CBlockObj* i0 = l.Element(kTypeMakeContact, 100, 0, 0);
  CBlockObj* i1 = l.Element(kTypeMakeContact, 101, 1, 0);
  CBlockObj* onB = l.Element(kTypeMakeContact, b->m_nNumber, 2, 0);
  CBlockObj* q1 = l.Element(kTypeRelayCoil, kFirstOutputOperand + 1, 2, 4);
  l.Wire(l.bus, i0);
  l.Wire(i0, a);
  l.Wire(l.bus, i1);
  l.Wire(i1, b);
  l.Wire(l.bus, onB);
  l.Wire(onB, q1);
  {
    LadderRun run(l);
    run.core.SetSimInputState(i0, 1);
    const auto trace = run.Run(20, {q1, a, b}, [](int) {});
    EXPECT_EQ(std::vector<int>(trace[0].begin() + 1, trace[0].end()), std::vector<int>(19, 1));
    // Both coils show the output the device drives.
    EXPECT_EQ(trace[1], std::vector<int>(20, 1));
    EXPECT_EQ(trace[2], std::vector<int>(20, 1));
  }
  EXPECT_GT(ExpectConversionRunsAlike(l.Doc()), 0);
}

// Three coils on Q0 (rungs I0, /I1, I2 & I3) and contacts of each into Q1..Q3.
TEST(LadderAgainstConversion, ThreeCoilsOnOneOutput) {
  Ladder l;
  std::vector<CBlockObj*> coils;
  for (int k = 0; k < 3; ++k) coils.push_back(l.Element(kTypeRelayCoil, kFirstOutputOperand, k, 4));
  CBlockObj* i0 = l.Element(kTypeMakeContact, 100, 0, 0);
  CBlockObj* i1 = l.Element(kTypeBreakContact, 101, 1, 0);
  CBlockObj* i2 = l.Element(kTypeMakeContact, 102, 2, 0);
  CBlockObj* i3 = l.Element(kTypeMakeContact, 103, 2, 1);
  l.Wire(l.bus, i0);
  l.Wire(i0, coils[0]);
  l.Wire(l.bus, i1);
  l.Wire(i1, coils[1]);
  l.Wire(l.bus, i2);
  l.Wire(i2, i3);
  l.Wire(i3, coils[2]);
  for (int k = 0; k < 3; ++k) {
    CBlockObj* c = l.Element(k == 1 ? kTypeBreakContact : kTypeMakeContact,
                             coils[static_cast<size_t>(k)]->m_nNumber, 3 + k, 0);
    CBlockObj* q = l.Element(kTypeRelayCoil, kFirstOutputOperand + 1 + k, 3 + k, 4);
    l.Wire(l.bus, c);
    l.Wire(c, q);
  }
  EXPECT_GT(ExpectConversionRunsAlike(l.Doc()), 0);
}

// A latching relay set by a contact of its own output's coil: I0 or M0 sets
// B0, I1 resets it, B0's contact drives M0 and Q0.
TEST(LadderAgainstConversion, ALatchingRelaySetByItsOwnCoilsContact) {
  Ladder l;
  CBlockObj* relay = l.Function(kTypeLR, 0, 3);
  CBlockObj* m0 = l.Element(kTypeRelayCoil, kFirstFlagOperand, 4, 4);
  CBlockObj* i0 = l.Element(kTypeMakeContact, 100, 0, 0);
  CBlockObj* seal = l.Element(kTypeMakeContact, m0->m_nNumber, 1, 0);
  CBlockObj* i1 = l.Element(kTypeMakeContact, 101, 2, 0);
  for (CBlockObj* c : {i0, seal}) {
    l.Wire(l.bus, c);
    l.Wire(c, relay, 0);
  }
  l.Wire(l.bus, i1);
  l.Wire(i1, relay, 1);
  for (int k = 0; k < 2; ++k) {
    CBlockObj* c = l.Element(kTypeMakeContact, relay->m_nNumber, 4 + k, 0);
    l.Wire(l.bus, c);
    l.Wire(c, k == 0 ? m0 : l.Element(kTypeRelayCoil, kFirstOutputOperand, 5, 4));
  }
  EXPECT_GT(ExpectConversionRunsAlike(l.Doc()), 0);
}

// A counter whose count input comes through a connector pair.
TEST(LadderAgainstConversion, ACounterFedThroughAConnectorPair) {
  Ladder l;
  CBlockObj* counter = l.Function(kTypeCOUNTER, 0, 3);
  CBlockObj* i0 = l.Element(kTypeMakeContact, 100, 0, 0);
  CBlockObj* i1 = l.Element(kTypeMakeContact, 101, 1, 0);
  CBlockObj* i2 = l.Element(kTypeMakeContact, 102, 2, 0);
  l.Wire(l.bus, i0);
  l.Wire(i0, counter, 1);
  l.Wire(l.bus, i1);
  l.Wire(i1, counter, 0);
  l.Wire(l.bus, i2);
  l.Wire(i2, counter, 2);
  CBlockObj* onCounter = l.Element(kTypeMakeContact, counter->m_nNumber, 4, 0);
  CBlockObj* q0 = l.Element(kTypeRelayCoil, kFirstOutputOperand, 4, 4);
  l.Wire(l.bus, onCounter);
  l.Wire(onCounter, q0);
  CConnectLineObj* into = nullptr;
  for (CConnectLineObj* w : l.Doc().m_connections)
    if (w->m_pEndBlock == counter && w->m_nEndPin == 1) into = w;
  ASSERT_NE(into, nullptr);
  l.rig.core.SetCurrentConnection(into);
  ASSERT_TRUE(l.rig.core.SeparateConnection());
  ExpectConversionRunsAlike(l.Doc());
}

// The Simulation bar, the clock and the parameter sheets act on the program
// the ladder runs: a parameter changed in the running timer, a power cut, a
// jump of the clock, Stop and stepping by cycles.
TEST(LadderAgainstConversion, TheSimulationBarActsOnTheLaddersProgram) {
  Ladder l;
  CBlockObj* timer = l.Function(kTypeDPR, 0, 3);
  timer->m_nParam10 = 1;  // 1.00 s
  timer->m_nParam11 = 2;
  CBlockObj* i0 = l.Element(kTypeMakeContact, 100, 0, 0);
  CBlockObj* onTimer = l.Element(kTypeMakeContact, timer->m_nNumber, 1, 0);
  CBlockObj* q0 = l.Element(kTypeRelayCoil, kFirstOutputOperand, 1, 4);
  l.Wire(l.bus, i0);
  l.Wire(i0, timer, 0);
  l.Wire(l.bus, onTimer);
  l.Wire(onTimer, q0);
  const std::vector<BYTE> file = l.Doc().SaveToBytes();
  CDiagramEditor& core = l.rig.core;
  CScanDriver& driver = core.GetScanDriver();
  core.EnterSimulation(ClockStart());
  core.SetSimInputState(i0, 1);
  driver.Run(10);  // 0.25 s
  EXPECT_EQ(q0->m_nValue[kFirstOutputPin], 0);
  EXPECT_GT(timer->m_dValue, 0);  // the ladder's own timer runs, its value box with it
  // A shorter preset, written into the running block as Apply does.
  timer->m_nParam10 = 0;
  timer->m_nParam9 = 20;  // 0.20 s
  driver.Run(1);
  EXPECT_EQ(q0->m_nValue[kFirstOutputPin], 1);
  EXPECT_EQ(onTimer->m_nContactState, 1);

  // The power cut stops the program; its return restarts it.
  driver.PowerDown();
  EXPECT_TRUE(driver.IsPowerCut());
  EXPECT_EQ(driver.GetSimRunState(), SIM_STOPPED);
  driver.Run(2);
  driver.PowerUp();
  EXPECT_EQ(driver.GetSimRunState(), SIM_RUNNING);
  driver.Run(12);
  EXPECT_EQ(q0->m_nValue[kFirstOutputPin], 1);

  // Set Clock: the simulated time jumps, the timer's elapsed time does not.
  SYSTEMTIME later = driver.GetSimulatedTime();
  later.wHour = static_cast<WORD>(later.wHour + 1);
  driver.SetSimulatedTime(later);
  EXPECT_EQ(core.GetSimulatedTime().wHour, later.wHour);
  core.SetSimInputState(i0, 0);
  driver.Run(1);
  core.SetSimInputState(i0, 1);
  driver.Run(2);
  EXPECT_EQ(q0->m_nValue[kFirstOutputPin], 0);

  // Stop, then three cycles stepped: suspended after them, ready to step on.
  driver.Stop();
  EXPECT_EQ(driver.GetSimRunState(), SIM_STOPPED);
  EXPECT_EQ(driver.GetBarEnables().start, true);
  driver.Step(SIM_UNIT_CYCLES, 3);
  EXPECT_EQ(driver.GetSimStepState(), SIM_STEP_STEPPING);
  driver.Run(6);
  EXPECT_EQ(driver.GetSimStepState(), SIM_STEP_READY);
  EXPECT_EQ(driver.GetSimRunState(), SIM_SUSPENDED);
  core.LeaveSimulation();
  timer->m_nParam9 = 0;
  timer->m_nParam10 = 1;
  EXPECT_TRUE(l.Doc().SaveToBytes() == file);
}

// ---- Simulation leaves the document as it was ----------------------------------------------

// Entering the simulation, scanning and leaving it change nothing that a save
// writes, the order of the block list included: the fixture diagrams, a ladder
// whose contacts were placed against the flow of their rungs and a diagram
// whose function blocks were added against their numbers, outputs first (the
// evaluation order is not the list's in both). The one exception is what each
// simulation start works out afresh: an analog input's automatic range follows
// the analog functions it feeds (and its value starts at the range's
// minimum), so a file that stored another range writes the new one.
TEST(SimulationLeavesTheDocument, ASaveAfterEnteringAndLeavingWritesTheSameBytes) {
  auto expectUnchanged = [](CZaradDoc& doc, bool evaluatedOutOfOrder) {
    const std::vector<BYTE> before = doc.SaveToBytes();
    const std::vector<CBlockObj*> listed(doc.m_blocks.begin(), doc.m_blocks.end());
    if (evaluatedOutOfOrder) {
      EXPECT_NE(CScanDriver::EvaluationOrder(doc), listed);
    }
    CZaradDoc was;
    CString error;
    ASSERT_TRUE(was.LoadFromBytes(before, "before", &error));
    CDiagramEditor core(&doc);
    core.OnInitialUpdate();
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(run);
      core.EnterSimulation(ClockStart());
      core.GetScanDriver().Run(40);
      core.LeaveSimulation();
      EXPECT_EQ(std::vector<CBlockObj*>(doc.m_blocks.begin(), doc.m_blocks.end()), listed);
      // The analog inputs' ranges put back as they were, the file is the same.
      struct Range {
        CBlockObj* block;
        int fields[4];
      };
      std::vector<Range> refreshed;
      auto at = was.m_blocks.begin();
      for (CBlockObj* b : doc.m_blocks) {
        const CBlockObj* w = *at++;
        if (b->m_nType != kTypeAnalogInput && b->m_nType != kTypeAnalogContact) continue;
        refreshed.push_back({b, {b->m_bAutoRange, b->m_nSimValue, b->m_nMinValue, b->m_nMaxValue}});
        b->m_bAutoRange = w->m_bAutoRange;
        b->m_nSimValue = w->m_nSimValue;
        b->m_nMinValue = w->m_nMinValue;
        b->m_nMaxValue = w->m_nMaxValue;
      }
      EXPECT_TRUE(doc.SaveToBytes() == before);
      for (const Range& r : refreshed) {
        r.block->m_bAutoRange = r.fields[0];
        r.block->m_nSimValue = r.fields[1];
        r.block->m_nMinValue = r.fields[2];
        r.block->m_nMaxValue = r.fields[3];
      }
    }
  };
  for (const char* name : kFixtureDiagrams) {
    SCOPED_TRACE(name);
    CZaradDoc doc;
    CString error;
    ASSERT_TRUE(doc.LoadFromBytes(ReadFixtureBytes(name), name, &error)) << error.ToUtf8();
    expectUnchanged(doc, false);
  }
  {
    SCOPED_TRACE("ladder against the flow");
    Ladder l;
    CBlockObj* coil = l.Element(kTypeRelayCoil, 600, 0, 0);
    CBlockObj* c3 = l.Element(kTypeMakeContact, 102, 0, 2);
    CBlockObj* c2 = l.Element(kTypeBreakContact, 101, 0, 1);
    CBlockObj* c1 = l.Element(kTypeMakeContact, 100, 0, 0);
    CBlockObj* seal = l.Element(kTypeMakeContact, coil->m_nNumber, 1, 0);
    l.Wire(l.bus, c1);
    l.Wire(l.bus, seal);
    l.Wire(c1, c2);
    l.Wire(seal, c2);
    l.Wire(c2, c3);
    l.Wire(c3, coil);
    expectUnchanged(l.Doc(), true);
  }
  {
    SCOPED_TRACE("function blocks against their numbers");
    Rig r;
    CBlockObj* q1 = r.Block(kTypeOutput, CPoint(400, 100));
    CBlockObj* later = r.Block(kTypeOr, CPoint(300, 100));
    CBlockObj* earlier = r.Block(kTypeAnd, CPoint(200, 100));
    CBlockObj* i1 = r.Block(kTypeInput, CPoint(100, 100));
    std::swap(later->m_nNumber, earlier->m_nNumber);
    ASSERT_NE(r.Link(i1, kOut, earlier, 0, true), nullptr);
    ASSERT_NE(r.Link(earlier, kOut, later, 0, true), nullptr);
    ASSERT_NE(r.Link(later, kOut, q1, 0, true), nullptr);
    expectUnchanged(r.Doc(), true);
  }
}

// ---- Original against upload ---------------------------------------------------------------

// Every block of the original by number: its output state and its word.
std::string BlockValues(const CZaradDoc& doc, const CZaradDoc& original) {
  std::string s;
  const BlockLookup find{&doc, nullptr};
  for (const CBlockObj* o : original.m_blocks) {
    if (IsConnectorType(o->m_nType)) continue;
    const CBlockObj* b = doc.FindBlockByNumber(o->m_nNumber);
    s += std::to_string(o->m_nNumber) + ":";
    if (b == nullptr || b->m_nType != o->m_nType) {
      s += "missing ";
      continue;
    }
    s += std::to_string(b->m_nValue[kFirstOutputPin]) + "/" + std::to_string(b->GetOutputWord(find)) + " ";
  }
  return s;
}

// How the inputs of two diagrams simulated side by side move.
struct RunInputs {
  int scans = 1200;
  // 0: every analog input steps through kAnalogValues every 200 scans; n > 0:
  // besides, each scan one analog input in n takes a random value, so that
  // values near every threshold come by.
  int randomAnalogEvery = 0;
};

// Simulates two function-block diagrams side by side with the same inputs:
// every block of the first (but connector halves) must have its value in the
// second at every scan. Returns the number of scans that differ (the first is
// reported); `moved` gets whether the state of the original's block `watch`
// changed during the run (two equally stuck simulations agree too).
int ExpectRunAlike(CZaradDoc& original, CZaradDoc& decoded, const RunInputs& run = {}, int watch = 0,
                   bool* moved = nullptr) {
  const CBlockObj* watched = original.FindBlockByNumber(watch);
  const BlockLookup find{&original, nullptr};
  const auto stateOf = [&] {
    return watched == nullptr
               ? std::pair<int, int>{}
               : std::pair<int, int>{watched->m_nValue[kFirstOutputPin], watched->GetOutputWord(find)};
  };
  std::pair<int, int> first{};
  CDiagramEditor a(&original), b(&decoded);
  a.OnInitialUpdate();
  b.OnInitialUpdate();
  std::vector<int> digital, analog;
  for (const CBlockObj* x : original.m_blocks) {
    if (x->m_nType == kTypeInput) digital.push_back(x->m_nNumber);
    if (x->m_nType == kTypeAnalogInput) analog.push_back(x->m_nNumber);
  }
  a.EnterSimulation(ClockStart());
  b.EnterSimulation(ClockStart());
  Timeline t;
  const auto setValue = [&](int number, int v) {
    a.SetSimValue(original.FindBlockByNumber(number), v);
    b.SetSimValue(decoded.FindBlockByNumber(number), v);
  };
  int differing = 0;
  for (int scan = 0; scan < run.scans; ++scan) {
    if (!digital.empty() && t.Next(5) == 0) {
      const int number = digital[static_cast<size_t>(t.Next(static_cast<int>(digital.size())))];
      const int on = t.Next(2);
      a.SetSimInputState(original.FindBlockByNumber(number), on);
      b.SetSimInputState(decoded.FindBlockByNumber(number), on);
    }
    if (scan % 200 == 100) {  // the first scans run on the start state
      for (int number : analog)
        setValue(number, kAnalogValues[(scan / 200 + number) % std::size(kAnalogValues)]);
    }
    if (!analog.empty() && run.randomAnalogEvery > 0 && t.Next(run.randomAnalogEvery) == 0) {
      const int number = analog[static_cast<size_t>(t.Next(static_cast<int>(analog.size())))];
      setValue(number, t.Next(1200) - 100);
    }
    a.GetScanDriver().Tick();
    b.GetScanDriver().Tick();
    // The random blocks draw the same numbers in both.
    SeedRandom(static_cast<std::uint32_t>(scan));
    a.Scan();
    SeedRandom(static_cast<std::uint32_t>(scan));
    b.Scan();
    if (scan == 0) first = stateOf();
    if (moved != nullptr && stateOf() != first) *moved = true;
    const std::string want = BlockValues(original, original);
    const std::string got = BlockValues(decoded, original);
    if (want != got && differing++ == 0)
      ADD_FAILURE() << "scan " << scan << "\noriginal " << want << "\nuploaded " << got;
  }
  EXPECT_EQ(differing, 0) << "scans that differ of " << run.scans;
  return differing;
}

// Compiles the diagram, decodes the image as an upload does and simulates both.
void ExpectUploadRunsAlike(CZaradDoc& original, const RunInputs& run = {}, int watch = 0,
                           bool* moved = nullptr) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  DownloadImage image;
  ASSERT_TRUE(PrepareDownload(original, &image, Stamp()))
      << (sink.texts().empty() ? "" : sink.texts()[0].ToUtf8());
  CZaradDoc decoded(NewDocumentSettings{kDocFbd, original.m_wModelCode});
  CString error;
  ASSERT_TRUE(DecodeProgramImage(image.image, original.m_wModelCode, decoded, error)) << error.ToUtf8();
  ExpectRunAlike(original, decoded, run, watch, moved);
}

// Inputs into an on-delay, an AND and an OR, analog inputs into an amplifier
// and a comparator, the amplifier into AQ1 and the comparator's Ay.
void BuildAnalogDiagram(Rig& r) {
  CBlockObj* i1 = r.Block(kTypeInput, CPoint(40, 40));
  CBlockObj* i2 = r.Block(kTypeInput, CPoint(40, 120));
  CBlockObj* ai1 = r.Block(kTypeAnalogInput, CPoint(40, 200));
  CBlockObj* ai2 = r.Block(kTypeAnalogInput, CPoint(40, 280));
  CBlockObj* delay = r.Block(kTypeDPR, CPoint(200, 40));
  delay->m_nParam9 = 30;  // 0.30 s
  delay->m_nParam11 = 2;
  CBlockObj* gate = r.Block(kTypeAnd, CPoint(200, 120));
  CBlockObj* either = r.Block(kTypeOr, CPoint(320, 120));
  CBlockObj* amp = r.Block(kTypeAAMP, CPoint(200, 200));
  CBlockObj* cmp = r.Block(kTypeACOMP, CPoint(320, 240));
  CBlockObj* q1 = r.Block(kTypeOutput, CPoint(450, 40));
  CBlockObj* q2 = r.Block(kTypeOutput, CPoint(450, 120));
  CBlockObj* q3 = r.Block(kTypeOutput, CPoint(450, 240));
  CBlockObj* aq1 = r.Block(kTypeAnalogOutput, CPoint(450, 200));
  const std::pair<CBlockObj*, std::pair<CBlockObj*, int>> wires[] = {
      {i1, {delay, 0}},    {delay, {q1, 0}},     {i1, {gate, 0}},   {i2, {gate, 1}},
      {gate, {either, 0}}, {delay, {either, 1}}, {either, {q2, 0}}, {ai1, {amp, 0}},
      {amp, {cmp, 1}},     {ai2, {cmp, 0}},      {amp, {aq1, 0}},   {cmp, {q3, 0}}};
  for (const auto& [from, to] : wires) ASSERT_NE(r.Link(from, kOut, to.first, to.second, true), nullptr);
}

// Every wire replaced by a connector pair simulates as the wire did: digital
// and analog, in the same scan.
TEST(OriginalAgainstUpload, APairSimulatesAsTheWireItReplaces) {
  Rig wired, paired;
  BuildAnalogDiagram(wired);
  BuildAnalogDiagram(paired);
  const std::vector<CConnectLineObj*> wires(paired.Doc().m_connections.begin(),
                                            paired.Doc().m_connections.end());
  for (CConnectLineObj* w : wires) {
    paired.core.SetCurrentConnection(w);
    ASSERT_TRUE(paired.core.SeparateConnection());
  }
  int halves = 0;
  for (const CBlockObj* b : paired.Doc().m_blocks) halves += IsConnectorType(b->m_nType);
  ASSERT_EQ(halves, 2 * static_cast<int>(wires.size()));
  ExpectRunAlike(wired.Doc(), paired.Doc());
  ExpectUploadRunsAlike(paired.Doc());
}

// The fixture diagrams (a ladder as its conversion, which is what a download
// sends), with every analog input also at random values.
TEST(OriginalAgainstUpload, TheFixtureDiagrams) {
  for (const char* name : kFixtureDiagrams) {
    CZaradDoc doc;
    CString error;
    ASSERT_TRUE(doc.LoadFromBytes(ReadFixtureBytes(name), name, &error)) << error.ToUtf8();
    SCOPED_TRACE(name);
    if (doc.IsLadder()) {
      Rig fbd(kDocFbd, doc.m_wModelCode);
      fbd.core.ConvertLadderToFbd(doc);
      ExpectUploadRunsAlike(fbd.Doc(), RunInputs{1200, 3});
    } else {
      ExpectUploadRunsAlike(doc, RunInputs{1200, 3});
    }
  }
}

// ---- Every block kind against its upload ------------------------------------------------------

// The parameters of a block kind's case: set away from the constructor's
// defaults in the fields its record carries (`newer`: the document is of the
// newer series, whose records carry more), as its parameter page would set them.
using KindParameters = std::function<void(CBlockObj& b, bool newer)>;

// Time parameter 1 or 2 of a time block: high and low part, base (2: seconds
// and hundredths).
void SetTime(CBlockObj& b, int n, int high, int low, int base) {
  if (n == 1)
    b.m_nParam10 = high, b.m_nParam9 = low, b.m_nParam11 = base;
  else
    b.m_nParam15 = high, b.m_nParam14 = low, b.m_nParam16 = base;
}

// A measuring range of 40..540 (gain 0.5 and offset 40, as the sensor section
// of the page derives them), decimals and the two thresholds of an analog function.
void SetAnalog(CBlockObj& b, int threshold1, int threshold2) {
  auto& a = static_cast<CBlockAnalog&>(b);
  a.m_nSensor = 4;
  a.m_nRangeMin = 40;
  a.m_nRangeMax = 540;
  a.m_dGain = 0.5;
  a.m_nOffset = 40;
  a.m_nPoint = 1;
  a.m_nThreshold1 = threshold1;
  a.m_nThreshold2 = threshold2;
}

const std::map<int, KindParameters>& KindCases() {
  static const std::map<int, KindParameters> cases = [] {
    std::map<int, KindParameters> c;
    const KindParameters none = [](CBlockObj&, bool) {};
    // Inputs, outputs, flags, keys and the status signals have no parameters of their own.
    for (int type :
         {kTypeInput, kTypeShiftBit, kTypeLowSignal, kTypeHighSignal, kTypeOutput, kTypeOpenConnector,
          kTypeFlag, kTypeAnalogInput, kTypeAnalogOutput, kTypeAnalogFlag, kTypeFunctionKey})
      c[type] = none;
    for (int type = kTypeAnd; type <= kTypeNot; ++type) c[type] = none;
    for (int type = kTypeDPR; type <= kTypeMFS; ++type) {
      c[type] = [](CBlockObj& b, bool) {
        b.m_nParam1 = 1;  // retentive
        SetTime(b, 1, 0, 35, 2);
        SetTime(b, 2, 0, 55, 2);
        b.m_nParam17 = 2;  // the wiping relay's pulse count
      };
    }
    c[kTypeSLS] = [](CBlockObj& b, bool) {
      // (Its page keeps no first time: the off-delay is its second.)
      SetTime(b, 2, 0, 90, 2);
      b.m_nParam19 = 30;  // pre-warning time
      b.m_nParam21 = 10;  // pre-warning duration
    };
    c[kTypeWT] = [](CBlockObj& b, bool) {
      auto& t = static_cast<CBlockTime&>(b);
      t.m_bCamOnUnset[0] = t.m_bCamOffUnset[0] = 0;
      t.m_nCamOn[0][0] = 8, t.m_nCamOn[0][1] = 0;
      t.m_nCamOff[0][0] = 18, t.m_nCamOff[0][1] = 30;
      for (int d = 1; d <= 5; ++d) t.m_nCamDays[0][d] = 1;
    };
    c[kTypeYT] = [](CBlockObj& b, bool newer) {
      b.m_nParam10 = 1, b.m_nParam9 = 10;   // on 10 January
      b.m_nParam15 = 3, b.m_nParam14 = 20;  // off 20 March
      if (newer) b.m_nParam7 = 2020, b.m_nParam6 = 2030;
    };
    c[kTypeAC] = [](CBlockObj& b, bool) {
      b.m_nParam10 = 31, b.m_nParam15 = 14, b.m_nParam23 = 52;  // latitude
      b.m_nParam9 = 121, b.m_nParam14 = 28, b.m_nParam22 = 12;  // longitude
      b.m_nParam16 = 8;                                         // time zone
    };
    c[kTypeSW] = [](CBlockObj& b, bool) { b.m_nParam11 = 2; };
    c[kTypeCOUNTER] = [](CBlockObj& b, bool newer) {
      b.m_nParam10 = 6;  // on
      b.m_nParam15 = 3;  // off
      if (newer) b.m_nParam8 = 2;
    };
    c[kTypeHCOUNTER] = [](CBlockObj& b, bool newer) {
      b.m_nParam15 = 2;  // interval, hours
      b.m_nParam10 = 5;  // hours counted
      if (newer) b.m_nParam14 = 30, b.m_nParam9 = 7;
      b.m_nParam18 = 1;
    };
    c[kTypeTHTRG] = [](CBlockObj& b, bool) {
      b.m_nParam10 = 3, b.m_nParam9 = 1;    // on and off frequency
      b.m_nParam15 = 0, b.m_nParam14 = 50;  // gate time 0.50 s
    };
    c[kTypeACOMP] = [](CBlockObj& b, bool) { SetAnalog(b, 120, 60); };
    c[kTypeATHTRG] = [](CBlockObj& b, bool) { SetAnalog(b, 300, 200); };
    c[kTypeAAMP] = [](CBlockObj& b, bool) { SetAnalog(b, 0, 0); };
    // The older series' watchdog has one deviation, the second threshold (its
    // page shows only that one and leaves the first as it was).
    c[kTypeAWDOG] = [](CBlockObj& b, bool newer) {
      b.m_nParam1 = 1;
      SetAnalog(b, newer ? 60 : 10, newer ? 25 : 45);
    };
    c[kTypeADTRG] = [](CBlockObj& b, bool) { SetAnalog(b, 250, 150); };
    c[kTypeLR] = none;
    c[kTypePR] = [](CBlockObj& b, bool) { b.m_nParam25 = 1; };  // set first
    c[kTypeMessageText] = [](CBlockObj& b, bool) { b.m_nParam17 = 5; };
    c[kTypeShiftRegister] = [](CBlockObj& b, bool) { b.m_nParam23 = 1; };  // the bit shown
    for (int type : {kTypeMR, kTypeMW}) {
      c[type] = [](CBlockObj& b, bool newer) {
        auto& m = static_cast<CBlockMR&>(b);
        m.m_bySlaveAddress = 7;
        // Holding registers read or written, the command and its function as the page keeps them.
        const bool write = b.m_nType == kTypeMW;
        m.m_byFunction = write ? 16 : 3;
        m.m_byCommand = write ? 3 : 2;
        m.m_wRegister = 40;
        m.m_wCount = 2;
        m.m_wDataAddress = 260;
        m.SetShownFromRecord();  // the data area and index its page shows of that address
        if (newer) b.m_nParam11 = 500;
      };
    }
    c[kTypeAMATH] = [](CBlockObj& b, bool) {
      b.m_nParam10 = 12, b.m_nParam15 = 3, b.m_nParam20 = 4, b.m_nParam22 = 2;
      b.m_nParam9 = 2, b.m_nParam14 = 0, b.m_nParam19 = 3;  // 12 * (3 + 4) / 2
      b.m_nParam11 = 0, b.m_nParam16 = 2, b.m_nParam21 = 0;
      static_cast<CBlockAnalog&>(b).m_nPoint = 1;
    };
    c[kTypeAMUX] = [](CBlockObj& b, bool) {
      b.m_nParam10 = 100, b.m_nParam15 = -250, b.m_nParam20 = 700, b.m_nParam22 = 1234;
      static_cast<CBlockAnalog&>(b).m_nPoint = 2;
    };
    c[kTypeARAMP] = [](CBlockObj& b, bool) {
      SetAnalog(b, 300, 700);
      b.m_nParam15 = 900;  // maximum level
      b.m_nParam20 = 50;   // start/stop level
      b.m_nParam10 = 40;   // rate
    };
    c[kTypePI] = [](CBlockObj& b, bool) {
      auto& a = static_cast<CBlockAnalog&>(b);
      SetAnalog(b, 400, 30);
      a.m_dKc = 1.5;
      a.m_nTiMinutes = 0, a.m_nTiSeconds = 20;
      a.m_nRangeMin = -100, a.m_nRangeMax = 900;
      a.m_nSelect = 1;
      a.m_nOption3 = 1;
    };
    c[kTypePWM] = [](CBlockObj& b, bool) {
      auto& a = static_cast<CBlockAnalog&>(b);
      SetAnalog(b, 50, 800);
      SetTime(b, 1, 0, 40, 2);  // period
      a.m_nSelect = 1;
    };
    c[kTypeAnalogFilter] = [](CBlockObj& b, bool) { b.m_nParam11 = 2; };
    c[kTypeMAXMIN] = [](CBlockObj& b, bool) {
      b.m_nParam10 = 2;  // mode
      b.m_nParam18 = 1;
    };
    c[kTypeAVGVAL] = [](CBlockObj& b, bool) { b.m_nParam10 = 3, b.m_nParam11 = 1, b.m_nParam9 = 4; };
    c[kTypeMATHERR] = [](CBlockObj& b, bool) {
      b.m_nParam9 = 2;
      b.m_nParam18 = 1;
    };
    for (int type = kTypeWifiIn; type <= kTypeWifiAQ; ++type) {
      c[type] = [](CBlockObj& b, bool) {
        auto& f = static_cast<CBlockWIFI&>(b);
        f.m_nWifiSource = 0;
        f.m_nWifiId = 2;
        f.m_nWifiBlockType = 1;
        f.m_nWifiBlockNumber = 3;
      };
    }
    c[kTypeBoolean] = [](CBlockObj& b, bool) { b.m_nParam24 = 0x6996; };
    for (int type : {kTypeTDT, kTypeBCD, kTypeBIN, kTypeSEG, kTypeODD, kTypeEVEN, kTypeABS, kTypeGCD,
                     kTypeLCM, kTypeCRC16, kTypeWORD2BIT})
      c[type] = none;
    c[kTypeARRMXIV] = [](CBlockObj& b, bool) {
      b.m_nParam9 = 2;   // analog inputs
      b.m_nParam14 = 0;  // from AI1
      b.m_nParam15 = 3;  // three of them
      b.m_nParam10 = 1;  // minimum
    };
    c[kTypeACMXIV] = [](CBlockObj& b, bool) { b.m_nParam10 = 2; };  // average
    for (int type : {kTypeROL, kTypeROR, kTypeSHL, kTypeSHR})
      c[type] = [](CBlockObj& b, bool) { b.m_nParam10 = 3; };
    // (The NOT mask's record keeps no mask: it negates every bit.)
    for (int type = kTypeANDM; type <= kTypeXORM; ++type)
      c[type] = [](CBlockObj& b, bool) {
        if (b.m_nType != kTypeNOTM) b.m_nParam10 = 0x0FF0;
      };
    c[kTypeRAND] = [](CBlockObj& b, bool) { b.m_nParam10 = 500; };
    c[kTypeMEM] = none;
    c[kTypeENCODER] = [](CBlockObj& b, bool) {
      b.m_nParam8 = 4, b.m_nParam10 = 9, b.m_nParam15 = 2, b.m_nParam20 = 1;
    };
    for (int type : {kTypeSMC, kTypeSMCE}) c[type] = [](CBlockObj& b, bool) { b.m_nParam10 = 120; };
    for (int type : {kTypePTO, kTypePTOE}) c[type] = [](CBlockObj& b, bool) { b.m_nParam9 = 80; };
    c[kTypeUDC] = none;
    for (int type : {kTypeMOD, kTypeREM}) c[type] = [](CBlockObj& b, bool) { b.m_nParam10 = 7; };
    for (int type : {kTypeLOG, kTypeFIX, kTypeROUND}) c[type] = [](CBlockObj& b, bool) { b.m_nParam11 = 2; };
    for (int type :
         {kTypeSQRT, kTypePOW2, kTypeEXP, kTypeSIN, kTypeCOS, kTypeTAN, kTypeCOT, kTypeSEC, kTypeCSC})
      c[type] = [](CBlockObj& b, bool) { b.m_dParam = 2.5; };
    c[kTypeQUAD] = [](CBlockObj& b, bool) {
      b.m_nParam10 = 2, b.m_nParam15 = -3, b.m_nParam20 = -5, b.m_nParam11 = 1;
      b.m_dParam = 1.5;
    };
    c[kTypeDataLog] = none;
    return c;
  }();
  return cases;
}

// The parameters that a kind takes from another block on the newer series
// instead of its constants: a mask of references 1..4 (bit 0 the first). (The NOT
// mask's record keeps no mask, nor a block to take it from.)
const std::map<int, int>& KindReferences() {
  static const std::map<int, int> refs = [] {
    std::map<int, int> r;
    for (int type :
         {kTypeDPR,  kTypeDDR,  kTypePLR, kTypeCPG, kTypeHCOUNTER, kTypeTHTRG, kTypeMAXMIN, kTypeMATHERR,
          kTypeROL,  kTypeROR,  kTypeSHL, kTypeSHR, kTypeANDM,     kTypeORM,   kTypeNANDM,  kTypeNORM,
          kTypeXORM, kTypeRAND, kTypeMOD, kTypeREM, kTypeLOG,      kTypeFIX,   kTypeROUND})
      r[type] = 0b0001;
    for (int type : {kTypeMPLR, kTypeRPR, kTypeAPG, kTypeRG, kTypeCOUNTER, kTypeACOMP, kTypeATHTRG,
                     kTypeAWDOG, kTypeARAMP, kTypePI, kTypeENCODER})
      r[type] = 0b0011;
    for (int type : {kTypeMFS, kTypeAMATH, kTypeAMUX}) r[type] = 0b1111;
    r[kTypeSLS] = 0b1110;
    return r;
  }();
  return refs;
}

// Sets the references of `mask` to the amplifier `source`, as the page's block lists do.
void SetReferences(CBlockObj& b, int mask, CBlockObj& source) {
  for (int k = 0; k < kRefCount; ++k) {
    if (((mask >> k) & 1) == 0) continue;
    b.m_bUseRef[k] = 1;
    b.m_nRefNumber[k] = source.m_nNumber;
    b.m_pRef[k] = &source;
  }
}

// A diagram of one block of the kind: each input pin (but a parameter's) fed
// by an input of its own, a function block's last digital one negated (digital or analog, as the pin takes),
// its output driving an output. A kind without inputs (a source) drives an output.
void BuildKindDiagram(Rig& r, int type, const KindParameters& parameters, bool newer, int references,
                      int* number) {
  CBlockObj* block = r.Block(type, CPoint(300, 200));
  ASSERT_NE(block, nullptr);
  *number = block->m_nNumber;
  parameters(*block, newer);
  if (references != 0) {
    // An amplifier of an analog input of its own gives the referenced value.
    CBlockObj* amp = r.Block(kTypeAAMP, CPoint(300, 400));
    CBlockObj* in = r.Block(kTypeAnalogInput, CPoint(60, 400));
    ASSERT_NE(r.Link(in, kOut, amp, 0, true), nullptr);
    SetReferences(*block, references, *amp);
    // The analog math block's formula shows its four constants whether or not a value is
    // taken from a block; the device keeps no constant of such a value (it comes back 0),
    // so the diagram sent holds 0 there.
    if (type == kTypeAMATH) {
      int* const constants[kRefCount] = {&block->m_nParam10, &block->m_nParam15, &block->m_nParam20,
                                         &block->m_nParam22};
      for (int k = 0; k < kRefCount; ++k)
        if (((references >> k) & 1) != 0) *constants[k] = 0;
    }
  }
  for (int pin = 0; pin < block->InputPinCount(); ++pin) {
    if (block->m_nSource[pin] != LINK_OPEN) continue;  // a parameter's pin (Par)
    const SignalKind kind = PinSignalKind(type, pin);
    CBlockObj* feed =
        r.Block(kind == SignalKind::kAnalog ? kTypeAnalogInput : kTypeInput, CPoint(60, 60 + 80 * pin));
    ASSERT_NE(r.Link(feed, kOut, block, pin, true), nullptr) << "pin " << pin;
  }
  // A function block's last digital input negated, as a double click on it does.
  if (block->m_nNumber >= kFirstFunctionBlockNumber) {
    for (int pin = block->InputPinCount() - 1; pin >= 0; --pin) {
      if (block->m_nPinType[pin] != PIN_DIGITAL || block->m_nSource[pin] == LINK_PARAM) continue;
      block->m_bInvert[pin] = 1;
      break;
    }
  }
  if (block->OutputPinCount() > 0 && type != kTypeOutput && type != kTypeAnalogOutput) {
    const bool analog = SourceSignalKind(type) == SignalKind::kAnalog;
    CBlockObj* out = r.Block(analog ? kTypeAnalogOutput : kTypeOutput, CPoint(500, 200));
    ASSERT_NE(r.Link(block, kOut, out, 0, true), nullptr);
  }
}

// Every kind the palette of the older series (0x11) and of the newer series
// with WiFi (0x52) offers in a function-block diagram, built with parameters
// away from its defaults and fed by inputs, compiled and uploaded: the upload
// simulates as the original, scan by scan, with random inputs.
TEST(OriginalAgainstUpload, EveryBlockKindOfBothSeries) {
  BuildToolboxLists();
  const std::map<int, KindParameters>& cases = KindCases();
  std::set<int> offered, stuck;
  for (const WORD model : {WORD{0x1188}, WORD{0x5288}}) {
    const int series = model >> 8;
    const bool newer = IsNewerSeries(series);
    for (int category = PALETTE_BASIC; category <= PALETTE_DATALOG; ++category) {
      for (const UINT type : PaletteEntries(category, series, false)) {
        offered.insert(static_cast<int>(type));
        SCOPED_TRACE(testing::Message() << "model 0x" << std::hex << model << std::dec << ", type " << type);
        const auto at = cases.find(static_cast<int>(type));
        if (at == cases.end()) {
          ADD_FAILURE() << "no case for this kind";
          continue;
        }
        // With its constants, and on the newer series once more with the references it takes.
        const auto refs = KindReferences().find(static_cast<int>(type));
        for (const int references : {0, newer && refs != KindReferences().end() ? refs->second : 0}) {
          SCOPED_TRACE(testing::Message() << "references " << references);
          Rig r(kDocFbd, model);
          int number = 0;
          BuildKindDiagram(r, static_cast<int>(type), at->second, newer, references, &number);
          if (testing::Test::HasFatalFailure()) return;
          bool moved = false;
          ExpectUploadRunsAlike(r.Doc(), RunInputs{1000, 3}, number, &moved);
          if (!moved && references == 0) stuck.insert(static_cast<int>(type));
          if (references == 0 && !(newer && refs != KindReferences().end())) break;
        }
      }
    }
  }
  // The kinds these inputs leave still: the clocks, the constants, sources
  // that no input drives, the communication blocks, and the kinds the
  // simulation does not scan. Every other kind moved, so its comparison says something.
  const std::set<int> still = {kTypeWT,           kTypeYT,        kTypeAC,         kTypeSW,
                               kTypeShiftBit,     kTypeLowSignal, kTypeHighSignal, kTypeOpenConnector,
                               kTypeFunctionKey,  kTypeARAMP,     kTypePI,         kTypePWM,
                               kTypeAnalogFilter, kTypeMAXMIN,    kTypeAVGVAL,     kTypeMATHERR,
                               kTypeWifiIn,       kTypeWifiOut,   kTypeWifiAI,     kTypeWifiAQ,
                               kTypeARRMXIV,      kTypeMEM,       kTypeENCODER,    kTypeUDC,
                               kTypeDataLog};
  for (int type : stuck) EXPECT_TRUE(still.count(type)) << "type " << type << " never changed its state";
  // Every kind that a diagram can hold is among them, but the few no palette offers.
  for (int type = 0; type < 1000; ++type) {
    if (FindBlockKind(type) == nullptr || IsLadderContact(type) || CZaradDoc::GetTypeClass(type) == 0)
      continue;
    if (type >= kTypeMakeContact && type <= kTypeLadderAnalogOutput) continue;  // ladder elements
    if (type == kTypeCursorKey || type == kTypeSoftKey || IsConnectorType(type)) continue;
    EXPECT_TRUE(offered.count(type)) << "type " << type << " is in no palette";
  }
}

}  // namespace
