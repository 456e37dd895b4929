/*
 * Sets up, stores and simulates the Modbus, WiFi, UDC and CRC blocks. For the Modbus blocks the
 * function code and data address are what the device runs, while command, area, index and the
 * manual texts are the page's view of them; the mapping functions lead from the first set to the
 * second. FitToDevice reports where the two disagree and then lets SetShownFromRecord bring the
 * view into line. The CRC block's scan gathers analog flag words from the document, runs them
 * through CalcModbusCrc and leaves the result in m_dValue for its value box.
 */
#include "blocks/comm_blocks.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

#include "blocks/block_slots.h"
#include "blocks/block_values.h"
#include "blocks/device_fit.h"
#include "blocks/operand_blocks.h"
#include "blocks/page_fields.h"
#include "blocks/value_box.h"
#include "model/block_eval.h"
#include "model/block_registry.h"
#include "model/view_context.h"
#include "model/zarad_doc.h"
#include "platform/archive.h"

namespace {

// The sending WiFi blocks (digital and analog): three inputs, no output.
void PresetWifiSend(CBlockObj& b) {
  b.m_nOutputs = 0;
  PresetImage(b, 12, 7, {kKeepLink, kKeepLink, LINK_PARAM, 98, 99, 100, LINK_EMPTY});
}

}  // namespace

IMPLEMENT_SERIAL(CBlockMR, CBlockObj, VERSIONABLE_SCHEMA | 1)

CBlockMR::CBlockMR() {
  // The archive creates a block through this constructor before reading its record, so the
  // capabilities are set here as well as in the constructor for new blocks.
  m_byCaps = kCaps;
}

CBlockMR::CBlockMR(int typeCode, const BlockContext& ctx) : CBlockObj(typeCode, 3, ctx) {
  PresetImage(*this, 18, 8, {kKeepLink, kKeepLink, LINK_PARAM, 82, 83, 84, 85, 86, 57, LINK_EMPTY});
  m_nParam11 = 0;  // polling cycle: successive
  // What the page fills in for its first command: the function code of the first coil
  // command (read coils, or write a coil) and the first of its area, M0.
  m_byFunction = static_cast<BYTE>(FunctionOfCommand(0, typeCode == kTypeMW));
  // With either coil function DataPlaceOf turns this address into area 0, index 0.
  m_wDataAddress = kFirstFlagCoil;
  m_byCaps = kCaps;
}

// Reads and writes share the places 0 to 3, so the result alone does not tell the direction: 3 and
// 15 both give 2. Callers take the direction from the block's class; a code outside the lists
// gives -1.
int CBlockMR::CommandOfFunction(int function) {
  switch (function) {
    case 1:
    case 5:
      return 0;
    case 2:
    case 6:
      return 1;
    case 3:
    case 15:
      return 2;
    case 4:
    case 16:
      return 3;
    default:
      return -1;
  }
}

// Undoes CommandOfFunction once the direction is known: command 2 is function 3 for a read and 15
// for a write. Both lists must keep the order of that switch and of the names in CommandName.
int CBlockMR::FunctionOfCommand(int command, bool write) {
  static constexpr int kRead[] = {1, 2, 3, 4};
  static constexpr int kWrite[] = {5, 6, 15, 16};
  return command >= 0 && command <= 3 ? (write ? kWrite : kRead)[command] : -1;
}

CString CBlockMR::CommandName(int command, bool write) {
  static const char16_t* const kRead[] = {u"01 Read Coils(0x)", u"02 Read Discrete Input(1x)",
                                          u"03 Read Holding Registers(4x)", u"04 Read Input Registers(3x)"};
  static const char16_t* const kWrite[] = {u"05 Write Single Coil", u"06 Write Single Register",
                                           u"15 Write Multiple Coils", u"16 Write Multiple Registers"};
  return command >= 0 && command <= 3 ? CString((write ? kWrite : kRead)[command]) : CString();
}

namespace {

// Whether a Modbus function code reads or writes coils (bits) rather than registers.
bool IsCoilFunction(int function) {
  return function == 1 || function == 2 || function == 5 || function == 15;
}

}  // namespace

