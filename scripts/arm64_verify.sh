#!/usr/bin/env bash
# arm64_verify.sh -- the leaderboard's verdict is the same on ARM: the game
# cross-built for arm64 with Debian's cross compiler plays the golden replays
# (tests/golden/*.am) under qemu-aarch64, as zorvatto-board plays a submitted
# one, and each must close with the line in tests/golden/NAME.result -- the line
# the x86-64 and browser builds give. Each is then played again with --trace
# and must follow the recorded game frame for frame (tests/support/golden_frames.py).
#
# Usage: scripts/arm64_verify.sh [DESKTOP_BUILD]
#   DESKTOP_BUILD  an x86-64 build folder whose data/res is played (default build);
#                  the resources are written by tools that run on the build
#                  machine, so the arm64 build makes the game program alone.
# ARM64_BUILD names the arm64 build folder (default build-arm64), JOBS the
# build's parallel jobs (default 2).
# Installs what is missing (as root): the cross compiler, qemu-user and the
# arm64 libraries the game links, from Debian's arm64 packages beside the
# machine's own (multiarch). apt may bring the machine's own copies of shared
# libraries (libc6, zlib1g, ...) to the arm64 packages' version: the two must agree.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
desktop=$(cd "${1:-$repo/build}" && pwd) || { echo "arm64_verify: no desktop build ${1:-$repo/build}" >&2; exit 2; }
cd "$repo"
arm=${ARM64_BUILD:-build-arm64}
source "$repo/tests/support/test_lib.sh"

if [ ! -f "$desktop/data/res/orvel.ovl" ]; then
  echo "arm64_verify: no resources in $desktop/data/res: build the desktop game first" >&2
  exit 2
fi

packages=(g++-aarch64-linux-gnu qemu-user cmake ninja-build file python3 pkgconf:arm64
          libsdl2-dev:arm64 libpng-dev:arm64 libjpeg-dev:arm64 zlib1g-dev:arm64
          libvorbis-dev:arm64 libogg-dev:arm64)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f '${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "== installing ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "arm64_verify: these packages are missing; run as root to install them" >&2
    exit 2
  fi
  dpkg --print-foreign-architectures | grep -qx arm64 || dpkg --add-architecture arm64
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

echo "== cross build: $arm ($(aarch64-linux-gnu-g++ --version | head -1))"
mkdir -p "$arm"
start=$(date +%s.%N)
cmake -S . -B "$arm" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/aarch64-linux-gnu.cmake" \
  -DZORVATTO_GAME_ONLY=ON >"$arm/configure.log" 2>&1 || { cat "$arm/configure.log"; exit 1; }
cmake --build "$arm" -j "${JOBS:-2}" --target zorvatto >"$arm/build.log" 2>&1 || { tail -50 "$arm/build.log"; exit 1; }
build_seconds=$(echo "$start $(date +%s.%N)" | awk '{ printf "%.0f", $2 - $1 }')
echo "build: ${build_seconds}s"
file "$arm/zorvatto"
file -b "$arm/zorvatto" | grep -q "ARM aarch64" || { echo "FAIL: $arm/zorvatto is not an aarch64 program"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make_root "$desktop" "$work/root"
echo "== golden replays under $(qemu-aarch64 --version | head -1)"
# The arm64 libraries are found where an arm64 Debian keeps them (/lib/aarch64-linux-gnu).
game=(timeout 1800 qemu-aarch64 "$arm/zorvatto" --headless --no-draw)
for replay in tests/golden/*.am; do
  name=$(basename "$replay" .am)
  expected=$(head -1 "tests/golden/$name.result")
  # The server's own command line (src/board/verifier.cpp), a fresh save folder each time.
  mkdir -p "$work/$name"
  start=$(date +%s.%N)
  status=0
  "${game[@]}" --save-dir "$work/$name" --frames 60000 --root "$work/root" --replay "$replay" \
    >"$work/$name.out" 2>"$work/$name.err" || status=$?
  seconds=$(echo "$start $(date +%s.%N)" | awk '{ printf "%.1f", $2 - $1 }')
  closing=$(grep "^replay:" "$work/$name.out" | tail -1 || true)
  [ -s "$work/$name.err" ] && head -c 500 "$work/$name.err"
  check "$name ${seconds}s: $closing" test "$status" = 0 -a "$closing" = "$expected"
  [ "$closing" = "$expected" ] || echo "  expected: $expected"

  # Frame for frame: the trace against the recorded one.
  rm -rf "${work:?}/$name" && mkdir "$work/$name"
  "${game[@]}" --save-dir "$work/$name" --root "$work/root" --replay "$replay" \
    --trace "$work/$name.jsonl" >"$work/$name.trace.out" 2>&1 || true
  verdict=$(python3 tests/support/golden_frames.py check "$name" "$work/$name.jsonl" "$work/$name.trace.out" \
    tests/golden 2>&1 || true)
  check "$name trace frame for frame" test "$verdict" = same
  [ "$verdict" = same ] || echo "  $verdict"
done
finish
