/*
 * Draws blocks, wires, comments and whole documents into a recording device context and checks the
 * recorded calls: their order, coordinates, pens, brushes and texts. A typical test builds a
 * diagram, sets the edit mode and pin values by hand, calls one drawing method and searches the
 * recording through small helpers. Calls pile up until the recording is cleared, so a test that
 * draws again with the same context clears it first when old calls would disturb the check. Many
 * expected positions are computed from the block's own width and height, so they follow a change
 * of its size.
 */
#include "blocks/block_draw.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "blocks/block_factory.h"
#include "blocks/block_symbols.h"
#include "blocks/connector_obj.h"
#include "blocks/counter_blocks.h"
#include "blocks/ladder_blocks.h"
#include "blocks/operand_blocks.h"
#include "blocks/time_blocks.h"
#include "model/block_comment.h"
#include "model/block_obj.h"
#include "model/comment_draw.h"
#include "model/connect_line_obj.h"
#include "model/diagram_draw.h"
#include "model/zarad_doc.h"
#include "platform/recording_dc.h"
#include "support/diagram_builder.h"

namespace {

constexpr CPoint kPos{200, 100};

using Kind = DCCall::Kind;

// A block of the type added to the builder's document at kPos.
CBlockObj* Place(CDiagramBuilder& d, int type) {
  CBlockObj* b = d.Add(type);
  // Blocks placed with one builder lie on top of each other, so tests that draw several of them
  // tell their calls apart by clearing the recording or by using a second context.
  b->m_ptPos = kPos;
  return b;
}

// Zero-length lines drawn with a pen of the given width (negation and junction dots).
std::vector<const DCCall*> DotsOfWidth(const CRecordingDC& dc, int width) {
  // The pointers come from the recording, so they are to be used before it is cleared. The pen
  // width tells the kinds of dot apart: 5 for a negated pin, 8 for a wire junction, 4 for the dot
  // in the symbol of type 826.
  std::vector<const DCCall*> out;
  for (const DCCall* c : dc.CallsOfKind(Kind::kLine)) {
    if (c->pen.GetWidth() == width && c->points[0] == c->points[1]) out.push_back(c);
  }
  return out;
}

// The direction counts: a line drawn from `to` to `from` is not found. The pen is not looked at,
// so tests that care about width or colour walk through the calls themselves.
bool HasLine(const CRecordingDC& dc, CPoint from, CPoint to) {
  for (const DCCall* c : dc.CallsOfKind(Kind::kLine)) {
    if (c->points[0] == from && c->points[1] == to) return true;
  }
  return false;
}

// Keeps the drawing order and repeated texts, so comparing the whole list also proves that nothing
// else was written.
std::vector<std::string> Texts(const CRecordingDC& dc) {
  std::vector<std::string> out;
  for (const DCCall* c : dc.CallsOfKind(Kind::kText)) out.push_back(c->text.ToUtf8());
  return out;
}

// ---- Labels ---------------------------------------------------------------------

TEST(BlockDrawTest, NumberAndOperandLabelsAboveTheBody) {
  struct Case {
    int type;
    int number;
    const char* name;
    const char* label;
  };
  // The label is a prefix and the number less the base of its range: 9003 - 9000 gives B3. Inputs,
  // outputs and analog operands split the rest into a group and a two-digit place: 133 - 100 = 33
  // is 1 * 32 + 1, hence I101. Type 602 puts a dot between the two, unpadded: 17 = 1 * 16 + 1
  // gives S1.1.
  const Case cases[] = {
      {300, 9003, "", "B3"},   {300, 9003, "Pump", "B3 Pump"}, {911, 8950, "", "L0"},  {600, 133, "", "I101"},
      {602, 1017, "", "S1.1"}, {609, 4235, "", "AQ101"},       {607, 1320, "", "M4"},  {605, 617, "", "Q101"},
      {603, 1870, "", "lo0"},  {611, 1302, "", "F2"},          {810, 9040, "", "B40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CDiagramBuilder d;
    d.View().m_nEditMode = MODE_SELECT;
    CBlockObj* b = Place(d, c.type);
    b->m_nNumber = c.number;
    b->m_strName = CString(c.name);
    CRecordingDC dc;
    b->Draw(&d.View(), &dc, 0, 0);
    const DCCall* text = dc.FindText(CString(c.label));
    ASSERT_NE(text, nullptr);
    const int len = CString(c.label).GetLength();
    // The label is centred by counting 6 units for each character, the font width, not by
    // measuring the text. "B3 Pump" has 7 characters and counts as 42 units wide.
    EXPECT_EQ(text->rect.TopLeft(), CPoint(kPos.x + (b->m_nWidth - 6 * len) / 2, kPos.y - 16));
    EXPECT_EQ(text->font.lfHeight, 12);
    EXPECT_EQ(text->font.lfWidth, 6);
    EXPECT_EQ(text->font.lfFaceName, CString(u"Arial"));
    EXPECT_EQ(text->bkMode, TRANSPARENT);
  }
}

// The labels are built without a format: they read as the printf forms do, for
// numbers below, inside and past the ranges too (a minus sign, no padding).
TEST(BlockDrawTest, LabelsReadAsTheirPrintfForms) {
  struct Prefix {
    int type;
    const char16_t* prefix;
    int base;
    int split;
  };
  // A split of 0 means that the offset is written as one number; otherwise it is the size of a
  // group. The type 602 branch below has its 16 written out and does not read the split from this
  // table.
  const Prefix prefixes[] = {
      {600, u"I", 100, 32},  {601, u"C", 1280, 0},  {602, u"S", 1000, 16}, {603, u"lo", 1870, 0},
      {604, u"hi", 2900, 0}, {605, u"Q", 600, 16},  {606, u"X", 4800, 0},  {607, u"M", 1316, 0},
      {608, u"AI", 4000, 8}, {609, u"AQ", 4230, 4}, {610, u"AM", 4288, 0}, {611, u"F", 1300, 0},
  };
  for (const Prefix& p : prefixes) {
    // The negative offsets pin down division that truncates toward zero, where quotient and
    // remainder both carry the sign: -17 on type 602 reads S-1.-1, and -33 on type 600 reads
    // I-1-1, because %02d counts the minus sign in its two places.
    for (int offset : {-100, -33, -17, -9, -1, 0, 1, 7, 9, 10, 15, 16, 31, 32, 99, 100, 12345, 2000000000}) {
      SCOPED_TRACE(std::to_string(p.type) + " " + std::to_string(offset));
      const int number = p.base + offset;
      CString expected;
      if (p.type == 602)
        expected = FormatString(u"%s%d.%d", p.prefix, offset / 16, offset % 16);
      else if (p.split != 0)
        expected = FormatString(u"%s%d%02d", p.prefix, offset / p.split, offset % p.split);
      else
        expected = FormatString(u"%s%d", p.prefix, offset);
      EXPECT_EQ(OperandBlockLabel(p.type, number), expected);
    }
    // Numbers at the ends of int (a damaged record's): the offset is worked out wide.
    for (const long long number : {static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)}) {
      // INT_MIN - 1870 is -2147485518, which does not fit in an int, so the expected text is
      // computed in long long. Subtracting in int would overflow, which is undefined behaviour.
      const long long offset = number - p.base;
      char digits[64];
      if (p.type == 602)
        std::snprintf(digits, sizeof digits, "%lld.%lld", offset / 16, offset % 16);
      else if (p.split != 0)
        std::snprintf(digits, sizeof digits, "%lld%02lld", offset / p.split, offset % p.split);
      else
        std::snprintf(digits, sizeof digits, "%lld", offset);
      const CString expected = CString(p.prefix) + CString::FromUtf8(digits);
      EXPECT_EQ(OperandBlockLabel(p.type, static_cast<int>(number)), expected) << number;
    }
  }
  CDiagramBuilder d;
  CBlockObj* fb = d.Add(300);
  CBlockObj* other = d.Add(911);
  // An empty name adds no space, while a name of one space adds two. The last name has three
  // characters with a NUL in the middle; %s stops there, so the label has to end after "a" as
  // well.
  for (const CString& name : {CString(), CString(u"Pump"), CString(u" "), CString(u"a\0b", 3)}) {
    const CString part = name.IsEmpty() ? CString() : CString(u" ") + name;
    // Numbers below the base give a negative label, such as 7 - 9000 = -8993 for B-8993. The
    // largest int is no problem here, since the base is subtracted from it.
    for (int n : {-5, 0, 7, 1023, 2147483647}) {
      SCOPED_TRACE(name.ToUtf8() + " " + std::to_string(n));
      fb->m_strName = name;
      other->m_strName = name;
      fb->m_nNumber = n;
      other->m_nNumber = n;
      EXPECT_EQ(fb->GetNumberLabel(&d.Doc()), FormatString(u"B%d%s", n - 9000, part.GetString()));
      EXPECT_EQ(other->GetNumberLabel(&d.Doc()), FormatString(u"L%d%s", n - 8950, part.GetString()));
    }
  }
}

TEST(BlockDrawTest, LadderLabels) {
  CDiagramBuilder d(kDocLadder);
  // A ladder element may name a coil by its block number instead of an operand. The label then
  // comes from the operand of that coil: 21000 leads to this block and its 1320, so it reads M4,
  // and 22000 leads to AQ101.
  CBlockObj* coil = d.Add(703);
  coil->m_nOperand = 1320;  // a coil on flag M4
  coil->m_nNumber = 21000;
  CBlockObj* aout = d.Add(705);
  aout->m_nOperand = 4235;
  aout->m_nNumber = 22000;
  struct Case {
    int type;
    int operand;
    const char* label;
  };
  // 3950 shows the fallback for a contact: it is counted from the input base, 3950 - 100 = 3850,
  // and still gets the High prefix. A coil number that is not found gives an empty label rather
  // than the bare number.
  const Case cases[] = {
      {700, 100, "I000"},      {701, 133, "I101"},   {700, 21000, "M4"},    {700, 2900, "High"},
      {701, 1870, "Low"},      {703, 617, "Q101"},   {704, 1320, "M4"},     {703, 4801, "X1"},
      {702, 4009, "AI101"},    {705, 4235, "AQ101"}, {702, 22000, "AQ101"}, {700, 1017, "S1.1"},
      {702, 9012, "B12"},      {700, 1301, "F1"},    {700, 21999, ""},  // the coil is not in the document
      {700, 3950, "High3850"},  // beyond the High range the contact keeps its own base
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.operand));
    EXPECT_EQ(LadderElementLabel(c.type, c.operand, &d.Doc()).ToUtf8(), c.label);
  }
  // The contacts draw their own label 12 units above the body.
  CBlockObj* contact = Place(d, 700);
  contact->m_nOperand = 21000;
  d.View().m_nEditMode = MODE_SELECT;
  CRecordingDC dc;
  contact->Draw(&d.View(), &dc, 0, 0);
  const DCCall* text = dc.FindText(CString(u"M4"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->rect.top, kPos.y - 12);
  // The lookup behind the contact label follows the same rule: no block has the number 21001, so
  // the text is empty.
  EXPECT_EQ(ContactOperandLabel(21001, &d.Doc()).ToUtf8(), "");
}

