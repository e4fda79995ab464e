# bash completion for mnem                                 -*- shell-script -*-
#
# The candidates come from mnem itself: `mnem __completeNoDesc WORD...`, the
# last word being the one under the cursor, prints one candidate per line and
# then ":N", where N is a set of bits: 1 offer nothing, 2 no space after the
# word, 4 no file names, 8 the candidates are file extensions to keep, 16 only
# folders (in the folder given as candidate, if any), 32 keep the order.
#
# The words are taken from COMP_LINE rather than COMP_WORDS, which bash cuts at
# every COMP_WORDBREAKS character ("=", ":" ...) and leaves quoted: mnem gets
# each word as the command will receive it. Replies are then trimmed to the
# part after the last of those characters, which is all readline replaces.

# Splits $1 into words the way the shell will: sets `words` (the last one is
# the word under the cursor, possibly empty), `brk` (where the text readline
# replaces starts in that word) and `quoted` (1 if it ends in an open quote).
__mnem_split_line() {
    local line=$1 breaks=${COMP_WORDBREAKS-}
    local word='' started=0 quote='' ansi='' qpos=0 c i n=${#line}
    words=() brk=0 quoted=0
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
            ((started)) && words+=("$word")
            word='' started=0 brk=0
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
    words+=("$word")
}

# Adds the candidate word $1, which begins with the word under the cursor, to
# COMPREPLY: only its part from `brk` on, escaped unless in an open quote.
__mnem_add_reply() {
    local rest=${1:brk} escaped='' c i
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

# Adds the file names (kind f) or folder names (kind d) that complete `value`.
# Further arguments: for f, the extensions to keep besides folders; for d, the
# folder to look in.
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
        [[ $vprefix$path == "$cur"* ]] && __mnem_add_reply "$vprefix$path"
    done
    # A lone folder is completed further, not ended with a space.
    if ((${#COMPREPLY[@]} == 1)) && [[ ${COMPREPLY[0]} == */ ]]; then
        compopt -o nospace 2>/dev/null
    fi
}

__mnem_complete() {
    local -a words lines candidates=()
    local brk quoted line=${COMP_LINE-} cur prog out directive c
    local vprefix='' value
    COMPREPLY=()
    __mnem_split_line "${line:0:${COMP_POINT:-${#line}}}"
    ((${#words[@]} > 1)) || return 0
    cur=${words[${#words[@]} - 1]}
    # The value of an --option=value word is completed on its own.
    if [[ $cur == -*=* ]]; then
        vprefix=${cur%%=*}= value=${cur#*=}
    else
        value=$cur
    fi

    prog=${words[0]}
    [[ $prog == '~/'* ]] && prog=${HOME-}/${prog#'~/'}
    directive=1
    if out=$(command "$prog" __completeNoDesc "${words[@]:1}" 2>/dev/null); then
        mapfile -t lines <<<"$out"
        c=${lines[${#lines[@]} - 1]}
        if [[ $c == :* && $c != : && ${c#:} != *[!0-9]* ]]; then
            directive=$((10#${c#:}))
            unset 'lines[${#lines[@]}-1]'
            for c in "${lines[@]}"; do
                c=${c%%$'\t'*}
                [[ -n $c ]] && candidates+=("$c")
            done
        fi
    fi

    if ((directive & 1)); then
        candidates=()
    elif ((directive & 8)); then
        __mnem_add_files f "${candidates[@]}"
    elif ((directive & 16)); then
        __mnem_add_files d "${candidates[@]:0:1}"
    elif ((${#candidates[@]})); then
        for c in "${candidates[@]}"; do
            [[ $vprefix$c == "$cur"* ]] && __mnem_add_reply "$vprefix$c"
        done
    elif ((!(directive & 4))); then
        # readline's own file name completion (-o default) is right unless a
        # COMP_WORDBREAKS character inside the value cuts its text short.
        ((brk == ${#vprefix})) && return 0
        __mnem_add_files f
    fi
    if ((${#COMPREPLY[@]} == 0)); then
        compopt +o default 2>/dev/null
        return 0
    fi
    ((directive & 2)) && compopt -o nospace 2>/dev/null
    ((directive & 32)) && compopt -o nosort 2>/dev/null
    return 0
}

complete -o default -F __mnem_complete mnem
