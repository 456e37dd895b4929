/*
 * Simulates an up/down counter, an hours counter and a frequency trigger, one scan per Simulate
 * call. Each scan reads the inputs first, acts on their edges, sets the output, then clears the
 * edge flags and updates the contacts; clearing them earlier would lose the edges. StartSimulation
 * loads the running state from the parameters before the first scan. The hours counter and the
 * trigger measure time from a stored start stamp, so that stamp and the counts taken since it have
 * to be changed together.
 */
#include "blocks/counter_blocks.h"

#include <algorithm>
#include <cmath>

#include "blocks/block_scan_steps.h"
#include "blocks/block_slots.h"
#include "blocks/block_values.h"
#include "blocks/device_fit.h"
#include "blocks/operand_blocks.h"
#include "blocks/page_fields.h"
#include "blocks/time_blocks.h"
#include "model/block_eval.h"
#include "model/view_context.h"
#include "model/zarad_doc.h"
#include "platform/ms_clock.h"
#include "platform/string_table.h"

using scan_steps::Fell;
using scan_steps::Rose;
using scan_steps::ThresholdOutput;

namespace {

constexpr int kMsPerMinute = 60000;

// The counter threshold taken from a reference: clamped to 0..999999, truncated.
int CounterThreshold(CBlockObj& block, int k, int constant) {
  // The constant is returned as it stands; the clamping below applies to a referenced value alone,
  // so 12.9 gives 12 and 1234567 gives 999999.
  if (block.m_pRef[k] == nullptr) return constant;
  const double v = scan_steps::ReferencedValue(block, k);
  if (!(v > 0.0)) return 0;  // negative values and NaN
  if (v > CBlockCOUNTER::kCountLimit) return CBlockCOUNTER::kCountLimit;
  return static_cast<int>(v);
}

}  // namespace

// ---- Up/down counter ------------------------------------------------------------

IMPLEMENT_SERIAL(CBlockCOUNTER, CBlockObj, VERSIONABLE_SCHEMA | 1)

CBlockCOUNTER::CBlockCOUNTER() {
  m_byCaps = kCaps;
}

CBlockCOUNTER::CBlockCOUNTER(int typeCode, const BlockContext& ctx) : CBlockObj(typeCode, 4, ctx) {
  PresetImage(*this, 24, 6, {kKeepLink, kKeepLink, kKeepLink, LINK_PARAM, 59, LINK_EMPTY});
  m_nMaxValue = kCountLimit;
  m_dValue = m_nParam8;  // the count starts at the start value
  m_byCaps = kCaps;
}

BOOL CBlockCOUNTER::Simulate(CViewContext* view) {
  enum { kR = 0, kCnt = 1, kDir = 2 };
  ReadInputs(view);
  const int on = CounterThreshold(*this, 0, m_nParam10);
  const int off = CounterThreshold(*this, 1, m_nParam15);
  // Reset has priority over counting: while R is 1 the count is held at the start value, and a
  // count edge in the same scan is dropped, because its flag is cleared below on both paths.
  if (m_nValue[kR] == 1) {
    scan_steps::SetOutput(*this, view, 0);
    m_dValue = m_nParam8;
  } else {
    if (Rose(*this, kCnt)) {
      // Dir 0 counts up and stops at m_nMaxValue; any other value counts down and stops at 0, so
      // the count never wraps.
      if (m_nValue[kDir] == 0) {
        if (m_dValue < m_nMaxValue) m_dValue += 1;
      } else if (m_dValue > 0) {
        m_dValue -= 1;
      }
    }
    const auto count = static_cast<long long>(m_dValue);
    // The output's present value is passed in, so the result can depend on the previous scan as
    // well as on the count.
    scan_steps::SetOutput(*this, view, ThresholdOutput(count, on, off, true, m_nValue[kFirstOutputPin]));
  }
  m_bChanged[kCnt] = 0;
  scan_steps::UpdateContacts(*this, view);
  return 1;
}

std::vector<CString> CBlockCOUNTER::GetValueBoxLines() const {
  return {FormatString(u"%6ld", static_cast<long>(m_dValue))};
}

// ---- Hours counter --------------------------------------------------------------

IMPLEMENT_SERIAL(CBlockHCOUNTER, CBlockObj, VERSIONABLE_SCHEMA | 1)

CBlockHCOUNTER::CBlockHCOUNTER() {
  m_byCaps = kCaps;
}

