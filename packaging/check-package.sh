#!/usr/bin/env bash
# Installs into a scratch folder and validates the desktop files, builds the Debian
# package and lints it, checks what it holds, starts the packaged program from an
# unpacked copy under a virtual X server and asks it to close; then, as root,
# installs the package into a throwaway overlay of /usr, /etc and /var in a private
# mount namespace and checks who may start it.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
app=org.example.quorvel

DESTDIR="$scratch/stage" cmake --install "$build" --prefix /usr > /dev/null
desktop-file-validate "$scratch/stage/usr/share/applications/$app.desktop"
appstreamcli validate --no-net "$scratch/stage/usr/share/metainfo/$app.metainfo.xml"

(cd "$build" && cpack -B "$scratch/package" > /dev/null)
deb=$(echo "$scratch"/package/quorvel_*_amd64.deb)
[ -f "$deb" ] || { echo "no $deb"; ls "$scratch/package"; exit 1; }
lintian --fail-on error "$deb"
if lintian -I "$deb" | grep -E '^[A-Z]: quorvel: hardening-'; then echo "the program is not built hardened"; exit 1; fi

for needed in adduser libcap2-bin; do
  dpkg-deb -f "$deb" Depends | grep -q "$needed" || { echo "Depends lacks $needed"; exit 1; }
done
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/quorvel ./usr/share/man/man1/quorvel.1.gz ./usr/share/applications/$app.desktop ./usr/share/metainfo/$app.metainfo.xml \
            ./usr/share/icons/hicolor/{32x32,48x48,64x64,96x96,128x128}/apps/$app.png; do
  grep -qx "$path" <<< "$contents" || { echo "package lacks $path"; exit 1; }
done

dpkg-deb -x "$deb" "$scratch/root"
grep -qx 'TryExec=quorvel' "$scratch/root/usr/share/applications/$app.desktop" || { echo "desktop entry lacks TryExec"; exit 1; }
xvfb-run -a bash -c '
  "$1" & program=$!
  timeout 30 xdotool search --sync --onlyvisible --name "^Quorvel\$" > /dev/null
  kill -TERM $program
  wait $program
' check "$scratch/root/usr/bin/quorvel"

if [ "$(id -u)" != 0 ]; then
  echo "package_check: passed (not root: the installed modes and who may start the program were not checked)"
  exit 0
fi
unshare --mount --propagation private "$here/check-installed.sh" "$deb" "$scratch"
echo "package_check: passed"
