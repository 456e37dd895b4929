// What a ladder's simulation draws: in every frame each coil agrees with the
// power flow drawn into it (an inverted coil with its negation), and the flow
// along each rung follows from the contacts as they are drawn. The flow is
// worked out here from what the drawing uses: each wire in its driver's
// state, a contact's body in its contact state, a coil in its output state.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "editor/scan_driver.h"
#include "editor_rig.h"
#include "model/block_kind.h"
#include "model/connect_line_obj.h"
#include "support/fixture_files.h"
#include "support/large_diagrams.h"

using namespace editor_test;

namespace {

SYSTEMTIME ClockStart() {
  SYSTEMTIME t{};
  t.wYear = 2025, t.wMonth = 3, t.wDay = 4, t.wDayOfWeek = 2, t.wHour = 9;
  return t;
}

struct Ladder : LadderSketch {
  CDiagramEditor& Core() { return rig.core; }
  CBlockObj* Coil(int type, int operand, int row) { return Element(type, operand, row, 5); }
  CBlockObj* Function(int type, int row) { return rig.Block(type, CPoint(340, 60 + 60 * row)); }
  // A contact on the coil (or function block) `of`.
  CBlockObj* ContactOf(int type, const CBlockObj* of, int row, int column) {
    return Element(type, of->m_nNumber, row, column);
  }
};

bool IsContact(const CBlockObj* b) {
  return b->m_nType == kTypeMakeContact || b->m_nType == kTypeBreakContact;
}
bool IsCoil(const CBlockObj* b) {
  return b->m_nType == kTypeRelayCoil || b->m_nType == kTypeInvertedCoil;
}

// The wires at each input pin of the ladder's elements.
using PinWires = std::map<std::pair<const CBlockObj*, int>, std::vector<const CConnectLineObj*>>;
PinWires WiresAtPins(const CZaradDoc& doc) {
  PinWires at;
  for (const CConnectLineObj* w : doc.m_connections) {
    at[{w->m_pEndBlock, w->m_nEndPin}].push_back(w);
    at[{w->m_pStartBlock, w->m_nStartPin}].push_back(w);
  }
  return at;
}

// The elements whose drawing disagrees with its rung, as "21003: ..." notes;
// empty when all agree. The flow drawn into an input pin: some wire at it
// drawn powered.
std::string Disagreements(const CZaradDoc& doc, const PinWires& wires) {
  std::string out;
  for (const CBlockObj* b : doc.m_blocks) {
    if (!IsContact(b) && !IsCoil(b)) continue;
    int flow = 0;
    if (const auto at = wires.find({b, 0}); at != wires.end())
      for (const CConnectLineObj* w : at->second) flow |= w->GetOutputValue() != 0 ? 1 : 0;
    const std::string name = std::to_string(b->m_nNumber);
    if (b->m_nValue[0] != flow) out += name + ": input pin drawn " + std::to_string(b->m_nValue[0]) + "; ";
    if (IsContact(b)) {
      const int passed = flow != 0 && b->m_nContactState != 0 ? 1 : 0;
      if (b->m_nValue[kFirstOutputPin] != passed)
        out += name + ": contact passes a flow its state does not; ";
    } else {
      const int coil = b->m_nType == kTypeInvertedCoil ? 1 - flow : flow;
      if (b->m_nValue[kFirstOutputPin] != coil) {
        out += name + ": coil drawn " + std::to_string(b->m_nValue[kFirstOutputPin]) + " with flow " +
               std::to_string(flow) + "; ";
      }
    }
  }
  return out;
}

// A fixed pseudo-random timeline of input switches.
struct Timeline {
  unsigned state = 2024;
  int Next(int bound) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % static_cast<unsigned>(bound));
  }
};

struct Outcome {
  int disagreeing = 0;  // scans with a rung drawn against its coil
  int coilChanges = 0;  // how often a coil changed (a run that never switches proves nothing)
};

// What a run switches: input contacts, and analog contacts whose values it sweeps.
struct Drive {
  std::vector<CBlockObj*> inputs;
  std::vector<CBlockObj*> analog;
};

