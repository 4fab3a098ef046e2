# golden_frames.py -- the golden replays' frames files (NAME.frames.xz) and the
# comparison of a played trace with them and with NAME.result.
# Usage: golden_frames.py write|check NAME TRACE CLOSING_LINE_FILE GOLDEN_DIR
#   write: rewrites NAME.frames.xz and NAME.result; check: prints "same" or
#   where the played game first leaves the recorded one.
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
