/*
 * Runs a page's controls as records in a map, so that the user's actions can be played by calls.
 * User calls check the control's state, change its record and then notify the page through Send;
 * the page answers by calling back into the same records, often while the first call is still
 * running. Setters reach a record through At, which creates one for an unknown id, while getters
 * use Get and fall back to a neutral value. Of the page's own setters only SetText on an edit
 * notifies.
 */
#include "pages/memory_host.h"

#include <algorithm>

#include "pages/param_page.h"

CMemoryHost::CMemoryHost(const PageDesc& desc, CParamPage* page) : m_pPage(page), m_template(desc) {
  for (const ControlDesc& c : desc.controls) AddControl(c);
}

// Adding an id that already exists resets its text, visibility and enabled state but keeps its
// place in the tab order. Combo and list text starts empty because GetText derives it from the
// selection.
void CMemoryHost::AddControl(const ControlDesc& desc) {
  Control& c = m_controls[desc.id];
  c.desc = desc;
  c.text = desc.kind == ControlKind::kCombo || desc.kind == ControlKind::kList ? CString() : desc.caption;
  if (desc.kind != ControlKind::kTree) c.items = desc.items;  // a tree's items head its columns
  c.visible = (desc.style & kStyleHidden) == 0;
  c.enabled = (desc.style & kStyleDisabled) == 0;
  if (std::find(m_order.begin(), m_order.end(), desc.id) == m_order.end()) m_order.push_back(desc.id);
}

// Creates a default control for an unknown id, so a setter cannot fail. References stay valid
// while later controls are added, since std::map does not move its elements; callers rely on this
// when a notification adds controls.
CMemoryHost::Control& CMemoryHost::At(int id) {
  auto it = m_controls.find(id);
  if (it == m_controls.end()) {
    ControlDesc d;
    d.id = id;
    AddControl(d);
    it = m_controls.find(id);
  }
  return it->second;
}

const CMemoryHost::Control* CMemoryHost::Get(int id) const {
  auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : &it->second;
}

const ControlDesc* CMemoryHost::Desc(int id) const {
  const Control* c = Get(id);
  return c ? &c->desc : nullptr;
}

void CMemoryHost::Send(int id, Notify code) {
  if (m_pPage) m_pPage->OnNotify(id, code);
}

// A dropped character does not count towards the limit: a number edit limited to 3 turns "1a234"
// into "123". The limit is applied here, not in SetText, so text set by the page may be longer.
void CMemoryHost::Type(int id, const CString& text) {
  Control& c = At(id);
  m_nFocus = id;
  CString typed;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char16_t ch = text[i];
    if ((c.desc.style & kStyleNumber) && (ch < u'0' || ch > u'9')) continue;
    if (c.limit > 0 && typed.GetLength() >= c.limit) break;
    typed += ch;
  }
  SetText(id, typed);
}

void CMemoryHost::Spin(int id, int delta) {
  const Control& c = At(id);
  if (c.desc.kind != ControlKind::kSpin || !c.desc.buddy || !c.enabled || !c.visible) return;
  const int step = delta < 0 ? -1 : 1;
  // Goes one unit at a time, so -3 is three steps down. The buddy's text and the range are read
  // again on each pass, because the page may have corrected either while handling the previous
  // step.
  for (int n = 0; n != delta; n += step) {
    const Control& spin = At(id);
    const CString text = SpinStepText(spin.desc, GetText(spin.desc.buddy), spin.lower, spin.upper, step);
    m_nFocus = spin.desc.buddy;
    SetText(spin.desc.buddy, text);
  }
}

// The focus moves even when the control is disabled or hidden; the state change and the
// notification do not happen then.
void CMemoryHost::Click(int id) {
  Control& c = At(id);
  m_nFocus = id;
  if (!c.enabled || !c.visible) return;
  if (c.desc.kind == ControlKind::kCheck) {
    c.check = c.check ? 0 : 1;
  } else if (c.desc.kind == ControlKind::kRadio) {
    // Check it and clear the others of its group.
    for (int other : m_template.RadioGroupOf(id)) At(other).check = other == id ? 1 : 0;
  }
  Send(id, Notify::kClicked);
}

// An index out of range changes no selection and sends nothing. Choosing the entry that is already
// current still notifies.
void CMemoryHost::Choose(int id, int index) {
  Control& c = At(id);
  m_nFocus = id;
  if (!c.enabled || !c.visible || index < 0 || index >= static_cast<int>(c.items.size())) return;
  c.sel = index;
  c.selected = {index};
  Send(id, Notify::kSelChange);
}

// Rows out of range are dropped and the first remaining one, in the caller's order, becomes
// current. With five items, {4, 1, 9} leaves 4 and 1 selected with 4 current, and GetSelectedItems
// returns {1, 4}.
void CMemoryHost::SelectItems(int id, const std::vector<int>& rows) {
  Control& c = At(id);
  m_nFocus = id;
  if (!c.enabled || !c.visible) return;
  c.selected.clear();
  for (int r : rows)
    if (r >= 0 && r < static_cast<int>(c.items.size())) c.selected.push_back(r);
  if (c.selected.empty()) return;
  c.sel = c.selected.front();
  Send(id, Notify::kSelChange);
}

