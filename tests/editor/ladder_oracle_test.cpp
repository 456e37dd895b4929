// What a ladder means, checked against what it runs: a table of rung shapes,
// each drawn as a user draws it and each with its meaning written out by hand
// (the outputs of a scan from the inputs of that scan and the outputs the scan
// before left). The ladder's simulation (which runs the program PC->Device
// sends) and the program read back from the image that PC->Device sends must
// give those outputs at every scan, for every input combination and a random
// run. Nothing here asks the conversion or a simulation what to expect.
//
// The meaning follows the device's scan: the gates of all rungs run first, then
// the outputs take their values in ascending order, then the flags. So a
// contact of a coil in a rung with a gate (in series, in parallel, a break
// contact) reads the output as the scan before left it (off before the first
// scan), while a make contact alone into a coil is a wire from output to
// output: the later output reads the earlier one as this scan left it. A
// function block runs before the gates numbered after it: a contact of a block
// whose inputs come straight from contacts reads the block as this scan left it.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "editor/sim_bar_items.h"
#include "editor_rig.h"
#include "image/download_image.h"
#include "image/image_decoder.h"
#include "model/connect_line_obj.h"

using namespace editor_test;

namespace {

constexpr int I0 = kFirstInputOperand, I1 = I0 + 1, I2 = I0 + 2, I3 = I0 + 3, I4 = I0 + 4;
constexpr int Q0 = kFirstOutputOperand, Q1 = Q0 + 1, Q2 = Q0 + 2;
constexpr int M0 = kFirstFlagOperand;

// The states of a scan by operand: inputs, outputs and flags, and what a
// shape's meaning keeps besides (a latching relay's state, under its own key).
using States = std::map<int, int>;
constexpr int kRelayState = -1;

// A ladder drawn element by element, wires as the wire tool makes them.
struct Sketch : LadderSketch {
  CBlockObj* Make(int operand, int row, int column) {
    return Element(kTypeMakeContact, operand, row, column);
  }
  CBlockObj* Break(int operand, int row, int column) {
    return Element(kTypeBreakContact, operand, row, column);
  }
  CBlockObj* Coil(int operand, int row, int type = kTypeRelayCoil) {
    CBlockObj* c = rig.Block(type, CPoint(700, 60 + 60 * row));
    c->m_nOperand = operand;
    return c;
  }
  CBlockObj* Function(int type, int row) { return rig.Block(type, CPoint(500, 60 + 60 * row)); }
  // The wire into a block's pin replaced by a connector pair, as Separate does.
  void Separate(CBlockObj* end, int pin = 0) {
    CConnectLineObj* into = nullptr;
    for (CConnectLineObj* w : rig.Doc().m_connections)
      if (w->m_pEndBlock == end && w->m_nEndPin == pin) into = w;
    ASSERT_NE(into, nullptr);
    rig.core.SetCurrentConnection(into);
    ASSERT_TRUE(rig.core.SeparateConnection());
  }
};

struct Shape {
  const char* name;
  std::vector<int> inputs;   // the inputs switched
  std::vector<int> outputs;  // the outputs and flags compared
  std::function<void(Sketch&)> draw;
  // The states after a scan from the inputs of that scan (in) and the states
  // the scan before left (before; every output and flag off before the first).
  std::function<States(const States& in, const States& before)> meaning;
};

int Of(const States& s, int operand) {
  const auto it = s.find(operand);
  return it == s.end() ? 0 : it->second;
}

// The latching relay: R resets, else S sets, else it holds.
int Latch(int set, int reset, int before) {
  return reset ? 0 : set ? 1 : before;
}

const std::vector<Shape>& Shapes() {
  static const std::vector<Shape> shapes = {
      {"ThreeInSeries",
       {I0, I1, I2},
       {Q0},
       [](Sketch& s) {
         s.Series({s.Make(I0, 0, 0), s.Make(I1, 0, 1), s.Make(I2, 0, 2)}, s.Coil(Q0, 0));
       },
       [](const States& in, const States&) {
         return States{{Q0, Of(in, I0) && Of(in, I1) && Of(in, I2)}};
       }},

      {"FiveInSeries",
       {I0, I1, I2, I3, I4},
       {Q0},
       [](Sketch& s) {
         s.Series({s.Make(I0, 0, 0), s.Make(I1, 0, 1), s.Make(I2, 0, 2), s.Make(I3, 0, 3), s.Make(I4, 0, 4)},
                  s.Coil(Q0, 0));
       },
       [](const States& in, const States&) {
         return States{{Q0, Of(in, I0) && Of(in, I1) && Of(in, I2) && Of(in, I3) && Of(in, I4)}};
       }},

      {"TwoInParallel",
       {I0, I1},
       {Q0},
       [](Sketch& s) {
         CBlockObj* q0 = s.Coil(Q0, 0);
         s.Series({s.Make(I0, 0, 0)}, q0);
         s.Series({s.Make(I1, 1, 0)}, q0);
       },
       [](const States& in, const States&) {
         return States{{Q0, Of(in, I0) || Of(in, I1)}};
       }},

      {"FiveInParallel",
       {I0, I1, I2, I3, I4},
       {Q0},
       [](Sketch& s) {
         CBlockObj* q0 = s.Coil(Q0, 0);
         for (int k = 0; k < 5; ++k) s.Series({s.Make(I0 + k, k, 0)}, q0);
       },
       [](const States& in, const States&) {
         return States{{Q0, Of(in, I0) || Of(in, I1) || Of(in, I2) || Of(in, I3) || Of(in, I4)}};
       }},

      {"ParallelThenSeries",
       {I0, I1, I2},
       {Q0},
       [](Sketch& s) {
         CBlockObj* a = s.Make(I0, 0, 0);
         CBlockObj* b = s.Make(I1, 1, 0);
         CBlockObj* c = s.Make(I2, 0, 1);
         s.Wire(s.bus, a);
         s.Wire(s.bus, b);
         s.Wire(a, c);
         s.Wire(b, c);
         s.Wire(c, s.Coil(Q0, 0));
       },
       [](const States& in, const States&) {
         return States{{Q0, (Of(in, I0) || Of(in, I1)) && Of(in, I2)}};
       }},

      // I0 & (I1 | I2 & /I3) | I4, the right-hand contacts placed first.
      {"NestedBranches",
       {I0, I1, I2, I3, I4},
       {Q0},
       [](Sketch& s) {
         CBlockObj* q0 = s.Coil(Q0, 0);
         CBlockObj* i3 = s.Break(I3, 1, 2);
         CBlockObj* i1 = s.Make(I1, 0, 1);
         CBlockObj* i2 = s.Make(I2, 1, 1);
         CBlockObj* i0 = s.Make(I0, 0, 0);
         CBlockObj* i4 = s.Make(I4, 2, 0);
         s.Wire(s.bus, i0);
         s.Wire(i0, i1);
         s.Wire(i0, i2);
         s.Wire(i2, i3);
         s.Wire(i1, q0);
         s.Wire(i3, q0);
         s.Wire(s.bus, i4);
         s.Wire(i4, q0);
       },
       [](const States& in, const States&) {
         return States{{Q0, (Of(in, I0) && (Of(in, I1) || (Of(in, I2) && !Of(in, I3)))) || Of(in, I4)}};
       }},

      // A break contact alone, one in series and two in parallel.
      {"BreakContacts",
       {I0, I1, I2},
       {Q0, Q1, Q2},
       [](Sketch& s) {
         s.Series({s.Break(I0, 0, 0)}, s.Coil(Q0, 0));
         s.Series({s.Make(I1, 1, 0), s.Break(I2, 1, 1)}, s.Coil(Q1, 1));
         CBlockObj* q2 = s.Coil(Q2, 2);
         s.Series({s.Break(I0, 2, 0)}, q2);
         s.Series({s.Break(I1, 3, 0)}, q2);
       },
       [](const States& in, const States&) {
         return States{{Q0, !Of(in, I0)}, {Q1, Of(in, I1) && !Of(in, I2)}, {Q2, !Of(in, I0) || !Of(in, I1)}};
       }},

      // The bus straight into a coil and into an inverted coil; an inverted
      // coil behind a series, a make contact of it alone into Q2 (which reads
      // Q1 as this scan left it) and a break contact into M1 (a NOT gate, which
      // reads Q1 as the scan before left it).
      {"InvertedCoils",
       {I0, I1},
       {Q0, M0, Q1, Q2, M0 + 1},
       [](Sketch& s) {
         s.Wire(s.bus, s.Coil(Q0, 0));
         s.Wire(s.bus, s.Coil(M0, 1, kTypeInvertedCoil));
         CBlockObj* q1 = s.Coil(Q1, 2, kTypeInvertedCoil);
         s.Series({s.Make(I0, 2, 0), s.Make(I1, 2, 1)}, q1);
         s.Series({s.Make(q1->m_nNumber, 3, 0)}, s.Coil(Q2, 3));
         s.Series({s.Break(q1->m_nNumber, 4, 0)}, s.Coil(M0 + 1, 4));
       },
       [](const States& in, const States& before) {
         return States{{Q0, 1},
                       {M0, 0},
                       {Q1, !(Of(in, I0) && Of(in, I1))},
                       {Q2, !(Of(in, I0) && Of(in, I1))},
                       {M0 + 1, !Of(before, Q1)}};
       }},

      // Latching relay B0 set by I0 and reset by I1 (reset wins); a make
      // contact of B0 in series with I2 into Q0, a break contact of B0 into Q1.
      {"SetAndResetThroughAFunctionBlocksContacts",
       {I0, I1, I2},
       {Q0, Q1},
       [](Sketch& s) {
         CBlockObj* relay = s.Function(kTypeLR, 0);
         s.Series({s.Make(I0, 0, 0)}, relay, 0);
         s.Series({s.Make(I1, 1, 0)}, relay, 1);
         s.Series({s.Make(relay->m_nNumber, 2, 0), s.Make(I2, 2, 1)}, s.Coil(Q0, 2));
         s.Series({s.Break(relay->m_nNumber, 3, 0)}, s.Coil(Q1, 3));
       },
       [](const States& in, const States& before) {
         const int relay = Latch(Of(in, I0), Of(in, I1), Of(before, kRelayState));
         return States{{kRelayState, relay}, {Q0, relay && Of(in, I2)}, {Q1, !relay}};
       }},

      // Series and parallel through connector pairs: I0 & (I1 | I2), two wires separated.
      {"ThroughConnectorPairs",
       {I0, I1, I2},
       {Q0},
       [](Sketch& s) {
         CBlockObj* q0 = s.Coil(Q0, 0);
         CBlockObj* i0 = s.Make(I0, 0, 0);
         CBlockObj* i1 = s.Make(I1, 0, 1);
         CBlockObj* i2 = s.Make(I2, 1, 1);
         s.Wire(s.bus, i0);
         s.Wire(i0, i1);
         s.Wire(i0, i2);
         s.Wire(i1, q0);
         s.Wire(i2, q0);
         s.Separate(i1);
         s.Separate(q0);
       },
       [](const States& in, const States&) {
         return States{{Q0, Of(in, I0) && (Of(in, I1) || Of(in, I2))}};
       }},

      // Two coils on Q0: the one numbered last (on I1) decides it; a contact
      // of the other alone into Q1 reads Q0 as the coil that decides drives it.
      {"TwoCoilsOnOneOutput",
       {I0, I1},
       {Q0, Q1},
       [](Sketch& s) {
         CBlockObj* first = s.Coil(Q0, 0);
         CBlockObj* last = s.Coil(Q0, 1);
         ASSERT_GT(last->m_nNumber, first->m_nNumber);
         s.Series({s.Make(I0, 0, 0)}, first);
         s.Series({s.Make(I1, 1, 0)}, last);
         s.Series({s.Make(first->m_nNumber, 2, 0)}, s.Coil(Q1, 2));
       },
       [](const States& in, const States&) {
         return States{{Q0, Of(in, I1)}, {Q1, Of(in, I1)}};
       }},

      // Outputs read by outputs without a gate: Q1 on I0, a contact of Q1
      // alone into Q0 (taken before Q1: the scan before's Q1) and into Q2
      // (taken after it: this scan's).
      {"OutputsReadByOutputs",
       {I0},
       {Q0, Q1, Q2},
       [](Sketch& s) {
         CBlockObj* q1 = s.Coil(Q1, 0);
         s.Series({s.Make(I0, 0, 0)}, q1);
         s.Series({s.Make(q1->m_nNumber, 1, 0)}, s.Coil(Q0, 1));
         s.Series({s.Make(q1->m_nNumber, 2, 0)}, s.Coil(Q2, 2));
       },
       [](const States& in, const States& before) {
         return States{{Q0, Of(before, Q1)}, {Q1, Of(in, I0)}, {Q2, Of(in, I0)}};
       }},

      // A seal-in: (I0 | M0) & /I1 into M0, M0 into Q0.
      {"SealIn",
       {I0, I1},
       {M0, Q0},
       [](Sketch& s) {
         CBlockObj* m0 = s.Coil(M0, 0);
         CBlockObj* start = s.Make(I0, 0, 0);
         CBlockObj* seal = s.Make(m0->m_nNumber, 1, 0);
         CBlockObj* stop = s.Break(I1, 0, 1);
         s.Wire(s.bus, start);
         s.Wire(s.bus, seal);
         s.Wire(start, stop);
         s.Wire(seal, stop);
         s.Wire(stop, m0);
         s.Series({s.Make(m0->m_nNumber, 2, 0)}, s.Coil(Q0, 2));
       },
       [](const States& in, const States& before) {
         return States{{M0, (Of(in, I0) || Of(before, M0)) && !Of(in, I1)}, {Q0, Of(before, M0)}};
       }},

      // Feedback that changes every scan: I0 & /Q0 into Q0.
      {"AToggle",
       {I0},
       {Q0},
       [](Sketch& s) {
         CBlockObj* q0 = s.Coil(Q0, 0);
         s.Series({s.Make(I0, 0, 0), s.Break(q0->m_nNumber, 0, 1)}, q0);
       },
       [](const States& in, const States& before) {
         return States{{Q0, Of(in, I0) && !Of(before, Q0)}};
       }},
  };
  return shapes;
}

// The scans' inputs: every combination in turn (one input changing at a
// time), then a pseudo-random run in which several change at once.
std::vector<States> InputRun(const std::vector<int>& inputs) {
  std::vector<States> run;
  const unsigned combinations = 1u << inputs.size();
  for (unsigned k = 0; k < 2 * combinations; ++k) {
    const unsigned gray = (k % combinations) ^ ((k % combinations) >> 1);
    States s;
    for (size_t i = 0; i < inputs.size(); ++i) s[inputs[i]] = (gray >> i) & 1;
    run.push_back(s);
  }
  unsigned seed = 2024;
  for (int scan = 0; scan < 200; ++scan) {
    States s = run.back();
    for (int input : inputs) {
      seed = seed * 1103515245u + 12345u;
      if ((seed >> 16) % 3 == 0) s[input] = !s[input];
    }
    run.push_back(s);
  }
  return run;
}

SYSTEMTIME Start() {
  SYSTEMTIME t{};
  t.wYear = 2025, t.wMonth = 1, t.wDay = 15, t.wDayOfWeek = 3, t.wHour = 8, t.wMinute = 30;
  return t;
}

std::string Describe(const States& s) {
  std::string out;
  for (const auto& [operand, state] : s)
    if (operand >= 0) out += std::to_string(operand) + "=" + std::to_string(state) + " ";
  return out;
}

// A diagram in simulation, its inputs set as the Inputs bar sets them.
class Running {
 public:
  explicit Running(CZaradDoc& doc) : m_doc(doc), m_core(&doc) {
    m_core.SetClientSize(CSize(600, 400));
    m_core.OnInitialUpdate();
    m_core.EnterSimulation(Start());
    for (const SimBarItem& item : CollectSimInputs(&doc)) m_inputs[item.nNumber] = item.block;
  }
  ~Running() { m_core.LeaveSimulation(); }
  void Scan(const States& inputs) {
    for (const auto& [operand, on] : inputs) {
      // The program read back holds no input that nothing reads (a left-out coil's rung).
      const auto it = m_inputs.find(operand);
      if (it != m_inputs.end() && IsSimInputOn(it->second) != (on != 0))
        m_core.SetSimInputState(it->second, on);
    }
    m_core.GetScanDriver().Run(1);
  }
  CZaradDoc& Doc() { return m_doc; }

