// Drawing of message-text elements through the recording context.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "blocks/pictograms.h"
#include "model/name_tables.h"
#include "model/view_context.h"
#include "msgtext/msg_text_rules.h"
#include "msgtext/widget.h"
#include "platform/recording_dc.h"
#include "platform/string_table.h"
#include "support/diagram_builder.h"

namespace {

std::vector<CString> Texts(const CRecordingDC& dc) {
  std::vector<CString> out;
  for (const DCCall* call : dc.CallsOfKind(DCCall::Kind::kText)) out.push_back(call->text);
  return out;
}

TEST(WidgetDrawTest, EditorFormLabelsAndValues) {
  CDiagramBuilder builder(kDocFbd, 0x5188);
  CBlockObj* counter = builder.Add(800);
  counter->m_nNumber = 9003;
  counter->m_dValue = 17;

  {  // A scale time shows its pattern under the label.
    CWidget w(10, 20, 11 * 20, 40, 0x00FFFF);
    w.m_nKind = MSGELEM_SCALETIME, w.m_nOption = 2, w.m_nNumber = 9003, w.m_pBlock = counter;
    w.m_strLabel = u"Counter";
    CRecordingDC dc;
    w.Draw(&builder.View(), &dc, TRUE);
    const DCCall* value = dc.FindText(u"00:00:00");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->rect.TopLeft(), CPoint(10 + 25, 20 + 18));
    EXPECT_EQ(value->bkColor, 0x00FFFFu);
    const auto fills = dc.CallsOfKind(DCCall::Kind::kPolygon);
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills[0]->brush.GetColor(), 0x00FFFFu) << "the element's box in its colour";
    EXPECT_NE(dc.FindText(u"U/D"), nullptr) << "the counter's icon";
  }
  {  // An I/O status name of input 105 without a block.
    CWidget w(0, 0, 8 * 20, 40, 0xC0C0C0);
    w.m_nKind = MSGELEM_IOSTATUS, w.m_nNumber = 105;
    for (int c = 1; c <= 8; ++c) w.m_strCell[1][c] = CString(static_cast<char16_t>(u'a' + c - 1));
    for (int c = 1; c <= 8; ++c) w.m_strCell[2][c] = u"X";
    CRecordingDC dc;
    w.Draw(&builder.View(), &dc, TRUE);
    EXPECT_EQ(Texts(dc), (std::vector<CString>{u"I005", u"0:abcdefgh", u"1:XXXXXXXX"}));
    EXPECT_EQ(dc.FindText(u"0:abcdefgh")->rect.left, 4 * (160 / 8));
    EXPECT_EQ(dc.FindText(u"I005")->font.lfHeight, 12) << "an operand's status name in the large font";
  }
  {  // A function block's parameter: "B3 - Counter", the editor's name of its parameter whatever
     // words the element keeps, cut to the width beside the icon.
    CWidget w(0, 0, 300, 40, 0xFFFFFF);
    w.m_nKind = 1, w.m_nNumber = 9003, w.m_pBlock = counter, w.m_nParam = 16, w.m_strLabel = u"On-Delay";
    CRecordingDC dc;
    w.Draw(&builder.View(), &dc, TRUE);
    EXPECT_NE(dc.FindText(u"B3 - Counter"), nullptr);
    EXPECT_NE(dc.FindText(u"17"), nullptr) << "the long value text";
    w.m_rect = CRect(0, 0, 25 + 5 * 4, 40);  // room for five characters of width 4
    dc.Clear();
    w.Draw(&builder.View(), &dc, TRUE);
    EXPECT_NE(dc.FindText(u"B3 - "), nullptr);
  }
  {  // A graph has no block: its label and fixed value text.
    CWidget w(0, 0, 240, 160, 0xFFFFFF);
    w.m_nKind = MSGELEM_GRAPH;
    CRecordingDC dc;
    w.Draw(nullptr, &dc, TRUE);
    EXPECT_EQ(Texts(dc), (std::vector<CString>{u"[Graph]", u"Graph 12 X 4"}));
  }
}

// ---- What the editor draws of each kind, in either interface language ----------------------
// Every element kind as the message-text editor draws it: the label beside the icon (an I/O
// status name's at its left) and the text under it, the editor's words in the interface's
// language. The blocks are B0 an up/down counter at 17, B1 the message text, B2 an hours
// counter, B3 a weekly timer, B4 a yearly timer, B5 an astronomical clock, B6 a data array
// max/min/avg; the clock stands at 21:05:03.
struct DrawnKind {
  const char* what;
  int block;  // B0..B6, or -1: none
  int kind, param, number;
  const char16_t* label[2];  // English, Chinese
  const char16_t* value[2];  // the text under the label (none for an I/O status name)
};

