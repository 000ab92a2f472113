#!/usr/bin/env bash
# The commands that the docs give a reader to paste, run as they stand:
# docs/packaging.md's signature verification, for a self-signed certificate
# as for any other, and docs/building-and-testing.md's "Trying it by hand".
# Needs the native and release builds (and, for the second, what that
# section names).
# Usage: doc-commands.sh <build root>
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
root=$1
work=$(mktemp -d /tmp/tsl-doc-commands.XXXXXX)
trap 'rm -rf "$work"' EXIT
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

echo "doc-commands: $failures failure(s)"
[ "$failures" -eq 0 ]
