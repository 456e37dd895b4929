// One value set on an input is one setting, whatever the way: the Inputs bar's field (on the
// operand's first contact), the value pop-up (on the other contact of the operand), the
// Simulation page of its sheet by Apply in a simulation and by OK outside one give Save the
// same bytes, and the setting Save writes holds its value within its range: the value is held
// to the range the input runs with (the one the functions it feeds give it with the automatic
// range), and that range is kept with it where the value would lie outside the one filed. And
// a value set through one contact of an operand and taken back to where the user began
// through another is no step and no mark, and Save writes nothing new.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "blocks/analog_blocks.h"
#include "blocks/analog_range_tracer.h"
#include "editor/diagram_editor.h"
#include "editor/sim_bar_items.h"
#include "model/block_codes.h"
#include "model/zarad_doc.h"
#include "pages/memory_host.h"
#include "pages/sim_page.h"
#include "platform/message_sink.h"
#include "support/diagram_builder.h"
#include "support/open_sheets.h"
#include "support/simulation_sheets.h"

namespace {

// A diagram with an input whose value the ways set, as a file holds it.
struct Subject {
  std::string name;
  int kind;
  // Builds the diagram: the input (or the operand's first contact) and the other contact of
  // its operand (the input itself on a function block diagram).
  std::function<std::pair<CBlockObj*, CBlockObj*>(CZaradDoc&)> build;
  // The range the input runs with: the one the functions it feeds give it, or its own.
  int lo, hi;
};

CBlockObj* AddAt(CZaradDoc& doc, int type, CPoint at) {
  CBlockObj* b = doc.AddBlock(MakeBlockOfType(type, BlockContext::For(&doc)));
  b->m_ptPos = b->m_ptDragStart = at;
  return b;
}

CBlockAnalog* Trigger(CZaradDoc& doc, CPoint at) {
  auto* trigger = static_cast<CBlockAnalog*>(AddAt(doc, kTypeATHTRG, at));
  trigger->m_nRangeMin = -500;
  trigger->m_nRangeMax = 2000;
  return trigger;
}

// An analog input read by two contacts, the first into a threshold trigger that measures
// -500..2000; setting, where given, the operand's filed setting.
std::pair<CBlockObj*, CBlockObj*> TwoAnalogContacts(CZaradDoc& doc, std::optional<AnalogSimSetting> setting) {
  doc.MakePowerBus();
  CDiagramEditor core(&doc);
  CBlockObj* bus = doc.m_powerBus.GetHead();
  CBlockObj* first = AddAt(doc, kTypeAnalogContact, CPoint(120, 100));
  CBlockObj* second = AddAt(doc, kTypeAnalogContact, CPoint(120, 200));
  for (CBlockObj* contact : {first, second}) {
    contact->m_nOperand = kFirstAnalogInputOperand;
    EXPECT_NE(core.ConnectBlockPins(bus, kFirstOutputPin, contact, 0, true), nullptr);
  }
  EXPECT_NE(core.ConnectBlockPins(first, kFirstOutputPin, Trigger(doc, CPoint(300, 100)), 0, true), nullptr);
  if (setting) doc.m_analogSimSettings[kFirstAnalogInputOperand] = *setting;
  return {first, second};
}

AnalogSimSetting Setting(int autoRange, int value, int min, int max, int mode) {
  AnalogSimSetting s;
  s.nValues[kSimSettingAuto] = autoRange;
  s.nValues[kSimSettingValue] = value;
  s.nValues[kSimSettingMin] = min;
  s.nValues[kSimSettingMax] = max;
  s.nValues[kSimSettingMode] = mode;
  return s;
}

const std::vector<Subject>& Subjects() {
  static const std::vector<Subject> subjects = {
      {"an analog input without a setting read by two contacts, one into -500..2000", kDocLadder,
       [](CZaradDoc& doc) { return TwoAnalogContacts(doc, std::nullopt); }, -500, 2000},
      {"an analog input read by two contacts, filed automatic 0..9999 at 700", kDocLadder,
       [](CZaradDoc& doc) { return TwoAnalogContacts(doc, Setting(1, 700, 0, 9999, 3)); }, -500, 2000},
      {"an analog input read by two contacts, filed automatic 0..1000 at 0", kDocLadder,
       [](CZaradDoc& doc) { return TwoAnalogContacts(doc, Setting(1, 0, 0, 1000, 3)); }, -500, 2000},
      {"an analog input read by two contacts, its own range 100..1500", kDocLadder,
       [](CZaradDoc& doc) { return TwoAnalogContacts(doc, Setting(0, 200, 100, 1500, 3)); }, 100, 1500},
      {"an input read by two contacts in Frequency mode, automatic", kDocLadder,
       [](CZaradDoc& doc) {
         doc.MakePowerBus();
         CDiagramEditor core(&doc);
         CBlockObj* first = AddAt(doc, kTypeMakeContact, CPoint(120, 100));
         CBlockObj* second = AddAt(doc, kTypeBreakContact, CPoint(120, 200));
         for (CBlockObj* contact : {first, second}) {
           contact->m_nOperand = kFirstInputOperand;
           EXPECT_NE(core.ConnectBlockPins(doc.m_powerBus.GetHead(), kFirstOutputPin, contact, 0, true),
                     nullptr);
         }
         doc.m_analogSimSettings[kFirstInputOperand] = Setting(1, 0, 0, 9999, 3);
         return std::pair{first, second};
       },
       0, 9999},
      {"an analog input filed automatic 0..1000 into -500..2000", kDocFbd,
       [](CZaradDoc& doc) {
         CDiagramEditor core(&doc);
         CBlockObj* ai = AddAt(doc, kTypeAnalogInput, CPoint(100, 100));
         ai->m_bAutoRange = 1, ai->m_nMinValue = 0, ai->m_nMaxValue = 1000, ai->m_nSimValue = 0;
         EXPECT_NE(core.ConnectBlockPins(ai, kFirstOutputPin, Trigger(doc, CPoint(300, 100)), 0), nullptr);
         return std::pair{ai, ai};
       },
       -500, 2000},
      {"an input in Frequency mode, its own range 10..500", kDocFbd,
       [](CZaradDoc& doc) {
         CBlockObj* input = AddAt(doc, kTypeInput, CPoint(100, 100));
         input->m_nParam26 = 3;
         input->m_bAutoRange = 0, input->m_nMinValue = 10, input->m_nMaxValue = 500, input->m_nSimValue = 10;
         CDiagramBuilder::Wire(input, AddAt(doc, kTypeFlag, CPoint(300, 100)), 0);
         return std::pair{input, input};
       },
       10, 500},
  };
  return subjects;
}

constexpr int kValues[] = {-32767, -501, -500, -1,   0,    9,    10,   50,   99,    100,  300,
                           700,    1000, 1001, 1500, 1501, 2000, 2001, 9999, 12000, 32767};

enum class Way { kSheetOk, kSheetApply, kInputsBar, kPopup };
const char* Said(Way way) {
  switch (way) {
    case Way::kSheetOk:
      return "its sheet's OK outside a simulation";
    case Way::kSheetApply:
      return "its sheet's Apply in a simulation";
    case Way::kInputsBar:
      return "the Inputs bar";
    case Way::kPopup:
      return "the value pop-up on the operand's other contact";
  }
  return "";
}

struct Document {
  CDiagramBuilder d;
  CBlockObj* first = nullptr;
  CBlockObj* other = nullptr;
  std::vector<BYTE> file;
  explicit Document(const Subject& s) : d(s.kind) {
    d.Doc().m_sizePage = CSize(2000, 1400);
    std::tie(first, other) = s.build(d.Doc());
    EXPECT_TRUE(d.Doc().m_undo.RestartWith(&d.Doc(), CUndoBuffer::Baseline::kFileHolds));
    file = d.Doc().SaveToBytes();
  }
};

// The value typed on the Simulation page of the input's sheet: false where the page does not
// take it as typed (its edit holds fewer digits, or no sign).
bool TypeOnSimulationPage(OpenSheet& sheet, int value) {
  for (size_t p = 0; p < sheet.Pages().size(); ++p) {
    if (!dynamic_cast<CSimulation*>(sheet.Pages()[p])) continue;
    CMemoryHost& h = sheet.Host(p);
    const CString text = FormatString(u"%d", value);
    h.Type(CSimulation::kIdCurrent, text);
    return h.GetText(CSimulation::kIdCurrent) == text && sheet.OK(p);
  }
  return false;
}

// What Save writes after the value set one way; nullopt where the way cannot set it. A value
// the input takes as the one its control (the Inputs bar's field, the pop-up's slider) showed
// when the simulation started it is no value set there: the control changes nothing.
std::optional<std::vector<BYTE>> SetOneWay(const Subject& subject, int value, Way way) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  Document doc(subject);
  CZaradDoc& d = doc.d.Doc();
  if (way == Way::kSheetOk) {
    OpenBlockSheet sheet(d, *doc.first);
    if (!TypeOnSimulationPage(sheet, value)) return std::nullopt;
    sheet.Store();
    return d.SaveToBytes();
  }
  SimulatedDocument simulated(d);
  switch (way) {
    case Way::kSheetApply: {
      OpenModelessSheet sheet(d, *doc.first);
      if (!sheet.Found() || !TypeOnSimulationPage(sheet, value)) return std::nullopt;
      break;
    }
    case Way::kInputsBar: {
      // The bar's field of the operand (or the input).
      const int number = d.IsLadder() ? doc.first->m_nOperand : doc.first->m_nNumber;
      CBlockObj* block = nullptr;
      for (const SimBarItem& item : CollectSimInputs(&d))
        if (item.nNumber == number && item.bWide) block = item.block;
      EXPECT_NE(block, nullptr) << subject.name;
      if (block == nullptr || SimValueShown(&d, block) == std::clamp(value, subject.lo, subject.hi))
        return std::nullopt;
      simulated.Core().SetSimValue(block, value);
      break;
    }
    case Way::kPopup: {
      // The slider offers the range the input shows while the simulation runs.
      const AnalogSimSetting* running = FindOperandSimSetting(&d, doc.other->m_nOperand);
      const int lo = d.IsLadder() && running ? running->nValues[kSimSettingMin] : doc.other->m_nMinValue;
      const int hi = d.IsLadder() && running ? running->nValues[kSimSettingMax] : doc.other->m_nMaxValue;
      if (value < std::min(lo, hi) || value > std::max(lo, hi) || SimValueShown(&d, doc.other) == value)
        return std::nullopt;
      simulated.Core().SetSimValue(doc.other, value);
      break;
    }
    default:
      break;
  }
  simulated.Leave();
  return d.SaveToBytes();
}

