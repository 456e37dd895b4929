#include "image/read_back.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "blocks/analog_blocks.h"
#include "blocks/comm_blocks.h"
#include "blocks/data_log_block.h"
#include "blocks/operand_blocks.h"
#include "blocks/page_fields.h"
#include "blocks/param_text.h"
#include "blocks/time_blocks.h"
#include "controls/grid_host.h"
#include "image/block_fit.h"
#include "image/block_labels.h"
#include "image/carried_values.h"
#include "image/core_rule.h"
#include "image/image_decoder.h"
#include "image/image_layout.h"
#include "image/msgtext_layout.h"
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

// What the user is told to do about a difference.
enum class Advice {
  kReplace,     // a record laid out otherwise than its type's
  kProperties,  // a value of the block's page
  kText,        // a line of the parameter text (a value its page may not edit)
  kInputs,      // what an input reads
};

CComposedText AdviceText(Advice advice) {
  switch (advice) {
    case Advice::kReplace:
      return TableText(u"Replace it with a new block of its kind, then download again.");
    case Advice::kProperties:
      return TableText(u"Correct it in the block's properties, then download again.");
    case Advice::kText:
      return TableText(
          u"Correct it in the block's properties, or replace it with a new block of its kind, then download "
          u"again.");
    case Advice::kInputs:
      break;
  }
  return TableText(u"Connect the input to the output of a block the device can read, then download again.");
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

// ---- What a block reads --------------------------------------------------------------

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

// The hundredths of a real as the image keeps it: equal when the reals are the same
// number (but for the last bits of a calculation), not when they merely share hundredths.
bool SameReal(double held, double back) {
  const double x = held * 100.0;
  return std::isfinite(x) && std::fabs(x - back * 100.0) <= 1e-9 * std::max(1.0, std::fabs(x));
}

// Whether a value comes back as the page shows it: a flag set or not, a real as it is.
bool SameValue(const CarriedField& held, const CarriedField& back) {
  if (held.hundredths) return SameReal(held.value, back.value);
  if (held.flag) return (held.value != 0) == (back.value != 0);
  return held.value == back.value;
}

// How a value is said: as its page shows it (a Modbus command by its name, a data address
// by its area and index, a word typed in hexadecimal by its digits), a real kept in
// hundredths as it is (at least two decimals), else a whole number. withNumber: a data
// address with its number too (two addresses may name one place).
CComposedText ValueText(const CarriedField& f, bool withNumber = false) {
  const long long n = std::llround(f.value);
  switch (f.form) {
    case FieldForm::kHex:
      if (n >= 0) return AsIs(CBlockMR::DataWordText(static_cast<WORD>(n)));
      break;
    case FieldForm::kModbusCommand:
      if (const int command = CBlockMR::CommandOfFunction(static_cast<int>(n)); command >= 0)
        return AsIs(CBlockMR::CommandName(command, f.aux != 0));
      break;
    case FieldForm::kModbusData: {
      const CBlockMR::DataPlace place = CBlockMR::DataPlaceOf(f.aux, static_cast<WORD>(n));
      if (place.area < 0) break;
      const CString shown = CBlockMR::DataAreaName(f.aux, place.area) + FormatString(u"%d", place.index);
      return AsIs(withNumber ? FormatString(u"%ls (%lld)", shown.GetString(), n) : shown);
    }
    case FieldForm::kModbusArea:
      return AsIs(CBlockMR::DataAreaName(f.aux, static_cast<int>(n >> 16)) +
                  FormatString(u"%lld", n & 0xFFFF));
    case FieldForm::kModbusMode:
      if (n == 0 || n == 1) return FieldCaption(n == 0 ? u"Auto" : u"Manual", n == 0 ? 1180 : 1181);
      break;
    case FieldForm::kNumber:
      break;
  }
  if (!f.hundredths) return AsIs(FormatString(u"%lld", n));
  int decimals = 2;
  for (double x = f.value * 100.0;
       decimals < 9 && std::fabs(x - std::round(x)) > 1e-6 * std::max(1.0, std::fabs(x)); x *= 10.0)
    ++decimals;
  return AsIs(FormatString(u"%.*f", decimals, f.value));
}

// A line of a parameter text as the diagram draws it (without the line's end).
CString LineShown(const ParameterTextLayout& text, int line) {
  CString shown = text.TextOf(line);
  while (!shown.IsEmpty() && shown[shown.GetLength() - 1] == u'\n') shown = shown.Left(shown.GetLength() - 1);
  return shown;
}

bool SameLines(const ParameterTextLayout& a, const ParameterTextLayout& b) {
  if (a.lines.size() != b.lines.size()) return false;
  for (size_t k = 0; k < a.lines.size(); ++k)
    if (a.lines[k].line != b.lines[k].line || a.lines[k].text != b.lines[k].text) return false;
  return true;
}

// A cell of a message text's line as the display shows it: a blank is nothing.
bool SameCell(const CString& held, const CString& back) {
  const auto blank = [](const CString& c) { return c.IsEmpty() || c == CString(u" "); };
  return blank(held) ? blank(back) : held == back;
}

// ---- The read-back ----------------------------------------------------------------------

class CReadBack {
 public:
  CReadBack(CZaradDoc& doc, CZaradCoreRule& codec, const ProgramImage& image)
      : m_doc(doc),
        m_codec(codec),
        m_image(image),
        m_model(doc.m_wModelCode),
        m_newer(IsNewerImageSeries(doc.m_wModelCode)),
        m_functions(codec.ProgramFunctionBlocks()),
        m_back(NewDocumentSettings{kDocFbd, doc.m_wModelCode}) {}

  bool Run();

 private:
  struct Difference {
    CComposedText said;
    Advice advice = Advice::kProperties;
    explicit operator bool() const { return !said.IsEmpty(); }
  };

  // ---- Where things stand in both diagrams ----
  void IndexBack();
  const CBlockObj* BackOperand(int number) const;
  Reads HeldReads(const CBlockObj& b, int pin) const;
  Reads BackReads(const CBlockObj& b, int pin) const;
  CComposedText ReadsLabel(const Reads& r) const;
  CComposedText PlaceLabel(int place) const;

  // ---- A record the device could not read back ----
  const CBlockObj& CauseOf(const CBlockObj& block) const;
  void RefuseFailure(const ReadBackFailure& failure) const;

  // ---- Function blocks ----
  void RefuseBlock(const CBlockObj& block, const Difference& d) const;
  // (noneBack: nothing came back of the block, back is not looked at.)
  Difference InputBack(const CBlockObj& held, const CBlockObj& back, int pin, bool negation,
                       bool noneBack = false) const;
  Difference BlockBack(CBlockObj& held, CBlockObj& back, bool odd) const;
  Difference ReferenceBack(const CBlockObj& held, const CBlockObj& back) const;
  Difference ValuesBack(CBlockObj& held, bool odd, const std::vector<CarriedField>& heldFields,
                        const std::vector<CarriedField>& backFields) const;
  Difference TextBack(const CBlockObj& held, CBlockObj& back) const;
  bool HoldsTheSameFields(const CBlockObj& held, const CBlockObj& back,
                          const std::vector<CarriedField>& heldFields,
                          const std::vector<CarriedField>& backFields) const;
  bool FunctionBlocks();

  // ---- The rest of the image ----
  bool Operands();
  bool DataLog();
  bool Settings();
  bool MessageTexts();
  CComposedText ElementBack(const CBlockMSGTEXT& held, const CBlockMSGTEXT& back, int* set, int* line) const;
  CComposedText CellBack(const CBlockMSGTEXT& held, const CBlockMSGTEXT& back, int* set, int* line) const;
  CComposedText SettingBack(const CBlockMSGTEXT& held, const CBlockMSGTEXT& back) const;

  CZaradDoc& m_doc;
  CZaradCoreRule& m_codec;
  const ProgramImage& m_image;
  const WORD m_model;
  const bool m_newer;
  const std::vector<CBlockObj*>& m_functions;  // the diagram's, by place
  CZaradDoc m_back;
  std::vector<CBlockObj*> m_backFunctions;                 // by place
  std::vector<std::pair<int, CBlockObj*>> m_backOperands;  // by number, the first of each
  CBlockDataLog* m_backLog = nullptr;
  bool m_extraBack = false;  // a function block past the diagram's came back
  // The lists of the block compared and of the block read back (their room kept from block to block).
  mutable std::vector<CarriedField> m_heldFields;
  mutable std::vector<CarriedField> m_backFields;
};

void CReadBack::IndexBack() {
  m_backFunctions.assign(m_functions.size(), nullptr);
  for (CBlockObj* b : m_back.m_blocks) {
    const int place = b->m_nNumber - kFirstFunctionBlockNumber;
    if (CZaradCoreRule::IsProgramFunctionBlock(*b) && place >= 0) {
      if (static_cast<size_t>(place) < m_backFunctions.size()) {
        if (m_backFunctions[static_cast<size_t>(place)] == nullptr)
          m_backFunctions[static_cast<size_t>(place)] = b;
      } else {
        m_extraBack = true;
      }
      continue;
    }
    if (b->m_nType == kTypeDataLog && m_backLog == nullptr) m_backLog = static_cast<CBlockDataLog*>(b);
    m_backOperands.emplace_back(b->m_nNumber, b);
  }
  std::stable_sort(m_backOperands.begin(), m_backOperands.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

const CBlockObj* CReadBack::BackOperand(int number) const {
  const auto found = std::lower_bound(m_backOperands.begin(), m_backOperands.end(), number,
                                      [](const std::pair<int, CBlockObj*>& e, int n) { return e.first < n; });
  return found != m_backOperands.end() && found->first == number ? found->second : nullptr;
}

Reads CReadBack::HeldReads(const CBlockObj& b, int pin) const {
  if (pin >= b.InputPinCount()) return {};
  const int link = b.m_nSource[pin];
  if (NamesNoBlock(link)) return {};
  const CBlockObj* source = m_codec.ResolveSource(link);
  if (source == nullptr) return {};
  if (CZaradCoreRule::IsProgramFunctionBlock(*source))
    return {true, kFirstFunctionBlockNumber + m_codec.Place(*source)};
  return {true, LevelNumber(*source)};
}

// What an input of a block read back reads as Device->PC wires it: a link into a pin the
// block draws no wire to (none, a parameter's), or from a block without an output (a WiFi
// write), gets no wire, and the input comes back not connected.
Reads CReadBack::BackReads(const CBlockObj& b, int pin) const {
  if (pin >= b.InputPinCount()) return {};
  const int link = b.m_nSource[pin];
  if (NamesNoBlock(link) || b.m_nPinType[pin] == PIN_NONE || b.m_nPinType[pin] == PIN_PARAM) return {};
  const int place = link - kFirstFunctionBlockNumber;
  const CBlockObj* source = IsFunctionBlockNumber(link)
                                ? (place >= 0 && static_cast<size_t>(place) < m_backFunctions.size()
                                       ? m_backFunctions[static_cast<size_t>(place)]
                                       : nullptr)
                                : BackOperand(link);
  if (source != nullptr && (source->OutputPinCount() == 0 || source->m_nPinType[kFirstOutputPin] == PIN_NONE))
    return {};
  return {true, link};
}

// A function block by its place in the program, as the diagram names the block there.
CComposedText CReadBack::PlaceLabel(int place) const {
  if (place >= 0 && static_cast<size_t>(place) < m_functions.size())
    return BlockLabel(*m_functions[static_cast<size_t>(place)]);
  return NumberLabel(kFirstFunctionBlockNumber + place);
}

CComposedText CReadBack::ReadsLabel(const Reads& r) const {
  if (IsFunctionBlockNumber(r.number)) return PlaceLabel(r.number - kFirstFunctionBlockNumber);
  return NumberLabel(r.number);
}

// ---- A record the device could not read back ------------------------------------------

// The block whose record made another's go out otherwise: the one before it when that one
// ran past its length, else the block itself.
const CBlockObj& CReadBack::CauseOf(const CBlockObj& block) const {
  const int place = m_codec.Place(block);
  if (place > 0 && static_cast<size_t>(place) <= m_functions.size()) {
    const CBlockObj& before = *m_functions[static_cast<size_t>(place - 1)];
    if (m_codec.RanPastItsLength(before)) return before;
  }
  return block;
}

void CReadBack::RefuseFailure(const ReadBackFailure& failure) const {
  if (failure.where == ReadBackFailure::kDataLog) {
    Refuse(TableText(u"The device could not read the data log back, nor the program with it.") + kNewline +
           AdviceText(Advice::kReplace));
    return;
  }
  if (failure.where == ReadBackFailure::kRecord && !m_functions.empty()) {
    // The record at the place (or past the last: one that ran past its length) and what broke it.
    const size_t place = std::min(static_cast<size_t>(std::max(failure.place, 0)), m_functions.size());
    const CBlockObj& at = place < m_functions.size() ? *m_functions[place] : *m_functions.back();
    const CBlockObj& cause = place < m_functions.size() ? CauseOf(at) : at;
    const RecordLayoutFault fault = FindRecordLayoutFault(cause, m_model);
    Refuse((fault ? RecordLayoutFaultText(BlockLabel(cause), fault)
                  : TableText(u"%ls: the device could not read its record back, nor the records after it.",
                              BlockLabel(cause))) +
           kNewline + AdviceText(Advice::kReplace));
    return;
  }
  Refuse(AsIs(failure.error));
}

// ---- Function blocks -------------------------------------------------------------------------

// Refuses a block that would come back otherwise: the record that caused it when that is
// laid out otherwise than its type's (and how far it runs), the block and what would come
// back, and what to do.
void CReadBack::RefuseBlock(const CBlockObj& block, const Difference& d) const {
  const CBlockObj& cause = CauseOf(block);
  const CComposedText about = TableText(u"%s: %s", BlockLabel(block), d.said);
  CComposedText said;
  Advice advice = d.advice;
  if (const RecordLayoutFault fault = FindRecordLayoutFault(cause, m_model)) {
    said = RecordLayoutFaultText(BlockLabel(cause), fault);
    if (&cause != &block)
      said +=
          kNewline + TableText(u"Its record runs past its length into the record of %ls.", BlockLabel(block));
    said += kNewline + (&cause != &block ? about : d.said);
    advice = Advice::kReplace;
  } else if (&cause != &block) {
    said = TableText(u"%ls: its record runs past its length into the record of %ls.", BlockLabel(cause),
                     BlockLabel(block)) +
           kNewline + about;
    advice = Advice::kReplace;
  } else {
    said = about;
  }
  Refuse(said + kNewline + AdviceText(advice));
}

// What the device would give back of input pin of a block otherwise than the diagram
// shows it, said; empty when it reads what it reads (and, where negation is asked,
// negated as it is).
CReadBack::Difference CReadBack::InputBack(const CBlockObj& held, const CBlockObj& back, int pin,
                                           bool negation, bool noneBack) const {
  const Reads h = HeldReads(held, pin);
  const Reads v = noneBack ? Reads{} : BackReads(back, pin);
  const int n = pin + 1;
  if (!(h == v)) {
    if (!v.wired)
      return {
          TableText(u"Its input %d reads %ls in the diagram; the device would give it back not connected.", n,
                    ReadsLabel(h)),
          Advice::kInputs};
    if (!h.wired)
      return {TableText(
                  u"Its input %d is not connected in the diagram; the device would give it back reading %ls.",
                  n, ReadsLabel(v)),
              Advice::kInputs};
    return {TableText(u"Its input %d reads %ls in the diagram; the device would give it back reading %ls.", n,
                      ReadsLabel(h), ReadsLabel(v)),
            Advice::kInputs};
  }
  if (!negation || noneBack || pin >= held.InputPinCount() || pin >= back.InputPinCount()) return {};
  // The negation of a link or of an open input (a code in the slot keeps none).
  const int link = held.m_nSource[pin];
  if ((link == LINK_OPEN || !NamesNoBlock(link)) && (held.m_bInvert[pin] != 0) != (back.m_bInvert[pin] != 0))
    return {
        held.m_bInvert[pin] != 0
            ? TableText(u"Its input %d is negated in the diagram; the device would give it back not negated.",
                        n)
            : TableText(u"Its input %d is not negated in the diagram; the device would give it back negated.",
                        n),
        Advice::kInputs};
  return {};
}

// The references the record carries (those the device gives back as taken from a block):
// each names in the diagram the block the device would give back.
CReadBack::Difference CReadBack::ReferenceBack(const CBlockObj& held, const CBlockObj& back) const {
  for (int k = 0; k < kRefCount; ++k) {
    // (A flag whose reference the record keeps no word for names nothing: -1.)
    if (back.m_bUseRef[k] == 0 || back.m_nRefNumber[k] < 0) continue;
    const CBlockObj* ref = held.m_bUseRef[k] != 0 ? held.m_pRef[k] : nullptr;
    const int heldPlace =
        ref != nullptr && CZaradCoreRule::IsProgramFunctionBlock(*ref) ? m_codec.Place(*ref) : -1;
    const CComposedText heldName = heldPlace >= 0 ? BlockLabel(*ref) : TableText(u"no block");
    if (back.m_pRef[k] == nullptr)
      return {
          TableText(u"Its parameter reference %d names %ls in the diagram; the device would run it naming "
                    u"%ls, which is no function block of the program.",
                    k + 1, heldName, NumberLabel(back.m_nRefNumber[k])),
          Advice::kProperties};
    const int backPlace = back.m_pRef[k]->m_nNumber - kFirstFunctionBlockNumber;
    if (backPlace != heldPlace)
      return {TableText(u"Its parameter reference %d names %ls in the diagram; the device would give it back "
                        u"naming %ls.",
                        k + 1, heldName, PlaceLabel(backPlace)),
              Advice::kProperties};
  }
  return {};
}

// The first value of the record that the device would give back otherwise, said by its
// page's name; empty when every value the record carries comes back as the page shows it.
// (heldFields, backFields: the lists of the block, laid out as its type where odd, and of
// the block read back.)
CReadBack::Difference CReadBack::ValuesBack(CBlockObj& held, bool odd,
                                            const std::vector<CarriedField>& heldFields,
                                            const std::vector<CarriedField>& backFields) const {
  for (size_t k = 0; k < heldFields.size() && k < backFields.size(); ++k) {
    const CarriedField& h = heldFields[k];
    const CarriedField& v = backFields[k];
    // (A field taken from a block: the references name their blocks, compared before.)
    if (h.ref == v.ref && (h.ref != 0 || !h.carried || !v.carried || SameValue(h, v))) continue;
    // The name is made for the one that differs.
    const CComposedText name = [&] {
      std::optional<CLaidOutAsItsType> laidOut;
      if (odd) laidOut.emplace(held, m_model);
      return CarriedBlockValueName(held, m_newer, k);
    }();
    if (h.ref != 0)
      return {TableText(u"%s is taken from %ls in the diagram; the device would give it back as %s.", name,
                        BlockLabel(*h.refBlock), ValueText(v)),
              Advice::kProperties};
    if (v.ref != 0)
      return {TableText(u"%s is %s in the diagram; the device would give it back taken from %ls.", name,
                        ValueText(h), PlaceLabel(v.refBlock->m_nNumber - kFirstFunctionBlockNumber)),
              Advice::kProperties};
    const bool same = ValueText(h).Shown() == ValueText(v).Shown();
    return {TableText(u"%s is %s in the diagram; the device would give it back as %s.", name,
                      ValueText(h, same), ValueText(v, same)),
            Advice::kProperties};
  }
  return {};
}

// The first line of the parameter text the diagram draws at the block that the block read
// back would draw otherwise (its references named as the diagram names their blocks).
CReadBack::Difference CReadBack::TextBack(const CBlockObj& held, CBlockObj& back) const {
  const ParameterTextLayout shown = BuildParameterTextLayout(held, m_newer);
  // The blocks read back are numbered by their places: their references, for as long as
  // the text is made, are the diagram's blocks at those places.
  CBlockObj* refs[kRefCount];
  std::copy(std::begin(back.m_pRef), std::end(back.m_pRef), refs);
  for (CBlockObj*& ref : back.m_pRef) {
    const int place = ref != nullptr ? ref->m_nNumber - kFirstFunctionBlockNumber : -1;
    if (place >= 0 && static_cast<size_t>(place) < m_functions.size())
      ref = m_functions[static_cast<size_t>(place)];
  }
  // The analog math block's formula shows each value's constant, also of a value a block
  // gives: the record keeps the block there, and the scan writes the block's value over
  // the constant before each evaluation, so the device runs the formula as the diagram
  // does. That constant is read as the diagram holds it.
  constexpr std::array<int CBlockObj::*, kRefCount> kFormulaValues = {
      &CBlockObj::m_nParam10, &CBlockObj::m_nParam15, &CBlockObj::m_nParam20, &CBlockObj::m_nParam22};
  std::array<int, kRefCount> constants{};
  const bool formula = IsKind<CBlockAMATH>(&held) && IsKind<CBlockAMATH>(&back);
  if (formula)
    for (size_t k = 0; k < kRefCount; ++k) {
      constants[k] = back.*kFormulaValues[k];
      if (back.m_pRef[k] != nullptr && held.m_pRef[k] != nullptr)
        back.*kFormulaValues[k] = held.*kFormulaValues[k];
    }
  const ParameterTextLayout given = BuildParameterTextLayout(back, m_newer);
  if (formula)
    for (size_t k = 0; k < kRefCount; ++k) back.*kFormulaValues[k] = constants[k];
  std::copy(std::begin(refs), std::end(refs), back.m_pRef);
  if (SameLines(shown, given)) return {};
  for (int line = 0; line <= kParameterTextLastLine; ++line) {
    const CString h = LineShown(shown, line);
    const CString v = LineShown(given, line);
    if (h == v) continue;
    return {
        TableText(u"Its parameter text shows \"%ls\" in the diagram; the device would give it back showing "
                  u"\"%ls\".",
                  AsIs(h), AsIs(v)),
        Advice::kText};
  }
  return {};
}

// Whether a block read back holds every field of the one list of its kind as the
// diagram's block holds it (carried_values.h; its parameter text reads no other, as the
// tests tie them), and the same references: then its values and its parameter text come
// out alike, and neither is compared.
bool CReadBack::HoldsTheSameFields(const CBlockObj& held, const CBlockObj& back,
                                   const std::vector<CarriedField>& heldFields,
                                   const std::vector<CarriedField>& backFields) const {
  // A block as each diagram numbers it: its place (none -1).
  const auto heldPlace = [this](const CBlockObj* ref) {
    return ref != nullptr && CZaradCoreRule::IsProgramFunctionBlock(*ref) ? m_codec.Place(*ref) : -1;
  };
  const auto backPlace = [](const CBlockObj* ref) {
    return ref != nullptr ? ref->m_nNumber - kFirstFunctionBlockNumber : -1;
  };
  if (heldFields.size() != backFields.size()) return false;
  for (size_t k = 0; k < heldFields.size(); ++k) {
    const CarriedField& h = heldFields[k];
    const CarriedField& v = backFields[k];
    if (h.value != v.value || h.ref != v.ref || h.carried != v.carried ||
        (h.ref != 0 && heldPlace(h.refBlock) != backPlace(v.refBlock)))
      return false;
  }
  for (int k = 0; k < kRefCount; ++k)
    if (held.m_bUseRef[k] != back.m_bUseRef[k] || heldPlace(held.m_pRef[k]) != backPlace(back.m_pRef[k]) ||
        (held.m_pRef[k] != nullptr) != (back.m_pRef[k] != nullptr))
      return false;
  return true;
}

// What the device would give back of a function block otherwise than the diagram shows
// it: its inputs, the blocks its references name, the values its record carries, its
// parameter text and its name, the first that differs.
CReadBack::Difference CReadBack::BlockBack(CBlockObj& held, CBlockObj& back, bool odd) const {
  for (int pin = 0, pins = std::max(held.InputPinCount(), back.InputPinCount()); pin < pins; ++pin)
    if (Difference d = InputBack(held, back, pin, true)) return d;
  if (Difference d = ReferenceBack(held, back)) return d;
  // The fields of the one list: of the block laid out as its type where it is not.
  {
    std::optional<CLaidOutAsItsType> laidOut;
    if (odd) laidOut.emplace(held, m_model);
    ListCarriedBlockValues(held, m_newer, &m_heldFields);
  }
  ListCarriedBlockValues(back, m_newer, &m_backFields);
  if (odd || !HoldsTheSameFields(held, back, m_heldFields, m_backFields)) {
    if (Difference d = ValuesBack(held, odd, m_heldFields, m_backFields)) return d;
    if (Difference d = TextBack(held, back)) return d;
  }
  CString name = held.m_strName;
  name.TrimRight();
  if (name != back.m_strName)
    return {TableText(u"Its name is \"%ls\" in the diagram; the device would give it back as \"%ls\".",
                      AsIs(name), AsIs(back.m_strName)),
            Advice::kProperties};
  return {};
}

bool CReadBack::FunctionBlocks() {
  const std::vector<CBlockObj*>& odd = m_codec.RecordsToReadBack();
  // Every function block comes back in its place, of its kind (a record that does not lie
  // as its type's puts the records after it out of step).
  for (size_t place = 0; place < m_functions.size(); ++place) {
    const CBlockObj& held = *m_functions[place];
    const CBlockObj* back = m_backFunctions[place];
    if (back == nullptr || back->m_nType != held.m_nType ||
        back->GetRuntimeClass() != held.GetRuntimeClass()) {
      // Named by the record laid out otherwise, or run past its length, that put it out of step.
      const CBlockObj* named = &held;
      for (const CBlockObj* o : odd)
        if (m_codec.Place(*o) <= static_cast<int>(place) &&
            (FindRecordLayoutFault(*o, m_model) || m_codec.RanPastItsLength(*o)))
          named = o;
      RefuseBlock(*named,
                  {named == &held
                       ? TableText(u"The device would not give it back as a block of its kind.")
                       : TableText(u"The device would not give back %ls, after it, as a block of its kind.",
                                   BlockLabel(held)),
                   Advice::kReplace});
      return false;
    }
  }
  if (m_extraBack && !m_functions.empty()) {
    RefuseBlock(
        *m_functions.back(),
        {TableText(u"The device would give back more blocks than the diagram holds."), Advice::kReplace});
    return false;
  }
  // Then each as the diagram shows it.
  size_t nextOdd = 0;
  for (size_t place = 0; place < m_functions.size(); ++place) {
    CBlockObj& held = *m_functions[place];
    const bool isOdd = nextOdd < odd.size() && odd[nextOdd] == &held;
    if (isOdd) ++nextOdd;
    if (const Difference d = BlockBack(held, *m_backFunctions[place], isOdd)) {
      RefuseBlock(held, d);
      return false;
    }
  }
  return true;
}

// ---- Operands ------------------------------------------------------------------------------------

// The output-like operands read what they read; the inputs keep their high speed.
bool CReadBack::Operands() {
  for (const CBlockObj* b : m_doc.m_blocks) {
    const int type = b->m_nType;
    if (type == kTypeInput) {
      const auto* input = dynamic_cast<const CBlockIn*>(b);
      if (input == nullptr) continue;
      const auto* back = dynamic_cast<const CBlockIn*>(BackOperand(b->m_nNumber));
      const int speed = back != nullptr ? back->m_bHighSpeed : 0;
      if (input->m_bHighSpeed == speed) continue;
      Refuse(TableText(u"%s: %s is %d in the diagram; the device would give it back as %d.", BlockLabel(*b),
                       AsIs(UiText(157, u"High Speed")), input->m_bHighSpeed, speed) +
             kNewline + AdviceText(Advice::kProperties));
      return false;
    }
    if (type != kTypeOutput && type != kTypeFlag && type != kTypeAnalogOutput && type != kTypeAnalogFlag &&
        type != kTypeOpenConnector)
      continue;
    // (The image keeps no negation of an output's input.)
    const CBlockObj* back = BackOperand(b->m_nNumber);
    if (const Difference d =
            back != nullptr ? InputBack(*b, *back, 0, false) : InputBack(*b, *b, 0, false, true)) {
      Refuse(TableText(u"%s: %s", BlockLabel(*b), d.said) + kNewline + AdviceText(d.advice));
      return false;
    }
  }
  return true;
}

// ---- The data log ----------------------------------------------------------------------------------

bool CReadBack::DataLog() {
  // The newer series carries the data log (the first), the older none.
  if (!m_newer) return true;
  CBlockDataLog* held = nullptr;
  for (CBlockObj* b : m_doc.m_blocks)
    if (b->m_nType == kTypeDataLog && IsKind<CBlockDataLog>(b)) {
      held = static_cast<CBlockDataLog*>(b);
      break;
    }
  const CComposedText owner = TableText(u"The data log");
  const CComposedText correct = TableText(u"Correct it in the data log's properties, then download again.");
  if (held == nullptr) {
    if (m_backLog == nullptr) return true;
    Refuse(TableText(u"The device would give back a data log that the diagram does not hold.") + kNewline +
           AdviceText(Advice::kReplace));
    return false;
  }
  if (m_backLog == nullptr) {
    Refuse(TableText(u"The data log would not come back from the device.") + kNewline +
           AdviceText(Advice::kReplace));
    return false;
  }
  const CBlockDataLog& back = *m_backLog;
  // Its head keeps the one input a device's data log reads, En, whatever input count the
  // block has (a connection into another is refused before the compile).
  if (const Difference d = InputBack(*held, back, 0, true)) {
    Refuse(TableText(u"%s: %s", owner, d.said) + kNewline + AdviceText(d.advice));
    return false;
  }
  // (Protected or not, as its page shows it.)
  if ((record_fields::P(*held, 1) != 0) != (record_fields::P(back, 1) != 0)) {
    Refuse(TableText(u"%s: %s is %d in the diagram; the device would give it back as %d.", owner,
                     TableText(u"Protection Active"), record_fields::P(*held, 1), record_fields::P(back, 1)) +
           kNewline + correct);
    return false;
  }
  const size_t count = held->m_items.size();
  if (back.m_items.size() != count) {
    Refuse(TableText(u"%s: it holds %d items in the diagram; the device would give back %d.", owner,
                     static_cast<int>(count), static_cast<int>(back.m_items.size())) +
           kNewline + correct);
    return false;
  }
  for (size_t k = 0; k < count; ++k) {
    const DataLogItem& h = held->m_items[k];
    const DataLogItem& v = back.m_items[k];
    // What the item records, as the image names it: a function block by its place and
    // the position of its parameter, an operand by its number. Its texts are the editor's
    // words, which the image does not keep: its page shows the texts it writes for what the
    // item records, as an upload gives them, whatever a file keeps.
    const CBlockObj* named = m_codec.FindBlock(h.m_nOperand);
    const bool block = named != nullptr && CZaradDoc::GetTypeClass(static_cast<UINT>(named->m_nType)) == 2;
    const int operand = block ? kFirstFunctionBlockNumber + m_codec.Place(*named) : h.m_nOperand;
    const int position = block ? h.m_nParamIndex : 0;
    if (operand != v.m_nOperand || position != (block ? v.m_nParamIndex : 0)) {
      const auto item = [&](int number, int at, bool ofBlock) {
        const CComposedText what =
            ofBlock ? PlaceLabel(number - kFirstFunctionBlockNumber) : NumberLabel(number);
        return ofBlock ? TableText(u"the parameter at position %d of %ls", at, what) : what;
      };
      Refuse(TableText(
                 u"%s: its item %d records %ls in the diagram; the device would give it back recording %ls.",
                 owner, static_cast<int>(k + 1), item(operand, position, block),
                 item(v.m_nOperand, v.m_nParamIndex, IsFunctionBlockNumber(v.m_nOperand))) +
             kNewline + correct);
      return false;
    }
  }
  return true;
}

// ---- The settings ----------------------------------------------------------------------------------

bool CReadBack::Settings() {
  const auto refuse = [](bool text, const CComposedText& said) {
    Refuse(text ? TableText(u"%s: %s", TableText(u"The message-text settings"), said) + kNewline +
                      TableText(u"Correct it in the message-text settings, then download again.")
                : TableText(u"%s: %s", TableText(u"The program properties"), said) + kNewline +
                      TableText(u"Correct it in the program properties, then download again."));
    return false;
  };
  size_t firstText = 0;
  const std::vector<CarriedField> held = ListCarriedSettingsValues(m_doc, &firstText);
  size_t backFirstText = 0;
  const std::vector<CarriedField> back = ListCarriedSettingsValues(m_back, &backFirstText);
  for (size_t k = 0; k < held.size() && k < back.size(); ++k) {
    if (SameValue(held[k], back[k])) continue;
    return refuse(k >= firstText,
                  TableText(u"%s is %s in the diagram; the device would give it back as %s.",
                            CarriedSettingsValueName(m_doc, k), ValueText(held[k]), ValueText(back[k])));
  }
  // What the image keeps besides: the name and the password, a byte a letter; the
  // synchronisation time; the model's words.
  if (m_doc.m_strProgramName != m_back.m_strProgramName)
    return refuse(false,
                  TableText(u"The program name is \"%ls\" in the diagram; the device would give it back "
                            u"as \"%ls\".",
                            AsIs(m_doc.m_strProgramName), AsIs(m_back.m_strProgramName)));
  if (m_doc.m_strPassword != m_back.m_strPassword)
    return refuse(false, TableText(u"The device would give the program's password back otherwise than the "
                                   u"diagram holds it."));
  const struct {
    long long held, back;
    const char16_t* what;
  } words[] = {{m_doc.m_nSyncTime, m_back.m_nSyncTime, u"the redundancy's synchronisation time"},
               {m_doc.m_wModelCode, m_back.m_wModelCode, u"the model code"},
               {m_doc.m_wModelAux1, m_back.m_wModelAux1, u"the second model word"},
               {m_doc.m_wFirmware, m_back.m_wFirmware, u"the firmware word"},
               {m_doc.m_wModelAux2, m_back.m_wModelAux2, u"the second firmware word"}};
  for (const auto& w : words)
    if (w.held != w.back)
      return refuse(false, TableText(u"%s is %s in the diagram; the device would give it back as %s.",
                                     TableText(w.what), AsIs(FormatString(u"%lld", w.held)),
                                     AsIs(FormatString(u"%lld", w.back))));
  if (!m_newer) return true;
  for (size_t i = 0; i < kAnalogOutputCount; ++i) {
    const int h = i < m_doc.m_aqRangeType.size() ? m_doc.m_aqRangeType[i] : 0;
    const int v = i < m_back.m_aqRangeType.size() ? m_back.m_aqRangeType[i] : 0;
    if (h != v)
      return refuse(false, TableText(u"The range type of AQ%d is %d in the diagram; the device would give it "
                                     u"back as %d.",
                                     static_cast<int>(i) + 1, h, v));
  }
  if (m_doc.m_nTickerLineMs != m_back.m_nTickerLineMs)
    return refuse(true, TickerLineNotRunText(m_doc.m_nTickerLineMs, m_back.m_nTickerLineMs));
  // The scope time goes in each scope's record: a program without a scope keeps none, and an
  // upload gives a new document's back.
  if (m_doc.m_nScopeTime != m_back.m_nScopeTime) {
    const auto scope = [](const std::unique_ptr<CWidget>& e) { return e->m_nKind == MSGELEM_SCOPE; };
    bool scoped = false;
    for (const CBlockObj* b : m_functions)
      if (const auto* text = dynamic_cast<const CBlockMSGTEXT*>(b))
        for (int line = 0; line < 4 && !scoped; ++line)
          scoped = std::any_of(text->m_ElementsSet1[line].begin(), text->m_ElementsSet1[line].end(), scope) ||
                   std::any_of(text->m_ElementsSet2[line].begin(), text->m_ElementsSet2[line].end(), scope);
    const CComposedText name = FieldCaption(u"Scope time setting", -1);
    return refuse(true, scoped
                            ? TableText(u"%s is %s in the diagram; the device would give it back as %s.",
                                        name, AsIs(FormatString(u"%d", m_doc.m_nScopeTime)),
                                        AsIs(FormatString(u"%d", m_back.m_nScopeTime)))
                            : TableText(u"%s is %d in the diagram; the device keeps it in the scopes of the "
                                        u"message texts only, and the program has none: it would give it "
                                        u"back as %d.",
                                        name, m_doc.m_nScopeTime, m_back.m_nScopeTime));
  }
  return true;
}

// ---- Message texts --------------------------------------------------------------------------------

// The block a message text's element names (its pointer, else the block of its number).
const CBlockObj* ElementBlock(const CZaradDoc& doc, const CWidget& e) {
  return e.m_pBlock != nullptr ? e.m_pBlock : doc.FindBlockByNumber(e.m_nNumber);
}

// The first element of a message text that the device would give back otherwise, said
// with its line (kept in *set, *line); empty when all come back. Each element is
// compared in what its record keeps (msgtext_record.h): where it stands and how wide the
// device shows it, the block it names, the value it shows (a value's position among
// those of its block, the actual value a graphic element follows where its block's type
// has several), a range, a graph's picture, a scale time's time base, an I/O status name.
CComposedText CReadBack::ElementBack(const CBlockMSGTEXT& held, const CBlockMSGTEXT& back, int* set,
                                     int* line) const {
  const int lineEnd = m_newer ? kMsgNewerLastColumn : kMsgOlderLastColumn;
  // What an element names, as the image keeps it: a function block by its place, an
  // operand by its number (a level as its kind), else the number it holds.
  const auto names = [this](const CWidget& e) {
    const CBlockObj* b = ElementBlock(m_doc, e);
    if (b == nullptr) return e.m_nNumber;
    if (CZaradCoreRule::IsProgramFunctionBlock(*b)) return kFirstFunctionBlockNumber + m_codec.Place(*b);
    return LevelNumber(*b);
  };
  for (int s = 0; s < (m_newer ? 2 : 1); ++s) {
    for (int r = 1; r <= 4; ++r) {
      *set = s;
      *line = r;
      const auto& heldList = s == 0 ? held.m_ElementsSet1[r - 1] : held.m_ElementsSet2[r - 1];
      const auto& backList = s == 0 ? back.m_ElementsSet1[r - 1] : back.m_ElementsSet2[r - 1];
      for (const auto& element : heldList) {
        const CWidget& e = *element;
        // The columns the editor draws the element over (a newer series' scope, pointer or
        // graph 12, whatever width the diagram keeps), as the device shows it.
        const int width = MsgShownWidth(e, m_newer);
        const int first = e.m_nCol;
        const int last = LastColumnOf(e.m_nCol, std::max(width, 1));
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
        if (const int back = MsgShownWidth(f, m_newer); back != width)
          return MsgWidthNotShownText(e.m_nCol, width, back);
        const CBlockObj* block = ElementBlock(m_doc, e);
        const MsgRecordShape shape = MsgElementRecordShape(e, block);
        const MsgRecord record = shape.record;
        if (record != MsgElementRecordShape(f, ElementBlock(m_back, f)).record)
          return TableText(
              u"The element in columns %d to %d would come back from the device as another kind of "
              u"element.",
              first, last);
        if (record != MsgRecord::kGraph && names(e) != f.m_nNumber)
          return TableText(
              u"The element in columns %d to %d shows a value of %ls in the diagram; the device would give "
              u"it "
              u"back showing one of %ls.",
              first, last, block != nullptr ? BlockLabel(*block) : NumberLabel(e.m_nNumber),
              IsFunctionBlockNumber(f.m_nNumber) ? PlaceLabel(f.m_nNumber - kFirstFunctionBlockNumber)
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
              LastColumnOf(f.m_nCol, MsgShownWidth(f, m_newer)));
      }
    }
  }
  return {};
}

// The first character of a message text's lines, beside its elements, that the device
// would show otherwise, said with its line (kept in *set, *line); empty when all come back.
CComposedText CReadBack::CellBack(const CBlockMSGTEXT& held, const CBlockMSGTEXT& back, int* set,
                                  int* line) const {
  const int columns = m_newer ? kMsgNewerLastColumn : kMsgOlderLastColumn;
  for (int s = 0; s < (m_newer ? 2 : 1); ++s) {
    // The columns the elements stand in: their records keep no characters there.
    bool covered[4][CBlockMSGTEXT::kCols] = {};
    for (int l = 0; l < 4; ++l) {
      for (const auto& e : s == 0 ? held.m_ElementsSet1[l] : held.m_ElementsSet2[l]) {
        const int last = LastColumnOf(e->m_nCol, std::max(MsgShownWidth(*e, m_newer), 1));
        for (int r = l; r < l + std::max(e->GetLineCount(), 1) && r < 4; ++r)
          for (int c = std::max(e->m_nCol, 1); c <= last && c <= columns; ++c) covered[r][c] = true;
      }
    }
    const auto& heldGrid = s == 0 ? held.m_strTextSet1 : held.m_strTextSet2;
    const auto& backGrid = s == 0 ? back.m_strTextSet1 : back.m_strTextSet2;
    for (int r = 1; r <= 4; ++r) {
      for (int c = 1; c <= columns; ++c) {
        if (covered[r - 1][c] || SameCell(heldGrid[r][c], backGrid[r][c])) continue;
        *set = s;
        *line = r;
        const CString& h = heldGrid[r][c];
        const CString& v = backGrid[r][c];
        if (v.IsEmpty() || v == CString(u" "))
          return TableText(u"The character \"%ls\" in column %d would not come back from the device.",
                           AsIs(h), c);
        if (h.IsEmpty() || h == CString(u" "))
          return TableText(u"The device would show \"%ls\" in column %d, where the line holds no character.",
                           AsIs(v), c);
        return TableText(u"The character \"%ls\" in column %d would come back from the device as \"%ls\".",
                         AsIs(h), c, AsIs(v));
      }
    }
  }
  return {};
}

// The first setting of a message text (newer series) that would come back otherwise, said.
CComposedText CReadBack::SettingBack(const CBlockMSGTEXT& held, const CBlockMSGTEXT& back) const {
  if (!m_newer) return {};
  for (const msgtext_layout::SettingPlace& p : msgtext_layout::kSettingPlaces) {
    const int h = *held.Setting(p.setting);
    const int v = *back.Setting(p.setting);
    if (h == v) continue;
    const int set = p.setting <= 2 ? p.setting : (p.setting - 3) % 2 + 1;
    const int line = p.setting <= 4 ? 0 : (p.setting - 5) / 2 + 1;
    const CComposedText inSet = TableText(u"character set %d", set);
    const CComposedText name = p.setting <= 2 ? TableText(u"%s (%s)", TableText(u"Enable"), inSet)
                               : line == 0    ? TableText(u"%s (%s)", TableText(u"Ticker setting"), inSet)
                                              : TableText(u"%s (%s)", TableText(u"Line%d", line), inSet);
    return TableText(u"%s is %s in the diagram; the device would give it back as %s.", name,
                     AsIs(FormatString(u"%d", h)), AsIs(FormatString(u"%d", v)));
  }
  return {};
}

bool CReadBack::MessageTexts() {
  for (size_t place = 0; place < m_functions.size(); ++place) {
    const CBlockObj* block = m_functions[place];
    if (block->m_nType != kTypeMessageText) continue;
    const auto* held = dynamic_cast<const CBlockMSGTEXT*>(block);
    const auto* read = dynamic_cast<const CBlockMSGTEXT*>(m_backFunctions[place]);
    if (held == nullptr || read == nullptr) continue;
    const CComposedText correct = TableText(u"Correct it in the message text, then download again.");
    if (const CComposedText said = SettingBack(*held, *read); !said.IsEmpty()) {
      Refuse(TableText(u"Message text B%d: %s", block->m_nNumber - kFirstFunctionBlockNumber, said) +
             kNewline + correct);
      return false;
    }
    int set = 0;
    int line = 0;
    CComposedText said = ElementBack(*held, *read, &set, &line);
    if (said.IsEmpty()) said = CellBack(*held, *read, &set, &line);
    if (said.IsEmpty()) continue;
    Refuse(MsgTextLineHeading(block->m_nNumber, set, line, m_newer) + kNewline + said + kNewline + correct);
    return false;
  }
  return true;
}

bool CReadBack::Run() {
  ReadBackFailure failure;
  if (!ReadBackProgramImage(m_image, m_model, m_back, &failure)) {
    RefuseFailure(failure);
    return false;
  }
  IndexBack();
  return FunctionBlocks() && Operands() && DataLog() && Settings() && MessageTexts();
}

}  // namespace

bool CheckReadBack(CZaradDoc& doc, CZaradCoreRule& codec, const ProgramImage& image) {
  // A link the compile could not write as it is held is named without a read-back.
  if (codec.FirstLinkNotCarried().block != nullptr) {
    RefuseLink(doc, codec.FirstLinkNotCarried());
    return false;
  }
  return CReadBack(doc, codec, image).Run();
}
