// Convert to FBD: a ladder diagram rebuilt as a function-block diagram in a
// new document. Each input of a coil, analog output or function block takes
// the logic of the rungs that feed it: contacts in series become AND blocks,
// parallel branches OR blocks, break contacts inverted inputs (a NOT before
// an output), the power bus the constant 1, contacts the operand blocks they
// read, coils the output, flag or open-connector blocks they drive. Equal
// sub-terms are built once, so two coils fed by the same branches share one
// OR. The function blocks keep their numbers; new gates take the free
// numbers, each after the gates that feed it. Two coils on one output: the
// one with the highest number decides it, as in the ladder's simulation. The
// result is laid out in columns from the outputs to their sources, wired
// from its links, and wires that cross a block become connector pairs; a
// result that would pass a function-block diagram's limits is not kept.
#include "editor/ladder_convert.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "blocks/block_draw.h"
#include "blocks/block_factory.h"
#include "blocks/data_log_block.h"
#include "editor/diagram_editor.h"
#include "editor/grid_spacing.h"
#include "model/block_kind.h"
#include "model/block_obj.h"
#include "model/connect_line_obj.h"
#include "model/doc_queries.h"
#include "model/name_tables.h"
#include "model/zarad_doc.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/widget.h"
#include "platform/archive.h"
#include "platform/message_sink.h"

namespace {

constexpr int kColumnPitch = 75, kRowPitch = 55;
constexpr int kGateInputs = 4;

bool IsContact(int t) {
  return IsLadderContact(t);
}
bool IsCoil(int t) {
  return t == kTypeRelayCoil || t == kTypeInvertedCoil;
}
bool IsNoBlock(int link) {
  return link >= LINK_OPEN && link <= 75;
}

// One term of an input's logic.
struct Term {
  enum Kind { kTrue, kFalse, kOperand, kNot, kAnd, kOr } kind = kFalse;
  int operand = 0;        // kOperand: the operand number read
  int operandType = 0;    // kOperand: the block type that stands for it
  std::vector<int> args;  // indexes of sub-terms
  bool operator<(const Term& o) const {
    return std::tie(kind, operand, operandType, args) < std::tie(o.kind, o.operand, o.operandType, o.args);
  }
};

Term Make(Term::Kind kind) {
  Term t;
  t.kind = kind;
  return t;
}

// The range start of an operand (its index is operand - start); the operand itself when none.
int RangeStart(int operand) {
  static constexpr int kRanges[][2] = {{kFirstInputOperand, kLastInputOperand},
                                       {kFirstOutputOperand, kLastOutputOperand},
                                       {kFirstShiftBitOperand, kLastShiftBitOperand},
                                       {kFirstFunctionKeyOperand, kLastFunctionKeyOperand},
                                       {kFirstFlagOperand, kLastFlagOperand},
                                       {kFirstLowOperand, kLastLowOperand},
                                       {kFirstHighOperand, kLastHighOperand},
                                       {kFirstAnalogInputOperand, kLastAnalogContactInput},
                                       {kFirstAnalogOutputOperand, kLastAnalogOutputOperand},
                                       {kFirstAnalogFlagOperand, kLastAnalogFlagOperand},
                                       {kFirstOpenConnectorOperand, kLastOpenConnectorOperand},
                                       {kFirstFunctionBlockNumber, kLastFunctionBlockNumber}};
  for (const auto& r : kRanges)
    if (operand >= r[0] && operand <= r[1]) return r[0];
  return 0;
}

// The block type of an operand read by a contact.
int OperandBlockType(int operand, bool analog) {
  if (analog) {
    if (operand >= kFirstAnalogFlagOperand && operand <= kLastAnalogFlagOperand) return kTypeAnalogFlag;
    if (operand >= kFirstAnalogOutputOperand && operand <= kLastAnalogOutputOperand) return kTypeAnalogOutput;
    return kTypeAnalogInput;
  }
  if (operand >= kFirstInputOperand && operand <= kLastInputOperand) return kTypeInput;
  if (operand >= kFirstOutputOperand && operand <= kLastOutputOperand) return kTypeOutput;
  if (operand >= kFirstShiftBitOperand && operand <= kLastShiftBitOperand) return kTypeShiftBit;
  if (operand >= kFirstFunctionKeyOperand && operand <= kLastFunctionKeyOperand) return kTypeFunctionKey;
  if (operand >= kFirstFlagOperand && operand <= kLastFlagOperand) return kTypeFlag;
  if (operand >= kFirstLowOperand && operand <= kLastLowOperand) return kTypeLowSignal;
  if (operand >= kFirstHighOperand && operand <= kLastHighOperand) return kTypeHighSignal;
  if (operand >= kFirstOpenConnectorOperand && operand <= kLastOpenConnectorOperand)
    return kTypeOpenConnector;
  return kTypeInput;
}

// A coil (or ladder analog output) on an output that another coil with a
// higher number decides: its rung is left out of the conversion.
struct LeftOutElement {
  const CBlockObj* element;   // left out
  const CBlockObj* deciding;  // the element of the same output that decides it
};

class CLadderConverter {
 public:
  CLadderConverter(const CZaradDoc& ladder, CZaradDoc& fbd);

  void Run();
  // Each function block of the ladder (and the data log) with its copy.
  const std::vector<std::pair<const CBlockObj*, CBlockObj*>>& Copies() const { return m_copies; }
  // The lines of the message that names them (none when there are none).
  std::vector<CString> LeftOutLines();
  // The function blocks of the program that nothing reads because the rungs
  // that read them are left out: each with its copy and the first such element.
  struct ReadOnlyByLeftOut {
    const CBlockObj* block;  // the ladder's
    const CBlockObj* copy;   // the program's
    const LeftOutElement* leftOut;
  };
  std::vector<ReadOnlyByLeftOut> FindReadOnlyByLeftOut();
  // Their lines for Convert to FBD's message.
  std::vector<CString> ReadOnlyByLeftOutLines();
  // Their lines for the refusal of the program, by the program's numbers.
  std::map<int, CString> ReadOnlyByLeftOutCauses();
  // The rung that feeds an element, as its contacts read ("I000 & /I001").
  CString RungText(const CBlockObj* element);

