// Ladder diagrams that the conversion tests share with the main window's tests.
#pragma once

class CZaradDoc;

// Fills doc (a ladder diagram with its power bus and no blocks) with a ladder
// within its own limits whose conversion to FBD passes the limit of 1,024
// function blocks: 52 rungs (coils on M0..M39 and Q000..Q013), each of 16
// parallel branches of three make contacts in series, every branch on its own
// three inputs (2,496 contacts; one AND per branch and five ORs per rung).
// The wires join the pins as the editor's wires do, drawn straight.
void BuildLadderPastTheFunctionBlockLimit(CZaradDoc& doc);
