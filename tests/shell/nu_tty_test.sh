#!/usr/bin/env bash
# nushell as a person uses it: the file that `cmake --install` puts in a
# scratch prefix, run from nushell/vendor/autoload under XDG_DATA_DIRS at
# start-up, keys typed into an interactive nu in tmux (tty.sh) and the
# screen read back; beside it, a user's own external completer.
# Usage: nu_tty_test.sh BUILD_DIR MNEM
set -u
here=$(dirname "$0")
source "$here/lib.sh" "$2"
tty_setup "$1"

# The nu binary itself: npm's `nu` is a node script, which a PATH without
# node could not run.
nu=$(nu -c 'print $nu.current-exe' 2>/dev/null) && [[ -x $nu ]] || { echo 'FAIL: no nu'; exit 1; }
mkdir -p "$HOME/.config/nushell"
touch "$HOME/.config/nushell/env.nu"
# A plain prompt; with USER_COMPLETER=1, an external completer of the
# user's own, which lists the words it got.
cat >"$HOME/.config/nushell/config.nu" <<'NU'
$env.config.show_banner = false
$env.config.shell_integration.osc2 = false
$env.PROMPT_COMMAND = {|| '' }
$env.PROMPT_COMMAND_RIGHT = {|| '' }
$env.PROMPT_INDICATOR = '$ '
# F12 answers tty_sync (lib.sh's cases; it would close a menu).
$env.config.keybindings = [{
    name: tty_sync, modifier: none, keycode: f12, mode: [emacs vi_insert vi_normal],
    event: {send: executehostcommand, cmd: 'print --no-newline $"\e]2;($env.TTY_SYNC_TITLE)\a"'}
}]
if ($env.USER_COMPLETER? == '1') {
    $env.config.completions.external.completer = {|spans|
        [{value: one, description: ($spans | to nuon)} {value: two, description: "the user's"}]
    }
}
NU
tty_sync_keys=(F12)
cd "$tmp/files" || exit 1

# start_shell MNEM: a nu whose PATH finds the installed mnem (real), the
# stand-in (stub) or none, with the words in `env` added.
env=()
start_shell() {
    local -A dirs=([real]=$prefix/bin:$system_path [stub]=$tmp/stub:$system_path [none]=$tmp/none)
    tty_start HOME="$HOME" XDG_DATA_DIRS="$prefix/share" PATH="${dirs[$1]}" \
        ${trace:+BASH_COMP_DEBUG_FILE=$trace} "${env[@]}" -- "$nu" --no-history
}

# tty_expect WHAT WANT [SECONDS], as tty.sh's but without tty_sync, whose
# key would close nu's menu: it waits until the screen is WANT, which in
# every case here differs from the screen before the keys pressed.
tty_expect() {
    local deadline=$((SECONDS + ${3:-30})) screen
    until screen=$(tty_screen) && [[ $screen == "$2" ]]; do
        if ((SECONDS >= deadline)); then
            printf 'FAIL: %s\n--- screen:\n%s\n--- wanted:\n%s\n---\n' "$1" "$screen" "$2"
            ((failures++))
            return 0
        fi
        sleep 0.05
    done
}

# answer ANSWER TYPED KEYS WANT: `see stub`, the stub answering ANSWER
# (printf %b escapes) and writing the arguments it got to $tmp/args.
answer() {
    env=(STUB_ANSWER="$1" STUB_ARGS="$tmp/args")
    see stub "${@:2}"
    env=()
}

c=$tty_cursor
none='NO RECORDS FOUND'
see real 'mnem --' Tab "\
| mnem --$c
--db     索引数据库路径
--help   help for mnem
--vault  知识库根目录"
see real 'mnem -' Tab "\
| mnem -$c
--db     索引数据库路径
--help   help for mnem
--vault  知识库根目录
-h       help for mnem"
see real 'mnem --db x --v'  Tab "\$ mnem --db x --vault $c"
see real 'mnem --vault '    Tab "\
| mnem --vault $c
a:b1/               a:b2 x              alpha.txt           beta.md
sub dir/"
see real 'mnem -- su'       Tab "\$ mnem -- \`sub dir/\`$c"
see real 'mnem --help '     Tab "\
| mnem --help $c
$none"
see real 'mnem --vault=al'  Tab "\$ mnem --vault=alpha.txt $c"
see real 'mnem --vault=a:b' Tab "\
| mnem --vault=a:b$c
--vault=a:b1/       --vault=a:b2 x"
see real 'mnem --vault=su'  Tab "\$ mnem \"--vault=sub dir/\"$c"
see real 'mnem "sub d'      Tab "\$ mnem \`sub dir/\`$c"

# The mnem asked is the one typed.
see none "$prefix/bin/mnem --he" Tab "\$ $prefix/bin/mnem --help $c"

