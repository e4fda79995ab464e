# Shared by the tests that type into an interactive shell (elvish, nushell):
# lib.sh's fixtures and checks, tty.sh's terminal, and helpers for the cases.
# Sourced with the mnem binary as $1. Each test defines
#   expect LINE KEYS SCREEN
# which starts its shell (session_start), types LINE and then KEYS (press),
# and compares the screen with SCREEN.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$1"
source "$(dirname "${BASH_SOURCE[0]}")/tty.sh"
cd "$tmp/files" || exit 1
mkdir -p "$tmp/config" "$tmp/data" "$tmp/run"
chmod 700 "$tmp/run"

# What the next shell gets besides its own folders: PATH, and NAME=VALUE
# words.
path=$tmp/real:$system_path
env=()
sessions=0

# session_start COMMAND...: a new terminal running COMMAND in $tmp/files,
# its home, configuration and data in $tmp, waiting for the prompt's ">".
# Each has its own tmux server: one just killed may still remove its socket.
session_start() {
    tty_stop
    tty_socket=$tmp/tmux-$((++sessions)).sock
    tty_start HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/home/data" \
        XDG_DATA_DIRS="$tmp/data" XDG_STATE_HOME="$tmp/home/state" XDG_CACHE_HOME="$tmp/home/cache" \
        XDG_RUNTIME_DIR="$tmp/run" PATH="$path" "${env[@]}" -- "$@"
    tty_wait '>' 30 >/dev/null || ((failures++))
}

# press KEYS: presses each of the space-separated KEYS, a tmux key name
# (Tab) or else text typed. A character typed after a Tab shows what follows
# the completed word.
press() {
    local key
    for key in $1; do
        case $key in
            Tab) tty_keys Tab ;;
            *) tty_type "$key" ;;
        esac
    done
}

# answer ANSWER LINE KEYS SCREEN: expect, with the stub mnem answering
# ANSWER (printf %b escapes) and writing the arguments it got to $tmp/args.
answer() {
    env=(STUB_ANSWER="$1" STUB_ARGS="$tmp/args")
    expect "${@:2}"
    env=()
}
