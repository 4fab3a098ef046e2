#!/usr/bin/env bash
# run.sh -- builds the archive fuzz targets with clang and runs each for SECONDS.
#
#   fuzz/run.sh SECONDS [TARGET...]   build, then fuzz each target (all by default)
#   fuzz/run.sh build                 build only
#   fuzz/run.sh seeds                 rewrite the seed corpus in fuzz/corpus/
#
# Targets: archive_open (a damaged archive opened and read whole through the
# resource layer), decompress (token streams and block headers), roundtrip
# (compress, then decompress unchanged). Binaries go to $FUZZ_BUILD (default
# /tmp/zorvatto-fuzz); each run works on a copy of the seed corpus there, and
# findings (<target>-crash-*, ...) are written there too. Exits non-zero
# when a target finds anything. FUZZ_NO_BUILD=1 runs the binaries already
# built, so that targets can run side by side on several cores.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(dirname "$here")"
out="${FUZZ_BUILD:-/tmp/zorvatto-fuzz}"
cxx="${CXX_FUZZ:-clang++-14}"
targets_all=(archive_open decompress roundtrip)
mkdir -p "$out"

flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -I"$repo/src"
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
archive_sources=("$repo"/src/archive/archive_format.cpp "$repo"/src/archive/archive_compress.cpp
                 "$repo"/src/archive/archive_decompress.cpp "$repo"/src/archive/archive_path.cpp
                 "$repo"/src/archive/archive_image.cpp "$repo"/src/archive/archive_reader.cpp
                 "$repo"/src/platform/resource_file.cpp)

build() {
  for target in "${targets_all[@]}"; do
    "$cxx" "${flags[@]}" "$here/${target}_fuzz.cpp" "${archive_sources[@]}" -o "$out/${target}_fuzz"
  done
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
