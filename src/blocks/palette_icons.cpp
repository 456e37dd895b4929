/*
 * Paints the palette icons of the blocks, laid out for a box 25 pixels wide and 36 high. Apart
 * from the Boolean function and the data log, which draw themselves, each PaintIcon function
 * passes a type code or a label to the helper of its group. The helpers measure the text in the
 * device context, place it, and add strokes or a line picture. The result is the height of the
 * label, or 0 for ladder elements and special functions. A font selected here is put back before
 * the function returns, so callers keep the item font.
 */
#include "blocks/palette_icons.h"

#include <algorithm>
#include <cstdlib>

#include "blocks/pictograms.h"
#include "model/block_codes.h"

namespace {

// Width of a text in a font (the item font when null).
CSize Extent(CDC* dc, const CString& text, const CFont* font) {
  // A null font means the one now selected in the device context, so the caller must have the item
  // font selected.
  if (!font) return dc->GetTextExtent(text);
  CFont old = dc->SelectObject(font);
  CSize size = dc->GetTextExtent(text);
  // Puts the previous font back; otherwise the next text drawn with a null font would use this
  // one.
  dc->SelectObject(&old);
  return size;
}

}  // namespace

// Tries ever smaller character widths at the same height until the text fits. For a box 25 wide
// the room is 22 pixels.
CFont FittingPaletteFont(CDC* dc, const CString& text, int height, int width, int weight) {
  // Inside the frame: the box less its outline and a pixel on each side.
  constexpr int kRoom = kSymbolBoxWidth - 3;
  // A start at 5 measures 5 and 4, then falls through to 3. That last width is not measured, so a
  // very long text can still be wider than the room. A start of 3 or less skips the loop.
  for (int w = width; w > 3; --w) {
    CFont font = PaletteFont(height, w, weight);
    if (Extent(dc, text, &font).cx <= kRoom) return font;
  }
  return PaletteFont(height, 3, weight);
}

// A positive height asks for the height of the character cell, and width is the average character
// width. The font is returned by value and belongs to the caller.
CFont PaletteFont(int height, int width, int weight) {
  CFont font;
  font.CreateFont(height, width, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  DEFAULT_QUALITY, FF_SWISS, u"Arial");
  return font;
}

// dx and dy count from the box's top left corner. With a null font nothing is selected and nothing
// needs to be restored.
void PaletteText(CDC* dc, const CRect& box, int dx, int dy, const CString& text, const CFont* font) {
  CFont old;
  if (font) old = dc->SelectObject(font);
  dc->TextOut(box.left + dx, box.top + dy, text);
  if (font) dc->SelectObject(&old);
}

// ---- Time functions --------------------------------------------------------------------

namespace {

// A time function's line picture (blocks/pictograms.h) with its name under it,
// in a font of its own (height 0: the item font) at x = (25 - w) / 2 + dx.
// Returns the name's height.
int TimePicture(CDC* dc, const CRect& box, int type, const char16_t* text, int height, int width, int dx) {
  DrawBlockLinePicture(dc, box, type);
  CFont font;
  const CFont* fontPtr = nullptr;
  if (height) {
    font = FittingPaletteFont(dc, text, height, width);
    // Points at the local font, which therefore has to be declared outside this block to live
    // until the text is drawn.
    fontPtr = &font;
  }
  const CSize size = Extent(dc, text, fontPtr);
  // Centres the name, then shifts it right by dx: a name 19 wide in a box of 25 with dx 1 starts
  // at (25 - 19) / 2 + 1 = 4. The top depends on the type, since the pictures leave their free
  // space at different heights.
  PaletteText(dc, box, (kSymbolBoxWidth - size.cx) / 2 + dx, TimeSymbolLabelTop(type), text, fontPtr);
  return size.cy;
}

}  // namespace

