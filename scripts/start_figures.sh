#!/usr/bin/env bash
# start_figures.sh -- how lean the game starts, measured whole-program and
# paired: for each build given, in turn, RUNS times over: start to the first
# headless frame, the first frame and resident memory in a window under Xvfb
# (--stats), and the shared libraries the running game maps. Prints medians.
# Usage: start_figures.sh [RUNS] BUILD_DIR...   (each BUILD_DIR holds zorvatto;
#        the resources come from the first one)
set -euo pipefail
RUNS=11
if [[ ${1:-} =~ ^[0-9]+$ ]]; then RUNS=$1; shift; fi
[ $# -ge 1 ] || { echo "usage: start_figures.sh [RUNS] BUILD_DIR..." >&2; exit 2; }
HERE=$(cd "$(dirname "$0")/.." && pwd)
source "$HERE/tests/support/test_lib.sh"
WORK=$(mktemp -d)
trap 'stop_desktop 2>/dev/null; rm -rf "$WORK"' EXIT
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/data" XDG_CONFIG_HOME="$WORK/home/config" SDL_AUDIODRIVER=dummy
mkdir -p "$HOME"
start_desktop 1280x1024 >/dev/null

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
field() { sed -n "s/.* $1=\([0-9.]*\).*/\1/p" "$2"; }
i=0
for build in "$@"; do
  i=$((i + 1))
  make_root "$1" "$WORK/root$i"
  : >"$WORK/headless$i" >"$WORK/first$i" >"$WORK/rss$i" >"$WORK/libs$i"
done
for run in $(seq "$RUNS"); do
  i=0
  for build in "$@"; do
    i=$((i + 1))
    game="$build/zorvatto"
    start=$(date +%s.%N)
    "$game" --root "$WORK/root$i" --headless --frames 1 >/dev/null 2>&1
    echo "$(date +%s.%N) - $start" | bc >>"$WORK/headless$i"
    # The libraries are counted once frame 100 has been shown (everything is loaded by then).
    rm -rf "$WORK/shot"
    "$game" --root "$WORK/root$i" --window --scale 1 --frames 150 --stats --capture 100 --capture-dir "$WORK/shot" \
      >/dev/null 2>"$WORK/stats" &
    pid=$!
    wait_for 120 test -e "$WORK/shot/frame-000100.png" || true
    awk '$6 ~ /\.so/ { print $6 }' "/proc/$pid/maps" 2>/dev/null | sort -u | wc -l >>"$WORK/libs$i" || true
    wait "$pid" || true
    field first_frame_ms "$WORK/stats" >>"$WORK/first$i"
    field peak_rss_kb "$WORK/stats" >>"$WORK/rss$i"
  done
done
i=0
for build in "$@"; do
  i=$((i + 1))
  printf '%s: start to first headless frame %.3f s; in a window: first frame %s ms, peak resident %s kB, %s shared libraries mapped (medians of %s)\n' \
    "$build" "$(median <"$WORK/headless$i")" "$(median <"$WORK/first$i")" "$(median <"$WORK/rss$i")" \
    "$(median <"$WORK/libs$i")" "$RUNS"
done
