#!/usr/bin/env bash
# soak.sh -- runs the whole program for a long time from a seeded random input
# script that wanders through every screen, and watches its memory.
#
#   scripts/soak.sh [OPTION]... [BUILD_DIR] [FRAMES] [SEED]
#
#   BUILD_DIR   a build folder with zorvatto and data/res (default build/)
#   FRAMES      frames to run (default 200000)
#   SEED        seed of the random input script (default 1)
#
# Options:
#   --autopilot N   afterwards, N autopilot games (--game --autopilot), each a
#                   process of its own with another clock, in the same game
#                   folder, then one started at the last stage (default 0)
#   --autopilot-only  skip the long run; only the autopilot games (N default 3)
#   --valgrind      run the long run under valgrind memcheck (--leak-check=full);
#                   any error or definite/indirect leak fails the run. It runs
#                   about ten times slower: 20000 frames take two minutes.
#   --rss-limit MB  fail when the resident memory at the end exceeds the one
#                   after the first game by more than this (default 8; 0 turns
#                   the check off; off by default under sanitizers and valgrind,
#                   whose quarantines and shadow memory grow by design)
#   --interval S    seconds between memory samples (default 0.1)
#   --capture-every N  a capture every N frames (default 1000), besides the
#                   captures of the landmark frames listed in landmarks.txt
#   --no-seed-game  leave the game folder empty at the start; by default one
#                   autopilot game is played into it first, so that replays,
#                   the demonstration and (when the demonstration is watched to
#                   its end) the staff roll are there from the start
#   --keep DIR      keep the work folder (game folder, input script, memory
#                   CSV, trace, captures, logs) in DIR instead of deleting it
#   --clock SECONDS the calendar of the run (default 1700000000)
#
# A sanitizer build (cmake -DZORVATTO_SANITIZE=ON, recognised from the build
# folder's CMakeCache.txt) is run with ASAN_OPTIONS=detect_leaks=1 and
# UBSAN_OPTIONS=halt_on_error=1 unless they are set already:
#
#   cmake -S . -B /tmp/soak-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
#     -DZORVATTO_SANITIZE=ON -DZORVATTO_BENCHMARKS=OFF
#   cmake --build /tmp/soak-asan -j2 --target zorvatto pack_resources
#   scripts/soak.sh /tmp/soak-asan 20000
#
# The input script: the splash, then episodes that each start from a known
# title screen. An episode picks a title menu item (the explanatory pages and
# a game, the replay browser and watching replays, the configuration screen,
# the music room) or idles on the title until the demonstration; games are
# played with random steering and fire, with the pause menu's "go on" now and
# then. Every episode ends in the pause menu's "return to the title", which
# brings the program back to the title's fade-in from any screen, so the next
# episode's frame numbers hold whatever happened before. A game may end
# before its episode does; then its keys fall on the score screen and the
# title, where they are harmless: Shot is pressed afresh at most once every
# 420 frames, longer than the title menu stays open by itself, so no menu
# item is ever chosen by them; the steering never presses X, and Escape only
# for a pause menu that it leaves with "go on" at once.
#
# Exit status: 0 when the run reached FRAMES with status 0 and no sanitizer
# or valgrind finding, and the memory stayed within the limit; 1 otherwise.
set -uo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)

autopilot_games=0
autopilot_only=0
use_valgrind=0
rss_limit_mb=
interval=0.1
capture_every=1000
seed_game=1
keep=
clock=1700000000
positional=()
while [ $# -gt 0 ]; do
  case $1 in
    --autopilot) autopilot_games=$2; shift 2 ;;
    --autopilot-only) autopilot_only=1; shift ;;
    --valgrind) use_valgrind=1; shift ;;
    --rss-limit) rss_limit_mb=$2; shift 2 ;;
    --interval) interval=$2; shift 2 ;;
    --capture-every) capture_every=$2; shift 2 ;;
    --no-seed-game) seed_game=0; shift ;;
    --keep) keep=$2; shift 2 ;;
    --clock) clock=$2; shift 2 ;;
    -h|--help) sed -n '2,/^set -uo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "soak: unknown option $1" >&2; exit 2 ;;
    *) positional+=("$1"); shift ;;
  esac
done
build=$(cd "${positional[0]:-$repo/build}" && pwd) || exit 2
frames=${positional[1]:-200000}
seed=${positional[2]:-1}
[ "$autopilot_only" = 1 ] && [ "$autopilot_games" = 0 ] && autopilot_games=3
game="$build/zorvatto"
[ -x "$game" ] || { echo "soak: no $game" >&2; exit 2; }
[ -f "$build/data/res/orvel.ovl" ] || { echo "soak: no $build/data/res (build the pack_resources target)" >&2; exit 2; }

