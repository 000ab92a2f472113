# Sourced by the package tests: every Windows program they start ends within
# a time limit, so that a message box nobody answers fails the script
# instead of holding up the whole run.
#   windows LABEL PROGRAM [ARGUMENT...]  runs PROGRAM under wine64; its status,
#     or 124 after a line "LABEL: TIMED OUT ..." when the limit passed.
#   wait_until LIMIT COMMAND...          polls COMMAND every 0.1 s until it
#     succeeds; false when LIMIT seconds passed first.
#   removal_stages                       ids of the uninstaller's temporary
#     copies ("-delself") that run in this Wine prefix.
package_time_limit=${TSL_PACKAGE_TIME_LIMIT:-120}

windows() {
  local label=$1 status
  shift
  timeout --kill-after=10 "$package_time_limit" "$WINE64" "$@"
  status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "$label: TIMED OUT after $package_time_limit s (a message box may be waiting): $*" >&2
    return 124
  fi
  return "$status"
}

wait_until() {
  local limit=$1 deadline
  shift
  deadline=$(($(date +%s) + limit))
  until "$@"; do
    [ "$(date +%s)" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

removal_stages() {
  local pid
  for pid in $(pgrep -f -- '-delself'); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid"
  done
  return 0
}

# True once no temporary copy of the uninstaller runs in this prefix.
no_removal_stage() { [ -z "$(removal_stages)" ]; }