// The setting Save writes of the input: {automatic, value, minimum, maximum} of the
// operand's setting or of the input block.
std::optional<AnalogSimSetting> SavedSetting(const std::vector<BYTE>& bytes, const Subject& subject) {
  CZaradDoc saved;
  CString error;
  EXPECT_TRUE(saved.LoadFromBytes(bytes, "saved", &error)) << error.ToUtf8();
  Document made(subject);
  if (saved.IsLadder()) {
    const auto it = saved.m_analogSimSettings.find(static_cast<UINT>(made.first->m_nOperand));
    if (it == saved.m_analogSimSettings.end()) return std::nullopt;
    return it->second;
  }
  const CBlockObj* input = saved.FindBlockByNumber(made.first->m_nNumber);
  if (input == nullptr) return std::nullopt;
  return Setting(input->m_bAutoRange, input->m_nSimValue, input->m_nMinValue, input->m_nMaxValue,
                 input->m_nParam26);
}

}  // namespace

// Each value set each way on each input: every way that takes the value gives the bytes the
// sheet's OK outside a simulation gives (or, where the sheet's page does not take it, the
// bytes the other ways give each other), and the setting saved holds the value set, held to
// the range the input runs with, within the range saved with it.
TEST(SimValueWaysTest, OneValueIsOneSettingWhateverTheWay) {
  int probes = 0, outside = 0, differ = 0;
  for (const Subject& subject : Subjects()) {
    for (int value : kValues) {
      SCOPED_TRACE(subject.name + ", " + std::to_string(value));
      std::map<Way, std::vector<BYTE>> saved;
      for (Way way : {Way::kSheetOk, Way::kSheetApply, Way::kInputsBar, Way::kPopup})
        if (std::optional<std::vector<BYTE>> bytes = SetOneWay(subject, value, way)) saved[way] = *bytes;
      if (saved.empty()) continue;
      const Way reference = saved.begin()->first;
      for (const auto& [way, bytes] : saved) {
        ++probes;
        if (bytes != saved.at(reference)) {
          ++differ;
          ADD_FAILURE() << Said(way) << " saves other bytes than " << Said(reference);
        }
        const std::optional<AnalogSimSetting> s = SavedSetting(bytes, subject);
        if (!s) {
          // An operand without a setting keeps none where the value is the one it shows.
          EXPECT_EQ(bytes, Document(subject).file) << Said(way);
          EXPECT_EQ(std::clamp(value, subject.lo, subject.hi), 0) << Said(way);
          continue;
        }
        const int* n = s->nValues;
        const int v = n[kSimSettingValue];
        if (v < std::min(n[kSimSettingMin], n[kSimSettingMax]) ||
            v > std::max(n[kSimSettingMin], n[kSimSettingMax])) {
          ++outside;
          ADD_FAILURE() << Said(way) << " saves the value " << v << " outside its range " << n[kSimSettingMin]
                        << ".." << n[kSimSettingMax];
        }
        EXPECT_EQ(v, std::clamp(value, subject.lo, subject.hi)) << Said(way);
      }
    }
  }
  std::printf(
      "%d probes, %d save a value outside the range saved with it, %d save other bytes than another way\n",
      probes, outside, differ);
  EXPECT_GT(probes, 250);
}

