#!/usr/bin/env bash
# Runs the cross-built test program under Wine: once whole in UTC, then its zone test
# once for each of several zones, since Wine takes the zone from TZ when a program
# starts. Each run is one Wine start (they cost seconds); the offsets each zone must
# show in January and July come from this machine's own zone data.
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)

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
