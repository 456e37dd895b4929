// The diagram file: CZaradDoc::Serialize and the document's open and save paths.
//
// Layout: the 144-byte head (markers, reserved int, pages, reserved ints), the
// settings, the comment list, the ladder maps (ladder only), the model record
// (read when marker 0 is set), the display and output settings (family 0x51
// and above), the block list, the power-bus list (ladder only), the wires and,
// for every message-text block, its element lists.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "model/block_comment.h"
#include "model/block_library.h"
#include "model/block_registry.h"
#include "model/connect_line_obj.h"
#include "model/diagram_limits.h"
#include "model/doc_queries.h"
#include "model/kept_hundredths.h"
#include "model/model_blocks.h"
#include "model/model_table.h"
#include "model/shell_context.h"
#include "model/simulation_records.h"
#include "model/wire_routing.h"
#include "model/zarad_doc.h"
#include "platform/archive.h"
#include "platform/composed_text.h"
#include "platform/file_util.h"
#include "platform/message_sink.h"
#include "platform/string_table.h"

namespace {

constexpr WORD kModelWithoutRecord = 0x1188;  // the model of a file without a model record
constexpr size_t kMinNamePairBytes = 5;       // int key and an empty string
constexpr size_t kSimSettingBytes = sizeof(int) * 5;
constexpr int kBaudRateCount = 13;

// ---- Lists ----------------------------------------------------------------------

template <typename T>
void StoreList(CArchive& ar, const COwningList<T>& list) {
  ar.WriteCount(static_cast<size_t>(list.GetCount()));
  for (T* obj : list) ar << obj;
}

// Reads an owning list: every entry must be a new object of class cls (no
// back reference, so no object can be in a list twice); a null entry is
// refused because every reader of these lists expects an object.
template <typename T>
void LoadList(CArchive& ar, COwningList<T>& list, const CRuntimeClass* cls, const char16_t* what) {
  const size_t count = ar.ReadCount(CArchive::kMinObjectBytes);
  for (size_t i = 0; i < count; ++i) {
    std::unique_ptr<CObject> obj(ar.ReadNewObject(cls));
    if (!obj)
      ar.ThrowException(CArchiveException::badIndex, TableText(u"empty entry in the %s", TableText(what)));
    list.AddTail(std::unique_ptr<T>(static_cast<T*>(obj.release())));
  }
}

// The class a block of a type code must have in a file (the block library knows).
const CRuntimeClass* ClassOfType(int typeCode) {
  const CBlockLibrary* lib = GetBlockLibrary();
  return lib ? lib->ClassOfType(typeCode) : RUNTIME_CLASS(CBlockObj);
}

void CheckBlockClass(CArchive& ar, const CBlockObj* block) {
  if (ClassOfType(block->m_nType) == block->GetRuntimeClass()) return;
  ar.ThrowException(CArchiveException::badClass, TableText(u"block of type %d stored as %s", block->m_nType,
                                                           AsIs(block->GetRuntimeClass()->m_lpszClassName)));
}

// ---- Head and settings ---------------------------------------------------------

void SerializeHead(CArchive& ar, CZaradDoc& doc) {
  if (ar.IsStoring()) {
    // The model record and the analog-input ranges are always written, so
    // their markers are written set: the file reads back whatever the
    // document's markers say (they differ only before OnOpenDocument marks them).
    BYTE markers[kMarkerCount];
    std::copy(std::begin(doc.m_markers), std::end(doc.m_markers), markers);
    markers[kMarkerModelRecord] = markers[kMarkerAiRanges] = kMarkerSet;
    ar.Write(markers, kMarkerCount);
    ar << doc.m_nReserved0 << doc.m_nPagesAcross << doc.m_nPagesDown;
    for (int v : doc.m_nReservedInts) ar << v;
    return;
  }
  ar.Read(doc.m_markers, kMarkerCount);
  ar >> doc.m_nReserved0 >> doc.m_nPagesAcross >> doc.m_nPagesDown;
  for (int& v : doc.m_nReservedInts) ar >> v;
  doc.m_nPagesAcross = std::clamp(doc.m_nPagesAcross, 1, kMaxDiagramPages);
  doc.m_nPagesDown = std::clamp(doc.m_nPagesDown, 1, kMaxDiagramPages);
}

CString* InfoTexts(CZaradDoc& doc, int i) {
  CString* texts[] = {&doc.m_strCreator,  &doc.m_strProjectName, &doc.m_strInstallationName,
                      &doc.m_strCustomer, &doc.m_strDiagramNo,   &doc.m_strChecked,
                      &doc.m_strLogoFile, &doc.m_strVersion1,    &doc.m_strVersion2,
                      &doc.m_strVersion3};
  return texts[i];
}
constexpr int kInfoTextCount = 10;

// Items 1 to 18. *zoomAt (when given) gets where the zoom lies in the archive's bytes.
void SerializeSettings(CArchive& ar, CZaradDoc& doc, size_t* zoomAt = nullptr) {
  if (ar.IsStoring()) {
    ar << doc.m_strReserved1 << doc.m_strReserved2 << doc.m_nReserved1 << doc.m_strReserved3
       << doc.m_strReserved4 << doc.m_strReserved5;
    ar << doc.m_rcDiagram.left << doc.m_rcDiagram.top << doc.m_rcDiagram.right << doc.m_rcDiagram.bottom;
    ar << doc.m_nKind << doc.m_strProgramName << doc.m_strPassword;
    if (zoomAt) *zoomAt = ar.GetPosition();
    ar << doc.m_fZoom;
    for (int i = 0; i < kInfoTextCount; ++i) ar << *InfoTexts(doc, i);
    ar << doc.m_bShowPropertiesOnNew << doc.m_strComment;
    ar << doc.m_bCopyProtect << doc.m_nRedundancy << doc.m_nSyncTime << doc.m_nTempHigh << doc.m_nTempLow;
    for (const ComPortSettings& port : doc.m_ports) {
      for (int f = 0; f < ComPortSettings::kFieldCount; ++f) ar << *port.Field(f);
    }
    ar << doc.m_bLogoInverse;
    // The flag announces the 960 bytes that follow: without an image it is 0.
    const int hasLogo = doc.m_pLogoImage ? 1 : 0;
    ar << hasLogo;
    if (hasLogo) ar.Write(doc.m_pLogoImage.get(), kLogoImageSize);
    return;
  }

  ar >> doc.m_strReserved1 >> doc.m_strReserved2 >> doc.m_nReserved1 >> doc.m_strReserved3 >>
      doc.m_strReserved4 >> doc.m_strReserved5;
  ar >> doc.m_rcDiagram.left >> doc.m_rcDiagram.top >> doc.m_rcDiagram.right >> doc.m_rcDiagram.bottom;
  for (int* v :
       {&doc.m_rcDiagram.left, &doc.m_rcDiagram.top, &doc.m_rcDiagram.right, &doc.m_rcDiagram.bottom})
    *v = ClampCoordinate(*v);
  ar >> doc.m_nKind;
  if (doc.m_nKind != kDocFbd && doc.m_nKind != kDocLadder) {
    ar.ThrowException(CArchiveException::genericException,
                      TableText(u"unknown diagram kind %d", doc.m_nKind));
  }
  ar >> doc.m_strProgramName >> doc.m_strPassword;
  if (zoomAt) *zoomAt = ar.GetPosition();
  ar >> doc.m_fZoom;
  if (!std::isfinite(doc.m_fZoom) || doc.m_fZoom <= 0.0f) doc.m_fZoom = 1.0f;
  doc.m_fZoom = std::clamp(doc.m_fZoom, kMinZoomFactor, kMaxZoomFactor);
  for (int i = 0; i < kInfoTextCount; ++i) ar >> *InfoTexts(doc, i);
  ar >> doc.m_bShowPropertiesOnNew >> doc.m_strComment;
  ar >> doc.m_bCopyProtect >> doc.m_nRedundancy >> doc.m_nSyncTime >> doc.m_nTempHigh >> doc.m_nTempLow;
  for (ComPortSettings& port : doc.m_ports) {
    for (int f = 0; f < ComPortSettings::kFieldCount; ++f) ar >> *port.Field(f);
  }
  ar >> doc.m_bLogoInverse >> doc.m_bHasLogoImage;
  if (doc.m_bHasLogoImage) {
    auto image = std::make_unique<BYTE[]>(kLogoImageSize);
    ar.Read(image.get(), kLogoImageSize);
    doc.m_pLogoImage = std::move(image);
    doc.m_bHasLogoImage = 1;
  } else {
    doc.m_pLogoImage.reset();
  }
}

// Item 20 (ladder documents).
void SerializeLadderMaps(CArchive& ar, CZaradDoc& doc) {
  if (ar.IsStoring()) {
    ar.WriteCount(doc.m_operandNames.size());
    for (const auto& [key, name] : doc.m_operandNames) ar << static_cast<DWORD>(key) << name;
    ar.WriteCount(doc.m_analogSimSettings.size());
    // A value set on a contact during a simulation goes into its undo step where the
    // save wrote the operand's setting.
    if (CSimulationRecords* kept = doc.GetKeptRecords(); kept && kept->IsSaving())
      kept->NoteSettingsAt(ar.GetPosition());
    for (const auto& [key, setting] : doc.m_analogSimSettings) CZaradDoc::StoreSimSetting(ar, key, setting);
    return;
  }
  // A key can stand in a map once: a second entry with the same key (a damaged key, or
  // a file written by another program) cannot be kept, and is said.
  size_t count = ar.ReadCount(kMinNamePairBytes);
  for (size_t i = 0; i < count; ++i) {
    DWORD key = 0;
    CString name;
    ar >> key >> name;
    if (name.GetLength() > kMaxLabelChars) {
      doc.NoteLoadLoss(TableText(u"The name of operand %u (%d characters) was cut to %d characters.",
                                 static_cast<unsigned>(key), name.GetLength(), kMaxLabelChars));
      name = name.Left(kMaxLabelChars);
    }
    if (!doc.m_operandNames.emplace(key, name).second) {
      doc.NoteLoadLoss(TableText(u"The file names operand %u twice; the second name (\"%ls\") was left out.",
                                 static_cast<unsigned>(key), AsIs(name)));
    }
  }
  count = ar.ReadCount(sizeof(DWORD) + kSimSettingBytes);
  for (size_t i = 0; i < count; ++i) {
    DWORD key = 0;
    AnalogSimSetting setting;
    ar >> key;
    for (int& v : setting.nValues) ar >> v;
    if (!doc.m_analogSimSettings.emplace(key, setting).second) {
      doc.NoteLoadLoss(TableText(
          u"The file holds the simulation setting of operand %u twice; the second one was left out.",
          static_cast<unsigned>(key)));
    }
  }
}

// A list of blocks as the file holds it; during a simulation each block with the record
// the user left it (CSimulationRecords).
void StoreBlockList(CArchive& ar, CZaradDoc& doc, const COwningList<CBlockObj>& list) {
  CSimulationRecords* kept = doc.GetKeptRecords();
  if (kept && kept->IsSaving()) {
    kept->StoreBlocks(ar, list);
  } else {
    StoreList(ar, list);
  }
}

// Reads a counted list of n-byte values into a list of exactly `size` entries:
// missing entries are 0, surplus entries are read and dropped (and said).
template <typename T>
void LoadFixedList(CArchive& ar, CZaradDoc& doc, std::vector<T>& out, size_t size, const char16_t* what) {
  const size_t count = ar.ReadCount(sizeof(T));
  out.assign(size, T{});
  for (size_t i = 0; i < count; ++i) {
    T v{};
    ar >> v;
    if (i < size) out[i] = v;
  }
  if (count > size) {
    doc.NoteLoadLoss(TableText(u"The list of %ls held %d entries; the %d beyond the first %d were left out.",
                               TableText(what), static_cast<int>(count), static_cast<int>(count - size),
                               static_cast<int>(size)));
  }
}

// Items 21 to 23. complete: store and read every item, whatever the markers and
// the family say (the settings a failed load puts back).
void SerializeModelRecord(CArchive& ar, CZaradDoc& doc, bool complete) {
  if (ar.IsStoring()) {
    ar << doc.m_wModelCode << doc.m_wModelAux1 << doc.m_wFirmware << doc.m_wModelAux2 << doc.m_strModelName;
    if (!complete && !doc.IsNewerFamily()) return;
    ar << doc.m_bKeepOutputs;
    ar.WriteCount(doc.m_aqRangeType.size());
    for (BYTE v : doc.m_aqRangeType) ar << v;
    ar.WriteCount(doc.m_aqFixedValue.size());
    for (double v : doc.m_aqFixedValue) ar << v;
    ar << doc.m_nLanguage << doc.m_nLogoTime << doc.m_nContrast << doc.m_nBacklight;
    ar << doc.m_nCharSet1 << doc.m_nCharSet2 << doc.m_nDefaultCharSet << doc.m_nTickerCharMs
       << doc.m_nTickerLineMs << doc.m_nAiFilter << doc.m_nScopeTime;
    ar << doc.m_nAiRangeType0 << doc.m_nAiRangeType1;
    return;
  }

  if (complete || doc.m_markers[kMarkerModelRecord] == kMarkerSet) {
    // A model the table does not know (a newer or foreign device) keeps its code and
    // stored name; the opening shows it as unknown.
    ar >> doc.m_wModelCode >> doc.m_wModelAux1 >> doc.m_wFirmware >> doc.m_wModelAux2 >> doc.m_strModelName;
  } else {
    doc.m_wModelCode = kModelWithoutRecord;
    GetModelName(doc.m_wModelCode, &doc.m_strModelName, &doc.m_wFirmware);
  }
  if (!complete && !doc.IsNewerFamily()) return;
  ar >> doc.m_bKeepOutputs;
  LoadFixedList(ar, doc, doc.m_aqRangeType, kAnalogOutputCount, u"analog output ranges");
  LoadFixedList(ar, doc, doc.m_aqFixedValue, kAnalogOutputCount, u"analog output values");
  ar >> doc.m_nLanguage >> doc.m_nLogoTime >> doc.m_nContrast >> doc.m_nBacklight;
  ar >> doc.m_nCharSet1 >> doc.m_nCharSet2 >> doc.m_nDefaultCharSet >> doc.m_nTickerCharMs >>
      doc.m_nTickerLineMs >> doc.m_nAiFilter >> doc.m_nScopeTime;
  if (complete || doc.m_markers[kMarkerAiRanges] == kMarkerSet)
    ar >> doc.m_nAiRangeType0 >> doc.m_nAiRangeType1;
}

// Everything of the file but the lists, whatever the kind, markers and family
// say: the settings that a failed load puts back.
void SerializeAllSettings(CArchive& ar, CZaradDoc& doc) {
  SerializeHead(ar, doc);
  SerializeSettings(ar, doc);
  SerializeLadderMaps(ar, doc);
  SerializeModelRecord(ar, doc, true);
}

// A setting's name as its page shows it, in the interface's language.
CComposedText SettingName(const CString& caption) {
  return AsIs(CaptionText(caption));
}

// Settings that other parts of the system use as table indices are held to
// their tables: a damaged file gives the nearest valid choice, said with the opening's
// repairs (the diagram opens changed).
void RepairTableIndices(CZaradDoc& doc) {
  const auto hold = [&doc](int& value, int low, int high, const auto& name) {
    const int held = std::clamp(value, low, high);
    if (held == value) return;
    doc.NoteLoadRepair(
        TableText(u"%s is %d in the file, which is none of its choices; it is %d now.", name(), value, held));
    value = held;
  };
  static constexpr int kPortTitles[3] = {177, 178, 179};
  for (int k = 0; k < 3; ++k) {
    ComPortSettings& port = doc.m_ports[static_cast<size_t>(k)];
    const auto field = [k](const char16_t* caption) {
      return [k, caption] {
        return TableText(u"%s: %s", SettingName(UiText(kPortTitles[k], FormatString(u"COM%d", k))),
                         SettingName(caption));
      };
    };
    hold(port.nRole, 0, 2, field(u"Model"));
    hold(port.nProtocol, 0, 2, field(u"Protocol"));
    hold(port.nBaudRate, 0, kBaudRateCount - 1, field(u"Baudrate"));
    hold(port.nParity, 0, 2, field(u"Parity/Databit/Stopbit"));
    hold(port.nDataBits, 0, 1, field(u"Parity/Databit/Stopbit"));
    hold(port.nStopBits, 0, 1, field(u"Parity/Databit/Stopbit"));
    hold(port.nRegisterOrder, 0, 1, field(u"Data Register Index"));
  }
  hold(doc.m_nRedundancy, 0, 2, [] { return SettingName(UiText(1367, u"Redundancy")); });
  hold(doc.m_nCharSet1, 0, 2, [] { return SettingName(u"Character Set1"); });
  hold(doc.m_nCharSet2, 0, 2, [] { return SettingName(u"Character Set2"); });
  hold(doc.m_nDefaultCharSet, 0, 1,
       [] { return TableText(u"%s (%s)", SettingName(u"Default"), SettingName(u"Language setting")); });
  hold(doc.m_nAiFilter, 0, 4, [] { return SettingName(u"Analog input filter timer"); });
  for (size_t i = 0; i < doc.m_aqRangeType.size(); ++i) {
    int type = doc.m_aqRangeType[i];
    hold(type, 0, 1, [i] {
      return TableText(u"%s (%s)", SettingName(u"Set analog outputs value range type"),
                       AsIs(FormatString(u"AQ%d", static_cast<int>(i) + 1)));
    });
    doc.m_aqRangeType[i] = static_cast<BYTE>(type);
  }
}

// A block's name and label as long as the editor lets them be typed: a longer one (a
// damaged or foreign file) is cut, with a warning.
void CutOverlongTexts(CZaradDoc& doc, CBlockObj& block) {
  if (block.m_strName.GetLength() > kMaxBlockNameChars) {
    doc.NoteLoadLoss(TableText(u"The name of block %s (%d characters) was cut to %d characters.",
                               BlockNameForMessages(&doc, block), block.m_strName.GetLength(),
                               kMaxBlockNameChars));
    block.m_strName = block.m_strName.Left(kMaxBlockNameChars);
  }
  if (block.m_strLabel.GetLength() > kMaxLabelChars) {
    doc.NoteLoadLoss(TableText(u"The label of block %s (%d characters) was cut to %d characters.",
                               BlockNameForMessages(&doc, block), block.m_strLabel.GetLength(),
                               kMaxLabelChars));
    block.m_strLabel = block.m_strLabel.Left(kMaxLabelChars);
  }
}

// ---- After the lists -------------------------------------------------------------

// The per-block pass: the message-text element lists (item 27) in block
// order, the data-log items' blocks and the parameter references.
void ReadElementListsAndResolve(CArchive& ar, CZaradDoc& doc) {
  const bool newer = doc.IsNewerFamily();
  const bool hasMarker = doc.m_markers[kMarkerModelRecord] == kMarkerSet;
  for (CBlockObj* block : doc.m_blocks) {
    if (block->HasElementLists()) {
      if (newer || hasMarker) {
        block->SerializeElementLists(ar);
      } else {
        block->LoadOldElementList(ar);
      }
      continue;
    }
    block->ResolveOnLoad(doc, newer);
  }
}

CComposedText WireWarning(const WireFaultReport& r) {
  return TableText(
      u"A connection from block %d pin %d to block %d pin %d names no block or pin of the diagram and "
      u"was removed.",
      r.nStartNumber, r.nStartPin, r.nEndNumber, r.nEndPin);
}

// The warnings of one load in one message: the first few, then how many more; all of
// them go to the information window. A load that left something out says that Save
// will not write over the file without asking; one that repaired what it read (changed)
// says that the diagram is marked changed.
void ReportLoadWarnings(const CString& path, const std::vector<CComposedText>& warnings, bool losses,
                        bool changed) {
  if (warnings.empty()) return;
  constexpr size_t kShown = 5;
  const CComposedText head =
      TableText(losses ? u"\"%ls\" is damaged; it was opened without the parts that could not be used:"
                       : u"\"%ls\" was repaired while it opened:",
                AsIs(VisibleName(path)));
  CComposedText text = head;
  CComposedText all = head;
  for (size_t i = 0; i < warnings.size(); ++i) {
    all += AsIs(u"\n") + warnings[i];
    if (i < kShown) text += AsIs(u"\n") + warnings[i];
  }
  if (warnings.size() > kShown) {
    text += AsIs(u"\n") + TableText(u"... and %d more (see the information window).",
                                    static_cast<int>(warnings.size() - kShown));
  }
  if (losses) {
    text +=
        AsIs(u"\n\n") +
        TableText(u"Save will ask before it writes over the file; use Save As to keep the file as it is.");
  } else if (changed) {
    text += AsIs(u"\n\n") + TableText(
                                u"The diagram is marked as changed: Save writes it as the window shows it; "
                                u"closing it without saving leaves the file as it is.");
  }
  GetMessageSink().AppendInformation(all + AsIs(u"\n"));
  AfxMessageBox(text, MB_OK | MB_ICONWARNING);
}

// The counts that lay a block out, where a file gives a function block (or the data log)
// other ones than a device gives back for its type: its inputs where a pin it would gain or
// lose is drawn, and the link slots its record walks. The block takes its type's (the pins
// it gains open, as a new block of its type has them), and the wires into its inputs follow
// their pins; an input it would lose that a wire feeds stays, and PC->Device names that
// wire.
void FitLayoutToType(CZaradDoc& doc, std::vector<CComposedText>* said) {
  const CBlockLibrary* library = GetBlockLibrary();
  if (library == nullptr) return;
  std::unordered_map<int, std::unique_ptr<CBlockObj>> types;
  std::unordered_set<const CBlockObj*> moved;
  for (CBlockObj* block : doc.m_blocks) {
    const bool log = block->m_nType == kTypeDataLog;
    if (!log && CZaradDoc::GetTypeClass(static_cast<UINT>(block->m_nType)) != 2) continue;
    auto found = types.find(block->m_nType);
    if (found == types.end())
      found =
          types.emplace(block->m_nType, library->CreateBlock(block->m_nType, BlockContext::For(&doc))).first;
    const CBlockObj* type = found->second.get();
    if (type == nullptr || type->GetRuntimeClass() != block->GetRuntimeClass()) continue;
    const CComposedText name = log ? TableText(u"The data log")
                                   : AsIs(FormatString(u"B%d", block->m_nNumber - kFirstFunctionBlockNumber));
    const int held = block->m_nInputs;
    const int typeHas = type->m_nInputs;
    // Only a pin one of them draws and the other has not lays the block out otherwise: a pin
    // of no type, which is never drawn and holds no link, is the same had or not (a NOT mask
    // filed with its one input opens as filed; the device gets the same record).
    bool wired = false;
    bool drawn = false;
    for (int pin = typeHas; pin < held && pin < kMaxInputPins; ++pin) {
      wired = wired || block->m_nSource[pin] >= kFirstInputOperand;
      drawn = drawn || block->m_nPinType[pin] != PIN_NONE;
    }
    for (int pin = held; pin < typeHas && pin < kMaxInputPins; ++pin)
      drawn = drawn || type->m_nPinType[pin] != PIN_NONE;
    if (held != typeHas && !wired && drawn) {
      // A pin it gains keeps the link its slot holds; any other slot takes its type's.
      for (int pin = std::min(held, typeHas); pin < std::max(held, typeHas) && pin < kMaxInputPins; ++pin) {
        if (pin >= held || block->m_nSource[pin] < kFirstInputOperand)
          block->m_nSource[pin] = type->m_nSource[pin];
        block->m_nPinType[pin] = type->m_nPinType[pin];
      }
      block->m_nInputs = typeHas;
      moved.insert(block);
      said->push_back(
          TableText(u"%s: a device lays a block of its kind out with %d inputs; the file gave it %d. "
                    u"It has %d now.",
                    name, typeHas, held, typeHas));
    }
    // (The link slots of the types whose records walk them.)
    if (type->m_nLinkSlots > 0 && block->m_nLinkSlots != type->m_nLinkSlots) {
      said->push_back(
          TableText(u"%s: a device lays the record of a block of its kind out with %d link slots; the "
                    u"file gave it %d. It has %d now.",
                    name, type->m_nLinkSlots, block->m_nLinkSlots, type->m_nLinkSlots));
      block->m_nLinkSlots = type->m_nLinkSlots;
    }
  }
  // The wires into the inputs of a block whose pins moved end where its pins now stand.
  if (moved.empty()) return;
  for (CConnectLineObj* wire : doc.m_connections) {
    for (const bool atStart : {true, false}) {
      const CBlockObj* block = atStart ? wire->m_pStartBlock : wire->m_pEndBlock;
      const int pin = atStart ? wire->m_nStartPin : wire->m_nEndPin;
      CRect r;
      if (block == nullptr || pin >= kFirstOutputPin || moved.count(block) == 0 ||
          !GetPinRect(&r, block, pin))
        continue;
      RouteConnection(wire, (r.left + r.right) / 2, (r.top + r.bottom) / 2, atStart ? TRUE : FALSE,
                      kLegInput);
    }
  }
}

}  // namespace