std::vector<int> CMemoryHost::GetSelectedItems(int id) const {
  const Control* c = Get(id);
  if (!c || c->sel < 0) return {};
  std::vector<int> rows = c->selected;
  // After SetCurSel the list of selected rows is empty, so the current row has to be added here.
  if (std::find(rows.begin(), rows.end(), c->sel) == rows.end()) rows.push_back(c->sel);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

// The selection change is sent first, so a page handling the double click already finds the new
// entry current.
void CMemoryHost::DoubleClick(int id, int index) {
  Choose(id, index);
  Send(id, Notify::kDblClick);
}

CString CMemoryHost::GetText(int id) const {
  const Control* c = Get(id);
  if (!c) return CString();
  if (c->desc.kind == ControlKind::kCombo || c->desc.kind == ControlKind::kList ||
      c->desc.kind == ControlKind::kTree)
    return c->sel >= 0 && c->sel < static_cast<int>(c->items.size()) ? c->items[static_cast<size_t>(c->sel)]
                                                                     : CString();
  return c->text;
}

// A page may call SetText again from its kUpdate handler. The inner call then sends both its
// notifications before the outer kChange goes out, and the page must stop writing once the text
// suits it, or the calls never end.
void CMemoryHost::SetText(int id, const CString& text) {
  Control& c = At(id);
  c.text = text;
  if (c.desc.kind == ControlKind::kEdit) {
    Send(id, Notify::kUpdate);
    Send(id, Notify::kChange);
  }
}

void CMemoryHost::LimitText(int id, int n) {
  At(id).limit = n;
}
int CMemoryHost::GetCheck(int id) const {
  const Control* c = Get(id);
  return c ? c->check : 0;
}
void CMemoryHost::SetCheck(int id, int check) {
  At(id).check = check;
}

// Drops the selection along with the items, without notifying; a caller that wants to keep the
// selection must read it first.
void CMemoryHost::ResetContent(int id) {
  Control& c = At(id);
  c.items.clear();
  c.parents.clear();
  c.sel = -1;
  c.selected.clear();
}

int CMemoryHost::AddString(int id, const CString& text) {
  Control& c = At(id);
  c.items.push_back(text);
  return static_cast<int>(c.items.size()) - 1;
}

int CMemoryHost::AddTreeItem(int id, const CString& text, int parent) {
  Control& c = At(id);
  c.items.push_back(text);
  // Pads the parents with -1 for items that came in through AddString, keeping both vectors
  // aligned by index.
  c.parents.resize(c.items.size() - 1, -1);
  // A parent must be an earlier item, which rules out cycles. The very first item is therefore at
  // the root whatever parent is passed.
  c.parents.push_back(parent >= 0 && parent < static_cast<int>(c.items.size()) - 1 ? parent : -1);
  return static_cast<int>(c.items.size()) - 1;
}

int CMemoryHost::TreeParent(int id, int index) const {
  const Control* c = Get(id);
  if (!c || index < 0 || index >= static_cast<int>(c->parents.size())) return -1;
  return c->parents[static_cast<size_t>(index)];
}

int CMemoryHost::GetCount(int id) const {
  const Control* c = Get(id);
  return c ? static_cast<int>(c->items.size()) : 0;
}

int CMemoryHost::GetCurSel(int id) const {
  const Control* c = Get(id);
  return c ? c->sel : -1;
}

// An index out of range clears the selection. The page is not notified, unlike with Choose.
void CMemoryHost::SetCurSel(int id, int index) {
  Control& c = At(id);
  c.sel = index >= 0 && index < static_cast<int>(c.items.size()) ? index : -1;
  c.selected.clear();
}

CString CMemoryHost::GetItemText(int id, int index) const {
  const Control* c = Get(id);
  if (!c || index < 0 || index >= static_cast<int>(c->items.size())) return CString();
  return c->items[static_cast<size_t>(index)];
}

void CMemoryHost::SetRange(int id, int lower, int upper) {
  Control& c = At(id);
  c.lower = lower;
  c.upper = upper;
}

void CMemoryHost::SetPictureState(int id, int state) {
  At(id).pictureState = state;
}

int CMemoryHost::GetPictureState(int id) const {
  const Control* c = Get(id);
  return c ? c->pictureState : -1;
}

void CMemoryHost::Enable(int id, bool enable) {
  At(id).enabled = enable;
}
bool CMemoryHost::IsEnabled(int id) const {
  const Control* c = Get(id);
  return c && c->enabled;
}
void CMemoryHost::Show(int id, bool show) {
  At(id).visible = show;
}
bool CMemoryHost::IsVisible(int id) const {
  const Control* c = Get(id);
  return c && c->visible;
}

void CMemoryHost::MoveControl(int id, const CRect& rect) {
  At(id).desc.rect = rect;
}

void CMemoryHost::SetTip(int id, const CString& text) {
  Control& c = At(id);
  c.tip = text;
  c.tipProvider = nullptr;
}

// The provider replaces a fixed tip and is called at each GetTip, so its text follows the page's
// current state. Whatever it captures must live as long as it is set.
void CMemoryHost::SetTipProvider(int id, std::function<CString()> provider) {
  Control& c = At(id);
  c.tip = CString();
  c.tipProvider = std::move(provider);
}

CString CMemoryHost::GetTip(int id) const {
  const Control* c = Get(id);
  if (!c) return CString();
  return c->tipProvider ? c->tipProvider() : c->tip;
}

// Unknown ids are skipped, and controls not named follow in their former order: with 1, 2, 3, 4 in
// place, {3, 9, 1} gives 3, 1, 2, 4.
void CMemoryHost::SetTabOrder(const std::vector<int>& ids) {
  std::vector<int> order;
  for (int id : ids)
    if (m_controls.count(id)) order.push_back(id);
  for (int id : m_order)
    if (std::find(order.begin(), order.end(), id) == order.end()) order.push_back(id);
  m_order = order;
}
