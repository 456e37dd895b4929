// CBlockObj's drawing: pins with their stubs, negation dots and cursor frames,
// the filled body, the symbol, the number or operand label and the label
// lines; the selected and state-text forms; and the label texts.
#include "blocks/block_draw.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "blocks/analog_blocks.h"
#include "blocks/ladder_blocks.h"
#include "blocks/operand_blocks.h"
#include "blocks/param_text.h"
#include "model/block_obj.h"
#include "model/diagram_limits.h"
#include "model/view_context.h"
#include "model/zarad_doc.h"
#include "platform/cdc.h"

// ---- Shared pieces ---------------------------------------------------------

COLORREF PinStateColour(COLORREF blockColour, int value) {
  // Black is also the sign of the editing look, so the value is ignored with it. Pins are coloured
  // by value when the caller passes any other block colour.
  if (blockColour == kDrawBlack) return kDrawBlack;
  return value != 0 ? kDrawStateOn : kDrawStateOff;
}

// TextRowsMayShow uses kFarAway as the left and right end of its band. With 1 << 24 = 16777216,
// diagram coordinates may go up to 4194304 before this stops the build.
static_assert(kFarAway >= 4 * kMaxDiagramCoordinate);

bool TextRowsMayShow(const CDC* dc, int top, int bottom) {
  // The arguments are top edges, so the lower side needs one line height for the last row itself
  // and one more as margin. A single row at 100 asks about 88 to 124.
  return dc->MayShow(CRect(-kFarAway, top - kLabelLineHeight, kFarAway, bottom + 2 * kLabelLineHeight));
}

// (Both made once and lent: every block drawn asks for them.)
const CFont& MakeLabelFont() {
  // The font is built on the first call and lives until the program ends, so callers may keep the
  // reference but do not own the font.
  static const CFont label = [] {
    CFont font;
    font.CreateFont(kLabelLineHeight, kLabelCharWidth, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                    OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH, CString(u"Arial"));
    return font;
  }();
  return label;
}

const CFont& MakeValueFont() {
  static const CFont value = [] {
    CFont font;
    font.CreateFont(kLabelLineHeight, kLabelCharWidth, 0, 0, 0, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH, CString());
    return font;
  }();
  return value;
}

CFont MakeSymbolFont(int height, int width, bool ansiSwiss, bool arial, int weight) {
  // Unlike the two lent fonts above, each call creates a new font and the caller holds it by
  // value.
  CFont font;
  if (ansiSwiss) {
    font.CreateFont(height, width, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                    arial ? CString(u"Arial") : CString());
  } else {
    font.CreateFont(height, width, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, FIXED_PITCH, arial ? CString(u"Arial") : CString());
  }
  return font;
}

bool IsNewerSeriesFor(const CZaradDoc* doc) {
  // The model's high byte is compared, so 0x50FF still counts as the older series and 0x5100 is
  // the first of the newer one.
  const WORD model = doc ? doc->m_wModelCode : kDefaultModelCode;
  return (model >> 8) >= 0x51;
}

namespace {

// Both ends belong to the range.
bool InRange(int v, int lo, int hi) {
  return v >= lo && v <= hi;
}

// prefix, the number and the tail (as "%s%d%s"), built without a format.
CString NumberedLabel(std::u16string_view prefix, int n, std::u16string_view tail = {}) {
  std::u16string s(prefix);
  AppendDecimal(s, n);
  s.append(tail);
  return CString(std::move(s));
}

// "%s%d%02d" of the prefix, offset / split and offset % split.
CString SplitLabel(const char16_t* prefix, int offset, int split) {
  // The remainder takes at least two digits, so group and position stay apart: prefix Q, offset 37
  // and split 16 give 2 and 05, thus "Q205".
  std::u16string s(prefix);
  AppendDecimal(s, offset / split);
  AppendDecimal(s, offset % split, 2);
  return CString(std::move(s));
}

}  // namespace