 private:
  using PinKey = std::pair<const CBlockObj*, int>;
  // The logic of an electrical node: the OR of what drives it.
  int NodeTerm(const CBlockObj* block, int pin);
  int ContactOutputTerm(const CBlockObj* contact);
  int Intern(Term t);
  int And(std::vector<int> args);
  int Not(int arg);
  int Or(std::vector<int> args);
  // The block number whose output carries term t (built on first use).
  int Build(int term);
  CBlockObj* Add(int type, int number = 0);
  // A copy of a ladder block for the new document.
  std::unique_ptr<CBlockObj> CopyBlock(const CBlockObj& block);
  void Feed(CBlockObj* consumer, int pin, int term, bool outputBlock);
  // Builds the block that Feed will link for term: a gate takes a number
  // after those of the gates that feed it, so that the scan, which runs the
  // function blocks by number, evaluates a rung's gates in one pass.
  void BuildSource(int term, bool outputBlock);
  // Whether Feed takes term as the inverted input of its operand.
  bool IsInvertedInput(int term, bool outputBlock) const;
  int ResolveOperand(const CBlockObj* contact) const;
  const CBlockObj* LadderBlock(int number) const;
  const std::vector<const CConnectLineObj*>* WiresAt(const CBlockObj* block, int pin) const;
  void BuildOutput(const CBlockObj* element);
  // The rung of a term as the ladder's labels write it ("I000 & /I001").
  CString TermText(int term, bool nested);
  // Whether term reads the function block of that number.
  bool TermReads(int term, int number) const;
  void RelinkMessageElements();
  // The device finds a function block by its place in the program: numbers
  // with gaps (a ladder whose function blocks are B10 and B11) are closed up,
  // in their order, so that every link names the block the device finds.
  void CloseNumberGaps();
  void CopyProgramSettings();

