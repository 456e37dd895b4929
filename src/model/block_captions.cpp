/*
 * Copies a constant table of type codes and bracketed captions into a global map that block lists
 * search by code. The copy is made during static initialisation and again at each
 * BuildBlockCaptionMap call, which replaces the whole map. Lookups take the map as an argument and
 * never change it, so a code without a caption stays absent.
 */
#include "model/block_captions.h"

#include <utility>

#include "model/block_codes.h"

namespace {

// Row order doesn't matter, because the rows end up in a map sorted by code: 815 stands before 803
// here. If two rows shared a code, the later caption would win.
constexpr std::pair<UINT, const char16_t*> kCaptions[] = {
    {810, u"[Message texts]"},
    {kTypeDPR, u"[On Delay]"},
    {kTypeDDR, u"[Off Delay]"},
    {kTypeMPLR, u"[On/Off Delay]"},
    {kTypePLR, u"[Retentive On-Delay]"},
    {kTypeCPG, u"[Wiping Relay(Pulse Output)]"},
    {kTypeRPR, u"[Edge Trigger Wiping Relay]"},
    {kTypeAPG, u"[Asynchronous Pulse Generator]"},
    {kTypeRG, u"[Random Generator]"},
    {kTypeSLS, u"[Stairway lighting switch]"},
    {kTypeMFS, u"[Multiple function switch]"},
    {kTypeWT, u"[Weekly Timer]"},
    {kTypeYT, u"[Yearly Timer]"},
    {kTypeAC, u"[Astronomical clock]"},
    {kTypeSW, u"[Stopwatch]"},
    {800, u"[Up/Down Counter]"},
    {801, u"[Hour Counter]"},
    {802, u"[Threshold trigger]"},
    {815, u"[Mathematic instruction]"},
    {803, u"[Analog Comparator]"},
    {804, u"[Analog Threshold Trigger]"},
    {805, u"[Analog Amplifier]"},
    {806, u"[Analog Watchdog]"},
    {807, u"[Analog Differential trigger]"},
    {816, u"[Analog MUX]"},
    {817, u"[Analog Ramp]"},
    {818, u"[PI controller]"},
    {819, u"[PWM]"},
    {820, u"[Analog filter]"},
    {821, u"[Max/Min]"},
    {822, u"[Average value]"},
    {823, u"[Mathematic instruction error detection]"},
    {832, u"[BCD]"},
    {833, u"[BIN]"},
    {834, u"[ROL]"},
    {835, u"[ROR]"},
    {836, u"[SHL]"},
    {837, u"[SHR]"},
    {838, u"[AND MASK]"},
    {839, u"[OR MASK]"},
    {840, u"[NOT MASK]"},
    {841, u"[NAND MASK]"},
    {842, u"[NOR MASK]"},
    {843, u"[XOR MASK]"},
    {844, u"[Array Max/Min/Avg]"},
    {845, u"[Data Max/Min/Avg]"},
    {846, u"[RAND]"},
    {848, u"[Encoder]"},
    {849, u"[Stepping Motor Control]"},
    {850, u"[Stepping Motor Control(Edge)]"},
    {851, u"[Pulse Train Output]"},
    {852, u"[Pulse Train Output(Edge)]"},
    {853, u"[Segment Display]"},
    {854, u"[Word to Bit]"},
    {855, u"[UDC Communication]"},
    {856, u"[CRC16]"},
    {860, u"[Odd Number]"},
    {861, u"[Even Number]"},
    {862, u"[Modulo]"},
    {863, u"[Remainder]"},
    {864, u"[Logarithm]"},
    {865, u"[Square Root]"},
    {866, u"[Absolute Value]"},
    {867, u"[GCD]"},
    {868, u"[LCM]"},
    {869, u"[2's nth power]"},
    {870, u"[e's nth power]"},
    {871, u"[Fixed-point arithmetic]"},
    {872, u"[Round-off]"},
    {873, u"[Sine function]"},
    {874, u"[Cosine function]"},
    {875, u"[Tangent function]"},
    {876, u"[Cotangent function]"},
    {877, u"[Secant function]"},
    {878, u"[Cosecant function]"},
    {847, u"[MEM]"},
    {879, u"[Quadratic equation]"},
};
// This counts rows, not distinct codes, so a repeated code would pass while the map came out one
// entry short.
static_assert(std::size(kCaptions) == 77);

// Reads only the constexpr table, which exists before any dynamic initialiser runs, so the global
// below can safely be filled from it at start-up.
BlockNameMap CaptionMap() {
  BlockNameMap map;
  for (const auto& [code, caption] : kCaptions) map[code] = caption;
  return map;
}

}  // namespace

// Built from the start: what lists a block by its caption (a page's list, a data log item,
// an upload's) reads the same texts in every program, whatever ran first.
BlockNameMap g_BlockCaptionMap = CaptionMap();

// Assigning a new map drops entries added since the last build and invalidates iterators and
// references into the old one.
void BuildBlockCaptionMap() {
  g_BlockCaptionMap = CaptionMap();
}

// Uses find rather than indexing, so a miss adds no entry: in the caption map 815 gives its
// caption and 808 an empty text.
CString LookupBlockName(const BlockNameMap& map, UINT code) {
  auto it = map.find(code);
  return it == map.end() ? CString() : it->second;
}
