#include "editor/ladder_program.h"

#include <algorithm>
#include <map>
#include <utility>

#include "editor/ladder_convert.h"
#include "editor/sim_bar_items.h"
#include "model/block_kind.h"
#include "model/zarad_doc.h"
#include "platform/flat_map.h"

namespace {

bool IsSwitchOperand(int operand) {
  return (operand >= kFirstInputOperand && operand <= kLastInputOperand) ||
         (operand >= kFirstFunctionKeyOperand && operand <= kLastFunctionKeyOperand);
}

bool IsOpenConnector(int operand) {
  return operand >= kFirstOpenConnectorOperand && operand <= kLastOpenConnectorOperand;
}

bool IsCoil(int type) {
  return type == kTypeRelayCoil || type == kTypeInvertedCoil;
}

}  // namespace

struct CLadderProgram::Numbers {
  // A ladder's power bus answers for its number before any block.
  explicit Numbers(const CZaradDoc& doc) {
    const size_t count = static_cast<size_t>(doc.m_blocks.GetCount()) + 1;
    blocks.reserve(count);
    ids.ClearFor(count);
    if (doc.IsLadder() && !doc.m_powerBus.IsEmpty()) Enter(doc.m_powerBus.GetHead());
    for (CBlockObj* b : doc.m_blocks) Enter(b);
  }
  // The ladder's, as its conversion looked them up.
  explicit Numbers(LadderProgramParts& parts) : ids(std::move(parts.numberIds)) {
    blocks.reserve(parts.numbered.size());
    for (const CBlockObj* b : parts.numbered) blocks.push_back(const_cast<CBlockObj*>(b));  // ours to scan
  }
  void Enter(CBlockObj* b) {
    if (ids.FindOrAdd(b->m_nNumber, static_cast<int>(blocks.size())) == static_cast<int>(blocks.size()))
      blocks.push_back(b);
  }
  CBlockObj* Find(int number) const {
    const int id = ids.Find(number);
    return id < 0 ? nullptr : blocks[static_cast<size_t>(id)];
  }
  std::vector<CBlockObj*> blocks;
  FlatIdMap<int, IntHash> ids;
};

CLadderProgram::CLadderProgram(CZaradDoc* ladder, CScanDriver* shown, std::span<CBlockObj* const> order)
    : m_ladder(ladder),
      m_program(std::make_unique<CZaradDoc>(NewDocumentSettings{kDocFbd, ladder->m_wModelCode})),
      m_sink(shown) {
  LadderProgramParts parts = BuildLadderProgram(*m_ladder, *m_program);
  m_limitsPassed = ProgramLimitsPassed(*m_program);
  m_driver = std::make_unique<CScanDriver>(m_program.get());
  m_driver->SetSink(&m_sink);
  // Numbers are looked up in tables while the program is taken apart.
  const Numbers ladderNumbers(parts);
  const Numbers programNumbers(*m_program);

  // The ladder's function blocks and data log stand in for their copies.
  std::unordered_map<const CBlockObj*, CBlockObj*> standIns;
  standIns.reserve(parts.copies.size());
  m_scanned.reserve(parts.copies.size());
  for (const auto& [from, copy] : parts.copies) {
    auto* live = const_cast<CBlockObj*>(from);  // the ladder is ours to scan
    if (copy->m_nType != live->m_nType || standIns.count(copy) != 0 || m_scanned.count(live) != 0) continue;
    m_scannedList.push_back({live, copy});
    m_scanned.emplace(live, copy);
    standIns.emplace(copy, live);
  }
  m_driver->SetStandIns(std::move(standIns));

  // The program's inputs and the contacts that set them.
  std::map<int, size_t> digital, analog;
  for (CBlockObj* b : m_ladder->m_blocks) {
    const bool contact = b->m_nType == kTypeMakeContact || b->m_nType == kTypeBreakContact;
    if (contact && IsSwitchOperand(b->m_nOperand)) {
      CBlockObj* input = programNumbers.Find(b->m_nOperand);
      if (input == nullptr || (input->m_nType != kTypeInput && input->m_nType != kTypeFunctionKey)) continue;
      auto [at, added] = digital.emplace(b->m_nOperand, m_digital.size());
      if (added) m_digital.push_back({input, {}, 0});
      m_digital[at->second].contacts.push_back(b);
    } else if (b->m_nType == kTypeAnalogContact && b->m_nOperand >= kFirstAnalogInputOperand &&
               b->m_nOperand <= kLastAnalogContactInput) {
      CBlockObj* input = programNumbers.Find(b->m_nOperand);
      if (input == nullptr || input->m_nType != kTypeAnalogInput) continue;
      auto [at, added] = analog.emplace(b->m_nOperand, m_analog.size());
      if (added) m_analog.push_back({input, {}, 0});
      m_analog[at->second].contacts.push_back(b);
    }
  }

  // The block of the program that reads each contact's operand for its rung.
  FlatIdMap<const CBlockObj*, PointerHash> readers;
  readers.ClearFor(parts.readers.size());
  for (size_t k = 0; k < parts.readers.size(); ++k)
    readers.FindOrAdd(parts.readers[k].first, static_cast<int>(k));
  FlatIdMap<const CBlockObj*, PointerHash> beforeSlots;
  beforeSlots.ClearFor(parts.readers.size());
  // The elements in the ladder's scan order: a contact after those that feed it.
  m_shown.reserve(order.size());
  for (CBlockObj* b : order) {
    if (IsScanned(b)) continue;
    ShownKind kind = kOther;
    if (b->m_nType == kTypeMakeContact || b->m_nType == kTypeBreakContact) {
      kind = kContact;
    } else if (b->m_nType == kTypeAnalogContact) {
      kind = kAnalogContact;
    } else if (IsCoil(b->m_nType)) {
      kind = kCoil;
    } else if (b->m_nType == kTypeLadderAnalogOutput) {
      kind = kAnalogOutput;
    }
    Shown shown{b, SourceOf(b, ladderNumbers, programNumbers), kind};
    const int readerId = kind == kContact && shown.source != nullptr ? readers.Find(b) : -1;
    if (readerId >= 0) {
      const CBlockObj* reader = parts.readers[static_cast<size_t>(readerId)].second;
      // The operand's block runs at its place in the program's scan (a
      // function block at its copy's); a reader before it reads the state
      // the scan before left.
      const auto copy = m_scanned.find(shown.source);
      const CBlockObj* operand = copy != m_scanned.end() ? copy->second : shown.source;
      if (CScanDriver::ScanPlace(*reader) <= CScanDriver::ScanPlace(*operand)) {
        const int slot = beforeSlots.FindOrAdd(shown.source, static_cast<int>(m_beforeSources.size()));
        if (static_cast<size_t>(slot) == m_beforeSources.size()) m_beforeSources.push_back(shown.source);
        shown.before = slot;
      }
    }
    m_shown.push_back(shown);
  }
  m_before.assign(m_beforeSources.size(), 0);
  KeepStatesBeforeScan();
}

