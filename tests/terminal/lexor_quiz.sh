#!/usr/bin/env bash
# The quiz program on a real terminal of 80 x 25 and of 80 x 24: tmux runs
# lexor on a quiz compiled by lexcomp, a student passes the opening screen, gives a name, answers three
# questions (one wrongly), reads the status line and the final screen, and
# leaves through the menu; the score file holds the report and the shell's
# screen comes back.
# Usage: lexor_quiz.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "$1" && pwd)
name=lexor_quiz
source "$2/tests/support/tmux.sh"
[ -f "$build/LEXOR.HLP" ] || { echo "lexor_quiz: $build/LEXOR.HLP missing"; exit 1; }

cat >"$work/QUIZ.DEF" <<'EOF'
N=
Terminal Quiz
F=
SCORES.TXT
T=
10:00
Q=
What is the capital of France?
A=
Paris
Q=
How much is 2 + 2?
A=
4
four
Q=
Name a primary colour.
A=
red
EOF
(cd "$work" && "$build/lexcomp" QUIZ >/dev/null) || { echo "lexor_quiz: lexcomp failed"; exit 1; }

cat >"$work/driver.sh" <<'EOF'
cd "$1" || exit 1
echo "MARKER before the program"
PATH="$2:$PATH" "$2/lexor" QUIZ
echo "EXIT=$?"
exec sleep 600
EOF

run_quiz() {
  wait_for "Press Any Key To Continue" || return
  keys Enter
  wait_for "Please Enter Your Name" || return
  keys -l "Ann"
  keys Enter
  wait_for "What is the capital of France?" || return
  row 3 | grep -q "Terminal Quiz" || fail "question window title: $(row 3)"
  row 18 | grep -q "Your answer? .* 33.33 points" || fail "answer line: $(row 18)"
  keys -l "  paris "
  keys Enter
  wait_for "How much is 2 + 2?" || return
  wait_for "[0-9][0-9]:[0-5][0-9]:[0-5][0-9]  Sequential" || return   # the time check draws between key polls
  row 22 | grep -q "Time Left        Mode  Questions  Answered  Correct   Score" || fail "heading: $(row 22)"
  row 23 | grep -Eq "^│  00:(10:00|09:[0-5][0-9])  Sequential          3         1        1   33.33%" ||
    fail "status line after one answer: $(row 23)"
  keys -l "five"
  keys Enter
  wait_for "Incorrect. The correct answer is" || return
  screen | grep -q "║ *4 *║" || fail "correct answer not shown: $(screen | grep -n 4)"
  keys Enter
  wait_for "Name a primary colour." || return
  keys -l "RED"
  keys Enter
  wait_for "Your final score is 66.67%" || return
  screen | grep -q "Ann" || fail "final screen without the name"
  screen | grep -q "Elapsed time 00:0" || fail "final screen without the elapsed time"
  row 23 | grep -q "Sequential          3         3        2   66.67%" || fail "final status line: $(row 23)"
  keys Enter
  leave || return
  screen | grep -q "EXIT=0" || fail "exit status: $(screen | grep EXIT=)"
  screen | grep -q "MARKER before the program" || fail "the shell's screen did not come back"
  [ "$(tmux -L "$sock" display -p -t quiz '#{alternate_on}')" = 0 ] || fail "alternate screen left on"
}
# At 80 x 24 the screen goes without its last row, a border on every screen
# of the quiz: the rows the student sees stay where they are.
for size in "80 25" "80 24"; do
  echo "lexor_quiz: at ${size/ / x }"
  new_terminal $size
  run_quiz
done

scores=$work/SCORES.TXT
if [ -f "$scores" ]; then
  grep -q $'^Student Name:         Ann\r$' "$scores" || fail "report: student name"
  grep -q $'^Database Name:        Terminal Quiz\r$' "$scores" || fail "report: title"
  grep -q $'^Final Score:          66.67%\r$' "$scores" || fail "report: score"
  grep -q $'^Termination:          Completed\r$' "$scores" || fail "report: termination"
  grep -q $'^0001-0010  33.33   --- 33.33\r$' "$scores" || fail "report: matrix row"
else
  fail "no score file written"
fi

[ "$failures" -ne 0 ] && [ -f "$scores" ] && cat -v "$scores"
finish
