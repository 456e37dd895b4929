// The main of the benchmark programs without one of their own.
#include "support/checked_run.h"

int main(int argc, char** argv) {
  return RunCheckedBenchmarks(argc, argv);
}
