#!/usr/bin/env bash
# Signs Windows files in place with Authenticode (osslsigncode), when a certificate is
# given in the environment:
#   SIGN_PKCS12         the publisher's code-signing certificate and key (PKCS#12)
#   SIGN_PASSWORD_FILE  the file holding its password, read by osslsigncode itself, so
#                       the password is never on a command line, in a log or copied
#   SIGN_TIMESTAMP_URL  an RFC 3161 time-stamping service, when one is reachable: the
#                       signature then stays valid after the certificate expires
# Without SIGN_PKCS12 it leaves the files unsigned, and with --announce says so.
#
#   sign-windows.sh [--announce] FILE...
set -euo pipefail
announce=false
if [ "${1:-}" = --announce ]; then
  announce=true
  shift
fi
if [ -z "${SIGN_PKCS12:-}" ]; then
  if $announce; then echo "Windows package: unsigned (no SIGN_PKCS12 given; docs/windows.md says how to sign)"; fi
  exit 0
fi
[ -r "$SIGN_PKCS12" ] || { echo "sign-windows: SIGN_PKCS12 ($SIGN_PKCS12) can't be read" >&2; exit 1; }
[ -r "${SIGN_PASSWORD_FILE:-}" ] || { echo "sign-windows: SIGN_PASSWORD_FILE is not given or can't be read" >&2; exit 1; }
timestamp=()
if [ -n "${SIGN_TIMESTAMP_URL:-}" ]; then timestamp=(-ts "$SIGN_TIMESTAMP_URL"); fi
for file in "$@"; do
  osslsigncode sign -pkcs12 "$SIGN_PKCS12" -readpass "$SIGN_PASSWORD_FILE" -h sha256 -n Quorvel \
    -i https://quorvel.example.org/ "${timestamp[@]}" -in "$file" -out "$file.signed" > /dev/null
  mv "$file.signed" "$file"
done
if $announce; then echo "Windows package: signed by the certificate of SIGN_PKCS12"; fi
