#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The program's start-up keeps fontconfig to the one face it draws with, and only where that
face has every character it shows. Each case builds a private font set (links to the installed
Liberation and DejaVu fonts in folders of its own, a fontconfig file with its own cache folder
first, the system's rules) and runs font_probe on it. Then the real program, on a private Xvfb,
goes through the typical use with the system's few fonts and with a private set of many, and
its window must be the README's screenshot, pixel for pixel.

usage: font_set_test.py FONT_PROBE PROGRAM SCREENSHOT LAYOUT_JSON QT_VERSION
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "x11"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from private_x import start_xvfb, stop  # noqa: E402
from checks import check, finish  # noqa: E402
from readme_screenshot_test import Layout, compare_with_golden  # noqa: E402

PROBE, PROGRAM, README_SHOT = sys.argv[1:4]
LAYOUT = Layout.load(sys.argv[4])


def installed(pattern, family_prefix):
    """The face fontconfig chooses for PATTERN, and the files of every family named
    FAMILY_PREFIX... of that face's version, as the system's fontconfig lists them (Debian 12
    has Liberation 1 beside Liberation 2; the folders differ between releases)."""
    def fc(*args):
        return subprocess.run(args, capture_output=True, text=True, check=True).stdout
    family, version, chosen = fc("fc-match", "-f", "%{family[0]}|%{fontversion}|%{file}",
                                 pattern).split("|", 2)
    if not family.startswith(family_prefix):
        sys.exit(f"FAIL: fontconfig has no {pattern} (it chooses {family})")
    listing = fc("fc-list", "-f", "%{family[0]}|%{fontversion}|%{file}\n")
    files = [path for name, found, path in (line.split("|", 2) for line in listing.splitlines())
             if name.startswith(family_prefix) and found == version]
    return chosen, sorted(files)


SERIF, LIBERATION = installed("Liberation Serif:style=Regular", "Liberation")
DEJAVU_SERIF, DEJAVU = installed("DejaVu Serif:style=Book", "DejaVu")


def font_set(root, folders, rules=""):
    """A private fontconfig set under root: FOLDERS maps a folder name to the font files linked
    into it (a file, or a pair of a file and the link's name); the configuration names the
    first part of each ("fonts" of "fonts/dejavu"), as the system's names the folder above all
    its fonts. Returns the environment that makes fontconfig use that set alone."""
    lines = [f"<cachedir>{root}/cache</cachedir>"]
    for name, files in folders.items():
        folder = os.path.join(root, name)
        os.makedirs(folder)
        for path in files:
            source, link = path if isinstance(path, tuple) else (path, os.path.basename(path))
            os.symlink(source, os.path.join(folder, link))
        configured = f"<dir>{os.path.join(root, name.split('/')[0])}</dir>"
        if configured not in lines:
            lines.append(configured)
    lines.append('<include ignore_missing="yes">/etc/fonts/conf.d</include>')
    with open(os.path.join(root, "fonts.conf"), "w", encoding="utf-8") as conf:
        conf.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
                   f"<fontconfig>\n{chr(10).join(lines)}\n{rules}\n</fontconfig>\n")
    env = {k: v for k, v in os.environ.items() if not k.startswith("FONTCONFIG")}
    env.update(FONTCONFIG_FILE=os.path.join(root, "fonts.conf"), HOME=root,
               XDG_CONFIG_HOME=os.path.join(root, "config"),
               XDG_CACHE_HOME=os.path.join(root, "cache-home"))
    return env


# The families Qt itself adds for fontconfig's generic names; no face of their own.
GENERIC = ("Serif/", "Sans Serif/", "Monospace/")


def probe(env):
    """What font_probe reports: the keys with a list of values each; "qt" without the generic
    names."""
    out = subprocess.run([PROBE], env=dict(env, QT_QPA_PLATFORM="offscreen"), check=True,
                         capture_output=True, text=True, errors="surrogateescape",
                         timeout=60).stdout
    found = {}
    for line in out.splitlines():
        key, _, value = line.partition("=")
        if not (key == "qt" and value.startswith(GENERIC)):
            found.setdefault(key, []).append(value)
    return found


def fc(env, *args):
    return subprocess.run(list(args), env=env, check=True, capture_output=True,
                          text=True, errors="surrogateescape").stdout


def in_folder(root, folder, path):
    return f"{os.path.join(root, folder, os.path.basename(path))}:0"


# A scan rule that takes one character off Liberation Serif's list, as a face without it has.
def without(character):
    return f"""<match target="scan">
  <test name="family"><string>Liberation Serif</string></test>
  <edit name="charset" mode="assign">
    <minus><name>charset</name><charset><int>{ord(character)}</int></charset></minus>
  </edit>
</match>"""


# A scan rule that makes Liberation Serif's faces variable ones: fontconfig, asked for a fixed
# face, then prefers a fixed face of another family.
VARIABLE_SERIF = """<match target="scan">
  <test name="family"><string>Liberation Serif</string></test>
  <edit name="variable" mode="assign"><bool>true</bool></edit>
</match>"""

# The user's own rule that leaves out Liberation Serif's regular face.
NO_REGULAR_SERIF = """<selectfont><rejectfont>
  <glob>*/LiberationSerif-Regular.ttf</glob>
</rejectfont></selectfont>"""


