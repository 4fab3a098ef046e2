#!/usr/bin/env bash
# power_loss.sh -- a save cut off at any moment leaves the old file or the new
# one, never a broken one, and the game still starts.
#
# Two real tables are made by playing two games. Then a process that does
# nothing but save the table, alternating between the two, is killed with
# SIGKILL at random moments, 250 times; after each kill the table must hold
# one of the two and the game must start on it.
# Usage: power_loss.sh BUILD_DIR
set -uo pipefail
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
GAME="$BUILD/zorvatto"
SAVER="$BUILD/save_loop"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
source "$HERE/support/test_lib.sh"

ROOT="$WORK/root"  # play_pattern_game makes it, with the fixture stages

# The old table after one game, the new one after a second.
for game in 1 2; do
  PATTERN_CLOCK=$((1700000000 + 1000 * game)) play_pattern_game "$BUILD" "$ROOT" "$WORK/pattern.txt" \
    >/dev/null 2>"$WORK/err"
  check "game $game ends normally" test $? -eq 0
  cp "$ROOT/data/sd/sd.am" "$WORK/table$game.am"
done
check "the two games left two different tables" test "$(cmp -s "$WORK/table1.am" "$WORK/table2.am"; echo $?)" -ne 0

TABLE="$ROOT/data/sd/sd.am"
kills=250
held=0
started=0
for i in $(seq 1 $kills); do
  "$SAVER" write "$TABLE" "$WORK/table1.am" "$WORK/table2.am" 2>"$WORK/saver.err" &
  pid=$!
  sleep "0.0$((RANDOM % 10))$((RANDOM % 10))"
  kill -9 $pid 2>/dev/null
  wait $pid 2>/dev/null
  if "$SAVER" check "$TABLE" "$WORK/table1.am" "$WORK/table2.am" 2>"$WORK/check.err"; then
    held=$((held + 1))
  else
    echo "after kill $i: $(cat "$WORK/check.err" "$WORK/saver.err")"
  fi
  if timeout 60 "$GAME" --headless --root "$ROOT" --frames 1 2>"$WORK/err"; then
    started=$((started + 1))
  else
    echo "after kill $i the game does not start: $(cat "$WORK/err")"
  fi
done
check "after $kills kills during saves the table is always the old or the new one ($held)" test "$held" -eq "$kills"
check "after $kills kills the game always starts ($started)" test "$started" -eq "$kills"

finish
