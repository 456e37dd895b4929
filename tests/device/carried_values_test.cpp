// Every value the program image carries, across the whole int range: PC->Device
// refuses it before anything is sent, naming the field and the value, or it is
// compiled, decoded and comes back equal. A value within what the field means
// (the ranges below are the editors' and the device's meaning of each field,
// written here, not taken from the encoders) is never refused.
//
// The table holds every field of every block kind that changes the image: a
// field found to change the image but missing from the table fails the test.
#include "image/carried_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "blocks/analog_blocks.h"
#include "blocks/comm_blocks.h"
#include "blocks/operand_blocks.h"
#include "blocks/time_blocks.h"
#include "device/download_prep.h"
#include "image/download_image.h"
#include "image/image_decoder.h"
#include "model/block_codes.h"
#include "model/zarad_doc.h"
#include "msgtext/msg_param_table.h"
#include "msgtext/msg_text_rules.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/param_display_width.h"
#include "msgtext/widget.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"
#include "support/block_settings.h"
#include "support/diagram_builder.h"
#include "support/open_sheets.h"
#include "support/page_walk.h"
#include "support/shown_back.h"

namespace {

constexpr WORD kOlder = 0x2188;
constexpr WORD kNewer = 0x5188;

SYSTEMTIME Stamp() {
  SYSTEMTIME t{};
  t.wYear = 2025, t.wMonth = 1, t.wDay = 15, t.wHour = 8, t.wMinute = 30;
  return t;
}

// How a decoded value is compared with the one sent.
enum class Compare {
  kExact,
  kFlag,        // set or clear
  kHundredths,  // a real of two decimals
};

// ---- Where a field lives ----------------------------------------------------------------

// One field of a block: whether the block has it, and its value.
struct Access {
  std::function<double*(CBlockObj&)> real;  // a real field, or
  std::function<int*(CBlockObj&)> word;     // an int field
};

template <class T, class F>
Access Own(F T::*field) {
  Access a;
  if constexpr (std::is_same_v<F, double>) {
    a.real = [field](CBlockObj& b) -> double* {
      auto* t = dynamic_cast<T*>(&b);
      return t ? &(t->*field) : nullptr;
    };
  } else {
    a.word = [field](CBlockObj& b) -> int* {
      auto* t = dynamic_cast<T*>(&b);
      return t ? &(t->*field) : nullptr;
    };
  }
  return a;
}

// The generic words: P0 .. P12 and X1 .. X15.
std::map<std::string, Access> BlockFields() {
  std::map<std::string, Access> out;
  int CBlockObj::*const p[] = {&CBlockObj::m_nParam1,  &CBlockObj::m_nParam2,  &CBlockObj::m_nParam3,
                               &CBlockObj::m_nParam4,  &CBlockObj::m_nParam5,  &CBlockObj::m_nParam6,
                               &CBlockObj::m_nParam7,  &CBlockObj::m_nParam8,  &CBlockObj::m_nParam9,
                               &CBlockObj::m_nParam10, &CBlockObj::m_nParam11, &CBlockObj::m_nParam12,
                               &CBlockObj::m_nParam13};
  for (int k = 0; k < 13; ++k) out["P" + std::to_string(k)] = Own(p[k]);
  int CBlockObj::*const x[] = {&CBlockObj::m_nParam14, &CBlockObj::m_nParam15, &CBlockObj::m_nParam16,
                               &CBlockObj::m_nParam17, &CBlockObj::m_nParam18, &CBlockObj::m_nParam19,
                               &CBlockObj::m_nParam20, &CBlockObj::m_nParam21, &CBlockObj::m_nParam22,
                               &CBlockObj::m_nParam23, &CBlockObj::m_nParam24, &CBlockObj::m_nParam25,
                               &CBlockObj::m_nParam26, &CBlockObj::m_nParam27, &CBlockObj::m_nParam28};
  for (int k = 0; k < 15; ++k) out["X" + std::to_string(k + 1)] = Own(x[k]);
  out["Amplification"] = Own(&CBlockObj::m_dParam);
  out["Sensor"] = Own(&CBlockAnalog::m_nSensor);
  out["RangeMin"] = Own(&CBlockAnalog::m_nRangeMin);
  out["RangeMax"] = Own(&CBlockAnalog::m_nRangeMax);
  out["Gain"] = Own(&CBlockAnalog::m_dGain);
  out["Offset"] = Own(&CBlockAnalog::m_nOffset);
  out["Threshold1"] = Own(&CBlockAnalog::m_nThreshold1);
  out["Threshold2"] = Own(&CBlockAnalog::m_nThreshold2);
  out["Point"] = Own(&CBlockAnalog::m_nPoint);
  out["Option1"] = Own(&CBlockAnalog::m_nOption1);
  out["Option2"] = Own(&CBlockAnalog::m_nOption2);
  out["Option3"] = Own(&CBlockAnalog::m_nOption3);
  out["Option4"] = Own(&CBlockAnalog::m_nOption4);
  out["Kc"] = Own(&CBlockAnalog::m_dKc);
  out["TiMinutes"] = Own(&CBlockAnalog::m_nTiMinutes);
  out["TiSeconds"] = Own(&CBlockAnalog::m_nTiSeconds);
  out["Select"] = Own(&CBlockAnalog::m_nSelect);
  out["WifiSource"] = Own(&CBlockWIFI::m_nWifiSource);
  out["WifiId"] = Own(&CBlockWIFI::m_nWifiId);
  out["WifiBlockType"] = Own(&CBlockWIFI::m_nWifiBlockType);
  out["WifiBlockNumber"] = Own(&CBlockWIFI::m_nWifiBlockNumber);
  out["Port"] = Own(&CBlockMR::m_nPort);
  out["DataType"] = Own(&CBlockMR::m_nDataType);
  // A cam's times (a time switched on), its switches and one of its days.
  const auto cam = [](int c, int which) {
    Access a;
    a.word = [c, which](CBlockObj& b) -> int* {
      auto* t = dynamic_cast<CBlockTime*>(&b);
      if (t == nullptr) return nullptr;
      switch (which) {
        case 0:
          t->m_bCamOnUnset[c] = 0;
          return &t->m_nCamOn[c][0];
        case 1:
          t->m_bCamOnUnset[c] = 0;
          return &t->m_nCamOn[c][1];
        case 2:
          t->m_bCamOffUnset[c] = 0;
          return &t->m_nCamOff[c][0];
        case 3:
          t->m_bCamOffUnset[c] = 0;
          return &t->m_nCamOff[c][1];
        case 4:
          return &t->m_bCamOnUnset[c];
        case 5:
          return &t->m_bCamOffUnset[c];
        default:
          return &t->m_nCamDays[c][2];
      }
    };
    return a;
  };
  static const char* const kCamFields[] = {"OnHour", "OnMinute", "OffHour", "OffMinute",
                                           "OnOff",  "OffOff",   "Day"};
  for (int c = 0; c < CBlockTime::kCams; ++c)
    for (int w = 0; w < 7; ++w) out["Cam" + std::to_string(c + 1) + kCamFields[w]] = cam(c, w);
  // The priority of a message text to acknowledge (they share a byte).
  out["PriorityAcknowledged"].word = [](CBlockObj& b) -> int* {
    auto* t = dynamic_cast<CBlockMSGTEXT*>(&b);
    if (t == nullptr) return nullptr;
    t->SetAcknowledge(1);
    return &t->m_nParam17;
  };
  // The message text's settings 1 .. 12.
  for (int k = 1; k <= 12; ++k) {
    Access a;
    a.word = [k](CBlockObj& b) -> int* {
      auto* t = dynamic_cast<CBlockMSGTEXT*>(&b);
      return t ? t->Setting(k) : nullptr;
    };
    out["Setting" + std::to_string(k)] = a;
  }
  return out;
}

// ---- What each field means --------------------------------------------------------------

enum Series { kBothSeries, kOlderOnly, kNewerOnly };

struct Row {
  std::vector<int> types;
  Series series;
  std::string field;
  long long low;  // what the field means: every value in low..high goes and comes back
  long long high;
  Compare compare;
  std::string named;  // what the refusal calls the field
};

std::vector<int> Range(int first, int last) {
  std::vector<int> out;
  for (int t = first; t <= last; ++t) out.push_back(t);
  return out;
}
std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<Row> Table() {
  const std::vector<int> timers = Range(400, 409);
  const std::vector<int> secondTime = {402, 405, 406, 407, 408, 409};
  const std::vector<int> firstTime = {400, 401, 402, 403, 404, 405, 406, 407, 409};
  // (A message text's word 0 is its acknowledge latch of the simulation, no retentivity.)
  const std::vector<int> groupB =
      Join(Join(Join(Range(400, 413), Join(Range(800, 809), {811, 812})), Range(815, 823)),
           Join(Range(830, 856), Range(860, 879)));
  const Compare exact = Compare::kExact;
  const Compare flag = Compare::kFlag;
  const Compare real = Compare::kHundredths;
  // The data log's protection, the message text's own values first.
  std::vector<Row> rows = {
      {{kTypeDataLog}, kNewerOnly, "P1", 0, 1, flag, "Protection Active"},
      // Message text: its priority slot (-1: none given) and acknowledgement, and
      // on the newer series the sets' switches and tickers.
      {{810}, kBothSeries, "X4", -1, 15, exact, "Priority"},
      {{810}, kBothSeries, "X5", 0, 1, flag, ""},
      {{810}, kBothSeries, "PriorityAcknowledged", 0, 15, exact, "Priority (Acknowledge Message)"},
  };
  // The message text's settings: sets enabled, tickers by character or line, lines ticking.
  for (int k = 1; k <= 12; ++k)
    rows.push_back({{810},
                    kNewerOnly,
                    "Setting" + std::to_string(k),
                    0,
                    1,
                    exact,
                    k <= 2   ? "Enable"
                    : k <= 4 ? "Ticker setting"
                             : "Line"});
  const std::vector<Row> blocks = {
      // The flag byte: retentive, protection (a flag each).
      {groupB, kBothSeries, "P0", 0, 1, flag, ""},
      {groupB, kBothSeries, "P1", 0, 1, flag, ""},
      {{810}, kBothSeries, "P1", 0, 1, flag, ""},
      // Time functions: the times' high and low parts in their base (seconds and
      // hundredths, the base they are made with), up to 99 each; bases 0..2.
      {firstTime, kBothSeries, "P9", 0, 99, exact, "(seconds)"},
      {firstTime, kBothSeries, "P8", 0, 99, exact, "(hundredths of a second)"},
      {firstTime, kBothSeries, "P10", 0, 2, exact, "(time base)"},
      {secondTime, kBothSeries, "X2", 0, 99, exact, "(seconds)"},
      {secondTime, kBothSeries, "X1", 0, 99, exact, "(hundredths of a second)"},
      {secondTime, kBothSeries, "X3", 0, 2, exact, "(time base)"},
      {{408, 409}, kBothSeries, "X7", 0, 99, exact, "(seconds)"},
      {{408, 409}, kBothSeries, "X6", 0, 99, exact, "(hundredths of a second)"},
      {{408, 409}, kBothSeries, "X9", 0, 99, exact, "(seconds)"},
      {{408, 409}, kBothSeries, "X8", 0, 99, exact, "(hundredths of a second)"},
      {{405}, kBothSeries, "X4", 0, 8, exact, "Number of pulse cycle"},  // 1 to 9 cycles
      // Weekly timer: each cam's times of day, its switches and days.
      {{410}, kNewerOnly, "P3", 0, 1, flag, "Pulse Output"},
      // Yearly timer: days, months, years and the monthly, pulse and yearly switches.
      {{411}, kBothSeries, "P8", 1, 31, exact, "On Time (day)"},
      {{411}, kBothSeries, "P9", 1, 12, exact, "On Time (month)"},
      {{411}, kBothSeries, "X1", 1, 31, exact, "Off Time (day)"},
      {{411}, kBothSeries, "X2", 1, 12, exact, "Off Time (month)"},
      {{411}, kBothSeries, "P2", 0, 1, flag, ""},
      {{411}, kNewerOnly, "P3", 0, 1, flag, ""},
      {{411}, kNewerOnly, "P4", 0, 1, flag, ""},
      {{411}, kNewerOnly, "P6", 2000, 2099, exact, "On Year"},
      {{411}, kNewerOnly, "P5", 2000, 2099, exact, "Off Year"},
      // Astronomical clock: longitude and latitude, hemispheres, time zone (25 zones).
      {{412}, kNewerOnly, "X2", 0, 180, exact, "Longitude (degrees)"},
      {{412}, kNewerOnly, "X7", 0, 59, exact, "Longitude (minutes)"},
      {{412}, kNewerOnly, "X9", 0, 59, exact, "Longitude (seconds)"},
      {{412}, kNewerOnly, "P9", 0, 1, exact, ": Longitude is"},
      {{412}, kNewerOnly, "X1", 0, 90, exact, "Latitude (degrees)"},
      {{412}, kNewerOnly, "X6", 0, 59, exact, "Latitude (minutes)"},
      {{412}, kNewerOnly, "X8", 0, 59, exact, "Latitude (seconds)"},
      {{412}, kNewerOnly, "P8", 0, 1, exact, ": Latitude is"},
      {{412}, kNewerOnly, "X3", 0, 24, exact, "Time Zone"},
      // Stopwatch: its time base.
      {{413}, kNewerOnly, "P10", 0, 3, exact, "Time Base"},
      // Up/down counter: thresholds and start value, 0 to 999999.
      {{800}, kBothSeries, "P9", 0, 999999, exact, "On Threshold"},
      {{800}, kBothSeries, "X2", 0, 999999, exact, "Off Threshold"},
      {{800}, kNewerOnly, "P7", 0, 999999, exact, "Start Value"},
      // Hours counter: maintenance interval (hours, minutes), total time, the output switch.
      {{801}, kBothSeries, "P9", 0, 9999, exact, "(hours)"},
      {{801}, kNewerOnly, "P8", 0, 59, exact, "(minutes)"},
      {{801}, kBothSeries, "X2", 0, 99999, exact, "(hours)"},
      {{801}, kNewerOnly, "X1", 0, 59, exact, "(minutes)"},
      {{801}, kBothSeries, "X5", 0, 1, flag, "Output is not 0"},
      // Threshold trigger: thresholds to 9999, gate time of seconds and hundredths to 99.
      {{802}, kBothSeries, "P9", 0, 9999, exact, ": On is"},
      {{802}, kBothSeries, "P8", 0, 9999, exact, ": Off is"},
      {{802}, kBothSeries, "X2", 0, 99, exact, "Time Parameter (seconds)"},
      {{802}, kBothSeries, "X1", 0, 99, exact, "Time Parameter (hundredths of a second)"},
      // Analog comparators, amplifier, watchdog: levels and offset in -32767..32767,
      // decimals 0..3, gains -10.00..10.00.
      {{803, 804, 807}, kBothSeries, "Threshold1", -32767, 32767, exact, "On"},
      {{803, 804}, kBothSeries, "Threshold2", -32767, 32767, exact, "Off"},
      {{807}, kBothSeries, "Threshold2", -32767, 32767, exact, "Differential"},
      {{806}, kNewerOnly, "Threshold1", -32767, 32767, exact, "Threshold 1(upper: +)"},
      {{806}, kBothSeries, "Threshold2", -32767, 32767, exact, "Threshold 2(lower: -)|Threshold(difference)"},
      {Range(803, 807), kBothSeries, "Offset", -32767, 32767, exact, "Offset"},
      {Range(803, 807), kBothSeries, "Point", 0, 3, exact, "Decimals in the Message text"},
      {Range(803, 807), kBothSeries, "Gain", -1000, 1000, real, "Gain"},
      // Relays: the pulse relay's priority, the shift register's bit and register.
      {{809}, kBothSeries, "X12", 0, 1, flag, ""},
      {{812}, kBothSeries, "X10", 0, 15, exact, "Shift register bit"},
      {{812}, kNewerOnly, "X11", 0, 3, exact, "Shift register index"},
      // Modbus: the port (0..2) and, newer, the cycle time to 9999.
      {{813, 814}, kBothSeries, "Port", 0, 2, exact, "Port(Master)"},
      {{813, 814}, kNewerOnly, "P10", 0, 9999, exact, ": Cycle is"},
      // Mathematical instruction and analog MUX: values, operators, priorities.
      {{815, 816}, kNewerOnly, "P9", -32768, 32767, exact, "V1"},
      {{815, 816}, kNewerOnly, "X2", -32768, 32767, exact, "V2"},
      {{815, 816}, kNewerOnly, "X7", -32768, 32767, exact, "V3"},
      {{815, 816}, kNewerOnly, "X9", -32768, 32767, exact, "V4"},
      {{815, 816}, kNewerOnly, "Point", 0, 3, exact, "Decimals in the Message text"},
      {{815}, kNewerOnly, "P8", 0, 3, exact, "Operator 1"},
      {{815}, kNewerOnly, "X1", 0, 3, exact, "Operator 2"},
      {{815}, kNewerOnly, "X6", 0, 3, exact, "Operator 3"},
      {{815}, kNewerOnly, "P10", 0, 3, exact, "Priority 1"},
      {{815}, kNewerOnly, "X3", 0, 3, exact, "Priority 2"},
      {{815}, kNewerOnly, "X8", 0, 3, exact, "Priority 3"},
      {{815}, kNewerOnly, "X12", 0, 3, exact, "When En=\"0\", output is"},
      // Analog ramp: levels, speed, largest output, start/stop offset.
      {{817}, kNewerOnly, "Threshold1", -20000, 20000, exact, "Level1"},
      {{817}, kNewerOnly, "Threshold2", -20000, 20000, exact, "Level2"},
      {{817}, kNewerOnly, "P9", 1, 10000, exact, "Speed of change"},
      {{817}, kNewerOnly, "X2", -10000, 20000, exact, "Largest output value"},
      {{817}, kNewerOnly, "X7", 0, 20000, exact, "Start/Stop offset"},
      {{817, 818, 819}, kNewerOnly, "Offset", -32767, 32767, exact, "Offset"},
      {{817, 818, 819}, kNewerOnly, "Point", 0, 3, exact, "Decimals in the Message text"},
      {{817, 818, 819}, kNewerOnly, "Gain", -1000, 1000, real, "Gain"},
      // PI controller: set value, manual output, process range, Kc 0..100, Ti, sign, set.
      {{818}, kNewerOnly, "Threshold1", -20000, 20000, exact, "Set value"},
      {{818}, kNewerOnly, "Threshold2", 0, 20000, exact, "Manual output"},
      {{818}, kNewerOnly, "RangeMin", -20000, 20000, exact, ": Minimum is"},
      {{818}, kNewerOnly, "RangeMax", -20000, 20000, exact, ": Maximum is"},
      {{818}, kNewerOnly, "Kc", 0, 10000, real, "Controller amplification"},
      {{818}, kNewerOnly, "TiMinutes", 0, 99, exact, "(minutes)"},
      {{818}, kNewerOnly, "TiSeconds", 0, 59, exact, "(seconds)"},
      {{818}, kNewerOnly, "Select", 0, 1, flag, ""},
      {{818}, kNewerOnly, "Option3", 0, 9, exact, "Parameter set"},
      // PWM: its period (99 seconds and hundredths), levels, sensor and output.
      {{819}, kNewerOnly, "P9", 0, 99, exact, "(seconds)"},
      {{819}, kNewerOnly, "P8", 0, 99, exact, "(hundredths of a second)"},
      {{819}, kNewerOnly, "P10", 0, 2, exact, "(time base)"},
      {{819}, kNewerOnly, "Threshold1", -20000, 20000, exact, "Range Min"},
      {{819}, kNewerOnly, "Threshold2", -20000, 20000, exact, "Range Max"},
      {{819}, kNewerOnly, "Sensor", 0, 4, exact, "Sensor"},
      {{819}, kNewerOnly, "Select", 0, 4, exact, "High Speed Out"},
      // Analog filter, max/min, average, math error.
      {{820}, kNewerOnly, "P10", 0, 7, exact, "Number of samples"},
      {{821}, kNewerOnly, "P9", 0, 3, exact, "Mode"},
      {{821}, kNewerOnly, "X5", 0, 1, flag, "When Enable=0,reset Max/Min"},
      {{822}, kNewerOnly, "P9", 0, 99, exact, "Sampling time"},
      {{822}, kNewerOnly, "P10", 0, 4, exact, "(time base)"},
      {{822}, kNewerOnly, "P8", 1, 10000, exact, "Number of samples"},
      {{823}, kNewerOnly, "P8", 0, 2, exact, "Error to be detected"},
      {{823}, kNewerOnly, "X5", 0, 1, flag, "Automatically reset"},
      // Data and math functions: their constants.
      {{830}, kNewerOnly, "X11", 0, 0xFFFF, exact, "Output Set"},
      {Join(Join(Range(834, 839), Range(841, 846)), {854}), kNewerOnly, "P9", 0, 0xFFFF, exact,
       "Number of bit(s)|Mask|Mode|Base|Bit Position"},
      {{844, 856}, kNewerOnly, "P8", 0, 2, exact, "Data Address"},
      {{844, 856}, kNewerOnly, "X1", 0, 511, exact, "Data Address"},
      {{844, 856}, kNewerOnly, "X2", 0, 0xFFFF, exact, "Count"},
      {{856}, kNewerOnly, "P9", 0, 0xFFFF, exact, ": Type is"},
      {{848}, kNewerOnly, "P7", INT_MIN, INT_MAX, exact, ""},
      {{848}, kNewerOnly, "P9", INT_MIN, INT_MAX, exact, ""},
      {{848}, kNewerOnly, "X2", INT_MIN, INT_MAX, exact, ""},
      {{848}, kNewerOnly, "X7", 0, 2, exact, "Source"},
      {Range(849, 852), kNewerOnly, "P8", 0, 0xFFFF, exact, ": Pin is"},
      {{849, 850}, kNewerOnly, "P9", 0, 0xFFFF, exact, ": Mode is"},
      {Range(849, 852), kNewerOnly, "X2", INT_MIN, INT_MAX, exact, ""},
      {{850, 852}, kNewerOnly, "X7", INT_MIN, INT_MAX, exact, ""},
      // Modulo and Remainder: a base of either sign (their page takes -32767..32767).
      {{862, 863}, kNewerOnly, "P9", -32768, 32767, exact, ": Base is"},
      {{864, 871, 872}, kNewerOnly, "P10", 0, 9999, exact, ": Base is"},
      {Join({864, 865, 869, 870}, Range(873, 879)), kNewerOnly, "Amplification", -2000000000, 2000000000,
       real, "Amplification"},
      {{879}, kNewerOnly, "P9", -32767, 32767, exact, ": A is"},
      {{879}, kNewerOnly, "X2", -32767, 32767, exact, ": B is"},
      {{879}, kNewerOnly, "X7", -32767, 32767, exact, ": C is"},
      {{879}, kNewerOnly, "P10", 0, 3, exact, ": Dir is"},
      // UDC: port, cycle, operands, counts, frame options and characters.
      {{855}, kNewerOnly, "X3", 0, 2, exact, "ComPort"},
      {{855}, kNewerOnly, "P10", 0, 9999, exact, ": Cycle is"},
      {{855}, kNewerOnly, "X6", 0, 2, exact, "Data Address (Transmit)"},
      {{855}, kNewerOnly, "P5", 0, 511, exact, "Data Address (Transmit)"},
      {{855}, kNewerOnly, "P6", 0, 511, exact, "Data Address (Receive)"},
      {{855}, kNewerOnly, "X9", 1, 127, exact, "Count (Transmit)"},
      {{855}, kNewerOnly, "X8", 1, 127, exact, "Count (Receive)"},
      {{855}, kNewerOnly, "P4", 0, 1, exact, "Start-Char (Transmit)"},
      {{855}, kNewerOnly, "P2", 0, 1, exact, "End-Char (Transmit)"},
      {{855}, kNewerOnly, "X5", 0, 1, exact, "Start-Char (Receive)"},
      {{855}, kNewerOnly, "P3", 0, 1, exact, "End-Char (Receive)"},
      {{855}, kNewerOnly, "P9", 0, 255, exact, "Start-Char (Transmit)"},
      {{855}, kNewerOnly, "X2", 0, 255, exact, "End-Char (Transmit)"},
      {{855}, kNewerOnly, "P8", 0, 255, exact, "Start-Char (Receive)"},
      {{855}, kNewerOnly, "X1", 0, 255, exact, "End-Char (Receive)"},
      // WiFi: the source (station, memory, diagnostic), the point.
      {Range(824, 827), kNewerOnly, "WifiSource", 0, 2, exact, "Read value from|Write value to"},
      {Range(824, 827), kNewerOnly, "WifiId", 0, 6, exact, "WiFi ID"},
      {Range(824, 827), kNewerOnly, "WifiBlockType", 0, 1, exact, "Block Type"},
      {Range(824, 827), kNewerOnly, "WifiBlockNumber", 0, 63, exact, "Block Number"},
  };
  rows.insert(rows.end(), blocks.begin(), blocks.end());
  // The weekly timer's cams: times of day, each switched on or off, days.
  for (int c = 1; c <= CBlockTime::kCams; ++c) {
    const std::string cam = "Cam" + std::to_string(c);
    for (const char* on : {"On", "Off"}) {
      rows.push_back({{410}, kBothSeries, cam + on + "Hour", 0, 23, exact, "(hours)"});
      rows.push_back({{410}, kBothSeries, cam + on + "Minute", 0, 59, exact, "(minutes)"});
      rows.push_back({{410}, kBothSeries, cam + on + "Off", 0, 1, flag, ""});
    }
    rows.push_back({{410}, kBothSeries, cam + "Day", 0, 1, flag, ""});
  }
  return rows;
}

// ---- The documents ------------------------------------------------------------------

// A diagram of the model with one block of the type, its inputs fed and its output
// read, as a user draws it.
struct OneBlock {
  explicit OneBlock(WORD model, int type) : d(kDocFbd, model) {
    block = d.Add(type);
    FeedInputs(d, block);
    if (block->m_nOutputs > 0 && block->m_nPinType[kFirstOutputPin] != PIN_NONE)
      CDiagramBuilder::Wire(
          block, d.Add(block->m_nPinType[kFirstOutputPin] == PIN_ANALOG ? kTypeAnalogOutput : kTypeOutput),
          0);
    if (type == kTypeDataLog) d.AddInputGateOutput();
    // The view gives a message text the first free priority slot.
    if (auto* text = dynamic_cast<CBlockMSGTEXT*>(block)) text->SetPriority(0);
  }
  CDiagramBuilder d;
  CBlockObj* block = nullptr;
};

const CBlockObj* FirstOfType(const CZaradDoc& doc, int type) {
  for (const CBlockObj* b : doc.m_blocks)
    if (b->m_nType == type) return b;
  return nullptr;
}

// What PC->Device does with a document: refuses it (its messages), or the image it sends.
struct Sent {
  bool refused = false;
  std::vector<std::string> said;
  DownloadImage image;
};
Sent Send(CZaradDoc& doc) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  Sent s;
  s.refused = !CheckDocumentForDownload(doc);
  if (!s.refused && !PrepareDownload(doc, &s.image, Stamp())) {
    ADD_FAILURE() << "refused by the compile after the checks passed";
    s.refused = true;
  }
  for (const CString& t : sink.texts()) s.said.push_back(t.ToUtf8());
  return s;
}

