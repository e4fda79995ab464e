# nushell completion for @PROG@
#
# The candidates come from @PROG@ itself: `@PROG@ __complete WORD...`, the last
# word being the one under the cursor, prints one "word<TAB>description" line
# per candidate and then ":N", where N is a set of bits: 1 offer nothing, 2 no
# space after the word, 4 no file names, 8 the candidates are file extensions
# to keep, 16 only folders (in the folder given as candidate, if any), 32 keep
# the order.
#
# Read at start-up from a vendor autoload folder, or sourced from config.nu.
# It wraps the external completer already set (by config.nu, or by files read
# before this one): that one still answers for every command but @PROG@.
#
# An answer may hold thousands of candidates: they are handled as whole
# columns (one `str replace` over all of them, not a closure per candidate).

# A word as typed (a span) as the command will get it: quotes taken off,
# also those after the "=" of --option="value" and one left open.
def __@PROG@_unquote [word: string]: nothing -> string {
    let parts = ($word | parse --regex '(?s)^(?<head>-[^=\s]*=)?(?<rest>.*)$' | first)
    let rest = $parts.rest
    let inner = if ($rest | str starts-with "'") {
        $rest | str replace --regex "^'([^']*)'?$" '$1'
    } else if ($rest | str starts-with '`') {
        $rest | str replace --regex '^`([^`]*)`?$' '$1'
    } else if ($rest | str starts-with '"') {
        # nushell's own reading of a string, escapes and all; one left open
        # is read as if closed.
        let closed = if ($rest =~ '(?s)^"(?:[^"\\]|\\.)*"$') { $rest } else { $rest + '"' }
        try { $closed | from nuon } catch { $rest | str substring 1.. }
    } else {
        $rest
    }
    ($parts.head | default '') + $inner
}

# What no terminal may get raw: control characters (C0, DEL, C1) and the
# bidirectional overrides and isolates, which reorder what follows them.
const __@PROG@_unsafe = '[\x00-\x1f\x7f-\x9f\x{202a}-\x{202e}\x{2066}-\x{2069}]'

# Their codes.
def __@PROG@_controls []: nothing -> list<int> {
    0..31 | append 127..159 | append 8234..8238 | append 8294..8297
}

# `texts` with each character of __@PROG@_unsafe replaced by `spell` of its
# code; untouched (and at no cost per text) when there is none.
def __@PROG@_respell [texts: list<string>, spell: closure]: nothing -> list<string> {
    if ($texts | str join '') !~ $__@PROG@_unsafe {
        return $texts
    }
    __@PROG@_controls | reduce --fold $texts {|code, all|
        $all | str replace --all (char --integer $code) (do $spell $code)
    }
}

# A code in hex, `width` digits at least.
def __@PROG@_hex [code: int, width: int]: nothing -> string {
    $code | format number | get lowerhex | str substring 2.. | fill --alignment right --character '0' --width $width
}

# Texts as the terminal may show them: a C0 control character as ^[ or ^?,
# the others as \u009b or \u202e, never as themselves.
def __@PROG@_visible [texts: list<string>]: nothing -> list<string> {
    __@PROG@_respell $texts {|code|
        if $code == 127 { '^?' } else if $code < 32 { '^' + (char --integer ($code + 64)) } else { '\u' + (__@PROG@_hex $code 4) }
    }
}

# Characters that keep a word from being typed bare: blanks and what nushell
# reads specially, and what the terminal may not get raw.
const __@PROG@_special = '[^\S\t\n]|[\x00-\x08\x0b-\x1f\x7f-\x9f\x{202a}-\x{202e}\x{2066}-\x{2069}''"`|;()\[\]{}$#*?<>&!\\,]'

