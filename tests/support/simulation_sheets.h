// A block's sheet in a simulation, on memory hosts: the diagrams the sheet tables try their
// changes on (a block as a user draws it, a ladder element on an operand of its kind), the
// modeless sheet a double click opens while the diagram simulates, and what a sheet shows,
// every control of every page, to hold one sheet against another.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/diagram_editor.h"
#include "platform/message_sink.h"
#include "properties/block_properties.h"
#include "support/open_sheets.h"
#include "support/page_walk.h"

class CBlockObj;
class CZaradDoc;

// The first block of the type in the document (null for none).
CBlockObj* FirstOfType(CZaradDoc& doc, int type);

// A block of the type as a user draws it (BlockSubject: its inputs fed, its output read) in a
// diagram where a message text shows it.
SheetSubject FbdSubject(WORD model, int type);
// A ladder element of the type on an operand of its kind (a make or break contact on I001
// and, beside it, on another input; an analog contact on AI001; a coil on Q001), on a rung
// from the power bus, in a ladder where a message text shows its operand.
SheetSubject LadderSubject(WORD model, int type);

// The types whose sheets a model offers: its function blocks and operands in a diagram, its
// elements in a ladder (the types with a sheet, each once).
std::vector<int> SheetTypes(WORD model, bool ladder);

// The entry made on the subject's sheet of doc and left with OK outside a simulation (what OK
// writes written); false where OK refuses it (nothing written).
bool MadeByOk(const SheetSubject& subject, const PageEntry& entry, CZaradDoc& doc);

// A block's modeless sheet on a simulating document, opened as a double click opens it (the
// Block Properties command), each page on a memory host. OK is the sheet's Apply: the sheet
// then shows what it shows after an Apply, each page shown on the host the window gives it
// (a page the sheet made anew on a new host, initialised as the window shows it). Store
// closes the sheet.
class OpenModelessSheet : public OpenSheet, private CSheetRunner {
 public:
  OpenModelessSheet(CZaradDoc& doc, CBlockObj& block);
  ~OpenModelessSheet() override;
  bool Found() const { return m_sheet != nullptr; }
  CBlockSheet* Sheet() const { return m_sheet; }
  bool OK(size_t page) override;
  void Store() override { Close(); }
  const CBlockObj* Block() const override { return m_block; }
  void Close();

 private:
  int RunModal(CBlockSheet&) override { return IDCANCEL; }
  bool OpenModeless(CBlockSheet& sheet) override;

  CBlockProperties m_props;
  CBlockObj* m_block;
  CBlockSheet* m_sheet = nullptr;
};

// A document entered into a simulation (and run a little) for as long as it lives.
class SimulatedDocument {
 public:
  explicit SimulatedDocument(CZaradDoc& doc);
  ~SimulatedDocument();
  SimulatedDocument(const SimulatedDocument&) = delete;
  SimulatedDocument& operator=(const SimulatedDocument&) = delete;
  CDiagramEditor& Core() { return m_core; }
  void Leave();

 private:
  CDiagramEditor m_core;
};

// The sheet of a block of a document simulated for the sheet alone: the simulation entered
// and run a little, the block's modeless sheet opened. Store closes it and leaves the
// simulation.
class OpenSimulationSheet : private SimulatedDocument, public OpenModelessSheet {
 public:
  OpenSimulationSheet(CZaradDoc& doc, CBlockObj& block);
  ~OpenSimulationSheet() override;
  void Store() override;
  CDiagramEditor& Core() { return SimulatedDocument::Core(); }
};

// What a sheet shows, page by page: its caption, each page's title and each control of the
// page in keyboard order with all it shows (whether it shows and can be changed, its text,
// check, entries, the entry chosen, its tip).
std::vector<std::string> EveryControlShown(OpenModelessSheet& sheet);
// The first line in which two such lists differ, said for a test's failure; empty when alike.
std::string FirstDifference(const std::vector<std::string>& held, const std::vector<std::string>& fresh);
