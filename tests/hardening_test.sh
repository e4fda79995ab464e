#!/usr/bin/env bash
# The executable is hardened as Debian builds executables: checks the built
# file and the flags its sources were compiled with.
#
#   hardening_test.sh MNEM COMPILE_COMMANDS static|dynamic
set -u
mnem=$1 commands=$2 linkage=$3
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

headers=$(readelf -h -l -d -W "$mnem") || exit 1
grep -q 'Type:[[:space:]]*DYN' <<<"$headers" || fail "not position independent (ELF type is not DYN)"
grep -q 'GNU_RELRO' <<<"$headers" || fail "no GNU_RELRO segment"
grep -Eq 'BIND_NOW|FLAGS_1.*NOW' <<<"$headers" || fail "no immediate binding (BIND_NOW)"
# The file's pages that hold the code hold nothing else (separate code): no
# other segment is mapped from them.
segments=$(awk '$1 == "LOAD" { print $2, $5, ($0 ~ / R E / ? "code" : "data") }' <<<"$headers")
while read -r offset size kind; do
    [ "$kind" = code ] || continue
    code_first=$((offset / 4096)) code_last=$(((offset + size - 1) / 4096))
    while read -r other_offset other_size other_kind; do
        [ "$other_kind" = data ] || continue
        first=$((other_offset / 4096)) last=$(((other_offset + other_size - 1) / 4096))
        ((last < code_first || first > code_last)) ||
            fail "the code segment shares a page with a data segment (no -z separate-code)"
    done <<<"$segments"
done <<<"$segments"
if [ "$linkage" = static ]; then
    # A static PIE: position independent, without a dynamic loader.
    grep -q 'INTERP' <<<"$headers" && fail "a static PIE has no interpreter"
fi

# The program's own code: its functions begin with an end-branch marker
# (control-flow protection) and guard their stacks.
disassembly=$(objdump -d --no-show-raw-insn -C "$mnem" | awk '/^[0-9a-f]+ <mnem::/,/^$/')
execute=$(grep -A1 -m1 '<mnem::cmd::Execute' <<<"$disassembly" | tail -n 1)
grep -q endbr64 <<<"$execute" || fail "mnem::cmd::Execute does not begin with endbr64"
grep -q '__stack_chk_fail' <<<"$disassembly" || fail "no stack protector in the program's code"

# Every source of the program compiled with the flags.
compiled=$(grep -E '"command": .* -c [^ ]*/src/[^ ]*\.cpp"' "$commands")
sources=$(grep -c . <<<"$compiled")
((sources > 0)) || fail "no source of the program in $commands"
for flag in -O2 -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection \
    -fcf-protection '-fPIE|-fPIC'; do
    with=$(grep -Ec -- " ($flag) " <<<"$compiled")
    ((with == sources)) || fail "$flag: on $with of $sources sources"
done

if ((failures)); then
    echo "$failures failed"
    exit 1
fi
echo "hardened"