// The document an upload of the image gives.
std::unique_ptr<CZaradDoc> Upload(const DownloadImage& image, WORD model) {
  auto back = std::make_unique<CZaradDoc>(NewDocumentSettings{kDocFbd, model});
  CString error;
  EXPECT_TRUE(DecodeProgramImage(image.image, model, *back, error)) << error.ToUtf8();
  return back;
}

// The values every field is tried with: its edges and the first past them, and
// the edges of the image's fields, negatives, INT_MIN and INT_MAX.
std::vector<long long> Probes(long long low, long long high) {
  std::set<long long> v = {low,   high,  low - 1, high + 1, 0,     1,        -1,        2,       99,
                           100,   127,   128,     255,      256,   16383,    16384,     -32768,  -32769,
                           32767, 32768, 65534,   65535,    65536, 0xFFFFFF, 0x1000000, INT_MIN, INT_MAX};
  std::vector<long long> out;
  for (long long x : v)
    if (x >= INT_MIN && x <= INT_MAX) out.push_back(x);
  return out;
}

bool Same(Compare compare, double sent, double back) {
  if (std::isnan(back)) return false;  // nothing came back
  switch (compare) {
    case Compare::kFlag:
      return (sent != 0) == (back != 0);
    case Compare::kHundredths:
      return std::llround(sent * 100) == std::llround(back * 100);
    case Compare::kExact:
      break;
  }
  return sent == back;
}

