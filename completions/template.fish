# fish completion for @PROG@
#
# The candidates come from @PROG@ itself: `@PROG@ __complete WORD...`, the last
# word being the one under the cursor, prints one "word<TAB>description" line
# per candidate and then ":N", where N is a set of bits: 1 offer nothing, 2 no
# space after the word, 4 no file names, 8 the candidates are file extensions
# to keep, 16 only folders (in the folder given as candidate, if any), 32 keep
# the order. Anything else (no @PROG@, a failure, no ":N" line) gets the file
# names fish offers any command.
#
# Two entries below share one answer per command line: fish sorts what the
# first one offers and keeps the order of what the second one offers. File
# names are fish's own, as it offers them for any command (~ and variables
# expanded, names that start with "-", other case when nothing else fits).
# With BASH_COMP_DEBUG_FILE set, each request to @PROG@ is traced in that file.
# Loading this file runs nothing: @PROG@ is asked on the first TAB.
#
# Answers may hold thousands of candidates: they go through `string` and
# list expansions whole, never one by one in a loop.

# Sourced rather than found by fish in $fish_complete_path, this file would
# lose to what fish finds there for @PROG@ on the first TAB: the completions it
# generates from man pages, say, or the packaged copy of this file. Let fish
# load those now, to be dropped: asked about a @PROG@ that cannot exist (a path
# under a file), none of them can run anything.
if not contains -- (status dirname) $fish_complete_path
    complete -C '/dev/null/@PROG@ ' >/dev/null
    complete -e -c @PROG@
end
set -e __@PROG@_asked

# Appends the line "[@PROG@.fish] $argv" to $BASH_COMP_DEBUG_FILE, if set and
# writable without waiting or an error that fish would print: a regular file
# of the user's own, or a new file, which is made as @PROG@ makes it, 0644 less
# the umask. A symbolic link is not followed (fish cannot tell whose it is:
# another user's link would lead the write to any file); a FIFO would make
# fish wait for a reader, and a device may fail the write (/dev/full) with a
# message that fish prints whatever the redirections: both are skipped.
function __@PROG@_trace
    set -l file $BASH_COMP_DEBUG_FILE
    test -n "$file"; or return
    test -L $file; and return
    if test -e $file
        test -f $file -a -O $file -a -w $file; or return
        printf '[@PROG@.fish] %s\n' "$argv" >>$file 2>/dev/null
        return
    end
    set -l folder (string replace -r '/[^/]*$' '' -- $file)
    string match -q -- '*/*' $file; or set folder .
    test -d "$folder/" -a -w "$folder/"; or return
    set -l umask_was $umask
    set -l digits (string split '' -- (string sub -s -4 -- 000$umask))
    set -g umask (printf '%04o' (math "bitor($digits[1] * 512 + $digits[2] * 64 + $digits[3] * 8 + $digits[4], 18)"))
    printf '[@PROG@.fish] %s\n' "$argv" >>$file 2>/dev/null
    set -g umask $umask_was
end

# The texts $argv[3..], one line each, with each control character (C0,
# DEL, C1) and each byte that is not UTF-8 written between $argv[1] and
# $argv[2] as '\x1b', '\u009b' or '\xff': the trace holds no control byte,
# nor one that a terminal without UTF-8 would take as one.
function __@PROG@_escape_controls -a before after
    set -l texts $argv[3..-1]
    if string match -qr '[\x01-\x1f\x7f]' -- $texts
        for hex in 01 02 03 04 05 06 07 08 09 0b 0c 0d 0e 0f 10 11 12 13 14 15 16 17 18 19 1a 1b 1c 1d 1e 1f 7f
            set texts (string replace -a -- (printf "\x$hex") $before'\x'$hex$after $texts)
        end
    end
    # fish holds a byte that is not UTF-8 as a character of its own, from
    # U+F680 on; printf writes it back as the byte.
    if string match -qr '[\x{80}-\x{9f}\x{f680}-\x{f6ff}]' -- $texts
        for high in 8 9 a b c d e f
            for hex in $high(string split '' 0123456789abcdef)
                contains $high 8 9; and set texts (string replace -a -- (printf "\u00$hex") $before'\u00'$hex$after $texts)
                set texts (string replace -a -- (printf "\x$hex") $before'\x'$hex$after $texts)
            end
        end
    end
    string join \n -- $texts
