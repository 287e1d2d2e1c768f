#!/usr/bin/env bash
# The window library on a real terminal: tmux runs screen_check, and the
# panes it leaves show the glyphs of both box sets, the colours, and the
# terminal given back as it was after a normal exit and after SIGTERM.
# Usage: screen_check.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
prog=$build/tests/screen_check
if ! command -v tmux >/dev/null 2>&1; then
  echo "screen_check: tmux is not installed; skipped"
  exit 0
fi
[ -x "$prog" ] || { echo "screen_check: $prog missing"; exit 1; }

export LANG=C.UTF-8 LC_ALL=C.UTF-8
sock=lexora-$$
work=$(mktemp -d /tmp/lexora-term.XXXXXX)
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

programs=$build
source "$2/tests/support/panes.sh"
trap 'close_terminals; rm -rf "$work"; [ "$failures" -eq 0 ] || exit 1' EXIT

# The pane's shell: a marker, the program, then its status and whether the
# terminal settings came back unchanged.
cat >"$work/driver.sh" <<'EOF'
before=$(stty -g)
echo "MARKER before the program"
"$@"
status=$?
[ "$before" = "$(stty -g)" ] && tty=same || tty=changed
echo "EXIT=$status TTY=$tty"
exec sleep 600
EOF

# start NAME [ENV=VALUE...]: a new 80 x 25 session running the program.
start() {
  local name=$1
  shift
  tmux -L "$sock" -f /dev/null new-session -d -s "$name" -x 80 -y 25 \
    env "$@" bash "$work/driver.sh" "$prog" "$work/$name.pid"
  track "$name"
}

screen() { tmux -L "$sock" capture-pane -p -t "$1"; }
coloured() { tmux -L "$sock" capture-pane -p -e -t "$1"; }
pane() { tmux -L "$sock" display -p -t "$1" "$2"; }

# wait_for NAME PATTERN: until the pane shows the pattern (10 s at most).
wait_for() {
  for _ in $(seq 100); do
    screen "$1" | grep -q -- "$2" && return 0
    sleep 0.1
  done
  fail "$1: '$2' never appeared"
  screen "$1"
  return 1
}

# sgr_before NAME TEXT CODE: the colour escapes in front of TEXT include CODE.
sgr_before() {
  local line
  line=$(coloured "$1" | grep -m1 -- "$2")
  line=${line%%"$2"*}
  printf '%s' "$line" | grep -Eq $'\e''\[([0-9]+;)*'"$3"'(;[0-9]+)*m' ||
    fail "$1: no attribute $3 before '$2': $(printf '%s' "$line" | cat -v)"
}

expect_given_back() {
  local name=$1 status=$2
  wait_for "$name" "EXIT=" || return
  screen "$name" | grep -q "EXIT=$status TTY=same" ||
    fail "$name: wanted EXIT=$status TTY=same: $(screen "$name" | grep EXIT=)"
  screen "$name" | grep -q "MARKER before the program" || fail "$name: shell text not restored"
  [ "$(pane "$name" '#{alternate_on}')" = 0 ] || fail "$name: alternate screen left on"
  [ "$(pane "$name" '#{cursor_flag}')" = 1 ] || fail "$name: cursor left hidden"
}

# 1. Both box sets and colours; a key closes the windows; a key exits.
start plain TERM=tmux-256color
if wait_for plain "Black on grey"; then
  shot=$(screen plain)
  for glyph in ╔ ═ ╗ ║ ╚ ╝ ┌ ─ ┐ │ └ ┘; do
    grep -q -- "$glyph" <<<"$shot" || fail "plain: glyph $glyph missing"
  done
  grep -q '^    ╔════.*Double.*════╗$' <<<"$shot" || fail "plain: double top border"
  grep -q '^    ║  Yellow on blue  *║$' <<<"$shot" || fail "plain: double side"
  grep -q '^                              └─*┘$' <<<"$shot" || fail "plain: single bottom border"
  grep -q MARKER <<<"$shot" && fail "plain: shell text shows through the program's screen"
  [ "$(pane plain '#{alternate_on}')" = 1 ] || fail "plain: not on the alternate screen"
  sgr_before plain "Yellow on blue" "(93|33)"
  sgr_before plain "Yellow on blue" 44
  sgr_before plain "Black on grey" "(30|7)"
  tmux -L "$sock" send-keys -t plain x
  for _ in $(seq 50); do
    screen plain | grep -q '[╔┌]' || break
    sleep 0.1
  done
  screen plain | grep -q '[╔┌]' && fail "plain: windows still shown after closing"
  tmux -L "$sock" send-keys -t plain y
  expect_given_back plain 0
fi

# 2. SIGTERM while the windows are up.
start term TERM=tmux-256color
if wait_for term "Black on grey"; then
  for _ in $(seq 50); do [ -s "$work/term.pid" ] && break; sleep 0.1; done
  kill -TERM "$(cat "$work/term.pid")"
  expect_given_back term 143
fi

# 3. No colours: the monochrome adapter's bold and reverse.
start mono TERM=tmux-256color NO_COLOR=1
if wait_for mono "Black on grey"; then
  sgr_before mono "Yellow on blue" 1
  sgr_before mono "Black on grey" 7
  tmux -L "$sock" send-keys -t mono x
  sleep 0.3
  tmux -L "$sock" send-keys -t mono y
  expect_given_back mono 0
fi

close_terminals
if [ "$failures" -ne 0 ]; then
  echo "screen_check: $failures failure(s)"
  exit 1
fi
echo "screen_check: all checks passed"
