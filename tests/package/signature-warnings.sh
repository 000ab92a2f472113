#!/usr/bin/env bash
# What tslpack says of signatures: sfx of an unsigned setup.exe (which is
# also the installed uninstaller) or of another unsigned uninstaller source,
# check of unsigned programs, deploy of an unsigned package, and sign with a
# key that Smart App Control refuses (elliptic-curve), each warned of, and
# nothing said once all is signed with RSA. Native only: the stub and
# setup.exe of the release build are packed and signed, never run.
# Usage: signature-warnings.sh <build root>
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
root=$1
tslpack="$root/native/tslpack"
work=$(mktemp -d /tmp/tsl-signature-warnings.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "signature-warnings: FAILED: $1" >&2; failures=$((failures + 1)); }
pass() { echo "signature-warnings: ok: $1"; }
# says FILE TEXT: the file holds the text.
says() { grep -qF "$2" "$1"; }

cd "$work" || exit 1
"$top/scripts/sample-application.sh" "$root/release/setup.exe" application
openssl req -x509 -newkey rsa:2048 -nodes -days 7 -subj "/CN=RSA signer" -keyout rsa-key.pem -out rsa.pem >/dev/null 2>&1
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 7 -subj "/CN=EC signer" \
  -keyout ec-key.pem -out ec.pem >/dev/null 2>&1
"$tslpack" make application -o setup --setup "$root/release/setup.exe" >check.txt 2>&1 || fail "tslpack make: $(cat check.txt)"
says check.txt "warning: not signed: TslyCap6.exe, setup.exe" && pass "check lists the unsigned programs" ||
  fail "check: $(cat check.txt)"

"$tslpack" sfx setup -o package.exe --stub "$root/release/sfx.exe" >/dev/null 2>sfx.txt || fail "tslpack sfx"
says sfx.txt "setup/setup.exe is not signed, and it is installed as the uninstaller TslUnInst.exe" &&
  pass "sfx warns of the unsigned setup.exe" || fail "sfx of an unsigned setup.exe: $(cat sfx.txt)"

# The uninstaller from a file of its own, unsigned, beside a signed setup.exe.
"$tslpack" sign setup/setup.exe --cert rsa.pem --key rsa-key.pem >/dev/null 2>sign.txt || fail "tslpack sign setup.exe"
says sign.txt "Smart App Control" && fail "an RSA signature is warned of: $(cat sign.txt)"
cp "$root/release/sfx.exe" setup/uninst.exe
sed -i 's/^File Copy: setup.exe > TslUnInst.exe/File Copy: uninst.exe > TslUnInst.exe/' setup/TslUnInst.log
"$tslpack" sfx setup -o package.exe --stub "$root/release/sfx.exe" >/dev/null 2>sfx.txt || fail "tslpack sfx"
says sfx.txt "setup/uninst.exe is not signed, and it is installed as the uninstaller" &&
  ! says sfx.txt "setup/setup.exe is not signed" && pass "sfx warns of the uninstaller's unsigned source alone" ||
  fail "sfx with a signed setup.exe and an unsigned uninstaller: $(cat sfx.txt)"
"$tslpack" sign setup/uninst.exe --cert rsa.pem --key rsa-key.pem >/dev/null 2>&1
"$tslpack" sfx setup -o package.exe --stub "$root/release/sfx.exe" >/dev/null 2>sfx.txt || fail "tslpack sfx"
says sfx.txt "not signed" && fail "sfx of signed programs still warns: $(cat sfx.txt)" ||
  pass "sfx of signed programs says nothing of signatures"

"$tslpack" deploy setup --package package.exe --url https://x.example/p.exe --license "Site licence" -o deploy \
  >/dev/null 2>deploy.txt || fail "tslpack deploy: $(cat deploy.txt)"
says deploy.txt "package.exe is not signed" && pass "deploy warns of the unsigned package" ||
  fail "deploy of an unsigned package: $(cat deploy.txt)"
"$tslpack" sign package.exe --cert rsa.pem --key rsa-key.pem >/dev/null 2>&1
"$tslpack" deploy setup --package package.exe --url https://x.example/p.exe --license "Site licence" -o deploy \
  >/dev/null 2>deploy.txt || fail "tslpack deploy: $(cat deploy.txt)"
says deploy.txt "not signed" && fail "deploy of a signed package warns: $(cat deploy.txt)" ||
  pass "deploy of a signed package says nothing of signatures"

# An elliptic-curve key: signed all the same, and told.
cp "$root/release/sfx.exe" ec-signed.exe
if "$tslpack" sign ec-signed.exe --cert ec.pem --key ec-key.pem >/dev/null 2>sign.txt; then
  says sign.txt "signed with an ECDSA (elliptic-curve) key; Smart App Control accepts signatures made with RSA keys only" &&
    pass "sign warns of an elliptic-curve key, naming Smart App Control" || fail "sign with an EC key: $(cat sign.txt)"
else
  fail "sign with an EC key failed: $(cat sign.txt)"
fi

echo "signature-warnings: $failures failure(s)"
[ "$failures" -eq 0 ]
