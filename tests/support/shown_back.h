// What a device would give back of a diagram, judged by what the diagram shows: the
// tests' own side of PC->Device's read-back. A program image is decoded as Device->PC
// decodes it, and each part is compared with the diagram the way a user sees it, without
// the read-back's code: each function block (by its place among the program's function
// blocks) of its type, what each input reads and whether it is negated, the lines of its
// parameter text (a block it references named by its place) and its name; each
// output-like operand's source; the data log's input, items and how many; the program's
// settings as the decoder gives them back.
//
// Judged by the pages (JudgedBy), each part is also compared as a user reads it: each
// block's Properties sheet, the program properties and the message-text settings, opened
// on the diagram and on what the image gives back, control by control
// (support/shown_pages.h). Both sides are drawn by one clock: the local time read once for
// the judgement, so that what shows the time (a message text's current time or date, the
// time it takes when first drawn) shows the same instant on both.
#pragma once

#include <map>
#include <string>

#include "image/download_image.h"
#include "platform/types.h"

class CZaradDoc;

// The image the compile writes of a diagram as it stands: no check before the compile and
// no read-back after it (what a device would hold). Empty buffers when the compile fails.
ProgramImage CompiledAsItStands(CZaradDoc& doc, const SYSTEMTIME& stamp);

// The first part of the diagram that the image would give back otherwise than the
// diagram shows it, said for a test's failure ("B3: parameter text line 2 shows
// \"05:30m+\", comes back \"05:30s+\""); empty when every part comes back as shown. An
// image that cannot be read back at all says so ("image: ...").
std::string FirstShownOtherwise(const CZaradDoc& doc, const ProgramImage& image);
// Every function block (by its number) that the image would give back otherwise than the
// diagram shows it, with the first thing that differs; an image that cannot be read back
// at all is said under -1.
std::map<int, std::string> BlocksShownOtherwise(const CZaradDoc& doc, const ProgramImage& image);

// The same, judged by the parameter texts alone, or by the pages too: the blocks' (each
// function block's, the data log's and each operand's that comes back), or the blocks'
// and the settings'. (The sheets are opened on the document; it is not changed.)
enum class JudgedBy { kText, kBlockPages, kPages };
std::string FirstShownOtherwise(CZaradDoc& doc, const ProgramImage& image, JudgedBy by);
std::map<int, std::string> BlocksShownOtherwise(CZaradDoc& doc, const ProgramImage& image, JudgedBy by);
