// A sheet's change made in a simulation is the same change as outside one: every choice and
// every value at and next to the edges of every field each block's pages offer (its name and
// comment too), on every type of both series and on the ladder's elements, made once by OK
// outside a simulation and once by the modeless sheet's Apply in a simulation that is then
// left, gives the same bytes to Save. The diagrams hold what follows a change for other
// blocks: the wires into and out of the block (inputs feed it, an output or flag reads it), a
// message text that shows it (or its operand), the analog inputs whose range follows a
// function's.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "model/zarad_doc.h"
#include "pages/block_param_page.h"
#include "pages/memory_host.h"
#include "pages/param_page.h"
#include "platform/message_sink.h"
#include "support/diagram_builder.h"
#include "support/open_sheets.h"
#include "support/page_walk.h"
#include "support/simulation_sheets.h"

namespace {

struct Tally {
  int cases = 0;    // changes made both ways
  int refused = 0;  // of the walk's entries, those OK refuses (no change made)
  int differ = 0;   // cases whose bytes differ
};

// What the entry does (nothing: an untouched OK) made by OK outside a simulation and by the
// modeless sheet's Apply in one, then left: Save writes the same bytes.
void CompareBothWays(const SheetSubject& subject, int type, const PageEntry& entry, Tally& tally) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  std::unique_ptr<CDiagramBuilder> outside = subject.make();
  if (!MadeByOk(subject, entry, outside->Doc())) {
    ++tally.refused;
    return;
  }
  const std::vector<BYTE> byOk = outside->Doc().SaveToBytes();
  std::unique_ptr<CDiagramBuilder> inside = subject.make();
  CBlockObj* block = FirstOfType(inside->Doc(), type);
  ASSERT_NE(block, nullptr) << subject.name;
  OpenSimulationSheet sheet(inside->Doc(), *block);
  ASSERT_TRUE(sheet.Found()) << subject.name;
  entry.Make(sheet);
  ASSERT_TRUE(sheet.OK(entry.state.page)) << entry.Said() << ": OK took it, Apply refuses it";
  sheet.Store();
  ++tally.cases;
  const std::vector<BYTE> byApply = inside->Doc().SaveToBytes();
  if (byApply != byOk) {
    ++tally.differ;
    ADD_FAILURE() << entry.Said() << ": Apply in a simulation writes other bytes than OK outside one";
  }
}

// Every entry of the subject's pages, its name and comment typed too.
void CompareEveryEntry(const SheetSubject& subject, int type, WalkWays ways, Tally& tally) {
  const PageState first{&subject, 0, Choice{}};
  // An untouched sheet.
  CompareBothWays(subject, type, PageEntry{first, 0, false, CString(), false}, tally);
  {
    std::unique_ptr<CDiagramBuilder> d = subject.make();
    std::unique_ptr<OpenSheet> sheet = subject.open(d->Doc());
    ASSERT_NE(sheet, nullptr) << subject.name;
    CMemoryHost& host = sheet->Host(0);
    if (host.Has(kIdBlockName) && host.IsVisible(kIdBlockName) && host.IsEnabled(kIdBlockName))
      CompareBothWays(subject, type, PageEntry{first, kIdBlockName, true, CString(u"NAME5678"), true}, tally);
    const size_t comment = sheet->Pages().size() - 1;
    if (dynamic_cast<CCommentPage*>(sheet->Pages()[comment]) != nullptr)
      CompareBothWays(subject, type,
                      PageEntry{PageState{&subject, comment, Choice{}}, CCommentPage::kIdText, true,
                                CString(u"Line 1\r\nLine 2"), true},
                      tally);
  }
  WalkPageEntries(subject, ways, [&](const PageEntry& e) { CompareBothWays(subject, type, e, tally); });
}

constexpr WORD kOlderModels[] = {0x1188, 0x2188};
constexpr WORD kNewerModels[] = {0x5188, 0x5288, 0x6188};

void ReportTally(const char* what, const Tally& tally) {
  std::printf("%s: %d changes made both ways (%d entries refused by OK), %d write other bytes\n", what,
              tally.cases, tally.refused, tally.differ);
}

// Every type of a diagram of a series, each field its pages offer, on the first of the
// series' models that offers it (a type's pages are alike on the models of a series).
Tally CompareEveryDiagramType(std::span<const WORD> models) {
  Tally tally;
  std::set<int> walked;
  WalkMemory memory;
  for (WORD model : models)
    for (int type : SheetTypes(model, false)) {
      if (!walked.insert(type).second) continue;
      const SheetSubject subject = FbdSubject(model, type);
      WalkWays ways;
      ways.near = ways.edgeEntries = ways.simulation = ways.lists = true;
      ways.memory = &memory;
      ways.sharedAs = std::to_string(type);
      CompareEveryEntry(subject, type, ways, tally);
    }
  return tally;
}

}  // namespace

TEST(SheetInSimulationTest, EveryChangeOfEveryDiagramTypeOfTheOlderSeriesWritesWhatOkOutsideWrites) {
  const Tally tally = CompareEveryDiagramType(kOlderModels);
  ReportTally("diagram types of the older series", tally);
  EXPECT_GT(tally.cases, 1000);
}

TEST(SheetInSimulationTest, EveryChangeOfEveryDiagramTypeOfTheNewerSeriesWritesWhatOkOutsideWrites) {
  const Tally tally = CompareEveryDiagramType(kNewerModels);
  ReportTally("diagram types of the newer series", tally);
  EXPECT_GT(tally.cases, 2000);
}

// Every element of a ladder of each series, each field its pages offer (the Simulation page
// of a contact on an input or analog input among them).
TEST(SheetInSimulationTest, EveryChangeOfEveryLadderElementWritesWhatOkOutsideWrites) {
  Tally tally;
  for (std::span<const WORD> models :
       {std::span<const WORD>(kOlderModels), std::span<const WORD>(kNewerModels)}) {
    std::set<int> walked;
    for (WORD model : models)
      for (int type : SheetTypes(model, true)) {
        if (!walked.insert(type).second) continue;
        const SheetSubject subject = LadderSubject(model, type);
        WalkWays ways;
        ways.near = ways.edgeEntries = ways.simulation = ways.lists = true;
        CompareEveryEntry(subject, type, ways, tally);
      }
  }
  ReportTally("ladder elements", tally);
  EXPECT_GT(tally.cases, 100);
}
