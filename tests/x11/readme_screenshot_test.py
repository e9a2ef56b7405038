#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The README's screenshot as a golden image: the real program on a private Xvfb at scale 1,
row 4 chosen, its right boxes ticked, "Провери" clicked; the window must be docs/screenshot.png
pixel for pixel. It fails as soon as the window has settled otherwise (a few seconds), with an
image of the difference written beside the message and the command that remakes the golden
image.

The golden image is drawn with Qt 6.4 (Debian 12). With Qt 6.8 (Debian 13) the window is the
same, since the program's style draws the group frames and the text area's line spacing itself,
except for the text area's scroll bar, which it leaves to Qt's Fusion: Fusion of Qt 6.8 draws
it with an inner outline and other arrows. With any Qt but the golden image's, the scroll bar's
rectangle (from the layout export) is left out of the comparison.

usage: readme_screenshot_test.py PROGRAM LAYOUT_JSON GOLDEN_PNG QT_VERSION [--remake]
       (QT_VERSION: the Qt the program is built with; --remake writes the window's picture to
       GOLDEN_PNG instead of comparing, on the golden image's Qt only)
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from layout_export import Layout  # noqa: E402
from polling import Timeout, wait_for  # noqa: E402
from private_x import start_xvfb, stop  # noqa: E402
from screenshot_test import Screenshot  # noqa: E402

TIMEOUT = 60.0  # seconds for anything to show, on a loaded machine too
SETTLED = 0.5   # seconds without a change after which the window is taken as finished
ROW = 3         # the README's row 4
GOLDEN_QT = "6.4"  # the Qt the golden image is drawn with


def difference(shot, golden, left_out=()):
    """None if the two are the same outside the rectangles `left_out`; else how many pixels
    differ and their bounding box."""
    if (shot.width, shot.height) != (golden.width, golden.height):
        return f"the window is {shot.width}x{shot.height}, the golden {golden.width}x{golden.height}"
    if shot.data == golden.data:
        return None
    row = 3 * shot.width
    differing = []
    for y in range(shot.height):
        ours, theirs = shot.data[y * row:(y + 1) * row], golden.data[y * row:(y + 1) * row]
        if ours == theirs:
            continue
        differing += [(x, y) for x in range(shot.width)
                      if ours[3 * x:3 * x + 3] != theirs[3 * x:3 * x + 3] and not any(
                          lx <= x < lx + w and ly <= y < ly + h for lx, ly, w, h in left_out)]
    if not differing:
        return None
    xs, ys = [x for x, _ in differing], [y for _, y in differing]
    return (f"{len(differing)} pixels differ, within ({min(xs)},{min(ys)} "
            f"{max(xs) - min(xs) + 1}x{max(ys) - min(ys) + 1})")


def left_out(layout, qt_version):
    """The rectangles the comparison leaves out with this Qt: the text area's scroll bar, with
    any Qt but the golden image's."""
    same = qt_version.split(".")[:2] == GOLDEN_QT.split(".")
    return [] if same else [layout.text_area()["scrollBar"]]


def readme_window(program, layout, env, display, golden=None, ignored=()):
    """Starts the program, brings it to the README's state by the mouse and returns it with its
    picture: the first that equals `golden`, else the first that has held still for SETTLED
    seconds once the report shows."""
    env = dict(env, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_SCALE_FACTOR="1")
    env.pop("WAYLAND_DISPLAY", None)

    def xdotool(*args):
        return subprocess.run(["xdotool", *args], env=env, check=True, capture_output=True,
                              text=True).stdout

    text = layout.text_area()["rect"]
    app = subprocess.Popen([program], env=env)
    try:
        window = wait_for("the window", lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--pid", str(app.pid)], env=env,
            capture_output=True, text=True).stdout.split(), TIMEOUT)[0]

        def settled(what, ready=lambda shot: True):
            """The window's picture once it is ready and has held still for SETTLED seconds,
            or at once where it is the golden image."""
            last = {"shot": None, "since": 0.0}

            def probe():
                shot = Screenshot(env, window)
                if golden is not None and difference(shot, golden, ignored) is None:
                    return shot
                if not ready(shot):
                    return None
                if last["shot"] is None or shot.data != last["shot"].data:
                    last.update(shot=shot, since=time.monotonic())
                    return None
                return shot if time.monotonic() - last["since"] >= SETTLED else None
            return wait_for(what, probe, TIMEOUT)

        def click(element):
            x, y = (layout.centre(element) if element["kind"] == "PushButton"
                    else layout.indicator(element))
            xdotool("mousemove", "--window", window, str(x), str(y), "click", "1")

        # The clicks whose effect shows in the text area are waited for, so that the picture
        # taken at the end is the state after every click.
        background = bytes(layout.form["background"])
        statement = settled("the window", lambda s: s.region(3, 3, 1, 1) == background) \
            .region(*text)
        click(layout.option(ROW))
        biography = wait_for("the biography", lambda: (lambda t: t if t != statement else None)(
            Screenshot(env, window).region(*text)), TIMEOUT)
        for column, applies in enumerate(layout.persons[ROW]["applies"]):
            if applies:
                click(layout.tick_box(ROW, column))
        click(layout.command("check"))
        xdotool("mousemove", "--window", window, "0", "0")
        return app, settled("the report", lambda s: s.region(*text) != biography)
    except BaseException:
        app.terminate()
        app.wait(timeout=10)
        raise


