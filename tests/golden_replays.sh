#!/usr/bin/env bash
# golden_replays.sh -- recorded games played back with the real stages must
# replay exactly as they did when they were recorded, frame for frame.
#
# Each tests/golden/NAME.am is a replay file; beside it NAME.result holds the
# replay's closing line ("replay: frames=... end=...") and its last trace
# line, and NAME.frames.xz every frame of its trace (without the "frame"
# field, which counts pause frames while recording but not in playback),
# column by column, run-length coded and xz-compressed. Every replay is
# played headless without drawing (which leaves the trace unchanged); the
# first frame whose trace differs is named with the fields that differ.
#
# The games (frame numbers are game frames, as the replay counts them):
#   boss-destroyed     23301 frames. Seven jumps, each with its modifier: 2583
#                      heal, 5866 rapid, 6615 heal, 8850 speed, 10227 rapid,
#                      10632 mirror, 12644 all four at once; under the last,
#                      shots come as heal items and two picked up bring the
#                      lives from 3 back to 5 (12658, 12667). The warden is
#                      destroyed at 23201. end=cleared, score 5050160.
#   boss-left          23862 frames. Seven jumps with their modifiers (2583 ...
#                      13815, all four), then one with the stage order used up,
#                      to 'i' at 17247. The pilot keeps its beam off the warden,
#                      which runs out its time and leaves at 23762. end=cleared.
#   game-over          13538 frames. Six jumps (2583 heal ... 12043 mirror, to
#                      'h'); the fifth hit, on the mirrored field, ends the
#                      game at 13505. end=over.
#   boss-fight-lost    20760 frames. Six jumps, one from an interlude (6410),
#                      and the jump to 'i' at 14585; the last life is lost in
#                      'l' while the warden fights, at 20727. end=over.
#   paused-game-over   2467 frames of scripted keys: Shot on and off, steering,
#                      opposite keys held together, the ship against the top
#                      and bottom edges; the pause menu, opened with Escape and
#                      closed with Second, holds the game for 7 frames after
#                      game frame 401 (the recording's trace counts them, the
#                      replay's does not); all lives lost by 2434. end=over.
# The replays are saved files of this build's default container constants
# (ZORVATTO_CONTAINER_CONSTANT, ZORVATTO_CHECK_CONSTANT): a build with other
# values refuses them.
# A change to the game's rules, its generators or the stage scripts changes
# these games. When that is intended, regenerate the expected files with
# --update, and check from the printed closing lines (and the traces) that
# each game still shows what the list above says. A new game joins by putting
# its replay (data/sd/r*.am of the game folder it was played in) here under a
# name of its own and running --update.
#
# ZORVATTO_GAME names another program to play them with (the browser build's
# node program, build-web/zorvatto-node), which must agree just the same; the
# resources still come from BUILD_DIR.
#
# Usage: golden_replays.sh BUILD_DIR            play and compare every replay
#        golden_replays.sh BUILD_DIR --update   rewrite NAME.result and NAME.frames.xz
#                                               (each replay is played twice and must
#                                               agree with itself first)
set -uo pipefail
BUILD=$(cd "$1" && pwd)
MODE=${2:-check}
HERE=$(cd "$(dirname "$0")" && pwd)
GOLDEN="$HERE/golden"
GAME=${ZORVATTO_GAME:-$BUILD/zorvatto}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
source "$HERE/support/test_lib.sh"
case "$MODE" in
  check | --update) ;;
  *) echo "usage: golden_replays.sh BUILD_DIR [--update]" >&2; exit 2 ;;
esac

ROOT="$WORK/root"
make_root "$BUILD" "$ROOT"
replays=("$GOLDEN"/*.am)
if [ ! -f "${replays[0]}" ]; then
  echo "FAIL: no replays in $GOLDEN"
  exit 1
fi

# play NAME RUN: plays the replay into $WORK/NAME.RUN.{jsonl,out,err}; its exit status.
play() {
  timeout 600 "$GAME" --headless --root "$ROOT" --replay "$GOLDEN/$1.am" --no-draw \
    --trace "$WORK/$1.$2.jsonl" >"$WORK/$1.$2.out" 2>"$WORK/$1.$2.err"
}

for replay in "${replays[@]}"; do
  name=$(basename "$replay" .am)
  start=$(date +%s.%N)
  play "$name" 1
  status=$?
  seconds=$(echo "$start $(date +%s.%N)" | awk '{ printf "%.1f", $2 - $1 }')
  if [ "$status" -ne 0 ] || [ -s "$WORK/$name.1.err" ]; then
    check "$name plays to its end (status $status, ${seconds}s): $(head -c 300 "$WORK/$name.1.err")" false
    continue
  fi
  if [ "$MODE" = --update ]; then
    play "$name" 2
    if ! cmp -s "$WORK/$name.1.jsonl" "$WORK/$name.2.jsonl"; then
      check "$name plays the same twice (not written)" false
      continue
    fi
    check "$name written" python3 "$HERE/support/golden_frames.py" write "$name" "$WORK/$name.1.jsonl" "$WORK/$name.1.out" "$GOLDEN"
    continue
  fi
  verdict=$(python3 "$HERE/support/golden_frames.py" check "$name" "$WORK/$name.1.jsonl" "$WORK/$name.1.out" "$GOLDEN" 2>&1)
  [ "$verdict" = same ] || echo "$name: $verdict"
  check "$name replays as recorded (${seconds}s, $(cat "$WORK/$name.1.out"))" test "$verdict" = same
done

finish
