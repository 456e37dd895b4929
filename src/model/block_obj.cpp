/*
 * Builds the state a block starts with and moves it to and from the archive. A type code is turned
 * into a row of a pin-type table that is built on first use, and the constructor and GetPinTypeRow
 * copy that row into the block's own pins, leaving out most outputs in a ladder document.
 * Serialize writes and reads one fixed sequence of fields, so its two halves must change together.
 * On loading, pin counts, link slots and stored numbers are checked, and a bad value ends the load
 * with an archive exception.
 */
#include "model/block_obj.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "model/block_codes.h"
#include "model/diagram_limits.h"
#include "model/doc_queries.h"
#include "model/zarad_doc.h"
#include "platform/archive.h"
#include "platform/composed_text.h"

// Schema 0 marks the plain block: Serialize looks at the class's schema number when storing and
// ends the record early for 0.
IMPLEMENT_SERIAL(CBlockObj, CObject, 0)

// ---- Pin-type table ---------------------------------------------------------

int GetPinTypeTableRow(int typeCode) {
  const int n = typeCode;
  // A code outside every range below keeps row 0, which is also the row of type 300.
  int row = 0;
  if (n >= 300 && n <= 399) {
    row = n - 300;
  } else if (n >= 400 && n <= 599) {
    row = n - 392;
  } else if (n >= 600 && n <= 699) {
    row = n - 578;
  } else if (n >= 700 && n <= 799) {
    row = n - 666;
  } else if (n >= 800 && n <= 829) {
    row = n - 760;
  } else if (n >= 830 && n <= 859) {
    row = n - 762;
  } else if (n >= 860 && n <= 899) {
    row = n - 765;
  } else if (n >= 900 && n <= 910) {
    row = n - 785;
  } else if (n >= 911 && n <= 999) {
    row = n - 794;
  }
  // No branch yields a negative row, so only the upper end needs a check; callers must test for -1
  // before indexing.
  return row < kPinTypeRows ? row : -1;
}

