#!/usr/bin/env bash
# Every test: the builds (native, the release build, win64 and the release
# build's x86_64 twin), the native unit tests, the Windows tests under wine64,
# and the 32-bit run of the shipped program where its environment is cached.
# Exits non-zero when anything fails.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
root=${TSL_BUILD_ROOT:-$top/build}
started=$(date +%s)
source "$top/scripts/wine-env.sh"
test32_pid=
# The Wine environment and the 32-bit run end with this script, however it ends.
stop_all() {
  wine_env_stop
  [ -z "$test32_pid" ] || kill "$test32_pid" 2>/dev/null
}
trap stop_all EXIT
# A signal ends the run through the EXIT trap too.
trap 'exit 130' INT TERM
# Each step says when it starts, in seconds from the start of the run.
stage() { echo "=== [$(($(date +%s) - started)) s] $*"; }

"$top/scripts/deps.sh" || exit 1
build() {
  stage "build $1"
  "$top/scripts/build.sh" "$1" || exit 1
}
# The 32-bit run of what ships (scripts/test32.sh) needs the native tools
# and the release build; it then runs beside everything else, where
# "make test32" has made its environment. TSL_TEST32=0 leaves it out.
build native
build release
test32_skipped=
if [ "${TSL_TEST32:-}" = 0 ]; then
  test32_skipped="left out (TSL_TEST32=0)"
elif ! "$top/scripts/test32.sh" --is-ready; then
  test32_skipped="no cached environment; 'make test32' makes it once (about 4 min), and make test runs them from then on"
else
  stage "the 32-bit run of what ships starts in the background"
  "$top/scripts/test32.sh" --if-ready >"$root/test32.log" 2>&1 &
  test32_pid=$!
fi
build win64
build release64
stage "the shipped program: size, debug link, the same bytes from another folder"
"$top/scripts/check-release.sh" "$root/release" || exit 1

status=0
failed=()
# failing STEP: the step is named again at the end, where a short log shows it.
failing() {
  status=1
  failed+=("$1")
}
# ctest_in FOLDER STEP [ctest argument...]: a failing test is named at the end.
ctest_in() {
  local folder=$1 step=$2
  shift 2
  (cd "$folder" && ctest --output-on-failure "$@") && return 0
  failing "$step: $(paste -sd' ' "$folder/Testing/Temporary/LastTestsFailed.log" 2>/dev/null)"
}
stage "native tests"
ctest_in "$root/native" "native tests" -j "$(nproc)"

stage "tslpack sign with a key on a token (SoftHSM 2), and make release with it"
"$top/tests/package/token-sign.sh" "$root" || failing "token signing"
stage "tslpack's warnings of unsigned programs and packages, and of a key Smart App Control refuses"
"$top/tests/package/signature-warnings.sh" "$root" || failing "signature warnings"
stage "the mutation campaign's mutations still apply (make mutants runs them)"
"$top/scripts/mutants.py" --check || failing "mutations of make mutants"

stage "fuzz targets, a short run each from their seeds"
"$top/scripts/fuzz.sh" 10 || failing "fuzz targets"

stage "Windows tests under wine64"
wine_env_start "$root/win64/test-env" || exit 1
# The code page 932 pass and the wizard in each language run after, each in
# a Wine environment of its own: once a program of another locale has run,
# this Wine's desktop and services serve each later GUI program of the
# session more slowly (0.67 s a wizard test became 1.8 s in one of six runs).
ctest_in "$root/win64" "Windows tests" -E '^(lang|cp932)[.]'
stage "tslpack end to end: make, check, install and uninstall a package"
"$top/tests/package/make-and-install.sh" "$root" || failing "tslpack end to end"
stage "the self-extracting package: built, signed, verified, installed, and refused when damaged"
"$top/tests/package/sfx.sh" "$root" || failing "self-extracting package"
stage "tslpack explain end to end: three packages, first and over an earlier installation"
"$top/tests/package/explain-and-install.sh" "$root" || failing "tslpack explain"
stage "the docs' commands, pasted as they stand: the signature check, trying it by hand"
"$top/tests/package/doc-commands.sh" "$root" || failing "the docs' commands"
stage "tslpack deploy: winget manifests against their schemas, the detection rule against an installation"
"$top/tests/package/deploy.sh" "$root" || failing "tslpack deploy"
stage "end-to-end tests on the x86_64 build made with the release flags"
release64_setup="Z:$root/release64/setup.exe"
# Each listed name must still name a test: a renamed test would otherwise
# drop out of this step without a word.
unmatched=()
while IFS= read -r pattern; do
  [ -n "$pattern" ] || continue
  (cd "$root/win64" && ctest -N -R "$pattern") | grep -q '^Total Tests: [1-9]' || unmatched+=("$pattern")
done <"$top/tests/e2e/release-flags-tests.txt"
if [ ${#unmatched[@]} -gt 0 ]; then
  failing "release-flags tests: no test matches ${unmatched[*]}"
fi
TSL_SETUP_UNDER_TEST="${release64_setup//\//\\}" ctest_in "$root/win64" "release-flags tests" \
  -R "$(paste -sd'|' "$top/tests/e2e/release-flags-tests.txt")"
# Last, since its NSIS and our uninstalls leave this Wine session's desktop
# slower for every GUI test that would follow.
stage "the package benchmark's smoke: our package, NSIS LZMA solid and zlib on a small payload"
"$top/bench/package-smoke.sh" "$root/win64" "$root/native/tslpack" >"$root/package-smoke.log" 2>&1 ||
  { cat "$root/package-smoke.log"; failing "package benchmark smoke"; }
# Every Windows test above ran on the server and the service manager that the
# environment started; had either ended or doubled, later tests would have
# paid a Wine start or a service manager's time-out of their own.
stage "the Wine environment's server"
wine_env_check_server || failing "the wineserver of the Windows tests"
wine_env_stop
stage "the names again in Windows' code page 932, in a Wine session of its own"
wine_env_start "$root/win64/cp932-env" || exit 1
ctest_in "$root/win64" "Windows tests in code page 932" -R '^cp932[.]'
wine_env_check_server || failing "the wineserver of the code page 932 tests"
wine_env_stop
stage "the wizard in each language, in a Wine session of its own"
wine_env_start "$root/win64/lang-env" || exit 1
ctest_in "$root/win64" "Windows tests in each language" -R '^lang[.]'
wine_env_check_server || failing "the wineserver of the language tests"
wine_env_stop
if [ -n "$test32_pid" ]; then
  stage "the 32-bit run of what ships (scripts/test32.sh --if-ready)"
  wait "$test32_pid" || failing "32-bit run"
  test32_pid=
  cat "$root/test32.log"
else
  echo "32-bit scenarios skipped: $test32_skipped"
fi

stage "end"
for step in "${failed[@]}"; do echo "failed: $step"; done
if [ $status -eq 0 ]; then echo "ALL TESTS PASSED"; else echo "TESTS FAILED"; fi
exit $status
