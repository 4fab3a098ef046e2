#!/usr/bin/env bash
# debian_package.sh -- the Debian packages, as dpkg-buildpackage makes them
# from the source release (scripts/package.sh): zorvatto, zorvatto-export,
# zorvatto-submit, zorvatto-board, zorvatto-data and four -dbgsym packages;
# lintian at its most pedantic finds
# no error and no warning; the programs carry the hardening of dpkg-buildflags;
# each package holds its own files and only the exporter needs FFmpeg; and the
# game and exporter unpacked from them play the golden replays and export one,
# and the unpacked board verifies a replay the unpacked submitter sends.
# The packages of BUILD/packages are checked when scripts/package.sh made them
# from this very tree (CI does, once); else they are built there first.
# Usage: debian_package.sh BUILD_DIR
set -uo pipefail
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
TOP=$(cd "$HERE/.." && pwd)
source "$HERE/support/test_lib.sh"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
PACKAGES="$BUILD/packages"
VERSION=$(sed -n 's/^project(Zorvatto VERSION \([0-9.]*\).*/\1/p' "$TOP/CMakeLists.txt")
DEBVERSION=$(dpkg-parsechangelog -l "$TOP/debian/changelog" -S Version)
ARCH=$(dpkg --print-architecture)

# The packages of this tree: the source release they were built from is this one's.
bash "$TOP/scripts/dist.sh" "$WORK" >/dev/null
if ! cmp -s "$WORK/zorvatto-$VERSION.tar.xz" "$PACKAGES/zorvatto_$VERSION.orig.tar.xz"; then
  echo "building the packages (scripts/package.sh $PACKAGES)"
  bash "$TOP/scripts/package.sh" "$PACKAGES"
  check "dpkg-buildpackage builds the packages from the source release" test $? -eq 0
fi
CHANGES="$PACKAGES/zorvatto_${DEBVERSION}_$ARCH.changes"
deb() { echo "$PACKAGES/$1_${DEBVERSION}_$2.deb"; }
missing=""
PROGRAMS=(zorvatto zorvatto-export zorvatto-submit zorvatto-board)
for package in "${PROGRAMS[@]}"; do
  for name in "$package" "$package-dbgsym"; do [ -f "$(deb "$name" "$ARCH")" ] || missing="$missing $name"; done
done
[ -f "$(deb zorvatto-data all)" ] || missing="$missing zorvatto-data"
check "nine packages and the .changes${missing:+ (missing:$missing)}" test -z "$missing" -a -f "$CHANGES"
[ -z "$missing" ] || { finish; exit; }
check "the golden replays passed in the package build (its test)" grep -q "^5 passed, 0 failed" "$PACKAGES/build.log"

# ---- lintian: no error, no warning; the remaining tags are shown
lintian -I --pedantic --tag-display-limit 0 "$CHANGES" 2>&1 | grep -v "running with root privileges" >"$WORK/lintian"
echo "lintian -I --pedantic says:"
sed 's/^/  /' "$WORK/lintian"
check "lintian finds no error and no warning" test -z "$(grep -E '^[EW]:' "$WORK/lintian")"

# ---- what each package holds
for package in "${PROGRAMS[@]}" zorvatto-data; do
  arch=$ARCH
  [ "$package" = zorvatto-data ] && arch=all
  dpkg-deb -c "$(deb $package $arch)" | awk '{print $6}' | grep -v '/$' | sed 's,^\./,,' >"$WORK/$package.files"
  dpkg-deb -x "$(deb $package $arch)" "$WORK/root"
done
holds() {  # holds PACKAGE PATTERN...: every pattern names a file of the package
  local package=$1
  shift
  for pattern in "$@"; do grep -qxE "$pattern" "$WORK/$package.files" || return 1; done
}
check "zorvatto holds the game, its desktop entry, metainfo and manual page" \
  holds zorvatto usr/games/zorvatto usr/share/applications/org.zorvatto.Zorvatto.desktop \
    usr/share/metainfo/org.zorvatto.Zorvatto.metainfo.xml usr/share/man/man6/zorvatto.6.gz
check "zorvatto-export holds the exporter and its manual page" \
  holds zorvatto-export usr/games/zorvatto-export usr/share/man/man6/zorvatto-export.6.gz
check "zorvatto-submit holds the submitter and its manual page" \
  holds zorvatto-submit usr/games/zorvatto-submit usr/share/man/man6/zorvatto-submit.6.gz
check "zorvatto-board holds the server, its manual page, the API's description and the nginx site" \
  holds zorvatto-board usr/games/zorvatto-board usr/share/man/man6/zorvatto-board.6.gz usr/share/doc/zorvatto-board/board-api.md.gz \
  usr/share/doc/zorvatto-board/examples/zorvatto-board.nginx
check "zorvatto-data holds the archives, the check file and the icons" \
  holds zorvatto-data usr/share/games/zorvatto/data/res/game.am usr/share/games/zorvatto/data/res/orvel.ovl \
    'usr/share/icons/hicolor/256x256/apps/.*\.png'
check "zorvatto-data is architecture-independent and holds no program" \
  test "$(dpkg-deb -f "$(deb zorvatto-data all)" Architecture)" = all -a -z "$(grep -E '^usr/(games|bin|lib)/' "$WORK/zorvatto-data.files")"
check "the programs' packages hold no resource archive" \
  test -z "$(for p in "${PROGRAMS[@]}"; do cat "$WORK/$p.files"; done | grep '\.am$')"
