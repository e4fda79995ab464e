#!/usr/bin/env bash
# bash: the completion function is called as bash calls it, with COMP_LINE,
# COMP_POINT, COMP_WORDS and COMP_CWORD set, and judged by COMPREPLY, the
# completion options it sets and its silence on standard error.
# Usage: bash_test.sh MNEM COMPLETIONS_DIR
set -u
source "$(dirname "$0")/lib.sh" "$1"
# Under set -u, as in a user's shell that has it.
source "$2/mnem.bash"
cd "$tmp/files" || exit 1

# compopt works only inside a real completion; here it records its options.
compopt() { options+="${options:+ }$*"; }

# COMP_WORDS and COMP_CWORD as bash sets them for the text before the cursor:
# split at blanks, with each run of COMP_WORDBREAKS characters a word.
comp_words() {
    local text=$1 word='' kind=none quote='' k c i
    COMP_WORDS=()
    for ((i = 0; i < ${#text}; i++)); do
        c=${text:i:1}
        if [[ -n $quote ]]; then
            [[ $c == "$quote" ]] && quote=''
            k=word
        elif [[ $c == '\' ]]; then
            ((i++))
            c+=${text:i:1} k=word
        elif [[ $c == [\'\"] ]]; then
            quote=$c k=word
        elif [[ $c == [$' \t\n'] ]]; then
            k=blank
        elif [[ $COMP_WORDBREAKS == *"$c"* ]]; then
            k=break
        else
            k=word
        fi
        if [[ $k != "$kind" && -n $word ]]; then
            COMP_WORDS+=("$word")
            word=''
        fi
        [[ $k == blank ]] || word+=$c
        kind=$k
    done
    [[ -n $word || $kind == blank ]] && COMP_WORDS+=("$word")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
}

# complete LINE [CURSOR]: completes LINE with the cursor at CURSOR (default:
# its end); sets `reply` to COMPREPLY as "[word]..." and `options`.
complete_line() {
    COMP_LINE=$1 COMP_POINT=${2:-${#1}}
    comp_words "${COMP_LINE:0:COMP_POINT}"
    COMPREPLY=() options='' reply=''
    __mnem_complete mnem "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>"$tmp/stderr"
    local word
    for word in "${COMPREPLY[@]}"; do reply+="[$word]"; done
    check "$1: standard error" "$(<"$tmp/stderr")" ''
}

# expect LINE REPLY OPTIONS [sorted]: with "sorted", COMPREPLY is compared
# in sorted order (file names come in the folder's order).
expect() {
    complete_line "$1"
    if [[ ${4-} == sorted ]]; then
        reply=$(sed 's/\]\[/]\n[/g' <<<"$reply" | LC_ALL=C sort | tr -d '\n')
    fi
    check "$1: COMPREPLY" "$reply" "$2"
    check "$1: compopt" "$options" "$3"
}

# An empty COMPREPLY without "+o default" leaves the file names to readline,
# which completes the text after the last COMP_WORDBREAKS character: right
# unless one is inside the value, as ":" in "a:b".
PATH=$tmp/real:$system_path
expect 'mnem -'                 '[--db][--help][-h][--vault]' ''
expect 'mnem --'                '[--db][--help][--vault]'     ''
expect 'mnem --db x --'         '[--help][--vault]'           ''
expect "mnem 'a b' \"c\" --v"   '[--vault]'                   ''
expect 'mnem --vault '          ''                            ''
expect 'mnem --vault='          ''                            ''
expect 'mnem -- '               ''                            ''
expect 'mnem x '                ''                            ''
expect 'mnem --vault "a:b'      ''                            ''
expect 'mnem --help '           ''                            '+o default'
expect 'mnem -h --'             ''                            '+o default'
expect 'mnem --vault=a:b'       '[b1/][b2 x]'                 '-o filenames'
expect 'mnem --vault a:b'       '[b1/][b2 x]'                 '-o filenames'
expect 'mnem -- a:b1'           '[b1/]'                       '-o filenames -o nospace'
expect 'mnem --vault=./a:b2'    '[b2 x]'                      '-o filenames'
# The target of a redirection: file names whatever mnem says.
expect 'mnem 2>al'              ''                            ''
expect 'mnem --help > al'       ''                            ''
expect 'mnem >a:b'              '[b1/][b2 x]'                 '-o filenames'

# Descriptions only when readline lists the words (COMP_TYPE "?", "!", "@"),
# and there are two or more.
for COMP_TYPE in 63 33 64; do
    expect 'mnem --'            '[--db     (索引数据库路径)][--help   (help for mnem)][--vault  (知识库根目录)]' ''
    expect 'mnem --v'           '[--vault]'                   ''
done
for COMP_TYPE in 9 37 42; do
    expect 'mnem --'            '[--db][--help][--vault]'     ''
done
unset COMP_TYPE

complete_line 'mnem --d --vault x' 8
check 'cursor inside the line' "$reply" '[--db]'

COMP_WORDBREAKS=${COMP_WORDBREAKS//:/} expect 'mnem --vault=a:b' '' ''

# The mnem asked is the one typed.
PATH=$system_path
expect "$tmp/real/mnem --"      '[--db][--help][--vault]'     ''

# The words reach mnem as the command will get them.
PATH=$tmp/stub:$system_path
export STUB_ARGS=$tmp/args STUB_ANSWER=':0\n'
# expect_args LINE ARGS
expect_args() {
    complete_line "$1"
    check "$1: arguments" "$(<"$STUB_ARGS")" "[__complete]$2"
}
expect_args "mnem 'a b' \"c \\\"d\" e\\ f \$'g\\th' --vault=x:y '' -" "[a b][c \"d][e f][g	h][--vault=x:y][][-]"
expect_args 'mnem a\"b\'"'"'c "d\e" 笔\ 记 \$x' "[a\"b'c][d\\e][笔 记][\$x]"
expect_args 'mnem --vault=/a:b'  '[--vault=/a:b]'
expect_args 'mnem --vault "my f' '[--vault][my f]'
expect_args 'mnem x '            '[x][]'
expect_args '  mnem  x  y'       '[x][y]'
# Redirections and their targets are not the command's words.
expect_args 'mnem >out --vault 2>&1 x 2> err <in &>>log -' '[--vault][x][-]'
expect_args 'mnem x>y -'         '[x][-]'
# An alias of mnem brings its words; aliases of aliases too.
alias m='mnem --vault "a b"' mm='m --db'
expect_args 'm -'                '[--vault][a b][-]'
expect_args 'mm -'               '[--vault][a b][--db][-]'
unalias m mm

# Every directive bit, and candidates mnem does not send today.
# answer ANSWER LINE REPLY OPTIONS
answer() {
    STUB_ANSWER=$1 expect "${@:2}"
}
answer '--a\n:1\n'              'mnem --'         ''                 '+o default'
answer '--a\n:2\n'              'mnem --'         '[--a]'            '-o nospace'
answer '--b\n--a\n:32\n'        'mnem --'         '[--b][--a]'       '-o nosort'
answer '--a b\n--a$x\n:4\n'     'mnem --'         '[--a\ b][--a\$x]' ''
answer '--a\tdescribed\n:4\n'   'mnem --'         '[--a]'            ''
answer '/x:one\n/x:two\n:0\n'   'mnem --vault=/x:' '[one][two]'      ''
# A folder from here without its "/", which readline adds to it.
answer 'txt\n:8\n'              'mnem x '         '[a:b1][alpha.txt][sub dir]' '-o filenames' sorted
answer ':16\n'                  'mnem x '         '[a:b1][sub dir]'  '-o filenames' sorted
answer 'sub dir\n:16\n'         'mnem x '         '[inner/]'         '-o filenames -o nospace'

# A missing or failing mnem, or an answer that is not one: file names, as
# for any command, and nothing said.
answer '--a\n:4\n'              'mnem --'         '[--a]'            ''
STUB_STATUS=1 answer '--a\n:4\n' 'mnem --'        ''                 ''
answer 'no directive line\n'    'mnem --'         ''                 ''
answer 'no directive line\n'    'mnem --vault=a:b' '[b1/][b2 x]'     '-o filenames'
BASH_COMP_DEBUG_FILE=$tmp/trace answer 'no directive line\n' 'mnem -- x' '' ''
check 'trace of no answer' "$(<"$tmp/trace")" "[mnem.bash] sent: __complete '--' 'x'
[mnem.bash] got: no answer"
PATH=$tmp/none
expect 'mnem --'                ''                                   ''
BASH_COMP_DEBUG_FILE=$tmp/trace.none expect 'mnem --' '' ''
check 'trace without mnem' "$(<"$tmp/trace.none")" "[mnem.bash] sent: __complete '--'
[mnem.bash] got: no answer"

# No global names besides COMPREPLY and functions of its own.
PATH=$tmp/real:$system_path
before='' after=''
before=$(compgen -v; compgen -A function)
complete_line 'mnem --vault=a:b'
after=$(compgen -v; compgen -A function)
check 'new global names' "$(comm -13 <(sort <<<"$before") <(sort <<<"$after"))" ''
check 'registration' "$(complete -p mnem)" 'complete -o default -F __mnem_complete mnem'

finish
