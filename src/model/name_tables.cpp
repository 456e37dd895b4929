/*
 * Supplies display names for block types and parameters from constant tables. The build functions
 * copy these tables into two global containers, and the block map depends on the interface
 * language at the moment it is built. Until a build has run, the containers are empty and the map
 * lookup finds nothing. The English lookup reads its constant table directly, so it needs no build
 * and ignores the language. After a language change the block map keeps its old names until it is
 * built again.
 */
#include "model/name_tables.h"

#include <iterator>
#include <utility>

#include "model/block_codes.h"
#include "platform/string_table.h"

// Shared by the whole program and filled only by BuildBlockTypeNames in this code; entries are
// overwritten in place, so a code that a later build skips keeps its earlier name.
BlockNameMap g_BlockTypeNames;
// The position in this array is the parameter's index, so it is usable only after
// BuildParameterNames has filled it.
CStringArray g_ParameterNames;

CString BlockTypeName(int type) {
  // A find is used instead of the subscript operator, which would add an empty entry for each
  // unknown type asked about.
  const auto it = g_BlockTypeNames.find(type);
  return it == g_BlockTypeNames.end() ? CString() : it->second;
}

namespace {

// The rows are not sorted by code, so lookups scan them and the order carries no meaning. Each
// code should stand here once: with a duplicate, EnglishBlockTypeName would return the first row
// while the map would end up with the last. A code that has a Chinese name still needs its row
// here, since the English interface and EnglishBlockTypeName read no other table.
constexpr std::pair<UINT, const char16_t*> kEnglishTypeNames[] = {
    {600, u"[Input]"},
    {601, u"[Cursor Key]"},
    {602, u"[Shift register bit]"},
    {605, u"[Output]"},
    {606, u"[Open connector]"},
    {607, u"[Flag]"},
    {608, u"[Analog input]"},
    {609, u"[Analog output]"},
    {610, u"[Analog flag]"},
    {604, u"[Status 1 (high)]"},
    {603, u"[Status 0 (low)]"},
    {611, u"[TD Function key]"},
    {300, u"[AND]"},
    {301, u"[AND(Edge)]"},
    {302, u"[NAND]"},
    {303, u"[NAND(Edge)]"},
    {304, u"[OR]"},
    {305, u"[NOR]"},
    {306, u"[XOR]"},
    {307, u"[NOT]"},
    {kTypeDPR, u"[On-Delay]"},
    {kTypeDDR, u"[Off-Delay]"},
    {kTypePLR, u"[Retentive On-Delay]"},
    {kTypeCPG, u"[Wiping relay(pulse output)]"},
    {kTypeMPLR, u"[On-/Off-Delay]"},
    {kTypeRPR, u"[Edge trigger wiping relay]"},
    {kTypeAPG, u"[Asynchronous Pulse Generator]"},
    {kTypeRG, u"[Random Generator]"},
    {kTypeSLS, u"[Stairway lighting switch]"},
    {kTypeMFS, u"[Multiple function switch]"},
    {kTypeWT, u"[Weekly Timer]"},
    {kTypeYT, u"[Yearly Timer]"},
    {kTypeAC, u"[Astronomical clock]"},
    {kTypeSW, u"[Stopwatch]"},
    {800, u"[Up/Down Counter]"},
    {801, u"[Hours Counter]"},
    {802, u"[Threshold Trigger]"},
    {803, u"[Analog Comparator]"},
    {804, u"[Analog threshold trigger]"},
    {805, u"[Analog Amplifier]"},
    {806, u"[Analog watchdog]"},
    {807, u"[Analog differential trigger]"},
    {808, u"[Latching Relay]"},
    {809, u"[Pulse Relay]"},
    {812, u"[Shift Register]"},
    {811, u"[SoftKey]"},
    {810, u"[Message texts]"},
    {813, u"[Modbus Read]"},
    {814, u"[Modbus Write]"},
    {823, u"[Mathematical instruction error detection]"},
    {815, u"[Mathematic instruction]"},
    {816, u"[Analog Multiplexer]"},
    {820, u"[Analog filter]"},
    {817, u"[Analog Ramp]"},
    {818, u"[PI controller]"},
    {819, u"[PWM]"},
    {821, u"[Max/Min]"},
    {822, u"[Average value]"},
    {824, u"[WiFi Digital Read]"},
    {825, u"[WiFi Digital Write]"},
    {826, u"[WiFi Analog Read]"},
    {827, u"[WiFi Analog Write]"},
    {830, u"[Boolean function]"},
    {831, u"[Trigger date time]"},
    {832, u"[Binary-Coded Decimal]"},
    {833, u"[Binary Code]"},
    {834, u"[Left Rotation]"},
    {835, u"[Right Rotation]"},
    {836, u"[Left Shift]"},
    {837, u"[Right Shift]"},
    {838, u"[AND MASK]"},
    {839, u"[OR MASK]"},
    {840, u"[NOT MASK]"},
    {841, u"[NAND MASK]"},
    {842, u"[NOR MASK]"},
    {843, u"[XOR MASK]"},
    {844, u"[Data array Max/Min/Avg]"},
    {845, u"[Data Max/Min/Avg]"},
    {846, u"[RAND]"},
    {860, u"[Odd Number]"},
    {861, u"[Even Number]"},
    {862, u"[Modulo]"},
    {863, u"[Remainder]"},
    {864, u"[Logarithm]"},
    {865, u"[Square root]"},
    {866, u"[Absolute value]"},
    {867, u"[GCD]"},
    {868, u"[LCM]"},
    {869, u"[2's n power]"},
    {870, u"[e's n power]"},
    {871, u"[Fixed-point arithmetic]"},
    {872, u"[Round-off]"},
    {873, u"[Sine function]"},
    {874, u"[Cosine function]"},
    {875, u"[Tangent function]"},
    {876, u"[Cotangent function]"},
    {877, u"[Secant function]"},
    {878, u"[Cosecant function]"},
    {879, u"[Quadratic equation]"},
    {847, u"[MEM]"},
    {848, u"[Encoder]"},
    {849, u"[Stepping Motor Control]"},
    {850, u"[Stepping Motor Control(Edge)]"},
    {851, u"[Pulse Train Output]"},
    {852, u"[Pulse Train Output(Edge)]"},
    {853, u"[Segment Display]"},
    {854, u"[Word to Bit]"},
    {855, u"[UDC Communication]"},
    {856, u"[CRC16]"},
    {911, u"[Data Log]"},
    {700, u"[Make contact]"},
    {701, u"[Break contact]"},
    {702, u"[Analog contact]"},
    {703, u"[Relay coil]"},
    {704, u"[Inverted output]"},
    {705, u"[Analog output]"},
};
// Stops the build when a row is added or lost without this count being changed too; it checks the
// number of rows, not their codes.
static_assert(std::size(kEnglishTypeNames) == 116);

// Kinds whose Chinese name is a string-table text: type code to string id.
constexpr std::pair<UINT, UINT> kChineseTypeNameIds[] = {
    {300, 1571},       {301, 1572},      {302, 1573},      {303, 1574},      {304, 1575},
    {305, 1576},       {306, 1577},      {307, 1578},      {kTypeDPR, 1579}, {kTypeDDR, 1580},
    {kTypeMPLR, 1581}, {kTypePLR, 1582}, {kTypeCPG, 1583}, {kTypeRPR, 1584}, {kTypeAPG, 1585},
    {kTypeRG, 1586},   {kTypeSLS, 1587}, {kTypeMFS, 1588}, {kTypeWT, 1589},  {kTypeYT, 1590},
    {kTypeAC, 1591},   {kTypeSW, 1592},  {600, 1593},      {611, 1594},      {602, 1595},
    {603, 1596},       {604, 1597},      {605, 1598},      {606, 1599},      {607, 1600},
    {608, 1601},       {609, 1602},      {610, 1603},      {800, 1610},      {801, 1611},
    {802, 1612},       {803, 1614},      {804, 1615},      {805, 1616},      {806, 1617},
    {807, 1618},       {808, 1626},      {809, 1627},      {810, 1628},      {812, 1629},
    {813, 1631},       {814, 1632},
};
// With these 47 codes, the Chinese build of an empty map ends with 114 entries: the 116 English
// kinds less 601 and 811.
static_assert(std::size(kChineseTypeNameIds) == 47);

// Kinds with a Chinese-interface name of their own that is not in the string table.
constexpr std::pair<UINT, const char16_t*> kChineseWifiNames[] = {
    {824, u"[WIFI Input]"},
    {825, u"[WIFI Output]"},
    {826, u"[WIFI Analog Input]"},
    {827, u"[WIFI Analog Output]"},
};

}  // namespace

