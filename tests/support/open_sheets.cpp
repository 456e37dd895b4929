#include "support/open_sheets.h"

#include <gtest/gtest.h>

#include <utility>

#include "controls/grid_ctrl.h"
#include "controls/grid_fake_window.h"
#include "model/zarad_doc.h"
#include "msgtext/msgtext_block.h"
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
  // Opened again (a sheet that made its pages anew), each page on a new host.
  m_hosts.clear();
  m_grids.clear();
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
  m_props.ApplyValues(*m_block, m_sheet->Shown(), m_sheet->Values(), m_sheet.get());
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

// A copy of a dialog as its caller set it up, before it opened.
std::unique_ptr<CParamPage> CopyOf(CParamPage& dialog) {
  if (auto* d = dynamic_cast<CBarGraphDlg*>(&dialog)) return std::make_unique<CBarGraphDlg>(*d);
  if (auto* d = dynamic_cast<CScaleTimeDlg*>(&dialog)) return std::make_unique<CScaleTimeDlg>(*d);
  if (auto* d = dynamic_cast<CGraphDlg*>(&dialog)) return std::make_unique<CGraphDlg>(*d);
  if (auto* d = dynamic_cast<CIOSN*>(&dialog)) return std::make_unique<CIOSN>(*d);
  if (auto* d = dynamic_cast<CAIFilterDlg*>(&dialog)) return std::make_unique<CAIFilterDlg>(*d);
  return nullptr;
}

// What the user left in a dialog, done again on the same dialog opened afresh: each
// combo's entry, check and edit text in keyboard order (a block before its values), and
// the picture chosen.
void Replay(CMemoryHost& done, CParamPage& doneDialog, CMemoryHost& fresh, CParamPage& freshDialog) {
  for (int id : done.TabOrder()) {
    const ControlDesc* c = done.Desc(id);
    if (c == nullptr) continue;
    switch (c->kind) {
      case ControlKind::kCombo:
        if (done.GetCurSel(id) >= 0 && done.GetCurSel(id) != fresh.GetCurSel(id))
          fresh.Choose(id, done.GetCurSel(id));
        break;
      case ControlKind::kRadio:
      case ControlKind::kCheck:
        if (done.GetCheck(id) != fresh.GetCheck(id)) fresh.Click(id);
        break;
      case ControlKind::kEdit:
        if (done.GetText(id) != fresh.GetText(id)) fresh.Type(id, done.GetText(id));
        break;
      default:
        break;
    }
  }
  if (auto* graph = dynamic_cast<CGraphDlg*>(&doneDialog))
    if (graph->m_nSelectedId != static_cast<CGraphDlg&>(freshDialog).m_nSelectedId)
      fresh.Click(graph->m_nSelectedId);
}

}  // namespace

OpenElementDialog::OpenElementDialog(CZaradDoc& doc, int button, int kind)
    : m_doc(doc), m_button(button), m_kind(kind), m_props(&doc) {
  for (CBlockObj* b : doc.m_blocks)
    if (auto* text = dynamic_cast<CBlockMSGTEXT*>(b); text && !m_text) m_text = text;
  if (!m_text) return;
  m_sheet = m_props.BuildSheet(*m_text, false);
  m_editor = dynamic_cast<CMessageTexts_New*>(m_sheet->TypePage());
  if (!m_editor) return;
  m_editorHost = std::make_unique<CMemoryHost>(m_editor->Describe(), m_editor);
  m_grid = std::make_unique<SheetGrid>();
  m_grid->grid.AttachWindow(&m_grid->window);
  m_editor->AttachGrid(&m_grid->grid);
  m_editor->Attach(m_editorHost.get(), m_sheet->Context());
  m_editor->Initialise();
  {
    const CPageDialogRunnerScope runner([this](CParamPage& dialog) {
      m_dialog = CopyOf(dialog);
      return IDCANCEL;
    });
    Run();
  }
  if (!m_dialog) return;
  Open({m_dialog.get()}, CPageContext{&doc, false});
  // A new graphic element needs its block: the first one, unless the user chooses another.
  CMemoryHost& h = Host(0);
  if (!m_editing && h.Has(CBarGraphDlg::kIdBlock) && h.GetCurSel(CBarGraphDlg::kIdBlock) < 0 &&
      h.GetCount(CBarGraphDlg::kIdBlock) > 0)
    h.Choose(CBarGraphDlg::kIdBlock, 0);
}

OpenElementDialog::~OpenElementDialog() = default;

bool OpenElementDialog::OK(size_t) {
  const int before = m_editor->CountShown(m_kind);
  bool taken = false;
  {
    const CPageDialogRunnerScope runner([this, &taken](CParamPage& dialog) {
      m_okHost = std::make_unique<CMemoryHost>(dialog.Describe(), &dialog);
      dialog.Attach(m_okHost.get(), CPageContext{&m_doc, false});
      dialog.Initialise();
      Replay(Host(0), *m_dialog, *m_okHost, dialog);
      if (!dialog.UpdateData(true)) return IDCANCEL;  // the refusal was said
      dialog.OnOK();
      taken = true;
      return IDOK;
    });
    Run();
  }
  // A new element must have found its place.
  return taken && (m_editing || m_editor->CountShown(m_kind) == before + 1);
}

void OpenElementDialog::Store() {
  ASSERT_TRUE(m_sheet->OnOK(0));
  m_props.ApplyValues(*m_text, m_sheet->Shown(), m_sheet->Values(), m_sheet.get());
}

void OpenElementDialog::Run() {
  CGridCtrl& grid = m_grid->grid;
  CGridElement* there = const_cast<CGridElement*>(grid.FindElementCovering(1, 1));
  // A filter element is a value element: no dialog changes it, a new one is opened.
  m_editing = there != nullptr && there->m_nKind == m_kind && m_kind != 0;
  if (m_editing) {
    grid.SetSelectedElement(there);
    grid.OnLButtonDblClk(0, CPoint(there->m_rect.left + 1, there->m_rect.top + 1));
  } else {
    grid.SetFocusCell(1, 1);
    m_editorHost->Click(m_button);
  }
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
