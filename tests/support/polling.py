# SPDX-License-Identifier: GPL-3.0-or-later
"""Waiting in the tests that run real programs: a condition is polled until it holds or a time
runs out, never a fixed sleep.

    window = wait_for("the window", find_window, 60)          # raises Timeout
    window = wait_or_fail("the window", find_window, 60)      # ends the test with a FAIL line
    shot = wait_for_frame("the report", grab, judge, 60)      # raises Timeout or WrongFrame
"""
import sys
import time


class Timeout(Exception):
    pass


class WrongFrame(Timeout):
    """A picture of the window that cannot lead to the state waited for."""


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


def wait_for_frame(what, grab, judge, timeout, still=2.0, busy=None, detail=None,
                   begun=None, interval=0.05):
    """Takes pictures of a window with grab() until judge(picture) accepts one (returns True),
    and returns that picture. judge returns None while the state may still come, or a text
    saying why this picture cannot lead to it: that fails at once (WrongFrame). Otherwise the
    wait fails `still` seconds after the window stopped changing, or after `timeout` seconds
    at most (Timeout). busy(), where given, is a value that changes while the program works
    (its processor time): a window that does not change while it does is not yet still.
    begun(picture), where given, says whether the program has begun to draw what is waited for:
    before that (a window not yet painted, a program waiting on the system) the window may be
    still for longer. detail(picture) is added to a time-out's message. Each error carries the
    last picture as its `frame`."""
    deadline = time.monotonic() + timeout
    last, since, work = None, time.monotonic(), busy() if busy else None
    while True:
        frame = grab()
        verdict = judge(frame)
        if verdict is True:
            return frame
        if isinstance(verdict, str):
            error = WrongFrame(f"waiting for {what}, a picture that cannot lead to it: {verdict}")
            error.frame = frame
            raise error
        now, working = time.monotonic(), busy() if busy else None
        if last is None or frame.data != last.data or working != work or \
                (begun and not begun(frame)):
            last, since, work = frame, now, working
        elif now - since >= still:
            error = Timeout(f"waiting for {what}, the window held still for {still:.0f} s "
                            "without it" + (f": {detail(frame)}" if detail else ""))
            error.frame = frame
            raise error
        if now > deadline:
            error = Timeout(f"timed out after {timeout:.0f} s waiting for {what}"
                            + (f": {detail(frame)}" if detail else ""))
            error.frame = frame
            raise error
        time.sleep(interval)


def cpu_time(pid):
    """The processor time a process has used so far, in clock ticks (for wait_for_frame's
    busy)."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime
