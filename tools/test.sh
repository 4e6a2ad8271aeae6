#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine and runs every test:
# the core, the companion tool, the widgets headless, the end-to-end tests in
# a real X server, the independent reference checks, the core again under
# AddressSanitizer + UndefinedBehaviorSanitizer, a short fuzz run, the Linux
# suite again on Debian 13 in a root made fresh from Debian's archive
# (tools/debian13.sh), and the Windows build under Wine (tools/windows.sh, see
# the README).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/lib.sh

bash tools/setup.sh test

# Every test this command runs finds what it needs: tools/setup.sh installed
# it. A test that lacks a tool, a font or a device fails, naming it, where on
# a developer's partial machine it reports itself as skipped (exit status 77,
# QSKIP, GTEST_SKIP). The tests read this one variable: tests/core/required.h,
# tests/e2e/harness.sh, resources/check-install.cmake.
export VESK_TESTS_REQUIRE_ALL=1

# Each stage says how long the one before it took.
stage_name=""
stage_start=$SECONDS
stage() {
  [ -z "$stage_name" ] || echo "-- $stage_name: $((SECONDS - stage_start)) s"
  stage_name="$1"
  stage_start=$SECONDS
  [ -z "$1" ] || echo "== $1"
}

jobs="$(nproc)"
e2e_jobs="$(vesk_e2e_jobs)"

stage "build and test (warnings as errors)"
cmake --preset ci
cmake --build --preset ci -j "$jobs"
# Both runs, whatever the first gives: a failure shows with all the others.
status=0
ctest --preset ci -j "$jobs" -LE '^e2e$' || status=$?
ctest --preset ci -j "$e2e_jobs" -L '^e2e$' || status=$?
[ "$status" -eq 0 ] || exit "$status"

stage "core under ASan + UBSan"
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

stage "fuzzing"
cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"
fuzz_seconds="${VESK_FUZZ_SECONDS:-30}"
# Crash files go to a folder outside the work tree, kept only when a fuzzer
# failed; the working corpus goes whatever happens.
artifacts="$(mktemp -d "${TMPDIR:-/tmp}/vesk-fuzz-artifacts-XXXXXX")"
corpus=""
keep_artifacts=""
fuzz_cleanup() {
  [ -z "$corpus" ] || rm -rf "$corpus"
  [ -n "$keep_artifacts" ] || rm -rf "$artifacts"
}
trap fuzz_cleanup EXIT
for target in build/fuzz/bin/fuzz-*; do
  corpus="$(mktemp -d)"
  cp fuzz/corpus/* "$corpus"/
  log="$artifacts/$(basename "$target").log"
  echo "-- $(basename "$target") for ${fuzz_seconds}s"
  status=0
  "$target" -max_total_time="$fuzz_seconds" -print_final_stats=1 -artifact_prefix="$artifacts/" \
    "$corpus" >"$log" 2>&1 || status=$?
  rm -rf "$corpus"
  corpus=""
  if [ "$status" -ne 0 ]; then
    # The whole report: the failing input, the stack, the sanitizer's words.
    cat "$log"
    keep_artifacts=1
    echo "$(basename "$target") failed (exit status $status); its crash files and log are in $artifacts" >&2
    exit 1
  fi
  grep -E '^(Done|stat::)' "$log" || true
done
fuzz_cleanup
trap - EXIT

stage "Debian 13: the Linux suite in a fresh trixie root"
# With the package that the first stage's package check built here on
# Debian 12: installed first in the fresh root, its window opened there.
debs=(build/ci/tests/package/work/vesk_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] ||
  { echo "no single package of the ci build: ${debs[*]}" >&2; exit 1; }
bash tools/debian13.sh "${debs[0]}"

stage "Windows: cross-built with MinGW-w64, tested under Wine"
# Builds Qt for Windows first when its cache is missing or stale
# (tools/qt-windows.sh says which), then the programs, the installer and the
# zip, and runs every Windows test.
bash tools/windows.sh test

stage ""
echo "All test stages passed."
