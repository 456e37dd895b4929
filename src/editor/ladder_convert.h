// The program that PC->Device sends for a ladder diagram, without a window:
// the rungs' logic as function blocks, gates and operand blocks linked by
// number (Convert to FBD's result before its layout and wires).
#pragma once

#include <utility>
#include <vector>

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
};

// Fills program, an empty function-block document, with the ladder's program.
LadderProgramParts BuildLadderProgram(const CZaradDoc& ladder, CZaradDoc& program);
