#!/usr/bin/env bash
# test.sh -- sets up, builds and runs every test. Every stage runs, even after
# one has failed (a stage whose input failed to build says so instead); at the
# end a table gives each stage's time and result, and the status is non-zero
# if any stage failed.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/test_stages.sh

stage "set-up" - bash scripts/setup.sh
# One compiler cache (installed by the set-up) for every build of the run and
# of later runs: a source compiled with the same flags is compiled once.
if command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-12G}
fi
stage "build" set-up build_game
stage "golden replays unoptimised, and the Debian packages" build golden_and_packages
# CTest's tests mostly run at the game's real pace and leave the processors
# half idle: the browser build, the fuzz targets' build and the sanitizers'
# build go on beside them at the lowest priority, in the time the tests leave
# (a test waits for the game, never for the clock, so it holds however busy
# the machine is). The browser's tests come last, on a machine left quiet.
export FUZZ_BUILD="$PWD/build/fuzz"
background "browser build" build bash scripts/web.sh build
background "fuzz targets' build" set-up bash fuzz/run.sh build
background "sanitizers' build" build bash scripts/sanitize.sh --build-only --assets-from build "$PWD/build-asan"
stage "ctest" build bash -c 'cd build && ctest --output-on-failure -j2 --timeout 900'
background_at_normal_priority
stage "browser build" build finish_background "browser build"
stage "fuzz targets" set-up fuzz_targets
stage "sanitizers" build sanitizers
stage "browser tests" "browser build" bash tests/web/web_build.sh build build-web
summary
