// What a simulation computes is the simulation's: entering, running and leaving a
// simulation in which the user sets nothing leave what Save writes as it was, during
// the simulation too, whatever the blocks refer to; what the user sets during one is
// kept when it ends, marks the diagram at once and is a step Undo takes back. Judged by
// the bytes Save writes.
#include "model/simulation_records.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "blocks/analog_blocks.h"
#include "blocks/analog_range_tracer.h"
#include "blocks/block_factory.h"
#include "blocks/data_log_block.h"
#include "editor/diagram_editor.h"
#include "model/block_kind.h"
#include "platform/archive.h"
#include "support/diagram_builder.h"
#include "support/fixture_files.h"
#include "support/large_diagrams.h"
#include "support/sample_document.h"
#include "support/sim_time.h"

namespace {

const SYSTEMTIME kStart = SimTime(2026, 1, 5, 10, 0, 0, 0, 1);

struct Rig {
  CDiagramBuilder d;
  CDiagramEditor core{&d.Doc()};
  explicit Rig(int kind = kDocFbd) : d(kind) {
    d.Doc().m_sizePage = CSize(2000, 1400);
    core.SetClientSize(CSize(600, 400));
    core.OnInitialUpdate();
  }
  CZaradDoc& Doc() { return d.Doc(); }
  // The document as its file holds it: opened, its history started there.
  std::vector<BYTE> Opened() {
    EXPECT_TRUE(Doc().m_undo.RestartWith(&Doc(), CUndoBuffer::Baseline::kFileHolds));
    EXPECT_FALSE(Doc().IsModified());
    return Doc().SaveToBytes();
  }
  // Scans, switching every input and key on and off as they go: what a user does to a
  // running simulation without setting anything Save writes.
  void Run(int scans) {
    for (int i = 0; i < scans; ++i) {
      if (i % 2 == 0)
        for (CBlockObj* b : Doc().m_blocks) core.SetSimInputState(b, (i / 2) % 2 == 0 ? 1 : 0);
      core.GetScanDriver().Tick();
      core.Scan();
    }
  }
};

// A block's record as a save of doc writes it.
std::vector<BYTE> Record(CZaradDoc& doc, CBlockObj& block) {
  CArchive ar;
  ar.m_pDocument = &doc;
  block.Serialize(ar);
  return ar.TakeBytes();
}

void LoadFixture(CZaradDoc& doc, const char* name) {
  CString error;
  ASSERT_TRUE(doc.LoadFromBytes(ReadFixtureBytes(name), name, &error)) << error.ToUtf8();
}

// The records of the document's blocks that differ from those of bytes (the same
// diagram as stored): how much of what a simulation computes lies in fields Save writes.
int RecordsOtherThan(CZaradDoc& doc, const std::vector<BYTE>& bytes) {
  CZaradDoc filed;
  CString error;
  if (!filed.LoadFromBytes(bytes, "filed", &error)) return -1;
  int differ = 0;
  auto it = filed.m_blocks.begin();
  for (CBlockObj* b : doc.m_blocks) {
    if (it == filed.m_blocks.end()) return -1;
    differ += Record(doc, *b) != Record(filed, **it);
    ++it;
  }
  return differ;
}

}  // namespace

// Every stored sample and the program's own: Save writes the same bytes before, during
// and after a simulation in which nothing is set; nothing is marked and the undo store
// writes no mark. Files that hold states a simulation has while it runs (saved during
// one by an earlier version, or made elsewhere) keep them as filed.
TEST(SimulationRecordsTest, ASimulationInWhichNothingIsSetChangesNothingSaveWrites) {
  struct Diagram {
    std::string name;
    int kind;
    std::function<void(CZaradDoc&)> build;
  };
  const auto fixture = [](const char* name) { return [name](CZaradDoc& doc) { LoadFixture(doc, name); }; };
  const std::vector<Diagram> diagrams = {
      {"sample", kDocFbd, [](CZaradDoc& doc) { BuildSampleDocument(doc, SampleEighths(2)); }},
      {"stair_light.bfb", kDocFbd, fixture("stair_light.bfb")},
      {"tank_heater.bfb", kDocFbd, fixture("tank_heater.bfb")},
      {"pump_station.bfb", kDocFbd, fixture("pump_station.bfb")},
      {"ladder_simple.bld", kDocLadder, fixture("ladder_simple.bld")},
      {"ladder of 12 rungs", kDocLadder, [](CZaradDoc& doc) { large_diagrams::BuildLadder(doc, 12); }},
      {"its conversion", kDocFbd,
       [](CZaradDoc& doc) { ASSERT_TRUE(large_diagrams::BuildConvertedLadder(doc, 12)); }},
  };
  int computedIntoRecords = 0;
  for (const Diagram& diagram : diagrams) {
    for (bool filedDuringASimulation : {false, true}) {
      SCOPED_TRACE(diagram.name + (filedDuringASimulation ? ", filed during a simulation" : ""));
      Rig r(diagram.kind);
      CZaradDoc& doc = r.Doc();
      diagram.build(doc);
      if (filedDuringASimulation) {
        // States a simulation has while it runs and gives up when it ends.
        int planted = 0;
        for (CBlockObj* b : doc.m_blocks) {
          if (doc.IsLadder()) b->m_nContactState = 1, ++planted;
          if (b->m_nType == kTypeAnalogInput) b->m_nSimValue = b->m_nMinValue + 1, ++planted;
          if (b->m_nType == kTypeMessageText) b->m_nParam1 = 1, ++planted;
        }
        if (planted == 0) continue;
      }
      const std::vector<BYTE> file = r.Opened();
      for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const unsigned writes = doc.m_undo.GetMarkWrites();
        r.core.EnterSimulation(kStart);
        EXPECT_EQ(doc.SaveToBytes(), file);
        r.Run(40);
        computedIntoRecords += RecordsOtherThan(doc, file);
        EXPECT_EQ(doc.SaveToBytes(), file);  // a save during the simulation
        EXPECT_FALSE(doc.IsModified());
        r.core.LeaveSimulation();
        EXPECT_EQ(doc.SaveToBytes(), file);
        EXPECT_EQ(RecordsOtherThan(doc, file), 0);
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(doc.m_undo.GetMarkWrites(), writes);
      }
    }
  }
  // The samples are no empty test: their simulations compute into the records.
  EXPECT_GT(computedIntoRecords, 20);
}

