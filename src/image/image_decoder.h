// Rebuilding a diagram from a program image read back from a device.
#pragma once

#include <vector>

#include "image/download_image.h"
#include "platform/composed_text.h"
#include "platform/cstring.h"
#include "platform/types.h"

class CZaradDoc;

// Decodes `image` (table image, program area J and the newer series'
// message-text pages, all in image byte order) into `doc`, a new empty FBD
// document whose model is `modelCode`. The blocks, wires, settings, data log
// and message texts of the image become the document's. Returns false with a
// sentence for the user (in the interface's language) in `error` when the image is
// damaged; the document is then left empty. What the image holds that the diagram
// could not take (an element or data-log item the decode cannot place, a link or a
// reference to a record the image lacks) is named in *leftOut, one text each (when
// given); the decode goes on without it.
bool DecodeProgramImage(const ProgramImage& image, WORD modelCode, CZaradDoc& doc, CString& error,
                        std::vector<CComposedText>* leftOut = nullptr);
// What a device would give back of `image` in an upload, without the layout and the
// wires: the blocks with their links and values, the settings, the message texts and
// the data log, in `doc` (a new empty FBD document). False with the sentence an upload
// would give in `error` when the image could not be read back.
bool ReadBackProgramImage(const ProgramImage& image, WORD modelCode, CZaradDoc& doc, CString& error);
