#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Set-up, build and test commands of Kalvetra. Each installs the Debian packages it needs
# (only those missing), builds in its own folder under build/ and does its job.
#
#   bash tools/dev.sh run     build the program and start it
#   bash tools/dev.sh test    check the formatting, build (warnings are errors) and run every test;
#                             on Debian 12, then the same in a Debian 13 root (tools/debian13.sh)
#   bash tools/dev.sh bench   build and run the benchmarks
#   bash tools/dev.sh package build the Debian package build/package/kalvetra_<version>_amd64.deb
#                             and run lintian on it
#   bash tools/dev.sh windows cross-build for Windows: build/windows/kalvetra-<version>-x64.msi
#                             and kalvetra-<version>-win64.zip (Qt for Windows is built once per
#                             machine, see windows/build_qt.sh)
#   bash tools/dev.sh fresh   run and test as a newcomer would, in a fresh root (tools/fresh.sh)
set -euo pipefail
cd "$(dirname "$0")/.."

# Liberation 2 is fonts-liberation2 on Debian 12, fonts-liberation from 13 on (where
# fonts-liberation2 is an empty transitional package).
. /etc/os-release
if [ "${VERSION_ID%%.*}" = 12 ]; then LIBERATION=fonts-liberation2; else LIBERATION=fonts-liberation; fi
# install_missing leaves Recommends out, so the lists name what is only recommended but needed:
# Qt's xcb platform plugin (qt6-qpa-plugins, a Recommends of libqt6gui6), Orca's voice
# (speech-dispatcher-espeak-ng, a Recommends of speech-dispatcher), dpkg-buildpackage's
# build-essential (a Recommends of dpkg-dev).
RUN_PACKAGES=(g++ cmake ninja-build qt6-base-dev qt6-qpa-plugins libfontconfig-dev libxcb1-dev
              qt6-translations-l10n "$LIBERATION" python3-markdown)
PACKAGE_PACKAGES=(g++ cmake ninja-build qt6-base-dev libfontconfig-dev libxcb1-dev python3-markdown
                  build-essential debhelper dpkg-dev lintian)
WINDOWS_PACKAGES=("${RUN_PACKAGES[@]}" python3 dpkg-dev g++-mingw-w64-x86-64-posix googletest wixl
                  msitools osslsigncode)
# The Windows build's tests run it under Wine, on Xvfb.
WINE_PACKAGES=("${WINDOWS_PACKAGES[@]}" wine wine64 msitools xvfb x11-utils xdotool xclip imagemagick
               dbus "$LIBERATION" fontconfig openssl)
TEST_PACKAGES=("${RUN_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" "${WINE_PACKAGES[@]}" libgtest-dev
               python3 xvfb x11-utils xdotool imagemagick desktop-file-utils appstream valgrind
               clang-format man-db orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng dbus at-spi2-core locales
               fonts-dejavu-core fontconfig qt6-wayland devscripts python3-gi gir1.2-atspi-2.0)
BENCH_PACKAGES=("${RUN_PACKAGES[@]}" libbenchmark-dev libx11-dev libxdamage-dev libxfixes-dev
                libxtst-dev xvfb x11-utils xdotool fontconfig)
# The test command builds the benchmarks too.
TEST_PACKAGES+=("${BENCH_PACKAGES[@]}")

. tools/install_missing.sh

# build DIR [cmake options...]
build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir"
}

# Fails on any C++ file of the tree that clang-format (with .clang-format) would change.
check_format() {
    local files=()
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')
    else
        mapfile -t files < <(find . -path ./build -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print)
    fi
    clang-format --dry-run --Werror "${files[@]}"
}

case "${1:-}" in
run)
    install_missing "${RUN_PACKAGES[@]}"
    build build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=OFF
    exec build/release/window/kalvetra
    ;;
test-packages)
    # What the test command needs, installed and nothing run (tools/debian13.sh does this while
    # its root has the network).
    install_missing "${TEST_PACKAGES[@]}"
    ;;
test)
    install_missing "${TEST_PACKAGES[@]}"
    check_format
    # The run command's build (-O3), with warnings as errors: the first build a newcomer sees
    # stays silent.
    build build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    # The Windows build, whose tests (label windows) run it under Wine. KALVETRA_WINDOWS_BUILT
    # names one made already (by windows/build.sh on Debian 12, for tools/debian13.sh), to be
    # tested as it is: one Qt for Windows and one installer for both releases.
    windows_build=${KALVETRA_WINDOWS_BUILT:-$PWD/build/windows}
    [ -n "${KALVETRA_WINDOWS_BUILT:-}" ] || bash windows/build.sh build/windows
    # The benchmarks are built too (not run), so that a change that breaks them fails here.
    build build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
        -DKALVETRA_BENCH=ON -DKALVETRA_WINDOWS_BUILD="$windows_build"
    # KALVETRA_TEST_EXCLUDE: a ctest -E expression of tests left out, for tools/debian13.sh's
    # leave-outs (each printed there with its reason).
    excluded=()
    [ -n "${KALVETRA_TEST_EXCLUDE:-}" ] && excluded=(-E "$KALVETRA_TEST_EXCLUDE")
    ctest --test-dir build/test --output-on-failure -j "$(nproc)" "${excluded[@]}"
    # The core and window tests again, with assertions on, under AddressSanitizer (with its
    # leak checker) and UndefinedBehaviorSanitizer.
    build build/asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
        "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
    UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build/asan --output-on-failure -j "$(nproc)" -LE 'x11|a11y|valgrind|install|package|orca'
    # The same on Debian 13, in a root of its own (skipped on 13 itself, or with
    # KALVETRA_DEBIAN13=0).
    bash tools/debian13.sh
    ;;
bench)
    install_missing "${BENCH_PACKAGES[@]}"
    build build/bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DKALVETRA_BENCH=ON
    bench/run.sh build/bench
    ;;
package)
    install_missing "${PACKAGE_PACKAGES[@]}"
    deb=$(bash tools/package.sh build/package | tail -n 1)
    lintian --fail-on error,warning --info "$deb"
    echo "$deb"
    ;;
fresh)
    bash tools/fresh.sh
    ;;
windows)
    install_missing "${WINDOWS_PACKAGES[@]}"
    bash windows/build.sh build/windows
    ;;
*)
    echo "usage: bash tools/dev.sh run|test|bench|package|windows|fresh|test-packages" >&2
    exit 2
    ;;
esac
