#!/usr/bin/env bash
# Start-up time under Wine of Quorvel's Win32 window beside a bare Win32 dialog program,
# in the same runs and the same Wine prefix, on a virtual X server. Each run starts
# both probes STARTS times, in an order shuffled anew for every round, so that neither
# gains from going first; a run gives each probe's median and their ratio. Several runs
# (RUNS) give the median ratio and its spread, so that one noisy run doesn't decide. A
# Wine start costs seconds of its own, which both probes pay alike. Then the DLLs each
# probe has loaded when its window shows, and the sizes of what ships.
set -euo pipefail
build=$(cd "$1" && pwd)
starts=${STARTS:-9}
runs=${RUNS:-3}
export WINEPREFIX=$build/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -d "$WINEPREFIX" ] || wineboot --init > /dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f > /dev/null 2>&1
wineserver -w
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -euo pipefail
  build=$1 starts=$2 runs=$3
  median() { sort -n | awk "{a[NR]=\$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}"; }
  probe() { wine "$build/startup_probe_win32_$1.exe" | tr -d "\r"; }
  # The first start of a Wine prefix also starts its desktop: not counted.
  probe floor > /dev/null
  ratios=()
  for run in $(seq "$runs"); do
    for name in floor quorvel; do : > "$build/startup-$name.txt"; done
    for _ in $(seq "$starts"); do
      for name in $(printf "floor\nquorvel\n" | shuf); do probe "$name" >> "$build/startup-$name.txt"; done
    done
    floor=$(median < "$build/startup-floor.txt")
    quorvel=$(median < "$build/startup-quorvel.txt")
    ratio=$(awk -v q="$quorvel" -v f="$floor" "BEGIN {printf \"%.2f\", q / f}")
    ratios+=("$ratio")
    echo "run $run, median of $starts starts to a shown window: bare Win32 dialog $floor ms, Quorvel $quorvel ms: ${ratio}x"
  done
  sorted=$(printf "%s\n" "${ratios[@]}" | sort -n)
  echo "Quorvel / bare dialog over $runs runs: median $(median <<< "$sorted")x, from $(head -1 <<< "$sorted")x to $(tail -1 <<< "$sorted")x"
  # What each probe has loaded when its window shows: it reports and ends at that moment.
  for name in floor quorvel; do
    loaded=$(WINEDEBUG=+loaddll wine "$build/startup_probe_win32_$name.exe" 2>&1 >/dev/null |
      sed -n "s/.*Loaded L\"\([^\"]*\)\".*/\1/p" | sed "s/.*\\\\//" | tr "A-Z" "a-z" | sort -u)
    echo "DLLs loaded when the window shows, $name: $(wc -l <<< "$loaded"): $(tr "\n" " " <<< "$loaded")"
  done
' bench "$build" "$starts" "$runs"
stripped=$(mktemp)
for program in quorvel startup_probe_win32_floor; do
  x86_64-w64-mingw32-strip --strip-all -o "$stripped" "$build/$program.exe"
  echo "$program.exe, stripped: $(wc -c < "$stripped") bytes"
done
rm -f "$stripped"
echo "installer: $(wc -c < "$(echo "$build"/quorvel-*-setup.exe)") bytes"
