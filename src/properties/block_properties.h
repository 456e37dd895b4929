// CBlockProperties: the Block Properties command of a diagram view, without
// windows. It finds the sheet a block gets, fills its pages from the block,
// lets a CSheetRunner show it (modal outside simulation, modeless inside),
// writes the values back after OK, keeps the list of open modeless sheets,
// hands them the blocks' live values, and writes a modeless sheet's Apply (a
// BlockParamRecord) into the running block.
//
// OK and Apply write one way, in a simulation or not: what the user set is what the
// sheet gives back against what it showed. The block's record is written twice on a
// block of its own, once with the values shown and once with those given back; the
// fields in which the two differ, and no others, go into the block (during a
// simulation into the running block and into the record the document keeps of it as
// the user left it). A value a page derives (whether the pre-warning holds the standard
// values, a reference's flag, an analog input's range that follows the functions it
// feeds) thus changes only when the user changed what it derives from (the range, too,
// where a value the user set would lie outside the one kept). Nothing set,
// nothing written: no derived update, no mark, no undo step; anything set is one step.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "pages/page_values.h"
#include "platform/cstring.h"
#include "properties/block_sheet.h"

class CBlockComment;
class CBlockObj;
class CViewContext;
class CZaradDoc;

// What a modeless sheet's Apply sends to the view: the sheet's type code, the
// number of the block it shows and the pages' values.
struct BlockParamRecord {
  int typeCode = 0;
  int number = -1;
  BlockPageValues values;
  // What the sheet showed (loaded with, or given at its last Apply).
  BlockPageValues shown;
};

// Shows sheets; the Qt side implements it with dialogs, tests with a script.
class CSheetRunner {
 public:
  virtual ~CSheetRunner() = default;
  // Runs a modal sheet and returns IDOK or IDCANCEL.
  virtual int RunModal(CBlockSheet& sheet) = 0;
  // Shows a modeless sheet; false when its window could not be made (the
  // sheet is then dropped). The window unlists the sheet when it closes.
  virtual bool OpenModeless(CBlockSheet& sheet) = 0;
};

class CBlockProperties {
 public:
  explicit CBlockProperties(CZaradDoc* doc) : m_pDoc(doc) {}
  ~CBlockProperties();
  CBlockProperties(const CBlockProperties&) = delete;
  CBlockProperties& operator=(const CBlockProperties&) = delete;

  // The command on the current block. Modal: fills, runs, writes back on OK
  // what the user set and takes one undo snapshot for it; returns true when
  // anything changed (an untouched OK changes nothing and takes no snapshot).
  // Simulating: opens a modeless sheet unless one shows the block already.
  bool Run(CBlockObj* block, bool simulating, CSheetRunner& runner);

  // A selected comment's sheet, captioned "Property", with the comment's
  // text. OK with nothing changed leaves the comment as it is (kUnchanged: no
  // new size, no undo step). OK with a changed text or font writes it back,
  // sizes the comment to its text, grows the page area to hold it and takes an
  // undo snapshot; a new colour alone keeps the comment's size. OK with no
  // text asks the caller to remove the comment (no snapshot).
  enum class CommentEdit { kCancelled, kUnchanged, kChanged, kEmptied };
  CommentEdit RunComment(CBlockComment& comment, CSheetRunner& runner);
  // The comment sheet's "Font..." (font and colour; true on OK) and the text
  // measurement that sizes a comment; the window side installs both. Without
  // a measurer the platform's fixed metrics are used.
  std::function<bool(LOGFONT* font, COLORREF* colour)> m_chooseCommentFont;
  std::function<CSize(const LOGFONT& font, const CString& text)> m_measureText;
  // The comment's rectangle for its text in its font: as wide as the widest
  // line (at least as wide as "Comment"), one line height per line.
  void SizeCommentToText(CBlockComment& comment) const;
  // Sizes the comment to its text and grows the page area to hold it.
  void GrowPageToComment(CBlockComment& comment);

  // The caption of a block's sheet: its label, a space, its type's name.
  CString GetBlockSheetCaption(const CBlockObj& block) const;
  // Builds the sheet of a block, its pages filled from the block.
  std::unique_ptr<CBlockSheet> BuildSheet(CBlockObj& block, bool simulating) const;

  // Writes into the block what the sheet gives back (given) where it differs from
  // what the sheet showed (name, comment, the family's words; operand blocks take
  // their new number and the wires follow; a ladder element its operand, its
  // operand's name and simulation setting), and what follows from it for other blocks
  // and derives from it; the items a page keeps in the block (a data log's) from the
  // sheet when one is given. OK and a modeless sheet's Apply alike: during a simulation
  // the running blocks and what Save writes of them (the document's kept records) both
  // take it, so that leaving it Save writes what OK outside one writes. True when
  // anything changed; no undo snapshot is taken here.
  bool ApplyValues(CBlockObj& block, const BlockPageValues& shown, const BlockPageValues& given,
                   const CBlockSheet* sheet = nullptr);
  // The writes of OK into this block alone, every value given (no merge, no numbering of
  // the wires, nothing derived): what an untouched OK would keep of a block.
  static void WriteBlockFields(CBlockObj& block, const BlockPageValues& values);

