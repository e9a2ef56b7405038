#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs the cross-built core tests and offscreen window tests under Wine, in a private Wine
session: the tests of the Windows build's own CTest (labels core and gui), each started through
wine_run.sh, its cross-compiling emulator.

The offscreen platform has no font configuration of its own on Windows: it reads the fonts of one
folder, here Liberation Serif alone, which has the metrics of the window's Times New Roman.

usage: cross_tests.py WINDOWS_BUILD   (the folder of windows/build.sh)
"""
import os
import subprocess
import sys
import tempfile

from wine_session import WineSession


def main():
    build = sys.argv[1]
    with open(os.path.join(build, "dll-dirs.txt")) as f:
        dll_dirs = f.read().split()
    # Found through fontconfig, one file a style: Debian releases keep them in different folders.
    fonts = [subprocess.run(["fc-match", "-f", "%{file}", f"Liberation Serif:style={style}"],
                            capture_output=True, text=True).stdout
             for style in ("Regular", "Bold", "Italic", "Bold Italic")]
    fonts = [f for f in fonts if "LiberationSerif" in os.path.basename(f)]
    if not fonts:
        sys.exit("FAIL: no Liberation Serif (fonts-liberation2)")
    with WineSession(dll_dirs) as wine, tempfile.TemporaryDirectory() as font_dir:
        for font in fonts:
            os.symlink(font, os.path.join(font_dir, os.path.basename(font)))
        env = dict(wine.env, QT_QPA_FONTDIR=wine.windows_path(font_dir))
        done = subprocess.run(["ctest", "--test-dir", os.path.join(build, "cross"), "-L", "core|gui",
                               "--output-on-failure", "-j", "2", "--no-tests=error"], env=env)
        sys.exit(done.returncode)


if __name__ == "__main__":
    main()
