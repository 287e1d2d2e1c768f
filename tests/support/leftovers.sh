#!/usr/bin/env bash
# Run after every other test: no process of the build folder is left
# running. One that is gets 10 s to end on its own; then it fails the check
# and is ended by its pid.
# Usage: leftovers.sh BUILD_DIR
set -u
build=$(cd "$1" && pwd -P)

# The processes (of this user: others' cannot be read) whose program lies in
# the build folder.
left() {
  find /proc/[0-9]*/exe -maxdepth 0 -lname "$build/*" 2>/dev/null | cut -d/ -f3
}

for _ in $(seq 100); do
  pids=$(left)
  [ -z "$pids" ] && { echo "leftovers: no process of $build runs"; exit 0; }
  sleep 0.1
done
for pid in $pids; do
  echo "FAIL: left running: $(ps -o pid=,etime=,pcpu=,args= -p "$pid")"
  kill -KILL "$pid" 2>/dev/null
done
exit 1
