/*
 * Edits the whole-number coefficients of a quadratic equation, the direction of its root and a
 * decimal amplification. LoadValues fills the members, DoDataExchange moves them to the controls
 * and back, and StoreValues hands them on. While the user types, kUpdate notifications only tidy
 * the text, because a half-typed entry such as "-" has to be tolerated; the binding checks,
 * including the one that A is not 0, run when the page saves. The amplification has its own parser
 * and formatter, as the shared exchange steps handle only texts and integers.
 */
#include "pages/quad_page.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/composed_text.h"
#include "platform/string_table.h"

namespace {

// The whole trimmed text must be a number: strtod has to stop exactly at its end, so "1.5x" is
// refused, and so are "inf" and an overflowing "1e999". On failure *out is not written.
bool ParseAmp(const CString& text, double* out) {
  CString trimmed = text;
  const std::string s = trimmed.Trim().ToUtf8();
  if (s.empty() || s == "-" || s == "." || s == "-.") return false;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

}  // namespace

// Formats to two decimals and then trims: 12.5 goes from "12.50" to "12.5", and 3 from "3.00"
// through "3." to "3". The point stops the loop, so the zeros of "100.00" before it survive.
CString CQUAD::FormatAmp(double value) {
  CString text = FormatString(u"%.2f", value);
  while (text.GetLength() > 0 && text[text.GetLength() - 1] == u'0') text = text.Left(text.GetLength() - 1);
  if (text.GetLength() > 0 && text[text.GetLength() - 1] == u'.') text = text.Left(text.GetLength() - 1);
  // A small negative value such as -0.001 rounds to "-0.00" and would otherwise show as "-0".
  if (text == u"-0") text = u"0";
  return text;
}

CString CQUAD::FilterAmp(const CString& text) {
  // Five whole digits are needed for 10000 but also let 99999 through, so the limit is applied
  // separately in OnAmpUpdate and on saving.
  return KeepHundredthsText(text, 5);
}

CQUAD::CQUAD() {
  m_strTitle = Describe().caption;
  // Starts at a value that saving accepts, since A = 0 is refused.
  m_nCoefA = 1;
}

const PageDesc& CQUAD::Describe() const {
  using K = ControlKind;
  constexpr UINT num = kStyleRight;
  static const PageDesc desc = [] {
    PageDesc d{
        kTemplate,
        u"Parameter",
        CSize(260, 176),
        {
            {kIdBlockNameLabel, K::kStatic, u"Block name", CRect(7, 9, 58, 19), kStyleRight},
            {kIdBlockName, K::kEdit, u"", CRect(62, 7, 140, 20)},
            {kIdProtection, K::kCheck, u"Protection Active", CRect(160, 8, 253, 19)},
            {1303, K::kStatic, u"y=Ax\u00b2 + Bx + C", CRect(7, 28, 253, 37)},
            {1304, K::kStatic, u"x = ( -B + sqrt(B\u00b2 -4A(C-y)) ) / 2A  ( while dir = 0 )",
             CRect(7, 39, 253, 48)},
            {1305, K::kStatic, u"x = ( -B - sqrt(B\u00b2 -4A(C-y)) ) / 2A  ( while dir = 1 )",
             CRect(7, 50, 253, 59)},
            {1306, K::kStatic, u"R = 1  -->  Output = 0", CRect(7, 61, 253, 70)},
            {1307, K::kStatic, u"R = 0  -->  Output = x * Amp     ( -32767 ~ 32767 )", CRect(7, 72, 253, 81)},
            {2001, K::kStatic, u"A", CRect(7, 92, 20, 102)},
            {kIdA, K::kEdit, u"", CRect(22, 90, 70, 102), num},
            {kIdASpin, K::kSpin, u"", CRect(70, 90, 80, 102), 0, {}, kIdA},
            {2002, K::kStatic, u"B", CRect(90, 92, 102, 102)},
            {kIdB, K::kEdit, u"", CRect(104, 90, 152, 102), num},
            {kIdBSpin, K::kSpin, u"", CRect(152, 90, 162, 102), 0, {}, kIdB},
            {2003, K::kStatic, u"C", CRect(172, 92, 184, 102)},
            {kIdC, K::kEdit, u"", CRect(186, 90, 234, 102), num},
            {kIdCSpin, K::kSpin, u"", CRect(234, 90, 244, 102), 0, {}, kIdC},
            {2004, K::kStatic, u"Dir", CRect(7, 112, 40, 122)},
            {kIdDirection, K::kCombo, u"", CRect(44, 110, 80, 150), 0, {u"0", u"1"}},
            {2005, K::kStatic, u"Amplification", CRect(90, 112, 150, 122)},
            {kIdAmp, K::kEdit, u"", CRect(152, 110, 210, 122), num},
            {kIdAmpSpin, K::kSpin, u"", CRect(210, 110, 220, 122), 0, {}, kIdAmp},
        }};
    // Relies on the amplification's spin being the last control in the list; an entry added after
    // it would receive the decimals instead.
    d.controls.back().decimals = 2;  // steps the amplification by 0.01
    return d;
  }();
  return desc;
}

void CQUAD::DoDataExchange(CDataExchange& dx) {
  DDX_Check(dx, kIdProtection, m_bProtection);
  DDX_Text(dx, kIdBlockName, m_strName);
  DDV_MaxChars(dx, m_strName, kBlockNameChars);
  DDX_CBIndex(dx, kIdDirection, m_nChoice);
  DDX_Text(dx, kIdB, m_nCoefB);
  DDV_MinMaxInt(dx, m_nCoefB, -kCoefLimit, kCoefLimit);
  DDX_Text(dx, kIdC, m_nCoefC);
  DDV_MinMaxInt(dx, m_nCoefC, -kCoefLimit, kCoefLimit);
  // Done by hand here because no DDX_ step runs for this edit; without it a failure would put the
  // focus into C's edit.
  dx.SetLastControl(kIdAmp);
  if (dx.IsSaving()) {
    // The member is set only after the text has parsed and lies within the limits, both ends
    // included.
    double amp = 0;
    if (!ParseAmp(dx.Host().GetText(kIdAmp), &amp) || amp < -kAmpLimit || amp > kAmpLimit)
      dx.Fail(AsIs(FormatString(LoadString(378).GetString(), -kAmpLimit, kAmpLimit)));
    m_dAmplification = amp;
  } else {
    dx.Host().SetText(kIdAmp, FormatAmp(m_dAmplification));
  }
  // The zero check below depends on A's edit being the last control named, so no other exchange
  // may come between them.
  DDX_Text(dx, kIdA, m_nCoefA);
  DDV_MinMaxInt(dx, m_nCoefA, -kCoefLimit, kCoefLimit);
  // The root divides by 2A.
  if (dx.IsSaving() && m_nCoefA == 0) dx.Fail(AsIs(LoadString(641)));
}

void CQUAD::OnInitDialog() {
  CBlockParamPage::OnInitDialog();
  ApplyNameRule();
  CControlHost& host = Host();
  for (int spin : {kIdASpin, kIdBSpin, kIdCSpin}) host.SetRange(spin, -kCoefLimit, kCoefLimit);
  for (int edit : {kIdA, kIdB, kIdC}) {
    // Six characters are just enough for "-32767".
    host.LimitText(edit, 6);
    AddRangeTip(edit, -kCoefLimit, kCoefLimit);
  }
  host.SetRange(kIdAmpSpin, static_cast<int>(-kAmpLimit), static_cast<int>(kAmpLimit));
  // Nine characters are just enough for "-10000.00".
  host.LimitText(kIdAmp, 9);
  AddRangeTip(kIdAmp, -kAmpLimit, kAmpLimit);
  if (Simulating()) CreateCurrentValueBox();
}

void CQUAD::OnAmpUpdate() {
  CControlHost& host = Host();
  // Only typing in this edit is corrected; text that arrives while the focus is elsewhere is left
  // as it is.
  if (host.GetFocus() != kIdAmp) return;
  const CString text = host.GetText(kIdAmp);
  const CString kept = FilterAmp(text);
  // The limits are looked at only when the filter had nothing to remove.
  if (kept != text) return host.SetText(kIdAmp, kept);
  double amp = 0;
  // An unfinished entry such as "-" or an empty edit is left for the user to complete.
  if (!ParseAmp(kept, &amp)) return;
  // "12345" becomes "10000", and the next line turns "-10000.5" into "-10000".
  if (amp > kAmpLimit) host.SetText(kIdAmp, FormatAmp(kAmpLimit));
  if (amp < -kAmpLimit) host.SetText(kIdAmp, FormatAmp(-kAmpLimit));
}

void CQUAD::OnCoefUpdate(int id) {
  // Digits and a leading minus only.
  CControlHost& host = Host();
  if (host.GetFocus() != id) return;
  const CString text = host.GetText(id);
  CString kept;
  // The minus counts only at the first place of the typed text: "--12" becomes "-12" and "1-2"
  // becomes "12". The range is not checked here, so "99999" stays until saving refuses it.
  for (int i = 0; i < text.GetLength(); ++i)
    if ((text[i] >= u'0' && text[i] <= u'9') || (text[i] == u'-' && i == 0)) kept += text[i];
  if (kept != text) host.SetText(id, kept);
}

// Notifications handled here return at once and do not reach the base class; the rest, such as
// those of the block name's edit, go on to it.
void CQUAD::OnNotify(int id, Notify code) {
  if (id == kIdAmp && code == Notify::kUpdate) return OnAmpUpdate();
  if ((id == kIdA || id == kIdB || id == kIdC) && code == Notify::kUpdate) return OnCoefUpdate(id);
  if ((id == kIdA || id == kIdB || id == kIdC || id == kIdAmp) && code == Notify::kChange)
    return OnValueChange(id);
  if ((id == kIdDirection && code == Notify::kSelChange) || (id == kIdProtection && code == Notify::kClicked))
    return OnValueChange(id);
  CBlockParamPage::OnNotify(id, code);
}

void CQUAD::LoadValues(const BlockPageValues& values) {
  CBlockParamPage::LoadValues(values);
  // Assigns the whole ChoiceValues part of the page in one step, so a member added to that struct
  // is carried along without a change here.
  static_cast<ChoiceValues&>(*this) = values.choice;
}

void CQUAD::StoreValues(BlockPageValues& values) const {
  CBlockParamPage::StoreValues(values);
  values.choice = *this;
}
