# test_lib.sh -- shared helpers of the whole-program test scripts (sourced).

passes=0
failures=0

# The folder of these helpers; the tests' fixtures are beside it.
TEST_SUPPORT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# title_menu: the input lines that open the title menu and choose an item.
source "$TEST_SUPPORT/title_menu.sh"

# check NAME COMMAND...: runs the command and counts it as passed or failed.
check() {
  local name=$1
  shift
  if "$@"; then
    echo "ok: $name"
    passes=$((passes + 1))
  else
    echo "FAIL: $name"
    failures=$((failures + 1))
  fi
}

# make_root BUILD DIR [STAGES]: a game folder of its own (the game locks its
# folder, so tests that run side by side each need one), with the build's
# resources and, if given, the stage scripts of folder STAGES.
make_root() {
  local build=$1 root=$2 stages=${3:-}
  mkdir -p "$root/data"
  cp -r "$build/data/res" "$root/data/res"
  if [ -n "$stages" ]; then
    # An archive beside the folder would serve its own scripts instead:
    # the game folder's files are read loose.
    rm -f "$root/data/res/game.am"
    mkdir -p "$root/data/res/game"
    cp "$stages"/*.txt "$root/data/res/game/"
  fi
}

# write_pattern_input FILE: an input script that fires, steers and rests in
# turn every 50 frames for 30,000 frames; it keeps going after a game ends, so
# the score screen sees a fresh Shot and closes.
write_pattern_input() {
  python3 - "$1" <<'PY'
import sys
steps = ["-", "Z", "Z DOWN", "Z", "Z UP", "LEFT", "Z RIGHT"]
with open(sys.argv[1], "w") as out:
    for i in range(600):
        out.write(f"{i * 50} {steps[i % len(steps)]}\n")
PY
}

# play_pattern_game BUILD ROOT INPUT [OPTION...]: the pattern game. BUILD's game
# plays headless in the game folder ROOT (made with the fixture stages of
# tests/fixtures/stages when it is not there yet) from the pattern input,
# written to INPUT (write_pattern_input), with the clock at $PATTERN_CLOCK
# (1700000000 unless set) for at most 30,000 frames; OPTIONs go to the game
# after the others. The game ends by itself after the score screen and leaves
# the high-score table and the game's replay in ROOT/data/sd/ (or in the
# --save-dir given). The status is the game's (124 when it runs over 120 s).
play_pattern_game() {
  local build=$1 root=$2 input=$3
  shift 3
  [ -d "$root" ] || make_root "$build" "$root" "$(dirname "$TEST_SUPPORT")/fixtures/stages"
  write_pattern_input "$input"
  timeout 120 "$build/zorvatto" --headless --root "$root" --game --clock "${PATTERN_CLOCK:-1700000000}" \
    --frames 30000 --input "$input" "$@"
}

# start_board BUILD WORK [OPTION...]: a zorvatto-board on a free port of 127.0.0.1
# with the database $BOARD_DB (default WORK/board.sqlite) and the build's
# resources; sets URL and SERVER_PID once it listens (its messages in
# WORK/board.log, or $BOARD_LOG).
start_board() {
  local build=$1 work=$2
  shift 2
  local log=${BOARD_LOG:-$work/board.log}
  "$build/zorvatto-board" --db "${BOARD_DB:-$work/board.sqlite}" --listen 127.0.0.1:0 --resources "$build" "$@" \
    2>"$log" &
  SERVER_PID=$!
  wait_for 60 grep -q "listening on" "$log" || { cat "$log"; return 1; }
  URL=$(grep -o "http://[0-9.:]*" "$log" | head -1)
}

# start_postgres: a PostgreSQL cluster of its own in a new temporary folder,
# run by the postgres user when this is root (PostgreSQL refuses to run as
# root), reached only through a socket in that folder. Sets PG_URL (database
# "board", made empty) and PG_DIR; stop_postgres stops it and removes it all.
start_postgres() {
  local bin
  bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
  [ -x "$bin/initdb" ] || { echo "no PostgreSQL server programs (scripts/setup.sh installs them)"; return 1; }
  PG_DIR=$(mktemp -d)
  PG_AS=()
  if [ "$(id -u)" = 0 ]; then
    chown postgres: "$PG_DIR"
    PG_AS=(runuser -u postgres --)
  fi
  PG_BIN=$bin
  "${PG_AS[@]}" "$bin/initdb" -D "$PG_DIR/data" -U zorvatto --auth=trust -E UTF8 >"$PG_DIR/initdb.log" 2>&1 ||
    { cat "$PG_DIR/initdb.log"; return 1; }
  "${PG_AS[@]}" "$bin/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/server.log" -w -t 120 \
    -o "-c listen_addresses='' -k $PG_DIR -c fsync=off -c max_connections=100" start >/dev/null ||
    { cat "$PG_DIR/server.log"; return 1; }
  "${PG_AS[@]}" "$bin/createdb" -h "$PG_DIR" -U zorvatto board || return 1
  PG_URL="postgresql://zorvatto@/board?host=$PG_DIR"
}
stop_postgres() {
  [ -n "${PG_DIR:-}" ] || return 0
  "${PG_AS[@]}" "$PG_BIN/pg_ctl" -D "$PG_DIR/data" -m fast -w stop >/dev/null 2>&1
  rm -rf "$PG_DIR"
  PG_DIR=""
}

# finish: the closing line and the exit status.
finish() {
  echo "$passes passed, $failures failed"
  [ "$failures" -eq 0 ]
}

# wait_for SECONDS COMMAND...: runs COMMAND every tenth of a second until it
# succeeds (true) or SECONDS have passed (false). For waiting on an event (a
# file, a window, a process ending) on however busy a machine.
wait_for() {
  local limit=$(( $1 * 10 ))
  shift
  for _ in $(seq "$limit"); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}

# start_desktop SIZE: an Xvfb screen of SIZE (e.g. 1280x1024) on a display
# number it picks itself, with openbox (full screen and closing windows need
# a window manager) once it is running; sets DISPLAY, X_PID and WM_PID.
# stop_desktop ends both.
start_desktop() {
  local numberFile wmReady
  numberFile=$(mktemp)
  wmReady=$(mktemp -u)
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$numberFile" 2>/dev/null &
  X_PID=$!
  wait_for 120 test -s "$numberFile"
  export DISPLAY=":$(head -1 "$numberFile")"
  rm -f "$numberFile"
  openbox --startup "touch $wmReady" >/dev/null 2>&1 &
  WM_PID=$!
  wait_for 120 test -e "$wmReady"
  rm -f "$wmReady"
}
stop_desktop() {
  [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null
  [ -n "${X_PID:-}" ] && kill "$X_PID" 2>/dev/null
  WM_PID=""
  X_PID=""
}

# find_game_window: waits up to 120 s for the game's window; sets `window` (empty if none).
game_window_open() {
  window=$(xdotool search --name '^Zorvatto$' 2>/dev/null | head -1)
  [ -n "$window" ]
}
find_game_window() {
  window=""
  wait_for 120 game_window_open
}

pass() { echo "ok: $1"; passes=$((passes + 1)); }
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

# new_root NAME: a game folder of its own under $WORK, printed.
new_root() {
  make_root "$BUILD" "$WORK/$1"
  echo "$WORK/$1"
}

# run_input NAME ROOT LIMIT CAPTURES -- input-script lines on stdin: a headless
# run of $GAME with a fixed clock. Sets STATUS and LAST, the last frame
# presented among CAPTURES (which run up to LIMIT, so that a run going on too
# long shows too).
run_input() {
  local name=$1 root=$2 limit=$3 captures=$4
  cat >"$WORK/$name.txt"
  mkdir -p "$WORK/$name"
  timeout 120 "$GAME" --headless --root "$root" --clock 1700000000 --input "$WORK/$name.txt" \
    --frames "$limit" --capture "$captures" --capture-dir "$WORK/$name" 2>"$WORK/$name.err"
  STATUS=$?
  LAST=$(ls "$WORK/$name" | sed -n 's/^frame-0*\([0-9][0-9]*\)\.png$/\1/p' | sort -n | tail -1)
}

# expect_end NAME LAST: the run ended normally, and in the frame expected.
expect_end() {
  local name=$1 last=$2
  if [ "$STATUS" -ne 0 ]; then
    fail "$name: exit status $STATUS ($(head -c 300 "$WORK/$name.err"))"
  elif [ "$LAST" != "$last" ]; then
    fail "$name: the last frame presented was ${LAST:-none}, wanted $last"
  else
    pass "$name"
  fi
}

# hold_lock FILE: a process of its own holds an exclusive lock on FILE (as a
# running copy of the game holds its save folder) until release_lock; waits
# until the lock is taken. One process, so that killing it frees the lock.
hold_lock() {
  python3 -c 'import fcntl, sys, time; f = open(sys.argv[1], "a"); fcntl.flock(f, fcntl.LOCK_EX); time.sleep(3600)' \
    "$1" >/dev/null 2>&1 &
  LOCK_HOLDER=$!
  for _ in $(seq 1200); do flock -n "$1" true || return 0; sleep 0.1; done
  return 1
}
release_lock() {
  [ -n "${LOCK_HOLDER:-}" ] && kill "$LOCK_HOLDER" 2>/dev/null && wait "$LOCK_HOLDER" 2>/dev/null
  LOCK_HOLDER=""
}
