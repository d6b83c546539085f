#!/usr/bin/env bash
# `quorvel --sync` from outside, with no display, against the run's chronyd servers:
# exit 0 for a clock set or in step, 1 for a time not set, 2 for a wrong command line;
# the record line on standard output; a change that needs a person's word made only
# with --allow-big-step. The copies of the program set nothing: one has the program's
# own setter beside it, without the right, so the kernel refuses its step; the other
# the tests' setter, which only writes the step down (RECORD below).
set -uo pipefail
program=$1 recording=$2 faketime=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/scratch.sh"
enter_scratch_folder
fail() { echo "sync command: $*"; leave_scratch_folder 1; }
dir=${QUORVEL_NTS_SERVER_DIR:-}
[ -f "$dir/servers" ] && [ -f "$dir/ports" ] || { echo "sync command: no NTS server (run through make test)"; leave_scratch_folder 77; }

# Copies without the capability the build may have given the setter.
mkdir "$scratch/plain" "$scratch/recording"
for copy in plain recording; do cp "$program" "$(dirname "$program")/libquorvel-tls.so" "$scratch/$copy/"; done
cp "$(dirname "$program")/quorvel-set-time" "$scratch/plain/"
cp "$recording" "$scratch/recording/quorvel-set-time"
export SSL_CERT_FILE=$dir/ca.pem
# The changes made unasked are kept with the user's state, the servers typed in the
# window with its settings: the test's own.
export XDG_STATE_HOME=$scratch/state XDG_CONFIG_HOME=$scratch/config
log=$scratch/clock-calls
server() { echo "nts://localhost:$(awk -v name="$1" '$1 == name { print $2 }' "$dir/servers")"; }
honest="nts://localhost:$(awk '{ print $1 }' "$dir/ports") $(server honest-2) $(server honest-3)"
# A port nobody listens on: one the system gave, closed again.
closed=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

# sync STATUS WHAT [RECORD] [env ...] -- ARGUMENTS...: runs the copy (with RECORD, the
# one whose steps are written down), which must end with STATUS and write a line that
# holds WHAT.
sync() {
  local status=$1 what=$2 copy=plain settings=() out code
  shift 2
  if [ "$1" = RECORD ]; then copy=recording; shift; fi
  while [ "$1" != -- ]; do settings+=("$1"); shift; done
  shift
  rm -f "$log"
  # (A sanitized build takes the preloaded libraries after its own runtime.)
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM QUORVEL_CLOCK_LOG="$log" \
        ASAN_OPTIONS=verify_asan_link_order=0 "${settings[@]}" \
        "$scratch/$copy/quorvel" "$@" 2> "$scratch/stderr"); code=$?
  [ "$code" = "$status" ] || fail "'$*' ended with $code, not $status: $out $(cat "$scratch/stderr")"
  grep -qF -- "$what" <<< "$out" || fail "'$*' wrote '$out', without '$what'"
}
calls() { [ -f "$log" ] && grep -c '^step ' "$log" || echo 0; }

# Three honest servers: in step, or set (written down) where the round trip made it a millisecond off.
sync 0 "3 of 3 servers agree" RECORD -- --sync $honest
# The run's servers are chronyd, which another time service on this machine would be too.
grep -qF "quorvel: chronyd also keeps this clock: a time set here may be undone by it" "$scratch/stderr" ||
  fail "--sync beside chronyd said: $(cat "$scratch/stderr")"
# A server 10 s ahead, and no right to set the clock: the line says so.
sync 1 "it lacks the right to set the clock (CAP_SYS_TIME)" -- --sync "$(server liar-1)"
sync 0 "clock set, " RECORD -- --sync "$(server liar-1)"
[ "$(calls)" = 1 ] || fail "the clock was set $(calls) times for one sync"
# This computer's clock 2000 s behind one NTS server: only --allow-big-step makes the change.
sync 1 "needs a person's word: quorvel --sync makes it with --allow-big-step" RECORD LD_PRELOAD="$faketime" FAKETIME=-2000 -- --sync "$(server honest-2)"
[ "$(calls)" = 0 ] || fail "a change that needs a person's word was made without --allow-big-step"
sync 0 "clock set at the user's word" RECORD LD_PRELOAD="$faketime" FAKETIME=-2000 -- \
  --sync --allow-big-step "$(server honest-2)"
