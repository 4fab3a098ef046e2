#!/usr/bin/env bash
# autopilot_run.sh -- whole games played by the autopilot on the small fixture
# stages: two games with the same clock are identical frame for frame, the
# game is recorded and its replay plays it back exactly; a game started at
# another stage starts there and leaves no replay and no table entry.
# Usage: autopilot_run.sh BUILD_DIR
set -uo pipefail
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
source "$HERE/support/test_lib.sh"
GAME="$BUILD/zorvatto"

# Two autopilot games with the same clock, each in a folder of its own.
for run in 1 2; do
  make_root "$BUILD" "$WORK/root$run" "$HERE/fixtures/stages"
  timeout 120 "$GAME" --headless --root "$WORK/root$run" --game --autopilot --clock 1700000000 --frames 30000 \
    --trace "$WORK/trace$run.jsonl" 2>"$WORK/err$run"
  status=$?
  frames=$(wc -l <"$WORK/trace$run.jsonl")
  check "autopilot game $run ends by itself with status 0 ($frames frames)" test "$status" -eq 0 -a "$frames" -lt 25000
done
check "two autopilot games with one clock are identical" cmp -s "$WORK/trace1.jsonl" "$WORK/trace2.jsonl"

summary=$(python3 - "$WORK/trace1.jsonl" <<'PY'
import json, sys
rows = [json.loads(line) for line in open(sys.argv[1])]
moved = len({(r["x"], r["y"]) for r in rows})
print("positions", moved)
print("maxdestroy", max(r["destroy"] for r in rows))
print("last", rows[-1]["stage"])
print("beam", sum(r["beam"] for r in rows) * 100 // len(rows))
PY
)
echo "$summary"
value() { echo "$summary" | awk -v k="$1" '$1 == k { print $2 }'; }
check "the autopilot steers the ship" test "$(value positions)" -gt 100
check "the autopilot destroys with the beam" test "$(value maxdestroy)" -ge 100
check "the autopilot plays to the last stage" test "$(value last)" = l
check "the beam is out most of the time" test "$(value beam)" -ge 60

# The game was recorded as an ordinary replay, which plays it back exactly.
replay=$(ls "$WORK"/root1/data/sd/r*.am 2>/dev/null | head -1)
check "the autopilot game left a replay" test -n "$replay"
if [ -n "$replay" ]; then
  timeout 120 "$GAME" --headless --root "$WORK/root1" --replay "$replay" --trace "$WORK/replayed.jsonl" \
    >"$WORK/out" 2>"$WORK/err"
  check "the replay plays to its end" test $? -eq 0
  same=$(python3 - "$WORK/trace1.jsonl" "$WORK/replayed.jsonl" <<'PY'
import json, sys
def rows(path):
    out = []
    for line in open(path):
        r = json.loads(line)
        r.pop("frame")
        out.append(r)
    return out
a, b = rows(sys.argv[1]), rows(sys.argv[2])
diff = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), None)
print("same" if diff is None and len(a) == len(b) else f"differs at game frame {diff} ({len(a)} vs {len(b)} frames)")
PY
)
  check "the replay reproduces the autopilot's game ($same)" test "$same" = same
fi

# A game started at the last stage: it begins there and is neither recorded nor entered.
make_root "$BUILD" "$WORK/start" "$HERE/fixtures/stages"
timeout 120 "$GAME" --headless --root "$WORK/start" --game --autopilot --start-stage l --clock 1700000000 \
  --frames 30000 --trace "$WORK/start.jsonl" 2>"$WORK/err"
check "a game started at 'l' ends with status 0" test $? -eq 0
check "it starts in stage 'l'" test "$(head -1 "$WORK/start.jsonl" | python3 -c 'import json,sys; print(json.load(sys.stdin)["stage"])')" = l
check "it leaves no replay" test -z "$(ls "$WORK"/start/data/sd/r*.am 2>/dev/null)"

# The options only go with a game of their own.
for args in "--autopilot" "--start-stage a" "--game --start-stage x"; do
  # shellcheck disable=SC2086
  "$GAME" --headless --root "$WORK/start" $args >/dev/null 2>"$WORK/err"
  check "'$args' is refused with status 2 and one line" test $? -eq 2 -a "$(wc -l <"$WORK/err")" -eq 1
done

finish
