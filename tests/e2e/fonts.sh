#!/usr/bin/env bash
# Every number whole on other fonts: texts too wide for their columns, and
# lines and marks larger than the designed pitches, make room in the table.
#
#   fonts.sh CASE PVESK
#
#   default-100000  the default desktop font, 100000 / 5 / 5: interest texts
#                   such as 5.000,00 and capital texts such as 105.000,00
#                   are wider than their columns as designed
#   default-3       the default desktop font, 1000 / 4 / 3: everything fits,
#                   every position is the designed one
#   default-20      the same with 1000 / 4 / 20
#   kde-11          a KDE desktop with the font DejaVu Sans 11 pt, 1000 / 4 / 20
#   kde-12          the same at 12 pt
#   kde-16          the same at 16 pt: a line taller than 20 pixels and a
#                   mark wider than 10
#
# In each case every row whose boxes lie whole in the client area is checked
# from the screenshot alone (pixels.py table): its year, interest and capital
# each on a white box of its own, with window face between every two boxes,
# side by side and from row to row, each showing its whole text as the
# model in tests/reference writes it; the marks each told apart. Between the
# year, the interest, the capital and the first mark lies at least the width
# of one space of the font, read from the font file itself (pixels.py
# space), so that where a column moved the numbers still stand apart. This
# checks the layout independently of the program's own numbers.
#
# default-100000 and kde-16 are the README's examples: there the columns'
# starts, the first row's top, the rows' distance and the marks' distance
# found on the screen must be the ones the README and doc/design.md give
# (Debian's fonts-dejavu-core on a 96 dpi screen). Where they differ, the
# message gives what was found. default-3 and default-20 must show the
# designed positions, written out here on purpose. Those figures are the
# reference desktop's (X11); on sway the same font comes out about a twelfth
# wider (a "#" of 11 pixels, so the marks 11 apart), so there only the gap and
# the rest of the table check hold, and the positions found are logged.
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

# The font's size in pixels per em: points at the 96 dots per inch of the
# test displays.
case "$E2E_CASE" in
  default-100000|default-3|default-20)
    principal=100000 rate=5 term=5
    layout="50 100 157 230 y 170 pitch 20 marks 10"
    if [ "$E2E_CASE" != default-100000 ]; then
      principal=1000 rate=4 term="${E2E_CASE#default-}"
      layout="50 100 150 210 y 170 pitch 20 marks 10"
    fi
    desktop=()
    # Qt's default font away from a desktop: Sans Serif 9 pt.
    font_file="$(fc-match -f '%{file}' 'Sans Serif')" em=12
    ;;
  kde-11|kde-12|kde-16)
    principal=1000 rate=4 term=20
    desktop=(XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5)
    font_file="$(fc-match -f '%{file}' 'DejaVu Sans')"
    em="$(python3 -c "print(${E2E_CASE#kde-} * 96 / 72)")"
    layout=""
    [ "$E2E_CASE" = kde-16 ] && layout="50 100 167 268 y 170 pitch 26 marks 18"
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

space="$(pixels space "$font_file" "$em")" || fail "cannot read the space's width from $font_file"
e2e_log "a space of $font_file at $em pixels per em: $space pixels"
expect_apart "$principal" "$rate" "$term" "in case $E2E_CASE, a space ($space px) apart" "$space"
if [ -n "$layout" ] && [ "$E2E_BACKEND" = x11 ]; then
  [ "$E2E_COLUMNS" = "$layout" ] ||
    fail "columns, first row, rows' and marks' distance \"$E2E_COLUMNS\", expected \"$layout\""
  e2e_log "as expected: $layout"
fi
[ -n "${VESK_SCREENSHOT:-}" ] && save_png "$VESK_SCREENSHOT"

e2e_log "passed"
