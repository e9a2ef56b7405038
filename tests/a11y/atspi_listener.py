# SPDX-License-Identifier: GPL-3.0-or-later
"""Listens on the accessibility bus as a screen reader does and prints every event it gets
from the one program it is told of, one JSON object a line, until its input closes:

    {"type": "object:state-changed:checked", "detail1": 1, "path": "/org/a11y/...",
     "name": "...", "description": "...", "states": ["checked", ...]}

(a text change also has "text", the text inserted or removed).

`path` is the sender's object path on the bus, which names the element; name, description and
states are what a screen reader reads of the element when it gets the event. A first line
{"type": "ready"} says that the listener has registered for every event it prints: from then
on the program sends them (an accessible program sends only the events somebody listens to).

It registers through the accessibility library, as screen readers do, and takes the events off
the bus itself, in the order the program sent them, with the text a text change carries.

With --announcements it also listens for announcements ("object:announcement", whose text is
the words to say), as a screen reader that speaks them does (Orca 48; Orca 43 does not).

usage: atspi_listener.py PID [--announcements]   (PID: the process id of the program)
"""
import json
import os
import sys
import threading

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

# What a screen reader hears of a program: its elements' states (checked, focused, enabled,
# showing...), their names and descriptions, and their text.
EVENTS = ["object:state-changed", "object:property-change:accessible-name",
          "object:property-change:accessible-description", "object:text-changed", "focus:"]

ACCESSIBLE = "org.a11y.atspi.Accessible"
STATE_NAMES = {s.real: Atspi.StateType(s).value_nick for s in range(Atspi.StateType.LAST_DEFINED)}


def emit(record):
    sys.stdout.write(json.dumps(record, ensure_ascii=False) + "\n")
    sys.stdout.flush()


def event_type(interface, member, minor):
    """"object:state-changed:checked" for Event.Object's StateChanged, minor "checked"."""
    category = interface.rsplit(".", 1)[-1].lower()
    kind = "".join("-" + c.lower() if c.isupper() else c for c in member).lstrip("-")
    if category == "focus":
        return "focus:"
    return f"{category}:{kind}" + (f":{minor}" if minor else "")


def main():
    pid = int(sys.argv[1])
    session = Gio.bus_get_sync(Gio.BusType.SESSION)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                None, GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, -1,
                                None).unpack()[0]
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
        Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    senders = {}  # unique bus name -> whether it is the program

    def call(sender, path, interface, method, args, reply):
        return bus.call_sync(sender, path, interface, method, args, GLib.VariantType(reply),
                             Gio.DBusCallFlags.NONE, 5000, None).unpack()

    def is_program(sender):
        if sender not in senders:
            senders[sender] = call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                   "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                                   GLib.Variant("(s)", (sender,)), "(u)")[0] == pid
        return senders[sender]

    def on_signal(_bus, sender, path, interface, member, parameters):
        try:
            if not is_program(sender):
                return
            minor, detail1, _, data = parameters.unpack()[:4]
            record = {"type": event_type(interface, member, minor), "detail1": detail1,
                      "path": path}
            if isinstance(data, str):
                record["text"] = data  # what a text change inserted or removed
            name, description = (
                call(sender, path, "org.freedesktop.DBus.Properties", "Get",
                     GLib.Variant("(ss)", (ACCESSIBLE, p)), "(v)")[0] for p in
                ("Name", "Description"))
            words = call(sender, path, ACCESSIBLE, "GetState", None, "(au)")[0]
            states = sorted(STATE_NAMES.get(32 * i + bit, str(32 * i + bit))
                            for i, word in enumerate(words) for bit in range(32)
                            if word >> bit & 1)
            record.update(name=name, description=description, states=states)
        except GLib.Error as error:
            record = {"type": event_type(interface, member, ""), "path": path,
                      "error": error.message}
        emit(record)

    for interface in ("org.a11y.atspi.Event.Object", "org.a11y.atspi.Event.Focus"):
        bus.signal_subscribe(None, interface, None, None, None, Gio.DBusSignalFlags.NONE,
                             on_signal)
    listener = Atspi.EventListener.new(lambda event: None)
    for name in EVENTS + (["object:announcement"] if "--announcements" in sys.argv else []):
        listener.register(name)
    emit({"type": "ready"})

    # The test ends the listener by closing its input.
    threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
