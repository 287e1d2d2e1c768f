# The processes a tmux test starts, and the proof that none is left: sourced
# after `sock` (the tmux socket), `programs` (the folder of the programs under
# test) and a function `fail` are set.
#
# tmux makes the first process of every pane the leader of a session of its
# own, and what it starts stays in that session even once its parent has
# gone; so the sessions of the panes find every process the test started.
pane_sessions=""
programs=$(cd "$programs" && pwd -P)

# track TARGET: note the session of the pane just opened.
track() {
  pane_sessions+=" $(tmux -L "$sock" display -p -t "$1" '#{pane_pid}')"
}

# The processes still running in the sessions noted.
session_pids() {
  [ -n "$pane_sessions" ] || return 0
  ps -e -o pid=,sid= | awk -v s="$pane_sessions" '
    BEGIN { n = split(s, a, " "); for (i = 1; i <= n; i++) want[a[i]] = 1 }
    $2 in want { print $1 }'
}

# The processes of the sessions that run a program under test.
program_pids() {
  local pids
  pids=$(session_pids)
  [ -n "$pids" ] || return 0
  (cd /proc && find $pids -maxdepth 1 -name exe -lname "$programs/*" 2>/dev/null) | cut -d/ -f1
}

# end_programs: the programs under test get 10 s to end by their own path;
# one still running then is a failure, and is ended by its pid.
end_programs() {
  local left pid
  for _ in $(seq 100); do
    left=$(program_pids)
    [ -z "$left" ] && return 0
    sleep 0.1
  done
  for pid in $left; do
    fail "still running: $(ps -o pid=,args= -p "$pid")"
    kill -KILL "$pid" 2>/dev/null
  done
}

# close_terminals: once the programs have ended, the rest of what the panes
# run (the drivers and their sleep) is ended by pid, then the tmux server.
close_terminals() {
  end_programs
  local pid
  for pid in $(session_pids); do kill -TERM "$pid" 2>/dev/null; done
  tmux -L "$sock" kill-server 2>/dev/null
  for _ in $(seq 50); do
    [ -z "$(session_pids)" ] && return 0
    sleep 0.1
  done
  for pid in $(session_pids); do
    fail "left running: $(ps -o pid=,args= -p "$pid")"
    kill -KILL "$pid" 2>/dev/null
  done
}