// Simulates the ladder for `scans` scans, switching its input contacts now
// and then, and checks the drawing after entering and after every scan.
Outcome RunAndCompare(CDiagramEditor& core, CZaradDoc& doc, int scans, const Drive& drive) {
  const std::vector<CBlockObj*>& inputs = drive.inputs;
  Outcome o;
  core.EnterSimulation(ClockStart());
  // Before the first scan no flow is shown at all.
  EXPECT_TRUE(core.GetDrawOptions(1).simulationStopped);
  std::map<const CBlockObj*, int> coils;
  const PinWires wires = WiresAtPins(doc);
  Timeline t;
  for (int scan = 0; scan < scans; ++scan) {
    if (!inputs.empty() && t.Next(5) == 0)
      core.SetSimInputState(inputs[static_cast<size_t>(t.Next(static_cast<int>(inputs.size())))], t.Next(2));
    for (size_t k = 0; k < drive.analog.size(); ++k)
      if (t.Next(20) == 0) core.SetSimValue(drive.analog[k], t.Next(1000));
    core.GetScanDriver().Run(1);
    EXPECT_FALSE(core.GetDrawOptions(1).simulationStopped);
    const std::string wrong = Disagreements(doc, wires);
    if (!wrong.empty()) {
      if (o.disagreeing == 0) ADD_FAILURE() << "scan " << scan << ": " << wrong;
      ++o.disagreeing;
    }
    for (const CBlockObj* b : doc.m_blocks) {
      if (!IsCoil(b)) continue;
      const auto [at, first] = coils.emplace(b, b->m_nValue[kFirstOutputPin]);
      if (!first && at->second != b->m_nValue[kFirstOutputPin]) ++o.coilChanges;
      at->second = b->m_nValue[kFirstOutputPin];
    }
  }
  core.LeaveSimulation();
  return o;
}

