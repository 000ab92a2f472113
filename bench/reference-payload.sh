#!/usr/bin/env bash
# The reference payload of the package benchmark, made again from what the
# test environment installs (scripts/deps.sh), so that anyone can measure
# the same files: the 60 largest PE libraries of Debian's Wine build
# (x86_64-windows and i386-windows), stripped; 59 HTML pages of the
# installed documentation; 100 PNG icons of the icon themes; with the
# stand-in application TslyCap6.exe as an application folder. The choice
# is by size, then by path, so the same machine state gives the same files.
#   bench/reference-payload.sh <application folder> <TslyCap6.exe> [libraries html icons]
set -euo pipefail
out=$1
application=$2
libraries=${3:-60}
pages=${4:-59}
icons=${5:-100}
rm -rf "$out"
mkdir -p "$out/Libraries" "$out/Documentation" "$out/Icons"
cp "$application" "$out/TslyCap6.exe"
# A flat, unique name for a path: its parts joined by "_".
flat() { local p=${1#/usr/share/}; p=${p#doc/}; p=${p#icons/}; echo "${p//\//_}"; }

# Each list is made whole before it is cut: a cut pipe would end the script.
largest=$(find /usr/lib/x86_64-linux-gnu/wine/x86_64-windows /usr/lib/x86_64-linux-gnu/wine/i386-windows \
  -maxdepth 1 -type f -name "*.dll" -printf "%s %p\n" | LC_ALL=C sort -k1,1nr -k2,2)
sed -n "1,${libraries}p" <<<"$largest" | while read -r _ path; do
  arch=$(basename "$(dirname "$path")")
  target="$out/Libraries/${arch%%-*}_$(basename "$path")"
  cp "$path" "$target"
  case $arch in
    x86_64*) x86_64-w64-mingw32-strip "$target" ;;
    *) i686-w64-mingw32-strip "$target" ;;
  esac
done
# The first `count` of the paths on standard input into `folder`, leaving
# out a name that another took already in another case (Windows' names
# are one in any case).
copy_first() {
  local folder=$1 count=$2 path name
  declare -A taken=()
  while [ "$count" -gt 0 ] && read -r path; do
    name=$(flat "$path")
    [ -z "${taken[${name,,}]:-}" ] || continue
    taken[${name,,}]=1
    cp "$path" "$folder/$name"
    count=$((count - 1))
  done
}
html=$(find /usr/share/doc -type f -name '*.html' | LC_ALL=C sort)
copy_first "$out/Documentation" "$pages" <<<"$html"
png=$(find /usr/share/icons -type f -name '*.png' | LC_ALL=C sort)
copy_first "$out/Icons" "$icons" <<<"$png"
# The same time on every file: the package records it.
find "$out" -type f -exec touch -d '2026-01-01 00:00:00 UTC' {} +
