# Shared by the shell tests run from bash: a scratch folder with the fixtures,
# and the checks. Sourced with the mnem binary as $1.

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# real/mnem is the built binary, stub/mnem the stand-in; neither folder holds
# anything else, so either can be all of PATH besides the system's.
mkdir -p "$tmp/real" "$tmp/stub" "$tmp/home" "$tmp/files/sub dir/inner" "$tmp/files/a:b1"
ln -s "$(realpath "$1")" "$tmp/real/mnem"
ln -s "$(realpath "$(dirname "${BASH_SOURCE[0]}")/stub-mnem")" "$tmp/stub/mnem"
touch "$tmp/files/alpha.txt" "$tmp/files/beta.md" "$tmp/files/a:b2 x"
# The system's commands, which may include an installed mnem: a PATH that
# must find no mnem is $tmp/none, where nothing is.
system_path=/usr/local/bin:/usr/bin:/bin
mkdir -p "$tmp/none"
export HOME=$tmp/home

# tty_setup BUILD_DIR: for the tests that type into interactive shells:
# tty.sh, the build installed into $tmp/prefix as a user installs it
# (`cmake --install`), and $work, a folder for the fixtures. The installed
# binary is then the one these tests were given (the root alone), so that
# the commands mnem has do not change what they check.
tty_setup() {
    source "$(dirname "${BASH_SOURCE[0]}")/tty.sh"
    prefix=$tmp/prefix work=$tmp/work
    mkdir -p "$work"
    if ! cmake --install "$1" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
        cat "$tmp/install.log"
        exit 1
    fi
    ln -sf "$(realpath "$tmp/real/mnem")" "$prefix/bin/mnem"
}

# The settings of the stand-in mnem for one case, which each test's
# `start_shell` passes on after its own (see_hostile sets them).
stub_env=()

# see SETUP TYPED KEYS WANT: in a new shell that the test's `start_shell
# SETUP` starts in $work with the prompt "$ ", types TYPED, presses KEYS
# (tmux's names, blank-separated) and expects the screen WANT.
see() {
    local -a keys
    read -ra keys <<<"$3"
    start_shell "$1"
    if ! tty_wait "\$ $tty_cursor" 30; then
        printf 'FAIL: %s: no prompt\n' "$1"
        ((failures++))
        return 0
    fi
    tty_type "$2"
    tty_keys "${keys[@]}"
    tty_expect "$1: $2 $3" "$4"
}

failures=0

# check WHAT GOT WANT
check() {
    if [[ $2 != "$3" ]]; then
        printf 'FAIL: %s\n  got:  %s\n  want: %s\n' "$1" "$2" "$3"
        ((failures++))
    fi
    return 0
}

finish() {
    if ((failures)); then
        echo "$failures failed"
        exit 1
    fi
    echo "all passed"
}

# see_trace SETUP SHELL: with BASH_COMP_DEBUG_FILE set (start_shell passes
# $trace on), completes an option and checks the lines the script for SHELL
# (bash, zsh, fish) added to the file: what it sent and what it got.
trace=''
see_trace() {
    trace=$tmp/trace.$2
    see "$1" 'mnem --db "it'"'"'s" --v' Tab "\$ mnem --db \"it's\" --vault $tty_cursor"
    check "$2: the trace" "$(<"$trace")" "\
[mnem.$2] sent: __complete '--db' 'it'\\''s' '--v'
[mnem.$2] got: :4 --vault"
    trace=''
}

