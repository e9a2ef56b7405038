# SPDX-License-Identifier: GPL-3.0-or-later
"""A private desktop session in which the screen reader Orca listens to one program.

It starts, each in its own process group, a private X server (Xvfb), a session bus, the
accessibility bus, speech-dispatcher and Orca, then the program; it ends exactly those
process groups again. Nothing is played aloud: speech-dispatcher's "generic" output module
runs a shell command for every message, which appends "language|text" to a file. Orca
speaks Bulgarian because it runs in a Bulgarian locale (the locale need not be generated).
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from private_x import start_xvfb  # noqa: E402

NEEDED = ["localedef", "Xvfb", "xdotool", "dbus-daemon", "speech-dispatcher", "orca",
          "/usr/libexec/at-spi-bus-launcher"]

SPEECHD_CONF = """AudioOutputMethod "libao"
DisableAutoSpawn
DefaultModule capture
AddModule "capture" "sd_generic" "capture.conf"
SymbolsPreproc "char"
SymbolsPreprocFile "gender-neutral.dic"
SymbolsPreprocFile "font-variants.dic"
SymbolsPreprocFile "symbols.dic"
SymbolsPreprocFile "emojis.dic"
SymbolsPreprocFile "orca.dic"
SymbolsPreprocFile "orca-chars.dic"
"""

# $LANGUAGE and $DATA are each substituted once. The delimiter is a byte that never occurs,
# so that a message is not split at full stops; a language without a GenericLanguage line
# would be recoded to ISO-8859-1 and lose its Cyrillic letters.
CAPTURE_CONF = """GenericExecuteSynth "{{ printf '%s|%s' '$LANGUAGE' '$DATA'; echo; }} >> {heard}"
GenericDelimiters "\x01"
GenericMaxChunkLength 100000
GenericLanguage "en-us" "en-us" "utf-8"
GenericLanguage "bg" "bg" "utf-8"
AddVoice "en-us" "MALE1" "en-us"
AddVoice "bg" "MALE1" "bg"
"""


class Timeout(Exception):
    pass


def wait_for(what, probe, timeout):
    """Polls probe() until it returns a true value, or raises Timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Timeout(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(0.05)


class OrcaSession:
    def __init__(self, program, title, quiet=0.5, timeout=20.0):
        self.program = program
        self.title = title  # the window's title
        self.quiet = quiet  # seconds without new speech that count as silence
        self.timeout = timeout
        self.groups = []  # (name, Popen), in start order
        self.dir = tempfile.mkdtemp(prefix="kalvetra-orca-")
        self.heard = os.path.join(self.dir, "heard.txt")
        self.read_pos = 0
        self.window = None

    # --- starting and ending -------------------------------------------------------------

    def start(self):
        missing = [tool for tool in NEEDED if not shutil.which(tool)]
        if missing:
            raise RuntimeError("missing: " + " ".join(missing))
        d = self.dir
        for sub in ("rt", "home", "sd/modules", "sd/log", "prefs"):
            os.makedirs(os.path.join(d, sub))
        os.chmod(os.path.join(d, "rt"), 0o700)
        open(self.heard, "w").close()
        with open(os.path.join(d, "home", ".libao"), "w") as f:
            f.write("default_driver=null\n")  # the generic module still wants an audio device
        with open(os.path.join(d, "sd", "speechd.conf"), "w") as f:
            f.write(SPEECHD_CONF)
        with open(os.path.join(d, "sd", "modules", "capture.conf"), "w") as f:
            f.write(CAPTURE_CONF.format(heard=self.heard))

        # A private Bulgarian locale: Orca's role and state words and its voice follow it.
        locales = os.path.join(d, "locale")
        os.makedirs(locales)
        subprocess.run(["localedef", "-i", "bg_BG", "-f", "UTF-8",
                        os.path.join(locales, "bg_BG.UTF-8")], check=True)
        base = {k: v for k, v in os.environ.items()
                if not k.startswith(("DBUS_", "AT_SPI", "WAYLAND", "XDG_", "SPEECHD", "QT_", "LC_"))}
        base.update(HOME=os.path.join(d, "home"), XDG_RUNTIME_DIR=os.path.join(d, "rt"),
                    GSETTINGS_BACKEND="memory", LOCPATH=locales)
        _, base["DISPLAY"] = start_xvfb(
            "1024x768x24", ["-noreset"],
            lambda argv, pass_fds: self._spawn("Xvfb", argv, base, pass_fds=pass_fds))
        bus = os.path.join(d, "bus")
        self._spawn("dbus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                             "--address=unix:path=" + bus], base)
        wait_for("the session bus", lambda: os.path.exists(bus), self.timeout)
        base["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + bus
        self.env = base
        self._spawn("at-spi", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately",
                               "--a11y=1"], base)
        sock = os.path.join(d, "sd.sock")
        self._spawn("speech-dispatcher",
                    ["speech-dispatcher", "-s", "-t", "0", "-C", os.path.join(d, "sd"), "-S", sock,
                     "-L", os.path.join(d, "sd", "log"), "-c", "unix_socket"],
                    dict(base, LANG="C.UTF-8"))
        wait_for("speech-dispatcher", lambda: os.path.exists(sock), self.timeout)
        orca_env = dict(base, LANG="bg_BG.UTF-8", LANGUAGE="bg",
                        SPEECHD_ADDRESS="unix_socket:" + sock)
        self._spawn("orca", ["orca", "-u", os.path.join(d, "prefs"), "--debug-file",
                             os.path.join(d, "orca-debug.out")], orca_env)
        # Orca greets once its event loop runs; only then does it hear the program start.
        if not self.listen(must=[]):
            raise Timeout("Orca said nothing at start")
        # The program must not inherit AT_SPI_BUS_ADDRESS, or Qt never registers on the bus.
        self._spawn("program", [self.program],
                    dict(base, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
                         LANG="bg_BG.UTF-8", LANGUAGE="bg"))
        self.window = wait_for("the program's window", lambda: self._xdotool(
            "search", "--onlyvisible", "--name", f"^{re.escape(self.title)}$",
            check=False).split(), self.timeout)[0]
        # There is no window manager: give the window the focus as one would.
        self._xdotool("windowfocus", self.window)

    def _spawn(self, name, argv, env, pass_fds=()):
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
            # Helpers the leader started in its group (the accessibility registry, the
            # speech module) may outlive it by a moment.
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

    # --- input and speech -----------------------------------------------------------------

    def _xdotool(self, *args, check=True):
        return subprocess.run(["xdotool", *args], env=self.env, check=check, capture_output=True,
                              text=True).stdout

    def key(self, name):
        """Presses a key; returns the time it was sent, on the clock of the captured speech."""
        self._xdotool("key", name)
        return time.time()

    def click(self, x, y):
        """A left click at window coordinates."""
        self._xdotool("mousemove", "--window", self.window, str(x), str(y), "click", "1")

    def _new_lines(self):
        with open(self.heard, "rb") as f:
            f.seek(self.read_pos)
            return f.read()

    def listen(self, must):
        """Waits until every text of `must` was spoken since the last call (all of them,
        in any order) and then until speech has been silent for a while. Returns what was
        spoken, one message per list item, without the time and the language."""
        return [text for _, text in self.listen_timed(must)]

    def listen_timed(self, must, more_than=()):
        """As listen(), with the time each message was first seen (to within 20 ms); when
        `more_than` is given, it also waits for a message that is not one of those texts."""
        heard, last_change, size = [], time.monotonic(), -1
        deadline = time.monotonic() + self.timeout
        while True:
            data = self._new_lines()
            now = time.monotonic()
            if len(data) != size:
                size, last_change = len(data), now
                lines = [line.split("|", 1)[-1] for line in
                         data.decode("utf-8", errors="replace").splitlines() if line.strip()]
                heard += [(time.time(), line) for line in lines[len(heard):]]
            texts = [line for _, line in heard]
            complete = all(w in " ".join(texts) for w in must) and (must or heard) and (
                not more_than or any(line.strip() not in more_than for line in texts))
            if complete and now - last_change >= self.quiet:
                break
            if now > deadline:
                break
            time.sleep(0.02)
        self.read_pos += size
        return heard


def _group_alive(pgid):
    try:
        os.killpg(pgid, 0)
        return True
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
