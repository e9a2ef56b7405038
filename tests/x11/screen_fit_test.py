#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program on lab monitors (Xvfb screens of 800x600 and 1024x768) at the scale factors
1, 1.5 and 2. Where the window fits, it is pixel for pixel the window shown on a large screen
at the same scale; where it does not, the program's top-level window lies within the screen.

usage: screen_fit_test.py PROGRAM LAYOUT_JSON
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from private_x import start_xvfb, stop  # noqa: E402
from checks import check, finish  # noqa: E402
from screenshot_test import Layout, Screenshot, backgrounds, wait_for  # noqa: E402

PROGRAM = sys.argv[1]
BACKGROUNDS = backgrounds(Layout.load(sys.argv[2]))
LARGE = "2400x1800"


servers = {}  # screen: (Xvfb process, display), one server per screen size


def shown_window(screen, scale, whole=True):
    """Starts the program on an Xvfb screen of that size and returns its top-level window's
    geometry (x, y, width, height) and its settled pixels. Where the window is not shown whole,
    only the form's top left-hand corner is looked at before the pixels must stay the same."""
    if screen not in servers:
        servers[screen] = start_xvfb(f"{screen}x24")
    env = dict(os.environ, DISPLAY=servers[screen][1], QT_QPA_PLATFORM="xcb", QT_SCALE_FACTOR=scale)
    env.pop("WAYLAND_DISPLAY", None)
    app = subprocess.Popen([PROGRAM], env=env)
    try:
        window = wait_for("the window", lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--pid", str(app.pid)], env=env,
            capture_output=True, text=True).stdout.split())[0]
        info = subprocess.run(["xwininfo", "-id", window], env=env, check=True,
                              capture_output=True, text=True).stdout
        fields = {k.strip(): v.strip() for k, v in
                  (line.split(":", 1) for line in info.splitlines() if ":" in line)}
        geometry = tuple(int(fields[k]) for k in
                         ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
        factor = float(scale)
        # The form's background at the points where it shows, then the same pixels twice.
        form = [(round(x * factor), round(y * factor), colour)
                for (x, y), colour in BACKGROUNDS.values()][:None if whole else 1]

        def settled():
            shot = Screenshot(env, window)
            if not all(shot.pixel(x, y) == colour for x, y, colour in form):
                return None
            again = Screenshot(env, window)
            return again.data if again.data == shot.data else None
        return geometry, wait_for(f"a settled window on {screen} at {scale}", settled)
    finally:
        app.terminate()
        app.wait(timeout=10)


# screen, scale factor, whether the window fits there
CASES = [
    ("800x600", "1", True),
    ("800x600", "1.5", False),
    ("800x600", "2", False),
    ("1024x768", "1", True),
    ("1024x768", "1.5", True),
    ("1024x768", "2", False),
]

references = {}
try:
    for screen, scale, fits in CASES:
        name = f"{screen} at scale {scale}"
        (x, y, width, height), pixels = shown_window(screen, scale, fits)
        screen_width, screen_height = map(int, screen.split("x"))
        check(name, x >= 0 and y >= 0 and x + width <= screen_width
              and y + height <= screen_height, f"the window is {width}x{height} at {x},{y}")
        if fits:
            if scale not in references:
                references[scale] = shown_window(LARGE, scale)[1]
            check(name, pixels == references[scale],
                  f"the window differs from the one on a {LARGE} screen")
finally:
    for xvfb, _ in servers.values():
        stop(xvfb)

finish("screen fit test", len(CASES))
