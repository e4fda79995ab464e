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
source "$here/zsh_fish_cases.sh"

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
# XDG_DATA_DIRS, or sourced from the prefix or from the checkout (also while
# the installed copy is found through XDG_DATA_DIRS: "both").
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
cp "$tmp/checkout.fish" "$tmp/both.fish"
# "suggesting": installed, and fish suggesting as one types (from a history
# of its own, empty).
config "$prefix/share/fish/vendor_completions.d/mnem.fish" >"$tmp/suggesting.fish"
printf '%s\n' 'set -g fish_autosuggestion_enabled 1' 'set -g fish_history suggesting' >>"$tmp/suggesting.fish"
cd "$work" || exit 1

# start_shell SETUP: a fish with the config.fish of SETUP.
start_shell() {
    local -a env=(HOME="$HOME" PATH="${shell_path:-$prefix/bin:$system_path}")
    cp "$tmp/$1.fish" "$HOME/.config/fish/config.fish"
    [[ $1 == vendor || $1 == both ]] && env+=(XDG_DATA_DIRS="$prefix/share")
    [[ -n $trace ]] && env+=(BASH_COMP_DEBUG_FILE="$trace")
    tty_start "${env[@]}" "${shell_env[@]}" -- "$(command -v fish)" -i
}

# The script's options and descriptions, in every set-up.
for setup in vendor installed checkout both; do
    see $setup 'mnem --' 'Tab' "\
\$ mnem --$tty_cursor
--db  (索引数据库路径)  --help  (help for mnem)  --vault  (知识库根目录)"
done
see installed 'mnem --d' 'Tab' "\
\$ mnem --db $tty_cursor"

# File names as fish offers them to any command, whatever they start with
# (fish sorts them without the "-", and shows "…" for what all share).
see installed 'mnem --db ' 'Tab' "\
\$ mnem --db $tty_cursor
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
see_trace_unusable installed
see_trace_made installed fish 'mnem a\nb --d' "__complete 'a'\$'\\n''b' '--d'"

# Loading the script runs nothing: mnem is asked on the first TAB.
shell_env=(STUB_RUNS="$tmp/runs") shell_path=$tmp/stub:$system_path
for setup in vendor installed checkout both; do
    see $setup '' '' "\$ $tty_cursor"
    [[ -e $tmp/runs ]] && check "$setup: runs of mnem at the start" "$(wc -l <"$tmp/runs")" 0
    rm -f "$tmp/runs"
done
shell_env=() shell_path=''

