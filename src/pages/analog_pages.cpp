/*
 * Builds and runs the parameter pages of the analog blocks: the comparator family, the ramp, the
 * PI controller and the PWM. A page's Describe gives its control table, DoDataExchange moves
 * values between controls and members, OnInitDialog adapts the controls to series and block type,
 * and OnNotify corrects input and hands what it does not handle to CAnalogSensorPage. The pages
 * share the idea of a reference slot, a value either typed or taken from another block. m_pRef
 * holds the slot's block and m_bRef the choice, so m_bRef must be settled before rows are shown
 * and the tab order is set.
 */
#include "pages/analog_pages.h"

#include <algorithm>

#include "model/block_codes.h"
#include "model/doc_queries.h"
#include "model/zarad_doc.h"
#include "pages/timer_page.h"
#include "platform/composed_text.h"
#include "platform/string_table.h"

namespace {

using K = ControlKind;

// A row of a value: label, edit, spin, "Reference" button and the block list
// that stands in place of label, edit and spin.
void AddValueRow(std::vector<ControlDesc>& c, int y, int label, const CString& caption, int edit, int spin,
                 int button, int list, bool withLabel = true) {
  // With a label the edit starts at 60, clear of the label's right edge at 58. Without one it
  // moves to 14, where the label would have begun.
  const int left = withLabel ? 60 : 14;
  if (withLabel) c.push_back({label, K::kStatic, caption, CRect(14, y + 2, 58, y + 11)});
  c.push_back({edit, K::kEdit, u"", CRect(left, y, left + 44, y + 12), kStyleRight});
  c.push_back({spin, K::kSpin, u"", CRect(left + 44, y, left + 54, y + 12), 0, {}, edit});
  // The list covers label, edit and spin, 14 to 129 in a labelled row, and starts hidden because
  // only one of the two forms may be visible. The button begins at 132, so it stays usable in
  // both. The height of 100 includes the dropped-down part.
  c.push_back({list, K::kCombo, u"", CRect(14, y, left + 69, y + 100), kStyleHidden});
  // A button id of 0 leaves the button out of the row.
  if (button) c.push_back({button, K::kButton, u"Reference", CRect(left + 72, y, left + 116, y + 12)});
}

void AddNameRow(std::vector<ControlDesc>& c) {
  c.push_back({kIdBlockNameLabel, K::kStatic, u"Block name", CRect(7, 9, 58, 19), kStyleRight});
  c.push_back({kIdBlockName, K::kEdit, u"", CRect(62, 7, 140, 20)});
}

// Trims a copy, so blanks around a typed number do not matter and the caller's text stays as it
// was. The result is false when ParseDecimal refuses the rest.
bool ParseNumber(const CString& text, double* out) {
  CString t = text;
  return ParseDecimal(t.Trim(), out);
}

}  // namespace

// ---- CAnalogComparator ---------------------------------------------------------------

CAnalogComparator::CAnalogComparator() {
  m_strTitle = Describe().caption;
  // The first member indexes m_bRef and m_pRef. The braces hold the controls that give way to the
  // list when the slot refers to a block.
  AddReferenceSlot({0, kButton1, kList1, {kLabel1, kEdit1, kSpin1}});
  AddReferenceSlot({1, kButton2, kList2, {kLabel2, kEdit2, kSpin2}});
}

// The table is built on the first call and shared by all pages of this class. Differences between
// block types therefore belong in OnInitDialog and UpdateValueRows, which change the live
// controls, and not in the table.
const PageDesc& CAnalogComparator::Describe() const {
  static const PageDesc desc = [] {
    PageDesc d{kTemplate, u"Parameter", CSize(270, 190), {}};
    AddNameRow(d.controls);
    AddSensorSection(d.controls, 24, false);
    d.controls.push_back({kGroup, K::kGroup, u"Threshold", CRect(7, 118, 196, 158)});
    AddValueRow(d.controls, 128, kLabel1, u"On", kEdit1, kSpin1, kButton1, kList1);
    AddValueRow(d.controls, 142, kLabel2, u"Off", kEdit2, kSpin2, kButton2, kList2);
    AddDecimalsGroup(d.controls, 7, 162);
    d.controls.push_back({kIdRetentivity, K::kCheck, u"Retentivity", CRect(7, 178, 80, 188)});
    d.controls.push_back({kIdProtection, K::kCheck, u"Protection Active", CRect(100, 178, 200, 188)});
    return d;
  }();
  return desc;
}

// Runs in both directions, so a member and its control must be paired the same way for loading and
// saving. For the radio pairs the order of the ids sets the stored value: the first id is 0, the
// second 1.
void CAnalogComparator::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, kIdBlockName, m_strName);
  DDV_MaxChars(dx, m_strName, kBlockNameChars);
  ExchangeSensor(dx);
  DDX_Text(dx, kIdOffset, m_nOffset);
  DDX_Text(dx, kEdit1, m_nLevel1);
  DDX_Text(dx, kEdit2, m_nLevel2);
  DDX_Text(dx, kIdDecimals, m_nDecimals);
  DDX_Check(dx, kIdProtection, m_bProtection);
  DDX_Check(dx, kIdRetentivity, m_bRetentive);
  DDX_Radio(dx, {kIdCelsius, kIdFahrenheit}, m_nUnit);
  DDX_Radio(dx, {kIdResolution1, kIdResolution01}, m_nResolution);
}

// Fills both block lists and brings the reference flags in line with the blocks found.
// OnInitDialog calls it before UpdateValueRows and UpdateTabOrder, because it may clear m_bRef,
// which both read.
void CAnalogComparator::FillReferenceCombos() {
  CControlHost& host = Host();
  for (const RefSlot& s : Slots()) host.ResetContent(s.list);
  // The lists stay empty for the other block types and for series up to 0x50; OnInitDialog hides
  // the reference buttons in those cases too.
  const bool fill =
      Series() > 0x50 && (m_nType == kTypeACOMP || m_nType == kTypeATHTRG || m_nType == kTypeAWDOG);
  if (fill && Document()) {
    // The entries are fetched once, as both slots offer the same blocks.
    const std::vector<CString> entries = FillBlockCombo(*Document(), m_nBlockNumber);
    for (const RefSlot& s : Slots())
      for (const CString& e : entries) host.AddString(s.list, e);
  }
  ApplyNameRule();
  for (const RefSlot& s : Slots()) {
    SelectSlotBlock(s);
    // A slot without a block falls back to its typed value. If the flag stayed set, the row would
    // show a list with nothing chosen in place of the edit.
    if (!m_pRef[s.slot]) m_bRef[s.slot] = 0;
  }
}

