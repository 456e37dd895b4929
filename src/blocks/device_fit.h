// What the block families share when a file is opened (CBlockObj::FitToDevice): a value
// set to what a device keeps of it, and the sentence that says so.
#pragma once

#include <vector>

#include "platform/composed_text.h"

class CBlockObj;

// A real a device keeps in hundredths (model/kept_hundredths.h), in the field its page
// names `field` (blocks/page_fields.h): set to what the device keeps where that differs,
// and said.
void FitToHundredths(const CBlockObj& block, double* value, const CComposedText& field,
                     std::vector<CComposedText>* said);
// The block as the sentences of an opening name it: "B3".
CComposedText FitBlockName(const CBlockObj& block);
