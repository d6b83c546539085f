#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, in a Wine prefix of the program's own
# build folder (made at first use) unless QUORVEL_WINE_PREFIX names another, without
# debug chatter, and with no display unless QUORVEL_WINE_DISPLAY names one (the
# windows' tests run under a virtual X server).
set -euo pipefail
program=$1
shift
prefix=${QUORVEL_WINE_PREFIX:-$(cd "$(dirname "$program")" && pwd)/wine-prefix}
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=${QUORVEL_WINE_DISPLAY-}
if [ ! -d "$prefix" ]; then
  wineboot --init > /dev/null 2>&1 || true
fi
exec wine "$program" "$@"
