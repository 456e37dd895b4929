#include "support/open_sheets.h"

#include "controls/grid_ctrl.h"
#include "controls/grid_fake_window.h"
#include "model/zarad_doc.h"
#include "msgtext/msg_text_rules.h"
#include "pages/grid_page.h"
#include "pages/msg_text_page.h"
#include "pages/page_dialog.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"

// A grid on a window of the size the editors' tests give it.
struct SheetGrid {
  FakeGridWindow window{CSize(480, 100)};
  CGridCtrl grid;
};

OpenSheet::OpenSheet() = default;
OpenSheet::~OpenSheet() = default;

CGridCtrl* OpenSheet::Grid(size_t page) const {
  return page < m_grids.size() && m_grids[page] ? &m_grids[page]->grid : nullptr;
}

void OpenSheet::Open(const std::vector<CParamPage*>& pages, const CPageContext& context) {
  m_pages = pages;
  for (CParamPage* page : pages) {
    m_hosts.push_back(std::make_unique<CMemoryHost>(page->Describe(), page));
    m_grids.emplace_back();
    if (auto* gridded = dynamic_cast<CGridPage*>(page)) {
      m_grids.back() = std::make_unique<SheetGrid>();
      m_grids.back()->grid.AttachWindow(&m_grids.back()->window);
      gridded->AttachGrid(&m_grids.back()->grid);
    }
    page->Attach(m_hosts.back().get(), context);
    page->Initialise();
  }
}

std::vector<std::string> OpenSheet::ShownCaptions() {
  std::vector<std::string> out;
  for (size_t p = 0; p < m_pages.size(); ++p) {
    out.push_back(CaptionText(m_pages[p]->m_strTitle).ToUtf8());
    CMemoryHost& h = *m_hosts[p];
    for (int id : h.TabOrder()) {
      const ControlDesc* c = h.Desc(id);
      if (c == nullptr) continue;
      switch (c->kind) {
        case ControlKind::kStatic:
        case ControlKind::kGroup:
        case ControlKind::kCheck:
        case ControlKind::kRadio:
        case ControlKind::kButton:  // one that opens the dialog a value is set in
          // As the window shows it (a caption the page sets in English takes its Chinese form there).
          if (!h.GetText(id).IsEmpty()) out.push_back(CaptionText(h.GetText(id)).ToUtf8());
          break;
        default:
          break;
      }
    }
  }
  return out;
}

OpenBlockSheet::OpenBlockSheet(CZaradDoc& doc, int type) : m_props(&doc) {
  CBlockObj* first = nullptr;
  for (CBlockObj* b : doc.m_blocks)
    if (b->m_nType == type && first == nullptr) first = b;
  OpenOn(first);
}

OpenBlockSheet::OpenBlockSheet(CZaradDoc& doc, CBlockObj& block) : m_props(&doc) {
  OpenOn(&block);
}

void OpenBlockSheet::OpenOn(CBlockObj* block) {
  m_block = block;
  if (m_block == nullptr) return;
  m_sheet = m_props.BuildSheet(*m_block, false);
  Open(m_sheet->Pages(), m_sheet->Context());
  m_sheet->RetextTypePage();
}

bool OpenBlockSheet::OK(size_t page) {
  return m_sheet->OnOK(static_cast<int>(page));
}

void OpenBlockSheet::Store() {
  m_props.WriteBack(*m_block, m_sheet->Values());
}

OpenProgramSheet::OpenProgramSheet(CZaradDoc& doc) : m_sheet(&doc) {
  Open(m_sheet.Pages(), m_sheet.Context());
}

bool OpenProgramSheet::OK(size_t page) {
  return m_sheet.OnOK(static_cast<int>(page));
}

void OpenProgramSheet::Store() {
  m_sheet.StoreToDocument();
}

namespace {

// A copy of an element's dialog as the editor hands it over, before it is shown.
std::unique_ptr<CParamPage> CopyOfElementDialog(CParamPage& dialog) {
  if (auto* d = dynamic_cast<CBarGraphDlg*>(&dialog)) return std::make_unique<CBarGraphDlg>(*d);
  if (auto* d = dynamic_cast<CScaleTimeDlg*>(&dialog)) return std::make_unique<CScaleTimeDlg>(*d);
  if (auto* d = dynamic_cast<CGraphDlg*>(&dialog)) return std::make_unique<CGraphDlg>(*d);
  if (auto* d = dynamic_cast<CIOSN*>(&dialog)) return std::make_unique<CIOSN>(*d);
  return nullptr;
}

// A dialog shown on a host (and its grid) of its own.
class OpenDialog : public OpenSheet {
 public:
  explicit OpenDialog(CParamPage& dialog) { Open({&dialog}, CPageContext{}); }
  bool OK(size_t) override { return Pages().front()->UpdateData(true) && (Pages().front()->OnOK(), true); }
  void Store() override {}
};

}  // namespace

OpenElementDialog::OpenElementDialog(CZaradDoc& doc, CBlockObj& text) : m_editor(doc, text) {
  CGridCtrl* grid = m_editor.Pages().empty() ? nullptr : m_editor.Grid(0);
  if (grid == nullptr) return;
  for (int line = 0; line < kMsgDisplayLines; ++line)
    for (const auto& e : grid->GetShownElements(line))
      if (m_element == nullptr ||
          std::make_pair(e->m_nRow, e->m_nCol) < std::make_pair(m_element->m_nRow, m_element->m_nCol))
        m_element = e.get();
  if (m_element == nullptr) return;
  const PageDialogRunner previous = SetPageDialogRunner([this](CParamPage& dialog) {
    m_dialog = CopyOfElementDialog(dialog);
    return IDCANCEL;
  });
  DoubleClick();
  SetPageDialogRunner(previous);
  if (m_dialog != nullptr) Open({m_dialog.get()}, CPageContext{});
}

OpenElementDialog::~OpenElementDialog() = default;

void OpenElementDialog::DoubleClick() {
  CGridCtrl& grid = *m_editor.Grid(0);
  grid.SetSelectedElement(m_element);
  grid.OnLButtonDblClk(0, m_element->m_rect.CenterPoint());
}

void OpenElementDialog::Act(size_t page, const std::function<void(CMemoryHost&)>& action) {
  m_actions.push_back(action);
  action(Host(page));
}

bool OpenElementDialog::OK(size_t) {
  bool took = false;
  const PageDialogRunner previous = SetPageDialogRunner([this, &took](CParamPage& dialog) {
    OpenDialog shown(dialog);
    for (const auto& action : m_actions) action(shown.Host(0));
    took = shown.OK(0);
    return took ? IDOK : IDCANCEL;
  });
  DoubleClick();
  SetPageDialogRunner(previous);
  return took && m_editor.OK(0);
}

OpenSettingsSheet::OpenSettingsSheet(CZaradDoc& doc) : m_doc(doc) {
  m_dialog.m_pDoc = &doc;
  m_dialog.LoadFrom(doc);
  Open({&m_dialog}, CPageContext{&doc, false});
}

bool OpenSettingsSheet::OK(size_t) {
  if (!m_dialog.UpdateData(true)) return false;
  m_dialog.OnOK();
  return !m_dialog.m_bRefused;
}

void OpenSettingsSheet::Store() {
  m_dialog.StoreTo(m_doc);
}
