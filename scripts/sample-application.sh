#!/usr/bin/env bash
# Writes the sample application's folder that the package tests and the
# release package start from: the stand-in TslyCap6.exe, a read-me, the
# licence agreement, the web shortcut, the manual and two pictures in
# subfolders.
# Usage: sample-application.sh <TslyCap6.exe> <folder>
set -euo pipefail
program=$1
app=$2
mkdir -p "$app/Samples/Dark"
cp "$program" "$app/TslyCap6.exe"
printf 'Tessaly 6 read me.\r\n' >"$app/readme.txt"
printf 'Tessaly 6 licence agreement.\r\n' >"$app/agreement.txt"
printf '[InternetShortcut]\r\nURL=http://www.corvantis.com/tspro/InstScript.asp?src=pack\r\n' >"$app/HomePage.url"
# Pictures compress as real ones do not; a few kilobytes of varied text
# stand in for the manual, under the name that the "Tessaly 6 Help"
# shortcut of every installation points to.
printf 'one' >"$app/Samples/one.png"
printf 'two' >"$app/Samples/Dark/two.png"
for i in $(seq 1 200); do printf 'Chapter %d: capturing region %d of the screen with Tessaly 6.\r\n' "$i" "$((i * 37 % 101))"; done >"$app/TslyCap6Man.chm"
