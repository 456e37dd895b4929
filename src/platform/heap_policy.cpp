#include "platform/heap_policy.h"

#include <cstdlib>  // (defines __GLIBC__ on glibc)

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void KeepFreedMemory() {
#if defined(__GLIBC__)
  // Blocks below 32 MiB (the most the allocator allows) come from the heap, not
  // from a mapping of their own that freeing unmaps; up to 256 MiB free at the
  // heap's top stays there. Both also stop the allocator from moving its own
  // thresholds as the program runs.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}
