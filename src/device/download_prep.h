// From a document to what the download sends: the checks before the port opens
// and the compile into the send copies, with the model the device must match.
#pragma once

#include "device/device_link.h"

class CZaradDoc;

// The pre-download checks of the document, before the port opens (their messages
// shown): blocks and their connections, then the message texts, the data log, every
// value the program image would carry changed, the Modbus blocks' ports and every
// link the image would not carry; true to go on. The document is only looked at (an index
// of its connector pairs is lent to it meanwhile).
// For the program of a ladder diagram (its Convert to FBD result) the ladder
// is given: a block that lost its reader to a coil left out is named with
// that cause.
bool CheckDocumentForDownload(CZaradDoc& doc, const CZaradDoc* ladder = nullptr);
// Compiles the document (its messages shown on failure) into the image the link
// sends: the register-order copies of the table image, the program area and the
// message-text pages, and the document's own model and minimum firmware. The
// download's time stamp is the current time unless given.
bool CompileForDownload(CZaradDoc& doc, TransferImage* out, const SYSTEMTIME* stamp = nullptr);
