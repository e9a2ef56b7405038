#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a Windows screen reader gets from the program through UI Automation, under Wine 10: the
shipped program runs in a private Wine session with a UIA client beside it (uia_client.exe,
IUIAutomation through CUIAutomation8), and the test plays a use of it with real keys.

Two sources, and each check says which it rests on:
- the client ("uia"): what Wine's UIA client side implements, on every kind of element: focus
  changes as the keys move the focus (each straight to its element, none on the way), the
  selection of an option button as a person is chosen, and Name, FullDescription, IsEnabled and
  ControlType of the window, the labels, the frames, the option buttons, the tick boxes, the push
  buttons and the text area;
- the program's Wine log ("log"): what Wine only logs, since its provider side is a stub that
  prints its arguments under WINEDEBUG=fixme+uiautomation: the UIA notifications the program
  raises, with their text (the first 80 characters or so; Wine cuts the rest) and processing,
  and the changes of a tick box's ToggleState (Wine's client cannot read ToggleState either):
  one per box that changes. Every step that
  expects such lines needs at least one recognised line of each kind it expects; a line of
  these two calls whose arguments do not read as expected fails the test, and the other lines
  of Wine's uiautomation channel are printed, so that a change of Wine's log format (or Wine
  implementing these calls, which then log nothing) shows.

Names, captions, categories and the key come from the build's export of the layout and the
content.

usage: uia_test.py PROGRAM_FOLDER UIA_CLIENT_EXE LAYOUT_JSON   (run under dbus-run-session)
"""
import os
import queue
import re
import subprocess
import sys
import threading
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "support"))
import checks  # noqa: E402
from layout_export import Layout  # noqa: E402
from polling import Timeout, wait_for  # noqa: E402
from wine_session import TIMEOUT, WineSession, wait_for as wait_or_fail  # noqa: E402

# UIA's control type ids.
CONTROL_TYPES = {50000: "Button", 50002: "CheckBox", 50004: "Edit", 50008: "List",
                 50013: "RadioButton", 50014: "ScrollBar", 50020: "Text", 50026: "Group",
                 50032: "Window"}
# The control type each kind of element of the layout must have.
KIND_TYPES = {"Label": 50020, "GroupFrame": 50026, "OptionButton": 50013, "TickBox": 50002,
              "PushButton": 50000, "TextArea": 50004}
TOGGLE = {0: "Off", 1: "On", 2: "Indeterminate"}
# How a notification's words are looked for.
HOW = {"=": "exactly", "start": "beginning with", "in": "with"}
ROMAN = re.compile(r"\s*[IV]+\b")  # a column's caption, or the start of its heading


def expected_type(item):
    """The control type of a layout element: the persons' frame (the one frame whose caption is
    not a column's) is a list of persons to screen readers, the column frames are groups."""
    if item["kind"] == "GroupFrame" and not ROMAN.match(item["text"]):
        return 50008
    return KIND_TYPES[item["kind"]]

LOCKED = ", заключено"
STATEMENT_TITLE = "Условие на упражнението"
BIOGRAPHY_TITLE = "Биография на {}"
REPORT_TITLE = "Отчет от проверката"
CLEARED = "Отговорите са изчистени."
LEGEND = "На всеки ред са номерът"
GRID_KEYS = "В полетата за отметка интервалът"
# How the check's result begins for no right row and for one.
RESULT_START = {0: "Нито един от деветте реда не е верен", 1: "Верен е един от деветте реда"}

# Wine's log lines for the calls that are stubs, and how their arguments read.
STUB = re.compile(r":fixme:uiautomation:(\w+) \((.*)\): stub$")
NOTIFICATION = re.compile(
    r'(?P<provider>[0-9A-Fa-f]+), (?P<kind>\d+), (?P<processing>\d+), '
    r'L"(?P<text>(?:[^"\\]|\\.)*)"(?P<cut>\.\.\.)?, L"(?:[^"\\]|\\.)*"(?:\.\.\.)?')