TEST(BlockDrawTest, NameLinesStandAboveTheNumberLabel) {
  CDiagramBuilder d;
  CBlockObj* b = Place(d, 300);
  b->m_strLabel = CString(u"first\r\nsecond");
  CRecordingDC dc;
  b->Draw(&d.View(), &dc, 0, 0);
  ASSERT_NE(dc.FindText(CString(u"second")), nullptr);
  // The lines are stacked upwards from the body: the last one has a fixed place 24 units above it
  // and each line before it stands 12 higher. A longer name therefore grows away from the block.
  EXPECT_EQ(dc.FindText(CString(u"second"))->rect.TopLeft(), CPoint(kPos.x, kPos.y - 24));
  EXPECT_EQ(dc.FindText(CString(u"first"))->rect.TopLeft(), CPoint(kPos.x, kPos.y - 36));
  // The flag hides the text without deleting it; m_strLabel still holds both lines.
  b->m_bShowLabel = 0;
  dc.Clear();
  b->Draw(&d.View(), &dc, 0, 0);
  EXPECT_EQ(dc.FindText(CString(u"first")), nullptr);
}

// ---- Pins -----------------------------------------------------------------------

TEST(BlockDrawTest, NegationDotColours) {
  // A COLORREF has red in its low byte, so 0x0000FF is red and 0xFF0000 is blue. Red stands for
  // value 1 and blue for value 0 throughout the simulation look. Block colour 0 selects the
  // editing look, which is why the first case expects black although the pin is 1.
  struct Case {
    COLORREF blockColour;
    int value;
    COLORREF dot;
  };
  // In the editing look every dot is black; in the simulation look the dot
  // follows its own pin's value, whatever the block colour.
  const Case cases[] = {
      {0, 1, 0x000000}, {0x0000FF, 1, 0x0000FF}, {0x0000FF, 0, 0xFF0000}, {0xFF0000, 1, 0x0000FF}};
  for (const Case& c : cases) {
    CDiagramBuilder d;
    CBlockObj* b = Place(d, 300);  // AND: inputs at y + 8, 16, 24, 32 of a 40-unit body
    b->m_bInvert[1] = 1;
    b->m_nValue[1] = c.value;
    CRecordingDC dc;
    b->Draw(&d.View(), &dc, 0, c.blockColour);
    const auto dots = DotsOfWidth(dc, 5);
    ASSERT_EQ(dots.size(), 1u);
    // The dot is centred 2 units outside the body. Pin 1 is the second input, so with a height of
    // 40 it lies at y = 100 + 2 * 8 = 116. The division comes first, so a height that is not a
    // multiple of 5 loses its remainder before the multiplication.
    EXPECT_EQ(dots[0]->points[0], CPoint(kPos.x - 2, kPos.y + 2 * (b->m_nHeight / 5)));
    EXPECT_EQ(dots[0]->pen.GetColor(), c.dot);
  }
}

