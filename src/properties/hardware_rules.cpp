/*
 * Holds the rules for moving a document to another device model. CheckDowngrade and CheckWifiRule
 * only look: they return the message for the first block that stands in the way, or an empty text
 * when none does. ApplyModel then makes the change, first the document's model fields, then the
 * block settings, the ports and the document's own adjustment. It does not run the checks itself,
 * so a caller must have done so before.
 */
#include "properties/hardware_rules.h"

#include "model/block_codes.h"
#include "model/block_obj.h"
#include "model/model_blocks.h"
#include "model/model_table.h"
#include "model/shell_context.h"
#include "model/zarad_doc.h"
#include "platform/composed_text.h"
#include "properties/param_copy.h"

namespace {

constexpr int kModbusWriteDataLink = 57;

// The block number as the messages show it after the letter B.
int Bn(const CBlockObj& b) {
  return b.m_nNumber - kFirstFunctionBlockNumber;
}

// The message for one block, empty when the older model newCode can run it.
CComposedText CheckBlock(const CZaradDoc& doc, CBlockObj& b, int newCode, const CString& selectedText) {
  const int t = b.m_nType;
  const CComposedText name = KindName(t);
  const int op = b.m_nOperand;
  // A kind the model has not (the function key, the data log, 412, 413, 815..879, WiFi).
  if (!ModelRunsBlockType(newCode, t)) return NotSupportedText(b);
  // Bit 1015 is the last one accepted. The message counts in registers of 16 bits, so operand 17
  // reads S1.1.
  if (t == kTypeShiftBit && b.m_nNumber >= 1016)
    return TableText(u"S%d.%d %s : Block number too high!", op / 16, op % 16, name);
  // Inputs are numbered from 100 in groups of 32, of which the first 16 pass: 115 is accepted, 116
  // is refused and 132 starts the next group.
  if (t == kTypeInput && (b.m_nNumber - 100) % 32 >= 16)
    return TableText(u"%s%d%d %s : Block number too high!", AsIs(u"I"), op / 32, op % 32, name);
  // Outputs are numbered from 600 in groups of 16, of which the first 8 pass: 607 is accepted, 608
  // is refused and 616 is accepted again.
  if (t == kTypeOutput && (b.m_nNumber - 600) % 16 >= 8)
    return TableText(u"%s%d%d %s : Block number too high!", AsIs(u"Q"), op / 16, op % 16, name);
  const bool refKind = t == kTypeMPLR || (t >= kTypeCPG && t <= kTypeMFS) || t == kTypeHCOUNTER ||
                       t == kTypeTHTRG || (t >= kFirstAnalogType && t <= kLastAnalogType);
  // The settings are read in the form the property pages use, the same form ApplyModel edits.
  BlockPageValues v;
  CopyBlockToPage(&doc, b, v);
  if (refKind) {
    // One nonzero entry is enough to refuse the block.
    for (int r : v.pattern.m_bRef)
      if (r)
        return TableText(u"B%d%s : The reference is not supported by this device %s", Bn(b), name,
                         TableText(selectedText));
  }
  // The first setting that fails gives the message, so a block with several shows them one at a
  // time as they are corrected.
  switch (t) {
    case kTypeWT:
      if (v.weekly.m_bPulseOutput) return TableText(u"B%d : The pulse function is not available", Bn(b));
      break;
    case kTypeYT:
      if (v.yearly.m_nOnYear != 2000 || v.yearly.m_nOffYear != 2099)
        return TableText(
            u"B%d:Year range function is not available. On year must be  %d and Off year must be %d.", Bn(b),
            2000, 2099);
      if (!v.yearly.m_bYearly) return TableText(u"B%d : Yearly mode must be selected.", Bn(b));
      if (v.yearly.m_bPulse) return TableText(u"B%d : The pulse function is not available", Bn(b));
      break;
    case kTypeCOUNTER:
      if (v.counter.m_nStartValue != 0)
        return TableText(u"B%d%s : The start value cannot be used", Bn(b), name);
      break;
    case kTypeHCOUNTER:
      if (v.hours.m_nMiMinutes > 0 || v.hours.m_nOtMinutes > 0)
        return TableText(u"B%d%s : Cannot convert time to hours", Bn(b), name);
      break;
    case kTypeAWDOG:
      if (v.analog.m_nLevel1 != v.analog.m_nLevel2)
        return TableText(u"B%d%s : The two threshold settings must be equal", Bn(b), name);
      break;
    case kTypeShiftRegister:
      if (v.relay.m_nShiftIndex != 0)
        return TableText(u"B%d%s : Only the first shift register can be used.", Bn(b), name);
      break;
    case kTypeMessageText:
      // A message text is refused whatever its settings, even where the model runs the block type.
      return TableText(u"B%d%s : Rich Text Format not supported.", Bn(b), name);
    case kTypeMakeContact:
    case kTypeBreakContact:
      // Contacts carry the bit in their operand, offset by 1000: 1016 reads S1.0 and 1063 reads
      // S3.15.
      if (op >= 1016 && op <= 1063)
        return TableText(u"S%d.%d %s : Block number too high!", (op - 1000) / 16, (op - 1000) % 16,
                         KindName(kTypeShiftBit));
      break;
    default:
      break;
  }
  return {};
}

}  // namespace

