#!/usr/bin/env bash
# What a screen reader finds in the real program, read from the accessibility
# bus. One case per run:
#
#   accessible.sh CASE PVESK
#
#   fields        the three fields are named by their labels, with the unit
#                 as description
#   table         before a press the table is there and empty; after
#                 1000 / 4 / 3 (de_DE) it holds three rows in German
#                 separators under the headers Jahr, Zinsen, Kapital, Balken,
#                 and the window holds the controls, the table and the notice
#   table-error   principal 1, rate 100, term 60 fails in year 59: the table
#                 holds the 58 rows drawn before, also after OK; a press that
#                 fails at once (rate 12a) leaves it empty
#   text-at-end   GetTextAtOffset at the end of "1000" with word and sentence
#                 boundaries answers in time, and the program goes on
#   range-extents the range of a field's whole text, in the main window
#                 and in the save dialog, lies where the bridge puts the
#                 field's first character, in screen and in window
#                 coordinates; in the dialog the two differ by its client's
#                 origin (xwininfo)
#   bus-filter    the filter stands in front of Qt's bridge: the calls only
#                 it answers so get its answers (GetAll its error, and
#                 GetBoundedRanges no ranges at once), and the program goes on
E2E_CASE="$1"
E2E_A11Y=1
source "$(dirname "$0")/harness.sh"
PVESK="$2"

APP="$(basename "$PVESK")"

# Types the three fields from the start-up state (the principal field has the
# focus, its text selected) and presses "Berechnen" with the keyboard.
# From "Berechnen" back to the principal field, its text selected.
to_principal() { key Tab Tab; }

table() { a11y table "$APP" VESK; }
table_rows() { table | head -n 1 | cut -d '|' -f 1; }
table_has_rows() { [ "$(table_rows)" = "$1" ]; }

# Waits until the table holds ROWS rows, then checks the whole table against
# EXPECTED (see a11y.py table).
expect_table() {
  local rows="$1" expected="$2" what="$3" actual
  wait_until 10 table_has_rows "$rows" || fail "the table does not hold $rows rows $what; it reads:
$(table)"
  actual="$(table)" || fail "the table could not be read $what"
  [ "$actual" = "$expected" ] || fail "the table $what reads
$actual
expected
$expected"
  e2e_log "the table $what holds $rows rows"
}

# GetRangeExtents of the whole text of the field FIELD (a11y.py extents) in
# the window titled TITLE, client window WINDOW: in screen coordinates where
# the bridge puts the field's first character on the screen; in window
# coordinates the same less the origin of the window's client, the main
# window's too. The bridge's own character extents in window coordinates
# agree in the dialog; in the main window Qt 6.4.2's count from the screen
# (its main window has the client role), 6.8.2's from the window.
expect_range_extents() {
  local title="$1" field="$2" window="$3" what="$4" extents geometry rx ry rw rh wx wy ww wh cx cy cwx cwy ox oy
  extents="$(a11y extents "$APP" "$title" "$field")" || fail "the extents of $what could not be read"
  { read -r rx ry rw rh; read -r wx wy ww wh; read -r cx cy _ _; read -r cwx cwy _ _; } <<<"$extents"
  geometry="$(e2e_geometry "$window")" || fail "the geometry of $what's window could not be read"
  read -r ox oy _ <<<"$geometry"
  e2e_log "range of $what: screen $rx $ry ${rw}x$rh, window $wx $wy ${ww}x$wh; client origin $ox $oy"
  # Screen and window coordinates can be told apart only off the origin.
  [ "$ox" -ge 50 ] && [ "$oy" -ge 50 ] || fail "the client of $what's window stands at $ox $oy, near the screen's origin"
  [ "$rw" -gt 0 ] && [ "$rh" -gt 0 ] || fail "the range of $what has no size: $extents"
  [ "$rx $ry" = "$cx $cy" ] || fail "in screen coordinates the range of $what starts at $rx $ry, its first character at $cx $cy"
  [ "$rw $rh" = "$ww $wh" ] || fail "the range of $what is ${rw}x$rh on the screen, ${ww}x$wh in the window"
  [ "$((rx - wx)) $((ry - wy))" = "$ox $oy" ] \
    || fail "window coordinates of $what, $wx $wy, are not the screen's $rx $ry less the client origin $ox $oy"
  if [ "$title" != VESK ]; then
    [ "$wx $wy" = "$cwx $cwy" ] || fail "in window coordinates the range of $what starts at $wx $wy, its first character at $cwx $cwy"
  fi
  e2e_log "the range of $what is where the bridge puts its first character, in either coordinates"
}

e2e_start_session
e2e_start_pvesk "$PVESK"
wait_until 10 a11y tree "$APP" VESK >/dev/null || fail "the window is not on the accessibility bus"