// The Chinese interface while it lives.
struct ChineseInterface {
  ChineseInterface() { g_LanguageIsChinese = 1; }
  ~ChineseInterface() { g_LanguageIsChinese = 0; }
};

// A caption as a field's name takes it: without the colon after it.
std::string AsName(std::string caption) {
  for (const std::string colon : {":", "\uFF1A"})
    while (caption.size() >= colon.size() &&
           caption.compare(caption.size() - colon.size(), colon.size(), colon) == 0)
      caption.erase(caption.size() - colon.size());
  while (!caption.empty() && caption.back() == ' ') caption.pop_back();
  return caption;
}

// The refused value's field is named by a caption of the sheet the value is edited in,
// as that sheet shows it, in English and in Chinese: the field is the caption, or the
// caption and a part after it ("Count (Transmit)", "COM0: Timeout").
void ExpectNamedAsShown(const std::function<std::optional<UncarriedValue>()>& find,
                        const std::function<std::vector<std::string>()>& captions) {
  for (const bool chinese : {false, true}) {
    std::optional<ChineseInterface> language;
    if (chinese) language.emplace();
    const std::optional<UncarriedValue> v = find();
    // (A value the check lets pass is refused by what the device would give back, in the
    // read-back's words: the field's line of the parameter text, or its page's name.)
    if (!v.has_value()) continue;
    if (!v->whole.IsEmpty()) continue;  // said whole: its own tests
    const std::string field = v->field.Shown().ToUtf8();
    bool named = false;
    for (const std::string& shown : captions()) {
      const std::string caption = AsName(shown);
      if (caption.empty()) continue;
      for (const std::string after : {"", " (", ": ", "\uFF08", "\uFF1A"})
        named = named || (after.empty() ? field == caption : field.rfind(caption + after, 0) == 0);
    }
    EXPECT_TRUE(named) << (chinese ? "Chinese: " : "English: ") << field;
  }
}

