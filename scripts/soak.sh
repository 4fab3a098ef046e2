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
  python3 - "$frames" "$seed" "$seed_game_frames" "${seed_total_frames:-0}" "$work" <<'PY'
import random, sys

FRAMES, SEED, SEED_GAME, SEED_TOTAL = (int(a) for a in sys.argv[1:5])
WORK = sys.argv[5]
rng = random.Random(SEED)
lines = []          # (frame, keys): from that frame on exactly these keys are held
landmarks = []      # (frame, what the screen should show)
episodes = []       # (start frame, kind)


def hold(frame, keys="-"):
    keys = keys.strip() or "-"
    if lines and frame <= lines[-1][0]:
        raise SystemExit(f"soak: input generator went back in time at {frame} (last {lines[-1][0]})")
    lines.append((frame, keys))


def tap(frame, key, under="-"):
    """Holds KEY (with UNDER) for one frame, then UNDER alone."""
    hold(frame, key if under == "-" else f"{key} {under}")
    hold(frame + 1, under)


seen = {}


def landmark(frame, what, limit=3):
    if seen.get(what, 0) < limit:
        seen[what] = seen.get(what, 0) + 1
        landmarks.append((frame, what))


# Pause menu, return to the title: Escape at T, Down, Shot. The screen below
# leaves at once; the title's fade-in runs in T+7 ... T+21, its attract phase
# (waiting for Shot) from T+22 on.
def return_to_title(t):
    tap(t, "ESC")
    landmark(t + 2, "pause menu")
    tap(t + 3, "DOWN")
    tap(t + 5, "Z")
    return t + 22


# The title menu from its attract phase: Shot opens it (ten frames), it takes
# keys ten frames on; Down moves to ITEM (never Up: from the first item Up
# wraps round to Exit). Returns the frame the chosen screen starts in: the
# panel closes in ten frames and the title fades out in fifteen.
def choose(attract, item):
    a = attract + 8 + rng.randrange(40)
    r = rng.random()
    if r < 0.15:
        # Opened and cancelled with X after some browsing; the attract phase again.
        tap(a, "Z")
        landmark(a + 11, "title menu")
        f = a + 12
        for _ in range(rng.randrange(6)):
            tap(f, rng.choice(["UP", "DOWN"]))
            f += 2 + rng.randrange(20)
        tap(f, "X")
        a = f + 11 + 8 + rng.randrange(40)
    elif r < 0.22:
        # Opened and left alone: it closes by itself 330 frames on.
        tap(a, "Z")
        a = a + 351 + 8 + rng.randrange(40)
    tap(a, "Z")
    landmark(a + 12, "title menu")
    f = a + 12
    for _ in range(item):
        tap(f, "DOWN")
        f += 2
    c = f + 1 + rng.randrange(30)
    tap(c, "Z")
    return c + 26


DIRECTIONS = [[], ["UP"], ["DOWN"], ["LEFT"], ["RIGHT"], ["UP", "LEFT"], ["UP", "RIGHT"],
              ["DOWN", "LEFT"], ["DOWN", "RIGHT"], ["UP", "DOWN"], ["LEFT", "RIGHT"]]
DIRECTION_WEIGHTS = [6, 8, 8, 10, 10, 4, 4, 4, 4, 1, 1]
FRESH_SHOT_GAP = 420


def play(g, length):
    """Random steering and fire from frame G for LENGTH frames; the game may end on the way."""
    end = g + length
    f = g
    fire = True
    last_fresh = g
    hold(f, "Z")
    f += 1 + rng.randrange(4)
    while f < end - 60:
        if rng.random() < 0.012:
            # The pause menu, then go on.
            landmark(f + 2, "pause menu")
            w = 3 + rng.randrange(40)
            if fire and rng.random() < 0.6:
                # Shot stays held through the menu; Second goes on.
                hold(f, "ESC Z")
                hold(f + 1, "Z")
                tap(f + w, "X", "Z")
                f += w + 2
            else:
                hold(f, "ESC")
                hold(f + 1, "-")
                v = rng.random()
                if v < 0.4:
                    tap(f + w, "X")
                elif v < 0.7:
                    tap(f + w, "Z")  # on "go on", where the menu opens
                else:
                    tap(f + w, "DOWN")
                    tap(f + w + 2, "UP")
                    tap(f + w + 4, "Z")
                    w += 4
                fire = False
                f += w + 2
            continue
        if fire and rng.random() < 0.07:
            fire = False
        elif not fire and f - last_fresh >= FRESH_SHOT_GAP and rng.random() < 0.5:
            fire = True
            last_fresh = f
        keys = list(rng.choices(DIRECTIONS, DIRECTION_WEIGHTS)[0])
        if fire:
            keys.append("Z")
        hold(f, " ".join(keys))
        f += 2 + int(rng.expovariate(1 / 25))
    hold(f, "-")
    return max(end, f + 2)


def game_episode(attract, length):
    s = choose(attract, 0)
    # The pages fade in for ten frames and each waits for Shot or Second; the
    # cross-fade and the fade-out take ten frames each.
    landmark(s + 15, "explanatory pages")
    p1 = s + 12 + rng.randrange(120)
    tap(p1, rng.choice(["Z", "X"]))
    p2 = p1 + 13 + rng.randrange(120)
    tap(p2, rng.choice(["Z", "X"]))
    g = p2 + 11
    landmark(g + 150, "game")
    return g if length is None else play(g, length)


def replay_episode(attract):
    b = choose(attract, 1)
    landmark(b + 10, "replay browser")
    f = b + 5 + rng.randrange(60)
    for _ in range(1 + rng.randrange(3)):
        for _ in range(rng.randrange(5)):
            tap(f, rng.choice(["UP", "DOWN"]))
            f += 3 + rng.randrange(10)
        tap(f, "Z")
        landmark(f + 80, "replay")
        watch = 40 + min(int(rng.expovariate(1 / 1200)), 2000)
        f += watch
        if rng.random() < 0.5:
            tap(f, "Z")  # cuts the replay short
        else:
            hold(f, "Z")  # held: cuts it short after its first 30 frames
            f += 45
            hold(f, "-")
        f += 10 + rng.randrange(60)
    tap(f, "X")
    return f + 20 + rng.randrange(40)


def config_episode(attract):
    s = choose(attract, 2)
    landmark(s + 10, "configuration")
    q = s + 5 + rng.randrange(80)
    r = rng.random()
    if r < 0.3:
        tap(q, "X")
    else:
        tap(q, f"PAD{rng.randrange(4, 16)}")
        q += 3 + rng.randrange(60)
        tap(q, "X" if r < 0.45 else f"PAD{rng.randrange(4, 16)}")
    return q + 20 + rng.randrange(60)


def music_episode(attract):
    s = choose(attract, 3)
    landmark(s + 40, "music room")
    f = s + 16 + rng.randrange(30)
    for _ in range(rng.randrange(12)):
        tap(f, rng.choice(["UP", "DOWN", "UP", "DOWN", "LEFT", "Z"]))
        f += 2 + int(rng.expovariate(1 / 60))
    f += rng.randrange(400)
    tap(f, "X")
    return f + 15 + 20 + rng.randrange(40)


def demo_episode(attract, full=False):
    # Left alone for 660 frames, the title plays the best game's replay.
    d = attract + 660
    landmark(d + 60, "demonstration")
    if full:
        # Watched to its end: the staff roll when that game cleared, then the
        # title again, left alone into the next demonstration.
        landmark(d + SEED_GAME + 1000, "staff roll")
        return d + SEED_TOTAL + 200 + rng.randrange(600)
    f = d + 40 + min(int(rng.expovariate(1 / 1000)), 4000)
    r = rng.random()
    if r < 0.3:
        tap(f, "Z")
        f += 30 + rng.randrange(100)
    elif r < 0.5:
        hold(f, "Z")
        hold(f + 45, "-")
        f += 50 + rng.randrange(100)
    return f


windows = []        # (first, last, label): frames the program rests on the title


def title_rest(attract, label):
    """Leaves the title alone for a while (its menu opened and cancelled now
    and then, before the demonstration comes): a window for comparable memory
    samples. Returns the frame from which the title menu may be opened."""
    first = attract + 20
    for _ in range(2):
        a = attract + 500
        tap(a, "Z")
        tap(a + 14, "X")
        attract = a + 25
    last = attract + 560
    windows.append((first, last, label))
    landmarks.append((first, "title (rest)"))
    landmarks.append((last, "title (rest)"))
    return last