// A file made elsewhere may hold values a device keeps otherwise (a real past the
// hundredths it keeps, a value the series' record has no place for, counts that lay a block
// out otherwise than its type): the diagram takes them as the device keeps them, so that
// what it shows, what it simulates and what PC->Device sends are one value; each is said
// with the opening's repairs, which mark the diagram changed. Nothing of the file is left
// out: the document holds what the device would (a save writes that, and the next opening
// of a file not saved sets and says it again).
void CZaradDoc::FitValuesToDevice() {
  CZaradDoc& doc = *this;
  const bool newer = doc.IsNewerFamily();
  std::vector<CComposedText> said;
  FitLayoutToType(doc, &said);
  for (CBlockObj* block : doc.m_blocks) block->FitToDevice(newer, &said);
  // The analog outputs' fixed values, which the newer series' image keeps.
  for (size_t i = 0; newer && i < doc.m_aqFixedValue.size(); ++i) {
    double& value = doc.m_aqFixedValue[i];
    const double kept = KeptInHundredths(value);
    if (kept == value || std::isnan(value)) continue;
    said.push_back(TableText(
        u"A device keeps the fixed value of AQ%d in hundredths; %ls in the file is %ls now.",
        static_cast<int>(i) + 1, AsIs(FormatString(u"%.15g", value)), AsIs(FormatString(u"%.2f", kept))));
    value = kept;
  }
  for (const CComposedText& text : said) doc.NoteLoadRepair(text);
}

