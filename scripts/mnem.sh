#!/usr/bin/env bash
# Installs what is missing, builds mnem (release, static) and runs it with
# the arguments given.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target mnem >/dev/null
exec build/default/mnem "$@"
