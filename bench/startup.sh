#!/usr/bin/env bash
# Start-up time and resident memory of pvesk against the bare Qt window with
# the same nine controls, in one Xvfb + openbox session.
#
#   bench/startup.sh [BUILD_DIR]      (default build/release)
#
# Time: TIME_RUNS (default 15) starts of each program, alternating, from exec
# to the window mapped and viewable; WARMUP (default 3) starts of each come
# first and are not counted. The order within a pair alternates too, so that
# neither program always follows the other.
# Memory: VmRSS and VmHWM SETTLE seconds (default 1) after the window is
# mapped, median of RUNS (default 10) starts of each, alternating as well.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:-$here/../build/release}"
bin="$(cd "$build/bin" && pwd)"
runs="${RUNS:-10}"
time_runs="${TIME_RUNS:-15}"
warmup="${WARMUP:-3}"
programs=(vesk-bare-window pvesk)
for tool in Xvfb openbox xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
for program in "${programs[@]}"; do
  [ -x "$bin/$program" ] || { echo "missing: $bin/$program (build it first)" >&2; exit 1; }
done

export XDG_RUNTIME_DIR="$(mktemp -d)"
export QT_QPA_PLATFORM=xcb
source "$here/../tools/xsession.sh"
trap 'xsession_stop; rm -rf "$XDG_RUNTIME_DIR"' EXIT
xsession_start "$XDG_RUNTIME_DIR" || exit 1

# The programs of round `i`, bare first in odd rounds, pvesk first in even.
round_order() {
  if (( $1 % 2 )); then echo "${programs[0]} ${programs[1]}"; else echo "${programs[1]} ${programs[0]}"; fi
}

# One start, exec to viewable, in microseconds; the processor time it used
# goes to the file $2.
timed_start() {
  local t0 t1
  t0="$(date +%s%N)"
  CPU_OUT="$2" "$here/show-and-quit.sh" "$bin/$1" || return 1
  t1="$(date +%s%N)"
  echo $(( (t1 - t0) / 1000 ))
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
mean_sd() { awk '{s+=$1; q+=$1*$1} END {m=s/NR; v=q/NR-m*m; printf "%.1f %.1f", m, (v > 0 ? sqrt(v) : 0)}'; }

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
declare -A times cpu
for program in "${programs[@]}"; do times[$program]="$(mktemp)"; cpu[$program]="$(mktemp)"; done
for i in $(seq "$warmup"); do
  for program in $(round_order "$i"); do timed_start "$program" /dev/null >/dev/null; done
done
for i in $(seq "$time_runs"); do
  for program in $(round_order "$i"); do timed_start "$program" "${cpu[$program]}" >>"${times[$program]}"; done
done

echo "start-up, exec to viewable window, $time_runs alternating starts each (ms):"
declare -A tmed tmean
for program in "${programs[@]}"; do
  tmed[$program]="$(awk '{print $1 / 1000}' "${times[$program]}" | median)"
  read -r tmean[$program] sd <<<"$(awk '{print $1 / 1000}' "${times[$program]}" | mean_sd)"
  printf '  %-18s median %7.1f   mean %7.1f ± %5.1f\n' "$program" "${tmed[$program]}" "${tmean[$program]}" "$sd"
  rm -f "${times[$program]}"
done
awk -v a="${tmed[pvesk]}" -v b="${tmed[vesk-bare-window]}" -v c="${tmean[pvesk]}" -v d="${tmean[vesk-bare-window]}" \
  'BEGIN {printf "  pvesk / bare:      median %.3fx   mean %.3fx\n", a / b, c / d}'
# Processor time until viewable: what the program itself spent, which a busy
# machine changes far less than the time on the clock.
echo "processor time until viewable, same starts (ms):"
declare -A cmed
for program in "${programs[@]}"; do
  cmed[$program]="$(awk '{print $1 / 1000}' "${cpu[$program]}" | median)"
  printf '  %-18s median %7.1f\n' "$program" "${cmed[$program]}"
  rm -f "${cpu[$program]}"
done
awk -v a="${cmed[pvesk]}" -v b="${cmed[vesk-bare-window]}" 'BEGIN {printf "  pvesk / bare:      median %.3fx\n", a / b}'

echo
echo "resident memory, median of $runs alternating starts each (kB), ${SETTLE:-1} s after the window is mapped:"
declare -A out rss hwm
for program in "${programs[@]}"; do out[$program]="$(mktemp)"; done
for i in $(seq "$runs"); do
  for program in $(round_order "$i"); do
    RSS_OUT="${out[$program]}" "$here/show-and-quit.sh" "$bin/$program"
  done
done
for program in "${programs[@]}"; do
  rss[$program]="$(cut -d' ' -f1 "${out[$program]}" | median)"
  hwm[$program]="$(cut -d' ' -f2 "${out[$program]}" | median)"
  rm -f "${out[$program]}"
  printf '  %-18s VmRSS %8s   VmHWM %8s\n' "$program" "${rss[$program]}" "${hwm[$program]}"
done
awk -v a="${rss[pvesk]}" -v b="${rss[vesk-bare-window]}" -v c="${hwm[pvesk]}" -v d="${hwm[vesk-bare-window]}" \
  'BEGIN {printf "  pvesk / bare:      VmRSS %.3fx   VmHWM %.3fx\n", a / b, c / d}'
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
