// The rules of the message-text editors and of the message-text settings,
// without a window: where an element may be placed on a screen, how many
// elements of a kind one character set may hold, which priority slots a block
// may take, which blocks and parameters the editors offer, and the settings
// dialog's ticker, character-set and clearing rules.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/composed_text.h"
#include "platform/cstring.h"
#include "platform/types.h"

class CBlockMSGTEXT;
class CBlockObj;
class CWidget;
class CZaradDoc;
struct MsgParamRow;

// Cell state bits of a double-width character's halves (the grid's).
constexpr UINT kMsgCellFirstHalf = 0x100;
constexpr UINT kMsgCellSecondHalf = 0x200;

// The last display column of a screen: 24 on the newer series, 12 on the older.
constexpr int kMsgNewerLastColumn = 24;
constexpr int kMsgOlderLastColumn = 12;
constexpr int kMsgDisplayLines = 4;
constexpr int kMsgPrioritySlots = 16;
// What one character set of a newer display keeps: 8 bar graphs, 12 I/O status names.
constexpr int kMsgMaxBarGraphs = 8;
constexpr int kMsgMaxIoStatusNames = 12;

// The cells an element covers: lines row .. row + lines - 1, columns col .. col + width - 1.
struct MsgCellSpan {
  int row = 0;
  int col = 0;
  int lines = 1;
  int width = 1;
  // (Summed wide: a span from a file may reach past the int range.)
  bool Overlaps(const MsgCellSpan& o) const {
    const auto end = [](int start, int length) { return static_cast<long long>(start) + length; };
    return row < end(o.row, o.lines) && o.row < end(row, lines) && col < end(o.col, o.width) &&
           o.col < end(col, width);
  }
};

// Display lines an element of a kind covers: 4 a graph, 3 a scope or pointer, else 1.
int MsgElementLines(int kind);

// The columns the device shows an element in: a block's value as wide as its
// parameter's text (an analog input's or flag's filter as wide as the operand's first
// value's, on the newer series), an I/O status name 8, a scale time 11 (newer series); 0 where
// the element's own width is what the device takes (a bar graph keeps its length in
// its record; scopes, pointers and graphs are drawn 12 wide whatever the file says)
// or where no width is known (a parameter the catalogue does not list).
constexpr int kMsgIoStatusNameWidth = 8;
constexpr int kMsgScaleTimeWidth = 11;
// Scopes, pointers and graphs: 12 columns.
constexpr int kMsgGraphicWidth = 12;
int MsgDeviceWidth(const CWidget& element, bool newerSeries);
// The columns an element takes as the device draws it from its record, which the editors
// show and PC->Device's refusals name: a newer series' scope, pointer or graph 12, whatever
// width it keeps; any other element its own width.
int MsgShownWidth(const CWidget& element, bool newerSeries);
// Whether an element is held narrower than a column where the device takes its width from
// it (MsgShownWidth below 1: any element but a newer series' scope, pointer or graph): the
// editor draws it a column wide, crossed out, the device shows nothing there, and
// PC->Device refuses it (FindMsgLayoutFault).
bool IsMsgElementTooNarrowToShow(const CWidget& element, bool newerSeries);

// The newer editor's placement rule. The anchor must be a display cell
// (lines 1-4, columns 1-24); a scope or pointer must start in line 1 or 2 and
// a graph in line 1; no cell may be shared with an element of the shown set
// (touching is allowed); the element must end in column 24, and may neither
// end on the first half nor start on the second half of a double-width
// character. state(row, col) gives the cell's half marks.
bool CanPlaceNewer(const MsgCellSpan& span, int kind, const std::vector<MsgCellSpan>& shown,
                   const std::function<UINT(int row, int col)>& state);
// The older editor's rule, for its insertion and its drop alike: a display cell
// (lines 1-4, columns 1-12), no other element on the anchor's line, and the element
// ends in column 12.
bool CanPlaceOlder(const MsgCellSpan& span, bool lineHasElement);
// "Can't insert the selected Object at this position B%d [Message Texts]".
CComposedText PlacementFailureText(int blockNumber);

