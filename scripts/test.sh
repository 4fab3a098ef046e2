#!/usr/bin/env bash
# test.sh -- sets up, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build

# The golden replays again in an unoptimised build: a game's course must not
# depend on how the compiler optimised it.
cmake -S . -B build-o0 -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g" \
  -DZORVATTO_TESTS=OFF -DZORVATTO_BENCHMARKS=OFF
cmake --build build-o0 --target zorvatto resources assets stages pack_resources
bash tests/golden_replays.sh build-o0

# A short run of every fuzz target over its seed corpus (clang, ASan, UBSan).
FUZZ_BUILD="$PWD/build/fuzz" bash fuzz/run.sh 20

(cd build && ctest --output-on-failure -j2 --timeout 600)

# The browser build from the same sources (its libraries built once into a
# cache): its node program must replay the golden games exactly, and chromium
# must show its page.
bash scripts/web.sh build
bash tests/web/web_build.sh build build-web

# The game and its tests again under AddressSanitizer and UndefinedBehaviorSanitizer:
# the unit tests, a headless game and its replay; any report fails the run.
bash scripts/sanitize.sh "$PWD/build-asan"
