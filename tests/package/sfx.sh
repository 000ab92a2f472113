#!/usr/bin/env bash
# The self-extracting package end to end under wine64: built by `tslpack sfx`,
# signed by `tslpack sign` with a throwaway certificate, verified, installed
# silently, and every way it must refuse. Needs the Wine environment of
# scripts/wine-env.sh and the native, win64 and release builds.
# Usage: sfx.sh <build root>
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
root=$1
win64="$root/win64"
tslpack="$root/native/tslpack"
# The stub with the shipped build's flags, on the x86_64 processor that wine64
# runs; the shipped one is release/sfx.exe, the same source for i686.
stub="$root/release64/sfx.exe"
work=$(mktemp -d /tmp/tsl-sfx.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "sfx: FAILED: $1" >&2; failures=$((failures + 1)); }
pass() { echo "sfx: ok: $1"; }
source "$top/tests/package/time-limit.sh"

windows_path() { local p="Z:$1"; echo "${p//\//\\}"; }

# The whole exit status, read inside Wine.
run_status() {
  windows sfx "$win64/package-tests/run_status.exe" "$@" </dev/null | tr -d '\r' | sed -n 's/^status=//p'
}

# The unpack folders that are in the user's temporary folder now.
unpack_folders() {
  find "$WINEPREFIX/drive_c/users" -maxdepth 5 -type d -regextype posix-extended -regex '.*/Temp/tsl[0-9a-f]{16}' | sort
}

# --- The sample package -------------------------------------------------------
app="$work/application"
"$top/scripts/sample-application.sh" "$win64/demo/6.2.1.0/TslyCap6.exe" "$app"
"$tslpack" make "$app" -o "$work/setup" --setup "$win64/setup.exe" >/dev/null || fail "tslpack make"
mkdir -p "$work/download"
package="$work/download/Tessaly6Setup.exe"
"$tslpack" sfx "$work/setup" -o "$package" --stub "$stub" || fail "tslpack sfx"

# The payload read by a reader of its own (tests/package/payload.py, Python's
# lzma module, from the format's description): every file as in the folder.
payload_py="$top/tests/package/payload.py"
read -r payload_at ours < <("$payload_py" where "$package")
"$payload_py" unpack "$package" "$work/read-back" >/dev/null &&
  diff -r "$work/setup" "$work/read-back" >"$work/read-back.txt" 2>&1 &&
  pass "an independent reader unpacks every file of the setup folder from the payload" ||
  fail "the payload read back: $(cat "$work/read-back.txt")"

# Size: the shipped stub, and the payload against xz -9e with its own branch
# filter over the same files in blocks of 8 MiB, the payload's chunks.
stub_size=$(stat -c %s "$root/release/sfx.exe")
[ "$stub_size" -le 65536 ] && pass "the shipped stub is $stub_size bytes (at most 65536)" ||
  fail "the shipped stub is $stub_size bytes, more than 65536"
files=$(cd "$work/setup" && find . -type f | sed 's|^\./||' | sort)
reference=$(cd "$work/setup" && cat $files | xz -T1 --x86 --lzma2=preset=9e --block-size=8MiB | wc -c)
unpacked=$(cd "$work/setup" && cat $files | wc -c)
if [ $((ours * 100)) -le $((reference * 105)) ]; then
  pass "payload $ours bytes, xz -9e --x86 in 8 MiB blocks $reference bytes, the files $unpacked bytes"
else
  fail "payload $ours bytes is more than 5% over the $reference bytes of xz -9e --x86 in 8 MiB blocks"
fi

# --- Signed with a throwaway certificate -----------------------------------
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Tessaly test signer" \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null || fail "openssl req"
openssl pkcs12 -export -in "$work/cert.pem" -inkey "$work/key.pem" -passout pass:test -out "$work/signer.pfx" ||
  fail "openssl pkcs12"
cp "$package" "$work/pfx-signed.exe"
unsigned_size=$(stat -c %s "$package")
"$tslpack" sign "$package" --cert "$work/cert.pem" --key "$work/key.pem" 2>"$work/sign.txt" || fail "tslpack sign (PEM): $(cat "$work/sign.txt")"
TSL_SIGN_PASS=test "$tslpack" sign "$work/pfx-signed.exe" --cert "$work/signer.pfx" 2>"$work/sign.txt" ||
  fail "tslpack sign (PFX): $(cat "$work/sign.txt")"
