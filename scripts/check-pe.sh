#!/usr/bin/env bash
# A shipped program (setup.exe, the package stub sfx.exe) must be a PE32 GUI
# program for Intel 80386.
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
# Imported at load time, before any code of ours can narrow the search:
# only Windows' known DLLs, which Windows takes from its own copies and never
# from the program's folder. Any other library (version.dll, psapi.dll,
# comctl32.dll, ...) is loaded at run time from the system folder.
known_dlls='advapi32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll shell32.dll user32.dll'
imports=$(sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' <<<"$headers" | tr 'A-Z' 'a-z' | tr -d '\r')
[ -n "$imports" ] || fail "no imports found"
for dll in $imports; do
  case " $known_dlls " in
    *" $dll "*) ;;
    *) fail "imports $dll, which is not a known DLL: a planted copy beside setup.exe would be loaded" ;;
  esac
done
echo "check-pe: $exe is a PE32 Windows GUI program for i386 that imports only known DLLs ($(echo $imports))"
