#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The whole exercise by ear: the real screen reader Orca, in Bulgarian, listens to the real
program while the test plays a pupil's typical use with real key presses and a few mouse
clicks, and checks after each step what Orca said: the words that must be heard, those that
must be heard exactly once, and those that must not be heard. It prints the transcript.

usage: orca_test.py PROGRAM [--keep DIR]   (--keep: copy the session's logs to DIR)
"""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orca_session import OrcaSession, Timeout  # noqa: E402


def px(twips):
    """Twips to pixels at 96 dpi, as the window's layout is built."""
    return (twips + 7) // 15


# Window coordinates of what the pupil clicks, from the layout (in twips): the frames' left and
# top, plus an element's left and top inside its frame, plus a few pixels into the element.
FRAME_TOP = 1320


def row_y(row):
    return px(FRAME_TOP + 300 + 300 * row) + 10


def option(row):
    return (px(120 + 120) + 24, row_y(row))


def tick_box(row, column):
    return (px((3240, 4080, 4920)[column] + 120) + 8, row_y(row))


# Never heard in any step: a lone Latin "I", which the Bulgarian voice reads as the English
# word "eye".
NEVER = re.compile(r"(?<![A-Za-z])I(?![A-Za-z])")
# The report's "><" as Orca reads it: numbers, not an answer.
REPORT_SIGN = "по-голямо"

NOTE = "известяване "  # how Orca introduces what the program hands it to say

# One row per step: what the pupil does, words that must be heard, words that must be heard
# exactly once, words that must not be heard.
STEPS = [
    ("start", None, ["Условие, биография и отчет", "само за четене"], [], []),
    # The eye sees the statement's first line end before "националноосвободително".
    ("read current line", "KP_Up", ["Много дейци участват в българското"], [],
     ["националноосвободително"]),
    ("say all", "KP_Add", ["Много дейци", "Съберете биографични сведения"], [], []),
    ("Tab into the persons", "Tab", ["Историческа личност панел", "1. Ангел Кънчев",
                                     "неизбран радио бутон"], ["Историческа личност"], []),
    ("↓", "Down", ["2. Бачо Киро", "неизбран радио бутон"], [], ["Историческа личност"]),
    ("Space chooses", "space", ["избран", NOTE + "Бачо Киро"], [], []),
    ("↓ chooses the next", "Down", ["3. Васил Друмев", NOTE + "Васил Друмев"], [],
     ["Историческа личност"]),
    ("↓", "Down", ["4. Гаврил Кръстевич", NOTE + "Гаврил Кръстевич"], [],
     ["Историческа личност"]),
    ("Tab to column I", "Tab", ["Първи вид дейност", "4. Гаврил Кръстевич поле за отметка",
                                "без отметка"], ["министър", "Гаврил Кръстевич"], ["заключено"]),
    ("Space ticks", "space", ["с отметка"], [], ["без отметка"]),
    ("Tab to column II", "Tab", ["Втори вид дейност", "4. Гаврил Кръстевич", "без отметка"],
     ["просветител", "Гаврил Кръстевич"], []),
    ("Tab to column III", "Tab", ["Трети вид дейност", "без отметка"], ["хайдутин"], []),
    ("Tab to „Провери“", "Tab", ["Провери бутон"], [], []),
    ("Space checks", "space", [NOTE + "Нито един от деветте реда не е верен",
                               "Гаврил Кръстевич"], [], ["Верен е", REPORT_SIGN]),
    ("Shift+Tab to column III", "shift+Tab", ["Трети вид дейност", "без отметка"], [], []),
    ("Shift+Tab to the greyed box", "shift+Tab", ["Втори вид дейност", "частично отметнат"], [],
     ["с отметка"]),
    ("Space ticks the greyed box", "space", ["с отметка"], [], ["частично"]),
    ("Tab", "Tab", ["Трети вид дейност"], [], []),
    ("Tab to „Провери“", "Tab", ["Провери бутон"], [], []),
    ("Space checks again", "space", [NOTE + "Верен е един от деветте реда",
                                     "Грешни отговори за Ангел Кънчев"], [],
     ["Гаврил Кръстевич"]),
    ("click on a locked box", tick_box(0, 0),
     [NOTE + "Първи вид дейност, министър, държавник, политически деец, 1. Ангел Кънчев, "
             "заключено"], [], []),
    ("click on a person", option(7), [NOTE + "Стефан Стамболов"], [], []),
    # Flat review reads each element as its state, then its name: the option button, then
    # the row's three boxes, each of them locked.
    ("flat review, previous line (a locked row)", "KP_Home",
     ["неизбран 7. Никола Обретенов", "без отметка 7. Никола Обретенов, заключено"], [], []),
    ("Tab to column I", "Tab", ["Първи вид дейност", "8. Стефан Стамболов"], [], ["заключено"]),
    ("Tab", "Tab", ["Втори вид дейност"], [], []),
    ("Tab", "Tab", ["Трети вид дейност"], [], []),
    ("Tab", "Tab", ["Провери бутон"], [], []),
    ("Tab to „Чисти“", "Tab", ["Чисти бутон"], [], []),
    ("Space clears", "space", [NOTE + "Отговорите са изчистени."], [], []),
    ("Shift+Tab to „Провери“", "shift+Tab", ["Провери бутон"], [], []),
    ("Space checks the empty grid", "space", [NOTE + "Нито един от деветте реда не е верен"], [],
     [REPORT_SIGN]),
    ("Tab", "Tab", ["Чисти бутон"], [], []),
    ("Tab to the text area", "Tab", ["Условие, биография и отчет"], [], []),
    # The report's first line, "1) 002 >< 001", and nothing of the second.
    ("read current line", "KP_Up", ["1 дясна скоба) 002", "001"], [], ["2 дясна скоба", "022"]),
]


def check(heard, must, once, never):
    """The problems with what was heard in one step, as texts."""
    text = " | ".join(heard)
    problems = [f"not heard: {w!r}" for w in must if w not in text]
    problems += [f"heard {text.count(w)} times, not once: {w!r}" for w in once
                 if text.count(w) != 1]
    problems += [f"heard: {w!r}" for w in never if w in text]
    if NEVER.search(text):
        problems.append(f"heard a lone Latin I: {NEVER.search(text).group()!r}")
    return problems


def other_orca_running():
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                argv = f.read().split(b"\0")
            if os.stat(f"/proc/{pid}").st_uid == os.getuid() and any(
                    a.endswith(b"/orca") or a == b"orca" for a in argv[:2]):
                return True
        except OSError:
            continue
    return False


def main():
    program = sys.argv[1]
    keep = sys.argv[sys.argv.index("--keep") + 1] if "--keep" in sys.argv else None
    if other_orca_running():
        sys.exit("FAIL: an Orca of this user is running already; Orca runs once per user")
    session = OrcaSession(program)
    failures = 0
    started = time.monotonic()
    try:
        session.start()
        for name, action, must, once, never in STEPS:
            if isinstance(action, tuple):
                session.click(*action)
            elif action:
                session.key(action)
            step_start = time.monotonic()
            heard = session.listen(must + once)
            problems = check(heard, must, once, never)
            print(f"--- {name} [{action or ''}] ({time.monotonic() - step_start:.1f} s)")
            for line in heard:
                print(f"      {line}")
            for problem in problems:
                print(f"  FAIL {problem}")
            failures += bool(problems)
        if not session.program_alive():
            print("  FAIL the program ended on its own")
            failures += 1
    except (Timeout, RuntimeError, OSError) as error:
        print(f"  FAIL {error}")
        failures += 1
    finally:
        session.stop()
        try:
            if keep:
                session.keep_logs(keep)
        finally:
            session.remove()
    took = time.monotonic() - started
    print(f"Orca test: {len(STEPS) - failures} of {len(STEPS)} steps as expected, {took:.0f} s")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