// Splits a data address into the page's area and the index within it. The starts are tested from
// high to low, so the first one not above the address wins, and the same address can mean
// different places: 600 is index 216 of area 0 for a coil function but index 4 of area 0 for a
// register function.
CBlockMR::DataPlace CBlockMR::DataPlaceOf(int function, WORD address) {
  const int n = address;
  // The coil commands address the coils: I from 0, Q from 256, M from 384 on.
  const bool coils = IsCoilFunction(function);
  if (CommandOfFunction(function) < 0) return {};
  // This address names no area but does carry an index, so SetShownFromRecord keeps the area and
  // takes 0xFFFF as the index.
  if (n == 0xFFFF) return {-1, 0xFFFF};
  const auto at = [n](int area, int first) { return DataPlace{area, n - first}; };
  // Must come before the register starts below: the coil flags run on past 500, 564 and 596, and a
  // high flag would otherwise be taken for a register.
  if (coils && n >= kFirstFlagCoil) return at(0, kFirstFlagCoil);
  if (n >= 596) return at(0, 596);
  if (n >= 564) return at(1, 564);
  if (n >= 500) return at(2, 500);
  if (n >= kFirstFlagCoil) return at(0, kFirstFlagCoil);
  if (n >= 256) return at(1, 256);
  return at(2, 0);
}

CString CBlockMR::DataAreaName(int function, int area) {
  static const char16_t* const kCoils[] = {u"M", u"Q", u"I"};
  static const char16_t* const kRegisters[] = {u"AM", u"AQ", u"AI"};
  const bool coils = IsCoilFunction(function);
  // An area outside the tables is shown as its number, so a message can still name what the file
  // held.
  if (area < 0 || area > 2) return FormatString(u"%d", area);
  return CString((coils ? kCoils : kRegisters)[area]);
}

CString CBlockMR::DataWordText(WORD word) {
  return FormatString(u"%X", static_cast<unsigned>(word));
}

// Compares the value and not the spelling. Text that does not parse names no word, whatever the
// word is.
bool CBlockMR::NamesWord(const CString& text, WORD word) {
  int named = -1;
  return ParseHex(text, 4, &named) && named == word;
}

// Only a write can show manual words; a read with m_byDataMode at 1 still shows an area and an
// index.
bool CBlockMR::ShowsManualWords() const {
  return IsKind<CBlockMW>(this) && m_byDataMode == 1;
}

// The function code decides as long as it is a known one: function 15 shows command 2 whatever
// m_byCommand holds. Otherwise m_byCommand is used, and 0 when that is above 3 too.
int CBlockMR::ShownCommand() const {
  if (const int command = CommandOfFunction(m_byFunction); command >= 0) return command;
  return m_byCommand <= 3 ? m_byCommand : 0;
}

// Gives a place the page can list without changing the fields: an area it does not offer becomes
// 0, and the index is cut to the largest of the resulting area.
CBlockMR::DataPlace CBlockMR::ShownDataPlace() const {
  const bool write = IsKind<CBlockMW>(this);
  const int command = ShownCommand();
  // The coil commands: a read's 01 and 02, a write's 05 and 15.
  const bool coils = write ? command == 0 || command == 2 : command == 0 || command == 1;
  // The first row is for registers, the second for coils, with the areas as columns. The limits of
  // areas 1 and 2 follow the spans in DataPlaceOf: registers 564 to 595 make 32 places, so index
  // 40 of area 1 is shown as 31, while for coils it stays 40.
  static constexpr int kLargest[2][3] = {{511, 31, 63}, {511, 127, 255}};
  // A read lists the inputs' area only where it holds it.
  const int areas = write || m_nDataType == 2 ? 3 : 2;
  const int area = m_nDataType >= 0 && m_nDataType < areas ? m_nDataType : 0;
  return {area, std::min<int>(m_wDataIndex, kLargest[coils ? 1 : 0][area])};
}

void CBlockMR::SetShownFromRecord() {
  // The command the page and the parameter text show is the function's place in its list.
  if (const int command = CommandOfFunction(m_byFunction); command >= 0)
    m_byCommand = static_cast<BYTE>(command);
  // In Manual the words are free values and not an area and index, so only the texts are matched
  // to them, and a text is rewritten only when it names another word.
  if (ShowsManualWords()) {
    if (!NamesWord(m_strDataLow, m_wDataAddress)) m_strDataLow = DataWordText(m_wDataAddress);
    if (!NamesWord(m_strDataHigh, m_wDataHigh)) m_strDataHigh = DataWordText(m_wDataHigh);
    return;
  }
  const DataPlace place = DataPlaceOf(m_byFunction, m_wDataAddress);
  // A negative area or index means the address gave none, and the field keeps what it had.
  if (place.area >= 0) m_nDataType = place.area;
  if (place.index >= 0) m_wDataIndex = static_cast<WORD>(place.index);
}

