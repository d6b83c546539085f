#!/usr/bin/env bash
# Runs the cross-built tests under Wine: the core's and the handlers' test program once
# whole in UTC, then its zone test once for each of several zones, since Wine takes the
# zone from TZ when a program starts; then the Win32 windows' tests under a virtual X
# server; then the installer's check. Each run is one Wine start (they cost seconds);
# the offsets each zone must show in January and July come from this machine's own
# zone data.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
program=$build/quorvel_tests.exe

TZ=UTC QUORVEL_ZONE_OFFSETS=0:0 "$here/wine-run.sh" "$program" --gtest_brief=1

minutes() {  # local minus UTC at a UTC instant, in minutes
  local offset
  offset=$(TZ=$1 date -d "$2" +%z)
  local sign=${offset:0:1} hours=$((10#${offset:1:2})) mins=$((10#${offset:3:2}))
  echo "${sign/+/}$((hours * 60 + mins))"
}
# (Not Australia/Lord_Howe: Wine gives its half-hour daylight saving a whole hour.)
for zone in Europe/Berlin America/New_York Asia/Kolkata Australia/Sydney; do
  offsets="$(minutes "$zone" '2026-01-15 12:00Z'):$(minutes "$zone" '2026-07-15 12:00Z')"
  echo "zone $zone ($offsets)"
  TZ=$zone QUORVEL_ZONE_OFFSETS=$offsets "$here/wine-run.sh" "$program" --gtest_brief=1 \
    --gtest_filter='WindowsZoneTest.*'
done

# Wine draws the windows' frames itself, as no window manager runs on the virtual
# display (it would otherwise wait for one at every window hidden). Wine's desktop,
# started without a display by the runs above, must go first.
export WINEPREFIX=$build/wine-prefix
WINEDEBUG=-all wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f > /dev/null 2>&1
wineserver -w
echo "windows"
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c 'QUORVEL_WINE_DISPLAY=$DISPLAY exec "$0" "$1" --gtest_brief=1' \
  "$here/wine-run.sh" "$build/quorvel_win32_tests.exe"

"$here/../packaging/check-windows-installer.sh" "$build"
