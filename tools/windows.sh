#!/usr/bin/env bash
# The Windows build of VESK, cross-built here with MinGW-w64 and tested under
# Wine.
#
#   bash tools/windows.sh build     Qt for Windows (cached), then the windows preset
#   bash tools/windows.sh package   build, then the installer and the portable zip
#                                   in build/windows/dist/
#   bash tools/windows.sh test      package, then every Windows test under Wine:
#                                   CTest (core, vesk-table, reference check), the
#                                   window end to end in Xvfb + openbox, the installer
#
# Qt for Windows comes from a kept build when one fits this machine
# (tools/qt-windows-cache.sh, which looks in the folder shared/qt-windows
# beside the repository), or else is built once by tools/qt-windows.sh; it
# lives in $VESK_QT_WINDOWS (tools/lib.sh) and is reused while its stamp
# matches.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$VESK_REPO"
repo="$VESK_REPO"

action="${1:-package}"
build="$repo/build/windows"
dist="$build/dist"
stage="$build/stage/VESK"
version="$(vesk_version)"
mingw="$VESK_MINGW"

log() { echo "windows: $*"; }
die() { echo "windows: error: $*" >&2; exit 1; }

do_build() {
  bash tools/qt-windows-cache.sh
  bash tools/qt-windows.sh
  cmake --preset windows
  cmake --build --preset windows -j 2
}

runtime_dll() {
  local dir
  for dir in "${VESK_MINGW_RUNTIME_DIRS[@]}"; do
    [ -f "$dir/$1" ] && { echo "$dir/$1"; return 0; }
  done
  die "the MinGW runtime DLL $1 was not found in ${VESK_MINGW_RUNTIME_DIRS[*]}"
}

# Qt's German catalogue for its own dialogs. The .qm files are the same on
# every platform: Debian's, of the same Qt version as the Windows build.
qt_catalogue() {
  local catalogue=/usr/share/qt6/translations/qtbase_de.qm version
  version="$(dpkg-query -W -f='${Version}' qt6-translations-l10n 2>/dev/null)" \
    || die "qt6-translations-l10n is missing (tools/setup.sh installs it)"
  case "$version" in
    "$VESK_QT_VERSION"*) ;;
    *) die "qt6-translations-l10n is $version, not of Qt $VESK_QT_VERSION as the Windows build" ;;
  esac
  [ -f "$catalogue" ] || die "$catalogue is missing (package qt6-translations-l10n)"
  echo "$catalogue"
}

# The folder that is installed and zipped: the two programs, the Qt DLLs
# (PrintSupport holds Qt 6's Windows print support itself: there is no print
# plugin), the platform and style plugins, Qt's German catalogue in
# translations/ (where Qt looks beside a program that carries its own Qt)
# and the MinGW runtime, stripped.
do_stage() {
  local qt="$VESK_QT_WINDOWS"
  rm -rf "$build/stage"
  mkdir -p "$stage/platforms" "$stage/styles" "$stage/translations"
  cp "$build/bin/pvesk.exe" "$build/bin/vesk-table.exe" "$stage/"
  local dll
  for dll in Qt6Core Qt6Gui Qt6Widgets Qt6PrintSupport; do
    cp "$qt/bin/$dll.dll" "$stage/"
  done
  cp "$(qt_catalogue)" "$stage/translations/"
  cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
  cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
  for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    cp "$(runtime_dll "$dll")" "$stage/"
  done
  find "$stage" -name '*.exe' -o -name '*.dll' | while read -r file; do
    "$mingw-strip" --strip-unneeded "$file"
  done
  # Every DLL that a program or plugin imports is either Windows' own or here.
  local missing
  missing="$(find "$stage" -name '*.exe' -o -name '*.dll' | while read -r file; do
      "$mingw-objdump" -p "$file" | sed -n 's/^\tDLL Name: //p'
    done | sort -u | while read -r name; do
      case "$name" in
        Qt6*|lib*) [ -f "$stage/$name" ] || echo "$name" ;;
      esac
    done)"
  [ -z "$missing" ] || die "the staged programs need DLLs that are not staged: $missing"
  log "staged $(find "$stage" -type f | wc -l) files in $stage"
}

