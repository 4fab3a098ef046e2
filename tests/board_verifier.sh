#!/usr/bin/env bash
# board_verifier.sh -- the leaderboard's verifiers against a game that
# misbehaves: a stand-in game (a script speaking the --serve-replays lines)
# hangs on one replay and dies on another. The hanging replay is rejected
# once its time is up, with everything the game started stopped; the dead
# game is started again; the runs after both are verified as usual.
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

# The stand-in: the replay file's text says what to do.
cat >"$WORK/game" <<SCRIPT
#!/usr/bin/env bash
echo "started" >>"$WORK/starts"
while IFS= read -r replay; do
  case \$(cat "\$replay") in
    hang) sleep 100000 & echo \$! >"$WORK/hang.pid"; wait ;;
    die) exit 3 ;;
    *) echo "replay: frames=\$(wc -c <"\$replay") score=77 stage=a end=over"; echo "played 0" ;;
  esac
done
SCRIPT
chmod +x "$WORK/game"

start_board "$BUILD" "$WORK" --game "$WORK/game" --workers 1 --max-seconds 2 --submit-rate 0 || exit 1
send() {  # send TEXT: the new run's id in ID
  printf '%s' "$1" >"$WORK/replay.am"
  ID=$(curl -s -F "replay=@$WORK/replay.am" --form-string "name=tester" --form-string "version=$VERSION" \
    "$URL/api/v1/runs" | python3 -c 'import json,sys; print(json.load(sys.stdin)["id"])')
}
status_of() { curl -s "$URL/api/v1/runs/$1" | python3 -c 'import json,sys; d=json.load(sys.stdin); print(d["status"], d.get("reason", ""))'; }
settled() { ! status_of "$1" | grep -q '^pending'; }

send hang; hang_id=$ID
send die; die_id=$ID
send fine; fine_id=$ID
for id in $hang_id $die_id $fine_id; do wait_for 120 settled "$id"; done
check "a replay that plays past its time is rejected saying so" \
  test "$(status_of "$hang_id")" = "rejected the replay took longer than 2 s to play"
gone() { ! kill -0 "$(cat "$WORK/hang.pid")" 2>/dev/null; }
check "... and what the game started is stopped with it" wait_for 30 gone
check "a game that dies on a replay rejects that replay, saying so" \
  test "$(status_of "$die_id")" = "rejected the game ended while playing the replay"
check "the next replay is played by a new game and verified" test "$(status_of "$fine_id")" = "verified "
check "... the game was started three times in all" test "$(wc -l <"$WORK/starts")" = 3
check "the verified score is the game's (77)" \
  test "$(curl -s "$URL/api/v1/runs/$fine_id" | python3 -c 'import json,sys; print(json.load(sys.stdin)["score"])')" = 77
finish
