#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds Kalvetra for 64-bit Windows and writes, in OUT (default build/windows):
#   kalvetra-<version>-x64.msi    the installer (per machine, Program Files, Start menu)
#   kalvetra-<version>-win64.zip  the same program folder, to run without installing
# beside the folders it works in: qt (a link to the cached Qt build of windows/build_qt.sh, or
# to the prefix KALVETRA_QT_WINDOWS names), host (the icon helper built for this machine),
# gtest, cross (the cross build, tests included) and Kalvetra (the program folder as shipped).
#
# The program and the installer are signed where a certificate is given (windows/sign.sh says
# how).
#
# usage: bash windows/build.sh [OUT]   (the packages of tools/dev.sh windows must be installed)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mkdir -p "${1:-build/windows}" && cd "${1:-build/windows}" && pwd)
jobs=${KALVETRA_JOBS:-$(nproc)}
toolchain=$PWD/windows/mingw-w64.cmake

# KALVETRA_QT_WINDOWS names a Qt for Windows prefix built elsewhere (by windows/build_qt.sh on
# another system, for one), to be used as it is instead of the cached build of this machine.
if [ -n "${KALVETRA_QT_WINDOWS:-}" ]; then
    qt=$(cd "$KALVETRA_QT_WINDOWS" && pwd)
    [ -f "$qt/lib/cmake/Qt6/Qt6Config.cmake" ] || {
        echo "windows/build.sh: no Qt for Windows in KALVETRA_QT_WINDOWS=$KALVETRA_QT_WINDOWS" >&2
        exit 1
    }
else
    qt=$(bash windows/build_qt.sh | tail -n 1)
fi
ln -sfn "$qt" "$out/qt"

# The icon helper runs while the program is built, so it is built for this machine.
cmake -S . -B "$out/host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$out/host" --target kalvetra_embed_icon --parallel "$jobs"

# GoogleTest for the cross-built tests, from the source Debian's googletest package ships.
if [ ! -f "$out/gtest/lib/cmake/GTest/GTestConfig.cmake" ]; then
    cmake -S /usr/src/googletest -B "$out/gtest-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$out/gtest" \
        -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF >/dev/null
    cmake --build "$out/gtest-build" --parallel "$jobs"
    cmake --install "$out/gtest-build" >/dev/null
fi

# CMake keeps the Qt it found first: a Qt of another build (new patches, a new compiler) means
# a new configuration.
if [ -f "$out/cross/CMakeCache.txt" ] && ! grep -qF "Qt6_DIR:PATH=$qt/" "$out/cross/CMakeCache.txt"; then
    rm -f "$out/cross/CMakeCache.txt"
fi
# Optimised as Debian builds its packages (-O2).
cmake -S . -B "$out/cross" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_FIND_ROOT_PATH="$qt;$out/gtest" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DKALVETRA_HOST_EMBED_ICON="$out/host/window/kalvetra_embed_icon" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$PWD/tests/windows/wine_run.sh" \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DBUILD_TESTING=ON >/dev/null
cmake --build "$out/cross" --parallel "$jobs"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/cross/CMakeCache.txt")
qt_version=$(sed -n 's/^set(PACKAGE_VERSION "\(.*\)")$/\1/p' "$qt/lib/cmake/Qt6/Qt6ConfigVersionImpl.cmake")

# Where the DLLs of Qt and of MinGW's runtime are: the program folder below gets those it needs.
dll_dirs=("$qt/bin" "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")"
          /usr/x86_64-w64-mingw32/lib)
# The cross build's programs find Qt's plugins, and its Bulgarian texts, under Wine.
printf '[Paths]\r\nPrefix = Z:%s\r\nTranslations = Z:/usr/share/qt6/translations\r\n' "$qt" \
    >"$out/cross/qt.conf"

