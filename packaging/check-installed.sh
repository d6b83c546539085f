#!/usr/bin/env bash
# Run by check-package.sh as root in a private mount namespace: /usr, /etc and /var
# become overlays whose changes go to a scratch folder, so the machine itself is left
# untouched. Installs the package, checks the program's owner, mode and capability
# and who may start it, that a failed setcap leaves the package configured, and that
# removal takes the program but leaves the group.
set -euo pipefail
deb=$1
scratch=$2
for tree in usr etc var; do
  mkdir -p "$scratch/overlay/$tree/upper" "$scratch/overlay/$tree/work"
  mount -t overlay overlay -o "lowerdir=/$tree,upperdir=$scratch/overlay/$tree/upper,workdir=$scratch/overlay/$tree/work" "/$tree"
done
program=/usr/bin/quorvel
fail() { echo "installed package: $*"; exit 1; }

dpkg --install "$deb" > /dev/null
[ "$(stat -c '%U:%G %a' "$program")" = "root:quorvel 754" ] || fail "$program is $(stat -c '%U:%G %a' "$program")"
getcap "$program" | grep -q 'cap_sys_time=p' || fail "$program lacks cap_sys_time=p"

useradd --no-create-home --no-user-group --shell /bin/sh quorvel-outsider
useradd --no-create-home --no-user-group --shell /bin/sh --groups quorvel quorvel-member
# From a shell that already runs as the account: setpriv itself still holds root's
# capabilities, which would let it start what the account may not.
# Every step execs the next, so the program keeps the process id the shell saw.
start_as() {
  exec setpriv --reuid="$1" --regid="$(id -g "$1")" --init-groups \
    env QT_QPA_PLATFORM=offscreen HOME=/nonexistent sh -c 'exec "$0"' "$program"
}
status=0
(start_as quorvel-outsider) 2> "$scratch/outsider.err" || status=$?
[ "$status" = 126 ] && grep -q 'Permission denied' "$scratch/outsider.err" \
  || fail "an account outside the group quorvel could start the program (status $status)"
(start_as quorvel-member) 2> /dev/null & member=$!
sleep 2
kill -0 "$member" 2> /dev/null || fail "a member of the group quorvel could not start the program"
kill -TERM "$member"
wait "$member" || fail "the member's program did not end cleanly"

# A file system without extended attributes: setcap fails, the package is configured.
printf '#!/bin/sh\nexit 1\n' > /usr/sbin/setcap
dpkg --install "$deb" 2> "$scratch/setcap.err" > /dev/null || fail "a failed setcap broke the installation"
grep -q 'syncing will be refused' "$scratch/setcap.err" || fail "a failed setcap gave no warning"
[ "$(dpkg-query -W -f='${Status}' quorvel)" = "install ok installed" ] || fail "not configured after a failed setcap"

dpkg --purge quorvel > /dev/null
[ ! -e "$program" ] || fail "$program is left after removal"
getent group quorvel > /dev/null || fail "removal took the system group"
echo "installed package: root:quorvel 0754 cap_sys_time=p; outsider refused, member started"
