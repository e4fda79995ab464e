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
)

# hostile_answer [DIRECTIVE]: the whole table as mnem's answer, ready for
# STUB_ANSWER (printf %b escapes: every backslash doubled).
hostile_answer() {
    local answer
    printf -v answer '%s\n' "${hostile_candidates[@]}" ":${1-4}"
    printf '%s' "${answer//\\/\\\\}"
}
