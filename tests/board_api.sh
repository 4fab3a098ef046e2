#!/usr/bin/env bash
# board_api.sh -- the world leaderboard (zorvatto-board) over HTTP on 127.0.0.1,
# with its SQLite store or with a PostgreSQL cluster made for the test: the golden replays are submitted and verified with the
# scores the game itself gives them (whatever the client claims); a damaged
# replay, a replay from another version and a name that is not printable text
# are refused with their reasons; identical replays are one run; an oversized
# body and a flood from one address are turned away; the board lists the
# verified runs best first, as JSON and as an escaped page; and a restarted
# server finds everything where it was. With PostgreSQL, a second server on the
# same database shares the runs and the queue.
# Usage: board_api.sh BUILD_DIR [sqlite|postgresql]
set -uo pipefail
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
GOLDEN="$HERE/golden"
STORE=${2:-sqlite}
WORK=$(mktemp -d)
SERVER_PID=""
OTHER_PID=""
source "$HERE/support/test_lib.sh"
trap '[ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null; [ -n "$OTHER_PID" ] && kill "$OTHER_PID" 2>/dev/null
      stop_postgres; rm -rf "$WORK"' EXIT
export XDG_DATA_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config"
VERSION=$("$BUILD/zorvatto" --version | cut -d' ' -f2)
# A build made with -DZORVATTO_BOARD=OFF has no server to test.
[ -x "$BUILD/zorvatto-board" ] || { echo "skipped: no zorvatto-board in $BUILD"; exit 77; }

stop_board() {
  kill -TERM "$SERVER_PID"
  wait "$SERVER_PID"
  local status=$?
  SERVER_PID=""
  return $status
}
# submit FILE NAME VERSION [EXTRA-FORM-FIELD...]: the reply's body in $WORK/reply, its status in CODE.
submit() {
  local file=$1 name=$2 version=$3
  shift 3
  local extra=()
  for field in "$@"; do extra+=(-F "$field"); done
  CODE=$(curl -s -o "$WORK/reply" -w '%{http_code}' -F "replay=@$file" --form-string "name=$name" \
    --form-string "version=$version" \
    "${extra[@]}" "$URL/api/v1/runs")
}
json() { python3 -c "import json,sys; d=json.load(open(sys.argv[1])); print(eval(sys.argv[2]))" "$1" "$2"; }
json_true() { python3 -c "import json,sys; d=json.load(open(sys.argv[1])); sys.exit(0 if eval(sys.argv[2]) else 1)" "$1" "$2"; }
run_status() { curl -s "$URL/api/v1/runs/$1" >"$WORK/run.json" && json "$WORK/run.json" "d['status']"; }
settled() { [ "$(run_status "$1")" != pending ]; }

case $STORE in
  sqlite) ;;
  postgresql)
    start_postgres || { echo "FAIL: no PostgreSQL cluster could be made"; exit 1; }
    export BOARD_DB=$PG_URL ;;
  *) echo "usage: board_api.sh BUILD_DIR [sqlite|postgresql]"; exit 2 ;;
esac
echo "store: $STORE"

start_board "$BUILD" "$WORK" --submit-rate 0 || { echo "FAIL: the server does not start"; exit 1; }
if [ "$STORE" = sqlite ]; then
  check "the server starts with a new database and says where it listens" test -s "$WORK/board.sqlite"
else
  check "the server makes its tables in the new database and says where it listens" \
    test "$(psql -Atq "$PG_URL" -c 'SELECT version > 0 FROM board_schema; SELECT count(*) FROM runs')" = $'t\n0'
fi

