#!/usr/bin/env bash
# A read-only drive for the end-to-end tests of an install folder that cannot
# be written: a tmpfs holding an empty folder "Apps", made read-only, mapped
# as drive R: in the test prefix (a "dosdevices" link). It tells of room
# enough for the tests' payload, so that only the writing can fail.
#   read-only-drive.sh mount     makes it anew
#   read-only-drive.sh unmount   takes it away
# Mounting needs root (CAP_SYS_ADMIN); without it the script fails, and with
# it every test that needs the drive. Root writes anywhere on a writable
# file system: only a read-only mount refuses it.
set -u
: "${WINEPREFIX:?WINEPREFIX is not set: start the test environment first (scripts/wine-env.sh)}"
mountpoint="$(dirname "$WINEPREFIX")/read-only-drive"
link="$WINEPREFIX/dosdevices/r:"

unmount() {
  rm -f "$link"
  if mountpoint -q "$mountpoint"; then umount "$mountpoint" || return 1; fi
  [ ! -d "$mountpoint" ] || rmdir "$mountpoint"
}

case ${1:-} in
  mount)
    unmount || exit 1
    if [ -e "$link" ] || [ -L "$link" ]; then echo "read-only-drive: $link is taken" >&2; exit 1; fi
    mkdir -p "$mountpoint" || exit 1
    mount -t tmpfs -o size=16M,mode=0777 tessaly-read-only-drive "$mountpoint" ||
      { echo "read-only-drive: cannot mount a tmpfs at $mountpoint (root needed)" >&2; rmdir "$mountpoint"; exit 1; }
    mkdir "$mountpoint/Apps" && mount -o remount,ro "$mountpoint" ||
      { echo "read-only-drive: cannot make $mountpoint read-only" >&2; umount "$mountpoint"; rmdir "$mountpoint"; exit 1; }
    ln -s "$mountpoint" "$link" || { umount "$mountpoint"; exit 1; }
    echo "read-only drive R: = $mountpoint"
    ;;
  unmount)
    unmount
    ;;
  *)
    echo "usage: $0 mount | unmount" >&2
    exit 2
    ;;
esac
