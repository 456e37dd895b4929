#include "image/msgtext_record.h"

#include <algorithm>

#include "blocks/operand_blocks.h"
#include "blocks/time_blocks.h"
#include "image/image_layout.h"
#include "image/msgtext_layout.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/widget.h"

using namespace msgtext_layout;

MsgRecordShape MsgElementRecordShape(const CWidget& element, const CBlockObj* block) {
  MsgRecordShape shape;
  const int kind = element.m_nKind;
  shape.hasValueCode =
      block != nullptr && MsgValueCodeBytes(block->m_nType, element.m_nValueIndex, shape.valueCode);
  const int valueCode = shape.hasValueCode ? 2 : 0;
  const auto set = [&shape](MsgRecord record, int bytes, int lines = 1) {
    shape.record = record;
    shape.bytes = bytes;
    shape.lines = lines;
  };
  if (kind == MSGELEM_GRAPH && block == nullptr) {
    set(MsgRecord::kGraph, 3, 4);  // 0xDD, the row, the picture
  } else if (block != nullptr && block->IsKindOf(RUNTIME_CLASS(CBlockMSGTEXT)) && kind != MSGELEM_IOSTATUS) {
    set(MsgRecord::kTextParam, 1);
  } else if (dynamic_cast<const CBlockAnalogIn*>(block) != nullptr) {
    set(MsgRecord::kAiValue, 4);  // 7, a kept byte, the operand word
  } else if (dynamic_cast<const CBlockAnalogFlag*>(block) != nullptr) {
    set(MsgRecord::kAmValue, 3);  // 14, the operand word
  } else if (kind == MSGELEM_IOSTATUS) {
    set(MsgRecord::kIoName, 4);  // 8, the name's number, the operand word
  } else if (kind == MSGELEM_SCALETIME) {
    set(MsgRecord::kScaleTime, 5 + valueCode);  // 10, a kept byte, the number, [code], the option
  } else if (kind == MSGELEM_BARGRAPH) {
    set(MsgRecord::kBarGraph, 2);  // 0xA9, the bar's number
  } else if (kind == MSGELEM_POINTER) {
    set(MsgRecord::kPointer, 8 + valueCode, 3);  // marker, number, block, [code], two range words
  } else if (kind == MSGELEM_SCOPE) {
    set(MsgRecord::kScope, 10 + valueCode, 3);  // as a pointer, then the scope time
  } else if (kind >= 0) {
    set(MsgRecord::kValue, 4);  // 2, the code's high byte, the number with the kind
  }
  return shape;
}

bool IsMsgSettingByte(int set, int line, int byte) {
  return std::any_of(std::begin(kSettingPlaces), std::end(kSettingPlaces),
                     [&](const SettingPlace& p) { return p.set == set && p.line == line && p.byte == byte; });
}

int MsgLastRecordColumn(const MsgRecordShape& shape, int set, int line) {
  int last = kNewCells;
  if (shape.bytes <= 0) return last;
  for (int row = std::max(line, 1); row < line + shape.lines && row <= 4; ++row) {
    // The record covers bytes column - 1 .. column + bytes - 2 of the row.
    int firstTaken = kAttrRow;
    for (int byte = kNewCells; byte < kAttrRow && firstTaken == kAttrRow; ++byte)
      if (IsMsgSettingByte(set, row, byte)) firstTaken = byte;
    last = std::min(last, firstTaken - shape.bytes + 1);
  }
  return last;
}

namespace {

// A value the record keeps in low..high, else what the check names.
MsgUncarriedValue OutOf(MsgUncarriedValue::Field field, int value, int low, int high) {
  if (value >= low && value <= high) return {};
  MsgUncarriedValue v;
  v.field = field;
  v.value = value;
  v.low = low;
  v.high = high;
  return v;
}

// The values of a block's record: the actual value shown, as a value code of its
// type (none when the type has no codes: the record holds no such bytes).
MsgUncarriedValue ValuePositionNotCarried(const CWidget& e, const CBlockObj* block) {
  BYTE code[2];
  if (block == nullptr || !MsgValueCodeBytes(block->m_nType, 0, code)) return {};
  int count = 0;
  while (MsgValueCodeBytes(block->m_nType, count, code) && code[0] != 0xFF) ++count;
  return OutOf(MsgUncarriedValue::kValuePosition, e.m_nValueIndex, 0, count - 1);
}

// The range of a bar graph, pointer or scope: two signed words.
MsgUncarriedValue RangeNotCarried(const CWidget& e) {
  constexpr int kLow = -32768;
  constexpr int kHigh = 32767;
  if (MsgUncarriedValue v = OutOf(MsgUncarriedValue::kMinimum, e.m_nMin, kLow, kHigh)) return v;
  return OutOf(MsgUncarriedValue::kMaximum, e.m_nMax, kLow, kHigh);
}

// The letters of an I/O status name: a byte each, 0 for an empty letter.
MsgUncarriedValue StatusLetterNotCarried(const CWidget& e) {
  for (int status = 1; status <= 2; ++status) {
    for (int letter = 1; letter < CWidget::kCellCols; ++letter) {
      const CString& cell = e.m_strCell[status][letter];
      if (IsStatusLetterCarried(cell)) continue;
      MsgUncarriedValue v;
      v.field = MsgUncarriedValue::kStatusLetter;
      v.value = letter;
      v.low = kStatusLetterLowest;
      v.high = kStatusLetterHighest;
      v.statusTrue = status == 2;
      v.text = cell;
      return v;
    }
  }
  return {};
}

}  // namespace

MsgUncarriedValue FindMsgUncarriedValue(const CWidget& element, const CBlockObj* block, bool newerSeries) {
  const CWidget& e = element;
  if (!newerSeries) {
    // A block's value: the parameter position in a byte, one more for a random generator.
    if (MsgOlderRecordKind(e.m_nParam) != 2) return {};
    const int more = dynamic_cast<const CBlockRG*>(block) != nullptr ? 1 : 0;
    return OutOf(MsgUncarriedValue::kParamPosition, e.m_nKind, 0, 0xFF - more);
  }
  switch (MsgElementRecordShape(e, block).record) {
    case MsgRecord::kValue:
      return OutOf(MsgUncarriedValue::kParamPosition, e.m_nKind, 0, kMsgValueKinds - 1);
    case MsgRecord::kScaleTime:
      if (MsgUncarriedValue v = ValuePositionNotCarried(e, block)) return v;
      return OutOf(MsgUncarriedValue::kTimeBase, e.m_nOption, 0, 0xFF);
    case MsgRecord::kBarGraph:
    case MsgRecord::kPointer:
    case MsgRecord::kScope:
      if (MsgUncarriedValue v = ValuePositionNotCarried(e, block)) return v;
      return RangeNotCarried(e);
    case MsgRecord::kGraph:
      return OutOf(MsgUncarriedValue::kPicture, e.m_nOption, 0, 0xFF);
    case MsgRecord::kIoName:
      return StatusLetterNotCarried(e);
    case MsgRecord::kNone:
      // A graph's record names no block: one that names a block would not be written at all.
      if (e.m_nKind == MSGELEM_GRAPH) {
        MsgUncarriedValue v;
        v.field = MsgUncarriedValue::kGraphBlock;
        return v;
      }
      return OutOf(MsgUncarriedValue::kKind, e.m_nKind, 0, kMsgValueKinds - 1);
    case MsgRecord::kTextParam:
    case MsgRecord::kAiValue:
    case MsgRecord::kAmValue:
      break;
  }
  return {};
}
