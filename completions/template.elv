# elvish completion for @PROG@
#
# The candidates come from @PROG@ itself: `@PROG@ __complete WORD...`, the last
# word being the one under the cursor, prints one "word<TAB>description" line
# per candidate and then ":N", where N is a set of bits: 1 offer nothing, 2 no
# space after the word, 4 no file names, 8 the candidates are file extensions
# to keep, 16 only folders (in the folder given as candidate, if any), 32 keep
# the order.
#
# Loaded with `use @PROG@` (from a lib folder) or `eval (slurp < @PROG@.elv)`; it
# sets $edit:completion:arg-completer[@PROG@] (and [''], below). Elvish
# filters the candidates by the word typed and sorts them by word; it has no
# way to keep @PROG@'s order.
#
# An answer may hold thousands of candidates, and in elvish every call whose
# output is captured costs a pipe: the answer is cut up by whole-text
# builtins, and each candidate costs one call of edit:complex-candidate.

use file
use math
use path
use re
use str

# The completer elvish used for commands without one of their own, before
# this module: it answers for every other command, and for @PROG@ when @PROG@
# gives no answer.
var other = $edit:complete-filename~
if (has-key $edit:completion:arg-completer '') {
  set other = $edit:completion:arg-completer['']
}

# The last --option=~/... word complete expanded, and what it expanded to.
var tilde-seed = ''
var expanded-seed = ''

# What no terminal may get raw, and no trace line may hold: control
# characters (C0, DEL, C1), bidirectional overrides and isolates, and bytes
# that are not UTF-8 (Go's regexp matches each as U+FFFD).
var -unsafe = '[\x00-\x1f\x7f-\x9f\x{202a}-\x{202e}\x{2066}-\x{2069}\x{fffd}]'

# $c, one character of -unsafe (or a quote or backslash), as $'...' spells
# it: \x1b, \u009b, \xff for a byte that is not UTF-8 (str:to-codepoints
# reads it as U+FFFD), \' and \\; U+FFFD itself stays.
fn -spelled {|c|
  var code = (str:to-codepoints $c)
  if (re:match '[\\'']' $c) {
    put '\'$c
  } elif (==s $c "\ufffd") {
    put $c
  } elif (== $code 0xfffd) {
    printf '\x%02x' (str:to-utf8-bytes $c)
  } elif (< $code 0x80) {
    printf '\x%02x' $code
  } else {
    printf '\u%04x' $code
  }
}

# What -visible spells: the characters of -unsafe that elvish would show
# as they are.
var -shown = '[\x80-\x9f\x{202a}-\x{202e}\x{2066}-\x{2069}\x{fffd}]'

# $text as a terminal may show it: each character of -unsafe but C0 and DEL
# (which elvish shows as ^X itself) spelled as -spelled spells it.
fn -visible {|text|
  if (re:match $-shown $text) {
    re:replace $-shown $-spelled~ $text
  } else {
    put $text
  }
}

# $text with each character of -unsafe written as $'\x1b': the trace holds
# no control byte.
fn -escaped {|text|
  if (re:match $-unsafe $text) {
    re:replace $-unsafe {|c| put "$'"(-spelled $c)"'" } $text
  } else {
    put $text
  }
}

# A word as a POSIX shell reads it back, always on one line: 'it'\''s', or
# $'a\x0ab' when it holds a character of -unsafe.
fn -quote {|word|
  if (re:match $-unsafe $word) {
    put "$'"(re:replace '[\\'']|'$-unsafe $-spelled~ $word)"'"
  } else {
    put "'"(str:replace "'" "'\\''" $word)"'"
  }
}

