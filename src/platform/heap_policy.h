// How the process keeps memory it frees: for the next allocation rather than
// handed back to the system.
#pragma once

// Freed memory stays with the process, and large blocks come from the same
// heap as small ones: a document closed and another opened, an undo snapshot
// dropped and the next taken, reuse pages already mapped instead of having
// each page faulted in afresh (a fault costs microseconds; a large document
// touches thousands of pages). Call once, first thing in main().
void KeepFreedMemory();
