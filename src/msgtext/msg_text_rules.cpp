/*
 * Decides whether the elements of a message text fit the display of an older or newer device, and
 * words the reason when they do not. The layout check walks a block's elements by character set
 * and line, stops at the first fault and fills one record with it, which the text functions later
 * turn into a sentence; the fields of that record change meaning with the kind of fault. Facts
 * that need the device's record format come in through optional callbacks. The rest serves the
 * editors: labels, limits and colors of elements, the blocks and parameters on offer, and the
 * rules for the ticker times and character sets. Blocks are numbered internally from
 * kFirstFunctionBlockNumber, which is subtracted wherever a "B" number is shown.
 */
#include "msgtext/msg_text_rules.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "blocks/analog_blocks.h"
#include "blocks/block_draw.h"
#include "blocks/block_factory.h"
#include "blocks/time_blocks.h"
#include "controls/edit_behavior.h"
#include "controls/grid_host.h"
#include "model/block_captions.h"
#include "model/name_tables.h"
#include "model/shell_context.h"
#include "model/zarad_doc.h"
#include "msgtext/msg_param_table.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/param_display_width.h"
#include "msgtext/widget.h"
#include "platform/composed_text.h"
#include "platform/string_table.h"

namespace {

constexpr BYTE kCapsActualValue = 0x10;

}  // namespace

// The height counts the starting line, so an element covers lines row to row + height - 1. A kind
// not named here takes one line.
int MsgElementLines(int kind) {
  if (kind == MSGELEM_GRAPH) return 4;
  if (kind == MSGELEM_SCOPE || kind == MSGELEM_POINTER) return 3;
  return 1;
}

// The result 0 means that there is no width to compare, and the layout check then accepts the
// width the element has. The two kinds of fixed width must be tested first, since the general test
// for negative kinds would otherwise be able to answer 0 for them.
int MsgDeviceWidth(const CWidget& e, bool newerSeries) {
  if (newerSeries && e.m_nKind == MSGELEM_IOSTATUS) return kMsgIoStatusNameWidth;
  if (newerSeries && e.m_nKind == MSGELEM_SCALETIME) return kMsgScaleTimeWidth;
  if (e.m_nKind < 0 && e.m_nKind != MSGELEM_UNSET) return 0;
  // A newer display shows an analog input's or flag's filter as the operand's first value,
  // whatever the element names.
  const CBlockObj* b = e.m_pBlock;
  if (newerSeries && b != nullptr && (b->m_nType == kTypeAnalogInput || b->m_nType == kTypeAnalogFlag))
    return GetParamDisplayWidth(GetMsgFirstParam(b->m_nType));
  return GetParamDisplayWidth(e.m_nParam);
}

// The stored width of a graphic is ignored on the newer series only; on the older one it counts
// like that of a text element.
int MsgShownWidth(const CWidget& e, bool newerSeries) {
  return newerSeries && MsgElementLines(e.m_nKind) > 1 ? kMsgGraphicWidth : e.m_nWidth;
}

bool IsMsgElementTooNarrowToShow(const CWidget& e, bool newerSeries) {
  return MsgShownWidth(e, newerSeries) < 1;
}

// Tests run from the cheapest to the callback, and the order matters: the state function is asked
// only once the row, the column and the right edge are known to lie on the display.
bool CanPlaceNewer(const MsgCellSpan& span, int kind, const std::vector<MsgCellSpan>& shown,
                   const std::function<UINT(int row, int col)>& state) {
  const int r = span.row;
  const int c = span.col;
  if (r < 1 || r > kMsgDisplayLines || c < 1 || c > kMsgNewerLastColumn) return false;
  // These limits go by the kind, so they hold even if the caller's span gives fewer lines than the
  // kind needs. The general height test below covers the rest.
  if ((kind == MSGELEM_SCOPE || kind == MSGELEM_POINTER) && r > 2) return false;
  if (kind == MSGELEM_GRAPH && r > 1) return false;
  if (r + span.lines - 1 > kMsgDisplayLines) return false;
  for (const MsgCellSpan& other : shown)
    if (span.Overlaps(other)) return false;
  // The span's last column is c + width - 1, so one that ends exactly on the last column passes.
  if (c + span.width > kMsgNewerLastColumn + 1) return false;
  if (state) {
    // A double-width character takes two cells. If the span ended on a first half or began on a
    // second half, it would cover one half and leave the other beside it.
    if (state(r, c + span.width - 1) & kMsgCellFirstHalf) return false;
    if (state(r, c) & kMsgCellSecondHalf) return false;
  }
  return true;
}

// The caller says whether the line already holds an element, since one such line has room for a
// single one; where the two would lie does not matter.
bool CanPlaceOlder(const MsgCellSpan& span, bool lineHasElement) {
  if (span.row < 1 || span.row > kMsgDisplayLines || span.col < 1 || span.col > kMsgOlderLastColumn)
    return false;
  if (lineHasElement) return false;
  return span.col + span.width <= kMsgOlderLastColumn + 1;
}

// Sorts a parameter index into the record kinds of the older display: 1 for no parameter, 3 to 6
// for the message text's own values 34, 1, 2 and 3, and 2 for a value of another block. Index 0 is
// an ordinary parameter and gives 2; only -1 means none.
int MsgOlderRecordKind(int paramIndex) {
  switch (paramIndex) {
    case -1:
      return 1;
    case 34:
      return 3;
    case 1:
      return 4;
    case 2:
      return 5;
    case 3:
      return 6;
    default:
      return 2;
  }
}