int PaintIconDPR(CDC* dc, const CRect& box) {
  // The last three arguments are the font's height, the character width to start from and the
  // shift to the right. The width is an upper limit, as TimePicture narrows the font if the name
  // is too wide.
  return TimePicture(dc, box, kTypeDPR, u"ON-D", 10, 5, 0);
}
int PaintIconDDR(CDC* dc, const CRect& box) {
  return TimePicture(dc, box, kTypeDDR, u"OFF-D", 10, 4, 1);
}
int PaintIconMPLR(CDC* dc, const CRect& box) {
  return TimePicture(dc, box, kTypeMPLR, u"ON/OFF", 10, 4, 1);
}
int PaintIconPLR(CDC* dc, const CRect& box) {
  return TimePicture(dc, box, kTypePLR, u"R-ON-D", 10, 4, 1);
}
int PaintIconCPG(CDC* dc, const CRect& box) {
  return TimePicture(dc, box, kTypeCPG, u"W-R", 10, 5, 1);
}
int PaintIconRPR(CDC* dc, const CRect& box) {
  return TimePicture(dc, box, kTypeRPR, u"ETWR", 10, 4, 0);
}
int PaintIconAPG(CDC* dc, const CRect& box) {
  return TimePicture(dc, box, kTypeAPG, u"A-P-G", 10, 4, 1);
}
int PaintIconRG(CDC* dc, const CRect& box) {
  // The names of two or three characters get a taller font, 12 instead of 10, with the exception
  // of W-R, which stays at 10.
  return TimePicture(dc, box, kTypeRG, u"R-G", 12, 5, 1);
}
int PaintIconSLS(CDC* dc, const CRect& box) {
  return TimePicture(dc, box, kTypeSLS, u"S-L-S", 10, 5, 0);
}
int PaintIconMFS(CDC* dc, const CRect& box) {
  return TimePicture(dc, box, kTypeMFS, u"M-F-S", 10, 5, 1);
}
int PaintIconWT(CDC* dc, const CRect& box) {
  return TimePicture(dc, box, kTypeWT, u"W-T", 12, 5, 0);
}
int PaintIconYT(CDC* dc, const CRect& box) {
  return TimePicture(dc, box, kTypeYT, u"Y-T", 12, 5, 1);
}
int PaintIconAC(CDC* dc, const CRect& box) {
  return TimePicture(dc, box, kTypeAC, u"AC", 12, 5, 1);
}
int PaintIconSW(CDC* dc, const CRect& box) {
  return TimePicture(dc, box, kTypeSW, u"SW", 12, 5, 1);
}

// ---- Basic logic -------------------------------------------------------------------

namespace {

// One gate symbol; returns the label's height.
int Gate(CDC* dc, const CRect& box, int type) {
  // AND, NAND and their edge forms all fall through to "&"; the strokes added below tell them
  // apart.
  const CString label = type == kTypeOr || type == kTypeNor ? CString(u">1")
                        : type == kTypeXor                  ? CString(u"=1")
                        : type == kTypeNot                  ? CString(u"1")
                                                            : CString(u"&");
  const CSize size = dc->GetTextExtent(label);
  const int w = size.cx;
  const int h = size.cy;
  if (type == kTypeAndEdge || type == kTypeNandEdge) {
    // The edge forms show an arrow to the left of the label, and the pair is centred as one item
    // twice the label's width. With a label 8 wide and 16 high, ox is 4 and oy is 10, so the label
    // starts at x 12.
    const int ox = (25 - 2 * w) / 2;
    const int oy = (36 - h) / 2;
    dc->TextOut(box.left + ox + w, box.top + oy, label);
    // The shaft stands two thirds of a label width into the left half. In the same example it is
    // at x 4 + 5 = 9 and runs from y 10 to 20.
    const int ax = box.left + ox + (2 * w) / 3;
    const int top = box.top + oy;
    const int bottom = box.top + oy + (2 * h) / 3;
    dc->MoveTo(ax, top);
    dc->LineTo(ax, bottom);
    // The barbs always end a third of the label height down, so moving the tip alone turns the
    // arrow: from the top they slope down and it points up, from the bottom they slope up and it
    // points down. In the example the barbs end at y 15, between 10 and 20.
    const int tip = type == kTypeAndEdge ? top : bottom;
    dc->MoveTo(ax, tip);
    dc->LineTo(box.left + ox + w / 3, box.top + oy + h / 3);
    dc->MoveTo(ax, tip);
    dc->LineTo(box.left + ox + w, box.top + oy + h / 3);
    if (type == kTypeNandEdge) {
      // The negation bar spans arrow and label together, one pixel above them.
      dc->MoveTo(box.left + ox + 3, box.top + oy - 1);
      dc->LineTo(box.left + ox + 2 * w, box.top + oy - 1);
    }
    return h;
  }
  // Centred in 25 by 36 counted from the box's corner; the actual size of the box is not
  // consulted.
  const int x = box.left + (25 - w) / 2;
  const int y = box.top + (36 - h) / 2;
  dc->TextOut(x, y, label);
  // A bar one pixel above the label marks the negated gates.
  if (type == kTypeNand || type == kTypeNor || type == kTypeNot) {
    dc->MoveTo(x, y - 1);
    dc->LineTo(x + w, y - 1);
  }
  if (type == kTypeOr || type == kTypeNor) {
    // Half the label's width lies under the ">", so this stroke turns ">1" into a greater-or-equal
    // sign. The height is measured from the lower edge: a label 16 high covers y 10 to 25 and the
    // stroke lies at y 20.
    dc->MoveTo(x, box.top + 36 - h);
    dc->LineTo(x + w / 2, box.top + 36 - h);
  }
  return h;
}

}  // namespace

