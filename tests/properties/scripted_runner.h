// A sheet runner for tests: runs the Block Properties sheet on a memory host.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "pages/memory_host.h"
#include "properties/block_properties.h"
#include "properties/block_sheet.h"

// Runs a modal sheet with a script that works the type page through a memory host.
class ScriptedRunner : public CSheetRunner {
 public:
  std::function<void(CBlockSheet&, CMemoryHost&)> script;
  int answer = IDOK;
  int modalRuns = 0;
  std::vector<CBlockSheet*> opened;
  std::unique_ptr<CMemoryHost> host;

  // Shows a page after the first one, as a click on its tab does; its host.
  CMemoryHost& Show(CBlockSheet& sheet, size_t index) {
    CParamPage* page = sheet.Pages()[index];
    more.push_back(std::make_unique<CMemoryHost>(page->Describe(), page));
    page->Attach(more.back().get(), sheet.Context());
    page->Initialise();
    return *more.back();
  }
  std::vector<std::unique_ptr<CMemoryHost>> more;

  int RunModal(CBlockSheet& sheet) override {
    ++modalRuns;
    CParamPage* page = sheet.Pages().front();
    host = std::make_unique<CMemoryHost>(page->Describe(), page);
    page->Attach(host.get(), sheet.Context());
    page->Initialise();
    sheet.RetextTypePage();
    if (script) script(sheet, *host);
    if (answer == IDOK && !sheet.OnOK(0)) return IDCANCEL;
    return answer;
  }
  bool OpenModeless(CBlockSheet& sheet) override {
    opened.push_back(&sheet);
    Reshow(sheet);
    return true;
  }
  // After an Apply the sheet shows its pages made anew: the first on a new host, as the
  // window shows it; that host.
  CMemoryHost& Reshow(CBlockSheet& sheet) {
    more.clear();
    CParamPage* page = sheet.Pages().front();
    host = std::make_unique<CMemoryHost>(page->Describe(), page);
    page->Attach(host.get(), sheet.Context());
    page->Initialise();
    return *host;
  }
};
