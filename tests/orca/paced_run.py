# SPDX-License-Identifier: GPL-3.0-or-later
"""A whole exercise by ear at a pupil's pace, and what the pupil hears of it.

The pupil's keys are played for real, one at a time, and everything Orca asks
speech-dispatcher to say, and every time it asks it to stop speech, is taken from
speech-dispatcher's log, with its time. What the pupil hears is then worked out with a model
of speech that follows the run: each utterance takes the time espeak-ng needs to say it in
Bulgarian at Orca's default rate (175 words a minute), utterances wait for the one before to
end, and where the run shows Orca stopping speech (at a key, or before it speaks anew) what is
playing is cut off there and what waits is dropped. The pupil presses a key every 1.2 s without
waiting for silence, except where they listen to the statement, a biography, a result or a
line of the report to its end.

Whether Orca's echo of a key ("табулация", "интервал") plays whole is thus what the run shows:
where Orca stops speech before what the key brings, the echo is cut off; where it does not, what
the key brings waits behind the echo.
"""
import collections
import functools
import heapq
import os
import struct
import subprocess
import time

from orca_session import Said

PACE = 1.2  # seconds from one key to the next, when the pupil does not listen to the end
CHORD = 0.12  # seconds from a modifier to the key pressed with it
RATE = 175  # words a minute: espeak-ng at speech-dispatcher's rate 0, which Orca's 50 selects

# How Orca says each state of a tick box, and the program's own words for a greyed box (a
# wrong answer), which say what the pupil's answer in it was.
CLEAR, TICKED, GREYED = "clear", "ticked", "greyed"
ORCA_STATE = {CLEAR: "без отметка", TICKED: "с отметка", GREYED: "частично отметнат"}
GREYED_WORDS = ("частично отметнат", "грешна отметка", "липсва отметка")

