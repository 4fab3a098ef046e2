#!/usr/bin/env bash
# serve_replays.sh -- `zorvatto --headless --serve-replays`, the leaderboard's
# way of playing replays: one game reads its resources once, then plays each
# replay named on its input in a fresh copy of itself. Every golden replay
# ends exactly as alone, whatever was played before it (forwards, backwards,
# twice, after damaged and missing files); a damaged or missing file gets its
# reason and status 1 and the next replay plays on; relative paths start
# where the game was started. After each closing line the game names the game
# it played (seed and button changes), the same whenever that replay plays.
# Usage: serve_replays.sh BUILD_DIR
set -uo pipefail
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
GOLDEN="$HERE/golden"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
source "$HERE/support/test_lib.sh"

mkdir -p "$WORK/here"
cp "$GOLDEN/paused-game-over.am" "$WORK/here/relative.am"
head -c 3000 "$GOLDEN/game-over.am" >"$WORK/cut.am"
names=(boss-destroyed boss-fight-lost boss-left game-over paused-game-over)
{
  for name in "${names[@]}"; do echo "$GOLDEN/$name.am"; done
  echo "$WORK/cut.am"
  echo "$WORK/missing.am"
  for ((i = ${#names[@]} - 1; i >= 0; i--)); do echo "$GOLDEN/${names[i]}.am"; done
  echo "relative.am"
} >"$WORK/list"
{
  for name in "${names[@]}"; do head -1 "$GOLDEN/$name.result"; echo "played 0"; done
  echo "played 1"
  echo "played 1"
  for ((i = ${#names[@]} - 1; i >= 0; i--)); do head -1 "$GOLDEN/${names[i]}.result"; echo "played 0"; done
  head -1 "$GOLDEN/paused-game-over.result"; echo "played 0"
} >"$WORK/expected"

(cd "$WORK/here" && "$BUILD/zorvatto" --headless --no-draw --save-dir "$WORK/saves" --frames 60000 --serve-replays \
  <"$WORK/list" >"$WORK/out" 2>"$WORK/err")
status=$?
check "the game ends when its input does (status 0)" test "$status" = 0
if grep -v '^run: ' "$WORK/out" | cmp -s - "$WORK/expected"; then
  pass "every replay ends as it does alone, in any order, after damaged and missing files"
else
  fail "the answers differ from the replays' own closing lines:"
  grep -v '^run: ' "$WORK/out" | diff "$WORK/expected" - | head -20
fi
# Which game each played: a line after each closing line, the same whenever
# the same replay plays, a different one for each game.
grep '^run: seed=[0-9a-f]\{8\} changes=[0-9]* digest=[0-9a-f]\{16\}$' "$WORK/out" >"$WORK/games"
count=${#names[@]}
check "each replay played says which game it was" test "$(wc -l <"$WORK/games")" = $((2 * count + 1))
check "... the same game in either order" \
  cmp -s <(head -n "$count" "$WORK/games") <(sed -n "$((count + 1)),$((2 * count))p" "$WORK/games" | tac)
check "... and a different one for each replay" test "$(head -n "$count" "$WORK/games" | sort -u | wc -l)" = "$count"
check "a damaged replay is named with its reason" grep -q "^zorvatto: $WORK/cut.am" "$WORK/err"
check "a missing replay is named" grep -q "cannot read the replay $WORK/missing.am" "$WORK/err"
check "nothing else is said on stderr" test "$(wc -l <"$WORK/err")" = 2

"$BUILD/zorvatto" --serve-replays </dev/null >/dev/null 2>"$WORK/usage"
check "--serve-replays without --headless is a bad command line (2)" test $? = 2
check "... saying what to add" grep -q "add --headless" "$WORK/usage"
finish
