#!/usr/bin/env bash
# The Orca screen reader itself, headless on the test's accessibility bus,
# reading the real program. Orca runs without a speech server; what it would
# say is in its debug log as lines "SPEECH OUTPUT: '...'". One case per run:
#
#   orca.sh CASE PVESK
#
#   press   Tab names each field by its label, with its unit; Ctrl+Left at
#           the end of a field's text leaves the program answering; after
#           the press of 1000 / 4 / 3 Orca tells the table's change while the
#           focus stays on "Berechnen"; its flat review (desktop keys:
#           KP_Up the current line, KP_Page_Up the next) reaches the table's
#           rows, in order
#   error   a press failing in year 59: Orca tells the 58 rows, then reads
#           the error dialog whole ("Alarm", the message, "OK Druckknopf");
#           after OK a press failing at once tells an empty table
#
# VESK_ORCA_LOG=FILE keeps Orca's debug log there.
E2E_CASE="$1"
E2E_A11Y=1
source "$(dirname "$0")/harness.sh"
PVESK="$2"

APP="$(basename "$PVESK")"
ORCA_LOG=""

# Starts Orca in German on the test's bus with its own settings folder and
# waits until it listens for window events.
#
# Orca refuses to start while another Orca of the same user runs, and with
# --replace it kills every other one (a developer's own screen reader, the
# other Orca test). So it runs in a process namespace of its own, where it
# sees no other Orca; where that cannot be made, it runs as it is, and CTest
# runs the Orca tests one at a time.
#
# SPEECHD_CMD keeps the speech client from starting a speech server: nothing
# is spoken aloud, and nothing is left running. Orca writes its debug log
# through a buffer; its customization file (run by Orca at start-up) makes it
# write each line at once, so that the test sees an utterance when it is made.
orca_start() {
  local isolate=()
  command -v orca >/dev/null 2>&1 || fail "orca is not installed (tools/setup.sh installs it)"
  if unshare --pid --fork --mount-proc --kill-child true 2>/dev/null; then
    isolate=(unshare --pid --fork --mount-proc --kill-child)
  else
    e2e_log "no process namespace of its own for Orca: it runs beside any other"
  fi
  mkdir -m 700 "$E2E_TMP/orca"
  cat >"$E2E_TMP/orca/orca-customizations.py" <<'PY'
import orca.debug
if orca.debug.debugFile:
    orca.debug.debugFile.reconfigure(line_buffering=True)
PY
  ORCA_LOG="$E2E_TMP/orca.log"
  SPEECHD_CMD=/bin/false LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 \
    "${isolate[@]}" orca -u "$E2E_TMP/orca" --debug-file "$ORCA_LOG" >"$E2E_TMP/orca-output.log" 2>&1 &
  E2E_PIDS+=("$!")
  wait_until 60 grep -q 'registering listener for: window:destroy' "$ORCA_LOG" 2>/dev/null \
    || fail "Orca did not start listening within 60 s (see orca-output.log)"
}

# What Orca said, one utterance a line, after line MARK of its log. Orca
# logs an utterance as SPEECH OUTPUT: 'TEXT' and then its voice ({...} or
# [...]); an utterance of several lines goes on on indented lines, which
# come out here joined by a literal \n.
spoken_after() {
  tail -n "+$(($1 + 1))" "$ORCA_LOG" | awk -v q="'" '
    {
      if (!inside) {
        i = index($0, "SPEECH OUTPUT: " q)
        if (!i) next
        rest = substr($0, i + 16); text = ""; inside = 1
      } else {
        rest = $0; if (substr(rest, 1, 18) == sprintf("%18s", "")) rest = substr(rest, 19)
        text = text "\\n"
      }
      if (match(rest, q " ?[[{]")) { print text substr(rest, 1, RSTART - 1); inside = 0 }
      else text = text rest
    }'
}
log_mark() { wc -l <"$ORCA_LOG"; }

said_after() { spoken_after "$1" | grep -qxF -- "$2"; }

# Waits up to SECONDS for Orca to say TEXT (a whole utterance) after MARK.
expect_said() {
  local mark="$1" text="$2" seconds="${3:-15}"
  wait_until "$seconds" said_after "$mark" "$text" || fail "Orca did not say \"$text\"; it said:
$(spoken_after "$mark")"
  e2e_log "Orca said: \"$text\""
}

