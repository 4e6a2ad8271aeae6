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
#   pdf        under de_DE: 1000 / 4 / 20 saved as a PDF through the table's
#              menu (Shift+F10, "Tabelle als PDF speichern…") and the save
#              dialog, by the keyboard: every row in order and equal to
#              vesk-table.exe's, one page of A4, title and creator; then in
#              the same window 1000 / 4 / 255 over several pages, each with
#              its foot
#   pdf-letter under en_US: 1000 / 4 / 20 in English separators on Letter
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

readonly SAVE_TITLE="Tabelle als PDF speichern"
pdfcheck() { python3 "$E2E_DIR/pdfcheck.py" "$@"; }

# The rows of the press PRINCIPAL RATE TERM as vesk-table.exe beside the
# program writes them under LOCALE, into $E2E_TMP/table.tsv.
table_of() {
  local locale="$1"; shift
  env -u LC_NUMERIC LC_ALL="$locale" LANG="$locale" "${E2E_RUNNER[@]}" \
    "$(dirname "$PVESK")/vesk-table.exe" "$@" </dev/null 2>>"$E2E_TMP/wine.log" | tr -d '\r' >"$E2E_TMP/table.tsv"
  [ -s "$E2E_TMP/table.tsv" ] || fail "vesk-table.exe $* wrote nothing"
}

# Presses PRINCIPAL RATE TERM, saves the table through the menu and the
# save dialog as PDF (a file name typed as a Windows path over the one
# proposed) and checks its rows against vesk-table.exe's under LOCALE.
save_pdf() {
  local locale="$1" pdf="$2" dlg proposed
  shift 2
  rm -f "$pdf"
  press "$@"
  key shift+F10
  sleep 1
  key Down Down Return
  dlg="$(e2e_find_window "^$SAVE_TITLE\$" 30)"
  [ -n "$dlg" ] || fail "no save dialog \"$SAVE_TITLE\" appeared"
  wait_until 10 e2e_is_active "$dlg" || fail "the save dialog did not become active"
  # The file name field has the focus and proposes Kapitalanlage.pdf.
  proposed="$(field_text)"
  [[ "$proposed" == *Kapitalanlage.pdf ]] || fail "the save dialog proposes \"$proposed\", not Kapitalanlage.pdf"
  key ctrl+a
  typetext "Z:${pdf//\//\\}"
  sleep 0.5
  # Return goes down in the dialog and up only once the window has the focus
  # again: a release that reaches no window, when X unmaps the dialog first,
  # leaves Return held for the Windows key mapper, and the next Return on
  # "Berechnen" would come as an auto-repeat, which a button ignores.
  timeout 5 xdotool keydown Return || fail "xdotool keydown Return failed"
  wait_until 60 dialog_gone "$SAVE_TITLE" || { xdotool keyup Return; fail "the save dialog stayed open"; }
  wait_until 10 e2e_is_active "$WIN" \
    || { xdotool keyup Return; fail "the window is not active again after the save dialog"; }
  timeout 5 xdotool keyup Return || fail "xdotool keyup Return failed"
  wait_until 60 test -s "$pdf" || fail "no PDF appeared at $pdf"
  e2e_expect_running "the save"
  table_of "$locale" "$@"
  out="$(pdfcheck rows "$pdf" "$E2E_TMP/table.tsv")" || fail "$out"
  e2e_log "$* saved: $out"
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
  pdf)
    e2e_start_pvesk "$PVESK" de_DE.UTF-8
    save_pdf de_DE.UTF-8 "$E2E_TMP/Kapitalanlage.pdf" 1000 4 20
    meta="$(pdfcheck info "$E2E_TMP/Kapitalanlage.pdf")"
    e2e_log "$(tr '\n' ';' <<<"$meta")"
    grep -qx "Title: Kapitalanlage über mehrere Jahre" <<<"$meta" || fail "the PDF's title: $meta"
    grep -qx "Creator: VESK" <<<"$meta" || fail "the PDF's creator: $meta"
    grep -q "^Page size: .*(A4)" <<<"$meta" || fail "the PDF's paper under de_DE is not A4: $meta"
    grep -qx "Pages: 1" <<<"$meta" || fail "20 rows take more than one page: $meta"
    out="$(pdfcheck apart "$E2E_TMP/Kapitalanlage.pdf" 1)" || fail "$out"
    e2e_log "$out"
    # The 255 rows in the same window: the focus is back on "Berechnen";
    # Tab goes on to Close, then round to the principal's field.
    e2e_activate "$WIN"
    key Tab Tab
    expect_field e_gk 1000
    save_pdf de_DE.UTF-8 "$E2E_TMP/Kapitalanlage-255.pdf" 1000 4 255
    out="$(pdfcheck pages "$E2E_TMP/Kapitalanlage-255.pdf" 255)" || fail "$out"
    e2e_log "$out"
    e2e_activate "$WIN"
    e2e_close_request VESK || fail "could not ask the window to close"
    e2e_expect_exit 0 20
    ;;
  pdf-letter)
    e2e_start_pvesk "$PVESK" en_US.UTF-8
    save_pdf en_US.UTF-8 "$E2E_TMP/Kapitalanlage.pdf" 1000 4 20
    meta="$(pdfcheck info "$E2E_TMP/Kapitalanlage.pdf")"
    e2e_log "$(tr '\n' ';' <<<"$meta")"
    grep -q "^Page size: .*(letter)" <<<"$meta" || fail "the PDF's paper under en_US is not Letter: $meta"
    e2e_activate "$WIN"
    e2e_close_request VESK || fail "could not ask the window to close"
    e2e_expect_exit 0 20
    ;;
  *)
    fail "unknown case $E2E_CASE"
    ;;
esac
e2e_log "passed"
