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

use path
use re
use str

# A word as a POSIX shell would quote it: 'it'\''s'.
fn -quote {|word|
  put "'"(str:replace "'" "'\\''" $word)"'"
}

# Appends a line to $E:BASH_COMP_DEBUG_FILE, when it is set and not empty.
fn -trace {|line|
  if (and (has-env BASH_COMP_DEBUG_FILE) (!=s $E:BASH_COMP_DEBUG_FILE '')) {
    try {
      echo '[mnem.elvish] '$line >> $E:BASH_COMP_DEBUG_FILE
    } catch { }
  }
}

# Whether the bit $bit is set in $directive.
fn -bit {|directive bit|
  >= (% $directive (* 2 $bit)) $bit
}

# Elvish's file name candidates for $value, each with $prefix before its word
# (its display stays the file name); only folders when $folders-only.
fn -files {|prefix value &folders-only=$false &extensions=[]|
  edit:complete-filename $value | each {|c|
    var folder = (str:has-suffix $c[stem] /)
    var keep = (or $folder (and (not $folders-only) (== (count $extensions) 0)))
    for extension $extensions {
      if (str:has-suffix $c[stem] .$extension) {
        set keep = $true
      }
    }
    if $keep {
      edit:complex-candidate $prefix$c[stem] &code-suffix=$c[code-suffix] &display=$c[display]
    }
  }
}

fn complete {|@words|
  var prog = $words[0]
  var args = $words[1..]
  var current = $words[-1]

  -trace 'sent: __complete'(each {|w| put ' '(-quote $w) } $args | str:join '')
  var directive = 1
  var got = 'no answer'
  var candidates = []
  try {
    var lines = [((external $prog) __complete $@args 2>/dev/null | from-lines)]
    if (and (> (count $lines) 0) (re:match '^:[0-9]+$' $lines[-1])) {
      set directive = (num $lines[-1][1..])
      set got = $lines[-1]
      set candidates = [(each {|line| if (!=s $line '') { put $line } } $lines[..-1])]
    }
  } catch { }
  var words-only = [(each {|line| put (str:split "\t" $line | take 1) } $candidates)]
  -trace 'got: '$got(each {|w| put ' '$w } $words-only | str:join '')

  if (-bit $directive 1) {
    return
  }

  # The value of an --option=value word is completed on its own.
  var prefix = ''
  var value = $current
  if (re:match '^-[^=]*=' $current) {
    set prefix = (re:find '^-[^=]*=' $current)[text]
    set value = $current[(count $prefix)..]
  }

  if (-bit $directive 8) {
    -files $prefix $value &extensions=$words-only
  } elif (-bit $directive 16) {
    if (== (count $words-only) 0) {
      -files $prefix $value &folders-only=$true
    } else {
      # Folders inside the one given, offered relative to it.
      var folder = (str:trim-right $words-only[0] /)/
      -files '' $folder$value &folders-only=$true | each {|c|
        edit:complex-candidate $prefix$c[stem][(count $folder)..] &code-suffix=$c[code-suffix] &display=$c[display]
      }
    }
  } elif (> (count $candidates) 0) {
    var suffix = ' '
    if (-bit $directive 2) {
      set suffix = ''
    }
    # Descriptions line up in a column after the longest word.
    var width = 0
    for word $words-only {
      var w = (wcswidth $prefix$word)
      if (> $w $width) {
        set width = $w
      }
    }
    for line $candidates {
      var parts = [(str:split &max=2 "\t" $line)]
      var word = $prefix$parts[0]
      var display = $word
      if (and (> (count $parts) 1) (!=s $parts[1] '')) {
        set display = $word(repeat (- (+ $width 2) (wcswidth $word)) ' ' | str:join '')'('$parts[1]')'
      }
      edit:complex-candidate $word &code-suffix=$suffix &display=$display
    }
  } elif (not (-bit $directive 4)) {
    -files $prefix $value
  }
}

set edit:completion:arg-completer[mnem] = $complete~

# A command typed as a path (./mnem, ~/bin/mnem) is looked up by the whole
# path, and then under '': that entry answers for it too, and hands every
# other command to the one it replaces, else to elvish's file names.
var other = $edit:complete-filename~
if (has-key $edit:completion:arg-completer '') {
  set other = $edit:completion:arg-completer['']
}
set edit:completion:arg-completer[''] = {|@words|
  if (and (str:contains $words[0] /) (==s (path:base $words[0]) mnem)) {
    complete $@words
  } else {
    $other $@words
  }
}
