#!/usr/bin/env bash
# Writes link/function-order.txt anew: the functions that mnem's common runs
# execute, in the order they first do. The linker places them together at
# the start of the executable's code (see CMakeLists.txt), so that a run
# faults in a few pages of code instead of most of them.
#
#   bench/function-order.sh [MNEM]
#
# Without MNEM: installs what is missing, builds the `bench` preset and traces
# build/bench/mnem. Each run is stepped through in gdb, one instruction at a
# time: a few seconds a run.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ge 1 ]; then
  mnem=$(realpath "$1")
else
  source scripts/setup.sh build bench
  cmake --preset bench >/dev/null
  cmake --build --preset bench >/dev/null
  mnem=$PWD/build/bench/mnem
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The command lines measured by bench/process.sh, and the help and the
# completion requests a person makes most.
runs=(
  ''
  '--help'
  '--nosuch'
  '__complete -'
  "__complete ''"
  "__complete --vault ''"
)
for i in "${!runs[@]}"; do
  eval "args=(${runs[$i]})"
  echo "tracing: mnem ${runs[$i]}" >&2
  gdb -q -batch -nx -ex "set \$output = \"$work/$i\"" -x bench/function_order.py \
    --args "$mnem" "${args[@]}" >/dev/null
done

{
  echo '# The functions that mnem'\''s common runs execute, in the order they first do;'
  echo '# the linker places them first in the code. Written by bench/function-order.sh.'
  for i in "${!runs[@]}"; do cat "$work/$i"; done | awk '!seen[$0]++'
} >link/function-order.txt
echo "link/function-order.txt: $(grep -vc '^#' link/function-order.txt) functions" >&2
