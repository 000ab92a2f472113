#!/usr/bin/env bash
# The release build's setup.exe: a PE32 GUI program (check-pe.sh), at most
# 256 KB, its debug information beside it and named by a debug link, and
# the same bytes when the same source is built again in another folder.
# Usage: check-release.sh <release build folder>
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$1
exe="$build/setup.exe"
limit=$((256 * 1024))
fail() { echo "check-release: $1" >&2; exit 1; }

"$top/scripts/check-pe.sh" "$exe"
size=$(stat -c %s "$exe")
[ "$size" -le "$limit" ] || fail "$exe is $size bytes, more than $limit"
[ -s "$exe.debug" ] || fail "no debug information beside $exe"
i686-w64-mingw32-objdump -s -j .gnu_debuglink "$exe" 2>/dev/null | grep -q 'setup\.exe\.debug' ||
  fail "$exe has no debug link to setup.exe.debug"
if i686-w64-mingw32-objdump -h "$exe" | grep -q '\.debug_'; then fail "$exe still holds debug sections"; fi

# A second build from the same source in a folder of another name and depth.
again=$(mktemp -d /tmp/tsl-release-again.XXXXXX)
trap 'rm -rf "$again"' EXIT
TSL_BUILD_ROOT="$again/elsewhere" "$top/scripts/build.sh" release >/dev/null
for file in setup.exe setup.exe.debug; do
  cmp -s "$build/$file" "$again/elsewhere/release/$file" || fail "$file differs when built in another folder"
done
echo "check-release: $exe is $size bytes ($(( (size + 1023) / 1024 )) KB), with its debug link, and builds to the same bytes elsewhere"
