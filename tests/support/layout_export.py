# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the export the build writes (layout.json, by tools/export_layout.cpp; its format is in
CONTRIBUTING.md), for the tests that drive the real program from outside: where each element
is, its colour, and the persons and categories the program shows.

    layout = Layout.load(path)
    x, y = layout.indicator(layout.tick_box(row=3, column=1))
"""
import json


class Layout:
    def __init__(self, data):
        self.form = data["form"]
        self.elements = data["elements"]
        self.persons = data["persons"]
        self.categories = data["categories"]

    @classmethod
    def load(cls, path):
        with open(path, encoding="utf-8") as f:
            layout = cls(json.load(f))
        layout.path = path
        return layout

    def element(self, name):
        return next(e for e in self.elements if e["name"] == name)

    def _find(self, kind, index=0, column=0):
        return next(e for e in self.elements
                    if e["kind"] == kind and e["index"] == index and e["column"] == column)

    def option(self, row):
        return self._find("OptionButton", row)

    def tick_box(self, row, column):
        return self._find("TickBox", row, column)

    def command(self, which):
        """The push button "check" („Провери“) or "clear" („Чисти“)."""
        return next(e for e in self.elements if e.get("command") == which)

    def text_area(self):
        return self._find("TextArea")

    @staticmethod
    def centre(element):
        left, top, width, height = element["rect"]
        return (left + width // 2, top + height // 2)

    @staticmethod
    def indicator(element):
        """Where a user clicks an option button or a tick box: on its indicator, which every
        style reacts to."""
        left, top, width, height = element["rect"]
        return (left + min(8, width // 2), top + height // 2)

    def report(self, row, ticked):
        """What „Провери“ makes of `row` with the columns in `ticked` ticked and the others
        clear, as the program writes it: {"answer": "120", "line": "4) 120 >< 110"}."""
        return self.persons[row]["report"][sum(1 << c for c in set(ticked))]

    def right_rows(self, ticked):
        """The rows that are right when exactly the cells in `ticked` (row, column) are ticked."""
        return [p["row"] for p in self.persons
                if all(p["applies"][c] == ((p["row"], c) in ticked) for c in range(3))]