// Shows for a slot either its typed value or its block list, after m_bRef. It runs at the start
// and after a toggle, and the block type decides which rows exist and what they are called.
void CAnalogComparator::UpdateValueRows() {
  CControlHost& host = Host();
  const bool newer = Series() > 0x50;
  auto row = [&](int k, int label, int edit, int spin, int list, const CString& caption) {
    const bool block = m_bRef[k] != 0;
    host.Show(label, !block);
    host.Show(edit, !block);
    host.Show(spin, !block);
    host.Show(list, block);
    // An empty caption keeps the label's present text. A caption skipped while the list is shown
    // is set when the row turns back to a typed value, since the toggle runs this method again.
    if (!block && !caption.IsEmpty()) host.SetText(label, caption);
  };
  switch (m_nType) {
    // This type has no thresholds, so the whole section goes, group box included.
    case kTypeAAMP:
      for (int id :
           {kGroup, kLabel1, kEdit1, kSpin1, kLabel2, kEdit2, kSpin2, kButton1, kButton2, kList1, kList2})
        host.Show(id, false);
      break;
    case kTypeAWDOG:
      host.Show(kGroup, false);
      if (newer) {
        row(0, kLabel1, kEdit1, kSpin1, kList1, u"Threshold 1(upper: +)");
        row(1, kLabel2, kEdit2, kSpin2, kList2, u"Threshold 2(lower: -)");
      } else {
        // The older series has a single threshold here, and it lives in the second row: kEdit2
        // stays visible and is exchanged with m_nLevel2, while the first row disappears.
        for (int id : {kLabel1, kEdit1, kSpin1, kButton1, kButton2, kList1, kList2}) host.Show(id, false);
        host.SetText(kLabel2, u"Threshold(difference)");
      }
      break;
    // Both edits stay and only the second label is renamed. The flags are not consulted, because
    // OnInitDialog gives this type no reference buttons.
    case kTypeADTRG:
      host.Show(kGroup, false);
      host.SetText(kLabel2, u"Differential");
      host.Show(kList1, false);
      host.Show(kList2, false);
      break;
    default:
      // The empty captions keep "On" and "Off" from the control table.
      row(0, kLabel1, kEdit1, kSpin1, kList1, CString());
      row(1, kLabel2, kEdit2, kSpin2, kList2, CString());
      break;
  }
}

// The chain takes the list or the edit of a slot, whichever is visible, so it must be rebuilt when
// a flag changes.
void CAnalogComparator::UpdateTabOrder() {
  SetTabOrder({kIdSensor, kIdMin, kIdMax, kIdGain, kIdOffset, kIdCelsius, kIdFahrenheit, kIdResolution1,
               kIdResolution01, m_bRef[0] ? kList1 : kEdit1, kButton1, m_bRef[1] ? kList2 : kEdit2, kButton2,
               kIdDecimals, kIdRetentivity});
}

void CAnalogComparator::OnInitDialog() {
  CAnalogSensorPage::OnInitDialog();
  FillReferenceCombos();
  CControlHost& host = Host();
  ApplyNameRule();
  const bool newer = Series() > 0x50;
  const bool buttons = newer && m_nType != kTypeAAMP && m_nType != kTypeADTRG;
  host.Show(kButton1, buttons);
  host.Show(kButton2, buttons);
  // Only the newer kTypeAWDOG offers retentivity. Elsewhere the protection box moves into the
  // vacated place, read from the table so that it follows a change of the layout.
  if (!(newer && m_nType == kTypeAWDOG)) {
    host.Show(kIdRetentivity, false);
    if (const ControlDesc* place = Describe().Find(kIdRetentivity))
      host.MoveControl(kIdProtection, place->rect);
  }
  InitDecimals();
  host.SetRange(kSpin1, -kThresholdLimit, kThresholdLimit);
  host.SetRange(kSpin2, -kThresholdLimit, kThresholdLimit);
  InitSensorSection(false);
  host.Enable(kButton1, m_bRefAllowed != 0);
  host.Enable(kButton2, m_bRefAllowed != 0);
  // Comes after FillReferenceCombos has settled the flags and after the buttons were shown or
  // hidden, because it hides the rows and buttons that a type lacks.
  UpdateValueRows();
  UpdateTabOrder();
  if (Simulating()) CreateCurrentValueBox();
  AddRangeTip(kEdit1, LowerThreshold(), kThresholdLimit);
  AddRangeTip(kEdit2, LowerThreshold(), kThresholdLimit);
  FinishSensorSection();
  // Six characters hold a minus sign and the five digits that OnNotify lets through.
  host.LimitText(kEdit1, 6);
  host.LimitText(kEdit2, 6);
}

// The base call comes first: the two updates read m_bRef and must see the new choice.
void CAnalogComparator::OnReferenceToggle(const RefSlot& slot) {
  CBlockParamPage::OnReferenceToggle(slot);
  UpdateValueRows();
  UpdateTabOrder();
}

// kUpdate corrects the text, first dropping unwanted characters and then forcing the number into
// its limits; kChange reports the new value. Both return at once, so the base class does not
// handle the same event again.
void CAnalogComparator::OnNotify(int id, Notify code) {
  if ((id == kEdit1 || id == kEdit2) && code == Notify::kUpdate) {
    FilterInteger(id, 5, true);
    return ClampInteger(id, LowerThreshold(), kThresholdLimit);
  }
  if ((id == kEdit1 || id == kEdit2) && code == Notify::kChange) return OnValueChange(id);
  CAnalogSensorPage::OnNotify(id, code);
}

// ---- CARAMP --------------------------------------------------------------------------

CARAMP::CARAMP() : CAnalogSensorPage(true) {
  m_strTitle = Describe().caption;
  AddReferenceSlot({0, kButton1, kList1, {kLabel1, kEdit1, kSpin1}});
  AddReferenceSlot({1, kButton2, kList2, {kLabel2, kEdit2, kSpin2}});
}

