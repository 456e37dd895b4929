// Message texts read back: the older series' row records of area C and the
// newer series' pages, the inverse of msgtext_encoder.cpp. They are decoded
// after the whole program area, so that every block an element names exists
// and the element's record layout (which depends on that block's type) is
// known. Positions, widths and counts from the image are checked before any
// cell or list is written; an element that does not fit is left out.
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "blocks/operand_blocks.h"
#include "blocks/time_blocks.h"
#include "image/image_layout.h"
#include "image/msgtext_layout.h"
#include "image/program_decoder.h"
#include "model/block_captions.h"
#include "model/block_codes.h"
#include "model/zarad_doc.h"
#include "msgtext/msg_param_table.h"
#include "msgtext/msg_text_rules.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/param_display_width.h"
#include "msgtext/widget.h"
#include "platform/code_page.h"
#include "platform/composed_text.h"

namespace {

using namespace msgtext_layout;

constexpr COLORREF kValueColour = 0x808080;
constexpr COLORREF kIoColour = 0xC0C0C0;
constexpr COLORREF kGraphicColour = 0xFF8080;

CString OneChar(unsigned c) {
  if (c == 0 || c == u' ') return CString();
  return CString(std::u16string(1, static_cast<char16_t>(c)));
}

// The parameter at position k of those a type shows on the series (the editors' list and
// the download's check read the same list), -1 when it shows none there.
int DisplayParam(int type, int k, bool newerSeries) {
  const std::vector<int> shown = GetMsgDisplayParams(type, newerSeries);
  return k >= 0 && k < static_cast<int>(shown.size()) ? shown[static_cast<size_t>(k)] : -1;
}

int ActualParam(int type, int k) {
  const MsgParamRow* row = FindMsgParamRow(type);
  if (row == nullptr || k < 0 || k >= static_cast<int>(row->actual.size())) return -1;
  return row->actual[static_cast<size_t>(k)];
}

// The parameter of this message text that a value element of marker or kind 3..6 shows.
int OwnParam(int kind) {
  switch (kind) {
    case 3:
      return 34;
    case 4:
      return 1;
    case 5:
      return 2;
    case 6:
      return 3;
    default:
      return -1;
  }
}

// The kind the editors give an element of the message text's own value: the value's place
// in the message text's list of values, the same on both series (unset for a value the list
// lacks).
int OwnKind(int param) {
  const std::vector<int> shown = GetMsgDisplayParams(kTypeMessageText, true);
  const auto at = std::find(shown.begin(), shown.end(), param);
  return at == shown.end() ? MSGELEM_UNSET : static_cast<int>(at - shown.begin());
}

// The position of a stored value code among a type's value codes; -1 when the
// type has none (then the record holds no value-code bytes).
int ValueCodeOrdinal(int type, int code) {
  BYTE bytes[2];
  if (!MsgValueCodeBytes(type, 0, bytes)) return -1;
  for (int k = 0; k < 3; ++k) {
    if (MsgValueCodeBytes(type, k, bytes) && bytes[0] != 0xFF && bytes[0] == code) return k;
  }
  return 0;
}

// The character of a double-byte pair (lead byte x 256 + trail byte) of code page 936 or
// 950, as the code page decodes it: a pair exactly one character gives (the code page's
// table of pairs, turned round once per code page) is that character; any other pair (one
// several characters give, or none) is asked of the code page itself, once each. A page of
// Chinese lines is read back by table lookups, not a conversion per cell.
class CPairDecoder {
 public:
  explicit CPairDecoder(UINT codePage) : m_codePage(codePage) {}
  CString operator()(BYTE lead, BYTE trail) {
    if (m_chars == nullptr) m_chars = &CharsOf(m_codePage);
    const WORD pair = static_cast<WORD>(lead << 8 | trail);
    const char16_t c = (*m_chars)[pair];
    if (c != kAsk && c != kSeveral) return CString(std::u16string(1, c));
    thread_local std::unordered_map<unsigned, CString> asked;
    const unsigned key = m_codePage << 16 | pair;
    const auto found = asked.find(key);
    if (found != asked.end()) return found->second;
    const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    const CodePageText decoded = CodePageToWide(m_codePage, std::string_view(bytes, 2));
    return asked.emplace(key, decoded.ok && decoded.text.GetLength() == 1 ? decoded.text : CString(u"?"))
        .first->second;
  }

