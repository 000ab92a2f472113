#!/usr/bin/env bash
# make test32: the shipped i686 setup.exe run under plain 32-bit Windows,
# that is 32-bit Wine in an i386 Debian root whose programs this x86_64
# kernel hands to qemu's user-mode emulator.
#
#   scripts/test32.sh              set up what is missing, then run the scenarios
#   scripts/test32.sh --if-ready   run them only when the environment is cached
#                                  (make test); otherwise say how to enable them
#   scripts/test32.sh --is-ready   only answer whether it is cached (status 0)
#
# The environment is made once and kept outside the clone, in
# $TSL_TEST32_CACHE (default /var/cache/tessaly-test32): the emulator
# (qemu/), the i386 root with wine32 (root/) and the ready 32-bit prefix
# (prefix.tar). Every mount lives in a private mount namespace, so it ends
# with this script; the binfmt registration is taken back on exit; only the
# processes started here end.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_root=${TSL_BUILD_ROOT:-$top/build}
cache=${TSL_TEST32_CACHE:-/var/cache/tessaly-test32}
root=$cache/root
prefix_tar=$cache/prefix.tar
ready=$cache/ready
emulator=$cache/qemu/usr/bin/qemu-i386
mirror=${TSL_TEST32_MIRROR:-http://deb.debian.org/debian}
binfmt=/proc/sys/fs/binfmt_misc
binfmt_name=tessaly-test32-i386

mode=${1:-}
if [ "$mode" = --is-ready ]; then
  [ -e "$ready" ]
  exit
fi
if [ "$mode" = --if-ready ] && [ ! -e "$ready" ]; then
  echo "32-bit scenarios skipped: no ready environment in $cache (run 'make test32' once to make it)"
  exit 0
fi

# Mounts made from here on are private to this script's own namespace.
if [ -z "${TSL_TEST32_NAMESPACE:-}" ]; then
  # What the scenarios run: the release build's setup.exe, two versions of
  # the stand-in application and the answering driver, all i686; tslpack.
  "$top/scripts/build.sh" release >/dev/null &&
    cmake --build "$build_root/release" --target tslycap6_6_2_1_0 tslycap6_6_1_0_0 answer_box >/dev/null &&
    cmake -S "$top" -B "$build_root/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
    cmake --build "$build_root/native" --target tslpack >/dev/null ||
    { echo "test32: the build failed" >&2; exit 1; }
  if ! command -v debootstrap >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends debootstrap >/dev/null ||
      { echo "test32: apt-get install failed" >&2; exit 1; }
  fi
  mkdir -p "$cache"
  # The lock stays with the process through each exec, so that one process
  # id, the caller's, runs the whole script and a signal to it cleans up.
  exec 9>"$cache/lock"
  flock 9
  exec unshare --mount --propagation private env TSL_TEST32_NAMESPACE=1 "$0" "$@"
fi

log() { echo "test32: $*"; }
now() { date +%s; }
elapsed() { echo "$(($(now) - $1)) s"; }
started=$(now)

mounted_binfmt=
registered=
xvfb_pid=
run=
# Whatever still runs inside the root was started by this run, which holds
# the root's lock: a Windows program that was still starting when the server
# went would otherwise live on.
end_root_processes() {
  local proc
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/root" 2>/dev/null)" != "$root" ] || kill -KILL "${proc#/proc/}" 2>/dev/null
  done
}
cleanup() {
  if [ -n "$run" ]; then
    in_root /usr/lib/wine/wineserver -k >/dev/null 2>&1
    [ -z "${server_pid:-}" ] || wait "$server_pid" 2>/dev/null
  fi
  end_root_processes
  [ -z "$run" ] || rm -rf "${root:?}$run"
  [ -z "$xvfb_pid" ] || { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; }
  [ -z "$registered" ] || echo -1 >"$binfmt/$binfmt_name"
  [ -z "$mounted_binfmt" ] || umount "$binfmt"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The emulator is qemu's user mode from Debian 12's backports (10.0), not
# Debian 12's own (7.2): under 7.2 each start of a Windows process took about
# 90 s of one core, nearly all in the emulator's own search for free guest
# memory; under 10.0 it takes about a second. It is fetched through apt, which
# checks the archive's signature, into the cache; the machine's packages and
# apt configuration stay as they are.
fetch_emulator() {
  local apt=$cache/apt
  rm -rf "$apt" "$cache/qemu"
  mkdir -p "$apt/lists/partial" "$apt/archives/partial"
  echo "deb $mirror bookworm-backports main" >"$apt/sources.list"
  local options=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent
    -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt" -o Dir::Cache::Archives="$apt/archives"
    -o APT::Sandbox::User=root)
  log "fetching qemu's user mode from bookworm-backports"
  (cd "$apt" && apt-get "${options[@]}" update && apt-get "${options[@]}" download qemu-user) \
    >"$cache/qemu.log" 2>&1 && dpkg-deb -x "$apt"/qemu-user_*.deb "$cache/qemu" &&
    "$emulator" --version >>"$cache/qemu.log" 2>&1 ||
    { echo "test32: fetching the emulator failed, see $cache/qemu.log" >&2; rm -rf "$cache/qemu"; return 1; }
  rm -rf "$apt"
}