// Every kind's record read back into a block of the kind gives the record again, and one
// read back into the block it came from undoes what was changed of its fields since: what
// leaving a simulation rests on.
TEST(SimulationRecordsTest, EveryKindsRecordReadsBackAsItWasStored) {
  int kinds = 0;
  for (int kind : {kDocFbd, kDocLadder}) {
    for (int type = 0; type < 2000; ++type) {
      if (FindBlockKind(type) == nullptr) continue;
      CDiagramBuilder d(kind);
      std::unique_ptr<CBlockObj> made = MakeBlockOfType(type, BlockContext::For(&d.Doc()));
      if (!made) continue;
      SCOPED_TRACE(std::to_string(type) + (kind == kDocLadder ? " in a ladder" : ""));
      ++kinds;
      CBlockObj* block = d.Doc().AddBlock(std::move(made));
      block->m_strName = u"Name";
      block->m_strLabel = u"Label\r\n2";
      block->m_nParam14 = 1234;
      const std::vector<BYTE> record = Record(d.Doc(), *block);
      std::unique_ptr<CBlockObj> other = MakeBlockOfType(type, BlockContext::For(&d.Doc()));
      CSimulationRecords::LoadRecord(*other, record);
      EXPECT_EQ(Record(d.Doc(), *other), record);
      block->m_nParam14 = 4321;
      block->m_nContactState = 1;
      block->m_nSimValue = 77;
      block->m_strName = u"Another";
      CSimulationRecords::LoadRecord(*block, record);
      EXPECT_EQ(Record(d.Doc(), *block), record);
      // Bytes that are no record of the kind are refused.
      std::vector<BYTE> cut(record.begin(), record.end() - 1);
      EXPECT_THROW(CSimulationRecords::LoadRecord(*other, cut), CArchiveException);
    }
  }
  EXPECT_GT(kinds, 200);
}

// Every kind of block with each of its four references pointing at a counter that
// counts while the simulation runs: the thresholds and parameters a simulation takes
// from the referenced block are its own; Save writes the user's constants before,
// during and after it.
TEST(SimulationRecordsTest, EveryReferenceLeavesWhatTheUserSet) {
  std::set<int> written;  // kinds whose records the simulation computes into
  int kinds = 0;
  for (WORD model : {WORD{0x5188}, WORD{0x1106}}) {
    for (int type = 0; type < 2000; ++type) {
      const BlockKind* kind = FindBlockKind(type);
      if (kind == nullptr || CZaradDoc::GetTypeClass(static_cast<UINT>(type)) != 2) continue;
      SCOPED_TRACE(std::to_string(type) + " on model " + std::to_string(model));
      CDiagramBuilder d(kDocFbd, model);
      CZaradDoc& doc = d.Doc();
      const CDiagramBuilder::Counting counting = d.AddCounting();
      CBlockObj* counter = counting.counter;
      CBlockObj* pulses = counting.pulses;
      std::unique_ptr<CBlockObj> made = MakeBlockOfType(type, BlockContext::For(&doc));
      if (!made) continue;
      CBlockObj* block = doc.AddBlock(std::move(made));
      ++kinds;
      d.FeedAndRead(block);
      for (int k = 0; k < kRefCount; ++k) {
        block->m_bUseRef[k] = 1;
        block->m_pRef[k] = counter;
      }
      if (auto* analog = dynamic_cast<CBlockAnalog*>(block)) {
        analog->m_nThreshold1 = 500;
        analog->m_nThreshold2 = 400;
      }
      CDiagramEditor core(&doc);
      core.SetClientSize(CSize(600, 400));
      core.OnInitialUpdate();
      ASSERT_TRUE(doc.m_undo.RestartWith(&doc, CUndoBuffer::Baseline::kFileHolds));
      const std::vector<BYTE> file = doc.SaveToBytes();
      const std::vector<BYTE> record = Record(doc, *block);
      core.EnterSimulation(kStart);
      // Every input goes on and off (the block's enable among them), the counter's
      // counting input every other scan.
      for (int i = 0; i < 30; ++i) {
        for (CBlockObj* b : doc.m_blocks) core.SetSimInputState(b, (i / 4) % 2);
        core.SetSimInputState(pulses, i % 2);
        core.GetScanDriver().Tick();
        core.Scan();
      }
      ASSERT_GT(counter->m_dValue, 10);
      if (Record(doc, *block) != record) written.insert(type);
      EXPECT_EQ(doc.SaveToBytes(), file);
      core.LeaveSimulation();
      EXPECT_EQ(Record(doc, *block), record);
      EXPECT_EQ(doc.SaveToBytes(), file);
      EXPECT_FALSE(doc.IsModified());
    }
  }
  EXPECT_GT(kinds, 100);
  // The comparator, the threshold trigger and the watchdog take their thresholds from
  // the block they refer to, and the mathematic instruction its operands, into the
  // fields Save writes.
  for (int type : {kTypeACOMP, kTypeATHTRG, kTypeAWDOG, kTypeAMATH})
    EXPECT_TRUE(written.contains(type)) << type;
}

