# Cases that zsh_tty_test.sh and fish_tty_test.sh run alike, after lib.sh,
# tty.sh and hostile.sh. Their start_shell passes on $shell_path (PATH, when
# set) and the variables in shell_env.
shell_env=() shell_path=''

# see_hostile_inserted SETUP: each candidate of hostile.sh, typed as the
# prefix of its word (--h01...) bare, after an open " or ', and as the value
# of --vault=, then TAB and Enter: the stand-in must get exactly the word,
# and nothing else may run (no file "pwned"). A shell for each way of typing
# (a new one after a failure, which may leave the line open). A word that
# `hostile_left_out_at QUOTE WORD` (when the test defines it) says the shell
# leaves out there must leave the line as typed, which then runs, its quote
# closed.
see_hostile_inserted() {
    local quote entry typed want
    for quote in '' '"' "'" --vault=; do
        shell_env=(STUB_ARGS="$tmp/args" STUB_ANSWER="$(hostile_answer)")
        # mnem filters by the word, not by the value after "=": the shell does.
        [[ $quote == --vault= ]] || shell_env+=(STUB_FILTER=1)
        shell_path=$tmp/stub:$system_path
        start_shell "$1"
        for entry in "${hostile_candidates[@]}"; do
            want=${entry%%$'\t'*}
            typed="mnem $quote${want:0:5}"
            [[ $quote == --vault= ]] && want=$quote$want
            rm -f "$tmp/args"
            tty_wait "*\$ $tty_cursor" 30 >/dev/null
            tty_type "$typed"
            tty_keys Tab
            tty_sync
            if declare -F hostile_left_out_at >/dev/null && hostile_left_out_at "$quote" "$want"; then
                want=${want%"${want#*--h??}"}
                tty_type "${quote#--vault=}"
            fi
            tty_keys Enter
            tty_sync
            if [[ $(cat "$tmp/args" 2>/dev/null) != "[$want]" ]]; then
                check "$1: $typed Tab Enter: the arguments" "$(cat -v "$tmp/args" 2>/dev/null)" "[$want]"
                start_shell "$1"
            fi
        done
        if [[ -e $work/pwned ]]; then
            check "$1: after mnem $quote--h..." 'a file "pwned"' 'none'
            rm -f "$work/pwned"
        fi
    done
    shell_env=() shell_path=''
}

# see_hostile_listed SETUP LIST: TAB after "mnem --h" lists all the
# candidates of hostile.sh as LIST, below the line.
see_hostile_listed() {
    shell_env=(STUB_FILTER=1 STUB_ANSWER="$(hostile_answer)") shell_path=$tmp/stub:$system_path
    see "$1" 'mnem --h' Tab "\$ mnem --h$tty_cursor
$2"
    shell_env=() shell_path=''
}

# see_trace_unusable SETUP: with BASH_COMP_DEBUG_FILE naming a FIFO that
# nobody reads, a folder, or a file in a missing folder, TAB completes as
# without it: no wait, no message.
see_trace_unusable() {
    mkfifo "$tmp/fifo"
    for trace in "$tmp/fifo" "$tmp" "$tmp/missing/trace"; do
        see "$1" 'mnem --d' Tab "\$ mnem --db $tty_cursor"
    done
    trace=''
    rm -f "$tmp/fifo"
}

# see_trace_made SETUP SHELL TYPED SENT: TYPED (ending in --d, with a line
# feed in a word) and TAB, in a shell whose umask is 0: the trace is made
# 0644, as mnem makes it, and holds one line of what was sent, SENT, and one
# of what came back.
see_trace_made() {
    trace=$tmp/trace.made
    rm -f "$trace"
    local mask
    mask=$(umask)
    umask 0
    see "$1" "$3" Tab "\$ ${3}b $tty_cursor"
    umask "$mask"
    check "$2: the trace's mode" "$(stat -c %a "$trace" 2>&1)" 644
    check "$2: the trace" "$(<"$trace")" "\
[mnem.$2] sent: $4
[mnem.$2] got: :4 --db"
    trace=''
}

# see_files_without_answer SETUP: without an answer from mnem (none on
# PATH, a failure, something else printed), the file names that the shell
# offers any command.
see_files_without_answer() {
    local fault
    for fault in "$tmp/none" "$tmp/stub STUB_STATUS=1 STUB_ANSWER=--alpha\\n:4\\n" \
        "$tmp/stub STUB_ANSWER=no-answer\\n"; do
        read -r shell_path fault <<<"$fault"
        read -ra shell_env <<<"$fault"
        see "$1" 'mnem al' Tab "\$ mnem alpha.txt $tty_cursor"
    done
    shell_env=() shell_path=''
}

# see_command_word SETUP TYPED...: the mnem asked is the one typed, each of
# TYPED being a way of typing $HOME/bin/mnem (a stand-in), while PATH has
# the real one.
see_command_word() {
    local typed
    mkdir -p "$HOME/bin"
    ln -sf "$tmp/stub/mnem" "$HOME/bin/mnem"
    shell_env=(STUB_ANSWER='--typed\tthe mnem typed\n:4\n')
    for typed in "${@:2}"; do
        see "$1" "$typed --t" Tab "\$ $typed --typed $tty_cursor"
    done
    shell_env=()
}
