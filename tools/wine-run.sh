#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's test prefix: the
# cross-compiling emulator of the windows preset, and the way the Windows
# tests start programs.
#
# The prefix ($VESK_WINEPREFIX, tools/lib.sh) is made on first use: "Arial" is replaced by Liberation Sans, which has Arial's metrics,
# as on a Windows machine. Wine's own messages are off unless WINEDEBUG is set.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

export WINEPREFIX="$VESK_WINEPREFIX"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer dialogs in a fresh prefix.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

# The MinGW runtime DLLs, for programs built here that do not carry them.
runtime=""
for dir in "${VESK_MINGW_RUNTIME_DIRS[@]}"; do
  runtime+="${runtime:+;}Z:${dir//\//\\}"
done
export WINEPATH="${WINEPATH:+$WINEPATH;}$runtime"

if [ ! -f "$WINEPREFIX/.vesk-ready" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.vesk-ready" ]; then
      wineboot -u >/dev/null 2>&1
      wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /t REG_SZ /d 'Liberation Sans' /f >/dev/null 2>&1
      wineserver -w
      touch "$WINEPREFIX/.vesk-ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi

# One Wine server for the prefix that outlives each program by a minute
# ($VESK_WINESERVER_PERSIST seconds), so
# that programs started one after another do not each wait for a new one.
# When it is new, its background services are started here, away from the
# program's output: they would keep a caller's pipes open long after the
# program ended.
if wineserver -p"${VESK_WINESERVER_PERSIST:-60}" >/dev/null 2>&1 </dev/null; then
  wine cmd /c exit >/dev/null 2>&1 </dev/null || true
fi

exec wine "$@"