int PaintIconAnd(CDC* dc, const CRect& box) {
  return Gate(dc, box, kTypeAnd);
}
int PaintIconAndEdge(CDC* dc, const CRect& box) {
  return Gate(dc, box, kTypeAndEdge);
}
int PaintIconNand(CDC* dc, const CRect& box) {
  return Gate(dc, box, kTypeNand);
}
int PaintIconNandEdge(CDC* dc, const CRect& box) {
  return Gate(dc, box, kTypeNandEdge);
}
int PaintIconOr(CDC* dc, const CRect& box) {
  return Gate(dc, box, kTypeOr);
}
int PaintIconNor(CDC* dc, const CRect& box) {
  return Gate(dc, box, kTypeNor);
}
int PaintIconXor(CDC* dc, const CRect& box) {
  return Gate(dc, box, kTypeXor);
}
int PaintIconNot(CDC* dc, const CRect& box) {
  return Gate(dc, box, kTypeNot);
}

// ---- Operands ------------------------------------------------------------------------

namespace {

// The operand's letters centred in the box in the item font.
int OperandLabel(CDC* dc, const CRect& box, const char16_t* label) {
  CSize size = dc->GetTextExtent(label);
  // The same room as in FittingPaletteFont, so a label that passes this test is drawn in the item
  // font unchanged.
  if (size.cx <= kSymbolBoxWidth - 3) {
    dc->TextOut(box.left + (25 - size.cx) / 2, box.top + (36 - size.cy) / 2, label);
    return size.cy;
  }
  // A label wider than the frame ("AQ") is narrowed to fit inside it.
  const CFont font = FittingPaletteFont(dc, label, 14, 7);
  const CFont old = dc->SelectObject(&font);
  // Measured again because the narrowed font changes both extents, and the centring below depends
  // on them.
  size = dc->GetTextExtent(label);
  dc->TextOut(box.left + (25 - size.cx) / 2, box.top + (36 - size.cy) / 2, label);
  // Restored only after measuring and drawing are both done, as both need the narrowed font.
  dc->SelectObject(&old);
  return size.cy;
}

}  // namespace

int PaintIconInput(CDC* dc, const CRect& box) {
  return OperandLabel(dc, box, u"I");
}
int PaintIconShiftBit(CDC* dc, const CRect& box) {
  return OperandLabel(dc, box, u"S");
}
int PaintIconLow(CDC* dc, const CRect& box) {
  return OperandLabel(dc, box, u"lo");
}
int PaintIconHigh(CDC* dc, const CRect& box) {
  return OperandLabel(dc, box, u"hi");
}
int PaintIconOutput(CDC* dc, const CRect& box) {
  return OperandLabel(dc, box, u"Q");
}
int PaintIconOpenConnector(CDC* dc, const CRect& box) {
  return OperandLabel(dc, box, u"X");
}
int PaintIconFlag(CDC* dc, const CRect& box) {
  return OperandLabel(dc, box, u"M");
}
int PaintIconAnalogInput(CDC* dc, const CRect& box) {
  return OperandLabel(dc, box, u"AI");
}
int PaintIconAnalogOutput(CDC* dc, const CRect& box) {
  return OperandLabel(dc, box, u"AQ");
}
int PaintIconAnalogFlag(CDC* dc, const CRect& box) {
  return OperandLabel(dc, box, u"AM");
}
int PaintIconFunctionKey(CDC* dc, const CRect& box) {
  return OperandLabel(dc, box, u"F");
}