namespace {

// A file made elsewhere may declare a model that does not run some of its blocks (the
// Hardware page does not change a program to such a model): they are named as it opens,
// as PC->Device will name them when it refuses the program. A model the table does not
// know is said as unknown instead.
void ReportBlocksTheModelDoesNotRun(const CZaradDoc& doc, const CString& path) {
  if (GetModelName(doc.m_wModelCode, nullptr, nullptr) < 0) return;
  const std::vector<const CBlockObj*> notRun = BlocksTheModelDoesNotRun(doc);
  if (notRun.empty()) return;
  const bool one = notRun.size() == 1;
  const CComposedText text =
      TableText(one ? u"\"%ls\" holds a block that its device model, %s, does not run:"
                    : u"\"%ls\" holds blocks that its device model, %s, does not run:",
                AsIs(VisibleName(path)), ModelNameText(doc.m_wModelCode)) +
      AsIs(u"\n") + NotSupportedLines(notRun) + AsIs(u"\n") +
      TableText(
          one ? u"PC->Device refuses the program until the block is removed, or a device model that runs "
                u"it is chosen on the Hardware page of File > Properties."
              : u"PC->Device refuses the program until the blocks are removed, or a device model that "
                u"runs them is chosen on the Hardware page of File > Properties.");
  GetMessageSink().AppendInformation(text + AsIs(u"\n"));
  AfxMessageBox(text, MB_OK | MB_ICONWARNING);
}

std::filesystem::path ToPath(const CString& path) {
  return std::filesystem::path(CStringToFileName(path));
}

// How much of a file is looked at before the rest is read.
constexpr size_t kHeadBytes = 64 * 1024;

bool MarkersAreSet(std::span<const BYTE> bytes) {
  return bytes.size() >= kMarkerCount && std::all_of(bytes.begin(), bytes.begin() + kMarkerCount, [](BYTE b) {
           return b == kMarkerSet || b == kMarkerClear;
         });
}

}  // namespace