CString LadderElementLabel(int typeCode, int operand, const CZaradDoc* doc) {
  // This check also guards the table below, which is indexed by typeCode - 700.
  if (!InRange(typeCode, 700, 705)) return CString();
  struct Entry {
    const char16_t* prefix;
    int base;
  };
  // 700 make, 701 break, 702 analog contact, 703 coil, 704 inverted output, 705 analog output.
  std::array<Entry, 6> e = {
      {{u"I", 100}, {u"I", 100}, {u"AI", 4000}, {u"Q", 600}, {u"Q", 600}, {u"AQ", 4230}}};
  // Replaces prefix and base for the listed types only; a type left out keeps its default entry
  // from the table.
  auto set = [&e](std::initializer_list<int> types, const char16_t* prefix, int base) {
    for (int t : types) e[static_cast<size_t>(t - 700)] = {prefix, base};
  };
  // "Low" and "High" replace the prefix only; the base stays the element's own.
  auto setPrefix = [&e](std::initializer_list<int> types, const char16_t* prefix) {
    for (int t : types) e[static_cast<size_t>(t - 700)].prefix = prefix;
  };
  // The branches below settle three things for the final formatting: the entry of the asked type,
  // the number n and the split. A split of 0 means a plain decimal offset.
  int n = operand;
  int split = 0;
  // The ranges are tested from the highest down, so each branch needs only its lower bound; a new
  // range has to go in at its place in that order. Operands from 21000 are no addresses but
  // numbers of other elements.
  if (n >= 21000) {
    const CBlockObj* element = doc ? doc->FindBlockByNumber(n) : nullptr;
    if (element == nullptr) return CString();
    const bool analogOutput = n >= 22000;
    // From here n is the operand of the element found, and the label is built from that. Operand
    // 22003 naming an element with operand 4235 gives a 702 contact the offset 5 and, split by 4,
    // "AQ101".
    n = element->m_nOperand;
    if (analogOutput) {
      if (InRange(n, 4288, 4799)) {
        set({702}, u"AM", 4288);
      } else if (InRange(n, 4230, 4261)) {
        set({702}, u"AQ", 4230);
        split = 4;
      }
    } else if (InRange(n, 1316, 1827)) {
      set({700, 701}, u"M", 1316);
    } else if (InRange(n, 600, 727)) {
      set({700, 701}, u"Q", 600);
      split = 16;
    }
  } else if (n >= 9000) {
    set({700, 701, 702}, u"B", 9000);
  } else if (n >= 4800) {
    set({703, 704}, u"X", 4800);
  } else if (n >= 4288) {
    set({702, 705}, u"AM", 4288);
  } else if (n >= 4230) {
    set({702, 705}, u"AQ", 4230);
    split = 4;
  } else if (n >= 4000) {
    set({702}, u"AI", 4000);
    // Groups of eight: 4011 has offset 11, which gives "AI103".
    split = 8;
  } else if (n >= 2900) {
    setPrefix({700, 701}, u"High");
  } else if (n >= 1870) {
    // The base is left alone because the number is dropped for these operands at the end: a make
    // contact on 1900 reads just "Low".
    setPrefix({700, 701}, u"Low");
  } else if (n >= 1316) {
    set({700, 701, 703, 704}, u"M", 1316);
  } else if (n >= 1300) {
    set({700, 701}, u"F", 1300);
  } else if (n >= 1000) {
    set({700, 701}, u"S", 1000);
    split = 16;
  } else if (n >= 600) {
    set({700, 701, 703, 704}, u"Q", 600);
    split = 16;
  } else if (n >= 100) {
    set({700, 701}, u"I", 100);
    // Groups of 32: 145 has offset 45, which gives "I113".
    split = 32;
  }
  // Taken only now, since the branches above may have rewritten the entry.
  const Entry& own = e[static_cast<size_t>(typeCode - 700)];
  const int offset = n - own.base;
  if (split != 0) {
    // These operands are written with a dot and without zero padding: 1037 has offset 37 and reads
    // "S2.5".
    if (InRange(n, 1000, 1063)) return FormatString(u"%s%d.%d", own.prefix, offset / split, offset % split);
    return SplitLabel(own.prefix, offset, split);
  }
  if (InRange(n, 1870, 3899)) return FormatString(u"%s", own.prefix);
  return FormatString(u"%s%d", own.prefix, offset);
}