CBlockHCOUNTER::CBlockHCOUNTER(int typeCode, const BlockContext& ctx) : CBlockObj(typeCode, 4, ctx) {
  PresetImage(*this, 24, 7, {kKeepLink, kKeepLink, kKeepLink, LINK_PARAM, 59, 58, LINK_EMPTY});
  m_nMaxValue = 1023;
  m_nParam1 = 1;  // retentive
  m_nParam18 = 0;
  m_nParam11 = 0;
  m_byCaps = kCaps;
}

// Returns the minutes left until the next maintenance is due. A referenced interval ignores the
// operating-time preset: 1.5 h gives 90. Otherwise the preset's part of the current interval is
// taken off: with an interval of 100 h (6000 min) and a preset of 250 h (15000 min), 15000 % 6000
// = 3000 is used up and 3000 remain. A preset that is an exact multiple leaves the full interval.
int CBlockHCOUNTER::ComputeStartValue() {
  if (m_pRef[0] != nullptr) {
    // A referenced interval is in hours; above 9999 hours it is taken as 9999.
    const double hours = scan_steps::ReferencedValue(*this, 0);
    if (!(hours > 0.0)) return 0;
    return static_cast<int>(std::min(hours, static_cast<double>(kMaxReferencedHours)) * 60.0);
  }
  const long long interval = 60LL * m_nParam10 + m_nParam9;
  // Must precede the modulo below, which would divide by zero for an empty interval.
  if (interval <= 0) return 0;
  const long long preset = std::max(0LL, 60LL * m_nParam15 + m_nParam14);
  const long long start = interval - preset % interval;
  return static_cast<int>(std::min<long long>(start, kOperatingLimit));
}

void CBlockHCOUNTER::FitToDevice(bool newerSeries, std::vector<CComposedText>* said) {
  if (newerSeries) return;
  // The maintenance interval (MI) and the start of the operating time (OT), as the page names them.
  const auto fit = [&](int* hours, int* minutes, const CComposedText& field) {
    // Whole hours need no message. Otherwise the message is composed before the minutes are
    // cleared, since it quotes them: 5 h 30 min is reported as 5 h now. said must not be null
    // here.
    if (*minutes == 0) return;
    said->push_back(
        TableText(u"%s: a device of this series keeps %s in whole hours; %d h %d min in the file "
                  u"is %d h now.",
                  FitBlockName(*this), field, *hours, *minutes, *hours));
    *minutes = 0;
  };
  fit(&m_nParam10, &m_nParam9, IntervalFieldName());
  fit(&m_nParam15, &m_nParam14, OperatingTimeFieldName());
}

// The branches are in order of priority: Ral, then R, then En. The scan in which Ral or R falls
// only sets a new run start and counts nothing; counting goes on from the next scan.
BOOL CBlockHCOUNTER::Simulate(CViewContext* view) {
  enum { kR = 0, kEn = 1, kRal = 2 };
  ReadInputs(view);
  const int start = ComputeStartValue();
  // The start value is worked out in every scan, so a change of a referenced interval reloads the
  // remaining time at once; an unchanged one leaves the countdown alone.
  if (start != m_nLastStart) {
    m_nRemaining = start;
    m_nLastStart = start;
  }
  const bool enabled = m_nValue[kEn] == 1;
  if (m_nValue[kRal] == 1) {
    if (Rose(*this, kRal)) {
      scan_steps::SetOutput(*this, view, 0);
      m_nOperatingAtStart = 0;
      m_nOperating = 0;
      // The preset goes as well, so the next ComputeStartValue no longer takes it off a constant
      // interval.
      m_nParam14 = 0;
      m_nParam15 = 0;
    }
  } else if (Fell(*this, kRal)) {
    // With R still 1 the stamp is left alone; the fall of R sets it later.
    if (enabled && m_nValue[kR] == 0) m_stRunStart = view->GetSimulatedTime();
    m_nLatch1 = 1;
  } else if (m_nValue[kR] == 1) {
    if (Rose(*this, kR)) {
      scan_steps::SetOutput(*this, view, 0);
      m_nOperatingAtStart = m_nOperating;
    }
  } else if (Fell(*this, kR)) {
    if (enabled) m_stRunStart = view->GetSimulatedTime();
    m_nLatch1 = 1;
  } else if (!enabled) {
    // With m_nParam18 other than 0 the output keeps its state while En is 0.
    if (m_nParam18 == 0) scan_steps::SetOutput(*this, view, 0);
  } else {
    if (Rose(*this, kEn)) {
      m_stRunStart = view->GetSimulatedTime();
      m_nOperatingAtStart = m_nOperating;
    }
    if (!IsStampSet(m_stPause) && view->IsTimeAdvancing(false)) {
      const double running = static_cast<double>(scan_steps::NowMs(view) - SystemTimeToMs(&m_stRunStart));
      // The milliseconds since the run start, less the minutes already counted since then: 150000
      // ms with one minute counted leaves 90000, of which one more minute is counted below and
      // 30000 stay.
      m_dValue = running - static_cast<double>(m_nOperating - m_nOperatingAtStart) * kMsPerMinute;
    }
    if (m_dValue >= kMsPerMinute) {
      const double minutes = std::trunc(m_dValue / kMsPerMinute);
      // One scan can span many minutes, so the number is limited before the cast to int, and the
      // sum below is formed in long long.
      const int n = minutes > kOperatingLimit ? kOperatingLimit : static_cast<int>(minutes);
      m_nOperating =
          static_cast<int>(std::min<long long>(static_cast<long long>(m_nOperating) + n, kOperatingLimit));
      m_nRemaining = std::max(0, m_nRemaining - n);
      // The counted minutes leave the running remainder, so that a scan that
      // does not recompute it (paused, or time standing) counts them only once.
      m_dValue -= static_cast<double>(n) * kMsPerMinute;
      if (m_nOperating >= kOperatingLimit) {
        m_nOperating = kOperatingCap;
        m_nOperatingAtStart = kOperatingCap;
      }
    }
    scan_steps::SetOutput(*this, view, m_nRemaining == 0 ? 1 : 0);
  }
  scan_steps::ClearChanged(*this, 3);
  scan_steps::UpdateContacts(*this, view);
  return 1;
}

