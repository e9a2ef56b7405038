#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds Kalvetra for 64-bit Windows and writes, in OUT (default build/windows):
#   kalvetra-<version>-x64.msi    the installer (per machine, Program Files, Start menu)
#   kalvetra-<version>-win64.zip  the same program folder, to run without installing
# beside the folders it works in: qt (a link to the cached Qt build of windows/build_qt.sh),
# host (the icon helper built for this machine), gtest, cross (the cross build, tests
# included) and Kalvetra (the program folder as shipped).
#
# usage: bash windows/build.sh [OUT]   (the packages of tools/dev.sh windows must be installed)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mkdir -p "${1:-build/windows}" && cd "${1:-build/windows}" && pwd)
jobs=${KALVETRA_JOBS:-$(nproc)}
toolchain=$PWD/windows/mingw-w64.cmake

# KALVETRA_QT_WINDOWS: an installed Qt for Windows to use instead of windows/build_qt.sh's.
qt=${KALVETRA_QT_WINDOWS:-$(bash windows/build_qt.sh | tail -n 1)}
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

# Where the DLLs of Qt and of MinGW's runtime are: the tests run the cross build's programs
# with them, the program folder below gets those it needs.
dll_dirs=("$qt/bin" "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")"
          /usr/x86_64-w64-mingw32/lib)
printf '%s\n' "${dll_dirs[@]}" >"$out/dll-dirs.txt"
# The cross build's programs find Qt's plugins, and its Bulgarian texts, under Wine.
printf '[Paths]\r\nPrefix = Z:%s\r\nTranslations = Z:/usr/share/qt6/translations\r\n' "$qt" \
    >"$out/cross/qt.conf"

# The program folder: the program, the DLLs it loads (found by following the import tables,
# so that only what is used ships), the windows platform plugin, Qt's Bulgarian texts and a
# qt.conf that points Qt at them.
folder=$out/Kalvetra
rm -rf "$folder"
mkdir -p "$folder/platforms" "$folder/translations"
cp "$(cat "$out/cross/program-path.txt")" "$folder/"
x86_64-w64-mingw32-strip "$folder/Kalvetra.exe"
cp "$qt/plugins/platforms/qwindows.dll" "$folder/platforms/"
x86_64-w64-mingw32-strip --strip-unneeded "$folder/platforms/qwindows.dll"
cp /usr/share/qt6/translations/qtbase_bg.qm "$folder/translations/"
printf '[Paths]\r\nPrefix = .\r\nPlugins = .\r\nTranslations = translations\r\n' >"$folder/qt.conf"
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

# The installer: runtime.wxs lists every file but the program, one component each.
{
    echo '<?xml version="1.0" encoding="utf-8"?>'
    echo '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi"><Fragment>'
    echo '<DirectoryRef Id="INSTALLDIR">'
    components=()
    for path in $(cd "$folder" && find . -type f ! -name Kalvetra.exe | sed 's|^\./||' | sort); do
        id=$(printf '%s' "$path" | tr -c 'A-Za-z0-9' '_')
        dir=$(dirname "$path")
        dir_id=$(printf '%s' "$dir" | tr -c 'A-Za-z0-9' '_')
        [ "$dir" != . ] && echo "<Directory Id=\"d_$dir_id\" Name=\"$dir\">"
        echo "<Component Id=\"c_$id\" Guid=\"*\" Win64=\"yes\">"
        echo "<File Id=\"f_$id\" Name=\"$(basename "$path")\"" \
             "Source=\"\$(var.SourceDir)/$path\" KeyPath=\"yes\"/>"
        echo '</Component>'
        [ "$dir" != . ] && echo '</Directory>'
        components+=("c_$id")
    done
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

zip=$out/kalvetra-$version-win64.zip
rm -f "$zip"
(cd "$out" && cmake -E tar cf "$zip" --format=zip Kalvetra)
echo "$msi"
echo "$zip"
