/*
 * Simulates ladder contacts, coils and analog elements, and decides which of them own and show an
 * operand's name. A coil's Simulate stores its state and passes it on with PropagateToContacts. A
 * contact keeps the addressed state from TakeAddressedState in m_nContactState and lets its rung
 * value through only while that is 1. StartSimulation puts contacts and inverted coils into
 * agreement, whichever of them starts first.
 */
#include "blocks/ladder_blocks.h"

#include "blocks/analog_range_tracer.h"
#include "blocks/block_scan_steps.h"
#include "model/block_registry.h"
#include "model/doc_queries.h"
#include "model/view_context.h"
#include "model/zarad_doc.h"
#include "platform/archive.h"

IMPLEMENT_SERIAL(CBlockMake, CBlockObj, VERSIONABLE_SCHEMA | 1)

CBlockMake::CBlockMake() {
  m_byCaps = kCaps;
}

CBlockMake::CBlockMake(int typeCode, const BlockContext& ctx) : CBlockObj(typeCode, 1, ctx) {
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockBreak, CBlockMake, VERSIONABLE_SCHEMA | 1)

CBlockBreak::CBlockBreak() = default;

CBlockBreak::CBlockBreak(int typeCode, const BlockContext& ctx) : CBlockMake(typeCode, ctx) {}

IMPLEMENT_SERIAL(CBlockAContact, CBlockObj, VERSIONABLE_SCHEMA | 1)

CBlockAContact::CBlockAContact() {
  m_byCaps = kCaps;
}

CBlockAContact::CBlockAContact(int typeCode, const BlockContext& ctx) : CBlockObj(typeCode, 1, ctx) {
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockRelayCoil, CBlockObj, VERSIONABLE_SCHEMA | 1)

CBlockRelayCoil::CBlockRelayCoil() {
  m_byCaps = kCaps;
}

CBlockRelayCoil::CBlockRelayCoil(int typeCode, const BlockContext& ctx) : CBlockObj(typeCode, 1, ctx) {
  // The coil has no output pins, yet the slot at kFirstOutputPin still holds its state; Simulate
  // writes it there.
  m_nOutputs = 0;
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockInvOut, CBlockRelayCoil, VERSIONABLE_SCHEMA | 1)

CBlockInvOut::CBlockInvOut() = default;

CBlockInvOut::CBlockInvOut(int typeCode, const BlockContext& ctx) : CBlockRelayCoil(typeCode, ctx) {}

IMPLEMENT_SERIAL(CBlockAOutLAD, CBlockObj, VERSIONABLE_SCHEMA | 1)

CBlockAOutLAD::CBlockAOutLAD() {
  m_byCaps = kCaps;
}

CBlockAOutLAD::CBlockAOutLAD(int typeCode, const BlockContext& ctx) : CBlockObj(typeCode, 1, ctx) {
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CPowerBusObj, CBlockHigh, VERSIONABLE_SCHEMA | 1)

CPowerBusObj::CPowerBusObj() {
  m_nInputs = 0;
  m_nOutputs = 0;
  m_ptPos = kPosition;
  m_nNumber = kNumber;
}

CPowerBusObj::CPowerBusObj(int typeCode, const BlockContext& ctx) : CBlockHigh(typeCode, ctx) {
  // The base constructor has already run, so the fixed position and number replace whatever it
  // set.
  m_nOutputs = 0;
  m_ptPos = kPosition;
  m_nNumber = kNumber;
}

// ---- Scan -----------------------------------------------------------------------

void CBlockMake::Serialize(CArchive& ar) {
  CBlockObj::Serialize(ar);
}

BOOL CBlockMake::Simulate(CViewContext* view) {
  ReadInputs(view);
  // Only a change on pin 0 is handled here. A change of the addressed operand reaches the output
  // through TakeAddressedState, so both places have to follow the same rule.
  if (!m_bChanged[0]) return TRUE;
  m_nValue[kFirstOutputPin] = m_nContactState == 1 ? m_nValue[0] : 0;
  m_bChanged[0] = 0;
  return TRUE;
}

BOOL CBlockAContact::Simulate(CViewContext* view) {
  // An open input is not read, so it keeps the 1 that StartSimulation gave it.
  if (m_nSource[0] != LINK_OPEN) ReadInputs(view);
  return TRUE;
}