# see_hostile SETUP TYPED [GIVEN]: for each candidate of the hostile table
# (hostile.sh), in a shell that `start_shell SETUP` starts with the stand-in
# mnem first on PATH answering the table, types TYPED and the candidate's
# own prefix (--h01 ...), completes it with Tab and runs the line with Enter:
# the stand-in must then have received GIVEN and the candidate's word as its
# one argument, and nothing else may have run (no file "pwned"). A shell
# that failed is replaced for the next candidate.
source "$(dirname "${BASH_SOURCE[0]}")/hostile.sh"
see_hostile() {
    local setup=$1 typed=$2 given=${3-} entry word got fresh=1 args=$tmp/hostile.args
    stub_env=("PATH=$tmp/stub:$system_path" STUB_FILTER=1 "STUB_ARGS=$args"
        "STUB_ANSWER=$(hostile_answer)")
    for entry in "${hostile_candidates[@]}"; do
        word=${entry%%$'\t'*}
        if ((fresh)); then
            start_shell "$setup"
            tty_wait "\$ $tty_cursor" 30 || break
            fresh=0
        fi
        rm -f "$args" pwned
        tty_type "$typed${word:0:5}"
        tty_keys Tab
        tty_sync && tty_keys Enter && tty_sync
        got=$(cat "$args" 2>/dev/null)
        if [[ $got != "[$given$word]" || -e pwned ]]; then
            printf 'FAIL: %s: %s Tab Enter\n  got:  %q%s\n  want: %q\n--- screen:\n%s\n' "$setup" \
                "$typed${word:0:5}" "$got" "$([[ -e pwned ]] && echo ', and "pwned" was created')" \
                "[$given$word]" "$(tty_screen)"
            ((failures++))
            fresh=1
        fi
    done
    rm -f pwned
    stub_env=()
}

# see_fallbacks WANT: with mnem missing, failing, or answering without its
# ":N" line, `mnem al` Tab shows WANT: the shell's own file names, as for
# any command.
see_fallbacks() {
    env=(STUB_STATUS=1 STUB_ANSWER=':4\n')
    see stub 'mnem al' Tab "$1"
    env=(STUB_ANSWER='alpha-x\n')
    see stub 'mnem al' Tab "$1"
    env=()
    see none 'mnem al' Tab "$1"
}

# see_trace_faults SETUP SHELL: the trace never stalls or disturbs the shell,
# whatever BASH_COMP_DEBUG_FILE names: a FIFO without a reader or a folder is
# passed over; a FIFO's reader gets the lines; a file is created 0644 less
# the umask (0 here); a typed word with a line feed leaves one line.
see_trace_faults() {
    local done="\$ mnem --db x --vault $tty_cursor" mask reader line lines=() i
    local sent="[mnem.$2] sent: __complete '--db' 'x' '--v'" got="[mnem.$2] got: :4 --vault"
    mkfifo "$tmp/trace.fifo"
    mkdir -p "$tmp/trace.dir"
    for trace in "$tmp/trace.fifo" "$tmp/trace.dir"; do
        see "$1" 'mnem --db x --v' Tab "$done"
    done
    exec {reader}<>"$tmp/trace.fifo"
    trace=$tmp/trace.fifo
    see "$1" 'mnem --db x --v' Tab "$done"
    for i in 1 2; do read -r -t 10 -u "$reader" line && lines+=("$line"); done
    exec {reader}<&-
    check "$2: the trace, read from a FIFO" "$(printf '%s\n' "${lines[@]}")" "$sent"$'\n'"$got"
    trace=$tmp/trace.new
    mask=$(umask)
    umask 0
    see "$1" 'mnem --db x --v' Tab "$done"
    umask "$mask"
    check "$2: the trace file's mode" "$(stat -c %a "$trace")" 644
    trace=$tmp/trace.lines
    start_shell "$1"
    tty_wait "*\$ $tty_cursor" 30
    tty_type "mnem 'a"
    tty_keys Enter
    tty_type "b' --v"
    tty_keys Tab
    for ((i = 0; i < 100; i++)); do [[ -e $trace && $(wc -l <"$trace") == 2 ]] && break; sleep 0.1; done
    check "$2: a line feed in a traced word" "$(<"$trace")" "\
[mnem.$2] sent: __complete \$'a\\x0ab' '--v'
[mnem.$2] got: :4 --vault"
    trace=''
}

