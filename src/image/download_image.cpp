#include "image/download_image.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <map>
#include <unordered_set>
#include <vector>

#include "blocks/block_draw.h"
#include "blocks/comm_blocks.h"
#include "blocks/connector_obj.h"
#include "blocks/data_log_block.h"
#include "blocks/ladder_blocks.h"
#include "blocks/operand_blocks.h"
#include "image/block_fit.h"
#include "image/block_labels.h"
#include "image/carried_values.h"
#include "image/core_rule.h"
#include "image/msgtext_layout.h"
#include "image/msgtext_record.h"
#include "image/read_back.h"
#include "image/record_fields.h"
#include "image/startup_bitmap.h"
#include "model/block_codes.h"
#include "model/block_kind.h"
#include "model/connector_pair_index.h"
#include "model/doc_queries.h"
#include "model/model_blocks.h"
#include "model/model_table.h"
#include "model/zarad_doc.h"
#include "msgtext/msg_param_table.h"
#include "msgtext/msg_text_rules.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/widget.h"
#include "platform/composed_text.h"
#include "platform/flat_map.h"
#include "platform/message_sink.h"
#include "platform/ms_clock.h"
#include "platform/string_table.h"

namespace {

constexpr UINT kIdsNoBlocks = 601;
constexpr UINT kIdsInternalError = 604;
constexpr UINT kIdsNoOutput = 607;
constexpr UINT kIdsDownloadFailed = 594;
constexpr int kMasterRole = 1;

// What the pre-download check finds fault with in a block.
enum class UnconnectedRule {
  kOutputNotConnected,   // a block (a ladder contact) with an output connected to nothing
  kContactNotConnected,  // a ladder contact of a function block with neither input nor output connected
  kNotRead,              // a function block of a ladder that no wired contact reads
};
struct UnconnectedBlock {
  const CBlockObj* block;
  UnconnectedRule rule;
};
// The check's findings: the refusal (0, 601 or 607), the blocks it faults in
// the order of their numbers, and how many output-like blocks it counted.
struct UnconnectedBlocks {
  UINT refusal = 0;
  std::vector<UnconnectedBlock> blocks;
  int counted = 0;
  int blocksHeld = 0;  // blocks other than connector halves
};

bool OutputsConnected(const CBlockObj& b) {
  for (int pin = 0; pin < b.OutputPinCount(); ++pin) {
    if (b.m_nSource[kFirstOutputPin + pin] == 0) return false;
  }
  return true;
}

// What the checks and the compile ask of a block's class.
enum ClassBits : unsigned {
  kOutputClass = 1u << 0,  // the compile's lists, in the order they take a block
  kFlagClass = 1u << 1,
  kOpenConnectorClass = 1u << 2,
  kAnalogOutputClass = 1u << 3,
  kAnalogFlagClass = 1u << 4,
  kInputClass = 1u << 5,
  kCountedInFbd = 1u << 6,  // output-like in a function-block diagram
  kConnectorHalfClass = 1u << 7,
  kCountedInLadder = 1u << 8,  // coils, ladder analog outputs, the data log
  kContactClass = 1u << 9,     // a make or an analog contact
  kAnalogContactClass = 1u << 10,
  kModbusClass = 1u << 11,
  kMessageTextClass = 1u << 12,
  kDataLogClass = 1u << 13,
};

// The bits of a block's class, asked of its run-time class (CClassBits keeps them per class).
unsigned ClassBitsOf(const CBlockObj* b) {
  unsigned bits = 0;
  if (IsKind<CBlockOut>(b))
    bits |= kOutputClass;
  else if (IsKind<CBlockFlag>(b))
    bits |= kFlagClass;
  else if (IsKind<CBlockOpenX>(b))
    bits |= kOpenConnectorClass;
  else if (IsKind<CBlockAnalogOut>(b))
    bits |= kAnalogOutputClass;
  else if (IsKind<CBlockAnalogFlag>(b))
    bits |= kAnalogFlagClass;
  else if (IsKind<CBlockIn>(b))
    bits |= kInputClass;
  if (IsKind<CBlockOut, CBlockOpenX, CBlockFlag, CBlockAnalogOut, CBlockAnalogFlag, CBlockDataLog,
             CBlockWIFIOut, CBlockWIFIAOut>(b))
    bits |= kCountedInFbd;
  if (IsKind<CBlockMale, CBlockFemale>(b)) bits |= kConnectorHalfClass;
  if (IsKind<CBlockRelayCoil, CBlockAOutLAD, CBlockDataLog>(b)) bits |= kCountedInLadder;
  if (IsKind<CBlockMake, CBlockAContact>(b)) bits |= kContactClass;
  if (IsKind<CBlockAContact>(b)) bits |= kAnalogContactClass;
  if (IsKind<CBlockMR>(b)) bits |= kModbusClass;
  if (IsKind<CBlockMSGTEXT>(b)) bits |= kMessageTextClass;
  if (IsKind<CBlockDataLog>(b)) bits |= kDataLogClass;
  return bits;
}

// The bits of a block's class, worked out once per class and thread: a
// diagram holds thousands of blocks of a few dozen classes.
class CClassBits {
 public:
  unsigned operator()(const CBlockObj* b) {
    return m_cache.Get(*b, [b] { return ClassBitsOf(b); });
  }