// The analog comparator's on-threshold 500 refers to a counter: while the simulation
// runs it compares with the counter's value (and shows it), and its record keeps 500;
// what the user changes of the block meanwhile is kept beside it, field by field.
TEST(SimulationRecordsTest, ASettingKeepsTheFieldsTheSimulationWroteAsTheUserLeftThem) {
  Rig r;
  CZaradDoc& doc = r.Doc();
  const CDiagramBuilder::Counting counting = r.d.AddCounting();
  CBlockObj* counter = counting.counter;
  CBlockObj* pulses = counting.pulses;
  auto* comparator = static_cast<CBlockAnalog*>(r.d.AddWired(kTypeACOMP));
  comparator->m_nThreshold1 = 500;
  comparator->m_nThreshold2 = 400;
  comparator->m_bUseRef[0] = 1;
  comparator->m_pRef[0] = counter;
  comparator->m_strName = u"CMP";
  r.Opened();
  r.core.EnterSimulation(kStart);
  for (int i = 0; i < 20; ++i) {
    r.core.SetSimInputState(pulses, i % 2);
    r.core.GetScanDriver().Tick();
    r.core.Scan();
  }
  const int counted = static_cast<int>(counter->m_dValue);
  ASSERT_GT(counted, 5);
  EXPECT_EQ(comparator->m_nThreshold1, counted);
  {
    // The user's setting: another off-threshold and a longer name.
    const CUserSetting setting(doc);
    comparator->m_nThreshold2 = 300;
    comparator->m_strName = u"COMPARE";
  }
  EXPECT_EQ(comparator->m_nThreshold1, counted);  // the simulation goes on as it was
  r.core.LeaveSimulation();
  EXPECT_EQ(comparator->m_nThreshold1, 500);
  EXPECT_EQ(comparator->m_nThreshold2, 300);
  EXPECT_EQ(comparator->m_strName, CString(u"COMPARE"));
  CZaradDoc reread;
  CString error;
  ASSERT_TRUE(reread.LoadFromBytes(doc.SaveToBytes(), "saved", &error)) << error.ToUtf8();
  const auto* saved = dynamic_cast<const CBlockAnalog*>(reread.FindBlockByNumber(comparator->m_nNumber));
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->m_nThreshold1, 500);
  EXPECT_EQ(saved->m_nThreshold2, 300);
}

// A value set on the Inputs bar or the pop-up (an analog input's, a ladder analog
// contact's) is the user's: Save writes it during the simulation and after it, it marks
// the diagram at once, and it is one step however many values the field or the slider
// passed; Undo takes it back to the file's bytes, Redo gives it again. A value set in
// the next simulation is a step of its own.
TEST(SimulationRecordsTest, AValueSetDuringASimulationIsKeptAndIsAStep) {
  for (int kind : {kDocFbd, kDocLadder}) {
    SCOPED_TRACE(kind);
    Rig r(kind);
    CZaradDoc& doc = r.Doc();
    const bool ladder = kind == kDocLadder;
    if (ladder) doc.MakePowerBus();
    const int type = ladder ? kTypeAnalogContact : kTypeAnalogInput;
    CBlockObj* input = r.d.Add(type);
    if (ladder) {
      // A contact on AI1, with the slider setting of the operand it addresses.
      input->m_nOperand = kFirstAnalogInputOperand;
      input->m_bAutoRange = 0;
      input->m_nMinValue = 0;
      input->m_nMaxValue = 1000;
      AnalogSimSetting& s = doc.m_analogSimSettings[kFirstAnalogInputOperand];
      s.nValues[kSimSettingMax] = 1000;
      s.nValues[kSimSettingMode] = 3;  // Frequency
    } else {
      r.d.FeedAndRead(input);
    }
    const std::vector<BYTE> file = r.Opened();
    // What Save writes with the value set, made apart from the editor.
    const auto withValue = [&](int value) {
      CZaradDoc expected;
      expected.m_sizePage = doc.m_sizePage;  // a ladder's rail is as long as the screen's page
      CString error;
      EXPECT_TRUE(expected.LoadFromBytes(file, "file", &error));
      // An input's value, a contact's operand's (the contact's own record stays as filed).
      if (ladder) expected.m_analogSimSettings[kFirstAnalogInputOperand].nValues[kSimSettingValue] = value;
      for (CBlockObj* b : expected.m_blocks)
        if (b->m_nType == type && !ladder) b->m_nSimValue = value;
      return expected.SaveToBytes();
    };
    const int steps = doc.m_undo.m_nIndex;
    r.core.EnterSimulation(kStart);
    for (int value : {3, 30, 300}) r.core.SetSimValue(input, value);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.m_undo.m_nIndex, steps + 1);
    r.Run(10);
    EXPECT_EQ(doc.SaveToBytes(), withValue(300));
    r.core.LeaveSimulation();
    EXPECT_EQ(doc.SaveToBytes(), withValue(300));
    EXPECT_TRUE(doc.IsModified());
    ASSERT_TRUE(doc.m_undo.Undo());
    EXPECT_EQ(doc.SaveToBytes(), file);
    EXPECT_FALSE(doc.IsModified());
    ASSERT_TRUE(doc.m_undo.Redo());
    EXPECT_EQ(doc.SaveToBytes(), withValue(300));
    EXPECT_TRUE(doc.IsModified());
    // The blocks are the step's now.
    input = nullptr;
    for (CBlockObj* b : doc.m_blocks)
      if (b->m_nType == type) input = b;
    ASSERT_NE(input, nullptr);
    // The next simulation's value is a step of its own.
    r.core.EnterSimulation(kStart);
    r.core.SetSimValue(input, 7);
    EXPECT_EQ(doc.SaveToBytes(), withValue(7));
    r.core.LeaveSimulation();
    EXPECT_EQ(doc.m_undo.m_nIndex, steps + 2);
    ASSERT_TRUE(doc.m_undo.Undo());
    EXPECT_EQ(doc.SaveToBytes(), withValue(300));
  }
}

