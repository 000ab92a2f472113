#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer in ${TSL_BUILD_ROOT:-build}/fuzz
# and runs each for the given number of seconds (default 20), starting from
# the seed corpus in tests/fuzz/corpus/<target>. New inputs found go to the
# build folder, never into the committed corpus; crashes are left there too.
#   scripts/fuzz.sh [seconds] [target...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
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
  echo "=== $target for ${seconds}s"
  "$build/tests/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "$top/tests/fuzz/corpus/$target" \
    2>"$work/log" || status=1
  grep -E '^stat::number_of_executed_units|^stat::peak_rss|SUMMARY|broken:' "$work/log" || true
  find "$work/artifacts" -type f -newer "$work/started" | sed 's/^/crash input: /'
done
exit $status