CString ContactOperandLabel(int operand, const CZaradDoc* doc) {
  // Here the operand alone chooses the prefix, with no element type involved. The tests run from
  // the highest range down, as in LadderElementLabel, and an operand below 100 gives an empty
  // label.
  int h = operand;
  if (h >= 21000) {
    const CBlockObj* element = doc ? doc->FindBlockByNumber(h) : nullptr;
    if (element == nullptr) return CString();
    // The element's own operand is labelled, and one outside the ranges listed for its kind gives
    // an empty label. Operand 21007 naming an element with operand 4805 reads "X5".
    const int hh = element->m_nOperand;
    if (h >= 22000) {
      if (InRange(hh, 4288, 4799)) return FormatString(u"AM%d", hh - 4288);
      if (InRange(hh, 4230, 4261)) return SplitLabel(u"AQ", hh - 4230, 4);
      return CString();
    }
    if (InRange(hh, 1316, 1827)) return FormatString(u"M%d", hh - 1316);
    if (InRange(hh, 600, 727)) return SplitLabel(u"Q", hh - 600, 16);
    if (InRange(hh, 4800, 4927)) return FormatString(u"X%d", hh - 4800);
    return CString();
  }
  if (h >= 9000) return FormatString(u"B%d", h - 9000);
  if (h >= 4800) return FormatString(u"X%d", h - 4800);
  if (h >= 4288) return FormatString(u"AM%d", h - 4288);
  if (h >= 4230) return SplitLabel(u"AQ", h - 4230, 4);
  if (h >= 4000) return SplitLabel(u"AI", h - 4000, 8);
  if (h >= 2900) return CString(u"High");
  if (h >= 1870) return CString(u"Low");
  if (h >= 1316) return FormatString(u"M%d", h - 1316);
  if (h >= 1300) return FormatString(u"F%d", h - 1300);
  if (h >= 1000) return FormatString(u"S%d.%d", (h - 1000) / 16, (h - 1000) % 16);
  if (h >= 600) return SplitLabel(u"Q", h - 600, 16);
  if (h >= 100) return SplitLabel(u"I", h - 100, 32);
  return CString();
}

// ---- CBlockObj --------------------------------------------------------------

namespace {

int EditModeOf(const CViewContext* view) {
  // Without a view the drawing behaves as in select mode, so no pin gets a cursor frame.
  return view ? view->GetEditMode() : MODE_SELECT;
}

const CZaradDoc* DocumentOf(const CViewContext* view) {
  return view ? view->GetDocument() : nullptr;
}

// Whether the view's tool frames the pin under the cursor.
bool FramesPins(const CViewContext* view) {
  // Moving a wire counts only while one of its ends is being dragged.
  const int mode = EditModeOf(view);
  return mode == MODE_PLACE_BLOCK || mode == MODE_CONNECT ||
         (mode == MODE_MOVE_WIRE && view->IsDraggingWireEnd());
}

// Whether a pin may carry the cursor frame: outputs always; inputs while open,
// and in a ladder document connected inputs too, except on the analog elements
// whose inputs are wired to analog values.
bool PinQualifiesForFrame(const CBlockObj& block, int pin, bool ladder) {
  // Outputs return here, so the source lookup below is made for input pins only.
  if (pin >= kFirstOutputPin) return true;
  if (block.m_nSource[pin] == LINK_OPEN) return true;
  if (!ladder) return false;
  if (block.IsKindOf(RUNTIME_CLASS(CBlockACOMP)) || block.IsKindOf(RUNTIME_CLASS(CBlockATHTRG)) ||
      block.IsKindOf(RUNTIME_CLASS(CBlockAAMP)) || block.IsKindOf(RUNTIME_CLASS(CBlockADTRG)) ||
      block.IsKindOf(RUNTIME_CLASS(CBlockAOutLAD)))
    return false;
  // Only pin 1 of this class is shut out; its other inputs follow the ladder rule and may carry
  // the frame even when connected.
  if (pin == 1 && block.IsKindOf(RUNTIME_CLASS(CBlockAWDOG))) return false;
  return true;
}

void DrawNegationDot(CDC* dc, int x, int y, COLORREF colour) {
  CPen dotPen(PS_SOLID, kDotPenWidth, colour);
  CPen old = dc->SelectObject(&dotPen);
  // A line of no length still leaves a mark as wide as the pen, which makes the dot.
  dc->MoveTo(x, y);
  dc->LineTo(x, y);
  dc->SelectObject(&old);
}

void DrawPinFrame(CDC* dc, const CRect& r) {
  // Drawn as five moves and lines with the pen in use, not as a polygon, so the inside is not
  // filled and the stub stays visible.
  dc->MoveTo(r.left, r.top);
  dc->LineTo(r.left, r.bottom);
  dc->LineTo(r.right, r.bottom);
  dc->LineTo(r.right, r.top);
  dc->LineTo(r.left, r.top);
}

}  // namespace

