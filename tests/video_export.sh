#!/usr/bin/env bash
# video_export.sh -- replays exported to video and sound files, read back with
# FFmpeg's libraries (tests/tools/video_probe.cpp) and sox; the failures that
# must leave nothing behind; and 4x watching, which must end a replay exactly
# where normal watching does.
# Usage: video_export.sh BUILD_DIR
set -uo pipefail
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
GAME="$BUILD/zorvatto"
PROBE="$BUILD/video_probe"
GOLDEN="$HERE/golden"
WORK=$(mktemp -d)
DISK="$WORK/disk"
trap 'mountpoint -q "$DISK" && umount "$DISK"; rm -rf "$WORK"' EXIT
source "$HERE/support/test_lib.sh"
# The exports read no save folder of the player's.
export XDG_DATA_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config"

export_replay() {  # export_replay REPLAY OUT [OPTION...]: status in STATUS, stderr in $WORK/err
  timeout 300 "$GAME" --export-video "$@" >"$WORK/out" 2>"$WORK/err"
  STATUS=$?
}
probe() { grep "^$2=" <<<"$1" | cut -d= -f2; }
nothing_left() {  # nothing_left FILE: neither FILE nor FILE.part exists
  [ ! -e "$1" ] && [ ! -e "$1.part" ]
}

# ---- the sound alone: the exact mix, the same bytes every time, in step with the frames
REPLAY="$GOLDEN/paused-game-over.am"
export_replay "$REPLAY" "$WORK/a.wav" --quiet
export_replay "$REPLAY" "$WORK/b.wav" --quiet
check "a .wav export writes nothing on stdout with --quiet" test ! -s "$WORK/out"
check "two .wav exports of one replay are the same bytes" cmp -s "$WORK/a.wav" "$WORK/b.wav"
check "the .wav is 44100 Hz stereo 16-bit" \
  test "$(soxi -r "$WORK/a.wav") $(soxi -c "$WORK/a.wav") $(soxi -b "$WORK/a.wav")" = "44100 2 16"
