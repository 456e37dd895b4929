/*
 * Turns a diagram's blocks into a sorted list of named entries, finds the entry whose name starts
 * with a typed text, and scrolls the editor to a block. Function-diagram blocks are named from
 * their own number, ladder elements from the operand they address, and a block that fits neither
 * gets its bare number. Each entry carries a shown text and a separate sort key, built together so
 * that the two agree. The block number in an entry is what CenterOnBlock looks up again.
 */
#include "editor/goto_block.h"

#include <algorithm>

#include "editor/diagram_editor.h"
#include "model/block_obj.h"
#include "model/name_tables.h"
#include "model/zarad_doc.h"

namespace {

// Function-block-diagram blocks: the name from the block's own number.
bool NameOfFbdBlock(const CBlockObj& b, const CString& s, CString* text, CString* key) {
  // One range of type codes, both ends included, that shares a prefix and a numbering base.
  struct Row {
    int first, last;
    int base;
    const char16_t* prefix;
    int group;    // operand groups of the display (0: plain number)
    bool dotted;  // "S%d.%d"
  };
  static constexpr Row kRows[] = {
      {kFirstLogicType, kLastTimeCode, kFirstFunctionBlockNumber, u"B", 0, false},
      {kFirstExtendedType, kLastExtendedCode, kFirstFunctionBlockNumber, u"B", 0, false},
      {kTypeInput, kTypeInput, kFirstInputOperand, u"I", 32, false},
      {kTypeShiftBit, kTypeShiftBit, kFirstShiftBitOperand, u"S", 16, true},
      {kTypeLowSignal, kTypeLowSignal, kFirstLowOperand, u"Low", 0, false},
      {kTypeHighSignal, kTypeHighSignal, kFirstHighOperand, u"High", 0, false},
      {kTypeOutput, kTypeOutput, kFirstOutputOperand, u"Q", 16, false},
      {kTypeOpenConnector, kTypeOpenConnector, kFirstOpenConnectorOperand, u"X", 0, false},
      {kTypeFlag, kTypeFlag, kFirstFlagOperand, u"M", 0, false},
      {kTypeAnalogInput, kTypeAnalogInput, kFirstAnalogInputOperand, u"AI", 8, false},
      {kTypeAnalogOutput, kTypeAnalogOutput, kFirstAnalogOutputOperand, u"AQ", 4, false},
      {kTypeAnalogFlag, kTypeAnalogFlag, kFirstAnalogFlagOperand, u"AM", 0, false},
      {kTypeFunctionKey, kTypeFunctionKey, kFirstFunctionKeyOperand, u"F", 0, false},
  };
  const int t = b.m_nType;
  for (const Row& r : kRows) {
    if (t < r.first || t > r.last) continue;
    const int n = b.m_nNumber - r.base;
    // With a group, the text splits the number into group and member while the key keeps it whole:
    // input 37 in groups of 32 shows as "I105" and sorts as "I0037". Shift bit 18 in groups of 16
    // shows as "S1.2".
    if (r.group > 0) {
      *text = r.dotted ? FormatString(u"%ls%d.%d%ls", r.prefix, n / r.group, n % r.group, s.GetString())
                       : FormatString(u"%ls%d%02d%ls", r.prefix, n / r.group, n % r.group, s.GetString());
    } else {
      *text = FormatString(u"%ls%d%ls", r.prefix, n, s.GetString());
    }
    *key = t == kTypeFunctionKey ? *text : FormatString(u"%ls%04d%ls", r.prefix, n, s.GetString());
    return true;
  }
  // Neither text nor key has been touched here; the caller fills both from the block's number.
  return false;
}

// Ladder elements: the name from the operand they address.
void NameOfLadderElement(const CZaradDoc& doc, const CBlockObj& b, const CString& s, CString* text,
                         CString* key) {
  const int t = b.m_nType;
  CString prefix;
  int base = 0;
  // The defaults by element type. They stand unless the operand's range below lists this type.
  switch (t) {
    case kTypeMakeContact:
    case kTypeBreakContact:
      prefix = u"I";
      base = kFirstInputOperand;
      break;
    case kTypeAnalogContact:
      prefix = u"AI";
      base = kFirstAnalogInputOperand;
      break;
    case kTypeRelayCoil:
    case kTypeInvertedCoil:
      prefix = u"Q";
      base = kFirstOutputOperand;
      break;
    default:
      prefix = u"AQ";
      base = kFirstAnalogOutputOperand;
      break;
  }
  int group = 0;
  int j = b.m_nOperand;
  // Prefix and base change only for the listed types, and a negative newBase keeps the old base.
  // The group is taken over whether or not the type is listed.
  auto set = [&](std::initializer_list<int> types, const char16_t* p, int newBase, int g) {
    if (std::find(types.begin(), types.end(), t) != types.end()) {
      prefix = p;
      if (newBase >= 0) base = newBase;
    }
    group = g;
  };
  constexpr int kMake = kTypeMakeContact, kBreak = kTypeBreakContact, kAnalog = kTypeAnalogContact;
  constexpr int kCoil = kTypeRelayCoil, kInverted = kTypeInvertedCoil, kAnalogOut = kTypeLadderAnalogOutput;
  // The ranges are tested from the highest start down, so each test needs only a lower bound. A
  // new range must go in at its place in this order.
  if (j >= kFirstLadderAnalogOutputNumber) {
    // From here up the operand is the number of another element. The name comes from the operand
    // of that element, so j is replaced by it; when the element is not found, j and the defaults
    // stay.
    if (const CBlockObj* e = doc.FindBlockByNumber(j)) {
      const int l = e->m_nOperand;
      if (l >= kFirstAnalogFlagOperand) {
        set({kAnalog}, u"AM", kFirstAnalogFlagOperand, 0);
        j = l;
      } else if (l >= kFirstAnalogOutputOperand) {
        set({kAnalog}, u"AQ", kFirstAnalogOutputOperand, 4);
        j = l;
      }
    }
  } else if (j >= kFirstCoilNumber) {
    if (const CBlockObj* e = doc.FindBlockByNumber(j)) {
      const int l = e->m_nOperand;
      // The same step through a coil: a contact reading a coil that drives a flag is named after
      // the flag.
      if (l >= kFirstFlagOperand) {
        set({kMake, kBreak}, u"M", kFirstFlagOperand, 0);
        j = l;
      } else if (l >= kFirstOutputOperand) {
        set({kMake, kBreak}, u"Q", kFirstOutputOperand, 16);
        j = l;
      }
    }
  } else if (j >= kFirstFunctionBlockNumber) {
    set({kMake, kBreak, kAnalog}, u"B", kFirstFunctionBlockNumber, 0);
  } else if (j >= kFirstOpenConnectorOperand) {
    set({kCoil}, u"X", kFirstOpenConnectorOperand, 0);
  } else if (j >= kFirstAnalogFlagOperand) {
    set({kAnalog, kAnalogOut}, u"AM", kFirstAnalogFlagOperand, 0);
  } else if (j >= kFirstAnalogOutputOperand) {
    set({kAnalog, kAnalogOut}, u"AQ", kFirstAnalogOutputOperand, 4);
  } else if (j >= kFirstAnalogInputOperand) {
    set({kAnalog}, u"AI", kFirstAnalogInputOperand, 8);
  } else if (j >= kFirstHighOperand) {
    set({kMake, kBreak}, u"High", -1, -1);
  } else if (j >= kFirstLowOperand) {
    set({kMake, kBreak}, u"Low", -1, -1);
  } else if (j >= kFirstFlagOperand) {
    set({kMake, kBreak, kCoil, kInverted}, u"M", kFirstFlagOperand, 0);
  } else if (j >= kFirstFunctionKeyOperand) {
    set({kMake, kBreak, kCoil, kInverted}, u"F", kFirstFunctionKeyOperand, 0);
  } else if (j >= kFirstShiftBitOperand) {
    set({kMake, kBreak}, u"S", kFirstShiftBitOperand, 16);
  } else if (j >= kFirstOutputOperand) {
    set({kMake, kBreak, kCoil, kInverted}, u"Q", kFirstOutputOperand, 16);
  } else if (j >= kFirstInputOperand) {
    set({kMake, kBreak, kCoil}, u"I", kFirstInputOperand, 32);
  }
  const int d = j - base;
  const int n = b.m_nNumber;
  // A positive group splits the number, a negative one leaves it out (High and Low), and zero
  // prints it plain. All three keys end in the element's own number, so several contacts on one
  // operand sort by that number.
  if (group > 0) {
    // Only shift bits lie between these bounds. Bit 18 shows here as "S1.02", with two digits
    // after the dot.
    const bool dotted = j >= kFirstShiftBitOperand && j < kFirstFunctionKeyOperand;
    *text = FormatString(dotted ? u"%ls%d.%02d%ls" : u"%ls%d%02d%ls", prefix.GetString(), d / group,
                         d % group, s.GetString());
    *key = FormatString(u"%ls%d%02d%ls%05d", prefix.GetString(), d / group, d % group, s.GetString(), n);
  } else if (group < 0) {
    *text = prefix + s;
    *key = FormatString(u"%ls%ls%05d", prefix.GetString(), s.GetString(), n);
  } else {
    *text = FormatString(u"%ls%d%ls", prefix.GetString(), d, s.GetString());
    *key = FormatString(u"%ls%04d%ls%05d", prefix.GetString(), d, s.GetString(), n);
  }
}

}  // namespace

