/*
 * Edits a 16-bit mask as hexadecimal text, as single bits in a dialog, or as a reference to
 * another block. The text is the common form: OnSetting hands it to CBitMaskDlg and puts the
 * dialog's result back in the edit, and OnMaskUpdate filters it and parses it into m_nMask. A
 * reference in slot 0 takes the place of the typed mask, and OnOK then clears the number.
 */
#include "pages/mask_page.h"

#include "model/block_obj.h"
#include "pages/page_dialog.h"
#include "platform/message_sink.h"

// ---- CBitMaskDlg -----------------------------------------------------------------

CBitMaskDlg::CBitMaskDlg() {
  m_strTitle = Describe().caption;
}

const PageDesc& CBitMaskDlg::Describe() const {
  using K = ControlKind;
  static const PageDesc desc = [] {
    PageDesc d{kTemplate, u"Dialog", CSize(130, 112), {}};
    for (int n = 0; n < kBits; ++n) {
      // Bits 0 to 7 fill the left column and 8 to 15 the right one; bit 9 lands at x 70, y 20.
      const int x = n < 8 ? 10 : 70, y = 8 + (n % 8) * 12;
      d.controls.push_back(
          {kIdFirstBit + n, K::kCheck, FormatString(u"Bit %d", n), CRect(x, y, x + 50, y + 10)});
    }
    return d;
  }();
  return desc;
}

void CBitMaskDlg::OnInitDialog() {
  CParamPage::OnInitDialog();
  // The caller must set m_strHex before the dialog runs. Empty text parses to 0 and leaves the
  // boxes unticked.
  const int mask = CMask::ParseMask(m_strHex);
  for (int n = 0; n < kBits; ++n) Host().SetCheck(kIdFirstBit + n, (mask >> n) & 1);
}

void CBitMaskDlg::OnOK() {
  unsigned word = 0;
  for (int n = 0; n < kBits; ++n)
    if (Host().GetCheck(kIdFirstBit + n)) word |= 1u << n;
  // The result is padded to four digits, so bits 0 and 5 give "0021". The caller reads it from
  // m_strHex after IDOK.
  m_strHex = FormatString(u"%04X", word);
}

// ---- CMask -----------------------------------------------------------------------

int CMask::ParseMask(const CString& text) {
  unsigned result = 0;
  const int n = text.GetLength();
  // The limit of 8 characters keeps the shift below the 32 bits of the result. Since 16 bits
  // remain in the end, just the last four characters count: "12345" gives 0x2345.
  for (int i = 0; i < n && i < 8; ++i) {
    const int ch = text[n - 1 - i];
    // "F" is 0x46, less 0x37 is 15. Lower case works as well, because "a" gives 0x2A and the mask
    // with 0xF below leaves 10.
    const int digit = ch >= u'0' && ch <= u'9' ? ch - u'0' : ch - 0x37;
    result |= static_cast<unsigned>(digit & 0xF) << (4 * i);
  }
  return static_cast<int>(result & 0xFFFF);
}

CString CMask::FilterMask(const CString& text) {
  CString kept;
  for (int i = 0; i < text.GetLength(); ++i) {
    char16_t ch = text[i];
    // Folding comes before the test, so lower-case digits are kept in upper case: "1a-f" becomes
    // "1AF".
    if (ch >= u'a' && ch <= u'f') ch = static_cast<char16_t>(ch - u'a' + u'A');
    if ((ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'F')) kept += ch;
  }
  return kept;
}

CMask::CMask() {
  m_strTitle = Describe().caption;
  m_strMask = u"0000";
  // The three controls named here are those whose area the reference list covers in the layout.
  AddReferenceSlot({0, kIdReference, kIdRefList, {kIdMask, kIdSetting, kIdHex}});
}

const PageDesc& CMask::Describe() const {
  using K = ControlKind;
  static const PageDesc desc = {
      kTemplate,
      u"Parameter",
      CSize(240, 80),
      {
          {kIdBlockNameLabel, K::kStatic, u"Block name", CRect(7, 9, 58, 19), kStyleRight},
          {kIdBlockName, K::kEdit, u"", CRect(62, 7, 140, 20)},
          {kIdGroup, K::kGroup, u"Mask", CRect(7, 26, 233, 52)},
          {kIdMask, K::kEdit, u"", CRect(14, 36, 50, 48), kStyleRight},
          {kIdSetting, K::kButton, u"Setting", CRect(54, 35, 100, 49)},
          {kIdHex, K::kStatic, u"(Hex)", CRect(104, 38, 130, 48)},
          {kIdRefList, K::kCombo, u"", CRect(14, 36, 140, 236), kStyleHidden},
          {kIdReference, K::kButton, u"Reference", CRect(176, 35, 228, 49)},
          {kIdProtection, K::kCheck, u"Protection Active", CRect(7, 60, 120, 72)},
      }};
  return desc;
}