int ModelCodeOfPosition(int position) {
  switch (position) {
    case 1:
      return 0x1188;
    case 3:
      return 0x2188;
    case 5:
      return 0x5188;
    case 7:
      return 0x5288;
    case 9:
      return 0x6188;
    default:
      // Series nodes and positions outside the tree have no model code.
      return 0;
  }
}

// Stops at the first refusal, in the order of the document's block list; selectedText serves only
// the message about references.
CComposedText CheckDowngrade(const CZaradDoc& doc, int newCode, const CString& selectedText) {
  for (const auto& block : doc.m_blocks) {
    CComposedText message = CheckBlock(doc, *block, newCode, selectedText);
    if (!message.IsEmpty()) return message;
  }
  return {};
}

CComposedText CheckWifiRule(const CZaradDoc& doc) {
  // Every newer model but 0x5288 runs what 0x5188 runs: all of a 0x5288 program but its WiFi blocks.
  constexpr int kNewerWithoutWifi = 0x5188;
  for (const auto& block : doc.m_blocks)
    if (!ModelRunsBlockType(kNewerWithoutWifi, block->m_nType)) return NotSupportedText(*block);
  return {};
}

bool ApplyModel(CZaradDoc& doc, WORD newCode) {
  CString name;
  WORD firmware = 0;
  // Both refusals come before the first write, so a false result leaves the document untouched.
  if (newCode == doc.m_wModelCode || GetModelName(newCode, &name, &firmware) < 0) return false;
  doc.m_strModelName = name;
  doc.m_wModelCode = newCode;
  doc.m_wFirmware = firmware;
  // The global copy of the code must follow the document's.
  g_CurrentModelCode = newCode;
  const bool newer = IsNewerSeries(ModelSeries(newCode));
  for (const auto& block : doc.m_blocks) {
    CBlockObj& b = *block;
    const int t = b.m_nType;
    // Only these five kinds have settings to convert; the others skip the copy out and back.
    if (t != kTypeAWDOG && t != kTypeMR && t != kTypeMW && t != kTypeYT && t != kTypeShiftRegister) continue;
    BlockPageValues v;
    CopyBlockToPage(&doc, b, v);
    // The Modbus cycle is reset for every change of model, in either direction.
    if (t == kTypeMR || t == kTypeMW) v.modbus.m_nCycle = 0;
    if (newer) {
      // Here and below, a newer series gets the values that CheckBlock accepts: equal thresholds,
      // years 2000 to 2099 in yearly mode without pulse, and shift register index 0.
      if (t == kTypeAWDOG) v.analog.m_nLevel1 = v.analog.m_nLevel2;
      if (t == kTypeYT) {
        v.yearly.m_nOnYear = 2000;
        v.yearly.m_nOffYear = 2099;
        v.yearly.m_bYearly = 1;
        v.yearly.m_bPulse = 0;
      }
      if (t == kTypeShiftRegister) v.relay.m_nShiftIndex = 0;
    }
    // The edits above were made on the copy and reach the block only here.
    CopyPageToBlock(v, b);
    // The newer Modbus Write reads its data words through the link slot 8.
    if (newer && t == kTypeMW && b.m_nSource[8] != kModbusWriteDataLink) {
      // Slot 9 is emptied only when slot 8 changes; a block already linked this way keeps what
      // slot 9 holds.
      b.m_nSource[8] = kModbusWriteDataLink;
      b.m_nSource[9] = LINK_EMPTY;
    }
  }
  // For a series that is not newer, a port's rate setting of 10 or more becomes 3, while 9 and
  // below stay.
  if (!newer) {
    for (ComPortSettings& port : doc.m_ports)
      if (port.nBaudRate >= 10) port.nBaudRate = 3;
  }
  // Runs last, when the model code and the converted settings are already in place.
  doc.AdjustBlocksForModel();
  return true;
}
