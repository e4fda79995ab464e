# fish completion for mnem
#
# The candidates come from mnem itself: `mnem __complete WORD...`, the last
# word being the one under the cursor, prints one "word<TAB>description" line
# per candidate and then ":N", where N is a set of bits: 1 offer nothing, 2 no
# space after the word, 4 no file names, 8 the candidates are file extensions
# to keep, 16 only folders (in the folder given as candidate, if any), 32 keep
# the order.
#
# Two entries below share one answer per command line: fish sorts what the
# first one offers and keeps the order of what the second one offers.

# Asks mnem about the command line up to the cursor, unless that line was
# just asked about; sets __mnem_directive and __mnem_candidates.
function __mnem_request
    set -l line (commandline -cp)
    if set -q __mnem_asked; and test "$__mnem_asked" = "$line"
        return
    end
    set -g __mnem_asked $line
    set -g __mnem_directive 1
    set -g __mnem_candidates

    set -l words (commandline -opc)
    set -l current (commandline -ct | string unescape)
    set -l prog (string replace -r '^~/' "$HOME/" -- $words[1])
    command -q -- "$prog"; or return
    set -l answer (command $prog __complete $words[2..-1] "$current" 2>/dev/null)
    or return
    string match -qr '^:[0-9]+$' -- $answer[-1]; or return
    set __mnem_directive (string sub -s 2 -- $answer[-1])
    set -e answer[-1]
    set __mnem_candidates (string match -v -- '' $answer)
end

# Whether the bit $argv[1] is set in the directive.
function __mnem_bit
    test (math "floor($__mnem_directive / $argv[1]) % 2") -eq 1
end

function __mnem_keeps_order
    __mnem_request
    __mnem_bit 32
end

# A command may have changed mnem's answers.
function __mnem_forget --on-event fish_preexec
    set -e __mnem_asked
end

# Prints the completions, "word<TAB>description" a line.
function __mnem_candidates
    __mnem_request
    __mnem_bit 1; and return

    # The value of an --option=value word is completed on its own.
    set -l current (commandline -ct | string unescape)
    set -l prefix ''
    set -l value $current
    if string match -q -- '-*=*' $current
        set prefix (string replace -r '=.*' '=' -- $current)
        set value (string replace -r '^[^=]*=' '' -- $current)
    end

    set -l results
    if __mnem_bit 8
        set -l patterns '*/'
        for extension in $__mnem_candidates
            set -a patterns "*."(string split -m 1 \t -- $extension)[1]
        end
        for path in (__fish_complete_path $value)
            set -l name (string split -m 1 \t -- $path)[1]
            for pattern in $patterns
                if string match -q -- $pattern $name
                    set -a results $path
                    break
                end
            end
        end
    else if __mnem_bit 16
        if set -q __mnem_candidates[1]
            set -l folder (string split -m 1 \t -- $__mnem_candidates[1])[1]
            set -l folder (string trim -r -c / -- $folder)/
            for path in (__fish_complete_directories "$folder$value")
                set -a results (string replace -- $folder '' $path)
            end
        else
            set results (__fish_complete_directories $value)
        end
    else if set -q __mnem_candidates[1]
        set results $__mnem_candidates
    else if not __mnem_bit 4
        # fish offers no file names on its own here (the entries use -f).
        set results (__fish_complete_path $value)
    end

    for result in $results
        printf '%s%s\n' $prefix $result
    end
    # fish adds a space after a lone completion unless it ends in a character
    # such as "/" or "="; a second, longer one keeps it from completing fully.
    if __mnem_bit 2; and test (count $results) -eq 1
        set -l parts (string split -m 1 \t -- $results[1])
        if not string match -qr '[/=@:.,-]$' -- $parts[1]
            printf '%s%s.\t%s\n' $prefix $parts[1] "$parts[2]"
        end
    end
end

complete -c mnem -f -n 'not __mnem_keeps_order' -a '(__mnem_candidates)'
complete -c mnem -f -k -n __mnem_keeps_order -a '(__mnem_candidates)'
