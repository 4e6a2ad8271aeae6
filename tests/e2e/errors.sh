#!/usr/bin/env bash
# The error dialog of the real program: its title, its text for each kind of
# failure, and where each answer leads. One case per run:
#
#   errors.sh CASE PVESK PVESK_NOLAYOUT
#
#   invalid-float   rate 12a; the dialog belongs to the main window (a
#                   transient child of it); OK returns to the window, a
#                   second press shows a second dialog, Escape then ends the
#                   program
#   invalid-op      principal 0, term 3; OK, then the dialog's close request
#                   on a second failure ends the program
#   overflow        principal 1e39; OK, then the Close button
#   term-range      term 300; Cancel by Escape
#   cancel-click    rate 12a; the Cancel button clicked with the mouse
#   rows-kept       principal 1, rate 100, term 60: the rows drawn before the
#                   failure stay on the window after OK clicked with the
#                   mouse, also after minimising
#   nolayout-ok     the program without its stored layout: OK gives 217
#   nolayout-escape the same, Escape gives 0
#   nolayout-close  the same, the dialog's close request gives 0
E2E_CASE="$1"
E2E_A11Y=1  # dialog texts are read from the accessibility bus
source "$(dirname "$0")/harness.sh"
PVESK="$2"
PVESK_NOLAYOUT="${3:-}"

# Answers OK with Enter and checks that the window is back and active.
answer_ok() {
  key Return
  wait_until 5 dialog_gone || fail "the dialog is still open after Enter"
  wait_until 5 e2e_is_active "$WIN" || fail "the main window is not active again after OK"
  e2e_expect_running "OK in the dialog"
}

# After OK the focus is back on "Berechnen"; Tab Tab reaches the principal
# field. Reads all three fields and comes back to "Berechnen".
expect_fields() {
  key Tab Tab
  expect_field e_gk "$1"; key Tab
  expect_field e_zs "$2"; key Tab
  expect_field e_lz "$3"; key Tab
}

# The dialog's frame is centred on the 1280x1024 screen, to within the
# rounding of an odd size.
expect_centred() {
  local left top right bottom cx cy
  read -r left top right bottom <<<"$(frame_rect "$1")" || fail "the dialog's frame is not known"
  cx=$(((left + right) / 2)); cy=$(((top + bottom) / 2))
  [ $((cx - 640)) -ge -2 ] && [ $((cx - 640)) -le 2 ] && [ $((cy - 512)) -ge -12 ] && [ $((cy - 512)) -le 12 ] ||
    fail "the dialog's centre is at $cx,$cy, not at the screen's centre 640,512 (geometry: $(e2e_geometry "$1"))"
  e2e_log "dialog centred at $cx,$cy"
}

nolayout_dialog() {
  [ -n "$PVESK_NOLAYOUT" ] || fail "no program without its stored layout was given"
  e2e_launch "$PVESK_NOLAYOUT" de_DE.UTF-8
  expect_dialog "Form resource TfVesk not found. For resourceless forms CreateNew constructor must be used. See the global variable RequireDerivedFormResource."
  ! e2e_window_shown '^VESK$' ||
    fail "a main window is shown although its creation failed"
}

e2e_start_session

