#!/usr/bin/env bash
# A large paste into the principal field of the real pvesk, in one Xvfb +
# openbox session: the time from Ctrl+V until the program is idle again, and
# the program's peak resident memory (VmHWM).
#
#   bench/paste.sh [BUILD_DIR] [MEGABYTES]      (default build/release, 10)
#
# The text is "1" and then zeros. With A11Y=1 the program runs with its
# accessibility bridge on, on a session bus of its own, as under a screen
# reader. "Idle" is the first of two half-second polls in which the process
# used no processor time; the time is measured up to the last poll in which
# it still did; the processor time is the program's from Ctrl+V on.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:-$here/../build/release}"
megabytes="${2:-10}"
pvesk="$(cd "$build/bin" && pwd)/pvesk"
for tool in Xvfb openbox xdotool xclip; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
[ -x "$pvesk" ] || { echo "missing: $pvesk (build it first)" >&2; exit 1; }

work="$(mktemp -d)"
export XDG_RUNTIME_DIR="$work"
export QT_QPA_PLATFORM=xcb
source "$here/../tools/xsession.sh"
pid=""
clip=""
bus_pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "$clip" ] && kill "$clip" 2>/dev/null || true
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
  xsession_stop
  rm -rf "$work"
}
trap cleanup EXIT
xsession_start "$work" || exit 1

text="$work/paste.txt"
python3 -c "import sys; sys.stdout.write('1' + '0' * ($megabytes * 1000 * 1000 - 1))" >"$text"
xclip -selection clipboard -i -quiet "$text" >/dev/null 2>&1 &
clip=$!

bus_pid=""
if [ "${A11Y:-0}" = 1 ]; then
  mapfile -t bus < <(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1)
  export DBUS_SESSION_BUS_ADDRESS="${bus[0]}"
  bus_pid="${bus[1]}"
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
fi
"$pvesk" >"$work/pvesk.log" 2>&1 &
pid=$!
win="$(timeout 20 xdotool search --sync --onlyvisible --name '^VESK$' | head -n 1)"
xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
sleep 3

cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
xdotool key --window "$win" ctrl+a
t0="$(date +%s%N)"
xdotool key --window "$win" ctrl+v
last="$(cpu)"
start_cpu="$last"
busy_until="$(date +%s%N)"
idle=0
while [ "$idle" -lt 2 ]; do
  sleep 0.5
  now="$(cpu)"
  if [ "$now" != "$last" ]; then
    busy_until="$(date +%s%N)"
    idle=0
  else
    idle=$((idle + 1))
  fi
  last="$now"
done
echo "paste of $megabytes MB: $(( (busy_until - t0) / 1000000 )) ms until idle," \
  "processor time $(( ($(cpu) - start_cpu) * 1000 / $(getconf CLK_TCK) )) ms," \
  "peak memory $(awk '/VmHWM/ {print $2 / 1024}' "/proc/$pid/status") MiB"
