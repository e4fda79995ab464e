#!/usr/bin/env bash
# nushell: an interactive nu, which reads the script from a vendor autoload
# folder of XDG_DATA_DIRS (where it is installed), gets keys typed into it;
# the screen it shows is compared with the one expected.
# Usage: nu_test.sh MNEM COMPLETIONS_DIR
set -u
source "$(dirname "$0")/interactive.sh" "$1"

mkdir -p "$tmp/config/nushell" "$tmp/data/nushell/vendor/autoload"
ln -s "$2/mnem.nu" "$tmp/data/nushell/vendor/autoload/mnem.nu"
touch "$tmp/config/nushell/env.nu"
# A plain prompt; F12 answers tty_sync. With USER_COMPLETER=1, the user has
# an external completer of their own, which lists the words it got.
cat >"$tmp/config/nushell/config.nu" <<'EOF'
$env.config.show_banner = false
$env.config.shell_integration.osc2 = false
$env.PROMPT_COMMAND = {|| '' }
$env.PROMPT_COMMAND_RIGHT = {|| '' }
$env.PROMPT_INDICATOR = '> '
$env.config.keybindings ++= [{
    name: tty_sync, modifier: none, keycode: f12, mode: [emacs vi_insert vi_normal],
    event: {send: executehostcommand, cmd: "print --no-newline $'\e]2;($env.TTY_SYNC_TITLE)\a' o> /dev/tty"}
}]
if ($env.USER_COMPLETER? == '1') {
    $env.config.completions.external.completer = {|spans|
        [{value: one, description: ($spans | to nuon)} {value: two, description: "the user's"}]
    }
}
EOF
tty_sync_keys=(F12)

# The key that answers tty_sync would close nu's menu: the shell is synced
# before the keys, and every SCREEN differs from the screen before them.
expect() {
    session_start nu --no-history
    tty_type "$1"
    tty_sync 30 || ((failures++))
    press "$2"
    local deadline=$((SECONDS + 30)) screen
    until screen=$(tty_screen) && [[ $screen == "$3" ]]; do
        if ((SECONDS >= deadline)); then
            printf 'FAIL: %s (%s)\n--- screen:\n%s\n--- wanted:\n%s\n---\n' "$1" "$2" "$screen" "$3"
            ((failures++))
            break
        fi
        sleep 0.05
    done
}

expect 'mnem --' Tab '| mnem --
--db     索引数据库路径
--help   help for mnem
--vault  知识库根目录'
expect 'mnem -' Tab '| mnem -
--db     索引数据库路径
--help   help for mnem
--vault  知识库根目录
-h       help for mnem'
expect 'mnem --db x --v'   'Tab X' '> mnem --db x --vault X'
expect 'mnem --vault '     Tab     '| mnem --vault
a:b1/               a:b2 x              alpha.txt           beta.md
sub dir/'
expect 'mnem -- su'        'Tab X' '> mnem -- `sub dir/`X'
expect 'mnem --help '      Tab     '| mnem --help
NO RECORDS FOUND'
expect 'mnem --vault=al'   'Tab X' '> mnem --vault=alpha.txt X'
expect 'mnem --vault=a:b'  Tab     '| mnem --vault=a:b
--vault=a:b1/       --vault=a:b2 x'
expect 'mnem --vault=su'   'Tab X' "> mnem '--vault=sub dir/'X"
expect 'mnem "sub d'       'Tab X' '> mnem `sub dir/`X'

# The mnem asked is the one typed.
path=$system_path
expect "$tmp/real/mnem --he" 'Tab X' "> $tmp/real/mnem --help X"

# Every directive bit, and candidates mnem does not send today; what the
# stub got shows how the words reach mnem.
path=$tmp/stub:$system_path
answer '--a\tx\n:1\n'                       'mnem --' Tab     '| mnem --
NO RECORDS FOUND'
answer '--zeta\tlast\n--alpha\tfirst\n:4\n'   'mnem --' Tab     '| mnem --
--alpha  first
--zeta   last'
answer '--zeta\tlast\n--alpha\tfirst\n:36\n'  'mnem --' Tab     '| mnem --
--zeta   last
--alpha  first'
answer '--alpha\tfirst\n:6\n'              'mnem --' 'Tab X' '> mnem --alphaX'
answer '--alpha\tfirst\n:4\n'              'mnem --' 'Tab X' '> mnem --alpha X'
answer '--a b\tx\n:4\n'                    'mnem --' 'Tab X' "> mnem '--a b' X"
answer ':4\n'                              'mnem x ' Tab     '| mnem x
NO RECORDS FOUND'
answer ':0\n'                              'mnem x al' 'Tab X' '> mnem x alpha.txtX'
answer 'txt\n:8\n'                         'mnem x ' Tab     "| mnem x
a:b1/               alpha.txt           sub dir/"
answer 'md\ntxt\n:8\n'                     'mnem x ' Tab     "| mnem x
a:b1/               alpha.txt           beta.md             sub dir/"
answer ':16\n'                             'mnem x ' Tab     "| mnem x
a:b1/               sub dir/"
answer 'sub dir\n:16\n'                    'mnem x ' 'Tab X' '> mnem x inner/X'
answer '/x:one\n:4\n'                      'mnem --vault=/x:' 'Tab X' '> mnem --vault=/x:one X'
answer ':4\n' "mnem 'a b' \"c\\td\" \`e f\` '' -" Tab "| mnem 'a b' \"c\\td\" \`e f\` '' -
NO RECORDS FOUND"
check 'arguments' "$(<"$tmp/args")" "[__complete][a b][c	d][e f][][-]"

# A failing or missing mnem: nothing offered, nothing said.
env=(STUB_STATUS=1 STUB_ANSWER='--a\n:4\n')
expect 'mnem --' Tab '| mnem --
NO RECORDS FOUND'
env=()
path=$system_path
expect 'mnem --' Tab '| mnem --
NO RECORDS FOUND'

# Other commands: the user's own external completer still answers them, and
# without one, nu's file names do.
path=$tmp/real:$system_path
env=(USER_COMPLETER=1)
expect 'cat ' Tab '| cat
one  [cat, ""]
two  the user'\''s'
expect 'mnem --' Tab '| mnem --
--db     索引数据库路径
--help   help for mnem
--vault  知识库根目录'
env=()
expect 'cat su' 'Tab X' '> cat `sub dir/`X'

# The trace: what was sent and what came back, beside mnem's own lines.
env=(BASH_COMP_DEBUG_FILE="$tmp/trace")
expect 'mnem "it'\''s" --db x --v' 'Tab X' '> mnem "it'\''s" --db x --vault X'
expect 'mnem --vault=nosuch' Tab '| mnem --vault=nosuch
NO RECORDS FOUND'
path=$system_path
expect 'mnem --' Tab '| mnem --
NO RECORDS FOUND'
env=()
check 'trace' "$(grep '^\[mnem\.' "$tmp/trace")" "[mnem.nu] sent: __complete 'it'\\''s' '--db' 'x' '--v'
[mnem.nu] got: :4 --vault
[mnem.nu] sent: __complete '--vault=nosuch'
[mnem.nu] got: :0
[mnem.nu] sent: __complete '--'
[mnem.nu] got: no answer"

finish
