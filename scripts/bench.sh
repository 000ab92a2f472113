#!/usr/bin/env bash
# make bench: in a fresh Wine prefix, side by side and alternating,
#  - the install run against xcopy /E (bench/InstallBench.cpp, in-process);
#  - whole processes (bench/ProcessBench.cpp): the silent setup against a
#    silent NSIS 3 installer of the same files (no compression, two
#    shortcuts, two registry values) and xcopy /E; the silent uninstall
#    against NSIS's uninstaller until the folder is gone; 10,000 log records
#    against 1,000; the wizard's first page against a bare message box;
#  - one download (bench/reference-payload.sh: Wine's largest libraries,
#    documentation pages and icons): our package against NSIS 3 LZMA solid
#    and NSIS zlib, size, silent run until installed and peak memory;
#  - one installation and its removal step by step (bench/StepTimes.cpp),
#    each step the median over as many fresh processes;
#  - the payload's files copied by 1, 2, 4 and 8 threads at once, bare and
#    as the payload transfer places a new file (bench/CopyThreads.cpp).
# The setup.exe measured, and the step timer, are x86_64 builds made with the
# release flags.
# Usage: scripts/bench.sh [runs]   (at least 5; default 5)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${TSL_BUILD_ROOT:-$top/build}
runs=${1:-5}
[ "$runs" -ge 5 ] || runs=5
command -v makensis >/dev/null || {
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q nsis >/dev/null
}
"$top/scripts/build.sh" native >/dev/null
"$top/scripts/build.sh" release >/dev/null
"$top/scripts/build.sh" win64 >/dev/null
"$top/scripts/build.sh" release64 >/dev/null
# The step timer with the same flags as the setup.exe it explains.
cmake --build "$root/release64" --target step_times copy_threads >/dev/null
env_dir="$root/bench-env"
source "$top/scripts/wine-env.sh"
source "$top/bench/nsis-installer.sh"
trap wine_env_stop EXIT
wine_env_start "$env_dir" >/dev/null
winpath() { local p="Z:$1"; echo "${p//\//\\}"; }

echo "== the install run against xcopy /E, in-process"
"$WINE64" "$root/win64/bench/install_bench.exe" "$runs"

echo "== whole processes"
payload="$env_dir/setup-folder"
rm -rf "$payload"
"$WINE64" "$root/win64/bench/process_bench.exe" payload "$(winpath "$payload")" \
  "$(winpath "$root/release64/setup.exe")" "$(winpath "$root/win64/demo/6.2.1.0/TslyCap6.exe")"
nsis_installer off "$payload" "$env_dir/nsis-setup.exe"
"$WINE64" "$root/win64/bench/process_bench.exe" run "$runs" "$(winpath "$payload")" \
  "$(winpath "$env_dir/nsis-setup.exe")" "$(winpath "$root/win64/bench/bare_program.exe")" "C:\\bench"

echo "== one download: our package against NSIS 3 LZMA solid and NSIS zlib, on the reference payload"
reference="$env_dir/reference"
"$top/bench/reference-payload.sh" "$reference/application" "$root/win64/demo/6.2.1.0/TslyCap6.exe"
rm -rf "$reference/setup"
"$root/native/tslpack" make "$reference/application" -o "$reference/setup" --setup "$root/release64/setup.exe" |
  grep -v ': warning: ' || true
# The stub with the shipped flags for the x86_64 processor that wine64 runs.
"$root/native/tslpack" sfx "$reference/setup" -o "$reference/package.exe" --stub "$root/release64/sfx.exe"
nsis_installer lzma-solid "$reference/setup" "$reference/nsis-lzma.exe"
nsis_installer zlib "$reference/setup" "$reference/nsis-zlib.exe"
files=$(find "$reference/setup" -type f | wc -l)
bytes=$(find "$reference/setup" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
echo "Reference payload: $files files, $(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }') MB"
size_of() { stat -c %s "$1"; }
for name in package nsis-lzma nsis-zlib; do
  printf '  %-34s %10d bytes  (%.2f MB)\n' "$name.exe" "$(size_of "$reference/$name.exe")" \
    "$(awk -v b="$(size_of "$reference/$name.exe")" 'BEGIN { print b / 1e6 }')"
done
awk -v ours="$(size_of "$reference/package.exe")" -v lzma="$(size_of "$reference/nsis-lzma.exe")" \
  -v zlib="$(size_of "$reference/nsis-zlib.exe")" 'BEGIN {
    r = ours / lzma; printf "RATIO %-44s %6.2fx  goal <= 0.90  %s\n", "package size: ours / NSIS LZMA solid", r, r <= 0.90 ? "met" : "NOT MET"
    printf "RATIO %-44s %6.2fx\n", "package size: ours / NSIS zlib", ours / zlib }'
stub=$(size_of "$root/release/sfx.exe")
echo "  the shipped stub (i686): $stub bytes, goal <= 65536 $([ "$stub" -le 65536 ] && echo met || echo 'NOT MET')"
"$WINE64" "$root/win64/bench/process_bench.exe" package "$runs" "C:\\bench-package" \
  "$(winpath "$reference/package.exe")" "$(winpath "$reference/nsis-lzma.exe")" "$(winpath "$reference/nsis-zlib.exe")"

echo "== one installation and its removal, step by step (median of $runs processes)"
for run in $(seq 1 "$runs"); do
  "$WINE64" "$root/release64/bench/step_times.exe" "$(winpath "$payload")" "C:\\bench\\steps"
  rm -rf "$WINEPREFIX/drive_c/bench/steps"
done | tr -d '\r' | awk '$1 == "step" { if (!($2 in times)) names[++n] = $2; times[$2] = times[$2] " " $3 }
  END {
    for (i = 1; i <= n; ++i) {
      count = split(times[names[i]], t, " ")
      for (a = 1; a <= count; ++a) for (b = a + 1; b <= count; ++b) if (t[b] < t[a]) { x = t[a]; t[a] = t[b]; t[b] = x }
      median = count % 2 ? t[(count + 1) / 2] : (t[count / 2] + t[count / 2 + 1]) / 2
      printf "  %-34s median %8.3f s  (%.3f - %.3f)\n", names[i], median, t[1], t[count]
    }
  }'

echo "== the payload's files copied by several threads at once (median of $runs runs each)"
"$WINE64" "$root/release64/bench/copy_threads.exe" "$(winpath "$payload")" "C:\\bench\\threads" "$runs" 1 2 4 8 | grep -v '^copy '
"$WINE64" "$root/release64/bench/copy_threads.exe" "$(winpath "$payload")" "C:\\bench\\threads" "$runs" place 1 4 |
  grep -v '^copy '