 private:
  // (No character of a code page gives these: U+0000 and the noncharacter U+FFFF.)
  static constexpr char16_t kAsk = 0, kSeveral = 0xFFFF;
  // The pairs of a code page turned round: the one character that gives each, else kAsk
  // (kSeveral where several do).
  static std::vector<char16_t> TurnedRound(UINT codePage) {
    std::vector<char16_t> chars(0x10000, kAsk);
    const CDoubleByteTable pairs(codePage);
    for (unsigned c = 0x80; c < 0xFFFF; ++c) {
      const WORD pair = pairs(static_cast<char16_t>(c));
      if (pair == 0) continue;
      char16_t& at = chars[pair];
      at = at == kAsk ? static_cast<char16_t>(c) : kSeveral;
    }
    return chars;
  }
  // Each turned round when it is first asked for.
  static const std::vector<char16_t>& CharsOf(UINT codePage) {
    if (codePage == kCodePageTraditionalChinese) {
      static const std::vector<char16_t> traditional = TurnedRound(kCodePageTraditionalChinese);
      return traditional;
    }
    static const std::vector<char16_t> simplified = TurnedRound(kCodePageSimplifiedChinese);
    return simplified;
  }
  UINT m_codePage;
  const std::vector<char16_t>* m_chars = nullptr;  // turned round at the first pair
};

}  // namespace

void CProgramDecoder::NoteElementLeftOut(const CBlockMSGTEXT* block, int set, int line,
                                         const CComposedText& why) {
  NoteLeftOut(MsgTextLineHeading(block->m_nNumber, set, line, m_bNewer) + AsIs(u"\n") + why);
}

bool CProgramDecoder::DecodeMessageText(CBlockMSGTEXT* block, int message) {
  m_messages.push_back(block);
  (void)message;
  return true;
}

void CProgramDecoder::ResolveMessageTextReferences() {
  for (size_t i = 0; i < m_messages.size() && !m_bFailed; ++i) {
    CBlockMSGTEXT* block = m_messages[i];
    if (!m_bNewer) {
      DecodeMessageTextArea(block, static_cast<int>(i));
      continue;
    }
    if (m_nPageCount == 0) continue;  // the pages were not read
    if (static_cast<int>(i) >= m_nPageCount) {
      Fail(TableText(
          u"The program read from the device is damaged: it holds more message texts than text pages."));
      return;
    }
    DecodeMessageTextPage(block, static_cast<int>(i));
  }
}

