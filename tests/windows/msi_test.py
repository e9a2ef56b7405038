#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the installer as a lab's administrator uses it, in a private Wine session.

First its own tables, which say what Wine does not show (Wine puts even a per-machine shortcut
into the user's Start menu): per machine, 64-bit components into Program Files, a Start-menu
shortcut that is not advertised, its registry value under HKLM, and the upgrade rows of its
UpgradeCode. Then the round trip: a silent install; the program's files, its entry among the
installed programs, the Start-menu shortcut starting the program; a newer version (the same
installer with the minor version raised) replacing it in place; the older one refused; a silent
removal leaving nothing in Program Files, in the registry or in HOME.

usage: msi_test.py WINDOWS_BUILD VERSION LAYOUT_JSON   (WINDOWS_BUILD: the folder of
       windows/build.sh; run under dbus-run-session)
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from layout_export import Layout  # noqa: E402
from wine_session import WineSession, wait_for  # noqa: E402

UNINSTALL = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
OWN_KEY = r"HKLM\Software\Kalvetra"
PROGRAMS_DIR = ("Program Files", "Kalvetra")
# Component attribute of a 64-bit component.
MSIDBCOMPONENTATTRIBUTES_64BIT = 256


def table(msi, name):
    """A table of the MSI as a list of dicts (msiinfo export: names, types, key, then rows)."""
    lines = subprocess.run(["msiinfo", "export", msi, name], check=True, capture_output=True,
                           text=True).stdout.splitlines()
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:]]


def check_tables(msi):
    properties = {row["Property"]: row["Value"] for row in table(msi, "Property")}
    assert properties.get("ALLUSERS") == "1", properties
    files = {row["File"] for row in table(msi, "File")}
    shortcuts = table(msi, "Shortcut")
    assert len(shortcuts) == 1, shortcuts
    shortcut = shortcuts[0]
    assert shortcut["Directory_"] == "ProgramMenuFolder" and shortcut["Name"] == "Kalvetra", shortcut
    # An advertised shortcut's target is a feature; this one names the program's file.
    target = re.fullmatch(r"\[#(\w+)\]", shortcut["Target"])
    assert target and target.group(1) in files, shortcut
    registry = table(msi, "Registry")
    assert registry and all(row["Root"] == "2" for row in registry), registry  # 2: HKLM
    components = table(msi, "Component")
    assert all(int(row["Attributes"]) & MSIDBCOMPONENTATTRIBUTES_64BIT for row in components), \
        [row["Component"] for row in components]
    directories = {row["Directory"]: row for row in table(msi, "Directory")}
    assert directories["INSTALLDIR"]["Directory_Parent"] == "ProgramFiles64Folder", directories
    upgrades = table(msi, "Upgrade")
    assert {row["UpgradeCode"] for row in upgrades} == {properties["UpgradeCode"]}, upgrades
    assert {row["ActionProperty"] for row in upgrades} == {"WIX_UPGRADE_DETECTED",
                                                          "WIX_DOWNGRADE_DETECTED"}, upgrades
    return properties


def newer_installer(build, version, output):
    """The same installer with the minor version raised, built as windows/build.sh builds it."""
    major, minor, patch = version.split(".")
    newer = f"{major}.{int(minor) + 1}.{patch}"
    with open(os.path.join(build, "cross", "kalvetra.wxs"), encoding="utf-8") as f:
        source = f.read()
    source = source.replace(f'Version="{version}"', f'Version="{newer}"', 1)
    wxs = os.path.join(os.path.dirname(output), "newer.wxs")
    with open(wxs, "w", encoding="utf-8") as f:
        f.write(source)
    subprocess.run(["wixl", "--arch", "x64", "-D", "SourceDir=Kalvetra",
                    "-D", "Icon=cross/windows/kalvetra.ico", "-o", output, wxs, "runtime.wxs"],
                   cwd=build, check=True, capture_output=True)
    return newer


