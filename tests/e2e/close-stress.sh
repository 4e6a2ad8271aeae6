#!/usr/bin/env bash
# Twenty closes in a row under a CPU load: every one must end the process,
# with exit status 0, within 5 s of its window going. That is a watchdog for
# a process that lingers after its window, not a timing: a sound end takes
# far less, and the 5 s absorb the load. The time from the window leaving
# the compositor's tree to the end of the process is logged for each close.
#
#   close-stress.sh PVESK
#
# The ways of closing take turns: the compositor's close request (the close
# box), Enter on Close, Space on Close, Alt+C. On the headless Wayland
# session there is no pointer, so no click. Every core but one runs a busy
# loop, bounded in time, ended with the script. A close that lingers is
# shown with its threads' backtraces, ended, and counted; the run goes on,
# and fails at the end with the count.
#
# The hang it stands guard against (doc/design.md, "Qt's faults") shows
# more on some machines, even on some cores of one machine, than on others:
# on one 8-core virtual machine the program without its Wayland end hung in
# 5 of 20 closes (Qt 6.4.2) and 9 of 20 (Qt 6.8.2) on two of its cores, and
# in none of 20 on four others.
source "$(dirname "$0")/harness.sh"
PVESK="$1"
# Under the load a start takes longer.
E2E_START_SECONDS=60

readonly CLOSES=20 WATCHDOG=5 LOAD_SECONDS=1800
readonly WAYS=(close-box enter-close space-close alt-c)

e2e_x11 && fail "the close stress test runs on Wayland"
e2e_start_session

# The load. On one core there is none: a busy loop there would starve the
# program and the session alike.
cores="$(nproc)"
loops=$((cores - 1))
for ((i = 0; i < loops; i++)); do
  timeout "$LOAD_SECONDS" bash -c 'while :; do :; done' &
  E2E_PIDS+=("$!")
done
e2e_log "load: $loops busy loops on $cores cores, for at most $LOAD_SECONDS s"

# When each window leaves the compositor's tree: one line per window event
# "close": the time in microseconds, the window's id and its title.
: >"$E2E_TMP/closed"
timeout "$LOAD_SECONDS" swaymsg -t subscribe -m '["window"]' 2>/dev/null |
  python3 -u -c '
import json, sys, time
decoder = json.JSONDecoder()
buffer = ""
for line in sys.stdin:
    buffer += line
    while buffer.strip():
        try:
            event, end = decoder.raw_decode(buffer.lstrip())
        except ValueError:
            break
        buffer = buffer.lstrip()[end:]
        if event.get("change") == "close":
            window = event.get("container", {})
            print(time.time_ns() // 1000, window.get("id"), window.get("name"), flush=True)
' >>"$E2E_TMP/closed" &
E2E_PIDS+=("$!")

# The time window ID went, in microseconds, or nothing.
gone_at() { awk -v id="$1" '$2 == id { print $1; exit }' "$E2E_TMP/closed"; }
# The time in microseconds.
now() { printf '%s\n' "${EPOCHREALTIME/[.,]/}"; }
seconds() { printf '%d.%03d' $(($1 / 1000000)) $(($1 % 1000000 / 1000)); }

hung=0 wrong=0 slowest=0
for ((n = 1; n <= CLOSES; n++)); do
  way="${WAYS[$(((n - 1) % ${#WAYS[@]}))]}"
  started="$(now)"
  e2e_start_pvesk "$PVESK" de_DE.UTF-8
  # A press first, as a pupil closes the window, with a table drawn; then
  # back to the principal field. Without it no close lingered in a trial.
  press 1000 4 3
  expect_marks "20 21 22" "before close $n"
  key Tab Tab
  asked="$(now)"
  case "$way" in
    close-box)   e2e_close_request VESK || fail "close $n: could not ask the window to close" ;;
    enter-close) key Tab Tab Tab Tab Return ;;
    space-close) key shift+Tab space ;;
    alt-c)       key alt+c ;;
  esac

  # The window goes (within 15 s: typing under load is slow), then the
  # process must end within the watchdog's time.
  gone="" ended=""
  while :; do
    t="$(now)"
    [ -n "$gone" ] || gone="$(gone_at "$WIN")"
    if ! e2e_running; then ended="$t"; break; fi
    if [ -n "$gone" ]; then
      [ $((t - gone)) -le $((WATCHDOG * 1000000)) ] || break
    elif [ $((t - asked)) -gt 15000000 ]; then
      fail "close $n ($way): the window did not go within 15 s"
    fi
    sleep 0.02
  done

  if [ -z "$ended" ]; then
    hung=$((hung + 1))
    e2e_log "close $n ($way): HUNG, the program still runs $WATCHDOG s after its window went"
    e2e_backtrace "$PVESK_PID"
    kill -9 "$PVESK_PID" 2>/dev/null
    wait "$PVESK_PID" 2>/dev/null
  else
    wait "$PVESK_PID"
    status=$?
    [ -n "$gone" ] || { sleep 0.3; gone="$(gone_at "$WIN")"; }
    # The process may end before the compositor reports the window gone.
    after=0
    [ -z "$gone" ] || [ "$ended" -le "$gone" ] || after=$((ended - gone))
    [ "$after" -le "$slowest" ] || slowest="$after"
    e2e_log "close $n ($way): ended $(seconds "$after") s after its window went, exit status $status" \
      "(window up, pressed and back in the first field after $(seconds $((asked - started))) s, gone $(seconds $((${gone:-$ended} - asked))) s after the close began)"
    [ "$status" -eq 0 ] || { wrong=$((wrong + 1)); e2e_log "close $n ($way): exit status $status, expected 0"; }
  fi
  WIN=""
done

e2e_log "$hung of $CLOSES closes hung, $wrong ended with another status than 0; the slowest end came $(seconds "$slowest") s after its window went"
[ "$hung" -eq 0 ] && [ "$wrong" -eq 0 ] || fail "$hung of $CLOSES closes hung, $wrong ended with another status than 0"
e2e_log "passed"
