#!/usr/bin/env zsh
# zsh: a real interactive zsh on a pseudo-terminal (module zsh/zpty) finds
# _mnem in its fpath through compinit. Each case types a line and TAB into a
# new shell, so each is that shell's first completion, and compares the lines
# zsh lists and the command line it leaves.
# Usage: zsh -f zsh_test.zsh MNEM COMPLETIONS_DIR
zmodload zsh/zpty zsh/zselect || exit 1

tmp=$(mktemp -d) || exit 1
trap 'zpty -d z 2>/dev/null; rm -rf $tmp' EXIT
mkdir -p $tmp/{real,stub,home,none} "$tmp/files/sub dir/inner" $tmp/files/a:b1
ln -s ${1:A} $tmp/real/mnem
ln -s ${0:A:h}/stub-mnem $tmp/stub/mnem
touch $tmp/files/{alpha.txt,beta.md,'a:b2 x'}
print -r -- 'setopt no_global_rcs' >$tmp/home/.zshenv
cat >$tmp/home/.zshrc <<RC
PS1='<zsh>'
fpath=(${(q)2:A} \$fpath)
autoload -Uz compinit && compinit -C -d ${(q)tmp}/zcompdump
# Redraw after every key, typed ahead or not, so listings always show.
BAUD=0
# Ctrl-X Ctrl-B turns the command line into a command that prints it.
__report_buffer() {
  BUFFER="print -r -- \"<buf\"\"fer>\"\${(qq)BUFFER}"
  zle accept-line
}
zle -N __report_buffer
bindkey '^X^B' __report_buffer
RC
# The shells share one dump of what compinit finds, loaded unchecked (-C).
# It is made from the folders of the completion system that these cases use,
# not from all of fpath, which takes seconds to read.
zsh -fc 'fpath=($1 ${(M)fpath:#*/Completion(|/Base|/Unix|/Zsh)}) && autoload -Uz compinit && compinit -u -d $2' \
  zsh ${2:A} $tmp/zcompdump

failures=0
# check WHAT GOT WANT
check() {
  if [[ $2 != $3 ]]; then
    print -r -- "FAIL: $1"$'\n'"  got:  $2"$'\n'"  want: $3"
    (( failures++ ))
  fi
  return 0
}

# read_until PATTERN: reads the shell's output into `out` until it matches,
# or until the shell has been silent for 10 seconds.
read_until() {
  local chunk
  while zselect -t 1000 -r $pty; do
    while zpty -rt z chunk; do out+=$chunk; done
    [[ $out == $~1 ]] && return 0
  done
  return 1
}

# shell_start: a new zsh in files/, waiting at its prompt.
shell_start() {
  zpty -d z 2>/dev/null
  zpty z "cd ${(q)tmp}/files && exec env TERM=dumb HOME=${(q)tmp}/home ZDOTDIR=${(q)tmp}/home PATH=/usr/bin:/bin zsh -i"
  pty=$REPLY out=''
  read_until '*<zsh>*' || check 'the shell starts' "$out" '*<zsh>*'
}

