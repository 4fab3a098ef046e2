#!/usr/bin/env bash
# web.sh -- builds the browser version of the game into build-web/.
#
# The game's sources are compiled with emcc (Debian's emscripten) against
# WebAssembly builds of SDL2, zlib, libpng, libjpeg-turbo, libogg and
# libvorbis made here from Debian's own source packages (apt-get source; the
# deb-src lines are added when missing, which needs root). Those libraries are
# built once into a cache folder that later runs reuse. The resources are the
# archives of a desktop build, which must exist first (cmake --build build).
#
# Usage: scripts/web.sh [--record-checks] [DESKTOP_BUILD]     (default: build)
#
# Most of the libraries' build time under emcc goes to their configure checks
# (each one starts the compiler through Python): SDL2's ~270 checks took five
# minutes. web/sdl2_checks.cmake holds their results for the emcc named in its
# first line, and CMake skips the checks it is given; with another emcc they
# run as usual. --record-checks builds the libraries again without it and
# writes it anew for the emcc at hand.
# Environment: ZORVATTO_WEB_OUT (default build-web), ZORVATTO_WEB_CACHE
# (default ~/.cache/zorvatto-web).
# Writes: zorvatto.html, page.js, zorvatto.js, zorvatto.wasm, zorvatto.data
# (what the logo and the title need), zorvatto-*.pack (the rest, fetched by
# the page in the background; the music at the page's own quality, from the
# desktop build's data/web), zorvatto-sw.js, zorvatto.webmanifest and its
# icons, compressed copies (.br, .gz), and zorvatto-node.js/.wasm (the same
# game for node).
set -euo pipefail
HERE=$(cd "$(dirname "$0")/.." && pwd)
record=0
if [ "${1:-}" = --record-checks ]; then record=1; shift; fi
DESKTOP=$(cd "${1:-$HERE/build}" && pwd)
OUT=${ZORVATTO_WEB_OUT:-$HERE/build-web}
CACHE=${ZORVATTO_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zorvatto-web}
JOBS=$(nproc 2>/dev/null || echo 2)

say() { echo "web: $*"; }
die() { echo "web: $*" >&2; exit 1; }

command -v emcc >/dev/null || die "emcc is missing: install Debian's emscripten (scripts/setup.sh does)"
[ -f "$DESKTOP/data/res/game.am" ] || die "no resource archives in $DESKTOP/data/res: build the desktop version first"
[ -d "$DESKTOP/data/web" ] || die "no music for the page in $DESKTOP/data/web: build the desktop version again (cmake --build)"
# Debian's emcc finds its acorn module through NODE_PATH with a Node.js that is not Debian's.
if [ -z "${NODE_PATH:-}" ] && [ -d /usr/share/nodejs ]; then export NODE_PATH=/usr/share/nodejs; fi
# The system's own Python starts emcc fastest (a configure step runs it hundreds of times).
if [ -z "${EMSDK_PYTHON:-}" ] && [ -x /usr/bin/python3 ]; then export EMSDK_PYTHON=/usr/bin/python3; fi
# Node 20's fetch cannot load the test programs that configure steps run; reading the file works.
export NODE_OPTIONS="${NODE_OPTIONS:-} --no-experimental-fetch"

# Debian source packages, by the version apt offers now; the cache is keyed by them and emcc.
PACKAGES=(libsdl2 zlib libpng1.6 libjpeg-turbo libogg libvorbis)

have_sources() { [ -n "$(apt-get source --print-uris -qq libsdl2 2>/dev/null)" ]; }
if ! have_sources; then
  [ "$(id -u)" -eq 0 ] || die "apt has no deb-src lines: run this once as root, or add them yourself"
  say "adding Debian's deb-src lines (/etc/apt/sources.list.d/zorvatto-src.sources)"
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  cat >/etc/apt/sources.list.d/zorvatto-src.sources <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  apt-get update -qq
fi

SDL_CHECKS=$HERE/web/sdl2_checks.cmake
sdl_seed=()
if [ "$record" = 0 ] && [ "$(sed -n '1s/^# emcc //p' "$SDL_CHECKS" 2>/dev/null)" = "$(emcc -dumpversion)" ]; then
  sdl_seed=(-C "$SDL_CHECKS")
fi

