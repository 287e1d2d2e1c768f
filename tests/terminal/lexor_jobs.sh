#!/usr/bin/env bash
# A quiz that signals, job control and a held lock cannot tear or hang:
# - SIGTSTP from outside gives the terminal back (cooked mode, the shell's
#   screen) and stops; `fg` takes raw mode and the quiz's screen again, drawn
#   whole; a typed Ctrl-Z is a key;
# - signals sent while a report of 34 KB is written (the write slowed by
#   strace, where it is installed) leave it whole, written in one write, and
#   the program ends with the status of the first; SIGUSR1 alone writes the
#   ABORTED report too;
# - a score file whose lock another process holds: the report waits, and a
#   second quit signal ends the wait at once, the file untouched and the
#   reason shown once the terminal is given back.
# Usage: lexor_jobs.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "$1" && pwd)
name=lexor_jobs
source "$2/tests/support/tmux.sh"

holder=""   # the process that holds the score file's lock, ended by pid
tracer=""
pid=""      # the quiz
# Nothing started here outlives the script: the terminal's hang-up ends a
# quiz still running, and what is left after 5 s is killed by its pid.
cleanup() {
  for p in $holder $tracer; do kill "$p" 2>/dev/null; done
  tmux -L "$sock" kill-server 2>/dev/null
  if [ -n "$pid" ] && ! ended "$pid"; then kill -KILL "$pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/SMALL.DEF" <<'DEF'
N=
Job Quiz
F=
SMALL.TXT
Q=
What is the capital of France?
A=
Paris
Q=
How much is 2 + 2?
A=
4
DEF
# 4670 questions: a report of about 34 KB, twice the stream's buffer.
{
  printf 'N=\nBig Quiz\nF=\nSCORES.TXT\n'
  for i in $(seq 4670); do printf 'Q=\nQuestion %d\nA=\nyes\n' "$i"; done
} >"$work/BIG.DEF"
(cd "$work" && "$build/lexcomp" SMALL >/dev/null && "$build/lexcomp" BIG >/dev/null) ||
  { echo "$name: lexcomp failed"; exit 1; }

# pid QUIZ: waits for the quiz's process id, noted by the command that runs it.
quiz_pid() {
  for _ in $(seq 50); do [ -s "$work/pid" ] && break; sleep 0.1; done
  cat "$work/pid"
}

# ended PID: waits up to 5 s for the process to end.
ended() {
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}

alternate() { tmux -L "$sock" display -p -t quiz '#{alternate_on}'; }
tty_modes() { stty -F "$(tmux -L "$sock" display -p -t quiz '#{pane_tty}')" -a; }
state() { ps -o stat= -p "$1" | cut -c1; }

# --- Job control, from an interactive shell ---------------------------------
echo "$name: job control"
rm -f "$work/pid"
tmux -L "$sock" -f /dev/null new-session -d -s quiz -x 80 -y 25 \
  env TERM=tmux-256color PS1='$ ' bash --norc --noprofile -i
keys -l "cd '$work' && PATH='$build':\$PATH sh -c 'echo \$\$ >pid; exec \"\$0\" SMALL' '$build/lexor'"
keys Enter
wait_for "Press Any Key To Continue"
pid=$(quiz_pid)
keys Enter
wait_for "Please Enter Your Name"
keys -l "Jo"
keys Enter
wait_for "What is the capital of France?"

kill -TSTP "$pid"
wait_for "Stopped"
[ "$(state "$pid")" = T ] || fail "SIGTSTP: the quiz is not stopped ($(state "$pid"))"
[ "$(alternate)" = 0 ] || fail "SIGTSTP: the alternate screen is still on"
tty_modes | grep -qw icanon && tty_modes | grep -qw echo || fail "SIGTSTP: not cooked mode: $(tty_modes)"
keys -l "fg"
keys Enter
wait_for "What is the capital of France?"
[ "$(alternate)" = 1 ] || fail "fg: the alternate screen is off"
tty_modes | grep -qw -- -icanon || fail "fg: not raw mode: $(tty_modes)"
screen | grep -q "Job Quiz" || fail "fg: the screen is not drawn whole"
keys C-z   # a key like any other: the quiz goes on
sleep 0.3
[ "$(state "$pid")" != T ] || fail "typed Ctrl-Z stopped the quiz"
keys -l "Paris"
keys Enter
wait_for "How much is 2 + 2?"
keys /
wait_for " MENU "
keys f
wait_for "Select Database"
keys x
keys Enter
wait_for "Press any key to continue"
keys Enter
ended "$pid" || fail "job control: the quiz did not end"
keys -l 'echo "DONE=$?"'
keys Enter
wait_for "DONE=0"
grep -q $'^Termination:          ABORTED\r$' "$work/SMALL.TXT" || fail "job control: no ABORTED report"
grep -q $'^Final Score:          50.00%\r$' "$work/SMALL.TXT" || fail "job control: the answer after fg was lost"
tmux -L "$sock" kill-server 2>/dev/null

# --- Signals while a large report is written ----------------------------------
# A sanitizer build's leak check cannot run under strace: it is left out.
cat >"$work/driver.sh" <<'DRV'
cd "$1" || exit 1
echo "MARKER before the program"
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 PATH="$2:$PATH" bash -c 'echo $$ >"$0/pid"; exec "$1/lexor" BIG' "$1" "$2"
echo "EXIT=$?"
exec sleep 600
DRV

phase=0
start() {
  tmux -L "$sock" kill-server 2>/dev/null
  phase=$((phase + 1))
  sock=lexora-$name-$$-$phase
  rm -f "$work/pid"
  tmux -L "$sock" -f /dev/null new-session -d -s quiz -x 80 -y 25 \
    env TERM=tmux-256color bash "$work/driver.sh" "$work" "$build"
  wait_for "Press Any Key To Continue" || return 1
  pid=$(quiz_pid)
  keys Enter
  wait_for "Please Enter Your Name" || return 1
  keys -l "$1"
  keys Enter
  wait_for "Question 1" || return 1
}

# check_whole STUDENT: that student's report is whole and ABORTED.
check_whole() {
  local report
  report=$(awk -v n="$1" '/^Student Name:/ { on = index($0, n) > 0 } on' "$work/SCORES.TXT")
  grep -q $'^Termination:          ABORTED\r$' <<<"$report" || fail "$1: not ABORTED"
  grep -q '^4661-4670 ' <<<"$report" || fail "$1: the last matrix row is missing"
  [ "$(tail -c 76 <<<"$report" | tr -d '\r\n')" = "$(printf '%070d' 0 | tr 0 '*')" ] ||
    fail "$1: the report does not end with its line of asterisks"
}

slow=""
command -v strace >/dev/null 2>&1 && slow=yes || echo "$name: strace is not installed; writes not slowed"
for signals in "TERM USR1" "TERM HUP INT USR2" "USR1"; do
  student="Stu-${signals// /-}"
  echo "$name: $signals"
  start "$student" || continue
  : >"$work/trace"
  if [ -n "$slow" ]; then
    strace -qq -p "$pid" -o "$work/trace" -e trace=write -P "$work/SCORES.TXT" \
      -e inject=write:delay_enter=1500ms &
    tracer=$!
    sleep 0.5
  fi
  first=${signals%% *}
  kill -"$first" "$pid"
  sleep 0.5
  for sig in ${signals#"$first"}; do kill -"$sig" "$pid"; sleep 0.1; done
  ended "$pid" || fail "$signals: the quiz still runs"
  want=$((128 + $(kill -l "$first")))
  wait_for "EXIT=" && { screen | grep -q "EXIT=$want" || fail "$signals: $(screen | grep EXIT=), not $want"; }
  [ "$(alternate)" = 0 ] || fail "$signals: the alternate screen is still on"
  check_whole "$student"
  if [ -n "$slow" ]; then
    wait "$tracer" 2>/dev/null
    tracer=""
    writes=$(grep -c '^write(' "$work/trace")
    [ "$writes" = 1 ] || fail "$signals: the report took $writes writes: $(cut -c1-60 "$work/trace")"
  fi
done

# --- A lock held by another process -------------------------------------------
echo "$name: a held lock"
rm -f "$work/SCORES.TXT"
start "Locked" || true
: >"$work/SCORES.TXT"
bash -c 'exec 9>>"$0"; flock 9; echo locked >"$0.held"; exec sleep 60' "$work/SCORES.TXT" &
holder=$!
for _ in $(seq 50); do [ -f "$work/SCORES.TXT.held" ] && break; sleep 0.1; done
kill -TERM "$pid"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the quiz ended without waiting for the lock"
kill -TERM "$pid"
ended "$pid" || fail "a second SIGTERM did not end the wait for the lock"
wait_for "EXIT=143"
screen | grep -q "lexor: Unable to update score file SCORES.TXT: please report score manually" ||
  fail "the reason the report is missing was not shown"
[ -s "$work/SCORES.TXT" ] && fail "the score file was written without its lock"
kill "$holder"
wait "$holder" 2>/dev/null
holder=""

finish
