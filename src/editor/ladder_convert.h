// The program that PC->Device sends for a ladder diagram, without a window:
// the rungs' logic as function blocks, gates and operand blocks linked by
// number (Convert to FBD's result before its layout and wires).
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "platform/composed_text.h"
#include "platform/cstring.h"
#include "platform/flat_map.h"

class CBlockObj;
class CZaradDoc;

struct LadderProgramParts {
  // Each function block of the ladder (and the data log) with its copy in the
  // program. The copies keep the ladder's numbers, closed up where they leave
  // gaps (the device finds a function block by its place in the program).
  std::vector<std::pair<const CBlockObj*, CBlockObj*>> copies;
  // Each contact of the ladder with the block of the program that reads its
  // operand for its rung (a gate, an output or a function block's copy); a
  // contact that nothing reads (its rung left out or reading a constant) is
  // not listed.
  std::vector<std::pair<const CBlockObj*, const CBlockObj*>> readers;
  // The ladder's blocks by number, as the conversion looked them up: the
  // first block of each number (the power bus before any block) is
  // numbered[numberIds.Find(number)].
  std::vector<const CBlockObj*> numbered;
  FlatIdMap<int, IntHash> numberIds;
};

// Fills program, an empty function-block document, with the ladder's program.
LadderProgramParts BuildLadderProgram(const CZaradDoc& ladder, CZaradDoc& program);

// The limits of the device that a ladder's program passes, a line each as
// Convert to FBD names them ("Output: 70 blocks, 6 more than the limit of
// 64"); none when the device can take it. (Connector pairs are counted only
// in a laid-out conversion.)
std::vector<CComposedText> ProgramLimitsPassed(CZaradDoc& program);
// The message of a simulation started on a ladder whose program passes the
// limits: the lines, and that it is simulated all the same.
CComposedText SimulatedOverLimitsText(const std::vector<CComposedText>& lines);

// The function blocks that the program of a ladder leaves unread because the
// only rungs that read them drive coils left out of it (of two coils on one
// output, the one numbered last decides it): for each, by its number in the
// program, the line that names it and says why, for the refusal of a download.
std::map<int, CComposedText> ReadOnlyByLeftOutCauses(const CZaradDoc& ladder);
