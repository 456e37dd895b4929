// CDataLog: the page of the data log block (911). The user picks up to 32
// items, each a group of eight digital operands, an analog operand or one
// recordable value of a function block; OK and Apply store them into the
// block's item list (StoreToBlock).
#pragma once

#include <utility>
#include <vector>

#include "blocks/data_log_block.h"
#include "pages/block_param_page.h"

class CDataLog : public CBlockParamPage {
 public:
  static constexpr int kTemplate = 4595;
  static constexpr int kIdItems = 1000, kIdItemsGroup = 1124, kIdAdd = 1121, kIdRemove = 1123;
  static constexpr int kIdBlockGroup = 1119, kIdEntries = 1120, kIdParamGroup = 1084, kIdParams = 1122;
  static constexpr int kMaxItems = 32;

  // The entries that can be logged, in the list's order: the 64 analog
  // inputs, 512 analog flags, 32 analog outputs, the input, flag and output
  // groups, then the document's loggable function blocks.
  static std::vector<CString> LoggableEntries(const CZaradDoc* doc, int numberToLeaveOut);
  // The item of a row: its texts, the operand, and for a block its block and
  // the parameter's place among the type's recordable values.
  static DataLogItem ItemOfRow(const CZaradDoc* doc, const CString& entry, const CString& parameter);
  // The row the page shows for an item: the texts it writes for what the item records (a
  // block's parameter by the block and the parameter's place, an operand by its number), in
  // the interface's language, whatever words a file keeps for it ("AM3" and "AM17[Analog
  // Flag]" show as "AM3[Analog flag]" and "AM17[Analog flag]"); an item that records
  // nothing the page knows shows its own words, as PC->Device names it.
  static std::pair<CString, CString> ShownRow(const CZaradDoc* doc, const DataLogItem& item);
  // The rows the user can add from the entries ("entry\tparameter", as the item list takes
  // them): an operand's alone, a block's with each value it can record.
  static std::vector<CString> PossibleRows(const CZaradDoc* doc, const std::vector<CString>& entries);

  CDataLog();
  const PageDesc& Describe() const override;
  void OnNotify(int id, Notify code) override;

  // Rewrites the block's item list from the page's rows: a row the page opened with stores
  // its item as it was (its words as filed), a row added stores the item it shows.
  void StoreToBlock(CBlockObj& block) const override;

  // The rows: the entry ("Block" column) and the parameter.
  std::vector<std::pair<CString, CString>> m_rows;
  int m_bAddEnabled = 0;

 protected:
  void DoDataExchange(CDataExchange& dx) override;
  void OnInitDialog() override;
  void ShowRows(int select);
  void UpdateAddButton();
  void OnBlockListChange();
  void OnAdd();
  void OnRemove();
  bool HasRow(const CString& entry, const CString& parameter, bool anyParameter) const;

 private:
  // The block's items when the page opened, and for each row the item it shows (-1: a row
  // added since).
  std::vector<DataLogItem> m_opened;
  std::vector<int> m_rowItem;
};