CString CBlockObj::GetNumberLabel(const CZaradDoc* doc) const {
  // The type range picks both letter and offset: number 9012 on type 803 reads "B12", number 9001
  // on type 911 reads "L51". Ladder elements are labelled by their operand instead, which is why
  // doc is needed. Types outside the listed ranges have no label.
  const int t = m_nType;
  // The letter, the number and " name" (the name as far as a null character).
  const auto numbered = [this](const char16_t* letter, int number) {
    std::u16string name;
    if (!m_strName.IsEmpty()) {
      // Appended: GCC 12 takes the copy behind a prepended literal for an overlapping one.
      name = u" ";
      name += m_strName.GetString();
    }
    return NumberedLabel(letter, number, name);
  };
  if (InRange(t, 300, 599) || InRange(t, 800, 910)) return numbered(u"B", m_nNumber - 9000);
  if (InRange(t, 911, 999)) return numbered(u"L", m_nNumber - 8950);
  if (InRange(t, 600, 611)) return OperandBlockLabel(t, m_nNumber);
  if (InRange(t, 700, 705)) return LadderElementLabel(t, m_nOperand, doc);
  return CString();
}

BOOL CBlockObj::IsCursorOverPin(const CViewContext* view, int pin, CDC* dc) const {
  CPoint cursor;
  // The cursor comes in client coordinates and the pin in diagram units, so dc must carry the
  // mapping the diagram is drawn with; otherwise the two do not meet.
  if (view == nullptr || dc == nullptr || !view->GetCursorClientPos(&cursor)) return FALSE;
  CRect r;
  if (!GetPinRect(&r, pin, kPinMarkSize)) return FALSE;
  dc->LPtoDP(&r);
  // The conversion can turn the rectangle over when an axis is mirrored. The comparison below
  // needs left < right and top < bottom, and leaves out the right and bottom edges.
  r.NormalizeRect();
  return cursor.x >= r.left && cursor.x < r.right && cursor.y >= r.top && cursor.y < r.bottom;
}

void CBlockObj::DrawName(CDC* dc, const TEXTMETRIC* tm, const CZaradDoc* doc) const {
  // Only the text height of tm is used, to space the label lines.
  if (!m_bShowLabel || tm == nullptr) return;
  for (const BlockLabelLine& line : GetLabelLines(doc, tm->tmHeight))
    dc->TextOut(line.pt.x, line.pt.y, line.text);
}

void CBlockObj::DrawSelectionHandles(CDC* dc) const {
  CDCObjectScope scope(dc);
  CPen pen(PS_SOLID, 1, kDrawBlack);
  CBrush brush(kDrawStateOn);
  dc->SelectObject(&pen);
  dc->SelectObject(&brush);
  dc->SetPolyFillMode(ALTERNATE);
  CRect handles[4];
  GetHandleRects(handles);
  for (const CRect& h : handles) {
    dc->Polygon(
        {CPoint(h.left, h.top), CPoint(h.left, h.bottom), CPoint(h.right, h.bottom), CPoint(h.right, h.top)});
  }
}

