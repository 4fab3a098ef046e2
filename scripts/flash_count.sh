#!/usr/bin/env bash
# flash_count.sh -- counts the flashes of the boss fight with each flashing
# setting, from the game's own captures of a replay.
#
# Usage: flash_count.sh [BUILD] [FIRST] [LAST] [REPLAY]
#          plays REPLAY (default tests/golden/boss-destroyed.am) headless to
#          frame LAST with flashing = full, then reduced, capturing FIRST ...
#          LAST (default 22000 ... 22400), and prints one line for each
#        flash_count.sh --count DIR
#          the line for the captures already in DIR (frame-NNNNNN.png)
# ZORVATTO_FLASH_CAPTURES=DIR keeps the captures in DIR/full and DIR/reduced.
#
# The rule: a frame's level is the mean over the whole screen of the luma of
# its captured pixels, 0.2126 R + 0.7152 G + 0.0722 B (0 ... 255). A transition
# is a change of the level by at least 6.4 (2.5% of the maximum: what a change
# of 10% of the maximum over a quarter of the screen gives, the broadcast rule's
# smallest flash) from the last extreme, the other way from the transition
# before; a flash is a pair of opposing transitions; 31.25 frames make a second,
# and the most in one second counts the transitions of any 31 frames running.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)

COUNT_PY=$(cat <<'PY'
import glob, os, subprocess, sys

THRESHOLD, RATE = 0.025 * 255, 31.25

def levels(paths):
    """Each frame's mean luma over the whole screen."""
    values = []
    for start in range(0, len(paths), 40):
        chunk = paths[start:start + 40]
        raw = subprocess.run(["convert", *chunk, "-grayscale", "Rec709Luma", "-scale", "1x1!", "-depth", "16",
                              "-endian", "LSB", "gray:-"], check=True, capture_output=True).stdout
        if len(raw) != 2 * len(chunk):
            sys.exit(f"convert gave {len(raw)} bytes for {len(chunk)} frames")
        values += [int.from_bytes(raw[i:i + 2], "little") / 257.0 for i in range(0, len(raw), 2)]
    return values

def transitions(series):
    """The frames of the changes of at least THRESHOLD from the last extreme, alternating in direction."""
    found, direction, extreme = [], 0, series[0]
    low = high = series[0]
    for frame, v in enumerate(series[1:], 1):
        if direction == 0:
            low, high = min(low, v), max(high, v)
            if v - low >= THRESHOLD or high - v >= THRESHOLD:
                direction, extreme = (1 if v - low >= THRESHOLD else -1), v
                found.append(frame)
        elif (v - extreme) * direction >= 0:
            extreme = v
        elif abs(v - extreme) >= THRESHOLD:
            direction, extreme = -direction, v
            found.append(frame)
    return found

def main():
    folder = sys.argv[1]
    paths = sorted(glob.glob(os.path.join(folder, "frame-*.png")))
    if len(paths) < 2:
        sys.exit(f"no captures in {folder}")
    series = levels(paths)
    found = transitions(series)
    seconds = len(series) / RATE
    # The most in any one second: the transitions of any 31 frames running.
    worst = max((sum(1 for f in found if start <= f < start + 31) for start in range(len(series))), default=0)
    step = max(abs(b - a) for a, b in zip(series, series[1:]))
    print(f"{len(found) // 2} flashes in {seconds:.2f} s: {len(found) // 2 / seconds:.2f} a second,"
          f" at most {worst // 2} in one second ({len(found)} transitions in {len(series)} frames;"
          f" levels {min(series):.1f} to {max(series):.1f}, at most {step:.1f} from one frame to the next)")

main()
PY
)

if [ "${1:-}" = --count ]; then
  exec python3 -c "$COUNT_PY" "$2"
fi

BUILD=$(cd "${1:-$HERE/../build}" && pwd)
FIRST=${2:-22000}
LAST=${3:-22400}
REPLAY=${4:-$HERE/../tests/golden/boss-destroyed.am}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
KEEP=${ZORVATTO_FLASH_CAPTURES:-$WORK/captures}

for setting in full reduced; do
  root="$WORK/root-$setting"
  mkdir -p "$root/data" "$KEEP/$setting"
  ln -s "$BUILD/data/res" "$root/data/res"
  printf 'flashing = %s\n' "$setting" >"$root/settings.ini"
  if ! "$BUILD/zorvatto" --headless --root "$root" --replay "$REPLAY" --frames $((LAST + 1)) \
      --capture "$FIRST-$LAST" --capture-dir "$KEEP/$setting" >"$WORK/$setting.out" 2>"$WORK/$setting.err" ||
      [ -s "$WORK/$setting.err" ]; then
    echo "$setting: the replay did not play: $(head -c 300 "$WORK/$setting.err")" >&2
    exit 1
  fi
  echo "$setting: $(python3 -c "$COUNT_PY" "$KEEP/$setting")"
done
