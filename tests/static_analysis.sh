#!/usr/bin/env bash
# Static analysis of the program's sources (.clang-tidy), native and
# Windows, with the compile commands of the clang and windows-clang builds
# (run their presets first); and the layout .clang-format gives, in every
# C++ source (`clang-format -i FILE` lays a file out so). Any finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."
clang-tidy -p build-clang --quiet src/*.cpp platform/posix/*.cpp
clang-tidy -p build-windows-clang --quiet platform/windows/*.cpp
echo "clang-tidy: no findings"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "clang-format: every source as .clang-format lays it out"
