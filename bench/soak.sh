#!/usr/bin/env bash
# 10,000 presses of "Berechnen", good and failing ones in turn, with the error
# dialog answered OK; shows whether memory grows with the presses.
#
#   bench/soak.sh [BUILD_DIR]      (default build/release)
#
#   1. a plain run: heap in use (malloc's own count) and VmRSS every 1,000
#      presses; the figure is the growth from press 1,000 to the last;
#   2. heaptrack, once with 1,000 and once with PRESSES presses: the memory
#      still allocated at exit must not grow with the number of presses;
#   3. with MEMCHECK_PRESSES=N (e.g. 200), valgrind memcheck on N presses:
#      "definitely lost" must be 0 and there must be no errors, or the
#      script fails.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:-$here/../build/release}"
soak="$(cd "$build/bin" && pwd)/vesk-soak"
presses="${PRESSES:-10000}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$work"

echo "== plain run, $presses presses"
start=$SECONDS
"$soak" "$presses" | tee "$work/plain.txt"
echo "($((SECONDS - start)) s)"
awk 'NR > 1 && $1 ~ /^[0-9]+$/ {
       if ($1 == 1000) { h0 = $2; r0 = $3 }
       h = $2; r = $3; n = $1 }
     END { printf "growth from press 1000 to press %d: heap %+d B, VmRSS %+d KiB\n", n, h - h0, r - r0 }' \
  "$work/plain.txt"

if command -v heaptrack >/dev/null; then
  for n in 1000 "$presses"; do
    echo
    echo "== heaptrack, $n presses"
    start=$SECONDS
    heaptrack -o "$work/heaptrack-$n" "$soak" "$n" >"$work/heaptrack-$n.log" 2>&1
    heaptrack_print -f "$work/heaptrack-$n".*zst --print-leaks 0 --print-peaks 0 \
      --print-allocators 0 --print-temporary 0 2>/dev/null \
      | grep -E '^(total runtime|calls to allocation|temporary memory|peak heap|peak RSS|total memory leaked|suppressed leaks)' \
      | tee "$work/summary-$n.txt"
    tail -n 1 "$work/heaptrack-$n.log" | grep -v '^heaptrack' || true
    echo "($((SECONDS - start)) s)"
  done
else
  echo "heaptrack is not installed; skipping its runs" >&2
fi

if [ -n "${MEMCHECK_PRESSES:-}" ]; then
  echo
  echo "== valgrind memcheck, $MEMCHECK_PRESSES presses"
  start=$SECONDS
  # Definitely lost bytes count as errors, and any error fails the run.
  status=0
  valgrind --tool=memcheck --leak-check=full --errors-for-leak-kinds=definite --error-exitcode=99 \
    --num-callers=30 "$soak" "$MEMCHECK_PRESSES" >"$work/memcheck.out" 2>"$work/memcheck.log" || status=$?
  grep -E 'definitely lost|indirectly lost|possibly lost|ERROR SUMMARY' "$work/memcheck.log" || true
  echo "($((SECONDS - start)) s)"
  if [ "$status" -ne 0 ] || ! grep -q 'ERROR SUMMARY: 0 errors' "$work/memcheck.log"; then
    echo "valgrind memcheck failed (exit status $status):" >&2
    cat "$work/memcheck.log" >&2
    exit 1
  fi
fi
