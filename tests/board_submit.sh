#!/usr/bin/env bash
# board_submit.sh -- sending replays from the game: `zorvatto --submit` hands
# over to zorvatto-submit, which sends the replay to a zorvatto-board on
# 127.0.0.1 and prints the verdict; the board and the name come from the
# command line or from settings.ini, and without a board the game says so and
# uses no network.
# Usage: board_submit.sh BUILD_DIR
set -uo pipefail
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
GOLDEN="$HERE/golden"
WORK=$(mktemp -d)
SERVER_PID=""
trap '[ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null; rm -rf "$WORK"' EXIT
source "$HERE/support/test_lib.sh"
export XDG_DATA_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config"
[ -x "$BUILD/zorvatto-board" ] && [ -x "$BUILD/zorvatto-submit" ] ||
  { echo "skipped: $BUILD has no zorvatto-board or zorvatto-submit"; exit 77; }

start_board "$BUILD" "$WORK" || exit 1

submit() {  # submit ARG...: zorvatto's output in $WORK/out and $WORK/err, its status in STATUS
  "$BUILD/zorvatto" "$@" >"$WORK/out" 2>"$WORK/err"
  STATUS=$?
}

check "the game itself links no network library" bash -c "! ldd '$BUILD/zorvatto' | grep -q -E 'libcurl|libssl|libhttplib'"
submit --submit "$GOLDEN/game-over.am" --board "$URL" --name "ace"
check "a golden replay sent from the game is verified (status $STATUS)" test "$STATUS" = 0
check "... and the game prints the board's verdict" \
  grep -q "^run 1 verified: score 1321676, stage h, game over, 13538 frames ($URL/api/v1/runs/1)$" "$WORK/out"
check "... after saying where it went" grep -q "^zorvatto: sent .*game-over.am to $URL as run 1$" "$WORK/err"

mkdir -p "$WORK/config/zorvatto"
printf 'board_url = %s\nboard_name = pilot two\n' "$URL" >"$WORK/config/zorvatto/settings.ini"
submit --submit "$GOLDEN/paused-game-over.am"
check "the board and the name can come from settings.ini" grep -q "^run 2 verified: score 914," "$WORK/out"
check "... under that name" bash -c "curl -s '$URL/api/v1/runs/2' | grep -q '\"name\":\"pilot two\"'"
submit --submit "$GOLDEN/paused-game-over.am"
check "sending it again finds the same run" grep -q "as run 2 (the board had it already)" "$WORK/err"

head -c 3000 "$GOLDEN/boss-left.am" >"$WORK/cut.am"
submit --submit "$WORK/cut.am"
check "a damaged replay is rejected with the board's reason (status 1)" test "$STATUS" = 1
check "... said in one line" grep -q "^zorvatto: run 3 rejected: the replay is damaged" "$WORK/err"

rm "$WORK/config/zorvatto/settings.ini"
submit --submit "$GOLDEN/game-over.am" --name ace
check "without a board the game says how to name one (status 2)" test "$STATUS" = 2
check "... in one line" grep -q "no leaderboard to send to: give --board URL, or set board_url in settings.ini" "$WORK/err"
submit --submit "$WORK/missing.am" --board "$URL" --name ace
check "a missing replay is named (status 1)" grep -q "cannot read .*missing.am" "$WORK/err"
kill "$SERVER_PID"; wait "$SERVER_PID" 2>/dev/null; SERVER_PID=""
submit --submit "$GOLDEN/game-over.am" --board "$URL" --name ace
check "a board that is down is named (status $STATUS)" \
  bash -c "test $STATUS = 1 && grep -q '^zorvatto: cannot reach $URL' '$WORK/err'"
finish
