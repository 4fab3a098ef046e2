# make_input.py -- the soak run's input script: seeded random episodes that
# wander through every screen (scripts/soak.sh explains them), and the frames
# worth a look.
# Usage: python3 scripts/soak/make_input.py FRAMES SEED SEED_GAME SEED_TOTAL WORK
#   FRAMES: the run's length; SEED: the seed of the random choices; SEED_GAME
#   and SEED_TOTAL: the autopilot game that filled the table first, its game
#   frames and its frames up to the end of its staff roll (0 and 0 without one).
#   Writes, in the folder WORK: input.txt (the input script), landmarks.txt
#   ("FRAME WHAT": frames to capture and what they should show), windows.txt
#   ("FIRST LAST LABEL": rests on the title, for comparable memory samples)
#   and episodes.txt ("FRAME KIND": where each episode begins).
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
