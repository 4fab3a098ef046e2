#!/usr/bin/env bash
# flashing_replay.sh -- flashing = reduced changes the pictures only: the golden
# replay of the destroyed boss, played and drawn with it, is the recorded game
# frame for frame. Its pictures, counted by scripts/flash_count.sh: the boss
# fight (frames 22000 ... 22400) flashes at most 3 times in any second, the fade
# that ends the game and the logo splash never turn white and never cut. The
# fight and the splash with flashing = full must show what reduced removes, so
# the counts are known to see it.
# Usage: flashing_replay.sh BUILD_DIR
set -uo pipefail
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
GAME="$BUILD/zorvatto"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
source "$HERE/support/test_lib.sh"
NAME=boss-destroyed
FIGHT=22000-22400
FADE=23203-23340  # the boss is destroyed in 23201; the fade, then the staff roll from black

# play SETTING NAME ARGS...: a headless run in a game folder of its own whose
# settings.ini says flashing = SETTING; output in $WORK/NAME.{out,err}.
play() {
  local setting=$1 name=$2
  shift 2
  mkdir -p "$WORK/root-$name/data"
  ln -s "$BUILD/data/res" "$WORK/root-$name/data/res"
  printf '# for the test\nflashing = %s\n' "$setting" >"$WORK/root-$name/settings.ini"
  timeout 600 "$GAME" --headless --root "$WORK/root-$name" "$@" >"$WORK/$name.out" 2>"$WORK/$name.err"
}

# counted DIR: flash_count.sh's line for the captures in DIR.
counted() { bash "$HERE/../scripts/flash_count.sh" --count "$1"; }
# figure LINE PATTERN: the number sed's PATTERN takes from LINE.
figure() { echo "$1" | sed -n "s/.*$2.*/\\1/p"; }
at_most() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a != "" && a + 0 <= b + 0) }'; }
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a != "" && a + 0 > b + 0) }'; }

# Captures of one replay go to one folder; the fight's and the fade's are parted after.
split_captures() {
  mkdir -p "$1/fight" "$1/fade"
  for f in "$1"/frame-*.png; do
    frame=$(basename "$f" .png)
    frame=$((10#${frame#frame-}))
    if [ "$frame" -le 22400 ]; then mv "$f" "$1/fight/"; else mv "$f" "$1/fade/"; fi
  done
}

# replay SETTING: plays the replay with captures and counts the fight's and the
# fade's flashes into $WORK/SETTING.{fight,fade}. The two settings run side by side.
replay() {
  local setting=$1 status
  if [ "$setting" = reduced ]; then
    play "$setting" "$setting" --replay "$HERE/golden/$NAME.am" --trace "$WORK/$setting.jsonl" \
      --capture "$FIGHT,$FADE" --capture-dir "$WORK/$setting"
  else  # the fight alone, for a count to compare
    play "$setting" "$setting" --replay "$HERE/golden/$NAME.am" --frames 22401 --capture "$FIGHT" \
      --capture-dir "$WORK/$setting"
  fi
  status=$?
  echo "$status" >"$WORK/$setting.status"
  split_captures "$WORK/$setting"
  counted "$WORK/$setting/fight" >"$WORK/$setting.fight" 2>&1
  if [ "$setting" = reduced ]; then counted "$WORK/$setting/fade" >"$WORK/$setting.fade" 2>&1; fi
}
replay reduced &
reducedJob=$!
replay full
wait "$reducedJob"
for setting in reduced full; do
  status=$(cat "$WORK/$setting.status")
  check "$NAME plays with flashing = $setting (status $status, no warning: $(head -c 300 "$WORK/$setting.err"))" \
    test "$status" -eq 0 -a ! -s "$WORK/$setting.err"
done

verdict=$(python3 "$HERE/support/golden_frames.py" check "$NAME" "$WORK/reduced.jsonl" "$WORK/reduced.out" \
  "$HERE/golden" 2>&1)
[ "$verdict" = same ] || echo "$verdict"
check "drawn with flashing = reduced, $NAME is the recorded game ($(cat "$WORK/reduced.out"))" test "$verdict" = same

fullFight=$(cat "$WORK/full.fight")
reducedFight=$(cat "$WORK/reduced.fight")
echo "boss fight, full:    $fullFight"
echo "boss fight, reduced: $reducedFight"
check "with flashing = full the count sees the boss's red tint (more than 3 flashes a second)" \
  above "$(figure "$fullFight" ': \([0-9.]*\) a second')" 3
check "with flashing = reduced the boss fight flashes at most 3 times in any second" \
  at_most "$(figure "$reducedFight" 'at most \([0-9]*\) in one second')" 3

reducedFade=$(cat "$WORK/reduced.fade")
echo "the closing fade, reduced: $reducedFade"
check "with flashing = reduced it never turns white" at_most "$(figure "$reducedFade" ' to \([0-9.]*\), at most')" 128
check "... and never cuts (no change of 2.5% of white from one frame to the next)" \
  at_most "$(figure "$reducedFade" 'at most \([0-9.]*\) from one frame')" 6.4

# The logo splash: the first 115 frames of a start.
for setting in full reduced; do
  play "$setting" "splash-$setting" --clock 1700000000 --frames 115 --capture 0-114 \
    --capture-dir "$WORK/splash-$setting"
done
fullSplash=$(counted "$WORK/splash-full")
reducedSplash=$(counted "$WORK/splash-reduced")
echo "the logo splash, full:    $fullSplash"
echo "the logo splash, reduced: $reducedSplash"
check "with flashing = full the splash cuts between black, white and pink" \
  above "$(figure "$fullSplash" 'at most \([0-9.]*\) from one frame')" 128
check "with flashing = reduced it stays dark" at_most "$(figure "$reducedSplash" ' to \([0-9.]*\), at most')" 64
check "... and never cuts" at_most "$(figure "$reducedSplash" 'at most \([0-9.]*\) from one frame')" 6.4

finish