std::vector<GoToBlockEntry> BuildGoToBlockList(const CZaradDoc& doc) {
  std::vector<GoToBlockEntry> entries;
  // The contacts name the elements they read by number: looked up in an index.
  CBlockNumberIndexScope numbers(doc);
  for (const CBlockObj* b : doc.m_blocks) {
    // This comes before the ladder test, so type codes from this bound up are left out whatever
    // their kind.
    if (b->m_nType >= kTypeMaleConnector) continue;
    const CString s = BlockTypeName(b->m_nType);
    GoToBlockEntry e{CString(), b->m_nNumber, CString()};
    if (IsLadderType(b->m_nType)) {
      NameOfLadderElement(doc, *b, s, &e.text, &e.key);
    } else if (!NameOfFbdBlock(*b, s, &e.text, &e.key)) {
      // A kind without an operand name (the cursor keys): its own number.
      e.text = FormatString(u"%d%ls", b->m_nNumber, s.GetString());
      // The key starts with a digit, which places these entries before the names that start with a
      // letter.
      e.key = FormatString(u"%05d%ls", b->m_nNumber, s.GetString());
    }
    entries.push_back(e);
  }
  // Sorted by an ordinal comparison of the keys; equal keys keep the list order.
  std::stable_sort(entries.begin(), entries.end(), [](const GoToBlockEntry& a, const GoToBlockEntry& b2) {
    return a.key.str() < b2.key.str();
  });
  return entries;
}