// Adds one message to said for each disagreement between the record and the page's fields, so the
// caller must supply the list. An unknown function code gives no message about the command, as
// there is no command to compare with.
void CBlockMR::FitToDevice(bool, std::vector<CComposedText>* said) {
  const bool write = IsKind<CBlockMW>(this);
  const int command = CommandOfFunction(m_byFunction);
  if (command >= 0 && command != m_byCommand)
    said->push_back(
        TableText(u"%s: the device runs its function code %d, the command %ls; the file named the "
                  u"command %ls.",
                  FitBlockName(*this), static_cast<int>(m_byFunction), AsIs(CommandName(command, write)),
                  AsIs(m_byCommand <= 3 ? CommandName(m_byCommand, write)
                                        : FormatString(u"%d", static_cast<int>(m_byCommand)))));
  // A write of a mode neither Auto nor Manual shows neither, and PC->Device names it: its
  // data fields are left as the file has them.
  if (write && m_byDataMode > 1) {
    if (command >= 0) m_byCommand = static_cast<BYTE>(command);
    return;
  }
  if (ShowsManualWords()) {
    // The words typed in Manual: the record carries the words, the page shows their texts. A
    // text that names its word however spelt ("ff" for FF) is the file's own, kept as it is.
    for (const auto& [word, carried, file] :
         {std::tuple{1, m_wDataAddress, m_strDataLow}, std::tuple{2, m_wDataHigh, m_strDataHigh}})
      if (!NamesWord(file, carried))
        said->push_back(TableText(u"%s: the device runs %s %ls; the file named %ls.", FitBlockName(*this),
                                  ModbusManualFieldName(word), AsIs(DataWordText(carried)), AsIs(file)));
  } else {
    // The data address the record carries names an area and an index of the page.
    const DataPlace place = DataPlaceOf(m_byFunction, m_wDataAddress);
    // A part the address does not give falls back to the file's own, so it cannot count as a
    // difference. Function 3 with address 570 gives area 1, index 6; if the file held area 0,
    // index 2, the message sets AQ6 against AM2.
    const int area = place.area >= 0 ? place.area : m_nDataType;
    const int index = place.index >= 0 ? place.index : m_wDataIndex;
    if (area != m_nDataType || index != m_wDataIndex) {
      const auto named = [this](int a, int i) {
        return AsIs(DataAreaName(m_byFunction, a) + FormatString(u"%d", i));
      };
      said->push_back(TableText(u"%s: the device runs its data address %d, %s %ls; the file named %ls.",
                                FitBlockName(*this), static_cast<int>(m_wDataAddress),
                                ModbusDataAddressFieldName(), named(area, index),
                                named(m_nDataType, m_wDataIndex)));
    }
  }
  // Has to come last: it overwrites the very fields that the messages above quote as the file's.
  SetShownFromRecord();
}

IMPLEMENT_SERIAL(CBlockMW, CBlockMR, VERSIONABLE_SCHEMA | 1)

CBlockMW::CBlockMW() = default;

// The base constructor picks the write function from typeCode, because while it runs the object is
// still only a CBlockMR and a class test would not find a CBlockMW.
CBlockMW::CBlockMW(int typeCode, const BlockContext& ctx) : CBlockMR(typeCode, ctx) {}

IMPLEMENT_SERIAL(CBlockWIFI, CBlockObj, VERSIONABLE_SCHEMA | 1)

CBlockWIFI::CBlockWIFI() = default;

CBlockWIFI::CBlockWIFI(int typeCode, int inputCount, const BlockContext& ctx)
    : CBlockObj(typeCode, inputCount, ctx) {}

IMPLEMENT_SERIAL(CBlockUDC, CBlockObj, VERSIONABLE_SCHEMA | 1)

CBlockUDC::CBlockUDC() {
  // Records older than schema 1 do not carry these: they keep the new block's values.
  m_nParam5 = 0;  // no start character sent
  m_nParam6 = 0;
  m_nParam7 = 0;
  m_byCaps = kCaps;
}

CBlockUDC::CBlockUDC(int typeCode, const BlockContext& ctx) : CBlockObj(typeCode, 2, ctx) {
  PresetImage(*this, 24, 15, {kKeepLink, LINK_PARAM, 57, 82, 83, 84, 85, 58, 86, 59, 64, 60, 61, 62, 63});
  m_nParam16 = 0;  // COM0
  m_nParam18 = 0;
  m_nParam5 = 0;
  m_nParam6 = 0;
  m_nParam7 = 0;
  m_nParam11 = 1;  // cycle
  m_nParam21 = 1;  // received words
  m_nParam22 = 1;  // transmitted words
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockCRC16, CBlockObj, VERSIONABLE_SCHEMA | 1)

CBlockCRC16::CBlockCRC16() {
  m_byCaps = kCaps;
}

