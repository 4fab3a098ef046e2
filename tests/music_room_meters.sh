#!/usr/bin/env bash
# music_room_meters.sh -- the music room's level meters move with the music on
# SDL's disk and dummy sound drivers (no window system needed: SDL's dummy video
# driver, named by hand), and stay dark without a sound device (headless).
# Usage: music_room_meters.sh BUILD_DIR
set -uo pipefail
BUILD=$(cd "$1" && pwd)
GAME="$BUILD/zorvatto"
WORK=$(mktemp -d)
trap "${KEEP:+:} rm -rf \"\$WORK\"" EXIT
source "$(dirname "$0")/support/test_lib.sh"
command -v convert >/dev/null || { echo "skipped: needs ImageMagick"; exit 77; }

# The fourth title item: the room opens by frame 185 and the first piece plays from about 185.
title_menu --down music >"$WORK/room.txt"
FRAMES=300,330,360,390
# visit NAME MODE [VARIABLE=VALUE...]: the room in a run of its own.
visit() {
  local name=$1 mode=$2
  shift 2
  make_root "$BUILD" "$WORK/$name-root"
  env "$@" timeout 300 "$GAME" "$mode" --root "$WORK/$name-root" --clock 1700000000 --input "$WORK/room.txt" \
    --frames 400 --capture "$FRAMES" --capture-dir "$WORK/$name" >/dev/null 2>"$WORK/$name.err"
}
visit disk --window SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/disk.raw" &
visit dummy --window SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy &
wait
visit silent --headless

# meters NAME FRAME: the meters' strip of that frame, as text pixels.
meters() { convert "$WORK/$1/$(printf 'frame-%06d.png' "$2")" -crop 440x56+100+338 +repage txt:- | tail -n +2; }
# lit NAME FRAME: how many of the strip's pixels are the pips' gold.
lit() {
  convert "$WORK/$1/$(printf 'frame-%06d.png' "$2")" -crop 440x56+100+338 +repage \
    -fx '(r > 0.8 && g > 0.55 && b < 0.6) ? 1 : 0' -format '%[fx:round(mean*w*h)]' info:
}
for driver in disk dummy; do
  moved=0
  for pair in "300 330" "330 360" "360 390"; do
    set -- $pair
    [ "$(meters "$driver" "$1")" != "$(meters "$driver" "$2")" ] && moved=$((moved + 1))
  done
  check "$driver driver: the meters light up ($(lit "$driver" 360) gold pixels at frame 360)" \
    test "$(lit "$driver" 360)" -gt 200
  check "$driver driver: ... and move with the music ($moved of 3 steps changed)" test "$moved" -eq 3
done
check "without a sound device the meters stay dark ($(lit silent 360) gold pixels)" test "$(lit silent 360)" -eq 0
finish
