#!/usr/bin/env bash
# The instruction budget of one command line, as callgrind counts the
# instructions of the whole process (deterministic, so this is no timing
# test). Two forms:
#
#   bench/budget.sh MNEM DIR [ARG...]
#     mnem may execute at most BUDGET_PERCENT percent of the instructions of
#     its floor program (see floor.sh), which is built in DIR, and
#     BYTE_BUDGET more for each byte it writes; by default floor.sh's
#     floor_instruction_budget and floor_byte_budget.
#   bench/budget.sh --tree MANY ONE DIR [ARG...]
#     The tree program MANY (mnem-tree-1000, say; bench/gen_tree.cmake) may
#     execute at most BUDGET_PERCENT percent of the instructions of ONE
#     (mnem-tree-1) on the same command line, where the word "@last@" stands
#     for each program's last command; by default floor.sh's
#     tree_instruction_budget. Profiles are kept in DIR.
#
# Exits 0 within the budget, 1 over it or on a failure, 77 when valgrind is
# not installed or a tree program is not built.
set -euo pipefail
source "$(dirname "$0")/floor.sh"

usage() {
  echo "usage: $0 MNEM DIR [ARG...]" >&2
  echo "       $0 --tree MANY ONE DIR [ARG...]" >&2
  exit 2
}

skip() {
  echo "skipped: $1" >&2
  exit 77
}

# within BUDGET COUNT LIMIT REPORT PROFILE: says whether COUNT is within
# LIMIT, the BUDGET described, with REPORT; fails when it is over, naming the
# callgrind profile of COUNT.
within() {
  local budget=$1 count=$2 limit=$3 report=$4 profile=$5
  if ((count > limit)); then
    echo "over the instruction budget of $budget: $report" >&2
    echo "profile: callgrind_annotate $profile" >&2
    return 1
  fi
  echo "within the instruction budget of $budget: $report"
}

ratio() { awk -v m="$1" -v f="$2" 'BEGIN { printf "%.2f", m / f }'; }

if [ "${1:-}" = --tree ]; then
  [ $# -ge 4 ] || usage
  many=$2 one=$3 dir=$4
  shift 4
  command -v valgrind >/dev/null || skip "valgrind is not installed"
  for program in "$many" "$one"; do
    [ -x "$program" ] || skip "$program is not built (the bench preset builds it; another build folder: cmake --build DIR --target $(basename "$program"))"
  done
  mkdir -p "$dir"
  tree_words "$many" "$@"
  many_count=$(floor_instructions "$dir/many.callgrind" "$many" "${tree_args[@]}")
  tree_words "$one" "$@"
  one_count=$(floor_instructions "$dir/one.callgrind" "$one" "${tree_args[@]}")
  percent=${BUDGET_PERCENT:-$tree_instruction_budget}
  within "${percent}%" "$many_count" $((one_count * percent / 100)) \
    "'$(tree_line "$@")': $(basename "$many") executes $many_count instructions, $(basename "$one") $one_count ($(ratio "$many_count" "$one_count")x)" \
    "$dir/many.callgrind"
  exit
fi

[ $# -ge 2 ] || usage
mnem=$1 dir=$2
shift 2
command -v valgrind >/dev/null || skip "valgrind is not installed"
floor_build "$dir" "$mnem" "$@"
mnem_count=$(floor_instructions "$dir/mnem.callgrind" "$mnem" "$@")
floor_count=$(floor_instructions "$dir/floor.callgrind" "$dir/floor" "$@")
percent=${BUDGET_PERCENT:-$floor_instruction_budget}
per_byte=${BYTE_BUDGET:-$floor_byte_budget}
bytes=$(($(wc -c <"$dir/out") + $(wc -c <"$dir/err")))
limit=$((floor_count * percent / 100 + bytes * per_byte))
within "${percent}% and $per_byte a byte ($limit)" "$mnem_count" "$limit" \
  "'$(floor_line "$@")': mnem executes $mnem_count instructions, its floor $floor_count ($(ratio "$mnem_count" "$floor_count")x), writing $bytes bytes" \
  "$dir/mnem.callgrind"
