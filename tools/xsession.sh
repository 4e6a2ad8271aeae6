# One X session for the end-to-end tests and the benchmarks, sourced by
# tests/e2e/harness.sh and bench/*.sh: Xvfb on a free display with openbox as
# its window manager.
#
#   xsession_start DIR [SCREEN]
#                        starts both, their logs in DIR, on a screen of
#                        SCREEN (default 1280x1024x24); returns once openbox
#                        has taken the window manager's place, with DISPLAY
#                        exported; prints why and returns 1 when Xvfb or
#                        openbox has not come up within 10 s
#   xsession_stop        ends both; the caller's exit trap calls it
#   wait_until SECONDS COMMAND...
#                        polls COMMAND every 0.1 s until it succeeds; returns
#                        1 when SECONDS have passed first

XSESSION_PIDS=()

wait_until() {
  local seconds="$1"; shift
  local tries=$(( ${seconds%.*} * 10 ))
  local i
  for ((i = 0; i <= tries; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# openbox has taken the window manager's place once it has set the root
# window's _NET_SUPPORTING_WM_CHECK.
xsession_wm_running() {
  grep -q 'window id' <<<"$(timeout 2 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)"
}

xsession_start() {
  local dir="$1" screen="${2:-1280x1024x24}"
  : >"$dir/display"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset \
    3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  XSESSION_PIDS+=("$!")
  if ! wait_until 10 grep -q '[0-9]' "$dir/display"; then
    xsession_failed "Xvfb did not start" "$dir/xvfb.log"
    return 1
  fi
  export DISPLAY=":$(tr -dc '0-9' <"$dir/display")"

  openbox --sm-disable >"$dir/openbox.log" 2>&1 &
  XSESSION_PIDS+=("$!")
  if ! wait_until 10 xsession_wm_running; then
    xsession_failed "openbox did not take the window manager's place on $DISPLAY" "$dir/openbox.log"
    return 1
  fi
}

# Says what failed, with the end of its log, which the caller may remove.
xsession_failed() {
  echo "$1; the end of $(basename "$2"):" >&2
  tail -n 20 "$2" >&2
}

# Asks openbox, then Xvfb, to end, and waits up to a second for each before
# killing it.
xsession_stop() {
  local i pid
  for ((i = ${#XSESSION_PIDS[@]} - 1; i >= 0; i--)); do
    pid="${XSESSION_PIDS[$i]}"
    kill "$pid" 2>/dev/null || continue
    wait_until 1 xsession_ended "$pid" || kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  XSESSION_PIDS=()
}

# Gone, or a zombie that only waits for `wait`.
xsession_ended() {
  local state
  state="$(sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)"
  [ -z "$state" ] || [ "$state" = Z ]
}
