#include "properties/block_properties.h"

#include <algorithm>
#include <map>
#include <span>
#include <utility>

#include "blocks/analog_blocks.h"
#include "blocks/analog_range_tracer.h"
#include "blocks/block_values.h"
#include "blocks/counter_blocks.h"
#include "blocks/operand_blocks.h"
#include "blocks/time_blocks.h"
#include "model/block_codes.h"
#include "model/block_comment.h"
#include "model/block_record.h"
#include "model/connector_pair_index.h"
#include "model/doc_queries.h"
#include "model/name_tables.h"
#include "model/simulation_records.h"
#include "model/zarad_doc.h"
#include "msgtext/msgtext_block.h"
#include "msgtext/widget.h"
#include "pages/block_param_page.h"
#include "pages/operand_pages.h"
#include "platform/archive.h"
#include "platform/message_sink.h"
#include "platform/recording_dc.h"
#include "properties/block_sheet.h"
#include "properties/param_copy.h"

namespace {

// A text with every line break (CR LF, CR or LF) as LF: the lines the user reads.
CString LinesOf(CString text) {
  text.Replace(u"\r\n", u"\n");
  text.Replace(u"\r", u"\n");
  return text;
}

// Whether a ladder element's old operand is one the message texts show by
// number: a contact's input, shift bit, key, Low, High or analog input; a
// coil's output, flag or analog flag.
bool MsgTextShowsOperand(int type, int op) {
  auto in = [op](int lo, int hi) { return op >= lo && op <= hi; };
  if (type <= kTypeAnalogContact)
    return in(100, 355) || in(1000, 1063) || in(1300, 1304) || in(1870, 2869) || in(2900, 3899) ||
           in(4000, 4127);
  return in(600, 727) || in(1316, 1827) || in(4288, 4799);
}

// The operand index an operand page's text names: the digits after the
// type's prefix ("S<a>.<b>" for shift-register bits), plus the module's
// channels for the module types. -1 when the text names no number.
int OperandIndexOfPage(int type, const OperandValues& o) {
  const OperandTypeInfo* info = GetOperandTypeInfo(type);
  if (!info) return -1;
  const bool io = info->perModule > 0;
  const CString text = io ? o.m_strChannel : o.m_strNumber;
  const int skip = CString(info->prefix).GetLength();
  auto number = [&text](int from) { return ReadDecimal(text, from, 6); };
  if (type == kTypeShiftBit) {
    const int a = number(1);
    const int b = number(3);
    return a < 0 || b < 0 || text.GetAt(2) != u'.' ? -1 : a * 16 + b;
  }
  int n = number(skip);
  if (n < 0) return -1;
  if (io) n += CConstantsIOPar::ModuleIndex(o.m_strModule) * info->perModule;
  return n < info->count ? n : -1;
}

// The simulation values of an input or function key as OK stores them:
// Frequency with an automatic range gives 0..9999, reversed limits are
// swapped and the value is held to the limits.
SimValues NormalisedSim(SimValues s) {
  if (s.m_bAutoRange && s.m_nBehaviour == kSimModeFrequency) {
    s.m_nMin = 0;
    s.m_nMax = 9999;
  }
  if (s.m_nMax < s.m_nMin) std::swap(s.m_nMin, s.m_nMax);
  s.m_nValue = std::clamp(s.m_nValue, s.m_nMin, s.m_nMax);
  return s;
}

// A block of the block's class holding the record, with the block's references (a record
// names them by number): the block the sheet's values are written into. Null when the
// record does not read back.
std::unique_ptr<CBlockObj> ScratchOf(const CBlockObj& block, const std::vector<BYTE>& record) {
  std::unique_ptr<CBlockObj> out = CSimulationRecords::BlockOfRecord(block, record);
  if (out)
    for (int k = 0; k < kRefCount; ++k) out->m_pRef[k] = block.m_pRef[k];
  return out;
}

// The block's inputs (and outputs) that name oldNumber name newNumber; whether any did.
bool MoveSources(CBlockObj& block, int oldNumber, int newNumber) {
  bool moved = false;
  for (int& source : block.m_nSource)
    if (source == oldNumber) source = newNumber, moved = true;
  return moved;
}

// The bytes of a block's display elements (a message text's; none for other blocks).
std::vector<BYTE> ElementListsOf(CBlockObj& block) {
  CArchive ar;
  block.SerializeElementLists(ar);
  return ar.TakeBytes();
}

}  // namespace

std::vector<CBlockObj*> RefreshConnectionNumbers(CZaradDoc& doc, int oldNumber, int newNumber) {
  std::vector<CBlockObj*> moved;
  if (oldNumber == newNumber) return moved;
  for (CBlockObj* block : doc.m_blocks)
    if (MoveSources(*block, oldNumber, newNumber)) moved.push_back(block);
  for (const auto& wire : doc.m_connections) {
    if (wire->m_nStartNumber == oldNumber) wire->m_nStartNumber = newNumber;
    if (wire->m_nEndNumber == oldNumber) wire->m_nEndNumber = newNumber;
  }
  return moved;
}

