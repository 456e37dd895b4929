// Document queries: hit tests over the lists, wire and comment list upkeep,
// the duplicate-wire and connector-wire lookups, operand labels and the block
// lists of the parameter pages.
#include "model/doc_queries.h"

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <iterator>

#include "model/block_captions.h"
#include "model/block_codes.h"
#include "model/block_comment.h"
#include "model/block_obj.h"
#include "model/block_registry.h"
#include "model/connect_line_obj.h"
#include "model/connector_pair_index.h"
#include "model/diagram_limits.h"
#include "model/zarad_doc.h"
#include "platform/composed_text.h"
#include "platform/file_util.h"

namespace {

// Only the left and right edges move; top and bottom stay as the body has them. The sums run in 64
// bits and are clamped, because a body close to the int limits would overflow when widened. With
// reach 9, a body from 100 to 160 becomes 91 to 169.
CRect WidenedBody(const CBlockObj* block, int reach) {
  CRect r;
  block->GetBodyRect(&r);
  const long long left = static_cast<long long>(r.left) - reach;
  const long long right = static_cast<long long>(r.right) + reach;
  r.left = static_cast<int>(std::max<long long>(left, INT_MIN));
  r.right = static_cast<int>(std::min<long long>(right, INT_MAX));
  return r;
}

// Where bodies overlap, the block that comes earlier in m_blocks wins. PtInRect counts the left
// and top edges as inside but not the right and bottom ones, so a body widened to 91..169 is hit
// at x 91 and missed at x 169.
CBlockObj* FindBlockWidened(const CZaradDoc& doc, CPoint pt, int reach) {
  for (CBlockObj* block : doc.m_blocks) {
    if (WidenedBody(block, reach).PtInRect(pt)) return block;
  }
  return nullptr;
}

// ---- Operand labels ---------------------------------------------------------

const char16_t* PrefixOfType(int type) {
  // A type without a case here gets "B", and that includes the ladder analog output.
  // GetOperandLabel does not show that "B" for it, since LadderElementLabel picks its own prefix.
  switch (type) {
    case kTypeInput:
    case kTypeMakeContact:
    case kTypeBreakContact:
      return u"I";
    case kTypeCursorKey:
      return u"C";
    case kTypeShiftBit:
      return u"S";
    case kTypeLowSignal:
      return u"Low";
    case kTypeHighSignal:
      return u"High";
    case kTypeOutput:
    case kTypeRelayCoil:
    case kTypeInvertedCoil:
      return u"Q";
    case kTypeOpenConnector:
      return u"X";
    case kTypeFlag:
      return u"M";
    case kTypeAnalogInput:
    case kTypeAnalogContact:
      return u"AI";
    case kTypeAnalogOutput:
      return u"AQ";
    case kTypeAnalogFlag:
      return u"AM";
    case kTypeFunctionKey:
      return u"F";
    case kTypeDataLog:
      return u"L";
    default:
      return u"B";
  }
}

// "%ls%lld" of the prefix and v.
CString Plain(const char16_t* prefix, long long v) {
  std::u16string out(prefix);
  AppendDecimal(out, v);
  return CString(std::move(out));
}

// "%ls%lld%02lld" of the prefix, v / divisor and v % divisor.
CString Channel(const char16_t* prefix, long long v, int divisor) {
  std::u16string out(prefix);
  // The quotient is written as it is and the remainder with two digits, both counted from zero: 35
  // with divisor 32 gives 1 and 03, so "I103".
  AppendDecimal(out, v / divisor);
  AppendDecimal(out, v % divisor, 2);
  return CString(std::move(out));
}

CString Unknown(const char16_t* prefix) {
  return CString(prefix) + u"?";
}

// Both ends belong to the range.
bool InRange(long long v, long long first, long long last) {
  return v >= first && v <= last;
}

// The operand blocks 600-611 (index type - 600): the prefix of their label, the first
// number of their range and how the offset splits (0: a running number).
struct OperandPrefix {
  const char16_t* prefix;
  // Subtracted from the block number to get the offset that the label shows.
  int base;
  int split;  // 0: running number; 16 on 602: the dotted register.bit form
};
// OperandBlockLabel indexes this table with the type less kFirstOperandType, so the entries must
// stand in the order of the type codes. A swapped pair would still compile and put the wrong
// prefix on both types.
constexpr OperandPrefix kOperandPrefixes[] = {
    {u"I", 100, 32}, {u"C", 1280, 0}, {u"S", 1000, 16}, {u"lo", 1870, 0}, {u"hi", 2900, 0}, {u"Q", 600, 16},
    {u"X", 4800, 0}, {u"M", 1316, 0}, {u"AI", 4000, 8}, {u"AQ", 4230, 4}, {u"AM", 4288, 0}, {u"F", 1300, 0},
};
// Checks the number of entries only; their order is not covered.
static_assert(std::size(kOperandPrefixes) == kLastOperandType - kFirstOperandType + 1);

// One row of the ladder label table: the operand range, the element types it
// names, the prefix, the base and the divisor (0 for none).
struct LadderLabelRow {
  // nFirst and nLast are both inclusive. The ranges of the rows do not overlap, so one operand
  // matches at most one row.
  int nFirst;
  int nLast;
  // An initializer_list refers to its values without owning them. They last here because the rows
  // are built in place inside the static table; a row assembled elsewhere from a temporary list
  // would be left with dangling types.
  std::initializer_list<int> types;
  const char16_t* pszPrefix;
  int nBase;
  int nDivisor;
};

// The rows below the two that address another element, tried from the top.
const LadderLabelRow kLadderRows[] = {
    {kFirstFunctionBlockNumber,
     20999,
     {kTypeMakeContact, kTypeBreakContact, kTypeAnalogContact},
     u"B",
     kFirstFunctionBlockNumber,
     0},
    {4800, 8999, {kTypeRelayCoil, kTypeInvertedCoil}, u"X", 4800, 0},
    {4288, 4799, {kTypeAnalogContact, kTypeLadderAnalogOutput}, u"AM", 4288, 0},
    {4230, 4287, {kTypeAnalogContact, kTypeLadderAnalogOutput}, u"AQ", 4230, 4},
    {4000, 4229, {kTypeAnalogContact}, u"AI", 4000, 8},
    {2900, 3899, {kTypeMakeContact, kTypeBreakContact}, u"High", 2900, 0},
    {1870, 2899, {kTypeMakeContact, kTypeBreakContact}, u"Low", 1870, 0},
    {1316, 1869, {kTypeMakeContact, kTypeBreakContact, kTypeRelayCoil, kTypeInvertedCoil}, u"M", 1316, 0},
    {1300, 1315, {kTypeMakeContact, kTypeBreakContact}, u"F", 1300, 0},
    {1000, 1299, {kTypeMakeContact, kTypeBreakContact}, u"S", 1000, 0},
    {600, 999, {kTypeMakeContact, kTypeBreakContact, kTypeRelayCoil, kTypeInvertedCoil}, u"Q", 600, 16},
    {100, 599, {kTypeMakeContact, kTypeBreakContact}, u"I", 100, 32},
};

// Label of a contact that addresses another element (a coil, or a ladder
// analog output) by its number: the operand of that element decides.
CString LabelThroughElement(const CZaradDoc& doc, int number, const char16_t* fallbackPrefix,
                            bool analogOutput) {
  // The number is only a way to reach the element; the label comes from that element's own
  // operand. If contact 21005 names a coil whose operand is 617, the offset is 17 and the label
  // "Q101". A missing element gives the fallback prefix with "?".
  const CBlockObj* element = doc.FindBlockByNumber(number);
  if (!element) return Unknown(fallbackPrefix);
  const long long o2 = element->m_nOperand;
  // The flag picks which ranges are accepted, so a digital contact that reaches an element with an
  // analog operand ends in "?" instead of borrowing an analog name. These ranges are narrower than
  // the matching ones in kLadderRows: Q stops at 727 here, which is "Q715", while the table goes
  // on to 999.
  if (analogOutput) {
    if (InRange(o2, 4288, 4799)) return Plain(u"AM", o2 - 4288);
    if (InRange(o2, 4230, 4261)) return Channel(u"AQ", o2 - 4230, 4);
  } else {
    if (InRange(o2, 1316, 1827)) return Plain(u"M", o2 - 1316);
    if (InRange(o2, 600, 727)) return Channel(u"Q", o2 - 600, 16);
    if (InRange(o2, 4800, 4927)) return Plain(u"X", o2 - 4800);
  }
  return Unknown(fallbackPrefix);
}

CString LadderElementLabel(const CZaradDoc& doc, int type, int operand) {
  // This prefix is used only for a label that ends in "?", or handed on as the fallback for one. A
  // resolved operand takes its prefix from the matching row or from the element it leads to.
  const char16_t* prefix = u"I";
  if (type == kTypeAnalogContact) prefix = u"AI";
  if (type == kTypeRelayCoil || type == kTypeInvertedCoil) prefix = u"Q";
  if (type == kTypeLadderAnalogOutput) prefix = u"AQ";
  const long long o = operand;
  // Operands fall into three bands: from 22000 they name an analog output element, from 21000 to
  // 21999 a coil, and below that an address looked up in kLadderRows. In the upper two bands, a
  // type other than the contacts tested falls through to the "?" label.
  if (o >= 22000) {
    if (type == kTypeAnalogContact) return LabelThroughElement(doc, operand, prefix, true);
  } else if (o >= 21000) {
    if (type == kTypeMakeContact || type == kTypeBreakContact)
      return LabelThroughElement(doc, operand, prefix, false);
  } else {
    for (const LadderLabelRow& row : kLadderRows) {
      if (!InRange(o, row.nFirst, row.nLast)) continue;
      // The range has matched but the type may not use it. No other row can hold the same operand,
      // so the search ends here: a relay coil on operand 150 stops at the "I" row and becomes
      // "Q?".
      if (std::find(row.types.begin(), row.types.end(), type) == row.types.end()) break;
      // This span covers exactly the "Low" and "High" rows. A fixed signal level is shown by name
      // alone, without an offset.
      if (InRange(o, 1870, 3899)) return CString(row.pszPrefix);
      // Operand 617 on a coil has offset 17 in the "Q" row; divided by 16 that is 1 and 1, so
      // "Q101". Rows with divisor 0 take the running number below, as 1320 does with "M4".
      if (row.nDivisor) return Channel(row.pszPrefix, o - row.nBase, row.nDivisor);
      return Plain(row.pszPrefix, o - row.nBase);
    }
  }
  // An operand the element's type cannot address (the element sheet never makes one).
  return Unknown(prefix);
}

// Logic gates need their own test because the type class alone does not keep them out.
bool IsPlainFunctionBlock(const CBlockObj* block) {
  return CZaradDoc::GetTypeClass(static_cast<UINT>(block->m_nType)) == 2 && !block->IsLogicGate();
}

std::vector<CString> ListBlocksWithCaps(const CZaradDoc& doc, int numberToLeaveOut, BYTE caps) {
  std::vector<CString> out;
  for (const CBlockObj* block : doc.m_blocks) {
    if (block->m_nNumber == numberToLeaveOut || !IsPlainFunctionBlock(block)) continue;
    // One shared bit is enough, so a mask with several bits would list blocks that have just one
    // of them. The callers here pass a single bit each.
    if (block->m_byCaps & caps) out.push_back(ChoiceText(block));
  }
  return out;
}

}  // namespace

