/*
 * Simulates the time-driven blocks: delays, pulse generators, light switches and the weekly and
 * yearly timers. The trigger-driven Simulate methods read their inputs, turn an edge into a start
 * stamp, let UpdateElapsed compare the elapsed milliseconds with the preset of phase 1 or phase 0,
 * switch through SetOutput and end with UpdateContacts, which consumes the change mark. They share
 * m_stStart, m_dElapsedBase, m_dValue, m_bTiming and m_bSecondPhase. The weekly and yearly timers
 * derive their output from the simulated clock instead. Value texts, step cycles and resets use
 * the same fields, so a changed phase rule must agree with them.
 */
#include "blocks/time_blocks.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>
#include <iterator>
#include <string>

#include "blocks/block_scan_steps.h"
#include "blocks/block_slots.h"
#include "blocks/block_values.h"
#include "blocks/value_box.h"
#include "model/diagram_draw.h"
#include "model/view_context.h"
#include "model/zarad_doc.h"
#include "platform/archive.h"
#include "platform/ms_clock.h"
#include "platform/random.h"

namespace {

SYSTEMTIME Now(CViewContext* view) {
  return view->GetSimulatedTime();
}

constexpr int kMinutesPerDay = 24 * 60;
// 10080 minutes; EvaluateCams takes the age of a switching point modulo this week.
constexpr int kMinutesPerWeek = 7 * kMinutesPerDay;

}  // namespace

IMPLEMENT_SERIAL(CBlockTime, CBlockObj, 0)

CBlockTime::CBlockTime() = default;

CBlockTime::CBlockTime(int typeCode, int inputCount, const BlockContext& ctx)
    : CBlockObj(typeCode, inputCount, ctx) {
  m_nMaxValue = 99;
  m_dValue = 0;
  m_dRemaining = 0;
  // -1 means that no preset check ran in this scan, apart from the 0 (unchanged) and 1 (changed)
  // that RefreshPreset returns.
  m_nChangeState = -1;
}

IMPLEMENT_SERIAL(CBlockDPR, CBlockTime, VERSIONABLE_SCHEMA | 1)

CBlockDPR::CBlockDPR() {
  m_byCaps = kCaps;
}

CBlockDPR::CBlockDPR(int typeCode, const BlockContext& ctx) : CBlockTime(typeCode, 2, ctx) {
  PresetImage(*this, 8, 0, {kKeepLink, LINK_PARAM, LINK_EMPTY});
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockDDR, CBlockTime, VERSIONABLE_SCHEMA | 1)

CBlockDDR::CBlockDDR() {
  m_byCaps = kCaps;
}

CBlockDDR::CBlockDDR(int typeCode, const BlockContext& ctx) : CBlockTime(typeCode, 3, ctx) {
  PresetImage(*this, 12, 0, {kKeepLink, kKeepLink, LINK_PARAM, LINK_EMPTY, LINK_EMPTY});
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockMPLR, CBlockTime, VERSIONABLE_SCHEMA | 1)

CBlockMPLR::CBlockMPLR() {
  m_byCaps = kCaps;
}

CBlockMPLR::CBlockMPLR(int typeCode, const BlockContext& ctx) : CBlockTime(typeCode, 2, ctx) {
  PresetImage(*this, 12, 0, {kKeepLink, LINK_PARAM, LINK_PARAM, LINK_EMPTY, LINK_EMPTY});
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockPLR, CBlockTime, VERSIONABLE_SCHEMA | 1)

CBlockPLR::CBlockPLR() {
  m_byCaps = kCaps;
}

CBlockPLR::CBlockPLR(int typeCode, const BlockContext& ctx) : CBlockTime(typeCode, 3, ctx) {
  PresetImage(*this, 12, 0, {kKeepLink, kKeepLink, LINK_PARAM, LINK_EMPTY, LINK_EMPTY});
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockCPG, CBlockTime, VERSIONABLE_SCHEMA | 1)

CBlockCPG::CBlockCPG() {
  m_byCaps = kCaps;
}

CBlockCPG::CBlockCPG(int typeCode, const BlockContext& ctx) : CBlockTime(typeCode, 2, ctx) {
  PresetImage(*this, 8, 0, {kKeepLink, LINK_PARAM, LINK_EMPTY});
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockRPR, CBlockTime, VERSIONABLE_SCHEMA | 1)

CBlockRPR::CBlockRPR() {
  m_byCaps = kCaps;
}

CBlockRPR::CBlockRPR(int typeCode, const BlockContext& ctx) : CBlockTime(typeCode, 3, ctx) {
  PresetImage(*this, 16, 0, {kKeepLink, kKeepLink, LINK_PARAM, LINK_PARAM, 58, LINK_EMPTY, LINK_EMPTY});
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockAPG, CBlockTime, VERSIONABLE_SCHEMA | 1)

CBlockAPG::CBlockAPG() {
  m_byCaps = kCaps;
}

CBlockAPG::CBlockAPG(int typeCode, const BlockContext& ctx) : CBlockTime(typeCode, 3, ctx) {
  PresetImage(*this, 12, 0, {kKeepLink, kKeepLink, LINK_PARAM, LINK_PARAM, LINK_EMPTY});
  m_bLastPhaseOn = 0;
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockRG, CBlockTime, VERSIONABLE_SCHEMA | 1)

CBlockRG::CBlockRG() {
  m_byCaps = kCaps;
}

CBlockRG::CBlockRG(int typeCode, const BlockContext& ctx) : CBlockTime(typeCode, 2, ctx) {
  PresetImage(*this, 12, 0, {kKeepLink, LINK_PARAM, LINK_PARAM, LINK_EMPTY, LINK_EMPTY});
  m_byCaps = kCaps;
}

// Holds for constants alone: a referenced Tw (m_pRef[2]) or Tl (m_pRef[3]) is never standard. The
// stairway switch needs 15 and 1 in the low halves for units 0 and 1, or 75 and 5 for unit 2; the
// two-function switch needs all four halves at zero.
bool PreWarningIsStandard(const CBlockObj& b) {
  if (b.m_pRef[2] != nullptr || b.m_pRef[3] != nullptr) return false;
  const int warnLow = b.m_nParam19, warnHigh = b.m_nParam20, periodLow = b.m_nParam21,
            periodHigh = b.m_nParam22;
  if (b.m_nType == kTypeMFS) return warnLow == 0 && warnHigh == 0 && periodLow == 0 && periodHigh == 0;
  if (b.m_nType != kTypeSLS) return false;
  // The unit of the time the pre-warning counts in (index 2: seconds).
  const int unit = b.m_pRef[1] != nullptr ? b.m_nParam13 : b.m_nParam16;
  if (unit < 2) return warnHigh == 0 && warnLow == 15 && periodHigh == 0 && periodLow == 1;
  if (unit == 2) return warnHigh == 0 && warnLow == 75 && periodHigh == 0 && periodLow == 5;
  return false;
}

IMPLEMENT_SERIAL(CBlockSLS, CBlockTime, VERSIONABLE_SCHEMA | 1)

