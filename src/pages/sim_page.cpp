/*
 * Sets how an input behaves in the simulation: a digital input chooses among four behaviours,
 * while an analog one is fixed to kSimModeFrequency and has only the value and range fields.
 * LoadValues brings in the values, the block type and the block number; OnInitDialog derives
 * limits, tips and enabled controls from them. After that, OnMode and the automatic range check
 * keep the enabled state in step with the members. The current value can be edited only in the
 * frequency behaviour, and the minimum and maximum only if the automatic range is off as well.
 */
#include "pages/sim_page.h"

#include <algorithm>

#include "blocks/analog_range_tracer.h"
#include "model/block_codes.h"
#include "model/zarad_doc.h"
#include "platform/string_table.h"

namespace {

constexpr int kAnalogLimit = 32767;
constexpr int kDigitalLimit = 9999;
constexpr int kAnalogShift = 60;  // dialog units the fields move up without the behaviour choice

// The template: the behaviour choice on top, then the range fields; an
// analog input's fields move up into the choice's place.
PageDesc MakeDesc(int shift) {
  using K = ControlKind;
  // A shift other than 0 also hides the radios; they stay in the template, so their ids exist on
  // both variants.
  const UINT radio = shift ? kStyleHidden : 0;
  // With a shift of 60 the automatic range check moves from 72 to 12, and the page height shrinks
  // from 150 to 90 to match.
  auto y = [shift](int top) { return top - shift; };
  return PageDesc{
      CSimulation::kTemplate,
      u"Simulation",
      CSize(240, 150 - shift),
      {
          {CSimulation::kIdSwitch, K::kRadio, u"Switch", CRect(14, 8, 200, 20), kStyleGroup | radio},
          {CSimulation::kIdMake, K::kRadio, u"Momentary PushButton(make)", CRect(14, 22, 200, 34), radio},
          {CSimulation::kIdBreak, K::kRadio, u"Momentary PushButton(break)", CRect(14, 36, 200, 48), radio},
          {CSimulation::kIdFrequency, K::kRadio, u"Frequency", CRect(14, 50, 200, 62), radio},
          {CSimulation::kIdAutoRange, K::kCheck, u"Automatic Range Of Values", CRect(14, y(72), 200, y(84))},
          {CSimulation::kIdCurrentLabel, K::kStatic, u"Current Value", CRect(14, y(92), 90, y(102))},
          {CSimulation::kIdCurrent, K::kEdit, u"", CRect(94, y(90), 150, y(103)), kStyleRight},
          {CSimulation::kIdCurrentSpin,
           K::kSpin,
           u"",
           CRect(150, y(90), 160, y(103)),
           0,
           {},
           CSimulation::kIdCurrent},
          {CSimulation::kIdButton1, K::kButton, u"I", CRect(164, y(90), 176, y(103)), kStyleNoTabStop},
          {CSimulation::kIdMinLabel, K::kStatic, u"Minimum Value", CRect(14, y(110), 90, y(120))},
          {CSimulation::kIdMin, K::kEdit, u"", CRect(94, y(108), 150, y(121)), kStyleRight},
          {CSimulation::kIdMinSpin,
           K::kSpin,
           u"",
           CRect(150, y(108), 160, y(121)),
           0,
           {},
           CSimulation::kIdMin},
          {CSimulation::kIdButton2, K::kButton, u"I", CRect(164, y(108), 176, y(121)), kStyleNoTabStop},
          {CSimulation::kIdMaxLabel, K::kStatic, u"Maximum Value", CRect(14, y(128), 90, y(138))},
          {CSimulation::kIdMax, K::kEdit, u"", CRect(94, y(126), 150, y(139)), kStyleRight},
          {CSimulation::kIdMaxSpin,
           K::kSpin,
           u"",
           CRect(150, y(126), 160, y(139)),
           0,
           {},
           CSimulation::kIdMax},
          {CSimulation::kIdButton3, K::kButton, u"I", CRect(164, y(126), 176, y(139)), kStyleNoTabStop},
      }};
}

}  // namespace

