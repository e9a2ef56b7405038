#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The test command once more, on Debian 13 (trixie), from a Debian 12 machine: tools/dev.sh test
# runs this at its end, so that one run tests both releases.
#
# The Debian 13 root is made once per machine with debootstrap from the machine's own Debian
# archive (the URIs of its APT sources; nothing of the machine's APT configuration changes) and
# kept, under a lock, in
#   ${KALVETRA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kalvetra}/debian13/root
# Each run brings it up to date and copies the tree into it (its build folders are the root's
# own). Everything that needs the network comes first: the packages the test command needs on
# 13. The Windows build is not made again there: the one this machine made is tested under
# Debian 13's Wine as it is. Then the test
# command runs in the root in PID, network and mount namespaces of its own, loopback only, with a
# fresh /tmp: its X servers, buses and Orca never meet the machine's, and what a killed run left
# in /tmp cannot trip the next. Every mount is made inside those namespaces and goes with them,
# also when a test fails or the run is interrupted.
#
# With CI set, the package built on this machine (Debian 12's, in build/test/package) is also
# installed in the root, started from its desktop entry and purged again.
#
# usage: bash tools/debian13.sh   (as root, or through sudo; KALVETRA_DEBIAN13=0 skips it)
set -euo pipefail
cd "$(dirname "$0")/.."
tree=$PWD

. /etc/os-release
if [ "${KALVETRA_DEBIAN13:-1}" = 0 ]; then
    echo "Debian 13 leg skipped: KALVETRA_DEBIAN13=0"
    exit 0
fi
if [ "${ID:-}" != debian ] || [ "${VERSION_ID:-}" != 12 ]; then
    echo "Debian 13 leg skipped: it runs from Debian 12; this machine is ${PRETTY_NAME:-unknown}"
    exit 0
fi
cache=${KALVETRA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kalvetra}
if [ "$(id -u)" -ne 0 ]; then
    exec sudo env KALVETRA_CACHE="$cache" CI="${CI:-}" KALVETRA_QT_WINDOWS="${KALVETRA_QT_WINDOWS:-}" \
        KALVETRA_TEST_EXCLUDE="${KALVETRA_TEST_EXCLUDE:-}" bash "$0" "$@"
fi

# What this script and tools/make_root.sh run beyond Debian's essential packages: debootstrap
# (with the archive's keys and gpgv, which it checks the archive's signatures with), unshare,
# setpriv, flock and findmnt (util-linux, mount), ip (iproute2).
. tools/install_missing.sh
KALVETRA_APT_LOG=$cache/debian13/apt.log \
    install_missing debootstrap debian-archive-keyring gpgv util-linux mount iproute2 tar findutils

# Tests the Debian 13 leg leaves out until the work they wait for lands, each as
# "NAME|reason" (printed); none now.
leave_out=(
)
# A developer's own leave-outs (a ctest -E expression, as tools/dev.sh test takes it) come too,
# e.g. KALVETRA_TEST_EXCLUDE=OrcaTest where an Orca of theirs runs already.
excluded=${KALVETRA_TEST_EXCLUDE:-}
[ -z "$excluded" ] || echo "Debian 13 leg leaves out what KALVETRA_TEST_EXCLUDE names: $excluded"
for entry in "${leave_out[@]}"; do
    echo "Debian 13 leg leaves out ${entry%%|*}: ${entry#*|}"
    excluded+="${excluded:+|}^${entry%%|*}\$"
done

