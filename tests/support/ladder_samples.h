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
// The one message its conversion gives (832 ANDs and 260 ORs).
extern const char16_t* const kPastTheFunctionBlockLimitMessage;

// Fills doc (a ladder diagram with its power bus and no blocks) with 1,000
// latching relays whose set and reset inputs are each a make contact of
// another relay (2,000 contacts). Its conversion stays within the function
// blocks' limit, but every relay stands in one column and each of its 2,000
// wires crosses other blocks: its layout needs 1,994 connector pairs, 94
// more than a diagram may hold.
void BuildLadderPastTheConnectorPairLimit(CZaradDoc& doc);
// The one message its conversion gives.
extern const char16_t* const kPastTheConnectorPairLimitMessage;

// Fills doc (a ladder diagram with its power bus and no blocks) with 70 rungs, each a
// make contact (I000..I015 in turn) and a coil on its own output (Q000..Q105): within a
// ladder's limits, but 70 outputs are 6 more than a function block diagram may hold.
void BuildLadderPastTheOutputLimit(CZaradDoc& doc);
