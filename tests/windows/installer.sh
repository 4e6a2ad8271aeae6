#!/usr/bin/env bash
# The Windows installer under Wine, in a fresh prefix of its own: a silent
# install (/S) into Program Files with its Start-menu entry and its entry in
# "Apps & features"; the installed pvesk.exe starts, shows its window and
# ends with 0 when closed; a silent uninstall leaves nothing of it behind.
#
#   installer.sh SETUP_EXE
E2E_CASE=installer
SETUP="$1"
export VESK_WINEPREFIX
VESK_WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/vesk-wine-installer-XXXXXX")/prefix"
# The server ends with the last program, so that waiting for it waits for
# the installer (which starts helpers of its own) and no longer.
export VESK_WINESERVER_PERSIST=0
E2E_BACKEND=x11
source "$(dirname "$0")/../e2e/harness.sh"
WINE_RUN="$(cd "$(dirname "$0")/../.." && pwd)/tools/wine-run.sh"

command -v wine >/dev/null 2>&1 || skip "wine is not installed (tools/setup.sh installs it)"
[ -f "$SETUP" ] || fail "no installer at $SETUP"

e2e_start_session
trap 'WINEPREFIX="$VESK_WINEPREFIX" timeout 10 wineserver -k 2>/dev/null; e2e_cleanup; rm -rf "$(dirname "$VESK_WINEPREFIX")"' EXIT

drive_c="$VESK_WINEPREFIX/drive_c"
key_path='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\VESK'
wine_quiet() { "$WINE_RUN" "$@" </dev/null >>"$E2E_TMP/wine.log" 2>&1; }
wait_wine() { WINEPREFIX="$VESK_WINEPREFIX" timeout 120 wineserver -w; }

# --- silent install ---
wine_quiet "$SETUP" /S || fail "the silent install failed with status $?"
wait_wine
installed="$drive_c/Program Files/VESK"
for file in pvesk.exe vesk-table.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll Qt6PrintSupport.dll \
            platforms/qwindows.dll styles/qwindowsvistastyle.dll translations/qtbase_de.qm uninstall.exe; do
  [ -f "$installed/$file" ] || fail "the install lacks $file in $installed"
done
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/VESK.lnk"
[ -f "$shortcut" ] || fail "no Start-menu entry at $shortcut"
uninstall_entry="$("$WINE_RUN" reg query "$key_path" /v UninstallString 2>/dev/null | tr -d '\r')"
grep -q 'uninstall.exe' <<<"$uninstall_entry" || fail "no uninstaller registered under $key_path"
e2e_log "installed into Program Files, Start-menu entry and uninstaller registered"

# --- the installed program starts and closes with 0 ---
# Started by its Windows path, as the Start-menu entry starts it.
E2E_RUNNER=("$WINE_RUN")
E2E_START_SECONDS=60 e2e_start_pvesk 'C:\Program Files\VESK\pvesk.exe' de_DE.UTF-8
PVESK_BIN="$installed/pvesk.exe"
e2e_close_request VESK || fail "could not ask the window to close"
e2e_expect_exit 0 20

# --- silent uninstall ---
wine_quiet 'C:\Program Files\VESK\uninstall.exe' /S || fail "the silent uninstall failed with status $?"
wait_wine
[ ! -e "$installed" ] || fail "the uninstall left $(find "$installed" | head -n 5 | tr '\n' ' ')"
[ ! -e "$shortcut" ] || fail "the uninstall left the Start-menu entry"
if "$WINE_RUN" reg query "$key_path" >/dev/null 2>&1; then
  fail "the uninstall left $key_path"
fi
e2e_log "uninstalled: no files, no Start-menu entry, no registry entry left"
e2e_log "passed"