CBlockSLS::CBlockSLS() {
  m_byCaps = kCaps;
}

CBlockSLS::CBlockSLS(int typeCode, const BlockContext& ctx) : CBlockTime(typeCode, 2, ctx) {
  PresetImage(*this, 12, 0, {kKeepLink, LINK_PARAM, LINK_PARAM, LINK_PARAM, LINK_EMPTY});
  m_nParam11 = 1;
  m_nParam19 = 15;  // pre-warning time Tw
  m_nParam21 = 1;   // pre-warning duration Tl
  // Not the standard pre-warning of the time base the block is made with (X3, seconds):
  // "Use standard values for the pre-warning" (X5) is off, as its page shows it.
  m_nParam18 = 0;
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockMFS, CBlockTime, VERSIONABLE_SCHEMA | 1)

CBlockMFS::CBlockMFS() {
  m_byCaps = kCaps;
}

CBlockMFS::CBlockMFS(int typeCode, const BlockContext& ctx) : CBlockTime(typeCode, 3, ctx) {
  PresetImage(*this, 16, 0,
              {kKeepLink, kKeepLink, LINK_PARAM, LINK_PARAM, LINK_PARAM, LINK_PARAM, LINK_EMPTY});
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockWT, CBlockTime, VERSIONABLE_SCHEMA | 1)

CBlockWT::CBlockWT() {
  m_byCaps = kCaps;
}

CBlockWT::CBlockWT(int typeCode, const BlockContext& ctx) : CBlockTime(typeCode, 3, ctx) {
  PresetImage(*this, 20, 0,
              {LINK_PARAM, LINK_PARAM, LINK_PARAM, LINK_PARAM, LINK_PARAM, LINK_PARAM, 54, 54, 54, 56});
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockYT, CBlockTime, VERSIONABLE_SCHEMA | 1)

CBlockYT::CBlockYT() {
  m_byCaps = kCaps;
}

CBlockYT::CBlockYT(int typeCode, const BlockContext& ctx) : CBlockTime(typeCode, 1, ctx) {
  PresetImage(*this, 8, 0, {LINK_PARAM, LINK_PARAM, LINK_PARAM, LINK_PARAM, LINK_EMPTY, LINK_EMPTY});
  // Both dates start as 1 January, so InWindow sees equal ends and the output stays 0 until the
  // dates differ.
  m_nParam10 = 1;  // on date: month, day
  m_nParam9 = 1;
  m_nParam15 = 1;  // off date: month, day
  m_nParam14 = 1;
  m_nParam3 = 0;  // monthly
  m_nParam4 = 0;  // pulse
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockAC, CBlockTime, VERSIONABLE_SCHEMA | 1)

CBlockAC::CBlockAC() {
  m_byCaps = kCaps;
}

CBlockAC::CBlockAC(int typeCode, const BlockContext& ctx) : CBlockTime(typeCode, 1, ctx) {
  PresetImage(*this, 16, 0, {LINK_PARAM, 89, 90, 91, 88, 89, 90, 91, 92, 93, LINK_EMPTY});
  m_nParam11 = 0;
  m_nParam16 = 0;
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockSW, CBlockTime, VERSIONABLE_SCHEMA | 1)

CBlockSW::CBlockSW() {
  m_byCaps = kCaps;
}

CBlockSW::CBlockSW(int typeCode, const BlockContext& ctx) : CBlockTime(typeCode, 4, ctx) {
  PresetImage(*this, 16, 5, {kKeepLink, kKeepLink, kKeepLink, LINK_PARAM, LINK_EMPTY});
  m_nParam11 = 1;  // minutes:seconds
  m_byCaps = kCaps;
}

// ---- CBlockTime: presets, elapsed time, value box -----------------------------

double CBlockTime::CappedReferenceMs(double value, int unit, bool floorAtZero) {
  // Without the floor just the upper end is capped and a negative value stays negative: with a
  // largest step of 9999 and 10 ms per step, 12000 gives 99990 ms and -5 gives -50 ms. NaN takes
  // the other path because std::min would hand it through.
  if (floorAtZero || std::isnan(value)) return ReferencedPresetMs(value, unit);
  const TimeCapRow& cap = GetTimeCap(unit);
  return std::min(value, static_cast<double>(cap.nLargest)) * cap.nMsPerStep;
}

void CBlockTime::Serialize(CArchive& ar) {
  CBlockObj::Serialize(ar);
  if (ar.IsStoring()) {
    // The order of these five tables is the stored format, and the loading branch has to mirror it
    // item by item. They belong to the base class, so they are written here whatever the kind of
    // time block.
    for (const auto& cam : m_nCamDays)
      for (int day : cam) ar << day;
    for (const auto& t : m_nCamOn) ar << t[0] << t[1];
    for (int v : m_bCamOnUnset) ar << v;
    for (const auto& t : m_nCamOff) ar << t[0] << t[1];
    for (int v : m_bCamOffUnset) ar << v;
  } else {
    for (auto& cam : m_nCamDays)
      for (int& day : cam) ar >> day;
    for (auto& t : m_nCamOn) ar >> t[0] >> t[1];
    for (int& v : m_bCamOnUnset) ar >> v;
    for (auto& t : m_nCamOff) ar >> t[0] >> t[1];
    for (int& v : m_bCamOffUnset) ar >> v;
  }
}

// Phase 1 goes with reference 0 and phase 0 with reference 1. A referenced preset has a unit field
// of its own, so the unit changes with the source of the value.
int CBlockTime::GetPhaseUnit(int onPhase) const {
  if (onPhase) return m_pRef[0] ? m_nParam12 : m_nParam11;
  return m_pRef[1] ? m_nParam13 : m_nParam16;
}

// The preset in milliseconds. floorAtZero matters for a referenced value only; callers that pass
// false, such as GetWarningTimes and PickDelay, have to cope with a negative result.
double CBlockTime::GetPresetMs(int onPhase, bool floorAtZero) {
  if (onPhase ? m_pRef[0] : m_pRef[1])
    return CappedReferenceMs(scan_steps::ReferencedValue(*this, onPhase ? 0 : 1),
                             onPhase ? m_nParam12 : m_nParam13, floorAtZero);
  if (onPhase) return TimePresetMs(m_nParam10, m_nParam9, m_nParam11);
  return TimePresetMs(m_nParam15, m_nParam14, m_nParam16);
}

// The preset before any unit conversion, meant for comparison with zero and not as a duration.
double CBlockTime::RawPreset(int onPhase) {
  if (onPhase ? m_pRef[0] : m_pRef[1]) return scan_steps::ReferencedValue(*this, onPhase ? 0 : 1);
  return static_cast<double>(RawConstant(onPhase));
}

// Adds the two halves, so 1 and 30 give 31: enough to tell whether anything is set. The sum is
// formed in 64 bits so that two large halves cannot overflow.
long long CBlockTime::RawConstant(int onPhase) const {
  return onPhase ? static_cast<long long>(m_nParam10) + m_nParam9
                 : static_cast<long long>(m_nParam15) + m_nParam14;
}

// Tw and Tl count in the unit of the phase 0 time, even when they come from references. Negative
// references are kept, so t - tw may lie after t.
void CBlockTime::GetWarningTimes(double* t, double* tw, double* tl) {
  const int unit = GetPhaseUnit(0);
  *t = GetPresetMs(0, false);
  *tw = m_pRef[2] ? CappedReferenceMs(scan_steps::ReferencedValue(*this, 2), unit, false)
                  : TimePresetMs(m_nParam20, m_nParam19, unit);
  *tl = m_pRef[3] ? CappedReferenceMs(scan_steps::ReferencedValue(*this, 3), unit, false)
                  : TimePresetMs(m_nParam22, m_nParam21, unit);
}

// Leaves out m_dElapsedBase, and unlike m_dValue it is not stopped at the preset; the pre-warning
// of CBlockSLS relies on that.
double CBlockTime::ScanMsSinceStart(CViewContext* view) const {
  return static_cast<double>(MsBetween(m_stStart, view->GetScanTime()));
}

// Moves the start but keeps m_dValue and m_dElapsedBase, so time carried in the base still counts.
// Use RestartPeriod where a period has to begin at zero.
void CBlockTime::StampStart(CViewContext* view) {
  m_stStart = Now(view);
  m_nLatch1 = 1;
}

void CBlockTime::RestartPeriod(CViewContext* view) {
  StampStart(view);
  m_dValue = 0;
  m_dElapsedBase = 0;
}

// Folds the value to 0 or 1 and marks a change for ladder views only; forceMark sets the mark even
// when the value stays the same.
void CBlockTime::SetOutput(CViewContext* view, int value, bool forceMark) {
  value = value ? 1 : 0;
  if ((forceMark || value != m_nValue[kFirstOutputPin]) && IsLadderView(view))
    m_bChanged[kFirstOutputPin] = 1;
  m_nValue[kFirstOutputPin] = value;
}

// Has to follow the last SetOutput of a scan: it passes the final output to the contacts once and
// then clears the mark.
void CBlockTime::UpdateContacts(CViewContext* view) {
  if (!m_bChanged[kFirstOutputPin] || !IsLadderView(view)) return;
  PropagateToContacts(view->GetDocument());
  m_bChanged[kFirstOutputPin] = 0;
}

// Returns 1 when the time has run past the preset. Equality is not enough: with a preset of 2000
// ms, 2000 gives 0 with nothing remaining, while 2010 is cut back to 2000 and gives 1. A paused
// block reports 0 and keeps its values.
int CBlockTime::UpdateElapsed(CViewContext* view, int onPhase) {
  if (IsPaused()) return 0;
  // If the clock is not advancing, m_dValue is compared as it stands, so the time added by
  // AdvanceStepCycle takes effect.
  if (view->IsTimeAdvancing(true)) m_dValue = ScanMsSinceStart(view) + m_dElapsedBase;
  const double preset = GetPresetMs(onPhase);
  int passed = 0;
  if (preset < m_dValue) {
    m_dValue = preset;
    passed = 1;
  }
  m_dRemaining = preset - m_dValue;
  return passed;
}

// Returns 1 and shows the new preset as the current value if it differs from the one seen last.
// Both phases share this one memory, so asking for the other phase normally counts as a change
// too.
int CBlockTime::RefreshPreset(int onPhase) {
  const double preset = GetPresetMs(onPhase);
  if (onPhase ? m_pRef[0] : m_pRef[1]) {
    const int unit = onPhase ? m_nParam12 : m_nParam13;
    // A reference is compared by its milliseconds and unit; constants below are compared by their
    // two halves and unit.
    if (preset == m_dLastParam && unit == m_nLastSelect) return 0;
    m_dLastParam = preset;
    m_nLastSelect = unit;
    SplitTimeValue(preset, unit, &m_nLastParam, &m_nLastInput);
  } else {
    const int high = onPhase ? m_nParam10 : m_nParam15;
    const int low = onPhase ? m_nParam9 : m_nParam14;
    const int unit = onPhase ? m_nParam11 : m_nParam16;
    if (unit == m_nLastSelect && high == m_nLastParam && low == m_nLastInput) return 0;
    m_nLastSelect = unit;
    m_nLastParam = high;
    m_nLastInput = low;
    m_dLastParam = preset;
  }
  m_dValue = preset;
  m_dRemaining = 0;
  return 1;
}

void CBlockTime::DrawSimulated(CViewContext* view, CDC* dc) {
  Draw(view, dc, 1, OutputStateColour(m_nValue[kFirstOutputPin]));
  // The weekly timer has no running time to show, so it gets no value box.
  if (m_nType != kTypeWT) DrawValueBox(dc, view);
}

void CBlockTime::DrawValueBox(CDC* dc, CViewContext* view) {
  if (dc) PaintTimeValueBox(dc, *this);
}

// ---- Delay timers and wiping relays (400-405) ---------------------------------

BOOL CBlockDPR::Simulate(CViewContext* view) {
  ReadInputs(view);
  m_nChangeState = -1;
  int changed = 0;
  const int trigger = m_nValue[0];
  // An on delay. The rise just stamps the start, because the elapsed base was already zeroed by
  // the last fall, by expiry or by StartSimulation; the fall cancels the delay and switches off at
  // once.
  if (m_bChanged[0]) {
    changed = 1;
    if (trigger == 1) {
      m_bTiming = 1;
      StampStart(view);
    } else {
      m_dElapsedBase = 0;
      m_dValue = 0;
      m_bTiming = 0;
      SetOutput(view, 0);
    }
  }
  // While the delay runs, every scan reports a change, since the shown time moves.
  if (trigger == 1 && m_nValue[kFirstOutputPin] == 0) {
    if (UpdateElapsed(view, 1)) {
      m_dElapsedBase = 0;
      m_bTiming = 0;
      SetOutput(view, 1);
    }
    changed = 1;
  }
  // This also runs in the scan that switched the output on, because it tests the output after the
  // block above.
  if (trigger == 1 && m_nValue[kFirstOutputPin] == 1) m_nChangeState = RefreshPreset(1);
  UpdateContacts(view);
  // With the output steadily on and the preset untouched this returns 0; a changed preset gives 1
  // even if no input moved.
  if (m_nChangeState == -1) return changed;
  return changed == 0 && m_nChangeState == 0 ? 0 : 1;
}

// An off delay with a reset input. The output stays on after the trigger falls until the phase 1
// preset has run; reset takes priority over the trigger.
BOOL CBlockDDR::Simulate(CViewContext* view) {
  ReadInputs(view);
  const int trigger = m_nValue[0];
  const int reset = m_nValue[1];
  if (reset == 0 && m_bChanged[1]) {
    // In the scan that releases the reset the output simply takes the trigger's level, and a
    // trigger edge in that same scan is not looked at.
    SetOutput(view, trigger);
  } else if (reset == 0) {
    if (InputFell(0)) {
      m_bTiming = 1;
      StampStart(view);
    } else if (InputRose(0)) {
      m_dElapsedBase = 0;
      m_dValue = 0;
      m_bTiming = 0;
      SetOutput(view, 1);
    }
    // Testing the output keeps a fall that came while the output was off from counting.
    if (trigger == 0 && m_nValue[kFirstOutputPin] == 1 && UpdateElapsed(view, 1)) {
      m_dElapsedBase = 0;
      m_dValue = 0;
      m_bTiming = 0;
      SetOutput(view, 0);
    }
  } else if (m_bChanged[1]) {
    // Done once, in the scan where reset rises; while it stays 1 the trigger is ignored and the
    // output is left alone.
    m_dValue = 0;
    m_bTiming = 0;
    SetOutput(view, 0);
  }
  UpdateContacts(view);
  return 1;
}

