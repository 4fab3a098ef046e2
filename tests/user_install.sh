#!/usr/bin/env bash
# user_install.sh -- an install for one player: `cmake --install BUILD --prefix
# ~/.local` puts bin/zorvatto and bin/zorvatto-export on that player's PATH and
# the resources in share/zorvatto, with a desktop entry that starts the game;
# the game runs from there and exports through the exporter beside it. The
# uninstall target then removes exactly what that install wrote, keeping what
# the player changed, whatever else is in the prefix, and the installs into
# other prefixes; a staged install (DESTDIR) leaves it nothing to remove.
# Usage: user_install.sh BUILD_DIR
set -uo pipefail
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/support/test_lib.sh"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
APP=org.zorvatto.Zorvatto
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/saves" XDG_CONFIG_HOME="$WORK/home/config"
PREFIX="$HOME/.local"
unset ZORVATTO_PREFIX DESTDIR

# What the player had before: another program and another game's desktop entry.
mkdir -p "$PREFIX/bin" "$PREFIX/share/applications" "$PREFIX/share/icons/hicolor/48x48/apps"
echo '#!/bin/sh' >"$PREFIX/bin/other-tool"
printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other-tool\n' >"$PREFIX/share/applications/other.desktop"
listing() { (cd "$1" && find . ! -type d -printf '%p %s\n' | sort); }
listing "$PREFIX" >"$WORK/before"

uninstall() { ZORVATTO_PREFIX=${1:-} cmake --build "$BUILD" --target uninstall >"$WORK/uninstall.log" 2>&1; }

cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1
check "cmake --install --prefix ~/.local" test $? -eq 0
missing=""
for file in bin/zorvatto bin/zorvatto-export share/zorvatto/data/res/game.am share/zorvatto/data/res/orvel.ovl \
  share/applications/$APP.desktop share/metainfo/$APP.metainfo.xml share/icons/hicolor/256x256/apps/$APP.png \
  share/man/man6/zorvatto.6.gz share/man/man6/zorvatto-export.6.gz share/doc/zorvatto/README.md; do
  [ -f "$PREFIX/$file" ] || missing="$missing $file"
done
check "bin/, share/zorvatto and the desktop files are in place${missing:+ (missing:$missing)}" test -z "$missing"
check "nothing goes to games/ or share/games/ there" test ! -e "$PREFIX/games" -a ! -e "$PREFIX/share/games"

found=$(env PATH="$PREFIX/bin:/usr/bin:/bin" bash -c 'command -v zorvatto')
check "the game is on a PATH with ~/.local/bin ($found)" test "$found" = "$PREFIX/bin/zorvatto"
exec_line=$(sed -n 's/^Exec=//p' "$PREFIX/share/applications/$APP.desktop")
check "the desktop entry starts the installed program ($exec_line)" test "$exec_line" = "$PREFIX/bin/zorvatto"
check "  ... and validates" desktop-file-validate "$PREFIX/share/applications/$APP.desktop"

timeout 120 "$exec_line" --headless --game --autopilot --clock 1700000000 --frames 2000 --no-draw >/dev/null 2>"$WORK/err"
check "the installed game runs headless with its resources ($(head -c 200 "$WORK/err"))" test $? -eq 0 -a ! -s "$WORK/err"
timeout 300 "$PREFIX/bin/zorvatto" --export-video "$HERE/golden/paused-game-over.am" "$WORK/run.wav" --frames 100 --quiet \
  2>"$WORK/err"
check "the installed game exports through the exporter beside it ($(head -c 200 "$WORK/err"))" test $? -eq 0 -a -s "$WORK/run.wav"

# A second prefix, and a staged install, beside the first.
cmake --install "$BUILD" --prefix "$WORK/other" >/dev/null 2>&1
DESTDIR="$WORK/stage" cmake --install "$BUILD" --prefix "$WORK/system" >/dev/null 2>&1
uninstall "$WORK/system"
check "a staged install leaves uninstall nothing to remove (it says so and fails)" \
  test $? -ne 0 -a -n "$(grep 'installed nothing into' "$WORK/uninstall.log")" -a -f "$WORK/stage/$WORK/system/bin/zorvatto"

# The player changed one installed file: it stays.
echo "# mine" >>"$PREFIX/share/doc/zorvatto/README.md"
uninstall "$PREFIX"
check "uninstall of ~/.local succeeds ($(tail -1 "$WORK/uninstall.log"))" test $? -eq 0
check "  ... keeping the file the player changed" test -f "$PREFIX/share/doc/zorvatto/README.md"
rm "$PREFIX/share/doc/zorvatto/README.md"
listing "$PREFIX" >"$WORK/after"
check "  ... and leaving exactly the files that were there before, none the game wrote ($(diff "$WORK/before" "$WORK/after" | head -3 | tr '\n' ' '))" \
  cmp -s "$WORK/before" "$WORK/after"
check "the install into the other prefix is untouched" test -x "$WORK/other/bin/zorvatto" -a -f "$WORK/other/share/zorvatto/data/res/game.am"
uninstall
check "without ZORVATTO_PREFIX, uninstall takes the last prefix installed to" \
  test $? -eq 0 -a ! -e "$WORK/other/bin/zorvatto" -a ! -e "$WORK/other/share/zorvatto"
uninstall
check "a second uninstall has nothing left to remove and says so" test $? -ne 0

finish
