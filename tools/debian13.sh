#!/usr/bin/env bash
# The Linux test suite on Debian 13 (trixie: Qt 6.8.2, GCC 14), in a root
# made fresh from Debian's archive on every run, so that a missing install
# step shows here:
#
#   1. debootstrap makes a minimal trixie root in a new folder;
#   2. the Debian package given (built on Debian 12) is installed there with
#      `apt-get install ./….deb`, as a user installs it, before anything
#      else: apt resolves its dependencies on the minimal root;
#   3. it gets a copy of the tree's tracked files (never the build folders);
#   4. inside, tools/setup.sh installs the `linux` group, the `ci` preset is
#      built (warnings as errors) and CTest runs the whole `ci` suite but
#      reference.vesk-table (`ctest --preset ci -E '^reference\.vesk-table$'`),
#      the end-to-end tests after the others (vesk_e2e_jobs in lib.sh), with
#      tools/test.sh's VESK_TESTS_REQUIRE_ALL passed on: the core,
#      vesk-table and its manual pages' examples, the widgets, the
#      reference model's self-check, the structure and start-up checks, the
#      desktop entry as installed (desktop_install), the fixed slices of the
#      sweep (sweep.format, sweep.year), the fuzz corpus replayed by the
#      plain build (fuzz-numtext.corpus), every end-to-end test on X11 and
#      on Wayland, Orca, the hostile client, and the Debian package with
#      trixie's lintian, appstreamcli and desktop-file-validate. Left out,
#      as they do not depend on the release or Qt: the long comparison with
#      the reference model (reference.vesk-table), the sanitizer build and
#      the fuzzing itself. They run on Debian 12 and under Wine.
#   5. the installed /usr/bin/pvesk runs one end-to-end case on X11: the
#      window, a press of 1000 / 4 / 3, Close, exit status 0;
#   6. on every exit, passed, failed or stopped by INT, TERM or HUP (exit
#      status 130, 143, 129): this script's processes and every process
#      whose root is the chroot are ended (TERM, then KILL), and the mounts
#      below the root are undone (umount, else a lazy umount -l). Then the
#      folder of the run, the root and its logs with it, is removed, and the
#      stage ends with the status of its steps. Only if a mount is still
#      there after that is the folder kept: the mounts are listed and the
#      stage fails (exit status 1), since removing the folder would reach
#      into the machine's /dev or /proc.
#
#   tools/debian13.sh [PACKAGE.deb]
#
# The package is the argument or VESK_DEBIAN13_PACKAGE (tools/test.sh hands
# over the one its Debian 12 stage built); without one, steps 2 and 5 are
# skipped, and the stage says so. Runs as root (through sudo otherwise). The
# .deb files apt downloads are kept between runs in VESK_DEBIAN13_CACHE
# (default ~/.cache/vesk/debian13), copied in and out, so that two runs never
# share a file that apt writes.
# VESK_DEBIAN_MIRROR names the archive (default http://deb.debian.org/debian),
# VESK_DEBIAN13_WORK the folder the root is made in (default /var/tmp).
#
# Every server a test starts inside shares the machine's network and its
# abstract sockets: the X servers choose a free display with -displayfd, and
# the buses, sway and Orca listen on sockets in each test's own folder.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

cache="${VESK_DEBIAN13_CACHE:-$HOME/.cache/vesk/debian13}"
package="${1:-${VESK_DEBIAN13_PACKAGE:-}}"
if [ -n "$package" ]; then
  [ -f "$package" ] || { echo "tools/debian13.sh: no package $package" >&2; exit 1; }
  package="$(realpath "$package")"
fi
if [ "$(id -u)" -ne 0 ]; then
  exec sudo VESK_DEBIAN13_CACHE="$cache" VESK_DEBIAN_MIRROR="${VESK_DEBIAN_MIRROR:-}" \
    VESK_TESTS_REQUIRE_ALL="${VESK_TESTS_REQUIRE_ALL:-}" VESK_E2E_JOBS="${VESK_E2E_JOBS:-}" \
    VESK_DEBIAN13_WORK="${VESK_DEBIAN13_WORK:-}" VESK_DEBIAN13_PACKAGE="$package" bash "$0"