sanitized=0
grep -q '^ZORVATTO_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null && sanitized=1
if [ "$sanitized" = 1 ]; then
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1:abort_on_error=0}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
fi
if [ -z "$rss_limit_mb" ]; then
  if [ "$sanitized" = 1 ] || [ "$use_valgrind" = 1 ]; then rss_limit_mb=0; else rss_limit_mb=8; fi
fi
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy

if [ -n "$keep" ]; then
  mkdir -p "$keep"
  work=$(cd "$keep" && pwd)
  if [ -n "$(ls -A "$work")" ] && [ ! -e "$work/input.txt" ] && [ ! -e "$work/seed-game.err" ]; then
    echo "soak: $keep holds other files; give an empty folder or one of an earlier soak" >&2
    exit 2
  fi
  rm -rf "$work/root" "$work/captures" "$work"/*.txt "$work"/*.jsonl "$work"/*.csv "$work"/*.err "$work"/*.out \
    "$work"/*.log
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
source "$repo/tests/support/test_lib.sh"
# The real stages: those the build packed into data/res/game.am.
make_root "$build" "$work/root"
failed=0
problem() { echo "soak: FAIL: $*"; failed=1; }

# findings LOG: sanitizer and valgrind reports in a log, as one count.
findings() {
  grep -c -E 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: UndefinedBehaviorSanitizer|definitely lost: [1-9]|indirectly lost: [1-9]|ERROR SUMMARY: [1-9]' "$1"
}

seed_game_frames=0
seed_total_frames=0
if [ "$seed_game" = 1 ]; then
  # One autopilot game a day before the run's calendar. It heads the
  # high-score table, so it is the demonstration; the autopilot mostly plays
  # to the end, and then the demonstration watched to its end shows the staff roll.
  "$game" --headless --root "$work/root" --game --autopilot --clock $((clock - 86400)) --no-draw --stats \
    --trace "$work/seed-game.jsonl" 2>"$work/seed-game.err"
  status=$?
  [ "$status" -eq 0 ] || problem "the autopilot game that fills the table ended with status $status: $(head -c 300 "$work/seed-game.err")"
  seed_game_frames=$(wc -l <"$work/seed-game.jsonl")
  seed_total_frames=$(sed -n 's/.*frames=\([0-9]*\).*/\1/p' "$work/seed-game.err" | tail -1)
  echo "soak: table filled by an autopilot game: $seed_game_frames game frames, $seed_total_frames frames with the staff roll"
fi

