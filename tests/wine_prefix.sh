#!/bin/sh
# The throwaway Wine prefix the Windows cases run in:
#   wine_prefix.sh setup PREFIX     make it afresh, with its server running
#   wine_prefix.sh cleanup PREFIX   stop its server and remove it
# Without Wine there is nothing to make or remove: the Windows cases say
# what is missing, and whether they may skip for it.
set -eu
action=$1
WINEPREFIX=$2
export WINEPREFIX
if ! wineserver=$(command -v wineserver); then
    echo "wine is not installed: no prefix to $action"
    exit 0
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
