#!/usr/bin/env bash
# A Debug build is unoptimised and unhardened (fortified calls need
# optimisation), builds with warnings as errors and answers; the statically
# linked program still builds and answers.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset debug
cmake --build --preset debug
if grep -e '-O[1-3s]' -e '_FORTIFY_SOURCE' build-debug/compile_commands.json; then
    echo "the Debug build is optimised or fortified" >&2
    exit 1
fi
printf 'STL\n' | setsid -w ./build-debug/dictionary | grep -q 'Standard Template Library'
echo "Debug build: ok"
cmake --preset static
cmake --build --preset static
printf 'STL\n' | setsid -w ./build-static/dictionary | grep -q 'Standard Template Library'
echo "static build: ok"
