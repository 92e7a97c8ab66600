#!/usr/bin/env bash
# What one run costs: the dictionary against a bare iostream program that only
# prompts, reads one word and writes it back, both built alike, dynamically
# (preset default) and statically (preset static). Input: "дом" in code page
# 866 through a pipe. Instructions by callgrind (exact from run to run), peak
# resident memory by GNU time (least of five runs), and the installed size.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
command -v valgrind >/dev/null 2>&1 || missing+=(valgrind)
[ -x /usr/bin/time ] || missing+=(time)
if [ "${#missing[@]}" -gt 0 ]; then
    apt-get update && apt-get install -y --no-install-recommends "${missing[@]}"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '\xa4\xae\xac\n' > "$work/input"   # "дом" and Enter, code page 866

instructions() {
    valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$1" \
        < "$work/input" > /dev/null 2> "$work/callgrind.log"
    sed -n 's/^==[0-9]*== Collected : //p' "$work/callgrind.log"
}

peak_kib() {
    local least=
    for _ in 1 2 3 4 5; do
        /usr/bin/time -f '%M' -o "$work/time" "$1" < "$work/input" > /dev/null
        local kib
        kib=$(cat "$work/time")
        if [ -z "$least" ] || [ "$kib" -lt "$least" ]; then least=$kib; fi
    done
    echo "$least"
}

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'
}

echo "machine: $(uname -m), $(nproc) cores, $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1)"
echo "compiler: $(g++ --version | head -n 1); date: $(date -u +%Y-%m-%d)"
echo

printf '%-8s %14s %14s %7s %10s %10s %7s %14s\n' \
    build dictionary bare ratio "dict KiB" "bare KiB" ratio "installed B"
for preset in default static; do
    cmake --preset "$preset" > /dev/null
    cmake --build --preset "$preset" --target dictionary bare_reference > /dev/null
    dir=build
    [ "$preset" = static ] && dir=build-static
    cmake --install "$dir" --prefix "$work/$preset" --strip > /dev/null

    # Most of a run's resident memory is the program file's pages, which the
    # kernel maps in runs whose size depends on how the file came into the
    # page cache (written by the linker, read by a tool, ...). Fresh copies
    # made the same way give both programs the same start.
    mkdir "$work/run-$preset"
    cp "$dir/dictionary" "$dir/bare_reference" "$work/run-$preset/"
    dict="$work/run-$preset/dictionary"
    bare="$work/run-$preset/bare_reference"

    dict_ir=$(instructions "$dict")
    bare_ir=$(instructions "$bare")
    dict_kib=$(peak_kib "$dict")
    bare_kib=$(peak_kib "$bare")
    size=$(stat -c %s "$work/$preset/bin/dictionary")
    label=dynamic
    [ "$preset" = static ] && label=static
    printf '%-8s %14s %14s %7s %10s %10s %7s %14s\n' "$label" \
        "$dict_ir" "$bare_ir" "$(ratio "$dict_ir" "$bare_ir")" \
        "$dict_kib" "$bare_kib" "$(ratio "$dict_kib" "$bare_kib")" "$size"
done
echo
echo "instructions: callgrind, one run each; KiB: peak resident, least of five runs;"
echo "installed B: bin/dictionary after cmake --install --strip"
