#!/bin/sh
# Checks the hardening of a built program on the program itself: a
# position-independent executable, every symbol bound at start-up (BIND_NOW)
# and relocations read-only after it (RELRO), the stack protector, and calls
# that went through the C library's fortified wrappers (_FORTIFY_SOURCE),
# which the program's line table shows as code from the C library's
# bits/*.h headers. The last needs the program's debug information: give the
# program as built, before it is stripped, or the stripped program and its
# separate debug file (a -dbgsym package's).
set -eu

program=${1:?usage: check_hardening.sh PROGRAM [DEBUG-FILE]}
debug=${2:-$program}
failed=0

fail() {
    echo "$program: $1" >&2
    failed=1
}

header=$(readelf --file-header "$program")
dynamic=$(readelf --dynamic "$program")
segments=$(readelf --program-headers --wide "$program")
symbols=$(readelf --dyn-syms --wide "$program")

echo "$header" | grep -q 'Type: *DYN' || fail "not a position-independent executable"
echo "$dynamic" | grep -q 'FLAGS_1.*PIE' || fail "no PIE flag"
echo "$dynamic" | grep -Eq '\(FLAGS\).*BIND_NOW|FLAGS_1.*NOW' || fail "symbols are bound lazily (no BIND_NOW: -z now)"
echo "$segments" | grep -q 'GNU_RELRO' || fail "no read-only relocations (no GNU_RELRO: -z relro)"
echo "$symbols" | grep -q '__stack_chk_fail' || fail "no stack protector (-fstack-protector-strong)"
if ! readelf --sections --wide "$debug" | grep -q '\.debug_line'; then
    fail "no debug information to see the fortified calls in"
elif ! objdump --dwarf=decodedline "$debug" |
        grep -Eq '/bits/(poll2|fcntl2|unistd|stdio2|string_fortified|wchar2)\.h:$'; then
    fail "no call through a fortified wrapper (-D_FORTIFY_SOURCE)"
fi

if [ "$failed" -eq 0 ]; then
    echo "$program: PIE, BIND_NOW, RELRO, stack protector, fortified calls"
fi
exit "$failed"
