#!/usr/bin/env bash
# board_abuse.sh -- the leaderboard as an attacker, an operator and a proxy use
# it, on loopback: a crowd of slow and idle connections from many addresses
# (and from the reader's own) never keeps a normal reader out; a version that
# is no version is a 400 with nothing stored; an oversized header is refused;
# every request, refusal and verdict is logged; copies of a run (re-wrapped,
# padded, with records past the end) are rejected as "already on the board as
# NAME"; the work folder is a new random one, gone at exit, and those of boards
# that ended are removed at start; limits count the player's address behind a
# trusted proxy and ignore the header from anyone else, an IPv6 player by its
# /64; a database password never shows; runs waiting from one address and in
# all, and replay bytes under one name, are bounded (429, 503, 403; nothing
# stored); SIGTERM with a crowd connected and a replay being played exits
# within 5 s, and the run is played after the restart.
# Usage: board_abuse.sh BUILD_DIR
set -uo pipefail
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
SERVER_PID=""
CROWD_PID=""
trap '[ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null; [ -n "$CROWD_PID" ] && kill "$CROWD_PID" 2>/dev/null
      [ -s "$WORK/hang.pid" ] && kill "$(cat "$WORK/hang.pid")" 2>/dev/null; rm -rf "$WORK"' EXIT
source "$HERE/support/test_lib.sh"
[ -x "$BUILD/zorvatto-board" ] || { echo "skipped: no zorvatto-board in $BUILD"; exit 77; }
VERSION=$("$BUILD/zorvatto" --version | cut -d' ' -f2)
GOLDEN="$HERE/golden"
json() { python3 -c "import json,sys; d=json.load(open(sys.argv[1])); print(eval(sys.argv[2]))" "$1" "$2"; }
stop_board() { kill -TERM "$SERVER_PID" && wait "$SERVER_PID"; local status=$?; SERVER_PID=""; return $status; }

# ---- work folders left by boards that ended without removing theirs go at start
stale=$(mktemp -d /tmp/zorvatto-board-XXXXXX) live=$(mktemp -d /tmp/zorvatto-board-XXXXXX)
true & dead_pid=$!
wait "$dead_pid"
echo "$dead_pid" >"$stale/owner"
echo $$ >"$live/owner"
# ---- a crowd of slow and idle connections
start_board "$BUILD" "$WORK" --connections-per-address 64 || { echo "FAIL: the server does not start"; exit 1; }
crowd() {  # crowd NAME ARGS...: the normal client's figures in $WORK/NAME.json
  local name=$1
  shift
  python3 "$HERE/board/slow_clients.py" "$URL" --bound 60 "$@" >"$WORK/$name.json"
}
check "a work folder whose board has ended is removed at start" test ! -e "$stale"
check "... one whose board still runs is left alone" test -e "$live/owner"
rm -rf "$live"
check "300 slow and 100 idle connections from 40 addresses: every board read answered" \
  crowd spread --slow 300 --idle 100 --addresses 40 --seconds 15
echo "   $(cat "$WORK/spread.json")"
check "... and the crowd was held: none of it refused at the door" \
  test "$(json "$WORK/spread.json" "d['crowd_connect_failures']")" = 0
check "a crowd of 100 from the reader's own address, past its limit of 64: every read answered" \
  crowd same --slow 60 --idle 40 --same-address --seconds 10
echo "   $(cat "$WORK/same.json")"
wait_for 30 grep -q "stalled ones pushed out" "$WORK/board.log"
check "the log counts the connections pushed out and closed unfinished" \
  grep -q "connections closed with no whole request in 10 s, [0-9]* stalled ones pushed out" "$WORK/board.log"

# ---- a header too large, a version that is no version
long=$(head -c 9000 /dev/zero | tr '\0' 'a')
check "a header over 8 KiB is refused (431)" \
  test "$(curl -s -o /dev/null -w '%{http_code}' -H "X-Long: $long" "$URL/api/v1/board")" = 431
submit() {  # submit FILE NAME VERSION [CURL-ARGS...]: body in $WORK/reply, status in CODE
  local file=$1 name=$2 version=$3
  shift 3
  CODE=$(curl -s -o "$WORK/reply" -w '%{http_code}' "$@" -F "replay=@$file" --form-string "name=$name" \
    --form-string "version=$version" "$URL/api/v1/runs")
}
submit "$GOLDEN/game-over.am" first "$VERSION"
first_id=$(json "$WORK/reply" "d['id']")
for bad in $'\xff\xfe' "1.0 beta" "<b>1</b>" "$(head -c 40 /dev/zero | tr '\0' 9)"; do
  submit "$GOLDEN/boss-left.am" badversion "$bad"
  check "the version '$bad' is refused (400)" test "$CODE" = 400
done
submit "$GOLDEN/boss-left.am" second "$VERSION"
check "... and nothing of them was stored (the next run is the next number)" \
  test "$(json "$WORK/reply" "d['id']")" = $((first_id + 1))