CString EnglishBlockTypeName(int type) {
  // The table code is cast to int so that the comparison is signed; a negative type simply matches
  // no row and gives the empty name.
  for (const auto& [code, name] : kEnglishTypeNames)
    if (static_cast<int>(code) == type) return name;
  return {};
}

namespace {

// Tells the Chinese build which codes already have a string-table name, so that its English pass
// does not overwrite them. The scan runs once for nearly every English row, which is cheap at this
// table size.
bool InChineseTable(UINT code) {
  for (const auto& [c, id] : kChineseTypeNameIds) {
    if (c == code) return true;
  }
  return false;
}

// The order is the data: a name's place is the index that stored references use, so inserting or
// removing a line would rename every parameter after it. Texts repeat, as "Current Time" does at 0
// and 34 and "On Threshold" at 17 and 37, so an index cannot be found from its text. The empty
// strings hold their places for the same reason. The explicit size rejects a longer list, but a
// shorter one would compile and leave null pointers at the end.
const char16_t* const kParameterNames[kParameterNameCount] = {
    u"Current Time",
    u"Current Date",
    u"Message Enable Time",
    u"Message Enable Date",
    u"On-Delay",
    u"Off-Delay",
    u"On Time(TH)",
    u"Off Time(TL)",
    u"Interpulse Width",
    u"Pulse Width",
    u"Max. On Delay(TH)",
    u"Max. Off Delay(TL)",
    u"Pre-Warning time(T!)",
    u"Pre-Warning period(T!L)",
    u"Permanent Light(TL)",
    u"Weekday1",
    u"Counter",
    u"On Threshold",
    u"Off Threshold",
    u"Maintenance Interval(MI)",
    u"Time-to-go(MN)",
    u"Total Time(OT)",
    u"Frequency",
    u"Gate Time",
    u"On",
    u"Off",
    u"Gain",
    u"Offset",
    u"Ax,Amplified",
    u"Ay,Amplified",
    u"Ax(Amplified) - Ay(Amplified)",
    u"Differential",
    u"Aen(Comparison Value)",
    u"Status",
    u"Current Time",
    u"On Time",
    u"Off Time",
    u"On Threshold",
    u"Off Threshold",
    u"Interpulse Width(TL)",
    u"Pulse Width(TH)",
    u"Off Delay Time(T)",
    u"On Time1",
    u"Off Time1",
    u"Weekday2",
    u"On Time2",
    u"Off Time2",
    u"Weekday3",
    u"On Time3",
    u"Off Time3",
    u"Remaining Time",
    u"On Time (TH) Remaining",
    u"Off Time (TL) Remaining",
    u"Pulse width(TH) Remaining",
    u"Interpulse width Remaining",
    u"Pulse Remaining",
    u"Interpulse Remaining",
    u"Max. On Delay Remaining",
    u"Max. Off Delay Remaining",
    u"Off Delay(TL) Remaining",
    u"Pre-warning time Remaining",
    u"Pre-warn period Remaining",
    u"Off Delay Time Remaining",
    u"Permanent Light Remaining",
    u"Start Value",
    u"MI-hour:miniute",
    u"MN-hour:miniute",
    u"OT-hour:miniute",
    u"Threshold 1(+)",
    u"Threshold 2(-)",
    u"Aq amplified",
    u"V1",
    u"V2",
    u"V3",
    u"V4",
    u"Longitude",
    u"Latitude",
    u"Time Zone(E+;W-)",
    u"Sunrise Time",
    u"Sunset Time",
    u"Time Base",
    u"Current time",
    u"Lap Time",
    u"Output Time",
    u"V1(S1=0;S2=0)",
    u"V2(S1=0;S2=1)",
    u"V3(S1=1;S2=0)",
    u"V4(S1=1;S2=1)",
    u"Number of samples",
    u"Ax",
    u"Ay",
    u"Sampling time",
    u"Number of samples",
    u"Ax",
    u"Aq",
    u"Mode",
    u"Minimum value",
    u"Maximum value",
    u"Aq",
    u"Referenced mathematic instruction block",
    u"Overflow",
    u"Zero division",
    u"Current level",
    u"Level1(L1)",
    u"Level2(L2)",
    u"Largest output value",
    u"Start/Stop offset",
    u"Speed of change",
    u"Smallest process value",
    u"Largest process value",
    u"Set value(SP)",
    u"Controller amplification(KC)",
    u"Intergration time(TI)",
    u"Manual output(Mq)",
    u"Aq",
    u"PV,amplified",
    u"Periodic time",
    u"Ax,amplified(current period)",
    u"NbR",
    u"NbS",
    u"MASK",
    u"Number",
    u"Base",
    u"Amplified",
    u"Nb,Bit Position",
    u"Current Value",
    u"Speed",
    u"Steps",
    u"Cycle",
    u"CRC",
    u"Source",
    u"",
    u"",
    u"",
    u"",
    u"",
    u"",
    u"",
    u"Pulse Width",
    u"Number",
    u"Start Value",
    u"On Threshold",
    u"Off Threshold",
    u"Number",
    u"Counter",
};

}  // namespace

