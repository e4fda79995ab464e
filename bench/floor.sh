# Shared by bench/process.sh, bench/tree.sh and bench/budget.sh; sourced,
# not run.
#
# The floor of a command line is the least a process can do to answer it: a
# C program that writes the bytes mnem writes, to the same streams in the
# same order, and exits with mnem's status, built and linked as mnem is (a
# hardened static PIE). Every run here has HOME=/home/u as its whole
# environment.

floor_env=(env -i HOME=/home/u)

# The most instructions a run of mnem may execute: this many percent of its
# floor's, and floor_byte_budget more for each byte it writes. The floor
# copies its bytes from a constant; mnem composes them (option tables,
# quoting, the list of commands), so a new command, which lengthens the
# root's help, brings its own allowance. A guard against a real regression
# (iostreams, locale set-up, dynamic linking, work that grows faster than
# the output), not a target to tune the code for.
floor_instruction_budget=150
floor_byte_budget=16

floor_cflags=(-fuse-ld=lld -O2 -fPIE -fstack-protector-strong -fstack-clash-protection -fcf-protection
  -D_FORTIFY_SOURCE=2 -ffunction-sections -fdata-sections -static-pie
  -Wl,-z,relro,-z,now,-z,separate-code -Wl,--gc-sections)

# The comma-separated byte values of a file, for a C array initialiser.
floor_c_bytes() {
  od -An -v -tu1 "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//; s/ /, /g'
}

# floor_build DIR MNEM [ARG...]: runs MNEM once with the arguments, keeps its
# streams in DIR/out and DIR/err, and builds DIR/floor, which writes them.
floor_build() {
  local dir=$1 mnem=$2
  shift 2
  mkdir -p "$dir"
  local status=0
  "${floor_env[@]}" "$mnem" "$@" >"$dir/out" 2>"$dir/err" || status=$?
  # Which stream is written first: the floor keeps that order, and cannot
  # stand for a run whose writes go back and forth between the streams.
  "${floor_env[@]}" "$mnem" "$@" >"$dir/merged" 2>&1 || true
  local first=1 second=2
  if ! cat "$dir/out" "$dir/err" | cmp -s - "$dir/merged"; then
    if ! cat "$dir/err" "$dir/out" | cmp -s - "$dir/merged"; then
      echo "floor: mnem $* interleaves its standard output and error" >&2
      return 1
    fi
    first=2 second=1
  fi
  local streams=([1]="$dir/out" [2]="$dir/err")
  {
    echo '// Writes what mnem wrote for one command line; made by bench/floor.sh.'
    echo '#include <unistd.h>'
    echo 'static void put(int fd, const unsigned char* p, long n) {'
    echo '  while (n > 0) {'
    echo '    const long written = write(fd, p, (size_t)n);'
    echo '    if (written <= 0) return;'
    echo '    p += written;'
    echo '    n -= written;'
    echo '  }'
    echo '}'
    local fd
    for fd in $first $second; do
      if [ -s "${streams[$fd]}" ]; then
        echo "static const unsigned char bytes$fd[] = {$(floor_c_bytes "${streams[$fd]}")};"
      fi
    done
    echo 'int main(void) {'
    for fd in $first $second; do
      if [ -s "${streams[$fd]}" ]; then echo "  put($fd, bytes$fd, sizeof bytes$fd);"; fi
    done
    echo "  return $status;"
    echo '}'
  } >"$dir/floor.c"
  gcc "${floor_cflags[@]}" -o "$dir/floor" "$dir/floor.c"
  # The floor must answer exactly as mnem did.
  local floor_status=0
  "${floor_env[@]}" "$dir/floor" "$@" >"$dir/floor.out" 2>"$dir/floor.err" || floor_status=$?
  if [ "$floor_status" != "$status" ] || ! cmp -s "$dir/out" "$dir/floor.out" ||
    ! cmp -s "$dir/err" "$dir/floor.err"; then
    echo "floor: the floor of mnem $* does not answer as mnem does" >&2
    return 1
  fi
}

# floor_instructions OUTFILE PROGRAM [ARG...]: prints the number of
# instructions the whole process executes, as callgrind counts them; keeps
# callgrind's profile in OUTFILE.
floor_instructions() {
  local profile=$1
  shift
  local log
  log=$(mktemp)
  if ! "${floor_env[@]}" valgrind --tool=callgrind --callgrind-out-file="$profile" \
    --log-file="$log" "$@" >/dev/null 2>&1 && ! grep -q 'Collected' "$log"; then
    cat "$log" >&2
    rm -f "$log"
    return 1
  fi
  sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$log"
  rm -f "$log"
}

# floor_timed_copy PROGRAM DIR: copies PROGRAM into DIR, under its own name,
# and prints the copy's path. Timed runs compare such copies, written alike
# just before: how a program's file was written (the linker maps its output,
# cp writes it) and how long the kernel has cached its pages change how
# many page faults each run takes, by a tenth of the run's time here, so
# that a program built an hour before its floor would lose to it by that.
floor_timed_copy() {
  mkdir -p "$2"
  cp "$1" "$2/" && printf '%s' "$2/$(basename "$1")"
}

# floor_peak_kb PROGRAM [ARG...]: the peak resident memory of the process in
# kilobytes, as /usr/bin/time reports it.
floor_peak_kb() {
  local report
  report=$(mktemp)
  "${floor_env[@]}" /usr/bin/time -f %M -o "$report" "$@" >/dev/null 2>&1 || true
  tail -n 1 "$report"
  rm -f "$report"
}

# A command line as it reads in reports: "mnem" and its arguments.
floor_line() {
  local line=mnem arg
  for arg in "$@"; do line+=" $arg"; done
  printf '%s' "$line"
}

# The programs of generated trees (bench/gen_tree.cmake) are compared with
# each other: mnem-tree-1000 may execute at most this many percent of the
# instructions mnem-tree-1 executes for the same command line.
tree_instruction_budget=110

# tree_words PROGRAM WORD...: sets the array tree_args to the words, each
# "@last@" replaced by the name of the last command of the tree program
# PROGRAM (mnem-tree-N: c<N-1>).
tree_words() {
  local count=${1##*-}
  shift
  if ! [[ $count =~ ^[1-9][0-9]*$ ]]; then
    echo "tree_words: $count: no tree program's name (mnem-tree-N)" >&2
    return 1
  fi
  tree_args=("${@//@last@/c$((count - 1))}")
}

# tree_line WORD...: a tree's command line as it reads in reports, with
# "c<last>" for "@last@".
tree_line() {
  floor_line "$@" | sed 's/@last@/c<last>/g'
}
