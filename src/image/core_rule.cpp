#include "image/core_rule.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <typeinfo>

#include "blocks/comm_blocks.h"
#include "blocks/data_log_block.h"
#include "blocks/operand_blocks.h"
#include "blocks/relay_blocks.h"
#include "blocks/time_blocks.h"
#include "image/block_fit.h"
#include "image/msgtext_layout.h"
#include "image/record_fields.h"
#include "model/block_codes.h"
#include "model/block_registry.h"
#include "model/connect_line_obj.h"
#include "model/connector_pair_index.h"
#include "model/zarad_doc.h"
#include "msgtext/msgtext_block.h"
#include "platform/flat_map.h"
#include "platform/ms_clock.h"

namespace {

// A page before its block's texts: the attribute rows (8 of them, two character sets of
// four lines) free but for byte 28 of each, which starts at 0; the texts of both sets blank.
void InitPage(BYTE* page) {
  using namespace msgtext_layout;
  std::memset(page, 0xFF, kTextPageSize);
  for (int row = 0; row < 8; ++row) page[row * kAttrRow + 28] = 0;
  for (int i = kTextStart; i < kTextStart + 2 * kSetTextBytes; i += 2) {
    page[i] = 0x20;
    page[i + 1] = 0x00;
  }
}

}  // namespace

void WriteDownloadStamp(std::span<BYTE> id, const SYSTEMTIME& at) {
  CString stamp;
  stamp.Format("DL%04d%02d%02d%02d%02d%02d", at.wYear, at.wMonth, at.wDay, at.wHour, at.wMinute, at.wSecond);
  CAreaWriter w(id.data(), id.size());
  for (int k = 0; k + 1 < stamp.GetLength() && k < 16; k += 2)
    w.Word(((stamp[k] & 0xFF) << 8) | (stamp[k + 1] & 0xFF));
}

CZaradCoreRule::CZaradCoreRule(CZaradDoc* doc) : m_pDoc(doc) {
  m_bNewer = doc != nullptr && IsNewerImageSeries(doc->m_wModelCode);
}

bool CZaradCoreRule::AllocateBuffers(int mode, int textPages) {
  textPages = std::clamp(textPages, 0, kMaxTextPages);
  m_bIndexBuilt = false;
  m_pairSources.clear();
  m_bPlacesBuilt = false;
  m_bDataLogKnown = false;
  m_linkNotCarried = LinkNotCarried{};
  m_readBack.clear();
  m_bPastItsLength = false;
  m_nNamedIndex = 0;
  m_nRecordOffset = 0;
  m_bFirstRecord = true;
  m_nPageCount = 0;
  m_pages.clear();
  m_pagesVerify.clear();
  switch (mode) {
    case kImageModeDownload:
    case kImageModeUpload: {
      m_nMessageIndex = 0;
      if (mode == kImageModeDownload)
        m_nProgramSize = ProgramAreaSize(m_pDoc ? m_pDoc->GetProgramMemorySize() : 0);
      m_nProgramSize = std::clamp(m_nProgramSize, 0, kProgramAreaMax);
      m_table.assign(kTableImageSize, 0xFF);
      m_program.assign(static_cast<size_t>(m_nProgramSize), 0xFF);
      m_tableVerify.assign(kTableImageSize, 0xFF);
      m_programVerify.assign(static_cast<size_t>(m_nProgramSize), 0xFF);
      InitImageFill(mode, m_table, kImageBufferTable, 0xFF);
      InitImageFill(mode, m_program, kImageBufferProgram, 0xFF);
      InitImageFill(mode, m_tableVerify, kImageBufferTable, 0xFF);
      InitImageFill(mode, m_programVerify, kImageBufferProgram, 0xFF);
      if (textPages > 0) {
        m_nPageCount = textPages;
        m_pages.assign(static_cast<size_t>(textPages) * kTextPageSize, 0xFF);
        m_pagesVerify.assign(m_pages.size(), 0xFF);
        if (mode == kImageModeDownload) {
          for (int p = 0; p < textPages; ++p)
            InitPage(m_pages.data() + static_cast<size_t>(p) * kTextPageSize);
        }
      }
      return true;
    }
    case kImageModeClear:
      m_table.clear();
      m_program.clear();
      m_programVerify.clear();
      m_tableVerify.assign(kClearBufferSize, 0xFF);
      InitImageFill(mode, m_tableVerify, kImageBufferTable, 0xFF);
      return true;
    default:
      return false;
  }
}