# Orca's words differ between its versions. Orca 43 (Debian 12) says a
# notice as one utterance, "Benachrichtigung TEXT.", and a push button's role
# as "Druckknopf"; Orca 48 (Debian 13) says the role and the text one after
# the other, "Benachrichtigung" and "TEXT", and the role as "Knopf".
notice_said_after() {
  spoken_after "$1" | awk -v text="$2" '
    $0 == "Benachrichtigung " text "." { found = 1 }
    previous == "Benachrichtigung" && $0 == text { found = 1 }
    { previous = $0 }
    END { exit !found }'
}
# Waits up to 15 s for Orca to tell the notice TEXT (without its period).
expect_notice() {
  wait_until 15 notice_said_after "$1" "$2" || fail "Orca did not tell the notice \"$2\"; it said:
$(spoken_after "$1")"
  e2e_log "Orca told the notice \"$2\""
}
button_said_after() { said_after "$1" "$2 Druckknopf." || said_after "$1" "$2 Knopf."; }
# Waits up to 15 s for Orca to say the push button LABEL, by its role.
expect_button() {
  wait_until 15 button_said_after "$1" "$2" ||
    fail "Orca did not say the button \"$2\"; it said:
$(spoken_after "$1")"
  e2e_log "Orca said the button \"$2\""
}

# Presses KEY and prints the first thing Orca says after it.
review() {
  local mark
  mark="$(log_mark)"
  key "$1"
  wait_until 10 spoken_after_any "$mark" || fail "Orca said nothing after $1"
  spoken_after "$mark" | head -n 1
}
spoken_after_any() { [ -n "$(spoken_after "$1")" ]; }

e2e_start_session
orca_start
mark="$(log_mark)"
e2e_start_pvesk "$PVESK"
expect_said "$mark" "Grundkapital: Text." 30

case "$E2E_CASE" in
  press)
    typetext 1000
    # Orca asks for the word at the end of the text here.
    key ctrl+Left
    key End
    wait_until 5 a11y fields "$APP" VESK >/dev/null || fail "the program does not answer after Ctrl+Left at the end of \"1000\""
    mark="$(log_mark)"
    key Tab
    expect_said "$mark" "Zinssatz: Text."
    expect_said "$mark" "in Prozent."
    typetext 4
    mark="$(log_mark)"
    key Tab
    expect_said "$mark" "Laufzeit Text."
    expect_said "$mark" "in Jahren."
    typetext 3
    key Tab
    mark="$(log_mark)"
    key Return
    expect_notice "$mark" "Die Tabelle zeigt 3 Jahre"
    # The focus stayed on the button: Orca announced no other object.
    [ "$(a11y fields "$APP" VESK | tr '\n' ' ')" = "1000 4 3 " ] || fail "the fields changed during the press"
    if spoken_after "$mark" | grep -q 'Text\.$'; then
      fail "the focus left the button during the press; Orca said:
$(spoken_after "$mark")"
    fi

    # Flat review from the focused button's line down to the table.
    line="$(review KP_Up)"
    e2e_log "flat review starts at \"$line\""
    found=""
    for _ in $(seq 1 12); do
      line="$(review KP_Page_Up)"
      if [ "$line" = "1 40,00 1.040,00 20" ]; then
        found=1
        break
      fi
    done
    [ -n "$found" ] || fail "Orca's flat review did not reach the first row; the last line it read was \"$line\""
    e2e_log "flat review reads \"$line\""
    for expected in "2 41,60 1.081,60 21" "3 43,26 1.124,86 22"; do
      line="$(review KP_Page_Up)"
      [ "$line" = "$expected" ] || fail "after the row before, Orca's flat review read \"$line\", expected \"$expected\""
      e2e_log "flat review reads \"$line\""
    done
    ;;

  error)
    mark="$(log_mark)"
    press 1 100 60
    e2e_find_dialog
    expect_notice "$mark" "Die Tabelle zeigt 58 Jahre"
    expect_said "$mark" "Alarm $APP."
    expect_said "$mark" 'Invalid floating point operation.\n\nPress OK to ignore and risk data corruption.\nPress Cancel to kill the program.'
    expect_button "$mark" OK
    key Return
    wait_until 5 e2e_is_active "$WIN" || fail "the main window is not active again after OK"
    key Tab Tab
    mark="$(log_mark)"
    press 1000 12a 3
    e2e_find_dialog
    # The notice's text has changed since the press before. Orca 48 keeps
    # the name it read last, so without the notice's name change it says
    # "58 Jahre" again; Orca 43 reads the name afresh. A missing name change
    # is caught here only under Orca 48, in the Debian 13 stage, and that
    # is enough.
    expect_notice "$mark" "Die Tabelle ist leer"
    expect_said "$mark" "Alarm $APP."
    expect_said "$mark" '"12a" is an invalid float.\n\nPress OK to ignore and risk data corruption.\nPress Cancel to kill the program.'
    expect_button "$mark" OK
    key Return
    ;;

  *)
    fail "unknown case $E2E_CASE"
    ;;
esac

if [ -n "${VESK_ORCA_LOG:-}" ]; then
  cp "$ORCA_LOG" "$VESK_ORCA_LOG" || fail "could not keep Orca's log in $VESK_ORCA_LOG"
  e2e_log "Orca's log kept in $VESK_ORCA_LOG"
fi
