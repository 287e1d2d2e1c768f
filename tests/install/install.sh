#!/usr/bin/env bash
# make install and make uninstall as a user runs them, in a scratch folder:
# into a DESTDIR the install puts exactly the shipped files under the
# prefix, and uninstall leaves nothing behind; installed for real under the
# prefix, lexor started by its full path from another folder, with a PATH
# that does not hold it, shows its help on F1 (found in the data folder).
# Usage: install.sh BUILD_DIR SOURCE_DIR
set -u
src=$(cd "$2" && pwd)
if ! command -v tmux >/dev/null 2>&1; then
  echo "install: tmux is not installed; skipped"
  exit 77
fi
unset MAKEFLAGS MFLAGS MAKELEVEL
export LANG=C.UTF-8 LC_ALL=C.UTF-8
scratch=$(mktemp -d /tmp/lexora-install.XXXXXX)
sock=lexora-install-$$
build=$scratch/build
prefix=$scratch/usr
stage=$scratch/stage
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

programs=$scratch
source "$src/tests/support/panes.sh"
trap 'close_terminals; rm -rf "$scratch"; [ "$failures" -eq 0 ] || exit 1' EXIT

mk() {
  make -s -C "$src" BUILD="$build" PREFIX="$prefix" "$@" >"$scratch/make.log" 2>&1 ||
    { cat "$scratch/make.log"; echo "FAIL: make $*"; exit 1; }
}

# The files an install ships, relative to the prefix.
expected() {
  echo bin/lexcomp
  echo bin/lexor
  echo bin/lexweb
  echo share/lexora/LEXOR.HLP
  for f in DejaVuSansMono.ttf lexweb.css lexweb.js xterm.css xterm.js; do echo "share/lexora/web/$f"; done
  echo share/man/man1/lexweb.1
  echo lib/systemd/system/lexweb.service
  echo share/man/man1/lexcomp.1
  echo share/man/man1/lexor.1
  echo share/doc/lexora/README.md
  echo share/doc/lexora/definition-language.md
  for f in "$src"/examples/*.DEF; do echo "share/doc/lexora/${f##*/}"; done
  [ -x "$build/lexscore" ] && echo bin/lexscore
  [ -f "$src/scores/lexscore.1" ] && echo share/man/man1/lexscore.1
}

listing() { (cd "$1" && find . ! -type d | sed 's|^\./||' | sort); }

# Into a DESTDIR: every file below the prefix inside it, nothing else. A
# folder that was there before (share/man) stays after the uninstall.
mkdir -p "$stage$prefix/share/man"
mk install DESTDIR="$stage"
got=$(listing "$stage")
want=$(expected | sed "s|^|${prefix#/}/|" | sort)
[ "$got" = "$want" ] || fail "installed files differ:
$(diff <(echo "$want") <(echo "$got"))"
for p in lexcomp lexor lexweb; do
  [ -x "$stage$prefix/bin/$p" ] || fail "$p is not executable"
done
cmp -s "$stage$prefix/share/lexora/LEXOR.HLP" "$build/LEXOR.HLP" || fail "LEXOR.HLP differs from the one built"
mk uninstall DESTDIR="$stage"
left=$(cd "$stage$prefix" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$left" = "./share ./share/man " ] || fail "uninstall left: $left"

# Installed under the prefix itself, where lexor looks for its help file.
mk install
mkdir -p "$scratch/elsewhere"
cat >"$scratch/driver.sh" <<'EOF'
cd "$1" || exit 1
PATH=/usr/bin:/bin "$2/bin/lexor"
echo "EXIT=$?"
exec sleep 600
EOF
tmux -L "$sock" -f /dev/null new-session -d -s quiz -x 80 -y 25 \
  env TERM=tmux-256color bash "$scratch/driver.sh" "$scratch/elsewhere" "$prefix"
track quiz
screen() { tmux -L "$sock" capture-pane -p -t quiz; }
wait_for() {
  for _ in $(seq 100); do
    screen | grep -q -- "$1" && return 0
    sleep 0.1
  done
  fail "'$1' never appeared"
  screen
  return 1
}
wait_gone() {
  for _ in $(seq 100); do
    screen | grep -q -- "$1" || return 0
    sleep 0.1
  done
  fail "'$1' stayed on the screen"
  return 1
}
if wait_for "Press Any Key To Continue"; then
  tmux -L "$sock" send-keys -t quiz Enter
  wait_for "No Database"
  screen | grep -q "Cannot find help file" && fail "the installed lexor asked for its help file"
  tmux -L "$sock" send-keys -t quiz F1
  wait_for "Welcome to LEXOR"
  tmux -L "$sock" send-keys -t quiz Escape
  wait_gone "Welcome to LEXOR"
  tmux -L "$sock" send-keys -t quiz /
  wait_for " MENU "
  tmux -L "$sock" send-keys -t quiz f
  wait_for "Select Database"
  tmux -L "$sock" send-keys -t quiz x Enter
  wait_for "EXIT="
  screen | grep -q "EXIT=0" || fail "exit status: $(screen | grep EXIT=)"
fi
close_terminals

# The installed lexweb serves the page installed under the prefix.
mkdir -p "$scratch/class"
"$prefix/bin/lexweb" --listen 127.0.0.1:0 "$scratch/class" 2>"$scratch/lexweb.log" &
web_pid=$!
port=""
for _ in $(seq 50); do
  port=$(sed -n 's/.*serving .* on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$scratch/lexweb.log")
  [ -n "$port" ] && break
  sleep 0.1
done
if [ -n "$port" ]; then
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  printf 'GET /web/lexweb.js HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' >&3
  body=$(cat <&3 | sed '1,/^\r$/d')
  exec 3<&-
  [ "$body" = "$(cat "$prefix/share/lexora/web/lexweb.js")" ] || fail "the installed lexweb did not serve its page"
else
  fail "the installed lexweb did not start: $(cat "$scratch/lexweb.log")"
fi
kill "$web_pid" 2>/dev/null
wait "$web_pid"
[ $? -eq 0 ] || fail "lexweb did not end cleanly on SIGTERM"

mk uninstall
[ ! -e "$prefix" ] || fail "uninstall left: $(cd "$prefix" && find . | sed 1d | tr '\n' ' ')"
[ "$(ls "$scratch/elsewhere")" = "" ] || fail "lexor wrote into the folder it ran in: $(ls "$scratch/elsewhere")"

if [ "$failures" -gt 0 ]; then
  echo "install: $failures failures"
  exit 1
fi
echo "install: passed"
