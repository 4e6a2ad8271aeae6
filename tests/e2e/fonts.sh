#!/usr/bin/env bash
# Every number whole on other fonts: texts too wide for their columns, and
# lines and marks larger than the designed pitches, make room in the table.
#
#   fonts.sh CASE PVESK
#
#   default-100000  the default desktop font, 100000 / 5 / 5: interest texts
#                   such as 5.000,00 and capital texts such as 105.000,00
#                   are wider than their columns as designed
#   kde-11          a KDE desktop with the font DejaVu Sans 11 pt, 1000 / 4 / 20
#   kde-12          the same at 12 pt
#   kde-16          the same at 16 pt: a line taller than 20 pixels and a
#                   mark wider than 10
#
# In each case every row whose boxes lie whole in the client area is checked
# from the screenshot alone (pixels.py table): its year, interest and capital
# each on a white box of its own, with window face between every two boxes,
# side by side and from row to row, each showing its whole text as the
# model in tests/reference writes it; the marks each told apart. This checks
# the layout independently of the program's own numbers.
#
# VESK_SCREENSHOT=path.png saves the window after the press there.
#
# Only the harness's own steps are used (start, type, press, screenshot, the
# client's size), so the cases can run on another display server's harness
# as they are.
E2E_CASE="$1"
source "$(dirname "$0")/harness.sh"
PVESK="$2"

# Writes a KDE desktop's settings with its general font, as System Settings
# writes them.
kde_font() {
  cat >"$XDG_CONFIG_HOME/kdeglobals" <<EOF
[General]
font=$1
EOF
}

case "$E2E_CASE" in
  default-100000)
    principal=100000 rate=5 term=5
    desktop=()
    ;;
  kde-11|kde-12|kde-16)
    principal=1000 rate=4 term=20
    desktop=(XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5)
    ;;
  *)
    fail "unknown case $E2E_CASE"
    ;;
esac

e2e_start_session
case "$E2E_CASE" in
  kde-*) kde_font "DejaVu Sans,${E2E_CASE#kde-},-1,5,50,0,0,0,0,0" ;;
esac
e2e_start_pvesk "$PVESK" de_DE.UTF-8 "${desktop[@]}"
[ "$(pixels size "$(shot)")" = "$CLIENT_W $CLIENT_H" ] ||
  fail "the client area is $(pixels size "$(shot)"), not ${CLIENT_W}x$CLIENT_H"
press "$principal" "$rate" "$term"

expect_apart "$principal" "$rate" "$term" "in case $E2E_CASE"
[ -n "${VESK_SCREENSHOT:-}" ] && save_png "$VESK_SCREENSHOT"

e2e_log "passed"
