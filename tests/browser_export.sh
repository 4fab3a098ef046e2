#!/usr/bin/env bash
# browser_export.sh -- exporting from the replay browser in a window under
# Xvfb, at the game's real pace: RIGHT on a row starts the export beside the
# game and shows its panel; the video lands in the videos folder as
# zorvatto-STAMP.mp4 with every frame of the replay; Second cancels an export
# and nothing is left behind.
# Usage: browser_export.sh BUILD_DIR
set -uo pipefail
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
GAME="$BUILD/zorvatto"
command -v Xvfb >/dev/null || { echo "skipped: needs Xvfb"; exit 77; }
WORK=$(mktemp -d)
cleanup() {
  [ -n "${GAME_PID:-}" ] && kill "$GAME_PID" 2>/dev/null
  stop_desktop
  rm -rf "$WORK"
}
trap cleanup EXIT
source "$HERE/support/test_lib.sh"
ROOT="$WORK/root"
make_root "$BUILD" "$ROOT"
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config"
mkdir -p "$HOME"
VIDEOS="$HOME/Videos"  # no user-dirs.dirs: xdg-user-dir names no videos folder

# A short game for the table: nobody at the keys, over in 1222 frames.
printf '0 -\n' >"$WORK/idle.txt"
timeout 120 "$GAME" --headless --root "$ROOT" --game --clock 1700000000 --input "$WORK/idle.txt" --frames 3000 >/dev/null
STAMP=2023_11_14_22_13_20
[ -e "$ROOT/data/sd/r$STAMP.am" ] || { echo "FAIL: the idle game left no replay"; exit 1; }

# browse NAME LIMIT CAPTURES -- input lines after the browser opens (frame 160) on stdin.
write_browse_input() {
  { title_menu replays; cat; } >"$WORK/$1.txt"
}
browse() {
  local name=$1 limit=$2 captures=$3
  write_browse_input "$name"
  timeout 120 "$GAME" --window --scale 1 --root "$ROOT" --clock 1700000000 --input "$WORK/$name.txt" \
    --frames "$limit" --capture "$captures" --capture-dir "$WORK/$name" >/dev/null 2>"$WORK/$name.err"
  STATUS=$?
}
differs() { ! cmp -s "$1" "$2"; }

start_desktop 1024x768
# The export runs beside the game at a lower priority, so on a busy machine it
# may take many times its usual few seconds: the browser stays open until the
# video has landed, then the window is closed (SIGTERM, as a desktop's logout does).
write_browse_input export <<'LINES'
200 RIGHT
201 -
LINES
VIDEO="$VIDEOS/zorvatto-$STAMP.mp4"
"$GAME" --window --scale 1 --root "$ROOT" --clock 1700000000 --input "$WORK/export.txt" \
  --frames 200000 --capture 199,210 --capture-dir "$WORK/export" >/dev/null 2>"$WORK/export.err" &
GAME_PID=$!
video_landed() { test -s "$VIDEO" -a ! -e "$VIDEO.part"; }
check "the video is in the videos folder as zorvatto-STAMP.mp4" wait_for 900 video_landed
kill -TERM "$GAME_PID" 2>/dev/null
wait "$GAME_PID"
STATUS=$?
GAME_PID=""
check "the browser closes normally afterwards (status $STATUS)" test "$STATUS" -eq 0
check "RIGHT opens the export panel over the table" \
  differs "$WORK/export/frame-000199.png" "$WORK/export/frame-000210.png"
frames=$("$BUILD/video_probe" "$VIDEO" | sed -n 's/^frames=//p')
check "  ... with every frame of the replay (1222, got ${frames:-none})" test "${frames:-0}" -eq 1222
# Cancelled: Second while the export runs; the panel says so and nothing stays.
rm -rf "$VIDEOS"
browse cancel 300 290 <<'EOF'
200 RIGHT
201 -
215 X
216 -
EOF
check "Second cancels the export: no video and no part file" test -z "$(ls -A "$VIDEOS" 2>/dev/null)"
check "  ... and the browser goes on" test "$STATUS" -eq 0 -a -s "$WORK/cancel/frame-000290.png"
stop_desktop
finish
