/*
 * Simulates, stores and presets the analog function blocks. On a scan, Simulate picks the routine
 * for the block's class; it leaves the value in m_nResult and, for kinds with a digital output,
 * turns value and thresholds into a pin state for scan_steps::SetOutput. StartSimulation gives
 * some kinds a value to show before the first scan. The constructors lay out a new block's links,
 * and FitToDevice brings gain and sensor settings in line with the device.
 */
#include "blocks/analog_blocks.h"

#include <cmath>

#include "blocks/block_draw.h"
#include "blocks/block_scan_steps.h"
#include "blocks/block_slots.h"
#include "blocks/device_fit.h"
#include "blocks/page_fields.h"
#include "model/block_eval.h"
#include "model/block_kind.h"
#include "model/block_registry.h"
#include "model/kept_hundredths.h"
#include "model/view_context.h"
#include "model/zarad_doc.h"
#include "platform/archive.h"
#include "platform/composed_text.h"

namespace {

constexpr int kFemaleType = 901;  // female connector half

}  // namespace

IMPLEMENT_SERIAL(CBlockAnalog, CBlockObj, 0)

CBlockAnalog::CBlockAnalog() = default;

CBlockAnalog::CBlockAnalog(int typeCode, int inputCount, const BlockContext& ctx)
    : CBlockObj(typeCode, inputCount, ctx) {
  m_nMinValue = -20000;
  m_nMaxValue = 20000;
}

// Reading must take the fields in the order they are written. The layout does not depend on the
// kind, so settings a kind does not use are stored too.
void CBlockAnalog::Serialize(CArchive& ar) {
  CBlockObj::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_nSensor << m_nRangeMin << m_nRangeMax;
    ar << m_dGain;
    ar << m_nOffset << m_nThreshold1 << m_nThreshold2 << m_nPoint << m_nOption1 << m_nOption2;
    ar << m_nOption3 << m_dKc << m_nOption4 << m_nTiMinutes << m_nTiSeconds << m_nSelect;
    return;
  }
  ar >> m_nSensor >> m_nRangeMin >> m_nRangeMax;
  ar >> m_dGain;
  ar >> m_nOffset >> m_nThreshold1 >> m_nThreshold2 >> m_nPoint >> m_nOption1 >> m_nOption2;
  if (m_nLoadedSchema == 0) return;  // older records end here: the PI group keeps its defaults
  if (m_nLoadedSchema != 1)
    ar.ThrowException(CArchiveException::badSchema,
                      AsIs(CString::FromUtf8(GetRuntimeClass()->m_lpszClassName)));
  ar >> m_nOption3 >> m_dKc >> m_nOption4 >> m_nTiMinutes >> m_nTiSeconds >> m_nSelect;
}

// The source's class decides which extra settings travel: the PI group from a PI block, m_nSelect
// alone from a PWM block. A target that is not analog gets just the base part. Scan state such as
// m_nResult is not copied here.
void CBlockAnalog::CopyTo(CBlockObj* target, BOOL withGeometry, const CZaradDoc* doc) {
  CBlockObj::CopyTo(target, withGeometry, doc);
  auto* t = DYNAMIC_DOWNCAST(CBlockAnalog, target);
  if (t == nullptr) return;
  t->m_nSensor = m_nSensor;
  t->m_nRangeMin = m_nRangeMin;
  t->m_nRangeMax = m_nRangeMax;
  t->m_dGain = m_dGain;
  t->m_nOffset = m_nOffset;
  t->m_nThreshold1 = m_nThreshold1;
  t->m_nThreshold2 = m_nThreshold2;
  t->m_nPoint = m_nPoint;
  t->m_nOption1 = m_nOption1;
  t->m_nOption2 = m_nOption2;
  if (IsKindOf(RUNTIME_CLASS(CBlockPI))) {
    t->m_nOption3 = m_nOption3;
    t->m_dKc = m_dKc;
    t->m_nOption4 = m_nOption4;
    t->m_nTiMinutes = m_nTiMinutes;
    t->m_nTiSeconds = m_nTiSeconds;
    t->m_nSelect = m_nSelect;
  } else if (IsKindOf(RUNTIME_CLASS(CBlockPWM))) {
    t->m_nSelect = m_nSelect;
  }
}

// ---- Scaling and clamps ---------------------------------------------------------

