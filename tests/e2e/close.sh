#!/usr/bin/env bash
# Every way of ending the program ends it at once, without a question, with
# exit status 0. One way per run, named by CASE:
#
#   close.sh CASE PVESK
#
#   button       the Close button clicked with the mouse
#   close-box    the window manager's close request, as the close box sends it
#   alt-f4       Alt+F4, which openbox turns into that close request
#   window-menu  Close in the window menu, opened with Alt+Space
#   alt-c        Alt+C typed in the principal field
#   alt-c-upper  Alt+Shift+C: the access key does not care about case
#   c-berechnen  C typed while "Berechnen" has the focus
#   c-close      C typed while the Close button has the focus
#   enter-close  Enter on the Close button, reached by Tab
#   shift-tab    Shift+Tab from the principal field reaches Close; Enter on it
#   space-close  Space on the Close button
#   arrow        Right on "Berechnen" moves the focus to Close; Enter on it
E2E_CASE="$1"
source "$(dirname "$0")/harness.sh"
PVESK="$2"

e2e_start_session
e2e_start_pvesk "$PVESK" de_DE.UTF-8

# A press first, so that the program closes with a table on the window.
press 1000 4 3
expect_marks "20 21 22" "before closing"
# Back to the principal field: Tab from "Berechnen" passes Close.
key Tab Tab

case "$E2E_CASE" in
  button)      click_at "$CLOSE_BUTTON_X" "$CLOSE_BUTTON_Y" ;;
  close-box)   e2e_close_request VESK || fail "could not ask the window to close" ;;
  alt-f4)      key alt+F4 ;;
  window-menu) # Close is the menu's last item.
               before="$(e2e_toplevels)"
               key alt+space
               wait_until 5 e2e_new_toplevel "$before" || fail "Alt+Space opened no window menu"
               key Up Return ;;
  alt-c)       key alt+c ;;
  alt-c-upper) key alt+shift+c ;;
  c-berechnen) key Tab Tab Tab c ;;
  c-close)     key shift+Tab c ;;
  enter-close) key Tab Tab Tab Tab Return ;;
  shift-tab)   key shift+Tab Return ;;
  space-close) key shift+Tab space ;;
  arrow)       key Tab Tab Tab Right Return ;;
  *)           fail "unknown case $E2E_CASE" ;;
esac

e2e_expect_exit 0 5
e2e_log "passed"
