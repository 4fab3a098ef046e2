#!/usr/bin/env bash
# package.sh -- the Debian packages, built as Debian builds them: the source
# release (scripts/dist.sh) unpacked as zorvatto_VERSION.orig.tar.xz would
# be, then `dpkg-buildpackage -us -uc -b` in it, offline. Writes into OUT_DIR
# the orig tarball, zorvatto, zorvatto-export, zorvatto-data and their -dbgsym
# packages, the .buildinfo and the .changes, and the build's log.
# Usage: package.sh OUT_DIR        (DEB_BUILD_OPTIONS as usual: nocheck skips the golden replays)
set -euo pipefail
TOP=$(cd "$(dirname "$0")/.." && pwd)
OUT=$(mkdir -p "$1" && cd "$1" && pwd)
VERSION=$(sed -n 's/^project(Zorvatto VERSION \([0-9.]*\).*/\1/p' "$TOP/CMakeLists.txt")
# Always the same folder, so that a compiler cache knows the sources again.
WORK="$OUT/.work"
rm -rf "$WORK"
mkdir -p "$WORK"
trap 'rm -rf "$WORK"' EXIT

bash "$TOP/scripts/dist.sh" "$WORK" >/dev/null
rm -f "$OUT"/zorvatto*_*.deb "$OUT"/zorvatto*_*.changes "$OUT"/zorvatto*_*.buildinfo "$OUT"/zorvatto_*.orig.tar.xz
cp "$WORK/zorvatto-$VERSION.tar.xz" "$OUT/zorvatto_$VERSION.orig.tar.xz"
tar -xJf "$WORK/zorvatto-$VERSION.tar.xz" -C "$WORK"
cd "$WORK/zorvatto-$VERSION"
export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-} parallel=$(nproc)"
if ! dpkg-buildpackage -us -uc -b >"$OUT/build.log" 2>&1; then
  tail -n 30 "$OUT/build.log" >&2
  echo "package: dpkg-buildpackage failed; the whole log is $OUT/build.log" >&2
  exit 1
fi
cd "$WORK"
cp ./*.deb ./*.changes ./*.buildinfo "$OUT"/
echo "package: wrote $(cd "$OUT" && ls ./*.deb ./*.changes | tr '\n' ' ')"
