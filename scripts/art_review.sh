#!/usr/bin/env bash
# art_review.sh -- how the stage pictures read in play, measured on the game's own frames.
#
# Every stage is played headless by the autopilot (build/art_probe) and, over
# 400 frames after its picture has faded in, gives:
#   change    the mean change of the play field's brightness (0-255) between
#             consecutive frames, everything drawn included; beside it the same
#             run over the still opening picture, which is what the actors alone give
#   contrast  enemy shots against what they fly over (the picture, the boss):
#             the worst tenth of all shot positions and the median (WCAG ratio)
# and, for every pair of the twelve pictures, the distance of their mean
# colours in CIELAB. The twist band is measured under three stages; the boss
# stage before the Warden comes and during the fight.
# Goals: change at most 4 (5 on the boss stage), contrast at least 3.5:1,
# colour distance at least 10. The fight is dominated by the Warden and its
# volleys, so there the picture's own share is what is held to the goal.
#
# Usage: scripts/art_review.sh [BUILD_DIR] [PICTURE_DIR]
#   PICTURE_DIR (optional) receives three frames of every run and a contact sheet.
# Exit status 1 when a goal is missed.
set -euo pipefail
HERE=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$HERE/build}" && pwd)
PICTURES=${2:-}
PROBE="$BUILD/art_probe"
[ -x "$PROBE" ] || { echo "art_review: build $PROBE first (cmake --build $BUILD --target art_probe)" >&2; exit 2; }
[ -n "$PICTURES" ] && mkdir -p "$PICTURES"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# name | stage | options
RUNS=(
  "s|s|"
  "a|a|" "b|b|" "c|c|" "d|d|" "e|e|" "f|f|" "g|g|" "h|h|" "i|i|"
  "l|l|"
  "l fight|l|--from 800 --to 1800"
  "0 under a|a|--picture 0" "0 under e|e|--picture 0" "0 under h|h|--picture 0"
)

run() {  # index, name, stage, options, variant
  local out="$WORK/$1.$5" save=()
  [ -n "$PICTURES" ] && [ "$5" = shown ] && save=(--save "$PICTURES")
  # shellcheck disable=SC2086
  "$PROBE" stage "$BUILD" "$3" $4 "${save[@]}" >"$out" 2>&1 || echo "failed" >>"$out"
}

# Each run beside its run over the still picture: two at a time, for two cores.
for i in "${!RUNS[@]}"; do
  IFS='|' read -r name stage options <<<"${RUNS[$i]}"
  run "$i" "$name" "$stage" "$options" shown &
  if [ "$stage" != s ] && [[ "$options" != *--picture* ]]; then
    run "$i" "$name" "$stage" "$options --picture s" still &
  fi
  wait
done

field() {  # file, key -> the number after "key "
  sed -n "s/.*$2 \([0-9.]*\).*/\1/p" "$1" | head -1
}

missed=0
printf '%-10s %8s %14s %16s %8s  %s\n' stage change "still picture" "contrast worst" median goals
for i in "${!RUNS[@]}"; do
  IFS='|' read -r name stage options <<<"${RUNS[$i]}"
  shown="$WORK/$i.shown"
  if ! grep -q '^stage' "$shown"; then
    echo "$name: the probe failed: $(head -c 300 "$shown")"
    missed=1
    continue
  fi
  change=$(field "$shown" change)
  worst=$(sed -n 's/.*worst tenth \([0-9.]*\):1.*/\1/p' "$shown")
  median=$(sed -n 's/.*median \([0-9.]*\):1.*/\1/p' "$shown")
  still="-"
  [ -f "$WORK/$i.still" ] && still=$(field "$WORK/$i.still" change)
  limit=4
  [ "$stage" = l ] && limit=5
  verdict=ok
  if [ "$name" = "l fight" ]; then
    # The picture's own share of the change: over the Warden's own, at most 1.
    awk -v c="$change" -v s="$still" 'BEGIN { exit !(c - s <= 1) }' || verdict="the picture adds more than 1"
  else
    awk -v c="$change" -v l="$limit" 'BEGIN { exit !(c <= l) }' || verdict="change over $limit"
  fi
  awk -v w="$worst" 'BEGIN { exit !(w >= 3.5) }' || verdict="$verdict; contrast under 3.5"
  [ "$verdict" = ok ] || missed=1
  printf '%-10s %8s %14s %13s:1 %6s:1  %s\n' "$name" "$change" "$still" "$worst" "$median" "$verdict"
done

echo
"$PROBE" colours "$BUILD" >"$WORK/colours"
grep '^back.:' "$WORK/colours"
closest=$(sed -n 's/^closest pair //p' "$WORK/colours")
echo "closest pairs:"
grep '^back.-back.' "$WORK/colours" | sort -k2 -n | head -5 | sed 's/^/  /'
if awk -v d="$closest" 'BEGIN { exit !(d >= 10) }'; then
  echo "every pair at least 10 apart (closest $closest)"
else
  echo "colour distance under 10 (closest $closest)"
  missed=1
fi

if [ -n "$PICTURES" ] && command -v montage >/dev/null; then
  montage "$PICTURES"/?-500.png "$PICTURES"/l-1300.png "$PICTURES"/?-back0-500.png -tile 4x -geometry 320x240+2+2 \
    "$PICTURES/contact-sheet.png" && echo "$PICTURES/contact-sheet.png"
fi
exit "$missed"