end

# Each word in single quotes, a control character as '$'\x1b'' between them,
# a line feed as '$'\n'' (the lines of a word are joined again with it).
function __@PROG@_quote
    for word in $argv
        echo "'"(__@PROG@_escape_controls "'\$'" "''" (string replace -a "'" "'\\''" -- $word) | string join "'\$'\\n''")"'"
    end
end

# The command word as the shell runs it: ~ and a $VARIABLE at its start
# expanded.
function __@PROG@_command
    set -l word $argv[1]
    if string match -qr '^~(/|$)' -- $word
        set word $HOME(string sub -s 2 -- $word)
    else if set -l name (string match -r '^\$([A-Za-z_][A-Za-z0-9_]*)(?:/|$)' -- $word)[2]
        set word "$$name"(string sub -s (math (string length -- $name) + 2) -- $word)
    end
    printf '%s\n' $word
end

# Asks @PROG@ about the command line up to the cursor, unless that line was
# just asked about; sets __@PROG@_directive (empty without an answer) and
# __@PROG@_candidates.
function __@PROG@_request
    set -l line (commandline -cp | string collect)
    # A C-c that ended @PROG@ ended this function too: asked again in that
    # TAB, by the entries below, it offers nothing, which leaves the line
    # as it was typed; once __@PROG@_complete (the TAB's last call, "last")
    # has had that, the next TAB asks @PROG@ again.
    if set -q __@PROG@_running
        set -g __@PROG@_directive 1
        set -g __@PROG@_candidates
        if test "$argv[1]" = last
            set -e __@PROG@_running
            set -e __@PROG@_asked
        end
        return
    end
    if set -q __@PROG@_asked; and test "$__@PROG@_asked" = "$line"
        return
    end
    set -g __@PROG@_asked $line
    set -g __@PROG@_directive
    set -g __@PROG@_candidates

    # Read whole, not split at line feeds as `commandline -o` prints them:
    # a word may hold one.
    set -l words
    commandline -pc | string collect | read -lz --tokenize --list words
    set -l current (commandline -ct | string unescape | string collect)
    test -n "$current"; and set -e words[-1]
    set -l prog (__@PROG@_command $words[1])
    set -q BASH_COMP_DEBUG_FILE[1]
    and __@PROG@_trace "sent: __complete "(string join ' ' -- (__@PROG@_quote $words[2..-1] "$current"))
    set -l answered 1
    if command -q -- "$prog"
        # A line with a NUL byte, which fish would cut the line at, is left
        # out whole.
        set -g __@PROG@_running
        set -g __@PROG@_candidates (command $prog __complete $words[2..-1] "$current" 2>/dev/null | string match -rv '\x00')
        set answered $pipestatus[1]
        set -e __@PROG@_running
        # fish reports a job ended by a signal, later, at the prompt.
        test "$answered" -gt 128 -a "$answered" != 130 -a "$answered" != 141; and __@PROG@_hush_job_summary
    end
    if test "$answered" != 0; or not string match -qr '^:[0-9]+$' -- $__@PROG@_candidates[-1]
        __@PROG@_trace 'got: no answer'
        set -g __@PROG@_directive
        set -g __@PROG@_candidates
        return
    end
    # The bits are those of the number's last six digits (10^6 is a
    # multiple of 64): a number of any length is read without overflow.
    set -l directive $__@PROG@_candidates[-1]
    set -g __@PROG@_directive (math (string sub -s -6 -- (string sub -s 2 -- $directive)))
    set -e __@PROG@_candidates[-1]
    set -q BASH_COMP_DEBUG_FILE[1]
    and __@PROG@_trace (__@PROG@_escape_controls "\$'" "'" "got: "(string join ' ' -- $directive (string replace -r '\t.*' '' -- $__@PROG@_candidates)))
end

