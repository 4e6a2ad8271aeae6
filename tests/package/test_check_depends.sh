#!/usr/bin/env bash
# check_depends.sh catches what it is there for: each case is a small
# package with one Depends field, built with dpkg-deb, and the lines and
# exit status of the check on it.
#
# usage: test_check_depends.sh WORK_DIR
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
work=$1
rm -rf "$work"
mkdir -p "$work"
failures=0

# case NAME DEPENDS EXPECTED-STATUS [EXPECTED FAIL LINE...]
case_() {
  local name=$1 depends=$2 status=$3 out got
  shift 3
  rm -rf "$work/tree" "$work/deb"
  mkdir -p "$work/tree/DEBIAN" "$work/deb"
  printf '%s\n' "Package: fake" "Version: 1.0" "Architecture: all" \
    "Maintainer: Nobody <nobody@vesk.invalid>" "Depends: $depends" \
    "Description: a package for the check" " It holds nothing." >"$work/tree/DEBIAN/control"
  dpkg-deb -b "$work/tree" "$work/deb/fake.deb" >/dev/null || { echo "FAIL: $name: dpkg-deb"; exit 1; }
  out=$(bash "$here/check_depends.sh" "$work/deb")
  got=$?
  local lines expected
  lines=$(grep '^FAIL' <<<"$out")
  expected=$(printf '%s\n' "$@")
  if [ "$got" -ne "$status" ] || [ "$lines" != "$expected" ]; then
    echo "FAIL: $name: exit status $got (expected $status), lines:"
    echo "$out"
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
}

case_ "shared libraries and a font, with alternatives" \
  "libc6 (>= 2.34), libqt6core6 (>= 6.4.0) | libqt6core6t64, fonts-liberation2" 0
case_ "Debian 12's Qt ABI pin, twice" \
  "libc6 (>= 2.34), qt6-base-abi (= 6.4.2), libqt6gui6 (>= 6.4.0), qt6-base-abi (= 6.4.2)" 1 \
  "FAIL: Depends: qt6-base-abi (= 6.4.2) pins the package to the Qt it was built with" \
  "FAIL: Depends names qt6-base-abi twice" \
  "FAIL: Depends: qt6-base-abi (= 6.4.2) pins the package to the Qt it was built with"
case_ "Debian 13's private ABI, as an alternative" \
  "libc6 (>= 2.34), libqt6core6t64 | qt6-base-private-abi (= 6.8.2)" 1 \
  "FAIL: Depends: qt6-base-private-abi (= 6.8.2) pins the package to the Qt it was built with"
case_ "a library named twice, once with an exact version" \
  "libqt6widgets6 (>= 6.4.0), libqt6widgets6 (= 6.4.2)" 1 \
  "FAIL: Depends names libqt6widgets6 twice" \
  "FAIL: Depends: libqt6widgets6 (= 6.4.2) asks for one exact version"

echo "== $failures case(s) failed"
[ "$failures" -eq 0 ]
