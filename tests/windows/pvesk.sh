#!/usr/bin/env bash
# The Windows build of the window program under Wine, in a real X server
# (Xvfb + openbox), driven and checked with the end-to-end tests' own tools.
# One case per run:
#
#   pvesk.sh CASE PVESK_EXE [PVESK_NOLAYOUT_EXE]
#
#   window     the window "VESK" appears; 1000 / 4 / 3 under German regional
#              settings draws bars of 20, 21 and 22 marks, and "Tabelle
#              kopieren" (Shift+F10) puts the rows on the clipboard in German
#              separators (with VESK_SCREENSHOT set, a PNG of the window is
#              saved there)
#   error-ok   rate 12a: the dialog "pvesk" with its text, OK before Cancel;
#              Enter is OK and returns to the window; the close box then ends
#              the program with 0
#   cancel     rate 12a, then Cancel: exit status 0
#   close      the "Close" button: exit status 0
#   nolayout   the program without its stored layout: the dialog, then OK
#              ends it with 217
#
# PVESK_EXE is started through tools/wine-run.sh, in the prefix it names
# ($VESK_WINEPREFIX), where "Arial" is Liberation Sans.
E2E_CASE="$1"
E2E_BACKEND=x11
source "$(dirname "$0")/../e2e/harness.sh"
PVESK="$2"
PVESK_NOLAYOUT="${3:-}"
# Every program under test starts through Wine.
E2E_RUNNER=("$(cd "$(dirname "$0")/../.." && pwd)/tools/wine-run.sh")
# The dialog's title: the program file's name without ".exe".
TITLE="$(e2e_title "$PVESK")"

command -v wine >/dev/null 2>&1 || skip "wine is not installed (tools/setup.sh installs it)"
# Fixed before the harness gives the test a home of its own.
export VESK_WINEPREFIX="${VESK_WINEPREFIX:-$HOME/.cache/vesk/wineprefix}"

# Wine shows its window some seconds after the start.
E2E_START_SECONDS=60

find_dialog() { e2e_find_dialog "$TITLE" 20; }

# A Windows message box copies its title, text and buttons on Ctrl+C; Wine
# hands the Windows clipboard to the X clipboard.
dialog_copy() {
  clipboard_mark "@@vesk-e2e-marker@@"
  key ctrl+c
  wait_until 5 clipboard_is_not "@@vesk-e2e-marker@@" || fail "Ctrl+C in the dialog copied nothing"
  clipboard | tr -d '\r'
}

# Qt's message box copies as lines of dashes around the title, the text and
# the buttons' captions (with their "&"); exactly the message, an empty line
# and the two fixed lines, then OK before Cancel.
expect_dialog_text() {
  local message="$1" copied expected
  copied="$(dialog_copy)" || exit 1
  expected="---------------------------
$TITLE
---------------------------
$message

Press OK to ignore and risk data corruption.
Press Cancel to kill the program.
---------------------------
&OK   Cancel
---------------------------"
  [ "$(sed 's/ *$//' <<<"$copied")" = "$expected" ] || fail "the dialog does not copy as expected; it copies as:
$copied"
  e2e_log "dialog \"$TITLE\" shows: $message"
}

expect_copied_table() {
  local before
  clipboard_mark "@@vesk-e2e-marker@@"
  before="$(e2e_toplevels)"
  key shift+F10
  wait_until 5 e2e_new_toplevel "$before" || fail "Shift+F10 opened no menu"
  key Return
  wait_until 5 clipboard_is_not "@@vesk-e2e-marker@@" || fail "\"Tabelle kopieren\" copied nothing"
  [ "$(clipboard | tr -d '\r')" = "$TABLE_1000_4_3_DE" ] || fail "the table copies as:
$(clipboard)"
  e2e_log "the table copied as text in German separators"
}

e2e_start_session
# Wine's own processes of this prefix go first, then the X server.
trap 'WINEPREFIX="$VESK_WINEPREFIX" timeout 10 wineserver -k 2>/dev/null; e2e_cleanup' EXIT

case "$E2E_CASE" in
  window)
    e2e_start_pvesk "$PVESK" de_DE.UTF-8
    e2e_log "window VESK is shown"
    press 1000 4 3
    expect_marks "20 21 22" "after 1000 / 4 / 3"
    expect_copied_table
    if [ -n "${VESK_SCREENSHOT:-}" ]; then
      save_png "$VESK_SCREENSHOT"
      e2e_log "screenshot saved to $VESK_SCREENSHOT"
    fi
    e2e_close_request VESK || fail "could not ask the window to close"
    e2e_expect_exit 0 20
    ;;
  error-ok)
    e2e_start_pvesk "$PVESK" de_DE.UTF-8
    press 1000 12a 3
    find_dialog
    expect_dialog_text '"12a" is an invalid float.'
    key Return
    wait_until 10 dialog_gone "$TITLE" || fail "the dialog is still open after Enter"
    wait_until 5 e2e_is_active "$WIN" || fail "the main window is not active again after OK"
    e2e_expect_running "OK in the dialog"
    e2e_close_request VESK || fail "could not ask the window to close"
    e2e_expect_exit 0 20
    ;;
  cancel)
    e2e_start_pvesk "$PVESK" de_DE.UTF-8
    press 1000 12a 3
    find_dialog
    # OK has the focus; the next button in the row is Cancel.
    key Tab space
    e2e_expect_exit 0 20
    ;;
  close)
    e2e_start_pvesk "$PVESK" de_DE.UTF-8
    click_at "$CLOSE_BUTTON_X" "$CLOSE_BUTTON_Y"
    e2e_expect_exit 0 20
    ;;
  nolayout)
    [ -n "$PVESK_NOLAYOUT" ] || fail "no program without its stored layout was given"
    TITLE="$(e2e_title "$PVESK_NOLAYOUT")"
    e2e_launch "$PVESK_NOLAYOUT" de_DE.UTF-8
    find_dialog
    expect_dialog_text "Form resource TfVesk not found. For resourceless forms CreateNew constructor must be used. See the global variable RequireDerivedFormResource."
    key Return
    e2e_expect_exit 217 20
    ;;
  *)
    fail "unknown case $E2E_CASE"
    ;;
esac
e2e_log "passed"