case "$E2E_CASE" in
  invalid-float)
    e2e_start_pvesk "$PVESK" de_DE.UTF-8 "${E2E_OWNER_ENV[@]}"
    press 1000 4 3
    expect_marks "20 21 22" "after a good press"
    # Back to the rate field, and a rate that is not a number.
    key Tab Tab Tab
    typetext 12a
    key Tab Tab Return
    expect_dialog '"12a" is an invalid float.'
    # A transient child of the main window, so that a compositor that places
    # windows itself puts it over the program.
    owner="$(e2e_owner_title "$DLG")"
    [ "$owner" = VESK ] || fail "the dialog belongs to \"$owner\", not to the main window VESK"
    e2e_log "the dialog is a transient child of VESK"
    answer_ok
    # The press wiped the earlier table before it read the fields.
    expect_marks "" "after the refused rate"
    # The focus is on "Berechnen" again: Enter fails once more, with a dialog
    # of its own.
    key Return
    expect_dialog '"12a" is an invalid float.'
    answer_ok
    expect_fields 1000 12a 3
    key Return
    e2e_find_dialog
    key Escape
    e2e_expect_exit 0
    ;;
  invalid-op)
    e2e_start_pvesk "$PVESK"
    # The principal stays at its "0".
    key Tab Tab
    typetext 3
    key Tab Return
    expect_dialog 'Invalid floating point operation.'
    answer_ok
    expect_marks "" "after 0 divided by 0"
    expect_fields 0 0 3
    key Return
    e2e_find_dialog
    expect_centred "$DLG"
    # While the dialog is open the main window takes no input: a click on its
    # Close button does nothing.
    click_at "$CLOSE_BUTTON_X" "$CLOSE_BUTTON_Y"
    e2e_expect_running "a click on Close while the dialog is open"
    e2e_window_shown "^$(e2e_title)\$" || fail "the dialog went away on a click into the main window"
    e2e_close_request "$(e2e_title)" || fail "could not ask the dialog to close"
    e2e_expect_exit 0
    ;;
  overflow)
    e2e_start_pvesk "$PVESK"
    typetext 1e39; key Tab; typetext 4; key Tab; typetext 3
    click_at "$BERECHNEN_X" "$BERECHNEN_Y"
    expect_dialog 'Floating point overflow.'
    answer_ok
    # The click gave "Berechnen" the focus, and OK gave it back: Enter on it
    # fails again.
    key Return
    expect_dialog 'Floating point overflow.'
    answer_ok
    expect_fields 1e39 4 3
    click_at "$CLOSE_BUTTON_X" "$CLOSE_BUTTON_Y"
    e2e_expect_exit 0
    ;;
  term-range)
    e2e_start_pvesk "$PVESK"
    press 1000 4 300
    expect_dialog '"300" is not a term from 0 to 255 years.'
    key Escape
    e2e_expect_exit 0
    ;;
  cancel-click)
    e2e_start_pvesk "$PVESK"
    press 1000 12a 3
    expect_dialog '"12a" is an invalid float.'
    click_dialog_button Cancel
    e2e_expect_exit 0
    ;;
  rows-kept)
    e2e_start_pvesk "$PVESK"
    press 1 100 60
    expect_dialog 'Invalid floating point operation.'
    click_dialog_button OK
    wait_until 5 dialog_gone || fail "the dialog is still open after a click on OK"
    wait_until 5 e2e_is_active "$WIN" || fail "the main window is not active again after OK"
    # 58 rows were drawn before the failure; the client area shows rows 1 to
    # 13 (the 13th cut at the bottom), each bar cut at the right edge. Their
    # long texts (up to 288.230.376.200.000.000,00) move the capitals and
    # the bars right, so the rows are checked where they are found.
    expect_apart 1 100 60 "drawn before the failure"
    shot_file="$(shot)"
    for row in $(seq 1 13); do
      y=$((20 * row + 150))
      [ "$(pixels ink "$shot_file" 50 "$y" 70 $((y + 20)))" -gt 0 ] || fail "row $row shows no year"
    done
    e2e_minimise "$WIN" || fail "could not minimise the window"
    e2e_activate "$WIN"
    expect_apart 1 100 60 "after minimising and restoring"
    expect_fields 1 100 60
    ;;
  nolayout-ok)
    nolayout_dialog
    key Return
    e2e_expect_exit 217
    ;;
  nolayout-escape)
    nolayout_dialog
    key Escape
    e2e_expect_exit 0
    ;;
  nolayout-close)
    nolayout_dialog
    e2e_close_request "$(e2e_title "$PVESK_NOLAYOUT")" || fail "could not ask the dialog to close"
    e2e_expect_exit 0
    ;;
  *)
    fail "unknown case $E2E_CASE"
    ;;
esac

e2e_log "passed"
