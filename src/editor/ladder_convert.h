// The program that PC->Device sends for a ladder diagram, without a window:
// the rungs' logic as function blocks, gates and operand blocks linked by
// number (Convert to FBD's result before its layout and wires).
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "platform/cstring.h"

class CBlockObj;
class CZaradDoc;

// Fills program, an empty function-block document, with the ladder's program;
// returns each function block of the ladder (and the data log) with its copy
// in the program. The copies keep the ladder's numbers, closed up where they
// leave gaps (the device finds a function block by its place in the program).
std::vector<std::pair<const CBlockObj*, CBlockObj*>> BuildLadderProgram(const CZaradDoc& ladder,
                                                                        CZaradDoc& program);

// The function blocks that the program of a ladder leaves unread because the
// only rungs that read them drive coils left out of it (of two coils on one
// output, the one numbered last decides it): for each, by its number in the
// program, the line that names it and says why, for the refusal of a download.
std::map<int, CString> ReadOnlyByLeftOutCauses(const CZaradDoc& ladder);
