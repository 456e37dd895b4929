// The symbols inside the block bodies: operand letters, gate texts with edge
// arrows and negation bars, timing pictograms, contact and coil shapes, and the
// mnemonics of the special, data, math and data-log blocks.
//
// Every division is an integer division that truncates toward zero and applies
// to the term as written (b - 5 * H / 8 subtracts the truncated quotient).
#include "blocks/block_symbols.h"

#include <array>
#include <utility>

#include "blocks/analog_blocks.h"
#include "blocks/block_draw.h"
#include "blocks/comm_blocks.h"
#include "blocks/counter_blocks.h"
#include "blocks/data_blocks.h"
#include "blocks/data_log_block.h"
#include "blocks/extended_blocks.h"
#include "blocks/ladder_blocks.h"
#include "blocks/logic_blocks.h"
#include "blocks/math_blocks.h"
#include "blocks/relay_blocks.h"
#include "blocks/time_blocks.h"
#include "model/block_obj.h"
#include "platform/cdc.h"
#include "platform/flat_map.h"

namespace {

// The index is the type code minus 600, so the order here must follow the codes: 605 picks entry
// 5, the letter Q. DrawOperandLabel and GetBlockSymbolText both read this table.
constexpr std::array<const char16_t*, 12> kOperandTexts = {u"I", u"C", u"S",  u"lo", u"hi", u"Q",
                                                           u"X", u"M", u"AI", u"AQ", u"AM", u"F"};
// Codes 300 to 307 in order. Edge-triggered and negated gates repeat the text of the basic gate,
// and DrawLogicSymbol adds the arrow, the bar or the short underline that sets them apart.
constexpr std::array<const char16_t*, 8> kLogicTexts = {u"&", u"&", u"&", u"&", u">1", u">1", u"=1", u"1"};
// Codes 400 to 413 in order. The number of characters also matters, because DrawTimerSymbol places
// most of these texts by their length times the font width, so a longer text moves to the left.
constexpr std::array<const char16_t*, 14> kTimerTexts = {u"ON-D", u"OFF-D", u"ON/OFF", u"R-ON-D", u"W-R",
                                                         u"ETWR", u"A-P-G", u"R-G",    u"S-L-S",  u"M-F-S",
                                                         u"W-T",  u"Y-T",   u"AC",     u"SW"};
// Codes 830 to 856 in order, three rows of nine. Entries 8 to 13 are the masked gates 838 to 843,
// whose bars and underlines are drawn separately.
constexpr std::array<const char16_t*, 27> kDataTexts = {
    u"BOOL", u"TDT", u"BCD",  u"BIN", u"ROL",  u"ROR",  u"SHL",  u"SHR",  u"&",
    u">1",   u"1",   u"&",    u">1",  u"=1",   u"AXIV", u"DXIV", u"Rand", u"MEM",
    u"ENC",  u"SMC", u"SMCE", u"PTO", u"PTOE", u"SEG",  u"WTB",  u"UDC",  u"CRC"};
// Codes 860 to 879 in order, with one entry for each, since DrawMathSymbol indexes the table by
// the code minus 860.
constexpr std::array<const char16_t*, 20> kMathTexts = {
    u"ODD", u"EVEN", u"MOD",   u"REM", u"LOG", u"SQRT", u"ABS", u"GCD", u"LCM", u"POW2",
    u"EXP", u"FIX",  u"round", u"SIN", u"COS", u"TAN",  u"COT", u"SEC", u"CSC", u"QUAD"};

// Both ends count as inside. The table lookups rely on this test coming first, because a code
// below the base would turn into a huge index once cast to size_t.
bool InRange(int v, int lo, int hi) {
  return v >= lo && v <= hi;
}

// Selects a font and a black pen for one painter and restores the context's objects.
class CPainterScope {
 public:
  CPainterScope(CDC* dc, const CFont& font) : m_scope(dc), m_dc(dc) {
    // The scope member is built before this body runs, so it sees the context before the pen and
    // the font are selected. Selecting anything ahead of it would defeat the restore at the end of
    // the painter.
    static const CPen kBlackPen(PS_SOLID, 1, kDrawBlack);
    dc->SelectObject(&kBlackPen);
    dc->SelectObject(&font);
  }
  CDC* dc() const { return m_dc; }

 private:
  CDCObjectScope m_scope;
  CDC* m_dc;
};

void Line(CDC* dc, int x1, int y1, int x2, int y2) {
  dc->MoveTo(x1, y1);
  dc->LineTo(x2, y2);
}

void Poly(CDC* dc, std::initializer_list<CPoint> pts) {
  dc->Polyline(pts);
}

// A line from (x1, y) to (x2, y) with pulses up to yTop over the given spans.
void PulseLine(CDC* dc, int x1, int x2, int y, int yTop, std::initializer_list<std::pair<int, int>> pulses) {
  dc->MoveTo(x1, y);
  // The spans must be listed from left to right and must not overlap. Each one adds a run along
  // the base line, a rise, the top and a fall, so the pen is back at the base for the next span.
  for (const auto& [a, b] : pulses) {
    dc->LineTo(a, y);
    dc->LineTo(a, yTop);
    dc->LineTo(b, yTop);
    dc->LineTo(b, y);
  }
  dc->LineTo(x2, y);
}

// Text centred in a column of the given width from x (x + (width - cx) / 2).
int ColumnX(const CDC* dc, int x, int width, const CString& text) {
  // A text wider than the column sticks out on both sides: with a width of 25 and an extent of 30
  // the offset is -5 / 2 = -2, so it starts two pixels left of x.
  return x + (width - dc->GetTextExtent(text).cx) / 2;
}

void ClockFace(CDC* dc, int l, int t, int r, int b, CPoint centre, int handUp, int handRight) {
  CBrush face(kClockFaceFill);
  const CBrush old = dc->SelectObject(&face);
  dc->Ellipse(l, t, r, b);
  // The old brush goes back before the local one ends. The hands follow the ellipse because its
  // fill would otherwise cover them.
  dc->SelectObject(&old);
  Line(dc, centre.x, centre.y, centre.x, centre.y - handUp);
  Line(dc, centre.x, centre.y, centre.x + handRight, centre.y);
}

}  // namespace