const DrawnKind kDrawnKinds[] = {
    {"a block's value", 0, 0, 16, 0, {u"B0 - Counter", u"B0 - 计数值"}, {u"17", u"17"}},
    {"the text's own time",
     1,
     0,
     34,
     0,
     {u"B1 - Current Time", u"B1 - 当前时间"},
     {u"PM 09:05:03", u"下午 09:05:03"}},
    {"hours and minutes",
     2,
     3,
     65,
     0,
     {u"B2 - MI-hour:miniute", u"B2 - MI-时:分"},
     {u"0:0 Hours(h:m)", u"0:0 小时 (h:m)"}},
    {"a cam's hour", 3, 1, 42, 0, {u"B3 - On Time1", u"B3 - 接通时间 1"}, {u"00:00 Hours", u"00:00 小时"}},
    {"a date", 4, 0, 35, 0, {u"B4 - On Time", u"B4 - 接通时间"}, {u"01.01 Day.Month", u"01.01 日.月"}},
    {"a sunrise",
     5,
     3,
     78,
     0,
     {u"B5 - Sunrise Time", u"B5 - 日出时间"},
     {u"00:00 Hours(h:m)", u"00:00 小时 (h:m)"}},
    {"a mode", 6, 0, 95, 0, {u"B6 - Mode", u"B6 - 模式"}, {u"Maximum", u"最大值"}},
    {"a bar graph", 0, MSGELEM_BARGRAPH, 16, 0, {u"B0 - Counter", u"B0 - 计数值"}, {u"Bar", u"棒图"}},
    {"a scope",
     0,
     MSGELEM_SCOPE,
     16,
     0,
     {u"B0 - Counter", u"B0 - 计数值"},
     {u"Scope 12 X 3", u"示波器 12 X 3"}},
    {"a pointer",
     0,
     MSGELEM_POINTER,
     16,
     0,
     {u"B0 - Counter", u"B0 - 计数值"},
     {u"Pointer 12 X 3", u"指针 12 X 3"}},
    {"a scale time",
     2,
     MSGELEM_SCALETIME,
     21,
     0,
     {u"B2 - Total Time(OT)", u"B2 - 总运行时间 (OT)"},
     {u"00:00:00", u"00:00:00"}},
    {"a graph", -1, MSGELEM_GRAPH, -1, -1, {u"[Graph]", u"[图形]"}, {u"Graph 12 X 4", u"图形 12 X 4"}},
    {"a block's I/O status name",
     0,
     MSGELEM_IOSTATUS,
     16,
     0,
     {u"B0 - [Up/Down Counter]", u"B0 - [加/减计数器]"},
     {nullptr, nullptr}},
    {"an input's I/O status name", -1, MSGELEM_IOSTATUS, -1, 105, {u"I005", u"I005"}, {nullptr, nullptr}},
};

class DrawnKindsTest : public testing::Test {
 protected:
  void SetUp() override {
    const int types[] = {800, 810, 801, 410, 411, 412, 844};
    for (int i = 0; i < 7; ++i) {
      m_blocks[i] = m_builder.Add(types[i]);
      m_blocks[i]->m_nNumber = kFirstFunctionBlockNumber + i;
    }
    m_blocks[0]->m_dValue = 17;
    m_builder.View().m_nEditMode = MODE_SIMULATION;
    m_builder.View().m_stSimTime = SYSTEMTIME{2026, 12, 0, 10, 21, 5, 3, 0};
  }
  void TearDown() override { Language(0); }
  static void Language(int chinese) {
    g_LanguageIsChinese = chinese;
    BuildBlockTypeNames();  // as a document does when it is made
  }

  // The element of a row, width pixels wide and height tall.
  std::unique_ptr<CWidget> Element(const DrawnKind& row, int width, int height) {
    auto w = std::make_unique<CWidget>(40, 60, width, height, 0xFFFFFF);
    w->m_nKind = row.kind, w->m_nParam = row.param, w->m_nOption = 2;
    w->m_pBlock = row.block >= 0 ? m_blocks[row.block] : nullptr;
    w->m_nNumber = w->m_pBlock ? w->m_pBlock->m_nNumber : row.number;
    w->m_strLabel = u"Zählerstand";  // a file's own words, which the editor never draws
    for (int c = 1; c < CWidget::kCellCols; ++c) w->m_strCell[1][c] = w->m_strCell[2][c] = u"x";
    return w;
  }

