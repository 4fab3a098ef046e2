#!/usr/bin/env bash
# game_run.sh -- whole games played headless from an input script with small
# fixture stages: the trace shows kills, scoring, a jump and a hit, and two
# runs with the same clock and input are identical frame for frame.
# Usage: game_run.sh BUILD_DIR
set -uo pipefail
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
source "$HERE/support/test_lib.sh"

ROOT="$WORK/root"
make_root "$BUILD" "$ROOT" "$HERE/fixtures/stages"
printf '0 Z\n' >"$WORK/fire.txt"

for run in 1 2; do
  timeout 120 "$BUILD/zorvatto" --headless --root "$ROOT" --game --clock 1700000000 --frames 3000 \
    --input "$WORK/fire.txt" --trace "$WORK/trace$run.jsonl" 2>"$WORK/err$run"
  check "game run $run exits normally" test $? -eq 0
done
check "two runs give identical traces" cmp -s "$WORK/trace1.jsonl" "$WORK/trace2.jsonl"

summary=$(python3 - "$WORK/trace1.jsonl" <<'PY'
import json, sys
rows = [json.loads(line) for line in open(sys.argv[1])]
stages = []
for r in rows:
    if not stages or stages[-1] != r["stage"]:
        stages.append(r["stage"])
print("frames", len(rows))
print("maxdestroy", max(r["destroy"] for r in rows))
print("score", rows[-1]["score"])
print("minlives", min(r["lives"] for r in rows))
print("stages", "".join(stages))
print("monotonic", int(all(b["score"] >= a["score"] for a, b in zip(rows, rows[1:]))))
PY
)
echo "$summary"
value() { echo "$summary" | awk -v k="$1" '$1 == k { print $2 }'; }
check "every frame is traced" test "$(value frames)" -ge 2900
check "the beam destroys a hundred things" test "$(value maxdestroy)" -ge 100
check "the score only rises" test "$(value monotonic)" -eq 1
check "the score is positive" test "$(value score)" -gt 0
check "a hit costs a life" test "$(value minlives)" -lt 5
stages=$(value stages)
check "the game starts in 's' and jumps at a hundred (not to 'a')" test "${stages:0:1}" = s -a "${stages:1:1}" != a
check "the game reaches the last stage" test "${stages: -1}" = l

# Tracing a game only watches it: the pictures (fragments included, whose
# looks come from the kit generator) are the same with and without a trace.
for traced in yes no; do
  mkdir -p "$WORK/shots-$traced"
  extra=()
  [ "$traced" = yes ] && extra=(--trace "$WORK/watched.jsonl")
  timeout 120 "$BUILD/zorvatto" --headless --root "$ROOT" --game --clock 1700000000 --frames 700 \
    --input "$WORK/fire.txt" --capture 300-700 --capture-dir "$WORK/shots-$traced" "${extra[@]}" 2>/dev/null
done
check "a traced game looks the same as an untraced one" diff -rq "$WORK/shots-yes" "$WORK/shots-no"

finish