// Gives the text for a code from the tables or from the short list below. Null is a normal answer:
// the ladder codes 700 to 705 and drawn symbols such as 802 have no entry, so a caller must test
// for it. The strings are literals and need no freeing.
const char16_t* GetBlockSymbolText(int typeCode) {
  if (InRange(typeCode, 600, 611)) return kOperandTexts[static_cast<size_t>(typeCode - 600)];
  if (InRange(typeCode, 300, 307)) return kLogicTexts[static_cast<size_t>(typeCode - 300)];
  if (InRange(typeCode, 400, 413)) return kTimerTexts[static_cast<size_t>(typeCode - 400)];
  if (InRange(typeCode, 830, 856)) return kDataTexts[static_cast<size_t>(typeCode - 830)];
  if (InRange(typeCode, 860, 879)) return kMathTexts[static_cast<size_t>(typeCode - 860)];
  if (typeCode == 911) return u"L";
  // DrawSpecialSymbol writes the texts of 800 and 805 from its own literals, so a change to either
  // of them has to be made in both places.
  switch (typeCode) {
    case 800:
      return u"U/D";
    case 801:
      return u"H-C";
    case 805:
      return u"A";
    case 808:
      return u"L-R";
    case 809:
      return u"P-R";
    case 810:
      return u"Text";
    case 812:
      return u">>";
    case 813:
      return u"MR";
    case 814:
      return u"MW";
    default:
      return nullptr;
  }
}

namespace {

// The painter a block's class gives: early, before the message-text block's
// type test; late, after it (kNone where the class gives none there).
struct ClassPainters {
  SymbolPainter early = SymbolPainter::kNone;
  SymbolPainter late = SymbolPainter::kNone;
};

// The branches form one chain, so a class gets an early painter, a late painter or none, but never
// both. The first match decides, which makes the order matter if a listed class derives from one
// listed in another branch.
ClassPainters PaintersOfClass(const CBlockObj& b) {
  auto kind = [&b](std::initializer_list<const CRuntimeClass*> classes) {
    for (const CRuntimeClass* c : classes) {
      // IsKindOf also accepts derived classes, so one base class in a list covers its whole
      // family. A new block class that derives from a listed one gets its painter without an entry
      // of its own.
      if (b.IsKindOf(c)) return true;
    }
    return false;
  };
  ClassPainters p;
  // DrawLadderSymbol also has cases for 701 and 704, whose classes are not named here. They reach
  // that painter only by deriving from a class in this list.
  if (kind({RUNTIME_CLASS(CBlockMake), RUNTIME_CLASS(CBlockAContact), RUNTIME_CLASS(CBlockRelayCoil),
            RUNTIME_CLASS(CBlockAOutLAD)})) {
    p.early = SymbolPainter::kLadder;
  } else if (kind({RUNTIME_CLASS(CBlockLogic)})) {
    p.early = SymbolPainter::kLogic;
  } else if (kind({RUNTIME_CLASS(CBlockTime)})) {
    p.early = SymbolPainter::kTimer;
  } else if (kind({RUNTIME_CLASS(CBlockCOUNTER), RUNTIME_CLASS(CBlockHCOUNTER), RUNTIME_CLASS(CBlockTHTRG),
                   RUNTIME_CLASS(CBlockAnalog), RUNTIME_CLASS(CBlockLR), RUNTIME_CLASS(CBlockPR),
                   RUNTIME_CLASS(CBlockSREG), RUNTIME_CLASS(CBlockMR), RUNTIME_CLASS(CBlockMATHERR),
                   RUNTIME_CLASS(CBlockWIFI)})) {
    p.early = SymbolPainter::kSpecial;
  } else if (kind(
                 {RUNTIME_CLASS(CBlockBoolean), RUNTIME_CLASS(CBlockTDT),      RUNTIME_CLASS(CBlockBCD),
                  RUNTIME_CLASS(CBlockBIN),     RUNTIME_CLASS(CBlockROL),      RUNTIME_CLASS(CBlockROR),
                  RUNTIME_CLASS(CBlockSHL),     RUNTIME_CLASS(CBlockSHR),      RUNTIME_CLASS(CBlockUDC),
                  RUNTIME_CLASS(CBlockANDM),    RUNTIME_CLASS(CBlockORM),      RUNTIME_CLASS(CBlockNOTM),
                  RUNTIME_CLASS(CBlockNANDM),   RUNTIME_CLASS(CBlockNORM),     RUNTIME_CLASS(CBlockXORM),
                  RUNTIME_CLASS(CBlockARRMXIV), RUNTIME_CLASS(CBlockACMXIV),   RUNTIME_CLASS(CBlockRAND),
                  RUNTIME_CLASS(CBlockMEM),     RUNTIME_CLASS(CBlockENCODER),  RUNTIME_CLASS(CBlockSMC),
                  RUNTIME_CLASS(CBlockSMCE),    RUNTIME_CLASS(CBlockPTO),      RUNTIME_CLASS(CBlockPTOE),
                  RUNTIME_CLASS(CBlockSEG),     RUNTIME_CLASS(CBlockWORD2BIT), RUNTIME_CLASS(CBlockCRC16)})) {
    p.late = SymbolPainter::kDataFunction;
  } else if (kind({RUNTIME_CLASS(CBlockODD),   RUNTIME_CLASS(CBlockEVEN), RUNTIME_CLASS(CBlockMOD),
                   RUNTIME_CLASS(CBlockREM),   RUNTIME_CLASS(CBlockLOG),  RUNTIME_CLASS(CBlockSQRT),
                   RUNTIME_CLASS(CBlockABS),   RUNTIME_CLASS(CBlockGCD),  RUNTIME_CLASS(CBlockLCM),
                   RUNTIME_CLASS(CBlockPOW2),  RUNTIME_CLASS(CBlockEXP),  RUNTIME_CLASS(CBlockFIX),
                   RUNTIME_CLASS(CBlockROUND), RUNTIME_CLASS(CBlockSIN),  RUNTIME_CLASS(CBlockCOS),
                   RUNTIME_CLASS(CBlockTAN),   RUNTIME_CLASS(CBlockCOT),  RUNTIME_CLASS(CBlockSEC),
                   RUNTIME_CLASS(CBlockCSC),   RUNTIME_CLASS(CBlockQUAD)})) {
    p.late = SymbolPainter::kMath;
  } else if (kind({RUNTIME_CLASS(CBlockDataLog)})) {
    p.late = SymbolPainter::kDataLog;
  }
  return p;
}

// PaintersOfClass once per class and thread (every block drawn asks, and the
// class tests are many). Past the slots the answer is worked out each time.
ClassPainters CachedPaintersOfClass(const CBlockObj& b) {
  // The cache is kept per thread, so it needs no lock. It is keyed by class, so PaintersOfClass
  // must look at nothing but the class: if it read the type code, the first block of a class would
  // decide for all the others.
  thread_local CPerClassCache<ClassPainters> painters;
  return painters.Get(b, [&b] { return PaintersOfClass(b); });
}

}  // namespace