CSimulation::CSimulation(int type) : m_nBlockType(type) {
  m_strTitle = Describe().caption;
  m_nBehaviour = kSimModeFrequency;
  m_nMax = 0;
}

const PageDesc& CSimulation::Describe() const {
  static const PageDesc digital = MakeDesc(0);
  static const PageDesc analog = MakeDesc(kAnalogShift);
  return IsAnalog() ? analog : digital;
}

// The ends may come in either order, as the user can type a minimum above the maximum: 50 and 10
// are shown as 10 and 50.
CString CSimulation::RangeTip(int a, int b) {
  CString text;
  const CString format = LoadString(376);
  text.Format(format.GetString(), std::min(a, b), std::max(a, b));
  return text;
}

void CSimulation::DoDataExchange(CDataExchange& dx) {
  DDX_Check(dx, kIdAutoRange, m_bAutoRange);
  // The three numbers are exchanged whatever the behaviour, so a text that is no integer is
  // refused even when its edit is disabled.
  DDX_Text(dx, kIdCurrent, m_nValue);
  DDX_Text(dx, kIdMin, m_nMin);
  DDX_Text(dx, kIdMax, m_nMax);
  // An analog input's hidden radios are left out; read with none checked, they would set the
  // behaviour to -1.
  if (!IsAnalog()) DDX_Radio(dx, {kIdSwitch, kIdMake, kIdBreak, kIdFrequency}, m_nBehaviour);
}

void CSimulation::OnInitDialog() {
  CParamPage::OnInitDialog();
  // From here on the flag tells whether the user has changed the current value since the controls
  // were filled.
  m_bValueEdited = 0;
  CControlHost& host = Host();
  const int limit = IsAnalog() ? kAnalogLimit : kDigitalLimit;
  const int low = IsAnalog() ? -kAnalogLimit : 0;
  for (int spin : {kIdCurrentSpin, kIdMinSpin, kIdMaxSpin}) host.SetRange(spin, low, limit);
  // Six characters hold "-32767" and four hold "9999"; a digital input has no negative values.
  for (int edit : {kIdCurrent, kIdMin, kIdMax}) host.LimitText(edit, IsAnalog() ? 6 : 4);
  // The range the tips name: 0 to 9999, or what the analog blocks the input feeds measure.
  int lo = low, hi = limit;
  if (IsAnalog() && Document() != nullptr) {
    // If the block is not found, the tips keep the full range. The tracer is given the upper end
    // first, then the lower.
    if (CBlockObj* block = Document()->FindBlockByNumber(m_nBlockNumber))
      CAnalogRangeTracer(Document()).GetAnalogInputRange(block, &hi, &lo);
  }
  // This tip is worked out from the edits when it is asked for, so it follows what is typed there;
  // the other two are fixed now.
  host.SetTipProvider(kIdCurrent, [this] { return RangeTip(EditNumber(kIdMin), EditNumber(kIdMax)); });
  host.SetTip(kIdMin, RangeTip(lo, hi));
  host.SetTip(kIdMax, RangeTip(lo, hi));
  if (!IsAnalog()) {
    UpdateModeControls();
  } else {
    m_nBehaviour = kSimModeFrequency;
  }
  // Comes after the behaviour is settled, because EnableRangeControls reads m_nBehaviour too.
  EnableRangeControls(m_bAutoRange != 0);
}

// A lenient reading for the tip and the change check, which must cope with half-typed text without
// a message: empty text and "-" give 0, and "12x" gives 12. Saving uses the strict parse of
// DDX_Text instead.
int CSimulation::EditNumber(int id) const {
  CString text = Host().GetText(id);
  text.Trim();
  return text.IsEmpty() ? 0 : std::atoi(text.ToUtf8().c_str());
}

