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
  *) echo "unknown build: $kind" >&2; exit 2 ;;
esac
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${toolchain[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"