# Candidates as users' data may hold them: inserted quoted for where they
# land, and listed with their control bytes shown (fish would hide a
# description that holds one). Inside an open quote fish would insert a
# control character raw (all but \b and \r, for which it closes the
# quote): a word with one is left out there; and everywhere a word that fish
# would show with a C1 control or a bidirectional override as it is.
hostile_left_out_at() {
    local raw=$'[\x01-\x07\x0b\x0c\x0e-\x1f\x7f]'
    [[ $1 == [\'\"] && $2 =~ $raw ]] ||
        printf %s "$2" | LC_ALL=C.UTF-8 grep -qP '[\x{80}-\x{9f}\x{202a}-\x{202e}\x{2066}-\x{2069}]'
}
see_hostile_inserted installed
unset -f hostile_left_out_at
see_hostile_listed installed "\
--h01\"; touch pwned #                (double quote ends the word)
--h02'; touch pwned #                (single quote ends the word)
--h03\$(touch pwned)                        (command substitution)
--h04\`touch pwned\`                                   (backquotes)
--h05 a b                                                (blanks)
--h06\\\"\\'\\                               (backslashes and quotes)
--h07{a,b}*?[x]~!\$HOME  (braces, globs, tilde, history, variable)
--h08;|&<>()                                          (operators)
--h09␛]2;pwned␇␛[31m               (escape sequences in the word)
--h10       (description ^[]2;pwned^G^[[41mred^[[0m with escapes)
--h11␁␡                                     (other control bytes)
--h12笔记 ü                                           (non-ASCII)
--h13=x=y                                          (equals signs)
--h14                                          (blank at the end)
--h16\\Xff\\Xfe                                (invalid \\xc3 bytes)"
shell_env=() shell_path=''

see_files_without_answer installed

# start_stub NAME=VALUE...: lib.sh's cases, in the installed set-up.
start_stub() {
    shell_env=("$@") shell_path=$tmp/stub:$system_path
    start_shell installed
    shell_env=() shell_path=''
}

# fish would insert a "~" at the start of a bare word as it is, and expand
# it: such a word is offered only where the "~" is quoted.
shell_path=$tmp/stub:$system_path
shell_env=('STUB_ANSWER=~root\tthe word ~root\n~\tthe word ~\n:4\n' STUB_FILTER=1 "STUB_ARGS=$tmp/args")
see installed 'mnem ' Tab "\$ mnem $tty_cursor"
see installed 'mnem --vault ' Tab "\$ mnem --vault $tty_cursor"
see installed "mnem '~r" Tab "\$ mnem '~root' $tty_cursor"
see installed 'mnem \~r' Tab "\$ mnem \~root $tty_cursor"
tty_keys Enter
tty_sync
check 'a word starting with ~, escaped' "$(<"$tmp/args")" '[~root]'

# Faults that print nothing and fall back as for no answer: a mnem that
# crashes (fish would report its job), mnem failing to write its own line to
# a trace on /dev/full (fish would report its own failing writes there).
# A directive of any length is read by its low bits.
shell_env=(STUB_SIGNAL=SEGV 'STUB_ANSWER=alpha-x\n:4\n')
see installed 'mnem al' Tab "\$ mnem alpha.txt $tty_cursor"
for digits in 300 100000; do
    printf 'alpha-x\n:%s000004\n' "$(printf '%0*d' "$digits" 0 | tr 0 9)" >"$tmp/answer"
    shell_env=("STUB_ANSWER_FILE=$tmp/answer")
    see installed 'mnem al' Tab "\$ mnem alpha-x $tty_cursor"
done
shell_env=() shell_path=''
trace=/dev/full
see installed 'mnem --nosuch al' Tab "\$ mnem --nosuch alpha.txt $tty_cursor"

# The trace: not written through a symbolic link (fish cannot tell whose it
# is), and with every control byte of what it writes escaped, also C1 and
# bytes that are not UTF-8 (a typed "\e" is the escape character).
see_trace_links installed
trace=$tmp/trace.hostile
shell_env=(STUB_FILTER=1 "STUB_ANSWER=$(hostile_answer)") shell_path=$tmp/stub:$system_path
see installed 'mnem a\e --h1' Tab "\$ mnem a\\e --h1$tty_cursor
--h10  (description ^[]2;pwned^G^[[41mred^[[0m with escapes)  --h13=x=y            (equals signs)
--h11␁␡                                (other control bytes)  --h14            (blank at the end)
--h12笔记 ü                                      (non-ASCII)  --h16\\Xff\\Xfe  (invalid \\xc3 bytes)"
shell_env=() shell_path=''
check 'the trace, with control bytes in the words' "$(<"$trace")" "\
[mnem.fish] sent: __complete 'a'\$'\\x1b''' '--h1'
[mnem.fish] got: :4 --h10 --h11\$'\\x01'\$'\\x7f' --h12笔记 ü --h13=x=y --h14  --h15\$'\\u009b'31m\$'\\u0085'"$'\u202e'" --h16\$'\\xff'\$'\\xfe'"
trace=''

# C-c while mnem hangs ends the completion, and leaves the line as typed;
# long words complete in time.
see_interrupted "\$ mnem al$tty_cursor"
# The next TAB asks mnem again.
tty_keys Tab
for ((i = 0; i < 100; i++)); do [[ $(wc -l <"$tmp/runs") == 2 ]] && break; sleep 0.1; done
tty_keys C-c
check 'TAB after C-c: runs of mnem' "$(wc -l <"$tmp/runs")" 2
tty_expect 'mnem al Tab C-c Tab C-c' "\$ mnem al$tty_cursor"
see_long_words
see_command_word installed '~/bin/mnem' '$HOME/bin/mnem'

# Suggestions as one types: fish cannot ask mnem for them, and offers no
# file name where mnem may want an option.
see suggesting 'mnem -' '' "\$ mnem -$tty_cursor"

finish