# Keeps fish from printing, at the prompt, that the job that ran @PROG@ was
# ended by a signal (a crash): fish_job_summary, which prints it, says
# nothing for that job, and is then the one it replaced again.
function __@PROG@_hush_job_summary
    functions -q __@PROG@_job_summary; and return
    functions -q fish_job_summary; and functions -c fish_job_summary __@PROG@_job_summary
    function fish_job_summary
        if string match -q -- '*__complete*' $argv[3]
            functions -e fish_job_summary
            functions -q __@PROG@_job_summary
            and functions -c __@PROG@_job_summary fish_job_summary
            and functions -e __@PROG@_job_summary
            return
        end
        functions -q __@PROG@_job_summary; and __@PROG@_job_summary $argv
    end
end

# Whether the bit $argv[1] is set in the directive.
function __@PROG@_bit
    test -n "$__@PROG@_directive"; and test (math "floor($__@PROG@_directive / $argv[1]) % 2") -eq 1
end

function __@PROG@_keeps_order
    __@PROG@_request
    __@PROG@_bit 32
end

# A command may have changed @PROG@'s answers.
function __@PROG@_forget --on-event fish_preexec
    set -e __@PROG@_asked
end

# Prints the file names fish offers for the token $argv[1], given as typed
# (quotes, ~ and variables in it are fish's to read), "name<TAB>description"
# a line: those of a command for which no completions are defined.
function __@PROG@_files
    complete -C "__@PROG@_no_such_command $argv[1]"
end

