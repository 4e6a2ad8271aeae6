#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, builds VESK and opens its window.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh run

cmake --preset release
cmake --build --preset release -j "$(nproc)" --target pvesk

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "pvesk needs a graphical desktop, and there is none here (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "On a headless machine run it in a virtual X server: xvfb-run -a build/release/bin/pvesk" >&2
  exit 1
fi

exec build/release/bin/pvesk
