#!/usr/bin/env bash
# Builds the packages (the Debian package without its tests: its build on a
# fresh system runs them) and judges them: lintian finds nothing
# (packaging/lintian.sh); the programs of the native and the arm64 package,
# read with the debug files of their -dbgsym packages, have all the
# hardening Debian builds with (lintian's hardening tags are only
# informational); the arm64 one answers under qemu.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."

DEB_BUILD_OPTIONS=nocheck cmake --workflow --preset package
cmake --workflow --preset package-windows
cmake --workflow --preset package-arm64
. packaging/built.sh
echo "dpkg-buildpackage made:"
ls build-package/dictionary[_-]*

packaging/lintian.sh "$changes"
packaging/lintian.sh "$arm64_changes"
[ "$(dpkg-deb -f "$arm64_deb" Architecture)" = arm64 ]

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
for pair in "$deb:$deb_debug:native" "$arm64_deb:$arm64_debug:arm64"; do
    IFS=: read -r package debug name <<< "$pair"
    also=""
    rm -rf "${unpacked:?}"/*
    dpkg-deb -x "$package" "$unpacked"
    dpkg-deb -x "$debug" "$unpacked"
    tests/check_hardening.sh "$unpacked/usr/bin/dictionary" "$(only_one "$unpacked"/usr/lib/debug/.build-id/*/*.debug)"
    if [ "$name" = arm64 ]; then
        printf 'STL\n' |
            setsid -w "$(command -v qemu-aarch64-static || command -v qemu-aarch64)" -L /usr/local/lib/dictionary-cross/arm64 \
                "$unpacked/usr/bin/dictionary" | grep -q 'Standard Template Library'
        also=", answers under qemu"
    fi
    echo "$name package: lintian-clean, hardened$also"
done
