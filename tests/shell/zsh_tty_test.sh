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
source "$here/zsh_fish_cases.sh"

mkdir -p "$work/a:b1" "$HOME/notes"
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
    tty_start HOME="$HOME" ZDOTDIR="$HOME" PATH="${shell_path:-$prefix/bin:$system_path}" \
        ${trace:+BASH_COMP_DEBUG_FILE=$trace} "${shell_env[@]}" -- "$(command -v zsh)" -i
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
see_trace_unusable zsh
see_trace_made zsh zsh "mnem \$'a\\nb' --d" "__complete 'a'\$'\\n''b' '--d'"

# Candidates as users' data may hold them: inserted quoted for where they
# land, and listed with their control bytes shown, never sent to the
# terminal (which would take the escape sequences as commands).
# Inside quotes zsh would insert a byte that is no character as $'\377',
# which the quotes keep: such a word is left out there.
hostile_left_out_at() {
    [[ $1 == [\'\"] ]] && LC_ALL=C.UTF-8 grep -qaxv '.*' <<<"$2"
}
see_hostile_inserted zsh
unset -f hostile_left_out_at
see_hostile_listed zsh "\
--h01\"; touch pwned #     -- double quote ends the word
--h02'; touch pwned #     -- single quote ends the word
--h03\$(touch pwned)       -- command substitution
--h04\`touch pwned\`        -- backquotes
--h05 a b                 -- blanks
--h06\\\"\\'\\                -- backslashes and quotes
--h07{a,b}*?[x]~!\$HOME    -- braces, globs, tilde, history, variable
--h08;|&<>()              -- operators
--h09^[]2;pwned^G^[[31m   -- escape sequences in the word
--h10                     -- description ^[]2;pwned^G^[[41mred^[[0m with escapes
--h11^A^?                 -- other control bytes
--h12笔记 ü               -- non-ASCII
--h13=x=y                 -- equals signs
--h14                     -- blank at the end
--h15\\M-^[31m\\M-^E\\u202e  -- C1 \\M-^]\\M-^P and \\u202e in both
--h16\\M-^?\\M-~            -- invalid \\M-C bytes"

# Words with and without a description, some of them two columns a
# character: padded by width, and no "--" where there is no description.
shell_env=(STUB_ANSWER='--plain\n--über\tnon-ASCII\n--笔记\twide\n:4\n')
shell_path=$tmp/stub:$system_path
see zsh 'mnem --' Tab "\
\$ mnem --$tty_cursor
--plain
--über   -- non-ASCII
--笔记   -- wide"
shell_env=() shell_path=''

see_files_without_answer zsh
see_command_word zsh '~/bin/mnem' '$HOME/bin/mnem' '${HOME}/bin/mnem'
see zsh '=mnem --d' Tab "\$ =mnem --db $tty_cursor"

# After "=", where no shell expands it, a ~ is put in expanded.
see zsh 'mnem --vault=~/no' Tab "\$ mnem --vault=$HOME/notes/$tty_cursor"
# In the middle of a line, the blank already there is the one after the word.
see zsh 'mnem --d --help' 'Left Left Left Left Left Left Left Tab' "\$ mnem --db$tty_cursor --help"

# A trace on a full disk: mnem fails with no answer, and file names are
# offered, in silence.
trace=/dev/full
see zsh 'mnem --nosuch al' Tab "\$ mnem --nosuch alpha.txt $tty_cursor"
trace=''

# start_stub NAME=VALUE...: lib.sh's cases, the stand-in first on PATH.
start_stub() {
    shell_env=("$@") shell_path=$tmp/stub:$system_path
    start_shell zsh
    shell_env=() shell_path=''
}
see_hostile_answers "\$ mnem al?(pha.txt )$tty_cursor"
see_interrupted "\$ mnem al$tty_cursor"
see_long_words
see_trace_hostile zsh

finish
