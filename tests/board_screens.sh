#!/usr/bin/env bash
# board_screens.sh -- the world leaderboard from the game's own screens. On the
# OPTIONS screen the board's address and the player's name are typed in and
# written to settings.ini, and a bad address is refused with a message, the
# good one kept. In the replay browser, LEFT then sends the chosen row's replay
# (a golden one, copied over the row's own) to a zorvatto-board on 127.0.0.1,
# and the panel shows the board's verdict: verified, rejected for a damaged
# replay, or not sent when the board is down. Without a name nothing is sent
# and the panel says what to set.
# Usage: board_screens.sh BUILD_DIR
#
# The browser's runs go at the game's real pace (SDL's dummy video driver, no
# display needed) while the board plays the replay beside them: the test waits
# for the panel's verdict itself, however long that takes on a busy machine.
set -uo pipefail
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
GAME="$BUILD/zorvatto"
RES="$BUILD/data/res"
WORK=$(mktemp -d)
SERVER_PID=""
GAME_PID=""
cleanup() {
  [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
source "$HERE/support/test_lib.sh"
[ -x "$BUILD/zorvatto-board" ] && [ -x "$BUILD/zorvatto-submit" ] ||
  { echo "skipped: $BUILD has no zorvatto-board or zorvatto-submit"; exit 77; }
for tool in convert compare curl; do
  command -v "$tool" >/dev/null || { echo "skipped: needs $tool"; exit 77; }
done
export LC_ALL=C SDL_AUDIODRIVER=dummy

start_board "$BUILD" "$WORK" || exit 1
ROOT=$(new_root root)
SETTINGS="$ROOT/settings.ini"

# ---- input scripts: a tap is a frame with the keys held and a frame without.
SCRIPT=""
FRAME=0
tap() {
  SCRIPT+="$FRAME $*"$'\n'"$((FRAME + 1)) -"$'\n'
  FRAME=$((FRAME + 2))
}
# type_text TEXT: taps that type TEXT on a US keyboard.
type_text() {
  local text=$1 i c
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    case "$c" in
      [a-z]) tap "${c^^}" ;;
      [A-Z]) tap LEFT_SHIFT "$c" ;;
      :) tap LEFT_SHIFT ";" ;;
      " ") tap SPACE ;;
      *) tap "$c" ;;
    esac
  done
}
# OPTIONS, the fifth of the title menu's six items, is chosen in frame 156
# (title_menu): the options screen takes keys from frame 197.
to_options() {
  SCRIPT="0 -"$'\n'"$(title_menu options)"$'\n'
  FRAME=200
}
# The replay browser opens with Shot in 154 and takes keys from about 180.
to_browser() {
  SCRIPT="0 -"$'\n'"$(title_menu replays)"$'\n'
  FRAME=200
}

# ---- OPTIONS, LEADERBOARD: the address and the name typed and kept with Enter,
# then the address opened again and spoilt (an "x" before it): Enter refuses it.
to_options
for _ in 1 2 3 4 5 6 7; do tap DOWN; done
tap Z                # the leaderboard list, on ADDRESS
tap Z                # typing it
type_text "$URL"
tap RETURN
tap DOWN
tap Z                # typing NAME
type_text "Ace Pilot"
tap RETURN
tap UP
tap Z
tap HOME
type_text "x"
tap RETURN
REFUSED=$((FRAME - 1))  # the frame presenting the picture drawn as Enter was refused
tap ESC
tap X
tap X
printf '%s' "$SCRIPT" >"$WORK/options.txt"
timeout 300 "$GAME" --headless --root "$ROOT" --clock 1700000000 --input "$WORK/options.txt" --frames "$FRAME" \
  --capture "$REFUSED,$((REFUSED + 2))" --capture-dir "$WORK/options" >/dev/null 2>"$WORK/options.err"
status=$?
check "the options run ends normally (status $status)" test "$status" -eq 0
# The file is read after the whole run: the refused address left the good one in place.
check "the address typed on the OPTIONS screen is in settings.ini, the refused one not" \
  grep -qx "board_url = $URL" "$SETTINGS"
check "... and the name" grep -qx "board_name = Ace Pilot" "$SETTINGS"
# red_band FRAME: the refusal's red band shows under its message.
red_band() {
  [ "$(convert "$WORK/options/frame-$(printf %06d "$1").png" \
    -format '%[fx:p{66,375}.r > 0.3 && p{66,375}.r > 3 * p{66,375}.g]' info: 2>/dev/null)" = 1 ]
}
no_red_band() { ! red_band "$1"; }
check "a bad address is refused with a message on the screen" red_band "$REFUSED"
check "... which goes when the typing is given up" no_red_band $((REFUSED + 2))

# ---- The replay browser. A short game makes a row of the table; its replay is
# then swapped for a golden one (sending reads no more than the file).
printf '0 -\n' >"$WORK/idle.txt"
timeout 120 "$GAME" --headless --root "$ROOT" --game --clock 1700000000 --input "$WORK/idle.txt" --frames 3000 \
  >/dev/null 2>&1
