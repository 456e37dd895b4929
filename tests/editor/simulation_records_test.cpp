// What a simulation computes is the simulation's: entering, running and leaving a
// simulation in which the user sets nothing leave what Save writes as it was, during
// the simulation too, whatever the blocks refer to; what the user sets during one is
// kept when it ends, marks the diagram at once and is a step Undo takes back. Judged by
// the bytes Save writes.
#include "model/simulation_records.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "blocks/analog_blocks.h"
#include "blocks/analog_range_tracer.h"
#include "blocks/block_factory.h"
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
      if (ladder) expected.m_analogSimSettings[kFirstAnalogInputOperand].nValues[kSimSettingValue] = value;
      for (CBlockObj* b : expected.m_blocks)
        if (b->m_nType == type) b->m_nSimValue = value;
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
