#!/usr/bin/env bash
# Prints, for each test the last ctest run in a build tree found failing, the lines of its
# output that name a failure and the end of that output, so that a long log's tail says
# why a test failed. Usage: scripts/failed_tests.sh BUILD_TREE
set -uo pipefail
tree=${1:?usage: scripts/failed_tests.sh BUILD_TREE}
failed=$tree/Testing/Temporary/LastTestsFailed.log
log=$tree/Testing/Temporary/LastTest.log
[ -s "$failed" ] && [ -f "$log" ] || exit 0
while IFS= read -r line; do
  name=${line#*:}
  output=$(awk -v name="$name" '
    index($0, " Testing: " name) && substr($0, length($0) - length(name) + 1) == name { on = 1; next }
    on && index($0, "\"" name "\" end time") == 1 { on = 0 }
    on { print }' "$log")
  echo "==== $name failed: the lines that name a failure ===="
  grep -n -E 'Failure|FAILED|ERROR: |runtime error|Sanitizer|Expected|Which is|Value of|Actual|terminate|Assertion' \
    <<<"$output" | grep -v -E '^[0-9]+:\[ +(RUN|OK) +\]' | head -n 80
  echo "==== $name: the end of its output ===="
  tail -n 40 <<<"$output"
done <"$failed"
