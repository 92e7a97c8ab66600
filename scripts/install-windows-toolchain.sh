#!/usr/bin/env bash
# Installs what building and testing the 32-bit Windows program needs on Debian:
# the i686 mingw-w64 cross compiler, Wine with its 32-bit part, and the ru_RU.UTF-8
# locale (under it Wine's ANSI and OEM code pages are 1251 and 866).
# Run as root. Safe to run again: it skips what is already there.
set -euo pipefail

export DEBIAN_FRONTEND=noninteractive

have_locale() {
    locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\?8'
}

need=()
command -v i686-w64-mingw32-g++ >/dev/null 2>&1 || need+=(g++-mingw-w64-i686)
dpkg-query -W -f='${Status}' wine 2>/dev/null | grep -q 'install ok installed' || need+=(wine)
dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q 'install ok installed' || need+=(wine32:i386)
command -v localedef >/dev/null 2>&1 || need+=(locales)

if [ "${#need[@]}" -gt 0 ]; then
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        dpkg --add-architecture i386
    fi
    apt-get update
    apt-get install -y --no-install-recommends "${need[@]}"
fi

if ! have_locale; then
    localedef -i ru_RU -c -f UTF-8 -A /usr/share/locale/locale.alias ru_RU.UTF-8
fi

i686-w64-mingw32-g++ --version | head -n 1
wine --version
locale -a | grep -i '^ru_RU'