  const CZaradDoc& m_ladder;
  CZaradDoc& m_fbd;
  std::vector<Term> m_terms;
  std::map<Term, int> m_index;
  std::map<int, int> m_built;  // term -> block number
  std::map<PinKey, int> m_nodeMemo;
  std::set<PinKey> m_inProgress;
  // The ladder's wires at each pin, in list order, and its blocks by number
  // (the first of each number; the power bus answers for its own first).
  std::map<PinKey, std::vector<const CConnectLineObj*>> m_pinWires;
  std::unordered_map<int, const CBlockObj*> m_ladderNumbers;
  std::vector<LeftOutElement> m_leftOut;
  std::vector<std::pair<const CBlockObj*, CBlockObj*>> m_copies;
};

CLadderConverter::CLadderConverter(const CZaradDoc& ladder, CZaradDoc& fbd) : m_ladder(ladder), m_fbd(fbd) {
  for (const CConnectLineObj* w : m_ladder.m_connections) {
    if (w->m_pStartBlock) m_pinWires[{w->m_pStartBlock, w->m_nStartPin}].push_back(w);
    if (w->m_pEndBlock) m_pinWires[{w->m_pEndBlock, w->m_nEndPin}].push_back(w);
  }
  if (const CBlockObj* bus = m_ladder.m_powerBus.GetHead()) m_ladderNumbers.emplace(bus->m_nNumber, bus);
  for (const CBlockObj* b : m_ladder.m_blocks) m_ladderNumbers.emplace(b->m_nNumber, b);
}

const CBlockObj* CLadderConverter::LadderBlock(int number) const {
  const auto it = m_ladderNumbers.find(number);
  return it == m_ladderNumbers.end() ? nullptr : it->second;
}

const std::vector<const CConnectLineObj*>* CLadderConverter::WiresAt(const CBlockObj* block, int pin) const {
  const auto it = m_pinWires.find({block, pin});
  return it == m_pinWires.end() ? nullptr : &it->second;
}

int CLadderConverter::Intern(Term t) {
  const auto it = m_index.find(t);
  if (it != m_index.end()) return it->second;
  m_terms.push_back(t);
  const int id = static_cast<int>(m_terms.size()) - 1;
  m_index.emplace(std::move(t), id);
  return id;
}

int CLadderConverter::And(std::vector<int> args) {
  std::vector<int> kept;
  for (int a : args) {
    const Term& t = m_terms[static_cast<size_t>(a)];
    if (t.kind == Term::kFalse) return Intern(Make(Term::kFalse));
    // Contacts in series make one AND (chained four inputs at a time).
    if (t.kind == Term::kAnd) {
      const std::vector<int> inner = t.args;
      kept.insert(kept.end(), inner.begin(), inner.end());
    } else if (t.kind != Term::kTrue) {
      kept.push_back(a);
    }
  }
  if (kept.empty()) return Intern(Make(Term::kTrue));
  if (kept.size() == 1) return kept.front();
  Term t = Make(Term::kAnd);
  t.args = kept;
  return Intern(t);
}

int CLadderConverter::Not(int arg) {
  const Term::Kind kind = m_terms[static_cast<size_t>(arg)].kind;
  if (kind == Term::kTrue) return Intern(Make(Term::kFalse));
  if (kind == Term::kFalse) return Intern(Make(Term::kTrue));
  return Intern({Term::kNot, 0, 0, {arg}});
}

int CLadderConverter::Or(std::vector<int> args) {
  std::vector<int> kept;
  for (int a : args) {
    const Term& t = m_terms[static_cast<size_t>(a)];
    if (t.kind == Term::kTrue) return Intern(Make(Term::kTrue));
    // Parallel branches make one OR.
    const std::vector<int> inner = t.kind == Term::kOr ? t.args : std::vector<int>{a};
    for (int x : inner)
      if (m_terms[static_cast<size_t>(x)].kind != Term::kFalse &&
          std::find(kept.begin(), kept.end(), x) == kept.end())
        kept.push_back(x);
  }
  if (kept.empty()) return Intern(Make(Term::kFalse));
  if (kept.size() == 1) return kept.front();
  Term t = Make(Term::kOr);
  t.args = kept;
  return Intern(t);
}

int CLadderConverter::ResolveOperand(const CBlockObj* contact) const {
  int operand = contact->m_nOperand;
  // A contact of a coil or a ladder analog output reads what that element drives.
  if ((operand >= kFirstCoilNumber && operand <= kLastCoilNumber) ||
      (operand >= kFirstLadderAnalogOutputNumber && operand <= kLastLadderAnalogOutputNumber)) {
    if (const CBlockObj* element = LadderBlock(operand)) operand = element->m_nOperand;
  }
  return operand;
}

void CLadderConverter::CopyProgramSettings() {
  const CZaradDoc& l = m_ladder;
  CZaradDoc& f = m_fbd;
  f.m_strCreator = l.m_strCreator;
  f.m_strProjectName = l.m_strProjectName;
  f.m_strInstallationName = l.m_strInstallationName;
  f.m_strCustomer = l.m_strCustomer;
  f.m_strDiagramNo = l.m_strDiagramNo;
  f.m_strChecked = l.m_strChecked;
  f.m_strVersion1 = l.m_strVersion1;
  f.m_strVersion2 = l.m_strVersion2;
  f.m_strVersion3 = l.m_strVersion3;
  f.m_bShowPropertiesOnNew = l.m_bShowPropertiesOnNew;
  f.m_strComment = l.m_strComment;
  f.m_strProgramName = l.m_strProgramName;
  f.m_strPassword = l.m_strPassword;
  f.m_nRedundancy = l.m_nRedundancy;
  f.m_nSyncTime = l.m_nSyncTime;
  f.m_bCopyProtect = l.m_bCopyProtect;
  f.m_nTempHigh = l.m_nTempHigh;
  f.m_nTempLow = l.m_nTempLow;
  for (int k = 0; k < 3; ++k) f.m_ports[k] = l.m_ports[k];
  f.m_strLogoFile = l.m_strLogoFile;
  f.m_bHasLogoImage = l.m_bHasLogoImage;
  if (l.m_pLogoImage) {
    f.m_pLogoImage = std::make_unique<BYTE[]>(kLogoImageSize);
    std::copy(l.m_pLogoImage.get(), l.m_pLogoImage.get() + kLogoImageSize, f.m_pLogoImage.get());
  }
  f.m_bLogoInverse = l.m_bLogoInverse;
  f.m_nLanguage = l.m_nLanguage;
  f.m_nLogoTime = l.m_nLogoTime;
  f.m_nContrast = l.m_nContrast;
  f.m_nBacklight = l.m_nBacklight;
  if (l.IsNewerFamily()) {
    f.m_bKeepOutputs = l.m_bKeepOutputs;
    f.m_aqFixedValue = l.m_aqFixedValue;
    f.m_aqRangeType = l.m_aqRangeType;
    f.m_nAiRangeType0 = l.m_nAiRangeType0;
    f.m_nAiRangeType1 = l.m_nAiRangeType1;
  }
  f.m_wModelCode = l.m_wModelCode;
  f.m_wModelAux1 = l.m_wModelAux1;
  f.m_wFirmware = l.m_wFirmware;
  f.m_wModelAux2 = l.m_wModelAux2;
  f.m_strModelName = l.m_strModelName;
  f.m_nCharSet1 = l.m_nCharSet1;
  f.m_nCharSet2 = l.m_nCharSet2;
  f.m_nDefaultCharSet = l.m_nDefaultCharSet;
  f.m_nTickerCharMs = l.m_nTickerCharMs;
  f.m_nTickerLineMs = l.m_nTickerLineMs;
  f.m_nAiFilter = l.m_nAiFilter;
  f.m_nScopeTime = l.m_nScopeTime;
}

void CLadderConverter::RelinkMessageElements() {
  // The copied display elements still point into the ladder document: they
  // take the new document's block of their number. In the newer series an
  // element whose block is gone is dropped, except a graph.
  const bool newer = m_fbd.IsNewerFamily();
  for (CBlockObj* b : m_fbd.m_blocks) {
    auto* text = dynamic_cast<CBlockMSGTEXT*>(b);
    if (!text) continue;
    for (int set = 0; set < 2; ++set)
      for (int line = 0; line < CBlockMSGTEXT::kLines; ++line) {
        CBlockMSGTEXT::ElementList* list = text->Elements(set, line);
        if (!list) continue;
        std::erase_if(*list, [&](std::unique_ptr<CWidget>& e) {
          if (!e) return true;
          e->m_pDoc = &m_fbd;
          e->m_pBlock = m_fbd.FindBlockByNumber(e->m_nNumber);
          return newer && !e->m_pBlock && e->m_nKind != MSGELEM_GRAPH;
        });
      }
  }
}

int CLadderConverter::ContactOutputTerm(const CBlockObj* contact) {
  const int operand = ResolveOperand(contact);
  int literal;
  if (IsFunctionBlockNumber(operand)) {
    Term t{Term::kOperand, operand, 0, {}};
    literal = Intern(t);
  } else {
    Term t{Term::kOperand, operand, OperandBlockType(operand, contact->m_nType == kTypeAnalogContact), {}};
    literal = Intern(t);
  }
  // An analog contact passes its analog value on: what feeds its input is dropped.
  if (contact->m_nType == kTypeAnalogContact) return literal;
  // An open connector has no output the device could read: its contacts read
  // the constant 0 (a make contact never closes, a break contact always is).
  if (operand >= kFirstOpenConnectorOperand && operand <= kLastOpenConnectorOperand)
    literal = Intern(Make(Term::kFalse));
  if (contact->m_nType == kTypeBreakContact) literal = Not(literal);
  return And({NodeTerm(contact, 0), literal});
}

int CLadderConverter::NodeTerm(const CBlockObj* block, int pin) {
  const PinKey key(block, pin);
  if (const auto it = m_nodeMemo.find(key); it != m_nodeMemo.end()) return it->second;
  // A loop (possible only in a damaged file) reads as false.
  if (!m_inProgress.insert(key).second) return Intern(Make(Term::kFalse));
  // The electrical node of the pin: every pin joined to it through wires;
  // its value is the OR of the outputs on it.
  std::set<PinKey> node{key};
  std::vector<PinKey> todo{key};
  while (!todo.empty()) {
    const auto [b, p] = todo.back();
    todo.pop_back();
    const std::vector<const CConnectLineObj*>* wires = WiresAt(b, p);
    if (!wires) continue;
    for (const CConnectLineObj* w : *wires) {
      PinKey other;
      if (w->m_pStartBlock == b && w->m_nStartPin == p) {
        other = {w->m_pEndBlock, w->m_nEndPin};
      } else {
        other = {w->m_pStartBlock, w->m_nStartPin};
      }
      if (!other.first) continue;
      // A connector half passes the node on to its partner's wire.
      if (IsConnectorType(other.first->m_nType)) {
        const int partnerNumber = other.first->m_nType == kTypeMaleConnector
                                      ? other.first->m_nNumber + kFemaleNumberOffset
                                      : other.first->m_nNumber - kFemaleNumberOffset;
        const CBlockObj* partner = LadderBlock(partnerNumber);
        if (partner) {
          const int partnerPin = partner->m_nType == kTypeMaleConnector ? 0 : kFirstOutputPin;
          if (node.insert({partner, partnerPin}).second) todo.push_back({partner, partnerPin});
        }
        continue;
      }
      if (node.insert(other).second) todo.push_back(other);
    }
  }
  // The drivers by number, so that the gates do not depend on where the
  // blocks lie in memory or in the list.
  std::vector<PinKey> outputs;
  for (const PinKey& k : node)
    if (k.second >= kFirstOutputPin) outputs.push_back(k);
  std::sort(outputs.begin(), outputs.end(), [](const PinKey& a, const PinKey& b) {
    return std::tie(a.first->m_nNumber, a.second) < std::tie(b.first->m_nNumber, b.second);
  });
  std::vector<int> drivers;
  const CBlockObj* bus = m_ladder.m_powerBus.GetHead();
  for (const auto& [b, p] : outputs) {
    if (b == bus) {
      drivers.push_back(Intern(Make(Term::kTrue)));
    } else if (IsContact(b->m_nType)) {
      drivers.push_back(ContactOutputTerm(b));
    }
  }
  const int term = Or(drivers);
  m_inProgress.erase(key);
  // Every pin of the node reads the same: it is worked out once (the power
  // bus's node holds the first contact of every rung).
  for (const PinKey& k : node)
    if (!m_inProgress.count(k)) m_nodeMemo[k] = term;
  return term;
}

CBlockObj* CLadderConverter::Add(int type, int number) {
  std::unique_ptr<CBlockObj> block = MakeBlockOfType(type, BlockContext::For(&m_fbd));
  if (!block) return nullptr;
  CBlockObj* added = m_fbd.AddBlock(std::move(block));
  if (number != 0) m_fbd.SetBlockNumber(added, number);
  return added;
}

int CLadderConverter::Build(int term) {
  if (const auto it = m_built.find(term); it != m_built.end()) return it->second;
  const Term t = m_terms[static_cast<size_t>(term)];
  int number = 0;
  switch (t.kind) {
    case Term::kTrue:
    case Term::kFalse: {
      const int type = t.kind == Term::kTrue ? kTypeHighSignal : kTypeLowSignal;
      CBlockObj* existing = nullptr;
      for (CBlockObj* b : m_fbd.m_blocks)
        if (b->m_nType == type && !existing) existing = b;
      number = (existing ? existing : Add(type))->m_nNumber;
      break;
    }
    case Term::kOperand: {
      if (CBlockObj* b = m_fbd.FindBlockByNumber(t.operand)) {
        number = b->m_nNumber;
      } else if (t.operandType != 0) {
        CBlockObj* b2 = Add(t.operandType, t.operand);
        b2->m_nOperand = t.operand - RangeStart(t.operand);
        number = b2->m_nNumber;
      } else {
        number = t.operand;  // a function block that no longer exists: left open below
      }
      break;
    }
    case Term::kNot: {
      BuildSource(t.args.front(), false);
      CBlockObj* gate = Add(kTypeNot);
      Feed(gate, 0, t.args.front(), false);
      number = gate->m_nNumber;
      break;
    }
    case Term::kAnd:
    case Term::kOr: {
      // Four inputs a gate: the first gate takes four terms, each further
      // gate the previous one and up to three more.
      const int type = t.kind == Term::kAnd ? kTypeAnd : kTypeOr;
      for (int arg : t.args) BuildSource(arg, false);
      CBlockObj* gate = Add(type);
      size_t next = 0;
      for (int pin = 0; pin < kGateInputs && next < t.args.size(); ++pin)
        Feed(gate, pin, t.args[next++], false);
      while (next < t.args.size()) {
        CBlockObj* more = Add(type);
        more->m_nSource[0] = gate->m_nNumber;
        gate->m_nSource[kFirstOutputPin] = more->m_nNumber;
        for (int pin = 1; pin < kGateInputs && next < t.args.size(); ++pin)
          Feed(more, pin, t.args[next++], false);
        gate = more;
      }
      number = gate->m_nNumber;
      break;
    }
  }
  m_built[term] = number;
  return number;
}

bool CLadderConverter::IsInvertedInput(int term, bool outputBlock) const {
  const Term& t = m_terms[static_cast<size_t>(term)];
  // A negated operand into a gate or function block is an inverted input;
  // an output block cannot invert, so it gets a NOT block.
  return t.kind == Term::kNot && !outputBlock &&
         m_terms[static_cast<size_t>(t.args.front())].kind != Term::kAnd &&
         m_terms[static_cast<size_t>(t.args.front())].kind != Term::kOr;
}

void CLadderConverter::BuildSource(int term, bool outputBlock) {
  Build(IsInvertedInput(term, outputBlock) ? m_terms[static_cast<size_t>(term)].args.front() : term);
}

void CLadderConverter::Feed(CBlockObj* consumer, int pin, int term, bool outputBlock) {
  const Term& t = m_terms[static_cast<size_t>(term)];
  if (IsInvertedInput(term, outputBlock)) {
    const int source = Build(t.args.front());
    consumer->m_nSource[pin] = source;
    consumer->m_bInvert[pin] = consumer->m_bInvert[pin] ? 0 : 1;  // a copied block keeps its own negation
    if (CBlockObj* s = m_fbd.FindBlockByNumber(source)) s->m_nSource[kFirstOutputPin] = consumer->m_nNumber;
    return;
  }
  const int source = Build(term);
  CBlockObj* s = m_fbd.FindBlockByNumber(source);
  consumer->m_nSource[pin] = s ? source : LINK_OPEN;
  if (s) s->m_nSource[kFirstOutputPin] = consumer->m_nNumber;
}

std::unique_ptr<CBlockObj> CLadderConverter::CopyBlock(const CBlockObj& block) {
  try {
    CArchive out;
    out.m_pDocument = const_cast<CZaradDoc*>(&m_ladder);
    out.WriteObject(&block);
    if (block.HasElementLists()) const_cast<CBlockObj&>(block).SerializeElementLists(out);
    CArchive in(out.TakeBytes());
    in.m_pDocument = &m_fbd;
    std::unique_ptr<CObject> object(in.ReadNewObject(RUNTIME_CLASS(CBlockObj)));
    if (dynamic_cast<CBlockObj*>(object.get()) != nullptr) {
      std::unique_ptr<CBlockObj> copy(static_cast<CBlockObj*>(object.release()));
      if (copy->HasElementLists()) copy->SerializeElementLists(in);
      // The pin types of a function-block diagram (a ladder block has no wired output).
      copy->GetPinTypeRow(&m_fbd);
      return copy;
    }
  } catch (const CArchiveException&) {
  }
  // A record that does not read back (none the program writes): the settings copy.
  std::unique_ptr<CBlockObj> copy = MakeBlockOfType(block.m_nType, BlockContext::For(&m_fbd));
  if (copy) const_cast<CBlockObj&>(block).CopyTo(copy.get(), TRUE, &m_fbd);
  return copy;
}

void CLadderConverter::BuildOutput(const CBlockObj* element) {
  const int operand = element->m_nOperand;
  int type;
  if (element->m_nType == kTypeLadderAnalogOutput) {
    type = operand >= kFirstAnalogFlagOperand && operand <= kLastAnalogFlagOperand ? kTypeAnalogFlag
                                                                                   : kTypeAnalogOutput;
  } else {
    type = operand >= kFirstFlagOperand && operand <= kLastFlagOperand ? kTypeFlag
           : operand >= kFirstOpenConnectorOperand && operand <= kLastOpenConnectorOperand
               ? kTypeOpenConnector
               : kTypeOutput;
  }
  CBlockObj* out = m_fbd.FindBlockByNumber(operand);
  if (!out) {
    out = Add(type, operand);
    out->m_nOperand = operand - RangeStart(operand);
    out->m_ptPos = element->m_ptPos;
  }
  if (!WiresAt(element, 0)) {
    // Nothing wired to the coil: the output's input stays open, behind a
    // NOT with an open input for an inverted output.
    out->m_nSource[0] = LINK_OPEN;
    if (element->m_nType == kTypeInvertedCoil) {
      CBlockObj* gate = Add(kTypeNot);
      gate->m_nSource[kFirstOutputPin] = out->m_nNumber;
      out->m_nSource[0] = gate->m_nNumber;
    }
    return;
  }
  int term = NodeTerm(element, 0);
  if (element->m_nType == kTypeInvertedCoil) term = Intern({Term::kNot, 0, 0, {term}});
  Feed(out, 0, term, true);
}

void CLadderConverter::Run() {
  CopyProgramSettings();
  // Numbered and looked up from tables built once, not from a pass over the diagram per block.
  CBlockNumberingBatch numbering(m_fbd);
  m_fbd.m_sizePage = m_ladder.m_sizePage;
  // Everything is taken in the order of the blocks' numbers, not of the
  // list: the same ladder gives the same program whatever order its list
  // holds (a simulation, an undo or a delete and re-add reorder it).
  std::vector<const CBlockObj*> sources, outputs;
  for (const CBlockObj* b : m_ladder.m_blocks) {
    const int typeClass = CZaradDoc::GetTypeClass(static_cast<UINT>(b->m_nType));
    if (typeClass == 2 || typeClass == 4) sources.push_back(b);
    if (IsCoil(b->m_nType) || b->m_nType == kTypeLadderAnalogOutput) outputs.push_back(b);
  }
  const auto byNumber = [](const CBlockObj* a, const CBlockObj* b) { return a->m_nNumber < b->m_nNumber; };
  std::stable_sort(sources.begin(), sources.end(), byNumber);
  std::stable_sort(outputs.begin(), outputs.end(), byNumber);
  // The function blocks and the data log come over whole, with their numbers:
  // parameters, references, every pin-source slot after the inputs (the fields
  // of the device record), the family's own fields and the display elements.
  // Only their wired inputs and their output link are rebuilt from the rungs.
  // They keep their numbers, and with them the order in which the device
  // runs them, which is the order the ladder's simulation runs them in.
  std::vector<std::pair<const CBlockObj*, CBlockObj*>> functions;
  for (const CBlockObj* b : sources) {
    std::unique_ptr<CBlockObj> copy = CopyBlock(*b);
    if (!copy) continue;
    for (int i = 0; i < copy->m_nInputs && i < kFirstOutputPin; ++i)
      if (!IsLinkCode(copy->m_nSource[i])) copy->m_nSource[i] = LINK_OPEN;
    copy->m_nSource[kFirstOutputPin] = 0;
    CBlockObj* added = m_fbd.AddBlock(std::move(copy));
    m_fbd.SetBlockNumber(added, b->m_nNumber);
    added->m_ptPos = b->m_ptPos;
    functions.emplace_back(b, added);
  }
  // References and logged blocks name the new document's blocks of the same numbers.
  for (auto& [from, to] : functions) {
    for (int k = 0; k < kRefCount; ++k)
      to->m_pRef[k] = from->m_pRef[k] ? m_fbd.FindBlockByNumber(from->m_pRef[k]->m_nNumber) : nullptr;
    if (auto* log = dynamic_cast<CBlockDataLog*>(to)) log->BindItems(m_fbd);
  }
  // The function blocks' inputs first: their gates take the lowest free
  // numbers, which the device runs before higher-numbered function blocks.
  for (auto& [from, to] : functions)
    for (int i = 0; i < from->m_nInputs && i < kFirstOutputPin; ++i) {
      if (IsLinkCode(from->m_nSource[i]) && from->m_nSource[i] != LINK_OPEN) {
        to->m_nSource[i] = from->m_nSource[i];  // fixed codes stay
        continue;
      }
      const int term = NodeTerm(from, i);
      if (m_terms[static_cast<size_t>(term)].kind == Term::kFalse && from->m_nSource[i] == LINK_OPEN)
        continue;
      Feed(to, i, term, false);
    }
  // Outputs: each coil and ladder analog output becomes the block of its
  // operand. Of several on one output the one with the highest number
  // decides it: the ladder's simulation scans them in ascending number, so
  // that one writes last in every scan. The others' rungs are left out.
  std::map<int, const CBlockObj*> deciding;
  for (const CBlockObj* b : outputs) deciding[b->m_nOperand] = b;
  for (const CBlockObj* b : outputs) {
    const CBlockObj* decider = deciding[b->m_nOperand];
    if (decider != b) {
      m_leftOut.push_back({b, decider});
      continue;
    }
    BuildOutput(b);
  }
  RelinkMessageElements();
  m_copies.assign(functions.begin(), functions.end());
  CloseNumberGaps();
}

void CLadderConverter::CloseNumberGaps() {
  std::vector<CBlockObj*> numbered;
  for (CBlockObj* b : m_fbd.m_blocks)
    if (IsFunctionBlockNumber(b->m_nNumber)) numbered.push_back(b);
  std::stable_sort(numbered.begin(), numbered.end(),
                   [](const CBlockObj* a, const CBlockObj* b) { return a->m_nNumber < b->m_nNumber; });
  std::unordered_map<int, int> renumbered;
  for (size_t k = 0; k < numbered.size(); ++k) {
    const int number = kFirstFunctionBlockNumber + static_cast<int>(k);
    if (numbered[k]->m_nNumber != number) renumbered.emplace(numbered[k]->m_nNumber, number);
  }
  if (renumbered.empty()) return;
  auto map = [&renumbered](int* n) {
    const auto it = renumbered.find(*n);
    if (it != renumbered.end()) *n = it->second;
  };
  for (CBlockObj* b : m_fbd.m_blocks) {
    for (int& source : b->m_nSource)
      if (!IsLinkCode(source)) map(&source);
    for (int& ref : b->m_nRefNumber) map(&ref);
  }
  // In ascending order each new number is free when it is taken.
  for (CBlockObj* b : numbered) {
    const auto it = renumbered.find(b->m_nNumber);
    if (it != renumbered.end()) m_fbd.SetBlockNumber(b, it->second);
  }
  for (CBlockObj* b : m_fbd.m_blocks) {
    if (auto* log = dynamic_cast<CBlockDataLog*>(b)) log->RefreshBlockItems();
    auto* text = dynamic_cast<CBlockMSGTEXT*>(b);
    if (!text) continue;
    for (int set = 0; set < 2; ++set)
      for (int line = 0; line < CBlockMSGTEXT::kLines; ++line)
        if (CBlockMSGTEXT::ElementList* list = text->Elements(set, line))
          for (std::unique_ptr<CWidget>& e : *list)
            if (e && e->m_pBlock) e->m_nNumber = e->m_pBlock->m_nNumber;
  }
}

CString CLadderConverter::TermText(int term, bool nested) {
  const Term t = m_terms[static_cast<size_t>(term)];
  switch (t.kind) {
    case Term::kTrue:
      return CString(u"1");
    case Term::kFalse:
      return CString(u"0");
    case Term::kOperand: {
      if (t.operandType == 0) return FormatString(u"B%d", t.operand - kFirstFunctionBlockNumber);
      if (t.operandType == kTypeLowSignal) return CString(u"Low");
      if (t.operandType == kTypeHighSignal) return CString(u"High");
      return OperandBlockLabel(t.operandType, t.operand);
    }
    case Term::kNot:
      return u"/" + TermText(t.args.front(), true);
    case Term::kAnd:
    case Term::kOr: {
      CString text;
      for (size_t k = 0; k < t.args.size(); ++k) {
        if (k) text += t.kind == Term::kAnd ? u" & " : u" | ";
        text += TermText(t.args[k], true);
      }
      return nested ? u"(" + text + u")" : text;
    }
  }
  return CString();
}

std::vector<CString> CLadderConverter::LeftOutLines() {
  std::vector<CString> lines;
  if (m_leftOut.empty()) return lines;
  lines.emplace_back(
      u"Outputs driven by more than one coil: as in the simulation, which scans the coils in the order of "
      u"their block numbers, the coil numbered last decides the output, and the rungs of the other coils "
      u"are left out of the function block diagram:");
  for (const LeftOutElement& e : m_leftOut) {
    const CString output = LadderElementLabel(e.element->m_nType, e.element->m_nOperand, &m_ladder);
    // An inverted output drives the NOT of its rung, which the line says.
    const char16_t* format =
        e.element->m_nType == kTypeLadderAnalogOutput
            ? u"%s: the analog output of rung %s decides it; the rung %s is left out."
        : e.deciding->m_nType == kTypeInvertedCoil
            ? u"%s: the inverted output of rung %s decides it (the output is the NOT of that rung); the coil "
              u"of rung %s is left out."
            : u"%s: the coil of rung %s decides it; the coil of rung %s is left out.";
    lines.push_back(FormatString(format, output.GetString(), RungText(e.deciding).GetString(),
                                 RungText(e.element).GetString()));
  }
  return lines;
}

CString CLadderConverter::RungText(const CBlockObj* element) {
  if (!WiresAt(element, 0)) return CString(u"(nothing wired)");
  CString text = TermText(NodeTerm(element, 0), false);
  // Cut short when it is long.
  constexpr int kMaxChars = 60;
  if (text.GetLength() > kMaxChars) text = text.Left(kMaxChars) + u"...";
  return text;
}

bool CLadderConverter::TermReads(int term, int number) const {
  std::vector<int> todo{term};
  std::set<int> seen;
  while (!todo.empty()) {
    const int at = todo.back();
    todo.pop_back();
    if (!seen.insert(at).second) continue;
    const Term& t = m_terms[static_cast<size_t>(at)];
    if (t.kind == Term::kOperand && t.operandType == 0 && t.operand == number) return true;
    todo.insert(todo.end(), t.args.begin(), t.args.end());
  }
  return false;
}

std::vector<CLadderConverter::ReadOnlyByLeftOut> CLadderConverter::FindReadOnlyByLeftOut() {
  std::vector<ReadOnlyByLeftOut> found;
  if (m_leftOut.empty()) return found;
  for (const auto& [from, to] : m_copies) {
    // A function block's copy that the program links to nothing.
    if (CZaradDoc::GetTypeClass(static_cast<UINT>(to->m_nType)) != 2 || to->m_nSource[kFirstOutputPin] != 0)
      continue;
    for (const LeftOutElement& e : m_leftOut) {
      if (WiresAt(e.element, 0) && TermReads(NodeTerm(e.element, 0), from->m_nNumber)) {
        found.push_back({from, to, &e});
        break;
      }
    }
  }
  return found;
}

namespace {

// A function block by its number in one diagram, with its number in the
// other when that differs (the program closes up gaps in the numbers).
CString TwoNumberLabel(const CBlockObj& shown, const CBlockObj& other, const char16_t* otherFormat) {
  const CString label = FormatString(u"B%d", shown.m_nNumber - kFirstFunctionBlockNumber);
  if (other.m_nNumber == shown.m_nNumber) return label;
  return FormatString(otherFormat, label.GetString(),
                      FormatString(u"B%d", other.m_nNumber - kFirstFunctionBlockNumber).GetString());
}

}  // namespace

std::vector<CString> CLadderConverter::ReadOnlyByLeftOutLines() {
  std::vector<CString> lines;
  for (const ReadOnlyByLeftOut& r : FindReadOnlyByLeftOut())
    lines.push_back(
        FormatString(u"%s: only the rung %s read it, whose coil is left out: nothing reads it in the "
                     u"function block diagram, "
                     u"and PC->Device does not send such a diagram.",
                     TwoNumberLabel(*r.block, *r.copy, u"%s (%s in the function block diagram)").GetString(),
                     RungText(r.leftOut->element).GetString()));
  return lines;
}

std::map<int, CString> CLadderConverter::ReadOnlyByLeftOutCauses() {
  std::map<int, CString> causes;
  for (const ReadOnlyByLeftOut& r : FindReadOnlyByLeftOut()) {
    const CBlockObj* element = r.leftOut->element;
    causes[r.copy->m_nNumber] = FormatString(
        u"%s: its output is not connected: only the rung %s read it, whose coil on %s is left out (the coil "
        u"numbered last decides an output).",
        TwoNumberLabel(*r.copy, *r.block, u"%s (%s in the ladder diagram)").GetString(),
        RungText(element).GetString(),
        LadderElementLabel(element->m_nType, element->m_nOperand, &m_ladder).GetString());
  }
  return causes;
}

// The limits of a function-block diagram that a converted diagram passes, a
// line each ("2000 function blocks, 976 more than the limit of 1024");
// refusedPairs: the wires its separation found no connector pair for.
std::vector<CString> LimitsPassed(CZaradDoc& fbd, int refusedPairs) {
  std::vector<CString> lines;
  auto check = [&lines](const char16_t* format, int needed, int limit) {
    if (needed > limit) lines.push_back(FormatString(format, needed, needed - limit, limit));
  };
  // The device's memory costs of the model, as the download counts them.
  fbd.AdjustBlocksForModel();
  int functionBlocks = 0;
  std::map<int, int> perType;
  for (const CBlockObj* b : fbd.m_blocks) {
    functionBlocks += CZaradDoc::GetTypeClass(static_cast<UINT>(b->m_nType)) == 2;
    ++perType[b->m_nType];
  }
  check(u"%d function blocks, %d more than the limit of %d", functionBlocks, kMaxFunctionBlocks);
  check(u"%d bytes of program memory, %d more than the limit of %d", fbd.GetProgramMemorySize(),
        kProgramMemoryLimit);
  const int pairs = perType[kTypeMaleConnector] + refusedPairs;
  check(u"%d connector pairs, %d more than the limit of %d", pairs, fbd.GetTypeLimit(kTypeMaleConnector));
  for (const auto& [type, count] : perType) {
    const int limit = fbd.GetTypeLimit(type);
    if (limit == 0 || IsConnectorType(type) || count <= limit) continue;
    const auto name = g_BlockTypeNames.find(type);
    CString what = name == g_BlockTypeNames.end() ? FormatString(u"%d", type) : name->second;
    // The catalogue writes its names in brackets ("[Output]"); a sentence does not.
    if (what.GetLength() >= 2 && what.GetAt(0) == u'[' && what.GetAt(what.GetLength() - 1) == u']')
      what = what.Mid(1, what.GetLength() - 2);
    CString line = FormatString(u"%s: %d blocks, %d more than the limit of %d", what.GetString(), count,
                                count - limit, limit);
    lines.push_back(line);
  }
  return lines;
}

// The message of a conversion refused for its limits.
CString LimitsPassedText(const std::vector<CString>& lines) {
  CString text(
      u"The ladder diagram is not converted: as a function block diagram it would pass these limits of the "
      u"device:");
  for (const CString& line : lines) text += u"\n" + line;
  return text;
}

}  // namespace

