# SPDX-License-Identifier: GPL-3.0-or-later
"""A whole exercise by ear at a pupil's pace, and what the pupil hears of it.

The pupil's keys are played for real, one at a time, and everything Orca says after each key
is captured. What the pupil hears is then worked out with a model of speech: every utterance
takes the time espeak-ng needs to say it in Bulgarian at Orca's default rate (175 words a
minute), the utterances of one key follow each other, and the next key cuts off whatever is
still unsaid. The pupil presses a key every 1.5 s without waiting for silence, except where
they listen to the statement, a biography or a result to its end.

Orca's echo of a key ("табулация", "интервал") plays whole, before anything the key brings:
Orca stops speech only when a key is pressed, never when it speaks again, so what the focus
brings waits behind the echo. The echo of a modifier ("ляв shift" of Shift+Tab) is cut off by
the key pressed with it. Orca echoes Tab only with its echo of action keys on (its default);
the arrows it does not echo by default.
"""
import functools
import time
import struct
import subprocess

from orca_session import Said

PACE = 1.5  # seconds from one key to the next, when the pupil does not listen to the end
RATE = 175  # words a minute: espeak-ng at speech-dispatcher's rate 0, which Orca's 50 selects

# How Orca says each state of a tick box, and the program's own words for a greyed box (a
# wrong answer), which say what the pupil's answer in it was.
CLEAR, TICKED, GREYED = "clear", "ticked", "greyed"
ORCA_STATE = {CLEAR: "без отметка", TICKED: "с отметка", GREYED: "частично отметнат"}
GREYED_WORDS = ("частично отметнат", "грешна отметка", "липсва отметка")

# Orca's echo of the keys the pupil presses, and of the modifiers among them.
KEY_ECHOES = {"табулация", "интервал", "ляв shift", "стрелка надолу", "стрелка нагоре", "плюс",
              "въвеждане"}
MODIFIER_ECHOES = {"ляв shift"}

# The kinds of move onto a tick box, by key.
MOVE_KINDS = {"Tab": "Tab", "shift+Tab": "Shift+Tab", "Up": "arrows", "Down": "arrows",
              "Left": "arrows", "Right": "arrows"}

ALL_RIGHT = "И деветте реда са верни."
CATEGORY = "вид дейност"  # in every category as it is spoken

# The pupil's mistakes at first, against the key: a box of each of these (row, column) wrong.
# Rows 3 and 7 of the shipped content miss a tick, rows 5 and 9 have one too many.
MISTAKES = [(2, 2), (4, 1), (6, 0), (8, 0)]


