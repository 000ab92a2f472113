#!/usr/bin/env bash
# tslpack sign with a key that never leaves its token: SoftHSM 2 stands in
# for the vendor's hardware token. The test makes its own token in a scratch
# folder (SOFTHSM2_CONF), a key on it that cannot be extracted and a
# certificate for that key; signs through osslsigncode's PKCS#11 support
# with the certificate from a file and from the token, the PIN from
# TSL_SIGN_PASS and from a file; verifies with osslsigncode; refuses a PIN
# on the command line; runs the release packaging with the token as
# `make release` does; and leaves nothing behind.
# Needs the native and release builds. Usage: token-sign.sh <build root>
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
root=$1
tslpack="$root/native/tslpack"
module=/usr/lib/softhsm/libsofthsm2.so
failures=0
fail() { echo "token signing: FAILED: $1" >&2; failures=$((failures + 1)); }
pass() { echo "token signing: ok: $1"; }
for tool in softhsm2-util pkcs11-tool openssl /usr/bin/osslsigncode; do
  command -v "$tool" >/dev/null || { echo "token signing: $tool is missing (scripts/deps.sh installs it)" >&2; exit 1; }
done
[ -f "$module" ] || { echo "token signing: $module is missing (softhsm2)" >&2; exit 1; }

system_tokens=/var/lib/softhsm/tokens
tokens_before=$(ls -A "$system_tokens" 2>/dev/null)
work=$(mktemp -d /tmp/tsl-token.XXXXXX)
cleanup() { rm -rf "$work"; }
trap cleanup EXIT
mkdir "$work/tokens"
printf 'directories.tokendir = %s/tokens\nobjectstore.backend = file\nlog.level = ERROR\n' "$work" >"$work/softhsm2.conf"
export SOFTHSM2_CONF="$work/softhsm2.conf"
pin=4711-tessaly
# Every tool here reaches the token through the module with a time limit.
p11() { timeout 60 pkcs11-tool --module "$module" --token-label "Tessaly signing" "$@"; }

timeout 60 softhsm2-util --init-token --free --label "Tessaly signing" --so-pin 9876-officer --pin "$pin" >/dev/null ||
  { echo "token signing: softhsm2-util could not make the token" >&2; exit 1; }
p11 --login --pin "$pin" --keypairgen --key-type rsa:3072 --id 01 --label signer >/dev/null 2>&1 ||
  fail "pkcs11-tool could not make a key on the token"
access=$(p11 --login --pin "$pin" --list-objects --type privkey 2>/dev/null | sed -n 's/^ *Access: *//p')
case $access in
  *sensitive*"never extractable"*) pass "the key was made on the token and can never leave it ($access)" ;;
  *) fail "the token's key is not marked never extractable: '$access'" ;;
esac
key_uri="pkcs11:token=Tessaly%20signing;object=signer;type=private"
# The certificate for the token's key, made by openssl through the token.
PKCS11_MODULE_PATH=$module timeout 60 openssl req -new -x509 -days 2 -subj "/CN=Tessaly token signer" \
  -engine pkcs11 -keyform engine -key "$key_uri;pin-value=$pin" -out "$work/cert.pem" >/dev/null 2>&1 ||
  fail "openssl could not make a certificate for the token's key"
openssl x509 -in "$work/cert.pem" -outform DER -out "$work/cert.der" 2>/dev/null
p11 --login --pin "$pin" --write-object "$work/cert.der" --type cert --id 01 --label signer >/dev/null 2>&1 ||
  fail "pkcs11-tool could not store the certificate on the token"
# Nothing of the key is in a file.
if grep -rlq 'PRIVATE KEY' "$work" --exclude-dir=tokens; then fail "a private key lies in a file"; fi

unsigned="$work/unsigned.exe"
cp "$root/release/sfx.exe" "$unsigned"
verify() {
  timeout 60 osslsigncode verify -CAfile "$work/cert.pem" -in "$1" >"$work/verify.txt" 2>&1 &&
    grep -q 'Signature verification: ok' "$work/verify.txt"
}