CString ChoiceText(const CBlockObj* block) {
  return ChoiceText(block->m_nNumber, block->m_nType);
}

// Nothing is put between the number and the caption, so any gap must come from the caption itself.
// Block 9012 starts with "B12".
CString ChoiceText(int number, int type) {
  return FormatString(u"B%d", number - kFirstFunctionBlockNumber) +
         LookupBlockName(g_BlockCaptionMap, static_cast<UINT>(type));
}

CBlockObj* FindBlockAt(const CZaradDoc& doc, CPoint pt) {
  return FindBlockWidened(doc, pt, 0);
}

CBlockObj* FindBlockWithPinsAt(const CZaradDoc& doc, CPoint pt) {
  return FindBlockWidened(doc, pt, kPinStubReach);
}

// Edges are summed in 64 bits, so a position near the int limit plus the size cannot wrap round.
// The right and bottom edges are outside, which means a comment of zero width or height is not hit
// at any point.
CBlockComment* FindCommentAt(const CZaradDoc& doc, CPoint pt) {
  for (CBlockComment* comment : doc.m_comments) {
    const long long x = pt.x, y = pt.y;
    const long long left = comment->m_ptPos.x, top = comment->m_ptPos.y;
    if (x >= left && x < left + comment->m_size.cx && y >= top && y < top + comment->m_size.cy)
      return comment;
  }
  return nullptr;
}