// Operands are recognised by their code alone, before any class test. After that an early painter
// wins, then code 810, and last the late painter, which may be kNone for a plain block.
SymbolPainter GetSymbolPainter(const CBlockObj& b) {
  if (InRange(b.m_nType, 600, 611)) return SymbolPainter::kOperand;
  const ClassPainters p = CachedPaintersOfClass(b);
  if (p.early != SymbolPainter::kNone) return p.early;
  // The message-text block (810) has its class with the message texts; it is
  // recognised by its type code until then.
  if (b.m_nType == 810) return SymbolPainter::kSpecial;
  return p.late;
}

void CBlockObj::DrawBlockSymbol(CDC* dc, const CZaradDoc* doc) const {
  // The painter is mostly chosen by class, while the painters index their tables by m_nType. That
  // is why those with a table or a case list check the code range again and draw nothing when the
  // two disagree.
  switch (GetSymbolPainter(*this)) {
    case SymbolPainter::kOperand:
      DrawOperandLabel(dc);
      break;
    case SymbolPainter::kLadder:
      DrawLadderSymbol(dc);
      break;
    case SymbolPainter::kLogic:
      DrawLogicSymbol(dc);
      break;
    case SymbolPainter::kTimer:
      DrawTimerSymbol(dc);
      break;
    case SymbolPainter::kSpecial:
      DrawSpecialSymbol(dc);
      break;
    case SymbolPainter::kDataFunction:
      // The data, math and data-log painters need the document because they leave the body blank
      // unless IsNewerSeriesFor accepts it.
      DrawDataFunctionSymbol(dc, doc);
      break;
    case SymbolPainter::kMath:
      DrawMathSymbol(dc, doc);
      break;
    case SymbolPainter::kDataLog:
      DrawDataLogSymbol(dc, doc);
      break;
    case SymbolPainter::kNone:
      break;
  }
}

void CBlockObj::DrawOperandLabel(CDC* dc) const {
  if (!InRange(m_nType, 600, 611)) return;
  const CString text(kOperandTexts[static_cast<size_t>(m_nType - 600)]);
  // No font is selected here, unlike in the other painters, so the letter is measured and drawn in
  // whatever font the caller has set. Measuring and drawing must use the same one for the text to
  // sit in the middle.
  const CSize ext = dc->GetTextExtent(text);
  dc->TextOut(m_ptPos.x + (m_nWidth - ext.cx) / 2, m_ptPos.y + (m_nHeight - ext.cy) / 2, text);
}

void CBlockObj::DrawLogicSymbol(CDC* dc) const {
  if (!InRange(m_nType, 300, 307)) return;
  CPainterScope scope(dc, MakeSymbolFont(12, 8, false));
  const int left = m_ptPos.x;
  const int top = m_ptPos.y;
  const int w = m_nWidth;
  const int H = m_nHeight;
  const CString text(kLogicTexts[static_cast<size_t>(m_nType - 300)]);
  const CSize ext = dc->GetTextExtent(text);
  const int cx = ext.cx;
  const int cy = ext.cy;
  // Edge gates show an arrow and the text side by side, each given one text width. With w = 25 and
  // cx = 8 the pair starts at dx = (25 - 16) / 2 = 4, the arrow takes 4 to 12 and the text begins
  // at 12.
  if (m_nType == 301 || m_nType == 303) {
    const int dx = (w - 2 * cx) / 2;
    const int ty = top + (H - cy) / 2;
    // The falling-edge arrow moves two pixels left, away from the text. With the numbers above the
    // stem stands at 4 + 5 = 9 for code 301 and at 7 for code 303.
    const int shift = m_nType == 303 ? 2 : 0;
    const int ax = left + dx + 2 * cx / 3 - shift;
    const int headY = ty + cy / 3;
    // The two head lines end at a third of the text height for both codes. A tip at ty lies above
    // them and makes the arrow point up; a tip at two thirds lies below them and makes it point
    // down.
    const int tipY = m_nType == 301 ? ty : ty + 2 * cy / 3;
    Line(dc, ax, ty, ax, ty + 2 * cy / 3);
    Line(dc, ax, tipY, left + dx + cx / 3 - shift, headY);
    Line(dc, ax, tipY, left + dx + cx - shift, headY);
    dc->TextOut(left + dx + cx, ty, text);
    // The negation bar spans the arrow and the text together, so its length is twice the text
    // width.
    if (m_nType == 303) Line(dc, left + dx, ty, left + dx + 2 * cx, ty);
    return;
  }
  const int tx = left + (w - cx) / 2;
  const int ty = top + (H - cy) / 2;
  dc->TextOut(tx, ty, text);
  // The text is \">1\", so a line under its left half runs below the first character and turns it
  // into a greater-or-equal sign.
  if (m_nType == 304 || m_nType == 305) Line(dc, tx, ty + cy, tx + cx / 2, ty + cy);
  // The bar for a negated gate lies one pixel above the text. Code 305 gets both lines, while 300
  // and 306 get neither.
  if (m_nType == 302 || m_nType == 305 || m_nType == 307) Line(dc, tx, ty - 1, tx + cx, ty - 1);
}