BOOL CBlockRelayCoil::Simulate(CViewContext* view) {
  ReadInputs(view);
  // A coil on an open connector stops here: its output stays as it is and no contact is told.
  if (m_nOperand >= kFirstOpenConnectorOperand &&
      m_nOperand < kFirstOpenConnectorOperand + kOpenConnectorOperandCount) {
    return TRUE;
  }
  if (!m_bChanged[0]) return TRUE;
  const int rung = m_nValue[0];
  // CBlockInvOut inherits this method, so the class test picks the inversion: rung 0 gives 1 and
  // rung 1 gives 0. The mask keeps the result to one bit.
  m_nValue[kFirstOutputPin] = IsKindOf(RUNTIME_CLASS(CBlockInvOut)) ? (rung ^ 1) & 1 : rung;
  // Called after the new state is stored, and with a null document when there is no view.
  PropagateToContacts(view ? view->GetDocument() : nullptr);
  m_bChanged[0] = 0;
  return TRUE;
}

BOOL CBlockAOutLAD::Simulate(CViewContext* view) {
  scan_steps::TakeInputWord(*this, view);
  return TRUE;
}

bool IsNameCleanupOperand(const CBlockObj& element) {
  return element.OwnsOperandName();
}

namespace {

bool InOperandRange(int operand, int first, int count) {
  // The end is excluded: first 4230 with count 32 accepts 4261 and rejects 4262.
  return operand >= first && operand < first + count;
}

}  // namespace

bool CBlockMake::OwnsOperandName() const {
  // Coil numbers and function blocks are absent: a contact on one of these does not own the name,
  // and GetLabelText looks its label up another way.
  const int h = m_nOperand;
  return InOperandRange(h, kFirstInputOperand, kInputOperandCount) ||
         InOperandRange(h, kFirstShiftBitOperand, kShiftBitOperandCountNewer) ||
         InOperandRange(h, kFirstLowOperand, kLowOperandCount) ||
         InOperandRange(h, kFirstHighOperand, kHighOperandCount);
}

bool CBlockAContact::OwnsOperandName() const {
  // The upper bound is the last valid operand itself, hence <= here and not the half-open test
  // used for the other ranges.
  return m_nOperand >= kFirstAnalogInputOperand && m_nOperand <= kLastAnalogContactInput;
}

bool CBlockRelayCoil::OwnsOperandName() const {
  const int h = m_nOperand;
  return InOperandRange(h, kFirstOutputOperand, kOutputOperandCount) ||
         InOperandRange(h, kFirstFlagOperand, kFlagOperandCount) ||
         InOperandRange(h, kFirstOpenConnectorOperand, kOpenConnectorOperandCount);
}

bool CBlockAOutLAD::OwnsOperandName() const {
  // AQ 4230..4261 and everything from AM up to the open connectors (4288..4799).
  const int h = m_nOperand;
  return InOperandRange(h, kFirstAnalogOutputOperand, kAnalogOutputOperandCount) ||
         (h >= kFirstAnalogFlagOperand && h < kFirstOpenConnectorOperand);
}

short CBlockAContact::GetOutputWord(const BlockLookup& find) const {
  // A contact on an analog input holds the word itself. For other operands the word is fetched
  // from the addressed block, and is 0 if that block is not found.
  if (m_nOperand >= kFirstAnalogInputOperand && m_nOperand <= kLastAnalogContactInput)
    return static_cast<short>(m_nWordValue);
  const CBlockObj* addressed = find.Find(m_nOperand);
  return addressed ? addressed->GetAddressedWord() : 0;
}

void CBlockMake::TakeAddressedState(int state) {
  m_nContactState = state != 0 ? 1 : 0;
  // With power on the rung the output follows at once, because Simulate would wait for a change on
  // pin 0. Without power the output is left alone.
  if (m_nValue[0] != 0) m_nValue[kFirstOutputPin] = state;
}

void CBlockBreak::TakeAddressedState(int state) {
  // A break contact is closed while the addressed operand is off, so state 0 stores 1.
  m_nContactState = state == 0 ? 1 : 0;
  if (m_nValue[0] != 0) m_nValue[kFirstOutputPin] = m_nContactState;
}

// ---- Labels: the names of the addressed operands --------------------------------

namespace {

bool Within(int v, int first, int count) {
  return v >= first && v < first + count;
}

}  // namespace

