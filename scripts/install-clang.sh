#!/usr/bin/env bash
# Installs what the clang builds need on Debian: clang, lld and clang-tidy,
# and clang's runtime libraries for the fuzz targets (libFuzzer, sanitizers),
# and clang-format, which CI checks the sources' layout with, each the
# release's default version (package names without a version); and the test
# locales the clang preset's cases run under (scripts/install-locales.sh). The Windows
# program built with clang also needs the mingw-w64 g++ of
# scripts/install-windows-toolchain.sh, for its C++ library. Run as root.
# Safe to run again.
set -euo pipefail

export DEBIAN_FRONTEND=noninteractive

need=()
command -v clang++ >/dev/null 2>&1 || need+=(clang)
command -v ld.lld >/dev/null 2>&1 || need+=(lld)
command -v clang-tidy >/dev/null 2>&1 || need+=(clang-tidy)
command -v clang-format >/dev/null 2>&1 || need+=(clang-format)
# The runtime of the release's own clang, whatever its version.
dpkg-query -W -f='${Status}' libclang-rt-dev 2>/dev/null | grep -q 'install ok installed' || need+=(libclang-rt-dev)

if [ "${#need[@]}" -gt 0 ]; then
    apt-get update
    apt-get install -y --no-install-recommends "${need[@]}"
fi

bash "$(dirname "$0")/install-locales.sh"

clang++ --version | head -n 1
ld.lld --version