  // The label and the text under it as drawn, each with its width (null: not drawn).
  struct Texts {
    const DCCall* label = nullptr;
    const DCCall* value = nullptr;
  };
  Texts Drawn(CWidget& w, CRecordingDC& dc) {
    dc.Clear();
    w.Draw(&m_builder.View(), &dc, TRUE);
    Texts t;
    const int labelLeft = w.m_nKind == MSGELEM_IOSTATUS ? 40 + 2 : 40 + 25;
    for (const DCCall* call : dc.CallsOfKind(DCCall::Kind::kText)) {
      if (call->rect.left != labelLeft) continue;
      if (w.m_nKind == MSGELEM_IOSTATUS ? call->font.lfHeight != 8 : call->rect.top == 60 + 2) t.label = call;
      if (w.m_nKind != MSGELEM_IOSTATUS && call->rect.top == 60 + 18) t.value = call;
    }
    return t;
  }

  CDiagramBuilder m_builder{kDocFbd, 0x5188};
  CBlockObj* m_blocks[7] = {};
};

// Each kind at its full size draws the editor's words in the interface's language, whatever
// words the element keeps, the same in a row as tall as the editor's smallest and in a tall
// one.
TEST_F(DrawnKindsTest, EveryKindDrawsItsWordsInTheInterfacesLanguage) {
  for (const int chinese : {0, 1}) {
    Language(chinese);
    for (const DrawnKind& row : kDrawnKinds)
      for (const int height : {12, 4 * 60}) {
        SCOPED_TRACE(std::string(row.what) + (chinese ? " in Chinese, " : " in English, ") +
                     std::to_string(height));
        CRecordingDC dc;
        const Texts t = Drawn(*Element(row, 25 + 300, height), dc);
        ASSERT_NE(t.label, nullptr);
        EXPECT_EQ(t.label->text.ToUtf8(), CString(row.label[chinese]).ToUtf8());
        if (row.value[0] == nullptr) continue;
        ASSERT_NE(t.value, nullptr);
        EXPECT_EQ(t.value->text.ToUtf8(), CString(row.value[chinese]).ToUtf8());
      }
  }
}

bool AllNarrow(const CString& text) {
  for (int i = 0; i < text.GetLength(); ++i)
    if (CDC::IsWideChar(text[i])) return false;
  return true;
}

// The room beside the icon (the element's width less 25) from nothing to one pixel more than
// a text takes: the label and the text under it are the beginning of the words that fits
// into the room, whole where the room holds them; Latin words keep as many characters as
// the room holds at their average width, and words of wide and narrow characters (Chinese
// beside a number) never reach past the element.
TEST_F(DrawnKindsTest, ANarrowElementDrawsWhatFitsOfItsWords) {
  for (const int chinese : {0, 1}) {
    Language(chinese);
    for (const DrawnKind& row : kDrawnKinds) {
      CRecordingDC wideDc;
      const Texts whole = Drawn(*Element(row, 25 + 1000, 40), wideDc);
      ASSERT_NE(whole.label, nullptr) << row.what;
      const int most = std::max(whole.label->rect.Width(), whole.value ? whole.value->rect.Width() : 0);
      for (int room = 0; room <= most + 1; ++room) {
        SCOPED_TRACE(std::string(row.what) + (chinese ? " in Chinese, " : " in English, ") +
                     std::to_string(room) + " px");
        CRecordingDC dc;
        const Texts t = Drawn(*Element(row, 25 + room, 40), dc);
        for (const auto& [drawn, full] : {std::pair{t.label, whole.label}, std::pair{t.value, whole.value}}) {
          if (full == nullptr) continue;
          ASSERT_NE(drawn, nullptr);
          EXPECT_EQ(full->text.Left(drawn->text.GetLength()), drawn->text);
          EXPECT_LE(drawn->rect.Width(), room) << drawn->text.ToUtf8();
          if (room >= full->rect.Width()) {
            EXPECT_EQ(drawn->text, full->text);
          }
          if (AllNarrow(full->text)) {
            const int each = full->rect.Width() / full->text.GetLength();
            EXPECT_EQ(drawn->text.GetLength(), std::min(full->text.GetLength(), room / each));
          }
        }
      }
    }
  }
}

