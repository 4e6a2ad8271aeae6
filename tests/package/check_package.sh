#!/usr/bin/env bash
# Builds the Debian package of a build tree with CPack and puts it through
# Debian's own checkers: lintian (pedantic, every tag that is not overridden
# fails), appstreamcli on its metainfo, desktop-file-validate on its menu
# entry, mandoc and man on its manual pages. The package is only unpacked
# (dpkg-deb -x), never installed.
#
# usage: check_package.sh BUILD_DIR WORK_DIR [CPACK]
set -uo pipefail

build_dir=$1
work=$2
cpack=${3:-cpack}

missing=()
for tool in "$cpack" lintian dpkg-deb appstreamcli desktop-file-validate mandoc man; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "missing tools: ${missing[*]} (bash tools/setup.sh installs them)"
  exit 1
fi

rm -rf "$work"
mkdir -p "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

echo "== cpack"
if ! "$cpack" -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack could not build the package"
  exit 1
fi
debs=("$work"/*.deb)
if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "FAIL: cpack made ${#debs[@]} packages: ${debs[*]}"
  exit 1
fi
deb=${debs[0]}
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"

# The metainfo's tolerated tags. cid-desktopapp-is-not-rdns, as in
# resources/check-install.cmake: the project owns no domain for a reverse-DNS
# id, so the id stays "pvesk"; and from AppStream 1.0 on (Debian 13)
# url-homepage-missing, since the project has no web address and invents
# none. AppStream 0.16 (Debian 12) knows no such tag and refuses its name; it
# takes the last --override only, so the tags go in one list.
overrides=cid-desktopapp-is-not-rdns=info
as_major=$(appstreamcli --version 2>/dev/null | sed -n 's/.*version: *\([0-9][0-9]*\)\..*/\1/p')
[ "${as_major:-0}" -lt 1 ] || overrides+=,url-homepage-missing=info

echo "== lintian --info --display-info --pedantic"
# Overridden tags are not shown and do not count; an override that no
# longer matches is itself a tag and fails.
lintian_options=()
# lintian's AppStream check runs appstreamcli validate-tree, which takes no
# overrides, and AppStream 1.0 counts both tolerated tags above as warnings
# there. So there its one summary tag is left to the same check run below
# with the overrides, over the same unpacked tree.
[ "${as_major:-0}" -lt 1 ] || lintian_options+=(--suppress-tags appstream-metadata-validation-failed)
lintian_out=$(lintian --info --display-info --pedantic --fail-on error,warning,info,pedantic \
                "${lintian_options[@]}" --color never "$deb" 2>&1)
lintian_rc=$?
[ -n "$lintian_out" ] && echo "$lintian_out"
if [ "$lintian_rc" -ne 0 ] || grep -q '^[EWIPX]: ' <<<"$lintian_out"; then
  fail "lintian (exit status $lintian_rc)"
fi

root="$work/root"
dpkg-deb -x "$deb" "$root"

echo "== appstreamcli validate --pedantic"
metainfo="$root/usr/share/metainfo/pvesk.metainfo.xml"
as_out=$(appstreamcli validate --pedantic --explain --no-net --no-color \
           --override="$overrides" "$metainfo" 2>&1)
as_rc=$?
echo "$as_out"
if [ "$as_rc" -ne 0 ] || grep -Eq '^[EW]: ' <<<"$as_out"; then
  fail "appstreamcli (exit status $as_rc)"
fi
if [ "${as_major:-0}" -ge 1 ]; then
  echo "== appstreamcli validate-tree (lintian's check, with the overrides)"
  tree_out=$(appstreamcli validate-tree --no-net --no-color --override="$overrides" "$root" 2>&1)
  tree_rc=$?
  echo "$tree_out"
  if [ "$tree_rc" -ne 0 ] || grep -Eq '^ *[EW]: ' <<<"$tree_out"; then
    fail "appstreamcli validate-tree (exit status $tree_rc)"
  fi
fi

echo "== desktop-file-validate"
desktop="$root/usr/share/applications/pvesk.desktop"
dfv_out=$(desktop-file-validate "$desktop" 2>&1)
dfv_rc=$?
echo "${dfv_out:-(nothing to report)}"
# It exits 0 on warnings and hints: any output fails.
if [ "$dfv_rc" -ne 0 ] || [ -n "$dfv_out" ]; then
  fail "desktop-file-validate (exit status $dfv_rc)"
fi

echo "== manual pages"
pages=()
while IFS= read -r -d '' page; do pages+=("$page"); done \
  < <(find "$root/usr/share/man" -name '*.1.gz' -print0 | sort -z)
for wanted in man1/pvesk.1.gz man1/vesk-table.1.gz de/man1/pvesk.1.gz de/man1/vesk-table.1.gz; do
  [ -f "$root/usr/share/man/$wanted" ] || fail "no manual page usr/share/man/$wanted"
done
for page in "${pages[@]}"; do
  name=${page#"$root/"}
  lint=$(mandoc -T lint -W style "$page" 2>&1)
  # man as lintian runs it: groff's warnings on, output thrown away.
  rendered=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
               "$page" 2>&1 >/dev/null)
  if [ -n "$lint" ] || [ -n "$rendered" ]; then
    fail "$name"
    [ -n "$lint" ] && echo "$lint"
    [ -n "$rendered" ] && echo "$rendered"
  else
    echo "$name: clean"
  fi
done

echo "== $failures problem(s)"
[ "$failures" -eq 0 ]
