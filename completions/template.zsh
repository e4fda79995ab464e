#compdef @PROG@
# zsh completion for @PROG@
#
# The candidates come from @PROG@ itself: `@PROG@ __complete WORD...`, the last
# word being the one under the cursor, prints one "word<TAB>description" line
# per candidate and then ":N", where N is a set of bits: 1 offer nothing, 2 no
# space after the word, 4 no file names, 8 the candidates are file extensions
# to keep, 16 only folders (in the folder given as candidate, if any), 32 keep
# the order. Anything else (no @PROG@, a failure, no ":N" line) gets the file
# names zsh offers any command.
#
# Found in $fpath, this file is the body of _@PROG@: its first run defines the
# functions below and then completes. Sourced after compinit, it registers it.
#
# Answers may hold thousands of candidates: they are handled as whole arrays,
# never one by one in a shell loop.

_@PROG@() {
  local prog cur out reply directive_digits trace_fd expl tab=$'\t'
  local -i directive
  local -a args lines matches displays compadd_opts

  # C-c ends @PROG@ and the completion, the line left as typed: without
  # _main_complete's trap, which would report it below the line.
  setopt localtraps
  TRAPINT() { return 130 }

  prog=${(Q)words[1]}
  __@PROG@_expand prog
  args=("${(@Q)words[2,CURRENT-1]}")
  # PREFIX is the current word up to the cursor, quotes still in it unless
  # they were opened before it (compstate[quote]).
  case ${compstate[quote]-} in
    \') cur=$PREFIX ;;
    *) cur=${(Q)PREFIX} ;;
  esac

  __@PROG@_trace_open
  {
    if [[ -n $trace_fd ]]; then
      lines=("${args[@]}" "$cur")
      __@PROG@_trace_quote lines single
      __@PROG@_trace sent: __complete "${lines[@]}"
    fi
    __@PROG@_request
    reply=${lines[-1]-}
    # A directive of more digits than a number holds is no answer, and so
    # is a line that no command could take as an argument (Linux's limit
    # on one), which the line editor would take seconds over.
    directive_digits=${${reply#:}##0#}
    if [[ $reply != :<-> ]] || (( $#directive_digits > 18 )) ||
      { (( $#out > 131071 )) && __@PROG@_has_long_line }; then
      __@PROG@_trace got: no answer
      _default
      return
    fi
    directive=$directive_digits
    lines[-1]=()
    # A candidate with a NUL byte could never reach @PROG@ whole: left out.
    [[ $out == *$'\0'* ]] && lines=("${(@)lines:#*$'\0'*}")
    matches=("${(@)lines%%$tab*}")
    # Inside quotes, zsh inserts a byte that is no character as $'\377',
    # which the quotes keep as it is: such a word is left out there.
    if [[ -n ${compstate[quote]-} && -n ${(M)matches:#*[[:INVALID:][:INCOMPLETE:]]*} ]]; then
      __@PROG@_leave_out_invalid
    fi
    if [[ -n $trace_fd ]]; then
      args=("${(@)matches}")
      __@PROG@_trace_quote args
      __@PROG@_trace got: $reply "${args[@]}"
    fi
  } always {
    __@PROG@_trace_close
  }
  (( directive & 1 )) && return 1

  # The value of an --option=value word is completed on its own; a ~ there,
  # which no shell expands after "=", is put in expanded.
  if [[ $cur == -*=* ]] && compset -P 1 '*='; then
    reply=$PREFIX
    [[ $PREFIX == \~* ]] && __@PROG@_expand reply && PREFIX=$reply
  fi

  if (( directive & 8 )); then
    # The extensions stay data: _files evaluates its pattern, so they are
    # looked up by a qualifier function of ours, each file's name ending in
    # one of them (.md, .tar.gz) or not.
    local -A extensions
    (( $#matches )) && extensions=("${(@)matches:^matches}")
    _files -g '*(e:__@PROG@_extension:)'
    return
  fi
  if (( directive & 16 )); then
    if (( $#matches )); then
      # -W takes a folder only as an absolute path.
      _files -/ -W "${matches[1]:a}"
    else
      _files -/
    fi
    return
  fi
  if (( ! $#matches )); then
    (( directive & 4 )) && return 1
    _files
    return
  fi

  # In the middle of a line, the blank already after the word does.
  if (( directive & 2 )) || [[ $RBUFFER == [[:blank:]]* ]]; then
    compadd_opts=(-S '')
  fi
  if (( directive & 32 )); then
    _description -V @PROG@ expl @PROG@
  else
    _description @PROG@ expl @PROG@
  fi
  # A description follows its word after a tab; without any, words alone.
  if (( ${lines[(i)*$tab*]} > $#lines )); then
    compadd "${expl[@]}" "${compadd_opts[@]}" -a matches
    return
  fi

  # Listed one a line, "word  -- description", the words padded to the
  # longest; words that share a description on one line, "--limit  -n  --
  # at most count notes"; control characters shown as ^X, never sent to the
  # terminal (whether there are any is asked of the whole answer at once).
  local listing
  local -a shown=("${(@)matches}") descriptions hidden
  local -i longest controls=0 narrow=0
  [[ $out == *[^[:print:]$tab$'\n']* ]] && controls=1
  # Bidirectional overrides, printable to zsh, would reorder what follows
  # them on the screen: shown as their codes, \u202e. Looked for as bytes:
  # a class of those characters costs zsh half a second over the lines of
  # 10,000 candidates.
  local bidi=$'\xe2\x80\x8e\xe2\x80\x8f\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad\xe2\x80\xae\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9'
  () {
    setopt localoptions nomultibyte
    [[ $out == *$'\xe2\x80'[$'\x8e\x8f\xaa-\xae']* || $out == *$'\xe2\x81'[$'\xa6-\xa9']* ]]
  } && controls+=2
  if (( ${matches[(i)*[^[:ascii:]]*]} > $#matches )) &&
    (( ${lines[(i)*$tab*$tab*]} > $#lines && ${lines[(i)^*$tab*]} > $#lines )); then
    # One tab a line and words of one column a character: padded by printf.
    narrow=1
    descriptions=("${(@)lines/#[^$tab]#$tab}")
  else
    # No tab (no description), more than one (in the description), or
    # characters that may take two columns: the words are padded by width.
    # A description: what follows the first tab; none without a tab.
    descriptions=("${(@)${(@)lines/#[^$tab]##(#e)}/#[^$tab]#$tab}")
  fi
  (( controls & 1 )) && descriptions=("${(@V)descriptions}") shown=("${(@V)shown}")
  (( controls & 2 )) && __@PROG@_show_bidi descriptions shown
  __@PROG@_group
  if (( narrow )); then
    __@PROG@_longest shown
    printf -v listing "%-${longest}s  -- %s\n" "${(@)shown:^descriptions}"
  else
    longest=${${(On)${(@)shown/(#m)*/${(m)#MATCH}}}[1]}
    shown=("${(@mr:longest:)shown}")
    printf -v listing "%s  -- %s\n" "${(@)shown:^descriptions}"
  fi
  displays=("${(@f)listing%$'\n'}")
  # Those without a description show none.
  (( ${descriptions[(I)]} )) && displays=("${(@)displays%%[[:blank:]]#  -- }")
  compadd "${expl[@]}" "${compadd_opts[@]}" -l -d displays -a matches
  # The others of a line: offered, not listed again.
  (( $#hidden )) && compadd "${expl[@]}" "${compadd_opts[@]}" -n -a hidden
  return 0
}

# Groups the candidates whose `descriptions` are the same, as zsh's own
# _describe does: their words on one line, "--limit  -n  -- at most count
# notes", when they fit in half the terminal's width (else a line each).
# The first word of a line stays in `matches` (and the line in `shown` and
# `descriptions`), the others go to `hidden`, offered but not listed again;
# every line keeps the place of its first candidate. The records
# "description NUL number NUL shown NUL word", sorted, hold each group's
# records one after the other: the steps are whole-array ones, and one a
# group of more than one.
__@PROG@_group() {
  local -A first
  local -a numbers reversed_descriptions reversed_numbers records slice words taken grouped
  local nul=$'\0' description joined
  local -i width=$(( COLUMNS / 2 )) pos=1 end
  # Nothing to do when no two words fit on a line, or no description is
  # shared (asked at once: the first candidate of each description).
  (( width >= 4 )) || return 0
  (( ${shown[(I)?(#c0,$(( (width - 2) / 2 )))]} )) || return 0
  numbers=({1..$#matches})
  reversed_descriptions=("${(@Oa)descriptions}") reversed_numbers=("${(@Oa)numbers}")
  first=("${(@)reversed_descriptions:^reversed_numbers}")
  (( $#first < $#matches )) || return 0
  numbers=("${(@l:8::0:)numbers}")
  __@PROG@_columns descriptions numbers shown matches
  __@PROG@_sort records
  while (( pos <= $#records )); do
    description=${records[pos]/$nul*}
    end=${records[(ib:pos+1:)^(${(b)description}$nul*)]}
    if [[ -n $description ]] && (( end - pos > 1 )); then
      slice=("${(@)records[pos,end-1]}")
      words=("${(@)${(@)slice/#[^$nul]#${nul}[^$nul]#$nul}/$nul*}")
      joined=${(j:  :)words}
      if (( $#joined <= width )); then
        taken+=("${(@)slice}")
        grouped+=("${${slice[1]/#[^$nul]#$nul}/$nul*}$nul$description$nul$joined$nul${slice[1]/#*$nul}")
        hidden+=("${(@)slice[2,-1]/#*$nul}")
      fi
    fi
    pos=end
  done
  (( $#grouped )) || return 0
  # "number NUL description NUL shown NUL word" a line, in the answer's order.
  records=("${(@)records:|taken}")
  records=("${(@)records/#(#b)([^$nul]#)$nul([^$nul]#)$nul/$match[2]$nul$match[1]$nul}" "${(@)grouped}")
  __@PROG@_sort records
  descriptions=("${(@)${(@)records/#[^$nul]#$nul}/$nul*}")
  shown=("${(@)${(@)records/#[^$nul]#${nul}[^$nul]#$nul}/$nul*}")
  matches=("${(@)records/#*$nul}")
}

# __@PROG@_columns NAME...: sets `records` to the elements of the arrays
# NAME... side by side, NUL between them (none holds a NUL or a line feed):
# zipped with a line feed before each record, joined and split again.
__@PROG@_columns() {
  local -a next
  local name nl=$'\n' nul=$'\0'
  records=("${(@P)1}")
  for name in "${@:2}"; do
    next=("${(@P)name}")
    records=("${(@)records/#/$nl}")
    records=("${(@)records/%/$nul}")
    records=("${(@)records:^next}")
    records=("${(@f)${(j::)records}}")
    records[1]=()
  done
}

# __@PROG@_sort NAME: sorts the array NAME by bytes, whatever the locale.
__@PROG@_sort() {
  local LC_ALL=C
  : ${(PA)1::="${(@o)${(P)1}}"}
}

# Sets `out` to @PROG@'s answer and `lines` to its lines but empty ones; both
# are empty when @PROG@ fails, is missing, or answers more than 4 MiB, more
# than it ever does (zsh takes a second to read ten). The answer is read by
# blocks (sysread) from a process substitution whose shell adds @PROG@'s exit
# status as a last line.
__@PROG@_request() {
  local -a blocks
  local block
  local -i fd size pid ended
  out= lines=()
  zmodload -F zsh/system b:sysread p:sysparams 2>/dev/null || return
  {
    exec {fd}< <(command -- "$prog" __complete "${args[@]}" "$cur" 2>/dev/null; print -rn -- $'\n'$?)
    pid=${sysparams[procsubstpid]-}
    while sysread -i $fd -s 65536 block; do
      blocks+=("$block")
      (( (size += $#block) > 4194304 )) && break
    done
    (( size <= 4194304 )) && ended=1
  } always {
    (( fd )) && exec {fd}<&-
    # Interrupted (C-c, which reaches only the terminal's foreground
    # process group, not the substitution's): @PROG@ is ended too.
    (( ended || ! pid )) || kill -INT -$pid 2>/dev/null || kill -INT $pid 2>/dev/null
  }
  (( ended )) || return
  out=${(j::)blocks}
  # Unquoted, the split drops empty lines.
  lines=(${(f)out})
  if [[ ${lines[-1]-} == 0 ]]; then
    lines[-1]=()
  else
    out= lines=()
  fi
}

# Leaves out of `lines` and `matches` the candidates whose word holds a byte
# that is no character.
__@PROG@_leave_out_invalid() {
  local -i i
  for (( i = $#matches; i > 0; i-- )); do
    [[ $matches[i] == *[[:INVALID:][:INCOMPLETE:]]* ]] && matches[i]=() lines[i]=()
  done
}

# Succeeds when one of `lines` is 131072 bytes long or longer.
__@PROG@_has_long_line() {
  local -i longest
  setopt localoptions nomultibyte
  __@PROG@_longest lines
  (( longest >= 131072 ))
}

# __@PROG@_show_bidi NAME...: in the arrays NAME..., each bidirectional
# override of `bidi` as its code, \u202e.
__@PROG@_show_bidi() {
  local name
  for name; do
    : ${(PA)name::="${(@)${(P)name}//(#m)[$bidi]/\\u${(l:4::0:)${(L)$(( [##16] #MATCH ))}}}"}
  done
}

# For _files -g: succeeds when the file name REPLY ends in "." and one of
# the keys of `extensions`, tried from its first dot on.
__@PROG@_extension() {
  local name=${REPLY:t}
  while [[ $name == *.* ]]; do
    name=${name#*.}
    (( ${+extensions[$name]} )) && return 0
  done
  return 1
}

# __@PROG@_longest NAME: sets `longest` to the length of the longest element
# of the array NAME. Each one longer than the longest so far is looked for
# from where the last one was found: a few scans where a loop would visit
# every element. A pattern that counts characters recurses once a counted
# character, and thousands crash zsh: from a thousand on, the lengths are
# sorted instead.
__@PROG@_longest() {
  local -i i=1
  longest=0
  while (( i <= ${(P)#1} )); do
    longest=${#${(P)1}[i]}
    if (( longest >= 1000 )); then
      longest=${${(On)${(@)${(P)1}/(#m)*/${#MATCH}}}[1]}
      return
    fi
    i=${(P)1[(ib:i:)?(#c$((longest + 1)))*]}
  done
}

# __@PROG@_expand NAME: expands in the value of the parameter NAME what the
# shell would expand at its start (~, ~user, =command, $NAME), as @PROG@ will
# get it; nothing else. Fails when there is nothing to expand.
__@PROG@_expand() {
  local value=${(P)1} head rest
  head=${value%%/*} rest=${value[$#head+1,-1]}
  case $head in
    '~') head=$HOME ;;
    '~'[[:alnum:]_.-]##) head=${nameddirs[${head#\~}]:-${userdirs[${head#\~}]-}} ;;
    '='[^/]##) [[ -z $rest ]] && head=${commands[${head#=}]-} ;;
    '$'([[:alpha:]_][[:alnum:]_]#|'{'[[:alpha:]_][[:alnum:]_]#'}'))
      head=${${${head#?}#\{}%\}}
      head=${(P)head-} ;;
    *) return 1 ;;
  esac
  [[ -n $head ]] || return 1
  : ${(P)1::=$head$rest}
}

# The trace, when BASH_COMP_DEBUG_FILE names one: opened without waiting for
# a reader (a FIFO nobody reads is skipped), never through a symbolic link
# (one that another user put there would send the lines to a file of
# theirs choosing), and created as @PROG@ creates it, 0644 less the umask.
# Whatever fails, the prompt stays clean.
__@PROG@_trace_open() {
  trace_fd=
  [[ -n ${BASH_COMP_DEBUG_FILE-} ]] || return
  zmodload -F zsh/system b:sysopen 2>/dev/null || return
  sysopen -a -m 644 -o create,nonblock,nofollow,cloexec -u trace_fd -- $BASH_COMP_DEBUG_FILE 2>/dev/null ||
    trace_fd=
}

# __@PROG@_trace WORD...: one line "[@PROG@.zsh] WORD...".
__@PROG@_trace() {
  [[ -n $trace_fd ]] && print -r -u $trace_fd -- "[@PROG@.zsh] $*" 2>/dev/null
  return 0
}

# __@PROG@_trace_quote NAME [single]: for the trace, writes each character of
# the elements of the array NAME that cannot be shown (a line feed, an
# escape, an invalid byte) as $'\n', so that the trace reads as it was
# written and a request is two lines; with "single", puts each element in
# single quotes first: 'a'$'\n''b'.
__@PROG@_trace_quote() {
  if [[ ${2-} == single ]]; then
    : ${(PA)1::="${(@)${(@qq)${(P)1}}//(#m)[^[:print:]]/'${(q+)MATCH}'}"}
  else
    : ${(PA)1::="${(@)${(P)1}//(#m)[^[:print:]]/${(q+)MATCH}}"}
  fi
}

__@PROG@_trace_close() {
  [[ -n $trace_fd ]] && exec {trace_fd}>&-
  return 0
}

if [[ ${funcstack[1]-} == _@PROG@ ]]; then
  _@PROG@ "$@"
elif (( ${+functions[compdef]} )); then
  compdef _@PROG@ @PROG@
fi
