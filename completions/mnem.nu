# nushell completion for mnem
#
# The candidates come from mnem itself: `mnem __complete WORD...`, the last
# word being the one under the cursor, prints one "word<TAB>description" line
# per candidate and then ":N", where N is a set of bits: 1 offer nothing, 2 no
# space after the word, 4 no file names, 8 the candidates are file extensions
# to keep, 16 only folders (in the folder given as candidate, if any), 32 keep
# the order.
#
# Read at start-up from a vendor autoload folder, or sourced from config.nu.
# It wraps the external completer already set (by config.nu, or by files read
# before this one): that one still answers for every command but mnem.

# A word as typed (a span) as the command will get it: quotes taken off,
# also those after the "=" of --option="value" and one left open.
def __mnem_unquote [word: string]: nothing -> string {
    let parts = ($word | parse --regex '^(?<head>-[^=\s]*=)?(?<rest>.*)$' | first)
    let rest = $parts.rest
    let inner = if ($rest | str starts-with "'") {
        $rest | str replace --regex "^'([^']*)'?$" '$1'
    } else if ($rest | str starts-with '`') {
        $rest | str replace --regex '^`([^`]*)`?$' '$1'
    } else if ($rest | str starts-with '"') {
        # nushell's own reading of a string, escapes and all; one left open
        # is read as if closed.
        let closed = if ($rest =~ '^"(?:[^"\\]|\\.)*"$') { $rest } else { $rest + '"' }
        try { $closed | from nuon } catch { $rest | str substring 1.. }
    } else {
        $rest
    }
    ($parts.head | default '') + $inner
}

# The text that gives `word` in a command line: quoted when it has a
# character nushell reads specially, or would expand.
def __mnem_quote [word: string]: nothing -> string {
    if ($word | find --regex '[\s''"`|;()\[\]{}$#*?<>&]|^~|^\^' | is-empty) {
        $word
    } else if not ($word | str contains "'") {
        $"'($word)'"
    } else {
        '"' + ($word | str replace --all '\' '\\' | str replace --all '"' '\"') + '"'
    }
}

# A word as a POSIX shell would quote it: 'it'\''s'.
def __mnem_shell_quote [word: string]: nothing -> string {
    "'" + ($word | str replace --all "'" "'\\''") + "'"
}

def __mnem_trace [line: string] {
    if ($env.BASH_COMP_DEBUG_FILE? | is-not-empty) {
        try { $"[mnem.nu] ($line)\n" | save --append $env.BASH_COMP_DEBUG_FILE }
    }
}

# The names in the folder part of `value` that complete it, folders with a
# "/" after them: as records {word, folder}.
def __mnem_paths [value: string]: nothing -> list<record<word: string, folder: bool>> {
    let parts = ($value | parse --regex '^(?<dir>.*/)?(?<name>[^/]*)$' | first)
    let dir = ($parts.dir | default '')
    let name = $parts.name
    let listed = if ($dir | is-empty) { '.' } else { $dir | path expand --no-symlink }
    let entries = try { ls --all --short-names $listed } catch { [] }
    $entries
    | where {|e| ($e.name | str starts-with $name) and (($name | str starts-with '.') or not ($e.name | str starts-with '.')) }
    | each {|e|
        let folder = ($e.type == dir) or ($e.type == symlink and (($listed | path join $e.name | path expand | path type) == dir))
        {word: ($dir + $e.name + (if $folder { '/' } else { '' })), folder: $folder}
    }
}

def __mnem_complete [spans: list<string>] {
    let prog = if ($spans.0 | str starts-with '~') { $spans.0 | path expand --no-symlink } else { $spans.0 }
    let args = ($spans | skip 1 | each {|s| __mnem_unquote $s })
    let current = ($args | last)

    __mnem_trace ('sent: __complete' + ($args | each {|w| ' ' + (__mnem_shell_quote $w) } | str join))
    let answer = try { ^$prog __complete ...$args | complete } catch { {exit_code: 1, stdout: ''} }
    let lines = ($answer.stdout | lines)
    let valid = ($answer.exit_code == 0) and ($lines | is-not-empty) and (($lines | last) =~ '^:[0-9]+$')
    let directive = if $valid { $lines | last | str substring 1.. | into int } else { 1 }
    let candidates = if $valid {
        $lines | drop 1 | where {|l| $l != '' } | each {|l|
            let parts = ($l | split row --number 2 "\t")
            {word: $parts.0, description: ($parts | get --optional 1 | default '')}
        }
    } else { [] }
    __mnem_trace (if $valid { 'got: ' + ($lines | last) + ($candidates | each {|c| ' ' + $c.word } | str join) } else { 'got: no answer' })

    let bit = {|b| ($directive // $b) mod 2 == 1 }
    if (do $bit 1) { return [] }

    # The value of an --option=value word is completed on its own.
    let head = ($current | parse --regex '^(?<head>-[^=]*=)' | get --optional 0.head | default '')
    let value = ($current | str substring ($head | str length)..)
    let space = if (do $bit 2) { '' } else { ' ' }

    # Candidates as nushell takes them: the quoted text to insert, and the
    # word itself to show and to match against what is typed.
    let offer = {|words: list<record<word: string, folder: bool>>, strip: string|
        $words | each {|w|
            let word = $head + ($w.word | str substring ($strip | str length)..)
            {value: ((__mnem_quote $word) + (if $w.folder { '' } else { $space })), display_override: $word}
        }
    }

    let result = if (do $bit 8) {
        let extensions = $candidates.word
        do $offer (__mnem_paths $value | where {|p| $p.folder or ($extensions | any {|x| $p.word | str ends-with $'.($x)' }) }) ''
    } else if (do $bit 16) {
        if ($candidates | is-empty) {
            do $offer (__mnem_paths $value | where folder) ''
        } else {
            # Folders inside the one given, offered relative to it.
            let folder = ($candidates.0.word | str trim --right --char '/') + '/'
            do $offer (__mnem_paths ($folder + $value) | where folder) $folder
        }
    } else if ($candidates | is-not-empty) {
        $candidates | each {|c|
            let word = $head + $c.word
            {value: ((__mnem_quote $word) + $space), display_override: $word, description: $c.description}
            | if $c.description == '' { reject description } else { $in }
        }
    } else if (do $bit 4) {
        []
    } else if $head == '' {
        # nushell's own file name completion.
        return null
    } else {
        do $offer (__mnem_paths $value) ''
    }
    if (do $bit 32) { $result } else { $result | sort-by display_override }
}

$env.config.completions.external.completer = do {
    let previous = $env.config.completions.external.completer?
    {|spans|
        if ($spans.0 | path basename) == 'mnem' {
            __mnem_complete $spans
        } else if $previous != null {
            do $previous $spans
        }
    }
}
