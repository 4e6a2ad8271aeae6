#!/usr/bin/env bash
# The program driven through what a user also does: other regional settings,
# long terms, a resized window, another desktop's theme, a huge paste.
#
#   extra.sh CASE PVESK
#
#   en-us        en_US.UTF-8: 1000.5 is a principal, 1.000,5 is refused
#   fr-grouping  fr_FR.UTF-8: the capital 1 040,00 groups with a narrow
#                no-break space, drawn as a gap, not as a box or a "?"
#   de-ch        de_CH.UTF-8: "." as decimal point, grouping with U+2019, drawn
#                as a high mark
#   negative     negative rates: minus signs, and a negative zero interest
#                written without one
#   long-term    term 20 in the window as it opens: rows 1 to 13 show, the
#                13th cut at the bottom edge
#   grow         the window enlarged: a press shows more rows and longer bars,
#                and "Berechnen" is still where it was
#   shrink-grow  the window shrunk below its table and enlarged again: the
#                table is painted again in full
#   maximise     maximised and restored: the table is kept, and the window
#                comes back to its size
#   gnome        XDG_CURRENT_DESKTOP=GNOME: Enter in a field still does
#                nothing, Enter on a button still clicks it
#   paste-1mb    a text of 1 MB pasted into the rate field: a dialog, the
#                field keeps the text, the program goes on
E2E_CASE="$1"
E2E_A11Y=1  # dialog texts are read from the accessibility bus
source "$(dirname "$0")/harness.sh"
PVESK="$2"

resize_client() {
  timeout 5 xdotool windowsize --sync "$WIN" "$1" "$2" >/dev/null 2>&1
  wait_until 5 client_size_is "$1" "$2" || fail "the client area did not become $1x$2"
}
client_size_is() {
  [ "$(pixels size "$(shot)")" = "$1 $2" ]
}

e2e_start_session

