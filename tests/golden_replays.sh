#!/usr/bin/env bash
# golden_replays.sh -- recorded games played back with the real stages must
# replay exactly as they did when they were recorded, frame for frame.
#
# Each tests/golden/NAME.am is a replay file; beside it NAME.result holds the
# replay's closing line ("replay: frames=... end=...") and its last trace
# line, and NAME.frames.xz every frame of its trace (without the "frame"
# field, which counts pause frames while recording but not in playback),
# column by column, run-length coded and xz-compressed. Every replay is
# played headless without drawing (which leaves the trace unchanged); the
# first frame whose trace differs is named with the fields that differ.
#
# The games (frame numbers are game frames, as the replay counts them):
#   boss-destroyed     23301 frames. Seven jumps, each with its modifier: 2583
#                      heal, 5866 rapid, 6615 heal, 8850 speed, 10227 rapid,
#                      10632 mirror, 12644 all four at once; under the last,
#                      shots come as heal items and two picked up bring the
#                      lives from 3 back to 5 (12658, 12667). The warden is
#                      destroyed at 23201. end=cleared, score 5050160.
#   boss-left          23862 frames. Seven jumps with their modifiers (2583 ...
#                      13815, all four), then one with the stage order used up,
#                      to 'i' at 17247. The pilot keeps its beam off the warden,
#                      which runs out its time and leaves at 23762. end=cleared.
#   game-over          13538 frames. Six jumps (2583 heal ... 12043 mirror, to
#                      'h'); the fifth hit, on the mirrored field, ends the
#                      game at 13505. end=over.
#   boss-fight-lost    20760 frames. Six jumps, one from an interlude (6410),
#                      and the jump to 'i' at 14585; the last life is lost in
#                      'l' while the warden fights, at 20727. end=over.
#   paused-game-over   2467 frames of scripted keys: Shot on and off, steering,
#                      opposite keys held together, the ship against the top
#                      and bottom edges; the pause menu, opened with Escape and
#                      closed with Second, holds the game for 7 frames after
#                      game frame 401 (the recording's trace counts them, the
#                      replay's does not); all lives lost by 2434. end=over.
# The replays are saved files of this build's default container constants
# (ZORVATTO_CONTAINER_CONSTANT, ZORVATTO_CHECK_CONSTANT): a build with other
# values refuses them.
# A change to the game's rules, its generators or the stage scripts changes
# these games. When that is intended, regenerate the expected files with
# --update, and check from the printed closing lines (and the traces) that
# each game still shows what the list above says. A new game joins by putting
# its replay (data/sd/r*.am of the game folder it was played in) here under a
# name of its own and running --update.
#
# ZORVATTO_GAME names another program to play them with (the browser build's
# node program, build-web/zorvatto-node), which must agree just the same; the
# resources still come from BUILD_DIR.
#
# Usage: golden_replays.sh BUILD_DIR            play and compare every replay
#        golden_replays.sh BUILD_DIR --update   rewrite NAME.result and NAME.frames.xz
#                                               (each replay is played twice and must
#                                               agree with itself first)
set -uo pipefail
BUILD=$(cd "$1" && pwd)
MODE=${2:-check}
HERE=$(cd "$(dirname "$0")" && pwd)
GOLDEN="$HERE/golden"
GAME=${ZORVATTO_GAME:-$BUILD/zorvatto}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
source "$HERE/support/test_lib.sh"
case "$MODE" in
  check | --update) ;;
  *) echo "usage: golden_replays.sh BUILD_DIR [--update]" >&2; exit 2 ;;
esac