namespace {

// A block as the messages name it: "B3", or an operand by its label ("I001");
// a number of no block's range as it stands.
CString NumberedBlockLabel(int type, int number) {
  // Function blocks are recognized by number alone, so the type may be 0 for them. It matters only
  // for the operand label.
  if (number >= kFirstFunctionBlockNumber) return FormatString(u"B%d", number - kFirstFunctionBlockNumber);
  const CString operand = OperandBlockLabel(type, number);
  return operand.IsEmpty() ? FormatString(u"%d", number) : operand;
}

// What the device would not show as the element holds it: the value and what
// the device takes instead.
CComposedText UncarriedValueText(const MsgLayoutFault& fault, const CComposedText& block) {
  // The low and high fields give the range the device accepts, and value is what the element
  // holds, except where a case below uses it otherwise.
  const MsgUncarriedValue& v = fault.uncarried;
  const int first = fault.firstColumn;
  const int last = fault.lastColumn;
  switch (v.field) {
    case MsgUncarriedValue::kKind:
      return TableText(u"The element in columns %d to %d is of a kind the device does not know (%d).", first,
                       last, v.value);
    case MsgUncarriedValue::kNoParameter:
      return TableText(
          u"The element in columns %d to %d shows a parameter of %ls, which shows none on the device.", first,
          last, block);
    case MsgUncarriedValue::kParamPosition:
      return TableText(
          u"The element in columns %d to %d shows the parameter at position %d of %ls; the device takes "
          u"positions %d to %d only.",
          first, last, v.value, block, v.low, v.high);
    // Here the position is in range but the parameter there is another one, so both names are
    // shown: param is what the element names, paramThere what the device would show.
    case MsgUncarriedValue::kParamElsewhere:
      return TableText(
          u"The element in columns %d to %d shows \"%ls\" at position %d of %ls; the device shows \"%ls\" "
          u"there.",
          first, last, TableText(GetMsgParamName(v.param)), v.value, block,
          TableText(GetMsgParamName(v.paramThere)));
    case MsgUncarriedValue::kScopeTime:
      return TableText(
          u"The scope in columns %d to %d samples at the scope time %d of the message-text settings; the "
          u"device "
          u"takes %d to %d only.",
          first, last, v.value, v.low, v.high);
    case MsgUncarriedValue::kValuePosition:
      return TableText(
          u"The element in columns %d to %d shows the actual value at position %d of %ls; the device takes "
          u"positions %d to %d of its actual values only.",
          first, last, v.value, block, v.low, v.high);
    case MsgUncarriedValue::kMinimum:
      return TableText(
          u"The element in columns %d to %d has the minimum value %d; the device takes %d to %d only.", first,
          last, v.value, v.low, v.high);
    case MsgUncarriedValue::kMaximum:
      return TableText(
          u"The element in columns %d to %d has the maximum value %d; the device takes %d to %d only.", first,
          last, v.value, v.low, v.high);
    case MsgUncarriedValue::kTimeBase:
      return TableText(
          u"The scale time in columns %d to %d has the time base %d; the device takes %d to %d only.", first,
          last, v.value, v.low, v.high);
    case MsgUncarriedValue::kPicture:
      return TableText(
          u"The graph in columns %d to %d shows picture %d; the device takes pictures %d to %d only.", first,
          last, v.value, v.low, v.high);
    // For this fault value is the letter's place in the name and the offending letter itself is in
    // text, while low and high are character codes.
    case MsgUncarriedValue::kStatusLetter:
      return TableText(
          u"The I/O status name in columns %d to %d has %ls as letter %d of its name for status %ls; the "
          u"device takes one character of the codes %d to %d there.",
          first, last, StatusLetterText(v.text), v.value, AsIs(v.statusTrue ? u"TRUE" : u"FALSE"), v.low,
          v.high);
    case MsgUncarriedValue::kGraphBlock:
      return TableText(
          u"The graph in columns %d to %d names %ls; the device shows a graph only when it names no block.",
          first, last, block);
    case MsgUncarriedValue::kNone:
      break;
  }
  return CComposedText{};
}

}  // namespace

// True for parameters 34, 1, 2 and 3, the display list of kTypeMessageText. The older record kinds
// serve only as a classification here; the layout check uses it for both series.
bool IsMsgTextOwnValue(int paramIndex) {
  const int kind = MsgOlderRecordKind(paramIndex);
  return kind >= 3 && kind <= 6;
}

