#!/usr/bin/env bash
# Builds the fuzz targets (preset fuzz) and runs each for SECONDS (30 by
# default) from its seed corpus in tests/fuzz/corpus/; what it finds new,
# and any crash, go to a folder of the run's own. A finding fails.
#   tests/fuzz/run.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --preset fuzz
cmake --build --preset fuzz
for target in key_grammar decoder line; do
    mkdir "$work/$target"
    "build-fuzz/tests/fuzz/${target}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$work/" "$work/$target" "tests/fuzz/corpus/$target"
done
echo "fuzz targets: no findings"
