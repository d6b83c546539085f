#!/usr/bin/env bash
# Installs into a scratch folder and validates the desktop files, builds the Debian
# package and lints it, checks what it holds, then starts the packaged program from
# an unpacked copy under a virtual X server and asks it to close.
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
app=org.example.quorvel

DESTDIR="$scratch/stage" cmake --install "$build" --prefix /usr > /dev/null
desktop-file-validate "$scratch/stage/usr/share/applications/$app.desktop"
appstreamcli validate --no-net "$scratch/stage/usr/share/metainfo/$app.metainfo.xml"

(cd "$build" && cpack -B "$scratch/package" > /dev/null)
deb="$scratch/package/quorvel_13.8.0_amd64.deb"
[ -f "$deb" ] || { echo "no $deb"; ls "$scratch/package"; exit 1; }
lintian --fail-on error "$deb"

dpkg-deb -f "$deb" Depends | grep -q libcap2-bin || { echo "Depends lacks libcap2-bin"; exit 1; }
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/quorvel ./usr/share/man/man1/quorvel.1.gz ./usr/share/applications/$app.desktop ./usr/share/metainfo/$app.metainfo.xml \
            ./usr/share/icons/hicolor/{32x32,48x48,64x64,96x96,128x128}/apps/$app.png; do
  grep -qx "$path" <<< "$contents" || { echo "package lacks $path"; exit 1; }
done

dpkg-deb -x "$deb" "$scratch/root"
xvfb-run -a bash -c '
  "$1" & program=$!
  timeout 30 xdotool search --sync --onlyvisible --name "^Quorvel\$" > /dev/null
  kill -TERM $program
  wait $program
' check "$scratch/root/usr/bin/quorvel"
echo "package_check: passed"
