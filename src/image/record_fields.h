// What the record encoders (param_encoders.cpp), their decoders
// (param_decoders.cpp) and the rules of what a record carries
// (carried_values.cpp) share: the family whose encoder writes a block's
// record body, the parameter words by their short names and the slot walk.
#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "model/block_obj.h"
#include "model/param_words.h"
#include "platform/flat_map.h"

// Whether a block is of any of the classes (IsKind, platform/object.h), the answer kept
// once per class and thread.
template <class... Classes>
bool IsAny(const CBlockObj* b) {
  if (b == nullptr) return false;
  thread_local CPerClassCache<bool> known;
  return known.Get(*b, [b] { return IsKind<Classes...>(b); });
}

// The family of a block's record body: the first of the class tests that the
// block passes, in the order the device's format gives them.
enum class RecordFamily {
  kNone,  // any other class (the softkey): the function code alone
  kLogic,
  kSpecialTimer,
  kWeeklyTimer,
  kYearlyTimer,
  kCounter,
  kHoursCounter,
  kThresholdTrigger,
  kAstroClock,
  kStopwatch,
  kAnalogMath,
  kAnalogFilter,
  kAverage,
  kMaxMin,
  kAnalogWatchdog,
  kAnalogRamp,
  kPI,
  kPWM,
  kAnalog,
  kRelay,
  kMathError,
  kMessageText,
  kModbus,
  kDataFunction,
  kUdc,
  kQuad,
  kEncoder,
  kWifi,
};

// The family of the block's class (the class tests run once per class and thread).
RecordFamily RecordFamilyOf(const CBlockObj& block);

// How the encoder of a block's family walks the block's slots (its decoder and the rules
// of what a record carries walk them alike): the one answer each of them takes.
enum class SlotWalk {
  kNone,       // no walk: a record of fixed fields (the yearly timer, the astronomical
               // clock) or the function code alone
  kInputs,     // the input slots alone (the logic gates)
  kLinkSlots,  // slots 0 .. X0 - 1 (X0: the block's link slots)
  kTimeWords,  // one slot per two bytes of the record after its code (the time functions)
  kWeekly,     // the weekly timer's: one slot per two bytes, a code-55 field taking two
};
SlotWalk SlotWalkOf(const CBlockObj& block);
// The slots the walk visits: 0 .. WalkedSlots - 1, held to the pin arrays.
int WalkedSlots(const CBlockObj& block, SlotWalk walk);
inline int WalkedSlots(const CBlockObj& block) {
  return WalkedSlots(block, SlotWalkOf(block));
}

// Whether a slot's value is a code and names no block: 52 .. 99 (100 and 101, the last
// link codes, are the numbers of the inputs I1 and I2 as well).
constexpr bool HoldsCode(int link) {
  return link >= kFirstLinkCode && link < kFirstInputOperand;
}
// Whether a link names no block: a code, or a number below the first a block takes.
constexpr bool NamesNoBlock(int link) {
  return link < kFirstInputOperand;
}

// A table of what each family has (its encoder, reader or rule), one entry a family from
// kLogic on in the order of RecordFamily, so that a family finds its entry by its place.
template <class Handler>
using RecordFamilyTable = std::pair<RecordFamily, Handler>[static_cast<size_t>(RecordFamily::kWifi)];

// Whether each entry of the table stands at its family's place.
template <class Handler>
constexpr bool InFamilyOrder(const RecordFamilyTable<Handler>& table) {
  for (size_t i = 0; i < std::size(table); ++i)
    if (static_cast<size_t>(table[i].first) != i + 1) return false;
  return true;
}

// The entry of the family in the table; none (null) for kNone.
template <class Handler>
Handler HandlerOf(const RecordFamilyTable<Handler>& table, RecordFamily family) {
  const auto place = static_cast<size_t>(family);
  return place == 0 ? Handler() : table[place - 1].second;
}

namespace record_fields {

// Slot codes of the records (ParamFieldCode).
constexpr int kCode53 = LINK_EMPTY;
constexpr int kCode55 = LINK_PARAM;

// The generic parameter words P0 .. P16 and X0 .. X15 (model/param_words.h): a word
// read of a const block, or one to set of a block.
// (A word outside them is a fault stated where it is asked: ParamP, ParamX.)
inline int P(const CBlockObj& b, int n) {
  return ParamP(b, n);
}
inline int X(const CBlockObj& b, int n) {
  return ParamX(b, n);
}
inline int& P(CBlockObj& b, int n) {
  return ParamP(b, n);
}
inline int& X(CBlockObj& b, int n) {
  return ParamX(b, n);
}

inline bool RefInUse(const CBlockObj& b, int n) {
  return b.m_bUseRef[n - 1] != 0;
}

// The block of reference n (1..4), null when none.
inline const CBlockObj* RefBlock(const CBlockObj& b, int n) {
  return b.m_pRef[n - 1];
}

// Whether "ref n or X" writes the referenced block's place: reference n is in
// use and names a block.
inline bool WritesRef(const CBlockObj& b, int n) {
  return RefInUse(b, n) && RefBlock(b, n) != nullptr;
}

// The code of the slot after slot (-1 past the last).
inline int NextSlot(const CBlockObj& b, int slot) {
  return slot + 1 < kPinCount ? b.m_nSource[slot + 1] : -1;
}

// The slots of the WiFi blocks' codes: from their last input on (the wired
// inputs before it are always sources).
inline int FirstWifiCodeSlot(const CBlockObj& b) {
  return std::max(b.InputPinCount() - 1, 0);
}

// The parts of time parameter n (1..4) of a time block: its constant (high
// part, low part, time base) and the time base it is written with while a
// reference gives its value. The third and fourth times have no base of their
// own: they take the second time's (or its reference base).
struct TimeParts {
  int high = 0;
  int low = 0;
  int base = 0;
  int refBase = 0;
};
inline TimeParts TimePartsOf(const CBlockObj& b, int n) {
  // (A reference counts as the record's bit has it: in use and naming a block.)
  const int thirdBase = WritesRef(b, 2) ? P(b, 12) : X(b, 3);
  switch (n) {
    case 1:
      return {P(b, 9), P(b, 8), P(b, 10), P(b, 11)};
    case 2:
      return {X(b, 2), X(b, 1), X(b, 3), P(b, 12)};
    case 3:
      return {X(b, 7), X(b, 6), thirdBase, thirdBase};
    default:
      // (A referenced pre-warning period too counts in T's unit, as its page shows it
      // and the scan runs it, whatever the first reference's flag holds.)
      return {X(b, 9), X(b, 8), thirdBase, thirdBase};
  }
}

}  // namespace record_fields
