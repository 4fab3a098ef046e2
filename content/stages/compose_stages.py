#!/usr/bin/env python3
# compose_stages.py -- writes the twelve stage scripts stage?.txt beside it from
# the passages below. Edit the passages here and run it again; the .txt files
# are what the game reads (the build checks them with stagecheck).
#
# Times are in frames of the stage's timeline (a frame is 32 ms of play; the
# timeline stands still for three frames after every explosion). A script
# counts time in units of 32 frames, about a second, so every delta written
# is a multiple of 1/32 and converts to frames exactly.
#
# The field is 640 x 480; the ship flies within x 32...608, y 64...424. Stars
# enter from the right at x 660 (angle 180), from the left at x -20 (angle 0),
# from above at y -20 (angle 90) and from below at y 500 (angle 270).
# Fire patterns: 0 pair down-left, 1 pair up-left, 2 single left, 3 pair
# spread, 4 one half-circle fan, 5 one aimed shot, 6 fan every 15 frames,
# 7 one spray of 50, 8 none, 9/10 turning stream, 11 fast fan, 12 a chain of
# stars. Drifts: 1/2 a wave up or down first, 3/4 an arc up (high/low) that
# falls back, 5/6 an arc down that climbs back.
import os
import sys

RATE = 32
BANNERS = "sanbcdefghil"  # banner picture i opens stage BANNERS[i]
HERE = os.path.dirname(os.path.abspath(__file__))


# Edge points for aimed shots: along the top, along the bottom, and behind.
TOP = [(x, -5) for x in (560, 440, 320, 200)]
BOTTOM = [(x, 485) for x in (520, 400, 280, 160)]
BEHIND = [(-5, y) for y in (100, 380, 180, 300)]


def sec(seconds):
    """Frames in a time given in script units (about seconds)."""
    return int(round(seconds * RATE))


