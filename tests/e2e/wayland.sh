# The end-to-end harness's Wayland back end, sourced by harness.sh: sway headless
# (tools/wlsession.sh) with the program under test as an unprivileged user,
# wtype to type, swaymsg's window tree
# (sway.py) to look at windows, grim for pictures, wl-clipboard for the
# clipboard. Window ids are sway's container ids. harness.sh lists what every
# back end defines.
#
# A Wayland client cannot place its own window: the compositor does. The
# back end offers no pointer, no window menu, no minimising and no list of
# top-level windows; the scripts check those on X11 only (e2e_x11).

source "$E2E_DIR/../../tools/xsession.sh"  # wait_until, xsession_ended
source "$E2E_DIR/../../tools/wlsession.sh"

E2E_AS_USER=("${WLSESSION_AS_USER[@]}")

e2e_backend_check() {
  local tool
  for tool in sway swaymsg wtype; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (tools/setup.sh installs it)"
  done
  [ -e /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so ] ||
    compgen -G '/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so' >/dev/null ||
    skip "qt6-wayland is not installed (tools/setup.sh installs it)"
  for tool in grim wl-copy wl-paste python3 timeout; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (tools/setup.sh installs it)"
  done
  if [ "${#E2E_AS_USER[@]}" -gt 0 ]; then
    command -v setpriv >/dev/null 2>&1 || fail "setpriv is not installed (util-linux)"
  fi
}

e2e_backend_start() {
  unset DISPLAY
  export QT_QPA_PLATFORM=wayland
  # The user reaches its runtime folder, home and settings through the
  # test's folder.
  chmod 711 "$E2E_TMP"
  wlsession_user_dirs "$E2E_TMP/runtime" "$E2E_TMP/home" "$E2E_TMP/config"
  [ "${#E2E_AS_USER[@]}" -eq 0 ] || "${E2E_AS_USER[@]}" test -w "$XDG_RUNTIME_DIR" ||
    fail "uid $WLSESSION_UID cannot reach $XDG_RUNTIME_DIR: every folder above it must be searchable by all (TMPDIR=${TMPDIR:-})"
  # E2E_SCREEN is given as for Xvfb, WIDTHxHEIGHTxDEPTH.
  wlsession_start "$E2E_TMP" "$(sed 's/^\([0-9]*x[0-9]*\).*/\1/' <<<"${E2E_SCREEN:-1280x1024}")" \
    2>>"$E2E_TMP/wlsession.log" || fail "$(cat "$E2E_TMP/wlsession.log")"
}

e2e_backend_stop() { wlsession_stop; }

e2e_backend_up() { [ -n "${WAYLAND_DISPLAY:-}" ]; }

sway_tree() { timeout 5 swaymsg -t get_tree 2>/dev/null; }
sway_query() { sway_tree | python3 "$E2E_DIR/sway.py" "$@"; }

e2e_screen_png() { timeout 10 grim "$1" 2>/dev/null; }
e2e_window_png() {
  local x y w h
  read -r x y w h _ <<<"$(e2e_geometry "$1")" || return 1
  timeout 10 grim -g "$x,$y ${w}x$h" "$2" 2>/dev/null
}

# The window whose title matches the pattern, now (e2e_find_window in harness.sh
# polls this).
e2e_search_window() { sway_query find "$1"; }

e2e_window_shown() { [ -n "$(sway_query find "$1")" ]; }

e2e_activate() {
  local win="$1"
  timeout 5 swaymsg "[con_id=$win] focus" >/dev/null 2>&1
  wait_until 5 e2e_is_active "$win" || fail "window $win did not become active"
}

e2e_is_active() { [ "$(sway_query focused)" = "$1" ]; }

e2e_geometry() {
  local out
  out="$(sway_query geometry "$1")" && [ -n "$out" ] || return 1
  echo "$out"
}

# "TITLE|APP_ID|FLOATING|FULLSCREEN" of a window.
e2e_describe() { sway_query describe "$1"; }

# The compositor tells no client which window another one belongs to; the
# program's own side of the protocol does (xdg_toplevel.set_parent), logged
# to its output with WAYLAND_DEBUG=client.
E2E_OWNER_ENV=(WAYLAND_DEBUG=client)