# complete_typed BIN TYPED: with BIN first in PATH and the STUB_ variables
# passed on, types TYPED and TAB into the shell. Sets `listed` to the lines
# listed below the command line (each as "[line]", blanks squeezed) and
# `buffer` to the command line left.
complete_typed() {
  local line
  listed='' buffer='' out=''
  # $tmp/none, where nothing is, is the whole PATH of a case that finds no mnem.
  local search=$1
  [[ $1 == $tmp/none ]] || search+=:/usr/bin:/bin
  zpty -w z "export PATH=${(q)search} STUB_ARGS=${(q)STUB_ARGS-} STUB_ANSWER=${(q)STUB_ANSWER-} STUB_STATUS=${(q)STUB_STATUS-}"
  read_until '*<zsh>*' || check "$2: setting up" "$out" '*<zsh>*'
  out=''
  zpty -w -n z "$2"$'\t\C-x\C-b'
  read_until '*<buffer>*<zsh>*' || check "$2: the line comes back" "$out" '*<buffer>*<zsh>*'
  check "$2: error text" "${(M)out:#*(noise|not found|rror)*}" ''
  out=${${out//$'\e'\[[0-9;?]#[a-zA-Z]/}//$'\a'/}
  # The first line is the typed one; the listing follows until the prompt.
  for line in "${(@)${(@f)out}[2,-1]}"; do
    [[ $line == '<'(zsh|buffer)'>'* ]] && break
    listed+="[${(j: :)${(s: :)line%%$'\r'*}}]"
  done
  line=${(M)${(@f)out}:#'<buffer>'*}
  buffer=${${line#'<buffer>'}%%$'\r'*}
}

# expect BIN TYPED LISTED BUFFER
expect() {
  complete_typed $1 $2
  check "$2: listed" "$listed" $3
  check "$2: line" "$buffer" $4
}

# first_tab BIN TYPED LISTED BUFFER: expect, in a new shell, where _mnem is
# not loaded yet.
first_tab() {
  shell_start
  expect "$@"
}

real=$tmp/real stub=$tmp/stub
files='[a:b1/ a:b2\ x alpha.txt beta.md sub\ dir/]'
first_tab $real 'mnem --'         '[--db -- 索引数据库路径][--help -- help for mnem][--vault -- 知识库根目录]' 'mnem --'
# An option's long and short forms, which share a description, on one line.
expect $real 'mnem -'          '[--db -- 索引数据库路径][--help -h -- help for mnem][--vault -- 知识库根目录]' 'mnem -'
expect $real 'mnem --db x --'  '[--help -- help for mnem][--vault -- 知识库根目录]' 'mnem --db x --'
expect $real 'mnem --vau'      ''       'mnem --vault '
expect $real "mnem 'a b' \"c\" --vau" '' "mnem 'a b' \"c\" --vault "
first_tab $real 'mnem --vault ' $files   'mnem --vault '
expect $real 'mnem -- '        $files   'mnem -- '
expect $real 'mnem --help '    ''       'mnem --help '
expect $real 'mnem -h -'       ''       'mnem -h -'
expect $real 'mnem --vault=al' ''       'mnem --vault=alpha.txt '
expect $real 'mnem --vault=a:b' '[a:b1/ a:b2\ x]' 'mnem --vault=a:b'

# The mnem asked is the one typed.
expect $tmp/home $real/mnem' --' '[--db -- 索引数据库路径][--help -- help for mnem][--vault -- 知识库根目录]' $real/mnem' --'

# The words reach mnem as the command will get them.
export STUB_ARGS=$tmp/args STUB_ANSWER=':0\n'
# expect_args TYPED ARGS
expect_args() {
  complete_typed $stub $1
  check "$1: arguments" "$(<$STUB_ARGS)" "[__complete]$2"
}
expect_args "mnem 'a b' \"c \\\"d\" e\\ f \$'g\\th' --vault=x:y '' -" "[a b][c \"d][e f][g"$'\t'"h][--vault=x:y][][-]"
expect_args 'mnem --vault "my f' '[--vault][my f]'
expect_args 'mnem x '            '[x][]'

# Every directive bit, and candidates mnem does not send today.
# answer ANSWER TYPED LISTED BUFFER
answer() {
  STUB_ANSWER=$1 expect $stub "${@[2,-1]}"
}
answer '--a\tfirst\n:1\n'                     'mnem --'   ''  'mnem --'
answer '--zeta\tlast\n--alpha\tfirst\n:4\n'   'mnem --'   '[--alpha -- first][--zeta -- last]' 'mnem --'
answer '--zeta\tlast\n--alpha\tfirst\n:36\n'  'mnem --'   '[--zeta -- last][--alpha -- first]' 'mnem --'
answer '--a:b\tcolon\n--ab\tplain\n:4\n'      'mnem --a'  '[--a:b -- colon][--ab -- plain]'    'mnem --a'
answer '--alpha\tfirst\n:4\n'                 'mnem --al' ''  'mnem --alpha '
answer '--alpha\tfirst\n:6\n'                 'mnem --al' ''  'mnem --alpha'
answer '/x:one\n:4\n'                  'mnem --vault=/x:' ''  'mnem --vault=/x:one '
answer 'txt\n:8\n'                            'mnem x '   '[a:b1/ alpha.txt sub\ dir/]' 'mnem x '
answer 'txt\nmd\n:8\n'                        'mnem x '   '[a:b1/ alpha.txt beta.md sub\ dir/]' 'mnem x '
answer ':16\n'                                'mnem x '   '[a:b1/ sub\ dir/]' 'mnem x '
answer 'sub dir\n:16\n'                       'mnem x '   ''  'mnem x inner/'

# A missing or failing mnem: the file names zsh offers any command, and
# nothing said.
STUB_STATUS=1 answer '--a\n:4\n'              'mnem --'   ''  'mnem --'
STUB_STATUS=1 answer '--a\n:4\n'              'mnem al'   ''  'mnem alpha.txt '
answer 'no directive line\n'                  'mnem al'   ''  'mnem alpha.txt '
first_tab $tmp/none 'mnem --'                               ''  'mnem --'
first_tab $tmp/none 'mnem al'                               ''  'mnem alpha.txt '

# Sourced after compinit instead, the file registers _mnem for mnem.
check 'sourced' "$(zsh -fc '
  fpath=(${(M)fpath:#*/Completion})
  autoload -Uz compinit && compinit -u -D && source $1 && print -r -- $_comps[mnem]' zsh ${2:A}/_mnem 2>&1)" _mnem

if (( failures )); then
  print "$failures failed"
  exit 1
fi
print "all passed"
