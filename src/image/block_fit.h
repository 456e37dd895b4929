// Whether the blocks of a diagram fit the program image as the device reads it
// back. The editor makes every block as its type lays it out, but a diagram file
// made elsewhere may hold a function block whose record layout is not its type's
// (a record length, inputs, link slots or parameter slot codes of another kind):
// the record would go out in another shape than the device (and an upload)
// reads for the type, and every value after the first difference would arrive
// changed. It may also hold an operand block numbered past what the image can
// name. PC->Device refuses both before the port opens (download_image.h).
#pragma once

#include "platform/composed_text.h"
#include "platform/types.h"

class CBlockObj;

// The bytes a function block's record takes in the program area on a model: the
// model's length for the types whose record differs by series (the compile sets
// it), else the block's own cost word.
int RecordBytes(const CBlockObj& block, WORD modelCode);

// Where a function block's record layout differs from its type's, and what each holds.
struct RecordLayoutFault {
  enum Field {
    kNone,
    kBytes,      // the record's length in the program area
    kInputs,     // the input pins, whose links open the record
    kLinkSlots,  // the slots the record's encoder walks (X0)
    kSlotCode,   // the parameter code of a slot after the inputs
  };
  Field field = kNone;
  int slot = 0;     // kSlotCode: the slot (0..19)
  int held = 0;     // what the block holds
  int typeHas = 0;  // what a block of its type holds
  explicit operator bool() const { return field != kNone; }
};

// The first difference between the block's record layout and its type's on a
// model (length, inputs, link slots where its family's encoder walks them, the
// codes of the slots after its inputs); none when the layout is its type's or
// the block is no function block of the program.
RecordLayoutFault FindRecordLayoutFault(const CBlockObj& block, WORD modelCode);
// "B3: its record in the file has 2 link slots; a block of its kind has 6."
CComposedText RecordLayoutFaultText(const CComposedText& block, const RecordLayoutFault& fault);

// Whether an operand block's number is one the image can name
// (OperandNumberRange, image_layout.h); true for any other block.
bool IsOperandNumberCarried(const CBlockObj& block);
