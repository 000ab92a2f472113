#!/usr/bin/env bash
# The shipped setup.exe must be a PE32 GUI program for Intel 80386.
set -euo pipefail
exe=$1
headers=$(i686-w64-mingw32-objdump -f -p "$exe")
fail() { echo "check-pe: $exe: $1" >&2; exit 1; }
grep -q 'file format pei-i386' <<<"$headers" || fail "not PE32 (pei-i386)"
grep -q 'architecture: i386' <<<"$headers" || fail "not for Intel 80386"
grep -Eq '^Magic[[:space:]]+010b' <<<"$headers" || fail "optional header is not PE32 (magic 010b)"
grep -Eq '^Subsystem[[:space:]]+00000002' <<<"$headers" || fail "not a Windows GUI program"
# Nothing beyond system DLLs: a static build.
if grep -Ei 'DLL Name: (libgcc|libstdc|libwinpthread)' <<<"$headers"; then fail "needs mingw runtime DLLs"; fi
echo "check-pe: $exe is a PE32 Windows GUI program for i386"