void ForEachInputRangeOfBlock(CZaradDoc& doc, CBlockObj* block,
                              const std::function<void(CBlockObj*)>& update) {
  if (!block) return;
  const int t = block->m_nType;
  std::vector<int> pins;
  if (t == kTypeACOMP) pins = {0, 1};
  if (t == kTypeATHTRG || t == kTypeAAMP || t == kTypeADTRG) pins = {0};
  if (t == kTypeAWDOG || t == kTypePWM) pins = {1};
  if (t == kTypePI) pins = {2};
  if (pins.empty()) return;
  auto source = [&doc](const CBlockObj* b, int pin) -> CBlockObj* {
    return b && pin >= 0 && pin < kPinCount ? doc.FindBlockByNumber(b->m_nSource[pin]) : nullptr;
  };
  auto stops = [](int type) {
    auto in = [type](int lo, int hi) { return type >= lo && type <= hi; };
    return type == kTypeAAMP || in(kTypeBCD, kTypeMEM) || in(kTypeMOD, kLastMathType) || type == kTypeSW ||
           in(kTypeAMATH, kTypePI) || in(kTypeAnalogFilter, kTypeAVGVAL) || type == kTypeSEG ||
           type == kTypeCRC16;
  };
  // One walk; returns the block where it ended.
  auto walk = [&](CBlockObj* from) {
    std::vector<const CBlockObj*> visited;
    CBlockObj* b = from;
    CBlockObj* last = nullptr;
    while (b && std::find(visited.begin(), visited.end(), b) == visited.end()) {
      visited.push_back(b);
      last = b;
      if (b->m_nType ==
          kTypeFemaleConnector) {  // a female connector half: on from the block driving its pair
        CBlockObj* real = ReadThroughPairs(doc, b);
        b = real != b ? real : nullptr;
      } else if (b->m_nType == kTypeAnalogInput) {
        update(b);
        break;
      } else if (b->m_nType == kTypeAnalogContact) {
        if (b->m_nOperand >= 4000 && b->m_nOperand <= 4127) {
          update(b);
          break;
        }
        b = doc.FindBlockByNumber(b->m_nOperand);
      } else if (stops(b->m_nType)) {
        break;
      } else {
        b = source(b, 0);
      }
    }
    return last;
  };
  CBlockObj* first = source(block, pins[0]);
  CBlockObj* end = walk(first);
  if (pins.size() > 1)
    if (CBlockObj* second = source(block, pins[1]); second && second != end) walk(second);
}

CBlockProperties::~CBlockProperties() = default;

CString CBlockProperties::GetBlockSheetCaption(const CBlockObj& block) const {
  CString caption = m_pDoc ? GetOperandLabel(*m_pDoc, &block) : CString();
  const CString name = LookupBlockName(g_BlockTypeNames, static_cast<UINT>(block.m_nType));
  // The Chinese names start with a space of their own (" [...]").
  if (name.IsEmpty() || name[0] != u' ') caption += u" ";
  caption += name;
  return caption;
}

std::unique_ptr<CBlockSheet> CBlockProperties::BuildSheet(CBlockObj& block, bool simulating) const {
  auto sheet = std::make_unique<CBlockSheet>(block.m_nType, GetBlockSheetCaption(block),
                                             CPageContext{m_pDoc, simulating}, block.m_nOperand);
  BlockPageValues values;
  CopyBlockToPage(m_pDoc, block, values);
  sheet->LoadValues(values);
  sheet->NoteUntouched();
  if (simulating) sheet->m_nBlockNumber = block.m_nNumber;
  return sheet;
}

bool CBlockProperties::Run(CBlockObj* block, bool simulating, CSheetRunner& runner) {
  if (!block || !m_pDoc) return false;
  const PageFamily family = FamilyOfType(block->m_nType);
  // Types without a class of their own (the cursor key, the soft key) and
  // the connector halves get no sheet; ladder elements have a sheet of their own.
  if (family == PageFamily::kNone || block->m_nType == kTypeCursorKey) return false;
  if (simulating) {
    if (IsBlockSheetOpen(block->m_nNumber)) return false;
    // The pages show the block's parameters as the user left them, not what the
    // simulation computes into them (a threshold taken from a referenced block); the
    // value box shows what it computes.
    std::unique_ptr<CBlockSheet> sheet;
    {
      const CKeptRecordsScope kept(*m_pDoc);
      sheet = BuildSheet(*block, true);
    }
    CBlockSheet* shown = sheet.get();
    m_sheets.push_back(std::move(sheet));
    if (!runner.OpenModeless(*shown)) {
      CloseSheet(shown);
      return false;
    }
    ShowCurrentParameterValue(*block, m_pView);
    return false;
  }
  std::unique_ptr<CBlockSheet> sheet = BuildSheet(*block, false);
  const std::vector<BYTE> elements = ElementListsOf(*block);
  if (runner.RunModal(*sheet) != IDOK) return false;
  bool changed = ApplyValues(*block, sheet->Shown(), sheet->Values(), sheet.get());
  // The message-text editor writes its display elements into the block itself.
  changed = ElementListsOf(*block) != elements || changed;
  if (changed) m_pDoc->m_undo.SaveSnapshot(m_pDoc);
  return changed;
}

