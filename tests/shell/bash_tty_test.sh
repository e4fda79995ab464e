#!/usr/bin/env bash
# bash as a person uses it: the script that `cmake --install` puts in a
# scratch prefix, found there by bash-completion (XDG_DATA_DIRS names the
# prefix, as it names /usr/local by default), keys typed into an interactive
# bash in tmux (tty.sh) and the screen read back.
# Usage: bash_tty_test.sh BUILD_DIR MNEM
set -u
here=$(dirname "$0")
source "$here/lib.sh" "$2"
tty_setup "$1"

mkdir -p "$work/a:b1" "$HOME/notes" "$HOME/bin" "$tmp/bin"
ln -s "$prefix/bin/mnem" "$HOME/bin/mnem"
# A program m, which completion must never run.
ln -s "$tmp/stub/mnem" "$tmp/bin/m"
touch "$work/alpha.txt" "$work/a:b2 x" "$work/plum.txt" "$work/k:#h.md" "$work/k:a\\b.md"

# Another command's completion, which bash-completion loads on its first TAB.
mkdir -p "$tmp/share/bash-completion/completions"
echo 'complete -W "alpha beta" zork' >"$tmp/share/bash-completion/completions/zork"

# The start of every rc file; readline's settings are the test's own, with
# menu-complete on C-x m (insert-completions is M-* already).
printf '%s\n' '"\C-xm": menu-complete' >"$HOME/.inputrc"
cat >"$tmp/start.bashrc" <<RC
PS1='\$ '
$tty_bash_rc
RC
# A user's shell as Debian's ~/.bashrc sets it up: bash-completion, which
# loads the script on the first TAB after mnem.
cat "$tmp/start.bashrc" - >"$tmp/user.bashrc" <<'RC'
if ! shopt -oq posix; then
  if [ -f /usr/share/bash-completion/bash_completion ]; then
    . /usr/share/bash-completion/bash_completion
  fi
fi
RC
# With the README's line that loads the script at once, and aliases before
# and after it.
cat "$tmp/user.bashrc" - >"$tmp/aliases.bashrc" <<RC
alias m='mnem --vault ~/notes' r=mnem
alias e='echo --vault'
source $prefix/share/bash-completion/completions/mnem
alias n='m --db x' r=zork
RC
# Without bash-completion: the script sourced, an alias defined after it.
cat "$tmp/start.bashrc" - >"$tmp/plain.bashrc" <<RC
source $prefix/share/bash-completion/completions/mnem
alias m='mnem --vault ~/notes'
RC
# umask 002, under which the trace file must be made 0644 still.
cat "$tmp/user.bashrc" - >"$tmp/umask.bashrc" <<<'umask 002'
# With show-all-if-ambiguous, one TAB lists.
cp "$tmp/user.bashrc" "$tmp/ambiguous.bashrc"
echo 'bind "set show-all-if-ambiguous on"' >>"$tmp/ambiguous.bashrc"
# root's shell, where Debian enables no bash-completion, with the lines the
# README gives for it.
{
    cat "$tmp/start.bashrc"
    sed -n '/^# bash, where bash-completion is off/,/^```/p' "$here/../../README.md" | sed '1d;$d'
} >"$tmp/root.bashrc"
cd "$work" || exit 1

# start_shell RC: a bash reading the rc file RC as its ~/.bashrc (started by
# its path: PATH may find nothing).
bash=$(type -P bash)
start_shell() {
    tty_start HOME="$HOME" INPUTRC="$HOME/.inputrc" PATH="$prefix/bin:$system_path" \
        XDG_DATA_DIRS="$prefix/share:$tmp/share" ${trace:+BASH_COMP_DEBUG_FILE=$trace} \
        "${stub_env[@]}" -- "$bash" --noprofile --rcfile "$tmp/$1.bashrc" -i
}

# Options, listed with their descriptions; only words inserted.
see user 'mnem --' 'Tab Tab' "\
\$ mnem --
--db     (索引数据库路径)  --help   (help for mnem)   --vault  (知识库根目录)
\$ mnem --$tty_cursor"
see user 'mnem -' 'Tab Tab' "\
\$ mnem -
--db     (索引数据库路径)  --vault  (知识库根目录)
--help   (help for mnem)   -h       (help for mnem)
\$ mnem -$tty_cursor"
see user 'mnem --d' 'Tab' "\
\$ mnem --db $tty_cursor"
see user 'mnem --db x --' 'Tab' "\
\$ mnem --db x --$tty_cursor"
see user 'mnem --db x --' 'Tab Tab' "\
\$ mnem --db x --
--help   (help for mnem)  --vault  (知识库根目录)
\$ mnem --db x --$tty_cursor"
see user 'mnem --' 'C-x m' "\
\$ mnem --db $tty_cursor"
see user 'mnem --' 'C-x m C-x m' "\
\$ mnem --help $tty_cursor"
see user 'mnem --' 'M-*' "\
\$ mnem --db --help --vault $tty_cursor"
see ambiguous 'mnem --' 'Tab' "\
\$ mnem --
--db     (索引数据库路径)  --help   (help for mnem)   --vault  (知识库根目录)
\$ mnem --$tty_cursor"
see ambiguous 'mnem --h' 'Tab' "\
\$ mnem --help $tty_cursor"
see user 'mnem --help ' 'Tab Tab' "\
\$ mnem --help $tty_cursor"

