#!/usr/bin/env bash
# The Windows installer under Wine, in a throwaway Wine prefix: its signatures, when
# QUORVEL_SIGNING_CA names the CA of the certificate it was signed with; an earlier version
# installs silently and this one replaces it in place; the program, the setter's running
# service, its shortcut, its Event Log sources and its Apps & features entry are there;
# the installed program asks for no elevation, answers --version, starts, shows its
# window, where Enter in the server field opens nothing, and its About window, which
# Escape closes, and closes; as root, a sync steps the clock through the service (run
# from the tests' copy of the setter, whose SetSystemTime writes the time down), and
# says so when the service is stopped, and when it is gone; the uninstaller, silent,
# takes everything back. No clock call is reached.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
setup=$(echo "$build"/quorvel-*-setup.exe)
[ -f "$setup" ] || { echo "installer check: no installer in $build"; exit 1; }
version=$(sed -n 's/^project(Quorvel VERSION \([0-9.]*\) .*/\1/p' "$here/../CMakeLists.txt")
. "$here/../tests/scratch.sh"
enter_scratch_folder
export WINEPREFIX=$scratch/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY= TMPDIR=$scratch
trap 'status=$?; wineserver -k 2> /dev/null; leave_scratch_folder "$status"' EXIT
fail() { echo "installer check: $*"; exit 1; }

wineboot --init > /dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f > /dev/null 2>&1
folder="$WINEPREFIX/drive_c/Program Files/Quorvel"
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quorvel.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvel'
eventlog_key='HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\Quorvel'
setter_eventlog_key='HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\QuorvelSetTime'
value() { wine reg query "$1" /v "$2" 2> /dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }

# An earlier version, the same program under another number, then this one over it.
makensis -V1 -DVERSION=1.0.0.0 -DPROGRAM="$build/package/quorvel.exe" -DTLSMODULE="$build/package/quorvel-tls.dll" \
  -DSETTER="$build/package/quorvel-set-time.exe" \
  -DEXAMPLE="$here/../docs/quorvel-task.xml" -DICON="$here/../resources/quorvel.ico" \
  -DOUTFILE="$scratch/earlier-setup.exe" "$here/quorvel.nsi"
wine "$scratch/earlier-setup.exe" /S
wineserver -w
[ "$(value "$uninstall_key" DisplayVersion)" = 1.0.0.0 ] || fail "the earlier version is not installed"
wine "$setup" /S
wineserver -w

[ -f "$folder/quorvel.exe" ] || fail "no quorvel.exe in Program Files"
[ -f "$folder/quorvel-tls.dll" ] || fail "no quorvel-tls.dll beside quorvel.exe"
[ -f "$folder/quorvel-set-time.exe" ] || fail "no quorvel-set-time.exe beside quorvel.exe"
service_state() { wine sc query QuorvelSetTime 2> /dev/null | tr -d '\r' | sed -n 's/^ *STATE *: *\([0-9]*\).*/\1/p'; }
[ "$(service_state)" = 4 ] || fail "the setter's service is not running (state '$(service_state)')"
[ -f "$folder/quorvel-task.xml" ] || fail "no example Task Scheduler task beside quorvel.exe"
[ -f "$folder/uninstall.exe" ] || fail "no uninstaller"
[ -f "$shortcut" ] || fail "no Start-menu shortcut"
[ "$(value "$uninstall_key" DisplayVersion)" = "$version" ] || fail "Apps & features shows no version $version"
[ "$(value "$uninstall_key" DisplayName)" = Quorvel ] || fail "Apps & features shows no name"
[ -n "$(value "$uninstall_key" Publisher)" ] || fail "Apps & features shows no publisher"
[ -n "$(value "$uninstall_key" DisplayIcon)" ] || fail "Apps & features shows no icon"
[ "$(value "$uninstall_key" EstimatedSize)" != "" ] || fail "Apps & features shows no size"
value "$eventlog_key" EventMessageFile | grep -qi 'quorvel.exe' || fail "no Event Log source"
value "$setter_eventlog_key" EventMessageFile | grep -qi 'quorvel-set-time.exe' || fail "no Event Log source of the setter"
[ "$(find "$WINEPREFIX/drive_c/Program Files" -maxdepth 1 -iname 'quorvel*' | wc -l)" = 1 ] ||
  fail "the upgrade did not take the earlier installation's place"

# Every file that ships, and the uninstaller the installer wrote, carries a signature
# that the signing CA vouches for, when the build was signed with one.
if [ -n "${QUORVEL_SIGNING_CA:-}" ]; then
  for signed in "$setup" "$build/package/quorvel.exe" "$build/package/quorvel-tls.dll" \
    "$build/package/quorvel-set-time.exe" "$folder/quorvel.exe" "$folder/quorvel-tls.dll" "$folder/quorvel-set-time.exe" \
    "$folder/uninstall.exe"; do
    osslsigncode verify -CAfile "$QUORVEL_SIGNING_CA" -in "$signed" > "$scratch/verify" 2>&1 ||
      fail "$(basename "$signed") carries no valid signature: $(tail -n 3 "$scratch/verify" | tr '\n' ' ')"
  done
fi

