// After an Apply the modeless sheet shows what it wrote: every control of every page as a sheet
// opened afresh on the block shows it (its caption too), so that a second Apply writes what OK
// and a second sheet's OK write outside a simulation. Every choice and every value at and
// next to the edges of every field each block's pages offer, on every type of both series
// and on the ladder's elements (and every element of the ladder sample, each operand at the
// ends of its list), made by Apply in a simulation; then the comment (a ladder element's
// operand's name) changed by a second Apply: after each Apply the sheet shows what a fresh
// one shows, and the two Applies, the simulation left, give Save the bytes that OK and a
// second sheet's OK give outside one.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "model/block_codes.h"
#include "model/zarad_doc.h"
#include "pages/memory_host.h"
#include "pages/param_page.h"
#include "platform/message_sink.h"
#include "properties/param_copy.h"
#include "support/diagram_builder.h"
#include "support/fixture_files.h"
#include "support/open_sheets.h"
#include "support/page_walk.h"
#include "support/simulation_sheets.h"

namespace {

struct Tally {
  int applies = 0;         // Applies taken
  int shownOtherwise = 0;  // of them, those after which a control shows otherwise than afresh
  int pairs = 0;           // two Applies made and held against OK and a second sheet's OK
  int pairsDiffer = 0;     // of them, those whose bytes differ
  int refused = 0;         // of the walk's entries, those OK refuses (no change made)
};

// The comment page of a sheet (its name page on a ladder element).
size_t CommentPageOf(OpenSheet& sheet) {
  for (size_t p = 0; p < sheet.Pages().size(); ++p)
    if (dynamic_cast<CCommentPage*>(sheet.Pages()[p])) return p;
  return sheet.Pages().size();
}

// The second change: the comment emptied, or where it is empty a text typed. False when the
// sheet has no comment page.
bool ChangeComment(OpenSheet& sheet, size_t* page) {
  *page = CommentPageOf(sheet);
  if (*page >= sheet.Pages().size()) return false;
  CMemoryHost& h = sheet.Host(*page);
  h.Type(CCommentPage::kIdText, h.GetText(CCommentPage::kIdText).IsEmpty() ? CString(u"Pump 2") : CString());
  return true;
}

// The subject with a comment on its block and a name on a ladder element's operand, which the
// second change empties.
SheetSubject Named(SheetSubject subject, int type) {
  const auto make = subject.make;
  subject.make = [make, type] {
    std::unique_ptr<CDiagramBuilder> d = make();
    if (CBlockObj* block = FirstOfType(d->Doc(), type)) {
      block->m_strLabel = u"Pump 1";
      if (const int key = LadderNameKey(&d->Doc(), *block); key >= 0)
        d->Doc().m_operandNames[static_cast<UINT>(key)] = u"Pump 1";
    }
    return d;
  };
  return subject;
}

// The sheet after an Apply against the sheet opened afresh on the block in the same simulation.
void ExpectShownAfresh(CZaradDoc& doc, CBlockObj& block, OpenModelessSheet& applied, const std::string& said,
                       Tally& tally) {
  ++tally.applies;
  OpenModelessSheet fresh(doc, block);
  ASSERT_TRUE(fresh.Found()) << said;
  const std::string difference = FirstDifference(EveryControlShown(applied), EveryControlShown(fresh));
  if (difference.empty()) return;
  ++tally.shownOtherwise;
  ADD_FAILURE() << said << ": after Apply the sheet " << difference;
}

// The entry made by Apply in a simulation, then the comment changed by a second Apply: after
// each the sheet shows what a fresh one shows; the simulation left, Save writes what the
// entry by OK outside a simulation and the comment by a second sheet's OK write.
void TryTwoApplies(const SheetSubject& subject, const PageEntry& entry, Tally& tally,
                   const std::function<CBlockObj*(CZaradDoc&)>& blockOf) {
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  std::unique_ptr<CDiagramBuilder> outside = subject.make();
  std::vector<BYTE> byOk;
  {
    if (!MadeByOk(subject, entry, outside->Doc())) {
      ++tally.refused;
      return;
    }
    std::unique_ptr<OpenSheet> second = subject.open(outside->Doc());
    ASSERT_NE(second, nullptr) << subject.name;
    size_t page = 0;
    if (ChangeComment(*second, &page)) {
      ASSERT_TRUE(second->OK(page)) << entry.Said();
      second->Store();
    }
    byOk = outside->Doc().SaveToBytes();
  }
  std::unique_ptr<CDiagramBuilder> inside = subject.make();
  CZaradDoc& doc = inside->Doc();
  CBlockObj* block = blockOf(doc);
  ASSERT_NE(block, nullptr) << subject.name;
  OpenSimulationSheet sheet(doc, *block);
  ASSERT_TRUE(sheet.Found()) << subject.name;
  entry.Make(sheet);
  ASSERT_TRUE(sheet.OK(entry.state.page)) << entry.Said() << ": OK took it, Apply refuses it";
  ExpectShownAfresh(doc, *block, sheet, entry.Said(), tally);
  size_t page = 0;
  if (ChangeComment(sheet, &page)) {
    ASSERT_TRUE(sheet.OK(page)) << entry.Said() << ", then the comment";
    ExpectShownAfresh(doc, *block, sheet, entry.Said() + ", then the comment", tally);
  }
  sheet.Store();
  ++tally.pairs;
  if (doc.SaveToBytes() != byOk) {
    ++tally.pairsDiffer;
    ADD_FAILURE() << entry.Said()
                  << ", then the comment: two Applies in a simulation write other bytes than OK and a second "
                     "sheet's OK outside one";
  }
}

void Report(const char* what, const Tally& tally) {
  std::printf(
      "%s: %d Applies, %d of them leave a control shown otherwise than afresh; %d pairs of Applies, %d of "
      "them write other bytes than OK and a second OK (%d entries refused by OK)\n",
      what, tally.applies, tally.shownOtherwise, tally.pairs, tally.pairsDiffer, tally.refused);
}

// Every entry of the subject's pages (the untouched sheet among them), as TryTwoApplies tries it.
void TryEveryEntry(const SheetSubject& subject, const WalkWays& ways, Tally& tally,
                   const std::function<CBlockObj*(CZaradDoc&)>& blockOf) {
  TryTwoApplies(subject, PageEntry{PageState{&subject, 0, Choice{}}, 0, false, CString(), false}, tally,
                blockOf);
  WalkPageEntries(subject, ways, [&](const PageEntry& e) { TryTwoApplies(subject, e, tally, blockOf); });
}

constexpr WORD kOlderModels[] = {0x1188, 0x2188};
constexpr WORD kNewerModels[] = {0x5188, 0x5288, 0x6188};

Tally TryEveryType(std::span<const WORD> models, bool ladder) {
  Tally tally;
  std::set<int> walked;
  WalkMemory memory;
  for (WORD model : models)
    for (int type : SheetTypes(model, ladder)) {
      if (!walked.insert(type).second) continue;
      const SheetSubject subject = Named(ladder ? LadderSubject(model, type) : FbdSubject(model, type), type);
      WalkWays ways;
      ways.near = ways.edgeEntries = ways.simulation = ways.lists = true;
      if (!ladder) {
        ways.memory = &memory;
        ways.sharedAs = std::to_string(type);
      }
      TryEveryEntry(subject, ways, tally, [type](CZaradDoc& doc) { return FirstOfType(doc, type); });
    }
  return tally;
}

}  // namespace

