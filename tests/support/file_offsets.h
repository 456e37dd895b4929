// Where a value of a document lies in a diagram file's bytes, found by storing the
// document once with that value changed: the first byte that differs. The tests that
// damage one byte of a file use these to aim.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/types.h"

class CZaradDoc;

// Offset of the first byte where two byte strings differ (the shorter one's size when
// one is the start of the other).
size_t FirstDifferingByte(const std::vector<BYTE>& a, const std::vector<BYTE>& b);

// Where the bytes that `change` alters lie in `file`, a diagram file that doc was loaded
// from: doc is stored, stored again after change (undo puts it back), and the first byte
// that differs is taken over to `file`. The program's own store of a loaded file may
// differ from the file before that point (the model name it takes from its table), never
// after it: the test fails when the two do not end alike from there on.
size_t OffsetInFile(CZaradDoc& doc, const std::vector<BYTE>& file, const std::function<void()>& change,
                    const std::function<void()>& undo);

// The offset in `file` of the 4-byte number of reference k of the block numbered
// `number` (the file doc was loaded from).
size_t ReferenceNumberOffset(CZaradDoc& doc, const std::vector<BYTE>& file, int number, int k);