void CZaradCoreRule::InitImageFill(int mode, std::vector<BYTE>& buffer, int bufferIndex, BYTE fill) {
  if (mode != kImageModeDownload && mode != kImageModeUpload && mode != kImageModeClear) return;
  std::fill(buffer.begin(), buffer.end(), fill);
  if (mode != kImageModeDownload || bufferIndex != kImageBufferTable) return;
  // The object's own table image, whatever buffer was passed.
  std::span<BYTE> lc = FindImageArea(u"LC");
  std::fill(lc.begin(), lc.end(), 0);
  std::span<BYTE> c = FindImageArea(u"C");
  std::fill(c.begin(), c.end(), 0);
  for (size_t i = 0; i < c.size(); i += msgtext_layout::kRecord) c[i] = 0xFF;
  std::span<BYTE> pw = FindImageArea(u"PW");
  std::fill(pw.begin(), pw.end(), 0);
}

std::span<BYTE> CZaradCoreRule::FindImageArea(std::u16string_view name) {
  const ImageAreaRow* row = FindImageAreaRow(name);
  if (row == nullptr) return {};
  std::vector<BYTE>& buffer = row->nBuffer == kImageBufferTable ? m_table : m_program;
  const size_t offset = static_cast<size_t>(row->nOffset);
  if (offset >= buffer.size()) return {};
  const size_t size = std::min(static_cast<size_t>(row->nSize), buffer.size() - offset);
  return {buffer.data() + offset, size};
}

// ---- Sources ---------------------------------------------------------------------

CBlockObj* CZaradCoreRule::ResolveSource(int link) const {
  if (m_pDoc == nullptr || link == LINK_OPEN) return nullptr;
  const int id = FindBlockId(link);
  if (id < 0) return nullptr;
  CBlockObj* source = m_numbered[static_cast<size_t>(id)];
  if (!IsConnectorType(source->m_nType)) return source;
  // A pair stands for the wire it replaces, through further pairs as the diagram runs
  // them; a chain that reaches no block (a missing partner or wire, pairs that feed only
  // each other) gives no source. Each half's is worked out once.
  if (m_pairSources.size() != m_numbered.size()) m_pairSources.assign(m_numbered.size(), {false, nullptr});
  auto& [known, through] = m_pairSources[static_cast<size_t>(id)];
  if (!known) {
    through = ReadThroughPairs(*m_pDoc, source);
    if (through != nullptr && IsConnectorType(through->m_nType)) through = nullptr;
    known = true;
  }
  return through;
}

CBlockObj* CZaradCoreRule::FindBlock(int number) const {
  const int id = FindBlockId(number);
  return id >= 0 ? m_numbered[static_cast<size_t>(id)] : nullptr;
}

int CZaradCoreRule::FindBlockId(int number) const {
  if (m_pDoc == nullptr) return -1;
  if (!m_bIndexBuilt) {
    // The first block of each number, in the order the document finds them.
    const size_t count = static_cast<size_t>(m_pDoc->m_blocks.GetCount() + m_pDoc->m_powerBus.GetCount());
    m_numberIds.ClearFor(count);
    m_numbered.clear();
    m_numbered.reserve(count);
    const auto enter = [this](CBlockObj* b) {
      const int id = static_cast<int>(m_numbered.size());
      if (m_numberIds.FindOrAdd(b->m_nNumber, id) == id) m_numbered.push_back(b);
    };
    for (CBlockObj* b : m_pDoc->m_powerBus) enter(b);
    for (CBlockObj* b : m_pDoc->m_blocks) enter(b);
    m_bIndexBuilt = true;
  }
  return m_numberIds.Find(number);
}

