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

Before the window, --version and --help with their output redirected, byte for byte: the
help text is the Linux program's (LINUX_PROGRAM), in UTF-8 with CR LF line ends, pointing to
the guide beside the program instead of the manual pages; and --help in a console (cmd on a
terminal), where it must read the same in any code page.

The form's face is checked against the Linux window (REFERENCE_PNG, the README's screenshot):
each static text (the categories' lines, the persons' names) must end where it ends there.

usage: program_test.py PROGRAM_FOLDER VERSION LAYOUT_JSON LINUX_PROGRAM REFERENCE_PNG
       [--save PNG]
       (run under dbus-run-session)
"""
import fcntl
import os
import pty
import re
import select
import struct
import subprocess
import sys
import termios

here = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(here, "..", "x11"), os.path.join(here, "..", "support")]
from layout_export import Layout  # noqa: E402
from screenshot_test import GREYED_FILL, Screenshot, backgrounds  # noqa: E402
from wine_session import WineSession, wait_for  # noqa: E402

ROW = 3
# How far a static text may end from where it ends in the Linux window: Wine draws the same
# face without smoothing at 96 DPI, a pixel or three off; another face (a sans-serif with
# Arial's widths) ends tens of pixels away.
TEXT_END_SLACK = 4
INK = 3 * 100  # the sum of red, green and blue below which a pixel is the text's ink


def text_end(shot, rect):
    """The rightmost column of ink in a rectangle of the window."""
    left, top, width, height = rect
    return max((x for x in range(left, left + width)
                if any(sum(shot.pixel(x, y)) < INK for y in range(top, top + height))),
               default=None)


def in_console(command, env):
    """What a command shows on a terminal of 250 columns, until it and all it started end."""
    pid, terminal = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 250, 0, 0))
        os.execvpe(command[0], command, dict(env, LANG="C.UTF-8"))
    shown = b""
    while select.select([terminal], [], [], 120)[0]:
        try:
            data = os.read(terminal, 4096)
        except OSError:  # the terminal's last writer has gone
            break
        if not data:
            break
        shown += data
    os.waitpid(pid, 0)
    os.close(terminal)
    return shown.decode("utf-8", errors="replace")


def main():
    folder, version, layout = sys.argv[1], sys.argv[2], Layout.load(sys.argv[3])
    linux_program, reference = sys.argv[4], Screenshot.of_file(sys.argv[5])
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

        # A GUI program started with its output in a pipe: the bytes as they are written.
        def redirected(option):
            return subprocess.run(["wine", wine.windows_path(program), option], env=env,
                                  capture_output=True, timeout=120).stdout
        assert redirected("--version") == f"kalvetra {version}\r\n".encode(), \
            redirected("--version")
        guide = wine.windows_path(os.path.join(folder, "teachers.html"))
        linux_help = subprocess.run([linux_program, "--help"], capture_output=True, check=True,
                                    text=True).stdout
        expected = re.sub(r"man( -L bg)? kalvetra$", lambda _: guide, linux_help,
                          flags=re.M)
        assert expected.count(guide) == 2, linux_help
        expected = expected.replace("\n", "\r\n").encode("utf-8")
        got = redirected("--help")
        assert got == expected, f"--help redirected:\n{got!r}\nnot\n{expected!r}"
        # In cmd's console on a terminal wide enough for every line: Wine's console draws on
        # it with escape sequences, in the terminal's UTF-8.
        shown = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", in_console(
            ["wine", "cmd", "/c", wine.windows_path(program), "--help"], env))
        shown = re.sub(r"\r*\n", "\n", shown).strip("\n")
        assert shown == expected.decode().replace("\r\n", "\n").strip("\n"), \
            f"--help in a console:\n{shown!r}"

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

        # The face: the static texts end where they end in the Linux window.
        static = [e for e in layout.elements
                  if e["kind"] in ("Label", "OptionButton")]
        ends = {e["text"]: (text_end(shot, e["rect"]), text_end(reference, e["rect"]))
                for e in static}
        off = {text: end for text, end in ends.items()
               if end[0] is None or end[1] is None or abs(end[0] - end[1]) > TEXT_END_SLACK}
        assert len(ends) >= 12 and not off, f"texts ending elsewhere (here, on Linux): {off}"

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
