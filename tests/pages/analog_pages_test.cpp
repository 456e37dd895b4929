// The comparator, ramp, PI and PWM pages: rows and captions by type and
// series, the clamps of their own values, the parameter sets, the periodic
// time, and the round trip block to page to block.
#include "pages/analog_pages.h"

#include <gtest/gtest.h>

#include "model/block_obj.h"
#include "pages/block_round_trip.h"
#include "pages/page_harness.h"
#include "properties/scripted_runner.h"

namespace {

using C = CAnalogComparator;

// One row of the table below: a block type on a device series and what the page must then show.
// The captions and the tip are compared just where their row is visible, so a hidden row's empty
// string never meets a control.
struct ComparatorCase {
  int type;
  WORD model;
  bool group, row1;
  const char16_t* caption1;
  bool row2;
  const char16_t* caption2;
  bool buttons, retentivity;
  // The tip of the second edit; it has to name the same limits that the typing checks of the test
  // apply.
  const char16_t* tip;
};

// One instance runs per table row, so a failure names a single pairing of type and series.
class ComparatorTypes : public testing::TestWithParam<ComparatorCase> {};

// The type and the reference flag are set before Open, because the visible rows and captions
// checked here follow from them. A visible second row is then typed past both ends to see the
// value held.
TEST_P(ComparatorTypes, RowsCaptionsAndLimits) {
  const ComparatorCase c = GetParam();
  CDiagramBuilder d(kDocFbd, c.model);
  d.Add(803);  // something to reference
  PageHarness<C> h(&d.Doc());
  h.page.m_nType = c.type;
  h.page.m_bRefAllowed = 1;
  h.Open();
  CMemoryHost& host = *h.host;
  EXPECT_EQ(host.IsVisible(C::kGroup), c.group);
  EXPECT_EQ(host.IsVisible(C::kEdit1), c.row1);
  EXPECT_EQ(host.IsVisible(C::kLabel1), c.row1);
  if (c.row1) {
    EXPECT_EQ(host.GetText(C::kLabel1), CString(c.caption1));
  }
  EXPECT_EQ(host.IsVisible(C::kEdit2), c.row2);
  if (c.row2) {
    EXPECT_EQ(host.GetText(C::kLabel2), CString(c.caption2));
  }
  EXPECT_EQ(host.IsVisible(C::kButton1), c.buttons);
  EXPECT_EQ(host.IsVisible(C::kButton2), c.buttons);
  EXPECT_EQ(host.IsVisible(kIdRetentivity), c.retentivity);
  if (!c.retentivity) {  // "Protection Active" takes its place
    // The expected place is read from the page's own description and compared with the live
    // control, so moving the controls in the layout needs no change here.
    EXPECT_EQ(host.Desc(kIdProtection)->rect, h.page.Describe().Find(kIdRetentivity)->rect);
  }
  EXPECT_TRUE(host.IsVisible(C::kIdSensor));
  EXPECT_TRUE(host.IsVisible(kIdDecimals));
  if (c.row2) {
    EXPECT_EQ(host.GetTip(C::kEdit2), CString(c.tip));
    host.Type(C::kEdit2, u"25000");
    EXPECT_EQ(host.GetText(C::kEdit2), CString(u"20000"));
    host.Type(C::kEdit2, u"-25000");
    // Type 806 has 0 as its lower limit, the others with a second row -20000: -25000 becomes 0 or
    // -20000, in step with the two tips of the table.
    EXPECT_EQ(host.GetText(C::kEdit2), CString(c.type == 806 ? u"0" : u"-20000"));
  }
}

// Type 806 stands here twice because the series changes its layout: two thresholds with buttons
// and retentivity on 0x5188, but a single difference, placed in the second row, on 0x1188. Types
// 803 and 804 differ in series as well as type, so these two rows alone do not tell which of them
// takes the buttons away.
INSTANTIATE_TEST_SUITE_P(
    TypesAndSeries, ComparatorTypes,
    testing::Values(ComparatorCase{803, 0x5188, true, true, u"On", true, u"Off", true, false,
                                   u"Number between -20000 and 20000"},
                    ComparatorCase{804, 0x1188, true, true, u"On", true, u"Off", false, false,
                                   u"Number between -20000 and 20000"},
                    ComparatorCase{805, 0x5188, false, false, u"", false, u"", false, false, u""},
                    ComparatorCase{806, 0x5188, false, true, u"Threshold 1(upper: +)", true,
                                   u"Threshold 2(lower: -)", true, true, u"Number between 0 and 20000"},
                    ComparatorCase{806, 0x1188, false, false, u"", true, u"Threshold(difference)", false,
                                   false, u"Number between 0 and 20000"},
                    ComparatorCase{807, 0x5188, false, true, u"On", true, u"Differential", false, false,
                                   u"Number between -20000 and 20000"}));

// The first button toggles its slot between a number and a block. The page itself is no block of
// the diagram, so the one block added is what the slot finds.
TEST(ComparatorPage, ReferenceSlots) {
  CDiagramBuilder d;
  CBlockObj* other = d.Add(803);
  PageHarness<C> h(&d.Doc());
  h.page.m_nType = 803;
  h.page.m_bRefAllowed = 1;
  h.page.m_nLevel1 = 150;
  h.Open();
  CMemoryHost& host = *h.host;
  // Switching to a reference takes a block at once, without a choice in the list and before OK.
  host.Click(C::kButton1);
  EXPECT_FALSE(host.IsVisible(C::kLabel1));
  EXPECT_FALSE(host.IsVisible(C::kEdit1));
  EXPECT_TRUE(host.IsVisible(C::kList1));
  EXPECT_EQ(h.page.m_pRef[0], other);
  // The second click gives the number back: 150, set before Open, has outlived the time the edit
  // was hidden.
  host.Click(C::kButton1);
  EXPECT_TRUE(host.IsVisible(C::kEdit1));
  EXPECT_EQ(host.GetText(C::kEdit1), CString(u"150"));
  // UpdateData(true) carries the controls into the members and has to succeed before OnOK works on
  // them; the tests of this file keep that order.
  ASSERT_TRUE(h.page.UpdateData(true));
  h.page.OnOK();
  EXPECT_EQ(h.page.m_pRef[0], nullptr);
  // An empty slot is a null pointer together with the number -1; both have to be reset, or the
  // slot would still name a block.
  EXPECT_EQ(h.page.m_nRefNumber[0], -1);

  // With nothing to reference the buttons show, disabled.
  CDiagramBuilder lone;
  // A second page over an empty diagram, since the first diagram still holds a block to reference.
  PageHarness<C> h2(&lone.Doc());
  h2.page.m_nType = 803;
  h2.Open();
  EXPECT_TRUE(h2.host->IsVisible(C::kButton1));
  EXPECT_FALSE(h2.host->IsEnabled(C::kButton1));
}

TEST(RampPage, Limits) {
  using R = CARAMP;
  // What is typed into a control and what the control shows directly afterwards.
  struct Row {
    int id;
    const char16_t* typed;
    const char16_t* shown;
  };
  // Values above a limit are held at it, as 20000 becomes 10000 for the speed. A minus sign where
  // none is allowed is dropped and the digits stay: -5 gives 5 and -0.5 gives 0.5, not 0. The
  // first edit does take negative values and stops at -10000.
  const Row rows[] = {{R::kIdSpeed, u"0", u"1"},         {R::kIdSpeed, u"20000", u"10000"},
                      {R::kIdStartStop, u"-5", u"5"},    {R::kIdStartStop, u"25000", u"20000"},
                      {R::kEdit1, u"-15000", u"-10000"}, {R::kIdLargest, u"30000", u"20000"},
                      {R::kIdGain, u"-0.5", u"0.5"},     {R::kIdGain, u"12", u"10"}};
  CDiagramBuilder d(kDocFbd, 0x2188);
  d.Add(803);
  PageHarness<R> h(&d.Doc());
  h.page.m_nType = 817;
  h.page.m_bRefAllowed = 1;
  h.Open();
  // The rows share one open page, so earlier entries stay in the other controls; each result is
  // read before the next row is typed.
  for (const Row& r : rows) {
    h.host->Type(r.id, r.typed);
    EXPECT_EQ(h.host->GetText(r.id), CString(r.shown)) << r.id << " " << CString(r.typed).ToUtf8();
  }
  // The ramp's gain starts at 0, while the comparator's tip runs from -10.00 to 10.00.
  EXPECT_EQ(h.host->GetTip(R::kIdGain), CString(u"Number between 0.00 and 10.00"));
  EXPECT_EQ(h.host->GetItemText(R::kIdSensor, 3), CString(u"PT100"));
  // Older series: no "Reference" buttons, the lists filled all the same.
  EXPECT_FALSE(h.host->IsVisible(R::kButton1));
  EXPECT_GT(h.host->GetCount(R::kList1), 0);
}

// The ramp's gain is 0 or more: a maximum below the minimum would need a gain below 0, which
// the gain edit holds at 0. At OK the range follows the gain the block keeps (0: the
// maximum is the offset), so that the page shows what the device gets.
TEST(RampPage, ARangeThatNeedsANegativeGainFollowsTheGainKept) {
  using R = CARAMP;
  CDiagramBuilder d(kDocFbd, 0x5188);
  PageHarness<R> h(&d.Doc());
  h.page.m_nType = kTypeARAMP;
  h.page.m_nSensor = 0;
  // A consistent start for sensor 0, where the minimum is the offset and the maximum is offset +
  // 1000 x gain: 0 and 0 + 1000 x 1.0.
  h.page.m_nRangeMin = 0, h.page.m_nRangeMax = 1000, h.page.m_dGain = 1.0, h.page.m_nOffset = 0;
  h.Open();
  // A maximum of -5000 over a minimum of 0 asks for a gain of -5000 / 1000 = -5, which is held at
  // 0.
  h.host->Type(R::kIdMax, u"-5000");
  EXPECT_EQ(h.host->GetText(R::kIdGain), CString(u"0"));
  ASSERT_TRUE(h.page.UpdateData(true));
  h.page.OnOK();
  EXPECT_EQ(h.page.m_dGain, 0.0);
  EXPECT_EQ(h.page.m_nRangeMin, 0);
  // With the gain at 0 the maximum is 0 + 1000 x 0 = 0; the typed -5000 does not reach the member.
  EXPECT_EQ(h.page.m_nRangeMax, 0);
  // OK rewrites the edit as well as the member, so the two agree.
  EXPECT_EQ(h.host->GetText(R::kIdMax), CString(u"0"));
}

// The steps build on each other in one open page: a preset fills and locks the controls, the
// user-defined set unlocks them, and the later edits start from what the preset left.
TEST(PiPage, ParameterSets) {
  using P = CPI;
  CDiagramBuilder d;
  PageHarness<P> h(&d.Doc());
  h.page.m_nParamSet = 0;
  // Differs from the gain of the set chosen below, so that 1.2 can come from nothing but the
  // preset.
  h.page.m_dKc = 0.5;
  h.Open();
  CMemoryHost& host = *h.host;
  host.Choose(P::kIdSet, 3);  // "Pressure 2"
  EXPECT_EQ(host.GetText(P::kIdKc), CString(u"1.2"));
  EXPECT_EQ(host.GetText(P::kIdTiMinutes), CString(u"0"));
  EXPECT_EQ(host.GetText(P::kIdTiSeconds), CString(u"12"));
  EXPECT_EQ(host.GetCheck(P::kIdTi), 1);
  EXPECT_EQ(host.GetCheck(P::kIdUp), 1);
  for (int id : {P::kIdKc, P::kIdTi, P::kIdTiMinutes, P::kIdUp, P::kIdDown})
    EXPECT_FALSE(host.IsEnabled(id)) << id;

  // Going to the user-defined set unlocks the controls but keeps the preset's numbers; the 0.5
  // from before the choice does not return.
  host.Choose(P::kIdSet, kPiUserDefined);
  EXPECT_EQ(host.GetText(P::kIdKc), CString(u"1.2"));
  for (int id : {P::kIdKc, P::kIdTi, P::kIdTiMinutes, P::kIdUp, P::kIdDown})
    EXPECT_TRUE(host.IsEnabled(id)) << id;
  // Off has no display of its own: the edits show 99:59 while the page remembers 0:12 for the next
  // click.
  host.Click(P::kIdTi);  // off: 99:59, disabled
  EXPECT_EQ(host.GetText(P::kIdTiMinutes), CString(u"99"));
  EXPECT_EQ(host.GetText(P::kIdTiSeconds), CString(u"59"));
  EXPECT_FALSE(host.IsEnabled(P::kIdTiMinutes));
  host.Click(P::kIdTi);  // on again: the earlier time
  EXPECT_EQ(host.GetText(P::kIdTiSeconds), CString(u"12"));

  // KC: the spin steps by 0.01, typing is held to 99.99; Mq to 0..1000.
  host.Type(P::kIdKc, u"0.5");
  host.Spin(P::kIdKcSpin, 1);
  EXPECT_EQ(host.GetText(P::kIdKc), CString(u"0.51"));
  // A whole part that is too long is cut, not clamped: 150 becomes 15 rather than 99.99.
  host.Type(P::kIdKc, u"150");
  EXPECT_EQ(host.GetText(P::kIdKc), CString(u"15"));  // two whole digits
  // The decimals are cut in the same way: 99.999 loses its third one and is not rounded up to 100.
  host.Type(P::kIdKc, u"99.999");
  EXPECT_EQ(host.GetText(P::kIdKc), CString(u"99.99"));
  host.Type(P::kEdit2, u"2000");
  EXPECT_EQ(host.GetText(P::kEdit2), CString(u"1000"));
  // Here a negative entry goes to the limit 0, unlike the ramp's start/stop edit, which turns -5
  // into 5.
  host.Type(P::kEdit2, u"-1");
  EXPECT_EQ(host.GetText(P::kEdit2), CString(u"0"));

  // A user-defined TI of 99:59 is stored as off; a preset's stays on.
  host.Type(P::kIdTiMinutes, u"99");
  host.Type(P::kIdTiSeconds, u"59");
  ASSERT_TRUE(h.page.UpdateData(true));
  h.page.OnOK();
  EXPECT_EQ(h.page.m_bIntegral, 0);

  // A fresh page with nothing but the set number given: its 99 minutes come back with the integral
  // part on, so the stored state depends on the set and not on the time alone.
  PageHarness<P> h2(&d.Doc());
  h2.page.m_nParamSet = 4;  // "Full level 1"
  h2.Open();
  ASSERT_TRUE(h2.page.UpdateData(true));
  h2.page.OnOK();
  EXPECT_EQ(h2.page.m_bIntegral, 1);
  EXPECT_EQ(h2.page.m_nTiMinutes, 99);
}

// The unit decides how far the low part may run, and the high-speed choice decides what the third
// unit entry means; the steps go through both in one page.
TEST(PwmPage, PeriodicTime) {
  using W = CPWM;
  CDiagramBuilder d;
  CBlockObj* other = d.Add(803);
  PageHarness<W> h(&d.Doc());
  h.page.m_nType = 819;
  h.page.m_bRefAllowed = 1;
  h.page.m_nPeriodUnit = TIMEBASE_SECONDS;
  h.Open();
  CMemoryHost& host = *h.host;
  EXPECT_EQ(host.GetItemText(W::kIdUnit, 2), CString(u"Seconds(s:1/100s)"));
  // Choosing high speed renames the unit entry at index 2 in place and leaves it selected, so the
  // same index reads as seconds or as 100 ms depending on this list.
  host.Choose(W::kIdHighSpeed, 2);
  EXPECT_EQ(host.GetItemText(W::kIdUnit, 2), CString(u"100ms:ms"));
  EXPECT_EQ(host.GetCurSel(W::kIdUnit), 2);
  host.Choose(W::kIdHighSpeed, W::kHighSpeedDisable);
  EXPECT_EQ(host.GetItemText(W::kIdUnit, 2), CString(u"Seconds(s:1/100s)"));

  host.Type(W::kIdLow, u"75");
  EXPECT_EQ(host.GetText(W::kIdLow), CString(u"75"));
  EXPECT_EQ(host.GetTip(W::kIdLow), CString(u"Number between 0 and 99"));
  // Changing the unit applies the new limit to the number already there: 75 was valid up to 99 and
  // drops to 59 without being typed again.
  host.Choose(W::kIdUnit, TIMEBASE_MINUTES);
  EXPECT_EQ(host.GetText(W::kIdLow), CString(u"59"));
  EXPECT_EQ(host.GetTip(W::kIdLow), CString(u"Number between 0 and 59"));
  host.Type(W::kIdPwmMin, u"-25000");
  EXPECT_EQ(host.GetText(W::kIdPwmMin), CString(u"-20000"));

  // The time from a block: the parts hidden, the lists shown; OK stores 0:0 and the reference unit.
  host.Click(W::kIdReference);
  for (int id : {W::kIdHigh, W::kIdColon, W::kIdLow, W::kIdUnit}) EXPECT_FALSE(host.IsVisible(id));
  EXPECT_TRUE(host.IsVisible(W::kIdBlockList));
  EXPECT_TRUE(host.IsVisible(W::kIdRefUnitList));
  EXPECT_EQ(host.GetItemText(W::kIdRefUnitList, 2), CString(u"MilliSeconds"));
  // The reference unit has a list of its own, apart from the unit list used with a typed time.
  host.Choose(W::kIdRefUnitList, REFUNIT_MILLISECONDS);
  ASSERT_TRUE(h.page.UpdateData(true));
  h.page.OnOK();
  EXPECT_EQ(h.page.m_pRef[0], other);
  EXPECT_EQ(h.page.m_nPeriodHigh, 0);
  // The low part still stood at 59 when the block took over, so this 0 shows that OK clears the
  // time.
  EXPECT_EQ(h.page.m_nPeriodLow, 0);
  EXPECT_EQ(h.page.m_nPeriodRefUnit, REFUNIT_MILLISECONDS);
  // Back to the parts: the block is forgotten at once.
  host.Click(W::kIdReference);
  EXPECT_EQ(h.page.m_pRef[0], nullptr);
  EXPECT_EQ(h.page.m_nRefNumber[0], -1);
}

// Block a gets settings unlike a new block's and goes through its page. Types 803 to 807 share the
// comparator page, the other three have one each.
TEST(AnalogPages, RoundTrip) {
  for (int type : {803, 804, 805, 806, 807, 817, 818, 819}) {
    CDiagramBuilder d;
    CBlockObj* a = d.Add(type);
    CBlockObj* b = d.Add(type);
    BlockPageValues v;
    // Starting from the block's own values keeps the members not set below valid for its type.
    CopyBlockToPage(&d.Doc(), *a, v);
    v.pattern.m_strName = u"AN1";
    v.pattern.m_bProtection = 1;
    // These five values have to agree, since OK may otherwise adjust them: for 4..20 mA the
    // minimum is offset + 200 x gain = -250 + 450 = 200 and the maximum is offset + 1000 x gain =
    // -250 + 2250 = 2000.
    v.analog.m_nSensor = SENSOR_4_20MA;
    v.analog.m_nRangeMin = 200;
    v.analog.m_nRangeMax = 2000;
    v.analog.m_dGain = 2.25;
    v.analog.m_nOffset = -250;
    v.analog.m_nDecimals = 2;
    v.analog.m_nLevel1 = 300;
    v.analog.m_nLevel2 = 400;
    CopyPageToBlock(v, *a);
    switch (type) {
      case 803:
        PageRoundTrip<C>(d, *a, *b);
        break;
      case 817:
        PageRoundTrip<CARAMP>(d, *a, *b);
        break;
      case 818:
        PageRoundTrip<CPI>(d, *a, *b);
        break;
      case 819:
        PageRoundTrip<CPWM>(d, *a, *b);
        break;
      // Types 804 to 807 are taken through the comparator page by hand, because here the page has
      // to be told its type before it opens.
      default: {
        BlockPageValues in;
        CopyBlockToPage(&d.Doc(), *a, in);
        PageHarness<C> h(&d.Doc());
        h.page.LoadValues(in);
        h.page.m_nType = type;
        h.Open();
        ASSERT_TRUE(h.page.UpdateData(true)) << type;
        h.page.OnOK();
        // Starting as a copy of the input, the output differs just where StoreValues writes
        // something else, so equality means that an untouched page alters no analog value on OK.
        BlockPageValues out = in;
        h.page.StoreValues(out);
        EXPECT_TRUE(out.analog == in.analog) << type;
        EXPECT_EQ(out.pattern.m_strName, CString(u"AN1"));
      }
    }
  }
}

// The whole way of an edit: the command opens the sheet, the script types in place of the user,
// and the result is read back from the block instead of the page.
TEST(AnalogPages, OkWritesThroughBlockProperties) {
  CDiagramBuilder d;
  CBlockObj* ramp = d.Add(817);
  CBlockProperties command(&d.Doc());
  ScriptedRunner runner;
  runner.script = [](CBlockSheet&, CMemoryHost& host) {
    host.Type(CARAMP::kIdSpeed, u"250");
    host.Type(CARAMP::kIdOffset, u"100");
    host.Type(CARAMP::kIdGain, u"2");
    host.Type(CARAMP::kEdit2, u"-300");
  };
  ASSERT_TRUE(command.Run(ramp, false, runner));
  BlockPageValues v;
  CopyBlockToPage(&d.Doc(), *ramp, v);
  EXPECT_EQ(v.analog.m_nSpeed, 250);
  EXPECT_DOUBLE_EQ(v.analog.m_dGain, 2.0);
  // The range was never typed: offset 100 and gain 2 give 100 for the minimum and 100 + 2000 =
  // 2100 for the maximum.
  EXPECT_EQ(v.analog.m_nRangeMin, 100);
  EXPECT_EQ(v.analog.m_nRangeMax, 2100);
  EXPECT_EQ(v.analog.m_nLevel2, -300);
}

}  // namespace
