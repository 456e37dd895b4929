/*
 * Implements the parts that the block pages share. A page registers its reference slots, and each
 * slot's number indexes the inherited arrays m_bRef, m_pRef and m_nRefNumber, which hold whether a
 * block is used, which one, and its number. Filling the lists selects the current blocks,
 * notifications then change the arrays, and OnOK clears the slots that are switched off.
 */
#include "pages/block_param_page.h"

#include <algorithm>

#include "model/block_obj.h"
#include "model/doc_queries.h"
#include "model/zarad_doc.h"
#include "pages/ui_text.h"
#include "platform/cdc.h"
#include "platform/string_table.h"

void CBlockParamPage::AddReferenceSlot(const RefSlot& slot) {
  m_slots.push_back(slot);
}

// The pointer refers to an element of m_slots, so it must not be kept across a later
// AddReferenceSlot, which can move the elements.
const CBlockParamPage::RefSlot* CBlockParamPage::SlotOfButton(int id) const {
  for (const RefSlot& s : m_slots)
    if (s.button == id) return &s;
  return nullptr;
}

const CBlockParamPage::RefSlot* CBlockParamPage::SlotOfList(int id) const {
  for (const RefSlot& s : m_slots)
    if (s.list == id) return &s;
  return nullptr;
}

// A block that already has a name stays editable at the limit, so its name can still be changed or
// cleared. Without a document the count is 0 and the edit is enabled.
void CBlockParamPage::ApplyNameRule() {
  const int named = Document() ? Document()->CountNamedBlocks() : 0;
  Host().Enable(kIdBlockName, named < kMaxNamedBlocks || !m_strName.IsEmpty());
}

// The number is read from index 1, behind the leading letter. A negative result means no number
// was found and gives null, as does a missing document.
CBlockObj* CBlockParamPage::BlockOfEntry(const CString& entry) const {
  const int number = ReadDecimal(entry, 1, 6);
  return Document() && number >= 0 ? Document()->FindBlockByNumber(number + kFirstFunctionBlockNumber)
                                   : nullptr;
}

// If the slot's block is not in the list, the first entry is shown but m_pRef keeps its value. An
// empty list gets no selection.
void CBlockParamPage::SelectSlotBlock(const RefSlot& slot) {
  CControlHost& host = Host();
  int sel = 0;
  if (CBlockObj* block = m_pRef[slot.slot]) {
    for (int i = 0; i < host.GetCount(slot.list); ++i)
      if (BlockOfEntry(host.GetItemText(slot.list, i)) == block) {
        sel = i;
        break;
      }
  }
  host.SetCurSel(slot.list, host.GetCount(slot.list) > 0 ? sel : -1);
}

// The lists are emptied even without a document, so no old entries remain. Selecting must follow
// the filling, because SelectSlotBlock searches the entries.
void CBlockParamPage::FillReferenceCombos() {
  CControlHost& host = Host();
  for (const RefSlot& s : m_slots) host.ResetContent(s.list);
  if (Document()) {
    const std::vector<CString> entries = FillBlockCombo(*Document(), m_nBlockNumber);
    for (const RefSlot& s : m_slots)
      for (const CString& e : entries) host.AddString(s.list, e);
  }
  ApplyNameRule();
  for (const RefSlot& s : m_slots) SelectSlotBlock(s);
}

// Visibility follows m_pRef rather than m_bRef: a slot without a block shows its value controls.
void CBlockParamPage::ShowSlots() {
  CControlHost& host = Host();
  for (const RefSlot& s : m_slots) {
    host.Enable(s.button, m_bRefAllowed != 0);
    const bool block = m_pRef[s.slot] != nullptr;
    host.Show(s.list, block);
    for (int id : s.valueIds) host.Show(id, !block);
  }
}

void CBlockParamPage::SetTabOrder(const std::vector<int>& chain) {
  std::vector<int> order{kIdBlockName};
  order.insert(order.end(), chain.begin(), chain.end());
  order.push_back(kIdProtection);
  Host().SetTabOrder(order);
}

void CBlockParamPage::CreateCurrentValueBox(bool tallBox) {
  // A second call must not add the same control id again.
  if (m_bValueBox) return;
  m_bValueBox = true;
  const CSize size = Describe().size;
  // The box starts 20 pixels above the template's bottom and reaches 30 below
  // it (the tall one lies wholly below, 50 pixels); in dialog units of the
  // 8-point font that is about 12 and 18 (30) units.
  const CRect rect =
      tallBox ? CRect(0, size.cy, size.cx, size.cy + 30) : CRect(0, size.cy - 12, size.cx, size.cy + 18);
  Host().AddControl(
      {kIdValueBox, ControlKind::kGroup, UiText(kIdValueBox, u"Current Parameter Value"), rect, 0});
}

// Before the page is attached the text is only kept, ready for the first drawing.
void CBlockParamPage::ShowCurrentValue(const CString& text) {
  if (!m_bValueBox) return;
  m_strValueText = text;
  if (IsAttached()) Host().Repaint();
}