for signed in "$package" "$work/pfx-signed.exe"; do
  if osslsigncode verify -CAfile "$work/cert.pem" -in "$signed" >"$work/verify.txt" 2>&1 &&
    grep -q 'Signature verification: ok' "$work/verify.txt"; then
    pass "osslsigncode verify: $(basename "$signed") is signed ($(stat -c %s "$signed") bytes, $unsigned_size unsigned)"
  else
    fail "osslsigncode verify $(basename "$signed"): $(tail -n 5 "$work/verify.txt")"
  fi
done

# --- Install from the signed package, with TslyCap6.ini and .reg beside it --
printf '[Options]\r\nFrom=package folder\r\n' >"$work/download/TslyCap6.ini"
printf 'REGEDIT4\r\n' >"$work/download/TslyCap6.reg"
install_dir="$WINEPREFIX/drive_c/sfx e2e"
# setup takes "-instdir" only for a folder that exists.
rm -rf "$install_dir"
mkdir -p "$install_dir"
before=$(unpack_folders)
status=$(run_status "$(windows_path "$package")" -s -instdir 'C:\sfx e2e')
[ "$status" = 0 ] && pass "the signed package installs silently with status 0" || fail "the install ended with status '$status'"
differences=$(diff -r "$app" "$install_dir" 2>&1)
expected="Only in $install_dir: TslUnInst.exe
Only in $install_dir: TslUnInst.log
Only in $install_dir: TslyCap6.ini
Only in $install_dir: TslyCap6.reg"
[ "$differences" = "$expected" ] && pass "-instdir passed through: every file in place, TslyCap6.ini and .reg from beside the package (sfxname)" ||
  fail "the installation differs: $differences"
cmp -s "$work/download/TslyCap6.ini" "$install_dir/TslyCap6.ini" || fail "TslyCap6.ini is not the one beside the package"
[ "$(unpack_folders)" = "$before" ] && pass "the unpacked folder is gone" || fail "left in the temporary folder: $(unpack_folders)"
windows sfx "$install_dir/TslUnInst.exe" -s </dev/null >/dev/null 2>&1
status=$?
[ "$status" = 0 ] || fail "TslUnInst.exe -s ended with status $status"
# The uninstall removes what the install log names; TslyCap6.ini and .reg
# have no record in it, so they stay. The installed uninstaller hands over
# to its temporary copy, which does the removing.
wait_until "$package_time_limit" no_removal_stage ||
  fail "the uninstaller's temporary copy still runs after $package_time_limit s"
left=$(ls -A "$install_dir" 2>/dev/null | paste -sd' ')
[ "$left" = "TslyCap6.ini TslyCap6.reg" ] && pass "uninstalled; TslyCap6.ini and .reg, which the log does not name, stay" ||
  fail "after the uninstall: '$left'"

# --- Damaged and cut packages install nothing --------------------------------
size=$(stat -c %s "$package")
cp "$package" "$work/download/flipped.exe"
printf '\x5a' | dd of="$work/download/flipped.exe" bs=1 seek=$((payload_at + ours / 2)) conv=notrunc status=none
head -c $((payload_at + ours - 100)) "$package" >"$work/download/cut.exe"
head -c $((payload_at - 20)) "$package" >"$work/download/cut-record.exe"
cmp -s "$package" "$work/download/flipped.exe" && fail "the damaged copy is not damaged"
for broken in flipped cut cut-record; do
  rm -rf "$install_dir"
  mkdir -p "$install_dir"
  before=$(unpack_folders)
  status=$(run_status "$(windows_path "$work/download/$broken.exe")" -s -instdir 'C:\sfx e2e')
  if [ "$status" = 1620 ] && [ -z "$(ls -A "$install_dir")" ] && [ "$(unpack_folders)" = "$before" ]; then
    pass "$broken.exe: status 1620, nothing unpacked, nothing installed"
  else
    fail "$broken.exe: status '$status', installed: $(ls "$install_dir" 2>&1 | head -n 3), unpack folders: $(unpack_folders)"
  fi