# 2467 frames of 32 ms: 78.944 s, 3481430 samples (2467 x 1411.2, rounded down).
check "the .wav lasts the game's 2467 frames of 32 ms" test "$(soxi -s "$WORK/a.wav")" = 3481430
rms=$(sox "$WORK/a.wav" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
check "the mix is sound, not silence (RMS $rms)" awk -v r="$rms" 'BEGIN { exit !(r > 0.05) }'
# The game's music starts with its first frame: sound from the first 10 ms on.
first=$(python3 - "$WORK/a.wav" <<'PY'
import sys, wave, array
with wave.open(sys.argv[1]) as w:
    samples = array.array("h", w.readframes(44100))
print(next((i // 2 for i, s in enumerate(samples) if abs(s) > 64), -1))
PY
)
check "the first sound lands in the first frame (sample $first)" test "$first" -ge 0 -a "$first" -le 441

# The mix stays clean in the busiest fights: in every golden replay at most one
# sample in 100,000 sits at full scale (the mixer bends loud sums below it).
for golden in "$GOLDEN"/*.am; do
  name=$(basename "$golden" .am)
  export_replay "$golden" "$WORK/mix.wav" --quiet
  counts=$(python3 - "$WORK/mix.wav" <<'PY'
import sys, wave, array
with wave.open(sys.argv[1]) as w:
    samples = array.array("h", w.readframes(w.getnframes()))
full = samples.count(32767) + samples.count(-32767) + samples.count(-32768)
print(full, len(samples))
PY
)
  read -r full total <<<"$counts"
  check "$name: $full of $total samples at full scale (at most 1 in 100,000)" \
    test "$STATUS" -eq 0 -a "$((full * 100000))" -le "$total"
done

# ---- a video: one frame per game frame at 125/4 fps, each close to the game's own picture
export_replay "$REPLAY" "$WORK/v.mp4" --frames 300 --replay-sign
check "the .mp4 export says what it wrote" grep -q "^export: wrote $WORK/v.mp4: 300 frames (0:09.6)" "$WORK/out"
"$GAME" --headless --replay "$REPLAY" --frames 300 --capture 0,1,2,57,150,250-299 --capture-dir "$WORK/captures" >/dev/null
info=$("$PROBE" "$WORK/v.mp4" "$WORK/captures")
check "the .mp4 holds H.264 and AAC" test "$(probe "$info" video) $(probe "$info" audio)" = "h264 aac"
check "the .mp4 has 300 frames at 125/4 per second" test "$(probe "$info" frames) $(probe "$info" rate)" = "300 125/4"
check "the .mp4 is 640x480" test "$(probe "$info" width)x$(probe "$info" height)" = 640x480
check "the sound lasts as long as the pictures (9.6 s)" \
  awk -v s="$(probe "$info" audio_seconds)" 'BEGIN { exit !(s > 9.55 && s < 9.65) }'
check "every compared frame k is the game's capture k (55 frames, PSNR $(probe "$info" psnr_min) dB at worst)" \
  awk -v p="$(probe "$info" psnr_min)" -v n="$(probe "$info" compared)" 'BEGIN { exit !(p >= 30 && n == 55) }'

# The other containers, and sharper pictures.
export_replay "$REPLAY" "$WORK/v.webm" --frames 60 --quiet
info=$("$PROBE" "$WORK/v.webm")
check "the .webm holds VP9 and Opus, 60 frames" \
  test "$(probe "$info" video) $(probe "$info" audio) $(probe "$info" frames)" = "vp9 opus 60"
export_replay "$REPLAY" "$WORK/v.mkv" --frames 60 --quiet --video-scale 2
info=$("$PROBE" "$WORK/v.mkv")
check "the .mkv holds H.264 and Opus at 1280x960" \
  test "$(probe "$info" video) $(probe "$info" audio) $(probe "$info" width)x$(probe "$info" height)" = "h264 opus 1280x960"

# The export plays the very game the replay holds: its trace is the replay's.
"$GAME" --headless --replay "$REPLAY" --no-draw --trace "$WORK/replay.trace" >/dev/null
export_replay "$REPLAY" "$WORK/t.wav" --quiet --trace "$WORK/export.trace"
check "an export plays the replay's game frame for frame" cmp -s "$WORK/replay.trace" "$WORK/export.trace"

# ---- failures: one line, the right status, and nothing left behind
export_replay "$REPLAY" "$WORK/v.avi"
check "an unknown extension exits 2 naming the supported ones" \
  test "$STATUS" -eq 2 -a "$(wc -l <"$WORK/err")" -eq 1
check "  ... and the message names them" grep -q "OUT.mp4, OUT.webm, OUT.mkv or OUT.wav" "$WORK/err"
check "  ... and writes nothing" nothing_left "$WORK/v.avi"
export_replay "$WORK/none.am" "$WORK/m.mp4"
check "a missing replay exits 1 with one line, writing nothing" \
  test "$STATUS" -eq 1 -a "$(wc -l <"$WORK/err")" -eq 1 -a ! -e "$WORK/m.mp4" -a ! -e "$WORK/m.mp4.part"
cp "$REPLAY" "$WORK/damaged.am"
printf '\xff\xff\xff\xff' | dd of="$WORK/damaged.am" bs=1 seek=100 conv=notrunc status=none
export_replay "$WORK/damaged.am" "$WORK/d.mp4"
check "a damaged replay exits 1 naming it, writing nothing" \
  test "$STATUS" -eq 1 -a "$(wc -l <"$WORK/err")" -eq 1 -a ! -e "$WORK/d.mp4" -a ! -e "$WORK/d.mp4.part"
check "  ... and the message names the replay" grep -q "damaged.am" "$WORK/err"
export_replay "$REPLAY" /proc/zorvatto-test.mp4
check "a folder that cannot be written exits 1 with one line" test "$STATUS" -eq 1 -a "$(wc -l <"$WORK/err")" -eq 1
# The game holds no video library: its exports run zorvatto-export, found beside it.
check "the game links no FFmpeg library" test -z "$(ldd "$GAME" | grep -E 'libav(codec|format|util)|libsw(scale|resample)')"
"$BUILD/zorvatto-export" "$REPLAY" "$WORK/direct.wav" --quiet >/dev/null 2>"$WORK/err"
check "zorvatto-export REPLAY OUT writes the same file as the game's --export-video" cmp -s "$WORK/a.wav" "$WORK/direct.wav"
"$BUILD/zorvatto-export" "$REPLAY" "$WORK/v.flac" 2>"$WORK/err"
STATUS=$?
check "zorvatto-export signs its own messages ($(cat "$WORK/err"))" \
  test "$STATUS" -eq 2 -a "$(grep -c '^zorvatto-export: cannot export to .*v.flac: name it OUT.mp4' "$WORK/err")" -eq 1
mkdir -p "$WORK/alone"
cp "$GAME" "$WORK/alone/zorvatto"
timeout 60 "$WORK/alone/zorvatto" --root "$BUILD" --export-video "$REPLAY" "$WORK/alone.mp4" >/dev/null 2>"$WORK/err"
STATUS=$?
check "without zorvatto-export beside it, the game says so in one line, status 1 ($(cat "$WORK/err"))" \
  test "$STATUS" -eq 1 -a "$(grep -c '^zorvatto: video export needs zorvatto-export, which is not installed' "$WORK/err")" -eq 1
check "  ... and writes nothing" nothing_left "$WORK/alone.mp4"
# Ctrl-C in the middle of a long export.
timeout 300 "$GAME" --export-video "$GOLDEN/game-over.am" "$WORK/c.mp4" --quiet 2>"$WORK/err" &
pid=$!
# In the middle: once the part file holds its first frames (however slowly
# they come on a busy machine).
part_growing() { [ "$(stat -c %s "$WORK/c.mp4.part" 2>/dev/null || echo 0)" -gt 65536 ]; }
wait_for 300 part_growing
kill -INT "$pid"
wait "$pid"
STATUS=$?
check "Ctrl-C stops an export with status 1 and one line" test "$STATUS" -eq 1 -a "$(wc -l <"$WORK/err")" -eq 1
check "  ... and leaves no file" nothing_left "$WORK/c.mp4"
# A full disk (a 1 MiB tmpfs; needs root to mount).
mkdir -p "$DISK"
if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=1m tmpfs "$DISK" 2>/dev/null; then
  export_replay "$REPLAY" "$DISK/full.mp4" --quiet
  check "a full disk stops an export with status 1 and one line" test "$STATUS" -eq 1 -a "$(wc -l <"$WORK/err")" -eq 1
  check "  ... saying why" grep -q "No space left" "$WORK/err"
  check "  ... and leaves no file" test -z "$(ls -A "$DISK")"
else
  echo "skipped: the full-disk case needs root to mount a small tmpfs"
fi

# ---- 4x watching: holding Second runs four frames to one shown, and ends where normal watching does
printf '0 X\n' >"$WORK/hold-x.txt"
"$GAME" --headless --replay "$REPLAY" --trace "$WORK/normal.trace" >"$WORK/normal.out"
"$GAME" --headless --replay "$REPLAY" --trace "$WORK/fast.trace" --input "$WORK/hold-x.txt" \
  --capture 400-415 --capture-dir "$WORK/fast" >"$WORK/fast.out"
check "4x watching ends the replay on the same closing line" cmp -s "$WORK/normal.out" "$WORK/fast.out"
check "  ... through the same game, frame for frame" cmp -s "$WORK/normal.trace" "$WORK/fast.trace"
check "  ... showing one frame in four (4 of frames 400-415)" test "$(ls "$WORK/fast" | wc -l)" -eq 4

finish
