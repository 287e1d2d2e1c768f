# What the tmux tests of the programs share, sourced by each script after it
# sets `name` (its own name, for messages) and `build` (the build folder):
# the skip without tmux, the programs' check, a UTF-8 locale, a scratch
# folder `work`, terminals on tmux servers of their own, the checks, and at
# the end the proof that no process the test started is left.
if ! command -v tmux >/dev/null 2>&1; then
  echo "$name: tmux is not installed; skipped"
  exit 0
fi
for prog in lexor lexcomp; do
  [ -x "$build/$prog" ] || { echo "$name: $build/$prog missing"; exit 1; }
done

export LANG=C.UTF-8 LC_ALL=C.UTF-8
sock=lexora-$name-$$
work=$(mktemp -d "/tmp/lexora-$name.XXXXXX")
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

programs=$build
source "$(dirname "${BASH_SOURCE[0]}")/panes.sh"
# However the script ends, nothing it started is left; a process that was
# left fails it.
trap 'close_terminals; rm -rf "$work"; [ "$failures" -eq 0 ] || exit 1' EXIT

# new_terminal COLS ROWS: the terminal of before closed once its programs
# have ended, and a new one of that size, on a tmux server of its own (one
# whose last session was killed may still be shutting down), running
# "$work/driver.sh" "$work" "$build" in session "quiz".
terminals=0
new_terminal() {
  close_terminals
  terminals=$((terminals + 1))
  sock=lexora-$name-$$-$terminals
  tmux -L "$sock" -f /dev/null new-session -d -s quiz -x "$1" -y "$2" \
    env TERM=tmux-256color bash "$work/driver.sh" "$work" "$build"
  track quiz
}

# The pane of session "quiz" as text, and keys sent to it.
screen() { tmux -L "$sock" capture-pane -p -t quiz; }
keys() { tmux -L "$sock" send-keys -t quiz "$@"; }
# row N: line N of the screen (from 0).
row() { screen | sed -n "$(($1 + 1))p"; }

# wait_for PATTERN: until the screen shows it (10 s at most).
wait_for() {
  for _ in $(seq 100); do
    screen 2>/dev/null | grep -q -- "$1" && return 0
    sleep 0.1
  done
  fail "'$1' never appeared"
  screen
  return 1
}

# leave: the quiz ends by its own path, File and Exit from its menu, and the
# driver shows its status.
leave() {
  keys /
  wait_for " MENU " || return 1
  keys f
  wait_for "Select Database" || return 1
  keys x
  keys Enter
  wait_for "EXIT="
}

# The verdict, once the terminals are closed: the count of failures, and the
# exit status.
finish() {
  close_terminals
  if [ "$failures" -ne 0 ]; then
    echo "$name: $failures failure(s)"
    exit 1
  fi
  echo "$name: all checks passed"
}