PROPERTY = re.compile(r"(?P<provider>[0-9A-Fa-f]+), (?P<property>\d+), [0-9A-Fa-f]+ \{[^}]*\}, "
                      r"[0-9A-Fa-f]+ \{VT_I4: (?P<value>-?\d+)\}")
TOGGLE_STATE_PROPERTY = 30086
# A name change (UIA_NamePropertyId): Wine cuts a long line wherever its buffer ends, in the
# middle of a character's escape too, and then without the closing quote.
NAME_CHANGE = re.compile(r'(?P<provider>[0-9A-Fa-f]+), 30005, [0-9A-Fa-f]+ \{[^}]*\}, '
                         r'[0-9A-Fa-f]+ \{VT_BSTR: L"(?P<text>.*?)(?P<closed>"\})?')
NOTIFICATION_OTHER = 4  # NotificationKind_Other: the program's sentences are of no other kind
# NotificationProcessing. NVDA (NVDAObjects/UIA, event_UIA_notification) stops its speech for
# ImportantMostRecent and MostRecent and speaks the others after what it is saying: the result
# of a command cuts in, every other sentence waits until the focus has been spoken.
IMPORTANT, QUEUED = 1, 2  # ImportantMostRecent, All
PROCESSING = {IMPORTANT: "ImportantMostRecent", QUEUED: "All"}
# The state words a tick box's name says on Windows: only a greyed box's (UIA's toggle state
# says the others).
PLAIN_STATES = ("с отметка", "без отметка")


def wine_text(escaped):
    """A string as Wine's debug output writes it (\\XXXX for a character beyond ASCII)."""
    return re.sub(r"\\([0-9a-fA-F]{4}|.)", lambda m: chr(int(m[1], 16)) if len(m[1]) == 4 else
                  {"n": "\n", "r": "\r", "t": "\t"}.get(m[1], m[1]), escaped)


class WineLog:
    """The program's output under WINEDEBUG=fixme+uiautomation, read from a mark on."""

    def __init__(self, path):
        self.path = path
        self.malformed, self.other = [], []

    def mark(self):
        return os.path.getsize(self.path)

    def since(self, mark, end=None):
        """The notifications, ToggleState changes and name changes logged since `mark` (up to
        the mark `end`): ([(text, cut, processing)], [(provider, value)], [(text, cut)])."""
        with open(self.path, "rb") as f:
            f.seek(mark)
            lines = f.read(None if end is None else end - mark).decode(
                "utf-8", "replace").splitlines()
        notifications, toggles, names = [], [], []
        for line in lines:
            if ":uiautomation:" not in line:
                continue
            stub = STUB.search(line)
            args = stub and {"UiaRaiseNotificationEvent": NOTIFICATION,
                             "UiaRaiseAutomationPropertyChangedEvent": PROPERTY}.get(stub[1])
            parsed = args and args.fullmatch(stub[2])
            named = args is PROPERTY and NAME_CHANGE.fullmatch(stub[2])
            if named:
                text = named["text"] if named["closed"] else \
                    re.sub(r"\\[0-9a-fA-F]{0,3}$", "", named["text"])
                names.append((wine_text(text), not named["closed"]))
            elif parsed and stub[1] == "UiaRaiseNotificationEvent" and \
                    int(parsed["kind"]) == NOTIFICATION_OTHER:
                notifications.append((wine_text(parsed["text"]), bool(parsed["cut"]),
                                      int(parsed["processing"])))
            elif parsed and stub[1] == "UiaRaiseAutomationPropertyChangedEvent" and \
                    int(parsed["property"]) == TOGGLE_STATE_PROPERTY:
                toggles.append((parsed["provider"], int(parsed["value"])))
            else:
                # A line of the two calls that does not read as they did: the format changed.
                unread = self.malformed if args else self.other
                if line not in unread:
                    unread.append(line)
        return notifications, toggles, names


