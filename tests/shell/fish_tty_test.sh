#!/usr/bin/env bash
# fish as a person uses it: the script that `cmake --install` puts in a
# scratch prefix, loaded in each way the README describes, keys typed into an
# interactive fish in tmux (tty.sh) and the screen read back. Every set-up
# also has completions that fish generated from mnem's man page, which must
# not win over the script's.
# Usage: fish_tty_test.sh BUILD_DIR MNEM COMPLETIONS_DIR
set -u
here=$(dirname "$0")
source "$here/lib.sh" "$2"
tty_setup "$1"

mkdir -p "$work/a:b1" "$HOME/notes" "$HOME/Nodes" "$HOME/Music" "$HOME/.config/fish"
touch "$work/alpha.txt" "$work/a:b2 x" "$work/-dash.md" "$work/-l"
# As fish_update_completions writes them from the man page; the folder being
# there also keeps fish from starting that update in the background.
mkdir -p "$HOME/.local/share/fish/generated_completions"
cat >"$HOME/.local/share/fish/generated_completions/mnem.fish" <<'FISH'
# mnem
complete -c mnem -l vault -d 'Root folder of the knowledge base. Default: $MNEM_VAULT, else'
complete -c mnem -l db -d 'Path of the index database. Default: $HOME/. cache/mnem-cli/mnem. db'
complete -c mnem -s h -l help -d 'Write the help text to standard output and exit. ENVIRONMENT'
FISH

# The config.fish of each set-up: with the scripts found through
# XDG_DATA_DIRS, or sourced from the prefix or from the checkout.
config() {
    cat <<FISH
function fish_prompt; echo -n '\$ '; end
set -g fish_greeting
$tty_fish_rc
FISH
    [[ -z $1 ]] || echo "source $1"
}
config '' >"$tmp/vendor.fish"
config "$prefix/share/fish/vendor_completions.d/mnem.fish" >"$tmp/installed.fish"
config "$3/mnem.fish" >"$tmp/checkout.fish"
cd "$work" || exit 1

# start_shell SETUP: a fish with the config.fish of SETUP.
start_shell() {
    local -a env=(HOME="$HOME" PATH="$prefix/bin:$system_path")
    cp "$tmp/$1.fish" "$HOME/.config/fish/config.fish"
    [[ $1 == vendor ]] && env+=(XDG_DATA_DIRS="$prefix/share")
    [[ -n $trace ]] && env+=(BASH_COMP_DEBUG_FILE="$trace")
    tty_start "${env[@]}" -- fish -i
}

# The script's options and descriptions, in every set-up.
for setup in vendor installed checkout; do
    see $setup 'mnem --' 'Tab' "\
\$ mnem --$tty_cursor
--db  (索引数据库路径)  --help  (help for mnem)  --vault  (知识库根目录)"
done
see installed 'mnem --d' 'Tab' "\
\$ mnem --db $tty_cursor"

# File names as fish offers them to any command, whatever they start with
# (fish sorts them without the "-", and shows "…" for what all share).
see installed 'mnem ' 'Tab' "\
\$ mnem $tty_cursor
a:b1/  a:b2 x  alpha.txt  -dash.md  -l"
see installed 'mnem --vault -' 'Tab' "\
\$ mnem --vault -$tty_cursor
-dash.md  -l"
see installed 'mnem --vault=' 'Tab' "\
\$ mnem --vault=$tty_cursor
--vault=a:b1/  --vault=a:b2 x  --vault=alpha.txt  --vault=-dash.md  --vault=-l"
see installed 'mnem --vault=-d' 'Tab' "\
\$ mnem --vault=-dash.md $tty_cursor"
see installed 'mnem --vault=al' 'Tab' "\
\$ mnem --vault=alpha.txt $tty_cursor"
see installed 'mnem --vault=a:b' 'Tab' "\
\$ mnem --vault=a:b$tty_cursor
…vault=a:b1/  …vault=a:b2 x"

# ~ and variables; another case only when nothing matches as typed.
see installed 'mnem --vault ~/no' 'Tab' "\
\$ mnem --vault ~/notes/$tty_cursor"
see installed 'mnem --vault=~/no' 'Tab' "\
\$ mnem --vault=~/notes/$tty_cursor"
see installed 'mnem --vault $HOME/no' 'Tab' "\
\$ mnem --vault \$HOME/notes/$tty_cursor"
see installed 'mnem --vault ~/mu' 'Tab' "\
\$ mnem --vault ~/Music/$tty_cursor"
see installed 'mnem --vault ~/NO' 'Tab' "\
\$ mnem --vault ~/NO$tty_cursor
~/Nodes/  ~/notes/"

see_trace installed fish

finish