// On delay and off delay in one. m_bTiming covers the on delay only; the off delay is marked by
// m_bSecondPhase and timed for as long as the output is 1 and the trigger 0.
BOOL CBlockMPLR::Simulate(CViewContext* view) {
  ReadInputs(view);
  if (InputRose(0)) {
    m_bPresetShown = 0;
    m_bTiming = 1;
    m_bSecondPhase = 0;
    RestartPeriod(view);
    SetOutput(view, 0);
  } else if (InputFell(0)) {
    // If the on delay is over, the off delay starts here. If it still runs, the trigger pulse was
    // too short and the delay is dropped without the output ever coming on.
    if (!m_bTiming) {
      RestartPeriod(view);
      m_bSecondPhase = 1;
    } else {
      m_dValue = 0;
      m_dElapsedBase = 0;
      m_bSecondPhase = 0;
      m_bTiming = 0;
    }
  }
  if (m_nValue[0] == 0) {
    if (m_nValue[kFirstOutputPin] == 1 && UpdateElapsed(view, 0)) {
      SetOutput(view, 0);
      m_dElapsedBase = 0;
      m_bSecondPhase = 0;
      // Lets the block show changes of the off preset from now on, and makes FormatTimeText use
      // the time base of that phase.
      m_bPresetShown = 1;
    }
    if (m_nValue[kFirstOutputPin] == 0 && m_bPresetShown) RefreshPreset(0);
  } else {
    if (m_nValue[kFirstOutputPin] == 0 && UpdateElapsed(view, 1)) {
      m_bTiming = 0;
      SetOutput(view, 1);
    }
    if (m_nValue[kFirstOutputPin] == 1) RefreshPreset(1);
  }
  UpdateContacts(view);
  return 1;
}

// A retentive on delay: once started it runs to its end even if the trigger falls, and the output
// stays on until the reset input is 1.
BOOL CBlockPLR::Simulate(CViewContext* view) {
  ReadInputs(view);
  m_nChangeState = -1;
  int changed = 0;
  if (m_nValue[1] == 0) {
    // Tests the level, not the edge, so a trigger still held when the reset is released starts a
    // new delay.
    if (m_nValue[0] == 1 && !m_bTiming && m_nValue[kFirstOutputPin] == 0) {
      m_bTiming = 1;
      StampStart(view);
    }
    if (m_bTiming) {
      if (UpdateElapsed(view, 1)) {
        SetOutput(view, 1);
        m_bTiming = 0;
      }
      changed = 1;
    } else if (m_nValue[kFirstOutputPin] == 1) {
      m_nChangeState = RefreshPreset(1);
    }
  } else {
    changed = 1;
    m_bTiming = 0;
    // Repeated in every scan with reset at 1, so no elapsed time is left when it is released.
    RestartPeriod(view);
    SetOutput(view, 0);
  }
  UpdateContacts(view);
  if (m_nChangeState == -1) return changed;
  return changed == 0 && m_nChangeState == 0 ? 0 : 1;
}

// The output comes on with the trigger's rise and goes off when the phase 1 preset has passed or
// the trigger falls, whichever is first.
BOOL CBlockCPG::Simulate(CViewContext* view) {
  ReadInputs(view);
  if (InputRose(0)) {
    m_bTiming = 1;
    StampStart(view);
    SetOutput(view, 1);
  } else if (InputFell(0)) {
    m_dElapsedBase = 0;
    m_dValue = 0;
    m_bTiming = 0;
    SetOutput(view, 0);
  }
  if (m_nValue[0] == 1) {
    if (m_nValue[kFirstOutputPin] == 1 && UpdateElapsed(view, 1)) {
      m_bTiming = 0;
      m_dElapsedBase = 0;
      SetOutput(view, 0);
    }
    // The pulse is over but the trigger is still held: the value now follows changes of the
    // preset.
    if (m_nValue[kFirstOutputPin] == 0) RefreshPreset(1);
  }
  UpdateContacts(view);
  return 1;
}

// One rising edge starts a train of pause and pulse, with phase 0 as the pause and phase 1 as the
// pulse. The branches exclude each other, so a scan that handles an edge does no timing. A falling
// trigger leaves the train running, and a new rise begins it again.
BOOL CBlockRPR::Simulate(CViewContext* view) {
  ReadInputs(view);
  if (m_nValue[1] == 1) {
    m_dElapsedBase = 0;
    m_dValue = 0;
    m_bSecondPhase = 0;
    m_bTiming = 0;
    m_bPresetShown = 0;
    SetOutput(view, 0);
  } else if (RawPreset(1) == 0 && RawPreset(0) == 0) {
    // With pause and pulse both zero there is nothing to time; the block is held idle and the
    // trigger edge is used up.
    RestartPeriod(view);
    m_bSecondPhase = 0;
    m_bTiming = 0;
    m_nPulseCount = -1;
    SetOutput(view, 0);
    m_bChanged[0] = 0;
  } else if (m_bChanged[0]) {
    if (m_nValue[0] == 1) {
      m_bTiming = 1;
      m_bSecondPhase = 1;  // the train begins with a pause
      RestartPeriod(view);
      SetOutput(view, 0);
      m_nPulseCount = -1;
      // Taken over at the start of the train, so an edit of m_nParam17 during the run applies to
      // the next train.
      m_nPulseLimit = m_nParam17;
      m_bPresetShown = 1;
    }
    m_bChanged[0] = 0;
  } else if (!m_bTiming) {
    m_bSecondPhase = 0;
    m_nPulseCount = -1;
    SetOutput(view, 0);
    if (m_bPresetShown)
      RefreshPreset(1);
    else
      StampStart(view);
  } else if (m_bSecondPhase) {
    if (UpdateElapsed(view, 0)) {
      // A pulse of zero length never raises the output, though it still counts as a pulse below.
      if (RawPreset(1) > 0) SetOutput(view, 1);
      RestartPeriod(view);
      m_bSecondPhase = 0;
    }
  } else if (UpdateElapsed(view, 1)) {
    // Without a pause the output stays on from pulse to pulse. After the last one, the idle branch
    // switches it off in the next scan.
    if (RawPreset(0) > 0) SetOutput(view, 0);
    StampStart(view);
    m_bSecondPhase = 1;
    m_dElapsedBase = 0;
    // The count begins at -1, so it reads 0, 1 and 2 after three pulses: a limit of 0 stops after
    // one pulse, a limit of 2 after three. On stopping, m_dValue keeps the pulse time for the
    // display.
    if (++m_nPulseCount < m_nPulseLimit)
      m_dValue = 0;
    else
      m_bTiming = 0;
  }
  UpdateContacts(view);
  return 1;
}

