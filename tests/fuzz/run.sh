#!/usr/bin/env bash
# Builds the fuzz targets (preset fuzz) and runs them side by side, each for
# SECONDS (30 by default) from its seed corpus in tests/fuzz/corpus/; what
# each finds new goes to a folder of the run's own. A finding fails, and its
# input is kept in that folder, which the run names; each target's account
# is printed whole.
#   tests/fuzz/run.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-30}
work=$(mktemp -d)
runs=()
keep=""
trap 'kill "${runs[@]}" 2> /dev/null || true; wait; [ -n "$keep" ] || rm -rf "$work"' EXIT
cmake --preset fuzz
cmake --build --preset fuzz
targets=(key_grammar decoder line)
for target in "${targets[@]}"; do
    mkdir "$work/$target"
    "build-fuzz/tests/fuzz/${target}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$work/$target-" "$work/$target" "tests/fuzz/corpus/$target" > "$work/$target.log" 2>&1 &
    runs+=("$!")
done
found=0
for index in "${!targets[@]}"; do
    status=0
    wait "${runs[index]}" || status=$?
    echo "=== ${targets[index]}_fuzz (status $status)"
    cat "$work/${targets[index]}.log"
    if [ "$status" -ne 0 ]; then
        found=1
    fi
done
runs=()
if [ "$found" -ne 0 ]; then
    keep=1
    echo "fuzz targets: a finding (above); the inputs found are kept in $work" >&2
    exit 1
fi
echo "fuzz targets: no findings"
