/*
 * Keeps the gain, offset and measurement range of an analog input in step while the user edits one
 * of them. The functions in namespace sensor calculate on plain Fields; CAnalogSensorPage reads
 * the edits into Fields, calls them and writes back what changed, with m_bWriting set so that
 * OnNotify ignores these writes. An edit holds the derived fields to their limits but records the
 * results before that in m_pending. On a sensor change or in OnOK, Settle uses this record to make
 * the other fields agree with the held ones. The index of the sensor combo doubles as the sensor
 * kind throughout.
 */
#include "pages/analog_sensor.h"

#include <algorithm>
#include <cmath>

#include "model/zarad_doc.h"
#include "platform/composed_text.h"
#include "platform/string_table.h"

namespace sensor {

namespace {

int Trunc(double x) {
  // Conversions to an integer truncate towards zero; far beyond the edits'
  // limits the value is held to the integer range.
  if (!(x == x)) return 0;
  // Casting a double outside the int range is undefined in C++, so the clamp has to come before
  // the cast.
  return static_cast<int>(std::clamp(x, -2.0e9, 2.0e9));
}

bool OutsideRange(int v) {
  return v < kRangeLower || v > kRangeUpper;
}
bool OutsideOffset(int v) {
  return v < kOffsetLower || v > kOffsetUpper;
}

// Kinds whose range spans 0..1000 of the input.
bool FullSpan(int kind) {
  return kind == SENSOR_0_10V || kind == SENSOR_0_20MA || kind == SENSOR_NONE;
}

}  // namespace

// Positive values round half up, while negative ones just lose their last digit, because r is then
// zero or below: 1235 gives 1240, -1235 gives -1230. HundredthsHalfAway treats both signs alike.
int RoundToTens(int v) {
  const int r = v % 10;
  return r >= 5 ? v + (10 - r) : v - r;
}

int RoundToInteger(double x) {
  // Rounds on the first decimal: 2.5 becomes 25, then 30, then 3, but -2.7 becomes -27, then -20,
  // then -2.
  return RoundToTens(Trunc(10 * x)) / 10;
}

// Gives a gain of two decimals and the digit that was rounded: 1.2375 gives 1237, so thousandths
// is 1240, gain 1.24 and rest 7. A rest other than 0 tells Settle that the range no longer fits
// the gain exactly.
RoundedGain RoundToGain(double x) {
  const int t = Trunc(1000 * x);
  RoundedGain g;
  g.thousandths = RoundToTens(t);
  g.gain = g.thousandths * 0.001;
  g.rest = t % 10;
  return g;
}

// Works on the gain before SetGain holds it, so the limits are tested here too. Inside them
// thousandths is a multiple of ten and the division loses nothing.
int HundredthsWithinLimits(const RoundedGain& g) {
  if (g.gain > kGainLimit) return 1000;
  if (g.gain < -kGainLimit) return -1000;
  return g.thousandths / 10;
}

// Rounds away from zero from the digit 5 on, for both signs: -1.2375 gives -1237, r is -7, a
// becomes -1240 and the result is -124.
int HundredthsHalfAway(double gain) {
  int a = Trunc(1000 * gain);
  const int r = a % 10;
  if (r >= 5)
    a += 10 - r;
  else if (r <= -5)
    a -= 10 + r;
  else
    a -= r;
  return a / 10;
}

void Fields::SetMin(int v) {
  min = std::clamp(v, kRangeLower, kRangeUpper);
}
void Fields::SetMax(int v) {
  max = std::clamp(v, kRangeLower, kRangeUpper);
}
void Fields::SetOffset(int v) {
  offset = std::clamp(v, kOffsetLower, kOffsetUpper);
}

// Inside the limits the gain is read back from its own text, so later calculations use the value
// the user sees; hundredths stays as it was and the caller has to set it. At a limit all three
// fields are set here.
void Fields::SetGain(double g) {
  if (g > kGainLimit) {
    gain = kGainLimit;
    gainText = FormatString(u"%d", static_cast<int>(kGainLimit));
    hundredths = 1000;
  } else if (g < gainLower) {
    gain = gainLower;
    gainText = FormatString(u"%d", static_cast<int>(gainLower));
    hundredths = static_cast<int>(gainLower * 100);
  } else {
    gainText = FormatDecimal(g, 4);
    double shown = 0;
    gain = ParseDecimal(gainText, &shown) ? shown : g;
  }
}

void Fields::SetGainFixed(double g) {
  SetGain(g);
  // The width of 5 pads a short number with a space in front, which ReadFields trims before
  // parsing. Outside the limits the text that SetGain chose for the limit stays.
  if (g <= kGainLimit && g >= gainLower) gainText = FormatString(u"%5.2f", g);
}

namespace {

// The range from gain and offset (the gain and offset edits).
void RangeFromGain(int kind, Fields& f, Pending& p) {
  // With gain 2 and offset 100 the maximum is 100 + 2000 = 2100. A full-span kind starts at the
  // offset, so its minimum is 100; 4 ... 20 mA covers only the upper 800 of the 1000 units, so its
  // minimum is 2100 - 1600 = 500.
  const double g = f.gain;
  const int of = f.offset;
  const int mx = RoundToInteger(of + 1000 * g);
  if (FullSpan(kind)) {
    f.SetMin(of);
    f.SetMax(mx);
    p.max = mx;
    p.min = of;
  } else {
    f.SetMax(mx);
    const int mn = Trunc(mx - 800 * g);
    f.SetMin(mn);
    p.max = mx;
    p.min = mn;
  }
  // p.max and p.min now hold the range before it was limited. A gain or offset left from an
  // earlier range edit must go, or Settle would overwrite the range just calculated.
  p.gain = 0;
  p.gainRest = 0;
  p.offset = 0;
}

// The gain (and for 4..20 mA the offset) from the range.
void GainFromRange(int kind, int offset, Fields& f, Pending& p) {
  // The reverse of RangeFromGain. For 4 ... 20 mA the factor is 1/800: a range of 500 to 2100
  // gives 1600 * 0.00125 = 2 and, below, the offset 2100 - 2000 = 100. The other kinds divide the
  // distance from offset to maximum by 1000.
  const RoundedGain r =
      RoundToGain(kind == SENSOR_4_20MA ? (f.max - f.min) * 0.00125 : (f.max - offset) * 0.001);
  f.SetGain(r.gain);
  p.gain = r.gain;
  p.gainRest = r.rest;
  p.max = p.min = 0;
  if (kind == SENSOR_4_20MA) {
    const int v = Trunc(f.max - 1000 * r.gain);
    p.offset = v;
    f.SetOffset(v);
  } else {
    p.offset = offset;
    f.SetOffset(offset);
  }
  // Has to follow SetGain, which leaves hundredths alone inside the limits.
  f.hundredths = HundredthsWithinLimits(r);
}

}  // namespace

bool GainEdited(int kind, Fields& f, Pending& p) {
  if (kind == SENSOR_PT100) return false;
  const double g = f.gain;
  RangeFromGain(kind, f, p);
  // The hidden hundredths follow the gain, so that the next step of the spin starts from the value
  // shown.
  f.hundredths = HundredthsHalfAway(g);
  return true;
}

bool OffsetEdited(int kind, Fields& f, Pending& p) {
  if (kind == SENSOR_PT100) return false;
  RangeFromGain(kind, f, p);
  return true;
}

bool RangeMinEdited(int kind, Fields& f, Pending& p) {
  if (kind != SENSOR_0_10V && kind != SENSOR_0_20MA && kind != SENSOR_4_20MA) return false;
  // For the full-span kinds the minimum is the offset, so f.min is passed as such; for 4 ... 20 mA
  // the argument is not used.
  GainFromRange(kind, f.min, f, p);
  return true;
}

bool RangeMaxEdited(int kind, Fields& f, Pending& p) {
  if (kind != SENSOR_0_10V && kind != SENSOR_0_20MA && kind != SENSOR_4_20MA) return false;
  GainFromRange(kind, f.offset, f, p);
  return true;
}

// Makes the fields agree again after a derived value was limited or rounded; p tells which side
// that was. Each block clears the part of p it has dealt with, so an edit is settled once. For a
// PT100 p is cleared and the fields stay.
void Settle(int kind, Fields& f, Pending& p, Members& m) {
  if (OutsideRange(p.max) || OutsideRange(p.min)) {
    if (kind != SENSOR_PT100) {
      const bool span = kind == SENSOR_4_20MA;
      // The range was cut at a limit, so the gain gives way and is recalculated from the range as
      // it stands now, for 4 ... 20 mA together with the offset.
      const double g = span ? (f.max - f.min) * 0.00125 : (f.max - f.offset) * 0.001;
      f.SetGain(g);
      m.gain = f.gain;
      f.hundredths = Trunc(1000 * g) / 10;
      m.hundredths = Trunc(100 * g);
      if (span) {
        f.SetOffset(Trunc(f.max - 1000 * g));
        m.offset = f.offset;
      }
    }
    p.max = p.min = 0;
  }
  // A gain held to its limits (on the ramp page 0 and above): the range follows it.
  if (p.gain > kGainLimit || p.gain < f.gainLower || p.gainRest != 0 || OutsideOffset(p.offset)) {
    // Here the gain or offset was limited or rounded, so the range gives way. With 0 ... 10 V,
    // offset 0 and a maximum of 1237 the gain became 1.24 with a rest, and the maximum now moves
    // to 1240.
    if (kind != SENSOR_PT100) {
      const double g = f.gain;
      f.hundredths = Trunc(1000 * g) / 10;
      m.hundredths = Trunc(100 * g);
      const int of = f.offset;
      // The minimum of these kinds equals the offset, so it has to move along when the offset was
      // cut.
      if (kind != SENSOR_4_20MA && OutsideOffset(p.offset)) {
        f.SetMin(of);
        m.rangeMin = f.min;
      }
      const int mx = RoundToInteger(of + 1000 * g);
      f.SetMax(mx);
      m.rangeMax = f.max;
      if (kind == SENSOR_4_20MA) {
        f.SetMin(Trunc(mx - 800 * g));
        m.rangeMin = f.min;
      }
    }
    p.gain = 0;
    p.gainRest = 0;
    p.offset = 0;
  }
}

// Keeps the range where it can and fits gain and offset to the span of the new kind. A pair
// without a branch, such as 0 ... 10 V to 0 ... 20 mA, leaves all fields as they are.
void ConvertKind(int oldKind, int newKind, Fields& f, Pending& p, Members& m, const Pt100Row& pt100) {
  const double g0 = f.gain;
  const int mx = f.max, mn = f.min, of = f.offset;
  const bool toFull = newKind == SENSOR_0_10V || newKind == SENSOR_0_20MA;
  const bool fromFull = oldKind == SENSOR_0_10V || oldKind == SENSOR_0_20MA;
  if (toFull && oldKind == SENSOR_4_20MA) {
    // The same range now spans 1000 units instead of 800, hence the factor 0.8: gain 2 with 500 to
    // 2100 becomes 1.6, and the offset becomes 2100 - 1600 = 500, the old minimum.
    const RoundedGain r = RoundToGain(g0 * 0.8);
    f.SetGain(r.gain);
    p.gainRest = r.rest;
    const int v = Trunc(mx - 1000 * r.gain);
    p.offset = v;
    f.SetMin(v);
    f.SetOffset(v);
    f.hundredths = r.thousandths / 10;
    Settle(newKind, f, p, m);
  } else if (toFull && oldKind == SENSOR_NONE) {
    // "No sensor" scales over the same 1000 units, so gain, offset and maximum stay valid.
    f.SetMin(of);
  } else if (newKind == SENSOR_4_20MA && fromFull) {
    // The way back: gain 1.6 with 500 to 2100 becomes 2, the minimum stays 2100 - 1600 = 500 and
    // the offset becomes 100. p.gain takes the gain before it is clamped, so that Settle refits
    // the range if it was too large.
    const RoundedGain r = RoundToGain(g0 * 1.25);
    f.SetMin(Trunc(mx - 800 * r.gain));
    f.SetOffset(Trunc(mx - 1000 * r.gain));
    p.gain = r.gain;
    p.max = 0;
    const double gc = std::clamp(r.gain, -kGainLimit, kGainLimit);
    f.hundredths = Trunc(1000 * gc) / 10;
    f.SetGain(gc);
    Settle(newKind, f, p, m);
  } else if (newKind == SENSOR_4_20MA && oldKind == SENSOR_PT100) {
    // Here the minimum is the fixed point, lying 200 units above the offset: minimum 0 and gain
    // 0.8 give gain 1, offset -200 and maximum 800.
    const RoundedGain r = RoundToGain(std::clamp(g0 * 1.25, -kGainLimit, kGainLimit));
    f.SetGain(r.gain);
    f.SetOffset(Trunc(mn - 200 * r.gain));
    f.SetMax(Trunc(mn + 800 * r.gain));
    f.hundredths = r.thousandths / 10;
  } else if (newKind == SENSOR_4_20MA && oldKind == SENSOR_NONE) {
    f.SetMin(Trunc(mx - 800 * g0));
  } else if (newKind == SENSOR_PT100) {
    // The table row replaces all the fields, whatever the old kind was; ApplyPt100Range relies on
    // this by passing PT100 as both kinds.
    f.SetMin(pt100.min);
    f.SetMax(pt100.max);
    f.SetGain(pt100.gain);
    f.hundredths = pt100.hundredths;
    f.SetOffset(pt100.offset);
  }
}

}  // namespace sensor

