#include "blocks/analog_range_tracer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "blocks/analog_blocks.h"
#include "blocks/ladder_blocks.h"
#include "blocks/operand_blocks.h"
#include "model/block_obj.h"
#include "model/connect_line_obj.h"
#include "model/connector_pair_index.h"
#include "model/zarad_doc.h"

namespace {

constexpr int kAutoMin = 0;  // automatic range without (agreeing) consumers
constexpr int kAutoMax = 1000;
constexpr int kDigitalMax = 9999;  // automatic range of digital inputs and keys
constexpr int kNoConsumerMin = -32767;
constexpr int kNoConsumerMax = 32767;
constexpr int kMaxWalkSteps = 100000;  // a walk through a diagram of diamonds ends in bounded time

struct Range {
  int lo;
  int hi;
};

Range Ordered(int a, int b) {
  return {std::min(a, b), std::max(a, b)};
}

bool Is(const CBlockObj* b, const CRuntimeClass* cls) {
  return b->IsKindOf(cls);
}

bool IsConsumerType(int type) {
  return (type >= 803 && type <= 807) || type == 818 || type == 819;
}

// The analog input pin of a consumer: Ax, or the watchdog's and PWM's pin 1,
// the PI controller's pin 2.
int AnalogInputPin(int type) {
  if (type == 806 || type == 819) return 1;
  if (type == 818) return 2;
  return 0;
}

Range MeasuringRange(const CBlockObj* consumer) {
  const auto* a = static_cast<const CBlockAnalog*>(consumer);
  return Ordered(a->m_nRangeMin, a->m_nRangeMax);
}

// Several consumers agree when each has the first one's sensor kind and range fields.
bool ConsumersAgree(const std::vector<CBlockObj*>& consumers) {
  const auto* first = static_cast<const CBlockAnalog*>(consumers.front());
  return std::all_of(consumers.begin(), consumers.end(), [first](const CBlockObj* c) {
    const auto* a = static_cast<const CBlockAnalog*>(c);
    return a->m_nSensor == first->m_nSensor && a->m_nRangeMin == first->m_nRangeMin &&
           a->m_nRangeMax == first->m_nRangeMax;
  });
}

// Rounds half away from zero by the first decimal and truncates toward zero.
int RoundRaw(double x) {
  if (!std::isfinite(x)) return 0;
  x = std::clamp(x, -2147483000.0, 2147483000.0);
  const double magnitude = std::fabs(x);
  double whole = std::trunc(magnitude);
  if (magnitude != 0.0 && std::fmod(std::floor(magnitude * 10.0), 10.0) >= 5.0) whole += 1.0;
  return static_cast<int>(x < 0 ? -whole : whole);
}

// (value - lo) * scale / (hi - lo), or 0 over a range of zero width.
double Fraction(int value, Range r) {
  if (r.hi == r.lo) return 0.0;
  return (static_cast<double>(value) - r.lo) / (static_cast<double>(r.hi) - r.lo);
}

// The ladder operand setting of a contact as the four fields of the block; the
// entry is made (behaviour 0) when missing.
AnalogSimSetting* OperandSetting(CZaradDoc* doc, const CBlockObj* contact, bool create) {
  if (AnalogSimSetting* s = FindOperandSimSetting(doc, contact->m_nOperand)) return s;
  if (!create || doc == nullptr || contact->m_nOperand < 0) return nullptr;
  return &doc->m_analogSimSettings[static_cast<UINT>(contact->m_nOperand)];
}

void LoadSetting(CZaradDoc* doc, CBlockObj* contact) {
  if (const AnalogSimSetting* s = OperandSetting(doc, contact, false)) {
    contact->m_bAutoRange = s->nValues[kSimSettingAuto];
    contact->m_nSimValue = s->nValues[kSimSettingValue];
    contact->m_nMinValue = s->nValues[kSimSettingMin];
    contact->m_nMaxValue = s->nValues[kSimSettingMax];
  }
}

void StoreSetting(CZaradDoc* doc, const CBlockObj* contact) {
  if (AnalogSimSetting* s = OperandSetting(doc, contact, true)) {
    s->nValues[kSimSettingAuto] = contact->m_bAutoRange;
    s->nValues[kSimSettingValue] = contact->m_nSimValue;
    s->nValues[kSimSettingMin] = contact->m_nMinValue;
    s->nValues[kSimSettingMax] = contact->m_nMaxValue;
  }
}

void StoreRange(CBlockObj* block, Range r) {
  block->m_nMinValue = r.lo;
  block->m_nMaxValue = r.hi;
  block->m_nSimValue = std::clamp(block->m_nSimValue, r.lo, r.hi);
}

}  // namespace

