#!/usr/bin/env bash
# screenshots.sh BUILD WINDOWS_BUILD OUT: pictures of the real program for README and
# the AppStream file: the Qt window under a virtual X server and the Win32 window under
# Wine, each as it opens and with its About window, framed by a window manager. Wine
# runs in a throwaway prefix; nothing is synced, so no request leaves the machine.
set -euo pipefail
# The window of the title $1 once it is shown, within a minute. (xdotool's own wait
# can miss a window that the window manager maps anew in its frame.)
shown_window() {
  local window
  for _ in $(seq 120); do
    window=$(xdotool search --onlyvisible --name "^$1\$" 2> /dev/null | head -1) || true
    [ -n "$window" ] && { echo "$window"; return; }
    sleep 0.5
  done
  return 1
}

# Under the display: starts the program ($2...), and takes its window, its About window
# and its History window ($1-main.png, $1-about.png, $1-history.png) once each has
# painted. They open from the menu: F10 and Enter (Right for the second item) on
# Windows, a click on the menu bar's item in Qt; Escape closes them.
shoot() {
  local name=$1 program main about history
  shift
  openbox > /dev/null 2>&1 &
  sleep 1
  "$@" > /dev/null 2>&1 &
  program=$!
  main=$(shown_window Quorvel) || { echo "screenshots: $name showed no window" >&2; return 1; }
  sleep 2
  import -window "$main" -frame "$out/$name-main.png"
  xdotool windowactivate --sync "$main" 2> /dev/null || xdotool windowfocus --sync "$main"
  case $name in
    windows) xdotool key F10 Return ;;
    *) xdotool mousemove --window "$main" 20 10 click 1 ;;
  esac
  about=$(shown_window About) || { echo "screenshots: $name showed no About window" >&2; return 1; }
  sleep 2
  import -window "$about" -frame "$out/$name-about.png"
  xdotool key Escape
  sleep 1
  xdotool windowactivate --sync "$main" 2> /dev/null || xdotool windowfocus --sync "$main"
  case $name in
    windows) xdotool key F10 Right Return ;;
    *) xdotool mousemove --window "$main" 70 10 click 1 ;;
  esac
  history=$(shown_window History) || { echo "screenshots: $name showed no History window" >&2; return 1; }
  sleep 2
  import -window "$history" -frame "$out/$name-history.png"
  kill "$program"
}
# The script runs itself under each display: screenshots.sh --shoot OUT NAME PROGRAM...
if [ "$1" = --shoot ]; then
  out=$2
  shift 2
  shoot "$@"
  exit
fi

build=$(cd "$1" && pwd) windows=$(cd "$2" && pwd) out=$(cd "$3" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/.."
. tests/scratch.sh
enter_scratch_folder
export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime WINEPREFIX=$scratch/wine-prefix WINEDEBUG=-all \
  WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
wineboot --init > /dev/null 2>&1 || true
wineserver -w


# A copy without the capability the build may have given the program.
cp "$build/quorvel" "$build/libquorvel-tls.so" "$scratch/"
xvfb-run -a -s "-screen 0 1024x768x24" "$here/screenshots.sh" --shoot "$out" linux "$scratch/quorvel"
xvfb-run -a -s "-screen 0 1024x768x24" "$here/screenshots.sh" --shoot "$out" windows wine "$windows/quorvel.exe"
echo "screenshots: $out/linux-main.png, linux-about.png, linux-history.png, windows-main.png, windows-about.png," \
  "windows-history.png"
