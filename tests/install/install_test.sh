#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the program into a temporary prefix and checks what a desktop expects to find
# there: every file in its place, the desktop entry and the metainfo valid, the icons of
# the sizes their folders name, the manual pages readable, the teachers' guide and page of sources.
#
# usage: install_test.sh BUILD_DIR DESKTOP_ID VERSION
set -euo pipefail
build_dir=$1
id=$2
version=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build_dir" --prefix "$prefix" >/dev/null

expected=(
    bin/kalvetra
    share/applications/$id.desktop
    share/metainfo/$id.metainfo.xml
    share/icons/hicolor/32x32/apps/$id.png
    share/icons/hicolor/48x48/apps/$id.png
    share/icons/hicolor/64x64/apps/$id.png
    share/icons/hicolor/256x256/apps/$id.png
    share/icons/hicolor/scalable/apps/$id.svg
    share/man/man1/kalvetra.1
    share/man/bg/man1/kalvetra.1
    share/doc/kalvetra/accessibility.md
    share/doc/kalvetra/accessibility.html
    share/doc/kalvetra/sources.md
    share/doc/kalvetra/sources.html
    share/doc/kalvetra/teachers.md
    share/doc/kalvetra/teachers.html
)
for file in "${expected[@]}"; do
    [ -f "$prefix/$file" ] || fail "missing $file"
done
[ -x "$prefix/bin/kalvetra" ] || fail "bin/kalvetra is not executable"
head -n 1 "$prefix/share/doc/kalvetra/sources.md" | grep -qx '# Източници' ||
    fail "share/doc/kalvetra/sources.md is not the page of sources"

# The HTML pages open in a browser from the file manager: Cyrillic declared as UTF-8, the
# tables of the Markdown drawn as tables, every link to a page of this folder leading to its
# HTML, and no link to a page that is not installed here.
doc=$prefix/share/doc/kalvetra
for page in teachers accessibility sources; do
    html=$doc/$page.html
    grep -qi '<meta charset="utf-8">' "$html" || fail "$page.html does not declare UTF-8"
    grep -q '<table>' "$html" || fail "$page.html has no table: its Markdown tables were not converted"
    ! grep -q '|---' "$html" || fail "$page.html shows a Markdown table as text"
    for target in $(grep -o 'href="[^"]*"' "$html" | sed 's/^href="//; s/"$//; s/#.*//' |
                    grep -v -e '://' -e '^mailto:' -e '^$' | sort -u); do
        [ -f "$doc/$target" ] || fail "$page.html links to $target, which is not installed beside it"
    done
done
grep -q 'href="sources.html"' "$doc/teachers.html" || fail "teachers.html does not link to sources.html"
grep -q 'href="accessibility.html"' "$doc/teachers.html" ||
    fail "teachers.html does not link to accessibility.html"
grep -qF '<title>Източници</title>' "$doc/sources.html" || fail "sources.html is not titled Източници"

# Nothing beyond those files: the program keeps no data of its own.
unexpected=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort |
             comm -23 - <(printf '%s\n' "${expected[@]}" | sort))
[ -z "$unexpected" ] || fail "unexpected files: $unexpected"

desktop=$prefix/share/applications/$id.desktop
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry does not name the icon $id"
grep -qx 'Exec=kalvetra' "$desktop" || fail "the desktop entry does not start kalvetra"
grep -q '^Categories=.*Education;' "$desktop" || fail "the desktop entry is not in Education"
grep -q '^Name\[bg\]=' "$desktop" && grep -q '^Comment\[bg\]=' "$desktop" ||
    fail "the desktop entry has no Bulgarian name or comment"

out=$(appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" 2>&1) ||
    fail "appstreamcli validate: $out"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
    "$prefix/share/metainfo/$id.metainfo.xml" || fail "the metainfo does not launch $id.desktop"
grep -q "<id>$id</id>" "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo's id is not $id"
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo does not list the release $version"

for size in 32 48 64 256; do
    got=$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png")
    [ "$got" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $got"
done
colours=$(identify -format '%k' "$prefix/share/icons/hicolor/32x32/apps/$id.png")
[ "$colours" -le 256 ] || fail "the 32x32 icon has $colours colours, more than 256"

# The manual pages: rendered by man without a warning, with the version and both options.
for page in share/man/man1/kalvetra.1 share/man/bg/man1/kalvetra.1; do
    out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 "$prefix/$page" 2>&1 >/dev/null)
    [ -z "$out" ] || fail "man warns about $page: $out"
    text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$prefix/$page" 2>/dev/null)
    for word in "Kalvetra $version" --help --version DISPLAY "4) 120 >< 110" \
        /usr/share/doc/kalvetra/teachers.html; do
        grep -qF -- "$word" <<<"$text" || fail "$page does not mention $word"
    done
done

if [ "$failures" -eq 0 ]; then
    echo "install test: 1 passed, 0 failed"
else
    exit 1
fi
