#!/usr/bin/env bash
# Configures and builds one of the three builds: native, win64 or win32.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kind=$1
build="${TSL_BUILD_ROOT:-$top/build}/$kind"
case "$kind" in
  native) toolchain=() ;;
  win64) toolchain=(-DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-x86_64.cmake"
                    -DCMAKE_CROSSCOMPILING_EMULATOR="$top/scripts/wine-run") ;;
  win32) toolchain=(-DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" -DBUILD_TESTING=OFF) ;;
  # The shipped program alone, with the release flags; release64 is the
  # same on x86_64, for the end-to-end tests that guard against faults that
  # only the optimiser brings out.
  release) toolchain=(-DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686-release.cmake" -DBUILD_TESTING=OFF) ;;
  release64) toolchain=(-DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-x86_64-release.cmake" -DBUILD_TESTING=OFF) ;;
  *) echo "unknown build: $kind" >&2; exit 2 ;;
esac
case "$kind" in
  release | release64) type=MinSizeRel targets=(--target setup sfx) ;;
  *) type=RelWithDebInfo targets=() ;;
esac
# Through the compiler cache when the machine has ccache; TSL_CCACHE=0
# compiles everything again. Never the program that ships: ccache passes
# include folders as relative paths, which changes its debug information,
# and its bytes must not depend on what a machine's cache holds.
launcher=
if [ "$kind" != release ] && [ "${TSL_CCACHE:-1}" != 0 ] && command -v ccache >/dev/null; then
  launcher=$top/scripts/compiler-cache
fi
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=$type "${toolchain[@]}" \
  -DCMAKE_C_COMPILER_LAUNCHER="$launcher" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" >/dev/null
cmake --build "$build" -j "${TSL_JOBS:-$(nproc)}" "${targets[@]}"