// ---- Ladder elements -----------------------------------------------------------------

namespace {

// A contact's two bars or a coil's parentheses on the rung.
void LadderElement(CDC* dc, const CRect& box, int type) {
  const CFont paren = PaletteFont(24, 8);
  const int l = box.left, t = box.top, r = box.right, b = box.bottom;
  // The rung runs at y 18, the middle of a box 36 high. This left lead is common to contacts and
  // coils.
  dc->MoveTo(l, t + 18);
  dc->LineTo(l + 8, t + 18);
  // Contacts and coils are told apart by the order of their type codes: the contacts must be
  // numbered up to kTypeAnalogContact and the coils above it. A new contact with a higher code
  // would be drawn as a coil.
  if (type <= kTypeAnalogContact) {
    // The right lead begins at the second bar, x 16, which leaves the gap between x 8 and 16 open.
    dc->MoveTo(l + 16, t + 18);
    dc->LineTo(l + 25, t + 18);
    dc->MoveTo(l + 8, t);
    dc->LineTo(l + 8, b);
    dc->MoveTo(l + 16, t);
    dc->LineTo(l + 16, b);
  } else {
    const CFont old = dc->SelectObject(&paren);
    // The parentheses are text, so they need their own tall font. In a box 36 high they start 6
    // pixels below the top.
    dc->TextOut(l + 6, t + (b - t) / 6, u"(");
    dc->TextOut(r - 6, t + (b - t) / 6, u")");
    dc->SelectObject(&old);
  }
  if (type == kTypeBreakContact) {
    // The slash stays between the bars at x 8 and 16, leaning from 14 at the top to 10 at the
    // bottom.
    dc->MoveTo(l + 14, t);
    dc->LineTo(l + 10, b);
  }
  if (type == kTypeInvertedCoil) {
    // The slash is kept inside the parentheses. In a box 25 by 36 it runs from (17, 11) to (12,
    // 27).
    dc->MoveTo(r - 8, t + (b - t) / 4 + 2);
    dc->LineTo(l + 12, b - (b - t) / 4);
  }
  // A small ellipse at the upper right marks the analog element, for the contact and the coil
  // alike.
  if (type == kTypeAnalogContact || type == kTypeLadderAnalogOutput) dc->Ellipse(l + 18, t + 2, r, t + 8);
}

}  // namespace

int PaintIconMakeContact(CDC* dc, const CRect& box) {
  LadderElement(dc, box, kTypeMakeContact);
  // The ladder icons give back 0, as they carry no name whose height could be reported.
  return 0;
}
int PaintIconBreakContact(CDC* dc, const CRect& box) {
  LadderElement(dc, box, kTypeBreakContact);
  return 0;
}
int PaintIconAnalogContact(CDC* dc, const CRect& box) {
  LadderElement(dc, box, kTypeAnalogContact);
  return 0;
}
int PaintIconRelayCoil(CDC* dc, const CRect& box) {
  LadderElement(dc, box, kTypeRelayCoil);
  return 0;
}
int PaintIconInvertedCoil(CDC* dc, const CRect& box) {
  LadderElement(dc, box, kTypeInvertedCoil);
  return 0;
}
int PaintIconLadderAnalogOutput(CDC* dc, const CRect& box) {
  LadderElement(dc, box, kTypeLadderAnalogOutput);
  return 0;
}

// ---- Special functions -----------------------------------------------------------------

