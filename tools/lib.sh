# Facts and helpers shared by the scripts in tools/ (and the Windows tests),
# each kept here and nowhere else. Sourced, never run.
#
#   VESK_REPO               the repository's top folder
#   vesk_version            the project's version, as CMakeLists.txt's project() gives it
#   VESK_QT_VERSION         the Qt version of both builds, Linux and Windows
#   VESK_QT_WINDOWS         where tools/qt-windows.sh installs Qt for Windows
#   VESK_WINEPREFIX         the Wine prefix the Windows tests run in
#   VESK_MINGW              the MinGW-w64 target triple
#   VESK_MINGW_RUNTIME_DIRS the folders holding the MinGW runtime DLLs
#   vesk_as_root CMD...     runs CMD as root, through sudo when not root already
#   vesk_install [--lean] PACKAGE...
#                           installs those of the Debian packages that are
#                           missing (--lean: without what they merely recommend)
#   vesk_e2e_jobs           how many end-to-end tests CTest runs at once

VESK_REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

vesk_version() {
  sed -n 's/^project(vesk VERSION \([0-9.]*\).*/\1/p' "$VESK_REPO/CMakeLists.txt"
}

VESK_QT_VERSION=6.4.2
export VESK_QT_WINDOWS="${VESK_QT_WINDOWS:-$HOME/.cache/vesk/qt-$VESK_QT_VERSION-mingw64}"
export VESK_WINEPREFIX="${VESK_WINEPREFIX:-${WINEPREFIX:-$HOME/.cache/vesk/wineprefix}}"
VESK_MINGW=x86_64-w64-mingw32
VESK_MINGW_RUNTIME_DIRS=("/usr/lib/gcc/$VESK_MINGW/12-posix" "/usr/$VESK_MINGW/lib")

vesk_as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  else
    sudo "$@"
  fi
}

# The package lists are read once per call; `apt-get update` runs only when
# something is missing.
vesk_install() {
  local options=()
  if [ "${1:-}" = "--lean" ]; then
    options=(--no-install-recommends)
    shift
  fi
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ "${#missing[@]}" -gt 0 ] || return 0
  echo "installing ${missing[*]}"
  vesk_as_root apt-get update
  vesk_as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 \
    install -y "${options[@]}" "${missing[@]}"
}

# The end-to-end tests mostly wait (for a window, a bus, a pause in which
# nothing may happen) rather than compute: two per core run at once, after
# the other tests, one per core (VESK_E2E_JOBS sets another number). Tests
# that share something still take turns (RESOURCE_LOCK).
vesk_e2e_jobs() {
  echo "${VESK_E2E_JOBS:-$(($(nproc) * 2))}"
}
