#!/usr/bin/env bash
# The instruction budget of one command line: the whole mnem process may
# execute at most BUDGET_PERCENT percent of the instructions of its floor
# program (see floor.sh), as callgrind counts them. Callgrind's count is
# deterministic, so this is no timing test. The budget is floor.sh's
# floor_instruction_budget unless BUDGET_PERCENT says otherwise.
#
#   bench/budget.sh MNEM DIR [ARG...]
#
# Builds the floor in DIR. Exits 0 within the budget, 1 over it or on a
# failure, 77 when valgrind is not installed.
set -euo pipefail
source "$(dirname "$0")/floor.sh"

if [ $# -lt 2 ]; then
  echo "usage: $0 MNEM DIR [ARG...]" >&2
  exit 2
fi
mnem=$1 dir=$2
shift 2
percent=${BUDGET_PERCENT:-$floor_instruction_budget}
line=$(floor_line "$@")

if ! command -v valgrind >/dev/null; then
  echo "skipped: valgrind is not installed" >&2
  exit 77
fi

floor_build "$dir" "$mnem" "$@"
mnem_count=$(floor_instructions "$dir/mnem.callgrind" "$mnem" "$@")
floor_count=$(floor_instructions "$dir/floor.callgrind" "$dir/floor" "$@")
ratio=$(awk -v m="$mnem_count" -v f="$floor_count" 'BEGIN { printf "%.2f", m / f }')

report="'$line': mnem executes $mnem_count instructions, its floor $floor_count (${ratio}x)"
if ((mnem_count * 100 > floor_count * percent)); then
  echo "over the instruction budget of ${percent}% of the floor: $report" >&2
  echo "profile: callgrind_annotate $dir/mnem.callgrind" >&2
  exit 1
fi
echo "within the instruction budget of ${percent}% of the floor: $report"