CString CBlockMake::GetLabelText(const CZaradDoc* doc) const {
  // The kind of operand decides the lookup: the operand's own name, the name reached through a
  // coil number, or the function block's label. Any other operand gives an empty label.
  const int op = m_nOperand;
  if (Within(op, kFirstInputOperand, kInputOperandCount) ||
      Within(op, kFirstFunctionKeyOperand, kFunctionKeyOperandCount) ||
      Within(op, kFirstShiftBitOperand, kShiftBitOperandCountNewer) ||
      Within(op, kFirstLowOperand, kLowOperandCount) || Within(op, kFirstHighOperand, kHighOperandCount))
    return OperandUserName(doc, op);
  if (Within(op, kFirstCoilNumber, kCoilNumberCount)) return OperandNameThrough(doc, op);
  if (IsFunctionBlockNumber(op)) return FunctionBlockLabel(doc, op);
  return CString();
}

CString CBlockAContact::GetLabelText(const CZaradDoc* doc) const {
  const int op = m_nOperand;
  if (op >= kFirstAnalogInputOperand && op <= kLastAnalogContactInput) return OperandUserName(doc, op);
  if (Within(op, kFirstLadderAnalogOutputNumber, kLadderAnalogOutputNumberCount))
    return OperandNameThrough(doc, op);
  if (IsFunctionBlockNumber(op)) return FunctionBlockLabel(doc, op);
  return CString();
}

CString CBlockRelayCoil::GetLabelText(const CZaradDoc* doc) const {
  return OperandUserName(doc, m_nOperand);
}

CString CBlockAOutLAD::GetLabelText(const CZaradDoc* doc) const {
  return OperandUserName(doc, m_nOperand);
}

// ---- Simulation start and end --------------------------------------------------

namespace {

CZaradDoc* DocumentOf(const SimEvent& ev) {
  return ev.view ? ev.view->GetDocument() : nullptr;
}

// Whether a coil starts the simulation switched on: an inverted output,
// unless it drives an open connector (which never changes in simulation).
bool CoilStartsOn(const CBlockObj& coil) {
  return coil.IsKindOf(RUNTIME_CLASS(CBlockInvOut)) &&
         !InOperandRange(coil.m_nOperand, kFirstOpenConnectorOperand, kOpenConnectorOperandCount);
}

}  // namespace

void CBlockMake::StartSimulation(const SimEvent& ev) {
  const bool high = InOperandRange(m_nOperand, kFirstHighOperand, kHighOperandCount);
  // A make contact starts closed on a high operand, and a break contact on any other. This only
  // ever sets 1; a contact that starts open keeps the state it has.
  if (IsKindOf(RUNTIME_CLASS(CBlockBreak)) ? !high : high) m_nContactState = 1;
  // A contact of a coil that starts on agrees with it from the first scan,
  // whichever of the two starts first.
  if (InOperandRange(m_nOperand, kFirstCoilNumber, kCoilNumberCount) && ev.view != nullptr) {
    const CBlockObj* coil = ev.view->FindBlock(m_nOperand);
    // Has to follow the preset above: a break contact on an inverted output was just set closed,
    // and this call opens it again, since the coil starts on.
    if (coil != nullptr && CoilStartsOn(*coil)) TakeAddressedState(1);
  }
  AnalogSimSetting* setting = FindOperandSimSetting(DocumentOf(ev), m_nOperand);
  // Only a setting in frequency mode goes back to its minimum; in other modes the value stays as
  // it was.
  if (setting != nullptr && setting->nValues[kSimSettingMode] == kSimModeFrequency) {
    setting->nValues[kSimSettingValue] = setting->nValues[kSimSettingMin];
  }
}

void CBlockInvOut::StartSimulation(const SimEvent& ev) {
  if (CoilStartsOn(*this)) {
    // Set directly because Simulate acts only on a changed input: with a rung that stays 0 the
    // coil would not switch on.
    m_nContactState = 1;
    m_nValue[kFirstOutputPin] = 1;
  }
}

void CBlockAContact::StartSimulation(const SimEvent& ev) {
  // An open input counts as powered. Simulate does not read it, so the value lasts for the whole
  // run.
  if (m_nSource[0] == LINK_OPEN) m_nValue[0] = 1;
  if (AnalogSimSetting* setting = FindOperandSimSetting(DocumentOf(ev), m_nOperand)) {
    setting->nValues[kSimSettingValue] = setting->nValues[kSimSettingMin];
  }
  m_nWordValue = 0;
}

void CBlockAContact::LeaveSimulation(const SimEvent& ev) {
  // Limited to analog inputs, where this contact itself holds the word that GetOutputWord returns.
  if (m_nOperand >= kFirstAnalogInputOperand && m_nOperand <= kLastAnalogContactInput) {
    m_nWordValue = 0;
    m_nSimValue = m_nMinValue;
  }
}

void CBlockAOutLAD::StartSimulation(const SimEvent& ev) {
  m_nWordValue = 0;
}
