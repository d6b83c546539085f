#!/usr/bin/env bash
# A real NTS server for the tests: Debian's chronyd, taken out of its package into the
# build folder (installing the package would replace this machine's time service),
# serving NTS on loopback with a throwaway CA and server certificate. It runs with -x
# and without CAP_SYS_TIME: it never touches the clock.
#
#   nts_server.sh start BUILD_DIR   starts it; BUILD_DIR/nts-server/ports then holds
#                                   "KE_PORT NTP_PORT", ca.pem the two CAs to trust
#                                   (first-ca.pem, which made every certificate but
#                                   second-root's, and second-ca.pem), other-ca.pem
#                                   one not to trust, inspection-ca.pem an inspecting
#                                   proxy's, and server.*, moving.* the certificates
#                                   and keys; and the servers for lists beside it, each
#                                   "NAME KE_PORT NTP_PORT" in BUILD_DIR/nts-server/servers:
#                                   honest-2, honest-3 as the first; second-root as
#                                   honest, the second CA's; liar-1, liar-2 10 s
#                                   ahead and future-1..3 400 days ahead, with genuine
#                                   keys (libfaketime); stranger, whose certificate for
#                                   localhost the other CA made; and expired, whose
#                                   certificate expired yesterday; and the servers of
#                                   the window's default text, each at an address of
#                                   its own on port 4460 with a certificate for its
#                                   name, "ROLE NAME ADDRESS" in BUILD_DIR/nts-server/names
#                                   for the tests' resolver: "default" for the four
#                                   honest ones, "ahead" for one 10 s ahead; and web
#                                   servers (tests/web_server.py), each "NAME HTTPS_PORT
#                                   HTTP_PORT" in BUILD_DIR/nts-server/web: web-1..3
#                                   honest, web-second-root honest, the second CA's,
#                                   web-ahead 5 s ahead, web-stranger the other
#                                   CA's, web-no-date without a Date header, web-trickle
#                                   a byte every 50 ms, web-counted that counts its
#                                   requests in web-counted.count, web-close 5 s ahead
#                                   that closes each connection after an answer,
#                                   web-interim that floods interim answers,
#                                   web-jumping whose Date jumps 5 s to and fro,
#                                   web-backends as two backends 0.3 s apart behind
#                                   one name, a new connection each answer, and
#                                   web-backends-certificates the same with a
#                                   certificate each, web-two-dates with two Date
#                                   headers, web-body that sends a body after a HEAD
#                                   answer's head, web-old-tls of TLS 1.0 and 1.1
#                                   alone (each TLS one takes ALPN http/1.1 alone); and
#                                   proxies that do CONNECT alone
#                                   (tests/connect_proxy.py), "proxy PORT",
#                                   "proxy-password PORT" (which asks for a password),
#                                   "proxy-interim PORT" (which floods interim
#                                   answers) and "proxy-inspecting PORT" (which ends
#                                   TLS itself for web-a.example, web-b.example and
#                                   web-c.example with inspection-ca.pem's
#                                   certificates, and tells a Date 730 days ahead)
#   nts_server.sh stop BUILD_DIR    stops it, and its key-exchange helper, and returns
#                                   once they are gone
set -eu
action=$1
build=$(cd "$2" && pwd)
dir=$build/nts-server
chronyd=$build/chrony/usr/sbin/chronyd
tests=$(cd "$(dirname "$0")" && pwd)
. "$(dirname "$0")/scratch.sh"