grep -qa 'level="asInvoker"' "$folder/quorvel.exe" || fail "the program asks for elevation"
grep -qa '>PerMonitorV2, PerMonitor</dpiAwareness>' "$folder/quorvel.exe" || fail "the program is not per-monitor V2 aware"

out=$(wine "$folder/quorvel.exe" --version | tr -d '\r')
[ "$out" = "Quorvel $version" ] || fail "the installed program's --version said '$out'"
status=0
wine "$folder/quorvel.exe" --bogus > /dev/null 2>&1 || status=$?
[ "$status" = 2 ] || fail "an unknown option ended with $status"

# The installed program starts and shows its window; Enter in the server field opens
# nothing; the menu (F10, Enter) shows its About window, which Escape closes; then it
# closes. Wine's desktop, started without a display by the steps above, must go first.
wineserver -w
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -u
  wine "$1" & program=$!
  main=$(timeout 30 xdotool search --sync --onlyvisible --name "^Quorvel\$" | head -1)
  [ -n "$main" ] || { echo "installer check: the installed program showed no window"; exit 1; }
  xdotool windowactivate --sync "$main" 2> /dev/null || xdotool windowfocus --sync "$main"
  # The server field has the focus: Enter there runs nothing and opens nothing.
  xdotool key Return
  if timeout 3 xdotool search --sync --onlyvisible --name "^About\$" > /dev/null; then
    echo "installer check: Enter in the server field opened the About window"; kill $program; exit 1
  fi
  xdotool key F10 Return
  about=$(timeout 15 xdotool search --sync --onlyvisible --name "^About\$" | head -1)
  [ -n "$about" ] || { echo "installer check: the menu showed no About window"; kill $program; exit 1; }
  xdotool key Escape
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    xdotool search --onlyvisible --name "^About\$" > /dev/null || break
    sleep 0.5
  done
  if xdotool search --onlyvisible --name "^About\$" > /dev/null; then
    echo "installer check: Escape did not close the About window"; kill $program; exit 1
  fi
  xdotool windowactivate --sync "$main" 2> /dev/null || xdotool windowfocus --sync "$main"
  xdotool key alt+F4
  timeout 15 tail --pid=$program -f /dev/null || { echo "installer check: the program did not close"; kill $program; exit 1; }
' check "$folder/quorvel.exe"

# As root (the fake server's port 123): a sync steps the clock through the service, run
# from the tests' copy of the setter; stopped, the service is said to be stopped.
synced() {  # synced PROGRAM STATUS WHAT: the sync ends with STATUS and says WHAT
  local out code=0
  out=$(timeout 120 wine "$1" --sync "$ahead" 2> /dev/null | tr -d '\r') || code=$?
  [ "$code" = "$2" ] && grep -qF -- "$3" <<< "$out" || fail "the sync ended with $code, not $2, and said '$out', not '$3'"
}
if [ "$(id -u)" = 0 ]; then
  python3 "$here/../tests/fake_ntp_server.py" 10 > "$scratch/ahead" & server=$!
  for _ in $(seq 50); do [ -s "$scratch/ahead" ] && break; sleep 0.1; done
  ahead=$(head -1 "$scratch/ahead")
  cp "$build/quorvel-set-time-recording.exe" "$scratch/"
  rm -f "$scratch/recorded-steps.txt"
  # (Wine's sc has no config: the service is made again, as the installer makes it.)
  wine net stop QuorvelSetTime > /dev/null 2>&1
  wine sc delete QuorvelSetTime > /dev/null 2>&1
  wine sc create QuorvelSetTime binPath= "$(winepath -w "$scratch/quorvel-set-time-recording.exe")" \
    obj= 'NT AUTHORITY\LocalService' start= auto > /dev/null 2>&1
  wine net start QuorvelSetTime > /dev/null 2>&1
  synced "$folder/quorvel.exe" 0 "clock set"
  [ "$(wc -l < "$scratch/recorded-steps.txt")" = 1 ] || fail "the service did not set the clock once: $(cat "$scratch/recorded-steps.txt" 2> /dev/null)"
  wine net stop QuorvelSetTime > /dev/null 2>&1
  synced "$folder/quorvel.exe" 1 "the clock setter, the service QuorvelSetTime, is stopped"
fi

wine "$folder/uninstall.exe" /S
# The uninstaller runs a copy of itself and returns at once.
wineserver -w
if [ "$(id -u)" = 0 ]; then
  synced "$build/quorvel.exe" 1 "the clock setter, the service QuorvelSetTime, is not installed"
  kill "$server"
fi
[ -z "$(service_state)" ] || fail "the uninstaller left the setter's service"
[ ! -e "$folder" ] || fail "the uninstaller left $(ls "$folder")"
[ ! -e "$shortcut" ] || fail "the uninstaller left the shortcut"
! wine reg query "$uninstall_key" > /dev/null 2>&1 || fail "the uninstaller left the Apps & features entry"
! wine reg query "$eventlog_key" > /dev/null 2>&1 || fail "the uninstaller left the Event Log source"
! wine reg query "$setter_eventlog_key" > /dev/null 2>&1 || fail "the uninstaller left the setter's Event Log source"
echo "installer check: passed"