# see_trace_links SETUP: BASH_COMP_DEBUG_FILE names a symbolic link (which
# may be another user's, leading anywhere) or one that leads nowhere: TAB
# completes as without a trace, and nothing is written or made through it.
see_trace_links() {
    : >"$tmp/victim"
    ln -sf "$tmp/victim" "$tmp/trace.link"
    ln -sf "$tmp/made" "$tmp/trace.dangling"
    for trace in "$tmp/trace.link" "$tmp/trace.dangling"; do
        see "$1" 'mnem --db x --v' Tab "\$ mnem --db x --vault $tty_cursor"
    done
    trace=''
    check 'a trace through symbolic links' "$(wc -c <"$tmp/victim") $(ls "$tmp/made" 2>&1)" \
        "0 ls: cannot access '$tmp/made': No such file or directory"
}

# see_trace_escaped SHELL TYPED WANT: in a shell that `start_shell stub`
# starts (`env` added), the stand-in answering the hostile table, TYPED (a
# word "a" ESC U+009B, then --h11) and TAB show WANT; the trace holds what
# was sent and what came back with each control character escaped.
see_trace_escaped() {
    trace=$tmp/trace.hostile
    env=(STUB_FILTER=1 "STUB_ANSWER=$(hostile_answer)")
    see stub "$2" Tab "$3"
    env=()
    check "$1: the trace, with control bytes in the words" "$(<"$trace")" "\
[mnem.$1] sent: __complete \$'a\\x1b\\u009b' '--h11'
[mnem.$1] got: :4 --h11\$'\\x01'\$'\\x7f'"
    trace=''
}

# The cases below start their shell with `start_stub NAME=VALUE...`, which
# each test defines: its shell with the stand-in mnem first on PATH and
# those settings added.

# see_interrupted WANT: `mnem al` TAB while mnem hangs, then C-c once it
# runs: the screen is WANT (the shell back at its prompt, the line as typed,
# nothing inserted), and stays so.
see_interrupted() {
    local i
    rm -f "$tmp/runs"
    start_stub STUB_SLEEP=infinity "STUB_RUNS=$tmp/runs" 'STUB_ANSWER=alpha\n:4\n'
    tty_wait "*\$ $tty_cursor" 30 >/dev/null
    tty_type 'mnem al'
    tty_keys Tab
    for ((i = 0; i < 100; i++)); do [[ -e $tmp/runs ]] && break; sleep 0.1; done
    tty_keys C-c
    tty_expect 'mnem al Tab C-c, mnem hanging' "$1" 10
    sleep 1
    check 'mnem al Tab C-c, a second later' "$(tty_screen)" "$1"
}

# see_long_words: answers of one 100 KB word with a description, and of a
# hundred (10 MB): after `mnem al` TAB, the shell answers tty_sync (it has
# completed, listed or fallen back to file names) within a bound generous
# enough for a busy machine (2 s are asked for; a shell that freezes takes
# minutes).
see_long_words() {
    local word n count answer=$tmp/long.answer
    word=al$(head -c 100000 /dev/zero | tr '\0' x)
    for count in 1 100; do
        for ((n = 1; n <= count; n++)); do printf '%s%s\tlong word %s\n' "$word" "$n" "$n"; done >"$answer"
        echo :4 >>"$answer"
        start_stub "STUB_ANSWER_FILE=$answer"
        tty_wait "*\$ $tty_cursor" 30 >/dev/null
        tty_type 'mnem al'
        tty_keys Tab
        if ! tty_sync 10; then
            printf 'FAIL: %s words of 100 KB: no answer to tty_sync within 10 s\n' "$count"
            ((failures++))
        fi
    done
}

