# SPDX-License-Identifier: GPL-3.0-or-later
"""Waiting in the tests that run real programs: a condition is polled until it holds or a time
runs out, never a fixed sleep.

    window = wait_for("the window", find_window, 60)          # raises Timeout
    window = wait_or_fail("the window", find_window, 60)      # ends the test with a FAIL line
"""
import sys
import time


class Timeout(Exception):
    pass


def wait_for(what, probe, timeout, detail=None, interval=0.05):
    """Polls probe() until it returns a true value and returns that value; raises Timeout
    after `timeout` seconds, with detail() added to the message where given."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Timeout(f"timed out after {timeout:.0f} s waiting for {what}"
                          + (f": {detail()}" if detail else ""))
        time.sleep(interval)


def wait_or_fail(what, probe, timeout, detail=None, interval=0.05):
    """As wait_for, but a time-out ends the test with its message."""
    try:
        return wait_for(what, probe, timeout, detail, interval)
    except Timeout as error:
        sys.exit(f"FAIL: {error}")
