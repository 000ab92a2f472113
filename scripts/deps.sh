#!/usr/bin/env bash
# Installs what the builds and tests need on a Debian 12 machine; a no-op
# when everything is there already.
set -euo pipefail

packages=(
  cmake make ccache g++ clang libclang-rt-14-dev googletest libgtest-dev
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32
  wine wine64 xvfb x11-utils imagemagick
  osslsigncode openssl pkg-config libglib2.0-dev liblzma-dev lzma-dev nsis
  python3-jsonschema python3-yaml softhsm2 libengine-pkcs11-openssl opensc
  locales
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q "${missing[@]}"
