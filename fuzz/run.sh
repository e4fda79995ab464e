#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz": clang, libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs each for a fixed time, starting
# from the committed seed corpus. Fails on any finding; the input that
# triggered it is kept under build/fuzz/findings/ and can be replayed with
#   build/fuzz/fuzz/<target> build/fuzz/findings/<file>
# Usage: fuzz/run.sh [seconds per target, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
targets=(parse_fuzz text_fuzz command_line_fuzz)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

findings=build/fuzz/findings
mkdir -p "$findings"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=()
for target in "${targets[@]}"; do
  mkdir -p "$work/$target"
  # New inputs go to the scratch folder; the committed corpus is only read.
  if build/fuzz/fuzz/"$target" -max_total_time="$seconds" -max_len=600 -print_final_stats=1 \
      -artifact_prefix="$findings/$target-" "$work/$target" "fuzz/corpus/$target" \
      >"$work/$target.log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log")
    echo "fuzz: $target: ${runs:-?} runs in ${seconds} s, no finding"
  else
    echo "fuzz: $target: FINDING" >&2
    tail -n 80 "$work/$target.log" >&2
    failed+=("$target")
  fi
done

if ((${#failed[@]} > 0)); then
  echo "fuzz: findings in: ${failed[*]} (inputs under $findings/)" >&2
  exit 1
fi