check "no file is in two packages" test -z "$(sort "$WORK"/*.files | grep -v '^usr/share/doc/' | uniq -d)"

field() { dpkg-deb -f "$(deb "$1" "$2")" "$3"; }
check "zorvatto depends on this zorvatto-data and recommends the exporter and the submitter" \
  test -n "$(field zorvatto "$ARCH" Depends | grep -F "zorvatto-data (= $DEBVERSION)")" \
    -a "$(field zorvatto "$ARCH" Recommends)" = "zorvatto-export, zorvatto-submit"
check "zorvatto-board depends on this very game, which plays its replays" \
  test -n "$(field zorvatto-board "$ARCH" Depends | grep -F "zorvatto (= $DEBVERSION)")"
check "only the exporter needs FFmpeg's libraries, only the submitter libcurl, only the board a database" \
  test -z "$(field zorvatto "$ARCH" Depends | grep -E 'libav|libsw|curl|sqlite|pq')" \
    -a -n "$(field zorvatto-export "$ARCH" Depends | grep libavcodec)" \
    -a -n "$(field zorvatto-submit "$ARCH" Depends | grep libcurl)" \
    -a -z "$(field zorvatto-submit "$ARCH" Depends | grep -E 'libav|sqlite|pq')" \
    -a -n "$(field zorvatto-board "$ARCH" Depends | grep sqlite3 | grep pqxx)"
for program in "${PROGRAMS[@]}"; do
  id=$(readelf -n "$WORK/root/usr/games/$program" | sed -n 's/.*Build ID: \([0-9a-f]*\).*/\1/p')
  dpkg-deb -c "$(deb "$program-dbgsym" "$ARCH")" >"$WORK/dbgsym"
  check "$program's debug symbols are in $program-dbgsym (build id $id)" \
    grep -q "/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug$" "$WORK/dbgsym"
  hardening-check "$WORK/root/usr/games/$program" >"$WORK/hardening"
  echo "hardening-check $program:"
  sed 's/^/  /' "$WORK/hardening"
  # Stack-clash probes and branch protection are given too, but Debian 12's own
  # start-up objects lack the CET notes and no function here needs a probe, so
  # hardening-check cannot see them in any program of this system.
  check "$program: PIE, stack protector, fortified functions, read-only relocations and immediate binding" \
    test "$(grep -cE '^ (Position Independent Executable|Stack protected|Fortify Source functions|Read-only relocations|Immediate binding): yes' "$WORK/hardening")" -eq 5
done

# ---- the unpacked game and exporter run headless
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/data" XDG_CONFIG_HOME="$WORK/home/config"
GAME="$WORK/root/usr/games/zorvatto"
timeout 300 "$GAME" --headless --game --autopilot --clock 1700000000 --frames 3000 --no-draw >"$WORK/out" 2>"$WORK/err"
check "the packaged game plays headless from its unpacked tree ($(head -c 200 "$WORK/err"))" test $? -eq 0 -a ! -s "$WORK/err"
ZORVATTO_GAME="$GAME" bash "$HERE/golden_replays.sh" "$WORK/root/usr/share/games/zorvatto" >"$WORK/golden" 2>&1
check "the packaged game plays every golden replay as recorded ($(tail -1 "$WORK/golden"))" test $? -eq 0
REPLAY="$HERE/golden/paused-game-over.am"
timeout 300 "$GAME" --export-video "$REPLAY" "$WORK/packaged.wav" --quiet 2>"$WORK/err"
check "the packaged game exports through the packaged exporter ($(head -c 200 "$WORK/err"))" test $? -eq 0 -a -s "$WORK/packaged.wav"
timeout 300 "$BUILD/zorvatto-export" "$REPLAY" "$WORK/built.wav" --quiet 2>/dev/null
check "  ... the very mix the build's exporter writes" cmp -s "$WORK/packaged.wav" "$WORK/built.wav"
timeout 300 "$WORK/root/usr/games/zorvatto-export" "$REPLAY" "$WORK/short.mp4" --frames 60 >"$WORK/out" 2>&1
check "the packaged exporter writes an .mp4 by itself ($(tail -1 "$WORK/out"))" grep -q "^export: wrote .*short.mp4: 60 frames" "$WORK/out"

# The unpacked board plays replays with the unpacked game beside it; the
# unpacked submitter sends one, as the game's replay browser does.
"$WORK/root/usr/games/zorvatto-board" --db "$WORK/board.sqlite" --listen 127.0.0.1:0 2>"$WORK/board.log" &
board=$!
wait_for 60 grep -q "listening on" "$WORK/board.log"
url=$(grep -o "http://[0-9.:]*" "$WORK/board.log" | head -1)
timeout 300 "$WORK/root/usr/games/zorvatto-submit" --name packaged --wait 240 "$REPLAY" "${url:-http://127.0.0.1:1}" \
  >"$WORK/out" 2>"$WORK/err"
check "the packaged board verifies a replay the packaged submitter sends ($(if [ -s "$WORK/out" ]; then cat "$WORK/out"; else cat "$WORK/err" "$WORK/board.log" | tr '\n' ' '; fi))" \
  grep -q "^run 1 verified: score 914, stage a, game over, 2467 frames" "$WORK/out"
kill "$board" 2>/dev/null
wait "$board" 2>/dev/null

finish
