#!/usr/bin/env bash
# Start-up time and resident memory of pvesk against the bare Qt window with
# the same nine controls, in one Xvfb + openbox session.
#
#   bench/startup.sh [BUILD_DIR]      (default build/release)
#
# Time: one hyperfine run with both programs, from exec to the window mapped.
# Memory: VmRSS and VmHWM one second after the window is mapped, median of
# RUNS starts each.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:-$here/../build/release}"
bin="$(cd "$build/bin" && pwd)"
runs="${RUNS:-10}"
for tool in Xvfb openbox xdotool xprop hyperfine; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

export XDG_RUNTIME_DIR="$(mktemp -d)"
export QT_QPA_PLATFORM=xcb
source "$here/../tools/xsession.sh"
trap 'xsession_stop; rm -rf "$XDG_RUNTIME_DIR"' EXIT
xsession_start "$XDG_RUNTIME_DIR" || exit 1

hyperfine --shell=none --warmup 3 --runs "${TIME_RUNS:-30}" \
  --export-json "${JSON_OUT:-/dev/null}" \
  -n vesk-bare-window "$here/show-and-quit.sh $bin/vesk-bare-window" \
  -n pvesk "$here/show-and-quit.sh $bin/pvesk"

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
echo
echo "resident memory, median of $runs starts (kB), ${SETTLE:-1} s after the window is mapped:"
declare -A rss hwm
for program in vesk-bare-window pvesk; do
  out="$(mktemp)"
  for _ in $(seq "$runs"); do
    RSS_OUT="$out" "$here/show-and-quit.sh" "$bin/$program"
  done
  rss[$program]="$(cut -d' ' -f1 "$out" | median)"
  hwm[$program]="$(cut -d' ' -f2 "$out" | median)"
  rm -f "$out"
  printf '  %-18s VmRSS %8s   VmHWM %8s\n' "$program" "${rss[$program]}" "${hwm[$program]}"
done
awk -v a="${rss[pvesk]}" -v b="${rss[vesk-bare-window]}" -v c="${hwm[pvesk]}" -v d="${hwm[vesk-bare-window]}" \
  'BEGIN {printf "  pvesk / bare:      VmRSS %.3fx   VmHWM %.3fx\n", a / b, c / d}'
