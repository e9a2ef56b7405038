#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from the tree and checks it: lintian without error or warning,
# exactly the files a desktop program needs, its metadata and version. Where the machine may
# be changed (CI set), also installs it with apt, starts it from its desktop entry on a
# private Xvfb, waits for its window to map, and purges it again, leaving none of its files.
#
# usage: package_test.sh SOURCE_DIR OUT_DIR DESKTOP_ID VERSION
set -euo pipefail
source_dir=$1
out_dir=$2
id=$3
version=$4
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

deb=$(bash "$source_dir/tools/package.sh" "$out_dir" | tail -n 1)
[ "$(basename "$deb")" = "kalvetra_${version}_amd64.deb" ] ||
    fail "the package is $(basename "$deb"), not kalvetra_${version}_amd64.deb"

echo "--- lintian"
lintian --fail-on error,warning --info "$deb" || fail "lintian reports an error or a warning"

# Exactly these files. dh_compress compresses the sources page, as every document above 4 kB
# in usr/share/doc.
expected=(
    usr/bin/kalvetra
    usr/share/applications/$id.desktop
    usr/share/doc/kalvetra/changelog.gz
    usr/share/doc/kalvetra/copyright
    usr/share/doc/kalvetra/sources.md.gz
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
[ "$(field Version)" = "$version" ] || fail "Version is $(field Version), the project's is $version"
[ "$(field Architecture)" = amd64 ] || fail "Architecture is $(field Architecture)"
[ "$(field Section)" = education ] || fail "Section is $(field Section)"
# The Qt and C++ libraries as the binary needs them (computed), and the font.
depends=$(field Depends)
names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
for package in libqt6widgets6 libqt6gui6 libqt6core6 libc6 libstdc++6 fonts-liberation2; do
    grep -qxF "$package" <<<"$names" || fail "Depends lacks $package: $depends"
done

extract=$(mktemp -d)
trap 'rm -rf "$extract"' EXIT
dpkg-deb -x "$deb" "$extract"
grep -q "<release version=\"$version\"" "$extract/usr/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo's release is not $version"
[ "$(zcat "$extract/usr/share/doc/kalvetra/changelog.gz" | head -n 1 | sed 's/^kalvetra (\([^)]*\)).*/\1/')" = "$version" ] ||
    fail "the changelog's newest entry is not $version"
copyright=$extract/usr/share/doc/kalvetra/copyright
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
grep -qx 'License: GPL-3+' "$copyright" || fail "the copyright file does not give GPL-3+"
cmp -s "$source_dir/COPYING" /usr/share/common-licenses/GPL-3 ||
    fail "COPYING is not the text of the GPL, version 3, that the copyright file points to"
[ "$("$extract/usr/bin/kalvetra" --version)" = "kalvetra $version" ] ||
    fail "the packaged program's --version is not kalvetra $version"

if [ -z "${CI:-}" ]; then
    echo "--- install, start and purge skipped: they change this machine; set CI=1 to run them"
else
    echo "--- install, start and purge"
    sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    apt_get() { DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -y -q "$@"; }
    if dpkg-query -W -f='${Status}' kalvetra 2>/dev/null | grep -q 'ok installed'; then
        echo "kalvetra was installed already; purging it first"
        apt_get purge kalvetra >/dev/null
    fi
    apt_get install "$deb" >"$out_dir/install.log" 2>&1 ||
        fail "apt-get install failed: $(tail -n 5 "$out_dir/install.log")"
    mapfile -t installed < <(dpkg-query -L kalvetra | while read -r f; do [ -f "$f" ] && echo "$f"; done)
    [ ${#installed[@]} -eq ${#expected[@]} ] ||
        fail "${#installed[@]} files installed, the package has ${#expected[@]}"

    # Started as the desktop's menu starts it: the entry's command, its field codes dropped,
    # found on the standard PATH.
    command=$(sed -n 's/^Exec=//p' "/usr/share/applications/$id.desktop" | sed 's/ *%[a-zA-Z]//g')
    exec 3< <(Xvfb -displayfd 4 -screen 0 800x600x24 -nolisten tcp 4>&1 2>/dev/null & echo "xvfb $!")
    read -r _ xvfb <&3
    read -r display <&3
    env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$extract" DISPLAY=":$display" \
        sh -c "exec $command" >"$out_dir/start.log" 2>&1 &
    app=$!
    mapped=
    for _ in $(seq 200); do
        window=$(DISPLAY=":$display" xdotool search --onlyvisible --pid "$app" 2>/dev/null | head -n 1) || true
        if [ -n "$window" ] && DISPLAY=":$display" xwininfo -id "$window" | grep -q 'Map State: IsViewable'; then
            mapped=yes
            break
        fi
        kill -0 "$app" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$mapped" ] || fail "'$command' from the desktop entry showed no window: $(cat "$out_dir/start.log")"
    [ -n "$mapped" ] && echo "started '$command' from the desktop entry; its window $window is mapped"
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true

    apt_get purge kalvetra >>"$out_dir/install.log" 2>&1 || fail "apt-get purge failed"
    dpkg-query -W -f='${Status}' kalvetra 2>/dev/null | grep -q 'ok installed\|config-files' &&
        fail "kalvetra is still known to dpkg after the purge"
    for file in "${installed[@]}"; do
        [ ! -e "$file" ] || fail "$file is left after the purge"
    done
    [ ! -e /usr/share/doc/kalvetra ] || fail "/usr/share/doc/kalvetra is left after the purge"
    echo "installed ${#installed[@]} files, started, purged; none left"
fi

if [ "$failures" -eq 0 ]; then
    echo "package test: passed"
else
    exit 1
fi
