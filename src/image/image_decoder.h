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
// Where a read-back of an image stopped: the part whose bytes the device could not read
// back (the record at a place of the program area, the data log, or the image as a
// whole), with the sentence an upload would give.
struct ReadBackFailure {
  enum Where { kImage, kRecord, kDataLog };
  Where where = kImage;
  int place = -1;  // kRecord: the record's place (0 the first)
  CString error;
};
// What a device would give back of `image` in an upload, without the layout and the
// wires: the blocks with their links and values (a parameter reference that names no
// function block keeps the number it names), the settings, the message texts with
// their characters and the data log, in `doc` (a new empty FBD document). False with
// where and why in *failure when the image could not be read back.
bool ReadBackProgramImage(const ProgramImage& image, WORD modelCode, CZaradDoc& doc,
                          ReadBackFailure* failure);