class Element:
    FIELDS = ("type", "enabled", "focused", "toggle", "name", "description", "id")

    def __init__(self, fields):
        for key, value in zip(self.FIELDS, fields):
            setattr(self, key, wine_text(value) if key in ("name", "description") else value)
        self.type = int(self.type) if self.type.isdigit() else self.type
        # Qt's automation id is the path of object names (Qt 6.8 puts the application's
        # first); the last of them is the element's name in the layout.
        self.layout_name = self.id.rsplit(".", 1)[-1]

    def __str__(self):
        toggle = self.toggle and TOGGLE.get(int(self.toggle) if self.toggle.isdigit() else -1,
                                            self.toggle)
        toggle = f", ToggleState {toggle}" if toggle else ""
        return (f"{CONTROL_TYPES.get(self.type, self.type)} {self.name!r}, "
                f"enabled {self.enabled}{toggle}, description {self.description[:60]!r}")


class Client:
    """uia_client.exe beside the program: its focus events as they come, and dumps."""

    def __init__(self, wine, exe, title):
        self.process = subprocess.Popen(["wine", wine.windows_path(exe), title], env=wine.env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
        self.lines = queue.Queue()
        self.focus = []
        self.selected = []
        threading.Thread(target=self._read, daemon=True).start()
        first = self._next()
        if first[0] != "ready":
            # Wine 8's CUIAutomation8 is not registered (class not registered, 0x80040154).
            version = subprocess.run(["wine", "--version"], env=wine.env, capture_output=True,
                                     text=True).stdout.strip()
            sys.exit(f"FAIL: the UIA client did not start: {' '.join(first)} ({version}; the "
                     f"client needs Wine 10)")
        # Whether Wine's client takes a handler of selection events.
        self.selection_readable = first[1:] == ["0x00000000"]

    def _read(self):
        for raw in self.process.stdout:
            fields = raw.decode("utf-8", "replace").rstrip("\n").split("\t")
            if fields[0] == "focus":
                self.focus.append(Element(fields[1:]))
            elif fields[0] == "selected":
                self.selected.append(Element(fields[1:]))
            else:
                self.lines.put(fields)
        self.lines.put(["ended"])

    def _next(self):
        try:
            return self.lines.get(timeout=TIMEOUT)
        except queue.Empty:
            sys.exit("FAIL: the UIA client said nothing for a long time")

    def dump(self):
        self.process.stdin.write(b"dump\n")
        self.process.stdin.flush()
        elements = []
        while (line := self._next())[0] == "element":
            elements.append(Element(line[1:]))
        if line[0] != "end":
            sys.exit(f"FAIL: the UIA client's dump ended with {line}")
        return elements

    def quit(self):
        self.process.stdin.write(b"quit\n")
        self.process.stdin.flush()
        self.process.wait(timeout=TIMEOUT)


checked = set()  # the names of the checks made


def check(name, condition, detail=""):
    checked.add(name)
    checks.check(name, condition, detail)
    return condition


def waited(what, probe, timeout=60):
    """probe()'s first true value within `timeout` seconds, or None with a FAIL line."""
    try:
        return wait_for(what, probe, timeout)
    except Timeout as error:
        check(what, False, str(error))
        return None
    finally:
        checked.add(what)


def cell_state(applies, ticked, checked):
    """A tick box's state in words."""
    if checked and applies != ticked:
        return "грешна отметка" if ticked else "липсва отметка"
    return "с отметка" if ticked else "без отметка"


def box_name(state, rest):
    """A tick box's name on Windows, from its state in words and the rest of its name (column
    and person): the state only for a greyed box."""
    return rest if state in PLAIN_STATES else f"{state}, {rest}"


def report_line(layout, number):
    """How the report's line `number` begins in words: its number and its person."""
    return re.compile(re.escape(f"Ред {number}, {layout.persons[number - 1]['name']}, "))


def named(element, name):
    """Whether an element has the name `name`, a string or a pattern its name begins with."""
    return bool(name.match(element.name)) if isinstance(name, re.Pattern) else element.name == name


def check_elements(when, layout, elements, chosen, grid, shows, toggle_readable):
    """The dump made `when` against the layout: every element of it, by kind; `chosen` is the
    chosen row (None: none), `grid` (row, column) -> state word of each box, for the boxes'
    names, `shows` the name of what the text area shows."""
    by_name = {e.layout_name: e for e in elements}
    window = elements[0]
    check(f"uia, {when}: the window is a Window named by the title",
          window.type == 50032 and window.name == layout.form["title"], str(window))
    for item in layout.elements:
        element = by_name.get(item["name"])
        if not check(f"uia, {when}: {item['name']} is there", element is not None,
                     f"not in the dump of {len(elements)} elements"):
            continue
        kind, row, column = item["kind"], item["index"], item["column"]
        what = f"uia, {when}: {item['name']} ({kind})"
        check(f"{what} has ControlType {CONTROL_TYPES[expected_type(item)]}",
              element.type == expected_type(item), str(element))
        if kind == "TickBox":
            person = layout.persons[row]["name"]
            locked = chosen is not None and row != chosen
            state = grid.get((row, column), "без отметка")
            column_word = ("първи", "втори", "трети")[column]
            check(f"{what} is named by its column and person, a greyed one by its state first, "
                  f"locked on a row not chosen",
                  element.name.removesuffix(LOCKED) == box_name(state, f"{column_word}, {person}")
                  and element.name.endswith(LOCKED) == locked, str(element))
            check(f"{what} is enabled unless locked", element.enabled == ("0" if locked else "1"),
                  str(element))
            check(f"{what} is described by its category",
                  element.description.endswith(layout.categories[column]["kinds"]),
                  str(element))
            if toggle_readable:
                check(f"{what} has its ToggleState", element.toggle == {
                    "с отметка": "1", "без отметка": "0"}.get(state, "2"), str(element))
            continue
        check(f"{what} is enabled", element.enabled == "1", str(element))
        if kind == "OptionButton":
            check(f"{what} is named by its caption",
                  element.name == layout.persons[row]["caption"], str(element))
        elif kind == "Label" and ROMAN.match(item["text"]):
            # A category's heading says it with its ordinal in words: no Roman numeral.
            check(f"{what} is named by its category in words",
                  element.name.endswith(layout.categories[row]["kinds"]) and
                  not re.search(r"\b[IV]+\b", element.name), str(element))
        elif kind in ("PushButton", "Label"):
            check(f"{what} is named by its caption", element.name == item["text"], str(element))
        elif kind == "GroupFrame":
            # The persons' frame is named; a column's frame is not (its boxes say the column).
            check(f"{what} is named by its caption, a column's frame not at all",
                  element.name == ("" if ROMAN.match(item["text"]) else item["text"]),
                  str(element))
        elif kind == "TextArea":
            # The report is named by its caret's line in words (the caret is on line 1 here),
            # and has no description, which would come before each line's words.
            report = shows == REPORT_TITLE
            check(f"{what} is named by what it shows, the report by line 1 in words, and "
                  f"described, the report not",
                  (report_line(layout, 1).match(element.name) if report else
                   element.name == shows) and bool(element.description) == (not report),
                  str(element))


def main():
    folder, client_exe, layout = sys.argv[1], sys.argv[2], Layout.load(sys.argv[3])
    persons = layout.persons
    with WineSession() as wine:
        log_path = os.path.join(wine.root, "kalvetra.log")
        with open(log_path, "w") as log_file:
            # The program alone logs Wine's uiautomation stubs; the client logs nothing.
            app = subprocess.Popen(["wine", wine.windows_path(os.path.join(folder,
                                                                            "Kalvetra.exe"))],
                                   env=dict(wine.env, WINEDEBUG="fixme+uiautomation"),
                                   stdout=log_file, stderr=subprocess.STDOUT)
        log = WineLog(log_path)
        title = layout.form["title"]
        window = wait_or_fail("the window", lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", title], env=wine.env,
            capture_output=True, text=True).stdout.split(), wine.x_state)[0]
        client = Client(wine, client_exe, title)

        elements = client.dump()
        boxes = [e for e in elements if e.type == 50002]
        toggle_readable = bool(boxes) and boxes[0].toggle != "-"
        print("What Wine's UIA client gets, by kind of element (at start):")
        for control in sorted({e.type for e in elements}, key=str):
            of_kind = [e for e in elements if e.type == control]
            print(f"  {len(of_kind):2} × {of_kind[0]}")
        print(f"ToggleState through the client: "
              f"{'readable' if toggle_readable else 'not readable; it rests on the log'}")
        check_elements("at start", layout, elements, None, {}, STATEMENT_TITLE,
                       toggle_readable)

        # The person chosen is the first from row 2 on (the next one is chosen too, and the
        # chosen one again) for whom ticking category I gives a check result that begins as
        # RESULT_START says.
        chosen = next(r for r in range(1, len(persons) - 1)
                      if len(layout.right_rows({(r, 0)})) in RESULT_START)
        ticked = {(chosen, 0)}
        right = len(layout.right_rows(ticked))
        after_check = {
            (r, c): cell_state(persons[r]["applies"][c], (r, c) in ticked, True)
            for r in range(len(persons)) for c in range(3)}
        wrong = sum(state not in PLAIN_STATES for state in after_check.values())
        # The boxes each toggle state's step changes: the one ticked, the wrong ones, then all
        # that are not clear.
        changing = {1: 1, 2: wrong, 0: sum(s != "без отметка" for s in after_check.values())}

        def focus_on(name, control, seen):
            """The focus event, from the `seen`th on, that the focus is on the element now."""
            def probe():
                last = client.focus[-1] if len(client.focus) > seen else None
                return last if last and last.type == control and named(last, name) else None
            return probe

        # What a locked box's hint begins with: its category as the heading says it, and its
        # person, then that it is locked.
        heading = next(s for s in layout.elements if s["kind"] == "Label" and
                       ROMAN.match(s["text"]) and s["index"] == 0)["name"]
        heading = next(e.name for e in elements if e.layout_name == heading)
        locked_hint = f"{heading}, {persons[0]['name']}. Полето е заключено."

        # One row per step: what it is, the key (or a point to click), the focus that follows
        # it (name and control type; None: none), and what the log must then hold: a
        # notification with these words (HOW) and processing, the ToggleState the boxes change
        # to.
        name = [p["name"] for p in persons]
        box = [f"{w}, {name[chosen]}" for w in ("първи", "втори", "трети")]
        after = {c: box_name(after_check[(chosen, c)], box[c]) for c in range(3)}
        steps = [
            ("Tab to the first person", "Tab", (persons[0]["caption"], 50013), None, None),
            *[(f"↓ to person {r + 1}", "Down", (persons[r]["caption"], 50013), None, None)
              for r in range(1, chosen + 1)],
            ("Space chooses the person: the biography", "space", None,
             ("in", name[chosen], QUEUED), None),
            ("Tab to the box of category I: the keys of the grid", "Tab",
             (box[0], 50002), ("start", GRID_KEYS, QUEUED), None),
            ("Space ticks it: ToggleState On", "space", None, None, 1),
            ("Tab to the box of category II", "Tab", (box[1], 50002), None, None),
            ("Tab to the box of category III", "Tab", (box[2], 50002), None, None),
            ("↓ chooses the next person: the biography", "Down",
             (f"трети, {name[chosen + 1]}", 50002), ("in", name[chosen + 1], QUEUED), None),
            ("↑ chooses the person again: the biography", "Up", (box[2], 50002),
             ("in", name[chosen], QUEUED), None),
            ("a click on a locked box: why nothing changes", layout.indicator(
                layout.tick_box(0, 0)), None, ("start", locked_hint, QUEUED), None),
            ("Tab to „Провери“", "Tab", ("Провери", 50000), None, None),
            ("Space checks: the result; every wrong box Indeterminate", "space", None,
             ("start", RESULT_START[right], IMPORTANT), 2),
            ("Space checks again: the result again", "space", None,
             ("start", RESULT_START[right], IMPORTANT), None),
            ("Shift+Tab to the box of category III, greyed or not",
             "shift+Tab", (after[2], 50002), None, None),
            ("Shift+Tab to the box of category II, greyed or not",
             "shift+Tab", (after[1], 50002), None, None),
            ("Tab", "Tab", (after[2], 50002), None, None),
            ("Tab to „Провери“", "Tab", ("Провери", 50000), None, None),
            ("Tab to „Чисти“", "Tab", ("Чисти", 50000), None, None),
            ("Space clears: the confirmation; every box Off", "space", None,
             ("=", CLEARED, IMPORTANT), 0),
            ("Tab to the text area, which shows the report: named by line 1 in words, then "
             "the legend alone", "Tab", (report_line(layout, 1), 50004),
             ("start", LEGEND, QUEUED), None),
        ]
        # The names the tick boxes' names change to with a step, without a locked box's
        # ending: the check names each wrong box by its fault; clearing names them as before,
        # and unlocks every row but the chosen one, which chooses no one.
        greyed = [(r, c) for (r, c), state in after_check.items() if state not in PLAIN_STATES]
        plain = {(r, c): f"{('първи', 'втори', 'трети')[c]}, {name[r]}" for r, c in after_check}
        renamed = {
            "Space checks:": [box_name(after_check[cell], plain[cell]) for cell in greyed],
            "Space checks again:": [],
            "Space clears:": [plain[cell] for cell in greyed] +
                             [plain[(r, c)] for r, c in after_check if r != chosen],
        }
        print("Selection events through the client: "
              f"{'readable' if client.selection_readable else 'not readable; not checked'}")
        # The last step that changed tick boxes, whose changes are counted once the next step
        # has been answered (by then every event of that press is in the log).
        pending = pending_names = None
        for step, key, focus, words, toggle in steps:
            action = f"click at {key}" if isinstance(key, tuple) else key
            print(f"--- {step} [{action}]")
            mark, seen, selected = log.mark(), len(client.focus), len(client.selected)
            if isinstance(key, tuple):
                subprocess.run(["xdotool", "mousemove", "--window", window, *map(str, key),
                                "click", "1"], env=wine.env, check=True)
            else:
                subprocess.run(["xdotool", "key", "--window", window, key], env=wine.env,
                               check=True)
            if focus:
                shown = getattr(focus[0], "pattern", focus[0])
                got = waited(f"uia: {step}: focus on {CONTROL_TYPES[focus[1]]} {shown!r}",
                             focus_on(*focus, seen))
                for element in client.focus[seen:]:
                    print(f"  uia focus: {element}")
                if got is None:
                    continue
                # Straight there: no focus on the way, such as on the box just left.
                check(f"uia: {step}: every focus event is on {shown!r}",
                      all(e.type == focus[1] and named(e, focus[0])
                          for e in client.focus[seen:]),
                      "; ".join(map(str, client.focus[seen:])))
            if words:
                how, expected, processing = words

                def said(notification):
                    text, cut = notification[0], notification[1]
                    if how == "=":
                        return text == expected and not cut
                    if how == "start":
                        return text.startswith(expected) or (cut and expected.startswith(text))
                    return expected in text
                waited(f"log: {step}: a notification {HOW[how]} {expected!r}",
                       lambda: any(map(said, log.since(mark)[0])))
                raised = [n for n in log.since(mark)[0] if said(n)]
                check(f"log: {step}: the notification's processing is "
                      f"{PROCESSING[processing]} ({processing})",
                      raised and all(n[2] == processing for n in raised),
                      f"processing {[n[2] for n in raised]}")
                if "chooses" in step and client.selection_readable:
                    # The last selection raised is the person's (↓ on the persons has chosen
                    # already before Space).
                    caption = persons[name.index(expected)]["caption"]
                    waited(f"uia: {step}: the option button {caption!r} was selected last",
                           lambda: client.selected and client.selected[-1].type == 50013 and
                           client.selected[-1].name == caption)
            if pending:
                # One change per box that changes, not one per step of the change.
                earlier, since, need = pending
                count = len(log.since(since, mark)[1])
                check(f"log: {earlier}: one ToggleState change per box ({need})", count == need,
                      f"{count} changes")
                pending = None
            if pending_names:
                # Each change of a box's name is raised once, with the new name.
                earlier, since, need = pending_names
                got = log.since(since, mark)[2]
                unmatched = list(need)
                for text, cut in got:
                    match = next((n for n in unmatched if text.removesuffix(LOCKED) == n or
                                  (cut and (n + LOCKED).startswith(text))), None)
                    if match is not None:
                        unmatched.remove(match)
                check(f"log: {earlier}: a name change for each change of a box's name "
                      f"({len(need)}), with its new name", len(got) == len(need) and not unmatched,
                      f"renamed to {[t for t, _ in got]}, not to {unmatched}")
                pending_names = None
            need_names = next((n for s, n in renamed.items() if step.startswith(s)), None)
            if need_names is not None:
                waited(f"log: {step}: {len(need_names)} or more name changes",
                       lambda: len(log.since(mark)[2]) >= len(need_names))
                pending_names = (step, mark, need_names)
            if step.startswith("Tab to the text area"):
                check(f"log: {step}: the line's words are not said again",
                      not any(text.startswith("Ред ") for text, _, _ in log.since(mark)[0]),
                      str(log.since(mark)[0]))
            if toggle is not None:
                # Wine's log names no box (Qt 6.8 makes a provider for each event, at one
                # address); the dump after the check names each wrong box as such. A check
                # or a clearing changes every wrong box.
                need = changing[toggle]
                changes = waited(f"log: {step}: {need} or more ToggleState changes",
                                 lambda: (lambda c: len(c) >= need and c)(log.since(mark)[1]))
                check(f"log: {step}: every ToggleState change is to {TOGGLE[toggle]}",
                      changes and {v for _, v in changes} == {toggle},
                      f"values {sorted({v for _, v in changes or []})}")
                pending = (step, mark, need)
            for element in client.selected[selected:]:
                print(f"  uia selected: {element}")
            notifications, changes, names = log.since(mark)
            for text, cut, processing in notifications:
                print(f"  log notification (processing {processing}): {text!r}"
                      f"{' (cut by Wine)' if cut else ''}")
            for text, cut in names:
                print(f"  log name change: {text!r}{' (cut by Wine)' if cut else ''}")
            if changes:
                values = sorted({v for _, v in changes})
                print(f"  log ToggleState: {len(changes)} changes, to "
                      f"{', '.join(TOGGLE.get(v, str(v)) for v in values)}")
            if step.startswith("Space chooses"):
                # With a person chosen, the other rows' boxes are locked.
                check_elements("with a person chosen", layout, client.dump(), chosen, {},
                               BIOGRAPHY_TITLE.format(name[chosen]), toggle_readable)
            elif step.startswith("Space checks:"):
                check_elements("after the check", layout, client.dump(), chosen, after_check,
                               REPORT_TITLE, toggle_readable)

        check("log: every line of the notification and property change stubs reads as expected",
              not log.malformed, "Wine's log format has changed:\n  " +
              "\n  ".join(log.malformed))
        for line in log.other:
            print(f"  log, not checked: {line}")
        client.quit()
        subprocess.run(["xdotool", "key", "--window", window, "alt+F4"], env=wine.env,
                       capture_output=True)
        check("the program ends with status 0", app.wait(timeout=60) == 0, str(app.returncode))
    print("Checks resting on Wine's log (its provider side only prints them): the notifications "
          "with their text and processing, ToggleState On, Indeterminate and Off, one change per "
          "box.")
    if checks.failures:
        print("A failure marked 'log:' with no notification or ToggleState line at all may be "
              "Wine's log format changing, or Wine implementing the call; the other lines of "
              "its uiautomation channel are printed above.")
    checks.finish("Wine UIA test", len(checked))


if __name__ == "__main__":
    main()
