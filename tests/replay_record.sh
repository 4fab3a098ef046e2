#!/usr/bin/env bash
# replay_record.sh -- a headless game is recorded, enters the table, and its
# replay file plays back frame for frame; watching changes no saved file;
# damaged files are refused with one line and status 1; a save killed at any
# moment leaves a table the game still starts with.
# Usage: replay_record.sh BUILD_DIR
set -uo pipefail
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
GAME="$BUILD/zorvatto"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
source "$HERE/support/test_lib.sh"

ROOT="$WORK/root"  # play_pattern_game makes it, with the fixture stages

# Fire, steer and rest in a pattern every 50 frames; the pattern keeps going
# after the game, so the score screen sees a fresh Shot and closes.
play_pattern_game "$BUILD" "$ROOT" "$WORK/pattern.txt" --trace "$WORK/recorded.jsonl" 2>"$WORK/err"
check "the recorded game ends normally" test $? -eq 0
replay=$(ls "$ROOT"/data/sd/r*.am 2>/dev/null | head -1)
check "the game entered the table with a replay file" test -n "$replay" -a -f "$ROOT/data/sd/sd.am"

sums_before=$(cd "$ROOT/data/sd" && sha256sum * | sort)
timeout 120 "$GAME" --headless --root "$ROOT" --replay "$replay" --trace "$WORK/replayed.jsonl" >"$WORK/out" 2>"$WORK/err"
check "the replay plays to its end" test $? -eq 0
sums_after=$(cd "$ROOT/data/sd" && sha256sum * | sort)
check "watching changes no saved file" test "$sums_before" = "$sums_after"
cat "$WORK/out"
same=$(python3 - "$WORK/recorded.jsonl" "$WORK/replayed.jsonl" "$WORK/out" <<'PY'
import json, re, sys
def frames(path):
    rows = [json.loads(line) for line in open(path)]
    for r in rows:
        r.pop("frame")
    return rows
a, b = frames(sys.argv[1]), frames(sys.argv[2])
for i, (x, y) in enumerate(zip(a, b)):
    if x != y:
        print(f"first difference at game frame {i}: {x} vs {y}")
        sys.exit()
if len(a) != len(b):
    print(f"lengths differ: {len(a)} vs {len(b)}")
    sys.exit()
line = open(sys.argv[3]).read()
m = re.match(r"replay: frames=(\d+) score=(\d+) stage=(.) end=(\w+)", line)
if not m or int(m.group(1)) != len(a) or int(m.group(2)) != a[-1]["score"] or m.group(3) != a[-1]["stage"]:
    print("summary line disagrees: " + line.strip())
    sys.exit()
print("same")
PY
)
check "the replay reproduces the game frame for frame ($same)" test "$same" = same

# The same replay named relative to where the game starts, without drawing: the same game.
(cd "$ROOT/data" && timeout 120 "$GAME" --headless --root "$ROOT" --replay "sd/$(basename "$replay")" --no-draw \
  --trace "$WORK/undrawn.jsonl" >/dev/null 2>&1)
check "a relative replay path played without drawing gives the same trace" \
  cmp -s "$WORK/replayed.jsonl" "$WORK/undrawn.jsonl"

# Damaged files: one line on stderr naming the file, status 1, nothing changed.
damage() {  # damage FILE OFFSET
  python3 - "$1" "$2" <<'PY'
import sys
path, at = sys.argv[1], int(sys.argv[2])
data = bytearray(open(path, "rb").read())
data[at % len(data)] ^= 0x5A
open(path, "wb").write(data)
PY
}
for target in sd.am "$(basename "$replay")"; do
  for offset in 0 7 100 -1; do
    cp -r "$ROOT/data/sd" "$WORK/sd.backup"
    damage "$ROOT/data/sd/$target" "$offset"
    if [ "$target" = sd.am ]; then
      timeout 60 "$GAME" --headless --root "$ROOT" --frames 5 >/dev/null 2>"$WORK/err"
    else
      timeout 60 "$GAME" --headless --root "$ROOT" --replay "$ROOT/data/sd/$target" >/dev/null 2>"$WORK/err"
    fi
    status=$?
    check "damaged $target at $offset: status 1, one line naming it" \
      test "$status" -eq 1 -a "$(wc -l <"$WORK/err")" -eq 1 -a -n "$(grep -F "$target" "$WORK/err")"
    rm -rf "$ROOT/data/sd"
    mv "$WORK/sd.backup" "$ROOT/data/sd"
  done
done

# Power loss: kill games at random moments while they save; the table always loads.
printf '0 -\n' >"$WORK/idle.txt"
ok=1
for i in $(seq 1 40); do
  "$GAME" --headless --root "$ROOT" --game --clock $((1700000000 + i)) --frames 30000 \
    --input "$WORK/pattern.txt" >/dev/null 2>&1 &
  pid=$!
  sleep "0.$((RANDOM % 3))$((RANDOM % 10))$((RANDOM % 10))"
  kill -9 $pid 2>/dev/null
  wait $pid 2>/dev/null
  if ! timeout 60 "$GAME" --headless --root "$ROOT" --frames 3 2>"$WORK/err"; then
    ok=0
    echo "after kill $i: $(cat "$WORK/err")"
    break
  fi
done
check "the table survives 40 kills during saves" test "$ok" -eq 1

finish
