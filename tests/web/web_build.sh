#!/usr/bin/env bash
# web_build.sh -- the browser build plays the same game as the desktop and shows it.
#   1. The node program (build-web/zorvatto-node.js) plays the five golden
#      replays exactly as the desktop build does: the same trace, frame for
#      frame, and the same closing lines (tests/golden_replays.sh).
#   2. Debian's chromium opens the page from a local web server, the cover is
#      clicked and, once 200 frames have been shown, the canvas shows the title picture:
#      its pixels match the desktop's headless capture of the same frames; Z
#      pressed on the page reaches the game.
#   3. A replay file watched on the page (held at four times the speed) ends
#      with the desktop's closing line. Saves outlive a reload; with the browser's storage refused the page
#      says so and the game plays on; no script errors. The browser may
#      install the page; with the server stopped, the page starts again from
#      its offline cache, gets all its resources and keeps a save; a later
#      build on the server is offered and, once taken, runs whole with only
#      its own cache left.
#      The page's figures are printed and held to their goals: the share of
#      frames presented 31-33 ms apart (95%) and the longest interval (50 ms)
#      once all the resources have come (those over the start are printed too),
#      the first frame after the click (1 s), the bytes before it (3 MB) and
#      the whole download (8 MB), as sent by a server that sends the build's
#      compressed copies (serve.py). The byte goals always hold; the timing
#      goals only fail the test on a quiet machine (less than a quarter of
#      the processors' time in use over 3 s, both before the page is opened
#      and after the browser has closed): otherwise they print "goal missed on
#      a loaded machine".
#   4. A leaderboard (zorvatto-board, when built) serves the page: its Watch
#      link plays a verified run's replay to the desktop's closing line.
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
python3 "$HERE/serve.py" "$WEB" "$port" "$WORK/sent.log" >"$WORK/server.log" 2>&1 &
SERVER=$!
python3 - "$port" <<'PY'
import sys, time, urllib.request
for _ in range(600):
    try:
        urllib.request.urlopen(f"http://127.0.0.1:{sys.argv[1]}/zorvatto.html", timeout=1)
        break
    except OSError:
        time.sleep(0.1)
PY
: >"$WORK/sent.log"
# The share of the processors' time in use over 3 s, from /proc/stat.
cpu_busy() {
  python3 - <<'PY'
import time
def sample():
    fields = [int(v) for v in open("/proc/stat").readline().split()[1:]]
    return sum(fields), fields[3] + fields[4]
total, idle = sample()
time.sleep(3)
total2, idle2 = sample()
print(f"{1 - (idle2 - idle) / max(1, total2 - total):.2f}")
PY
}
# A later build: the same files, a page that says it is the later one, its own version.
mkdir -p "$WORK/next"
cp "$WEB"/zorvatto.* "$WEB"/zorvatto-*.p* "$WEB"/page.js "$WEB"/resource_packs_index.js "$WORK/next/"
echo 'window.zorvattoNextBuild = true;' >>"$WORK/next/page.js"
rm -f "$WORK/next/page.js.gz" "$WORK/next/page.js.br"
python3 "$HERE/../../web/finish_page.py" "$WORK/next" "$HERE/../../web/service_worker.js" --no-compress
busy_before=$(cpu_busy)
mkdir -p "$WORK/page"
WATCHED="$HERE/../golden/paused-game-over.am"
if ! node "$HERE/look_at_page.js" "http://127.0.0.1:$port/zorvatto.html" "$WORK/page" 200 "${WEB_PACING_SECONDS:-0}" \
  "$WATCHED" "$SERVER" "$WORK/sent.log" "$WORK/next" >"$WORK/look.log" 2>&1; then
  fail "the page could not be looked at: $(tail -c 400 "$WORK/look.log")"
  finish
  exit
