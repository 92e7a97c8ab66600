#!/bin/sh
# The throwaway Wine prefix the Windows cases run in:
#   wine_prefix.sh setup PREFIX WINESERVER     make it afresh and wait until it is ready
#   wine_prefix.sh cleanup PREFIX WINESERVER   stop its server and remove it
set -eu
action=$1
WINEPREFIX=$2
wineserver=$3
export WINEPREFIX

case $action in
setup)
    rm -rf "$WINEPREFIX"
    wineboot -i
    "$wineserver" -w
    ;;
cleanup)
    "$wineserver" -k || true
    rm -rf "$WINEPREFIX"
    ;;
*)
    echo "usage: $0 setup|cleanup PREFIX WINESERVER" >&2
    exit 2
    ;;
esac
