// The single-time timer page, the logic pages and the operand pages through
// the memory host.
#include <gtest/gtest.h>

#include "blocks/pictograms.h"
#include "pages/logic_pages.h"
#include "pages/operand_pages.h"
#include "pages/page_harness.h"
#include "pages/timer_page.h"
#include "properties/block_properties.h"

namespace {

using T = CSpecialFunPar;

// The limit applies both while typing and when the unit changes. Seconds accept 75, but choosing
// minutes cuts it to 59, and going back to seconds does not bring the 75 back.
TEST(TimerPage, LowPartIsHeldTo59UnderHoursAndMinutes) {
  CDiagramBuilder d;
  PageHarness<T> h(&d.Doc());
  h.page.m_nUnit1 = TIMEBASE_HOURS;
  h.Open();
  h.host->Type(T::kIdLow, u"75");
  EXPECT_EQ(h.host->GetText(T::kIdLow), CString(u"59"));
  h.host->Choose(T::kIdUnit, TIMEBASE_SECONDS);
  h.host->Type(T::kIdLow, u"75");
  EXPECT_EQ(h.host->GetText(T::kIdLow), CString(u"75"));
  h.host->Type(T::kIdHigh, u"12");
  h.host->Choose(T::kIdUnit, TIMEBASE_MINUTES);  // 12:75 becomes 12:59
  EXPECT_EQ(h.host->GetText(T::kIdLow), CString(u"59"));
  EXPECT_EQ(h.host->GetText(T::kIdHigh), CString(u"12"));
  h.host->Choose(T::kIdUnit, TIMEBASE_SECONDS);
  EXPECT_EQ(h.host->GetText(T::kIdLow), CString(u"59"));
  // The fields are compared only after this call, which moves the contents of the controls into
  // them.
  ASSERT_TRUE(h.page.UpdateData(true));
  EXPECT_EQ(h.page.m_nHigh1, 12);
  EXPECT_EQ(h.page.m_nLow1, 59);
  EXPECT_EQ(h.page.m_nUnit1, TIMEBASE_SECONDS);
}

TEST(TimerPage, TipsFollowTheUnitInForce) {
  CDiagramBuilder d;
  PageHarness<T> h(&d.Doc());
  h.Open();
  EXPECT_EQ(h.host->GetTip(T::kIdHigh), CString(u"Number between 0 and 99"));
  EXPECT_EQ(h.host->GetTip(T::kIdLow), CString(u"Number between 0 and 99"));
  // Only the low part has a limit that depends on the unit; the high part runs to 99 under hours
  // too.
  h.host->Choose(T::kIdUnit, TIMEBASE_HOURS);
  EXPECT_EQ(h.host->GetTip(T::kIdLow), CString(u"Number between 0 and 59"));
  EXPECT_EQ(h.host->GetTip(T::kIdHigh), CString(u"Number between 0 and 99"));
}

// SetText puts in values that the typing rules would have stopped, so UpdateData itself has to
// refuse them. It returns false and leaves the focus on the faulty field.
TEST(TimerPage, EmptyPartOrHighPartOutOfRangeKeepsTheSheetOpen) {
  CDiagramBuilder d;
  PageHarness<T> h(&d.Doc());
  h.Open();
  h.host->SetText(T::kIdLow, u"");
  EXPECT_FALSE(h.page.UpdateData(true));
  EXPECT_EQ(h.host->GetFocus(), T::kIdLow);
  h.host->SetText(T::kIdLow, u"1");
  h.host->SetText(T::kIdHigh, u"100");
  EXPECT_FALSE(h.page.UpdateData(true));
  EXPECT_EQ(h.sink.texts().back(), CString(u"Please enter an integer between 0 and 99."));
}

TEST(TimerPage, ReferenceOnAndOffThenOK) {
  CDiagramBuilder d;
  CBlockObj* own = d.Add(400);
  // This is the one block the timer can refer to here, so switching the reference on picks it
  // without a choice from the list.
  CBlockObj* counter = d.Add(800);
  {  // On, and OK while a block is referenced: parts 0, the chosen unit, the block.
    PageHarness<T> h(&d.Doc());
    h.page.m_nBlockNumber = own->m_nNumber;
    h.page.m_bRefAllowed = 1;
    h.page.m_nHigh1 = 3;
    h.page.m_nLow1 = 4;
    h.Open();
    EXPECT_FALSE(h.host->IsVisible(T::kIdRefList));
    h.host->Click(T::kIdReference);
    EXPECT_EQ(h.page.m_pRef[0], counter);
    EXPECT_TRUE(h.host->IsVisible(T::kIdRefList));
    EXPECT_TRUE(h.host->IsVisible(T::kIdRefUnitList));
    // The reference has its own unit list, which takes the place of the ordinary one while it is
    // on.
    EXPECT_FALSE(h.host->IsVisible(T::kIdUnit));
    h.host->Choose(T::kIdRefUnitList, REFUNIT_MILLISECONDS);
    ASSERT_TRUE(h.page.UpdateData(true));
    // OnOK runs after UpdateData has succeeded. With a block referenced it sets the parts to 0, so
    // the 3 and 4 from before are not stored beside the reference.
    h.page.OnOK();
    EXPECT_EQ(h.page.m_nHigh1, 0);
    EXPECT_EQ(h.page.m_nLow1, 0);
    EXPECT_EQ(h.page.m_nRefUnit1, REFUNIT_MILLISECONDS);
    EXPECT_EQ(h.page.m_bRef[0], 1);
    EXPECT_EQ(h.page.m_pRef[0], counter);
  }
  {  // On and off again: the old parts, then no block, number -1 and unit 0.
    PageHarness<T> h(&d.Doc());
    h.page.m_nBlockNumber = own->m_nNumber;
    h.page.m_bRefAllowed = 1;
    h.page.m_nHigh1 = 3;
    h.page.m_nLow1 = 4;
    h.page.m_nRefUnit1 = 2;
    h.Open();
    h.host->Click(T::kIdReference);
    h.host->Click(T::kIdReference);
    // Switching the reference off puts the parts from before back into the edits.
    EXPECT_EQ(h.host->GetText(T::kIdHigh), CString(u"3"));
    EXPECT_EQ(h.host->GetText(T::kIdLow), CString(u"4"));
    ASSERT_TRUE(h.page.UpdateData(true));
    h.page.OnOK();
    EXPECT_EQ(h.page.m_pRef[0], nullptr);
    EXPECT_EQ(h.page.m_nRefNumber[0], -1);
    // The stored reference unit was 2 on opening; without a reference it goes back to 0.
    EXPECT_EQ(h.page.m_nRefUnit1, 0);
    EXPECT_EQ(h.page.m_nHigh1, 3);
  }
}

// The diagram holds only the timer itself, so the reference list is empty. OK then drops the
// reference flag and keeps the typed part, 5, instead of zeroing it as it does with a real
// reference.
TEST(TimerPage, ReferenceWithAnEmptyListStoresNoBlock) {
  CDiagramBuilder d;
  CBlockObj* own = d.Add(400);
  PageHarness<T> h(&d.Doc());
  h.page.m_nBlockNumber = own->m_nNumber;
  h.page.m_bRefAllowed = 1;
  h.page.m_nHigh1 = 5;
  h.Open();
  h.host->Click(T::kIdReference);
  ASSERT_TRUE(h.page.UpdateData(true));
  h.page.OnOK();
  EXPECT_EQ(h.page.m_pRef[0], nullptr);
  EXPECT_EQ(h.page.m_bRef[0], 0);
  EXPECT_EQ(h.page.m_nRefUnit1, 0);
  EXPECT_EQ(h.page.m_nHigh1, 5);
}

// The page works on its own copy of the reference. The click switches off the reference it was
// opened with, which clears the copy, while the block in the diagram still holds the pointer and
// the flag.
TEST(TimerPage, SimulationLeavesTheRunningBlockAloneUntilApply) {
  CDiagramBuilder d;
  CBlockObj* own = d.Add(400);
  CBlockObj* counter = d.Add(800);
  own->m_pRef[0] = counter;
  own->m_bUseRef[0] = 1;
  PageHarness<T> h(&d.Doc(), true);
  h.page.m_nBlockNumber = own->m_nNumber;
  h.page.m_bRefAllowed = 1;
  h.page.m_pRef[0] = counter;
  h.page.m_bRef[0] = 1;
  h.Open();
  h.host->Click(T::kIdReference);
  EXPECT_EQ(h.page.m_pRef[0], nullptr);
  EXPECT_EQ(own->m_pRef[0], counter);
  EXPECT_EQ(own->m_bUseRef[0], 1);
}

// Two rules meet here: relay 404 gets no reference button and an empty list even though an 800
// block exists, and delay 400 gets a list with the 800 block alone.
TEST(TimerPage, OlderSeriesWipingRelayOffersNoReference) {
  CDiagramBuilder d(kDocFbd, 0x1188);
  CBlockObj* relay = d.Add(404);
  CBlockObj* delay = d.Add(400);
  d.Add(800);
  d.Add(401);  // not referenceable on the older series
  for (CBlockObj* own : {relay, delay}) {
    PageHarness<T> h(&d.Doc());
    h.page.m_nBlockNumber = own->m_nNumber;
    h.page.m_bRefAllowed = 1;
    h.Open();
    EXPECT_EQ(h.host->IsVisible(T::kIdReference), own == delay);
    EXPECT_EQ(h.host->GetCount(T::kIdRefList), own == delay ? 1 : 0);
  }
}

// Row r is bit r of the word: 0x8001 in the low half sets rows 0 and 15. Setting row 1 adds 0x2,
// clearing row 15 takes away 0x8000, and the bit above the sixteen rows stays as it was.
TEST(BooleanPage, TruthTableWordFollowsTheRows) {
  CDiagramBuilder d;
  PageHarness<CBoolean> h(&d.Doc());
  h.page.m_nTruthTable = 0x10008001;
  h.Open();
  for (int r = 0; r < CBoolean::kRows; ++r)
    EXPECT_EQ(h.host->GetCurSel(CBoolean::kIdFirstRow + r), r == 0 || r == 15 ? 1 : 0) << r;
  h.host->Choose(CBoolean::kIdFirstRow + 1, 1);
  EXPECT_EQ(h.page.m_nTruthTable, 0x10008003);
  h.host->Choose(CBoolean::kIdFirstRow + 15, 0);
  EXPECT_EQ(h.page.m_nTruthTable, 0x10000003);
  EXPECT_TRUE(h.page.IsModified());
}

TEST(OperandPages, InputPageOffersFreeChannelsAndHighSpeedOnMainOnly) {
  CDiagramBuilder d;
  // Inputs 0, 1 and 3 are taken. The page edits the block on input 1, so its own channel stays on
  // offer beside the free ones, which gives I1, I2, I4.
  for (int ch : {0, 1, 3}) d.Add(600)->m_nOperand = ch;
  PageHarness<CConstantsIOPar> h(&d.Doc());
  h.page.m_nType = 600;
  h.page.m_nOperandIndex = 1;
  h.Open();
  ASSERT_GE(h.host->GetCount(CConstantsIOPar::kIdChannel), 3);
  EXPECT_EQ(h.host->GetItemText(CConstantsIOPar::kIdChannel, 0), CString(u"I1"));
  EXPECT_EQ(h.host->GetItemText(CConstantsIOPar::kIdChannel, 1), CString(u"I2"));
  EXPECT_EQ(h.host->GetItemText(CConstantsIOPar::kIdChannel, 2), CString(u"I4"));
  EXPECT_EQ(h.host->GetText(CConstantsIOPar::kIdChannel), CString(u"I1"));
  EXPECT_EQ(h.host->GetText(CConstantsIOPar::kIdChannelLabel), CString(u"Input Number:"));
  EXPECT_TRUE(h.host->IsVisible(CConstantsIOPar::kIdHighSpeed));
  h.host->Click(CConstantsIOPar::kIdHighSpeed);
  h.host->Choose(CConstantsIOPar::kIdChannel, 2);  // I4 hides "High Speed"
  EXPECT_FALSE(h.host->IsVisible(CConstantsIOPar::kIdHighSpeed));
  ASSERT_TRUE(h.page.UpdateData(true));
  h.page.OnOK();
  // High Speed was ticked before the channel changed; once its box is hidden, OK stores 0 and not
  // the tick.
  EXPECT_EQ(h.page.m_bHighSpeed, 0);
  // Changing the module keeps the channel when the new one offers it.
  h.host->Choose(CConstantsIOPar::kIdChannel, 1);  // I2
  EXPECT_EQ(h.host->GetPictureState(CConstantsIOPar::kIdPicture), 0) << "the main unit marked";
  h.host->Choose(CConstantsIOPar::kIdModule, 2);  // Ext.2
  EXPECT_EQ(h.host->GetText(CConstantsIOPar::kIdChannel), CString(u"I2"));
  EXPECT_EQ(h.host->Desc(CConstantsIOPar::kIdPicture)->picture, kPictureModules);
  EXPECT_EQ(h.host->GetPictureState(CConstantsIOPar::kIdPicture), 2) << "the module picture follows";
  // OK gives the input the channel of that module.
  ASSERT_TRUE(h.page.UpdateData(true));
  BlockPageValues v;
  // The values travel in two steps, from the page into v and from v into a block, so any block of
  // the type can receive them.
  h.page.StoreValues(v);
  CBlockObj* input = d.Add(600);
  CBlockProperties::WriteBlockFields(*input, v);
  // The operand is the module times 32 plus the channel: Ext.2 with I2 gives 66.
  EXPECT_EQ(input->m_nOperand, 2 * 32 + 2);
}

TEST(OperandPages, ModuleWhoseChannelsAreAllTakenIsLeftOut) {
  CDiagramBuilder d;
  // Outputs come sixteen to a module, so operands 16 to 31 fill Ext.1.
  for (int i = 0; i < 16; ++i) d.Add(605)->m_nOperand = 16 + i;  // every output of Ext.1
  CBlockObj* own = d.Add(605);
  own->m_nOperand = 0;
  PageHarness<CConstantsIOPar> h(&d.Doc());
  h.page.m_nType = 605;
  h.page.m_nOperandIndex = 0;
  h.Open();
  EXPECT_EQ(h.host->GetCount(CConstantsIOPar::kIdModule), 7);
  // With Ext.1 gone, Ext.2 moves up to position 1, so a position in this list is not always the
  // module number.
  EXPECT_EQ(h.host->GetItemText(CConstantsIOPar::kIdModule, 1), CString(u"Ext.2"));
  // The page finds its block by type and operand, here 605 and 0; no block number is given.
  EXPECT_EQ(h.page.m_pBlock, own);
}

// The document's model decides how many numbers are offered: shift register bits come in four
// groups of sixteen, S0.0 to S3.15, on 0x5188 but in a single group on 0x1188.
TEST(OperandPages, NumberPagesBySeries) {
  const struct {
    WORD model;
    int type;
    int count;
    const char16_t* last;
  } cases[] = {{0x5188, 602, 64, u"S3.15"},
               {0x1188, 602, 16, u"S0.15"},
               {0x5188, 607, 512, u"M511"},
               {0x5188, 611, 5, u"F4"},
               {0x5188, 606, 128, u"X127"}};
  for (const auto& c : cases) {
    CDiagramBuilder d(kDocFbd, c.model);
    PageHarness<CConstantsPar> h(&d.Doc());
    h.page.m_nType = c.type;
    h.Open();
    ASSERT_EQ(h.host->GetCount(CConstantsPar::kIdNumber), c.count) << c.type;
    EXPECT_EQ(h.host->GetItemText(CConstantsPar::kIdNumber, c.count - 1), CString(c.last));
    // Only the page for type 607 has this control at all; on the others it is absent, not hidden.
    EXPECT_EQ(h.host->Has(CConstantsPar::kIdFlagInfo), c.type == 607);
  }
}

}  // namespace
