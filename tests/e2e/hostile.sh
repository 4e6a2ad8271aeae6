#!/usr/bin/env bash
# Any program on the user's session bus may call the program's accessible
# objects with any arguments: this test plays such a client (hostile.py) and
# checks that every call is answered at once and that the program goes on.
# One case per run:
#
#   hostile.sh CASE PVESK
#
#   press   after a press of 1000 / 4 / 3: the window, its labels, fields,
#           buttons, the table "Tabelle" with its cells and headers, and the
#           notice
#   error   after a press that fails at once (rate 12a), with the error
#           dialog open: the same, and the dialog
#   longtext  texts of 30,000 and 1,000,000 characters in the first field,
#           digits, right-to-left words, the same words after "Zins "
#           (one long right-to-left run in a left-to-right text), a German
#           page after a Hebrew word, Hebrew letters without a space, and
#           Hebrew words and tabs in an embedding, put there through the bus
#           as a paste would fill it: every call a screen reader makes about
#           a field's text is answered within 10 s, the text is put back,
#           and "Close" ends the program
#   savedialog  the same in the file name field of the save dialog
#           ("Tabelle als PDF speichern…" after a press of 1000 / 4 / 3);
#           Escape closes the dialog, and "Close" ends the program
#
# Every method of every interface each object offers is called with edge
# arguments, and once without its arguments and once with text for them (see
# hostile.py). A call that crashes or freezes the program is
# named, the program is started afresh in the same state and the walk goes
# on after that call. At the end the objects' actions are done: SetFocus on
# all, then the presses that change the window (the dialog's OK,
# "Berechnen"), and last "Close", which must end the program with exit
# status 0. The test fails when any call failed; it prints the interfaces
# seen, the number of calls and how often it made a call that Qt's bridge
# alone would not survive (answered by the program's bus filter).
E2E_CASE="$1"
E2E_A11Y=1
source "$(dirname "$0")/harness.sh"
PVESK="$2"

APP="$(basename "$PVESK")"
HOSTILE="$E2E_DIR/hostile.py"
SAVE_TITLE="Tabelle als PDF speichern"
# Starts of the program at most, so that a program that fails every call
# still ends the test in time.
MAX_STARTS=25

table_has_rows() { [ "$(a11y table "$APP" VESK | head -n 1 | cut -d '|' -f 1)" = "$1" ]; }
dialog_on_bus() { a11y texts "$APP" "$APP" >/dev/null; }
dialog_off_bus() { ! dialog_on_bus; }

# Starts the program and brings it into the state the case walks.
start_case() {
  e2e_start_pvesk "$PVESK"
  wait_until 10 a11y tree "$APP" VESK >/dev/null || fail "the window is not on the accessibility bus"
  case "$E2E_CASE" in
    press)
      press 1000 4 3
      wait_until 10 table_has_rows 3 || fail "the table does not hold the three rows of 1000 / 4 / 3"
      ;;
    error)
      press 1000 12a 3
      e2e_find_dialog
      wait_until 10 dialog_on_bus || fail "the error dialog is not on the accessibility bus"
      ;;
    savedialog)
      press 1000 4 3
      wait_until 10 table_has_rows 3 || fail "the table does not hold the three rows of 1000 / 4 / 3"
      # The table's menu from "Berechnen", which has the focus after a
      # press: its third entry.
      key shift+F10
      sleep 0.5
      key Down Down Return
      SAVE_DLG="$(e2e_find_window "^$SAVE_TITLE\$" 15)"
      [ -n "$SAVE_DLG" ] || fail "no save dialog \"$SAVE_TITLE\" appeared"
      ;;
  esac
}

STARTS=0
# Ends a program that crashed or froze, tells how it ended, and starts it
# afresh.
restart() {
  local status
  if e2e_running; then
    e2e_backtrace "$PVESK_PID"
    kill -9 "$PVESK_PID" 2>/dev/null
    wait "$PVESK_PID" 2>/dev/null
    e2e_log "the program did not answer any more and was ended"
  else
    wait "$PVESK_PID" 2>/dev/null
    status=$?
    e2e_log "the program ended with exit status $status; its last output:"
    tail -n 3 "$E2E_TMP/pvesk.log" | sed "s/^/[$E2E_NAME]   /"
  fi
  WIN=""
  STARTS=$((STARTS + 1))
  [ "$STARTS" -lt "$MAX_STARTS" ] || { report; fail "the program was started $MAX_STARTS times; the walk is not done"; }
  # A fresh program: nothing of the crashed one's may linger.
  : >"$E2E_TMP/pvesk.log"
  start_case
}

hostile() { timeout 900 /usr/bin/python3 "$HOSTILE" "$@"; }
report() { /usr/bin/python3 "$HOSTILE" report "$STATE"; }

# One action of the last part; on a crash or freeze the program is started
# again, so that the steps after it are still made.
act() {
  local rc
  hostile act "$STATE" "$APP" "$PVESK_PID" "$@"
  rc=$?
  case "$rc" in
    0) return 0 ;;
    3) restart; return 1 ;;
    1) return 1 ;;
    *) report; fail "the action $1 on \"$2\" could not be made" ;;
  esac
}

e2e_start_session
if [ "$E2E_CASE" = longtext ]; then
  start_case
  hostile long "$APP" "$PVESK_PID" || fail "calls about a long field text were not answered at once (see above)"
  hostile act "$E2E_TMP/hostile.json" "$APP" "$PVESK_PID" Press Close ends || fail "Press on \"Close\" failed"
  e2e_expect_exit 0
  exit 0
fi
if [ "$E2E_CASE" = savedialog ]; then
  start_case
  hostile long "$APP" "$PVESK_PID" Kapitalanlage.pdf ||
    fail "calls about a long text in the save dialog's file name were not answered at once (see above)"
  e2e_activate "$SAVE_DLG"
  key Escape
  wait_until 10 dialog_gone "$SAVE_TITLE" || fail "Escape left the save dialog open"
  hostile act "$E2E_TMP/hostile.json" "$APP" "$PVESK_PID" Press Close ends || fail "Press on \"Close\" failed"
  e2e_expect_exit 0
  exit 0
fi
# The unchecked lengths of some calls make Qt allocate gigabytes; a bound on
# the address space turns that into a quick failure instead of a machine
# brought to its knees.
ulimit -v 6291456
STATE="$E2E_TMP/hostile.json"
start_case

while :; do
  hostile walk "$STATE" "$APP" "$PVESK_PID"
  rc=$?
  [ "$rc" -eq 0 ] && break
  [ "$rc" -eq 3 ] || { report; fail "the walk stopped (status $rc)"; }
  restart
done

act SetFocus '*'
case "$E2E_CASE" in
  press)
    if act Press Berechnen; then
      wait_until 10 table_has_rows 3 || fail "after Press on \"Berechnen\" the table does not hold three rows"
    fi
    ;;
  error)
    if act Press OK; then
      wait_until 10 dialog_off_bus || fail "Press on the dialog's OK left the dialog open"
      if act Press Berechnen; then
        e2e_find_dialog
        wait_until 10 dialog_on_bus || fail "the second error dialog is not on the accessibility bus"
        act Press OK && { wait_until 10 dialog_off_bus || fail "Press on the second dialog's OK left it open"; }
      fi
    fi
    ;;
esac
hostile act "$STATE" "$APP" "$PVESK_PID" Press Close ends
rc=$?
[ "$rc" -eq 0 ] || { report; fail "Press on \"Close\" failed (status $rc)"; }
e2e_expect_exit 0

report || fail "calls on the accessibility bus failed (see above)"
