#!/bin/sh
# The throwaway Wine prefix the Windows cases run in:
#   wine_prefix.sh setup PREFIX     make it afresh, with its server running
#   wine_prefix.sh cleanup PREFIX   stop its server and remove it
# Without Wine there is nothing to make: setup skips (status 77), or, where
# DICTIONARY_NO_SKIPS is 1, fails, as the Windows cases do.
set -eu
action=$1
WINEPREFIX=$2
export WINEPREFIX
if ! wineserver=$(command -v wineserver); then
    if [ "$action" = cleanup ]; then
        exit 0
    fi
    echo "not installed: wine (scripts/install-windows-toolchain.sh installs what is missing)"
    if [ "${DICTIONARY_NO_SKIPS:-}" = 1 ]; then
        exit 1
    fi
    exit 77
fi

case $action in
setup)
    "$wineserver" -k 2> /dev/null || true  # left over from a run that was cut short
    rm -rf "$WINEPREFIX"
    # One server for all the cases, until cleanup, and the prefix's services
    # on it, with no standard stream of any case: a process that a case
    # started would keep that case's output open, and ctest would wait for it.
    mkdir -p "$WINEPREFIX"
    "$wineserver" -p < /dev/null > /dev/null 2>&1
    wineboot -i < /dev/null > /dev/null 2>&1
    ;;
cleanup)
    "$wineserver" -k || true
    rm -rf "$WINEPREFIX"
    ;;
*)
    echo "usage: $0 setup|cleanup PREFIX" >&2
    exit 2
    ;;
esac