AnalogSimSetting* FindOperandSimSetting(CZaradDoc* doc, int operand) {
  if (doc == nullptr || operand < 0) return nullptr;
  auto it = doc->m_analogSimSettings.find(static_cast<UINT>(operand));
  return it == doc->m_analogSimSettings.end() ? nullptr : &it->second;
}

AnalogSimSetting UnsetOperandSimSetting(int operand) {
  const bool analog = operand >= kFirstAnalogInputOperand && operand <= kLastAnalogContactInput;
  AnalogSimSetting s;
  s.nValues[kSimSettingAuto] = 1;
  s.nValues[kSimSettingValue] = 0;
  s.nValues[kSimSettingMin] = kAutoMin;
  s.nValues[kSimSettingMax] = analog ? kAutoMax : kDigitalMax;
  s.nValues[kSimSettingMode] = analog ? kSimModeFrequency : kSimModeSwitch;
  return s;
}

void CAnalogRangeTracer::CollectAnalogConsumers(CBlockObj* block, int* count) {
  // The walk asks for a partner at every pair it passes.
  std::optional<CConnectorPairLoan> pairs;
  if (m_pDoc != nullptr) pairs.emplace(*m_pDoc);
  m_onPath.clear();
  m_nSteps = 0;
  Collect(block, count);
}

int CAnalogRangeTracer::CollectFrom(CBlockObj* block) {
  m_analogConsumers.clear();
  int count = 0;
  CollectAnalogConsumers(block, &count);
  return count;
}

void CAnalogRangeTracer::Collect(CBlockObj* block, int* count) {
  if (block == nullptr || ++m_nSteps > kMaxWalkSteps) return;
  if (block->m_nType == kTypeMaleConnector) {
    // A connector pair is the wire it replaces: the walk goes on from the
    // female half's output.
    CBlockObj* female = m_pDoc != nullptr ? FindPairPartner(*m_pDoc, block) : nullptr;
    if (female == nullptr) return;
    if (!m_onPath.insert(block).second) return;  // a loop of wires through pairs
    WalkOutput(female, count);
    m_onPath.erase(block);
    return;
  }
  const bool consumer = IsConsumerType(block->m_nType) && Is(block, RUNTIME_CLASS(CBlockAnalog));
  if (!consumer && !Is(block, RUNTIME_CLASS(CBlockAnalogIn)) && !Is(block, RUNTIME_CLASS(CBlockAnalogOut)) &&
      !Is(block, RUNTIME_CLASS(CBlockAnalogFlag)) && !Is(block, RUNTIME_CLASS(CBlockAContact)) &&
      !Is(block, RUNTIME_CLASS(CBlockAOutLAD))) {
    return;  // every other kind ends the walk
  }
  if (!m_onPath.insert(block).second) return;  // a loop of wires or coils
  if (consumer) {
    if (block->m_nSource[AnalogInputPin(block->m_nType)] == LINK_OPEN) {
      WalkOutput(block, count);  // its analog input is open: it passes the walk on
    } else {
      m_analogConsumers.push_back(block);
      ++*count;
    }
  } else if (Is(block, RUNTIME_CLASS(CBlockAOutLAD))) {
    // The analog contacts that read the coil.
    if (m_pDoc != nullptr) {
      for (CBlockObj* b : m_pDoc->m_blocks) {
        if (b != block && b->m_nOperand == block->m_nNumber) Collect(b, count);
      }
    }
  } else {
    WalkOutput(block, count);
  }
  m_onPath.erase(block);
}

