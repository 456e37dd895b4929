// The read-back before a download: what goes to the device must come back from it (in
// an upload) as the diagram shows it, or be refused, named.
//
// The whole image just compiled is read back as Device->PC reads it (without a layout or
// wires): every function block, the output-like operands and the inputs' high speed, the
// data log, the settings areas and the message texts. Each part is compared with the
// document, never with what the compile would write again:
//   - a function block: its kind, what each input reads and whether it is negated, the
//     blocks its parameter references name, every field of the one list of its kind
//     (carried_values.h: each value its record carries and each field its page shows of
//     it, named and shown as its page shows it: a flag as set or not, a real in hundredths
//     as the value it is, a Modbus data address as its area and index), the lines of its
//     parameter text as the diagram draws them, and its name;
//   - an output-like operand: the block it reads; an input: its high speed;
//   - the data log: its input, protection, and each item in turn, and how many;
//   - the settings: each value the settings areas carry, as the program properties and
//     the message-text settings name them; the program's name and password;
//   - a message text: each element (where it stands, how wide the device shows it, what
//     it shows), each character of its lines beside the elements, and its settings.
// A value the image has no place for is not compared. The first difference is named: the
// block (or message text and line, the data log, the settings), what differs, what the
// diagram shows and what would come back, and what to do. A record the device could not
// read back at all is named by the block whose record broke it.
#pragma once

#include "image/download_image.h"

class CZaradCoreRule;
class CZaradDoc;

// Reads back the image the codec compiled from the document (buffers in image byte
// order) and names the first part that would not come back as the document shows it
// through the message sink: false then, true when everything comes back. The blocks of
// records not laid out as their type's are laid out as it for a moment while their
// values are listed; each is given back as it was.
bool CheckReadBack(CZaradDoc& doc, CZaradCoreRule& codec, const ProgramImage& image);