CLadderProgram::~CLadderProgram() = default;

const CBlockObj* CLadderProgram::SourceOf(const CBlockObj* element, const Numbers& ladder,
                                          const Numbers& program) const {
  int operand = element->m_nOperand;
  if (IsCoil(element->m_nType)) {
    // A coil on an open connector keeps its state (nothing reads it).
    if (IsOpenConnector(operand)) return nullptr;
    return program.Find(operand);
  }
  if (element->m_nType == kTypeLadderAnalogOutput) return program.Find(operand);
  if (element->m_nType != kTypeMakeContact && element->m_nType != kTypeBreakContact) return nullptr;
  // A contact of a coil reads the output the coil drives, as the device does,
  // also when another coil on that output decides it.
  if (operand >= kFirstCoilNumber && operand <= kLastCoilNumber) {
    const CBlockObj* coil = ladder.Find(operand);
    if (coil == nullptr) return nullptr;
    operand = coil->m_nOperand;
  }
  // An open connector has no output: its contacts read 0 (they keep their start state).
  if (IsOpenConnector(operand)) return nullptr;
  if (IsFunctionBlockNumber(operand)) {
    const CBlockObj* live = ladder.Find(operand);
    return live != nullptr && IsScanned(live) ? live : nullptr;
  }
  return program.Find(operand);
}

void CLadderProgram::SwapLinks() {
  for (const Scanned& s : m_scannedList) {
    std::swap_ranges(s.live->m_nSource, s.live->m_nSource + kPinCount, s.copy->m_nSource);
    std::swap_ranges(s.live->m_nPinType, s.live->m_nPinType + kPinCount, s.copy->m_nPinType);
    std::swap_ranges(s.live->m_bInvert, s.live->m_bInvert + kPinCount, s.copy->m_bInvert);
    std::swap(s.live->m_nFirstLinkedPin, s.copy->m_nFirstLinkedPin);
  }
}

void CLadderProgram::PushInputs() {
  for (Input& in : m_digital) {
    const CBlockObj* c = in.contacts.front();
    const int on =
        (c->m_nType == kTypeBreakContact ? c->m_nContactState == 0 : c->m_nContactState != 0) ? 1 : 0;
    CBlockObj* block = in.block;
    if (on != in.pushed) {
      // As the Inputs bar sets an input block.
      block->m_nValue[kFirstOutputPin] = on;
      block->m_nValue[0] = on;
      block->m_bChanged[kFirstOutputPin] = 1;
      in.pushed = on;
    }
    block->m_nParam26 = SimModeOfInput(m_ladder, c);
    block->m_nSimValue = c->m_nSimValue;
  }
  for (Input& in : m_analog) {
    const CBlockObj* c = in.contacts.front();
    in.block->m_nSimValue = c->m_nSimValue;
    in.block->m_nWordValue = c->m_nWordValue;
  }
}

void CLadderProgram::KeepStatesBeforeScan() {
  for (size_t k = 0; k < m_beforeSources.size(); ++k)
    m_before[k] = m_beforeSources[k]->m_nValue[kFirstOutputPin];
}

void CLadderProgram::ShowStates(CViewContext* view) {
  for (Input& in : m_digital) in.pushed = in.block->m_nValue[kFirstOutputPin] != 0 ? 1 : 0;
  for (const Shown& s : m_shown) {
    CBlockObj* e = s.element;
    switch (s.kind) {
      case kContact:
        if (s.source != nullptr) {
          const int state =
              s.before >= 0 ? m_before[static_cast<size_t>(s.before)] : s.source->m_nValue[kFirstOutputPin];
          const int on = state != 0 ? 1 : 0;
          e->m_nContactState = e->m_nType == kTypeBreakContact ? 1 - on : on;
        }
        e->ReadInputs(view);
        e->m_bChanged[0] = 0;
        e->m_nValue[kFirstOutputPin] = e->m_nContactState != 0 ? e->m_nValue[0] : 0;
        break;
      case kCoil:
        e->ReadInputs(view);
        e->m_bChanged[0] = 0;
        if (s.source != nullptr) e->m_nValue[kFirstOutputPin] = s.source->m_nValue[kFirstOutputPin];
        break;
      case kAnalogOutput:
        if (s.source != nullptr) e->m_nWordValue = s.source->m_nWordValue;
        break;
      case kAnalogContact:
      case kOther:
        e->Simulate(view);
        break;
    }
  }
}