// ---- CAnalogSensorPage ---------------------------------------------------------------

namespace {

// The twelve range and parameter controls that a PT100 disables.
constexpr int kScalingControls[] = {1104, 1092, 1094, 1105, 1093, 1095, 1106, 1021, 1022, 1107, 1039, 1040};
// The unit and resolution controls that only a PT100 shows.
constexpr int kPt100Controls[] = {1085, 1087, 1088, 1086, 1089, 1090};
// The "No sensor" layout: each parameter control takes the place of a range control.
constexpr int kLayoutPairs[][2] = {{1084, 1083}, {1106, 1104}, {1021, 1092}, {1022, 1094},
                                   {1107, 1105}, {1039, 1093}, {1040, 1095}};

}  // namespace

CAnalogSensorPage::CAnalogSensorPage(bool rampGain) : m_bRampGain(rampGain) {
  // 1 stands for the x 0.1 button, as in OnNotify.
  m_nResolution = 1;
}

void CAnalogSensorPage::AddSensorSection(std::vector<ControlDesc>& c, int top, bool rampGain) {
  using K = ControlKind;
  const int y = top;
  c.push_back({kIdSensorLabel, K::kStatic, u"Sensor", CRect(7, y + 2, 40, y + 11)});
  // The entries must keep the order of the SENSOR_ values, because the selected index is compared
  // with them directly.
  c.push_back(
      {kIdSensor,
       K::kCombo,
       u"",
       CRect(42, y, 130, y + 70),
       0,
       {u"0 ... 10 V", u"0 ... 20 mA", u"4 ... 20 mA", rampGain ? u"PT100" : u"PT100/PT1000", u"No sensor"}});
  c.push_back({kIdRangeGroup, K::kGroup, u"Measurement Range", CRect(7, y + 16, 130, y + 58)});
  c.push_back({kIdMinLabel, K::kStatic, u"Minimum", CRect(14, y + 29, 58, y + 38)});
  c.push_back({kIdMin, K::kEdit, u"", CRect(60, y + 27, 108, y + 39), kStyleRight});
  c.push_back({kIdMinSpin, K::kSpin, u"", CRect(108, y + 27, 118, y + 39), 0, {}, kIdMin});
  c.push_back({kIdMaxLabel, K::kStatic, u"Maximum", CRect(14, y + 43, 58, y + 52)});
  c.push_back({kIdMax, K::kEdit, u"", CRect(60, y + 41, 108, y + 53), kStyleRight});
  c.push_back({kIdMaxSpin, K::kSpin, u"", CRect(108, y + 41, 118, y + 53), 0, {}, kIdMax});
  c.push_back({kIdParamGroup, K::kGroup, u"Parameter", CRect(137, y + 16, 263, y + 58)});
  c.push_back({kIdGainLabel, K::kStatic, u"Gain", CRect(144, y + 29, 188, y + 38)});
  c.push_back({kIdGain, K::kEdit, u"", CRect(190, y + 27, 238, y + 39), kStyleRight});
  // A hidden whole-number edit serves as the buddy of the gain's spin, so one step of the spin is
  // 0.01 of gain.
  c.push_back(
      {kIdHundredths, K::kEdit, u"", CRect(190, y + 27, 200, y + 39), kStyleHidden | kStyleNoTabStop});
  c.push_back({kIdGainSpin, K::kSpin, u"", CRect(238, y + 27, 248, y + 39), 0, {}, kIdHundredths});
  c.push_back({kIdOffsetLabel, K::kStatic, u"Offset", CRect(144, y + 43, 188, y + 52)});
  c.push_back({kIdOffset, K::kEdit, u"", CRect(190, y + 41, 238, y + 53), kStyleRight});
  c.push_back({kIdOffsetSpin, K::kSpin, u"", CRect(238, y + 41, 248, y + 53), 0, {}, kIdOffset});
  c.push_back({kIdUnitGroup, K::kGroup, u"Unit", CRect(7, y + 62, 130, y + 86)});
  c.push_back({kIdCelsius, K::kRadio, u"Celsius", CRect(14, y + 72, 66, y + 82), kStyleGroup});
  c.push_back({kIdFahrenheit, K::kRadio, u"Farenheit", CRect(70, y + 72, 126, y + 82)});
  c.push_back({kIdResolutionGroup, K::kGroup, u"Resolution", CRect(137, y + 62, 263, y + 86)});
  c.push_back({kIdResolution1, K::kRadio, u"x 1", CRect(144, y + 72, 196, y + 82), kStyleGroup});
  c.push_back({kIdResolution01, K::kRadio, u"x 0.1", CRect(200, y + 72, 256, y + 82)});
}

