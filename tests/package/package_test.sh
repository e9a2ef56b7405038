#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from the tree and checks it: lintian without error or warning,
# exactly the files a desktop program needs, its metadata and version. The package stays in
# OUT_DIR for round_trip_test.sh.
#
# usage: package_test.sh SOURCE_DIR OUT_DIR DESKTOP_ID VERSION
set -euo pipefail
source_dir=$1
out_dir=$2
id=$3
version=$4
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The package of this Debian release: its number in the version, and so in the file's name.
. /etc/os-release
deb_version=${version}+deb${VERSION_ID%%.*}u1
deb=$(bash "$source_dir/tools/package.sh" "$out_dir" | tail -n 1)
[ "$(basename "$deb")" = "kalvetra_${deb_version}_amd64.deb" ] ||
    fail "the package is $(basename "$deb"), not kalvetra_${deb_version}_amd64.deb"

echo "--- lintian"
lintian --fail-on error,warning --info "$deb" || fail "lintian reports an error or a warning"

# Exactly these files. dh_compress compresses the teachers' Markdown pages, as every document
# above 4 kB in usr/share/doc, and leaves their HTML as it is, for a browser to open.
expected=(
    usr/bin/kalvetra
    usr/share/applications/$id.desktop
    usr/share/doc/kalvetra/accessibility.html
    usr/share/doc/kalvetra/accessibility.md.gz
    usr/share/doc/kalvetra/changelog.gz
    usr/share/doc/kalvetra/copyright
    usr/share/doc/kalvetra/sources.html
    usr/share/doc/kalvetra/sources.md.gz
    usr/share/doc/kalvetra/teachers.html
    usr/share/doc/kalvetra/teachers.md.gz
    usr/share/icons/hicolor/32x32/apps/$id.png
    usr/share/icons/hicolor/48x48/apps/$id.png
    usr/share/icons/hicolor/64x64/apps/$id.png
    usr/share/icons/hicolor/256x256/apps/$id.png
    usr/share/icons/hicolor/scalable/apps/$id.svg
    usr/share/man/bg/man1/kalvetra.1.gz
    usr/share/man/man1/kalvetra.1.gz
    usr/share/metainfo/$id.metainfo.xml
)
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort)
diff <(printf '%s\n' "${expected[@]}" | sort) <(echo "$files") >/dev/null ||
    fail "the package's files differ from the expected ones:
$(diff <(printf '%s\n' "${expected[@]}" | sort) <(echo "$files") | grep '^[<>]')"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kalvetra ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$deb_version" ] ||
    fail "Version is $(field Version), not the project's $version for Debian $VERSION_ID"
[ "$(field Architecture)" = amd64 ] || fail "Architecture is $(field Architecture)"
[ "$(field Section)" = education ] || fail "Section is $(field Section)"
# The Qt and C++ libraries as the binary needs them (computed), the font and Qt's Bulgarian
# translation (the standard menus and dialogs). Debian 13 names Qt's core library
# libqt6core6t64 (64-bit time_t) and has Liberation 2 in fonts-liberation; 12 in
# fonts-liberation2.
depends=$(field Depends)
names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
for package in libqt6widgets6 libqt6gui6 'libqt6core6(t64)?' libc6 'libstdc\+\+6' \
    'fonts-liberation \| fonts-liberation2' qt6-translations-l10n; do
    grep -qxE "$package" <<<"$names" || fail "Depends lacks $package: $depends"
done
grep -qF 'fonts-liberation (>= 1:2)' <<<"$depends" ||
    fail "Depends accepts the Liberation 1 of fonts-liberation: $depends"

extract=$(mktemp -d)
trap 'rm -rf "$extract"' EXIT
dpkg-deb -x "$deb" "$extract"
grep -q "<release version=\"$version\"" "$extract/usr/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo's release is not $version"
[ "$(zcat "$extract/usr/share/doc/kalvetra/changelog.gz" | head -n 1 | sed 's/^kalvetra (\([^)]*\)).*/\1/')" = "$deb_version" ] ||
    fail "the changelog's newest entry is not $deb_version"
copyright=$extract/usr/share/doc/kalvetra/copyright
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
grep -qx 'License: GPL-3+' "$copyright" || fail "the copyright file does not give GPL-3+"
cmp -s "$source_dir/COPYING" /usr/share/common-licenses/GPL-3 ||
    fail "COPYING is not the text of the GPL, version 3, that the copyright file points to"
[ "$("$extract/usr/bin/kalvetra" --version)" = "kalvetra $version" ] ||
    fail "the packaged program's --version is not kalvetra $version"

# Built hardened, with the stack-clash and control-flow options of debian/rules among the
# compiler's options. Control-flow protection is left out of the check: Debian 12's own C
# start-up objects carry no such marking, so the linked program never has it. Debian 13's
# hardening-check also asks for branch protection, which it knows only as AArch64's BTI and
# PAC, so it is left out too where hardening-check has the option (12's has not).
echo "--- hardening-check"
hardening=(--nocfprotection)
options=$(hardening-check --help 2>&1 || true)
grep -q -- --nobranchprotection <<<"$options" && hardening+=(--nobranchprotection)
hardening-check "${hardening[@]}" "$extract/usr/bin/kalvetra" || fail "hardening-check fails"
compiles=$(grep -E ' -c [^ ]+\.cpp' "$out_dir/build.log" || true)
[ -n "$compiles" ] || fail "the build log shows no compiler command"
for option in -fstack-clash-protection -fcf-protection; do
    if grep -v -q -e "$option" <<<"$compiles"; then
        fail "a file of the package was compiled without $option"
    fi
done

if [ "$failures" -eq 0 ]; then
    echo "package test: passed"
else
    exit 1
fi
