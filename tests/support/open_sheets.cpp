#include "support/open_sheets.h"

#include "model/zarad_doc.h"
#include "platform/string_table.h"

void OpenSheet::Open(const std::vector<CParamPage*>& pages, const CPageContext& context) {
  m_pages = pages;
  for (CParamPage* page : pages) {
    m_hosts.push_back(std::make_unique<CMemoryHost>(page->Describe(), page));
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
