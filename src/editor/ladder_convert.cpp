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
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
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
#include "platform/composed_text.h"
#include "platform/flat_map.h"
#include "platform/message_sink.h"

namespace {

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
};

// A term as the converter keeps it: its sub-terms in a table shared by all
// terms (one allocation for all of them rather than one each).
struct StoredTerm {
  Term::Kind kind = Term::kFalse;
  int operand = 0;
  int operandType = 0;
  unsigned argsFirst = 0;  // its sub-terms: args[argsFirst, + argsCount)
  unsigned argsCount = 0;
};

// A kept term with its sub-terms; good until the next term is kept.
struct TermView {
  Term::Kind kind;
  int operand;
  int operandType;
  std::span<const int> args;
};

size_t TermHash(Term::Kind kind, int operand, int operandType, std::span<const int> args) {
  std::uint64_t h = static_cast<std::uint64_t>(kind) * 0x9E3779B97F4A7C15ull;
  auto mix = [&h](int v) { h = (h ^ static_cast<std::uint32_t>(v)) * 0x100000001B3ull; };
  mix(operand);
  mix(operandType);
  for (int a : args) mix(a);
  return static_cast<size_t>(h ^ (h >> 29));
}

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
  // Hands the table of the ladder's blocks by number over (the converter
  // finds no block by its number after it).
  void TakeNumbers(std::vector<const CBlockObj*>* blocks, FlatIdMap<int, IntHash>* numberIds) {
    *blocks = m_blockList;
    *numberIds = std::move(m_numberIds);
    m_numberIds.Clear();
  }
  // Each function block of the ladder (and the data log) with its copy.
  const std::vector<std::pair<const CBlockObj*, CBlockObj*>>& Copies() const { return m_copies; }
  // The lines of the message that names them (none when there are none).
  std::vector<CComposedText> LeftOutLines();
  // After Run: the block of the program that reads the operand of a ladder
  // contact for the contact's rung (a gate, the output block of a coil whose
  // rung is that one contact, or a function block that reads it straight);
  // null when nothing does (a rung left out, or one that reads a constant).
  // Of several, one: a contact that feeds several coils is read for each.
  const CBlockObj* ReaderOf(const CBlockObj* contact);
  // The function blocks of the program that nothing reads because the rungs
  // that read them are left out: each with its copy and the first such element.
  struct ReadOnlyByLeftOut {
    const CBlockObj* block;  // the ladder's
    const CBlockObj* copy;   // the program's
    const LeftOutElement* leftOut;
  };
  std::vector<ReadOnlyByLeftOut> FindReadOnlyByLeftOut();
  // Their lines for Convert to FBD's message.
  std::vector<CComposedText> ReadOnlyByLeftOutLines();
  // Their lines for the refusal of the program, by the program's numbers.
  std::map<int, CComposedText> ReadOnlyByLeftOutCauses();
  // The rung that feeds an element, as its contacts read ("I000 & /I001").
  CComposedText RungText(const CBlockObj* element);

 private:
  // The logic of an electrical node: the OR of what drives it.
  int NodeTerm(const CBlockObj* block, int pin);
  int ContactOutputTerm(const CBlockObj* contact);
  // The term of what a contact reads by itself (its operand, negated for a
  // break contact, a constant for an open connector).
  int ContactLiteral(const CBlockObj* contact);
  int MakeContactLiteral(const CBlockObj* contact);
  int Intern(const Term& t);
  TermView TermAt(int term) const {
    const StoredTerm& t = m_terms[static_cast<size_t>(term)];
    return {t.kind, t.operand, t.operandType, std::span<const int>(m_args).subspan(t.argsFirst, t.argsCount)};
  }
  // The constants, interned once.
  int True() { return m_trueTerm >= 0 ? m_trueTerm : (m_trueTerm = Intern(Make(Term::kTrue))); }
  int False() { return m_falseTerm >= 0 ? m_falseTerm : (m_falseTerm = Intern(Make(Term::kFalse))); }
  // The AND of a and b (a series), the OR of args (parallel branches).
  int And(int a, int b);
  int Not(int arg);
  // The NOT of arg as it stands (a constant too).
  int InternNot(int arg);
  int Or(std::span<const int> args);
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
  void BuildNodes();
  // The node at a pin of a ladder block; -1 when no wire reaches the pin.
  int NodeOf(const CBlockObj* block, int pin) const;
  std::span<const CBlockObj* const> NodeDrivers(int node) const;
  bool IsWired(const CBlockObj* block, int pin) const { return NodeOf(block, pin) >= 0; }
  // The input pins on a node (of contacts, coils and function blocks).
  std::span<const std::pair<const CBlockObj*, int>> NodeReaders(int node) const;
  // ReaderOf's steps: the gate of a built term that takes its argument
  // `index`; the smallest built term that a contact's series goes on into;
  // the reader of a contact that reads straight from the power bus; the
  // block that reads a term fed to a consumer.
  const CBlockObj* ChainGate(int term, size_t index) const;
  int BuiltSeries(const CBlockObj* contact, int term, int depth);
  const CBlockObj* FirstInRungReader(const CBlockObj* contact, int literal, int depth);
  const CBlockObj* FedReader(const CBlockObj* consumer, int term, bool outputBlock) const;
  bool IsBuilt(int term) const {
    return static_cast<size_t>(term) < m_built.size() && m_built[static_cast<size_t>(term)] != kNotBuilt;
  }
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
  std::vector<StoredTerm> m_terms;
  std::vector<int> m_args;   // the terms' sub-terms
  std::vector<int> m_index;  // term ids by hash (open addressing, at most half full; -1 free)
  Term m_scratch;            // the term And, Or and Not put together (its arguments' room kept)
  // The drivers' terms of the nodes being worked out, and the gates of the
  // terms being built, each call's on top of its caller's.
  std::vector<int> m_orStack;
  std::vector<CBlockObj*> m_chainStack;
  int m_trueTerm = -1, m_falseTerm = -1;
  // Per ladder block id: a contact's literal and output terms once worked out (-1 before).
  std::vector<int> m_literalOf, m_contactTermOf;
  std::vector<char> m_taken;  // per term: an argument Or took (set only during an Or)
  static constexpr int kNotBuilt = std::numeric_limits<int>::min();
  std::vector<int> m_built;  // term -> block number, kNotBuilt until built
  // The ladder's blocks by id (the power bus first) and by number (the first
  // of each number; the power bus answers for its own first).
  std::vector<const CBlockObj*> m_blockList;
  FlatListIndex<const CBlockObj*, PointerHash> m_blockIds;  // m_blockList's ids
  int BlockId(const CBlockObj* b) const { return m_blockIds.Find(b, m_blockList); }
  FlatIdMap<int, IntHash> m_numberIds;
  // The electrical nodes, worked out once from the wires. A pin is named by
  // block id * kPinCount + pin; m_pinNode gives its node (-1: no wire).
  struct Node {
    size_t driversFirst = 0;  // its drivers: m_nodeDrivers[driversFirst, next node's)
    int term = -1;            // its logic once worked out
    bool busy = false;        // being worked out (a loop reads as false)
  };
  std::vector<int> m_pinNode;
  std::vector<Node> m_nodes;
  std::vector<const CBlockObj*> m_nodeDrivers;  // by number, then pin
  std::vector<size_t> m_readersFirst;           // node n's readers: [first[n], first[n + 1])
  std::vector<std::pair<const CBlockObj*, int>> m_nodeReaders;
  // Per ladder block id: the copy of a function block and the inputs fed
  // from its rungs; the output block a coil drives (not for a coil left out).
  std::vector<CBlockObj*> m_copyOf;
  std::vector<unsigned> m_fedPins;
  std::vector<CBlockObj*> m_outputOf;
  // The gates of each built gate term, in their chain's order: term t's are
  // m_chainGates[m_chainFirst[t], + m_chainCount[t]).
  std::vector<size_t> m_chainFirst;
  std::vector<int> m_chainCount;
  std::vector<CBlockObj*> m_chainGates;
  std::vector<int> m_series;  // per ladder block id: BuiltSeries, kUnknown until worked out
  static constexpr int kUnknown = -2, kWorking = -3;
  std::vector<LeftOutElement> m_leftOut;
  std::vector<std::pair<const CBlockObj*, CBlockObj*>> m_copies;
};