int CBlockAnalog::Scale(double x) const {
  // ClampAnalog cuts the fraction off, so rounding up means adding a whole 1 first. Word 250 with
  // gain 0.25 and offset -50 gives 12.5; its tenths digit is 5, so 13.5 is cut to 13. Likewise
  // -12.5 ends as -13, while 12.49 stays 12. An infinite value skips this and is clamped.
  double r = x * m_dGain + m_nOffset;
  if (std::isnan(r)) return 0;
  if (r != 0.0 && std::isfinite(r)) {
    // Half away from zero by the first decimal digit.
    const double tenths = std::fmod(std::trunc(r * 10.0), 10.0);
    if (std::fabs(tenths) >= 5.0) r += r > 0.0 ? 1.0 : -1.0;
  }
  return ClampAnalog(r);
}

// The limits are tested before the cast, because converting a double outside int's range is
// undefined. NaN would pass both comparisons, so it is caught first.
int CBlockAnalog::ClampAnalog(double v) {
  if (std::isnan(v)) return 0;
  if (v > kAnalogLimit) return kAnalogLimit;
  if (v < -kAnalogLimit) return -kAnalogLimit;
  return static_cast<int>(v);
}

bool CBlockAnalog::HasDigitalOutput() const {
  return IsKindOf(RUNTIME_CLASS(CBlockACOMP)) || IsKindOf(RUNTIME_CLASS(CBlockATHTRG)) ||
         IsKindOf(RUNTIME_CLASS(CBlockAWDOG)) || IsKindOf(RUNTIME_CLASS(CBlockADTRG));
}

// The differential trigger's second line is the sum of its thresholds, the other end of its
// switching range: 100 and -20 show 80. The watchdog's is the value captured when it was enabled.
std::vector<CString> CBlockAnalog::GetValueBoxLines() const {
  std::vector<CString> lines = {FormatString(u"%-6ld", static_cast<long>(m_nResult))};
  if (IsKindOf(RUNTIME_CLASS(CBlockADTRG))) {
    lines.push_back(FormatString(u"%-6d", TruncToInt(static_cast<double>(m_nThreshold1) + m_nThreshold2)));
  } else if (IsKindOf(RUNTIME_CLASS(CBlockAWDOG))) {
    lines.push_back(FormatString(u"%-6ld", static_cast<long>(m_nEnableValue)));
  }
  return lines;
}

// ---- The scan -------------------------------------------------------------------

BOOL CBlockAnalog::Simulate(CViewContext* view) {
  // A class derived from one of these kinds runs its parent's routine. A kind without a branch
  // keeps its m_nResult here. The contacts come last so that they follow the new result and
  // output.
  const CRuntimeClass* cls = GetRuntimeClass();
  if (cls->IsDerivedFrom(RUNTIME_CLASS(CBlockACOMP))) {
    SimulateComparator(view);
  } else if (cls->IsDerivedFrom(RUNTIME_CLASS(CBlockATHTRG))) {
    SimulateThresholdTrigger(view);
  } else if (cls->IsDerivedFrom(RUNTIME_CLASS(CBlockAAMP))) {
    SimulateAmplifier(view);
  } else if (cls->IsDerivedFrom(RUNTIME_CLASS(CBlockAWDOG))) {
    SimulateWatchdog(view);
  } else if (cls->IsDerivedFrom(RUNTIME_CLASS(CBlockADTRG))) {
    SimulateDifferentialTrigger(view);
  } else if (cls->IsDerivedFrom(RUNTIME_CLASS(CBlockAMUX))) {
    SimulateMultiplexer(view);
  } else if (cls->IsDerivedFrom(RUNTIME_CLASS(CBlockAMATH))) {
    SimulateFormula(view);
  }
  scan_steps::UpdateContacts(*this, view);
  return 1;
}

void CBlockAnalog::DrawSimulated(CViewContext* view, CDC* dc) {
  Draw(view, dc, 1, HasDigitalOutput() ? OutputStateColour(m_nValue[kFirstOutputPin]) : kDrawBlack);
  DrawValueBox(dc, view);
}

int CBlockAnalog::ScaledInput(CViewContext* view, int pin) const {
  short word = 0;
  GetInputWord(&word, pin, view);
  return Scale(word);
}

