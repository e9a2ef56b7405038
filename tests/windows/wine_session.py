# SPDX-License-Identifier: GPL-3.0-or-later
"""A private Wine session for the Windows build's tests: its own Wine prefix and its own HOME in
a temporary folder, its own Xvfb server, Wine's menu builder off (it would write desktop entries,
menus and icons into HOME that outlive the program), and, for the fonts the window asks for, the
replacement that a Windows machine does not need: Wine has no Times New Roman, so Liberation Serif
(of the same metrics) stands in for it.

Run under dbus-run-session, so that Wine finds a session bus and starts none of its own (which
would write ~/.dbus and stay running). Leaving the session ends every Wine process of the prefix
(wineserver -k, then -w) and the X server, and removes the folder.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from polling import wait_or_fail  # noqa: E402
from private_x import start_xvfb, stop  # noqa: E402

TIMEOUT = 120.0  # seconds to wait for anything Wine or the X server has to do, on a loaded machine


def wait_for(what, probe, detail=None):
    """Polls probe() until it returns a true value; fails after TIMEOUT, saying detail()."""
    return wait_or_fail(what, probe, TIMEOUT, detail, 0.1)


class WineSession:
    def __init__(self, dll_dirs=()):
        """dll_dirs: Unix folders whose DLLs the programs may load (WINEPATH)."""
        self.dll_dirs = list(dll_dirs)

    def __enter__(self):
        if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
            sys.exit("FAIL: run the Wine tests under dbus-run-session")
        self.root = tempfile.mkdtemp(prefix="kalvetra-wine-")
        self.home = os.path.join(self.root, "home")
        self.prefix = os.path.join(self.root, "prefix")
        os.mkdir(self.home)
        self.output = os.path.join(self.root, "output")
        open(self.output, "w", encoding="utf-8").close()
        self.xvfb, display = start_xvfb()
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("XDG_", "WINE")) and k != "WAYLAND_DISPLAY"}
        env.update(HOME=self.home, WINEPREFIX=self.prefix, DISPLAY=display,
                   WINEDEBUG="-all",
                   # Mesa's shader cache (Wine's window drawing loads Mesa) would go to HOME.
                   MESA_SHADER_CACHE_DIR=os.path.join(self.root, "mesa-cache"),
                   # No menu builder, and no offer to install Wine's .NET or HTML engines.
                   WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d")
        self.env = env
        if self.dll_dirs:
            self.env["WINEPATH"] = ";".join(self.windows_path(d) for d in self.dll_dirs)
        try:
            self.run("wineboot", "-i")
            self.run("reg", "add", r"HKCU\Software\Wine\Fonts\Replacements", "/v",
                     "Times New Roman", "/t", "REG_SZ", "/d", "Liberation Serif", "/f")
        except BaseException:
            # A session that did not start leaves nothing running or behind either.
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        self.stop()
        stop(self.xvfb)
        shutil.rmtree(self.root, ignore_errors=True)

    def wait_idle(self):
        """Waits until every Windows program of the prefix has ended (Wine's own services end
        with the last of them)."""
        subprocess.run(["wineserver", "-w"], env=self.env, check=True, timeout=TIMEOUT)

    def stop(self):
        """Ends every Wine process of the prefix and waits until they are gone."""
        subprocess.run(["wineserver", "-k"], env=self.env, check=False)
        subprocess.run(["wineserver", "-w"], env=self.env, check=False)

    def x_state(self):
        """What the X server shows, for a failure's message: whether it answers, the names of
        its visible windows, and the last of what the programs started here wrote."""
        with open(self.output, encoding="utf-8", errors="replace") as output:
            written = output.read()[-2000:]
        if self.xvfb.poll() is not None:
            return f"the X server ended with {self.xvfb.returncode}; the programs wrote:\n{written}"
        listed = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ""],
                                env=self.env, capture_output=True, text=True)
        names = [subprocess.run(["xdotool", "getwindowname", w], env=self.env,
                                capture_output=True, text=True).stdout.strip()
                 for w in listed.stdout.split()]
        return (f"visible windows {names} {listed.stderr.strip()}; the programs wrote:\n"
                f"{written}")

    def windows_path(self, unix_path):
        """The Windows name of a Unix path (Wine's Z: drive is the Unix root)."""
        return "Z:" + os.path.abspath(unix_path).replace("/", "\\")

    def drive_c(self, *parts):
        return os.path.join(self.prefix, "drive_c", *parts)

    def run(self, *args, check=True):
        """Runs a Wine program to its end; returns the finished process (output as text)."""
        done = subprocess.run(["wine", *args], env=self.env, capture_output=True, text=True,
                              timeout=TIMEOUT)
        if check and done.returncode != 0:
            sys.exit(f"FAIL: wine {' '.join(args)} ended with {done.returncode}:\n"
                     f"{done.stdout}{done.stderr}")
        return done

    def start(self, *args):
        """Starts a Wine program and returns at once; what it writes is kept for x_state."""
        with open(self.output, "a", encoding="utf-8") as output:
            return subprocess.Popen(["wine", *args], env=self.env, stdout=output,
                                    stderr=subprocess.STDOUT)

    def home_contents(self):
        return sorted(os.path.relpath(os.path.join(d, n), self.home)
                      for d, dirs, files in os.walk(self.home) for n in dirs + files)
