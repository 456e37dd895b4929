#include "image/msgtext_record.h"

#include <algorithm>

#include "blocks/operand_blocks.h"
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
