#!/usr/bin/env bash
# options_screen.sh -- the OPTIONS item of the title menu, whole program and
# headless: a volume and the flashing changed on the options screen and a key
# chosen there are written to the settings file at once, and the new key works
# on the title.
# Usage: options_screen.sh BUILD_DIR
#
# Frame numbers are the program's frame counter; title_menu (in
# support/title_menu.sh) explains the title menu's. OPTIONS, the fifth of six
# items, chosen in frame 156 starts in frame 182; its fade-in ends in 196 and
# it takes keys from 197. Left with Second in frame F, it fades out in F+1 to
# F+15 and the title starts again in F+16.
set -uo pipefail
BUILD=$(cd "$1" && pwd)
GAME="$BUILD/zorvatto"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
source "$(dirname "$0")/support/test_lib.sh"

# expect_setting ROOT LINE: DIR/settings.ini (the settings file of --root DIR) holds the line.
expect_setting() {
  if grep -qx "$2" "$1/settings.ini" 2>/dev/null; then
    pass "settings.ini says: $2"
  else
    fail "settings.ini lacks '$2' ($(tr '\n' ' ' <"$1/settings.ini" 2>/dev/null | head -c 300))"
  fi
}

# Music volume: Left on the first row in 200, Second in 205; the title again
# from 221, and its sixth item ends the program 25 frames after its choice.
ROOT=$(new_root volume)
run_input volume "$ROOT" 1000 280-1000 <<EOF
$(title_menu options)
200 LEFT
201 -
205 X
206 -
$(title_menu exit 250)
EOF
expect_end "OPTIONS, the music volume lowered, back to the title, exit" 289
expect_setting "$ROOT" "music_volume = 9"

# Flashing: Down five times to FLASHING, Right makes it reduced, Second in 215;
# the title again from 231, whose sixth item ends the program.
ROOT=$(new_root flashing)
run_input flashing "$ROOT" 1000 290-1000 <<EOF
$(title_menu options)
200 DOWN
201 -
202 DOWN
203 -
204 DOWN
205 -
206 DOWN
207 -
208 DOWN
209 -
210 RIGHT
211 -
215 X
216 -
$(title_menu exit 260)
EOF
expect_end "OPTIONS, flashing made reduced, back to the title, exit" 299
expect_setting "$ROOT" "flashing = reduced"

# A key for Shot: Up four times to KEYBOARD, Shot opens the list, Down four
# times to SHOT, Shot asks, Space answers; Second twice leaves in 222. The
# title (from 238) then opens and chooses with Space.
ROOT=$(new_root keys)
run_input keys "$ROOT" 1000 290-1000 <<EOF
$(title_menu options)
198 UP
199 -
200 UP
201 -
202 UP
203 -
204 UP
205 -
206 Z
207 -
208 DOWN
209 -
210 DOWN
211 -
212 DOWN
213 -
214 DOWN
215 -
216 Z
217 -
218 SPACE
219 -
220 X
221 -
222 X
223 -
$(title_menu exit 260 SPACE)
EOF
expect_end "a key chosen for Shot works on the title at once" 299
expect_setting "$ROOT" "key_shot = Space"

# The next start reads it: Space opens the menu and chooses, Z does nothing.
run_input keys_again "$ROOT" 1000 170-1000 <<EOF
$(title_menu exit 140 SPACE)
EOF
expect_end "the chosen key at the next start" 179
run_input keys_old "$ROOT" 400 390-400 <<EOF
$(title_menu exit)
EOF
expect_end "the old key does nothing" 399

finish