// A reference overwrites the stored threshold itself, so Serialize writes the last referenced
// value. Callers run this before comparing, or they would use the previous scan's limits.
void CBlockAnalog::UpdateThresholds() {
  if (m_pRef[0] != nullptr) m_nThreshold1 = ClampAnalog(scan_steps::ReferencedValue(*this, 0));
  if (m_pRef[1] != nullptr) m_nThreshold2 = ClampAnalog(scan_steps::ReferencedValue(*this, 1));
}

// Passes on the pin's present state, so m_nResult must already be new and the output still that of
// the last scan.
int CBlockAnalog::ThresholdOutput() const {
  return scan_steps::ThresholdOutput(m_nResult, m_nThreshold1, m_nThreshold2, false,
                                     m_nValue[kFirstOutputPin]);
}

// Both inputs get the same gain and offset, so the offset drops out of the difference: with gain 1
// and offset 10, inputs 30 and 20 become 40 and 30, and the result is 10.
void CBlockAnalog::SimulateComparator(CViewContext* view) {
  m_nScaledX = ScaledInput(view, 0);
  m_nScaledY = ScaledInput(view, 1);
  m_nResult = ClampAnalog(static_cast<double>(m_nScaledX) - m_nScaledY);
  UpdateThresholds();
  scan_steps::SetOutput(*this, view, ThresholdOutput());
}

void CBlockAnalog::SimulateThresholdTrigger(CViewContext* view) {
  m_nResult = m_nScaledX = ScaledInput(view, 0);
  UpdateThresholds();
  scan_steps::SetOutput(*this, view, ThresholdOutput());
}

// Follows the first input backwards until it meets an analog block and returns that block's latest
// m_nResult, without this block's gain. An open end or no document gives 0.
int CBlockAnalog::UpstreamAnalogResult(CViewContext* view) const {
  const CZaradDoc* doc = view->GetDocument();
  if (doc == nullptr) return 0;
  // A chain of blocks that are not analog functions may close on itself: the
  // walk gives up after as many steps as the document has blocks.
  const int limit = static_cast<int>(doc->m_blocks.GetCount());
  CBlockObj* block = FindLinkedBlock(view, m_nSource[0]);
  for (int steps = 0; block != nullptr && steps <= limit; ++steps) {
    if (const auto* analog = DYNAMIC_DOWNCAST(CBlockAnalog, block)) return analog->m_nResult;
    // The links are read through connector pairs: a female here is a pair
    // that no block drives.
    if (block->m_nType == kFemaleType) return 0;
    block = FindLinkedBlock(view, block->m_nSource[0]);
  }
  return 0;
}

void CBlockAnalog::SimulateAmplifier(CViewContext* view) {
  m_nResult = m_nScaledX = ScaledInput(view, 0);
  // Whether the links lead back here rests on the links alone: the walk runs
  // again only when they may have changed.
  const unsigned long long generation = view ? view->GetLinkGeneration() : 0;
  // Generation 0 forces a fresh walk. The walk's answer comes back in m_bLoop and is kept in
  // m_bWalkFoundLoop; m_bLoop and m_pWalkStart are then reset, as they serve the walk alone.
  if (generation == 0 || generation != m_nWalkGeneration) {
    m_bLoop = 0;
    m_pWalkStart = this;
    int count = 0;
    WalkConnections(view, this, m_nFirstLinkedPin, &count);
    m_bWalkFoundLoop = m_bLoop != 0;
    m_nWalkGeneration = generation;
    m_bLoop = 0;
    m_pWalkStart = nullptr;
  }
  // In a loop the nearest analog block upstream replaces the input word: if it last gave 100, gain
  // 2 and offset 5 make 205 here. m_nScaledX keeps the input's own reading.
  if (m_bWalkFoundLoop) m_nResult = Scale(UpstreamAnalogResult(view));
}

// Watches how far the input strays from the value it had when enabled. The input is read first,
// because a change on En captures m_nResult as that reference. While En is off the output is 0.
void CBlockAnalog::SimulateWatchdog(CViewContext* view) {
  enum { kEn = 0 };
  m_nResult = m_nScaledX = ScaledInput(view, 1);
  ReadInputs(view);
  const bool enabled = m_nValue[kEn] == 1;
  if (m_bChanged[kEn]) {
    m_nEnableValue = enabled ? m_nResult : 0;
    m_bChanged[kEn] = 0;
  }
  if (!enabled) {
    scan_steps::SetOutput(*this, view, 0);
    return;
  }
  UpdateThresholds();
  // The older series' device has one deviation, which it takes both ways: its
  // record and its page carry only the second threshold.
  const CZaradDoc* doc = view != nullptr ? view->GetDocument() : nullptr;
  const int upper = doc != nullptr && !doc->IsNewerFamily() ? m_nThreshold2 : m_nThreshold1;
  // The limits themselves still count as inside. With reference 500, upper 20 and m_nThreshold2
  // 10, values from 490 to 520 give 0, while 489 and 521 give 1.
  const long long value = m_nResult;
  const bool below = value < static_cast<long long>(m_nEnableValue) - m_nThreshold2;
  const bool above = value > static_cast<long long>(m_nEnableValue) + upper;
  scan_steps::SetOutput(*this, view, below || above ? 1 : 0);
}

