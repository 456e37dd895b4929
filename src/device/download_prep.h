// From a document to what the download sends: the checks before the port opens, which
// compile the document and read its image back, and the compile after it opens, which
// takes their image, with the model the device must match.
#pragma once

#include "device/device_link.h"
#include "image/download_image.h"

class CZaradDoc;

// What the checks before the port prepared of a document: the image they compiled and
// read back, for the compile after the port opens to take as it stands. (Benchmarks that
// build in older trees too ask for it by ZOVUZI_PREPARED_DOWNLOAD.)
#define ZOVUZI_PREPARED_DOWNLOAD 1
struct PreparedDownload {
  const CZaradDoc* doc = nullptr;  // the document it was prepared of; null: nothing prepared
  DownloadImage image;
};

// The checks before the port opens (their messages shown), each once: blocks and their
// connections, then the kinds of block the model runs, the message texts, the data log,
// every value the program image would carry changed and the Modbus blocks' ports; then
// the compile and the read-back of its whole image (read_back.h), which names what would
// not come back from the device as the diagram shows it. True to go on; the image is kept
// in *prepared (when given) for CompileForDownload. A ladder diagram is checked without a
// compile: its program (its Convert to FBD result) is compiled and read back, with the
// ladder given, so that a block that lost its reader to a coil left out is named with
// that cause; the checks the ladder passed are not run again on it. Both are read as the
// user left them, also while they simulate (simulation_records.h). The document is
// only looked at (an index of its connector pairs is lent to it meanwhile; what the
// device needs fitted goes into the image alone, download_image.h): Save writes the
// same bytes afterwards, whether the checks passed or not.
bool CheckDocumentForDownload(CZaradDoc& doc, CZaradDoc* ladder = nullptr,
                              PreparedDownload* prepared = nullptr);
// The image the link sends: the register-order copies of the table image, the program
// area and the message-text pages, and the document's own model and minimum firmware.
// It takes the image the checks prepared of this document (stamped anew with the time
// of the download), else prepares it (its messages shown on failure). The download's
// time stamp is the current time unless given.
bool CompileForDownload(CZaradDoc& doc, TransferImage* out, const SYSTEMTIME* stamp = nullptr,
                        PreparedDownload* prepared = nullptr);
