/*
 * Keeps the list of values a data log records, each item holding an operand number, its text, a
 * parameter and, for function blocks, a pointer to the block. Loading reads the items as plain
 * numbers and texts; BindItems then finds the blocks, and from there the pointer leads. Before
 * saving, numbers and texts are refreshed from the bound blocks, so renumbering a block does not
 * break its item. The static helpers translate between operand texts and numbers.
 */
#include "blocks/data_log_block.h"

#include <algorithm>
#include <utility>

#include "blocks/block_slots.h"
#include "model/block_captions.h"
#include "model/block_codes.h"
#include "model/doc_queries.h"
#include "model/name_tables.h"
#include "model/zarad_doc.h"
#include "platform/archive.h"
#include "platform/composed_text.h"

IMPLEMENT_SERIAL(CBlockDataLog, CBlockObj, VERSIONABLE_SCHEMA | 1)

CBlockDataLog::CBlockDataLog() {
  m_byCaps = kCaps;
}

CBlockDataLog::CBlockDataLog(int typeCode, const BlockContext& ctx) : CBlockObj(typeCode, 2, ctx) {
  // Set after the base constructor has run, so that these zeros stand: the log has no output and
  // no link slots.
  m_nOutputs = 0;
  m_nLinkSlots = 0;
  PresetSlotCodes(*this, {kKeepLink, LINK_PARAM});
  m_byCaps = kCaps;
}

namespace {

// Items are read one by one, so a damaged count cannot allocate ahead of the
// bytes that hold the items; the pass after loading never grows a list past this.
constexpr int kMaxBoundItems = 4096;

}  // namespace

void CBlockDataLog::RefreshBlockItems() {
  for (DataLogItem& item : m_items) {
    // Items without a block, or whose number still fits, keep their text as it was loaded or
    // entered.
    if (item.m_pBlock == nullptr || item.m_nOperand == item.m_pBlock->m_nNumber) continue;
    item.m_nOperand = item.m_pBlock->m_nNumber;
    item.m_strOperand = BlockItemText(item.m_nOperand, item.m_pBlock->m_nType);
  }
}

void CBlockDataLog::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // Refreshing and counting come before the base record is written, because the count travels in
    // m_nParam10 and the loader uses it to know how many items follow.
    RefreshBlockItems();
    m_nParam10 = static_cast<int>(m_items.size());
    CBlockObj::Serialize(ar);
    for (const DataLogItem& item : m_items) {
      ar << item.m_strOperand << item.m_strParameter << item.m_nOperand << item.m_nParamIndex;
    }
    return;
  }
  CBlockObj::Serialize(ar);
  if (m_nParam10 < 0)
    ar.ThrowException(CArchiveException::genericException, TableText(u"data log with a negative item count"));
  // Filled aside and moved in at the end, so a read that throws midway leaves the present list
  // intact. The fields must be read in the order they are stored.
  std::vector<DataLogItem> items;
  for (int i = 0; i < m_nParam10; ++i) {
    DataLogItem item;
    ar >> item.m_strOperand >> item.m_strParameter >> item.m_nOperand >> item.m_nParamIndex;
    items.push_back(std::move(item));
  }
  m_items = std::move(items);
}

void CBlockDataLog::BindItems(const CZaradDoc& doc) {
  // Brings the list to the recorded count, adding blank items or cutting surplus ones, with a
  // negative count taken as 0.
  m_items.resize(static_cast<size_t>(std::clamp(m_nParam10, 0, kMaxBoundItems)));
  for (DataLogItem& item : m_items) {
    // The item records the function block of its number, as the device is told, whatever
    // its text says ("I1" on B5's value records B5's value).
    CBlockObj* block =
        IsFunctionBlockNumber(item.m_nOperand) ? doc.FindBlockByNumber(item.m_nOperand) : nullptr;
    // Assigned in both cases, so an item whose block is gone or of another type class loses its
    // earlier binding.
    item.m_pBlock =
        block != nullptr && CZaradDoc::GetTypeClass(static_cast<UINT>(block->m_nType)) == 2 ? block : nullptr;
  }
}

