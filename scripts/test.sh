#!/usr/bin/env bash
# Checks the formatting, builds everything (tests, benchmarks, fuzz targets) in a Debug
# build with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test (each one
# in a process of its own, and each test program whole once, its tests in a shuffled order
# from the fixed seed ZOVUZI_TEST_SEED: 1 unless set, 0 a new seed each run, which the
# program prints; ZOVUZI_TEST_SEED=19 scripts/test.sh tries another order), then builds
# everything once more with clang exactly as scripts/fuzz.sh builds it (optimised,
# warnings as errors, the fuzz targets linked with libFuzzer) and runs every fuzz target
# a few seconds from its seed corpus.
# Both builds carry line tables only (-g1): sanitizer reports still name files and lines,
# and the two build trees stay small enough for a CI machine's disk. Under CI the first
# tree is removed once its tests have passed, before the second one is built.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=${ZOVUZI_JOBS:-$(nproc)}
scripts/format.sh --check
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DZOVUZI_SANITIZE=ON
cmake --build build/test -j "$jobs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
if ! (cd build/test && ctest --output-on-failure -j "$jobs" --timeout 600); then
  # The failures again at the end, where a long log is read first.
  scripts/failed_tests.sh build/test
  exit 8
fi
if [ "${CI:-}" = "true" ]; then
  rm -rf build/test
fi
ZOVUZI_JOBS=$jobs scripts/fuzz.sh --all 3