done

# A damaged package run quietly with a log: no setup ran, so the package's
# own lines say why, appended to what the file held.
printf 'earlier line\r\n' >"$work/package log.txt"
status=$(run_status "$(windows_path "$work/download/flipped.exe")" -quiet -log "$(windows_path "$work/package log.txt")")
log=$(tr -d '\r' <"$work/package log.txt")
if [ "$status" = 1620 ] && [ "$(head -n 1 <<<"$log")" = "earlier line" ] &&
  grep -Eq '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3} package: ==== Tessaly 6 package, command line: .*-quiet -log' <<<"$log" &&
  grep -q ' package: Message not shown (silent run): "The package' <<<"$log" &&
  grep -q ' package: ==== Exit status 1620$' <<<"$log"; then
  pass "a damaged package run with -quiet -log: no message, its reason and status in the log"
else
  fail "a damaged package with -quiet -log: status '$status', log: $log"
fi

# --- The run log: one file, one handle, every line on its own line ----------
# The package opens the log once and hands its handle on to setup, which
# writes through it rather than opening the file again (the package shares
# it for reading alone, so a second opening for writing would fail). The
# package keeps a control character of its command line on the line, as
# setup does.
run_log="$work/run log.txt"
rm -rf "$install_dir"
mkdir -p "$install_dir"
status=$(run_status "$(windows_path "$package")" -quiet -instdir 'C:\sfx e2e' -log "$(windows_path "$run_log")" \
  $'tab\there\x01end')
log=$(tr -d '\r' <"$run_log" 2>/dev/null)
if [ "$status" = 0 ] && grep -q ' package: ==== Tessaly 6 package, command line: .*tab here?end' <<<"$log" &&
  grep -q ' setup: Command line: .*tab here?end' <<<"$log" &&
  grep -q ' setup: Run log: handed on by the stage before$' <<<"$log" &&
  grep -q ' setup: ==== Exit status 0: completed$' <<<"$log" &&
  [ "$(tail -n 1 <<<"$log" | sed 's/^.* package: //')" = "==== Exit status 0" ] &&
  ! LC_ALL=C grep -q $'[\x01\t]' "$run_log"; then
  pass "-log: the package's and setup's lines in one file through one handle, control characters kept on the line"
else
  fail "-log through the package: status '$status', log: $log"
fi
windows sfx "$install_dir/TslUnInst.exe" -s </dev/null >/dev/null 2>&1
wait_until "$package_time_limit" no_removal_stage || fail "the uninstaller's temporary copy still runs"

# A link at the log's name, to a file of another program: neither the
# elevated package nor setup writes through it, and the run goes on.
printf 'another program\r\n' >"$work/victim.dll"
ln -s "$work/victim.dll" "$work/linked log.txt"
rm -rf "$install_dir"
mkdir -p "$install_dir"
status=$(run_status "$(windows_path "$package")" -quiet -instdir 'C:\sfx e2e' -log "$(windows_path "$work/linked log.txt")")
if [ "$status" = 0 ] && [ "$(cat "$work/victim.dll")" = $'another program\r' ] && [ -L "$work/linked log.txt" ]; then
  pass "-log at a link: nothing written through it, the installation goes on"
else
  fail "-log at a link: status '$status', the linked file now: $(cat "$work/victim.dll")"
fi
windows sfx "$install_dir/TslUnInst.exe" -s </dev/null >/dev/null 2>&1
wait_until "$package_time_limit" no_removal_stage || fail "the uninstaller's temporary copy still runs"

