#!/usr/bin/env bash
# elvish as a person uses it: the module that `cmake --install` puts in a
# scratch prefix, found in elvish/lib under XDG_DATA_DIRS and loaded by
# `use mnem` in rc.elv, keys typed into an interactive elvish in tmux
# (tty.sh) and the screen read back.
# Usage: elvish_tty_test.sh BUILD_DIR MNEM
set -u
here=$(dirname "$0")
source "$here/lib.sh" "$2"
tty_setup "$1"

elvish=$(command -v elvish) || { echo 'FAIL: no elvish'; exit 1; }
mkdir -p "$HOME/.config/elvish" "$tmp/run"
chmod 700 "$tmp/run"
cat >"$HOME/.config/elvish/rc.elv" <<'EOF'
use mnem
set edit:prompt = { put '$ ' }
set edit:rprompt = { put '' }
# F12 answers tty_sync, in both modes the cases use.
var sync = { print "\e]2;"$E:TTY_SYNC_TITLE"\a" > /dev/tty }
set edit:insert:binding[F12] = $sync
set edit:completion:binding[F12] = $sync
EOF
tty_sync_keys=(F12)
cd "$tmp/files" || exit 1

# start_shell MNEM: an elvish whose PATH finds the installed mnem (real), the
# stand-in (stub) or none, with the words in `env` added.
env=()
start_shell() {
    local -A dirs=([real]=$prefix/bin:$system_path [stub]=$tmp/stub:$system_path [none]=$tmp/none)
    tty_start HOME="$HOME" XDG_DATA_DIRS="$prefix/share" XDG_RUNTIME_DIR="$tmp/run" \
        PATH="${dirs[$1]}" ${trace:+BASH_COMP_DEBUG_FILE=$trace} "${env[@]}" -- "$elvish"
}

# answer ANSWER TYPED KEYS WANT: `see stub`, the stub answering ANSWER
# (printf %b escapes) and writing the arguments it got to $tmp/args.
answer() {
    env=(STUB_ANSWER="$1" STUB_ARGS="$tmp/args")
    see stub "${@:2}"
    env=()
}

c=$tty_cursor
see real 'mnem --' Tab "\
\$ mnem --db
 COMPLETING argument  $c
--db     (索引数据库路径)  --help   (help for mnem)  --vault  (知识库根目录)"
# elvish sorts by word: "-" before "h".
see real 'mnem -' Tab "\
\$ mnem --db
 COMPLETING argument  $c
--db     (索引数据库路径)  --vault  (知识库根目录)
--help   (help for mnem)   -h       (help for mnem)"
see real 'mnem --db x --v'  Tab "\$ mnem --db x --vault $c"
see real 'mnem --vault '    Tab "\
\$ mnem --vault a:b1/
 COMPLETING argument  $c
a:b1/  a:b2 x  alpha.txt  beta.md  sub dir/"
# A lone candidate that is not the word typed plus more is shown, not taken.
see real 'mnem -- su'       Tab "\
\$ mnem -- 'sub dir/'
 COMPLETING argument  $c
sub dir/"
see real 'mnem --help '     Tab "\
error: no candidates
\$ mnem --help $c"
see real 'mnem --vault=al'  Tab "\
\$ mnem '--vault=alpha.txt'
 COMPLETING argument  $c
alpha.txt"
see real 'mnem --vault=a:b' Tab "\
\$ mnem '--vault=a:b1/'
 COMPLETING argument  $c
a:b1/  a:b2 x"
see real 'mnem "sub d'      Tab "\$ mnem \"sub dir/\"$c"
# Other commands keep elvish's file names.
see real 'cat --vault=al'   Tab "\
error: no candidates
\$ cat --vault=al$c"
see real 'cat al'           Tab "\$ cat alpha.txt $c"

# The mnem asked is the one typed.
see none "$prefix/bin/mnem --he" Tab "\$ $prefix/bin/mnem --help $c"

# Every directive bit, and candidates mnem does not send today; what the
# stub got shows how the words reach mnem.
answer '--a\tx\n:1\n'                       'mnem --' Tab "\
error: no candidates
\$ mnem --$c"
answer '--zeta\tlast\n--alpha\tfirst\n:4\n'   'mnem --' Tab "\
\$ mnem --alpha
 COMPLETING argument  $c
--alpha  (first)  --zeta   (last)"
# elvish sorts the candidates itself, whatever their order.
answer '--zeta\tlast\n--alpha\tfirst\n:36\n'  'mnem --' Tab "\
\$ mnem --alpha
 COMPLETING argument  $c
--alpha  (first)  --zeta   (last)"
answer '--alpha\tfirst\n:6\n'              'mnem --' Tab "\$ mnem --alpha$c"
answer '--alpha\tfirst\n:4\n'              'mnem --' Tab "\$ mnem --alpha $c"
answer '--a\n--b\n:4\n'                    'mnem --' Tab "\
\$ mnem --a
 COMPLETING argument  $c
--a  --b"
answer ':4\n'                              'mnem x ' Tab "\
error: no candidates
\$ mnem x $c"
answer ':0\n'                              'mnem x al' Tab "\$ mnem x alpha.txt $c"
answer 'txt\n:8\n'                         'mnem x ' Tab "\
\$ mnem x a:b1/
 COMPLETING argument  $c
a:b1/  alpha.txt  sub dir/"
answer 'md\ntxt\n:8\n'                     'mnem x ' Tab "\
\$ mnem x a:b1/
 COMPLETING argument  $c
