#!/usr/bin/env bash
# damaged_files.sh -- every single-byte change of the high-score table, the settings file and a replay is refused with one line on stderr naming the file and status 1, and changes nothing under data/sd/.
# Usage: damaged_files.sh BUILD_DIR
#
# The files come from real runs: a recorded headless game (table and replay)
# and the configuration screen driven by an input script (settings). Each
# byte position is changed once (all its bits turned over), the game started
# on it (`--headless --frames 3` for the table and settings, `--replay` for
# the replay), and the file put back. The three files are checked side by
# side, each in a game folder of its own.
set -uo pipefail
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
GAME="$BUILD/zorvatto"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
source "$HERE/support/test_lib.sh"

ROOT="$WORK/root"  # play_pattern_game makes it, with the fixture stages

# A short game: fire, steer and rest every 50 frames until the lives are gone;
# the pattern keeps going so that the score screen closes.
play_pattern_game "$BUILD" "$ROOT" "$WORK/pattern.txt" >/dev/null 2>"$WORK/err"
check "the recorded game ends normally" test $? -eq 0
replay=$(ls "$ROOT"/data/sd/r*.am 2>/dev/null | head -1)
check "the game wrote the table and a replay" test -n "$replay" -a -f "$ROOT/data/sd/sd.am"

# The configuration screen: the third title item, then joypad bit 9 for Shot
# and bit 10 for Second.
cat >"$WORK/config.txt" <<EOF
$(title_menu configuration)
190 PAD9
191 -
195 PAD10
196 -
EOF
timeout 120 "$GAME" --headless --root "$ROOT" --clock 1700000000 --input "$WORK/config.txt" \
  --frames 230 >/dev/null 2>"$WORK/err"
check "the configuration run ends normally" test $? -eq 0
check "the configuration screen wrote the settings file" test -f "$ROOT/data/sd/cfg.am"

# The undamaged files are accepted, or a refusal below would prove nothing.
timeout 60 "$GAME" --headless --root "$ROOT" --frames 3 >/dev/null 2>"$WORK/err"
check "the undamaged table and settings start the game" test $? -eq 0
if [ -n "$replay" ]; then
  timeout 120 "$GAME" --headless --root "$ROOT" --replay "$replay" >/dev/null 2>"$WORK/err"
  check "the undamaged replay plays" test $? -eq 0
fi
if [ "$failures" -ne 0 ]; then
  finish
  exit 1
fi

# sweep NAME LOG [FIRST [STEP]]: changes each byte of data/sd/NAME in a copy of
# the root, one at a time (positions FIRST, FIRST + STEP, ...); writes one line
# per position that is not refused as it should be, then "positions=N faults=F".
sweep() {
  local name=$1 log=$2 first=${3:-0} step=${4:-1}
  local root="$WORK/sweep-$log" err="$WORK/err-$log" bad=0 count=0
  cp -r "$ROOT" "$root"
  local file="$root/data/sd/$name" original="$WORK/original-$log"
  cp "$file" "$original"
  local size at status lines byte damaged now
  size=$(stat -c %s "$file")
  for ((at = first; at < size; at += step)); do
    count=$((count + 1))
    byte=$(od -An -tu1 -j "$at" -N1 "$file" | tr -d ' ')
    printf "\\x$(printf %02x $((byte ^ 0xFF)))" | dd of="$file" bs=1 seek="$at" conv=notrunc status=none
    damaged=$(cd "$root/data/sd" && sha256sum -- * | sort)
    if [[ $name == r*.am ]]; then
      timeout 300 "$GAME" --headless --root "$root" --replay "$file" >/dev/null 2>"$err"
    else
      timeout 300 "$GAME" --headless --root "$root" --frames 3 >/dev/null 2>"$err"
    fi
    status=$?
    lines=$(wc -l <"$err")
    now=$(cd "$root/data/sd" && sha256sum -- * | sort)
    cp "$original" "$file"
    if [ "$status" -ne 1 ] || [ "$lines" -ne 1 ] || ! grep -qF "$name" "$err"; then
      echo "$name byte $at: status $status, $lines stderr lines: $(head -c 200 "$err" | tr '\n' '|')"
      bad=$((bad + 1))
    elif [ "$now" != "$damaged" ]; then
      echo "$name byte $at: files under data/sd/ changed"
      bad=$((bad + 1))
    fi
    [ "$bad" -ge 5 ] && { echo "$name: stopping after 5 faults"; break; }
  done
  echo "positions=$count faults=$bad"
} >"$WORK/sweep-$2.log"

# Every sweep at once, the long replay in interleaved halves: on two cores the
# whole takes about half the time of one sweep after another.
replayName=$(basename "$replay")
sweep sd.am sd &
sweep cfg.am cfg &
sweep "$replayName" replay-even 0 2 &
sweep "$replayName" replay-odd 1 2 &
wait
replaySize=$(stat -c %s "$replay")
evenCount=$(sed -n 's/^positions=\([0-9]*\) .*/\1/p' "$WORK/sweep-replay-even.log")
oddCount=$(sed -n 's/^positions=\([0-9]*\) .*/\1/p' "$WORK/sweep-replay-odd.log")
check "the two halves of the replay sweep cover its $replaySize bytes ($evenCount + $oddCount)" \
  test "$((evenCount + oddCount))" -eq "$replaySize"

for log in sd cfg replay-even replay-odd; do
  cat "$WORK/sweep-$log.log"
  check "every changed byte of the $log file is refused cleanly ($(tail -1 "$WORK/sweep-$log.log"))" \
    grep -q "^positions=[1-9][0-9]* faults=0$" "$WORK/sweep-$log.log"
done

finish
