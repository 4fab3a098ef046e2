#!/usr/bin/env bash
# web_build.sh -- the browser build plays the same game as the desktop and shows it.
#   1. The node program (build-web/zorvatto-node.js) plays the five golden
#      replays exactly as the desktop build does: the same trace, frame for
#      frame, and the same closing lines (tests/golden_replays.sh).
#   2. Debian's chromium opens the page from a local web server, the cover is
#      clicked and, a few seconds later, the canvas shows the title picture:
#      its pixels match the desktop's headless capture of the same frames.
#   3. The page reports no script errors, and its figures are printed: the
#      download's size (gzip), load to first frame, frame pacing.
# Usage: web_build.sh DESKTOP_BUILD WEB_BUILD
set -uo pipefail
DESKTOP=$(cd "$1" && pwd)
WEB=$(cd "$2" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
SERVER=""
trap '[ -n "$SERVER" ] && kill "$SERVER" 2>/dev/null; rm -rf "$WORK"' EXIT
source "$HERE/../support/test_lib.sh"
# Flags meant for emcc's configure steps would break the browser driver.
unset NODE_OPTIONS

# 1. The same games under node.
cat >"$WORK/zorvatto-node" <<EOF
#!/bin/sh
exec node "$WEB/zorvatto-node.js" "\$@"
EOF
chmod +x "$WORK/zorvatto-node"
if ZORVATTO_GAME="$WORK/zorvatto-node" bash "$HERE/../golden_replays.sh" "$DESKTOP" >"$WORK/golden" 2>&1; then
  pass "the node build replays every golden game as recorded"
  grep '^ok' "$WORK/golden" | sed 's/^/  /'
else
  fail "the node build leaves a golden game:"
  cat "$WORK/golden"
fi

# 2. The page in chromium.
if [ ! -d "$HERE/node_modules/playwright-core" ]; then
  (cd "$HERE" && npm ci --no-audit --no-fund >/dev/null 2>&1) || { fail "npm ci (playwright-core) failed"; finish; exit; }
fi
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$WEB" >"$WORK/server.log" 2>&1 &
SERVER=$!
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$port/zorvatto.html" && break; sleep 0.1; done
mkdir -p "$WORK/page"
if ! node "$HERE/look_at_page.js" "http://127.0.0.1:$port/zorvatto.html" "$WORK/page" 7 "${WEB_PACING_SECONDS:-0}" \
  >"$WORK/look.log" 2>&1; then
  fail "the page could not be looked at: $(tail -c 400 "$WORK/look.log")"
  finish
  exit
fi
[ -n "${WEB_KEEP:-}" ] && mkdir -p "$WEB_KEEP" && cp "$WORK/page"/* "$WEB_KEEP/"

read -r shown width height <"$WORK/page/canvas.frame"
check "the canvas is 640 x 480 (got ${width}x$height)" test "$width" = 640 -a "$height" = 480
# The desktop's frames around the one the page showed.
first=$((shown > 12 ? shown - 12 : 1))
make_root "$DESKTOP" "$WORK/root"
"$DESKTOP/zorvatto" --headless --root "$WORK/root" --frames $((shown + 13)) --capture "$first-$((shown + 12))" \
  --capture-dir "$WORK/desktop" >/dev/null 2>&1
best=$(python3 - "$WORK/page/canvas.rgba" "$WORK/desktop" <<'PY'
import subprocess, sys, glob
page = open(sys.argv[1], "rb").read()
page = bytes(b for i, b in enumerate(page) if i % 4 != 3)  # RGBA to RGB
best = (1e9, "")
for capture in sorted(glob.glob(sys.argv[2] + "/*.png")):
    rgb = subprocess.run(["convert", capture, "-depth", "8", "rgb:-"], capture_output=True).stdout
    if len(rgb) != len(page):
        continue
    diff = sum(abs(a - b) for a, b in zip(rgb[::7], page[::7])) / len(rgb[::7])
    best = min(best, (diff, capture.rsplit("/", 1)[1]))
bright = sum(page[::7]) / len(page[::7])
print(f"{best[0]:.2f} {best[1]} {bright:.1f}")
PY
)
read -r difference frame brightness <<<"$best"
echo "  the page showed frame $shown; closest desktop capture $frame, mean difference $difference of 255"
check "the page shows what the desktop shows (difference $difference of 255)" \
  awk -v d="$difference" 'BEGIN { exit !(d < 2) }'
check "the picture is not blank (mean $brightness of 255)" awk -v b="$brightness" 'BEGIN { exit !(b > 20) }'

# 3. Errors and figures.
problems=$(python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))["problems"]))' "$WORK/page/stats.json")
check "no script errors on the page ($problems)" test "$problems" = 0
[ "$problems" = 0 ] || cat "$WORK/page/stats.json"
size=$(cat "$WEB"/zorvatto.html "$WEB"/page.js "$WEB"/zorvatto.js "$WEB"/zorvatto.wasm "$WEB"/zorvatto.data | gzip -9 | wc -c)
echo "  download: $(awk -v s="$size" 'BEGIN { printf "%.1f MB", s / 1e6 }') gzip-compressed (page, script, wasm, resources)"
python3 - "$WORK/page/stats.json" <<'PY'
import json, sys
s = json.load(open(sys.argv[1]))
first, click = s["firstFrameMs"], s["startClickMs"]
print(f"  first frame {first:.0f} ms after the page began loading ({first - click:.0f} ms after the click)")
print(f"  frames within 31-33 ms: {100 * s['shareWithin31to33']:.1f}% of {s['intervals']}")
PY
finish