// ---- Pulse generators and light switches (406-409) ----------------------------

BOOL CBlockAPG::Simulate(CViewContext* view) {
  ReadInputs(view);
  const int inv = m_nValue[1];
  // A preset taken from another block counts by that block's value: the
  // device has no constant for it, whatever the page kept.
  if (InputRose(0)) {
    // The rise prepares the phase but does not touch the output, which is set from the next scan
    // on. With a zero first preset and a positive second one, the generator starts in the second
    // phase.
    m_bTiming = 1;
    RestartPeriod(view);
    if (RawPreset(1) != 0)
      m_bSecondPhase = 0;
    else
      m_bSecondPhase = RawPreset(0) > 0 ? 1 : 0;
  } else if (InputFell(0)) {
    // Has to be noted before m_bSecondPhase is cleared: FormatTimeText uses it to keep the time
    // base of the phase in which the generator stopped.
    m_bLastPhaseOn = m_bSecondPhase == 0 ? 1 : 0;
    m_dElapsedBase = 0;
    m_dValue = 0;
    m_bTiming = 0;
    m_bSecondPhase = 0;
    SetOutput(view, 0);
  } else if (m_bTiming && m_nValue[0] == 1) {
    const double r0 = scan_steps::ReferencedValue(*this, 0);
    const double r1 = scan_steps::ReferencedValue(*this, 1);
    const bool firstZero = m_pRef[0] ? r0 == 0 : m_nParam9 == 0 && m_nParam10 == 0;
    const bool secondZero = m_pRef[1] ? r1 == 0 : m_nParam14 == 0 && m_nParam15 == 0;
    if (firstZero && secondZero) {
      // Both presets are zero, so the output does not pulse; it stays at the first phase's level,
      // which is 1 unless Inv is set.
      RestartPeriod(view);
      SetOutput(view, !inv);
    } else if (!m_bSecondPhase) {
      if (UpdateElapsed(view, 1)) {
        // With no second phase the first one simply restarts and the output holds its level.
        if (m_pRef[1] ? r1 > 0 : RawConstant(0) > 0) {
          m_bSecondPhase = 1;
          SetOutput(view, !m_nValue[kFirstOutputPin]);
        }
        RestartPeriod(view);
      } else {
        SetOutput(view, !inv);
      }
    } else if (UpdateElapsed(view, 0)) {
      SetOutput(view, !m_nValue[kFirstOutputPin]);
      RestartPeriod(view);
      m_bSecondPhase = 0;
    } else {
      SetOutput(view, inv);
    }
  }
  // The edges are used up here whichever branch ran, including a change of Inv, which acts by its
  // level alone.
  m_bChanged[0] = 0;
  m_bChanged[1] = 0;
  UpdateContacts(view);
  return 1;
}

// Draws a delay from 0 up to just under the preset and stores it in seconds and hundredths. A draw
// of 12345 ms becomes 12 and 34, which UpdateElapsed turns back into 12340 ms.
void CBlockRG::PickDelay(int onPhase) {
  SeedRandom(static_cast<std::uint32_t>(Random()));
  const double preset = GetPresetMs(onPhase, false);
  // Whole milliseconds; presets beyond the 64-bit range are clamped first.
  const double clamped = std::clamp(std::trunc(preset), -9.0e18, 9.0e18);
  // 9.0e18 lies below 2^63, so the conversion is defined; NaN becomes 0. A negative referenced
  // preset counts by its magnitude.
  const long long n = std::llabs(static_cast<long long>(std::isnan(clamped) ? 0 : clamped));
  // A zero preset must not reach the modulo.
  const long long r = n == 0 ? 0 : Random() % n;
  const int seconds = static_cast<int>(r / 1000);
  const int hundredths = static_cast<int>(r / 10 % 100);
  if (onPhase) {
    m_nOnDelaySec = seconds;
    m_nOnDelayHund = hundredths;
  } else {
    m_nOffDelaySec = seconds;
    m_nOffDelayHund = hundredths;
  }
}

// Differs from the base version in two ways: it ignores m_dElapsedBase, and reaching the delay
// exactly is enough, so a drawn delay of 0 passes without waiting.
int CBlockRG::UpdateElapsed(CViewContext* view, int onPhase) {
  if (IsPaused()) return 0;
  if (view->IsTimeAdvancing(true)) m_dValue = ScanMsSinceStart(view);
  const double delay = onPhase ? (m_nOnDelaySec * 100.0 + m_nOnDelayHund) * 10
                               : (m_nOffDelaySec * 100.0 + m_nOffDelayHund) * 10;
  int passed = 0;
  if (delay <= m_dValue) {
    m_dValue = delay;
    passed = 1;
  }
  m_dRemaining = delay - m_dValue;
  return passed;
}

BOOL CBlockRG::Simulate(CViewContext* view) {
  ReadInputs(view);
  if (InputRose(0)) {
    PickDelay(1);
    m_bTiming = 1;
    m_dValue = 0;
    StampStart(view);
    m_bSecondPhase = 0;
    SetOutput(view, 0);
  } else if (InputFell(0)) {
    PickDelay(0);
    m_dValue = 0;
    // The off delay makes sense only if the output had come on; otherwise the fall cancels the on
    // delay that was running.
    if (m_nValue[kFirstOutputPin] == 1) {
      m_bTiming = 1;
      StampStart(view);
      m_bSecondPhase = 1;
    } else {
      m_bTiming = 0;
    }
  }
  // Runs in the same scan as the edge, so a zero delay can switch the output at once.
  if (m_bTiming) {
    if (!m_bSecondPhase) {
      if (UpdateElapsed(view, 1)) {
        SetOutput(view, 1);
        m_bTiming = 0;
      }
    } else if (UpdateElapsed(view, 0)) {
      m_dValue = 0;
      SetOutput(view, 0);
      m_bTiming = 0;
    }
  }
  UpdateContacts(view);
  return 1;
}

// Returns 1 when the output has to toggle: once to begin the warning pulse and once to end it.
// With t 60000, tw 15000 and tl 1000 this happens at 45000 and 46000 ms. m_byWarnState is 0 before
// the pulse, 1 during it and 2 after it.
int CBlockSLS::PreWarningStep(CViewContext* view, int trigger) {
  if (trigger == 1 || !m_bTiming) return 0;
  double t = 0, tw = 0, tl = 0;
  GetWarningTimes(&t, &tw, &tl);
  const double d = t - tw;
  if (d >= 0) {
    if (m_dValue < d) return 0;
    if (m_byWarnState == 0) {
      m_byWarnState = 1;
      return 1;
    }
    // m_dValue stops at t, so a pulse that reaches beyond t can be ended only by the unstopped
    // time since the start.
    if (m_byWarnState == 1 && (d + tl <= m_dValue || d + tl <= ScanMsSinceStart(view))) {
      m_byWarnState = 2;
      return 1;
    }
    return 0;
  }
  // Tw is longer than the whole time, so the warning begins with the period and lasts tl from the
  // start.
  if (m_byWarnState == 0) {
    m_byWarnState = 1;
    return 1;
  }
  if (m_byWarnState == 1 && ScanMsSinceStart(view) >= tl) {
    m_byWarnState = 2;
    return 1;
  }
  return 0;
}

