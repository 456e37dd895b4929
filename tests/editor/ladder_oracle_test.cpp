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
// whose inputs come straight from contacts reads the block as this scan left it,
// while a block that reads a gate, an output or a function block numbered after
// it reads what the scan before left there.
//
// Time runs on the simulated clock, 25 ms a scan. An on-delay whose trigger
// rises in a scan has run 0 ms in that scan and 25 ms more in each scan after;
// its output turns on in the first scan in which that time is more than its
// preset (so 0.05 s: the third scan after the rise), and off with the trigger.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "blocks/analog_blocks.h"
#include "editor/scan_driver.h"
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
constexpr int AI0 = kFirstAnalogInputOperand, AI1 = AI0 + 1;

// The states of a scan by operand: inputs (an analog input's value), outputs
// and flags, and what a shape's meaning keeps besides (a function block's
// state, under keys of its own below 0).
using States = std::map<int, int>;
constexpr int kRelayState = -1;
constexpr int kTimerOn = -2, kTimerOnFor = -3;  // an on-delay's output; scans its trigger has been on
constexpr int kTimer2OnFor = -5;                // a second on-delay's
constexpr int kCount = -6, kCounterOn = -7;     // a counter's count and output
constexpr int kComparatorOn = -8;               // a comparator's output
constexpr int kGate = -9;                       // a gate's output, read a scan later
constexpr int kCountInput = -10;                // the counter's Cnt as the scan before read it
constexpr int kScanMs = CScanDriver::kTickMs;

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
  // An on-delay of `ms` (a multiple of 10) in seconds and hundredths.
  CBlockObj* OnDelay(int ms, int row) {
    CBlockObj* timer = Function(kTypeDPR, row);
    timer->m_nParam10 = ms / 1000;
    timer->m_nParam9 = ms % 1000 / 10;
    timer->m_nParam11 = 2;
    return timer;
  }
  CBlockObj* Analog(int operand, int row, int column) {
    return Element(kTypeAnalogContact, operand, row, column);
  }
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
  std::vector<int> analog = {};  // the analog inputs set, in engineering units 0..1000
  int hold = 1;                  // scans each state of the inputs is held (timers need time)
  std::vector<int> steady = {};  // the outputs compared that the rungs hold in one state
};

void PrintTo(const Shape& shape, std::ostream* os) {
  *os << shape.name;
}

int Of(const States& s, int operand) {
  const auto it = s.find(operand);
  return it == s.end() ? 0 : it->second;
}

// The latching relay: R resets, else S sets, else it holds.
int Latch(int set, int reset, int before) {
  return reset ? 0 : set ? 1 : before;
}

// An on-delay of presetMs whose trigger is `trigger` in this scan: its output
// and the scans its trigger has been on, this one counted (kept under onFor).
// The time run is 25 ms for each scan the trigger was on before this one.
int OnDelay(int trigger, int presetMs, const States& before, int onFor, States* after) {
  const int scansBefore = trigger ? Of(before, onFor) : 0;
  (*after)[onFor] = trigger ? scansBefore + 1 : 0;
  return trigger && kScanMs * scansBefore > presetMs ? 1 : 0;
}

// The up counter with on and off thresholds both at `at`: R sets the count
// back to 0 and the output off; else a rise of Cnt counts one up.
void CountUp(int reset, int countRose, int at, const States& before, States* after) {
  int count = Of(before, kCount);
  if (reset) {
    count = 0;
  } else if (countRose) {
    ++count;
  }
  (*after)[kCount] = count;
  (*after)[kCounterOn] = !reset && count >= at ? 1 : 0;
}

