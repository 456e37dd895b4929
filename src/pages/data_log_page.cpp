/*
 * Lets the user put together the item list of a data log block and writes it back to the block.
 * OnInitDialog fills the entry list and turns the block's items into text rows; choosing an entry
 * fills the parameter list, and OnAdd and OnRemove change m_rows, from which ShowRows rebuilds the
 * item list. m_rowItem runs parallel to m_rows and points into m_opened, a copy of the items found
 * at opening, so StoreToBlock can tell kept items from added ones. Code that inserts or erases a
 * row must keep both vectors in step.
 */
#include "pages/data_log_page.h"

#include <algorithm>

#include "blocks/data_log_block.h"
#include "model/block_codes.h"
#include "model/block_obj.h"
#include "model/doc_queries.h"
#include "model/name_tables.h"
#include "model/zarad_doc.h"
#include "pages/mem_page.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"

// The operands alone make 64 + 512 + 32 + 32 + 64 + 16 = 720 entries; blocks follow only when
// there is a document.
std::vector<CString> CDataLog::LoggableEntries(const CZaradDoc* doc, int numberToLeaveOut) {
  // Each as an item recording it shows it (an upload gives it back so).
  std::vector<CString> e;
  const auto add = [&e](int operand) { e.push_back(CBlockDataLog::OperandItemText(operand)); };
  for (int i = 0; i < 64; ++i) add(kFirstAnalogInputOperand + i);
  for (int i = 0; i < 512; ++i) add(kFirstAnalogFlagOperand + i);
  for (int i = 0; i < 32; ++i) add(kFirstAnalogOutputOperand + i);
  // The groups of eight: inputs by module of 32, outputs by module of 16.
  for (int g = 0; g < 32; ++g) add(kFirstInputOperand + (g / 4) * 32 + (g % 4) * 8);
  for (int g = 0; g < 64; ++g) add(kFirstFlagOperand + 8 * g);
  // Two groups fill a module of 16, so g = 5 gives 2 * 16 + 1 * 8 = 40. The inputs have four
  // groups per 32, and there g = 5 gives 1 * 32 + 1 * 8 = 40 as well.
  for (int g = 0; g < 16; ++g) add(kFirstOutputOperand + (g / 2) * 16 + (g % 2) * 8);
  if (doc)
    for (const CString& b : FillDataLogBlockList(*doc, numberToLeaveOut)) e.push_back(b);
  return e;
}

DataLogItem CDataLog::ItemOfRow(const CZaradDoc* doc, const CString& entry, const CString& parameter) {
  DataLogItem item;
  item.m_strOperand = entry;
  item.m_strParameter = parameter;
  // For a block entry this number is used unchanged as the block number in the lookup below.
  item.m_nOperand = CBlockDataLog::OperandOfText(entry);
  if (!entry.IsEmpty() && entry[0] == u'B' && doc) {
    item.m_pBlock = doc->FindBlockByNumber(item.m_nOperand);
    if (item.m_pBlock) {
      const std::vector<CString> names = CMEM::RecordableNames(item.m_pBlock->m_nType);
      auto it = std::find(names.begin(), names.end(), parameter);
      // A name the type does not list gives index 0, while m_strParameter still holds the text.
      item.m_nParamIndex = it == names.end() ? 0 : static_cast<int>(it - names.begin());
    }
  }
  return item;
}

std::vector<CString> CDataLog::PossibleRows(const CZaradDoc* doc, const std::vector<CString>& entries) {
  std::vector<CString> rows;
  for (const CString& entry : entries) {
    const CBlockObj* block = nullptr;
    // The digits behind the B count from kFirstFunctionBlockNumber; a negative result means no
    // number could be read, and the entry is then treated like an operand.
    if (doc && !entry.IsEmpty() && entry[0] == u'B')
      if (const int number = ReadDecimal(entry, 1); number >= 0)
        block = doc->FindBlockByNumber(kFirstFunctionBlockNumber + number);
    const std::vector<CString> names = block ? CMEM::RecordableNames(block->m_nType) : std::vector<CString>();
    if (names.empty()) rows.push_back(entry + u"\t");
    for (const CString& name : names) rows.push_back(entry + u"\t" + name);
  }
  return rows;
}

// Tries three sources in turn: the block, the operand number, and last the item's own words.
std::pair<CString, CString> CDataLog::ShownRow(const CZaradDoc* doc, const DataLogItem& item) {
  const CBlockObj* block = item.m_pBlock;
  // An item may carry only a number; its block is then looked up, provided there is a document.
  if (block == nullptr && doc != nullptr && IsFunctionBlockNumber(item.m_nOperand))
    block = doc->FindBlockByNumber(item.m_nOperand);
  if (block != nullptr && CZaradDoc::GetTypeClass(static_cast<UINT>(block->m_nType)) == 2) {
    const std::vector<CString> names = CMEM::RecordableNames(block->m_nType);
    // Guards the vector access: with three names, indexes 0 to 2 are valid and any other shows the
    // item's stored parameter text.
    const bool named = item.m_nParamIndex >= 0 && static_cast<size_t>(item.m_nParamIndex) < names.size();
    return {CBlockDataLog::BlockItemText(block->m_nNumber, block->m_nType),
            named ? names[static_cast<size_t>(item.m_nParamIndex)] : item.m_strParameter};
  }
  const CString operand = CBlockDataLog::OperandItemText(item.m_nOperand);
  if (operand.IsEmpty()) return {item.m_strOperand, item.m_strParameter};
  return {operand, CString()};
}

