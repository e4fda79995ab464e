#!/usr/bin/env bash
# The scripts the build writes for the example program `notes` (any program
# on the frame gets its own), in interactive bash, zsh and fish in tmux: a
# value's kind decides what TAB offers, a choice keeps its order, a repeated
# option is offered again, zsh puts an option's two forms on one line, and
# bash lists names as the command gets them, lined up by width.
# Usage: notes_tty_test.sh NOTES COMPLETIONS_DIR
set -u
here=$(dirname "$0")
source "$here/lib.sh" "$1"
source "$here/tty.sh"
completions=$(realpath "$2")
work=$tmp/work
mkdir -p "$work/docs" "$work/sub" "$HOME/notes" "$tmp/bin"
ln -s "$(realpath "$1")" "$tmp/bin/notes"
touch "$work/a.json" "$work/b.md" "$work/c.txt"
touch "$HOME/notes/it's.md" "$HOME/notes/my notes.md" "$HOME/notes/笔记.md" "$HOME/notes/plain.md"

printf '%s\n' "PS1='\$ '" "$tty_bash_rc" "source $completions/notes.bash" >"$tmp/bashrc"
printf '%s\n' 'setopt no_global_rcs' >"$HOME/.zshenv"
printf '%s\n' "PS1='\$ '" "fpath=($completions \$fpath)" \
    "autoload -Uz compinit && compinit -d $tmp/zcompdump" "$tty_zsh_rc" >"$HOME/.zshrc"
mkdir -p "$HOME/.config/fish" "$HOME/.local/share/fish/generated_completions"
printf '%s\n' "function fish_prompt; echo -n '\$ '; end" 'set -g fish_greeting' "$tty_fish_rc" \
    "source $completions/notes.fish" >"$HOME/.config/fish/config.fish"
cd "$work" || exit 1

# start_shell SHELL
start_shell() {
    local -a env=(HOME="$HOME" PATH="$tmp/bin:$system_path")
    case $1 in
        bash) tty_start "${env[@]}" -- "$(type -P bash)" --noprofile --rcfile "$tmp/bashrc" -i ;;
        zsh) tty_start "${env[@]}" ZDOTDIR="$HOME" -- "$(type -P zsh)" -i ;;
        fish) tty_start "${env[@]}" -- "$(type -P fish)" -i ;;
    esac
}

c=$tty_cursor
# Each case: what is typed, the keys, then the screen in bash (where the
# second TAB lists), zsh and fish, one after the other, "|" between them.
cases=(
    # A number: neither candidates nor file names.
    "notes list --limit |Tab Tab|\$ notes list --limit $c|\$ notes list --limit $c|\$ notes list --limit $c"
    # A folder: folders alone.
    "notes --dir |Tab Tab|\$ notes --dir
docs/ sub/
\$ notes --dir $c|\$ notes --dir $c
docs/  sub/|\$ notes --dir $c
docs/  (Directory)  sub/  (Directory)"
    # Files of the given extensions, and folders.
    "notes export --to |Tab Tab|\$ notes export --to
a.json  b.md    docs/   sub/
\$ notes export --to $c|\$ notes export --to $c
a.json  b.md    docs/   sub/|\$ notes export --to $c
a.json  b.md  docs/  sub/"
    # A command that takes no words, a word that names no command.
    "notes list |Tab Tab|\$ notes list $c|\$ notes list $c|\$ notes list $c"
    "notes lst |Tab Tab|\$ notes lst $c|\$ notes lst $c|\$ notes lst $c"
    # A repeated option, offered again.
    "notes add x --tag a --ta|Tab|\$ notes add x --tag a --tag $c|\$ notes add x --tag a --tag $c|\$ notes add x --tag a --tag $c"
    # A choice's values in their declared order.
    "notes list --sort |Tab Tab|\$ notes list --sort
title     created   modified
\$ notes list --sort $c|\$ notes list --sort $c
title     created   modified|\$ notes list --sort $c
title  created  modified"
)
shells=(bash zsh fish)
for row in "${cases[@]}"; do
    IFS='|' read -r -d '' typed keys want_bash want_zsh want_fish <<<"$row"
    want_fish=${want_fish%$'\n'}
    for shell in "${shells[@]}"; do
        want=want_$shell
        # zsh and fish list on the first TAB.
        [[ $shell == bash ]] && k=$keys || k=${keys% Tab}
        see "$shell" "$typed" "$k" "${!want}"
    done
done

# zsh: an option's long and short forms, which share a description, on one line.
see zsh 'notes list -' Tab "\$ notes list -$c
--dir          -- the folder of the notes
--format       -- write format
--help  -h     -- help for list
--json         -- write JSON
--limit  -n    -- at most count notes
--sort         -- sort by key
--verbose  -v  -- say more"

# bash lists names as the command will get them, not escaped, their
# descriptions lined up by width (笔记 takes four columns); what TAB inserts
# is escaped.
see bash 'notes show ' 'Tab Tab' "\$ notes show
it's      (a note)  my notes  (a note)  plain     (a note)  笔记      (a note)
\$ notes show $c"
see bash 'notes show my' Tab "\$ notes show my\\ notes $c"
see bash "notes show it" Tab "\$ notes show it\\'s $c"
# A lone folder: readline adds its "/", and no blank.
see bash 'notes --dir d' Tab "\$ notes --dir docs/$c"

finish