std::vector<std::pair<const CBlockObj*, CBlockObj*>> BuildLadderProgram(const CZaradDoc& ladder,
                                                                        CZaradDoc& program) {
  CLadderConverter converter(ladder, program);
  converter.Run();
  return converter.Copies();
}

std::map<int, CString> ReadOnlyByLeftOutCauses(const CZaradDoc& ladder) {
  CZaradDoc program(NewDocumentSettings{kDocFbd, ladder.m_wModelCode});
  CLadderConverter converter(ladder, program);
  converter.Run();
  return converter.ReadOnlyByLeftOutCauses();
}

bool CDiagramEditor::CheckLadderConversion(const CZaradDoc& ladder) {
  // The rungs' logic alone, in a document of its own: the blocks it needs
  // are known before any window or layout.
  CZaradDoc scratch(NewDocumentSettings{kDocFbd, ladder.m_wModelCode});
  CLadderConverter(ladder, scratch).Run();
  const std::vector<CString> passed = LimitsPassed(scratch, 0);
  if (passed.empty()) return true;
  AfxMessageBox(LimitsPassedText(passed), MB_OK | MB_ICONSTOP);
  return false;
}

bool CDiagramEditor::ConvertLadderToFbd(const CZaradDoc& ladder, CString* refusal) {
  const int keepSnapshot = m_bAutoSnapshot;
  m_bAutoSnapshot = 0;
  CLadderConverter converter(ladder, *m_pDoc);
  converter.Run();
  std::vector<CString> passed = LimitsPassed(*m_pDoc, 0);
  if (passed.empty()) {
    LayoutConvertedDiagram();
    // A wire the separation finds no pair for is counted, not reported one by one.
    int refused = 0;
    m_pRefusedPairs = &refused;
    RebuildConnectionsFromLinks();
    m_pRefusedPairs = nullptr;
    if (refused > 0) passed = LimitsPassed(*m_pDoc, refused);
  }
  m_bAutoSnapshot = keepSnapshot;
  if (!passed.empty()) {
    // Nothing of a diagram that does not fit stays.
    m_pDoc->DeleteContents();
    m_pDoc->SetModifiedFlag(false);
    InvalidateDiagram();
    if (refusal) {
      *refusal = LimitsPassedText(passed);
    } else {
      AfxMessageBox(LimitsPassedText(passed), MB_OK | MB_ICONSTOP);
    }
    return false;
  }
  m_pDoc->SetModifiedFlag(true);
  InvalidateDiagram();
  std::vector<CString> leftOut = converter.LeftOutLines();
  for (const CString& line : converter.ReadOnlyByLeftOutLines()) leftOut.push_back(line);
  if (!leftOut.empty()) {
    CString text;
    for (const CString& line : leftOut) text += (text.IsEmpty() ? CString() : CString(u"\n")) + line;
    AfxMessageBox(text, MB_OK | MB_ICONWARNING);
  }
  return true;
}

