// The read-back before a download: what goes to the device must come back from it (in
// an upload) as the diagram holds it, or be refused, named.
//
// The compile notes what it writes otherwise than a device reads it back (core_rule.h):
// a link whose word does not name the block the diagram's link names, a record not laid
// out as its type's. A record laid out as its type's is the record the program's own
// block of its kind makes with its values, which an upload reads back to those values
// (the codec's round-trip tests hold every type to it; values past what a field keeps
// are refused before the compile, carried_values.h). The others, and the message texts
// and their elements, are read back here from the image as Device->PC reads it (without
// a layout or wires) and compared with the diagram: a record goes when it is the record a
// block of its type makes with its values and its inputs come back reading what they read,
// an element when the device gives it back where it stands, as wide and showing what it
// shows. The first difference is named: the block or message text, what differs, what the
// diagram holds and what would come back.
#pragma once

#include "image/download_image.h"

class CZaradCoreRule;
class CZaradDoc;

// Reads back the image the codec compiled from the document (buffers in image byte
// order) and names the first part that would not come back as the document holds it
// through the message sink: false then, true when everything comes back. The blocks of
// records not laid out as their type's are laid out as it for a moment while their
// record is made again; each is given back as it was.
bool CheckReadBack(CZaradDoc& doc, CZaradCoreRule& codec, const ProgramImage& image);