fi
busy_after=$(cpu_busy)
[ -n "${WEB_KEEP:-}" ] && mkdir -p "$WEB_KEEP" && cp "$WORK/page"/* "$WEB_KEEP/"

read -r shown width height <"$WORK/page/canvas.frame"
read -r pressed _ <"$WORK/page/pressed.frame"
check "the canvas is 640 x 480 (got ${width}x$height)" test "$width" = 640 -a "$height" = 480
# The desktop's frames around the ones the page showed, with no key pressed.
first=$((shown > 12 ? shown - 12 : 1))
make_root "$DESKTOP" "$WORK/root"
"$DESKTOP/zorvatto" --headless --root "$WORK/root" --frames $((pressed + 13)) \
  --capture "$first-$((shown + 12)),$((pressed - 12))-$((pressed + 12))" --capture-dir "$WORK/desktop" >/dev/null 2>&1
# closest PAGE_RGBA FIRST LAST: the mean difference (of 255) to the nearest desktop
# capture of frames FIRST to LAST, that frame, and the page picture's brightness.
closest() {
  python3 - "$1" "$WORK/desktop" "$2" "$3" <<'PY'
import subprocess, sys
page = open(sys.argv[1], "rb").read()
page = bytes(b for i, b in enumerate(page) if i % 4 != 3)  # RGBA to RGB
best = (1e9, "none")
for frame in range(int(sys.argv[3]), int(sys.argv[4]) + 1):
    capture = f"{sys.argv[2]}/frame-{frame:06d}.png"
    try:
        rgb = subprocess.run(["convert", capture, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    except subprocess.CalledProcessError:
        continue
    if len(rgb) != len(page):
        continue
    diff = sum(abs(a - b) for a, b in zip(rgb[::7], page[::7])) / len(rgb[::7])
    best = min(best, (diff, str(frame)))
print(f"{best[0]:.2f} {best[1]} {sum(page[::7]) / len(page[::7]):.1f}")
PY
}
read -r difference frame brightness <<<"$(closest "$WORK/page/canvas.rgba" "$first" $((shown + 12)))"
echo "  the page showed frame $shown; closest desktop capture $frame, mean difference $difference of 255"
check "the page shows the title as the desktop does (difference $difference of 255)" \
  awk -v d="$difference" 'BEGIN { exit !(d < 2) }'
check "the picture is not blank (mean $brightness of 255)" awk -v b="$brightness" 'BEGIN { exit !(b > 20) }'
read -r reacted _ _ <<<"$(closest "$WORK/page/pressed.rgba" $((pressed - 12)) $((pressed + 12)))"
check "Z pressed on the page reaches the game (the title changed: $reacted of 255 from the untouched desktop's)" \
  awk -v d="$reacted" 'BEGIN { exit !(d > 3) }'

# 3. Errors and figures.
problems=$(python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))["problems"]))' "$WORK/page/stats.json")
check "no script errors on the page ($problems)" test "$problems" = 0
[ "$problems" = 0 ] || cat "$WORK/page/stats.json"
field() { python3 -c 'import json, sys; print(json.load(open(sys.argv[1])).get(sys.argv[2]))' "$WORK/page/stats.json" "$1"; }
check "a saved file outlives a reload of the page" test "$(field keptAcrossReload)" = "kept across a reload"
notice=$(field blockedNotice)
echo "  with storage refused the page says: $notice"
check "with storage refused the page says so" grep -q "last only until the page closes" <<<"$notice"
check "with storage refused the game still plays ($(field blockedFrames) frames)" \
  awk -v f="$(field blockedFrames)" 'BEGIN { exit !(f > 10) }'
check "with storage refused no script errors ($(field blockedProblems))" test "$(field blockedProblems)" = "[]"
expected=$(head -1 "$HERE/../golden/paused-game-over.result")
check "a replay file watched on the page ends as on the desktop ($(field watched))" test "$(field watched)" = "$expected"
check "after the replay the page offers to play ($(field watchedCover))" grep -q "click to play" <<<"$(field watchedCover)"
check "the title's music, fetched after the start, plays once it has come (peak $(field musicPeak) of 32768)" \
  awk -v p="$(field musicPeak)" 'BEGIN { exit !(p > 1000) }'
check "the page's sound uses no deprecated browser feature ($(field deprecations))" test "$(field deprecations)" = "[]"
check "the browser may install the page (installability problems: $(field installErrors))" \
  test "$(field installErrors)" = "[]"
offline() { python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["offline"].get(sys.argv[2]))' "$WORK/page/stats.json" "$1"; }
check "with the server stopped the page starts from its offline cache and gets all its resources" \
  test "$(offline started)" = True
check "... and keeps a save across a reload ($(offline kept)), with no script errors ($(offline problems))" \
  bash -c "test '$(offline kept)' = 'kept offline' && test '$(offline problems)' = '[]'"
next_version=$(grep -o "^const version = '[0-9a-f]*'" "$WORK/next/zorvatto-sw.js" | cut -d"'" -f2)
check "a later build on the server is offered, and taken whole: its page runs, only its cache is left ($(field nextBuild))" \
  python3 -c 'import json, sys; n = json.load(open(sys.argv[1]))["nextBuild"]; sys.exit(not (n["running"] and n["caches"] == ["zorvatto-" + sys.argv[2]]))' \
  "$WORK/page/stats.json" "$next_version"

# 4. A leaderboard's Watch link: zorvatto-board serves this page under /play/,
#    and the page plays a verified run's replay fetched from the board.
if [ -x "$DESKTOP/zorvatto-board" ]; then
  kill "$SERVER" 2>/dev/null
  start_board "$DESKTOP" "$WORK" --web "$WEB"
  SERVER=$SERVER_PID
  board=$URL
  curl -s -F "replay=@$WATCHED" -F name=watcher -F version="$("$DESKTOP/zorvatto" --version | cut -d' ' -f2)" \
    "$board/api/v1/runs" >/dev/null
  wait_for 120 bash -c "curl -s '$board/api/v1/runs/1' | grep -q verified"
  check "the board's page links the run to watch" bash -c "curl -s '$board/' | grep -q 'href=\"/play/?run=1\">Watch'"
  # As a good static server would: the build's brotli copy to a browser that
  # takes it, the file itself to one that does not, text compressed as sent,
  # and a 304 for a file the browser holds already.
  curl -s -D "$WORK/wasm.head" -H 'Accept-Encoding: gzip, deflate, br' -o "$WORK/wasm.br" "$board/play/zorvatto.wasm"
  check "the board sends the wasm's brotli copy to a browser that takes it" \
    bash -c "grep -qi '^content-encoding: br' '$WORK/wasm.head' && cmp -s '$WORK/wasm.br' '$WEB/zorvatto.wasm.br'"
  check "... and the wasm itself to one that does not" \
    bash -c "curl -s '$board/play/zorvatto.wasm' | cmp -s - '$WEB/zorvatto.wasm'"
  check "... the game's script compressed, whole once decompressed" \
    bash -c "curl -s -D - -o /dev/null -H 'Accept-Encoding: br' '$board/play/zorvatto.js' | grep -qi '^content-encoding: br' &&
             curl -s --compressed '$board/play/zorvatto.js' | cmp -s - '$WEB/zorvatto.js'"
  etag=$(grep -i '^etag:' "$WORK/wasm.head" | cut -d' ' -f2 | tr -d '\r')
  check "... an unchanged file costs a 304 (ETag $etag, no-cache)" \
    bash -c "grep -qi '^cache-control: no-cache' '$WORK/wasm.head' &&
             test \"\$(curl -s -o /dev/null -w '%{http_code}' -H 'If-None-Match: $etag' '$board/play/zorvatto.wasm')\" = 304"
  node "$HERE/watch_run.js" "$board/play/?run=1" >"$WORK/watch.log" 2>&1
  check "a Watch link plays the run in the page to the desktop's closing line ($(grep closing "$WORK/watch.log"))" \
    grep -q "^closing: $expected\$" "$WORK/watch.log"
  check "... from a cover that names the run, with no script errors" \
    bash -c "grep -q '^cover: Click to watch run 1$' '$WORK/watch.log' && grep -q '^problems: 0$' '$WORK/watch.log'"
fi
# The figures and their goals.
quiet=$(awk -v a="$busy_before" -v b="$busy_after" 'BEGIN { print (a < 0.25 && b < 0.25) ? 1 : 0 }')
load="processors $(awk -v a="$busy_before" 'BEGIN { printf "%.0f", 100 * a }')% busy before the page, $(awk -v b="$busy_after" 'BEGIN { printf "%.0f", 100 * b }')% after"
echo "  $load: $([ "$quiet" = 1 ] && echo quiet || echo loaded)"
python3 - "$WORK/page/stats.json" >"$WORK/figures" <<'PY'
import json, sys
s = json.load(open(sys.argv[1]))
click = s["firstFrameMs"] - s["startClickMs"]
cached = s["cachedVisit"]["firstFrameMs"] - s["cachedVisit"]["startClickMs"]
steady = s["steady"]
print(f"timing pacing {100 * steady['shareWithin31to33']:.1f} 95 % of {steady['intervals']} frame intervals within 31-33 ms "
      f"once everything has come (goal 95%; {100 * s['shareWithin31to33']:.1f}% of {s['intervals']} over the start)")
print(f"timing longest {steady['longestIntervalMs']:.1f} 50 ms: the longest interval between frames then (goal 50 ms; "
      f"{s['longestIntervalMs']:.0f} ms over the start)")
print(f"timing first {click:.0f} 1000 ms from the click to the first frame (goal 1 s); "
      f"{s['firstFrameMs']:.0f} ms from the start of loading; {cached:.0f} ms on a visit from the offline cache")
print(f"bytes before {s['bytesBeforeFirstFrame'] / 1e6:.2f} 3 MB fetched before the first frame (goal 3 MB)")
print(f"bytes total {s['bytesSent'] / 1e6:.2f} 8 MB sent by the server for the first visit, offline cache "
      f"included (goal 8 MB); everything there {s['packsDoneMs'] - s['startClickMs']:.0f} ms after the click")
PY
while read -r kind name value goal text; do
  held=$(awk -v v="$value" -v g="$goal" -v n="$name" 'BEGIN { print (n == "pacing" ? v >= g : v <= g) ? 1 : 0 }')
  if [ "$kind" = bytes ]; then
    check "$value $text" test "$held" = 1
  elif [ "$held" = 1 ]; then
    pass "$value $text: goal held"
  elif [ "$quiet" = 1 ]; then
    fail "$value $text: goal missed on a quiet machine"
  else
    echo "  $value $text: goal missed on a loaded machine ($load)"
  fi
done <"$WORK/figures"
finish
