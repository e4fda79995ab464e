#!/usr/bin/env bash
# Installs what building needs, builds mnem (release, static) and runs it
# with the arguments given.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh build
# The tests need GoogleTest, which only scripts/test.sh installs: without it
# the build leaves them out (the preset turns them on again).
tests=()
mnem_installed libgtest-dev || tests=(-DMNEM_TESTS=OFF)
cmake --preset default "${tests[@]}" >/dev/null
cmake --build --preset default --target mnem >/dev/null
exec build/default/mnem "$@"