TEST(BlockDrawTest, OutputDotAndPinWithoutTypeDrawsNothing) {
  CDiagramBuilder d;
  CBlockObj* b = Place(d, 300);
  b->m_bInvert[10] = 1;
  b->m_nValue[10] = 0;
  b->m_bInvert[2] = 1;
  // Clearing the type takes the whole pin out of the drawing, both its stub and its dot, although
  // the invert flag is still set. The neighbouring input at y1 shows that the other stubs are
  // still drawn.
  b->m_nPinType[2] = PIN_NONE;
  CRecordingDC dc;
  b->Draw(&d.View(), &dc, 0, 0x0000FF);
  const auto dots = DotsOfWidth(dc, 5);
  ASSERT_EQ(dots.size(), 1u);
  // The single output sits at half the height of the right side, with its dot 2 units beyond the
  // edge. Its value is 0, so the dot is blue although the block is drawn in red.
  EXPECT_EQ(dots[0]->points[0], CPoint(kPos.x + b->m_nWidth + 2, kPos.y + b->m_nHeight / 2));
  EXPECT_EQ(dots[0]->pen.GetColor(), 0xFF0000u);
  const int y2 = kPos.y + 3 * (b->m_nHeight / 5);
  EXPECT_FALSE(HasLine(dc, CPoint(kPos.x - 5, y2), CPoint(kPos.x, y2)));
  const int y1 = kPos.y + 2 * (b->m_nHeight / 5);
  EXPECT_TRUE(HasLine(dc, CPoint(kPos.x - 5, y1), CPoint(kPos.x, y1)));
}

TEST(BlockDrawTest, AnalogStubsStayBlackAndTwoUnitsWide) {
  CDiagramBuilder d;
  CBlockObj* b = Place(d, 803);  // analog comparator: inputs Ax, Ay analog, output digital
  CRecordingDC dc;
  b->Draw(&d.View(), &dc, 0, 0x0000FF);
  // The inputs of this type are spaced by a quarter of the height, not by a fifth as on the logic
  // gates.
  const int pitch = b->m_nHeight / 4;
  for (int pin = 0; pin < 2; ++pin) {
    const int y = kPos.y + (pin + 1) * pitch;
    // The pen is checked inside the search, so without this flag a stub that was not drawn at all
    // would pass unnoticed.
    bool found = false;
    for (const DCCall* c : dc.CallsOfKind(Kind::kLine)) {
      if (c->points[0] == CPoint(kPos.x - 5, y) && c->points[1] == CPoint(kPos.x, y)) {
        found = true;
        EXPECT_EQ(c->pen.GetWidth(), 2);
        EXPECT_EQ(c->pen.GetColor(), 0u);
      }
    }
    EXPECT_TRUE(found) << pin;
  }
}

// Whether the frame of a pin's mark was drawn.
bool FrameDrawn(const CRecordingDC& dc, const CBlockObj& b, int pin) {
  CRect r;
  b.GetPinRect(&r, pin, kPinMarkSize);
  // Two sides that meet in the top left corner stand for the whole frame. HasLine respects
  // direction, so these follow the path of the pen: down the left side, and along the top from
  // right to left.
  return HasLine(dc, r.TopLeft(), CPoint(r.left, r.bottom)) &&
         HasLine(dc, CPoint(r.right, r.top), r.TopLeft());
}