 private:
  static CPerClassCache<unsigned>& ThreadCache() {
    thread_local CPerClassCache<unsigned> cache;
    return cache;
  }
  CPerClassCache<unsigned>& m_cache = ThreadCache();
};

// The FBD rule: output-like blocks are counted, every other block has all its outputs wired.
void CheckFbd(const CZaradDoc& doc, UnconnectedBlocks* found) {
  CClassBits bits;
  for (const CBlockObj* b : doc.m_blocks) {
    if (!IsConnectorType(b->m_nType)) ++found->blocksHeld;
    if (bits(b) & kCountedInFbd)
      ++found->counted;
    else if (!OutputsConnected(*b))
      found->blocks.push_back({b, UnconnectedRule::kOutputNotConnected});
  }
}

void CheckLadder(const CZaradDoc& doc, UnconnectedBlocks* found) {
  CClassBits bits;
  // The operands that a wired element reads: an analog contact, or one whose
  // input is linked (a function block is used when one of them reads it).
  std::unordered_set<int> read;
  for (const CBlockObj* e : doc.m_blocks) {
    if (e->m_nSource[kFirstOutputPin] != 0 &&
        ((bits(e) & kAnalogContactClass) || e->m_nSource[0] != LINK_OPEN))
      read.insert(e->m_nOperand);
  }
  for (const CBlockObj* b : doc.m_blocks) {
    if (!IsConnectorType(b->m_nType)) ++found->blocksHeld;
    const unsigned is = bits(b);
    if (is & kConnectorHalfClass) continue;
    if (is & kCountedInLadder) {
      ++found->counted;
      continue;
    }
    if (is & kContactClass) {
      const int n = b->m_nOperand;
      const bool coil = n >= kFirstCoilNumber && n < kFirstCoilNumber + kCoilNumberCount;
      const bool analogOut = n >= kFirstLadderAnalogOutputNumber &&
                             n < kFirstLadderAnalogOutputNumber + kLadderAnalogOutputNumberCount;
      if (coil || analogOut) continue;
      if (n >= kFirstFunctionBlockNumber && n <= kLastFunctionBlockNumber) {
        if (b->m_nSource[kFirstOutputPin] == 0 && b->m_nSource[0] == LINK_OPEN)
          found->blocks.push_back({b, UnconnectedRule::kContactNotConnected});
        continue;
      }
      if (!OutputsConnected(*b)) found->blocks.push_back({b, UnconnectedRule::kOutputNotConnected});
      continue;
    }
    if (CZaradDoc::GetTypeClass(static_cast<UINT>(b->m_nType)) == 2 && read.count(b->m_nNumber) == 0)
      found->blocks.push_back({b, UnconnectedRule::kNotRead});
  }
}

bool CompileList(CZaradCoreRule& codec, const std::vector<CBlockObj*>& list) {
  for (CBlockObj* b : list) {
    if (codec.CompileBlock(b) <= 0) return false;
  }
  return true;
}

void Fail(UINT id) {
  AfxMessageBox(id, MB_OK | MB_ICONSTOP);
}

}  // namespace

std::vector<BYTE> ToRegisterOrder(const std::vector<BYTE>& image) {
  std::vector<BYTE> out(image);
  for (size_t i = 0; i + 1 < out.size(); i += 2) std::swap(out[i], out[i + 1]);
  return out;
}

DWORD ImageChecksum(const std::vector<BYTE>& table, const std::vector<BYTE>& program) {
  DWORD sum = 0;
  for (size_t i = kLcSize; i + 4 <= table.size(); i += 4) sum += ReadDwordLE(&table[i]);
  for (size_t i = 0; i + 4 <= program.size(); i += 4) sum += ReadDwordLE(&program[i]);
  const size_t size = std::min(program.size(), static_cast<size_t>(kProgramAreaMax));
  sum -= static_cast<DWORD>((kProgramAreaMax - size) / 4);
  return sum;
}

DWORD TextChecksum(const std::vector<BYTE>& pages) {
  DWORD sum = 0;
  for (size_t i = 0; i + 4 <= pages.size(); i += 4) sum += ReadDwordLE(&pages[i]);
  return sum;
}

