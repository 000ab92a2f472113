#!/usr/bin/env bash
# The commands that the docs give a reader to paste, run as they stand:
# docs/packaging.md's signature verification, for a self-signed certificate
# as for any other, and docs/building-and-testing.md's "Trying it by hand".
# Needs the native and release builds and a display (the test environment's
# Xvfb); the second builds what its section names.
# Usage: doc-commands.sh <build root>
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
root=$1
work=$(mktemp -d /tmp/tsl-doc-commands.XXXXXX)
[ -n "${TSL_KEEP_WORK:-}" ] || trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "doc-commands: FAILED: $1" >&2; failures=$((failures + 1)); }
pass() { echo "doc-commands: ok: $1"; }

# The indented command lines of a doc that begin with $2, the build folder
# the docs name made the one under test.
doc_lines() {
  grep -E "^    $2" "$top/docs/$1" | sed -e 's/^    //' -e "s#build/native/#$root/native/#g"
}

# --- docs/packaging.md: the one verification command --------------------------
(
  cd "$work" || exit 1
  cp "$root/release/sfx.exe" Tessaly6Setup.exe
  cp "$root/release/sfx.exe" other.exe
  # The doc's own throwaway certificate and signing line.
  bash -c "$(doc_lines packaging.md 'openssl req -x509')" >/dev/null 2>&1 || exit 2
  bash -c "$(doc_lines packaging.md 'build/native/tslpack sign Tessaly6Setup.exe --cert cert.pem')" >/dev/null 2>&1 || exit 3
  openssl req -x509 -newkey rsa:2048 -nodes -days 7 -subj "/CN=Someone else" -keyout other-key.pem \
    -out other-cert.pem >/dev/null 2>&1 &&
    "$root/native/tslpack" sign other.exe --cert other-cert.pem --key other-key.pem >/dev/null 2>&1 || exit 4
) || fail "the doc's certificate and signature could not be made (step $?)"
verify_lines=$(doc_lines packaging.md 'osslsigncode verify')
[ -n "$verify_lines" ] || fail "docs/packaging.md gives no osslsigncode verify command"
while IFS= read -r line; do
  [ -n "$line" ] || continue
  # <certificate> stands for the reader's own: here the self-signed one.
  command=${line//<certificate>/cert.pem}
  if (cd "$work" && timeout 60 bash -c "$command") >"$work/verify.txt" 2>&1; then
    pass "pasted as it stands, with a self-signed certificate: $line"
  else
    fail "$line: $(tail -n 3 "$work/verify.txt" | tr '\n' ' ')"
  fi
  # The same command refuses a file that another certificate signed.
  other=${command//Tessaly6Setup.exe/other.exe}
  if (cd "$work" && timeout 60 bash -c "$other") >/dev/null 2>&1; then
    fail "$line accepts a file signed by another certificate"
  fi
done <<<"$verify_lines"

# --- docs/building-and-testing.md: trying it by hand ----------------------------
# The section's command lines, in order, pasted into one bash at the top of
# the clone; a line that opens the wizard runs in the background until its
# window shows, and is then ended with the prefix's programs.
section=$(sed -n '/^## Trying it by hand/,/^## /p' "$top/docs/building-and-testing.md" | grep -E '^    ' |
  sed -e 's/^    //' -e 's#\$PWD/build/#'"$root"'/#g' -e 's#\(^\|[^/]\)build/#\1'"$root"'/#g')
if [ -z "$section" ]; then
  fail "docs/building-and-testing.md has no \"Trying it by hand\" with commands"
else
  script="$work/by-hand.sh"
  {
    echo 'cd "$1" || exit 1'
    # open_wizard COMMAND...: the wizard's window, "Tessaly Setup", within 90 s.
    cat <<'OPEN'
open_wizard() {
  "$@" >/dev/null 2>&1 &
  local started=$! i
  for i in $(seq 1 900); do
    if xwininfo -root -tree 2>/dev/null | grep -q '"Tessaly Setup"'; then
      echo "wizard shown: $*"
      break
    fi
    sleep 0.1
  done
  [ "$i" -lt 900 ] || echo "no wizard within 90 s: $*"
  "$WINESERVER" -k >/dev/null 2>&1
  wait "$started"
}
OPEN
    while IFS= read -r line; do
      case $line in
        *'# opens the wizard'*) echo "open_wizard ${line%%#*}" ;;
        *) echo "$line" ;;
      esac
    done <<<"$section"
  } >"$script"
  rm -rf "$root/by-hand" "$root/by-hand-prefix.log"
  TSL_BUILD_ROOT=$root timeout --kill-after=10 1200 bash "$script" "$top" >"$work/by-hand.txt" 2>&1
  said() { grep -qF -- "$1" "$work/by-hand.txt"; }
  said "prefix ready: $root/by-hand/wineprefix" && pass "by hand: the prefix is made" ||
    fail "by hand: no prefix: $(tail -n 5 "$work/by-hand.txt")"
  [ "$(grep -c '^status 0$' "$work/by-hand.txt")" -eq 2 ] &&
    pass "by hand: the package installs and the uninstaller removes it, each with status 0" ||
    fail "by hand: statuses $(grep '^status' "$work/by-hand.txt" | tr '\n' ' ')"
  said "Exit status 0: completed" && pass "by hand: the log says the installation completed" ||
    fail "by hand: the log's end: $(grep -A3 'tail' "$work/by-hand.txt" | head -5)"
  said "TslyCap6.exe" && said "Tessaly 6.lnk" &&
    pass "by hand: installed into Program Files (x86), the program group for all users" ||
    fail "by hand: the listing: $(cat "$work/by-hand.txt" | tail -n 30)"
  [ "$(grep -c '^wizard shown:' "$work/by-hand.txt")" -eq 3 ] &&
    pass "by hand: the wizard opens at 100 % and 150 % and as a standard user" ||
    fail "by hand: the wizard: $(grep 'wizard' "$work/by-hand.txt" | tr '\n' ' ')"
  said "TslyCap6.exe" && [ ! -e "$root/by-hand/wineprefix/drive_c/Program Files (x86)/Tessaly 6/TslyCap6.exe" ] &&
    pass "by hand: the uninstall takes the installation away" || fail "by hand: TslyCap6.exe was not installed and removed"
  WINEPREFIX=$root/by-hand/wineprefix /usr/lib/wine/wineserver -k >/dev/null 2>&1
fi

echo "doc-commands: $failures failure(s)"
[ "$failures" -eq 0 ]