CBlockProperties::CommentEdit CBlockProperties::RunComment(CBlockComment& comment, CSheetRunner& runner) {
  CBlockSheet sheet(0, u"Property", CPageContext{m_pDoc, false});
  CCommentPage& page = sheet.CommentPage();
  page.m_bFontButton = true;
  page.m_lfWorking = comment.m_lf;
  page.m_crWorking = comment.m_crText;
  page.m_chooseFont = m_chooseCommentFont;
  BlockPageValues values;
  values.m_strComment = comment.m_strText;
  sheet.LoadValues(values);
  if (runner.RunModal(sheet) != IDOK) return CommentEdit::kCancelled;
  CString text = sheet.Values().m_strComment;
  // The edit gives its lines back in its own breaks: a text that reads the same, line for
  // line, is the comment's own, kept as it stands.
  const bool textChanged = LinesOf(text) != LinesOf(comment.m_strText);
  const bool fontChanged = !(page.m_lfWorking == comment.m_lf);
  const bool colourChanged = page.m_crWorking != comment.m_crText;
  // OK with nothing changed leaves the comment as it is: its rectangle too, which a file
  // made elsewhere may have sized otherwise than this editor measures.
  if (!textChanged && !fontChanged && !colourChanged) return CommentEdit::kUnchanged;
  if (text.IsEmpty()) return CommentEdit::kEmptied;
  if (textChanged) {
    // Lines are kept separated by CR LF, whatever the edit gave.
    text.Replace(u"\r\n", u"\n");
    text.Replace(u"\n", u"\r\n");
    comment.m_strText = text;
  }
  comment.m_lf = page.m_lfWorking;
  comment.m_crText = page.m_crWorking;
  // A new colour alone keeps the rectangle; a new text or font is measured again.
  if (textChanged || fontChanged) GrowPageToComment(comment);
  if (m_pDoc) m_pDoc->m_undo.SaveSnapshot(m_pDoc);
  return CommentEdit::kChanged;
}

void CBlockProperties::GrowPageToComment(CBlockComment& comment) {
  SizeCommentToText(comment);
  if (m_pDoc && m_pDoc->m_sizePage.cx > 0 && m_pDoc->m_sizePage.cy > 0) {
    // The page area grows to hold the comment.
    const int right = comment.m_ptPos.x + comment.m_size.cx;
    const int bottom = comment.m_ptPos.y + comment.m_size.cy;
    const CSize page = m_pDoc->m_sizePage;
    if (right > page.cx || bottom > page.cy) {
      m_pDoc->SetPageGrid(std::max(m_pDoc->m_nPagesAcross, right / page.cx + 1),
                          std::max(m_pDoc->m_nPagesDown, bottom / page.cy + 1));
    }
  }
}

void CBlockProperties::SizeCommentToText(CBlockComment& comment) const {
  auto measure = [this, &comment](const CString& text) {
    if (m_measureText) return m_measureText(comment.m_lf, text);
    CRecordingDC dc;
    CFont font;
    font.CreateFontIndirect(&comment.m_lf);
    CFont old = dc.SelectObject(&font);
    const CSize size = dc.GetTextExtent(text);
    dc.SelectObject(&old);
    return size;
  };
  const CString& text = comment.m_strText;
  const int lineHeight = measure(text).cy;
  int width = measure(u"Comment").cx;
  int lines = 0;
  int from = 0;
  while (true) {
    const int k = text.Find(u"\r\n", from);
    const CString line = k < 0 ? text.Mid(from) : text.Mid(from, k - from);
    width = std::max(width, static_cast<int>(measure(line).cx));
    ++lines;
    if (k < 0) break;
    from = k + 2;
  }
  comment.m_nLines = lines;
  comment.m_size = CSize(width, lines * lineHeight);
}

void RemoveMsgTextRefs(CZaradDoc& doc, const CBlockObj* block, int number) {
  for (const auto& b : doc.m_blocks) {
    auto* text = dynamic_cast<CBlockMSGTEXT*>(b);
    if (!text) continue;
    for (int set = 0; set < 2; ++set)
      for (int line = 0; line < CBlockMSGTEXT::kLines; ++line)
        if (CBlockMSGTEXT::ElementList* list = text->Elements(set, line))
          std::erase_if(*list, [block, number](const std::unique_ptr<CWidget>& w) {
            return (block && w->m_pBlock == block) || (number >= 0 && w->m_nNumber == number);
          });
  }
}