// The setting each way makes of an analog input without one that two contacts read, one into
// a threshold trigger that measures -500..2000: automatic -500..2000 in Frequency mode, the
// value held within it; of one filed automatic 0..9999 at 700, that range and the value held
// within -500..2000; of one of its own range 100..1500, that range.
TEST(SimValueWaysTest, TheSettingAValueMakes) {
  struct Case {
    size_t subject;
    int value;
    AnalogSimSetting expected;
  };
  const Case cases[] = {
      {0, 9999, Setting(1, 2000, -500, 2000, 3)}, {0, 300, Setting(1, 300, -500, 2000, 3)},
      {0, -900, Setting(1, -500, -500, 2000, 3)}, {1, 9999, Setting(1, 2000, 0, 9999, 3)},
      {1, 1200, Setting(1, 1200, 0, 9999, 3)},    {1, -300, Setting(1, -300, -500, 2000, 3)},
      {2, 1500, Setting(1, 1500, -500, 2000, 3)}, {2, 800, Setting(1, 800, 0, 1000, 3)},
      {3, 1400, Setting(0, 1400, 100, 1500, 3)},  {3, 9999, Setting(0, 1500, 100, 1500, 3)},
  };
  for (const Case& c : cases) {
    const Subject& subject = Subjects()[c.subject];
    for (Way way : {Way::kSheetOk, Way::kSheetApply, Way::kInputsBar}) {
      SCOPED_TRACE(subject.name + ", " + std::to_string(c.value) + ", " + Said(way));
      const std::optional<std::vector<BYTE>> bytes = SetOneWay(subject, c.value, way);
      ASSERT_TRUE(bytes.has_value());
      const std::optional<AnalogSimSetting> s = SavedSetting(*bytes, subject);
      ASSERT_TRUE(s.has_value());
      for (int i = 0; i < 5; ++i) EXPECT_EQ(s->nValues[i], c.expected.nValues[i]) << "field " << i;
    }
  }
}

