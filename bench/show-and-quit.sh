#!/usr/bin/env bash
# Starts PROGRAM, waits until its window "VESK" is mapped and viewable, then
# ends it. With CPU_OUT=FILE it appends the processor time (user and system,
# all threads, in microseconds, from the kernel's schedstat) that the process
# had used when its window was found viewable. With RSS_OUT=FILE it first
# waits SETTLE seconds (default 1) and appends "VmRSS VmHWM" (kB) of the
# process to FILE.
#
# xdotool's own --sync polls only every 0.5 s, so this polls itself.
set -u
program="$1"
"$program" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 20000); do
  if xdotool search --all --onlyvisible --pid "$pid" --name '^VESK$' >/dev/null 2>&1; then
    if [ -n "${CPU_OUT:-}" ]; then
      cat /proc/"$pid"/task/*/schedstat | awk '{ns += $1} END {printf "%d\n", ns / 1000}' >>"$CPU_OUT"
    fi
    if [ -n "${RSS_OUT:-}" ]; then
      sleep "${SETTLE:-1}"
      awk '/^VmRSS:/ {rss=$2} /^VmHWM:/ {hwm=$2} END {print rss, hwm}' "/proc/$pid/status" >>"$RSS_OUT"
    fi
    kill "$pid"
    wait "$pid" 2>/dev/null
    exit 0
  fi
  kill -0 "$pid" 2>/dev/null || { echo "$program ended before showing its window" >&2; exit 1; }
  sleep 0.001
done
kill "$pid"
echo "$program showed no window" >&2
exit 1