// Returns the first fault in the order set, line, element, and within one element in the order of
// the tests, so moving a test changes which fault the user is told about. Each callback may be
// empty, which drops the checks that depend on it.
MsgLayoutFault FindMsgLayoutFault(const CBlockMSGTEXT& block, bool newerSeries,
                                  const MsgLastStartColumn& lastStartColumn,
                                  const MsgUncarriedCheck& uncarried, const MsgRecordColumns& recordColumns) {
  MsgLayoutFault fault;
  fault.newerSeries = newerSeries;
  // A block without elements cannot be at fault, and the callbacks are not asked at all.
  if (block.CountElements() == 0) return fault;
  // What the element's record would keep changed, asked once the element lies where it may start.
  MsgUncarriedValue unkept;
  // The answer is kept in unkept because it is used twice for one element. It is overwritten for
  // each element, so notCarried must follow the ask for the same one.
  const auto ask = [&](const CWidget& e) { unkept = uncarried ? uncarried(e) : MsgUncarriedValue{}; };
  // Such a value (ofParameter: only a fault of which parameter the record shows).
  const auto notCarried = [&](const CWidget& e, bool ofParameter) {
    // Faults of the parameter are reported before the width test and the others after it: the
    // expected width comes from the parameter, so a wrong parameter would otherwise be reported as
    // a wrong width.
    if (!unkept || (ofParameter && !unkept.OfParameter())) return false;
    fault.uncarried = unkept;
    fault.kind = MsgLayoutFault::kNotCarried;
    fault.number = e.m_nNumber;
    // Type 0 stands for an element without a block pointer; the text function then labels the
    // block by its number.
    fault.type = e.m_pBlock != nullptr ? e.m_pBlock->m_nType : 0;
    return true;
  };
  // An element a file keeps narrower or wider than the device shows it: the device's would
  // cover the text beside it, or the editor shows cells taken that the device leaves empty.
  const auto widthNotShown = [&](const CWidget& e) {
    const int shown = MsgDeviceWidth(e, newerSeries);
    // A device width of 0 or less says that there is nothing to compare. The expected width goes
    // into count, while width keeps the file's.
    if (shown <= 0 || shown == e.m_nWidth) return false;
    fault.kind = MsgLayoutFault::kWidthNotShown;
    fault.count = shown;
    return true;
  };
  const int lastColumn = newerSeries ? kMsgNewerLastColumn : kMsgOlderLastColumn;
  // The older display has one character set, so elements in the second set are not looked at for
  // it.
  for (int set = 0; set < (newerSeries ? 2 : 1); ++set) {
    // Both counters and both span lists start anew in each set, because the limits and the overlap
    // rule hold within one set.
    int bars = 0;
    int ioNames = 0;
    // The set's elements so far: the cells they take on the device, and as the editor shows them.
    std::vector<MsgCellSpan> taken;
    // Grows in step with taken: index k is the same element in both. Overlap is tested on the
    // device's cells, but the message names the cells the user sees.
    std::vector<MsgCellSpan> shown;
    for (int line = 1; line <= kMsgDisplayLines; ++line) {
      const CBlockMSGTEXT::ElementList& list =
          set == 0 ? block.m_ElementsSet1[line - 1] : block.m_ElementsSet2[line - 1];
      for (const auto& element : list) {
        const CWidget& e = *element;
        const int kind = e.m_nKind;
        // Scopes, pointers and graphs are drawn 12 columns wide whatever the file says.
        const int width = MsgShownWidth(e, newerSeries);
        // The position is written before any test, so each return below carries the current
        // element's place and not that of an earlier one.
        fault.elementKind = kind;
        fault.set = set;
        fault.line = line;
        fault.firstColumn = e.m_nCol;
        fault.width = e.m_nWidth;
        // Widths and columns come from files: summed without overflowing.
        const long long end = static_cast<long long>(e.m_nCol) + std::max(width, 1) - 1;
        // A width below 1 counts as one cell, so column 5 with width 0 ends in column 5. An end
        // beyond the int range is capped at INT_MAX, which still lies past the line.
        fault.lastColumn = static_cast<int>(std::min<long long>(end, INT_MAX));
        fault.lineEnd = lastColumn;
        // The older display's record keeps the element's text within its 12
        // columns; the newer display draws an element from its start column, and
        // only a bar graph's record says how far it reaches.
        const bool sized = !newerSeries || kind == MSGELEM_BARGRAPH;
        // On the newer display only a bar graph can fail by its width. On the older one a negative
        // width fails here, but 0 passes and is left to the later width tests.
        const bool badWidth = newerSeries ? kind == MSGELEM_BARGRAPH && width < 1 : width < 0;
        // On the older display of 12 columns, width 4 in column 9 ends in column 12 and passes,
        // while in column 10 it ends in 13 and is refused. On the newer one the same excess is a
        // fault for bar graphs only.
        if (e.m_nCol < 1 || e.m_nCol > lastColumn || badWidth || (sized && fault.lastColumn > lastColumn)) {
          fault.kind = MsgLayoutFault::kOutsideLine;
          fault.count = width;
          return fault;
        }
        // A graph shows a picture and not a block's value, so none of the rules about the named
        // block apply to it.
        if (kind != MSGELEM_GRAPH) {
          // The block pointer decides when there is one; the number is compared only without it.
          // An element can therefore name its own message text by number alone.
          const bool namesOwn = e.m_pBlock != nullptr ? e.m_pBlock == &block : e.m_nNumber == block.m_nNumber;
          const bool namesText =
              e.m_pBlock != nullptr ? e.m_pBlock->IsKindOf(RUNTIME_CLASS(CBlockMSGTEXT)) : namesOwn;
          const bool ownValue = IsMsgTextOwnValue(e.m_nParam);
          fault.number = e.m_nNumber;
          // A message text's values travel only as the showing text's own: an
          // element naming a message text (its own with another value, or
          // another one), or naming another block with such a value, shows what
          // the diagram does not say (or nothing).
          if (kind != MSGELEM_IOSTATUS && (namesText || ownValue) && !(namesOwn && ownValue)) {
            fault.kind = MsgLayoutFault::kNotOwnValue;
            return fault;
          }
          // The image names the block it shows by its place among the function
          // blocks, or an analog input or flag by its operand: nothing else.
          if (e.m_pBlock == nullptr && !namesOwn) {
            fault.kind = MsgLayoutFault::kNoBlock;
            return fault;
          }
          // Inside this block the name means the block whose value is shown and hides the list of
          // spans declared above. It cannot be null here: either the text names itself or the
          // pointer was tested just before.
          const CBlockObj* shown = namesOwn ? &block : e.m_pBlock;
          // Operands other than analog inputs and analog flags have numbers below the first
          // function block and no value to show, but their status name can still be displayed.
          if (kind != MSGELEM_IOSTATUS && shown->m_nNumber < kFirstFunctionBlockNumber &&
              shown->m_nType != kTypeAnalogInput && shown->m_nType != kTypeAnalogFlag) {
            fault.kind = MsgLayoutFault::kNoValue;
            fault.type = shown->m_nType;
            return fault;
          }
        }
        if (!newerSeries) {
          // A record of no parameter keeps the column alone: neither the element nor the
          // line's text beside it would reach the display.
          if (MsgOlderRecordKind(e.m_nParam) == 1) {
            fault.kind = MsgLayoutFault::kNoParameter;
            return fault;
          }
          // Only values of other blocks have this minimum; the text's own time and date values are
          // not held to it.
          if (MsgOlderRecordKind(e.m_nParam) == 2 && width < kMsgOlderValueMinWidth) {
            fault.kind = MsgLayoutFault::kTooNarrow;
            fault.count = kMsgOlderValueMinWidth;
            return fault;
          }
          // The device shows the parameter at the element's position, as wide as that one.
          ask(e);
          if (notCarried(e, true)) return fault;
          if (widthNotShown(e)) return fault;
          if (notCarried(e, false)) return fault;
          // The line's record keeps one element (the editor places no second one: its
          // insertion and its drop refuse it).
          if (list.size() > 1) {
            // The fault's main columns stay those of the first element; the second one goes into
            // the other fields, which the message uses.
            const CWidget& second = *list[1];
            fault.kind = MsgLayoutFault::kSecondOnLine;
            fault.otherLine = line;
            fault.otherFirst = second.m_nCol;
            fault.otherLast = LastColumnOf(second.m_nCol, std::max(second.m_nWidth, 1));
            return fault;
          }
          // Only the first element of a line is examined on the older display, as a line with more
          // has already returned a fault. The tests below are for the newer display alone.
          break;
        }
        if (line + MsgElementLines(kind) - 1 > kMsgDisplayLines) {
          fault.kind = MsgLayoutFault::kTooLow;
          return fault;
        }
        ask(e);
        if (notCarried(e, true)) return fault;
        if (widthNotShown(e)) return fault;
        if (lastStartColumn) {
          const int lastStart = lastStartColumn(e, set, line);
          if (e.m_nCol > lastStart) {
            fault.kind = MsgLayoutFault::kTooFarRight;
            // For this fault lineEnd holds the last column the element may start in, not the end
            // of the line.
            fault.lineEnd = lastStart;
            return fault;
          }
        }
        // No cell of an element before it in its set (the editor places none so), and no
        // byte of that element's record: the later record would overwrite the earlier one.
        MsgCellSpan cells;
        cells.row = line;
        cells.col = e.m_nCol;
        cells.lines = MsgElementLines(kind);
        cells.width = std::max(width, 1);
        MsgCellSpan device = cells;
        // The record may reach further than the drawn cells. If 4 columns are drawn from column 10
        // and the record needs 6, columns 10 to 15 count as taken.
        if (recordColumns) device.width = std::max(device.width, recordColumns(e));
        // The claim is cut at the end of the line, so a record running past it does not reach
        // cells that do not exist.
        device.width = std::min(device.width, lastColumn - e.m_nCol + 1);
        for (size_t k = 0; k < taken.size(); ++k) {
          if (!device.Overlaps(taken[k])) continue;
          fault.kind = MsgLayoutFault::kOverlaps;
          fault.otherLine = shown[k].row;
          fault.otherFirst = shown[k].col;
          fault.otherLast = LastColumnOf(shown[k].col, shown[k].width);
          return fault;
        }
        taken.push_back(device);
        shown.push_back(cells);
        // Kinds without a limit get a null counter, and the test below then stops before it reads
        // the limit, which means nothing for them.
        int* counted = kind == MSGELEM_BARGRAPH ? &bars : kind == MSGELEM_IOSTATUS ? &ioNames : nullptr;
        const int most = kind == MSGELEM_BARGRAPH ? kMsgMaxBarGraphs : kMsgMaxIoStatusNames;
        // The count is raised before the comparison, so the fault carries the place of the first
        // element in excess: the limit plus one.
        if (counted && ++*counted > most) {
          fault.kind = MsgLayoutFault::kTooMany;
          fault.count = *counted;
          return fault;
        }
        if (notCarried(e, false)) return fault;
      }
    }
  }
  // A fresh record is returned because the working one still holds the position of the last
  // element examined.
  return MsgLayoutFault{};
}

