// How the blocks of a diagram fit the program image as the device reads it back. The
// editor makes every block as its type lays it out, but a diagram file made elsewhere
// may hold a function block whose record layout is not its type's (a record length,
// inputs, link slots, a slot's code, the class of another kind): its record may go
// out in another shape than the device (and an upload) reads for the type. The
// compile reads such a record back before it goes (read_back.h): it goes when it is
// the record a block of its type makes with its values, and is refused otherwise, in
// the words below. A diagram may also hold an operand block numbered past what the
// image can name, which PC->Device refuses before the port opens (download_image.h).
#pragma once

#include <array>

#include "model/block_obj.h"
#include "platform/composed_text.h"
#include "platform/types.h"

// The bytes a function block's record takes in the program area on a model: the
// model's length for the types whose record differs by series (the compile sets
// it), else the block's own cost word.
int RecordBytes(const CBlockObj& block, WORD modelCode);

// Whether a function block's record is laid out as its type lays it out on a model:
// its class, length, inputs, link slots where its family walks them, and every slot
// its family's record walks (an input slot holding a source or nothing, every other
// the code a new block of its type holds there). Its encoder then writes the record
// a block of its type makes with its values. True for any block that is no function
// block of the program.
bool RecordLaidOutAsItsType(const CBlockObj& block, WORD modelCode);

// Where a function block's record layout differs from its type's, and what each holds.
struct RecordLayoutFault {
  enum Field {
    kNone,
    kKind,       // the block's class is not its type's
    kBytes,      // the record's length in the program area
    kInputs,     // the input pins, whose links open the record
    kLinkSlots,  // the slots the record's encoder walks (X0)
    kSlotCode,   // the parameter code of a slot after the inputs
    kInputCode,  // an input slot holding a code where a block of its kind holds a link
  };
  Field field = kNone;
  int slot = 0;     // kSlotCode, kInputCode: the slot (0..19)
  int held = 0;     // what the block holds
  int typeHas = 0;  // what a block of its type holds
  explicit operator bool() const { return field != kNone; }
};

// The first difference between the block's record layout and its type's on a model
// (in the order of the fields above, then the slots); none when RecordLaidOutAsItsType.
RecordLayoutFault FindRecordLayoutFault(const CBlockObj& block, WORD modelCode);
// "B3: its record in the file has 2 link slots; a block of its kind has 6."
CComposedText RecordLayoutFaultText(const CComposedText& block, const RecordLayoutFault& fault);

// A function block laid out as its type, for as long as this lives: its length, inputs,
// link slots and the codes of its slots become those of a new block of its type (the
// links of its inputs stay); all are given back when it ends. Its encoder then writes
// the record the program's own block of its kind makes with its values. Nothing is
// changed for a block of another class than its type's.
class CLaidOutAsItsType {
 public:
  CLaidOutAsItsType(CBlockObj& block, WORD modelCode);
  ~CLaidOutAsItsType();
  CLaidOutAsItsType(const CLaidOutAsItsType&) = delete;
  CLaidOutAsItsType& operator=(const CLaidOutAsItsType&) = delete;

 private:
  CBlockObj& m_block;
  bool m_bDone = false;
  int m_nInputs = 0;
  int m_nLinkSlots = 0;
  WORD m_wMemSize = 0;
  std::array<int, kPinCount> m_source{};
};

// Whether an operand block's number is one the image can name
// (OperandNumberRange, image_layout.h); true for any other block.
bool IsOperandNumberCarried(const CBlockObj& block);
