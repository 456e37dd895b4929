// Block names and message texts: the older series' records in area C and the
// newer series' pages with their element records.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <vector>

#include "blocks/time_blocks.h"
#include "image/core_rule.h"
#include "image/download_image.h"
#include "image/msgtext_layout.h"
#include "msgtext/msg_text_rules.h"
#include "msgtext/msgtext_block.h"
#include "platform/message_sink.h"
#include "support/diagram_builder.h"

namespace {

using namespace msgtext_layout;

std::vector<int> Bytes(std::span<const BYTE> a, size_t from, size_t n) {
  return std::vector<int>(a.begin() + static_cast<long>(from), a.begin() + static_cast<long>(from + n));
}

CWidget* AddElement(CBlockMSGTEXT* msg, int set, int row, int col, int width, int kind, CBlockObj* block) {
  auto e = std::make_unique<CWidget>();
  e->m_nRow = row;
  e->m_nCol = col;
  e->m_nWidth = width;
  e->m_nKind = kind;
  e->m_pBlock = block;
  e->m_nNumber = block ? block->m_nNumber : -1;
  CWidget* raw = e.get();
  msg->Elements(set, row - 1)->push_back(std::move(e));
  return raw;
}

void SetRow(CString (&grid)[CBlockMSGTEXT::kRows][CBlockMSGTEXT::kCols], int row,
            const std::u16string& text) {
  for (size_t k = 0; k < text.size(); ++k) grid[row][k + 1] = CString(text.substr(k, 1));
}

TEST(MessageTextTest, BlockNamesInAreasAAndB) {
  for (WORD model : {WORD{0x1188}, WORD{0x5188}}) {
    CDiagramBuilder d(kDocFbd, model);
    std::vector<CBlockObj*> blocks;
    for (int i = 0; i < 5; ++i) blocks.push_back(d.Add(300));
    blocks[1]->m_strName = u"ON";
    blocks[2]->m_strName = u"a b";
    blocks[4]->m_strName = u"LONGNAME9";
    CZaradCoreRule codec(&d.Doc());
    codec.AllocateBuffers(kImageModeDownload, 0);
    for (CBlockObj* b : blocks) ASSERT_EQ(codec.CompileBlock(b), 1);
    const int pad = model == 0x1188 ? 0x5B : 0x20;
    EXPECT_EQ(Bytes(codec.FindImageArea(u"A"), 0, 8), (std::vector<int>{1, 0, 2, 0, 4, 0, 0xFF, 0xFF}));
    std::span<BYTE> b = codec.FindImageArea(u"B");
    EXPECT_EQ(Bytes(b, 0, 8), (std::vector<int>{0x4F, 0x4E, pad, pad, pad, pad, pad, pad}));
    const int blank = model == 0x1188 ? 91 : ' ';
    EXPECT_EQ(Bytes(b, 8, 8), (std::vector<int>{'a', blank, 'b', pad, pad, pad, pad, pad}));
    // The third named block: its name at B[16..23], cut to 8 characters.
    EXPECT_EQ(Bytes(b, 16, 9), (std::vector<int>{'L', 'O', 'N', 'G', 'N', 'A', 'M', 'E', 0xFF}));
  }
}

TEST(MessageTextTest, MoreNamedBlocksThanAreaAHoldsAreRefused) {
  CDiagramBuilder d(kDocFbd, 0x5188);
  std::vector<CBlockObj*> blocks;
  for (int i = 0; i < 257; ++i) {
    blocks.push_back(d.Add(307));
    blocks.back()->m_strName = u"N";
  }
  CZaradCoreRule codec(&d.Doc());
  codec.AllocateBuffers(kImageModeDownload, 0);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(codec.CompileBlock(blocks[static_cast<size_t>(i)]), 1);
  EXPECT_EQ(codec.CompileBlock(blocks[256]), 0);
  EXPECT_EQ(Bytes(codec.FindImageArea(u"A"), 510, 2), (std::vector<int>{0xFF, 0x00}));  // B255
  EXPECT_EQ(codec.FindImageArea(u"C")[0], 0xFF);  // B ends where C begins, untouched
}

TEST(MessageTextTest, OlderSeriesRecordsInAreaC) {
  CDiagramBuilder d(kDocFbd, 0x1188);
  auto* first = d.Add<CBlockMSGTEXT>(810);
  auto* second = d.Add<CBlockMSGTEXT>(810);
  CBlockObj* counter = d.Add(800);  // B2
  SetRow(second->m_strTextSet1, 1, u"ON");
  SetRow(second->m_strTextSet1, 2, u"ABCDEFGHIJKL");
  AddElement(second, 0, 2, 4, 5, 0, counter)->m_nParam = 16;  // B2's first value on cells 4..8
  SetRow(second->m_strTextSet1, 3, u"xy");
  AddElement(second, 0, 3, 1, 3, MSGELEM_UNSET, second)->m_nParam = 2;  // kind 5 on cells 1..3
  // The slot a file keeps in the block (another program's, or a download's of an earlier version).
  first->m_nParam26 = 7;
  second->m_nParam26 = 0;
  CZaradCoreRule codec(&d.Doc());
  codec.AllocateBuffers(kImageModeDownload, 0);
  ASSERT_EQ(codec.CompileBlock(first), 1);
  ASSERT_EQ(codec.CompileBlock(second), 1);
  // Each record (8 bytes: code, En, priority, slot, own place) keeps the message slot the
  // compile gives it; the blocks keep what the file holds.
  EXPECT_EQ(codec.ProgramArea()[5], 0);
  EXPECT_EQ(codec.ProgramArea()[8 + 5], 1);
  EXPECT_EQ(first->m_nParam26, 7);
  EXPECT_EQ(second->m_nParam26, 0);
  std::span<BYTE> c = codec.FindImageArea(u"C");
  const std::vector<int> blankRow = {1, 0, 91, 91, 91, 91, 91, 91, 91, 91, 91, 91, 91, 91, 0, 0};
  EXPECT_EQ(Bytes(c, 0, 16), blankRow);
  EXPECT_EQ(Bytes(c, 64, 16), (std::vector<int>{1, 0, 79, 78, 91, 91, 91, 91, 91, 91, 91, 91, 91, 91, 0, 0}));
  EXPECT_EQ(Bytes(c, 80, 16),
            (std::vector<int>{2, 3, 2, 0, 0x2B, 0, 0, 'A', 'B', 'C', 'I', 'J', 'K', 'L', 0, 0}));
  // Kind 5: the text after the element's width; cells 4..12 are blanks.
  EXPECT_EQ(Bytes(c, 96, 16), (std::vector<int>{5, 0, 0, 0, 0, 91, 91, 91, 91, 91, 91, 91, 91, 91, 0, 0}));
  EXPECT_EQ(Bytes(c, 112, 16), blankRow);
  EXPECT_EQ(c[128], 0xFF);  // the next record is still free

  // An element wider than the row does not fit its record: the block is refused.
  AddElement(first, 0, 4, 10, 5, 0, counter);
  CZaradCoreRule refused(&d.Doc());
  refused.AllocateBuffers(kImageModeDownload, 0);
  EXPECT_EQ(refused.CompileBlock(first), 0);
}

// An element naming a block the diagram lacks (PC->Device refuses it before the compile)
// still compiles into its record without overflowing, whatever number a file gave it:
// the older record keeps the place the number names, a function block's, in its word.
TEST(MessageTextTest, AnElementNamingNoBlockCompilesWhateverItsNumber) {
  for (const int number : {9005, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(number);
    for (WORD model : {WORD{0x1188}, WORD{0x5188}}) {
      CDiagramBuilder d(kDocFbd, model);
      auto* msg = d.Add<CBlockMSGTEXT>(810);
      CWidget* e = AddElement(msg, 0, 2, 1, 5, 0, nullptr);
      e->m_nNumber = number;
      e->m_nParam = 16;  // a value of the block: the record names it
      CZaradCoreRule codec(&d.Doc());
      codec.AllocateBuffers(kImageModeDownload, model == 0x5188 ? 1 : 0);
      ASSERT_EQ(codec.CompileBlock(msg), 1);
      if (model != 0x1188) continue;
      const long long place = (static_cast<long long>(number) - 9000) & 0xFFFF;
      EXPECT_EQ(Bytes(codec.FindImageArea(u"C"), 16 + 2, 2),
                (std::vector<int>{static_cast<int>(place & 0xFF), static_cast<int>(place >> 8)}));
    }
  }
}

// The older series in both directions too: the check refuses exactly the
// single-element layouts the compile refuses or the device's 12 columns cannot
// show, and the compile writes only the element's own row record.
TEST(MessageTextTest, OlderSeriesCheckAndCompileAgree) {
  CDiagramBuilder d(kDocFbd, 0x1188);
  auto* msg = d.Add<CBlockMSGTEXT>(810);
  CBlockObj* counter = d.Add(800);
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  const auto compile = [&](std::vector<BYTE>* c) {
    CZaradCoreRule codec(&d.Doc());
    codec.AllocateBuffers(kImageModeDownload, 0);
    const bool ok = codec.CompileBlock(msg) == 1;
    const std::span<BYTE> area = codec.FindImageArea(u"C");
    c->assign(area.begin(), area.end());
    return ok;
  };
  std::vector<BYTE> bare;
  ASSERT_TRUE(compile(&bare));
  int refused = 0;
  for (int param : {16, -1, 34, 2})
    for (int width : {0, 3, 6, 7, 8, 12})
      for (int line = 1; line <= 4; ++line)
        for (int col = 0; col <= 14; ++col) {
          msg->DeleteElements();
          AddElement(msg, 0, line, col, width, 0, param == 16 ? counter : msg)->m_nParam = param;
          std::vector<BYTE> c;
          const bool compiled = compile(&c);
          const bool checked = CheckMessageTexts(d.Doc());
          // The device shows no message text's value but its own four (-1 is none), each
          // as wide as its text: a counter's current value (16) 6 columns, the current
          // time (34) and the enable date (2) 8.
          const int shownWidth = param == 16 ? 6 : param == -1 ? width : 8;
          const bool deviceCannot =
              col < 1 || col + std::max(width, 1) - 1 > 12 || param == -1 || width != shownWidth;
          refused += !checked;
          EXPECT_EQ(!checked, !compiled || deviceCannot)
              << "parameter " << param << " width " << width << " line " << line << " column " << col;
          if (!compiled) continue;
          for (size_t i = 0; i < c.size(); ++i)
            if (c[i] != bare[i]) {
              ASSERT_TRUE(i >= static_cast<size_t>((line - 1) * 16) && i < static_cast<size_t>(line * 16))
                  << "parameter " << param << " width " << width << " line " << line << " column " << col
                  << " changed byte " << i << " of C";
            }
        }
  EXPECT_GT(refused, 0);
}

class NewerPageTest : public ::testing::Test {
 protected:
  NewerPageTest() : d(kDocFbd, 0x5188) {
    msg = d.Add<CBlockMSGTEXT>(810);
    counter = d.Add(800);  // B1
    ai = d.Add(608);       // AI0
    in = d.Add(600);       // I0
    am = d.Add(610);
    am->m_nNumber = 4288 + 300;  // AM300
    d.Doc().m_nCharSet1 = 0;     // simplified Chinese
    d.Doc().m_nCharSet2 = 2;     // single-byte
    d.Doc().m_nScopeTime = 0x1234;
  }
  // Compiles the block into its page; the result of CompileBlock.
  int Compile() {
    codec = std::make_unique<CZaradCoreRule>(&d.Doc());
    codec->AllocateBuffers(kImageModeDownload, 1);
    return codec->CompileBlock(msg);
  }
  std::span<BYTE> Page() { return codec->TextPages(); }

  CDiagramBuilder d;
  CBlockMSGTEXT* msg;
  CBlockObj* counter;
  CBlockObj* ai;
  CBlockObj* in;
  CBlockObj* am;
  std::unique_ptr<CZaradCoreRule> codec;
};

TEST_F(NewerPageTest, CellsByCharacterSet) {
  // Row 1 of set 1: a double-byte character, an ASCII letter, a special
  // character, one that GBK cannot hold, and a double-byte one in the last column.
  SetRow(msg->m_strTextSet1, 1, u"\u554A A\u2103\u0E01");  // the blank is the character's second column
  msg->m_strTextSet1[1][24] = u"\u554A";
  SetRow(msg->m_strTextSet2, 1, u"\u00E9\u25B2");
  ASSERT_EQ(Compile(), 1);
  std::span<BYTE> p = Page();
  EXPECT_EQ(Bytes(p, 0, 6), (std::vector<int>{0x61, 0xFF, 1, 1, 1, 1}));
  EXPECT_EQ(Bytes(p, 256, 12), (std::vector<int>{0xA1, 0xB0, 0x20, 0x00, 'A', 0, 21, 0, '?', 0, ' ', 0}));
  EXPECT_EQ(p[23], 1);  // the last column cannot hold two
  EXPECT_EQ(Bytes(p, 256 + 46, 2), (std::vector<int>{'?', 0}));
  // Set 2 is single-byte: every character as its UTF-16 word, specials as glyphs.
  EXPECT_EQ(Bytes(p, 128, 3), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(Bytes(p, 448, 6), (std::vector<int>{0xE9, 0x00, 19, 0, ' ', 0}));
  // Rows 2-4 hold blanks.
  EXPECT_EQ(Bytes(p, 256 + 48, 4), (std::vector<int>{' ', 0, ' ', 0}));
}

TEST_F(NewerPageTest, SettingsInTheSpareAttributeColumns) {
  for (int i = 0; i < CBlockMSGTEXT::kSettings; ++i) *msg->Setting(i) = i + 100;
  ASSERT_EQ(Compile(), 1);
  std::span<BYTE> p = Page();
  EXPECT_EQ(Bytes(p, 24, 8), (std::vector<int>{0xFF, 0xFF, 0xFF, 103, 105, 101, 102, 0xFF}));
  EXPECT_EQ(p[32 + 28], 107);
  EXPECT_EQ(p[96 + 28], 111);
  EXPECT_EQ(p[128 + 27], 104);
  EXPECT_EQ(p[128 + 28], 106);
  EXPECT_EQ(p[128 + 96 + 28], 112);
  EXPECT_EQ(p[128 + 29], 0xFF);
}

TEST_F(NewerPageTest, ElementRecordsOfEveryKind) {
  AddElement(msg, 0, 1, 1, 5, 1, counter);                          // a parameter value of B1
  AddElement(msg, 0, 1, 7, 4, MSGELEM_UNSET, ai);                   // AI value
  AddElement(msg, 0, 1, 12, 4, MSGELEM_UNSET, am);                  // AM value
  AddElement(msg, 0, 1, 17, 3, MSGELEM_UNSET, msg)->m_nParam = 34;  // this block's own value
  CWidget* io = AddElement(msg, 0, 2, 1, 8, MSGELEM_IOSTATUS, in);
  io->m_strCell[1][1] = u"A";
  io->m_strCell[2][8] = u"Z";
  CWidget* scale = AddElement(msg, 0, 2, 10, 11, MSGELEM_SCALETIME, counter);
  scale->m_nOption = 0x0105;
  CWidget* bar = AddElement(msg, 0, 3, 1, 6, MSGELEM_BARGRAPH, counter);
  bar->m_nMin = -5, bar->m_nMax = 300;
  CWidget* pointer = AddElement(msg, 1, 1, 1, 12, MSGELEM_POINTER, counter);
  pointer->m_nMin = 1, pointer->m_nMax = 2;
  CWidget* scope = AddElement(msg, 1, 2, 13, 12, MSGELEM_SCOPE, counter);
  scope->m_nMin = 3, scope->m_nMax = 4;
  ASSERT_EQ(Compile(), 1);
  std::span<BYTE> p = Page();
  // Set 1, row 1: value of B1 (parameter 1), AI0, AM300, the block's own value.
  EXPECT_EQ(Bytes(p, 0, 4), (std::vector<int>{2, 0x2B, 0x01, 0x10}));
  EXPECT_EQ(Bytes(p, 6, 4), (std::vector<int>{7, 1, 0x00, 0x80}));  // the skipped byte keeps the cell's 1
  EXPECT_EQ(Bytes(p, 11, 3), (std::vector<int>{14, 0x2C, 0xA1}));
  EXPECT_EQ(p[16], 3);
  // Row 2: the I/O name and its 16 letters; the scale time with the counter's value code.
  EXPECT_EQ(Bytes(p, 32, 4), (std::vector<int>{8, 0, 0x00, 0x00}));
  EXPECT_EQ(p[640], 'A');
  EXPECT_EQ(p[655], 'Z');
  EXPECT_EQ(p[641], ' ');  // a text the editor left blank
  EXPECT_EQ(Bytes(p, 32 + 9, 7), (std::vector<int>{10, 1, 1, 0, 10, 1, 0x05}));
  // Row 3: the bar graph's marker and its record.
  EXPECT_EQ(Bytes(p, 64, 2), (std::vector<int>{0xA9, 0}));
  EXPECT_EQ(Bytes(p, 1024, 16), (std::vector<int>{1, 0, 10, 1, 0x2C, 0x01, 0xFB, 0xFF, 0, 5, 0xFF, 0xFF, 0xFF,
                                                  0xFF, 0xFF, 0xFF}));
  // Set 2: the pointer over rows 1-3, the scope over rows 2-4.
  EXPECT_EQ(Bytes(p, 128, 10), (std::vector<int>{12, 0, 1, 0, 10, 1, 2, 0, 1, 0}));
  EXPECT_EQ(p[128 + 32], 28);
  EXPECT_EQ(p[128 + 64], 44);
  EXPECT_EQ(Bytes(p, 128 + 32 + 12, 12), (std::vector<int>{11, 0, 1, 0, 10, 1, 4, 0, 3, 0, 0x34, 0x12}));
  EXPECT_EQ(p[128 + 96 + 12], 43);
  // A graph over rows 1-4 of set 2.
  msg->DeleteElements();
  AddElement(msg, 1, 1, 13, 12, MSGELEM_GRAPH, nullptr)->m_nOption = 9;
  ASSERT_EQ(Compile(), 1);
  p = Page();
  EXPECT_EQ(Bytes(p, 128 + 12, 3), (std::vector<int>{0xDD, 0, 9}));
  EXPECT_EQ(Bytes(p, 128 + 96 + 12, 3), (std::vector<int>{0xDD, 3, 9}));
}

// A letter of an I/O status name goes to the device as one byte, its character code:
// the check of PC->Device takes exactly the letters the page keeps as they are (the
// dialog that edits the names asks the same rule), and the page holds their codes.
TEST_F(NewerPageTest, StatusLettersGoAsTheirCodeOrAreRefused) {
  const struct {
    const char* what;
    std::u16string letter;
    int byte;  // what the page keeps; -1: refused
  } kLetters[] = {
      {"U+0001", u"\u0001", 0x01},
      {"U+007F", u"\u007F", 0x7F},
      {"U+00E9", u"\u00E9", 0xE9},
      {"U+00FF", u"\u00FF", 0xFF},
      {"a blank", u" ", 0x20},
      {"an empty letter", u"", 0x00},
      {"U+0100", u"\u0100", -1},
      {"\u5f00 (double width)", u"\u5F00", -1},
      {"\u2103 (a special character of the texts)", u"\u2103", -1},
      {"a surrogate pair", u"\U0001F600", -1},
      {"half a surrogate pair", u"\xD83D", -1},
      {"code 0", std::u16string(1, u'\0'), -1},
      {"two letters", u"AB", -1},
  };
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  CWidget* io = AddElement(msg, 0, 2, 1, 8, MSGELEM_IOSTATUS, in);
  for (const auto& l : kLetters) {
    SCOPED_TRACE(l.what);
    for (int c = 1; c < 9; ++c) io->m_strCell[1][c] = io->m_strCell[2][c] = u"N";
    io->m_strCell[2][4] = CString(l.letter);
    EXPECT_EQ(IsStatusLetterCarried(CString(l.letter)), l.byte >= 0);
    sink.Clear();
    EXPECT_EQ(CheckMessageTexts(d.Doc()), l.byte >= 0);
    if (l.byte < 0) {
      ASSERT_EQ(sink.texts().size(), 1u);
      EXPECT_NE(sink.texts()[0].Find(u"as letter 4 of its name for status TRUE"), -1)
          << sink.texts()[0].ToUtf8();
      EXPECT_EQ(sink.texts()[0].Find(u'\0'), -1);
      continue;
    }
    ASSERT_EQ(Compile(), 1);
    EXPECT_EQ(Bytes(Page(), kIoNameStart + 8, 8),
              (std::vector<int>{'N', 'N', 'N', l.byte, 'N', 'N', 'N', 'N'}));
  }
}

TEST_F(NewerPageTest, ElementsThatDoNotFitAreRefused) {
  // A scope needs three rows: on row 3 it would run into set 2.
  AddElement(msg, 0, 3, 1, 12, MSGELEM_SCOPE, counter);
  EXPECT_EQ(Compile(), 0);
  msg->Elements(0, 2)->clear();
  ASSERT_EQ(Compile(), 1);
  // Eight bar graphs per set fit, the ninth does not.
  for (int i = 0; i < 8; ++i) AddElement(msg, 1, 1 + i % 4, 1 + i, 1, MSGELEM_BARGRAPH, counter);
  ASSERT_EQ(Compile(), 1);
  AddElement(msg, 1, 4, 20, 1, MSGELEM_BARGRAPH, counter);
  EXPECT_EQ(Compile(), 0);
  msg->DeleteElements();
  // A value element whose record would pass the end of its attribute row.
  AddElement(msg, 0, 1, 31, 2, 1, counter);
  EXPECT_EQ(Compile(), 0);
  msg->DeleteElements();
  // A bar graph ends in the line's last cell at most.
  CWidget* bar = AddElement(msg, 0, 2, 20, 5, MSGELEM_BARGRAPH, counter);
  ASSERT_EQ(Compile(), 1);
  bar->m_nWidth = 6;
  EXPECT_EQ(Compile(), 0);
}

// Every single-element layout of a newer-series text, as the editor makes
// elements (each kind with the widths it gives them), on every line of both
// character sets, from the hidden header column to past the attribute row: the
// download's check refuses exactly what the compile or the device cannot take.
// The device cannot show an element that starts outside its line, a bar graph
// (its record says how long it is) running past column 24, or an element whose
// lines do not fit; the compile refuses any record that would reach the block's
// settings. Whatever the compile takes, it writes only the element's own bytes:
// the settings, the text and the other set stay as they were without it.
TEST_F(NewerPageTest, TheCheckRefusesExactlyWhatTheCompileOrTheDeviceCannotTake) {
  // The settings in the spare columns: bytes 27 (line 1 of both sets), 28 (every
  // line of both sets), 29 and 30 (line 1 of set 1).
  for (int i = 1; i <= 12; ++i) *msg->Setting(i) = 0x40 + i;
  const auto isSetting = [](int set, int line, int byte) {
    return byte == 28 || (line == 1 && byte == 27) || (set == 0 && line == 1 && (byte == 29 || byte == 30));
  };
  struct Kind {
    const char* name;
    int kind;
    CBlockObj* block;
    std::vector<int> widths;
    int param = 0;
    // The columns the device shows it in, whatever the file says (0: as the file says,
    // or drawn 12 wide): a value as wide as its text (a counter's current value and on
    // threshold 6, a message text's enable time 8), an analog input's filter 4 (its
    // value), an analog flag's 7, an I/O status name 8, a scale time 11.
    int shown = 0;
  };
  const Kind kinds[] = {
      {"counter value", 0, counter, {3, 6, 7, 11}, 16, 6},
      {"counter value (second parameter)", 1, counter, {6}, 17, 6},
      {"message enable time", 2, msg, {8}, 2, 8},
      {"AI filter", 0, ai, {4, 6}, 0, 4},
      {"AM filter", 0, am, {6, 7}, 0, 7},
      {"I/O status name", MSGELEM_IOSTATUS, in, {7, 8}, 0, 8},
      {"scale time", MSGELEM_SCALETIME, counter, {11, 12}, 0, 11},
      {"bar graph", MSGELEM_BARGRAPH, counter, {1, 2, 5, 12, 24}},
      {"scope of a counter", MSGELEM_SCOPE, counter, {12}},
      {"scope of an analog input", MSGELEM_SCOPE, ai, {12}},
      {"pointer of a counter", MSGELEM_POINTER, counter, {12}},
      {"pointer of an analog input", MSGELEM_POINTER, ai, {12}},
      {"graph", MSGELEM_GRAPH, nullptr, {12}},
  };
  RecordingMessageSink sink;
  ScopedMessageSink scope(&sink);
  msg->DeleteElements();
  ASSERT_EQ(Compile(), 1);
  const std::vector<BYTE> bare(Page().begin(), Page().begin() + kTextPageSize);
  int layouts = 0, refused = 0, keptFromSettings = 0, cannotShow = 0;
  for (const Kind& k : kinds)
    for (int width : k.widths)
      for (int set : {0, 1})
        for (int line = 1; line <= 4; ++line)
          for (int col = 0; col <= 33; ++col) {
            msg->DeleteElements();
            CWidget* e = AddElement(msg, set, line, col, width, k.kind, k.block);
            e->m_nParam = k.param;
            const bool compiled = Compile() == 1;
            sink.Clear();
            const bool checked = CheckMessageTexts(d.Doc());
            EXPECT_EQ(checked, sink.messages().empty());
            const int lines = MsgElementLines(k.kind);
            const bool deviceCannot = col < 1 || col > 24 || line + lines - 1 > 4 ||
                                      (k.kind == MSGELEM_BARGRAPH && col + width - 1 > 24) ||
                                      (k.shown != 0 && width != k.shown);
            ++layouts;
            refused += !checked;
            cannotShow += deviceCannot;
            keptFromSettings += !compiled && !deviceCannot;
            EXPECT_EQ(!checked, !compiled || deviceCannot)
                << k.name << " width " << width << " set " << set + 1 << " line " << line << " column " << col
                << ": compiled " << compiled << ", check "
                << (checked ? "passed" : sink.texts().back().ToUtf8());
            // What the editor places (as wide as the device shows it, within columns 1 to
            // 24, its lines on the screen) goes.
            if ((k.shown == 0 || width == k.shown) && col >= 1 && col + width - 1 <= 24 &&
                line + lines - 1 <= 4) {
              EXPECT_TRUE(checked) << k.name << " width " << width << " line " << line << " column " << col;
            }
            if (!compiled) continue;
            // What the element's record may change: its own lines' attribute bytes
            // from its start column on, and the bar and I/O-name parts.
            const std::span<const BYTE> page = Page();
            for (int i = 0; i < kTextPageSize; ++i) {
              if (page[static_cast<size_t>(i)] == bare[static_cast<size_t>(i)]) continue;
              const bool attr = i < 2 * kSetAttrBytes;
              const int s = i / kSetAttrBytes, row = i % kSetAttrBytes / kAttrRow + 1, byte = i % kAttrRow;
              const bool own = attr && s == set && row >= line && row < line + lines && byte >= col - 1;
              const bool part = (k.kind == MSGELEM_BARGRAPH && i >= kBarStart) ||
                                (k.kind == MSGELEM_IOSTATUS && i >= kIoNameStart && i < kBarStart);
              ASSERT_TRUE((own || part) && !(attr && isSetting(s, row, byte)))
                  << k.name << " width " << width << " set " << set + 1 << " line " << line << " column "
                  << col << " changed page byte " << i;
            }
          }
  // Every group is there: refused by the device's limits, refused to keep the
  // settings whole, and taken (among them elements running past column 24).
  EXPECT_GT(cannotShow, 0);
  EXPECT_GT(keptFromSettings, 0);
  EXPECT_GT(layouts - refused, 0);
  std::printf("%d single-element layouts: %d refused (%d the device cannot show, %d to keep the settings)\n",
              layouts, refused, cannotShow, keptFromSettings);
  // Too many of a kind in one set.
  msg->DeleteElements();
  for (int i = 0; i < 9; ++i) AddElement(msg, 1, 1 + i % 4, 1 + 2 * i, 1, MSGELEM_BARGRAPH, counter);
  ASSERT_EQ(Compile(), 0);
  EXPECT_EQ(FindMsgLayoutFault(*msg, true).kind, MsgLayoutFault::kTooMany);
  // An I/O status name takes 8 columns: twelve fill a set's lines, and a thirteenth
  // overlaps one of them.
  msg->DeleteElements();
  for (int i = 0; i < 13; ++i)
    AddElement(msg, 0, 1 + i % 4, i < 12 ? 1 + 8 * (i / 4) : 5, 8, MSGELEM_IOSTATUS, in);
  ASSERT_EQ(Compile(), 0);
  EXPECT_EQ(FindMsgLayoutFault(*msg, true).kind, MsgLayoutFault::kOverlaps);
}

}  // namespace