void CBlockProperties::WriteBlockFields(CBlockObj& block, const BlockPageValues& values) {
  CopyPageToBlock(values, block);
  const PageFamily family = FamilyOfType(block.m_nType);
  if (family == PageFamily::kLadder) {
    block.m_nOperand = values.ladder.m_nOperand;
    return;
  }
  if (family != PageFamily::kOperandIo && family != PageFamily::kOperand) return;
  const OperandTypeInfo* info = GetOperandTypeInfo(block.m_nType);
  const int index = OperandIndexOfPage(block.m_nType, values.operand);
  if (info && index >= 0) {
    block.m_nOperand = index;
    block.m_nNumber = info->base + index;
  }
  if (auto* in = dynamic_cast<CBlockIn*>(&block)) in->m_bHighSpeed = values.operand.m_bHighSpeed;
  const bool input = block.m_nType == kTypeInput || block.m_nType == kTypeFunctionKey;
  if (input || block.m_nType == kTypeAnalogInput) {
    const SimValues s = input ? NormalisedSim(values.sim) : values.sim;
    block.m_bAutoRange = s.m_bAutoRange;
    block.m_nSimValue = s.m_nValue;
    block.m_nMinValue = s.m_nMin;
    block.m_nMaxValue = s.m_nMax;
    if (input) block.m_nParam26 = s.m_nBehaviour;
  }
}

void CBlockProperties::FollowInputRange(CBlockObj* input) {
  if (!input || !m_pDoc) return;
  CAnalogRangeTracer tracer(m_pDoc);
  CSimulationRecords* kept = m_pDoc->GetKeptRecords();
  if (!kept) {
    tracer.UpdateAnalogInputRange(input, false);
    return;
  }
  // What Save writes: the input's record and its operand's setting as the user left them
  // take the range; then the running ones, with the raw value the simulation reads.
  kept->SetInRecord(*input, [&tracer](CBlockObj& user) { tracer.UpdateAnalogInputRange(&user, false); });
  tracer.UpdateAnalogInputRange(input, true);
}

bool CBlockProperties::ApplyLadderOperand(CBlockObj& element, const BlockPageValues& shown,
                                          const BlockPageValues& given) {
  bool changed = false;
  const int operand = element.m_nOperand;
  // The name goes under the operand the element addressed when the sheet opened.
  if (const int key = LadderNameKey(m_pDoc, element); key >= 0 && shown.m_strComment != given.m_strComment) {
    m_pDoc->m_operandNames[static_cast<UINT>(key)] = given.m_strComment;
    changed = true;
  }
  if (!IsSimulatedLadderOperand(operand) || shown.sim == given.sim) return changed;
  const auto settingOf = [](const SimValues& v) {
    AnalogSimSetting s;
    int* n = s.nValues;
    n[kSimSettingAuto] = v.m_bAutoRange, n[kSimSettingValue] = v.m_nValue, n[kSimSettingMin] = v.m_nMin;
    n[kSimSettingMax] = v.m_nMax, n[kSimSettingMode] = v.m_nBehaviour;
    return s;
  };
  const AnalogSimSetting from = settingOf(shown.sim);
  const AnalogSimSetting to = settingOf(given.sim);
  CAnalogRangeTracer tracer(m_pDoc);
  // Into the setting Save writes and, during a simulation, the running one too: the values
  // the user changed (an operand without a setting takes the whole setting given), and the
  // range where the value would lie outside the one kept.
  const auto key = static_cast<UINT>(operand);
  const AnalogSimSetting* document = FindOperandSimSetting(m_pDoc, operand);
  const AnalogSimSetting running = tracer.SettingSet(&element, document, from, to);
  // Whether what Save writes changed: the document's setting, or during a simulation the kept one.
  bool settingChanged = document == nullptr || !(*document == running);
  m_pDoc->m_analogSimSettings[key] = running;
  if (CSimulationRecords* kept = m_pDoc->GetKeptRecords()) {
    const AnalogSimSetting* saved = kept->KeptSetting(key);
    const AnalogSimSetting now = tracer.SettingSet(&element, saved, from, to);
    settingChanged = saved == nullptr || !(*saved == now);
    kept->SetInSetting(key, now, [&now](AnalogSimSetting& setting) { setting = now; });
  }
  if (!settingChanged) return changed;
  // An analog operand's range follows what its contacts feed once its own range settings change.
  const AnalogSimSetting was = tracer.StoredSetting(&element, from);
  const AnalogSimSetting is = tracer.StoredSetting(&element, to);
  const bool rangeSet = was.nValues[kSimSettingAuto] != is.nValues[kSimSettingAuto] ||
                        was.nValues[kSimSettingMin] != is.nValues[kSimSettingMin] ||
                        was.nValues[kSimSettingMax] != is.nValues[kSimSettingMax];
  if (operand >= 4000 && rangeSet) FollowInputRange(&element);
  return true;
}