do_package() {
  command -v makensis >/dev/null || die "makensis is missing (Debian package nsis; tools/setup.sh installs it)"
  command -v zip >/dev/null || die "zip is missing (tools/setup.sh installs it)"
  mkdir -p "$dist"
  local zip="$dist/vesk-$version-windows-x64.zip"
  local installer="$dist/vesk-$version-windows-x64.exe"
  rm -f "$zip" "$installer"
  (cd "$build/stage" && zip -q -9 -r "$zip" VESK)

  # The installer lists exactly the staged files, for installing and removing.
  local files="$build/stage/files.nsh" dirs rel
  : >"$files"
  {
    echo '!macro VESK_INSTALL_FILES'
    (cd "$stage" && find . -type d | sort) | while read -r rel; do
      rel="${rel#./}"; [ "$rel" = "." ] && rel=""
      echo "  SetOutPath \"\$INSTDIR${rel:+\\${rel//\//\\}}\""
      (cd "$stage/${rel:-.}" && find . -maxdepth 1 -type f | sort) | while read -r f; do
        echo "  File \"$stage/${rel:+$rel/}${f#./}\""
      done
    done
    echo '!macroend'
    echo '!macro VESK_REMOVE_FILES'
    (cd "$stage" && find . -type f | sort) | while read -r rel; do
      rel="${rel#./}"
      echo "  Delete \"\$INSTDIR\\${rel//\//\\}\""
    done
    (cd "$stage" && find . -mindepth 1 -type d | sort -r) | while read -r rel; do
      rel="${rel#./}"
      echo "  RMDir \"\$INSTDIR\\${rel//\//\\}\""
    done
    echo '!macroend'
  } >"$files"
  local size_kb
  size_kb="$(du -sk "$stage" | cut -f1)"
  makensis -V2 -NOCD \
    -DVERSION="$version" -DOUTFILE="$installer" -DFILES="$files" \
    -DICON="$repo/resources/icons/pvesk.ico" -DSIZE_KB="$size_kb" \
    "$repo/resources/windows/vesk.nsi"
  log "installer: $installer ($(stat -c %s "$installer") bytes)"
  log "portable zip: $zip ($(stat -c %s "$zip") bytes)"
}

# Runs one step of the tests, timed, and keeps going; the summary says which
# failed.
failed=()
step() {
  local name="$1"; shift
  local started=$SECONDS status=0
  log "-- $name"
  "$@" || status=$?
  if [ "$status" -eq 0 ]; then
    log "-- $name: passed ($((SECONDS - started)) s)"
  else
    log "-- $name: FAILED with status $status ($((SECONDS - started)) s)"
    failed+=("$name")
  fi
}

e2e() {
  local case status=0
  for case in window error-ok cancel close nolayout pdf pdf-letter; do
    VESK_SCREENSHOT="${VESK_SCREENSHOT:-}" \
      bash tests/windows/pvesk.sh "$case" "$stage/pvesk.exe" "$build/bin/pvesk-nolayout.exe" || status=1
  done
  return "$status"
}

do_test() {
  # One test at a time: Wine keeps the user's regional settings in the
  # prefix's registry, rewritten by every program started under another locale.
  step "CTest under Wine (core, vesk-table, reference check)" ctest --preset windows -j 1
  # The program without its stored layout runs from the build folder, with
  # the staged DLLs beside it.
  local dll
  for dll in "$stage"/*.dll; do
    [ -e "$build/bin/$(basename "$dll")" ] || cp "$dll" "$build/bin/"
  done
  mkdir -p "$build/bin/platforms" "$build/bin/styles" "$build/bin/translations"
  cp "$stage/platforms/"*.dll "$build/bin/platforms/"
  cp "$stage/styles/"*.dll "$build/bin/styles/"
  cp "$stage/translations/"*.qm "$build/bin/translations/"
  step "pvesk.exe end to end under Wine" e2e
  step "installer: silent install, start, silent uninstall" \
    bash tests/windows/installer.sh "$dist/vesk-$version-windows-x64.exe"
  if [ "${#failed[@]}" -gt 0 ]; then
    log "failed: ${failed[*]}"
    return 1
  fi
  log "every Windows test passed"
}

case "$action" in
  build) do_build ;;
  package) do_build; do_stage; do_package ;;
  test) do_build; do_stage; do_package; do_test ;;
  *) die "unknown action $action (build, package or test)" ;;
esac
