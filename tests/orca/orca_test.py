#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The whole exercise by ear: the real screen reader Orca, in Bulgarian, listens to the real
program while the test plays a pupil's typical use with real key presses and a few mouse
clicks, and checks after each step what Orca said: the words that must be heard, those that
must be heard exactly once, and those that must not be heard. It prints the transcript.

Names, categories and the results the key gives come from the build's export of the layout and
the content, so the steps hold whatever persons the program ships.

Then, in a new session each, it plays a pupil's whole exercise at a pupil's pace (paced_run.py)
and prints what the pupil heard of it and its figures: with the settings the teachers' guide
recommends, set for this program alone, then with Orca's defaults, the pupil going along a row
by Tab and then by ←/→. After every move onto a box and every Space on one, the box's state must
be heard, except where the run shows Orca playing its own echo of the key ("табулация",
"интервал") whole before it: the program cannot shorten Orca's echo.

usage: orca_test.py PROGRAM LAYOUT_JSON [--keep DIR] [--transcript FILE]
  --keep: copy the sessions' logs to DIR; --transcript: write the paced runs' transcripts to FILE
"""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import paced_run  # noqa: E402
from layout_export import Layout  # noqa: E402
from orca_session import OrcaSession, Said, Timeout  # noqa: E402


# Never heard in any step: a lone Latin "I", which the Bulgarian voice reads as the English
# word "eye".
NEVER = re.compile(r"(?<![A-Za-z])I(?![A-Za-z])")
class First(Said):
    """Words that must begin the first utterance of the step: heard before anything else."""

    def heard_in(self, texts):
        return bool(texts) and Said.heard_in(self, texts[:1])


# The report's "><" as Orca reads it: numbers, not an answer.
REPORT_SIGN = "по-голямо"

# How the check's result begins for no right row and for one.
RIGHT_ROWS = {0: "Нито един от деветте реда не е верен", 1: "Верен е един от деветте реда"}


def report_line(layout, row, ticked):
    """The report's line of `row` after a check with the cells `ticked`, as Orca reads it: the
    row number, "дясна скоба", the answer and the key, as words."""
    answer = layout.report(row, {c for r, c in ticked if r == row})["answer"]
    return [f"{row + 1} дясна скоба) {answer}", layout.persons[row]["key"]], answer


def steps(layout):
    """One row per step: what the pupil does (a key, a point to click, or nothing), words that
    must be heard, words that must be heard exactly once, words that must not be heard.

    The pupil chooses the first person from row 3 on whose categories are I and II but not III,
    ticks I, checks (II turns grey, III does not), ticks the grey box and checks again."""
    persons, caption = layout.persons, [p["caption"] for p in layout.persons]
    name = [p["name"] for p in layout.persons]
    kinds = [c["kinds"] for c in layout.categories]
    first_kind = [k.split(",")[0] for k in kinds]
    chosen = next((p["row"] for p in persons[2:] if p["applies"] == [True, True, False]), None)
    if chosen is None:
        sys.exit("FAIL: no person from row 3 on is of categories I and II only; the steps need one")
    other = 7 if chosen != 7 else 8  # the person a click chooses later
    ticked = {(chosen, 0)}
    first_check = layout.right_rows(ticked)
    ticked.add((chosen, 1))
    second_check = layout.right_rows(ticked)
    if len(first_check) not in RIGHT_ROWS or second_check != [chosen]:
        sys.exit(f"FAIL: the key makes rows {first_check}, then {second_check} right; the steps "
                 f"need none or one, then row {chosen + 1} alone")
    first_wrong = next(p["row"] for p in persons if p["row"] != chosen)
    # The result names the first three wrong rows and counts the rest.
    wrong_at_first = [p["row"] for p in persons if p["row"] not in first_check]
    chosen_in_result = (f"при {name[chosen]}" if wrong_at_first.index(chosen) < 3
                        else "Още ")
    report_first, _ = report_line(layout, 0, set())
    _, second_answer = report_line(layout, 1, set())

    # ↓ chooses from the first person on, chosen or not, as in any group of option buttons.
    choose = [("↓ chooses the next", "Down", [caption[row], Said(name[row])], [],
               ["Историческа личност"]) for row in range(1, chosen + 1)]
    return [
        # What the text area shows, and what to do first.
        ("start", None, ["Условие на упражнението", "само за четене",
                         "С клавиша Tab преминавате към личностите"], [], []),
        # The eye sees the statement's first line end before "националноосвободително".
        ("read current line", "KP_Up", ["Много дейци участват в българското"], [],
         ["националноосвободително"]),
        ("say all", "KP_Add", ["Много дейци", "Съберете биографични сведения"], [], []),
        # The frame is named once, on entering it (not on the arrows below).
        ("Tab into the persons", "Tab", ["Историческа личност", caption[0],
                                         "неизбран радио бутон"], ["Историческа личност"], []),
        *choose,
        # A box's state and person first, its category after them.
        ("Tab to column I", "Tab", [f"без отметка, първи, {name[chosen]} поле за отметка",
                                    "Първи вид дейност"], [first_kind[0], name[chosen]],
         ["заключено"]),
        ("Space ticks", "space", ["с отметка"], [], ["без отметка"]),
        ("Tab to column II", "Tab", [f"без отметка, втори, {name[chosen]}", "Втори вид дейност"],
         [first_kind[1], name[chosen]], []),
        ("Tab to column III", "Tab", ["Трети вид дейност", "без отметка"], [first_kind[2]], []),
        ("Tab to „Провери“", "Tab", ["Провери бутон"], [], []),
        ("Space checks", "space", [RIGHT_ROWS[len(first_check)], chosen_in_result], [],
         ["Верен е", REPORT_SIGN]),
        ("Shift+Tab to column III", "shift+Tab", ["Трети вид дейност", "без отметка"], [], []),
        # The greyed box says that it is wrong and that the pupil's answer in it was no tick.
        ("Shift+Tab to the greyed box", "shift+Tab",
         [f"липсва отметка, втори, {name[chosen]}", "частично отметнат", "Втори вид дейност"],
         [], ["с отметка"]),
        ("Space ticks the greyed box", "space", ["с отметка"], [], ["частично"]),
        # Where Am I says the box's true state, and its category, after every change.
        ("Where Am I on the box", "KP_Enter",
         [f"с отметка, втори, {name[chosen]}", "Втори вид дейност"], [], ["частично"]),
        ("Space clears the box", "space", ["без отметка"], [], ["частично"]),
        ("Where Am I on the cleared box", "KP_Enter", [f"без отметка, втори, {name[chosen]}"], [],
         ["частично"]),
        ("Space ticks it again", "space", ["с отметка"], [], ["частично"]),
        ("Tab", "Tab", ["Трети вид дейност"], [], []),
        ("Tab to „Провери“", "Tab", ["Провери бутон"], [], []),
        ("Space checks again", "space", [RIGHT_ROWS[1], f"при {name[first_wrong]}"], [],
         [name[chosen]]),
        ("click on a locked box", layout.indicator(layout.tick_box(0, 0)),
         [Said(f"Първи вид дейност, {kinds[0]}, {name[0]}. Полето е заключено. Първо "
                 f"изберете {name[0]}.")], [], []),
        ("click on a person", layout.indicator(layout.option(other)), [Said(name[other])], [],
         []),
        # Flat review reads each element as its state, then its name: the option button, then
        # the row's three boxes, each of them locked.
        ("flat review, previous line (a locked row)", "KP_Home",
         [f"неизбран {caption[other - 1]}", f"{name[other - 1]}, заключено"], [], []),
        ("Tab to column I", "Tab", ["Първи вид дейност", name[other]], [], ["заключено"]),
        ("Tab", "Tab", ["Втори вид дейност"], [], []),
        ("Tab", "Tab", ["Трети вид дейност"], [], []),
        ("Tab", "Tab", ["Провери бутон"], [], []),
        ("Tab to „Чисти“", "Tab", ["Чисти бутон"], [], []),
        ("Space clears", "space", ["Отговорите са изчистени."], [], []),
        ("Shift+Tab to „Провери“", "shift+Tab", ["Провери бутон"], [], []),
        ("Space checks the empty grid", "space", [RIGHT_ROWS[0]], [], [REPORT_SIGN]),
        ("Tab", "Tab", ["Чисти бутон"], [], []),
        # The report named by its line in words, before the line; the first time, the legend.
        ("Tab to the text area", "Tab",
         [Said(f"Ред 1, {name[0]}"), "1 дясна скоба", "На всеки ред"], [], []),
        # The report's first line, and nothing of the second.
        ("read current line", "KP_Up", report_first, [], ["2 дясна скоба", second_answer]),
        # The next line's words before its digits.
        ("↓ in the report", "Down", [First(f"Ред 2, {name[1]}"), "2 дясна скоба"], [],
         ["На всеки ред"]),
    ]


def check(heard, must, once, never):
    """The problems with what was heard in one step, as texts."""
    text = " | ".join(heard)
    problems = [f"not heard: {w!r}" for w in must
                if not (w.heard_in(heard) if isinstance(w, Said) else w in text)]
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


def in_session(program, layout, keep, play, app_settings=None):
    """Runs play(session) in a new session; returns the number of failures."""
    if other_orca_running():
        sys.exit("FAIL: an Orca of this user is running already; Orca runs once per user")
    session = OrcaSession(program, layout.form["title"], app_settings=app_settings)
    try:
        session.start()
        failures = play(session)
        if not session.program_alive():
            print("  FAIL the program ended on its own")
            failures += 1
    except (Timeout, RuntimeError, OSError) as error:
        print(f"  FAIL {error}")
        failures = 1
    finally:
        session.close(keep)
    return failures


def typical_use(layout):
    def play(session):
        script = steps(layout)
        failures = 0
        for name, action, must, once, never in script:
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
        print(f"Orca test: {len(script) - failures} of {len(script)} steps as expected")
        return failures
    return play


# Orca's settings for the paced runs. The recommended ones, for this program alone (Orca+Ctrl+Space
# with it focused): no echo of action keys (Tab among them) nor of Space, punctuation „Някои“.
# Then Orca's defaults, the pupil going along a row by Tab, then by ←/→, which Orca does not
# echo. Every run holds each move onto a box and each Space on one to the box's state being
# heard, except after an echo the run shows Orca playing whole.
RECOMMENDED = {"enableActionKeys": False, "enableSpace": False, "verbalizePunctuationStyle": 2}
PACED_RUNS = [("the recommended settings", "paced-recommended", RECOMMENDED, False),
              ("Orca's defaults", "paced-defaults", None, False),
              ("Orca's defaults, along a row by ←/→", "paced-arrows", None, True)]


def seconds(values):
    """A median and a maximum of seconds, or what is missing."""
    finite = [v for v in values if v is not None and v != float("inf")]
    if not finite:
        return "never"
    text = f"median {sorted(finite)[len(finite) // 2]:.1f}, at most {max(finite):.1f}"
    return text if len(finite) == len(values) else f"{text} ({len(values) - len(finite)} never)"


def paced(layout, transcript_file, mode, arrows):
    def play(session):
        steps = paced_run.exercise(layout, arrows)
        paced_run.play(session, steps)
        paced_run.hear(steps)
        lines = paced_run.transcript(steps)
        print(f"--- the paced run, {mode}: key's time in the model, key (Orca's echo); for each "
              f"message, when it began to sound after the key, what was heard [and what was "
              f"cut off or dropped]; where Orca stopped speech")
        print("\n".join(lines))
        if transcript_file:
            with open(transcript_file, "a") as f:
                f.write(f"--- {mode}\n" + "\n".join(lines) + "\n")
        problems = paced_run.check(steps)
        for problem in problems:
            print(f"  FAIL {problem}")
        f = paced_run.figures(steps)
        to_all_right = (f"{f['to_all_right']:.0f} s ({f['to_all_right'] / 60:.1f} min)"
                        if f["to_all_right"] is not None else "never")
        print(f"Paced run, {mode}:")
        print(f"Paced run: {f['keys']} keys, {f['speech']:.0f} s of speech heard, "
              f"{to_all_right} from the first key to \"{paced_run.ALL_RIGHT}\", "
              f"{f['to_end']:.0f} s ({f['to_end'] / 60:.1f} min) to the end; "
              f"keys that brought only Orca's echo to the ear: {f['echo_only']}")
        print(f"Paced run: a box's state heard whole on {f['moves_heard']} of {f['moves']} moves "
              f"onto it (" + ", ".join(f"{kind} {n} of {m}" for kind, (n, m) in
                                       f["by_kind"].items())
              + f"); its new state after {f['spaces_heard']} of {f['spaces']} Spaces on it")
        print(f"Paced run: seconds from a move onto a box to the end of its state, "
              f"{seconds(f['to_state'])}; to the end of its person's name, "
              f"{seconds(f['to_person'])}; from Space to the end of the new state, "
              f"{seconds(f['space_to_state'])}")
        print("Paced run: seconds from the key to the start of each report line's words: "
              + ", ".join(f"line {row + 1} " + (f"{t:.1f}" if t is not None else "never")
                          for row, t in f["report"]))
        print(f"Paced run: seconds from the key to the result of „Провери“ "
              f"{paced_run.latencies(steps, 'check')}, to the confirmation of „Чисти“ "
              f"{paced_run.latencies(steps, 'clear')} (in the real run)")
        return len(problems)
    return play


def main():
    program, layout = sys.argv[1], Layout.load(sys.argv[2])
    keep = sys.argv[sys.argv.index("--keep") + 1] if "--keep" in sys.argv else None
    transcript = (sys.argv[sys.argv.index("--transcript") + 1]
                  if "--transcript" in sys.argv else None)
    started = time.monotonic()
    failures = in_session(program, layout, keep and os.path.join(keep, "typical"),
                          typical_use(layout))
    if transcript:
        open(transcript, "w").close()
    for mode, folder, app_settings, arrows in PACED_RUNS:
        failures += in_session(program, layout, keep and os.path.join(keep, folder),
                               paced(layout, transcript, mode, arrows), app_settings=app_settings)
    print(f"Orca test: {'FAILED' if failures else 'passed'}, {time.monotonic() - started:.0f} s")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
