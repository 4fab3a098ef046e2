#!/usr/bin/env bash
# install_tree.sh -- the game installed like any Linux game: `cmake --install`
# into a staging folder gives a relocatable tree whose desktop entry,
# metainfo and manual page validate; the installed program, run by an
# unprivileged user from the read-only tree, plays a whole game into the
# player's own folder, plays its replay back, refuses a second copy on the
# same saves and changes nothing inside the tree. Needs root (runuser).
# Usage: install_tree.sh BUILD_DIR
set -uo pipefail
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
if [ "$(id -u)" -ne 0 ] || ! id nobody >/dev/null 2>&1; then
  echo "skipped: running as another user needs root"
  exit 77
fi
WORK=$(mktemp -d)
trap 'release_lock; chmod -R u+w "$WORK" 2>/dev/null; rm -rf "$WORK"' EXIT
chmod 755 "$WORK"
source "$HERE/support/test_lib.sh"
APP=org.zorvatto.Zorvatto

STAGE="$WORK/stage"
DESTDIR="$STAGE" cmake --install "$BUILD" --prefix /usr >"$WORK/install.log" 2>&1
check "cmake --install into a staging folder" test $? -eq 0
USR="$STAGE/usr"
expected=(games/zorvatto games/zorvatto-export share/games/zorvatto/data/res/orvel.ovl share/games/zorvatto/data/res/game.am
  share/applications/$APP.desktop share/metainfo/$APP.metainfo.xml share/man/man6/zorvatto.6.gz
  share/man/man6/zorvatto-export.6.gz share/doc/zorvatto/README.md share/doc/zorvatto/LICENSE)
for size in 16 32 48 64 128 256; do expected+=("share/icons/hicolor/${size}x${size}/apps/$APP.png"); done
# The leaderboard's programs, when built, go beside the game with their manual pages.
pages=(zorvatto zorvatto-export)
for program in zorvatto-submit zorvatto-board; do
  [ -x "$BUILD/$program" ] || continue
  expected+=("games/$program" "share/man/man6/$program.6.gz")
  pages+=("$program")
done
[ -x "$BUILD/zorvatto-board" ] && expected+=(share/doc/zorvatto/board-api.md)
missing=""
for file in "${expected[@]}"; do [ -f "$USR/$file" ] || missing="$missing $file"; done
check "the tree holds the program, resources, desktop files, icons, manual and licences${missing:+ (missing:$missing)}" \
  test -z "$missing"
check "only archives are installed, not the folders they were packed from" \
  test -z "$(find "$USR/share/games/zorvatto/data/res" -mindepth 1 -type d)"

check "the desktop entry names the program as on the system's PATH" grep -qx "Exec=zorvatto" "$USR/share/applications/$APP.desktop"
check "the desktop entry validates" desktop-file-validate "$USR/share/applications/$APP.desktop"
check "the metainfo validates" appstreamcli validate --no-net --pedantic "$USR/share/metainfo/$APP.metainfo.xml"
for page in "${pages[@]}"; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -l "$USR/share/man/man6/$page.6.gz" 2>&1 >/dev/null)
  check "the manual page $page.6 has no warnings${warnings:+: $warnings}" test -z "$warnings"
done

# Read-only for everyone; the player is nobody, with a fresh home.
chmod -R a+rX,a-w "$STAGE"
snapshot() { (cd "$STAGE" && find . -printf '%p %m %s %T@\n' | sort && find . -type f -exec sha256sum {} + | sort); }
snapshot >"$WORK/before"
PLAYER_HOME="$WORK/home"
mkdir -p "$PLAYER_HOME"
chown nobody "$PLAYER_HOME"
as_player() { runuser -u nobody -- env -i HOME="$PLAYER_HOME" PATH=/usr/bin:/bin "$@"; }
SAVES="$PLAYER_HOME/.local/share/zorvatto"

as_player timeout 300 "$USR/games/zorvatto" --headless --game --autopilot --clock 1700000000 --frames 40000 \
  >"$WORK/out" 2>"$WORK/err"
status=$?
check "the installed program plays a whole autopilot game as nobody (status $status: $(head -c 200 "$WORK/err"))" \
  test "$status" -eq 0 -a ! -s "$WORK/err"
