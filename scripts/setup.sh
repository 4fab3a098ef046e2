#!/usr/bin/env bash
# setup.sh -- installs every Debian package the game needs to build, run and be tested.
# Idempotent and non-interactive; runs as root or through sudo.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  libsdl2-dev libpng-dev libjpeg-dev zlib1g-dev libogg-dev libvorbis-dev
  libfreetype-dev fonts-dejavu-core fonts-dejavu-extra
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev sox libebur128-dev
  libgtest-dev libbenchmark-dev
  clang llvm libclang-rt-14-dev
  xvfb xdotool x11-apps x11-utils openbox imagemagick vorbis-tools python3 valgrind
  desktop-file-utils appstream lintian dpkg-dev debhelper devscripts man-db groff-base
  emscripten chromium brotli
  libboost-dev nlohmann-json3-dev libsqlite3-dev libssl-dev libpqxx-dev postgresql curl
  libcurl4-openssl-dev nginx-light wrk
)

missing=()
for package in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