void CBlockParamPage::DrawCurrentValue(CDC* dc, const CRect& textRect, COLORREF bkColour) const {
  TEXTMETRIC tm;
  dc->GetTextMetrics(&tm);
  const int height = static_cast<int>(tm.tmHeight - tm.tmDescent);
  const int x = textRect.left + static_cast<int>(tm.tmAveCharWidth);
  // Centres the text height without the descent: for a rectangle from 0 to 20, a font height of 16
  // and a descent of 4, the text starts at 0 + (20 - 12) / 2 = 4.
  const int y = textRect.top + (textRect.bottom - height - textRect.top) / 2;
  dc->SetBkColor(bkColour);
  // ETO_OPAQUE fills the whole rectangle, which erases a longer previous value.
  dc->ExtTextOut(x, y, ETO_OPAQUE, &textRect, m_strValueText);
}

void CBlockParamPage::AddRangeTip(int id, int lower, int upper) {
  Host().SetTip(id, FormatString(LoadString(376).GetString(), lower, upper));
}

void CBlockParamPage::AddRangeTip(int id, double lower, double upper) {
  Host().SetTip(id, FormatString(LoadString(378).GetString(), lower, upper));
}

void CBlockParamPage::InitDecimals() {
  Host().SetRange(kIdDecimalsSpin, 0, 3);
  Host().LimitText(kIdDecimals, 1);
  UpdateDecimalsPreview();
  AddRangeTip(kIdDecimals, 0, 3);
}

// The number of decimals is the index into the table, so 2 shows "+123.45". Unreadable or
// out-of-range input clears the preview.
void CBlockParamPage::UpdateDecimalsPreview() {
  static const char16_t* const kPreview[] = {u"+12345", u"+1234.5", u"+123.45", u"+12.345"};
  bool ok = false;
  const int n = Host().GetInt(kIdDecimals, &ok);
  Host().SetText(kIdDecimalsPreview, ok && n >= 0 && n <= 3 ? CString(kPreview[n]) : CString());
}

void CBlockParamPage::OnValueChange(int id) {
  CControlHost& host = Host();
  if (id == kIdBlockName && host.GetFocus() == kIdBlockName) {
    CString text = host.GetText(kIdBlockName);
    bool changed = false;
    // Remove deletes every occurrence of the character, and the next one slides into position i,
    // so i advances only past characters that are kept.
    for (int i = 0; i < text.GetLength();) {
      if (text[i] >= 128) {
        text.Remove(text[i]);
        changed = true;
      } else {
        ++i;
      }
    }
    if (changed) host.SetText(kIdBlockName, text);
  }
  SetModified();
}

// Switching on adopts the entry the list currently shows, so the lists must have been filled
// before. Switching off drops block and number, and the value controls return.
void CBlockParamPage::OnReferenceToggle(const RefSlot& slot) {
  CControlHost& host = Host();
  const int k = slot.slot;
  m_bRef[k] = m_bRef[k] ? 0 : 1;
  if (m_bRef[k]) {
    for (int id : slot.valueIds) host.Show(id, false);
    host.Show(slot.list, true);
    m_pRef[k] = BlockOfEntry(host.GetText(slot.list));
  } else {
    m_nRefNumber[k] = -1;
    m_pRef[k] = nullptr;
    for (int id : slot.valueIds) host.Show(id, true);
    host.Show(slot.list, false);
  }
  SetModified();
}

void CBlockParamPage::OnReferenceBlockChange(const RefSlot& slot) {
  m_pRef[slot.slot] = BlockOfEntry(Host().GetText(slot.list));
  SetModified();
}

void CBlockParamPage::OnNotify(int id, Notify code) {
  if (id == kIdBlockName && code == Notify::kChange) return OnValueChange(id);
  // Every notification of the decimals edit ends here. An update caps the number, so 7 becomes 3,
  // and a change refreshes the preview.
  if (id == kIdDecimals) {
    if (code == Notify::kUpdate) {
      bool ok = false;
      if (Host().GetInt(kIdDecimals, &ok) > 3 && ok) Host().SetInt(kIdDecimals, 3);
    } else if (code == Notify::kChange) {
      UpdateDecimalsPreview();
      SetModified();
    }
    return;
  }
  if (code == Notify::kClicked) {
    if (const RefSlot* s = SlotOfButton(id)) return OnReferenceToggle(*s);
    if (id == kIdProtection || id == kIdRetentivity) return SetModified();
  }
  if (code == Notify::kSelChange)
    if (const RefSlot* s = SlotOfList(id)) return OnReferenceBlockChange(*s);
}

void CBlockParamPage::OnOK() {
  for (const RefSlot& s : m_slots)
    if (!m_bRef[s.slot]) {
      m_nRefNumber[s.slot] = -1;
      m_pRef[s.slot] = nullptr;
    }
}

// Copies only the shared part. A page with values of its own overrides this and calls it as well,
// as CAstroClock does.
void CBlockParamPage::LoadValues(const BlockPageValues& values) {
  static_cast<PatternValues&>(*this) = values.pattern;
}

void CBlockParamPage::StoreValues(BlockPageValues& values) const {
  values.pattern = *this;
}
