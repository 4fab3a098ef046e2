#!/usr/bin/env bash
# debian_package.sh -- `cmake --build BUILD --target package` makes
# zorvatto_<version>_<arch>.deb with its library dependencies filled in and
# the game's files in place, and lintian finds no error in it.
# Usage: debian_package.sh BUILD_DIR
set -uo pipefail
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/support/test_lib.sh"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

rm -f "$BUILD"/zorvatto_*.deb
cmake --build "$BUILD" --target package >"$WORK/package.log" 2>&1
check "the package builds" test $? -eq 0
deb=$(ls "$BUILD"/zorvatto_*_*.deb 2>/dev/null | head -1)
check "it is named zorvatto_VERSION_ARCH.deb (${deb##*/})" \
  test -n "$deb" -a "${deb##*/}" = "zorvatto_$(sed -n 's/^project(Zorvatto VERSION \([0-9.]*\).*/\1/p' "$HERE/../CMakeLists.txt")_$(dpkg --print-architecture).deb"
[ -n "$deb" ] || { finish; exit; }

depends=$(dpkg-deb -f "$deb" Depends)
check "Depends lists the shared libraries ($depends)" grep -q "libsdl2-2.0-0" <<<"$depends"
check "Section games" test "$(dpkg-deb -f "$deb" Section)" = games
dpkg-deb -c "$deb" | awk '{print $6}' >"$WORK/files"
for file in ./usr/games/zorvatto ./usr/share/games/zorvatto/data/res/orvel.ovl ./usr/share/applications/org.zorvatto.Zorvatto.desktop \
  ./usr/share/doc/zorvatto/copyright ./usr/share/man/man6/zorvatto.6.gz; do
  check "the package holds $file" grep -qxF "$file" "$WORK/files"
done

lintian --tag-display-limit 0 "$deb" >"$WORK/lintian" 2>&1
echo "lintian says:"
sed 's/^/  /' "$WORK/lintian"
check "lintian finds no error" test -z "$(grep '^E:' "$WORK/lintian")"

finish
