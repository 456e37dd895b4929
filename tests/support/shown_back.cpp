#include "support/shown_back.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "blocks/data_log_block.h"
#include "blocks/param_text.h"
#include "image/core_rule.h"
#include "image/image_decoder.h"
#include "image/image_layout.h"
#include "model/block_codes.h"
#include "model/zarad_doc.h"
#include "msgtext/msg_text_rules.h"
#include "msgtext/msgtext_block.h"
#include "pages/analog_sensor.h"
#include "pages/modbus_page.h"
#include "pages/msg_text_page.h"
#include "pages/page_values.h"
#include "pages/sim_page.h"
#include "pages/weekly_pages.h"
#include "pages/yearly_page.h"
#include "platform/ms_clock.h"
#include "properties/hardware_page.h"
#include "properties/param_copy.h"
#include "properties/program_pages.h"
#include "properties/startup_bmp_page.h"
#include "support/open_sheets.h"
#include "support/shown_pages.h"

ProgramImage CompiledAsItStands(CZaradDoc& doc, const SYSTEMTIME& stamp) {
  CZaradCoreRule codec(&doc);
  doc.AdjustBlocksForModel();
  int texts = 0;
  if (IsNewerImageSeries(doc.m_wModelCode))
    for (const CBlockObj* b : doc.m_blocks) texts += b->m_nType == kTypeMessageText;
  codec.AllocateBuffers(kImageModeDownload, texts);
  codec.SetDownloadTime(stamp);
  if (!CompileProgram(doc, codec)) return {};
  return {codec.TableImage(), codec.ProgramArea(), codec.TextPages()};
}

namespace {

bool IsFunction(const CBlockObj& b) {
  return CZaradDoc::GetTypeClass(static_cast<UINT>(b.m_nType)) == 2;
}

// Where the blocks of the diagram and of the image stand.
struct Places {
  std::vector<const CBlockObj*> functions;  // by place
  std::map<int, int> placeOf;               // a function block's number to its place

