# fish completion for mnem
#
# The candidates come from mnem itself: `mnem __complete WORD...`, the last
# word being the one under the cursor, prints one "word<TAB>description" line
# per candidate and then ":N", where N is a set of bits: 1 offer nothing, 2 no
# space after the word, 4 no file names, 8 the candidates are file extensions
# to keep, 16 only folders (in the folder given as candidate, if any), 32 keep
# the order. Anything else (no mnem, a failure, no ":N" line) gets the file
# names fish offers any command.
#
# Two entries below share one answer per command line: fish sorts what the
# first one offers and keeps the order of what the second one offers. File
# names are fish's own, as it offers them for any command (~ and variables
# expanded, names that start with "-", other case when nothing else fits).
# With BASH_COMP_DEBUG_FILE set, each request to mnem is traced in that file.
# Loading this file runs nothing: mnem is asked on the first TAB.
#
# Answers may hold thousands of candidates: they go through `string` and
# list expansions whole, never one by one in a loop.

# Sourced rather than found by fish in $fish_complete_path, this file would
# lose to what fish finds there for mnem on the first TAB: the completions it
# generates from man pages, say, or the packaged copy of this file. Let fish
# load those now, to be dropped: asked about a mnem that cannot exist (a path
# under a file), none of them can run anything.
if not contains -- (status dirname) $fish_complete_path
    complete -C '/dev/null/mnem ' >/dev/null
    complete -e -c mnem
end
set -e __mnem_asked

# Appends the line "[mnem.fish] $argv" to $BASH_COMP_DEBUG_FILE, if set and
# writable without waiting or an error that fish would print: a regular file
# or a device, or a new file, which is made as mnem makes it, 0644 less the
# umask. fish cannot open a FIFO without waiting for a reader: it is skipped.
function __mnem_trace
    set -l file $BASH_COMP_DEBUG_FILE
    test -n "$file"; or return
    if test -e $file
        test -f $file -o -c $file; and test -w $file; or return
        printf '[mnem.fish] %s\n' "$argv" >>$file 2>/dev/null
        return
    end
    set -l folder (string replace -r '/[^/]*$' '' -- $file)
    string match -q -- '*/*' $file; or set folder .
    test -d "$folder/" -a -w "$folder/"; or return
    set -l umask_was $umask
    set -l digits (string split '' -- (string sub -s -4 -- 000$umask))
    set -g umask (printf '%04o' (math "bitor($digits[1] * 512 + $digits[2] * 64 + $digits[3] * 8 + $digits[4], 18)"))
    printf '[mnem.fish] %s\n' "$argv" >>$file 2>/dev/null
    set -g umask $umask_was
end

# Each word in single quotes, a line feed as '$'\n'' to keep it one line
# (the lines of a word are joined again with it).
function __mnem_quote
    for word in $argv
        echo "'"(string replace -a "'" "'\\''" -- $word | string join "'\$'\\n''")"'"
    end
end

# The command word as the shell runs it: ~ and a $VARIABLE at its start
# expanded.
function __mnem_command
    set -l word $argv[1]
    if string match -qr '^~(/|$)' -- $word
        set word $HOME(string sub -s 2 -- $word)
    else if set -l name (string match -r '^\$([A-Za-z_][A-Za-z0-9_]*)(?:/|$)' -- $word)[2]
        set word "$$name"(string sub -s (math (string length -- $name) + 2) -- $word)
    end
    printf '%s\n' $word
end

# Asks mnem about the command line up to the cursor, unless that line was
# just asked about; sets __mnem_directive (empty without an answer) and
# __mnem_candidates.
function __mnem_request
    set -l line (commandline -cp | string collect)
    if set -q __mnem_asked; and test "$__mnem_asked" = "$line"
        return
    end
    set -g __mnem_asked $line
    set -g __mnem_directive
    set -g __mnem_candidates

    # Read whole, not split at line feeds as `commandline -o` prints them:
    # a word may hold one.
    set -l words
    commandline -pc | string collect | read -lz --tokenize --list words
    set -l current (commandline -ct | string unescape | string collect)
    test -n "$current"; and set -e words[-1]
    set -l prog (__mnem_command $words[1])
    set -q BASH_COMP_DEBUG_FILE[1]
    and __mnem_trace "sent: __complete "(string join ' ' -- (__mnem_quote $words[2..-1] "$current"))
    command -q -- "$prog"
    and set -g __mnem_candidates (command $prog __complete $words[2..-1] "$current" 2>/dev/null)
    and string match -qr '^:[0-9]+$' -- $__mnem_candidates[-1]
    or begin
        set -g __mnem_candidates
        __mnem_trace 'got: no answer'
        return
    end
    set -g __mnem_directive (string sub -s 2 -- $__mnem_candidates[-1])
    set -e __mnem_candidates[-1]
    set -q BASH_COMP_DEBUG_FILE[1]
    and __mnem_trace "got: "(string join ' ' -- :$__mnem_directive (string replace -r '\t.*' '' -- $__mnem_candidates))
end

# Whether the bit $argv[1] is set in the directive.
function __mnem_bit
    test -n "$__mnem_directive"; and test (math "floor($__mnem_directive / $argv[1]) % 2") -eq 1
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

# Sets __mnem_results to the completions, "word<TAB>description" each, which
# the entries below expand as a list: thousands of them are not printed and
# read back.
function __mnem_complete
    set -g __mnem_results
    __mnem_request
    set -l token (commandline -ct | string collect)
    if test -z "$__mnem_directive"
        set __mnem_results (__mnem_files $token)
        return
    end
    __mnem_bit 1; and return

    # The value of an --option=value word is completed on its own.
    set -l current (string unescape -- $token)
    set -l prefix ''
    set -l value $token
    if string match -q -- '-*=*' $current
        set prefix (string replace -r '=.*' '=' -- $current)
        set value (string replace -r '^[^=]*=' '' -- $token)
    end

    set -l results
    if set -q __mnem_candidates[1]; and not __mnem_bit 8; and not __mnem_bit 16
        set results $__mnem_candidates
        # fish hides a description that holds a control character: they
        # are shown as ^X instead, in the descriptions (after the first tab)
        # of all candidates at once, a control character at a time.
        if string match -qr '\t.*[\x01-\x1f\x7f]' -- $results
            for code in (string split ' ' -- '1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 127')
                set -l hex (printf %02x $code)
                set -l shown (string unescape -- '\\x'(printf %02x (math "($code + 64) % 128")))
                set results (string replace -ra '(?:\t|\G(?!^))[^\x'$hex']*\K\x'$hex \
                    (string replace -a '\\' '\\\\' -- "^$shown") -- $results)
            end
        end
        test -n "$prefix"; and set results $prefix$results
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

    # fish adds a space after a lone completion unless it ends in a character
    # such as "/" or "="; a second, longer one keeps it from completing fully.
    if __mnem_bit 2; and test (count $results) -eq 1
        set -l parts (string split -m 1 \t -- $results[1])
        if not string match -qr '[/=@:.,-]$' -- $parts[1]
            set -a results $parts[1].\t"$parts[2]"
        end
    end
    set __mnem_results $results
end

# fish makes its suggestions as one types without running anything: neither
# the conditions nor the functions of the entries above, and so not mnem.
# Then no file names either (this entry), which are what mnem's answer
# least often is; a suggestion then comes from the history alone.
complete -c mnem -f
complete -c mnem -f -n 'not __mnem_keeps_order' -a '(__mnem_complete) $__mnem_results'
complete -c mnem -f -k -n __mnem_keeps_order -a '(__mnem_complete) $__mnem_results'
