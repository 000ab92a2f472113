#!/usr/bin/env bash
# make demo: builds everything, then shows in a fresh Wine environment what
# the program does, one step at a time, in plain words. Each step is one call
# of demo_step; the Windows side of a step is a command of demo_driver.exe.
# Exits 0 when every step went as expected.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root="${TSL_BUILD_ROOT:-$top/build}"
win64="$root/win64"
env_dir="$root/demo-env"
application_dir="$env_dir/application"
package_dir="$env_dir/package"
# The driver saves a PNG of each wizard page and message box here.
pictures_dir="$env_dir/pictures"
source "$top/scripts/wine-env.sh"

failed_steps=0

say() { echo "$*"; }

# demo_step "what the step shows" command [arguments...]
demo_step() {
  local title=$1
  shift
  echo
  echo "== $title"
  if "$@"; then
    echo "   -> as expected"
  else
    echo "   -> NOT as expected"
    failed_steps=$((failed_steps + 1))
  fi
}

# A path as the Windows programs see it (wine maps / to Z:).
windows_path() { local p="Z:$1"; echo "${p//\//\\}"; }

driver() { "$WINE64" "$win64/demo_driver.exe" "$@"; }

build_all() {
  mkdir -p "$root"
  local kind
  for kind in native win64 release; do
    say "  building $kind (log: $root/$kind-build.log)"
    if ! "$top/scripts/build.sh" "$kind" >"$root/$kind-build.log" 2>&1; then
      tail -n 30 "$root/$kind-build.log"
      return 1
    fi
  done
}

check_shipped_exe() {
  say "  $root/release/setup.exe:"
  "$top/scripts/check-release.sh" "$root/release" 2>&1 | sed 's/^/  /'
}

make_package() {
  driver application "$(windows_path "$application_dir")" || return 1
  "$root/native/tslpack" make "$application_dir" -o "$package_dir" --setup "$win64/setup.exe" | sed 's/^/  /'
  [ "${PIPESTATUS[0]}" -eq 0 ] || return 1
  say "  payload list $package_dir/TslUnInst.log:"
  sed 's/\r$//; s/^/    /' "$package_dir/TslUnInst.log"
}

explain_package() {
  "$root/native/tslpack" explain "$package_dir" | sed 's/^/  /'
  [ "${PIPESTATUS[0]}" -eq 0 ]
}

check_package() {
  "$root/native/tslpack" check "$package_dir" | sed 's/^/  /'
  [ "${PIPESTATUS[0]}" -eq 0 ]
}

check_broken_package() {
  local broken="$env_dir/broken-package"
  rm -rf "$broken"
  cp -r "$package_dir" "$broken"
  printf 'file copy: readme.txt\r\n File Copy: readme.txt\r\nFile Copy: manual.chm\r\n' >>"$broken/TslUnInst.log"
  "$root/native/tslpack" check "$broken" | sed 's/^/  /'
  [ "${PIPESTATUS[0]}" -eq 1 ]
}

start_environment() {
  wine_env_start "$env_dir" || return 1
  rm -rf "$application_dir" "$package_dir" "$pictures_dir"
  mkdir -p "$pictures_dir"
  export TSL_PICTURE_DIR
  TSL_PICTURE_DIR=$(windows_path "$pictures_dir")
}

stand_in_versions() {
  local ok=0 folder
  for folder in 6.20.1.0 6.1.0.0 6.100.0.0 7.0.0.0 6.2.1.3 6.2.1.0; do
    driver version "$folder" "$folder" || ok=1
  done
  driver version noversion none || ok=1
  return $ok
}

# The driver waits with the box open until the picture is taken.
uninstaller_answered_no() {
  local signal="$env_dir/box-shown" picture="$env_dir/confirmation.png"
  rm -f "$signal" "$picture"
  driver uninstaller-no "$(windows_path "$signal")" &
  local driver_pid=$! i
  for i in $(seq 1 300); do
    [ -e "$signal" ] && break
    kill -0 "$driver_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -e "$signal" ]; then
    if import -display "$DISPLAY" -window root "$picture" 2>/dev/null; then
      say "  screenshot of the confirmation box: $picture"
    else
      say "  (the screenshot could not be taken)"
    fi
    rm -f "$signal"
  fi
  wait "$driver_pid"
}