bool CZaradCoreRule::IsProgramFunctionBlock(const CBlockObj& block) {
  return CZaradDoc::GetTypeClass(static_cast<UINT>(block.m_nType)) == 2 &&
         block.GetRuntimeClass() != RUNTIME_CLASS(CBlockObj);
}

void CZaradCoreRule::SetProgramFunctionBlocks(const std::vector<CBlockObj*>& byNumber) {
  m_places.ClearFor(byNumber.size());
  for (size_t k = 0; k < byNumber.size(); ++k)
    m_places.FindOrAdd(byNumber[k]->m_nNumber, static_cast<int>(k));
  m_bPlacesBuilt = true;
  m_functions = byNumber;
  m_pastItsLength.assign(byNumber.size(), false);
}

int CZaradCoreRule::Place(const CBlockObj& block) const {
  if (!m_bPlacesBuilt && m_pDoc != nullptr) {
    std::vector<int> numbers;
    for (const CBlockObj* b : m_pDoc->m_blocks)
      if (IsProgramFunctionBlock(*b)) numbers.push_back(b->m_nNumber);
    std::sort(numbers.begin(), numbers.end());
    m_places.ClearFor(numbers.size());
    for (size_t k = 0; k < numbers.size(); ++k) m_places.FindOrAdd(numbers[k], static_cast<int>(k));
    m_bPlacesBuilt = true;
  }
  const int place = IsProgramFunctionBlock(block) ? m_places.Find(block.m_nNumber) : -1;
  return place >= 0 ? place : block.m_nNumber - kFirstFunctionBlockNumber;
}

WORD CZaradCoreRule::OperandWord(const CBlockObj& source, bool inverted) const {
  WORD w =
      OperandWordOf(source.m_nType, IsProgramFunctionBlock(source) ? kFirstFunctionBlockNumber + Place(source)
                                                                   : source.m_nNumber);
  if (inverted) w |= kOperandInverted;
  return w;
}

WORD CZaradCoreRule::LinkWord(const CBlockObj& source, bool inverted, bool* carried) const {
  const bool function = IsProgramFunctionBlock(source);
  const int named = function ? kFirstFunctionBlockNumber + Place(source) : source.m_nNumber;
  WORD w = OperandWordOf(source.m_nType, named);
  // What a device reads of the word: the same block, or one level of its kind.
  int number = 0;
  int type = 0;
  // A WiFi write block has no output: a device's upload wires no input from it.
  *carried = OperandOfWord(w, m_bNewer, &number, &type) &&
             (function ? type == 0 && number == named && !IsAny<CBlockWIFIOut, CBlockWIFIAOut>(&source)
                       : type == source.m_nType &&
                             (number == named || type == kTypeLowSignal || type == kTypeHighSignal));
  if (inverted) w |= kOperandInverted;
  return w;
}

void CZaradCoreRule::NoteLinkNotCarried(const CBlockObj& block, int pin, const CBlockObj* source) {
  if (m_linkNotCarried.block != nullptr) return;
  m_linkNotCarried = {&block, pin, block.m_nSource[pin], source};
}

void CZaradCoreRule::NoteUnresolvedLink(const CBlockObj& block, int pin) {
  const int link = block.m_nSource[pin];
  if (m_linkNotCarried.block != nullptr || NamesNoBlock(link)) return;
  CBlockObj* named = FindBlock(link);
  // Pairs that lead to an open wire are an open input; pairs that feed only each other
  // drive it from nowhere the diagram shows.
  if (named != nullptr &&
      (named->m_nType != kTypeFemaleConnector || PairsFeedingThemselves(*m_pDoc, named).empty()))
    return;
  NoteLinkNotCarried(block, pin, nullptr);
}