void CBlockAnalog::SimulateDifferentialTrigger(CViewContext* view) {
  m_nResult = m_nScaledX = ScaledInput(view, 0);
  const long long t = m_nThreshold1;
  const long long delta = m_nThreshold2;
  const long long r = m_nResult;
  // A positive delta makes a window, any other a hysteresis. With t = 100 and delta = 20 the
  // output is 1 from 100 to 119. With delta = -20 it turns on above 100 and off at 80 or less;
  // from 81 to 100 it keeps its state, which is why out starts from the pin.
  int out = m_nValue[kFirstOutputPin];
  if (delta > 0) {
    out = t <= r && r < t + delta ? 1 : 0;
  } else if (r > t) {
    out = 1;
  } else if (r <= t + delta) {
    out = 0;
  }
  scan_steps::SetOutput(*this, view, out);
}

void CBlockAnalog::SimulateMultiplexer(CViewContext* view) {
  enum { kEn = 0, kS1 = 1, kS2 = 2 };
  ReadInputs(view);
  if (m_nValue[kEn] != 1) {
    m_nResult = 0;
    return;
  }
  // S1 is the high bit: S1 on and S2 off give index 2, so m_nParam20 or the reference in slot 2.
  // Unlike in SimulateFormula, a reference does not overwrite the stored constant.
  const int index = (m_nValue[kS1] == 1 ? 2 : 0) + (m_nValue[kS2] == 1 ? 1 : 0);
  const int constants[4] = {m_nParam10, m_nParam15, m_nParam20, m_nParam22};
  m_nResult =
      m_pRef[index] != nullptr ? ClampAnalog(scan_steps::ReferencedValue(*this, index)) : constants[index];
}

void CBlockAnalog::SimulateFormula(CViewContext* view) {
  enum { kEn = 0 };
  ReadInputs(view);
  if (m_nValue[kEn] != 1) {
    // With En off, m_nParam25 decides: 0 clears the result, another value holds the last one.
    if (m_nParam25 == 0) m_nResult = 0;
    return;
  }
  // Referenced values replace the stored constants.
  int* const values[4] = {&m_nParam10, &m_nParam15, &m_nParam20, &m_nParam22};
  // Must run before the fields are gathered below, so that a changed reference shows up in the
  // comparison and forces a new evaluation.
  for (int k = 0; k < kRefCount; ++k) {
    if (m_pRef[k] != nullptr) *values[k] = ClampAnalog(scan_steps::ReferencedValue(*this, k));
  }
  // The fields that BuildFormulaText reads.
  const std::array<int, 10> fields = {m_nParam9,  m_nParam10, m_nParam11, m_nParam14, m_nParam15,
                                      m_nParam16, m_nParam19, m_nParam20, m_nParam21, m_nParam22};
  // The kept result is separate from m_nResult, which may have been set to 0 since while En was
  // off. A further field that the formula came to depend on would have to join the array, or its
  // changes would go unnoticed.
  if (m_bFormulaKept && fields == m_formulaFields) {
    m_nResult = m_nFormulaResult;
    return;
  }
  EvaluateFormula();
  m_formulaFields = fields;
  m_nFormulaResult = m_nResult;
  m_bFormulaKept = true;
}

// This and the kinds below have schema 1 and accept older records, which is how Serialize can meet
// schema 0 and stop early.
IMPLEMENT_SERIAL(CBlockACOMP, CBlockAnalog, VERSIONABLE_SCHEMA | 1)

CBlockACOMP::CBlockACOMP() {
  m_byCaps = kCaps;
}

