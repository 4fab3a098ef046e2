#!/usr/bin/env bash
# save_failures.sh -- the game plays on whatever happens to its saves: a
# replay named by the table that is missing or damaged is skipped by the
# title's demonstration and the replay browser (one warning, never an exit);
# a save folder that cannot be made turns saving off with one warning; saves
# an earlier version kept beside the program are copied once into the
# player's folder, the originals left in place.
# Usage: save_failures.sh BUILD_DIR
set -uo pipefail
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
GAME="$BUILD/zorvatto"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
source "$HERE/support/test_lib.sh"

lines() { wc -l <"$1"; }

ROOT="$WORK/root"  # play_pattern_game makes it, with the fixture stages
play_pattern_game "$BUILD" "$ROOT" "$WORK/pattern.txt" >/dev/null 2>"$WORK/err"
replay=$(ls "$ROOT"/data/sd/r*.am 2>/dev/null | head -1)
check "a game leaves a table and its replay" test -f "$ROOT/data/sd/sd.am" -a -n "$replay"
cp -r "$ROOT/data/sd" "$WORK/sd.good"

# The title left alone asks for the demonstration in frame 790 and again
# later; the browser is the title menu's second item (see screens_shell.sh).
printf '0 -\n' >"$WORK/alone.txt"
cat >"$WORK/browse.txt" <<KEYS
0 -
$(title_menu replays)
185 Z
186 -
200 Z
201 -
230 X
231 -
KEYS
for how in missing damaged; do
  rm -rf "$ROOT/data/sd"
  cp -r "$WORK/sd.good" "$ROOT/data/sd"
  if [ "$how" = missing ]; then
    rm "$replay"
  else
    printf 'not a replay at all, but long enough to be read as one......................................' >"$replay"
  fi
  timeout 120 "$GAME" --headless --root "$ROOT" --clock 1700000000 --input "$WORK/alone.txt" --frames 2200 \
    >/dev/null 2>"$WORK/err"
  status=$?
  check "a $how replay: the title runs on past two demonstrations (status $status, $(lines "$WORK/err") warning)" \
    test "$status" -eq 0 -a "$(lines "$WORK/err")" -eq 1
  check "a $how replay: the warning names the replay" grep -qF "$(basename "$replay")" "$WORK/err"
  timeout 120 "$GAME" --headless --root "$ROOT" --clock 1700000000 --input "$WORK/browse.txt" --frames 400 \
    >/dev/null 2>"$WORK/err"
  status=$?
  check "a $how replay: the browser treats its row as empty (status $status, $(lines "$WORK/err") warning)" \
    test "$status" -eq 0 -a "$(lines "$WORK/err")" -eq 1
  timeout 60 "$GAME" --headless --root "$ROOT" --replay "$replay" >/dev/null 2>"$WORK/err"
  check "a $how replay named on the command line still ends with status 1" test $? -eq 1 -a "$(lines "$WORK/err")" -eq 1
  check "a $how replay: the table is untouched" cmp -s "$ROOT/data/sd/sd.am" "$WORK/sd.good/sd.am"
done

# A save folder that cannot be made: one warning, the game plays, nothing is written.
echo "a file, not a folder" >"$WORK/plain"
play_pattern_game "$BUILD" "$ROOT" "$WORK/pattern.txt" --save-dir "$WORK/plain/saves" >/dev/null 2>"$WORK/err"
status=$?
check "an unmakeable save folder: the game plays to its end (status $status)" test "$status" -eq 0
check "an unmakeable save folder: one warning naming it" \
  test "$(lines "$WORK/err")" -eq 1 -a -n "$(grep -F "$WORK/plain/saves" "$WORK/err")"

# --save-dir: the saves and the lock go there and nowhere else.
rm -rf "$ROOT/data/sd"
play_pattern_game "$BUILD" "$ROOT" "$WORK/pattern.txt" --save-dir "$WORK/chosen" >/dev/null 2>"$WORK/err"
check "--save-dir holds the table, the replay and the lock" \
  test -f "$WORK/chosen/sd.am" -a -f "$WORK/chosen/.zorvatto.lock" -a "$(ls "$WORK"/chosen/r*.am | wc -l)" -eq 1
check "--save-dir leaves the portable folder alone" test ! -e "$ROOT/data/sd"

# Saves beside the program from an earlier version: copied once into the
# player's folder (HOME's, or XDG_DATA_HOME's), the originals kept.
PROGRAM="$WORK/program"
mkdir -p "$PROGRAM/data"
cp "$GAME" "$PROGRAM/zorvatto"
cp -r "$ROOT/data/res" "$PROGRAM/data/res"
cp -r "$WORK/sd.good" "$PROGRAM/data/sd"
mkdir -p "$WORK/home"
HOME="$WORK/home" XDG_DATA_HOME="" timeout 60 "$PROGRAM/zorvatto" --headless --frames 5 2>"$WORK/err"
check "old saves: the first start copies them with one line" \
  test $? -eq 0 -a "$(lines "$WORK/err")" -eq 1 -a -n "$(grep -F "copied 2 save files" "$WORK/err")"
check "old saves: the copies are exact" diff -r "$WORK/sd.good" "$WORK/home/.local/share/zorvatto" -x .zorvatto.lock
check "old saves: the originals stay" diff -r "$WORK/sd.good" "$PROGRAM/data/sd"
HOME="$WORK/home" timeout 60 "$PROGRAM/zorvatto" --headless --frames 5 2>"$WORK/err"
check "old saves: a second start copies nothing and says nothing" test $? -eq 0 -a "$(lines "$WORK/err")" -eq 0
HOME="$WORK/home" XDG_DATA_HOME="$WORK/xdg" timeout 60 "$PROGRAM/zorvatto" --headless --frames 5 2>"$WORK/err"
check "old saves: XDG_DATA_HOME is where they go when it is set" test -f "$WORK/xdg/zorvatto/sd.am"
check "old saves: the build folder's data/sd was never written" diff -r "$WORK/sd.good" "$PROGRAM/data/sd"

finish