fi
mirror="${VESK_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
jobs="$(nproc)"
e2e_jobs="$(vesk_e2e_jobs)"
command -v debootstrap >/dev/null || { echo "debootstrap is not installed (bash tools/setup.sh test installs it)" >&2; exit 1; }

stage_start=$SECONDS
step_start=$SECONDS
step() {
  echo "== Debian 13: $* (stage at $((SECONDS - stage_start)) s)"
  step_start=$SECONDS
}
step_done() { echo "-- $((SECONDS - step_start)) s"; }

mkdir -p "$cache/debootstrap" "$cache/archives"
work="$(mktemp -d "${VESK_DEBIAN13_WORK:-/var/tmp}/vesk-debian13-XXXXXX")"
work="$(realpath "$work")"
root="$work/root"
mkdir "$root"

# The processes whose root is the chroot's: all were started by this stage.
inside_pids() {
  find /proc -mindepth 2 -maxdepth 2 -name root -lname "$root" 2>/dev/null |
    sed -n 's|^/proc/\([0-9]*\)/root$|\1|p'
}
mounts_below() { findmnt -rn -o TARGET | grep -F "$root/" | sort -r || true; }
# This script's own processes below PID, children first.
descendants() {
  local c
  for c in $(ps -o pid= --ppid "$1"); do
    descendants "$c"
    echo "$c"
  done
}
# Each step runs in the background and is waited for, so that a signal to
# this script ends it at once, rather than after the step.
run() {
  "$@" &
  wait "$!"
}

