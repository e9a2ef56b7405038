#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs the Windows program from its shipped folder under Wine on a private Xvfb server (no
DLL but those of the folder and of Wine itself), and checks it as the X11 screenshot test does:
the title, the client size, the backgrounds of the elements at their places; then a use of it
with the mouse: choose row 4's person, tick the first category that applies to it, "Провери"
(each box that disagrees with the key turns grey and the text area holds the report, read
through the clipboard), "Чисти" (the grey is gone, the report stays); finally Alt+F4 ends it
with status 0. Places, colours and the key come from the build's export of the layout and the
content.

usage: program_test.py PROGRAM_FOLDER VERSION LAYOUT_JSON [--save PNG]
       (run under dbus-run-session)
"""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(here, "..", "x11"), os.path.join(here, "..", "support")]
from layout_export import Layout  # noqa: E402
from screenshot_test import GREYED_FILL, Screenshot, backgrounds  # noqa: E402
from wine_session import WineSession, wait_for  # noqa: E402

ROW = 3


def main():
    folder, version, layout = sys.argv[1], sys.argv[2], Layout.load(sys.argv[3])
    save = sys.argv[sys.argv.index("--save") + 1] if "--save" in sys.argv else None
    program = os.path.join(folder, "Kalvetra.exe")
    with WineSession() as wine:
        env = wine.env

        def xdotool(*args):
            return subprocess.run(["xdotool", *args], env=env, check=True, capture_output=True,
                                  text=True).stdout

        def click(window, point):
            xdotool("mousemove", "--window", window, *map(str, point), "click", "1")

        def report():
            """The text area's text, through select-all and copy into the clipboard."""
            subprocess.run(["xclip", "-selection", "clipboard", "-i", "/dev/null"], env=env,
                           check=True)
            click(window, layout.centre(layout.text_area()))
            xdotool("key", "--window", window, "ctrl+a", "ctrl+c")
            return wait_for("the text area's text in the clipboard", lambda: subprocess.run(
                ["xclip", "-selection", "clipboard", "-o"], env=env, capture_output=True,
                text=True).stdout).replace("\r\n", "\n").rstrip("\n").split("\n")

        # A GUI program started from a terminal: Wine passes its output through.
        done = wine.run(wine.windows_path(program), "--version")
        assert done.stdout == f"kalvetra {version}\n", done.stdout

        form = layout.form
        app = wine.start(wine.windows_path(program))
        window = wait_for("the window", lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", form["title"]], env=env,
            capture_output=True, text=True).stdout.split(), wine.x_state)[0]
        title = xdotool("getwindowname", window).strip()
        assert title == form["title"], title
        geometry = dict(line.split("=", 1)
                        for line in xdotool("getwindowgeometry", "--shell", window).split())
        assert (int(geometry["WIDTH"]), int(geometry["HEIGHT"])) == \
            (form["width"], form["height"]), geometry

        expected = backgrounds(layout)

        def unpainted(shot):
            return {name: f"{shot.pixel(*point)} at {point}, not {colour}"
                    for name, (point, colour) in expected.items() if shot.pixel(*point) != colour}
        shot = wait_for("the backgrounds of the elements",
                        lambda: (lambda s: None if unpainted(s) else s)(Screenshot(env, window)),
                        lambda: unpainted(Screenshot(env, window)))

        # Row 4 with its first applying category ticked: the cells that disagree with the key
        # turn grey.
        person = layout.persons[ROW]
        ticked = {person["applies"].index(True)}
        wrong = [layout.tick_box(ROW, c)["rect"] for c in range(3)
                 if person["applies"][c] != (c in ticked)]
        assert wrong, "the use chosen leaves no cell wrong"
        assert not any(shot.region_has(GREYED_FILL, *r) for r in wrong), "greyed before any check"

        click(window, layout.indicator(layout.option(ROW)))
        for column in ticked:
            click(window, layout.indicator(layout.tick_box(ROW, column)))
        click(window, layout.centre(layout.command("check")))
        wait_for("the wrong cells greyed", lambda: (lambda s: all(
            s.region_has(GREYED_FILL, *r) for r in wrong))(Screenshot(env, window)))
        if save:
            subprocess.run(["import", "-window", window, save], env=env, check=True)
        lines = report()
        assert len(lines) == len(layout.persons), lines
        assert lines[ROW] == layout.report(ROW, ticked)["line"], lines

        click(window, layout.centre(layout.command("clear")))
        wait_for("the grey gone", lambda: (lambda s: not any(
            s.region_has(GREYED_FILL, *r) for r in wrong))(Screenshot(env, window)))
        assert report() == lines, "the report changed on clearing"

        # The keystroke's own status is not the program's: newer Wine closes the window while
        # xdotool still sends the key's release to it, and xdotool then fails.
        subprocess.run(["xdotool", "key", "--window", window, "alt+F4"], env=env,
                       capture_output=True)
        assert app.wait(timeout=60) == 0, "the program did not end with status 0"
        wine.stop()
        assert wine.home_contents() == [], f"left in HOME: {wine.home_contents()}"
        print("Wine program test: 1 passed, 0 failed")


if __name__ == "__main__":
    main()