CLadderConverter::CLadderConverter(const CZaradDoc& ladder, CZaradDoc& fbd) : m_ladder(ladder), m_fbd(fbd) {
  const size_t blocks = static_cast<size_t>(m_ladder.m_blocks.GetCount()) + 1;
  m_blockList.reserve(blocks);
  m_blockIds.ClearFor(blocks);
  m_numberIds.ClearFor(blocks);
  auto enter = [this](const CBlockObj* b) {
    const int id = static_cast<int>(m_blockList.size());
    if (m_blockIds.FindOrAdd(b, m_blockList) != id) return;
    m_blockList.push_back(b);
    m_numberIds.FindOrAdd(b->m_nNumber, id);
  };
  if (const CBlockObj* bus = m_ladder.m_powerBus.GetHead()) enter(bus);
  for (const CBlockObj* b : m_ladder.m_blocks) enter(b);
  m_literalOf.assign(m_blockList.size(), -1);
  m_contactTermOf.assign(m_blockList.size(), -1);
  // About one term a block: room for them, and their index at most half full.
  m_terms.reserve(m_blockList.size());
  m_args.reserve(2 * m_blockList.size());
  size_t slots = 256;
  while (slots < 2 * (m_blockList.size() + 1)) slots *= 2;
  m_index.assign(slots, -1);
  BuildNodes();
}

