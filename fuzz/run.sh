#!/usr/bin/env bash
# run.sh -- builds the fuzz targets with clang and runs each for SECONDS.
#
#   fuzz/run.sh SECONDS [TARGET...]   build, then fuzz each target (all by default)
#   fuzz/run.sh build                 build only
#   fuzz/run.sh seeds                 rewrite the seed corpus in fuzz/corpus/
#
# Targets: archive_open (a damaged archive opened and read whole through the
# resource layer), decompress (token streams and block headers), roundtrip
# (compress, then decompress unchanged), stage_script (a damaged stage script
# read and every event fired), protected_file (damaged save files through the
# container reader and the table's row checks), media (damaged pictures and
# sounds through DecodeImage and LoadSound), board_upload (any bytes sent to
# the leaderboard server as an HTTP request, answered in the same process).
# The core targets link the game's core library, built with clang under
# $FUZZ_BUILD/core by CMake; board_upload the server's own sources. Binaries go
# to $FUZZ_BUILD (default /tmp/zorvatto-fuzz); each run works on a copy of
# the seed corpus there, and findings (<target>-crash-*, ...) are written
# there too. Exits non-zero
# when a target finds anything. FUZZ_NO_BUILD=1 runs the binaries already
# built, so that targets can run side by side on several cores.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(dirname "$here")"
out="${FUZZ_BUILD:-/tmp/zorvatto-fuzz}"
cxx="${CXX_FUZZ:-clang++-14}"
targets_all=(archive_open decompress roundtrip stage_script protected_file media settings board_upload)
archive_targets=(archive_open decompress roundtrip)
core_targets=(stage_script protected_file media settings)
mkdir -p "$out"

flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -I"$repo/src"
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
archive_sources=("$repo"/src/archive/archive_format.cpp "$repo"/src/archive/archive_compress.cpp
                 "$repo"/src/archive/archive_decompress.cpp "$repo"/src/archive/archive_path.cpp
                 "$repo"/src/archive/archive_image.cpp "$repo"/src/archive/archive_reader.cpp
                 "$repo"/src/platform/resource_file.cpp "$repo"/src/platform/web_resources.cpp)

# compile_objects FOLDER EXTRA-FLAGS SOURCE...: each source to FOLDER/NAME.o, one a core at once.
compile_objects() {
  local folder=$1 extra=$2
  shift 2
  mkdir -p "$folder"
  export cxx folder extra
  export flags_text="${flags[*]}"
  # shellcheck disable=SC2016
  printf '%s\n' "$@" | xargs -P "$(nproc)" -I{} bash -c \
    '$cxx $flags_text $extra -c "$1" -o "$folder/$(basename "$1" .cpp).o"' _ {}
}

build() {
  # The archive sources once, shared by the three archive targets.
  compile_objects "$out/archive-objects" "" "${archive_sources[@]}"
  for target in "${archive_targets[@]}"; do
    "$cxx" "${flags[@]}" "$here/${target}_fuzz.cpp" "$out"/archive-objects/*.o -o "$out/${target}_fuzz"
  done
  # The game's core library with the same sanitizers, then the targets that need it.
  local sanitize="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  cmake -S "$repo" -B "$out/core" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_CXX_FLAGS="$sanitize" \
    -DZORVATTO_TESTS=OFF -DZORVATTO_BENCHMARKS=OFF >"$out/core-configure.log"
  cmake --build "$out/core" --target zorvatto_core zorvatto_system >"$out/core-build.log"
  local libs
  libs=$(pkg-config --libs sdl2 libpng vorbisfile vorbisenc vorbis ogg zlib libavformat libavcodec libavutil libswscale libswresample)
  for target in "${core_targets[@]}"; do
    # shellcheck disable=SC2086
    "$cxx" "${flags[@]}" -I"$out/core/generated" "$here/${target}_fuzz.cpp" "$out/core/libzorvatto_core.a" \
      "$out/core/libzorvatto_system.a" $libs -ljpeg -lpthread -o "$out/${target}_fuzz"
  done
  # The leaderboard server's sources (all but its main), without the game.
  local board_sources=("$here/board_upload_fuzz.cpp")
  for source in "$repo"/src/board/*.cpp; do
    [[ "$source" == */board_main.cpp ]] || board_sources+=("$source")
  done
  compile_objects "$out/board-objects" "-I$out/core/generated" "${board_sources[@]}"
  # shellcheck disable=SC2046
  "$cxx" "${flags[@]}" "$out"/board-objects/*.o "$out/core/libzorvatto_system.a" \
    $(pkg-config --libs sqlite3 libcrypto libpqxx zlib) -lpthread -o "$out/board_upload_fuzz"
}

if [[ "${1:-}" == "seeds" ]]; then
  g++ -std=c++20 -O1 -I"$repo/src" "$here/make_seeds.cpp" "${archive_sources[@]}" -o "$out/make_seeds"
  mkdir -p "$here/corpus/archive_open" "$here/corpus/decompress" "$here/corpus/roundtrip"
  "$out/make_seeds" "$here/corpus"
  exit 0
fi
[[ "${FUZZ_NO_BUILD:-0}" == "1" ]] || build
[[ "${1:-}" == "build" ]] && exit 0
seconds="${1:?usage: fuzz/run.sh SECONDS [TARGET...]}"
shift
targets=("$@")
[[ ${#targets[@]} -eq 0 ]] && targets=("${targets_all[@]}")

status=0
for target in "${targets[@]}"; do
  corpus="$out/corpus-$target"
  mkdir -p "$corpus"
  cp -n "$here/corpus/$target/"* "$corpus/" 2>/dev/null || true
  log="$out/$target.log"
  echo "fuzzing $target for ${seconds}s (log: $log)"
  if ! (cd "$out" && "./${target}_fuzz" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$out/$target-" \
        "$corpus" >"$log" 2>&1); then
    echo "$target: FINDING, see $log"; status=1
  fi
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$log" | sed "s/^/$target: /" || true
done
exit $status