a:b1/  alpha.txt  beta.md  sub dir/"
answer ':16\n'                             'mnem x ' Tab "\
\$ mnem x a:b1/
 COMPLETING argument  $c
a:b1/  sub dir/"
answer 'sub dir\n:16\n'                    'mnem x ' Tab "\$ mnem x inner/$c"
answer '/x:one\n:4\n'                      'mnem --vault=/x:' Tab "\
\$ mnem '--vault=/x:one'
 COMPLETING argument  $c
--vault=/x:one"
answer ':0\n' "mnem 'a b' \"c\\td\" 'it''s' '' -" Tab "\
error: no candidates
\$ mnem 'a b' \"c\\td\" 'it''s' '' -$c"
check 'arguments' "$(<"$tmp/args")" "[__complete][a b][c	d][it's][][-]"

# mnem missing, failing, or answering nothing: elvish's file names.
see_fallbacks "\$ mnem alpha.txt $c"

# The command word however it is typed.
mkdir -p "$HOME/bin" "$HOME/notes"
ln -s "$prefix/bin/mnem" "$HOME/bin/mnem"
for command in e:mnem '~/bin/mnem' '$E:HOME/bin/mnem'; do
    see real "$command --he" Tab "\$ $command --help $c"
done
# After "=", where no shell expands a "~", the path itself.
see real 'mnem --vault=~/no' Tab "\
\$ mnem '--vault=$HOME/notes/'
 COMPLETING argument  $c
$HOME/notes/"
# In the middle of a line, the blank there already.
see real 'mnem --d --help' 'Left Left Left Left Left Left Left Tab' "\$ mnem --db$c --help"

# Candidates that would run, write or print something if inserted or shown
# raw (hostile.sh): completed and run, each reaches mnem as it is; listed,
# their control bytes show as ^X.
hostile_accept() {
    if [[ $(tty_screen) == *COMPLETING* ]]; then
        tty_keys Enter
        tty_wait "!(*COMPLETING*)" >/dev/null
    fi
}
hostile_round_trip
env=(STUB_FILTER=1 "STUB_ANSWER=$(hostile_answer)")
see stub 'mnem --h1' Tab "\
\$ mnem --h10
 COMPLETING argument  $c
--h10                       (description ^[]2;pwned^G^[[41mred^[[0m with
escapes)
--h11^A^?                   (other control bytes)

--h12笔记 ü                 (non-ASCII)
--h13=x=y                   (equals signs)
--h14                       (blank at the end)
--h15\\u009b31m\\u0085\\u202e  (C1 \\u009d\\u0090 and \\u202e in both)
--h16\\xff\\xfe               (invalid \\xc3 bytes)"
env=()

# start_stub NAME=VALUE...: lib.sh's cases.
start_stub() {
    env=("$@")
    start_shell stub
    env=()
}
# A directive of any length is read by its low bits.
printf 'alpha-x\n:%s000004\n' "$(printf '%0300d' 0 | tr 0 9)" >"$tmp/answer"
env=("STUB_ANSWER_FILE=$tmp/answer")
see stub 'mnem al' Tab "\$ mnem alpha-x $c"
env=()
# Long words are offered in time; C-c while mnem hangs ends the completion
# (elvish then empties the line, as C-c does at any time).
see_long_words
see_interrupted "\$ $c"

# The trace: what was sent and what came back, beside mnem's own lines.
see_trace real elvish
see_trace_faults real elvish
# mnem failing to write its own line to a trace on /dev/full: file names,
# without a word.
trace=/dev/full
see real 'mnem --nosuch al' Tab "\$ mnem --nosuch alpha.txt $c"
see_trace_links real
# A FIFO whose reader never reads, and lines larger than the pipe: what the
# pipe holds is lost, and the shell does not wait.
mkfifo "$tmp/trace.stalled"
sleep 600 <"$tmp/trace.stalled" &
stalled=$!
trace=$tmp/trace.stalled
for ((i = 0; i < 20000; i++)); do printf -- '--candidate-%05d\n' "$i"; done >"$tmp/answer"
echo :4 >>"$tmp/answer"
env=("STUB_ANSWER_FILE=$tmp/answer")
for i in 1 2; do
    start_shell stub
    tty_wait "*\$ $c" 30 >/dev/null
    tty_type 'mnem --candidate-1999'
    tty_keys Tab
    tty_expect 'a trace FIFO that nobody reads' "\
\$ mnem --candidate-19990
 COMPLETING argument  $c
--candidate-19990  --candidate-19992  --candidate-19994  --candidate-19996  --candidate-19998
--candidate-19991  --candidate-19993  --candidate-19995  --candidate-19997  --candidate-19999" 10
done
env=()
kill "$stalled"
# Control bytes, C1 controls and bytes that are not UTF-8 in what is sent
# and what comes back are escaped.
see_trace_escaped elvish "mnem \"a\\e\\u009b\" --h11" "\
\$ mnem \"a\\e\\u009b\" \"--h11\\x01\\x7f\"
 COMPLETING argument  $c
--h11^A^?  (other control by
tes)"
trace=$tmp/trace
see real 'mnem --vault=nosuch' Tab "\
error: no candidates
\$ mnem --vault=nosuch$c"
see none 'mnem --' Tab "\
error: no candidates
\$ mnem --$c"
check 'trace' "$(grep '^\[mnem\.' "$trace")" "\
[mnem.elvish] sent: __complete '--vault=nosuch'
[mnem.elvish] got: :0
[mnem.elvish] sent: __complete '--'
[mnem.elvish] got: no answer"
trace=''

finish