void CAnalogSensorPage::AddDecimalsGroup(std::vector<ControlDesc>& c, int left, int top) {
  using K = ControlKind;
  c.push_back({kIdDecimalsLabel, K::kStatic, u"Decimals in the Message text",
               CRect(left, top + 2, left + 110, top + 11)});
  c.push_back(
      {kIdDecimals, K::kEdit, u"", CRect(left + 112, top, left + 128, top + 12), kStyleNumber | kStyleRight});
  c.push_back(
      {kIdDecimalsSpin, K::kSpin, u"", CRect(left + 128, top, left + 138, top + 12), 0, {}, kIdDecimals});
  c.push_back({kIdDecimalsPreview, K::kEdit, u"", CRect(left + 142, top, left + 196, top + 12),
               kStyleReadOnly | kStyleRight | kStyleNoTabStop});
}

int CAnalogSensorPage::Series() const {
  return Document() ? Document()->GetModelFamily() : 0;
}

// A gain text that cannot be parsed counts as 0. gainText keeps the text untrimmed, because
// WriteFields compares with what the edit really shows.
sensor::Fields CAnalogSensorPage::ReadFields() const {
  const CControlHost& host = Host();
  sensor::Fields f;
  f.gainLower = m_bRampGain ? 0.0 : -sensor::kGainLimit;
  f.min = host.GetInt(kIdMin);
  f.max = host.GetInt(kIdMax);
  f.offset = host.GetInt(kIdOffset);
  f.hundredths = host.GetInt(kIdHundredths);
  f.gainText = host.GetText(kIdGain);
  CString text = f.gainText;
  double g = 0;
  f.gain = ParseDecimal(text.Trim(), &g) ? g : 0.0;
  return f;
}

