#!/usr/bin/env bash
# xvfb_smoke.sh -- the game in a real window under Xvfb: the window opens with
# its title, keys reach the game, and closing the window quits with status 0.
# Usage: xvfb_smoke.sh BUILD_DIR
set -uo pipefail
BUILD=$(cd "$1" && pwd)
source "$(dirname "$0")/support/test_lib.sh"
for tool in Xvfb openbox xdotool xwd; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (scripts/setup.sh installs it)"
    exit 0
  fi
done
WORK=$(mktemp -d)
DISPLAY_NUMBER=$((200 + $$ % 500))
export DISPLAY=":$DISPLAY_NUMBER"
cleanup() {
  [ -n "${GAME_PID:-}" ] && kill "$GAME_PID" 2>/dev/null
  [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null
  [ -n "${X_PID:-}" ] && kill "$X_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
X_PID=$!
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &  # full screen and window closing need a window manager
WM_PID=$!
sleep 0.5

make_root "$BUILD" "$WORK/root"
SDL_AUDIODRIVER=dummy "$BUILD/zorvatto" --root "$WORK/root" --window --scale 1 >"$WORK/out" 2>"$WORK/err" &
GAME_PID=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name '^Zorvatto$' 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
check "a window titled Zorvatto opens" test -n "$window"
if [ -n "$window" ]; then
  xdotool windowactivate --sync "$window" >/dev/null 2>&1
  sleep 0.5
  screenshot() { xwd -id "$window" -silent >"$WORK/$1.xwd"; }
  screenshot before
  xdotool keydown z
  sleep 0.5
  screenshot held
  xdotool keyup z
  check "a held key changes the picture" test -s "$WORK/held.xwd" -a "$(cmp -s "$WORK/before.xwd" "$WORK/held.xwd"; echo $?)" -ne 0
  xdotool key --window "$window" alt+F4
  status=none
  for _ in $(seq 50); do
    if ! kill -0 "$GAME_PID" 2>/dev/null; then
      wait "$GAME_PID"
      status=$?
      break
    fi
    sleep 0.1
  done
  GAME_PID=""
  check "closing the window quits with status 0 (got $status)" test "$status" = 0
fi
finish