// One value of a field: refused naming it, or back equal; never refused within what it means.
// asShown, when given, checks the name of a refused value's field against its sheet.
template <class SetFn, class GetFn>
bool TryValue(const std::string& what, CZaradDoc& doc, WORD model, long long v, long long low, long long high,
              Compare compare, const std::string& named, const SetFn& set, const GetFn& get,
              const std::function<void(CZaradDoc&)>& asShown = {},
              const std::vector<std::string>& entries = {}) {
  SCOPED_TRACE(what + " = " + std::to_string(v));
  const double value =
      compare == Compare::kHundredths ? static_cast<double>(v) / 100.0 : static_cast<double>(v);
  set(doc, value);
  const Sent sent = Send(doc);
  const bool means = v >= low && v <= high;
  if (sent.refused) {
    EXPECT_FALSE(means) << "refused: " << (sent.said.empty() ? "" : sent.said[0]);
    EXPECT_EQ(sent.said.size(), 1u);
    const std::string said = sent.said.empty() ? std::string() : sent.said[0];
    // The field by its name (or, for a position, the kind of element a negative one makes).
    bool namesIt = false;
    for (size_t from = 0; from <= named.size();) {
      const size_t bar = std::min(named.find('|', from), named.size());
      namesIt = namesIt || said.find(named.substr(from, bar - from)) != std::string::npos;
      from = bar + 1;
    }
    EXPECT_TRUE(namesIt) << said;
    // The value as written, or as the page shows an entry of its list.
    const std::string shown = compare == Compare::kHundredths ? FormatString(u"%.2f", value).ToUtf8()
                              : v >= 0 && v < static_cast<long long>(entries.size())
                                  ? entries[static_cast<size_t>(v)]
                                  : std::to_string(v);
    if (compare != Compare::kFlag) {
      EXPECT_NE(said.find(shown), std::string::npos) << said;
    }
    // With the line that says how to correct it.
    EXPECT_NE(said.find("Correct it in "), std::string::npos) << said;
    if (asShown) asShown(doc);
    return true;
  }
  std::unique_ptr<CZaradDoc> back = Upload(sent.image, model);
  const double came = get(*back);
  EXPECT_TRUE(Same(compare, value, came)) << "sent " << value << ", came back " << came;
  return false;
}