// Writes just the fields that differ, so the text the user is typing is not replaced without need.
// The old value of m_bWriting is restored rather than cleared, because InitSensorSection gets here
// with the flag already set.
void CAnalogSensorPage::WriteFields(const sensor::Fields& before, const sensor::Fields& after) {
  CControlHost& host = Host();
  const bool writing = m_bWriting;
  m_bWriting = true;
  if (after.min != before.min) host.SetInt(kIdMin, after.min);
  if (after.max != before.max) host.SetInt(kIdMax, after.max);
  if (after.offset != before.offset) host.SetInt(kIdOffset, after.offset);
  if (after.gainText != before.gainText) host.SetText(kIdGain, after.gainText);
  if (after.hundredths != before.hundredths) host.SetInt(kIdHundredths, after.hundredths);
  m_bWriting = writing;
}

sensor::Members CAnalogSensorPage::MembersNow() const {
  // The values go in by position, so their order must match the fields of sensor::Members.
  return {m_nRangeMin, m_nRangeMax, m_nOffset, m_nGainHundredths, m_dGain};
}

void CAnalogSensorPage::TakeMembers(const sensor::Members& m) {
  m_nRangeMin = m.rangeMin;
  m_nRangeMax = m.rangeMax;
  m_nOffset = m.offset;
  m_nGainHundredths = m.hundredths;
  m_dGain = m.gain;
}

