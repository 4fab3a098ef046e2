#!/usr/bin/env bash
# test.sh -- sets up, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build

# A short run of every fuzz target over its seed corpus (clang, ASan, UBSan).
FUZZ_BUILD="$PWD/build/fuzz" bash fuzz/run.sh 20

cd build
ctest --output-on-failure -j2 --timeout 600