check "every request is in the log, with the client, the request and its status" \
  grep -q '127.0.0.1 "POST /api/v1/runs" 400 ' "$WORK/board.log"
check "... and each refusal with its reason" grep -q "refused a run from 127.0.0.1 (400): give the game version" "$WORK/board.log"
wait_for 120 grep -q "run $first_id verified: score" "$WORK/board.log"
check "a verdict is logged" grep -q "run $first_id verified: score 1321676, stage h" "$WORK/board.log"
# ---- a run is its game, not its bytes
wait_for 120 grep -q "run $((first_id + 1)) verified" "$WORK/board.log"
for how in "" --pad --trail; do
  "$BUILD/replay_copy" $how "$GOLDEN/game-over.am" "$WORK/copy$how.am"
  submit "$WORK/copy$how.am" thief "$VERSION"
  check "a copy of the first run (${how:-re-wrapped}) is taken as a new file (202)" test "$CODE" = 202
  copy_id=$(json "$WORK/reply" "d['id']")
  wait_for 120 bash -c "curl -s '$URL/api/v1/runs/$copy_id' | grep -q -v '\"pending\"'"
  check "... and rejected once played: 'already on the board as first (run $first_id)'" \
    bash -c "curl -s '$URL/api/v1/runs/$copy_id' | grep -q '\"reason\":\"already on the board as first (run $first_id)\"'"
done
check "the board still holds the run once, under its first player" \
  test "$(curl -s "$URL/api/v1/board?limit=100" | python3 -c 'import json,sys; print(sorted(r["name"] for r in json.load(sys.stdin)["runs"]))')" = "['first', 'second']"
if [ -x "$BUILD/zorvatto-submit" ]; then
  "$BUILD/replay_copy" --pad "$GOLDEN/boss-left.am" "$WORK/sent-copy.am"
  "$BUILD/zorvatto" --submit "$WORK/sent-copy.am" --board "$URL" --name thief >"$WORK/out" 2>"$WORK/err"
  status=$?
  check "sending a copy from the game fails (status $status)" test "$status" = 1
  check "... saying whose run it is" grep -q "already on the board as second" "$WORK/err"
fi

work_folder=$(sed -n 's/.* workers playing them in //p' "$WORK/board.log" | head -1)
check "the work folder is a new one with a random name" bash -c "[[ '$work_folder' =~ /tmp/zorvatto-board-[A-Za-z0-9]{6}$ ]]"
check "SIGTERM stops it" stop_board
check "... and its work folder is gone" test ! -e "$work_folder"

# ---- behind a proxy: only a trusted one is believed
start_board "$BUILD" "$WORK" --trusted-proxy 127.0.0.1 --submit-rate 2 || exit 1
from() {  # from FORWARDED [PEER]: the status a submission gets
  local peer=${2:-127.0.0.1}
  curl -s -o /dev/null -w '%{http_code}' --interface "$peer" -H "X-Forwarded-For: $1" -F "replay=@$GOLDEN/game-over.am" \
    --form-string "name=proxied" --form-string "version=x y" "$URL/api/v1/runs"
}
codes="$(from 203.0.113.5) $(from 203.0.113.5) $(from 203.0.113.5)"
check "through the trusted proxy one player meets the limit after 2 ($codes)" test "$codes" = "400 400 429"
check "... while another player behind the same proxy does not" test "$(from 203.0.113.6)" = 400
check "... and a player cannot pose as another by sending the header themselves (proxy appends)" \
  test "$(from "198.51.100.1, 203.0.113.5")" = 429
codes="$(from 2001:db8:1:2::1) $(from 2001:db8:1:2::ffff) $(from 2001:db8:1:3::1)"
check "IPv6 players count by their /64 ($codes)" test "$codes" = "400 400 400"
check "... the same /64 is one player" test "$(from 2001:db8:1:2::abcd)" = 429
codes="$(from 192.0.2.1 127.0.0.2) $(from 192.0.2.2 127.0.0.2) $(from 192.0.2.3 127.0.0.2)"
check "from an address that is no trusted proxy the header is ignored ($codes)" test "$codes" = "400 400 429"
check "the log names the player and the proxy" grep -q '203.0.113.6 (via 127.0.0.1) "POST /api/v1/runs" 400' "$WORK/board.log"
stop_board

# ---- a database password never shows
"$BUILD/zorvatto-board" --db "postgresql://zorv:s3cretpw@127.0.0.1:1/none?password=s3cretpw" --listen 127.0.0.1:0 \
  --resources "$BUILD" 2>"$WORK/pg.log"
check "a database it cannot reach stops it (1)" test $? = 1
check "... and the password is nowhere in what it says" bash -c "! grep -q s3cretpw '$WORK/pg.log'"