# i386 programs go to that emulator. "F" opens it now, so that it needs no
# copy inside the root. The newest entry that matches is the one used, so an
# i386 entry that the machine already has yields to this one while it lasts
# and is left alone.
register_i386() {
  if [ ! -e "$binfmt/register" ]; then
    mount -t binfmt_misc binfmt_misc "$binfmt" || { echo "test32: cannot mount binfmt_misc" >&2; return 1; }
    mounted_binfmt=1
  fi
  # Left by a run that was killed outright.
  [ ! -e "$binfmt/$binfmt_name" ] || echo -1 >"$binfmt/$binfmt_name"
  local magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  local mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  echo ":$binfmt_name:M::$magic:$mask:$emulator:F" >"$binfmt/register" ||
    { echo "test32: cannot register the i386 emulator" >&2; return 1; }
  registered=1
}

# The root sees the machine's processes, devices and X display.
mount_into_root() {
  local folder
  for folder in /proc /dev /dev/pts /dev/shm /tmp/.X11-unix; do
    mkdir -p "$root$folder"
    mount --bind "$folder" "$root$folder" || return 1
  done
}

in_root() {
  chroot "$root" env -i PATH=/usr/bin:/bin HOME=/root DISPLAY="${DISPLAY:-}" \
    WINEARCH=win32 WINEPREFIX="$run/prefix" WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" "$@"
}

start_display() {
  mkdir -p /tmp/.X11-unix
  local fdfile
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
  xvfb_pid=$!
  local i
  for i in $(seq 1 100); do
    [ -s "$fdfile" ] && break
    sleep 0.1
  done
  export DISPLAY=":$(head -n1 "$fdfile")"
  rm -f "$fdfile"
  [ "$DISPLAY" != ":" ] || { echo "test32: Xvfb did not start" >&2; return 1; }
}

make_root() {
  local partial=$cache/root.partial
  rm -rf "$partial"
  log "making the i386 root (debootstrap, a few minutes)"
  debootstrap --arch=i386 --variant=minbase bookworm "$partial" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
    { echo "test32: debootstrap failed, see $cache/debootstrap.log" >&2; return 1; }
  local saved_root=$root
  root=$partial
  mount_into_root || return 1
  log "installing wine32 into the root"
  in_root apt-get install -y --no-install-recommends wine wine32 >"$cache/apt.log" 2>&1 ||
    { echo "test32: installing wine32 failed, see $cache/apt.log" >&2; return 1; }
  in_root apt-get clean
  umount -R "$root/tmp/.X11-unix" "$root/dev/shm" "$root/dev/pts" "$root/dev" "$root/proc"
  root=$saved_root
  mv "$partial" "$root"
}