# --- The stand-in setup: arguments, current folder, sfxname, status ----------
mkdir -p "$work/recorder/Sub"
cp "$win64/package-tests/setup_recorder.exe" "$work/recorder/setup.exe"
printf 'one' >"$work/recorder/Sub/one.txt"
recorder="$work/download/recorder package.exe"
"$tslpack" sfx --files "$work/recorder" -o "$recorder" --stub "$stub" >/dev/null || fail "tslpack sfx --files"
export TSL_SFX_RECORD
record="$work/record.txt"
TSL_SFX_RECORD=$(windows_path "$record")
recorder_windows=$(windows_path "$recorder")
# arguments (as given to the package) | status | the arguments setup must see, one per line
while IFS='|' read -r arguments expected seen; do
  rm -f "$record"
  before=$(unpack_folders)
  eval "set -- $arguments"
  status=$(run_status "$recorder_windows" "$@")
  want_args=$(printf '%b' "$seen")
  got_args=$(tr -d '\r' <"$record" 2>/dev/null | sed -n 's/^arg=//p')
  folder=$(tr -d '\r' <"$record" 2>/dev/null | sed -n 's/^folder=//p')
  cwd=$(tr -d '\r' <"$record" 2>/dev/null | sed -n 's/^cwd=//p')
  sfxname=$(tr -d '\r' <"$record" 2>/dev/null | sed -n 's/^sfxname=//p')
  dacl=$(tr -d '\r' <"$record" 2>/dev/null | sed -n 's/^dacl=//p')
  unpacked_files=$(tr -d '\r' <"$record" 2>/dev/null | sed -n 's/^file=//p' | sort | paste -sd' ')
  handed=$(tr -d '\r' <"$record" 2>/dev/null | sed -n 's/^package_folder_handle=//p')
  problems=""
  # Setup inherits the held unpack folder, named in TSL_PACKAGE_FOLDER_HANDLE.
  [ "$handed" = "own folder" ] || problems+=" the package folder's handle: '$handed';"
  [ "$status" = "$expected" ] || problems+=" status '$status', not $expected;"
  [ "$got_args" = "$want_args" ] || problems+=" arguments [$got_args], not [$want_args];"
  [ "$cwd" = "$folder" ] || problems+=" current folder '$cwd', not '$folder';"
  [[ "$folder" =~ \\Temp\\tsl[0-9a-f]{16}$ ]] || problems+=" unpacked into '$folder';"
  [ "${sfxname,,}" = "${recorder_windows,,}" ] || problems+=" sfxname '$sfxname';"
  # Run elevated (Wine elevates every process), the folder is out of reach
  # of the user's unelevated programs. Wine keeps no descriptor of its own:
  # it answers from the unix permissions it made of the DACL, in which
  # Everyone (WD), whom the temporary folder lets read, has no place.
  [[ "$dacl" == D:* && "$dacl" != *";;;WD)"* ]] || problems+=" folder DACL '$dacl';"
  [ "$unpacked_files" = 'Sub\one.txt setup.exe' ] || problems+=" files '$unpacked_files';"
  [ "$(unpack_folders)" = "$before" ] || problems+=" left: $(unpack_folders);"
  if [ -z "$problems" ]; then pass "stand-in setup [$arguments]: status $expected, arguments, folder, sfxname, protected folder"; else
    fail "stand-in setup [$arguments]:$problems"
  fi
done <<'CASES'
|0|
-s -instdir 'C:\Program Files (x86)\T 6' status=1602|1602|-s\n-instdir\nC:\\Program Files (x86)\\T 6\nstatus=1602
status=1603 'a "quoted" word' 'tail\'|1603|status=1603\na "quoted" word\ntail\\
-S '' status=3010|3010|-S\n\nstatus=3010
CASES

# --- The unpack folder renamed away during the unpack ------------------------
# An unelevated program of the same user (folder_thief.exe, under the same
# Wine server, where share modes hold) renames each unpack folder away as
# soon as it appears and puts its own in its place. The folder is held
# without delete sharing from its making: every rename is refused, and the
# stand-in that runs is the package's, in the package's folder.
rm -f "$record" "$work/thief-ready" "$work/thief-result"
windows sfx "$win64/package-tests/folder_thief.exe" "$(windows_path "$work/thief-ready")" "$TSL_SFX_RECORD" \
  "$(windows_path "$work/thief-result")" 60 </dev/null >/dev/null 2>&1 &