# ---- SIGTERM with a crowd connected and a replay being played
cat >"$WORK/game" <<SCRIPT
#!/usr/bin/env bash
# A stand-in that plays the board's own test replay, and hangs on every other
# once \$WORK/hang-now exists.
while IFS= read -r replay; do
  if cmp -s "\$replay" "$GOLDEN/paused-game-over.am"; then head -1 "$GOLDEN/paused-game-over.result"; echo "played 0"; continue; fi
  if [ -e "$WORK/hang-now" ]; then touch "$WORK/playing"; sleep 100000 & echo \$! >"$WORK/hang.pid"; wait; fi
  head -1 "$GOLDEN/paused-game-over.result"; echo "played 0"
done
SCRIPT
chmod +x "$WORK/game"
# ---- the queue and the storage are bounded (the stand-in holds every run pending)
touch "$WORK/hang-now"
BOARD_DB="$WORK/bounds.sqlite" BOARD_LOG="$WORK/bounds.log" start_board "$BUILD" "$WORK" --game "$WORK/game" \
  --workers 1 --submit-rate 0 --pending-per-address 2 --pending 4 --kib-per-name 64 || exit 1
send_junk() {  # send_junk NAME KIB [PEER]: the status of a new, unplayable file of that size
  head -c "$(($2 * 1024))" /dev/urandom >"$WORK/junk.am"
  curl -s -o "$WORK/reply" -w '%{http_code}' --interface "${3:-127.0.0.1}" -F "replay=@$WORK/junk.am" \
    --form-string "name=$1" --form-string "version=$VERSION" "$URL/api/v1/runs"
}
codes="$(send_junk a 1) $(send_junk b 1) $(send_junk c 1)"
check "two runs from one address may wait, a third meets 429 ($codes)" test "$codes" = "202 202 429"
check "... saying why" grep -q "runs from this address wait to be played" "$WORK/reply"
codes="$(send_junk d 1 127.0.0.2) $(send_junk e 1 127.0.0.3) $(send_junk f 1 127.0.0.4)"
check "four may wait in all, a fifth meets 503 ($codes)" test "$codes" = "202 202 503"
check "... with a Retry-After" bash -c "curl -s -D - -o /dev/null --interface 127.0.0.5 -F 'replay=@$WORK/junk.am' \
  --form-string name=g --form-string version=$VERSION '$URL/api/v1/runs' | grep -qi '^Retry-After: 60'"
stop_board
rm -f "$WORK/bounds.sqlite"*
BOARD_DB="$WORK/bounds.sqlite" BOARD_LOG="$WORK/bounds.log" start_board "$BUILD" "$WORK" --game "$WORK/game" \
  --workers 1 --submit-rate 0 --kib-per-name 64 || exit 1
codes="$(send_junk hoarder 30 127.0.0.2) $(send_junk hoarder 30 127.0.0.3) $(send_junk hoarder 30 127.0.0.4)"
check "one name keeps at most 64 KiB of replays ($codes)" test "$codes" = "202 202 403"
check "... saying so" grep -q "the name hoarder holds 60 KiB of replays, the most one name may" "$WORK/reply"
stop_board

start_board "$BUILD" "$WORK" --game "$WORK/game" --submit-rate 0 || exit 1
submit "$GOLDEN/boss-destroyed.am" stopper "$VERSION"
stopped_id=$(json "$WORK/reply" "d['id']")
wait_for 60 test -e "$WORK/playing"
python3 "$HERE/board/slow_clients.py" "$URL" --slow 200 --idle 100 --addresses 20 --seconds 30 >/dev/null 2>&1 &
CROWD_PID=$!
wait_for 60 bash -c "[ \$(ss -Htn state established \"( dport = :${URL##*:} )\" | wc -l) -ge 250 ]"
started=$(date +%s%N)
kill -TERM "$SERVER_PID"
wait "$SERVER_PID"
status=$?
SERVER_PID=""
took=$(( ($(date +%s%N) - started) / 1000000 ))
check "SIGTERM with 300 connections and a replay being played: a clean exit ($status) in under 5 s ($took ms)" \
  test "$status" = 0 -a "$took" -lt 5000
check "... the replay being played went back in the queue" grep -q "run $stopped_id back in the queue" "$WORK/board.log"
kill "$CROWD_PID" 2>/dev/null; wait "$CROWD_PID" 2>/dev/null; CROWD_PID=""
rm -f "$WORK/hang-now"
BOARD_LOG="$WORK/again.log" start_board "$BUILD" "$WORK" --submit-rate 0 || exit 1
settled() { curl -s "$URL/api/v1/runs/$stopped_id" >"$WORK/run.json" && [ "$(json "$WORK/run.json" "d['status']")" != pending ]; }
wait_for 120 settled
check "... and after the restart it is played and verified" test "$(json "$WORK/run.json" "d['status']")" = verified
stop_board
finish