@functools.lru_cache(maxsize=None)
def speech_seconds(text, whole=False):
    """How long espeak-ng takes to say `text` in Bulgarian, without its trailing silence (the
    words are heard once they have sounded), or `whole` with it (what follows waits for it)."""
    if not text.strip():
        return 0.0
    wav = subprocess.run(["espeak-ng", "-v", "bg", "-s", str(RATE), "--stdout", text],
                         check=True, capture_output=True).stdout
    rate = struct.unpack_from("<I", wav, 24)[0]
    samples = struct.unpack(f"<{(len(wav) - 44) // 2}h", wav[44:44 + (len(wav) - 44) // 2 * 2])
    end = len(samples)
    while not whole and end > 0 and abs(samples[end - 1]) < 64:
        end -= 1
    return end / rate


class Step:
    """One key of the pupil: `box` is the (row, column) of the tick box it moves onto or
    changes; `listen`: the pupil listens to the end; `wait`: a text the key surely brings, so
    that nothing it brings is taken for the next key's."""

    def __init__(self, key, box=None, moves=False, listen=False, wait=None):
        self.key, self.box, self.moves, self.listen, self.wait = key, box, moves, listen, wait
        self.echo = None    # Orca's echo of the key, as it was heard before what it brings
        self.said = []      # what Orca said, one utterance per item, key echo left out
        self.heard = []     # what of it the pupil heard before the next key
        self.seconds = 0.0  # how long the step took in the model
        self.spoken = 0.0   # seconds of speech the pupil heard
        self.latency = []   # seconds from the key to each utterance, in the real run
        self.result = None  # "check" or "clear": the key presses „Провери“ or „Чисти“


class Pupil:
    """Writes the pupil's keys and keeps the true state of each tick box alongside."""

    def __init__(self, key, names):
        self.key = key  # key[row][column]: whether the kind of activity applies
        self.names = names  # the persons' names, by row
        self.steps = []
        self.cells = {}  # (row, column) -> state

    def press(self, key, **kwargs):
        step = Step(key, **kwargs)
        step.truth = self.cells.get(step.box, CLEAR) if step.box else None
        step.person = self.names[step.box[0]] if step.box else None
        self.steps.append(step)
        return step

    def move(self, key, box, wait=None, **kwargs):
        """A key that moves the focus onto a tick box, whose category is the last thing said
        of it."""
        return self.press(key, box=box, moves=True, wait=[CATEGORY] + ([wait] if wait else []),
                          **kwargs)

    def space(self, box):
        state = CLEAR if self.cells.get(box, CLEAR) == TICKED else TICKED
        self.cells[box] = state
        return self.press("space", box=box)

    def check(self, wait):
        for row, applies in enumerate(self.key):
            for column, right in enumerate(applies):
                ticked = self.cells.get((row, column), CLEAR) == TICKED
                if ticked != right:
                    self.cells[(row, column)] = GREYED
        step = self.press("space", listen=True, wait=wait)
        step.result = "check"
        return step

    def fix(self, box):
        """Space on a greyed box until it is right: once for a missing tick, twice for one
        too many."""
        for _ in range(1 if self.key[box[0]][box[1]] else 2):
            self.space(box)

    def clear(self):
        self.cells = {}
        step = self.press("space", listen=True, wait="изчистени")
        step.result = "clear"
        return step


def exercise(layout, arrows=False):
    """The pupil's whole exercise with the four rows of MISTAKES wrong at first. The first
    fixing forgets the third of them, the second fixes it. Along a row the pupil presses Tab
    and Shift+Tab, or with `arrows` Right and Left, which Orca does not echo.

    The pupil goes down the grid: on a tick box, Up and Down choose the previous or next person
    and keep the column, so that the rows are done in turn from left to right and from right
    to left, and the result of „Провери“ says which kinds of activity to fix in which row."""
    key = [person["applies"] for person in layout.persons]
    answers = [[key[r][c] != ((r, c) in MISTAKES) for c in range(3)] for r in range(9)]
    p = Pupil(key, [person["name"] for person in layout.persons])
    right, left = ("Right", "Left") if arrows else ("Tab", "shift+Tab")
    p.press(None, listen=True, wait="само за четене")  # the window appears: no key yet
    p.press("KP_Add", listen=True, wait="работата си")  # say all: the statement
    p.press("Tab")  # into the persons
    p.press("space", listen=True, wait=Said(p.names[0]))  # chooses row 1: its biography
    p.move("Tab", (0, 0))
    for row, ticks in enumerate(answers):
        columns = (0, 1, 2) if row % 2 == 0 else (2, 1, 0)
        for n, column in enumerate(columns):
            if n > 0:
                p.move(right if row % 2 == 0 else left, (row, column))
            if ticks[column]:
                p.space((row, column))
        if row < 8:  # the next person, in the same column: the biography
            p.move("Down", (row + 1, columns[-1]), listen=True, wait=Said(p.names[row + 1]))
    p.press("Tab")  # „Провери“
    p.check("реда")
    # From „Провери“ back to the last row, column III, then up the grid.
    p.move("shift+Tab", (8, 2))
    p.move(left, (8, 1))
    p.move(left, (8, 0))
    p.fix((8, 0))
    for row in (7, 6, 5, 4):
        p.move("Up", (row, 0), wait=Said(p.names[row]))
    p.move(right, (4, 1))
    p.fix((4, 1))
    for row in (3, 2):
        p.move("Up", (row, 1), wait=Said(p.names[row]))
    p.move(right, (2, 2))
    p.fix((2, 2))
    p.press("Tab")
    p.check("реда")
    p.move("shift+Tab", (2, 2))
    for row in (3, 4, 5, 6):
        p.move("Down", (row, 2), wait=Said(p.names[row]))
    p.move(left, (6, 1))
    p.move(left, (6, 0))
    p.fix((6, 0))
    p.move(right, (6, 1))
    p.move(right, (6, 2))
    p.press("Tab")
    p.check(ALL_RIGHT)
    p.press("Tab")  # „Чисти“
    p.clear()
    return p.steps


def play(session, steps):
    """Presses each key for real and keeps what Orca says after it."""
    for step in steps:
        pressed = session.key(step.key) if step.key else time.time()
        wait = step.wait if isinstance(step.wait, list) else [step.wait] if step.wait else []
        said = session.listen_timed(wait, more_than=KEY_ECHOES)
        while said and said[0][1].strip() in KEY_ECHOES:
            echo = said.pop(0)[1].strip()
            step.echo = None if echo in MODIFIER_ECHOES else echo
        step.said = [text for _, text in said]
        step.latency = [when - pressed for when, _ in said]


def hear(steps):
    """Works out with the speech model what the pupil heard of each step."""
    for step in steps:
        window = None if step.listen else PACE
        t = echo_seconds(step, window)
        for text in step.said:
            seconds = speech_seconds(text)
            if window is not None and t + seconds > window:
                step.heard.append(text[:int(len(text) * (window - t) / seconds)])
                t = window
                break
            step.heard.append(text)
            t += seconds
        step.spoken = t
        step.seconds = 0.0 if not step.key else max(t, PACE) if step.listen else PACE


def echo_seconds(step, window=None):
    """How long the key's echo holds back what the key brings, up to the next key: its whole
    sound, silence included ("табулация" 1.03 s, as measured with a real speech output)."""
    seconds = speech_seconds(step.echo, whole=True) if step.echo else 0.0
    return seconds if window is None else min(seconds, window)


def check(steps, echo_heard=False):
    """The problems found, as texts: a box whose state was not heard whole after a move onto
    it, and a box spoken with a state it does not have. With `echo_heard`, a move whose key
    Orca echoes is not held to its state: the echo is Orca's, and the program cannot shorten
    it."""
    problems = []
    for number, step in enumerate(steps, 1):
        if not step.box:
            continue
        said, heard = " ".join(step.said), " ".join(step.heard)
        spoken = [state for state, words in ORCA_STATE.items() if words in said]
        if any(state != step.truth for state in spoken):
            problems.append(f"key {number} ({step.key}): box {step.box} is {step.truth}, "
                            f"Orca said {', '.join(spoken)}")
        if step.moves and not (step.echo and echo_heard):
            words = GREYED_WORDS if step.truth == GREYED else (ORCA_STATE[step.truth],)
            if not any(w in heard for w in words):
                problems.append(f"key {number} ({step.key}): the state of box {step.box} "
                                f"({step.truth}) not heard whole")
    return problems


def figures(steps):
    """Keys, seconds of speech heard, and the model's time from the first key to the end of
    "И деветте реда са верни."."""
    t, to_all_right = 0.0, None
    for step in steps:
        for text in step.said:
            if to_all_right is None and ALL_RIGHT in text:
                end = text.index(ALL_RIGHT) + len(ALL_RIGHT)
                to_all_right = t + speech_seconds(text[:end])
        t += step.seconds
    moves = [s for s in steps if s.moves]
    unheard = {id(s) for s in moves if any(
        "not heard whole" in p for p in check([s]))}
    by_kind = {}
    for step in moves:
        kind = by_kind.setdefault(MOVE_KINDS.get(step.key, step.key), [0, 0])
        kind[0] += id(step) not in unheard
        kind[1] += 1
    to_state, to_person = [], []
    for step in moves:
        words = GREYED_WORDS if step.truth == GREYED else (ORCA_STATE[step.truth],)
        to_state.append(seconds_to(step, words))
        to_person.append(seconds_to(step, (step.person,)))
    return {
        "keys": sum(1 for s in steps if s.key),
        "speech": sum(s.spoken for s in steps),
        "to_all_right": to_all_right,
        "moves": len(moves),
        "moves_heard": len(moves) - len(unheard),
        "by_kind": by_kind,
        "to_state": sorted(to_state),
        "to_person": sorted(to_person),
    }


def seconds_to(step, words):
    """Seconds in the model from the key to the end of the first of `words` it brings."""
    t = echo_seconds(step)
    for text in step.said:
        found = [text.index(w) + len(w) for w in words if w in text]
        if found:
            return t + speech_seconds(text[:min(found)])
        t += speech_seconds(text)
    return float("inf")


def transcript(steps):
    lines = []
    t = 0.0
    for number, step in enumerate(steps, 1):
        lines.append(f"{number:3} {t:6.1f} s  [{step.key}]"
                     + (f" ({step.echo}, {echo_seconds(step):.2f} s)" if step.echo else ""))
        for said, heard in zip(step.said, step.heard + [""] * len(step.said)):
            lines.append(f"             {heard}" + (f"[{said[len(heard):]}]" if heard != said else ""))
        t += step.seconds
    return lines


def latencies(steps, result):
    """Seconds in the real run from pressing „Провери“ ("check") or „Чисти“ ("clear") to the
    program's sentence."""
    words = {"check": "реда", "clear": "изчистени"}[result]
    return [round(lat, 2) for s in steps if s.result == result
            for text, lat in zip(s.said, s.latency) if words in text]