// A file's bytes (or the first of them) are a diagram file's when its markers are
// markers, or its head and settings read.
CZaradDoc::HeadCheck CZaradDoc::CheckHead(std::span<const BYTE> bytes, bool whole) {
  if (MarkersAreSet(bytes)) return HeadCheck::kDiagram;
  CZaradDoc scratch;
  try {
    CArchive probe(bytes.data(), bytes.size());
    probe.m_pDocument = &scratch;
    SerializeHead(probe, scratch);
    SerializeSettings(probe, scratch);
  } catch (const CArchiveException& e) {
    // Bytes that end inside the settings say nothing while more of the file follows.
    return !whole && e.m_cause == CArchiveException::endOfFile ? HeadCheck::kUndecided
                                                               : HeadCheck::kNotDiagram;
  }
  return HeadCheck::kDiagram;
}

CBlockNumberIndexScope::CBlockNumberIndexScope(const CZaradDoc& doc) : m_doc(doc) {
  if (doc.m_pNumberIndex != nullptr || doc.m_pNumbering != nullptr) return;  // an outer one answers
  m_index.reserve(static_cast<size_t>(doc.m_blocks.GetCount()));
  for (CBlockObj* block : doc.m_blocks) m_index.emplace(block->m_nNumber, block);  // the first one wins
  m_doc.m_pNumberIndex = &m_index;
  m_bOwner = true;
}

