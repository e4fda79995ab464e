#!/usr/bin/env bash
# Whole-process measurements of mnem against the floor program of each
# command line (see floor.sh), printed as the tables of bench/README.md.
#
#   bench/process.sh [MNEM]
#
# Without MNEM: installs what is missing, builds the `bench` preset and
# measures build/bench/mnem. PAIRS (default 1000) sets the number of paired
# wall-time runs, RUNS (default 21) the runs of each long command line. The
# runs of 100,000 words are limited to 8 MiB of address space.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/floor.sh

if [ $# -ge 1 ]; then
  mnem=$(realpath "$1")
  work=$(mktemp -d)
else
  source scripts/setup.sh build bench
  cmake --preset bench >/dev/null
  cmake --build --preset bench >/dev/null
  mnem=$PWD/build/bench/mnem
  work=$PWD/build/bench/process
fi
pairs=${PAIRS:-1000}
runs=${RUNS:-21}
mkdir -p "$work"
gcc -O2 -o "$work/runner" bench/runner.c

# 1234567 -> 1,234,567
thousands() { sed ':a; s/\B[0-9]\{3\}\>/,&/; ta' <<<"$1"; }
# Whether a <= b, for decimal numbers; false when a is no number.
at_most() { [[ $1 =~ ^[0-9.]+$ ]] && awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }'; }

# process_time KIND COUNT PROGRAM [ADDRESS_SPACE_KB]: the median process time
# in milliseconds; NaN when a run failed (out of memory, say).
process_time() {
  local times
  if times=$("$work/runner" cputime "$runs" "$@"); then
    echo "${times%% *}"
  else
    echo nan
  fi
}

misses=()
echo "| command line | instructions | floor | ratio to floor | median wall, µs (floor) | median wall ratio | peak memory, KB (floor) |"
echo "|---|---:|---:|---:|---:|---:|---:|"
for name in help unknown_flag complete; do
  case $name in
    help) args=() ;;
    unknown_flag) args=(--nosuch) ;;
    complete) args=(__complete -) ;;
  esac
  dir=$work/$name
  line=$(floor_line "${args[@]}")
  floor_build "$dir" "$mnem" "${args[@]}"
  count=$(floor_instructions "$dir/mnem.callgrind" "$mnem" "${args[@]}")
  floor_count=$(floor_instructions "$dir/floor.callgrind" "$dir/floor" "${args[@]}")
  ratio=$(awk -v m="$count" -v f="$floor_count" 'BEGIN { printf "%.2f", m / f }')
  timed=$(floor_timed_copy "$mnem" "$dir/timed")
  floor_timed=$(floor_timed_copy "$dir/floor" "$dir/timed")
  read -r wall floor_wall wall_ratio < <("$work/runner" pairs "$pairs" "$timed" "$floor_timed" "${args[@]}")
  peak=$(floor_peak_kb "$timed" "${args[@]}")
  floor_peak=$(floor_peak_kb "$floor_timed" "${args[@]}")
  printf '| `%s` | %s | %s | %s | %.0f (%.0f) | %.2f | %s (%s) |\n' "$line" "$(thousands "$count")" \
    "$(thousands "$floor_count")" "$ratio" "$wall" "$floor_wall" "$wall_ratio" \
    "$(thousands "$peak")" "$(thousands "$floor_peak")"
  budget=$(awk -v p="$floor_instruction_budget" 'BEGIN { printf "%.2f", p / 100 }')
  at_most "$ratio" "$budget" || misses+=("'$line': instructions ${ratio}x the floor (at most $budget)")
  at_most "$wall_ratio" 1.05 || misses+=("'$line': wall time ${wall_ratio}x the floor (at most 1.05)")
  ((peak < 2048)) || misses+=("'$line': peak memory $peak KB (under 2048)")
done

echo
echo "| command line | process time, 100,000 words in 8 MiB | 200,000 words | doubling ratio | floor at 100,000 words |"
echo "|---|---:|---:|---:|---:|"
for kind in args complete; do
  case $kind in
    args) line='mnem <N mixed arguments>' ;;
    complete) line='mnem __complete <N typed words> -' ;;
  esac
  timed=$(floor_timed_copy "$mnem" "$work/timed")
  floor_timed=$(floor_timed_copy "$work/help/floor" "$work/timed")
  time1=$(process_time "$kind" 100000 "$timed" 8192)
  time2=$(process_time "$kind" 200000 "$timed")
  floor_time=$(process_time "$kind" 100000 "$floor_timed" 8192)
  doubling=$(awk -v a="$time1" -v b="$time2" 'BEGIN { printf "%.2f", b / a }')
  printf '| `%s` | %.1f ms | %.1f ms | %s | %.1f ms |\n' "$line" "$time1" "$time2" "$doubling" \
    "$floor_time"
  at_most "$time1" 20 || misses+=("'$line': ${time1} ms of process time at 100,000 words (under 20)")
  at_most "$doubling" 2.2 || misses+=("'$line': doubling the words multiplies the time by $doubling (at most 2.2)")
done

echo
echo "Instructions: callgrind, whole process. Wall: median over $pairs paired alternating runs"
echo "of copies of both programs made just before."
echo "Process time: user plus system, median of $runs runs. Timed runs: on one CPU, real-time"
echo "priority (bench/runner.c). Environment: HOME=/home/u only."
echo "Machine: $(nproc) cores, $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1)."
echo "Profiles: callgrind_annotate $work/<help|unknown_flag|complete>/mnem.callgrind"
if ((${#misses[@]} > 0)); then
  echo
  echo "Targets missed:"
  printf -- '- %s\n' "${misses[@]}"
fi
