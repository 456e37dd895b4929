// The message-text rules without a window: where elements may be placed, the
// per-set limits, the priority slots, the offered parameters and the
// settings dialog's rules.
#include "msgtext/msg_text_rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "msgtext/msg_param_table.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/widget.h"
#include "support/diagram_builder.h"

namespace {

struct NewerCase {
  const char* name;
  MsgCellSpan span;
  int kind;
  std::vector<MsgCellSpan> shown;
  bool fits;
};

// A double-width character in line 1, cells 5 (first half) and 6 (second half).
UINT WideAt5(int row, int col) {
  if (row != 1) return 0;
  if (col == 5) return kMsgCellFirstHalf;
  if (col == 6) return kMsgCellSecondHalf;
  return 0;
}

TEST(MsgTextPlacementTest, NewerRule) {
  const MsgCellSpan scope{1, 1, 3, 12};
  const NewerCase kCases[] = {
      {"width 8 ends in column 24", {1, 17, 1, 8}, 0, {}, true},
      {"width 8 would leave column 24", {1, 18, 1, 8}, 0, {}, false},
      {"12 cells from column 13", {1, 13, 1, 12}, MSGELEM_BARGRAPH, {}, true},
      {"12 cells from column 14", {1, 14, 1, 12}, MSGELEM_BARGRAPH, {}, false},
      {"scope from line 2", {2, 1, 3, 12}, MSGELEM_SCOPE, {}, true},
      {"scope from line 3", {3, 1, 3, 12}, MSGELEM_SCOPE, {}, false},
      {"pointer from line 3", {3, 13, 3, 12}, MSGELEM_POINTER, {}, false},
      {"graph from line 1", {1, 1, 4, 12}, MSGELEM_GRAPH, {}, true},
      {"graph from line 2", {2, 1, 4, 12}, MSGELEM_GRAPH, {}, false},
      {"touching on the left", {1, 10, 1, 3}, 0, {{1, 5, 1, 5}}, true},
      {"touching on the right", {1, 2, 1, 3}, 0, {{1, 5, 1, 5}}, true},
      {"one shared cell", {1, 9, 1, 3}, 0, {{1, 5, 1, 5}}, false},
      {"under a scope's second line", {2, 12, 1, 2}, 0, {scope}, false},
      {"beside a scope's second line", {2, 13, 1, 2}, 0, {scope}, true},
      {"below a one-line element", {2, 5, 1, 5}, 0, {{1, 5, 1, 5}}, true},
      {"header row", {0, 3, 1, 2}, 0, {}, false},
      {"header column", {1, 0, 1, 2}, 0, {}, false},
      {"past the last line", {5, 1, 1, 2}, 0, {}, false},
  };
  for (const NewerCase& c : kCases) EXPECT_EQ(CanPlaceNewer(c.span, c.kind, c.shown, {}), c.fits) << c.name;
}

TEST(MsgTextPlacementTest, DoubleWidthHalves) {
  const std::pair<MsgCellSpan, bool> kCases[] = {
      {{1, 6, 1, 3}, false},                        // starts on the second half
      {{1, 3, 1, 3}, false},                        // ends on the first half
      {{1, 5, 1, 2}, true},                         // covers the whole character
      {{1, 5, 1, 4}, true},  {{1, 1, 1, 4}, true},  // ends just before it
      {{2, 6, 1, 3}, true},                         // another line
  };
  for (const auto& [span, fits] : kCases)
    EXPECT_EQ(CanPlaceNewer(span, 0, {}, WideAt5), fits) << span.row << "," << span.col << " w" << span.width;
}

TEST(MsgTextPlacementTest, OlderRule) {
  struct Case {
    MsgCellSpan span;
    bool lineHasElement;
    bool fits;
  };
  const Case kCases[] = {
      {{1, 7, 1, 6}, false, true},   // ends in column 12
      {{1, 8, 1, 6}, false, false},  // would leave column 12
      {{2, 1, 1, 3}, true, false},   // a second element on the line, even apart
      {{4, 1, 1, 12}, false, true}, {{0, 1, 1, 2}, false, false}, {{1, 13, 1, 1}, false, false},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(CanPlaceOlder(c.span, c.lineHasElement), c.fits) << c.span.row << "," << c.span.col;
  EXPECT_EQ(PlacementFailureText(9003).English(),
            CString(u"Can't insert the selected Object at this position B3 [Message Texts]"));
}

TEST(MsgTextPlacementTest, PerSetLimitsAndLooks) {
  struct Case {
    int kind;
    int max;
    const char16_t* text;
    bool needsValue;
    COLORREF colour;
    int lines;
  };
  const Case kCases[] = {
      {MSGELEM_BARGRAPH, 8, u"Maximun 8 bar graphs can be used in one message text.", true, 0xFF8080, 1},
      {MSGELEM_SCOPE, 2, u"Maximun 2 scopes can be used in one message text.", true, 0xFF8080, 3},
      {MSGELEM_POINTER, 2, u"Maximun 2 pointers can be used in one message text.", true, 0xFF8080, 3},
      {MSGELEM_SCALETIME, 8, u"Maximun 8 scale times can be used in one message text.", true, 0xC0C080, 1},
      {MSGELEM_GRAPH, 2, u"Maximun 2 graphs can be used in one message text.", false, 0xFF8080, 4},
      {MSGELEM_IOSTATUS, 0, u"", false, 0xC0C0C0, 1},
      {0, 0, u"", false, 0x808080, 1},
      {3, 0, u"", false, 0x808080, 1},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(MaxElementsPerSet(c.kind), c.max) << c.kind;
    EXPECT_EQ(ElementLimitText(c.kind).English(), CString(c.text)) << c.kind;
    EXPECT_EQ(NeedsActualValueBlock(c.kind), c.needsValue) << c.kind;
    EXPECT_EQ(MsgElementColor(c.kind), c.colour) << c.kind;
    EXPECT_EQ(MsgElementLines(c.kind), c.lines) << c.kind;
  }
}

TEST(MsgTextListsTest, PrioritySlotsLeaveOutOtherTexts) {
  CDiagramBuilder b(kDocFbd, 0x5188);
  auto* first = b.Add<CBlockMSGTEXT>(810);
  auto* second = b.Add<CBlockMSGTEXT>(810);
  auto* third = b.Add<CBlockMSGTEXT>(810);
  first->SetPriority(0);
  second->SetPriority(3);
  third->SetPriority(-1);
  const std::vector<int> forSecond = OfferedPrioritySlots(b.Doc(), second->m_nNumber);
  EXPECT_EQ(forSecond.size(), 15u);
  EXPECT_EQ(forSecond.front(), 1);
  EXPECT_NE(std::find(forSecond.begin(), forSecond.end(), 3), forSecond.end());  // its own slot
  const std::vector<int> forThird = OfferedPrioritySlots(b.Doc(), third->m_nNumber);
  EXPECT_EQ(forThird, (std::vector<int>{1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
}

TEST(MsgTextListsTest, OfferedBlocksAndParameters) {
  CDiagramBuilder b(kDocFbd, 0x5188);
  const std::map<int, std::pair<bool, bool>> kOffered = {
      // type: offered on the older series, on the newer series
      {400, {true, true}},   {800, {true, true}},  {803, {true, true}},   {823, {true, true}},
      {847, {false, false}}, {855, {true, false}}, {300, {false, false}}, {810, {false, false}},
  };
  for (const auto& [type, offered] : kOffered) {
    CBlockObj* block = b.Add(type);
    ASSERT_NE(block, nullptr) << type;
    EXPECT_EQ(IsMsgTextListBlock(*block, false), offered.first) << type;
    EXPECT_EQ(IsMsgTextListBlock(*block, true), offered.second) << type;
  }
  const MsgParamRow* row806 = FindMsgParamRow(806);
  ASSERT_NE(row806, nullptr);
  const std::vector<int> newer = GetMsgDisplayParams(806, true);
  ASSERT_EQ(static_cast<int>(newer.size()), row806->nCount);
  EXPECT_EQ(newer.front(), row806->display[1]);  // the newer list starts at the second entry
  const std::vector<int> older = GetMsgDisplayParams(806, false);
  ASSERT_EQ(static_cast<int>(older.size()), row806->nCountOld);
  EXPECT_EQ(older.front(), row806->display[0]);
  EXPECT_TRUE(GetMsgDisplayParams(832, false).empty());  // none on the older series
  EXPECT_TRUE(GetMsgDisplayParams(999, true).empty());
  EXPECT_EQ(MsgElementLabel(77), CString(u"Time Z"));
  EXPECT_EQ(MsgElementLabel(12), CString(u"Pre-warning time"));
  EXPECT_EQ(MsgElementLabel(-1), CString());
}

TEST(MsgTextSettingsRulesTest, Tickers) {
  // The device ticks line by line at 10 times the time character by character, whatever
  // that is; OK takes 100 to 10000 ms in steps of 100.
  const std::pair<int, long long> kLine[] = {
      {250, 2500}, {50, 500}, {20000, 200000}, {1000, 10000}, {150, 1500}};
  for (const auto& [chr, line] : kLine) EXPECT_EQ(TickerLineOfChar(chr), line) << chr;
  EXPECT_EQ(TickerLineOfChar(INT_MAX), 21474836470LL);
  for (int taken : {100, 200, 5000, 10000}) EXPECT_TRUE(IsTickerCharTaken(taken)) << taken;
  for (int refused : {0, 50, 99, 150, 750, 1234, 10005, 10100, -100})
    EXPECT_FALSE(IsTickerCharTaken(refused)) << refused;
  struct Spin {
    int value, delta, result;
  };
  const Spin kSpins[] = {{100, 1, 200}, {250, 1, 300}, {250, -1, 100},
                         {50, 1, 50},   {100, -1, 0},  {9900, 1, 10000}};
  for (const Spin& s : kSpins)
    EXPECT_EQ(TickerCharAfterSpin(s.value, s.delta), s.result) << s.value << " " << s.delta;
  EXPECT_TRUE(IsTickerCharStep(300));
  EXPECT_FALSE(IsTickerCharStep(250));
  EXPECT_EQ(TickerIntervalText().English(),
            CString(u"Please enter an integer number between 100 and 10000 with an interval of 100."));
  EXPECT_EQ(CharSetDescription(0), CString(u"SC:Simplified Chinese, English"));
  EXPECT_EQ(CharSetDescription(1), CString(u"TC:Traditional Chinese, English"));
  EXPECT_EQ(CharSetDescription(2), CString(u"Others:English, Spanish,..."));
  EXPECT_EQ(WantedCharClassOf(0), 1);
  EXPECT_EQ(WantedCharClassOf(1), 1);
  EXPECT_EQ(WantedCharClassOf(2), 2);
}

// The settings dialog's note promises only what OK takes (IsTickerCharKept, which OK asks
// too). The file's time line by line is named, with what OK sets, only where the file held
// one the device does not run and OK changes it; a time OK refuses is said to be refused,
// there and then; a file's time the entry rule would not take but PC->Device sends is kept.
TEST(MsgTextSettingsRulesTest, TheTickerNoteSaysWhatOkDoes) {
  const CString device(u"The device ticks line by line at 10 times the time character by character.");
  const auto fileNote = [](int file, int device) {
    return FormatString(
        u"Line by line is %d ms in the file; the device ticks line by line at 10 times the time "
        u"character by character: %d ms. OK sets it to that.",
        file, device);
  };
  const auto refused = [](int shown) {
    return FormatString(
        u"OK refuses %d ms character by character: it takes 100 to 10000 ms, in steps of 100 ms.", shown);
  };
  const auto kept = [](int shown) {
    return FormatString(
        u"OK keeps %d ms character by character, the time the device runs now; a time typed anew takes 100 "
        u"to 10000 ms, in steps of 100 ms.",
        shown);
  };
  struct Case {
    int fileChar, fileLine;
    std::optional<long long> shown;
    CString note;
    bool sent = true;  // PC->Device sends the file's time character by character
  };
  const Case cases[] = {
      // The device's pair in the file: an ordinary change sets the device's time, said as such.
      {1000, 10000, 1000, device},
      {1000, 10000, 500, device},
      {1000, 10000, 10000, device},
      // Another time line by line in the file: named where OK changes it.
      {1000, 5000, 1000, fileNote(5000, 10000)},
      {1000, 5000, 700, fileNote(5000, 7000)},
      {1000, 5000, 500, device},  // the file's time is the device's at 500 ms
      // Times OK refuses as typed.
      {1000, 10000, 1234, refused(1234)},
      {1000, 10000, 750, refused(750)},
      {1000, 10000, 10005, refused(10005)},
      {1000, 10000, 50, refused(50)},
      {1000, 10000, 20000, refused(20000)},
      {1000, 5000, 250, refused(250)},
      // The file's own time, which PC->Device sends as it is (150 / 1500): kept; typed anew, the
      // entry rule holds. One PC->Device refuses is refused.
      {150, 1500, 150, kept(150)},
      {150, 1500, 250, refused(250)},
      {150, 1500, 200, device},
      {20000, 200000, 20000, kept(20000)},
      {150, 1500, 150, refused(150), false},
      {70000, 700000, 70000, refused(70000), false},
      // A file's time line by line the device does not run is named, also beside a kept time.
      {150, 5000, 150, fileNote(5000, 1500)},
      {1000, 10000, std::nullopt,
       CString(u"OK takes a time character by character of 100 to 10000 ms, in steps of 100 ms.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fileChar << "/" << c.fileLine << " shown "
                                    << (c.shown ? std::to_string(*c.shown) : "none"));
    EXPECT_EQ(TickerNoteText(c.fileChar, c.fileLine, c.sent, c.shown).English(), c.note);
    if (c.shown) {
      EXPECT_EQ(IsTickerCharKept(*c.shown, c.fileChar, c.sent),
                c.note != refused(static_cast<int>(*c.shown)));
    }
  }
}

TEST(MsgTextSettingsRulesTest, ClearingAChangedSetKeepsAsciiOtherSetAndElements) {
  CDiagramBuilder b(kDocFbd, 0x5188);
  auto* a = b.Add<CBlockMSGTEXT>(810);
  auto* c = b.Add<CBlockMSGTEXT>(810);
  for (CBlockMSGTEXT* m : {a, c}) {
    m->m_strTextSet1[1][1] = u"\u4e2d";
    m->m_strTextSet2[1][1] = u"\u4e2d";
    m->m_strTextSet2[1][3] = u"A";
    m->m_strTextSet2[4][24] = u"\u00e9";
    auto element = std::make_unique<CWidget>();
    element->m_nRow = 2;
    m->Elements(1, 1)->push_back(std::move(element));
  }
  EXPECT_EQ(ClearNonAsciiCells(b.Doc(), false, true), 4);
  for (CBlockMSGTEXT* m : {a, c}) {
    EXPECT_EQ(m->m_strTextSet1[1][1], CString(u"\u4e2d"));  // set 1 untouched
    EXPECT_TRUE(m->m_strTextSet2[1][1].IsEmpty());
    EXPECT_TRUE(m->m_strTextSet2[4][24].IsEmpty());
    EXPECT_EQ(m->m_strTextSet2[1][3], CString(u"A"));
    EXPECT_EQ(m->m_strTextSet2[0][5], CString(u"W"));  // header cells stay
    EXPECT_EQ(m->Elements(1, 1)->size(), 1u);
  }
}

// What a file made elsewhere may hold and the device cannot show: the first such
// element of a message text, by set, line and columns, and its message.
TEST(MsgTextLayoutFaultTest, FirstElementTheDeviceCannotShow) {
  // What an element names: a counter, its own message text, another one, a number
  // no block has, an input.
  enum Names { kCounter, kOwnText, kOtherText, kNothing, kInput };
  struct Element {
    int set, line, col, width, kind;
    int param = -1;
    Names names = kCounter;
  };
  struct Case {
    const char* name;
    bool newer;
    std::vector<Element> elements;
    MsgLayoutFault::Kind fault;
    int set = 0, line = 0, first = 0, last = 0;
    const char16_t* text = nullptr;  // the second line of the message
  };
  std::vector<Element> eightBars;
  for (int i = 0; i < 8; ++i) eightBars.push_back({1, 1 + i % 4, 1 + 3 * (i / 4), 2, MSGELEM_BARGRAPH});
  std::vector<Element> nineBars = eightBars;
  nineBars.push_back({1, 4, 20, 2, MSGELEM_BARGRAPH});
  std::vector<Element> twelveNames;
  for (int i = 0; i < 12; ++i) twelveNames.push_back({0, 1 + i % 4, 1 + 8 * (i / 4), 8, MSGELEM_IOSTATUS});
  // The device shows each name 8 columns wide, so twelve fill the set's lines: a
  // thirteenth overlaps one of them.
  std::vector<Element> thirteenNames = twelveNames;
  thirteenNames.push_back({0, 4, 17, 8, MSGELEM_IOSTATUS});
  const Case kCases[] = {
      {"a bar graph ending in column 24", true, {{0, 2, 19, 6, MSGELEM_BARGRAPH}}, MsgLayoutFault::kNone},
      {"a bar graph past the line",
       true,
       {{0, 2, 20, 8, MSGELEM_BARGRAPH}},
       MsgLayoutFault::kOutsideLine,
       0,
       2,
       20,
       27,
       u"The bar graph in columns 20 to 27 runs past the end of the line (column 24)."},
      {"a bar graph of no width",
       true,
       {{1, 3, 5, 0, MSGELEM_BARGRAPH}},
       MsgLayoutFault::kOutsideLine,
       1,
       3,
       5,
       5,
       u"The bar graph in column 5 is 0 columns long; the device draws a bar of 1 to 20 columns there."},
      {"a value starting past the line",
       true,
       {{0, 1, 25, 2, 1}},
       MsgLayoutFault::kOutsideLine,
       0,
       1,
       25,
       26,
       u"The element in columns 25 to 26 lies outside the line (columns 1 to 24)."},
      {"a value in the header column", true, {{0, 4, 0, 3, 0}}, MsgLayoutFault::kOutsideLine, 0, 4, 0, 2},
      {"a scope from column 14: drawn from its start column",
       true,
       {{0, 1, 14, 12, MSGELEM_SCOPE}},
       MsgLayoutFault::kNone},
      {"a value in columns 14 to 25: drawn from its start column",
       true,
       {{1, 3, 14, 12, 0}},
       MsgLayoutFault::kNone},
      {"a scope from line 3",
       true,
       {{0, 3, 1, 12, MSGELEM_SCOPE}},
       MsgLayoutFault::kTooLow,
       0,
       3,
       1,
       12,
       u"The scope in columns 1 to 12 needs 3 lines and must start in line 1 or 2."},
      {"a pointer from line 2", true, {{1, 2, 13, 12, MSGELEM_POINTER}}, MsgLayoutFault::kNone},
      {"a graph from line 2",
       true,
       {{1, 2, 13, 12, MSGELEM_GRAPH}},
       MsgLayoutFault::kTooLow,
       1,
       2,
       13,
       24,
       u"The graph in columns 13 to 24 needs 4 lines and must start in line 1."},
      {"eight bar graphs in a set", true, eightBars, MsgLayoutFault::kNone},
      {"a ninth bar graph", true, nineBars, MsgLayoutFault::kTooMany, 1, 4, 20, 21,
       u"The bar graph in columns 20 to 21 is bar graph 9 of its character set; the device shows at most 8."},
      {"twelve I/O status names", true, twelveNames, MsgLayoutFault::kNone},
      {"a thirteenth I/O status name", true, thirteenNames, MsgLayoutFault::kOverlaps, 0, 4, 17, 24,
       u"The element in columns 17 to 24 overlaps the element in line 4, columns 17 to 24; the device takes "
       u"no two elements on one cell."},
      // The device shows a block's value as wide as its parameter's text (a counter's
      // current value 6 columns), an I/O status name 8 columns, whatever the file says.
      {"a value narrower than the device shows it",
       true,
       {{0, 2, 3, 2, 0, 16}},
       MsgLayoutFault::kWidthNotShown,
       0,
       2,
       3,
       4,
       u"The element in columns 3 to 4 is shown by the device 6 columns wide, in columns 3 to 8."},
      // One kept narrower than a column says its width as it is.
      {"a value kept 0 columns wide",
       true,
       {{0, 2, 3, 0, 0, 16}},
       MsgLayoutFault::kWidthNotShown,
       0,
       2,
       3,
       3,
       u"The element in column 3 is 0 columns wide; the device shows it 6 columns wide, in columns 3 to 8."},
      {"an I/O status name wider than the device shows it",
       true,
       {{1, 1, 1, 10, MSGELEM_IOSTATUS}},
       MsgLayoutFault::kWidthNotShown,
       1,
       1,
       1,
       10,
       u"The element in columns 1 to 10 is shown by the device 8 columns wide, in columns 1 to 8."},
      {"older: a value narrower than the device shows it",
       false,
       {{0, 3, 2, 4, 0, 16}},
       MsgLayoutFault::kWidthNotShown,
       0,
       3,
       2,
       5,
       u"The element in columns 2 to 5 is shown by the device 6 columns wide, in columns 2 to 7."},
      {"older: 12 columns", false, {{0, 1, 7, 6, 0, 16}}, MsgLayoutFault::kNone},
      {"older: past column 12",
       false,
       {{0, 2, 6, 8, 0}},
       MsgLayoutFault::kOutsideLine,
       0,
       2,
       6,
       13,
       u"The element in columns 6 to 13 lies outside the line (columns 1 to 12)."},
      {"older: a block's value of two columns",
       false,
       {{0, 3, 4, 2, 0, 7}},
       MsgLayoutFault::kTooNarrow,
       0,
       3,
       4,
       5,
       u"The value in columns 4 to 5 is too narrow: the device needs 3 columns for it."},
      // The older line's record keeps one element, and only one that names a parameter:
      // the element of no parameter would take the line's text with it.
      {"older: a second element on a line",
       false,
       {{0, 1, 1, 6, 0, 16}, {0, 1, 8, 4, 0, 17}},
       MsgLayoutFault::kSecondOnLine,
       0,
       1,
       1,
       6,
       u"The line holds a second element, in columns 8 to 11; the device shows one element a line only."},
      {"older: a value of no parameter",
       false,
       {{0, 4, 2, 5, 0, -1}},
       MsgLayoutFault::kNoParameter,
       0,
       4,
       2,
       6,
       u"The element in columns 2 to 6 names no parameter; the device would show neither it nor the rest of "
       u"its line."},
      // The newer editor places no element on a cell of another of its set (touching is
      // allowed); across lines a scope's three lines count.
      {"two values side by side", true, {{0, 2, 1, 6, 0, 16}, {0, 2, 7, 6, 1, 17}}, MsgLayoutFault::kNone},
      {"a value on another's last cell",
       true,
       {{0, 2, 1, 6, 0, 16}, {0, 2, 6, 6, 1, 17}},
       MsgLayoutFault::kOverlaps,
       0,
       2,
       6,
       11,
       u"The element in columns 6 to 11 overlaps the element in line 2, columns 1 to 6; the device takes no "
       u"two elements on one cell."},
      {"a value in a scope's third line",
       true,
       {{1, 1, 13, 12, MSGELEM_SCOPE, 28}, {1, 3, 19, 6, 0, 16}},
       MsgLayoutFault::kOverlaps,
       1,
       3,
       19,
       24,
       u"The element in columns 19 to 24 overlaps the element in line 1, columns 13 to 24; the device takes "
       u"no two elements on one cell."},
      {"the same cell in the other set",
       true,
       {{0, 1, 1, 6, 0, 16}, {1, 1, 1, 6, 0, 16}},
       MsgLayoutFault::kNone},
      // A message text's own times and dates are shown only in that message text.
      {"its own current time", true, {{0, 1, 1, 8, 0, 34, kOwnText}}, MsgLayoutFault::kNone},
      {"older: its own enable date", false, {{0, 1, 1, 10, 3, 3, kOwnText}}, MsgLayoutFault::kNone},
      {"a value its own message text does not have",
       true,
       {{0, 2, 7, 5, 1, 20, kOwnText}},
       MsgLayoutFault::kNotOwnValue,
       0,
       2,
       7,
       11,
       u"The element in columns 7 to 11 cannot be shown: of a message text the device shows only the current "
       u"time and date and the enable time and date, each only in that message text itself."},
      {"older: a value its own message text does not have",
       false,
       {{0, 2, 7, 5, 1, 20, kOwnText}},
       MsgLayoutFault::kNotOwnValue,
       0,
       2,
       7,
       11},
      {"another message text's enable time",
       false,
       {{0, 1, 1, 8, 2, 2, kOtherText}},
       MsgLayoutFault::kNotOwnValue,
       0,
       1,
       1,
       8},
      {"a current date shown for a counter",
       true,
       {{1, 3, 1, 10, 1, 1, kCounter}},
       MsgLayoutFault::kNotOwnValue,
       1,
       3,
       1,
       10},
      {"an I/O status name of its own message text",
       true,
       {{0, 1, 1, 8, MSGELEM_IOSTATUS, -1, kOwnText}},
       MsgLayoutFault::kNone},
      // The image names a shown block by its place, or an analog input or flag by its operand.
      {"a number no block has",
       true,
       {{0, 3, 1, 6, 0, 16, kNothing}},
       MsgLayoutFault::kNoBlock,
       0,
       3,
       1,
       6,
       u"The element in columns 1 to 6 names B100, which the diagram does not hold."},
      {"an input's value",
       true,
       {{0, 2, 1, 8, 0, 132, kInput}},
       MsgLayoutFault::kNoValue,
       0,
       2,
       1,
       8,
       u"The element in columns 1 to 8 shows a value of I001, which the device shows only as an I/O status "
       u"name."},
      {"an input's I/O status name",
       true,
       {{0, 2, 1, 8, MSGELEM_IOSTATUS, 132, kInput}},
       MsgLayoutFault::kNone},
  };
  // The blocks the elements name.
  const std::unique_ptr<CBlockObj> counter = MakeBlockOfType(800);
  counter->m_nNumber = 9001;
  const std::unique_ptr<CBlockObj> input = MakeBlockOfType(600);
  input->m_nNumber = 101;
  CBlockMSGTEXT other(810);
  other.m_nNumber = 9006;
  for (const Case& c : kCases) {
    CBlockMSGTEXT block(810);
    block.m_nNumber = 9005;
    for (const Element& e : c.elements) {
      auto element = std::make_unique<CWidget>();
      element->m_nRow = e.line;
      element->m_nCol = e.col;
      element->m_nWidth = e.width;
      element->m_nKind = e.kind;
      element->m_nParam = e.param;
      CBlockObj* named[] = {counter.get(), &block, &other, nullptr, input.get()};
      element->m_pBlock = named[e.names];
      element->m_nNumber = e.names == kNothing ? 9100 : named[e.names]->m_nNumber;
      block.Elements(e.set, e.line - 1)->push_back(std::move(element));
    }
    const MsgLayoutFault fault = FindMsgLayoutFault(block, c.newer);
    ASSERT_EQ(fault.kind, c.fault) << c.name;
    if (!fault) continue;
    EXPECT_EQ(fault.set, c.set) << c.name;
    EXPECT_EQ(fault.line, c.line) << c.name;
    EXPECT_EQ(fault.firstColumn, c.first) << c.name;
    EXPECT_EQ(fault.lastColumn, c.last) << c.name;
    const CString text = MsgLayoutFaultText(block.m_nNumber, fault).English();
    // A newer text's line stands in either character set: the message names it.
    const CString head =
        c.newer ? FormatString(u"Message text B5, character set %d, line %d:\n", c.set + 1, c.line)
                : FormatString(u"Message text B5, line %d:\n", c.line);
    EXPECT_EQ(text.Left(head.GetLength()), head) << c.name;
    if (c.text) {
      EXPECT_EQ(text, head + c.text + u"\nCorrect it in the message text, then download again.") << c.name;
    }
  }
}

// How far right an element may start is the program image's to say: the first
// element that starts after its last start column is named with that column.
TEST(MsgTextLayoutFaultTest, TheLastStartColumnTheImageGives) {
  CBlockMSGTEXT block(810);
  block.m_nNumber = 9002;
  const std::unique_ptr<CBlockObj> counter = MakeBlockOfType(800);
  counter->m_nNumber = 9001;
  for (int col : {1, 13, 17}) {
    auto element = std::make_unique<CWidget>();
    element->m_pBlock = counter.get();
    element->m_nNumber = counter->m_nNumber;
    element->m_nRow = 1;
    element->m_nCol = col;
    element->m_nWidth = 12;
    element->m_nKind = MSGELEM_SCOPE;
    block.Elements(1, 0)->push_back(std::move(element));
  }
  std::vector<int> asked;
  const MsgLayoutFault fault = FindMsgLayoutFault(block, true, [&](const CWidget& e, int set, int line) {
    EXPECT_EQ(set, 1);
    EXPECT_EQ(line, 1);
    asked.push_back(e.m_nCol);
    return 16;
  });
  EXPECT_EQ(asked, (std::vector<int>{1, 13, 17}));
  ASSERT_EQ(fault.kind, MsgLayoutFault::kTooFarRight);
  EXPECT_EQ(fault.firstColumn, 17);
  EXPECT_EQ(fault.lastColumn, 28);
  EXPECT_EQ(
      MsgLayoutFaultText(block.m_nNumber, fault).English(),
      CString(u"Message text B2, character set 2, line 1:\nThe element in columns 17 to 28 starts too far "
              u"right: the device takes it only when it starts in column 16 or before.\nCorrect it in the "
              u"message text, then download again."));
}

// Columns and widths from a file sum without overflowing.
TEST(MsgTextLayoutFaultTest, FarColumnsAndWidths) {
  CBlockMSGTEXT block(810);
  auto element = std::make_unique<CWidget>();
  element->m_nCol = 3;
  element->m_nWidth = INT_MAX;
  element->m_nKind = MSGELEM_BARGRAPH;
  block.Elements(0, 0)->push_back(std::move(element));
  const MsgLayoutFault fault = FindMsgLayoutFault(block, true);
  EXPECT_EQ(fault.kind, MsgLayoutFault::kOutsideLine);
  EXPECT_EQ(fault.lastColumn, INT_MAX);
}

}  // namespace
