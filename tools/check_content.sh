#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the texts in content/BuiltInContent.cpp: builds the content checker (standard C++
# only, no Qt) in build/content and runs it. It prints every broken rule, or "content ok".
#
# usage: bash tools/check_content.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/content
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKALVETRA_WINDOW=OFF \
        -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" --target kalvetra_check_content >/dev/null
exec "$build/tools/kalvetra_check_content"