TEST(BlockDrawTest, PinFrameRules) {
  struct Case {
    const char* what;
    int kind;
    int type;
    int pin;
    bool connected;
    int mode;
    bool framed;
  };
  // An input that is already connected gets no frame, while outputs do, since one output can feed
  // several wires. In a ladder document the coil and timer inputs accept more wires, but the
  // comparator inputs and input 1 of type 806 do not. The last three rows show modes in which an
  // open pin is not offered.
  const Case cases[] = {
      {"FBD open input", kDocFbd, 300, 0, false, MODE_CONNECT, true},
      {"FBD connected input", kDocFbd, 300, 0, true, MODE_CONNECT, false},
      {"FBD output", kDocFbd, 300, 10, true, MODE_PLACE_BLOCK, true},
      {"ladder connected coil input", kDocLadder, 703, 0, true, MODE_CONNECT, true},
      {"ladder connected timer input", kDocLadder, 400, 0, true, MODE_CONNECT, true},
      {"ladder connected comparator input", kDocLadder, 803, 1, true, MODE_CONNECT, false},
      {"ladder open comparator input", kDocLadder, 803, 1, false, MODE_CONNECT, true},
      {"ladder watchdog input 1", kDocLadder, 806, 1, true, MODE_CONNECT, false},
      {"ladder watchdog input 0", kDocLadder, 806, 0, true, MODE_CONNECT, true},
      {"select mode", kDocFbd, 300, 0, false, MODE_SELECT, false},
      {"simulation", kDocFbd, 300, 0, false, MODE_SIMULATION, false},
      {"moving a wire without its end", kDocFbd, 300, 0, false, MODE_MOVE_WIRE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDiagramBuilder d(c.kind);
    CBlockObj* b = Place(d, c.type);
    // No block has the number 9999. A source number in the pin is enough to make it count as
    // connected.
    if (c.connected) b->m_nSource[c.pin] = 9999;
    CRect r;
    ASSERT_TRUE(b->GetPinRect(&r, c.pin, kPinMarkSize));
    d.View().m_nEditMode = c.mode;
    d.View().m_bHasCursor = true;
    // The cursor stands in the middle of the pin mark in each case, so only the rules for mode,
    // document kind and connection decide whether the frame appears. The context has no zoom here,
    // so logical and device points are the same.
    d.View().m_ptCursor = r.CenterPoint();
    CRecordingDC dc;
    b->Draw(&d.View(), &dc, 0, 0);
    EXPECT_EQ(FrameDrawn(dc, *b, c.pin), c.framed);
  }
}

TEST(BlockDrawTest, CursorTestUsesDeviceCoordinates) {
  CDiagramBuilder d;
  CBlockObj* b = Place(d, 300);
  CRect r;
  b->GetPinRect(&r, 10, kPinMarkSize);
  CRecordingDC dc;
  dc.SetMapMode(MM_ISOTROPIC);
  dc.SetWindowExt(100, 100);
  // A window extent of 100 on a viewport extent of 200 doubles each coordinate, so the pin at
  // logical (x, y) is found at (2x, 2y) on the device. The cursor is kept in device units and must
  // be compared after that conversion.
  dc.SetViewportExt(200, 200);  // zoom 2
  d.View().m_bHasCursor = true;
  d.View().m_ptCursor = r.CenterPoint();  // a logical point, not where the pin is on the device
  EXPECT_FALSE(b->IsCursorOverPin(&d.View(), 10, &dc));
  d.View().m_ptCursor = CPoint(r.CenterPoint().x * 2, r.CenterPoint().y * 2);
  EXPECT_TRUE(b->IsCursorOverPin(&d.View(), 10, &dc));
}

// ---- Body -----------------------------------------------------------------------

TEST(BlockDrawTest, BodyFillAndOutline) {
  struct Case {
    int kind;
    int type;
    int mode;
    COLORREF colour;
    bool outlined;
    COLORREF outline;
  };
  // The block colour reaches the outline only for some types: gate and analog coil take it in
  // simulation, while types 608 and 606 stay black. A ladder coil in select mode has no outline at
  // all. The fill is the same in all cases.
  const Case cases[] = {
      {kDocFbd, 300, MODE_SIMULATION, 0x0000FF, true, 0x0000FF},
      {kDocFbd, 608, MODE_SIMULATION, 0x0000FF, true, 0},  // analog input keeps its black outline
      {kDocFbd, 606, MODE_SIMULATION, 0xFF0000, true, 0},
      {kDocLadder, 703, MODE_SELECT, 0, false, 0},
      {kDocLadder, 705, MODE_SIMULATION, 0xFF0000, true, 0xFF0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    CDiagramBuilder d(c.kind);
    CBlockObj* b = Place(d, c.type);
    d.View().m_nEditMode = c.mode;
    CRecordingDC dc;
    b->Draw(&d.View(), &dc, 0, c.colour);
    const auto polys = dc.CallsOfKind(Kind::kPolygon);
    ASSERT_FALSE(polys.empty());
    // The body has to be the first polygon, since it is filled and would cover a symbol drawn
    // before it. Points 0 and 2 are opposite corners, which fixes the rectangle.
    const DCCall* body = polys[0];
    EXPECT_EQ(body->points[0], kPos);
    EXPECT_EQ(body->points[2], CPoint(kPos.x + b->m_nWidth, kPos.y + b->m_nHeight));
    EXPECT_EQ(body->brush.GetColor(), 0x8CDEFFu);
    EXPECT_EQ(body->polyFillMode, ALTERNATE);
    // No outline means a null pen, whose colour has no meaning, so the colour is compared only
    // when an outline is expected.
    EXPECT_EQ(!body->pen.IsNull(), c.outlined);
    if (c.outlined) {
      EXPECT_EQ(body->pen.GetColor(), c.outline);
    }
  }
}

TEST(BlockDrawTest, DrawRestoresTheContextObjects) {
  CDiagramBuilder d;
  CRecordingDC dc;
  const CPen pen(PS_SOLID, 3, 0x123456);
  // The pen has a width and colour of its own, so a block that left another pen selected could not
  // match it by chance. One context serves all types, so the state left by one block is what the
  // next one starts with. GDI needs this too: an object must not be deleted while it is still
  // selected.
  dc.SelectObject(&pen);
  for (int type : {300, 400, 410, 800, 803, 806, 815, 824, 832, 840, 865, 911, 600, 703}) {
    CBlockObj* b = Place(d, type);
    b->Draw(&d.View(), &dc, 1, 0x0000FF);
    EXPECT_EQ(dc.GetCurrentPen(), pen) << type;
    EXPECT_EQ(dc.GetCurrentFont(), CFont()) << type;
  }
}

TEST(BlockDrawTest, SelectedBlocksGetHandles) {
  CDiagramBuilder d;
  CBlockObj* b = Place(d, 300);
  d.View().m_nEditMode = MODE_SELECT;
  CRecordingDC dc;
  b->DrawSelected(&d.View(), &dc);
  const auto polys = dc.CallsOfKind(Kind::kPolygon);
  ASSERT_EQ(polys.size(), 5u);  // the body and four handles
  // A handle is centred on its corner, so the first starts 4 units up and to the left of the body.
  EXPECT_EQ(polys[1]->points[0], CPoint(kPos.x - 4, kPos.y - 4));
  EXPECT_EQ(polys[1]->brush.GetColor(), 0x0000FFu);
  EXPECT_EQ(polys[1]->pen.GetColor(), 0u);
}

TEST(BlockDrawTest, StateText) {
  CDiagramBuilder d;
  CBlockObj* in = Place(d, 600);
  in->m_nValue[10] = 1;
  CRecordingDC dc;
  in->DrawStateText(&d.View(), &dc);
  CRect r;
  in->GetPinRect(&r, 10, kPinMarkSize);
  const DCCall* on = dc.FindText(CString(u"ON"));
  ASSERT_NE(on, nullptr);
  // The text hangs from the mark of the output pin, 3 units right of its left edge and 3 below its
  // bottom edge, so it moves with the pin and not with the body.
  EXPECT_EQ(on->rect.TopLeft(), CPoint(r.left + 3, r.bottom + 3));
  EXPECT_EQ(on->textColor, 0x0000FFu);
  dc.Clear();
  Place(d, 604)->DrawStateText(&d.View(), &dc);  // status 1: the block only
  EXPECT_EQ(dc.FindText(CString(u"OFF")), nullptr);
  EXPECT_EQ(dc.FindText(CString(u"ON")), nullptr);
}

// ---- Symbols --------------------------------------------------------------------

TEST(BlockSymbolTest, PainterByTypeAndClass) {
  struct Case {
    int type;
    SymbolPainter painter;
  };
  const Case cases[] = {
      {600, SymbolPainter::kOperand},      {611, SymbolPainter::kOperand},
      {700, SymbolPainter::kLadder},       {701, SymbolPainter::kLadder},
      {704, SymbolPainter::kLadder},       {705, SymbolPainter::kLadder},
      {303, SymbolPainter::kLogic},        {413, SymbolPainter::kTimer},
      {800, SymbolPainter::kSpecial},      {817, SymbolPainter::kSpecial},
      {814, SymbolPainter::kSpecial},      {827, SymbolPainter::kSpecial},
      {830, SymbolPainter::kDataFunction}, {856, SymbolPainter::kDataFunction},
      {879, SymbolPainter::kMath},         {911, SymbolPainter::kDataLog},
      {811, SymbolPainter::kNone},
  };
  for (const Case& c : cases) {
    // The block is made without a document, so the choice of painter can depend only on the block
    // itself. Type 811 has none, which is a valid answer and not an error.
    std::unique_ptr<CBlockObj> b = MakeBlockOfType(c.type);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetSymbolPainter(*b), c.painter) << c.type;
  }
}

TEST(BlockSymbolTest, SymbolTexts) {
  struct Case {
    int type;
    const char* text;
  };
  const Case cases[] = {{600, "I"},   {609, "AQ"},   {300, "&"},     {304, ">1"},
                        {306, "=1"},  {307, "1"},    {400, "ON-D"},  {402, "ON/OFF"},
                        {410, "W-T"}, {411, "Y-T"},  {800, "U/D"},   {813, "MR"},
                        {832, "BCD"}, {865, "SQRT"}, {872, "round"}, {911, "L"}};
  for (const Case& c : cases) {
    CDiagramBuilder d;
    CBlockObj* b = Place(d, c.type);
    CRecordingDC dc;
    // Goes through the full Draw, so it also covers the step from the block to its painter. Types
    // such as 832 and 911 show their symbol here only because the builder's default model is one
    // that has them.
    b->Draw(&d.View(), &dc, 0, 0);
    EXPECT_NE(dc.FindText(CString(c.text)), nullptr) << c.type;
  }
}

TEST(BlockSymbolTest, NorGateHasUnderlineAndBar) {
  CDiagramBuilder d;
  CBlockObj* b = Place(d, 305);
  CRecordingDC dc;
  b->DrawLogicSymbol(&dc);
  const DCCall* text = dc.FindText(CString(u">1"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->font.lfHeight, 12);
  EXPECT_EQ(text->font.lfWidth, 8);
  const CRect& r = text->rect;
  // The underline covers just the left half of the text, which turns ">" into the greater-or-equal
  // sign. The bar one unit above spans the full width and marks the negation.
  EXPECT_TRUE(HasLine(dc, CPoint(r.left, r.bottom), CPoint(r.left + r.Width() / 2, r.bottom)));
  EXPECT_TRUE(HasLine(dc, CPoint(r.left, r.top - 1), CPoint(r.right, r.top - 1)));
}

TEST(BlockSymbolTest, EdgeGatesDrawArrows) {
  CDiagramBuilder d;
  CBlockObj* andEdge = Place(d, 301);
  CRecordingDC dc;
  andEdge->DrawLogicSymbol(&dc);
  const DCCall* amp = dc.FindText(CString(u"&"));
  ASSERT_NE(amp, nullptr);
  // Copied as plain numbers because the recording is cleared before the second gate is checked,
  // while amp has to be looked up again.
  const int cx = amp->rect.Width();
  const int cy = amp->rect.Height();
  // Arrow and "&" each take the width of one character, and the pair is centred: the arrow starts
  // at dx and the letter at dx + cx. The shaft stands at two thirds of the first cell, and the
  // head reaches back to one third.
  const int dx = (andEdge->m_nWidth - 2 * cx) / 2;
  const int ax = kPos.x + dx + 2 * cx / 3;
  EXPECT_EQ(amp->rect.left, kPos.x + dx + cx);
  EXPECT_TRUE(HasLine(dc, CPoint(ax, amp->rect.top), CPoint(ax, amp->rect.top + 2 * cy / 3)));  // shaft
  EXPECT_TRUE(HasLine(dc, CPoint(ax, amp->rect.top), CPoint(kPos.x + dx + cx / 3, amp->rect.top + cy / 3)));
  dc.Clear();
  // The positions ax and dx are reused from the first gate. That works because both gates stand at
  // kPos and have the same body width and letter size. Compared with the AND arrow this one is
  // shifted 2 units to the left.
  Place(d, 303)->DrawLogicSymbol(&dc);
  amp = dc.FindText(CString(u"&"));
  ASSERT_NE(amp, nullptr);
  // The NAND arrow points down (its head at the lower end) and a bar spans both.
  const int tip = amp->rect.top + 2 * cy / 3;
  EXPECT_TRUE(HasLine(dc, CPoint(ax - 2, tip), CPoint(kPos.x + dx + cx / 3 - 2, amp->rect.top + cy / 3)));
  EXPECT_TRUE(HasLine(dc, CPoint(kPos.x + dx, amp->rect.top), CPoint(kPos.x + dx + 2 * cx, amp->rect.top)));
}

TEST(BlockSymbolTest, NewerSeriesSymbolsHiddenOnTheOlderSeries) {
  for (int type : {832, 840, 865, 911}) {
    CDiagramBuilder older(kDocFbd, 0x1188);
    CBlockObj* b = Place(older, type);
    CRecordingDC dc;
    b->DrawBlockSymbol(&dc, &older.Doc());
    EXPECT_TRUE(dc.Calls().empty()) << type;
    // The same block in the same document now draws its symbol, so the model is looked up at each
    // drawing and not stored when the block is created.
    older.Doc().m_wModelCode = 0x5288;  // the model changed to a newer one
    b->DrawBlockSymbol(&dc, &older.Doc());
    EXPECT_FALSE(dc.CallsOfKind(Kind::kText).empty()) << type;
  }
}

TEST(BlockSymbolTest, PlainBlockShowsBodyPinsAndLabelOnly) {
  CDiagramBuilder d;
  CBlockObj* b = Place(d, 811);
  b->m_nNumber = 9001;
  CRecordingDC dc;
  b->Draw(&d.View(), &dc, 0, 0);
  // Type 811 has no symbol painter, so the number label 9001 - 9000 = 1 is the only text and the
  // body the only polygon.
  EXPECT_EQ(Texts(dc), std::vector<std::string>{"B1"});
  EXPECT_EQ(dc.CallsOfKind(Kind::kPolygon).size(), 1u);
}

TEST(BlockSymbolTest, WeeklyAndYearlyTimersShareTheClockFace) {
  CDiagramBuilder d;
  CRecordingDC weekly, yearly;
  Place(d, 410)->DrawTimerSymbol(&weekly);
  Place(d, 411)->DrawTimerSymbol(&yearly);
  ASSERT_EQ(weekly.CallsOfKind(Kind::kEllipse).size(), 1u);
  // Both timers stand at kPos, so their rectangles can be compared directly.
  EXPECT_EQ(weekly.CallsOfKind(Kind::kEllipse)[0]->rect, yearly.CallsOfKind(Kind::kEllipse)[0]->rect);
  // The face colour is not the body colour: its green part is DF, against DE in the body fill
  // 0x8CDEFF. The two constants must not be merged.
  EXPECT_EQ(weekly.CallsOfKind(Kind::kEllipse)[0]->brush.GetColor(), 0x8CDFFFu);
  EXPECT_EQ(Texts(weekly), std::vector<std::string>{"W-T"});
  EXPECT_EQ(Texts(yearly), std::vector<std::string>{"Y-T"});
}

TEST(BlockSymbolTest, WatchdogArcsAndWifiDot) {
  CDiagramBuilder d;
  CRecordingDC dc;
  Place(d, 806)->DrawSpecialSymbol(&dc);
  const auto arcs = dc.CallsOfKind(Kind::kArc);
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_EQ(arcs[0]->arcDirection, AD_CLOCKWISE);
  EXPECT_EQ(arcs[1]->arcDirection, AD_COUNTERCLOCKWISE);
  // The arc direction is a state of the context, so it has to be back at the GDI default after the
  // clockwise arc; otherwise later arcs in other symbols would be drawn the wrong way round.
  EXPECT_EQ(dc.GetArcDirection(), AD_COUNTERCLOCKWISE);
  dc.Clear();
  CBlockObj* wifi = Place(d, 826);
  wifi->DrawSpecialSymbol(&dc);
  ASSERT_EQ(DotsOfWidth(dc, 4).size(), 1u);
  ASSERT_NE(dc.FindText(CString(u"AI")), nullptr);
  bool dotted = false;
  for (const DCCall* c : dc.CallsOfKind(Kind::kLine)) dotted = dotted || c->pen.GetStyle() == PS_DOT;
  EXPECT_TRUE(dotted);
}

// ---- Value boxes ------------------------------------------------------------------

TEST(ValueBoxTest, BoxesUnderTheBody) {
  CDiagramBuilder d;
  auto* counter = static_cast<CBlockCOUNTER*>(Place(d, 800));
  counter->m_dValue = 42;
  CRecordingDC dc;
  counter->DrawValueBox(&dc, &d.View());
  const int bottom = kPos.y + counter->m_nHeight;
  auto fills = dc.CallsOfKind(Kind::kFillRect);
  ASSERT_EQ(fills.size(), 1u);
  // One text line takes 12 units, so the box runs from 2 to 14 below the body, and it is one and a
  // half bodies wide. The value is padded to six characters, so 42 has four spaces in front.
  EXPECT_EQ(fills[0]->rect, CRect(kPos.x, bottom + 2, kPos.x + (3 * counter->m_nWidth) / 2, bottom + 14));
  EXPECT_EQ(fills[0]->fillColor, 0xCCFFFFu);
  ASSERT_NE(dc.FindText(CString(u"    42")), nullptr);
  EXPECT_EQ(dc.FindText(CString(u"    42"))->rect.TopLeft(), CPoint(kPos.x, bottom + 2));

  // An analog input with a negative word value shows one line, else two.
  auto* ai = static_cast<CBlockAnalogIn*>(Place(d, 608));
  for (int word : {-1, 0}) {
    ai->m_nWordValue = word;
    dc.Clear();
    ai->DrawValueBox(&dc, &d.View());
    // Fetched again after each clear, since the earlier pointers belong to the old recording.
    fills = dc.CallsOfKind(Kind::kFillRect);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0]->rect.Height(), word < 0 ? 12 : 24);
    EXPECT_EQ(dc.CallsOfKind(Kind::kText).size(), word < 0 ? 1u : 2u);
  }

  // The hours counter: three lines in a box three bodies wide.
  CBlockObj* hours = Place(d, 801);
  dc.Clear();
  hours->DrawValueBox(&dc, &d.View());
  fills = dc.CallsOfKind(Kind::kFillRect);
  ASSERT_EQ(fills.size(), 1u);
  // Three lines of 12 units make 36, from 2 to 38 below the body. The variable bottom was computed
  // from the counter, so this relies on both blocks having the same height.
  EXPECT_EQ(fills[0]->rect, CRect(kPos.x, bottom + 2, kPos.x + 3 * hours->m_nWidth, bottom + 38));
  EXPECT_EQ(dc.CallsOfKind(Kind::kText).size(), 3u);
}

