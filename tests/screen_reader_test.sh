#!/usr/bin/env bash
# What a blind user hears of a sync: Debian's screen reader, Orca, runs headless under a
# virtual X server, with a window manager (without one no window is active and Orca has
# no focus) and the accessibility bus; the program starts, the server field gets an
# address where nothing answers, and Enter on the Sync button runs a sync. Orca's debug
# log holds every line it spoke: each new status must be among them. No clock is set:
# the address never answers.
#
# Everything runs in a scratch HOME and ends with the test, speech-dispatcher too, a
# daemon that outlives the session bus.
#
# Orca runs once for an account: started with --replace it kills every other Orca of
# the account, and without it refuses to start beside one. Runs of this test (of other
# build folders, say) therefore take turns, by a lock of the machine's; and a run never
# ends an Orca that isn't its own: beside another (a user's own screen reader) it skips.
set -uo pipefail
if [ -z "${QUORVEL_SCREEN_READER_TURN:-}" ]; then
  QUORVEL_SCREEN_READER_TURN=1 exec flock --close /tmp/quorvel-screen-reader.lock bash "$0" "$@"
fi
if pgrep -u "$(id -u)" -x orca > /dev/null; then
  echo "screen reader: skipped, another Orca runs for this account"
  exit 77
fi
program=$1
. "$(dirname "$0")/scratch.sh"
enter_scratch_folder
fail() {
  echo "screen reader: $*"
  if [ -f "$scratch/orca.log" ]; then
    grep "SPEECH OUTPUT" "$scratch/orca.log" | tail -n 20
    echo "events Orca had of the program: $(grep -c 'application | quorvel' "$scratch/orca.log")"
    echo "the session said:"
    tail -n 5 "$scratch/session"
  fi
  exit 1
}

# A home of its own, with no settings of the account running the test, and every
# process started below names it in its environment. The virtual X server's
# authority file goes there too (xvfb-run takes TMPDIR), so the server names it as well.
export HOME=$scratch TMPDIR=$scratch XDG_RUNTIME_DIR=$scratch/runtime
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME WAYLAND_DISPLAY QT_QPA_PLATFORM AT_SPI_BUS_ADDRESS
mkdir -m 700 "$XDG_RUNTIME_DIR"
# These machines have no sound card: through PulseAudio, which finds no device, an
# utterance never ends and Orca falls silent after its second. ALSA's null device
# ends each one at once.
printf 'pcm.!default { type null }\n' > "$scratch/.asoundrc"
mkdir -p "$scratch/.config/speech-dispatcher"
{ cat /etc/speech-dispatcher/speechd.conf; echo 'AudioOutputMethod "alsa"'; } \
  > "$scratch/.config/speech-dispatcher/speechd.conf"
# The test's own speech-dispatcher, at the place Orca looks for one (in XDG_RUNTIME_DIR),
# speaking before Orca starts; it names the scratch folder, and ends with it.
speech-dispatcher --run-daemon --timeout 0 > /dev/null 2>&1
timeout 30 spd-say --wait "ready" > /dev/null 2>&1 || fail "speech-dispatcher did not speak"

xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- bash -c '
  set -u
  program=$1 scratch=$2
  trap "kill \$(jobs -p) 2> /dev/null" EXIT
  openbox > /dev/null 2>&1 &
  /usr/libexec/at-spi-bus-launcher --launch-immediately > /dev/null 2>&1 &
  sleep 1
  # Orca writes its log line by line only to a terminal: it gets one of its own.
  script --quiet --flush --command "orca --debug-file /dev/tty" "$scratch/orca.log" < /dev/null > /dev/null 2>&1 &
  # Waits up to $2 s (30 when not given) until Orca has said $1.
  heard() {
    for _ in $(seq 1 $((2 * ${2:-30}))); do
      grep -qF "SPEECH OUTPUT: '"'"'$1" "$scratch/orca.log" 2> /dev/null && return 0
      sleep 0.5
    done
    return 1
  }
  heard "Screen reader on" || { echo "Orca did not start"; exit 1; }
  for _ in $(seq 1 60); do grep -q "ORCA: Startup complete" "$scratch/orca.log" && break; sleep 0.5; done
  # The program starts and its window is brought to the front, as a user clicking on it
  # does (a loaded window manager may leave a new window without the focus, and Orca
  # speaks the window that gets it).
  start_program() {
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" 2> "$scratch/record" &
    program_pid=$!
    window=$(timeout 30 xdotool search --sync --onlyvisible --name "^Quorvel\$" | head -1)
    [ -n "$window" ] || { echo "no window"; exit 1; }
    xdotool windowactivate --sync "$window" 2> /dev/null || xdotool windowfocus --sync "$window"
  }
  start_program
  # Orca can miss a window that shows while it is still connecting to the program; the
  # program started again, with Orca surely listening, is heard.
  if ! heard "Quorvel frame" 15; then
    echo "Orca did not hear the window at first; the program starts again"
    kill "$program_pid"
    wait "$program_pid" 2> /dev/null
    start_program
    heard "Quorvel frame" || { echo "Orca did not hear the window"; exit 1; }
  fi
  # Orca falls behind on a busy machine, and with more than 50 events waiting it drops
  # the ones it needs least, notifications among them: each key goes once Orca has
  # caught up with the last (its log has stopped growing for a second).
  settled() {
    local size=-1 now
    for _ in $(seq 1 30); do
      now=$(stat -c %s "$scratch/orca.log")
      [ "$now" = "$size" ] && return 0
      size=$now
      sleep 1
    done
    return 1
  }
  xdotool key ctrl+a
  xdotool type 127.0.0.99
  settled
  xdotool key Tab
  heard "Sync push button" || { echo "Orca did not hear the focus on Sync"; exit 1; }
  settled
  xdotool key Return
  for _ in $(seq 1 60); do
    grep -q "no reply within the time-out" "$scratch/record" && break
    sleep 0.5
  done
  # Orca hears the program only at its turns during the sync: it may be behind.
  heard "notification Sync time fail"
' screen-reader "$program" "$scratch" > "$scratch/session" 2>&1 || true

[ -s "$scratch/orca.log" ] || fail "Orca wrote no log: $(tail -n 5 "$scratch/session")"
grep -q "SPEECH OUTPUT: 'Quorvel frame" "$scratch/orca.log" || fail "Orca never spoke the window"
for status in "Start to sync time" "Sync time fail!"; do
  grep -qF "SPEECH OUTPUT: 'notification $status" "$scratch/orca.log" || fail "Orca did not speak \"$status\""
done
echo "screen reader: spoke every status"