# --- The PIN from the environment, the certificate from a file ------------------
cp "$unsigned" "$work/a.exe"
if TSL_SIGN_PASS=$pin "$tslpack" sign "$work/a.exe" --pkcs11-module "$module" --key "$key_uri" \
  --cert "$work/cert.pem" >"$work/sign.txt" 2>&1 && verify "$work/a.exe"; then
  pass "signed with the token's key (PIN from TSL_SIGN_PASS, certificate from a file), osslsigncode verifies it"
else
  fail "signing with the token (TSL_SIGN_PASS, --cert): $(cat "$work/sign.txt") $(tail -n 3 "$work/verify.txt")"
fi

# --- The PIN from a file, the certificate from the token ------------------------
cp "$unsigned" "$work/b.exe"
printf '%s\n' "$pin" >"$work/pin.txt"
chmod 600 "$work/pin.txt"
if env -u TSL_SIGN_PASS "$tslpack" sign "$work/b.exe" --pkcs11-module "$module" --key "$key_uri" \
  --pass-file "$work/pin.txt" >"$work/sign.txt" 2>&1 && verify "$work/b.exe"; then
  pass "signed with the token's key and certificate (PIN from --pass-file), osslsigncode verifies it"
else
  fail "signing with the token (--pass-file, its own certificate): $(cat "$work/sign.txt") $(tail -n 3 "$work/verify.txt")"
fi

# --- Refused: a wrong PIN, a PIN on the command line ----------------------------
cp "$unsigned" "$work/c.exe"
cases=(
  "a wrong PIN|TSL_SIGN_PASS=0000|--key|$key_uri"
  "--pass on the command line|TSL_SIGN_PASS=|--pass|$pin"
  "a PIN in the key's URI|TSL_SIGN_PASS=|--key|$key_uri;pin-value=$pin"
)
for case in "${cases[@]}"; do
  IFS='|' read -r what environment option value <<<"$case"
  arguments=(--pkcs11-module "$module" --cert "$work/cert.pem")
  [ "$option" = --key ] || arguments+=(--key "$key_uri")
  if env "$environment" "$tslpack" sign "$work/c.exe" "${arguments[@]}" "$option" "$value" >"$work/sign.txt" 2>&1; then
    fail "$what: tslpack sign succeeded"
  elif ! cmp -s "$unsigned" "$work/c.exe" || [ -e "$work/c.exe.signed" ]; then
    fail "$what: the file was changed"
  else
    pass "$what: refused, the file unchanged ($(head -n 1 "$work/sign.txt"))"
  fi
done

# --- make release with the token ------------------------------------------------
if [ -f "$root/release/setup.exe" ]; then
  if env -u TSL_SIGN_CERT -u TSL_SIGN_KEY -u TSL_SIGN_COMMAND TSL_SIGN_PKCS11_MODULE="$module" \
    TSL_SIGN_KEY_URI="$key_uri" TSL_SIGN_PASS_FILE="$work/pin.txt" TSL_BUILD_ROOT="$root" \
    timeout 600 "$top/scripts/release-package.sh" >"$work/release.txt" 2>&1; then
    for signed in setup/setup.exe Tessaly6Setup.exe; do
      verify "$root/release/package/$signed" && pass "make release with the token: $signed verifies" ||
        fail "make release with the token: $signed: $(tail -n 3 "$work/verify.txt")"
    done
  else
    fail "the release package with the token: $(tail -n 5 "$work/release.txt")"
  fi
  rm -rf "$root/release/package"
else
  fail "no release build in $root/release"
fi

# --- Nothing left behind --------------------------------------------------------
cleanup
trap - EXIT
[ ! -e "$work" ] && pass "the scratch token is gone" || fail "left behind: $work"
[ "$(ls -A "$system_tokens" 2>/dev/null)" = "$tokens_before" ] && pass "no token made in $system_tokens" ||
  fail "a token appeared in $system_tokens"

[ "$failures" -eq 0 ] || exit 1
echo "token signing: a key on a token signs, osslsigncode verifies, the PIN never on a command line"