CConnectLineObj* FindConnectionAt(const CZaradDoc& doc, CPoint pt) {
  return CConnectLineObj::FindAt(&doc, pt);
}

// The rectangle is emptied before the tests so that an early FALSE does not leave old coordinates
// with the caller. The pin range must be tested before m_nPinType is indexed.
BOOL GetPinRect(CRect* out, const CBlockObj* block, int pin) {
  out->SetRectEmpty();
  if (!block || pin < 0 || pin >= kPinCount || block->m_nPinType[pin] == PIN_NONE) return FALSE;
  return block->GetPinRect(out, pin, kPinMarkSize);
}

CConnectLineObj* AddConnection(CZaradDoc& doc, std::unique_ptr<CConnectLineObj> wire) {
  // A null must not enter the list: the lookups in this file dereference each wire without testing
  // it.
  if (!wire) return nullptr;
  return doc.m_connections.AddTail(std::move(wire));
}

// Ownership passes to the caller, so ignoring the result destroys the wire. Keep it if the wire is
// to be put back later.
std::unique_ptr<CConnectLineObj> RemoveConnection(CZaradDoc& doc, const CConnectLineObj* wire) {
  return doc.m_connections.Detach(wire);
}

CBlockComment* AddComment(CZaradDoc& doc, std::unique_ptr<CBlockComment> comment) {
  // FindCommentAt reads each entry without a null test, so a null is turned away here.
  if (!comment) return nullptr;
  return doc.m_comments.AddTail(std::move(comment));
}

