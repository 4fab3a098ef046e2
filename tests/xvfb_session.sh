#!/usr/bin/env bash
# xvfb_session.sh -- a whole session in a real window on a virtual X desktop:
# splash, title, pages, game, pause, title, configuration, music room, exit,
# played with the keyboard (xdotool) and a virtual joypad (an SDL virtual
# joystick attached inside the program). The player is the test
# ScreensDesktopSession in zorvatto_tests; this script gives it a desktop.
# Usage: xvfb_session.sh BUILD_DIR
# Screenshots of the desktop are kept in $ZORVATTO_SESSION_SHOTS when it is set.
# Installs nothing: without Xvfb, xdotool, openbox and ImageMagick's import
# (scripts/setup.sh installs them) it says so and passes.
set -uo pipefail
BUILD=$(cd "$1" && pwd)
for tool in Xvfb xdotool openbox import; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (scripts/setup.sh installs it)"
    exit 0
  fi
done
if [ ! -x "$BUILD/zorvatto_tests" ]; then
  echo "skipped: $BUILD/zorvatto_tests is not built"
  exit 0
fi

WORK=$(mktemp -d)
source "$(dirname "$0")/support/test_lib.sh"
cleanup() {
  stop_desktop
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

# A window manager too, so the game's window takes the keyboard focus.
start_desktop 1024x768

ROOT="$WORK/root"
mkdir -p "$ROOT/data"
cp -r "$BUILD/data/res" "$ROOT/data/res"
SHOTS=${ZORVATTO_SESSION_SHOTS:-$WORK/shots}
mkdir -p "$SHOTS"

ZORVATTO_SESSION_ROOT="$ROOT" ZORVATTO_SESSION_SHOTS="$SHOTS" SDL_AUDIODRIVER=dummy \
  timeout 900 "$BUILD/zorvatto_tests" --gtest_filter='ScreensDesktopSession.*' >"$WORK/session.log" 2>&1
status=$?
grep '^session:' "$WORK/session.log"

failures=0
if [ "$status" -ne 0 ]; then
  echo "FAIL: the session ended with status $status"
  tail -20 "$WORK/session.log"
  failures=1
fi
# Every step, in this order.
steps=("splash" "title" "pages" "game" "pause menu" "title after the game" "configuration"
  "settings file written" "music room" "title after the music room" "exit chosen")
line=0
for step in "${steps[@]}"; do
  found=$(grep -n "^session: $step\$" "$WORK/session.log" | head -1 | cut -d: -f1)
  if [ -z "$found" ] || [ "$found" -le "$line" ]; then
    echo "FAIL: step '$step' missing or out of order"
    failures=1
  else
    line=$found
  fi
done
[ -f "$ROOT/data/sd/cfg.am" ] && [ "$(stat -c %s "$ROOT/data/sd/cfg.am")" = 84 ] ||
  { echo "FAIL: no 84-byte settings file"; failures=1; }
[ -n "${ZORVATTO_SESSION_SHOTS:-}" ] && echo "screenshots: $(ls "$SHOTS" | wc -l) kept in $SHOTS"
[ "$failures" -eq 0 ] && echo "session passed"
[ "$failures" -eq 0 ]