void CAnalogRangeTracer::WalkOutput(CBlockObj* block, int* count) {
  if (m_pDoc == nullptr) return;
  const bool ladder = m_pDoc->IsLadder();
  std::vector<const CBlockObj*> comparators;  // a comparator fed on Ax and Ay is walked once
  auto walk = [&](CConnectLineObj* w) {
    CBlockObj* far = nullptr;
    int farPin = -1;
    if (w->m_pStartBlock == block && w->m_nStartPin == kFirstOutputPin) {
      far = w->m_pEndBlock;
      farPin = w->m_nEndPin;
    } else if (w->m_pEndBlock == block && w->m_nEndPin == kFirstOutputPin) {
      far = w->m_pStartBlock;
      farPin = w->m_nStartPin;
    }
    if (far == nullptr || far == block || farPin < 0 || farPin >= kFirstOutputPin) return;
    if (Is(far, ladder ? RUNTIME_CLASS(CBlockAContact) : RUNTIME_CLASS(CBlockAnalogIn))) return;
    if (far->m_nType == 803) {
      if (std::find(comparators.begin(), comparators.end(), far) != comparators.end()) return;
      comparators.push_back(far);
    }
    Collect(far, count);
  };
  // The document's index holds the same wires in the same order, where it lends one.
  if (COutputWireIndex* index = m_pDoc->m_pOutputWires) {
    for (CConnectLineObj* w : index->Of(*m_pDoc, block)) walk(w);
  } else {
    for (CConnectLineObj* w : m_pDoc->m_connections) walk(w);
  }
}

CAnalogRangeTracer::Derived CAnalogRangeTracer::DeriveAnalogRange(CBlockObj* block, bool autoRange, int min,
                                                                  int max) {
  // The analog contacts of one analog input are that input: its range comes
  // from what all of them feed.
  Derived d;
  d.contacts = ContactsOfOperand(block);
  if (d.contacts.empty()) {
    d.count = CollectFrom(block);
  } else {
    m_analogConsumers.clear();
    for (CBlockObj* contact : d.contacts) CollectAnalogConsumers(contact, &d.count);
  }
  const Range own = Ordered(min, max);
  d.agree = d.count > 0 && ConsumersAgree(m_analogConsumers);
  const Range k = d.count > 0 ? MeasuringRange(m_analogConsumers.front()) : Range{kAutoMin, kAutoMax};
  d.kLo = k.lo, d.kHi = k.hi;
  const bool overlap = own.lo <= k.hi && k.lo <= own.hi;
  const Range meet{std::max(own.lo, k.lo), std::min(own.hi, k.hi)};
  Range r = own;
  if (d.count == 0 || !d.agree) {
    r = autoRange ? Range{kAutoMin, kAutoMax} : own;
  } else if (autoRange) {
    r = k;
  } else if (d.count == 1) {
    r = overlap ? meet : k;
  } else if (own.lo >= k.hi) {
    r = {k.hi, k.hi};
  } else if (own.hi <= k.lo) {
    r = {k.lo, k.lo};
  } else {
    r = meet;
  }
  d.lo = r.lo, d.hi = r.hi;
  return d;
}