std::vector<CString> CBlockHCOUNTER::GetValueBoxLines() const {
  CString interval;
  if (m_pRef[0] != nullptr) {
    // The block number is shown without its offset of 9000: 9012 appears as "B12".
    const CString ref = FormatString(u"B%d", m_pRef[0]->m_nNumber - 9000);
    interval = FormatString(u"MI=%8sh", ref.GetString());
  } else {
    interval = FormatString(u"MI=%5ldh%2ldm", static_cast<long>(m_nParam10), static_cast<long>(m_nParam9));
  }
  return {interval,
          FormatString(u"MN=%5ldh%2ldm", static_cast<long>(m_nRemaining / 60),
                       static_cast<long>(m_nRemaining % 60)),
          FormatString(u"OT=%5ldh%2ldm", static_cast<long>(m_nOperating / 60),
                       static_cast<long>(m_nOperating % 60))};
}

// ---- Frequency trigger ----------------------------------------------------------

IMPLEMENT_SERIAL(CBlockTHTRG, CBlockObj, VERSIONABLE_SCHEMA | 1)

CBlockTHTRG::CBlockTHTRG() {
  m_byCaps = kCaps;
}

CBlockTHTRG::CBlockTHTRG(int typeCode, const BlockContext& ctx) : CBlockObj(typeCode, 2, ctx) {
  PresetImage(*this, 16, 5, {kKeepLink, LINK_PARAM, 59, 58, LINK_EMPTY});
  m_nParam15 = 1;  // gate time 1 s
  m_byCaps = kCaps;
}

// A referenced gate time is taken directly as milliseconds, negative values as 0. Otherwise
// m_nParam14 holds hundredths of a second and m_nParam15 seconds: 50 and 2 give (50 + 200) * 10 =
// 2500 ms.
double CBlockTHTRG::GetGateTimeMs() {
  if (m_pRef[0] != nullptr) return std::max(0.0, scan_steps::ReferencedValue(*this, 0));
  return (static_cast<double>(m_nParam14) + 100.0 * m_nParam15) * 10.0;
}

// While paused the gate never elapses. When time merely stands still, the last m_dValue is
// compared again, so a shortened referenced gate can still end it.
int CBlockTHTRG::IsGateTimeElapsed(CViewContext* view, int flag) {
  if (IsStampSet(m_stPause)) return 0;
  if (view->IsTimeAdvancing(false)) {
    const SYSTEMTIME scan = view->GetScanTime();
    m_dValue = static_cast<double>(SystemTimeToMs(&scan) - SystemTimeToMs(&m_stStart));
  }
  const double gate = GetGateTimeMs();
  if (gate <= m_dValue) {
    // A scan usually lands past the end of the gate; the elapsed time is cut back to the gate time
    // so that the value box does not show more.
    m_dValue = std::trunc(gate);
    return 1;
  }
  return 0;
}

