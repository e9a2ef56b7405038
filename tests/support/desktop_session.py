# SPDX-License-Identifier: GPL-3.0-or-later
"""A private desktop session for tests that run the program as a user would: a private X
server (Xvfb), a session bus and the accessibility bus, each in its own process group, so
that the session ends exactly what it started. Nothing of the caller's desktop session (its
display, buses, runtime folder or settings) reaches the programs started in it.

Run as a program, it starts a session, runs one command inside it and ends with the command's
exit status:

    desktop_session.py [--keep DIR] -- COMMAND [ARGUMENTS...]
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from polling import Timeout, wait_for  # noqa: E402,F401
from private_x import start_xvfb  # noqa: E402

NEEDED = ["Xvfb", "xdotool", "dbus-daemon", "/usr/libexec/at-spi-bus-launcher"]


class DesktopSession:
    """Xvfb, a session bus and the accessibility bus in a folder of their own. After start(),
    `env` is the environment of a program in the session."""

    def __init__(self, timeout=20.0, prefix="kalvetra-session-"):
        self.timeout = timeout
        self.groups = []  # (name, Popen), in start order
        self.dir = tempfile.mkdtemp(prefix=prefix)
        self.env = None
        self.window = None

    # --- starting and ending -------------------------------------------------------------

    def start(self, needed=(), extra_env=None):
        missing = [tool for tool in [*NEEDED, *needed] if not shutil.which(tool)]
        if missing:
            raise RuntimeError("missing: " + " ".join(missing))
        d = self.dir
        for sub in ("rt", "home"):
            os.makedirs(os.path.join(d, sub), exist_ok=True)
        os.chmod(os.path.join(d, "rt"), 0o700)
        base = {k: v for k, v in os.environ.items()
                if not k.startswith(("DBUS_", "AT_SPI", "WAYLAND", "XDG_", "SPEECHD", "QT_", "LC_"))}
        base.update(HOME=os.path.join(d, "home"), XDG_RUNTIME_DIR=os.path.join(d, "rt"),
                    GSETTINGS_BACKEND="memory", **(extra_env or {}))
        _, base["DISPLAY"] = start_xvfb(
            "1024x768x24", ["-noreset"],
            lambda argv, pass_fds: self.spawn("Xvfb", argv, base, pass_fds=pass_fds))
        bus = os.path.join(d, "bus")
        self.spawn("dbus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                            "--address=unix:path=" + bus], base)
        wait_for("the session bus", lambda: os.path.exists(bus), self.timeout)
        base["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + bus
        self.env = base
        # Programs find the accessibility bus through the session bus; one that inherits
        # AT_SPI_BUS_ADDRESS instead would not register on it (Qt does not).
        self.spawn("at-spi", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately",
                              "--a11y=1"], base)

    def program_env(self, **extra):
        """The environment of the program under test: Qt on X, accessible from its start."""
        return dict(self.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
                    **extra)

    def start_program(self, program, title, **extra_env):
        """Starts the program and waits for its window, by its title, then gives that window
        the focus as a window manager would (there is none)."""
        self.spawn("program", [program], self.program_env(**extra_env))
        self.window = wait_for("the program's window", lambda: self.xdotool(
            "search", "--onlyvisible", "--name", f"^{re.escape(title)}$", check=False).split(),
            self.timeout)[0]
        self.xdotool("windowfocus", self.window)

    def spawn(self, name, argv, env, pass_fds=()):
        log = open(os.path.join(self.dir, name + ".log"), "w")
        process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=log,
                                   stderr=subprocess.STDOUT, pass_fds=pass_fds,
                                   start_new_session=True)
        self.groups.append((name, process))
        return process

    def program_alive(self):
        return any(name == "program" and p.poll() is None for name, p in self.groups)

    def stop(self):
        """Ends every process group this session started, the last started first."""
        for name, process in reversed(self.groups):
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except ProcessLookupError:
                continue
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait(timeout=5)
            # Helpers the leader started in its group (the accessibility registry, a speech
            # module) may outlive it by a moment.
            try:
                wait_for(name + " to end", lambda: not _group_alive(process.pid), 5)
            except Timeout:
                os.killpg(process.pid, signal.SIGKILL)
        self.groups = []

    def keep_logs(self, where):
        def sockets(folder, names):
            return [n for n in names if not os.path.isfile(os.path.join(folder, n))
                    and not os.path.isdir(os.path.join(folder, n))]
        shutil.copytree(self.dir, where, dirs_exist_ok=True, ignore=sockets)

    def remove(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def close(self, keep=None):
        """Ends the session and removes its folder, first copying its logs to `keep` if given."""
        self.stop()
        try:
            if keep:
                self.keep_logs(keep)
        finally:
            self.remove()

    # --- input ----------------------------------------------------------------------------

    def xdotool(self, *args, check=True):
        return subprocess.run(["xdotool", *args], env=self.env, check=check, capture_output=True,
                              text=True).stdout

    def key(self, name):
        """Presses a key; returns the time it was sent, on the clock of the captured speech."""
        self.xdotool("key", name)
        return time.time()

    def click(self, x, y):
        """A left click at window coordinates."""
        self.xdotool("mousemove", "--window", self.window, str(x), str(y), "click", "1")


def _group_alive(pgid):
    try:
        os.killpg(pgid, 0)
        return True
    except ProcessLookupError:
        return False
    except PermissionError:
        return True


def main():
    args = sys.argv[1:]
    keep = None
    if args[:1] == ["--keep"]:
        keep, args = args[1], args[2:]
    if args[:1] != ["--"] or len(args) < 2:
        sys.exit(__doc__)
    # Ended from outside (a time limit), the session still ends what it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    session = DesktopSession()
    status = 1
    try:
        session.start()
        status = subprocess.run(args[1:], env=session.program_env()).returncode  # < 0: a signal
    except (Timeout, RuntimeError, OSError) as error:
        print(f"FAIL {error}", file=sys.stderr)
    finally:
        session.close(keep)
    sys.exit(status if status >= 0 else 128 - status)


if __name__ == "__main__":
    main()