BOOL IsDuplicateConnection(const CZaradDoc& doc, const CConnectLineObj* wire, const CBlockObj* block,
                           int pin) {
  if (!wire || doc.m_connections.IsEmpty()) return FALSE;
  // Only the fixed end is read from the wire; the dragged end is replaced by the block and pin
  // passed in, since the wire may still hold its former end there.
  const bool startFixed = wire->m_nDragEnd == 1;
  const CBlockObj* fixedBlock = startFixed ? wire->m_pStartBlock : wire->m_pEndBlock;
  const int fixedPin = startFixed ? wire->m_nStartPin : wire->m_nEndPin;
  for (const CConnectLineObj* q : doc.m_connections) {
    // While an end of a listed wire is being moved, the wire still stores its old pins. Without
    // this skip, dropping the end back where it was would count as a duplicate of itself.
    if (q == wire) continue;
    const bool forward = q->m_pStartBlock == fixedBlock && q->m_nStartPin == fixedPin &&
                         q->m_pEndBlock == block && q->m_nEndPin == pin;
    // A wire can be drawn from either side, so its stored start may be the other's end. A wire
    // from pin 0 of one block to pin 2 of another is thus also found when the new one starts at
    // that pin 2.
    const bool backward = q->m_pStartBlock == block && q->m_nStartPin == pin &&
                          q->m_pEndBlock == fixedBlock && q->m_nEndPin == fixedPin;
    if (forward || backward) return TRUE;
  }
  return FALSE;
}

CConnectLineObj* FindConnectorConnection(const CZaradDoc& doc, const CBlockObj* half) {
  if (half == nullptr || !half->IsConnectorHalf()) return nullptr;
  // A pass that asks for many halves lends the document its pairs.
  if (const CConnectorPairIndex* index = doc.m_pPairIndex; index != nullptr && index->Knows(half))
    return index->WireInto(half);
  // Reached when no index is lent or the index does not know this half. Only the end side is
  // compared, so a wire that starts at the half is not returned.
  for (CConnectLineObj* wire : doc.m_connections) {
    if (wire->m_pEndBlock == half) return wire;
  }
  return nullptr;
}

CString OperandBlockLabel(int typeCode, int number) {
  // This test guards the table index on the next line; a type outside the operand types would read
  // past the table.
  if (!IsOperandType(typeCode)) return CString();
  const OperandPrefix& e = kOperandPrefixes[typeCode - kFirstOperandType];
  // Wide: a damaged record is named by whatever number it holds.
  const long long offset = static_cast<long long>(number) - e.base;
  // Must come before the split test: the shift bit entry also has a split of 16, and Channel would
  // turn number 1018 into "S102" where "S1.2" is wanted.
  if (typeCode == kTypeShiftBit) return Plain(e.prefix, offset / 16) + u"." + Plain(u"", offset % 16);
  // Analog output 4235 has offset 5; split by 4 that is 1 and 1, so "AQ101".
  if (e.split != 0) return Channel(e.prefix, offset, e.split);
  return Plain(e.prefix, offset);
}

