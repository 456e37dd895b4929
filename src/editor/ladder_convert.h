// The program that PC->Device sends for a ladder diagram, without a window:
// the rungs' logic as function blocks, gates and operand blocks linked by
// number (Convert to FBD's result before its layout and wires).
#pragma once

class CZaradDoc;

// Fills program, an empty function-block document, with the ladder's program.
void BuildLadderProgram(const CZaradDoc& ladder, CZaradDoc& program);
