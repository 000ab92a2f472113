#!/usr/bin/env bash
# make bench: in a fresh Wine prefix, side by side and alternating,
#  - the install run against xcopy /E (bench/InstallBench.cpp, in-process);
#  - whole processes (bench/ProcessBench.cpp): the silent setup against a
#    silent NSIS 3 installer of the same files (no compression, two
#    shortcuts, two registry values) and xcopy /E; the silent uninstall
#    against NSIS's uninstaller until the folder is gone; 10,000 log records
#    against 1,000; the wizard's first page against a bare message box;
#  - one installation and its removal step by step (bench/StepTimes.cpp),
#    each step the median over as many fresh processes.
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
"$top/scripts/build.sh" win64 >/dev/null
"$top/scripts/build.sh" release64 >/dev/null
# The step timer with the same flags as the setup.exe it explains.
cmake --build "$root/release64" --target step_times >/dev/null
env_dir="$root/bench-env"
source "$top/scripts/wine-env.sh"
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
nsi="$env_dir/peer.nsi"
cat >"$nsi" <<NSI
Unicode true
Target amd64-unicode
SetCompress off
Name "Tessaly 6 NSIS"
OutFile "$env_dir/nsis-setup.exe"
InstallDir "\$PROGRAMFILES64\\Tessaly 6 NSIS"
RequestExecutionLevel admin
Section
  SetOutPath "\$INSTDIR"
  File /r "$payload/*.*"
  CreateDirectory "\$SMPROGRAMS\\Tessaly 6 NSIS"
  CreateShortCut "\$SMPROGRAMS\\Tessaly 6 NSIS\\Tessaly 6.lnk" "\$INSTDIR\\TslyCap6.exe"
  CreateShortCut "\$DESKTOP\\Tessaly 6 NSIS.lnk" "\$INSTDIR\\TslyCap6.exe"
  WriteRegStr HKLM "Software\\Corvantis NSIS\\Tessaly 6" "Path" "\$INSTDIR"
  WriteRegStr HKLM "Software\\Corvantis NSIS\\Tessaly 6" "AllUsers" "B"
  WriteUninstaller "\$INSTDIR\\uninst.exe"
SectionEnd
Section "Uninstall"
  Delete "\$SMPROGRAMS\\Tessaly 6 NSIS\\Tessaly 6.lnk"
  RMDir "\$SMPROGRAMS\\Tessaly 6 NSIS"
  Delete "\$DESKTOP\\Tessaly 6 NSIS.lnk"
  DeleteRegKey HKLM "Software\\Corvantis NSIS"
  RMDir /r "\$INSTDIR"
SectionEnd
NSI
makensis -V1 "$nsi"
"$WINE64" "$root/win64/bench/process_bench.exe" run "$runs" "$(winpath "$payload")" \
  "$(winpath "$env_dir/nsis-setup.exe")" "$(winpath "$root/win64/bench/bare_program.exe")" "C:\\bench"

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
