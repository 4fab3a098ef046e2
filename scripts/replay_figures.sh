#!/usr/bin/env bash
# replay_figures.sh -- how fast the game plays back, measured whole-program and
# paired: for each build given, in turn, RUNS times over, the longest golden
# replay played headless, once drawing every frame and once with --no-draw.
# Prints the median and least wall-clock seconds, and game frames a second at
# the median, of each (the least is the steadier figure on a noisy machine).
# Usage: replay_figures.sh [RUNS] BUILD_DIR...   (each BUILD_DIR holds zorvatto;
#        the resources come from the first one)
set -euo pipefail
RUNS=5
if [[ ${1:-} =~ ^[0-9]+$ ]]; then RUNS=$1; shift; fi
[ $# -ge 1 ] || { echo "usage: replay_figures.sh [RUNS] BUILD_DIR..." >&2; exit 2; }
HERE=$(cd "$(dirname "$0")/.." && pwd)
source "$HERE/tests/support/test_lib.sh"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/data" XDG_CONFIG_HOME="$WORK/home/config" SDL_AUDIODRIVER=dummy
mkdir -p "$HOME"
REPLAY="$HERE/tests/golden/boss-left.am"
make_root "$1" "$WORK/root"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
least() { sort -n | head -n 1; }
play() {  # BUILD OUT [OPTION]...: seconds of one playback, appended to OUT
  local build=$1 out=$2 start end
  shift 2
  start=$(date +%s.%N)
  "$build/zorvatto" --headless --root "$WORK/root" --replay "$REPLAY" "$@" >"$WORK/line"
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }' >>"$out"
}
for run in $(seq "$RUNS"); do
  i=0
  for build in "$@"; do
    i=$((i + 1))
    play "$build" "$WORK/drawn$i"
    play "$build" "$WORK/bare$i" --no-draw
  done
done
frames=$(sed -n 's/.*frames=\([0-9]*\).*/\1/p' "$WORK/line")
printf '%-32s %22s %22s   (%s game frames; median and least of %d)\n' build "drawn s" "no-draw s" "$frames" "$RUNS"
i=0
for build in "$@"; do
  i=$((i + 1))
  awk -v b="$build" -v d="$(median <"$WORK/drawn$i")" -v dl="$(least <"$WORK/drawn$i")" \
    -v n="$(median <"$WORK/bare$i")" -v nl="$(least <"$WORK/bare$i")" -v f="$frames" \
    'BEGIN { printf "%-32s %6.2f %6.2f (%4.0f/s) %6.2f %6.2f (%5.0f/s)\n", b, d, dl, f / d, n, nl, f / n }'
done