CBlockCRC16::CBlockCRC16(int typeCode, const BlockContext& ctx) : CBlockObj(typeCode, 2, ctx) {
  PresetImage(*this, 12, 5, {kKeepLink, LINK_PARAM, 85, 83, LINK_EMPTY});
  m_nParam15 = 1;  // number of words
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockWIFIIn, CBlockWIFI, VERSIONABLE_SCHEMA | 1)

CBlockWIFIIn::CBlockWIFIIn() {
  m_byCaps = kCaps;
}

CBlockWIFIIn::CBlockWIFIIn(int typeCode, const BlockContext& ctx) : CBlockWIFI(typeCode, 2, ctx) {
  PresetImage(*this, 12, 8, {kKeepLink, LINK_PARAM, 98, 99, 100, 101, 58, LINK_EMPTY});
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockWIFIOut, CBlockWIFI, VERSIONABLE_SCHEMA | 1)

CBlockWIFIOut::CBlockWIFIOut() {
  m_byCaps = kCaps;
}

CBlockWIFIOut::CBlockWIFIOut(int typeCode, const BlockContext& ctx) : CBlockWIFI(typeCode, 3, ctx) {
  PresetWifiSend(*this);
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockWIFIAI, CBlockWIFI, VERSIONABLE_SCHEMA | 1)

CBlockWIFIAI::CBlockWIFIAI() {
  m_byCaps = kCaps;
}

CBlockWIFIAI::CBlockWIFIAI(int typeCode, const BlockContext& ctx) : CBlockWIFI(typeCode, 2, ctx) {
  PresetImage(*this, 12, 7, {kKeepLink, LINK_PARAM, 98, 99, 100, LINK_EMPTY, LINK_EMPTY});
  m_byCaps = kCaps;
}

IMPLEMENT_SERIAL(CBlockWIFIAOut, CBlockWIFI, VERSIONABLE_SCHEMA | 1)

CBlockWIFIAOut::CBlockWIFIAOut() {
  m_byCaps = kCaps;
}

CBlockWIFIAOut::CBlockWIFIAOut(int typeCode, const BlockContext& ctx) : CBlockWIFI(typeCode, 3, ctx) {
  PresetWifiSend(*this);
  m_byCaps = kCaps;
}

// ---- CRC, records and scan -------------------------------------------------------

namespace {

// The CRC remainder of every byte value, worked out at compile time, so that CalcModbusCrc takes
// one lookup per byte and not eight bit steps.
struct CrcTable {
  WORD entries[256];
  constexpr CrcTable() : entries() {
    for (int i = 0; i < 256; ++i) {
      WORD crc = static_cast<WORD>(i);
      // The lowest bit goes first, which is why the polynomial is in its reversed form 0xA001.
      // Entry 128 is shifted down to 1 in seven steps, and the eighth makes it 0xA001.
      for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<WORD>((crc >> 1) ^ 0xA001) : crc >> 1;
      entries[i] = crc;
    }
  }
};
constexpr CrcTable kCrcTable;

}  // namespace

WORD CalcModbusCrc(const BYTE* data, size_t length) {
  WORD crc = 0xFFFF;
  for (size_t i = 0; i < length; ++i)
    crc = static_cast<WORD>((crc >> 8) ^ kCrcTable.entries[(crc ^ data[i]) & 0xFF]);
  // The bytes are swapped so that the high byte of the result is the one Modbus sends first. A
  // single zero byte gives 0x40BF before the swap and 0xBF40 after it; no data at all gives
  // 0xFFFF.
  return static_cast<WORD>((crc << 8) | (crc >> 8));
}

// The fields carry no tags in the archive, so the loading list must match the storing list in
// order and type, after the base class's part.
void CBlockMR::Serialize(CArchive& ar) {
  CBlockObj::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_bySlaveAddress << m_byCommand << m_byFunction << m_wRegister << m_wCount << m_wDataAddress
       << m_wDataHigh << m_nPort << m_byDataMode << m_nDataType << m_wDataIndex << m_strDataLow
       << m_strDataHigh;
  } else {
    ar >> m_bySlaveAddress >> m_byCommand >> m_byFunction >> m_wRegister >> m_wCount >> m_wDataAddress >>
        m_wDataHigh >> m_nPort >> m_byDataMode >> m_nDataType >> m_wDataIndex >> m_strDataLow >>
        m_strDataHigh;
  }
}

BOOL CBlockMR::Simulate(CViewContext* view) {
  ReadInputs(view);
  const int old = m_nValue[kFirstOutputPin];
  // No Modbus traffic is simulated: the output follows the first input, and a 1 on the second
  // input holds it at 0.
  m_nValue[kFirstOutputPin] = m_nValue[1] == 1 ? 0 : m_nValue[0];
  // Contacts are updated only when the output changed. IsLadderView has already made sure that the
  // view and its document exist.
  if (m_nValue[kFirstOutputPin] != old && IsLadderView(view)) PropagateToContacts(view->GetDocument());
  return TRUE;
}

