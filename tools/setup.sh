#!/usr/bin/env bash
# Installs the Debian packages that VESK needs, by group:
#
#   bash tools/setup.sh run    building the program and opening its window
#                              (tools/run.sh)
#   bash tools/setup.sh linux  the Linux suite: building, running and every
#                              Linux test, the Debian package among them
#                              (what the Debian 13 stage installs in its root)
#   bash tools/setup.sh test   everything: the Linux suite, the sanitizer
#                              and fuzz builds, the Windows build and its
#                              tests, the Debian 13 stage and the
#                              benchmarks' tools (tools/test.sh)
#
# Idempotent; uses sudo when not run as root. On Debian 13 (trixie) the
# packages whose names differ there are installed by those names (the table
# below).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

# Building and running the window: a compiler, CMake, Qt, and fonts
# ("Arial" resolves to Liberation Sans, which has Arial's metrics).
run_packages=(
  g++ make cmake ninja-build
  qt6-base-dev libgl-dev
  fonts-liberation2 fonts-dejavu-core
  # Qt's own dialogs (print, file, the fields' context menu) in German
  qt6-translations-l10n
)

# The Linux suite (tools/test.sh's stages but Windows).
linux_packages=(
  # the unit tests and the benchmarks (the ci preset builds both)
  libgtest-dev libgmock-dev libbenchmark-dev
  # regional settings for the tests
  locales-all
  # end-to-end tests in a real X server
  xvfb openbox xdotool x11-utils imagemagick xclip wmctrl
  # ... and reading the saved PDF there: its text, pages and a rendered page
  poppler-utils
  # a real print end to end: a CUPS daemon of the test's own with a queue
  # that writes a file, and lpstat to see the job arrive
  cups-daemon cups-client
  # ... and reading dialog texts there through the accessibility bus
  dbus-daemon at-spi2-core python3-gi
  # Qt's GTK 3 platform theme: the widget tests check the dialog's button
  # order under it (the run group installs Qt without what it recommends, so
  # nothing else brings it)
  qt6-gtk-platformtheme
  # independent reference checks, icon rendering
  python3 librsvg2-bin
  # the backtrace of a program that does not end when it should
  # (tests/e2e/harness.sh)
  gdb
  # checking the desktop entry and the AppStream metainfo
  desktop-file-utils appstream
  # the Debian package: Debian's build flags and shlibdeps, its checkers,
  # the manual pages
  dpkg-dev lintian mandoc man-db
)
# The stages that run on Debian 12 only, on top of the Linux suite.
test_packages=(
  # the core under the sanitizers (GCC's) and the fuzz build: libFuzzer
  # comes with clang
  clang libclang-rt-14-dev
  # measuring: the benchmarks' scripts (bench/), the soak's leak check
  hyperfine valgrind heaptrack
  # the Windows build: the MinGW-w64 cross-compiler (POSIX threads), Qt's
  # sources through apt-get source, Wine to run the tests, NSIS and zip to package
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 xz-utils
  wine wine64 nsis zip
  # the Debian 13 stage (tools/debian13.sh): debootstrap makes its root
  debootstrap
)
# Installed without the packages they merely recommend.
linux_lean_packages=(
  # the screen reader the end-to-end tests listen through
  orca
  # --- end-to-end tests on Wayland (tests/e2e/wayland.sh) ---
  # sway headless as the compositor, Qt's Wayland platform plugin, wtype to
  # type, grim for pictures, wl-clipboard for the clipboard; setpriv
  # (util-linux, always there) runs them as an unprivileged user
  sway qt6-wayland wtype grim wl-clipboard
  # --- end of the Wayland block ---
)

# The packages whose names differ on Debian 13 (trixie), by their Debian 12
# names. Every other name of these lists is the same on both (the libraries'
# t64 names, libqt6core6t64 and the like, come in as dependencies only).
declare -A trixie_names=(
  # the clang runtime (sanitizers, libFuzzer) carries clang's version
  [libclang-rt-14-dev]=libclang-rt-19-dev
  # Liberation 2 took the old name; fonts-liberation2 is a dummy there
  [fonts-liberation2]=fonts-liberation
)

# The names of PACKAGE... on this machine's release, one a line.
release_names() {
  local codename p
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
  for p in "$@"; do
    if [ "$codename" = trixie ] && [ -n "${trixie_names[$p]:-}" ]; then
      echo "${trixie_names[$p]}"
    else
      echo "$p"
    fi
  done
}

# setup_install [--lean] PACKAGE...: installs them by this release's names
setup_install() {
  local options=()
  [ "$1" != "--lean" ] || { options=(--lean); shift; }
  local names
  mapfile -t names < <(release_names "$@")
  vesk_install "${options[@]}" "${names[@]}"
}

install_linux() {
  setup_install --lean "${run_packages[@]}"
  setup_install "${linux_packages[@]}"
  setup_install --lean "${linux_lean_packages[@]}"
}

[ "$#" -gt 0 ] || { echo "usage: bash tools/setup.sh run|linux|test" >&2; exit 2; }
for group in "$@"; do
  case "$group" in
    run)
      setup_install --lean "${run_packages[@]}"
      ;;
    linux)
      install_linux
      ;;
    test)
      install_linux
      setup_install "${test_packages[@]}"
      ;;
    *)
      echo "tools/setup.sh: unknown group $group (run, linux or test)" >&2
      exit 2
      ;;
  esac
done
