# Harness for the end-to-end tests, sourced by every script in this folder
# and by the Windows tests (tests/windows/).
#
# Each script gets its own display server and its own temporary folder;
# everything it started is ended on exit. Every wait is bounded. A failure
# prints a clear message, saves screenshots to a folder that is kept, and
# exits 1. Missing tools exit 77, which CTest reports as skipped; run by the
# test command (tools/test.sh exports VESK_TESTS_REQUIRE_ALL=1) they fail.
#
# The display server is a back end, chosen by E2E_BACKEND:
#   x11      (default) Xvfb with openbox (x11.sh, tools/xsession.sh)
#   wayland  sway headless, the program as an unprivileged user (wayland.sh,
#            tools/wlsession.sh)
# A runner prefix, E2E_RUNNER (an array, e.g. tools/wine-run.sh), starts the
# program under test through another program; the Windows tests use X11
# with Wine as that prefix. Each back end defines:
#   e2e_backend_check, e2e_backend_start, e2e_backend_stop, e2e_backend_up
#   e2e_search_window PATTERN SECONDS (one search, up to SECONDS),
#   e2e_window_shown PATTERN,
#   e2e_activate ID, e2e_is_active ID, e2e_close_request TITLE,
#   e2e_owner_title ID   the title of the window that ID is a transient
#                        child of (on Wayland the program must run with
#                        E2E_OWNER_ENV in its environment)
#   e2e_geometry ID      "X Y W H LEFT RIGHT TOP BOTTOM": the client area on
#                        the screen and the frame's reach beyond it
#   key KEY..., typetext TEXT, e2e_send ITEM... ("=TEXT" typed, others keys)
#   click_at X Y (client coordinates), click_screen X Y [BUTTON]
#   clipboard [TYPE], clipboard_mark TEXT, clipboard_serve_file FILE
#   shot [ID] (a PPM of the client area), save_png FILE,
#   e2e_screen_png FILE, e2e_window_png ID FILE
# and X11 alone: e2e_toplevels, e2e_minimise ID, e2e_is_minimised ID.

set -u -o pipefail

E2E_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
E2E_NAME="$(basename "$0" .sh)${E2E_CASE:+-$E2E_CASE}"
E2E_BACKEND="${E2E_BACKEND:-x11}"
E2E_RUNNER=()      # a program that runs the program under test, e.g. Wine
E2E_AS_USER=()     # a prefix that runs a program as the session's user
case "$E2E_BACKEND" in
  x11|wayland) source "$E2E_DIR/$E2E_BACKEND.sh" ;;
  *) printf 'unknown end-to-end back end "%s"\n' "$E2E_BACKEND" >&2; exit 1 ;;
esac
[ "$E2E_BACKEND" = x11 ] || E2E_NAME="$E2E_NAME-$E2E_BACKEND"

e2e_x11() { [ "$E2E_BACKEND" = x11 ]; }
e2e_wayland() { [ "$E2E_BACKEND" = wayland ]; }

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
  e2e_backend_up || return 0
  if [ -z "$E2E_KEEP" ]; then
    E2E_KEEP="$(mktemp -d "${TMPDIR:-/tmp}/vesk-e2e-$E2E_NAME-XXXXXX")"
  fi
  e2e_screen_png "$E2E_KEEP/$tag-screen.png"
  if [ -n "$WIN" ]; then
    e2e_window_png "$WIN" "$E2E_KEEP/$tag-window.png"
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
  if [ -n "${VESK_TESTS_REQUIRE_ALL:-}" ] && [ "$VESK_TESTS_REQUIRE_ALL" != 0 ]; then
    printf '[%s] FAIL: %s: the test command needs it\n' "$E2E_NAME" "$*" >&2
    exit 1
  fi
  printf '[%s] SKIP: %s\n' "$E2E_NAME" "$*" >&2
  exit 77
}

# Prints the backtrace of every thread of process PID, one that did not end
# when it should have, so that the failure names where it waits. Run by root,
# gdb attaches to the session user's program too.
e2e_backtrace() {
  local pid="$1"
  kill -0 "$pid" 2>/dev/null || return 0
  if ! command -v gdb >/dev/null 2>&1; then
    printf '[%s] no backtrace of process %s: gdb is not installed (tools/setup.sh installs it)\n' "$E2E_NAME" "$pid" >&2
    return 0
  fi
  printf '[%s] the threads of process %s (%s), where they wait:\n' "$E2E_NAME" "$pid" \
    "$(cat "/proc/$pid/comm" 2>/dev/null)" >&2
  timeout 60 gdb -p "$pid" -batch -nx -iex 'set debuginfod enabled off' -ex 'thread apply all bt' \
    </dev/null 2>&1 |
    grep -Ev '^(\[New LWP|Reading symbols|Downloading|\[Thread debugging|Using host libthread_db)' |
    sed "s/^/[$E2E_NAME]   /" >&2
}

