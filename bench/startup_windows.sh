#!/usr/bin/env bash
# Start-up time under Wine of Quorvel's Win32 window beside a bare Win32 dialog program,
# in the same run and the same Wine prefix, on a virtual X server: each probe started
# RUNS times in turn, the median of each, and the ratio. A Wine start costs seconds of
# its own, which both probes pay alike.
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${RUNS:-9}
export WINEPREFIX=$build/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -d "$WINEPREFIX" ] || wineboot --init > /dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f > /dev/null 2>&1
wineserver -w
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  build=$1 runs=$2
  median() { sort -n | awk "{a[NR]=\$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}"; }
  for probe in floor quorvel; do : > "$build/startup-$probe.txt"; done
  for i in $(seq "$runs"); do
    for probe in floor quorvel; do
      wine "$build/startup_probe_win32_$probe.exe" | tr -d "\r" >> "$build/startup-$probe.txt"
    done
  done
  floor=$(median < "$build/startup-floor.txt")
  quorvel=$(median < "$build/startup-quorvel.txt")
  echo "start-up to a shown window, median of $runs under Wine: bare Win32 dialog $floor ms, Quorvel $quorvel ms"
  awk -v q="$quorvel" -v f="$floor" "BEGIN {printf \"Quorvel / bare dialog: %.2fx\n\", q / f}"
' bench "$build" "$runs"
stripped=$(mktemp)
for program in quorvel startup_probe_win32_floor; do
  x86_64-w64-mingw32-strip --strip-all -o "$stripped" "$build/$program.exe"
  echo "$program.exe, stripped: $(wc -c < "$stripped") bytes"
done
rm -f "$stripped"
echo "installer: $(wc -c < "$(echo "$build"/quorvel-*-setup.exe)") bytes"