# see_hostile_answers WANT: for each answer of hostile_answers (hostile.sh),
# `mnem al` TAB in a new shell (start_stub) whose stand-in gives it: the
# screen must match the pattern WANT (the line as typed or a file name
# inserted, nothing printed), within a generous bound, and nothing may run.
see_hostile_answers() {
    local entry name answer screen file=$tmp/hostile.answer
    for entry in "${hostile_answers[@]}"; do
        name=${entry%%$'\t'*} answer=${entry#*$'\t'}
        rm -f pwned
        if [[ $answer == @* ]]; then
            hostile_answer_file "${answer#@}" "$file"
            start_stub "STUB_ANSWER_FILE=$file"
        else
            start_stub "STUB_ANSWER=$answer"
        fi
        tty_wait "*\$ $tty_cursor" 30 >/dev/null
        tty_type 'mnem al'
        tty_keys Tab
        tty_sync 4 >/dev/null
        screen=$(tty_screen)
        # shellcheck disable=SC2053
        if [[ $screen != $1 || -e pwned ]]; then
            printf 'FAIL: mnem al Tab, answer: %s%s\n--- screen:\n%s\n' "$name" \
                "$([[ -e pwned ]] && echo ', and "pwned" was created')" "$screen"
            ((failures++))
        fi
    done
    rm -f pwned
}

# see_trace_hostile SHELL: the trace as an attacker meets it. A symbolic link
# (another user's, when the test runs as root) is never written through, to
# a file or to a missing one; control bytes in a typed word or a candidate
# are written escaped, each request in two lines; a FIFO that nobody reads
# never stalls the shell, even for a line larger than the FIFO holds. The
# test's start_stub passes $trace on as BASH_COMP_DEBUG_FILE.
see_trace_hostile() {
    local link i
    : >"$tmp/victim"
    for link in victim victim.new; do
        rm -f "$tmp/trace.link" "$tmp/victim.new"
        ln -s "$tmp/$link" "$tmp/trace.link"
        ((EUID)) || chown -h nobody "$tmp/trace.link" 2>/dev/null
        trace=$tmp/trace.link
        start_stub 'STUB_ANSWER=--db\tdatabase\n:4\n'
        tty_wait "*\$ $tty_cursor" 30 >/dev/null
        tty_type 'mnem --d'
        tty_keys Tab
        tty_expect "$1: the trace a symbolic link to $link" "\$ mnem --db $tty_cursor"
        check "$1: $link, written through a symbolic link" \
            "$(cat "$tmp/$link" 2>&1)" "$([[ $link == victim ]] || echo "cat: $tmp/$link: No such file or directory")"
    done
    trace=$tmp/trace.controls
    rm -f "$trace"
    start_stub 'STUB_ANSWER=--e\033]2;pwned\a\r\tescapes\n--e2\n:4\n'
    tty_wait "*\$ $tty_cursor" 30 >/dev/null
    tty_type "mnem \$'\\e[1m' --e"
    tty_keys Tab
    tty_sync
    for ((i = 0; i < 50; i++)); do [[ -e $trace && $(wc -l <"$trace") -ge 2 ]] && break; sleep 0.1; done
    check "$1: lines of the trace of control bytes" "$(wc -l <"$trace" 2>&1)" 2
    check "$1: raw control bytes in the trace" "$(LC_ALL=C grep -c '[[:cntrl:]]' "$trace" 2>&1)" 0
    # 7,000 candidates: a line of the trace larger than a FIFO holds.
    rm -f "$tmp/trace.fifo"
    mkfifo "$tmp/trace.fifo"
    for ((i = 1; i <= 7000; i++)); do printf -- '--cand-%s\n' "$i"; done >"$tmp/many.answer"
    echo :4 >>"$tmp/many.answer"
    trace=$tmp/trace.fifo
    start_stub "STUB_ANSWER_FILE=$tmp/many.answer"
    tty_wait "*\$ $tty_cursor" 30 >/dev/null
    tty_type 'mnem --c'
    tty_keys Tab
    if ! tty_sync 10 >/dev/null; then
        printf 'FAIL: %s: a trace FIFO without a reader and 7,000 candidates: no answer within 10 s\n' "$1"
        ((failures++))
    fi
    trace=''
}