// In the PresetImage calls here the last number equals the count of list entries, 8 in this one,
// and the list ends with LINK_EMPTY; change them together.
CBlockACOMP::CBlockACOMP(int typeCode, const BlockContext& ctx) : CBlockAnalog(typeCode, 3, ctx) {
  PresetImage(*this, 24, 8, {kKeepLink, kKeepLink, LINK_PARAM, 71, 72, 73, 74, LINK_EMPTY});
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockATHTRG, CBlockAnalog, VERSIONABLE_SCHEMA | 1)

CBlockATHTRG::CBlockATHTRG() {
  m_byCaps = kCaps;
}

CBlockATHTRG::CBlockATHTRG(int typeCode, const BlockContext& ctx) : CBlockAnalog(typeCode, 2, ctx) {
  PresetImage(*this, 16, 7, {kKeepLink, LINK_PARAM, 71, 72, 73, 74, LINK_EMPTY});
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockAAMP, CBlockAnalog, VERSIONABLE_SCHEMA | 1)

CBlockAAMP::CBlockAAMP() {
  m_byCaps = kCaps;
}

CBlockAAMP::CBlockAAMP(int typeCode, const BlockContext& ctx) : CBlockAnalog(typeCode, 2, ctx) {
  PresetImage(*this, 12, 5, {kKeepLink, 72, 73, 74, LINK_EMPTY});
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockAWDOG, CBlockAnalog, VERSIONABLE_SCHEMA | 1)

CBlockAWDOG::CBlockAWDOG() {
  m_byCaps = kCaps;
}

CBlockAWDOG::CBlockAWDOG(int typeCode, const BlockContext& ctx) : CBlockAnalog(typeCode, 3, ctx) {
  PresetImage(*this, 20, 7, {kKeepLink, kKeepLink, LINK_PARAM, 72, 73, 74, LINK_EMPTY});
  m_nParam1 = 0;
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockADTRG, CBlockAnalog, VERSIONABLE_SCHEMA | 1)

CBlockADTRG::CBlockADTRG() {
  m_byCaps = kCaps;
}

CBlockADTRG::CBlockADTRG(int typeCode, const BlockContext& ctx) : CBlockAnalog(typeCode, 2, ctx) {
  PresetImage(*this, 16, 7, {kKeepLink, LINK_PARAM, 75, 72, 73, 74, LINK_EMPTY});
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockAMATH, CBlockAnalog, VERSIONABLE_SCHEMA | 1)

CBlockAMATH::CBlockAMATH() {
  m_byCaps = kCaps;
}

CBlockAMATH::CBlockAMATH(int typeCode, const BlockContext& ctx) : CBlockAnalog(typeCode, 2, ctx) {
  PresetImage(*this, 20, 11, {kKeepLink, LINK_PARAM, 70, 71, 73, 61, 62, 63, 64, 74, LINK_EMPTY});
  m_nParam16 = 1;  // priority of the second operator
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockAMUX, CBlockAnalog, VERSIONABLE_SCHEMA | 1)

CBlockAMUX::CBlockAMUX() {
  m_byCaps = kCaps;
}

CBlockAMUX::CBlockAMUX(int typeCode, const BlockContext& ctx) : CBlockAnalog(typeCode, 4, ctx) {
  PresetImage(*this, 20, 9, {kKeepLink, kKeepLink, kKeepLink, LINK_PARAM, 70, 71, 73, 74, LINK_EMPTY});
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockARAMP, CBlockAnalog, VERSIONABLE_SCHEMA | 1)

CBlockARAMP::CBlockARAMP() {
  m_byCaps = kCaps;
}

CBlockARAMP::CBlockARAMP(int typeCode, const BlockContext& ctx) : CBlockAnalog(typeCode, 4, ctx) {
  PresetImage(*this, 28, 12,
              {kKeepLink, kKeepLink, kKeepLink, LINK_PARAM, 71, 76, 77, 78, 72, 73, 74, LINK_EMPTY});
  m_nParam10 = 10;    // rate
  m_nParam15 = 1000;  // maximum level
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockPI, CBlockAnalog, VERSIONABLE_SCHEMA | 1)

CBlockPI::CBlockPI() {
  m_byCaps = kCaps;
}

CBlockPI::CBlockPI(int typeCode, const BlockContext& ctx) : CBlockAnalog(typeCode, 4, ctx) {
  PresetImage(*this, 28, 14,
              {kKeepLink, kKeepLink, kKeepLink, LINK_PARAM, 71, 76, 77, 89, 79, 72, 73, 78, 74, LINK_EMPTY});
  m_nParam1 = 1;  // retentive
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockPWM, CBlockAnalog, VERSIONABLE_SCHEMA | 1)