// A value set through one contact of an operand without a setting (the pop-up on it, or the
// Inputs bar, which stands on the operand's first contact), then taken back to where the user
// began through the other contact: no step, no mark, and Save writes the file's bytes, in the
// simulation and after it.
TEST(SimValueWaysTest, AValueTakenBackThroughAnotherContactChangesNothing) {
  for (int value : {300, 2000, -500, 1}) {
    for (bool firstThenOther : {true, false}) {
      SCOPED_TRACE(std::to_string(value) + (firstThenOther ? ", first then other" : ", other then first"));
      Document doc(Subjects()[0]);
      CZaradDoc& d = doc.d.Doc();
      const int steps = d.m_undo.m_nIndex;
      SimulatedDocument simulated(d);
      CBlockObj* by = firstThenOther ? doc.first : doc.other;
      CBlockObj* back = firstThenOther ? doc.other : doc.first;
      const int start = SimValueShown(&d, back);
      simulated.Core().SetSimValue(by, value);
      if (value != start) {
        EXPECT_TRUE(d.IsModified());
        EXPECT_EQ(d.m_undo.m_nIndex, steps + 1);
      }
      simulated.Core().SetSimValue(back, start);
      EXPECT_EQ(d.SaveToBytes(), doc.file);
      EXPECT_FALSE(d.IsModified());
      EXPECT_EQ(d.m_undo.m_nIndex, steps);
      simulated.Leave();
      EXPECT_EQ(d.SaveToBytes(), doc.file);
      EXPECT_FALSE(d.IsModified());
    }
  }
}
