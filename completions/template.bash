# bash completion for @PROG@                                 -*- shell-script -*-
#
# The candidates come from @PROG@ itself: `@PROG@ __complete WORD...`, the last
# word being the one under the cursor, prints one "word<TAB>description" line
# per candidate (only those that begin with that word) and then ":N", where N
# is a set of bits: 1 offer nothing, 2 no space after the word, 4 no file
# names, 8 the candidates are file extensions to keep, 16 only folders (in
# the folder given as candidate, if any), 32 keep the order. When @PROG@ is
# missing, fails or prints something else, file names are offered, as for a
# command without completion.
#
# The words are taken from COMP_LINE rather than COMP_WORDS, which bash cuts at
# every COMP_WORDBREAKS character ("=", ":" ...) and leaves quoted: @PROG@ gets
# each word as the command will receive it. Replies are then trimmed to the
# part after the last of those characters, which is all readline replaces,
# and escaped for the quote they land in (none, '...', "..." or $'...'):
# the command receives each candidate as it is, whatever it holds, and no
# control character reaches the terminal. When readline lists them (a second
# TAB), each shows its description. File names are given to readline
# unquoted, with `-o filenames`, so that it quotes what it inserts and lists
# them as it lists any file name.
#
# Thousands of candidates, or a line of thousands of characters, cost a few
# passes of bash's own expansions over them, on bytes (LC_ALL=C) but where
# text is escaped or shown: no shell loop runs once per character, nor once
# per candidate of @PROG@'s but to align descriptions in a list; the line is
# taken one quote, escape, redirection or COMP_WORDBREAKS character at a
# time. @PROG@ is the only program run (beside it, one subshell reads the INT
# trap: see __@PROG@_request). (bash 4.4 or later: `local -`, ${var@Q}.)
#
# An alias whose first word is @PROG@ completes as @PROG@, with the words it
# carries (see __@PROG@_alias_words). With BASH_COMP_DEBUG_FILE set, each
# request to @PROG@ is traced in that file (see __@PROG@_trace).

# Runs its arguments in the user's locale, from the bytes of __@PROG@_complete.
__@PROG@_user_locale() {
    local LC_ALL=${user_locale-${LC_ALL-}}
    "$@"
}

# Splits $1 into words the way the shell will: sets `words` (the last one is
# the word under the cursor, possibly empty), `brkpre` (the part of that word
# before the text readline replaces), `quoted` (the quote it ends in, open:
# ', " or $', or empty) and `redir`: -1, or, when the last word is the target
# of a redirection, the length of the operator in front of it ("2>" in
# "2>/dev/null"; 0 after a bare "2>"). The other redirections and their
# targets are left out of `words`: the command never sees them.
__@PROG@_split_line() {
    local -a pieces parts=()
    local p c r w i n coded=0 quote='' ansi='' started=0 escaped=0 qpos=0 brk=0
    local breaks=${COMP_WORDBREAKS-} IFS=$' \t\n'
    # opparts: the number of parts that make the redirection operator which
    # starts the word, or -1; target: 1 while the word after a bare operator
    # is its target.
    local opparts=-1 target=0
    local -
    set -f
    words=() brkpre='' quoted='' redir=-1
    if [[ $1 != *[\'\"\\\$\<\>\&]* ]]; then
        # Nothing quoted or redirected: blanks alone separate the words.
        words=($1)
        [[ -z $1 || $1 == *[$' \t\n'] ]] && words+=('')
        __@PROG@_last_break
        return 0
    fi
    __@PROG@_cut_line "$1"
    n=${#pieces[@]}
    p=${pieces[0]-}
    ((coded)) && __@PROG@_decode_piece
    r=$p
    [[ -n $r ]] && __@PROG@_add_run
    for ((i = 1; i < n; i++)); do
        p=${pieces[i]}
        ((coded)) && __@PROG@_decode_piece
        c=${p:0:1} r=${p:1}
        if ((escaped)); then
            # After a backslash that ended the piece before.
            escaped=0
            case $quote$c in
                "\$'"?) ansi+="\\$c" ;;
                '"'[\$\"\\]) parts+=("$c") ;;
                '"'?) parts+=("\\$c") ;;
                *) parts+=("$c") ;;
            esac
        else
            case $quote$c in
                "''" | '""') quote='' ;;
                "\$''")
                    __@PROG@_user_locale __@PROG@_add_ansi
                    quote=''
                    ;;
                "'"? | '"'[!\\]) parts+=("$c") ;;
                "\$'"[!\\]) ansi+=$c ;;
                *\\) __@PROG@_backslash ;;
                [\'\"]) quote=$c qpos=${#parts[@]} started=1 ;;
                '$')
                    if [[ -z $r && ${pieces[i + 1]:0:1} == "'" ]]; then
                        ((++i))
                        p=${pieces[i]}
                        ((coded)) && __@PROG@_decode_piece
                        r=${p:1} quote="\$'" qpos=${#parts[@]} started=1
                    else
                        __@PROG@_add_break_char
                    fi
                    ;;
                [\<\>]) __@PROG@_redirection ;;
                '&')
                    if [[ -z $r && ${pieces[i + 1]:0:1} == '>' ]]; then
                        __@PROG@_redirection
                    else
                        __@PROG@_add_break_char
                    fi
                    ;;
                *) __@PROG@_add_break_char ;;
            esac
        fi
        [[ -n $r ]] || continue
        case $quote in
            '')
                if [[ $r != *[$' \t\n']* ]]; then
                    parts+=("$r")
                    started=1
                elif [[ $r == [$' \t\n'] ]]; then
                    __@PROG@_end_word
                else
                    __@PROG@_add_run
                fi
                ;;
            "\$'") ansi+=$r ;;
            *) parts+=("$r") ;;
        esac
    done
    if ((escaped)); then
        # A backslash at the end stays in quotes and goes outside them.
        case $quote in
            '"') parts+=('\') ;;
            "\$'") ansi+='\' ;;
        esac
    fi
    if [[ -n $quote ]]; then
        # readline completes the text after an unclosed quote.
        quoted=$quote brk=$qpos
        [[ -n $ansi ]] && __@PROG@_user_locale __@PROG@_add_ansi
    fi
    if ((opparts >= 0)); then
        printf -v p '%s' "${parts[@]:0:opparts}"
        redir=${#p}
    elif ((target)); then
        redir=0
    fi
    printf -v brkpre '%s' "${parts[@]:0:brk}"
    printf -v p '%s' "${parts[@]}"
    words+=("$p")
}