void CBlockObj::DrawLadderSymbol(CDC* dc) const {
  if (!InRange(m_nType, 700, 705)) return;
  CPainterScope scope(dc, MakeSymbolFont(12, 6, false, false));
  const int x = m_ptPos.x;
  const int y = m_ptPos.y;
  const int r = x + m_nWidth;
  const int b = y + m_nHeight;
  const int H = m_nHeight;
  const CPen widePen(PS_SOLID, 2, kDrawBlack);
  const CPen thinPen(PS_SOLID, 1, kDrawBlack);
  CBrush fill(kBodyFill);
  switch (m_nType) {
    case 700:
    case 701:
    case 702:
      // The contact is laid out in fixed pixels: a lead to the first bar at x + 8, a gap of 8, and
      // a second bar at x + 16. The height y + 18 is the middle of a body 36 high, and the right
      // lead ends at x + 26, one pixel past a body 25 wide.
      Line(dc, x, y + 18, x + 8, y + 18);
      // Only the right lead of code 702 is thick. The thin pen comes back straight after it, so
      // the two bars look the same for all three contacts.
      if (m_nType == 702) dc->SelectObject(&widePen);
      Line(dc, x + 16, y + 18, x + 26, y + 18);
      dc->SelectObject(&thinPen);
      Line(dc, x + 8, y, x + 8, b);
      Line(dc, x + 16, y, x + 16, b);
      // The slash crosses the gap between the bars from top right to bottom left, staying two
      // pixels clear of each bar.
      if (m_nType == 701) Line(dc, x + 14, y, x + 10, b);
      if (m_nType == 702) {
        const CBrush old = dc->SelectObject(&fill);
        dc->Ellipse(x + 18, y + 2, r, y + 8);
        dc->SelectObject(&old);
      }
      break;
    case 703:
    case 704: {
      Line(dc, x, y + 18, x + 5, y + 18);
      // The coil is a pair of large round brackets written as text, so this font must be selected
      // before the two TextOut calls.
      const CFont paren = MakeSymbolFont(32, 8, true);
      dc->SelectObject(&paren);
      dc->TextOut(x + 3, y, CString(u"("));
      dc->TextOut(r - 7, y, CString(u")"));
      // With a body of 25 by 36 the slash runs from (x + 15, y + 7) down to (x + 10, y + 29),
      // between the brackets.
      if (m_nType == 704) Line(dc, r - 10, y + H / 5, x + 10, b - H / 5);
      break;
    }
    case 705: {
      dc->SelectObject(&widePen);
      Line(dc, x - 1, y + 18, x + 8, y + 18);
      dc->SelectObject(&thinPen);
      const CBrush old = dc->SelectObject(&fill);
      dc->Ellipse(x + 18, y + 2, r, y + 8);
      dc->SelectObject(&old);
      const CFont paren = MakeSymbolFont(24, 8, true);
      dc->SelectObject(&paren);
      // At a height of 36 the offset is 6, which leaves equal room above and below brackets 24
      // high. They are smaller than the brackets of 703 and 704, and this body also carries the
      // small ellipse in its top right corner.
      dc->TextOut(x + 6, y + H / 6, CString(u"("));
      dc->TextOut(r - 6, y + H / 6, CString(u")"));
      break;
    }
    default:
      break;
  }
}

