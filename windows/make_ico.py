#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Packs PNG files into one Windows .ico file, each image kept as its PNG data (as Windows
reads it since Vista), so that every size shows exactly the pixels of its PNG.

usage: make_ico.py OUTPUT.ico PNG...
"""
import struct
import sys


def png_size(data, name):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        sys.exit(f"make_ico.py: {name} is not a PNG file")
    return struct.unpack(">II", data[16:24])


def main():
    output, names = sys.argv[1], sys.argv[2:]
    images = [open(name, "rb").read() for name in names]
    header = struct.pack("<HHH", 0, 1, len(images))
    directory, offset = b"", 6 + 16 * len(images)
    for name, data in zip(names, images):
        width, height = png_size(data, name)
        if width > 256 or height > 256:
            sys.exit(f"make_ico.py: {name} is larger than 256 pixels")
        # 256 is written as 0; 32 bits per pixel, no palette.
        directory += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data),
                                 offset)
        offset += len(data)
    with open(output, "wb") as out:
        out.write(header + directory + b"".join(images))


if __name__ == "__main__":
    main()