e2e_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do
    kill -0 "$pid" 2>/dev/null && kill "$pid" 2>/dev/null
  done
  for pid in "${E2E_PIDS[@]}"; do
    wait_until 1 xsession_ended "$pid" || { e2e_backtrace "$pid"; kill -9 "$pid" 2>/dev/null; }
  done
  e2e_backend_stop
  [ -n "$E2E_TMP" ] && rm -rf "$E2E_TMP"
}

# Starts the back end's display server and, with E2E_A11Y set, a session
# bus for the accessibility checks. Exports DISPLAY or WAYLAND_DISPLAY.
e2e_start_session() {
  e2e_backend_check
  E2E_TMP="$(mktemp -d "${TMPDIR:-/tmp}/vesk-e2e-run-XXXXXX")"
  trap e2e_cleanup EXIT
  trap 'exit 1' INT TERM

  mkdir -m 700 "$E2E_TMP/runtime" "$E2E_TMP/home" "$E2E_TMP/config"
  # Nothing of the user's desktop leaks in: own home, settings, no session bus.
  export HOME="$E2E_TMP/home" XDG_CONFIG_HOME="$E2E_TMP/config" XDG_RUNTIME_DIR="$E2E_TMP/runtime"
  unset DBUS_SESSION_BUS_ADDRESS XDG_CURRENT_DESKTOP DESKTOP_SESSION GNOME_DESKTOP_SESSION_ID
  unset KDE_FULL_SESSION WAYLAND_DISPLAY QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_SCALE_FACTOR

  e2e_backend_start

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
  "${E2E_AS_USER[@]}" dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$E2E_TMP/bus" >"$E2E_TMP/dbus.log" 2>&1 &
  E2E_PIDS+=("$!")
  wait_until 5 grep -q unix: "$E2E_TMP/bus" || fail "the session bus did not start"
  DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$E2E_TMP/bus")"
  export DBUS_SESSION_BUS_ADDRESS QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

a11y() { timeout 10 "${E2E_AS_USER[@]}" /usr/bin/python3 "$(e2e_user_path "$E2E_DIR/a11y.py")" "$@" 2>/dev/null; }

# FILE itself when the session's user may read and run it, or else a copy of
# it in the test's folder (a build or source folder that only its owner can
# enter, e.g. a clone in a private folder). Prints the path.
e2e_user_path() {
  local file="$1" copy
  if [ "${#E2E_AS_USER[@]}" -eq 0 ] ||
     { "${E2E_AS_USER[@]}" test -r "$file" && { [ ! -x "$file" ] || "${E2E_AS_USER[@]}" test -x "$file"; }; }; then
    printf '%s\n' "$file"
    return
  fi
  copy="$E2E_TMP/for-user/$(basename "$file")"
  if [ ! -e "$copy" ]; then
    mkdir -p "$E2E_TMP/for-user" && chmod 755 "$E2E_TMP/for-user"
    cp "$file" "$copy" && chmod a+rX "$copy" || fail "could not copy $file for the session's user"
  fi
  printf '%s\n' "$copy"
}

# True once a visible top-level window has appeared that is not in BEFORE
# (an earlier output of e2e_toplevels), e.g. the window menu.
e2e_new_toplevel() { [ -n "$(comm -13 <(printf '%s\n' "$1") <(e2e_toplevels))" ]; }

# Starts BINARY under LOCALE (default de_DE.UTF-8) with extra environment
# assignments after it, through the runner prefix, e.g.
#   e2e_start_pvesk "$PVESK" en_US.UTF-8 XDG_CURRENT_DESKTOP=GNOME
# LC_NUMERIC is left out: LC_ALL stands above it on Linux, and Wine follows
# LC_ALL, LC_MESSAGES or LANG and never LC_NUMERIC.
e2e_launch() {
  local bin="$1" locale="${2:-de_DE.UTF-8}"
  shift 2 || shift $#
  PVESK_BIN="$bin"
  # The program runs as the session's user, who must be able to run it.
  [ "${#E2E_AS_USER[@]}" -eq 0 ] || [ ! -e "$bin" ] || bin="$(e2e_user_path "$bin")"
  env -u LC_NUMERIC LC_ALL="$locale" LANG="$locale" "$@" \
    "${E2E_AS_USER[@]}" "${E2E_RUNNER[@]}" "$bin" >>"$E2E_TMP/pvesk.log" 2>&1 &
  PVESK_PID=$!
  E2E_PIDS+=("$PVESK_PID")
}

# Finds the first visible window whose name (Wayland: title) matches the
# regular expression, waiting up to SECONDS (default 10); prints its id. The
# back end's e2e_search_window is asked again until it finds one or the
# time is up.
e2e_find_window() {
  local pattern="$1" seconds="${2:-10}" found="" deadline
  deadline=$((SECONDS + seconds))
  while [ -z "$found" ] && [ "$SECONDS" -lt "$deadline" ]; do
    found="$(e2e_search_window "$pattern" $((deadline - SECONDS)))"
    [ -n "$found" ] || sleep 0.2
  done
  printf '%s\n' "$found" | sed '/^$/d'
}

# The title of the program's dialogs: the program file's name, without
# ".exe" on Windows.
e2e_title() { basename "${1:-$PVESK_BIN}" .exe; }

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

e2e_running() { kill -0 "$PVESK_PID" 2>/dev/null; }

# Waits up to SECONDS for the program to end and checks its exit status.
e2e_expect_exit() {
  local expected="$1" seconds="${2:-10}" status
  if ! wait_until "$seconds" e2e_not_running; then
    e2e_backtrace "$PVESK_PID"
    fail "the program still runs $seconds s after it should have ended"
  fi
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

# Types PRINCIPAL, RATE and TERM into the three fields from the first one,
# then presses "Berechnen" with Return.
press() {
  e2e_send "=$1" Tab "=$2" Tab "=$3" Tab Return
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

pixels() { python3 "$E2E_DIR/pixels.py" "$@"; }

# Mark counts of rows 1..N in a fresh screenshot, space-separated. On X11
# (the reference desktop) at the designed places, 10 pixels apart from x 210.
# On Wayland the session's font metrics differ (sway headless: marks 11 pixels
# apart, as the table widens the pitch for a wider mark): each is counted as ink of
# its own, wherever it stands.
row_marks() {
  if e2e_wayland; then
    pixels marks-found "$(shot)" "$1"
  else
    pixels marks "$(shot)" "$1"
  fi
}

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
# With a fifth argument GAP, at least GAP pixels of window face lie between
# the year, interest, capital and first mark of every row. Leaves the
# columns' starts of row 1 and the pitches in E2E_COLUMNS, e.g.
# "50 100 150 210 y 170 pitch 20 marks 10" (see pixels.py check_table).
expect_apart() {
  local principal="$1" rate="$2" term="$3" what="$4" gap="${5:-1}" out="" line
  for _ in $(seq 1 10); do
    if out="$(pixels table "$(shot)" "$principal" "$rate" "$term" "$gap" 2>&1)"; then
      while read -r line; do e2e_log "$line"; done <<<"$out"
      E2E_COLUMNS="$(sed -n 's/^columns //p' <<<"$out")"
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

# --- where windows are ---
# The client area on the screen: "X Y W H".
client_rect() {
  local x y w h
  read -r x y w h _ <<<"$(e2e_geometry "$1")" || return 1
  echo "$x $y $w $h"
}
# The frame's rectangle on the screen: "LEFT TOP RIGHT BOTTOM", right and
# bottom exclusive, in device pixels.
frame_rect() {
  local x y w h l r t b
  read -r x y w h l r t b <<<"$(e2e_geometry "$1")" || return 1
  echo "$((x - l)) $((y - t)) $((x + w + r)) $((y + h + b))"
}
# The frame's top-left corner and the client's size: "X Y W H".
frame_origin() {
  local x y w h l r t b
  read -r x y w h l r t b <<<"$(e2e_geometry "$1")" || return 1
  echo "$((x - l)) $((y - t)) $w $h"
}

# Says where window WIN landed against the main window, e.g. for a dialog
# that the compositor placed.
e2e_log_placement() {
  local what="$1" win="$2" own main
  own="$(frame_rect "$win")" || own="unknown"
  main="$(frame_rect "$WIN")" || main="unknown"
  e2e_log "$what frame at $own, the main window's at $main (left top right bottom)"
}

# Waits up to SECONDS (default 10) for the error dialog titled TITLE
# (default: the program's title). Sets DLG.
DLG=""
e2e_find_dialog() {
  local title="${1:-$(e2e_title)}" seconds="${2:-10}"
  DLG="$(e2e_find_window "^${title}\$" "$seconds")"
  [ -n "$DLG" ] || fail "no dialog titled \"$title\" appeared"
  wait_until 5 e2e_is_active "$DLG" || fail "the dialog did not become active"
  e2e_log_placement "the dialog's" "$DLG"
}

# True once no dialog titled TITLE (default: the program's title) is shown.
dialog_gone() { ! e2e_window_shown "^${1:-$(e2e_title)}\$"; }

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
  # shellcheck disable=SC2086
  click_screen $xy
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

# --- the table of 1000 / 4 / 3 ---
# N marks as text.
marks() { printf '#%.0s' $(seq "$1"); }
# The table as "Tabelle kopieren" puts it on the clipboard as text: the
# header and the three rows of 1000 / 4 / 3 in German separators.
TABLE_1000_4_3_DE="$(printf 'Jahr\tZinsen\tKapital\tBalken\n1\t40,00\t1.040,00\t%s\n2\t41,60\t1.081,60\t%s\n3\t43,26\t1.124,86\t%s' \
  "$(marks 20)" "$(marks 21)" "$(marks 22)")"
