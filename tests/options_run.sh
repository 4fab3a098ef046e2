#!/usr/bin/env bash
# options_run.sh -- the settings file as the whole program sees it: a remapped
# Shot key opens the title menu and the old one no longer does, and the
# title's prompt names it, changing nothing but the prompt; a damaged
# settings file warns and the game starts; with both volumes 0 the audio device
# receives only zeros; in a window under Xvfb, window_scale = 3 gives
# 1920x1440, and F11 and Alt+Enter switch full screen and back, each choice
# saved to the file.
# Usage: options_run.sh BUILD_DIR
set -uo pipefail
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
GAME="$BUILD/zorvatto"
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

# title NAME KEY: the title left alone, or KEY pressed in its attract phase (frame 140);
# the menu panel is open by frame 160. Frame 145 shows the blinking prompt
# (the attract phase lights it in frames 140-149), frame 165 the menu or the prompt.
title() {
  local name=$1 key=$2
  { echo "0 -"; [ -n "$key" ] && printf '140 %s\n141 -\n' "$key"; } >"$WORK/$name.txt"
  timeout 60 "$GAME" --headless --root "$ROOT" --clock 1700000000 --input "$WORK/$name.txt" --frames 170 \
    --capture 145,165 --capture-dir "$WORK/$name" 2>"$WORK/$name.err"
}
shot() { echo "$WORK/$1/frame-000${2:-165}.png"; }
# same_outside_prompt A B: the two pictures differ, and only in the prompt's band (rows 400-439).
same_outside_prompt() {
  local band
  for band in 640x400+0+0 640x40+0+440; do
    convert "$1" -crop "$band" +repage "$WORK/a.png" && convert "$2" -crop "$band" +repage "$WORK/b.png" &&
      [ "$(compare -metric AE "$WORK/a.png" "$WORK/b.png" null: 2>&1)" = 0 ] ||
      { echo "  they differ outside the prompt ($band)"; return 1; }
  done
  [ "$(compare -metric AE "$1" "$2" null: 2>&1)" != 0 ] || { echo "  the prompts are the same"; return 1; }
}

title alone ""
title z-default Z
check "by default Z opens the title menu" test "$(cmp -s "$(shot alone)" "$(shot z-default)"; echo $?)" -ne 0
printf '# my keys\nkey_shot = A\n' >"$ROOT/settings.ini"
title a-alone ""
title z-remapped Z
title a-remapped A
check "with key_shot = A, the title's prompt names A and nothing else changes" \
  same_outside_prompt "$(shot alone 145)" "$(shot a-alone 145)"
check "with key_shot = A, Z no longer opens the menu" cmp -s "$(shot a-alone)" "$(shot z-remapped)"
check "with key_shot = A, A opens it" cmp -s "$(shot z-default)" "$(shot a-remapped)"
check "reading the settings changes nothing in them" test "$(cat "$ROOT/settings.ini")" = "$(printf '# my keys\nkey_shot = A')"

# A damaged settings file: a warning per bad line, naming it; the game starts with the rest.
printf 'music_volume = 99\n\x00\xff\xfe garbage\nkey_shot = Space\n' >"$ROOT/settings.ini"
title damaged SPACE
status=$?
check "a damaged settings file: the game starts (status $status)" test "$status" -eq 0
check "a damaged settings file: one warning per bad line, naming file and line" \
  test "$(wc -l <"$WORK/damaged.err")" -eq 2 -a "$(grep -c "settings.ini: line [12]:" "$WORK/damaged.err")" -eq 2
check "a damaged settings file: its good lines still count" cmp -s "$(shot z-default)" "$(shot damaged)"
rm "$ROOT/settings.ini"

# What the audio device receives (SDL's disk driver writes it to a file), with the logo's jingle
# and the title music playing: silence exactly with both volumes 0.
sound() {
  printf 'music_volume = %s\neffects_volume = %s\n' "$2" "$2" >"$ROOT/settings.ini"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/$1.raw" \
    timeout 60 "$GAME" --root "$ROOT" --window --frames 150 >/dev/null 2>"$WORK/$1.err"
}
sound loud 10
sound silent 0
check "at volume 10 the device gets sound ($(stat -c %s "$WORK/loud.raw" 2>/dev/null) bytes)" \
  test -n "$(od -An -v -tx1 "$WORK/loud.raw" 2>/dev/null | tr -d ' 0\n' | head -c 1)"
check "at volume 0 the device gets only zeros ($(stat -c %s "$WORK/silent.raw" 2>/dev/null) bytes)" \
  test -s "$WORK/silent.raw" -a -z "$(od -An -v -tx1 "$WORK/silent.raw" | tr -d ' 0\n' | head -c 1)"
rm "$ROOT/settings.ini"

# The window under Xvfb.
for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "no $tool: the window checks are skipped"; finish; exit; }
done
start_desktop 2560x1600
printf '# mine\nfullscreen = no\nwindow_scale = 3\n' >"$ROOT/settings.ini"
SDL_AUDIODRIVER=dummy "$GAME" --root "$ROOT" >/dev/null 2>"$WORK/window.err" &
GAME_PID=$!
find_game_window
size() { xdotool getwindowgeometry "$window" 2>/dev/null | sed -n 's/.*Geometry: //p'; }
setting() { sed -n "s/^$1 = //p" "$ROOT/settings.ini"; }
# becomes SIZE FULLSCREEN: waits (up to two minutes: a busy machine may be
# slow to draw the window again) for the window to take SIZE and the file to
# say FULLSCREEN.
takes() { [ "$(size)" = "$1" ] && [ "$(setting fullscreen)" = "$2" ]; }
becomes() {
  wait_for 120 takes "$1" "$2" && return 0
  echo "  the window is $(size), the file says fullscreen = $(setting fullscreen)"
  return 1
}
check "window_scale = 3 opens a 1920x1440 window" becomes 1920x1440 no
xdotool windowactivate --sync "$window" >/dev/null 2>&1
xdotool key F11
check "F11 makes it full screen, and the choice is saved" becomes 2560x1600 yes
xdotool key F11
check "F11 again brings the window back, saved too" becomes 1920x1440 no
check "... the player's comment is kept" test "$(head -1 "$ROOT/settings.ini")" = "# mine"
xdotool key alt+Return
check "Alt+Enter makes it full screen" becomes 2560x1600 yes
xdotool key alt+Return
check "Alt+Enter again brings the window back" becomes 1920x1440 no
kill "$GAME_PID" 2>/dev/null
wait "$GAME_PID" 2>/dev/null
GAME_PID=""

finish