void StampDownload(DownloadImage& image, const SYSTEMTIME* stamp) {
  std::vector<BYTE>& table = image.image.table;
  if (table.size() != static_cast<size_t>(kTableImageSize)) return;
  SYSTEMTIME at{};
  if (stamp != nullptr)
    at = *stamp;
  else
    GetLocalTime(&at);
  const ImageAreaRow* id = FindImageAreaRow(u"ID");
  WriteDownloadStamp(std::span<BYTE>(table.data() + id->nOffset, static_cast<size_t>(id->nSize)), at);
  image.imageChecksum = ImageChecksum(table, image.image.program);
  CAreaWriter lc(table.data(), kLcSize, kLcImageChecksum);
  lc.Dword(image.imageChecksum);
  image.tableRegisters = ToRegisterOrder(table);
}

namespace {

UnconnectedBlocks FindUnconnectedBlocks(const CZaradDoc& doc) {
  UnconnectedBlocks found;
  // The rules' pass counts the blocks held too.
  if (doc.m_nKind == kDocFbd)
    CheckFbd(doc, &found);
  else if (doc.m_nKind == kDocLadder)
    CheckLadder(doc, &found);
  else
    found.blocksHeld = doc.CountNonConnectorBlocks();
  if (found.blocksHeld == 0) {
    found = UnconnectedBlocks{};
    found.refusal = kIdsNoBlocks;
    return found;
  }
  if (!found.blocks.empty() || found.counted == 0) found.refusal = kIdsNoOutput;
  std::stable_sort(found.blocks.begin(), found.blocks.end(),
                   [](const UnconnectedBlock& a, const UnconnectedBlock& b) {
                     return a.block->m_nNumber < b.block->m_nNumber;
                   });
  return found;
}

CComposedText UnconnectedBlocksText(const UnconnectedBlocks& found, const CZaradDoc& doc,
                                    const std::map<int, CComposedText>& why) {
  const CComposedText line = AsIs(u"\n");
  CComposedText text = AsIs(LoadString(found.refusal));
  if (found.refusal != kIdsNoOutput) return text;
  if (found.counted == 0) text += line + TableText(u"The diagram has no output.");
  // The first few by name, then how many more: a box of a thousand lines helps no one.
  constexpr size_t kNamed = 10;
  for (size_t k = 0; k < found.blocks.size() && k < kNamed; ++k) {
    const CBlockObj& b = *found.blocks[k].block;
    if (const auto it = why.find(b.m_nNumber); it != why.end()) {
      text += line + it->second;
      continue;
    }
    switch (found.blocks[k].rule) {
      case UnconnectedRule::kOutputNotConnected:
        text += line + (IsLadderContact(b.m_nType)
                            ? TableText(u"Contact %s: its output is not connected.",
                                        AsIs(LadderElementLabel(b.m_nType, b.m_nOperand, &doc)))
                            : TableText(u"%s: its output is not connected.", BlockLabel(b)));
        break;
      case UnconnectedRule::kContactNotConnected:
        text += line + TableText(u"Contact %s: neither its input nor its output is connected.",
                                 AsIs(LadderElementLabel(b.m_nType, b.m_nOperand, &doc)));
        break;
      case UnconnectedRule::kNotRead:
        text += line + TableText(u"%s: no contact reads it.", BlockLabel(b));
        break;
    }
  }
  if (found.blocks.size() > kNamed)
    text += line + TableText(u"... and %d more.", static_cast<int>(found.blocks.size() - kNamed));
  return text;
}

}  // namespace

bool CheckUnconnectedBlocks(const CZaradDoc& doc, const std::function<std::map<int, CComposedText>()>& why) {
  const UnconnectedBlocks found = FindUnconnectedBlocks(doc);
  if (found.refusal == 0) return true;
  AfxMessageBox(UnconnectedBlocksText(found, doc, why ? why() : std::map<int, CComposedText>{}),
                MB_OK | MB_ICONSTOP);
  return false;
}