void CLadderConverter::BuildNodes() {
  // A wire joins the pins at its ends into one node. A connector half stands
  // for its partner: an end at a half joins its partner's pin (the male's
  // input, the female's output), and a wire at a half without a partner
  // joins nothing.
  const size_t pins = m_blockList.size() * kPinCount;
  std::vector<int> parent(pins, -1);  // -1: a pin no wire reaches
  std::vector<int> wired;             // the pins wires reach, each once
  wired.reserve(2 * static_cast<size_t>(m_ladder.m_connections.GetCount()));
  auto touch = [&parent, &wired](int p) {
    if (parent[static_cast<size_t>(p)] >= 0) return;
    parent[static_cast<size_t>(p)] = p;
    wired.push_back(p);
  };
  auto root = [&parent](int i) {
    while (parent[static_cast<size_t>(i)] != i) {
      parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
      i = parent[static_cast<size_t>(i)];
    }
    return i;
  };
  // A wire's end is a pin of its own, and where it ends at a connector half
  // the node goes on at the partner's pin (the male's input, the female's
  // output), from which the partner's wires go on in turn. A half without a
  // partner passes nothing on.
  auto pinOf = [this](const CBlockObj* block, int pin) {
    const int id = block == nullptr ? -1 : BlockId(block);
    return id < 0 || pin < 0 || pin >= kPinCount ? -1 : id * kPinCount + pin;
  };
  auto partnerPin = [&](const CBlockObj* half) {
    const bool male = half->m_nType == kTypeMaleConnector;
    const CBlockObj* partner =
        LadderBlock(male ? half->m_nNumber + kFemaleNumberOffset : half->m_nNumber - kFemaleNumberOffset);
    return partner == nullptr ? -1
                              : pinOf(partner, partner->m_nType == kTypeMaleConnector ? 0 : kFirstOutputPin);
  };
  // What the other end leads to: its own pin, or its partner's.
  auto leadsTo = [&](const CBlockObj* block, int pin) {
    if (block == nullptr) return -1;
    return IsConnectorType(block->m_nType) ? partnerPin(block) : pinOf(block, pin);
  };
  // Where a walk along the node goes on from an end: at a pin of a block, or at
  // a half reached as a partner (its own pin, when it has a partner).
  auto goesOnFrom = [&](const CBlockObj* block, int pin) {
    if (block == nullptr) return -1;
    if (!IsConnectorType(block->m_nType)) return pinOf(block, pin);
    const int designated = block->m_nType == kTypeMaleConnector ? 0 : kFirstOutputPin;
    return pin == designated && partnerPin(block) >= 0 ? pinOf(block, pin) : -1;
  };
  auto join = [&](int a, int b) {
    if (a < 0 || b < 0) return;
    touch(a);
    touch(b);
    const int ra = root(a), rb = root(b);
    if (ra != rb) parent[static_cast<size_t>(std::max(ra, rb))] = std::min(ra, rb);
  };
  for (const CConnectLineObj* w : m_ladder.m_connections) {
    const CBlockObj *from = w->m_pStartBlock, *to = w->m_pEndBlock;
    const bool fromHalf = from != nullptr && IsConnectorType(from->m_nType);
    const bool toHalf = to != nullptr && IsConnectorType(to->m_nType);
    // An end at a block is its own pin, both to go on from and to lead to
    // (looked up once).
    const int fromPin = from != nullptr && !fromHalf ? pinOf(from, w->m_nStartPin) : -1;
    const int toPin = to != nullptr && !toHalf ? pinOf(to, w->m_nEndPin) : -1;
    // A wire that leads nowhere leaves its pins wired, reading nothing.
    if (fromPin >= 0) touch(fromPin);
    if (toPin >= 0) touch(toPin);
    join(fromHalf ? goesOnFrom(from, w->m_nStartPin) : fromPin, toHalf ? leadsTo(to, w->m_nEndPin) : toPin);
    join(toHalf ? goesOnFrom(to, w->m_nEndPin) : toPin, fromHalf ? leadsTo(from, w->m_nStartPin) : fromPin);
  }
  // Each node by a number of its own, first in its root's slot, then in
  // every pin's: the table of the roots becomes that of the nodes (the
  // unwired pins hold -1 in both).
  std::vector<int> roots;
  roots.reserve(wired.size());
  for (int p : wired) roots.push_back(root(p));
  for (int p : wired) parent[static_cast<size_t>(p)] = -1;
  for (int r : roots) {
    if (parent[static_cast<size_t>(r)] < 0) {
      parent[static_cast<size_t>(r)] = static_cast<int>(m_nodes.size());
      m_nodes.emplace_back();
    }
  }
  for (size_t k = 0; k < wired.size(); ++k)
    parent[static_cast<size_t>(wired[k])] = parent[static_cast<size_t>(roots[k])];
  m_pinNode = std::move(parent);
  // What drives each node: the power bus and the contacts, by their outputs,
  // in the order of their numbers, so that the gates do not depend on where
  // the blocks lie in memory or in the list.
  struct Driver {
    int node, number, pin;
    const CBlockObj* block;
  };
  // The pins of each node, in the order of their blocks' numbers (a node's
  // pins are few: they are sorted node by node, not all together).
  const size_t nodes = m_nodes.size();
  auto byNode = [nodes](const std::vector<Driver>& pinsOf, std::vector<size_t>* first) {
    first->assign(nodes + 1, 0);
    for (const Driver& d : pinsOf) ++(*first)[static_cast<size_t>(d.node) + 1];
    for (size_t n = 0; n < nodes; ++n) (*first)[n + 1] += (*first)[n];
    std::vector<Driver> grouped(pinsOf.size());
    std::vector<size_t> at(first->begin(), first->end() - 1);
    for (const Driver& d : pinsOf) grouped[at[static_cast<size_t>(d.node)]++] = d;
    for (size_t n = 0; n < nodes; ++n)
      if ((*first)[n + 1] - (*first)[n] > 1)
        std::sort(grouped.begin() + static_cast<std::ptrdiff_t>((*first)[n]),
                  grouped.begin() + static_cast<std::ptrdiff_t>((*first)[n + 1]),
                  [](const Driver& a, const Driver& b) {
                    return std::tie(a.number, a.pin) < std::tie(b.number, b.pin);
                  });
    return grouped;
  };
  std::vector<Driver> pinsOf;
  pinsOf.reserve(wired.size());
  std::vector<size_t> first;
  const CBlockObj* bus = m_ladder.m_powerBus.GetHead();
  for (int p : wired) {
    const int pin = p % kPinCount;
    const CBlockObj* b = m_blockList[static_cast<size_t>(p / kPinCount)];
    if (pin < kFirstOutputPin || (b != bus && !IsContact(b->m_nType))) continue;
    pinsOf.push_back({m_pinNode[static_cast<size_t>(p)], b->m_nNumber, pin, b});
  }
  const std::vector<Driver> drivers = byNode(pinsOf, &first);
  m_nodeDrivers.reserve(drivers.size());
  for (size_t node = 0; node < nodes; ++node) m_nodes[node].driversFirst = first[node];
  for (const Driver& d : drivers) m_nodeDrivers.push_back(d.block);
  // What reads each node: the inputs on it, in the order of their blocks' numbers.
  pinsOf.clear();
  for (int p : wired) {
    const int pin = p % kPinCount;
    const CBlockObj* b = m_blockList[static_cast<size_t>(p / kPinCount)];
    if (pin >= kFirstOutputPin || b == bus || IsConnectorType(b->m_nType)) continue;
    pinsOf.push_back({m_pinNode[static_cast<size_t>(p)], b->m_nNumber, pin, b});
  }
  const std::vector<Driver> readers = byNode(pinsOf, &m_readersFirst);
  m_nodeReaders.reserve(readers.size());
  for (const Driver& d : readers) m_nodeReaders.emplace_back(d.block, d.pin);
}

