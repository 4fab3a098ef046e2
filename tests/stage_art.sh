#!/usr/bin/env bash
# stage_art.sh -- the stage pictures read in play: every goal of
# scripts/art_review.sh holds for the build's pictures (calm change from frame
# to frame, shots that stand out, twelve pictures told apart), and the
# measurement itself tells a strobing, glaring picture from a good one.
# Usage: stage_art.sh BUILD_DIR
set -uo pipefail
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")/.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
source "$(dirname "$0")/support/test_lib.sh"

if "$HERE/scripts/art_review.sh" "$BUILD" >"$WORK/review" 2>&1; then
  pass "every stage and picture meets its goals"
else
  fail "a goal is missed:"
  cat "$WORK/review"
fi

# A sector picture of fine grey noise, the kind of detail that strobes when
# stretched and run fast, must fail both the change and the contrast goals.
make_root "$BUILD" "$WORK/root"
rm -f "$WORK/root/data/res/game.am"
convert -size 512x512 xc:gray50 -seed 7 +noise Random -colorspace sRGB "png24:$WORK/root/data/res/game/backa.png"
"$BUILD/art_probe" stage "$WORK/root" a >"$WORK/noise" 2>&1
change=$(sed -n 's/.*change \([0-9.]*\),.*/\1/p' "$WORK/noise")
worst=$(sed -n 's/.*worst tenth \([0-9.]*\):1.*/\1/p' "$WORK/noise")
check "a noise picture changes by more than 4 a frame (got ${change:-nothing})" \
  awk -v c="${change:-0}" 'BEGIN { exit !(c > 4) }'
check "a grey picture leaves shots under 3.5:1 (got ${worst:-nothing})" \
  awk -v w="${worst:-9}" 'BEGIN { exit !(w < 3.5) }'

finish
