#!/usr/bin/env bash
# An author's UTF-8 quiz on a real terminal: lexcomp compiles the example in
# French, and a student types the accented answers as they stand (é, °) in a
# UTF-8 terminal; each one is judged correct, and an unaccented one is not.
# Then capitals: LE CAFÉ is right for le café, CAFE for café is wrong (the
# accent counts), and À, a capital the quiz's character set lacks, enters
# the field as à and matches it.
# Usage: lexor_utf8.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
name=lexor_utf8
source "$2/tests/support/tmux.sh"

cp "$source_dir/examples/FRANCAIS.DEF" "$work/FRANCAIS.DEF"
(cd "$work" && "$build/lexcomp" FRANCAIS >/dev/null) || { echo "lexor_utf8: lexcomp failed"; exit 1; }

cat >"$work/CASE.DEF" <<'EOF'
N=
Capitals
Q=
The coffee, in French?
A=
le café
Q=
Coffee, in French?
A=
café
Q=
The French word for "to"?
A=
à
EOF
(cd "$work" && "$build/lexcomp" CASE >/dev/null) || { echo "lexor_utf8: lexcomp failed"; exit 1; }

cat >"$work/driver.sh" <<'EOF'
cd "$1" || exit 1
PATH="$2:$PATH" "$2/lexor" "$(cat quiz_name)"
echo "EXIT=$?"
exec sleep 600
EOF
# start QUIZ: a fresh terminal running lexor on it; the quiz of before has
# ended by its own path.
start() {
  echo "$1" >"$work/quiz_name"
  new_terminal 80 25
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
  keys Enter
  leave || return
  screen | grep -q "EXIT=0" || fail "exit status: $(screen | grep EXIT=)"
}
start FRANCAIS
quiz

capitals() {
  wait_for "Press Any Key To Continue" || return
  keys Enter
  wait_for "The coffee, in French?" || return
  keys -l "LE CAFÉ"
  wait_for "Your answer? LE CAFÉ" || return
  keys Enter
  wait_for "Coffee, in French?" || return
  screen | grep -q "Incorrect" && fail "LE CAFÉ judged wrong"
  correct 1
  keys -l "CAFE"
  keys Enter
  wait_for "Incorrect. The correct answer is" || return
  screen | grep -q "café" || fail "correct answer not shown with its accent"
  keys Enter
  wait_for "The French word for" || return
  correct 1
  keys -l "À"
  wait_for "Your answer? à" || return
  keys Enter
  wait_for "Your final score is 66.67%" || return
  correct 2
  keys Enter
  leave || return
  screen | grep -q "EXIT=0" || fail "exit status: $(screen | grep EXIT=)"
}
start CASE
capitals

finish