int PaintSymbolPicture(CDC* dc, const CRect& box, int type) {
  // The lines are drawn first, so the texts lie on top of them.
  DrawBlockLinePicture(dc, box, type);
  const CFont small = PaletteFont(12, 7);
  for (const SymbolText& t : BlockSymbolTexts(type)) {
    // Inside the frame: a text set at the box's edge moves in, and one too
    // wide for the frame is narrowed to fit.
    const CFont* font = t.small ? &small : nullptr;
    // Measured in the font the text will be drawn in; t.small picks between the small font and the
    // item font.
    CSize size = Extent(dc, t.text, font);
    CFont narrowed;
    if (size.cx > kSymbolBoxWidth - 3) {
      // At least 1, so that the division below has a valid divisor.
      const int chars = std::max(1, CString(t.text).GetLength());
      // The measured height is kept and just the width shrinks. For the item font the starting
      // width is the average per character, at least 4: a text 30 wide with 4 characters starts at
      // 30 / 4 = 7.
      narrowed = FittingPaletteFont(dc, t.text, size.cy, t.small ? 7 : std::max(4, size.cx / chars));
      font = &narrowed;
      // The position below depends on the width, so the narrowed text has to be measured anew.
      size = Extent(dc, t.text, font);
    }
    // Keeps the text off the outline on both sides. In a box 25 wide, a text 10 wide may start
    // from 1 to 13, so a dx of 0 becomes 1 and 20 becomes 13. The inner max is needed because
    // std::clamp requires that the upper limit is not below the lower one; a text 24 wide would
    // otherwise give -1.
    const int dx = std::clamp(t.dx, 1, std::max(1, kSymbolBoxWidth - 2 - size.cx));
    PaletteText(dc, box, dx, t.dy, t.text, font);
  }
  return 0;
}

int PaintIconCOUNTER(CDC* dc, const CRect& box) {
  // The special functions differ in nothing but the type code, which selects both the line picture
  // and the texts.
  return PaintSymbolPicture(dc, box, kTypeCOUNTER);
}
int PaintIconHCOUNTER(CDC* dc, const CRect& box) {
  return PaintSymbolPicture(dc, box, kTypeHCOUNTER);
}
int PaintIconTHTRG(CDC* dc, const CRect& box) {
  return PaintSymbolPicture(dc, box, kTypeTHTRG);
}
int PaintIconACOMP(CDC* dc, const CRect& box) {
  return PaintSymbolPicture(dc, box, kTypeACOMP);
}
int PaintIconATHTRG(CDC* dc, const CRect& box) {
  return PaintSymbolPicture(dc, box, kTypeATHTRG);
}
int PaintIconAAMP(CDC* dc, const CRect& box) {
  return PaintSymbolPicture(dc, box, kTypeAAMP);
}
int PaintIconAWDOG(CDC* dc, const CRect& box) {
  return PaintSymbolPicture(dc, box, kTypeAWDOG);
}
int PaintIconADTRG(CDC* dc, const CRect& box) {
  return PaintSymbolPicture(dc, box, kTypeADTRG);
}
int PaintIconLR(CDC* dc, const CRect& box) {
  return PaintSymbolPicture(dc, box, kTypeLR);
}
int PaintIconPR(CDC* dc, const CRect& box) {
  return PaintSymbolPicture(dc, box, kTypePR);
}
int PaintIconShiftRegister(CDC* dc, const CRect& box) {
  return PaintSymbolPicture(dc, box, kTypeShiftRegister);
}
int PaintIconMR(CDC* dc, const CRect& box) {
  return PaintSymbolPicture(dc, box, kTypeMR);
}
int PaintIconMW(CDC* dc, const CRect& box) {
  return PaintSymbolPicture(dc, box, kTypeMW);
}
int PaintIconAMATH(CDC* dc, const CRect& box) {
  return PaintSymbolPicture(dc, box, kTypeAMATH);
}
int PaintIconAMUX(CDC* dc, const CRect& box) {
  return PaintSymbolPicture(dc, box, kTypeAMUX);
}
int PaintIconARAMP(CDC* dc, const CRect& box) {
  return PaintSymbolPicture(dc, box, kTypeARAMP);
}
int PaintIconPI(CDC* dc, const CRect& box) {
  return PaintSymbolPicture(dc, box, kTypePI);
}
int PaintIconPWM(CDC* dc, const CRect& box) {
  return PaintSymbolPicture(dc, box, kTypePWM);
}
int PaintIconAnalogFilter(CDC* dc, const CRect& box) {
  return PaintSymbolPicture(dc, box, kTypeAnalogFilter);
}
int PaintIconMAXMIN(CDC* dc, const CRect& box) {
  return PaintSymbolPicture(dc, box, kTypeMAXMIN);
}
int PaintIconAVGVAL(CDC* dc, const CRect& box) {
  return PaintSymbolPicture(dc, box, kTypeAVGVAL);
}
int PaintIconMATHERR(CDC* dc, const CRect& box) {
  return PaintSymbolPicture(dc, box, kTypeMATHERR);
}
int PaintIconWifiIn(CDC* dc, const CRect& box) {
  return PaintSymbolPicture(dc, box, kTypeWifiIn);
}
int PaintIconWifiOut(CDC* dc, const CRect& box) {
  return PaintSymbolPicture(dc, box, kTypeWifiOut);
}
int PaintIconWifiAI(CDC* dc, const CRect& box) {
  return PaintSymbolPicture(dc, box, kTypeWifiAI);
}
int PaintIconWifiAQ(CDC* dc, const CRect& box) {
  return PaintSymbolPicture(dc, box, kTypeWifiAQ);
}