// Length is counted in code units, so a character made of a surrogate pair is refused even though
// it is one character. An empty letter is accepted.
bool IsStatusLetterCarried(const CString& letter) {
  return letter.IsEmpty() ||
         (letter.GetLength() == 1 && letter[0] >= kStatusLetterLowest && letter[0] <= kStatusLetterHighest);
}

// Keeps the low eight bits only, so U+4E2D would become 0x2D. A letter has to pass
// IsStatusLetterCarried first for the byte to stand for it.
BYTE StatusLetterByte(const CString& letter) {
  return static_cast<BYTE>(letter.GetAt(0) & 0xFF);  // an empty letter reads as 0
}

CString StatusLetterOfCell(const CString& cell) {
  // Cuts by character and not by code unit, so a surrogate pair at the start is kept whole.
  return cell.Left(CharacterAtIndex(cell, 0).units);
}

// Describes a letter so that the user can recognize it even if it cannot be drawn: "A" gives the
// letter with code 65, "AB" gives the text with 2 characters, and an empty letter gives empty
// quotes with code 0.
CComposedText StatusLetterText(const CString& letter) {
  int count = 0;
  int code = 0;
  bool shows = true;  // every character shows; else code is the first that does not
  // The index moves by code units at the end of the body and count by characters, so a pair counts
  // once.
  for (int i = 0; i < letter.GetLength(); ++count) {
    const CharacterAt c = CharacterAtIndex(letter, i);
    // A surrogate that stands alone has no picture, so its code is given instead. A complete pair
    // is taken as visible without asking the character test.
    const bool halfPair = c.code >= 0xD800 && c.code <= 0xDFFF;
    const bool visible = c.units == 2 || (!halfPair && IsPrintableChar(static_cast<char16_t>(c.code)));
    // The first character sets the code, and the first invisible one replaces it. After that shows
    // is false and the code stays, so this line must run before shows is updated.
    if (count == 0 || (shows && !visible)) code = static_cast<int>(c.code);
    shows = shows && visible;
    i += c.units;
  }
  if (count <= 1)
    return shows ? TableText(u"\"%ls\" (code %d)", AsIs(letter), code)
                 : TableText(u"the character of code %d", code);
  return shows ? TableText(u"\"%ls\" (%d characters)", AsIs(letter), count)
               : TableText(u"%d characters (one of them of code %d)", count, code);
}

