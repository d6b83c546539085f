#!/usr/bin/env bash
# The program's command line, from outside: --help and --version answer on standard
# output without a display, a start without a display says so and ends with 1, and an
# unknown option or an argument ends with 2, Qt's own options still taken.
set -uo pipefail
program=$1
fail() { echo "command line: $*"; exit 1; }
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)

out=$("${no_display[@]}" "$program" --version) || fail "--version ended with $?"
[ "$out" = "Quorvel 13.8.0.0" ] || fail "--version said '$out'"
out=$("${no_display[@]}" "$program" --help) || fail "--help ended with $?"
grep -q -- '--version' <<< "$out" || fail "--help lists no --version"
grep -q -- 'nts://HOST' <<< "$out" || fail "--help doesn't say how to use NTS"
grep -q -- 'more than half of' <<< "$out" || fail "--help doesn't say how a list of servers sets the clock"
grep -q -- 'A clock far off' <<< "$out" || fail "--help doesn't say what to type when the clock is far off"
grep -q -- 'https://HOST' <<< "$out" && grep -q -- 'list three or more' <<< "$out" ||
  fail "--help doesn't say how to take time from web servers"
grep -q -- '--sync' <<< "$out" && grep -q -- '--allow-big-step' <<< "$out" || fail "--help lists no --sync"

err=$("${no_display[@]}" "$program" 2>&1 >/dev/null); status=$?
[ "$status" = 1 ] || fail "without a display it ended with $status"
[ "$(wc -l <<< "$err")" = 1 ] && grep -q 'no display' <<< "$err" || fail "without a display it said '$err'"

for arguments in "--bogus" "-platform offscreen --bogus" "-platform offscreen extra"; do
  # shellcheck disable=SC2086
  "${no_display[@]}" "$program" $arguments > /dev/null 2>&1; status=$?
  [ "$status" = 2 ] || fail "'$arguments' ended with $status"
done
echo "command line: passed"
