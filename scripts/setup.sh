#!/usr/bin/env bash
# Installs the Debian packages that building and testing mnem need, when
# any is missing. Sourced by the other scripts; safe to run again.
set -euo pipefail

mnem_packages=(cmake make g++ clang libicu-dev libgtest-dev googletest libbenchmark-dev valgrind time
  bash-completion zsh fish groff-base dpkg-dev file libclang-rt-14-dev)

mnem_install_missing() {
  local missing=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  if ((${#missing[@]} > 0)); then
    echo "installing: ${missing[*]}" >&2
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
      "${missing[@]}" >&2
  fi
}

mnem_install_missing "${mnem_packages[@]}"
