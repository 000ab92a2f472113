# Sourced by scripts/bench.sh and bench/package-smoke.sh: an NSIS 3 installer
# of a setup folder's files that does what setup.exe does on a first
# installation (the files, a program group link, a desktop link, two
# registry values, an uninstaller).
#   nsis_installer <off|zlib|lzma-solid> <payload folder> <installer.exe>
nsis_installer() {
  local compression=$1 payload=$2 out=$3 line
  case $compression in
    off) line="SetCompress off" ;;
    zlib) line="SetCompressor zlib" ;;
    lzma-solid) line="SetCompressor /SOLID lzma" ;;
    *) echo "nsis_installer: no compression '$compression'" >&2; return 2 ;;
  esac
  local nsi="${out%.exe}.nsi"
  cat >"$nsi" <<NSI
Unicode true
Target amd64-unicode
$line
Name "Tessaly 6 NSIS"
OutFile "$out"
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
}
