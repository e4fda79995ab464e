#!/usr/bin/env bash
# scripts/setup.sh, sourced into an interactive bash as a developer would,
# against stand-ins for dpkg-query and apt-get: what it prints, what it asks
# apt for, its status, and that the shell's options come out unchanged.
# Usage: setup_test.sh MNEM
set -u
source "$(dirname "$0")/lib.sh" "$1"
setup=$(realpath "$(dirname "$0")/../../scripts/setup.sh")

# dpkg-query knows the packages in $INSTALLED as installed; apt-get adds its
# arguments to $APT_CALLS, is as chatty as the real one, and fails the
# subcommand named by $APT_FAILS.
mkdir -p "$tmp/bin"
cat >"$tmp/bin/dpkg-query" <<'STUB'
#!/bin/sh
for package; do :; done
case " $INSTALLED " in
  *" $package "*) printf 'install ok installed' ;;
  *) echo "dpkg-query: no packages found matching $package" >&2; exit 1 ;;
esac
STUB
cat >"$tmp/bin/apt-get" <<'STUB'
#!/bin/sh
echo "$*" >>"$APT_CALLS"
for word; do :; done
echo 'Reading package lists... Done'
if [ "$APT_FAILS" = "$1" ] || [ "$APT_FAILS" = "$3" ]; then
  echo "E: Unable to locate package $word" >&2
  exit 100
fi
echo "Setting up $word ..."
STUB
printf '#!/bin/sh\necho 0\n' >"$tmp/bin/id"
# nushell, which the test group installs from npm, is there already (unless
# NU_VERSION says otherwise); npm makes what it installs as the real one
# does, with the modes of the package (0777 folders, a 0666 file) less the
# umask, and adds its arguments to $APT_CALLS.
printf '#!/bin/sh\necho "${NU_VERSION-0.115.1}"\n' >"$tmp/bin/nu"
cat >"$tmp/bin/npm" <<'STUB'
#!/bin/sh
echo "npm $*" >>"$APT_CALLS"
mkdir -p "$NPM_PREFIX/lib/node_modules/nushell/lib"
echo 'require("../bin/nu")' >"$NPM_PREFIX/lib/node_modules/nushell/lib/index.js"
STUB
chmod +x "$tmp/bin"/*

# run INSTALLED APT_FAILS SHELL_SETUP GROUP...: sources setup.sh with the
# groups in an interactive bash whose options SHELL_SETUP sets first;
# prints its output, then "status N", then the options it changed. (bash
# without a terminal says it has no job control: those lines are dropped.)
run() {
    local installed=$1 fails=$2 shell_setup=$3
    shift 3
    : >"$tmp/apt-calls"
    PATH=$tmp/bin:$system_path HOME=$tmp/home INSTALLED=$installed APT_FAILS=$fails \
        APT_CALLS=$tmp/apt-calls OPTIONS=$tmp/options bash --norc --noprofile -i -c '
        '"$shell_setup"'
        { set +o; shopt -p; } >|"$OPTIONS.before"
        source "$@"
        echo "status $?"
        { set +o; shopt -p; } >|"$OPTIONS.after"
        diff "$OPTIONS.before" "$OPTIONS.after" | grep "^>"
        true' bash "$setup" "$@" 2>&1 </dev/null |
        grep -v -e '^bash: cannot set terminal process group' -e '^bash: no job control in this shell'
}

build='g++ make cmake libicu-dev lld'
test_packages='clang libclang-rt-14-dev libgtest-dev valgrind bash-completion zsh fish elvish tmux dpkg-dev file groff-base man-db lintian diffoscope'
apt_options='-o DPkg::Lock::Timeout=600'

# name | installed | apt fails at | shell set-up | groups | output | apt calls
cases=(
    "all present|$build||:|build|status 0|"
    "two missing|make libicu-dev||:|build|updating the package lists
installing: g++ cmake lld
status 0|$apt_options update
$apt_options install -y --no-install-recommends g++ cmake lld"
    "a package in two groups is asked for once|$build $test_packages time||:|test bench|updating the package lists
installing: libbenchmark-dev
status 0|$apt_options update
$apt_options install -y --no-install-recommends libbenchmark-dev"
    "install fails: apt's output is shown|g++ make cmake|install|:|build|updating the package lists
installing: libicu-dev lld
Reading package lists... Done
E: Unable to locate package lld
installing libicu-dev lld failed (apt's output above)
status 1|$apt_options update
$apt_options install -y --no-install-recommends libicu-dev lld"
    "update fails||update|:|build|updating the package lists
Reading package lists... Done
E: Unable to locate package update
status 1|$apt_options update"
    "options set by the caller stay set|$build|install|set -euo pipefail; shopt -s nullglob|build|status 0|"
    "and stay set when it fails|g++|install|set -u; set -o noclobber|build|updating the package lists
installing: make cmake libicu-dev lld
Reading package lists... Done
E: Unable to locate package lld
installing make cmake libicu-dev lld failed (apt's output above)
status 1|$apt_options update
$apt_options install -y --no-install-recommends make cmake libicu-dev lld"
    "unknown group|||:|build tset|setup.sh: unknown group 'tset' (build, test, bench)
status 2|"
)
for case in "${cases[@]}"; do
    IFS='|' read -r -d '' name installed fails shell_setup groups output calls <<<"$case" || true
    calls=${calls%$'\n'}
    read -ra groups <<<"$groups"
    check "$name: output" "$(run "$installed" "$fails" "$shell_setup" "${groups[@]}")" "$output"
    check "$name: apt calls" "$(cat "$tmp/apt-calls")" "$calls"
done

# nushell from npm, sourced in a shell whose umask is 000: nothing npm
# installs may be writable by other users, and the shell keeps its umask.
: >"$tmp/apt-calls"
check 'nushell under umask 000: output' "$(PATH=$tmp/bin:$system_path HOME=$tmp/home \
    INSTALLED="$build $test_packages" NU_VERSION=0.99.0 NPM_PREFIX=$tmp/npm APT_CALLS=$tmp/apt-calls \
    bash --norc --noprofile -c 'umask 000; source "$1" test; echo "status $? umask $(umask)"' bash "$setup" 2>&1)" \
    "installing: nushell 0.115 (npm)
status 0 umask 0000"
check 'nushell under umask 000: npm calls' "$(cat "$tmp/apt-calls")" \
    'npm install --global --no-audit --no-fund nushell@0.115'
check 'nushell under umask 000: modes' "$(cd "$tmp/npm" && find . -printf '%m %p\n' | sort -k2)" "\
755 .
755 ./lib
755 ./lib/node_modules
755 ./lib/node_modules/nushell
755 ./lib/node_modules/nushell/lib
644 ./lib/node_modules/nushell/lib/index.js"

finish
