#!/usr/bin/env bash
# board_verifier.sh -- the leaderboard's verifiers against a game that
# misbehaves: a stand-in game (a script speaking the --serve-replays lines)
# hangs on one replay, dies on another and complains about its own files on a
# third. None of these is the player's fault: each run goes back in the queue,
# is tried three times, then waits unchecked (shown as pending) for the next
# start, which plays it again; only the replay's own verdict rejects a run,
# and no reason names a path of the server's. A server whose game cannot play
# the board's own test replay does not start.
# Usage: board_verifier.sh BUILD_DIR
set -uo pipefail
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
SERVER_PID=""
trap '[ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null; [ -s "$WORK/hang.pid" ] && kill "$(cat "$WORK/hang.pid")" 2>/dev/null
      rm -rf "$WORK"' EXIT
source "$HERE/support/test_lib.sh"
[ -x "$BUILD/zorvatto-board" ] || { echo "skipped: no zorvatto-board in $BUILD"; exit 77; }
VERSION=$("$BUILD/zorvatto" --version | cut -d' ' -f2)
SELF_CHECK="$HERE/golden/paused-game-over"

# The stand-in: the board's test replay gets the golden result; for the
# others the replay file's text says what to do ($WORK/mended makes it well).
cat >"$WORK/game" <<SCRIPT
#!/usr/bin/env bash
echo "started" >>"$WORK/starts"
while IFS= read -r replay; do
  if cmp -s "\$replay" "$SELF_CHECK.am"; then head -1 "$SELF_CHECK.result"; echo "played 0"; continue; fi
  what=\$(cat "\$replay")
  [ -e "$WORK/mended" ] && what=fine
  case \$what in
    hang) sleep 100000 & echo \$! >"$WORK/hang.pid"; wait ;;
    die) exit 3 ;;
    own-files) echo "zorvatto: cannot open the data check file $WORK/res/orvel.ovl" >&2; echo "played 1" ;;
    damaged) echo "zorvatto: \$replay is damaged (wrong checksum)" >&2; echo "played 1" ;;
    *) echo "replay: frames=\$(wc -c <"\$replay") score=77 stage=a end=over"; echo "played 0" ;;
  esac
done
SCRIPT
chmod +x "$WORK/game"

check "a game that cannot play the board's test replay keeps the server from starting" \
  bash -c "! '$BUILD/zorvatto-board' --db '$WORK/no.sqlite' --listen 127.0.0.1:0 --game /bin/true 2>'$WORK/no.log'"
check "... saying so in one line" grep -q "cannot play the board's own test replay" "$WORK/no.log"

start_board "$BUILD" "$WORK" --game "$WORK/game" --workers 1 --max-seconds 2 --retry-seconds 1 --submit-rate 0 || exit 1
send() {  # send TEXT: the new run's id in ID
  printf '%s' "$1" >"$WORK/replay-$1.am"
  ID=$(curl -s -F "replay=@$WORK/replay-$1.am" --form-string "name=tester" --form-string "version=$VERSION" \
    "$URL/api/v1/runs" | python3 -c 'import json,sys; print(json.load(sys.stdin)["id"])')
}
status_of() { curl -s "$URL/api/v1/runs/$1" | python3 -c 'import json,sys; d=json.load(sys.stdin); print(d["status"], d.get("reason", ""))'; }
stop_board_quietly() { kill -TERM "$SERVER_PID" && wait "$SERVER_PID"; local status=$?; SERVER_PID=""; return $status; }
settled() { ! status_of "$1" | grep -q '^pending'; }
given_up() { grep -q "run $1 could not be checked (try 3 of 3)" "$WORK/board.log"; }

send hang; hang_id=$ID
send die; die_id=$ID
send own-files; own_id=$ID
send damaged; damaged_id=$ID
send fine; fine_id=$ID
for id in $damaged_id $fine_id; do wait_for 300 settled "$id"; done
for id in $hang_id $die_id $own_id; do wait_for 300 given_up "$id"; done
check "a replay the game calls damaged is rejected with the game's reason" \
  test "$(status_of "$damaged_id")" = "rejected the replay is damaged (wrong checksum)"
check "a fine replay is verified, with the game's score" test "$(status_of "$fine_id")" = "verified "
for pair in "hang:$hang_id" "die:$die_id" "own-files:$own_id"; do
  what=${pair%%:*} id=${pair#*:}
  check "a game that fails on '$what' leaves the run pending, never rejected" test "$(status_of "$id")" = "pending "
  check "... after three tries, each in the log" \
    test "$(grep -c "run $id could not be checked" "$WORK/board.log")" = 3
done
check "every new game a worker starts is in the log" \
  test "$(grep -c "worker 0 started a game" "$WORK/board.log")" -ge 4
gone() { ! kill -0 "$(cat "$WORK/hang.pid")" 2>/dev/null; }
check "what a hanging game started is stopped with it" wait_for 30 gone
check "no run's reason names a path of the server's" bash -c "! curl -s '$URL/api/v1/runs/$damaged_id' | grep -q '$WORK'"

check "SIGTERM stops the server" stop_board_quietly
touch "$WORK/mended"
BOARD_LOG="$WORK/second.log" start_board "$BUILD" "$WORK" --game "$WORK/game" --workers 1 --submit-rate 0 || exit 1
for id in $hang_id $die_id $own_id; do wait_for 300 settled "$id"; done
check "a new start plays the runs left unchecked again, and a mended game verifies them" \
  test "$(for id in $hang_id $die_id $own_id; do status_of "$id"; done | sort -u)" = "verified "
finish