int FindGoToBlockEntry(const std::vector<GoToBlockEntry>& entries, const CString& typed) {
  // An empty prefix would otherwise match the first entry.
  if (typed.IsEmpty()) return -1;
  CString upper = typed;
  upper.MakeUpper();
  for (size_t i = 0; i < entries.size(); ++i) {
    CString text = entries[i].text;
    text.MakeUpper();
    // Left gives the whole text when it is shorter than the typed one, so that entry does not
    // match. As the list is sorted, "B1" finds block 1 before block 10, but finds block 10 when
    // there is no block 1.
    if (text.Left(upper.GetLength()) == upper) return static_cast<int>(i);
  }
  return -1;
}

void CDiagramEditor::CenterOnBlock(int number) {
  CBlockObj* block = m_pDoc->FindBlockByNumber(number);
  // An unknown number leaves the scroll position and the selection as they were.
  if (!block) return;
  const float zoom = m_pDoc->m_fZoom;
  // Block positions are unzoomed, scroll positions zoomed. The block's m_ptPos, not its middle,
  // goes to the centre of the window: x 400 at zoom 1.5 is 600, which in a window 800 wide asks
  // for scroll position 200. A block near the left or top edge gives a negative target.
  const CPoint centre(static_cast<int>(block->m_ptPos.x * zoom), static_cast<int>(block->m_ptPos.y * zoom));
  ScrollTo(CPoint(centre.x - m_sizeClient.cx / 2, centre.y - m_sizeClient.cy / 2));
  m_pCurBlock = nullptr;
  // The old selection must go first, or the block selected next would be cleared with it.
  ClearSelection(SEL_ALL);
  SelectBlock(block);
  InvalidateDiagram();
}