void CBlockMR::CopyTo(CBlockObj* target, BOOL withGeometry, const CZaradDoc* doc) {
  if (target == nullptr) return;
  CBlockObj::CopyTo(target, withGeometry, doc);
  CBlockMR* mr = DYNAMIC_DOWNCAST(CBlockMR, target);
  // A target of another class keeps just the common part copied above; a CBlockMW passes, being a
  // CBlockMR as well.
  if (mr == nullptr) return;
  mr->m_bySlaveAddress = m_bySlaveAddress;
  mr->m_byCommand = m_byCommand;
  mr->m_byFunction = m_byFunction;
  mr->m_byDataMode = m_byDataMode;
  mr->m_nPort = m_nPort;
  mr->m_wRegister = m_wRegister;
  mr->m_wCount = m_wCount;
  mr->m_wDataAddress = m_wDataAddress;
  mr->m_wDataHigh = m_wDataHigh;
  mr->m_wDataIndex = m_wDataIndex;
  mr->m_nDataType = m_nDataType;
  mr->m_strDataLow = m_strDataLow;
  mr->m_strDataHigh = m_strDataHigh;
}

// Stores the fields the WiFi classes share. The order of reading must stay that of writing.
void CBlockWIFI::Serialize(CArchive& ar) {
  CBlockObj::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_nWifiSource << m_nWifiId << m_nWifiBlockType << m_nWifiBlockNumber;
  } else {
    ar >> m_nWifiSource >> m_nWifiId >> m_nWifiBlockType >> m_nWifiBlockNumber;
  }
}

BOOL CBlockCRC16::Simulate(CViewContext* view) {
  ReadInputs(view);
  WORD value = 0;
  // With the first input off the result is 0. With it on, an empty range still gives 0xFFFF, the
  // CRC of no data.
  if (m_nValue[0] != 0) {
    // The range is cut to the analog flags that exist; a negative address or
    // count (only a damaged file holds one) leaves it empty.
    int address = m_nParam14;
    int count = m_nParam15;
    if (address < 0 || address >= kAnalogFlagOperandCount || count < 0) {
      address = count = 0;
    } else {
      // With two flags left from the address on, a count of 5 becomes 2.
      count = std::min(count, kAnalogFlagOperandCount - address);
    }
    // Starts as zeros, so without a document the CRC is taken over zero words.
    std::vector<BYTE> bytes(2 * static_cast<size_t>(count), 0);
    const int first = kFirstAnalogFlagOperand + address;
    // For a count of 0 this is first - 1, a range that matches no block.
    const int last = first + count - 1;
    size_t used = 0;
    const CZaradDoc* doc = view ? view->GetDocument() : nullptr;
    if (doc != nullptr) {
      for (const CBlockObj* b : doc->m_blocks) {
        // Bytes are written in pairs into a buffer of even size, so this test meets the end
        // exactly, and several blocks with the same number cannot write past it.
        if (used == bytes.size()) break;
        if (b->IsKindOf(RUNTIME_CLASS(CBlockAnalogFlag)) && b->m_nNumber >= first && b->m_nNumber <= last) {
          // The low byte goes first: 0x1234 is added as 0x34, 0x12.
          bytes[used++] = static_cast<BYTE>(b->m_nWordValue & 0xFF);
          bytes[used++] = static_cast<BYTE>((b->m_nWordValue >> 8) & 0xFF);
        }
      }
    }
    value = CalcModbusCrc(bytes.data(), bytes.size());
  }
  // The CRC goes in unsigned and without ClampResult, which would cut 0xBF40 (48960) to 32767.
  AssignValue(*this, value);
  return TRUE;
}

// DrawValueLook paints the body and then calls back into DrawValueBox below for the text.
void CBlockCRC16::DrawSimulated(CViewContext* view, CDC* dc) {
  DrawValueLook(*this, view, dc);
}

void CBlockCRC16::DrawValueBox(CDC* dc, CViewContext* view) {
  if (!ValueBoxMayShow(dc, *this, 1)) return;
  CString text;
  // Always four hex digits, so 255 shows as 0x00FF.
  text.Format("0x%04X", static_cast<unsigned>(TruncToInt(m_dValue) & 0xFFFF));
  // One and a half block widths; multiplying before halving loses at most the half, so 25 gives
  // 37.
  PaintValueBox(dc, *this, 3 * m_nWidth / 2, text);
}
