# Harness for the end-to-end tests, sourced by every script in this folder.
#
# Each script gets its own X server (Xvfb on a free display), openbox as its
# window manager (both from tools/xsession.sh) and its own temporary folder;
# everything it started is ended on exit. Every wait is bounded. A failure
# prints a clear message, saves screenshots to a folder that is kept, and
# exits 1. Missing tools exit 77, which CTest reports as skipped.

set -u -o pipefail

E2E_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$E2E_DIR/../../tools/xsession.sh"
E2E_NAME="$(basename "$0" .sh)${E2E_CASE:+-$E2E_CASE}"

# Pixel positions of the window's layout, in client coordinates.
readonly CLIENT_W=567 CLIENT_H=429
readonly CLOSE_BUTTON_X=$((321 + 119 / 2)) CLOSE_BUTTON_Y=$((129 + 33 / 2))
readonly BERECHNEN_X=$((322 + 120 / 2)) BERECHNEN_Y=$((48 + 32 / 2))
readonly ZS_X=$((186 + 94 / 2)) ZS_Y=$((89 + 32 / 2))

# How long to let the program react before checking that nothing happened.
readonly SETTLE=0.6

E2E_PIDS=()        # processes this script started, ended on exit
PVESK_PID=""
PVESK_BIN=""
WIN=""             # the main window's client window id
E2E_TMP=""
E2E_KEEP=""        # folder for screenshots of failures, kept after exit

e2e_log() { printf '[%s] %s\n' "$E2E_NAME" "$*"; }