CBlockPWM::CBlockPWM() {
  // Needed here too: Serialize returns from a schema 0 record before it reads m_nSelect, so a
  // block loaded from one keeps this 4.
  m_nSelect = 4;  // no output channel
  m_byCaps = kCaps;
}

CBlockPWM::CBlockPWM(int typeCode, const BlockContext& ctx) : CBlockAnalog(typeCode, 3, ctx) {
  PresetImage(*this, 24, 11, {kKeepLink, kKeepLink, LINK_PARAM, 72, 73, 89, 79, 95, 96, 74, LINK_EMPTY});
  m_nSelect = 4;  // no output channel
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockAFILTER, CBlockAnalog, VERSIONABLE_SCHEMA | 1)

CBlockAFILTER::CBlockAFILTER() {
  m_byCaps = kCaps;
}

CBlockAFILTER::CBlockAFILTER(int typeCode, const BlockContext& ctx) : CBlockAnalog(typeCode, 2, ctx) {
  PresetImage(*this, 8, 4, {kKeepLink, LINK_PARAM, 94, LINK_EMPTY});
  m_nParam11 = 3;  // number of samples setting
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockMAXMIN, CBlockAnalog, VERSIONABLE_SCHEMA | 1)

CBlockMAXMIN::CBlockMAXMIN() {
  m_byCaps = kCaps;
}

// The link list matches CBlockAVGVAL's; the two differ in the parameters preset after it.
CBlockMAXMIN::CBlockMAXMIN(int typeCode, const BlockContext& ctx) : CBlockAnalog(typeCode, 4, ctx) {
  PresetImage(*this, 16, 6, {kKeepLink, kKeepLink, kKeepLink, LINK_PARAM, 72, LINK_EMPTY});
  m_nParam18 = 0;  // no reset of max/min
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockAVGVAL, CBlockAnalog, VERSIONABLE_SCHEMA | 1)

CBlockAVGVAL::CBlockAVGVAL() {
  m_byCaps = kCaps;
}

CBlockAVGVAL::CBlockAVGVAL(int typeCode, const BlockContext& ctx) : CBlockAnalog(typeCode, 4, ctx) {
  PresetImage(*this, 16, 6, {kKeepLink, kKeepLink, kKeepLink, LINK_PARAM, 72, LINK_EMPTY});
  m_nParam10 = 1;  // sample time
  m_nParam11 = 0;  // its unit
  m_nParam9 = 1;   // sample count
  m_byCaps = kCaps;
}

// ---- Simulation start ----------------------------------------------------------------

void CBlockAMUX::StartSimulation(const SimEvent& ev) {
  // Drops the value of an earlier run, so the block shows 0 until a scan finds En on.
  m_nResult = 0;
}

void CBlockAMATH::StartSimulation(const SimEvent& ev) {
  // Matters when En is off and m_nParam25 holds the last value, which would otherwise come from
  // the earlier run. The kept formula result may stay, since it is checked against its fields.
  m_nResult = 0;
}

// A row holds minimum, maximum, gain, gain in hundredths and offset, and words 0 to 1000 span its
// range: 1000 x 0.25 - 50 = 200. Unit 1 picks Fahrenheit, another value Celsius; a resolution
// other than 0 picks tenths of a degree.
Pt100Row Pt100Range(int unit, int resolution) {
  static const Pt100Row kRows[2][2] = {{{-50, 200, 0.25, 25, -50}, {-500, 2000, 2.5, 250, -500}},
                                       {{-58, 392, 0.45, 45, -58}, {-580, 3920, 4.5, 450, -580}}};
  return kRows[unit == 1 ? 1 : 0][resolution == 0 ? 0 : 1];
}

// The gain is fitted first, because FitPt100Scaling compares it in hundredths. said must point to
// a list, since messages are appended to it.
void CBlockAnalog::FitToDevice(bool, std::vector<CComposedText>* said) {
  if (IsKind<CBlockAMATH, CBlockAMUX, CBlockAFILTER, CBlockMAXMIN, CBlockAVGVAL>(this)) return;
  FitToHundredths(*this, &m_dGain, GainFieldName(m_nType), said);
  if (IsKind<CBlockPI>(this)) FitToHundredths(*this, &m_dKc, KcFieldName(), said);
  FitPt100Scaling(said);
}

