#!/usr/bin/env bash
# make test's look at the package benchmark of make bench: a small payload
# made by the reference payload's script, our package and NSIS's LZMA solid
# and zlib installers of it, each run silently once after the untimed
# round, with every time and peak memory reported and measured.
#   bench/package-smoke.sh <win64 build folder> <tslpack>   (in the environment of wine-env.sh)
set -uo pipefail
build=$1
tslpack=$2
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "$WINEPREFIX/drive_c/bench-package-smoke.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
winpath() { local p="Z:$1"; echo "${p//\//\\}"; }
fail() { echo "bench package smoke: $*" >&2; exit 1; }
source "$top/bench/nsis-installer.sh"

"$top/bench/reference-payload.sh" "$work/application" "$build/demo/6.2.1.0/TslyCap6.exe" 3 2 3 ||
  fail "the payload was not made"
"$tslpack" make "$work/application" -o "$work/setup" --setup "$build/setup.exe" >/dev/null || fail "tslpack make"
"$tslpack" sfx "$work/setup" -o "$work/package.exe" --stub "$build/sfx.exe" >/dev/null || fail "tslpack sfx"
nsis_installer lzma-solid "$work/setup" "$work/nsis-lzma.exe" || fail "makensis (LZMA)"
nsis_installer zlib "$work/setup" "$work/nsis-zlib.exe" || fail "makensis (zlib)"
output=$(timeout 300 "$WINE64" "$build/bench/process_bench.exe" package 1 "$(winpath "$work/runs")" \
  "$(winpath "$work/package.exe")" "$(winpath "$work/nsis-lzma.exe")" "$(winpath "$work/nsis-zlib.exe")" 2>&1 |
  tr -d '\r') || fail "process_bench package ended with status $?: $output"
for series in "our package -s" "NSIS LZMA solid /S" "NSIS zlib /S"; do
  line=$(grep -F "  $series " <<<"$output") || fail "no figures for $series in: $output"
  # A peak of 0.0 MiB is a figure nobody measured.
  grep -Eq "median +[0-9]+\.[0-9]{3} s .* peak memory +[0-9]+\.[0-9] MiB$" <<<"$line" &&
    ! grep -Eq "peak memory +0\.0 MiB" <<<"$line" || fail "unmeasured: $line"
done
grep -q "^RATIO package: ours / NSIS LZMA solid " <<<"$output" && grep -q "^PEAK our package's process " <<<"$output" ||
  fail "no ratio or peak line in: $output"
[ ! -e "$work/runs/installed" ] || fail "the runs left $(find "$work/runs/installed" | head)"
echo "$output"
