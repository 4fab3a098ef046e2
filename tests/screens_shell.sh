#!/usr/bin/env bash
# screens_shell.sh -- the whole program headless from an input script: the
# splash once, then the title loop dispatching the items of its six-item menu
# (pages and a game, replays, configuration, music room, exit; OPTIONS has
# options_screen.sh), the demonstration when the title is left alone, and the
# pause menu's return to the title and quit.
# Usage: screens_shell.sh BUILD_DIR
#
# Frame numbers below are the program's frame counter; title_menu in
# support/title_menu.sh writes the lines that open the title menu and choose
# an item, and says when each part of the title runs.
set -uo pipefail
BUILD=$(cd "$1" && pwd)
GAME="$BUILD/zorvatto"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
source "$(dirname "$0")/support/test_lib.sh"

# brightness NAME FRAME: the mean of the frame's pixels, 0 ... 1.
brightness() {
  convert "$WORK/$1/$(printf 'frame-%06d.png' "$2")" -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null
}
darker_than() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

ROOT=$(new_root main)

# Exit: Shot in the attract phase, Up wraps to the sixth item, Shot; the
# program ends after the title's fade-out, in frame 179.
run_input exit "$ROOT" 1000 170-1000 <<EOF
$(title_menu exit)
EOF
expect_end "the sixth item ends the program after the title's fade-out" 179

# Quit from the pause menu during the splash: at once, in the menu's frame.
run_input quit "$ROOT" 1000 20-1000 <<'EOF'
20 ESC
21 -
23 UP
24 -
25 Z
26 -
EOF
expect_end "quit in the pause menu ends the program at once" 25

# Return to the title from the splash: the splash ends, the title starts in
# frame 27 (the menu ran in frames 21-25), and its sixth item ends the program.
run_input splash_return "$ROOT" 1000 28,80-1000 <<EOF
20 ESC
21 -
23 DOWN
24 -
25 Z
26 -
$(title_menu exit 50)
EOF
expect_end "return to the title ends the splash; the title runs from its fade-in" 89
if [ -f "$WORK/splash_return/frame-000028.png" ] && darker_than "$(brightness splash_return 28)" 0.05; then
  pass "the title after the splash starts dark"
else
  fail "the title after the splash does not start with its fade-in"
fi

# Left alone: the title asks for the demonstration after 15 + 660 frames; with
# an empty table there is none, and the title runs again from frame 790.
run_input alone "$ROOT" 800 789-800 <<'EOF'
0 -
EOF
expect_end "left alone, the program runs on" 799
if darker_than 0.15 "$(brightness alone 789)" && darker_than "$(brightness alone 791)" 0.05; then
  pass "the title restarts from its fade-in after the demonstration is asked for"
else
  fail "frames 789/791 are not the attract phase and a new fade-in ($(brightness alone 789) / $(brightness alone 791))"
fi

# Configuration: the third item, then joypad bit 9 for Shot and 10 for Second.
# The title returns in frame 196, and bit 9 opens its menu.
CONFIG=$(new_root config)
run_input config "$CONFIG" 1000 250-1000 <<EOF
$(title_menu configuration)
190 PAD9
191 -
195 PAD10
196 -
$(title_menu exit 220 PAD9)
EOF
expect_end "the configuration screen, then its Shot button works in the title" 259
size=$(stat -c %s "$CONFIG/data/sd/cfg.am" 2>/dev/null || echo none)
[ "$size" = 84 ] && pass "the settings file is written: 84 bytes" || fail "settings file size $size"

# The next start reads it: bit 9 chooses, bit 4 (the old Shot) no longer does.
run_input config_again "$CONFIG" 1000 170-1000 <<EOF
$(title_menu exit 140 PAD9)
EOF
expect_end "the settings file's Shot button at the next start" 179
run_input config_old "$CONFIG" 400 170-400 <<EOF
$(title_menu exit 140 PAD4)
EOF
expect_end "the old Shot button does nothing" 399
cp "$CONFIG/data/sd/cfg.am" "$WORK/cfg.before"

# Configuration cancelled with X after a Shot answer: nothing changes.
run_input config_cancel "$CONFIG" 1000 250-1000 <<EOF
$(title_menu configuration)
190 PAD6
191 -
195 X
196 -
$(title_menu exit 220 PAD9)
EOF
expect_end "X on the configuration screen leaves the settings as they were" 259
cmp -s "$CONFIG/data/sd/cfg.am" "$WORK/cfg.before" && pass "a cancelled configuration writes nothing" ||
  fail "the settings file changed"

# Music room: Up three times (sixth, fifth, then fourth item); Second leaves
# it in frame 230, its fade-out ends in 245, and the title runs again from 246.
run_input music "$ROOT" 1000 300-1000 <<EOF
$(title_menu music)
200 DOWN
201 -
230 X
231 -
$(title_menu exit 270)
EOF
expect_end "the music room, left with Second, then the title again" 309

# Replays: the second item; Second leaves the browser in frame 190 and the
# title runs again from 191.
run_input browser "$ROOT" 1000 185,250-1000 <<EOF
$(title_menu replays)
190 X
191 -
$(title_menu exit 215)
EOF
expect_end "the replay browser, left with Second, then the title again" 254

# Pages and a game: the first item; the pages fade in at 178, are left at 190
# and 205 and fade out by 215; the game runs from 216. Return to the title in
# frame 305 from its pause menu: the game leaves at the top of frame 307 and
# the title runs from there.
run_input game "$ROOT" 1000 360-1000 <<EOF
$(title_menu play)
190 Z
191 -
205 X
206 -
250 RIGHT Z
300 ESC
301 -
303 DOWN
304 -
305 Z
306 -
$(title_menu exit 330)
EOF
expect_end "pages, a game, return to the title from its pause menu, exit" 369

# Watching a replay at four times the speed, Second held through its end: the
# browser (open from frame 160) stays open on the same row, as it does for a
# held Shot; Second held is not a fresh press that leaves it.
HELD=$(new_root held)
printf '0 -\n' >"$WORK/idle.txt"
for clock in 1700000000 1700000500; do  # two games nobody plays: two rows with replays
  timeout 300 "$GAME" --headless --root "$HELD" --game --clock "$clock" --input "$WORK/idle.txt" --frames 3000 >/dev/null
done
run_input held "$HELD" 1800 195,600-603,1650,1790 <<EOF
$(title_menu replays)
190 DOWN
191 -
200 Z
201 -
215 X
1700 -
EOF
# field NAME FRAME: the frame's pixels below the frame-rate gauge.
field() { convert "$WORK/$1/$(printf 'frame-%06d.png' "$2")" -crop 640x440+0+40 +repage rgb:- | md5sum; }
shown=$(ls "$WORK/held" | sed -n 's/^frame-0*\(60[0-3]\)\.png$/\1/p')
check "the second row's replay plays at four times the speed (one of frames 600-603 shown: ${shown:-none})" \
  test "$(echo "$shown" | wc -w)" -eq 1
check "  ... and it is the game, not the browser" test "$(field held 195)" != "$(field held "${shown:-600}")"
check "  ... and with Second held through its end the browser shows the same row" \
  test "$(field held 195)" = "$(field held 1650)"
check "  ... still after Second is let go, until the frame limit (status $STATUS)" \
  test "$(field held 195)" = "$(field held 1790)" -a "$STATUS" -eq 0

finish
