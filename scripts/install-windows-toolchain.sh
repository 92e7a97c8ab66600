#!/usr/bin/env bash
# Installs what building and testing the 32-bit Windows program needs on Debian:
# the i686 mingw-w64 cross compiler, Wine with its 32-bit part, and the
# ru_RU.UTF-8 locale (under it Wine's ANSI and OEM code pages are 1251 and
# 866), with the other test locales (scripts/install-locales.sh).
# Run as root. Safe to run again: it skips what is already there.
set -euo pipefail

export DEBIAN_FRONTEND=noninteractive

. "$(dirname "$0")/release-packages.sh"

need=()
command -v i686-w64-mingw32-g++ >/dev/null 2>&1 || need+=(g++-mingw-w64-i686)
dpkg-query -W -f='${Status}' wine 2>/dev/null | grep -q 'install ok installed' || need+=(wine)
dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q 'install ok installed' || need+=(wine32:i386)

if [ "${#need[@]}" -gt 0 ]; then
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        dpkg --add-architecture i386
    fi
    apt-get update
    # Wine where the release has it (Debian 14 has none for now): without
    # it the Windows program still builds, and the tests leave its cases
    # out, saying why.
    install_what_the_release_has "${need[@]}"
fi

bash "$(dirname "$0")/install-locales.sh"

i686-w64-mingw32-g++ --version | head -n 1
if command -v wine > /dev/null 2>&1; then
    wine --version
fi