// The light comes on with the press and the off time starts with the release. A press during the
// running time does not stop the timing; its release begins the period anew.
BOOL CBlockSLS::Simulate(CViewContext* view) {
  ReadInputs(view);
  const int trigger = m_nValue[0];
  if (InputFell(0)) {
    m_bTiming = 1;
    RestartPeriod(view);
    m_byWarnState = 0;
  } else if (InputRose(0)) {
    SetOutput(view, 1);
  }
  if (!m_bTiming) {
    RefreshPreset(0);
  } else if (PreWarningStep(view, trigger)) {
    // A toggle takes the whole scan: expiry is not tested until the next one, and the step worked
    // with the m_dValue of an earlier scan.
    SetOutput(view, !m_nValue[kFirstOutputPin]);
  } else if (UpdateElapsed(view, 0)) {
    double t = 0, tw = 0, tl = 0;
    GetWarningTimes(&t, &tw, &tl);
    // Two bounds cover both places where a pulse can begin: t - tw + tl for one that began before
    // the end, and tl for one that began at the start because tw exceeds t. The later one decides.
    const double sinceStart = ScanMsSinceStart(view);
    // A warning pulse still under way ends first.
    if (m_byWarnState != 1 || (sinceStart >= t - tw + tl && sinceStart >= tl)) {
      // Takes the trigger and not 0, so a button held at expiry keeps the light on; its release
      // then starts a new period.
      SetOutput(view, trigger);
      m_bTiming = 0;
      m_byWarnState = 0;
    }
  }
  UpdateContacts(view);
  return 1;
}

// As in CBlockSLS, but measured by m_dValue alone, which stops at t. The second toggle therefore
// comes only if tl is shorter than tw; otherwise the light stays dark until the period ends.
int CBlockMFS::PreWarningStep(int trigger) {
  if (trigger == 1) return 0;
  double t = 0, tw = 0, tl = 0;
  GetWarningTimes(&t, &tw, &tl);
  const double d = t - tw;
  if (d >= 0) {
    if (m_dValue < d) return 0;
    if (m_byWarnState == 0) {
      m_byWarnState = 1;
      return 1;
    }
    if (m_byWarnState == 1 && d + tl < m_dValue) {
      m_byWarnState = 2;
      return 1;
    }
    return 0;
  }
  if (m_byWarnState == 0) {
    m_byWarnState = 1;
    return 1;
  }
  if (m_byWarnState == 1 && m_dValue >= tl) {
    m_byWarnState = 2;
    return 1;
  }
  return 0;
}

// A state machine for one button: 0 is off, 1 is pressed and waiting for permanent light, 2 is the
// light time, 3 is permanent light and 4 is light time expired. A release in state 1 leads to 2,
// holding past the phase 1 preset leads to 3, and reset overrides everything.
BOOL CBlockMFS::Simulate(CViewContext* view) {
  ReadInputs(view);
  const int trigger = m_nValue[0];
  // Taken before any branch switches, so the tests and toggles below refer to the output as the
  // scan found it.
  const int out = m_nValue[kFirstOutputPin];
  const bool idle = m_nState == 0 || m_nState == 3 || m_nState == 4;
  if (m_nValue[1] == 1) {
    RestartPeriod(view);
    m_nState = 0;
    SetOutput(view, 0);
    m_byWarnState = 0;
  } else if (InputFell(1) && trigger == 1) {
    // Releasing the reset with the button still held counts as a new press.
    m_nState = 1;
    StampStart(view);
    SetOutput(view, 1);
  } else if (InputRose(0)) {
    SetOutput(view, !out, true);
    if (idle) {
      // In state 3 the toggle above has just switched the permanent light off. The state may stay,
      // because 3 counts as idle and the next press starts from there.
      if (!out) {
        m_nState = 1;
        RestartPeriod(view);
      }
    } else if (m_nState == 2 && m_byWarnState == 1) {
      // A press during the warning pulse: the light time begins again.
      m_stIntervalStart = Now(view);
      // The state stays 2 and m_byWarnState stays 1 on purpose: a quick release clears the
      // warning, while holding the button leads to the switch-off further down.
      m_nLatch2 = 1;
      RestartPeriod(view);
    } else if (m_nState == 2) {
      m_nState = 0;
      m_byWarnState = 0;
      SetOutput(view, 0);
      RestartPeriod(view);
    }
  } else if (InputFell(0)) {
    if (idle && out == 0) {
      RestartPeriod(view);
    } else if (m_nState == 1) {
      m_nState = 2;  // a short press starts the light time
      RestartPeriod(view);
    } else if (m_nState == 2 && out == 1) {
      // The release after a press during the warning: the full light time starts from here with a
      // fresh warning.
      m_byWarnState = 0;
      RestartPeriod(view);
    }
  } else if (m_nState == 1) {
    if (UpdateElapsed(view, 1)) {
      m_byWarnState = 0;
      m_nState = 3;  // permanent light
    }
  } else if (m_nState == 2) {
    // Elapsed time is brought up to date first, so PreWarningStep sees the m_dValue of this scan.
    if (UpdateElapsed(view, 0)) {
      SetOutput(view, 0);
      m_byWarnState = 0;
      m_nState = 4;
    } else if (PreWarningStep(trigger)) {
      SetOutput(view, !out);
    } else if (m_byWarnState == 1 && trigger == 1 && out == 1 && !IsWithinInterval(view, 50)) {
      // Held longer than a tap during the warning: switch off.
      m_bTiming = 0;
      // Reached only with the button still down, since a release is handled by the falling-edge
      // branch above.
      m_nState = 0;
      m_byWarnState = 0;
      SetOutput(view, !out);
      m_dValue = 0;
      StampStart(view);
    }
  }
  // Tested after the transitions, so a state entered in this scan already shows its preset.
  if (m_nState == 3) RefreshPreset(1);
  if (m_nState == 4) RefreshPreset(0);
  m_bChanged[0] = 0;
  m_bChanged[1] = 0;
  // Derived from the state in every scan; AdvanceStepCycle depends on it to count in states 1 and
  // 2 only.
  m_bTiming = m_nState == 1 || m_nState == 2 ? 1 : 0;
  UpdateContacts(view);
  return 1;
}

// ---- Weekly and yearly timers (410, 411) ---------------------------------------

