#!/bin/sh
# Builds a static OpenSSL for Windows (mingw-w64) from Debian's source package of the
# version this machine's libssl-dev has, so both systems run the same library. The
# result is kept per version and build options outside the build folder, so one
# machine builds it once. Prints the installed prefix on its last line.
#
# The source comes through this machine's own apt sources (their deb lines turned into
# deb-src in a private apt state), so no host is named here.
set -eu

version=$(dpkg-query -W -f='${Version}' libssl-dev)
# Only what Network Time Security needs stays: TLS 1.3 (1.2 for a clear refusal),
# X.509 checks, AES, SHA-2, ECDHE and the CMAC that AES-SIV is made of.
# OpenSSL reads no configuration file at its start (no-autoload-config; the TLS module
# also tells it to read none, which OpenSSL 3 would still do at its first use), and the
# folders compiled into it are Windows folders that only administrators can write
# (OpenSSL's own, ssl, is taken under the prefix): a folder of the build machine would
# be taken on the current drive, where any user may create it.
options="no-shared no-tests no-module no-legacy no-engine no-comp no-dso no-ssl3 no-dtls no-srp \
no-idea no-seed no-md4 no-mdc2 no-rc2 no-rc4 no-rc5 no-bf no-cast no-camellia no-aria no-sm2 no-sm3 \
no-sm4 no-whirlpool no-cms no-ts no-ocsp no-ct no-srtp no-ui-console no-autoload-config --openssldir=ssl"
windows_folder="C:/Program Files/Quorvel/OpenSSL"
tag=$(printf '%s %s %s' "$version" "$options" "$windows_folder" | sha256sum | cut -c1-12)
cache=${QUORVEL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvel}
prefix=$cache/openssl-mingw64-$tag

if [ -f "$prefix/lib/libssl.a" ] && [ -f "$prefix/lib/libcrypto.a" ]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
work=$(mktemp -d "$cache/work-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/apt/lists/partial" "$work/apt/parts" "$work/src"

# deb-src twins of the enabled deb sources, both formats.
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$list" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list"
done >"$work/apt/sources.list"
for sources in /etc/apt/sources.list.d/*.sources; do
  [ -f "$sources" ] && sed 's/^Types:.*\bdeb\b.*$/Types: deb-src/' "$sources" >"$work/apt/parts/$(basename "$sources")"
done

apt_private() {
  apt-get -q -o Dir::Etc::SourceList="$work/apt/sources.list" -o Dir::Etc::SourceParts="$work/apt/parts" \
    -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache::Archives="$work/apt" -o APT::Sandbox::User=root "$@"
}
apt_private update >&2
# The upstream tarball alone (apt checks it against the signed index): Debian's own
# changes are for Debian's paths and packaging, and the mirrors don't always keep them.
(cd "$work/src" && apt_private source --download-only --tar-only "openssl=$version" >&2)
tar -xf "$work/src"/openssl_*.orig.tar.* -C "$work/src"
cd "$work/src"/openssl-*/
# shellcheck disable=SC2086
./Configure mingw64 $options --cross-compile-prefix=x86_64-w64-mingw32- --prefix="$windows_folder" \
  --libdir=lib >&2
make -j "$(nproc)" build_libs >&2
# The prefix names the Windows folder, so the libraries and headers are taken from the
# build tree rather than installed.
rm -rf "$prefix.partial"
mkdir -p "$prefix.partial/lib" "$prefix.partial/include/openssl"
cp libssl.a libcrypto.a "$prefix.partial/lib/"
cp include/openssl/*.h "$prefix.partial/include/openssl/"
mv "$prefix.partial" "$prefix"
echo "$prefix"
