#!/usr/bin/env bash
# test.sh -- sets up, builds and runs every test, printing each stage's time.
set -euo pipefail
cd "$(dirname "$0")/.."

# stage NAME COMMAND...: runs one stage and says how long it took.
stage() {
  local name=$1 started=$SECONDS
  shift
  echo "== $name"
  "$@"
  echo "== $name: $((SECONDS - started)) s (total $((SECONDS - testStart)) s)"
}
testStart=$SECONDS

build_game() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build
}
# The golden replays again in an unoptimised build: a game's course must not
# depend on how the compiler optimised it.
golden_unoptimised() {
  cmake -S . -B build-o0 -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g" \
    -DZORVATTO_TESTS=OFF -DZORVATTO_BENCHMARKS=OFF
  cmake --build build-o0 --target zorvatto resources assets stages pack_resources
  bash tests/golden_replays.sh build-o0
}

# The Debian packages, built once as Debian builds them (from the source
# release, hardened, their own test the golden replays); ctest checks them.
# They build beside the unoptimised replays, which play on one core.
golden_and_packages() {
  bash scripts/package.sh build/packages &
  local packages=$!
  local status=0
  golden_unoptimised || status=1
  wait "$packages" || status=1
  return "$status"
}

stage "set-up" bash scripts/setup.sh
stage "build" build_game
stage "golden replays unoptimised, and the Debian packages" golden_and_packages
# A short run of every fuzz target over its seed corpus (clang, ASan, UBSan),
# two at a time, one a core.
fuzz_targets() {
  export FUZZ_BUILD="$PWD/build/fuzz"
  bash fuzz/run.sh build
  FUZZ_NO_BUILD=1 bash fuzz/run.sh 20 archive_open decompress roundtrip stage_script &
  local first=$!
  local status=0
  FUZZ_NO_BUILD=1 bash fuzz/run.sh 20 protected_file media settings board_upload || status=1
  wait "$first" || status=1
  return "$status"
}
stage "fuzz targets" fuzz_targets
stage "ctest" bash -c 'cd build && ctest --output-on-failure -j2 --timeout 900'
# The browser build from the same sources (its libraries built once into a
# cache): its node program must replay the golden games exactly, and chromium
# must show its page.
stage "browser build" bash scripts/web.sh build
stage "browser tests" bash tests/web/web_build.sh build build-web
# The game and its tests again under AddressSanitizer and UndefinedBehaviorSanitizer:
# the unit tests, a headless game and its replay; any report fails the run.
stage "sanitizers" bash scripts/sanitize.sh "$PWD/build-asan"
