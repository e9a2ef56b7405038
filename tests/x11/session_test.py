#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program in a bare X session (as over ssh -X or after startx): no session bus, no
XDG_RUNTIME_DIR, a desktop that calls itself Wayland, and the screen reader's accessibility bus
published on the X root window only. The program must start on X, print nothing, start no
session bus (a dbus-launch first on PATH records any call), write nothing into the home folder,
leave no process behind, join the accessibility bus, and keep a connection of its own to the
display from its first until Qt's is open (a server with no other client resets in a gap).

usage: session_test.py PROGRAM
"""
import os
import re
import subprocess
import sys
import tempfile
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from private_x import start_xvfb, stop  # noqa: E402
from checks import check, finish  # noqa: E402
from screenshot_test import wait_for  # noqa: E402

PROGRAM = sys.argv[1]


def bus_pids(address):
    """The process ids of the connections on a bus."""
    def call(method, *args):
        return subprocess.run(["dbus-send", f"--bus={address}", "--print-reply",
                               "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                               f"org.freedesktop.DBus.{method}", *args],
                              capture_output=True, text=True).stdout
    pids = set()
    for name in re.findall(r'string "(:[^"]+)"', call("ListNames")):
        found = re.search(r"uint32 (\d+)", call("GetConnectionUnixProcessID", f"string:{name}"))
        if found:
            pids.add(int(found.group(1)))
    return pids


def left_without_connection(audit, pid):
    """Whether the process `pid` closed its last connection to the X server and opened another
    later, by the server's audit of its clients (numbers it gives again once free): a server
    with no other client resets in such a gap, and a connection opened then fails."""
    owners, open_now, opened, gap = {}, 0, False, False
    for line in audit.splitlines():
        connected = re.search(r"client (\d+) connected from .*pid=(\d+)", line)
        if connected:
            owners[connected.group(1)] = int(connected.group(2))
            if int(connected.group(2)) == pid:
                gap = gap or (opened and open_now == 0)
                opened, open_now = True, open_now + 1
            continue
        closed = re.search(r"client (\d+) disconnected", line)
        if closed and owners.pop(closed.group(1), None) == pid:
            open_now -= 1
    return gap


def processes_marked(mark):
    """The processes whose environment holds `mark`: the program's and anything it started."""
    marked = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/environ", "rb") as environ:
                if mark.encode() in environ.read().split(b"\0"):
                    marked.append(int(pid))
        except OSError:
            pass
    return marked


with tempfile.TemporaryDirectory(prefix="kalvetra-bare-x-") as work:
    home, tools = os.path.join(work, "home"), os.path.join(work, "bin")
    os.makedirs(home)
    os.makedirs(tools)
    called = os.path.join(work, "dbus-launch-called")
    with open(os.path.join(tools, "dbus-launch"), "w", encoding="utf-8") as fake:
        fake.write(f'#!/bin/sh\ntouch "{called}"\nexit 1\n')
    os.chmod(os.path.join(tools, "dbus-launch"), 0o755)
    # -noreset: the root window's property stays after the client that set it has gone.
    # -audit 4: the server writes down each client's connection and its end.
    audit_path = os.path.join(work, "audit")
    with open(audit_path, "w", encoding="utf-8") as audit_log:
        xvfb, display = start_xvfb(extra=["-noreset", "-audit", "4"], spawn=lambda argv, fds:
                                   subprocess.Popen(argv, pass_fds=fds, stdin=subprocess.DEVNULL,
                                                    stderr=audit_log))
    # The accessibility bus as the desktop starts it, at a private address.
    bus = subprocess.Popen(["dbus-daemon", "--config-file=/usr/share/defaults/at-spi2/accessibility.conf",
                            f"--address=unix:path={work}/accessibility-bus", "--nofork",
                            "--print-address=1"], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, text=True)
    try:
        address = bus.stdout.readline().strip()
        subprocess.run(["xprop", "-root", "-f", "AT_SPI_BUS", "8s", "-set", "AT_SPI_BUS",
                        address], env=dict(os.environ, DISPLAY=display), check=True)
        mark = f"KALVETRA_SESSION_TEST={uuid.uuid4()}"
        env = {k: v for k, v in os.environ.items()
               if k not in ("DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "AT_SPI_BUS_ADDRESS",
                            "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME",
                            "XDG_CACHE_HOME", "XDG_DATA_HOME")}
        env.update(DISPLAY=display, HOME=home, PATH=f"{tools}:{os.environ['PATH']}",
                   XDG_SESSION_TYPE="wayland", QT_SCALE_FACTOR="1")
        env[mark.split("=")[0]] = mark.split("=")[1]
        app = subprocess.Popen([PROGRAM], env=env, stderr=subprocess.PIPE, text=True)
        try:
            try:
                wait_for("the window on X", lambda: subprocess.run(
                    ["xdotool", "search", "--onlyvisible", "--pid", str(app.pid)], env=env,
                    capture_output=True, text=True).stdout.split())
            except SystemExit as timeout:
                check("starts on X though the desktop calls itself Wayland", False, str(timeout))
            try:
                wait_for("the program on the accessibility bus",
                         lambda: app.pid in bus_pids(address))
            except SystemExit as timeout:
                check("joins the accessibility bus of the X display", False, str(timeout))
            check("starts no process", processes_marked(mark) == [app.pid],
                  f"processes {processes_marked(mark)}, the program is {app.pid}")
            with open(audit_path, encoding="utf-8", errors="replace") as audit:
                check("keeps a connection to the display open until Qt has its own",
                      not left_without_connection(audit.read(), app.pid),
                      "the program closed its only connection and opened another")
        finally:
            app.terminate()
            _, err = app.communicate(timeout=10)
        check("prints nothing", err == "", f"stderr {err!r}")
        check("runs no dbus-launch", not os.path.exists(called))
        check("writes nothing into the home folder", os.listdir(home) == [],
              f"the home folder holds {os.listdir(home)}")
        check("leaves no process behind", processes_marked(mark) == [],
              f"processes {processes_marked(mark)}")
    finally:
        bus.terminate()
        bus.wait(timeout=10)
        stop(xvfb)

finish("session test", 8)