// ---- Connector halves, wires, comments and the document ------------------------------

// A wire from pin `fromPin` of a to pin `toPin` of b, with a standard six-point route.
CConnectLineObj* AddWire(CZaradDoc& doc, CBlockObj* a, int fromPin, CBlockObj* b, int toPin) {
  // The wire names its ends twice, by pointer and by block number, and both have to agree. It is
  // entered only in the document's list, which takes ownership; m_nSource of the end block stays
  // untouched. The route is fixed and unrelated to where the blocks stand, so tests can check
  // exact points.
  auto wire = std::make_unique<CConnectLineObj>();
  wire->m_pStartBlock = a;
  wire->m_pEndBlock = b;
  wire->m_nStartNumber = a->m_nNumber;
  wire->m_nEndNumber = b->m_nNumber;
  wire->m_nStartPin = fromPin;
  wire->m_nEndPin = toPin;
  wire->m_points = {CPoint(10, 10), CPoint(20, 10), CPoint(30, 10),
                    CPoint(30, 40), CPoint(40, 40), CPoint(50, 40)};
  wire->m_ptStart = wire->m_points.front();
  wire->m_ptEnd = wire->m_points.back();
  return doc.m_connections.AddTail(std::move(wire));
}

TEST(ConnectorDrawTest, LabelsNameTheOtherEndOfThePair) {
  CDiagramBuilder d;
  CBlockObj* source = d.Add(300);
  source->m_nNumber = 9004;
  CBlockObj* target = d.Add(300);
  target->m_nNumber = 9012;
  auto* male = static_cast<CBlockMale*>(d.Doc().AddBlock(std::make_unique<CBlockMale>(900)));
  auto* female = static_cast<CBlockFemale*>(d.Doc().AddBlock(std::make_unique<CBlockFemale>(901)));
  male->m_ptPos = female->m_ptPos = kPos;
  male->m_nWidth = female->m_nWidth = 25;
  male->m_nHeight = female->m_nHeight = 16;
  // The two halves are tied together only by this distance between their numbers; nothing else in
  // the test links them. A male finds the wire of its partner through it, and the other way round.
  ASSERT_EQ(female->m_nNumber, male->m_nNumber + 2000);
  AddWire(d.Doc(), source, 10, male, 0);    // the source drives the male
  AddWire(d.Doc(), target, 2, female, 10);  // the female feeds input 2 of B12
  d.View().m_nEditMode = MODE_SELECT;
  CRecordingDC dc;
  male->Draw(&d.View(), &dc, 0, 0);
  // The male shows where the signal goes: block 9012 - 9000 = 12, input 2. The female shows where
  // it comes from, with no pin, as "B4".
  const DCCall* label = dc.FindText(CString(u"B12/2"));
  ASSERT_NE(label, nullptr);
  // Five characters count as 30 units on a body of 25, so the offset is -5 / 2 = -2 and the label
  // starts at x = 198, slightly left of the body.
  EXPECT_EQ(label->rect.TopLeft(), CPoint(kPos.x + (male->m_nWidth - 30) / 2, kPos.y - 12));
  const auto flags = dc.CallsOfKind(Kind::kPolygon);
  ASSERT_EQ(flags.size(), 1u);
  EXPECT_EQ(flags[0]->brush.GetColor(), 0x40C040u);
  EXPECT_EQ(flags[0]->points[3], CPoint(kPos.x + male->m_nWidth, kPos.y + male->m_nHeight / 2));  // arrow tip
  dc.Clear();
  female->Draw(&d.View(), &dc, 0, 0);
  EXPECT_NE(dc.FindText(CString(u"B4")), nullptr);

  // In simulation the male takes its colour from its input.
  d.View().m_nEditMode = MODE_SIMULATION;
  // AddWire does not set the source of a pin, and the simulation reads the input through this
  // number, so it is set by hand.
  male->m_nSource[0] = source->m_nNumber;
  for (int value : {1, 0}) {
    source->m_nValue[10] = value;
    dc.Clear();
    male->SimulateAndDraw(&d.View(), &dc);
    const int y = kPos.y + male->m_nHeight / 2;
    bool found = false;
    for (const DCCall* c : dc.CallsOfKind(Kind::kLine)) {
      // The connector draws its stub outwards, from the body to the left, which is the reverse of
      // the stubs on ordinary blocks.
      if (c->points[0] == CPoint(kPos.x, y) && c->points[1] == CPoint(kPos.x - 5, y)) {
        found = true;
        EXPECT_EQ(c->pen.GetColor(), value ? 0x0000FFu : 0xFF0000u);
      }
    }
    EXPECT_TRUE(found);
  }

  // Without the partner's wire the halves carry no label.
  d.Doc().m_connections.DeleteAll();
  dc.Clear();
  male->Draw(&d.View(), &dc, 0, 0);
  female->Draw(&d.View(), &dc, 0, 0);
  EXPECT_TRUE(dc.CallsOfKind(Kind::kText).empty());
}

