#!/usr/bin/env bash
# Fills the cache of Qt for Windows ($VESK_QT_WINDOWS, tools/lib.sh) from a
# kept build, so that tools/qt-windows.sh, run next, finds it and builds
# nothing. tools/windows.sh runs this first.
#
# The kept builds are archives in $VESK_QT_WINDOWS_SHARED (by default the
# folder shared/qt-windows beside the repository's top folder), each listed
# in its SHA256SUMS and each holding one top folder: a prefix as
# tools/qt-windows.sh installs it, with that script's stamp. An archive is
# unpacked only when its checksum matches SHA256SUMS and its stamp equals the
# key that tools/qt-windows.sh computes on this machine; otherwise the cache
# stays as it is and tools/qt-windows.sh builds from source.
#
# Usage: bash tools/qt-windows-cache.sh         look up, unpack an archive that fits
#        bash tools/qt-windows-cache.sh --key   print the key only
set -euo pipefail

source "$(dirname "$0")/lib.sh"
repo="$VESK_REPO"
prefix="$VESK_QT_WINDOWS"
shared="${VESK_QT_WINDOWS_SHARED:-$(dirname "$repo")/shared/qt-windows}"
toolchain="$repo/cmake/mingw-w64-x86_64.cmake"

log() { echo "qt-windows-cache: $*"; }
die() { echo "qt-windows-cache: error: $*" >&2; exit 1; }

# The key as tools/qt-windows.sh computes it, after the same packages: the
# compiler's version line and qt6-base-dev's version are part of it.
vesk_install g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 ninja-build cmake \
  qt6-base-dev qt6-base-dev-tools dpkg-dev xz-utils
compiler_id="$( (x86_64-w64-mingw32-g++-posix --version 2>/dev/null || echo none) | head -n1)"
key="$( {
  sha256sum "$repo/tools/qt-windows.sh" "$toolchain" | cut -d' ' -f1
  echo "qtbase $(apt-cache policy qt6-base-dev 2>/dev/null | awk '/Installed:/ {print $2}')"
  echo "compiler $compiler_id"
} | sha256sum | cut -d' ' -f1)"

if [ "${1:-}" = "--key" ]; then
  echo "$key"
  exit 0
fi
[ $# -eq 0 ] || die "unknown argument $1 (none, or --key)"

stamp="$prefix/.vesk-build-stamp"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$key" ] \
   && [ -f "$prefix/bin/Qt6Widgets.dll" ] && [ -f "$prefix/bin/Qt6PrintSupport.dll" ]; then
  log "the cache in $prefix already holds key ${key:0:12}"
  exit 0
fi

sums="$shared/SHA256SUMS"
if [ ! -f "$sums" ]; then
  log "no kept builds ($sums is missing): Qt for Windows is built from source"
  exit 0
fi

# The one top folder of ARCHIVE, or nothing when it has none or several.
top_folder() {
  local tops
  tops="$(tar -tf "$1" | cut -d/ -f1 | sort -u)" || return 0
  [ "$(wc -l <<<"$tops")" -eq 1 ] && [ -n "$tops" ] && [ "$tops" != "." ] && [ "$tops" != ".." ] \
    && echo "$tops"
  return 0
}

while read -r sum name; do
  [ -n "$sum" ] || continue
  name="${name#\*}"
  archive="$shared/$name"
  if [ ! -f "$archive" ]; then
    log "$name, listed in SHA256SUMS, is missing"
    continue
  fi
  actual="$(sha256sum "$archive" | cut -d' ' -f1)"
  if [ "$actual" != "$sum" ]; then
    log "refused $name: its checksum ${actual:0:12} does not match SHA256SUMS (${sum:0:12})"
    continue
  fi
  top="$(top_folder "$archive")"
  if [ -z "$top" ]; then
    log "refused $name: it does not hold exactly one top folder"
    continue
  fi
  held="$(tar -xOf "$archive" "$top/.vesk-build-stamp" 2>/dev/null || true)"
  if [ "$held" != "$key" ]; then
    log "refused $name: its stamp (${held:0:12}) is not this machine's key ${key:0:12}"
    continue
  fi
  # Unpacked beside the cache, then moved in whole: an interrupted unpack
  # leaves no half prefix behind a valid stamp.
  mkdir -p "$(dirname "$prefix")"
  unpack="$(mktemp -d "$prefix.unpack-XXXXXX")"
  tar -xf "$archive" -C "$unpack" --strip-components=1 --no-same-owner \
    || { rm -rf "$unpack"; die "could not unpack $archive"; }
  rm -rf "$prefix"
  mv "$unpack" "$prefix"
  log "unpacked the kept build $name into $prefix (key ${key:0:12})"
  exit 0
done <"$sums"

log "no kept build in $shared holds key ${key:0:12}: Qt for Windows is built from source"
