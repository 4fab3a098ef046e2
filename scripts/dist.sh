#!/usr/bin/env bash
# dist.sh -- the source release: zorvatto-VERSION.tar.xz of the files git tracks,
# as they stand in the working tree, under zorvatto-VERSION/.
# The same tree gives the same bytes: names sorted, owner 0, every time stamp
# the last commit's (or $SOURCE_DATE_EPOCH).
# Usage: dist.sh OUT_DIR      (cmake --build build --target dist runs it)
set -euo pipefail
OUT=$(mkdir -p "$1" && cd "$1" && pwd)
TOP=$(cd "$(dirname "$0")/.." && pwd)
cd "$TOP"
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "dist: $TOP is not a git checkout" >&2; exit 1; }
VERSION=$(sed -n 's/^project(Zorvatto VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
NAME="zorvatto-$VERSION"
STAMP=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
TARBALL="$OUT/$NAME.tar.xz"
# Tracked files that are still there (a deleted one not yet committed is left out).
git ls-files -z | while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
  tar --create --null --files-from=- --sort=name --format=gnu --mtime="@$STAMP" \
      --owner=0 --group=0 --numeric-owner --mode='u+rw,go+r,go-w' --transform="s,^,$NAME/," |
  xz -9 -T1 >"$TARBALL.part"
mv "$TARBALL.part" "$TARBALL"
echo "dist: wrote $TARBALL ($(du -k "$TARBALL" | cut -f1) KB, $(git ls-files | wc -l) files)"