TEST(WireDrawTest, PenWidthJunctionsAndHandles) {
  CDiagramBuilder d;
  CBlockObj* gate = d.Add(300);
  CBlockObj* comparator = d.Add(803);
  // One analog end is enough to make the wire 2 units wide, even though the output that drives it
  // is digital.
  CConnectLineObj* wire = AddWire(d.Doc(), gate, 10, comparator, 0);  // digital output to analog input
  // The key 4 is an index into the route. The dot is expected at (40, 40), the fifth point, and
  // not at the stored (0, 0), so the junction follows when the route is changed.
  wire->m_junctions[4] = CPoint(0, 0);
  CRecordingDC dc;
  wire->Draw(&dc, 0x123456);
  const auto lines = dc.CallsOfKind(Kind::kPolyline);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->pen.GetWidth(), 2);
  EXPECT_EQ(lines[0]->pen.GetColor(), 0x123456u);
  const auto dots = DotsOfWidth(dc, 8);
  ASSERT_EQ(dots.size(), 1u);
  EXPECT_EQ(dots[0]->points[0], CPoint(40, 40));
  dc.Clear();
  wire->DrawSelected(&dc, 0);
  const auto squares = dc.CallsOfKind(Kind::kRectangle);
  ASSERT_EQ(squares.size(), 6u);
  // Each route point gets a square of 8 units centred on it: (10, 10) gives 6 to 14. The two ends
  // are blue and the inner point checked here is red.
  EXPECT_EQ(squares[0]->rect, CRect(6, 6, 14, 14));
  EXPECT_EQ(squares[0]->brush.GetColor(), 0xFF0000u);
  EXPECT_EQ(squares[2]->brush.GetColor(), 0x0000FFu);
  EXPECT_EQ(squares[5]->brush.GetColor(), 0xFF0000u);
}