thief=$!
wait_until 30 test -e "$work/thief-ready" || fail "the folder thief did not start"
before=$(unpack_folders)
status=$(run_status "$recorder_windows")
wait "$thief"
thief_result=$(tr -d '\r' <"$work/thief-result" 2>/dev/null)
unpacked_files=$(tr -d '\r' <"$record" 2>/dev/null | sed -n 's/^file=//p' | sort | paste -sd' ')
handed=$(tr -d '\r' <"$record" 2>/dev/null | sed -n 's/^package_folder_handle=//p')
stolen=$(find "$WINEPREFIX/drive_c/users" -maxdepth 5 -type d -name 'stolen-tsl*')
if [[ "$thief_result" =~ ^attempts=[1-9][0-9]*\ renamed=0\  ]] && [ "$status" = 0 ] &&
  [ "$unpacked_files" = 'Sub\one.txt setup.exe' ] && [ "$handed" = "own folder" ] && [ -z "$stolen" ] &&
  [ "$(unpack_folders)" = "$before" ]; then
  pass "the unpack folder renamed away during the unpack: every rename refused ($thief_result), the package's own setup ran"
else
  fail "the unpack folder renamed away: thief '$thief_result', status '$status', files '$unpacked_files', handle '$handed', stolen: $stolen"
fi
rm -rf "$WINEPREFIX"/drive_c/users/*/Temp/stolen-tsl* "$WINEPREFIX"/drive_c/users/*/AppData/Local/Temp/stolen-tsl*

# --- Folders whose names the code page cannot spell --------------------------
# A user name in another script: the temporary folder and the download
# folder under the profile hold letters (here Cyrillic) outside the test
# prefix's code page 1252, which setup, an ANSI program, would read as "?".
# Where the volume has short names the stub starts setup through the
# folder's short path. Windows then gives setup that path; Wine gives every
# program its long path whatever path started it, so here setup can only
# be shown installing through the other way, a folder whose long path can
# be spelled: the stub build that answers "no short names"
# (answering_sfx.exe) unpacks beside the package.
cyrillic_temp_windows='C:\users\Public\Временная'
cyrillic_temp="$WINEPREFIX/drive_c/users/Public/Временная"
mkdir -p "$cyrillic_temp"
cyrillic_download="$work/Загрузки"
mkdir -p "$cyrillic_download"
answering="$win64/package-tests/answering_sfx.exe"
"$tslpack" sfx "$work/setup" -o "$work/download/answering-setup.exe" --stub "$answering" >/dev/null ||
  fail "tslpack sfx --stub answering_sfx.exe"
rm -rf "$install_dir"
mkdir -p "$install_dir"
status=$(TSL_SFX_NO_SHORT_NAMES=1 TSL_RUN_TEMP=$cyrillic_temp_windows \
  run_status "$(windows_path "$work/download/answering-setup.exe")" -s -instdir 'C:\sfx e2e')
differences=$(diff -r "$app" "$install_dir" 2>&1)
left=$(ls -A "$cyrillic_temp"; ls -A "$work/download" | grep '^tsl')
installed_beyond_the_application="Only in $install_dir: TslUnInst.exe
Only in $install_dir: TslUnInst.log
Only in $install_dir: TslyCap6.ini
Only in $install_dir: TslyCap6.reg"
if [ "$status" = 0 ] && [ "$differences" = "$installed_beyond_the_application" ] && [ -z "$left" ]; then
  pass "a Cyrillic temporary folder: status 0, every file, TslyCap6.ini and .reg in place, nothing left"
else
  fail "a Cyrillic temporary folder: status '$status', installation: $differences, left: $left"
fi
# Cleared for what follows: the uninstall and its temporary copy end first.
windows sfx "$install_dir/TslUnInst.exe" -s </dev/null >/dev/null 2>&1 ||
  fail "the Cyrillic temporary folder's installation: TslUnInst.exe -s ended with status $?"
wait_until "$package_time_limit" no_removal_stage ||
  fail "the uninstaller's temporary copy still runs after $package_time_limit s"

# Where the stand-in setup is started: through the short path by the
# shipped stub; by the stub that answers "no short names", beside the
# package, or, where the package's folder cannot be spelled either, in
# Windows' temporary folder, private to the user.
"$tslpack" sfx --files "$work/recorder" -o "$work/download/answering.exe" --stub "$answering" >/dev/null ||
  fail "tslpack sfx --files --stub answering_sfx.exe"