// ---- Data functions ----------------------------------------------------------------------

namespace {

// A label on a row of the box: x = left + (25 - w) / 2 + 1.
CSize Row(CDC* dc, const CRect& box, const CString& s, int y, const CFont* font) {
  CSize size = Extent(dc, s, font);
  CFont narrowed;
  // A null font is never narrowed, as there is no font object from which height, width and weight
  // could be read.
  if (font && size.cx > kSymbolBoxWidth - 3) {  // narrowed to fit inside the frame
    LOGFONT lf = font->GetLogFont();
    // The height in a LOGFONT may be negative, hence the absolute value. The weight is passed on
    // so that a heavy label stays heavy when it is narrowed.
    narrowed = FittingPaletteFont(dc, s, std::abs(lf.lfHeight), lf.lfWidth, lf.lfWeight);
    font = &narrowed;
    size = Extent(dc, s, font);
  }
  // One pixel right of centre: a label 18 wide starts at (25 - 18) / 2 + 1 = 4.
  PaletteText(dc, box, (25 - size.cx) / 2 + 1, y, s, font);
  return size;
}

// The label of most data functions.
int DataLabel(CDC* dc, const CRect& box, const char16_t* label) {
  // Width 6 is the starting point; Row narrows the font for labels that do not fit.
  const CFont font = PaletteFont(12, 6);
  return Row(dc, box, label, 12, &font).cy;
}

// The narrower labels.
int NarrowDataLabel(CDC* dc, const CRect& box, const char16_t* label) {
  const CFont font = PaletteFont(12, 5);
  return Row(dc, box, label, 12, &font).cy;
}

// For four-letter labels: smaller and narrower than in DataLabel, with the heavy weight to keep
// the thin letters readable.
int HeavyDataLabel(CDC* dc, const CRect& box, const char16_t* label) {
  const CFont font = PaletteFont(11, 4, FW_HEAVY);
  return Row(dc, box, label, 12, &font).cy;
}

// The masks: the gate's label with its bars, "MASK" under it.
int Mask(CDC* dc, const CRect& box, int type, const char16_t* label) {
  const CFont maskFont = PaletteFont(10, 4, FW_HEAVY);
  // Measured in the item font, because Row draws the gate label with a null font below. The two
  // must agree, or the bars miss the label.
  const CSize size = dc->GetTextExtent(label);
  const int m = (25 - size.cx) / 2;
  if (type == kTypeNOTM || type == kTypeNANDM) {
    // The bar lies at y 8, one pixel above the label's top at 9. For a label 11 wide, m is 7 and
    // the bar runs from x 7 to 19.
    SymbolStrokes(dc, box, {{{m, 8}, {m + size.cx + 1, 8}}});
  } else if (type == kTypeNORM) {
    SymbolStrokes(dc, box, {{{m, 8}, {m + size.cx, 8}}});
  }
  // Row adds a pixel to the centred position, so the label starts at m + 1.
  Row(dc, box, label, 9, nullptr);
  if (type == kTypeORM || type == kTypeNORM)
    SymbolStrokes(dc, box, {{{m, size.cy + 7}, {m + size.cx / 2, size.cy + 7}}});
  // The result is the height of the word "MASK", not that of the gate label above it.
  return Row(dc, box, u"MASK", 24, &maskFont).cy;
}

}  // namespace