# ---- the golden games: verified with the game's own result, whatever score the client claims
declare -A RUN_OF
for replay in "$GOLDEN"/*.am; do
  name=$(basename "$replay" .am)
  player="pilot ${name:0:10}"
  [ "$name" = paused-game-over ] && player='<i>&"x"'  # a player's text is never markup
  submit "$replay" "$player" "$VERSION" "score=999999999"
  check "$name is taken for checking (202)" test "$CODE" = 202
  RUN_OF[$name]=$(json "$WORK/reply" "d['id']")
done
for replay in "$GOLDEN"/*.am; do
  name=$(basename "$replay" .am)
  id=${RUN_OF[$name]}
  wait_for 300 settled "$id"
  expected=$(head -1 "$GOLDEN/$name.result")  # replay: frames=N score=S stage=L end=E
  got=$(json "$WORK/run.json" "'replay: frames=%d score=%d stage=%s end=%s' % (d['frames'], d['score'], d['stage'], d['end'])" 2>/dev/null)
  check "$name is verified with the game's own result ($expected)" test "$got" = "$expected"
done

# ---- refused uploads, each with its reason
printf 'not a replay at all' >"$WORK/junk.am"
head -c 3000 "$GOLDEN/game-over.am" >"$WORK/cut.am"
submit "$WORK/cut.am" damaged "$VERSION"
cut_id=$(json "$WORK/reply" "d['id']")
wait_for 120 settled "$cut_id"
check "a damaged replay is rejected with the game's reason" \
  grep -q '"status":"rejected".*damaged\|damaged.*"status":"rejected"' "$WORK/run.json"
check "a rejected run keeps no replay" \
  test "$(curl -s -o /dev/null -w '%{http_code}' "$URL/api/v1/runs/$cut_id/replay")" = 404
submit "$WORK/junk.am" junk "$VERSION"
junk_id=$(json "$WORK/reply" "d['id']")
wait_for 120 settled "$junk_id"
check "a file that is no replay is rejected" grep -q '"reason":"the replay is not a replay' "$WORK/run.json"
submit "$GOLDEN/paused-game-over.am" old 0.9.1
check "a replay made with another version is rejected at once (422)" test "$CODE" = 422
check "... saying which versions" grep -q "made with version 0.9.1; this board plays version $VERSION" "$WORK/reply"
for bad in "" "      " "this name is far too long" $'tab\there' "ünïcode"; do
  submit "$GOLDEN/paused-game-over.am" "$bad" "$VERSION"
  check "the name '$bad' is refused (400)" test "$CODE" = 400
done
head -c 70000 /dev/urandom >"$WORK/big.am"
submit "$WORK/big.am" big "$VERSION"
check "a body over 64 KiB is refused (413)" test "$CODE" = 413
check "... with a JSON reason" grep -q "at most 64 KiB" "$WORK/reply"
CODE=$(curl -s -o "$WORK/reply" -w '%{http_code}' -H 'Content-Type: application/octet-stream' \
  --data-binary "@$GOLDEN/game-over.am" "$URL/api/v1/runs")
check "a body that is no form is refused (400)" test "$CODE" = 400
CODE=$(curl -s -o "$WORK/reply" -w '%{http_code}' --data-binary "@$GOLDEN/game-over.am" "$URL/api/v1/runs")
check "... and a large one that is no form says how to send it" grep -q "multipart form" "$WORK/reply"

# ---- one replay, one run
submit "$GOLDEN/game-over.am" "someone else" "$VERSION"
check "an identical replay is the run already there (200)" test "$CODE" = 200
check "... with its id and first player" \
  test "$(json "$WORK/reply" "'%d %s' % (d['id'], d['name'])")" = "${RUN_OF[game-over]} pilot game-over"
curl -s -o "$WORK/download.am" "$URL/api/v1/runs/${RUN_OF[game-over]}/replay"
check "a run's replay downloads byte for byte" cmp -s "$WORK/download.am" "$GOLDEN/game-over.am"

# ---- the board: verified runs only, best first, with paging; the page escapes
curl -s "$URL/api/v1/board?limit=100" >"$WORK/board.json"
check "the board holds the five verified runs and nothing else" test "$(json "$WORK/board.json" "len(d['runs'])")" = 5
check "... best first" json_true "$WORK/board.json" "all(a['score'] >= b['score'] for a, b in zip(d['runs'], d['runs'][1:]))"
curl -s "$URL/api/v1/board?limit=2&offset=1" >"$WORK/page2.json"
check "limit and offset page through it, ranks counting on" \
  test "$(json "$WORK/page2.json" "[r['rank'] for r in d['runs']]")" = "[2, 3]"
for query in "limit=0" "limit=101" "offset=-1" "since=soon" "limit=1e3"; do
  check "the board refuses $query (400)" \
    test "$(curl -s -o /dev/null -w '%{http_code}' "$URL/api/v1/board?$query")" = 400
done
check "an unknown run is 404" test "$(curl -s -o /dev/null -w '%{http_code}' "$URL/api/v1/runs/999999")" = 404
curl -s "$URL/" >"$WORK/page.html"
check "the page lists every verified run with its Replay link" test "$(grep -c '>Replay</a>' "$WORK/page.html")" = 5
check "... names escaped, no tag from a player" grep -q '>&lt;i&gt;&amp;&quot;x&quot;</a></td>' "$WORK/page.html"
check "... scores grouped in thousands" grep -q '<td class="n">1,321,676</td>' "$WORK/page.html"
check "... and a short word on how to join" grep -q '<h2>How to join</h2>' "$WORK/page.html"
curl -s "$URL/player/pilot%20game-over" >"$WORK/player.html"
check "a player's page shows their runs, best and latest" \
  test "$(grep -c '1,321,676' "$WORK/player.html")" = 2
check "... and the page of a name with no runs says so" \
  bash -c "curl -s '$URL/player/nobody' | grep -q 'No verified runs under this name'"
for query in "page=0" "page=x"; do
  check "the page refuses $query (400)" test "$(curl -s -o /dev/null -w '%{http_code}' "$URL/?$query")" = 400
done
check "a page past the last is 404" test "$(curl -s -o /dev/null -w '%{http_code}' "$URL/?page=2")" = 404
check "... and none unescaped" bash -c "! grep -q '<i>' '$WORK/page.html'"

# ---- several servers on one PostgreSQL database share the runs and the queue
if [ "$STORE" = postgresql ]; then
  FIRST_URL=$URL FIRST_PID=$SERVER_PID
  BOARD_LOG="$WORK/other.log" start_board "$BUILD" "$WORK" --submit-rate 0
  OTHER_URL=$URL OTHER_PID=$SERVER_PID
  URL=$FIRST_URL SERVER_PID=$FIRST_PID
  check "a second server on the same database shows the same board" \
    cmp -s <(curl -s "$OTHER_URL/api/v1/board?limit=100") "$WORK/board.json"
  for replay in boss-left game-over; do
    head -c -1 "$GOLDEN/$replay.am" >"$WORK/$replay-short.am"  # a new file, damaged at its end
  done
  ids=()
  for replay in boss-left game-over; do
    CODE=$(curl -s -o "$WORK/reply" -w '%{http_code}' -F "replay=@$WORK/$replay-short.am" \
      --form-string "name=second $replay" --form-string "version=$VERSION" "$OTHER_URL/api/v1/runs")
    ids+=("$(json "$WORK/reply" "d['id']")")
  done
  for id in "${ids[@]}"; do wait_for 300 settled "$id"; done
  check "runs sent to the second server are checked and seen by the first" \
    test "$(for id in "${ids[@]}"; do run_status "$id"; done | sort -u)" = rejected
  check "every run was claimed once: none is left in the queue" \
    test "$(psql -Atq "$PG_URL" -c 'SELECT count(*) FROM runs WHERE status < 2')" = 0
  kill -TERM "$OTHER_PID"; wait "$OTHER_PID"; OTHER_PID=""
fi

# ---- a restart keeps everything
check "SIGTERM stops the server cleanly" stop_board
start_board "$BUILD" "$WORK" --submit-rate 3
check "after a restart the runs are all there" \
  test "$(curl -s "$URL/api/v1/board?limit=100" | python3 -c 'import json,sys; print(len(json.load(sys.stdin)["runs"]))')" = 5

# ---- a flood from one address is slowed down
codes=""
for i in 1 2 3 4 5; do
  submit "$GOLDEN/paused-game-over.am" "flood $i" "$VERSION"
  codes="$codes $CODE"
done
check "a flood of submissions meets 429 after the allowance ($codes)" test "${codes##* }" = 429
check "... and a reply that says when to come back" grep -q "try again" "$WORK/reply"
stop_board
finish