  explicit Places(const CZaradDoc& doc) {
    for (const CBlockObj* b : doc.m_blocks)
      if (IsFunction(*b)) functions.push_back(b);
    std::stable_sort(functions.begin(), functions.end(),
                     [](const CBlockObj* a, const CBlockObj* b) { return a->m_nNumber < b->m_nNumber; });
    for (size_t k = 0; k < functions.size(); ++k)
      placeOf.emplace(functions[k]->m_nNumber, static_cast<int>(k));
  }
};

// What an input shows it reads: "-" nothing, "B<place>" a function block, else the
// number of the operand (a level as its kind's one number).
std::string ShownReads(const CZaradDoc& doc, const Places& places, const CBlockObj& b, int pin) {
  if (pin >= b.InputPinCount()) return "-";
  const int link = b.m_nSource[pin];
  if (link < kFirstInputOperand) return "-";
  const CBlockObj* source = doc.FindBlockByNumber(link);
  if (source == nullptr) return "-";
  if (IsFunction(*source)) {
    const auto found = places.placeOf.find(source->m_nNumber);
    return found != places.placeOf.end() ? "B" + std::to_string(found->second) : "-";
  }
  if (source->m_nType == kTypeLowSignal) return std::to_string(kFirstLowOperand);
  if (source->m_nType == kTypeHighSignal) return std::to_string(kFirstHighOperand);
  return std::to_string(source->m_nNumber);
}

// The same of a block given back, whose function blocks are numbered by their places: as
// Device->PC wires it, only into a pin drawn for a wire, from a block with an output.
std::string BackReads(const CZaradDoc& back, const CBlockObj& b, int pin) {
  if (pin >= b.InputPinCount()) return "-";
  const int link = b.m_nSource[pin];
  if (link < kFirstInputOperand || b.m_nPinType[pin] == PIN_NONE || b.m_nPinType[pin] == PIN_PARAM)
    return "-";
  const CBlockObj* source = back.FindBlockByNumber(link);
  if (source != nullptr && (source->OutputPinCount() == 0 || source->m_nPinType[kFirstOutputPin] == PIN_NONE))
    return "-";
  if (link >= kFirstFunctionBlockNumber) return "B" + std::to_string(link - kFirstFunctionBlockNumber);
  return std::to_string(link);
}

std::string Utf8(const CString& s) {
  return s.ToUtf8();
}

// The lines of a block's parameter text, "k:text" each.
std::vector<std::string> TextLines(const CBlockObj& b, bool newer) {
  std::vector<std::string> lines;
  for (const ParameterTextLine& line : BuildParameterTextLayout(b, newer).lines) {
    std::string text = Utf8(line.text);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    lines.push_back(std::to_string(line.line) + ":" + text);
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += (out.empty() ? "" : " | ") + l;
  return out;
}

std::string FunctionBlockOtherwise(const CZaradDoc& doc, const Places& places, const CBlockObj& held,
                                   const CZaradDoc& backDoc, CBlockObj& back, bool newer) {
  const std::string label = "B" + std::to_string(held.m_nNumber - kFirstFunctionBlockNumber);
  if (back.m_nType != held.m_nType)
    return label + ": of type " + std::to_string(held.m_nType) + ", comes back of type " +
           std::to_string(back.m_nType);
  const int pins = std::max(held.InputPinCount(), back.InputPinCount());
  for (int pin = 0; pin < pins; ++pin) {
    const std::string h = ShownReads(doc, places, held, pin);
    const std::string v = BackReads(backDoc, back, pin);
    if (h != v)
      return label + ": input " + std::to_string(pin + 1) + " reads " + h + ", comes back reading " + v;
    const bool shownOpenOrWired =
        pin < held.InputPinCount() && pin < back.InputPinCount() &&
        (held.m_nSource[pin] == LINK_OPEN || held.m_nSource[pin] >= kFirstInputOperand);
    if (shownOpenOrWired && (held.m_bInvert[pin] != 0) != (back.m_bInvert[pin] != 0))
      return label + ": input " + std::to_string(pin + 1) +
             (held.m_bInvert[pin] ? " negated" : " not negated") + ", comes back otherwise";
  }
  // The text of the block given back with its references named as the diagram names the
  // blocks at their places.
  CBlockObj* refs[kRefCount];
  std::copy(std::begin(back.m_pRef), std::end(back.m_pRef), refs);
  for (CBlockObj*& ref : back.m_pRef) {
    const int place = ref != nullptr ? ref->m_nNumber - kFirstFunctionBlockNumber : -1;
    if (place >= 0 && static_cast<size_t>(place) < places.functions.size())
      ref = const_cast<CBlockObj*>(places.functions[static_cast<size_t>(place)]);
  }
  // An analog math block's formula shows, for a value a block gives, the block's value
  // while the program runs: the constant beside it is not what runs, and has no place in
  // the record. It is taken as the diagram holds it.
  int* const formulaValues[kRefCount] = {&back.m_nParam10, &back.m_nParam15, &back.m_nParam20,
                                         &back.m_nParam22};
  const int heldValues[kRefCount] = {held.m_nParam10, held.m_nParam15, held.m_nParam20, held.m_nParam22};
  int saved[kRefCount];
  for (int k = 0; k < kRefCount; ++k) {
    saved[k] = *formulaValues[k];
    if (held.m_nType == kTypeAMATH && held.m_bUseRef[k] != 0 && held.m_pRef[k] != nullptr)
      *formulaValues[k] = heldValues[k];
  }
  const std::vector<std::string> given = TextLines(back, newer);
  for (int k = 0; k < kRefCount; ++k) *formulaValues[k] = saved[k];
  std::copy(std::begin(refs), std::end(refs), back.m_pRef);
  const std::vector<std::string> shown = TextLines(held, newer);
  if (shown != given)
    return label + ": parameter text \"" + Joined(shown) + "\", comes back \"" + Joined(given) + "\"";
  CString name = held.m_strName;
  name.TrimRight();
  if (name != back.m_strName)
    return label + ": name \"" + Utf8(name) + "\", comes back \"" + Utf8(back.m_strName) + "\"";
  return {};
}

// What a block's pages show that its record has no place for: how the simulation drives
// an input; whether the message-text editor draws the elements' details; the sensor an
// analog function's input is read from (but the PWM's, whose record keeps it) and the
// range or the PT100's unit and resolution the page shows for it (the record keeps the
// gain and the offset they make: a page opened on a block a device gives back shows them
// without a sensor, which the user may change); and what a field holds while it is
// disabled and not in effect (a cam's time switched off, the dates a yearly timer does not
// use, the Modbus data words in Auto and its data operand in Manual).
Kept KeptByRecord(const CParamPage& page, int id, const CControlHost& host, int type) {
  if (dynamic_cast<const CSimulation*>(&page) != nullptr) return Kept::kNothing;
  if (dynamic_cast<const CMessageTexts_New*>(&page) != nullptr && id == CMessageTexts_New::kIdDetails)
    return Kept::kNothing;
  const auto among = [id](std::initializer_list<int> ids) {
    for (int each : ids)
      if (each == id) return true;
    return false;
  };
  using S = CAnalogSensorPage;
  using C = CWeeklyCams1;
  using Y = CYearlyTimer;
  using M = CModbusPropPage;
  if (dynamic_cast<const S*>(&page) != nullptr) {
    if (id == S::kIdSensor || id == S::kIdSensorLabel) return type != kTypePWM ? Kept::kNothing : Kept::kAll;
    if (among({S::kIdRangeGroup, S::kIdMinLabel, S::kIdMin, S::kIdMaxLabel, S::kIdMax, S::kIdUnitGroup,
               S::kIdCelsius, S::kIdFahrenheit, S::kIdResolutionGroup, S::kIdResolution1,
               S::kIdResolution01}))
      return Kept::kNothing;
    // A PT100's gain and offset are its table's, which the user cannot change.
    if (among({S::kIdGain, S::kIdOffset, S::kIdGainLabel, S::kIdOffsetLabel, S::kIdParamGroup}))
      return type != kTypePWM ? Kept::kValue : Kept::kAll;
    return Kept::kAll;
  }
  if (host.IsEnabled(id)) return Kept::kAll;
  bool leftover = false;
  if (dynamic_cast<const C*>(&page) != nullptr)
    leftover = among({C::kIdOnHour, C::kIdOnMinute, C::kIdOffHour, C::kIdOffMinute});
  else if (dynamic_cast<const Y*>(&page) != nullptr)
    leftover = among({Y::kIdOnMonth, Y::kIdOnDay, Y::kIdOffMonth, Y::kIdOffDay, Y::kIdOnYear, Y::kIdOffYear,
                      Y::kIdOnDate, Y::kIdOffDate});
  else if (dynamic_cast<const M*>(&page) != nullptr)
    leftover = among({M::kIdWord1, M::kIdWord2, M::kIdDataType, M::kIdDataAddress});
  return leftover ? Kept::kNothing : Kept::kAll;
}

// The page values of a block with the blocks they name said by place (-1: none).
BlockPageValues ValuesByPlace(const CZaradDoc& doc, CBlockObj& block, const std::map<int, int>& places) {
  BlockPageValues v;
  CopyBlockToPage(&doc, block, v);
  const auto place = [&places](int number) {
    const auto found = places.find(number);
    return found != places.end() ? found->second : -1;
  };
  v.m_strComment = CString();  // the comment page is the editor's
  v.pattern.m_nBlockNumber = place(v.pattern.m_nBlockNumber);
  for (int k = 0; k < kRefSlots; ++k) {
    v.pattern.m_nRefNumber[k] = v.pattern.m_pRef[k] != nullptr ? place(v.pattern.m_pRef[k]->m_nNumber) : -1;
    v.pattern.m_pRef[k] = nullptr;
  }
  v.relay.m_pBlock = nullptr;  // the block itself
  return v;
}

bool HasElements(CBlockObj& block) {
  auto* text = dynamic_cast<CBlockMSGTEXT*>(&block);
  for (int set = 0; text != nullptr && set < 2; ++set)
    for (int line = 0; line < kMsgDisplayLines; ++line)
      if (!text->Elements(set, line)->empty()) return true;
  return false;
}

// The sheets of two blocks show alike when the values they are opened with are alike
// (but for the pages that read more of their block than its values: the data log's
// items, a message text's elements). The sensor and its range are not kept
// (KeptByRecord); the gain the page shows is the one kept, but for a PT100's (its
// table's).
bool OpenedAlike(const CZaradDoc& doc, CBlockObj& held, const std::map<int, int>& heldPlaces,
                 const CZaradDoc& back, CBlockObj& given, const std::map<int, int>& backPlaces) {
  const PageFamily family = FamilyOfType(held.m_nType);
  if (family == PageFamily::kDataLog || held.m_nType != given.m_nType) return false;
  if (family == PageFamily::kMsgText && (HasElements(held) || HasElements(given))) return false;
  const BlockPageValues shown = ValuesByPlace(doc, held, heldPlaces);
  BlockPageValues comes = ValuesByPlace(back, given, backPlaces);
  // Which character set a message text's page shows first, and whether it draws the
  // elements' details, are the editor's.
  comes.msgtext.m_nSettings[0] = shown.msgtext.m_nSettings[0];
  comes.msgtext.m_nSettings[MsgTextValues::kSettings - 1] =
      shown.msgtext.m_nSettings[MsgTextValues::kSettings - 1];
  const bool sensorPage = family == PageFamily::kComparator || family == PageFamily::kRamp ||
                          family == PageFamily::kPI || family == PageFamily::kPWM;
  if (sensorPage && held.m_nType != kTypePWM && shown.analog.m_nSensor != SENSOR_PT100 &&
      comes.analog.m_nSensor != SENSOR_PT100) {
    comes.analog.m_nSensor = shown.analog.m_nSensor;
    comes.analog.m_nRangeMin = shown.analog.m_nRangeMin;
    comes.analog.m_nRangeMax = shown.analog.m_nRangeMax;
  }
  return shown == comes;
}

std::string PagesOtherwise(CZaradDoc& doc, CBlockObj& held, const std::map<int, int>& heldPlaces,
                           CZaradDoc& back, CBlockObj& given, const std::map<int, int>& backPlaces) {
  if (OpenedAlike(doc, held, heldPlaces, back, given, backPlaces)) return {};
  const int type = held.m_nType;
  const KeptOf kept = [type](const CParamPage& page, int id, const CControlHost& host) {
    return KeptByRecord(page, id, host, type);
  };
  OpenBlockSheet shown(doc, held);
  OpenBlockSheet comes(back, given);
  const auto compare = [&] {
    return FirstShownDifference(ShownBySheet(shown, doc, kept), ShownBySheet(comes, back, kept));
  };
  std::string said;
  // A message text's page shows one character set at a time (which one first is the
  // editor's choice, which the image has no place for): each set is compared shown on both.
  bool eachSet = false;
  if (dynamic_cast<CMessageTexts_New*>(shown.Pages().front()) != nullptr &&
      dynamic_cast<CMessageTexts*>(shown.Pages().front()) == nullptr)
    for (int set : {CMessageTexts_New::kIdSet1, CMessageTexts_New::kIdSet2}) {
      if (!shown.Host(0).IsEnabled(set) || !comes.Host(0).IsEnabled(set)) continue;
      eachSet = true;
      shown.Host(0).Click(set);
      comes.Host(0).Click(set);
      said = compare();
      if (!said.empty()) break;
    }
  if (!eachSet) said = compare();
  if (said.empty()) return said;
  const auto place = heldPlaces.find(held.m_nNumber);
  const std::string label = held.m_nType == kTypeDataLog ? "data log"
                            : place != heldPlaces.end()
                                ? "B" + std::to_string(held.m_nNumber - kFirstFunctionBlockNumber)
                                : std::to_string(held.m_nNumber);
  return label + ": " + said;
}

std::string DataLogOtherwise(const CZaradDoc& doc, const Places& places, CZaradDoc& back, CZaradDoc* pages) {
  const CBlockDataLog* held = nullptr;
  const CBlockDataLog* given = nullptr;
  for (const CBlockObj* b : doc.m_blocks)
    if (held == nullptr && b->m_nType == kTypeDataLog) held = dynamic_cast<const CBlockDataLog*>(b);
  for (const CBlockObj* b : back.m_blocks)
    if (given == nullptr && b->m_nType == kTypeDataLog) given = dynamic_cast<const CBlockDataLog*>(b);
  if (held == nullptr && given == nullptr) return {};
  if (held == nullptr || given == nullptr)
    return held ? "data log: comes back without it" : "data log: comes back though the diagram has none";
  const std::string h = ShownReads(doc, places, *held, 0);
  const std::string v = BackReads(back, *given, 0);
  if (h != v) return "data log: input 1 reads " + h + ", comes back reading " + v;
  if ((held->m_bInvert[0] != 0) != (given->m_bInvert[0] != 0))
    return "data log: input 1's negation comes back otherwise";
  if ((held->m_nParam2 != 0) != (given->m_nParam2 != 0)) return "data log: protection comes back otherwise";
  if (held->m_items.size() != given->m_items.size())
    return "data log: " + std::to_string(held->m_items.size()) + " items, comes back with " +
           std::to_string(given->m_items.size());
  for (size_t k = 0; k < held->m_items.size(); ++k) {
    const DataLogItem& a = held->m_items[k];
    const DataLogItem& b = given->m_items[k];
    const CBlockObj* named = doc.FindBlockByNumber(a.m_nOperand);
    std::string shown = std::to_string(a.m_nOperand);
    if (named != nullptr && IsFunction(*named))
      shown =
          "B" + std::to_string(places.placeOf.at(named->m_nNumber)) + "/" + std::to_string(a.m_nParamIndex);
    const std::string comes = b.m_nOperand >= kFirstFunctionBlockNumber
                                  ? "B" + std::to_string(b.m_nOperand - kFirstFunctionBlockNumber) + "/" +
                                        std::to_string(b.m_nParamIndex)
                                  : std::to_string(b.m_nOperand);
    if (shown != comes)
      return "data log: item " + std::to_string(k + 1) + " records " + shown + ", comes back recording " +
             comes;
  }
  if (pages != nullptr)
    return PagesOtherwise(*pages, const_cast<CBlockDataLog&>(*held), places.placeOf, back,
                          const_cast<CBlockDataLog&>(*given), FunctionBlockPlaces(back));
  return {};
}

std::string SettingsOtherwise(const CZaradDoc& doc, const CZaradDoc& back) {
  struct Value {
    const char* name;
    double held, given;
  };
  std::vector<Value> values;
  // A member of both documents.
  const auto both = [&](const char* name, auto CZaradDoc::*member) {
    values.push_back({name, static_cast<double>(doc.*member), static_cast<double>(back.*member)});
  };
  for (int k = 0; k < 3; ++k)
    for (int f = 0; f < ComPortSettings::kFieldCount; ++f)
      if (f != 4)
        values.push_back({"port field", static_cast<double>(*doc.m_ports[static_cast<size_t>(k)].Field(f)),
                          static_cast<double>(*back.m_ports[static_cast<size_t>(k)].Field(f))});
  both("copy protection", &CZaradDoc::m_bCopyProtect);
  both("redundancy", &CZaradDoc::m_nRedundancy);
  both("sync time", &CZaradDoc::m_nSyncTime);
  both("high temperature", &CZaradDoc::m_nTempHigh);
  both("low temperature", &CZaradDoc::m_nTempLow);
  if (IsNewerImageSeries(doc.m_wModelCode)) {
    both("keep outputs", &CZaradDoc::m_bKeepOutputs);
    for (size_t i = 0; i < kAnalogOutputCount; ++i) {
      const double fixed = i < doc.m_aqFixedValue.size() ? doc.m_aqFixedValue[i] : 0.0;
      // A real of hundredths: what comes back is the same number (to the last bits).
      const double given = i < back.m_aqFixedValue.size() ? back.m_aqFixedValue[i] : 0.0;
      values.push_back({"AQ fixed value", fixed,
                        std::fabs(fixed - given) * 100.0 <= 1e-9 * std::max(1.0, std::fabs(fixed) * 100.0)
                            ? fixed
                            : given});
      values.push_back({"AQ range type",
                        static_cast<double>(i < doc.m_aqRangeType.size() ? doc.m_aqRangeType[i] : 0),
                        static_cast<double>(i < back.m_aqRangeType.size() ? back.m_aqRangeType[i] : 0)});
    }
    both("language", &CZaradDoc::m_nLanguage);
    both("logo time", &CZaradDoc::m_nLogoTime);
    both("contrast", &CZaradDoc::m_nContrast);
    both("backlight", &CZaradDoc::m_nBacklight);
    both("AI0 range", &CZaradDoc::m_nAiRangeType0);
    both("AI1 range", &CZaradDoc::m_nAiRangeType1);
    both("AI filter", &CZaradDoc::m_nAiFilter);
    both("ticker character", &CZaradDoc::m_nTickerCharMs);
    both("ticker line", &CZaradDoc::m_nTickerLineMs);
    both("character set 1", &CZaradDoc::m_nCharSet1);
    both("character set 2", &CZaradDoc::m_nCharSet2);
    both("default character set", &CZaradDoc::m_nDefaultCharSet);
  }
  for (const Value& v : values) {
    if (v.held == v.given) continue;
    char said[160];
    std::snprintf(said, sizeof said, "settings: %s %g, comes back %g", v.name, v.held, v.given);
    return said;
  }
  if (doc.m_strProgramName != back.m_strProgramName)
    return "settings: program name \"" + Utf8(doc.m_strProgramName) + "\", comes back \"" +
           Utf8(back.m_strProgramName) + "\"";
  if (doc.m_strPassword != back.m_strPassword) return "settings: the password comes back otherwise";
  return {};
}

// The image read back beside the diagram.
struct Given {
  CZaradDoc back;
  std::string failure;
  std::map<int, CBlockObj*> byNumber;

  Given(const CZaradDoc& doc, const ProgramImage& image)
      : back(NewDocumentSettings{kDocFbd, doc.m_wModelCode}) {
    ReadBackFailure failed;
    if (image.table.empty() || !ReadBackProgramImage(image, doc.m_wModelCode, back, &failed)) {
      failure = "image: " + (image.table.empty() ? std::string("the compile failed") : failed.error.ToUtf8());
      return;
    }
    for (CBlockObj* b : back.m_blocks) byNumber.emplace(b->m_nNumber, b);
  }

  std::string BlockOtherwise(const CZaradDoc& doc, const Places& places, size_t place, CZaradDoc* pages) {
    const auto found = byNumber.find(kFirstFunctionBlockNumber + static_cast<int>(place));
    const CBlockObj& held = *places.functions[place];
    if (found == byNumber.end())
      return "B" + std::to_string(held.m_nNumber - kFirstFunctionBlockNumber) + ": does not come back";
    std::string said =
        FunctionBlockOtherwise(doc, places, held, back, *found->second, IsNewerImageSeries(doc.m_wModelCode));
    if (said.empty() && pages != nullptr) {
      if (backPlaces.empty()) backPlaces = FunctionBlockPlaces(back);
      said = PagesOtherwise(*pages, const_cast<CBlockObj&>(held), places.placeOf, back, *found->second,
                            backPlaces);
    }
    return said;
  }
  std::map<int, int> backPlaces;  // (found when the pages are judged)
};

// What the program properties show that the image has no place for: the program's
// general data and the device model stay in the file (its name and password go, on the
// Parameter page); the logo goes as it shows on the device, whether it was inverted for
// that is the file's.
Kept KeptBySettingsAreas(const CParamPage& page, int id, const CControlHost&) {
  if (dynamic_cast<const CGeneral*>(&page) != nullptr ||
      dynamic_cast<const CSelectHardware*>(&page) != nullptr)
    return Kept::kNothing;
  if (dynamic_cast<const CStartUpBmp*>(&page) != nullptr && id == CStartUpBmp::kIdInverse)
    return Kept::kNothing;
  return Kept::kAll;
}

// The program's settings beside those a device gives back, judged by the program
// properties and (newer series) the message-text settings.
std::string SettingsPagesOtherwise(CZaradDoc& doc, CZaradDoc& back) {
  {
    OpenProgramSheet shown(doc);
    OpenProgramSheet comes(back);
    const std::string said = FirstShownDifference(ShownBySheet(shown, doc, KeptBySettingsAreas),
                                                  ShownBySheet(comes, back, KeptBySettingsAreas));
    if (!said.empty()) return "program properties: " + said;
  }
  if (!IsNewerImageSeries(doc.m_wModelCode)) return {};
  OpenSettingsSheet shown(doc);
  OpenSettingsSheet comes(back);
  const std::string said = FirstShownDifference(ShownBySheet(shown, doc), ShownBySheet(comes, back));
  return said.empty() ? said : "message-text settings: " + said;
}

// One clock for both sides of a judgement: the local time read once, so that what shows the
// time (an element of the time or the date, and the time and date a message text takes when
// it is first drawn) shows the same instant on the diagram's pages and on those given back,
// as one paint of a page shows one. The diagram's message texts take their time anew within
// it, and keep the one they had after.
class OneClock {
 public:
  explicit OneClock(CZaradDoc* doc) {
    if (doc == nullptr) return;
    for (CBlockObj* b : doc->m_blocks)
      if (auto* text = dynamic_cast<CBlockMSGTEXT*>(b)) {
        m_kept.push_back({text, text->m_bCaptureTime, text->m_bCaptureDate, text->m_strEnableTimeShort,
                          text->m_strEnableDate, text->m_strEnableTime});
        text->m_bCaptureTime = text->m_bCaptureDate = 1;
      }
  }
  ~OneClock() {
    for (const Kept& k : m_kept) {
      k.text->m_bCaptureTime = k.captureTime, k.text->m_bCaptureDate = k.captureDate;
      k.text->m_strEnableTimeShort = k.timeShort, k.text->m_strEnableDate = k.date;
      k.text->m_strEnableTime = k.time;
    }
  }
  OneClock(const OneClock&) = delete;
  OneClock& operator=(const OneClock&) = delete;

 private:
  struct Kept {
    CBlockMSGTEXT* text;
    int captureTime, captureDate;
    CString timeShort, date, time;
  };
  LocalTimeHeld m_held;
  std::vector<Kept> m_kept;
};

std::map<int, std::string> BlocksOtherwise(const CZaradDoc& doc, const ProgramImage& image,
                                           CZaradDoc* pages) {
  const OneClock clock(pages);
  std::map<int, std::string> found;
  Given given(doc, image);
  if (!given.failure.empty()) {
    found.emplace(-1, given.failure);
    return found;
  }
  const Places places(doc);
  for (size_t place = 0; place < places.functions.size(); ++place) {
    std::string said = given.BlockOtherwise(doc, places, place, pages);
    if (!said.empty()) found.emplace(places.functions[place]->m_nNumber, std::move(said));
  }
  return found;
}

std::string FirstOtherwise(const CZaradDoc& doc, const ProgramImage& image, CZaradDoc* pages,
                           bool settingsPages) {
  const OneClock clock(pages);
  Given given(doc, image);
  if (!given.failure.empty()) return given.failure;
  const bool newer = IsNewerImageSeries(doc.m_wModelCode);
  const Places places(doc);
  for (size_t place = 0; place < places.functions.size(); ++place) {
    const std::string said = given.BlockOtherwise(doc, places, place, pages);
    if (!said.empty()) return said;
  }
  if (given.byNumber.count(kFirstFunctionBlockNumber + static_cast<int>(places.functions.size())) != 0)
    return "more function blocks come back than the diagram holds";
  for (const CBlockObj* b : doc.m_blocks) {
    const int t = b->m_nType;
    if (t != kTypeOutput && t != kTypeFlag && t != kTypeAnalogOutput && t != kTypeAnalogFlag &&
        t != kTypeOpenConnector)
      continue;
    const auto found = given.byNumber.find(b->m_nNumber);
    const std::string h = ShownReads(doc, places, *b, 0);
    const std::string v = found != given.byNumber.end() ? BackReads(given.back, *found->second, 0) : "-";
    if (h != v)
      return "operand " + std::to_string(b->m_nNumber) + ": reads " + h + ", comes back reading " + v;
  }
  if (pages != nullptr) {
    // Each operand that comes back, by its number.
    std::map<int, int> backPlaces;
    for (CBlockObj* b : pages->m_blocks) {
      if (CZaradDoc::GetTypeClass(static_cast<UINT>(b->m_nType)) != 1) continue;
      const auto found = given.byNumber.find(b->m_nNumber);
      if (found == given.byNumber.end() || found->second->m_nType != b->m_nType) continue;
      if (backPlaces.empty()) backPlaces = FunctionBlockPlaces(given.back);
      const std::string said =
          PagesOtherwise(*pages, *b, places.placeOf, given.back, *found->second, backPlaces);
      if (!said.empty()) return said;
    }
  }
  if (newer) {
    const std::string said = DataLogOtherwise(doc, places, given.back, pages);
    if (!said.empty()) return said;
  }
  std::string said = SettingsOtherwise(doc, given.back);
  if (said.empty() && pages != nullptr && settingsPages) said = SettingsPagesOtherwise(*pages, given.back);
  return said;
}

}  // namespace

std::map<int, std::string> BlocksShownOtherwise(const CZaradDoc& doc, const ProgramImage& image) {
  return BlocksOtherwise(doc, image, nullptr);
}

std::string FirstShownOtherwise(const CZaradDoc& doc, const ProgramImage& image) {
  return FirstOtherwise(doc, image, nullptr, false);
}

std::map<int, std::string> BlocksShownOtherwise(CZaradDoc& doc, const ProgramImage& image, JudgedBy by) {
  return BlocksOtherwise(doc, image, by != JudgedBy::kText ? &doc : nullptr);
}

std::string FirstShownOtherwise(CZaradDoc& doc, const ProgramImage& image, JudgedBy by) {
  return FirstOtherwise(doc, image, by != JudgedBy::kText ? &doc : nullptr, by == JudgedBy::kPages);
}
