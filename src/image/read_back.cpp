#include "image/read_back.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "image/block_fit.h"
#include "image/block_labels.h"
#include "image/carried_values.h"
#include "image/core_rule.h"
#include "image/image_decoder.h"
#include "image/image_layout.h"
#include "image/msgtext_record.h"
#include "image/record_fields.h"
#include "model/block_codes.h"
#include "model/connector_pair_index.h"
#include "model/zarad_doc.h"
#include "msgtext/msg_text_rules.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/widget.h"
#include "platform/composed_text.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"

namespace {

const CComposedText kNewline = AsIs(u"\n");

void Refuse(const CComposedText& text) {
  AfxMessageBox(text, MB_OK | MB_ICONSTOP);
}

// ---- Links --------------------------------------------------------------------------

// A link the compile could not write naming the block the diagram's link names: named.
void RefuseLink(const CZaradDoc& doc, const CZaradCoreRule::LinkNotCarried& link) {
  const CBlockObj& b = *link.block;
  const int pin = link.pin + 1;
  CComposedText said;
  if (link.source != nullptr) {
    // A block the device cannot read as a source (an open connector has no output).
    said = TableText(u"%s cannot be sent: its input %d reads %s, which has no output the device could read.",
                     BlockLabel(b), pin, BlockLabel(*link.source));
  } else if (CBlockObj* half = doc.FindBlockByNumber(link.link)) {
    // Connector pairs that feed only each other.
    const std::vector<CBlockObj*> ring = PairsFeedingThemselves(doc, half);
    if (ring.size() <= 1) {
      said = TableText(
          u"%ls cannot be sent: its input %d reads the connector pair %ls, which feeds itself: no block "
          u"drives it.",
          BlockLabel(b), pin, AsIs(PairLabel(*half)));
    } else {
      // The pairs listed as the interface's language lists names.
      CComposedText pairs;
      for (const CBlockObj* f : ring)
        pairs += (pairs.IsEmpty() ? CComposedText() : TableText(u", ")) + AsIs(PairLabel(*f));
      said = TableText(
          u"%ls cannot be sent: its input %d reads the connector pair %ls, which no block drives: the "
          u"pairs %ls feed each other in a ring.",
          BlockLabel(b), pin, AsIs(PairLabel(*half)), pairs);
    }
  } else {
    said = TableText(
        u"%ls cannot be sent: its input %d names %ls, which the diagram does not hold; the device would get "
        u"the input open.",
        BlockLabel(b), pin, NumberLabel(link.link));
  }
  Refuse(said + kNewline + TableText(u"Connect the input to the output of a block, then download again."));
}

// ---- Records ----------------------------------------------------------------------------

// What an input reads, as the diagram and the device give it: a function block by its
// place, an operand by its number, or nothing.
struct Reads {
  bool wired = false;
  int number = 0;  // a function block: 9000 + its place
  bool operator==(const Reads& o) const { return wired == o.wired && (!wired || number == o.number); }
};

// A level (Low, High) is one block of its kind, whatever its number.
int LevelNumber(const CBlockObj& b) {
  return b.m_nType == kTypeLowSignal    ? kFirstLowOperand
         : b.m_nType == kTypeHighSignal ? kFirstHighOperand
                                        : b.m_nNumber;
}

Reads HeldReads(const CZaradCoreRule& codec, const CBlockObj& b, int pin) {
  const int link = b.m_nSource[pin];
  if (NamesNoBlock(link)) return {};
  const CBlockObj* source = codec.ResolveSource(link);
  if (source == nullptr) return {};
  if (CZaradCoreRule::IsProgramFunctionBlock(*source))
    return {true, kFirstFunctionBlockNumber + codec.Place(*source)};
  return {true, LevelNumber(*source)};
}

Reads BackReads(const CBlockObj& b, int pin) {
  const int link = b.m_nSource[pin];
  if (NamesNoBlock(link)) return {};
  return {true, link};
}

// The block a link read names in the messages: a function block by the diagram's block
// at that place.
CComposedText ReadsLabel(const CZaradCoreRule& codec, const Reads& r) {
  if (IsFunctionBlockNumber(r.number)) {
    const auto& functions = codec.ProgramFunctionBlocks();
    const size_t place = static_cast<size_t>(r.number - kFirstFunctionBlockNumber);
    if (place < functions.size()) return BlockLabel(*functions[place]);
  }
  return NumberLabel(r.number);
}

// How a value is said: a real kept in hundredths with two decimals, else a whole number.
CComposedText ValueText(const CarriedField& f) {
  return f.hundredths ? AsIs(FormatString(u"%.2f", f.value))
                      : AsIs(FormatString(u"%lld", static_cast<long long>(std::llround(f.value))));
}

// The first value of the record that the device would give back otherwise, said; empty
// when the fields the pages show are alike (the difference lies in another byte).
CComposedText FirstValueBack(CBlockObj& held, const CBlockObj& back, WORD model) {
  const bool newer = IsNewerImageSeries(model);
  std::vector<CarriedField> heldValues;
  {
    const CLaidOutAsItsType laidOut(held, model);
    heldValues = ListCarriedBlockValues(held, newer);
  }
  const std::vector<CarriedField> backValues = ListCarriedBlockValues(back, newer);
  for (size_t k = 0; k < heldValues.size() && k < backValues.size(); ++k) {
    const CarriedField& h = heldValues[k];
    const CarriedField& v = backValues[k];
    const bool same =
        h.hundredths ? std::trunc(h.value * 100.0) == std::trunc(v.value * 100.0) : h.value == v.value;
    if (same) continue;
    return TableText(u"%s is %s in the diagram; the device would give it back as %s.", h.name, ValueText(h),
                     ValueText(v));
  }
  return {};
}

// What the device would give back of input pin of a block otherwise than the diagram
// holds it, said; empty when it reads what it reads, negated as it is.
CComposedText InputBack(const CZaradCoreRule& codec, const CBlockObj& held, const CBlockObj& back, int pin) {
  const Reads h = HeldReads(codec, held, pin);
  const Reads v = BackReads(back, pin);
  const int n = pin + 1;
  if (!(h == v)) {
    if (!v.wired)
      return TableText(u"Its input %d reads %ls in the diagram; the device would give it back not connected.",
                       n, ReadsLabel(codec, h));
    if (!h.wired)
      return TableText(
          u"Its input %d is not connected in the diagram; the device would give it back reading %ls.", n,
          ReadsLabel(codec, v));
    return TableText(u"Its input %d reads %ls in the diagram; the device would give it back reading %ls.", n,
                     ReadsLabel(codec, h), ReadsLabel(codec, v));
  }
  // The negation of a link or of an open input (a code in the slot keeps none).
  const int link = held.m_nSource[pin];
  if ((link == LINK_OPEN || !NamesNoBlock(link)) && (held.m_bInvert[pin] != 0) != (back.m_bInvert[pin] != 0))
    return held.m_bInvert[pin] != 0
               ? TableText(
                     u"Its input %d is negated in the diagram; the device would give it back not negated.", n)
               : TableText(
                     u"Its input %d is not negated in the diagram; the device would give it back negated.",
                     n);
  return {};
}

// The block whose record made another's go out otherwise: the one before it when that one
// ran past its length, else the block itself.
const CBlockObj& CauseOf(const CZaradCoreRule& codec, const CBlockObj& block) {
  const int place = codec.Place(block);
  const auto& functions = codec.ProgramFunctionBlocks();
  if (place > 0 && static_cast<size_t>(place) <= functions.size()) {
    const CBlockObj& before = *functions[static_cast<size_t>(place - 1)];
    if (codec.RanPastItsLength(before)) return before;
  }
  return block;
}

// Refuses the record of block, which would come back as back says: the record that
// caused it (its layout, and how far it runs), what would come back, and what to do.
void RefuseRecord(const CZaradCoreRule& codec, const CBlockObj& block, WORD model,
                  const CComposedText& back) {
  const CBlockObj& cause = CauseOf(codec, block);
  CComposedText said;
  if (const RecordLayoutFault fault = FindRecordLayoutFault(cause, model)) {
    said = RecordLayoutFaultText(BlockLabel(cause), fault);
    if (&cause != &block)
      said +=
          kNewline + TableText(u"Its record runs past its length into the record of %ls.", BlockLabel(block));
  } else if (&cause != &block) {
    said = TableText(u"%ls: its record runs past its length into the record of %ls.", BlockLabel(cause),
                     BlockLabel(block));
  }
  // What comes back is said of the block it is about.
  const CComposedText about = TableText(u"%s: %s", BlockLabel(block), back);
  said = said.IsEmpty() ? about : said + kNewline + (&cause != &block ? about : back);
  Refuse(said + kNewline + TableText(u"Replace it with a new block of its kind, then download again."));
}

// ---- Message texts ------------------------------------------------------------------------

// The block a message text's element names (its pointer, else the block of its number).
const CBlockObj* ElementBlock(const CZaradDoc& doc, const CWidget& e) {
  return e.m_pBlock != nullptr ? e.m_pBlock : doc.FindBlockByNumber(e.m_nNumber);
}

// What an element names, as the image keeps it: a function block by its place, an
// operand by its number (a level as its kind), else the number it holds.
int ElementNames(const CZaradCoreRule& codec, const CZaradDoc& doc, const CWidget& e) {
  const CBlockObj* b = ElementBlock(doc, e);
  if (b == nullptr) return e.m_nNumber;
  if (CZaradCoreRule::IsProgramFunctionBlock(*b)) return kFirstFunctionBlockNumber + codec.Place(*b);
  return LevelNumber(*b);
}

// The first element of a message text that the device would give back otherwise, said
// with its line (kept in *set, *line); empty when all come back. Each element is
// compared in what its record keeps (msgtext_record.h): where it stands and how wide the
// device shows it, the block it names, the value it shows (a value's position among
// those of its block, the actual value a graphic element follows where its block's type
// has several), a range, a graph's picture, a scale time's time base, an I/O status name.
CComposedText ElementBack(const CZaradCoreRule& codec, const CZaradDoc& doc, const CZaradDoc& backDoc,
                          const CBlockMSGTEXT& held, const CBlockMSGTEXT& back, bool newer, int* set,
                          int* line) {
  const int lineEnd = newer ? kMsgNewerLastColumn : kMsgOlderLastColumn;
  for (int s = 0; s < (newer ? 2 : 1); ++s) {
    for (int r = 1; r <= 4; ++r) {
      *set = s;
      *line = r;
      const auto& heldList = s == 0 ? held.m_ElementsSet1[r - 1] : held.m_ElementsSet2[r - 1];
      const auto& backList = s == 0 ? back.m_ElementsSet1[r - 1] : back.m_ElementsSet2[r - 1];
      for (const auto& element : heldList) {
        const CWidget& e = *element;
        const int first = e.m_nCol;
        const int last = e.m_nCol + std::max(e.m_nWidth, 1) - 1;
        const auto found =
            std::find_if(backList.begin(), backList.end(),
                         [&e](const std::unique_ptr<CWidget>& f) { return f->m_nCol == e.m_nCol; });
        if (found == backList.end()) {
          if (last > lineEnd)
            return TableText(
                u"The element in columns %d to %d runs past column %d, the end of the line; the device would "
                u"leave it out.",
                first, last, lineEnd);
          return TableText(u"The element in columns %d to %d would not come back from the device.", first,
                           last);
        }
        const CWidget& f = **found;
        if (f.m_nWidth != e.m_nWidth)
          return TableText(
              u"The element in columns %d to %d is shown by the device %d columns wide, in columns %d to %d.",
              first, last, f.m_nWidth, f.m_nCol, f.m_nCol + f.m_nWidth - 1);
        const CBlockObj* block = ElementBlock(doc, e);
        const MsgRecordShape shape = MsgElementRecordShape(e, block);
        const MsgRecord record = shape.record;
        if (record != MsgElementRecordShape(f, ElementBlock(backDoc, f)).record)
          return TableText(
              u"The element in columns %d to %d would come back from the device as another kind of "
              u"element.",
              first, last);
        const int names = ElementNames(codec, doc, e);
        if (record != MsgRecord::kGraph && names != f.m_nNumber)
          return TableText(
              u"The element in columns %d to %d shows a value of %ls in the diagram; the device would give "
              u"it "
              u"back showing one of %ls.",
              first, last, block != nullptr ? BlockLabel(*block) : NumberLabel(e.m_nNumber),
              IsFunctionBlockNumber(f.m_nNumber) &&
                      static_cast<size_t>(f.m_nNumber - kFirstFunctionBlockNumber) <
                          codec.ProgramFunctionBlocks().size()
                  ? BlockLabel(*codec.ProgramFunctionBlocks()[static_cast<size_t>(f.m_nNumber -
                                                                                  kFirstFunctionBlockNumber)])
                  : NumberLabel(f.m_nNumber));
        const bool position =
            record == MsgRecord::kValue && (f.m_nKind != e.m_nKind || f.m_nParam != e.m_nParam);
        const bool actual = shape.hasValueCode && f.m_nValueIndex != e.m_nValueIndex;
        const bool own = record == MsgRecord::kTextParam && f.m_nParam != e.m_nParam;
        if (position || actual || own)
          return TableText(
              u"The element in columns %d to %d would come back from the device showing another "
              u"value of its block.",
              first, last);
        const bool ranged =
            record == MsgRecord::kBarGraph || record == MsgRecord::kPointer || record == MsgRecord::kScope;
        if (ranged && (f.m_nMin != e.m_nMin || f.m_nMax != e.m_nMax))
          return TableText(
              u"The element in columns %d to %d shows %d to %d in the diagram; the device would give it back "
              u"showing %d to %d.",
              first, last, e.m_nMin, e.m_nMax, f.m_nMin, f.m_nMax);
        const bool option = record == MsgRecord::kGraph || record == MsgRecord::kScaleTime;
        if (option && f.m_nOption != e.m_nOption)
          return TableText(
              u"The element in columns %d to %d holds the setting %d in the diagram; the device would give "
              u"it "
              u"back holding %d.",
              first, last, e.m_nOption, f.m_nOption);
        if (record == MsgRecord::kIoName) {
          for (int text = 10; text <= 26; ++text) {
            if (text == 18) continue;  // (the one cell between the two names)
            const CString& h = e.m_strCell[text / CWidget::kCellCols][text % CWidget::kCellCols];
            const CString& v = f.m_strCell[text / CWidget::kCellCols][text % CWidget::kCellCols];
            if (StatusLetterByte(h) != StatusLetterByte(v))
              return TableText(
                  u"The element in columns %d to %d would come back from the device with another name.",
                  first, last);
          }
        }
      }
      for (const auto& element : backList) {
        const CWidget& f = *element;
        const bool heldThere =
            std::any_of(heldList.begin(), heldList.end(),
                        [&f](const std::unique_ptr<CWidget>& e) { return e->m_nCol == f.m_nCol; });
        if (!heldThere)
          return TableText(
              u"The device would show an element in columns %d to %d that the line does not hold.", f.m_nCol,
              f.m_nCol + f.m_nWidth - 1);
      }
    }
  }
  return {};
}

}  // namespace

