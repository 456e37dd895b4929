// The simulation runs what the device runs: a ladder diagram and its
// conversion to FBD (which is what the device gets), and a function-block
// diagram and the diagram an upload decodes from its program image, simulated
// side by side with the same inputs, must agree at every scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "blocks/analog_blocks.h"
#include "editor/scan_driver.h"
#include "editor/sim_bar_items.h"
#include "editor_rig.h"
#include "image/download_image.h"
#include "image/image_decoder.h"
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
struct Ladder {
  Rig rig{kDocLadder, 0x5188};
  CBlockObj* bus = nullptr;
  Ladder() {
    rig.Doc().MakePowerBus();
    bus = rig.Doc().m_powerBus.GetHead();
  }
  CZaradDoc& Doc() { return rig.Doc(); }
  CBlockObj* Element(int type, int operand, int row, int column) {
    CBlockObj* c = rig.Block(type, CPoint(100 + 80 * column, 60 + 60 * row));
    c->m_nOperand = operand;
    return c;
  }
  CBlockObj* Function(int type, int row, int column) {
    return rig.Block(type, CPoint(100 + 80 * column, 60 + 60 * row));
  }
  void Wire(CBlockObj* from, CBlockObj* to, int pin = 0) {
    ASSERT_NE(rig.core.ConnectBlockPins(from, kOut, to, pin, true), nullptr);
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

// ---- Ladder against its conversion ------------------------------------------------------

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

// Simulates the ladder and its conversion for `scans` scans with the same
// inputs, set as the Inputs bar sets them; every output must agree at every scan.
// Returns how many of the ladder's outputs changed during the run (two equally
// stuck simulations agree too).
int ExpectConversionRunsAlike(CZaradDoc& ladder, int scans = 1000) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  CDiagramEditor lcore(&ladder);
  lcore.OnInitialUpdate();
  Rig fbd(kDocFbd, ladder.m_wModelCode);
  fbd.core.ConvertLadderToFbd(ladder);
  // Every block of the conversion is found by its number.
  for (const CBlockObj* b : fbd.Doc().m_blocks) EXPECT_EQ(fbd.Doc().FindBlockByNumber(b->m_nNumber), b);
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
  };
  auto fbdValue = [&](int operand, int v) { fbd.core.SetSimValue(fbd.Doc().FindBlockByNumber(operand), v); };

