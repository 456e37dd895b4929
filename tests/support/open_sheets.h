// The sheets a user edits a document's values in, open on memory hosts: the Block
// Properties sheet of a block, the program properties and the message-text settings.
// Each page is initialised as the sheet shows it (with the captions the sheet sets); a page
// that shows a grid (a message text's screen) shows it on a window of its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pages/memory_host.h"
#include "pages/msg_element_dlgs.h"
#include "pages/param_page.h"
#include "properties/block_properties.h"
#include "properties/block_sheet.h"
#include "properties/program_sheet.h"

class CBlockMSGTEXT;
class CBlockObj;
class CGridCtrl;
class CMessageTexts_New;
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
  // Each page on a host of its own, initialised (the hosts of an earlier Open go).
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

// An element dialog of the newer message-text editor on the first message text of a
// document: as the editor's button opens it for a new element at line 1, column 1, or, when
// an element of its kind is there, as a double click on it opens it to change it. The
// dialog the editor sets up is opened on a memory host where the user works; OK gives the
// editor's own dialog the same work (each combo's entry, check and edit text in keyboard
// order, and the picture chosen), and the editor places the element (or changes it). Store
// is the OK of the block's sheet, which writes the element into the block.
class OpenElementDialog : public OpenSheet {
 public:
  OpenElementDialog(CZaradDoc& doc, int button, int kind);
  ~OpenElementDialog() override;
  bool Found() const { return m_dialog != nullptr; }
  bool OK(size_t page) override;
  void Store() override;

 private:
  // Opens the dialog as the user does: the button for a new element, a double click on one there.
  void Run();

  CZaradDoc& m_doc;
  int m_button;
  int m_kind;
  bool m_editing = false;
  CBlockProperties m_props;
  CBlockMSGTEXT* m_text = nullptr;
  std::unique_ptr<CBlockSheet> m_sheet;
  CMessageTexts_New* m_editor = nullptr;
  std::unique_ptr<CMemoryHost> m_editorHost;
  std::unique_ptr<SheetGrid> m_grid;
  std::unique_ptr<CParamPage> m_dialog;
  std::unique_ptr<CMemoryHost> m_okHost;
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
