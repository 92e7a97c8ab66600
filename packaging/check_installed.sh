#!/usr/bin/env bash
# The Debian package as a user has it: its own tests (debian/tests: the
# installed program through pipes, on a terminal, its man pages) by
# autopkgtest on this machine; then installed by apt, answering, and
# removed by apt, leaving nothing of its own behind. Run as root, after
# packaging/check_packages.sh.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
. packaging/built.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
autopkgtest --output-dir "$work/autopkgtest" "$changes" -- null
cat "$work/autopkgtest/summary"
apt-get remove -y dictionary

apt-get install -y "./$deb"
printf 'STL\n' | setsid -w dictionary | grep -q 'Standard Template Library'
apt-get remove -y dictionary
for left in /usr/bin/dictionary /usr/share/man/man1/dictionary.1.gz /usr/share/man/ru/man1/dictionary.1.gz /usr/share/doc/dictionary; do
    if [ -e "$left" ]; then
        echo "left behind after removing the package: $left" >&2
        exit 1
    fi
done
echo "Debian package: its tests passed; installed, answered, removed"