def installed_entries(wine):
    """DisplayName and DisplayVersion of every entry among the installed programs called
    Kalvetra, by its key."""
    done = wine.run("reg", "query", UNINSTALL, "/s", check=False)
    entries, key = {}, None
    for line in done.stdout.splitlines():
        if line.startswith("HKEY_"):
            key = line.strip()
        elif key and line.strip():
            fields = line.split(None, 2)
            if len(fields) == 3:
                entries.setdefault(key, {})[fields[0]] = fields[2].strip()
    return {k: v for k, v in entries.items() if v.get("DisplayName") == "Kalvetra"}


def main():
    build, version, layout = sys.argv[1], sys.argv[2], Layout.load(sys.argv[3])
    msi = os.path.join(build, f"kalvetra-{version}-x64.msi")
    properties = check_tables(msi)
    product_files = [row["FileName"] for row in table(msi, "File")]

    with WineSession() as wine, tempfile.TemporaryDirectory() as scratch:
        msi_path = wine.windows_path(msi)
        wine.run("msiexec", "/i", msi_path, "/qn")
        folder = wine.drive_c(*PROGRAMS_DIR)
        present = {name for _, _, names in os.walk(folder) for name in names}
        assert set(product_files) <= present, sorted(set(product_files) - present)
        entries = installed_entries(wine)
        assert list(entries) == [f"HKEY_LOCAL_MACHINE\\{UNINSTALL[5:]}\\"
                                 f"{properties['ProductCode']}"], entries
        entry = next(iter(entries.values()))
        assert entry.get("DisplayVersion") == version, entry
        assert entry.get("Publisher") == properties["Manufacturer"], entry
        assert "msiexec" in entry.get("UninstallString", "").lower(), entry

        links = [os.path.join(d, n) for d, _, names in os.walk(wine.drive_c())
                 for n in names if n == "Kalvetra.lnk"]
        assert len(links) == 1, links
        link = "C:\\" + os.path.relpath(links[0], wine.drive_c()).replace("/", "\\")
        # start returns at once, leaving the program running: its output is not waited for.
        starter = wine.start("start", link)

        def windows():
            return subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                   layout.form["title"]],
                                  env=wine.env, capture_output=True, text=True).stdout.split()
        window = wait_for("the window started from the Start-menu shortcut", windows,
                          wine.x_state)[0]
        # The program's end is what counts, not the keystroke's status (see program_test.py).
        subprocess.run(["xdotool", "key", "--window", window, "alt+F4"], env=wine.env,
                       capture_output=True)
        assert starter.wait(timeout=60) == 0, "start failed"
        # The window goes before the program has ended; a program still running would keep
        # its files from being replaced or removed.
        wait_for("the window to close", lambda: not windows())
        wine.wait_idle()

        newer_msi = os.path.join(scratch, "newer.msi")
        newer = newer_installer(build, version, newer_msi)
        wine.run("msiexec", "/i", wine.windows_path(newer_msi), "/qn")
        versions = [e.get("DisplayVersion") for e in installed_entries(wine).values()]
        assert versions == [newer], f"after the upgrade: {versions}"
        refused = wine.run("msiexec", "/i", msi_path, "/qn", check=False)
        assert refused.returncode != 0, "the older version installed over the newer one"
        versions = [e.get("DisplayVersion") for e in installed_entries(wine).values()]
        assert versions == [newer], f"after the refused downgrade: {versions}"

        wine.run("msiexec", "/x", wine.windows_path(newer_msi), "/qn")
        assert not os.path.exists(folder), sorted(os.listdir(folder))
        assert not installed_entries(wine), installed_entries(wine)
        assert wine.run("reg", "query", OWN_KEY, check=False).returncode != 0, "HKLM key left"
        links = [n for _, _, names in os.walk(wine.drive_c()) for n in names
                 if n == "Kalvetra.lnk"]
        assert not links, "the Start-menu shortcut is left"
        wine.stop()
        assert wine.home_contents() == [], wine.home_contents()
        print("Wine installer test: 1 passed, 0 failed")


if __name__ == "__main__":
    main()
