#!/usr/bin/env bash
# zsh as a person uses it: the script that `cmake --install` puts in a
# scratch prefix (its zsh/site-functions named in fpath, as zsh names
# /usr/local's), found by compinit, keys typed into an interactive zsh in
# tmux (tty.sh) and the screen read back.
# Usage: zsh_tty_test.sh BUILD_DIR MNEM
set -u
here=$(dirname "$0")
source "$here/lib.sh" "$2"
tty_setup "$1"

mkdir -p "$work/a:b1"
touch "$work/alpha.txt" "$work/a:b2 x" "$work/-dash.md"
printf '%s\n' 'setopt no_global_rcs' >"$HOME/.zshenv"
cat >"$HOME/.zshrc" <<RC
PS1='\$ '
fpath=($prefix/share/zsh/site-functions \$fpath)
autoload -Uz compinit && compinit -d $tmp/zcompdump
$tty_zsh_rc
RC
cd "$work" || exit 1

# start_shell: a zsh reading the .zshrc above.
start_shell() {
    tty_start HOME="$HOME" ZDOTDIR="$HOME" PATH="$prefix/bin:$system_path" \
        ${trace:+BASH_COMP_DEBUG_FILE=$trace} -- zsh -i
}

see zsh 'mnem --' 'Tab' "\
\$ mnem --$tty_cursor
--db     -- 索引数据库路径
--help   -- help for mnem
--vault  -- 知识库根目录"
see zsh 'mnem --d' 'Tab' "\
\$ mnem --db $tty_cursor"
see zsh 'mnem --vault ' 'Tab' "\
\$ mnem --vault $tty_cursor
-dash.md   a:b1/      a:b2\\ x    alpha.txt"
see zsh 'mnem --vault=al' 'Tab' "\
\$ mnem --vault=alpha.txt $tty_cursor"
see zsh 'mnem --vault=a:b' 'Tab' "\
\$ mnem --vault=a:b$tty_cursor
a:b1/    a:b2\\ x"

see_trace zsh zsh

finish