CComposedText BlockNameForMessages(const CZaradDoc* doc, const CBlockObj& block) {
  const int type = block.m_nType;
  const int number = block.m_nNumber;
  CComposedText name;
  // This range test goes first because the branches below subtract their bases in int, which could
  // overflow for a number near the int limits.
  if (number < -kMaxStoredNumber || number > kMaxStoredNumber) {
    // A record read before its numbers are checked: named by the number it holds.
    name = AsIs(Plain(u"", number));
  } else if (IsFunctionBlockNumber(number)) {
    name = AsIs(Plain(u"B", number - kFirstFunctionBlockNumber));
  } else if (type == kTypeDataLog) {
    name = AsIs(Plain(u"L", number - kDataLogNumber));
  } else if (IsOperandType(type)) {
    name = AsIs(OperandBlockLabel(type, number));
  } else if (IsLadderType(type) && doc != nullptr) {
    name = AsIs(LadderElementLabel(*doc, type, block.m_nOperand));
  } else if (IsConnectorType(type)) {
    // Both halves are brought back to the male number, so 5000 and 7000 each give "Connector pair
    // 5000/7000".
    const int male = type == kTypeFemaleConnector ? number - kFemaleNumberOffset : number;
    name = TableText(u"Connector pair %d/%d", male, male + kFemaleNumberOffset);
  } else {
    name = AsIs(Plain(u"", number));
  }
  // The label as the diagram shows it above the block: its first line, cut short.
  CString label = block.m_strLabel;
  const int lineEnd = label.FindOneOf(u"\r\n");
  if (lineEnd >= 0) label = label.Left(lineEnd);
  label.Trim();
  // Only the first line counts: a label that begins with a line break leaves nothing here, even if
  // text follows on later lines.
  if (label.IsEmpty()) return name;
  constexpr int kShownLabelChars = 24;
  // Worked out before the label is shortened, since afterwards its length would no longer show
  // that something was dropped. A line break sets it too, so a short first line of a longer label
  // still ends in "…".
  const bool cut = label.GetLength() > kShownLabelChars || lineEnd >= 0;
  if (label.GetLength() > kShownLabelChars) label = label.Left(kShownLabelChars);
  return TableText(u"%s \"%ls\"", name, AsIs(VisibleName(label) + (cut ? u"\u2026" : u"")));
}

CString GetOperandLabel(const CZaradDoc& doc, const CBlockObj* block) {
  if (!block) return CString();
  const int type = block->m_nType;
  const char16_t* prefix = PrefixOfType(type);
  const long long o = block->m_nOperand;
  // The number range is tested before the type, so a function block is named by its own number and
  // its operand is not used.
  if (InRange(block->m_nNumber, kFirstFunctionBlockNumber, kLastFunctionBlockNumber)) {
    return Plain(u"B", block->m_nNumber - kFirstFunctionBlockNumber);
  }
  switch (type) {
    case kTypeLowSignal:
    case kTypeHighSignal:
      return CString(prefix);
    case kTypeMakeContact:
    case kTypeBreakContact:
    case kTypeAnalogContact:
    case kTypeRelayCoil:
    case kTypeInvertedCoil:
    case kTypeLadderAnalogOutput:
      return LadderElementLabel(doc, type, block->m_nOperand);
    case kTypeInput:
      // For these operand blocks m_nOperand is already the offset, so no base is taken off, unlike
      // in OperandBlockLabel, which starts from the block number. Operand 35 gives "I103".
      return Channel(prefix, o, 32);
    case kTypeOutput:
      return Channel(prefix, o, 16);
    case kTypeAnalogInput:
      return Channel(prefix, o, 8);
    case kTypeAnalogOutput:
      return Channel(prefix, o, 4);
    case kTypeShiftBit:
      // Operand 18 reads "S1.2" on the newer family, register 1 and bit 2, and "S18" on the older
      // one.
      if (doc.IsNewerFamily()) return FormatString(u"%ls%lld.%lld", prefix, o / 16, o % 16);
      return Plain(prefix, o);
    default:
      return Plain(prefix, o);
  }
}

std::vector<CString> FillBlockCombo(const CZaradDoc& doc, int numberToLeaveOut) {
  if (doc.IsNewerFamily()) return ListBlocksWithCaps(doc, numberToLeaveOut, 0x01);
  std::vector<CString> out;
  for (const CBlockObj* block : doc.m_blocks) {
    const int t = block->m_nType;
    if (block->m_nNumber == numberToLeaveOut) continue;
    // The older series goes by this fixed set of types and does not look at the capability bits.
    if (t == kTypeCOUNTER || t == kTypeACOMP || t == kTypeATHTRG || t == kTypeAAMP)
      out.push_back(ChoiceText(block));
  }
  return out;
}

// Uses the same mask as FillDataLogBlockList, so both give the same entries for the same document
// and number.
std::vector<CString> FillDataBlockCombo(const CZaradDoc& doc, int numberToLeaveOut) {
  return ListBlocksWithCaps(doc, numberToLeaveOut, 0x08);
}

std::vector<CString> FillDataLogBlockList(const CZaradDoc& doc, int numberToLeaveOut) {
  return ListBlocksWithCaps(doc, numberToLeaveOut, 0x08);
}

void SetMousePoint(CZaradDoc& doc, int x, int y) {
  doc.m_ptMouse = CPoint(x, y);
}