// The wording matches the status letter case of the layout fault but names no columns, as it
// speaks of a letter being entered and not of a placed element.
CComposedText StatusLetterRefusalText(bool statusTrue, int letter, const CString& text) {
  return TableText(
      u"Letter %d of the name for status %ls is %ls; the device takes one character of the codes %d to %d "
      u"there.",
      letter, AsIs(statusTrue ? u"TRUE" : u"FALSE"), StatusLetterText(text), kStatusLetterLowest,
      kStatusLetterHighest);
}

// The label depends on the kind: the block type's name for an I/O status name, nothing for a
// graph, and the parameter's editor name for the rest.
CString MsgEditorLabel(const CWidget& element) {
  if (element.m_nKind == MSGELEM_IOSTATUS)
    return element.m_pBlock != nullptr
               ? LookupBlockName(g_BlockTypeNames, static_cast<UINT>(element.m_pBlock->m_nType))
               : CString();
  if (element.m_nKind == MSGELEM_GRAPH) return {};
  return MsgElementLabel(element.m_nParam);
}

CString MsgShownLabel(const CWidget& element) {
  const CBlockObj* block = element.m_pBlock;
  // A label is drawn only for blocks of type class 2; an element without a block or with one of
  // another class gets none.
  if (block == nullptr || CZaradDoc::GetTypeClass(static_cast<UINT>(block->m_nType)) != 2) return {};
  // (A kind's name or a parameter's name the editor keeps in English is drawn in Chinese
  // where the captions have it. The Chinese kinds' names the editor keeps start with a
  // blank, which the drawn label's " - " already sets apart.)
  CString label = CaptionText(MsgEditorLabel(element));
  label.TrimLeft();
  return label;
}

// Compares everything but the label, since the label follows from the edit and is not a change in
// itself. The new width is passed separately and used in place of the one in after.
bool MsgElementChanged(const CWidget& before, const CWidget& after, int width) {
  CWidget changed;
  // Works on a copy so that the label can be made equal without touching the caller's element.
  after.CopyTo(&changed);
  changed.m_strLabel = before.m_strLabel;
  return width != before.m_nWidth || !SameRecordButSize(changed, before);
}

// Call it with a copy of the element taken before the edit. The answer must be worked out before
// the label is assigned, and it tells whether anything but the label differs.
bool MsgLabelAfterEdit(CWidget& element, const CWidget& before, int width) {
  const bool changed = MsgElementChanged(before, element, width);
  // The words name the block and the parameter: they follow a change of either (or of the
  // kind), and a change of anything else (a range, a time base, a letter) keeps them.
  const bool named = element.m_nKind != before.m_nKind || element.m_nNumber != before.m_nNumber ||
                     element.m_pBlock != before.m_pBlock || element.m_nParam != before.m_nParam;
  // A change of the parameter from 4 to 5 gets new words, while a change of the minimum alone
  // keeps the old ones. The old label is also put back when nothing changed.
  element.m_strLabel = changed && named ? MsgEditorLabel(element) : before.m_strLabel;
  return changed;
}

CComposedText MsgTextLineHeading(int blockNumber, int set, int line, bool newerSeries) {
  const int block = blockNumber - kFirstFunctionBlockNumber;
  // Sets are counted from 0 inside and from 1 in the text, while lines are counted from 1 in both.
  // The older display has one set, so its heading names none.
  return newerSeries ? TableText(u"Message text B%d, character set %d, line %d:", block, set + 1, line)
                     : TableText(u"Message text B%d, line %d:", block, line);
}

