# Sourced by the scripts that count a benchmark's instructions with valgrind's
# callgrind (bench/*_counts.sh). require_programs PROGRAM...: each program is
# there and valgrind too; otherwise each missing one is named and the script
# ends with status 2, having counted nothing.
require_programs() {
  local program missing=0 script
  script=$(basename "$0")
  for program in "$@"; do
    if [ ! -f "$program" ] || [ ! -x "$program" ]; then
      echo "$script: no benchmark program $program (scripts/bench.sh builds it)" >&2
      missing=1
    fi
  done
  if ! command -v valgrind >/dev/null 2>&1; then
    echo "$script: valgrind is not installed (its callgrind counts the instructions)" >&2
    missing=1
  fi
  [ "$missing" -eq 0 ] || exit 2
}

# count_runs WORK PROGRAM JOBS: counts each run named on the standard input (one a
# line, given to PROGRAM as --only=RUN), JOBS at once. Each leaves WORK/NAME.count (NAME
# the run with its slashes and spaces as underscores) and, where it did not do its
# work (the program's "! " lines; a status other than 0, with the last thing it said;
# nothing counted), WORK/NAME.failed saying why.
count_runs() {
  xargs -d '\n' -P "$3" -I{} bash -c '
    name=${1//[\/ ]/_}
    status=0
    valgrind --tool=callgrind --toggle-collect="*RunMeasured*" --callgrind-out-file="$2/$name.out" \
      "$3" "--only=$1" >"$2/$name.log" 2>&1 || status=$?
    n=$(sed -n "s/.*Collected : \([0-9]*\).*/\1/p" "$2/$name.log")
    echo "$n" >"$2/$name.count"
    if grep -q "^! " "$2/$name.log"; then
      echo "$1 $(sed -n "s/^! //p" "$2/$name.log")" >"$2/$name.failed"
    elif [ "$status" -ne 0 ]; then
      echo "$1 ended with status $status: $(grep -v "^==" "$2/$name.log" | tail -n 1)" >"$2/$name.failed"
    elif [ -z "$n" ] || [ "$n" -eq 0 ]; then
      echo "$1 counted nothing" >"$2/$name.failed"
    fi
  ' _ {} "$1" "$2"
}
