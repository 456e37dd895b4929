/*
 * Carries values between a property page's members and its controls. UpdateData builds a
 * CDataExchange and hands it to the page's DoDataExchange, where DDX_ steps name their control and
 * then copy in the run's direction, and DDV_ steps check the member just copied. A refused value
 * leaves through Fail as an exception, which UpdateData turns into false. The order of the steps
 * matters, because a check blames whichever control was named last. The comment page at the end is
 * a small user of this scheme.
 */
#include "pages/param_page.h"

#include "model/diagram_limits.h"
#include "pages/page_values.h"
#include "platform/composed_text.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"

namespace {

// "%1" and "%2" of a framework message replaced by the texts.
CString FillPlaceholders(UINT id, const CString& one, const CString& two = CString()) {
  // "%1" is filled first, so a "%2" inside the first text would be filled as well; the callers
  // here pass plain numbers.
  CString text = LoadString(id);
  text.Replace(CString(u"%1"), one);
  text.Replace(CString(u"%2"), two);
  return text;
}

}  // namespace

void CDataExchange::Fail(const CComposedText& message) {
  GetMessageSink().Show(MakeMessage(message, MB_OK | MB_ICONEXCLAMATION));
  // Id 0 means that no step has named a control yet, so the focus stays where it is.
  if (m_nLastId) m_host.SetFocus(m_nLastId);
  throw DataExchangeFailure();
}

void DDX_Text(CDataExchange& dx, int id, CString& value) {
  dx.SetLastControl(id);
  if (dx.IsSaving())
    value = dx.Host().GetText(id);
  else
    dx.Host().SetText(id, value);
}

void DDX_Text(CDataExchange& dx, int id, int& value) {
  dx.SetLastControl(id);
  if (dx.IsSaving()) {
    // Parsing into a local leaves the member as it was when the text is refused.
    int parsed = 0;
    if (!ParseInt(dx.Host().GetText(id), &parsed)) dx.Fail(AsIs(LoadString(61712)));
    value = parsed;
  } else {
    dx.Host().SetInt(id, value);
  }
}

void DDX_Check(CDataExchange& dx, int id, int& value) {
  dx.SetLastControl(id);
  if (dx.IsSaving())
    value = dx.Host().GetCheck(id);
  else
    dx.Host().SetCheck(id, value);
}

void DDX_CBIndex(CDataExchange& dx, int id, int& value) {
  dx.SetLastControl(id);
  if (dx.IsSaving())
    value = dx.Host().GetCurSel(id);
  else
    dx.Host().SetCurSel(id, value);
}

void DDX_CBString(CDataExchange& dx, int id, CString& value) {
  dx.SetLastControl(id);
  CControlHost& host = dx.Host();
  if (dx.IsSaving()) {
    value = host.GetText(id);
    return;
  }
  // Searched from the top, so the first of several equal entries is selected.
  for (int i = 0; i < host.GetCount(id); ++i)
    if (host.GetItemText(id, i) == value) {
      host.SetCurSel(id, i);
      return;
    }
}

void DDX_Radio(CDataExchange& dx, std::initializer_list<int> ids, int& value) {
  if (ids.size() == 0) return;
  // The first button stands for the whole group if a later check fails.
  dx.SetLastControl(*ids.begin());
  int index = 0;
  if (dx.IsSaving()) {
    value = -1;
    for (int id : ids) {
      if (dx.Host().GetCheck(id)) {
        value = index;
        break;
      }
      ++index;
    }
  } else {
    // A value that matches no position, such as -1, unchecks every button; with three ids and
    // value 1 the checks written are 0, 1, 0.
    for (int id : ids) dx.Host().SetCheck(id, index++ == value ? 1 : 0);
  }
}

// Must follow the DDX_ step of the same control, since both the limit and a failure go to the last
// control named. A text of exactly count characters passes.
void DDV_MaxChars(CDataExchange& dx, const CString& value, int count) {
  if (!dx.IsSaving()) {
    dx.Host().LimitText(dx.LastControl(), count);
    return;
  }
  if (value.GetLength() > count) dx.Fail(AsIs(FillPlaceholders(61716, FormatString(u"%d", count))));
}

void DDV_MinMaxInt(CDataExchange& dx, int value, int lo, int hi) {
  // Both ends are allowed: with -32767 and 32767, the value -32768 is the first one refused below.
  if (!dx.IsSaving() || (value >= lo && value <= hi)) return;
  dx.Fail(AsIs(FillPlaceholders(61714, FormatString(u"%d", lo), FormatString(u"%d", hi))));
}

// ---- CParamPage -----------------------------------------------------------------

CParamPage::~CParamPage() = default;

void CParamPage::Attach(CControlHost* host, const CPageContext& context) {
  m_pHost = host;
  m_context = context;
}

void CParamPage::Initialise() {
  // Without a host the flag stays clear, so a call after Attach can still do the set-up.
  if (m_bInitialised || !m_pHost) return;
  // Set before OnInitDialog runs, so a nested call returns at once.
  m_bInitialised = true;
  OnInitDialog();
  // What the page wrote into its controls is no change of the user's.
  SetModified(false);
}

void CParamPage::OnInitDialog() {
  UpdateData(false);
}

bool CParamPage::UpdateData(bool save) {
  // An unattached page has no controls to read or fill, which counts as success and leaves the
  // members alone.
  if (!m_pHost) return true;
  CDataExchange dx(*m_pHost, save);
  try {
    // There is no rollback: when a step fails, members saved by earlier steps keep their new
    // values.
    DoDataExchange(dx);
  } catch (const DataExchangeFailure&) {
    return false;
  }
  return true;
}

void CParamPage::OnNotify(int, Notify) {}

// ---- CCommentPage ------------------------------------------------------------------

CCommentPage::CCommentPage() {
  // Inside the constructor this call reaches CCommentPage's own Describe, with m_bFontButton still
  // false.
  m_strTitle = Describe().caption;
}

const PageDesc& CCommentPage::Describe() const {
  static const PageDesc desc = {170,
                                u"Comment",
                                CSize(276, 145),
                                {{kIdText, ControlKind::kEdit, u"", CRect(7, 7, 269, 138), kStyleMultiLine}}};
  // A diagram comment's page leaves room under the text for "Font...".
  static const PageDesc withFont = {
      170,
      u"Comment",
      CSize(276, 145),
      {{kIdText, ControlKind::kEdit, u"", CRect(7, 7, 269, 116), kStyleMultiLine},
       {kIdFont, ControlKind::kButton, u"Font...", CRect(7, 122, 57, 138)}}};
  // The flag is read at each call, so it has to be set before the template is used to build the
  // page.
  return m_bFontButton ? withFont : desc;
}

void CCommentPage::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, kIdText, m_strComment);
  DDV_MaxChars(dx, m_strComment, kMaxCommentChars);
}

void CCommentPage::OnNotify(int id, Notify code) {
  if (id == kIdText && code == Notify::kChange) SetModified();
  if (id == kIdFont && code == Notify::kClicked && m_chooseFont) {
    // The chooser works on copies, so a cancelled choice leaves the working font and colour
    // untouched. Without a chooser the click does nothing.
    LOGFONT font = m_lfWorking;
    COLORREF colour = m_crWorking;
    if (m_chooseFont(&font, &colour)) {
      m_lfWorking = font;
      m_crWorking = colour;
      SetModified();
    }
  }
}

void CCommentPage::LoadValues(const BlockPageValues& values) {
  m_strComment = values.m_strComment;
}
void CCommentPage::StoreValues(BlockPageValues& values) const {
  values.m_strComment = m_strComment;
}
