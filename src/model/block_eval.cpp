// The block evaluation protocol: the default virtual operations of CBlockObj
// that every family inherits for its one-scan logic, and the shared helpers
// (input words, BCD, GCD/LCM, time splitting, the analog formula text).
#include "model/block_eval.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "model/block_library.h"
#include "model/block_obj.h"
#include "model/block_registry.h"
#include "model/connector_pair_index.h"
#include "model/model_table.h"
#include "model/view_context.h"
#include "model/zarad_doc.h"
#include "platform/composed_text.h"
#include "platform/ms_clock.h"

// ---- Tables and free helpers --------------------------------------------------

const TimeUnitRow g_TimeUnitTable[3] = {{60000, 60, 1}, {1000, 60, 1}, {10, 100, 10}};
// Each row holds the largest referenced value and the milliseconds of one step: 5999 minutes, 5999
// seconds, or 99990 single milliseconds.
const TimeCapRow g_TimeCapTable[3] = {{5999, 60000}, {5999, 1000}, {99990, 1}};

namespace {

// Keeps a time base outside 0..2 from indexing past the three-row tables; -1 uses row 0 and 7 uses
// row 2.
int ClampBase(int timeBase) {
  return std::clamp(timeBase, 0, 2);
}

// A COLORREF holds red in its lowest byte and blue in its third, the reverse of the usual RGB hex
// notation.
constexpr COLORREF kStateOn = 0x0000FF;   // red: value 1
constexpr COLORREF kStateOff = 0xFF0000;  // blue: value 0

// The element an input link names, through the document's lookup (as
// FindLinkedBlock does through the view's). A link to a female connector half
// reads the block that drives its pair (connector_pair_index.h).
CBlockObj* LinkedBlock(const CZaradDoc* doc, int source) {
  if (doc == nullptr || IsWalkedLinkCode(source)) return nullptr;
  return ReadThroughPairs(*doc, doc->FindBlockByNumber(source));
}

// A pin out of range and a link that finds no block both read as 0, so callers can't tell them
// from a real zero. The lookup is handed on so that the source block can resolve its own links the
// same way.
short InputWordOf(const CBlockObj* self, int pin, const BlockLookup& find) {
  if (pin < 0 || pin >= kPinCount) return 0;
  const CBlockObj* src = find.Find(self->m_nSource[pin]);
  return src ? src->GetOutputWord(find) : 0;
}

}  // namespace

const char16_t* TimeBaseSuffix(int timeBase) {
  static const char16_t* const kSuffix[3] = {u"h", u"m", u"s"};
  return kSuffix[ClampBase(timeBase)];
}

const TimeUnitRow& GetTimeUnit(int timeBase) {
  return g_TimeUnitTable[ClampBase(timeBase)];
}

const TimeCapRow& GetTimeCap(int timeBase) {
  return g_TimeCapTable[ClampBase(timeBase)];
}

// The high part counts groups of nRadix low units. With time base 2, high 5 and low 25 give (25 +
// 100 * 5) * 10 = 5250 ms. The sum is done in double, so large parts can't overflow an int.
double TimePresetMs(int high, int low, int timeBase) {
  const TimeUnitRow& u = GetTimeUnit(timeBase);
  return (static_cast<double>(low) + static_cast<double>(u.nRadix) * high) * u.nMsPerUnit;
}

// Unlike TimePresetMs, this takes one plain count of steps and holds it to the cap. With time base
// 1, 7000 is cut to 5999 and gives 5999000 ms.
double ReferencedPresetMs(double value, int timeBase) {
  const TimeCapRow& cap = GetTimeCap(timeBase);
  if (!(value >= 0.0)) return 0.0;  // negative (or NaN) counts as 0
  return std::min(value, static_cast<double>(cap.nLargest)) * cap.nMsPerStep;
}

// A view takes precedence over a document when both are set. With neither, the document route
// receives null and finds nothing.
const CBlockObj* BlockLookup::Find(int number) const {
  return view ? FindLinkedBlock(view, number) : LinkedBlock(doc, number);
}

// Negative when the second time lies before the first.
LONGLONG MsBetween(const SYSTEMTIME& from, const SYSTEMTIME& to) {
  return SystemTimeToMs(&to) - SystemTimeToMs(&from);
}