// Each timer has a pictogram in the upper part of the body and a mnemonic near the bottom. The
// font is settled first, because its width and height enter the coordinates that follow.
void CBlockObj::DrawTimerSymbol(CDC* dc) const {
  if (!InRange(m_nType, 400, 413)) return;
  CPainterScope scope(dc, MakeSymbolFont(12, 7, true));
  const int left = m_ptPos.x;
  const int top = m_ptPos.y;
  const int w = m_nWidth;
  const int H = m_nHeight;
  const int r = left + w;
  const int b = top + H;
  const CString text(kTimerTexts[static_cast<size_t>(m_nType - 400)]);
  const int n = text.GetLength();

  // Codes 407 and 410 to 413 keep this font. The others replace it, mostly with a narrower one so
  // that a longer mnemonic fits the body.
  CFont font = MakeSymbolFont(12, 7, true);  // the base font
  switch (m_nType) {
    case 400:
      font = MakeSymbolFont(10, 5, true);
      break;
    case 401:
    case 402:
      font = MakeSymbolFont(10, 3, false);
      break;
    case 403:
      font = MakeSymbolFont(9, 3, true);
      break;
    case 404:
      font = MakeSymbolFont(12, 6, true);
      break;
    case 405:
      font = MakeSymbolFont(10, 4, true);
      break;
    case 406:
    case 408:
    case 409:
      font = MakeSymbolFont(10, 4, false, false);
      break;
    default:
      break;
  }
  dc->SelectObject(&font);
  // The created width and height, not measured ones.
  const int f = font.GetLogFont().lfWidth;
  // Text widths are taken as the character count n times f, so the layout stays the same whatever
  // the real glyphs measure. Four characters at f = 5 count as 20 pixels.
  const int h = font.GetLogFont().lfHeight;
  // This is the stem of the edge arrow used by codes 400 to 403. With w = 25 and f = 5 the
  // quotient 5 * f / 2 is 12, so the stem stands at left + 6.
  const int xa = left + (w - 5 * f / 2) / 2;

  switch (m_nType) {
    case 400: {
      // With H = 36 the tip lies 33 above the bottom and the stem starts 22 above it. The head
      // lines fall back below the tip, so the arrow points up.
      const int tip = b - 15 * H / 16;
      Line(dc, xa, b - 5 * H / 8, xa, tip);
      Line(dc, xa, tip, xa - 3, tip + 4);
      Line(dc, xa, tip, xa + 3, tip + 4);
      const int xs = left + (w - 7 * f / 2) / 2;
      const int s = 5 * w / 12;
      // The step goes from low to high: with w = 25 and H = 36 it runs 10 pixels at b - 15, rises
      // to b - 23 and runs another 10.
      Poly(dc, {{xs, b - 3 * H / 8 - 2},
                {xs + s, b - 3 * H / 8 - 2},
                {xs + s, b - 5 * H / 8 - 1},
                {xs + 2 * s, b - 5 * H / 8 - 1}});
      dc->TextOut(left + (w - n * f) / 2 - 2, b - H / 4 - h / 4, text);
      break;
    }
    case 401: {
      // This arrow is the reverse of the one for 400: the stem starts near the top and the head
      // lines lie above the tip, so it points down. The step below it falls from high to low in
      // the same way.
      const int tip = b - 3 * H / 4;
      Line(dc, xa, b - 15 * H / 16, xa, tip);
      Line(dc, xa, tip, xa - 3, tip - 4);
      Line(dc, xa, tip, xa + 3, tip - 4);
      const int xs = left + (w - 7 * f / 2) / 2;
      const int s = 5 * w / 12;
      Poly(dc, {{xs, b - 5 * H / 8 - 1},
                {xs + s, b - 5 * H / 8 - 1},
                {xs + s, b - 3 * H / 8 - 2},
                {xs + 2 * s, b - 3 * H / 8 - 2}});
      dc->TextOut(left + (w - n * f) / 2, b - H / 4 - h / 4, text);
      break;
    }
    case 402: {
      const int upper = b - 15 * H / 16;
      const int lower = b - 5 * H / 8;
      Line(dc, xa, lower, xa, upper);
      Line(dc, xa, upper, xa - 3, upper + 4);
      Line(dc, xa, upper, xa + 3, upper + 4);
      // A second head at the lower end makes the arrow point both ways, for a block that shows
      // both edges.
      Line(dc, xa, lower, xa - 3, lower - 4);
      Line(dc, xa, lower, xa + 3, lower - 4);
      const int xs = left + (w - 4 * f) / 2;
      const int yLow = b - 3 * H / 8 - 2;
      const int yHigh = b - 5 * H / 8 - 1;
      Poly(dc, {{xs, yLow}, {xs + w / 2, yLow}, {xs + w / 2, yHigh}});
      // This second step shares the low line with the first but rises earlier, at w / 4 where the
      // first rises at w / 2. With w = 25 that is 6 and 12 pixels from xs.
      Poly(dc, {{xs + w / 4, yLow}, {xs + w / 4, yHigh}, {xs + w / 4 + w / 2, yHigh}});
      dc->TextOut(left + (w - n * f) / 2, b - H / 4 - h / 4, text);
      break;
    }
    case 403: {
      const int tip = b - 7 * H / 8;
      Line(dc, xa, b - 5 * H / 8, xa, tip);
      Line(dc, xa, tip, xa - 3, tip + 6);
      Line(dc, xa, tip, xa + 3, tip + 6);
      const int yLow = b - 3 * H / 8 - 2;
      const int yHigh = b - 5 * H / 8 - 1;
      const int end = left + 7 * w / 8;
      Poly(dc, {{xa, yLow}, {left + w / 2, yLow}, {left + w / 2, yHigh}, {end, yHigh}});
      // The high level ends in an arrowhead pointing right. Since yHigh already includes the extra
      // pixel, -4 and +2 put the two head lines exactly three pixels above and below it.
      Line(dc, end, yHigh, end - 6, b - 5 * H / 8 - 4);
      Line(dc, end, yHigh, end - 6, b - 5 * H / 8 + 2);
      dc->TextOut(left + (w - n * f) / 2 - 2, b - H / 4 - h / 4, text);
      break;
    }
    case 404:
      Poly(dc, {{left + w / 10, top + 3 * H / 10},
                {left + w / 4, top + 3 * H / 10},
                {left + w / 4, top + H / 10},
                {r - w / 3, top + H / 10},
                {r - w / 3, top + 3 * H / 10},
                {r - w / 10, top + 3 * H / 10}});
      // Both traces rise at w / 4, but this one falls sooner. With w = 25 the upper pulse lasts
      // from 6 to 17 and the lower from 6 to 10. Its base line stays one pixel above the text,
      // which starts at b - h.
      Poly(dc, {{left + w / 10, b - h - 1},
                {left + w / 4, b - h - 1},
                {left + w / 4, top + 2 * H / 5},
                {left + w / 4 + w / 6, top + 2 * H / 5},
                {left + w / 4 + w / 6, b - h - 1},
                {r - w / 3, b - h - 1}});
      dc->TextOut(left + (w - n * f) / 2, b - h, text);
      break;
    case 405:
      Poly(dc, {{left + w / 10, top + 2 * H / 5 - 2},
                {left + w / 4, top + 2 * H / 5 - 2},
                {left + w / 4, top + H / 5 - 2},
                {r - w / 3, top + H / 5 - 2},
                {r - w / 3, top + 2 * H / 5 - 2},
                {r - w / 10, top + 2 * H / 5 - 2}});
      // These two lines run down from the top of the rising edge to both sides and turn that edge
      // into an upward arrow.
      Line(dc, left + w / 4, top + H / 5 - 2, left + w / 4 - w / 6, top + H / 3 - 2);
      Line(dc, left + w / 4, top + H / 5 - 2, left + w / 4 + w / 6, top + H / 3 - 2);
      // Here the lower pulse outlasts the upper one: with w = 25 it stays high from 6 to 19, while
      // the upper one falls at 17.
      Poly(dc, {{left + w / 10, top + 2 * H / 3 - 2},
                {left + w / 4, top + 2 * H / 3 - 2},
                {left + w / 4, top + H / 2 - 2},
                {r - w / 4, top + H / 2 - 2},
                {r - w / 4, top + 2 * H / 3 - 2},
                {r - w / 10, top + 2 * H / 3 - 2}});
      dc->TextOut(left + (w - n * f) / 2 - 2, b - H / 4 - h / 4, text);
      break;
    case 406:
    case 407: {
      const int xs = left + (w - 5 * f / 2) / 2;
      const int yi = b - 5 * H / 6;
      // Both codes start with an arrow across the top. Its head sits at w / 2 while the line runs
      // on to 5 * w / 8, so with w = 25 the shaft continues three pixels past the tip.
      Line(dc, xs, yi, xs + 5 * w / 8, yi);
      Line(dc, xs + w / 2, yi, xs + w / 2 - 5, yi - 3);
      Line(dc, xs + w / 2, yi, xs + w / 2 - 5, yi + 3);
      if (m_nType == 406) {
        // The width is divided into twentieths, with four pulses two twentieths wide. With w = 25
        // the trace runs from 1 to 23 and the pulses fill 3 to 6, 8 to 11, 13 to 16 and 18 to 21.
        PulseLine(dc, left + w / 20, left + 19 * w / 20, b - h - 2, b - 2 * h,
                  {{left + 3 * w / 20, left + 5 * w / 20},
                   {left + 7 * w / 20, left + 9 * w / 20},
                   {left + 11 * w / 20, left + 13 * w / 20},
                   {left + 15 * w / 20, left + 17 * w / 20}});
        dc->TextOut(left + (w - n * f) / 2, b - h, text);
      } else {
        const int yo = b - 7 * H / 16;
        // Code 407 shows a single pulse instead of a train. It is f wide and H / 4 high, with a
        // run of f on either side.
        Poly(dc, {{xs, yo},
                  {xs + f, yo},
                  {xs + f, yo - H / 4},
                  {xs + 2 * f, yo - H / 4},
                  {xs + 2 * f, yo},
                  {xs + 3 * f, yo}});
        dc->TextOut(left + (w - n * f) / 2, b - h / 4 - H / 4, text);
      }
      break;
    }
    case 408:
    case 409:
      dc->TextOut(left + (w - n * f) / 2, top + (H - h) / 2, text);
      break;
    case 410:
    case 411: {
      const int cl = left + (w - H / 2) / 2;
      // The right edge subtracts the same truncated margin as the left, so the circle stays
      // centred. With w = 25 and H = 36 both margins are 3, which makes it 19 wide and each hand 9
      // long.
      const int cr = left + w - (w - H / 2) / 2;
      const int cb = top + H / 2 + 2;
      const int hand = (cr - cl) / 2;
      ClockFace(dc, cl, top + 2, cr, cb, CPoint((cl + cr) / 2, (top + cb + 2) / 2), hand, hand);
      dc->TextOut(left + (w - n * f) / 2, b - h, text);
      break;
    }
    case 412:
    case 413: {
      // A small sign on the left tells the two codes apart, a star for 412 and a pulse for 413,
      // next to the same clock. The offsets are fixed pixels meant for a body 25 wide and do not
      // follow m_nWidth.
      if (m_nType == 412) {
        const CFont star = MakeSymbolFont(20, 12, true);
        dc->SelectObject(&star);
        dc->TextOut(left + 1, top + 4, CString(u"*"));
        // The text font has to come back here, because the mnemonic below is measured and drawn in
        // whatever font is selected.
        dc->SelectObject(&font);
      } else {
        Poly(dc, {{left + 2, top + 14},
                  {left + 5, top + 14},
                  {left + 5, top + 5},
                  {left + 8, top + 5},
                  {left + 8, top + 14},
                  {left + 11, top + 14}});
      }
      CBrush face(kClockFaceFill);
      const CBrush old = dc->SelectObject(&face);
      dc->Ellipse(left + 11, top + 4, left + 24, top + 17);
      dc->SelectObject(&old);
      Line(dc, left + 17, top + 10, left + 17, top + 4);
      Line(dc, left + 17, top + 10, left + 23, top + 10);
      // This text is centred by its measured width, not by n * f as in most of the other cases.
      const int cx = dc->GetTextExtent(text).cx;
      dc->TextOut(left + 1 + (25 - cx) / 2, b - h / 2 - 9, text);
      break;
    }
    default:
      break;
  }
}

