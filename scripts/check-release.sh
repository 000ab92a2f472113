#!/usr/bin/env bash
# The release build's setup.exe and the package stub sfx.exe: PE32 GUI
# programs (check-pe.sh) that pass BinSkim's binary rules
# (check-binskim.py), at most 384 KB (with its ten translations) and 64 KB, their debug information
# beside them and named by a debug link, and the same bytes when the same
# source is built again in another folder.
# Usage: check-release.sh <release build folder>
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$1
fail() { echo "check-release: $1" >&2; exit 1; }

# check_program <name> <limit in bytes>
check_program() {
  local exe="$build/$1" limit=$2 size
  "$top/scripts/check-pe.sh" "$exe"
  size=$(stat -c %s "$exe")
  [ "$size" -le "$limit" ] || fail "$exe is $size bytes, more than $limit"
  [ -s "$exe.debug" ] || fail "no debug information beside $exe"
  i686-w64-mingw32-objdump -s -j .gnu_debuglink "$exe" 2>/dev/null | grep -q "${1//./\\.}\\.debug" ||
    fail "$exe has no debug link to $1.debug"
  if i686-w64-mingw32-objdump -h "$exe" | grep -q '\.debug_'; then fail "$exe still holds debug sections"; fi
  echo "check-release: $exe is $size bytes ($(( (size + 1023) / 1024 )) KB, at most $((limit / 1024)) KB), with its debug link"
}
check_program setup.exe $((384 * 1024))
check_program sfx.exe $((64 * 1024))

# BinSkim's binary rules for a 32-bit desktop program, read from the headers.
for exe in setup.exe sfx.exe; do
  "$top/scripts/check-binskim.py" "$build/$exe" || fail "$exe misses a rule of Microsoft's binary checks"
done
# The image says it registers no SEH handler: true only while no instruction
# of it reaches the thread's handler list, the first field of its TEB at
# %fs:0 (%fs:0x18, the TEB's own address, is not that list). Every handler
# registration on i386 goes through that field.
for exe in setup.exe sfx.exe; do
  seh=$(i686-w64-mingw32-objdump -d "$build/$exe" | grep -E '%fs:(0x0\b|0\b|\()' || true)
  [ -z "$seh" ] || fail "$exe is marked as registering no SEH handler, yet its code reaches %fs:0:
$seh"
  echo "check-release: $exe: no instruction reaches %fs:0, the SEH handler list; it is marked NO_SEH by right"
done
# The shipped program looks IsWow64Process up by name at start-up; a name
# spelt otherwise would find nothing on any Windows, and plain 32-bit
# Windows (make test32) would not show it. The name must be there whole.
LC_ALL=C grep -qaP '\x00IsWow64Process\x00' "$build/setup.exe" ||
  fail "setup.exe does not look up IsWow64Process by that name"
echo "check-release: setup.exe looks up IsWow64Process by its name"

# A second build from the same source in a folder of another name and depth.
again=$(mktemp -d /tmp/tsl-release-again.XXXXXX)
trap 'rm -rf "$again"' EXIT
# Compiled again, not taken from the compiler cache, or this proves nothing.
TSL_CCACHE=0 TSL_BUILD_ROOT="$again/elsewhere" "$top/scripts/build.sh" release >/dev/null
for file in setup.exe setup.exe.debug sfx.exe sfx.exe.debug; do
  cmp -s "$build/$file" "$again/elsewhere/release/$file" || fail "$file differs when built in another folder"
done
echo "check-release: both build to the same bytes elsewhere"