stop() {
  for pidfile in "$dir"/chronyd.pid "$dir"/*/chronyd.pid; do
    [ -f "$pidfile" ] || continue
    kill "$(cat "$pidfile")" 2>/dev/null || true
    rm -f "$pidfile"
  done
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

faketime_library=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
if [ -z "$faketime_library" ]; then
  echo "libfaketime is missing (Debian's faketime package)" >&2
  exit 1
fi
# Certificates are made a day before, as real ones are issued before they are used: a
# client whose clock is a little behind finds them valid. They are valid for two days.
backdated() {
  env LD_PRELOAD="$faketime_library" FAKETIME=-1d "$@"
}

# The two CAs the client is told to trust (ca.pem holds both), long-lived as real roots
# are (from 600 days ago for 1500 days); one it isn't; and a company's TLS-inspecting
# proxy's, which one test trusts alone.
root() {
  env LD_PRELOAD="$faketime_library" FAKETIME=-600d openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 \
    -nodes -keyout "$1.key" -out "$1.pem" -days 1500 -subj "/CN=$2" >/dev/null 2>&1
}
root first-ca "Quorvel Test CA"
root second-ca "Quorvel Second Test CA"
cat first-ca.pem second-ca.pem > ca.pem
backdated openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout other-ca.key \
  -out other-ca.pem -days 2 -subj "/CN=Quorvel Other Test CA" >/dev/null 2>&1
root inspection-ca "Corp TLS Inspection CA"

# NAME.pem and a key of its own, NAME.key, for the name HOST, made by CA at the time
# FAKETIME says and valid for DAYS.
certificate() {
  name=$1 host=$2 ca=$3 made=$4 days=$5
  printf 'subjectAltName=DNS:%s\n' "$host" > "$name.ext"
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout "$name.key" -out "$name.csr" \
    -subj "/CN=$host" >/dev/null 2>&1
  env LD_PRELOAD="$faketime_library" FAKETIME="$made" openssl x509 -req -in "$name.csr" -CA "$ca.pem" \
    -CAkey "$ca.key" -CAcreateserial -days "$days" -extfile "$name.ext" -out "$name.pem" >/dev/null 2>&1
  chmod 600 "$name.key"
}
# The first server's certificate, the one for moving.test (a name the tests' resolver
# answers), and one for each server of the lists: every server has a key of its own.
certificate server localhost first-ca -1d 2
certificate moving moving.test first-ca -1d 2
for name in honest-2 honest-3 liar-1 liar-2 future-1 future-2 future-3; do
  certificate "$name" localhost first-ca -1d 2
done
certificate second-root localhost second-ca -1d 2
certificate stranger localhost other-ca -1d 2
for name in web-1 web-2 web-3 web-ahead web-no-date web-trickle web-counted web-close web-interim web-jumping \
  web-backends web-backends-other web-two-dates web-body web-old-tls; do
  certificate "$name" localhost first-ca -1d 2
done
certificate web-second-root localhost second-ca -1d 2
# One that expired yesterday, and old ones that expired 510 days ago, all made by the
# trusted CA, the last for three servers together.
certificate expired localhost first-ca -3d 2
for name in old-1 old-2 old-3 old-shared; do certificate "$name" localhost first-ca -540d 30; done
# The window's default servers, under their own names; and one 10 s ahead that holds a
# certificate for the third name.
default_names="time.cloudflare.com any.time.nl nts.netnod.se ptbtime1.ptb.de"
for host in $default_names; do certificate "default-$host" "$host" first-ca -1d 2; done
ahead_name=nts.netnod.se
certificate ahead "$ahead_name" first-ca -1d 2
# What the inspecting proxy shows for three names, a key each, valid for years.
mkdir inspected
for host in web-a.example web-b.example web-c.example; do certificate "inspected/$host" "$host" inspection-ca -1d 1000; done

# Sets $port to a free high port that no server of this run has taken yet (a server
# just started may not listen yet), below the ports the system hands out to outgoing
# connections (a busy run's clients held one the moment a server was to bind it). Not
# in a subshell, so that $taken grows.
taken=" "
read -r first_outgoing _ < /proc/sys/net/ipv4/ip_local_port_range
free_port() {
  while :; do
    port=$(shuf -i "10000-$((first_outgoing - 1))" -n 1)
    case "$taken" in *" $port "*) continue ;; esac
    ss -Htuln "sport = :$port" | grep -q . || { taken="$taken$port "; return; }
  done
}

# Starts a chronyd serving NTS in FOLDER with the certificate NAME.pem; any further
# words are the environment it runs with (libfaketime's). It listens at $bind, its key
# exchange on $ke_port_wanted when set, else on a free port. Writes FOLDER/ports.
bind=127.0.0.1
ke_port_wanted=
serve() {
  folder=$1 certificate=$2
  shift 2
  mkdir -p "$folder/dump"
  free_port
  ke_port=${ke_port_wanted:-$port}
  free_port
  ntp_port=$port
  cat > "$folder/chrony.conf" <<CONF
bindaddress $bind
bindcmdaddress /
cmdport 0
port $ntp_port
ntsport $ke_port
ntsserverkey $dir/$certificate.key
ntsservercert $dir/$certificate.pem
ntsdumpdir $folder/dump
allow 127.0.0.0/8
local stratum 10
pidfile $folder/chronyd.pid
CONF
  env "$@" setpriv --bounding-set -sys_time --inh-caps -sys_time -- "$chronyd" -x -u root -f "$folder/chrony.conf" \
    >"$folder/chronyd.log" 2>&1
  echo "$ke_port $ntp_port $bind" > "$folder/ports.wanted"
  folders="$folders $folder"
}


folders=
serve "$dir" server
for name in honest-2 honest-3 second-root; do serve "$dir/$name" "$name"; done
for name in liar-1 liar-2; do serve "$dir/$name" "$name" LD_PRELOAD="$faketime_library" FAKETIME=+10s; done
for name in future-1 future-2 future-3; do serve "$dir/$name" "$name" LD_PRELOAD="$faketime_library" FAKETIME=+400d; done
serve "$dir/stranger" stranger
serve "$dir/expired" expired
for name in old-1 old-2 old-3; do serve "$dir/$name" "$name" LD_PRELOAD="$faketime_library" FAKETIME=-536d; done
for name in shared-1 shared-2 shared-3; do serve "$dir/$name" old-shared LD_PRELOAD="$faketime_library" FAKETIME=-536d; done
# The default text names no port: these listen on 4460, each at an address of its own,
# in a block of loopback addresses where no other run's servers listen.
while :; do
  block=127.$(shuf -i 1-254 -n 1).$(shuf -i 1-254 -n 1)
  ss -Htln "sport = :4460" | grep -qF " $block." || break
done
ke_port_wanted=4460
last=10
for host in $default_names; do
  last=$((last + 1))
  bind=$block.$last
  serve "$dir/default-$host" "default-$host"
  echo "default $host $bind" >> names
done
bind=$block.$((last + 1))
serve "$dir/ahead" ahead LD_PRELOAD="$faketime_library" FAKETIME=+10s
echo "ahead $ahead_name $bind" >> names
bind=127.0.0.1
ke_port_wanted=

# Whether something listens at ADDRESS:PORT within 30 s: a chronyd under libfaketime
# took over 5 s to start beside a build that loaded every core.
listens_soon() {
  for _ in $(seq 600); do
    ss -Htln "src = $1 and sport = :$2" | grep -q . && return 0
    sleep 0.05
  done
  return 1
}

# They listen after a few hundred milliseconds.
for folder in $folders; do
  read -r ke_port ntp_port address < "$folder/ports.wanted"
  if ! listens_soon "$address" "$ke_port"; then
    echo "chronyd did not start in $folder:" >&2
    cat "$folder/chronyd.log" >&2
    stop
    exit 1
  fi
  [ "$folder" = "$dir" ] || [ "$ke_port" = 4460 ] || echo "$(basename "$folder") $ke_port $ntp_port" >> servers
done
cut -d " " -f 1,2 ports.wanted > ports && rm ports.wanted

# The web servers and proxies, in Python; each listens once its port answers.
listening=
web() {
  name=$1 certificate=$2
  shift 2
  free_port
  https_port=$port
  free_port
  http_port=$port
  env "$@" python3 "$tests/web_server.py" --cert "$dir/$certificate.pem" --key "$dir/$certificate.key" \
    --https "$https_port" --http "$http_port" $web_options >"$dir/$name.log" 2>&1 &
  echo "$name $https_port $http_port" >> web
  listening="$listening $https_port $http_port"
}
web_options=
for name in web-1 web-2 web-3 web-second-root; do web "$name" "$name"; done
web web-ahead web-ahead LD_PRELOAD="$faketime_library" FAKETIME=+5s FAKETIME_DONT_FAKE_MONOTONIC=1
web web-stranger stranger
web_options=--no-date
web web-no-date web-no-date
web_options=--trickle
web web-trickle web-trickle
web_options="--count $dir/web-counted.count"
web web-counted web-counted
web_options="--close"
web web-close web-close LD_PRELOAD="$faketime_library" FAKETIME=+5s FAKETIME_DONT_FAKE_MONOTONIC=1
web_options=--interim-flood
web web-interim web-interim
web_options="--jump 5"
web web-jumping web-jumping
web_options="--close --turns 0.3"
web web-backends web-backends
web_options="--close --turns 0.3 --other-cert $dir/web-backends-other.pem --other-key $dir/web-backends-other.key"
web web-backends-certificates web-backends
for option in two-dates body old-tls; do
  web_options=--$option
  web "web-$option" "web-$option"
done
web_options=
# 730 days: the Date the inspecting proxy tells, ahead of this clock.
for name in proxy proxy-password proxy-interim proxy-inspecting; do
  free_port
  case $name in
    proxy) options= ;;
    proxy-password) options=--password ;;
    proxy-interim) options=--interim-flood ;;
    proxy-inspecting) options="--inspect $dir/inspected --ahead 63072000" ;;
  esac
  python3 "$tests/connect_proxy.py" --port "$port" $options --log "$dir/$name.log" >"$dir/$name.out" 2>&1 &
  echo "$name $port" >> web
  listening="$listening $port"
done
for listen_port in $listening; do
  if ! listens_soon 127.0.0.1 "$listen_port"; then
    echo "a web server or proxy did not start on port $listen_port:" >&2
    cat "$dir"/web-*.log "$dir"/*.out >&2
    stop
    exit 1
  fi
done
