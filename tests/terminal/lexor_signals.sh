#!/usr/bin/env bash
# No result lost: Ctrl-C, SIGTERM and a hung-up terminal (the tmux session
# killed) in the middle of a quiz each append an intact "ABORTED" report to
# the score file and give the terminal back; a larger terminal centres the
# screen; a small one gets a notice in whole words until it grows.
# Usage: lexor_signals.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "$1" && pwd)
name=lexor_signals
source "$2/tests/support/tmux.sh"

cat >"$work/QUIZ.DEF" <<'DEF'
N=
Signal Quiz
F=
SCORES.TXT
Q=
What is the capital of France?
A=
Paris
Q=
How much is 2 + 2?
A=
4
DEF
(cd "$work" && "$build/lexcomp" QUIZ >/dev/null) || { echo "lexor_signals: lexcomp failed"; exit 1; }

# The driver notes the quiz's process id and, once it has ended, its status.
cat >"$work/driver.sh" <<'DRV'
cd "$1" || exit 1
echo "MARKER before the program"
PATH="$2:$PATH" bash -c 'echo $$ >"$0/pid"; exec "$1/lexor" QUIZ' "$1" "$2"
echo "EXIT=$?"
exec sleep 600
DRV

start() {   # start COLS ROWS
  rm -f "$work/pid"
  new_terminal "$1" "$2"
}

# quit: Esc on the opening screen ends the quiz by its own path (status 1).
quit() {
  keys Escape
  wait_for "EXIT=" && { screen | grep -q "EXIT=1" || fail "quit: $(screen | grep EXIT=)"; }
}

# Into the second question, one answer given.
mid_quiz() {
  wait_for "Press Any Key To Continue" || return 1
  keys Enter
  wait_for "Please Enter Your Name" || return 1
  keys -l "$1"
  keys Enter
  wait_for "What is the capital of France?" || return 1
  keys -l "Paris"
  keys Enter
  wait_for "How much is 2 + 2?" || return 1
  keys -l "fo"   # an answer half typed
}

# check_report NAME: the report of that student is whole and marked ABORTED.
check_report() {
  local name=$1 scores=$work/SCORES.TXT
  [ -f "$scores" ] || { fail "$name: no score file"; return; }
  local report
  report=$(awk -v n="$name" '/^Student Name:/ { on = index($0, n) > 0 } on' "$scores")
  grep -q $'^Termination:          ABORTED\r$' <<<"$report" || fail "$name: not ABORTED: $(cat -v <<<"$report")"
  grep -q $'^Database Name:        Signal Quiz\r$' <<<"$report" || fail "$name: title missing"
  grep -q $'^Final Score:          50.00%\r$' <<<"$report" || fail "$name: score missing"
  grep -q $'^\*\{70\}\r$' <<<"$report" || fail "$name: the report is cut short"
}

for how in ctrl-c SIGTERM SIGHUP; do
  echo "lexor_signals: $how"
  start 80 25
  mid_quiz "Stu-$how" || continue
  case $how in
    ctrl-c) keys C-c ;;
    SIGTERM) kill -TERM "$(cat "$work/pid")" ;;
    SIGHUP) pid=$(cat "$work/pid"); tmux -L "$sock" kill-session -t quiz
            for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
            kill -0 "$pid" 2>/dev/null && fail "SIGHUP: the quiz still runs" ;;
  esac
  if [ "$how" != SIGHUP ]; then
    want=$([ "$how" = ctrl-c ] && echo 130 || echo 143)
    wait_for "EXIT=" && { screen | grep -q "EXIT=$want" || fail "$how: $(screen | grep EXIT=)"; }
    screen | grep -q "MARKER before the program" || fail "$how: the shell's screen did not come back"
    [ "$(tmux -L "$sock" display -p -t quiz '#{alternate_on}')" = 0 ] || fail "$how: alternate screen left on"
  fi
  check_report "Stu-$how"
done

# A terminal of 100 x 30: the screen in the middle, 10 columns in, 2 rows down.
start 100 30
wait_for "Press Any Key To Continue"
row2=$(screen | sed -n 3p)
[ "${row2:0:11}" = "          ┌" ] || fail "not centred: '$row2'"
screen | sed -n 1,2p | grep -q '[^ ]' && fail "rows above the screen are not blank"
quit

# 60 x 20: the notice, no word split, until the terminal grows.
start 60 20
wait_for "Ctrl-C"
text=$(screen | sed 's/ *$//' | grep -v '^$' | tr '\n' ' ' | sed 's/ $//')
[ "$text" = "This terminal is 60 x 20. Lexora needs at least 80 x 24: please enlarge it, or press Ctrl-C to quit." ] ||
  fail "notice: '$text'"
screen | awk 'length > 60 { bad = 1 } END { exit bad }' || fail "notice wider than the terminal"
tmux -L "$sock" resize-window -t quiz -x 80 -y 24
wait_for "Press Any Key To Continue" && quit

[ -n "${SHOW_SCORES:-}" ] && cat -v "$work/SCORES.TXT"
finish