const PageDesc& CARAMP::Describe() const {
  static const PageDesc desc = [] {
    PageDesc d{kTemplate, u"Parameter", CSize(270, 232), {}};
    AddNameRow(d.controls);
    AddSensorSection(d.controls, 24, true);
    // Adds one row with label, edit and spin, and a unit text only where one is given.
    auto row = [&d](int y, const CString& caption, int edit, int spin, const CString& unit, int labelId) {
      d.controls.push_back({labelId, K::kStatic, caption, CRect(7, y + 2, 90, y + 11)});
      d.controls.push_back({edit, K::kEdit, u"", CRect(92, y, 136, y + 12), kStyleRight});
      d.controls.push_back({spin, K::kSpin, u"", CRect(136, y, 146, y + 12), 0, {}, edit});
      // The unit's id is the label's plus one, so rows must leave two ids apart: 2101 brings 2102
      // and 2105 brings 2106, while 2104 stays unused because the row of 2103 has no unit.
      if (!unit.IsEmpty())
        d.controls.push_back({labelId + 1, K::kStatic, unit, CRect(150, y + 2, 230, y + 11)});
    };
    row(118, u"Speed of change", kIdSpeed, kIdSpeedSpin, u"Steps/second", 2101);
    row(134, u"Largest output value", kIdLargest, kIdLargestSpin, CString(), 2103);
    row(150, u"Start/Stop offset", kIdStartStop, kIdStartStopSpin, u"(100ms)", 2105);
    d.controls.push_back({kGroup, K::kGroup, u"", CRect(7, 164, 196, 200)});
    AddValueRow(d.controls, 172, kLabel1, u"Level1(L1)", kEdit1, kSpin1, kButton1, kList1);
    AddValueRow(d.controls, 186, kLabel2, u"Level2(L2)", kEdit2, kSpin2, kButton2, kList2);
    AddDecimalsGroup(d.controls, 7, 204);
    d.controls.push_back({kIdProtection, K::kCheck, u"Protection Active", CRect(7, 220, 100, 230)});
    return d;
  }();
  return desc;
}

void CARAMP::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, kIdBlockName, m_strName);
  DDV_MaxChars(dx, m_strName, kBlockNameChars);
  ExchangeSensor(dx);
  DDX_Text(dx, kIdOffset, m_nOffset);
  DDX_Text(dx, kEdit1, m_nLevel1);
  DDX_Text(dx, kEdit2, m_nLevel2);
  DDX_Text(dx, kIdDecimals, m_nDecimals);
  DDX_Check(dx, kIdProtection, m_bProtection);
  DDX_Radio(dx, {kIdCelsius, kIdFahrenheit}, m_nUnit);
  DDX_Radio(dx, {kIdResolution1, kIdResolution01}, m_nResolution);
  DDX_Text(dx, kIdSpeed, m_nSpeed);
  DDX_Text(dx, kIdLargest, m_nLargest);
  DDX_Text(dx, kIdStartStop, m_nStartStop);
}

// Swaps typed value and list for both slots. The buttons are left alone, since they depend on the
// series and OnInitDialog has set them.
void CARAMP::UpdateValueRows() {
  CControlHost& host = Host();
  for (int k = 0; k < 2; ++k) {
    const bool block = m_bRef[k] != 0;
    for (int id :
         k == 0 ? std::vector<int>{kLabel1, kEdit1, kSpin1} : std::vector<int>{kLabel2, kEdit2, kSpin2})
      host.Show(id, !block);
    host.Show(k == 0 ? kList1 : kList2, block);
  }
}

void CARAMP::UpdateTabOrder() {
  SetTabOrder({kIdSensor, kIdMin, kIdMax, kIdGain, kIdOffset, kIdCelsius, kIdFahrenheit, kIdResolution1,
               kIdResolution01, kIdSpeed, kIdLargest, kIdStartStop, m_bRef[0] ? kList1 : kEdit1, kButton1,
               m_bRef[1] ? kList2 : kEdit2, kButton2, kIdDecimals});
}

void CARAMP::OnInitDialog() {
  CAnalogSensorPage::OnInitDialog();
  FillReferenceCombos();
  // A flag without a block is cleared before UpdateValueRows and UpdateTabOrder read it, so the
  // row opens with its typed value.
  for (const RefSlot& s : Slots())
    if (!m_pRef[s.slot]) m_bRef[s.slot] = 0;
  CControlHost& host = Host();
  ApplyNameRule();
  const bool newer = Series() > 0x50;
  host.Show(kButton1, newer);
  host.Show(kButton2, newer);
  InitDecimals();
  host.SetRange(kSpin1, -20000, 20000);
  host.SetRange(kSpin2, -20000, 20000);
  host.SetRange(kIdSpeedSpin, 1, 10000);
  host.SetRange(kIdLargestSpin, -10000, 20000);
  host.SetRange(kIdStartStopSpin, 0, 20000);
  InitSensorSection(false);
  host.Enable(kButton1, m_bRefAllowed != 0);
  host.Enable(kButton2, m_bRefAllowed != 0);
  UpdateValueRows();
  UpdateTabOrder();
  if (Simulating()) CreateCurrentValueBox();
  // These limits appear again in kLimits of OnNotify, which enforces them. Change both together,
  // or the tip promises a range that the field does not accept.
  AddRangeTip(kEdit1, -10000, 20000);
  AddRangeTip(kEdit2, -10000, 20000);
  AddRangeTip(kIdLargest, -10000, 20000);
  AddRangeTip(kIdSpeed, 1, 10000);
  AddRangeTip(kIdStartStop, 0, 20000);
  FinishSensorSection();
  // The signed fields take six characters, a minus sign and five digits; speed and offset cannot
  // be negative and need only five.
  for (int id : {kEdit1, kEdit2, kIdLargest}) host.LimitText(id, 6);
  for (int id : {kIdSpeed, kIdStartStop}) host.LimitText(id, 5);
}

void CARAMP::OnReferenceToggle(const RefSlot& slot) {
  CBlockParamPage::OnReferenceToggle(slot);
  UpdateValueRows();
  UpdateTabOrder();
}

