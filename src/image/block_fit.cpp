#include "image/block_fit.h"

#include <array>
#include <map>
#include <memory>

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
  bool made = false;
  int costWord = 0;
  int inputs = 0;
  int outputs = 0;
  int linkSlots = 0;
  std::array<int, kPinCount> slots{};
};

const TypeLayout& LayoutOfType(int type) {
  thread_local std::map<int, TypeLayout> layouts;
  const auto found = layouts.find(type);
  if (found != layouts.end()) return found->second;
  TypeLayout& layout = layouts[type];
  if (const std::unique_ptr<CBlockObj> fresh = MakeBlockOfType(type)) {
    layout.made = true;
    layout.costWord = fresh->m_wMemSize;
    layout.inputs = fresh->InputPinCount();
    layout.outputs = fresh->OutputPinCount();
    layout.linkSlots = fresh->m_nLinkSlots;
    std::copy(std::begin(fresh->m_nSource), std::end(fresh->m_nSource), layout.slots.begin());
  }
  return layout;
}

// Whether the encoder of the block's family walks its link slots (X0): the time
// functions walk their record's length, the yearly timer and the astronomical
// clock write fixed fields, the logic gates their inputs only, and a block of
// no family writes its function code alone.
bool WalksLinkSlots(const CBlockObj& block) {
  switch (RecordFamilyOf(block)) {
    case RecordFamily::kNone:
    case RecordFamily::kSpecialTimer:
    case RecordFamily::kWeeklyTimer:
    case RecordFamily::kYearlyTimer:
    case RecordFamily::kAstroClock:
      return false;
    case RecordFamily::kLogic:
      return !IsAny<CBlockLogic>(&block);
    default:
      return true;
  }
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
      (WalksLinkSlots(block) && differs(RecordLayoutFault::kLinkSlots, block.m_nLinkSlots, type.linkSlots)))
    return fault;
  // The parameter codes the type presets after its inputs (its output pins hold links).
  for (int slot = type.inputs; slot < kPinCount; ++slot) {
    if (slot >= kFirstOutputPin && slot < kFirstOutputPin + type.outputs) continue;
    if (!IsLinkCode(type.slots[static_cast<size_t>(slot)])) continue;
    if (differs(RecordLayoutFault::kSlotCode, block.m_nSource[slot], type.slots[static_cast<size_t>(slot)])) {
      fault.slot = slot;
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