# Appends a line to $E:BASH_COMP_DEBUG_FILE, when it is set and not empty,
# with what -escaped escapes escaped. Nothing may wait or complain, nor write
# through a symbolic link, which may be another user's (elvish cannot tell
# whose): the name's last part must be itself. A file is created 0644 less
# the umask. Anything but a file (a FIFO) is opened for reading and writing
# first, which never waits, and then for reading and for writing, which
# then do not wait either; the line written never fails for want of a
# reader, nor does a reader see the end of the pipe before it. When the pipe has no
# room for it (a reader that does not read) for 200 ms, what it holds is
# read here, and lost, until the write has ended.
fn -trace {|line|
  var name = $E:BASH_COMP_DEBUG_FILE
  if (==s $name '') {
    return
  }
  var text = '[@PROG@.elvish] '(-escaped $line)
  var dir base = (path:dir $name) (path:base $name)
  var linked = $false
  try {
    set linked = (!=s (path:join (path:eval-symlinks $dir) $base) (path:eval-symlinks $name))
  } catch {
    # Not there yet, or a link to nothing, which the folder lists.
    set linked = (has-value [(put $dir/*[match-hidden][nomatch-ok] | each $path:base~)] $base)
  }
  if $linked {
    return
  }
  try {
    if (path:is-regular $name) {
      echo $text >> $name
    } else {
      {
        var reader = (file:open $name)
        var written = $false
        run-parallel {
          try {
            echo $text >> $name
          } finally {
            # Also ends the read below, if it has begun, which the name
            # open for writing (or another writer) would keep from ending.
            set written = $true
            try { file:close $reader } catch { }
          }
        } {
          var waited = 0
          while (and (not $written) (< $waited 20)) {
            sleep 0.01
            set waited = (+ $waited 1)
          }
          if (not $written) {
            try { nop (slurp < $reader) } catch { }
          }
        }
      } <> $name
    }
  } catch {
  }
}

# Whether the bit $bit is set in $directive.
fn -bit {|directive bit|
  >= (% $directive (* 2 $bit)) $bit
}

# Elvish's file name candidates for $value, each with $prefix before its word
# (its display stays the file name) and $suffix after a file; only those
# whose name $keep matches.
fn -files {|prefix value suffix &keep=''|
  if (and (==s $prefix '') (==s $suffix ' ') (==s $keep '')) {
    edit:complete-filename $value
    return
  }
  edit:complete-filename $value | each {|c|
    if (re:match $keep $c[stem]) {
      var after = $suffix
      if (==s $c[code-suffix] '') {
        set after = ''
      }
      edit:complex-candidate $prefix$c[stem] &code-suffix=$after &display=$c[display]
    }
  }
}

# The candidates $words of an answer's $body ("word<TAB>description" lines),
# $prefix before each word and $suffix after it; the descriptions line up in a
# column after the longest word (up to 60 columns: a longer word is followed
# by two blanks). What is shown is made -visible, all words at once and all
# descriptions at once. Each candidate costs one call, nothing more: elvish
# takes tens of microseconds a command.
fn -offer {|words body prefix suffix|
  var joined = (str:join "\n" $words)
  var shown = $words
  if (re:match $-shown $joined) {
    set shown = [(str:split "\n" (-visible $joined))]
  }
  if (not (re:match "\t[^\n]" $body)) {
    if (eq $shown $words) {
      each {|w| edit:complex-candidate $prefix$w &code-suffix=$suffix } $words
    } else {
      each {|i|
        edit:complex-candidate $prefix$words[$i] &code-suffix=$suffix &display=$prefix$shown[$i]
      } [(range (count $words))]
    }
    return
  }
  var notes = [(str:split "\n" (-visible (re:replace '(?m)^(.+)$' '($1)' (re:replace "(?m)^[^\t\n]*(?:\t|$)" '' $body))))]
  # Elvish shows a control character as ^X, two columns wide.
  var widths = [(each $wcswidth~ [(str:split "\n" (re:replace '[\x00-\x09\x0b-\x1f\x7f]' '^^' (str:join "\n" $shown)))])]
  var widest = (math:max 0 $@widths)
  var column = (math:min 60 $widest)
  # $pads[w]: the blanks after a word w columns wide.
  var pads = [(range (+ $column 1) | each {|w| str:join '' [(repeat (- (+ $column 2) $w) ' ')] }) (repeat (- $widest $column) '  ')]
  each {|i|
    edit:complex-candidate $prefix$words[$i] &code-suffix=$suffix &display=$prefix$shown[$i]$pads[$widths[$i]]$notes[$i]
  } [(range (count $words))]
}

fn complete {|@words|
  var prog = (re:replace '^e:' '' $words[0])
  var args = $words[1..]
  var current = $words[-1]
  set tilde-seed = ''

  -trace 'sent: __complete'(each {|w| put ' '(-quote $w) } $args | str:join '')
  var text = ''
  try {
    set text = ((external $prog) __complete $@args 2>/dev/null | slurp)
  } catch { }
  # No argument can hold a NUL: a line with one is left out.
  if (str:contains $text "\x00") {
    set text = (re:replace '(?m)^[^\n]*\x00[^\n]*(?:\n|$)' '' $text)
  }
  # The answer's last line is ":N"; what comes before it is the body.
  var last = (str:last-index "\n"$text "\n:")
  if (or (< $last 0) (not (re:match '^:[0-9]+\n?$' $text[$last..]))) {
    -trace 'got: no answer'
    $other $@words
    return
  }
  # The bits are those of the number's last six digits (10^6 is a multiple
  # of 64), read in base 10 (num reads "010" as octal): a number of any
  # length.
  var digits = (str:trim-right $text[(+ $last 1)..] "\n")
  var low = (str:trim-left $digits[(math:max 0 (- (count $digits) 6))..] 0)
  var directive = 0
  if (!=s $low '') {
    set directive = (num $low)
  }
  var body = (re:replace '(?m)^\n' '' $text[..$last])
  var words = [(str:split "\n" (re:replace "\t[^\n]*" '' $body))][..-1]
  if (> (count $words) 0) {
    -trace 'got: :'$digits' '(str:join ' ' $words)
  } else {
    -trace 'got: :'$digits
  }

  if (-bit $directive 1) {
    return
  }

  # The value of an --option=value word is completed on its own; after the
  # "=", no shell expands a "~", so the path inserted is the expanded one,
  # which elvish is told to match (below).
  var prefix = ''
  var value = $current
  if (re:match '^-[^=]*=' $current) {
    set prefix = (re:find '^-[^=]*=' $current)[text]
    set value = $current[(count $prefix)..]
    if (re:match '^~(/|$)' $value) {
      set value = $E:HOME$value[1..]
      set tilde-seed expanded-seed = $current $prefix$value
    }
  }
  # In the middle of a line the blank after the word is there already.
  var suffix = ' '
  if (or (-bit $directive 2) (re:match '^\s' $edit:current-command[$edit:-dot..])) {
    set suffix = ''
  }

  if (-bit $directive 8) {
    var extensions = (each {|x| put '|\.'(re:quote $x) } $words | str:join '')
    -files $prefix $value $suffix &keep='(?:/'$extensions')$'
  } elif (and (-bit $directive 16) (== (count $words) 0)) {
    -files $prefix $value $suffix &keep='/$'
  } elif (-bit $directive 16) {
    # Folders inside the one given, offered relative to it.
    var folder = (str:trim-right $words[0] /)/
    -files '' $folder$value $suffix &keep='/$' | each {|c|
      edit:complex-candidate $prefix$c[stem][(count $folder)..] &code-suffix=$c[code-suffix] &display=$c[display]
    }
  } elif (> (count $words) 0) {
    -offer $words $body $prefix $suffix
  } elif (not (-bit $directive 4)) {
    -files $prefix $value $suffix
  }
}

# Whether $name, the command word as elvish evaluated it, runs @PROG@: @PROG@
# itself, a path to a file named @PROG@ (./@PROG@, ~/bin/@PROG@), or either after
# "e:".
fn -is-@PROG@ {|name|
  re:match '^(?:e:)?(?:@PROG@|.*/@PROG@)$' $name
}

set edit:completion:arg-completer[@PROG@] = $complete~

# Elvish keeps the candidates that match the word typed: for a word whose
# "~" complete expanded, they match the word expanded. Every other word goes
# to the matcher that was set before (elvish's own: by prefix).
var match = $edit:match-prefix~
if (has-key $edit:completion:matcher argument) {
  set match = $edit:completion:matcher[argument]
}
set edit:completion:matcher[argument] = {|seed|
  var inner = $match
  if (and (eq $inner $edit:match-prefix~) (has-key $edit:completion:matcher '')) {
    set inner = $edit:completion:matcher['']
  }
  if (and (!=s $tilde-seed '') (==s $seed $tilde-seed)) {
    set seed = $expanded-seed
  }
  $inner $seed
}

# A command typed otherwise than as @PROG@ (e:@PROG@, ~/bin/@PROG@) is looked up
# under '': that entry answers for it too, and hands every other command to
# the one it replaces.
set edit:completion:arg-completer[''] = {|@words|
  if (-is-@PROG@ $words[0]) {
    complete $@words
  } else {
    $other $@words
  }
}
