#!/usr/bin/env bash
# An idle pvesk window uses no processor time: after the window is shown and
# has settled for 12 s (the caret stops blinking 10 s after the last input),
# its user + system time must not grow over 10 s.
#
#   bench/idle.sh [BUILD_DIR]      (default build/release)
#   PROGRAM=path/to/other bench/idle.sh   measures another program
#   NO_CARET=1 bench/idle.sh               with the focus on a button
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:-$here/../build/release}"
program="${PROGRAM:-$(cd "$build/bin" && pwd)/pvesk}"
settle="${SETTLE:-12}"
span="${SPAN:-10}"

export XDG_RUNTIME_DIR="$(mktemp -d)"
export QT_QPA_PLATFORM=xcb
source "$here/../tools/xsession.sh"
pid=""
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null; xsession_stop; rm -rf "$XDG_RUNTIME_DIR"' EXIT
xsession_start "$XDG_RUNTIME_DIR" || exit 1

"$program" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1000); do
  xdotool search --all --onlyvisible --pid "$pid" --name '^VESK$' >/dev/null 2>&1 && break
  sleep 0.01
done
xdotool search --all --onlyvisible --pid "$pid" --name '^VESK$' >/dev/null 2>&1 \
  || { echo "$(basename "$program") showed no window" >&2; exit 1; }

# With NO_CARET=1 the focus goes to the "Berechnen" button first, so that no
# blinking caret wakes the program.
if [ -n "${NO_CARET:-}" ]; then
  win="$(xdotool search --all --onlyvisible --pid "$pid" --name '^VESK$' | head -n 1)"
  xdotool windowactivate --sync "$win" key --window "$win" Tab Tab Tab
fi

# Fields 14 and 15 of /proc/PID/stat, after the name in parentheses.
ticks() { sed 's/^.*) //' "/proc/$pid/stat" | awk '{print $12 + $13}'; }
# Wake-ups: context switches of the GUI thread (the process's first thread)
# and of all its threads together. A CPU tick is 10 ms; a timer that wakes
# briefly shows here first.
switches() {
  awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ {n += $2} END {print n}' "$@" 2>/dev/null
}
# Time on the CPU in nanoseconds, all threads (first field of schedstat).
runtime() { cat /proc/"$pid"/task/*/schedstat 2>/dev/null | awk '{n += $1} END {print n}'; }
sleep "$settle"
ns_before="$(runtime)"
before="$(ticks)"
gui_before="$(switches "/proc/$pid/task/$pid/status")"
all_before="$(switches /proc/"$pid"/task/*/status)"
sleep "$span"
after="$(ticks)"
ns_after="$(runtime)"
gui_after="$(switches "/proc/$pid/task/$pid/status")"
all_after="$(switches /proc/"$pid"/task/*/status)"
echo "$(basename "$program") idle for ${span} s: $((after - before)) CPU ticks (utime+stime, $(getconf CLK_TCK) per second)"
echo "CPU time over ${span} s, all threads: $(( (ns_after - ns_before) / 1000 )) µs"
echo "context switches over ${span} s: GUI thread $((gui_after - gui_before)), all $(awk '/^Threads:/ {print $2}' "/proc/$pid/status") threads $((all_after - all_before))"
[ "$after" -eq "$before" ]
