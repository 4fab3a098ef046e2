# report.py -- the soak run's report: the games played, from the run's trace,
# and the resident memory on the title, from the samples soak.sh took.
# Usage: python3 scripts/soak/report.py WORK FRAMES RSS_LIMIT_MB WALL STATS
#   WORK: the run's folder (trace.jsonl, seed-game.jsonl when an autopilot game
#   filled the table first, memory.csv, windows.txt, root/data/sd); FRAMES: the
#   run's length; RSS_LIMIT_MB: how far the memory on the title may grow after
#   the first game (0: not checked); WALL: the run's wall time in seconds;
#   STATS: the game's last "stats:" line. Prints "soak: " lines; the exit
#   status is 1 when no game was played, no memory sample was taken or the
#   memory grew past the limit, else 0.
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
