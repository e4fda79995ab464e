#!/usr/bin/env bash
# The functions of the order list come first in the executable's code, and
# every function of mnem's own that the list names is still there.
#
#   function_order_test.sh MNEM ORDER_LIST
set -u
mnem=$1 list=$2
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

listed=$(grep -v '^#' "$list" | grep .) || { echo "FAIL: $list names no function"; exit 1; }
# Sized functions as "address size name", in decimal.
functions=$(nm --defined-only --print-size --radix=d "$mnem" | awk '$3 ~ /^[tTwWiI]$/ { print $1 + 0, $2 + 0, $4 }')
# The library functions a list names depend on the toolchain; mnem's own
# must be there, or the list is out of date.
while read -r name; do
    grep -q " $name\$" <<<"$functions" || fail "$name is listed but not in mnem"
done < <(grep '4mnem' <<<"$listed")

text_start=$(readelf -SW "$mnem" | awk '$2 == ".text" { print $4 }')
# The listed functions, one per address, lie within the start of the code:
# in at most twice their size, for the other functions of a listed one's
# section come along (the C library's malloc.o is one section). Unordered,
# they spread over five times their size.
read -r count size end < <(awk -v text_start=$((16#$text_start)) '
    NR == FNR { wanted[$0] = 1; next }
    ($3 in wanted) && !($1 in seen) {
        seen[$1] = 1; count++; size += $2
        if ($1 + $2 > end) end = $1 + $2
    }
    END { print count + 0, size + 0, end - text_start }' <(echo "$listed") <(echo "$functions"))
((count > 0)) || fail "none of the listed functions is in mnem"
((end <= size * 2)) ||
    fail "the $count listed functions ($size bytes) spread over the first $end bytes of the code"

if ((failures)); then
    echo "$failures failed; bench/function-order.sh writes the list anew"
    exit 1
fi
echo "$count listed functions, $size bytes, within the first $end bytes of the code"