namespace {

using PinRow = std::array<int, kPinCount>;

// Expands the compact lines into full rows. Each digit of the inputs text is the type of the input
// pin at that position, and the output type goes to the first output pin alone. Type 803 with
// "223" and 1 lands in row 43 as 2, 2, 3 on pins 0 to 2 and 1 on pin kFirstOutputPin.
std::array<PinRow, kPinTypeRows> BuildPinTypeTable() {
  // Ranges are spelled out as code lists to keep the table plain data.
  auto range = [](int first, int last) {
    // Both ends are included: 300 to 305 gives six codes.
    std::vector<int> v;
    for (int c = first; c <= last; ++c) v.push_back(c);
    return v;
  };
  struct Line {
    std::vector<int> codes;
    std::string_view inputs;
    int output;
  };
  std::vector<Line> lines = {
      {range(300, 305), "1111", 1},
      {{306}, "11", 1},
      {{307}, "1", 1},
      {{kTypeDPR, kTypeMPLR, kTypeCPG, kTypeRG, kTypeSLS}, "13", 1},
      {{kTypeDDR, kTypePLR, kTypeRPR, kTypeAPG, kTypeMFS}, "113", 1},
      {{kTypeWT}, "333", 1},
      {{kTypeYT, kTypeAC}, "3", 1},
      {{kTypeSW}, "1113", 2},
      {{600, 601, 602, 603, 604, 611}, "", 1},
      {{605, 607}, "1", 1},
      {{606}, "1", 0},
      {{608}, "", 2},
      {{609, 610}, "2", 2},
      {{700, 701}, "1", 1},
      {{702}, "1", 2},
      {{703, 704}, "1", 0},
      {{705}, "2", 0},
      {{800, 801, 809, 812}, "1113", 1},
      {{802, 824}, "13", 1},
      {{803}, "223", 1},
      {{804, 807}, "23", 1},
      {{805}, "23", 2},
      {{806}, "123", 1},
      {{808, 813, 814, 823}, "113", 1},
      {{810}, "133", 1},
      {{811}, "11", 1},
      {{815, 826}, "13", 2},
      {{816, 817}, "1113", 2},
      {{818, 821, 822}, "1123", 2},
      {{819}, "123", 2},
      {{820}, "23", 2},
      {{825}, "113", 0},
      {{827}, "123", 0},
      {{830}, "1111", 1},
      {{831}, "11", 1},
      {{832, 833, 840, 866}, "2", 2},
      {{834, 835, 836, 837, 838, 839, 841, 842, 843, 862, 863, 864,
        865, 869, 870, 871, 872, 873, 874, 875, 876, 877, 878},
       "23",
       2},
      {{844, 846}, "3", 2},
      {{845}, "223", 2},
      {{847, 856}, "13", 2},
      {{848, 851, 855}, "13", 1},
      {{849, 852}, "113", 1},
      {{850}, "1113", 1},
      {{853}, "12", 2},
      {{854}, "23", 1},
      {{860, 861}, "2", 1},
      {{867, 868}, "22", 2},
      {{879}, "123", 2},
      {{900}, "1", 0},
      {{901}, "", 1},
      {{911}, "13", 0},
  };
  // Value-initialized, so pins that no line mentions, and rows without a line, stay 0.
  std::array<PinRow, kPinTypeRows> table{};
  for (const Line& line : lines) {
    for (int code : line.codes) {
      const int row = GetPinTypeTableRow(code);
      // A code whose row lies past the end of the table is left out instead of being written out
      // of bounds.
      if (row < 0) continue;
      for (size_t i = 0; i < line.inputs.size() && i < kMaxInputPins; ++i)
        table[row][i] = line.inputs[i] - '0';
      table[row][kFirstOutputPin] = line.output;
    }
  }
  return table;
}

// The local static is built at the first call and shared by later ones, so the vectors of the
// builder are paid for once.
const std::array<PinRow, kPinTypeRows>& PinTypeTable() {
  static const std::array<PinRow, kPinTypeRows> table = BuildPinTypeTable();
  return table;
}

// Ladder documents draw no output pins except on contacts and the female connector.
bool KeepsOutputPinInLadder(int type) {
  return type == kTypeMakeContact || type == kTypeBreakContact || type == kTypeAnalogContact ||
         type == kTypeFemaleConnector;
}

// A null document counts as not ladder, so a block made without a document keeps its output pins.
bool IsLadderDocument(const CZaradDoc* doc) {
  return doc != nullptr && doc->m_nKind == kDocLadder;
}

}  // namespace

// Gives the type as the table has it, without the ladder rule that LoadPinTypes applies. A pin or
// row out of range reads as PIN_NONE.
int GetTablePinType(int typeCode, int pin) {
  const int row = GetPinTypeTableRow(typeCode);
  if (row < 0 || pin < 0 || pin >= kPinCount) return PIN_NONE;
  return PinTypeTable()[static_cast<size_t>(row)][static_cast<size_t>(pin)];
}

// ---- Construction -----------------------------------------------------------

// A block read from a file takes its timer starts from the scan driver, which
// sets them when simulation starts.
CBlockObj::CBlockObj() = default;

CBlockObj::CBlockObj(int typeCode, int inputCount, const BlockContext& ctx) {
  // Both stamps begin at the simulated time of the context, not at the clock of the machine.
  m_stStart = m_stIntervalStart = ctx.simTime;
  m_nType = typeCode;
  // Clamped before the loop below uses it as the bound for m_nSource. Links beyond the count keep
  // their member defaults.
  m_nInputs = std::clamp(inputCount, 0, kMaxInputPins);
  for (int i = 0; i < m_nInputs; ++i) m_nSource[i] = LINK_OPEN;
  // Comes last because it reads m_nType and m_nInputs. It also uses m_nOutputs as it stands now:
  // if that count is raised later, the added pins have no type until GetPinTypeRow is called.
  LoadPinTypes(ctx.ladder);
}