// The record kind of an older-series element in its row record, by its
// parameter index: -1 -> 1, 34 -> 3, 1 -> 4, 2 -> 5, 3 -> 6, any other -> 2 (a
// block's value, which takes at least kMsgOlderValueMinWidth cells).
int MsgOlderRecordKind(int paramIndex);
constexpr int kMsgOlderValueMinWidth = 3;
// Whether a parameter is one of a message text's own values (its current time
// and date, its enable time and date: 34, 1, 2, 3), which an element shows
// only within that message text.
bool IsMsgTextOwnValue(int paramIndex);

// What the device cannot show of a message text as it stands, as a file made
// elsewhere may hold it. On the newer series: an element that starts outside
// its line, a bar graph running past the line's end, a scope, pointer or graph
// starting too low to fit its lines, an element starting so far right that its
// record in the program image would reach the block's settings (the image says
// how far: lastStartColumn), more bar graphs or I/O status names in a character
// set than the device keeps. Any other element that starts on its line is
// shown from its start column, also when its width runs past column 24. On the
// older series: an element that does not lie within the 12 columns, a block's
// value narrower than its row record allows. On both: an element that names a
// message text, or shows a message text's own value, other than one of its
// own message text's own values (the program image carries a message text's
// values only as the showing message text's own); an element that names a
// number no block of the diagram has, or an operand whose value the image
// cannot carry there (any but an analog input or flag; an I/O status name
// takes any); a value its record in the program image cannot carry (the
// image's check says which: uncarried). The download refuses such a text
// before anything is sent.
//
// A value of an element that its record in the program image cannot carry: the
// record would keep it changed (cut to fewer bits), and the device would show
// another value than the diagram holds.
struct MsgUncarriedValue {
  enum Field {
    kNone,
    kKind,            // an element kind the record does not know: nothing would be written
    kNoParameter,     // a block value of a block that shows no parameter on the series
    kParamPosition,   // a block value's parameter position (the element's kind)
    kParamElsewhere,  // a block value whose parameter is not the one at its position
    kValuePosition,   // the position of the actual value shown (bar graph, pointer, scope, scale time)
    kMinimum,         // bar graph, pointer, scope
    kMaximum,
    kScopeTime,     // the document's scope time, kept in each scope's record
    kTimeBase,      // scale time
    kPicture,       // graph
    kStatusLetter,  // a letter of an I/O status name
    kGraphBlock,    // a graph that names a block: its record is written for a graph of none
  };
  Field field = kNone;
  int value = 0;   // what the element holds (kStatusLetter: the letter, 1..8)
  int param = -1;  // kParamElsewhere: the element's parameter and the one at its position
  int paramThere = -1;
  int low = 0;  // what the record carries: low .. high (kStatusLetter: character codes)
  int high = 0;
  bool statusTrue = false;  // kStatusLetter: in the name for status TRUE, else FALSE
  CString text;             // kStatusLetter: what stands in the letter's place
  explicit operator bool() const { return field != kNone; }
  // Whether the fault is of which parameter the record shows (its kind, its position, the
  // parameter there): the width the device shows the element in is that parameter's.
  bool OfParameter() const {
    return field == kKind || field == kNoParameter || field == kParamPosition || field == kParamElsewhere;
  }
};
using MsgUncarriedCheck = std::function<MsgUncarriedValue(const CWidget& element)>;