AnalogSimSetting CAnalogRangeTracer::StoredSetting(CBlockObj* input, AnalogSimSetting s) {
  int* v = s.nValues;
  Range r = Ordered(v[kSimSettingMin], v[kSimSettingMax]);
  const bool analog = input != nullptr &&
                      (Is(input, RUNTIME_CLASS(CBlockAnalogIn)) || Is(input, RUNTIME_CLASS(CBlockAContact)));
  if (analog) {
    const Derived d = DeriveAnalogRange(input, v[kSimSettingAuto] != 0, r.lo, r.hi);
    r = {d.lo, d.hi};
  } else if (v[kSimSettingAuto] != 0 && v[kSimSettingMode] == kSimModeFrequency) {
    r = {kAutoMin, kDigitalMax};
  }
  v[kSimSettingMin] = r.lo;
  v[kSimSettingMax] = r.hi;
  v[kSimSettingValue] = std::clamp(v[kSimSettingValue], r.lo, r.hi);
  return s;
}

AnalogSimSetting CAnalogRangeTracer::SettingSet(CBlockObj* input, const AnalogSimSetting* stored,
                                                const AnalogSimSetting& shown,
                                                const AnalogSimSetting& given) {
  const AnalogSimSetting from = StoredSetting(input, shown);
  // What the range derives from alike, the range alike (one walk to the functions fed).
  AnalogSimSetting to = from;
  const int* a = shown.nValues;
  const int* b = given.nValues;
  if (a[kSimSettingAuto] == b[kSimSettingAuto] && a[kSimSettingMin] == b[kSimSettingMin] &&
      a[kSimSettingMax] == b[kSimSettingMax] && a[kSimSettingMode] == b[kSimSettingMode]) {
    to.nValues[kSimSettingValue] =
        std::clamp(b[kSimSettingValue], from.nValues[kSimSettingMin], from.nValues[kSimSettingMax]);
  } else {
    to = StoredSetting(input, given);
  }
  // A setting that is not there yet is made whole.
  if (stored == nullptr) return to;
  // A field the user changed, or one that what the user changed changes.
  AnalogSimSetting out = *stored;
  for (int i = 0; i < 5; ++i)
    if (from.nValues[i] != to.nValues[i] || a[i] != b[i]) out.nValues[i] = to.nValues[i];
  // The value stays within the range kept with it.
  const Range kept = Ordered(out.nValues[kSimSettingMin], out.nValues[kSimSettingMax]);
  const int value = out.nValues[kSimSettingValue];
  if (value < kept.lo || value > kept.hi) {
    out.nValues[kSimSettingMin] = to.nValues[kSimSettingMin];
    out.nValues[kSimSettingMax] = to.nValues[kSimSettingMax];
  }
  return out;
}

AnalogSimSetting SimSettingOfBlock(const CBlockObj& block) {
  AnalogSimSetting s;
  s.nValues[kSimSettingAuto] = block.m_bAutoRange;
  s.nValues[kSimSettingValue] = block.m_nSimValue;
  s.nValues[kSimSettingMin] = block.m_nMinValue;
  s.nValues[kSimSettingMax] = block.m_nMaxValue;
  s.nValues[kSimSettingMode] = block.m_nParam26;
  return s;
}

void CAnalogRangeTracer::SetSimValue(CBlockObj* input, int value) {
  if (input == nullptr) return;
  AnalogSimSetting given = SimSettingOfBlock(*input);
  given.nValues[kSimSettingValue] = value;
  const AnalogSimSetting held = StoredSetting(input, given);
  input->m_nSimValue = held.nValues[kSimSettingValue];
  // The value stays within the range kept with it.
  if (input->m_nSimValue < std::min(input->m_nMinValue, input->m_nMaxValue) ||
      input->m_nSimValue > std::max(input->m_nMinValue, input->m_nMaxValue)) {
    input->m_nMinValue = held.nValues[kSimSettingMin];
    input->m_nMaxValue = held.nValues[kSimSettingMax];
  }
}

AnalogSimSetting CAnalogRangeTracer::OperandSettingWithValue(CBlockObj* contact,
                                                             const AnalogSimSetting* stored, int value) {
  const AnalogSimSetting shown =
      stored ? *stored : UnsetOperandSimSetting(contact ? contact->m_nOperand : -1);
  AnalogSimSetting given = shown;
  given.nValues[kSimSettingValue] = value;
  return SettingSet(contact, stored, shown, given);
}

