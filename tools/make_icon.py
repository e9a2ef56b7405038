#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draw the Kalvetra application icon and write it at every size we ship.

The picture is a lavender page carrying the Bulgarian tricolour across its
upper half and a bold check mark below it: "history" and "exercise" at a
glance.  It is described once, as a few shapes in a 0..1 unit square, and
that one description is rasterised (with supersampling for smooth edges)
into the PNG files and also written out as SVG elements.

Run from the project root:

    python3 tools/make_icon.py

Outputs (the same bytes on every run with the same ImageMagick):

    data/icons/kalvetra-32.png   32x32, RGBA
    data/icons/kalvetra-48.png   48x48, RGBA
    data/icons/kalvetra-64.png   64x64, RGBA (the window icon on a screen scaled by 2)
    data/icons/kalvetra-256.png  256x256, RGBA
    data/icons/kalvetra.svg      scalable version of the same picture

The PNG files are encoded by ImageMagick's convert (Debian's imagemagick).
"""

import os
import subprocess
import sys

# ---------------------------------------------------------------------------
# Colours
# ---------------------------------------------------------------------------

PAGE = (192, 192, 255)      # soft lavender page
PAGE_EDGE = (110, 110, 190)  # darker rim so the page reads on light panels
WHITE = (255, 255, 255)
GREEN = (0, 150, 110)       # #00966E
RED = (214, 38, 18)         # #D62612
INK = (40, 40, 90)          # check mark and flag outline

# ---------------------------------------------------------------------------
# Geometry, in a unit square with y pointing down.  Painted in order, later
# shapes over earlier ones.  Details are kept big so the icon still reads at
# 32x32 pixels.
#
#   ("rrect", x0, y0, x1, y1, radius, colour)   rounded rectangle
#   ("rect",  x0, y0, x1, y1, colour)           plain rectangle
#   ("line",  [(x, y), ...], width, colour)     polyline, round caps/joins
# ---------------------------------------------------------------------------

# Coordinates are written in 1/32 steps so that edges land on whole pixels
# in the 32x32 icon (and on even pixels at the larger sizes).
G = 1.0 / 32

SHAPES = [
    # page with a darker rim
    ("rrect", 2 * G, 2 * G, 30 * G, 30 * G, 6 * G, PAGE_EDGE),
    ("rrect", 3 * G, 3 * G, 29 * G, 29 * G, 5 * G, PAGE),
    # tricolour on a dark frame, which keeps the white stripe visible
    ("rect", 6 * G, 4 * G, 26 * G, 15 * G, INK),
    ("rect", 7 * G, 5 * G, 25 * G, 8 * G, WHITE),
    ("rect", 7 * G, 8 * G, 25 * G, 11 * G, GREEN),
    ("rect", 7 * G, 11 * G, 25 * G, 14 * G, RED),
    # check mark
    ("line", [(8.5 * G, 21.5 * G), (13.5 * G, 25.5 * G), (23.5 * G, 18.5 * G)], 4 * G, INK),
]


# ---------------------------------------------------------------------------
# Hit testing
# ---------------------------------------------------------------------------

def _in_rrect(px, py, x0, y0, x1, y1, r):
    if px < x0 or px > x1 or py < y0 or py > y1:
        return False
    cx = min(max(px, x0 + r), x1 - r)
    cy = min(max(py, y0 + r), y1 - r)
    dx, dy = px - cx, py - cy
    return dx * dx + dy * dy <= r * r


def _in_rect(px, py, x0, y0, x1, y1):
    return x0 <= px <= x1 and y0 <= py <= y1


def _seg_dist2(px, py, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    wx, wy = px - ax, py - ay
    t = (wx * vx + wy * vy) / (vx * vx + vy * vy)
    t = min(max(t, 0.0), 1.0)
    dx, dy = wx - t * vx, wy - t * vy
    return dx * dx + dy * dy


def _in_line(px, py, pts, width):
    lim = (width / 2.0) ** 2
    for (ax, ay), (bx, by) in zip(pts, pts[1:]):
        if _seg_dist2(px, py, ax, ay, bx, by) <= lim:
            return True
    return False


def _bbox(shape):
    kind = shape[0]
    if kind in ("rrect", "rect"):
        return shape[1], shape[2], shape[3], shape[4]
    pts, half = shape[1], shape[2] / 2.0
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return min(xs) - half, min(ys) - half, max(xs) + half, max(ys) + half


def _hit(shape, px, py):
    kind = shape[0]
    if kind == "rrect":
        return _in_rrect(px, py, *shape[1:6])
    if kind == "rect":
        return _in_rect(px, py, *shape[1:5])
    return _in_line(px, py, shape[1], shape[2])


def _colour_of(shape):
    return shape[-1]


# ---------------------------------------------------------------------------
# Rasteriser
# ---------------------------------------------------------------------------

def render(size, samples):
    """Return rows of (r, g, b, a) tuples for a size x size image."""
    boxes = [_bbox(s) for s in SHAPES]
    offsets = [(i + 0.5) / samples for i in range(samples)]
    n = samples * samples
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            # shapes that can touch this pixel, topmost first
            px0, py0 = x / size, y / size
            px1, py1 = (x + 1) / size, (y + 1) / size
            cand = [s for s, b in zip(SHAPES, boxes)
                    if b[0] <= px1 and b[2] >= px0 and b[1] <= py1 and b[3] >= py0]
            cand.reverse()
            r = g = b_ = a = 0
            if cand:
                for oy in offsets:
                    sy = (y + oy) / size
                    for ox in offsets:
                        sx = (x + ox) / size
                        for s in cand:
                            if _hit(s, sx, sy):
                                c = _colour_of(s)
                                r += c[0]
                                g += c[1]
                                b_ += c[2]
                                a += 1
                                break
            if a == 0:
                row.append((0, 0, 0, 0))
            else:
                # colour is the average over covered samples (straight alpha)
                row.append(((r + a // 2) // a, (g + a // 2) // a,
                            (b_ + a // 2) // a, (255 * a + n // 2) // n))
        rows.append(row)
    return rows


# ---------------------------------------------------------------------------
# PNG writing, by ImageMagick
# ---------------------------------------------------------------------------

def png(rows):
    """The pixels as an 8-bit RGBA PNG file, encoded by ImageMagick's convert (zlib level 9,
    the Sub filter), with no chunk that changes from run to run (dates, times)."""
    raw = bytes(v for row in rows for px in row for v in px)
    return subprocess.run(
        ["convert", "-size", f"{len(rows[0])}x{len(rows)}", "-depth", "8", "rgba:-", "-strip",
         "-define", "png:color-type=6", "-define", "png:bit-depth=8", "-quality", "91",
         "png:-"],
        input=raw, capture_output=True, check=True).stdout


# ---------------------------------------------------------------------------
# SVG writing
# ---------------------------------------------------------------------------

SVG_SIZE = 256


def _n(v):
    s = "%.2f" % (v * SVG_SIZE)
    s = s.rstrip("0").rstrip(".")
    return s if s != "-0" else "0"


def _hex(c):
    return "#%02x%02x%02x" % c


def svg():
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
        % (SVG_SIZE, SVG_SIZE, SVG_SIZE, SVG_SIZE),
        '  <title>Kalvetra</title>',
    ]
    for s in SHAPES:
        kind = s[0]
        if kind == "rrect":
            x0, y0, x1, y1, r, c = s[1:]
            lines.append('  <rect x="%s" y="%s" width="%s" height="%s" rx="%s" ry="%s" fill="%s"/>'
                         % (_n(x0), _n(y0), _n(x1 - x0), _n(y1 - y0), _n(r), _n(r), _hex(c)))
        elif kind == "rect":
            x0, y0, x1, y1, c = s[1:]
            lines.append('  <rect x="%s" y="%s" width="%s" height="%s" fill="%s"/>'
                         % (_n(x0), _n(y0), _n(x1 - x0), _n(y1 - y0), _hex(c)))
        else:
            pts, width, c = s[1:]
            lines.append('  <polyline points="%s" fill="none" stroke="%s" stroke-width="%s" '
                         'stroke-linecap="round" stroke-linejoin="round"/>'
                         % (" ".join("%s,%s" % (_n(x), _n(y)) for x, y in pts),
                            _hex(c), _n(width)))
    lines.append('</svg>')
    return "\n".join(lines) + "\n"


# ---------------------------------------------------------------------------

def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    outdir = os.path.join(root, "data", "icons")
    os.makedirs(outdir, exist_ok=True)

    def write(name, data):
        path = os.path.join(outdir, name)
        with open(path, "wb") as f:
            f.write(data)
        print("wrote", os.path.relpath(path, root))

    write("kalvetra-32.png", png(render(32, 8)))
    write("kalvetra-48.png", png(render(48, 6)))
    write("kalvetra-64.png", png(render(64, 6)))
    write("kalvetra-256.png", png(render(256, 4)))
    write("kalvetra.svg", svg().encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