// The analog comparator's output on d = Ax - Ay: on above `on`, off at `off`
// and below, as it was between.
int Compare(int d, int on, int off, int before) {
  return d > on ? 1 : d <= off ? 0 : before;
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
       },
       {},
       1,
       {Q0, M0}},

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

      // On-delay B0 of 0.05 s on I0; coil Q1 on I1, flag M0 on I2. Its make
      // contact in series with a contact of Q1 into Q0, in parallel with a
      // contact of M0 into Q2, and its break contact in series with a contact
      // of Q1 into M1. The gates run after B0: they read it as this scan left
      // it, and Q1 and M0 as the scan before did.
      {"ATimersContactsInSeriesAndInParallelWithCoilContacts",
       {I0, I1, I2},
       {Q0, Q1, Q2, M0, M0 + 1},
       [](Sketch& s) {
         CBlockObj* timer = s.OnDelay(50, 0);
         s.Series({s.Make(I0, 0, 0)}, timer, 0);
         CBlockObj* q1 = s.Coil(Q1, 1);
         s.Series({s.Make(I1, 1, 0)}, q1);
         CBlockObj* m0 = s.Coil(M0, 2);
         s.Series({s.Make(I2, 2, 0)}, m0);
         s.Series({s.Make(timer->m_nNumber, 3, 0), s.Make(q1->m_nNumber, 3, 1)}, s.Coil(Q0, 3));
         CBlockObj* q2 = s.Coil(Q2, 4);
         s.Series({s.Make(timer->m_nNumber, 4, 0)}, q2);
         s.Series({s.Make(m0->m_nNumber, 5, 0)}, q2);
         s.Series({s.Make(q1->m_nNumber, 6, 0), s.Break(timer->m_nNumber, 6, 1)}, s.Coil(M0 + 1, 6));
       },
       [](const States& in, const States& before) {
         States after;
         const int timer = OnDelay(Of(in, I0), 50, before, kTimerOnFor, &after);
         after[Q0] = timer && Of(before, Q1);
         after[Q1] = Of(in, I1);
         after[Q2] = timer || Of(before, M0);
         after[M0] = Of(in, I2);
         after[M0 + 1] = Of(before, Q1) && !timer;
         return after;
       },
       {},
       4},

      // Counter B0 counts the rises of I0 and is reset by its own make contact:
      // on at 3, it is on for one scan, and in the next its contact (which it
      // reads as the scan before left it) sets it back to 0; a rise of I0 in
      // that scan is not counted. Its contact into Q0, its break contact in
      // series with I1 into Q1.
      {"ACounterResetByItsOwnContact",
       {I0, I1},
       {Q0, Q1},
       [](Sketch& s) {
         CBlockObj* counter = s.Function(kTypeCOUNTER, 0);
         counter->m_nParam10 = 3;  // on at 3
         counter->m_nParam15 = 3;  // off below 3
         s.Series({s.Make(I0, 0, 0)}, counter, 1);
         s.Series({s.Make(counter->m_nNumber, 1, 0)}, counter, 0);
         s.Series({s.Make(counter->m_nNumber, 2, 0)}, s.Coil(Q0, 2));
         s.Series({s.Break(counter->m_nNumber, 3, 0), s.Make(I1, 3, 1)}, s.Coil(Q1, 3));
       },
       [](const States& in, const States& before) {
         States after;
         after[kCountInput] = Of(in, I0);  // for the next scan's rise
         CountUp(Of(before, kCounterOn), Of(in, I0) && !Of(before, kCountInput), 3, before, &after);
         after[Q0] = after[kCounterOn];
         after[Q1] = !after[kCounterOn] && Of(in, I1);
         return after;
       }},

      // Analog comparator B0 of AI0 (Ax) and AI1 (Ay), on above 250, off at
      // 100 and below; its contact into Q0, its break contact in series with
      // I0 into Q1.
      {"AComparatorOnAnalogInputsFeedsACoil",
       {I0},
       {Q0, Q1},
       [](Sketch& s) {
         auto* comparator = dynamic_cast<CBlockAnalog*>(s.Function(kTypeACOMP, 0));
         ASSERT_NE(comparator, nullptr);
         comparator->m_nThreshold1 = 250;
         comparator->m_nThreshold2 = 100;
         CBlockObj* ax = s.Analog(AI0, 0, 0);
         CBlockObj* ay = s.Analog(AI1, 1, 0);
         s.Wire(s.bus, ax);
         s.Wire(s.bus, ay);
         s.Wire(ax, comparator, 0);
         s.Wire(ay, comparator, 1);
         s.Series({s.Make(comparator->m_nNumber, 2, 0)}, s.Coil(Q0, 2));
         s.Series({s.Break(comparator->m_nNumber, 3, 0), s.Make(I0, 3, 1)}, s.Coil(Q1, 3));
       },
       [](const States& in, const States& before) {
         const int on = Compare(Of(in, AI0) - Of(in, AI1), 250, 100, Of(before, kComparatorOn));
         return States{{kComparatorOn, on}, {Q0, on}, {Q1, !on && Of(in, I0)}};
       },
       {AI0, AI1}},

      // Two function blocks whose contacts feed each other's rungs: latching
      // relay B0 set by I0 and reset by the make contact of on-delay B1
      // (0.05 s), which its own make contact triggers. B0 reads B1 as the scan
      // before left it, B1 reads B0 as this scan does: I0 on for a scan holds
      // B0 on for four. Q0 on B0, Q1 on B1, M0 on the break contact of B0 in
      // series with I1.
      {"ARelayResetThroughATimerItTriggers",
       {I0, I1},
       {Q0, Q1, M0},
       [](Sketch& s) {
         CBlockObj* relay = s.Function(kTypeLR, 0);
         CBlockObj* timer = s.OnDelay(50, 2);
         s.Series({s.Make(I0, 0, 0)}, relay, 0);
         s.Series({s.Make(timer->m_nNumber, 1, 0)}, relay, 1);
         s.Series({s.Make(relay->m_nNumber, 2, 0)}, timer, 0);
         s.Series({s.Make(relay->m_nNumber, 3, 0)}, s.Coil(Q0, 3));
         s.Series({s.Make(timer->m_nNumber, 4, 0)}, s.Coil(Q1, 4));
         s.Series({s.Break(relay->m_nNumber, 5, 0), s.Make(I1, 5, 1)}, s.Coil(M0, 5));
       },
       [](const States& in, const States& before) {
         States after;
         const int relay = Latch(Of(in, I0), Of(before, kTimerOn), Of(before, kRelayState));
         const int timer = OnDelay(relay, 50, before, kTimerOnFor, &after);
         after[kRelayState] = relay;
         after[kTimerOn] = timer;
         after[Q0] = relay;
         after[Q1] = timer;
         after[M0] = !relay && Of(in, I1);
         return after;
       }},

      // A flasher of two on-delays: B0 (0.05 s) on I0 & /B1, B1 (0.1 s) on
      // the make contact of B0. B0 reads the AND, a gate numbered after both,
      // as the scan before left it; B1 reads B0 as this scan does. Q0 on B0,
      // Q1 on B1, Q2 on the break contact of B1 alone (an inverted input).
      {"TwoTimersThatFlashEachOther",
       {I0},
       {Q0, Q1, Q2},
       [](Sketch& s) {
         CBlockObj* first = s.OnDelay(50, 0);
         CBlockObj* second = s.OnDelay(100, 2);
         s.Series({s.Make(I0, 0, 0), s.Break(second->m_nNumber, 0, 1)}, first, 0);
         s.Series({s.Make(first->m_nNumber, 2, 0)}, second, 0);
         s.Series({s.Make(first->m_nNumber, 3, 0)}, s.Coil(Q0, 3));
         s.Series({s.Make(second->m_nNumber, 4, 0)}, s.Coil(Q1, 4));
         s.Series({s.Break(second->m_nNumber, 5, 0)}, s.Coil(Q2, 5));
       },
       [](const States& in, const States& before) {
         States after;
         const int first = OnDelay(Of(before, kGate), 50, before, kTimerOnFor, &after);
         const int second = OnDelay(first, 100, before, kTimer2OnFor, &after);
         after[kGate] = Of(in, I0) && !second;
         after[Q0] = first;
         after[Q1] = second;
         after[Q2] = !second;
         return after;
       },
       {},
       12},
  };
  return shapes;
}

