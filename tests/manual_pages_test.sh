#!/usr/bin/env bash
# A program's manual pages, as the build writes them: exactly the pages
# named, each rendered on every output device groff has (those without a
# character show its code point) with no warning, and, where man is
# installed, within 80 columns. Skipped (77) without groff.
# Usage: manual_pages_test.sh FOLDER PAGE...
set -u
export PATH=/usr/local/bin:/usr/bin:/bin LC_ALL=C.UTF-8
if ! command -v groff >/dev/null; then
    echo 'groff is not installed (scripts/setup.sh test installs it)'
    exit 77
fi
folder=$1
shift
failures=0
fail() {
    printf 'FAIL: %s\n' "$*"
    ((failures++))
}

want=$(printf '%s.1\n' "$@" | sort)
got=$(cd "$folder" && find . -name '*.1' -printf '%f\n' | sort)
[[ $got == "$want" ]] || fail "pages: got [$got], want [$want]"
for page in "$@"; do
    file=$folder/$page.1
    [[ -f $file ]] || continue
    for device in ps ascii latin1 utf8; do
        warnings=$(groff -man -ww -z -T"$device" "$file" 2>&1)
        [[ -z $warnings ]] || fail "$page.1 on $device: $warnings"
    done
    if command -v man >/dev/null; then
        width=$(MANWIDTH=80 HOME=/nonexistent man -l "$file" 2>&1 | wc -L)
        ((width <= 80)) || fail "$page.1 is $width columns wide"
    fi
done
((failures == 0)) && echo "$# pages, all clean"
exit $((failures > 0))
