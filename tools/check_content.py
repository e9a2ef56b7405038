#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints the length in characters of every biography and of the exercise statement in
content/BuiltInContent.cpp, with the characters a text may not hold. A quick aid for whoever
edits the texts; the unit tests check the same."""
import re, sys, pathlib

src = pathlib.Path(__file__).resolve().parent.parent / "content" / "BuiltInContent.cpp"
text = src.read_text(encoding="utf-8")
want = [183, 981, 703, 361, 368, 670, 564, 735, 816]
allowed = lambda ch: (0x20 <= ord(ch) < 0x7F) or (0x410 <= ord(ch) <= 0x44F) or ch in "„“–—"
bios = re.findall(r'R"\((.*?)\)"', text, re.S)
ok = True
for n, (bio, length) in enumerate(zip(bios, want), 1):
    bad = sorted({ch for ch in bio if not allowed(ch)})
    mark = "ok" if len(bio) == length and not bad and "\n" not in bio else "WRONG"
    ok &= mark == "ok"
    print(f"row {n}: {len(bio)} of {length} {mark} {''.join(bad)!r}")
m = re.search(r'kExerciseStatement =\s*((?:"[^"]*"\s*)+);', text)
if m:
    lines = re.findall(r'"((?:[^"\\]|\\.)*)"', m.group(1))
    statement = "".join(lines).replace("\\r", "\r").replace("\\n", "\n").replace('\\"', '"')
    n_lines = statement.count("\r\n")
    bad = sorted({ch for ch in statement if not allowed(ch) and ch not in "\r\n"})
    good = len(statement) == 1005 and n_lines == 11 and statement.endswith("\r\n") and not bad
    ok &= good
    print(f"statement: {len(statement)} of 1005, {n_lines} lines, {'ok' if good else 'WRONG'} {''.join(bad)!r}")
sys.exit(0 if ok else 1)
