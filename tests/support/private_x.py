# SPDX-License-Identifier: GPL-3.0-or-later
"""A private X server for the tests that run the real program: Xvfb on a display number of its
own, listening on no TCP port.

    xvfb, display = start_xvfb()            # display: ":N"
    ...
    stop(xvfb)

Servers started at the same moment with -displayfd alone (which picks a free number but takes
no lock file) can take each other's sockets: a server then answers on a number another one
reported, or none does. So the number is chosen here, past the ones desktops use, and the server
is started on it explicitly, which makes Xvfb take the number's lock file or give up at once;
the tests' own starts are taken one at a time, under a lock of their own.
"""
import fcntl
import os
import subprocess
import tempfile

FIRST_DISPLAY = 100
LAST_DISPLAY = 999
_START_LOCK = os.path.join(tempfile.gettempdir(), ".kalvetra-xvfb-start.lock")


def _taken(number):
    return (os.path.exists(f"/tmp/.X11-unix/X{number}")
            or os.path.exists(f"/tmp/.X{number}-lock"))


def start_xvfb(screen="800x600x24", extra=(), spawn=None):
    """Starts Xvfb with one screen of `screen` (width x height x depth) and the options
    `extra`, and returns the process and its display, once the server accepts connections.
    `spawn(argv, pass_fds)` starts the process; by default its messages are discarded."""
    if spawn is None:
        def spawn(argv, pass_fds):
            return subprocess.Popen(argv, pass_fds=pass_fds, stdin=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
    with open(_START_LOCK, "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        for number in range(FIRST_DISPLAY, LAST_DISPLAY + 1):
            if _taken(number):
                continue
            process = _start_on(number, screen, extra, spawn)
            if process is not None:
                return process, f":{number}"
    raise RuntimeError("Xvfb did not start on any free display")


def _start_on(number, screen, extra, spawn):
    """The server on `number` once it is ready, or None where it could not take the number."""
    read_fd, write_fd = os.pipe()
    try:
        process = spawn(["Xvfb", f":{number}", "-displayfd", str(write_fd), "-screen", "0",
                         screen, "-nolisten", "tcp", *extra], [write_fd])
        os.close(write_fd)
        write_fd = None
        # Xvfb writes the number when it is ready; nothing means it ended without starting.
        # It writes the number and the line's end separately and ends if the second write
        # finds the pipe closed: the line is read whole.
        ready = b""
        while not ready.endswith(b"\n"):
            chunk = os.read(read_fd, 16)
            if not chunk:
                break
            ready += chunk
        ready = ready.decode().strip()
    finally:
        if write_fd is not None:
            os.close(write_fd)
        os.close(read_fd)
    if ready == str(number):
        return process
    process.wait()
    return None


def stop(process):
    process.terminate()
    process.wait(timeout=10)


def _serve():
    """`private_x.py --serve [SCREEN]`: for a shell script. Starts a server, prints its display
    and keeps it until standard input ends or the process is told to terminate."""
    import signal
    import sys
    process, display = start_xvfb(*sys.argv[2:3])

    def end(*_):
        stop(process)
        sys.exit(0)

    signal.signal(signal.SIGTERM, end)
    print(display, flush=True)
    sys.stdin.read()
    end()


if __name__ == "__main__":
    _serve()