# Words as nushell reads them back, each exactly: bare when nothing in it is
# special, else in double quotes with \\, \" and \u{1b} escapes.
def __@PROG@_quote [words: list<string>]: nothing -> list<string> {
    let escaped = ($words | str replace --all '\' '\\' | str replace --all '"' '\"')
    __@PROG@_respell $escaped {|code| $'\u{(__@PROG@_hex $code 1)}' }
    | str replace --regex ('(?s)^(.*(?:' + $__@PROG@_special + ').*|[~^].*|)$') '"$1"'
}

# $'...' spells a code: \x1b, or \u009b beyond ASCII.
def __@PROG@_spell [code: int]: nothing -> string {
    if $code < 128 { '\x' + (__@PROG@_hex $code 2) } else { '\u' + (__@PROG@_hex $code 4) }
}

# A word as a POSIX shell reads it back, always on one line: 'it'\''s', or
# $'a\x0ab' when it holds a character of __@PROG@_unsafe.
def __@PROG@_shell_quote [word: string]: nothing -> string {
    if $word =~ $__@PROG@_unsafe {
        let escaped = ($word | str replace --all '\' '\\' | str replace --all "'" "\\'")
        "$'" + (__@PROG@_respell [$escaped] {|code| __@PROG@_spell $code } | first) + "'"
    } else {
        "'" + ($word | str replace --all "'" "'\\''") + "'"
    }
}

# Appends a line to $env.BASH_COMP_DEBUG_FILE, when it is set and not empty,
# with control characters escaped as $'\x1b', without ever waiting or
# complaining. Opening a FIFO for writing waits for a reader: the write runs
# as a job, and when it has not ended soon, no reader is there, and one is
# opened here for a moment to let it end. A file is created 0644 less the
# umask.
def __@PROG@_trace [line: string] {
    let file = ($env.BASH_COMP_DEBUG_FILE? | default '')
    if $file == '' {
        return
    }
    # A symbolic link may be another user's (nushell cannot tell whose),
    # leading the write to any file: it is not followed.
    let type = ($file | path type | default '')
    if $type == 'symlink' {
        return
    }
    let text = $"[@PROG@.nu] (__@PROG@_respell [$line] {|code| "$'" + (__@PROG@_spell $code) + "'" } | first)\n"
    if $type == 'pipe' {
        let tag = (random int 1..1000000000)
        job spawn { try { $text | save --append $file }; 'written' | job send --tag $tag 0 } | ignore
        try {
            job recv --tag $tag --timeout 200ms | ignore
        } catch {
            job spawn { try { open --raw $file | ignore } } | ignore
        }
    } else if ($file | path exists) {
        try { $text | save --append $file }
    } else {
        let mask = (umask)
        umask ($mask | str replace --regex '^(....).(..).' '${1}-${2}-')
        try { $text | save --append $file }
        umask $mask
    }
}

# The names in the folder part of `value` that complete it, folders with a
# "/" after them: as records {word, folder}. A "~" is expanded: after an "=",
# no shell would.
def __@PROG@_paths [value: string]: nothing -> list<record<word: string, folder: bool>> {
    let parts = ($value | parse --regex '(?s)^(?<dir>.*/)?(?<name>[^/]*)$' | first)
    let dir = ($parts.dir | default '')
    let dir = if ($dir | str starts-with '~/') { ($env.HOME? | default '~') + ($dir | str substring 1..) } else { $dir }
    let name = $parts.name
    let listed = if ($dir | is-empty) { '.' } else { $dir | path expand --no-symlink }
    # glob, unlike ls, gives a name as it is (ls writes \u{1} for a control
    # byte).
    let paths = try { do { cd $listed; glob --depth 1 * } } catch { [] }
    $paths
    | each {|p| {name: ($p | path basename), folder: (($p | path expand | path type) == dir)} }
    | where {|e| ($e.name | str starts-with $name) and (($name | str starts-with '.') or not ($e.name | str starts-with '.')) }
    | each {|e| {word: ($dir + $e.name + (if $e.folder { '/' } else { '' })), folder: $e.folder} }
}

# The command a line runs, as spans: wrappers (sudo, env) with their options
# and assignments left out, the command word unquoted and without "^", a
# leading "~" expanded.
def __@PROG@_command [spans: list<string>]: nothing -> list<string> {
    let word = (__@PROG@_unquote $spans.0 | str replace --regex '^\^' '')
    if ($word | path basename) in [sudo env] and ($spans | length) > 2 {
        # Options that take the next word as their value.
        let valued = [-u -g -h -p -C -D -r -t -T -U -S --user --group --host --prompt --chdir --unset --split-string]
        mut rest = ($spans | skip 1)
        while ($rest | length) > 1 and (($rest.0 | str starts-with '-') or ($rest.0 =~ '^[A-Za-z_][A-Za-z0-9_]*=')) {
            $rest = ($rest | skip (if $rest.0 in $valued { 2 } else { 1 }))
        }
        return (__@PROG@_command $rest)
    }
    let program = if ($word | str starts-with '~') { $word | path expand --no-symlink } else { $word }
    $spans | skip 1 | prepend $program
}

# The candidates of an answer's lines ("word<TAB>description"; `text` is the
# whole answer), `head` before each word and `space` after it. Commonly no
# word needs quoting (nor the typed `head`: the user's own quotes are gone
# from it) and nothing needs showing otherwise: the lines then become the
# table nushell takes in two passes over all of them (split, where `parse`
# would take seconds over long words).
def __@PROG@_offer [text: string, body: list<string>, head: string, space: string]: nothing -> table {
    let described = ($text =~ "\t[^\n]")
    let plain = ($head !~ $__@PROG@_special and $text !~ ('(?m)^(?:[^\t\n]*(?:' + $__@PROG@_special + ')|[~^]|\t)')
        and $text !~ '[\x00-\x08\x0b-\x1f\x7f-\x9f\x{202a}-\x{202e}\x{2066}-\x{2069}]')
    if $plain {
        let word = ($head | str replace --all '$' '$$') + '${1}'
        let offered = ($body | str replace --regex '^([^\t]*)(?:\t|$)' $"($word)($space)\t($word)\t"
            | split column --number 3 "\t" value display_override description)
        return (if $described { $offered } else { $offered | reject description })
    }
    let words = ($body | str replace --regex '\t.*' '' | str replace --regex '^' ($head | str replace --all '$' '$$'))
    let offered = ((__@PROG@_quote $words) | str replace --regex '$' $space | wrap value | merge (__@PROG@_visible $words | wrap display_override))
    if $described {
        $offered | merge (__@PROG@_visible ($body | str replace --regex '^[^\t]*\t?' '') | wrap description)
    } else {
        $offered
    }
}

def __@PROG@_complete [spans: list<string>] {
    let prog = $spans.0
    let args = ($spans | skip 1 | each {|s| __@PROG@_unquote $s })
    let current = ($args | last)
    let tracing = ($env.BASH_COMP_DEBUG_FILE? | default '') != ''

    if $tracing {
        __@PROG@_trace ('sent: __complete' + ($args | each {|w| ' ' + (__@PROG@_shell_quote $w) } | str join))
    }
    # @PROG@ runs as a job: nushell reads no key while a completer runs, so
    # C-c could not end a @PROG@ that hangs; after 2 s it is ended here, and
    # nothing is offered.
    let tag = (random int 1..1000000000)
    let job = (job spawn {
        let got = try { ^$prog __complete ...$args | complete } catch { {exit_code: 1, stdout: ''} }
        $got | job send --tag $tag 0
    })
    let answer = try { job recv --tag $tag --timeout 2sec } catch { null }
    if $answer == null {
        try { job kill $job }
        if $tracing { __@PROG@_trace 'got: no answer' }
        return []
    }
    # nushell's menu takes about a second a megabyte of long words to lay
    # out: an answer of more than 2 MB (10,000 notes' names and
    # descriptions take under one) is taken as none, and file names offered.
    let binary = (($answer.stdout | describe) == 'binary')
    let size = if $binary { $answer.stdout | bytes length } else { $answer.stdout | str length --utf-8-bytes }
    if $size > 2000000 {
        if $tracing { __@PROG@_trace 'got: no answer' }
        return null
    }
    # No nushell string holds a byte that is not UTF-8 (complete then gives
    # bytes), nor any argument a NUL: a line with either is left out, the
    # others kept.
    let stdout = if $binary {
        $answer.stdout | bytes split 0x[0a] | where {|l| ($l | decode utf-8 | encode utf-8) == $l }
        | each {|l| $l | decode utf-8 } | str join "\n"
    } else {
        $answer.stdout
    }
    let stdout = if ($stdout | str contains (char nul)) {
        $stdout | str replace --all --regex '(?m)^[^\n]*\x00[^\n]*(?:\n|$)' ''
    } else {
        $stdout
    }
    let lines = ($stdout | lines)
    if $answer.exit_code != 0 or ($lines | is-empty) or ($lines | last) !~ '^:[0-9]+$' {
        # As for a command without completion: nushell's file names.
        if $tracing { __@PROG@_trace 'got: no answer' }
        return null
    }
    # The bits are those of the number's last six digits (10^6 is a multiple
    # of 64): a number of any length.
    let directive = ($lines | last | str substring 1.. | str substring (-6).. | into int)
    let body = ($lines | drop 1 | compact --empty)
    let words = {|| $body | str replace --regex '\t.*' '' }
    if $tracing { __@PROG@_trace ([$'got: ($lines | last)' ...(do $words)] | str join ' ') }

    let bit = {|b| ($directive // $b) mod 2 == 1 }
    if (do $bit 1) { return [] }

    # The value of an --option=value word is completed on its own.
    let head = ($current | parse --regex '^(?<head>-[^=]*=)' | get --optional 0.head | default '')
    let value = ($current | str substring ($head | str length)..)
    let space = if (do $bit 2) { '' } else { ' ' }

    # File names as candidates: the quoted text to insert, and the name,
    # shown safely, to display.
    let files = {|paths: list<record<word: string, folder: bool>>, strip: string|
        let names = ($paths.word | each {|w| $head + ($w | str substring ($strip | str length)..) })
        let ends = ($paths.folder | each {|folder| if $folder { '' } else { $space } })
        __@PROG@_quote $names | zip $ends | each {|pair| $pair.0 + $pair.1 } | wrap value
        | merge (__@PROG@_visible $names | wrap display_override)
        | sort-by display_override
    }

    if (do $bit 8) {
        let extensions = (do $words)
        do $files (__@PROG@_paths $value | where {|p| $p.folder or ($extensions | any {|x| $p.word | str ends-with $'.($x)' }) }) ''
    } else if (do $bit 16) {
        if ($body | is-empty) {
            do $files (__@PROG@_paths $value | where folder) ''
        } else {
            # Folders inside the one given, offered relative to it.
            let folder = ((do $words).0 | str trim --right --char '/') + '/'
            do $files (__@PROG@_paths ($folder + $value) | where folder) $folder
        }
    } else if ($body | is-not-empty) {
        __@PROG@_offer $stdout (if (do $bit 32) { $body } else { $body | sort }) $head $space
    } else if (do $bit 4) {
        []
    } else if $head == '' {
        # nushell's own file name completion.
        return null
    } else {
        do $files (__@PROG@_paths $value) ''
    }
}

$env.config.completions.external.completer = do {
    let previous = $env.config.completions.external.completer?
    {|spans|
        let command = (__@PROG@_command $spans)
        if ($command.0 | path basename) == '@PROG@' {
            __@PROG@_complete $command
        } else if $previous != null {
            do $previous $spans
        }
    }
}
