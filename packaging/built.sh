# Sourced by the packaging checks: the package files the package,
# shellcheck shell=bash disable=SC2034  # the names are for the scripts that source this
# package-arm64 and package-windows workflows made, each found exactly once
# (a stale second one would be judged in its place).
only_one() {
    if [ "$#" -ne 1 ] || [ ! -f "$1" ]; then
        echo "expected one package file, found: $*" >&2
        return 1
    fi
    echo "$1"
}
deb=$(only_one build-package/dictionary_*.deb)
deb_debug=$(only_one build-package/dictionary-dbgsym_*.deb)
changes=$(only_one build-package/dictionary_*.changes)
arm64_deb=$(only_one build-package-arm64/dictionary_*_arm64.deb)
arm64_debug=$(only_one build-package-arm64/dictionary-dbgsym_*_arm64.deb)
arm64_changes=$(only_one build-package-arm64/dictionary_*_arm64.changes)
zip=$(only_one build-windows/dictionary-*-win32.zip)