void CProgramDecoder::DecodeMessageTextArea(CBlockMSGTEXT* block, int message) {
  const std::span<const BYTE> c = Area(u"C");
  const size_t base = static_cast<size_t>(message) * kTextAreaPerBlock;
  if (base + kTextAreaPerBlock > c.size()) return;
  for (int r = 1; r <= 4; ++r) {
    const BYTE* rec = c.data() + base + static_cast<size_t>(r - 1) * kRecord;
    const int kind = rec[0];
    if (kind == 1) {
      for (int k = 0; k < kOldCells; ++k) {
        const BYTE g = rec[2 + k];
        block->m_strTextSet1[r][k + 1] = g == kLcdBlank ? CString() : OneChar(LcdCharReverse(g));
        if (g == 0) {
          for (int rest = k; rest < kOldCells; ++rest) block->m_strTextSet1[r][rest + 1] = CString();
          break;
        }
      }
      continue;
    }
    if (kind == 0xFF) continue;  // a free record
    if (kind < 2 || kind > 6) {
      NoteElementLeftOut(
          block, 0, r,
          TableText(u"The line's record is of a kind the program does not know (%d); the line was "
                    u"left empty.",
                    kind));
      continue;
    }
    const int col = rec[1];
    CBlockObj* target = block;
    int param = OwnParam(kind);
    int elementKind = OwnKind(param);
    int number = block->m_nNumber;
    size_t textAt = 2;
    if (kind == 2) {
      number = kFirstFunctionBlockNumber + (ReadWordLE(rec + 2) & 0x3FF);
      target = Find(number);
      int type = target != nullptr ? target->m_nType : TypeOfCodeBytes(rec[4], 0);
      // A message text's own values have records of their own: this one names
      // a message text with a value that no message text has.
      if (type == kTypeMessageText) {
        NoteElementLeftOut(
            block, 0, r,
            TableText(u"The element in column %d shows a value of message text B%d that a message "
                      u"text does not have; the element and the line's text were left out.",
                      col + 1, number - kFirstFunctionBlockNumber));
        continue;
      }
      elementKind = rec[5];
      if (dynamic_cast<CBlockRG*>(target) != nullptr) --elementKind;
      param = DisplayParam(type, elementKind, false);
      textAt = 7;
      if (param < 0) {
        NoteElementLeftOut(
            block, 0, r,
            TableText(u"The element in column %d shows value %d of B%d, which the program does not "
                      u"know; the element and the line's text were left out.",
                      col + 1, elementKind, number - kFirstFunctionBlockNumber));
        continue;
      }
    }
    const int width = GetParamDisplayWidth(param);
    // The element must lie inside the row's twelve cells.
    if (param < 0 || col > kOldCells - 1 || col + width > kOldCells) {
      NoteElementLeftOut(
          block, 0, r,
          TableText(u"%s The element and the line's text were left out.",
                    TableText(u"The element in columns %d to %d lies outside the line (columns 1 to %d).",
                              col + 1, col + std::max(width, 1), kOldCells)));
      continue;
    }
    if (kind == 2 && target == nullptr) {
      NoteElementLeftOut(
          block, 0, r,
          TableText(u"The element in column %d names B%d, which the program read from the device "
                    u"does not hold; it shows no value.",
                    col + 1, number - kFirstFunctionBlockNumber));
    }
    if (kind == 5 || kind == 6) textAt += static_cast<size_t>(width);
    const size_t length = static_cast<size_t>(kOldCells - width);
    CString chars[kOldCells];
    int count = 0;
    for (size_t i = 0; i < length && textAt + i < kRecord; ++i) {
      const BYTE g = rec[textAt + i];
      if (g == 0) break;
      chars[count++] = g == kLcdBlank ? CString() : OneChar(LcdCharReverse(g));
    }
    int next = 0;
    for (int k = 0; k < kOldCells; ++k) {
      CString& cell = block->m_strTextSet1[r][k + 1];
      if (k >= col && k < col + width)
        cell = CString();
      else
        cell = next < count ? chars[next++] : CString();
    }
    auto e = std::make_unique<CWidget>(col * 20, (r - 1) * 36, width * 20, 36, kValueColour);
    e->m_nRow = r;
    e->m_nCol = col + 1;
    e->m_pBlock = target;
    e->m_nNumber = number;
    e->m_nParam = param;
    e->m_nKind = elementKind;
    e->m_nWidth = width;
    e->m_pDoc = &m_doc;
    e->m_strLabel = MsgEditorLabel(*e);
    block->m_ElementsSet1[r - 1].push_back(std::move(e));
  }
}

void CProgramDecoder::DecodeMessageTextPage(CBlockMSGTEXT* block, int pageIndex) {
  const BYTE* page = m_image.pages.data() + static_cast<size_t>(pageIndex) * kTextPageSize;
  // Elements first: their attribute columns hold markers, not text attributes.
  bool covered[2][4][kAttrRow] = {};
  for (int set = 0; set < 2; ++set) DecodeMessageElements(block, page, set);
  for (int set = 0; set < 2; ++set) {
    for (int line = 0; line < 4; ++line) {
      for (const auto& e : *block->Elements(set, line)) {
        const int lines = e->GetLineCount();
        const int span = e->m_nKind == MSGELEM_BARGRAPH ? std::max(e->m_nWidth, 2) : std::max(e->m_nWidth, 4);
        for (int l = line; l < line + lines && l < 4; ++l) {
          for (int c = e->m_nCol - 1; c < e->m_nCol - 1 + span && c < kAttrRow; ++c) {
            if (c >= 0) covered[set][l][c] = true;
          }
        }
      }
    }
  }

  for (int set = 0; set < 2; ++set) {
    const int charSet = set == 0 ? m_doc.m_nCharSet1 : m_doc.m_nCharSet2;
    const UINT codePage = charSet == 1 ? kCodePageTraditionalChinese : kCodePageSimplifiedChinese;
    CPairDecoder decode(codePage);
    auto& grid = set == 0 ? block->m_strTextSet1 : block->m_strTextSet2;
    for (int r = 1; r <= 4; ++r) {
      const BYTE* attr = page + set * kSetAttrBytes + (r - 1) * kAttrRow;
      const BYTE* text = page + kTextStart + set * kSetTextBytes + (r - 1) * kTextRowBytes;
      for (int k = 1; k <= kNewCells; ++k) {
        const int a = attr[k - 1];
        const BYTE* t = text + (k - 1) * 2;
        const int w = t[0] | (t[1] << 8);
        // Under an element the attribute is the element's: the text bytes tell
        // a double-byte character (its lead byte is 0x81 or above).
        const bool under = covered[set][r - 1][k - 1];
        const bool doubleByte = charSet <= 1 && (under ? t[1] >= 0x81 : (a == 0x51 || a == 0x61));
        // A double-byte character needs the next column for itself.
        if (doubleByte && k < kNewCells) {
          grid[r][k] = decode(t[1], t[0]);
          grid[r][k + 1] = CString();
          ++k;
          continue;
        }
        const char16_t special = a == 0xFF ? 0 : SpecialChar(w);
        grid[r][k] = OneChar(special != 0 ? special : static_cast<unsigned>(w & 0xFFFF));
      }
    }
  }
  *block->Setting(3) = page[27];
  *block->Setting(4) = page[kSetAttrBytes + 27];
  for (int r = 1; r <= 4; ++r) {
    *block->Setting(5 + 2 * (r - 1)) = page[(r - 1) * kAttrRow + 28];
    *block->Setting(6 + 2 * (r - 1)) = page[kSetAttrBytes + (r - 1) * kAttrRow + 28];
  }
  *block->Setting(1) = page[29];
  *block->Setting(2) = page[30];
}