CBlockObj* CZaradCoreRule::FindPinSource(const CBlockObj& block, int pin) const {
  if (pin < 0 || pin >= kPinCount) return nullptr;
  return ResolveSource(block.m_nSource[pin]);
}

// ---- Compiling -----------------------------------------------------------------------

int CZaradCoreRule::CompileBlock(CBlockObj* block) {
  if (block == nullptr || m_table.size() != kTableImageSize) return -1;
  const int t = block->m_nType;
  if ((t >= kFirstLogicType && t < kFirstOperandType) || (t >= kFirstExtendedType && t < kTypeMaleConnector))
    return CompileFunctionBlock(block);
  if (t >= kTypeOutput && t < kFirstLadderType) return CompileOperandBlock(block);
  if (t == kTypeInput) return CompileInputBlock(block);
  return -1;
}

int CZaradCoreRule::CompileFunctionBlock(CBlockObj* block) {
  if (CodeGroupOf(block->m_nType) == CodeGroup::kNone) return -1;
  return CompileBlockRecord(block);
}

int CZaradCoreRule::CompileOperandBlock(CBlockObj* block) {
  switch (block->m_nType) {
    case kTypeOutput:
    case kTypeOpenConnector:
    case kTypeFlag:
    case kTypeAnalogOutput:
    case kTypeAnalogFlag:
      return WriteOperandArea(block);
    default:
      return -1;
  }
}

int CZaradCoreRule::CompileInputBlock(CBlockObj* block) {
  const auto* input = dynamic_cast<const CBlockIn*>(block);
  if (input == nullptr || input->m_bHighSpeed == 0) return 1;
  std::span<BYTE> pw = FindImageArea(u"PW");
  const int index = block->m_nNumber - kFirstInputOperand;
  if (index < 0 || static_cast<size_t>(index) >= pw.size()) return 0;
  pw[static_cast<size_t>(index)] = static_cast<BYTE>(input->m_bHighSpeed & 0xFF);
  return 1;
}

int CZaradCoreRule::WriteOperandArea(CBlockObj* block) {
  const char16_t* name = nullptr;
  int base = 0;
  switch (block->m_nType) {
    case kTypeOutput:
      name = u"E";
      base = kFirstOutputOperand;
      break;
    case kTypeOpenConnector:
      name = u"H";
      base = kFirstOpenConnectorOperand;
      break;
    case kTypeFlag:
      name = u"F";
      base = kFirstFlagOperand;
      break;
    case kTypeAnalogOutput:
      name = u"G1";
      base = kFirstAnalogOutputOperand;
      break;
    case kTypeAnalogFlag:
      name = u"G2";
      base = kFirstAnalogFlagOperand;
      break;
    default:
      return -1;
  }
  std::span<BYTE> area = FindImageArea(name);
  const int index = block->m_nNumber - base;
  if (index < 0 || static_cast<size_t>(index) * 2 + 2 > area.size()) return 0;
  const CBlockObj* source = FindPinSource(*block, 0);
  if (source == nullptr) {
    NoteUnresolvedLink(*block, 0);
    return 1;
  }
  CAreaWriter w(area.data(), area.size(), static_cast<size_t>(index) * 2);
  bool carried = true;
  w.Word(LinkWord(*source, false, &carried));
  if (!carried) NoteLinkNotCarried(*block, 0, source);
  return w.Ok() ? 1 : 0;
}

bool CZaradCoreRule::WriteBlockName(CBlockObj* block) {
  const CString& name = block->m_strName;
  if (name.IsEmpty()) return true;
  if (m_nNamedIndex >= kMaxNamedBlocks) return false;
  const size_t i = static_cast<size_t>(m_nNamedIndex);
  CAreaWriter a(FindImageArea(u"A").data(), FindImageArea(u"A").size(), 2 * i);
  a.Word(Place(*block));
  std::span<BYTE> areaB = FindImageArea(u"B");
  CAreaWriter b(areaB.data(), areaB.size(), kBlockNameChars * i);
  for (int k = 0; k < kBlockNameChars; ++k) {
    if (k < name.GetLength()) {
      const unsigned ch = name[k] & 0xFF;
      b.Byte(m_bNewer ? static_cast<int>(ch) : LcdCharOf(ch));
    } else {
      b.Byte(m_bNewer ? 0x20 : kLcdBlank);
    }
  }
  ++m_nNamedIndex;
  return a.Ok() && b.Ok();
}

