#!/usr/bin/env bash
# The table of bench_editing_growth in instructions (valgrind's callgrind,
# counting the command alone) rather than CPU time: the figures a loaded
# machine cannot disturb. Usage, from a build made by scripts/bench.sh:
#   bench/editing_growth_counts.sh [build/bench/bench/bench_editing_growth]
# ZOVUZI_JOBS sets how many valgrind runs go at once (default 3). A command
# that did not do its work (the program's "! " lines; a run that ended with another
# status than 0, or that valgrind counted nothing of) is marked "!" and named below
# the table, and the script ends with status 1. A program that is not there, or
# valgrind missing, is named and ends it with status 2.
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
printf '%s\n' "${runs[@]}" | count_runs "$work" "$program" "$jobs"
echo "Instructions of the editing commands (millions); exponent of the growth from 1x to 8x"
for diagram in upload converted ladder; do
  printf '\n%-12s %10s %10s %10s %10s  %s\n' "$diagram" 1x 2x 4x 8x exponent
  for command in "${commands[@]}"; do
    if [ "$command" = convert ] && [ "$diagram" != ladder ]; then continue; fi
    counts=() marks=()
    for scale in 1 2 4 8; do
      name=$command/$diagram/$scale
      name=${name//[\/ ]/_}
      count=
      if [ -e "$work/$name.count" ]; then read -r count <"$work/$name.count" || true; fi
      counts+=("$count")
      if [ -e "$work/$name.failed" ]; then marks+=("!"); else marks+=(" "); fi
    done
    # A figure not counted shows as "-", and the exponent then as "-" too.
    awk -v name="$command" -v a="${counts[0]}" -v b="${counts[1]}" -v c="${counts[2]}" -v d="${counts[3]}" \
      -v ma="${marks[0]}" -v mb="${marks[1]}" -v mc="${marks[2]}" -v md="${marks[3]}" '
      function figure(n) { return n == "" ? sprintf("%9s", "-") : sprintf("%9.2f", n / 1e6) }
      BEGIN {
        printf "%-12s %s%s %s%s %s%s %s%s  ", name, figure(a), ma, figure(b), mb, figure(c), mc, figure(d), md
        if (a > 0 && d > 0) printf "%8.2f\n", log(d / a) / log(8); else printf "%8s\n", "-"
      }'
  done
done
if ls "$work"/*.failed >/dev/null 2>&1; then
  printf '\n! the command did not do its work:\n'
  cat "$work"/*.failed | sed 's/^/  /'
  exit 1
fi
