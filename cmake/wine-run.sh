#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, in a Wine prefix of the program's own
# build folder (made at first use), with no desktop windows or debug chatter.
set -euo pipefail
program=$1
shift
prefix=$(cd "$(dirname "$program")" && pwd)/wine-prefix
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
if [ ! -d "$prefix" ]; then
  wineboot --init > /dev/null 2>&1 || true
fi
exec wine "$program" "$@"