versions=$(for p in "${PACKAGES[@]}"; do apt-get source --print-uris -qq "$p" 2>/dev/null | grep -o "'[^']*\.dsc'" | head -1; done)
key=$( (emcc --version | head -1; echo "$versions"; [ ${#sdl_seed[@]} = 0 ] || cat "$SDL_CHECKS") | sha256sum | cut -c1-16)
PREFIX="$CACHE/$key"

build_libraries() {
  local work="$CACHE/work-$key"
  rm -rf "$work" "$PREFIX"
  mkdir -p "$work" "$PREFIX"
  cd "$work"
  say "fetching the sources: ${PACKAGES[*]}"
  apt-get source -qq "${PACKAGES[@]}" >/dev/null 2>&1 || apt-get source -qq "${PACKAGES[@]}"
  say "building them for WebAssembly into $PREFIX (a few minutes; logs: $work/*.log)"
  # Two chains side by side, one a processor: zlib, libogg, libvorbis and
  # libpng (which need zlib or libogg), and SDL2 and libjpeg-turbo. libogg and
  # libvorbis share one autoconf cache, so libvorbis repeats no check.
  (
    set -e
    cd "$work"/zlib-*/ && emconfigure ./configure --static --prefix="$PREFIX" && emmake make -j"$JOBS" libz.a &&
      emmake make install
    cd "$work"/libogg-*/ && emconfigure ./configure --cache-file="$work/config.cache" --prefix="$PREFIX" \
      --disable-shared --enable-static && emmake make -j"$JOBS" && emmake make install
    cd "$work"/libvorbis-*/ && emconfigure ./configure --cache-file="$work/config.cache" --prefix="$PREFIX" \
      --disable-shared --enable-static --with-ogg="$PREFIX" --disable-docs --disable-examples --disable-oggtest &&
      emmake make -j"$JOBS" && emmake make install
    emcmake cmake -S "$work"/libpng1.6-*/ -B "$work/b-png" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$PREFIX" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
      -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
      -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include"
    cmake --build "$work/b-png" && cmake --install "$work/b-png"
  ) >"$work/sound-and-images.log" 2>&1 &
  local chain=$!
  local status=0
  (
    set -e
    emcmake cmake "${sdl_seed[@]}" -S "$work"/libsdl2-*/ -B "$work/b-sdl" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$PREFIX" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
    cmake --build "$work/b-sdl" && cmake --install "$work/b-sdl"
    # CMake cannot measure C types through emcc here: wasm32's sizes are given.
    emcmake cmake -S "$work"/libjpeg-turbo-*/ -B "$work/b-jpeg" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$PREFIX" -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
      -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4
    cmake --build "$work/b-jpeg" && cmake --install "$work/b-jpeg"
  ) >"$work/sdl-and-jpeg.log" 2>&1 || status=1
  wait "$chain" || status=1
  if [ "$status" != 0 ]; then
    for log in "$work"/*.log; do echo "== $log" >&2; tail -20 "$log" >&2; done
    die "building the libraries failed (logs: $work/*.log)"
  fi
  if [ "$record" = 1 ]; then
    record_checks "$work/b-sdl/CMakeCache.txt" >"$SDL_CHECKS"
    say "wrote $SDL_CHECKS"
  fi
  touch "$PREFIX/.complete"
  cd "$HERE"
  rm -rf "$work"
}

# The results of SDL2's configure checks, as CMake takes them back.
record_checks() {
  echo "# emcc $(emcc -dumpversion)"
  echo "# SDL2's configure checks under this emcc, recorded by scripts/web.sh --record-checks."
  grep -E '^(HAVE_[A-Za-z0-9_]*|STDC_HEADERS|LIBC_IS_GLIBC):INTERNAL=' "$1" |
    sed -E 's/^([^:]*):INTERNAL=(.*)$/set(\1 "\2" CACHE INTERNAL "")/'
}

if [ "$record" = 0 ] && [ -f "$PREFIX/.complete" ]; then
  say "libraries from the cache: $PREFIX"
else
  build_libraries
fi

say "building the game into $OUT"
emcmake cmake -S "$HERE/web" -B "$OUT" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORVATTO_WEB_DEPS="$PREFIX" \
  -DZORVATTO_RESOURCES="$DESKTOP/data/res" -DZORVATTO_WEB_MUSIC="$DESKTOP/data/web" \
  -DZORVATTO_ASSETGEN="$DESKTOP/tools/assetgen/assetgen" >"$OUT.configure.log" 2>&1 ||
  { tail -30 "$OUT.configure.log" >&2; die "configuring failed"; }
rm -f "$OUT.configure.log"
cmake --build "$OUT" -j "$JOBS"
say "done: serve $OUT (python3 tests/web/serve.py $OUT 8000 /dev/null) and open http://localhost:8000/zorvatto.html"