def game_length(first):
    # Most games run into their game over; some are left for the title early.
    if first:
        return 4000
    return 300 + rng.randrange(1500) if rng.random() < 0.3 else 1500 + rng.randrange(3000)


# The splash runs in frames 0 ... 114, the title fades in up to frame 129.
hold(0, "-")
landmark(65, "logo splash")
landmark(140, "title")
attract = 130
order = ["game"] + rng.sample(["replays", "config", "music", "demo"], 4)
full_demo_at = rng.randrange(8, 20) if SEED_TOTAL > 0 else -1
# Rests on the title, for the trend of the memory: every 25,000 frames, or at
# each quarter of a shorter run.
checkpoints = list(range(25000, FRAMES, 25000)) if FRAMES >= 100000 else [FRAMES // 4, FRAMES // 2, 3 * FRAMES // 4]
# Room for the longest episode but a full demonstration; short runs take their
# chances (an episode cut by the frame limit only leaves out the final rest).
ROOM = 8000 if FRAMES >= 40000 else FRAMES // 5
n = 0
while attract + ROOM <= FRAMES:
    kind = order[n] if n < len(order) else rng.choices(
        ["game", "replays", "config", "music", "demo"], [50, 15, 8, 10, 15])[0]
    if n >= full_demo_at >= 0 and attract + SEED_TOTAL + 2000 + ROOM <= FRAMES:
        kind = "demo-full"
        full_demo_at = -1
    rest = attract
    if n == 1:
        rest = title_rest(attract, "after the first game")
    elif checkpoints and attract >= checkpoints[0]:
        rest = title_rest(attract, f"from frame {attract}")
        while checkpoints and attract >= checkpoints[0]:
            checkpoints.pop(0)
    episodes.append((attract, kind))
    if kind == "game":
        end = game_episode(rest, game_length(n == 0))
    elif kind == "replays":
        end = replay_episode(rest)
    elif kind == "config":
        end = config_episode(rest)
    elif kind == "music":
        end = music_episode(rest)
    else:
        # After a rest the attract phase last began 560 frames before its end.
        end = demo_episode(attract if rest == attract else rest - 560, kind == "demo-full")
    attract = return_to_title(end)
    landmark(attract + 10, "title")
    n += 1

# The end: a last game, played up to shortly before the final rest, then the
# title left alone (its menu opened and cancelled now and then) up to the
# last frame.
final = FRAMES - 560
if final - attract > 4000:
    episodes.append((attract, "game"))
    g = game_episode(attract, None)
    end = play(g, max(final - 1500 - 22 - g, 300))
    attract = return_to_title(end)
first = attract + 20
while final - attract > 100:
    a = attract + min(400, final - attract - 100)
    tap(a, "Z")
    x = a + 12 + rng.randrange(20)
    tap(x, "X")
    attract = x + 11
if first + 300 < FRAMES:
    windows.append((first, FRAMES, "at the end"))
    landmarks.append((first, "title (rest)"))

with open(f"{WORK}/input.txt", "w") as out:
    out.write(f"# soak input, seed {SEED}, {FRAMES} frames\n")
    for frame, keys in lines:
        if frame < FRAMES:
            out.write(f"{frame} {keys}\n")
with open(f"{WORK}/landmarks.txt", "w") as out:
    for frame, what in sorted(landmarks):
        if frame < FRAMES:
            out.write(f"{frame} {what}\n")
with open(f"{WORK}/windows.txt", "w") as out:
    for first, last, label in windows:
        out.write(f"{first} {last} {label}\n")
with open(f"{WORK}/episodes.txt", "w") as out:
    for frame, kind in episodes:
        if frame < FRAMES:
            out.write(f"{frame} {kind}\n")
PY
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
  python3 - "$work" "$frames" "$rss_limit_mb" "$wall" "$stats" <<'PY' || failed=1
import csv, json, os, sys

work, frames, limit_mb, wall, stats = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), sys.argv[4], sys.argv[5]
# Trace lines into games. The seed field is the game's random state, so a
# game is known by the seed of its first line: a replay or demonstration
# starts like the game it shows. Frames run on without a gap within a game;
# after a pause the stage, lives and score are as they were and the stage
# clock moves on by at most one.
def split(path):
    games, prev = [], None
    with open(path) as f:
        for line in f:
            r = json.loads(line)
            same = prev is not None and (r["frame"] == prev["frame"] + 1 or (
                r["stage"] == prev["stage"] and r["score"] == prev["score"] and r["lives"] == prev["lives"]
                and 0 <= r["clock"] - prev["clock"] <= 1))
            if not same:
                games.append({"seed": r["seed"], "first": r["frame"], "frames": 0})
            games[-1].update(last=r["frame"], score=r["score"], lives=r["lives"], stage=r["stage"])
            games[-1]["frames"] += 1
            prev = r
    return games


