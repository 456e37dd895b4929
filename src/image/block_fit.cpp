#include "image/block_fit.h"

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>

#include "blocks/block_factory.h"
#include "blocks/logic_blocks.h"
#include "image/core_rule.h"
#include "image/image_layout.h"
#include "image/record_fields.h"
#include "model/block_codes.h"
#include "model/block_registry.h"

namespace {

// What a new block of a type holds of its record's layout, as its constructor lays it out.
struct TypeLayout {
  bool made = false;
  const CRuntimeClass* runtimeClass = nullptr;
  int costWord = 0;
  int inputs = 0;
  int outputs = 0;
  int linkSlots = 0;
  std::array<int, kPinCount> source{};  // the links and codes of its slots
};

TypeLayout WorkOutLayout(int type) {
  TypeLayout layout;
  if (const std::unique_ptr<CBlockObj> fresh = MakeBlockOfType(type)) {
    layout.made = true;
    layout.runtimeClass = fresh->GetRuntimeClass();
    layout.costWord = fresh->m_wMemSize;
    layout.inputs = fresh->InputPinCount();
    layout.outputs = fresh->OutputPinCount();
    layout.linkSlots = fresh->m_nLinkSlots;
    std::copy(std::begin(fresh->m_nSource), std::end(fresh->m_nSource), layout.source.begin());
  }
  return layout;
}

// The layout of a type, worked out once per type and thread (a few dozen types reach
// it); the type asked last is answered without a lookup (a diagram's blocks come in runs).
const TypeLayout& LayoutOfType(int type) {
  thread_local std::unordered_map<int, TypeLayout> layouts;
  thread_local int lastType = -1;
  thread_local const TypeLayout* last = nullptr;
  if (type == lastType) return *last;
  auto found = layouts.find(type);
  if (found == layouts.end()) found = layouts.emplace(type, WorkOutLayout(type)).first;
  lastType = type;
  last = &found->second;
  return *last;
}

// Whether slot is one of a type's output pins (their slots hold the links of the blocks fed).
bool IsOutputSlot(const TypeLayout& type, int slot) {
  return slot >= kFirstOutputPin && slot < kFirstOutputPin + type.outputs;
}

// The record length a block of the type takes on a model.
int TypeBytes(const CBlockObj& block, const TypeLayout& type, WORD modelCode) {
  const int cost = GetModelMemoryCost(block.m_nType, modelCode);
  return cost != 0 ? cost : type.costWord;
}

// The first difference of the block's layout from its type's (kNone: none).
RecordLayoutFault FirstDifference(const CBlockObj& block, const TypeLayout& type, WORD modelCode) {
  RecordLayoutFault fault;
  const auto differs = [&fault](RecordLayoutFault::Field field, int held, int typeHas, int slot = 0) {
    if (held == typeHas) return false;
    fault.field = field;
    fault.held = held;
    fault.typeHas = typeHas;
    fault.slot = slot;
    return true;
  };
  const SlotWalk walk = SlotWalkOf(block);
  if (block.GetRuntimeClass() != type.runtimeClass) {
    fault.field = RecordLayoutFault::kKind;
    fault.held = fault.typeHas = block.m_nType;
    return fault;
  }
  // The types whose length differs by series take the model's; any other its own cost word.
  if ((GetModelMemoryCost(block.m_nType, modelCode) == 0 &&
       differs(RecordLayoutFault::kBytes, block.m_wMemSize, type.costWord)) ||
      differs(RecordLayoutFault::kInputs, block.m_nInputs, type.inputs) ||
      (walk == SlotWalk::kLinkSlots &&
       differs(RecordLayoutFault::kLinkSlots, block.m_nLinkSlots, type.linkSlots)))
    return fault;
  // Every slot an encoder may read: those its walk visits, the slot after them (a family
  // writes a slot by the code of the next) and those a family walks further on a series.
  for (int slot = 0; slot < kPinCount; ++slot) {
    if (IsOutputSlot(type, slot)) continue;
    const int held = block.m_nSource[slot];
    const int typeHas = type.source[static_cast<size_t>(slot)];
    if (slot < type.inputs && typeHas == LINK_OPEN) {
      // An input: a source, or nothing; a code there would be written as a field.
      if (held != LINK_OPEN && HoldsCode(held) && differs(RecordLayoutFault::kInputCode, held, typeHas, slot))
        return fault;
      continue;
    }
    if (differs(RecordLayoutFault::kSlotCode, held, typeHas, slot)) return fault;
  }
  return fault;
}

}  // namespace

