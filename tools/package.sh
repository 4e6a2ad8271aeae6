#!/usr/bin/env bash
# Builds the Debian package from scratch: a release build with Debian's
# hardening flags (the `package` preset), the tests on that very build
# (everything but the end-to-end tests: the core, vesk-table, the reference
# check, the widgets, and the package check with lintian), then the .deb.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh test

jobs="$(nproc)"
cmake --preset package
cmake --build --preset package -j "$jobs"
ctest --preset package -j "$jobs"
cpack --preset package

deb=$(ls build/package/vesk_*.deb)
echo "== $deb: $(stat -c %s "$deb") bytes"
echo "Install it with: sudo apt-get install ./$deb"