 private:
  CZaradDoc& m_doc;
  CDiagramEditor m_core;
  std::map<int, CBlockObj*> m_inputs;
};

// The outputs and flags of a ladder: of two coils on one, the one numbered last.
States LadderOutputs(const CZaradDoc& ladder, const std::vector<int>& wanted) {
  States out;
  std::map<int, int> deciding;
  for (const CBlockObj* b : ladder.m_blocks) {
    if (b->m_nType != kTypeRelayCoil && b->m_nType != kTypeInvertedCoil) continue;
    if (deciding.count(b->m_nOperand) && deciding[b->m_nOperand] > b->m_nNumber) continue;
    deciding[b->m_nOperand] = b->m_nNumber;
    out[b->m_nOperand] = b->m_nValue[kFirstOutputPin];
  }
  States kept;
  for (int operand : wanted) kept[operand] = Of(out, operand);
  return kept;
}

States ProgramOutputs(const CZaradDoc& program, const std::vector<int>& wanted) {
  States out;
  for (int operand : wanted) {
    const CBlockObj* b = program.FindBlockByNumber(operand);
    out[operand] = b == nullptr ? -1 : b->m_nValue[kFirstOutputPin];
  }
  return out;
}

class LadderOracle : public testing::TestWithParam<Shape> {};

TEST_P(LadderOracle, TheLadderAndWhatPcToDeviceSendsRunAsTheRungMeans) {
  const Shape& shape = GetParam();
  Sketch sketch;
  shape.draw(sketch);
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  CZaradDoc& ladder = sketch.rig.Doc();

  // What PC->Device sends: the conversion's image, read back as Device->PC does.
  Rig converted(kDocFbd, ladder.m_wModelCode);
  ASSERT_TRUE(converted.core.ConvertLadderToFbd(ladder));
  DownloadImage image;
  SYSTEMTIME stamp = Start();
  ASSERT_TRUE(PrepareDownload(converted.Doc(), &image, stamp));
  CZaradDoc uploaded(NewDocumentSettings{kDocFbd, ladder.m_wModelCode});
  CString error;
  ASSERT_TRUE(DecodeProgramImage(image.image, ladder.m_wModelCode, uploaded, error)) << error.ToUtf8();

  Running onLadder(ladder), onDevice(uploaded);
  States before;
  int ladderWrong = 0, deviceWrong = 0;
  const std::vector<States> run = InputRun(shape.inputs);
  for (size_t scan = 0; scan < run.size(); ++scan) {
    onLadder.Scan(run[scan]);
    onDevice.Scan(run[scan]);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    const States meant = shape.meaning(run[scan], before);
    States want;
    for (int operand : shape.outputs) want[operand] = Of(meant, operand);
    const States ladderGot = LadderOutputs(ladder, shape.outputs);
    const States deviceGot = ProgramOutputs(uploaded, shape.outputs);
    if (ladderGot != want && ladderWrong++ == 0)
      ADD_FAILURE() << "ladder, scan " << scan << ", inputs " << Describe(run[scan]) << ": meant "
                    << Describe(want) << "| ran " << Describe(ladderGot);
    if (deviceGot != want && deviceWrong++ == 0)
      ADD_FAILURE() << "device, scan " << scan << ", inputs " << Describe(run[scan]) << ": meant "
                    << Describe(want) << "| ran " << Describe(deviceGot);
    before = meant;
  }
  EXPECT_EQ(ladderWrong, 0) << "scans of " << run.size() << " in which the ladder ran against its meaning";
  EXPECT_EQ(deviceWrong, 0) << "scans of " << run.size() << " in which the device's program did";
}

INSTANTIATE_TEST_SUITE_P(Shapes, LadderOracle, testing::ValuesIn(Shapes()),
                         [](const testing::TestParamInfo<Shape>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
