#!/usr/bin/env bash
# Run by check-package.sh as root in a private mount namespace: /usr, /etc and /var
# become overlays whose changes go to a scratch folder, so the machine itself is left
# untouched. Installs a stand-in of 13.8 (the window itself held the right then) and
# the package over it; checks that the window holds nothing and the setter alone holds
# the right, that anyone may start the window and only root and the group quorvel may
# set the clock, that a plugin of a user's own in the window gains nothing, that a
# failed setcap leaves the package configured, and that removal takes the programs
# but leaves the group.
#
#   check-installed.sh DEB SCRATCH DECOY_PLUGINS
set -euo pipefail
deb=$1
scratch=$2
decoy_plugins=$3
here=$(cd "$(dirname "$0")" && pwd)
for tree in usr etc var; do
  mkdir -p "$scratch/overlay/$tree/upper" "$scratch/overlay/$tree/work"
  mount -t overlay overlay -o "lowerdir=/$tree,upperdir=$scratch/overlay/$tree/upper,workdir=$scratch/overlay/$tree/work" "/$tree"
done
program=/usr/bin/quorvel
setter=/usr/libexec/quorvel/quorvel-set-time
fail() { echo "installed package: $*"; exit 1; }
# The syncs below reach the installed setter, which may step the clock: only a run that
# keeps the right out of reach of all it starts (make test) may go on.
bounding=$(awk '/^CapBnd:/ { print $2 }' /proc/self/status)
(( (16#$bounding >> 25) & 1 )) && fail "CAP_SYS_TIME is in reach: run this through make test (setpriv --bounding-set -sys_time)"

# 13.8 as it was installed: the window itself, root:quorvel 0754 with cap_sys_time=p.
old=$scratch/quorvel-13.8
mkdir -p "$old/DEBIAN" "$old/usr/bin"
cp /bin/true "$old/usr/bin/quorvel"
cp "$here/old-13.8/postinst" "$here/old-13.8/prerm" "$old/DEBIAN/"
printf 'Package: quorvel\nVersion: 13.8\nArchitecture: amd64\nMaintainer: The Quorvel developers <support@quorvel.example.org>\nDepends: adduser, libcap2-bin\nDescription: sets the clock (13.8, a stand-in)\n' > "$old/DEBIAN/control"
dpkg-deb --root-owner-group --build "$old" "$scratch/quorvel-13.8.deb" > /dev/null
dpkg --install "$scratch/quorvel-13.8.deb" > /dev/null
getcap "$program" | grep -q 'cap_sys_time=p' || fail "the stand-in of 13.8 is not as 13.8 installed"

dpkg --install "$deb" > /dev/null
[ "$(dpkg-query -W -f='${Status}' quorvel)" = "install ok installed" ] || fail "the upgrade over 13.8 is not configured"
[ "$(stat -c '%U:%G %a' "$program")" = "root:root 755" ] || fail "$program is $(stat -c '%U:%G %a' "$program")"
[ -z "$(getcap "$program")" ] || fail "the window holds a capability after the upgrade: $(getcap "$program")"
[ "$(stat -c '%U:%G %a' "$setter")" = "root:quorvel 750" ] || fail "$setter is $(stat -c '%U:%G %a' "$setter")"
getcap "$setter" | grep -q 'cap_sys_time=p' || fail "$setter lacks cap_sys_time=p"

useradd --no-create-home --no-user-group --shell /bin/sh quorvel-outsider
useradd --no-create-home --no-user-group --shell /bin/sh --groups quorvel quorvel-member
# From a shell that already runs as the account: setpriv itself still holds root's
# capabilities, which would let it start what the account may not.
# Every step execs the next, so the program keeps the process id the shell saw.
as() {
  local account=$1
  shift
  exec setpriv --reuid="$account" --regid="$(id -g "$account")" --init-groups \
    env HOME=/nonexistent XDG_CONFIG_HOME="$scratch/config-$account" XDG_STATE_HOME="$scratch/state-$account" \
    sh -c 'exec "$@"' sh "$@"
}
chmod 755 "$scratch"
mkdir -m 1777 "$scratch/reports"

# Anyone may start the window, which holds no capability, whatever a plugin of the
# user's own tries.
for account in quorvel-outsider quorvel-member; do
  report=$scratch/reports/decoy-$account
  (as "$account" env QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$decoy_plugins" QT_STYLE_OVERRIDE=decoy \
     QUORVEL_DECOY_REPORT="$report" "$program") 2> /dev/null & window=$!
  for _ in $(seq 50); do [ -s "$report" ] && break; sleep 0.1; done
  kill -0 "$window" 2> /dev/null || fail "$account could not start the window"
  for set in CapInh CapPrm CapEff CapAmb; do
    [ "$(awk -v set="$set:" '$1 == set { print $2 }' "/proc/$window/status")" = 0000000000000000 ] ||
      fail "$account's window holds capabilities: $(grep "^$set:" "/proc/$window/status")"
  done
  grep -qx 'CapPrm:	0000000000000000' "$report" || fail "the plugin in $account's window held: $(cat "$report")"
  grep -qx 'ambient CAP_SYS_TIME: refused' "$report" || fail "the plugin in $account's window raised the right"
  kill -TERM "$window"
  wait "$window" || fail "$account's window did not end cleanly"
done

# Who may set the clock: a sync against a server 10 s ahead. The outsider is refused
# the setter, with the way in; the member reaches it, and only the run's bounding set
# keeps it from the step.
ahead_out=$scratch/ahead
python3 "$here/../tests/fake_ntp_server.py" 10 > "$ahead_out" & server=$!
for _ in $(seq 50); do [ -s "$ahead_out" ] && break; sleep 0.1; done
ahead=$(head -1 "$ahead_out")
synced() {  # synced ACCOUNT WHAT: the account's sync sets nothing and says WHAT
  local out code=0
  out=$(as "$1" "$program" --sync "$ahead" 2> /dev/null) || code=$?
  [ "$code" = 1 ] && grep -qF -- "$2" <<< "$out" || fail "$1's sync ended with $code and said '$out', not '$2'"
}
synced quorvel-outsider "clock not set: only root and members of the group quorvel may set the clock: sudo adduser quorvel-outsider quorvel, then log in again"
synced quorvel-member "clock not set: the clock setter $setter refused: it lacks the right to set the clock (CAP_SYS_TIME)"
kill "$server"

# A file system without extended attributes: setcap fails, the package is configured.
printf '#!/bin/sh\nexit 1\n' > /usr/sbin/setcap
dpkg --install "$deb" 2> "$scratch/setcap.err" > /dev/null || fail "a failed setcap broke the installation"
grep -q 'syncing will be refused' "$scratch/setcap.err" || fail "a failed setcap gave no warning"
[ "$(dpkg-query -W -f='${Status}' quorvel)" = "install ok installed" ] || fail "not configured after a failed setcap"

dpkg --purge quorvel > /dev/null
[ ! -e "$program" ] && [ ! -e "$setter" ] || fail "a program is left after removal"
getent group quorvel > /dev/null || fail "removal took the system group"
echo "installed package: over 13.8, the window 0755 and no capability, the setter root:quorvel 0750 cap_sys_time=p;" \
  "the window empty-handed for anyone, a plugin in it gains nothing; outsider refused the setter, member reaches it"
