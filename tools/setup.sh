#!/usr/bin/env bash
# Installs the Debian packages that VESK needs, by group:
#
#   bash tools/setup.sh run    building the program and opening its window
#                              (tools/run.sh)
#   bash tools/setup.sh test   everything: building, running and every test,
#                              the Debian package and the Windows build
#                              (tools/test.sh)
#
# Idempotent; uses sudo when not run as root.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

# Building and running the window: a compiler, CMake, Qt, and fonts
# ("Arial" resolves to Liberation Sans, which has Arial's metrics).
run_packages=(
  g++ make cmake ninja-build
  qt6-base-dev libgl-dev
  fonts-liberation2 fonts-dejavu-core
)

test_packages=(
  # the unit tests, the benchmarks, the sanitizer and fuzz builds
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  # regional settings for the tests
  locales-all
  # end-to-end tests in a real X server
  xvfb openbox xdotool x11-utils imagemagick xclip wmctrl
  # ... and reading the saved PDF there: its text, pages and a rendered page
  poppler-utils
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
  # trying the tree on Debian 13 (Qt 6.8): a fresh root from Debian's archive
  debootstrap
)
# Installed without the packages they merely recommend.
test_lean_packages=(
  # the screen reader the end-to-end tests listen through
  orca
  # --- end-to-end tests on Wayland (tests/e2e/wayland.sh) ---
  # sway headless as the compositor, Qt's Wayland platform plugin, wtype to
  # type, grim for pictures, wl-clipboard for the clipboard; setpriv
  # (util-linux, always there) runs them as an unprivileged user
  sway qt6-wayland wtype grim wl-clipboard
  # --- end of the Wayland block ---
)

[ "$#" -gt 0 ] || { echo "usage: bash tools/setup.sh run|test" >&2; exit 2; }
for group in "$@"; do
  case "$group" in
    run)
      vesk_install --lean "${run_packages[@]}"
      ;;
    test)
      vesk_install --lean "${run_packages[@]}"
      vesk_install "${test_packages[@]}"
      vesk_install --lean "${test_lean_packages[@]}"
      ;;
    *)
      echo "tools/setup.sh: unknown group $group (run or test)" >&2
      exit 2
      ;;
  esac
done