void BuildBlockTypeNames() {
  // Any value other than 1 selects English, where one pass over the table is enough.
  if (g_LanguageIsChinese != 1) {
    for (const auto& [code, name] : kEnglishTypeNames) g_BlockTypeNames[code] = name;
    return;
  }
  // The string table holds the bare text, so the brackets are added here together with a leading
  // space: code 600 becomes " [", string 1593 and "]". The English names have no such space, so
  // the two forms do not compare equal.
  for (const auto& [code, id] : kChineseTypeNameIds) g_BlockTypeNames[code] = u" [" + LoadString(id) + u"]";
  for (const auto& [code, name] : kEnglishTypeNames) {
    // The English names fill in only what the first pass left open. Codes 601 and 811 are passed
    // over without being erased, so they stay absent from a new map but survive from an earlier
    // English build.
    if (code == 601 || code == 811 || InChineseTable(code)) continue;
    g_BlockTypeNames[code] = name;
  }
  // This pass must come last, because the English pass has just stored its own WiFi names: 824
  // goes from "[WiFi Digital Read]" to "[WIFI Input]".
  for (const auto& [code, name] : kChineseWifiNames) g_BlockTypeNames[code] = name;
}

void BuildParameterNames() {
  // Assigning replaces the whole array, so repeated calls leave the same 145 entries instead of
  // appending, and references to earlier elements become invalid.
  g_ParameterNames.assign(std::begin(kParameterNames), std::end(kParameterNames));
}