bool CBlockProperties::ApplyValues(CBlockObj& block, const BlockPageValues& shown,
                                   const BlockPageValues& given, const CBlockSheet* sheet) {
  const int oldNumber = block.m_nNumber;
  const int oldOperand = block.m_nOperand;
  // A ladder element's operand's name and simulation setting, which the document keeps, go
  // under the operand the element addressed; then the element takes its record.
  const bool operandSet =
      FamilyOfType(block.m_nType) == PageFamily::kLadder && m_pDoc && ApplyLadderOperand(block, shown, given);
  const RecordWrite write = WriteRecord(block, shown, given, sheet);
  if (!write.changed) return operandSet;
  if (!write.follows || !m_pDoc) return true;
  // What follows for other blocks and what derives from the fields set, in what Save writes
  // as in the running blocks.
  FollowNumber(block, oldNumber);
  FollowRanges(block, write);
  DropOperandFromMsgTexts(block, oldOperand);
  return true;
}

CBlockProperties::RecordWrite CBlockProperties::WriteRecord(CBlockObj& block, const BlockPageValues& shown,
                                                            const BlockPageValues& given,
                                                            const CBlockSheet* sheet) {
  RecordWrite write;
  // The fields in which what the sheet gives back differs from what it showed, each
  // written on a block of its own holding the user's record.
  CSimulationRecords* kept = m_pDoc ? m_pDoc->GetKeptRecords() : nullptr;
  const std::vector<BYTE>* keptRecord = kept ? kept->KeptRecord(block) : nullptr;
  if (!keptRecord) kept = nullptr;
  const std::vector<BYTE> user = keptRecord ? *keptRecord : BlockRecord::Of(block, m_pDoc).bytes;
  std::unique_ptr<CBlockObj> asShown = ScratchOf(block, user);
  std::unique_ptr<CBlockObj> asGiven = ScratchOf(block, user);
  if (!asShown || !asGiven) {
    // (A record that does not read back into a block of its class: never one stored here.)
    WriteBlockFields(block, given);
    write.changed = true;
    return write;
  }
  const BlockRecord base = BlockRecord::Of(*asShown, m_pDoc);
  WriteBlockFields(*asShown, shown);
  if (sheet) sheet->StoreToBlock(*asGiven);
  WriteBlockFields(*asGiven, given);
  const BlockRecord s = BlockRecord::Of(*asShown, m_pDoc);
  const BlockRecord g = BlockRecord::Of(*asGiven, m_pDoc);
  if (s.bytes == g.bytes) return write;
  write.changed = write.follows = true;

  const auto* shownAnalog = dynamic_cast<const CBlockAnalog*>(asShown.get());
  const auto* givenAnalog = dynamic_cast<const CBlockAnalog*>(asGiven.get());
  write.measuringRangeChanged = shownAnalog && givenAnalog &&
                                (shownAnalog->m_nSensor != givenAnalog->m_nSensor ||
                                 shownAnalog->m_nRangeMin != givenAnalog->m_nRangeMin ||
                                 shownAnalog->m_nRangeMax != givenAnalog->m_nRangeMax);
  write.ownRangeChanged = asShown->m_bAutoRange != asGiven->m_bAutoRange ||
                          asShown->m_nMinValue != asGiven->m_nMinValue ||
                          asShown->m_nMaxValue != asGiven->m_nMaxValue;
  write.simValueChanged = asShown->m_nSimValue != asGiven->m_nSimValue;
  // A record names its references by number: the block keeps its own, but for one the
  // user chose.
  CBlockObj* refs[kRefCount];
  for (int k = 0; k < kRefCount; ++k)
    refs[k] = asShown->m_pRef[k] != asGiven->m_pRef[k] ? asGiven->m_pRef[k] : block.m_pRef[k];
  try {
    if (kept) {
      // What Save writes, and the running block: each takes the fields set.
      kept->SetKeptRecord(block, MergeRecords(base, s, g));
      CSimulationRecords::LoadRecord(block, MergeRecords(BlockRecord::Of(block, m_pDoc), s, g));
    } else {
      CSimulationRecords::LoadRecord(block, MergeRecords(base, s, g));
    }
  } catch (const CArchiveException&) {
    // (Records stored here read back: the tests read every kind's.)
    WriteBlockFields(block, given);
  }
  for (int k = 0; k < kRefCount; ++k) block.m_pRef[k] = refs[k];
  if (m_pDoc) block.BindAfterRecordRead(*m_pDoc);
  return write;
}

