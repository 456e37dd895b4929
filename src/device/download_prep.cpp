#include "device/download_prep.h"

#include "editor/ladder_convert.h"
#include "image/download_image.h"
#include "model/model_table.h"
#include "model/zarad_doc.h"
#include "platform/composed_text.h"

bool CheckDocumentForDownload(CZaradDoc& doc, const CZaradDoc* ladder) {
  // A block of a ladder's program may have lost its reader to a coil left out.
  const auto why = [ladder] {
    return ladder ? ReadOnlyByLeftOutCauses(*ladder) : std::map<int, CComposedText>{};
  };
  // A Modbus port numbered past the three is named as a value first; the role after it.
  return CheckUnconnectedBlocks(doc, why) && CheckMessageTexts(doc) && CheckDataLog(doc) &&
         CheckValuesCarried(doc) && CheckModbusPorts(doc) && CheckLinksCarried(doc);
}

bool CompileForDownload(CZaradDoc& doc, TransferImage* out, const SYSTEMTIME* stamp) {
  DownloadImage compiled;
  if (!(stamp ? PrepareDownload(doc, &compiled, *stamp) : PrepareDownload(doc, &compiled))) return false;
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