// Loops that change in nearly every scan and feedback through outputs, flags,
// counters and timers: no scan draws a rung against its coil.
TEST(LadderDisplay, EveryRungAgreesWithItsCoilInEveryScan) {
  struct Case {
    const char* name;
    std::function<Drive(Ladder&)> build;
  };
  const std::vector<Case> cases = {
      {"a ring of three flags",
       [](Ladder& l) {
         // M0 = I0 & /M2, M1 = M0, M2 = M1.
         CBlockObj* m0 = l.Coil(kTypeRelayCoil, kFirstFlagOperand, 0);
         CBlockObj* m1 = l.Coil(kTypeRelayCoil, kFirstFlagOperand + 1, 1);
         CBlockObj* m2 = l.Coil(kTypeRelayCoil, kFirstFlagOperand + 2, 2);
         CBlockObj* i0 = l.Element(kTypeMakeContact, kFirstInputOperand, 0, 0);
         l.Series({i0, l.ContactOf(kTypeBreakContact, m2, 0, 1)}, m0);
         l.Series({l.ContactOf(kTypeMakeContact, m0, 1, 0)}, m1);
         l.Series({l.ContactOf(kTypeMakeContact, m1, 2, 0)}, m2);
         l.Series({l.ContactOf(kTypeMakeContact, m2, 3, 0)}, l.Coil(kTypeRelayCoil, kFirstOutputOperand, 3));
         return Drive{{i0}, {}};
       }},
      {"inverted coils toggling each other",
       [](Ladder& l) {
         // Q0 = NOT(I0 & Q1), Q1 = NOT(/Q0): while I0 is on they take turns.
         CBlockObj* q0 = l.Coil(kTypeInvertedCoil, kFirstOutputOperand, 0);
         CBlockObj* q1 = l.Coil(kTypeInvertedCoil, kFirstOutputOperand + 1, 1);
         CBlockObj* i0 = l.Element(kTypeMakeContact, kFirstInputOperand, 0, 0);
         l.Series({i0, l.ContactOf(kTypeMakeContact, q1, 0, 1)}, q0);
         l.Series({l.ContactOf(kTypeBreakContact, q0, 1, 0)}, q1);
         return Drive{{i0}, {}};
       }},
      {"a comparator fed back",
       [](Ladder& l) {
         // An analog comparator of AI0 and AI1; M0 = B0 & /M0 toggles while it is on; Q0 = M0 | /B0.
         CBlockObj* cmp = l.Function(kTypeACOMP, 4);
         CBlockObj* a0 = l.Element(kTypeAnalogContact, kFirstAnalogInputOperand, 4, 0);
         CBlockObj* a1 = l.Element(kTypeAnalogContact, kFirstAnalogInputOperand + 1, 5, 0);
         l.Wire(l.bus, a0);
         l.Wire(l.bus, a1);
         l.Wire(a0, cmp, 0);
         l.Wire(a1, cmp, 1);
         CBlockObj* m0 = l.Coil(kTypeRelayCoil, kFirstFlagOperand, 0);
         l.Series({l.ContactOf(kTypeMakeContact, cmp, 0, 0), l.ContactOf(kTypeBreakContact, m0, 0, 1)}, m0);
         CBlockObj* q0 = l.Coil(kTypeRelayCoil, kFirstOutputOperand, 1);
         l.Series({l.ContactOf(kTypeMakeContact, m0, 1, 0)}, q0);
         l.Series({l.ContactOf(kTypeBreakContact, cmp, 2, 0)}, q0);
         return Drive{{}, {a0, a1}};
       }},
      {"two seal-ins",
       [](Ladder& l) {
         // Q0 = (I0 | Q0) & /I1; Q1 = (I2 | Q1) & /Q0 & /I1, two of the wires as connector pairs.
         CBlockObj* q0 = l.Coil(kTypeRelayCoil, kFirstOutputOperand, 0);
         CBlockObj* q1 = l.Coil(kTypeRelayCoil, kFirstOutputOperand + 1, 2);
         CBlockObj* i0 = l.Element(kTypeMakeContact, kFirstInputOperand, 0, 0);
         CBlockObj* seal0 = l.ContactOf(kTypeMakeContact, q0, 1, 0);
         CBlockObj* i1 = l.Element(kTypeBreakContact, kFirstInputOperand + 1, 0, 1);
         l.Wire(l.bus, i0);
         l.Wire(l.bus, seal0);
         l.Wire(i0, i1);
         l.Wire(seal0, i1);
         l.Wire(i1, q0);
         CBlockObj* i2 = l.Element(kTypeMakeContact, kFirstInputOperand + 2, 2, 0);
         CBlockObj* seal1 = l.ContactOf(kTypeMakeContact, q1, 3, 0);
         CBlockObj* notQ0 = l.ContactOf(kTypeBreakContact, q0, 2, 1);
         CBlockObj* i1b = l.Element(kTypeBreakContact, kFirstInputOperand + 1, 2, 2);
         l.Wire(l.bus, i2);
         l.Wire(l.bus, seal1);
         l.Wire(i2, notQ0);
         l.Wire(seal1, notQ0);
         l.Wire(notQ0, i1b);
         l.Wire(i1b, q1);
         // Two wires as connector pairs: the seal of Q1 and the wire into Q0.
         for (auto [from, to] : {std::pair{seal1, notQ0}, std::pair{i1, q0}}) {
           CConnectLineObj* wire = nullptr;
           for (CConnectLineObj* w : l.Doc().m_connections)
             if (w->m_pStartBlock == from && w->m_pEndBlock == to) wire = w;
           EXPECT_NE(wire, nullptr);
           l.Core().SetCurrentConnection(wire);
           EXPECT_TRUE(l.Core().SeparateConnection());
         }
         return Drive{{i0, i1, i2}, {}};
       }},
      {"a counter reset by its own output",
       [](Ladder& l) {
         // B0 counts I0 up to its preset, and its own contact resets it;
         // M0 = B0, Q0 = /B0 & I1, Q1 = M0 & I1, Q2 = /M0.
         CBlockObj* counter = l.Function(kTypeCOUNTER, 0);
         counter->m_nParam10 = 3;  // on at 3
         counter->m_nParam15 = 0;
         CBlockObj* i0 = l.Element(kTypeMakeContact, kFirstInputOperand, 0, 0);
         l.Series({i0}, counter, 1);
         l.Series({l.ContactOf(kTypeMakeContact, counter, 1, 0)}, counter, 0);
         CBlockObj* m0 = l.Coil(kTypeRelayCoil, kFirstFlagOperand, 2);
         l.Series({l.ContactOf(kTypeMakeContact, counter, 2, 0)}, m0);
         CBlockObj* i1 = l.Element(kTypeMakeContact, kFirstInputOperand + 1, 3, 1);
         l.Series({l.ContactOf(kTypeBreakContact, counter, 3, 0), i1},
                  l.Coil(kTypeRelayCoil, kFirstOutputOperand, 3));
         CBlockObj* i1b = l.Element(kTypeMakeContact, kFirstInputOperand + 1, 4, 1);
         l.Series({l.ContactOf(kTypeMakeContact, m0, 4, 0), i1b},
                  l.Coil(kTypeRelayCoil, kFirstOutputOperand + 1, 4));
         l.Series({l.ContactOf(kTypeBreakContact, m0, 5, 0)},
                  l.Coil(kTypeRelayCoil, kFirstOutputOperand + 2, 5));
         return Drive{{i0, i1}, {}};
       }},
      {"the flasher",
       [](Ladder& l) {
         // An on-delay fed by I0 & /M0 whose contact drives M0; Q0 = M0, Q1 = /M0.
         CBlockObj* timer = l.Function(kTypeDPR, 0);
         timer->m_nParam9 = 10;  // 0.10 s
         timer->m_nParam11 = 2;
         CBlockObj* m0 = l.Coil(kTypeRelayCoil, kFirstFlagOperand, 1);
         CBlockObj* i0 = l.Element(kTypeMakeContact, kFirstInputOperand, 0, 0);
         l.Series({i0, l.ContactOf(kTypeBreakContact, m0, 0, 1)}, timer, 0);
         l.Series({l.ContactOf(kTypeMakeContact, timer, 1, 0)}, m0);
         l.Series({l.ContactOf(kTypeMakeContact, m0, 2, 0)}, l.Coil(kTypeRelayCoil, kFirstOutputOperand, 2));
         l.Series({l.ContactOf(kTypeBreakContact, m0, 3, 0)},
                  l.Coil(kTypeRelayCoil, kFirstOutputOperand + 1, 3));
         return Drive{{i0}, {}};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ladder l;
    const Drive drive = c.build(l);
    const Outcome o = RunAndCompare(l.Core(), l.Doc(), 1000, drive);
    EXPECT_EQ(o.disagreeing, 0) << "scans with a rung drawn against its coil";
    EXPECT_GT(o.coilChanges, 20) << "the loop must switch";
  }
}

// The input contacts of a ladder, one per input.
Drive InputsOf(const CZaradDoc& doc) {
  Drive drive;
  std::set<int> seen;
  for (CBlockObj* b : doc.m_blocks)
    if (IsContact(b) && b->m_nOperand >= kFirstInputOperand && b->m_nOperand <= kLastInputOperand &&
        seen.insert(b->m_nOperand).second)
      drive.inputs.push_back(b);
  return drive;
}

// The same of the sample ladder and of a ladder of 64 rungs whose coils feed
// each other's rungs (each rung an input and another rung's coil in parallel,
// a break contact of the rung before, an input in series).
TEST(LadderDisplay, TheSampleLadderAndALargeLadderAgreeInEveryScan) {
  {
    CZaradDoc doc;
    CString error;
    ASSERT_TRUE(doc.LoadFromBytes(ReadFixtureBytes("ladder_simple.bld"), "ladder_simple.bld", &error))
        << error.ToUtf8();
    CDiagramEditor core(&doc);
    core.OnInitialUpdate();
    const Outcome o = RunAndCompare(core, doc, 1000, InputsOf(doc));
    EXPECT_EQ(o.disagreeing, 0);
    EXPECT_GT(o.coilChanges, 20);
  }
  {
    CZaradDoc doc(NewDocumentSettings{kDocLadder, 0x5188});
    large_diagrams::BuildLadder(doc, 64);
    CDiagramEditor core(&doc);
    core.OnInitialUpdate();
    const Outcome o = RunAndCompare(core, doc, 1000, InputsOf(doc));
    EXPECT_EQ(o.disagreeing, 0);
    EXPECT_GT(o.coilChanges, 20);
  }
}

}  // namespace
