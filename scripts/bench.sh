#!/usr/bin/env bash
# Builds the benchmarks in a release build of their own (the tests are not
# configured, and nothing but the benchmark programs and the libraries they
# use is built) and runs them, each with the arguments given, e.g.
#   scripts/bench.sh --benchmark_filter=Scan
# ZOVUZI_BENCH names the programs to build and run (without "bench_",
# separated by blanks; default: all of them), e.g.
#   ZOVUZI_BENCH="image_decode connector_pairs" scripts/bench.sh
# ZOVUZI_JOBS sets the build's parallel jobs (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=${ZOVUZI_JOBS:-$(nproc)}
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZOVUZI_TESTS=OFF -DZOVUZI_BENCHMARKS=ON
programs=()
if [ -n "${ZOVUZI_BENCH:-}" ]; then
  for name in $ZOVUZI_BENCH; do programs+=("bench_${name#bench_}"); done
  cmake --build build/bench -j "$jobs" --target "${programs[@]}"
else
  cmake --build build/bench -j "$jobs" --target benchmarks
  for source in bench/*.cpp; do programs+=("bench_$(basename "$source" .cpp)"); done
fi
# A program whose benchmarks did not all do their work ends with status 1; one
# that takes none of the arguments (a filter that matches none of its
# benchmarks, an option it does not have) ends with status 2 and ran nothing.
# The others still run; this script ends with status 1 when a program did not
# do its work, and with status 2 when no program took the arguments.
failed=()
skipped=()
for program in "${programs[@]}"; do
  echo "== build/bench/bench/$program"
  status=0
  QT_QPA_PLATFORM=offscreen "build/bench/bench/$program" "$@" || status=$?
  if [ "$status" -eq 2 ]; then
    skipped+=("$program")
  elif [ "$status" -ne 0 ]; then
    failed+=("$program")
  fi
done
[ ${#skipped[@]} -gt 0 ] && echo "-- took none of the arguments, ran nothing: ${skipped[*]}" >&2
if [ ${#failed[@]} -gt 0 ]; then
  echo "!! did not do all their work: ${failed[*]}" >&2
  exit 1
fi
if [ ${#skipped[@]} -eq ${#programs[@]} ]; then
  echo "!! no program took the arguments: $*" >&2
  exit 2
fi