void CSimulation::UpdateModeControls() {
  CControlHost& host = Host();
  // The array position is compared with m_nBehaviour, so the kSimMode values have to match this
  // order, which is also the order used in DoDataExchange.
  const int radios[4] = {kIdSwitch, kIdMake, kIdBreak, kIdFrequency};
  for (int i = 0; i < 4; ++i) host.SetCheck(radios[i], i == m_nBehaviour ? 1 : 0);
  const bool frequency = m_nBehaviour == kSimModeFrequency;
  for (int id : {kIdCurrentLabel, kIdCurrent, kIdCurrentSpin, kIdAutoRange}) host.Enable(id, frequency);
}

void CSimulation::EnableRangeControls(bool autoRange) {
  const bool on = !autoRange && m_nBehaviour == kSimModeFrequency;
  for (int id : {kIdMinLabel, kIdMin, kIdMinSpin, kIdMaxLabel, kIdMax, kIdMaxSpin}) Host().Enable(id, on);
}

void CSimulation::OnMode(int mode) {
  // Set first, since both calls below decide by the member.
  m_nBehaviour = mode;
  SetModified();
  UpdateModeControls();
  // Outside the frequency behaviour the range fields go off whether or not the automatic range is
  // checked.
  EnableRangeControls(mode == kSimModeFrequency ? m_bAutoRange != 0 : true);
}

void CSimulation::Clamp(int id) {
  // Only an analog input is corrected while typing; for a digital one the limit of four characters
  // already keeps a number within 9999.
  if (m_nBlockType != kTypeAnalogInput) return;
  CString text = Host().GetText(id);
  text.Trim();
  // An empty edit or a lone minus may be the start of a number and is left alone.
  if (text.IsEmpty() || text == u"-") return;
  const long v = std::atol(text.ToUtf8().c_str());
  // "40000" becomes "32767" and "-32768" becomes "-32767"; a number within the limits is not
  // rewritten, so its text stays as typed.
  if (v < -kAnalogLimit || v > kAnalogLimit) {
    CString clamped;
    clamped.Format(u"%d", v < 0 ? -kAnalogLimit : kAnalogLimit);
    Host().SetText(id, clamped);
  }
}

void CSimulation::OnNotify(int id, Notify code) {
  if (code == Notify::kUpdate && (id == kIdCurrent || id == kIdMin || id == kIdMax)) return Clamp(id);
  if (code == Notify::kChange) {
    if (id == kIdCurrent) {
      // Numbers are compared, not texts, so "007" for 7 does not count as an edit. Typing the old
      // number back does not clear the flag, though; OnOK or a new OnInitDialog does.
      if (EditNumber(kIdCurrent) != m_nValue) m_bValueEdited = 1;
      return SetModified();
    }
    if (id == kIdMin || id == kIdMax) return SetModified();
  }
  if (code == Notify::kClicked) {
    switch (id) {
      case kIdSwitch:
        return OnMode(kSimModeSwitch);
      case kIdMake:
        return OnMode(kSimModeMake);
      case kIdBreak:
        return OnMode(kSimModeBreak);
      case kIdFrequency:
        return OnMode(kSimModeFrequency);
      case kIdAutoRange:
        SetModified();
        // Read from the control at once, because the range fields have to follow the click before
        // any saving exchange runs.
        m_bAutoRange = Host().GetCheck(kIdAutoRange);
        return EnableRangeControls(m_bAutoRange != 0);
      default:
        break;
    }
  }
  CParamPage::OnNotify(id, code);
}

void CSimulation::OnOK() {
  // The values have been taken over by now, so after an Apply the next edit is noticed afresh.
  m_bValueEdited = 0;
}

void CSimulation::LoadValues(const BlockPageValues& values) {
  static_cast<SimValues&>(*this) = values.sim;
  // Type 0 means the values name no type, and the one given to the constructor stays.
  if (values.m_nType != 0) m_nBlockType = values.m_nType;
  m_nBlockNumber = values.pattern.m_nBlockNumber;
  // Has to follow the copy above, which would otherwise bring back whatever behaviour was stored
  // for the block.
  if (IsAnalog()) m_nBehaviour = kSimModeFrequency;
}

void CSimulation::StoreValues(BlockPageValues& values) const {
  // Only the simulation part is written back; the type and block number taken in LoadValues are
  // left as they are.
  values.sim = *this;
}