CBlockNumberIndexScope::~CBlockNumberIndexScope() {
  if (m_bOwner) m_doc.m_pNumberIndex = nullptr;
}

// ---- Serialize -------------------------------------------------------------------

void CZaradDoc::StoreSimSetting(CArchive& ar, UINT operand, const AnalogSimSetting& setting) {
  ar << static_cast<DWORD>(operand);
  for (int v : setting.nValues) ar << v;
}

void CZaradDoc::Serialize(CArchive& ar) {
  if (ar.m_pDocument == nullptr) ar.m_pDocument = this;
  if (ar.IsStoring()) {
    SerializeHead(ar, *this);
    SerializeSettings(ar, *this, &m_nZoomOffset);
    StoreList(ar, m_comments);
    if (IsLadder()) SerializeLadderMaps(ar, *this);
    SerializeModelRecord(ar, *this, false);
    StoreBlockList(ar, *this, m_blocks);
    if (IsLadder()) StoreBlockList(ar, *this, m_powerBus);
    StoreList(ar, m_connections);
    // Always the eight lists: the head says the model record is present.
    for (CBlockObj* block : m_blocks) {
      if (block->HasElementLists()) block->SerializeElementLists(ar);
    }
    return;
  }

  SerializeHead(ar, *this);
  // A file with the model record was written by a Unicode build: every string of it
  // carries the UTF-16 tag, and one that does not is damaged. Only files of the oldest
  // form hold 8-bit strings.
  ar.SetUnicodeStringsOnly(m_markers[kMarkerModelRecord] == kMarkerSet);
  SerializeSettings(ar, *this, &m_nZoomOffset);
  LoadList(ar, m_comments, RUNTIME_CLASS(CBlockComment), u"comment list");
  for (CBlockComment* comment : m_comments) {
    if (comment->m_strText.GetLength() <= kMaxCommentChars) continue;
    NoteLoadLoss(TableText(u"A comment of %d characters was cut to %d characters.",
                           comment->m_strText.GetLength(), kMaxCommentChars));
    comment->m_strText = comment->m_strText.Left(kMaxCommentChars);
  }
  if (IsLadder()) SerializeLadderMaps(ar, *this);
  SerializeModelRecord(ar, *this, false);
  RepairTableIndices(*this);

  LoadList(ar, m_blocks, RUNTIME_CLASS(CBlockObj), u"block list");
  // The block list no longer changes: numbers resolve through an index from here on (a
  // cut text's message names a ladder element through the element it addresses).
  CBlockNumberIndexScope index(*this);
  for (CBlockObj* block : m_blocks) {
    CheckBlockClass(ar, block);
    CutOverlongTexts(*this, *block);
  }
  if (IsLadder()) {
    LoadList(ar, m_powerBus, ClassOfType(kTypePowerBus), u"power-bus list");
    for (CBlockObj* bus : m_powerBus) CheckBlockClass(ar, bus);
    // Files written after an undo could hold a power bus more than once: the first
    // one is the diagram's, the others are dropped before any wire can reach them.
    if (const int buses = m_powerBus.GetCount(); buses > 1) {
      std::unique_ptr<CBlockObj> first = m_powerBus.DetachHead();
      m_powerBus.DeleteAll();
      m_powerBus.AddTail(std::move(first));
      NoteLoadLoss(TableText(
          u"The diagram held %d power buses; the first was kept and the others were removed.", buses));
    }
  }
  LoadList(ar, m_connections, RUNTIME_CLASS(CConnectLineObj), u"connection list");
  ReadElementListsAndResolve(ar, *this);
}