void CProgramDecoder::DecodeMessageElements(CBlockMSGTEXT* block, const BYTE* page, int set) {
  const BYTE* attrBase = page + set * kSetAttrBytes;
  int bars = 0;
  for (int r = 1; r <= 4; ++r) {
    CBlockMSGTEXT::ElementList& list = *block->Elements(set, r - 1);
    const BYTE* row = attrBase + (r - 1) * kAttrRow;
    int c = 0;
    while (c < kNewCells) {
      CAreaReader rd(row, kAttrRow, static_cast<size_t>(c));
      const int marker = rd.Byte();
      std::unique_ptr<CWidget> e;
      int next = c + 1;
      const auto make = [&](int cx, int cy, COLORREF colour) {
        e = std::make_unique<CWidget>(c * 20, (r - 1) * 37, cx, cy, colour);
        e->m_nRow = r;
        e->m_nCol = c + 1;
        e->m_pDoc = &m_doc;
      };
      // What was left out here, and why.
      const auto leftOut = [&](const CComposedText& why) { NoteElementLeftOut(block, set, r, why); };
      // A rule of the display the element breaks: the element is not taken.
      const auto dropped = [&](const CComposedText& rule) {
        leftOut(TableText(u"%s It was left out.", rule));
      };
      const auto outside = [&](int width) {
        dropped(TableText(u"The element in columns %d to %d lies outside the line (columns 1 to %d).", c + 1,
                          c + width, kNewCells));
      };
      // An element kept without its block: the device's record names a block the image lacks.
      const auto missing = [&](int number) {
        leftOut(
            TableText(u"The element in column %d names B%d, which the program read from the device does "
                      u"not hold; it shows no value.",
                      c + 1, number - kFirstFunctionBlockNumber));
      };
      // The value code of a graphic element and the parameter it selects. The
      // record holds the two bytes when it was written for a block whose type
      // has value codes; every block whose actual values an element can show
      // has them, so the bytes of a block the image lacks are passed over too
      // (the fields after them are read where they stand).
      const auto valueCode = [&](CWidget& w, CAreaReader& from) {
        const CBlockObj* b = Find(w.m_nNumber);
        w.m_pBlock = const_cast<CBlockObj*>(b);
        BYTE probe[2];
        if (b != nullptr && !MsgValueCodeBytes(b->m_nType, 0, probe)) return;
        const int code = from.Byte();
        from.Skip(1);
        if (b == nullptr) return;
        w.m_nValueIndex = std::max(ValueCodeOrdinal(b->m_nType, code), 0);
        w.m_nParam = ActualParam(b->m_nType, w.m_nValueIndex);
      };
      switch (marker) {
        case 2: {
          next = c + 4;  // a record left out is passed over whole
          const int codeByte = rd.Byte();
          const int word = rd.Word();
          const int number = kFirstFunctionBlockNumber + (word & 0xFFF);
          CBlockObj* b = Find(number);
          const int type = b != nullptr ? b->m_nType : TypeOfCodeBytes(codeByte, 0);
          const int kind = (word >> 12) & 0xF;
          const int param = DisplayParam(type, kind, true);
          // A parameter the catalogue does not list keeps the element, one cell wide.
          const int width = std::max(GetParamDisplayWidth(param), 1);
          if (c + width > kNewCells) {
            outside(width);
            break;
          }
          if (b == nullptr) missing(number);
          make(width * 20, 37, kValueColour);
          e->m_pBlock = b;
          e->m_nNumber = number;
          e->m_nParam = param;
          e->m_nKind = kind;
          e->m_nWidth = width;
          next = c + std::max(width, 4);
          break;
        }
        case 3:
        case 4:
        case 5:
        case 6: {
          const int param = OwnParam(marker);
          const int width = GetParamDisplayWidth(param);
          if (width <= 0 || c + width > kNewCells) {
            outside(std::max(width, 1));
            break;
          }
          make(width * 20, 37, kValueColour);
          e->m_pBlock = block;
          e->m_nNumber = block->m_nNumber;
          e->m_nParam = param;
          e->m_nKind = OwnKind(param);
          e->m_nWidth = width;
          next = c + width;
          break;
        }
        case 7:
        case 14: {
          next = c + (marker == 7 ? 4 : 3);
          if (marker == 7) rd.Skip(1);
          const int word = rd.Word();
          const int analogType = marker == 7 ? kTypeAnalogInput : kTypeAnalogFlag;
          int number = 0;
          int type = 0;
          if (!OperandOfWord(word, &number, &type) || type != analogType) {
            leftOut(
                TableText(u"The element in column %d names no operand the program knows (%04X); it was left "
                          u"out.",
                          c + 1, static_cast<unsigned>(word)));
            break;
          }
          const int param = GetMsgFirstParam(analogType);
          const int width = std::max(GetParamDisplayWidth(param), 1);
          if (c + width > kNewCells) {
            outside(width);
            break;
          }
          make(width * 20, 37, kValueColour);
          e->m_pBlock = OperandBlock(number, analogType);  // the element's operand, made on demand
          e->m_nNumber = number;
          e->m_nParam = param;
          e->m_nKind = 0;  // a filter element shows the operand's first value, as the editor places it
          e->m_nWidth = width;
          next = c + std::max(width, marker == 7 ? 4 : 3);
          break;
        }
        case 8: {
          next = c + 8;
          const int name = rd.Byte();
          const int word = rd.Word();
          if (name >= kMaxIoNames) {
            leftOut(
                TableText(u"The I/O status name in column %d has the number %d; a character set holds %d "
                          u"names. It was left out.",
                          c + 1, name + 1, kMaxIoNames));
            break;
          }
          if (c + 8 > kNewCells) {
            outside(8);
            break;
          }
          make(160, 37, kIoColour);
          int number = word;
          int type = 0;
          CBlockObj* b = nullptr;
          if (((word >> 12) & 0xF) == 7) {
            number = kFirstFunctionBlockNumber + (word & 0x3FF);
            b = Find(number);
            if (b == nullptr) missing(number);
          } else if (word != 0xFFFF && OperandOfWord(word, &number, &type)) {
            b = OperandBlock(number, type);
          }
          e->m_pBlock = b;
          e->m_nNumber = number;
          if (b != nullptr) e->m_nParam = GetMsgFirstParam(b->m_nType);
          e->m_nKind = MSGELEM_IOSTATUS;
          e->m_nWidth = kMsgIoStatusNameWidth;
          const BYTE* names = page + kIoNameStart + set * kSetIoNameBytes + name * kIoNameBytes;
          // Each byte is one letter of a name, a blank included (the editor's
          // empty letter); only a zero byte is an empty text.
          for (int i = 0; i < kIoNameBytes; ++i) {
            const int text = i < 8 ? 10 + i : 11 + i;
            e->m_strCell[text / CWidget::kCellCols][text % CWidget::kCellCols] =
                names[i] == 0 ? CString() : CString(std::u16string(1, static_cast<char16_t>(names[i])));
          }
          next = c + 8;
          break;
        }
        case 10: {
          next = c + 11;
          rd.Skip(1);
          const int number = kFirstFunctionBlockNumber + (rd.Word() & 0x3FF);
          if (c + 11 > kNewCells) {
            outside(11);
            break;
          }
          make(220, 37, kGraphicColour);
          e->m_nNumber = number;
          valueCode(*e, rd);
          if (e->m_pBlock == nullptr) missing(number);
          e->m_nOption = rd.Byte();
          e->m_nKind = MSGELEM_SCALETIME;
          e->m_nWidth = kMsgScaleTimeWidth;
          next = c + 11;
          break;
        }
        case 11:
        case 12: {
          next = c + 12;
          rd.Skip(1);
          const int number = kFirstFunctionBlockNumber + (rd.Word() & 0x3FF);
          if (r + 2 > 4) {
            dropped(marker == 11
                        ? TableText(u"The scope in columns %d to %d needs 3 lines and must start in "
                                    u"line 1 or 2.",
                                    c + 1, c + 12)
                        : TableText(u"The pointer in columns %d to %d needs 3 lines and must start in "
                                    u"line 1 or 2.",
                                    c + 1, c + 12));
            break;
          }
          if (c + 12 > kNewCells) {
            outside(12);
            break;
          }
          make(240, 111, kGraphicColour);
          e->m_nNumber = number;
          valueCode(*e, rd);
          if (e->m_pBlock == nullptr) missing(number);
          e->m_nMax = rd.SignedWord();
          e->m_nMin = rd.SignedWord();
          // A scope's time is the program's (each scope record carries it); a pointer keeps
          // the size its dialog leaves it.
          if (marker == 11) m_doc.m_nScopeTime = rd.Word();
          e->m_nOption = marker == 11 ? m_doc.m_nScopeTime : kMsgPointerSize;
          e->m_nKind = marker == 11 ? MSGELEM_SCOPE : MSGELEM_POINTER;
          e->m_nWidth = 12;
          next = c + 12;
          break;
        }
        case 27:
        case 28:
        case 43:
        case 44:
          next = c + 12;
          break;
        case 0xA9: {
          next = c + 2;
          rd.Skip(1);
          if (bars >= kMaxBars) {
            leftOut(
                TableText(u"The bar graph in column %d is one more than the %d bar graphs a character set "
                          u"holds; it was left out.",
                          c + 1, kMaxBars));
            break;
          }
          CAreaReader bar(page + kBarStart + set * kSetBarBytes + bars * kBarBytes, kBarBytes);
          ++bars;
          const int number = kFirstFunctionBlockNumber + (bar.Word() & 0x3FF);
          auto w = std::make_unique<CWidget>();
          w->m_nNumber = number;
          valueCode(*w, bar);
          const int max = bar.SignedWord();
          const int min = bar.SignedWord();
          bar.Skip(1);
          const int width = bar.Byte() + 1;
          if (c + width > kNewCells) {
            outside(width);
            break;
          }
          if (w->m_pBlock == nullptr) missing(number);
          make(width * 20, 37, kGraphicColour);
          e->m_nNumber = number;
          e->m_pBlock = w->m_pBlock;
          e->m_nValueIndex = w->m_nValueIndex;
          e->m_nParam = w->m_nParam;
          e->m_nMax = max;
          e->m_nMin = min;
          e->m_nKind = MSGELEM_BARGRAPH;
          e->m_nWidth = width;
          e->m_nOption = width;  // a bar's length in cells
          next = c + std::max(width, 2);
          break;
        }
        case 0xDD: {
          const int part = rd.Byte();
          const int picture = rd.Byte();
          next = c + 12;
          if (part != 0) break;  // the graph's further lines
          if (r + 3 > 4) {
            dropped(TableText(u"The graph in columns %d to %d needs 4 lines and must start in line 1.", c + 1,
                              c + 12));
            break;
          }
          if (c + 12 > kNewCells) {
            outside(12);
            break;
          }
          make(240, 148, kGraphicColour);
          e->m_nOption = picture;
          e->m_nKind = MSGELEM_GRAPH;
          e->m_nWidth = 12;
          break;
        }
        case 0:
          // What the compile writes for an element that names a message text
          // with a value no message text has.
          leftOut(
              TableText(u"The element in column %d shows a value that a message text does not have; it was "
                        u"left out.",
                        c + 1));
          break;
        default:
          break;
      }
      if (e) {
        // The editor's words, as it labels an element it places.
        e->m_strLabel = MsgEditorLabel(*e);
        list.push_back(std::move(e));
      }
      c = next;
    }
  }
}