TEST(CommentDrawTest, LinesSplitOverTheHeight) {
  CBlockComment comment;
  comment.m_ptPos = CPoint(10, 100);
  comment.m_size = CSize(80, 36);
  comment.m_strText = CString(u"one\r\ntwo\r\nthree\r\n");
  // The height is shared out over this count: 36 / 3 = 12 units a line, so the tops are 100, 112
  // and 124.
  comment.m_nLines = 3;
  CRecordingDC dc;
  DrawComment(&dc, comment);
  const auto texts = dc.CallsOfKind(Kind::kText);
  ASSERT_EQ(texts.size(), 3u);  // the empty last line is not written
  EXPECT_EQ(texts[1]->rect.TopLeft(), CPoint(10, 112));
  EXPECT_EQ(texts[2]->rect.TopLeft(), CPoint(10, 124));
  EXPECT_EQ(texts[0]->bkColor, 0xB4B4B4u);
  EXPECT_EQ(texts[0]->font.lfFaceName, CString(u"Arial"));
  EXPECT_EQ(dc.GetTextColor(), 0u);
  // With no lines to share the height over, no text is written, but the four handles are still
  // drawn and the comment can be seen as selected.
  comment.m_nLines = 0;
  dc.Clear();
  DrawCommentSelected(&dc, comment);
  EXPECT_TRUE(dc.CallsOfKind(Kind::kText).empty());
  EXPECT_EQ(dc.CallsOfKind(Kind::kPolygon).size(), 4u);
}

// A long comment is laid out once per text, and a repaint writes only the lines of
// the area it paints.
TEST(CommentDrawTest, ALongCommentWritesOnlyTheLinesInTheArea) {
  CBlockComment comment;
  std::u16string text;
  for (int i = 0; i < 20000; ++i) text += u"line\r\n";
  comment.m_strText = CString(text);
  comment.m_nLines = 20000;
  comment.m_ptPos = CPoint(0, 0);
  comment.m_size = CSize(40, 20000 * 12);
  const auto* spans = &comment.GetLineSpans();
  EXPECT_EQ(spans->size(), 20000u);
  // The same address on the second call shows that the layout is kept and not built anew for each
  // call.
  EXPECT_EQ(&comment.GetLineSpans(), spans);
  CRecordingDC dc;
  dc.IntersectClipRect(CRect(0, 1200, 400, 1300));
  DrawComment(&dc, comment);
  const auto texts = dc.CallsOfKind(Kind::kText);
  EXPECT_GE(texts.size(), 9u);
  EXPECT_LE(texts.size(), 12u);
  for (const DCCall* t : texts) {
    EXPECT_GE(t->rect.top, 1200 - 13);
    EXPECT_LE(t->rect.top, 1300);
  }
  // A changed text is laid out again.
  comment.m_strText = CString(u"one\r\ntwo");
  ASSERT_EQ(comment.GetLineSpans().size(), 2u);
  // The second line starts after "one" and its two line-break characters, 3 + 2 = 5. The number of
  // spans comes from the text, as m_nLines still says 20000.
  EXPECT_EQ(comment.GetLineSpans()[1].start, 5);
}