namespace {

// The range an input runs with in a simulation: the one the functions it feeds give it (with
// its automatic range), or its own.
struct Runs {
  int lo;
  int hi;
};
// Two analog inputs, or contacts, into a threshold trigger that measures -500..2000.
constexpr Runs kTrigger{-500, 2000};

// A document with a control's block in it, as a file holds it, for the values a user sets.
struct ValueCase {
  std::string name;
  int kind;
  // Builds the diagram; gives the block the control sets (the pop-up's, the Inputs bar
  // field's).
  std::function<CBlockObj*(CZaradDoc&)> build;
  std::vector<int> values;
  Runs runs;
};

CBlockObj* AddAt(CZaradDoc& doc, int type, CPoint at) {
  CBlockObj* b = doc.AddBlock(MakeBlockOfType(type, BlockContext::For(&doc)));
  b->m_ptPos = b->m_ptDragStart = at;
  return b;
}

// A ladder's analog contact on AI1 and one on AI2 into a threshold trigger that measures
// -500..2000: the contacts' ranges follow it while the simulation runs. AI1 keeps a
// setting of automatic range 0..9999 when filed is true; AI2 none.
CBlockObj* BuildAnalogContacts(CZaradDoc& doc, bool filed) {
  doc.MakePowerBus();
  CDiagramEditor core(&doc);
  CBlockObj* bus = doc.m_powerBus.GetHead();
  auto* trigger = static_cast<CBlockAnalog*>(AddAt(doc, kTypeATHTRG, CPoint(300, 100)));
  trigger->m_nRangeMin = -500;
  trigger->m_nRangeMax = 2000;
  CBlockObj* ai1 = AddAt(doc, kTypeAnalogContact, CPoint(120, 100));
  ai1->m_nOperand = kFirstAnalogInputOperand;
  CBlockObj* ai2 = AddAt(doc, kTypeAnalogContact, CPoint(120, 200));
  ai2->m_nOperand = kFirstAnalogInputOperand + 1;
  EXPECT_NE(core.ConnectBlockPins(bus, kFirstOutputPin, ai1, 0, true), nullptr);
  EXPECT_NE(core.ConnectBlockPins(bus, kFirstOutputPin, ai2, 0, true), nullptr);
  EXPECT_NE(core.ConnectBlockPins(ai1, kFirstOutputPin, trigger, 0, true), nullptr);
  EXPECT_NE(core.ConnectBlockPins(ai2, kFirstOutputPin, trigger, 1, true), nullptr);
  if (filed) {
    ai1->m_bAutoRange = 1;
    ai1->m_nMinValue = 0;
    ai1->m_nMaxValue = 9999;
    doc.m_analogSimSettings[kFirstAnalogInputOperand].nValues[kSimSettingAuto] = 1;
    doc.m_analogSimSettings[kFirstAnalogInputOperand].nValues[kSimSettingMax] = 9999;
    doc.m_analogSimSettings[kFirstAnalogInputOperand].nValues[kSimSettingMode] = 3;
  }
  return ai1;
}

const std::vector<ValueCase>& ValueCases() {
  static const std::vector<ValueCase> cases = {
      {"an analog input filed at 700, the simulation starting it at 0",
       kDocFbd,
       [](CZaradDoc& doc) {
         CDiagramBuilder::Wire(AddAt(doc, kTypeAnalogInput, CPoint(100, 100)),
                               AddAt(doc, kTypeAnalogFlag, CPoint(300, 100)), 0);
         CBlockObj* ai = doc.m_blocks.GetHead();
         ai->m_bAutoRange = 0;
         ai->m_nMinValue = 0;
         ai->m_nMaxValue = 1000;
         ai->m_nSimValue = 700;
         return ai;
       },
       {300, 1000},
       {0, 1000}},
      {"tank_heater.bfb's AI1, whose range follows the functions it feeds",
       kDocFbd,
       [](CZaradDoc& doc) {
         LoadFixture(doc, "tank_heater.bfb");
         return doc.FindBlockByNumber(kFirstAnalogInputOperand);
       },
       {300, -400, 1500, 700},
       kTrigger},
      {"an input in Frequency mode",
       kDocFbd,
       [](CZaradDoc& doc) {
         CBlockObj* input = AddAt(doc, kTypeInput, CPoint(100, 100));
         input->m_nParam26 = 3;
         CDiagramBuilder::Wire(input, AddAt(doc, kTypeFlag, CPoint(300, 100)), 0);
         return input;
       },
       {5, 50},
       {0, 9999}},
      {"a ladder's analog contact of automatic range 0..9999 into a function of -500..2000",
       kDocLadder,
       [](CZaradDoc& doc) { return BuildAnalogContacts(doc, true); },
       {1200, 40, 9999},
       kTrigger},
      {"a ladder's analog contact whose operand has no setting",
       kDocLadder,
       [](CZaradDoc& doc) { return BuildAnalogContacts(doc, false); },
       {40, 9999},
       kTrigger},
      {"a ladder's contact on I1 in Frequency mode",
       kDocLadder,
       [](CZaradDoc& doc) {
         doc.MakePowerBus();
         CBlockObj* contact = AddAt(doc, kTypeMakeContact, CPoint(120, 100));
         contact->m_nOperand = kFirstInputOperand;
         AnalogSimSetting& s = doc.m_analogSimSettings[kFirstInputOperand];
         s.nValues[kSimSettingAuto] = 1;
         s.nValues[kSimSettingMax] = 9999;
         s.nValues[kSimSettingMode] = 3;
         CBlockObj* coil = AddAt(doc, kTypeRelayCoil, CPoint(300, 100));
         coil->m_nOperand = kFirstOutputOperand;
         CDiagramEditor core(&doc);
         EXPECT_NE(core.ConnectBlockPins(doc.m_powerBus.GetHead(), kFirstOutputPin, contact, 0, true),
                   nullptr);
         EXPECT_NE(core.ConnectBlockPins(contact, kFirstOutputPin, coil, 0, true), nullptr);
         return contact;
       },
       {7},
       {0, 9999}},
  };
  return cases;
}

// What Save writes once the user set value with the control of the block at `at` of the
// diagram file holds, where the input runs over runs (the range the functions it feeds give
// it, or its own): the value held to that range, in the block's record or, on a ladder
// contact, in its operand's setting (where it has none, a new one: automatic range runs,
// Frequency); the range of either where the value would lie outside the one filed. All else
// as filed.
std::vector<BYTE> WithValue(const std::vector<BYTE>& file, CSize page, size_t at, int value, Runs runs) {
  CZaradDoc expected;
  expected.m_sizePage = page;  // a ladder's rail is as long as the screen's page
  CString error;
  EXPECT_TRUE(expected.LoadFromBytes(file, "file", &error)) << error.ToUtf8();
  CBlockObj* b = expected.m_blocks.GetAt(static_cast<int>(at));
  const int held = std::clamp(value, runs.lo, runs.hi);
  int* min = &b->m_nMinValue;
  int* max = &b->m_nMaxValue;
  int* set = &b->m_nSimValue;
  if (expected.IsLadder()) {
    AnalogSimSetting fresh;
    fresh.nValues[kSimSettingAuto] = 1;
    fresh.nValues[kSimSettingMin] = runs.lo;
    fresh.nValues[kSimSettingMax] = runs.hi;
    fresh.nValues[kSimSettingMode] = 3;
    AnalogSimSetting& s =
        expected.m_analogSimSettings.try_emplace(static_cast<UINT>(b->m_nOperand), fresh).first->second;
    min = &s.nValues[kSimSettingMin];
    max = &s.nValues[kSimSettingMax];
    set = &s.nValues[kSimSettingValue];
  }
  *set = held;
  if (held < std::min(*min, *max) || held > std::max(*min, *max)) *min = runs.lo, *max = runs.hi;
  return expected.SaveToBytes();
}

size_t IndexOf(const CZaradDoc& doc, const CBlockObj* block) {
  size_t i = 0;
  for (const CBlockObj* b : doc.m_blocks) {
    if (b == block) return i;
    ++i;
  }
  return i;
}

// The file (inode) that holds an undo step now.
ino_t StepFile(const CZaradDoc& doc, int index) {
  struct stat st = {};
  EXPECT_EQ(::stat(doc.m_undo.GetSnapshotPath(index).ToUtf8().c_str(), &st), 0);
  return st.st_ino;
}

}  // namespace

