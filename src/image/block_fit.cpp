#include "image/block_fit.h"

#include <array>
#include <cstdint>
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

// What a block of a type holds of its record's layout, as its constructor lays it out.
struct TypeLayout {
  int type = 0;  // 0: not worked out
  bool made = false;
  int costWord = 0;
  int inputs = 0;
  int linkSlots = 0;
  // The parameter codes the type presets after its inputs (its output pins hold links).
  struct Preset {
    std::uint8_t slot;
    std::uint8_t code;
  };
  static_assert(kPinCount <= 0xFF && kLastLinkCode <= 0xFF);
  std::array<Preset, kPinCount> presets{};
  int presetCount = 0;
};

TypeLayout WorkOutLayout(int type) {
  TypeLayout layout;
  layout.type = type;
  if (const std::unique_ptr<CBlockObj> fresh = MakeBlockOfType(type)) {
    layout.made = true;
    layout.costWord = fresh->m_wMemSize;
    layout.inputs = fresh->InputPinCount();
    layout.linkSlots = fresh->m_nLinkSlots;
    const int outputs = fresh->OutputPinCount();
    for (int slot = layout.inputs; slot < kPinCount; ++slot) {
      if (slot >= kFirstOutputPin && slot < kFirstOutputPin + outputs) continue;
      if (IsLinkCode(fresh->m_nSource[slot]))
        layout.presets[static_cast<size_t>(layout.presetCount++)] = {
            static_cast<std::uint8_t>(slot), static_cast<std::uint8_t>(fresh->m_nSource[slot])};
    }
  }
  return layout;
}

// The layout of a type, worked out once per type and thread (a few dozen types reach it).
const TypeLayout& LayoutOfType(int type) {
  thread_local std::unordered_map<int, TypeLayout> layouts;
  const auto found = layouts.find(type);
  if (found != layouts.end()) return found->second;
  return layouts.emplace(type, WorkOutLayout(type)).first->second;
}

// Whether the encoder of the block's family walks its link slots (X0).
bool WalksLinkSlots(const CBlockObj& block) {
  return SlotWalkOf(block) == SlotWalk::kLinkSlots;
}

}  // namespace

int RecordBytes(const CBlockObj& block, WORD modelCode) {
  const int cost = GetModelMemoryCost(block.m_nType, modelCode);
  return cost != 0 ? cost : block.m_wMemSize;
}

RecordLayoutFault FindRecordLayoutFault(const CBlockObj& block, WORD modelCode) {
  RecordLayoutFault fault;
  if (!CZaradCoreRule::IsProgramFunctionBlock(block)) return fault;
  const TypeLayout& type = LayoutOfType(block.m_nType);
  if (!type.made) return fault;
  const auto differs = [&fault](RecordLayoutFault::Field field, int held, int typeHas) {
    if (held == typeHas) return false;
    fault.field = field;
    fault.held = held;
    fault.typeHas = typeHas;
    return true;
  };
  // The types whose length differs by series take the model's; any other its own cost word.
  if ((GetModelMemoryCost(block.m_nType, modelCode) == 0 &&
       differs(RecordLayoutFault::kBytes, block.m_wMemSize, type.costWord)) ||
      differs(RecordLayoutFault::kInputs, block.m_nInputs, type.inputs) ||
      (block.m_nLinkSlots != type.linkSlots && WalksLinkSlots(block) &&
       differs(RecordLayoutFault::kLinkSlots, block.m_nLinkSlots, type.linkSlots)))
    return fault;
  for (int k = 0; k < type.presetCount; ++k) {
    const TypeLayout::Preset& preset = type.presets[static_cast<size_t>(k)];
    if (differs(RecordLayoutFault::kSlotCode, block.m_nSource[preset.slot], preset.code)) {
      fault.slot = preset.slot;
      return fault;
    }
  }
  return fault;
}

CComposedText RecordLayoutFaultText(const CComposedText& block, const RecordLayoutFault& fault) {
  CComposedText said;
  switch (fault.field) {
    case RecordLayoutFault::kBytes:
      said = TableText(u"%ls: its record in the file is %d bytes long; a block of its kind takes %d.", block,
                       fault.held, fault.typeHas);
      break;
    case RecordLayoutFault::kInputs:
      said = TableText(u"%ls: it has %d inputs in the file; a block of its kind has %d.", block, fault.held,
                       fault.typeHas);
      break;
    case RecordLayoutFault::kLinkSlots:
      said = TableText(u"%ls: its record in the file has %d link slots; a block of its kind has %d.", block,
                       fault.held, fault.typeHas);
      break;
    case RecordLayoutFault::kSlotCode:
      said = TableText(
          u"%ls: link slot %d of its record in the file holds %d; a block of its kind holds %d there.", block,
          fault.slot, fault.held, fault.typeHas);
      break;
    case RecordLayoutFault::kNone:
      return said;
  }
  return said + AsIs(u"\n") + TableText(u"Replace it with a new block of its kind, then download again.");
}

bool IsOperandNumberCarried(const CBlockObj& block) {
  int first = 0;
  int count = 0;
  if (!OperandNumberRange(block.m_nType, &first, &count)) return true;
  return block.m_nNumber >= first && block.m_nNumber < first + count;
}
