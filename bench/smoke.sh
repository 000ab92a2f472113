#!/usr/bin/env bash
# make test's look at the step timer of make bench: one installation and its
# removal on a small payload, every step reported, nothing of it left.
#   bench/smoke.sh <win64 build folder>   (in the environment of wine-env.sh)
set -uo pipefail
build=$1
work=$(mktemp -d "$WINEPREFIX/drive_c/bench-smoke.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
# Paths inside the prefix's drive C, whose volume Wine can describe.
winpath() { local p="C:${1#"$WINEPREFIX/drive_c"}"; echo "${p//\//\\}"; }
fail() { echo "bench smoke: $*" >&2; exit 1; }

"$WINE64" "$build/bench/process_bench.exe" payload "$(winpath "$work/setup")" "Z:${build//\//\\}\\setup.exe" \
  "Z:${build//\//\\}\\demo\\6.2.1.0\\TslyCap6.exe" 2 || fail "the payload was not made"
output=$("$WINE64" "$build/bench/step_times.exe" "$(winpath "$work/setup")" "$(winpath "$work/steps")" 2>&1 | tr -d '\r') ||
  fail "step_times ended with status $?: $output"
for step in flow.checks install.space-check install.payload install.log-copy install.shortcuts install.registry bare.copies \
  bare.log-appends-1000-opens bare.log-appends-1000-one-open uninstall.registry uninstall.links uninstall.files \
  uninstall.rest; do
  grep -Eq "^step $step [0-9]+\.[0-9]{4}$" <<<"$output" || fail "no time for $step in: $output"
done
! grep -q warning <<<"$output" || fail "$output"
# 20 folders of 2 files, setup.exe, TslyCap6.exe, the read-me and the payload list.
copied=$(find "$work/steps/plain" -type f | wc -l)
[ "$copied" -eq 44 ] || fail "the bare copy made $copied files, not 44 (with the payload list)"
[ ! -e "$work/steps/installed" ] || fail "the removal left $(find "$work/steps/installed" | head)"
# The thread experiment, once, both ways.
for mode in "" place; do
  output=$("$WINE64" "$build/bench/copy_threads.exe" "$(winpath "$work/setup")" "$(winpath "$work/threads")" 1 $mode 1 2 2>&1 |
    tr -d '\r') || fail "copy_threads $mode ended with status $?: $output"
  for threads in 1 2; do
    grep -Eq "^  $threads thread\(s\): median [0-9]+\.[0-9]{3} s" <<<"$output" || fail "no time for $threads threads in: $output"
  done
  ! grep -q failed <<<"$output" || fail "$output"
  [ -z "$(ls -A "$work/threads" 2>/dev/null)" ] || fail "copy_threads left $(ls -A "$work/threads")"
done
