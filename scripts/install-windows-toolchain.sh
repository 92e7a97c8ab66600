#!/usr/bin/env bash
# Installs what building and testing the 32-bit Windows program needs on Debian:
# the i686 mingw-w64 cross compiler, Wine with its 32-bit part, and the
# ru_RU.UTF-8 locale (under it Wine's ANSI and OEM code pages are 1251 and 866).
# It also generates the 8-bit Russian locales that the terminal tests run the
# native program under: ru_RU.KOI8-R and ru_RU.IBM866.
# Run as root. Safe to run again: it skips what is already there.
set -euo pipefail

export DEBIAN_FRONTEND=noninteractive

. "$(dirname "$0")/release-packages.sh"

need=()
command -v i686-w64-mingw32-g++ >/dev/null 2>&1 || need+=(g++-mingw-w64-i686)
dpkg-query -W -f='${Status}' wine 2>/dev/null | grep -q 'install ok installed' || need+=(wine)
dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q 'install ok installed' || need+=(wine32:i386)
# localedef is libc-bin's and always there; the ru_RU definition and the
# charmaps it reads are the locales package's.
[ -e /usr/share/i18n/locales/ru_RU ] && [ -e /usr/share/i18n/charmaps/KOI8-R.gz ] || need+=(locales)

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

# The locales' other names, where the release has the file of them (Debian
# 14's locales package has none).
aliases=()
if [ -e /usr/share/locale/locale.alias ]; then
    aliases=(-A /usr/share/locale/locale.alias)
fi
# name as given to localedef, charmap, and the name locale -a lists
for entry in ru_RU.UTF-8:UTF-8:ru_RU.utf8 ru_RU.KOI8-R:KOI8-R:ru_RU.koi8r ru_RU.IBM866:IBM866:ru_RU.ibm866; do
    IFS=: read -r name charmap listed <<< "$entry"
    if ! locale -a 2>/dev/null | grep -qix "$listed"; then
        localedef -i ru_RU -c -f "$charmap" "${aliases[@]}" "$name"
    fi
done

i686-w64-mingw32-g++ --version | head -n 1
if command -v wine > /dev/null 2>&1; then
    wine --version
fi
locale -a | grep -i '^ru_RU'
