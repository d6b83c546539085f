#!/usr/bin/env bash
# A throwaway code-signing certificate for the tests, in FOLDER: ca.pem, the CA that
# made it (trusted by nothing but the signature checks), code.p12 with the certificate
# and its key, and password, the file holding the PKCS#12 password.
#
#   make-test-signing.sh FOLDER
set -euo pipefail
cd "$1"
umask 077
openssl rand -hex 16 | tr -d '\n' > password
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj "/CN=Quorvel Test Signing CA" \
  -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign > /dev/null 2>&1
openssl req -newkey rsa:2048 -nodes -keyout code.key -out code.csr -subj "/CN=The Quorvel developers (test)" \
  > /dev/null 2>&1
printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' > code.ext
openssl x509 -req -in code.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile code.ext -out code.pem \
  > /dev/null 2>&1
openssl pkcs12 -export -inkey code.key -in code.pem -certfile ca.pem -out code.p12 -passout file:password
rm -f ca.key code.key code.csr