// Draws from back to front: pin stubs, dots and frames, then the filled body, the symbol and the
// texts. The body covers whatever reaches into it, so anything meant to lie on it has to come
// after DrawHighlight.
void CBlockObj::DrawPlain(CViewContext* view, CDC* dc, int flag, COLORREF state) {
  if (dc == nullptr) return;
  const CZaradDoc* doc = DocumentOf(view);
  const bool ladder = doc != nullptr && doc->IsLadder();
  const int mode = EditModeOf(view);
  const bool frames = FramesPins(view);

  CPen blockPen(PS_SOLID, 1, state);
  const CPen oldPen = dc->SelectObject(&blockPen);
  const CFont& labelFont = MakeLabelFont();
  const CFont oldFont = dc->SelectObject(&labelFont);
  dc->SetBkMode(TRANSPARENT);
  const CPen analogPen(PS_SOLID, 2, kDrawBlack);

  const int left = m_ptPos.x;
  const int top = m_ptPos.y;
  const int right = left + m_nWidth;
  const int inputs = InputPinCount();
  const int outputs = OutputPinCount();
  // Dividing by one more than the pin count spreads the pins evenly between the edges and avoids
  // dividing by zero on a block without pins. Height 60 with two inputs gives a pitch of 20, with
  // pins 20 and 40 below the top.
  const int inPitch = m_nHeight / (inputs + 1);
  const int outPitch = m_nHeight / (outputs + 1);
  // Every parameter pin shows the same text; it is laid out once.
  std::optional<ParameterTextLayout> paramText;

  auto visitPin = [&](int pin) {
    const int type = m_nPinType[pin];
    if (type == PIN_NONE) return;
    const bool input = pin < kFirstOutputPin;
    // Inputs count from 0 and outputs from kFirstOutputPin. The constant 9 puts the first output
    // one pitch down and so relies on kFirstOutputPin being 10; the two must change together.
    const int y = input ? top + (pin + 1) * inPitch : top + (pin - 9) * outPitch;
    const COLORREF stateColour = PinStateColour(state, m_nValue[pin]);
    if (input) {
      // Any other input type is a parameter pin, which DrawParameterText draws in place of a plain
      // stub.
      if (type == PIN_DIGITAL || type == PIN_ANALOG) {
        CPen inputPen(PS_SOLID, type == PIN_ANALOG ? 2 : 1, type == PIN_ANALOG ? kDrawBlack : stateColour);
        dc->SelectObject(&inputPen);
        dc->MoveTo(left - kStubLength, y);
        dc->LineTo(left, y);
      } else {
        // (Laid out only when a pin's text could show; DrawParameterText
        // leaves out the text of the others.)
        if (!paramText && ParameterTextMayShow(dc, y, kLabelLineHeight))
          paramText = BuildParameterTextLayout(*this, IsNewerSeriesFor(doc));
        DrawParameterText(dc, pin, inPitch, kLabelCharWidth, kLabelLineHeight, doc,
                          paramText ? &*paramText : nullptr);
      }
      // Frames are drawn with the block pen, so the stub's pen must not stay selected.
      dc->SelectObject(&blockPen);
    } else {
      // A digital output stub keeps the block pen and so shows the state colour passed in, not one
      // worked out from its own value; only its negation dot follows the value.
      if (type == PIN_ANALOG) dc->SelectObject(&analogPen);
      dc->MoveTo(right + kStubLength, y);
      dc->LineTo(right, y);
      dc->SelectObject(&blockPen);
    }
    // The cursor test comes last because it fetches and converts coordinates; the cheaper tests
    // rule out most pins first.
    if (frames && PinQualifiesForFrame(*this, pin, ladder) && IsCursorOverPin(view, pin, dc)) {
      CRect r;
      GetPinRect(&r, pin, kPinMarkSize);
      DrawPinFrame(dc, r);
    }
    // Drawn after the stub so that the dot lies on top of it.
    if (m_bInvert[pin]) DrawNegationDot(dc, input ? left - kDotOffset : right + kDotOffset, y, stateColour);
  };
  for (int pin = 0; pin < inputs; ++pin) visitPin(pin);
  for (int pin = kFirstOutputPin; pin < kFirstOutputPin + outputs; ++pin) visitPin(pin);

  // These types are given black whatever the state is, so their outline does not change colour in
  // simulation.
  const bool blackBody = m_nType == 606 || m_nType == 608 || m_nType == 609 || m_nType == 610;
  // Ladder elements 700 to 705 get an outline only during simulation, where it shows their state.
  const bool outline = !InRange(m_nType, 700, 705) || mode == MODE_SIMULATION;
  DrawHighlight(dc, blackBody ? kDrawBlack : state, outline ? TRUE : FALSE);
  DrawBlockSymbol(dc, doc);

  // (A name, as a file may give it, could break the label into more rows.)
  if (!m_strName.IsEmpty() || TextRowsMayShow(dc, top - kLabelRise, top - kLabelRise)) {
    const CString label = GetNumberLabel(doc);
    if (!label.IsEmpty()) {
      // Centring counts characters at the fixed label width: "B12" takes 18 units, so on a body 40
      // wide it starts 11 from the left. A label wider than the body sticks out on both sides.
      dc->TextOut(left + (m_nWidth - kLabelCharWidth * label.GetLength()) / 2, top - kLabelRise, label);
    }
  }
  TEXTMETRIC tm;
  // Only the height is set here, the one field that DrawName reads.
  tm.tmHeight = kLabelLineHeight;
  DrawName(dc, &tm, doc);

  dc->SelectObject(&oldFont);
  dc->SelectObject(&oldPen);
}