int CBlockWT::EvaluateCams(int weekDay, int minuteOfDay) const {
  // The switching point that passed last decides. On day 3 at 06:00 now is 4680; an on point of
  // day 2 at 08:00 (3360) is 1320 minutes old and an off point at 18:00 (3960) is 720 old, so the
  // output is 0.
  const int now = weekDay * kMinutesPerDay + minuteOfDay;
  bool found = false;
  int bestAge = 0;
  int bestCam = -1;
  int bestOn = 0;
  for (int cam = 0; cam < kCams; ++cam) {
    const bool hasOn = !m_bCamOnUnset[cam];
    const bool hasOff = !m_bCamOffUnset[cam];
    if (!hasOn && !hasOff) continue;
    for (int day = 0; day < kWeekDays; ++day) {
      if (!m_nCamDays[cam][day]) continue;
      // Off after on, so that equal on and off times of one cam count as off.
      for (int on = 1; on >= 0; --on) {
        if (on ? !hasOn : !hasOff) continue;
        const int(&time)[2] = on ? m_nCamOn[cam] : m_nCamOff[cam];
        const long long point = static_cast<long long>(day) * kMinutesPerDay + time[0] * 60LL + time[1];
        // How long ago the point last passed, looking back over one week.
        long long age = (now - point) % kMinutesPerWeek;
        // Brings points later in the week back by one week: on day 0 at 01:00 (60), a point of day
        // 6 at 22:00 (9960) gives -9900 and becomes 180 minutes.
        if (age < 0) age += kMinutesPerWeek;
        // Same age: the higher cam, and within a cam the off point, wins.
        if (!found || age < bestAge || (age == bestAge && cam >= bestCam)) {
          found = true;
          bestAge = static_cast<int>(age);
          bestCam = cam;
          bestOn = on;
        }
      }
    }
  }
  // Without any usable switching point the output is 0.
  return found ? bestOn : 0;
}

BOOL CBlockWT::Simulate(CViewContext* view) {
  const SYSTEMTIME st = view->GetSimulatedTime();
  // The weekday from the date itself, so a clock set without one still counts right.
  struct tm tm = {};
  SystemTimeToTm(&st, &tm);
  tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
  // If the date cannot be converted, the clock's own weekday is used, with the modulo keeping it a
  // valid index into m_nCamDays.
  const int weekDay = MakeUtcTime(&tm) >= 0 ? tm.tm_wday : st.wDayOfWeek % kWeekDays;
  SetOutput(view, EvaluateCams(weekDay, st.wHour * 60 + st.wMinute));
  UpdateContacts(view);
  return 1;
}

void CBlockWT::CopyTo(CBlockObj* target, BOOL withGeometry, const CZaradDoc* doc) {
  CBlockObj::CopyTo(target, withGeometry, doc);
  // The cam tables belong to CBlockTime, so any time block can take them; other targets, or a null
  // one, get nothing beyond the base copy.
  auto* to = dynamic_cast<CBlockTime*>(target);
  if (!to) return;
  std::copy(&m_nCamDays[0][0], &m_nCamDays[0][0] + kCams * kWeekDays, &to->m_nCamDays[0][0]);
  std::copy(&m_nCamOn[0][0], &m_nCamOn[0][0] + kCams * 2, &to->m_nCamOn[0][0]);
  std::copy(std::begin(m_bCamOnUnset), std::end(m_bCamOnUnset), to->m_bCamOnUnset);
  std::copy(&m_nCamOff[0][0], &m_nCamOff[0][0] + kCams * 2, &to->m_nCamOff[0][0]);
  std::copy(std::begin(m_bCamOffUnset), std::end(m_bCamOffUnset), to->m_bCamOffUnset);
}

namespace {

// Whether a point lies in the window from on (inclusive) to off (exclusive);
// a window with on after off spans the wrap, equal ends make no window.
bool InWindow(long long on, long long off, long long now) {
  if (on == off) return false;
  if (on < off) return on <= now && now < off;
  // From 1 November to 1 March, December matches the first half and January the second, while June
  // matches neither.
  return now >= on || now < off;
}

// Seconds of 00:00:00 of a month and day of the year; out-of-range values carry.
long long DateSeconds(int year, int month, int day) {
  struct tm tm = {};
  tm.tm_year = year - 1900;
  // Subtracting 1 from INT_MIN would overflow, so that value is passed on unchanged.
  tm.tm_mon = month == INT_MIN ? INT_MIN : month - 1;
  tm.tm_mday = day;
  return MakeUtcTime(&tm);
}

}  // namespace

// With m_nParam3 at 0 the window runs between two dates of the current year; otherwise it compares
// the day of the month alone. The off day is excluded: from 28 to 3 the output is 1 on the 28th to
// the month's end and on the 1st and 2nd.
BOOL CBlockYT::Simulate(CViewContext* view) {
  const SYSTEMTIME st = view->GetSimulatedTime();
  bool on = false;
  if (m_nParam3 == 0) {
    const long long now = SystemTimeToMs(&st) / 1000;
    on = InWindow(DateSeconds(st.wYear, m_nParam10, m_nParam9), DateSeconds(st.wYear, m_nParam15, m_nParam14),
                  now);
  } else {
    on = InWindow(m_nParam9, m_nParam14, st.wDay);
  }
  SetOutput(view, on ? 1 : 0);
  UpdateContacts(view);
  return 1;
}

namespace {

// First time base of a time block: m_nParam12 with a reference, else m_nParam11.
int FirstBase(const CBlockObj* b) {
  return b->m_pRef[0] ? b->m_nParam12 : b->m_nParam11;
}
int SecondBase(const CBlockObj* b) {
  return b->m_pRef[1] ? b->m_nParam13 : b->m_nParam16;
}

}  // namespace

void FormatElapsedTime(double ms, int timeBase, CString* out) {
  int high = 0, low = 0;
  // Zero skips the split and shows as 00:00 with the suffix.
  if (ms != 0.0) CBlockObj::SplitTimeValue(ms, timeBase, &high, &low);
  // The quick path below writes exactly two digits per half, so values outside 0 to 99 go through
  // Format.
  if (high < 0 || high > 99 || low < 0 || low > 99) {
    out->Format(u"%02d:%02d%s", high, low, TimeBaseSuffix(timeBase));
    return;
  }
  // "%02d:%02d%s" written directly: every scan writes the text of every time block.
  auto digit = [](int v) { return static_cast<char16_t>(u'0' + v); };
  const char16_t text[] = {digit(high / 10), digit(high % 10), u':',
                           digit(low / 10),  digit(low % 10),  TimeBaseSuffix(timeBase)[0]};  // one letter
  out->str().assign(text, std::size(text));
}

int CurrentTimeBase(const CBlockTime& t, bool second) {
  return second ? SecondBase(&t) : FirstBase(&t);
}

