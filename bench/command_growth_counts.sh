#!/usr/bin/env bash
# The table of bench_command_growth in instructions (valgrind's callgrind,
# counting the command alone) rather than CPU time: the figures a loaded
# machine cannot disturb. Usage, from a build made by scripts/bench.sh
# (ZOVUZI_BENCH=command_growth scripts/bench.sh builds and runs it):
#   bench/command_growth_counts.sh [build/bench/bench/bench_command_growth]
# ZOVUZI_JOBS sets how many valgrind runs go at once (default 3). A command
# that did not do its work (the program's "! " lines, a drag among them that wrote more
# than one copy of the diagram's file and 64 KB; a run that ended with another status
# than 0, or that valgrind counted nothing of) is marked "!" and named below the table,
# and the script ends with status 1. So does a row at 8x past its budget, marked "!" and
# named below the table. PC->Device's preparation (the click: its checks, the compile
# and the read-back of the whole image before the port, the compile after it) has a
# budget on the converted ladder and on the maximal diagram at 8x: 3 times 5.86 M and
# 5.40 M instructions, what the click took at 33c6e4f (this program counts 6,995,421 and
# 6,012,702 for 33c6e4f, a release build by scripts/bench.sh with this file and
# command_growth.cpp copied into that tree: the budgets lie below 3 times those).
# Entering and leaving a simulation on the converted 512 rungs, the 640-rung ladder and the
# maximal diagram, a command a user waits for once, has a budget of 60,000,000 instructions
# each. A zoom step on the maximal diagram at 8x has a budget of 500,000 instructions (a
# zoom stores nothing of the diagram: 328 at 94db025). What the user sets during a
# simulation costs what it sets: a value of the pop-up's slider (the value rows: the 50th
# value of a drag) 1,000,000 instructions at 8x on the converted ladder, the 640-rung
# ladder, the maximal diagram and the heavy one. The other rows with a budget lie over their
# own figure at 8x on the tree they guard (the *_BASE figures below, counted by this script
# on that tree): File > Open and Save (Ctrl+S) of the maximal diagram (its file 1.15 MB) and
# of the heavy one (its wires bending many times, 11.4 MB) 12 % over it, entering a
# ladder's simulation (the 512 and 640 rungs) 10 % over it; and ANCHOR_MARGIN (12) % over
# it on the converted ladder, the 640-rung ladder, the maximal diagram and the heavy one:
# the whole drag of a hundred values (drag), Save during the simulation (simsave), a sheet's
# OK outside a simulation, a new name typed (apply), the same sheet's Apply during it
# (simapply), the Block Properties command up to the block's sheet outside a simulation
# (sheet: the sheet filled and its untouched copy noted; on the ladder a coil's) and during
# it (simsheet: the modeless sheet opened on the records as the user left them), and the
# sheet's OK with nothing typed outside a simulation (untouched) and during it
# (simuntouched); the dearest sheets of their kinds opened (timersheet on the maximal
# diagram, contactsheet, breaksheet and analogsheet on the 640-rung ladder); and an input
# read by 500 blocks renumbered by its sheet's OK (renumber) and by its Apply during the
# simulation (simrenumber). The program keeps its counts apart from where the caller's
# environment puts the stack and from how many variables it holds, and storing a diagram does
# not depend on where the heap lies: each row counts the same on every run, in any
# environment, but for the few instructions a digit more or less costs where a command
# formats a number that differs from run to run (the process's number in the names of the
# files it writes). Below the table the bytes each drag at 8x wrote (write calls, the undo
# step's among them) stand beside the size of the diagram's file: more than one copy and
# 64 KB marks the row "!" (the program checks it). A program that is not there, or
# valgrind missing, is named and ends it with status 2.
set -euo pipefail
program=${1:-build/bench/bench/bench_command_growth}
. "$(dirname "$0")/support/counts.sh"
require_programs "$program"
jobs=${ZOVUZI_JOBS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rows=("upload prepare" "upload decode" "upload open" "upload save" "upload move"
      "converted prepare" "converted decode" "converted open" "converted save" "converted move"
      "converted enterleave" "converted value" "converted drag" "converted simsave" "converted apply"
      "converted simapply" "converted sheet" "converted simsheet" "converted untouched"
      "converted simuntouched" "ladder simulate" "limits simulate" "limits enterleave" "limits save"
      "limits value" "limits drag" "limits simsave" "limits apply" "limits simapply" "limits sheet"
      "limits simsheet" "limits untouched" "limits simuntouched"
      "maximal prepare" "maximal open" "maximal save" "maximal enterleave" "maximal zoom"
      "maximal value" "maximal drag" "maximal simsave" "maximal apply" "maximal simapply"
      "maximal sheet" "maximal simsheet" "maximal untouched" "maximal simuntouched"
      "heavy open" "heavy save" "heavy value" "heavy drag" "heavy simsave" "heavy apply" "heavy simapply"
      "heavy sheet" "heavy simsheet" "heavy untouched" "heavy simuntouched"
      "maximal timersheet" "limits contactsheet" "limits breaksheet" "limits analogsheet"
      "readers renumber" "readers simrenumber")
# What the rows with budgets took at 8x (instructions), counted by this script on the tree it
# guards (a release build by scripts/bench.sh): the same in the caller's environment and in
# one with 30 more variables, 20,000 characters more and its addresses not randomised, but
# for the numbers a save formats (HEAVY_SAVE_BASE 19 instructions apart). A process whose
# number has a digit more or fewer counts a little otherwise where a command names files: up
# to 0.8 % (the untouched OK on the converted ladder at 1x), at 8x up to 0.2 % (a sheet opened
# on the maximal diagram). File > Open and Save, and F3 on the ladders:
OPEN_BASE=25944958
SAVE_BASE=10068514
HEAVY_OPEN_BASE=169190409
HEAVY_SAVE_BASE=75709536
LADDER_SIMULATE_BASE=22923943
LIMITS_SIMULATE_BASE=27855719
# The drag, Save during a simulation, a sheet's OK and Apply, a sheet opened and an untouched
# OK on each diagram, the dearest sheets and the renumbered input. Each budget lies
# ANCHOR_MARGIN % over its row's own figure.
ANCHOR_MARGIN=12
CONVERTED_DRAG_BASE=12353205
LIMITS_DRAG_BASE=14178287
MAXIMAL_DRAG_BASE=7428776
HEAVY_DRAG_BASE=57627048
CONVERTED_SIMSAVE_BASE=13105429
LIMITS_SIMSAVE_BASE=10291239
MAXIMAL_SIMSAVE_BASE=6243640
HEAVY_SIMSAVE_BASE=71884381
CONVERTED_APPLY_BASE=18342267
LIMITS_APPLY_BASE=15521610
MAXIMAL_APPLY_BASE=9173294
HEAVY_APPLY_BASE=58107199
CONVERTED_SIMAPPLY_BASE=8986523
LIMITS_SIMAPPLY_BASE=8985967
MAXIMAL_SIMAPPLY_BASE=5480297
HEAVY_SIMAPPLY_BASE=54415589
CONVERTED_SHEET_BASE=181753
LIMITS_SHEET_BASE=187692
MAXIMAL_SHEET_BASE=90823
HEAVY_SHEET_BASE=91040
CONVERTED_SIMSHEET_BASE=12155796
LIMITS_SIMSHEET_BASE=13508450
MAXIMAL_SIMSHEET_BASE=4885121
HEAVY_SIMSHEET_BASE=4873380
CONVERTED_UNTOUCHED_BASE=113953
LIMITS_UNTOUCHED_BASE=114309
MAXIMAL_UNTOUCHED_BASE=113930
HEAVY_UNTOUCHED_BASE=114015
CONVERTED_SIMUNTOUCHED_BASE=121836
LIMITS_SIMUNTOUCHED_BASE=120316
MAXIMAL_SIMUNTOUCHED_BASE=131883
HEAVY_SIMUNTOUCHED_BASE=131462
MAXIMAL_TIMERSHEET_BASE=2305080
LIMITS_CONTACTSHEET_BASE=2007634
LIMITS_ANALOGSHEET_BASE=511150
LIMITS_BREAKSHEET_BASE=1979782
READERS_RENUMBER_BASE=2364347
READERS_SIMRENUMBER_BASE=8014205
ENTERLEAVE_BUDGET=60000000
VALUE_BUDGET=1000000
# The budgets at 8x, by row.
declare -A budgets=(["converted prepare"]=17580000 ["maximal prepare"]=16200000
                    ["maximal open"]=$((OPEN_BASE * 112 / 100)) ["maximal save"]=$((SAVE_BASE * 112 / 100))
                    ["heavy open"]=$((HEAVY_OPEN_BASE * 112 / 100))
                    ["heavy save"]=$((HEAVY_SAVE_BASE * 112 / 100))
                    ["ladder simulate"]=$((LADDER_SIMULATE_BASE * 110 / 100))
                    ["limits simulate"]=$((LIMITS_SIMULATE_BASE * 110 / 100))
                    ["converted enterleave"]=$ENTERLEAVE_BUDGET
                    ["limits enterleave"]=$ENTERLEAVE_BUDGET
                    ["maximal enterleave"]=$ENTERLEAVE_BUDGET
                    ["maximal zoom"]=500000)
# The rows anchored on their own figure: the budget and, for the line below the table,
# the figure it lies over.
declare -A anchors=()
anchor() {
  local name="${1^^}_${2^^}_BASE"
  anchors["$1 $2"]=${!name}
  budgets["$1 $2"]=$((${!name} * (100 + ANCHOR_MARGIN) / 100))
}
for diagram in converted limits maximal heavy; do
  budgets["$diagram value"]=$VALUE_BUDGET
  for command in drag simsave apply simapply sheet simsheet untouched simuntouched; do
    anchor "$diagram" "$command"
  done
done
anchor maximal timersheet
anchor limits contactsheet
anchor limits breaksheet
anchor limits analogsheet
anchor readers renumber
anchor readers simrenumber
past=()
runs=()
for row in "${rows[@]}"; do
  read -r diagram command <<<"$row"
  for scale in 1 2 4 8; do runs+=("$command/$diagram/$scale"); done
done
printf '%s\n' "${runs[@]}" | count_runs "$work" "$program" "$jobs"
echo "Instructions of the commands (millions); exponent of the growth from 1x to 8x"
previous=
for row in "${rows[@]}"; do
  read -r diagram command <<<"$row"
  if [ "$diagram" != "$previous" ]; then
    printf '\n%-12s %10s %10s %10s %10s  %s\n' "$diagram" 1x 2x 4x 8x exponent
    previous=$diagram
  fi
  counts=() marks=()
  for scale in 1 2 4 8; do
    name=$command/$diagram/$scale
    name=${name//[\/ ]/_}
    count=
    if [ -e "$work/$name.count" ]; then read -r count <"$work/$name.count" || true; fi
    counts+=("$count")
    budget=${budgets[$row]:-}
    if [ -e "$work/$name.failed" ]; then
      marks+=("!")
    elif [ "$scale" = 8 ] && [ -n "$budget" ] && { [ -z "$count" ] || [ "$count" -gt "$budget" ]; }; then
      marks+=("!")
      past+=("$row at 8x: ${count:-nothing counted} (budget $budget)")
    else
      marks+=(" ")
    fi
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
if ls "$work"/*.failed >/dev/null 2>&1; then
  printf '\n! the command did not do its work:\n'
  cat "$work"/*.failed | sed 's/^/  /'
fi
printf '\nBytes written by a drag of a hundred values at 8x (its undo step among them):\n'
for diagram in converted limits maximal heavy; do
  name=$(printf '%s' "drag/$diagram/8" | tr '/ ' '__')
  sed -n "s/^drag written: \([0-9-]*\) bytes; the diagram's file: \([0-9]*\) bytes/\1 \2/p" \
    "$work/$name.log" | while read -r written file; do
    printf '  %-10s %12s bytes; its file %12s bytes\n' "$diagram" "$written" "$file"
  done
done
said=
for row in "${rows[@]}"; do
  if [ -n "${budgets[$row]:-}" ]; then
    said+="${said:+, }$row ${budgets[$row]}"
    if [ -n "${anchors[$row]:-}" ]; then
      said+=" ($ANCHOR_MARGIN % over ${anchors[$row]})"
    fi
  fi
done
printf '\nbudgets at 8x: %s ("!" past them)\n' "$said"
if [ ${#past[@]} -gt 0 ]; then
  printf '! past its budget: %s\n' "${past[@]}"
fi
# Every "!" above fails the run: a command that did not do its work as a figure past its budget.
if [ ${#past[@]} -gt 0 ] || ls "$work"/*.failed >/dev/null 2>&1; then exit 1; fi