void CAnalogSensorPage::ExchangeSensor(CDataExchange& dx) {
  DDX_CBIndex(dx, kIdSensor, m_nSensor);
  DDX_Text(dx, kIdMin, m_nRangeMin);
  DDX_Text(dx, kIdMax, m_nRangeMax);
  DDX_Text(dx, kIdHundredths, m_nGainHundredths);
  DDV_MinMaxInt(dx, m_nGainHundredths, -1000, 1000);
  ExchangeGain(dx);
}

void CAnalogSensorPage::ExchangeGain(CDataExchange& dx) {
  // Names the gain as the current control before the parsing below can fail.
  dx.SetLastControl(kIdGain);
  CControlHost& host = dx.Host();
  if (dx.IsSaving()) {
    CString text = host.GetText(kIdGain);
    double g = 0;
    if (!ParseDecimal(text.Trim(), &g)) dx.Fail(AsIs(LoadString(61713)));
    m_dGain = g;
  } else {
    host.SetText(kIdGain, FormatDecimal(m_dGain, 4));
  }
}

// Switches the scaling controls between enabled and disabled only; whether the range controls are
// visible is up to UpdateSensorLayout.
void CAnalogSensorPage::ShowPt100State(bool pt100) {
  CControlHost& host = Host();
  for (int id : kScalingControls) host.Enable(id, !pt100);
  for (int id : kPt100Controls) host.Show(id, pt100);
}