std::span<const std::pair<const CBlockObj*, int>> CLadderConverter::NodeReaders(int node) const {
  if (node < 0 || static_cast<size_t>(node) + 1 >= m_readersFirst.size()) return {};
  const size_t from = m_readersFirst[static_cast<size_t>(node)];
  return std::span<const std::pair<const CBlockObj*, int>>(
      m_nodeReaders.data() + from, m_readersFirst[static_cast<size_t>(node) + 1] - from);
}

int CLadderConverter::NodeOf(const CBlockObj* block, int pin) const {
  const int id = BlockId(block);
  if (id < 0 || pin < 0 || pin >= kPinCount) return -1;
  return m_pinNode[static_cast<size_t>(id * kPinCount + pin)];
}

std::span<const CBlockObj* const> CLadderConverter::NodeDrivers(int node) const {
  const size_t from = m_nodes[static_cast<size_t>(node)].driversFirst;
  const size_t to = static_cast<size_t>(node) + 1 < m_nodes.size()
                        ? m_nodes[static_cast<size_t>(node) + 1].driversFirst
                        : m_nodeDrivers.size();
  return std::span<const CBlockObj* const>(m_nodeDrivers.data() + from, to - from);
}

const CBlockObj* CLadderConverter::LadderBlock(int number) const {
  const int id = m_numberIds.Find(number);
  return id < 0 ? nullptr : m_blockList[static_cast<size_t>(id)];
}

int CLadderConverter::Intern(const Term& t) {
  if ((m_terms.size() + 1) * 2 > m_index.size()) {
    // Grown, every term entered anew.
    m_index.assign(std::max<size_t>(256, m_index.size() * 2), -1);
    const size_t mask = m_index.size() - 1;
    for (size_t id = 0; id < m_terms.size(); ++id) {
      const TermView v = TermAt(static_cast<int>(id));
      size_t i = TermHash(v.kind, v.operand, v.operandType, v.args) & mask;
      while (m_index[i] >= 0) i = (i + 1) & mask;
      m_index[i] = static_cast<int>(id);
    }
  }
  const size_t mask = m_index.size() - 1;
  size_t i = TermHash(t.kind, t.operand, t.operandType, t.args) & mask;
  for (; m_index[i] >= 0; i = (i + 1) & mask) {
    const TermView v = TermAt(m_index[i]);
    if (v.kind == t.kind && v.operand == t.operand && v.operandType == t.operandType &&
        std::equal(v.args.begin(), v.args.end(), t.args.begin(), t.args.end()))
      return m_index[i];
  }
  m_terms.push_back({t.kind, t.operand, t.operandType, static_cast<unsigned>(m_args.size()),
                     static_cast<unsigned>(t.args.size())});
  m_args.insert(m_args.end(), t.args.begin(), t.args.end());
  m_index[i] = static_cast<int>(m_terms.size()) - 1;
  return m_index[i];
}

int CLadderConverter::And(int a, int b) {
  Term& t = m_scratch;
  t.kind = Term::kAnd;
  t.args.clear();
  for (int x : {a, b}) {
    const TermView s = TermAt(x);
    if (s.kind == Term::kFalse) return False();
    // Contacts in series make one AND (chained four inputs at a time).
    if (s.kind == Term::kAnd) {
      t.args.insert(t.args.end(), s.args.begin(), s.args.end());
    } else if (s.kind != Term::kTrue) {
      t.args.push_back(x);
    }
  }
  if (t.args.empty()) return True();
  if (t.args.size() == 1) return t.args.front();
  return Intern(t);
}

int CLadderConverter::Not(int arg) {
  const Term::Kind kind = m_terms[static_cast<size_t>(arg)].kind;
  if (kind == Term::kTrue) return False();
  if (kind == Term::kFalse) return True();
  return InternNot(arg);
}

int CLadderConverter::InternNot(int arg) {
  Term& t = m_scratch;
  t.kind = Term::kNot;
  t.args.assign(1, arg);
  return Intern(t);
}

