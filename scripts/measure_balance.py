#!/usr/bin/env python3
# measure_balance.py -- plays many headless games with the autopilot and with
# plain random input and prints how far they get: the stage each game reached,
# lives lost per stage, score, length and jumps, per game and in sum.
#
# Usage: scripts/measure_balance.py [--build build] [--games 20] [--clock 1700000000]
#            [--modes autopilot,random] [--jobs 2] [--start-stage L] [--keep DIR]
# Every game runs in a root folder of its own (the game locks its folder); all
# share one copy of the build's program and data/res, taken at the start. The
# games run without drawing when the program offers --no-draw (same game,
# faster). The random input is an input script drawn here from Python's
# generator seeded by the game's clock, so every figure is reproducible; the
# game itself is deterministic for a given --clock. A visit to a stage reached
# by a jump is shown with the twist the jump brought (c*rapid, h*mirror ...).
import argparse
import concurrent.futures
import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile

STAGES = "sanbcdefghil"
# The twist a jump brings, by the number of jumps before it: *heal (shots
# heal), *rapid (denser fire), *speed, *mirror, *all four, then none.
MODIFIERS = ["*heal", "*rapid", "*heal", "*speed", "*rapid", "*mirror", "*all", ""]
FRAME_SECONDS = 0.032


def random_input(path, seed, frames):
    """Held keys change every 4 to 30 frames: a random stick position, Shot
    held most of the time. Escape is never pressed; after the game the same
    stream presses Shot afresh often enough to close the score screen."""
    rng = random.Random(seed)
    sticks = ["", "UP", "DOWN", "LEFT", "RIGHT", "UP LEFT", "UP RIGHT", "DOWN LEFT", "DOWN RIGHT"]
    frame = 0
    with open(path, "w") as out:
        while frame < frames:
            keys = rng.choice(sticks)
            if rng.random() < 0.75:
                keys = (keys + " Z").strip()
            out.write(f"{frame} {keys or '-'}\n")
            frame += rng.randint(4, 30)


def analyse(trace_path, frame_limit):
    rows = []
    with open(trace_path) as handle:
        for line in handle:
            rows.append(json.loads(line))
    if not rows:
        return None
    visits = []  # [letter, first frame, lives lost]
    lost = {}
    threshold = 100
    jumps = 0
    boss_beaten = False
    previous = None
    for r in rows:
        jumped = False
        if previous is not None:
            # The stage step compares the count the previous frame left with
            # the threshold, in frames that are not held.
            if r["hold"] == 0 and previous["destroy"] >= threshold:
                a, b = previous["stage"], r["stage"]
                advance = (a == "s" and b == "a") or (a in "abcdefgh" and b == "n") or (a == "i" and b == "l")
                if not (a != b and advance):
                    threshold += 100
                    if a not in "il":
                        jumped = b != "i"
                        jumps += jumped
        if previous is None or r["stage"] != previous["stage"]:
            twist = MODIFIERS[min(jumps - 1, 7)] if jumped else ""
            visits.append([r["stage"] + twist, r["frame"], 0])
        if previous is not None:
            if r["lives"] < previous["lives"]:
                n = previous["lives"] - r["lives"]
                visits[-1][2] += n
                lost[r["stage"]] = lost.get(r["stage"], 0) + n
            if (r["stage"] == "l" and r["destroy"] == previous["destroy"] + 1
                    and r["score"] - previous["score"] == 500 * r["destroy"]):
                boss_beaten = True
        previous = r
    last = rows[-1]
    if last["lives"] == 0:
        end = "over"
    elif last["stage"] == "l" and last["frame"] < frame_limit - 5:
        end = "cleared"
    else:
        end = "unfinished"
    return {
        "visits": visits,
        "lost": lost,
        "jumps": jumps,
        "score": last["score"],
        "frames": len(rows),
        "reached": last["stage"],
        "end": end,
        "boss": boss_beaten,
        "lives": last["lives"],
    }


def play(game, mode, clock, args, work):
    root = os.path.join(work, f"{mode}-{clock}")
    os.makedirs(os.path.join(root, "data"), exist_ok=True)
    res = os.path.join(root, "data", "res")
    if not os.path.exists(res):
        os.symlink(os.path.join(work, "res"), res)
    trace = os.path.join(root, "trace.jsonl")
    command = [game, "--headless", "--root", root, "--game", "--clock", str(clock),
               "--frames", str(args.frames), "--trace", trace] + args.extra
    if mode == "autopilot":
        command.append("--autopilot")
    else:
        keys = os.path.join(root, "keys.txt")
        random_input(keys, clock, args.frames)
        command += ["--input", keys]
    if args.start_stage:
        command += ["--start-stage", args.start_stage]
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=3600)
    result = analyse(trace, args.frames)
    if result:
        result.update(mode=mode, clock=clock)
    return result


