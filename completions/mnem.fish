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
# first one offers and keeps the order of what the second one offers. File
# names are fish's own, as it offers them for any command (~ and variables
# expanded, names that start with "-", other case when nothing else fits).
# With BASH_COMP_DEBUG_FILE set, each request to mnem is traced in that file.

# Sourced rather than found by fish in $fish_complete_path, this file would
# lose to what fish finds there for mnem on the first TAB: the completions it
# generates from man pages, say. Let fish load those now, to be dropped.
if not contains -- (status dirname) $fish_complete_path
    complete -C 'mnem --' >/dev/null
    complete -e -c mnem
end

# Appends the line "[mnem.fish] $argv[1]" to $BASH_COMP_DEBUG_FILE, if set.
function __mnem_trace
    if test -n "$BASH_COMP_DEBUG_FILE"
        printf '[mnem.fish] %s\n' $argv[1] >>$BASH_COMP_DEBUG_FILE 2>/dev/null
    end
end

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
    set -l sent __complete
    for word in $words[2..-1] "$current"
        set -a sent "'"(string replace -a "'" "'\\''" -- $word)"'"
    end
    __mnem_trace "sent: $sent"
    set -l answer
    command -q -- "$prog"
    and set answer (command $prog __complete $words[2..-1] "$current" 2>/dev/null)
    and string match -qr '^:[0-9]+$' -- $answer[-1]
    or begin
        __mnem_trace 'got: no answer'
        return
    end
    set __mnem_directive (string sub -s 2 -- $answer[-1])
    set -e answer[-1]
    set __mnem_candidates (string match -v -- '' $answer)
    __mnem_trace "got: "(string join ' ' -- :$__mnem_directive (string replace -r '\t.*' '' -- $__mnem_candidates))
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

# Prints the file names fish offers for the token $argv[1], given as typed
# (quotes, ~ and variables in it are fish's to read), "name<TAB>description"
# a line: those of a command for which no completions are defined.
function __mnem_files
    complete -C "__mnem_no_such_command $argv[1]"
end

# Prints the completions, "word<TAB>description" a line.
function __mnem_candidates
    __mnem_request
    __mnem_bit 1; and return

    # The value of an --option=value word is completed on its own.
    set -l token (commandline -ct)
    set -l current (string unescape -- $token)
    set -l prefix ''
    set -l value $token
    if string match -q -- '-*=*' $current
        set prefix (string replace -r '=.*' '=' -- $current)
        set value (string replace -r '^[^=]*=' '' -- $token)
    end

    set -l results
    if set -q __mnem_candidates[1]; and not __mnem_bit 8; and not __mnem_bit 16
        for result in $__mnem_candidates
            set -a results $prefix$result
        end
    else if __mnem_bit 8; or __mnem_bit 16; or not __mnem_bit 4
        # fish offers no file names on its own here (the entries use -f).
        set -l patterns
        if __mnem_bit 8
            set patterns '*/'
            for extension in $__mnem_candidates
                set -a patterns "*."(string split -m 1 \t -- $extension)[1]
            end
        end
        # Folders only, in the folder mnem names if it does.
        set -l folder ''
        if __mnem_bit 16; and set -q __mnem_candidates[1]
            set folder (string split -m 1 \t -- $__mnem_candidates[1])[1]
            set folder (string trim -r -c / -- $folder)/
            set value (string escape -- $folder)$value
        end
        for path in (__mnem_files $value)
            set -l name (string split -m 1 \t -- $path)[1]
            # fish also completes the text after a ":" on its own, as in a
            # list of folders; names that exist only that way are dropped.
            if string match -q -- '*:*' $current
                test -e (string replace -r -- '^~/' "$HOME/" $name); or continue
            end
            if __mnem_bit 16
                string match -q -- '*/' $name; or continue
                set path (string sub -s (math (string length -- $folder) + 1) -- $name)\tDirectory
            else if __mnem_bit 8
                set -l kept
                for pattern in $patterns
                    string match -q -- $pattern $name; and set kept 1
                end
                set -q kept[1]; or continue
            end
            set -a results $prefix$path
        end
    end

    set -q results[1]; and printf '%s\n' $results
    # fish adds a space after a lone completion unless it ends in a character
    # such as "/" or "="; a second, longer one keeps it from completing fully.
    if __mnem_bit 2; and test (count $results) -eq 1
        set -l parts (string split -m 1 \t -- $results[1])
        if not string match -qr '[/=@:.,-]$' -- $parts[1]
            printf '%s.\t%s\n' $parts[1] "$parts[2]"
        end
    end
end

complete -c mnem -f -n 'not __mnem_keeps_order' -a '(__mnem_candidates)'
complete -c mnem -f -k -n __mnem_keeps_order -a '(__mnem_candidates)'