void CBlockProperties::FollowNumber(CBlockObj& block, int oldNumber) {
  const int newNumber = block.m_nNumber;
  if (newNumber == oldNumber || FamilyOfType(block.m_nType) == PageFamily::kLadder) return;
  // The wires and the inputs that read the old number read the new one: in the running
  // blocks and, during a simulation, in what Save writes of them (their kept records), each
  // costing its one record.
  const std::vector<CBlockObj*> readers = RefreshConnectionNumbers(*m_pDoc, oldNumber, newNumber);
  if (CSimulationRecords* kept = m_pDoc->GetKeptRecords())
    for (CBlockObj* reader : readers)
      kept->SetInRecord(*reader,
                        [oldNumber, newNumber](CBlockObj& user) { MoveSources(user, oldNumber, newNumber); });
  // On the newer series the message texts drop the elements that showed the operand (open
  // connectors and analog outputs are not shown there). The elements are no part of a
  // block's record: the document holds them, in a simulation too.
  const int t = block.m_nType;
  if (m_pDoc->IsNewerFamily() && t != kTypeOpenConnector && t != kTypeAnalogOutput)
    RemoveMsgTextRefs(*m_pDoc, &block, oldNumber);
  RenumberOpenSheet(oldNumber, newNumber);
}

void CBlockProperties::FollowRanges(CBlockObj& block, const RecordWrite& write) {
  // The analog inputs a function reads follow its measuring range, an analog input its own
  // range.
  const PageFamily family = FamilyOfType(block.m_nType);
  if (write.measuringRangeChanged &&
      (family == PageFamily::kComparator || family == PageFamily::kPI || family == PageFamily::kPWM))
    ForEachInputRangeOfBlock(*m_pDoc, &block, [this](CBlockObj* input) { FollowInputRange(input); });
  if (block.m_nType != kTypeAnalogInput) return;
  if (write.ownRangeChanged) {
    FollowInputRange(&block);
  } else if (write.simValueChanged) {
    // A value alone is held to the range the input runs with, as the Inputs bar and the
    // value pop-up hold it: in what Save writes, and in the running block with its raw value.
    CAnalogRangeTracer tracer(m_pDoc);
    if (CSimulationRecords* kept = m_pDoc->GetKeptRecords()) {
      kept->SetInRecord(block, [&tracer](CBlockObj& user) { tracer.SetSimValue(&user, user.m_nSimValue); });
      tracer.UpdateAnalogInputRange(&block, true);
    } else {
      tracer.SetSimValue(&block, block.m_nSimValue);
    }
  }
}

void CBlockProperties::DropOperandFromMsgTexts(const CBlockObj& element, int oldOperand) {
  // The message texts drop what showed an operand that no ladder element addresses any
  // more, by OK and by Apply alike.
  if (FamilyOfType(element.m_nType) != PageFamily::kLadder || oldOperand == element.m_nOperand ||
      !MsgTextShowsOperand(element.m_nType, oldOperand))
    return;
  for (const CBlockObj* other : m_pDoc->m_blocks)
    if (FamilyOfType(other->m_nType) == PageFamily::kLadder && other->m_nOperand == oldOperand) return;
  RemoveMsgTextRefs(*m_pDoc, nullptr, oldOperand);
}

bool CBlockProperties::IsBlockSheetOpen(int number) const {
  return FindOpenSheet(number) != nullptr;
}

CBlockSheet* CBlockProperties::FindOpenSheet(int number) const {
  for (const auto& sheet : m_sheets)
    if (sheet->m_nBlockNumber == number) return sheet.get();
  return nullptr;
}

bool CBlockProperties::RenumberOpenSheet(int oldNumber, int newNumber) {
  CBlockSheet* sheet = FindOpenSheet(oldNumber);
  if (!sheet) return false;
  sheet->m_nBlockNumber = newNumber;
  return true;
}

void CBlockProperties::CloseSheet(CBlockSheet* sheet) {
  auto it =
      std::find_if(m_sheets.begin(), m_sheets.end(), [sheet](const auto& s) { return s.get() == sheet; });
  if (it == m_sheets.end()) return;
  // A timer whose time was taken from a block keeps 0 s as its constant time.
  const int t = sheet->Type();
  if (m_pDoc && (t == kTypeDPR || t == kTypeDDR || t == kTypePLR))
    if (CBlockObj* block = m_pDoc->FindBlockByNumber(sheet->m_nBlockNumber); block && block->m_bUseRef[0]) {
      block->m_nParam9 = 0;
      block->m_nParam10 = 0;
      block->m_nParam11 = TIMEBASE_SECONDS;
    }
  m_sheets.erase(it);
}

