#!/usr/bin/env bash
# The table of bench_editing_growth in instructions (valgrind's callgrind,
# counting the command alone) rather than CPU time: the figures a loaded
# machine cannot disturb. Usage, from a build made by scripts/bench.sh:
#   bench/editing_growth_counts.sh [build/bench/bench/bench_editing_growth]
# ZOVUZI_JOBS sets how many valgrind runs go at once (default 3). A program
# that is not there, or valgrind missing, is named and ends it with status 2.
set -euo pipefail
program=${1:-build/bench/bench/bench_editing_growth}
. "$(dirname "$0")/support/counts.sh"
require_programs "$program"
jobs=${ZOVUZI_JOBS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
commands=("select all" copy cut paste delete "undo delete" move "undo move" align compile convert)
runs=()
for diagram in upload converted ladder; do
  for command in "${commands[@]}"; do
    if [ "$command" = convert ] && [ "$diagram" != ladder ]; then continue; fi
    for scale in 1 2 4 8; do runs+=("$command/$diagram/$scale"); done
  done
done
printf '%s\n' "${runs[@]}" | xargs -d '\n' -P "$jobs" -I{} sh -c '
  name=$(printf "%s" "$1" | tr "/ " "__")
  valgrind --tool=callgrind --toggle-collect="*RunMeasured*" --callgrind-out-file="$2/$name.out" \
    "$3" "--only=$1" >"$2/$name.log" 2>&1
  sed -n "s/.*Collected : \([0-9]*\).*/\1/p" "$2/$name.log" >"$2/$name.count"
' _ {} "$work" "$program"
echo "Instructions of the editing commands (millions); exponent of the growth from 1x to 8x"
for diagram in upload converted ladder; do
  printf '\n%-12s %10s %10s %10s %10s  %s\n' "$diagram" 1x 2x 4x 8x exponent
  for command in "${commands[@]}"; do
    if [ "$command" = convert ] && [ "$diagram" != ladder ]; then continue; fi
    counts=()
    for scale in 1 2 4 8; do
      counts+=("$(cat "$work/$(printf '%s' "$command/$diagram/$scale" | tr '/ ' '__').count")")
    done
    awk -v name="$command" -v a="${counts[0]}" -v b="${counts[1]}" -v c="${counts[2]}" -v d="${counts[3]}" \
      'BEGIN { printf "%-12s %10.2f %10.2f %10.2f %10.2f  %8.2f\n", name, a/1e6, b/1e6, c/1e6, d/1e6, log(d/a)/log(8) }'
  done
done
