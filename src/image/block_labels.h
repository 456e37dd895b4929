// How the download's messages name the blocks of a diagram.
#pragma once

#include "platform/composed_text.h"
#include "platform/cstring.h"

class CBlockObj;

// A block as the messages name it: "B3" for a function block, a connector half by its
// pair ("Connector pair 5000/7000"), the data log as such, else its operand ("I001", "Q002").
CComposedText BlockLabel(const CBlockObj& b);
// A connector pair as the messages name it: its two halves' numbers, male first ("5000/7000").
CString PairLabel(const CBlockObj& half);
// A number a link names, as the messages name a block of it: "B3" for a function block's
// number, the operand of an operand's ("I006"), else the number itself.
CComposedText NumberLabel(int number);