case "$E2E_CASE" in
  en-us)
    e2e_start_pvesk "$PVESK" en_US.UTF-8
    press 1000.5 4 3
    expect_marks "$(bars 1000.5 4 3)" "for 1000.5, 4, 3"
    # 1,040.52 and 40.02
    expect_number_look 1 150 "d,ddd.dd" "capital"
    expect_number_look 1 100 "dd.dd" "interest"
    key Tab Tab
    typetext 1.000,5
    key Tab Tab Tab Return
    expect_dialog '"1.000,5" is an invalid float.'
    key Return
    wait_until 5 e2e_is_active "$WIN" || fail "the window is not active again after OK"
    e2e_expect_running "OK in the dialog"
    ;;
  fr-grouping)
    e2e_start_pvesk "$PVESK" fr_FR.UTF-8
    press 1000 4 3
    expect_marks "20 21 22" "for 1000, 4, 3"
    # Row 1's capital "1 040,00": the separator is blank space wider than
    # the gaps between digits, not a box, a "?" or a replacement character.
    expect_number_look 1 150 "d ddd,dd" "capital"
    expect_number_look 1 100 "dd,dd" "interest"
    ;;
  de-ch)
    e2e_start_pvesk "$PVESK" de_CH.UTF-8
    press 1000 4 3
    expect_marks "20 21 22" "for 1000, 4, 3"
    expect_number_look 1 150 "d'ddd.dd" "capital"
    expect_number_look 1 100 "dd.dd" "interest"
    ;;
  negative)
    e2e_start_pvesk "$PVESK"
    # Interests -5,00 -4,75 -4,51, capitals 95,00 90,25 85,74.
    press 100 -5 3
    expect_marks "19 18 17" "for 100, -5, 3"
    for row in 1 2 3; do
      expect_number_look "$row" 100 "-d,dd" "interest"
      expect_number_look "$row" 150 "dd,dd" "capital"
    done
    # Rate -100: the capital drops to 0,00 in year 1 and stays there; the
    # interests of years 2 and 3 are negative zeros, written 0,00.
    key Tab Tab Tab
    typetext -100
    key Tab Tab Return
    expect_number_look 1 100 "-ddd,dd" "interest"
    for row in 1 2 3; do
      [ "$row" = 1 ] || expect_number_look "$row" 100 "d,dd" "interest"
      expect_number_look "$row" 150 "d,dd" "capital"
    done
    [ "$(row_marks 4)" = "0 0 0 0" ] || fail "marks drawn for a capital of 0: $(row_marks 4)"
    ;;
  long-term)
    e2e_start_pvesk "$PVESK"
    press 1000 4 20
    expect_marks "$(visible_bars "$CLIENT_W" "$CLIENT_H" 1000 4 20)" "for term 20"
    shot_file="$(shot)"
    # Row 13 starts at y = 410 and is cut at 429; nothing shows below it.
    [ "$(pixels ink "$shot_file" 50 410 70 429)" -gt 0 ] || fail "row 13 shows no year"
    ;;
  grow)
    e2e_start_pvesk "$PVESK"
    resize_client 800 900
    typetext 1000; key Tab; typetext 4; key Tab; typetext 30
    # A click on "Berechnen" only works if the button stayed in its place.
    click_at "$BERECHNEN_X" "$BERECHNEN_Y"
    expect_marks "$(visible_bars 800 900 1000 4 30)" "for term 30 in an 800x900 window"
    ;;
  shrink-grow)
    e2e_start_pvesk "$PVESK"
    press 1000 4 3
    expect_marks "20 21 22" "for 1000, 4, 3"
    resize_client 300 180
    resize_client "$CLIENT_W" "$CLIENT_H"
    expect_marks "20 21 22" "after shrinking and enlarging again"
    ;;
  maximise)
    e2e_start_pvesk "$PVESK"
    press 1000 85 1
    expect_marks "36" "for 1000, 85, 1 in the window as it opens"
    timeout 5 wmctrl -F -r VESK -b add,maximized_vert,maximized_horz || fail "wmctrl could not maximise the window"
    wait_until 5 bash -c "xprop -id $WIN _NET_WM_STATE | grep -q MAXIMIZED_HORZ" || fail "the window did not maximise"
    # The kept table is painted again, now with the 37th mark showing.
    expect_marks "37" "maximised"
    timeout 5 wmctrl -F -r VESK -b remove,maximized_vert,maximized_horz || fail "wmctrl could not restore the window"
    wait_until 5 client_size_is "$CLIENT_W" "$CLIENT_H" || fail "the window did not come back to ${CLIENT_W}x$CLIENT_H"
    expect_marks "36" "restored"
    ;;
  gnome)
    e2e_start_pvesk "$PVESK" de_DE.UTF-8 XDG_CURRENT_DESKTOP=GNOME
    typetext 1000; key Tab; typetext 4; key Tab; typetext 3
    key Return
    e2e_expect_running "Enter in e_lz"
    expect_marks "" "after Enter in a field"
    key Tab Return
    # GNOME's font draws a mark 11 pixels wide, so the marks stand 11 pixels
    # apart; the rows are checked where they are found, marks counted.
    expect_apart 1000 4 3 "after Enter on Berechnen"
    key Tab Return
    e2e_expect_exit 0
    ;;
  paste-1mb)
    e2e_start_pvesk "$PVESK"
    big="$E2E_TMP/big.txt"
    python3 -c 'import sys; sys.stdout.write("1" * (1 << 20) + "x")' >"$big"
    clipboard_serve_file "$big"
    key Tab
    key ctrl+a ctrl+v
    text="$(field_text)" || exit 1
    [ "${#text}" -eq $(((1 << 20) + 1)) ] || fail "after the paste the rate field holds ${#text} characters, expected $(((1 << 20) + 1))"
    key Tab Tab Return
    e2e_find_dialog
    # However the dialog shortens so long a text, its first line starts with
    # the text's beginning and ends with its end and the message's words.
    text="$(dialog_text)" || exit 1
    first="${text%%$'\n'*}"
    [[ "$first" == '"1111111111'*'1x" is an invalid float.' ]] ||
      fail "the dialog's first line for the 1 MB text is: ${first:0:200}"
    e2e_log "dialog for the 1 MB rate text: ${#first} characters in its first line"
    key Return
    wait_until 10 e2e_is_active "$WIN" || fail "the window is not active again after OK"
    e2e_expect_running "OK after the 1 MB text"
    key Tab Tab Tab
    text="$(field_text)" || exit 1
    [ "${#text}" -eq $(((1 << 20) + 1)) ] || fail "the rate field holds ${#text} characters, expected $(((1 << 20) + 1))"
    ;;
  *)
    fail "unknown case $E2E_CASE"
    ;;
esac

e2e_log "passed"
