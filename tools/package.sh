#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from the working tree (edits not yet committed included) with
# the files in debian/, in a copy of the tree under OUT_DIR, and leaves
# OUT_DIR/kalvetra_<version>_<arch>.deb. Prints the package's path as its last line.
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
(
    cd "$out/tree/kalvetra"
    DEB_BUILD_OPTIONS="nocheck parallel=8" dpkg-buildpackage --build=binary -us -uc
) >"$out/build.log" 2>&1 || {
    tail -n 40 "$out/build.log" >&2
    echo "package build failed; the whole log is $out/build.log" >&2
    exit 1
}
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
deb=kalvetra_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb
rm -f "$out"/kalvetra_*.deb
mv "$out/tree/$deb" "$out/$deb"
echo "$out/$deb"