CDataLog::CDataLog() {
  // In a constructor the virtual call resolves to CDataLog's own Describe, which needs no member
  // to be set up.
  m_strTitle = Describe().caption;
}

const PageDesc& CDataLog::Describe() const {
  using K = ControlKind;
  // The two items given to the tree make it a flat list with two columns, which is why ShowRows
  // joins entry and parameter with a tab.
  static const PageDesc desc = {
      kTemplate,
      u"Parameter",
      CSize(300, 190),
      {
          {kIdItemsGroup, K::kGroup, u"Data Log Items", CRect(7, 7, 150, 168)},
          {kIdItems, K::kTree, u"", CRect(14, 19, 143, 160), 0, {u"Block", u"Parameter"}},
          {kIdAdd, K::kButton, u"Add", CRect(156, 60, 196, 74), kStyleDisabled},
          {kIdRemove, K::kButton, u"Remove", CRect(156, 80, 196, 94)},
          {kIdBlockGroup, K::kGroup, u"Block", CRect(202, 7, 293, 96)},
          {kIdEntries, K::kList, u"", CRect(208, 19, 287, 90)},
          {kIdParamGroup, K::kGroup, u"Parameter", CRect(202, 100, 293, 168)},
          {kIdParams, K::kList, u"", CRect(208, 112, 287, 162)},
          {kIdProtection, K::kCheck, u"Protection Active", CRect(7, 174, 110, 184)},
      }};
  return desc;
}

void CDataLog::DoDataExchange(CDataExchange& dx) {
  // The rows do not pass through the exchange; StoreToBlock writes them.
  DDX_Check(dx, kIdProtection, m_bProtection);
}

void CDataLog::ShowRows(int select) {
  CControlHost& host = Host();
  host.ResetContent(kIdItems);
  // Adding every row at the root in order makes the control's index equal to the index in m_rows,
  // which OnRemove relies on.
  for (const auto& row : m_rows) host.AddTreeItem(kIdItems, row.first + u"\t" + row.second, -1);
  if (select >= 0 && select < static_cast<int>(m_rows.size())) host.SetCurSel(kIdItems, select);
}

void CDataLog::OnInitDialog() {
  CBlockParamPage::OnInitDialog();
  CControlHost& host = Host();
  m_bAddEnabled = 0;
  host.Enable(kIdAdd, false);
  host.ResetContent(kIdEntries);
  if (Document()) {
    BuildParameterNames();
    const std::vector<CString> entries = LoggableEntries(Document(), m_nBlockNumber);
    for (const CString& e : entries) host.AddString(kIdEntries, e);
    // The item list is as wide from the start as any row the user can add needs.
    host.ReserveItemWidth(kIdItems, PossibleRows(Document(), entries));
    m_rows.clear();
    m_rowItem.clear();
    m_opened.clear();
    // The cast gives null for a missing block or one of another type, and the page then starts
    // with no rows.
    if (auto* log = dynamic_cast<CBlockDataLog*>(Document()->FindBlockByNumber(m_nBlockNumber))) {
      // A copy is needed because StoreToBlock clears the block's own list before writing the kept
      // items back.
      m_opened = log->m_items;
      for (const DataLogItem& item : m_opened) {
        m_rowItem.push_back(static_cast<int>(m_rows.size()));
        m_rows.push_back(ShownRow(Document(), item));
      }
    }
  }
  ShowRows(-1);
}

bool CDataLog::HasRow(const CString& entry, const CString& parameter, bool anyParameter) const {
  return std::any_of(m_rows.begin(), m_rows.end(), [&](const auto& row) {
    return row.first == entry && (anyParameter || row.second == parameter);
  });
}

void CDataLog::UpdateAddButton() {
  CControlHost& host = Host();
  // Without a selected entry the button keeps its state.
  if (host.GetCurSel(kIdEntries) < 0) return;
  const CString entry = host.GetText(kIdEntries);
  // A block entry cannot be added by itself; OnNotify enables the button once a parameter is
  // chosen. An operand can be added only if no row has it yet.
  if (!entry.IsEmpty() && entry[0] == u'B')
    m_bAddEnabled = 0;
  else
    m_bAddEnabled = HasRow(entry, CString(), true) ? 0 : 1;
  host.Enable(kIdAdd, m_bAddEnabled != 0);
}

