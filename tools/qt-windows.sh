#!/usr/bin/env bash
# Builds Qt 6.4.2 for 64-bit Windows (MinGW-w64, POSIX threads) with only what
# VESK needs: Core, Gui, Widgets, PrintSupport (printing the table, with the
# Windows print plugin), the Windows platform plugin and the Windows Vista
# style. Everything else is switched off.
#
# Sources: qtbase comes from Debian's source package (apt-get source
# qt6-base, the same 6.4.2 the Linux build uses, whose host tools serve as
# QT_HOST_PATH).
#
# The result goes to $VESK_QT_WINDOWS (tools/lib.sh) and is reused as long as
# its stamp matches this script, the toolchain file and the sources it was
# built from.
#
# Usage: bash tools/qt-windows.sh
set -euo pipefail

source "$(dirname "$0")/lib.sh"
repo="$VESK_REPO"
qt_version="$VESK_QT_VERSION"
prefix="$VESK_QT_WINDOWS"
work="${VESK_QT_WINDOWS_WORK:-$prefix-build}"
toolchain="$repo/cmake/mingw-w64-x86_64.cmake"
jobs="${VESK_QT_JOBS:-$(nproc)}"

log() { echo "qt-windows: $*"; }
die() { echo "qt-windows: error: $*" >&2; exit 1; }

# --- Packages --------------------------------------------------------------
# Source lines for the machine's own Debian suites, so that apt-get source
# finds qt6-base at the version that is installed.
add_deb_src() {
  local out=/etc/apt/sources.list.d/vesk-deb-src.sources
  [ -f "$out" ] && return 0
  local tmp; tmp="$(mktemp)"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    grep -qE '^URIs:.*debian' "$f" || continue
    grep -qE '^Types:.*deb-src' "$f" && continue
    sed -E 's/^Types:.*/Types: deb-src/' "$f" >>"$tmp"
    echo >>"$tmp"
  done
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb[[:space:]].*debian' /etc/apt/sources.list | sed -E 's/^deb[[:space:]]/deb-src /' \
      >"${tmp}.list" || true
  fi
  if [ -s "$tmp" ]; then
    vesk_as_root install -m 644 "$tmp" "$out"
  fi
  if [ -s "${tmp}.list" ]; then
    vesk_as_root install -m 644 "${tmp}.list" /etc/apt/sources.list.d/vesk-deb-src.list
  fi
  rm -f "$tmp" "${tmp}.list"
  [ -f "$out" ] || [ -f /etc/apt/sources.list.d/vesk-deb-src.list ] \
    || die "found no Debian 'deb' lines to derive 'deb-src' lines from"
  vesk_as_root apt-get update
}

vesk_install g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 ninja-build cmake \
  qt6-base-dev qt6-base-dev-tools dpkg-dev xz-utils
# --- The cache key ---------------------------------------------------------
# Everything that decides what lands in the prefix: this script (options,
# fixes), the toolchain file, the compiler and the qtbase source version.
compiler_id="$( (x86_64-w64-mingw32-g++-posix --version 2>/dev/null || echo none) | head -n1)"
key="$( {
  sha256sum "$repo/tools/qt-windows.sh" "$toolchain" | cut -d' ' -f1
  echo "qtbase $(apt-cache policy qt6-base-dev 2>/dev/null | awk '/Installed:/ {print $2}')"
  echo "compiler $compiler_id"
} | sha256sum | cut -d' ' -f1)"
stamp="$prefix/.vesk-build-stamp"

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$key" ] \
   && [ -f "$prefix/bin/Qt6Widgets.dll" ] && [ -f "$prefix/bin/Qt6PrintSupport.dll" ]; then
  log "using the cached Qt for Windows in $prefix (key ${key:0:12})"
  exit 0
fi
[ -f "$stamp" ] && log "the cache in $prefix is stale (key $(cut -c1-12 "$stamp") != ${key:0:12}): building again"

add_deb_src

# --- qtbase sources --------------------------------------------------------
mkdir -p "$work"
cd "$work"
qtbase_src="$(find "$work" -maxdepth 1 -type d -name "qt6-base-$qt_version*" | head -n1)"
if [ -z "$qtbase_src" ]; then
  log "fetching the qt6-base sources (apt-get source) into $work"
  apt-get source "qt6-base=$(apt-cache policy qt6-base-dev | awk '/Installed:/ {print $2}')"
  qtbase_src="$(find "$work" -maxdepth 1 -type d -name "qt6-base-$qt_version*" | head -n1)"
fi
[ -n "$qtbase_src" ] || die "apt-get source qt6-base gave no source folder in $work"

# Debian's dfsg tarball lacks src/3rdparty/wintab, so tablet events are off.
# With direct2d off, 6.4.2's qwindows.dll fails to link (it uses the
# DirectWrite font database whenever directwrite3 is on, but Gui builds that
# only with direct2d): make the plugin's two uses also require direct2d, so
# that the build is sound whichever way direct2d is set.
integration="$qtbase_src/src/plugins/platforms/windows/qwindowsintegration.cpp"
if grep -q '^#if QT_CONFIG(directwrite3)$' "$integration"; then
  sed -i 's/^#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/' "$integration"
  log "patched $integration (directwrite3 needs direct2d)"
fi

off=(opengl opengles2 opengles3 opengles31 opengles32 opengl_desktop opengl_dynamic
     vulkan network sql dbus testlib concurrent xml
     androiddeployqt windeployqt macdeployqt pkg_config icu zstd freetype fontconfig
     tabletevent
     system_zlib system_pcre2 system_png system_jpeg system_harfbuzz system_freetype
     system_doubleconversion system_libb2 system_sqlite system_textmarkdownreader
     jpeg gif sql_sqlite)
feature_args=()
for f in "${off[@]}"; do feature_args+=("-DFEATURE_$f=OFF"); done

rm -rf "$work/build-qtbase" "$prefix"

log "configuring qtbase"
cmake -S "$qtbase_src" -B "$work/build-qtbase" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DQT_HOST_PATH=/usr \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
  -DBUILD_SHARED_LIBS=ON \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DINPUT_opengl=no \
  -DFEATURE_gui=ON -DFEATURE_widgets=ON -DFEATURE_style_windowsvista=ON \
  "${feature_args[@]}"

log "building qtbase with $jobs jobs"
cmake --build "$work/build-qtbase" --parallel "$jobs"
cmake --install "$work/build-qtbase"

[ -f "$prefix/bin/Qt6PrintSupport.dll" ] || die "qtbase did not install Qt6PrintSupport.dll"
echo "$key" >"$stamp"
log "Qt $qt_version for Windows is in $prefix (key ${key:0:12})"