BlockContext BlockContext::For(const CZaradDoc* doc, const SYSTEMTIME& simTime) {
  return BlockContext{simTime, doc, IsLadderDocument(doc)};
}

CBlockObj::~CBlockObj() = default;

// Writes types for existing pins only; entries beyond the two counts keep what they held.
void CBlockObj::LoadPinTypes(bool ladder) {
  // The type's row (GetTablePinType of each pin), looked up once.
  const int row = GetPinTypeTableRow(m_nType);
  // Stays null for a type without a row, and each pin loaded then becomes PIN_NONE.
  const PinRow* types = row >= 0 ? &PinTypeTable()[static_cast<size_t>(row)] : nullptr;
  const bool dropOutputs = ladder && !KeepsOutputPinInLadder(m_nType);
  const auto load = [&](int i) {
    m_nPinType[i] = types ? (*types)[static_cast<size_t>(i)] : PIN_NONE;
    // Tests the index, not the loop it came from, so the ladder rule covers the whole output
    // range.
    if (i >= kFirstOutputPin && dropOutputs) m_nPinType[i] = PIN_NONE;
  };
  // The existing pins: inputs 0 .. m_nInputs - 1, then outputs kFirstOutputPin
  // on, m_nOutputs of them (those not among the inputs already).
  const int inputsEnd = std::clamp(m_nInputs, 0, kPinCount);
  for (int i = 0; i < inputsEnd; ++i) load(i);
  // The sum is formed in 64 bits so that a very large m_nOutputs cannot overflow before it is cut
  // to kPinCount. A negative count ends the range before it starts, and no output is loaded.
  const long long outputsEnd =
      std::min<long long>(static_cast<long long>(kFirstOutputPin) + m_nOutputs, kPinCount);
  for (int i = std::max(kFirstOutputPin, inputsEnd); i < outputsEnd; ++i) load(i);
}

// Loads the types again for the current type and counts, taking the ladder rule from the document
// given here rather than from the context of construction.
void CBlockObj::GetPinTypeRow(const CZaradDoc* doc) {
  LoadPinTypes(IsLadderDocument(doc));
}

// ---- The common block record ------------------------------------------------

namespace {

void StorePoint(CArchive& ar, const CPoint& pt) {
  ar << pt.x << pt.y;
}
// Clamped straight after reading, so a position from a damaged file never reaches the block
// unbounded.
void LoadPoint(CArchive& ar, CPoint& pt) {
  ar >> pt.x >> pt.y;
  pt = ClampPoint(pt);
}
// Keeps the low 16 bits only, and LoadWord does not restore a sign: -1 is stored as 65535 and
// comes back as 65535.
void StoreWord(CArchive& ar, int v) {
  ar << static_cast<WORD>(v & 0xFFFF);
}
int LoadWord(CArchive& ar) {
  WORD w = 0;
  ar >> w;
  return w;
}

}  // namespace