// ---- Layout -----------------------------------------------------------------------------------

namespace {

int FirstLinkedInput(const CBlockObj* b) {
  for (int i = 0; i < b->m_nInputs && i < kFirstOutputPin; ++i)
    if (!IsNoBlock(b->m_nSource[i])) return i;
  return -1;
}

bool IsOutputKind(const CBlockObj* b) {
  const int t = b->m_nType;
  return t == kTypeOutput || t == kTypeFlag || t == kTypeAnalogOutput || t == kTypeAnalogFlag;
}

}  // namespace

void CDiagramEditor::PlaceSourceColumns(CBlockObj* block, int pin, int* maxColumn, int* rows,
                                        std::map<const CBlockObj*, CPoint>& cells) {
  const int walkPin = FirstLinkedInput(block);
  if (walkPin < 0) return;
  CBlockObj* source = m_pDoc->FindBlockByNumber(block->m_nSource[pin]);
  if (!source || IsOutputKind(source) || cells.count(source)) return;
  const CPoint cell = cells[block];
  const int row = pin == walkPin ? cell.y : ++*rows;
  cells[source] = CPoint(cell.x + 1, row);
  *maxColumn = std::max(*maxColumn, cell.x + 1);
  const int sourceWalk = FirstLinkedInput(source);
  if (sourceWalk < 0) return;
  for (int i = sourceWalk; i < source->m_nInputs && i < kFirstOutputPin; ++i)
    if (!IsNoBlock(source->m_nSource[i])) PlaceSourceColumns(source, i, maxColumn, rows, cells);
}

