#!/usr/bin/env bash
# The window on other desktops than the reference one: dark and high-contrast
# colour schemes, a small screen at a high scale, and copying the table.
#
#   desktop.sh CASE PVESK
#
#   dark           a dark KDE colour scheme (light button text): the rows are
#                  drawn in dark ink on their white boxes
#   high-contrast  a high-contrast KDE scheme (white button text on black):
#                  the same
#   reference      the default scheme: the rows keep the button-text colour
#   small-screen   1366 x 768 at QT_SCALE_FACTOR=1.5: the whole frame lies
#                  on the screen
#   copy           "Tabelle kopieren" from the Menu key, Shift+F10 and the
#                  right mouse button: the rows as text and as HTML on the
#                  clipboard; disabled before a press
E2E_CASE="$1"
source "$(dirname "$0")/harness.sh"
PVESK="$2"

# A KDE colour scheme with the given button and window colours (r,g,b).
kde_scheme() {
  local button_fg="$1" button_bg="$2" window_fg="$3" window_bg="$4"
  cat >"$XDG_CONFIG_HOME/kdeglobals" <<EOF
[Colors:Button]
BackgroundNormal=$button_bg
ForegroundNormal=$button_fg
[Colors:Window]
BackgroundNormal=$window_bg
ForegroundNormal=$window_fg
[Colors:View]
BackgroundNormal=$window_bg
ForegroundNormal=$window_fg
EOF
}

# The contrast of the ink of row 1's capital against its white box, at least
# MINIMUM; prints the measurement. The capital of 1000 / 4 / 3 fits its
# column, so it stands where designed, at x 150 on row 1 (y 170).
expect_contrast() {
  local minimum="$1" what="$2" measured ratio
  measured="$(pixels contrast "$(shot)" 150 170 210 188)" || exit 1
  ratio="${measured%% *}"
  e2e_log "contrast of the row text $what: $measured"
  python3 -c "import sys; sys.exit(0 if float('$ratio') >= $minimum else 1)" ||
    fail "the row text $what has a contrast of $measured, below $minimum : 1"
}

# The main window's frame lies within WIDTH x HEIGHT.
frame_inside() {
  local left top right bottom
  read -r left top right bottom <<<"$(frame_rect "$WIN")" || return 1
  [ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ "$right" -le "$1" ] && [ "$bottom" -le "$2" ]
}

menu_window() { timeout 2 xdotool search --onlyvisible --class pvesk 2>/dev/null | grep -v "^$WIN\$" | head -n 1; }
# For wait_until, which runs its command anew each time; an argument such as
# "$(menu_window)" would be read only once, before the first try.
menu_open() { [ -n "$(menu_window)" ]; }
menu_closed() { [ -z "$(menu_window)" ]; }
row_box_drawn() { [ "$(pixels contrast "$(shot)" 150 170 210 188 | cut -d' ' -f3)" != box=none ]; }

# Opens the table menu with the keys given, chooses its item with Return and
# waits for the table on the clipboard.
copy_with() {
  clipboard_mark "@@vesk-e2e-marker@@"
  key "$@"
  wait_until 5 menu_open || fail "no menu opened for $*"
  key Return
  wait_until 5 clipboard_is_not "@@vesk-e2e-marker@@" || fail "\"Tabelle kopieren\" from $* copied nothing"
}

case "$E2E_CASE" in
  dark|high-contrast|reference)
    e2e_start_session
    if [ "$E2E_CASE" = dark ]; then
      # Breeze Dark's colours
      kde_scheme 252,252,252 49,54,59 252,252,252 35,38,41
    elif [ "$E2E_CASE" = high-contrast ]; then
      kde_scheme 255,255,255 0,0,0 255,255,255 0,0,0
    else
      kde_scheme 35,38,41 239,240,241 35,38,41 239,240,241
    fi
    e2e_start_pvesk "$PVESK" de_DE.UTF-8 XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5
    press 1000 4 3
    # The marks are counted as dark ink on a light window; on a dark window
    # only the reference scheme can be counted that way.
    if [ "$E2E_CASE" = reference ]; then
      expect_marks "20 21 22" "for 1000, 4, 3"
    else
      wait_until 10 row_box_drawn ||
        fail "no white box drawn for row 1's capital"
    fi
    expect_contrast 4.5 "under the $E2E_CASE scheme"
    if [ "$E2E_CASE" = reference ]; then
      # Dark text on white is kept as the desktop gives it.
      measured="$(pixels contrast "$(shot)" 150 170 210 188)"
      [[ "$measured" == *"ink=#232629"* ]] || fail "the reference scheme's ink was changed: $measured"
    fi
    ;;
  small-screen)
    E2E_SCREEN=1366x768x24 e2e_start_session
    e2e_start_pvesk "$PVESK" de_DE.UTF-8 QT_SCALE_FACTOR=1.5
    wait_until 5 frame_inside 1366 768 || fail "the frame $(frame_rect "$WIN") reaches beyond the 1366x768 screen"
    e2e_log "frame on the 1366x768 screen at scale 1.5: $(frame_rect "$WIN") (left top right bottom)"
    ;;
  copy)
    e2e_start_session
    e2e_start_pvesk "$PVESK" de_DE.UTF-8
    # Before a press the item is there but disabled: Return copies nothing.
    clipboard_mark "@@vesk-e2e-marker@@"
    key Tab Tab Tab Menu
    wait_until 5 menu_open || fail "no menu opened for the Menu key on Berechnen"
    key Return
    sleep "$SETTLE"  # nothing to wait for: the check is that nothing arrives
    clipboard_is "@@vesk-e2e-marker@@" || fail "the disabled item copied: $(clipboard)"
    key Escape
    wait_until 5 menu_closed || fail "the menu stayed open"
    key shift+Tab shift+Tab shift+Tab
    press 1000 4 3
    expect_marks "20 21 22" "for 1000, 4, 3"
    expected="$TABLE_1000_4_3_DE"
    for way in Menu shift+F10; do
      copy_with "$way"
      [ "$(clipboard)" = "$expected" ] || fail "the text copied with $way is: $(clipboard)"
      e2e_log "$way: the table copied as text"
    done
    html="$(clipboard text/html)"
    [[ "$html" == *"<th>Jahr</th><th>Zinsen</th><th>Kapital</th><th>Balken</th>"* ]] ||
      fail "the HTML on the clipboard has no header row: $html"
    [[ "$html" == *"<tr><td>3</td><td>43,26</td><td>1.124,86</td>"* ]] ||
      fail "the HTML on the clipboard lacks row 3: $html"
    # The right mouse button on the table.
    clipboard_mark "@@vesk-e2e-marker@@"
    # The pause as in click_at.
    click_at 300 250 3
    wait_until 5 menu_open || fail "no menu opened for the right mouse button"
    key Down Return
    wait_until 5 clipboard_is_not "@@vesk-e2e-marker@@" || fail "the right-click menu copied nothing"
    [ "$(clipboard)" = "$expected" ] || fail "the text copied from the right-click menu is: $(clipboard)"
    e2e_log "right mouse button: the table copied"
    ;;
  *)
    fail "unknown case $E2E_CASE"
    ;;
esac

e2e_log "passed"
