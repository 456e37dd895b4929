// CBlockSheet: the rules of the block properties sheet, without a window.
// It builds the parameter page of a block's type code (the type page), the
// comment page after it, knows the help topic of the type, how much the type
// page grows for its "Current Parameter Value" box in simulation, and which
// captions the sheet sets on the type page. OK and Apply run here: the active
// page validates, OK lets every page normalise itself, and the pages' values
// come back in a BlockPageValues.
//
// A window (properties/gui/qt_block_sheet.h) shows the pages through control
// hosts and calls Initialise when a page is first shown.
#pragma once

#include <memory>
#include <vector>

#include "pages/page_values.h"
#include "pages/param_page.h"

class CBlockObj;
class CBlockParamPage;
class CMemoryHost;

// The modeless buttons and Help (ids of the sheet's buttons).
constexpr int kIdSheetOK = 1;
constexpr int kIdSheetCancel = 2;
constexpr int kIdSheetHelp = 9;
constexpr int kIdSheetApply = 12321;

// Whether a ladder element on this operand has a simulation page: inputs
// 100-355, function keys 1300-1304, analog inputs 4000-4127.
bool IsSimulatedLadderOperand(int operand);

// The help topic of a block type (1052 for a type without a topic of its own).
int HelpTopicOfType(int type);
// The parameter page of a type code, or null when the type has none (yet).
std::unique_ptr<CParamPage> CreateTypePage(int type);

class CBlockSheet {
 public:
  // The sheet of a type; context.simulating makes it modeless. A ladder
  // element names its operand: contacts on inputs, function keys and analog
  // inputs get the simulation page too.
  CBlockSheet(int type, const CString& caption, const CPageContext& context, int operand = -1);
  ~CBlockSheet();
  CBlockSheet(const CBlockSheet&) = delete;
  CBlockSheet& operator=(const CBlockSheet&) = delete;

  int Type() const { return m_nType; }
  const CString& Caption() const { return m_strCaption; }
  void SetCaption(const CString& caption) { m_strCaption = caption; }
  bool IsModeless() const { return m_context.simulating; }
  const CPageContext& Context() const { return m_context; }

  // Pages in order: the type page (when the type has one), the pages that
  // follow it (the weekly timer's cams), then the comment page.
  const std::vector<CParamPage*>& Pages() const { return m_pages; }
  CParamPage* TypePage() const { return m_pTypePage.get(); }
  // The type page when it follows the block parameter page pattern.
  CBlockParamPage* ParamPage() const;
  CCommentPage& CommentPage() { return *m_pCommentPage; }

  // Moves the values into every page (before the pages show).
  void LoadValues(const BlockPageValues& values);
  // The pages' values.
  BlockPageValues Values() const;
  // Notes what the sheet gives back when the user changes nothing: a copy of the sheet,
  // loaded with the same values, its pages shown on hosts of their own and left with OK
  // (no message shown). After LoadValues, before the pages show.
  void NoteUntouched();
  // What the sheet shows, against which what it gives back is the user's setting: each
  // shown page as it gives its values back untouched (what OK settles on a page, a word
  // that a reference stands in for, is no change of the user's), a page not shown as it
  // gives them back.
  BlockPageValues Shown() const;
  // After an Apply: the sheet shows what a sheet opened afresh on the block shows. Its
  // pages are made anew (a ladder element on another operand may gain or lose its
  // simulation page) and loaded with the values, its untouched copy noted again; the
  // caption and the operand are the block's now. The pages made before stay until the next
  // renewal (their window lets them go); the page in front keeps its place where it is
  // still there.
  void Renew(const BlockPageValues& values, int operand, const CString& caption);

  // The Help button: the topic of the type; 0 (nothing) on a ladder element's sheet.
  int HelpTopic() const;
  // Pixels the type page grows in simulation for its value box (0, 30 or 50).
  int ValueBoxGrowth() const;
  // Sets the captions the sheet gives the type page once it is initialised
  // (the time group of the single-time timers; the Chinese captions).
  void RetextTypePage();

  // OK of a sheet, and Apply of a modeless one: the active page's exchange, then
  // every shown page's exchange and OK. False (the sheet stays open) when the
  // exchange refused a value.
  bool OnOK(int activePage);
  // What the shown pages keep in the block beyond their values (a data log's items),
  // written into block.
  void StoreToBlock(CBlockObj& block) const;

  // The block shown by a modeless sheet (-1 for a modal one).
  int m_nBlockNumber = -1;
  // The page in front (an index into Pages()); the window keeps it current.
  int m_nActivePage = 0;
  // The page in front, or null.
  CParamPage* ActivePage() const;
  // The values the sheet was loaded with.
  BlockPageValues m_values;

 private:
  // The high byte of the document's model code (0 without a document).
  int GetSeriesByte() const;
  // The pages of the type (and, for a ladder element, of its operand), in order.
  void MakePages();

  int m_nType;
  int m_nOperand;
  CString m_strCaption;
  CPageContext m_context;
  std::unique_ptr<CParamPage> m_pTypePage;
  std::vector<std::unique_ptr<CParamPage>> m_extraPages;  // pages after the type page (the weekly cams)
  std::unique_ptr<CCommentPage> m_pCommentPage;
  std::vector<CParamPage*> m_pages;
  std::vector<std::unique_ptr<CParamPage>> m_retired;  // the pages before the last renewal
  // NoteUntouched's copy and the hosts of its pages.
  std::unique_ptr<CBlockSheet> m_pUntouched;
  std::vector<std::unique_ptr<CMemoryHost>> m_untouchedHosts;
};