# Sets `brkpre` to the last of `words` up to its last COMP_WORDBREAKS
# character, found by splitting the word at all of them.
__@PROG@_last_break() {
    local word=${words[-1]} IFS=${COMP_WORDBREAKS//[$' \t\n']/}
    local -a cut
    [[ -n $IFS && -n $word ]] || return 0
    if [[ $IFS == *"${word: -1}"* ]]; then
        brkpre=$word
    else
        cut=($word)
        brkpre=${word:0:${#word} - ${#cut[-1]}}
    fi
}

# Sets `pieces` to $1 cut before each character that quotes or redirects
# words or is in COMP_WORDBREAKS (but blanks): every piece but the first
# starts with one such character and holds no other. The cuts are marked
# with the byte \x02 (\x01 is bash's own quoting byte, which IFS cannot
# hold); a \x02 or \x03 in the line is coded in the pieces as \x03a or
# \x03b, and `coded` is then 1.
__@PROG@_cut_line() {
    local IFS=$'\x02' s=$1 c i cut=$'\'"\\$<>&'
    if [[ $s == *[$'\x02\x03']* ]]; then
        coded=1 s=${s//$'\x03'/$'\x03b'}
        s=${s//$'\x02'/$'\x03a'}
    fi
    for ((i = 0; i < ${#COMP_WORDBREAKS}; i++)); do
        c=${COMP_WORDBREAKS:i:1}
        [[ $c == [[:graph:]] && $cut != *"$c"* ]] && cut+=$c
    done
    for ((i = 0; i < ${#cut}; i++)); do
        c=${cut:i:1}
        [[ $s == *"$c"* ]] && s=${s//"$c"/$'\x02'"$c"}
    done
    pieces=($s)
}

# The steps of __@PROG@_split_line, on its variables.
__@PROG@_decode_piece() {
    p=${p//$'\x03a'/$'\x02'}
    p=${p//$'\x03b'/$'\x03'}
}

# The text of a $'...' quote, with its escapes: in the user's locale, where
# \u escapes give its characters.
__@PROG@_add_ansi() {
    parts+=("${ansi@E}")
    ansi=''
}

# A backslash: it escapes the character after it, which starts `r` or the
# next piece. In double quotes only $ ` " \ and a newline are escaped; a
# newline escaped goes with its backslash.
__@PROG@_backslash() {
    started=1
    if [[ -z $r ]]; then
        escaped=1
        return 0
    fi
    case $quote in
        "\$'")
            ansi+="\\$r"
            r=''
            ;;
        '"')
            case $r in
                $'\n'*) r=${r:1} ;;
                '`'*) parts+=('`') r=${r:1} ;;
                *) parts+=('\') ;;
            esac
            ;;
        *)
            [[ $r == $'\n'* ]] || parts+=("${r:0:1}")
            r=${r:1}
            ;;
    esac
}

# Adds `r`, unquoted text without a character that __@PROG@_cut_line cuts at,
# to the words: blanks in it end them.
__@PROG@_add_run() {
    local -a fields
    local last=''
    if [[ $r != *[$' \t\n']* ]]; then
        parts+=("$r")
        started=1
        return 0
    fi
    fields=($r)
    if [[ $r != [$' \t\n']* ]]; then
        parts+=("${fields[0]}")
        started=1
        fields=("${fields[@]:1}")
    fi
    __@PROG@_end_word
    if [[ $r != *[$' \t\n'] ]]; then
        last=${fields[-1]}
        unset 'fields[-1]'
    fi
    if ((${#fields[@]})); then
        if ((target)); then
            # The word after a bare redirection operator is its target.
            target=0
            fields=("${fields[@]:1}")
        fi
        words+=("${fields[@]}")
    fi
    if [[ -n $last ]]; then
        parts+=("$last")
        started=1
    fi
}

# An unquoted character of the word, which may be in COMP_WORDBREAKS.
__@PROG@_add_break_char() {
    parts+=("$c")
    started=1
    [[ $breaks == *"$c"* ]] && brk=${#parts[@]}
}

# A redirection operator, after a file descriptor number if any: "<", "2>",
# "&>", ">>", ">&", ">|", "<<<"...
__@PROG@_redirection() {
    local op=$c
    if [[ $c == '&' || ${#parts[@]} -ne 1 || ${parts[0]} != [0-9] || $opparts -ge 0 ]]; then
        __@PROG@_end_word
    fi
    while [[ -z $r && ${pieces[i + 1]:0:1} == [\<\>\&\|] ]]; do
        ((++i))
        p=${pieces[i]}
        ((coded)) && __@PROG@_decode_piece
        op+=${p:0:1} r=${p:1}
    done
    while [[ $r == '|'* ]]; do
        op+='|' r=${r:1}
    done
    parts+=("$op")
    started=1 opparts=${#parts[@]}
    [[ $breaks == *"${op: -1}"* ]] && brk=$opparts
}

# Ends the word being split: adds it to `words` unless it is a redirection
# or its target.
__@PROG@_end_word() {
    if ((started)); then
        if ((opparts == ${#parts[@]})); then
            target=1
        elif ((opparts >= 0 || target)); then
            target=0
        else
            printf -v w '%s' "${parts[@]}"
            words+=("$w")
        fi
    fi
    parts=() started=0 brk=0 opparts=-1
}

# Sets `prog` to the command word $1 as the shell expands it when it starts
# with ~ or ~/ or holds $NAME or ${NAME}: "~/bin/@PROG@", "$HOME/bin/@PROG@".
__@PROG@_command_path() {
    local rest=$1 name
    [[ $rest == '~' || $rest == '~/'* ]] && rest=${HOME-}${rest:1}
    prog=''
    while [[ $rest =~ ^([^$]*)\$(\{([A-Za-z_][A-Za-z0-9_]*)\}|([A-Za-z_][A-Za-z0-9_]*))(.*)$ ]]; do
        name=${BASH_REMATCH[3]}${BASH_REMATCH[4]}
        prog+=${BASH_REMATCH[1]}${!name-} rest=${BASH_REMATCH[5]}
    done
    prog+=$rest
}

# Sets `expansion` to the words the alias $1 stands for, through aliases of
# aliases as bash expands them, and `prog` to the command they start with,
# and returns 0 when that is @PROG@: after `alias m='@PROG@ --vault ~/notes'`,
# "m --db" is completed as "@PROG@ --vault ~/notes --db".
__@PROG@_alias_words() {
    local name=$1 seen=' '
    local -a words
    local brkpre quoted redir
    expansion=()
    while [[ -n $name && -n ${BASH_ALIASES[$name]+set} && $seen != *" $name "* ]]; do
        seen+="$name "
        __@PROG@_split_line "${BASH_ALIASES[$name]} "
        unset 'words[${#words[@]}-1]'
        ((${#words[@]})) || return 1
        expansion=("${words[@]}" "${expansion[@]:1}")
        name=${words[0]}
    done
    __@PROG@_command_path "$name"
    ((${#expansion[@]})) && [[ ${prog##*/} == @PROG@ ]]
}

# Appends the line "[@PROG@.bash] $1" to $BASH_COMP_DEBUG_FILE, if set, as @PROG@
# appends to it: silent when the file cannot be opened, created with mode
# 0644 less the umask, and never through a symbolic link (one that another
# user put there would send the line to a file of their choosing): a link is
# passed over, before and after the file is opened, and a new file is made
# with noclobber's O_EXCL, which no link gets through. A FIFO opens at once
# read-write, and takes at most 4096 bytes of a line (ending in "[cut]"),
# which one without a reader holds whole: a write never waits for a reader.
__@PROG@_trace() {
    local file=${BASH_COMP_DEBUG_FILE-} line="[@PROG@.bash] $1"$'\n'
    local umask='' key value fd='' IFS=$' \t\n'
    local -
    [[ -L $file ]] && return 0
    if [[ -p $file ]]; then
        { exec {fd}<>"$file"; } 2>/dev/null
        ((${#line} > 4096)) && line="${line:0:4090}[cut]"$'\n'
    elif [[ -e $file ]]; then
        { exec {fd}>>"$file"; } 2>/dev/null
    else
        # The umask, which bash shows only on standard output.
        while read -r key value; do
            [[ $key == Umask: ]] && umask=$value && break
        done 2>/dev/null </proc/self/status
        if [[ -n $umask && $umask != *[!0-7]* ]]; then
            printf -v value '%04o' $((8#$umask | 8#022))
            umask "$value"
        fi
        set -C
        { exec {fd}>"$file"; } 2>/dev/null
        [[ -n $umask && $umask != *[!0-7]* ]] && umask "$umask"
    fi
    [[ -n $fd ]] || return 0
    if [[ ! -L $file && /dev/fd/$fd -ef $file ]]; then
        printf '%s' "$line" 2>/dev/null >&"$fd"
    fi
    exec {fd}>&-
    return 0
}

# The trace of a request: its words quoted as the shell would read them
# back, all on one line (a newline as $'\n').
__@PROG@_trace_request() {
    local IFS=' '
    __@PROG@_trace "sent: __complete ${args[*]@Q}"
}

# Runs @PROG@, in the user's environment, its answer in `out`. Its standard
# error goes to /dev/null from outside the command substitution: a
# redirection inside would cost a second process. (exec would save it too,
# but when exec fails it leaves the terminal unready for readline.) While it
# runs, C-c is trapped: it still ends @PROG@ (a command gets the signal's
# default back), but bash then goes on, where readline would otherwise
# discard the line at the next key; the trap there was is put back (the
# one subshell, $(trap -p INT), runs no program).
__@PROG@_request() {
    local status saved
    saved=$(trap -p INT)
    trap : INT
    { out=$(command "$prog" __complete "${args[@]}"); } 2>/dev/null
    status=$?
    if [[ -n $saved ]]; then
        eval "$saved"
    else
        trap - INT
    fi
    return "$status"
}

__@PROG@_complete() {
    local -a words lines=() kept=() expansion=() args traced
    local brkpre quoted redir cur prog out dline='' directive=0 got reply status
    local vprefix='' value tail name IFS=$' \t\n'
    # The cursor's position counts characters; all that follows runs on
    # bytes, but for what is shown (see __@PROG@_user_locale).
    local line=${COMP_LINE-} user_locale=${LC_ALL-}
    line=${line:0:${COMP_POINT:-${#line}}}
    local LC_ALL=C
    local -
    set -f
    COMPREPLY=()
    __@PROG@_split_line "$line"
    ((${#words[@]} > 1)) || return 0
    cur=${words[-1]}

    if ((redir >= 0)); then
        # The target of a redirection: file names, as for any command;
        # readline's own (-o default) unless a COMP_WORDBREAKS character
        # inside the name cuts its text short.
        vprefix=${cur:0:redir} value=${cur:redir}
        ((${#brkpre} == redir)) && return 0
        __@PROG@_add_files f
        return 0
    fi

    name=${words[0]}
    if __@PROG@_alias_words "$name"; then
        words=("${expansion[@]}" "${words[@]:1}")
    elif [[ -n ${BASH_ALIASES[$name]+set} || ${prog##*/} != @PROG@ ]]; then
        # Registered for a name that no longer stands for @PROG@ (an alias
        # removed or redefined): that name goes back to bash's default
        # completion, which bash is to try now (124).
        complete -r -- "$name" 2>/dev/null || complete -r -- "${name##*/}" 2>/dev/null || return 0
        return 124
    fi
    # The value of an --option=value word is completed on its own.
    if [[ $cur =~ ^(-[^=]*=) ]]; then
        vprefix=${BASH_REMATCH[1]}
    fi
    value=${cur:${#vprefix}}

    args=("${words[@]:1}")
    [[ -n ${BASH_COMP_DEBUG_FILE-} ]] && __@PROG@_user_locale __@PROG@_trace_request
    got='no answer'
    __@PROG@_user_locale __@PROG@_request
    status=$?
    if ((status == 130)); then
        # C-c, which ended @PROG@, ends the completion: the line stays as
        # typed, without the file names of -o default.
        [[ -n ${BASH_COMP_DEBUG_FILE-} ]] && __@PROG@_trace "got: $got"
        compopt +o default 2>/dev/null
        return 0
    fi
    # More than 4 MiB is more than @PROG@ ever answers, and takes bash seconds.
    if ((status == 0 && ${#out} <= 4194304)); then
        IFS=$'\n'
        lines=($out)
        IFS=$' \t\n'
        if ((${#lines[@]})); then
            dline=${lines[-1]}
            unset 'lines[-1]'
        fi
        # A directive of more digits than a number holds is no answer, and so
        # is a line that no command could take as an argument (Linux's limit
        # on one), which readline would take seconds over.
        if [[ $dline =~ ^:0*([0-9]{1,18})$ ]] && ! __@PROG@_has_long_line; then
            directive=$((10#${BASH_REMATCH[1]})) got=$dline
        else
            lines=()
        fi
    fi
    if [[ -n ${BASH_COMP_DEBUG_FILE-} ]]; then
        traced=("${lines[@]/$'\t'*/}")
        if [[ $got != 'no answer' ]]; then
            # Words with a character that cannot be shown are $'...' quoted.
            __@PROG@_user_locale __@PROG@_trace_words
            got+=$reply
        fi
        __@PROG@_trace "got: $got"
    fi

    if ((directive & 1)); then
        :
    elif ((directive & 8)); then
        __@PROG@_add_files f "${lines[@]/$'\t'*/}"
    elif ((directive & 16)); then
        __@PROG@_add_files d ${lines[0]+"${lines[0]/$'\t'*/}"}
    elif ((${#lines[@]})); then
        __@PROG@_add_candidates
    elif ((!(directive & 4))); then
        # readline's own file name completion (-o default) is right unless
        # a COMP_WORDBREAKS character inside the value cuts its text short,
        # or the value after "=" starts with ~, which no shell expands there.
        if [[ ${#brkpre} -eq ${#vprefix} && ($value != '~' && $value != '~/'* || -z $vprefix) ]]; then
            return 0
        fi
        __@PROG@_add_files f
    fi
    if ((${#COMPREPLY[@]} == 0)); then
        compopt +o default 2>/dev/null
        return 0
    fi
    ((directive & 2)) && compopt -o nospace 2>/dev/null
    ((directive & 32)) && compopt -o nosort 2>/dev/null
    return 0
}

# Succeeds when one of `lines` is 131072 bytes long or longer. Such a line
# holds a whole block of 64 KiB of the answer from an offset that is a
# multiple of 64 KiB, without a line feed: the lines are measured only when
# one of those blocks has none.
__@PROG@_has_long_line() {
    local -i size=${#out} off=0
    local i
    ((size > 131071)) || return 1
    while ((off + 65536 <= size)) && [[ ${out:off:65536} == *$'\n'* ]]; do
        ((off += 65536))
    done
    ((off + 65536 <= size)) || return 1
    for i in "${!lines[@]}"; do
        ((${#lines[i]} > 131071)) && return 0
    done
    return 1
}

# Sets `reply` to the words of `traced` for the trace, each after a blank:
# as they are, or all quoted ($'\e') when one holds a character that cannot
# be shown, so that the trace reads as it was written and a request is two
# lines.
__@PROG@_trace_words() {
    local IFS=''
    reply=''
    ((${#traced[@]})) || return 0
    if [[ ${traced[*]} == *[![:print:]]* ]]; then
        printf -v reply ' %q' "${traced[@]}"
    else
        printf -v reply ' %s' "${traced[@]}"
    fi
}

# Sets COMPREPLY to the candidates in `lines` from where readline replaces
# on, escaped; when readline lists them, with their descriptions.
__@PROG@_add_candidates() {
    tail=${cur:${#brkpre}}
    [[ $tail == "$value" ]] || lines=("${lines[@]/#"$value"/"$tail"}")
    case ${COMP_TYPE-} in
        63 | 33 | 64)
            if ((${#lines[@]} > 1)) && [[ ${lines[*]} == *$'\t'* ]]; then
                __@PROG@_user_locale __@PROG@_describe
                return 0
            fi
            ;;
    esac
    # The words alone; word splitting drops the empty ones.
    IFS=$'\n'
    kept=(${lines[@]/$'\t'*/})
    __@PROG@_user_locale __@PROG@_escape
    COMPREPLY=($reply)
    IFS=$' \t\n'
    [[ -n $quoted ]] && __@PROG@_fit_quotes
}

# Sets `reply` to the words of `kept`, escaped for the quote `quoted` they
# land in, one per line.
__@PROG@_escape() {
    local -a list
    local s i word
    if [[ -z $quoted ]]; then
        printf -v reply '%q\n' "${kept[@]}"
        [[ $reply == *[$__@PROG@_bidi]* ]] || return 0
        reply=''
        for word in "${kept[@]}"; do
            __@PROG@_ansi_quote
            reply+=$s$'\n'
        done
        return 0
    fi
    printf -v s '%s\n' "${kept[@]}"
    if [[ $s != *[![:print:]$'\n']* && $s != *[$__@PROG@_bidi]* ]]; then
        __@PROG@_escape_in_quote
        reply=$s
        return 0
    fi
    # A word with a character that cannot be shown as it is: the quote is
    # closed around it in the $'...' form: "" + $'\E[31m' + "".
    list=("${kept[@]}")
    reply=''
    for i in "${!list[@]}"; do
        if [[ ${list[i]} == *[![:print:]]* || ${list[i]} == *[$__@PROG@_bidi]* ]]; then
            word=${list[i]}
            __@PROG@_ansi_quote
            s=${quoted: -1}$s${quoted: -1}$'\n'
        else
            s=${list[i]}$'\n'
            __@PROG@_escape_in_quote
        fi
        reply+=$s
    done
}

# Bidirectional overrides (U+200E, U+200F, U+202A to U+202E, U+2066 to
# U+2069): printable to bash, they would reorder the line on the screen.
__@PROG@_bidi=$'\xe2\x80\x8e\xe2\x80\x8f\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad\xe2\x80\xae\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9'

# Sets `s` to `word` as %q writes it, but in the $'...' form and with each
# bidirectional override as \u202e when it holds one.
__@PROG@_ansi_quote() {
    local code c
    printf -v s '%q' "$word"
    [[ $word == *[$__@PROG@_bidi]* ]] || return 0
    if [[ $s != "\$'"* ]]; then
        s=${word//\\/\\\\}
        s="\$'${s//\'/\\\'}'"
    fi
    for code in 200e 200f 202a 202b 202c 202d 202e 2066 2067 2068 2069; do
        printf -v c "\\u$code"
        [[ $s == *"$c"* ]] && s=${s//"$c"/\\u$code}
    done
}

# Escapes the lines of `s` for the open quote `quoted`: " \ $ ` for "...",
# ' for '...', ' and \ for $'...'; a ! closes the double quotes around it,
# where history expansion would see it. Each character is replaced by
# cutting `s` at it and joining the parts again.
__@PROG@_escape_in_quote() {
    local -a parts
    local c to format IFS
    local -
    set -f
    case $quoted in
        '"') set -- '\' '\\' '"' '\"' '$' '\$' '`' '\`' '!' '"\!"' ;;
        "'") set -- "'" "'\\''" ;;
        *) set -- '\' '\\' "'" "\\'" ;;
    esac
    while (($#)); do
        c=$1 to=$2
        shift 2
        [[ $s == *"$c"* ]] || continue
        IFS=$c
        parts=($s)
        # printf's format reads \ and % itself.
        format=${to//\\/\\\\}
        printf -v s "%s${format//%/%%}" "${parts[@]}"
        s=${s%"$to"}
    done
}

# Readline takes a reply that starts with the open quote it is in for one
# that replaces the quote, and one that ends with it for one that closes it:
# those replies get the quote doubled at that end.
__@PROG@_fit_quotes() {
    local q=${quoted: -1}
    if [[ $'\n'$reply == *$'\n'"$q"* ]]; then
        COMPREPLY=("${COMPREPLY[@]/#"$q"/"$q$q"}")
    fi
    if [[ $reply == *"$q"$'\n'* ]]; then
        COMPREPLY=("${COMPREPLY[@]/%"$q"/"$q$q"}")
    fi
}

# Sets COMPREPLY from `lines` for readline to list (COMP_TYPE "?", or "!" and
# "@" with show-all-if-ambiguous and show-all-if-unmodified): each word, then
# its description, "--db     (索引数据库路径)", lined up by display width.
# For "?" readline lists them and inserts nothing: each word is shown as the
# command will receive it (`it's`, not `it\'s`; one that cannot be shown as
# it is, as %q writes it). For "!" and "@" readline also inserts what all the
# replies have in common, which the descriptions leave as it is (they start
# after two blanks, and words hold none): there the words are escaped.
__@PROG@_describe() {
    local -a notes=() shown=()
    local line word width=0 pad i s w utf8=0 had=:$BASHOPTS: IFS=$' \t\n'
    for line in "${lines[@]}"; do
        word=${line/$'\t'*/}
        [[ -n $word ]] || continue
        kept+=("$word")
        notes+=("${line:${#word} + 1}")
    done
    __@PROG@_show_notes
    if [[ ${COMP_TYPE-} == 63 ]]; then
        for word in "${kept[@]}"; do
            if [[ $word == *[![:print:]]* || $word == *[$__@PROG@_bidi]* ]]; then
                __@PROG@_ansi_quote
                shown+=("$s")
            else
                shown+=("$word")
            fi
        done
    else
        __@PROG@_escape
        IFS=$'\n'
        shown=($reply)
        IFS=$' \t\n'
    fi
    # In a UTF-8 locale a character of the wide East Asian scripts (or an
    # emoji) takes two columns, a combining or zero-width one none: counted
    # by removing them all at once, with ranges of code points.
    s=$'\xc3\xa9'
    ((${#s} == 1)) && utf8=1
    shopt -s globasciiranges
    local -a widths=()
    for i in "${!shown[@]}"; do
        s=${shown[i]}
        w=${#s}
        if ((utf8)); then
            word=${s//$__@PROG@_wide/}
            line=${s//$__@PROG@_zero_width/}
            ((w += ${#s} - ${#word} - ${#s} + ${#line}))
        fi
        widths[i]=$w
        ((w > width)) && width=$w
    done
    [[ $had == *:globasciiranges:* ]] || shopt -u globasciiranges
    COMPREPLY=("${shown[@]}")
    for i in "${!COMPREPLY[@]}"; do
        [[ -n ${notes[i]} ]] || continue
        printf -v pad '%*s' $((width - widths[i] + 2)) ''
        COMPREPLY[i]+="$pad(${notes[i]})"
    done
}

# Characters of two columns (U+1100 to U+115F, U+2E80 to U+A4CF, U+AC00 to
# U+D7A3, U+F900 to U+FAFF, U+FE30 to U+FE4F, U+FF00 to U+FF60, U+FFE0 to
# U+FFE6, U+1F300 to U+1F64F, U+1F900 to U+1F9FF, U+20000 to U+3FFFD) and of
# none (combining marks U+0300 to U+036F, U+1AB0 to U+1AFF, U+1DC0 to
# U+1DFF, U+20D0 to U+20FF, U+FE20 to U+FE2F; U+200B to U+200F, U+2060 to
# U+2064, variation selectors U+FE00 to U+FE0F, U+FEFF), as UTF-8 bytes.
__@PROG@_wide=$'[\xe1\x84\x80-\xe1\x85\x9f\xe2\xba\x80-\xea\x93\x8f\xea\xb0\x80-\xed\x9e\xa3\xef\xa4\x80-\xef\xab\xbf\xef\xb8\xb0-\xef\xb9\x8f\xef\xbc\x80-\xef\xbd\xa0\xef\xbf\xa0-\xef\xbf\xa6\xf0\x9f\x8c\x80-\xf0\x9f\x99\x8f\xf0\x9f\xa4\x80-\xf0\x9f\xa7\xbf\xf0\xa0\x80\x80-\xf0\xbf\xbf\xbd]'
__@PROG@_zero_width=$'[\xcc\x80-\xcd\xaf\xe1\xaa\xb0-\xe1\xab\xbf\xe1\xb7\x80-\xe1\xb7\xbf\xe2\x80\x8b-\xe2\x80\x8f\xe2\x81\xa0-\xe2\x81\xa4\xe2\x83\x90-\xe2\x83\xbf\xef\xb8\x80-\xef\xb8\x8f\xef\xb8\xa0-\xef\xb8\xaf\xef\xbb\xbf]'

# Makes the descriptions in `notes` safe to show: readline shows a C0
# control as ^X, but a C1 control (which a terminal without UTF-8 takes as
# one), an invalid byte or a bidirectional override as it is. A description
# with one of those is shown as %q writes it, $'\302\235' (the override as
# \u202e): its characters as the words show theirs.
__@PROG@_show_notes() {
    local i s word
    [[ ${notes[*]} == *[![:print:]]* || ${notes[*]} == *[$__@PROG@_bidi]* ]] || return 0
    for i in "${!notes[@]}"; do
        if [[ ${notes[i]} == *[![:print:]]* || ${notes[i]} == *[$__@PROG@_bidi]* ]]; then
            word=${notes[i]}
            __@PROG@_ansi_quote
            notes[i]=$s
        fi
    done
}

# Sets COMPREPLY to the file names (kind f) or folder names (kind d) that
# complete `value`, unquoted: readline quotes them (-o filenames). Further
# arguments: for f, the extensions to keep besides folders; for d, the folder
# to look in. A ~ or ~/ that starts `value` is expanded to find them, and
# stays expanded in the reply after an "=", where the shell expands none.
__@PROG@_add_files() {
    local kind=$1 dir='' home='' shown=$value path ext had=:$BASHOPTS:
    local -a paths=() found
    local -
    set +f
    shift
    [[ $kind == d && $# -gt 0 ]] && dir=${1%/}/
    if [[ ($value == '~' || $value == '~/'*) && -z $dir && -n ${HOME-} ]]; then
        home=$HOME shown=$HOME${value:1}
    fi
    shopt -s nullglob dotglob
    shopt -u failglob nocaseglob
    if [[ $kind == d ]]; then
        paths=("$dir$shown"*/)
    else
        found=("$shown"*)
        for path in "${found[@]}"; do
            if [[ -d $path ]]; then
                paths+=("$path/")
            elif (($#)); then
                for ext in "$@"; do
                    [[ $path == *."$ext" ]] && paths+=("$path") && break
                done
            else
                paths+=("$path")
            fi
        done
    fi
    [[ $had == *:nullglob:* ]] || shopt -u nullglob
    [[ $had == *:dotglob:* ]] || shopt -u dotglob
    [[ $had == *:failglob:* ]] && shopt -s failglob
    [[ $had == *:nocaseglob:* ]] && shopt -s nocaseglob
    ((${#paths[@]})) || return 0
    [[ -n $dir ]] && paths=("${paths[@]/#"$dir"/}")
    if [[ -n $home && -n $vprefix && ${#brkpre} -le ${#vprefix} ]]; then
        COMPREPLY=("${paths[@]/#/"${vprefix:${#brkpre}}"}")
    else
        COMPREPLY=("${paths[@]/#"$shown"/"${cur:${#brkpre}}"}")
    fi
    # readline lists and inserts a reply that names a folder from here with
    # a "/" of its own: such a reply goes without one.
    for path in "${!COMPREPLY[@]}"; do
        [[ ${COMPREPLY[path]} == ?*/ && -d ${COMPREPLY[path]} ]] && COMPREPLY[path]=${COMPREPLY[path]%/}
    done
    compopt -o filenames 2>/dev/null
    # A lone folder is completed further, not ended with a space.
    if ((${#COMPREPLY[@]} == 1)) && [[ ${COMPREPLY[0]} == */ ]]; then
        compopt -o nospace 2>/dev/null
    fi
}

# Aliases of @PROG@ complete as @PROG@: those defined by now are registered here;
# those defined later, when first completed, through the default completion
# (`complete -D`), which hands every other command on to the default
# completion there was before (bash-completion's loader, say).
__@PROG@_complete_default() {
    local -a expansion
    local prog
    if __@PROG@_alias_words "$1" || [[ -z ${BASH_ALIASES[$1]+set} && ${1##*/} == @PROG@ ]]; then
        complete -o default -F __@PROG@_complete -- "$1" && return 124
    fi
    if [[ -n ${__@PROG@_next_default-} ]]; then
        "$__@PROG@_next_default" "$@"
    fi
}

__@PROG@_register() {
    local name default_rule prog
    local -a expansion
    complete -o default -F __@PROG@_complete @PROG@
    # Loaded by bash-completion for a TAB after a path to @PROG@ ("~/bin/@PROG@"),
    # bash then looks for that path's completion, not @PROG@'s.
    if [[ ${COMP_WORDS[0]-} == */@PROG@ ]]; then
        complete -o default -F __@PROG@_complete -- "${COMP_WORDS[0]}"
    fi
    for name in "${!BASH_ALIASES[@]}"; do
        if __@PROG@_alias_words "$name"; then
            complete -o default -F __@PROG@_complete -- "$name"
        fi
    done
    default_rule=$(complete -p -D 2>/dev/null)
    if [[ -z $default_rule ]]; then
        complete -D -o bashdefault -o default -F __@PROG@_complete_default
    elif [[ $default_rule =~ \ -F\ ([^ ]+)\ -D$ && ${BASH_REMATCH[1]} != __@PROG@_complete_default ]]; then
        __@PROG@_next_default=${BASH_REMATCH[1]}
        eval "${default_rule% -F * -D} -F __@PROG@_complete_default -D"
    fi
}
__@PROG@_register