# The program folder: the program, the DLLs it loads (found by following the import tables,
# so that only what is used ships), the windows platform plugin, Qt's Bulgarian texts, a
# qt.conf that points Qt at them, the teachers' guide, the page of the keys and the screen
# readers, and the licences.
folder=$out/Kalvetra
rm -rf "$folder"
mkdir -p "$folder/platforms" "$folder/translations" "$folder/licences"
cp "$(cat "$out/cross/program-path.txt")" "$folder/"
x86_64-w64-mingw32-strip "$folder/Kalvetra.exe"
bash windows/sign.sh "$folder/Kalvetra.exe"
cp "$out/cross/docs/teachers.html" "$out/cross/docs/accessibility.html" \
   "$out/cross/docs/sources.html" "$folder/"
cp "$qt/plugins/platforms/qwindows.dll" "$folder/platforms/"
x86_64-w64-mingw32-strip --strip-unneeded "$folder/platforms/qwindows.dll"
cp /usr/share/qt6/translations/qtbase_bg.qm "$folder/translations/"
# The font engine is chosen here, not left to Qt's default: GDI draws the form's Times New Roman
# as Windows has it (and Wine's replacement for it, Liberation Serif); Qt 6.8 makes DirectWrite
# its default, and calls GDI "gdi" where Qt 6.4 calls it "native".
case $qt_version in
6.[0-7].*) engine=native ;;
*) engine=gdi ;;
esac
printf '[Paths]\r\nPrefix = .\r\nPlugins = .\r\nTranslations = translations\r\n' >"$folder/qt.conf"
printf '[Platforms]\r\nWindowsArguments = fontengine=%s\r\n' "$engine" >>"$folder/qt.conf"
pending=("$folder/Kalvetra.exe" "$folder/platforms/qwindows.dll")
while [ ${#pending[@]} -gt 0 ]; do
    binary=${pending[0]}
    pending=("${pending[@]:1}")
    while read -r dll; do
        [ -e "$folder/$dll" ] && continue
        for dir in "${dll_dirs[@]}"; do
            if [ -f "$dir/$dll" ]; then
                cp "$dir/$dll" "$folder/"
                x86_64-w64-mingw32-strip --strip-unneeded "$folder/$dll"
                pending+=("$folder/$dll")
                break
            fi
        done # a DLL found nowhere here is part of Windows
    done < <(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p')
done
# The tests run the cross build's programs with Qt's DLLs and the MinGW runtime the program
# folder ships, not the compiler's folders: so the build is tested as it is on a machine with
# another MinGW-w64 too (Debian 13's, tools/debian13.sh).
printf '%s\n' "$qt/bin" "$folder" >"$out/dll-dirs.txt"

# The licences: the program's (GPL 3), and those of what ships with it: Qt (LGPL 3, with the
# licences of the parts it includes) and MinGW-w64's runtime DLLs (GCC's runtime library
# exception, winpthreads), as Debian's packages give them.
cp COPYING "$folder/COPYING.txt"
cp /usr/share/common-licenses/LGPL-3 "$folder/licences/LGPL-3.txt"
cp "windows/qt-patches/${qt_version%.*}"/*.patch "$folder/licences/"
qt_source=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
case $qt_source in "$qt_version"+*) ;; *) qt_source="$qt_version (Debian's revision not known here)" ;; esac
# Qt's copyright file is under its library package's name, libqt6core6t64 from Debian 13 on.
qt_doc=libqt6core6
[ -d /usr/share/doc/libqt6core6t64 ] && qt_doc=libqt6core6t64
for doc in "$qt_doc":qt6-base gcc-mingw-w64-x86-64-posix-runtime:gcc-mingw-w64-runtime \
           mingw-w64-common:mingw-w64; do
    cp "/usr/share/doc/${doc%%:*}/copyright" "$folder/licences/${doc#*:}.txt"
done
{
    printf 'Kalvetra %s: the licences of what it ships\n\n' "$version"
    printf 'Kalvetra.exe: GNU General Public License, version 3 or later (COPYING.txt).\n\n'
    printf 'Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll, platforms/qwindows.dll: Qt %s, under\n' "$qt_version"
    printf 'the GNU Lesser General Public License, version 3 (licences/LGPL-3.txt, with\n'
    printf 'COPYING.txt); the parts Qt includes have the licences listed in licences/qt6-base.txt.\n'
    printf 'translations/qtbase_bg.qm is Qt'"'"'s Bulgarian translation (Debian'"'"'s\n'
    printf 'qt6-translations-l10n), under the same licence. The DLLs were built with Debian'"'"'s\n'
    printf "patches from Debian's qt6-base source package %s:\n" "$qt_source"
    printf '  https://snapshot.debian.org/package/qt6-base/\n'
    printf "  (on Debian: apt-get source qt6-base=%s), and then Kalvetra's own patches,\n" "${qt_source%% *}"
    printf '  licences/*.patch; Qt'"'"'s own source is at\n'
    printf '  https://download.qt.io/archive/qt/%s/%s/submodules/\n' "${qt_version%.*}" "$qt_version"
    printf 'You may replace these DLLs with others of the same Qt version built by yourself.\n\n'
    printf 'libgcc_s_seh-1.dll, libstdc++-6.dll: GCC, GNU General Public License, version 3,\n'
    printf 'with the GCC Runtime Library Exception (licences/gcc-mingw-w64-runtime.txt).\n'
    printf 'libwinpthread-1.dll: MinGW-w64 winpthreads, MIT and BSD-style licences\n'
    printf '(licences/mingw-w64.txt).\n'
} >"$folder/licences/README.txt"

# wixl writes Cyrillic (any text beyond ASCII) into the tables as empty strings, without a
# warning: the installer's sources hold ASCII only, finish_msi.py writes the Bulgarian texts.
if LC_ALL=C grep -n '[^[:print:][:space:]]' "$out/cross/kalvetra.wxs" >&2; then
    echo "windows/build.sh: kalvetra.wxs.in holds text wixl would blank; windows/finish_msi.py" \
         "writes such texts" >&2
    exit 1
fi

# The installer: runtime.wxs lists every file but the program, one component each.
{
    echo '<?xml version="1.0" encoding="utf-8"?>'
    echo '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi"><Fragment>'
    echo '<DirectoryRef Id="INSTALLDIR">'
    # Sorted, the files of one subfolder (there is one level of them) come one after another.
    components=()
    open=.
    for path in $(cd "$folder" && find . -type f ! -name Kalvetra.exe | sed 's|^\./||' | sort); do
        id=$(printf '%s' "$path" | tr -c 'A-Za-z0-9' '_')
        dir=$(dirname "$path")
        if [ "$dir" != "$open" ]; then
            [ "$open" != . ] && echo '</Directory>'
            [ "$dir" != . ] && echo "<Directory Id=\"d_$(printf '%s' "$dir" | tr -c 'A-Za-z0-9' '_')\"" \
                                    "Name=\"$dir\">"
            open=$dir
        fi
        echo "<Component Id=\"c_$id\" Guid=\"*\" Win64=\"yes\">"
        echo "<File Id=\"f_$id\" Name=\"$(basename "$path")\"" \
             "Source=\"\$(var.SourceDir)/$path\" KeyPath=\"yes\"/>"
        echo '</Component>'
        components+=("c_$id")
    done
    [ "$open" != . ] && echo '</Directory>'
    echo '</DirectoryRef><ComponentGroup Id="Runtime">'
    printf '<ComponentRef Id="%s"/>\n' "${components[@]}"
    echo '</ComponentGroup></Fragment></Wix>'
} >"$out/runtime.wxs"
msi=$out/kalvetra-$version-x64.msi
# wixl warns about what it ignores and still succeeds: here every warning fails the build.
(cd "$out" && wixl --arch x64 -D SourceDir=Kalvetra -D Icon=cross/windows/kalvetra.ico \
    -o "$msi" cross/kalvetra.wxs runtime.wxs 2>"$out/wixl.log") || true
if [ -s "$out/wixl.log" ] || [ ! -f "$msi" ]; then
    cat "$out/wixl.log" >&2
    rm -f "$msi"
    echo "windows/build.sh: wixl did not build the installer cleanly" >&2
    exit 1
fi
python3 windows/finish_msi.py "$msi" "$folder"
bash windows/sign.sh "$msi"

zip=$out/kalvetra-$version-win64.zip
rm -f "$zip"
(cd "$out" && cmake -E tar cf "$zip" --format=zip Kalvetra)
echo "$msi"
echo "$zip"