void CBlockObj::Serialize(CArchive& ar) {
  CObject::Serialize(ar);
  if (ar.IsStoring()) {
    // Pointers cannot be stored, so each reference is turned into the number of its block, or -1
    // for none. This must run before items 19 and 26 write m_nRefNumber, and it changes the member
    // even though the block is only being saved.
    for (int k = 0; k < kRefCount; ++k) m_nRefNumber[k] = m_pRef[k] ? m_pRef[k]->m_nNumber : -1;
    ar << m_nType;                                                                                     // 1
    StorePoint(ar, m_ptPos);                                                                           // 2
    StorePoint(ar, m_ptDragStart);                                                                     // 3
    ar << m_nWidth << m_nHeight << m_nNumber;                                                          // 4-6
    StoreWord(ar, m_bShowLabel);                                                                       // 7
    // The whole array is written whatever m_nInputs says, so the length of the record does not
    // depend on the pin count.
    for (int v : m_nSource) ar << v;                                                                   // 8
    ar << m_strReserved << m_nOperand << m_strName;                                                    // 9-11
    ar << m_wMemSize;                                                                                  // 12
    ar << m_strLabel;                                                                                  // 13
    StoreWord(ar, m_nContactState);                                                                    // 14
    ar << m_nInputs << m_nOutputs << m_nReserved1 << m_nReserved2;                                     // 15
    ar << m_nParam3 << m_nParam1 << m_nParam2 << m_nParam9 << m_nParam10 << m_nParam11 << m_nParam12;  // 16
    ar << m_bUseRef[0];                                                                                // 17
    // m_nParam13 and m_nParam24 are absent from this run; they belong to the full record, items 24
    // and 26.
    ar << m_nParam14 << m_nParam15 << m_nParam16 << m_nParam17 << m_nParam18 << m_nParam19 << m_nParam20
       << m_nParam21 << m_nParam22 << m_nParam23 << m_nParam25 << m_nParam26 << m_nParam27;  // 18
    ar << m_nRefNumber[0] << m_bUseRef[1] << m_nRefNumber[1];                                // 19
    ar << m_nLinkSlots;                                                                      // 20
    ar << m_bAutoRange << m_nSimValue << m_nMinValue << m_nMaxValue;                         // 21
    for (int v : m_bInvert) ar << v;                                                         // 22
    for (int v : m_nPinType) ar << v;                                                        // 23
    // The plain block (schema 0) writes the short record so that it reads back;
    // every class of schema 1 writes the full one.
    if (GetRuntimeClass()->GetSchemaNumber() == 0) return;
    // From here on the fields exist only in the full record. A new field placed before this point
    // would shift the short record as well.
    ar << m_nParam13 << m_nParam4 << m_nParam7 << m_nParam6 << m_nParam5;  // 24
    ar << m_strMask;                                                       // 25
    ar << m_nParam8 << m_bUseRef[2] << m_nRefNumber[2] << m_bUseRef[3] << m_nRefNumber[3]
       << m_nParam24;  // 26
    ar << m_dParam;    // 27
    return;
  }

  ar >> m_nType;
  LoadPoint(ar, m_ptPos);
  LoadPoint(ar, m_ptDragStart);
  ar >> m_nWidth >> m_nHeight >> m_nNumber;
  // Width and height are bounded like the position, since both are added to it to find the far
  // edges.
  m_nWidth = ClampCoordinate(m_nWidth);
  m_nHeight = ClampCoordinate(m_nHeight);
  m_bShowLabel = LoadWord(ar);
  for (int& v : m_nSource) ar >> v;
  // A damaged string puts the rest of the record out of step: the refusal names it.
  const auto loadString = [&ar, this](CString& s, const char16_t* what) {
    // Taken before the read, so that the message gives the offset where the string starts and not
    // where reading failed.
    const size_t at = ar.GetPosition();
    try {
      ar >> s;
    } catch (const CArchiveException& e) {
      // Keeps the original cause and replaces only the text with one that names the block and the
      // field.
      ar.ThrowException(e.m_cause,
                        DamageInRecord(ar, TableText(u"%s at offset %d is damaged", TableText(what), at)));
    }
  };
  loadString(m_strReserved, u"its reserved text");
  ar >> m_nOperand;
  loadString(m_strName, u"its name");
  m_wMemSize = static_cast<WORD>(LoadWord(ar));
  loadString(m_strLabel, u"its label");
  m_nContactState = LoadWord(ar);
  ar >> m_nInputs >> m_nOutputs >> m_nReserved1 >> m_nReserved2;
  ar >> m_nParam3 >> m_nParam1 >> m_nParam2 >> m_nParam9 >> m_nParam10 >> m_nParam11 >> m_nParam12;
  ar >> m_bUseRef[0];
  ar >> m_nParam14 >> m_nParam15 >> m_nParam16 >> m_nParam17 >> m_nParam18 >> m_nParam19 >> m_nParam20 >>
      m_nParam21 >> m_nParam22 >> m_nParam23 >> m_nParam25 >> m_nParam26 >> m_nParam27;
  // Only the numbers are read; m_pRef is not set here, so the pointers still have to be looked up
  // after loading.
  ar >> m_nRefNumber[0] >> m_bUseRef[1] >> m_nRefNumber[1];
  ar >> m_nLinkSlots;
  ar >> m_bAutoRange >> m_nSimValue >> m_nMinValue >> m_nMaxValue;
  // Pin counts and link slots index the pin arrays everywhere: a damaged record
  // is refused rather than let through.
  if (m_nInputs < 0 || m_nInputs > kMaxInputPins || m_nOutputs < 0 ||
      m_nOutputs > kPinCount - kFirstOutputPin || m_nLinkSlots < 0 || m_nLinkSlots >= kPinCount) {
    // A count equal to its maximum passes, while m_nLinkSlots must stay below kPinCount.
    ar.ThrowException(CArchiveException::genericException,
                      TableText(u"block record with pin counts out of range"));
  }
  // Numbers name blocks and operands, and take part in arithmetic everywhere (labels,
  // operand offsets): one far outside every number range is a damaged record.
  const auto numberOutOfRange = [](int n) { return n < -kMaxStoredNumber || n > kMaxStoredNumber; };
  if (numberOutOfRange(m_nNumber) || numberOutOfRange(m_nOperand) ||
      std::any_of(std::begin(m_nSource), std::end(m_nSource), numberOutOfRange) ||
      numberOutOfRange(m_nRefNumber[0]) || numberOutOfRange(m_nRefNumber[1])) {
    ar.ThrowException(CArchiveException::genericException,
                      TableText(u"block record with a number out of range"));
  }

  // The schema stored with the object decides how much is read, not the schema of the running
  // class. A schema 1 class can therefore still read a short record.
  const UINT schema = ar.GetObjectSchema();
  if (schema > 1)
    ar.ThrowException(CArchiveException::badSchema,
                      AsIs(CString::FromUtf8(GetRuntimeClass()->m_lpszClassName)));
  // Set before the early return below, so it is known for short and full records alike.
  m_nLoadedSchema = static_cast<int>(schema);
  // These two arrays end the part that both schemas share. Pin types come from the file as stored
  // and are not looked up in the table again.
  for (int& v : m_bInvert) ar >> v;
  for (int& v : m_nPinType) ar >> v;
  // After a short record the remaining members keep the values they had before loading.
  if (schema == 0) return;
  ar >> m_nParam13 >> m_nParam4 >> m_nParam7 >> m_nParam6 >> m_nParam5;
  loadString(m_strMask, u"its mask");
  ar >> m_nParam8 >> m_bUseRef[2] >> m_nRefNumber[2] >> m_bUseRef[3] >> m_nRefNumber[3] >> m_nParam24;
  // References 2 and 3 exist only in the full record, so the check above could not cover them.
  if (numberOutOfRange(m_nRefNumber[2]) || numberOutOfRange(m_nRefNumber[3]))
    ar.ThrowException(CArchiveException::genericException,
                      TableText(u"block record with a number out of range"));
  ar >> m_dParam;
}

// Called while the block is half read: type, position, size and number are in place before the
// first string can fail, but later fields may still hold their old values. The downcast gives null
// when the archive's document is not a CZaradDoc.
CComposedText CBlockObj::DamageInRecord(const CArchive& ar, const CComposedText& detail) const {
  return TableText(u"block %s: %s", BlockNameForMessages(DYNAMIC_DOWNCAST(CZaradDoc, ar.m_pDocument), *this),
                   detail);
}

// ---- Virtual operations -----------------------------------------------------
// The evaluation protocol (Simulate, SimulateAndDraw, ReadInputs, SetInput,
// CombineInputs, the timing operations, WalkConnections, CopyTo,
// FormatTimeText, GetValue, PropagateToContacts) is in block_eval.cpp; the
// drawing operations (Draw, DrawSelected, DrawStateText, DrawValueBox,
// DrawHighlight) are in blocks/block_draw.cpp.
