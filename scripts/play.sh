#!/usr/bin/env bash
# play.sh -- sets up, builds and starts the game. Extra arguments go to the game (try --window).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target zorvatto zorvatto-export resources
exec ./build/zorvatto "$@"
