# What the tmux tests of the programs share, sourced by each script after it
# sets `name` (its own name, for messages) and `build` (the build folder):
# the skip without tmux, the programs' check, a UTF-8 locale, a scratch
# folder `work`, a tmux server of its own on socket `sock`, and the checks.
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
trap 'tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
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

# The verdict: the count of failures, and the exit status.
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$name: $failures failure(s)"
    exit 1
  fi
  echo "$name: all checks passed"
}
