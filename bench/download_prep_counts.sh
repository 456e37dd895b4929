#!/usr/bin/env bash
# The instructions of PC->Device's preparation (valgrind's callgrind), split into
# the checks before the port opens (CheckDocumentForDownload) and the compile
# into the send copies (CompileForDownload), on each diagram of
# bench_download_prep at 8x: the figures a loaded machine cannot disturb. Each
# run is a process of its own (a message text's characters are looked up in the
# code-page tables built with the program). Usage, from a build
# made by scripts/bench.sh (ZOVUZI_BENCH=download_prep scripts/bench.sh builds
# and runs it):
#   bench/download_prep_counts.sh [build/bench/bench/bench_download_prep]
# A run that counted nothing is marked "!" and the script ends with status 1, as
# does a texts check past its budget: 53,500 instructions, 10 % over the
# checks of that diagram before they looked at each character of its texts
# (48,641). A program that is not there, or valgrind missing, is named
# and ends it with status 2.
set -euo pipefail
program=${1:-build/bench/bench/bench_download_prep}
. "$(dirname "$0")/support/counts.sh"
require_programs "$program"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

texts_check_budget=53500

# count PATTERN DIAGRAM [BUDGET]: the instructions callgrind collects in PATTERN's
# functions, marked "!" past BUDGET.
count() {
  local n
  valgrind --tool=callgrind --toggle-collect="$1" --callgrind-out-file="$work/out" "$program" \
    "--only=$2/8" >"$work/log" 2>&1 || true
  n=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/log")
  if [ -z "$n" ] || [ "$n" -eq 0 ]; then
    printf '%10s !' -
    failed=1
    return
  fi
  awk -v n="$n" 'BEGIN { printf "%10.3f", n / 1e6 }'
  if [ -n "${3:-}" ] && [ "$n" -gt "$3" ]; then
    printf ' !'
    failed=1
  else
    printf '  '
  fi
}

echo "Instructions of PC->Device's preparation at 8x (millions)"
printf '%-10s %10s  %10s\n' "" checks compile
for diagram in upload converted texts; do
  printf '%-10s ' "$diagram"
  budget=
  [ "$diagram" = texts ] && budget=$texts_check_budget
  count 'CheckDocumentForDownload*' "$diagram" "$budget"
  count 'CompileForDownload*' "$diagram"
  echo
done
echo "texts checks' budget: $(awk -v n="$texts_check_budget" 'BEGIN { printf "%.4f", n / 1e6 }') (\"!\" past it)"
exit "$failed"
