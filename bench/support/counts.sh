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
