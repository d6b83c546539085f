# Sourced by the suite's shell scripts (bash, with or without set -e): each test's
# scratch folder, and the processes that outlive the test that started them.
#
# Helpers that daemonize (speech-dispatcher, Wine's server, chronyd's key-exchange
# helper) leave the test's process tree, so they are found by what the test gave them:
# a scratch folder named on their command line or in their environment (HOME, TMPDIR,
# XDG_RUNTIME_DIR, WINEPREFIX all point into it). Never by a program's name, which
# would reach other users' and other runs' processes.

# Every scratch folder of the suite starts with this, so a check after the run finds
# whatever one of them left behind.
QUORVEL_SCRATCH_PREFIX=${TMPDIR:-/tmp}/quorvel-test.

# Makes a scratch folder and prints its path.
scratch_folder() {
  mktemp -d "${QUORVEL_SCRATCH_PREFIX}XXXXXX"
}

# Makes the script's scratch folder, $scratch, which goes with all that names it when
# the script exits, however it exits.
enter_scratch_folder() {
  scratch=$(scratch_folder)
  trap leave_scratch_folder EXIT
}

# Ends whatever names $scratch and removes it, then exits with the script's status
# (or $1), or 1 when something would not end.
leave_scratch_folder() {
  local status=${1:-$?}
  end_processes_in "$scratch" || status=1
  rm -rf "$scratch"
  exit "$status"
}

# Prints $1 with every character a regular expression treats specially escaped.
regex_quote() {
  sed 's/[][\.*^$+?(){}|/]/\\&/g' <<< "$1"
}

# Prints "PID COMMAND LINE" of each process, other than this shell and its ancestors,
# whose command line or environment matches the extended regular expression $1. Reads
# /proc with the shell's own builtins, so no helper of its own shows up.
processes_naming() {
  local pattern=$1 pid=$BASHPID ancestors=" " proc parent words line
  while [ "$pid" -gt 1 ] 2> /dev/null; do
    ancestors+="$pid "
    parent=
    while read -r key value; do [ "$key" = PPid: ] && parent=$value && break; done < "/proc/$pid/status" 2> /dev/null
    pid=${parent:-1}
  done
  for proc in /proc/[0-9]*; do
    pid=${proc#/proc/}
    [[ $ancestors == *" $pid "* ]] && continue
    mapfile -d '' words 2> /dev/null < "$proc/cmdline" || continue
    [ ${#words[@]} -gt 0 ] || continue # a kernel thread, or a process just ending
    line="${words[*]}"
    if [[ $line =~ $pattern ]]; then
      echo "$pid $line"
      continue
    fi
    mapfile -d '' words 2> /dev/null < "$proc/environ" || continue
    if [[ "${words[*]}" =~ $pattern ]]; then echo "$pid $line"; fi
  done
  return 0
}

# Ends every process that names the folder $1: TERM, then KILL for those still there
# after 5 s (speech-dispatcher and its modules have been seen to ignore TERM), and
# returns once they are gone.
end_processes_in() {
  local pattern pids
  pattern=$(regex_quote "$1")
  pids=$(processes_naming "$pattern" | cut -d' ' -f1)
  [ -n "$pids" ] || return 0
  # shellcheck disable=SC2086
  kill -TERM $pids 2> /dev/null || true
  for _ in $(seq 50); do
    pids=$(processes_naming "$pattern" | cut -d' ' -f1)
    [ -n "$pids" ] || return 0
    sleep 0.1
  done
  # shellcheck disable=SC2086
  kill -KILL $pids 2> /dev/null || true
  for _ in $(seq 50); do
    [ -n "$(processes_naming "$pattern")" ] || return 0
    sleep 0.1
  done
  echo "still running in $1:" >&2
  processes_naming "$pattern" >&2
  return 1
}
