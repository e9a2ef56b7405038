# SPDX-License-Identifier: GPL-3.0-or-later
"""The named checks of a test script that runs real programs: each failed check prints one
FAIL line and the script goes on, so that one run reports every failure; finish() prints the
count and ends the script with status 1 where any check failed.

    check("prints nothing", err == "", f"stderr {err!r}")
    ...
    finish("session test", 8)
"""
import sys

failures = []


def check(name, condition, detail=""):
    if not condition:
        failures.append(name)
        print(f"FAIL {name}: {detail}")


def finish(test, cases):
    """Prints how many of the script's `cases` checks passed, and exits."""
    failed = len(set(failures))
    print(f"{test}: {cases - failed} passed, {failed} failed")
    sys.exit(1 if failures else 0)