// The segments a drawing made, relative to a corner, in drawing order.
std::vector<std::pair<CSize, CSize>> SegmentsFrom(const CRecordingDC& dc, CPoint corner) {
  std::vector<std::pair<CSize, CSize>> out;
  for (const DCCall* c : dc.CallsOfKind(DCCall::Kind::kLine))
    out.emplace_back(c->points[0] - corner, c->points[1] - corner);
  return out;
}

TEST(WidgetDrawTest, BlockIconsShowTheKindsLinePictureAndMnemonics) {
  CDiagramBuilder builder(kDocFbd, 0x5188);
  struct Row {
    int type;
    std::vector<CString> mnemonics;  // the texts the icon draws, in order
  };
  const Row rows[] = {
      {400, {u"ON-D"}}, {412, {u"*", u"AC"}}, {800, {u"U/D"}},      {802, {}},       {804, {}}, {806, {}},
      {807, {}},        {815, {u"+=", u"A"}}, {823, {u"+=", u"E"}}, {832, {u"BCD"}},
  };
  for (const Row& r : rows) {
    CBlockObj* block = builder.Add(r.type);
    CWidget w(40, 60, 40 + 300, 60 + 40, 0xFFFFFF);
    w.m_nKind = 1, w.m_nNumber = block->m_nNumber, w.m_pBlock = block, w.m_nParam = 0;
    CRecordingDC dc;
    w.Draw(&builder.View(), &dc, TRUE);
    // The icon's texts come first, before the element's label.
    std::vector<CString> texts = Texts(dc);
    ASSERT_GE(texts.size(), r.mnemonics.size()) << r.type;
    texts.resize(r.mnemonics.size());
    EXPECT_EQ(texts, r.mnemonics) << r.type;
    // The icon's strokes are the palette's: the same line picture in the same box.
    CRecordingDC shared;
    DrawBlockLinePicture(&shared, CRect(0, 0, 25, 36), r.type);
    EXPECT_EQ(SegmentsFrom(dc, CPoint(40, 60)), SegmentsFrom(shared, CPoint(0, 0))) << r.type;
    EXPECT_EQ(HasBlockLinePicture(r.type), !dc.CallsOfKind(DCCall::Kind::kLine).empty()) << r.type;
  }
  // In the Chinese interface the one mnemonic that is a word ("Text") is Chinese,
  // centred in the box; the abbreviations stay.
  const std::pair<int, CString> chinese[] = {{810, u"Text"}, {810, u"文本"}, {402, u"ON/OFF"}, {800, u"U/D"}};
  for (size_t i = 0; i < std::size(chinese); ++i) {
    const auto& [type, mnemonic] = chinese[i];
    g_LanguageIsChinese = i > 0;
    CBlockObj* block = builder.Add(type);
    CWidget w(40, 60, 40 + 300, 60 + 40, 0xFFFFFF);
    w.m_nKind = 1, w.m_nNumber = block->m_nNumber, w.m_pBlock = block, w.m_nParam = 0;
    CRecordingDC dc;
    w.Draw(&builder.View(), &dc, TRUE);
    g_LanguageIsChinese = 0;
    const DCCall* text = dc.FindText(mnemonic);
    ASSERT_NE(text, nullptr) << type << " " << i;
    if (type == 810) {
      EXPECT_LE(text->rect.left, 40 + 4) << i;  // inside the icon box
    }
  }
  // A time function's mnemonic sits under its picture.
  CBlockObj* onDelay = builder.Add(400);
  CWidget w(0, 0, 300, 40, 0xFFFFFF);
  w.m_nKind = 1, w.m_nNumber = onDelay->m_nNumber, w.m_pBlock = onDelay;
  CRecordingDC dc;
  w.Draw(&builder.View(), &dc, TRUE);
  ASSERT_NE(dc.FindText(u"ON-D"), nullptr);
  EXPECT_EQ(dc.FindText(u"ON-D")->rect.top, TimeSymbolLabelTop(400));
}

