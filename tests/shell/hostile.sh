# Candidates as users' data may hold them: each one would run, write or print
# something if a completion script inserted or showed it unescaped. Sourced by
# the shell tests, which give them to the stand-in mnem (stub-mnem) and check
# that completing one inserts exactly its word, that nothing runs or is
# created (the file "pwned" in the current folder), and that no control byte
# of a word or a description reaches the terminal.
#
# Each entry is "word<TAB>description". Every word begins with a prefix of its
# own (--h01 ...), so that typing the prefix selects it alone; no word holds a
# line feed (the answer is one candidate per line).
hostile_candidates=(
    $'--h01"; touch pwned #\tdouble quote ends the word'
    $'--h02\'; touch pwned #\tsingle quote ends the word'
    $'--h03$(touch pwned)\tcommand substitution'
    $'--h04`touch pwned`\tbackquotes'
    $'--h05 a b\tblanks'
    $'--h06\\"\\\'\\\tbackslashes and quotes'
    $'--h07{a,b}*?[x]~!$HOME\tbraces, globs, tilde, history, variable'
    $'--h08;|&<>()\toperators'
    $'--h09\e]2;pwned\a\e[31m\tescape sequences in the word'
    $'--h10\tdescription \e]2;pwned\a\e[41mred\e[0m with escapes'
    $'--h11\x01\x7f\tother control bytes'
    $'--h12笔记 ü\tnon-ASCII'
    $'--h13=x=y\tequals signs'
    $'--h14 \tblank at the end'
    # C1 controls (a terminal without UTF-8 takes the byte 0x9b as an escape
    # sequence's start), a right-to-left override, bytes that are no UTF-8.
    $'--h15\u009b31m\u0085\u202e\tC1 \u009d\u0090 and \u202e in both'
    $'--h16\xff\xfe\tinvalid \xc3 bytes'
)

# Candidates no shell can insert as they are, since no argument can hold a
# NUL: each shell leaves them out. They are in hostile_answer, written as
# printf %b escapes (a bash string cannot hold a NUL either).
hostile_left_out=(
    '--h17a\0b\tNUL in the word'
)

# hostile_answer [DIRECTIVE]: the whole table as mnem's answer, ready for
# STUB_ANSWER (printf %b escapes: every backslash doubled, every byte beyond
# ASCII as \0ooo).
hostile_answer() {
    local answer i c LC_ALL=C
    printf -v answer '%s\n' "${hostile_candidates[@]}"
    answer=${answer//\\/\\\\}
    # Bytes beyond ASCII as escapes too: a shell may pass on in the
    # environment only what is UTF-8 (nushell would pass U+FFFD).
    for ((i = 0; i < ${#answer}; i++)); do
        c=${answer:i:1}
        [[ $c == [$'\x80'-$'\xff'] ]] && printf -v c '\\0%03o' "'$c"
        printf '%s' "$c"
    done
    printf '%s\n' "${hostile_left_out[@]}" ":${1-4}"
}

# hostile_round_trip: in one shell that the test's `start_shell stub` starts
# (its `env` words added), the stand-in answering the table, types `mnem`
# and each candidate's prefix in each place a word lands (bare, after an
# opening ' or ", after --vault=), completes it with Tab, runs the line and
# checks that the stand-in got exactly the word and that nothing ran. The
# test may define hostile_accept, called once Tab has changed the screen, to
# take a candidate its shell shows rather than inserts, and
# `hostile_left_out_at PLACE WORD`, true for a word its shell cannot insert
# there as it is and so leaves out: the line is then run as typed (its quote
# closed, after hostile_dismiss, if defined, has closed what Tab showed).
hostile_round_trip() {
    local entry word place typed before i want
    env+=(STUB_FILTER=1 "STUB_ANSWER=$(hostile_answer)" "STUB_ARGS=$tmp/args")
    start_shell stub
    tty_wait "*\$ $tty_cursor" 30 || ((failures++))
    for place in '' "'" '"' --vault=; do
        for entry in "${hostile_candidates[@]}"; do
            word=${entry%%$'\t'*}
            typed="mnem $place${word:0:5}"
            tty_type "$typed"
            tty_wait "*\$ $typed$tty_cursor" >/dev/null
            before=$(tty_screen)
            tty_keys Tab
            for ((i = 0; i < 200; i++)); do [[ $(tty_screen) != "$before" ]] && break; sleep 0.05; done
            want=$word
            if declare -F hostile_left_out_at >/dev/null && hostile_left_out_at "$place" "$word"; then
                want=${word:0:5}
                if declare -F hostile_dismiss >/dev/null; then hostile_dismiss; fi
                tty_type "${place#--vault=}"
            elif declare -F hostile_accept >/dev/null; then
                hostile_accept
            fi
            rm -f "$tmp/args"
            tty_keys Enter
            tty_wait "*\$ $tty_cursor" >/dev/null
            check "round trip: $typed<Tab>" "$(cat "$tmp/args" 2>&1)" "[${place#[\"\']}$want]"
        done
    done
    check 'round trip: nothing ran' "$(ls pwned 2>/dev/null)" ''
    env=()
}

# Whole answers that are not what mnem answers, each "name<TAB>answer" (printf
# %b escapes, for STUB_ANSWER) or "name<TAB>@file" (an answer too large for
# the environment, made by hostile_answer_file): after `mnem al` TAB, a shell
# must run nothing, print nothing, stay up, and offer file names or nothing.
hostile_answers=(
    $'extensions that are code\t`IFS=,;${=a-touch,pwned}`\\n:8\\n'
    $'an extension, then code\tmd\\n$(touch pwned)\\n`touch pwned`\\n:8\\n'
    $'a folder that is code\t$(touch pwned)\\n:16\\n'
    $'nothing at all\t'
    $'a blank line\t\\n'
    $'a directive of 100,000 digits\t@digits'
    $'a word of 200,000 bytes\t@word'
)

# hostile_answer_file NAME FILE: writes the answer NAME ("@NAME" above) to FILE.
hostile_answer_file() {
    case $1 in
        digits) printf ':%s\n' "$(head -c 100000 /dev/zero | tr '\0' 7)" ;;
        word) printf 'al%s\tdescription\n:0\n' "$(head -c 200000 /dev/zero | tr '\0' x)" ;;
    esac >"$2"
}