class Stage:
    def __init__(self, letter, name, character):
        self.letter = letter
        self.name = name
        self.character = character
        self.events = []  # (frame, order, letter, args)
        self.passages = []
        self.event("t", 0, BANNERS.index(letter))

    def event(self, kind, frame, *args):
        self.events.append((int(frame), len(self.events), kind, list(args)))

    def passage(self, frame, text):
        self.passages.append((int(frame), text))

    def star(self, frame, x, y, angle, speed, fire=8, drift=0):
        self.event("s", frame, x, y, angle, speed, fire, drift)

    def shot(self, frame, kind, x, y, angle, speed):
        self.event(kind, frame, x, y, angle, speed)

    def sniper_beat(self, start, end, every, speed, count=3):
        """A steady beat of aimed volleys through a stretch of the stage,
        from the top, the bottom and behind in turn."""
        edges = (TOP, BOTTOM, BEHIND)
        for i, frame in enumerate(range(start, end, every)):
            self.snipe(frame, edges[i % 3][(i // 3) % 2:][:count], speed)

    def snipe(self, frame, spots, speed, gap=sec(0.25), kind="C"):
        """Shots aimed at the ship from points at the edges, one after another.
        Shots are never mirrored and aim wherever the ship is, so a volley
        of them weighs the same under every twist."""
        for i, (x, y) in enumerate(spots):
            self.shot(frame + i * gap, kind, x, y, -1, speed)

    # ---- formations ----
    def stream(self, frame, count, gap, x, y, angle, speed, fire=8, drift=0, every=1):
        """Stars one after another along the same path; every `every`-th fires."""
        for i in range(count):
            self.star(frame + i * gap, x, y, angle, speed, fire if i % every == 0 else 8, drift)

    def column(self, frame, x, ys, angle, speed, fire=8, drift=0, stagger=0):
        """Stars side by side; `stagger` frames between neighbours."""
        for i, y in enumerate(ys):
            self.star(frame + i * stagger, x, y, angle, speed, fire, drift)

    def row(self, frame, xs, y, angle, speed, fire=8, drift=0, stagger=0):
        for i, x in enumerate(xs):
            self.star(frame + i * stagger, x, y, angle, speed, fire, drift)

    def write(self, path):
        self.events.sort(key=lambda e: (e[0], e[1]))
        lines = [f"{len(self.events)} {RATE}"]
        previous = 0
        passages = sorted(self.passages)
        for frame, _, kind, args in self.events:
            while passages and passages[0][0] <= frame:
                lines.append("")
                passages.pop(0)
            delta = frame - previous
            previous = frame
            text = f"{delta / RATE:.5f}".rstrip("0").rstrip(".")
            lines.append(f"{text} {kind} {' '.join(str(a) for a in args)} e".replace("  ", " "))
        lines.append("")
        lines.append(f"# stage '{self.letter}': {self.name}")
        for text in self.character.strip().splitlines():
            lines.append(f"# {text.strip()}")
        lines.append("# passages (frame, about seconds):")
        for frame, text in sorted(self.passages):
            lines.append(f"#   {frame:5d} {frame / 31.25:6.1f} s  {text}")
        lines.append(f"# last event at frame {previous} ({previous / 31.25:.1f} s without holds)")
        lines.append("# written by compose_stages.py: edit the passages there, not this file")
        with open(path, "w") as out:
            out.write("\n".join(lines) + "\n")


# ---------------------------------------------------------------------------
# 's' -- the opening stage: teaches the beam.
def stage_s():
    st = Stage("s", "LAUNCH", """
        The opening: a handful of stars that do not fire, then the first
        volleys, slow and single; a column to sweep with the beam by climbing
        and diving; a half-circle fan the beam can shield against. Fewer than a
        hundred things to destroy, so no player jumps out of it.""")
    f = sec(2)
    st.passage(f, "three quiet stars straight ahead")
    st.stream(f, 3, sec(1), 660, 240, 180, 3)
    f = sec(7)
    st.passage(f, "quiet stars above and below: steer to meet them")
    st.stream(f, 3, sec(0.75), 660, 150, 180, 3)
    st.stream(f + sec(3), 3, sec(0.75), 660, 330, 180, 3)
    f = sec(15)
    st.passage(f, "the first shots: single aimed shots, slow")
    for i, y in enumerate((120, 360, 200, 280)):
        st.star(f + i * sec(1.5), 660, y, 180, 3, 5)
    f = sec(23)
    st.passage(f, "the first sweep: a column of five, climb or dive through it")
    st.column(f, 660, (120, 180, 240, 300, 360), 180, 2)
    st.column(f + sec(6), 660, (100, 160, 220, 280, 340), 180, 2, stagger=sec(0.25))
    f = sec(35)
    st.passage(f, "pairs of shots from above and below")
    st.stream(f, 3, sec(1.5), 660, 100, 180, 3, 0)
    st.stream(f + sec(5), 3, sec(1.5), 660, 380, 180, 3, 1)
    f = sec(45)
    st.passage(f, "one half-circle fan: hold the beam toward it")
    st.star(f, 660, 240, 180, 4, 4)
    st.star(f + sec(3), 660, 160, 180, 3, 5)
    st.star(f + sec(3), 660, 320, 180, 3, 5)
    f = sec(51)
    st.passage(f, "a last sweep with a few single shots")
    st.column(f, 660, (110, 175, 240, 305, 370), 180, 3, 2, stagger=sec(0.5))
    st.star(f + sec(6), 660, 240, 180, 3, 8)
    return st


# ---------------------------------------------------------------------------
# 'a' -- the first real stage: waves that orbit up and down.
def stage_a():
    st = Stage("a", "BLUE ORBIT", """
        The first real stage: streams of stars that swing up and down as they
        come, pairs of shots from above and below, the first fans. Calm
        openings between denser waves; it ends with two streams at once.""")
    f = sec(2)
    st.passage(f, "a swinging stream, quiet, then one that fires straight")
    st.stream(f, 6, sec(0.5), 660, 170, 180, 4, 8, 1)
    st.stream(f + sec(4), 6, sec(0.5), 660, 310, 180, 4, 2, 2)
    f = sec(12)
    st.passage(f, "two swinging streams: pairs from above, pairs from below")
    st.stream(f, 5, sec(0.75), 660, 110, 180, 4, 0, 2)
    st.stream(f + sec(2), 5, sec(0.75), 660, 370, 180, 4, 1, 1)
    f = sec(21)
    st.passage(f, "a column with spread pairs: sweep it")
    st.column(f, 660, (120, 180, 240, 300, 360), 180, 3, 3, stagger=sec(0.25))
    f = sec(28)
    st.passage(f, "two half-circle fans")
    st.star(f, 660, 140, 180, 4, 4)
    st.star(f + sec(2), 660, 340, 180, 4, 4)
    f = sec(33)
    st.passage(f, "a breath: quiet swinging stars")
    st.stream(f, 4, sec(1), 660, 240, 180, 3, 8, 1)
    f = sec(39)
    st.passage(f, "a ring falling from above, firing left")
    st.row(f, (560, 480, 400, 320), -20, 90, 3, 2, stagger=sec(0.75))
    st.row(f + sec(5), (300, 380, 460, 540), 500, 270, 3, 2, stagger=sec(0.75))
    f = sec(48)
    st.passage(f, "three lanes at once")
    for lane, (y, fire, drift) in enumerate(((100, 0, 2), (240, 2, 0), (380, 1, 1))):
        st.stream(f + lane * sec(0.5), 4, sec(1.5), 660, y, 180, 4, fire, drift)
    f = sec(58)
    st.passage(f, "aimed singles")
    for i, y in enumerate((90, 390, 160, 320, 240)):
        st.star(f + i * sec(0.75), 660, y, 180, 3, 5)
    f = sec(64)
    st.passage(f, "climax: fans behind two swinging streams")
    st.stream(f, 6, sec(0.5), 660, 150, 180, 5, 2, 1)
    st.stream(f + sec(1), 6, sec(0.5), 660, 330, 180, 5, 2, 2)
    st.star(f + sec(4), 660, 240, 180, 3, 4)
    st.star(f + sec(7), 660, 240, 180, 3, 8)
    return st


# ---------------------------------------------------------------------------
# 'n' -- the interlude, played after every lettered stage.
def stage_n():
    st = Stage("n", "DEEP BREATH", """
        A short breather between stages: slow stars that rise and fall in
        arcs, mostly without firing, worth destroying for the count. A few
        single aimed shots keep the player awake.""")
    f = sec(2)
    st.passage(f, "slow arcs rising from below")
    for i in range(5):
        st.star(f + i * sec(0.75), 660, 420, 180, 3, 8, 4)
    f = sec(8)
    st.passage(f, "slow arcs falling from above")
    for i in range(5):
        st.star(f + i * sec(0.75), 660, 60, 180, 3, 8, 6)
    f = sec(15)
    st.passage(f, "a lazy swinging stream")
    st.stream(f, 6, sec(0.75), 660, 240, 180, 2, 8, 1)
    f = sec(23)
    st.passage(f, "a few aimed singles")
    for i, y in enumerate((120, 360, 240)):
        st.star(f + i * sec(1.5), 660, y, 180, 3, 5)
    f = sec(30)
    st.passage(f, "arcs from both sides of the field, two that fire")
    for i in range(4):
        st.star(f + i * sec(1), 660, 420, 180, 3, 8, 3)
        st.star(f + sec(0.5) + i * sec(1), 660, 60, 180, 3, 8, 5)
    st.star(f + sec(5), 660, 180, 180, 3, 2)
    st.star(f + sec(6), 660, 300, 180, 3, 2)
    st.passage(sec(44), "the last quiet star")
    st.star(sec(46), 660, 240, 180, 3, 8)
    return st


# ---------------------------------------------------------------------------
# 'b' -- chained stars that spread like embers.
def stage_b():
    st = Stage("b", "EMBER FIELD", """
        Embers: stars that each send out a new star in a random direction a
        couple of seconds after they appear, so a missed one keeps the field
        smouldering. Flares burst over the field from above and below, and
        columns fire spread pairs between them.""")
    f = sec(2)
    st.passage(f, "the first embers")
    st.star(f, 660, 160, 180, 2, 12)
    st.star(f + sec(2), 660, 320, 180, 2, 12)
    f = sec(9)
    st.passage(f, "spread pairs from a column")
    st.column(f, 660, (100, 170, 240, 310, 380), 180, 3, 3, stagger=sec(0.5))
    f = sec(16)
    st.passage(f, "flares: fans bursting from above and below")
    st.star(f, 480, -20, 90, 4, 4)
    st.star(f + sec(2), 400, 500, 270, 4, 4)
    st.star(f + sec(4), 540, -20, 90, 4, 4)
    f = sec(24)
    st.passage(f, "embers from above and below")
    st.row(f, (500, 380), -20, 90, 2, 12, stagger=sec(1.5))
    st.row(f + sec(3), (440, 320), 500, 270, 2, 12, stagger=sec(1.5))
    f = sec(32)
    st.passage(f, "streams straight ahead with aimed shots from above")
    st.stream(f, 5, sec(0.75), 660, 130, 180, 4, 2, 0)
    st.stream(f + sec(2), 5, sec(0.75), 660, 350, 180, 4, 2, 0)
    st.row(f + sec(3), (300, 420, 540), -20, 90, 3, 5, stagger=sec(1))
    st.snipe(f + sec(5), BOTTOM[:3], 9)
    f = sec(42)
    st.passage(f, "a calm patch, embers falling into the middle")
    st.star(f, 660, 240, 180, 2, 12)
    st.star(f + sec(1), 320, -20, 90, 2, 12)
    st.star(f + sec(2), 260, 500, 270, 2, 12)
    st.stream(f + sec(3), 4, sec(1), 660, 240, 180, 3, 8, 2)
    f = sec(50)
    st.passage(f, "a fan among embers, flares behind it")
    st.star(f, 660, 240, 180, 3, 4)
    st.star(f + sec(1), 660, 120, 180, 2, 12)
    st.star(f + sec(1), 660, 360, 180, 2, 12)
    st.star(f + sec(3), 360, -20, 90, 4, 4)
    st.star(f + sec(4), 300, 500, 270, 4, 4)
    f = sec(59)
    st.passage(f, "swinging columns of pairs under flares")
    st.column(f, 660, (90, 190, 290, 390), 180, 4, 0, 1, stagger=sec(0.25))
    st.star(f + sec(2), 420, -20, 90, 4, 4)
    st.star(f + sec(5), 340, 500, 270, 4, 4)
    st.column(f + sec(4), 660, (140, 240, 340), 180, 4, 1, 2, stagger=sec(0.25))
    f = sec(68)
    st.passage(f, "climax: embers, flares and spread pairs")
    for i, y in enumerate((100, 380, 180, 300)):
        st.star(f + i * sec(1), 660, y, 180, 2, 12)
    st.stream(f + sec(4), 5, sec(0.75), 660, 240, 180, 4, 3)
    st.star(f + sec(5), 460, -20, 90, 4, 4)
    st.star(f + sec(7), 380, 500, 270, 4, 4)
    st.snipe(f + sec(8), TOP[:2] + BOTTOM[:2], 10)
    st.star(f + sec(13), 660, 240, 180, 3, 8)
    st.passage(sec(20), "from here on, a beat of aimed shots from the edges")
    st.sniper_beat(sec(20), sec(72), sec(9), 10)
    return st


# ---------------------------------------------------------------------------
# 'c' -- long snakes of stars.
def stage_c():
    st = Stage("c", "JADE STREAM", """
        Long snakes of stars that wind through the field; some come from
        behind, some pour down from above across the ship's path, and each
        snake fires one kind of volley. Streams cross in the second half.""")
    f = sec(2)
    st.passage(f, "a long winding snake, quiet")
    st.stream(f, 10, sec(0.25), 660, 200, 180, 5, 8, 1)
    f = sec(8)
    st.passage(f, "a snake firing straight from every other star")
    st.stream(f, 8, sec(0.375), 660, 310, 180, 4, 2, 2, every=2)
    f = sec(15)
    st.passage(f, "a quiet snake from behind, high")
    st.stream(f, 8, sec(0.375), -20, 100, 0, 4, 8, 1)
    f = sec(22)
    st.passage(f, "two snakes of pairs, one from behind")
    st.stream(f, 7, sec(0.5), 660, 110, 180, 4, 0, 2, every=2)
    st.stream(f + sec(3), 7, sec(0.5), -20, 370, 0, 4, 1, 1, every=2)
    f = sec(32)
    st.passage(f, "a waterfall: a snake pouring down across the field")
    st.stream(f, 8, sec(0.375), 420, -20, 90, 4, 2, every=2)
    st.stream(f + sec(2), 8, sec(0.375), 300, 500, 270, 4, 2, every=2)
    f = sec(41)
    st.passage(f, "a calm snake")
    st.stream(f, 8, sec(0.5), 660, 240, 180, 3, 8, 1)
    f = sec(49)
    st.passage(f, "crossing snakes: one from behind")
    st.stream(f, 8, sec(0.375), 660, 150, 180, 4, 2, 1, every=2)
    st.stream(f + sec(1), 8, sec(0.375), -20, 350, 0, 4, 8, 2)
    f = sec(58)
    st.passage(f, "a snake with fans at its head and tail")
    st.star(f, 660, 240, 180, 4, 4)
    st.stream(f + sec(0.5), 6, sec(0.375), 660, 240, 180, 4, 3, 1)
    st.star(f + sec(3), 660, 240, 180, 4, 4)
    f = sec(66)
    st.passage(f, "climax: snakes from both ends and a waterfall")
    st.stream(f, 8, sec(0.375), 660, 100, 180, 5, 0, 2, every=2)
    st.stream(f + sec(1), 8, sec(0.375), -20, 380, 0, 5, 1, 1, every=2)
    st.stream(f + sec(3), 8, sec(0.375), 480, -20, 90, 5, 2, every=2)
    st.snipe(f + sec(6), TOP[:3], 10)
    st.star(f + sec(11), 660, 240, 180, 3, 8)
    st.passage(sec(20), "from here on, a beat of aimed shots from the edges")
    st.sniper_beat(sec(20), sec(72), sec(9), 10)
    return st


# ---------------------------------------------------------------------------
# 'd' -- arcs out of the deep.
def stage_d():
    st = Stage("d", "VIOLET DEEP", """
        Stars leap from the bottom and dive from the top in high arcs and fall
        back out of sight; some open full fans at the top of their leap. The
        field is never still, but the waves come in sets with pauses.""")
    f = sec(2)
    st.passage(f, "leaps from below, quiet")
    for i in range(5):
        st.star(f + i * sec(0.5), 640 - i * 60, 500, 180, 2, 8, 3)
    f = sec(8)
    st.passage(f, "dives from above with spread pairs")
    for i in range(5):
        st.star(f + i * sec(0.5), 640 - i * 60, -20, 180, 2, 3, 5)
    f = sec(15)
    st.passage(f, "fans at the top of a leap")
    st.star(f, 560, 500, 180, 1, 6, 3)
    st.star(f + sec(3), 560, -20, 180, 1, 6, 5)
    st.star(f + sec(5), 460, 500, 180, 1, 4, 3)
    f = sec(24)
    st.passage(f, "low arcs from the right")
    for i in range(6):
        st.star(f + i * sec(0.5), 660, 420, 180, 4, 2, 4)
        st.star(f + sec(0.25) + i * sec(0.5), 660, 60, 180, 4, 2, 6)
    f = sec(33)
    st.passage(f, "a pause with quiet leaps")
    for i in range(4):
        st.star(f + i * sec(1), 600 - i * 80, 500, 180, 1, 8, 3)
    f = sec(40)
    st.passage(f, "high leaps that fire pairs and aimed shots")
    for i in range(6):
        st.star(f + i * sec(0.75), 620 - i * 40, 500, 180, 2, 1 if i % 2 else 5, 3)
        st.star(f + sec(0.375) + i * sec(0.75), 620 - i * 40, -20, 180, 2, 0 if i % 2 else 5, 5)
    f = sec(50)
    st.passage(f, "fans in the middle")
    st.star(f, 600, 500, 180, 2, 6, 4)
    st.star(f + sec(2), 600, -20, 180, 2, 6, 6)
    st.star(f + sec(4), 500, 500, 180, 2, 4, 3)
    st.snipe(f + sec(5), BEHIND[:2] + TOP[:2], 10)
    f = sec(59)
    st.passage(f, "climax: a fountain from both edges")
    for i in range(10):
        st.star(f + i * sec(0.5), 660 - (i % 5) * 50, 500, 180, 2, (3, 8, 5)[i % 3], 3)
        st.star(f + sec(0.25) + i * sec(0.5), 660 - (i % 5) * 50, -20, 180, 2, (8, 3, 5)[i % 3], 5)
    st.snipe(f + sec(6), BOTTOM[:3], 10)
    st.star(f + sec(11), 660, 240, 180, 3, 8)
    st.passage(sec(20), "from here on, a beat of aimed shots from the edges")
    st.sniper_beat(sec(20), sec(72), sec(9), 10)
    return st


# ---------------------------------------------------------------------------
# 'e' -- low dunes and fast fans.
def stage_e():
    st = Stage("e", "GOLD DUNES", """
        Long swinging ridges of stars along the top and bottom of the field
        like dunes, with the fast fans of the dune keepers sweeping across the
        middle and a sandstorm spray now and then.""")
    f = sec(2)
    st.passage(f, "a low ridge")
    st.stream(f, 8, sec(0.375), 660, 390, 180, 4, 8, 1)
    f = sec(7)
    st.passage(f, "a high ridge firing down")
    st.stream(f, 8, sec(0.375), 660, 90, 180, 4, 0, 2)
    f = sec(13)
    st.passage(f, "a dune keeper: fast fans")
    st.star(f, 660, 240, 180, 2, 11)
    st.star(f + sec(4), 660, 120, 180, 3, 5)
    st.star(f + sec(5), 660, 360, 180, 3, 5)
    st.snipe(f + sec(6), TOP[:3], 9)
    f = sec(22)
    st.passage(f, "ridges at both edges, pairs")
    st.stream(f, 7, sec(0.5), 660, 90, 180, 4, 0, 2)
    st.stream(f, 7, sec(0.5), 660, 390, 180, 4, 1, 1)
    f = sec(31)
    st.passage(f, "a sandstorm spray, then calm")
    st.star(f, 660, 240, 180, 3, 7)
    st.stream(f + sec(4), 4, sec(1), 660, 240, 180, 3, 8, 2)
    f = sec(40)
    st.passage(f, "two keepers, and a ridge from behind")
    st.star(f, 660, 150, 180, 2, 11)
    st.stream(f + sec(2), 5, sec(0.5), -20, 400, 0, 4, 1, 1, every=2)
    st.star(f + sec(4), 660, 330, 180, 2, 11)
    f = sec(50)
    st.passage(f, "ridges firing straight through the middle")
    st.stream(f, 8, sec(0.375), 660, 180, 180, 5, 2, 1)
    st.stream(f + sec(2), 8, sec(0.375), 660, 300, 180, 5, 2, 2)
    st.row(f + sec(4), (520, 440), -20, 90, 3, 5, stagger=sec(1))
    st.snipe(f + sec(6), BEHIND[:2] + BOTTOM[:2], 10)
    f = sec(60)
    st.passage(f, "climax: keepers, spray and ridges")
    st.star(f, 660, 240, 180, 2, 11)
    st.stream(f + sec(1), 6, sec(0.5), 660, 90, 180, 4, 0, 2)
    st.stream(f + sec(1), 6, sec(0.5), 660, 390, 180, 4, 1, 1)
    st.star(f + sec(5), 660, 120, 180, 3, 7)
    st.star(f + sec(7), 660, 360, 180, 2, 11)
    st.star(f + sec(14), 660, 240, 180, 3, 8)
    st.passage(sec(20), "from here on, a beat of aimed shots from the edges")
    st.sniper_beat(sec(20), sec(72), sec(9), 10)
    return st


# ---------------------------------------------------------------------------
# 'f' -- curtains of straight shots.
def stage_f():
    st = Stage("f", "ICE VEIL", """
        Veils: slow columns of stars that fire straight ahead, hanging
        curtains of parallel shots with gaps to slip through or cut with the
        beam; icicles that fall from above firing across the field; crystal
        bursts of half-circle fans.""")
    f = sec(2)
    st.passage(f, "a thin veil with a wide gap")
    st.column(f, 660, (90, 150, 330, 390), 180, 2, 2)
    f = sec(9)
    st.passage(f, "a veil with the gap in the middle")
    st.column(f, 660, (80, 130, 180, 300, 350, 400), 180, 2, 2)
    f = sec(17)
    st.passage(f, "crystal bursts")
    st.star(f, 660, 160, 180, 3, 4)
    st.star(f + sec(2), 660, 320, 180, 3, 4)
    st.star(f + sec(4), 420, -20, 90, 4, 4)
    f = sec(24)
    st.passage(f, "icicles: stars falling and rising across the field, firing")
    st.row(f, (560, 480, 400, 320), -20, 90, 3, 2, stagger=sec(0.5))
    st.row(f + sec(3), (520, 440, 360, 280), 500, 270, 3, 2, stagger=sec(0.5))
    st.snipe(f + sec(5), TOP[:3], 9)
    f = sec(32)
    st.passage(f, "a drifting veil: the gap moves")
    st.column(f, 660, (70, 120, 170, 220, 380, 430), 180, 2, 2, 1)
    f = sec(40)
    st.passage(f, "a calm patch of quiet columns")
    st.column(f, 660, (140, 240, 340), 180, 3, 8, stagger=sec(0.5))
    st.column(f + sec(3), 660, (190, 290), 180, 3, 8)
    f = sec(46)
    st.passage(f, "two veils one behind the other, aimed icicles")
    st.column(f, 660, (80, 140, 200, 260, 380), 180, 2, 2)
    st.column(f + sec(3), 660, (100, 220, 280, 340, 400), 180, 2, 2)
    st.row(f + sec(2), (460, 340), -20, 90, 3, 5, stagger=sec(1.5))
    f = sec(56)
    st.passage(f, "bursts behind a veil")
    st.column(f, 660, (90, 160, 320, 390), 180, 2, 2)
    st.star(f + sec(1), 660, 240, 180, 3, 4)
    st.star(f + sec(3), 380, 500, 270, 4, 4)
    st.star(f + sec(4), 660, 240, 180, 3, 4)
    f = sec(64)
    st.passage(f, "climax: a full veil with one gap, icicles and pairs")
    st.column(f, 660, (70, 115, 160, 205, 250, 385, 430), 180, 2, 2)
    st.row(f + sec(2), (580, 500, 420), -20, 90, 3, 2, stagger=sec(0.5))
    st.stream(f + sec(3), 4, sec(1), 660, 320, 180, 3, 3, 1)
    st.snipe(f + sec(5), BOTTOM[:2] + BEHIND[:2], 10)
    st.star(f + sec(13), 660, 240, 180, 3, 8)
    st.passage(sec(20), "from here on, a beat of aimed shots from the edges")
    st.sniper_beat(sec(20), sec(72), sec(9), 10)
    return st


# ---------------------------------------------------------------------------
# 'g' -- sprays and aimed shots from every side.
def stage_g():
    st = Stage("g", "RUST STORM", """
        A storm: stars blown in at random heights, sprays of fifty shots,
        aimed shots from all sides and stars crossing from above and below.
        Short gusts with short lulls.""")
    f = sec(2)
    st.passage(f, "a gust at random heights")
    for i in range(6):
        st.star(f + i * sec(0.5), 660, -1, 180, 4, 2 if i % 2 else 8)
    f = sec(8)
    st.passage(f, "the first spray")
    st.star(f, 660, 240, 180, 3, 7)
    f = sec(13)
    st.passage(f, "aimed shots from above and below")
    for i in range(5):
        st.star(f + i * sec(1), 600 - i * 80, -20, 90, 3, 5)
        st.star(f + sec(0.5) + i * sec(1), 560 - i * 80, 500, 270, 3, 5)
    st.snipe(f + sec(5), BEHIND[:3], 10)
    f = sec(21)
    st.passage(f, "a lull")
    st.stream(f, 3, sec(1), 660, 240, 180, 3, 8, 1)
    f = sec(26)
    st.passage(f, "diagonal gusts")
    for i in range(8):
        st.star(f + i * sec(0.5), 660, -20, 135, 4, 3 if i % 2 else 5)
        st.star(f + sec(0.25) + i * sec(0.5), 660, 500, 225, 4, 3 if i % 2 == 0 else 5)
    f = sec(36)
    st.passage(f, "two sprays, one from above")
    st.star(f, 660, 140, 180, 3, 7)
    st.star(f + sec(3), 420, -20, 90, 3, 7)
    f = sec(44)
    st.passage(f, "gusts at random heights, firing")
    for i in range(10):
        st.star(f + i * sec(0.5), 660, -1, 180, 4, (2, 5, 3, 8)[i % 4])
    f = sec(54)
    st.passage(f, "a lull, then aimed shots from behind")
    st.stream(f, 3, sec(1), 660, 240, 180, 3, 8, 2)
    st.row(f + sec(4), (-20, -20, -20), 140, 0, 3, 5, stagger=sec(1))
    st.row(f + sec(4.5), (-20, -20, -20), 340, 0, 3, 5, stagger=sec(1))
    f = sec(63)
    st.passage(f, "climax: sprays in a gust")
    st.star(f, 660, 240, 180, 3, 7)
    for i in range(8):
        st.star(f + sec(2) + i * sec(0.5), 660, -1, 180, 4, 2 if i % 2 else 5)
    st.star(f + sec(5), 480, 500, 270, 3, 7)
    st.snipe(f + sec(7), TOP[:2] + BOTTOM[:2], 11)
    st.star(f + sec(13), 660, 240, 180, 3, 8)
    st.passage(sec(20), "from here on, a beat of aimed shots from the edges")
    st.sniper_beat(sec(20), sec(72), sec(9), 10)
    return st


# ---------------------------------------------------------------------------
# 'h' -- towers with turning streams.
def stage_h():
    st = Stage("h", "NIGHT CITY", """
        Towers of the night city drift by, each a turret turning a stream of
        shots like a searchlight; rows of lit windows fire straight ahead and
        traffic crosses from above and below. The turrets are worth a long
        sweep of the beam.""")
    f = sec(2)
    st.passage(f, "one searchlight")
    st.star(f, 660, 240, 180, 3, 9)
    f = sec(10)
    st.passage(f, "windows: rows firing straight")
    st.column(f, 660, (110, 170, 310, 370), 180, 3, 2, stagger=sec(0.5))
    f = sec(16)
    st.passage(f, "two searchlights turning opposite ways, one from behind")
    st.star(f, 660, 140, 180, 3, 10)
    st.star(f + sec(2), -20, 340, 0, 3, 9)
    f = sec(26)
    st.passage(f, "traffic from above and below, aimed")
    st.row(f, (560, 460, 360), -20, 90, 4, 5, stagger=sec(0.75))
    st.row(f + sec(0.375), (510, 410, 310), 500, 270, 4, 5, stagger=sec(0.75))
    st.snipe(f + sec(3), TOP[:2] + BOTTOM[:2], 9)
    f = sec(33)
    st.passage(f, "quiet towers, and a searchlight rising from below")
    st.column(f, 660, (100, 160, 220), 180, 2, 8)
    st.column(f + sec(3), 660, (260, 320, 380), 180, 2, 8)
    st.star(f + sec(2), 360, 500, 270, 2, 9)
    f = sec(41)
    st.passage(f, "a searchlight from above, windows below")
    st.star(f, 440, -20, 90, 2, 10)
    st.stream(f + sec(2), 4, sec(1), 660, 380, 180, 3, 1)
    f = sec(50)
    st.passage(f, "windows with pairs, traffic, a searchlight sinking from above")
    st.column(f, 660, (90, 150, 210, 270, 330, 390), 180, 3, 3, stagger=sec(0.25))
    st.star(f + sec(1), 300, -20, 90, 2, 10)
    st.row(f + sec(3), (520, 400), 500, 270, 4, 5, stagger=sec(1))
    f = sec(57)
    st.passage(f, "climax: three searchlights from both ends")
    st.star(f, 660, 120, 180, 3, 9)
    st.star(f + sec(2), -20, 360, 0, 3, 10)
    st.star(f + sec(6), 660, 240, 180, 3, 9)
    st.row(f + sec(8), (560, 480), -20, 90, 4, 5, stagger=sec(1))
    st.snipe(f + sec(10), BEHIND[:3], 10)
    st.star(f + sec(16), 660, 240, 180, 3, 8)
    st.passage(sec(20), "from here on, a beat of aimed shots from the edges")
    st.sniper_beat(sec(20), sec(72), sec(9), 10)
    return st


# ---------------------------------------------------------------------------
# 'i' -- shots without stars.
def stage_i():
    st = Stage("i", "STARLESS SEA", """
        Played after jumping through every lettered stage: a sea of shots
        with hardly a star. Walls roll in from ahead and from behind with
        narrow gaps, rain slants in from above and below, aimed shots come
        from every edge at once, and a few turrets keep the water stirring.
        It is the hardest stage before the warden.""")

    def wall(frame, x, gap_at, speed=6, kind="T", angle=180, step=40, gap=2):
        for i, y in enumerate(range(60, 430, step)):
            if not gap_at <= i < gap_at + gap:
                st.shot(frame, kind, x, y, angle, speed)

    def rain(frame, count, xs, y, angle, speed, every=sec(0.25), kind="C"):
        for i in range(count):
            st.shot(frame + i * every, kind, xs[i % len(xs)], y, angle, speed)

    f = sec(2)
    st.passage(f, "a wall ahead, then walls from behind")
    wall(f, 650, 4)
    wall(f + sec(2), -10, 1, kind="C", speed=7, angle=0)
    wall(f + sec(4), -10, 6, kind="C", speed=7, angle=0)
    f = sec(9)
    st.passage(f, "slanting rain from above")
    rain(f, 24, (620, 540, 460, 380, 300, 580, 500, 420, 340), -10, 120, 9, every=sec(0.1875))
    f = sec(15)
    st.passage(f, "a turret in the swell")
    st.star(f, 660, 240, 180, 2, 10)
    for i in range(6):
        st.shot(f + sec(1) + i * sec(1), "R", -10 if i % 2 else 660, (100, 380, 240)[i % 3], 0 if i % 2 else 180, 6)
    f = sec(23)
    st.passage(f, "walls closing in from both sides")
    for i, gap_at in enumerate((3, 5, 7, 1, 4, 6)):
        if i % 2 == 0:
            wall(f + i * sec(1), 650, gap_at)
        else:
            wall(f + i * sec(1), -10, gap_at, kind="C", speed=8, angle=0, gap=1)
    f = sec(31)
    st.passage(f, "rain from above and below, aimed shots from every edge")
    rain(f, 20, (600, 520, 440, 360, 280, 200), -10, 110, 9, every=sec(0.1875))
    rain(f + sec(0.125), 20, (580, 500, 420, 340, 260, 180), 490, 250, 9, every=sec(0.1875))
    st.snipe(f + sec(2), TOP + BOTTOM, 11, gap=sec(0.125))
    st.snipe(f + sec(4), BEHIND, 11, gap=sec(0.125))
    f = sec(39)
    st.passage(f, "turrets rising and sinking, swells")
    st.star(f, 500, 500, 270, 1, 9)
    st.star(f + sec(1), 380, -20, 90, 1, 10)
    for i in range(8):
        st.shot(f + sec(2) + i * sec(0.75), "R", -10, (90, 390, 240)[i % 3], 0, 7)
    st.snipe(f + sec(5), BEHIND[:2] + TOP[:2], 11, gap=sec(0.25))
    f = sec(50)
    st.passage(f, "a fast wall series from both sides, rain between")
    for i, gap_at in enumerate((2, 5, 1, 7, 4, 3)):
        if i % 2:
            wall(f + i * sec(1), -10, gap_at, kind="C", speed=8, angle=0, gap=1)
        else:
            wall(f + i * sec(1), 650, gap_at, speed=8)
    rain(f + sec(1), 12, (560, 460, 360, 260), -10, 100, 9, every=sec(0.5))
    f = sec(58)
    st.passage(f, "walls from behind with narrow gaps, a turret ahead")
    st.star(f, 660, 240, 180, 2, 9)
    for i, gap_at in enumerate((6, 2, 4, 7, 1)):
        wall(f + i * sec(1), -10, gap_at, kind="C", speed=8, angle=0, gap=1)
    st.snipe(f + sec(2), TOP[:3] + BOTTOM[:3], 11, gap=sec(0.25))
    f = sec(65)
    st.passage(f, "climax: fans over walls, rain from both sides, aimed shots")
    st.star(f, 660, 240, 180, 2, 6)
    wall(f + sec(2), 650, 5)
    rain(f + sec(2), 16, (600, 480, 360, 240), -10, 115, 10, every=sec(0.1875))
    rain(f + sec(3), 16, (560, 440, 320, 200), 490, 245, 10, every=sec(0.1875))
    wall(f + sec(4), 650, 2)
    st.snipe(f + sec(5), BEHIND + TOP, 11, gap=sec(0.125))
    st.star(f + sec(12), 660, 240, 180, 3, 8)
    return st


# ---------------------------------------------------------------------------
# 'l' -- the boss.
BOSS_LIFE = 1491  # stage frames from the boss's arrival to the end of its life


def stage_l():
    st = Stage("l", "THE WARDEN", """
        The last stage: a short run of the warden's guards, then the warden
        itself. While it fights, guards keep coming: streams from behind,
        flares bursting from above and below, aimed shots from the edges. The
        script's last event comes after the warden's whole life, because the
        stage clears the game when its script runs out.""")
    f = sec(2)
    st.passage(f, "guards: fans and spread pairs")
    st.star(f, 660, 140, 180, 3, 6)
    st.star(f + sec(1), 660, 340, 180, 3, 6)
    st.column(f + sec(5), 660, (100, 200, 280, 380), 180, 3, 3, stagger=sec(0.25))
    f = sec(12)
    st.passage(f, "turrets")
    st.star(f, 660, 180, 180, 2, 9)
    st.star(f + sec(1), 660, 300, 180, 2, 10)
    boss = sec(22)
    st.passage(boss, "the warden")
    st.event("l", boss)
    for i, at in enumerate(range(8, 44, 6)):
        f = boss + sec(at)
        if i % 2 == 0:
            st.passage(f, "quiet guards from behind")
            st.stream(f, 3, sec(0.5), -20, (100, 380, 240)[i // 2 % 3], 0, 3, 8, 1 + i % 2)
        else:
            st.passage(f, "flares over the fight")
            st.star(f, (420, 340, 260)[i // 2 % 3], -20, 90, 4, 4)
            st.star(f + sec(1.5), (300, 380, 460)[i // 2 % 3], 500, 270, 4, 4)
    end = boss + BOSS_LIFE + sec(3)
    st.passage(end, "the end of the script, after the warden's life")
    st.event("t", end, BANNERS.index("l"))
    return st


def build():
    return [stage_s(), stage_a(), stage_n(), stage_b(), stage_c(), stage_d(), stage_e(), stage_f(), stage_g(),
            stage_h(), stage_i(), stage_l()]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else HERE
    for st in build():
        st.write(os.path.join(out, f"stage{st.letter}.txt"))


if __name__ == "__main__":
    main()
