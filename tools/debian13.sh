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

# The machine's Debian archive and security archive with their components, from its APT
# sources in either format: "SUITE URI COMPONENTS..." for each suite.
suites() {
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        awk '$1 == "deb" { i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) ++i; ++i }
                           printf "%s %s", $(i + 1), $i
                           for (j = i + 2; j <= NF; ++j) printf " %s", $j
                           print "" }' "$file"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk 'BEGIN { RS = "" }
             { types = uris = suites = components = ""; n = split($0, lines, "\n")
               for (i = 1; i <= n; ++i) {
                   if (lines[i] ~ /^#/) continue
                   split(lines[i], kv, /:[ \t]*/)
                   value = substr(lines[i], index(lines[i], ":") + 1); sub(/^[ \t]+/, "", value)
                   if (kv[1] == "Types") types = value
                   if (kv[1] == "URIs") { split(value, u, /[ \t]+/); uris = u[1] }
                   if (kv[1] == "Suites") suites = value
                   if (kv[1] == "Components") components = value }
               if (types !~ /(^|[ \t])deb($|[ \t])/) next
               m = split(suites, s, /[ \t]+/)
               for (j = 1; j <= m; ++j) print s[j], uris, components }' "$file"
    done
}
archive() { suites | awk -v suite="$1" '$1 == suite { $1 = ""; sub(/^ /, ""); print; exit }'; }
mirror=$(archive "$VERSION_CODENAME" | cut -d ' ' -f 1)
[ -n "$mirror" ] || { echo "debian13.sh: no APT source for $VERSION_CODENAME on this machine" >&2; exit 1; }
security=$(archive "$VERSION_CODENAME-security" | cut -d ' ' -f 1)
# Every package the tests need is in main.
components=main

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
    setpriv --pdeathsig KILL \
    unshare --mount --pid "${net[@]}" --fork --kill-child --propagation private bash -c '
        set -e
        mount -t proc proc "$ROOT/proc"
        mount -t sysfs -o ro sysfs "$ROOT/sys" 2>/dev/null || true
        mount --rbind /dev "$ROOT/dev"
        mount -t tmpfs -o mode=1777 tmpfs "$ROOT/dev/shm"
        mount -t tmpfs -o mode=1777 tmpfs "$ROOT/tmp"
        mount -t tmpfs -o mode=755 tmpfs "$ROOT/run"
        mkdir -p "$ROOT/run/lock" "$ROOT$QT_CACHE"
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

# The root, made in a new folder and moved into place only when complete: a folder an
# interrupted run left is made again.
if [ ! -d "$root" ]; then
    new=$base/new
    if findmnt -rn -o TARGET | grep -qF "$new"; then
        echo "debian13.sh: $new has mounts; unmount them first" >&2
        exit 1
    fi
    rm -rf "$new"
    echo "Making the Debian 13 root from $mirror (about 2 minutes)"
    # In a mount namespace of its own, so that debootstrap's mounts of /proc and /sys go with it.
    setpriv --pdeathsig KILL unshare --mount --propagation private --fork --kill-child \
        debootstrap --variant=minbase --components="$components" trixie "$new" "$mirror" \
        >"$base/debootstrap.log" 2>&1 9>&- &
    running=$!
    wait "$running" || {
        tail -n 20 "$base/debootstrap.log" >&2
        echo "debootstrap failed; its log: $base/debootstrap.log" >&2
        exit 1
    }
    running=
    rm -f "$new/etc/apt/sources.list"
    {
        printf 'Types: deb\nURIs: %s\nSuites: trixie trixie-updates\nComponents: %s\n' "$mirror" "$components"
        printf 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n'
        if [ -n "$security" ]; then
            printf '\nTypes: deb\nURIs: %s\nSuites: trixie-security\nComponents: %s\n' "$security" "$components"
            printf 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n'
        fi
    } >"$new/etc/apt/sources.list.d/debian.sources"
    # No services start in the root: the tests start what they need themselves.
    printf '#!/bin/sh\nexit 101\n' >"$new/usr/sbin/policy-rc.d"
    chmod 755 "$new/usr/sbin/policy-rc.d"
    mv "$new" "$root"
fi
[ -n "$security" ] || echo "Debian 13 root: this machine has no security archive configured; trixie-security left out"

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
    dpkg --configure -a
    apt-get update -qq
    apt-get -y -qq -o Dpkg::Options::=--force-confold upgrade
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
echo "Debian 13 leg: passed (left out: ${excluded//[\^\$]/})"