int CZaradCoreRule::RecordLength(const CBlockObj& block) const {
  // The types whose record differs by series (the yearly timer, the shift register,
  // Modbus write) take their series' length, as the program area was sized with it.
  return m_pDoc != nullptr ? RecordBytes(block, m_pDoc->m_wModelCode) : block.m_wMemSize;
}

int CZaradCoreRule::CompileBlockRecord(CBlockObj* block) {
  // The device holds at most 1024 function blocks.
  const int place = Place(*block);
  if (place < 0 || place >= kMaxFunctionBlocks) return 0;
  if (!WriteBlockName(block)) return 0;

  if (IsAny<CBlockMSGTEXT>(block)) {
    auto* msg = static_cast<CBlockMSGTEXT*>(block);
    bool ok = false;
    if (m_bNewer) {
      ok = CompileMessageTextPages(msg, m_nMessageIndex);
    } else {
      ok = CompileMessageTextArea(msg, FindImageArea(u"C"),
                                  m_nMessageIndex * msgtext_layout::kTextAreaPerBlock);
    }
    if (!ok) return 0;
    m_nMessageSlot = m_nMessageIndex++;  // the record keeps it (X13 of the block's)
  }

  const int offset = m_bFirstRecord ? 0 : m_nRecordOffset;
  m_bFirstRecord = false;
  m_nRecordOffset = offset + RecordLength(*block);
  if (m_nRecordOffset > m_nProgramSize) return 0;
  // A record laid out otherwise than its type's, or one the record before it ran into,
  // is read back before it goes.
  if (m_bPastItsLength || (m_pDoc != nullptr && !RecordLaidOutAsItsType(*block, m_pDoc->m_wModelCode)))
    m_readBack.push_back(block);
  const int compiled = CompileInstruction(block, offset);
  if (static_cast<size_t>(place) < m_pastItsLength.size() && m_functions[static_cast<size_t>(place)] == block)
    m_pastItsLength[static_cast<size_t>(place)] = m_bPastItsLength;
  return compiled;
}

bool CZaradCoreRule::RanPastItsLength(const CBlockObj& block) const {
  const int place = Place(block);
  return place >= 0 && static_cast<size_t>(place) < m_pastItsLength.size() &&
         m_pastItsLength[static_cast<size_t>(place)];
}

namespace {

// The function code of a record whose body names the blocks of the references in refs
// (bit n - 1 for reference n): their bits, and no others.
WORD CodeWithReferencesWritten(const CBlockObj& block, WORD code, unsigned refs) {
  const CodeGroup group = CodeGroupOf(block.m_nType);
  const BYTE all = ReferenceBitsOf(group, 0xF);
  return static_cast<WORD>((code & ~all) | ReferenceBitsOf(group, refs));
}

}  // namespace

int CZaradCoreRule::CompileInstruction(CBlockObj* block, int recordOffset) {
  CAreaWriter w(m_program.data(), m_program.size(), static_cast<size_t>(recordOffset));
  w.Skip(2);  // the function code, written once the body has said which references it names
  m_refsWritten = 0;
  EncodeBody(block, w);
  WORD code = 0;
  EncodeFunctionCode(*block, &code);
  CAreaWriter(m_program.data(), m_program.size(), static_cast<size_t>(recordOffset))
      .WordHighFirst(CodeWithReferencesWritten(*block, code, m_refsWritten));
  m_bPastItsLength = w.Pos() > static_cast<size_t>(recordOffset) + static_cast<size_t>(RecordLength(*block));
  return w.Ok() ? 1 : 0;
}