void CDiagramEditor::LayoutConvertedDiagram() {
  // Blocks only move here: the sources are looked up in an index.
  CBlockNumberIndexScope numbers(*m_pDoc);
  std::vector<CBlockObj*> terminals;
  for (CBlockObj* b : m_pDoc->m_blocks)
    if (b->m_nSource[kFirstOutputPin] == 0 || IsOutputKind(b) || b->m_nType == kTypeOpenConnector)
      terminals.push_back(b);
  std::sort(terminals.begin(), terminals.end(),
            [](const CBlockObj* a, const CBlockObj* b) { return a->m_nNumber < b->m_nNumber; });
  std::map<const CBlockObj*, CPoint> cells;
  int rows = 0, maxColumn = 1;
  for (CBlockObj* t : terminals) {
    if (cells.count(t)) continue;
    cells[t] = CPoint(1, ++rows);
    const int walk = FirstLinkedInput(t);
    if (walk < 0) continue;
    for (int i = walk; i < t->m_nInputs && i < kFirstOutputPin; ++i)
      if (!IsNoBlock(t->m_nSource[i])) PlaceSourceColumns(t, i, &maxColumn, &rows, cells);
  }
  // Blocks no output reaches get rows of their own below the rest.
  for (CBlockObj* b : m_pDoc->m_blocks)
    if (!cells.count(b)) cells[b] = CPoint(1, ++rows);
  std::map<CBlockObj*, CPoint> placed;
  for (CBlockObj* b : m_pDoc->m_blocks) {
    b->m_nWidth = 25;
    b->m_nHeight = b->m_nInputs == 4 ? 40 : 36;
    placed[b] = cells[b];
  }
  // The pitches are the least: columns and rows part further where texts need it.
  const CSize reach = PlaceGridCells(placed, maxColumn, this);
  const int right = reach.cx, bottom = reach.cy;
  const CSize page = m_pDoc->m_sizePage;
  if (page.cx <= 0 || page.cy <= 0) return;
  if (maxColumn * kColumnPitch < page.cx && rows * kRowPitch < page.cy && right < page.cx && bottom < page.cy)
    return;
  m_pDoc->m_nPagesAcross = std::max(right, maxColumn * kColumnPitch) / page.cx + 1;
  m_pDoc->m_nPagesDown = std::max(rows * kRowPitch, bottom) / page.cy + 1;
  m_pDoc->m_rcDiagram.right = page.cx * m_pDoc->m_nPagesAcross;
  m_pDoc->m_rcDiagram.bottom = page.cy * m_pDoc->m_nPagesDown;
  UpdateScrollSizes();
}