namespace {

// A character of a message text the image cannot carry: the text, its character set on the newer
// series, line and column.
CComposedText MsgUncarriedCellText(int blockNumber, const MsgUncarriedCell& cell, bool newerSeries) {
  const CComposedText text = AsIs(cell.text);
  CComposedText said = MsgTextLineHeading(blockNumber, cell.set, cell.line, newerSeries) + AsIs(u"\n");
  switch (cell.fault) {
    case MsgUncarriedCell::kNoGlyph:
      said += TableText(u"The character \"%ls\" in column %d is none the device shows in this character set.",
                        text, cell.column);
      break;
    case MsgUncarriedCell::kUnderElement:
      said += TableText(
          u"The character \"%ls\" in column %d lies under the element in columns %d to %d; the device keeps "
          u"no "
          u"character there.",
          text, cell.column, cell.first, cell.last);
      break;
    case MsgUncarriedCell::kLastColumn:
      said +=
          TableText(u"The character \"%ls\" in column %d takes two columns; the line ends in that column.",
                    text, cell.column);
      break;
    case MsgUncarriedCell::kSecondColumnTaken:
      said += TableText(u"The character \"%ls\" in column %d takes two columns, but column %d holds \"%ls\".",
                        text, cell.column, cell.column + 1, AsIs(cell.other));
      break;
    case MsgUncarriedCell::kNone:
      break;
  }
  return said + AsIs(u"\n") + TableText(u"Correct it in the message text, then download again.");
}

// The message texts among blocks checked (the first fault named); true when all fit.
template <class Blocks>
bool CheckTextBlocks(const CZaradDoc& doc, const Blocks& blocks) {
  const bool newer = IsNewerImageSeries(doc.m_wModelCode);
  // How far right the compile takes an element: its record stays clear of the settings.
  // The block an element's record is written for, as the compile finds it.
  const auto blockOf = [&doc](const CWidget& e) {
    return e.m_pBlock != nullptr ? e.m_pBlock : doc.FindBlockByNumber(e.m_nNumber);
  };
  const MsgLastStartColumn lastStart = [&blockOf](const CWidget& e, int set, int line) {
    return MsgLastRecordColumn(MsgElementRecordShape(e, blockOf(e)), set, line);
  };
  // What the element's record would keep changed.
  const MsgUncarriedCheck uncarried = [&blockOf, newer, &doc](const CWidget& e) {
    return FindMsgUncarriedValue(e, blockOf(e), newer, doc.m_nScopeTime);
  };
  // The columns its record takes (a record may take more than a narrow element).
  const MsgRecordColumns recordColumns = [&blockOf](const CWidget& e) {
    return MsgElementRecordShape(e, blockOf(e)).bytes;
  };
  CClassBits bits;
  int count = 0;
  for (const CBlockObj* b : blocks) {
    if (!(bits(b) & kMessageTextClass)) continue;
    ++count;
    const auto* text = static_cast<const CBlockMSGTEXT*>(b);
    if (const MsgLayoutFault fault = FindMsgLayoutFault(*text, newer, lastStart, uncarried, recordColumns)) {
      AfxMessageBox(MsgLayoutFaultText(b->m_nNumber, fault), MB_OK | MB_ICONSTOP);
      return false;
    }
    if (const MsgUncarriedCell cell = FindMsgUncarriedCell(*text, newer, doc.m_nCharSet1, doc.m_nCharSet2)) {
      AfxMessageBox(MsgUncarriedCellText(b->m_nNumber, cell, newer), MB_OK | MB_ICONSTOP);
      return false;
    }
  }
  // The newer series keeps each message text on a page of its own, the older one in
  // 64 bytes of area C (a file made elsewhere may hold more than the editor adds).
  const int most = newer ? kMaxTextPages : FindImageAreaRow(u"C")->nSize / msgtext_layout::kTextAreaPerBlock;
  if (count > most) {
    AfxMessageBox(TableText(u"The program has %d message texts; the device holds %d only. Remove %d of them, "
                            u"then download again.",
                            count, most, count - most),
                  MB_OK | MB_ICONSTOP);
    return false;
  }
  return true;
}

// The data log as the program image carries it: a protection the head's word
// keeps (0xFFFF there says the image holds no data log), no more items than
// its area holds, and each item names a function block of the diagram (with
// the position of a parameter that block's type records), or an input,
// output, flag, analog input, analog output or analog flag. The first that
// does not is named.
bool CheckDataLogItems(const CZaradDoc& doc, const CBlockDataLog& log) {
  const CComposedText correct =
      AsIs(u"\n") + TableText(u"Correct it in the data log's properties, then download again.");
  if (const std::optional<UncarriedValue> v = FindUncarriedDataLogValue(log)) {
    AfxMessageBox(UncarriedValueText(TableText(u"The data log"), *v) + correct, MB_OK | MB_ICONSTOP);
    return false;
  }
  // A device's data log reads one input, En (pin 0): a file made elsewhere may wire others.
  for (int pin = 1; pin < log.InputPinCount(); ++pin) {
    if (NamesNoBlock(log.m_nSource[pin])) continue;
    AfxMessageBox(TableText(u"The data log's input %d reads %s; a device's data log reads its input En only. "
                            u"Remove that connection, then download again.",
                            pin + 1, NumberLabel(log.m_nSource[pin])),
                  MB_OK | MB_ICONSTOP);
    return false;
  }
  const int count = static_cast<int>(log.m_items.size());
  if (count > kMaxDataLogItems) {
    AfxMessageBox(
        TableText(u"The data log holds %d items; the device's data log has room for %d. Remove %d of "
                  u"them, then download again.",
                  count, kMaxDataLogItems, count - kMaxDataLogItems),
        MB_OK | MB_ICONSTOP);
    return false;
  }
  static constexpr std::pair<int, int> kLogged[] = {{kFirstInputOperand, kInputOperandCount},
                                                    {kFirstOutputOperand, kOutputOperandCount},
                                                    {kFirstFlagOperand, kFlagOperandCount},
                                                    {kFirstAnalogInputOperand, kAnalogInputOperandCount},
                                                    {kFirstAnalogOutputOperand, kAnalogOutputOperandCount},
                                                    {kFirstAnalogFlagOperand, kAnalogFlagOperandCount}};
  int k = 0;
  for (const DataLogItem& item : log.m_items) {
    ++k;
    const int n = item.m_nOperand;
    const CBlockObj* named = doc.FindBlockByNumber(n);
    if (named != nullptr && CZaradDoc::GetTypeClass(static_cast<UINT>(named->m_nType)) == 2) {
      // The positions the device logs of the block's type (at most the 4 bits the item keeps).
      const int positions =
          std::min(static_cast<int>(GetMsgRecordableParams(named->m_nType).size()), kDataLogParamPositions);
      const int position = item.m_nParamIndex;
      if (position >= 0 && position < positions) continue;
      AfxMessageBox(
          positions == 0
              ? TableText(u"Data log item %d records a parameter of B%d, which has none the data log "
                          u"can record.",
                          k, n - kFirstFunctionBlockNumber) +
                    correct
              : TableText(u"Data log item %d records the parameter at position %d of B%d; the device "
                          u"takes positions 0 to %d only.",
                          k, position, n - kFirstFunctionBlockNumber, positions - 1) +
                    correct,
          MB_OK | MB_ICONSTOP);
      return false;
    }
    if (std::any_of(std::begin(kLogged), std::end(kLogged),
                    [n](const std::pair<int, int>& r) { return n >= r.first && n < r.first + r.second; }))
      continue;
    AfxMessageBox((IsFunctionBlockNumber(n)
                       ? TableText(u"Data log item %d names B%d, which the diagram does not hold.", k,
                                   n - kFirstFunctionBlockNumber)
                       : TableText(u"Data log item %d names %d, which the data log cannot record.", k, n)) +
                      correct,
                  MB_OK | MB_ICONSTOP);
    return false;
  }
  return true;
}

}  // namespace

