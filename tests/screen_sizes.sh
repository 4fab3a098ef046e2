#!/usr/bin/env bash
# screen_sizes.sh -- the game on four screens under Xvfb with openbox: 1366x768,
# 1920x1080, 2560x1440 and 3840x2160, side by side.
#  - In a window it opens at the largest whole multiple of 640x480 that fits
#    with its decorations, its frame wholly on the screen; a window_scale or
#    --scale that does not fit is lowered with one line on stderr, and the
#    settings file stays as it was. The window shows the game's frame exactly.
#  - Full screen with the default sharp rule, the picture fills the screen's
#    height at 4:3, centred between black bars, and matches the game's own
#    frame enlarged by a whole multiple and filtered down (tests/tools/
#    screen_probe works that out independently); on the full-HD screen also
#    through SDL's software renderer and its OpenGL one.
#  - F11 then brings the window back by the same rule.
# Each run goes to the OPTIONS screen, which stands still, and captures a frame
# there; the screenshot taken after it shows the same picture.
# Usage: screen_sizes.sh BUILD_DIR   (ZORVATTO_SCREEN_SHOTS=DIR keeps the screenshots as PNG)
set -uo pipefail
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
GAME="$BUILD/zorvatto"
PROBE="$BUILD/screen_probe"
for tool in Xvfb openbox xdotool xwd xprop xwininfo /usr/bin/convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (scripts/setup.sh installs it)"
    exit 77
  fi
done
[ -x "$PROBE" ] || { echo "skipped: $PROBE is not built"; exit 77; }
source "$HERE/support/test_lib.sh"
WORK=$(mktemp -d)
SHOTS=${ZORVATTO_SCREEN_SHOTS:-}
[ -n "$SHOTS" ] && mkdir -p "$SHOTS"
# The screens' runs end their games and desktops themselves, also when stopped.
trap 'kill $(jobs -p) 2>/dev/null; wait; rm -rf "$WORK"' EXIT

# From the title's attract phase: the menu, four times Down to OPTIONS, Shot.
printf '0 -\n140 Z\n141 -\n162 DOWN\n163 -\n165 DOWN\n166 -\n168 DOWN\n169 -\n171 DOWN\n172 -\n174 Z\n175 -\n' \
  >"$WORK/to-options.txt"
kCaptures=220-400

# The window's inside (x y width height) and its frame extents (left right top bottom).
inside() {
  xwininfo -id "$window" 2>/dev/null |
    awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}
