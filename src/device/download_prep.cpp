#include "device/download_prep.h"

#include <map>
#include <utility>

#include "editor/ladder_convert.h"
#include "model/model_table.h"
#include "model/simulation_records.h"
#include "model/zarad_doc.h"
#include "platform/composed_text.h"

bool CheckDocumentForDownload(CZaradDoc& doc, CZaradDoc* ladder, PreparedDownload* prepared) {
  if (prepared != nullptr) *prepared = PreparedDownload{};
  // What goes is what Save writes: during a simulation, the records as the user left them.
  const CKeptRecordsScope kept(doc);
  // A block of a ladder's program may have lost its reader to a coil left out (the ladder,
  // too, as the user left it, also while it simulates).
  const auto why = [ladder] {
    if (ladder == nullptr) return std::map<int, CComposedText>{};
    const CKeptRecordsScope keptLadder(*ladder);
    return ReadOnlyByLeftOutCauses(*ladder);
  };
  if (!CheckUnconnectedBlocks(doc, why)) return false;
  // A ladder goes as its conversion, which is compiled: what its own blocks hold is
  // named before it is converted, and not again in the conversion (its blocks are the
  // ladder's), whose compile and read-back name what would not come back.
  if (doc.IsLadder())
    return CheckBlocksTheModelRuns(doc) && CheckMessageTexts(doc) && CheckDataLog(doc) &&
           CheckValuesCarried(doc) && CheckModbusPorts(doc);
  // Prepared once: the compile after the port opens stamps it with the time it goes.
  DownloadImage image;
  if (!PrepareDownloadToStamp(doc, &image, ladder != nullptr)) return false;
  if (prepared != nullptr) *prepared = PreparedDownload{&doc, std::move(image)};
  return true;
}

bool CompileForDownload(CZaradDoc& doc, TransferImage* out, const SYSTEMTIME* stamp,
                        PreparedDownload* prepared) {
  const CKeptRecordsScope kept(doc);
  DownloadImage compiled;
  if (prepared != nullptr && prepared->doc == &doc) {
    compiled = std::move(prepared->image);
    *prepared = PreparedDownload{};
    StampDownload(compiled, stamp);
  } else if (!(stamp ? PrepareDownload(doc, &compiled, *stamp) : PrepareDownload(doc, &compiled))) {
    return false;
  }
  WORD minFirmware = doc.IsNewerFamily() ? kFirmwareNewer : kFirmwareOlder;
  GetModelName(doc.m_wModelCode, nullptr, &minFirmware);
  out->modelCode = doc.m_wModelCode;
  out->second = doc.m_wFirmware;
  out->minFirmware = minFirmware;
  out->table = std::move(compiled.tableRegisters);
  out->program = std::move(compiled.programRegisters);
  out->texts = std::move(compiled.textRegisters);
  return true;
}
