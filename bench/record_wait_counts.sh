#!/usr/bin/env bash
# Instructions a minute of the editor's event loop with one diagram open while
# the user does nothing (valgrind's callgrind, counting the loop alone): idle,
# and while a completed save's mark waits for a record another process holds
# (bench_gui_record_wait's two states). Usage, from a build made by
# scripts/bench.sh (ZOVUZI_BENCH=gui_record_wait scripts/bench.sh builds it):
#   bench/record_wait_counts.sh [build/bench/bench/bench_gui_record_wait [SECONDS]]
# SECONDS (default 60) is how long each state runs; the figures are scaled to a
# minute. A state that could not be set up, or that changed while it ran (the
# mark no longer waiting), is marked "!" and the script ends with status 1; a
# program that is not there, valgrind missing, or SECONDS not a whole number
# from 1 to 3600 is named and ends it with status 2, having counted nothing; so
# does an argument the program refuses (its own words are shown).
set -euo pipefail
program=${1:-build/bench/bench/bench_gui_record_wait}
seconds=${2:-60}
. "$(dirname "$0")/support/counts.sh"
require_programs "$program"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ] || [ "$seconds" -gt 3600 ]; then
  echo "$(basename "$0"): SECONDS \"$seconds\" is not a whole number of seconds from 1 to 3600" >&2
  exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for state in idle waiting; do
  (
    status=0
    valgrind --tool=callgrind --toggle-collect="*RunMeasured*" --callgrind-out-file="$work/$state.out" \
      "$program" "--only=$state" "--seconds=$seconds" >"$work/$state.log" 2>&1 || status=$?
    echo "$status" >"$work/$state.status"
  ) &
done
wait
# The program refused its arguments (status 2): what it said, and nothing counted.
for state in idle waiting; do
  if [ "$(cat "$work/$state.status")" -eq 2 ]; then
    echo "$(basename "$0"): $program refused --only=$state --seconds=$seconds:" >&2
    grep -v '^==' "$work/$state.log" | grep -v '^QStandardPaths' >&2 || true
    exit 2
  fi
done
failed=0
echo "Instructions a minute of the event loop (millions), one diagram open"
for state in idle waiting; do
  # The program's own count: its children (the save it kills, the process that holds the
  # record) print theirs too.
  main=$(sed -n '1s/^==\([0-9]*\)==.*/\1/p' "$work/$state.log")
  n=$(sed -n "s/^==$main== Collected : \([0-9]*\).*/\1/p" "$work/$state.log")
  if [ -z "$n" ] || grep -q "^! " "$work/$state.log"; then
    printf '%-8s %10s !  %s\n' "$state" "-" "$(sed -n 's/^! //p' "$work/$state.log")"
    failed=1
    continue
  fi
  awk -v name="$state" -v n="$n" -v s="$seconds" 'BEGIN { printf "%-8s %10.2f\n", name, n * 60 / s / 1e6 }'
done
exit "$failed"
