#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs the real program on a private Xvfb server, clicks "Провери" with xdotool, and checks
screenshots: the title, the window's class (the desktop entry's StartupWMClass, by which a
desktop tells the entry's window), the client size, the background colour of every element that
has one, and the greying of a cell whose category applies but was left clear. Places, colours
and the key come from the build's export of the layout and the content.

A wait for what the window shows fails at the first picture that cannot lead to it, or once
the window has held still for 2 s without it, and leaves its last picture in the current folder
(screenshot-test-*.png, named in the message).

usage: screenshot_test.py PROGRAM LAYOUT_JSON DESKTOP_ENTRY [--save PNG]
       (DESKTOP_ENTRY: the built .desktop file; --save keeps the screenshot)
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from layout_export import Layout  # noqa: E402
from polling import Timeout, cpu_time, wait_for_frame, wait_or_fail  # noqa: E402
from private_x import start_xvfb, stop  # noqa: E402

TIMEOUT = 60.0  # seconds to wait for anything the X server has to show, on a loaded machine too
STILL = 2.0  # seconds of a window that no longer changes, nor its program works, before a failure


def run(*args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw).stdout


def wait_for(what, probe, detail=None):
    """Polls probe() until it returns a true value; fails after TIMEOUT, saying detail()."""
    return wait_or_fail(what, probe, TIMEOUT, detail, 0.05)


def picture_name(what):
    return os.path.abspath("screenshot-test-" + "-".join(what.split()) + ".png")


def wait_for_picture(what, env, window, app, judge, detail=None, begun=None):
    """The first picture of the window that judge accepts (see polling.wait_for_frame); on a
    failure the test ends, its last picture saved, and a picture left by an earlier run goes."""
    try:
        if os.path.exists(picture_name(what)):
            os.remove(picture_name(what))
        return wait_for_frame(what, lambda: Screenshot(env, window), judge, TIMEOUT, STILL,
                              lambda: cpu_time(app.pid), detail, begun)
    except Timeout as error:
        error.frame.save(picture_name(what))
        sys.exit(f"FAIL: {error}; the window: {picture_name(what)}")


class Screenshot:
    def __init__(self, env, window, command=None):
        command = command or ["import", "-window", window]
        ppm = subprocess.run([*command, "-depth", "8", "ppm:-"], env=env, check=True,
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
        self.header, self.data = ppm[:pos + 1], ppm[pos + 1:]

    @classmethod
    def of_file(cls, path):
        """The pixels of an image file."""
        return cls(None, None, ["convert", path])

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def region(self, left, top, width, height):
        """The pixels of a rectangle, row by row."""
        row = 3 * self.width
        return b"".join(self.data[y * row + 3 * left:y * row + 3 * (left + width)]
                        for y in range(top, top + height))

    def save(self, path):
        subprocess.run(["convert", "ppm:-", path], input=self.header + self.data, check=True)

    def region_has(self, colour, left, top, width, height):
        return any(self.pixel(x, y) == colour
                   for y in range(top, top + height) for x in range(left, left + width))

    def region_share(self, colour, left, top, width, height):
        """The share of the rectangle's pixels that have the colour."""
        return sum(self.pixel(x, y) == colour for y in range(top, top + height)
                   for x in range(left, left + width)) / (width * height)


GREYED_FILL = (160, 160, 160)  # the style's fill of a greyed tick box


def background_point(element):
    """A point of the element where only its background shows: beside a caption, away from a
    frame's line, a push button's bevel and a box's indicator."""
    left, top, width, height = element["rect"]
    if element["kind"] == "GroupFrame":
        return (left + width // 2, top + height - 5)
    if element["kind"] == "PushButton":
        return (left + 3, top + 4)
    return (left + width - 3, top + height - 3)


def backgrounds(layout):
    """Window coordinates of a point of the form and of each element that has a background of
    its own, where only the background shows, and its colour, by name."""
    points = {"form": ((3, 3), tuple(layout.form["background"]))}
    points.update((e["name"], (background_point(e), tuple(e["background"])))
                  for e in layout.elements if e["background"])
    return points


def main():
    program, layout, desktop_entry = sys.argv[1], Layout.load(sys.argv[2]), sys.argv[3]
    save = sys.argv[sys.argv.index("--save") + 1] if "--save" in sys.argv else None
    xvfb, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_SCALE_FACTOR="1")
    env.pop("WAYLAND_DISPLAY", None)
    app = subprocess.Popen([program], env=env)
    try:
        window = wait_for("the window", lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "Dornavel"], env=env,
            capture_output=True, text=True).stdout.split())[0]
        form = layout.form
        title = run("xdotool", "getwindowname", window, env=env).strip()
        assert title == form["title"], title
        # WM_CLASS holds the instance and the class; a desktop matches StartupWMClass with the
        # class.
        wm_class = re.findall(r'"([^"]*)"', run("xprop", "-id", window, "WM_CLASS", env=env))
        with open(desktop_entry, encoding="utf-8") as f:
            startup = re.findall(r"^StartupWMClass=(.*)$", f.read(), re.MULTILINE)
        assert len(wm_class) == 2 and startup == [wm_class[1]], \
            f"the window's WM_CLASS is {wm_class}, {desktop_entry} says StartupWMClass={startup}"
        info = run("xwininfo", "-id", window, env=env)
        size = {k.strip(): v.strip() for k, v in
                (line.split(":", 1) for line in info.splitlines() if ":" in line)}
        assert (int(size["Width"]), int(size["Height"])) == (form["width"], form["height"]), size

        expected = backgrounds(layout)

        def unpainted(shot):
            return {name: f"{shot.pixel(*point)} at {point}, not {colour}"
                    for name, (point, colour) in expected.items() if shot.pixel(*point) != colour}
        # The 2 s begin once the form's own background shows: Qt has painted the window.
        form_point, form_colour = expected["form"]
        shot = wait_for_picture("the backgrounds of the elements", env, window, app,
                                lambda shot: not unpainted(shot) or None, unpainted,
                                lambda shot: shot.pixel(*form_point) == form_colour)

        # The first row's cells: one that applies but stays clear turns grey when checked, one
        # that does not apply stays as it is.
        first = layout.persons[0]
        greyed = layout.tick_box(0, first["applies"].index(True))["rect"]
        clear = layout.tick_box(0, first["applies"].index(False))["rect"]
        assert not shot.region_has(GREYED_FILL, *greyed), "greyed before any check"

        run("xdotool", "mousemove", "--window", window,
            *map(str, layout.centre(layout.command("check"))), "click", "1", env=env)
        # The greyed box's inside, not an edge or a smoothed pixel of a tick, has the fill: a
        # tenth of the cell (it is about a seventh). A right cell greyed cannot be undone by
        # waiting.
        def greyed_only_where_wrong(shot):
            if shot.region_has(GREYED_FILL, *clear):
                return f"the right cell {clear} was greyed"
            return shot.region_share(GREYED_FILL, *greyed) >= 0.1 or None
        shot = wait_for_picture("the greyed tick box", env, window, app, greyed_only_where_wrong,
                                lambda shot: f"{shot.region_share(GREYED_FILL, *greyed):.0%} of "
                                             f"the cell {greyed} has the fill {GREYED_FILL}")
        if save:
            subprocess.run(["import", "-window", window, save], env=env, check=True)
        assert app.poll() is None, "the program ended on its own"
        print("X11 screenshot test: 1 passed, 0 failed")
    finally:
        app.terminate()
        app.wait(timeout=10)
        stop(xvfb)


if __name__ == "__main__":
    main()