extents() { xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p' | tr -d ','; }

# has_size W H: the window's inside is W x H and the window manager has told its
# frame. (The window is looked up again: SDL may make it anew for OpenGL.)
has_size() {
  local x y w h
  game_window || return 1
  read -r x y w h <<<"$(inside)"
  [ "$w" = "$1" ] && [ "$h" = "$2" ] && [ -n "$(extents)" ]
}

# frame_on_screen SW SH: the whole frame (inside plus decorations) lies on the screen.
frame_on_screen() {
  local x y w h l r t b
  read -r x y w h <<<"$(inside)"
  read -r l r t b <<<"$(extents)"
  echo "    window ${w}x${h} at $x,$y, frame $((w + l + r))x$((h + t + b)) at $((x - l)),$((y - t))"
  [ $((x - l)) -ge 0 ] && [ $((y - t)) -ge 0 ] && [ $((x + w + r)) -le "$1" ] && [ $((y + h + b)) -le "$2" ]
}

# centred SW SH: the frame is in the middle of the screen (to a pixel), once the
# game has placed it again by the decorations the window manager told.
centred() {
  local x y w h l r t b
  read -r x y w h <<<"$(inside)"
  read -r l r t b <<<"$(extents)"
  local dx=$((2 * (x - l) + w + l + r - $1)) dy=$((2 * (y - t) + h + t + b - $2))
  [ "${dx#-}" -le 1 ] && [ "${dy#-}" -le 1 ]
}

# shot FILE [WINDOW]: a PNG of the screen, or of the window's inside.
shot() {
  local target=(-root)
  [ -n "${2:-}" ] && target=(-id "$2")
  xwd "${target[@]}" -silent 2>/dev/null | /usr/bin/convert xwd:- "PNG24:$1" 2>/dev/null && [ -s "$1" ]
}

# first_capture DIR: the first frame captured on the options screen.
first_capture() { ls "$1"/frame-*.png 2>/dev/null | head -1; }
captured() { [ -n "$(first_capture "$1")" ]; }

# run_game NAME ROOT [ENV=VALUE...] -- [OPTIONS...]: starts the game on the options
# screen path, in the background; sets GAME_PID and window.
run_game() {
  local name=$1 root=$2
  shift 2
  local env=()
  while [ "$1" != "--" ]; do env+=("$1"); shift; done
  shift
  mkdir -p "$WORK/$name"
  env SDL_AUDIODRIVER=dummy "${env[@]}" "$GAME" --root "$root" --input "$WORK/to-options.txt" \
    --capture "$kCaptures" --capture-dir "$WORK/$name" --frames 4000 "$@" >/dev/null 2>"$WORK/$name.err" &
  GAME_PID=$!
  wait_for 120 game_window
}
game_window() {
  window=$(xdotool search --name '^Zorvatto$' 2>/dev/null | head -1)
  [ -n "$window" ]
}

end_game() {
  kill "$GAME_PID" 2>/dev/null
  wait "$GAME_PID" 2>/dev/null
  GAME_PID=""
}

# probe NAME SHOT RULE X Y W H TOLERANCE: the shot against the run's capture, but
# for the frame-rate gauge's digits, which change from frame to frame.
probe() {
  local name=$1 shot=$2
  shift 2
  local capture
  capture=$(first_capture "$WORK/$name")
  "$PROBE" "$shot" "$capture" "$@" 560 0 80 40 >"$WORK/$name.probe" 2>&1
  local status=$?
  sed 's/^/    /' "$WORK/$name.probe"
  [ -n "$SHOTS" ] && cp "$shot" "$SHOTS/$name.png"
  return $status
}

# window_run SIZE NAME SCALE SETTINGS OPTIONS...: a window, with the lines
# SETTINGS in the settings file; SCALE is the multiple expected.
window_run() {
  local size=$1 name=$2 scale=$3 settings=$4 sw=${1%x*} sh=${1#*x}
  shift 4
  local root="$WORK/root-$size" w=$((640 * scale)) h=$((480 * scale))
  printf '# mine\nfullscreen = no\n%s' "$settings" >"$root/settings.ini"
  cp "$root/settings.ini" "$WORK/$name.settings"
  run_game "$name" "$root" -- "$@"
  check "$name: a window opens" test -n "$window"
  [ -n "$window" ] || { end_game; return; }
  check "$name: it is ${w}x${h}" wait_for 120 has_size "$w" "$h"
  check "$name: its frame lies on the ${size} screen" frame_on_screen "$sw" "$sh"
  check "$name: ... in the middle" wait_for 120 centred "$sw" "$sh"
  check "$name: the options screen is captured" wait_for 120 captured "$WORK/$name"
  if shot "$WORK/$name-window.png" "$window"; then
    check "$name: the window shows the frame at ${scale}x" probe "$name" "$WORK/$name-window.png" sharp 0 0 "$w" "$h" 0
  else
    fail "$name: no screenshot of the window"
  fi
  end_game
  check "$name: the settings file is as it was" cmp -s "$root/settings.ini" "$WORK/$name.settings"
}

# full_screen_run SIZE NAME TOLERANCE [ENV=VALUE...]: full screen with the default
# settings (sharp); the picture may differ from the definition by TOLERANCE.
full_screen_run() {
  local size=$1 name=$2 tolerance=$3 sw=${1%x*} sh=${1#*x}
  shift 3
  local root="$WORK/root-$size" pw=$((sh * 4 / 3))
  rm -f "$root/settings.ini"
  run_game "$name" "$root" "$@" --
  check "$name: a window opens" test -n "$window"
  [ -n "$window" ] || { end_game; return; }
  check "$name: it covers the screen" wait_for 120 has_size "$sw" "$sh"
  check "$name: the options screen is captured" wait_for 120 captured "$WORK/$name"
  if shot "$WORK/$name-screen.png"; then
    check "$name: sharp, ${pw}x${sh} centred, black bars" \
      probe "$name" "$WORK/$name-screen.png" sharp $(((sw - pw) / 2)) 0 "$pw" "$sh" "$tolerance"
  else
    fail "$name: no screenshot of the screen"
  fi
}

# back_to_window SIZE NAME SCALE: F11 after full_screen_run brings a window of SCALE.
back_to_window() {
  local size=$1 name=$2 scale=$3 sw=${1%x*} sh=${1#*x}
  xdotool windowactivate --sync "$window" >/dev/null 2>&1
  xdotool key F11
  check "$name: F11 brings a ${scale}x window" wait_for 120 has_size $((640 * scale)) $((480 * scale))
  check "$name: ... its frame on the screen" frame_on_screen "$sw" "$sh"
  check "$name: ... in the middle" wait_for 120 centred "$sw" "$sh"
  end_game
  check "$name: ... and the choice is saved" grep -qx 'fullscreen = no' "$WORK/root-$size/settings.ini"
}

# screen SIZE SCALE WINDOW-SETTING WINDOW-OPTION: every run on one screen, in order.
screen() {
  local size=$1 scale=$2 setting=$3 option=$4
  start_desktop "$size"
  trap '[ -n "${GAME_PID:-}" ] && kill "$GAME_PID" 2>/dev/null; stop_desktop' EXIT
  trap 'exit 1' TERM
  make_root "$BUILD" "$WORK/root-$size"
  # shellcheck disable=SC2086
  window_run "$size" "window-$size" "$scale" "$setting" $option
  if [ -n "$setting$option" ]; then
    check "window-$size: one line says the size was lowered" \
      test "$(grep -c "does not fit this screen" "$WORK/window-$size.err")" -eq 1
    sed 's/^/    /' "$WORK/window-$size.err"
  fi
  full_screen_run "$size" "full-$size" 2
  back_to_window "$size" "full-$size" "$scale"
  if [ "$size" = 1920x1080 ]; then
    full_screen_run "$size" "software-renderer-$size" 2 SDL_RENDER_DRIVER=software
    end_game
    full_screen_run "$size" "opengl-renderer-$size" 4 SDL_RENDER_DRIVER=opengl
    end_game
  fi
  stop_desktop
  finish
}

screen 1366x768 1 $'window_scale = 3\n' "" >"$WORK/1366.log" 2>&1 &
screen 1920x1080 2 "" "" >"$WORK/1920.log" 2>&1 &
screen 2560x1440 2 "" "--scale 3" >"$WORK/2560.log" 2>&1 &
screen 3840x2160 4 "" "" >"$WORK/3840.log" 2>&1 &
failed=0
for job in $(jobs -p); do wait "$job" || failed=1; done
for size in 1366 1920 2560 3840; do
  echo "== ${size}"
  cat "$WORK/$size.log"
done
[ "$failed" -eq 0 ] && echo "screen sizes passed"
exit "$failed"