BOOL CBlockTHTRG::Simulate(CViewContext* view) {
  enum { kFre = 0 };
  ReadInputs(view);
  if (Rose(*this, kFre)) ++m_nPulses;
  // With no gate running the first scan opens one at once, and the short-circuit keeps the
  // elapsed-time test from being made.
  if (!m_bGateRunning || IsGateTimeElapsed(view, 1)) {
    if (m_bGateRunning) {
      // An input simulated by frequency gives its rate in hertz: the pulses of
      // the gate time follow from it rather than from the scans' edges.
      const CBlockObj* src = FindLinkedBlock(view, m_nSource[kFre]);
      if (src != nullptr && src->IsKindOf(RUNTIME_CLASS(CBlockIn)) && src->m_nParam26 == kSimModeFrequency)
        m_nPulses = TruncToInt(src->m_nSimValue * GetGateTimeMs() * 0.001);
    }
    m_nMeasured = m_nPulses;
    scan_steps::SetOutput(
        *this, view, ThresholdOutput(m_nMeasured, m_nParam10, m_nParam9, false, m_nValue[kFirstOutputPin]));
    // The next gate starts in the same scan with no pulses, so gates follow one another without a
    // waiting scan.
    m_nPulses = 0;
    m_stStart = view->GetSimulatedTime();
    m_nLatch1 = 1;
    m_bGateRunning = 1;
  }
  scan_steps::ClearChanged(*this, 1);
  scan_steps::UpdateContacts(*this, view);
  return 1;
}

std::vector<CString> CBlockTHTRG::GetValueBoxLines() const {
  // Milliseconds become hundredths of a second: 2500 gives 250, shown as "02:50s".
  const int t = TruncToInt(m_dValue * 0.1);
  return {FormatString(u"%6ld", static_cast<long>(m_nMeasured)),
          FormatString(u"%02d:%02d%s", t / 100, t % 100, u"s")};
}

void CBlockHCOUNTER::FormatTimeText(CViewContext* view, CString* out) {
  if (out != nullptr) FormatElapsedTime(m_dValue, m_nParam11, out);
}

// ---- Simulation start, Start button and power return --------------------------------

void CBlockCOUNTER::StartSimulation(const SimEvent& ev) {
  m_dValue = m_nParam8;  // the start value
}

void CBlockHCOUNTER::StartSimulation(const SimEvent& ev) {
  m_nParam11 = 0;
  const long long total = 60LL * m_nParam15 + m_nParam14;
  // Held one below the limit, so a large preset does not start the simulation with the operating
  // time already at its limit.
  m_nOperating = m_nOperatingAtStart = static_cast<int>(std::clamp<long long>(total, 0, kOperatingLimit - 1));
  // The remaining time is loaded with its start value: the maintenance
  // interval, less what the operating-time preset has used of it.
  m_nRemaining = m_nLastStart = ComputeStartValue();
  m_stRunStart = ev.now;
}

// Starts a new run only if the block is enabled and neither reset is active. Stamp and baseline
// move together because Simulate subtracts the minutes counted since the stamp; moving just one
// would count minutes twice or lose them.
void CBlockHCOUNTER::StartHoursRun(const SYSTEMTIME& now) {
  enum { kR = 0, kEn = 1, kRal = 2 };
  if (m_nValue[kEn] == 1 && m_nValue[kR] == 0 && m_nValue[kRal] == 0) {
    m_stRunStart = now;
    m_nOperatingAtStart = m_nOperating;
  }
}

void CBlockHCOUNTER::StartRun(const SimEvent& ev) {
  StartHoursRun(ev.now);
}

void CBlockHCOUNTER::ResetAtPowerReturn(const SimEvent& ev) {
  // Runs before ResetAtStop so that it decides on the inputs as they stand on entry.
  StartHoursRun(ev.now);
  ResetAtStop(ev);
}

void CBlockTHTRG::StartSimulation(const SimEvent& ev) {
  // Clearing m_bGateRunning makes the first scan open a fresh gate.
  m_nMeasured = m_nPulses = m_bGateRunning = 0;
  m_stStart = ev.now;
}

void CBlockTHTRG::ResetAtPowerReturn(const SimEvent& ev) {
  m_nMeasured = 0;
  ResetAtStop(ev);
}