# The frames file, and the comparison of a played trace with it.
GOLDEN_PY=$(cat <<'PY'
import json, lzma, re, sys

HEADER = "zorvatto golden frames 1"

def read_trace(path):
    """The trace's rows as (field, text) lists without "frame"; numbers keep their printed text."""
    rows = []
    for line in open(path):
        row = json.loads(line, parse_int=str, parse_float=str)
        row.pop("frame", None)
        rows.append(list(row.items()))
    return rows

def runs(tokens):
    out, i = [], 0
    while i < len(tokens):
        j = i
        while j < len(tokens) and tokens[j] == tokens[i]:
            j += 1
        out.append(tokens[i] if j - i == 1 else f"{tokens[i]}*{j - i}")
        i = j
    return out

def encode(rows):
    fields = [k for k, _ in rows[0]]
    lines = [HEADER, f"frames {len(rows)}"]
    for n, field in enumerate(fields):
        values = []
        for i, row in enumerate(rows):
            if [k for k, _ in row] != fields:
                sys.exit(f"frame {i + 1} has the fields {[k for k, _ in row]}, not {fields}")
            values.append(row[n][1])
        if all(re.fullmatch(r"-?\d+", v) and str(int(v)) == v for v in values):
            kind, last, tokens = "delta", 0, []
            for v in values:
                tokens.append(str(int(v) - last))
                last = int(v)
        else:
            if any(re.search(r"[\s*]", v) or v == "" for v in values):
                sys.exit(f"field {field} has a value the frames file cannot hold")
            kind, tokens = "text", values
        lines.append(f"{field} {kind} " + " ".join(runs(tokens)))
    return lzma.compress(("\n".join(lines) + "\n").encode(), preset=9 | lzma.PRESET_EXTREME)

def decode(data):
    lines = lzma.decompress(data).decode().splitlines()
    if lines[0] != HEADER or not lines[1].startswith("frames "):
        sys.exit("not a frames file")
    count = int(lines[1].split()[1])
    fields, columns = [], []
    for line in lines[2:]:
        field, kind, *tokens = line.split(" ")
        values, last = [], 0
        for token in tokens:
            value, _, repeat = token.rpartition("*") if "*" in token else (token, "", "1")
            for _ in range(int(repeat)):
                if kind == "delta":
                    last += int(value)
                    values.append(str(last))
                else:
                    values.append(value)
        if len(values) != count:
            sys.exit(f"field {field} holds {len(values)} frames, not {count}")
        fields.append(field)
        columns.append(values)
    return [list(zip(fields, row)) for row in zip(*columns)]

def show(row):
    return " ".join(f"{k}={v}" for k, v in row)

def compare(expected, got):
    """'same', or where the played trace first leaves the expected one."""
    for i, (e, g) in enumerate(zip(expected, got)):
        if e == g:
            continue
        ed, gd = dict(e), dict(g)
        if [k for k, _ in e] != [k for k, _ in g]:
            changes = f"the trace fields differ: expected {[k for k, _ in e]}, got {[k for k, _ in g]}"
        else:
            changes = "; ".join(f"{k}: expected {ed[k]} got {gd[k]}" for k in ed if ed[k] != gd[k])
        where = f"stage {ed.get('stage', '?')}, clock {ed.get('clock', '?')}"
        return (f"first difference at game frame {i + 1} ({where}): {changes}\n"
                f"  expected: {show(e)}\n  got:      {show(g)}")
    if len(expected) != len(got):
        return (f"the game lasts {len(got)} frames, expected {len(expected)}; every frame before agrees\n"
                f"  expected last: {show(expected[-1])}\n  got last:      {show(got[-1])}")
    return "same"

def main():
    mode, name, trace, out, golden = sys.argv[1:6]
    rows = read_trace(trace)
    closing = open(out).read().strip()
    if not rows:
        sys.exit("the replay left an empty trace")
    with open(trace) as lines:
        last = re.sub(r'"frame":\d+,', "", lines.read().splitlines()[-1])
    if mode == "write":
        open(f"{golden}/{name}.frames.xz", "wb").write(encode(rows))
        open(f"{golden}/{name}.result", "w").write(closing + "\n" + last + "\n")
        print(f"{name}: {closing}")
        return
    try:
        expected_closing, expected_last = open(f"{golden}/{name}.result").read().splitlines()[:2]
        expected = decode(open(f"{golden}/{name}.frames.xz", "rb").read())
    except OSError as error:
        print(f"no expected results ({error.strerror}: {error.filename}); write them with --update")
        return
    verdict = compare(expected, rows)
    if verdict == "same" and (closing, last) != (expected_closing, expected_last):
        verdict = (f"every frame agrees with {name}.frames.xz, but not the closing lines with {name}.result:\n"
                   f"  expected: {expected_closing}\n            {expected_last}\n  got:      {closing}\n            {last}")
    print(verdict)

main()
PY
)

ROOT="$WORK/root"
make_root "$BUILD" "$ROOT"
replays=("$GOLDEN"/*.am)
if [ ! -f "${replays[0]}" ]; then
  echo "FAIL: no replays in $GOLDEN"
  exit 1
fi

# play NAME RUN: plays the replay into $WORK/NAME.RUN.{jsonl,out,err}; its exit status.
play() {
  timeout 600 "$GAME" --headless --root "$ROOT" --replay "$GOLDEN/$1.am" --no-draw \
    --trace "$WORK/$1.$2.jsonl" >"$WORK/$1.$2.out" 2>"$WORK/$1.$2.err"
}

for replay in "${replays[@]}"; do
  name=$(basename "$replay" .am)
  start=$(date +%s.%N)
  play "$name" 1
  status=$?
  seconds=$(echo "$start $(date +%s.%N)" | awk '{ printf "%.1f", $2 - $1 }')
  if [ "$status" -ne 0 ] || [ -s "$WORK/$name.1.err" ]; then
    check "$name plays to its end (status $status, ${seconds}s): $(head -c 300 "$WORK/$name.1.err")" false
    continue
  fi
  if [ "$MODE" = --update ]; then
    play "$name" 2
    if ! cmp -s "$WORK/$name.1.jsonl" "$WORK/$name.2.jsonl"; then
      check "$name plays the same twice (not written)" false
      continue
    fi
    check "$name written" python3 -c "$GOLDEN_PY" write "$name" "$WORK/$name.1.jsonl" "$WORK/$name.1.out" "$GOLDEN"
    continue
  fi
  verdict=$(python3 -c "$GOLDEN_PY" check "$name" "$WORK/$name.1.jsonl" "$WORK/$name.1.out" "$GOLDEN" 2>&1)
  [ "$verdict" = same ] || echo "$name: $verdict"
  check "$name replays as recorded (${seconds}s, $(cat "$WORK/$name.1.out"))" test "$verdict" = same
done

finish