def alone_as_fontconfig_chooses(root, env, r, file=None):
    """None if fontconfig holds one face, the one fc-match gives with all faces listed (and
    that face is FILE, where given); else the report."""
    matched = fc(env, "fc-match", "-f", "%{file}:%{index}", "Times New Roman")
    return None if (r["kept"] == ["1"] and r["face"] == [matched] and len(r["qt"]) == 1
                    and (file is None or matched.startswith(f"{root}/") and
                         os.path.basename(matched) == f"{os.path.basename(file)}:0")) else r


# The user's own rules: another serif for Times New Roman, and no antialiasing.
USER_RULES = """<alias binding="strong"><family>Times New Roman</family>
  <prefer><family>DejaVu Serif</family></prefer></alias>
<match target="font"><edit name="antialias" mode="assign"><bool>false</bool></edit></match>"""

# name, folders, rules, expectation(root, env, report) -> problem or None
CASES = [
    ("many faces: Liberation Serif alone is kept",
     {"liberation": LIBERATION, "dejavu": DEJAVU}, "",
     lambda root, env, r: None if (
         r["kept"] == ["1"] and r["face"] == [in_folder(root, "liberation", SERIF)]
         and r["qt"] == ["Liberation Serif/Regular"] and r["form"] == ["Liberation Serif"]
         and r["antialias"] == ["1"]) else r),
    ("faces in folders below the configured one: Liberation Serif alone is kept",
     {"fonts/liberation": LIBERATION, "fonts/dejavu": DEJAVU, "fonts/dejavu/more": [SERIF]}, "",
     lambda root, env, r: alone_as_fontconfig_chooses(root, env, r, SERIF)),
    ("the same face in two folders: only the file fontconfig matched",
     {"fonts/liberation": LIBERATION, "fonts/again": [SERIF]}, "",
     lambda root, env, r: alone_as_fontconfig_chooses(root, env, r, SERIF)),
    ("no face of Times New Roman or its equals: the serif fontconfig gives",
     {"fonts/dejavu": DEJAVU, "fonts/sans": [p for p in LIBERATION if "Serif" not in p]}, "",
     lambda root, env, r: alone_as_fontconfig_chooses(root, env, r, DEJAVU_SERIF)),
    ("Times New Roman's equals only in faces fontconfig does not prefer: the face all give",
     {"fonts/liberation": LIBERATION, "fonts/dejavu": DEJAVU}, VARIABLE_SERIF,
     lambda root, env, r: alone_as_fontconfig_chooses(root, env, r, DEJAVU_SERIF)),
    # fontconfig 2.14 honours the rule; 2.15 lists the face all the same, and then it is the
    # face fontconfig gives.
    ("the user's rule leaves out the regular face: the face fontconfig gives without it",
     {"fonts/liberation": LIBERATION, "fonts/dejavu": DEJAVU}, NO_REGULAR_SERIF,
     lambda root, env, r: alone_as_fontconfig_chooses(root, env, r) or (
         r if r["face"][0].endswith("LiberationSerif-Regular.ttf:0") and
         "LiberationSerif-Regular.ttf" not in fc(env, "fc-list", "-f", "%{file}\n") else None)),
    ("the face's file name is not UTF-8, which no rule can spell: every face stays",
     {"fonts/odd": [(SERIF, "Liberation\udcffSerif.ttf")], "fonts/dejavu": DEJAVU}, "",
     lambda root, env, r: None if (
         r["kept"] == ["0"] and len(r["qt"]) > 1
         and "\udcff" in fc(env, "fc-match", "-f", "%{file}", "Times New Roman")) else r),
    ("the face lacks the en dash of the texts: every face stays",
     {"liberation": LIBERATION, "dejavu": DEJAVU}, without("–"),
     lambda root, env, r: None if (
         r["kept"] == ["0"]
         and len(r["face"]) == len(fc(env, "fc-list", "-f", "%{file}\n").split())
         and len(r["qt"]) > 1) else r),
    ("the face lacks a Cyrillic letter of Qt's own texts: every face stays",
     {"liberation": LIBERATION, "dejavu": DEJAVU}, without("Щ"),
     lambda root, env, r: None if r["kept"] == ["0"] and len(r["qt"]) > 1 else r),
    ("the user's substitution and rendering settings are kept",
     {"liberation": LIBERATION, "dejavu": DEJAVU}, USER_RULES,
     lambda root, env, r: None if (
         r["kept"] == ["1"] and r["face"] == [in_folder(root, "dejavu", DEJAVU_SERIF)]
         and r["form"] == ["DejaVu Serif"] and r["antialias"] == ["0"]) else r),
]

with tempfile.TemporaryDirectory(prefix="kalvetra-fonts-") as work:
    for number, (name, folders, rules, expect) in enumerate(CASES):
        root = os.path.join(work, f"case{number}")
        env = font_set(root, folders, rules)
        problem = expect(root, env, probe(env))
        check(name, problem is None, f"font_probe reported {problem}")

    # The README's screenshot (its own test, tests/x11/readme_screenshot_test.py) with the
    # system's fonts and with a private set of many.
    many = font_set(os.path.join(work, "many"), {"fonts/liberation": LIBERATION,
                                                 "fonts/dejavu": DEJAVU, "fonts/again": [SERIF]})
    xvfb, display = start_xvfb()
    try:
        for name, base in (("few fonts", os.environ), ("many fonts", many)):
            problem = compare_with_golden(PROGRAM, LAYOUT, README_SHOT, sys.argv[5], base,
                                          display, name)
            check(f"the README's screenshot with {name}", problem is None, problem)
    finally:
        stop(xvfb)

cases = len(CASES) + 2
finish("font set test", cases)
