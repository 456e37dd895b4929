// The average value and math error pages: the limits that follow the time
// base, the watched block list, and the round trips block -> page -> block.
#include "pages/math_pages.h"

#include <gtest/gtest.h>

#include "model/block_obj.h"
#include "pages/page_harness.h"
#include "properties/scripted_runner.h"

namespace {

using A = CAVGVAL;
using E = CMathErr;

// A minute allows 6000 samples and a second allows 100, with 32767 as the ceiling. So 5 minutes
// give 30000, while 6 minutes would give 36000 and stop at 32767. The hours and days tried here
// already sit at that ceiling.
TEST(AveragePage, LimitsByTimeBase) {
  struct Row {
    int base, time, samplesLimit;
  };
  const Row rows[] = {
      {A::kDays, 200, 32767},  {A::kHours, 23, 32767},   {A::kMinutes, 1, 6000}, {A::kMinutes, 5, 30000},
      {A::kMinutes, 6, 32767}, {A::kMinutes, 59, 32767}, {A::kSeconds, 1, 100},  {A::kSeconds, 59, 5900},
  };
  for (const Row& r : rows)
    EXPECT_EQ(A::SamplesLimit(r.base, r.time), r.samplesLimit) << r.base << " " << r.time;
  EXPECT_EQ(A::TimeLimit(A::kDays), 365);
  EXPECT_EQ(A::TimeLimit(A::kHours), 23);
  EXPECT_EQ(A::TimeLimit(A::kMinutes), 59);
  EXPECT_EQ(A::TimeLimit(A::kSeconds), 59);
}

TEST(AveragePage, DaysToSecondsHoldsTimeAndSamples) {
  CDiagramBuilder d;
  PageHarness<A> h(&d.Doc());
  // The fields are set on the page before h.Open(), because the controls take their first texts
  // from them.
  h.page.m_nSamplingBase = A::kDays;
  h.page.m_nSamplingTime = 200;
  h.page.m_nSamples = 30000;
  h.Open();
  EXPECT_EQ(h.host->GetText(A::kIdTime), CString(u"200"));
  EXPECT_FALSE(h.host->IsVisible(A::kIdReference));
  // One choice moves two edits, and the order matters. The time drops from 200 to 59 first, then
  // the samples drop to the limit of the new time, 59 * 100 = 5900. Measured against the old time
  // they would have stopped at 200 * 100 = 20000.
  h.host->Choose(A::kIdTimeBase, A::kSeconds);
  EXPECT_EQ(h.host->GetText(A::kIdTime), CString(u"59"));
  EXPECT_EQ(h.host->GetText(A::kIdSamples), CString(u"5900"));
  EXPECT_TRUE(h.page.IsModified());
  // Up to here only the control texts were read. UpdateData(true) carries them into the page's
  // members, which held 200 and 30000 before.
  ASSERT_TRUE(h.page.UpdateData(true));
  EXPECT_EQ(h.page.m_nSamplingBase, A::kSeconds);
  EXPECT_EQ(h.page.m_nSamplingTime, 59);
  EXPECT_EQ(h.page.m_nSamples, 5900);
}

TEST(AveragePage, TypingIsHeldToTheLimits) {
  CDiagramBuilder d;
  PageHarness<A> h(&d.Doc());
  h.page.m_nSamplingBase = A::kMinutes;
  h.page.m_nSamplingTime = 5;
  h.page.m_nSamples = 1;
  h.Open();
  // At 5 minutes the limit is 5 * 6000 = 30000, so 32000 is cut to it while typing, before any
  // exchange runs.
  h.host->Type(A::kIdSamples, u"32000");
  EXPECT_EQ(h.host->GetText(A::kIdSamples), CString(u"30000"));
  // The sixth minute lifts the limit to the ceiling, so 32767 now stays as typed.
  h.host->Type(A::kIdTime, u"6");
  h.host->Type(A::kIdSamples, u"32767");
  EXPECT_EQ(h.host->GetText(A::kIdSamples), CString(u"32767"));
  // A time of 0 is raised to 1, the lowest time. The samples are not typed again here: a change of
  // time checks them once more, which takes 32767 down.
  h.host->Type(A::kIdTime, u"0");
  EXPECT_EQ(h.host->GetText(A::kIdTime), CString(u"1"));
  EXPECT_EQ(h.host->GetText(A::kIdSamples), CString(u"6000"));  // 1 minute: 6000 at most
  h.host->Type(A::kIdTime, u"99");
  EXPECT_EQ(h.host->GetText(A::kIdTime), CString(u"59"));
}

TEST(AveragePage, EmptyNumberKeepsThePageOpen) {
  CDiagramBuilder d;
  PageHarness<A> h(&d.Doc());
  h.Open();
  // An emptied edit is not filled with a limit while typing. It is the exchange that refuses it,
  // with a message, and its false result is what holds the page open.
  h.host->SetText(A::kIdSamples, u"");
  EXPECT_FALSE(h.page.UpdateData(true));
  EXPECT_EQ(h.sink.texts().back(), CString(u"Please enter an integer."));
}

TEST(AveragePage, RoundTrip) {
  CDiagramBuilder d;
  CBlockObj* avg = d.Add(822);
  CBlockProperties command(&d.Doc());
  ScriptedRunner runner;
  // The script plays the user: it is stored now and runs inside command.Run, while the sheet is
  // open on the memory host.
  runner.script = [](CBlockSheet&, CMemoryHost& host) {
    // The base comes first, then the time, then the samples, since each limit follows from the
    // choice before it.
    host.Choose(A::kIdTimeBase, A::kHours);
    host.Type(A::kIdTime, u"12");
    host.Type(A::kIdSamples, u"480");
    host.Click(A::kIdRetentive);
    host.Click(A::kIdProtection);
  };
  // Run returns true when the sheet was accepted and the block changed. The block's parameters are
  // read after that.
  ASSERT_TRUE(command.Run(avg, false, runner));
  EXPECT_EQ(avg->m_nParam11, A::kHours);
  EXPECT_EQ(avg->m_nParam10, 12);
  EXPECT_EQ(avg->m_nParam9, 480);
  EXPECT_EQ(avg->m_nParam1, 1);
  EXPECT_EQ(avg->m_nParam2, 1);
  // This script reads the controls and touches nothing, so a change reported by the second run
  // could come only from loading and storing the values.
  runner.script = [](CBlockSheet&, CMemoryHost& host) {
    EXPECT_EQ(host.GetCurSel(A::kIdTimeBase), A::kHours);
    EXPECT_EQ(host.GetText(A::kIdTime), CString(u"12"));
    EXPECT_EQ(host.GetText(A::kIdSamples), CString(u"480"));
  };
  EXPECT_FALSE(command.Run(avg, false, runner));  // reopened and left with OK: nothing changes
  EXPECT_EQ(avg->m_nParam9, 480);
}

TEST(MathErrPage, OffersOnlyMathInstructionBlocks) {
  CDiagramBuilder d;
  CBlockObj* own = d.Add(823);
  PageHarness<E> h(&d.Doc());
  // The harness opens the page without a block sheet, so the test itself tells the page which
  // block it belongs to.
  h.page.m_nBlockNumber = own->m_nNumber;
  h.Open();
  ASSERT_EQ(h.host->GetCount(E::kIdBlockList), 1);
  // Entry 0, a row of 35 hyphens, stands for no block. The page's own block is not offered, so
  // this entry is alone.
  EXPECT_EQ(h.host->GetItemText(E::kIdBlockList, 0), CString(std::u16string(35, u'-')));
  ASSERT_TRUE(h.page.UpdateData(true));
  // The harness does not press OK, so the test calls OnOK itself after an exchange that succeeded.
  // With no block chosen the three reference fields must agree: null pointer, number -1 and flag
  // 0.
  h.page.OnOK();
  EXPECT_EQ(h.page.m_pRef[0], nullptr);
  EXPECT_EQ(h.page.m_nRefNumber[0], -1);
  EXPECT_EQ(h.page.m_bRef[0], 0);
}

TEST(MathErrPage, RoundTripWatchesTheChosenBlock) {
  CDiagramBuilder d;
  d.Add(800);
  // Two blocks of type 815 make sure that the chosen one is told from another of its own type.
  d.Add(815);
  CBlockObj* second = d.Add(815);
  CBlockObj* err = d.Add(823);
  CBlockProperties command(&d.Doc());
  ScriptedRunner runner;
  runner.script = [](CBlockSheet&, CMemoryHost& host) {
    // Three entries are the hyphens and the two 815 blocks; the 800 is left out. A fatal assertion
    // in a script leaves just the script, and the test around it goes on.
    ASSERT_EQ(host.GetCount(E::kIdBlockList), 3);
    host.Choose(E::kIdBlockList, 2);
    host.Click(E::kIdEither);
    host.Click(E::kIdAutoReset);
  };
  ASSERT_TRUE(command.Run(err, false, runner));
  // Pointer, number and use flag describe one reference and have to change together.
  EXPECT_EQ(err->m_pRef[0], second);
  EXPECT_EQ(err->m_nRefNumber[0], second->m_nNumber);
  EXPECT_EQ(err->m_bUseRef[0], 1);
  // The choice kIdEither is stored as 2.
  EXPECT_EQ(err->m_nParam9, 2);
  runner.script = [](CBlockSheet&, CMemoryHost& host) {
    EXPECT_EQ(host.GetCurSel(E::kIdBlockList), 2);
    EXPECT_EQ(host.GetCheck(E::kIdEither), 1);
    EXPECT_EQ(host.GetCheck(E::kIdAutoReset), 1);
    host.Choose(E::kIdBlockList, 0);  // back to no block
  };
  ASSERT_TRUE(command.Run(err, false, runner));
  EXPECT_EQ(err->m_pRef[0], nullptr);
  EXPECT_EQ(err->m_nRefNumber[0], -1);
  EXPECT_EQ(err->m_bUseRef[0], 0);
}

TEST(MathPages, ValueBoxOnlyInSimulation) {
  CDiagramBuilder d;
  PageHarness<A> editing(&d.Doc());
  editing.Open();
  EXPECT_FALSE(editing.page.HasValueBox());
  // The second argument of the harness turns simulation on. It is left out above, which gives the
  // editing case.
  PageHarness<A> avg(&d.Doc(), true);
  avg.Open();
  EXPECT_TRUE(avg.page.HasValueBox());
  PageHarness<E> err(&d.Doc(), true);
  err.Open();
  EXPECT_TRUE(err.page.HasValueBox());
}

}  // namespace