case "$E2E_CASE" in
  fields)
    names="$(a11y fieldnames "$APP" VESK)" || fail "the fields could not be read"
    [ "$names" = "Grundkapital:|
Zinssatz:|in Prozent
Laufzeit|in Jahren" ] || fail "the fields' names and descriptions from top to bottom are
$names"
    e2e_log "fields named: $(tr '\n' ' ' <<<"$names")"
    ;;

  table)
    expect_table 0 "0|Jahr|Zinsen|Kapital|Balken" "before any press"
    press 1000 4 3
    expect_table 3 "3|Jahr|Zinsen|Kapital|Balken
1|40,00|1.040,00|20
2|41,60|1.081,60|21
3|43,26|1.124,86|22" "after 1000 / 4 / 3"
    tree="$(a11y tree "$APP" VESK)" || fail "the window's tree could not be read"
    expected_tree="filler 'VESK'
  label 'Kapitalanlage über mehrere Jahre'
  label 'Grundkapital:'
  label 'Zinssatz:'
  label 'Laufzeit'
  text 'Grundkapital:'
  text 'Zinssatz:'
  text 'Laufzeit'
  push button 'Berechnen'
  push button 'Close'
  table 'Tabelle'"
    [ "$(head -n 11 <<<"$tree")" = "$expected_tree" ] || fail "the window's tree begins
$tree"
    [ "$(grep -c "^    cell '" <<<"$tree")" = 12 ] || fail "the table does not hold its 12 cells as children; the tree:
$tree"
    grep -qx "  notification 'Die Tabelle zeigt 3 Jahre'" <<<"$tree" \
      || fail "the window has no notice of the three rows; its tree:
$tree"
    ;;

  table-error)
    press 1 100 60
    e2e_find_dialog
    wait_until 10 table_has_rows 58 || fail "the table does not hold the 58 rows drawn before the error"
    first_last="$(table | sed -n '2p;$p')"
    [ "$first_last" = "1|1,00|2,00|40
58|144.115.188.100.000.000,00|288.230.376.200.000.000,00|255" ] \
      || fail "the first and last rows before the error read
$first_last"
    key Return
    wait_until 5 e2e_is_active "$WIN" || fail "the main window is not active again after OK"
    [ "$(table_rows)" = 58 ] || fail "after OK the table holds $(table_rows) rows, not 58"
    e2e_log "the 58 rows drawn before the error are in the table, also after OK"
    to_principal
    press 1000 12a 3
    e2e_find_dialog
    wait_until 10 table_has_rows 0 || fail "a press that fails at once leaves $(table_rows) rows in the table"
    key Return
    e2e_log "a press that fails at once leaves the table empty"
    ;;

  text-at-end)
    typetext 1000
    # Boundaries: 1 word start, 2 word end, 3 sentence start, 4 sentence end.
    for boundary in 1 2 3 4; do
      answer="$(a11y textat "$APP" VESK 1 4 "$boundary")" \
        || fail "GetTextAtOffset(4, boundary $boundary) on \"1000\" did not answer within 3 s"
      [ "$answer" = "1000|0|4" ] || fail "GetTextAtOffset(4, boundary $boundary) on \"1000\" answered \"$answer\""
    done
    e2e_log "GetTextAtOffset at the end of \"1000\" answers \"1000\" from 0 to 4 for words and sentences"
    # The program still takes keys and answers.
    key BackSpace
    typetext 5
    [ "$(a11y fields "$APP" VESK | head -n 1)" = 1005 ] || fail "the program does not go on after the text queries"
    ;;

  range-extents)
    typetext 1000
    expect_range_extents VESK 1 "$WIN" "the main window's first field"
    # The save dialog's file name field, in a window of the dialog role.
    key ctrl+a
    press 1000 4 3
    wait_until 10 table_has_rows 3 || fail "the table does not hold the three rows of 1000 / 4 / 3"
    key shift+F10
    sleep 0.5
    key Down Down Return
    dialog="$(e2e_find_window "^Tabelle als PDF speichern\$" 15)"
    [ -n "$dialog" ] || fail "no save dialog appeared"
    wait_until 10 a11y extents "$APP" "Tabelle als PDF speichern" Kapitalanlage.pdf >/dev/null \
      || fail "the save dialog's file name field is not on the accessibility bus"
    expect_range_extents "Tabelle als PDF speichern" Kapitalanlage.pdf "$dialog" "the save dialog's file name"
    key Escape
    ;;

  bus-filter)
    # The program finds Qt's connection to the bus by its name and says
    # nothing when it does not: this is where that shows.
    answers="$(a11y filtered "$APP" VESK)" || fail "the filter's calls could not be made"
    [ "$answers" = "org.freedesktop.DBus.Error.NotSupported
([],)" ] || fail "the filter is not in front of Qt's bridge: GetAll on the application and GetBoundedRanges on a field answered
$answers
where the filter answers
org.freedesktop.DBus.Error.NotSupported
([],)"
    e2e_log "the filter answers GetAll with its error and GetBoundedRanges with no ranges"
    typetext 5
    [ "$(a11y fields "$APP" VESK | head -n 1)" = 5 ] || fail "the program does not go on after the filter's calls"
    ;;

  *)
    fail "unknown case $E2E_CASE"
    ;;
esac