int CLadderConverter::Or(std::span<const int> args) {
  Term& t = m_scratch;
  t.kind = Term::kOr;
  t.args.clear();
  // Each argument once, in the order met (marked while the OR is put together).
  m_taken.resize(m_terms.size(), 0);
  auto take = [this, &t](int x) {
    if (m_terms[static_cast<size_t>(x)].kind == Term::kFalse || m_taken[static_cast<size_t>(x)]) return;
    m_taken[static_cast<size_t>(x)] = 1;
    t.args.push_back(x);
  };
  bool always = false;
  for (int a : args) {
    const TermView s = TermAt(a);
    if (s.kind == Term::kTrue) {
      always = true;
      break;
    }
    // Parallel branches make one OR.
    if (s.kind == Term::kOr) {
      for (int x : s.args) take(x);
    } else {
      take(a);
    }
  }
  for (int x : t.args) m_taken[static_cast<size_t>(x)] = 0;
  if (always) return True();
  if (t.args.empty()) return False();
  if (t.args.size() == 1) return t.args.front();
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
    // Only a message text holds display elements (asked before the cast, which costs more).
    auto* text = b->HasElementLists() ? dynamic_cast<CBlockMSGTEXT*>(b) : nullptr;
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

int CLadderConverter::ContactLiteral(const CBlockObj* contact) {
  const int id = BlockId(contact);
  if (id >= 0 && m_literalOf[static_cast<size_t>(id)] >= 0) return m_literalOf[static_cast<size_t>(id)];
  const int literal = MakeContactLiteral(contact);
  if (id >= 0) m_literalOf[static_cast<size_t>(id)] = literal;
  return literal;
}

int CLadderConverter::MakeContactLiteral(const CBlockObj* contact) {
  const int operand = ResolveOperand(contact);
  int literal;
  if (IsFunctionBlockNumber(operand)) {
    Term t{Term::kOperand, operand, 0, {}};
    literal = Intern(t);
  } else {
    Term t{Term::kOperand, operand, OperandBlockType(operand, contact->m_nType == kTypeAnalogContact), {}};
    literal = Intern(t);
  }
  if (contact->m_nType == kTypeAnalogContact) return literal;
  // An open connector has no output the device could read: its contacts read
  // the constant 0 (a make contact never closes, a break contact always is).
  if (operand >= kFirstOpenConnectorOperand && operand <= kLastOpenConnectorOperand) literal = False();
  if (contact->m_nType == kTypeBreakContact) literal = Not(literal);
  return literal;
}

int CLadderConverter::ContactOutputTerm(const CBlockObj* contact) {
  const int id = BlockId(contact);
  if (id >= 0 && m_contactTermOf[static_cast<size_t>(id)] >= 0)
    return m_contactTermOf[static_cast<size_t>(id)];
  const int literal = ContactLiteral(contact);
  // An analog contact passes its analog value on: what feeds its input is dropped.
  const int term = contact->m_nType == kTypeAnalogContact ? literal : And(NodeTerm(contact, 0), literal);
  if (id >= 0) m_contactTermOf[static_cast<size_t>(id)] = term;
  return term;
}

int CLadderConverter::NodeTerm(const CBlockObj* block, int pin) {
  const int node = NodeOf(block, pin);
  if (node < 0) return False();
  if (m_nodes[static_cast<size_t>(node)].term >= 0) return m_nodes[static_cast<size_t>(node)].term;
  // A loop (possible only in a damaged file) reads as false.
  if (m_nodes[static_cast<size_t>(node)].busy) return False();
  m_nodes[static_cast<size_t>(node)].busy = true;
  // Every pin of the node reads the OR of the outputs on it: it is worked
  // out once (the power bus's node holds the first contact of every rung).
  const CBlockObj* bus = m_ladder.m_powerBus.GetHead();
  const std::span<const CBlockObj* const> feeding = NodeDrivers(node);
  auto driver = [&](const CBlockObj* b) { return b == bus ? True() : ContactOutputTerm(b); };
  int term;
  if (feeding.empty()) {
    term = False();
  } else if (feeding.size() == 1) {
    term = driver(feeding.front());  // the OR of one term is that term
  } else {
    const size_t from = m_orStack.size();
    for (const CBlockObj* b : feeding) {
      const int d = driver(b);  // (works out the nodes before it, which use the stack above from)
      m_orStack.push_back(d);
    }
    term = Or(std::span<const int>(m_orStack).subspan(from));
    m_orStack.resize(from);
  }
  m_nodes[static_cast<size_t>(node)].busy = false;
  m_nodes[static_cast<size_t>(node)].term = term;
  return term;
}

// ---- What reads a contact ------------------------------------------------------------------
// A contact's literal sits in its series' AND as the last argument: a series
// of contacts makes one flattened AND whose arguments begin with those of the
// series before it (And appends), so a contact's literal keeps its place in
// every longer series. The gates built for a term take its arguments four to
// the first gate, then three to each further gate.

const CBlockObj* CLadderConverter::ChainGate(int term, size_t index) const {
  if (static_cast<size_t>(term) >= m_chainCount.size() || m_chainCount[static_cast<size_t>(term)] == 0)
    return nullptr;
  const size_t count = static_cast<size_t>(m_chainCount[static_cast<size_t>(term)]);
  const size_t k =
      index < kGateInputs ? 0 : std::min(count - 1, 1 + (index - kGateInputs) / (kGateInputs - 1));
  return m_chainGates[m_chainFirst[static_cast<size_t>(term)] + k];
}

int CLadderConverter::BuiltSeries(const CBlockObj* contact, int term, int depth) {
  if (IsBuilt(term)) return term;
  const int id = BlockId(contact);
  if (id < 0 || depth > static_cast<int>(m_blockList.size())) return -1;
  int& memo = m_series[static_cast<size_t>(id)];
  if (memo == kWorking) return -1;  // a loop (only a damaged file has one)
  if (memo != kUnknown) return memo;
  memo = kWorking;
  int found = -1;
  // A contact after it in series whose series was built.
  for (const auto& [b, pin] : NodeReaders(NodeOf(contact, kFirstOutputPin))) {
    if (pin != 0 || !IsContact(b->m_nType) || b->m_nType == kTypeAnalogContact || NodeTerm(b, 0) != term)
      continue;
    found = BuiltSeries(b, ContactOutputTerm(b), depth + 1);
    if (found >= 0) break;
  }
  m_series[static_cast<size_t>(id)] = found;
  return found;
}

const CBlockObj* CLadderConverter::FedReader(const CBlockObj* consumer, int term, bool outputBlock) const {
  if (consumer == nullptr) return nullptr;
  if (IsInvertedInput(term, outputBlock) || m_terms[static_cast<size_t>(term)].kind == Term::kOperand)
    return consumer;
  return ChainGate(term, 0);
}

const CBlockObj* CLadderConverter::FirstInRungReader(const CBlockObj* contact, int literal, int depth) {
  const int node = NodeOf(contact, kFirstOutputPin);
  const std::span<const std::pair<const CBlockObj*, int>> readers = NodeReaders(node);
  if (readers.empty() || depth > static_cast<int>(m_blockList.size())) return nullptr;
  const int term = NodeTerm(readers.front().first, readers.front().second);
  const TermView t = TermAt(term);
  if (term != literal) {
    // One branch of several: the OR reads it.
    if (t.kind != Term::kOr || !IsBuilt(term)) return nullptr;
    const auto at = std::find(t.args.begin(), t.args.end(), literal);
    return at == t.args.end() ? nullptr : ChainGate(term, static_cast<size_t>(at - t.args.begin()));
  }
  for (const auto& [b, pin] : readers) {
    const int id = BlockId(b);
    if (id < 0) continue;
    if (IsContact(b->m_nType)) {
      if (pin != 0 || b->m_nType == kTypeAnalogContact) continue;
      const int next = ContactOutputTerm(b);
      if (next == literal) {
        // A contact that always passes (a break contact of an open connector).
        if (const CBlockObj* r = FirstInRungReader(b, literal, depth + 1)) return r;
        continue;
      }
      const TermView n = TermAt(next);
      if (n.kind != Term::kAnd || n.args.empty() || n.args.front() != literal) continue;
      const int series = BuiltSeries(b, next, depth + 1);
      if (series >= 0) return ChainGate(series, 0);
    } else if (IsCoil(b->m_nType) && pin == 0) {
      const int fed = b->m_nType == kTypeInvertedCoil ? InternNot(literal) : literal;
      if (const CBlockObj* r = FedReader(m_outputOf[static_cast<size_t>(id)], fed, true)) return r;
    } else if (m_copyOf[static_cast<size_t>(id)] != nullptr &&
               (m_fedPins[static_cast<size_t>(id)] >> pin & 1u)) {
      if (const CBlockObj* r = FedReader(m_copyOf[static_cast<size_t>(id)], literal, false)) return r;
    }
  }
  return nullptr;
}

const CBlockObj* CLadderConverter::ReaderOf(const CBlockObj* contact) {
  if (!IsContact(contact->m_nType) || contact->m_nType == kTypeAnalogContact) return nullptr;
  if (m_series.size() != m_blockList.size()) m_series.assign(m_blockList.size(), kUnknown);
  const int literal = ContactLiteral(contact);
  const Term::Kind kind = m_terms[static_cast<size_t>(literal)].kind;
  if (kind != Term::kOperand && kind != Term::kNot) return nullptr;  // a constant
  const int term = ContactOutputTerm(contact);
  if (term == literal) return FirstInRungReader(contact, literal, 0);
  const TermView t = TermAt(term);
  if (t.kind != Term::kAnd || t.args.empty() || t.args.back() != literal) return nullptr;
  const size_t index = t.args.size() - 1;
  const int series = BuiltSeries(contact, term, 0);
  return series < 0 ? nullptr : ChainGate(series, index);
}

CBlockObj* CLadderConverter::Add(int type, int number) {
  std::unique_ptr<CBlockObj> block = MakeBlockOfType(type, BlockContext::For(&m_fbd));
  if (!block) return nullptr;
  CBlockObj* added = m_fbd.AddBlock(std::move(block));
  if (number != 0) m_fbd.SetBlockNumber(added, number);
  return added;
}

int CLadderConverter::Build(int term) {
  if (static_cast<size_t>(term) < m_built.size() && m_built[static_cast<size_t>(term)] != kNotBuilt)
    return m_built[static_cast<size_t>(term)];
  // (Building interns no term: the reference stays good.)
  const TermView t = TermAt(term);
  int number = 0;
  const size_t chainFrom = m_chainStack.size();  // the gates built for it go on the stack from here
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
      m_chainStack.push_back(gate);
      break;
    }
    case Term::kAnd:
    case Term::kOr: {
      // Four inputs a gate: the first gate takes four terms, each further
      // gate the previous one and up to three more.
      const int type = t.kind == Term::kAnd ? kTypeAnd : kTypeOr;
      for (int arg : t.args) BuildSource(arg, false);
      CBlockObj* gate = Add(type);
      m_chainStack.push_back(gate);
      size_t next = 0;
      for (int pin = 0; pin < kGateInputs && next < t.args.size(); ++pin)
        Feed(gate, pin, t.args[next++], false);
      while (next < t.args.size()) {
        CBlockObj* more = Add(type);
        m_chainStack.push_back(more);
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
  if (m_built.size() <= static_cast<size_t>(term)) m_built.resize(static_cast<size_t>(term) + 1, kNotBuilt);
  m_built[static_cast<size_t>(term)] = number;
  const auto chain = std::span<CBlockObj* const>(m_chainStack).subspan(chainFrom);
  if (!chain.empty()) {
    if (m_chainFirst.size() <= static_cast<size_t>(term)) {
      m_chainFirst.resize(static_cast<size_t>(term) + 1, 0);
      m_chainCount.resize(static_cast<size_t>(term) + 1, 0);
    }
    m_chainFirst[static_cast<size_t>(term)] = m_chainGates.size();
    m_chainCount[static_cast<size_t>(term)] = static_cast<int>(chain.size());
    m_chainGates.insert(m_chainGates.end(), chain.begin(), chain.end());
  }
  m_chainStack.resize(chainFrom);
  return number;
}

bool CLadderConverter::IsInvertedInput(int term, bool outputBlock) const {
  const TermView t = TermAt(term);
  // A negated operand into a gate or function block is an inverted input;
  // an output block cannot invert, so it gets a NOT block.
  return t.kind == Term::kNot && !outputBlock &&
         m_terms[static_cast<size_t>(t.args.front())].kind != Term::kAnd &&
         m_terms[static_cast<size_t>(t.args.front())].kind != Term::kOr;
}

void CLadderConverter::BuildSource(int term, bool outputBlock) {
  Build(IsInvertedInput(term, outputBlock) ? TermAt(term).args.front() : term);
}

void CLadderConverter::Feed(CBlockObj* consumer, int pin, int term, bool outputBlock) {
  const TermView t = TermAt(term);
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
  if (const int id = BlockId(element); id >= 0) m_outputOf[static_cast<size_t>(id)] = out;
  if (!IsWired(element, 0)) {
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
  if (element->m_nType == kTypeInvertedCoil) term = InternNot(term);
  Feed(out, 0, term, true);
}

void CLadderConverter::Run() {
  CopyProgramSettings();
  m_copyOf.assign(m_blockList.size(), nullptr);
  m_fedPins.assign(m_blockList.size(), 0);
  m_outputOf.assign(m_blockList.size(), nullptr);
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
  for (auto& [from, to] : functions) {
    const int id = BlockId(from);
    if (id >= 0) m_copyOf[static_cast<size_t>(id)] = to;
    for (int i = 0; i < from->m_nInputs && i < kFirstOutputPin; ++i) {
      if (IsLinkCode(from->m_nSource[i]) && from->m_nSource[i] != LINK_OPEN) {
        to->m_nSource[i] = from->m_nSource[i];  // fixed codes stay
        continue;
      }
      const int term = NodeTerm(from, i);
      if (m_terms[static_cast<size_t>(term)].kind == Term::kFalse && from->m_nSource[i] == LINK_OPEN)
        continue;
      Feed(to, i, term, false);
      if (id >= 0) m_fedPins[static_cast<size_t>(id)] |= 1u << i;
    }
  }
  // Outputs: each coil and ladder analog output becomes the block of its
  // operand. Of several on one output the one with the highest number
  // decides it: the ladder's simulation scans them in ascending number, so
  // that one writes last in every scan. The others' rungs are left out.
  // (outputs is in number order: the last one of an operand is the one that decides it.)
  FlatIdMap<int, IntHash> deciding;
  deciding.ClearFor(outputs.size());
  for (size_t k = 0; k < outputs.size(); ++k) deciding.Set(outputs[k]->m_nOperand, static_cast<int>(k));
  for (const CBlockObj* b : outputs) {
    const CBlockObj* decider = outputs[static_cast<size_t>(deciding.Find(b->m_nOperand))];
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
  const TermView t = TermAt(term);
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

std::vector<CComposedText> CLadderConverter::LeftOutLines() {
  std::vector<CComposedText> lines;
  if (m_leftOut.empty()) return lines;
  lines.push_back(TableText(
      u"Outputs driven by more than one coil: as in the simulation, which scans the coils in the order of "
      u"their block numbers, the coil numbered last decides the output, and the rungs of the other coils "
      u"are left out of the function block diagram:"));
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
    lines.push_back(TableText(format, AsIs(output), RungText(e.deciding), RungText(e.element)));
  }
  return lines;
}

CComposedText CLadderConverter::RungText(const CBlockObj* element) {
  if (!IsWired(element, 0)) return TableText(u"(nothing wired)");
  CString text = TermText(NodeTerm(element, 0), false);
  // Cut short when it is long.
  constexpr int kMaxChars = 60;
  if (text.GetLength() > kMaxChars) text = text.Left(kMaxChars) + u"...";
  return AsIs(text);  // the operands as the diagram names them
}

bool CLadderConverter::TermReads(int term, int number) const {
  std::vector<int> todo{term};
  std::set<int> seen;
  while (!todo.empty()) {
    const int at = todo.back();
    todo.pop_back();
    if (!seen.insert(at).second) continue;
    const TermView t = TermAt(at);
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
      if (IsWired(e.element, 0) && TermReads(NodeTerm(e.element, 0), from->m_nNumber)) {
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
CComposedText TwoNumberLabel(const CBlockObj& shown, const CBlockObj& other, const char16_t* otherFormat) {
  const CComposedText label = AsIs(FormatString(u"B%d", shown.m_nNumber - kFirstFunctionBlockNumber));
  if (other.m_nNumber == shown.m_nNumber) return label;
  return TableText(otherFormat, label,
                   AsIs(FormatString(u"B%d", other.m_nNumber - kFirstFunctionBlockNumber)));
}

}  // namespace

std::vector<CComposedText> CLadderConverter::ReadOnlyByLeftOutLines() {
  std::vector<CComposedText> lines;
  for (const ReadOnlyByLeftOut& r : FindReadOnlyByLeftOut())
    lines.push_back(
        TableText(u"%s: only the rung %s read it, whose coil is left out: nothing reads it in the "
                  u"function block diagram, and PC->Device does not send such a diagram.",
                  TwoNumberLabel(*r.block, *r.copy, u"%s (%s in the function block diagram)"),
                  RungText(r.leftOut->element)));
  return lines;
}

std::map<int, CComposedText> CLadderConverter::ReadOnlyByLeftOutCauses() {
  std::map<int, CComposedText> causes;
  for (const ReadOnlyByLeftOut& r : FindReadOnlyByLeftOut()) {
    const CBlockObj* element = r.leftOut->element;
    causes[r.copy->m_nNumber] = TableText(
        u"%s: its output is not connected: only the rung %s read it, whose coil on %s is left out (the coil "
        u"numbered last decides an output).",
        TwoNumberLabel(*r.copy, *r.block, u"%s (%s in the ladder diagram)"), RungText(element),
        AsIs(LadderElementLabel(element->m_nType, element->m_nOperand, &m_ladder)));
  }
  return causes;
}

// The limits of a function-block diagram that a converted diagram passes, a
// line each ("2000 function blocks, 976 more than the limit of 1024");
// refusedPairs: the wires its separation found no connector pair for.
std::vector<CComposedText> LimitsPassed(CZaradDoc& fbd, int refusedPairs) {
  std::vector<CComposedText> lines;
  auto check = [&lines](const char16_t* format, int needed, int limit) {
    if (needed > limit) lines.push_back(TableText(format, needed, needed - limit, limit));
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
        kProgramAreaMax);
  const int pairs = perType[kTypeMaleConnector] + refusedPairs;
  check(u"%d connector pairs, %d more than the limit of %d", pairs, fbd.GetTypeLimit(kTypeMaleConnector));
  for (const auto& [type, count] : perType) {
    const int limit = fbd.GetTypeLimit(type);
    if (limit == 0 || IsConnectorType(type) || count <= limit) continue;
    const auto name = g_BlockTypeNames.find(type);
    CString what = name == g_BlockTypeNames.end() ? FormatString(u"%d", type) : name->second;
    // The catalogue writes its names in brackets ("[Output]", in Chinese after a space:
    // " [输出]"); a sentence does not.
    what.Trim();
    if (what.GetLength() >= 2 && what.GetAt(0) == u'[' && what.GetAt(what.GetLength() - 1) == u']')
      what = what.Mid(1, what.GetLength() - 2);
    // The catalogue's name is in the interface's language already.
    lines.push_back(
        TableText(u"%s: %d blocks, %d more than the limit of %d", AsIs(what), count, count - limit, limit));
  }
  return lines;
}

// The message of a conversion refused for its limits.
CComposedText LimitsPassedText(const std::vector<CComposedText>& lines) {
  CComposedText text = TableText(
      u"The ladder diagram is not converted: as a function block diagram it would pass these limits of the "
      u"device:");
  for (const CComposedText& line : lines) text += AsIs(u"\n") + line;
  return text;
}

}  // namespace

LadderProgramParts BuildLadderProgram(const CZaradDoc& ladder, CZaradDoc& program) {
  CLadderConverter converter(ladder, program);
  converter.Run();
  LadderProgramParts parts;
  parts.copies = converter.Copies();
  parts.readers.reserve(static_cast<size_t>(ladder.m_blocks.GetCount()));
  for (const CBlockObj* b : ladder.m_blocks)
    if (const CBlockObj* reader = IsLadderContact(b->m_nType) ? converter.ReaderOf(b) : nullptr)
      parts.readers.emplace_back(b, reader);
  converter.TakeNumbers(&parts.numbered, &parts.numberIds);
  return parts;
}

std::vector<CComposedText> ProgramLimitsPassed(CZaradDoc& program) {
  return LimitsPassed(program, 0);
}

CComposedText SimulatedOverLimitsText(const std::vector<CComposedText>& lines) {
  CComposedText text = TableText(
      u"The device cannot take this ladder diagram: as a function block diagram it passes these limits of "
      u"the device:");
  for (const CComposedText& line : lines) text += AsIs(u"\n") + line;
  text += AsIs(u"\n") +
          TableText(u"The simulation runs it all the same; Convert to FBD and PC->Device refuse it.");
  return text;
}

std::map<int, CComposedText> ReadOnlyByLeftOutCauses(const CZaradDoc& ladder) {
  CZaradDoc program(NewDocumentSettings{kDocFbd, ladder.m_wModelCode});
  CLadderConverter converter(ladder, program);
  converter.Run();
  return converter.ReadOnlyByLeftOutCauses();
}

bool CDiagramEditor::CheckLadderConversion(const CZaradDoc& ladder, CComposedText* refusal) {
  // The rungs' logic alone, in a document of its own: the blocks it needs
  // are known before any window or layout.
  CZaradDoc scratch(NewDocumentSettings{kDocFbd, ladder.m_wModelCode});
  CLadderConverter(ladder, scratch).Run();
  const std::vector<CComposedText> passed = LimitsPassed(scratch, 0);
  if (passed.empty()) return true;
  if (refusal)
    *refusal = LimitsPassedText(passed);
  else
    AfxMessageBox(LimitsPassedText(passed), MB_OK | MB_ICONSTOP);
  return false;
}

bool CDiagramEditor::ConvertLadderToFbd(const CZaradDoc& ladder, CComposedText* refusal,
                                        CComposedText* leftOutSaid) {
  const int keepSnapshot = m_bAutoSnapshot;
  m_bAutoSnapshot = 0;
  CLadderConverter converter(ladder, *m_pDoc);
  converter.Run();
  std::vector<CComposedText> passed = LimitsPassed(*m_pDoc, 0);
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
    InvalidateDiagram();
    if (refusal) {
      *refusal = LimitsPassedText(passed);
    } else {
      AfxMessageBox(LimitsPassedText(passed), MB_OK | MB_ICONSTOP);
    }
    return false;
  }
  InvalidateDiagram();
  std::vector<CComposedText> leftOut = converter.LeftOutLines();
  for (const CComposedText& line : converter.ReadOnlyByLeftOutLines()) leftOut.push_back(line);
  if (!leftOut.empty()) {
    CComposedText text;
    for (const CComposedText& line : leftOut) text += (text.IsEmpty() ? CComposedText() : AsIs(u"\n")) + line;
    if (leftOutSaid)
      *leftOutSaid = text;
    else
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
  std::vector<int> firstRows;  // where each tree begins
  for (CBlockObj* t : terminals) {
    if (cells.count(t)) continue;
    cells[t] = CPoint(1, ++rows);
    firstRows.push_back(rows);
    const int walk = FirstLinkedInput(t);
    if (walk < 0) continue;
    for (int i = walk; i < t->m_nInputs && i < kFirstOutputPin; ++i)
      if (!IsNoBlock(t->m_nSource[i])) PlaceSourceColumns(t, i, &maxColumn, &rows, cells);
  }
  // Blocks no output reaches get rows of their own below the rest.
  for (CBlockObj* b : m_pDoc->m_blocks) {
    if (cells.count(b)) continue;
    cells[b] = CPoint(1, ++rows);
    firstRows.push_back(rows);
  }
  std::vector<std::pair<CBlockObj*, CPoint>> placed;
  placed.reserve(cells.size());
  for (CBlockObj* b : m_pDoc->m_blocks) {
    b->m_nWidth = 25;
    b->m_nHeight = b->m_nInputs == 4 ? 40 : 36;
    placed.emplace_back(b, cells[b]);
  }
  // The pitches are the least: columns and rows part further where texts need it.
  PlaceGridCellsOnPages(*m_pDoc, placed, maxColumn, this, nullptr, firstRows);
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