void CBlockObj::DrawSpecialSymbol(CDC* dc) const {
  if (!InRange(m_nType, 800, 827)) return;
  const CFont base = MakeSymbolFont(12, 6, false, false);
  CPainterScope scope(dc, base);
  const int x = m_ptPos.x;
  const int y = m_ptPos.y;
  const int w = m_nWidth;
  const int H = m_nHeight;
  const int r = x + w;
  const int b = y + H;
  CFont font = base;
  // The copy in font and the selected font change together. The lambdas f and h read the copy at
  // each call, so a case must call useFont before it works out any coordinate from them.
  auto useFont = [&](const CFont& next) {
    font = next;
    dc->SelectObject(&font);
  };
  auto f = [&font] { return static_cast<int>(font.GetLogFont().lfWidth); };
  auto h = [&font] { return static_cast<int>(font.GetLogFont().lfHeight); };
  auto centred = [&](const CString& text) {
    dc->TextOut(x + (w - text.GetLength() * f()) / 2, y + (H - h()) / 2, text);
  };
  // An arrow pointing right from (x1, ym) to (x2, ym) with its head lines back to xh, dy above and below.
  auto arrowRight = [dc](int x1, int x2, int ym, int xh, int dy) {
    Line(dc, x1, ym, x2, ym);
    Line(dc, x2, ym, xh, ym - dy);
    Line(dc, x2, ym, xh, ym + dy);
  };
  // The output pulse under the trigger pictograms: low from w/10, high from `rise` to 7w/10, low to 9w/10.
  auto outputPulse = [&](int rise) {
    // The argument rise is an absolute x, not an offset, and must lie left of x + 7 * w / 10. With
    // w = 25 and H = 36 the trace starts at x + 2, goes from b - 9 up to b - 18, falls at x + 17
    // and ends at x + 22.
    Poly(dc, {{x + w / 10, b - H / 4},
              {rise, b - H / 4},
              {rise, b - H / 2},
              {x + 7 * w / 10, b - H / 2},
              {x + 7 * w / 10, b - H / 4},
              {x + 9 * w / 10, b - H / 4}});
  };
  // This is null for many of the codes below and is used only by the group that centres a plain
  // text. A code added to that group first needs a text in GetBlockSymbolText.
  const char16_t* own = GetBlockSymbolText(m_nType);

  switch (m_nType) {
    case 800: {
      const int xa = x + (w - 5 * f() / 2) / 2;
      // With h = 12 the arrow reaches from b - 24 up to b - 36, which is the top edge of a body 36
      // high. The text below takes the last 12 pixels.
      const int tip = b - 3 * h();
      Line(dc, xa, b - 2 * h(), xa, tip);
      Line(dc, xa, tip, xa - 3, tip + 6);
      Line(dc, xa, tip, xa + 3, tip + 6);
      const CString text(u"U/D");
      dc->TextOut(x + (w - text.GetLength() * f()) / 2, b - h(), text);
      break;
    }
    case 801:
    case 808:
    case 809:
    case 810:
    case 812:
    case 813:
    case 814:
      centred(CString(own));
      break;
    case 802: {
      // The heights build on each other: with H = 36 the curve starts 22 above the bottom, peaks
      // at 29 and dips to 26 between its two peaks, leaving the space below for the output pulse.
      const int y1 = b - 3 * H / 5 - 1;
      const int y2 = y1 - H / 5;
      const int y3 = y2 + H / 10;
      Poly(dc, {{x + w / 10, y1},
                {x + 4 * w / 10, y2},
                {x + 5 * w / 10, y3},
                {x + 6 * w / 10, y2},
                {x + 9 * w / 10, y1}});
      outputPulse(x + 3 * w / 10);
      break;
    }
    case 803:
      // The first point is repeated at the end because a polyline does not close itself. With w =
      // 25 the triangle spans x + 2 to x + 10 with its apex at x + 6.
      Poly(dc, {{x + w / 10, b - 9 * H / 16},
                {x + 4 * w / 10, b - 9 * H / 16},
                {x + w / 4, b - 3 * H / 4},
                {x + w / 10, b - 9 * H / 16}});
      dc->TextOut(x + w / 2, b - 15 * H / 16, CString(u"A"));
      // The pulse rises at w / 2 here, later than the 3 * w / 10 used for codes 802 and 804.
      outputPulse(x + w / 2);
      break;
    case 804:
      Line(dc, x + 3 * w / 10, b - 3 * H / 5 - 1, x + 6 * w / 10, b - 3 * H / 5 - 3 * H / 10 - 1);
      dc->TextOut(x + 6 * w / 10 + 2, b - 15 * H / 16, CString(u"A"));
      outputPulse(x + 3 * w / 10);
      break;
    case 805: {
      const int x0 = x + (w - 2 * f()) / 2;
      dc->TextOut(x0 - f() / 2, y + (H - h()) / 2, CString(u"A"));
      arrowRight(x0 + f(), x0 + 5 * f() / 2, y + H / 2, x0 + 3 * f() / 2, h() / 3);
      break;
    }
    case 806: {
      dc->MoveTo(x + 3, y + H / 3);
      // The direction must be set before each arc: clockwise from left to right passes over the
      // top, counterclockwise passes below, and together they form one wave. The second setting
      // also leaves the context at the GDI default.
      dc->SetArcDirection(AD_CLOCKWISE);
      dc->ArcTo(x + 3, y + H / 6, x + w / 2, y + H / 2, x + 3, y + H / 3 + 2, x + w / 2, y + H / 3);
      dc->SetArcDirection(AD_COUNTERCLOCKWISE);
      dc->ArcTo(x + w / 2, y + H / 6, r - 3, y + H / 2, x + w / 2, y + H / 3, r - 3, y + H / 3 - 3);
      PulseLine(dc, x + w / 20, x + 19 * w / 20, b - H / 5, b - 2 * H / 5,
                {{x + 3 * w / 20, x + 5 * w / 20}, {x + 15 * w / 20, x + 17 * w / 20}});
      break;
    }
    case 807:
      Poly(dc, {{x + 4 * w / 14, b - 5 * H / 8},
                {x + 10 * w / 14, b - 5 * H / 8},
                {x + 7 * w / 14, b - 7 * H / 8},
                {x + 4 * w / 14, b - 5 * H / 8}});
      Poly(dc, {{x + w / 14, b - H / 4},
                {x + 3 * w / 14, b - H / 4},
                {x + 3 * w / 14, b - 2 * (H / 4)},
                {x + 11 * w / 14, b - 2 * (H / 4)},
                {x + 11 * w / 14, b - H / 4},
                {x + 13 * w / 14, b - H / 4}});
      break;
    case 815:
      // The larger font also moves the arrow, since its x values contain f(). With f = 7 it runs
      // from x + 15 to x + 22 and its head lines reach back to x + 18.
      useFont(MakeSymbolFont(12, 7, false, false));
      dc->TextOut(x + 6, y, CString(u"+="));
      dc->TextOut(x + 6, b - h() / 2 - 18, CString(u"A"));
      arrowRight(x + f() + 8, x + f() + 15, b - 18, x + f() + 11, 4);
      break;
    case 816:
      // Four short lines, then two, then one suggest many inputs narrowing to a single output.
      // This case keeps the base font, so the arrow below is placed with the base width.
      for (int k = 6; k <= 12; k += 2) Line(dc, x + 7, y + k, x + 12, y + k);
      Line(dc, x + 14, y + 7, x + 18, y + 7);
      Line(dc, x + 14, y + 11, x + 18, y + 11);
      Line(dc, x + 19, y + 9, x + 24, y + 9);
      dc->TextOut(x + 6, b - h() / 2 - 18, CString(u"A"));
      arrowRight(x + f() + 8, x + f() + 18, b - 18, x + f() + 14, 4);
      break;
    case 817:
    case 818:
      useFont(MakeSymbolFont(12, 7, false, false));
      // Only the curve differs between the two codes; the letter and the arrow below are shared.
      // The 817 curve drops back to its starting level, while the 818 curve settles between that
      // level and its peak.
      if (m_nType == 817) {
        Poly(dc, {{x + 3, b - 25}, {x + 7, b - 30}, {x + 10, b - 30}, {x + 10, b - 25}, {x + 20, b - 25}});
      } else {
        Poly(dc, {{x + 3, b - 25}, {x + 7, b - 30}, {x + 10, b - 27}, {x + 18, b - 27}});
      }
      dc->TextOut(x + 3, b - h() / 2 - 18, CString(u"A"));
      arrowRight(x + f() + 5, x + f() + 15, b - 18, x + f() + 11, 4);
      break;
    case 819:
      useFont(MakeSymbolFont(12, 7, false, true));
      dc->TextOut(x + 6, b - h() / 2 - 24, CString(u"~"));
      arrowRight(x + f() + 9, x + f() + 16, b - 22, x + f() + 12, 4);
      // The two pulses mirror each other, lying 6 to 9 pixels in from the left edge and from the
      // right edge. A wider body therefore only lengthens the low part between them.
      Poly(dc, {{x + 3, b - 7},
                {x + 6, b - 7},
                {x + 6, b - 14},
                {x + 9, b - 14},
                {x + 9, b - 7},
                {r - 9, b - 7},
                {r - 9, b - 14},
                {r - 6, b - 14},
                {r - 6, b - 7},
                {r - 3, b - 7}});
      break;
    case 820:
      useFont(MakeSymbolFont(12, 7, false, false));
      Poly(dc, {{x + 6, b - 25}, {x + 6, b - 28}, {x + 9, b - 31}});
      Line(dc, x + 10, b - 31, x + 16, b - 31);
      dc->TextOut(x + 6, b - h() / 2 - 18, CString(u"Ax"));
      break;
    case 821:
      useFont(MakeSymbolFont(12, 7, false, false));
      // Two underscore characters at different heights serve as level marks above the text, five
      // pixels apart. Code 822 below uses a single drawn line instead.
      dc->TextOut(x + 8, b - 40, CString(u"_"));
      dc->TextOut(x + 15, b - 35, CString(u"_"));
      dc->TextOut(x + 6, b - h() / 2 - 18, CString(u"Ax"));
      break;
    case 822:
      useFont(MakeSymbolFont(12, 7, false, false));
      Line(dc, x + 8, b - 26, x + 21, b - 26);
      dc->TextOut(x + 6, b - h() / 2 - 18, CString(u"Ax"));
      break;
    case 823:
      useFont(MakeSymbolFont(12, 7, false, false));
      dc->TextOut(x + 3, y, CString(u"+="));
      dc->TextOut(x + 3, b - h() / 2 - 18, CString(u"E"));
      arrowRight(x + f() + 5, x + f() + 15, b - 18, x + f() + 11, 4);
      break;
    case 824:
    case 825:
    case 826:
    case 827: {
      const int xv = x + 2 * w / 5;
      const int yh = b - h() / 2 - 19;
      const CPen dotted(PS_DOT, 1, kDrawBlack);
      // The pen returned here is the one in use before the dotted pen. The later switch to the dot
      // pen ignores its result, so selecting this one again undoes both changes.
      const CPen previous = dc->SelectObject(&dotted);
      Line(dc, xv, b - h() / 2 - 23, xv, yh);
      Line(dc, x + 3, yh, x + 23, yh);
      const CPen dotPen(PS_SOLID, 4, kDrawBlack);
      dc->SelectObject(&dotPen);
      // The line starts and ends at the same point, so the pen of width 4 leaves a dot where the
      // two dotted lines meet.
      Line(dc, xv, yh, xv, yh);
      dc->SelectObject(&previous);
      static constexpr std::array<const char16_t*, 4> kWifiTexts = {u"I", u"Q", u"AI", u"AQ"};
      dc->TextOut(xv - f() / 2 + 1, b - h() / 2 - 15,
                  CString(kWifiTexts[static_cast<size_t>(m_nType - 824)]));
      break;
    }
    default:
      break;
  }
}

