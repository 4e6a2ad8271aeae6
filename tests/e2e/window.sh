#!/usr/bin/env bash
# The main window as a user meets it under German regional settings: where it
# opens, its caption, class, frame and icon (on Wayland: its title, app id
# and client size, and where the compositor put it), the fields at start, a press
# typed on the keyboard with the bars and numbers it draws, the bars after
# minimising and restoring (X11), the keys that must leave the program and its
# fields alone, and mouse clicks into a field and on "Berechnen".
#
#   window.sh PVESK
E2E_A11Y=1  # the fields' texts at start are read from the accessibility bus
source "$(dirname "$0")/harness.sh"
PVESK="$1"

e2e_start_session
e2e_start_pvesk "$PVESK" de_DE.UTF-8

# --- where the window opens, its size, caption and class ---
if e2e_wayland; then
  # A Wayland client cannot ask for a place: the compositor puts the window
  # where it likes (sway: floating, in the middle of the output). Its title,
  # app id and client size are the program's own.
  has_client_size() { [ "$(client_rect "$WIN" | cut -d' ' -f3-)" = "$CLIENT_W $CLIENT_H" ]; }
  wait_until 3 has_client_size || fail "the client area is \"$(client_rect "$WIN")\", expected ${CLIENT_W}x$CLIENT_H"
  described="$(e2e_describe "$WIN")"
  [ "$described" = "VESK|pvesk|True|False" ] ||
    fail "title, app id, floating, fullscreen are \"$described\", expected \"VESK|pvesk|True|False\""
  e2e_log "title VESK, app id pvesk, client ${CLIENT_W}x$CLIENT_H, placed by the compositor at $(client_rect "$WIN" | cut -d' ' -f1-2)"
else
  # The outer frame's top-left corner is the designed position.
  at_designed_place() { [ "$(frame_origin "$WIN")" = "354 187 567 429" ]; }
  wait_until 3 at_designed_place ||
    fail "outer corner and client size are \"$(frame_origin "$WIN")\", expected \"354 187 567 429\" (geometry: $(e2e_geometry "$WIN"))"
  e2e_log "frame at 354,187, client 567x429"

  wm_name="$(timeout 5 xprop -id "$WIN" WM_NAME)"
  [ "$wm_name" = 'WM_NAME(STRING) = "VESK"' ] || [ "$wm_name" = 'WM_NAME(UTF8_STRING) = "VESK"' ] ||
    fail "WM_NAME is: $wm_name"
  net_wm_name="$(timeout 5 xprop -id "$WIN" _NET_WM_NAME)"
  [ "$net_wm_name" = '_NET_WM_NAME(UTF8_STRING) = "VESK"' ] || fail "_NET_WM_NAME is: $net_wm_name"
  wm_class="$(timeout 5 xprop -id "$WIN" WM_CLASS)"
  grep -q '"pvesk"' <<<"$wm_class" || fail "WM_CLASS lacks \"pvesk\": $wm_class"
  state="$(timeout 5 xprop -id "$WIN" _NET_WM_STATE)"
  grep -Eq 'HIDDEN|MAXIMIZED' <<<"$state" && fail "the window does not start in its normal state: $state"
  # A normal, resizable frame with the usual title-bar buttons.
  actions="$(timeout 5 xprop -id "$WIN" _NET_WM_ALLOWED_ACTIONS)"
  for action in RESIZE MINIMIZE MAXIMIZE_HORZ MAXIMIZE_VERT CLOSE MOVE; do
    grep -q "_NET_WM_ACTION_$action" <<<"$actions" || fail "the window manager offers no $action: $actions"
  done
  # The title bar and the task bar show the application's icon.
  # (grep -q would leave xprop writing into a closed pipe, which pipefail counts)
  has_icon() { grep -aq 'Icon (' <<<"$(timeout 5 xprop -id "$WIN" _NET_WM_ICON)"; }
  wait_until 3 has_icon || fail "the window carries no icon (_NET_WM_ICON)"
  e2e_log "caption VESK, $wm_class"
fi

# The three fields read "0" at start. They are read from the accessibility
# bus, which leaves the focus and the selection alone.
start_fields() { [ "$(a11y fields pvesk VESK | tr '\n' ' ')" = "0 0 0 " ]; }
wait_until 5 start_fields || fail "the fields do not read 0, 0, 0 at start: $(a11y fields pvesk VESK | tr '\n' ' ')"

