#!/usr/bin/env bash
# lintian on the packages, as the project asks of it: no error and no
# warning; with --pedantic, no info or pedantic tag either. What debian/
# overrides stands there with its reason.
#
# One source package builds on every Debian release a user has (bookworm,
# trixie, forky), so one release's lintian may ask for what another
# release's tools need otherwise. These tags are let through for that
# alone, and only where this lintian gives them for it, each said:
# - newer-standards-version: this lintian knows Debian Policy up to an
#   older version than the one the package follows;
# - package-uses-old-debhelper-compat-version: this lintian recommends a
#   debhelper compat level above 13, the highest bookworm's debhelper has;
# - redundant-rules-requires-root-no-field: bookworm's dpkg takes a missing
#   Rules-Requires-Root for binary-targets, and asks for fakeroot;
# - redundant-priority-optional-field: bookworm's and trixie's lintian ask
#   for the Priority of the source (a warning there).
#
#   packaging/lintian.sh [--pedantic] FILE.changes...
set -euo pipefail
shopt -s inherit_errexit

control=$(dirname "$0")/../debian/control
options=(--fail-on error,warning)
if [ "${1:-}" = --pedantic ]; then
    shift
    options=(--pedantic -I -E --fail-on error,warning,info,pedantic)
fi
if [ "$#" -eq 0 ]; then
    echo "usage: $0 [--pedantic] FILE.changes..." >&2
    exit 2
fi

lintian_data=/usr/share/lintian
suppressed=()
let_through() {
    echo "$1 let through: $2"
    suppressed+=("$1")
}
knows() {
    [ -e "$lintian_data/tags/${1:0:1}/$1.tag" ]
}

known=$(grep -m 1 -o 'debian-policy ([0-9.]*)' "$lintian_data/data/debian-policy/releases.json" | grep -o '[0-9][0-9.]*')
declared=$(sed -n 's/^Standards-Version: //p' "$control")
if dpkg --compare-versions "$known" lt "$declared"; then
    let_through newer-standards-version "this lintian knows Debian Policy up to $known, the package follows $declared"
fi

recommended=$(sed -n 's/^recommended=//p' "$lintian_data/data/debhelper/compat-level")
compat=$(grep -o 'debhelper-compat (= [0-9]*)' "$control" | grep -o '[0-9][0-9]*')
if [ "$compat" -eq 13 ] && [ "$recommended" -gt 13 ]; then
    let_through package-uses-old-debhelper-compat-version \
        "this lintian recommends compat $recommended, bookworm's debhelper has 13 at most"
fi

if knows redundant-rules-requires-root-no-field && grep -qx 'Rules-Requires-Root: no' "$control"; then
    let_through redundant-rules-requires-root-no-field "bookworm's dpkg would ask for fakeroot without it"
fi
if knows redundant-priority-optional-field && grep -qx 'Priority: optional' "$control"; then
    let_through redundant-priority-optional-field "bookworm's and trixie's lintian warn without it"
fi

if [ "${#suppressed[@]}" -gt 0 ]; then
    options+=(--suppress-tags "$(IFS=,; echo "${suppressed[*]}")")
fi
lintian "${options[@]}" "$@"