# Every directive bit, and candidates mnem does not send today; what the
# stub got shows how the words reach mnem.
answer '--a\tx\n:1\n'                       'mnem --' Tab "\
| mnem --$c
$none"
answer '--zeta\tlast\n--alpha\tfirst\n:4\n'   'mnem --' Tab "\
| mnem --$c
--alpha  first
--zeta   last"
answer '--zeta\tlast\n--alpha\tfirst\n:36\n'  'mnem --' Tab "\
| mnem --$c
--zeta   last
--alpha  first"
answer '--alpha\tfirst\n:6\n'              'mnem --' Tab "\$ mnem --alpha$c"
answer '--alpha\tfirst\n:4\n'              'mnem --' Tab "\$ mnem --alpha $c"
answer '--a b\tx\n:4\n'                    'mnem --' Tab "\$ mnem \"--a b\" $c"
answer ':4\n'                              'mnem x ' Tab "\
| mnem x $c
$none"
answer ':0\n'                              'mnem x al' Tab "\$ mnem x alpha.txt$c"
answer 'txt\n:8\n'                         'mnem x ' Tab "\
| mnem x $c
a:b1/               alpha.txt           sub dir/"
answer 'md\ntxt\n:8\n'                     'mnem x ' Tab "\
| mnem x $c
a:b1/               alpha.txt           beta.md             sub dir/"
answer ':16\n'                             'mnem x ' Tab "\
| mnem x $c
a:b1/               sub dir/"
answer 'sub dir\n:16\n'                    'mnem x ' Tab "\$ mnem x inner/$c"
answer '/x:one\n:4\n'                      'mnem --vault=/x:' Tab "\$ mnem --vault=/x:one $c"
answer ':4\n' "mnem 'a b' \"c\\td\" \`e f\` '' -" Tab "\
| mnem 'a b' \"c\\td\" \`e f\` '' -$c
$none"
check 'arguments' "$(<"$tmp/args")" "[__complete][a b][c	d][e f][][-]"

# mnem missing, failing, or answering nothing: nu's file names.
see_fallbacks "\$ mnem alpha.txt$c"

# The command word however it is typed, also after sudo and env.
mkdir -p "$HOME/bin" "$HOME/notes"
ln -s "$prefix/bin/mnem" "$HOME/bin/mnem"
for command in ^mnem '~/bin/mnem' '^~/bin/mnem' 'sudo mnem' 'sudo -u root mnem' 'env A=1 mnem'; do
    see real "$command --he" Tab "\$ $command --help $c"
done
# After "=", where no shell expands a "~", the path itself.
see real 'mnem --vault=~/no' Tab "\$ mnem --vault=$HOME/notes/$c"
# A file name with control bytes, inserted as nu reads it back to the name.
touch $'ctl\x01x'
answer ':0\n' 'mnem --vault=ctl' Tab "\$ mnem \"--vault=ctl\\u{1}x\" $c"
tty_keys Enter
tty_wait "*\$ $c" >/dev/null
check 'a control byte in a file name' "$(<"$tmp/args")" $'[--vault=ctl\x01x]'
rm $'ctl\x01x'

# Candidates that would run, write or print something if inserted or shown
# raw (hostile.sh): completed and run, each reaches mnem as it is; listed,
# their control bytes show as ^X. No nushell string holds a byte that is
# not UTF-8: such a word is left out.
hostile_left_out_at() {
    ! printf %s "$2" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1
}
hostile_dismiss() {
    tty_keys Escape
    tty_wait "!(*$none*)" >/dev/null
}
hostile_round_trip
env=(STUB_FILTER=1 "STUB_ANSWER=$(hostile_answer)")
see stub 'mnem --h1' Tab "\
| mnem --h1$c
--h10                       description ^[]2;pwned^G^[[41mred^[[0m with escapes
--h11^A^?                   other control bytes
--h12笔记 ü                 non-ASCII
--h13=x=y                   equals signs
--h14                       blank at the end
--h15\\u009b31m\\u0085\\u202e  C1 \\u009d\\u0090 and \\u202e in both"
env=()

# The user's own quotes before an "=" stay, with the word quoted whole.
answer 'alpha\n:4\n' 'mnem "--x;touch pwned;echo =al' Tab "\$ mnem \"--x;touch pwned;echo =alpha\" $c"
tty_keys Enter
tty_wait "*\$ $c" >/dev/null
check 'quotes before =' "$(<"$tmp/args")$(ls pwned 2>/dev/null)" '[--x;touch pwned;echo =alpha]'
# A directive of any length is read by its low bits.
answer "alpha-x\n:$(printf '%0300d' 0 | tr 0 9)000004\n" 'mnem al' Tab "\$ mnem alpha-x $c"

# start_stub NAME=VALUE...: lib.sh's cases.
start_stub() {
    env=("$@")
    start_shell stub
    env=()
}
# Long words are offered in time; mnem hanging is given up after 2 s, with
# nothing offered, and C-c then leaves the line as typed (nushell's C-c
# starts a new one, below it).
see_long_words
see_interrupted "\
| mnem al
\$ $c"

# Other commands: the user's own external completer still answers them,
# while mnem is completed as before; without one, nu's file names do.
env=(USER_COMPLETER=1)
see real 'cat ' Tab "\
| cat $c
one  [cat, \"\"]
two  the user's"
see real 'mnem --' Tab "\
| mnem --$c
--db     索引数据库路径
--help   help for mnem
--vault  知识库根目录"
env=()
see real 'cat su' Tab "\$ cat \`sub dir/\`$c"

# The trace: what was sent and what came back, beside mnem's own lines.
see_trace real nu
see_trace_faults real nu
# mnem failing to write its own line to a trace on /dev/full: file names,
# without a word.
trace=/dev/full
see real 'mnem --nosuch al' Tab "\$ mnem --nosuch alpha.txt$c"
see_trace_links real
# Control bytes and C1 controls in what is sent and what comes back are
# escaped.
see_trace_escaped nu 'mnem "a\e\u{9b}" --h11' "\$ mnem \"a\\e\\u{9b}\" \"--h11\\u{1}\\u{7f}\" $c"
trace=$tmp/trace
see real 'mnem --vault=nosuch' Tab "\
| mnem --vault=nosuch$c
$none"
see none 'mnem --' Tab "\
| mnem --$c
$none"
check 'trace' "$(grep '^\[mnem\.' "$trace")" "\
[mnem.nu] sent: __complete '--vault=nosuch'
[mnem.nu] got: :0
[mnem.nu] sent: __complete '--'
[mnem.nu] got: no answer"
trace=''

finish