# The single file to ship: the checked package behind the stub, signed with
# a throwaway certificate made here. The x86_64 stub, which wine64 runs;
# the shipped one is release/sfx.exe, the same source for i686.
download_dir="$env_dir/download"
single_file="$download_dir/Tessaly6Setup.exe"
make_single_file() {
  rm -rf "$download_dir"
  mkdir -p "$download_dir"
  "$root/native/tslpack" sfx "$package_dir" -o "$single_file" --stub "$win64/sfx.exe" | sed 's/^/  /'
  [ "${PIPESTATUS[0]}" -eq 0 ] || return 1
  say "  stub: $(stat -c %s "$root/release/sfx.exe") bytes as shipped (i686); a reader of the format's own finds inside:"
  "$top/tests/package/payload.py" unpack "$single_file" "$env_dir/payload-read-back" | sed 's/^/    /'
  rm -rf "$env_dir/payload-read-back"
}

sign_single_file() {
  openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=Tessaly demo signer" \
    -keyout "$env_dir/demo-key.pem" -out "$env_dir/demo-cert.pem" 2>/dev/null || return 1
  "$root/native/tslpack" sign "$single_file" --cert "$env_dir/demo-cert.pem" --key "$env_dir/demo-key.pem" 2>&1 |
    sed 's/^/  osslsigncode: /'
  [ "${PIPESTATUS[0]}" -eq 0 ] || return 1
  osslsigncode verify -CAfile "$env_dir/demo-cert.pem" -in "$single_file" 2>&1 |
    grep -E 'Subject:|Signature verification' | sed 's/^[[:space:]]*/  /' | awk '!seen[$0]++'
  osslsigncode verify -CAfile "$env_dir/demo-cert.pem" -in "$single_file" 2>&1 | grep -q 'Signature verification: ok'
}

# TslyCap6.ini and .reg beside the package would be installed too, and then
# stay after the uninstall (no record names them); tests/package/sfx.sh
# shows that, so the demo leaves them out.
install_single_file() {
  local status
  status=$("$WINE64" "$win64/package-tests/run_status.exe" "$(windows_path "$single_file")" -s </dev/null |
    tr -d '\r' | sed -n 's/^status=//p')
  say "  Tessaly6Setup.exe -s ended with status $status"
  [ "$status" = 0 ]
}

stop_environment() { wine_env_stop; }
trap stop_environment EXIT

say "Tessaly 6 setup program: demo"

demo_step "Build everything: the native unit-test build, the win64 build the tests run, the shipped release build" \
  build_all
if [ $failed_steps -ne 0 ]; then
  echo "The build failed; nothing to show."
  exit 1
fi

demo_step "The shipped setup.exe is a small 32-bit Windows GUI program (PE32, i386) that builds to the same bytes anywhere" check_shipped_exe
demo_step "Start a fresh Wine environment in $env_dir (own prefix, wineserver and Xvfb display)" start_environment
if [ $failed_steps -ne 0 ]; then
  echo "Without a Wine environment nothing more can be shown."
  exit 1
fi

demo_step "The stand-in application TslyCap6.exe was built in several versions; Windows reads them back" \
  stand_in_versions
demo_step "The stand-in shows a main window titled \"Tessaly...\" and ends when asked to close" \
  driver stand-in 6.20.1.0
demo_step "setup.exe installed as \"TslUnInst.exe\" is the uninstaller: it asks first; the demo answers No" \
  uninstaller_answered_no
demo_step "A sample package, as the vendor makes it: tslpack make turns the application's files into a setup folder" \
  make_package
demo_step "tslpack check finds nothing wrong with it" check_package
demo_step "tslpack check on a broken copy: a lower-case tag, a blank before a tag, a missing file; status 1" \
  check_broken_package
demo_step "tslpack explain: the folders and files the installation will make, the records it skips, the log it leaves" \
  explain_package
demo_step "Install it through the wizard, page by page, as a person clicks (pictures in $pictures_dir)" \
  driver install "$(windows_path "$package_dir")"
demo_step "What the installation left: files, registry entries, program group, desktop shortcut" \
  driver installed
demo_step "One file to ship: tslpack sfx packs the checked setup folder as LZMA chunks behind the stub" make_single_file
demo_step "Signed with a throwaway certificate; osslsigncode verifies the signature" sign_single_file
demo_step "Installed from the single file, silently, over the installation" install_single_file
demo_step "The installation is complete again" driver installed
demo_step "Uninstall with the installed TslUnInst.exe: confirm, hand over to the temporary copy, closing message" \
  driver uninstall
demo_step "Nothing of the installation is left" driver removed

echo
if [ $failed_steps -eq 0 ]; then
  echo "Demo finished: every step went as expected."
else
  echo "Demo finished: $failed_steps step(s) did not go as expected."
fi
[ $failed_steps -eq 0 ]
