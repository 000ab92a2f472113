#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer in ${TSL_BUILD_ROOT:-build}/fuzz
# and runs each in turn for the given number of seconds (default 20), or until
# it has executed the given number of inputs (-runs; no limit by default),
# whichever comes first, starting from the seed corpus in
# tests/fuzz/corpus/<target>. New inputs found go to the build folder, never
# into the committed corpus; crashes are left there too. Each target ends
# with one summary line: executions, seconds, crash inputs.
#   scripts/fuzz.sh [-runs N] [seconds] [target...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=-1
if [ "${1:-}" = "-runs" ]; then runs=$2; shift 2; fi
seconds=${1:-20}
shift || true
build="${TSL_BUILD_ROOT:-$top/build}/fuzz"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$top"/tests/fuzz/*Fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

status=0
for target in "${targets[@]}"; do
  work="$build/fuzz-runs/$target"
  mkdir -p "$work/corpus" "$work/artifacts"
  touch "$work/started"
  echo "=== $target for ${seconds}s$([ "$runs" -ge 0 ] && echo " or $runs executions")"
  start=$(date +%s)
  "$build/tests/fuzz/$target" -max_total_time="$seconds" -runs="$runs" -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "$top/tests/fuzz/corpus/$target" \
    2>"$work/log" || status=1
  elapsed=$(( $(date +%s) - start ))
  grep -E '^stat::peak_rss|SUMMARY|broken:' "$work/log" || true
  crashes=$(find "$work/artifacts" -type f -newer "$work/started" | wc -l)
  find "$work/artifacts" -type f -newer "$work/started" | sed 's/^/crash input: /'
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -n 1)
  echo "summary: $target executions=${executions:-?} seconds=$elapsed crashes=$crashes"
done
exit $status
