#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes a minimal Debian root (debootstrap --variant=minbase) of SUITE in DIR, from this
# machine's own Debian archive: the address is the one APT uses here for this machine's release
# (apt-get indextargets), so nothing of the machine's APT configuration changes. The root's
# sources are SUITE and SUITE-updates, and SUITE-security where this machine has a security
# archive; no service starts in it (policy-rc.d). DIR must not exist; it is made as DIR.new and
# moved into place only when complete, so that an interrupted run leaves no half-made root.
# debootstrap's log is DIR.log.
#
# usage: bash tools/make_root.sh SUITE DIR   (as root; tools/debian13.sh and tools/fresh.sh use it)
set -euo pipefail
suite=$1
dir=$2
new=$dir.new
log=$dir.log
. /etc/os-release

# "Site" is the archive's address as the sources give it, for the first Packages index of a suite.
site() {
    apt-get indextargets --format '$(SITE)' "Release: $1" 'Identifier: Packages' | head -n 1
}
mirror=$(site "$VERSION_CODENAME")
[ -n "$mirror" ] || { echo "make_root.sh: no APT source for $VERSION_CODENAME on this machine" >&2; exit 1; }
security=$(site "$VERSION_CODENAME-security")
# Every package the tests need is in main.
components=main

[ ! -e "$dir" ] || { echo "make_root.sh: $dir exists already" >&2; exit 1; }
if findmnt -rn -o TARGET | grep -qF "$new"; then
    echo "make_root.sh: $new has mounts; unmount them first" >&2
    exit 1
fi
rm -rf --one-file-system "$new"
echo "Making a Debian $suite root from $mirror (about 2 minutes; log: $log)"
# In a mount namespace of its own, so that debootstrap's mounts of /proc and /sys go with it; it
# dies with this script.
setpriv --pdeathsig KILL unshare --mount --propagation private --fork --kill-child \
    debootstrap --variant=minbase --components="$components" "$suite" "$new" "$mirror" \
    >"$log" 2>&1 || {
    tail -n 20 "$log" >&2
    echo "make_root.sh: debootstrap failed; its log: $log" >&2
    exit 1
}
rm -f "$new/etc/apt/sources.list"
{
    printf 'Types: deb\nURIs: %s\nSuites: %s %s-updates\nComponents: %s\n' "$mirror" "$suite" "$suite" "$components"
    printf 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n'
    if [ -n "$security" ]; then
        printf '\nTypes: deb\nURIs: %s\nSuites: %s-security\nComponents: %s\n' "$security" "$suite" "$components"
        printf 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n'
    fi
} >"$new/etc/apt/sources.list.d/debian.sources"
[ -n "$security" ] || echo "Debian $suite root: this machine has no security archive configured; $suite-security left out"
# No services start in the root: what runs in it starts what it needs itself.
printf '#!/bin/sh\nexit 101\n' >"$new/usr/sbin/policy-rc.d"
chmod 755 "$new/usr/sbin/policy-rc.d"
mv "$new" "$dir"
