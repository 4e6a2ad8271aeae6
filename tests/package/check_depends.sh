#!/usr/bin/env bash
# The dependencies of the Debian package that check_package.sh built: each
# package named once, none pinned to one exact version, and none on a Qt ABI
# virtual package (qt6-base-abi, qt6-base-private-abi), which only a program
# using Qt's private API needs, and which keeps the package off every other
# release's Qt.
#
# usage: check_depends.sh WORK_DIR
set -uo pipefail

debs=("$1"/*.deb)
if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "FAIL: no single package in $1 (package.debian builds it): ${debs[*]}"
  exit 1
fi
failures=0
for field in Pre-Depends Depends Recommends; do
  value=$(dpkg-deb -f "${debs[0]}" "$field")
  [ -n "$value" ] || continue
  echo "$field: $value"
  declare -A seen=()
  while IFS= read -r relation; do
    [ -n "$relation" ] || continue
    name=${relation%% *}
    if [ -n "${seen[$name]:-}" ]; then
      echo "FAIL: $field names $name twice"
      failures=$((failures + 1))
    fi
    seen[$name]=1
    case "$relation" in
      *-abi|*-abi\ *)
        echo "FAIL: $field: $relation pins the package to the Qt it was built with"
        failures=$((failures + 1)) ;;
      *'(= '*)
        echo "FAIL: $field: $relation asks for one exact version"
        failures=$((failures + 1)) ;;
    esac
  # One relation a line, each alternative of an "a | b" on its own.
  done < <(tr ',|' '\n\n' <<<"$value" | sed 's/^ *//; s/ *$//')
  unset seen
done
echo "== $failures problem(s)"
[ "$failures" -eq 0 ]