def remake_command(program, layout, golden_path, qt_version):
    """The command that writes the window's picture as the golden image."""
    return " ".join(["python3", os.path.abspath(__file__), *map(
        os.path.abspath, (program, layout.path, golden_path)), qt_version, "--remake"])


def compare_with_golden(program, layout, golden_path, qt_version, env, display, name):
    """Runs the program to the README's state under `env`; None if its window is the golden
    image, else the message, with the window's picture and the difference written to the
    current folder (their names begin with `name`)."""
    golden = Screenshot.of_file(golden_path)
    ignored = left_out(layout, qt_version)
    try:
        app, shot = readme_window(program, layout, env, display, golden, ignored)
    except Timeout as timeout:
        return str(timeout)
    stem = os.path.abspath(f"readme-screenshot-{name.replace(' ', '-')}")
    try:
        problem = difference(shot, golden, ignored)
        if problem is None:
            for stale in (f"{stem}-window.png", f"{stem}-difference.png"):
                if os.path.exists(stale):
                    os.remove(stale)
            return None
        shot.save(f"{stem}-window.png")
        # ImageMagick's picture of a difference: red where the two differ, over a pale golden.
        subprocess.run(["compare", golden_path, f"{stem}-window.png", f"{stem}-difference.png"],
                       capture_output=True)
        remake = (f"remake the golden image on Qt {GOLDEN_QT} (Debian 12)" if ignored
                  else "remake the golden image")
        return (f"{problem}" + (f" (the scroll bar {ignored[0]} left out with Qt {qt_version})"
                                if ignored else "") +
                f"; the difference: {stem}-difference.png, the window: {stem}-window.png; "
                f"if the new look is meant, {remake} with\n"
                f"  {remake_command(program, layout, golden_path, qt_version)}")
    finally:
        app.terminate()
        app.wait(timeout=10)


def main():
    program, layout, golden_path, qt_version = \
        sys.argv[1], Layout.load(sys.argv[2]), sys.argv[3], sys.argv[4]
    if "--remake" in sys.argv[5:] and left_out(layout, qt_version):
        sys.exit(f"the golden image is drawn with Qt {GOLDEN_QT}, this program with {qt_version}")
    xvfb, display = start_xvfb()
    try:
        if "--remake" in sys.argv[5:]:
            app, shot = readme_window(program, layout, os.environ, display)
            app.terminate()
            app.wait(timeout=10)
            shot.save(golden_path)
            print(f"wrote {golden_path}")
            return
        problem = compare_with_golden(program, layout, golden_path, qt_version, os.environ,
                                      display, "golden")
    finally:
        stop(xvfb)
    if problem:
        print(f"FAIL the window is the README's screenshot: {problem}")
        sys.exit(1)
    print("README screenshot test: 1 passed, 0 failed")


if __name__ == "__main__":
    main()
