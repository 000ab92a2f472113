# Sourced by the test and demo scripts: a fresh Wine prefix inside the
# build tree, one persistent wineserver for all of it (each program then
# finds Wine's desktop and services running, instead of paying a Wine start
# whenever the last one has ended) and an Xvfb display on a free number.
# wine_env_stop ends exactly what wine_env_start started.

WINE64="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/wine64"
WINESERVER=/usr/lib/wine/wineserver

# wine_prefix_make: makes the prefix $WINEPREFIX (wineboot) and gives it what
# 64-bit Windows shows a 32-bit program and this Wine leaves out: the 32-bit
# Program Files folder and the all-users shell folders in the 32-bit view,
# and Windows' dialog font. Also for trying the product by hand
# (docs/building-and-testing.md).
wine_prefix_make() {
  # Wine makes the prefix's folder, not its parents.
  mkdir -p "$(dirname "$WINEPREFIX")" || return 1
  # The first program of a server's session boots the prefix itself (wineboot
  # --init: it makes the prefix and starts services.exe) before it runs. A
  # "wineboot -i" of our own would be a second boot with a second services.exe:
  # two service managers then answer on the one pipe, each with its own idea of
  # which services run, and a program that starts RpcSs through the wrong one
  # waits about 10 s, every time, for as long as that server lives.
  "$WINE64" cmd /c exit 0 || { echo "the prefix could not be booted" >&2; return 1; }
  # 64-bit Windows registers the 32-bit Program Files folder in the 32-bit
  # view; this Wine leaves it out.
  "$WINE64" reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion' /reg:32 /f \
    /v ProgramFilesDir /t REG_SZ /d 'C:\Program Files (x86)' || return 1
  # The all-users shell folders, as Windows lists them for a 32-bit program;
  # this Wine writes them only once something asks for them.
  local shell_folders='HKLM\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders'
  local start_menu='C:\ProgramData\Microsoft\Windows\Start Menu'
  local name value
  for name in 'Common Programs' 'Common Startup' 'Common Desktop'; do
    case $name in
      'Common Programs') value="$start_menu\Programs" ;;
      'Common Startup') value="$start_menu\Programs\StartUp" ;;
      'Common Desktop') value='C:\users\Public\Desktop' ;;
    esac
    "$WINE64" reg add "$shell_folders" /reg:32 /f /v "$name" /t REG_SZ /d "$value" || return 1
  done
  mkdir -p "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/StartUp" \
    "$WINEPREFIX/drive_c/users/Public/Desktop" || return 1
  # Windows' dialog font and caption glyphs: the prefix names them but lacks the files,
  # and a stand-in font gives dialog units of another height.
  cp /usr/share/wine/fonts/sserife.fon /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
}

wine_env_start() {
  local root=$1
  export WINEPREFIX="$root/wineprefix"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  export WINE64 WINESERVER
  rm -rf "$WINEPREFIX"
  mkdir -p "$root"

  local fdfile="$root/xvfb.display"
  rm -f "$fdfile"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" >"$root/xvfb.log" 2>&1 &
  WINE_ENV_XVFB_PID=$!
  local i
  for i in $(seq 1 100); do
    [ -s "$fdfile" ] && break
    sleep 0.1
  done
  [ -s "$fdfile" ] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$fdfile")"

  # The server changes into the prefix's folder as it starts: without it, it
  # ends at once and every program would start a short-lived one of its own.
  mkdir -p "$WINEPREFIX"
  "$WINESERVER" -f -p >"$root/wineserver.log" 2>&1 &
  WINE_ENV_SERVER_PID=$!
  wine_env_server_is_up || { echo "the wineserver did not start: $(cat "$root/wineserver.log")" >&2; return 1; }
  wine_prefix_make >"$root/wineboot.log" 2>&1 || { echo "the prefix could not be made, see $root/wineboot.log" >&2; return 1; }
  # There is no window manager on the display: unmanaged windows spare each
  # hide or destroy of a visible window a wait of about two seconds.
  "$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /f /v Managed /t REG_SZ /d N >>"$root/wineboot.log" 2>&1 || return 1
  echo "wine environment: WINEPREFIX=$WINEPREFIX DISPLAY=$DISPLAY"
}