void CARAMP::OnNotify(int id, Notify code) {
  struct Limit {
    int id, lower, upper;
    bool minus;
  };
  // One row per numeric field: its limits and whether a minus sign may be typed. A new numeric
  // field needs a row here to be corrected at all on this page.
  static const Limit kLimits[] = {{kEdit1, -10000, 20000, true},
                                  {kEdit2, -10000, 20000, true},
                                  {kIdSpeed, 1, 10000, false},
                                  {kIdLargest, -10000, 20000, true},
                                  {kIdStartStop, 0, 20000, false}};
  for (const Limit& l : kLimits) {
    if (id != l.id) continue;
    if (code == Notify::kUpdate) {
      FilterInteger(id, 5, l.minus);
      // The filter only limits the number of digits, so 25000 passes it; the clamp then makes it
      // 20000 in kEdit1 but 10000 in kIdSpeed.
      return ClampInteger(id, l.lower, l.upper);
    }
    if (code == Notify::kChange) return OnValueChange(id);
  }
  // A listed field reaches this point too when the code is neither kUpdate nor kChange.
  CAnalogSensorPage::OnNotify(id, code);
}

// ---- CPI -----------------------------------------------------------------------------

const PiPreset& PiParameterSet(int index) {
  // The numbers are the amplification KC and the integration time in minutes and seconds:
  // "Temperature slow" is KC 1.0 with 2:00.
  static const PiPreset kSets[] = {{u"Temperature fast", 0.5, 0, 30}, {u"Temperature slow", 1.0, 2, 0},
                                   {u"Pressure 1", 3.0, 0, 5},        {u"Pressure 2", 1.2, 0, 12},
                                   {u"Full level 1", 1.0, 99, 59},    {u"Full level 2", 0.7, 0, 20}};
  // An index out of range gives the nearest set, so -1 yields "Temperature fast" and 9 yields
  // "Full level 2". The reference points into the static table and stays valid.
  return kSets[std::clamp(index, 0, 5)];
}

CPI::CPI() {
  m_strTitle = Describe().caption;
  m_bRetentive = 1;
  m_bIntegral = 1;
  m_nTiSeconds = 30;
  // The slots name no label, because the group boxes caption the two values and stay visible in
  // both forms.
  AddReferenceSlot({0, kButton1, kList1, {kEdit1, kSpin1}});
  AddReferenceSlot({1, kButton2, kList2, {kEdit2, kSpin2}});
}

const PageDesc& CPI::Describe() const {
  static const PageDesc desc = [] {
    PageDesc d{kTemplate, u"Parameter", CSize(270, 252), {}};
    AddNameRow(d.controls);
    AddSensorSection(d.controls, 24, false);
    d.controls.push_back({kGroup, K::kGroup, u"Set value(SP)", CRect(7, 118, 130, 142)});
    d.controls.push_back({kIdManualGroup, K::kGroup, u"Manual output(Mq)", CRect(137, 118, 263, 142)});
    // The two values stand side by side at the same height, so only the left edge varies. At 144
    // the edit runs to 184, its spin to 194, and the button from 212 to 254.
    auto row = [&d](int left, int edit, int spin, int button, int list) {
      d.controls.push_back({edit, K::kEdit, u"", CRect(left, 127, left + 40, 139), kStyleRight});
      d.controls.push_back({spin, K::kSpin, u"", CRect(left + 40, 127, left + 50, 139), 0, {}, edit});
      d.controls.push_back({list, K::kCombo, u"", CRect(left, 127, left + 65, 227), kStyleHidden});
      d.controls.push_back({button, K::kButton, u"Reference", CRect(left + 68, 126, left + 110, 140)});
    };
    row(14, kEdit1, kSpin1, kButton1, kList1);
    row(144, kEdit2, kSpin2, kButton2, kList2);
    d.controls.push_back({2110, K::kLine, u"", CRect(7, 146, 263, 147)});
    d.controls.push_back({kIdSetLabel, K::kStatic, u"Parameter set", CRect(7, 153, 120, 162)});
    std::vector<CString> sets;
    for (int i = 0; i < kPiUserDefined; ++i) sets.push_back(PiParameterSet(i).name);
    // Must be the last entry: its index is then kPiUserDefined, the number that
    // OnParameterSetChange and OnOK compare with.
    sets.push_back(u"User defined");
    d.controls.push_back({kIdSet, K::kCombo, u"", CRect(124, 151, 220, 230), 0, sets});
    d.controls.push_back({kIdKcLabel, K::kStatic, u"Controller amplification(KC)", CRect(7, 169, 120, 178)});
    d.controls.push_back({kIdKc, K::kEdit, u"", CRect(124, 167, 164, 179), kStyleRight});
    d.controls.push_back({kIdKcSpin, K::kSpin, u"", CRect(164, 167, 174, 179), 0, {}, kIdKc});
    // Applies to the descriptor just added, so this line must directly follow the KC spin.
    d.controls.back().decimals = 2;
    d.controls.push_back({kIdTi, K::kCheck, u"Intergration time(TI)", CRect(7, 185, 120, 195)});
    d.controls.push_back(
        {kIdTiMinutes, K::kEdit, u"", CRect(124, 183, 142, 195), kStyleNumber | kStyleRight});
    d.controls.push_back({kIdTiMinutesSpin, K::kSpin, u"", CRect(142, 183, 150, 195), 0, {}, kIdTiMinutes});
    d.controls.push_back({kIdTiColon, K::kStatic, u":", CRect(151, 185, 155, 194)});
    d.controls.push_back(
        {kIdTiSeconds, K::kEdit, u"", CRect(156, 183, 174, 195), kStyleNumber | kStyleRight});
    d.controls.push_back({kIdTiSecondsSpin, K::kSpin, u"", CRect(174, 183, 182, 195), 0, {}, kIdTiSeconds});
    d.controls.push_back({kIdTiUnit, K::kStatic, u"Minutes(m:s)", CRect(186, 185, 250, 194)});
    d.controls.push_back({kIdDirLabel, K::kStatic, u"Direction(Dir)", CRect(7, 201, 120, 210)});
    d.controls.push_back({kIdUp, K::kRadio, u"Upwords(+)", CRect(124, 200, 184, 210), kStyleGroup});
    d.controls.push_back({kIdDown, K::kRadio, u"Downwords(-)", CRect(188, 200, 256, 210)});
    d.controls.push_back({2111, K::kLine, u"", CRect(7, 215, 263, 216)});
    AddDecimalsGroup(d.controls, 7, 221);
    d.controls.push_back({kIdRetentivity, K::kCheck, u"Retentivity", CRect(7, 238, 80, 248), kStyleDisabled});
    d.controls.push_back({kIdProtection, K::kCheck, u"Protection Active", CRect(100, 238, 200, 248)});
    return d;
  }();
  return desc;
}

