#!/usr/bin/env bash
# Whether a program of many commands starts as fast as one of a single
# command: the generated tree programs (bench/gen_tree.cmake) compared on
# command lines that reach their last command, printed as the table of
# bench/README.md.
#
#   bench/tree.sh [MANY ONE]
#
# Without programs: installs what is missing, builds mnem-tree-1000 and
# mnem-tree-1 with the `bench` preset and compares those. PAIRS (default
# 1000) sets the number of paired wall-time runs.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/floor.sh

if [ $# -eq 2 ]; then
  many=$(realpath -s "$1") one=$(realpath -s "$2")
  work=$(mktemp -d)
elif [ $# -eq 0 ]; then
  source scripts/setup.sh build bench
  cmake --preset bench >/dev/null
  cmake --build --preset bench --target mnem-tree-1000 mnem-tree-1 >/dev/null
  many=$PWD/build/bench/bench/mnem-tree-1000 one=$PWD/build/bench/bench/mnem-tree-1
  work=$PWD/build/bench/tree
else
  echo "usage: $0 [MANY ONE]" >&2
  exit 2
fi
pairs=${PAIRS:-1000}
mkdir -p "$work"
gcc -O2 -o "$work/runner" bench/runner.c

many_name=$(basename "$many") one_name=$(basename "$one")
# 1234567 -> 1,234,567
thousands() { sed ':a; s/\B[0-9]\{3\}\>/,&/; ta' <<<"$1"; }
# Whether a <= b, for decimal numbers; false when a is no number.
at_most() { [[ $1 =~ ^[0-9.]+$ ]] && awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }'; }
# The relocations the loader applies: the entries of every relocation section.
relocations() {
  readelf -r "$1" | awk '/^Relocation section/ { n += $(NF - 1) } END { print n + 0 }'
}

misses=()
budget=$(awk -v p="$tree_instruction_budget" 'BEGIN { printf "%.2f", p / 100 }')
echo "| command line | instructions, $many_name ($one_name) | ratio | median wall, µs ($one_name) | median wall ratio | page faults ($one_name) | peak memory, KB ($one_name) |"
echo "|---|---:|---:|---:|---:|---:|---:|"
for name in unknown_flag help complete; do
  case $name in
    unknown_flag) words=(@last@ --nosuch) ;;
    help) words=(@last@ x --help) ;;
    complete) words=(__complete @last@ --) ;;
  esac
  line=$(tree_line "${words[@]}")
  tree_words "$many" "${words[@]}"
  many_args=("${tree_args[@]}")
  tree_words "$one" "${words[@]}"
  one_args=("${tree_args[@]}")
  mkdir -p "$work/$name"
  count=$(floor_instructions "$work/$name/many.callgrind" "$many" "${many_args[@]}")
  one_count=$(floor_instructions "$work/$name/one.callgrind" "$one" "${one_args[@]}")
  ratio=$(awk -v m="$count" -v f="$one_count" 'BEGIN { printf "%.2f", m / f }')
  many_timed=$(floor_timed_copy "$many" "$work/$name/timed")
  one_timed=$(floor_timed_copy "$one" "$work/$name/timed")
  read -r wall one_wall wall_ratio faults one_faults < <("$work/runner" versus "$pairs" \
    $((${#many_args[@]} + 1)) "$many_timed" "${many_args[@]}" "$one_timed" "${one_args[@]}")
  peak=$(floor_peak_kb "$many_timed" "${many_args[@]}")
  one_peak=$(floor_peak_kb "$one_timed" "${one_args[@]}")
  printf '| `%s` | %s (%s) | %s | %.0f (%.0f) | %.2f | %s (%s) | %s (%s) |\n' "$line" \
    "$(thousands "$count")" "$(thousands "$one_count")" "$ratio" "$wall" "$one_wall" "$wall_ratio" \
    "$faults" "$one_faults" "$(thousands "$peak")" "$(thousands "$one_peak")"
  at_most "$ratio" "$budget" || misses+=("'$line': instructions ${ratio}x $one_name's (at most $budget)")
  at_most "$wall_ratio" 1.05 || misses+=("'$line': wall time ${wall_ratio}x $one_name's (at most 1.05)")
done

echo
echo "Relocations (readelf -r): $many_name $(thousands "$(relocations "$many")"), $one_name $(thousands "$(relocations "$one")")."
echo "Sizes: $many_name $(thousands "$(stat -c %s "$many")") bytes, $one_name $(thousands "$(stat -c %s "$one")") bytes."
echo "Instructions: callgrind, whole process. Wall and page faults: medians over $pairs paired"
echo "alternating runs of copies of both programs made just before, on one CPU at real-time"
echo "priority (bench/runner.c); the wall ratio is the median of the pairs' ratios."
echo "Peak memory: /usr/bin/time -f %M. Environment: HOME=/home/u only."
echo "Machine: $(nproc) cores, $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1)."
echo "Profiles: callgrind_annotate $work/<unknown_flag|help|complete>/<many|one>.callgrind"
if ((${#misses[@]} > 0)); then
  echo
  echo "Targets missed:"
  printf -- '- %s\n' "${misses[@]}"
fi