# Sets __@PROG@_results to the completions, "word<TAB>description" each, which
# the entries below expand as a list: thousands of them are not printed and
# read back.
function __@PROG@_complete
    set -g __@PROG@_results
    __@PROG@_request last
    set -l token (commandline -ct | string collect)
    if test -z "$__@PROG@_directive"
        set __@PROG@_results (__@PROG@_files $token)
        return
    end
    __@PROG@_bit 1; and return

    # The value of an --option=value word is completed on its own.
    set -l current (string unescape -- $token)
    set -l prefix ''
    set -l value $token
    if string match -q -- '-*=*' $current
        set prefix (string replace -r '=.*' '=' -- $current)
        set value (string replace -r '^[^=]*=' '' -- $token)
    end

    if set -q __@PROG@_candidates[1]; and not __@PROG@_bit 8; and not __@PROG@_bit 16
        set __@PROG@_results $__@PROG@_candidates
        # fish inserts a word as it is where it cannot escape it: a control
        # character inside an open quote (other than those it closes the
        # quote for: \b, \r), a "~" at the start of a bare word, which would
        # then be expanded. Such words are not offered there.
        if not string match -qr '^(?:[^\'"\\\\]|\\\\.|\'(?:[^\'\\\\]|\\\\.)*\'|"(?:[^"\\\\]|\\\\.)*")*\\\\?$' -- $token
            set __@PROG@_results (string match -rv '^[^\t]*[\x01-\x07\x0b\x0c\x0e-\x1f\x7f]' -- $__@PROG@_results)
        else if string match -qr '^~|^$' -- $token
            set __@PROG@_results (string match -v -- '~*' $__@PROG@_results)
        end
        # Most answers hold nothing that fish would show raw: one look.
        if string match -qr '[\x01-\x08\x0a-\x1f\x7f-\x9f\x{202a}-\x{202e}\x{2066}-\x{2069}\x{f680}-\x{f6ff}]' -- $__@PROG@_results
            # fish shows a word as it is but for C0 and DEL, and would send
            # the terminal a C1 control or a bidirectional override in one:
            # such words are not offered.
            set __@PROG@_results (string match -rv '^[^\t]*[\x{80}-\x{9f}\x{202a}-\x{202e}\x{2066}-\x{2069}]' -- $__@PROG@_results)
            # fish hides a description that holds a control character: they
            # are shown as ^X instead, in the descriptions (after the first
            # tab) of all candidates at once, a control character at a time;
            # C1 controls, overrides and bytes that are not UTF-8 as \u009b
            # and \xff.
            for code in (string split ' ' -- '1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 127')
                set -l hex (printf %02x $code)
                set -l shown (string unescape -- '\\x'(printf %02x (math "($code + 64) % 128")))
                set __@PROG@_results (string replace -ra '(?:\t|\G(?!^))[^\x'$hex']*\K\x'$hex \
                    (string replace -a '\\' '\\\\' -- "^$shown") -- $__@PROG@_results)
            end
            if string match -qr '\t.*[\x{80}-\x{9f}\x{202a}-\x{202e}\x{2066}-\x{2069}\x{f680}-\x{f6ff}]' -- $__@PROG@_results
                for hex in (string split ' ' -- '80 81 82 83 84 85 86 87 88 89 8a 8b 8c 8d 8e 8f 90 91 92 93 94 95 96 97 98 99 9a 9b 9c 9d 9e 9f 202a 202b 202c 202d 202e 2066 2067 2068 2069')
                    set __@PROG@_results (string replace -ra '(?:\t|\G(?!^))[^\x{'$hex'}]*\K\x{'$hex'}' \
                        '\\\\u'(string sub -s -4 -- 00$hex) -- $__@PROG@_results)
                end
                for hex in 8 9 a b c d e f
                    for hex in $hex(string split '' -- 0123456789abcdef)
                        set __@PROG@_results (string replace -ra '(?:\t|\G(?!^))[^\x{f6'$hex'}]*\K\x{f6'$hex'}' \
                            '\\\\x'$hex -- $__@PROG@_results)
                    end
                end
            end
        end
        test -n "$prefix"; and set __@PROG@_results $prefix$__@PROG@_results
    else if __@PROG@_bit 8; or __@PROG@_bit 16; or not __@PROG@_bit 4
        # fish offers no file names on its own here (the entries use -f).
        set -l patterns
        if __@PROG@_bit 8
            set patterns '*/'
            for extension in $__@PROG@_candidates
                set -a patterns "*."(string split -m 1 \t -- $extension)[1]
            end
        end
        # Folders only, in the folder @PROG@ names if it does.
        set -l folder ''
        if __@PROG@_bit 16; and set -q __@PROG@_candidates[1]
            set folder (string split -m 1 \t -- $__@PROG@_candidates[1])[1]
            set folder (string trim -r -c / -- $folder)/
            set value (string escape -- $folder)$value
        end
        for path in (__@PROG@_files $value)
            set -l name (string split -m 1 \t -- $path)[1]
            # fish also completes the text after a ":" on its own, as in a
            # list of folders; names that exist only that way are dropped.
            if string match -q -- '*:*' $current
                test -e (string replace -r -- '^~/' "$HOME/" $name); or continue
            end
            if __@PROG@_bit 16
                string match -q -- '*/' $name; or continue
                set path (string sub -s (math (string length -- $folder) + 1) -- $name)\tDirectory
            else if __@PROG@_bit 8
                set -l kept
                for pattern in $patterns
                    string match -q -- $pattern $name; and set kept 1
                end
                set -q kept[1]; or continue
            end
            set -a __@PROG@_results $prefix$path
        end
    end

    # fish adds a space after a lone completion unless it ends in a character
    # such as "/" or "="; a second, longer one keeps it from completing fully.
    if __@PROG@_bit 2; and set -q __@PROG@_results[1]; and not set -q __@PROG@_results[2]
        set -l parts (string split -m 1 \t -- $__@PROG@_results[1])
        if not string match -qr '[/=@:.,-]$' -- $parts[1]
            set -a __@PROG@_results $parts[1].\t"$parts[2]"
        end
    end
end

# fish makes its suggestions as one types without running anything: neither
# the conditions nor the functions of the entries above, and so not @PROG@.
# Then no file names either (this entry), which are what @PROG@'s answer
# least often is; a suggestion then comes from the history alone.
complete -c @PROG@ -f
complete -c @PROG@ -f -n 'not __@PROG@_keeps_order' -a '(__@PROG@_complete) $__@PROG@_results'
complete -c @PROG@ -f -k -n __@PROG@_keeps_order -a '(__@PROG@_complete) $__@PROG@_results'
