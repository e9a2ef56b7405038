#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Starts the real program the ways a user may: with --help or --version (no display needed),
where no display can be opened, and with arguments it does not know, on a private Xvfb.

usage: command_line_test.py PROGRAM VERSION LAYOUT_JSON
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from screenshot_test import Layout, Screenshot, backgrounds, wait_for  # noqa: E402
from private_x import start_xvfb, stop  # noqa: E402
from checks import check, finish  # noqa: E402

PROGRAM, VERSION = sys.argv[1], sys.argv[2]
BACKGROUNDS = backgrounds(Layout.load(sys.argv[3]))


def unused_display():
    """A display number with no server behind it."""
    number = 90
    while os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
        number += 1
    return f":{number}"


def headless_env(**extra):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(extra)
    return env


def one_platform_line(platform):
    return lambda err: (len(err) == 1 and f"„{platform}“" in err[0] and f'"{platform}"' in err[0]
                        and "cannot be started" in err[0] and "Reinstalling" not in err[0])


# A session's run-time folder with nothing in it: no Wayland compositor is there.
no_compositor = tempfile.TemporaryDirectory(prefix="kalvetra-runtime-")
os.chmod(no_compositor.name, 0o700)

# name, arguments, environment, expected status, test of stdout, test of stderr lines
NO_WINDOW_CASES = [
    ("help", ["--help"], headless_env(), 0,
     lambda out: "--help" in out and "--version" in out and "Употреба" in out and "Usage" in out
     and f"Kalvetra {VERSION}" in out, lambda err: err == []),
    ("help after an unknown argument", ["--frobnicate", "--help"], headless_env(), 0,
     lambda out: out.startswith(f"Kalvetra {VERSION} "), lambda err: err == []),
    ("version", ["--version"], headless_env(), 0,
     lambda out: out == f"kalvetra {VERSION}\n", lambda err: err == []),
    ("no DISPLAY", [], headless_env(), 1, lambda out: out == "",
     lambda err: len(err) == 1 and "DISPLAY" in err[0] and "графична среда" in err[0]
     and "graphical session" in err[0]),
    ("a display that does not exist", [], headless_env(DISPLAY=unused_display()), 1,
     lambda out: out == "",
     lambda err, d=unused_display(): len(err) == 1 and f"„{d}“" in err[0] and f'"{d}"' in err[0]
     and "Reinstalling" not in err[0]),
    ("a display that does not exist, with Qt's options", ["-platform", "offscreen"],
     headless_env(DISPLAY=unused_display()), 1, lambda out: out == "",
     lambda err: len(err) == 1 and "cannot open display" in err[0]),
    ("Wayland without a compositor", [],
     headless_env(QT_QPA_PLATFORM="wayland", XDG_RUNTIME_DIR=no_compositor.name), 1,
     lambda out: out == "", one_platform_line("wayland")),
    ("a platform that does not exist", [], headless_env(QT_QPA_PLATFORM="nowhere"), 1,
     lambda out: out == "", one_platform_line("nowhere")),
]

for name, args, env, status, out_ok, err_ok in NO_WINDOW_CASES:
    try:
        result = subprocess.run([PROGRAM, *args], env=env, capture_output=True, text=True,
                                timeout=20)
    except subprocess.TimeoutExpired:
        check(name, False, "still running after 20 s")
        continue
    err = result.stderr.splitlines()
    check(name, result.returncode == status, f"status {result.returncode}, expected {status}")
    check(name, out_ok(result.stdout), f"stdout {result.stdout!r}")
    check(name, err_ok(err), f"stderr {result.stderr!r}")

# --help and --version where their answer cannot be written: status 1 and one line saying so.
# name, arguments, standard output: "full" (/dev/full) or "closed"
WRITE_ERROR_CASES = [
    ("help to a full disk", ["--help"], "full"),
    ("version to a full disk", ["--version"], "full"),
    ("help with standard output closed", ["--help"], "closed"),
    ("version with standard output closed", ["--version"], "closed"),
]

for name, args, output in WRITE_ERROR_CASES:
    with open("/dev/full", "w", encoding="utf-8") as full:
        result = subprocess.run(
            [PROGRAM, *args], env=headless_env(), stdout=full if output == "full" else None,
            stderr=subprocess.PIPE, text=True, timeout=20,
            preexec_fn=(lambda: os.close(1)) if output == "closed" else None)
    err = result.stderr.splitlines()
    check(name, result.returncode == 1, f"status {result.returncode}, expected 1")
    check(name, len(err) == 1 and "стандартния изход" in err[0] and "standard output" in err[0],
          f"stderr {result.stderr!r}")


def first_frame(env, args):
    """Starts the program, waits for its window and returns the process, the window and a
    probe for its settled pixels."""
    app = subprocess.Popen([PROGRAM, *args], env=env)
    try:
        window = wait_for("the window", lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--pid", str(app.pid)], env=env,
            capture_output=True, text=True).stdout.split())[0]
    except SystemExit:
        app.kill()
        app.wait()
        raise

    def settled():
        shot = Screenshot(env, window)
        if not all(shot.pixel(*p) == c for p, c in BACKGROUNDS.values()):
            return None
        again = Screenshot(env, window)
        return again.data if again.data == shot.data else None
    return app, window, settled


# Arguments it does not know, Qt's own options among them, change nothing: the window is the
# one shown without arguments, on the display of the environment, pixel for pixel.
xvfb, display = start_xvfb()
env = headless_env(DISPLAY=display, QT_SCALE_FACTOR="1")
try:
    app, _, settled = first_frame(env, [])
    try:
        reference = wait_for("the window without arguments", settled)
    finally:
        app.terminate()
        app.wait(timeout=10)
    odd = ["-reverse", "-platform", "offscreen", "-style", "fusion", "--frobnicate", "x.txt"]
    app, window, settled = first_frame(env, odd)
    try:
        pixels = wait_for("a settled window with unknown arguments", settled)
        check("unknown arguments", pixels == reference,
              "the window differs from the one started without arguments")
        check("unknown arguments", app.poll() is None, "the program ended on its own")
    finally:
        app.terminate()
        app.wait(timeout=10)
finally:
    stop(xvfb)

no_compositor.cleanup()
cases = len(NO_WINDOW_CASES) + len(WRITE_ERROR_CASES) + 1
finish("command-line test", cases)