bool CBlockProperties::ApplySheet(CBlockSheet& sheet, int activePage, SheetAfter after) {
  // A modeless sheet writes into the running diagram only: once the
  // simulation ended it is closed, and nothing it still sends is taken.
  if (!sheet.IsModeless() || !m_pDoc || !m_pDoc->m_bSimulating) return false;
  CBlockObj* block = m_pDoc->FindBlockByNumber(sheet.m_nBlockNumber);
  const std::vector<BYTE> elements = block ? ElementListsOf(*block) : std::vector<BYTE>();
  // The pages settle their values as OK settles them: one way applies a sheet.
  if (!sheet.OnOK(activePage)) return false;
  BlockParamRecord record;
  record.typeCode = sheet.Type();
  record.number = sheet.m_nBlockNumber;
  record.values = sheet.Values();
  record.shown = sheet.Shown();
  bool changed = false;
  if (!ApplyBlockParams(record, &changed, &sheet)) return false;
  // The message-text editor writes its display elements into the block itself.
  if (block && m_pDoc->FindBlockByNumber(record.number) == block)
    changed = ElementListsOf(*block) != elements || changed;
  for (CParamPage* page : sheet.Pages()) page->SetModified(false);
  if (changed) m_pDoc->m_undo.SaveSnapshot(m_pDoc);
  // A sheet that stays open shows what it wrote, as a sheet opened afresh shows it (its
  // number, caption and pages the block's now).
  if (after == SheetAfter::kStaysOpen && block && m_pDoc->FindBlockByNumber(sheet.m_nBlockNumber) == block)
    RenewSheet(sheet, *block);
  return true;
}

void CBlockProperties::RenewSheet(CBlockSheet& sheet, CBlockObj& block) {
  // As the Block Properties command opens it: the block as the user left it (the other
  // blocks' records, which a sheet reads nothing of that a simulation changes, as they run).
  const CKeptRecordScope kept(*m_pDoc, block);
  BlockPageValues values;
  CopyBlockToPage(m_pDoc, block, values);
  sheet.Renew(values, block.m_nOperand, GetBlockSheetCaption(block));
}

bool CBlockProperties::ApplyBlockParams(const BlockParamRecord& record, bool* changed,
                                        const CBlockSheet* sheet) {
  if (changed) *changed = false;
  if (!m_pDoc) return false;
  CBlockObj* block = m_pDoc->FindBlockByNumber(record.number);
  // The record names its block; a block of another kind never takes it.
  if (!block || block->m_nType != record.typeCode) return false;
  const int oldNumber = block->m_nNumber;
  const int oldBehaviour = block->m_nParam26;
  const int oldX1 = block->m_nParam14, oldX2 = block->m_nParam15, oldX5 = block->m_nParam18,
            oldX7 = block->m_nParam20;
  if (!ApplyValues(*block, record.shown, record.values, sheet)) return true;
  if (changed) *changed = true;
  // What follows for the running block alone is the simulation's.
  ApplyLiveOnly(*block, oldX1, oldX2, oldX5, oldX7);
  if (block->m_nType == kTypeInput || block->m_nType == kTypeFunctionKey) {
    // The simulated output follows the new behaviour.
    const int behaviour = block->m_nParam26;
    int& out = block->m_nValue[10];
    if (behaviour == kSimModeFrequency || behaviour == kSimModeMake) {
      if (out == 1) block->m_bChanged[10] = 1;
      out = 0;
    } else if (behaviour == kSimModeBreak) {
      if (out == 0) block->m_bChanged[10] = 1;
      out = 1;
    } else if (oldBehaviour == kSimModeBreak) {
      out = 0;
      block->m_bChanged[10] = 1;
    }
  }
  if (block->m_nNumber != oldNumber) RenumberOpenSheet(oldNumber, block->m_nNumber);
  return true;
}

void CBlockProperties::ApplyLiveOnly(CBlockObj& b, int oldX1, int oldX2, int oldX5, int oldX7) {
  const bool simulating = m_pDoc && m_pDoc->m_bSimulating;
  switch (b.m_nType) {
    case kTypeHCOUNTER:
      if (auto* h = dynamic_cast<CBlockHCOUNTER*>(&b); h && simulating) {
        double referenced = 0;
        ReadReferencedValue(b.m_pRef[0], &referenced);
        h->m_nRemaining = b.m_pRef[0] ? static_cast<int>(referenced) : b.m_nParam9 + b.m_nParam10 * 60;
        if (b.m_nValue[2] == 1) {
          b.m_nParam15 = 0;
          h->m_nOperating = h->m_nOperatingAtStart = 0;
        } else if (b.m_nValue[0] != 0) {
          b.m_nParam15 = oldX2;
          h->m_nOperating = h->m_nOperatingAtStart = oldX1 + oldX2 * 60;
        }
      }
      break;
    case kTypeENCODER:
      if (b.m_nParam20 != oldX7 && m_pDoc) {
        const int first = b.m_nParam20 == 0 ? 100 : 102;
        const CBlockObj* a = m_pDoc->FindBlockByNumber(first);
        const CBlockObj* c = m_pDoc->FindBlockByNumber(first + 1);
        b.m_nValue[b.m_nParam20 == 0 ? 2 : 3] =
            a && c && a->m_nValue[kFirstOutputPin] == 1 && c->m_nValue[kFirstOutputPin] == 1;
      }
      break;
    case kTypeMessageText:
      if (b.m_nParam18 != oldX5) {
        b.m_nParam1 = b.m_nParam18 && b.m_nValue[kFirstOutputPin] == 1 ? 1 : 0;
        if (auto* m = dynamic_cast<CBlockMSGTEXT*>(&b)) m->m_bAckLatch = b.m_nParam18;
      }
      break;
    default:
      break;
  }
}