struct MsgLayoutFault {
  enum Kind {
    kNone,
    kOutsideLine,
    kTooLow,
    kTooFarRight,
    kTooMany,
    kTooNarrow,
    kNotOwnValue,
    kNoBlock,
    kNoValue,
    kNotCarried,
    kOverlaps,       // newer series: a cell (or a byte of its record) of an element before it in its set
    kSecondOnLine,   // older series: a second element on the line
    kNoParameter,    // older series: an element that names no parameter (index -1)
    kWidthNotShown,  // an element not as wide as the device shows it (count: the device's width)
  };
  Kind kind = kNone;
  int elementKind = 0;  // MsgElementKind of the element
  int set = 0;          // character set 0 or 1
  int line = 0;         // display line 1..4
  int firstColumn = 0;  // the columns the element covers
  int lastColumn = 0;
  int width = 0;    // the element's width as held
  int lineEnd = 0;  // the line's last column (24 newer, 12 older); kTooFarRight: the last start column
  int count = 0;    // kTooMany: its number among those of its kind in its set; kTooNarrow: the width
                    // needed; kWidthNotShown: the width the device shows it; kOutsideLine: its width
  int number = 0;   // kNoBlock, kNoValue, kNotCarried: the number the element names
  int type = 0;     // kNoValue, kNotCarried: the type of the block it names
  MsgUncarriedValue uncarried;  // kNotCarried
  int otherLine = 0;            // kOverlaps, kSecondOnLine: the other element's line and columns
  int otherFirst = 0;
  int otherLast = 0;
  bool newerSeries = false;  // the text's series: its lines stand in either of two character sets
  explicit operator bool() const { return kind != kNone; }
};
// An element in column first, width columns wide as held, that the device shows deviceWidth
// wide: "The element in columns 3 to 7 is shown by the device 6 columns wide, in columns 3
// to 8."; one held narrower than a column says its width as it is: "The element in column 1
// is 0 columns wide; the device shows it 6 columns wide, in columns 1 to 6."
CComposedText MsgWidthNotShownText(int first, int width, int deviceWidth);
// The last column an element of a newer-series text may start in, given its
// character set (0, 1) and line (1..4).
using MsgLastStartColumn = std::function<int(const CWidget& element, int set, int line)>;
// The columns of its line an element's record in the program image takes from its
// start column (the image says how many).
using MsgRecordColumns = std::function<int(const CWidget& element)>;
// The first such fault of a message-text block (set 1 then set 2, line by line,
// each line's elements in order); none when the device can show it all. The
// older series shows one element a line of set 1, in 12 columns, and only one
// that names a parameter; the newer series no two elements of a set on one cell
// (the editors' rule), nor on one byte of their records where a record takes
// more columns than its element (recordColumns, when given).
// uncarried, when given, is asked of an element that lies where it may start: a
// fault of which parameter its record shows is named before its width (the
// device shows it as wide as that parameter), any other once the element passes
// every other rule.
MsgLayoutFault FindMsgLayoutFault(const CBlockMSGTEXT& block, bool newerSeries,
                                  const MsgLastStartColumn& lastStartColumn = {},
                                  const MsgUncarriedCheck& uncarried = {},
                                  const MsgRecordColumns& recordColumns = {});
// The user's message for a fault of the block numbered blockNumber: the block,
// the character set on the newer series, the line, the element and its columns.
CComposedText MsgLayoutFaultText(int blockNumber, const MsgLayoutFault& fault);
// The head of a message about a line of the message text numbered blockNumber:
// "Message text B3, line 2:" on the older series, whose texts have one character
// set; "Message text B3, character set 1, line 2:" on the newer, whose line may
// stand in either.
CComposedText MsgTextLineHeading(int blockNumber, int set, int line, bool newerSeries);

