#!/usr/bin/env bash
# The look-up of a kept build of Qt for Windows (tools/qt-windows-cache.sh)
# and the cache check of tools/qt-windows.sh, on small stand-in prefixes and
# archives in a folder of the test's own. One case per run:
#
#   qt_windows_cache.sh CASE
#
#   planted         a prefix stamped with the look-up's key: tools/qt-windows.sh
#                   uses it and builds nothing (both compute one key)
#   archive         of a refused archive and a sound one under another name,
#                   the sound one is unpacked over a stale prefix, its top
#                   folder stripped, and tools/qt-windows.sh then uses it
#   refused         archives whose checksum does not match SHA256SUMS, whose
#                   stamp holds another key, or that have two top folders
#                   (and one listed but missing) are each refused: the stale
#                   prefix stays as it was
#   no-shared       without the folder of kept builds nothing changes
#
# Nothing is installed or built: apt-get, cmake, sudo and install are
# stand-ins that fail, so a path that would build stops there.
set -euo pipefail
case_name="$1"
repo="$(cd "$(dirname "$0")/../.." && pwd)"

fail() { echo "FAIL ($case_name): $*" >&2; exit 1; }
skip() {
  if [ "${VESK_TESTS_REQUIRE_ALL:-}" = 1 ]; then fail "$* (required)"; fi
  echo "SKIP ($case_name): $*"; exit 77
}

# The key takes the installed compiler and qt6-base-dev; without them the
# scripts would install them.
packages=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 ninja-build cmake
          qt6-base-dev qt6-base-dev-tools dpkg-dev xz-utils)
installed="$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null \
  | awk '/install ok installed/ {print $1}')" || true
for p in "${packages[@]}"; do
  grep -qx "$p" <<<"$installed" || skip "package $p is missing (tools/setup.sh installs it)"
done

tmp="$(mktemp -d "${TMPDIR:-/tmp}/vesk-qt-cache-test-XXXXXX")"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/stubs" "$tmp/shared"
for tool in apt-get cmake sudo install; do
  printf '#!/bin/sh\necho "stand-in %s called: $*" >&2\nexit 97\n' "$tool" >"$tmp/stubs/$tool"
  chmod +x "$tmp/stubs/$tool"
done
export PATH="$tmp/stubs:$PATH"
export TMPDIR="$tmp"
export VESK_QT_WINDOWS="$tmp/cache/qt"
export VESK_QT_WINDOWS_WORK="$tmp/work"
export VESK_QT_WINDOWS_SHARED="$tmp/shared"
prefix="$VESK_QT_WINDOWS"

key="$(bash "$repo/tools/qt-windows-cache.sh" --key)" || fail "the look-up gave no key"
[[ "$key" =~ ^[0-9a-f]{64}$ ]] || fail "the look-up's key is \"$key\""

# A prefix as the build installs it, in FOLDER, stamped STAMP.
make_prefix() {
  mkdir -p "$1/bin" "$1/plugins/platforms"
  : >"$1/bin/Qt6Widgets.dll"
  : >"$1/bin/Qt6PrintSupport.dll"
  echo marker >"$1/plugins/platforms/qwindows.dll"
  echo "$2" >"$1/.vesk-build-stamp"
}
# An archive NAME in the shared folder with one top folder TOP, stamped STAMP.
make_archive() {
  local name="$1" top="$2" stamp="$3"
  rm -rf "$tmp/pack" && mkdir -p "$tmp/pack"
  make_prefix "$tmp/pack/$top" "$stamp"
  tar -C "$tmp/pack" -cJf "$tmp/shared/$name" "$top"
}
add_sum() { (cd "$tmp/shared" && sha256sum "$1" >>SHA256SUMS); }
stale_prefix() { make_prefix "$prefix" "0000stale"; }

lookup() {
  out="$(bash "$repo/tools/qt-windows-cache.sh" 2>&1)" || fail "the look-up failed: $out"
  echo "$out"
}
expect_out() { grep -qF -- "$1" <<<"$out" || fail "the output lacks \"$1\":
$out"; }
expect_stale() {
  [ "$(cat "$prefix/.vesk-build-stamp")" = "0000stale" ] || fail "the stale prefix was changed"
  expect_out "is built from source"
}
qt_windows() {
  out="$(bash "$repo/tools/qt-windows.sh" 2>&1)" || fail "tools/qt-windows.sh failed: $out"
  echo "$out"
  expect_out "using the cached Qt for Windows in $prefix (key ${key:0:12})"
  [ ! -e "$VESK_QT_WINDOWS_WORK" ] || fail "tools/qt-windows.sh started a build in $VESK_QT_WINDOWS_WORK"
}

case "$case_name" in
  planted)
    make_prefix "$prefix" "$key"
    qt_windows
    ;;
  archive)
    stale_prefix
    make_archive qt-bad.tar.xz qt-bad "$key"
    echo "$(printf '0%.0s' {1..64})  qt-bad.tar.xz" >"$tmp/shared/SHA256SUMS"
    make_archive kept-build.tar.xz some-qt "$key"
    add_sum kept-build.tar.xz
    lookup
    expect_out "refused qt-bad.tar.xz: its checksum"
    expect_out "unpacked the kept build kept-build.tar.xz into $prefix"
    [ "$(cat "$prefix/.vesk-build-stamp")" = "$key" ] || fail "the unpacked prefix is not stamped with the key"
    [ "$(cat "$prefix/plugins/platforms/qwindows.dll")" = marker ] \
      || fail "the archive's top folder was not stripped: $(find "$tmp/cache" | head)"
    [ -z "$(find "$tmp/cache" -mindepth 1 -maxdepth 1 ! -name qt)" ] \
      || fail "the unpack left something beside the prefix: $(ls "$tmp/cache")"
    qt_windows
    bash "$repo/tools/qt-windows-cache.sh" | grep -qF "already holds key ${key:0:12}" \
      || fail "a second look-up does not find the cache it filled"
    ;;
  refused)
    stale_prefix
    make_archive tampered.tar.xz qt "$key"
    add_sum tampered.tar.xz
    echo "tampered" >>"$tmp/shared/tampered.tar.xz"
    make_archive other-key.tar.xz qt "$(sha256sum <<<other | cut -d' ' -f1)"
    add_sum other-key.tar.xz
    make_archive two-tops.tar.xz qt "$key"
    mkdir -p "$tmp/pack/other" && tar -C "$tmp/pack" -cJf "$tmp/shared/two-tops.tar.xz" qt other
    add_sum two-tops.tar.xz
    echo "$key  gone.tar.xz" >>"$tmp/shared/SHA256SUMS"
    lookup
    expect_out "refused tampered.tar.xz: its checksum"
    expect_out "refused other-key.tar.xz: its stamp"
    expect_out "refused two-tops.tar.xz: it does not hold exactly one top folder"
    expect_out "gone.tar.xz, listed in SHA256SUMS, is missing"
    expect_stale
    ;;
  no-shared)
    stale_prefix
    rmdir "$tmp/shared"
    lookup
    expect_stale
    ;;
  *) fail "unknown case" ;;
esac
echo "PASS ($case_name)"
