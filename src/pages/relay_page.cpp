/*
 * Serves several block types with one template whose controls are shown or hidden by m_nType.
 * LoadValues must have delivered the type and values before OnInitDialog runs, since that is where
 * UpdateControls picks the visible controls and fills the register list. The list offers only
 * indexes that no other shift register of the document uses, so an entry's position is not its
 * index; saving therefore reads the entry's text. Blocks are only read here, and changes leave
 * through StoreValues.
 */
#include "pages/relay_page.h"

#include "model/block_codes.h"
#include "model/block_obj.h"
#include "model/zarad_doc.h"

namespace {

constexpr int kShiftRegisterType = 812;

std::vector<CString> Numbers(int count) {
  std::vector<CString> items;
  for (int i = 0; i < count; ++i) items.push_back(FormatString(u"%d", i));
  return items;
}

}  // namespace

CMiscRelay::CMiscRelay() {
  m_strTitle = Describe().caption;
}

// The register list starts with 0 to 3, but UpdateControls empties it and adds the free indexes
// whenever it shows that list.
const PageDesc& CMiscRelay::Describe() const {
  using K = ControlKind;
  // The shift register's labels lie where the priority radios lie: the two
  // never show together.
  static const PageDesc desc = {
      kTemplate,
      u"Parameter",
      CSize(230, 96),
      {
          {kIdBlockNameLabel, K::kStatic, u"Block name", CRect(7, 9, 58, 19), kStyleRight},
          {kIdBlockName, K::kEdit, u"", CRect(62, 7, 140, 20)},
          {kIdPriorityR, K::kRadio, u"Input R takes priority over S", CRect(12, 30, 200, 42), kStyleGroup},
          {kIdPriorityS, K::kRadio, u"Input S takes priority over R", CRect(12, 46, 200, 58)},
          {kIdRegisterLabel, K::kStatic, u"Shift register index", CRect(12, 32, 170, 42), kStyleHidden},
          {kIdRegister, K::kCombo, u"", CRect(176, 30, 216, 90), kStyleHidden, Numbers(kRegisters)},
          {kIdShiftBitLabel, K::kStatic, u"Shift register bit at the output connector",
           CRect(12, 48, 170, 58), kStyleHidden},
          {kIdShiftBit, K::kCombo, u"", CRect(176, 46, 216, 150), kStyleHidden, Numbers(16)},
          {kIdRetentivity, K::kCheck, u"Retentivity", CRect(12, 66, 120, 78)},
      }};
  return desc;
}

bool CMiscRelay::NewerSeries() const {
  // Without a document the answer is false, and the page then acts as for the older series: no
  // register list, and index 0 on saving.
  return Document() && Document()->GetModelFamily() >= 0x51;
}

std::vector<int> CMiscRelay::FreeRegisters(const CZaradDoc* doc, const CBlockObj* own) {
  // With no document nothing is marked and all four indexes are free. The edited block is skipped
  // so that its own index stays on offer. If other shift registers hold 0 and 2, the result is 1
  // and 3, in ascending order.
  bool used[kRegisters] = {};
  if (doc)
    for (const CBlockObj* b : doc->m_blocks)
      if (b->m_nType == kShiftRegisterType && b != own) {
        const int index = b->m_nParam24;  // the register index
        // The check keeps an index outside 0 to 3 from writing past the array; such a block takes
        // up no register.
        if (index >= 0 && index < kRegisters) used[index] = true;
      }
  std::vector<int> free;
  for (int i = 0; i < kRegisters; ++i)
    if (!used[i]) free.push_back(i);
  return free;
}

