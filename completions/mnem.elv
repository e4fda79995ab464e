# elvish completion for mnem
#
# The candidates come from mnem itself: `mnem __complete WORD...`, the last
# word being the one under the cursor, prints one "word<TAB>description" line
# per candidate and then ":N", where N is a set of bits: 1 offer nothing, 2 no
# space after the word, 4 no file names, 8 the candidates are file extensions
# to keep, 16 only folders (in the folder given as candidate, if any), 32 keep
# the order.
#
# Loaded with `use mnem` (from a lib folder) or `eval (slurp < mnem.elv)`; it
# sets $edit:completion:arg-completer[mnem] (and [''], below). Elvish
# filters the candidates by the word typed and sorts them by word; it has no
# way to keep mnem's order.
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
# this module: it answers for every other command, and for mnem when mnem
# gives no answer.
var other = $edit:complete-filename~
if (has-key $edit:completion:arg-completer '') {
  set other = $edit:completion:arg-completer['']
}

# The last --option=~/... word complete expanded, and what it expanded to.
var tilde-seed = ''
var expanded-seed = ''

# A word as a POSIX shell reads it back, always on one line: 'it'\''s', or
# $'a\x0ab' when it holds a control character.
fn -quote {|word|
  if (re:match '[\x00-\x1f\x7f]' $word) {
    put "$'"(re:replace '[\x00-\x1f\x7f\\'']' {|c|
      if (re:match '[\\'']' $c) { put '\'$c } else { printf '\x%02x' (str:to-codepoints $c) }
    } $word)"'"
  } else {
    put "'"(str:replace "'" "'\\''" $word)"'"
  }
}

# Appends a line to $E:BASH_COMP_DEBUG_FILE, when it is set and not empty.
# Nothing may wait or complain: anything but a file (a FIFO) is opened for
# reading and writing first, which never waits, so that the open for writing
# finds a reader; that reader is closed before the write, which then fails at
# once when no other reader is there. A file is created 0644 less the umask.
fn -trace {|line|
  var name = $E:BASH_COMP_DEBUG_FILE
  if (==s $name '') {
    return
  }
  var reader = $nil
  try {
    if (path:is-regular &follow-symlink=$true $name) {
      echo '[mnem.elvish] '$line >> $name
    } else {
      { set reader = (file:open $name) } <> $name
      { file:close $reader; echo '[mnem.elvish] '$line } >> $name
    }
  } catch {
    if $reader {
      try { file:close $reader } catch { }
    }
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
# column after the longest word.
fn -offer {|words body prefix suffix|
  if (not (re:match "\t[^\n]" $body)) {
    each {|w| edit:complex-candidate $prefix$w &code-suffix=$suffix } $words
    return
  }
  var notes = [(str:split "\n" (re:replace '(?m)^(.+)$' '($1)' (re:replace "(?m)^[^\t\n]*(?:\t|$)" '' $body)))]
  # Elvish shows a control character as ^X, two columns wide.
  var widths = [(each $wcswidth~ [(str:split "\n" (re:replace '[\x00-\x09\x0b-\x1f\x7f]' '^^' (str:join "\n" $words)))])]
  var widest = (math:max 0 $@widths)
  # $pads[w]: the blanks after a word w columns wide.
  var pads = [(range (+ $widest 1) | each {|w| str:join '' [(repeat (- (+ $widest 2) $w) ' ')] })]
  each {|i|
    edit:complex-candidate $prefix$words[$i] &code-suffix=$suffix &display=$prefix$words[$i]$pads[$widths[$i]]$notes[$i]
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
  # The answer's last line is ":N"; what comes before it is the body.
  var last = (str:last-index "\n"$text "\n:")
  if (or (< $last 0) (not (re:match '^:[0-9]+\n?$' $text[$last..]))) {
    -trace 'got: no answer'
    $other $@words
    return
  }
  var directive = (num (str:trim-right $text[(+ $last 1)..] "\n"))
  var body = (re:replace '(?m)^\n' '' $text[..$last])
  var words = [(str:split "\n" (re:replace "\t[^\n]*" '' $body))][..-1]
  if (> (count $words) 0) {
    -trace 'got: :'$directive' '(str:join ' ' $words)
  } else {
    -trace 'got: :'$directive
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

# Whether $name, the command word as elvish evaluated it, runs mnem: mnem
# itself, a path to a file named mnem (./mnem, ~/bin/mnem), or either after
# "e:".
fn -is-mnem {|name|
  re:match '^(?:e:)?(?:mnem|.*/mnem)$' $name
}

set edit:completion:arg-completer[mnem] = $complete~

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

# A command typed otherwise than as mnem (e:mnem, ~/bin/mnem) is looked up
# under '': that entry answers for it too, and hands every other command to
# the one it replaces.
set edit:completion:arg-completer[''] = {|@words|
  if (-is-mnem $words[0]) {
    complete $@words
  } else {
    $other $@words
  }
}