void CBlockObj::DrawDataFunctionSymbol(CDC* dc, const CZaradDoc* doc) const {
  // The range test protects the table lookup, and the series test leaves the body without a symbol
  // for documents that IsNewerSeriesFor rejects.
  if (!InRange(m_nType, 830, 856) || !IsNewerSeriesFor(doc)) return;
  const CFont base = MakeSymbolFont(12, 8, false, true);
  CPainterScope scope(dc, base);
  const int x = m_ptPos.x;
  const int y = m_ptPos.y;
  const CString text(kDataTexts[static_cast<size_t>(m_nType - 830)]);
  auto inFont = [dc](const CFont& font) { dc->SelectObject(&font); };

  if (m_nType == 830) {
    // The small font is selected before q is worked out, because q comes from the measured text
    // width and the whole gate picture hangs on it. An extent of 15 gives q = x + 5.
    inFont(MakeSymbolFont(9, 3, true));
    const int q = x + (25 - dc->GetTextExtent(text).cx) / 2;
    for (int k : {7, 10, 13, 16}) Line(dc, q, y + k, q + 5, y + k);
    Poly(dc, {{q + 5, y + 5}, {q + 5, y + 19}, {q + 15, y + 13}, {q + 5, y + 5}});
    Line(dc, q + 15, y + 13, q + 20, y + 13);
    dc->TextOut(q, y + 24, text);
  } else if (InRange(m_nType, 838, 843)) {
    const CSize ext = dc->GetTextExtent(text);
    const int g = x + (25 - ext.cx) / 2;
    dc->TextOut(x + 1 + (25 - ext.cx) / 2, y + 9, text);
    // The bars that negate 840 and 841 are one pixel longer than the one for 842. All start at g,
    // one pixel left of the text.
    if (m_nType == 840 || m_nType == 841) Line(dc, g, y + 8, g + ext.cx + 1, y + 8);
    if (m_nType == 842) Line(dc, g, y + 8, g + ext.cx, y + 8);
    // As in DrawLogicSymbol, a line under the first half of \">1\" makes it a greater-or-equal
    // sign. Code 842 gets this line and the negation bar.
    if (m_nType == 839 || m_nType == 842) Line(dc, g, y + ext.cy + 7, g + ext.cx / 2, y + ext.cy + 7);
    // The gate text was measured and drawn in the base font. The switch has to come before
    // ColumnX, which measures the word in the selected font.
    inFont(MakeSymbolFont(10, 4, true, true, FW_HEAVY));
    const CString mask(u"MASK");
    dc->TextOut(ColumnX(dc, x + 1, 25, mask), y + 24, mask);
  } else if (InRange(m_nType, 831, 837) || InRange(m_nType, 844, 846)) {
    inFont(MakeSymbolFont(12, 5, true));
    dc->TextOut(ColumnX(dc, x + 1, 25, text), y + 12, text);
  } else {
    // What remains here is 847 to 856. The four-letter texts of 850 and 852 take a narrower font
    // than the three-letter ones.
    if (m_nType == 847) {
      inFont(MakeSymbolFont(10, 5, true));
    } else if (m_nType == 850 || m_nType == 852) {
      inFont(MakeSymbolFont(11, 4, true));
    } else {
      inFont(MakeSymbolFont(12, 5, true));
    }
    // This column starts at x and is 26 wide, where the group above uses 25 from x + 1. An extent
    // of 14 lands on x + 6 either way, but an extent of 15 gives x + 5 here and x + 6 there.
    dc->TextOut(ColumnX(dc, x, 26, text), y + 12, text);
  }
}

void CBlockObj::DrawMathSymbol(CDC* dc, const CZaradDoc* doc) const {
  // The code is checked before it indexes kMathTexts, because this painter was picked by class and
  // not by code.
  if (!InRange(m_nType, 860, 879) || !IsNewerSeriesFor(doc)) return;
  CPainterScope scope(dc, MakeSymbolFont(12, 5, false, true));
  const CString text(kMathTexts[static_cast<size_t>(m_nType - 860)]);
  dc->TextOut(ColumnX(dc, m_ptPos.x + 1, 25, text), m_ptPos.y + 12, text);
}

void CBlockObj::DrawDataLogSymbol(CDC* dc, const CZaradDoc* doc) const {
  // No range test is needed, since the text is fixed and no table is indexed. GetBlockSymbolText
  // returns the same letter for 911, so the two have to be changed together.
  if (!IsNewerSeriesFor(doc)) return;
  CPainterScope scope(dc, MakeSymbolFont(12, 5, false, true));
  const CString text(u"L");
  dc->TextOut(ColumnX(dc, m_ptPos.x + 1, 25, text), m_ptPos.y + 12, text);
}