bool CheckValuesCarried(const CZaradDoc& doc) {
  const bool newer = IsNewerImageSeries(doc.m_wModelCode);
  const CComposedText newline = AsIs(u"\n");
  bool textSettings = false;
  if (const std::optional<UncarriedValue> v = FindUncarriedSettingsValue(doc, &textSettings)) {
    AfxMessageBox(textSettings
                      ? UncarriedValueText(TableText(u"The message-text settings"), *v) + newline +
                            TableText(u"Correct it in the message-text settings, then download again.")
                      : UncarriedValueText(TableText(u"The program properties"), *v) + newline +
                            TableText(u"Correct it in the program properties, then download again."),
                  MB_OK | MB_ICONSTOP);
    return false;
  }
  std::vector<const CBlockObj*> named;
  int functionBlocks = 0;
  long long programBytes = 0;
  for (const CBlockObj* b : doc.m_blocks) {
    if (!CZaradCoreRule::IsProgramFunctionBlock(*b)) {
      // An operand numbered past what the image names (a file made elsewhere).
      if (!IsOperandNumberCarried(*b)) {
        int first = 0;
        int count = 0;
        OperandNumberRange(b->m_nType, &first, &count);
        AfxMessageBox(TableText(u"%ls (number %d): the device numbers blocks of its kind %ls to %ls only.",
                                BlockLabel(*b), b->m_nNumber, AsIs(OperandBlockLabel(b->m_nType, first)),
                                AsIs(OperandBlockLabel(b->m_nType, first + count - 1))) +
                          newline +
                          TableText(u"Replace it with a new block of its kind, then download again."),
                      MB_OK | MB_ICONSTOP);
        return false;
      }
      if (const std::optional<UncarriedValue> v = FindUncarriedOperandValue(*b)) {
        AfxMessageBox(UncarriedValueText(BlockLabel(*b), *v) + newline +
                          TableText(u"Correct it in the block's properties, then download again."),
                      MB_OK | MB_ICONSTOP);
        return false;
      }
      continue;
    }
    ++functionBlocks;
    // (A record laid out otherwise than its type's is read back after the compile.)
    programBytes += RecordBytes(*b, doc.m_wModelCode);
    if (const std::optional<UncarriedValue> v = FindUncarriedBlockValue(*b, newer)) {
      AfxMessageBox(UncarriedValueText(BlockLabel(*b), *v) + newline +
                        TableText(u"Correct it in the block's properties, then download again."),
                    MB_OK | MB_ICONSTOP);
      return false;
    }
    if (!b->m_strName.IsEmpty()) named.push_back(b);
  }
  // More function blocks than the device holds (a file made elsewhere: the editor adds no more).
  if (functionBlocks > kMaxFunctionBlocks) {
    AfxMessageBox(
        TableText(u"The program has %d function blocks; the device holds %d only. Remove %d of them, "
                  u"then download again.",
                  functionBlocks, kMaxFunctionBlocks, functionBlocks - kMaxFunctionBlocks),
        MB_OK | MB_ICONSTOP);
    return false;
  }
  // Records past the program area: the first of them, in the order the compile lays them, named.
  if (programBytes > kProgramAreaMax) {
    std::vector<const CBlockObj*> functions;
    for (const CBlockObj* b : doc.m_blocks)
      if (CZaradCoreRule::IsProgramFunctionBlock(*b)) functions.push_back(b);
    std::stable_sort(functions.begin(), functions.end(),
                     [](const CBlockObj* a, const CBlockObj* b) { return a->m_nNumber < b->m_nNumber; });
    long long end = 0;
    const CBlockObj* firstPast = functions.back();
    for (const CBlockObj* b : functions) {
      end += RecordBytes(*b, doc.m_wModelCode);
      if (end > kProgramAreaMax) {
        firstPast = b;
        break;
      }
    }
    AfxMessageBox(TableText(u"The function blocks of the program take %d bytes; the device's program area "
                            u"holds %d bytes only, and %ls is the first past it.",
                            static_cast<int>(programBytes), kProgramAreaMax, BlockLabel(*firstPast)) +
                      newline + TableText(u"Remove blocks the program can do without, then download again."),
                  MB_OK | MB_ICONSTOP);
    return false;
  }
  // The names past the areas' last entry: the first of them, as the compile meets them, named.
  if (named.size() > static_cast<size_t>(kMaxNamedBlocks)) {
    const auto firstPast = named.begin() + kMaxNamedBlocks;
    std::nth_element(named.begin(), firstPast, named.end(),
                     [](const CBlockObj* a, const CBlockObj* b) { return a->m_nNumber < b->m_nNumber; });
    AfxMessageBox(TableText(u"%d blocks of the program have a name; the device keeps the names of %d blocks "
                            u"only, and %ls is the first past them.",
                            static_cast<int>(named.size()), kMaxNamedBlocks, BlockLabel(**firstPast)) +
                      newline + TableText(u"Clear the names of blocks that need none, then download again."),
                  MB_OK | MB_ICONSTOP);
    return false;
  }
  return true;
}

