# Drives an interactive shell the way a person does: a detached tmux session
# of a fixed size runs the shell, keys are typed into it, and the screen is
# read back. Sourced by bash test scripts; needs a scratch folder in $tmp.
#
#   tty_start NAME=VALUE... -- COMMAND...
#       Starts COMMAND (e.g. bash -i) in a new 100x30 terminal, replacing the
#       one before, in the current folder, with exactly the environment given (TERM, a UTF-8 LANG
#       and TTY_SYNC_TITLE are added unless given). Point HOME, PATH and the
#       rc files at the test's own.
#   tty_type TEXT        Types TEXT as it is (tabs and newlines included).
#   tty_keys KEY...      Presses keys by tmux's names: Tab, Enter, C-u, Escape...
#   tty_wait GLOB [SECONDS]
#       Waits until the screen matches the bash pattern GLOB; on timeout
#       (default 10 s, or $TTY_TIMEOUT) prints the screen and returns 1.
#   tty_sync [SECONDS]
#       Waits until the shell has handled every key typed so far and its
#       output is on the screen. The shell must bind C-x C-y ($tty_sync_keys)
#       to writing the terminal title "\e]2;$TTY_SYNC_TITLE\a" to its terminal
#       (the rc snippets tty_bash_rc, tty_zsh_rc, tty_fish_rc do that).
#   tty_expect WHAT WANT [SECONDS]
#       tty_sync, then waits until the screen is WANT exactly; otherwise
#       counts a failure (lib.sh's `failures`) and prints both screens.
#   tty_screen           Prints the screen, with $tty_cursor ("█") put before
#                        the cell under the cursor; trailing blanks of lines and
#                        empty lines at the end cut off.
#   tty_stop             Ends the session (also done when the script exits).
#
# lib.sh builds on this: tty_setup installs the build into a scratch prefix,
# and `see` runs one case (a new shell, keys, the screen expected).

# Each terminal has a tmux server of its own, on a socket of its own: a server
# being ended does not take the next one with it.
tty_count=0
tty_socket=$tmp/tmux.0
tty_sync_keys=(C-x C-y)
tty_sync_title=tty-synced
tty_width=100 tty_height=30
tty_cursor=█

# The shells' key bindings that answer tty_sync.
tty_bash_rc="bind -x '\"\\C-x\\C-y\": printf \"\\e]2;%s\\a\" \"\$TTY_SYNC_TITLE\" >/dev/tty'"
tty_zsh_rc='__tty_sync() { printf "\e]2;%s\a" "$TTY_SYNC_TITLE" >/dev/tty; }
zle -N __tty_sync
bindkey "^X^Y" __tty_sync'
tty_fish_rc='bind \cx\cy "printf \"\e]2;%s\a\" \$TTY_SYNC_TITLE >/dev/tty"
# fish would set the title too; and it would show suggestions from history.
function fish_title; end
set -g fish_autosuggestion_enabled 0'

# The server's settings, there before the shell starts: no status line (the
# shell has the whole terminal from its first line on), and a terminal kept
# on the screen when its shell has ended.
tty_conf=$tmp/tmux.conf
printf '%s\n' 'set -g status off' 'set -g remain-on-exit on' >"$tty_conf"

tty() {
    tmux -S "$tty_socket" -f "$tty_conf" "$@"
}

tty_start() {
    local -a env=()
    while (($#)) && [[ $1 != -- ]]; do
        env+=("$1")
        shift
    done
    shift
    local have=" ${env[*]%%=*} "
    [[ $have == *' TERM '* ]] || env+=(TERM=screen)
    [[ $have == *' LANG '* ]] || env+=(LANG=C.UTF-8)
    [[ $have == *' TTY_SYNC_TITLE '* ]] || env+=("TTY_SYNC_TITLE=$tty_sync_title")
    tty_stop
    tty_socket=$tmp/tmux.$((++tty_count))
    tty -u new-session -d -s tty -x "$tty_width" -y "$tty_height" -c "$PWD" \
        env -i "${env[@]}" "$@"
}

tty_stop() {
    tty kill-server 2>/dev/null
    return 0
}

tty_type() {
    tty send-keys -t tty -l -- "$1"
}

tty_keys() {
    tty send-keys -t tty -- "$@"
}

tty_screen() {
    local -a lines
    local x=0 y=0 i c cells=0 line
    mapfile -t lines < <(tty capture-pane -t tty -p 2>/dev/null)
    read -r x y < <(tty display-message -t tty -p '#{cursor_x} #{cursor_y}' 2>/dev/null)
    # The cursor: $tty_cursor put before the cell it is on, counting characters
    # of East Asian scripts as two cells.
    line=${lines[y]-}
    for ((i = 0; i < ${#line} && cells < x; i++)); do
        printf -v c '%d' "'${line:i:1}"
        if ((c >= 0x1100 && c <= 0x115F || c >= 0x2E80 && c <= 0xA4CF || c >= 0xAC00 && c <= 0xD7A3 ||
            c >= 0xF900 && c <= 0xFAFF || c >= 0xFE30 && c <= 0xFE4F || c >= 0xFF00 && c <= 0xFF60 ||
            c >= 0xFFE0 && c <= 0xFFE6 || c >= 0x20000 && c <= 0x3FFFD)); then
            ((cells += 2))
        else
            ((cells += 1))
        fi
    done
    while ((cells < x)); do
        line+=' '
        ((cells++, i++))
    done
    lines[y]=${line:0:i}$tty_cursor${line:i}
    printf '%s\n' "${lines[@]}" | sed -e 's/[[:space:]]*$//' | sed -e ':a' -e '/^\n*$/{$d;N;ba' -e '}'
}

# The seconds to wait for, as a deadline in $SECONDS.
__tty_deadline() {
    echo $((SECONDS + ${1:-${TTY_TIMEOUT:-10}} + 1))
}

tty_wait() {
    local deadline screen
    deadline=$(__tty_deadline "${2-}")
    while :; do
        screen=$(tty_screen)
        # shellcheck disable=SC2053
        [[ $screen == $1 ]] && return 0
        ((SECONDS < deadline)) && tty has-session 2>/dev/null || break
        sleep 0.05
    done
    printf 'screen, waiting for %s:\n%s\n' "$1" "$screen"
    return 1
}

tty_sync() {
    local deadline
    deadline=$(__tty_deadline "${1-}")
    tty select-pane -t tty -T tty-waiting 2>/dev/null
    tty send-keys -t tty -- "${tty_sync_keys[@]}" 2>/dev/null
    until [[ $(tty display-message -t tty -p '#{pane_title}' 2>/dev/null) == "$tty_sync_title" ]]; do
        if ((SECONDS >= deadline)) || ! tty has-session 2>/dev/null; then
            printf 'the shell did not answer C-x C-y; screen:\n%s\n' "$(tty_screen)"
            return 1
        fi
        sleep 0.05
    done
}

tty_expect() {
    local deadline screen
    tty_sync "${3-}" || {
        printf 'FAIL: %s\n' "$1"
        ((failures++))
        return 0
    }
    deadline=$(__tty_deadline "${3-}")
    while :; do
        screen=$(tty_screen)
        [[ $screen == "$2" ]] && return 0
        ((SECONDS < deadline)) && tty has-session 2>/dev/null || break
        sleep 0.05
    done
    printf 'FAIL: %s\n--- screen:\n%s\n--- wanted:\n%s\n---\n' "$1" "$screen" "$2"
    ((failures++))
    return 0
}

trap 'tty_stop; rm -rf "$tmp"' EXIT
