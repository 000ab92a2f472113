#!/usr/bin/env bash
# tslpack end to end: a folder of application files made into a setup folder
# by `tslpack make`, checked without a problem (beyond what an unsigned
# x86_64 test build is told), installed silently by its
# setup.exe under wine64 (status 0, every file in place), and removed again
# by the installed uninstaller. Needs the Wine environment of
# scripts/wine-env.sh; usage: make-and-install.sh <build root>
set -uo pipefail
root=$1
work=$(mktemp -d /tmp/tslpack-e2e.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "tslpack end to end: $1" >&2; exit 1; }
source "$(dirname "$0")/time-limit.sh"

app="$work/application"
mkdir -p "$app/Samples/Dark"
cp "$root/win64/demo/6.2.1.0/TslyCap6.exe" "$app/"
printf 'Tessaly 6 read me.\r\n' >"$app/readme.txt"
printf 'the manual\r\n' >"$app/TslyCap6Man.chm"
printf 'Tessaly 6 licence agreement.\r\n' >"$app/agreement.txt"
printf '[InternetShortcut]\r\nURL=http://www.corvantis.com/tspro/InstScript.asp?src=pack\r\n' >"$app/HomePage.url"
printf 'one' >"$app/Samples/one.png"
printf 'two' >"$app/Samples/Dark/two.png"

package="$work/package"
output=$("$root/native/tslpack" make "$app" -o "$package" --setup "$root/win64/setup.exe") ||
  fail "tslpack make failed: $output"
# What an unsigned x86_64 build of the tests is warned of, and nothing else:
# the shipped build is i686 and signed.
unexpected=$(grep -v -e ': warning: installs 64-bit (PE32+) files on 32-bit Windows too' \
  -e ': warning: not signed: TslyCap6.exe, setup.exe;' <<<"$output")
[ -z "$unexpected" ] || fail "tslpack make reported problems: $unexpected"

install_dir="$WINEPREFIX/drive_c/tslpack e2e"
rm -rf "$install_dir"
mkdir -p "$install_dir"
(cd "$package" && windows "tslpack end to end" setup.exe -s -instdir 'C:\tslpack e2e') ||
  fail "setup.exe -s ended with status $?"
differences=$(diff -r "$app" "$install_dir")
expected="Only in $install_dir: TslUnInst.exe
Only in $install_dir: TslUnInst.log"
[ "$differences" = "$expected" ] || fail "the installation differs from the application folder: $differences"
cmp -s "$package/TslUnInst.log" <(head -c "$(stat -c %s "$package/TslUnInst.log")" "$install_dir/TslUnInst.log") ||
  fail "the install log does not begin with the payload list"

windows "tslpack end to end" "$install_dir/TslUnInst.exe" -s || fail "TslUnInst.exe -s ended with status $?"
# The installed uninstaller hands over to its temporary copy, which removes.
wait_until "$package_time_limit" no_removal_stage ||
  fail "the uninstaller's temporary copy still runs after $package_time_limit s"
[ ! -e "$install_dir" ] || fail "the installation is still there after the uninstall: $(ls -A "$install_dir")"
echo "tslpack end to end: made, checked, installed with status 0 and every file in place, uninstalled"
