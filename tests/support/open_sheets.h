// The sheets a user edits a document's values in, open on memory hosts: the Block
// Properties sheet of a block, the program properties and the message-text settings.
// Each page is initialised as the sheet shows it (with the captions the sheet sets); a page
// that shows a grid (a message text's screen) shows it on a window of its own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pages/memory_host.h"
#include "pages/msg_element_dlgs.h"
#include "pages/param_page.h"
#include "properties/block_properties.h"
#include "properties/block_sheet.h"
#include "properties/program_sheet.h"

class CBlockObj;
class CGridCtrl;
class CGridElement;
class CZaradDoc;
struct SheetGrid;

// A sheet open on a document, each page on a memory host.
class OpenSheet {
 public:
  OpenSheet();
  virtual ~OpenSheet();
  const std::vector<CParamPage*>& Pages() const { return m_pages; }
  CMemoryHost& Host(size_t page) { return *m_hosts[page]; }
  // The grid a page shows (none for a page without one).
  CGridCtrl* Grid(size_t page) const;
  // Does what the user does on a page (a choice, a value typed) on its host.
  virtual void Act(size_t page, const std::function<void(CMemoryHost&)>& action) { action(Host(page)); }
  // OK with the page in front: false when a page refused a value (its message shown).
  virtual bool OK(size_t page) = 0;
  // What OK writes into the document.
  virtual void Store() = 0;
  // The block the sheet shows (none for the program's settings).
  virtual const CBlockObj* Block() const { return nullptr; }

  // The captions the sheet's pages show (labels, group boxes, check boxes, radio
  // buttons, buttons and tab titles) in the interface's language, as the window shows them.
  std::vector<std::string> ShownCaptions();

 protected:
  void Open(const std::vector<CParamPage*>& pages, const CPageContext& context);

 private:
  std::vector<CParamPage*> m_pages;
  std::vector<std::unique_ptr<CMemoryHost>> m_hosts;
  std::vector<std::unique_ptr<SheetGrid>> m_grids;  // by page (null: none)
};

// The Block Properties sheet of the document's first block of a type.
class OpenBlockSheet : public OpenSheet {
 public:
  OpenBlockSheet(CZaradDoc& doc, int type);
  // The sheet of a block of the document.
  OpenBlockSheet(CZaradDoc& doc, CBlockObj& block);
  bool Found() const { return m_block != nullptr; }
  bool OK(size_t page) override;
  void Store() override;
  const CBlockObj* Block() const override { return m_block; }

 private:
  CBlockProperties m_props;
  void OpenOn(CBlockObj* block);

  CBlockObj* m_block = nullptr;
  std::unique_ptr<CBlockSheet> m_sheet;
};

// The program properties.
class OpenProgramSheet : public OpenSheet {
 public:
  explicit OpenProgramSheet(CZaradDoc& doc);
  bool OK(size_t page) override;
  void Store() override;

 private:
  CPropertiesPropSh m_sheet;
};

// The dialog a double click opens on the element of a message text's screen that the
// editor shows first (by line, then column), as the editor opens it (a bar graph's, scope's,
// pointer's, scale time's, graph's or I/O status name's), on the message text's Properties
// sheet. What the user does in it is done again in the dialog the double click opens at OK,
// which is then confirmed; the element takes what it took, and the sheet's OK follows.
class OpenElementDialog : public OpenSheet {
 public:
  OpenElementDialog(CZaradDoc& doc, CBlockObj& text);
  ~OpenElementDialog() override;
  // Whether the element opens a dialog.
  bool Found() const { return m_dialog != nullptr; }
  void Act(size_t page, const std::function<void(CMemoryHost&)>& action) override;
  bool OK(size_t page) override;
  void Store() override { m_editor.Store(); }
  const CBlockObj* Block() const override { return m_editor.Block(); }

 private:
  void DoubleClick();

  OpenBlockSheet m_editor;
  CGridElement* m_element = nullptr;
  std::unique_ptr<CParamPage> m_dialog;
  std::vector<std::function<void(CMemoryHost&)>> m_actions;
};

// The message-text settings.
class OpenSettingsSheet : public OpenSheet {
 public:
  explicit OpenSettingsSheet(CZaradDoc& doc);
  bool OK(size_t page) override;
  void Store() override;

 private:
  CZaradDoc& m_doc;
  CMsgTxtSettingDlg m_dialog;
};