cleanup() {
  local status=$? pids m tries
  trap - EXIT INT TERM HUP
  set +e
  pids="$(descendants $$)"
  if [ -n "$pids" ]; then
    kill -TERM $pids 2>/dev/null
    sleep 1
    pids="$(descendants $$)"
    [ -z "$pids" ] || kill -KILL $pids 2>/dev/null
  fi
  pids="$(inside_pids)"
  if [ -n "$pids" ]; then
    echo "ending what still runs in the root: $(echo $pids)" >&2
    kill -TERM $pids 2>/dev/null
    for tries in 1 2 3 4 5 6 7 8 9 10; do
      [ -n "$(inside_pids)" ] || break
      sleep 0.5
    done
    pids="$(inside_pids)"
    [ -z "$pids" ] || kill -KILL $pids 2>/dev/null
    sleep 0.5
  fi
  for m in $(mounts_below); do
    umount "$m" 2>/dev/null || umount -l "$m"
  done
  if [ -n "$(mounts_below)" ]; then
    # Never remove a folder that still has the machine's /dev or /proc in it.
    echo "still mounted below $root; the root is kept:" >&2
    mounts_below >&2
    exit 1
  fi
  rm -rf --one-file-system "$work"
  echo "== Debian 13: root removed; the stage took $((SECONDS - stage_start)) s"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

step "debootstrap trixie from $mirror"
# Two runs at a time would both write the cache: one after the other.
run flock "$cache/debootstrap.lock" \
  debootstrap --variant=minbase --cache-dir="$cache/debootstrap" trixie "$root" "$mirror" \
  >"$work/debootstrap.log" 2>&1 || { tail -n 30 "$work/debootstrap.log" >&2; exit 1; }
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror trixie main
deb $mirror trixie-updates main
deb ${mirror%/debian}/debian-security trixie-security main
EOF
# The root is thrown away after the run: dpkg need not wait for the disk,
# and man-db need not index every manual page installed (the package check
# reads its pages by file name).
echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/vesk-unsafe-io"
echo "man-db man-db/auto-update boolean false" | chroot "$root" debconf-set-selections
step_done

step "mounts"
mount -t proc proc "$root/proc"
mount -t sysfs -o ro,nosuid,nodev,noexec sysfs "$root/sys"
mount --bind /dev "$root/dev"
mount --make-private "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount --make-private "$root/dev/pts"
# A /dev/shm of its own: nothing shared with the machine's.
mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
cp /etc/resolv.conf "$root/etc/resolv.conf"
step_done

# Runs a command in the root with a plain environment.
inside() {
  chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    VESK_TESTS_REQUIRE_ALL="${VESK_TESTS_REQUIRE_ALL:-}" "$@"
}
cp -l "$cache/archives/"*.deb "$root/var/cache/apt/archives/" 2>/dev/null ||
  cp "$cache/archives/"*.deb "$root/var/cache/apt/archives/" 2>/dev/null || true

if [ -n "$package" ]; then
  step "the Debian 12 package, installed first: apt-get install ./$(basename "$package")"
  echo "Depends: $(dpkg-deb -f "$package" Depends)"
  mkdir -m 755 "$root/tmp/vesk-package"
  install -m 644 "$package" "$root/tmp/vesk-package/"
  run inside sh -c "apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y \
      /tmp/vesk-package/$(basename "$package")" >"$work/package.log" 2>&1 || {
    tail -n 30 "$work/package.log" >&2
    echo "the Debian 12 package does not install on a fresh Debian 13" >&2
    exit 1
  }
  grep -E '^[0-9]+ upgraded' "$work/package.log" || true
  inside dpkg-query -W -f='${Package} ${Version}: ${Status}\n' vesk
  step_done
else
  echo "== Debian 13: no package given: its install and its window are not tried"
fi

step "the tree's tracked files"
mkdir -p "$root/src"
(
  cd "$VESK_REPO"
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    # As they are in the working tree, so that what is tested here is what
    # the other stages test; a tracked file deleted there is left out.
    git ls-files -z --cached | while IFS= read -r -d '' f; do
      [ -e "$f" ] || [ -L "$f" ] && printf '%s\0' "$f"
    done | tar --null -T - -cf -
  else
    tar --exclude=./build -cf - .
  fi
) | tar -C "$root/src" -xf -
step_done

step "tools/setup.sh linux"
status=0
run inside bash -c 'cd /src && bash tools/setup.sh linux' >"$work/setup.log" 2>&1 || status=$?
# Kept for the next run, whatever happened (as links where they can be: a
# run at the same time never sees half a file).
cp -n -l "$root/var/cache/apt/archives/"*.deb "$cache/archives/" 2>/dev/null ||
  cp -n "$root/var/cache/apt/archives/"*.deb "$cache/archives/" 2>/dev/null || true
rm -f "$root/var/cache/apt/archives/"*.deb
if [ "$status" -ne 0 ]; then
  tail -n 40 "$work/setup.log" >&2
  echo "tools/setup.sh linux failed on Debian 13 (exit status $status)" >&2
  exit 1
fi
grep -E '^(installing|[0-9]+ upgraded)' "$work/setup.log" | sed 's/^installing \(.\{200\}\).*/installing \1 .../'
inside sh -c 'echo "Qt $(dpkg-query -W -f="\${Version}" qt6-base-dev), $(g++ --version | head -n 1), $(cmake --version | head -n 1)"'
step_done

step "build the ci preset with $jobs jobs"
run inside bash -c "cd /src && cmake --preset ci >/dev/null && cmake --build --preset ci -j $jobs" \
  >"$work/build.log" 2>&1 || { tail -n 60 "$work/build.log" >&2; echo "the ci build failed on Debian 13" >&2; exit 1; }
tail -n 1 "$work/build.log"
step_done

step "the Linux suite (ctest -j $jobs, the end-to-end tests -j $e2e_jobs)"
# Both runs, whatever the first gives: a failure shows with all the others.
suite_status=0
run inside bash -c "cd /src && ctest --preset ci -j $jobs -LE '^e2e\$' -E '^reference\\.vesk-table\$'" || suite_status=$?
run inside bash -c "cd /src && ctest --preset ci -j $e2e_jobs -L '^e2e\$'" || suite_status=$?
[ "$suite_status" -eq 0 ] || {
  echo "tests failed on Debian 13" >&2
  exit 1
}
step_done

if [ -n "$package" ]; then
  step "the installed /usr/bin/pvesk on X11: a press, Close"
  run inside bash -c "cd /src && bash tests/e2e/close.sh button /usr/bin/pvesk" || {
    echo "the Debian 12 package's pvesk failed on Debian 13" >&2
    exit 1
  }
  step_done
fi