run_soak() {
  # The random input script and the frames worth a capture.
  python3 "$repo/scripts/soak/make_input.py" "$frames" "$seed" "$seed_game_frames" "${seed_total_frames:-0}" "$work"
  [ -s "$work/input.txt" ] || { problem "no input script"; return; }

  # Captures: every CAPTURE_EVERY frames (they also tell the memory sampler
  # how far the run has come) and the landmarks.
  captures=$( { seq "$capture_every" "$capture_every" $((frames - 1)); awk '{print $1}' "$work/landmarks.txt"; } |
    sort -n -u | paste -sd, -)
  mkdir -p "$work/captures"
  local runner=()
  local limit=$((600 + frames / 50))
  if [ "$use_valgrind" = 1 ]; then
    # shellcheck disable=SC2054  # commas inside valgrind's own option values
    runner=(valgrind --leak-check=full --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect
      --error-exitcode=99 --num-callers=30 --log-file="$work/valgrind.log")
    limit=$((1200 + frames))
  elif [ "$sanitized" = 1 ]; then
    limit=$((900 + frames / 5))
  fi
  echo "soak: $frames frames, seed $seed, clock $clock$([ "$sanitized" = 1 ] && echo ', sanitizer build')$([ "$use_valgrind" = 1 ] && echo ', under valgrind') in $work"
  local start now elapsed pid status rss hwm progress
  start=$(date +%s.%N)
  "${runner[@]}" "$game" --headless --root "$work/root" --clock "$clock" --input "$work/input.txt" --frames "$frames" \
    --trace "$work/trace.jsonl" --capture "$captures" --capture-dir "$work/captures" --stats \
    >"$work/run.out" 2>"$work/run.err" &
  pid=$!
  echo "seconds,frame,rss_kb,hwm_kb" >"$work/memory.csv"
  while kill -0 "$pid" 2>/dev/null; do
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
    hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
    # How far the run has come: its latest capture.
    progress=$(ls "$work/captures" 2>/dev/null | tail -1 | sed -n 's/^frame-0*\([0-9][0-9]*\)\.png$/\1/p')
    now=$(date +%s.%N)
    elapsed=$(awk -v a="$start" -v b="$now" 'BEGIN { printf "%.1f", b - a }')
    [ -n "$rss" ] && [ -n "$hwm" ] && echo "$elapsed,${progress:-0},$rss,$hwm" >>"$work/memory.csv"
    if awk -v e="$elapsed" -v l="$limit" 'BEGIN { exit !(e > l) }'; then
      problem "still running after $limit s (frame ${progress:-0}): stopped"
      kill "$pid"
      break
    fi
    sleep "$interval"
  done
  wait "$pid"
  status=$?
  now=$(date +%s.%N)
  wall=$(awk -v a="$start" -v b="$now" 'BEGIN { printf "%.1f", b - a }')

  [ "$status" -eq 0 ] || problem "the game ended with status $status: $(grep -v '^stats:' "$work/run.err" | head -c 600)"
  local count
  count=$(findings "$work/run.err")
  [ "$count" -eq 0 ] || problem "$count sanitizer findings in $work/run.err"
  if [ "$use_valgrind" = 1 ]; then
    count=$(findings "$work/valgrind.log")
    [ "$count" -eq 0 ] || problem "valgrind findings in $work/valgrind.log"
    grep -E 'ERROR SUMMARY|definitely lost|indirectly lost|possibly lost|still reachable' "$work/valgrind.log" | sed 's/^==[0-9]*== /soak: valgrind: /'
  fi
  local stats ran
  stats=$(grep '^stats:' "$work/run.err" | tail -1)
  ran=$(echo "$stats" | sed -n 's/.*frames=\([0-9]*\).*/\1/p')
  [ "${ran:-0}" -eq "$frames" ] || problem "the run ended at frame ${ran:-?}, not $frames"

  # Games from the trace, memory from the samples.
  python3 "$repo/scripts/soak/report.py" "$work" "$frames" "$rss_limit_mb" "$wall" "$stats" || failed=1

  local kinds
  kinds=$(awk '{print $2}' "$work/episodes.txt" | sort | uniq -c | awk '{printf "%s %s, ", $2, $1}')
  echo "soak: episodes begun: ${kinds%, }"
  echo "soak: landmark captures (frame, what it should show) in $work/landmarks.txt, images in $work/captures"

  # Every replay the run left plays back to its end.
  local replay out
  for replay in "$work"/root/data/sd/r*.am; do
    [ -e "$replay" ] || continue
    out=$("$game" --headless --root "$work/root" --replay "$replay" --no-draw 2>>"$work/replays.err")
    status=$?
    echo "soak: $(basename "$replay"): $out"
    [ "$status" -eq 0 ] || problem "the replay $(basename "$replay") ended with status $status"
  done
  if [ -s "$work/replays.err" ]; then
    count=$(findings "$work/replays.err")
    [ "$count" -eq 0 ] || problem "$count sanitizer findings while playing the replays back ($work/replays.err)"
  fi
}

run_autopilot() {
  echo "soak: $autopilot_games autopilot games and one from the last stage"
  local i status args peak frames_run count
  for i in $(seq 1 "$autopilot_games") last; do
    if [ "$i" = last ]; then
      args=(--start-stage l --clock $((clock + 7 * 86400)))
    else
      args=(--clock $((clock + i * 86400 + 3600)))
    fi
    "$game" --headless --root "$work/root" --game --autopilot "${args[@]}" --stats \
      >"$work/autopilot-$i.out" 2>"$work/autopilot-$i.err"
    status=$?
    peak=$(sed -n 's/.*peak_rss_kb=\([0-9]*\).*/\1/p' "$work/autopilot-$i.err" | tail -1)
    frames_run=$(sed -n 's/.*frames=\([0-9]*\).*/\1/p' "$work/autopilot-$i.err" | tail -1)
    echo "soak: autopilot game $i (${args[*]}): status $status, $frames_run frames, peak resident memory $((${peak:-0} / 1024)) MB"
    [ "$status" -eq 0 ] || problem "autopilot game $i ended with status $status: $(grep -v '^stats:' "$work/autopilot-$i.err" | head -c 600)"
    count=$(findings "$work/autopilot-$i.err")
    [ "$count" -eq 0 ] || problem "$count sanitizer findings in autopilot game $i ($work/autopilot-$i.err)"
  done
  echo "soak: data/sd holds $(ls "$work/root/data/sd" | tr '\n' ' ')"
}

[ "$autopilot_only" = 1 ] || run_soak
[ "$autopilot_games" -gt 0 ] && run_autopilot
if [ "$failed" -ne 0 ]; then
  echo "soak: FAILED (work folder $work)"
  [ -z "$keep" ] && trap - EXIT && echo "soak: the work folder is kept for inspection"
  exit 1
fi
echo "soak: passed"
