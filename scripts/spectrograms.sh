#!/usr/bin/env bash
# spectrograms.sh -- pictures of the game's sound: sox draws every music piece
# the build made, and the whole mix of one recorded game, as time against
# pitch, left channel above right, so each piece's sections, how busy a fight gets
# and any gap can be seen without speakers. The browser page's copies of the
# pieces (data/web, at the page's lower quality) are drawn beside them,
# NAME-web.png, the same way, up to 22 kHz this time for both, so that what the
# page's encoding leaves out can be seen.
# Usage: scripts/spectrograms.sh [BUILD_DIR] [OUT_DIR] [REPLAY]
#   defaults: build, build/spectrograms, tests/golden/game-over.am
set -euo pipefail
HERE=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$HERE/build}" && pwd)
OUT=${2:-$BUILD/spectrograms}
REPLAY=${3:-$HERE/tests/golden/game-over.am}
mkdir -p "$OUT"
RES="$BUILD/data/res"
# Every piece the music room lists, the jingle and the staff roll's piece.
for piece in "$RES"/game/bgm*.ogg "$RES"/title/title.ogg "$RES"/roll/roll.ogg "$RES"/circle/circle.ogg; do
  [ -e "$piece" ] || continue
  name=$(basename "$piece" .ogg)
  seconds=$(soxi -D "$piece")
  # About 20 pixels a second, both channels (left above right), up to 11 kHz.
  width=$(awk -v s="$seconds" 'BEGIN { w = int(s * 20); print (w < 400 ? 400 : w > 4000 ? 4000 : w) }')
  sox "$piece" -n rate 22050 spectrogram -x "$width" -y 257 -z 90 -t "$name ($seconds s)" -o "$OUT/$name.png"
  echo "$OUT/$name.png"
done
# The page's copies against the desktop's, over the whole band.
for piece in "$BUILD"/data/web/*/*.ogg; do
  [ -e "$piece" ] || continue
  name=$(basename "$piece" .ogg)
  desktop=$(find "$RES" -name "$name.ogg" | head -1)
  seconds=$(soxi -D "$piece")
  width=$(awk -v s="$seconds" 'BEGIN { w = int(s * 20); print (w < 400 ? 400 : w > 4000 ? 4000 : w) }')
  sox "$desktop" -n spectrogram -x "$width" -y 257 -z 100 -t "$name, desktop ($(stat -c %s "$desktop") bytes)" \
    -o "$OUT/$name-desktop.png"
  sox "$piece" -n spectrogram -x "$width" -y 257 -z 100 -t "$name, page ($(stat -c %s "$piece") bytes)" \
    -o "$OUT/$name-web.png"
  echo "$OUT/$name-web.png"
done
# The exact mix of a whole recorded game, as a player heard it.
"$BUILD/zorvatto" --export-video "$REPLAY" "$OUT/mix.wav" --quiet
name=$(basename "$REPLAY" .am)
sox "$OUT/mix.wav" -n rate 22050 spectrogram -x 4000 -y 257 -z 90 -t "$name: the game's mix" -o "$OUT/mix-$name.png"
rm -f "$OUT/mix.wav"
echo "$OUT/mix-$name.png"