TEST(DiagramDrawTest, OrderAndPageDivisions) {
  CDiagramBuilder d;
  CZaradDoc& doc = d.Doc();
  doc.m_sizePage = CSize(400, 300);
  doc.m_nPagesAcross = 3;
  doc.m_nPagesDown = 1;
  CBlockObj* a = Place(d, 300);
  CBlockObj* b = d.Add(300);
  b->m_ptPos = CPoint(100, 100);
  AddWire(doc, a, 10, b, 0);
  doc.m_comments.AddTail(std::make_unique<CBlockComment>());
  d.View().m_nEditMode = MODE_SELECT;
  CRecordingDC dc;
  DiagramDrawOptions options;
  // Without this, elements outside the clip area would be skipped and the order checked below
  // could have gaps.
  options.cullToClip = false;
  options.currentBlock = a;
  DrawDocument(&dc, doc, &d.View(), options);
  // Two vertical divisions in the division colour, none across.
  int divisions = 0;
  for (const DCCall* c : dc.CallsOfKind(Kind::kLine)) divisions += c->pen.GetColor() == 0x62C400u ? 1 : 0;
  // Three pages across have 3 - 1 = 2 inner borders, at x = 400 and 800; a single row has none.
  EXPECT_EQ(divisions, 2);
  EXPECT_TRUE(HasLine(dc, CPoint(400, 0), CPoint(400, 300)));
  // Blocks, the current block with its red handles, then the wire, then the comment.
  int lastBody = -1, handleAt = -1, wireAt = -1, commentAt = -1;
  for (size_t i = 0; i < dc.Calls().size(); ++i) {
    const DCCall& c = dc.Calls()[i];
    if (c.kind == Kind::kPolygon && c.brush.GetColor() == 0x8CDEFFu && handleAt < 0)
      lastBody = static_cast<int>(i);
    if (c.kind == Kind::kPolygon && c.brush.GetColor() == 0x0000FFu && handleAt < 0)
      handleAt = static_cast<int>(i);
    if (c.kind == Kind::kPolyline && wireAt < 0) wireAt = static_cast<int>(i);
    if (c.kind == Kind::kText && c.text == CString(u"Comment")) commentAt = static_cast<int>(i);
  }
  // The positions start at -1, so a handle, wire or comment that was not drawn breaks the chain of
  // comparisons.
  EXPECT_LT(lastBody, handleAt);
  EXPECT_LT(handleAt, wireAt);
  EXPECT_LT(wireAt, commentAt);
  const auto fills = dc.CallsOfKind(Kind::kFillRect);
  ASSERT_GE(fills.size(), 2u);
  EXPECT_EQ(fills[0]->fillColor, 0x808080u);
  // The grey surroundings are filled first and the sheet on top of them: 3 * 400 = 1200 wide and
  // 300 high.
  EXPECT_EQ(fills[1]->rect, CRect(0, 0, 1200, 300));
  EXPECT_EQ(fills[1]->fillColor, 0xB4B4B4u);
}

TEST(DiagramDrawTest, LadderPowerBusIsBlackOnThePageAndLiveOverTheWiresInSimulation) {
  CDiagramBuilder d(kDocLadder);
  CZaradDoc& doc = d.Doc();
  doc.m_sizePage = CSize(400, 300);
  CBlockObj* coil = Place(d, 703);
  d.View().m_nEditMode = MODE_SIMULATION;
  DiagramDrawOptions options;
  options.cullToClip = false;
  options.simulating = true;
  doc.MakePowerBus();  // as a new or loaded ladder document has it
  ASSERT_FALSE(doc.m_powerBus.IsEmpty());
  CRecordingDC dc;
  CBlockObj* contact = d.Add(700);
  AddWire(doc, contact, 10, coil, 0);
  dc.Clear();
  DrawDocument(&dc, doc, &d.View(), options);
  std::vector<COLORREF> busColours;
  int wireAt = -1, liveBusAt = -1;
  for (size_t i = 0; i < dc.Calls().size(); ++i) {
    const DCCall& c = dc.Calls()[i];
    if (c.kind == Kind::kPolyline && wireAt < 0) wireAt = static_cast<int>(i);
    // The pen of 4 units identifies the power bus. The colours are collected in drawing order, so
    // the comparison below also fails on an extra line of that width.
    if (c.kind == Kind::kLine && c.pen.GetWidth() == 4) {
      busColours.push_back(c.pen.GetColor());
      if (c.pen.GetColor() == 0x0000FFu) liveBusAt = static_cast<int>(i);
    }
  }
  EXPECT_EQ(busColours, (std::vector<COLORREF>{0x000000u, 0x0000FFu}));
  // Needed before the comparison: a wire that was not drawn would leave -1, which is less than any
  // position of the bus.
  ASSERT_GE(wireAt, 0);
  EXPECT_LT(wireAt, liveBusAt);
}

TEST(DiagramDrawTest, ElementsOutsideTheClipAreSkipped) {
  CDiagramBuilder d;
  d.Doc().m_sizePage = CSize(4000, 4000);
  CBlockObj* near = Place(d, 300);
  near->m_nNumber = 9001;
  CBlockObj* far = d.Add(300);
  far->m_ptPos = CPoint(3000, 3000);
  far->m_nNumber = 9002;
  // The size of the context acts as the clip area. The far block at (3000, 3000) is on the 4000
  // unit page but outside these 800 by 600 units, and its missing label shows that it was skipped.
  CRecordingDC dc(CSize(800, 600));
  DrawDocument(&dc, d.Doc(), &d.View(), DiagramDrawOptions());
  EXPECT_NE(dc.FindText(CString(u"B1")), nullptr);
  EXPECT_EQ(dc.FindText(CString(u"B2")), nullptr);
}

// A running simulation shows each block as its last scan left it: a timer in
// its state colour with its time in the value box, a data block in black with
// its value; a stopped one draws the blocks in one colour without value boxes.
TEST(DiagramDrawTest, SimulationShowsTheValueBoxesOfTheLastScan) {
  CDiagramBuilder d;
  d.Doc().m_wModelCode = 0x5188;
  CBlockObj* timer = Place(d, 400);
  // Text, output and value are set by hand and no scan is run, so the drawing can only show what
  // the blocks already hold.
  timer->m_strValueText = u"00:50s";
  timer->m_nValue[kFirstOutputPin] = 1;
  CBlockObj* bcd = d.Add(832);
  bcd->m_ptPos = CPoint(300, 100);
  bcd->m_dValue = 0x1234;
  d.View().m_nEditMode = MODE_SIMULATION;
  DiagramDrawOptions options;
  options.cullToClip = false;
  options.simulating = true;
  CRecordingDC dc;
  DrawDocument(&dc, d.Doc(), &d.View(), options);
  EXPECT_NE(dc.FindText(CString(u"00:50s")), nullptr);
  EXPECT_NE(dc.FindText(CString(u"0x1234")), nullptr);
  int boxes = 0;
  for (const DCCall* c : dc.CallsOfKind(Kind::kFillRect)) boxes += c->fillColor == 0xCCFFFFu ? 1 : 0;
  EXPECT_EQ(boxes, 2);
  // Bodies: the timer outlined in red (output 1), the data block in black.
  std::vector<COLORREF> outlines;
  for (const DCCall* c : dc.CallsOfKind(Kind::kPolygon))
    if (c->brush.GetColor() == 0x8CDEFFu) outlines.push_back(c->pen.GetColor());
  EXPECT_EQ(outlines, (std::vector<COLORREF>{0x0000FFu, 0x000000u}));

  // The simulating option stays on; the stopped flag takes precedence over it and removes the
  // value boxes.
  options.simulationStopped = true;
  dc.Clear();
  DrawDocument(&dc, d.Doc(), &d.View(), options);
  EXPECT_EQ(dc.FindText(CString(u"00:50s")), nullptr);
  for (const DCCall* c : dc.CallsOfKind(Kind::kFillRect)) EXPECT_NE(c->fillColor, 0xCCFFFFu);
}

}  // namespace
