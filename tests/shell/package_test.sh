#!/usr/bin/env bash
# The Debian package: `cpack -G DEB` makes a .deb whose files sit where
# Debian's shells and man read them, and the shells do find them there;
# whatever the builder's umask, its modes are Debian's and lintian finds
# nothing to report; the man page renders without warnings or stretched
# lines. A plain `cmake --install` under another prefix puts zsh's file in
# site-functions instead, and no lintian override.
# Usage: package_test.sh BUILD_DIR MNEM
set -u
source "$(dirname "$0")/lib.sh" "$2"
build=$1

# make_package UMASK: the package cpack makes under UMASK, as debs.
make_package() {
    if ! (umask "$1" && cpack -G DEB -B "$tmp/package-$1" --config "$build/CPackConfig.cmake") \
        >"$tmp/cpack.log" 2>&1; then
        cat "$tmp/cpack.log"
        exit 1
    fi
    debs=("$tmp/package-$1"/*.deb)
}
make_package 022
check 'packages made' "${#debs[@]}" 1
check 'control fields' "$(dpkg-deb -f "${debs[0]}" Package Section Suggests)" \
    $'Package: mnem\nSection: utils\nSuggests: bash-completion'
root=$tmp/root
dpkg-deb -x "${debs[0]}" "$root"
# A static executable, as the release build makes, is what ships: it comes
# with its lintian override, and lintian must find nothing in its package at
# any level. Of a dynamic or sanitized build, only errors and warnings count.
if readelf -lW "$root/usr/bin/mnem" | grep -q ' INTERP '; then
    override='' lintian_levels=()
else
    override=$'\n./usr/share/lintian/overrides/mnem' lintian_levels=(--display-info --pedantic)
fi
# The manual pages the build wrote, mnem's and one for each of its commands.
pages=$(cd "$build/man" && printf '%s\n' *.1.gz)
check 'manual pages' "$(grep -cx 'mnem.1.gz' <<<"$pages")" 1
# with_pages MAN_FOLDER FILES: the files, and the pages in MAN_FOLDER, sorted.
with_pages() {
    printf '%s\n%s\n' "$2" "$(sed "s|^|$1/|" <<<"$pages")" | sort
}
check 'packaged files' "$(cd "$root" && find . -type f | sort)" "$(with_pages ./usr/share/man/man1 "\
./usr/bin/mnem
./usr/share/bash-completion/completions/mnem
./usr/share/doc/mnem/changelog.gz
./usr/share/doc/mnem/copyright
./usr/share/elvish/lib/mnem.elv
./usr/share/fish/vendor_completions.d/mnem.fish$override
./usr/share/nushell/vendor/autoload/mnem.nu
./usr/share/zsh/vendor-completions/_mnem")"
version=$(dpkg-deb -f "${debs[0]}" Version)
check 'changelog names the version' \
    "$(zcat "$root/usr/share/doc/mnem/changelog.gz" | dpkg-parsechangelog -l - -S Version 2>&1)" "$version"
check 'sections .comment and .note stripped' \
    "$(readelf -SW "$root/usr/bin/mnem" | grep -oE ' \.(comment|note) ')" ''

# Under the usual umask (022), a group's (002) and none (000), every folder
# in the package is 0755 and every file 0644 but the executable (0755), as
# are the .deb's own members, all root's; and lintian reports nothing, with
# the override (which must be used), but for one info tag that takes an
# 8-byte immediate in the machine code, " (defaul", and the byte after it (a
# space for g++, an instruction byte for clang) for a misspelling.
clean_env=(env -i PATH="$system_path" HOME="$tmp/home")
for mask in 022 002 000; do
    [[ $mask == 022 ]] || make_package "$mask"
    check "modes, umask $mask" "$(dpkg-deb -c "${debs[0]}" | awk '{
            want = $6 ~ /\/$/ ? "drwxr-xr-x" : $6 == "./usr/bin/mnem" ? "-rwxr-xr-x" : "-rw-r--r--"
            if ($1 != want || $2 != "root/root") print $1, $2, $6
        }'
        ar tv "${debs[0]}" | awk '$1 != "rw-r--r--" || $2 != "0/0"')" ''
    "${clean_env[@]}" lintian --no-cfg "${lintian_levels[@]}" "${debs[0]}" >"$tmp/lintian.out" 2>"$tmp/lintian.err"
    status=$?
    check "lintian status, umask $mask" "$status" 0
    ((status == 0)) || cat "$tmp/lintian.err"
    check "lintian, umask $mask" "$(grep -Ev 'spelling-error-in-binary defaul[^ ]? default ' "$tmp/lintian.out")" ''
done

# The man page: no warning on any output device (those without Chinese
# characters show their code points), the version in the footer, the value
# names of the options as the usage text has them, and, at the width of a
# terminal, no line stretched with runs of spaces (between the header and
# the footer, only the two after a sentence and the gap after a tag are
# wider than one).
page=$root/usr/share/man/man1/mnem.1.gz
for device in ps ascii latin1 utf8; do
    check "man page warnings, $device" "$(zcat "$page" | "${clean_env[@]}" groff -man -ww -z -T"$device" 2>&1)" ''
done
for locale in C.UTF-8 C; do
    rendered=$("${clean_env[@]}" MANWIDTH=80 LC_ALL="$locale" man -l "$page" 2>&1)
    check "man page footer, $locale" "$(tail -n 1 <<<"$rendered" | grep -oE '^mnem [^ ]+')" "mnem $version"
    check "man page lines stretched, $locale" "$(awk '{
        line = $0
        sub(/^ +/, "", line)
        start = length($0) - length(line)
        while (match(line, /  +/)) {
            end = start + RSTART + RLENGTH - 1
            if (!(end == 14 || (RLENGTH == 2 && substr(line, 1, RSTART - 1) ~ /[.!?]([)"\047]|”)?$/)))
                print
            start += RSTART + RLENGTH - 1
            line = substr(line, RSTART + RLENGTH)
        }
    }' <<<"$(sed '1d;$d' <<<"$rendered")")" ''
    check "man page width, $locale" "$((($(LC_ALL=C.UTF-8 wc -L <<<"$rendered") <= 80)))" 1
done
usage_values=$("${clean_env[@]}" "$root/usr/bin/mnem" --nosuch 2>&1 | grep -oE -- '--[a-z]+ [a-z]+ ')
check 'option values in the usage text' "$(wc -l <<<"$usage_values")" 2
while read -r option value; do
    check "man page value of $option" "$(grep -cxE " +$option $value" <<<"$rendered")" 1
done <<<"$usage_values"

# Each shell, pointed at the unpacked /usr/share, finds its script on its own.
export PATH=$root/usr/bin:$system_path XDG_DATA_DIRS=$root/usr/share
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home XDG_DATA_HOME=$tmp/home
check 'bash-completion loads it' "$(bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion
    _completion_loader mnem
    COMP_LINE="mnem --" COMP_POINT=7 COMP_WORDS=(mnem --) COMP_CWORD=1
    __mnem_complete mnem -- mnem 2>/dev/null
    printf "[%s]" "${COMPREPLY[@]}"' 2>&1)" '[--db][--help][--vault]'
check 'zsh registers it' "$(zsh -fc '
    fpath=($1 /usr/share/zsh/functions/Completion)
    autoload -Uz compinit && compinit -u -D
    print -r -- $_comps[mnem]' zsh "$root/usr/share/zsh/vendor-completions" 2>&1)" _mnem
check 'fish loads it' "$(fish -c 'complete -C "mnem --"' 2>&1)" \
    $'--db\t索引数据库路径\n--help\thelp for mnem\n--vault\t知识库根目录'

cmake --install "$build" --prefix "$tmp/local" >/dev/null
check 'installed under another prefix' "$(cd "$tmp/local" && find . -type f | sort)" "$(with_pages ./share/man/man1 "\
./bin/mnem
./share/bash-completion/completions/mnem
./share/doc/mnem/changelog.gz
./share/doc/mnem/copyright
./share/elvish/lib/mnem.elv
./share/fish/vendor_completions.d/mnem.fish
./share/nushell/vendor/autoload/mnem.nu
./share/zsh/site-functions/_mnem")"

finish