# The ready prefix, written into its registry files while no wineserver
# runs, so that no slow emulated process is needed:
# - the all-users shell folders, which Windows has from the start and this
#   Wine may write only once something asks for them;
# - unmanaged windows, since the display has no window manager; no menu
#   entries, Mono or Gecko;
# - the services that this Wine starts with every server and the product
#   never uses (device and network plumbing, the event log) started on
#   demand only: each is one more emulated process.
complete_prefix() {
  python3 - "$root$run/prefix" <<'PY' || return 1
import sys
prefix = sys.argv[1]

def set_values(file, key, values):
    path = "%s/%s" % (prefix, file)
    lines = open(path, encoding="utf-8", errors="surrogateescape").read().split("\n")
    head = "[%s]" % key.replace("\\", "\\\\")
    at = next((i for i, line in enumerate(lines) if line.lower().startswith(head.lower() + " ")), None)
    if at is None:
        lines += [head + " 0", ""]
        at = len(lines) - 2
    end = next((i for i in range(at + 1, len(lines)) if not lines[i].strip()), len(lines))
    for name, data in values.items():
        entry = '"%s"=%s' % (name, data)
        found = [i for i in range(at + 1, end) if lines[i].lower().startswith('"%s"=' % name.lower())]
        if found:
            lines[found[0]] = entry
        else:
            lines.insert(end, entry)
            end += 1
    open(path, "w", encoding="utf-8", errors="surrogateescape").write("\n".join(lines))

def text(value):
    return '"%s"' % value.replace("\\", "\\\\")

start_menu = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu"
set_values("system.reg", "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", {
    "Common Programs": text(start_menu + "\\Programs"),
    "Common Startup": text(start_menu + "\\Programs\\StartUp"),
    "Common Desktop": text("C:\\users\\Public\\Desktop"),
})
for service in ("Eventlog", "NDIS", "nsiproxy", "PlugPlay"):
    set_values("system.reg", "System\\CurrentControlSet\\Services\\" + service, {"Start": "dword:00000003"})
set_values("user.reg", "Software\\Wine\\X11 Driver", {"Managed": text("N")})
# No menu entries from links (each would wait for one more emulated
# process), and no Mono or Gecko.
set_values("user.reg", "Software\\Wine\\DllOverrides",
           {"winemenubuilder.exe": text(""), "mscoree": text(""), "mshtml": text("")})
PY
  mkdir -p "$root$run/prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/StartUp" \
    "$root$run/prefix/drive_c/users/Public/Desktop"
}

# wineboot in a 32-bit prefix under emulation may report a failure while
# it completes: what counts is the prefix it leaves.
make_prefix() {
  log "making the 32-bit prefix (wineboot)"
  run=/tsl-prefix
  rm -rf "$root$run"
  mkdir -p "$root$run"
  in_root wine wineboot -i >"$cache/wineboot.log" 2>&1
  in_root /usr/lib/wine/wineserver -w
  [ -f "$root$run/prefix/system.reg" ] && [ -d "$root$run/prefix/drive_c/windows/system32" ] ||
    { echo "test32: wineboot left no prefix, see $cache/wineboot.log" >&2; return 1; }
  complete_prefix || return 1
  tar -C "$root$run" -cf "$prefix_tar.partial" prefix && mv "$prefix_tar.partial" "$prefix_tar"
  rm -rf "$root$run"
  run=
}

[ -x "$emulator" ] || fetch_emulator || exit 1
register_i386 || exit 1
start_display || exit 1
if [ ! -e "$ready" ]; then
  setup_started=$(now)
  [ -d "$root" ] || make_root || exit 1
  mount_into_root || exit 1
  [ -f "$prefix_tar" ] || make_prefix || exit 1
  touch "$ready"
  log "environment made in $(elapsed "$setup_started")"
else
  mount_into_root || exit 1
fi

# ---------------------------------------------------------------------------
# The scenarios, in a fresh copy of the ready prefix.

run=/tsl-run
rm -rf "${root:?}$run"
mkdir -p "$root$run"
tar -C "$root$run" -xf "$prefix_tar" || exit 1
prefix=$root$run/prefix
# Wine's shell starts winemenubuilder.exe for every link saved, whatever the
# overrides say, and waits for it: one more emulated process per link. In its
# place a file that is no program makes that start fail at once; the links
# themselves are saved as before.
printf 'no menu entries in this test prefix\n' >"$prefix/drive_c/windows/system32/winemenubuilder.exe"
chmod a-x "$prefix/drive_c/windows/system32/winemenubuilder.exe"
install_dir="$prefix/drive_c/Program Files/Tessaly 6"
failures=0
fail() {
  echo "test32: $1" >&2
  failures=$((failures + 1))
}

# wine_in <folder> <program> [argument...]: a Windows program started in
# that folder of the run (a path inside the root), as a user would.
# Waited for in the background, so that a signal to this script is taken
# at once and not when the program ends.
wine_in() {
  local folder=$1
  shift
  in_root sh -c 'cd "$0" && exec wine "$@"' "$folder" "$@" &
  wait $!
}
# One wineserver for the whole run: each start of a server starts the
# prefix's services and desktop again.
in_root /usr/lib/wine/wineserver -f -p >/dev/null 2>&1 &
server_pid=$!

