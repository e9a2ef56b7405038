# SPDX-License-Identifier: GPL-3.0-or-later
"""A private desktop session in which the screen reader Orca listens to one program.

It starts the private desktop session (X server, session bus, accessibility bus: see
desktop_session.py), then speech-dispatcher and Orca, each in its own process group, then the
program; it ends exactly those process groups again. Nothing is played aloud: speech-dispatcher's "generic" output module
runs a shell command for every message, which appends "language|text" to a file. Orca
speaks Bulgarian because it runs in a Bulgarian locale (the locale need not be generated).
speech-dispatcher logs at its most detailed level, from which speech_events() reads every
message Orca asked it to say and every time Orca stopped speech, each with its time.
"""
import html
import json
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop_session import DesktopSession, Timeout, wait_for  # noqa: E402,F401

NEEDED = ["localedef", "speech-dispatcher", "orca"]

# The program's name to Orca (its accessible application's name).
APP_NAME = "kalvetra"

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


# An entry of speech-dispatcher's log: its time (local, to the microsecond) and text.
LOG_ENTRY = re.compile(r"^\[(\w{3} \w{3} +\d+ \d\d:\d\d:\d\d \d{4}) : (\d+)\] speechd: *", re.M)
# A client's command that stops speech, as the log shows what the client sent.
STOP_COMMAND = re.compile(r"^\d+:DATA:\|(CANCEL|STOP) ")
# A message as speech-dispatcher hands it to the output module (after its symbol tables).
TO_MODULE = re.compile(r"^Command sent to output module: \|<speak>(.*)</speak>\|", re.S)


def speech_log_events(log_text):
    """What a speech-dispatcher log (level 5) shows of speech: (time, "speak", text) for each
    message handed to the output module, and (time, "stop", None) for each command of a client
    that stops speech, in order."""
    events, last = [], 0.0
    starts = list(LOG_ENTRY.finditer(log_text))
    for n, entry in enumerate(starts):
        body = log_text[entry.end():starts[n + 1].start() if n + 1 < len(starts) else None]
        when = time.mktime(time.strptime(entry.group(1), "%a %b %d %H:%M:%S %Y")) + \
            int(entry.group(2)) / 1e6
        # The log takes the second and the microseconds from two readings of the clock, so
        # that an entry just after a full second can show the second before it.
        if when < last - 0.05:
            when += 1.0
        last = max(last, when)
        if STOP_COMMAND.match(body):
            events.append((when, "stop", None))
        elif spoken := TO_MODULE.match(body):
            text = html.unescape(re.sub(r"<[^>]*>", "", spoken.group(1)))
            events.append((when, "speak", " ".join(text.split())))
    return events


class OrcaSession(DesktopSession):
    def __init__(self, program, title, quiet=0.5, timeout=20.0, orca_options=(),
                 app_settings=None):
        super().__init__(timeout=timeout, prefix="kalvetra-orca-")
        self.program = program
        self.title = title  # the window's title
        self.orca_options = list(orca_options)  # e.g. ["-d", "action-keys"]: a setting off
        # Orca's settings for this program alone, as Orca+Ctrl+Space saves them with the
        # program focused: e.g. {"enableSpace": False}
        self.app_settings = app_settings
        self.quiet = quiet  # seconds without new speech that count as silence
        self.heard = os.path.join(self.dir, "heard.txt")
        self.read_pos = 0

    def start(self):
        missing = [tool for tool in NEEDED if not shutil.which(tool)]
        if missing:
            raise RuntimeError("missing: " + " ".join(missing))
        d = self.dir
        for sub in ("home", "sd/modules", "sd/log", "prefs/app-settings"):
            os.makedirs(os.path.join(d, sub))
        if self.app_settings:
            # Orca names the file after the application's accessible name.
            with open(os.path.join(d, "prefs", "app-settings", APP_NAME + ".conf"), "w") as f:
                json.dump({"profiles": {"default": {"general": self.app_settings,
                                                    "pronunciations": {}, "keybindings": {}}}},
                          f)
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
                    "-L", os.path.join(d, "sd", "log"), "-l", "5", "-c", "unix_socket"],
                   dict(base, LANG="C.UTF-8"))
        wait_for("speech-dispatcher", lambda: os.path.exists(sock), self.timeout)
        orca_env = dict(base, LANG="bg_BG.UTF-8", LANGUAGE="bg",
                        SPEECHD_ADDRESS="unix_socket:" + sock)
        self.spawn("orca", ["orca", "-u", os.path.join(d, "prefs"), "--debug-file",
                            os.path.join(d, "orca-debug.out")] + self.orca_options, orca_env)
        # Orca greets once its event loop runs; only then does it hear the program start.
        if not self.listen(must=[]):
            raise Timeout("Orca said nothing at start")
        self.program_started = time.time()
        self.start_program(self.program, self.title, LANG="bg_BG.UTF-8", LANGUAGE="bg")

    # --- speech ---------------------------------------------------------------------------

    def speech_events(self):
        """Everything speech-dispatcher was asked to say and to stop so far (see
        speech_log_events), on the clock of time.time()."""
        with open(os.path.join(self.dir, "sd", "log", "speech-dispatcher.log"),
                  encoding="utf-8", errors="replace") as f:
            return speech_log_events(f.read())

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