void CDataLog::OnBlockListChange() {
  CControlHost& host = Host();
  UpdateAddButton();
  host.ResetContent(kIdParams);
  const CString entry = host.GetText(kIdEntries);
  if (entry.IsEmpty() || entry[0] != u'B' || !Document()) return;
  const int number = ReadDecimal(entry, 1);
  const CBlockObj* block =
      number >= 0 ? Document()->FindBlockByNumber(kFirstFunctionBlockNumber + number) : nullptr;
  if (!block) return;
  // Offers only values not yet recorded: of three names with one already in a row, two are listed.
  // The comparison is by text, so ShownRow must word a block exactly as the entry list does.
  for (const CString& name : CMEM::RecordableNames(block->m_nType))
    if (!HasRow(entry, name, false)) host.AddString(kIdParams, name);
}

void CDataLog::OnAdd() {
  CControlHost& host = Host();
  // Checked before anything changes, so at 32 rows the user gets the message and the list stays as
  // it was.
  if (static_cast<int>(m_rows.size()) >= kMaxItems) {
    AfxMessageBox(642, MB_ICONINFORMATION);
    return;
  }
  if (host.GetCurSel(kIdEntries) < 0) return;
  const CString entry = host.GetText(kIdEntries);
  if (!entry.IsEmpty() && entry[0] == u'B') {
    const int sel = host.GetCurSel(kIdParams);
    if (sel < 0) return;
    m_rows.emplace_back(entry, host.GetItemText(kIdParams, sel));
    // Padding with -1 marks the new row as added: two opened rows and one new one give {0, 1, -1}.
    m_rowItem.resize(m_rows.size(), -1);
    // The parameter leaves the list; the rest stay in their order.
    std::vector<CString> rest;
    // The texts are collected before ResetContent empties the list they come from.
    for (int i = 0; i < host.GetCount(kIdParams); ++i)
      if (i != sel) rest.push_back(host.GetItemText(kIdParams, i));
    host.ResetContent(kIdParams);
    for (const CString& r : rest) host.AddString(kIdParams, r);
    m_bAddEnabled = 0;  // nothing is selected in the parameter list now
  } else {
    m_rows.emplace_back(entry, CString());
    m_rowItem.resize(m_rows.size(), -1);
    m_bAddEnabled = 0;
  }
  host.Enable(kIdAdd, m_bAddEnabled != 0);
  ShowRows(-1);
  SetModified();
}

void CDataLog::OnRemove() {
  const std::vector<int> selected = Host().GetSelectedItems(kIdItems);
  if (selected.empty()) return;
  m_rowItem.resize(m_rows.size(), -1);
  // The selection is ascending, so erasing from the back keeps the smaller indexes valid: for 1
  // and 3, row 3 goes first and row 1 has not moved.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    if (*it < 0 || *it >= static_cast<int>(m_rows.size())) continue;
    m_rows.erase(m_rows.begin() + *it);
    // m_opened itself is not shortened, so the remaining entries still point at the right items:
    // {0, 1, 2} without row 1 becomes {0, 2}.
    m_rowItem.erase(m_rowItem.begin() + *it);
  }
  ShowRows(selected.front());  // the row that now stands at the first removed one's place, if any
  // Puts a removed parameter back on offer if its block is the selected entry, and sets the Add
  // button anew.
  OnBlockListChange();
  SetModified();
}

void CDataLog::OnNotify(int id, Notify code) {
  if (id == kIdEntries && code == Notify::kSelChange) return OnBlockListChange();
  if (id == kIdParams && code == Notify::kSelChange) {
    // No check for duplicates is needed, as OnBlockListChange and OnAdd keep recorded parameters
    // out of this list.
    m_bAddEnabled = 1;
    Host().Enable(kIdAdd, true);
    return;
  }
  if ((id == kIdParams && code == Notify::kDblClick) || (id == kIdAdd && code == Notify::kClicked))
    return OnAdd();
  if (id == kIdRemove && code == Notify::kClicked) return OnRemove();
  CBlockParamPage::OnNotify(id, code);
}

void CDataLog::StoreToBlock(CBlockObj& block) const {
  auto* log = dynamic_cast<CBlockDataLog*>(&block);
  // A block of another type is left untouched.
  if (!log) return;
  log->m_items.clear();
  for (size_t k = 0; k < m_rows.size(); ++k) {
    // An item the page opened with keeps its words: the user did not change it.
    const int opened = k < m_rowItem.size() ? m_rowItem[k] : -1;
    // With {0, 2, -1} this writes opened items 0 and 2 and builds the third from its texts. m_rows
    // is public and may grow without m_rowItem; a row beyond its end counts as added.
    if (opened >= 0 && static_cast<size_t>(opened) < m_opened.size())
      log->m_items.push_back(m_opened[static_cast<size_t>(opened)]);
    else
      log->m_items.push_back(ItemOfRow(Document(), m_rows[k].first, m_rows[k].second));
  }
}
