#!/usr/bin/env bash
# Installs every Debian package that building, running and testing VESK needs.
# Idempotent; uses sudo when not run as root.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-tools-dev libgl-dev
  # fonts: "Arial" resolves to Liberation Sans, which has Arial's metrics
  fonts-liberation2 fonts-dejavu-core
  # regional settings for the tests
  locales-all
  # end-to-end tests in a real X server
  xvfb openbox xdotool x11-utils imagemagick xclip wmctrl
  # ... and reading dialog texts there through the accessibility bus
  dbus-daemon at-spi2-core python3-gi
  # independent reference checks, benchmarks, leak checks, icon rendering
  python3 hyperfine valgrind heaptrack librsvg2-bin
  # checking the desktop entry and the AppStream metainfo
  desktop-file-utils appstream
  # the Debian package: Debian's build flags and shlibdeps, its checkers,
  # the manual pages
  dpkg-dev lintian mandoc man-db
  # the Windows build: the MinGW-w64 cross-compiler (POSIX threads), Qt's
  # sources through apt-get source, Wine to run the tests, NSIS and zip to package
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 xz-utils
  wine wine64 nsis zip
)
# Installed without the packages they merely recommend.
lean_packages=(
  # the screen reader the end-to-end tests listen through
  orca
  # --- end-to-end tests on Wayland (tests/e2e/wayland.sh) ---
  # sway headless as the compositor, Qt's Wayland platform plugin, wtype to
  # type, grim for pictures, wl-clipboard for the clipboard; setpriv
  # (util-linux, always there) runs them as an unprivileged user
  sway qt6-wayland wtype grim wl-clipboard
  # --- end of the Wayland block ---
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

lean_missing=()
for p in "${lean_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || lean_missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ] || [ "${#lean_missing[@]}" -gt 0 ]; then
  "${sudo_cmd[@]}" apt-get update
fi
if [ "${#missing[@]}" -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y "${missing[@]}"
fi
if [ "${#lean_missing[@]}" -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${lean_missing[@]}"
fi