# Saves a screenshot of the whole screen and of the main window (when it is
# still there) and prints where they are.
e2e_snapshot() {
  local tag="$1"
  [ -n "${DISPLAY:-}" ] || return 0
  if [ -z "$E2E_KEEP" ]; then
    E2E_KEEP="$(mktemp -d "${TMPDIR:-/tmp}/vesk-e2e-$E2E_NAME-XXXXXX")"
  fi
  timeout 10 import -window root "$E2E_KEEP/$tag-screen.png" 2>/dev/null
  if [ -n "$WIN" ]; then
    timeout 10 import -window "$WIN" "$E2E_KEEP/$tag-window.png" 2>/dev/null
  fi
  [ -n "$E2E_TMP" ] && cp "$E2E_TMP"/*.log "$E2E_KEEP"/ 2>/dev/null
  printf '[%s] screenshots and logs: %s\n' "$E2E_NAME" "$E2E_KEEP" >&2
}

fail() {
  printf '[%s] FAIL: %s\n' "$E2E_NAME" "$*" >&2
  e2e_snapshot failure
  if [ -n "$E2E_TMP" ] && [ -s "$E2E_TMP/pvesk.log" ]; then
    printf '[%s] program output:\n' "$E2E_NAME" >&2
    tail -n 20 "$E2E_TMP/pvesk.log" >&2
  fi
  # Inside $(...) end the script itself too; its exit trap cleans up.
  [ "$BASH_SUBSHELL" -gt 0 ] && kill -TERM $$
  exit 1
}

skip() {
  printf '[%s] SKIP: %s\n' "$E2E_NAME" "$*" >&2
  exit 77
}

e2e_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do
    kill -0 "$pid" 2>/dev/null && kill "$pid" 2>/dev/null
  done
  for pid in "${E2E_PIDS[@]}"; do
    wait_until 1 xsession_ended "$pid" || kill -9 "$pid" 2>/dev/null
  done
  xsession_stop
  [ -n "$E2E_TMP" ] && rm -rf "$E2E_TMP"
}

# Starts the X session of tools/xsession.sh (Xvfb and openbox) and, with
# E2E_A11Y set, a session bus for the accessibility checks. Exports DISPLAY.
e2e_start_x() {
  local tool
  # Without an X server, a window manager or a way to type there is nothing to
  # test. Everything else tools/setup.sh installs too; lacking it is a fault.
  for tool in Xvfb openbox xdotool; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (tools/setup.sh installs it)"
  done
  for tool in xprop xwininfo import xclip wmctrl python3 timeout; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (tools/setup.sh installs it)"
  done
  E2E_TMP="$(mktemp -d "${TMPDIR:-/tmp}/vesk-e2e-run-XXXXXX")"
  trap e2e_cleanup EXIT
  trap 'exit 1' INT TERM

  mkdir -m 700 "$E2E_TMP/runtime" "$E2E_TMP/home" "$E2E_TMP/config"
  # Nothing of the user's desktop leaks in: own home, settings, no session bus.
  export HOME="$E2E_TMP/home" XDG_CONFIG_HOME="$E2E_TMP/config" XDG_RUNTIME_DIR="$E2E_TMP/runtime"
  unset DBUS_SESSION_BUS_ADDRESS XDG_CURRENT_DESKTOP DESKTOP_SESSION GNOME_DESKTOP_SESSION_ID
  unset KDE_FULL_SESSION WAYLAND_DISPLAY QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_SCALE_FACTOR
  export QT_QPA_PLATFORM=xcb

  xsession_start "$E2E_TMP" "${E2E_SCREEN:-}" 2>>"$E2E_TMP/xsession.log" \
    || fail "$(cat "$E2E_TMP/xsession.log")"

  if [ -n "${E2E_A11Y:-}" ]; then
    e2e_start_a11y
  fi
}

# A session bus of this test's own, on which the program's accessibility
# bridge publishes what its windows say; the bus starts the AT-SPI launcher
# itself when asked. Dialog texts are read there, as a screen reader reads them.
e2e_start_a11y() {
  command -v dbus-daemon >/dev/null 2>&1 || fail "dbus-daemon is not installed (tools/setup.sh installs it)"
  [ -x /usr/libexec/at-spi-bus-launcher ] || fail "at-spi2-core is not installed (tools/setup.sh installs it)"
  /usr/bin/python3 -c 'from gi.repository import Gio' 2>/dev/null || fail "python3-gi is not installed (tools/setup.sh installs it)"
  : >"$E2E_TMP/bus"
  dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$E2E_TMP/bus" >"$E2E_TMP/dbus.log" 2>&1 &
  E2E_PIDS+=("$!")
  wait_until 5 grep -q unix: "$E2E_TMP/bus" || fail "the session bus did not start"
  DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$E2E_TMP/bus")"
  export DBUS_SESSION_BUS_ADDRESS QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

a11y() { timeout 10 /usr/bin/python3 "$E2E_DIR/a11y.py" "$@" 2>/dev/null; }

# The visible top-level windows, window manager's menus included, as ids.
e2e_toplevels() { timeout 2 xdotool search --onlyvisible --maxdepth 1 '' 2>/dev/null | sort; }

# True once a visible top-level window has appeared that is not in BEFORE
# (an earlier output of e2e_toplevels), e.g. the window menu.
e2e_new_toplevel() { [ -n "$(comm -13 <(printf '%s\n' "$1") <(e2e_toplevels))" ]; }

# Starts BINARY under LOCALE (default de_DE.UTF-8) with extra environment
# assignments after it, e.g.
#   e2e_start_pvesk "$PVESK" en_US.UTF-8 XDG_CURRENT_DESKTOP=GNOME
e2e_launch() {
  local bin="$1" locale="${2:-de_DE.UTF-8}"
  shift 2 || shift $#
  PVESK_BIN="$bin"
  env LC_ALL="$locale" LANG="$locale" "$@" "$bin" >>"$E2E_TMP/pvesk.log" 2>&1 &
  PVESK_PID=$!
  E2E_PIDS+=("$PVESK_PID")
}

# Finds the first visible window whose name matches the regular expression,
# waiting up to SECONDS (default 10). Prints its id.
# A search can end early without a result, when a window it looks at
# vanishes meanwhile (Wine makes and drops windows while it starts a
# program): it is tried again until the time is up.
e2e_find_window() {
  local pattern="$1" seconds="${2:-10}" found="" deadline
  deadline=$((SECONDS + seconds))
  while [ -z "$found" ] && [ "$SECONDS" -lt "$deadline" ]; do
    found="$(timeout $((deadline - SECONDS)) xdotool search --sync --onlyvisible --name "$pattern" 2>/dev/null | head -n 1)"
    [ -n "$found" ] || sleep 0.2
  done
  printf '%s\n' "$found" | sed '/^$/d'
}

# Starts the program and waits for its window "VESK", activated, with the
# keyboard focus in it. Sets WIN. A program that is slow to start (under
# Wine) sets E2E_START_SECONDS.
e2e_start_pvesk() {
  local seconds="${E2E_START_SECONDS:-15}"
  e2e_launch "$@"
  WIN="$(e2e_find_window '^VESK$' "$seconds")"
  [ -n "$WIN" ] || fail "no visible window named VESK appeared within $seconds s"
  e2e_activate "$WIN"
}

e2e_activate() {
  local win="$1"
  timeout 5 xdotool windowactivate --sync "$win" >/dev/null 2>&1
  wait_until 5 e2e_is_active "$win" || fail "window $win did not become active"
}

e2e_is_active() {
  [ "$(timeout 2 xdotool getactivewindow 2>/dev/null)" = "$1" ]
}

e2e_running() { kill -0 "$PVESK_PID" 2>/dev/null; }

# Waits up to SECONDS for the program to end and checks its exit status.
e2e_expect_exit() {
  local expected="$1" seconds="${2:-10}" status
  wait_until "$seconds" e2e_not_running || fail "the program still runs $seconds s after it should have ended"
  wait "$PVESK_PID"
  status=$?
  [ "$status" -eq "$expected" ] || fail "exit status $status, expected $expected"
  e2e_log "program ended with exit status $status"
  WIN=""
}

e2e_not_running() { ! e2e_running; }

e2e_expect_running() {
  # Nothing to wait for: the check is that nothing happens meanwhile.
  sleep "$SETTLE"
  e2e_running || { wait "$PVESK_PID"; fail "the program ended (exit status $?) after $1"; }
}

key() { timeout 5 xdotool key --clearmodifiers --delay 30 "$@" || fail "xdotool key $* failed"; }
typetext() { timeout 10 xdotool type --clearmodifiers --delay 30 -- "$1" || fail "xdotool type failed"; }

# Types PRINCIPAL, RATE and TERM into the three fields from the first one,
# then presses "Berechnen" with Return.
press() {
  typetext "$1"; key Tab; typetext "$2"; key Tab; typetext "$3"; key Tab Return
}

# Clicks at client coordinates of the main window.
click_at() {
  # No --sync: it waits for a motion that never comes when the pointer is
  # already there. The pause lets the program take in the pointer's arrival
  # (enter and hover) before the press, as with a hand on a mouse; nothing
  # outside the program shows when it has.
  timeout 5 xdotool mousemove --window "$WIN" "$1" "$2" sleep 0.1 click 1 || fail "click at $1,$2 failed"
}

# Reads the clipboard; empty when nobody owns it.
clipboard() { timeout 3 xclip -o -selection clipboard 2>/dev/null; }

# Puts a marker on the clipboard, so that a later copy is seen to arrive.
# xclip keeps serving it in the foreground until another client takes over.
clipboard_mark() {
  printf '%s' "$1" | xclip -i -selection clipboard -quiet >/dev/null 2>&1 &
  E2E_PIDS+=("$!")
  wait_until 3 clipboard_is "$1" || fail "could not set the clipboard"
}

clipboard_is() { [ "$(clipboard)" = "$1" ]; }
clipboard_is_not() { [ "$(clipboard)" != "$1" ]; }

# The text of the focused edit field, read as a user would: Ctrl+A, Ctrl+C.
field_text() {
  clipboard_mark "@@vesk-e2e-marker@@"
  key ctrl+a ctrl+c
  wait_until 3 clipboard_is_not "@@vesk-e2e-marker@@" || fail "Ctrl+A, Ctrl+C copied nothing"
  clipboard
}

expect_field() {
  local name="$1" expected="$2" actual
  actual="$(field_text)" || exit 1
  [ "$actual" = "$expected" ] || fail "field $name reads \"$actual\", expected \"$expected\""
}

# Screenshot of the main window's client area as a binary PPM; prints its path.
SHOT_N=0
shot() {
  SHOT_N=$((SHOT_N + 1))
  local file="$E2E_TMP/shot-$SHOT_N.ppm"
  timeout 10 import -window "${1:-$WIN}" -depth 8 "$file" 2>/dev/null || fail "import could not capture the window"
  printf '%s\n' "$file"
}

pixels() { python3 "$E2E_DIR/pixels.py" "$@"; }

# Mark counts of rows 1..N in a fresh screenshot, space-separated.
row_marks() { pixels marks "$(shot)" "$1"; }

# Waits until the first N rows show the expected mark counts, e.g.
#   expect_marks "20 21 22" "after the press"
# The row after the last expected one must be empty.
expect_marks() {
  local expected="$1" what="$2" n actual
  n=$(($(wc -w <<<"$expected") + 1))
  expected="${expected:+$expected }0"
  for _ in $(seq 1 25); do
    actual="$(row_marks "$n")" || exit 1
    [ "$actual" = "$expected" ] && { e2e_log "marks per row $what: $expected"; return 0; }
    sleep 0.2
  done
  fail "marks per row $what: \"$actual\", expected \"$expected\""
}

# Waits until a fresh screenshot shows the rows of the press PRINCIPAL RATE
# TERM standing apart, every text whole on a box of its own and every mark
# told apart (pixels.py table, which finds the rows from the pixels alone),
# e.g. expect_apart 1000 4 20 "with a 16 pt font"; logs the boxes found.
expect_apart() {
  local principal="$1" rate="$2" term="$3" what="$4" out="" line
  for _ in $(seq 1 10); do
    if out="$(pixels table "$(shot)" "$principal" "$rate" "$term" 2>&1)"; then
      while read -r line; do e2e_log "$line"; done <<<"$out"
      e2e_log "the rows of $principal / $rate / $term stand apart $what"
      return 0
    fi
    sleep 0.3
  done
  fail "the rows of $principal / $rate / $term $what: $(tail -n 1 <<<"$out")"
}

# Mark counts per year worked out independently of the program.
bars() { python3 "$E2E_DIR/bars.py" "$@"; }

# Mark counts as far as a client area WIDTH pixels wide and HEIGHT high
# shows them: a mark shows when its cell starts inside, a row when its top does.
# The designed positions here and in expect_number_look are written out on
# purpose, for presses whose texts fit their columns on the reference
# desktop, where nothing moves: they check the layout independently of it.
visible_bars() {
  local width="$1" height="$2"; shift 2
  local row=0 n cells=$(( (width - 210 + 9) / 10 )) out=()
  for n in $(bars "$@"); do
    row=$((row + 1))
    [ $((20 * row + 150)) -lt "$height" ] || break
    out+=($(( n < cells ? n : cells )))
  done
  echo "${out[*]}"
}

# Checks how the number text drawn in ROW from x = X looks (see pixels.py:
# "d" digits, "." and "," told apart by whether they reach below the
# baseline, " " a wide gap), e.g. expect_number_look 1 150 "d.ddd,dd" capital
expect_number_look() {
  local row="$1" x="$2" expected="$3" what="$4" y look shot_file
  y=$((20 * row + 150))
  for _ in $(seq 1 25); do
    shot_file="$(shot)" || exit 1
    # Up to where the next column starts: the capital at 150, the marks at 210.
    look="$(pixels number "$shot_file" "$x" $((x < 150 ? x + 50 : 210)) "$y" $((y + 20)))"
    [ "$look" = "$expected" ] && { e2e_log "the $what text of row $row looks like \"$look\""; return 0; }
    sleep 0.2
  done
  fail "the $what text of row $row looks like \"$look\", expected \"$expected\""
}

# Saves a PNG of the window to FILE.
save_png() {
  timeout 10 import -window "$WIN" "$1" 2>/dev/null || fail "could not save a screenshot to $1"
}

# Waits up to SECONDS (default 10) for the error dialog titled TITLE
# (default: the program file's name). Sets DLG.
DLG=""
e2e_find_dialog() {
  local title="${1:-$(basename "$PVESK_BIN")}" seconds="${2:-10}"
  DLG="$(e2e_find_window "^${title}\$" "$seconds")"
  [ -n "$DLG" ] || fail "no dialog titled \"$title\" appeared"
  wait_until 5 e2e_is_active "$DLG" || fail "the dialog did not become active"
}

# The dialog's text, and its buttons from left to right, as the
# accessibility bus tells them. Qt publishes a new window a moment after it
# is shown, so both poll.
dialog_text() {
  local app title
  app="$(basename "$PVESK_BIN")"; title="${1:-$app}"
  wait_until 5 a11y texts "$app" "$title" >/dev/null || fail "the dialog \"$title\" is not on the accessibility bus"
  a11y texts "$app" "$title"
}
dialog_buttons() {
  local app title
  app="$(basename "$PVESK_BIN")"; title="${1:-$app}"
  wait_until 5 a11y buttons "$app" "$title" >/dev/null || fail "the dialog \"$title\" is not on the accessibility bus"
  a11y buttons "$app" "$title" | tr '\n' ' ' | sed 's/ $//'
}

# Clicks the dialog's button NAME with the mouse, where the accessibility
# bus says it is.
click_dialog_button() {
  local name="$1" app xy
  app="$(basename "$PVESK_BIN")"
  xy="$(a11y centre "$app" "$app" "$name")" || fail "the dialog has no button \"$name\" on the accessibility bus"
  # The pause as in click_at.
  # shellcheck disable=SC2086
  timeout 5 xdotool mousemove $xy sleep 0.1 click 1 || fail "click on the dialog's $name failed"
}

# Waits for the dialog (titled TITLE, default the program's name) and checks
# its text, MESSAGE and the two fixed lines, and its buttons.
expect_dialog() {
  local message="$1" text buttons
  e2e_find_dialog "${2:-}"
  text="$(dialog_text "${2:-}")" || exit 1
  # Exactly four lines: the message, an empty line, the two fixed lines.
  [ "$text" = "$message

Press OK to ignore and risk data corruption.
Press Cancel to kill the program." ] || fail "the dialog's text is not the message and the two lines below it; it reads:
$text"
  buttons="$(dialog_buttons "${2:-}")" || exit 1
  [ "$buttons" = "OK Cancel" ] || fail "the dialog's buttons from left to right are \"$buttons\", expected \"OK Cancel\""
  e2e_log "dialog shows: $message"
}
