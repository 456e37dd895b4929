// Preparing a download: the checks before it, the compile of a document into
// its program image, the start-up logo, both checksums and the register order.
//
// The result, DownloadImage, is what the transfer sends (and reads back for
// comparison). Each area is one run of 16-bit registers:
//   - tableRegisters: 10240 bytes from register 0x8C00 (kTableImageRegister),
//   - programRegisters: the program area (a multiple of 128 bytes, at most
//     0x6000) from register 0xA000 (kProgramAreaRegister),
//   - textRegisters: newer series only, 1280 bytes per message-text block,
//     written with the text-page function; empty otherwise.
// They are already in register (wire) order: register j is the image's
// little-endian word at byte 2j, sent high byte first, so each byte pair of
// the image appears swapped. `image` keeps the same buffers in image byte
// order, as the compiler wrote them; an upload decoder reads that order back
// with FromRegisterOrder.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "image/image_layout.h"
#include "platform/composed_text.h"
#include "platform/cstring.h"
#include "platform/types.h"

class CZaradCoreRule;
class CZaradDoc;

constexpr WORD kTableImageRegister = 0x8C00;
constexpr WORD kProgramAreaRegister = 0xA000;

// The compiled buffers in image byte order.
struct ProgramImage {
  std::vector<BYTE> table;    // kTableImageSize bytes
  std::vector<BYTE> program;  // the program area J
  std::vector<BYTE> pages;    // message-text pages (newer series), else empty
};

struct DownloadImage {
  ProgramImage image;
  std::vector<BYTE> tableRegisters;
  std::vector<BYTE> programRegisters;
  std::vector<BYTE> textRegisters;
  DWORD imageChecksum = 0;  // also at LC byte 1016
  DWORD textChecksum = 0;   // also at LC byte 1012 (newer series)
  WORD imageWords = 0;      // (10240 + program area) / 2, also in PS and LC word 0
  int textPages = 0;        // message-text pages (newer series)
};

// The bytes in register order: each pair swapped (an odd last byte stays).
// The same swap turns register order back into image order.
std::vector<BYTE> ToRegisterOrder(const std::vector<BYTE>& image);
inline std::vector<BYTE> FromRegisterOrder(const std::vector<BYTE>& registers) {
  return ToRegisterOrder(registers);
}

// Image checksum: the DWORDs of the table image from byte 1024 on, plus those
// of the program area, minus (0x6000 - program size) / 4, wrapping.
DWORD ImageChecksum(const std::vector<BYTE>& table, const std::vector<BYTE>& program);
// Message-text checksum: the DWORDs of all pages, wrapping.
DWORD TextChecksum(const std::vector<BYTE>& pages);

// The pre-download check. Refuses with string 601 "There is not any Block(s)
// for DownLoading!" a document without blocks, and with string 607 "Blocks
// without connection to an Output!" one that has no output-like block or a
// block whose output leads nowhere (FBD: a block that is not output-like with
// an output connected to nothing; ladder: a contact so, or a function block
// that no wired contact reads). The refusal names those blocks (the first ten
// by number, then how many more) and is shown through the message sink; the
// result is false then, true when the document may be downloaded. why, when
// given, is asked on a refusal only: its lines replace those of the blocks of
// their numbers (a cause the caller knows).
bool CheckUnconnectedBlocks(const CZaradDoc& doc,
                            const std::function<std::map<int, CComposedText>()>& why = {});

// The blocks checked against the kinds the program's device model runs (ModelRunsBlockType,
// model_blocks.h; a file made elsewhere may declare the older series and hold a PI
// controller, a math block or a data log, which the Hardware page would not let the
// model change to): each of those blocks is named in the Hardware page's words ("B3[Analog
// Multiplexer] : Not supported!", the first ten, then how many more) through the message
// sink, and the result is false; true when the model runs every block.
bool CheckBlocksTheModelRuns(const CZaradDoc& doc);
// The message texts checked against what the device can show: an element
// outside its line (a bar graph running past the line's end), a scope, pointer
// or graph that starts too low, too many bar graphs or I/O status names in a
// character set, a value its record cannot carry (FindMsgUncarriedValue), a
// character of its text the image cannot carry (FindMsgUncarriedCell). The
// first such element or character is named (block, line, columns, the value)
// through the message sink, and the result is false; true when all fit.
bool CheckMessageTexts(const CZaradDoc& doc);
// The data log checked against what the program image carries (newer series):
// a protection its word cannot keep, more items than the device's data log
// has room for, an item naming a number the data log cannot record, a block
// the diagram does not hold or the position of a parameter the block's type
// does not record. The data log or the first such item is named through the
// message sink, and the result is false; true when all fit.
bool CheckDataLog(const CZaradDoc& doc);
// The values of the program's settings and of its function blocks checked
// against what the fields of the program image keep (carried_values.h): the
// first value that would reach the device changed is named (where it stands,
// the field, the value and what the device takes) through the message sink,
// and the result is false; true when all fit.
bool CheckValuesCarried(const CZaradDoc& doc);
// Each Modbus block's port is one the program's properties make the master; else the
// first that is not is named ("Error!, Modbus Block B%d's Port Setting Should be
// Master, Please Check!") through the message sink, and the result is false.
bool CheckModbusPorts(const CZaradDoc& doc);

// Prepares the document's download into *out, each check once: counts the capability
// bits; names what the device cannot take (CheckBlocksTheModelRuns, CheckMessageTexts,
// CheckDataLog, CheckValuesCarried, then a Modbus block whose port is not a Master);
// adjusts the model-dependent block sizes; compiles every list in the device's order;
// reads the image back as an upload would and names what would not come back as the
// document holds it (read_back.h); adds the logo, the checksums and the time stamp, and builds
// the register-order copies. On failure it shows the message (string 604 for a compile
// refused for no cause it can name) and returns false; nothing is sent then. What the
// device needs fitted (a record's length that differs by series, a message text's slot)
// the image alone gets: Save writes the same bytes afterwards. Only the capability
// counters, which no file keeps, are worked out into the document.
bool PrepareDownload(CZaradDoc& doc, DownloadImage* out);
// The same with the download time stamp given (area ID), for repeatable images.
bool PrepareDownload(CZaradDoc& doc, DownloadImage* out, const SYSTEMTIME& stamp);
// The same but for the time stamp, the image checksum and the table's register-order copy,
// left for StampDownload (the download's time is the time it goes). checked: what the
// device cannot take was named already (a ladder's checks, before its conversion is
// prepared): those checks are not run again; the compile and the read-back are.
bool PrepareDownloadToStamp(CZaradDoc& doc, DownloadImage* out, bool checked = false);
// Sets the time stamp of a prepared image (area ID; the current time when stamp is null),
// with the image checksum and the table's register-order copy: the image as it would
// have been prepared at that time.
void StampDownload(DownloadImage& image, const SYSTEMTIME* stamp);

// The compile step alone (lists in ascending number order, header and
// settings areas), on a codec whose buffers are allocated: true on success.
bool CompileProgram(CZaradDoc& doc, CZaradCoreRule& codec);