SYSTEMTIME AddMs(const SYSTEMTIME& st, LONGLONG ms) {
  SYSTEMTIME out = st;
  // AddMsToSystemTime takes an int: larger moves go in int-sized steps.
  SYSTEMTIME cur = st;
  // A move of 3000000000 ms takes two steps, 2147483647 and then 852516353. Negative moves step
  // down in the same way, and a move of 0 returns the time as given.
  while (ms != 0) {
    const LONGLONG step =
        std::clamp<LONGLONG>(ms, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    AddMsToSystemTime(&cur, static_cast<int>(step), &out);
    cur = out;
    ms -= step;
  }
  return out;
}

// Euclid's remainders: 12 and 18 leave 12, then 6, then 0, so the result is 6. Two zeros give 0,
// which Lcm tests for before it divides. Negative operands can give a negative result.
int Gcd(int a, int b) {
  if (b == 0) return a;
  // 64-bit remainders: INT_MIN % -1 cannot trap.
  LONGLONG x = a, y = b;
  LONGLONG r = x % y;
  while (r != 0) {
    x = y;
    y = r;
    r = x % y;
  }
  return static_cast<int>(static_cast<uint32_t>(y));
}

// Drops the fraction and keeps the low 16 bits, so values wrap instead of saturating: 70000
// becomes 4464 and 40000 becomes -25536.
short LowWord(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLimit = 9.2e18;  // inside the 64-bit range
  // Converting a double that the integer type can't hold is undefined behaviour, so the value is
  // limited before the cast.
  const LONGLONG n = static_cast<LONGLONG>(std::clamp(value, -kLimit, kLimit));
  return static_cast<short>(static_cast<uint16_t>(static_cast<uint64_t>(n) & 0xFFFF));
}

// Saturates at the int limits where LowWord wraps; NaN gives 0 in both.
int TruncToInt(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::clamp(std::trunc(value), static_cast<double>(std::numeric_limits<int>::min()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

// The codes above 75 stand only on link slots after the inputs: 100 and 101
// on an input pin are the inputs I1 and I2, looked up like any number.
CBlockObj* FindLinkedBlock(const CViewContext* view, int source) {
  if (view == nullptr || IsWalkedLinkCode(source)) return nullptr;
  CBlockObj* block = view->FindBlock(source);
  // Only a female connector half needs the document, to reach the block driving its pair. Without
  // a document the half itself is returned.
  if (block == nullptr || block->m_nType != kTypeFemaleConnector) return block;
  const CZaradDoc* doc = view->GetDocument();
  return doc != nullptr ? ReadThroughPairs(*doc, block) : block;
}

// Gives 0 both for an output that is off and for a link that finds no block.
int LinkedOutputState(const CViewContext* view, int source) {
  const CBlockObj* src = FindLinkedBlock(view, source);
  return src ? src->m_nValue[kFirstOutputPin] : 0;
}

// ---- The view's block lookup -----------------------------------------------

CBlockObj* CViewContext::FindBlock(int number) const {
  const CZaradDoc* doc = GetDocument();
  return doc ? doc->FindBlockByNumber(number) : nullptr;
}

// ---- Virtual operations -----------------------------------------------------

BOOL CBlockObj::Simulate(CViewContext* view) {
  return TRUE;
}

void CBlockObj::SimulateAndDraw(CViewContext* view, CDC* dc) {
  // The scan must run before the text update and the drawing, or they would show the previous
  // scan's values. A null dc simulates without painting.
  Simulate(view);
  UpdateValueText(view);
  if (view) view->ShowCurrentParameterValue(this);
  if (dc) DrawSimulated(view, dc);
}

void CBlockObj::DrawSimulated(CViewContext* view, CDC* dc) {
  // Only an output of exactly 1 is drawn as on; any other value takes the off colour.
  Draw(view, dc, 1, m_nValue[kFirstOutputPin] == 1 ? kStateOn : kStateOff);
  DrawValueBox(dc, view);
}

void CBlockObj::ReadInputs(CViewContext* view) {
  const int inputs = InputPinCount();
  const bool branches = view != nullptr && view->HasInputFeeders();
  // The loop ends at the first pin that isn't digital, so that pin and the ones after it keep
  // their values and change flags.
  for (int i = 0; i < inputs && m_nPinType[i] == PIN_DIGITAL; ++i) {
    const int old = m_nValue[i];
    if (const std::span<const CBlockObj* const> feeders =
            branches ? view->GetInputFeeders(this, i) : std::span<const CBlockObj* const>();
        !feeders.empty()) {
      int any = 0;
      // Several feeders on one pin act as parallel branches: one that is on is enough. Each is
      // reduced to 0 or 1 first, because SetInput inverts by flipping the lowest bit. Feeders,
      // when present, replace the pin's own link.
      for (const CBlockObj* f : feeders) any |= f->m_nValue[kFirstOutputPin] != 0 ? 1 : 0;
      SetInput(i, any);
    } else {
      const CBlockObj* src = FindLinkedBlock(view, m_nSource[i]);
      // A link that finds no block is passed on as LINK_OPEN, not 0, so that SetInput can choose
      // the value suited to this kind of block.
      SetInput(i, src ? src->m_nValue[kFirstOutputPin] : LINK_OPEN);
    }
    // Compared after SetInput, so the flag reports a change in the value as stored, with inversion
    // already applied.
    m_bChanged[i] = m_nValue[i] != old ? 1 : 0;
  }
}

void CBlockObj::SetInput(int pin, int value) {
  if (pin < 0 || pin >= kPinCount) return;
  if (value == LINK_OPEN) {
    // An open input never decides an AND/NAND (reads 1) nor an OR/NOR/XOR (reads 0).
    const bool readsOne = OpenInputReadsOne();
    m_nValue[pin] = readsOne ? (m_bInvert[pin] ^ 1) : m_bInvert[pin];
  } else {
    m_nValue[pin] = value ^ m_bInvert[pin];
  }
}

// The caller seeds *acc and picks the operation by bit: 1 for AND, 2 for OR, 4 for XOR, the lowest
// set bit winning. An AND needs the seed 1, an OR or XOR 0. Inputs 1, 1, 0 under AND leave 0 in
// *acc, and with an inverted output the return value is 1. *acc itself stays uninverted.
int CBlockObj::CombineInputs(int* acc, int flags) {
  if (acc == nullptr) return 0;
  const int inputs = InputPinCount();
  for (int i = 0; i < inputs && m_nSource[i] != LINK_PARAM; ++i) {
    if (flags & 1) {
      *acc &= m_nValue[i];
    } else if (flags & 2) {
      *acc |= m_nValue[i];
    } else if (flags & 4) {
      *acc ^= m_nValue[i];
    }
  }
  if (m_bInvert[kFirstOutputPin]) return *acc == 0 ? 1 : 0;
  return *acc;
}

// Refreshes m_dValue with the time since m_stStart and compares it. While a pause stamp is set, or
// without a view, the last m_dValue is compared, so a paused timer holds its elapsed time.
// Reaching the limit exactly counts as elapsed.
BOOL CBlockObj::IsTimeElapsed(CViewContext* view, double limitMs) {
  if (!IsStampSet(m_stPause) && view != nullptr) {
    if (view->IsTimeAdvancing(true)) m_nLatch1 = 0;
    m_dValue = static_cast<double>(MsBetween(m_stStart, view->GetScanTime()));
  }
  return m_dValue >= limitMs;
}

// In contrast to IsTimeElapsed, a paused block or a missing view counts as 0 ms elapsed here, so
// any limit of 0 or more is still met. The limit itself lies within the interval.
BOOL CBlockObj::IsWithinInterval(CViewContext* view, int limitMs) {
  int elapsed = 0;
  if (!IsStampSet(m_stPause) && view != nullptr) {
    m_nLatch2 = 0;
    elapsed = static_cast<int>(static_cast<uint32_t>(MsBetween(m_stIntervalStart, view->GetScanTime())));
  }
  return elapsed <= limitMs;
}

// Walks depth first from an input pin back through the blocks that feed it, looking for
// m_pWalkStart. m_bLoop and m_pWalkStart belong to this object, not to the block being walked, so
// the start must be set and m_bLoop and *count cleared before the first call. Once m_bLoop is set,
// every pending branch returns at once.
void CBlockObj::WalkConnections(CViewContext* view, CBlockObj* block, int pin, int* count) {
  if (m_bLoop || block == nullptr || count == nullptr || view == nullptr) return;
  if (block->m_nFirstLinkedPin == -1) return;
  const CZaradDoc* doc = view->GetDocument();
  if (doc == nullptr || pin < 0 || pin >= kMaxInputPins) return;
  // A link that names no block (or a female without its male) ends the branch.
  CBlockObj* src = FindLinkedBlock(view, block->m_nSource[pin]);
  if (src == nullptr) return;
  if (src->m_nType == kTypeFemaleConnector) {
    ++*count;
    // A male half's number is its female's less 2000, so 7005 leads to 5005.
    src = view->FindBlock(src->m_nNumber - kFemaleNumberOffset);
    if (src == nullptr) return;
  }
  if (src == m_pWalkStart) {
    m_bLoop = 1;
    return;
  }
  ++*count;
  // Stops a walk caught in a ring that doesn't contain the start block, which would otherwise
  // recurse without end. *count is shared by all branches and never goes down, so the limit covers
  // the whole walk.
  if (*count >= doc->m_blocks.GetCount()) {
    m_bLoop = 0;
    return;
  }
  WalkConnections(view, src, src->m_nFirstLinkedPin, count);
  const int inputs = src->InputPinCount();
  // The first linked pin was followed just above, so the loop starts at the one after it.
  for (int i = src->m_nFirstLinkedPin + 1; i < inputs; ++i) {
    if (i < 0 || IsWalkedLinkCode(src->m_nSource[i])) continue;
    WalkConnections(view, src, i, count);
  }
}

// Copies settings into an existing block but not m_nType, so the target must already be of a
// suitable kind. The number is copied too, which leaves both blocks with the same one until the
// caller changes it.
void CBlockObj::CopyTo(CBlockObj* target, BOOL withGeometry, const CZaradDoc* doc) {
  if (target == nullptr) return;
  CBlockObj& t = *target;
  t.m_nNumber = m_nNumber;
  t.m_bShowLabel = m_bShowLabel;
  t.m_strLabel = m_strLabel;
  t.m_strReserved = m_strReserved;
  t.m_nOperand = m_nOperand;
  t.m_strName = m_strName;
  t.m_nParam1 = m_nParam1;
  t.m_nParam2 = m_nParam2;
  t.m_nParam3 = m_nParam3;
  t.m_nParam9 = m_nParam9;
  t.m_nParam10 = m_nParam10;
  t.m_nParam11 = m_nParam11;
  t.m_nParam12 = m_nParam12;
  for (int k = 0; k < 2; ++k) {
    t.m_bUseRef[k] = m_bUseRef[k];
    t.m_nRefNumber[k] = m_nRefNumber[k];
    // The pointer is copied as it stands, so the target refers to the same block as the source,
    // even if it is meant for another document.
    t.m_pRef[k] = m_pRef[k];
  }
  t.m_nParam14 = m_nParam14;
  t.m_nParam15 = m_nParam15;
  t.m_nParam16 = m_nParam16;
  t.m_nParam17 = m_nParam17;
  t.m_nParam18 = m_nParam18;
  t.m_nParam19 = m_nParam19;
  t.m_nParam20 = m_nParam20;
  t.m_nParam21 = m_nParam21;
  t.m_nParam22 = m_nParam22;
  t.m_nParam23 = m_nParam23;
  t.m_nParam25 = m_nParam25;
  t.m_nParam26 = m_nParam26;
  t.m_nParam27 = m_nParam27;
  t.m_nParam28 = m_nParam28;

  const int family = doc ? doc->GetModelFamily() : ModelSeries(kDefaultModelCode);
  // Kind-specific fields are copied for the newer series only; without a document the default
  // model decides.
  if (IsNewerSeries(family)) CopyKindFieldsTo(t);

  if (withGeometry) {
    t.m_ptPos = m_ptPos;
    // Pin counts come from the source block, and only links of pins it has are copied.
    const int inputs = InputPinCount();
    for (int i = 0; i < inputs; ++i) t.m_nSource[i] = m_nSource[i];
    const int outEnd = kFirstOutputPin + OutputPinCount();
    for (int i = kFirstOutputPin; i < outEnd; ++i) t.m_nSource[i] = m_nSource[i];
    t.m_ptDragStart = m_ptDragStart;
    t.m_nWidth = m_nWidth;
    t.m_nHeight = m_nHeight;
  }
}

void CBlockObj::FormatTimeText(CViewContext* view, CString* out) {}

// Reaches every block whose operand equals this block's number, whatever its type;
// TakeAddressedState decides what each does with the state.
void CBlockObj::PropagateToContacts(CZaradDoc* doc) {
  if (doc == nullptr) return;
  const int state = m_nValue[kFirstOutputPin];
  for (CBlockObj* b : doc->m_blocks) {
    if (b->m_nOperand == m_nNumber) b->TakeAddressedState(state);
  }
}

short CBlockObj::GetOutputWord(const BlockLookup& find) const {
  return LowWord(m_dValue);
}

short CBlockObj::GetAddressedWord() const {
  return LowWord(m_dValue);
}

int CBlockObj::GetEvalGroup() const {
  return CZaradDoc::GetTypeClass(static_cast<UINT>(m_nType)) == 2 ? EVAL_GROUP_FUNCTION : EVAL_GROUP_NONE;
}

void CBlockObj::ForgetScanMemory() {
  // Values no operand takes: an input word, parameter or unit never reaches INT_MIN,
  // and NaN equals nothing.
  m_nLastInput = m_nLastParam = m_nLastSelect = std::numeric_limits<int>::min();
  m_dLastParam = std::numeric_limits<double>::quiet_NaN();
}

void CBlockObj::StartSimulation(const SimEvent& ev) {
  m_dValue = 0;
}

// A nonzero m_nParam1 marks the block as retentive. Its value then becomes the elapsed base, and
// the early return leaves its pins, scan memory and kind state alone. Other blocks lose all of
// these.
void CBlockObj::ResetAtStop(const SimEvent& ev) {
  if (m_nParam1) {
    m_dElapsedBase = m_dValue;  // retentive: keeps its value and pins
    return;
  }
  m_dValue = m_dElapsedBase = 0;
  ForgetScanMemory();
  ClearKindState(ev);
  const int inputs = InputPinCount();
  for (int i = 0; i < inputs; ++i) {
    const int s = m_nSource[i];
    // Pins with codes 53..75 keep their values, while open pins (52) and pins linked to blocks are
    // cleared.
    if (s < LINK_EMPTY || s > kLastWalkedLinkCode) m_nValue[i] = 0;
  }
  m_nValue[kFirstOutputPin] = 0;
}

// By default a power return acts like a stop, so retentive blocks keep their value here as well.
void CBlockObj::ResetAtPowerReturn(const SimEvent& ev) {
  ResetAtStop(ev);
}

void CBlockObj::CopyUpperReferencesTo(CBlockObj& t) const {
  // Starts at 2 because CopyTo already handles references 0 and 1.
  for (int k = 2; k < kRefCount; ++k) {
    t.m_bUseRef[k] = m_bUseRef[k];
    t.m_pRef[k] = m_pRef[k];
  }
}

void CBlockObj::CopyDateFieldsTo(CBlockObj& t) const {
  t.m_nParam4 = m_nParam4;
  t.m_nParam5 = m_nParam5;
  t.m_nParam6 = m_nParam6;
  t.m_nParam7 = m_nParam7;
}

// Turns a stored number into a pointer, so the document's blocks must be loaded first. If a number
// from 9000 up finds no block, the pointer is null but the use flag stays; ResolveOnLoad clears it
// afterwards.
void CBlockObj::ResolveReference(const CZaradDoc& doc, int k) {
  const int number = m_nRefNumber[k];
  if (number >= kFirstFunctionBlockNumber) {
    m_pRef[k] = doc.FindBlockByNumber(number);
  } else {
    m_pRef[k] = nullptr;
    m_bUseRef[k] = 0;
  }
}

void CBlockObj::ResolveOnLoad(CZaradDoc& doc, bool newerSeries) {
  const int count = std::clamp(ReferencesResolvedOnLoad(newerSeries), 0, kRefCount);
  for (int k = 0; k < count; ++k) {
    // Saved beforehand, because ResolveReference clears the flag for numbers below 9000 and the
    // test below still needs it.
    const int used = m_bUseRef[k];
    ResolveReference(doc, k);
    // A reference that names a block the diagram does not hold (a function block's
    // number, or another number while the reference is in use) goes, as a wire that names
    // no block does, and the file counts as opened without it. -1 names none.
    const int number = m_nRefNumber[k];
    // Number 100 passes silently when unused but is reported when in use. A missing 9007 is
    // reported either way.
    if (m_pRef[k] != nullptr || number == -1 || (number < kFirstFunctionBlockNumber && !used)) continue;
    m_bUseRef[k] = 0;
    const int self = m_nNumber - kFirstFunctionBlockNumber;
    doc.NoteLoadLoss(number >= kFirstFunctionBlockNumber
                         ? TableText(kMissingReferenceText, self, number - kFirstFunctionBlockNumber, k + 1)
                         : TableText(kForeignReferenceText, self, number, k + 1));
  }
}

// ---- The base drawing operations: the block library's shared look -----------

void CBlockObj::Draw(CViewContext* view, CDC* dc, int flag, COLORREF state) {
  // Without a block library nothing is painted, and the same holds for the three operations below.
  if (const CBlockLibrary* lib = GetBlockLibrary()) lib->Draw(*this, view, dc, flag, state);
}

void CBlockObj::DrawSelected(CViewContext* view, CDC* dc) {
  if (const CBlockLibrary* lib = GetBlockLibrary()) lib->DrawSelected(*this, view, dc);
}

void CBlockObj::DrawStateText(CViewContext* view, CDC* dc) {
  if (const CBlockLibrary* lib = GetBlockLibrary()) lib->DrawStateText(*this, view, dc);
}

void CBlockObj::DrawHighlight(CDC* dc, COLORREF colour, BOOL outline) {
  if (const CBlockLibrary* lib = GetBlockLibrary()) lib->DrawHighlight(*this, dc, colour, outline);
}

void CBlockObj::DrawValueBox(CDC* dc, CViewContext* view) {}

// ---- Shared helpers -----------------------------------------------------------

void CBlockObj::GetInputWord(short* out, int pin, const CZaradDoc* doc) const {
  // Apart from a null out, a value is always written: a bad pin or an unresolved link stores 0.
  if (out == nullptr) return;
  *out = InputWordOf(this, pin, BlockLookup{doc, nullptr});
}

void CBlockObj::GetInputWord(short* out, int pin, const CViewContext* view) const {
  if (out == nullptr) return;
  *out = InputWordOf(this, pin, BlockLookup{nullptr, view});
}

int CBlockObj::ToBcd(int value) {
  // Values outside 0..9999 are held to the range (the data blocks limit them first).
  value = std::clamp(value, 0, 9999);
  // Each decimal digit fills one nibble: 1234 becomes 0x1234, which is 4660.
  return (value / 1000) << 12 | (value / 100 % 10) << 8 | (value / 10 % 10) << 4 | (value % 10);
}

int CBlockObj::FromBcd(int bcd) {
  // A nibble above 9 in the four low nibbles gives 0 (0xA000 and -5 among
  // them); a value above 0x9999 otherwise reads as 9999.
  const auto bits = static_cast<uint32_t>(bcd);
  // The nibbles are checked before the clamp, since clamping first would turn 0xA000 into 0x9999
  // and give 9999 instead of 0.
  for (int shift = 0; shift < 16; shift += 4) {
    if (((bits >> shift) & 0xF) > 9) return 0;
  }
  bcd = std::clamp(bcd, 0, 0x9999);
  int result = 0;
  // Reads from the highest nibble down: 0x1234 builds 1, 12, 123, 1234.
  for (int shift = 12; shift >= 0; shift -= 4) result = result * 10 + ((bcd >> shift) & 0xF);
  return result;
}

// Divides before multiplying to keep the intermediate small: 4 and 6 have the divisor 2, so 4 / 2
// * 6 = 12. Only two zeros give a divisor of 0, and one zero operand gives 0.
int CBlockObj::Lcm(int a, int b) {
  const int g = Gcd(a, b);
  if (g == 0) return 0;
  // 64-bit quotient (INT_MIN / -1 cannot trap), product wrapped to 32 bits.
  const LONGLONG q = static_cast<LONGLONG>(a) / g;
  return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<LONGLONG>(b) * q)));
}

// The reverse of TimePresetMs: with time base 2, 5250 ms is 525 units, split into high 5 and low
// 25. A part of a unit is dropped, so 5259 gives the same. Either pointer may be null when that
// part isn't wanted.
void CBlockObj::SplitTimeValue(double ms, int timeBase, int* high, int* low) {
  const TimeUnitRow& u = GetTimeUnit(timeBase);
  const int n = TruncToInt(ms / u.nMsPerUnit);
  if (high) *high = n / u.nRadix;
  if (low) *low = n % u.nRadix;
}