# The server of this prefix is the one started above: a second one cannot
# run for the same prefix while it lives, so while its process is alive no
# other can have served a program of this environment.
wine_env_server_is_up() {
  local i fd lock
  for i in $(seq 1 50); do
    kill -0 "$WINE_ENV_SERVER_PID" 2>/dev/null || return 1
    # Its lock file is held open from before it binds its socket; the socket
    # beside it answers once it listens.
    for fd in /proc/"$WINE_ENV_SERVER_PID"/fd/*; do
      lock=$(readlink "$fd" 2>/dev/null) || continue
      case $lock in */lock) [ -S "${lock%/lock}/socket" ] && return 0 ;; esac
    done
    sleep 0.1
  done
  return 1
}

# The service managers (services.exe) running for this prefix. There is one
# per boot of a server's session; a second answers on the same pipe with its
# own idea of which services run.
wine_env_service_managers() {
  local pid count=0
  for pid in $(pgrep -u "$(id -u)" -x services.exe); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && count=$((count + 1))
  done
  echo "$count"
}

# Says whether the server started by wine_env_start served the whole run,
# with one service manager; status 1 when the server ended on the way or the
# prefix has not exactly one service manager.
wine_env_check_server() {
  if [ -z "${WINE_ENV_SERVER_PID:-}" ] || ! kill -0 "$WINE_ENV_SERVER_PID" 2>/dev/null; then
    echo "the wineserver started for this run (pid ${WINE_ENV_SERVER_PID:-none}) ended before it: $(cat "$(dirname "$WINEPREFIX")/wineserver.log" 2>/dev/null)" >&2
    return 1
  fi
  local managers
  managers=$(wine_env_service_managers)
  if [ "$managers" != 1 ]; then
    echo "the wineserver (pid $WINE_ENV_SERVER_PID) served the whole run, but with $managers service managers (services.exe) instead of one" >&2
    return 1
  fi
  echo "one wineserver (pid $WINE_ENV_SERVER_PID) and one service manager served the whole run"
}

wine_env_stop() {
  if [ -n "${WINE_ENV_SERVER_PID:-}" ]; then
    # Ends the wine processes of this prefix, then its server.
    "$WINESERVER" -k >/dev/null 2>&1 || true
    kill "$WINE_ENV_SERVER_PID" 2>/dev/null || true
    wait "$WINE_ENV_SERVER_PID" 2>/dev/null || true
    WINE_ENV_SERVER_PID=
  fi
  if [ -n "${WINE_ENV_XVFB_PID:-}" ]; then
    kill "$WINE_ENV_XVFB_PID" 2>/dev/null || true
    wait "$WINE_ENV_XVFB_PID" 2>/dev/null || true
    WINE_ENV_XVFB_PID=
  fi
  # The small and the read-only drive of the end-to-end tests, should a run
  # have ended before its fixture took them away (tests/e2e/small-drive.sh,
  # tests/e2e/read-only-drive.sh).
  if [ -n "${WINEPREFIX:-}" ] && mountpoint -q "$(dirname "$WINEPREFIX")/small-drive" 2>/dev/null; then
    rm -f "$WINEPREFIX/dosdevices/t:"
    umount "$(dirname "$WINEPREFIX")/small-drive" || true
  fi
  if [ -n "${WINEPREFIX:-}" ] && mountpoint -q "$(dirname "$WINEPREFIX")/read-only-drive" 2>/dev/null; then
    rm -f "$WINEPREFIX/dosdevices/r:"
    umount "$(dirname "$WINEPREFIX")/read-only-drive" || true
  fi
}
