// The large program of the image benchmarks: 128 inputs, 1024 function blocks
// of many families (every input wired to an earlier signal, every fourth
// block named), 64 outputs and 512 flags. The growth benchmark scales the
// function blocks. It is the tests' large program (support/large_diagrams.h).
#pragma once

#include "support/large_diagrams.h"

namespace bench {

using large_diagrams::AddLargeProgram;

}  // namespace bench
