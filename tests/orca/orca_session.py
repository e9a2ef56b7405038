# SPDX-License-Identifier: GPL-3.0-or-later
"""A private desktop session in which the screen reader Orca listens to one program.

It starts the private desktop session (X server, session bus, accessibility bus: see
desktop_session.py), then speech-dispatcher and Orca, each in its own process group, then the
program; it ends exactly those process groups again. Nothing is played aloud: speech-dispatcher's "generic" output module
runs a shell command for every message, which appends "language|text" to a file. Orca
speaks Bulgarian because it runs in a Bulgarian locale (the locale need not be generated).
"""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop_session import DesktopSession, Timeout, wait_for  # noqa: E402,F401

NEEDED = ["localedef", "speech-dispatcher", "orca"]

# How Orca 43 introduces a notification the program shows; Orca 48 speaks an announcement
# without it.
NOTE = "известяване "


class Said(str):
    """Words the program hands to the screen reader: heard when an utterance begins with them,
    introduced as a notification (Orca 43) or not (Orca 48)."""

    def heard_in(self, texts):
        return any(t.strip().removeprefix(NOTE).startswith(self) for t in texts)


def heard_all(must, texts):
    """Whether every text of `must` was heard in `texts` (utterances)."""
    joined = " ".join(texts)
    return all(w.heard_in(texts) if isinstance(w, Said) else w in joined for w in must)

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


class OrcaSession(DesktopSession):
    def __init__(self, program, title, quiet=0.5, timeout=20.0, orca_options=()):
        super().__init__(timeout=timeout, prefix="kalvetra-orca-")
        self.program = program
        self.title = title  # the window's title
        self.orca_options = list(orca_options)  # e.g. ["-d", "action-keys"]: a setting off
        self.quiet = quiet  # seconds without new speech that count as silence
        self.heard = os.path.join(self.dir, "heard.txt")
        self.read_pos = 0

    def start(self):
        missing = [tool for tool in NEEDED if not shutil.which(tool)]
        if missing:
            raise RuntimeError("missing: " + " ".join(missing))
        d = self.dir
        for sub in ("home", "sd/modules", "sd/log", "prefs"):
            os.makedirs(os.path.join(d, sub))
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
        super().start(extra_env={"LOCPATH": locales})
        base = self.env
        sock = os.path.join(d, "sd.sock")
        self.spawn("speech-dispatcher",
                   ["speech-dispatcher", "-s", "-t", "0", "-C", os.path.join(d, "sd"), "-S", sock,
                    "-L", os.path.join(d, "sd", "log"), "-c", "unix_socket"],
                   dict(base, LANG="C.UTF-8"))
        wait_for("speech-dispatcher", lambda: os.path.exists(sock), self.timeout)
        orca_env = dict(base, LANG="bg_BG.UTF-8", LANGUAGE="bg",
                        SPEECHD_ADDRESS="unix_socket:" + sock)
        self.spawn("orca", ["orca", "-u", os.path.join(d, "prefs"), "--debug-file",
                            os.path.join(d, "orca-debug.out")] + self.orca_options, orca_env)
        # Orca greets once its event loop runs; only then does it hear the program start.
        if not self.listen(must=[]):
            raise Timeout("Orca said nothing at start")
        self.start_program(self.program, self.title, LANG="bg_BG.UTF-8", LANGUAGE="bg")

    # --- speech ---------------------------------------------------------------------------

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
            complete = heard_all(must, texts) and (must or heard) and (
                not more_than or any(line.strip() not in more_than for line in texts))
            if complete and now - last_change >= self.quiet:
                break
            if now > deadline:
                break
            time.sleep(0.02)
        self.read_pos += size
        return heard