// ---- Settings areas -------------------------------------------------------------------

void CZaradCoreRule::WriteHeaderAreas() {
  if (m_pDoc == nullptr || m_table.size() != kTableImageSize) return;
  std::span<BYTE> k = FindImageArea(u"K");
  const CString& name = m_pDoc->m_strProgramName;
  for (int i = 0; i < name.GetLength() && static_cast<size_t>(i) < k.size(); ++i)
    k[static_cast<size_t>(i)] = name[i] & 0xFF;

  std::span<BYTE> l = FindImageArea(u"L");
  const CString& password = m_pDoc->m_strPassword;
  for (int i = 0; i < password.GetLength() && i < kPasswordBytes; ++i) {
    const char16_t ch = password[i];
    l[static_cast<size_t>(i)] = ch == 0 ? 0xFF : static_cast<BYTE>(ch & 0xFF);
  }

  const int words = (kTableImageSize + m_nProgramSize) / 2;
  CAreaWriter ps(FindImageArea(u"PS").data(), FindImageArea(u"PS").size());
  ps.Word(words);
  CAreaWriter lc(FindImageArea(u"LC").data(), FindImageArea(u"LC").size(), kLcLengthWord);
  lc.Word(words);
}

bool CZaradCoreRule::WriteSettingsAreas() {
  if (m_pDoc == nullptr || m_table.size() != kTableImageSize) return false;
  CZaradDoc& doc = *m_pDoc;
  const auto writer = [this](const char16_t* name) {
    std::span<BYTE> a = FindImageArea(name);
    return CAreaWriter(a.data(), a.size());
  };

  CAreaWriter cm = writer(u"CM");
  for (const ComPortSettings& port : doc.m_ports) {
    const int role = *port.Field(0);
    cm.Word(role == 2 ? 0 : role);
    for (int f = 1; f <= 3; ++f) cm.Word(*port.Field(f));
    for (int f = 5; f <= 11; ++f) cm.Word(*port.Field(f));
  }
  writer(u"PR").Word(doc.m_bCopyProtect);
  CAreaWriter rd = writer(u"RD");
  rd.Word(doc.m_nRedundancy);
  rd.Word(doc.m_nSyncTime & 0xFFFF);
  rd.Word((doc.m_nSyncTime >> 16) & 0xFFFF);

  SYSTEMTIME now = m_downloadTime;
  if (!m_bHasDownloadTime) GetLocalTime(&now);
  WriteDownloadStamp(FindImageArea(u"ID"), now);

  writer(u"HT").Word(doc.m_nTempHigh);
  writer(u"LT").Word(doc.m_nTempLow);
  writer(u"M1").Word(doc.m_wModelCode);
  writer(u"M2").Word(doc.m_wModelAux1);
  writer(u"V1").Word(doc.m_wFirmware);
  writer(u"V2").Word(doc.m_wModelAux2);
  if (!m_bNewer) return true;

  CAreaWriter c = writer(u"C");
  const int filters = static_cast<int>(std::size(kAiFilterMs));
  c.Word(doc.m_nAiFilter >= 0 && doc.m_nAiFilter < filters ? kAiFilterMs[doc.m_nAiFilter] : kAiFilterOtherMs);
  c.Word(doc.m_nTickerCharMs);
  c.Word(doc.m_nCharSet1);
  c.Word(doc.m_nCharSet2);
  c.Word(doc.m_nDefaultCharSet);

  writer(u"KV").Word(doc.m_bKeepOutputs);
  // Always exactly 32 entries: a longer list from a file is cut, a shorter one padded.
  CAreaWriter qt = writer(u"QT");
  for (size_t i = 0; i < kAnalogOutputCount; ++i)
    qt.Byte(i < doc.m_aqRangeType.size() ? doc.m_aqRangeType[i] : 0);
  CAreaWriter fv = writer(u"FV");
  for (size_t i = 0; i < kAnalogOutputCount; ++i)
    fv.Word(i < doc.m_aqFixedValue.size() ? Times100(doc.m_aqFixedValue[i]) : 0);

  std::span<BYTE> rv = FindImageArea(u"RV");
  CAreaWriter counts(rv.data(), rv.size());
  for (int count : doc.m_nCapCounts) counts.Word(count);
  rv[6] = static_cast<BYTE>(doc.m_nLanguage);
  rv[7] = static_cast<BYTE>(doc.m_nLogoTime);
  // Unsigned: a contrast from a damaged file wraps to a byte instead of overflowing.
  rv[8] = static_cast<BYTE>(static_cast<unsigned>(doc.m_nContrast) * 3u + 32u);
  rv[9] = static_cast<BYTE>(doc.m_nBacklight);
  rv[16] = static_cast<BYTE>(doc.m_nAiRangeType0);
  rv[17] = static_cast<BYTE>(doc.m_nAiRangeType1);

  if (m_bDataLogKnown) return m_pDataLog == nullptr || CompileDataLog(*m_pDataLog, FindImageArea(u"DL"));
  for (CBlockObj* block : doc.m_blocks) {
    if (IsAny<CBlockDataLog>(block))
      return CompileDataLog(*static_cast<const CBlockDataLog*>(block), FindImageArea(u"DL"));
  }
  return true;
}

