# SPDX-License-Identifier: GPL-3.0-or-later
"""A private X server for the tests that run the real program: Xvfb on a display number it
picks itself (-displayfd), listening on no TCP port.

    xvfb, display = start_xvfb()            # display: ":N"
    ...
    stop(xvfb)
"""
import os
import subprocess


def start_xvfb(screen="800x600x24", extra=(), spawn=None):
    """Starts Xvfb with one screen of `screen` (width x height x depth) and the options
    `extra`, and returns the process and its display, once the server accepts connections.
    `spawn(argv, pass_fds)` starts the process; by default its messages are discarded."""
    if spawn is None:
        def spawn(argv, pass_fds):
            return subprocess.Popen(argv, pass_fds=pass_fds, stdin=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
    read_fd, write_fd = os.pipe()
    try:
        process = spawn(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", screen,
                         "-nolisten", "tcp", *extra], [write_fd])
        os.close(write_fd)
        write_fd = None
        # Xvfb writes the number when it is ready; nothing means it ended without starting.
        number = os.read(read_fd, 16).decode().strip()
    finally:
        if write_fd is not None:
            os.close(write_fd)
        os.close(read_fd)
    if not number:
        raise RuntimeError("Xvfb did not start")
    return process, f":{number}"


def stop(process):
    process.terminate()
    process.wait(timeout=10)
