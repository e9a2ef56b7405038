#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from the working tree (edits not yet committed included) with
# the files in debian/, in a copy of the tree under OUT_DIR, and leaves
# OUT_DIR/kalvetra_<version>+deb<release>u1_<arch>.deb. Prints the package's path as its last line.
#
# A package built on Debian 13 needs 13's libraries and does not install on 12, so each release
# gets its own, told apart by the version: 1.0.0+deb12u1 on Debian 12, 1.0.0+deb13u1 on 13. The
# copy's changelog gets an entry for that version on top.
#
# usage: tools/package.sh OUT_DIR
set -euo pipefail
out=$(realpath -m "$1")
cd "$(dirname "$0")/.."

rm -rf "$out/tree"
mkdir -p "$out/tree/kalvetra"
# The tree as it stands, without builds and without the repository's history.
tar -c --exclude=./build --exclude='./build-*' --exclude=./.git --exclude=./.cache \
    --exclude=./debian/build --exclude=./debian/kalvetra --exclude=./debian/.debhelper \
    --exclude=./debian/files --exclude='./debian/*.substvars' --exclude=./debian/debhelper-build-stamp . |
    tar -x -C "$out/tree/kalvetra"
. /etc/os-release
[ -n "${VERSION_ID:-}" ] || { echo "no Debian release number in /etc/os-release" >&2; exit 1; }
changelog=$out/tree/kalvetra/debian/changelog
field() { dpkg-parsechangelog -l "$changelog" -S "$1"; }
version=$(field Version)+deb${VERSION_ID%%.*}u1
{
    printf 'kalvetra (%s) %s; urgency=medium\n\n' "$version" "$VERSION_CODENAME"
    printf '  * Built for Debian %s (%s).\n\n' "${VERSION_ID%%.*}" "$VERSION_CODENAME"
    # A second after the entry it builds, so that the build's time stays the tree's own.
    printf ' -- %s  %s\n\n' "$(field Maintainer)" "$(LC_ALL=C date -u -R -d "@$(($(field Timestamp) + 1))")"
    cat "$changelog"
} >"$changelog.new"
mv "$changelog.new" "$changelog"
(
    cd "$out/tree/kalvetra"
    DEB_BUILD_OPTIONS="nocheck parallel=8" dpkg-buildpackage --build=binary -us -uc
) >"$out/build.log" 2>&1 || {
    tail -n 40 "$out/build.log" >&2
    echo "package build failed; the whole log is $out/build.log" >&2
    exit 1
}
deb=kalvetra_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb
rm -f "$out"/kalvetra_*.deb
mv "$out/tree/$deb" "$out/$deb"
echo "$out/$deb"
