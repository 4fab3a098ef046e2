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
cleanup() {
  [ -n "${GAME_PID:-}" ] && kill "$GAME_PID" 2>/dev/null
  stop_desktop
  rm -rf "$WORK"
}
trap cleanup EXIT
start_desktop 1280x1024

make_root "$BUILD" "$WORK/root"
SDL_AUDIODRIVER=dummy "$BUILD/zorvatto" --root "$WORK/root" --window --scale 1 >"$WORK/out" 2>"$WORK/err" &
GAME_PID=$!
find_game_window
check "a window titled Zorvatto opens" test -n "$window"
if [ -n "$window" ]; then
  xdotool windowactivate --sync "$window" >/dev/null 2>&1
  screenshot() { xwd -id "$window" -silent >"$WORK/$1.xwd"; }
  # The picture with Z held differs from the one before once the game has drawn a frame with it.
  differs_while_held() {
    screenshot held
    test -s "$WORK/held.xwd" && ! cmp -s "$WORK/before.xwd" "$WORK/held.xwd"
  }
  screenshot before
  xdotool keydown z
  check "a held key changes the picture" wait_for 120 differs_while_held
  xdotool keyup z
  xdotool key --window "$window" alt+F4
  game_ended() { ! kill -0 "$GAME_PID" 2>/dev/null; }
  status=none
  if wait_for 120 game_ended; then
    wait "$GAME_PID"
    status=$?
  fi
  GAME_PID=""
  check "closing the window quits with status 0 (got $status)" test "$status" = 0
fi
# No sound device (ALSA without a card): one line of our own on stderr, none of
# the sound library's complaints, and the game plays on.
SDL_AUDIODRIVER=alsa timeout 120 "$BUILD/zorvatto" --root "$WORK/root" --window --scale 1 --frames 30 \
  >/dev/null 2>"$WORK/alsa.err"
status=$?
check "without a sound device: status $status and one line ($(head -c 300 "$WORK/alsa.err" | tr '\n' '|'))" \
  test "$status" -eq 0 -a "$(wc -l <"$WORK/alsa.err")" -eq 1 -a -n "$(grep '^zorvatto: no audio device' "$WORK/alsa.err")"
finish
