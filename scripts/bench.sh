#!/usr/bin/env bash
# Runs the benchmarks of bench/ in a fresh Wine prefix: the install run
# against xcopy /E on the same payload, side by side.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${TSL_BUILD_ROOT:-$top/build}
"$top/scripts/build.sh" win64
source "$top/scripts/wine-env.sh"
trap wine_env_stop EXIT
wine_env_start "$root/bench-env"
"$WINE64" "$root/win64/bench/install_bench.exe" "${1:-5}"