[ "$(calls)" = 1 ] || fail "--allow-big-step set the clock $(calls) times"
# A TLS-inspecting proxy whose root is trusted speaks for three names, two years ahead:
# one anchor behind all three is no warrant for the step.
inspecting=$(awk '$1 == "proxy-inspecting" { print $2 }' "$dir/web")
sync 1 "all three chains end in Corp TLS Inspection CA" RECORD SSL_CERT_FILE="$dir/inspection-ca.pem" \
  https_proxy="http://127.0.0.1:$inspecting" -- --sync "https://web-a.example https://web-b.example https://web-c.example"
[ "$(calls)" = 0 ] || fail "three servers behind one inspecting proxy made a big step unasked"
# A server 999 s ahead at every run (the setter sets nothing, so the clock stays behind):
# the first run makes the change, the next would bring the day's changes past 1000 s.
sync 0 "clock set, " RECORD LD_PRELOAD="$faketime" FAKETIME=-999 XDG_STATE_HOME="$scratch/walk" -- \
  --sync "$(server honest-2)"
sync 1 "in all, needs a person's word" RECORD LD_PRELOAD="$faketime" FAKETIME=-999 XDG_STATE_HOME="$scratch/walk" -- \
  --sync "$(server honest-2)"
[ "$(calls)" = 0 ] || fail "changes made unasked went past 1000 s in a day"
# No time: a key exchange that nobody answers.
sync 1 "nts://localhost:$closed" -- --sync "nts://localhost:$closed"
# Plain fake servers on port 123, which the program always asks (binding it needs root).
fake() {  # fake AHEAD: starts a fake server, and prints its address
  local out=$scratch/fake-$RANDOM
  # (The scratch folder in its environment ends it with the test.)
  TMPDIR=$scratch python3 "$here/fake_ntp_server.py" "$1" > "$out" &
  for _ in $(seq 50); do [ -s "$out" ] && break; sleep 0.1; done
  head -1 "$out"
}
if [ "$(id -u)" = 0 ]; then
  list="$(fake 0) $(fake 0) $(fake 0)"
  ahead=$(fake 10) far=$(fake 2000)
  sync 0 "3 of 3 servers agree" RECORD -- --sync $list
  sync 1 "it lacks the right to set the clock (CAP_SYS_TIME)" -- --sync "$ahead"
  sync 1 "makes it with --allow-big-step" RECORD -- --sync "$far"
  sync 0 "clock set at the user's word" RECORD -- --sync --allow-big-step "$far"
else
  echo "sync command: the plain fake servers need port 123, which needs root; they are left out"
fi
# Without servers, those the window keeps.
mkdir -p "$XDG_CONFIG_HOME/Quorvel"
printf '[General]\nservers=%s\n' "$(server liar-1)" > "$XDG_CONFIG_HOME/Quorvel/quorvel.conf"
sync 0 "$(server liar-1) (127.0.0.1): stratum" RECORD -- --sync
# A wrong command line, said in words.
sync 2 "" -- --allow-big-step
sync 2 "" -- --sync --bogus
sync 2 "" -- --sync ''
grep -q "no server was given" "$scratch/stderr" || fail "--sync '' said: $(cat "$scratch/stderr")"
sync 2 "" -- --sync nts:foo
grep -q "'nts:foo' is not a server: write nts://HOST" "$scratch/stderr" || fail "--sync nts:foo said: $(cat "$scratch/stderr")"
echo "sync command: passed"
