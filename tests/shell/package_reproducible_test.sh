#!/usr/bin/env bash
# The Debian package is reproducible: two builds of the same source, in two
# folders, at two times, under other umasks, time zones and locales, give
# the same file, byte for byte (diffoscope says what differs when they do
# not). Its times are the release's, the date of the changelog's latest
# entry, as is the man page's date, unless the caller sets SOURCE_DATE_EPOCH.
# Usage: package_reproducible_test.sh BUILD_DIR MNEM SOURCE_DIR CMAKE CPACK CACHE_OPTION...
set -u
source "$(dirname "$0")/lib.sh" "$2"
build=$1 source_dir=$3 cmake=$4 cpack=$5
shift 5

# under UMASK LOG COMMAND...: runs COMMAND with the umask UMASK, its output in
# $tmp/LOG.log; if it fails, shows the output and stops the test.
under() {
    local mask=$1 log=$tmp/$2.log
    shift 2
    if ! (umask "$mask" && exec "$@") >"$log" 2>&1; then
        cat "$log"
        echo "FAIL: $*"
        exit 1
    fi
}

# Each step sees only the variables given here: no SOURCE_DATE_EPOCH, no
# compiler flags. The time zones are POSIX TZ strings, UTC+14 and UTC-11,
# which need no time zone data; the locales are the two every machine has.
first_env=(env -i PATH="$system_path" HOME="$tmp/home" TZ=XST-14 LANG=C.UTF-8 LC_ALL=C.UTF-8)
second_env=(env -i PATH="$system_path" HOME="$tmp/home" TZ=YST+11 LANG=C LC_ALL=C)

# The first package from the tested build; the second, made later, from a
# build of the same source in another folder, configured alike but without
# the tests, which the package does not hold.
under 000 cpack-first "${first_env[@]}" "$cpack" -G DEB -B "$tmp/first" --config "$build/CPackConfig.cmake"
under 002 configure "${second_env[@]}" "$cmake" -S "$source_dir" -B "$tmp/build" "$@" -DMNEM_TESTS=OFF
under 002 build "${second_env[@]}" "$cmake" --build "$tmp/build" -j2
under 002 cpack-second "${second_env[@]}" "$cpack" -G DEB -B "$tmp/second" --config "$tmp/build/CPackConfig.cmake"
# A caller's SOURCE_DATE_EPOCH: 2009-02-13 23:31:30 UTC.
under 022 cpack-epoch env -i PATH="$system_path" HOME="$tmp/home" SOURCE_DATE_EPOCH=1234567890 \
    "$cpack" -G DEB -B "$tmp/epoch" --config "$build/CPackConfig.cmake"

export PATH=$system_path TZ=UTC0 LC_ALL=C.UTF-8
first=("$tmp"/first/*.deb) second=("$tmp"/second/*.deb) epoch=("$tmp"/epoch/*.deb)
sha256sum "${first[0]}" "${second[0]}"
if cmp -s "${first[0]}" "${second[0]}"; then
    same=yes
else
    same=no
    if command -v diffoscope >/dev/null; then
        diffoscope --no-progress --text - "${first[0]}" "${second[0]}" 2>&1 | head -n 300
    else
        echo "diffoscope is not installed (scripts/setup.sh test installs it); the first bytes that differ:"
        cmp -l "${first[0]}" "${second[0]}" | head -n 20
    fi
fi
check 'two builds, the same package' "$same" yes

# times DEB: each distinct time of the package's files and folders, of its
# control files, and of the .deb's own members.
times() {
    echo "files: $(dpkg-deb --fsys-tarfile "$1" | tar -tv --full-time | awk '{ print $4, $5 }' | sort -u)"
    echo "control: $(dpkg-deb --ctrl-tarfile "$1" | tar -tv --full-time | awk '{ print $4, $5 }' | sort -u)"
    echo "members: $(ar tv "$1" | awk '{ print $4, $5, $6, $7 }' | sort -u)"
}
# want_times SECONDS: what times prints when every time is SECONDS.
want_times() {
    local full
    full=$(date -d "@$1" '+%F %T')
    printf 'files: %s\ncontrol: %s\nmembers: %s' "$full" "$full" "$(date -d "@$1" '+%b %e %H:%M %Y')"
}
release=$(date -d "$(dpkg-parsechangelog -l "$source_dir/packaging/changelog" -S Date)" +%s)
check 'times, the release' "$(times "${first[0]}")" "$(want_times "$release")"
check "the man page's date" "$(dpkg-deb --fsys-tarfile "${first[0]}" |
    tar -xO ./usr/share/man/man1/mnem.1.gz | zcat | awk 'NR == 1 { print $4 }')" "$(date -d "@$release" +%F)"
check "times, the caller's" "$(times "${epoch[0]}")" "$(want_times 1234567890)"

finish
