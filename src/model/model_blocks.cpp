/*
 * Decides by model series and block type whether a device runs a block, and words the refusals.
 * The document's blocks are filtered through that one test and sorted by number, and the resulting
 * list is turned into lines of text. The list holds plain pointers into the document, so it is
 * usable only while those blocks exist.
 */
#include "model/model_blocks.h"

#include <algorithm>

#include "model/block_codes.h"
#include "model/block_obj.h"
#include "model/model_table.h"
#include "model/name_tables.h"
#include "model/zarad_doc.h"

namespace {

// The one series whose devices have WiFi.
constexpr int kWifiSeries = 0x52;
// How many blocks a list names before it says how many more.
constexpr size_t kNamedBlocks = 10;

}  // namespace

CComposedText KindName(int type) {
  // The caption table gives each English kind name the palette's Chinese name.
  const CString english = EnglishBlockTypeName(type);
  // The lookup key is the English name in either interface language; a type without one falls back
  // to the name map's text, which may be empty.
  return english.IsEmpty() ? AsIs(BlockTypeName(type)) : TableText(english);
}

bool ModelRunsBlockType(int modelCode, int type) {
  const int series = ModelSeries(modelCode);
  // This test must precede the newer-series one: series 0x61 is newer, yet has to answer false for
  // WiFi blocks.
  if (type >= kFirstWifiType && type <= kLastWifiType) return series == kWifiSeries;
  if (IsNewerSeries(series)) return true;
  return type != kTypeFunctionKey && type != kTypeAC && type != kTypeSW &&
         !(type >= kTypeAMATH && type <= kLastMathType) && type != kTypeDataLog;
}

CComposedText NotSupportedText(const CBlockObj& block) {
  const int t = block.m_nType;
  if (t == kTypeFunctionKey) return TableText(u"F%d %s : Not supported!", block.m_nOperand, KindName(t));
  if (t == kTypeDataLog)
    return TableText(u"L%d%s : Not supported!", block.m_nNumber - kDataLogNumber, KindName(t));
  return TableText(u"B%d%s : Not supported!", block.m_nNumber - kFirstFunctionBlockNumber, KindName(t));
}

std::vector<const CBlockObj*> BlocksTheModelDoesNotRun(const CZaradDoc& doc) {
  std::vector<const CBlockObj*> found;
  for (const CBlockObj* block : doc.m_blocks)
    if (!ModelRunsBlockType(doc.m_wModelCode, block->m_nType)) found.push_back(block);
  // Blocks with equal numbers keep their document order.
  std::stable_sort(found.begin(), found.end(),
                   [](const CBlockObj* a, const CBlockObj* b) { return a->m_nNumber < b->m_nNumber; });
  return found;
}

CComposedText NotSupportedLines(const std::vector<const CBlockObj*>& blocks) {
  CComposedText text;
  for (size_t i = 0; i < blocks.size() && i < kNamedBlocks; ++i) {
    if (i > 0) text += AsIs(u"\n");
    text += NotSupportedText(*blocks[i]);
  }
  // Twelve blocks give ten lines and "... and 2 more."; exactly ten give no extra line.
  if (blocks.size() > kNamedBlocks)
    text += AsIs(u"\n") + TableText(u"... and %d more.", static_cast<int>(blocks.size() - kNamedBlocks));
  return text;
}