def per_game_line(g):
    path = " ".join(v[0] + (f"-{v[2]}" if v[2] else "") for v in g["visits"])
    end = g["end"] + (" (boss beaten)" if g["boss"] else (" (boss left)" if g["end"] == "cleared" else ""))
    minutes = g["frames"] * FRAME_SECONDS / 60
    return (f"{g['mode']:9} {g['clock']:>10}  {g['reached']}  {g['jumps']:>2}  {g['score']:>9}  "
            f"{minutes:5.1f}  {end:<22} {path}")


def summary(games, mode):
    games = [g for g in games if g and g["mode"] == mode]
    if not games:
        return []
    out = [f"{mode}: {len(games)} games"]
    reached = {s: 0 for s in STAGES}
    ended = {s: 0 for s in STAGES}
    lost = {s: 0 for s in STAGES}
    visits = {s: 0 for s in STAGES}
    for g in games:
        for s in {v[0][0] for v in g["visits"]}:
            reached[s] += 1
        for v in g["visits"]:
            visits[v[0][0]] += 1
            lost[v[0][0]] += v[2]
        if g["end"] == "over":
            ended[g["reached"]] += 1
    out.append("  stage                 " + "".join(f"{s:>6}" for s in STAGES))
    out.append("  games reaching it     " + "".join(f"{reached[s]:>6}" for s in STAGES))
    out.append("  games over in it      " + "".join(f"{ended[s]:>6}" for s in STAGES))
    out.append("  lives lost in it      " + "".join(f"{lost[s]:>6}" for s in STAGES))
    out.append("  lives lost per visit  " + "".join(
        f"{(lost[s] / visits[s]) if visits[s] else 0:>6.2f}" for s in STAGES))
    twists = {}
    for g in games:
        for v in g["visits"]:
            twists.setdefault(v[0], []).append(v[2])
    out.append("  lives lost per visit, by stage and twist (visits):")
    cells = [f"{k:>9} {sum(n) / len(n):4.2f} ({len(n):2})" for k, n in sorted(twists.items())]
    for i in range(0, len(cells), 5):
        out.append("   " + "".join(cells[i:i + 5]))
    cleared = sum(1 for g in games if g["end"] == "cleared")
    beaten = sum(1 for g in games if g["boss"])
    minutes = [g["frames"] * FRAME_SECONDS / 60 for g in games]
    out.append(f"  cleared {cleared}, boss beaten {beaten}, reached 'l' {reached['l']}")
    out.append(f"  length min/median/max {min(minutes):.1f}/{statistics.median(minutes):.1f}/{max(minutes):.1f} "
               f"minutes; score median {statistics.median(g['score'] for g in games):.0f}; "
               f"jumps mean {statistics.mean(g['jumps'] for g in games):.1f}")
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", default="build")
    parser.add_argument("--games", type=int, default=20)
    parser.add_argument("--clock", type=int, default=1700000000)
    parser.add_argument("--clock-step", type=int, default=7919)
    parser.add_argument("--modes", default="autopilot,random")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--frames", type=int, default=60000)
    parser.add_argument("--start-stage", default="")
    parser.add_argument("--keep", default="", help="keep the game folders (traces) here")
    args = parser.parse_args()
    built = os.path.abspath(os.path.join(args.build, "zorvatto"))
    if not os.access(built, os.X_OK):
        sys.exit(f"no game at {built}: build first")
    work = args.keep or tempfile.mkdtemp(prefix="zorvatto-balance-")
    os.makedirs(work, exist_ok=True)
    # The games run a copy of the program and its resources, so a rebuild
    # during a long measurement cannot mix two versions.
    game = os.path.join(work, "zorvatto")
    shutil.copy2(built, game)
    shutil.rmtree(os.path.join(work, "res"), ignore_errors=True)
    shutil.copytree(os.path.join(args.build, "data", "res"), os.path.join(work, "res"))
    help_text = subprocess.run([game, "--help"], capture_output=True, text=True).stdout
    args.extra = ["--no-draw"] if "--no-draw" in help_text else []
    jobs = []
    for mode in args.modes.split(","):
        for i in range(args.games):
            jobs.append((mode, args.clock + i * args.clock_step))
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            games = list(pool.map(lambda job: play(game, job[0], job[1], args, work), jobs))
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    print("mode          clock  stage jumps  score  minutes end                    "
          "stages (letter-lives lost)")
    for g in games:
        if g:
            print(per_game_line(g))
    print()
    for mode in args.modes.split(","):
        for line in summary(games, mode):
            print(line)


if __name__ == "__main__":
    main()