seen = set()
if os.path.exists(f"{work}/seed-game.jsonl"):
    seen = {g["seed"] for g in split(f"{work}/seed-game.jsonl")}
games = split(f"{work}/trace.jsonl")
live, watched = [], []
for g in games:
    (watched if g["seed"] in seen else live).append(g)
    seen.add(g["seed"])
cleared = [g for g in watched if g["stage"] == "l" and g["lives"] > 0]
over = [g for g in live if g["lives"] <= 0]
left = [g for g in live if g["lives"] > 0]
stages = sorted({g["stage"] for g in live})

samples = []
with open(f"{work}/memory.csv") as f:
    for row in csv.DictReader(f):
        samples.append((float(row["seconds"]), int(row["frame"]), int(row["rss_kb"]), int(row["hwm_kb"])))

print(f"soak: wall time {wall} s for {frames} frames")
print(f"soak: {stats}")
print(f"soak: games played: {len(live)} ({len(over)} to their game over, {len(left)} left for the title"
      f" or cut by the frame limit), best score {max((g['score'] for g in live), default=0)},"
      f" stages reached {' '.join(stages)}; replays and demonstrations watched: {len(watched)}"
      f" ({len(cleared)} up to the last stage, longest {max((g['frames'] for g in watched), default=0)} frames)")
sd = sorted(os.listdir(f"{work}/root/data/sd")) if os.path.isdir(f"{work}/root/data/sd") else []
print(f"soak: data/sd holds {' '.join(sd) or 'nothing'}")
status = 0
if not live:
    print("soak: FAIL: no game was played")
    status = 1
if not samples:
    print("soak: FAIL: no memory sample")
    sys.exit(1)
first_end = live[0]["last"] if live else 0
mb = lambda kb: f"{kb / 1024:.1f} MB"
peak = max(s[3] for s in samples)
# The program rests on the title in these frame windows; a sample whose
# latest capture lies in a window was taken inside it.
windows = []
with open(f"{work}/windows.txt") as f:
    for line in f:
        first, last, label = line.split(maxsplit=2)
        inside = sorted(s[2] for s in samples if int(first) <= s[1] < int(last))
        windows.append((label.strip(), int(first), inside))
print(f"soak: the first game ended in frame {first_end}; resident memory on the title, by rest:")
for label, first, inside in windows:
    value = f"{mb(inside[len(inside) // 2])} (median of {len(inside)} samples)" if inside else "no sample"
    print(f"soak:   {label} (frame {first}): {value}")
base = next((w for w in windows if w[0] == "after the first game" and w[2]), None)
end = next((w for w in windows if w[0] == "at the end" and w[2]), None)
base_kb = base[2][len(base[2]) // 2] if base else None
end_kb = end[2][len(end[2]) // 2] if end else samples[-1][2]
print(f"soak: resident memory: after the first game {mb(base_kb) if base_kb else 'not sampled'},"
      f" at the end {mb(end_kb)}{'' if end else ' (last sample)'}, highest sample {mb(max(s[2] for s in samples))},"
      f" peak (VmHWM) {mb(peak)}; {len(samples)} samples in memory.csv")
if base_kb is None:
    why = ("no sample in the rest after the first game (try a smaller --interval)"
           if any(w[0] == "after the first game" for w in windows) else "the run is too short for the rests")
    print(f"soak: {why}: growth not measured")
else:
    growth = end_kb - base_kb
    if limit_mb > 0 and growth > limit_mb * 1024:
        print(f"soak: FAIL: resident memory on the title grew by {mb(growth)} after the first game (limit {limit_mb:g} MB)")
        status = 1
    else:
        print(f"soak: growth after the first game: {growth / 1024:+.1f} MB"
              + (f" (limit {limit_mb:g} MB)" if limit_mb > 0 else " (not checked)"))
sys.exit(status)
PY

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