void CZaradDoc::CheckForeignObjects(const COwningList<CBlockObj>& blocks,
                                    const COwningList<CBlockComment>& comments) {
  CArchive out;
  out.m_pDocument = this;
  for (const CBlockObj* block : blocks) {
    // The power bus and codes without a kind are never in a block list the editor made.
    if (GetTypeClass(static_cast<UINT>(block->m_nType)) == 0 || !GetBlockLibrary() ||
        !GetBlockLibrary()->CreateBlock(block->m_nType, BlockContext{}))
      out.ThrowException(CArchiveException::badClass,
                         TableText(u"block of type %d in a block list", block->m_nType));
    if (block->m_strName.GetLength() > kMaxBlockNameChars || block->m_strLabel.GetLength() > kMaxLabelChars)
      out.ThrowException(CArchiveException::genericException,
                         TableText(u"a block name or label longer than a block holds (%d characters)",
                                   std::max(block->m_strName.GetLength(), block->m_strLabel.GetLength())));
  }
  for (const CBlockComment* comment : comments) {
    if (comment->m_strText.GetLength() > kMaxCommentChars)
      out.ThrowException(CArchiveException::genericException,
                         TableText(u"a comment of %d characters (a comment holds at most %d)",
                                   comment->m_strText.GetLength(), kMaxCommentChars));
  }
  StoreList(out, blocks);
  StoreList(out, comments);
  CArchive in(out.TakeBytes());
  in.m_pDocument = this;
  COwningList<CBlockObj> readBlocks;
  COwningList<CBlockComment> readComments;
  LoadList(in, readBlocks, RUNTIME_CLASS(CBlockObj), u"block list");
  for (CBlockObj* block : readBlocks) CheckBlockClass(in, block);
  LoadList(in, readComments, RUNTIME_CLASS(CBlockComment), u"comment list");
}

