#!/usr/bin/env bash
# full_disk.sh -- saves on a full disk: games play on, every failed save
# prints one warning and leaves the old files intact and loadable, nothing
# half-written stays behind, and a table row whose replay could not be written
# never stops the title. Needs root (the save folder is a 64 KiB tmpfs).
# Usage: full_disk.sh BUILD_DIR
set -uo pipefail
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
GAME="$BUILD/zorvatto"
WORK=$(mktemp -d)
DISK="$WORK/disk"
mkdir -p "$DISK"
if [ "$(id -u)" -ne 0 ] || ! mount -t tmpfs -o size=64k tmpfs "$DISK" 2>/dev/null; then
  echo "skipped: mounting a small tmpfs needs root"
  rm -rf "$WORK"
  exit 77
fi
trap 'umount "$DISK"; rm -rf "$WORK"' EXIT
source "$HERE/support/test_lib.sh"

ROOT="$WORK/root"
make_root "$BUILD" "$ROOT" "$HERE/fixtures/stages"
lines() { wc -l <"$1"; }
play() {  # play CLOCK ARGS...: one headless game on the tmpfs saves
  local clock=$1
  shift
  timeout 120 "$GAME" --headless --root "$ROOT" --save-dir "$DISK" --game --clock "$clock" --frames 40000 "$@" \
    >/dev/null 2>"$WORK/err"
}
fill() {  # fill BLOCKS_LEFT: 4 KiB files until the disk is full, then free BLOCKS_LEFT of them
  local i=0
  while dd if=/dev/zero of="$DISK/fill$i" bs=4096 count=1 status=none 2>/dev/null; do i=$((i + 1)); done
  rm -f "$DISK/fill$i"
  for k in $(seq 1 "$1"); do rm -f "$DISK/fill$((i - k))"; done
}

# An idle game (score 0) while there is room: the old table and replay.
printf '0 -\n' >"$WORK/idle.txt"
play 1700000000 --input "$WORK/idle.txt"
status=$?
old_replay=$(ls "$DISK"/r*.am | head -1)
check "with room, a game saves its table and replay" test "$status" -eq 0 -a -f "$DISK/sd.am" -a -n "$old_replay"
sha256sum "$old_replay" >"$WORK/old_replay.sum"

# One 4 KiB block left: the autopilot's long replay does not fit, the table does.
fill 1
play 1700001000 --autopilot
status=$?
check "a replay that does not fit: the game ends normally (status $status)" test "$status" -eq 0
check "a replay that does not fit: one warning, naming it ($(head -c 200 "$WORK/err"))" \
  test "$(lines "$WORK/err")" -eq 1 -a -n "$(grep -E "r1?[0-9_]+\.am.*replay was not saved" "$WORK/err")"
check "a replay that does not fit: the old replay is intact" sha256sum --quiet -c "$WORK/old_replay.sum"
sha256sum "$DISK/sd.am" >"$WORK/table.sum"

# Full: nothing fits; both saves fail, each with its warning.
fill 0
play 1700002000 --input "$WORK/idle.txt"
status=$?
check "a full disk: the game ends normally (status $status)" test "$status" -eq 0
check "a full disk: one warning per failed save ($(lines "$WORK/err"))" \
  test "$(lines "$WORK/err")" -eq 2 -a "$(grep -c "not saved" "$WORK/err")" -eq 2
check "a full disk: the table is intact" sha256sum --quiet -c "$WORK/table.sum"
check "a full disk: the old replay is intact" sha256sum --quiet -c "$WORK/old_replay.sum"
check "a full disk: nothing half-written is left" test -z "$(ls "$DISK" | grep -v '^fill' | grep -v -E '^(sd\.am|r[0-9_]+\.am|\.zorvatto\.lock)$')"

# The best row (the autopilot's) has no replay: the title's demonstrations
# skip it with one warning and the title goes on.
timeout 120 "$GAME" --headless --root "$ROOT" --save-dir "$DISK" --clock 1700003000 --input "$WORK/idle.txt" \
  --frames 2200 >/dev/null 2>"$WORK/err"
status=$?
check "the title outlives a best row without a replay (status $status, $(lines "$WORK/err") warning)" \
  test "$status" -eq 0 -a "$(lines "$WORK/err")" -eq 1
timeout 120 "$GAME" --headless --root "$ROOT" --save-dir "$DISK" --replay "$old_replay" --no-draw >"$WORK/out" 2>&1
check "the old replay still plays ($(cat "$WORK/out"))" grep -q "^replay: frames=" "$WORK/out"
check "the table still loads" timeout 60 "$GAME" --headless --root "$ROOT" --save-dir "$DISK" --frames 5

finish