void CAnalogSensorPage::InitSensorSection(bool hundredthsFromThousandths) {
  CControlHost& host = Host();
  m_pending = {};
  host.SetRange(kIdMinSpin, sensor::kRangeLower, sensor::kRangeUpper);
  host.SetRange(kIdMaxSpin, sensor::kRangeLower, sensor::kRangeUpper);
  host.SetRange(kIdGainSpin, -1000, 1000);
  host.SetRange(kIdOffsetSpin, sensor::kOffsetLower, sensor::kOffsetUpper);
  // Filling the edits must not count as user input, which would start a recalculation.
  m_bWriting = true;
  // The two ways can differ by one: 1.15 has no exact binary form, so 100 times it is just under
  // 115 and truncates to 114, while 1000 times it rounds to 1150 and gives 115.
  const double scaled = hundredthsFromThousandths ? 1000 * m_dGain : 100 * m_dGain;
  const int h = static_cast<int>(std::clamp(scaled, -2.0e9, 2.0e9));
  host.SetInt(kIdHundredths, hundredthsFromThousandths ? h / 10 : h);
  if (m_nSensor == SENSOR_PT100) {
    ShowPt100State(true);
    ApplyPt100Range();
  } else {
    ShowPt100State(false);
    host.SetText(kIdGain, FormatString(u"%5.2f", m_dGain));
  }
  m_bWriting = false;
  for (int id : {kIdMin, kIdMax, kIdOffset}) host.LimitText(id, 6);
  // "10.00" needs five characters; the sixth is for the minus sign, which the ramp page does not
  // accept.
  host.LimitText(kIdGain, m_bRampGain ? 5 : 6);
}

void CAnalogSensorPage::FinishSensorSection() {
  AddRangeTip(kIdMin, sensor::kRangeLower, sensor::kRangeUpper);
  AddRangeTip(kIdMax, sensor::kRangeLower, sensor::kRangeUpper);
  AddRangeTip(kIdOffset, sensor::kOffsetLower, sensor::kOffsetUpper);
  UpdateSensorLayout();
}

void CAnalogSensorPage::UpdateSensorLayout() {
  CControlHost& host = Host();
  const PageDesc& desc = Describe();
  const bool none = host.GetCurSel(kIdSensor) == SENSOR_NONE;
  for (const auto& pair : kLayoutPairs) {
    host.Show(pair[1], !none);
    // The target comes from the page description, not from the current position, so repeated calls
    // do not shift a control and leaving "No sensor" puts each one back in its own place.
    const ControlDesc* place = desc.Find(none ? pair[1] : pair[0]);
    if (place) host.MoveControl(pair[0], place->rect);
  }
  if (none) {
    host.SetTip(kIdMin, CString());
    host.SetTip(kIdMax, CString());
  } else {
    AddRangeTip(kIdMin, sensor::kRangeLower, sensor::kRangeUpper);
    AddRangeTip(kIdMax, sensor::kRangeLower, sensor::kRangeUpper);
  }
  AddRangeTip(kIdOffset, sensor::kOffsetLower, sensor::kOffsetUpper);
  AddRangeTip(kIdGain, m_bRampGain ? 0.0 : -sensor::kGainLimit, sensor::kGainLimit);
}