cp "$work/download/answering.exe" "$cyrillic_download/answering.exe"
cp "$recorder" "$cyrillic_download/recorder.exe"
# The download folder as a regular expression, in lower case.
download_pattern=$(windows_path "$work/download" | tr '[:upper:]' '[:lower:]' | sed 's/[][\\.*^$+?(){}|]/\\&/g')
windows_temp="$WINEPREFIX/drive_c/windows/temp"
# package | TSL_SFX_NO_SHORT_NAMES | TSL_SFX_NOT_ELEVATED | TEMP | the folder setup is started in (a regular
# expression) | its DACL: protected or inherited | sfxname: spelled or not (no short name for a Cyrillic folder)
while IFS='|' read -r package_file no_short not_elevated temp_folder where protection spelled; do
  rm -f "$record"
  windows_before=$(ls -A "$windows_temp" 2>/dev/null | grep '^tsl' | sort)
  status=$(TSL_SFX_NO_SHORT_NAMES=$no_short TSL_SFX_NOT_ELEVATED=$not_elevated TSL_RUN_TEMP=$temp_folder \
    run_status "$(windows_path "$package_file")" status=0)
  cwd=$(tr -d '\r' <"$record" 2>/dev/null | sed -n 's/^cwd=//p')
  sfxname=$(tr -d '\r' <"$record" 2>/dev/null | sed -n 's/^sfxname=//p')
  dacl=$(tr -d '\r' <"$record" 2>/dev/null | sed -n 's/^dacl=//p')
  unpacked_files=$(tr -d '\r' <"$record" 2>/dev/null | sed -n 's/^file=//p' | sort | paste -sd' ')
  handed=$(tr -d '\r' <"$record" 2>/dev/null | sed -n 's/^package_folder_handle=//p')
  problems=""
  # Setup inherits the held unpack folder, named in TSL_PACKAGE_FOLDER_HANDLE.
  [ "$handed" = "own folder" ] || problems+=" the package folder's handle: '$handed';"
  [ "$status" = 0 ] || problems+=" status '$status';"
  [[ "${cwd,,}" =~ ^${where}$ ]] || problems+=" setup was started in '$cwd';"
  [[ "$cwd" != *"?"* ]] || problems+=" a '?' reached setup: '$cwd';"
  if [ "$spelled" = spelled ]; then
    [[ -n "$sfxname" && "$sfxname" != *"?"* ]] || problems+=" sfxname '$sfxname';"
  fi
  [ "$unpacked_files" = 'Sub\one.txt setup.exe' ] || problems+=" files '$unpacked_files';"
  if [ "$protection" = protected ]; then
    [[ "$dacl" == D:* && "$dacl" != *";;;WD)"* ]] || problems+=" folder DACL '$dacl', not protected;"
  else
    [[ "$dacl" == *";;;WD)"* ]] || problems+=" folder DACL '$dacl', not its parent's;"
  fi
  left=$(ls -A "$cyrillic_temp"; ls -A "$cyrillic_download" "$work/download" | grep '^tsl')
  [ -z "$left" ] || problems+=" left: $left;"
  [ "$(ls -A "$windows_temp" 2>/dev/null | grep '^tsl' | sort)" = "$windows_before" ] || problems+=" left in Windows' temporary folder;"
  case_name="$(basename "$package_file") no-short-names=$no_short not-elevated=$not_elevated temp=$temp_folder"
  if [ -z "$problems" ]; then pass "unpack folder [$case_name]: $cwd"; else fail "unpack folder [$case_name]:$problems"; fi
