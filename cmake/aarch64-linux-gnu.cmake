# aarch64-linux-gnu.cmake -- cross-compiling for 64-bit ARM Linux with Debian's
# cross compiler (g++-aarch64-linux-gnu) against the arm64 libraries installed
# side by side with the build machine's own (dpkg --add-architecture arm64;
# libsdl2-dev:arm64 ...): they live in /usr/lib/aarch64-linux-gnu, their headers
# in /usr/include and /usr/include/aarch64-linux-gnu, so no sysroot is needed.
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DZORVATTO_GAME_ONLY=ON
#
# The compile flags are the desktop build's own (cmake/game_rules.cmake), so the
# game's arithmetic is the same: no fused multiply-add contraction, which GCC
# would otherwise use freely on ARM, where fmadd is always there.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The searches for libraries and CMake package files look in the folders of
# this library architecture (/usr/lib/aarch64-linux-gnu) before the shared ones,
# and never in the build machine's /usr/lib/x86_64-linux-gnu.

# pkg-config answers for the arm64 .pc files (the wrapper comes with pkgconf:arm64).
set(PKG_CONFIG_EXECUTABLE /usr/bin/aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for aarch64")

# Programs built here run under user-mode emulation.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
