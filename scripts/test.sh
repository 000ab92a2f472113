#!/usr/bin/env bash
# Every test: the builds (native, win64, and the release build with its x86_64
# twin), the native unit tests, then the Windows
# tests under wine64. Exits non-zero when anything fails.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
root=${TSL_BUILD_ROOT:-$top/build}
started=$(date +%s)
# Each step says when it starts, in seconds from the start of the run.
stage() { echo "=== [$(($(date +%s) - started)) s] $*"; }

"$top/scripts/deps.sh" || exit 1
for kind in native win64 release release64; do
  stage "build $kind"
  "$top/scripts/build.sh" "$kind" || exit 1
done
stage "the shipped program: size, debug link, the same bytes from another folder"
"$top/scripts/check-release.sh" "$root/release" || exit 1

status=0
stage "native tests"
(cd "$root/native" && ctest --output-on-failure -j "$(nproc)") || status=1

stage "fuzz targets, a short run each from their seeds"
"$top/scripts/fuzz.sh" 10 || status=1

stage "Windows tests under wine64"
source "$top/scripts/wine-env.sh"
trap wine_env_stop EXIT
wine_env_start "$root/win64/test-env" || exit 1
(cd "$root/win64" && ctest --output-on-failure) || status=1
stage "tslpack end to end: make, check, install and uninstall a package"
"$top/tests/package/make-and-install.sh" "$root" || status=1
stage "the self-extracting package: built, signed, verified, installed, and refused when damaged"
"$top/tests/package/sfx.sh" "$root" || status=1
stage "tslpack explain end to end: three packages, first and over an earlier installation"
"$top/tests/package/explain-and-install.sh" "$root" || status=1
stage "end-to-end tests on the x86_64 build made with the release flags"
release64_setup="Z:$root/release64/setup.exe"
(cd "$root/win64" && TSL_SETUP_UNDER_TEST="${release64_setup//\//\\}" ctest --output-on-failure \
  -R "$(cat "$top/tests/e2e/release-flags-tests.txt" | paste -sd'|')") || status=1
wine_env_stop
trap - EXIT

stage "end"
if [ $status -eq 0 ]; then echo "ALL TESTS PASSED"; else echo "TESTS FAILED"; fi
exit $status