# File names, listed as readline lists them and inserted quoted.
see user 'mnem --vault k:' 'Tab Tab' "\
\$ mnem --vault k:
#h.md   a\\b.md
\$ mnem --vault k:$tty_cursor"
see user 'mnem --vault k:a' 'Tab' "\
\$ mnem --vault k:a\\\\b.md $tty_cursor"
see user 'mnem --vault=a:b' 'Tab Tab' "\
\$ mnem --vault=a:b
b1/   b2 x
\$ mnem --vault=a:b$tty_cursor"
see user 'mnem --vault=a:b2' 'Tab' "\
\$ mnem --vault=a:b2\\ x $tty_cursor"
see user 'mnem --vault=al' 'Tab' "\
\$ mnem --vault=alpha.txt $tty_cursor"
see user 'mnem --vault ' 'Tab Tab' "\
\$ mnem --vault
a:b1/      a:b2 x     alpha.txt  k:#h.md    k:a\\b.md   plum.txt
\$ mnem --vault $tty_cursor"

# Redirections, whose targets are file names for any command.
see user 'mnem 2>/dev/nu' 'Tab' "\
\$ mnem 2>/dev/null $tty_cursor"
see user 'mnem --vault x >pl' 'Tab' "\
\$ mnem --vault x >plum.txt $tty_cursor"
see user "mnem --vault x >$work/pl" 'Tab' "\
\$ mnem --vault x >$work/plum.txt $tty_cursor"
see user 'mnem --vault x > pl' 'Tab' "\
\$ mnem --vault x > plum.txt $tty_cursor"
see user 'mnem >x --d' 'Tab' "\
\$ mnem >x --db $tty_cursor"

# Aliases of mnem complete as mnem with the words they carry, defined before
# or after the script; other aliases are left alone, also one that named mnem
# when the script was loaded (r).
see aliases 'm --' 'Tab Tab' "\
\$ m --
--db    (索引数据库路径)  --help  (help for mnem)
\$ m --$tty_cursor"
see aliases 'n --' 'Tab Tab' "\
\$ n --help $tty_cursor"
see aliases 'mnem --' 'Tab Tab' "\
\$ mnem --
--db     (索引数据库路径)  --help   (help for mnem)   --vault  (知识库根目录)
\$ mnem --$tty_cursor"
see aliases 'e --' 'Tab Tab' "\
\$ e --$tty_cursor"
see aliases 'zork al' 'Tab' "\
\$ zork alpha $tty_cursor"
see aliases 'r al' 'Tab' "\
\$ r alpha.txt $tty_cursor"

# Without bash-completion, other commands keep bash's own completion.
see plain 'm --' 'Tab Tab' "\
\$ m --
--db    (索引数据库路径)  --help  (help for mnem)
\$ m --$tty_cursor"
see plain 'cat al' 'Tab' "\
\$ cat alpha.txt $tty_cursor"
for rc in start plain; do
    see $rc 'cat $HOM' 'Tab' "\
\$ cat \$HOME/$tty_cursor"
done

# Once m is no longer an alias, the program m is completed as bash completes
# any command, and never run for it.
stub_env=("PATH=$tmp/bin:$prefix/bin:$system_path" "STUB_RUNS=$tmp/runs")
see plain $'m --\t\x15unalias m\nm al' 'Tab' "\
\$ unalias m
\$ m alpha.txt $tty_cursor"
check 'm run for completion' "$([[ -e $tmp/runs ]] && echo yes)" ''
stub_env=()

# The command as typed, and mnem's installed path.
for command in '$HOME/bin/mnem' '~/bin/mnem'; do
    see user "$command --d" 'Tab' "\
\$ $command --db $tty_cursor"
done

# No shell expands ~ after "=": the path is inserted expanded.
see user 'mnem --vault=~/no' 'Tab' "\
\$ mnem --vault=$HOME/notes/$tty_cursor"