done <<CASES
$cyrillic_download/recorder.exe|0|0|$cyrillic_temp_windows|c:\\\\users\\\\public\\\\[^\\\\]+~[^\\\\]+\\\\[^\\\\]+|protected|spelled
$work/download/answering.exe|1|0|$cyrillic_temp_windows|$download_pattern\\\\tsl[0-9a-f]{16}|protected|spelled
$cyrillic_download/answering.exe|1|0|$cyrillic_temp_windows|c:\\\\windows\\\\temp\\\\tsl[0-9a-f]{16}|protected|not
$cyrillic_download/answering.exe|1|1|$cyrillic_temp_windows|c:\\\\windows\\\\temp\\\\tsl[0-9a-f]{16}|protected|not
$work/download/answering.exe|0|1||c:\\\\users\\\\.+\\\\temp\\\\tsl[0-9a-f]{16}|inherited|spelled
CASES

# --- An entry that would leave the folder --------------------------------------
# tslpack never writes "..\evil.txt"; the independent writer does, with a
# valid SHA-256, so that only the name check stands in the way.
mkdir -p "$work/evil"
printf 'evil' >"$work/evil/evil.txt"
"$payload_py" craft "$stub" "$work/download/evil.exe" "setup.exe=$win64/package-tests/setup_recorder.exe" \
  '..\evil.txt='"$work/evil/evil.txt" || fail "payload.py craft (evil)"
rm -f "$record"
before=$(unpack_folders)
temp_parent_before=$(find "$WINEPREFIX/drive_c/users" -maxdepth 5 -name evil.txt | wc -l)
status=$(run_status "$(windows_path "$work/download/evil.exe")" -s)
if [ "$status" = 1620 ] && [ ! -e "$record" ] && [ "$(unpack_folders)" = "$before" ] &&
  [ "$(find "$WINEPREFIX/drive_c/users" -maxdepth 5 -name evil.txt | wc -l)" = "$temp_parent_before" ]; then
  pass "a ..\\ entry: status 1620, nothing unpacked, setup not started"
else
  fail "a ..\\ entry: status '$status', setup started: $([ -e "$record" ] && echo yes || echo no)"
fi

# --- Planted libraries beside the package ----------------------------------------
# The libraries the stub uses or used (the crypto provider rsaenh.dll; cabinet.dll, which read the earlier cabinet payload)
# and two that Wine's own libraries may look for, planted beside the
# package with Wine told to prefer them, as Windows prefers the program's
# folder. The control, built without the hardening, loads them.
planted_names="cabinet.dll rsaenh.dll version.dll psapi.dll"
overrides="$WINEDLLOVERRIDES;cabinet,rsaenh,version,psapi=n,b"
mkdir -p "$work/planted/control"
cp "$recorder" "$work/planted/package.exe"
cp "$win64/planted/unhardened.exe" "$work/planted/control/"
for name in $planted_names; do
  cp "$win64/planted/planted.dll" "$work/planted/$name"
  cp "$win64/planted/planted.dll" "$work/planted/control/$name"
done
marker="$work/planted/marker.txt"
TSL_PLANTED_MARKER=$(windows_path "$marker") WINEDLLOVERRIDES="$overrides" \
  windows sfx "$work/planted/control/unhardened.exe" </dev/null >/dev/null 2>&1
for name in cabinet.dll rsaenh.dll; do
  grep -qi "$name loaded in .*unhardened.exe" "$marker" 2>/dev/null ||
    fail "the control did not load its planted $name; the test could not see a load"
done
rm -f "$marker" "$record"
status=$(TSL_PLANTED_MARKER=$(windows_path "$marker") WINEDLLOVERRIDES="$overrides" \
  run_status "$(windows_path "$work/planted/package.exe")" -s status=0)
# Wine's own user32 loads version.dll from beside the program and calls
# its wide functions (see tests/e2e/PlantedLibraryTest.cpp); nothing else
# may appear.
others=$(tr -d '\r' <"$marker" 2>/dev/null | grep -vi 'version.dll loaded' | grep -vi 'version.dll called .*w in ')
if [ "$status" = 0 ] && [ -e "$record" ] && [ -z "$others" ]; then
  pass "planted $planted_names: the package loaded none of them and ran setup"
else
  fail "planted libraries: status '$status', setup ran: $([ -e "$record" ] && echo yes || echo no), loads: $others"
fi

if [ $failures -eq 0 ]; then echo "sfx: all passed"; else echo "sfx: $failures failed"; fi
[ $failures -eq 0 ]