replay=$(ls "$SAVES"/r*.am 2>/dev/null | head -1)
check "the table and the replay land in ~/.local/share/zorvatto" test -f "$SAVES/sd.am" -a -n "$replay"
check "the saves belong to the player" test "$(stat -c %U "$SAVES/sd.am")" = nobody

as_player timeout 300 "$USR/games/zorvatto" --headless --replay "$replay" --no-draw >"$WORK/out" 2>"$WORK/err"
check "the replay plays back ($(cat "$WORK/out"))" grep -qE "^replay: frames=[0-9]+ .* end=(over|cleared)" "$WORK/out"

hold_lock "$SAVES/.zorvatto.lock"
as_player timeout 60 "$USR/games/zorvatto" --headless --frames 10 >/dev/null 2>"$WORK/err"
status=$?
check "a second copy on the same saves is refused (status $status, one line)" \
  test "$status" -eq 1 -a "$(wc -l <"$WORK/err")" -eq 1 -a -n "$(grep "already running" "$WORK/err")"
release_lock

mkdir -p "$WORK/xdg"
chown nobody "$WORK/xdg"
runuser -u nobody -- env -i HOME="$PLAYER_HOME" XDG_DATA_HOME="$WORK/xdg" timeout 300 "$USR/games/zorvatto" \
  --headless --game --autopilot --clock 1700005000 --frames 40000 --no-draw >/dev/null 2>"$WORK/err"
check "with XDG_DATA_HOME set, the saves land in \$XDG_DATA_HOME/zorvatto" \
  test -f "$WORK/xdg/zorvatto/sd.am" -a "$(ls "$WORK"/xdg/zorvatto/r*.am 2>/dev/null | wc -l)" -eq 1

# A save folder the player cannot write: one warning, the game plays, nothing is saved.
mkdir -p "$WORK/locked"
as_player timeout 300 "$USR/games/zorvatto" --headless --save-dir "$WORK/locked" --game --autopilot \
  --clock 1700009000 --frames 40000 --no-draw >/dev/null 2>"$WORK/err"
status=$?
check "a save folder nobody may write: the game plays with one warning (status $status: $(head -c 200 "$WORK/err"))" \
  test "$status" -eq 0 -a "$(wc -l <"$WORK/err")" -eq 1 -a -n "$(grep "nothing will be saved" "$WORK/err")"
check "a save folder nobody may write stays empty" test -z "$(ls -A "$WORK/locked")"

# The installed board plays replays with the installed game beside it and the
# game's own resources; the installed submitter sends one, as the game's replay
# browser does.
if [ -x "$USR/games/zorvatto-board" ] && [ -x "$USR/games/zorvatto-submit" ]; then
  "$USR/games/zorvatto-board" --db "$WORK/board.sqlite" --listen 127.0.0.1:0 2>"$WORK/board.log" &
  board=$!
  wait_for 60 grep -q "listening on" "$WORK/board.log"
  url=$(grep -o "http://[0-9.:]*" "$WORK/board.log" | head -1)
  timeout 300 "$USR/games/zorvatto-submit" --name installed --wait 240 "$HERE/golden/paused-game-over.am" \
    "${url:-http://127.0.0.1:1}" >"$WORK/out" 2>"$WORK/err"
  check "the installed board verifies a replay the installed submitter sends ($(if [ -s "$WORK/out" ]; then cat "$WORK/out"; else cat "$WORK/err" "$WORK/board.log" | tr '\n' ' '; fi))" \
    grep -q "^run 1 verified: score 914, stage a, game over, 2467 frames" "$WORK/out"
  kill "$board" 2>/dev/null
  wait "$board" 2>/dev/null
fi

snapshot >"$WORK/after"
check "no file of the installed tree changed" cmp -s "$WORK/before" "$WORK/after"

# The tree moves: a copy elsewhere starts from there.
cp -a "$STAGE" "$WORK/moved"
as_player timeout 60 "$WORK/moved/usr/games/zorvatto" --headless --frames 10 2>"$WORK/err"
check "a moved tree still finds its resources ($(head -c 200 "$WORK/err"))" test $? -eq 0 -a ! -s "$WORK/err"

finish
