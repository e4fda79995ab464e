#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the suite,
# the benchmarks' build, the suite again under the sanitizers, the end-to-end
# cases under memcheck and a minute of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh build test bench
cmake --preset default
cmake --build --preset default
ctest --preset default
# The benchmarks are built, not run: the micro-benchmarks and the generated
# tree programs compile against the frame as it is.
cmake --preset bench
cmake --build --preset bench

# --- Robustness: sanitizers, memcheck, fuzzing ------------------------------
# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
cmake --preset asan
cmake --build --preset asan
ctest --preset asan
# The end-to-end cases under valgrind memcheck, against the dynamically
# linked binary (memcheck cannot follow the allocations of a static one).
# Any error or leak fails the run through the exit status and the log.
# EndToEnd.DefaultsFromTheEnvironment is left out: under valgrind the
# program does not see a repeated environment entry as it was passed.
cmake --preset dynamic
cmake --build --preset dynamic
memcheck_log=$(mktemp)
chmod 666 "$memcheck_log"  # the fault tests also run the program as nobody
MNEM_TEST_WRAPPER_LOG="$memcheck_log" \
  MNEM_TEST_WRAPPER="$(command -v valgrind) -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect,possible --log-fd=255" \
  ctest --test-dir build/dynamic -L e2e -E '^EndToEnd\.DefaultsFromTheEnvironment$' -j 2 --output-on-failure
if [ -s "$memcheck_log" ]; then
  echo "memcheck reported:" >&2
  cat "$memcheck_log" >&2
  exit 1
fi
rm -f "$memcheck_log"
# Each fuzz target for a minute; any finding fails the run.
fuzz/run.sh 60
