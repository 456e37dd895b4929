// Instruction records, worked out by hand from the device's record layouts:
// one row per block family with a small fixture and the bytes of its record
// (function code first, high byte first; bytes the record leaves are 0xFF).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "blocks/analog_blocks.h"
#include "blocks/comm_blocks.h"
#include "blocks/connector_obj.h"
#include "blocks/time_blocks.h"
#include "image/core_rule.h"
#include "model/connect_line_obj.h"
#include "support/diagram_builder.h"

namespace {

// Compiles single function blocks with CZaradCoreRule and compares the start of the program area
// with expected bytes, for two device series whose layouts can differ. In the table test each row
// gets a fresh diagram: a block is added, the row's fixture sets its parameters, wires and
// references, buffers are allocated, and the block is compiled. Allocation comes before
// compilation in every test here. Further tests put several blocks through one codec to check
// where records start and how analog filters are numbered, and follow a wire through a connector
// pair. The last one looks only at the reference bits in the function code's low byte.
constexpr WORD kOlder = 0x1188;
constexpr WORD kNewer = 0x5188;

// Each case owns its diagram, so numbering starts again at I0 and B0 and a row's bytes can't
// depend on the rows before it.
struct Rig {
  CDiagramBuilder d;
  explicit Rig(WORD model) : d(kDocFbd, model) {}
  // Digital input Ii (numbered 100 + i when added in order).
  CBlockObj* Input() { return d.Add(600); }
};

// One row of the table. The bytes may stop short of the block's full cost; the table test then
// expects 0xFF for the remainder.
struct RecordCase {
  const char* name;
  int type;
  // Selects the series, and with it the layout: the shift register (812) takes 12 bytes in the
  // older row and 16 in the newer one.
  WORD model;
  // Runs after the block has been added and before buffers are allocated. It may add inputs
  // through the rig; the block under test stays B0, because it was there first.
  std::function<void(CBlockObj*, Rig&)> setup;
  std::vector<int> bytes;  // the record from its function code on
};

// The block gets B0 (record at J[0]); the fixtures' inputs are I0, I1 ...
std::vector<BYTE> CompileRecord(const RecordCase& c, int* cost) {
  // Declared before the codec, which works on this rig's document, so the document is destroyed
  // after it.
  Rig rig(c.model);
  // Must be added before the fixture runs: the expected bytes count on number 0 and on a record
  // that starts at J[0].
  CBlockObj* block = rig.d.Add(c.type);
  // Set ahead of the fixture so that a row can override it, as the retentive on-delay does.
  block->m_nParam1 = 0;  // neither retentive
  block->m_nParam2 = 0;  // nor protected, unless the fixture says otherwise
  c.setup(block, rig);
  CZaradCoreRule codec(&rig.d.Doc());
  codec.AllocateBuffers(kImageModeDownload, 0);
  // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
  // returning a vector can't do.
  EXPECT_EQ(codec.CompileBlock(block), 1) << c.name;
  *cost = block->m_wMemSize;
  // Returned by value, so the bytes outlive the codec and the rig, both of which end here.
  return codec.ProgramArea();
}

// Widens bytes to int so they compare directly with the rows' lists. The count is clamped to the
// size of the area: an area that is too short gives a shorter vector, and the comparison fails
// instead of reading past the end.
std::vector<int> Hex(const std::vector<BYTE>& bytes, size_t n) {
  return std::vector<int>(bytes.begin(), bytes.begin() + static_cast<long>(std::min(n, bytes.size())));
}

// Makes a block outside any diagram, for fixtures that need only something with a number to refer
// to; 9000 + n stands for Bn, so 9007 appears in a record as 0x07. The static vector owns the
// blocks until the program ends, and its growth moves only the owning pointers, so addresses
// handed out earlier stay valid.
const CBlockObj* Ref(int number) {
  static std::vector<std::unique_ptr<CBlockObj>> refs;
  refs.push_back(std::make_unique<CBlockObj>(800, 4));
  refs.back()->m_nNumber = number;
  return refs.back().get();
}

// Sets the flag and the pointer together; k counts from 0. The last test sets them one at a time
// to tell their effects apart. The cast is legal because Ref creates its blocks as non-const
// objects.
void UseRef(CBlockObj* b, int k, int number) {
  b->m_bUseRef[k] = 1;
  b->m_pRef[k] = const_cast<CBlockObj*>(Ref(number));
}

// Built once, on first use. After the function code, words and 32-bit values stand low byte first,
// and a pin without a wire reads 0xFF 0xFF.
const std::vector<RecordCase>& Cases() {
  static const std::vector<RecordCase> cases = {
      {"AND: I0, I1, open, open but inverted", 300, kNewer,
       [](CBlockObj* b, Rig& r) {
         CDiagramBuilder::Wire(r.Input(), b, 0);
         CDiagramBuilder::Wire(r.Input(), b, 1);
         // An inverted open pin has a word of its own, 0x00 0xF4, whereas the open pin before it
         // stays 0xFF 0xFF.
         b->m_bInvert[3] = 1;
       },
       {0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0x00, 0xF4, 0xFF, 0xFF}},
      {"NOT of an inverted I1", 307, kOlder,
       [](CBlockObj* b, Rig& r) {
         // Added only to use up I0, so that the wired input is I1 and its number shows in the
         // record.
         r.Input();
         CDiagramBuilder::Wire(r.Input(), b, 0);
         // Inversion of a wired pin is 0x04 in the high byte of its word: I1 becomes 0x01 0x04.
         b->m_bInvert[0] = 1;
       },
       {0x03, 0x00, 0x01, 0x04}},
      {"Boolean function: truth table", 830, kNewer, [](CBlockObj* b, Rig&) { b->m_nParam24 = 0xA55A; },
       {0x0B, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x5A, 0xA5, 0, 0, 0, 0}},
      {"On-delay 1 h 30 min, retentive", 400, kNewer,
       [](CBlockObj* b, Rig& r) {
         CDiagramBuilder::Wire(r.Input(), b, 0);
         // Turns the code's low byte from 0x40 into 0xC0.
         b->m_nParam1 = 1;
         // A time is one word: the value below, the base in the top two bits as 3 minus the
         // parameter. Here 1 * 60 + 30 = 90 = 0x5A, and base 0 gives 3, hence 0xC0.
         b->m_nParam10 = 1, b->m_nParam9 = 30, b->m_nParam11 = 0;
       },
       {0x21, 0xC0, 0x00, 0x00, 0x5A, 0xC0, 0x00, 0x00}},
      {"On-/off-delay: T1 from B7 in base 1, T2 2.50 s", 402, kNewer,
       [](CBlockObj* b, Rig&) {
         UseRef(b, 0, 9007);
         // The base is written even when the value comes from a block: 3 - 1 = 2 gives 0x80 next
         // to the 0x07 of B7.
         b->m_nParam12 = 1;
         // Base 2 counts hundredths of a second: 2 * 100 + 50 = 250 = 0xFA, with 3 - 2 = 1 giving
         // 0x40.
         b->m_nParam15 = 2, b->m_nParam14 = 50, b->m_nParam16 = 2;
       },
       {0x2F, 0x60, 0xFF, 0xFF, 0x07, 0x80, 0xFA, 0x40, 0x00, 0x00, 0x00, 0x00}},
      {"Stairway light: T2, T3, T4", 408, kNewer,
       [](CBlockObj* b, Rig&) {
         // This one base parameter serves all three times: 30, 15 and 60 each get 0x80 as their
         // high byte.
         b->m_nParam15 = 0, b->m_nParam14 = 30, b->m_nParam16 = 1;  // T2 0:30 m:s
         b->m_nParam20 = 0, b->m_nParam19 = 15;                      // T3 in X3's base
         b->m_nParam22 = 1, b->m_nParam21 = 0;                       // T4 1:00
       },
       {0x31, 0x40, 0xFF, 0xFF, 0x1E, 0x80, 0x0F, 0x80, 0x3C, 0x80, 0x00, 0x00}},
      {"Edge wiping relay: pulse count X4 + 1", 405, kOlder,
       [](CBlockObj* b, Rig&) {
         // 1.00 s is 100 hundredths, 0x64 0x40; the second time, 0.05 s, follows as 0x05 0x40.
         b->m_nParam11 = 2, b->m_nParam10 = 1, b->m_nParam9 = 0;
         b->m_nParam16 = 2, b->m_nParam15 = 0, b->m_nParam14 = 5;
         b->m_nParam17 = 4;
       },
       {0x33, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0x64, 0x40, 0x05, 0x40, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {"Weekly timer: three cams, pulse", 410, kNewer,
       [](CBlockObj* b, Rig&) {
         auto* t = static_cast<CBlockTime*>(b);
         // Cam times are minutes since midnight: 8:00 is 480 = 0x01E0, and 17:30 is 1050 = 0x041A.
         t->m_nCamOn[0][0] = 8, t->m_nCamOn[0][1] = 0, t->m_bCamOnUnset[0] = 0;
         t->m_nCamOff[0][0] = 17, t->m_nCamOff[0][1] = 30, t->m_bCamOffUnset[0] = 0;
         // Days form a bit mask with day 0 in bit 0, so days 1 to 5 give 0x3E.
         for (int day = 1; day <= 5; ++day) t->m_nCamDays[0][day] = 1;
         // Only the off time is set, so the on word stays 0xFFFF while 12:00 becomes 720 = 0x02D0.
         t->m_nCamOff[1][0] = 12, t->m_bCamOffUnset[1] = 0;
         // A cam with neither time still gets its day mask, 0x01.
         t->m_nCamDays[2][0] = 1;
         b->m_nParam4 = 1;
       },
       {0x24, 0x40, 0xE0, 0x01, 0x1A, 0x04, 0xFF, 0xFF, 0xD0, 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0x3E, 0x00, 0x01, 0x01,
        0x00, 0x00}},
      {"Yearly timer, older series", 411, kOlder,
       [](CBlockObj* b, Rig&) { b->m_nParam9 = 5, b->m_nParam10 = 3, b->m_nParam14 = 20, b->m_nParam15 = 11; },
       {0x2E, 0x40, 5, 3, 20, 11, 0x00, 0x00}},
      {"Yearly timer, newer series, monthly with pulse", 411, kNewer,
       [](CBlockObj* b, Rig&) {
         b->m_nParam9 = 5, b->m_nParam10 = 3, b->m_nParam14 = 20, b->m_nParam15 = 11;
         // In this monthly case the months 3 and 11 are not written; both of their bytes become
         // 0xFF. The settings here end up in the 0x81 byte.
         b->m_nParam3 = 1, b->m_nParam4 = 1, b->m_nParam5 = 0;
         // The years are full words: 2000 is 0xD0 0x07 and 2099 is 0x33 0x08.
         b->m_nParam7 = 2000, b->m_nParam6 = 2099;
       },
       {0x2E, 0x40, 5, 0xFF, 0xD0, 0x07, 20, 0xFF, 0x33, 0x08, 0x81, 0x00, 0x00, 0x00}},
      {"Astronomical clock, time zone 14", 412, kNewer,
       [](CBlockObj* b, Rig&) {
         // Eight different values, counting up in record order, so that two swapped fields would
         // show.
         b->m_nParam22 = 1, b->m_nParam20 = 2, b->m_nParam15 = 3, b->m_nParam10 = 4;
         b->m_nParam21 = 5, b->m_nParam19 = 6, b->m_nParam14 = 7, b->m_nParam9 = 8;
         b->m_nParam16 = 14;
       },
       {0x28, 0x40, 1, 2, 3, 4, 5, 6, 7, 8, 2, 1, 0, 0, 0, 0}},
      {"Stopwatch: base code 3 - P10", 413, kNewer, [](CBlockObj* b, Rig&) { b->m_nParam11 = 1; },
       {0x48, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0, 0, 0, 0, 0, 0}},
      {"Counter, older: on threshold B3", 800, kOlder,
       [](CBlockObj* b, Rig&) {
         // The on threshold's field holds the block number 3 instead of a value, and the reference
         // bit turns 0x40 into 0x60.
         UseRef(b, 0, 9003);
         b->m_nParam15 = 10;
       },
       {0x2B, 0x60, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 10, 0, 0, 0, 0x00, 0x80, 0, 0, 0, 0, 0, 0}},
      {"Counter, newer: start value", 800, kNewer,
       [](CBlockObj* b, Rig&) {
         // 70000 is 0x11170 and needs more than 16 bits, which proves that the threshold fills all
         // four bytes: 0x70 0x11 0x01 0x00.
         b->m_nParam10 = 70000, b->m_nParam15 = 5, b->m_nParam8 = 7;
       },
       {0x2B, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0, 5, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0}},
      {"Hours counter, newer", 801, kNewer,
       [](CBlockObj* b, Rig&) {
         // Hours and minutes are joined into minutes: 2 * 60 + 30 = 150 and 1 * 60 + 15 = 75.
         b->m_nParam14 = 30, b->m_nParam15 = 2;  // 2:30
         b->m_nParam9 = 15, b->m_nParam10 = 1;   // 1:15
         b->m_nParam18 = 1;
       },
       {0x29, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 150, 0, 0, 0, 75, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"Hours counter, older", 801, kOlder,
       [](CBlockObj* b, Rig&) {
         // The same 2:30 gives 120 in the older series: only the hours count, as 2 * 60.
         b->m_nParam14 = 30, b->m_nParam15 = 2;
         // Wider than 16 bits on purpose: the record keeps the low word 0x2345 and the upper two
         // bytes are 0.
         b->m_nParam10 = 0x12345;
         b->m_nParam18 = 0;
       },
       {0x29, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 120, 0, 0, 0, 0x45, 0x23, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"Threshold trigger: gate 1.50 s", 802, kNewer,
       [](CBlockObj* b, Rig&) {
         b->m_nParam10 = 100, b->m_nParam9 = 50;
         b->m_nParam15 = 1, b->m_nParam14 = 50;
       },
       {0x2C, 0x40, 0xFF, 0xFF, 100, 0, 50, 0, 0x96, 0x40, 0, 0, 0, 0, 0, 0}},
      {"Latching relay", 808, kNewer, [](CBlockObj*, Rig&) {}, {0x25, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
      {"Shift register, newer: bit X10 and register X11", 812, kNewer,
       [](CBlockObj* b, Rig&) { b->m_nParam23 = 3, b->m_nParam24 = 2; },
       {0x38, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x08, 0x00, 0x02, 0x00, 0, 0, 0, 0}},
      {"Shift register, older", 812, kOlder, [](CBlockObj* b, Rig&) { b->m_nParam23 = 15; },
       {0x38, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x80, 0x00, 0x00}},
      {"Message text: priority 3 with acknowledgement", 810, kOlder,
       [](CBlockObj* b, Rig&) { b->m_nParam17 = 3, b->m_nParam18 = 1; },
       {0x34, 0x40, 0xFF, 0xFF, 0x83, 0x00, 0x00, 0x00}},
      {"Comparator", 803, kOlder,
       [](CBlockObj* b, Rig& r) {
         auto* a = static_cast<CBlockAnalog*>(b);
         CDiagramBuilder::Wire(r.d.Add(608), b, 0);
         // Gain is stored in hundredths, 0.5 as 50, and the negative threshold as a two's
         // complement word, -2 as 0xFE 0xFF.
         a->m_nThreshold1 = 10, a->m_nThreshold2 = -2, a->m_dGain = 0.5, a->m_nOffset = 3, a->m_nPoint = 1;
       },
       {0x36, 0x40, 0x00, 0x80, 0xFF, 0xFF, 10, 0, 0xFE, 0xFF, 50, 0, 3, 0, 1, 0, 0x00, 0x80, 0, 0, 0, 0, 0, 0}},
      {"Amplifier: gain -0.019", 805, kNewer,
       [](CBlockObj* b, Rig&) {
         auto* a = static_cast<CBlockAnalog*>(b);
         // The gain is cut toward zero: -1.9 hundredths becomes -1, or 0xFF 0xFF. Rounding would
         // give 0xFE 0xFF.
         a->m_dGain = -0.019, a->m_nOffset = 0, a->m_nPoint = 2;
       },
       {0x42, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 2, 0, 0x00, 0x80}},
      {"Differential trigger: the sum's high word", 807, kNewer,
       [](CBlockObj* b, Rig&) {
         auto* a = static_cast<CBlockAnalog*>(b);
         // The second field holds the sum of both thresholds, 70000 = 0x11170. Its low word 0x1170
         // follows the first threshold, and its high word 0x0001 goes to the end of the record.
         a->m_nThreshold1 = 40000, a->m_nThreshold2 = 30000, a->m_dGain = 1.0, a->m_nOffset = 0, a->m_nPoint = 0;
       },
       {0x3A, 0x40, 0xFF, 0xFF, 0x40, 0x9C, 0x70, 0x11, 100, 0, 0, 0, 0, 0, 0x01, 0x00}},
      {"Watchdog, newer", 806, kNewer,
       [](CBlockObj* b, Rig&) {
         auto* a = static_cast<CBlockAnalog*>(b);
         a->m_nThreshold1 = 5, a->m_nThreshold2 = 6, a->m_dGain = 2.0, a->m_nOffset = 7, a->m_nPoint = 1;
       },
       {0x39, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 5, 0, 6, 0, 200, 0, 7, 0, 1, 0, 0, 0, 0, 0}},
      {"Analog math: operators and priorities", 815, kNewer,
       [](CBlockObj* b, Rig&) {
         auto* a = static_cast<CBlockAnalog*>(b);
         b->m_nParam10 = 1, b->m_nParam15 = 2, b->m_nParam20 = 3, b->m_nParam22 = 4;
         b->m_nParam9 = 1, b->m_nParam14 = 2, b->m_nParam19 = 3;
         // Packed two bits apiece into one byte: 0x19 is 1 + (2 << 2) + (1 << 4), with m_nParam16
         // in bits 2 and 3.
         b->m_nParam21 = 1, b->m_nParam25 = 0, b->m_nParam16 = 2, b->m_nParam11 = 1;
         a->m_nPoint = 2;
       },
       {0x44, 0x40, 0xFF, 0xFF, 1, 0, 2, 0, 3, 0, 4, 0, 1, 2, 3, 0x19, 2, 0, 0, 0}},
      {"Analog ramp: decimals and zeros by look-ahead", 817, kNewer,
       [](CBlockObj* b, Rig&) {
         auto* a = static_cast<CBlockAnalog*>(b);
         a->m_nThreshold1 = 1, a->m_nThreshold2 = 2, b->m_nParam15 = 3, b->m_nParam20 = 4, b->m_nParam10 = 5;
         a->m_dGain = 1.0, a->m_nOffset = 6, a->m_nPoint = 2;
         b->m_nSource[10] = 9001;  // the output wired: no effect on the record
       },
       {0x41, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 100, 0, 6, 0, 2, 0, 0, 0, 0, 0}},
      {"PI controller: sign byte by look-ahead", 818, kNewer,
       [](CBlockObj* b, Rig&) {
         auto* a = static_cast<CBlockAnalog*>(b);
         // The factor is stored in hundredths, 1.5 as 150 = 0x96. The time 1:30 becomes 90
         // seconds, 0x5A, with the minutes-and-seconds base 0x80.
         a->m_nThreshold1 = 100, a->m_nThreshold2 = 200, a->m_dKc = 1.5, a->m_nTiMinutes = 1, a->m_nTiSeconds = 30;
         a->m_nRangeMin = 0, a->m_nRangeMax = 1000, a->m_dGain = 1.0, a->m_nOffset = 5, a->m_nSelect = 1;
         a->m_nPoint = 1, a->m_nOption3 = 2;
       },
       {0x43, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x64, 0x00, 0xC8, 0x00, 0x96, 0x00, 0x5A, 0x80,
        0x00, 0x00, 0xE8, 0x03, 0x64, 0x00, 0x05, 0x00, 0x2D, 0x01, 0x02, 0x00}},
      {"PWM: period, selection, sensor", 819, kNewer,
       [](CBlockObj* b, Rig&) {
         auto* a = static_cast<CBlockAnalog*>(b);
         b->m_nParam10 = 1, b->m_nParam9 = 0, b->m_nParam11 = 2;
         a->m_dGain = 1.0, a->m_nOffset = 0, a->m_nThreshold1 = 10, a->m_nThreshold2 = 90, a->m_nSelect = 2;
         a->m_nSensor = 4, a->m_nPoint = 0;
       },
       {0x3E, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0x64, 0x40, 100, 0, 0, 0, 10, 0, 90, 0, 2, 0, 0, 0, 0, 0, 0, 0}},
      {"Max/min: reference block", 821, kNewer, [](CBlockObj* b, Rig&) { UseRef(b, 0, 9004), b->m_nParam18 = 1; },
       {0x46, 0x60, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 4, 0, 1, 0, 0, 0, 0, 0}},
      {"Average value", 822, kNewer, [](CBlockObj* b, Rig&) { b->m_nParam11 = 1, b->m_nParam10 = 2, b->m_nParam9 = 9; },
       {0x45, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x13, 0x00, 9, 0, 0, 0, 0, 0}},
      {"Math error detection without a block", 823, kNewer, [](CBlockObj* b, Rig&) { b->m_nParam18 = 1, b->m_nParam9 = 2; },
       {0x3D, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0xFF, 3, 0, 0, 0, 0, 0}},
      {"Modbus read, newer: cycle 0 as 0xFFFF", 813, kNewer,
       [](CBlockObj* b, Rig&) {
         auto* m = static_cast<CBlockMR*>(b);
         m->m_bySlaveAddress = 1, m->m_byFunction = 3, m->m_wRegister = 0x0102, m->m_wCount = 2;
         m->m_wDataAddress = 0x10, m->m_nPort = 0, m->m_byDataMode = 0;
         b->m_nParam11 = 0;
       },
       {0x3B, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x03, 0x02, 0x01, 0x02, 0x00, 0x10, 0x00, 0xFF, 0xFF, 0x00, 0x00}},
      {"Modbus write, newer: two more fields", 814, kNewer,
       [](CBlockObj* b, Rig&) {
         auto* m = static_cast<CBlockMR*>(b);
         m->m_bySlaveAddress = 2, m->m_byFunction = 5, m->m_wRegister = 7, m->m_wCount = 1;
         // Function 5 writes a single Modbus coil, whose ON value is 0xFF00, so the data 3 is
         // recorded as 0x00 0xFF and not as 3.
         m->m_wDataAddress = 3, m->m_wDataHigh = 0x0506, m->m_nPort = 1, m->m_byDataMode = 1;
         b->m_nParam11 = 0;
       },
       {0x3C, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x05, 0x07, 0x00, 0x01, 0x00, 0x00, 0xFF, 0x06, 0x05, 0x01, 0x01,
        0xFF, 0xFF, 0xFF, 0xFF}},
      {"WiFi digital write fed by I0", 825, kNewer,
       [](CBlockObj* b, Rig& r) {
         CDiagramBuilder::Wire(r.Input(), b, 0);
         auto* f = static_cast<CBlockWIFI*>(b);
         // With source 0, the id 2 is recorded as 3, right after the source byte.
         f->m_nWifiSource = 0, f->m_nWifiId = 2, f->m_nWifiBlockType = 1, f->m_nWifiBlockNumber = 5;
       },
       {0x65, 0x40, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x03, 0x01, 0x05, 0x00, 0x00}},
      {"WiFi digital read, diagnostic", 824, kNewer,
       [](CBlockObj* b, Rig&) {
         auto* f = static_cast<CBlockWIFI*>(b);
         // With source 2, the byte after the source is 1, and the id 4 moves unchanged behind the
         // block type and number.
         f->m_nWifiSource = 2, f->m_nWifiId = 4, f->m_nWifiBlockType = 3, f->m_nWifiBlockNumber = 6;
       },
       {0x64, 0x40, 0xFF, 0xFF, 0x02, 0x01, 0x03, 0x06, 0x04, 0x00, 0x00, 0x00}},
      {"MEM: one byte 7", 847, kNewer, [](CBlockObj*, Rig&) {},
       {0x5A, 0x40, 0xFF, 0xFF, 0x07, 0x00, 0x00, 0x00, 0, 0, 0, 0}},
      {"Left rotation: count from B2", 834, kNewer, [](CBlockObj* b, Rig&) { UseRef(b, 0, 9002); },
       {0x0F, 0x60, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00}},
      {"Logarithm: base and amplification", 864, kNewer,
       [](CBlockObj* b, Rig&) { b->m_nParam11 = 10, b->m_dParam = 2.5; },
       {0x49, 0x40, 0xFF, 0xFF, 10, 0, 250, 0, 0, 0, 0, 0}},
      {"Square root: amplification as W32", 865, kNewer, [](CBlockObj* b, Rig&) { b->m_dParam = -1.5; },
       {0x4A, 0x40, 0xFF, 0xFF, 0x6A, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
      {"Array read: AQ3 as its OperandWord", 844, kNewer,
       [](CBlockObj* b, Rig&) { b->m_nParam10 = 6, b->m_nParam9 = 1, b->m_nParam14 = 3, b->m_nParam15 = 4; },
       {0x19, 0x40, 6, 0, 0x03, 0x90, 4, 0, 0, 0, 0, 0}},
      {"Pulse train output (edge)", 852, kNewer,
       [](CBlockObj* b, Rig&) {
         // 100000 = 0x186A0 fills four bytes. The 7 does not reach the record, because the
         // reference set next takes over its field.
         b->m_nParam9 = 500, b->m_nParam15 = 100000, b->m_nParam20 = 7;
         // For this block, reference 0 sets 0x10 in the code's low byte, where the timers'
         // reference 0 sets 0x20.
         UseRef(b, 0, 9001);
       },
       {0x60, 0x50, 0xFF, 0xFF, 0xFF, 0xFF, 0xF4, 0x01, 0xA0, 0x86, 0x01, 0x00, 1, 0, 0, 0, 0, 0}},
      {"Quadratic equation", 879, kNewer,
       [](CBlockObj* b, Rig&) {
         // The parameter is written in hundredths: 0.25 becomes 25.
         b->m_nParam10 = 1, b->m_nParam15 = 2, b->m_nParam20 = 3, b->m_nParam11 = 4, b->m_dParam = 0.25;
       },
       {0x5B, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 2, 0, 3, 0, 4, 0, 25, 0, 0, 0, 0, 0}},
      {"Encoder", 848, kNewer,
       [](CBlockObj* b, Rig&) { b->m_nParam8 = 1, b->m_nParam10 = 2, b->m_nParam15 = 3, b->m_nParam20 = 4; },
       {0x5C, 0x40, 0xFF, 0xFF, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0}},
      {"UDC: the trailing bytes by look-ahead", 855, kNewer,
       [](CBlockObj* b, Rig&) {
         // From m_nParam6 on, the values count up from 5 to 16 in the order their fields have in
         // the record, so a misplaced field is easy to spot.
         b->m_nParam16 = 1, b->m_nParam11 = 0, b->m_nParam19 = 2, b->m_nParam6 = 5, b->m_nParam22 = 6;
         b->m_nParam7 = 7, b->m_nParam21 = 8, b->m_nParam5 = 9, b->m_nParam3 = 10, b->m_nParam18 = 11;
         b->m_nParam4 = 12, b->m_nParam10 = 13, b->m_nParam15 = 14, b->m_nParam9 = 15, b->m_nParam14 = 16;
       },
       {0x61, 0x40, 0xFF, 0xFF, 1, 0, 0xFF, 0xFF, 0x05, 0x80, 6, 0, 0x07, 0xA0, 8, 0, 9, 10, 11, 12, 13, 14, 15, 16}},
      {"Softkey: the code only", 811, kNewer, [](CBlockObj*, Rig&) {}, {0x37, 0x40}},
  };
  return cases;
}

// EXPECT_EQ lets the loop go on after a mismatch, so one run reports all failing rows, each with
// its name.
TEST(RecordEncodersTest, RecordsOfEveryFamily) {
  for (const RecordCase& c : Cases()) {
    int cost = 0;
    const std::vector<BYTE> j = CompileRecord(c, &cost);
    std::vector<int> expected = c.bytes;
    // Bytes that a row doesn't list must still hold the 0xFF filler, up to the block's cost. The
    // softkey row relies on this, as it lists nothing but its code.
    if (static_cast<int>(expected.size()) < cost) expected.resize(static_cast<size_t>(cost), 0xFF);
    EXPECT_EQ(Hex(j, expected.size()), expected) << c.name;
  }
}

// Each record starts where the costs of the earlier ones end: 0, then 12, then 12 + 8 = 20.
TEST(RecordEncodersTest, RecordsLieBackToBackInNumberOrder) {
  CDiagramBuilder d(kDocFbd, kNewer);
  CBlockObj* b0 = d.Add(805);  // cost 12
  CBlockObj* b1 = d.Add(808);  // cost 8
  CBlockObj* b2 = d.Add(803);  // cost 24
  // The same setting that CompileRecord uses, under which the latching relay's low byte is 0x40.
  b1->m_nParam2 = 0;
  CZaradCoreRule codec(&d.Doc());
  codec.AllocateBuffers(kImageModeDownload, 0);
  for (CBlockObj* b : {b0, b1, b2}) ASSERT_EQ(codec.CompileBlock(b), 1);
  const std::vector<BYTE>& j = codec.ProgramArea();
  EXPECT_EQ(j[12], 0x25);  // B1 at J[12], high byte first
  EXPECT_EQ(j[13], 0x40);
  // Offset 6 within the record, 12 + 6; in the table this byte is 0 because the block there is B0.
  EXPECT_EQ(j[18], 0x01);  // its number
  EXPECT_EQ(j[20], 0x36);  // B2 at J[20]
  // The comparator's code 53 on B2: 0x02 0x80 and six zero bytes.
  EXPECT_EQ(std::vector<int>(j.begin() + 20 + 16, j.begin() + 20 + 24),
            (std::vector<int>{2, 0x80, 0, 0, 0, 0, 0, 0}));
}

// The gate between the two filters is what matters: f1 is block B2, yet its filter number is 1, so
// other blocks don't advance the count.
TEST(RecordEncodersTest, AnalogFiltersAreNumberedInCompileOrder) {
  CDiagramBuilder d(kDocFbd, kNewer);
  CBlockObj* f0 = d.Add(820);
  CBlockObj* gate = d.Add(300);
  CBlockObj* f1 = d.Add(820);
  // Stored with 3 added, which gives the 5 in the expected bytes.
  f1->m_nParam11 = 2;
  CZaradCoreRule codec(&d.Doc());
  codec.AllocateBuffers(kImageModeDownload, 0);
  for (CBlockObj* b : {f0, gate, f1}) ASSERT_EQ(codec.CompileBlock(b), 1);
  const std::vector<BYTE>& j = codec.ProgramArea();
  // f1 at J[8 + 12]: code, Ax, P10 + 3, the filter number, 0x00 0x00.
  EXPECT_EQ(std::vector<int>(j.begin() + 20, j.begin() + 28),
            (std::vector<int>{0x47, 0x40, 0xFF, 0xFF, 5, 1, 0, 0}));
}

// Follows the gate's pin backwards: to the female half, to its male half, along the wire that ends
// there, and to the input at its start.
TEST(RecordEncodersTest, ConnectorPairsLeadToTheRealSource) {
  CDiagramBuilder d(kDocFbd, kNewer);
  CBlockObj* in = d.Add(600);  // I0
  CBlockObj* in5 = nullptr;
  // Together with the I0 above, this makes six inputs. A source other than 0 can't be mistaken for
  // a zeroed field.
  for (int i = 0; i < 5; ++i) in5 = d.Add(600);  // I5 is the last one
  CBlockObj* gate = d.Add(307);
  auto male = std::make_unique<CBlockMale>(900);
  // The test sets no pointer between the halves; it gives them only the numbers 5000 and 7000 and
  // adds both to the document.
  male->m_nNumber = 5000;
  auto female = std::make_unique<CBlockFemale>(901);
  female->m_nNumber = 7000;
  CBlockObj* m = d.Doc().m_blocks.AddTail(std::move(male));
  CBlockObj* f = d.Doc().m_blocks.AddTail(std::move(female));
  auto wire = std::make_unique<CConnectLineObj>();
  wire->m_pStartBlock = in5;
  wire->m_pEndBlock = m;
  // The document owns the wire from here on; w is kept only to detach it later.
  CConnectLineObj* w = d.Doc().m_connections.AddTail(std::move(wire));
  CDiagramBuilder::Wire(f, gate, 0);
  (void)in;

  CZaradCoreRule codec(&d.Doc());
  codec.AllocateBuffers(kImageModeDownload, 0);
  ASSERT_EQ(codec.CompileBlock(gate), 1);
  EXPECT_EQ(codec.ProgramArea()[2], 0x05);  // I5, not the female half
  EXPECT_EQ(codec.ProgramArea()[3], 0x00);

  // A pair whose male half has no wire: the pin counts as open.
  d.Doc().m_connections.Detach(w);  // the returned wire is dropped
  // A new codec with its own buffers, so the gate is compiled from the start again. The wire no
  // longer exists at this point, and w must not be used.
  CZaradCoreRule again(&d.Doc());
  again.AllocateBuffers(kImageModeDownload, 0);
  ASSERT_EQ(again.CompileBlock(gate), 1);
  EXPECT_EQ(again.ProgramArea()[2], 0xFF);
}

// The function code's reference bits say which references the record's fields name: a
// reference whose field holds the block's own value (its flag set without a block), or that
// the record has no field for, has its bit clear, so that a device reads what the diagram
// shows; a field that names a block has its bit set.
TEST(RecordEncodersTest, TheCodesReferenceBitsAreThoseItsFieldsName) {
  struct Case {
    const char* name;
    int type;
    WORD model;
    std::function<void(CBlockObj*)> setup;
    // For the timers, reference 0 is 0x20 and reference 1 is 0x10, so both together give 0x30.
    int bits;  // the reference bits of the code's low byte (0x3C)
  };
  // The flag and the pointer are tested apart: a flag without a block gives 0, while max/min sets
  // its bit for a block named without the flag. Types 851 and 840 show that a reference without a
  // field is ignored.
  const Case cases[] = {
      {"on-delay, T from B5", 400, kNewer, [](CBlockObj* b) { UseRef(b, 0, 9005); }, 0x20},
      {"on-delay, flag without a block", 400, kOlder, [](CBlockObj* b) { b->m_bUseRef[0] = 1; }, 0},
      {"on-delay, reference 3 it has no field for", 400, kNewer, [](CBlockObj* b) { UseRef(b, 2, 9005); }, 0},
      {"on-/off-delay, both times from blocks", 402, kNewer,
       [](CBlockObj* b) {
         UseRef(b, 0, 9005);
         UseRef(b, 1, 9006);
       },
       0x30},
      {"max/min, a block named without its flag", 821, kNewer,
       [](CBlockObj* b) { b->m_pRef[0] = const_cast<CBlockObj*>(Ref(9005)); }, 0x20},
      {"MEM, flag without a block", 847, kNewer, [](CBlockObj* b) { b->m_bUseRef[0] = 1; }, 0},
      {"MEM from B5", 847, kNewer, [](CBlockObj* b) { UseRef(b, 0, 9005); }, 0x20},
      {"pulse train, its pulse width from B5 (the stepper group's second bit)", 851, kNewer,
       [](CBlockObj* b) { UseRef(b, 1, 9005); }, 0x20},
      {"pulse train, reference 1 it has no field for", 851, kNewer, [](CBlockObj* b) { UseRef(b, 0, 9005); },
       0},
      {"NOT mask, a reference it has no field for", 840, kNewer, [](CBlockObj* b) { UseRef(b, 0, 9005); }, 0},
  };
  for (const Case& c : cases) {
    int cost = 0;
    // The byte list stays empty because CompileRecord never reads it. Capturing c by reference is
    // fine, as the setup runs only during this call.
    const std::vector<BYTE> j =
        CompileRecord({c.name, c.type, c.model, [&c](CBlockObj* b, Rig&) { c.setup(b); }, {}}, &cost);
    // Guards the index below: with fewer than two bytes, the test stops here instead of reading
    // past the end.
    ASSERT_GE(j.size(), 2u);
    // The mask drops the retentive bit 0x80 and the 0x40 bit, so that only the reference bits are
    // compared.
    EXPECT_EQ(j[1] & 0x3C, c.bits) << c.name;
  }
}

}  // namespace
