#!/usr/bin/env bash
# What one run costs: the dictionary against a bare iostream program that only
# prompts, reads one word and writes it back, both built alike, dynamically
# (preset default) and statically (preset static). Input: "дом" in code page
# 866 through a pipe, with no controlling terminal (a session of its own), as
# a script run from cron has it. Instructions by callgrind (exact from run to
# run), peak resident memory by GNU time (the least and the most of five
# runs: it does not repeat exactly), and the installed size. Every run is
# made in the same fixed environment, whoever runs the benchmark: nothing
# but PATH and LC_ALL (each variable of the environment costs a start-up
# some 500 instructions), so that the counts are the same on any machine
# with the same toolchain. For information, the instructions of one run on a UTF-8
# terminal as well, under C.UTF-8 (read from files) and ru_RU.UTF-8 (from the
# locale archive): "дом" typed, the answer shown in UTF-8, one key; and the
# processor time a bracketed paste of a megabyte costs the wait for a key
# (paste_cost.py), against a run that ends on one key, and a run whose
# word's line of 4096 bytes is pasted at the prompt. Each
# preset is built afresh in a folder of the benchmark's own. Every step stops
# the run when it fails.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."

missing=()
command -v valgrind >/dev/null 2>&1 || missing+=(valgrind)
[ -x /usr/bin/time ] || missing+=(time)
command -v script >/dev/null 2>&1 || missing+=(bsdutils)
command -v python3 >/dev/null 2>&1 || missing+=(python3)
if [ "${#missing[@]}" -gt 0 ]; then
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The environment of every measured run.
fixed_environment=(env -i PATH=/usr/bin:/bin LC_ALL=C.UTF-8)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '\xa4\xae\xac\n' > "$work/input"   # "дом" and Enter, code page 866
printf '\xd0\xb4\xd0\xbe\xd0\xbc\rq' > "$work/typed"   # "дом", Enter and a key, UTF-8

collected() {
    sed -n 's/^==[0-9]*== Collected : //p' "$work/callgrind.log"
}

instructions() {
    setsid -w "${fixed_environment[@]}" valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" \
        --log-file="$work/callgrind.log" "$1" < "$work/input" > /dev/null
    collected
}

# The same program on a pseudo-terminal (script(1)) under a UTF-8 locale.
terminal_instructions() {
    "${fixed_environment[@]}" LC_ALL="$2" script -qec "valgrind --tool=callgrind --callgrind-out-file='$work/callgrind.out' \
        --log-file='$work/callgrind.log' '$1'" /dev/null < "$work/typed" > /dev/null
    collected
}

# The least and the most peak resident KiB of five runs, "least-most".
peak_kib() {
    local least= most=
    for _ in 1 2 3 4 5; do
        setsid -w "${fixed_environment[@]}" /usr/bin/time -f '%M' -o "$work/time" "$1" < "$work/input" > /dev/null
        local kib
        kib=$(cat "$work/time")
        if [ -z "$least" ] || [ "$kib" -lt "$least" ]; then least=$kib; fi
        if [ -z "$most" ] || [ "$kib" -gt "$most" ]; then most=$kib; fi
    done
    echo "$least-$most"
}

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'
}

echo "machine: $(uname -m), $(nproc) cores, $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1)"
echo "compiler: $(g++ --version | head -n 1); date: $(date -u +%Y-%m-%d)"
echo "environment of each run: ${fixed_environment[*]:2}"
echo

printf '%-8s %12s %12s %7s %12s %12s %14s %12s %12s\n' \
    build dictionary bare ratio "dict KiB" "bare KiB" "installed B" "C.UTF-8" "ru_RU.UTF-8"
for preset in default static; do
    dir="$work/build-$preset"
    cmake --preset "$preset" -B "$dir" -DBUILD_TESTING=OFF --no-warn-unused-cli > /dev/null
    cmake --build "$dir" --target dictionary bare_reference compressed_docs > /dev/null
    cmake --install "$dir" --prefix "$work/$preset" --strip > /dev/null

    # Most of a run's resident memory is the program file's pages, which the
    # kernel maps in runs whose size depends on how the file came into the
    # page cache (written by the linker, read by a tool, ...). Fresh copies
    # made the same way give both programs the same start.
    mkdir "$work/run-$preset"
    cp "$dir/dictionary" "$dir/bench/bare_reference" "$work/run-$preset/"
    dict="$work/run-$preset/dictionary"
    bare="$work/run-$preset/bare_reference"

    dict_ir=$(instructions "$dict")
    terminal_ir=$(terminal_instructions "$dict" C.UTF-8)
    archive_ir=$(terminal_instructions "$dict" ru_RU.UTF-8)
    bare_ir=$(instructions "$bare")
    dict_kib=$(peak_kib "$dict")
    bare_kib=$(peak_kib "$bare")
    size=$(stat -c %s "$work/$preset/bin/dictionary")
    label=dynamic
    [ "$preset" = static ] && label=static
    printf '%-8s %12s %12s %7s %12s %12s %14s %12s %12s\n' "$label" \
        "$dict_ir" "$bare_ir" "$(ratio "$dict_ir" "$bare_ir")" \
        "$dict_kib" "$bare_kib" "$size" "$terminal_ir" "$archive_ir"
done
echo
for preset in default static; do
    read -r paste_seconds key_seconds line_seconds < <(python3 bench/paste_cost.py "$work/run-$preset/dictionary" 1048576)
    echo "a 1 MB bracketed paste as the key ($preset): $paste_seconds s of processor time in all; one key instead: $key_seconds s"
    echo "a 4096-byte word's line pasted at the prompt ($preset), then a key: $line_seconds s"
done
echo
echo "instructions: callgrind, one run each; KiB: peak resident, least-most of five runs;"
echo "installed B: bin/dictionary after cmake --install --strip;"
echo "C.UTF-8, ru_RU.UTF-8: instructions of the dictionary typed at on a UTF-8 terminal under"
echo "that locale (no target)"