# wait_until SECONDS WHAT COMMAND...: polls the command until it succeeds.
wait_until() {
  local limit=$1 what=$2 i
  shift 2
  for i in $(seq 1 $((limit * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  fail "not within $limit s: $what"
  return 1
}

# reg_read KEY [NAME]: a value under HKEY_LOCAL_MACHINE as text (a
# multi-string one line per string, nothing when missing); without a name,
# whether the key exists. Read from regedit's export of the key, which shows
# the server's registry as it is now; system.reg is written only every 30 s.
# Each scenario that finds a key absent also reads one that is there, so a
# failing export cannot pass for an absent key.
reg_read() {
  local export=$root$run/export.reg
  rm -f "$export"
  wine_in "$run" regedit /E "Z:${run//\//\\}\\export.reg" "HKEY_LOCAL_MACHINE\\$1" >/dev/null 2>&1
  [ -s "$export" ] || return 1
  python3 - "$export" "$@" <<'PY'
import re, sys
path, key, name = (sys.argv[1:] + [None])[:3]
raw = open(path, "rb").read()
text = raw.decode("utf-16") if raw[:2] in (b"\xff\xfe", b"\xfe\xff") else raw.decode("utf-8", "replace")
text = text.replace("\r\n", "\n").replace("\\\n  ", "")
inside = False
for line in text.splitlines():
    if line.startswith("["):
        inside = line[1:line.rindex("]")].lower() == ("HKEY_LOCAL_MACHINE\\" + key).lower()
        if inside and name is None:
            sys.exit(0)
    elif inside and line.lower().startswith('"%s"=' % name.lower()):
        data = line[len(name) + 3:]
        if data.startswith('"'):
            escapes = {"0": "\0", "n": "\n", "r": "\r", "t": "\t"}
            text = re.sub(r'\\(.)', lambda m: escapes.get(m.group(1), m.group(1)), data[1:-1])
            print("\n".join(s for s in text.split("\0") if s))
        elif data.startswith("hex(7):"):
            raw = bytes(int(b, 16) for b in data[7:].split(",") if b)
            print("\n".join(s for s in raw.decode("utf-16-le").split("\0") if s))
        break
sys.exit(1 if name is None else 0)
PY
}
product_key='Software\Corvantis\Tessaly 6'
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessaly 6'
app_path_key='Software\Microsoft\Windows\CurrentVersion\App Paths\TslyCap6.exe'
all_users_group="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tessaly 6"

# silent_setup FOLDER: setup.exe -s of the package in that folder of the
# run; fails on a status other than 0.
silent_setup() {
  wine_in "$1" setup.exe -s
  local status=$?
  [ $status -eq 0 ] || fail "setup.exe -s in $1 ended with status $status"
}

make_package() {
  local stand_in=$1 out=$2 app
  app=$root$run/application.$(basename "$out")
  "$top/scripts/sample-application.sh" "$stand_in" "$app"
  printf 'x64 only\r\n' >"$app/capture64.bin"
  "$build_root/native/tslpack" make "$app" -o "$out" --setup "$build_root/release/setup.exe" \
    --x64 capture64.bin >/dev/null || return 1
  echo "$app"
}

scenario_started=
scenarios=0
scenario() {
  scenarios=$((scenarios + 1))
  echo "=== 32-bit: $1"
  scenario_started=$(now)
}
scenario_end() { echo "    $(elapsed "$scenario_started")"; }

new_app=$(make_package "$build_root/release/demo/6.2.1.0/TslyCap6.exe" "$root$run/new") || exit 1
old_app=$(make_package "$build_root/release/demo/6.1.0.0/TslyCap6.exe" "$root$run/old") || exit 1
cp "$build_root/release/tests/test32/answer_box.exe" "$root$run/" || exit 1

scenario "a silent first installation"
wine_in "$run/new" setup.exe -s -log "Z:${run//\//\\}\\setup32.log"
status=$?
[ $status -eq 0 ] || fail "setup.exe -s in $run/new ended with status $status"
# The shipped build's own lookup, on a Windows that has the function: found,
# and it says 32-bit Windows.
header=$(tr -d '\r' <"$root$run/setup32.log" 2>/dev/null)
grep -q ': IsWow64Process: found$' <<<"$header" || fail "the run log does not say IsWow64Process was found: $header"
grep -q ': Windows .*, 32-bit$' <<<"$header" || fail "the run log does not say 32-bit Windows: $header"
differences=$(diff -r "$new_app" "$install_dir" 2>&1 | sort)
expected=$(printf 'Only in %s\n' "$new_app: capture64.bin" "$install_dir: TslUnInst.exe" \
  "$install_dir: TslUnInst.log" | sort)
[ "$differences" = "$expected" ] || fail "the installation differs from the application folder: $differences"
cmp -s "$root$run/new/TslUnInst.log" <(head -c "$(stat -c %s "$root$run/new/TslUnInst.log")" "$install_dir/TslUnInst.log") ||
  fail "the install log does not begin with the payload list"
path=$(reg_read "$product_key" Path)
[ "$path" = 'C:\Program Files\Tessaly 6' ] || fail "Path is $path"
[ "$(reg_read "$product_key" AllUsers)" = B ] || fail "AllUsers is not B"
version=$(reg_read "$uninstall_key" DisplayVersion)
[ "$version" = 6.02.01 ] || fail "DisplayVersion is $version"
reg_read "$app_path_key" || fail "the key $app_path_key is missing"
! reg_read 'Software\Wow6432Node' || fail "a 32-bit view appeared on 32-bit Windows"
[ -n "$(ls -A "$all_users_group" 2>/dev/null)" ] || fail "no program group for all users"
scenario_end

scenario "a silent run of an older version over it"
silent_setup "$run/old"
cmp -s "$old_app/TslyCap6.exe" "$install_dir/TslyCap6.exe" || fail "TslyCap6.exe is not the older version's"
version=$(reg_read "$uninstall_key" DisplayVersion)
[ "$version" = 6.01.00 ] || fail "DisplayVersion after the older version is $version"
scenario_end

scenario "the uninstall confirmation answered No"
before=$(cd "$install_dir" && find . -type f -exec md5sum {} + | sort)
wine_in "$run" 'C:\Program Files\Tessaly 6\TslUnInst.exe' &
uninstaller=$!
answer=$(wine_in "$run" answer_box.exe "Tessaly Setup" 7 600)
answered=$?
answer=$(printf '%s' "$answer" | tr -d '\r')
wait "$uninstaller"
status=$?
[ $answered -eq 0 ] || fail "the driver did not answer the confirmation: $answer"
[ "$answer" = "This will completely uninstall Tessaly 6.
Do you want to continue?" ] || fail "the confirmation read: $answer"
# The shell sees a Windows exit status modulo 256.
[ $status -eq $((1602 % 256)) ] || fail "TslUnInst.exe ended with status $status after No, not 1602"
[ "$before" = "$(cd "$install_dir" && find . -type f -exec md5sum {} + | sort)" ] ||
  fail "the installation changed after No"
scenario_end

scenario "a silent uninstall"
# Elevated (as Wine's processes are), the copy lies in a folder of its own
# under Windows' temporary folder; unelevated, in the user's.
copies() { find "$prefix/drive_c/users" "$prefix/drive_c/windows/temp" -iname 'uni*.tmp' 2>/dev/null | sort; }
temp_before=$(copies)
wine_in "$run" 'C:\Program Files\Tessaly 6\TslUnInst.exe' -s
status=$?
# The temporary copy removes the folder last of all that the checks read.
folder_gone() { [ ! -e "$install_dir" ]; }
wait_until 300 "the temporary copy removed the installation folder" folder_gone
[ $status -eq 0 ] || fail "TslUnInst.exe -s ended with status $status"
[ ! -e "$install_dir" ] || fail "the installation is still there: $(ls -A "$install_dir")"
for key in "$product_key" "$uninstall_key" "$app_path_key"; do
  ! reg_read "$key" || fail "the key $key is still there"
done
[ ! -e "$all_users_group" ] || fail "the program group is still there"
copy=$(comm -13 <(echo "$temp_before") <(copies))
[ "$(echo "$copy" | sed '/^$/d' | wc -l)" -eq 1 ] || fail "not one temporary copy left: $copy"
pending=$(reg_read 'System\CurrentControlSet\Control\Session Manager' PendingFileRenameOperations)
copy_name=$(basename "$copy")
grep -qi -- "[\\]${copy_name//./\\.}\$" <<<"$pending" || fail "the temporary copy $copy_name does not wait for a restart: $pending"
scenario_end

echo "32-bit scenarios: $scenarios run, $failures failed, $(elapsed "$started") in all"
[ $failures -eq 0 ]