int RecordBytes(const CBlockObj& block, WORD modelCode) {
  const int cost = GetModelMemoryCost(block.m_nType, modelCode);
  return cost != 0 ? cost : block.m_wMemSize;
}

bool RecordLaidOutAsItsType(const CBlockObj& block, WORD modelCode) {
  return !FindRecordLayoutFault(block, modelCode);
}

RecordLayoutFault FindRecordLayoutFault(const CBlockObj& block, WORD modelCode) {
  if (!CZaradCoreRule::IsProgramFunctionBlock(block)) return {};
  const TypeLayout& type = LayoutOfType(block.m_nType);
  if (!type.made) return {};
  return FirstDifference(block, type, modelCode);
}

CComposedText RecordLayoutFaultText(const CComposedText& block, const RecordLayoutFault& fault) {
  switch (fault.field) {
    case RecordLayoutFault::kKind:
      return TableText(u"%ls: the file keeps it as a block of another kind than its type (%d).", block,
                       fault.held);
    case RecordLayoutFault::kBytes:
      return TableText(u"%ls: its record in the file is %d bytes long; a block of its kind takes %d.", block,
                       fault.held, fault.typeHas);
    case RecordLayoutFault::kInputs:
      return TableText(u"%ls: it has %d inputs in the file; a block of its kind has %d.", block, fault.held,
                       fault.typeHas);
    case RecordLayoutFault::kLinkSlots:
      return TableText(u"%ls: its record in the file has %d link slots; a block of its kind has %d.", block,
                       fault.held, fault.typeHas);
    case RecordLayoutFault::kSlotCode:
      return TableText(
          u"%ls: link slot %d of its record in the file holds %d; a block of its kind holds %d there.", block,
          fault.slot, fault.held, fault.typeHas);
    case RecordLayoutFault::kInputCode:
      return TableText(
          u"%ls: input %d holds the code %d in the file, where a block of its kind holds a link.", block,
          fault.slot + 1, fault.held);
    case RecordLayoutFault::kNone:
      break;
  }
  return {};
}

CLaidOutAsItsType::CLaidOutAsItsType(CBlockObj& block, WORD modelCode) : m_block(block) {
  const TypeLayout& type = LayoutOfType(block.m_nType);
  if (!type.made || block.GetRuntimeClass() != type.runtimeClass) return;
  m_bDone = true;
  m_nInputs = block.m_nInputs;
  m_nLinkSlots = block.m_nLinkSlots;
  m_wMemSize = block.m_wMemSize;
  std::copy(std::begin(block.m_nSource), std::end(block.m_nSource), m_source.begin());
  block.m_nInputs = type.inputs;
  block.m_nLinkSlots = type.linkSlots;
  block.m_wMemSize = static_cast<WORD>(TypeBytes(block, type, modelCode));
  for (int slot = 0; slot < kPinCount; ++slot) {
    const int typeHas = type.source[static_cast<size_t>(slot)];
    // The links of the outputs stay, and those of the inputs; an input holding a code is
    // open in a block of its type.
    if (IsOutputSlot(type, slot)) continue;
    if (slot < type.inputs && typeHas == LINK_OPEN) {
      if (HoldsCode(block.m_nSource[slot])) block.m_nSource[slot] = LINK_OPEN;
      continue;
    }
    block.m_nSource[slot] = typeHas;
  }
}

CLaidOutAsItsType::~CLaidOutAsItsType() {
  if (!m_bDone) return;
  m_block.m_nInputs = m_nInputs;
  m_block.m_nLinkSlots = m_nLinkSlots;
  m_block.m_wMemSize = m_wMemSize;
  std::copy(m_source.begin(), m_source.end(), std::begin(m_block.m_nSource));
}

bool IsOperandNumberCarried(const CBlockObj& block) {
  int first = 0;
  int count = 0;
  if (!OperandNumberRange(block.m_nType, &first, &count)) return true;
  return block.m_nNumber >= first && block.m_nNumber < first + count;
}
