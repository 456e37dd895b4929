#!/usr/bin/env bash
# The table of bench_command_growth in instructions (valgrind's callgrind,
# counting the command alone) rather than CPU time: the figures a loaded
# machine cannot disturb. Usage, from a build made by scripts/bench.sh
# (ZOVUZI_BENCH=command_growth scripts/bench.sh builds and runs it):
#   bench/command_growth_counts.sh [build/bench/bench/bench_command_growth]
# ZOVUZI_JOBS sets how many valgrind runs go at once (default 3). A command
# that did not do its work is marked "!" and named below the table. PC->Device's
# preparation of the converted ladder at 8x has a budget: 7,690,000 instructions, 10 %
# over what 33c6e4f took for it in this program (6,995,246, a release build by
# scripts/bench.sh, this file copied into that tree); past it the row is marked "!" and
# the script ends with status 1. A program that is not there, or valgrind missing, is
# named and ends it with status 2.
set -euo pipefail
program=${1:-build/bench/bench/bench_command_growth}
. "$(dirname "$0")/support/counts.sh"
require_programs "$program"
jobs=${ZOVUZI_JOBS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rows=("upload prepare" "upload decode" "upload save" "upload move"
      "converted prepare" "converted decode" "converted save" "converted move"
      "ladder simulate" "limits simulate")
runs=()
for row in "${rows[@]}"; do
  read -r diagram command <<<"$row"
  for scale in 1 2 4 8; do runs+=("$command/$diagram/$scale"); done
done
printf '%s\n' "${runs[@]}" | xargs -d '\n' -P "$jobs" -I{} sh -c '
  name=$(printf "%s" "$1" | tr "/ " "__")
  valgrind --tool=callgrind --toggle-collect="*RunMeasured*" --callgrind-out-file="$2/$name.out" \
    "$3" "--only=$1" >"$2/$name.log" 2>&1 || true
  sed -n "s/.*Collected : \([0-9]*\).*/\1/p" "$2/$name.log" >"$2/$name.count"
  if grep -q "^! " "$2/$name.log"; then echo "$1 $(sed -n "s/^! //p" "$2/$name.log")" >"$2/$name.failed"; fi
' _ {} "$work" "$program"
echo "Instructions of the commands (millions); exponent of the growth from 1x to 8x"
previous=
for row in "${rows[@]}"; do
  read -r diagram command <<<"$row"
  if [ "$diagram" != "$previous" ]; then
    printf '\n%-10s %10s %10s %10s %10s  %s\n' "$diagram" 1x 2x 4x 8x exponent
    previous=$diagram
  fi
  counts=() marks=()
  for scale in 1 2 4 8; do
    name=$(printf '%s' "$command/$diagram/$scale" | tr '/ ' '__')
    counts+=("$(cat "$work/$name.count")")
    if [ -e "$work/$name.failed" ]; then marks+=("!"); else marks+=(" "); fi
  done
  awk -v name="$command" -v a="${counts[0]}" -v b="${counts[1]}" -v c="${counts[2]}" -v d="${counts[3]}" \
    -v ma="${marks[0]}" -v mb="${marks[1]}" -v mc="${marks[2]}" -v md="${marks[3]}" \
    'BEGIN { printf "%-10s %9.2f%s %9.2f%s %9.2f%s %9.2f%s  %8.2f\n", name, a/1e6, ma, b/1e6, mb, c/1e6, mc, d/1e6, md, log(d/a)/log(8) }'
done
if ls "$work"/*.failed >/dev/null 2>&1; then
  printf '\n! the command did not do its work:\n'
  cat "$work"/*.failed | sed 's/^/  /'
fi
prepare_budget=7690000
prepared=$(cat "$work/prepare_converted_8.count")
printf '\nconverted prepare at 8x: %s (budget %s)\n' "$prepared" "$prepare_budget"
if [ -z "$prepared" ] || [ "$prepared" -gt "$prepare_budget" ]; then
  echo "! past its budget"
  exit 1
fi