void CMiscRelay::UpdateControls() {
  CControlHost& host = Host();
  const int t = m_nType;
  const bool priority = t == kTypePR;
  const bool shift = t == kShiftRegisterType;
  const bool registers = shift && NewerSeries();
  const bool retentive = t == kTypeLR || t == kTypePR || t == kTypeShiftRegister || t == kTypeTDT;
  host.Show(kIdPriorityR, priority);
  host.Show(kIdPriorityS, priority);
  host.Show(kIdShiftBit, shift);
  host.Show(kIdShiftBitLabel, shift);
  host.Show(kIdRegister, registers);
  host.Show(kIdRegisterLabel, registers);
  host.Show(kIdRetentivity, retentive);
  // For the other cases the list stays as it is, since its controls are hidden.
  if (!registers) return;
  host.ResetContent(kIdRegister);
  int own = -1;
  for (int index : FreeRegisters(Document(), m_pBlock)) {
    const int entry = host.AddString(kIdRegister, FormatString(u"%d", index));
    if (m_pBlock && index == m_nShiftIndex) own = entry;
  }
  // If the free indexes are 1 and 3 and the block holds 3, the entry at position 1 is selected.
  // When the block's index is not on offer the first entry is taken, and when nothing is free the
  // selection is cleared.
  host.SetCurSel(kIdRegister, own >= 0 ? own : (host.GetCount(kIdRegister) > 0 ? 0 : -1));
  host.SetText(kIdRegisterLabel, UiText(kIdRegisterLabel, u"Shift register index"));
}

void CMiscRelay::DoDataExchange(CDataExchange& dx) {
  DDX_Check(dx, kIdRetentivity, m_bRetentive);
  DDX_Text(dx, kIdBlockName, m_strName);
  DDV_MaxChars(dx, m_strName, kBlockNameChars);
  // This list is complete, 0 to 15, so the position is the bit number and can be stored directly.
  DDX_CBIndex(dx, kIdShiftBit, m_nShiftBit);
  // The order of the ids fixes the meaning: 0 is priority for R, 1 priority for S. OnNotify uses
  // the same numbers.
  DDX_Radio(dx, {kIdPriorityR, kIdPriorityS}, m_nPriority);
  // The register is handled for saving only; UpdateControls makes the selection, so
  // UpdateData(false) alone does not refresh it.
  if (dx.IsSaving() && m_nType == kShiftRegisterType && !NewerSeries()) {
    // The older series' device has one shift register, which the page does not offer.
    m_nShiftIndex = 0;
  } else if (dx.IsSaving()) {
    // The register list may offer only some indexes: keep the index its
    // entry shows, not the entry's position.
    const int sel = dx.Host().GetCurSel(kIdRegister);
    // With nothing selected the member keeps its index. With entries "1" and "3", position 1
    // stores 3.
    if (sel >= 0) {
      int index = 0;
      if (ParseInt(dx.Host().GetItemText(kIdRegister, sel), &index)) m_nShiftIndex = index;
    }
  }
}

void CMiscRelay::OnInitDialog() {
  CBlockParamPage::OnInitDialog();
  UpdateControls();
  ApplyNameRule();
  const int t = m_nType;
  // The value box appears only during a simulation, and not for these four types.
  if (Simulating() && t != kTypeLR && t != kTypePR && t != kTypeODD && t != kTypeEVEN)
    CreateCurrentValueBox();
}

void CMiscRelay::OnNotify(int id, Notify code) {
  if (code == Notify::kClicked && (id == kIdPriorityR || id == kIdPriorityS)) {
    // The member follows the click at once instead of waiting for the next saving exchange.
    m_nPriority = id == kIdPriorityR ? 0 : 1;
    SetModified();
    return;
  }
  if (code == Notify::kSelChange && (id == kIdShiftBit || id == kIdRegister)) return OnValueChange(id);
  CBlockParamPage::OnNotify(id, code);
}

void CMiscRelay::LoadValues(const BlockPageValues& values) {
  CBlockParamPage::LoadValues(values);
  // Copies the whole RelayValues part at once, after the base class has taken the values it
  // handles.
  static_cast<RelayValues&>(*this) = values.relay;
}

void CMiscRelay::StoreValues(BlockPageValues& values) const {
  CBlockParamPage::StoreValues(values);
  values.relay = *this;
}
