// The record of a newer-series message-text element in its page: which record
// the compile writes for it, over how many attribute rows and how many bytes
// from its start column, and how far right it may start so that the record
// stays clear of the block's settings in the spare columns of those rows. The
// compile and the download's check ask the same questions here.
#pragma once

#include "msgtext/msg_text_rules.h"
#include "platform/cstring.h"
#include "platform/types.h"

class CBlockMSGTEXT;
class CBlockObj;
class CWidget;

enum class MsgRecord {
  kNone,       // nothing is written (a graph that names a block, an unknown kind)
  kGraph,      // a graph picture over four rows
  kTextParam,  // a parameter of the message text itself: one marker byte
  kAiValue,    // the value of an analog input
  kAmValue,    // the value of an analog flag
  kIoName,     // an I/O status name
  kScaleTime,  // a scale time
  kBarGraph,   // a bar graph: its marker; the bar's record lies in the bar part
  kPointer,    // a pointer over three rows
  kScope,      // a scope over three rows
  kValue,      // a block parameter's value
};

struct MsgRecordShape {
  MsgRecord record = MsgRecord::kNone;
  int lines = 1;               // attribute rows written, from the element's line on
  int bytes = 0;               // bytes written in each of them, from the start column's byte on
  bool hasValueCode = false;   // the block's value-code bytes are part of the record
  BYTE valueCode[2] = {0, 0};  // those bytes
};

// The record the compile writes for the element whose block is `block` (null
// when none is found).
MsgRecordShape MsgElementRecordShape(const CWidget& element, const CBlockObj* block);

// Whether byte `byte` (0..31) of the attribute row of display line `line`
// (1..4) of character set `set` (0, 1) holds one of the block's settings.
bool IsMsgSettingByte(int set, int line, int byte);

// The last start column (at most 24) at which a record of this shape, from
// display line `line` of set `set`, writes none of the block's settings.
int MsgLastRecordColumn(const MsgRecordShape& shape, int set, int line);

// What the element's record cannot carry of it (the first such value), none
// when it carries all. On both series: a block value's parameter position
// (the record names the parameter by its position among those the block's
// type shows on the series: a block that shows none, a position past them, a
// parameter that is not the one at its position). On the newer series also: a kind for
// which no record is written (a graph naming a block aside), the position of
// the actual value shown among the type's value codes, the minimum and
// maximum of a bar graph, pointer or scope (signed 16 bits), the document's
// scope time (scopeTime) of a scope (a word), a scale time's time base and a
// graph's picture (a byte each), a letter of an I/O status name (one
// character of the codes 1..255, or none).
MsgUncarriedValue FindMsgUncarriedValue(const CWidget& element, const CBlockObj* block, bool newerSeries,
                                        int scopeTime);

// The document's scope time each scope's record keeps (a word): PC->Device's check of a
// scope and the message-text settings dialog, which keeps a file's scope time its entry
// rule would not take where the records carry it, ask it alike.
constexpr int kScopeTimeLowest = 0;
constexpr int kScopeTimeHighest = 0xFFFF;
bool IsScopeTimeCarried(long long scopeTime);

// A character of a message text's screen that the program image cannot carry
// as it stands. On the older series (set 1, columns 1..12): a character the
// older display has no glyph for, or one under the line's element (its
// record keeps only the cells beside the element). On the newer series
// (both sets, columns 1..24): a cell of more than one character, a control
// character the device takes for a special glyph, and in a set of simplified
// or traditional Chinese a character from U+0080 that is none of the
// display's special characters and for which the set's code page has no two
// bytes, one in the last column (it takes two), or one whose second column
// holds a character of its own.
struct MsgUncarriedCell {
  enum Fault { kNone, kNoGlyph, kUnderElement, kLastColumn, kSecondColumnTaken };
  Fault fault = kNone;
  int set = 0;     // character set 0 or 1
  int line = 0;    // display line 1..4
  int column = 0;  // 1..24
  CString text;    // the cell
  int first = 0;   // kUnderElement: the element's columns
  int last = 0;
  CString other;  // kSecondColumnTaken: the cell of the second column
  explicit operator bool() const { return fault != kNone; }
};
MsgUncarriedCell FindMsgUncarriedCell(const CBlockMSGTEXT& block, bool newerSeries, int charSet1,
                                      int charSet2);
