#!/usr/bin/env bash
# A real NTS server for the tests: Debian's chronyd, taken out of its package into the
# build folder (installing the package would replace this machine's time service),
# serving NTS on loopback with a throwaway CA and server certificate. It runs with -x
# and without CAP_SYS_TIME: it never touches the clock.
#
#   nts_server.sh start BUILD_DIR   starts it; BUILD_DIR/nts-server/ports then holds
#                                   "KE_PORT NTP_PORT", ca.pem, other-ca.pem the CAs,
#                                   and server.*, moving.* the certificates and keys
#   nts_server.sh stop BUILD_DIR    stops it, and its key-exchange helper, and returns
#                                   once they are gone
set -eu
action=$1
build=$(cd "$2" && pwd)
dir=$build/nts-server
chronyd=$build/chrony/usr/sbin/chronyd
. "$(dirname "$0")/scratch.sh"

stop() {
  if [ -f "$dir/chronyd.pid" ]; then
    kill "$(cat "$dir/chronyd.pid")" 2>/dev/null || true
    rm -f "$dir/chronyd.pid"
  fi
  # The helper, and a chronyd whose pid file is lost, name the folder on their command line.
  end_processes_in "$dir"
}

if [ "$action" = stop ]; then
  stop
  exit 0
fi

if [ ! -x "$chronyd" ]; then
  scratch=$(mktemp -d)
  (cd "$scratch" && apt-get download chrony >/dev/null 2>&1 && dpkg-deb -x chrony_*.deb "$build/chrony")
  rm -rf "$scratch"
fi

stop
rm -rf "$dir"
mkdir -p "$dir/dump"
cd "$dir"

# The CA the client is told to trust, a second one it isn't, the server's certificate
# for the name localhost alone, and one the same CA made for moving.test alone (a name
# the tests' resolver answers).
certificate_authority() {
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout "$1.key" -out "$1.pem" \
    -days 2 -subj "/CN=$2" >/dev/null 2>&1
}
certificate_authority ca "Quorvel Test CA"
certificate_authority other-ca "Quorvel Other Test CA"
openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout server.key -out server.csr \
  -subj "/CN=localhost" >/dev/null 2>&1
printf 'subjectAltName=DNS:localhost\n' > server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile server.ext \
  -out server.pem >/dev/null 2>&1
openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout moving.key -out moving.csr \
  -subj "/CN=moving.test" >/dev/null 2>&1
printf 'subjectAltName=DNS:moving.test\n' > moving.ext
openssl x509 -req -in moving.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile moving.ext \
  -out moving.pem >/dev/null 2>&1
chmod 600 server.key moving.key

# Two free high ports, for the key exchange and NTP.
free_port() {
  while :; do
    port=$(shuf -i 20000-60999 -n 1)
    ss -Htuln "sport = :$port" | grep -q . || { echo "$port"; return; }
  done
}
ke_port=$(free_port)
ntp_port=$(free_port)
while [ "$ntp_port" = "$ke_port" ]; do ntp_port=$(free_port); done

cat > chrony.conf <<CONF
bindaddress 127.0.0.1
bindcmdaddress /
cmdport 0
port $ntp_port
ntsport $ke_port
ntsserverkey $dir/server.key
ntsservercert $dir/server.pem
ntsdumpdir $dir/dump
allow 127.0.0.1
local stratum 10
pidfile $dir/chronyd.pid
CONF

setpriv --bounding-set -sys_time --inh-caps -sys_time -- "$chronyd" -x -u root -f "$dir/chrony.conf" \
  >"$dir/chronyd.log" 2>&1
# It listens after a few hundred milliseconds.
for _ in $(seq 100); do
  if ss -Htln "sport = :$ke_port" | grep -q .; then
    echo "$ke_port $ntp_port" > ports
    exit 0
  fi
  sleep 0.05
done
echo "chronyd did not start:" >&2
cat "$dir/chronyd.log" >&2
exit 1
