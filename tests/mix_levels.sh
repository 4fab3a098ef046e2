#!/usr/bin/env bash
# mix_levels.sh -- the game's sound as a player hears it over whole games: each
# golden replay's whole mix is exported to WAV and measured (EBU R 128
# loudness, true peak, samples on full scale). The mix must never clip or come
# near full scale: true peak at most -1 dBTP, no sample on a rail. Two of them
# (the loudest game and an ordinary one; all five with --all) are exported
# again with the music alone (--sound music): the effects must leave the music
# heard, the whole mix at most 3 LU louder than the music by itself.
# Prints one line per replay with the figures, for the README's table.
# Usage: mix_levels.sh [BUILD_DIR] [--all]
set -euo pipefail
BUILD=$(cd "${1:-build}" && pwd)
ALL=no
[ "${2:-}" = --all ] && ALL=yes
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_DATA_HOME="$WORK/data"  # no player's table in the picture
GOLDEN=$(cd "$(dirname "$0")/golden" && pwd)

fail=0
for replay in "$GOLDEN"/*.am; do
  name=$(basename "$replay" .am)
  "$BUILD/zorvatto-export" --quiet "$replay" "$WORK/$name.wav"
  read -r _ mix peak full _ < <("$BUILD/mix_probe" "$WORK/$name.wav")
  mix=${mix#lufs=}; peak=${peak#truepeak=}; full=${full#fullscale=}
  echo "$name: mix $mix LUFS, true peak $peak dBTP, $full samples on full scale"
  if awk -v p="$peak" 'BEGIN { exit !(p > -1.0) }'; then
    echo "FAIL: $name: the mix peaks at $peak dBTP, above -1"
    fail=1
  fi
  if [ "$full" != 0 ]; then
    echo "FAIL: $name: $full samples sit on full scale"
    fail=1
  fi
  if [ "$ALL" = yes ] || [ "$name" = boss-left ] || [ "$name" = game-over ]; then
    "$BUILD/zorvatto-export" --quiet --sound music "$replay" "$WORK/$name-music.wav"
    read -r _ music _ < <("$BUILD/mix_probe" "$WORK/$name-music.wav")
    music=${music#lufs=}
    above=$(awk -v a="$mix" -v b="$music" 'BEGIN { printf "%.1f", a - b }')
    echo "$name: music alone $music LUFS: the mix is $above LU above it"
    if awk -v d="$above" 'BEGIN { exit !(d > 3.0) }'; then
      echo "FAIL: $name: the effects drown the music: the mix is $above LU above it"
      fail=1
    fi
  fi
  rm -f "$WORK/$name.wav" "$WORK/$name-music.wav"
done
exit $fail
