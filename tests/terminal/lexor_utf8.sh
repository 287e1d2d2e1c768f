#!/usr/bin/env bash
# An author's UTF-8 quiz on a real terminal: lexcomp compiles the example in
# French, and a student types the accented answers as they stand (é, °) in a
# UTF-8 terminal; each one is judged correct, and an unaccented one is not.
# Usage: lexor_utf8.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
if ! command -v tmux >/dev/null 2>&1; then
  echo "lexor_utf8: tmux is not installed; skipped"
  exit 0
fi
for prog in lexor lexcomp; do
  [ -x "$build/$prog" ] || { echo "lexor_utf8: $build/$prog missing"; exit 1; }
done

export LANG=C.UTF-8 LC_ALL=C.UTF-8
sock=lexora-utf8-$$
work=$(mktemp -d /tmp/lexora-utf8.XXXXXX)
trap 'tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

cp "$source_dir/examples/FRANCAIS.DEF" "$work/FRANCAIS.DEF"
(cd "$work" && "$build/lexcomp" FRANCAIS >/dev/null) || { echo "lexor_utf8: lexcomp failed"; exit 1; }

cat >"$work/driver.sh" <<'EOF'
cd "$1" || exit 1
PATH="$2:$PATH" "$2/lexor" FRANCAIS
echo "EXIT=$?"
exec sleep 600
EOF
tmux -L "$sock" -f /dev/null new-session -d -s quiz -x 80 -y 25 \
  env TERM=tmux-256color bash "$work/driver.sh" "$work" "$build"

screen() { tmux -L "$sock" capture-pane -p -t quiz; }
keys() { tmux -L "$sock" send-keys -t quiz "$@"; }
row() { screen | sed -n "$(($1 + 1))p"; }
wait_for() {
  for _ in $(seq 100); do
    screen | grep -q -- "$1" && return 0
    sleep 0.1
  done
  fail "'$1' never appeared"
  screen
  return 1
}
# correct N: the status line's Correct column shows N.
correct() {
  for _ in $(seq 50); do
    row 23 | grep -Eq "^│ .* [0-9]+ +$1 +[0-9]+\.[0-9]{2}%" && return 0
    sleep 0.1
  done
  fail "correct count is not $1: $(row 23)"
}

quiz() {
  wait_for "Press Any Key To Continue" || return
  keys Enter
  wait_for "the coffee" || return
  screen | grep -q "Traduisez en français :" || fail "accented question text: $(screen | grep Traduisez)"
  keys -l "le café"
  wait_for "Your answer? le café" || return
  keys Enter
  wait_for "the summer" || return
  correct 1
  keys -l "l'ete"
  keys Enter
  wait_for "Incorrect. The correct answer is" || return
  screen | grep -q "l'été" || fail "correct answer not shown with its accents"
  keys Enter
  wait_for "the apples" || return
  correct 1
  keys -l "LES POMMES"
  keys Enter
  wait_for "the bakery" || return
  correct 2
  keys -l "la boulangerie"
  keys Enter
  wait_for "twenty-five degrees" || return
  keys -l "25°"
  keys Enter
  wait_for "Your final score is 80.00%" || return
  correct 4
}
quiz

if [ "$failures" -ne 0 ]; then
  echo "lexor_utf8: $failures failure(s)"
  exit 1
fi
echo "lexor_utf8: all checks passed"
