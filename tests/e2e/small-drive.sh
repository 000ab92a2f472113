#!/usr/bin/env bash
# A small drive for the end-to-end tests of a disk that is too small or
# fills up: a tmpfs of a fixed size, mapped as drive T: in the test prefix
# (a "dosdevices" link, which Wine reads at every path it resolves).
#   small-drive.sh mount SIZE   makes it anew, empty
#   small-drive.sh unmount      takes it away
# Mounting needs root (CAP_SYS_ADMIN); without it the script fails, and with
# it every test that needs the drive.
set -u
: "${WINEPREFIX:?WINEPREFIX is not set: start the test environment first (scripts/wine-env.sh)}"
mountpoint="$(dirname "$WINEPREFIX")/small-drive"
link="$WINEPREFIX/dosdevices/t:"

unmount() {
  rm -f "$link"
  if mountpoint -q "$mountpoint"; then umount "$mountpoint" || return 1; fi
  [ ! -d "$mountpoint" ] || rmdir "$mountpoint"
}

case ${1:-} in
  mount)
    size=${2:?size missing}
    unmount || exit 1
    if [ -e "$link" ] || [ -L "$link" ]; then echo "small-drive: $link is taken" >&2; exit 1; fi
    mkdir -p "$mountpoint" || exit 1
    mount -t tmpfs -o "size=$size,mode=0777" tessaly-small-drive "$mountpoint" ||
      { echo "small-drive: cannot mount a tmpfs at $mountpoint (root needed)" >&2; rmdir "$mountpoint"; exit 1; }
    ln -s "$mountpoint" "$link" || { umount "$mountpoint"; exit 1; }
    echo "small drive T: = $mountpoint, $(df -B1 --output=avail "$mountpoint" | tail -n1) bytes free"
    ;;
  unmount)
    unmount
    ;;
  *)
    echo "usage: $0 mount SIZE | unmount" >&2
    exit 2
    ;;
esac