# A missing or failing mnem, or one whose answer is not one: file names, as
# for any command.
for setting in "PATH=$tmp/none" STUB_STATUS=1 'STUB_ANSWER=no directive line\n'; do
    stub_env=("PATH=$tmp/stub:$system_path" "$setting")
    see user 'mnem al' 'Tab' "\
\$ mnem alpha.txt $tty_cursor"
done
stub_env=()

# Every candidate reaches mnem as it is, whatever quotes it lands in.
for typed in 'mnem ' 'mnem "' "mnem '" "mnem \$'"; do
    see_hostile user "$typed"
done
see_hostile user 'mnem --vault=' '--vault='
# Also a word that begins and ends with the quote it lands in: readline
# takes such a reply for one that replaces or closes the quote.
for entry in "mnem '|'x'" 'mnem "|"x!"' "mnem \$'|'x\\'"; do
    typed=${entry%%|*} word=${entry#*|}
    rm -f "$tmp/args"
    stub_env=("PATH=$tmp/stub:$system_path" "STUB_ARGS=$tmp/args" "STUB_ANSWER=${word//\\/\\\\}\n:4\n")
    start_shell user
    tty_wait "\$ $tty_cursor" 30 && tty_type "$typed" && tty_keys Tab && tty_sync && tty_keys Enter && tty_sync
    check "$typed Tab Enter: the arguments" "$(cat "$tmp/args" 2>/dev/null)" "[$word]"
done
stub_env=()

# root's shell, with the README's lines.
see root 'mnem --d' 'Tab' "\
\$ mnem --db $tty_cursor"

# The trace: what the script sent and got, around mnem's own lines.
see_trace user bash
trace=$tmp/trace
see user 'mnem --nosuch --v' 'Tab' "\
\$ mnem --nosuch --v$tty_cursor"
check 'trace around mnem'"'"'s own lines' "$(<"$trace")" "\
[mnem.bash] sent: __complete '--nosuch' '--v'
[Debug] [Error] Error while parsing flags from args [--nosuch]: unknown flag: --nosuch
[mnem.bash] got: :0"

# A newline in a word stays in its line.
rm -f "$trace"
see user "mnem --db \$'a\\nb' --v" 'Tab' "\
\$ mnem --db \$'a\\nb' --vault $tty_cursor"
check 'trace of a newline' "$(<"$trace")" "\
[mnem.bash] sent: __complete '--db' \$'a\\nb' '--v'
[mnem.bash] got: :4 --vault"

# A FIFO that no one reads, a file in a missing folder, a folder: the trace
# is left out, in silence. A new file is made 0644 less the umask.
mkfifo "$tmp/fifo"
for trace in "$tmp/fifo" "$tmp/missing/trace" "$tmp"; do
    see user 'mnem --d' 'Tab' "\
\$ mnem --db $tty_cursor"
done
trace=$tmp/new-trace
see umask 'mnem --d' 'Tab' "\
\$ mnem --db $tty_cursor"
check 'mode of a new trace' "$(stat -c %a "$trace")" 644
trace=''

# A trace on a full disk: mnem fails with no answer, and file names are
# offered, in silence.
trace=/dev/full
see user 'mnem --nosuch al' 'Tab' "\
\$ mnem --nosuch alpha.txt $tty_cursor"
trace=''

# start_stub NAME=VALUE...: lib.sh's cases, the stand-in first on PATH.
start_stub() {
    stub_env=("PATH=$tmp/stub:$system_path" "$@")
    start_shell user
    stub_env=()
}
see_hostile_answers "\$ mnem al?(pha.txt )$tty_cursor"
see_interrupted "\$ mnem al$tty_cursor"
see_long_words
see_trace_hostile bash

# Words and descriptions with control characters, C1 controls, invalid
# bytes or an override, which readline would show raw: shown as %q writes
# them, the override as its code; the others as they are, not escaped,
# lined up by width (笔记 takes four columns). (No NUL: bash's command
# substitution drops it before the script sees the answer.)
printf -v answer '%s\n' "${hostile_candidates[@]}" :4
stub_env=("PATH=$tmp/stub:$system_path" STUB_FILTER=1 "STUB_ANSWER=${answer//\\/\\\\}")
see user 'mnem --h1' 'Tab Tab' "\
\$ mnem --h1
\$'--h11\\001\\177'                   (other control bytes)
\$'--h15\\302\\23331m\\302\\205\\u202e'  (\$'C1 \\302\\235\\302\\220 and \\u202e in both')
\$'--h16\\377\\376'                   (\$'invalid \\303 bytes')
--h10                              (\$'description \\E]2;pwned\\a\\E[41mred\\E[0m with escapes')
--h12笔记 ü                        (non-ASCII)
--h13=x=y                          (equals signs)
--h14                              (blank at the end)
\$ mnem --h1$tty_cursor"
stub_env=()

finish