  lcore.EnterSimulation(ClockStart());
  fbd.core.EnterSimulation(ClockStart());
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
    lcore.Scan();
    fbd.core.Scan();
    const std::map<int, int> want = LadderOutputs(ladder);
    const std::map<int, int> got = FbdOutputs(fbd.Doc(), want);
    if (want != got) {
      ADD_FAILURE() << "scan " << scan << ": ladder " << Describe(want) << "| converted " << Describe(got);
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

// A timer and a counter whose inputs are parallel branches. The device runs
// function blocks and gates in the order of their numbers, and the
// conversion keeps the ladder's function-block numbers: here the timer and
// counter stand above the numbers their gates take (B10, B11; the OR gates
// become B0 and B1), so the device reads the gates in the same scan, as the
// ladder's simulation reads its contacts. (Numbered below them, they read
// the gates one scan late: AFunctionBlockReadsGatesNumberedAfterItOneScanLate.)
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

// An on-delay B0 fed by two parallel contacts: its OR takes the first free
// number, B1, and the device runs B0 before it, so B0 reads the OR's output of
// the scan before. The conversion's output follows the ladder's one scan late,
// as the device's own order has it.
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
  ASSERT_EQ(f.FindBlockByNumber(timer->m_nNumber)->m_nType, kTypeDPR);
  const CBlockObj* gate = f.FindBlockByNumber(f.FindBlockByNumber(timer->m_nNumber)->m_nSource[0]);
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(gate->m_nType, kTypeOr);
  EXPECT_GT(gate->m_nNumber, timer->m_nNumber);

  CDiagramEditor& lcore = l.rig.core;
  lcore.EnterSimulation(ClockStart());
  fbd.core.EnterSimulation(ClockStart());
  std::vector<int> ladderQ, convertedQ;
  for (int scan = 0; scan < 60; ++scan) {
    if (scan == 5 || scan == 40) {  // I001 on, then off again
      lcore.SetSimInputState(i1, scan == 5);
      fbd.core.SetSimInputState(f.FindBlockByNumber(101), scan == 5);
    }
    lcore.GetScanDriver().Tick();
    fbd.core.GetScanDriver().Tick();
    lcore.Scan();
    fbd.core.Scan();
    ladderQ.push_back(q0->m_nValue[kFirstOutputPin]);
    convertedQ.push_back(f.FindBlockByNumber(kFirstOutputOperand)->m_nValue[kFirstOutputPin]);
  }
  const auto firstOn = [](const std::vector<int>& v) { return std::find(v.begin(), v.end(), 1) - v.begin(); };
  const auto firstOffAfter = [](const std::vector<int>& v, long from) {
    return std::find(v.begin() + from, v.end(), 0) - v.begin();
  };
  const long on = firstOn(ladderQ);
  ASSERT_GT(on, 5);
  ASSERT_LT(on, 40);
  EXPECT_EQ(firstOn(convertedQ), on + 1);
  EXPECT_EQ(firstOffAfter(ladderQ, on), 40);
  EXPECT_EQ(firstOffAfter(convertedQ, on + 1), 41);
}

// A contact of on-delay B0 in series with a contact of I000 into Q000: the
// ladder's simulation reads B0's contact in the contact pass of the scan after
// B0 switched, so Q000 follows B0 one scan late; the device runs the AND gate
// after B0, so there Q000 switches in the scan B0 does.
TEST(LadderAgainstConversion, AFunctionBlocksContactInSeriesIsReadInTheNextScansContactPass) {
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
  Rig fbd(kDocFbd, l.Doc().m_wModelCode);
  fbd.core.ConvertLadderToFbd(l.Doc());
  CZaradDoc& f = fbd.Doc();
  CDiagramEditor& lcore = l.rig.core;
  lcore.EnterSimulation(ClockStart());
  fbd.core.EnterSimulation(ClockStart());
  lcore.SetSimInputState(i0, 1);
  fbd.core.SetSimInputState(f.FindBlockByNumber(100), 1);
  std::vector<int> ladderTimer, ladderQ, convertedTimer, convertedQ;
  for (int scan = 0; scan < 40; ++scan) {
    if (scan == 5) {
      lcore.SetSimInputState(i1, 1);
      fbd.core.SetSimInputState(f.FindBlockByNumber(101), 1);
    }
    lcore.GetScanDriver().Run(1);
    fbd.core.GetScanDriver().Run(1);
    ladderTimer.push_back(timer->m_nValue[kFirstOutputPin]);
    ladderQ.push_back(q0->m_nValue[kFirstOutputPin]);
    convertedTimer.push_back(f.FindBlockByNumber(timer->m_nNumber)->m_nValue[kFirstOutputPin]);
    convertedQ.push_back(f.FindBlockByNumber(kFirstOutputOperand)->m_nValue[kFirstOutputPin]);
  }
  const auto firstOn = [](const std::vector<int>& v) { return std::find(v.begin(), v.end(), 1) - v.begin(); };
  const long on = firstOn(ladderTimer);
  ASSERT_GT(on, 5);
  ASSERT_LT(on, 40);
  EXPECT_EQ(firstOn(convertedTimer), on);
  EXPECT_EQ(firstOn(ladderQ), on + 1);
  EXPECT_EQ(firstOn(convertedQ), on);
}

// Two coils on Q000, the one numbered last placed first in the list: the
// simulation lets the one with the higher number decide Q000, and so does
// the conversion, which takes that coil's rung.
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
// contact of Q000 into Q002 (the break contact placed before the coil): the
// coil starts on, and its contacts agree with it from the first scan, until
// I000 first changes and after. The conversion agrees from its second scan:
// Q001 reads Q000 through a NOT, which the device runs before the outputs,
// so in the first scan it reads Q000 before Q000 was first written.
TEST(LadderAgainstConversion, ContactsOfAnInvertedCoilAgreeFromTheFirstScan) {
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
  Rig fbd(kDocFbd, l.Doc().m_wModelCode);
  fbd.core.ConvertLadderToFbd(l.Doc());
  CDiagramEditor& core = l.rig.core;
  core.EnterSimulation(ClockStart());
  fbd.core.EnterSimulation(ClockStart());
  EXPECT_EQ(coil->m_nValue[kFirstOutputPin], 1);
  EXPECT_EQ(brk->m_nContactState, 0);
  EXPECT_EQ(make->m_nContactState, 1);
  for (int scan = 0; scan < 30; ++scan) {
    if (scan == 10 || scan == 20) {
      core.SetSimInputState(i0, scan == 10);
      fbd.core.SetSimInputState(fbd.Doc().FindBlockByNumber(100), scan == 10);
    }
    core.GetScanDriver().Run(1);
    fbd.core.GetScanDriver().Run(1);
    const std::map<int, int> want = LadderOutputs(l.Doc());
    const int on = scan >= 10 && scan < 20;
    EXPECT_EQ(want, (std::map<int, int>{{600, 1 - on}, {601, on}, {602, 1 - on}})) << "scan " << scan;
    // After a change of I000 the conversion's Q001 follows one scan late, for the same reason.
    std::map<int, int> got = FbdOutputs(fbd.Doc(), want);
    if (scan == 0 || scan == 10 || scan == 20) got[601] = want.at(601);
    EXPECT_EQ(got, want) << "scan " << scan;
  }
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

SYSTEMTIME Stamp() {
  SYSTEMTIME t{};
  t.wYear = 2025, t.wMonth = 1, t.wDay = 15, t.wHour = 8, t.wMinute = 30;
  return t;
}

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

// Simulates two function-block diagrams side by side with the same inputs,
// every analog input at several values in turn: every block of the first
// (but connector halves) must have its value in the second at every scan.
void ExpectRunAlike(CZaradDoc& original, CZaradDoc& decoded, int scans = 1200) {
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
  for (int scan = 0; scan < scans; ++scan) {
    if (!digital.empty() && t.Next(5) == 0) {
      const int number = digital[static_cast<size_t>(t.Next(static_cast<int>(digital.size())))];
      const int on = t.Next(2);
      a.SetSimInputState(original.FindBlockByNumber(number), on);
      b.SetSimInputState(decoded.FindBlockByNumber(number), on);
    }
    if (scan % 200 == 100) {  // the first scans run on the start state
      for (int number : analog) {
        const int v = kAnalogValues[(scan / 200 + number) % std::size(kAnalogValues)];
        a.SetSimValue(original.FindBlockByNumber(number), v);
        b.SetSimValue(decoded.FindBlockByNumber(number), v);
      }
    }
    a.GetScanDriver().Tick();
    b.GetScanDriver().Tick();
    // The random blocks draw the same numbers in both.
    SeedRandom(static_cast<std::uint32_t>(scan));
    a.Scan();
    SeedRandom(static_cast<std::uint32_t>(scan));
    b.Scan();
    const std::string want = BlockValues(original, original);
    const std::string got = BlockValues(decoded, original);
    if (want != got) {
      ADD_FAILURE() << "scan " << scan << "\noriginal " << want << "\nuploaded " << got;
      return;
    }
  }
}

// Compiles the diagram, decodes the image as an upload does and simulates both.
void ExpectUploadRunsAlike(CZaradDoc& original) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  DownloadImage image;
  ASSERT_TRUE(PrepareDownload(original, &image, Stamp()));
  CZaradDoc decoded(NewDocumentSettings{kDocFbd, original.m_wModelCode});
  CString error;
  ASSERT_TRUE(DecodeProgramImage(image.image, original.m_wModelCode, decoded, error)) << error.ToUtf8();
  ExpectRunAlike(original, decoded);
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

TEST(OriginalAgainstUpload, TheFixtureDiagrams) {
  for (const char* name : kFixtureDiagrams) {
    CZaradDoc doc;
    CString error;
    ASSERT_TRUE(doc.LoadFromBytes(ReadFixtureBytes(name), name, &error)) << error.ToUtf8();
    if (doc.IsLadder()) continue;
    SCOPED_TRACE(name);
    ExpectUploadRunsAlike(doc);
  }
}

}  // namespace