// Settles for a class which time base and which form its text uses. The tests accept derived
// classes, so a subclass inherits the rule of its kind.
void CBlockTime::FindTextRule(const CRuntimeClass* cls) {
  auto is = [cls](const CRuntimeClass* kind) { return cls->IsDerivedFrom(kind); };
  if (is(RUNTIME_CLASS(CBlockMPLR))) {
    m_textBase = TextBase::kOnOffDelay;
  } else if (is(RUNTIME_CLASS(CBlockRPR))) {
    m_textBase = TextBase::kPulseTrain;
  } else if (is(RUNTIME_CLASS(CBlockAPG))) {
    m_textBase = TextBase::kPulseGenerator;
  } else if (is(RUNTIME_CLASS(CBlockSLS))) {
    m_textBase = TextBase::kSecond;
  } else if (is(RUNTIME_CLASS(CBlockMFS))) {
    m_textBase = TextBase::kSwitch;
  } else if (is(RUNTIME_CLASS(CBlockDPR)) || is(RUNTIME_CLASS(CBlockDDR)) || is(RUNTIME_CLASS(CBlockPLR)) ||
             is(RUNTIME_CLASS(CBlockCPG))) {
    m_textBase = TextBase::kFirst;
  } else {
    m_textBase = TextBase::kFirstParam;
  }
  if (is(RUNTIME_CLASS(CBlockYT))) {
    m_textForm = TextForm::kDate;
  } else if (is(RUNTIME_CLASS(CBlockWT))) {
    m_textForm = TextForm::kDateAndTime;
  } else if (is(RUNTIME_CLASS(CBlockAC)) || is(RUNTIME_CLASS(CBlockSW)) || cls == RUNTIME_CLASS(CBlockTime)) {
    // CBlockTime itself is compared by identity, because a test for derivation would match all
    // time blocks and leave them without text.
    m_textForm = TextForm::kNone;
  } else {
    m_textForm = TextForm::kElapsed;
  }
  m_pTextRuleClass = cls;
}

void CBlockTime::FormatTimeText(CViewContext* view, CString* out) {
  if (out == nullptr) return;
  // Every scan writes the text of every time block: the class is asked once.
  if (const CRuntimeClass* cls = GetRuntimeClass(); cls != m_pTextRuleClass) FindTextRule(cls);
  switch (m_textForm) {
    case TextForm::kDate:
      if (view) *out = view->FormatSimulatedTime(TRUE, 1);
      return;
    case TextForm::kDateAndTime:
      if (view) *out = view->FormatSimulatedTime(FALSE, 0);
      return;
    case TextForm::kNone:
      // The caller's text is left as it was, and the same goes for the clock forms without a view.
      return;
    case TextForm::kElapsed:
      break;
  }
  const int first = FirstBase(this);
  int base = m_nParam11;
  switch (m_textBase) {
    case TextBase::kOnOffDelay:
      // After the off delay the block shows its off preset, so the text has to switch to that
      // phase's unit as well.
      base = (!m_bTiming && m_bPresetShown) ? SecondBase(this) : first;
      break;
    case TextBase::kPulseTrain:
      base = m_bSecondPhase ? SecondBase(this) : first;
      break;
    case TextBase::kPulseGenerator:
      if (m_bTiming) {
        base = m_bSecondPhase ? SecondBase(this) : first;
      } else {
        // The cast is sound because FindTextRule gives this rule to classes derived from CBlockAPG
        // alone; the switch case below rests on the same rule for CBlockMFS.
        base = static_cast<const CBlockAPG*>(this)->m_bLastPhaseOn ? first : SecondBase(this);
      }
      break;
    case TextBase::kSecond:
      base = SecondBase(this);
      break;
    case TextBase::kSwitch: {
      const int state = static_cast<const CBlockMFS*>(this)->m_nState;
      // States 1 and 3 work with the phase 1 preset, the others with phase 0.
      base = (state == 1 || state == 3) ? first : SecondBase(this);
      break;
    }
    case TextBase::kFirst:
      base = first;
      break;
    case TextBase::kFirstParam:
      break;
  }
  FormatElapsedTime(m_dValue, base, out);
}

// ---- Simulation start, reset and stepping -------------------------------------------

void CBlockTime::UpdateValueText(CViewContext* view) {
  FormatTimeText(view, &m_strValueText);
}

void CBlockTime::AdvanceStepCycle() {
  // The pulse relay and the random generator count their second phase themselves.
  const bool secondCounts = !IsKindOf(RUNTIME_CLASS(CBlockRPR)) && !IsKindOf(RUNTIME_CLASS(CBlockRG));
  // One step adds 10 ms. The second phase is tested for blocks such as CBlockMPLR, whose off delay
  // runs with m_bTiming at 0. The two exceptions keep m_bTiming set while they time, and their
  // m_bSecondPhase can outlast the run, which would go on adding time.
  if (m_bTiming || (secondCounts && m_bSecondPhase)) m_dValue += 10.0;
}

// Clears the timing fields but not the output; kinds with more state call this first and then
// reset their own.
void CBlockTime::StartSimulation(const SimEvent& ev) {
  m_dValue = 0;
  m_dElapsedBase = 0;
  m_stStart = ev.now;
  m_bTiming = 0;
  m_bSecondPhase = 0;
}

void CBlockSLS::StartSimulation(const SimEvent& ev) {
  CBlockTime::StartSimulation(ev);
  m_byWarnState = 0;
}

void CBlockMPLR::StartSimulation(const SimEvent& ev) {
  CBlockTime::StartSimulation(ev);
  m_bPresetShown = 0;
}

void CBlockRPR::StartSimulation(const SimEvent& ev) {
  CBlockTime::StartSimulation(ev);
  m_bPresetShown = 0;
  // -1 makes the first finished pulse count as 0; the limit is loaded by the next rising trigger.
  m_nPulseCount = -1;
  m_nPulseLimit = 0;
}

void CBlockAPG::StartSimulation(const SimEvent& ev) {
  CBlockTime::StartSimulation(ev);
  m_bPresetShown = 0;
}

void CBlockMFS::StartSimulation(const SimEvent& ev) {
  CBlockTime::StartSimulation(ev);
  m_nState = 0;
  m_byWarnState = 0;
  // Written directly, so no change mark is set for the contacts.
  m_nValue[kFirstOutputPin] = 0;
}

void CBlockDDR::ClearKindState(const SimEvent& ev) {
  m_bTiming = 0;
}

void CBlockPLR::ClearKindState(const SimEvent& ev) {
  m_bTiming = 0;
}

void CBlockCPG::ClearKindState(const SimEvent& ev) {
  m_bTiming = 0;
}

void CBlockSLS::ClearKindState(const SimEvent& ev) {
  m_bTiming = 0;
}

// m_bTiming is kept: it tells the next trigger fall whether to cancel an on delay or to start the
// off delay.
void CBlockMPLR::ClearKindState(const SimEvent& ev) {
  m_bSecondPhase = 0;
}

void CBlockRPR::ClearKindState(const SimEvent& ev) {
  m_bSecondPhase = 0;
}

// Simulate does nothing for a held enable input while m_bTiming is 0, so the generator needs a new
// rising edge to run again.
void CBlockAPG::ClearKindState(const SimEvent& ev) {
  m_bTiming = m_bSecondPhase = 0;
}

// With the input at 1 a running on delay goes on; with it at 0 the off delay is dropped.
void CBlockRG::ClearKindState(const SimEvent& ev) {
  if ((m_nValue[0] & 1) == 0) m_bTiming = 0;
}

// Only a running light time is abandoned. The other states stay, and the next Simulate sets
// m_bTiming from m_nState again.
void CBlockMFS::ClearKindState(const SimEvent& ev) {
  if (m_nState == 2) m_nState = 0;
  m_bTiming = 0;
}
