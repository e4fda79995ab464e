# bash completion for mnem                                 -*- shell-script -*-
#
# The candidates come from mnem itself: `mnem __complete WORD...`, the last
# word being the one under the cursor, prints one "word<TAB>description" line
# per candidate and then ":N", where N is a set of bits: 1 offer nothing, 2 no
# space after the word, 4 no file names, 8 the candidates are file extensions
# to keep, 16 only folders (in the folder given as candidate, if any), 32 keep
# the order.
#
# The words are taken from COMP_LINE rather than COMP_WORDS, which bash cuts at
# every COMP_WORDBREAKS character ("=", ":" ...) and leaves quoted: mnem gets
# each word as the command will receive it. Replies are then trimmed to the
# part after the last of those characters, which is all readline replaces.
# Words are inserted bare; when readline lists them (a second TAB), each shows
# its description. File names are given to readline unquoted, with
# `-o filenames`, so that it quotes what it inserts and lists them as it lists
# any file name.
#
# An alias whose first word is mnem completes as mnem, with the words it
# carries (see __mnem_alias_words). With BASH_COMP_DEBUG_FILE set, each
# request to mnem is traced in that file (see __mnem_trace).

# Splits $1 into words the way the shell will: sets `words` (the last one is
# the word under the cursor, possibly empty), `brk` (where the text readline
# replaces starts in that word), `quoted` (1 if it ends in an open quote) and
# `redir`: -1, or, when the last word is the target of a redirection, the
# length of the operator in front of it ("2>" in "2>/dev/null"; 0 after a bare
# "2>"). The other redirections and their targets are left out of `words`:
# the command never sees them.
__mnem_split_line() {
    local line=$1 breaks=${COMP_WORDBREAKS-}
    local word='' started=0 quote='' ansi='' qpos=0 c i n=${#line}
    # op: the length of the redirection operator that starts `word`, or -1;
    # target: 1 while the word after a bare operator is its target.
    local op=-1 target=0
    words=() brk=0 quoted=0 redir=-1
    for ((i = 0; i < n; i++)); do
        c=${line:i:1}
        if [[ $quote == "'" ]]; then
            if [[ $c == "'" ]]; then quote=''; else word+=$c; fi
        elif [[ $quote == '"' ]]; then
            if [[ $c == '"' ]]; then
                quote=''
            elif [[ $c == '\' && ${line:i+1:1} == [\$\`\"\\$'\n'] ]]; then
                ((++i))
                [[ ${line:i:1} == $'\n' ]] || word+=${line:i:1}
            else
                word+=$c
            fi
        elif [[ $quote == "\$'" ]]; then
            if [[ $c == "'" ]]; then
                printf -v c '%b' "$ansi"
                word+=$c ansi='' quote=''
            elif [[ $c == '\' && $((i + 1)) -lt $n ]]; then
                ((++i))
                case ${line:i:1} in
                    [\'\"\?]) ansi+=${line:i:1} ;;
                    *) ansi+="\\${line:i:1}" ;;
                esac
            else
                ansi+=$c
            fi
        elif [[ $c == [$' \t\n'] ]]; then
            __mnem_end_word
        elif [[ $c == [\<\>] || $c == '&' && ${line:i+1:1} == '>' ]]; then
            # A redirection operator, after a file descriptor number if any:
            # "<", "2>", "&>", ">>", ">&", "<<<"...
            if [[ $c == '&' || $word != [0-9] || $op -ge 0 ]]; then
                __mnem_end_word
            fi
            started=1 word+=$c
            while [[ ${line:i+1:1} == [\<\>\&\|] ]]; do
                ((++i))
                word+=${line:i:1}
            done
            op=${#word}
            [[ $breaks == *"${word: -1}"* ]] && brk=$op
        else
            started=1
            case $c in
                '\')
                    ((++i))
                    [[ $i -ge $n || ${line:i:1} == $'\n' ]] || word+=${line:i:1}
                    ;;
                "'" | '"') quote=$c qpos=${#word} ;;
                '$')
                    if [[ ${line:i+1:1} == "'" ]]; then
                        ((++i))
                        quote="\$'" qpos=${#word}
                    else
                        word+=$c
                        [[ $breaks == *"$c"* ]] && brk=${#word}
                    fi
                    ;;
                *)
                    word+=$c
                    [[ $breaks == *"$c"* ]] && brk=${#word}
                    ;;
            esac
        fi
    done
    if [[ -n $quote ]]; then
        # readline completes the text after an unclosed quote.
        quoted=1 brk=$qpos
        if [[ -n $ansi ]]; then
            printf -v c '%b' "$ansi"
            word+=$c
        fi
    fi
    if ((op >= 0)); then
        redir=$op
    elif ((target)); then
        redir=0
    fi
    words+=("$word")
}

# Ends the word being split by __mnem_split_line: adds it to `words` unless it
# is a redirection or its target.
__mnem_end_word() {
    if ((started)); then
        if ((op == ${#word})); then
            target=1
        elif ((op >= 0 || target)); then
            target=0
        else
            words+=("$word")
        fi
    fi
    word='' started=0 brk=0 op=-1
}

# Adds the candidate word $1, which begins with the word under the cursor, to
# COMPREPLY: only its part from `brk` on, escaped unless in an open quote;
# its description $2 goes to `notes`.
__mnem_add_reply() {
    local rest=${1:brk} escaped='' c i
    notes+=("${2-}")
    if ((quoted)); then
        COMPREPLY+=("$rest")
        return
    fi
    for ((i = 0; i < ${#rest}; i++)); do
        c=${rest:i:1}
        case $c in
            [$' \t\n'\'\"\\\$\`\!\&\;\|\<\>\(\)\*\?\[\]\{\}\#\~]) escaped+="\\$c" ;;
            *) escaped+=$c ;;
        esac
    done
    COMPREPLY+=("$escaped")
}

# When readline lists the replies rather than inserting one (COMP_TYPE "?",
# or "!" and "@" with show-all-if-ambiguous and show-all-if-unmodified),
# gives each its description from `notes`, the words padded to one width:
# "--db     (索引数据库路径)". Readline inserts only what all the replies have
# in common, which the descriptions leave as it is: they start after two
# blanks, and words hold none.
__mnem_describe() {
    local i width=0 pad
    case ${COMP_TYPE-} in 63 | 33 | 64) ;; *) return 0 ;; esac
    ((${#COMPREPLY[@]} > 1)) && [[ -n ${notes[*]} ]] || return 0
    for i in "${!COMPREPLY[@]}"; do
        ((${#COMPREPLY[i]} > width)) && width=${#COMPREPLY[i]}
    done
    for i in "${!COMPREPLY[@]}"; do
        [[ -n ${notes[i]} ]] || continue
        printf -v pad '%*s' $((width - ${#COMPREPLY[i]} + 2)) ''
        COMPREPLY[i]+="$pad(${notes[i]})"
    done
}

# Adds the file names (kind f) or folder names (kind d) that complete `value`,
# unquoted: readline quotes them (-o filenames). Further arguments: for f,
# the extensions to keep besides folders; for d, the folder to look in.
__mnem_add_files() {
    local kind=$1 path ext keep
    local -a paths
    shift
    if [[ $kind == d ]]; then
        mapfile -t paths < <(
            if (($#)); then cd -- "$1" 2>/dev/null || exit; fi
            compgen -d -- "$value" 2>/dev/null
        )
    else
        mapfile -t paths < <(compgen -f -- "$value" 2>/dev/null)
    fi
    for path in "${paths[@]}"; do
        if [[ $kind == d || -d $path ]]; then
            path+=/
        elif (($#)); then
            keep=0
            for ext in "$@"; do
                [[ $path == *."$ext" ]] && keep=1
            done
            ((keep)) || continue
        fi
        path=$vprefix$path
        [[ $path == "$cur"* ]] && COMPREPLY+=("${path:brk}")
    done
    compopt -o filenames 2>/dev/null
    # A lone folder is completed further, not ended with a space.
    if ((${#COMPREPLY[@]} == 1)) && [[ ${COMPREPLY[0]} == */ ]]; then
        compopt -o nospace 2>/dev/null
    fi
}

# Appends the line "[mnem.bash] $1" to $BASH_COMP_DEBUG_FILE, if set.
__mnem_trace() {
    [[ -n ${BASH_COMP_DEBUG_FILE-} ]] || return 0
    printf '[mnem.bash] %s\n' "$1" >>"$BASH_COMP_DEBUG_FILE" 2>/dev/null
    return 0
}

# Sets `expansion` to the words the alias $1 stands for, through aliases of
# aliases as bash expands them, and returns 0 when their first word names
# mnem: after `alias m='mnem --vault ~/notes'`, "m --db" is completed as
# "mnem --vault ~/notes --db".
__mnem_alias_words() {
    local name=$1 seen=' '
    local -a words
    local brk quoted redir
    expansion=()
    while [[ -n $name && -n ${BASH_ALIASES[$name]+set} && $seen != *" $name "* ]]; do
        seen+="$name "
        __mnem_split_line "${BASH_ALIASES[$name]} "
        unset 'words[${#words[@]}-1]'
        ((${#words[@]})) || return 1
        expansion=("${words[@]}" "${expansion[@]:1}")
        name=${words[0]}
    done
    ((${#expansion[@]})) && [[ ${name##*/} == mnem ]]
}

__mnem_complete() {
    local -a words lines candidates=() notes=() described=() expansion=()
    local brk quoted redir line=${COMP_LINE-} cur prog out directive=0 c q='' got=''
    local vprefix='' value
    COMPREPLY=()
    __mnem_split_line "${line:0:${COMP_POINT:-${#line}}}"
    ((${#words[@]} > 1)) || return 0
    cur=${words[${#words[@]} - 1]}

    if ((redir >= 0)); then
        # The target of a redirection: file names, as for any command;
        # readline's own (-o default) unless a COMP_WORDBREAKS character
        # inside the name cuts its text short.
        vprefix=${cur:0:redir} value=${cur:redir}
        ((brk == redir)) && return 0
        __mnem_add_files f
    else
        if __mnem_alias_words "${words[0]}"; then
            words=("${expansion[@]}" "${words[@]:1}")
        elif [[ -n ${words[0]} && -n ${BASH_ALIASES[${words[0]}]+set} ]]; then
            # Registered as an alias of mnem, now one of another command:
            # bash is to ask again, without this completion.
            complete -r -- "${words[0]}"
            return 124
        fi
        # The value of an --option=value word is completed on its own.
        if [[ $cur == -*=* ]]; then
            vprefix=${cur%%=*}= value=${cur#*=}
        else
            value=$cur
        fi

        prog=${words[0]}
        [[ $prog == '~/'* ]] && prog=${HOME-}/${prog#'~/'}
        for c in "${words[@]:1}"; do
            q+=" '${c//\'/\'\\\'\'}'"
        done
        __mnem_trace "sent: __complete${q}"
        directive=1 got='no answer'
        if out=$(command "$prog" __complete "${words[@]:1}" 2>/dev/null); then
            mapfile -t lines <<<"$out"
            c=${lines[${#lines[@]} - 1]}
            if [[ $c == :* && $c != : && ${c#:} != *[!0-9]* ]]; then
                directive=$((10#${c#:})) got=$c
                unset 'lines[${#lines[@]}-1]'
                for c in "${lines[@]}"; do
                    [[ -n ${c%%$'\t'*} ]] || continue
                    candidates+=("${c%%$'\t'*}")
                    got+=" ${c%%$'\t'*}"
                    if [[ $c == *$'\t'* ]]; then
                        described+=("${c#*$'\t'}")
                    else
                        described+=('')
                    fi
                done
            fi
        fi
        __mnem_trace "got: $got"

        if ((directive & 1)); then
            candidates=()
        elif ((directive & 8)); then
            __mnem_add_files f "${candidates[@]}"
        elif ((directive & 16)); then
            __mnem_add_files d "${candidates[@]:0:1}"
        elif ((${#candidates[@]})); then
            for c in "${!candidates[@]}"; do
                [[ $vprefix${candidates[c]} == "$cur"* ]] &&
                    __mnem_add_reply "$vprefix${candidates[c]}" "${described[c]}"
            done
            __mnem_describe
        elif ((!(directive & 4))); then
            # readline's own file name completion (-o default) is right unless
            # a COMP_WORDBREAKS character inside the value cuts its text short.
            ((brk == ${#vprefix})) && return 0
            __mnem_add_files f
        fi
    fi
    if ((${#COMPREPLY[@]} == 0)); then
        compopt +o default 2>/dev/null
        return 0
    fi
    ((directive & 2)) && compopt -o nospace 2>/dev/null
    ((directive & 32)) && compopt -o nosort 2>/dev/null
    return 0
}

# Aliases of mnem complete as mnem: those defined by now are registered here;
# those defined later, when first completed, through the default completion
# (`complete -D`), which hands every other command on to the default
# completion there was before (bash-completion's loader, say).
__mnem_complete_default() {
    local -a expansion
    if __mnem_alias_words "$1"; then
        complete -o default -F __mnem_complete -- "$1" && return 124
    fi
    if [[ -n ${__mnem_next_default-} ]]; then
        "$__mnem_next_default" "$@"
    fi
}

__mnem_register() {
    local name default_rule
    local -a expansion
    complete -o default -F __mnem_complete mnem
    for name in "${!BASH_ALIASES[@]}"; do
        if __mnem_alias_words "$name"; then
            complete -o default -F __mnem_complete -- "$name"
        fi
    done
    default_rule=$(complete -p -D 2>/dev/null)
    if [[ -z $default_rule ]]; then
        complete -D -o bashdefault -o default -F __mnem_complete_default
    elif [[ $default_rule =~ \ -F\ ([^ ]+)\ -D$ && ${BASH_REMATCH[1]} != __mnem_complete_default ]]; then
        __mnem_next_default=${BASH_REMATCH[1]}
        eval "${default_rule% -F * -D} -F __mnem_complete_default -D"
    fi
}
__mnem_register
