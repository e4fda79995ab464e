# Shared by the shell tests run from bash: a scratch folder with the fixtures,
# and the checks. Sourced with the mnem binary as $1.

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# real/mnem is the built binary, stub/mnem the stand-in; neither folder holds
# anything else, so either can be all of PATH besides the system's.
mkdir -p "$tmp/real" "$tmp/stub" "$tmp/home" "$tmp/files/sub dir/inner" "$tmp/files/a:b1"
ln -s "$(realpath "$1")" "$tmp/real/mnem"
ln -s "$(realpath "$(dirname "${BASH_SOURCE[0]}")/stub-mnem")" "$tmp/stub/mnem"
touch "$tmp/files/alpha.txt" "$tmp/files/beta.md" "$tmp/files/a:b2 x"
# The system's commands, which may include an installed mnem: a PATH that
# must find no mnem is $tmp/none, where nothing is.
system_path=/usr/local/bin:/usr/bin:/bin
mkdir -p "$tmp/none"
export HOME=$tmp/home

# install_scratch BUILD_DIR: installs the build into $tmp/prefix as a user
# installs it (`cmake --install`), binary, scripts and man page.
install_scratch() {
    prefix=$tmp/prefix
    if ! cmake --install "$1" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
        cat "$tmp/install.log"
        exit 1
    fi
}

failures=0

# check WHAT GOT WANT
check() {
    if [[ $2 != "$3" ]]; then
        printf 'FAIL: %s\n  got:  %s\n  want: %s\n' "$1" "$2" "$3"
        ((failures++))
    fi
    return 0
}

finish() {
    if ((failures)); then
        echo "$failures failed"
        exit 1
    fi
    echo "all passed"
}
