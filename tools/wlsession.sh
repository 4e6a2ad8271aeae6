# One Wayland session for the end-to-end tests, sourced by tests/e2e/harness.sh:
# sway (wlroots) headless, with every window floating as on a classroom
# desktop. sway refuses to run as root, so under root it runs, and so does
# every client of it that the caller starts through WLSESSION_AS_USER, as the
# unprivileged user nobody (uid and gid 65534).
#
#   wlsession_user_dirs DIR...
#                        hands the folders to that user (under root)
#   wlsession_start DIR [SCREEN]
#                        starts sway, its log and configuration in DIR, with
#                        one output of SCREEN (default 1280x1024); needs
#                        XDG_RUNTIME_DIR set to a folder of that user; returns
#                        once sway answers on its socket, with WAYLAND_DISPLAY
#                        and SWAYSOCK exported; prints why and returns 1 when
#                        it has not come up within 10 s
#   wlsession_stop       ends sway; the caller's exit trap calls it
#   WLSESSION_AS_USER    the command prefix that runs a program as that user
#                        (empty when not run as root)
#
# wait_until and xsession_ended come from tools/xsession.sh.

WLSESSION_PIDS=()
WLSESSION_UID=65534
WLSESSION_AS_USER=()
if [ "$(id -u)" -eq 0 ]; then
  WLSESSION_AS_USER=(setpriv --reuid="$WLSESSION_UID" --regid="$WLSESSION_UID" --clear-groups)
fi

wlsession_user_dirs() {
  [ "${#WLSESSION_AS_USER[@]}" -eq 0 ] || chown "$WLSESSION_UID:$WLSESSION_UID" "$@"
}

# sway answers on its socket once its outputs are set up.
wlsession_running() {
  [ -n "${SWAYSOCK:-}" ] && [ -S "$SWAYSOCK" ] && timeout 2 swaymsg -t get_outputs >/dev/null 2>&1
}

wlsession_start() {
  local dir="$1" screen="${2:-1280x1024}" sock
  # The folder holding the configuration must be readable by the user.
  cat >"$dir/sway.conf" <<EOF
output HEADLESS-1 resolution $screen
for_window [app_id=".*"] floating enable
xwayland disable
swaynag_command -
EOF
  chmod 644 "$dir/sway.conf"
  env WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    "${WLSESSION_AS_USER[@]}" sway -c "$dir/sway.conf" >"$dir/sway.log" 2>&1 &
  WLSESSION_PIDS+=("$!")
  # sway names its IPC socket after its user and its process id.
  sock="$XDG_RUNTIME_DIR/sway-ipc.$WLSESSION_UID.$!.sock"
  [ "${#WLSESSION_AS_USER[@]}" -gt 0 ] || sock="$XDG_RUNTIME_DIR/sway-ipc.$(id -u).$!.sock"
  export SWAYSOCK="$sock"
  if ! wait_until 10 wlsession_running; then
    echo "sway did not come up; the end of sway.log:" >&2
    tail -n 20 "$dir/sway.log" >&2
    return 1
  fi
  local socket
  WAYLAND_DISPLAY=""
  for socket in "$XDG_RUNTIME_DIR"/wayland-*; do
    [ -S "$socket" ] && { WAYLAND_DISPLAY="$(basename "$socket")"; break; }
  done
  [ -n "$WAYLAND_DISPLAY" ] || { echo "sway made no Wayland socket in $XDG_RUNTIME_DIR" >&2; return 1; }
  export WAYLAND_DISPLAY
}

wlsession_stop() {
  local pid
  for pid in "${WLSESSION_PIDS[@]}"; do
    kill "$pid" 2>/dev/null || continue
    wait_until 1 xsession_ended "$pid" || kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  WLSESSION_PIDS=()
}