bool CheckBlocksTheModelRuns(const CZaradDoc& doc) {
  const std::vector<const CBlockObj*> notRun = BlocksTheModelDoesNotRun(doc);
  if (notRun.empty()) return true;
  const bool one = notRun.size() == 1;
  const CComposedText model = ModelNameText(doc.m_wModelCode);
  AfxMessageBox(
      TableText(one ? u"%s does not run this block of the program:"
                    : u"%s does not run these blocks of the program:",
                model) +
          AsIs(u"\n") + NotSupportedLines(notRun) + AsIs(u"\n") +
          TableText(one ? u"Remove the block, or choose a device model that runs it on the Hardware "
                          u"page of File > Properties, then download again."
                        : u"Remove the blocks, or choose a device model that runs them on the "
                          u"Hardware page of File > Properties, then download again."),
      MB_OK | MB_ICONSTOP);
  return false;
}

bool CheckMessageTexts(const CZaradDoc& doc) {
  return CheckTextBlocks(doc, doc.m_blocks);
}

bool CheckDataLog(const CZaradDoc& doc) {
  // The newer series carries the data log in the program image.
  if (!IsNewerImageSeries(doc.m_wModelCode)) return true;
  CClassBits bits;
  for (const CBlockObj* b : doc.m_blocks) {
    if ((bits(b) & kDataLogClass) && !CheckDataLogItems(doc, *static_cast<const CBlockDataLog*>(b)))
      return false;
  }
  return true;
}