std::vector<BYTE> CZaradDoc::SaveToBytes() {
  // Room for the size of a file stored before, if any: the bytes go into one
  // buffer of the size they need rather than one that grows by doubling.
  CArchive ar;
  ar.Reserve(std::max(m_fileBuffer.capacity(), m_nStoredSize));
  ar.m_pDocument = this;
  const CKeptRecordsSave kept(*this);  // a simulation's states are not saved
  Serialize(ar);
  std::vector<BYTE> bytes = ar.TakeBytes();
  m_nStoredSize = bytes.size();
  return bytes;
}

const std::vector<BYTE>& CZaradDoc::SaveToBuffer() {
  CArchive ar;
  ar.ReuseBuffer(std::move(m_fileBuffer));
  ar.m_pDocument = this;
  const CKeptRecordsSave kept(*this);  // a simulation's states are not saved
  Serialize(ar);                       // on an exception the buffer goes; the next save starts a new one
  m_fileBuffer = ar.TakeBytes();
  return m_fileBuffer;
}

bool CZaradDoc::LoadFromBytes(const std::vector<BYTE>& bytes, const std::string& fileName, CString* error,
                              bool* recognised) {
  // The mark of a document opened without parts of its file stays as it is: it says what
  // the document's file holds, and a reload from an undo step does not change that file.
  m_loadWarnings.clear();
  m_bChangedOnLoad = false;
  const bool hadLosses = m_bOpenedWithLosses;
  if (recognised) *recognised = true;
  DeleteContents();

  CArchive backup;
  SerializeAllSettings(backup, *this);
  std::vector<BYTE> saved = backup.TakeBytes();
  // The head is stored with its model and range markers set; keep the markers as they are.
  BYTE markers[kMarkerCount];
  std::copy(std::begin(m_markers), std::end(m_markers), markers);
  // The maps hold what the bytes hold, nothing of before (a failed load puts them back).
  m_operandNames.clear();
  m_analogSimSettings.clear();

  m_nTrailingBytes = 0;
  try {
    // Read where the bytes lie: a large file is not copied again.
    CArchive ar(bytes.data(), bytes.size());
    ar.SetFileName(fileName);
    ar.m_pDocument = this;
    Serialize(ar);
    m_nTrailingBytes = ar.GetBytesLeft();
  } catch (const CArchiveException& e) {
    DeleteContents();
    m_operandNames.clear();
    m_analogSimSettings.clear();
    m_loadWarnings.clear();
    m_bOpenedWithLosses = hadLosses;
    // A diagram file whose markers or head and settings read is damaged; anything
    // else is no diagram file.
    if (recognised) *recognised = CheckHead(bytes, true) == HeadCheck::kDiagram;
    CArchive restore(std::move(saved));
    SerializeAllSettings(restore, *this);
    std::copy(std::begin(markers), std::end(markers), m_markers);
    if (error) *error = e.GetErrorMessage();
    return false;
  }

  for (const WireFaultReport& r : CConnectLineObj::DropFaultyConnections(this)) NoteLoadLoss(WireWarning(r));
  // Bytes after the end of what was read belong to nothing the diagram holds: most often
  // a count in the file was damaged and everything after it went unread.
  if (m_nTrailingBytes > 0) {
    NoteLoadLoss(
        TableText(u"%lld bytes at the end of the file could not be read and are missing from the diagram.",
                  static_cast<long long>(m_nTrailingBytes)));
  }
  if (m_markers[kMarkerModelRecord] == kMarkerSet && GetModelName(m_wModelCode, nullptr, nullptr) < 0) {
    m_loadWarnings.push_back(
        TableText(u"The device model 0x%04X is unknown.", static_cast<unsigned>(m_wModelCode)));
  }
  MeasureContents();
  MakePowerBus();
  return true;
}

// ---- Open and save ---------------------------------------------------------------

void CZaradDoc::NoteLoadLoss(const CComposedText& text) {
  m_loadWarnings.push_back(text);
  m_bOpenedWithLosses = true;
  m_bChangedOnLoad = true;
}

