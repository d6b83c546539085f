#!/usr/bin/env bash
# What a program in secure mode trusts, as the installed one is by its file capability:
# a copy of the test program given a harmless capability of its own (the suite runs
# without cap_sys_time), run as an ordinary account, so that the kernel marks it
# AT_SECURE; its trust test must find the CA that SSL_CERT_FILE names untrusted. Needs
# root, to give the capability and to switch accounts, and a folder whose file system
# honours file capabilities; skips otherwise.
set -uo pipefail
tests=$1 module=$2
here=$(cd "$(dirname "$0")" && pwd)
[ "$(id -u)" = 0 ] || { echo "secure mode: skipped, giving a file capability needs root"; exit 77; }
. "$here/scratch.sh"
enter_scratch_folder
chmod 755 "$scratch"
cp "$tests" "$module" "$scratch/"
program=$scratch/$(basename "$tests")
if findmnt -no OPTIONS -T "$scratch" | grep -qw nosuid || ! setcap cap_net_bind_service+p "$program" 2> /dev/null; then
  echo "secure mode: skipped, $scratch keeps no file capabilities"
  exit 77
fi
setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$scratch" QUORVEL_EXPECT_SECURE_MODE=1 \
  "$program" --gtest_filter='SecureModeTrustTest.*' --gtest_brief=1