void CPI::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, kIdBlockName, m_strName);
  DDV_MaxChars(dx, m_strName, kBlockNameChars);
  DDX_CBIndex(dx, kIdSensor, m_nSensor);
  DDX_CBIndex(dx, kIdSet, m_nParamSet);
  DDX_Text(dx, kIdMin, m_nRangeMin);
  DDX_Text(dx, kIdMax, m_nRangeMax);
  DDX_Text(dx, kIdHundredths, m_nGainHundredths);
  DDV_MinMaxInt(dx, m_nGainHundredths, -1000, 1000);
  DDX_Text(dx, kIdOffset, m_nOffset);
  DDX_Text(dx, kEdit1, m_nLevel1);
  DDX_Text(dx, kEdit2, m_nLevel2);
  DDX_Text(dx, kIdDecimals, m_nDecimals);
  DDX_Check(dx, kIdProtection, m_bProtection);
  DDX_Check(dx, kIdRetentivity, m_bRetentive);
  DDX_Check(dx, kIdTi, m_bIntegral);
  DDX_Radio(dx, {kIdCelsius, kIdFahrenheit}, m_nUnit);
  DDX_Radio(dx, {kIdResolution1, kIdResolution01}, m_nResolution);
  DDX_Radio(dx, {kIdUp, kIdDown}, m_nSelect);
  DDX_Text(dx, kIdTiMinutes, m_nTiMinutes);
  DDV_MinMaxInt(dx, m_nTiMinutes, 0, 99);
  DDX_Text(dx, kIdTiSeconds, m_nTiSeconds);
  DDV_MinMaxInt(dx, m_nTiSeconds, 0, 59);
  ExchangeGain(dx);
  // KC is moved by hand below, without a DDX call, so the exchange is told which control a failure
  // concerns.
  dx.SetLastControl(kIdKc);
  if (dx.IsSaving()) {
    double kc = 0;
    if (!ParseNumber(dx.Host().GetText(kIdKc), &kc)) dx.Fail(AsIs(LoadString(61713)));
    m_dKc = kc;
  } else {
    dx.Host().SetText(kIdKc, FormatDecimal(m_dKc, 2));
  }
}

void CPI::UpdateTabOrder() {
  SetTabOrder({kIdSensor,       kIdMin,
               kIdMax,          kIdGain,
               kIdOffset,       kIdCelsius,
               kIdFahrenheit,   kIdResolution1,
               kIdResolution01, m_bRef[0] ? kList1 : kEdit1,
               kButton1,        m_bRef[1] ? kList2 : kEdit2,
               kButton2,        kIdSet,
               kIdKc,           kIdTi,
               kIdTiMinutes,    kIdTiSeconds,
               kIdUp,           kIdDown,
               kIdDecimals});
}

void CPI::OnInitDialog() {
  CAnalogSensorPage::OnInitDialog();
  FillReferenceCombos();
  for (const RefSlot& s : Slots())
    if (!m_pRef[s.slot]) m_bRef[s.slot] = 0;
  CControlHost& host = Host();
  ApplyNameRule();
  host.SetRange(kIdKcSpin, 0, 100);
  host.SetRange(kIdTiMinutesSpin, 0, 99);
  host.SetRange(kIdTiSecondsSpin, 0, 59);
  // The buttons follow m_nSelect: 0 is up, any other value down.
  host.SetCheck(kIdUp, m_nSelect == 0);
  host.SetCheck(kIdDown, m_nSelect != 0);
  const bool newer = Series() > 0x50;
  host.Show(kButton1, newer);
  host.Show(kButton2, newer);
  InitDecimals();
  host.SetRange(kSpin1, -20000, 20000);
  host.SetRange(kSpin2, -20000, 20000);
  InitSensorSection(true);
  host.Enable(kButton1, m_bRefAllowed != 0);
  host.Enable(kButton2, m_bRefAllowed != 0);
  ShowSlots();
  UpdateTabOrder();
  if (Simulating()) CreateCurrentValueBox();
  AddRangeTip(kEdit1, -10000, 20000);
  // The second value is the manual output, which has the narrower range of 0 to 1000; OnNotify
  // clamps it to the same limits.
  AddRangeTip(kEdit2, 0, 1000);
  FinishSensorSection();
  // Brings the enabled state in line with the loaded set. It needs the controls already filled,
  // because for a user-defined set it reads minutes and seconds back from them.
  OnParameterSetChange();
  AddRangeTip(kIdTiMinutes, 0, 99);
  AddRangeTip(kIdTiSeconds, 0, 59);
  AddRangeTip(kIdKc, 0.0, kKcLimit);
  for (int id : {kEdit1, kEdit2}) host.LimitText(id, 6);
  // Five characters are enough for two digits, the point and two decimals, the form that OnNotify
  // allows.
  host.LimitText(kIdKc, 5);
  host.LimitText(kIdTiMinutes, 2);
  host.LimitText(kIdTiSeconds, 2);
}

