#!/usr/bin/env bash
# headless_run.sh -- the game started headless from the command line: captures,
# frame limits, input scripts, the data check, a second copy, bad options.
# Usage: headless_run.sh BUILD_DIR
set -uo pipefail
BUILD=$(cd "$1" && pwd)
GAME="$BUILD/zorvatto"
WORK=$(mktemp -d)
trap 'release_lock; rm -rf "$WORK"' EXIT
source "$(dirname "$0")/support/test_lib.sh"

# expect STATUS PATTERN NAME -- COMMAND...: the status and a stderr line matching PATTERN.
expect() {
  local status=$1 pattern=$2 name=$3
  shift 4
  "$@" >"$WORK/out" 2>"$WORK/err"
  local got=$?
  if [ "$got" -ne "$status" ]; then
    fail "$name: exit status $got, wanted $status ($(head -c 300 "$WORK/err"))"
  elif [ -n "$pattern" ] && ! grep -qE -- "$pattern" "$WORK/err"; then
    fail "$name: stderr '$(head -c 300 "$WORK/err")' lacks /$pattern/"
  elif [ "$(wc -l <"$WORK/err")" -gt 1 ]; then
    fail "$name: more than one line on stderr: $(cat "$WORK/err")"
  else
    pass "$name"
  fi
}

ROOT="$WORK/main"
make_root "$BUILD" "$ROOT"
expect 0 "" "a short headless run" -- \
  timeout 60 "$GAME" --headless --root "$ROOT" --frames 100 --capture 50 --capture-dir "$WORK/shots"
if [ -f "$WORK/shots/frame-000050.png" ] && [ "$(ls "$WORK/shots" | wc -l)" -eq 1 ]; then
  pass "frame 50 captured, and only it"
else
  fail "captures: $(ls "$WORK/shots" 2>&1)"
fi
if command -v identify >/dev/null && [ "$(identify -format '%wx%h' "$WORK/shots/frame-000050.png" 2>/dev/null)" != "640x480" ]; then
  fail "capture is not 640x480"
fi

printf '0 -\n10 LEFT Z\n20 RIGHT X PAD4\n30 UP DOWN\n' >"$WORK/keys.txt"
for run in 1 2; do
  timeout 60 "$GAME" --headless --root "$ROOT" --frames 40 --clock 1000000000 --input "$WORK/keys.txt" \
    --capture 5,15-16,25,35 --capture-dir "$WORK/run$run" 2>"$WORK/err" || fail "scripted run $run: $(cat "$WORK/err")"
done
if diff -r "$WORK/run1" "$WORK/run2" >/dev/null && [ "$(ls "$WORK/run1" | wc -l)" -eq 5 ]; then
  pass "two scripted runs give identical captures"
else
  fail "scripted runs differ or captures are missing: $(ls "$WORK/run1" "$WORK/run2" 2>&1 | tr '\n' ' ')"
fi
if cmp -s "$WORK/run1/frame-000005.png" "$WORK/run1/frame-000015.png"; then
  fail "held keys do not show on the screen"
else
  pass "held keys show on the screen"
fi

BAD="$WORK/nocheck"
make_root "$BUILD" "$BAD"
rm "$BAD/data/res/orvel.ovl"
expect 1 "orvel\.ovl" "missing check file" -- timeout 60 "$GAME" --headless --root "$BAD" --frames 10
printf '\x01\x02\x03\x04' >"$BAD/data/res/orvel.ovl"
expect 1 "orvel\.ovl" "wrong check value" -- timeout 60 "$GAME" --headless --root "$BAD" --frames 10
head -c 3 "$ROOT/data/res/orvel.ovl" >"$BAD/data/res/orvel.ovl"
expect 1 "orvel\.ovl" "check file shorter than 4 bytes" -- timeout 60 "$GAME" --headless --root "$BAD" --frames 10
{ cat "$ROOT/data/res/orvel.ovl"; printf 'anything after the value'; } >"$BAD/data/res/orvel.ovl"
expect 0 "" "only the first 4 bytes of the check file count" -- timeout 60 "$GAME" --headless --root "$BAD" --frames 10

printf '0 Z\n5 JUMP\n' >"$WORK/bad.txt"
expect 2 "bad\.txt: line 2: unknown key 'JUMP'" "bad input script line" -- "$GAME" --headless --root "$ROOT" --input "$WORK/bad.txt"
expect 2 "input script" "missing input script" -- "$GAME" --headless --root "$ROOT" --input "$WORK/none.txt"
expect 2 "unknown option '--fast'" "unknown option" -- "$GAME" --fast
expect 2 "--frames" "bad frame count" -- "$GAME" --frames ten
expect 0 "" "--help" -- "$GAME" --help
grep -q -- "--capture-dir" "$WORK/out" && pass "--help lists the options" || fail "--help output lacks --capture-dir"
grep -q -- "--version" "$WORK/out" && pass "--help lists --version" || fail "--help output lacks --version"
expect 0 "" "--version" -- "$GAME" --version
version=$(sed -n 's/^project(Zorvatto VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../CMakeLists.txt")
check "--version prints the name and the project's version ($version): '$(head -c 80 "$WORK/out")'" \
  test "$(cat "$WORK/out")" = "zorvatto $version"

# No display (an ssh session): one line and status 1 instead of a game nobody
# sees, and the save folder is not left locked for the next start.
mkdir -p "$ROOT/data/sd"
expect 1 "^zorvatto: cannot open a display: " "no display: one line, status 1" -- \
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 "$GAME" --root "$ROOT" --window --frames 100
check "  ... and the save folder is not locked" flock -n "$ROOT/data/sd/.zorvatto.lock" true
expect 0 "" "  ... so a start right after is not refused" -- timeout 60 "$GAME" --headless --root "$ROOT" --frames 10
expect 0 "" "a driver the player names, dummy included, is used" -- \
  env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 "$GAME" --root "$ROOT" --window --frames 10

# A second copy on the same saves is refused while the first runs (the lock lives with the saves).
mkdir -p "$ROOT/data/sd"
hold_lock "$ROOT/data/sd/.zorvatto.lock"
expect 1 "already running" "second copy refused" -- timeout 60 "$GAME" --headless --root "$ROOT" --frames 10
release_lock

finish