TEST(SheetAfterApplyTest, EveryDiagramTypeOfTheOlderSeriesShowsAfterApplyWhatAFreshSheetShows) {
  const Tally tally = TryEveryType(kOlderModels, false);
  Report("diagram types of the older series", tally);
  EXPECT_GT(tally.pairs, 1000);
}

TEST(SheetAfterApplyTest, EveryDiagramTypeOfTheNewerSeriesShowsAfterApplyWhatAFreshSheetShows) {
  const Tally tally = TryEveryType(kNewerModels, false);
  Report("diagram types of the newer series", tally);
  EXPECT_GT(tally.pairs, 2000);
}

TEST(SheetAfterApplyTest, EveryLadderElementShowsAfterApplyWhatAFreshSheetShows) {
  Tally tally;
  for (std::span<const WORD> models :
       {std::span<const WORD>(kOlderModels), std::span<const WORD>(kNewerModels)}) {
    const Tally series = TryEveryType(models, true);
    tally.applies += series.applies, tally.shownOtherwise += series.shownOtherwise;
    tally.pairs += series.pairs, tally.pairsDiffer += series.pairsDiffer, tally.refused += series.refused;
  }
  Report("ladder elements", tally);
  EXPECT_GT(tally.pairs, 100);
}

// Every element of the ladder sample, each operand at the ends of its list and its name.
TEST(SheetAfterApplyTest, EveryElementOfTheLadderSampleShowsAfterApplyWhatAFreshSheetShows) {
  const std::vector<BYTE> bytes = ReadFixtureBytes("ladder_simple.bld");
  ASSERT_FALSE(bytes.empty());
  Tally tally;
  CZaradDoc sample;
  CString error;
  ASSERT_TRUE(sample.LoadFromBytes(bytes, "ladder_simple.bld", &error)) << error.ToUtf8();
  const int elements = static_cast<int>(sample.m_blocks.GetCount());
  for (int k = 0; k < elements; ++k) {
    const auto blockOf = [k](CZaradDoc& doc) -> CBlockObj* {
      return k < static_cast<int>(doc.m_blocks.GetCount()) ? doc.m_blocks.GetAt(k) : nullptr;
    };
    SheetSubject subject;
    subject.name = "ladder_simple.bld, element " + std::to_string(k);
    subject.model = sample.m_wModelCode;
    subject.make = [bytes] {
      auto d = std::make_unique<CDiagramBuilder>(kDocLadder);
      CString error;
      EXPECT_TRUE(d->Doc().LoadFromBytes(bytes, "ladder_simple.bld", &error)) << error.ToUtf8();
      return d;
    };
    subject.open = [blockOf](CZaradDoc& doc) -> std::unique_ptr<OpenSheet> {
      CBlockObj* block = blockOf(doc);
      return block ? std::make_unique<OpenBlockSheet>(doc, *block) : nullptr;
    };
    WalkWays ways;
    ways.edgeEntries = ways.simulation = ways.lists = true;
    TryEveryEntry(subject, ways, tally, blockOf);
  }
  Report("the ladder sample", tally);
  EXPECT_GT(tally.pairs, 40);
}
