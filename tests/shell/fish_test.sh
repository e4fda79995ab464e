#!/usr/bin/env bash
# fish: `complete -C LINE` in a fish without configuration that has sourced
# the script, judged by what it lists and its silence on standard error.
# Usage: fish_test.sh MNEM COMPLETIONS_DIR
set -u
source "$(dirname "$0")/lib.sh" "$1"
script=$2/mnem.fish
fish=$(command -v fish)
cd "$tmp/files" || exit 1

# fish_run FISH_CODE ARG...: runs FISH_CODE after sourcing the script, the
# ARGs in $argv; sets `listed` to the output as "[word -- description]...".
fish_run() {
    local code=$1 line
    shift
    listed=''
    while IFS= read -r line; do
        listed+="[${line/$'\t'/ -- }]"
    done < <(HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home "$fish" --no-config \
        -c "source \$argv[1]; set -e argv[1]; $code" "$script" "$@" 2>"$tmp/stderr")
    check "$code $*: standard error" "$(<"$tmp/stderr")" ''
}

# expect LINE LISTED
expect() {
    fish_run 'complete -C $argv[1]' "$1"
    check "$1" "$listed" "$2"
}

PATH=$tmp/real:$system_path
files='[a:b1/][a:b2 x][alpha.txt][beta.md][sub dir/]'
expect 'mnem --'          '[--db -- 索引数据库路径][--help -- help for mnem][--vault -- 知识库根目录]'
expect 'mnem -'           '[-h -- help for mnem][--db -- 索引数据库路径][--help -- help for mnem][--vault -- 知识库根目录]'
expect 'mnem --db x --v'  '[--vault -- 知识库根目录]'
expect 'mnem --vault '    "$files"
expect 'mnem -- '         "$files"
expect 'mnem --help '     ''
expect 'mnem -h -'        ''
expect 'mnem --vault=al'  '[--vault=alpha.txt]'
expect 'mnem --vault=a:b' '[--vault=a:b1/][--vault=a:b2 x]'
expect 'mnem sub\ d'      '[sub dir/]'
expect 'mnem "sub d'      '[sub dir/]'

# The mnem asked is the one typed.
PATH=$system_path
expect "$tmp/real/mnem --" '[--db -- 索引数据库路径][--help -- help for mnem][--vault -- 知识库根目录]'

# A function that wraps mnem, with words of its own, when it says so.
PATH=$tmp/real:$system_path
fish_run 'function m --wraps "mnem --db x"; mnem --db x $argv; end; complete -C "m --"'
check 'a function with --wraps' "$listed" '[--help -- help for mnem][--vault -- 知识库根目录]'

# The words reach mnem as the command will get them.
PATH=$tmp/stub:$system_path
export STUB_ARGS=$tmp/args STUB_ANSWER=':0\n'
# expect_args LINE ARGS
expect_args() {
    fish_run 'complete -C $argv[1]' "$1"
    check "$1: arguments" "$(<"$STUB_ARGS")" "[__complete]$2"
}
expect_args "mnem 'a b' \"c \\\"d\" e\\ f '' -" '[a b][c "d][e f][][-]'
expect_args 'mnem --vault "my f'  '[--vault][my f]'
expect_args 'mnem x '             '[x][]'
expect_args 'mnem --vault=/a:b'   '[--vault=/a:b]'

# Every directive bit, and candidates mnem does not send today.
# answer ANSWER LINE LISTED
answer() {
    STUB_ANSWER=$1 expect "${@:2}"
}
answer '--a\n:1\n'                        'mnem --'  ''
answer '--zeta\tlast\n--alpha\tfirst\n:4\n'  'mnem --'  '[--alpha -- first][--zeta -- last]'
answer '--zeta\tlast\n--alpha\tfirst\n:36\n' 'mnem --'  '[--zeta -- last][--alpha -- first]'
answer '--alpha\tfirst\n:6\n'             'mnem --'  '[--alpha -- first][--alpha. -- first]'
answer '--alpha=\tfirst\n:6\n'            'mnem --'  '[--alpha= -- first]'
answer '/x:one\n:4\n'                     'mnem --vault=/x:' '[--vault=/x:one]'
answer 'txt\n:8\n'                        'mnem x '  '[a:b1/][alpha.txt][sub dir/]'
answer ':16\n'                            'mnem x '  '[a:b1/ -- Directory][sub dir/ -- Directory]'
answer 'sub dir\n:16\n'                   'mnem x '  '[inner/ -- Directory]'

# A missing or failing mnem: the file names fish offers any command, and
# nothing said.
STUB_STATUS=1 answer '--a\n:4\n'          'mnem al'  '[alpha.txt]'
answer 'no directive line\n'              'mnem al'  '[alpha.txt]'
BASH_COMP_DEBUG_FILE=$tmp/trace answer 'no directive line\n' 'mnem -- x' '[a:b2 x][alpha.txt]'
check 'trace of no answer' "$(<"$tmp/trace")" "[mnem.fish] sent: __complete '--' 'x'
[mnem.fish] got: no answer"
PATH=$tmp/none
expect 'mnem --' ''
BASH_COMP_DEBUG_FILE=$tmp/trace.none expect 'mnem al' '[alpha.txt]'
check 'trace without mnem' "$(<"$tmp/trace.none")" "[mnem.fish] sent: __complete 'al'
[mnem.fish] got: no answer"

# One run of mnem per command line, though two entries ask; asked again
# after a command has run.
PATH=$tmp/stub:$system_path
STUB_RUNS=$tmp/runs STUB_ANSWER='--a\n:4\n' fish_run '
    for line in $argv
        if test $line = RUN
            emit fish_preexec
        else
            complete -C $line >/dev/null
            echo (count (cat $STUB_RUNS)) runs
        end
    end' 'mnem --' 'mnem --' 'mnem --d' RUN 'mnem --d'
check 'runs of mnem' "$listed" '[1 runs][1 runs][2 runs][3 runs]'

# No global names but its own.
PATH=$tmp/real:$system_path
fish_run '
    set -l before (set -n)
    complete -C "mnem --" >/dev/null
    for name in (set -n)
        contains -- $name $before before name; or string match -q "__mnem_*" -- $name; or echo $name
    end'
check 'new global names' "$listed" ''

finish