# --- a press typed as a user types it ---
# The focus starts in the principal field with its "0" selected, and Tab
# selects the next field's "0", so typing replaces each of them. The last Tab
# reaches "Berechnen", and Enter on it computes.
press 1000 4 3
expect_marks "20 21 22" "after 1000, 4, 3"
if [ -n "${VESK_SCREENSHOT:-}" ]; then
  save_png "$VESK_SCREENSHOT"
  e2e_log "screenshot saved to $VESK_SCREENSHOT"
fi

# The year, interest and capital texts stand left of the bars in each row, at
# the designed columns: on the reference desktop every text of this press
# fits, so nothing moves (written out to check the layout independently).
shot_file="$(shot)"
for row in 1 2 3; do
  y=$((20 * row + 150))
  for column in 50 100 150; do
    ink="$(pixels ink "$shot_file" "$column" "$y" $((column + 8)) $((y + 20)))"
    [ "$ink" -gt 0 ] || fail "row $row shows no text at x = $column"
  done
done
[ "$(pixels ink "$shot_file" 40 230 567 250)" -eq 0 ] || fail "something is drawn in row 4"
# German separators: 40,00 and 1.040,00; 43,26 and 1.124,86.
expect_number_look 1 100 "dd,dd" "interest"
expect_number_look 1 150 "d.ddd,dd" "capital"
expect_number_look 3 100 "dd,dd" "interest"
expect_number_look 3 150 "d.ddd,dd" "capital"

# --- minimise and restore: the table is painted again ---
# (A Wayland compositor minimises only on the user's request.)
if e2e_x11; then
  e2e_minimise "$WIN" || fail "could not minimise the window"
  wait_until 5 e2e_is_minimised "$WIN" || fail "the window did not minimise"
  e2e_activate "$WIN"
  expect_marks "20 21 22" "after minimising and restoring"
fi

# --- the fields, read back with Ctrl+A, Ctrl+C ---
# The focus is on "Berechnen"; Tab goes on to Close, then round to the
# principal field and on through the other two.
key Tab Tab
expect_field e_gk 1000
key Tab
expect_field e_zs 4
key Tab
expect_field e_lz 3

# --- Enter and Escape in a field do nothing ---
# The term field now says 2: a calculation would draw two rows instead of three.
typetext 2
for field in e_lz e_zs e_gk; do
  key Return
  e2e_expect_running "Enter in $field"
  key Escape
  e2e_expect_running "Escape in $field"
  key shift+Tab
done
expect_marks "20 21 22" "after Enter and Escape in the fields"
# shift+Tab three times from e_lz went e_zs, e_gk, then round to Close.
key Tab
expect_field e_gk 1000
key Tab
expect_field e_zs 4
key Tab
expect_field e_lz 2

# Escape on the two buttons does nothing either.
key Tab Escape Tab Escape
e2e_expect_running "Escape on the buttons"

# --- C typed in a field is a letter ---
key Tab
key End
typetext c
e2e_expect_running "c typed in e_gk"
expect_field e_gk 1000c
key End BackSpace
expect_field e_gk 1000

# Enter on "Berechnen" computes with the term now at 2.
key Tab Tab Tab Return
expect_marks "20 21" "after a second press with term 2"
e2e_expect_running "the second press"

# --- the mouse in a field (X11: the headless Wayland session has no pointer) ---
if e2e_x11; then
  # A click into a field that does not have the focus selects its whole text on
  # release, so typing replaces it; a second click places the caret, here at
  # the end of the text.
  click_at $((ZS_X + 40)) "$ZS_Y"
  typetext 5
  sleep 0.6  # longer than the double-click interval: two single clicks
  click_at $((ZS_X + 40)) "$ZS_Y"
  typetext 0
  expect_field e_zs 50
  # A click on "Berechnen" computes with the new rate.
  click_at "$BERECHNEN_X" "$BERECHNEN_Y"
  expect_marks "$(visible_bars "$CLIENT_W" "$CLIENT_H" 1000 50 2)" "after a click on Berechnen with rate 50"
fi

e2e_log "passed"