// A preset writes its values into the controls and locks them, while the user-defined set unlocks
// them with the values they hold. Members such as m_nSelect and m_bIntegral are not written here;
// the saving exchange reads them from the controls.
void CPI::OnParameterSetChange() {
  CControlHost& host = Host();
  const int set = host.GetCurSel(kIdSet);
  // No selection (-1) takes the other branch and is treated like the user-defined set.
  if (set >= 0 && set < kPiUserDefined) {
    const PiPreset& p = PiParameterSet(set);
    host.SetText(kIdKc, FormatDecimal(p.kc, 2));
    host.SetInt(kIdTiMinutes, p.tiMinutes);
    host.SetInt(kIdTiSeconds, p.tiSeconds);
    for (int id : {kIdKcLabel, kIdKc, kIdKcSpin}) host.Enable(id, false);
    host.SetCheck(kIdTi, 1);
    host.Enable(kIdTi, false);
    for (int id :
         {kIdTiMinutes, kIdTiMinutesSpin, kIdTiColon, kIdTiSeconds, kIdTiSecondsSpin, kIdTiUnit, kIdDirLabel})
      host.Enable(id, false);
    host.SetCheck(kIdUp, 1);
    host.SetCheck(kIdDown, 0);
    host.Enable(kIdUp, false);
    host.Enable(kIdDown, false);
  } else {
    // Remembers the time for OnTiClicked to bring back. Going from "Temperature slow" to user
    // defined leaves 2 and 0 in the fields, and those become the saved pair.
    m_nSavedTiMinutes = host.GetInt(kIdTiMinutes);
    m_nSavedTiSeconds = host.GetInt(kIdTiSeconds);
    for (int id : {kIdKcLabel, kIdKc, kIdKcSpin, kIdTi}) host.Enable(id, true);
    // The time fields can be edited only while integration is ticked. The unit text and the
    // direction do not depend on it.
    const bool ti = host.GetCheck(kIdTi) != 0;
    for (int id : {kIdTiMinutes, kIdTiMinutesSpin, kIdTiColon, kIdTiSeconds, kIdTiSecondsSpin})
      host.Enable(id, ti);
    for (int id : {kIdTiUnit, kIdDirLabel, kIdUp, kIdDown}) host.Enable(id, true);
  }
  SetModified();
}

// Turning integration off shows 99:59, turning it on brings the former time back. With 0:30 in the
// fields, unticking saves 0 and 30 and shows 99:59; ticking again restores 0:30.
void CPI::OnTiClicked() {
  CControlHost& host = Host();
  m_bIntegral = host.GetCheck(kIdTi);
  if (m_bIntegral) {
    host.SetInt(kIdTiMinutes, m_nSavedTiMinutes);
    host.SetInt(kIdTiSeconds, m_nSavedTiSeconds);
  } else {
    // The fields must be read before 99 and 59 overwrite them, or the user's time would be lost.
    m_nSavedTiMinutes = host.GetInt(kIdTiMinutes);
    m_nSavedTiSeconds = host.GetInt(kIdTiSeconds);
    host.SetInt(kIdTiMinutes, 99);
    host.SetInt(kIdTiSeconds, 59);
  }
  for (int id : {kIdTiMinutes, kIdTiMinutesSpin, kIdTiSeconds, kIdTiSecondsSpin})
    host.Enable(id, m_bIntegral != 0);
  SetModified();
}

void CPI::OnReferenceToggle(const RefSlot& slot) {
  CBlockParamPage::OnReferenceToggle(slot);
  UpdateTabOrder();
}

void CPI::OnOK() {
  CAnalogSensorPage::OnOK();
  // In a user-defined set 99:59 means no integration, even when typed with the box ticked. The
  // test on the set matters: the preset "Full level 1" also has 99:59 and keeps its integration.
  // The base call comes first so that the members hold the saved input.
  if (m_nParamSet == kPiUserDefined && m_bIntegral && m_nTiMinutes == 99 && m_nTiSeconds == 59)
    m_bIntegral = 0;
}

void CPI::OnNotify(int id, Notify code) {
  CControlHost& host = Host();
  if ((id == kEdit1 || id == kEdit2) && code == Notify::kUpdate) {
    FilterInteger(id, 5, true);
    // The filter lets a minus sign through for both fields, but a negative manual output ends at
    // 0.
    return id == kEdit1 ? ClampInteger(id, -10000, 20000) : ClampInteger(id, 0, 1000);
  }
  if ((id == kEdit1 || id == kEdit2) && code == Notify::kChange) return OnValueChange(id);
  if (id == kIdKc && code == Notify::kUpdate) {
    // The character filter runs only while the user is in the field; text set from elsewhere goes
    // straight to the limit check.
    if (host.GetFocus() == kIdKc) {
      // Two whole digits and two decimals, no minus sign.
      const CString text = host.GetText(kIdKc);
      CString kept;
      int whole = 0, decimals = 0;
      bool point = false;
      // The point selects which counter applies, and digits beyond two on either side are dropped,
      // as is a second point. "123.456" becomes "12.45": the 3 is the third whole digit and the 6
      // the third decimal.
      for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t ch = text[i];
        if (ch == u'.' && !point) {
          point = true;
          kept += ch;
        } else if (ch >= u'0' && ch <= u'9' && !(point ? decimals++ >= 2 : whole++ >= 2)) {
          kept += ch;
        }
      }
      // Filtering the kept text again changes nothing, so a notification caused by this write
      // cannot lead to another one.
      if (kept != text) return host.SetText(kIdKc, kept);
    }
    double kc = 0;
    // Text that is not yet a number, such as an empty field, is left alone while typing; the
    // saving exchange reports it.
    if (ParseNumber(host.GetText(kIdKc), &kc)) {
      if (kc > kKcLimit) host.SetText(kIdKc, FormatDecimal(kKcLimit, 2));
      if (kc < 0) host.SetText(kIdKc, u"0");
    }
    return;
  }
  if ((id == kIdKc || id == kIdTiMinutes || id == kIdTiSeconds) && code == Notify::kChange)
    return SetModified();
  if (id == kIdSet && code == Notify::kSelChange) return OnParameterSetChange();
  if (id == kIdTi && code == Notify::kClicked) return OnTiClicked();
  if ((id == kIdUp || id == kIdDown) && code == Notify::kClicked) {
    m_nSelect = id == kIdDown ? 1 : 0;
    return SetModified();
  }
  CAnalogSensorPage::OnNotify(id, code);
}

// ---- CPWM ----------------------------------------------------------------------------

CPWM::CPWM() {
  m_strTitle = Describe().caption;
  // On this page m_nSelect is the index in the "High Speed Out" list, where the entries before
  // "Disable" are the outputs Q0 to Q3.
  m_nSelect = kHighSpeedDisable;
  // The single slot replaces the whole time entry, unit included. The unit list for a referenced
  // block is not part of the slot, so this page shows and hides it itself.
  AddReferenceSlot(
      {0, kIdReference, kIdBlockList, {kIdHigh, kIdHighSpin, kIdColon, kIdLow, kIdLowSpin, kIdUnit}});
}