// A value set with the pop-up or the Inputs bar is what the user set, whatever the block
// held when it was set: Save writes it (during the simulation and after) in the field the
// control names, held to the range the input runs with, and nowhere else (a range the
// simulation derived stays as filed where it holds the value, another operand's setting
// stays), the mark follows those bytes at every value, the values are one step, and Undo
// and Redo give the file's bytes and the set ones.
TEST(SimulationRecordsTest, AValueIsKeptAsTheUserSetItWhateverTheBlockHeld) {
  for (const ValueCase& c : ValueCases()) {
    SCOPED_TRACE(c.name);
    Rig r(c.kind);
    CZaradDoc& doc = r.Doc();
    CBlockObj* block = c.build(doc);
    ASSERT_NE(block, nullptr);
    const size_t at = IndexOf(doc, block);
    const std::vector<BYTE> file = r.Opened();
    const int steps = doc.m_undo.m_nIndex;
    r.core.EnterSimulation(kStart);
    r.Run(6);
    for (int value : c.values) {
      SCOPED_TRACE(value);
      r.core.SetSimValue(block, value);
      const std::vector<BYTE> expected = WithValue(file, doc.m_sizePage, at, value, c.runs);
      ASSERT_NE(expected, file);
      EXPECT_EQ(doc.SaveToBytes(), expected);
      EXPECT_TRUE(doc.IsModified());
      EXPECT_EQ(doc.m_undo.m_nIndex, steps + 1);
      r.Run(3);
    }
    const std::vector<BYTE> set = WithValue(file, doc.m_sizePage, at, c.values.back(), c.runs);
    r.core.LeaveSimulation();
    EXPECT_EQ(doc.SaveToBytes(), set);
    EXPECT_TRUE(doc.IsModified());
    ASSERT_TRUE(doc.m_undo.Undo());
    EXPECT_EQ(doc.SaveToBytes(), file);
    EXPECT_FALSE(doc.IsModified());
    ASSERT_TRUE(doc.m_undo.Redo());  // the step's file, as its values left it
    EXPECT_EQ(doc.SaveToBytes(), set);
    EXPECT_TRUE(doc.IsModified());
  }
}