// Keeps gain and offset, which the device runs, and makes the sensor settings agree with them. A
// scaling that fits the named unit and resolution is left alone, one that fits another pair gets
// that pair, and one that fits none loses the sensor. On a comparator page, gain 0.45 and offset
// -58 stored with unit 0 and resolution 0 become unit 1, resolution 0.
void CBlockAnalog::FitPt100Scaling(std::vector<CComposedText>* said) {
  // The kinds whose page has the sensor section and whose record keeps the scaling alone.
  const PageFamily page = BlockKindOf(m_nType).page;
  if (m_nSensor != SENSOR_PT100 ||
      (page != PageFamily::kComparator && page != PageFamily::kRamp && page != PageFamily::kPI))
    return;
  // The PI controller's record keeps its range too.
  const bool range = page == PageFamily::kPI;
  // Compares whole hundredths, since a gain such as 0.45 has no exact double.
  const auto shows = [this, range](const Pt100Row& r) {
    return Times100(m_dGain) == r.hundredths && m_nOffset == r.offset &&
           (!range || (m_nRangeMin == r.min && m_nRangeMax == r.max));
  };
  if (shows(Pt100Range(m_nOption1, m_nOption2))) return;
  // What the device runs, in the page's words.
  const auto field = [this](const char16_t* english, int textId) {
    return AnalogFieldCaption(m_nType, english, textId);
  };
  const CComposedText gain = AsIs(FormatString(u"%.2f", m_dGain));
  const CComposedText runs =
      range
          ? TableText(u"%s %ls, %s %d, %s %d and %s %d", GainFieldName(m_nType), gain, field(u"Offset", 1107),
                      m_nOffset, field(u"Minimum", 1104), m_nRangeMin, field(u"Maximum", 1105), m_nRangeMax)
          : TableText(u"%s %ls and %s %d", GainFieldName(m_nType), gain, field(u"Offset", 1107), m_nOffset);
  const CComposedText pt100 = FieldCaption(page == PageFamily::kRamp ? u"PT100" : u"PT100/PT1000", -1);
  for (int unit = 0; unit <= 1; ++unit)
    for (int resolution = 0; resolution <= 1; ++resolution) {
      if (!shows(Pt100Range(unit, resolution))) continue;
      const auto named = [&field](int u, int r) {
        return TableText(u"%s, %s", u == 1 ? field(u"Farenheit", 1088) : field(u"Celsius", 1087),
                         r == 0 ? field(u"x 1", 1089) : field(u"x 0.1", 1090));
      };
      // Built before the two options are overwritten, because its last words name the old pair.
      said->push_back(TableText(
          u"%s: the device runs %s, the scaling the sensor \"%s\" shows in %s; the "
          u"file named %s.",
          FitBlockName(*this), runs, pt100, named(unit, resolution), named(m_nOption1, m_nOption2)));
      m_nOption1 = unit;
      m_nOption2 = resolution;
      return;
    }
  // No unit and resolution show them: the page that shows the scaling as it stands.
  said->push_back(
      TableText(u"%s: the device runs %s, which the sensor \"%s\" shows in no unit and "
                u"resolution; its sensor is \"%s\" now, whose page shows them.",
                FitBlockName(*this), runs, pt100, field(u"No sensor", -1)));
  m_nSensor = SENSOR_NONE;
}

void CBlockAnalog::StartSimulation(const SimEvent& ev) {
  // A scaling function without its input shows its offset.
  auto links = [&](int pin) { return FindLinkedBlock(ev.view, m_nSource[pin]) != nullptr; };
  const int t = m_nType;
  bool shown = false;
  // The pin that must be linked depends on the type: pin 0 for 804, 805 and 807, pin 1 for 806,
  // both for 803. The offset is what Scale makes of an input of 0; for 803 both sides get it, so
  // their difference is 0.
  if (((t == 804 || t == 805 || t == 807) && !links(0)) || (t == 806 && !links(1))) {
    m_nResult = m_nScaledX = m_nOffset;
    shown = true;
  } else if (t == 803 && (!links(0) || !links(1))) {
    m_nScaledX = m_nScaledY = m_nOffset;
    m_nResult = 0;
    shown = true;
  }
  if (shown && ev.view) ev.view->ShowCurrentParameterValue(this);
}