void CMask::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, kIdBlockName, m_strName);
  DDV_MaxChars(dx, m_strName, kBlockNameChars);
  DDX_Text(dx, kIdMask, m_strMask);
  DDX_Check(dx, kIdProtection, m_bProtection);
}

void CMask::UpdateTabOrder() {
  // Mask edit and list are alternatives, so the chain names only the one in use; the reference
  // button is in both to allow switching back.
  SetTabOrder(m_pRef[0] ? std::vector<int>{kIdRefList, kIdReference}
                        : std::vector<int>{kIdMask, kIdSetting, kIdReference});
}

void CMask::OnInitDialog() {
  CBlockParamPage::OnInitDialog();
  ApplyNameRule();
  CControlHost& host = Host();
  // This type has no mask to edit, so its controls are hidden and the limits, padding and
  // reference lists are skipped.
  if (m_nType == kNotMask) {
    for (int id : {kIdGroup, kIdMask, kIdSetting, kIdHex, kIdReference, kIdRefList}) host.Show(id, false);
  } else {
    host.LimitText(kIdMask, 4);
    ShowSlots();
    // Pads a typed mask to four digits, "1F" to "001F". With a reference the edit is not in use
    // and is left alone.
    if (!m_pRef[0]) {
      CString text = host.GetText(kIdMask);
      while (text.GetLength() < 4) text = u"0" + text;
      host.SetText(kIdMask, text);
    }
    FillReferenceCombos();
    UpdateTabOrder();
    host.SetTip(kIdMask, u"Number(Hex) between 0x0000 and 0xFFFF");
  }
  if (Simulating()) CreateCurrentValueBox();
}

void CMask::OnMaskUpdate() {
  CControlHost& host = Host();
  const CString text = host.GetText(kIdMask);
  const CString kept = FilterMask(text);
  // Text with other characters is replaced by its filtered form and the method returns before
  // touching m_nMask. The mask is parsed only from text the filter leaves unchanged.
  if (kept != text) return host.SetText(kIdMask, kept);
  m_nMask = ParseMask(kept);
}

void CMask::OnSetting() {
  CBitMaskDlg dialog;
  dialog.m_strHex = Host().GetText(kIdMask);
  // Cancelling leaves the edit untouched. On OK only the text is set here, not m_nMask.
  if (RunPageDialog(dialog) == IDOK) Host().SetText(kIdMask, dialog.m_strHex);
}

void CMask::OnReferenceToggle(const RefSlot& slot) {
  CBlockParamPage::OnReferenceToggle(slot);
  // Runs after the base toggle, since the order depends on m_pRef[0].
  UpdateTabOrder();
}

void CMask::OnNotify(int id, Notify code) {
  // The two edit notifications have separate jobs: kUpdate filters and parses the text, kChange
  // reports a changed value.
  if (id == kIdMask && code == Notify::kUpdate) return OnMaskUpdate();
  if (id == kIdMask && code == Notify::kChange) return OnValueChange(id);
  if (id == kIdProtection && code == Notify::kClicked) return OnValueChange(id);
  if (id == kIdSetting && code == Notify::kClicked) return OnSetting();
  CBlockParamPage::OnNotify(id, code);
}

void CMask::OnOK() {
  // A referenced block supplies the mask, so the typed number is cleared and the block's number
  // recorded before the base handles OK.
  if (m_pRef[0]) {
    m_nMask = 0;
    m_nRefNumber[0] = m_pRef[0]->m_nNumber;
  }
  CBlockParamPage::OnOK();
}

void CMask::LoadValues(const BlockPageValues& values) {
  CBlockParamPage::LoadValues(values);
  // Copies only the MaskValues part; the base call above loads the rest.
  static_cast<MaskValues&>(*this) = values.mask;
}

void CMask::StoreValues(BlockPageValues& values) const {
  CBlockParamPage::StoreValues(values);
  values.mask = *this;
}