TEST(WidgetDrawTest, DisplayFormOneCharacterPerCell) {
  CDiagramBuilder builder(kDocFbd, 0x5188);
  CBlockObj* counter = builder.Add(800);
  counter->m_dValue = 42;
  CWidget w(100, 50, 6 * 10, 19, 0xFFFFFF);  // six cells of 10 pixels (the right edge counts)
  w.m_rect.right -= 1;
  w.m_nKind = 0, w.m_nParam = 16, w.m_nWidth = 6, w.m_pBlock = counter, w.m_nNumber = counter->m_nNumber;
  CRecordingDC dc;
  w.Draw(&builder.View(), &dc, FALSE);
  const auto texts = dc.CallsOfKind(DCCall::Kind::kText);
  ASSERT_EQ(texts.size(), 6u);
  const char16_t expected[] = u"    42";
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(texts[i]->text, CString(expected[i])) << i;
    // Font width cell - 3 = 7: each character centred in its 10-pixel cell.
    EXPECT_EQ(texts[i]->rect.left, 100 + i * 10 + (10 - 7) / 2) << i;
    EXPECT_EQ(texts[i]->rect.top, 50);
    EXPECT_EQ(texts[i]->font.lfHeight, (19 + 1) - 3) << "line height bottom - top + 1, less 3";
    EXPECT_EQ(texts[i]->bkColor, 0x559D55u);
  }
  // A longer value is not cut: it runs past the element's right edge.
  counter->m_dValue = 12345678;
  dc.Clear();
  w.Draw(&builder.View(), &dc, FALSE);
  EXPECT_EQ(dc.CallsOfKind(DCCall::Kind::kText).size(), 8u);
  // Without a block every cell is blank.
  w.m_pBlock = nullptr;
  dc.Clear();
  w.Draw(&builder.View(), &dc, FALSE);
  for (const DCCall* call : dc.CallsOfKind(DCCall::Kind::kText)) EXPECT_EQ(call->text, CString(u" "));
}

// A pointer covers three display lines; on the device display its characters
// keep the height of one line, drawn in its first line.
TEST(WidgetDrawTest, DisplayFormOfAThreeLineElementKeepsTheLineHeight) {
  CDiagramBuilder builder(kDocFbd, 0x5188);
  CBlockObj* counter = builder.Add(800);
  counter->m_dValue = 95;
  CWidget w(100, 50, 4 * 10, 3 * 20, 0xFFFFFF);  // three lines of 20 pixels
  w.m_rect.right -= 1;
  w.m_rect.bottom -= 1;
  w.m_nKind = MSGELEM_POINTER, w.m_nParam = 16, w.m_nWidth = 4, w.m_pBlock = counter;
  w.m_nNumber = counter->m_nNumber;
  ASSERT_EQ(w.GetLineCount(), 3);
  CRecordingDC dc;
  w.Draw(&builder.View(), &dc, FALSE);
  const auto texts = dc.CallsOfKind(DCCall::Kind::kText);
  ASSERT_FALSE(texts.empty());
  for (const DCCall* t : texts) {
    EXPECT_EQ(t->font.lfHeight, 20 - 3);
    EXPECT_EQ(t->rect.top, 50);
  }
}

TEST(WidgetDrawTest, SelectionFrameAndDragOutline) {
  CWidget w(10, 10, 50, 20, 0);
  CRecordingDC dc;
  w.DrawSelected(nullptr, &dc, TRUE);
  const auto lines = dc.CallsOfKind(DCCall::Kind::kLine);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0]->points[0], CPoint(10, 10));
  EXPECT_EQ(lines[1]->points[0], CPoint(10, 29));
  EXPECT_EQ(lines[2]->points[1], CPoint(59, 10));
  for (const DCCall* line : lines) {
    EXPECT_EQ(line->pen.GetColor(), 0x0000FFu);
    EXPECT_EQ(line->pen.GetWidth(), 2);
  }
  EXPECT_EQ(dc.GetCurrentPen(), CPen()) << "the previous pen is back";

  dc.Clear();
  w.DrawDragOutline(&dc, CPoint(100, 200));
  w.DrawDragOutline(&dc, CPoint(100, 200));
  const auto outlines = dc.CallsOfKind(DCCall::Kind::kPolygon);
  ASSERT_EQ(outlines.size(), 2u);
  EXPECT_EQ(outlines[0]->points, (std::vector<CPoint>{{100, 200}, {150, 200}, {150, 220}, {100, 220}}));
  EXPECT_EQ(outlines[1]->points, outlines[0]->points) << "the second outline inverts the first away";
  EXPECT_EQ(outlines[0]->rop2, R2_NOT);
  EXPECT_TRUE(outlines[0]->brush.IsNull());
  EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
}

}  // namespace
