#!/usr/bin/env bash
# sanitize.sh -- builds the game and its tests with AddressSanitizer and UndefinedBehaviorSanitizer and runs the unit tests, a headless game and a replay under them.
#
#   scripts/sanitize.sh [--build-only] [--assets-from BUILD] [BUILD_DIR]   (default /tmp/build-rel-asan)
#
# --build-only builds and stops (the test command builds beside its tests, then runs).
# --assets-from copies the generated pictures, sounds and music of another build
# of this tree (the test command's main build) instead of generating them again.
# Any sanitizer report ends the run with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
buildOnly=0
assetsFrom=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) buildOnly=1; shift ;;
    --assets-from) [ $# -ge 2 ] || { echo "sanitize: --assets-from needs a build folder" >&2; exit 2; }
                   assetsFrom=$(cd "$2" && pwd); shift 2 ;;
    -*) echo "sanitize: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
build="${1:-/tmp/build-rel-asan}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:halt_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export SDL_AUDIODRIVER=dummy

# -O1, as the sanitizers' own guides advise: reports stay exact and the
# instrumented build compiles in far less time than at -O2.
# The game alone: the leaderboard server and the submitter are separate programs
# whose tests run in the main build.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DZORVATTO_SANITIZE=ON \
  -DZORVATTO_BENCHMARKS=OFF -DZORVATTO_BOARD=OFF -DZORVATTO_SUBMIT=OFF -DZORVATTO_ASSETS_FROM="$assetsFrom"
cmake --build "$build"
[ "$buildOnly" = 1 ] && exit 0

echo "== unit tests"
# In two shards side by side, one a core; each stops the run on a report.
GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=0 "$build/zorvatto_tests" >"$build/unit-0.log" 2>&1 &
first=$!
GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=1 "$build/zorvatto_tests" >"$build/unit-1.log" 2>&1 || { tail -50 "$build/unit-1.log"; exit 1; }
wait "$first" || { tail -50 "$build/unit-0.log"; exit 1; }
tail -n 3 "$build/unit-0.log" "$build/unit-1.log"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$repo/tests/support/test_lib.sh"
make_root "$build" "$work/root" "$repo/tests/fixtures/stages"

# A game played from an input script until the lives are gone; it is recorded.
write_pattern_input "$work/pattern.txt"
echo "== headless game"
timeout 900 "$build/zorvatto" --headless --root "$work/root" --game --clock 1700000000 --frames 30000 \
  --input "$work/pattern.txt"
replay=$(ls "$work/root"/data/sd/r*.am | head -1)
echo "== replay $replay"
timeout 900 "$build/zorvatto" --headless --root "$work/root" --replay "$replay"
echo "== the title, menus and demonstration"
timeout 900 "$build/zorvatto" --headless --root "$work/root" --clock 1700000000 --frames 3000
echo "sanitize: no findings"
