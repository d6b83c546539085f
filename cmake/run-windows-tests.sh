#!/usr/bin/env bash
# Runs the cross-built tests under Wine: the core's and the handlers' test program once
# whole in UTC, then its zone test once for each of several zones, since Wine takes the
# zone from TZ when a program starts; then the Win32 windows' tests under a virtual X
# server, at 96 dpi and again at 144 dpi (150 %); then the installer's check. The NTS
# cases run against a chronyd on loopback. Each run
# is one Wine start (they cost seconds) with a time limit, so that a test that hangs
# fails the run instead of stalling it; the offsets each zone must show in January and
# July come from this machine's own zone data.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
program=$build/quorvel_tests.exe

# Runs a command for at most $1 seconds; a run that takes longer fails.
limited() {
  local seconds=$1 status=0
  shift
  timeout --kill-after=10 "$seconds" "$@" || status=$?
  if [ "$status" = 124 ] || [ "$status" = 137 ]; then
    echo "Wine test run stopped after $seconds s: $*" >&2
  fi
  return "$status"
}

# Every Wine prefix below (the runs' own, and the one at 144 dpi): when the runs end,
# however they end, each prefix's server ends its programs and itself, chronyd stops,
# and what else the runs started (the virtual X servers) ends by the run's scratch
# folder, its TMPDIR.
. "$here/../tests/scratch.sh"
prefixes=("$build/wine-prefix" "$build/wine-prefix-144")
enter_scratch_folder
export TMPDIR=$scratch
finish() {
  local status=$? prefix
  for prefix in "${prefixes[@]}"; do
    [ -d "$prefix" ] || continue
    WINEPREFIX=$prefix wineserver -k 2> /dev/null || true
    end_processes_in "$prefix" || status=1
  done
  "$here/../tests/nts_server.sh" stop "$build" || status=1
  leave_scratch_folder "$status"
}
trap finish EXIT

# The NTS tests run against the same chronyd as on Linux; Wine reaches this machine's
# files through its drive Z:.
"$here/../tests/nts_server.sh" start "$build"
export QUORVEL_NTS_SERVER_DIR="Z:$build/nts-server"

TZ=UTC QUORVEL_ZONE_OFFSETS=0:0 limited 900 "$here/wine-run.sh" "$program" --gtest_brief=1
limited 120 "$here/wine-run.sh" "$build/quorvel_setter_tests.exe" --gtest_brief=1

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
  TZ=$zone QUORVEL_ZONE_OFFSETS=$offsets limited 120 "$here/wine-run.sh" "$program" --gtest_brief=1 \
    --gtest_filter='WindowsZoneTest.*'
done

# The program's one sync without a window, `quorvel.exe --sync`: its exit status and
# record line, against plain fake servers on port 123, which the program always asks
# (binding it needs root). No setter's service is installed in this prefix, and the
# line says so.
if [ "$(id -u)" = 0 ]; then
  echo "the program's --sync"
  fake() {  # fake AHEAD: starts a fake server, and prints its address
    local out=$scratch/fake-$RANDOM
    python3 "$here/../tests/fake_ntp_server.py" "$1" > "$out" &
    for _ in $(seq 50); do [ -s "$out" ] && break; sleep 0.1; done
    head -1 "$out"
  }
  synced() {  # synced STATUS WHAT ARGUMENTS...: the program ends with STATUS, its line holds WHAT
    local status=$1 what=$2 out code=0
    shift 2
    out=$(WINEPREFIX=${prefixes[0]} WINEDEBUG=-all limited 120 wine "$build/quorvel.exe" "$@" 2> /dev/null) || code=$?
    [ "$code" = "$status" ] && grep -qF -- "$what" <<< "$out" || {
      echo "quorvel.exe $* ended with $code (not $status) and wrote '$out' (without '$what')" >&2
      exit 1
    }
  }
  # (Three servers 10 s ahead: in step, Wine's slow turns could leave their agreement a
  # millisecond off or not.)
  list="$(fake 10) $(fake 10) $(fake 10)"
  ahead=$(fake 10) far=$(fake 2000)
  synced 1 "3 of 3 servers agree" --sync $list
  synced 1 "the clock setter, the service QuorvelSetTime, is not installed" --sync "$ahead"
  synced 1 "makes it with --allow-big-step" --sync "$far"
  synced 1 "the clock setter, the service QuorvelSetTime, is not installed" --sync --allow-big-step "$far"
  synced 1 "no reply within the time-out" --sync 127.0.0.1
  synced 2 "" --allow-big-step
