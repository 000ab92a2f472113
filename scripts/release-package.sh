#!/usr/bin/env bash
# The one file to ship, signed: the application folder ($TSL_APP_FOLDER, by
# default the sample application around the stand-in TslyCap6.exe) made
# into a setup folder around the release build's setup.exe, setup.exe
# signed, the folder packed behind the release build's stub, the package
# signed. Run by `make release` when TSL_SIGN_CERT names a certificate:
#   TSL_SIGN_CERT       a .pfx/.p12, or a PEM certificate (chain)
#   TSL_SIGN_KEY        the PEM key, when it is not in TSL_SIGN_CERT's file
#   TSL_SIGN_PASS       the password of the .pfx or the key, if any
#   TSL_SIGN_TIMESTAMP  an RFC 3161 time-stamp server, if any
# Writes <build root>/release/package/Tessaly6Setup.exe.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root="${TSL_BUILD_ROOT:-$top/build}"
release="$root/release"
out="$release/package"
: "${TSL_SIGN_CERT:?TSL_SIGN_CERT must name the signing certificate}"

"$top/scripts/build.sh" native >/dev/null
tslpack="$root/native/tslpack"
sign_options=(--cert "$TSL_SIGN_CERT")
[ -z "${TSL_SIGN_KEY:-}" ] || sign_options+=(--key "$TSL_SIGN_KEY")
[ -z "${TSL_SIGN_PASS:-}" ] || sign_options+=(--pass "$TSL_SIGN_PASS")
[ -z "${TSL_SIGN_TIMESTAMP:-}" ] || sign_options+=(--timestamp "$TSL_SIGN_TIMESTAMP")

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