// Reads the fault's fields as the layout check filled them for that kind. A new kind needs its
// case here, or the user sees only the heading and the closing sentence.
CComposedText MsgLayoutFaultText(int blockNumber, const MsgLayoutFault& fault) {
  CComposedText text = MsgTextLineHeading(blockNumber, fault.set, fault.line, fault.newerSeries);
  const int first = fault.firstColumn;
  const int last = fault.lastColumn;
  text += AsIs(u"\n");
  switch (fault.kind) {
    case MsgLayoutFault::kOutsideLine:
      // A bar of no column at all is as wrong as one past the line's end.
      text += fault.elementKind == MSGELEM_BARGRAPH && fault.count < 1 && first >= 1 && first <= fault.lineEnd
                  ? TableText(
                        u"The bar graph in column %d is %d columns long; the device draws a bar of 1 to %d "
                        u"columns there.",
                        first, fault.count, fault.lineEnd - first + 1)
              : fault.elementKind == MSGELEM_BARGRAPH
                  ? TableText(u"The bar graph in columns %d to %d runs past the end of the line (column %d).",
                              first, last, fault.lineEnd)
                  : TableText(u"The element in columns %d to %d lies outside the line (columns 1 to %d).",
                              first, last, fault.lineEnd);
      break;
    case MsgLayoutFault::kTooLow:
      text += fault.elementKind == MSGELEM_GRAPH
                  ? TableText(u"The graph in columns %d to %d needs 4 lines and must start in line 1.", first,
                              last)
              : fault.elementKind == MSGELEM_SCOPE
                  ? TableText(u"The scope in columns %d to %d needs 3 lines and must start in line 1 or 2.",
                              first, last)
                  : TableText(u"The pointer in columns %d to %d needs 3 lines and must start in line 1 or 2.",
                              first, last);
      break;
    case MsgLayoutFault::kTooFarRight:
      text += TableText(
          u"The element in columns %d to %d starts too far right: the device takes it only when it starts in "
          u"column %d or before.",
          first, last, fault.lineEnd);
      break;
    case MsgLayoutFault::kTooNarrow:
      text += TableText(u"The value in columns %d to %d is too narrow: the device needs %d columns for it.",
                        first, last, fault.count);
      break;
    case MsgLayoutFault::kTooMany:
      text += fault.elementKind == MSGELEM_BARGRAPH
                  ? TableText(
                        u"The bar graph in columns %d to %d is bar graph %d of its character set; the "
                        u"device shows at most %d.",
                        first, last, fault.count, kMsgMaxBarGraphs)
                  : TableText(
                        u"The I/O status name in columns %d to %d is I/O status name %d of its "
                        u"character set; the device shows at most %d.",
                        first, last, fault.count, kMsgMaxIoStatusNames);
      break;
    case MsgLayoutFault::kNotOwnValue:
      text += TableText(
          u"The element in columns %d to %d cannot be shown: of a message text the device shows only the "
          u"current time and date and the enable time and date, each only in that message text itself.",
          first, last);
      break;
    // The layout check records no type for this fault, as there is no block to ask, so the label
    // rests on the number.
    case MsgLayoutFault::kNoBlock:
      text += TableText(u"The element in columns %d to %d names %ls, which the diagram does not hold.", first,
                        last, AsIs(NumberedBlockLabel(fault.type, fault.number)));
      break;
    case MsgLayoutFault::kNoValue:
      text += TableText(
          u"The element in columns %d to %d shows a value of %ls, which the device shows only as an I/O "
          u"status name.",
          first, last, AsIs(NumberedBlockLabel(fault.type, fault.number)));
      break;
    case MsgLayoutFault::kNotCarried:
      text += UncarriedValueText(fault, AsIs(NumberedBlockLabel(fault.type, fault.number)));
      break;
    case MsgLayoutFault::kOverlaps:
      text += TableText(
          u"The element in columns %d to %d overlaps the element in line %d, columns %d to %d; the device "
          u"takes no two elements on one cell.",
          first, last, fault.otherLine, fault.otherFirst, fault.otherLast);
      break;
    case MsgLayoutFault::kSecondOnLine:
      text += TableText(
          u"The line holds a second element, in columns %d to %d; the device shows one element a line only.",
          fault.otherFirst, fault.otherLast);
      break;
    case MsgLayoutFault::kNoParameter:
      text += TableText(
          u"The element in columns %d to %d names no parameter; the device would show neither it nor the "
          u"rest of its line.",
          first, last);
      break;
    // The file's width and the device's width are both needed here, which is why the check stores
    // them in separate fields.
    case MsgLayoutFault::kWidthNotShown:
      text += MsgWidthNotShownText(first, fault.width, fault.count);
      break;
    case MsgLayoutFault::kNone:
      break;
  }
  text += AsIs(u"\n") + TableText(u"Correct it in the message text, then download again.");
  return text;
}

// With first 3, width 5 and device width 8 the text speaks of columns 3 to 7 in the message and 3
// to 10 on the device.
CComposedText MsgWidthNotShownText(int first, int width, int deviceWidth) {
  const long long shownLast = static_cast<long long>(first) + deviceWidth - 1;
  // A width below 1 has its own sentence, because a column range would run backwards: width 0 in
  // column 3 would read as columns 3 to 2.
  if (width < 1)
    return TableText(
        u"The element in column %d is %d columns wide; the device shows it %d columns wide, in columns "
        u"%d to %d.",
        first, width, deviceWidth, first, shownLast);
  return TableText(
      u"The element in columns %d to %d is shown by the device %d columns wide, in columns %d to %d.", first,
      static_cast<long long>(first) + width - 1, deviceWidth, first, shownLast);
}

CComposedText PlacementFailureText(int blockNumber) {
  return TableText(u"Can't insert the selected Object at this position B%d [Message Texts]",
                   blockNumber - kFirstFunctionBlockNumber);
}

// The result 0 marks the kinds for which ElementLimitText has no sentence, not a ban on them. The
// numbers are repeated as literals in that function, so change both together.
int MaxElementsPerSet(int kind) {
  switch (kind) {
    case MSGELEM_BARGRAPH:
    case MSGELEM_SCALETIME:
      return 8;
    case MSGELEM_SCOPE:
    case MSGELEM_POINTER:
    case MSGELEM_GRAPH:
      return 2;
    default:
      return 0;
  }
}

// The plural noun is looked up as a table text of its own and put into the shared format. A kind
// without a limit gives an empty text.
CComposedText ElementLimitText(int kind) {
  const char16_t* format = u"Maximun %d %s can be used in one message text.";
  switch (kind) {
    case MSGELEM_BARGRAPH:
      return TableText(format, 8, TableText(u"bar graphs"));
    case MSGELEM_SCOPE:
      return TableText(format, 2, TableText(u"scopes"));
    case MSGELEM_POINTER:
      return TableText(format, 2, TableText(u"pointers"));
    case MSGELEM_SCALETIME:
      return TableText(u"Maximun 8 scale times can be used in one message text.");
    case MSGELEM_GRAPH:
      return TableText(u"Maximun %d graphs can be used in one message text.", 2);
    default:
      return {};
  }
}

// These kinds draw the course or size of a value, so they need a block that has the actual-value
// capability tested by HasActualValue.
bool NeedsActualValueBlock(int kind) {
  return kind == MSGELEM_BARGRAPH || kind == MSGELEM_SCOPE || kind == MSGELEM_POINTER ||
         kind == MSGELEM_SCALETIME;
}

// A COLORREF holds blue in the high byte and red in the low one, so 0xFF8080 is a light blue and
// not a light red.
COLORREF MsgElementColor(int kind) {
  switch (kind) {
    case MSGELEM_BARGRAPH:
    case MSGELEM_SCOPE:
    case MSGELEM_POINTER:
    case MSGELEM_GRAPH:
      return 0xFF8080;
    case MSGELEM_SCALETIME:
      return 0xC0C080;
    case MSGELEM_IOSTATUS:
      return 0xC0C0C0;
    default:
      return 0x808080;
  }
}

