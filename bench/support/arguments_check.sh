#!/bin/sh
# The benchmark programs end with an error where they would measure nothing: a
# filter that matches no benchmark of a program, and a diagram, scale, command or
# argument that bench_download_prep, bench_editing_growth or bench_command_growth
# does not have, each named; so do an input that is not there or does not open
# (a diagram to fingerprint, an image to decode, the programs the instruction-count
# scripts run), each named with why.
# Usage: arguments_check.sh DOWNLOAD_PREP EDITING_GROWTH COMMAND_GROWTH PROGRAM...
# (PROGRAM: the programs that run their benchmarks through RunCheckedBenchmarks)
set -u
prep=$1
editing=$2
commands=$3
shift 3
folder=$(mktemp -d) || exit 1
trap 'rm -rf "$folder"' EXIT
export TMPDIR="$folder" XDG_CONFIG_HOME="$folder/config" XDG_STATE_HOME="$folder/state"
failed=0

# expect_refusal STATUS TEXT PROGRAM ARGUMENT...: the program ends with STATUS and
# its error output holds TEXT.
expect_refusal() {
  want=$1
  text=$2
  shift 2
  "$@" >"$folder/out" 2>"$folder/err"
  status=$?
  if [ "$status" -ne "$want" ] || ! grep -qF -- "$text" "$folder/err"; then
    echo "FAIL: $* ended with status $status (wanted $want) saying:"
    cat "$folder/err"
    failed=1
  fi
}

for program in "$@"; do
  expect_refusal 2 'matches the filter "^NoSuchBenchmark$"' "$program" '--benchmark_filter=^NoSuchBenchmark$'
done
# What a filter matches is still run: listing them ends well.
if ! "$1" --benchmark_list_tests=true >"$folder/out" 2>"$folder/err" || [ ! -s "$folder/out" ]; then
  echo "FAIL: $1 --benchmark_list_tests=true listed nothing or failed:"
  cat "$folder/err"
  failed=1
fi
expect_refusal 2 'no diagram "nosuch"' "$prep" --only=nosuch/8
expect_refusal 2 'no diagram "uploaded"' "$prep" --only=uploaded
expect_refusal 2 'no scale "0"' "$prep" --only=upload/0
expect_refusal 2 'no scale "8x"' "$prep" --only=converted/8x
expect_refusal 2 'unknown argument "--benchmark_filter=x"' "$prep" --benchmark_filter=x
expect_refusal 2 'no such command or diagram: nosuch/upload/1' "$editing" --only=nosuch/upload/1
expect_refusal 2 'unknown argument "--benchmark_filter=x"' "$editing" --benchmark_filter=x
expect_refusal 2 'no such command, diagram or scale: nosuch/upload/1' "$commands" --only=nosuch/upload/1
expect_refusal 2 'unknown argument "--benchmark_filter=x"' "$commands" --benchmark_filter=x
echo junk >"$folder/junk.bfb"
expect_refusal 2 "cannot open the diagram $folder/none.bfb: No such file" "$editing" --fingerprints "$folder/none.bfb"
expect_refusal 2 "the diagram $folder/junk.bfb does not open: " "$editing" --fingerprints "$folder/junk.bfb"
decoder=0
for program in "$@"; do
  case $program in
    */bench_image_decode)
      decoder=1
      expect_refusal 2 "cannot open the image file $folder/none: No such file" "$program" --decode-once "$folder/none"
      expect_refusal 2 "the image file $folder/junk.bfb is cut short" "$program" --decode-once "$folder/junk.bfb"
      ;;
  esac
done
if [ "$decoder" -eq 0 ]; then
  echo "FAIL: bench_image_decode is not among the programs given"
  failed=1
fi
bench=$(dirname "$0")/..
expect_refusal 2 "no benchmark program $folder/none/bench_file_format" "$bench/reading_counts.sh" "$folder/none"
expect_refusal 2 "no benchmark program $folder/none" "$bench/editing_growth_counts.sh" "$folder/none"
expect_refusal 2 "no benchmark program $folder/none" "$bench/command_growth_counts.sh" "$folder/none"
expect_refusal 2 "no benchmark program $folder/none" "$bench/download_prep_counts.sh" "$folder/none"
expect_refusal 2 "no benchmark program $folder/none" "$bench/record_wait_counts.sh" "$folder/none"
[ "$failed" -eq 0 ] && echo "every refusal named what it refused"
exit "$failed"