void CAnalogRangeTracer::UpdateAnalogInputRange(CBlockObj* block, bool simulating) {
  if (block == nullptr) return;
  const bool analogContact = Is(block, RUNTIME_CLASS(CBlockAContact));
  if (Is(block, RUNTIME_CLASS(CBlockIn)) || Is(block, RUNTIME_CLASS(CBlockFKey)) ||
      Is(block, RUNTIME_CLASS(CBlockMake))) {
    const bool contact = Is(block, RUNTIME_CLASS(CBlockMake));
    if (contact) LoadSetting(m_pDoc, block);
    StoreRange(block, block->m_bAutoRange ? Range{kAutoMin, kDigitalMax}
                                          : Ordered(block->m_nMinValue, block->m_nMaxValue));
    if (contact) StoreSetting(m_pDoc, block);
    return;
  }
  if (!analogContact && !Is(block, RUNTIME_CLASS(CBlockAnalogIn))) return;
  std::optional<CConnectorPairLoan> pairs;  // one for the walks of all contacts of the input
  if (m_pDoc != nullptr) pairs.emplace(*m_pDoc);

  if (analogContact) LoadSetting(m_pDoc, block);
  // The analog contacts of one analog input are that input: all of them take its value.
  const Derived d =
      DeriveAnalogRange(block, block->m_bAutoRange != 0, block->m_nMinValue, block->m_nMaxValue);
  const Range r{d.lo, d.hi};
  const Range k{d.kLo, d.kHi};
  StoreRange(block, r);
  if (analogContact) StoreSetting(m_pDoc, block);
  if (!simulating) return;
  const std::vector<CBlockObj*>& operandContacts = d.contacts;

  double x = 0.0;
  if (d.count > 0 && d.agree) {
    const double f = Fraction(block->m_nSimValue, k);
    x = static_cast<const CBlockAnalog*>(m_analogConsumers.front())->m_nSensor == 2 ? 200.0 + 800.0 * f
                                                                                    : 1000.0 * f;
  } else {
    x = 1000.0 * Fraction(block->m_nSimValue, r);
  }
  block->m_nWordValue = RoundRaw(x);
  for (CBlockObj* contact : operandContacts) {
    contact->m_bAutoRange = block->m_bAutoRange;
    contact->m_nMinValue = block->m_nMinValue;
    contact->m_nMaxValue = block->m_nMaxValue;
    contact->m_nSimValue = block->m_nSimValue;
    contact->m_nWordValue = block->m_nWordValue;
  }
}

std::vector<CBlockObj*> CAnalogRangeTracer::ContactsOfOperand(const CBlockObj* block) const {
  std::vector<CBlockObj*> contacts;
  if (m_pDoc == nullptr || !Is(block, RUNTIME_CLASS(CBlockAContact))) return contacts;
  const int operand = block->m_nOperand;
  if (operand < kFirstAnalogInputOperand || operand > kLastAnalogContactInput) return contacts;
  for (CBlockObj* b : m_pDoc->m_blocks)
    if (b->m_nOperand == operand && Is(b, RUNTIME_CLASS(CBlockAContact))) contacts.push_back(b);
  return contacts;
}

void CAnalogRangeTracer::GetAnalogInputRange(CBlockObj* block, int* pMax, int* pMin) {
  if (block == nullptr || pMax == nullptr || pMin == nullptr) return;
  if (!Is(block, RUNTIME_CLASS(CBlockAnalogIn)) && !Is(block, RUNTIME_CLASS(CBlockAContact))) return;
  const int count = CollectFrom(block);
  if (count == 0 || !ConsumersAgree(m_analogConsumers)) {
    *pMin = kNoConsumerMin;
    *pMax = kNoConsumerMax;
    return;
  }
  const Range k = MeasuringRange(m_analogConsumers.front());
  *pMin = k.lo;
  *pMax = k.hi;
}
