#!/usr/bin/env bash
# elvish: an interactive elvish, whose rc.elv has `use mnem` with the script
# in a lib folder of XDG_DATA_DIRS (where it is installed), gets keys typed
# into it; the screen it shows is compared with the one expected.
# Usage: elvish_test.sh MNEM COMPLETIONS_DIR
set -u
source "$(dirname "$0")/interactive.sh" "$1"

mkdir -p "$tmp/config/elvish" "$tmp/data/elvish/lib"
ln -s "$2/mnem.elv" "$tmp/data/elvish/lib/mnem.elv"
# A plain prompt, and F12 to answer tty_sync in both modes used here.
cat >"$tmp/config/elvish/rc.elv" <<'EOF'
use mnem
set edit:prompt = { put '> ' }
set edit:rprompt = { put '' }
var sync = { print "\e]2;"$E:TTY_SYNC_TITLE"\a" > /dev/tty }
set edit:insert:binding[F12] = $sync
set edit:completion:binding[F12] = $sync
EOF
tty_sync_keys=(F12)

expect() {
    session_start elvish
    tty_type "$1"
    press "$2"
    tty_expect "$1 ($2)" "$3" 30
}

expect 'mnem --' Tab '> mnem --db
 COMPLETING argument
--db     (索引数据库路径)  --help   (help for mnem)  --vault  (知识库根目录)'
# elvish sorts by word: "-" before "h".
expect 'mnem -' Tab '> mnem --db
 COMPLETING argument
--db     (索引数据库路径)  --vault  (知识库根目录)
--help   (help for mnem)   -h       (help for mnem)'
expect 'mnem --db x --v'   'Tab X' '> mnem --db x --vault X'
expect 'mnem --vault '     Tab    "> mnem --vault a:b1/
 COMPLETING argument
a:b1/  a:b2 x  alpha.txt  beta.md  sub dir/"
# A lone candidate that is not the word typed plus more is shown, not taken.
expect 'mnem -- su'        Tab    "> mnem -- 'sub dir/'
 COMPLETING argument
sub dir/"
expect 'mnem --help '      Tab    'error: no candidates
> mnem --help'
expect 'mnem --vault=al'   Tab    "> mnem '--vault=alpha.txt'
 COMPLETING argument
alpha.txt"
expect 'mnem --vault=a:b'  Tab    "> mnem '--vault=a:b1/'
 COMPLETING argument
a:b1/  a:b2 x"
expect 'mnem "sub d'       'Tab X' '> mnem "sub dir/"X'
# Other commands keep elvish's file names.
expect 'cat --vault=al'    Tab    'error: no candidates
> cat --vault=al'
expect 'cat al'            'Tab X' '> cat alpha.txt X'

# The mnem asked is the one typed.
path=$system_path
expect "$tmp/real/mnem --he" 'Tab X' "> $tmp/real/mnem --help X"

# Every directive bit, and candidates mnem does not send today; what the
# stub got shows how the words reach mnem.
path=$tmp/stub:$system_path
answer '--a\tx\n:1\n'                       'mnem --' Tab     'error: no candidates
> mnem --'
answer '--zeta\tlast\n--alpha\tfirst\n:4\n'   'mnem --' Tab     '> mnem --alpha
 COMPLETING argument
--alpha  (first)  --zeta   (last)'
# elvish sorts the candidates itself, whatever their order.
answer '--zeta\tlast\n--alpha\tfirst\n:36\n'  'mnem --' Tab     '> mnem --alpha
 COMPLETING argument
--alpha  (first)  --zeta   (last)'
answer '--alpha\tfirst\n:6\n'              'mnem --' 'Tab X' '> mnem --alphaX'
answer '--alpha\tfirst\n:4\n'              'mnem --' 'Tab X' '> mnem --alpha X'
answer '--a\n--b\n:4\n'                    'mnem --' Tab     '> mnem --a
 COMPLETING argument
--a  --b'
answer ':4\n'                              'mnem x ' Tab     'error: no candidates
> mnem x'
answer ':0\n'                              'mnem x al' 'Tab X' '> mnem x alpha.txt X'
answer 'txt\n:8\n'                         'mnem x ' Tab     "> mnem x a:b1/
 COMPLETING argument
a:b1/  alpha.txt  sub dir/"
answer 'md\ntxt\n:8\n'                     'mnem x ' Tab     "> mnem x a:b1/
 COMPLETING argument
a:b1/  alpha.txt  beta.md  sub dir/"
answer ':16\n'                             'mnem x ' Tab     "> mnem x a:b1/
 COMPLETING argument
a:b1/  sub dir/"
answer 'sub dir\n:16\n'                    'mnem x ' 'Tab X' '> mnem x inner/X'
answer '/x:one\n:4\n'                      'mnem --vault=/x:' Tab "> mnem '--vault=/x:one'
 COMPLETING argument
--vault=/x:one"
answer ':0\n' "mnem 'a b' \"c\\td\" 'it''s' '' -" Tab "error: no candidates
> mnem 'a b' \"c\\td\" 'it''s' '' -"
check 'arguments' "$(<"$tmp/args")" "[__complete][a b][c	d][it's][][-]"

# A failing or missing mnem: nothing offered, nothing said.
env=(STUB_STATUS=1 STUB_ANSWER='--a\n:4\n')
expect 'mnem --' Tab 'error: no candidates
> mnem --'
env=()
path=$system_path
expect 'mnem --' Tab 'error: no candidates
> mnem --'

# The trace: what was sent and what came back, beside mnem's own lines.
path=$tmp/real:$system_path
env=(BASH_COMP_DEBUG_FILE="$tmp/trace")
expect "mnem 'it''s' --db x --v" 'Tab X' "> mnem 'it''s' --db x --vault X"
expect 'mnem --vault=nosuch' Tab 'error: no candidates
> mnem --vault=nosuch'
path=$system_path
expect 'mnem --' Tab 'error: no candidates
> mnem --'
env=()
check 'trace' "$(grep '^\[mnem\.' "$tmp/trace")" "[mnem.elvish] sent: __complete 'it'\\''s' '--db' 'x' '--v'
[mnem.elvish] got: :4 --vault
[mnem.elvish] sent: __complete '--vault=nosuch'
[mnem.elvish] got: :0
[mnem.elvish] sent: __complete '--'
[mnem.elvish] got: no answer"

finish