void CZaradDoc::NoteLoadRepair(const CComposedText& text) {
  m_loadWarnings.push_back(text);
  m_bChangedOnLoad = true;
}

CString CZaradDoc::GetModelPaneText() const {
  return ModelNameText(m_wModelCode).Shown();
}

BOOL CZaradDoc::OnOpenDocument(const CString& path, CString* error) {
  std::vector<BYTE> bytes;
  // The head first: a large file that is no diagram is not read as a whole.
  std::uint64_t fileSize = 0;
  // The file read, as a save in place of it looks for it again.
  FileSeen seen;
  std::string readError =
      ReadFileHead(ToPath(path), bytes, kHeadBytes, kMaxDiagramFileBytes, &fileSize, &seen);
  bool notDiagram = false;
  if (readError.empty() && bytes.size() < fileSize) {
    notDiagram = CheckHead(bytes, false) == HeadCheck::kNotDiagram;
    if (!notDiagram) readError = ReadFileBytes(ToPath(path), bytes, kMaxDiagramFileBytes, &seen);
  }
  CComposedText message;
  if (!readError.empty()) {
    message = AsIs(readError);  // names the file and the cause
  } else if (notDiagram) {
    message = TableText(u"\"%ls\" is not a diagram file.", AsIs(VisibleName(path)));
    GetMessageSink().AppendInformation(message + AsIs(u"\n"));
  } else {
    CString details;
    bool recognised = true;
    // The file read now is the one the mark speaks of.
    const bool hadLosses = m_bOpenedWithLosses;
    m_bOpenedWithLosses = false;
    if (!LoadFromBytes(bytes, CStringToFileName(path), &details, &recognised)) {
      m_bOpenedWithLosses = hadLosses;
      // One sentence for the user; what exactly failed goes to the information window.
      message = TableText(
          recognised ? u"\"%ls\" is damaged and cannot be opened." : u"\"%ls\" is not a diagram file.",
          AsIs(VisibleName(path)));
      GetMessageSink().AppendInformation(message + AsIs(u"\n") + AsIs(details) + AsIs(u"\n"));
    }
  }
  if (!message.IsEmpty()) {
    if (error) *error = message.Shown();
    return FALSE;
  }
  m_fileSeen = seen;
  FitValuesToDevice();

  // A model the table does not know: new documents keep the last known model.
  if (GetModelName(m_wModelCode, &m_strModelName, &m_wFirmware) >= 0) g_CurrentModelCode = m_wModelCode;

  m_markers[kMarkerModelRecord] = m_markers[kMarkerAiRanges] = kMarkerSet;
  if (m_markers[kMarkerPinTypes] != kMarkerSet) {
    m_markers[kMarkerPinTypes] = kMarkerSet;
    for (CBlockObj* block : m_blocks) block->GetPinTypeRow(this);
  }

  // The file's bytes are read: their buffer, in memory already and about the size the
  // document stores to, takes the first storing (the undo step just below) instead
  // of a new one that would grow by doubling.
  if (bytes.capacity() > m_fileBuffer.capacity()) m_fileBuffer = std::move(bytes);

  // The loaded state is where the history starts: nothing to undo yet, and the
  // first Undo after an edit gives back exactly what the file holds. Every change the
  // opening made shows as a change of the diagram (the store marks it): closing asks, and
  // Save writes what the window shows (asking first where a part of the file was left out).
  m_undo.RestartWith(this,
                     m_bChangedOnLoad ? CUndoBuffer::Baseline::kUnsaved : CUndoBuffer::Baseline::kFileHolds);

  ReportLoadWarnings(path, m_loadWarnings, m_bOpenedWithLosses, m_bChangedOnLoad);
  ReportBlocksTheModelDoesNotRun(*this, path);
  return TRUE;
}

CComposedText CZaradDoc::CheckFileSize(size_t bytes) {
  if (bytes <= kMaxDiagramFileBytes) return {};
  return TableText(u"The diagram needs %ls, more than the %d MB a diagram file may hold.",
                   AsIs(MegabytesText(bytes, kMaxDiagramFileBytes)),
                   static_cast<int>(kMaxDiagramFileBytes >> 20));
}

CComposedText CZaradDoc::TakeSaveNotice() {
  return std::exchange(m_saveNotice, CComposedText());
}

bool CZaradDoc::TakeSaveDeclined() {
  return std::exchange(m_saveDeclined, false);
}

bool CZaradDoc::OnSaveDocument(const CString& path, CString* error, const FileSeen* over, FileSeen* written) {
  const std::vector<BYTE>& bytes = SaveToBuffer();
  // A file the program would not read back is not written.
  if (const CComposedText tooLarge = CheckFileSize(bytes.size()); !tooLarge.IsEmpty()) {
    if (error) *error = TableText(u"Cannot save \"%ls\": %s", AsIs(VisibleName(path)), tooLarge).Shown();
    return false;
  }
  const std::string result =
      SaveBytesAtomically(ToPath(path), bytes, SaveLinks::kFollow, FileDurability::kDurable, &m_saveNotice,
                          &m_saveDeclined, over, written);
  if (!result.empty()) {
    if (error) *error = CString::FromUtf8(result);  // names the file and the cause
    return false;
  }
  // The mark of unsaved changes now compares with these bytes.
  m_undo.NoteSaved(this);
  // The document's own file (or the first file of a document without one) now holds what
  // the diagram holds; a copy saved under another name leaves the document's file as it was.
  if (GetPathName().IsEmpty() || IsSameFile(ToPath(path), ToPath(GetPathName()))) m_bOpenedWithLosses = false;
  return true;
}
