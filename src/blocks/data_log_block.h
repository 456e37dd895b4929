// The data log block (911): the list of values the device records.
#pragma once

#include <vector>

#include "model/block_obj.h"
#include "platform/cstring.h"

class CZaradDoc;

// One logged item.
struct DataLogItem {
  CString m_strOperand;           // the item's text: an operand range, an analog operand or "B<n>"
  CString m_strParameter;         // for a block item, the display name of the logged parameter
  int m_nOperand = 0;             // operand number the text stands for (a block item: 9000 + n)
  int m_nParamIndex = 0;          // for a block item, the parameter's position in its type's list
  CBlockObj* m_pBlock = nullptr;  // for a block item, the logged block (not owned, not stored)
};

// The data log. m_nParam10 holds the number of items.
class CBlockDataLog : public CBlockObj {
  DECLARE_SERIAL(CBlockDataLog)

 public:
  int GetEvalGroup() const override { return EVAL_GROUP_DATA_LOG; }
  // A file of the newer series binds the items to their blocks.
  void ResolveOnLoad(CZaradDoc& doc, bool newerSeries) override;
  static constexpr BYTE kCaps = 0x00;

  CBlockDataLog();
  explicit CBlockDataLog(int typeCode, const BlockContext& ctx = {});

  // The common record, then the items (text, parameter text, operand number,
  // parameter index each). Storing first refreshes the block items of
  // renumbered blocks (RefreshBlockItems) and sets the item count m_nParam10 to the list's size;
  // loading reads as many items as m_nParam10 says.
  void Serialize(CArchive& ar) override;

  // The document's pass after loading: the list is sized to m_nParam10, and
  // every item whose number is a function block's gets that block (what the
  // device records of it, whatever the item's text says); every other item gets
  // null. The items keep their texts as filed.
  void BindItems(const CZaradDoc& doc);
  // A record read back binds its items as BindItems does.
  void BindAfterRecordRead(const CZaradDoc& doc) override { BindItems(doc); }
  // Clears the items' pointers to a block that leaves the document; the items
  // keep their number and text.
  void ForgetBlock(const CBlockObj* block) override;
  void ListKeptBlocks(std::vector<const CBlockObj*>& out) const override;
  // A block item whose block has a new number takes that number and the text
  // "B<n>" followed by the block type's caption, so that a renumbered block
  // keeps its items; the other items are left as they are.
  void RefreshBlockItems();

  // The operand an item's text names as the data log's page reads it ("I100-I107" 132,
  // "AQ103" 4237, "B3..." 9003), or -1 for a text of no known kind: the page stores this
  // number at OK.
  static int OperandOfText(const CString& text);
  // The text the data log's page writes for an item recording an operand (and shows for
  // one, whatever words a file keeps for it), as an upload gives it back: the group of eight
  // inputs, outputs or flags from it ("I100-I107", "Q008-Q015", "M8-M15"), an analog input,
  // output or flag followed by its kind's name in the interface's language
  // ("AI105[Analog input]", "AM17[Analog flag]"); empty for a number of no such kind.
  static CString OperandItemText(int operand);
  // The text of an item recording a parameter of the function block numbered number, of
  // type code type: "B3" and the type's caption ("B3[On Delay]").
  static CString BlockItemText(int number, int type);

  std::vector<DataLogItem> m_items;
};