# Orca's echo of the keys the pupil presses.
KEY_ECHOES = {"табулация", "интервал", "ляв shift", "стрелка надолу", "стрелка нагоре", "плюс",
              "въвеждане", "F6"}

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
    # The text goes in on standard input: one that begins with "-" would be taken for an option.
    wav = subprocess.run(["espeak-ng", "-v", "bg", "-s", str(RATE), "--stdout", "--stdin"],
                         input=text.encode(), check=True, capture_output=True).stdout
    rate = struct.unpack_from("<I", wav, 24)[0]
    samples = struct.unpack(f"<{(len(wav) - 44) // 2}h", wav[44:44 + (len(wav) - 44) // 2 * 2])
    end = len(samples)
    while not whole and end > 0 and abs(samples[end - 1]) < 64:
        end -= 1
    return end / rate


class Utterance:
    """One message Orca sent to speech, and what the model makes of it."""

    def __init__(self, text, offset):
        self.text = text
        self.offset = offset  # seconds from the key to its arrival, in the real run
        self.start = None     # when it began to sound, in the model (None: never)
        self.heard = ""       # what of it sounded before it was stopped


class Step:
    """One key of the pupil: `box` is the (row, column) of the tick box it moves onto or
    changes; `listen`: the pupil listens to the end; `wait`: a text the key surely brings, so
    that nothing it brings is taken for the next key's; `report_row`: the row of the report
    whose line the key reaches."""

    def __init__(self, key, box=None, moves=False, listen=False, wait=None, report_row=None):
        self.key, self.box, self.moves, self.listen, self.wait = key, box, moves, listen, wait
        self.report_row = report_row
        self.events = []    # (seconds from the key, "speak", Utterance) or (…, "stop", None)
        self.echo = None    # Orca's echo of the key, if it came first
        self.echo_whole = False  # the run shows no stop of speech between the echo and the next
        self.at = 0.0       # the key's time in the model
        self.seconds = 0.0  # how long the step took in the model
        self.result = None  # "check" or "clear": the key presses „Провери“ or „Чисти“

    @property
    def utterances(self):
        return [u for _, kind, u in self.events if kind == "speak"]

    @property
    def said(self):
        """What Orca said after the key, one message per item, its echo left out."""
        return [u.text for u in self.brought]

    @property
    def brought(self):
        """The utterances the key brought, its echo left out."""
        utterances = self.utterances
        return utterances[1:] if self.echo else utterances

    @property
    def heard(self):
        return [u.heard for u in self.brought if u.heard]

    @property
    def spoken(self):
        """Seconds of speech the pupil heard."""
        return sum(speech_seconds(u.heard) for u in self.utterances if u.heard)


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

    def read_report(self):
        """F6 to the report, then ↓ through its lines, listening to each line's words."""
        for row, name in enumerate(self.names):
            # The line's words name its person; F6 may say line 1 only as the screen shows it.
            step = self.press("Down" if row else "F6", listen=True, wait=name if row else None,
                              report_row=row)
            step.report_name = name

    def clear(self):
        self.cells = {}
        step = self.press("space", listen=True, wait="изчистени")
        step.result = "clear"
        return step


def exercise(layout, arrows=False):
    """The pupil's whole exercise with the four rows of MISTAKES wrong at first. After the
    first „Провери“ they read the report line by line. The first fixing forgets the third of
    them, the second fixes it. Along a row the pupil presses Tab and Shift+Tab, or with
    `arrows` Right and Left, which Orca does not echo.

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
    p.read_report()
    p.press("shift+Tab")  # „Чисти“
    p.press("shift+Tab")  # „Провери“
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
    """Presses each key for real, waits for what it surely brings and for silence, then takes
    from speech-dispatcher's log what Orca said and when it stopped speech, key by key."""
    pressed = []
    for step in steps:
        pressed.append(time.time() if step.key else session.program_started)
        if step.key and "+" in step.key:
            # A chord as a person presses it: the modifier first, the key a moment later.
            modifier, key = step.key.split("+")
            session.xdotool("keydown", modifier)
            time.sleep(CHORD)
            session.xdotool("key", key)
            session.xdotool("keyup", modifier)
        elif step.key:
            session.key(step.key)
        wait = step.wait if isinstance(step.wait, list) else [step.wait] if step.wait else []
        session.listen_timed(wait, more_than=KEY_ECHOES)
    with open(os.path.join(session.dir, "keys.txt"), "w") as f:
        f.writelines(f"{when:.6f} {step.key}\n" for when, step in zip(pressed, steps))
    assign(steps, pressed, session.speech_events())


def assign(steps, pressed, events):
    """Gives each step the messages and stops of speech from its key (`pressed`, on the clock
    of `events`) to the next key."""
    for n, step in enumerate(steps):
        end = pressed[n + 1] if n + 1 < len(steps) else float("inf")
        step.events = [(when - pressed[n], kind, Utterance(text, when - pressed[n])
                        if kind == "speak" else None)
                       for when, kind, text in events if pressed[n] <= when < end]
        first = next((i for i, (_, kind, _) in enumerate(step.events) if kind == "speak"), None)
        if first is not None and step.events[first][2].text.strip() in KEY_ECHOES:
            step.echo = step.events[first][2].text.strip()
            after = step.events[first + 1:]
            following = next((i for i, (_, kind, _) in enumerate(after) if kind == "speak"),
                             len(after))
            step.echo_whole = not any(kind == "stop" for _, kind, _ in after[:following])


class Speech:
    """speech-dispatcher and its voice in the model: one utterance sounds at a time, the next
    waits for its sound to end, and a stop cuts off what sounds and drops what waits."""

    def __init__(self):
        self.sounding = None  # (utterance, when its sound ends)
        self.waiting = collections.deque()

    def _begin(self, utterance, at):
        utterance.start = at
        self.sounding = (utterance, at + speech_seconds(utterance.text, whole=True))

    def run_until(self, t):
        while self.sounding and self.sounding[1] <= t:
            utterance, ends = self.sounding
            utterance.heard = utterance.text
            self.sounding = None
            if self.waiting:
                self._begin(self.waiting.popleft(), ends)

    def speak(self, t, utterance):
        self.run_until(t)
        if self.sounding:
            self.waiting.append(utterance)
        else:
            self._begin(utterance, t)

    def stop(self, t):
        self.run_until(t)
        if self.sounding:
            utterance = self.sounding[0]
            seconds = speech_seconds(utterance.text)
            part = min(1.0, (t - utterance.start) / seconds) if seconds else 1.0
            utterance.heard = utterance.text[:int(len(utterance.text) * part)]
        self.sounding = None
        self.waiting.clear()

    def silent_from(self):
        """When everything sounding and waiting has been said."""
        if not self.sounding:
            return None
        t = self.sounding[1]
        for utterance in self.waiting:
            t += speech_seconds(utterance.text, whole=True)
        return t


def hear(steps):
    """Works out with the speech model what the pupil heard of each step: each key comes a
    pace after the one before, or where the pupil listens once everything has been said."""
    speech, pending, order = Speech(), [], 0

    def run_events_until(t, inclusive=False):
        while pending and (pending[0][0] < t or inclusive and pending[0][0] <= t):
            when, _, kind, utterance = heapq.heappop(pending)
            if kind == "speak":
                speech.speak(when, utterance)
            else:
                speech.stop(when)
        speech.run_until(t)

    at = 0.0
    for step in steps:
        step.at = at
        for offset, kind, utterance in step.events:
            heapq.heappush(pending, (at + offset, order, kind, utterance))
            order += 1
        following = at + PACE
        if step.listen:
            # The pupil hears everything the key brought to its end.
            last = at + max((offset for offset, _, _ in step.events), default=0.0)
            run_events_until(last, inclusive=True)
            following = max(following, last, speech.silent_from() or 0.0)
        run_events_until(following)
        step.seconds = following - at
        at = following
    run_events_until(float("inf"))


def state_words(step):
    return GREYED_WORDS if step.truth == GREYED else (ORCA_STATE[step.truth],)


def is_space_on_box(step):
    return step.key == "space" and step.box is not None and not step.listen


def check(steps):
    """The problems found, as texts: a box whose state was not heard whole after a move onto
    it or after Space on it, and a box spoken with a state it does not have. A key whose echo
    the run shows Orca playing whole before what the key brings is not held to the state: the
    echo is Orca's, and the program cannot shorten it."""
    problems = []
    for number, step in enumerate(steps, 1):
        if not step.box:
            continue
        said, heard = " ".join(step.said), " ".join(step.heard)
        spoken = [state for state, words in ORCA_STATE.items() if words in said]
        if any(state != step.truth for state in spoken):
            problems.append(f"key {number} ({step.key}): box {step.box} is {step.truth}, "
                            f"Orca said {', '.join(spoken)}")
        if (step.moves or is_space_on_box(step)) and not step.echo_whole:
            if not any(w in heard for w in state_words(step)):
                problems.append(f"key {number} ({step.key}): the state of box {step.box} "
                                f"({step.truth}) not heard whole"
                                + (f" after Orca's echo {step.echo!r}" if step.echo else ""))
    return problems


def state_heard(step):
    return any(w in " ".join(step.heard) for w in state_words(step))


def brought_heard(step):
    """Whether the pupil heard what the key brought: a box's state, or else anything."""
    return state_heard(step) if step.box else bool(step.heard)


def figures(steps):
    """The run's figures in the model: keys, seconds of speech heard, the time from the first
    key to the end of "И деветте реда са верни." and to the end of the exercise, the state
    heard on moves onto a box and after Space, the report's words, and keys that brought only
    Orca's echo to the ear."""
    to_all_right = None
    for step in steps:
        for u in step.brought:
            if to_all_right is None and ALL_RIGHT in u.text and u.start is not None:
                end = u.text.index(ALL_RIGHT) + len(ALL_RIGHT)
                to_all_right = u.start + speech_seconds(u.text[:end])
    moves = [s for s in steps if s.moves]
    by_kind = {}
    for step in moves:
        kind = by_kind.setdefault(MOVE_KINDS.get(step.key, step.key), [0, 0])
        kind[0] += state_heard(step)
        kind[1] += 1
    spaces = [s for s in steps if is_space_on_box(s)]
    first_key = next(s.at for s in steps if s.key)
    last = steps[-1]
    return {
        "keys": sum(1 for s in steps if s.key),
        "speech": sum(s.spoken for s in steps),
        "to_all_right": None if to_all_right is None else to_all_right - first_key,
        "to_end": max((u.start + speech_seconds(u.text) for u in last.utterances
                       if u.start is not None), default=last.at) - first_key,
        "moves": len(moves),
        "moves_heard": sum(state_heard(s) for s in moves),
        "by_kind": by_kind,
        "to_state": sorted(seconds_to(s, state_words(s)) for s in moves),
        "to_person": sorted(seconds_to(s, (s.person,)) for s in moves),
        "spaces": len(spaces),
        "spaces_heard": sum(state_heard(s) for s in spaces),
        "space_to_state": sorted(seconds_to(s, state_words(s)) for s in spaces),
        "report": [(s.report_row, words_start(s)) for s in steps if s.report_row is not None],
        "echo_only": sum(1 for s in steps if s.key and s.echo and s.utterances[0].heard
                         and s.brought and not brought_heard(s)),
    }


def seconds_to(step, words):
    """Seconds in the model from the key to the end of the first of `words` it brings."""
    for u in step.brought:
        found = [u.text.index(w) + len(w) for w in words if w in u.text]
        if found:
            if u.start is None:
                return float("inf")
            return u.start - step.at + speech_seconds(u.text[:min(found)])
    return float("inf")


def words_start(step):
    """Seconds in the model from the key to the start of the first utterance that says the
    report line's words (it names the row's person), None if it never sounded."""
    for u in step.brought:
        if step.report_name in u.text:
            return None if u.start is None else u.start - step.at
    return None


def transcript(steps):
    lines = []
    for number, step in enumerate(steps, 1):
        lines.append(f"{number:3} {step.at:6.1f} s  [{step.key}]"
                     + (f" ({step.echo}{', whole' if step.echo_whole else ''})"
                        if step.echo else ""))
        for offset, kind, u in step.events:
            if kind == "stop":
                lines.append(f"           {offset:5.2f} stop")
                continue
            when = f"{u.start - step.at:5.2f}" if u.start is not None else "   – "
            rest = u.text[len(u.heard):]
            lines.append(f"           {when} {u.heard}" + (f"[{rest}]" if rest else ""))
    return lines


def latencies(steps, result):
    """Seconds in the real run from pressing „Провери“ ("check") or „Чисти“ ("clear") to the
    program's sentence."""
    words = {"check": "реда", "clear": "изчистени"}[result]
    return [round(u.offset, 2) for s in steps if s.result == result
            for u in s.brought if words in u.text]
