#!/usr/bin/env bash
# Instructions of reading diagrams back from their bytes (valgrind's
# callgrind, counting the reading alone): the figures a loaded machine cannot
# disturb.
#   open          CZaradDoc::LoadFromBytes of the benchmarks' sample document
#                 (1,024 function blocks, 512 operands, 2,000 wires), as
#                 bench_file_format's BM_LoadLargeDocument runs it once
#   undo          the Undo that reloads its snapshot, as bench_undo's
#                 BM_UndoReload runs it once
#   paste, undo delete, undo move
#                 bench_editing_growth's commands on its three diagrams at 8x
# Usage, from a release build of the three programs (scripts/bench.sh makes
# one: ZOVUZI_BENCH="file_format undo" scripts/bench.sh builds two of them,
# cmake --build build/bench --target bench_editing_growth the third):
#   bench/reading_counts.sh [build/bench/bench]
# A run that did not count one reading (the program failed, or valgrind
# counted nothing) is marked "!" and the script ends with status 1; a program
# that is not there, or valgrind missing, is named and ends it with status 2.
set -euo pipefail
dir=${1:-build/bench/bench}
. "$(dirname "$0")/support/counts.sh"
require_programs "$dir/bench_file_format" "$dir/bench_undo" "$dir/bench_editing_growth"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# count NAME PATTERN PROGRAM ARGS...: the instructions callgrind collects in
# the functions PATTERN names (and what they call).
count() {
  local name=$1 pattern=$2
  shift 2
  local status=0 file n
  file=$work/$(printf '%s' "$name" | tr '/ ' '__')
  valgrind --tool=callgrind --toggle-collect="$pattern" --callgrind-out-file="$file.out" "$@" \
    >"$file.log" 2>&1 || status=$?
  n=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$file.log")
  if [ "$status" -ne 0 ] || [ -z "$n" ] || [ "$n" -eq 0 ]; then
    printf '%-26s %12s !\n' "$name" "-"
    failed=1
    return
  fi
  awk -v name="$name" -v n="$n" 'BEGIN { printf "%-26s %12.2f\n", name, n / 1e6 }'
}

echo "Instructions of reading (millions)"
count "open sample" 'CZaradDoc::LoadFromBytes*' "$dir/bench_file_format" \
  --benchmark_filter='^BM_LoadLargeDocument$' --benchmark_min_time=0
count "undo sample" 'CUndoBuffer::Undo*' "$dir/bench_undo" --benchmark_filter='^BM_UndoReload$' \
  --benchmark_min_time=0
for diagram in upload converted ladder; do
  for command in paste "undo delete" "undo move"; do
    count "$command $diagram/8" '*RunMeasured*' "$dir/bench_editing_growth" "--only=$command/$diagram/8"
  done
done
exit "$failed"