int PaintIconBoolean(CDC* dc, const CRect& box) {
  const CString label = u"BOOL";
  // The font is fitted first because the label's width also fixes where the picture starts.
  const CFont boolFont = FittingPaletteFont(dc, label, 10, 4);
  const CSize size = Extent(dc, label, &boolFont);
  const int x0 = (25 - size.cx) / 2;
  // Four short input lines, three pixels apart, ending at the left side of the triangle.
  for (int y : {7, 10, 13, 16}) SymbolStrokes(dc, box, {{{x0, y}, {x0 + 5, y}}});
  // The triangle and its output line reach 20 pixels to the right of x0. With a label 20 wide, x0
  // is 2 and the drawing spans x 2 to 22, so a label of another width shifts the whole picture.
  SymbolStrokes(dc, box,
                {{{x0 + 5, 5}, {x0 + 5, 19}, {x0 + 15, 13}, {x0 + 5, 5}}, {{x0 + 15, 13}, {x0 + 20, 13}}});
  PaletteText(dc, box, x0, 24, label, &boolFont);
  return size.cy;
}

int PaintIconTDT(CDC* dc, const CRect& box) {
  return DataLabel(dc, box, u"TDT");
}
int PaintIconBCD(CDC* dc, const CRect& box) {
  return DataLabel(dc, box, u"BCD");
}
int PaintIconBIN(CDC* dc, const CRect& box) {
  return DataLabel(dc, box, u"BIN");
}
int PaintIconROL(CDC* dc, const CRect& box) {
  return DataLabel(dc, box, u"ROL");
}
int PaintIconROR(CDC* dc, const CRect& box) {
  return DataLabel(dc, box, u"ROR");
}
int PaintIconSHL(CDC* dc, const CRect& box) {
  return DataLabel(dc, box, u"SHL");
}
int PaintIconSHR(CDC* dc, const CRect& box) {
  return DataLabel(dc, box, u"SHR");
}
int PaintIconANDM(CDC* dc, const CRect& box) {
  return Mask(dc, box, kTypeANDM, u"&");
}
int PaintIconORM(CDC* dc, const CRect& box) {
  return Mask(dc, box, kTypeORM, u">1");
}
int PaintIconNOTM(CDC* dc, const CRect& box) {
  return Mask(dc, box, kTypeNOTM, u"1");
}
int PaintIconNANDM(CDC* dc, const CRect& box) {
  return Mask(dc, box, kTypeNANDM, u"&");
}
int PaintIconNORM(CDC* dc, const CRect& box) {
  return Mask(dc, box, kTypeNORM, u">1");
}
int PaintIconXORM(CDC* dc, const CRect& box) {
  return Mask(dc, box, kTypeXORM, u"=1");
}
int PaintIconARRMXIV(CDC* dc, const CRect& box) {
  return DataLabel(dc, box, u"AXIV");
}
int PaintIconACMXIV(CDC* dc, const CRect& box) {
  // The letters shown are DXIV, which differ from the function's name; the label is what the user
  // sees, so search for it here and not by type.
  return NarrowDataLabel(dc, box, u"DXIV");
}
int PaintIconRAND(CDC* dc, const CRect& box) {
  return NarrowDataLabel(dc, box, u"Rand");
}
int PaintIconMEM(CDC* dc, const CRect& box) {
  return DataLabel(dc, box, u"MEM");
}
int PaintIconENCODER(CDC* dc, const CRect& box) {
  return DataLabel(dc, box, u"ENC");
}
int PaintIconSMC(CDC* dc, const CRect& box) {
  return DataLabel(dc, box, u"SMC");
}
int PaintIconSMCE(CDC* dc, const CRect& box) {
  // The extended form has one letter more than SMC, hence the heavy narrow font.
  return HeavyDataLabel(dc, box, u"SMCE");
}
int PaintIconPTO(CDC* dc, const CRect& box) {
  return DataLabel(dc, box, u"PTO");
}
int PaintIconPTOE(CDC* dc, const CRect& box) {
  return HeavyDataLabel(dc, box, u"PTOE");
}
int PaintIconSEG(CDC* dc, const CRect& box) {
  return DataLabel(dc, box, u"SEG");
}
int PaintIconWORD2BIT(CDC* dc, const CRect& box) {
  return DataLabel(dc, box, u"WTB");
}
int PaintIconUDC(CDC* dc, const CRect& box) {
  return DataLabel(dc, box, u"UDC");
}
int PaintIconCRC16(CDC* dc, const CRect& box) {
  return DataLabel(dc, box, u"CRC");
}