int CBlockDataLog::OperandOfText(const CString& text) {
  const auto number = [&text](int first) { return ReadDecimal(text, first); };
  const CString two = text.Left(2);
  int n = -1;
  // The hundreds select a group and the rest the place in it: "AI102" gives 4000 + 8 + 2 = 4010.
  // In the same way "I203" gives 100 + 64 + 3 = 167 below. Text without a readable number gives
  // -1.
  if (two == u"AI" && (n = number(2)) >= 0) return 4000 + (n / 100) * 8 + n % 100;
  if (two == u"AM" && (n = number(2)) >= 0) return 4288 + n;
  if (two == u"AQ" && (n = number(2)) >= 0) return 4230 + (n / 100) * 4 + n % 100;
  if (text.IsEmpty() || (n = number(1)) < 0) return -1;
  switch (text[0]) {
    case u'B':
      return kFirstFunctionBlockNumber + n;
    case u'I':
      return 100 + (n / 100) * 32 + n % 100;
    case u'M':
      return 1316 + n;
    case u'Q':
      return 600 + (n / 100) * 16 + n % 100;
    default:
      return -1;
  }
}

CString CBlockDataLog::OperandItemText(int n) {
  // Gives the offset within an operand range, or -1 outside it. Digital operands are named in
  // groups of eight: input offset 72 is group 2, place 8, so "I208-I215". A number in none of the
  // ranges gives an empty text.
  const auto from = [n](int first, int count) { return n >= first && n < first + count ? n - first : -1; };
  int b = -1;
  if ((b = from(kFirstInputOperand, kInputOperandCount)) >= 0)
    return FormatString(u"I%d%02d-I%d%02d", b / 32, b % 32, b / 32, b % 32 + 7);
  if ((b = from(kFirstOutputOperand, kOutputOperandCount)) >= 0)
    return FormatString(u"Q%d%02d-Q%d%02d", b / 16, b % 16, b / 16, b % 16 + 7);
  if ((b = from(kFirstFlagOperand, kFlagOperandCount)) >= 0) return FormatString(u"M%d-M%d", b, b + 7);
  if ((b = from(kFirstAnalogInputOperand, kAnalogInputOperandCount)) >= 0)
    return FormatString(u"AI%d%02d", b / 8, b % 8) + BlockTypeName(kTypeAnalogInput);
  if ((b = from(kFirstAnalogOutputOperand, kAnalogOutputOperandCount)) >= 0)
    return FormatString(u"AQ%d%02d", b / 4, b % 4) + BlockTypeName(kTypeAnalogOutput);
  if ((b = from(kFirstAnalogFlagOperand, kAnalogFlagOperandCount)) >= 0)
    return FormatString(u"AM%d", b) + BlockTypeName(kTypeAnalogFlag);
  return {};
}

CString CBlockDataLog::BlockItemText(int number, int type) {
  return ChoiceText(number, type);
}

void CBlockDataLog::ForgetBlock(const CBlockObj* block) {
  for (DataLogItem& item : m_items) {
    // Only the pointer goes; the item stays in the list with its last number and text.
    if (item.m_pBlock == block) item.m_pBlock = nullptr;
  }
}

void CBlockDataLog::ListKeptBlocks(std::vector<const CBlockObj*>& out) const {
  for (const DataLogItem& item : m_items) {
    // A block recorded by several items is listed once for each of them.
    if (item.m_pBlock != nullptr) out.push_back(item.m_pBlock);
  }
}

void CBlockDataLog::ResolveOnLoad(CZaradDoc& doc, bool newerSeries) {
  // For the older series the items are left as they were read, without bound blocks.
  if (newerSeries) BindItems(doc);
}