// A drag of a hundred values is one step whose file the first value writes and the others
// only write into; the mark follows the bytes at every value; values back where the drag
// started take the step out of the history (and unmark), the next one brings it back. A
// value that sets what Save writes already is no step.
TEST(SimulationRecordsTest, ADragIsOneStepWrittenOnce) {
  for (const ValueCase& c : {ValueCases()[0], ValueCases()[3]}) {
    SCOPED_TRACE(c.name);
    Rig r(c.kind);
    CZaradDoc& doc = r.Doc();
    CBlockObj* block = c.build(doc);
    const size_t at = IndexOf(doc, block);
    const std::vector<BYTE> file = r.Opened();
    const int filed = doc.IsLadder() ? 0 : 700;
    const int steps = doc.m_undo.m_nIndex;
    r.core.EnterSimulation(kStart);
    r.Run(4);
    r.core.SetSimValue(block, filed);  // as filed: nothing to keep
    EXPECT_EQ(doc.m_undo.m_nIndex, steps);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.SaveToBytes(), file);
    ino_t written = 0;
    for (int value = filed + 1; value <= filed + 100; ++value) {
      r.core.SetSimValue(block, value);
      ASSERT_EQ(doc.m_undo.m_nIndex, steps + 1) << value;
      if (value == filed + 1) written = StepFile(doc, steps + 1);
      ASSERT_EQ(StepFile(doc, steps + 1), written) << value;  // written into, not again
      ASSERT_TRUE(doc.IsModified()) << value;
    }
    EXPECT_EQ(doc.SaveToBytes(), WithValue(file, doc.m_sizePage, at, filed + 100, c.runs));
    // Back where it started: as filed, no step.
    r.core.SetSimValue(block, filed);
    EXPECT_EQ(doc.SaveToBytes(), file);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.m_undo.m_nIndex, steps);
    EXPECT_FALSE(doc.m_undo.CanRedo());
    r.core.SetSimValue(block, filed + 5);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.m_undo.m_nIndex, steps + 1);
    EXPECT_EQ(StepFile(doc, steps + 1), written);
    r.core.LeaveSimulation();
    const std::vector<BYTE> set = WithValue(file, doc.m_sizePage, at, filed + 5, c.runs);
    EXPECT_EQ(doc.SaveToBytes(), set);
    ASSERT_TRUE(doc.m_undo.Undo());
    EXPECT_EQ(doc.SaveToBytes(), file);
    ASSERT_TRUE(doc.m_undo.Redo());
    EXPECT_EQ(doc.SaveToBytes(), set);
  }
}

// Each simulation's values are a step of their own, with nothing between the two
// simulations (no Undo, Redo or save): the second sets the input back to its filed value
// where its control shows the value the simulation started it at, which Save then writes
// again, unmarked; Undo goes back to the first simulation's value, then to the file.
TEST(SimulationRecordsTest, EachSimulationsValueIsAStepOfItsOwn) {
  for (const ValueCase& c : {ValueCases()[0], ValueCases()[3]}) {
    SCOPED_TRACE(c.name);
    Rig r(c.kind);
    CZaradDoc& doc = r.Doc();
    CBlockObj* block = c.build(doc);
    const size_t at = IndexOf(doc, block);
    // The contact's operand filed at 1200, which the simulation starts at its minimum.
    if (doc.IsLadder())
      block->m_nSimValue = doc.m_analogSimSettings.at(kFirstAnalogInputOperand).nValues[kSimSettingValue] =
          1200;
    const std::vector<BYTE> file = r.Opened();
    const int filed = doc.IsLadder() ? 1200 : 700;
    const int steps = doc.m_undo.m_nIndex;
    r.core.EnterSimulation(kStart);
    r.core.SetSimValue(block, 300);
    r.core.LeaveSimulation();
    const std::vector<BYTE> first = WithValue(file, doc.m_sizePage, at, 300, c.runs);
    EXPECT_EQ(doc.SaveToBytes(), first);
    r.core.EnterSimulation(kStart);
    r.Run(2);
    r.core.SetSimValue(block, filed);
    EXPECT_EQ(doc.m_undo.m_nIndex, steps + 2);
    r.core.LeaveSimulation();
    EXPECT_EQ(doc.SaveToBytes(), WithValue(file, doc.m_sizePage, at, filed, c.runs));
    EXPECT_FALSE(doc.IsModified());
    ASSERT_TRUE(doc.m_undo.Undo());
    EXPECT_EQ(doc.SaveToBytes(), first);
    EXPECT_TRUE(doc.IsModified());
    ASSERT_TRUE(doc.m_undo.Undo());
    EXPECT_EQ(doc.SaveToBytes(), file);
    EXPECT_FALSE(doc.IsModified());
  }
}

namespace {

// Two analog inputs filed at 0 with an automatic range, each into a threshold trigger that
// measures -500..2000: the simulation starts both at -500 (the pop-up's slider and the
// Inputs bar show -500 where the file holds 0).
std::pair<CBlockObj*, CBlockObj*> BuildTwoInputs(CZaradDoc& doc) {
  CDiagramEditor core(&doc);
  std::vector<CBlockObj*> inputs;
  for (int y : {100, 200}) {
    auto* trigger = static_cast<CBlockAnalog*>(AddAt(doc, kTypeATHTRG, CPoint(300, y)));
    trigger->m_nRangeMin = -500;
    trigger->m_nRangeMax = 2000;
    CBlockObj* ai = AddAt(doc, kTypeAnalogInput, CPoint(100, y));
    ai->m_bAutoRange = 1;
    ai->m_nMinValue = 0;
    ai->m_nMaxValue = 1000;
    ai->m_nSimValue = 0;
    EXPECT_NE(core.ConnectBlockPins(ai, kFirstOutputPin, trigger, 0), nullptr);
    inputs.push_back(ai);
  }
  return {inputs[0], inputs[1]};
}

// What a test expects after the values of one case: the input's value and the other's
// that Save writes (nullopt: as filed), the mark, and the steps made.
struct AfterValues {
  std::optional<int> value;
  std::optional<int> other;
  bool marked;
  int steps;
};

}  // namespace

