// The stopwatch and multi-type page through the memory host.
#include "pages/stopwatch_page.h"

#include <gtest/gtest.h>

#include "pages/block_round_trip.h"

namespace {

using S = CStopWatch;

struct TypeCase {
  int type;
  const char16_t* label;  // null: no choice
  // Zero goes with a null label. Otherwise the last valid index is entries - 1.
  int entries;
  const char16_t* lastEntry;
  // The number flag covers both the edit and its spin. Retentivity is tested with Has because that
  // control is absent from the page for the other types, not merely hidden.
  bool number, reference, retentivity;
};

class StopwatchPage : public ::testing::TestWithParam<TypeCase> {};

// Opens the page with the last choice preset, so one look at the combo checks both its length and
// its final entry. For type 413, four entries give index 3, which must read "10 milliseconds".
TEST_P(StopwatchPage, ControlsFollowTheType) {
  const TypeCase& c = GetParam();
  CDiagramBuilder d;
  PageHarness<S> h(&d.Doc());
  h.page.m_nType = c.type;
  h.page.m_nChoice = c.entries > 0 ? c.entries - 1 : 0;
  h.Open();
  EXPECT_EQ(h.host->IsVisible(S::kIdChoice), c.label != nullptr);
  if (c.label) {
    EXPECT_EQ(h.host->GetText(S::kIdChoiceLabel), CString(c.label));
    ASSERT_EQ(h.host->GetCount(S::kIdChoice), c.entries);
    EXPECT_EQ(h.host->GetText(S::kIdChoice), CString(c.lastEntry));
  }
  EXPECT_EQ(h.host->IsVisible(S::kIdValue), c.number);
  EXPECT_EQ(h.host->IsVisible(S::kIdSpin), c.number);
  EXPECT_EQ(h.host->IsVisible(S::kIdReference), c.reference);
  EXPECT_EQ(h.host->Has(S::kIdRetain), c.retentivity);
  // Reading the controls back must not disturb the choice. A type without a list keeps its 0.
  ASSERT_TRUE(h.page.UpdateData(true));
  EXPECT_EQ(h.page.m_nChoice, c.entries > 0 ? c.entries - 1 : 0);
}

// Type 864 is the one row that combines a choice, a number and a reference. Types 871 and 872 have
// a choice and a reference but no number.
INSTANTIATE_TEST_SUITE_P(
    Types, StopwatchPage,
    ::testing::Values(TypeCase{413, u"Time Base", 4, u"10 milliseconds", false, false, true},
                      TypeCase{820, u"Number of samples", 6, u"256", false, false, false},
                      TypeCase{864, u"Base", 3, u"10", true, true, false},
                      TypeCase{871, u"Base", 6, u"5", false, true, false},
                      TypeCase{872, u"Base", 6, u"5", false, true, false},
                      TypeCase{865, nullptr, 0, nullptr, true, false, false},
                      TypeCase{869, nullptr, 0, nullptr, true, false, false},
                      TypeCase{878, nullptr, 0, nullptr, true, false, false}));

// Covers two stages: typed text is corrected in the edit at once, and what remains unreadable is
// refused when the page is read.
TEST(StopwatchNumber, ClampedWhileTypedAndCheckedOnOK) {
  CDiagramBuilder d;
  PageHarness<S> h(&d.Doc());
  h.page.m_nType = 873;
  h.page.m_dAmplification = 1.5;
  h.Open();
  EXPECT_EQ(h.host->GetText(S::kIdValue), CString(u"1.5"));
  h.host->Type(S::kIdValue, u"12000");
  EXPECT_EQ(h.host->GetText(S::kIdValue), CString(u"10000"));
  h.host->Type(S::kIdValue, u"-2.25");
  ASSERT_TRUE(h.page.UpdateData(true));
  EXPECT_DOUBLE_EQ(h.page.m_dAmplification, -2.25);
  // A device keeps the amplification in hundredths: the edit keeps two decimals, and no
  // letter.
  h.host->Type(S::kIdValue, u"0.0159");
  // The surplus digits are cut, not rounded: rounding 0.0159 would give 0.02.
  EXPECT_EQ(h.host->GetText(S::kIdValue), CString(u"0.01"));
  h.host->Type(S::kIdValue, u"1e");
  EXPECT_EQ(h.host->GetText(S::kIdValue), CString(u"1"));
  // A lone minus sign can be the start of a number such as -2.25, so it is the transfer that
  // refuses it, with a message.
  h.host->SetText(S::kIdValue, u"-");
  EXPECT_FALSE(h.page.UpdateData(true));
  EXPECT_EQ(h.sink.texts().back(), CString(u"Please enter a number."));
  EXPECT_EQ(h.host->GetTip(S::kIdValue), CString(u"Number between -10000.00 and 10000.00"));
}

// The sum is held within -10000 and 10000, so 9999.99 plus three steps stops at 10000. An empty
// field counts as 0. The start is rounded to hundredths before the step: 2.999 becomes 3.00 and
// then 3.01, where cutting would end at 3.00. Zero is written as "0", without sign or decimals.
TEST(StopwatchNumber, SpinStepsByHundredthsWithinTheLimits) {
  struct Case {
    const char16_t* from;
    int delta;
    const char16_t* to;
  } cases[] = {
      {u"1.5", 1, u"1.51"},    {u"1.5", -1, u"1.49"},      {u"0.01", -2, u"-0.01"},
      {u"-0.01", 1, u"0"},     {u"0", -1, u"-0.01"},       {u"9999.99", 3, u"10000"},
      {u"10000", 1, u"10000"}, {u"-10000", -1, u"-10000"}, {u"-9999.99", -1, u"-10000"},
      {u"", 1, u"0.01"},       {u"2.999", 1, u"3.01"},
  };
  // Each row opens a new page, so no text or focus is carried over from the row before.
  for (const Case& c : cases) {
    CDiagramBuilder d;
    PageHarness<S> h(&d.Doc());
    h.page.m_nType = 864;
    h.Open();
    // SetText puts in the start text as it stands. Typing 2.999 would already cut it to two
    // decimals.
    h.host->SetText(S::kIdValue, c.from);
    h.host->Spin(S::kIdSpin, c.delta);
    EXPECT_EQ(h.host->GetText(S::kIdValue), CString(c.to)) << c.delta;
    // The spin hands the focus to the edit it changes.
    EXPECT_EQ(h.host->GetFocus(), S::kIdValue);
    ASSERT_TRUE(h.page.UpdateData(true));
  }
}

TEST(StopwatchReference, OkWithABlockStoresChoiceZeroAndNumberZero) {
  CDiagramBuilder d;
  CBlockObj* own = d.Add(871);
  // This is the one block besides the page's own, so the click on Reference must pick it without a
  // choice from the list.
  CBlockObj* other = d.Add(803);
  PageHarness<S> h(&d.Doc());
  h.page.m_nType = 871;
  h.page.m_nBlockNumber = own->m_nNumber;
  h.page.m_bRefAllowed = 1;
  // The choice and the number start away from zero, so that the zeros expected after OK prove the
  // page cleared them.
  h.page.m_nChoice = 3;
  h.page.m_dAmplification = 4.0;
  h.Open();
  h.host->Click(S::kIdReference);
  EXPECT_FALSE(h.host->IsVisible(S::kIdChoice));
  ASSERT_TRUE(h.page.UpdateData(true));
  h.page.OnOK();
  EXPECT_EQ(h.page.m_nChoice, 0);
  EXPECT_EQ(h.page.m_dAmplification, 0.0);
  EXPECT_EQ(h.page.m_pRef[0], other);
  // The second click turns the reference off. After OK the slot must hold both marks of an empty
  // reference, a null pointer and the number -1.
  h.host->Click(S::kIdReference);
  ASSERT_TRUE(h.page.UpdateData(true));
  h.page.OnOK();
  EXPECT_EQ(h.page.m_pRef[0], nullptr);
  EXPECT_EQ(h.page.m_nRefNumber[0], -1);
  // Where no reference is allowed, the button is disabled.
  PageHarness<S> none(&d.Doc());
  none.page.m_nType = 864;
  none.page.m_bRefAllowed = 0;
  none.Open();
  EXPECT_FALSE(none.host->IsEnabled(S::kIdReference));
}

TEST(StopwatchRoundTrip, BlockToPageToBlock) {
  CDiagramBuilder d;
  for (int type : {413, 820, 864, 872, 876}) {
    CBlockObj* a = d.Add(type);
    // The first block carries the test values and the second stays as built, ready to receive them
    // from the page.
    CBlockObj* b = d.Add(type);
    a->m_strName = u"S";
    // Index 1 is within the lists tabled above, the shortest of which has three entries.
    a->m_nParam11 = 1;  // P10: the choice
    a->m_dParam = type == 872 ? 0.0 : 12.5;
    PageRoundTrip<S>(d, *a, *b);
  }
}

}  // namespace