int CBlockProperties::ShowCurrentParameterValue(CBlockObj& block, CViewContext* view) {
  if (m_sheets.empty()) return 0;
  if (!view) view = m_pView;
  // The value goes to the page in front when it has a value box: the type
  // page, or the weekly timer's cam page (its general page has none). A sheet
  // showing its comment page is passed over; the other sheets go on showing
  // their blocks' values.
  if (CBlockSheet* sheet = FindOpenSheet(block.m_nNumber)) {
    CString text;
    auto* page = dynamic_cast<CBlockParamPage*>(sheet->ActivePage());
    if (page && page->HasValueBox() && FormatCurrentValue(block, view, &text)) page->ShowCurrentValue(text);
  }
  return static_cast<int>(m_sheets.size());
}

bool FormatCurrentValue(CBlockObj& block, CViewContext* view, CString* text) {
  const int t = block.m_nType;
  auto in = [t](int lo, int hi) { return t >= lo && t <= hi; };
  const int value = static_cast<int>(block.m_dValue);
  auto timeText = [&]() {
    CString s;
    if (view) block.FormatTimeText(view, &s);
    *text = s;
    return !s.IsEmpty();
  };
  auto* analog = dynamic_cast<CBlockAnalog*>(&block);
  if (t == kTypeDPR || t == kTypeDDR || t == kTypePLR || t == kTypeCPG) {
    *text = block.m_strValueText;
    return true;
  }
  if (in(kTypeMPLR, kTypeSW) || t == kTypeMATHERR) return timeText();
  if (t == kTypeCOUNTER || t == kTypeENCODER) {
    *text = FormatString(u"%6ld", static_cast<long>(value));
    return true;
  }
  if (t == kTypeHCOUNTER) {
    auto* h = dynamic_cast<CBlockHCOUNTER*>(&block);
    if (!h) return false;
    *text = FormatString(u"MI=%4ldh%2ldm/MN=%5ldh%2ldm/OT=%5ldh%2ldm", static_cast<long>(block.m_nParam10),
                         static_cast<long>(block.m_nParam9), static_cast<long>(h->m_nRemaining / 60),
                         static_cast<long>(h->m_nRemaining % 60), static_cast<long>(h->m_nOperating / 60),
                         static_cast<long>(h->m_nOperating % 60));
    return true;
  }
  if (t == kTypeTHTRG) {
    auto* tr = dynamic_cast<CBlockTHTRG*>(&block);
    const int tenth = static_cast<int>(block.m_dValue * 0.1);
    *text = FormatString(u"%6ld/%02d:%02d%s", static_cast<long>(tr ? tr->m_nMeasured : 0), tenth / 100,
                         tenth % 100, u"s");
    return true;
  }
  if (analog && (in(kFirstAnalogType, kLastAnalogType) || in(kTypeAMATH, kTypeAVGVAL))) {
    if (t == kTypeAWDOG)
      *text = FormatString(u"%6ld/%6ld", static_cast<long>(analog->m_nResult),
                           static_cast<long>(analog->m_nEnableValue));
    else if (t == kTypeADTRG)
      *text = FormatString(u"%6ld/%d", static_cast<long>(analog->m_nResult),
                           analog->m_nThreshold1 + analog->m_nThreshold2);
    else
      *text = FormatString(u"%6ld", static_cast<long>(analog->m_nResult));
    return true;
  }
  if (in(kTypeROL, kTypeSHR) || t == kTypeRAND || t == kTypeMOD || t == kTypeREM ||
      in(kFirstMaskType, kLastMaskType)) {
    *text = FormatString(u"%-6d", value);
    return true;
  }
  if (t == kTypeBCD || t == kTypeCRC16) {
    *text = FormatString(u"0x%04X", value & 0xFFFF);
    return true;
  }
  if (t == kTypeBIN) {
    *text = FormatString(u"%4d", value);
    return true;
  }
  if (t == kTypeSEG) {
    *text = FormatString(u"0x%02X", value & 0xFF);
    return true;
  }
  if (t == kTypeTDT) {
    *text = block.m_strValueText;
    return true;
  }
  if (in(kTypeABS, kTypeLCM)) {
    *text = FormatString(u"%6d", value);
    return true;
  }
  if (t == kTypeARRMXIV || t == kTypeACMXIV || t == kTypeQUAD || t == kTypeLOG || t == kTypeSQRT ||
      in(kTypePOW2, kTypeCSC)) {
    *text = FormatString(u"%d", value);
    return true;
  }
  return false;
}