  // ---- Modeless sheets (simulation) ---------------------------------------------------
  bool IsBlockSheetOpen(int number) const;
  CBlockSheet* FindOpenSheet(int number) const;
  // The first open sheet of oldNumber now shows newNumber.
  bool RenumberOpenSheet(int oldNumber, int newNumber);
  // Takes an open sheet off the list and deletes it (its window closed).
  void CloseSheet(CBlockSheet* sheet);
  const std::vector<std::unique_ptr<CBlockSheet>>& OpenSheets() const { return m_sheets; }
  // The sheet's Apply: validates and settles the pages as OK does, builds the
  // record, writes what the user set into the block and, when anything changed,
  // takes an undo snapshot. A sheet that stays open (Apply, not the modeless OK) then
  // shows what a sheet opened afresh on the block shows: its pages made anew
  // (CBlockSheet::Renew), which its window shows in place of the old ones, its caption
  // the block's. False when the page refused a value, no block answers to the sheet's
  // number, or the document no longer simulates.
  enum class SheetAfter { kStaysOpen, kCloses };
  bool ApplySheet(CBlockSheet& sheet, int activePage, SheetAfter after = SheetAfter::kStaysOpen);
  // The view side of Apply: the record's block, found by its number, takes
  // what the user set. Nothing is written when no block has that number. With
  // changed given, *changed tells whether anything changed.
  bool ApplyBlockParams(const BlockParamRecord& record, bool* changed = nullptr,
                        const CBlockSheet* sheet = nullptr);
  // Hands the block's live value text to its open sheet; the number of open
  // sheets. A null view stands for the view the command belongs to.
  int ShowCurrentParameterValue(CBlockObj& block, CViewContext* view);
  // The view whose blocks the sheets show (their clock and time texts); not owned.
  void SetViewContext(CViewContext* view) { m_pView = view; }

 private:
  // What ApplyValues wrote of the block's own record.
  struct RecordWrite {
    bool changed = false;                // anything
    bool follows = false;                // the fields set, from which what follows for others follows
    bool measuringRangeChanged = false;  // an analog function's sensor or measuring range
    bool ownRangeChanged = false;        // the block's own simulation range or its automatic choice
    bool simValueChanged = false;        // the block's simulated value
  };
  // The block's record (and during a simulation its kept record) takes the fields in which
  // what the sheet gives back differs from what it showed.
  RecordWrite WriteRecord(CBlockObj& block, const BlockPageValues& shown, const BlockPageValues& given,
                          const CBlockSheet* sheet);
  // After the block took another number: the wires and the blocks that read it follow, the
  // message texts of the newer series drop the elements that showed it, its open sheet
  // shows the new number.
  void FollowNumber(CBlockObj& block, int oldNumber);
  // The analog inputs whose range derives from the block's (a function's measuring range,
  // an analog input's own range) follow it.
  void FollowRanges(CBlockObj& block, const RecordWrite& write);
  // After a ladder element left its operand: the message texts drop the elements that
  // showed it when no element addresses it any more.
  void DropOperandFromMsgTexts(const CBlockObj& element, int oldOperand);
  // What only the live Apply writes into the running block after the user's setting:
  // the hours counter's counters in simulation, the encoder's source inputs and a
  // message text's acknowledgement state; old* are the block's words before.
  void ApplyLiveOnly(CBlockObj& block, int oldX1, int oldX2, int oldX5, int oldX7);
  // A ladder element's operand's name and simulation setting as the user set them on its
  // sheet (under the operand the element addresses); true when either changed.
  bool ApplyLadderOperand(CBlockObj& element, const BlockPageValues& shown, const BlockPageValues& given);
  // The range an analog input (or analog contact) derives from what it feeds, in what
  // Save writes and, during a simulation, in the running block.
  void FollowInputRange(CBlockObj* input);
  // After an Apply: the sheet shows the block as a sheet opened afresh on it shows it.
  void RenewSheet(CBlockSheet& sheet, CBlockObj& block);

  CZaradDoc* m_pDoc;
  CViewContext* m_pView = nullptr;
  std::vector<std::unique_ptr<CBlockSheet>> m_sheets;
};

// The live value text of a block for its sheet's value box; false when the
// type shows none (or, where the table says so, when the text is empty).
bool FormatCurrentValue(CBlockObj& block, CViewContext* view, CString* text);

// After an analog block's measuring range changed (comparators 803-807, PI
// 818, PWM 819): walks upstream from the inputs it reads to the analog inputs
// (or analog contacts) that feed it, handing each it ends at to update. Each walk
// visits a block once, so a loop of blocks ends it.
void ForEachInputRangeOfBlock(CZaradDoc& doc, CBlockObj* block,
                              const std::function<void(CBlockObj*)>& update);

// Drops from every message text of the document the display elements that
// show the block (block may be null) or the operand number (-1: none).
void RemoveMsgTextRefs(CZaradDoc& doc, const CBlockObj* block, int number);

// Moves every wire and input link from oldNumber to newNumber; the blocks whose inputs (or
// outputs) named oldNumber.
std::vector<CBlockObj*> RefreshConnectionNumbers(CZaradDoc& doc, int oldNumber, int newNumber);
