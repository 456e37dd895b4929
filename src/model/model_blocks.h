// Which blocks a device model runs: one rule that the Hardware page asks before another
// model is chosen, Paste before blocks join a diagram, the opening of a file and
// PC->Device before a program goes to the device.
#pragma once

#include <vector>

#include "platform/composed_text.h"

class CBlockObj;
class CZaradDoc;

// Whether the device of a model runs blocks of a type at all. The older series (0x11,
// 0x21) runs no function key, astronomical clock, stopwatch, data log, and no block of
// the kinds from the mathematic instruction (815) to the quadratic equation (879);
// the WiFi blocks run on series 0x52 only.
bool ModelRunsBlockType(int modelCode, int type);

// A kind's bracketed name in the words the Hardware page, Paste, the opening and
// PC->Device refuse a block in: "[Analog Multiplexer]"; the Chinese interface names the
// kind as its palette does, "[模拟量多路开关]".
CComposedText KindName(int type);

// The words the Hardware page refuses a block in: "B3[Analog Multiplexer] : Not
// supported!" (a function block), "F1 [TD Function key] : Not supported!" (its operand),
// "L0[Data Log] : Not supported!"; in Chinese "B3[模拟量多路开关]：不支持！".
CComposedText NotSupportedText(const CBlockObj& block);

// The blocks of the document that its own model does not run, by number.
std::vector<const CBlockObj*> BlocksTheModelDoesNotRun(const CZaradDoc& doc);

// Those blocks one a line in the Hardware page's words: the first ten, then how many more.
CComposedText NotSupportedLines(const std::vector<const CBlockObj*>& blocks);
