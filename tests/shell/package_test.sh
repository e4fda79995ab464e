#!/usr/bin/env bash
# The Debian package: `cpack -G DEB` makes a .deb whose files sit where
# Debian's shells and man read them, and the shells do find them there. A
# plain `cmake --install` under another prefix puts zsh's file in
# site-functions instead.
# Usage: package_test.sh BUILD_DIR MNEM
set -u
source "$(dirname "$0")/lib.sh" "$2"
build=$1

if ! cpack -G DEB -B "$tmp/package" --config "$build/CPackConfig.cmake" >"$tmp/cpack.log" 2>&1; then
    cat "$tmp/cpack.log"
    exit 1
fi
debs=("$tmp"/package/*.deb)
check 'packages made' "${#debs[@]}" 1
check 'control fields' "$(dpkg-deb -f "${debs[0]}" Package Section Suggests)" \
    $'Package: mnem\nSection: utils\nSuggests: bash-completion'
root=$tmp/root
dpkg-deb -x "${debs[0]}" "$root"
check 'packaged files' "$(cd "$root" && find . -type f | sort)" "\
./usr/bin/mnem
./usr/share/bash-completion/completions/mnem
./usr/share/elvish/lib/mnem.elv
./usr/share/fish/vendor_completions.d/mnem.fish
./usr/share/man/man1/mnem.1.gz
./usr/share/nushell/vendor/autoload/mnem.nu
./usr/share/zsh/vendor-completions/_mnem"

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
check 'man page warnings' "$(zcat "$root/usr/share/man/man1/mnem.1.gz" | groff -ww -man -Tutf8 2>&1 >/dev/null)" ''

cmake --install "$build" --prefix "$tmp/local" >/dev/null
check 'installed under another prefix' "$(cd "$tmp/local" && find . -type f | sort)" "\
./bin/mnem
./share/bash-completion/completions/mnem
./share/elvish/lib/mnem.elv
./share/fish/vendor_completions.d/mnem.fish
./share/man/man1/mnem.1.gz
./share/nushell/vendor/autoload/mnem.nu
./share/zsh/site-functions/_mnem"

finish
