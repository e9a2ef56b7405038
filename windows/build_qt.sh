#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Qt for 64-bit Windows (qtbase: Core, Gui, Widgets, Test, the windows and offscreen
# platform plugins) with MinGW-w64, from Debian's own qt6-base source package with Debian's
# patches applied and then the program's own for that Qt (windows/qt-patches/<major.minor>, each
# saying why), and prints the installed prefix on its last line.
#
# The build is kept in a cache folder outside the tree, keyed by the source version and the
# options below, so that it is made once per machine and reused:
#   ${KALVETRA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kalvetra}/qt-windows/<version>-<options>
# The source comes from the machine's own Debian archive through a private APT configuration
# with deb-src lines; the machine's sources and lists stay untouched.
#
# usage: bash windows/build_qt.sh      (KALVETRA_JOBS sets the parallel jobs; default: all cores)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${KALVETRA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kalvetra}
jobs=${KALVETRA_JOBS:-$(nproc)}

# Debian's host tools (moc, rcc, uic and their CMake files) serve the cross build, so the source
# is the one of the installed qt6-base-dev.
version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)

# Debian's source lacks src/3rdparty/wintab, hence no tablet events; OpenGL is off through its
# input (FEATURE_opengl=OFF alone leaves dynamicgl on). What the program does not use is off.
options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DFEATURE_tabletevent=OFF
    -DINPUT_opengl=no
    -DFEATURE_accessibility=ON
    -DFEATURE_testlib=ON
    -DFEATURE_sql=OFF
    -DFEATURE_network=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_xml=OFF
)
compiler=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
# The program's patches are written for each Qt version Debian has (the code around them
# differs); a Qt without them stops the build here, as the program would quietly lose what they
# give screen readers.
upstream=${version#*:}
upstream=${upstream%%[+~-]*}
patches=("$here/qt-patches/${upstream%.*}"/*.patch)
if [ ! -f "${patches[0]}" ]; then
    echo "build_qt.sh: no windows/qt-patches/${upstream%.*} for Qt $upstream: port the patches of" \
         "another version there" >&2
    exit 1
fi
key=$(printf '%s\n' "$compiler" "${options[@]}" | cat - "$here/mingw-w64.cmake" "${patches[@]}" |
      sha256sum | cut -c1-12)
home=$cache/qt-windows/$version-$key
prefix=$home/prefix

mkdir -p "$cache/qt-windows"
exec 9>"$home.lock"
flock 9
if [ -f "$home/done" ]; then
    echo "$prefix"
    exit 0
fi
rm -rf "$home"
mkdir -p "$home"

step_failed() {
    tail -n 40 "$home/$1.log" >&2
    echo "build_qt.sh: Qt's $1 failed; its log is $home/$1.log" >&2
    exit 1
}

# The private APT configuration: deb-src lines for the Debian suites the machine uses.
apt=$cache/apt
mkdir -p "$apt/lists/partial" "$apt/archives/partial" "$apt/sources.list.d"
. /etc/os-release
{
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        awk -v codename="$VERSION_CODENAME" '
            $1 == "deb" { for (i = 2; i <= NF; ++i) if ($i !~ /^\[/) break
                          if ($(i + 1) == codename || index($(i + 1), codename "-") == 1) {
                              $1 = "deb-src"; print } }' "$file"
    done
} >"$apt/sources.list"
: >"$apt/sources.list.d/debian.sources"
for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    # One deb822 stanza per paragraph: kept with deb-src types where its suites are Debian's.
    awk -v codename="$VERSION_CODENAME" '
        BEGIN { RS = ""; ORS = "\n\n" }
        { debian = 0; n = split($0, lines, "\n"); out = ""
          for (i = 1; i <= n; ++i) {
              line = lines[i]
              if (line ~ /^Types:/) line = "Types: deb-src"
              if (line ~ /^Suites:/) { m = split(line, suites, /[ \t]+/)
                  for (j = 2; j <= m; ++j)
                      if (suites[j] == codename || index(suites[j], codename "-") == 1) debian = 1 }
              if (line !~ /^#/) out = out line "\n" }
          if (debian && $0 ~ /Types:[^\n]*deb/) printf "%s\n", out }' "$file" \
        >>"$apt/sources.list.d/debian.sources"
done
cat >"$apt/apt.conf" <<EOF
Dir::Etc::SourceList "$apt/sources.list";
Dir::Etc::SourceParts "$apt/sources.list.d";
Dir::State::Lists "$apt/lists";
Dir::Cache "$apt";
Dir::Cache::Archives "$apt/archives";
Dir::Cache::pkgcache "";
Dir::Cache::srcpkgcache "";
APT::Sandbox::User "root";
EOF
export APT_CONFIG=$apt/apt.conf
# Measured: about 2 minutes on 15 cores, 14 on 2, so about 30 minutes of one core in all.
echo "Building Qt for Windows ($version) once for this machine: about $(( (30 + jobs - 1) / jobs ))" \
     "minutes with $jobs jobs; its logs: $home/*.log" >&2
# dpkg-source's warnings about Debian's own patches (harmless) go to the log with apt's lines.
(apt-get update -q && cd "$home" && apt-get source -q --only-source "qt6-base=$version") \
    >"$home/source.log" 2>&1 || step_failed source
source=$(find "$home" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*')
# dpkg-source applied debian/patches in series order; it lists them as it does.
if [ -f "$source/debian/patches/series" ]; then
    cmp -s <(grep -v '^\s*\(#\|$\)' "$source/debian/patches/series") "$source/.pc/applied-patches" ||
        { echo "build_qt.sh: Debian's patches are not all applied" >&2; exit 1; }
fi
for file in "${patches[@]}"; do
    patch -d "$source" -p1 --forward --fuzz=0 --quiet <"$file" >>"$home/source.log" 2>&1 ||
        { tail -n 20 "$home/source.log" >&2; echo "build_qt.sh: $file does not apply" >&2; exit 1; }
done

cmake -S "$source" -B "$home/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64.cmake" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    "${options[@]}" >"$home/configure.log" 2>&1 || step_failed configure
cmake --build "$home/build" --parallel "$jobs" >"$home/build.log" 2>&1 || step_failed build
cmake --install "$home/build" >"$home/install.log" 2>&1 || step_failed install
rm -rf "$home/build" "$source" "$home"/qt6-base_*
touch "$home/done"
echo "$prefix"