// Reloads the edits from the table row for the current unit and resolution. The members are not
// taken back, since the PT100 branch of ConvertKind changes neither them nor the pending values.
void CAnalogSensorPage::ApplyPt100Range() {
  const sensor::Fields before = ReadFields();
  sensor::Fields after = before;
  sensor::Members m = MembersNow();
  sensor::Pending unused;
  sensor::ConvertKind(SENSOR_PT100, SENSOR_PT100, after, unused, m,
                      sensor::Pt100Range(m_nUnit, m_nResolution));
  WriteFields(before, after);
}

// Settles what earlier edits left in m_pending, in the edits and in the members alike. Without a
// window there are no edits to read, hence the first test.
void CAnalogSensorPage::UpdateSensorScaling() {
  if (!IsAttached()) return;
  const sensor::Fields before = ReadFields();
  sensor::Fields after = before;
  sensor::Members m = MembersNow();
  sensor::Settle(Host().GetCurSel(kIdSensor), after, m_pending, m);
  WriteFields(before, after);
  TakeMembers(m);
}

void CAnalogSensorPage::OnSensorChange() {
  CControlHost& host = Host();
  const int oldKind = m_nSensor;
  const int newKind = host.GetCurSel(kIdSensor);
  // Until this line m_nSensor still holds the previous kind, which the conversion below needs.
  m_nSensor = newKind;
  if (newKind == oldKind) return;
  ShowPt100State(newKind == SENSOR_PT100);
  if (newKind == SENSOR_PT100) ApplyPt100Range();
  UpdateSensorLayout();
  // Has to come before ConvertKind, which records new pending values and may settle them itself;
  // leftovers of an earlier edit would mix with them. Settle reads the combo and so already works
  // by the new kind.
  if (oldKind < SENSOR_NONE) UpdateSensorScaling();
  const sensor::Fields before = ReadFields();
  sensor::Fields after = before;
  sensor::Members m = MembersNow();
  sensor::ConvertKind(oldKind, newKind, after, m_pending, m, sensor::Pt100Range(m_nUnit, m_nResolution));
  WriteFields(before, after);
  TakeMembers(m);
  SetModified();
}

// Acts only on the edit that has the focus, so values written by the page pass unfiltered. With
// five digits "12-345678" becomes "12345": the minus counts only as the first character kept.
void CAnalogSensorPage::FilterInteger(int id, int digits, bool allowMinus) {
  CControlHost& host = Host();
  if (host.GetFocus() != id) return;
  const CString text = host.GetText(id);
  CString kept;
  int count = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char16_t ch = text[i];
    if (ch == u'-' && allowMinus && kept.IsEmpty())
      kept += ch;
    else if (ch >= u'0' && ch <= u'9' && count++ < digits)
      kept += ch;
  }
  if (kept != text) host.SetText(id, kept);
}

void CAnalogSensorPage::ClampInteger(int id, int lower, int upper) {
  CControlHost& host = Host();
  bool ok = false;
  const int v = host.GetInt(id, &ok);
  // Text that cannot be read as a number is left alone, so the user can go on typing.
  if (!ok) return;
  if (v > upper) host.SetInt(id, upper);
  if (v < lower) host.SetInt(id, lower);
}