ROW_REPLAY=$(ls "$ROOT"/data/sd/r*.am 2>/dev/null | head -1)
[ -n "$ROW_REPLAY" ] || { echo "FAIL: the short game left no replay"; exit 1; }

# shows_heading CAPTURE K: the panel's heading in CAPTURE is heading K of the
# panel's sheet (0 sending, 1 verified, 2 rejected, 3 not sent, 4 no board set),
# pixel for pixel as drawn over the panel.
shows_heading() {
  local fill
  convert "$1" -crop 440x34+100+160 +repage "$WORK/got.png" 2>/dev/null || return 1
  fill=$(convert "$WORK/got.png" -format '%[pixel:p{0,0}]' info:)  # the panel, where the cell is clear
  convert -size 440x34 "xc:$fill" \
    \( "$RES/score/board.png" -crop "440x34+0+$((36 * $2))" +repage -transparent 'rgb(255,0,255)' \) \
    -composite "$WORK/want.png" 2>/dev/null &&
    [ "$(compare -metric AE "$WORK/want.png" "$WORK/got.png" null: 2>&1)" = 0 ]
}
# newest_shows NAME K: the newest capture of run NAME shows heading K; older
# ones go (a capture lands whole, under its name, once written).
LATEST=""
newest_shows() {
  local shots
  shots=$(ls "$WORK/$1"/frame-*.png 2>/dev/null) || return 1
  LATEST=$(tail -1 <<<"$shots")
  head -n -1 <<<"$shots" | xargs -r rm -f
  shows_heading "$LATEST" "$2"
}

# send NAME HEADING: LEFT on the first row at the real pace, a capture every 16
# frames; waits for the panel to show HEADING, then closes the window.
send() {
  local name=$1 heading=$2 status
  to_browser
  tap LEFT
  printf '%s' "$SCRIPT" >"$WORK/$name.txt"
  SDL_VIDEODRIVER=dummy "$GAME" --window --scale 1 --root "$ROOT" --clock 1700000000 --input "$WORK/$name.txt" \
    --frames 40000 --capture "$(seq -s, 200 16 40000)" --capture-dir "$WORK/$name" >/dev/null 2>"$WORK/$name.err" &
  GAME_PID=$!
  check "$name: the panel shows its verdict" wait_for 900 newest_shows "$name" "$heading"
  kill -TERM "$GAME_PID" 2>/dev/null
  wait "$GAME_PID"
  status=$?
  GAME_PID=""
  check "$name: the game closes normally afterwards (status $status)" test "$status" -eq 0
}
run_field() { curl -s "$URL/api/v1/runs/$1" | sed -n "s/.*\"$2\":\"*\([^,\"}]*\).*/\1/p"; }

cp "$HERE/golden/game-over.am" "$ROW_REPLAY"
send verified 1
check "... and the board has the run verified, with the board's own score" \
  test "$(run_field 1 status) $(run_field 1 score)" = "verified 1321676"
check "... under the name from settings.ini" test "$(run_field 1 name)" = "Ace Pilot"
cp "$WORK/verified/$(basename "$LATEST")" "$WORK/verified.png"

head -c 3000 "$HERE/golden/boss-left.am" >"$ROW_REPLAY"
send rejected 2
check "... the board's reason for it" test "$(run_field 2 status)" = rejected

# Without a name: LEFT sends nothing, and the panel says what to set (headless:
# nothing runs beside it, so its frames are known).
sed -i '/^board_name/d' "$SETTINGS"
to_browser
tap LEFT
printf '%s' "$SCRIPT" >"$WORK/unset.txt"
timeout 120 "$GAME" --headless --root "$ROOT" --clock 1700000000 --input "$WORK/unset.txt" --frames 230 \
  --capture 225 --capture-dir "$WORK/unset" >/dev/null 2>&1
check "without a name the panel says what to set" shows_heading "$WORK/unset/frame-000225.png" 4
check "... and nothing reaches the board" test "$(curl -s -o /dev/null -w '%{http_code}' "$URL/api/v1/runs/3")" = 404

printf 'board_name = Ace Pilot\n' >>"$SETTINGS"
kill "$SERVER_PID"
wait "$SERVER_PID" 2>/dev/null
SERVER_PID=""
send down 3

[ -n "${ZORVATTO_BOARD_SHOTS:-}" ] && mkdir -p "$ZORVATTO_BOARD_SHOTS" &&
  cp "$WORK/options/frame-$(printf %06d "$REFUSED").png" "$ZORVATTO_BOARD_SHOTS/options-refused.png" &&
  cp "$WORK/verified.png" "$ZORVATTO_BOARD_SHOTS/browser-verified.png" &&
  cp "$WORK/unset/frame-000225.png" "$ZORVATTO_BOARD_SHOTS/browser-unset.png" &&
  cp "$LATEST" "$ZORVATTO_BOARD_SHOTS/browser-down.png"
finish
