#include "image/msgtext_record.h"

#include <algorithm>

#include "blocks/operand_blocks.h"
#include "blocks/time_blocks.h"
#include "controls/grid_host.h"
#include "image/image_layout.h"
#include "image/msgtext_layout.h"
#include "msgtext/msg_param_table.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/widget.h"
#include "platform/code_page.h"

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

// A block's value: its record names the parameter by its position among those
// the block's type shows on the series (the element's kind); the parameter
// (and its width) comes back from that position.
MsgUncarriedValue ParamNotCarried(const CWidget& e, const CBlockObj* block, bool newerSeries) {
  if (block == nullptr) return {};
  const std::vector<int> shown = GetMsgDisplayParams(block->m_nType, newerSeries);
  MsgUncarriedValue v;
  if (shown.empty()) {
    v.field = MsgUncarriedValue::kNoParameter;
    return v;
  }
  v = OutOf(MsgUncarriedValue::kParamPosition, e.m_nKind, 0, static_cast<int>(shown.size()) - 1);
  if (v) return v;
  const int there = shown[static_cast<size_t>(e.m_nKind)];
  if (e.m_nParam == there) return {};
  v.field = MsgUncarriedValue::kParamElsewhere;
  v.value = e.m_nKind;
  v.param = e.m_nParam;
  v.paramThere = there;
  return v;
}

}  // namespace

bool IsScopeTimeCarried(long long scopeTime) {
  return scopeTime >= kScopeTimeLowest && scopeTime <= kScopeTimeHighest;
}

MsgUncarriedValue FindMsgUncarriedValue(const CWidget& element, const CBlockObj* block, bool newerSeries,
                                        int scopeTime) {
  const CWidget& e = element;
  if (!newerSeries) {
    // A block's value by its parameter position (the record's other kinds are the text's own values).
    if (MsgOlderRecordKind(e.m_nParam) == 2) return ParamNotCarried(e, block, false);
    return {};
  }
  switch (MsgElementRecordShape(e, block).record) {
    case MsgRecord::kValue:
      return ParamNotCarried(e, block, true);
    case MsgRecord::kScaleTime:
      if (MsgUncarriedValue v = ValuePositionNotCarried(e, block)) return v;
      return OutOf(MsgUncarriedValue::kTimeBase, e.m_nOption, 0, 0xFF);
    case MsgRecord::kBarGraph:
    case MsgRecord::kPointer:
      if (MsgUncarriedValue v = ValuePositionNotCarried(e, block)) return v;
      return RangeNotCarried(e);
    case MsgRecord::kScope:
      if (MsgUncarriedValue v = ValuePositionNotCarried(e, block)) return v;
      if (MsgUncarriedValue v = RangeNotCarried(e)) return v;
      // The document's scope time, in a word of each scope's record.
      if (IsScopeTimeCarried(scopeTime)) return {};
      return OutOf(MsgUncarriedValue::kScopeTime, scopeTime, kScopeTimeLowest, kScopeTimeHighest);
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

namespace {

// The first column of a newer display line, from column on, that is neither
// empty nor a character of the code page whose second column is empty: most
// of a Chinese text passes here, the rest goes through every rule.
int SkipPlainDoubleWidth(const CString* row, int column, const CDoubleByteTable pairs) {
  const CString* const last = row + kNewCells;  // a character there has no second column
  const CString* cell = row + column;
  // A run of such characters (one unit, and nothing in the second column), then empty
  // columns, until a cell that is neither.
  const auto plainPair = [pairs](const CString* at) {
    const std::u16string& units = at->str();
    if (((units.size() ^ 1) | at[1].str().size()) != 0) return false;
    const char16_t c = units[0];
    return c > kHighestSpecialChar && pairs(c) != 0;
  };
  while (cell < last) {
    while (cell < last && plainPair(cell)) cell += 2;
    if (cell >= last || !cell->str().empty()) break;
    ++cell;
  }
  // An empty last column is passed too.
  if (cell == last && cell->str().empty()) ++cell;
  return static_cast<int>(cell - row);
}

}  // namespace

MsgUncarriedCell FindMsgUncarriedCell(const CBlockMSGTEXT& block, bool newerSeries, int charSet1,
                                      int charSet2) {
  MsgUncarriedCell found;
  const auto fault = [&found](MsgUncarriedCell::Fault f, int set, int line, int column, const CString& text) {
    found.fault = f;
    found.set = set;
    found.line = line;
    found.column = column;
    found.text = text;
    return found;
  };
  if (!newerSeries) {
    for (int line = 1; line <= 4; ++line) {
      const CBlockMSGTEXT::ElementList& list = block.m_ElementsSet1[line - 1];
      const CWidget* e = list.empty() ? nullptr : list.front().get();
      const int last = e != nullptr ? LastColumnOf(e->m_nCol, e->m_nWidth) : 0;
      for (int column = 1; column <= kOldCells; ++column) {
        const CString& cell = block.m_strTextSet1[line][column];
        if (cell.IsEmpty() || cell == CString(u" ")) continue;
        if (e != nullptr && column >= e->m_nCol && column <= last) {
          found.first = e->m_nCol;
          found.last = last;
          return fault(MsgUncarriedCell::kUnderElement, 0, line, column, cell);
        }
        if (cell.GetLength() > 1 || cell[0] > 0xFF || LcdCharOf(cell[0]) == 0)
          return fault(MsgUncarriedCell::kNoGlyph, 0, line, column, cell);
      }
    }
    return found;
  }
  // A control character's word reads back as a special glyph (or as nothing).
  static_assert(kFirstSpecialGlyph + kSpecialCharCount <= 128);
  // A second column is blank when empty or a space.
  const auto blank = [](const std::u16string& units) {
    return units.empty() || (units.size() == 1 && units[0] == u' ');
  };
  for (int set = 0; set < 2; ++set) {
    const int charSet = set == 0 ? charSet1 : charSet2;
    const bool chinese = charSet == 0 || charSet == 1;
    const CDoubleByteTable pairs(charSet == 1 ? kCodePageTraditionalChinese : kCodePageSimplifiedChinese);
    const auto& grid = set == 0 ? block.m_strTextSet1 : block.m_strTextSet2;
    for (int line = 1; line <= 4; ++line) {
      const CString* row = grid[line];
      for (int column = 1; column <= kNewCells; ++column) {
        if (chinese) {
          column = SkipPlainDoubleWidth(row, column, pairs);
          if (column > kNewCells) break;
        }
        const std::u16string& units = row[column].str();
        if (units.empty()) continue;
        const char16_t c = units[0];
        if (units.size() > 1) return fault(MsgUncarriedCell::kNoGlyph, set, line, column, row[column]);
        if (c < 128) {
          if (c == 0 || (c >= kFirstSpecialGlyph && c < kFirstSpecialGlyph + kSpecialCharCount))
            return fault(MsgUncarriedCell::kNoGlyph, set, line, column, row[column]);
          continue;
        }
        if (!chinese || SpecialGlyph(c) != 0) continue;
        if (pairs(c) == 0) return fault(MsgUncarriedCell::kNoGlyph, set, line, column, row[column]);
        if (column == kNewCells) return fault(MsgUncarriedCell::kLastColumn, set, line, column, row[column]);
        ++column;  // the character's second column
        if (!blank(row[column].str())) {
          found.other = row[column];
          return fault(MsgUncarriedCell::kSecondColumnTaken, set, line, column - 1, row[column - 1]);
        }
      }
    }
  }
  return found;
}