// The scans' inputs: every combination in turn (one input changing at a
// time), then a pseudo-random run in which several change at once; each state
// held for the shape's number of scans. Analog inputs take values about the
// thresholds now and then.
std::vector<States> InputRun(const Shape& shape) {
  static constexpr int kAnalogValues[] = {0, 60, 100, 101, 150, 249, 250, 251, 400, 1000};
  std::vector<States> run;
  unsigned seed = 2024;
  auto next = [&seed](unsigned bound) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % bound;
  };
  States analog;
  for (int operand : shape.analog) analog[operand] = 0;
  auto add = [&](States s) {
    for (int k = 0; k < shape.hold; ++k) {
      for (auto& [operand, value] : analog)
        if (next(3) == 0) value = kAnalogValues[next(std::size(kAnalogValues))];
      for (const auto& [operand, value] : analog) s[operand] = value;
      run.push_back(s);
    }
  };
  const std::vector<int>& inputs = shape.inputs;
  const unsigned combinations = 1u << inputs.size();
  for (unsigned k = 0; k < 2 * combinations; ++k) {
    const unsigned gray = (k % combinations) ^ ((k % combinations) >> 1);
    States s;
    for (size_t i = 0; i < inputs.size(); ++i) s[inputs[i]] = (gray >> i) & 1;
    add(s);
  }
  for (int scan = 0; scan < 200; ++scan) {
    States s = run.back();
    for (int input : inputs)
      if (next(3) == 0) s[input] = !s[input];
    add(s);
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
    for (const SimBarItem& item : CollectSimInputs(&doc)) m_inputs[item.nNumber] = item;
  }
  ~Running() { m_core.LeaveSimulation(); }
  void Scan(const States& inputs) {
    for (const auto& [operand, state] : inputs) {
      // The program read back holds no input that nothing reads (a left-out coil's rung).
      const auto it = m_inputs.find(operand);
      if (it == m_inputs.end()) continue;
      CBlockObj* block = it->second.block;
      if (it->second.nKind == SIM_ITEM_ANALOG_INPUT) {
        // The value typed into the Inputs bar.
        if (m_values.count(operand) == 0 || m_values[operand] != state) m_core.SetSimValue(block, state);
        m_values[operand] = state;
      } else if (IsSimInputOn(block) != (state != 0)) {
        m_core.SetSimInputState(block, state);
      }
    }
    m_core.GetScanDriver().Run(1);
  }
  CZaradDoc& Doc() { return m_doc; }
  // The Inputs bar's items by operand.
  const std::map<int, SimBarItem>& Inputs() const { return m_inputs; }

 private:
  CZaradDoc& m_doc;
  CDiagramEditor m_core;
  std::map<int, SimBarItem> m_inputs;
  std::map<int, int> m_values;  // the analog values set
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
  for (int operand : shape.analog) {
    ASSERT_EQ(onLadder.Inputs().count(operand), 1u) << "the ladder's Inputs bar has no item for " << operand;
    ASSERT_EQ(onDevice.Inputs().count(operand), 1u) << "the device's program has no analog input " << operand;
  }
  States before;
  int ladderWrong = 0, deviceWrong = 0;
  std::map<int, std::set<int>> taken;  // the states each output's meaning took
  const std::vector<States> run = InputRun(shape);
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
    for (const auto& [operand, state] : want) taken[operand].insert(state);
    before = meant;
  }
  // A run in which an output never switches would prove nothing about its rung.
  for (int operand : shape.outputs) {
    const bool steady = std::find(shape.steady.begin(), shape.steady.end(), operand) != shape.steady.end();
    EXPECT_EQ(taken[operand].size(), steady ? 1u : 2u) << "the states the run gives " << operand;
  }
  EXPECT_EQ(ladderWrong, 0) << "scans of " << run.size() << " in which the ladder ran against its meaning";
  EXPECT_EQ(deviceWrong, 0) << "scans of " << run.size() << " in which the device's program did";
}

INSTANTIATE_TEST_SUITE_P(Shapes, LadderOracle, testing::ValuesIn(Shapes()),
                         [](const testing::TestParamInfo<Shape>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