running=
# An interrupted run ends the namespace's processes (and so its mounts) and says whether any
# mount under the root is left.
finish() {
    local status=$?
    [ -z "$running" ] || kill -KILL "$running" 2>/dev/null || true
    [ "$status" -eq 0 ] || echo "Debian 13 leg: failed or interrupted (exit status $status)" >&2
    wait 2>/dev/null || true
    if findmnt -rn -o TARGET | grep -qF "$cache/debian13/"; then
        echo "debian13.sh: mounts left under $cache/debian13:" >&2
        findmnt -rn -o TARGET | grep -F "$cache/debian13/" >&2
    fi
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

base=$cache/debian13
root=$base/root
mkdir -p "$base"
exec 9>"$base/lock"
flock 9

# Runs a command in the root: in a mount and PID namespace of its own (with --net also a network
# namespace with loopback alone), /proc, /dev, a fresh /tmp and /run, and this tree and Qt for
# Windows' cache folder each at its own path. Everything in it dies with it, and it dies with
# this script (also when this is killed outright); its mounts go with its namespace.
# inside [--net] [--qt-ro] SCRIPT [VAR=VALUE...]
inside() {
    local net=() qt_ro=
    [ "$1" = --net ] && { net=(--net); shift; }
    [ "$1" = --qt-ro ] && { qt_ro=ro; shift; }
    local script=$1
    shift
    ROOT=$root TREE=$tree QT_CACHE=$cache/qt-windows QT_RO=$qt_ro NET="${net[*]}" SCRIPT=$script \
    TOOLS=$tree/tools \
    setpriv --pdeathsig KILL \
    unshare --mount --pid "${net[@]}" --fork --kill-child --propagation private bash -c '
        set -e
        . "$TOOLS/root_mounts.sh"
        mount_root_basics "$ROOT"
        mkdir -p "$ROOT$QT_CACHE"
        mount --bind "$QT_CACHE" "$ROOT$QT_CACHE"
        [ -z "$QT_RO" ] || mount -o remount,bind,ro "$ROOT$QT_CACHE"
        mkdir -p "$ROOT$TREE"
        mount --bind "$TREE" "$ROOT$TREE"
        [ -z "$NET" ] || ip link set lo up
        exec chroot "$ROOT" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            DEBIAN_FRONTEND=noninteractive "$@" bash -e -c "$SCRIPT"
    ' bash "$@" 9>&- &
    running=$!
    local status=0
    wait "$running" || status=$?
    running=
    return "$status"
}

# The root, made once (tools/make_root.sh makes it complete or not at all).
if [ ! -d "$root" ]; then
    bash tools/make_root.sh trixie "$root" 9>&- &
    running=$!
    wait "$running"
    running=
fi

# The tree as it stands (tracked and untracked files, not what git ignores), the root's build
# folders kept.
src=$root/work/kalvetra
mkdir -p "$src"
find "$src" -mindepth 1 -maxdepth 1 ! -name build -exec rm -rf {} +
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do [ -e "$file" ] || [ -L "$file" ] && printf '%s\0' "$file"; done |
        tar --null -T - -c | tar -x -C "$src"
else
    tar -c --exclude=./build --exclude=./.git . | tar -x -C "$src"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"

# The Windows build is not made again in the root: the one this machine's test command made
# (build/windows, with Qt for Windows from windows/build_qt.sh) is tested there as it is, under
# Debian 13's Wine, so that both releases test the one installer that ships. Its files name
# this tree's folders, so the tree is seen at its own path inside the root as well.
windows_build=$tree/build/windows
[ -f "$windows_build/dll-dirs.txt" ] || {
    echo "debian13.sh: no Windows build in $windows_build (tools/dev.sh test makes it first)" >&2
    exit 1
}
mkdir -p "$cache/qt-windows"

echo "Debian 13 root: updating it and installing what the test command needs"
inside '
    {
        dpkg --configure -a
        apt-get update -q
        apt-get -y -q -o Dpkg::Options::=--force-confold upgrade
    } >/var/log/kalvetra-upgrade.log 2>&1 || {
        tail -n 20 /var/log/kalvetra-upgrade.log >&2
        echo "Debian 13 root: the upgrade failed; its log: /var/log/kalvetra-upgrade.log in the root" >&2
        exit 1
    }
    cd /work/kalvetra
    bash tools/dev.sh test-packages
'

host_deb=$root/work/host-deb
rm -rf "$host_deb"
if [ -n "${CI:-}" ]; then
    mkdir -p "$host_deb"
    cp build/test/package/kalvetra_*+deb12u1_amd64.deb "$host_deb/" ||
        { echo "debian13.sh: no Debian 12 package in build/test/package to install on 13" >&2; exit 1; }
fi
desktop_id=$(sed -n 's/^set(KALVETRA_DESKTOP_ID \(.*\))$/\1/p' CMakeLists.txt)

echo "Debian 13 root: bash tools/dev.sh test, on loopback alone"
inside --net --qt-ro '
    cd /work/kalvetra
    bash tools/dev.sh test
    if [ -n "$CI" ]; then
        echo "--- Debian 12 package on Debian 13"
        bash tests/package/round_trip_test.sh /work/host-deb "$DESKTOP_ID"
    else
        echo "Debian 12 package on Debian 13 skipped: set CI=1 to install it in the root"
    fi
' CI="${CI:-}" KALVETRA_TEST_EXCLUDE="$excluded" DESKTOP_ID="$desktop_id" \
    KALVETRA_WINDOWS_BUILT="$windows_build"
left_out=${excluded//[\^\$]/}
echo "Debian 13 leg: passed (${left_out:+left out: }${left_out:-nothing left out})"