int CDiagramEditor::RebuildConnectionsFromLinks() {
  // Wires join, no block or number changes: the sources and the wires at a
  // pin are looked up in indexes.
  std::optional<CBlockNumberIndexScope> numbers(std::in_place, *m_pDoc);
  PinWireIndex pinWires;
  for (CConnectLineObj* w : m_pDoc->m_connections) pinWires.Add(w);
  m_pPinWires = &pinWires;
  struct Lent {
    PinWireIndex*& slot;
    ~Lent() { slot = nullptr; }
  } lent{m_pPinWires};
  for (CBlockObj* b : std::vector<CBlockObj*>(m_pDoc->m_blocks.begin(), m_pDoc->m_blocks.end())) {
    const int walk = FirstLinkedInput(b);
    if (walk < 0) continue;
    for (int i = walk; i < b->m_nInputs && i < kFirstOutputPin; ++i) {
      if (IsNoBlock(b->m_nSource[i])) continue;
      CBlockObj* source = m_pDoc->FindBlockByNumber(b->m_nSource[i]);
      CRect in, out;
      if (!source || !GetPinRect(&in, b, i) || !GetPinRect(&out, source, kFirstOutputPin)) continue;
      const int keepOutputLink = source->m_nSource[kFirstOutputPin];
      AddDirectConnection(in.CenterPoint(), b, i, out.CenterPoint(), source, kFirstOutputPin);
      (void)keepOutputLink;
    }
  }
  numbers.reset();
  m_pPinWires = nullptr;
  return SeparateCrossingConnections(true);
}
