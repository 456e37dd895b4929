/*
 * Replaces a real parameter with the hundredths a device keeps and records one sentence per
 * change.
 */
#include "blocks/device_fit.h"

#include <cmath>

#include "model/block_codes.h"
#include "model/block_obj.h"
#include "model/kept_hundredths.h"
#include "platform/string_table.h"

void FitToHundredths(const CBlockObj& block, double* value, const CComposedText& field,
                     std::vector<CComposedText>* said) {
  const double kept = KeptInHundredths(*value);
  // NaN compares unequal even to itself, so it needs its own test to be left alone.
  if (kept == *value || std::isnan(*value)) return;
  // Built before the overwrite because it quotes the old number.
  said->push_back(TableText(u"%s: a device keeps %s in hundredths; %ls in the file is %ls now.",
                            FitBlockName(block), field, AsIs(FormatString(u"%.15g", *value)),
                            AsIs(FormatString(u"%.2f", kept))));
  *value = kept;
}

CComposedText FitBlockName(const CBlockObj& block) {
  return AsIs(FormatString(u"B%d", block.m_nNumber - kFirstFunctionBlockNumber));
}