// ---- Element labels --------------------------------------------------------------------
// An element's label is the editor's word for what it shows, which the device never gets
// (its record keeps the block, the parameter's position, the value shown). One rule holds
// for the label of every kind:
// - The editor writes its own words into an element it places and into one whose block or
//   parameter the user changes (MsgEditorLabel), as an upload writes them into every element
//   it gives back.
// - The editor draws its own words, in the interface's language, whatever words the element
//   keeps (MsgShownLabel): a file's own (another program's, or those of the other interface
//   language) are kept by the element, written back by Save and never said, marked or
//   refused, until the user changes what they name (MsgLabelAfterEdit).
//
// The words the editor writes as an element's label: for a block's value, a bar graph,
// scope, pointer or scale time its parameter's name (MsgElementLabel below); for an I/O
// status name of a block its kind's name in the interface's language ("[AND]"); none for a
// graph or an element that names no block.
CString MsgEditorLabel(const CWidget& element);
// The label the editor draws after a function block's number ("B0 - Counter", "B0 - [AND]",
// "B0 - [加/减计数器]"): the editor's words for the element in the interface's language,
// whatever words it keeps, without a leading blank; empty for an element that names no
// function block (the editor draws an operand's name).
CString MsgShownLabel(const CWidget& element);
// Whether an element's dialog changed it (before: as the dialog found it; width: the columns
// the element takes after it): any field its record keeps but its label and rectangle.
bool MsgElementChanged(const CWidget& before, const CWidget& after, int width);
// After an element's dialog's OK: an element whose block, parameter or kind the dialog changed
// takes the editor's words; one otherwise changed, or confirmed as it was, keeps the words it
// had. Returns whether it changed.
bool MsgLabelAfterEdit(CWidget& element, const CWidget& before, int width);

// ---- I/O status names ------------------------------------------------------------------
// The program image keeps one byte per letter of an I/O status name: the letter's
// character code (U+0001 .. U+00FF), or 0 for an empty letter. The dialog that edits the
// names and the download's check ask the same question here, and the compile writes
// what StatusLetterByte gives.
constexpr int kStatusLetterLowest = 1;
constexpr int kStatusLetterHighest = 0xFF;
// Whether a name cell's text goes to the device as it is: empty, or one character of
// the codes kStatusLetterLowest .. kStatusLetterHighest.
bool IsStatusLetterCarried(const CString& letter);
// The byte the image keeps for a carried letter (0 for an empty one).
BYTE StatusLetterByte(const CString& letter);
// The letter a name cell keeps of what the user wrote in it: its first character (a
// surrogate pair whole).
CString StatusLetterOfCell(const CString& cell);
// A letter as a message names it: "\"K\" (code 75)"; a character that does not show
// (a control character such as code 0, half a surrogate pair) by its code alone; a
// text of several characters with their number.
CComposedText StatusLetterText(const CString& letter);
// The refusal of the I/O status name dialog's OK for a letter the device cannot show:
// letter `letter` (1..8) of the name for status TRUE or FALSE, and what the device takes.
CComposedText StatusLetterRefusalText(bool statusTrue, int letter, const CString& text);

// Per-set limits of the insert commands: 8 bar graphs, 2 scopes, 2 pointers,
// 8 scale times, 2 graphs; 0 for kinds without a limit.
int MaxElementsPerSet(int kind);
// The message shown at the limit ("Maximun ... can be used in one message text.").
CComposedText ElementLimitText(int kind);
// Whether the kind needs a block with an actual value (bar graph, scope, pointer, scale time).
bool NeedsActualValueBlock(int kind);
// The background colour of the elements of a kind in the editors.
COLORREF MsgElementColor(int kind);

// Whether a block has an actual value (capability bit 0x10).
bool HasActualValue(const CBlockObj& block);
bool DocumentHasActualValueBlock(const CZaradDoc& doc);

// The priority slots the combo offers to the block numbered blockNumber: the
// slots 0..15 no other message text of the document takes, in ascending order.
std::vector<int> OfferedPrioritySlots(const CZaradDoc& doc, int blockNumber);

// Whether the block list of the editors offers the block: time functions,
// 800-802, analog blocks, 823 and 832-879 but 847 (and 855 on the newer series).
bool IsMsgTextListBlock(const CBlockObj& block, bool newerSeries);
// The list entry of a block: "B%d" and its caption.
CString MsgTextBlockEntry(const CBlockObj& block);
// Every entry the editors' block list may come to hold on a series (each kind it
// offers, under the highest block number), and every parameter name their
// parameter list may show: the lists are made wide enough for all of them.
std::vector<CString> PossibleMsgTextBlockEntries(bool newerSeries);
std::vector<CString> PossibleDisplayParamNames(bool newerSeries);
// The actual values of a type offered to bar graphs, pointers, scopes and scale times.
std::vector<int> ActualValuesOf(const MsgParamRow* row);
// The label of a parameter element: the parameter's name with the editors'
// shortened names for a few parameters.
CString MsgElementLabel(int paramIndex);