// Where the user began setting an input in a simulation is where its control stood then
// (the value the simulation started it at, -500 here, where the file holds 0): a drag or a
// typing that ends there leaves what Save writes of the input as it was then, with no step
// and no mark, however many values came between and whatever the user did in between. A
// value that differs from where the control stood is the user's even where it is the filed
// one (Save writes it; it differs from nothing in the file: no step, no mark); the value the
// simulation started the input at is set only by a later simulation's values where it
// starts the input elsewhere. Something that set what Save writes of the input since (a
// setting of the block's own) is not taken back: the user begins again where it left it.
TEST(SimulationRecordsTest, AValueBackWhereTheUserBeganIsNoStepAndNoMark) {
  struct Case {
    std::string name;
    // The values, on the input (first) and the other input; the second simulation's after
    // a null.
    std::vector<std::pair<bool, std::optional<int>>> values;
    AfterValues after;
  };
  const auto in = [](int v) { return std::pair<bool, std::optional<int>>{true, v}; };
  const auto other = [](int v) { return std::pair<bool, std::optional<int>>{false, v}; };
  const std::pair<bool, std::optional<int>> leave{true, std::nullopt};
  const std::vector<Case> cases = {
      {"up and back in one drag", {in(300), in(1200), in(-500)}, {std::nullopt, std::nullopt, false, 0}},
      {"below the range, which the input takes where it started",
       {in(-900)},
       {std::nullopt, std::nullopt, false, 0}},
      {"up, another input, back", {in(300), other(100), in(-500)}, {std::nullopt, 100, true, 3}},
      {"the filed value where the control showed the start", {in(0)}, {std::nullopt, std::nullopt, false, 0}},
      {"the filed value, then back to the start", {in(0), in(-500)}, {std::nullopt, std::nullopt, false, 0}},
      {"the filed value, another input, back to the start",
       {in(0), other(100), in(-500)},
       {std::nullopt, 100, true, 1}},
      {"the filed value, up, the filed value again",
       {in(0), in(250), in(0)},
       {std::nullopt, std::nullopt, false, 0}},
      {"up, then the start in the next simulation", {in(300), leave, in(-500)}, {300, std::nullopt, true, 1}},
      {"up, then the filed value in the next simulation",
       {in(300), leave, in(0)},
       {std::nullopt, std::nullopt, false, 2}},
      {"up, then the start, then up in the next simulation",
       {in(300), leave, in(-500), in(700)},
       {700, std::nullopt, true, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    CZaradDoc& doc = r.Doc();
    const auto [ai1, ai2] = BuildTwoInputs(doc);
    const size_t at1 = IndexOf(doc, ai1), at2 = IndexOf(doc, ai2);
    const std::vector<BYTE> file = r.Opened();
    const int steps = doc.m_undo.m_nIndex;
    r.core.EnterSimulation(kStart);
    r.Run(2);
    ASSERT_EQ(ai1->m_nSimValue, -500);
    for (const auto& [first, value] : c.values) {
      if (!value) {
        r.core.LeaveSimulation();
        r.core.EnterSimulation(kStart);
        r.Run(2);
        continue;
      }
      r.core.SetSimValue(first ? ai1 : ai2, *value);
      r.Run(1);
    }
    std::vector<BYTE> expected = file;
    if (c.after.value) expected = WithValue(expected, doc.m_sizePage, at1, *c.after.value, kTrigger);
    if (c.after.other) expected = WithValue(expected, doc.m_sizePage, at2, *c.after.other, kTrigger);
    EXPECT_EQ(doc.SaveToBytes(), expected);
    EXPECT_EQ(doc.IsModified(), c.after.marked);
    EXPECT_EQ(doc.m_undo.m_nIndex, steps + c.after.steps);
    EXPECT_FALSE(doc.m_undo.CanRedo());
    r.core.LeaveSimulation();
    EXPECT_EQ(doc.SaveToBytes(), expected);
    EXPECT_EQ(doc.IsModified(), c.after.marked);
    // Every step there is Undo takes back, to the file's bytes.
    for (int k = 0; k < c.after.steps; ++k) ASSERT_TRUE(doc.m_undo.Undo());
    EXPECT_EQ(doc.SaveToBytes(), file);
    EXPECT_FALSE(doc.IsModified());
  }

  // A setting of the input's own between the values (its comment, as a sheet's Apply sets
  // it) stays when the values come back where they began.
  Rig r;
  CZaradDoc& doc = r.Doc();
  CBlockObj* ai1 = BuildTwoInputs(doc).first;
  const std::vector<BYTE> file = r.Opened();
  r.core.EnterSimulation(kStart);
  r.core.SetSimValue(ai1, 300);
  {
    const CUserSetting setting(doc);
    ai1->m_strLabel = u"Tank";
  }
  r.core.SetSimValue(ai1, -500);
  r.core.LeaveSimulation();
  CZaradDoc expected;
  expected.m_sizePage = doc.m_sizePage;
  CString error;
  ASSERT_TRUE(expected.LoadFromBytes(file, "file", &error)) << error.ToUtf8();
  CBlockObj* saved = expected.m_blocks.GetAt(static_cast<int>(IndexOf(doc, ai1)));
  saved->m_strLabel = u"Tank";
  // -500 lies outside the range filed: the range the input runs with goes with it.
  saved->m_nSimValue = -500;
  saved->m_nMinValue = -500;
  saved->m_nMaxValue = 2000;
  EXPECT_EQ(doc.SaveToBytes(), expected.SaveToBytes());
}

// A ladder's analog contact whose operand has no setting: the value the control shows at
// the start is the contact's filed one, and setting it changes nothing. Another value makes
// the operand the setting its sheet's OK makes of it: 9999, where the simulation runs the
// contact over -500..2000, is kept as 2000 in a setting of automatic range -500..2000,
// Frequency (its value within its range). Back at the filed value, in the same drag or after
// another operand's value, the operand has no setting again.
TEST(SimulationRecordsTest, AValueOnAContactWithoutASettingKeepsWhatTheContactShows) {
  Rig r(kDocLadder);
  CZaradDoc& doc = r.Doc();
  CBlockObj* contact = BuildAnalogContacts(doc, false);
  ASSERT_TRUE(doc.m_analogSimSettings.empty());
  CBlockObj* other = nullptr;
  for (CBlockObj* b : doc.m_blocks)
    if (b->m_nType == kTypeAnalogContact && b != contact) other = b;
  ASSERT_NE(other, nullptr);
  const size_t at = IndexOf(doc, contact), otherAt = IndexOf(doc, other);
  const std::vector<BYTE> file = r.Opened();
  const int steps = doc.m_undo.m_nIndex;
  r.core.EnterSimulation(kStart);
  r.Run(2);
  r.core.SetSimValue(contact, 0);
  EXPECT_EQ(doc.SaveToBytes(), file);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(doc.m_undo.m_nIndex, steps);

  r.core.SetSimValue(contact, 9999);
  EXPECT_EQ(contact->m_nSimValue, 2000);  // the simulation runs it within what it feeds
  const std::vector<BYTE> set = WithValue(file, doc.m_sizePage, at, 9999, kTrigger);
  EXPECT_EQ(doc.SaveToBytes(), set);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(doc.m_undo.m_nIndex, steps + 1);
  {
    CZaradDoc saved;
    CString error;
    ASSERT_TRUE(saved.LoadFromBytes(doc.SaveToBytes(), "saved", &error)) << error.ToUtf8();
    const AnalogSimSetting& s = saved.m_analogSimSettings.at(kFirstAnalogInputOperand);
    EXPECT_EQ(s.nValues[kSimSettingAuto], 1);
    EXPECT_EQ(s.nValues[kSimSettingValue], 2000);
    EXPECT_EQ(s.nValues[kSimSettingMin], -500);
    EXPECT_EQ(s.nValues[kSimSettingMax], 2000);
    EXPECT_EQ(s.nValues[kSimSettingMode], 3);
  }
  r.core.SetSimValue(contact, 0);
  EXPECT_EQ(doc.SaveToBytes(), file);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(doc.m_undo.m_nIndex, steps);

  r.core.SetSimValue(contact, 500);
  r.core.SetSimValue(other, 100);
  r.core.SetSimValue(contact, 0);
  r.core.LeaveSimulation();
  EXPECT_EQ(doc.SaveToBytes(), WithValue(file, doc.m_sizePage, otherAt, 100, kTrigger));
  EXPECT_EQ(doc.m_undo.m_nIndex, steps + 3);
  ASSERT_TRUE(doc.m_undo.Undo());
  EXPECT_EQ(doc.SaveToBytes(), WithValue(WithValue(file, doc.m_sizePage, at, 500, kTrigger), doc.m_sizePage,
                                         otherAt, 100, kTrigger));
}

// A setting made in what Save writes of a data log (as a sheet's Apply that renumbers an input
// the log reads makes it) leaves the running log's items recording the function blocks they
// name, as they did before: the records set and read back bind them again themselves.
TEST(SimulationRecordsTest, ASettingInADataLogsRecordLeavesItsItemsBound) {
  Rig r;
  CZaradDoc& doc = r.Doc();
  CBlockObj* counter = r.d.AddWired(kTypeCOUNTER);
  auto* log = dynamic_cast<CBlockDataLog*>(r.d.Add(kTypeDataLog));
  ASSERT_NE(log, nullptr);
  DataLogItem item;
  item.m_nOperand = counter->m_nNumber;
  item.m_strOperand = CBlockDataLog::BlockItemText(counter->m_nNumber, counter->m_nType);
  log->m_items.push_back(item);
  log->m_nParam10 = 1;
  log->BindItems(doc);
  ASSERT_EQ(log->m_items.front().m_pBlock, counter);
  r.Opened();
  r.core.EnterSimulation(kStart);
  r.Run(2);
  CSimulationRecords* kept = doc.GetKeptRecords();
  ASSERT_NE(kept, nullptr);
  kept->SetInRecord(*log, [](CBlockObj& user) { user.m_strLabel = u"Levels"; });
  ASSERT_EQ(log->m_items.size(), 1u);
  EXPECT_EQ(log->m_items.front().m_pBlock, counter);
  {
    const CKeptRecordsScope scope(doc);
    EXPECT_EQ(log->m_strLabel, CString(u"Levels"));
    EXPECT_EQ(log->m_items.front().m_pBlock, counter);
  }
  EXPECT_EQ(log->m_items.front().m_pBlock, counter);
  r.core.LeaveSimulation();
  EXPECT_EQ(log->m_strLabel, CString(u"Levels"));
  EXPECT_EQ(log->m_items.front().m_pBlock, counter);
}
