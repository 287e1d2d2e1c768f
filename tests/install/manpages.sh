#!/usr/bin/env bash
# Every man page an install ships passes groff's warnings check: any
# warning, or anything else on stderr, fails it.
# Usage: manpages.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
command -v groff >/dev/null 2>&1 || { echo "manpages: groff is not installed; skipped"; exit 77; }
pages=("$build"/man/*.1)
[ -f "$src/scores/lexscore.1" ] && pages+=("$src/scores/lexscore.1")
failures=0
for page in "${pages[@]}"; do
  [ -f "$page" ] || { echo "FAIL: no man page $page"; failures=$((failures + 1)); continue; }
  err=$(LC_ALL=C.UTF-8 groff -man -ww -z "$page" 2>&1 >/dev/null)
  status=$?
  if [ $status -ne 0 ] || [ -n "$err" ]; then
    echo "FAIL: ${page##*/}: status $status"
    echo "$err"
    failures=$((failures + 1))
  fi
done
[ ${#pages[@]} -ge 2 ] || { echo "FAIL: only ${#pages[@]} man pages"; failures=$((failures + 1)); }
if [ "$failures" -gt 0 ]; then
  echo "manpages: $failures failures"
  exit 1
fi
echo "manpages: ${#pages[@]} pages passed"