// ---- Math functions ----------------------------------------------------------------------

namespace {

int MathLabel(CDC* dc, const CRect& box, const char16_t* label) {
  // Fitted before the call, so Row usually finds the label narrow enough. If even width 3 is too
  // wide, Row tries again and ends at width 3 as well.
  const CFont font = FittingPaletteFont(dc, label, 12, 5);
  return Row(dc, box, label, 12, &font).cy;
}

}  // namespace

int PaintIconODD(CDC* dc, const CRect& box) {
  return MathLabel(dc, box, u"ODD");
}
int PaintIconEVEN(CDC* dc, const CRect& box) {
  // Four letters may need a narrower font than the three of ODD, so the two icons can differ in
  // letter width while the height is the same.
  return MathLabel(dc, box, u"EVEN");
}
int PaintIconMOD(CDC* dc, const CRect& box) {
  return MathLabel(dc, box, u"MOD");
}
int PaintIconREM(CDC* dc, const CRect& box) {
  return MathLabel(dc, box, u"REM");
}
int PaintIconLOG(CDC* dc, const CRect& box) {
  return MathLabel(dc, box, u"LOG");
}
int PaintIconSQRT(CDC* dc, const CRect& box) {
  return MathLabel(dc, box, u"SQRT");
}
int PaintIconABS(CDC* dc, const CRect& box) {
  return MathLabel(dc, box, u"ABS");
}
int PaintIconGCD(CDC* dc, const CRect& box) {
  return MathLabel(dc, box, u"GCD");
}
int PaintIconLCM(CDC* dc, const CRect& box) {
  return MathLabel(dc, box, u"LCM");
}
int PaintIconPOW2(CDC* dc, const CRect& box) {
  return MathLabel(dc, box, u"POW2");
}
int PaintIconEXP(CDC* dc, const CRect& box) {
  return MathLabel(dc, box, u"EXP");
}
int PaintIconFIX(CDC* dc, const CRect& box) {
  return MathLabel(dc, box, u"FIX");
}
int PaintIconROUND(CDC* dc, const CRect& box) {
  // The one math label written in lower case; MathLabel draws the text exactly as given.
  return MathLabel(dc, box, u"round");
}
int PaintIconSIN(CDC* dc, const CRect& box) {
  return MathLabel(dc, box, u"SIN");
}
int PaintIconCOS(CDC* dc, const CRect& box) {
  return MathLabel(dc, box, u"COS");
}
int PaintIconTAN(CDC* dc, const CRect& box) {
  return MathLabel(dc, box, u"TAN");
}
int PaintIconCOT(CDC* dc, const CRect& box) {
  return MathLabel(dc, box, u"COT");
}
int PaintIconSEC(CDC* dc, const CRect& box) {
  return MathLabel(dc, box, u"SEC");
}
int PaintIconCSC(CDC* dc, const CRect& box) {
  return MathLabel(dc, box, u"CSC");
}
int PaintIconQUAD(CDC* dc, const CRect& box) {
  return MathLabel(dc, box, u"QUAD");
}

// ---- The data log ---------------------------------------------------------------------------

int PaintIconDataLog(CDC* dc, const CRect& box) {
  const CSize size = dc->GetTextExtent(u"L");
  // Uses the item font and the same placing as Row: one pixel right of centre, 12 pixels below the
  // top.
  dc->TextOut(box.left + (25 - size.cx) / 2 + 1, box.top + 12, u"L");
  return size.cy;
}