fi

# The names of the window's default text are given their test servers' addresses by
# the tests' resolver, a getaddrinfo that Wine's own lookups reach on Linux's side.
g++ -std=c++20 -O2 -shared -fPIC -o "$scratch/test-resolver.so" "$here/../tests/LookupInterceptor.cpp" -ldl
default_addresses=$(awk '$1 == "default" { printf "%s=%s ", $2, $3 }' "$build/nts-server/names")

# Wine draws the windows' frames itself, as no window manager runs on the virtual
# display (it would otherwise wait for one at every window hidden). Wine reads the
# pixel density from the prefix when it starts: the run at 144 dpi has a prefix of its
# own. Wine's desktop, started without a display by the runs above, must go first.
for dpi in 96 144; do
  prefix=${prefixes[0]}
  [ "$dpi" = 96 ] || prefix=${prefixes[1]}
  export WINEPREFIX=$prefix WINEDEBUG=-all
  [ -d "$prefix" ] || wineboot --init > /dev/null 2>&1 || true
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f > /dev/null 2>&1
  for key in 'HKCU\Control Panel\Desktop' 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
    wine reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f > /dev/null 2>&1
  done
  wineserver -w
  echo "windows at $dpi dpi"
  LD_PRELOAD=$scratch/test-resolver.so QUORVEL_TEST_ADDRESSES=$default_addresses \
    QUORVEL_WINE_PREFIX=$prefix QUORVEL_EXPECTED_DPI=$dpi limited 300 xvfb-run -a -s "-screen 0 1280x1024x24" \
    sh -c 'QUORVEL_WINE_DISPLAY=$DISPLAY exec "$0" "$1" --gtest_brief=1 --gtest_filter=-Win32FirstUseTest.*:Win32FirstQuestionTest.*:Win32DecoyLibraryTest.*' \
    "$here/wine-run.sh" "$build/quorvel_win32_tests.exe"
done
# What a first use loads, and what assistive technology's first question gets, each in
# a process where nothing has been used or asked yet.
for first in Win32FirstUseTest Win32FirstQuestionTest; do
  echo "first uses of the windows: $first"
  QUORVEL_WINE_PREFIX=${prefixes[0]} limited 120 xvfb-run -a -s "-screen 0 1280x1024x24" \
    sh -c 'QUORVEL_WINE_DISPLAY=$DISPLAY exec "$0" "$1" --gtest_brief=1 --gtest_filter="$2.*"' \
    "$here/wine-run.sh" "$build/quorvel_win32_tests.exe" "$first"
done
# A library of a system library's name beside the program must not be the one loaded:
# the program and the decoy in a folder of their own.
echo "a decoy library beside the program"
mkdir "$scratch/decoy"
cp "$build/quorvel_win32_tests.exe" "$build/decoy/gdiplus.dll" "$scratch/decoy/"
QUORVEL_WINE_PREFIX=${prefixes[0]} limited 120 xvfb-run -a -s "-screen 0 1280x1024x24" \
  sh -c 'QUORVEL_WINE_DISPLAY=$DISPLAY exec "$0" "$1" --gtest_brief=1 --gtest_filter=Win32DecoyLibraryTest.*' \
  "$here/wine-run.sh" "$scratch/decoy/quorvel_win32_tests.exe"

# What ships names no folder of the build machine: Windows takes such a path on the
# current drive, where any user may create it (OpenSSL once held its build folder).
openssl=$(sed -n 's/^QUORVEL_OPENSSL_DIR:[A-Z]*=//p' "$build/CMakeCache.txt")
for shipped in "$build/package/quorvel.exe" "$build/package/quorvel-tls.dll"; do
  if strings -a "$shipped" | grep -F -e "$HOME/" -e "$build" -e "$(cd "$here/.." && pwd)" -e "$(dirname "$openssl")"; then
    echo "$shipped names a folder of the build machine" >&2
    exit 1
  fi
done

limited 600 "$here/../packaging/check-windows-installer.sh" "$build"
