#!/usr/bin/env bash
# Time from web servers, beside Debian's htpdate: local web servers (tests/web_server.py)
# whose clocks run ahead or behind by libfaketime, each over HTTPS for Quorvel and in
# plain HTTP for its twin, since Debian's htpdate has no TLS; both ask the same server
# process, so its clock is the same for both. For each offset, RUNS runs of
# `quorvel --sync https://...` (its record line says the offset it found) and of
# `htpdate -q -p 9 http://...`, each a fresh process; the error of the offset each
# found, in milliseconds, and the requests each sent (the server counts them), with
# their medians and worst. htpdate is taken out of its package into the build folder,
# never installed (its package starts a service that sets the clock).
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${RUNS:-5}
# The servers' offsets, in seconds (OFFSETS): whole, and at several places in the second.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/scratch.sh"
htpdate=$build/htpdate/usr/sbin/htpdate
if [ ! -x "$htpdate" ]; then
  download=$(mktemp -d)
  (cd "$download" && apt-get download htpdate >/dev/null 2>&1 && dpkg-deb -x htpdate_*.deb "$build/htpdate")
  rm -rf "$download"
fi
faketime_library=$(ls /usr/lib/*/faketime/libfaketime.so.1 | head -n 1)
# Neither tool may set this machine's clock, whoever starts the benchmark.
no_clock=()
[ "$(id -u)" = 0 ] && no_clock=(setpriv --bounding-set -sys_time)
work=$(scratch_folder)
servers=()
finish() {
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; done
  end_processes_in "$work"
  rm -rf "$work"
}
trap finish EXIT

# A CA and a certificate for localhost, valid from yesterday.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout "$work/ca.key" -out "$work/ca.pem" \
  -days 30 -subj "/CN=Quorvel Bench CA" >/dev/null 2>&1
openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout "$work/server.key" -out "$work/server.csr" \
  -subj "/CN=localhost" >/dev/null 2>&1
printf 'subjectAltName=DNS:localhost\n' > "$work/server.ext"
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" -CAcreateserial -days 30 \
  -extfile "$work/server.ext" -out "$work/server.pem" >/dev/null 2>&1

free_port() {
  while :; do
    port=$(shuf -i 20000-60999 -n 1)
    ss -Htuln "sport = :$port" | grep -q . || return 0
  done
}

# |a - b| in milliseconds, both in seconds.
error_ms() { awk -v a="$1" -v b="$2" 'BEGIN { d = (a - b) * 1000; printf "%.0f\n", d < 0 ? -d : d }'; }
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
worst() { sort -n | tail -n 1; }

printf '%-9s %-8s %6s %6s %9s %9s %9s\n' offset tool "err ms" worst requests "most req" "s a run"
for offset in ${OFFSETS:-5 5.3 -1.234 0.777 2.5 -0.1}; do
  free_port; https=$port
  free_port; http=$port
  count=$work/count-$offset
  : > "$count"
  case $offset in -*) fake=${offset}s ;; *) fake=+${offset}s ;; esac
  env LD_PRELOAD="$faketime_library" FAKETIME="$fake" FAKETIME_DONT_FAKE_MONOTONIC=1 \
    python3 "$here/../tests/web_server.py" --cert "$work/server.pem" --key "$work/server.key" \
    --https "$https" --http "$http" --count "$count" >"$work/server-$offset.log" 2>&1 &
  servers+=($!)
  for _ in $(seq 100); do ss -Htln "sport = :$http" | grep -q . && break; sleep 0.05; done
  for tool in quorvel htpdate; do
    : > "$work/errors"; : > "$work/requests"; : > "$work/seconds"
    for _ in $(seq "$runs"); do
      before=$(wc -l < "$count")
      start=$(date +%s.%N)
      if [ "$tool" = quorvel ]; then
        line=$(SSL_CERT_FILE=$work/ca.pem "${no_clock[@]}" "$build/quorvel" --sync "https://localhost:$https" 2>/dev/null || true)
        found=$(sed -n 's/.* offset \([-+][0-9.]*\) s (within.*/\1/p' <<< "$line")
      else
        line=$("${no_clock[@]}" "$htpdate" -q -p 9 "http://127.0.0.1:$http/" 2>&1 || true)
        found=$(sed -n 's/^Offset \([-0-9.]*\) seconds.*/\1/p' <<< "$line")
      fi
      end=$(date +%s.%N)
      [ -n "$found" ] || { echo "$tool gave no offset: $line" >&2; exit 1; }
      error_ms "$found" "$offset" >> "$work/errors"
      echo $(( $(wc -l < "$count") - before )) >> "$work/requests"
      awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f\n", b - a }' >> "$work/seconds"
    done
    printf '%-9s %-8s %6s %6s %9s %9s %9s\n' "$offset" "$tool" "$(median < "$work/errors")" "$(worst < "$work/errors")" \
      "$(median < "$work/requests")" "$(worst < "$work/requests")" "$(median < "$work/seconds")"
  done
done
