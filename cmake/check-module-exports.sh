#!/bin/sh
# check-module-exports.sh NM MODULE SYMBOL...: fails unless the module's dynamic symbol
# table defines exactly the symbols named, so that nothing of the core it carries is
# exported beside its entry.
set -eu
nm=$1 module=$2
shift 2
expected=$(printf '%s\n' "$@" | sort)
exported=$("$nm" -D --defined-only "$module" | awk '{ print $NF }' | sort)
if [ "$exported" != "$expected" ]; then
  echo "$module exports more or other than its entry ($*):" >&2
  printf '%s\n' "$exported" | grep -vxF "$expected" >&2 || true
  exit 1
fi
