// The benchmarks run with the editor's heap policy (src/app/main.cpp sets it
// first thing), set here before any benchmark allocates.
#include "platform/heap_policy.h"

namespace {

const bool g_heapPolicy = (KeepFreedMemory(), true);

}  // namespace