bool HasActualValue(const CBlockObj& block) {
  return (block.m_byCaps & kCapsActualValue) != 0;
}

bool DocumentHasActualValueBlock(const CZaradDoc& doc) {
  for (const CBlockObj* block : doc.m_blocks)
    if (HasActualValue(*block)) return true;
  return false;
}

// The priority of the block being edited is left out of the taken ones, so its own slot stays on
// offer. If other texts hold 0 and 2, the list has 1 but neither of those.
std::vector<int> OfferedPrioritySlots(const CZaradDoc& doc, int blockNumber) {
  bool taken[kMsgPrioritySlots] = {};
  for (const CBlockObj* block : doc.m_blocks) {
    const auto* text = dynamic_cast<const CBlockMSGTEXT*>(block);
    if (!text || text->m_nNumber == blockNumber) continue;
    const int p = text->GetPriority();
    // A priority outside the table is ignored; it takes no slot and must not be used as an index.
    if (p >= 0 && p < kMsgPrioritySlots) taken[p] = true;
  }
  std::vector<int> slots;
  for (int p = 0; p < kMsgPrioritySlots; ++p)
    if (!taken[p]) slots.push_back(p);
  return slots;
}

// Time and analog blocks are recognized by class, the others by ranges of type codes. The ranges
// rely on the numeric order of the codes, so a new code inside one is offered at once.
bool IsMsgTextListBlock(const CBlockObj& block, bool newerSeries) {
  const int t = block.m_nType;
  if (dynamic_cast<const CBlockTime*>(&block) || dynamic_cast<const CBlockAnalog*>(&block)) return true;
  if (t >= kTypeCOUNTER && t <= kTypeTHTRG) return true;
  if (t == kTypeMATHERR) return true;
  // kTypeMEM lies within the range but is not offered on either series, and kTypeUDC only on the
  // older one.
  if (t >= kTypeBCD && t <= kTypeQUAD) return t != kTypeMEM && !(newerSeries && t == kTypeUDC);
  return false;
}

CString MsgTextBlockEntry(const CBlockObj& block) {
  CString entry = FormatString(u"B%d", block.m_nNumber - kFirstFunctionBlockNumber);
  entry += LookupBlockName(g_BlockCaptionMap, static_cast<UINT>(block.m_nType));
  return entry;
}

namespace {

// The type codes of the kinds the editors' block list offers on a series (those of
// the caption catalogue that the list takes).
std::vector<int> ListedTypes(bool newerSeries) {
  std::vector<int> types;
  for (const auto& [type, caption] : g_BlockCaptionMap) {
    // A temporary block of each type is made because the list rule asks for the object's class,
    // which a type code alone does not give. A type the factory returns null for is passed over.
    const std::unique_ptr<CBlockObj> block = MakeBlockOfType(static_cast<int>(type));
    if (block && IsMsgTextListBlock(*block, newerSeries)) types.push_back(static_cast<int>(type));
  }
  return types;
}

}  // namespace

std::vector<CString> PossibleMsgTextBlockEntries(bool newerSeries) {
  std::vector<CString> entries;
  // The entries carry the number kMaxFunctionBlocks - 1 and not that of a real block, since they
  // stand for what the list could hold and not for a diagram.
  for (int type : ListedTypes(newerSeries))
    entries.push_back(FormatString(u"B%d", kMaxFunctionBlocks - 1) +
                      LookupBlockName(g_BlockCaptionMap, static_cast<UINT>(type)));
  return entries;
}

std::vector<CString> PossibleDisplayParamNames(bool newerSeries) {
  std::vector<CString> names;
  // Types share parameters, so a name can appear several times; the list is not reduced to
  // distinct names.
  for (int type : ListedTypes(newerSeries))
    for (int param : GetMsgDisplayParams(type, newerSeries))
      if (param >= 0 && param < kParameterNameCount) names.push_back(GetMsgParamName(param));
  return names;
}

// Accepts the null that a failed row lookup gives and returns an empty list for it. Negative
// entries are dropped, which closes the gap they leave.
std::vector<int> ActualValuesOf(const MsgParamRow* row) {
  std::vector<int> values;
  if (!row) return values;
  for (int v : row->actual)
    if (v >= 0) values.push_back(v);
  return values;
}

// A few parameters have a shorter or different name in the editors than in the name list. The
// others take the listed name, and an index outside the list gives an empty label.
CString MsgElementLabel(int paramIndex) {
  switch (paramIndex) {
    case 12:
      return CString(u"Pre-warning time");
    case 13:
      return CString(u"Pre-warning period");
    case 19:
      return CString(u"Maintenance...");
    case 30:
      return CString(u"Ax(Amplified) - Ay...");
    case 33:
      return CString(u"...");
    case 37:
      return CString(u"On...");
    case 38:
      return CString(u"Off...");
    case 77:
      return CString(u"Time Z");
    default:
      break;
  }
  return GetMsgParamName(paramIndex);
}

bool IsDoubleWidthChar(char16_t ch) {
  // Characters below 0x80 are answered at once as single width, without looking up their class.
  return ch >= 0x80 && GetCharClass(ch) == 1;
}

long long TickerLineOfChar(long long v) {
  // The product is formed in long long, so that any int time can be multiplied without
  // overflowing.
  return v * kTickerLinePerChar;
}

bool IsTickerCharTaken(long long v) {
  // Both ends belong to the range. With 100 to 10000 in steps of 100, as TickerIntervalText puts
  // it, 300 is taken and 250 is not.
  return v >= kTickerCharLowMs && v <= kTickerCharHighMs && v % kTickerCharStepMs == 0;
}

