#!/usr/bin/env bash
# The packages again, twice, by reprotest, which varies between the two
# builds all it can here: the folder, the environment, the kernel's name,
# the CPUs, the time (faketime), the order of a folder's entries
# (disorderfs), the host name, the home, the locale, the PATH, the time zone
# and the umask. Its user variation needs a sudo that this reprotest's
# calls agree with (on Debian 12, they do not), so both builds are root's.
# The same bytes each time, and as packaging/check_packages.sh built them.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
. packaging/built.sh

store=$(mktemp -d)
trap 'rm -rf "$store"' EXIT
patterns="build-package/dictionary_*.deb build-package/dictionary-dbgsym_*.deb build-windows/dictionary-*-win32.zip"
patterns+=" build-package-arm64/dictionary_*.deb build-package-arm64/dictionary-dbgsym_*.deb"
reprotest --vary=-user_group --min-cpus=2 --store-dir="$store/reprotest" \
    --source-pattern "$(git ls-files | cut -d/ -f1 | sort -u | tr '\n' ' ')" \
    -c 'export DEB_BUILD_OPTIONS=nocheck; cmake --workflow --preset package &&
        cmake --workflow --preset package-windows && cmake --workflow --preset package-arm64' \
    . "$patterns" -- null
for package in "$deb" "$zip" "$arm64_deb"; do
    name=$(basename "$package")
    cmp "$package" "$(only_one "$store"/reprotest/control/source-root/*/"$name")"
    echo "$name: the same bytes as reprotest's builds"
done