// Whether a character takes two cells: from U+0080 and of class 1 (CJK, Bopomofo).
bool IsDoubleWidthChar(char16_t ch);

// ---- The settings dialog --------------------------------------------------------------
// The device ticks a text line by line at this many times its ticker time
// character by character: the program image keeps the latter alone.
constexpr int kTickerLinePerChar = 10;
// The times character by character the settings dialog's OK takes: 100 to 10000 ms in
// steps of 100.
constexpr int kTickerCharLowMs = 100;
constexpr int kTickerCharHighMs = 10000;
constexpr int kTickerCharStepMs = 100;
// The time line by line the device ticks at a time character by character of v ms:
// kTickerLinePerChar times it (in wide arithmetic: a file may hold any time).
long long TickerLineOfChar(long long v);
// Whether the settings dialog takes v ms character by character as typed: 100 to 10000 in
// steps of 100 (the entry rule of its field and spin).
bool IsTickerCharTaken(long long v);
// The settings dialog's one rule for a time character by character, which its OK and its
// note both ask: OK takes shownMs where the entry rule takes it, or where it is the time
// the document held when the dialog opened (fileMs) and PC->Device sends that time as it
// stands (fileSent, PC->Device's own check of the settings): a time the device runs is
// never changed by a change of another setting.
bool IsTickerCharKept(long long shownMs, long long fileMs, bool fileSent);
// The character ticker after one spin click (delta +1 up, -1 down): by 100 and
// rounded down to a multiple of 100; an up-click is ignored below 100.
int TickerCharAfterSpin(int value, int delta);
bool IsTickerCharStep(int v);
// "Please enter an integer number between 100 and 10000 with an interval of 100."
CComposedText TickerIntervalText();
// Whether a ticker time line by line is the one the device runs with a time
// character by character: kTickerLinePerChar times it.
bool IsTickerLineOfChar(int lineMs, int charMs);
// A time line by line a file holds that the device does not run, and the one it runs
// (kTickerLinePerChar times the time character by character): "Line by line is 5000 ms
// in the file; the device ticks line by line at 10 times the time character by
// character: 10000 ms." The settings dialog says it beside the time it shows, and
// PC->Device refuses such a file with it.
CComposedText TickerLineNotRunText(long long fileLineMs, long long deviceLineMs);
// The settings dialog's note of such a time: the above, and that OK sets the device's.
CComposedText TickerLineNoteText(long long fileLineMs, long long deviceLineMs);
// The settings dialog's note below the time line by line it shows, for a file holding
// fileCharMs and fileLineMs (fileCharSent: PC->Device sends fileCharMs as it stands) and
// the time character by character the dialog shows now (none while its field holds no
// number). It promises only what OK takes (IsTickerCharKept): a time OK refuses is said to
// be refused, with what OK takes; a file's time line by line that the device does not run
// is named with the one OK sets, where OK changes it; a file's time character by character
// the entry rule would not take is said to be kept; else that the device ticks line by line
// at kTickerLinePerChar times the time shown.
CComposedText TickerNoteText(long long fileCharMs, long long fileLineMs, bool fileCharSent,
                             std::optional<long long> shownCharMs);
// The description of a character set: "SC:Simplified Chinese, English", ...
CString CharSetDescription(int charSet);
// The language the editor appends to its character-set radio buttons.
CString CharSetLanguage(int charSet);
// The character class the grid accepts from U+0080 for a character set
// (simplified and traditional Chinese: 1, others: 2).
int WantedCharClassOf(int charSet);
// Empties every display cell (lines 1-4, columns 1-24) holding a character
// from U+0080 in the chosen sets of every message text of the document;
// returns the number of cells emptied.
int ClearNonAsciiCells(CZaradDoc& doc, bool set1, bool set2);
