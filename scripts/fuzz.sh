#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (an optimised build with AddressSanitizer
# and UndefinedBehaviorSanitizer, warnings as errors) and runs them.
# Usage: scripts/fuzz.sh <target> [libFuzzer options], e.g. scripts/fuzz.sh fuzz_archive -max_total_time=60
#        scripts/fuzz.sh --all [seconds]: builds the whole tree in that build and runs every
#        fuzz target (one per fuzz/fuzz_*.cpp) from its seed corpus for the seconds given
#        (default 3), the targets side by side; new inputs they find are not kept. The
#        run's random seed is fixed (ZOVUZI_FUZZ_SEED, default 1), so a run repeats what the
#        last one on this commit did; give another seed, or run a target alone and long, to
#        look further.
# ZOVUZI_JOBS sets the build's parallel jobs and how many targets run at once (default:
# the number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=${ZOVUZI_JOBS:-$(nproc)}
target=${1:?name a fuzz target, e.g. fuzz_archive, or --all}
shift
# Line tables only (-g1): reports still name files and lines, and the tree stays small.
CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DZOVUZI_SANITIZE=ON -DZOVUZI_LIBFUZZER=ON
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

if [ "$target" != "--all" ]; then
  cmake --build build/fuzz -j "$jobs" --target "$target"
  mkdir -p "build/fuzz/corpus/$target"
  exec "build/fuzz/fuzz/$target" "build/fuzz/corpus/$target" "fuzz/corpus/$target" "$@"
fi

seconds=${1:-3}
cmake --build build/fuzz -j "$jobs"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
targets=()
for source in fuzz/fuzz_*.cpp; do targets+=("$(basename "$source" .cpp)"); done
# One target's run: its new inputs go to a scratch folder, an input that fails it to
# build/fuzz/artifacts, its output to a log shown on failure.
run_one() {
  local name=$1 seconds=$2 scratch=$3
  local seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  mkdir -p "$scratch/$name" build/fuzz/artifacts
  if "build/fuzz/fuzz/$name" -seed="${ZOVUZI_FUZZ_SEED:-1}" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="build/fuzz/artifacts/$name-" "$scratch/$name" "${seeds[@]}" >"$scratch/$name.log" 2>&1; then
    echo "$name: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$scratch/$name.log" | grep -o '[0-9]*$') runs"
  else
    cat "$scratch/$name.log"
    echo "$name: FAILED" >&2
    return 1
  fi
}
export -f run_one
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$scratch"
echo "Fuzzed ${#targets[@]} targets for ${seconds} s each."