bool CZaradCoreRule::CompileDataLog(const CBlockDataLog& block, std::span<BYTE> area) {
  const size_t items = block.m_items.size();
  // More items than the area holds, or a position the item cannot keep: the
  // download's check named it before the compile.
  if (kDataLogHeadBytes + items * kDataLogItemBytes > area.size()) return false;
  CAreaWriter w(area.data(), area.size());
  // The head has one word for the data log's input, En (pin 0), whatever the input count
  // a file made elsewhere gives the block: a device reads the protection and the item
  // count at their places.
  constexpr int kEnable = 0;
  const CBlockObj* source = block.InputPinCount() > kEnable && block.m_nSource[kEnable] != LINK_OPEN
                                ? FindPinSource(block, kEnable)
                                : nullptr;
  if (source == nullptr) {
    if (block.InputPinCount() > kEnable) NoteUnresolvedLink(block, kEnable);
    w.Skip(2);
  } else {
    bool carried = true;
    w.Word(LinkWord(*source, block.m_bInvert[kEnable] != 0, &carried));
    if (!carried) NoteLinkNotCarried(block, kEnable, source);
  }
  w.Word(block.m_nParam2);
  w.Word(static_cast<int>(items));
  w.Skip(10);
  for (const DataLogItem& item : block.m_items) {
    const CBlockObj* named = FindBlock(item.m_nOperand);
    if (named != nullptr && CZaradDoc::GetTypeClass(static_cast<UINT>(named->m_nType)) == 2) {
      WORD code = 0;
      EncodeFunctionCode(*named, &code);
      w.Word((code & 0xFF00) | 7);
      if (item.m_nParamIndex < 0 || item.m_nParamIndex >= kDataLogParamPositions) return false;
      w.Word((Place(*named) & 0xFFF) | (item.m_nParamIndex << 12));
      continue;
    }
    const int n = item.m_nOperand;
    int kind = 0;
    int index = 0;
    // The data log's operand kinds: 10 AM, 9 AQ, 8 AI, 6 M, 5 Q, 0 I.
    static constexpr std::pair<int, int> kKinds[] = {
        {kFirstAnalogFlagOperand, 10}, {kFirstAnalogOutputOperand, 9}, {kFirstAnalogInputOperand, 8},
        {kFirstFlagOperand, 6},        {kFirstOutputOperand, 5},       {kFirstInputOperand, 0}};
    for (const auto& [first, k] : kKinds) {
      if (n >= first) {
        kind = k;
        index = n - first;
        break;
      }
    }
    w.Word(0xFF00 + kind);
    w.Word(index);
  }
  return w.Ok();
}
