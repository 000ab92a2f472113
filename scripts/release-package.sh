#!/usr/bin/env bash
# The one file to ship, signed: the application folder ($TSL_APP_FOLDER, by
# default the sample application around the stand-in TslyCap6.exe) made
# into a setup folder around the release build's setup.exe, setup.exe
# signed, the folder packed behind the release build's stub, the package
# signed. Run by `make release` when one way to sign is given:
#   TSL_SIGN_CERT           a .pfx/.p12, or a PEM certificate (chain); with a
#                           token, the chain (else the token's certificate)
#   TSL_SIGN_KEY            the PEM key, when it is not in TSL_SIGN_CERT's file
#   TSL_SIGN_PKCS11_MODULE  the PKCS#11 library of a token or HSM that holds the key
#   TSL_SIGN_KEY_URI        the key's PKCS#11 URI on it (pkcs11:...)
#   TSL_SIGN_COMMAND        any other signer's command line, with {file}
#   TSL_SIGN_PASS           the password of the .pfx or the key, or the token's
#                           PIN; tslpack reads it from the environment, so it
#                           is on no command line
#   TSL_SIGN_PASS_FILE      or a file, readable by the signer alone, that holds it
#   TSL_SIGN_TIMESTAMP      an RFC 3161 time-stamp server, if any
# Writes <build root>/release/package/Tessaly6Setup.exe.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root="${TSL_BUILD_ROOT:-$top/build}"
release="$root/release"
out="$release/package"

sign_options=()
if [ -n "${TSL_SIGN_COMMAND:-}" ]; then
  sign_options=(--sign-command "$TSL_SIGN_COMMAND")
elif [ -n "${TSL_SIGN_PKCS11_MODULE:-}" ]; then
  : "${TSL_SIGN_KEY_URI:?TSL_SIGN_KEY_URI must name the key on the token}"
  sign_options=(--pkcs11-module "$TSL_SIGN_PKCS11_MODULE" --key "$TSL_SIGN_KEY_URI")
  [ -z "${TSL_SIGN_CERT:-}" ] || sign_options+=(--cert "$TSL_SIGN_CERT")
else
  : "${TSL_SIGN_CERT:?TSL_SIGN_CERT, TSL_SIGN_PKCS11_MODULE or TSL_SIGN_COMMAND must say how to sign}"
  sign_options=(--cert "$TSL_SIGN_CERT")
  [ -z "${TSL_SIGN_KEY:-}" ] || sign_options+=(--key "$TSL_SIGN_KEY")
fi
[ -z "${TSL_SIGN_PASS_FILE:-}" ] || sign_options+=(--pass-file "$TSL_SIGN_PASS_FILE")
[ -z "${TSL_SIGN_TIMESTAMP:-}" ] || sign_options+=(--timestamp "$TSL_SIGN_TIMESTAMP")

"$top/scripts/build.sh" native >/dev/null
tslpack="$root/native/tslpack"
rm -rf "$out"
mkdir -p "$out"
app=${TSL_APP_FOLDER:-}
if [ -z "$app" ]; then
  cmake --build "$release" --target tslycap6_6_2_1_0 >/dev/null
  app="$out/application"
  "$top/scripts/sample-application.sh" "$release/demo/6.2.1.0/TslyCap6.exe" "$app"
fi
"$tslpack" make "$app" -o "$out/setup" --setup "$release/setup.exe"
"$tslpack" sign "$out/setup/setup.exe" "${sign_options[@]}"
"$tslpack" sfx "$out/setup" -o "$out/Tessaly6Setup.exe" --stub "$release/sfx.exe"
"$tslpack" sign "$out/Tessaly6Setup.exe" "${sign_options[@]}"
echo "release package: $out/Tessaly6Setup.exe, $(stat -c %s "$out/Tessaly6Setup.exe") bytes, signed"