bool CompileProgram(CZaradDoc& doc, CZaradCoreRule& codec) {
  // The compile changes no block or wire: the sources it reads through
  // connector pairs are asked of an index.
  CConnectorPairLoan pairs(doc);
  std::vector<CBlockObj*> functions, outputs, flags, openConnectors, analogOut, analogFlags, inputs;
  const CBlockDataLog* log = nullptr;
  CClassBits bits;
  for (CBlockObj* b : doc.m_blocks) {
    if (CZaradCoreRule::IsProgramFunctionBlock(*b)) {
      functions.push_back(b);
      continue;
    }
    const unsigned is = bits(b);
    if ((is & kDataLogClass) && log == nullptr) log = static_cast<const CBlockDataLog*>(b);
    if (is & kOutputClass)
      outputs.push_back(b);
    else if (is & kFlagClass)
      flags.push_back(b);
    else if (is & kOpenConnectorClass)
      openConnectors.push_back(b);
    else if (is & kAnalogOutputClass)
      analogOut.push_back(b);
    else if (is & kAnalogFlagClass)
      analogFlags.push_back(b);
    else if (is & kInputClass)
      inputs.push_back(b);
  }
  const auto byNumber = [](const CBlockObj* a, const CBlockObj* b) { return a->m_nNumber < b->m_nNumber; };
  for (auto* list : {&functions, &outputs, &flags, &openConnectors, &analogOut, &analogFlags, &inputs})
    std::stable_sort(list->begin(), list->end(), byNumber);
  analogOut.insert(analogOut.end(), analogFlags.begin(), analogFlags.end());
  // What this pass found, the codec need not look for again.
  codec.SetProgramFunctionBlocks(functions);
  codec.SetDataLog(log);

  const bool first =
      CompileList(codec, functions) && CompileList(codec, outputs) && CompileList(codec, flags);
  bool ok = first && CompileList(codec, openConnectors) && CompileList(codec, analogOut);
  if (first) codec.WriteHeaderAreas();
  if (!ok) return false;
  ok = CompileList(codec, inputs);
  return codec.WriteSettingsAreas() && ok;
}

namespace {

// A Modbus block reads and writes through a port the program makes the master; named when not.
bool ModbusPortIsMaster(const CZaradDoc& doc, const CBlockMR& b) {
  const int port = b.m_nPort;
  if (port >= 0 && port < 3 && doc.m_ports[port].nRole == kMasterRole) return true;
  AfxMessageBox(TableText(u"Error!, Modbus Block B%d's Port Setting Should be Master, Please Check!",
                          b.m_nNumber - kFirstFunctionBlockNumber),
                MB_OK | MB_ICONSTOP);
  return false;
}

}  // namespace

bool CheckModbusPorts(const CZaradDoc& doc) {
  // The Modbus kinds by their type codes: a class the file names always is its type's.
  for (const CBlockObj* b : doc.m_blocks)
    if ((b->m_nType == kTypeMR || b->m_nType == kTypeMW) &&
        !ModbusPortIsMaster(doc, static_cast<const CBlockMR&>(*b)))
      return false;
  return true;
}

