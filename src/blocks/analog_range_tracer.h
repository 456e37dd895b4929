// CAnalogRangeTracer: the simulation range of an input. During simulation the
// user sets an analog input in the engineering units of the analog functions
// it feeds (the device itself sees 0..1000); the tracer walks from the input
// down the wires to those functions, derives the input's range from their
// measuring ranges, clamps the simulated value into it and converts it into
// the raw value the scan uses (m_nWordValue). Digital inputs, function keys
// and the ladder contacts on them get the range 0..9999 or their own.
//
// Field use: m_bAutoRange (the range follows the consumers), m_nSimValue,
// m_nMinValue, m_nMaxValue. A ladder contact keeps these per operand in the
// document's m_analogSimSettings {auto, value, minimum, maximum, behaviour}.
#pragma once

#include <unordered_set>
#include <vector>

class CBlockObj;
class CZaradDoc;
struct AnalogSimSetting;

// The five ints of a ladder operand's simulation setting (AnalogSimSetting::nValues).
enum AnalogSimSettingField {
  kSimSettingAuto = 0,  // the range follows the consumers
  kSimSettingValue,     // current value
  kSimSettingMin,       // minimum
  kSimSettingMax,       // maximum
  kSimSettingMode,      // input behaviour (as m_nParam26 of an input)
};

// The simulation setting that a ladder document keeps for an operand; null when none.
AnalogSimSetting* FindOperandSimSetting(CZaradDoc* doc, int operand);
// What a ladder operand that has no simulation setting shows as one (its contacts' sheets,
// the value pop-up) and what a value set on one of its contacts starts from: automatic
// range and value 0; on an analog input 0..1000 (the automatic range of an analog input
// that feeds nothing) in Frequency mode, on any other operand 0..9999 as Switch.
AnalogSimSetting UnsetOperandSimSetting(int operand);

// The simulation setting of a block as the five ints of a ladder operand's setting (the
// behaviour from m_nParam26, as an input keeps it).
AnalogSimSetting SimSettingOfBlock(const CBlockObj& block);

class CAnalogRangeTracer {
 public:
  // The document is not owned and must outlive the tracer.
  explicit CAnalogRangeTracer(CZaradDoc* doc) : m_pDoc(doc) {}

  // Range, clamping and (while simulating) raw value of an analog input or an
  // analog contact; the range and clamping of a digital input, function key
  // or make/break contact. The analog contacts of one analog input are that
  // input: the range follows what all of them feed, and all of them take the
  // value. A connector pair passes the walk on as the wire it replaces.
  // Other blocks are left alone.
  void UpdateAnalogInputRange(CBlockObj* block, bool simulating);
  // The simulation setting of an input {automatic range, value, minimum, maximum,
  // behaviour} (an input, function key or analog input, or a ladder contact's operand's) as
  // OK of its sheet stores it: reversed limits swapped; an analog input (or a contact on
  // one) with the range it runs with, as UpdateAnalogInputRange gives it (with the
  // automatic range the one the functions it feeds give it, else its own within theirs);
  // any other input in Frequency mode with the automatic range 0..9999; the value held to
  // the range.
  AnalogSimSetting StoredSetting(CBlockObj* input, AnalogSimSetting setting);
  // What a kept setting (null: the input has none) becomes when the user changes what its
  // sheet or control showed (shown) into given: each field the user changed, or in which
  // StoredSetting of the two differ, takes given's as StoredSetting holds it, and where the
  // value then lies outside the range kept with it, the range too; a setting not there yet
  // is made whole. So one value set on an input is one setting, whichever way it is set.
  AnalogSimSetting SettingSet(CBlockObj* input, const AnalogSimSetting* stored, const AnalogSimSetting& shown,
                              const AnalogSimSetting& given);
  // A value the user sets on an input block (the Inputs bar, the value pop-up, its sheet),
  // in its fields as SettingSet holds a value set.
  void SetSimValue(CBlockObj* input, int value);
  // The same for the operand of a ladder contact: what its setting (null: none yet, the
  // one it shows then being UnsetOperandSimSetting's) becomes.
  AnalogSimSetting OperandSettingWithValue(CBlockObj* contact, const AnalogSimSetting* stored, int value);
  // The range implied by the consumers of an analog input or analog contact
  // alone: -32767..32767 without consumers or when they differ. Both stay
  // unchanged for any other block.
  void GetAnalogInputRange(CBlockObj* block, int* pMax, int* pMin);
  // Appends the analog functions that block feeds (803-807, 818, 819 with a
  // wired analog input) to the consumer list and counts them.
  void CollectAnalogConsumers(CBlockObj* block, int* count);

  const std::vector<CBlockObj*>& Consumers() const { return m_analogConsumers; }

 private:
  // The range an analog input (or a contact on one) with the automatic choice and own range
  // given runs with, from the functions it feeds (those its operand's contacts feed): how
  // many, whether they agree, the first one's measuring range.
  struct Derived {
    int lo = 0, hi = 0;
    int count = 0;
    bool agree = false;
    int kLo = 0, kHi = 0;
    std::vector<CBlockObj*> contacts;  // the contacts of a contact's analog input
  };
  Derived DeriveAnalogRange(CBlockObj* block, bool autoRange, int min, int max);
  // Empties the list and collects the consumers of block afresh.
  int CollectFrom(CBlockObj* block);
  void Collect(CBlockObj* block, int* count);
  void WalkOutput(CBlockObj* block, int* count);
  // Every analog contact of the document on the analog input that block (an
  // analog contact) reads; empty for any other block.
  std::vector<CBlockObj*> ContactsOfOperand(const CBlockObj* block) const;

  CZaradDoc* m_pDoc;
  std::vector<CBlockObj*> m_analogConsumers;
  std::unordered_set<const CBlockObj*> m_onPath;  // blocks of the current walk (loop guard)
  int m_nSteps = 0;                               // walk budget of one collection
};
