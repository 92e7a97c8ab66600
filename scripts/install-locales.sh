#!/usr/bin/env bash
# Generates the locales the tests run the program under besides C.UTF-8:
# ru_RU.UTF-8 (under it Wine's ANSI and OEM code pages are 1251 and 866),
# and the 8-bit Russian ones, ru_RU.KOI8-R and ru_RU.IBM866, with the
# locales package, whose definitions the cases make en_US.ISO-8859-1 from.
# Run as root. Safe to run again: it skips what is already there.
set -euo pipefail

export DEBIAN_FRONTEND=noninteractive

# localedef is libc-bin's and always there; the ru_RU definition and the
# charmaps it reads are the locales package's.
if [ ! -e /usr/share/i18n/locales/ru_RU ] || [ ! -e /usr/share/i18n/charmaps/KOI8-R.gz ]; then
    apt-get update
    apt-get install -y --no-install-recommends locales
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

locale -a | grep -i '^ru_RU'