# The title of the window that the window titled like ID is a transient child
# of, from the program's protocol log: the last set_parent of the last
# toplevel that got the window's title, and the title of that parent. An
# object is "xdg_toplevel@12" in the log of libwayland 1.21 (Debian 12) and
# "xdg_toplevel#12" from 1.23 on (Debian 13).
e2e_owner_title() {
  local title
  title="$(e2e_describe "$1" | cut -d'|' -f1)"
  awk -v want="$title" '
    match($0, /xdg_toplevel[@#][0-9]+\.set_title\(".*"\)/) {
      s = substr($0, RSTART, RLENGTH); id = s; sub(/\..*/, "", id)
      t = s; sub(/^[^"]*"/, "", t); sub(/"\)$/, "", t); name[id] = t
      if (t == want) last = id
    }
    match($0, /xdg_toplevel[@#][0-9]+\.set_parent\([^)]*\)/) {
      s = substr($0, RSTART, RLENGTH); id = s; sub(/\..*/, "", id)
      p = s; sub(/^[^(]*\(/, "", p); sub(/\)$/, "", p); parent[id] = p
    }
    END { if (last != "" && parent[last] in name) print name[parent[last]] }' "$E2E_TMP/pvesk.log"
}

e2e_close_request() {
  # A title as a regular expression of sway's criteria, whole.
  timeout 5 swaymsg "[title=\"^$1\$\"] kill" >/dev/null
}

# A key as xdotool names it (e.g. "shift+Tab", "ctrl+a", "Return") as the
# arguments of wtype.
wtype_key() {
  local -a parts mods=() args=()
  local mod i
  IFS=+ read -r -a parts <<<"$1"
  for ((i = 0; i < ${#parts[@]} - 1; i++)); do
    case "${parts[$i]}" in
      ctrl) mod=ctrl ;; shift) mod="shift" ;; alt) mod=alt ;; super) mod=logo ;;
      *) fail "no Wayland modifier for \"${parts[$i]}\" in $1" ;;
    esac
    mods+=("$mod")
  done
  for mod in "${mods[@]}"; do args+=(-M "$mod"); done
  args+=(-k "${parts[${#parts[@]} - 1]}")
  for mod in "${mods[@]}"; do args+=(-m "$mod"); done
  printf '%s\n' "${args[@]}"
}

# Every run of wtype is a new virtual keyboard with a new keymap, and the
# first key after it can be lost, more so on a loaded machine: each run is
# led by a harmless Shift and a pause in which the program takes in the
# keymap.
WTYPE_LEAD=(-k Shift_L -s 150)
wtype_run() { timeout 20 wtype -d 30 "${WTYPE_LEAD[@]}" "$@" || fail "wtype $* failed"; }

# Types a sequence in one run: an item "=TEXT" is typed as text, any other
# is a key. wtype would read a text that starts with "-" as an option: such
# a text is typed in a run of its own, after "--".
e2e_send() {
  local args=() item line
  for item in "$@"; do
    if [ "${item:0:2}" = "=-" ]; then
      [ "${#args[@]}" -eq 0 ] || wtype_run "${args[@]}"
      args=()
      typetext "${item:1}"
    elif [ "${item:0:1}" = "=" ]; then
      args+=("${item:1}")
    else
      while IFS= read -r line; do args+=("$line"); done < <(wtype_key "$item")
    fi
  done
  [ "${#args[@]}" -eq 0 ] || wtype_run "${args[@]}"
}

key() { e2e_send "$@"; }
typetext() { timeout 20 wtype -d 30 "${WTYPE_LEAD[@]}" -- "$1" || fail "wtype could not type \"$1\""; }

# sway headless has no pointer: with no input device its seat offers the
# program no wl_pointer, and a cursor moved through its IPC reaches no
# client. Clicks are checked on X11.
click_at() { fail "no pointer on the headless Wayland session: a click at $1,$2 cannot be made"; }
click_screen() { fail "no pointer on the headless Wayland session: a click at $1,$2 cannot be made"; }

clipboard() { timeout 3 wl-paste -n ${1:+-t "$1"} 2>/dev/null; }

clipboard_mark() {
  printf '%s' "$1" | wl-copy --foreground >/dev/null 2>&1 &
  E2E_PIDS+=("$!")
  wait_until 3 clipboard_is "$1" || fail "could not set the clipboard"
}

clipboard_serve_file() {
  wl-copy --foreground <"$1" >/dev/null 2>&1 &
  E2E_PIDS+=("$!")
}

SHOT_N=0
shot() {
  SHOT_N=$((SHOT_N + 1))
  local file="$E2E_TMP/shot-$SHOT_N.ppm" x y w h
  read -r x y w h _ <<<"$(e2e_geometry "${1:-$WIN}")" || fail "no geometry for window ${1:-$WIN}"
  timeout 10 grim -t ppm -g "$x,$y ${w}x$h" "$file" 2>/dev/null || fail "grim could not capture the window"
  printf '%s\n' "$file"
}

save_png() { e2e_window_png "$WIN" "$1" || fail "could not save a screenshot to $1"; }
