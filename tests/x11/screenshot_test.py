#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs the real program on a private Xvfb server, clicks "Провери" with xdotool, and checks
screenshots: the client size, background colours at element positions, and a greyed tick box.

usage: screenshot_test.py PROGRAM [--save PNG]   (--save keeps the screenshot after the check)
"""
import os
import subprocess
import sys
import time

TIMEOUT = 60.0  # seconds to wait for anything the X server has to show, on a loaded machine too


def run(*args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw).stdout


def wait_for(what, probe):
    """Polls probe() until it returns a true value; fails after TIMEOUT."""
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        value = probe()
        if value:
            return value
        time.sleep(0.05)
    sys.exit(f"FAIL: timed out waiting for {what}")


class Screenshot:
    def __init__(self, env, window):
        ppm = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"], env=env, check=True,
                             capture_output=True).stdout
        # P6 header: magic, width, height, maxval, each followed by white space
        fields, pos = [], 0
        while len(fields) < 4:
            while ppm[pos:pos + 1].isspace():
                pos += 1
            start = pos
            while not ppm[pos:pos + 1].isspace():
                pos += 1
            fields.append(ppm[start:pos])
        self.width, self.height = int(fields[1]), int(fields[2])
        self.data = ppm[pos + 1:]

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def region_has(self, colour, left, top, width, height):
        return any(self.pixel(x, y) == colour
                   for y in range(top, top + height) for x in range(left, left + width))


# Window coordinates of points where only an element's background shows, and its colour.
BACKGROUNDS = {
    "form": ((3, 3), (192, 192, 255)),
    "Label1_0": ((364, 22), (255, 192, 128)),
    "Frame2": ((216 + 23, 88 + 204), (192, 255, 192)),
    "Option1_0": ((8 + 8 + 174, 88 + 20 + 10), (192, 192, 0)),
    "Check3_4": ((328 + 8 + 31, 88 + 100 + 1), (255, 128, 255)),
    "Command1_0": ((384 + 3, 72 + 4), (128, 255, 128)),
    "Command1_1": ((384 + 3, 272 + 4), (255, 0, 0)),
}
GREYED_FILL = (160, 160, 160)
CHECK3_0 = (328 + 8, 88 + 20, 33, 20)   # column III, row 1: key 1, left clear -> greyed
CHECK1_0 = (216 + 8, 88 + 20, 33, 20)   # column I, row 1: key 0, left clear -> stays clear
CHECK_BUTTON_CENTRE = (384 + 32, 72 + 12)


def main():
    program = sys.argv[1]
    save = sys.argv[sys.argv.index("--save") + 1] if "--save" in sys.argv else None
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "800x600x24",
                             "-nolisten", "tcp"], pass_fds=[write_fd], stderr=subprocess.DEVNULL)
    os.close(write_fd)
    display = os.read(read_fd, 16).decode().strip()
    env = dict(os.environ, DISPLAY=f":{display}", QT_QPA_PLATFORM="xcb", QT_SCALE_FACTOR="1")
    env.pop("WAYLAND_DISPLAY", None)
    app = subprocess.Popen([program], env=env)
    try:
        window = wait_for("the window", lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "Dornavel"], env=env,
            capture_output=True, text=True).stdout.split())[0]
        title = run("xdotool", "getwindowname", window, env=env).strip()
        assert title == "kalvetra.example Dornavel", title
        info = run("xwininfo", "-id", window, env=env)
        size = {k.strip(): v.strip() for k, v in
                (line.split(":", 1) for line in info.splitlines() if ":" in line)}
        assert (size["Width"], size["Height"]) == ("461", "432"), (size["Width"], size["Height"])

        def painted():
            shot = Screenshot(env, window)
            return shot if all(shot.pixel(*p) == c for p, c in BACKGROUNDS.values()) else None
        shot = wait_for("the backgrounds of the elements", painted)
        assert not shot.region_has(GREYED_FILL, *CHECK3_0), "greyed before any check"

        run("xdotool", "mousemove", "--window", window, *map(str, CHECK_BUTTON_CENTRE),
            "click", "1", env=env)
        shot = wait_for("the greyed tick box", lambda: (lambda s: s if s.region_has(
            GREYED_FILL, *CHECK3_0) else None)(Screenshot(env, window)))
        assert not shot.region_has(GREYED_FILL, *CHECK1_0), "a right cell was greyed"
        if save:
            subprocess.run(["import", "-window", window, save], env=env, check=True)
        assert app.poll() is None, "the program ended on its own"
        print("X11 screenshot test: 1 passed, 0 failed")
    finally:
        app.terminate()
        app.wait(timeout=10)
        xvfb.terminate()
        xvfb.wait(timeout=10)


if __name__ == "__main__":
    main()