// An edit passes two stages: kUpdate filters and limits the text itself, kChange then derives the
// other fields from it. Codes not handled here go to the base class.
void CAnalogSensorPage::OnNotify(int id, Notify code) {
  CControlHost& host = Host();
  if (id == kIdSensor && code == Notify::kSelChange) return OnSensorChange();
  if (code == Notify::kClicked && (id == kIdCelsius || id == kIdFahrenheit)) {
    m_nUnit = id == kIdFahrenheit ? 1 : 0;
    ApplyPt100Range();
    return SetModified();
  }
  if (code == Notify::kClicked && (id == kIdResolution1 || id == kIdResolution01)) {
    m_nResolution = id == kIdResolution01 ? 1 : 0;
    ApplyPt100Range();
    return SetModified();
  }
  const bool section =
      id == kIdGain || id == kIdOffset || id == kIdMin || id == kIdMax || id == kIdHundredths;
  if (section && code == Notify::kUpdate) {
    if (m_bWriting) return;
    if (id == kIdGain) {
      // At most two whole digits and two decimals while typed; held to the gain's limits.
      if (host.GetFocus() == kIdGain) {
        const CString text = host.GetText(kIdGain);
        CString kept;
        int whole = 0, decimals = 0;
        bool point = false;
        for (int i = 0; i < text.GetLength(); ++i) {
          const char16_t ch = text[i];
          if (ch == u'-' && !m_bRampGain && kept.IsEmpty()) {
            kept += ch;
          } else if (ch == u'.' && !point) {
            point = true;
            kept += ch;
          } else if (ch >= u'0' && ch <= u'9') {
            // Surplus digits are dropped one by one, so "123.456" becomes "12.45".
            if (point ? decimals++ >= 2 : whole++ >= 2) continue;
            kept += ch;
          }
        }
        // The limits below are checked only on a pass that finds nothing to filter.
        if (kept != text) return host.SetText(kIdGain, kept);
      }
      const sensor::Fields before = ReadFields();
      if (before.gain > sensor::kGainLimit || before.gain < before.gainLower) {
        sensor::Fields after = before;
        after.SetGain(before.gain);
        m_bWriting = true;
        host.SetText(kIdGain, after.gainText);
        host.SetInt(kIdHundredths, after.hundredths);
        m_bWriting = false;
      }
      return;
    }
    if (id == kIdHundredths) return;
    FilterInteger(id, 5, true);
    if (id == kIdOffset) return ClampInteger(id, sensor::kOffsetLower, sensor::kOffsetUpper);
    return ClampInteger(id, sensor::kRangeLower, sensor::kRangeUpper);
  }
  if (section && code == Notify::kChange) {
    if (m_bWriting) return;
    // The focus shows which edit the user is working in. A change of any other edit is a result,
    // and calculating from it would overwrite the value being entered.
    const int focus = host.GetFocus();
    const int kind = host.GetCurSel(kIdSensor);
    const sensor::Fields before = ReadFields();
    sensor::Fields after = before;
    bool acted = false;
    if (id == kIdHundredths) {
      // The gain's spin steps the hidden hundredths; the gain shows them.
      if (focus != kIdHundredths) return;
      // 124 hundredths give a gain of 1.24, shown with two decimals.
      after.SetGainFixed(before.hundredths * 0.01);
      WriteFields(before, after);
      // Reading the edits again makes GainEdited start from the gain as shown and gives the second
      // WriteFields the right state to compare with.
      const sensor::Fields shown = ReadFields();
      after = shown;
      if (sensor::GainEdited(kind, after, m_pending)) WriteFields(shown, after);
      return SetModified();
    }
    if (id == kIdGain) {
      if (focus != kIdGain && focus != kIdHundredths) return;
      acted = sensor::GainEdited(kind, after, m_pending);
      // With a PT100 nothing is derived from the gain, but the page still counts as modified.
      if (!acted) return SetModified();
    } else if (id == kIdOffset) {
      if (focus != kIdOffset) return;
      acted = sensor::OffsetEdited(kind, after, m_pending);
    } else if (id == kIdMin) {
      if (focus != kIdMin) return;
      acted = sensor::RangeMinEdited(m_nSensor, after, m_pending);
    } else if (id == kIdMax) {
      if (focus != kIdMax) return;
      acted = sensor::RangeMaxEdited(kind, after, m_pending);
    }
    if (!acted) return;
    WriteFields(before, after);
    return SetModified();
  }
  CBlockParamPage::OnNotify(id, code);
}

void CAnalogSensorPage::OnOK() {
  // A range or gain still pending has to reach the edits and members before the base class
  // finishes the page. "No sensor" shows no range to settle.
  if (m_nSensor < SENSOR_NONE) UpdateSensorScaling();
  CBlockParamPage::OnOK();
}

void CAnalogSensorPage::LoadValues(const BlockPageValues& values) {
  CBlockParamPage::LoadValues(values);
  // The page derives from AnalogValues, so this assigns that base part as a whole; a field added
  // there is loaded and stored without a change here.
  static_cast<AnalogValues&>(*this) = values.analog;
}

void CAnalogSensorPage::StoreValues(BlockPageValues& values) const {
  CBlockParamPage::StoreValues(values);
  values.analog = *this;
}