bool CheckReadBack(CZaradDoc& doc, CZaradCoreRule& codec, const ProgramImage& image) {
  // A link the compile could not write as it is held is named without a read-back.
  if (codec.FirstLinkNotCarried().block != nullptr) {
    RefuseLink(doc, codec.FirstLinkNotCarried());
    return false;
  }
  const std::vector<CBlockObj*>& functions = codec.ProgramFunctionBlocks();
  const std::vector<CBlockObj*>& records = codec.RecordsToReadBack();
  const bool texts = std::any_of(functions.begin(), functions.end(),
                                 [](const CBlockObj* b) { return b->m_nType == kTypeMessageText; });
  if (records.empty() && !texts) return true;

  const WORD model = doc.m_wModelCode;
  const bool newer = IsNewerImageSeries(model);
  CZaradDoc back(NewDocumentSettings{kDocFbd, model});
  CString error;
  if (!ReadBackProgramImage(image, model, back, error)) {
    const CComposedText said =
        TableText(u"The device would get a program it could not give back: %ls", AsIs(error));
    if (!records.empty())
      RefuseRecord(codec, CauseOf(codec, *records.front()), model, said);
    else
      Refuse(said);
    return false;
  }
  std::unordered_map<int, const CBlockObj*> backByNumber;
  for (const CBlockObj* b : back.m_blocks) backByNumber.emplace(b->m_nNumber, b);
  const auto backAt = [&backByNumber](size_t place) -> const CBlockObj* {
    const auto found = backByNumber.find(kFirstFunctionBlockNumber + static_cast<int>(place));
    return found != backByNumber.end() ? found->second : nullptr;
  };
  // Every function block comes back in its place, of its kind, and none past them (a
  // record that does not lie as its type's puts the records after it out of step).
  for (size_t place = 0; place < functions.size(); ++place) {
    const CBlockObj* read = backAt(place);
    if (read != nullptr && read->m_nType == functions[place]->m_nType) continue;
    // Named by the record laid out otherwise, or run past its length, that put it out of step.
    const CBlockObj* named = functions[place];
    for (const CBlockObj* odd : records)
      if (codec.Place(*odd) <= static_cast<int>(place) &&
          (FindRecordLayoutFault(*odd, model) || codec.RanPastItsLength(*odd)))
        named = odd;
    RefuseRecord(codec, *named, model,
                 named == functions[place]
                     ? TableText(u"The device would not give it back as a block of its kind.")
                     : TableText(u"The device would not give back %ls, after it, as a block of its kind.",
                                 BlockLabel(*functions[place])));
    return false;
  }
  if (backAt(functions.size()) != nullptr && !functions.empty()) {
    RefuseRecord(codec, *functions.back(), model,
                 TableText(u"The device would give back more blocks than the diagram holds."));
    return false;
  }

  // Each record read back: a block of its type, its inputs reading what they read, its
  // record the one a block of its type makes with its values.
  for (CBlockObj* block : records) {
    const size_t place = static_cast<size_t>(codec.Place(*block));
    const CBlockObj* read = backAt(place);
    if (read == nullptr || read->GetRuntimeClass() != block->GetRuntimeClass()) {
      RefuseRecord(codec, *block, model,
                   TableText(u"The device would not give it back as a block of its kind."));
      return false;
    }
    for (int pin = 0; pin < read->InputPinCount(); ++pin) {
      const CComposedText said = InputBack(codec, *block, *read, pin);
      if (!said.IsEmpty()) {
        RefuseRecord(codec, *block, model, said);
        return false;
      }
    }
    const int offset = codec.RecordOffset(*block);
    std::vector<BYTE> asItsType;
    {
      const CLaidOutAsItsType laidOut(*block, model);
      asItsType = codec.EncodeRecord(block);
    }
    const std::vector<BYTE>& j = image.program;
    size_t differs = asItsType.size();
    for (size_t k = 0; k < asItsType.size(); ++k) {
      const size_t at = static_cast<size_t>(offset) + k;
      if (offset < 0 || at >= j.size() || j[at] != asItsType[k]) {
        differs = k;
        break;
      }
    }
    if (differs == asItsType.size()) continue;
    CComposedText said = FirstValueBack(*block, *read, model);
    if (said.IsEmpty())
      said = TableText(
          u"Its record differs from the one a block of its kind makes with its values, from byte %d of it "
          u"on.",
          static_cast<int>(differs));
    RefuseRecord(codec, *block, model, said);
    return false;
  }

  // Each message text's elements read back.
  for (size_t place = 0; place < functions.size(); ++place) {
    const CBlockObj* block = functions[place];
    if (block->m_nType != kTypeMessageText) continue;
    const auto* held = dynamic_cast<const CBlockMSGTEXT*>(block);
    const auto* read = dynamic_cast<const CBlockMSGTEXT*>(backAt(place));
    if (held == nullptr || read == nullptr) continue;
    int set = 0;
    int line = 0;
    const CComposedText said = ElementBack(codec, doc, back, *held, *read, newer, &set, &line);
    if (said.IsEmpty()) continue;
    Refuse(MsgTextLineHeading(block->m_nNumber, set, line, newer) + kNewline + said + kNewline +
           TableText(u"Correct it in the message text, then download again."));
    return false;
  }
  return true;
}
