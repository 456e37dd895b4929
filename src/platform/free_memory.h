// Giving memory that the program has freed back to the system.
#pragma once

// Hands back to the system the pages of the memory freed so far that the
// heap still holds: the C library keeps freed blocks mapped for the next
// allocation, and blocks freed between blocks still in use stay resident
// however long the program runs. It walks the heap's free blocks, so it is
// for the moments when much has been freed at once, as when a document has
// closed.
void ReturnFreedMemory();
