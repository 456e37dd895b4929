/*
 * Turns a block, a connector half or a bare link number into the name shown in messages. Function
 * blocks are tested first, by number alone; what no special case claims falls through to its
 * operand label or plain number.
 */
#include "image/block_labels.h"

#include "image/image_layout.h"
#include "model/block_codes.h"
#include "model/block_obj.h"
#include "model/doc_queries.h"

namespace {

// The number of a connector pair's male half, from either half.
int MaleNumberOf(const CBlockObj& half) {
  // Either half gives the same pair: with halves 5000/7000 the offset is 2000, so female 7000
  // yields 5000 and male 5000 stays.
  return half.m_nType == kTypeFemaleConnector ? half.m_nNumber - kFemaleNumberOffset : half.m_nNumber;
}

}  // namespace

CString PairLabel(const CBlockObj& half) {
  const int male = MaleNumberOf(half);
  return FormatString(u"%d/%d", male, male + kFemaleNumberOffset);
}

CComposedText BlockLabel(const CBlockObj& b) {
  if (IsFunctionBlockNumber(b.m_nNumber))
    return AsIs(FormatString(u"B%d", b.m_nNumber - kFirstFunctionBlockNumber));
  if (IsConnectorType(b.m_nType)) {
    const int male = MaleNumberOf(b);
    return TableText(u"Connector pair %d/%d", male, male + kFemaleNumberOffset);
  }
  if (b.m_nType == kTypeDataLog) return TableText(u"The data log");
  return AsIs(OperandBlockLabel(b.m_nType, b.m_nNumber));
}

CComposedText NumberLabel(int number) {
  if (IsFunctionBlockNumber(number)) return AsIs(FormatString(u"B%d", number - kFirstFunctionBlockNumber));
  // A link carries no type, so the type is recovered by finding whose number range holds it; the
  // first match in this order wins.
  for (const int type : {kTypeInput, kTypeCursorKey, kTypeShiftBit, kTypeLowSignal, kTypeHighSignal,
                         kTypeOutput, kTypeOpenConnector, kTypeFlag, kTypeAnalogInput, kTypeAnalogOutput,
                         kTypeAnalogFlag, kTypeFunctionKey}) {
    int first = 0;
    int count = 0;
    // The range is half-open: first + count already lies outside it. A type for which no range is
    // returned is skipped.
    if (OperandNumberRange(type, &first, &count) && number >= first && number < first + count)
      return AsIs(OperandBlockLabel(type, number));
  }
  return AsIs(FormatString(u"%d", number));
}