const PageDesc& CPWM::Describe() const {
  static const PageDesc desc = [] {
    PageDesc d{kTemplate, u"Parameter", CSize(270, 222), {}};
    AddNameRow(d.controls);
    AddSensorSection(d.controls, 24, false);
    d.controls.push_back({kIdRangeGroup2, K::kGroup, u"Threshold", CRect(7, 118, 130, 158)});
    d.controls.push_back({kIdMinLabel2, K::kStatic, u"Range Min:", CRect(14, 130, 58, 139)});
    d.controls.push_back({kIdPwmMin, K::kEdit, u"", CRect(60, 128, 108, 140), kStyleRight});
    d.controls.push_back({kIdPwmMinSpin, K::kSpin, u"", CRect(108, 128, 118, 140), 0, {}, kIdPwmMin});
    d.controls.push_back({kIdMaxLabel2, K::kStatic, u"Range Max:", CRect(14, 144, 58, 153)});
    d.controls.push_back({kIdPwmMax, K::kEdit, u"", CRect(60, 142, 108, 154), kStyleRight});
    d.controls.push_back({kIdPwmMaxSpin, K::kSpin, u"", CRect(108, 142, 118, 154), 0, {}, kIdPwmMax});
    d.controls.push_back({kIdHighSpeedGroup, K::kGroup, u"High Speed Out", CRect(137, 118, 263, 158)});
    d.controls.push_back({kIdHighSpeed,
                          K::kCombo,
                          u"",
                          CRect(144, 132, 220, 200),
                          0,
                          {u"Q0", u"Q1", u"Q2", u"Q3", u"Disable"}});
    d.controls.push_back({kIdTimeGroup, K::kGroup, u"Periodic time", CRect(7, 162, 263, 186)});
    d.controls.push_back({kIdHigh, K::kEdit, u"", CRect(14, 171, 32, 183), kStyleNumber | kStyleRight});
    d.controls.push_back({kIdHighSpin, K::kSpin, u"", CRect(32, 171, 40, 183), 0, {}, kIdHigh});
    d.controls.push_back({kIdColon, K::kStatic, u":", CRect(42, 173, 46, 182)});
    d.controls.push_back({kIdLow, K::kEdit, u"", CRect(48, 171, 66, 183), kStyleNumber | kStyleRight});
    d.controls.push_back({kIdLowSpin, K::kSpin, u"", CRect(66, 171, 74, 183), 0, {}, kIdLow});
    d.controls.push_back({kIdUnit,
                          K::kCombo,
                          u"",
                          CRect(80, 171, 160, 230),
                          0,
                          {u"Hours(h:m)", u"Minutes(m:s)", u"Seconds(s:1/100s)"}});
    // This list and the next lie over the time fields and their unit, so the two groups must never
    // be visible together; UpdateTimeFields shows one and hides the other.
    d.controls.push_back({kIdBlockList, K::kCombo, u"", CRect(14, 171, 86, 371), kStyleHidden});
    d.controls.push_back({kIdRefUnitList,
                          K::kCombo,
                          u"",
                          CRect(88, 171, 160, 271),
                          kStyleHidden,
                          {u"Minutes", u"Seconds", u"MilliSeconds"}});
    d.controls.push_back({kIdReference, K::kButton, u"Reference", CRect(200, 170, 256, 184)});
    AddDecimalsGroup(d.controls, 7, 192);
    d.controls.push_back({kIdProtection, K::kCheck, u"Protection Active", CRect(7, 208, 100, 218)});
    return d;
  }();
  return desc;
}

// Reads the list and not m_nPeriodUnit, which still holds the former unit while a change is being
// handled.
int CPWM::SelectedUnit() const {
  return Host().GetCurSel(kIdUnit);
}

void CPWM::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, kIdBlockName, m_strName);
  DDV_MaxChars(dx, m_strName, kBlockNameChars);
  ExchangeSensor(dx);
  DDX_Text(dx, kIdOffset, m_nOffset);
  DDX_Text(dx, kIdPwmMin, m_nLevel1);
  DDX_Text(dx, kIdPwmMax, m_nLevel2);
  DDX_Text(dx, kIdDecimals, m_nDecimals);
  DDX_Check(dx, kIdProtection, m_bProtection);
  DDX_Radio(dx, {kIdCelsius, kIdFahrenheit}, m_nUnit);
  DDX_Radio(dx, {kIdResolution1, kIdResolution01}, m_nResolution);
  DDX_CBIndex(dx, kIdHighSpeed, m_nSelect);
  DDX_Text(dx, kIdLow, m_nPeriodLow);
  DDX_Text(dx, kIdHigh, m_nPeriodHigh);
  DDV_MinMaxInt(dx, m_nPeriodHigh, 0, 99);
  DDX_CBIndex(dx, kIdUnit, m_nPeriodUnit);
}

// Rebuilds the unit list, because its third entry depends on the fast output: "100ms:ms" for Q0 to
// Q3, otherwise the caption for seconds. Emptying the list loses the selection, so the caller
// passes the index to set. Other methods rely on the order 0 hours, 1 minutes, 2 seconds.
void CPWM::FillUnitCombo(int select) {
  CControlHost& host = Host();
  const int out = host.GetCurSel(kIdHighSpeed);
  host.ResetContent(kIdUnit);
  host.AddString(kIdUnit, UnitCaption(TIMEBASE_HOURS));
  host.AddString(kIdUnit, UnitCaption(TIMEBASE_MINUTES));
  host.AddString(kIdUnit,
                 out >= 0 && out < kHighSpeedDisable ? CString(u"100ms:ms") : UnitCaption(TIMEBASE_SECONDS));
  host.SetCurSel(kIdUnit, select);
}

