#!/usr/bin/env bash
# Installs into a scratch folder and validates the desktop files, builds the Debian
# package and lints it, checks what it holds, starts the packaged program from an
# unpacked copy under a virtual X server and asks it to close; then, as root,
# installs the package into a throwaway overlay of /usr, /etc and /var in a private
# mount namespace and checks what the window and the setter hold, and who may set
# the clock. What it starts has its scratch folder
# as HOME and TMPDIR and ends with it.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/scratch.sh"
enter_scratch_folder
export HOME=$scratch TMPDIR=$scratch
app=org.example.quorvel

DESTDIR="$scratch/stage" cmake --install "$build" --prefix /usr > /dev/null
desktop-file-validate "$scratch/stage/usr/share/applications/$app.desktop"
appstreamcli validate --no-net "$scratch/stage/usr/share/metainfo/$app.metainfo.xml"

(cd "$build" && cpack -B "$scratch/package" > /dev/null)
deb=$(echo "$scratch"/package/quorvel_*_amd64.deb)
[ -f "$deb" ] || { echo "no $deb"; ls "$scratch/package"; exit 1; }
# Nothing that a Debian maintainer would fix: no error, no warning, no note.
lintian -I --fail-on error,warning,info "$deb"
if lintian -I "$deb" | grep -E '^[A-Z]: quorvel: hardening-'; then echo "the program is not built hardened"; exit 1; fi

for needed in adduser libcap2-bin libssl3; do
  dpkg-deb -f "$deb" Depends | grep -q "$needed" || { echo "Depends lacks $needed"; exit 1; }
done
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/quorvel ./usr/libexec/quorvel/quorvel-set-time ./usr/lib/"$(dpkg-architecture -qDEB_HOST_MULTIARCH)"/quorvel/libquorvel-tls.so ./usr/share/man/man1/quorvel.1.gz ./usr/share/applications/$app.desktop ./usr/share/metainfo/$app.metainfo.xml \
            ./usr/share/doc/quorvel/examples/quorvel-sync.service ./usr/share/doc/quorvel/examples/quorvel-sync.timer \
            ./usr/share/icons/hicolor/{32x32,48x48,64x64,96x96,128x128}/apps/$app.png; do
  grep -qx "$path" <<< "$contents" || { echo "package lacks $path"; exit 1; }
done

dpkg-deb -x "$deb" "$scratch/root"
# The setter loads what sets the clock and nothing more: no Qt, no TLS, no network.
needed=$(readelf -d "$scratch/root/usr/libexec/quorvel/quorvel-set-time" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p' | sort | tr '\n' ' ')
[ "$needed" = "ld-linux-x86-64.so.2 libc.so.6 libcap.so.2 " ] || { echo "the setter loads $needed"; exit 1; }
entry="$scratch/root/usr/share/applications/$app.desktop"
grep -qx 'TryExec=quorvel' "$entry" || { echo "desktop entry lacks TryExec"; exit 1; }
# On X11 the desktop ties the window to its entry by the window's class.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$wm_class" ] || { echo "desktop entry lacks StartupWMClass"; exit 1; }
xvfb-run -a bash -c '
  "$1" & program=$!
  timeout 30 xdotool search --sync --onlyvisible --name "^Quorvel\$" > /dev/null
  xdotool search --onlyvisible --class "^$2\$" > /dev/null || { echo "the window'"'"'s X11 class is not $2"; kill $program; exit 1; }
  kill -TERM $program
  wait $program
' check "$scratch/root/usr/bin/quorvel" "$wm_class"

# On Wayland by the application id: the program, under a headless compositor, must
# name its entry (the protocol log shows what it sends).
runtime="$scratch/runtime"
mkdir -m 700 "$runtime"
XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --socket=check --idle-time=0 > "$scratch/weston.log" 2>&1 &
compositor=$!
for _ in $(seq 100); do [ -S "$runtime/check" ] && break; sleep 0.1; done
XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=check QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 \
  "$scratch/root/usr/bin/quorvel" 2> "$scratch/wayland.log" &
program=$!
for _ in $(seq 100); do grep -q set_app_id "$scratch/wayland.log" && break; sleep 0.1; done
kill -TERM "$program" "$compositor"
wait "$program" "$compositor" || true
grep -q "set_app_id(\"$app\")" "$scratch/wayland.log" || {
  echo "on Wayland the window does not name its desktop entry $app:"; grep -m3 set_app_id "$scratch/wayland.log"; exit 1; }

if [ "$(id -u)" != 0 ]; then
  echo "package_check: passed (not root: the installed modes and who may start the program were not checked)"
  exit 0
fi
unshare --mount --propagation private "$here/check-installed.sh" "$deb" "$scratch" "$build/decoy-plugins"
echo "package_check: passed"