void CBlockObj::DrawHighlightPlain(CDC* dc, COLORREF colour, BOOL outline) {
  if (dc == nullptr) return;
  // A null pen leaves out the border while the body is still filled.
  CPen pen(outline ? PS_SOLID : PS_NULL, 1, colour);
  CBrush brush(kBodyFill);
  const CPen oldPen = dc->SelectObject(&pen);
  const CBrush oldBrush = dc->SelectObject(&brush);
  dc->SetPolyFillMode(ALTERNATE);
  const int l = m_ptPos.x;
  const int t = m_ptPos.y;
  dc->Polygon(
      {CPoint(l, t), CPoint(l, t + m_nHeight), CPoint(l + m_nWidth, t + m_nHeight), CPoint(l + m_nWidth, t)});
  dc->SelectObject(&oldBrush);
  dc->SelectObject(&oldPen);
}

void CBlockObj::DrawSelectedPlain(CViewContext* view, CDC* dc) {
  const COLORREF colour =
      EditModeOf(view) == MODE_SIMULATION ? OutputStateColour(m_nValue[kFirstOutputPin]) : kDrawBlack;
  // Goes through Draw and not DrawPlain, so a family's own drawing is used; the handles follow so
  // that they lie on top.
  Draw(view, dc, 1, colour);
  if (dc) DrawSelectionHandles(dc);
}

void CBlockObj::DrawStateTextPlain(CViewContext* view, CDC* dc) {
  Draw(view, dc, 1, kDrawBlack);
  if (dc == nullptr) return;
  // The text reports the first output, so a block without one is left with its plain drawing.
  if (m_nPinType[kFirstOutputPin] == PIN_NONE || m_nOutputs < 1) return;
  if (IsKindOf(RUNTIME_CLASS(CBlockOpenX)) || IsKindOf(RUNTIME_CLASS(CBlockFlag))) return;
  const CFont font = MakeValueFont();
  const CFont oldFont = dc->SelectObject(&font);
  CRect r;
  GetPinRect(&r, kFirstOutputPin, kPinMarkSize);
  // Exactly 1 reads as ON here, whereas PinStateColour takes any nonzero value as on.
  const bool on = m_nValue[kFirstOutputPin] == 1;
  dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc->SetTextColor(on ? kDrawStateOn : kDrawBlack);
  dc->TextOut(r.left + 3, r.bottom + 3, CString(on ? u"ON" : u"OFF"));
  dc->SetTextColor(oldColour);
  dc->SelectObject(&oldFont);
}