void CPWM::UpdateTimeFields() {
  CControlHost& host = Host();
  host.SetRange(kIdHighSpin, 0, 99);
  // The spin keeps 0 to 99 for any unit; the limit of 59 for hours and minutes is applied in
  // OnNotify.
  host.SetRange(kIdLowSpin, 0, 99);
  host.LimitText(kIdHigh, 2);
  host.LimitText(kIdLow, 2);
  host.Enable(kIdReference, m_bRefAllowed != 0);
  const bool block = m_bRef[0] != 0;
  for (int id : {kIdHigh, kIdHighSpin, kIdColon, kIdLow, kIdLowSpin, kIdUnit}) host.Show(id, !block);
  host.Show(kIdBlockList, block);
  host.Show(kIdRefUnitList, block);
}

void CPWM::UpdateTabOrder() {
  std::vector<int> chain{kIdSensor,     kIdMin,         kIdMax,          kIdGain,   kIdOffset, kIdCelsius,
                         kIdFahrenheit, kIdResolution1, kIdResolution01, kIdPwmMin, kIdPwmMax, kIdHighSpeed};
  if (m_bRef[0])
    chain.insert(chain.end(), {kIdBlockList, kIdRefUnitList});
  else
    chain.insert(chain.end(), {kIdHigh, kIdLow, kIdUnit});
  chain.insert(chain.end(), {kIdReference, kIdDecimals});
  SetTabOrder(chain);
}

void CPWM::OnInitDialog() {
  CAnalogSensorPage::OnInitDialog();
  CControlHost& host = Host();
  // Follows the base call, because FillUnitCombo reads the selected fast output from its control.
  if (!m_pRef[0]) FillUnitCombo(m_nPeriodUnit);
  host.SetCurSel(kIdRefUnitList, std::clamp(m_nPeriodRefUnit, 0, 2));
  host.ResetContent(kIdBlockList);
  if (Document())
    for (const CString& e : FillBlockCombo(*Document(), m_nBlockNumber)) host.AddString(kIdBlockList, e);
  if (m_pRef[0]) {
    SelectSlotBlock(Slots().front());
  } else {
    // Without a referenced block the first entry is preselected, or none (-1) when the list is
    // empty, and the reference unit starts at its first entry.
    host.SetCurSel(kIdBlockList, host.GetCount(kIdBlockList) > 0 ? 0 : -1);
    m_nPeriodRefUnit = 0;
    host.SetCurSel(kIdRefUnitList, 0);
  }
  ApplyNameRule();
  InitDecimals();
  host.SetRange(kIdPwmMinSpin, -kRangeLimit, kRangeLimit);
  host.SetRange(kIdPwmMaxSpin, -kRangeLimit, kRangeLimit);
  InitSensorSection(false);
  UpdateTimeFields();
  UpdateTabOrder();
  if (Simulating()) CreateCurrentValueBox();
  AddRangeTip(kIdPwmMin, -kRangeLimit, kRangeLimit);
  AddRangeTip(kIdPwmMax, -kRangeLimit, kRangeLimit);
  FinishSensorSection();
  AddRangeTip(kIdHigh, 0, 99);
  // The low part's tip follows the unit shown when it is asked for.
  host.SetTipProvider(kIdLow, [this] {
    // Hours and minutes count their low part to 59, the third unit to 99. The function holds the
    // page's pointer, so the page must exist as long as the tip can be asked for.
    const int unit = SelectedUnit();
    return FormatString(LoadString(376).GetString(), 0, unit == 0 || unit == 1 ? 59 : 99);
  });
  host.LimitText(kIdPwmMin, 6);
  host.LimitText(kIdPwmMax, 6);
}

void CPWM::OnReferenceToggle(const RefSlot& slot) {
  CBlockParamPage::OnReferenceToggle(slot);
  CControlHost& host = Host();
  // The base call works on the slot's controls; the unit list of the reference is outside the slot
  // and has to follow the flag here.
  host.Show(kIdRefUnitList, m_bRef[0] != 0);
  if (!m_bRef[0]) {
    host.LimitText(kIdHigh, 2);
    host.LimitText(kIdLow, 2);
  }
  UpdateTabOrder();
}

void CPWM::OnOK() {
  CAnalogSensorPage::OnOK();
  // The block pointer decides what is stored, and the flag is made to agree with it. With a block
  // the typed period is zeroed and the reference unit kept, a missing selection (-1) counting as
  // 0; without one the reference number becomes -1.
  if (m_pRef[0]) {
    m_nPeriodLow = 0;
    m_nPeriodHigh = 0;
    m_nPeriodRefUnit = std::max(0, Host().GetCurSel(kIdRefUnitList));
    m_bRef[0] = 1;
  } else {
    m_nPeriodRefUnit = 0;
    m_nRefNumber[0] = -1;
    m_bRef[0] = 0;
  }
}

void CPWM::OnNotify(int id, Notify code) {
  CControlHost& host = Host();
  if ((id == kIdPwmMin || id == kIdPwmMax) && code == Notify::kUpdate) {
    FilterInteger(id, 5, true);
    return ClampInteger(id, -kRangeLimit, kRangeLimit);
  }
  if ((id == kIdPwmMin || id == kIdPwmMax || id == kIdLow || id == kIdHigh) && code == Notify::kChange)
    return OnValueChange(id);
  if (id == kIdLow && code == Notify::kUpdate) {
    const int unit = SelectedUnit();
    // A low part of 75 becomes 59 for hours or minutes and stays 75 for the third unit.
    if ((unit == 0 || unit == 1) && host.GetInt(kIdLow) >= 60) host.SetInt(kIdLow, 59);
    return;
  }
  if (id == kIdUnit && code == Notify::kSelChange) {
    const int unit = SelectedUnit();
    // Choosing the same unit again leaves the low part alone. A change from the third unit to
    // minutes cuts 75 to 59, since that value was valid only up to 99 there.
    if (unit != m_nPeriodUnit) {
      if (unit < 2 && host.GetInt(kIdLow) >= 60) host.SetInt(kIdLow, 59);
      m_nPeriodUnit = unit;
    }
    return SetModified();
  }
  if (id == kIdHighSpeed && code == Notify::kSelChange) {
    // The selected unit is read before FillUnitCombo empties the list, so the choice survives the
    // change of the third caption.
    FillUnitCombo(SelectedUnit());
    return SetModified();
  }
  if (id == kIdRefUnitList && code == Notify::kSelChange) return SetModified();
  CAnalogSensorPage::OnNotify(id, code);
}
