#!/usr/bin/env bash
# tslpack explain against the installer itself: for three packages (the
# sample package as `tslpack make` writes it; one with subfolders, a renaming
# copy and a folder that exists only on an upgrade; one with x64 and ind
# records), explain's folders and files are what a silent install by its
# setup.exe under wine64 left, on a first installation and over the earlier
# one. Needs the Wine environment of scripts/wine-env.sh; usage:
# explain-and-install.sh <build root>
set -uo pipefail
root=$1
tslpack="$root/native/tslpack"
work=$(mktemp -d /tmp/tslpack-explain.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
source "$(dirname "$0")/time-limit.sh"
fail() {
  echo "tslpack explain end to end: $1" >&2
  failures=$((failures + 1))
}

# Files and folders (with a trailing /) below a folder, in lower case as
# Windows compares names.
listing() {
  [ -d "$1" ] || return 0
  (cd "$1" && { find . -mindepth 1 -type f; find . -mindepth 1 -type d -printf '%p/\n'; }) |
    sed 's|^\./||' | tr 'A-Z' 'a-z' | sort
}
# The names an explanation gives after a marker, as listing() gives them.
named() { sed -n "s/^  TslUnInst\.log:[0-9]*: $1 //p" | tr '\\' '/' | tr 'A-Z' 'a-z'; }
placed() { named 'file .* ->' | sed 's/, unless windows finds the library elsewhere$//'; }
made() { named folder | sed 's| (there already)$||; s|$|/|'; }
removed() { named deletes; named 'removes the empty folder' | sed 's|$|/|'; }

# The default install folder: a first installation goes there (a folder
# given with -instdir must exist already), and an upgrade finds it again.
default_dirs=("$WINEPREFIX/drive_c/Program Files (x86)/Tessaly 6" "$WINEPREFIX/drive_c/Program Files/Tessaly 6")
install_dir() {
  local dir
  for dir in "${default_dirs[@]}"; do [ -d "$dir" ] && echo "$dir" && return; done
  echo "${default_dirs[0]}"
}

# install_and_compare <package> <label> <status>: a silent install of the
# package, over what the install folder holds, against explain's account;
# setup ends with the status (as the shell sees it, modulo 256).
install_and_compare() {
  local package=$1 label=$2 status=$3 dir over=() explanation before expected actual
  dir=$(install_dir)
  [ -d "$dir" ] && over=(--over "$dir")
  explanation=$("$tslpack" explain "$package" --64bit "${over[@]}") || {
    fail "$label: tslpack explain failed"
    return
  }
  before=$(listing "$dir")
  if grep -q "takes back what it placed" <<<"$explanation"; then
    # A first installation that fails leaves what was there before.
    expected=$(printf '%s\n' "$before" | sed '/^$/d' | sort -u)
  else
    expected=$({
      comm -23 <(printf '%s\n' "$before" | sed '/^$/d') <(printf '%s\n' "$explanation" | removed | sort)
      printf '%s\n' "$explanation" | placed
      printf '%s\n' "$explanation" | made
      echo tsluninst.log
    } | sed '/^$/d' | sort -u)
  fi
  (cd "$package" && windows "$label" setup.exe -s)
  local ended=$?
  [ "$ended" -eq "$status" ] || fail "$label: setup.exe -s ended with status $ended, not $status"
  dir=$(install_dir)
  actual=$(listing "$dir")
  if [ "$expected" = "$actual" ]; then
    if grep -q "takes back what it placed" <<<"$explanation"; then
      echo "  $label: taken back as explained"
    else
      echo "  $label: $(printf '%s\n' "$explanation" | placed | wc -l) files placed as explained"
    fi
  else
    fail "$label: explain and the installation differ (< explained, > installed):
$(diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual"))
$explanation"
  fi
}

# first_and_over <package> <name> <status of the first>: first, then over
# the first after a file it deletes was left behind (a complete installation,
# status 0); then the uninstaller clears the machine for the next package.
first_and_over() {
  local package=$1 name=$2 first_status=$3 dir
  rm -rf "${default_dirs[@]}"
  install_and_compare "$package" "$name, first installation" "$first_status"
  dir=$(install_dir)
  if [ "$first_status" -ne 0 ]; then
    # Taken back: there is nothing to go over, nor to uninstall.
    [ ! -e "$dir" ] || fail "$name: the failed first installation left $(listing "$dir" | paste -sd' ')"
    return
  fi
  printf 'stale' >"$dir/stale.txt"
  install_and_compare "$package" "$name, over the first" 0
  windows "$name" "$dir/TslUnInst.exe" -s || fail "$name: TslUnInst.exe -s ended with status $?"
  # The installed uninstaller hands over to its temporary copy, which
  # removes; its work is done when it has ended.
  if ! wait_until "$package_time_limit" no_removal_stage; then
    fail "$name: the uninstaller's temporary copy still runs after $package_time_limit s"
  elif [ -n "$(find "$dir" -type f ! -name stale.txt 2>/dev/null)" ]; then
    # Every file of the installation goes; the test's own stale.txt stays
    # where no "File Del: " record names it, and a folder whose "Make Dir: "
    # record comes before its subfolder's may stay, empty, as the records'
    # order has it.
    fail "$name: the uninstall left files: $(listing "$dir" | paste -sd' ')"
  fi
  rm -rf "${default_dirs[@]}"
}

application_files() {
  mkdir -p "$1"
  cp "$root/win64/demo/6.2.1.0/TslyCap6.exe" "$1/"
  printf 'Tessaly 6 read me.\r\n' >"$1/readme.txt"
  printf 'Tessaly 6 licence agreement.\r\n' >"$1/agreement.txt"
  printf '[InternetShortcut]\r\nURL=http://www.corvantis.com/tspro/InstScript.asp?src=pack\r\n' >"$1/HomePage.url"
}

# The sample package, as make-and-install.sh and the demo make it.
sample="$work/sample"
application_files "$work/application"
mkdir -p "$work/application/Samples/Dark"
printf 'one' >"$work/application/Samples/one.png"
printf 'two' >"$work/application/Samples/Dark/two.png"
"$tslpack" make "$work/application" -o "$sample" --setup "$root/win64/setup.exe" >/dev/null ||
  fail "tslpack make of the sample package failed"
first_and_over "$sample" sample 0

# Subfolders, renaming copies, a "File Del: " record, and a "Make Dir: "
# before the install folder exists: "Extras" is made only on the upgrade.
folders="$work/folders"
application_files "$folders"
cp "$root/win64/setup.exe" "$folders/"
mkdir -p "$folders/Extras" "$folders/Samples/Dark"
printf 'extra' >"$folders/Extras/extra.txt"
printf 'one' >"$folders/Samples/one.png"
printf 'two' >"$folders/Samples/Dark/two.png"
printf '%s\r\n' 'Make Dir: Extras' 'File Copy: Extras\*.txt' 'File Copy: *.txt' 'File Copy: TslyCap6.exe' \
  'File Copy: HomePage.url' 'Make Dir: Docs' 'File Copy: readme.txt > Docs\liesmich.txt' 'Make Dir: Samples' \
  'File Copy: Samples\Dark\two.png > Samples\Dark\zwei.png' 'Make Dir: Samples\Dark' 'File Copy: Samples\*.png' \
  'File Copy: Samples\Dark\two.png > Samples\Dark\zwei.png' 'File Del: stale.txt' \
  'File Copy: setup.exe > TslUnInst.exe' >"$folders/TslUnInst.log"
# On a first installation the early "Samples\Dark\two.png" record fails:
# the installation ends with 1603 and takes itself back, as explain says.
first_and_over "$folders" folders $((1603 % 256))
# Without that record, first and over the first.
sed -n '9p' "$folders/TslUnInst.log" | grep -qF 'Samples\Dark\two.png' ||
  fail "folders: record 9 is not the early two.png record"
sed -i '9d' "$folders/TslUnInst.log"
first_and_over "$folders" "folders, complete" 0

# Records for 64-bit Windows and a library the machine lacks (the x86_64
# build stands in for the 32-bit program on 64-bit Windows).
machine="$work/machine"
application_files "$machine"
cp "$root/win64/setup.exe" "$machine/"
mkdir -p "$machine/x64"
for library in x64/hook.dll x64/capture.dll hook32.dll tslrt6.dll; do printf 'MZ library' >"$machine/$library"; done
printf '%s\r\n' 'File Copy: TslyCap6.exe' 'File Copy: *.txt' 'File Copy: hook32.dll' 'Make Dir: x64' \
  'File Copy x64: x64\*.dll' 'File Copy x64: x64\hook.dll > hook64.dll' 'File Copy ind: tslrt6.dll' \
  'File Copy ind: tslrt6.dll > x64\tslrt6.dll' 'File Copy: setup.exe > TslUnInst.exe' >"$machine/TslUnInst.log"
first_and_over "$machine" machine 0

[ "$failures" -eq 0 ] || exit 1
echo "tslpack explain end to end: every file and folder as explained, first and over an earlier installation"