namespace {

// What the device cannot take, named before the compile, each once (the blocks the checks
// look at found in one pass): a block of a kind the model has not, first; a message text
// the device cannot show, or one past its pages, is named, not left to fail the compile;
// so is the data log the newer series carries, and a value the image would carry changed.
// A Modbus port numbered past the three is named as a value first; the role after it.
[[gnu::noinline]] bool CheckBeforeTheCompile(const CZaradDoc& doc, const std::vector<const CBlockObj*>& texts,
                                             const std::vector<const CBlockDataLog*>& logs,
                                             const std::vector<const CBlockMR*>& modbus) {
  if (!CheckBlocksTheModelRuns(doc)) return false;
  if (!CheckTextBlocks(doc, texts)) return false;
  if (IsNewerImageSeries(doc.m_wModelCode))
    for (const CBlockDataLog* log : logs)
      if (!CheckDataLogItems(doc, *log)) return false;
  if (!CheckValuesCarried(doc)) return false;
  for (const CBlockMR* b : modbus)
    if (!ModbusPortIsMaster(doc, *b)) return false;
  return true;
}

// The download prepared; stamped (area ID, the image checksum, the table's register copy)
// with stamp or the current time, unless it is left for StampDownload.
bool Prepare(CZaradDoc& doc, DownloadImage* out, const SYSTEMTIME* stamp, bool stamped, bool checked) {
  // The checks and the compile change no block or wire: one pair index and one
  // number index (the codec's) answer every question they ask, each once.
  CConnectorPairLoan pairs(doc);
  CZaradCoreRule codec(&doc);
  // Capability counters; what the checks look at, by class, in one pass.
  std::fill(std::begin(doc.m_nCapCounts), std::end(doc.m_nCapCounts), 0);
  int textBlocks = 0;
  std::vector<const CBlockObj*> texts;
  std::vector<const CBlockMR*> modbus;
  std::vector<const CBlockDataLog*> logs;
  const bool newer = IsNewerImageSeries(doc.m_wModelCode);
  CClassBits bits;
  for (const CBlockObj* b : doc.m_blocks) {
    const unsigned is = bits(b);
    if (is & kModbusClass) {
      modbus.push_back(static_cast<const CBlockMR*>(b));
    } else if (CZaradDoc::GetTypeClass(static_cast<UINT>(b->m_nType)) == 2) {
      if (b->m_byCaps & 0x04) ++doc.m_nCapCounts[0];
      if (b->m_byCaps & 0x02) ++doc.m_nCapCounts[1];
      if (b->m_byCaps & 0x01) ++doc.m_nCapCounts[2];
    }
    if (is & kMessageTextClass) {
      texts.push_back(b);
      if (newer) ++textBlocks;
    }
    if (is & kDataLogClass) logs.push_back(static_cast<const CBlockDataLog*>(b));
  }
  if (!checked && !CheckBeforeTheCompile(doc, texts, logs, modbus)) return false;

  // (A record whose length differs by series takes the model's in the image; the block keeps
  // what the user left in it, as do the message texts, whose slots the image alone keeps.)
  codec.AllocateBuffers(kImageModeDownload, textBlocks);
  if (stamp != nullptr) codec.SetDownloadTime(*stamp);

  // The start-up logo.
  std::vector<BYTE>& table = codec.TableImage();
  BYTE logo[kLogoBytes];
  if (LoadStartupBitmap(doc.m_strLogoFile, true, logo) == kBitmapOk) {
    if (doc.m_bLogoInverse) {
      for (BYTE& byte : logo) byte = static_cast<BYTE>(~byte);
    }
    table[kLcHasLogo] = 1;
    std::memcpy(&table[kLcLogo], logo, kLogoBytes);
  } else if (doc.m_bHasLogoImage && doc.m_pLogoImage && doc.m_strLogoFile.IsEmpty()) {
    table[kLcHasLogo] = 1;
    std::memcpy(&table[kLcLogo], doc.m_pLogoImage.get(), kLogoBytes);
  }

  if (!CompileProgram(doc, codec)) {
    // A record laid out otherwise than its type's may not fit where the compile lays it.
    for (const CBlockObj* odd : codec.RecordsToReadBack()) {
      if (const RecordLayoutFault fault = FindRecordLayoutFault(*odd, doc.m_wModelCode)) {
        AfxMessageBox(RecordLayoutFaultText(BlockLabel(*odd), fault) + AsIs(u"\n") +
                          TableText(u"Replace it with a new block of its kind, then download again."),
                      MB_OK | MB_ICONSTOP);
        return false;
      }
    }
    Fail(kIdsInternalError);
    return false;
  }

  DownloadImage result;
  result.image.table = table;
  result.image.program = codec.ProgramArea();
  result.image.pages = codec.TextPages();
  // What goes out must come back as the diagram holds it.
  if (!CheckReadBack(doc, codec, result.image)) return false;
  result.textPages = newer ? textBlocks : 0;
  result.imageWords = static_cast<WORD>((kTableImageSize + codec.ProgramAreaSizeBytes()) / 2);
  if (newer) {
    result.textChecksum = TextChecksum(result.image.pages);
    CAreaWriter text(result.image.table.data(), kLcSize, kLcTextWords);
    text.Word(static_cast<int>(result.image.pages.size() / 2));
    text.Dword(result.textChecksum);
  }
  if (stamped) StampDownload(result, stamp);
  result.programRegisters = ToRegisterOrder(result.image.program);
  result.textRegisters = ToRegisterOrder(result.image.pages);
  *out = std::move(result);
  return true;
}

bool PrepareGuarded(CZaradDoc& doc, DownloadImage* out, const SYSTEMTIME* stamp, bool stamped = true,
                    bool checked = false) {
  try {
    return Prepare(doc, out, stamp, stamped, checked);
  } catch (const std::exception&) {
    Fail(kIdsDownloadFailed);
    return false;
  }
}

}  // namespace

bool PrepareDownload(CZaradDoc& doc, DownloadImage* out) {
  return PrepareGuarded(doc, out, nullptr);
}

bool PrepareDownload(CZaradDoc& doc, DownloadImage* out, const SYSTEMTIME& stamp) {
  return PrepareGuarded(doc, out, &stamp);
}

bool PrepareDownloadToStamp(CZaradDoc& doc, DownloadImage* out, bool checked) {
  return PrepareGuarded(doc, out, nullptr, false, checked);
}
