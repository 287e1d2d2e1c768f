#!/usr/bin/env bash
# Runs every benchmark program of bench/ and prints its figures.
# Called from the build directory by `make bench`.
set -u
here=$(cd "$(dirname "$0")" && pwd)
status=0
for prog in "$here"/*; do
  [ -x "$prog" ] && [ -f "$prog" ] || continue
  case "$(basename "$prog")" in run-bench) continue ;; esac
  echo "== $(basename "$prog")"
  "$prog" "$here/.." || status=1
  echo
done
exit $status