const char* SeriesName(WORD model) {
  return model == kOlder ? "older" : "newer";
}

}  // namespace

// Each field of each block kind, on each series that has the kind.
TEST(CarriedValuesTest, EveryBlockFieldIsRefusedNamedOrComesBackEqual) {
  const std::map<std::string, Access> fields = BlockFields();
  int refused = 0, back = 0;
  for (const Row& row : Table()) {
    const Access& access = fields.at(row.field);
    for (WORD model : {kOlder, kNewer}) {
      if ((row.series == kOlderOnly && model != kOlder) || (row.series == kNewerOnly && model != kNewer))
        continue;
      const std::vector<int> palette = PaletteFunctionTypes(model, false);
      for (int type : row.types) {
        if (std::find(palette.begin(), palette.end(), type) == palette.end()) continue;
        for (long long v : Probes(row.low, row.high)) {
          OneBlock one(model, type);
          const auto set = [&](CZaradDoc&, double x) {
            if (access.real)
              *access.real(*one.block) = x;
            else
              *access.word(*one.block) = static_cast<int>(x);
          };
          const auto get = [&](CZaradDoc& d) -> double {
            auto* b = const_cast<CBlockObj*>(FirstOfType(d, type));
            if (b == nullptr) return NAN;
            return access.real ? *access.real(*b) : *access.word(*b);
          };
          const std::string what =
              std::string(SeriesName(model)) + " type " + std::to_string(type) + " " + row.field;
          const auto asShown = [&](CZaradDoc& d) {
            ExpectNamedAsShown(
                [&] {
                  const CBlockObj& b = *FirstOfType(d, type);
                  return type == kTypeDataLog ? FindUncarriedDataLogValue(b)
                                              : FindUncarriedBlockValue(b, model == kNewer);
                },
                [&] { return OpenBlockSheet(d, type).ShownCaptions(); });
          };
          ++(TryValue(what, one.d.Doc(), model, v, row.low, row.high, row.compare, row.named, set, get,
                      asShown)
                 ? refused
                 : back);
        }
      }
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(back, 0);
}

// The table holds every field that changes the image: each generic word and own
// field of each kind, moved one up and one down from the kind's default, either
// leaves the image as it was or is a field of the table.
TEST(CarriedValuesTest, EveryFieldThatChangesTheImageIsInTheTable) {
  const std::map<std::string, Access> fields = BlockFields();
  std::set<std::string> tabled;
  for (const Row& row : Table())
    for (int type : row.types)
      for (WORD model : {kOlder, kNewer})
        if (!(row.series == kOlderOnly && model != kOlder) && !(row.series == kNewerOnly && model != kNewer))
          tabled.insert(std::string(SeriesName(model)) + " " + std::to_string(type) + " " + row.field);
  for (WORD model : {kOlder, kNewer}) {
    for (int type : PaletteFunctionTypes(model, false)) {
      OneBlock base(model, type);
      const Sent sent = Send(base.d.Doc());
      ASSERT_FALSE(sent.refused) << SeriesName(model) << " type " << type;
      OneBlock plain(model, type);
      const ProgramImage first = CompiledAsItStands(plain.d.Doc(), Stamp());
      for (const auto& [name, access] : fields) {
        for (int delta : {1, -1}) {
          OneBlock moved(model, type);
          if (access.real) {
            double* f = access.real(*moved.block);
            if (f == nullptr) break;
            *f += delta;
          } else {
            int* f = access.word(*moved.block);
            if (f == nullptr) break;
            *f += delta;
          }
          // (What the compile writes, whatever PC->Device makes of it.)
          const ProgramImage again = CompiledAsItStands(moved.d.Doc(), Stamp());
          const bool changed =
              again.table != first.table || again.program != first.program || again.pages != first.pages;
          const std::string key = std::string(SeriesName(model)) + " " + std::to_string(type) + " " + name;
          if (changed) {
            EXPECT_TRUE(tabled.count(key)) << key << " changes the image but is not in the table";
            break;
          }
        }
      }
    }
  }
}

namespace {

// One field of the document's settings.
struct SettingRow {
  std::string what;
  Series series;
  std::function<int*(CZaradDoc&)> word;     // an int setting, or
  std::function<double*(CZaradDoc&)> real;  // a real one
  long long low;
  long long high;
  Compare compare;
  std::string named;
  std::vector<std::string> entries = {};  // a value as the page shows it (an entry of its list)
};

std::vector<SettingRow> SettingsTable() {
  const Compare exact = Compare::kExact;
  const Compare flag = Compare::kFlag;
  std::vector<SettingRow> rows;
  const auto word = [&](std::string what, Series series, int CZaradDoc::*field, long long low, long long high,
                        Compare compare, std::string named) {
    rows.push_back({std::move(what),
                    series,
                    [field](CZaradDoc& d) { return &(d.*field); },
                    {},
                    low,
                    high,
                    compare,
                    std::move(named)});
  };
  // The serial ports: a Slave or Master port's address 1..255 (an ATP port's is 0).
  static const char* const kPortFields[] = {
      "role",      "protocol",  "device address", "baud rate",           nullptr,          "parity",
      "data bits", "stop bits", "time-out",       "delay between polls", "register order", "reserved value"};
  static const long long kPortLow[] = {0, 0, 1, 0, 0, 0, 0, 0, 200, 0, 0, 0};
  static const long long kPortHigh[] = {1, 2, 255, 11, 0, 2, 1, 1, 65535, 65535, 1, 65535};
  for (int k = 0; k < 3; ++k) {
    for (int f = 0; f < ComPortSettings::kFieldCount; ++f) {
      if (kPortFields[f] == nullptr) continue;  // the frame format shows parity, data and stop bits
      rows.push_back(
          {"COM" + std::to_string(k + 1) + " " + kPortFields[f],
           kBothSeries,
           [k, f](CZaradDoc& d) { return d.m_ports[static_cast<size_t>(k)].Field(f); },
           {},
           kPortLow[f],
           kPortHigh[f],
           exact,
           "COM" + std::to_string(k) + ": ",
           // The role as its list shows it.
           f == 0 ? std::vector<std::string>{"Slave", "Master", "ATP"} : std::vector<std::string>{}});
    }
  }
  word("copy protection", kBothSeries, &CZaradDoc::m_bCopyProtect, 0, 1, flag, "Copy Protect");
  word("redundancy", kBothSeries, &CZaradDoc::m_nRedundancy, 0, 2, exact, "Redundancy");
  word("synchronizing time", kBothSeries, &CZaradDoc::m_nSyncTime, 1000, 3600000, exact, "");
  word("high temperature point", kBothSeries, &CZaradDoc::m_nTempHigh, -50, 150, exact,
       "Temperature Protect point (High)");
  word("low temperature point", kBothSeries, &CZaradDoc::m_nTempLow, -50, 150, exact,
       "Temperature Protect point (Low)");
  word("outputs keep their values", kNewerOnly, &CZaradDoc::m_bKeepOutputs, 0, 1, flag,
       "All outputs keep the last values");
  word("device language", kNewerOnly, &CZaradDoc::m_nLanguage, 0, 1, exact, "Language Setting");
  word("logo display time", kNewerOnly, &CZaradDoc::m_nLogoTime, 0, 1, exact, "Logo Display time");
  word("LCD contrast", kNewerOnly, &CZaradDoc::m_nContrast, 0, 7, exact, "LCD Brightness Contrast Intensity");
  word("LCD backlight", kNewerOnly, &CZaradDoc::m_nBacklight, 0, 1, exact, "LCD Backlight");
  word("AI1 value range", kNewerOnly, &CZaradDoc::m_nAiRangeType0, 0, 1, exact, "(AI0)");
  word("AI2 value range", kNewerOnly, &CZaradDoc::m_nAiRangeType1, 0, 1, exact, "(AI1)");
  word("analog input filter", kNewerOnly, &CZaradDoc::m_nAiFilter, 0, 4, exact, "Analog input filter timer");
  word("ticker time", kNewerOnly, &CZaradDoc::m_nTickerCharMs, 100, 10000, exact, "Character by character");
  word("character set 1", kNewerOnly, &CZaradDoc::m_nCharSet1, 0, 2, exact, "Character Set1");
  word("character set 2", kNewerOnly, &CZaradDoc::m_nCharSet2, 0, 2, exact, "Character Set2");
  word("default character set", kNewerOnly, &CZaradDoc::m_nDefaultCharSet, 0, 1, exact,
       "Default (Language setting)");
  // The analog outputs' fixed values: 0.00 to 20.00 (mA or V, in hundredths here).
  for (int k : {0, 31})
    rows.push_back({"fixed value of AQ" + std::to_string(k + 1),
                    kNewerOnly,
                    {},
                    [k](CZaradDoc& d) { return &d.m_aqFixedValue[static_cast<size_t>(k)]; },
                    0,
                    2000,
                    Compare::kHundredths,
                    "Fixed value of all output AQs (AQ" + std::to_string(k + 1) + ")"});
  return rows;
}

}  // namespace

// Each of the program's settings the image carries, on each series that carries it.
TEST(CarriedValuesTest, EverySettingIsRefusedNamedOrComesBackEqual) {
  int refused = 0, back = 0;
  for (const SettingRow& row : SettingsTable()) {
    for (WORD model : {kOlder, kNewer}) {
      if (row.series == kNewerOnly && model != kNewer) continue;
      for (long long v : Probes(row.low, row.high)) {
        CDiagramBuilder d(kDocFbd, model);
        d.AddInputGateOutput();
        const auto set = [&](CZaradDoc& doc, double x) {
          if (row.real)
            *row.real(doc) = x;
          else
            *row.word(doc) = static_cast<int>(x);
          // The settings dialog sets the time line by line with the time character by character.
          if (!row.real && row.word(doc) == &doc.m_nTickerCharMs)
            doc.m_nTickerLineMs = static_cast<int>(
                std::clamp<long long>(kTickerLinePerChar * static_cast<long long>(x), INT_MIN, INT_MAX));
        };
        const auto get = [&](CZaradDoc& doc) -> double { return row.real ? *row.real(doc) : *row.word(doc); };
        const auto asShown = [](CZaradDoc& doc) {
          ExpectNamedAsShown(
              [&] {
                bool textSettings = false;
                return FindUncarriedSettingsValue(doc, &textSettings);
              },
              [&] {
                std::vector<std::string> captions = OpenProgramSheet(doc).ShownCaptions();
                for (const std::string& c : OpenSettingsSheet(doc).ShownCaptions()) captions.push_back(c);
                return captions;
              });
        };
        ++(TryValue(std::string(SeriesName(model)) + " " + row.what, d.Doc(), model, v, row.low, row.high,
                    row.compare, row.named, set, get, asShown, row.entries)
               ? refused
               : back);
      }
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(back, 0);
}

namespace {

// A message text showing a counter's value in line 1 and a scope of it in lines 2
// to 4 (newer series), as the editors place them; a data log on the newer series.
struct TextDiagram {
  explicit TextDiagram(WORD model, int shownType) : one(model, shownType) {
    CDiagramBuilder& d = one.d;
    text = d.Add<CBlockMSGTEXT>(kTypeMessageText);
    text->SetPriority(0);
    CDiagramBuilder::Wire(d.Add(kTypeInput), text, 0);
    CDiagramBuilder::Wire(text, d.Add(kTypeOutput), 0);
    const bool newer = d.Doc().IsNewerFamily();
    auto value = std::make_unique<CWidget>();
    value->m_nRow = 1, value->m_nCol = 1;
    value->m_pBlock = one.block, value->m_nNumber = one.block->m_nNumber;
    text->Elements(0, 0)->push_back(std::move(value));
    ShowPosition(0);
    if (!newer) return;
    auto scope = std::make_unique<CWidget>();
    scope->m_nRow = 2, scope->m_nCol = 1, scope->m_nWidth = 12, scope->m_nKind = MSGELEM_SCOPE;
    scope->m_pBlock = one.block, scope->m_nNumber = one.block->m_nNumber;
    scope->m_nParam = GetMsgActualParams(shownType).front();
    scope->m_nMax = 1000;
    text->Elements(0, 1)->push_back(std::move(scope));
  }
  // The value element shows the parameter at a position, as the editors set it
  // (a position the block does not show changes the position alone).
  void ShowPosition(int position) {
    CWidget& e = *text->Elements(0, 0)->front();
    e.m_nKind = position;
    const std::vector<int> shown = GetMsgDisplayParams(one.block->m_nType, one.d.Doc().IsNewerFamily());
    if (position < 0 || static_cast<size_t>(position) >= shown.size()) return;
    e.m_nParam = shown[static_cast<size_t>(position)];
    e.m_nWidth = GetParamDisplayWidth(e.m_nParam);
  }
  OneBlock one;
  CBlockMSGTEXT* text = nullptr;
};

const CWidget* FirstElement(const CZaradDoc& doc, int line) {
  for (const CBlockObj* b : doc.m_blocks)
    if (auto* t = dynamic_cast<const CBlockMSGTEXT*>(b)) {
      const auto* list = const_cast<CBlockMSGTEXT*>(t)->Elements(0, line);
      return list->empty() ? nullptr : list->front().get();
    }
  return nullptr;
}

}  // namespace

// The message texts' values kept in other blocks' and the document's fields: the
// parameter a value element shows, by its position among those its block shows on
// the series (an up/down counter shows 3 on the older series and 4 on the newer,
// an hours counter 3 and 6), and the scope time of the message-text settings.
TEST(CarriedValuesTest, MessageTextValuesAreRefusedNamedOrComeBackEqual) {
  int refused = 0, back = 0;
  const struct {
    WORD model;
    int type;
    int positions;
  } shown[] = {{kOlder, kTypeCOUNTER, 3},
               {kNewer, kTypeCOUNTER, 4},
               {kOlder, kTypeHCOUNTER, 3},
               {kNewer, kTypeHCOUNTER, 6}};
  for (const auto& s : shown) {
    for (long long v : Probes(0, s.positions - 1)) {
      TextDiagram t(s.model, s.type);
      const auto set = [&](CZaradDoc&, double x) { t.ShowPosition(static_cast<int>(x)); };
      // The position, with the parameter and width the element shows (none when they differ).
      const auto get = [&](CZaradDoc& doc) -> double {
        const CWidget& sent = *t.text->Elements(0, 0)->front();
        const CWidget* e = FirstElement(doc, 0);
        if (e == nullptr || e->m_nParam != sent.m_nParam || e->m_nWidth != sent.m_nWidth) return NAN;
        return e->m_nKind;
      };
      ++(TryValue(std::string(SeriesName(s.model)) + " position of a value of type " + std::to_string(s.type),
                  t.one.d.Doc(), s.model, v, 0, s.positions - 1, Compare::kExact, "position|kind", set, get)
             ? refused
             : back);
    }
  }
  // The scope time: 5 to 50000 (tens of milliseconds).
  for (long long v : Probes(5, 50000)) {
    TextDiagram t(kNewer, kTypeCOUNTER);
    const auto set = [](CZaradDoc& doc, double x) { doc.m_nScopeTime = static_cast<int>(x); };
    const auto get = [](CZaradDoc& doc) -> double { return doc.m_nScopeTime; };
    ++(TryValue("scope time", t.one.d.Doc(), kNewer, v, 5, 50000, Compare::kExact, "scope time", set, get)
           ? refused
           : back);
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(back, 0);
}

// An input's high speed, a byte of the inputs' area: a file made elsewhere may hold any
// number there (256 went out as 0, an input the device counted slowly while its page
// showed High Speed ticked). Refused naming it as the input's page does, or back equal.
TEST(CarriedValuesTest, AnInputsHighSpeedIsRefusedNamedOrComesBackEqual) {
  int refused = 0, back = 0;
  for (WORD model : {kOlder, kNewer}) {
    for (long long v : Probes(0, 255)) {
      CDiagramBuilder d(kDocFbd, model);
      d.AddInputGateOutput();
      auto* input = dynamic_cast<CBlockIn*>(d.Doc().m_blocks.GetAt(0));
      ASSERT_NE(input, nullptr);
      const auto set = [&](CZaradDoc&, double x) { input->m_bHighSpeed = static_cast<int>(x); };
      const auto get = [](CZaradDoc& doc) -> double {
        const auto* in = dynamic_cast<const CBlockIn*>(FirstOfType(doc, kTypeInput));
        return in == nullptr ? NAN : in->m_bHighSpeed;
      };
      const auto asShown = [](CZaradDoc& doc) {
        ExpectNamedAsShown([&] { return FindUncarriedOperandValue(*FirstOfType(doc, kTypeInput)); },
                           [&] { return OpenBlockSheet(doc, kTypeInput).ShownCaptions(); });
      };
      ++(TryValue(std::string(SeriesName(model)) + " high speed", d.Doc(), model, v, 0, 255, Compare::kExact,
                  "I000: High Speed is", set, get, asShown)
             ? refused
             : back);
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(back, 0);
}

// A value element whose position was changed alone, its parameter and width those of
// another position, as a file made elsewhere may hold it: the device would show the
// parameter at the position (on the older series an hours counter's total time, a cell
// wider than its maintenance interval). PC->Device names both.
TEST(CarriedValuesTest, AValueElementShowsTheParameterAtItsPosition) {
  TextDiagram t(kOlder, kTypeHCOUNTER);
  CWidget& e = *t.text->Elements(0, 0)->front();
  ASSERT_EQ(e.m_nParam, 19);  // the maintenance interval, at position 0
  e.m_nKind = 2;
  const Sent sent = Send(t.one.d.Doc());
  ASSERT_TRUE(sent.refused);
  ASSERT_EQ(sent.said.size(), 1u);
  EXPECT_EQ(
      sent.said[0],
      "Message text B1, line 1:\nThe element in columns 1 to 5 shows \"Maintenance Interval(MI)\" at "
      "position 2 of B0; the device shows \"Total Time(OT)\" there.\nCorrect it in the message text, then "
      "download again.");
}

// The texts the image keeps a byte a letter (block names, the program name and the
// password) and the characters of a message text's screen: a letter or character the
// image cannot keep is refused, naming it; one it keeps comes back as it was.
TEST(CarriedValuesTest, LettersTheImageCannotKeepAreRefusedNamingThem) {
  struct Case {
    const char* what;
    WORD model;
    std::function<void(CZaradDoc&, CBlockObj* counter, CBlockMSGTEXT* text)> change;
    std::string said;  // the refusal's text about it; empty: it comes back as it was
    std::function<bool(const CZaradDoc& sent, const CZaradDoc& back)> same;
  };
  const auto name = [](const char16_t* n) {
    return [n](CZaradDoc&, CBlockObj* counter, CBlockMSGTEXT*) { counter->m_strName = n; };
  };
  const auto sameName = [](const CZaradDoc& sent, const CZaradDoc& back) {
    return FirstOfType(sent, kTypeCOUNTER)->m_strName == FirstOfType(back, kTypeCOUNTER)->m_strName;
  };
  const auto cell = [](int set, int line, int column, const char16_t* c) {
    return [=](CZaradDoc&, CBlockObj*, CBlockMSGTEXT* text) {
      (set == 0 ? text->m_strTextSet1 : text->m_strTextSet2)[line][column] = c;
    };
  };
  // Cells of a line of the first set, each character in the column given before it.
  const auto cells = [](int line, std::vector<std::pair<int, const char16_t*>> placed) {
    return [=](CZaradDoc&, CBlockObj*, CBlockMSGTEXT* text) {
      for (const auto& [column, c] : placed) text->m_strTextSet1[line][column] = c;
    };
  };
  const auto run = [](int first, int count) {  // a Chinese character every second column
    std::vector<std::pair<int, const char16_t*>> placed;
    for (int k = 0; k < count; ++k) placed.emplace_back(first + 2 * k, u"\u6cf5");
    return placed;
  };
  const auto plus = [](std::vector<std::pair<int, const char16_t*>> a,
                       std::vector<std::pair<int, const char16_t*>> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const auto sameCells = [](const CZaradDoc& sent, const CZaradDoc& back) {
    const auto* a = static_cast<const CBlockMSGTEXT*>(FirstOfType(sent, kTypeMessageText));
    const auto* b = static_cast<const CBlockMSGTEXT*>(FirstOfType(back, kTypeMessageText));
    // A blank shows as an empty cell.
    const auto shown = [](const CString& c) { return c == CString(u" ") ? CString() : c; };
    for (int line = 1; line <= 4; ++line)
      for (int column = 1; column <= 24; ++column)
        if (shown(a->m_strTextSet1[line][column]) != shown(b->m_strTextSet1[line][column]) ||
            shown(a->m_strTextSet2[line][column]) != shown(b->m_strTextSet2[line][column]))
          return false;
    return true;
  };
  const auto sameProgram = [](const CZaradDoc& sent, const CZaradDoc& back) {
    return sent.m_strProgramName == back.m_strProgramName && sent.m_strPassword == back.m_strPassword;
  };
  const Case cases[] = {
      {"a name of letters and digits", kNewer, name(u"PUMP 2"), "", sameName},
      {"a Chinese name", kNewer, name(u"\u6cf5 1"), "B0: Block name \"\u6cf5 1\" has the letter \"\u6cf5\"",
       sameName},
      {"a name of nine letters", kNewer, name(u"ABCDEFGHI"),
       "B0: Block name \"ABCDEFGHI\" has 9 letters; the device keeps 8.", sameName},
      {"a name of the older display's letters", kOlder, name(u"Tank-1"), "", sameName},
      {"a name with a letter the older display has not", kOlder, name(u"T\u00e9"),
       "B0: Block name \"T\u00e9\" has the letter \"\u00e9\"", sameName},
      {"a program name of 16 letters", kNewer,
       [](CZaradDoc& d, CBlockObj*, CBlockMSGTEXT*) { d.m_strProgramName = u"PUMP STATION 123"; }, "",
       sameProgram},
      {"a program name of 17 letters", kNewer,
       [](CZaradDoc& d, CBlockObj*, CBlockMSGTEXT*) { d.m_strProgramName = u"PUMP STATION 1234"; },
       "The program properties: Program Name \"PUMP STATION 1234\" has 17 letters; the device keeps 16.",
       sameProgram},
      {"a password of 9 letters", kNewer,
       [](CZaradDoc& d, CBlockObj*, CBlockMSGTEXT*) { d.m_strPassword = u"ABCDEFGHI"; },
       "The program properties: Program Password(Reused by TD) has 9 letters; the device keeps 8.",
       sameProgram},
      {"an older text of the display's letters", kOlder, cell(0, 3, 12, u"#"), "", sameCells},
      {"an older text with a letter the display has not", kOlder, cell(0, 3, 2, u"\u00e9"),
       "Message text B1, line 3:\nThe character \"\u00e9\" in column 2 is none the device shows in this "
       "character set.",
       sameCells},
      {"an older text under the line's element", kOlder, cell(0, 1, 2, u"A"),
       "Message text B1, line 1:\nThe character \"A\" in column 2 lies under the element in columns 1 to 6;",
       sameCells},
      {"a Chinese character and its second column", kNewer, cell(0, 2, 5, u"\u6cf5"), "", sameCells},
      {"a Chinese character in column 24", kNewer, cell(0, 2, 24, u"\u6cf5"),
       "The character \"\u6cf5\" in column 24 takes two columns; the line ends in that column.", sameCells},
      {"a Chinese character whose second column holds one", kNewer,
       [](CZaradDoc&, CBlockObj*, CBlockMSGTEXT* text) {
         text->m_strTextSet1[2][5] = u"\u6cf5";
         text->m_strTextSet1[2][6] = u"x";
       },
       "The character \"\u6cf5\" in column 5 takes two columns, but column 6 holds \"x\".", sameCells},
      {"a line of Chinese characters from column 1 to 24", kNewer, cells(3, run(1, 12)), "", sameCells},
      {"special characters and letters among Chinese ones", kNewer,
       cells(4, {{1, u"\u6cf5"}, {3, u"\u2103"}, {4, u"\u6cf5"}, {6, u"A"}, {7, u"\u25b2"}, {8, u"\u6cf5"}}),
       "", sameCells},
      {"the seventh of a run of Chinese characters with its second column taken", kNewer,
       cells(3, plus(run(1, 7), {{14, u"x"}})),
       "The character \"\u6cf5\" in column 13 takes two columns, but column 14 holds \"x\".", sameCells},
      {"a run of Chinese characters reaching column 24", kNewer, cells(4, run(2, 12)),
       "The character \"\u6cf5\" in column 24 takes two columns; the line ends in that column.", sameCells},
      {"a character the simplified Chinese code page has not", kNewer, cell(0, 2, 5, u"\uac00"),
       "The character \"\uac00\" in column 5 is none the device shows in this character set.", sameCells},
      {"a Korean character in a set of other languages", kNewer,
       [](CZaradDoc& d, CBlockObj*, CBlockMSGTEXT* text) {
         d.m_nCharSet2 = 2;
         text->m_strTextSet2[2][5] = u"\uac00";
       },
       "", sameCells},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A counter, and a message text showing its first value in line 1, columns 1 to 6.
    TextDiagram t(c.model, kTypeCOUNTER);
    c.change(t.one.d.Doc(), t.one.block, t.text);
    const Sent sent = Send(t.one.d.Doc());
    if (!c.said.empty()) {
      EXPECT_TRUE(sent.refused);
      ASSERT_EQ(sent.said.size(), 1u);
      EXPECT_NE(sent.said[0].find(c.said), std::string::npos) << sent.said[0];
      continue;
    }
    ASSERT_FALSE(sent.refused) << sent.said[0];
    std::unique_ptr<CZaradDoc> back = Upload(sent.image, c.model);
    EXPECT_TRUE(c.same(t.one.d.Doc(), *back));
  }
}