bool IsTickerCharKept(long long shownMs, long long fileMs, bool fileSent) {
  // A time outside the entry rule is kept only if it is still the file's own and that time is sent
  // to the device; the same number typed in place of another file time is refused.
  return IsTickerCharTaken(shownMs) || (shownMs == fileMs && fileSent);
}

// One step up from 250 gives 350, cut down to 300; one step down gives 150, cut to 100. The upper
// end of the range is not applied here.
int TickerCharAfterSpin(int value, int delta) {
  // Below 100 a step up leaves the value as it is.
  if (delta > 0 && value < 100) return value;
  const int next = value + 100 * delta;
  const int rounded = next - next % 100;
  // The remainder of a negative number is negative, so cutting it rounds towards zero: 50 with one
  // step down is -50, which becomes 0, and the extra 100 brings it to -100. Values are thus
  // rounded downwards on both sides of zero.
  return next < 0 && next % 100 != 0 ? rounded - 100 : rounded;
}

bool IsTickerCharStep(int v) {
  // Tests the step only: 0 and negative multiples pass, so the range has to be checked elsewhere.
  return v % kTickerCharStepMs == 0;
}

CComposedText TickerIntervalText() {
  return TableText(u"Please enter an integer number between 100 and 10000 with an interval of 100.");
}

bool IsTickerLineOfChar(int lineMs, int charMs) {
  return lineMs == TickerLineOfChar(charMs);
}

CComposedText TickerLineNotRunText(long long fileLineMs, long long deviceLineMs) {
  return TableText(
      u"%s is %d ms in the file; the device ticks line by line at %d times the time character by "
      u"character: %d ms.",
      TableText(u"Line by line"), fileLineMs, kTickerLinePerChar, deviceLineMs);
}

CComposedText TickerLineNoteText(long long fileLineMs, long long deviceLineMs) {
  return TableText(u"%s OK sets it to that.", TickerLineNotRunText(fileLineMs, deviceLineMs));
}

// Picks one note, the most pressing first: no usable entry, a refused time, a changed line time, a
// kept file time, and last the plain rule. An empty shownCharMs means that there is no number to
// judge.
CComposedText TickerNoteText(long long fileCharMs, long long fileLineMs, bool fileCharSent,
                             std::optional<long long> shownCharMs) {
  if (!shownCharMs)
    return TableText(u"OK takes a time character by character of %d to %d ms, in steps of %d ms.",
                     kTickerCharLowMs, kTickerCharHighMs, kTickerCharStepMs);
  if (!IsTickerCharKept(*shownCharMs, fileCharMs, fileCharSent))
    return TableText(u"OK refuses %d ms character by character: it takes %d to %d ms, in steps of %d ms.",
                     *shownCharMs, kTickerCharLowMs, kTickerCharHighMs, kTickerCharStepMs);
  // OK sets the device's time line by line: said where that changes a time the device
  // would not run as the file holds it.
  const long long line = TickerLineOfChar(*shownCharMs);
  // The note appears only if the file's two times did not agree with each other and the new line
  // time also differs from the file's. If the shown time happens to lead to the file's line time,
  // nothing changes and nothing is said.
  if (fileLineMs != TickerLineOfChar(fileCharMs) && fileLineMs != line)
    return TickerLineNoteText(fileLineMs, line);
  // The file's own time, which the entry rule would not take: OK keeps it as the device runs it.
  if (!IsTickerCharTaken(*shownCharMs))
    return TableText(
        u"OK keeps %d ms character by character, the time the device runs now; a time typed anew takes %d "
        u"to %d ms, in steps of %d ms.",
        *shownCharMs, kTickerCharLowMs, kTickerCharHighMs, kTickerCharStepMs);
  // Reached only for a time that meets the entry rule and needs no remark about the line time.
  return TableText(u"The device ticks line by line at %d times the time character by character.",
                   kTickerLinePerChar);
}

CString CharSetDescription(int charSet) {
  // Sets 0 and 1 have their own texts here and in CharSetLanguage; any other value, negative ones
  // included, falls to the last one.
  if (charSet == 0) return CString(u"SC:Simplified Chinese, English");
  if (charSet == 1) return CString(u"TC:Traditional Chinese, English");
  return CString(u"Others:English, Spanish,...");
}

CString CharSetLanguage(int charSet) {
  if (charSet == 0) return CString(u"Simplfied Chinese");
  if (charSet == 1) return CString(u"Traditional Chinese");
  return CString(u"English,Spanish,...");
}

int WantedCharClassOf(int charSet) {
  // Sets 0 and 1 both give class 1, the class IsDoubleWidthChar looks for; any other set number is
  // its own class, so 2 gives 2.
  return charSet == 0 ? 1 : charSet;
}

// Goes through each message text of the document and returns the number of cells emptied over all
// of them, so 0 tells the caller that nothing was changed.
int ClearNonAsciiCells(CZaradDoc& doc, bool set1, bool set2) {
  int cleared = 0;
  // Strings compare from their first character, so a cell reaches this bound when it begins with a
  // character of code 0x80 or above. Empty cells and cells beginning with ASCII sort below it and
  // stay.
  const CString first(u"\u0080");
  for (CBlockObj* block : doc.m_blocks) {
    auto* text = dynamic_cast<CBlockMSGTEXT*>(block);
    if (!text) continue;
    for (int set = 0; set < 2; ++set) {
      if ((set == 0 && !set1) || (set == 1 && !set2)) continue;
      auto& cells = set == 0 ? text->m_strTextSet1 : text->m_strTextSet2;
      // The cell arrays are addressed by row and column from 1, as the display counts them.
      for (int r = 1; r <= kMsgDisplayLines; ++r)
        for (int c = 1; c <= kMsgNewerLastColumn; ++c)
          if (cells[r][c] >= first) {
            cells[r][c] = CString();
            ++cleared;
          }
    }
  }
  return cleared;
}
