# The end-to-end harness's X11 back end, sourced by harness.sh: Xvfb with openbox
# (tools/xsession.sh), xdotool to type and click, xprop and xwininfo to look
# at windows, import for pictures, xclip for the clipboard. Under Wine the
# same back end runs the program through a runner prefix (E2E_RUNNER).
# Window ids are X window ids. harness.sh lists what every back end defines.

source "$E2E_DIR/../../tools/xsession.sh"

e2e_backend_check() {
  local tool
  # Without an X server, a window manager or a way to type there is nothing to
  # test. Everything else tools/setup.sh installs too; lacking it is a fault.
  for tool in Xvfb openbox xdotool; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (tools/setup.sh installs it)"
  done
  for tool in xprop xwininfo import xclip wmctrl python3 timeout; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (tools/setup.sh installs it)"
  done
}

e2e_backend_start() {
  unset WAYLAND_DISPLAY
  export QT_QPA_PLATFORM=xcb
  xsession_start "$E2E_TMP" "${E2E_SCREEN:-}" 2>>"$E2E_TMP/xsession.log" \
    || fail "$(cat "$E2E_TMP/xsession.log")"
}

e2e_backend_stop() { xsession_stop; }

e2e_backend_up() { [ -n "${DISPLAY:-}" ]; }

# Pictures of the whole screen and of a window, as PNG files.
e2e_screen_png() { timeout 10 import -window root "$1" 2>/dev/null; }
e2e_window_png() { timeout 10 import -window "$1" "$2" 2>/dev/null; }

# The visible top-level windows, window manager's menus included, as ids.
e2e_toplevels() { timeout 2 xdotool search --onlyvisible --maxdepth 1 '' 2>/dev/null | sort; }

# The first visible window whose name matches the regular expression, as an
# id, waiting up to SECONDS for it (e2e_find_window in harness.sh polls this).
# A search can end early without a result, when a window it looks at
# vanishes meanwhile (Wine makes and drops windows while it starts a
# program): harness.sh then tries again until the time is up.
e2e_search_window() {
  timeout "$2" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1
}

# Whether a visible window whose name matches the pattern is there now.
e2e_window_shown() { [ -n "$(timeout 2 xdotool search --onlyvisible --name "$1" 2>/dev/null)" ]; }

e2e_activate() {
  local win="$1"
  timeout 5 xdotool windowactivate --sync "$win" >/dev/null 2>&1
  wait_until 5 e2e_is_active "$win" || fail "window $win did not become active"
}

e2e_is_active() {
  [ "$(timeout 2 xdotool getactivewindow 2>/dev/null)" = "$1" ]
}

# The window's client area on the screen and how far its frame reaches
# beyond it on each side: "X Y W H LEFT RIGHT TOP BOTTOM". Fails while the
# window manager has not yet told the frame.
e2e_geometry() {
  local x y w h l r t b
  read -r x y w h <<<"$(timeout 5 xwininfo -id "$1" | awk '
    /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
    /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF }
    END { print x, y, w, h }')"
  # left, right, top, bottom
  read -r l r t b <<<"$(timeout 5 xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ',')"
  [ -n "${h:-}" ] && [ -n "${b:-}" ] || return 1
  echo "$x $y $w $h $l $r $t $b"
}

# What the program's environment needs so that e2e_owner_title can tell a
# window's owner: nothing, X11 keeps it as a window property.
E2E_OWNER_ENV=()

# The title of the window that window ID is a transient child of (its
# WM_TRANSIENT_FOR), empty when it is none's.
e2e_owner_title() {
  local owner
  owner="$(timeout 5 xprop -id "$1" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')"
  [ -n "$owner" ] || return 0
  timeout 5 xprop -id "$owner" _NET_WM_NAME | sed -n 's/^[^=]* = "\(.*\)"$/\1/p'
}

# Asks the window titled TITLE to close, as its close box does.
e2e_close_request() { timeout 5 wmctrl -F -c "$1"; }

e2e_minimise() { timeout 5 xdotool windowminimize --sync "$1"; }
e2e_is_minimised() { grep -q HIDDEN <<<"$(timeout 5 xprop -id "$1" _NET_WM_STATE)"; }

key() { timeout 5 xdotool key --clearmodifiers --delay 30 "$@" || fail "xdotool key $* failed"; }
typetext() { timeout 10 xdotool type --clearmodifiers --delay 30 -- "$1" || fail "xdotool type failed"; }

# Types a sequence: an item "=TEXT" is typed as text, any other is a key;
# keys that follow one another go in one run of xdotool.
e2e_send() {
  local keys=() item
  for item in "$@"; do
    if [ "${item:0:1}" = "=" ]; then
      [ "${#keys[@]}" -eq 0 ] || key "${keys[@]}"
      keys=()
      typetext "${item:1}"
    else
      keys+=("$item")
    fi
  done
  [ "${#keys[@]}" -eq 0 ] || key "${keys[@]}"
}

# Clicks at client coordinates of the main window, with BUTTON (default 1,
# the left one; 3 the right one).
click_at() {
  # No --sync: it waits for a motion that never comes when the pointer is
  # already there. The pause lets the program take in the pointer's arrival
  # (enter and hover) before the press, as with a hand on a mouse; nothing
  # outside the program shows when it has.
  timeout 5 xdotool mousemove --window "$WIN" "$1" "$2" sleep 0.1 click "${3:-1}" || fail "click at $1,$2 failed"
}

# Clicks BUTTON (1 left, 3 right) at screen coordinates, with the pause of
# click_at.
click_screen() {
  timeout 5 xdotool mousemove "$1" "$2" sleep 0.1 click "${3:-1}" || fail "click at $1,$2 on the screen failed"
}

# Reads the clipboard; empty when nobody owns it. With a type (text/html),
# that form of it.
clipboard() { timeout 3 xclip -o -selection clipboard ${1:+-t "$1"} 2>/dev/null; }

# Puts a marker on the clipboard, so that a later copy is seen to arrive.
# xclip keeps serving it in the foreground until another client takes over.
clipboard_mark() {
  printf '%s' "$1" | xclip -i -selection clipboard -quiet >/dev/null 2>&1 &
  E2E_PIDS+=("$!")
  wait_until 3 clipboard_is "$1" || fail "could not set the clipboard"
}

# Serves the file's content on the clipboard, for a paste.
clipboard_serve_file() {
  xclip -i -selection clipboard -quiet "$1" >/dev/null 2>&1 &
  E2E_PIDS+=("$!")
}

# Screenshot of the main window's (or the given window's) client area as a
# binary PPM; prints its path.
SHOT_N=0
shot() {
  SHOT_N=$((SHOT_N + 1))
  local file="$E2E_TMP/shot-$SHOT_N.ppm"
  timeout 10 import -window "${1:-$WIN}" -depth 8 "$file" 2>/dev/null || fail "import could not capture the window"
  printf '%s\n' "$file"
}

# Saves a PNG of the window to FILE.
save_png() {
  timeout 10 import -window "$WIN" "$1" 2>/dev/null || fail "could not save a screenshot to $1"
}
